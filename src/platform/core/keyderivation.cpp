/*
 * Derives key bytes from a password and a salt by chaining HMAC-SHA-256, one 32-byte block at a
 * time, until the requested length is reached.
 */
#include "platform/core/keyderivation.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

#include <algorithm>

namespace platform {

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int bytes)
{
    QMessageAuthenticationCode hmac(QCryptographicHash::Sha256, password);
    QByteArray key;
    key.reserve(bytes);
    // Block numbers start at 1, as PBKDF2 requires; 40 bytes take two blocks.
    for (quint32 block = 1; key.size() < bytes; ++block) {
        // U1 = HMAC(salt || block number, big-endian); Ui = HMAC(Ui-1); the block is U1 ^ ... ^ Uc.
        const char number[4] = {char(block >> 24), char(block >> 16), char(block >> 8), char(block)};
        hmac.reset();
        hmac.addData(salt);
        hmac.addData(number, 4);
        QByteArray u = hmac.result();
        QByteArray sum = u;
        for (int i = 1; i < iterations; ++i) {
            hmac.reset();
            hmac.addData(u);
            u = hmac.result();
            for (qsizetype b = 0; b < sum.size(); ++b)
                sum[b] = char(sum[b] ^ u[b]);
        }
        // The last block is cut to what is missing: for 40 bytes, the second gives 8 of its 32.
        key += sum.left(std::min<qsizetype>(sum.size(), bytes - key.size()));
    }
    return key;
}

}  // namespace platform
