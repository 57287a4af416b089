// The bank of an account number: the bank code cut from the number, the entry of the
// BIC list it names, and the budget users' BIC that the forms leave alone.

#include "partners/accountbank.h"
#include "support/windowtest.h"

namespace test_accountbank {

using namespace partners;

class AccountBankTest : public testsupport::WindowTest {
protected:
    AccountBankTest()
    {
        add(u"SFBANBIC", {{u"SIFRABANKE", std::int64_t{5}}, {u"BICBANKE", QStringLiteral("ABANSI2X")},
                          {u"NAZIVBANKE", QStringLiteral("Abanka d.d. Ljubljana, podružnica za poslovanje s pravnimi osebami")}});
        add(u"SFBANBIC", {{u"SIFRABANKE", std::int64_t{2}}, {u"BICBANKE", QStringLiteral("LJBASI2X")},
                          {u"NAZIVBANKE", QStringLiteral("NLB d.d.")}});
        add(u"SFBANBIC", {{u"SIFRABANKE", std::int64_t{0}}, {u"BICBANKE", QStringLiteral("BSLJSI2X")},
                          {u"NAZIVBANKE", QStringLiteral("Banka Slovenije")}});
    }
};

TEST_F(AccountBankTest, BankCodeComesFromTheFirstTwoOfFifteenDigits)
{
    const struct {
        const char* account;
        std::optional<int> code;
    } cases[] = {
        {"051008010486080", 5},         // 15 digits: its own first two
        {"02 0100 0123 45678", 2},      // grouping blanks dropped
        {"05100-8010486080", 5},        // dashes dropped
        {"SI56 0510 0801 0486 080", {}},  // letters: unknown bank
        {"0510080104860.80", {}},       // other characters
        {"1234567890123456", {}},       // 16 digits
        {"51008010486080", 5},          // 14 digits: the first digit
        {"123456789012", 0},            // shorter: bank 0
        {"", 0},
        {"991008010486080", 99},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bankCodeOfAccount(QString::fromUtf8(c.account)), c.code) << c.account;
}

TEST_F(AccountBankTest, KnownBankGivesItsBicAndNameUnknownGivesNothing)
{
    const struct {
        const char* account;
        const char* bic;
        const char* name;
    } cases[] = {
        {"051008010486080", "ABANSI2X", "Abanka d.d. Ljubljana, podružnica za pos"},  // name cut to 40
        {"02010-0123456789", "LJBASI2X", "NLB d.d."},
        {"123456789012", "BSLJSI2X", "Banka Slovenije"},                              // short: bank 0
        {"331008010486080", "", ""},                                                  // no entry 33
        {"05A008010486080", "", ""},                                                  // letters
        {"0510080104860801", "", ""},                                                 // too long
    };
    for (const auto& c : cases) {
        const AccountBank bank = bankOfAccount(context_.data(), QString::fromUtf8(c.account));
        EXPECT_EQ(bank, (AccountBank{QString::fromUtf8(c.bic), QString::fromUtf8(c.name)})) << c.account;
        // The record buffer holds the entry found, or nothing.
        EXPECT_EQ(file(u"SFBANBIC").record().text(u"BICBANKE").trimmed(), QString::fromUtf8(c.bic)) << c.account;
    }
    EXPECT_TRUE(messages_.shown().empty());
}

TEST_F(AccountBankTest, OnlyTheBudgetUsersBicIsExempt)
{
    const struct {
        const char* bic;
        bool exempt;
    } cases[] = {
        {"UJPLSI2DICL", true}, {"UJPLSI2DICL         ", true}, {" UJPLSI2DICL", false},
        {"ujplsi2dicl", false}, {"UJPLSI2D", false},          {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isBudgetUsersBic(QString::fromUtf8(c.bic)), c.exempt) << c.bic;
}

}  // namespace test_accountbank
