#pragma once
// The partner's tax number: its check digit (mod 11, weights 13 down to 2 over the
// number written with 13 digits) and its use as the partner's code.

#include <cstdint>
#include <optional>

#include <QString>
#include <QStringView>

namespace partners {

// IzracunKontrolneStevilke: the 12 digit characters of `withoutCheckDigit` followed by
// their check digit. S = 13·d1 + 12·d2 + ... + 2·d12, r = S mod 11, c = 11 − r; the
// digit is 0 when c is 10 or 11, else c.
QString IzracunKontrolneStevilke(QStringView withoutCheckDigit);

// Whether a tax number as typed passes its check digit. Blanks around it are ignored;
// an empty number passes; one that is not plain digits (letters, inner blanks) or has
// more than 13 digits fails without computing.
bool taxNumberPasses(QStringView taxNumber);

// The tax number as a partner code: only plain digits worth 1 to 4,294,967,295 (the
// code's range); nothing for anything else, and the code then stays.
std::optional<std::uint32_t> taxNumberAsCode(QStringView taxNumber);

}  // namespace partners
