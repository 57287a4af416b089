// The fiscal request: byte for byte against the fixture files in data/fiscal (22 lines,
// Windows-1250, CR LF, decimal comma), and read from the stored invoice.

#include <gtest/gtest.h>

#include <QFile>

#include "invoicelistfixture.h"
#include "invoices/fiscalrequest.h"
#include "support/testsupport.h"

namespace test_fiscalrequest {

using invoices::AmountLine;
using invoices::FiscalRequestInput;
using invoicetest::d;

// Turns invoice data into the lines of a request and then into bytes, and compares these with
// whole files read by fixture(). Most tests build their data in memory with line() and input(),
// where the test changes just the values it is about. The stored test takes the other way in: it
// fills the tables and the globals, reads the input back by the invoice's key and expects the same
// file as the in-memory case higher_only. The fixture files therefore tie both ways together, and
// a changed default in input() has to be matched in them.
QByteArray fixture(const char* name)
{
    QFile file(testsupport::sourceDir() + QStringLiteral("/tests/invoices/data/fiscal/request_") +
               QString::fromUtf8(name) + QStringLiteral(".txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The defaults make a plain line with no reverse charge, no discount and code 1, so a case spells
// out only what differs.
AmountLine line(const char* quantity, const char* price, const char* rate, const char* reverse = "0",
                const char* discount = "0", std::uint16_t code = 1)
{
    AmountLine l;
    l.quantity = d(quantity);
    l.price = d(price);
    l.rate = d(rate);
    l.reverseRate = d(reverse);
    l.discount = d(discount);
    l.vatCode = code;
    l.name = QStringLiteral("Izdelek");
    return l;
}

FiscalRequestInput input(std::vector<AmountLine> lines)
{
    FiscalRequestInput in;
    in.firmTaxNumber = 12345678;
    in.firmPaysVat = true;
    in.date = platform::dayFromCivil(2016, 1, 5);
    // The last value, 45, must leave no trace in the request: the stored test gives the same time
    // without it and expects the same bytes.
    in.time = platform::clockFromTime(8, 3, 7, 45);
    in.numbering = QStringLiteral("C");
    // The stored test has the mark without padding and the same expected file, so the blanks must
    // be cut off on the way.
    in.premises = QStringLiteral("PP1       ");  // stored blank-padded
    in.device = QStringLiteral("BLAG1");
    in.number = 1234;
    in.buyerTaxNumber = QStringLiteral("98765432");
    in.sellerTaxNumber = QStringLiteral("11223344");
    // The same values as the globals of the stored test. A line whose rate is not zero has to
    // match one of them, or the request is refused.
    in.rates = {d("22"), d("9.5"), d("22"), d("9.5")};
    in.lines = std::move(lines);
    return in;
}

TEST(FiscalRequest, MatchesTheFixtureByteForByte)
{
    struct Case {
        const char* fixture;
        std::function<FiscalRequestInput()> make;
    };
    // Each name is the end of a fixture file's name, and make builds the input when its turn
    // comes.
    const Case cases[] = {
        {"higher_only", [] { return input({line("2", "10", "22")}); }},
        {"both_rates",
         [] {
             auto in = input({line("2", "10", "22"), line("3", "5", "9.5", "0", "0", 2)});
             // The letter Š is one byte in Windows-1250 and two in UTF-8, so a wrong encoding
             // shows in the byte comparison.
             in.premises = QStringLiteral("PŠ1");  // Windows-1250 in the file
             return in;
         }},
        {"rate_zero", [] { return input({line("1", "100", "0", "0", "0", 3)}); }},
        // Reverse charge: its base on line 17 and in the total, its VAT in neither.
        {"reverse_charge", [] { return input({line("10", "10", "0", "22", "0", 4)}); }},
        {"two_codes_at_22", [] { return input({line("1", "10", "22", "0", "0", 1), line("1", "20", "22", "0", "0", 5)}); }},
        // One code at two rates: each line goes to the group of its own rate.
        {"one_code_two_rates",
         [] { return input({line("1", "10", "22", "0", "0", 1), line("1", "10", "9.5", "0", "0", 1)}); }},
        {"not_payers",
         [] {
             auto in = input({line("2", "10", "22")});
             in.buyerTaxNumber.clear();
             in.firmPaysVat = false;
             return in;
         }},
        {"negative_quantity", [] { return input({line("-2", "10", "22")}); }},
        {"discount_100",
         [] { return input({line("1", "10", "22", "0", "100"), line("1", "10", "9.5", "0", "0", 2)}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const invoices::FiscalRequest request = invoices::makeFiscalRequest(c.make());
        // Checked first, because a refused request has no lines and the comparisons after it would
        // say nothing useful.
        ASSERT_FALSE(request.refused());
        // The count stays at 22 whichever rates occur and even when the buyer's number is empty,
        // so unused places are still written.
        EXPECT_EQ(request.lines.size(), 22);
        EXPECT_EQ(invoices::fiscalRequestBytes(request.lines), fixture(c.fixture));
    }
}

TEST(FiscalRequest, CodesAbove255AreNotMerged)
{
    // Two codes that share their low 8 bits, at different rates.
    const auto request = invoices::makeFiscalRequest(
        input({line("1", "10", "22", "0", "0", 1), line("1", "10", "9.5", "0", "0", 257)}));
    EXPECT_EQ(request.lines[10], u"10,00");
    EXPECT_EQ(request.lines[13], u"10,00");
    EXPECT_EQ(request.lines[7], u"23,15");
}

TEST(FiscalRequest, UnmatchedRateRefusesTheWholeRequest)
{
    const auto request =
        invoices::makeFiscalRequest(input({line("2", "10", "22"), line("1", "10", "20"), line("1", "5", "0", "5")}));
    EXPECT_TRUE(request.refused());
    EXPECT_TRUE(request.lines.isEmpty());
    // Positions count from 0: the line at rate 20 is 1 and the one at reverse rate 5 is 2. The
    // search goes on after the first miss so that both are reported.
    EXPECT_EQ(request.unmatched, (std::vector<int>{1, 2}));
}

TEST(FiscalRequest, BlankMarksAreNamed)
{
    auto in = input({line("1", "1", "22")});
    EXPECT_EQ(invoices::missingFiscalMarks(in), QString());
    // Blanks alone count as missing, just like the empty numbering mode below. The names come back
    // joined by a comma, the premises first.
    in.premises = QStringLiteral("   ");
    in.numbering.clear();
    EXPECT_EQ(invoices::missingFiscalMarks(in),
              QStringLiteral("oznaka poslovnega prostora, način dodeljevanja številk"));
}

TEST(FiscalRequest, FormsOfAmountsAndTimes)
{
    EXPECT_EQ(invoices::fiscalAmount(d("1234.5")), u"1234,50");
    EXPECT_EQ(invoices::fiscalAmount(d("-12")), u"-12,00");
    EXPECT_EQ(invoices::fiscalAmount(d("0")), u"0,00");
    EXPECT_EQ(invoices::fiscalAmount(d("9.5")), u"9,50");
    // An exact half, 0.125, goes up to 0.13, where rounding to the even digit would give 0.12. No
    // separator is put between thousands.
    EXPECT_EQ(invoices::fiscalAmount(d("1234567890.125")), u"1234567890,13");
    EXPECT_EQ(invoices::fiscalDateTime(platform::dayFromCivil(2016, 1, 5), platform::clockFromTime(8, 3, 7)),
              u"2016-01-05T08:03:07");
    // The 99 is dropped and not rounded; one second more would move the time into the next year.
    EXPECT_EQ(invoices::fiscalDateTime(platform::dayFromCivil(2026, 12, 31), platform::clockFromTime(23, 59, 59, 99)),
              u"2026-12-31T23:59:59");
}

// Inside these tests line() is the fixture's own method for storing an invoice line, and it hides
// the free function of that name above.
class FiscalRequestStored : public invoicetest::InvoiceTest {};

TEST_F(FiscalRequestStored, ReadsHeaderLinesBuyerAndSellerByKey)
{
    // The firm's tax number, its VAT status and the four rates come from the globals; the rest of
    // the request comes from the rows added below.
    shell::Globals& g = shell::globals();
    g.DAVCNASTEVILKA = 12345678;
    g.ZavezanecFirme = "D";
    g.DDVVisja = d("22");
    g.DDVNizja = d("9.5");
    g.DDVObrVisja = d("22");
    g.DDVObrNizja = d("9.5");
    add(u"SFPARTN", {{u"SIFRA", std::int64_t{500}}, {u"NAZIV", QStringLiteral("Plačnik")},
                     {u"DDV", QStringLiteral("D")}, {u"DAVCNASTEVILKA", QStringLiteral("98765432")}});
    add(u"SFPRODAJ", {{u"SIFRA", std::int64_t{7}}, {u"IME", QStringLiteral("Prodajalka")},
                      {u"DAVCNASTEV", QStringLiteral("11223344")}});
    // PARTNER 500 and REFERENT 7 lead to the buyer and the seller added above, whose tax numbers
    // are the ones in input().
    add(u"RACUNI", {{u"VRSTAPRODAJE", QStringLiteral("V")},
                    {u"OZNAKADOKUMENTA", QStringLiteral("F")},
                    {u"VRSTAPROMETA", std::int64_t{51}},
                    {u"STEVILKADOKUMENTA", std::int64_t{1234}},
                    {u"ENOTA", std::int64_t{1}},
                    {u"DATUMDOKUMENTA", std::int64_t{platform::dayFromCivil(2016, 1, 5)}},
                    {u"URADOKUMENTA", std::int64_t{platform::clockFromTime(8, 3, 7)}},
                    {u"PARTNER", std::int64_t{500}},
                    {u"STATUSPARTNERJA", QStringLiteral("D")},
                    {u"REFERENT", std::int64_t{7}},
                    {u"NACINPLACILA", QStringLiteral("B")},
                    {u"NACINDODELJEVANJASTEVILK", QStringLiteral("C")},
                    {u"OZNAKAPOSLOVNIPROSTOR", QStringLiteral("PP1")},
                    {u"OZNAKANAPRAVE", QStringLiteral("BLAG1")}});
    line(51, 1234, 1, "2", "10", "0", "22");
    // Another invoice's line, of the next number, is not read.
    line(51, 1235, 1, "9", "10", "0", "22");

    // The key has four parts, and the second stored line differs from it just in the number. Were
    // it read too, its 9 times 10 would add 90 to the base of 20.
    const auto in = invoices::readFiscalRequestInput(context_.data(), {QStringLiteral("V"), QStringLiteral("F"), 51, 1234},
                                                      g);
    ASSERT_TRUE(in);
    const auto request = invoices::makeFiscalRequest(*in);
    EXPECT_EQ(invoices::fiscalRequestBytes(request.lines), fixture("higher_only"));
}

}  // namespace test_fiscalrequest
