#pragma once
// Deriving a key from a password: PBKDF2 with HMAC-SHA-256 (RFC 8018), over Qt
// Core's HMAC, for the digests that passwords are kept as.

#include <QByteArray>

namespace platform {

// `bytes` bytes of key from `password` and `salt` in `iterations` rounds (at least 1).
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int bytes);

}  // namespace platform
