/*
 * Checks the mod 11 digit of a tax number and turns the number into a code; taxNumberPasses lets
 * IzracunKontrolneStevilke work out the digit anew and compares it with the last one typed.
 */
#include "partners/taxnumber.h"

#include <limits>

namespace partners {

namespace {

constexpr int kDigits = 13;

bool plainDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

}  // namespace

// The characters must be digits already: digitValue gives -1 for others, which would shift the sum
// unnoticed.
QString IzracunKontrolneStevilke(QStringView withoutCheckDigit)
{
    const QStringView digits = withoutCheckDigit.first(std::min<qsizetype>(withoutCheckDigit.size(), kDigits - 1));
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i)
        sum += (kDigits - int(i)) * digits[i].digitValue();
    const int c = 11 - sum % 11;
    const int check = c >= 10 ? 0 : c;
    return digits.toString() + QChar(u'0' + check);
}

bool taxNumberPasses(QStringView taxNumber)
{
    const QStringView number = taxNumber.trimmed();
    if (number.isEmpty())
        return true;
    if (!plainDigits(number) || number.size() > kDigits)
        return false;
    // Leading zeros keep the weights in place: "60" is padded to 0000000000060, S = 2·6 = 12, r =
    // 1, c = 10, so the digit is 0 and "60" passes.
    const QString padded = QString(kDigits - number.size(), u'0') + number.toString();
    return IzracunKontrolneStevilke(QStringView(padded).first(kDigits - 1)).back() == padded.back();
}

std::optional<std::uint32_t> taxNumberAsCode(QStringView taxNumber)
{
    const QStringView number = taxNumber.trimmed();
    if (!plainDigits(number))
        return std::nullopt;
    bool ok = false;
    const qulonglong value = number.toULongLong(&ok);
    if (!ok || value == 0 || value > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

}  // namespace partners
