// The texts of the general invoice layout, each from what it depends on: the
// customer's tax status and country, the title by payment way, English and the
// reference scheme, the payment reference, the amount to pay and the payment texts,
// and the list of delivery notes.

#include <gtest/gtest.h>

#include "invoiceprint/invoicedocument.h"

namespace test_invoicetexts {

using namespace invoiceprint;
using platform::Decimal;

// Text that does not parse becomes a default Decimal instead of stopping the test, so a typo in a
// literal below shows up only as a wrong amount.
Decimal d(const char* text) { return Decimal::parse(text).value_or(Decimal()); }

TEST(InvoiceTexts, CustomerTaxStatusAndCountry)
{
    struct Case {
        const char* vat;
        const char* id;
        const char* tax;
        const char* country;
        const char* countryName;
        const char* taxText;
        const char* countryText;
    };
    // With "N" an empty tax number and "0" count alike and make the customer an end consumer; a
    // real number is printed with the remark that he is no VAT payer. With "D" the printed number
    // is the full VAT id, not the bare tax number. SI and an empty code give no country line.
    const Case cases[] = {
        {"D", "SI87654321", "87654321", "SI", "Slovenija", "ID DDV:  SI87654321", ""},
        {"N", "", "", "", "", "Končni potrošnik", ""},
        {"N", "", "0", "AT", "Avstrija", "Končni potrošnik", "Avstrija"},
        {"N", "", "12345678", "HR", "Hrvaška", "Davčna štev.: 12345678  NI zavezanec ", "Hrvaška"},
        {"D", "ATU1234567", "U1234567", "AT", "Avstrija", "ID DDV:  ATU1234567", "Avstrija"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(customerTaxText(QString::fromUtf8(c.vat), QString::fromUtf8(c.id), QString::fromUtf8(c.tax)),
                  QString::fromUtf8(c.taxText))
            << c.vat << " " << c.tax;
        EXPECT_EQ(countryLine(QString::fromUtf8(c.country), QString::fromUtf8(c.countryName)),
                  QString::fromUtf8(c.countryText))
            << c.country;
    }
}

TEST(InvoiceTexts, TitleByPaymentWayEnglishAndScheme)
{
    struct Case {
        const char* payment;
        bool english;
        LayoutVariant variant;
        const char* scheme;
        const char* title;
    };
    // The scheme sets order and parts: RK gives 57 - 1234 - 2024, LK puts the year first, RL
    // leaves 1234 out, and an unknown one gives an empty title. Payment way "D" ignores the
    // scheme, so LK still prints the RK order. English changes the credit note's title in the
    // General variant, while Range stays Slovenian.
    const Case cases[] = {
        {"B", false, LayoutVariant::General, "RK", "RAČUN št. 57 - 1234 - 2024"},
        {"B", false, LayoutVariant::General, "LK", "RAČUN št. 2024 - 57 - 1234"},
        {"G", true, LayoutVariant::General, "RL", "RAČUN št. 57 - 2024"},
        {"B", false, LayoutVariant::General, "XX", ""},
        {"D", false, LayoutVariant::General, "LK", "DOBROPIS št. 57 - 1234 - 2024"},
        {"D", true, LayoutVariant::General, "RK", "CREDIT NOTE 57 - 1234 - 2024"},
        {"D", true, LayoutVariant::Range, "RK", "DOBROPIS št. 57 - 1234 - 2024"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(documentTitle(QString::fromUtf8(c.payment), c.english, c.variant, QString::fromUtf8(c.scheme),
                                QStringLiteral("RAČUN"), 57, 1234, 2024),
                  QString::fromUtf8(c.title))
            << c.payment << c.scheme;
}

TEST(InvoiceTexts, DocumentNameForWindowsAndFiles)
{
    // The name drops "št.", closes up the blanks around the hyphens and keeps just the first
    // letter large. ČISTILNI checks that the case change also handles letters outside ASCII; an
    // empty title stays empty.
    const struct {
        const char* title;
        const char* name;
    } cases[] = {
        {"RAČUN št. 1 - 1 - 2026", "Račun 1-1-2026"},
        {"RAČUN št. 57 - 2024", "Račun 57-2024"},
        {"DOBROPIS št. 57 - 1234 - 2024", "Dobropis 57-1234-2024"},
        {"CREDIT NOTE 57 - 1234 - 2024", "Credit note 57-1234-2024"},
        {"ČISTILNI RAČUN št. 3 - 9 - 2026", "Čistilni račun 3-9-2026"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(documentName(QString::fromUtf8(c.title)), QString::fromUtf8(c.name)) << c.title;
}

TEST(InvoiceTexts, ReferenceNeverOverflows)
{
    // The second part is unit * 100000 + number: 2 * 100000 + 57 = 200057. Unit 0 adds nothing and
    // leaves no leading zeros.
    EXPECT_EQ(paymentReference(1234, 2, 57), QStringLiteral("1234 - 200057"));
    EXPECT_EQ(paymentReference(1234, 0, 57), QStringLiteral("1234 - 57"));
    // A unit and number whose model passes 32 bits.
    EXPECT_EQ(paymentReference(4000000000u, 65535, 2000000000), QStringLiteral("4000000000 - 8553500000"));
}

TEST(InvoiceTexts, AmountToPayCountsBelowHalfACentAsPaid)
{
    EXPECT_EQ(amountToPay(d("100.00"), d("0"), d("0")), d("100.00"));
    // Both deductions come off the total: 100.00 - 2.50 - 40 = 62.50. An overpaid invoice gives
    // zero, not a negative amount.
    EXPECT_EQ(amountToPay(d("100.00"), d("2.50"), d("40")), d("62.50"));
    EXPECT_EQ(amountToPay(d("100.00"), d("0"), d("150")), Decimal());
    // Exactly 0.005 still counts as paid, although rounding half up would make it a cent; 0.006 is
    // the first of these to be rounded up to 0.01.
    EXPECT_EQ(amountToPay(d("0.005"), d("0"), d("0")), Decimal());
    EXPECT_EQ(amountToPay(d("0.006"), d("0"), d("0")), d("0.01"));
}

TEST(InvoiceTexts, PaymentTexts)
{
    const std::vector<AccountText> accounts = {{"0201 1", "LJBASI2X"}, {"0510 2", "ABANSI2X"}};
    const QString ref = QStringLiteral("1234 - 200057");
    struct Case {
        const char* name;
        LayoutVariant variant;
        const char* payment;
        const char* toPay;
        bool all;
        bool noReference;
        const char* how;
        const char* code;
    };
    // Cash is decided by the payment way, before the amount is looked at. Switching the reference
    // off empties the purpose code line but leaves the account. Range ignores the zero amount and
    // both flags: it names the single account and carries the reference in the first text.
    const Case cases[] = {
        {"cash", LayoutVariant::General, "G", "10", false, false, "Račun plačan v GOTOVINI na blagajni prodajalne.", ""},
        {"paid", LayoutVariant::General, "B", "0", false, false, "RAČUN JE PLAČAN V CELOTI.",
         "Koda namena plačila : ---"},
        {"one account", LayoutVariant::General, "B", "10", false, false,
         "Znesek nakažite na naš račun - IBAN SI56 0201 1",
         "Koda namena plačila : GDSV,    sklic na št.:  1234 - 200057"},
        {"all accounts", LayoutVariant::General, "B", "10", true, false,
         "IBAN: SI56 0201 1  SWIFT: LJBASI2X;  IBAN: SI56 0510 2  SWIFT: ABANSI2X",
         "Koda namena plačila : GDSV,   sklic na št.:  1234 - 200057"},
        {"switched off", LayoutVariant::General, "B", "10", false, true,
         "Znesek nakažite na naš račun - IBAN SI56 0201 1", ""},
        {"range", LayoutVariant::Range, "B", "0", true, true,
         "Znesek nakažite na naš račun - IBAN SI56 0201 1   sklic na št.:  1234 - 200057", ""},
    };
    for (const Case& c : cases) {
        // The account is passed with trailing blanks, which the expected texts do not contain.
        const PaymentTexts t = paymentTexts(c.variant, QString::fromUtf8(c.payment), d(c.toPay),
                                            QStringLiteral("0201 1  "), accounts, c.all, c.noReference, ref);
        EXPECT_EQ(t.kakoPlacilo, QString::fromUtf8(c.how)) << c.name;
        EXPECT_EQ(t.kodaNamena, QString::fromUtf8(c.code)) << c.name;
    }
}

TEST(InvoiceTexts, NineNotesALineAndTheLinesBeyondStartWithABlank)
{
    std::vector<NoteLink> links;
    // Twenty notes, 101 to 120, fill two lines of nine and leave two for a third.
    for (int i = 1; i <= 20; ++i)
        links.push_back({100 + i, platform::dayFromCivil(2024, 3, 5)});
    const std::vector<QString> lines = linkLines(links);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].startsWith(u"Dobavnice: 101-05.03.24, 102-05.03.24,"));
    // A comma follows each note, the last of a line included, so counting commas counts notes.
    EXPECT_EQ(lines[0].count(u','), 9);
    EXPECT_EQ(lines[1].count(u','), 9);
    EXPECT_TRUE(lines[1].startsWith(u" 110-05.03.24, 111-05.03.24,")) << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral(" 119-05.03.24, 120-05.03.24,"));
    EXPECT_TRUE(linkLines({}).empty());
}

}  // namespace test_invoicetexts
