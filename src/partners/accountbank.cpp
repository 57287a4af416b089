/*
 * Derives a bank code from the leading digits of an account number and uses it as the key into
 * SFBANBIC. The file is opened just for the lookup and closed again, and a missing file, code or
 * entry quietly gives an empty result.
 */
#include "partners/accountbank.h"

#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"

namespace partners {

using namespace platform::data;

namespace {

constexpr int kAccountDigits = 15;
constexpr int kBankNameWidth = 40;

}  // namespace

std::optional<int> bankCodeOfAccount(QStringView accountNumber)
{
    QString digits;
    for (const QChar c : accountNumber) {
        if (c == u' ' || c == u'-')
            continue;
        if (c < u'0' || c > u'9')
            return std::nullopt;
        digits.append(c);
    }
    // Leading zeros count: the number stands right-aligned in its 15 places.
    if (digits.size() > kAccountDigits)
        return std::nullopt;
    // Fourteen digits starting with 29 become 029 and so on, giving code 2. A number without
    // digits becomes all zeros and gives code 0, not nothing.
    const QString padded = QString(kAccountDigits - digits.size(), u'0') + digits;
    return padded.left(2).toInt();
}

AccountBank bankOfAccount(DataContext& context, const QString& accountNumber)
{
    FileAccess* banks = context.file(u"SFBANBIC");
    if (!banks)
        return {};
    // Cleared before the number is examined, so an early return leaves no earlier bank in the
    // buffer.
    banks->record().clear();
    const std::optional<int> code = bankCodeOfAccount(accountNumber);
    if (!code)
        return {};
    if (banks->open(Report::Quiet) != Status::Ok)
        return {};
    banks->record().setInteger(u"SIFRABANKE", *code);
    AccountBank bank;
    if (banks->fetch(u"SFBANBIC:SIFRABANKEKLJUC", Report::Quiet) == Status::Ok) {
        bank.bic = banks->record().text(u"BICBANKE").trimmed();
        bank.name = banks->record().text(u"NAZIVBANKE").trimmed().left(kBankNameWidth);
    } else {
        // Removes the code that was set as the search key.
        banks->record().clear();
    }
    (void)banks->close(Report::Quiet);  // a read-only use: nothing to complete
    return bank;
}

bool isBudgetUsersBic(QStringView bic)
{
    return platform::clipped(bic.toString()) == kBudgetUsersBic;
}

}  // namespace partners
