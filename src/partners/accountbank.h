#pragma once
// The bank of a Slovenian transaction account number: the first two of its 15
// digits are the code of the bank that keeps it, looked up in the BIC list
// (SFBANBIC). The partner-account form and the e-invoice issuer-account form fill
// in an account's BIC and bank name with it; each decides when to apply it and
// skips it for accounts of budget users (isBudgetUsersBic).

#include <optional>

#include <QString>
#include <QStringView>

namespace platform::data {
class DataContext;
}

namespace partners {

struct AccountBank {
    QString bic;   // SFBANBIC:BICBANKE, blank-trimmed; empty for an unknown bank
    QString name;  // SFBANBIC:NAZIVBANKE cut to 40 characters; empty for an unknown bank
    friend bool operator==(const AccountBank&, const AccountBank&) = default;
};

// The bank code (0 to 99) of an account number: blanks and dashes are dropped, the
// digits right-aligned in 15 places and the first two taken, so 14 digits give their
// first digit and fewer give 0. Nothing for other characters or more than 15 digits.
std::optional<int> bankCodeOfAccount(QStringView accountNumber);

// The BIC and name of the bank of an account number, read from SFBANBIC by its bank
// code in the context's SFBANBIC record buffer (left holding the entry found, or
// cleared). An account without a bank code or whose code has no entry gets an empty
// BIC and name; nothing is shown to the user.
AccountBank bankOfAccount(platform::data::DataContext& context, const QString& accountNumber);

// The BIC of the public payments administration, which holds the accounts of budget
// users and does not follow from the account number; trailing blanks are ignored.
inline constexpr QStringView kBudgetUsersBic = u"UJPLSI2DICL";
bool isBudgetUsersBic(QStringView bic);

}  // namespace partners
