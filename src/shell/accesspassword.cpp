/*
 * Turns a password into a salted digest, writes that as one line of text and checks typed
 * passwords against it. Storing and checking both run through derive, so a password is normalized
 * the same way each time. The object keeps the iteration count and the salt beside the digest,
 * because matches has to repeat the derivation with the same values.
 */
#include "shell/accesspassword.h"

#include "platform/core/keyderivation.h"
#include "platform/core/text.h"

#include <QRandomGenerator>
#include <QStringList>

namespace shell {

namespace {

constexpr QStringView kScheme = u"pbkdf2-sha256";

QByteArray randomSalt()
{
    // The bytes may start uninitialized because fillRange overwrites them all: 16 bytes are 4
    // random words of 4 bytes. The static_assert below refuses a salt size that would leave a
    // remainder unfilled.
    QByteArray salt(AccessPassword::kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()),
                                          AccessPassword::kSaltBytes / int(sizeof(quint32)));
    return salt;
}

// Trailing blanks removed, upper case: the form in which passwords compare.
QByteArray normalized(QStringView password)
{
    // Upper case is taken on the Unicode text, before UTF-8, so "č" and "Č" yield the same bytes.
    // A change to this form would stop digests already stored from matching.
    return platform::clipped(password.toString()).toUpper().toUtf8();
}

// Constant time for equal lengths.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // Differing bits are collected over the whole length instead of stopping at the first
    // difference, so the time does not tell where it lies.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

static_assert(AccessPassword::kSaltBytes % sizeof(quint32) == 0);

AccessPassword::AccessPassword(int iterations, QByteArray salt, QByteArray digest)
    : iterations_(iterations), salt_(std::move(salt)), digest_(std::move(digest))
{
}

QByteArray AccessPassword::derive(QStringView password, const QByteArray& salt, int iterations)
{
    return platform::pbkdf2Sha256(normalized(password), salt, iterations, kDigestBytes);
}

AccessPassword AccessPassword::fromPassword(QStringView password, int iterations)
{
    QByteArray salt = randomSalt();
    QByteArray digest = derive(password, salt, iterations);
    return AccessPassword(iterations, std::move(salt), std::move(digest));
}

std::optional<AccessPassword> AccessPassword::fromStored(QStringView stored)
{
    // "$" is not a base64 character, so it can only separate, and a valid line has exactly four
    // parts.
    const QList<QStringView> parts = stored.trimmed().split(u'$');
    if (parts.size() != 4 || parts[0] != kScheme)
        return std::nullopt;
    bool ok = false;
    // The count comes from the line, not from kIterations, so lines written with another count
    // stay readable.
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1)
        return std::nullopt;
    const auto decode = [](QStringView text) {
        return QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    };
    const auto salt = decode(parts[2]);
    const auto digest = decode(parts[3]);
    if (!salt || !digest || (*salt).isEmpty() || (*digest).size() != kDigestBytes)
        return std::nullopt;
    return AccessPassword(iterations, *salt, *digest);
}

QString AccessPassword::stored() const
{
    if (!isSet())
        return {};
    return QStringList{kScheme.toString(), QString::number(iterations_), QString::fromLatin1(salt_.toBase64()),
                       QString::fromLatin1(digest_.toBase64())}
        .join(u'$');
}

bool AccessPassword::matches(QStringView typed) const
{
    // An object without a password has no digest and fails here before anything is derived.
    return isSet() && sameBytes(derive(typed, salt_, iterations_), digest_);
}

}  // namespace shell
