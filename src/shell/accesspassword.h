#pragma once
// The access password of the restricted-access windows (price and code changes of
// a product), kept only as a salted PBKDF2-HMAC-SHA256 digest.
//
// Passwords compare without regard to the case of letters, and trailing blanks do
// not count: the digest is taken over the text with trailing blanks removed, in
// upper case. An empty password is a password too (it matches only an empty entry).
//
// Stored form, one line: "pbkdf2-sha256$<iterations>$<salt, base64>$<digest, base64>".

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

namespace shell {

class AccessPassword {
public:
    static constexpr int kIterations = 310000;
    static constexpr int kSaltBytes = 16;
    static constexpr int kDigestBytes = 32;

    // No password yet: matches nothing.
    AccessPassword() = default;

    // A new digest of a password with a fresh random salt.
    static AccessPassword fromPassword(QStringView password, int iterations = kIterations);
    // The stored form read back; nothing when it is not one this class wrote.
    static std::optional<AccessPassword> fromStored(QStringView stored);

    bool isSet() const { return !digest_.isEmpty(); }
    QString stored() const;
    // True when the typed text is the password (see above).
    bool matches(QStringView typed) const;

private:
    AccessPassword(int iterations, QByteArray salt, QByteArray digest);
    static QByteArray derive(QStringView password, const QByteArray& salt, int iterations);

    int iterations_ = 0;
    QByteArray salt_;
    QByteArray digest_;
};

}  // namespace shell
