// The prints of the turnover lists: the four reports and the two rankings over the
// window's own turnover rows, with the options of the list's preparation.

#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTableView>

#include "platform/report/preview.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listview.h"
#include "reports/turnover.h"
#include "reports/turnoverrankingprint.h"
#include "reports/turnoverreports.h"
#include "reports/turnoverwindows.h"
#include "shell/globals.h"
#include "salesfixture.h"

namespace test_turnoverreports {

using platform::DayNumber;
using platform::data::Record;
using platform::report::ProcessProcedure;
using platform::report::ReportProcedure;
using reports::TurnoverOptions;
using reports::TurnoverPrint;
using salestest::dec;
using salestest::Texts;

// All dates come from this one month, so the rows of the 4th fall inside the 1 to 31 May period of
// mayOptions(). The same day is expected as 4.05.26 or 4.05.2026, depending on the report.
DayNumber may(int d)
{
    return platform::dayFromCivil(2026, 5, d);
}

// One source line in short form, which ruleRow() turns into a work row. The tests fill it by
// position, so the order of the fields matters. Amounts are text so that dec() gets exact decimals
// such as 0.0149, with no binary rounding.
struct Row {
    // Holds a partner code, a representative's name or a representative's code, depending on the
    // test. It is read as UTF-8, while mark, sign and ean are read as Latin-1.
    const char* partner;  // PARTNER
    const char* mark;
    const char* sign;
    const char* quantity;
    const char* purchase;
    const char* sale;
    const char* discount;
    const char* ean;
    int number;
};

class TurnoverPrintTest : public salestest::SalesFixture {
protected:
    // Stored names that the prints look up. Partner 0 and the representatives 5, 7 and 12 are left
    // out on purpose: tests add 0 and 5 themselves, and expect 7 and 12 to stay without a name.
    TurnoverPrintTest()
    {
        add(u"ARTIKLI", {{u"EAN", QStringLiteral("123")}, {u"KRATEKNAZIV", QStringLiteral("Vijak")}});
        add(u"SFPARTN", {{u"SIFRA", std::int64_t{9}}, {u"NAZIV", QStringLiteral("Čaša d.o.o.")}});
        add(u"SFPARTN", {{u"SIFRA", std::int64_t{10}},
                         {u"NAZIV", QStringLiteral("Železnina Kovač")},
                         {u"NAZIV2", QStringLiteral("in sinovi")}});
        add(u"SFPRODAJ", {{u"SIFRA", std::int64_t{3}}, {u"IME", QStringLiteral("Tina Žagar")}});
    }

    // A work row made from a line by the row rule.
    Record ruleRow(const Row& r)
    {
        // Header, line and row take their fields from the real files' records. Header and line are
        // cleared first, so only the values set here reach the row rule.
        Record header = file(u"DOKUMENT").record();
        header.clear();
        header.setText(u"OZNAKADOKUMENTA", QString::fromLatin1(r.mark));
        header.setInteger(u"STEVILKADOKUMENTA", r.number);
        header.setInteger(u"DATUMDOKUMENTA", may(4));
        Record line = file(u"DOKPROME").record();
        line.clear();
        line.setInteger(u"ENOTA", 1);
        line.setInteger(u"VRSTAPROMETA", 31);
        line.setText(u"EAN", QString::fromLatin1(r.ean));
        line.setText(u"PROMETNAZALOGO", QString::fromLatin1(r.sign));
        line.setDecimal(u"KOLICINA", dec(r.quantity));
        line.setDecimal(u"NABAVNACENA", dec(r.purchase));
        line.setDecimal(u"PRODAJNACENABREZDDV", dec(r.sale));
        line.setDecimal(u"POPUSTIRABATI", dec(r.discount));
        Record row = file(u"TEMPBLAG").record();
        // The row is built by the program's own rule instead of by hand, so the tests see the work
        // file's fields as that rule leaves them.
        reports::fillTurnoverRow(row, header, line, nullptr, reports::RowRule::Plain, reports::RowValues::Computed,
                                 {QString::fromUtf8(r.partner), 0, 0});
        return row;
    }

    // Rows into the window's own work file.
    void rows(std::initializer_list<Row> rs)
    {
        // Rows are added to what the file already holds, so a test with a second set calls
        // clearRows() first. The ASSERT macros return from the function they stand in: a failure
        // here ends this helper, not the calling test.
        platform::data::FileAccess& work = file(u"TEMPBLAG");
        ASSERT_EQ(work.open(), platform::data::Status::Ok);
        for (const Row& r : rs) {
            work.record() = ruleRow(r);
            ASSERT_EQ(work.add(), platform::data::Status::Ok);
        }
        ASSERT_EQ(work.close(), platform::data::Status::Ok);
    }

    // Partners 10 (an issue at 10 % off and a receipt), 9 (1,000 pieces at 0.0149, no
    // purchase price), 0 (no such partner: three issues of 1.005 and an order line).
    void partnerRows()
    {
        // Partners are entered as 10, 9, 0 so that the sorting shows. The last number of each row
        // is its document number, by which the tests recognise it, for example 1 for the receipt
        // and 9 for the order line.
        rows({
            {"10", "I", "-", "2", "10", "15", "10", "123", 4},
            {"10", "N", "+", "5", "10", "12", "0", "123", 1},
            {"9", "I", "-", "1000", "0", "0.0149", "0", "123", 5},
            {"0", "I", "-", "1", "0", "1.005", "0", "123", 6},
            {"0", "I", "-", "1", "0", "1.005", "0", "123", 7},
            {"0", "I", "-", "1", "0", "1.005", "0", "123", 8},
            {"0", "L", "", "4", "10", "15", "0", "123", 9},
        });
    }

    static TurnoverOptions mayOptions()
    {
        // A fresh set on each call, so a test may change its copy (invoiced, attribution) without
        // touching the next one.
        TurnoverOptions o;
        o.unit = 1;
        o.from = may(1);
        o.to = may(31);
        o.firstCode = QStringLiteral("123");
        o.invoiced = false;
        return o;
    }

    bool print(TurnoverPrint which, const TurnoverOptions& o = mayOptions())
    {
        // The reports read the work rows directly and need no procedure before them, unlike
        // rank().
        return run({}, {}, reports::turnoverReport(which, o));
    }

    bool rank(reports::RankingOf of, const TurnoverOptions& o = mayOptions())
    {
        // The preparation and the report must get the same object: the first works out the ranking
        // and the second prints it.
        auto ranking = std::make_shared<reports::RankingPrint>();
        return run({}, {reports::rankingPreparation(of, o, ranking)}, reports::rankingReport(of, o, ranking));
    }

    // The printed lines holding `text`, or starting with it, their texts joined by "|".
    std::vector<std::string> linesWith(const QString& text) const
    {
        // A blank column adds no text to a line, so a place between the bars is not a fixed
        // column. "SKUPAJ:|3,03" is a group with neither a name nor a purchase sum.
        std::vector<std::string> out;
        for (const Texts& l : printedLines())
            if (l.contains(text))
                out.push_back(l.join(u'|').toStdString());
        return out;
    }
    std::vector<std::string> starting(const QString& text) const
    {
        std::vector<std::string> out;
        for (const Texts& l : linesStarting(text))
            out.push_back(l.join(u'|').toStdString());
        return out;
    }

    void clearRows()
    {
        // Needed between two sets of rows in one test, because rows() only adds. Without it the
        // earlier rows would be summed into the second print.
        platform::data::FileAccess& work = file(u"TEMPBLAG");
        ASSERT_EQ(work.open(), platform::data::Status::Ok);
        ASSERT_EQ(work.emptyFile(), platform::data::Status::Ok);
        ASSERT_EQ(work.close(), platform::data::Status::Ok);
    }

    bool emptyNoticeShown() const
    {
        // Looks through the messages shown for the text of the empty report; the title does not
        // matter.
        for (const auto& [title, text] : shown())
            if (text == platform::report::kEmptyReportText)
                return true;
        return false;
    }
};

TEST_F(TurnoverPrintTest, ValuesAreWorkedOutFromThePricesKeptToTheirPlacesAndTheQuantities)
{
    // Inputs and expected results as text. The sign decides which value is filled: "-" the sales
    // value and the discount amount, "+" the purchase value, an empty sign neither. The discount
    // lowers both prices whatever the sign.
    struct Case {
        const char* name;
        Row row;
        int places;  // of the prices: 4 by representative, 2 for all partners
        // expected
        const char* purchasePrice;
        const char* salesPrice;
        const char* purchaseValue;
        const char* salesValue;
        const char* discountAmount;
    };
    // Prices are rounded before they are multiplied: 1.005 at 2 places is 1.01, times 3 gives
    // 3.03, where rounding at the end would give 3.02. The discount amount does not follow from
    // the rounded price: 10 % of 3 × 12.3456 is 3.70368, so 3.70, while 37.0368 less 33.33 would
    // give 3.71.
    const Case cases[] = {
        {"issue at 10 % off", {"1", "I", "-", "2", "10", "15", "10", "1", 1}, 4, "9", "13.5", "0", "27", "3"},
        {"receipt: its purchase value", {"1", "N", "+", "5", "10", "12", "10", "1", 1}, 4, "9", "10.8", "45", "0", "0"},
        {"receipt at 2 places", {"1", "N", "+", "3", "1.005", "12", "0", "1", 1}, 2, "1.01", "12", "3.03", "0", "0"},
        {"4-place price", {"1", "I", "-", "1000", "0", "0.0149", "0", "1", 1}, 4, "0", "0.0149", "0", "14.9", "0"},
        {"4-place price at 2 places", {"1", "I", "-", "1000", "0", "0.0149", "0", "1", 1}, 2, "0", "0.01", "0", "10",
         "0"},
        {"discount at 2 places", {"1", "I", "-", "3", "0", "12.3456", "10", "1", 1}, 2, "0", "11.11", "0", "33.33",
         "3.70"},
        {"discount 100", {"1", "I", "-", "2", "10", "15", "100", "1", 1}, 4, "0", "0", "0", "0", "30"},
        {"neither", {"1", "L", "", "4", "10", "15", "5", "1", 1}, 4, "9.5", "14.25", "0", "0", "0"},
    };
    for (const Case& c : cases) {
        // The row goes straight from the rule to the calculation; the work file is not written
        // here.
        const auto v = reports::TurnoverPrintValues::of(ruleRow(c.row), c.places);
        const char* name = c.name;
        EXPECT_EQ(v.purchasePrice, dec(c.purchasePrice)) << name;
        EXPECT_EQ(v.salesPrice, dec(c.salesPrice)) << name;
        EXPECT_EQ(v.purchaseValue, dec(c.purchaseValue)) << name;
        EXPECT_EQ(v.salesValue, dec(c.salesValue)) << name;
        EXPECT_EQ(v.discountAmount, dec(c.discountAmount)) << name;
    }
}

TEST_F(TurnoverPrintTest, PartnersReportGroupsByCodeInNumericOrderWithValuesFromTwoPlacePrices)
{
    partnerRows();
    // Codes are text in the work file, where "10" would sort before "9"; the expected order 0, 9,
    // 10 holds only if they are compared as numbers.
    ASSERT_TRUE(print(TurnoverPrint::PartnersReceiptsAndIssues));
    ASSERT_EQ(presentations_, 1);
    // Partner 0 (nameless) before 9 before 10; each value from the price kept to 2 places.
    EXPECT_EQ(
        starting(QStringLiteral("SKUPAJ:")),
        (std::vector<std::string>{"SKUPAJ:|3,03", "SKUPAJ:|Čaša d.o.o.|10,00", "SKUPAJ:|Železnina Kovač|50.00|27,00"}));
    // Sales are 3,03 + 10,00 + 27,00 = 40,03, the sum of the group values from rounded prices.
    // With unrounded prices partner 9 alone would bring 14,90. The order line adds nothing to
    // either sum.
    EXPECT_EQ(starting(QStringLiteral("S K U P A J :")), (std::vector<std::string>{"S K U P A J :|50,00|40,03"}));
    EXPECT_EQ(linesWith(QStringLiteral("1,01")).size(), 3u);
    // 1,000 pieces at 0.0149: the price kept as 0,01, so a value of 10,00.
    EXPECT_EQ(linesWith(QStringLiteral("1.000,000")), (std::vector<std::string>{"123|5|4.05.26|1.000,000|0,01|10,00"}));
    // An issue: purchase price after the discount, no purchase value; a receipt: no sales value.
    EXPECT_EQ(linesWith(QStringLiteral("27,00")).front(), "123|4|4.05.26|9,00|2,000|13,50|10,00|27,00");
    // A receipt's quantity stands before its purchase price and an issue's after it, which is why
    // the two lines order their figures differently. The receipt's discount of 0 is left blank.
    EXPECT_EQ(linesWith(QStringLiteral("5,000")).front(), "123|1|4.05.26|5,000|10,00|50,00|12,00");
    for (const char* t : {"Promet za vse partnerje", "Kriteriji izpisa:", "Od izdelka: 123 Vijak",
                          "Do izdelka:", "OPOMBA: vse cene in zneski so brez DDV"})
        EXPECT_TRUE(printed(QString::fromUtf8(t))) << t;
    EXPECT_EQ(starting(QStringLiteral("Izbrano obdobje:")),
              (std::vector<std::string>{"Izbrano obdobje:|01.05.2026|do|31.05.2026"}));

    // The group's purchase sum has a decimal point and commas; the grand total does not.
    clearRows();
    // 123.45 pieces at 10 make 1234.50, large enough for a thousands separator, so both number
    // formats show in full.
    rows({{"10", "N", "+", "123.45", "10", "12", "0", "123", 1}});
    ASSERT_TRUE(print(TurnoverPrint::PartnersReceiptsAndIssues));
    EXPECT_EQ(starting(QStringLiteral("SKUPAJ:")), (std::vector<std::string>{"SKUPAJ:|Železnina Kovač|1,234.50"}));
    EXPECT_EQ(starting(QStringLiteral("S K U P A J :")), (std::vector<std::string>{"S K U P A J :|1.234,50"}));
}

TEST_F(TurnoverPrintTest, IssuesReportLeavesOutMarkNAndKeepsZeroRows)
{
    partnerRows();
    // Same rows as for the report above, so the difference is the choice of rows: only mark N
    // goes, and the order line stays although it has no value.
    ASSERT_TRUE(print(TurnoverPrint::PartnersIssues));
    ASSERT_EQ(presentations_, 1);
    EXPECT_TRUE(linesWith(QStringLiteral("5,000")).empty());  // the receipt
    EXPECT_EQ(linesWith(QStringLiteral("9")).size(), 1u);     // the order line, at zero
    // 10 % off 15, 2 pieces: 13,50, a discount of 3,00, a value of 27,00.
    EXPECT_EQ(linesWith(QStringLiteral("27,00")).front(), "1|123|4|4.05.2026|2,000|15,00|13,50|10,00|3,00|27,00");
    // Each group and the grand total carry the same label here, so the last entry is the total:
    // discounts 0 + 0 + 3 and sales 3,03 + 10,00 + 27,00.
    EXPECT_EQ(starting(QStringLiteral("S K U P A J :")),
              (std::vector<std::string>{"S K U P A J :|0,00|3,03", "S K U P A J :|Čaša d.o.o.|0,00|10,00",
                                        "S K U P A J :|Železnina Kovač|3,00|27,00", "S K U P A J :|3,00|40,03"}));
    EXPECT_TRUE(printed(QStringLiteral("Promet za vse partnerje - samo prodaja")));

    // A file of receipts only prints nothing.
    clearRows();
    rows({{"10", "N", "+", "5", "10", "12", "0", "123", 1}});
    ASSERT_TRUE(print(TurnoverPrint::PartnersIssues));
    // The first print in this test presented once, so an expected 0 means the count is that of the
    // latest run alone. The run still succeeds; the notice takes the place of a preview.
    EXPECT_EQ(presentations_, 0);
    EXPECT_TRUE(emptyNoticeShown());
}

TEST_F(TurnoverPrintTest, RepresentativesGroupByTextAsWrittenOrByCodeWithTheirNames)
{
    // The row in capitals stands between the two in small letters, so the two groups come from
    // sorting by the exact text and not from the order of entry. "Referent a" collects 27 + 1 =
    // 28.
    rows({
        {"Referent a", "I", "-", "2", "10", "15", "10", "123", 4},
        {"REFERENT A", "I", "-", "1", "0", "20", "0", "123", 5},
        {"Referent a", "I", "-", "1", "0", "1", "0", "123", 6},
        {"Ana", "N", "+", "5", "10", "12", "0", "123", 1},
    });
    TurnoverOptions o = mayOptions();
    // Only the heading is affected in this test: the rows are already in the work file, and the
    // print states that the turnover is the invoiced one.
    o.invoiced = true;
    ASSERT_TRUE(print(TurnoverPrint::RepresentativesIssues, o));
    ASSERT_EQ(presentations_, 1);
    // One text in two cases makes two groups; Ana's receipt is no issue.
    EXPECT_EQ(starting(QStringLiteral("S K U P A J :")),
              (std::vector<std::string>{"S K U P A J :|Referent a|3,0000|28,00",
                                        "S K U P A J :|REFERENT A|0,0000|20,00", "S K U P A J :|3,00|48,00"}));
    EXPECT_EQ(linesWith(QStringLiteral("27,00")).front(), "1|123|0|4|4.05.26|2,000|15,0000|13,5000|10,00|3,0000|27,00");
    EXPECT_TRUE(printed(QStringLiteral("Fakturiran promet: dobavnice računov obdobja iz vseh skladišč")));

    // By the representative's code: numeric order, names looked up (to 20 characters), none
    // for a code without one.
    add(u"SFPRODAJ", {{u"SIFRA", std::int64_t{5}}, {u"IME", QStringLiteral("Aleksandra Kovačič-Novak")}});
    clearRows();
    // As text the codes would sort 12, 3, 5; the expected order is 3, 5, 12. Sales come to 6 + 2 +
    // 5 = 13, and the receipt's 2 × 4 = 8 goes to the purchases.
    rows({
        {"12", "I", "-", "1", "0", "5", "0", "123", 7},
        {"5", "I", "-", "1", "0", "2", "0", "123", 9},
        {"3", "I", "-", "1", "0", "6", "0", "123", 8},
        {"3", "N", "+", "2", "4", "0", "0", "123", 2},
    });
    // With this attribution PARTNER holds a representative's code, to be looked up in SFPRODAJ,
    // and no longer a text to print as it stands.
    o.attribution = reports::Attribution::MadeBy;
    ASSERT_TRUE(print(TurnoverPrint::RepresentativesReceiptsAndIssues, o));
    EXPECT_EQ(starting(QStringLiteral("SKUPAJ:")),
              (std::vector<std::string>{"SKUPAJ:|Tina Žagar|8.00|6,00", "SKUPAJ:|Aleksandra Kovačič-N|2,00",
                                        "SKUPAJ:|5,00"}));
    EXPECT_EQ(starting(QStringLiteral("S K U P A J :")), (std::vector<std::string>{"S K U P A J :|8,00|13,00"}));
    EXPECT_TRUE(printed(QStringLiteral("Promet za vse komercialiste")));
}

TEST_F(TurnoverPrintTest, RankingsNumberAscendingBySalesWithSumsKeptToTwoPlacesAndTheShortDate)
{
    // Puts the global date back however the test ends, also when an ASSERT returns early. A
    // shared_ptr made with a deleter calls it even for a null pointer, which a unique_ptr would
    // not do. The old value is captured here, so this has to stand before the assignment below.
    const std::shared_ptr<void> restore(nullptr,
                                        [saved = shell::globals().DANES](void*) { shell::globals().DANES = saved; });
    // A fixed day makes the printed date predictable; its two-digit day and month show the whole
    // short form, 17.12.26.
    shell::globals().DANES = platform::dayFromCivil(2026, 12, 17);
    partnerRows();
    ASSERT_TRUE(rank(reports::RankingOf::Partners));
    EXPECT_EQ(linesWith(QStringLiteral("Datum:")).size(), 1u);
    for (const std::string& l : linesWith(QStringLiteral("Datum:")))
        EXPECT_NE(l.find("Datum:|17.12.26"), std::string::npos) << l;
    ASSERT_EQ(presentations_, 1);
    std::vector<std::string> got;
    // Picks the numbered lines, the second line of a partner's name and the totals, leaving out
    // headings and criteria.
    for (const Texts& l : printedLines())
        if (l.first().endsWith(u'.') || l.first() == u"in sinovi" || l.first() == u"SKUPAJ:")
            got.push_back(l.join(u'|').toStdString());
    // Partner 10 earns 27 less 2 × 9 = 9, a third of the sales. Partner 9 has no purchase price,
    // and the expected earnings are 17 % of the sales: 2,533 of 14,90, kept as 2,53. The
    // percentage is taken from the kept sums, 2,53 / 14,90 = 16,98 %. The 14,90 also shows that
    // the ranking uses the 4-place price, where the partners report prints 10,00.
    EXPECT_EQ(got,
              // Partner 0's sums kept at each row: 1,01, 2,02 (2,015), 3,03 (3,025); earnings
              // 0,17, 0,34, 0,51 of 0,1709 each. The totals add the lines as kept.
              (std::vector<std::string>{"1.|KONČNI KUPCI|3,03|0,51|16,83 %", "2.|Čaša d.o.o.|14,90|2,53|16,98 %",
                                        "3.|Železnina Kovač|27,00|9,00|33,33 %", "in sinovi", "SKUPAJ:|44,93|12,04"}));
    EXPECT_TRUE(printed(QStringLiteral("Lestvica poslovnih partnerjev - prodaja")));
    EXPECT_TRUE(printed(QStringLiteral("za izbrano obdobje")));

    // Representatives by code: a code without a name; receipts count nothing.
    clearRows();
    // Code 7 has the smaller sales and must come first, so ordering by code would fail. It earns
    // 50 - 10 = 40, or 80 %; its receipt would change these figures if it counted. Code 3 has no
    // purchase price and gets 17 % of 200.
    rows({
        {"3", "I", "-", "1", "0", "200", "0", "123", 1},
        {"7", "I", "-", "1", "10", "50", "0", "123", 2},
        {"7", "N", "+", "9", "10", "0", "0", "123", 3},
    });
    TurnoverOptions o = mayOptions();
    o.attribution = reports::Attribution::MadeBy;
    ASSERT_TRUE(rank(reports::RankingOf::Representatives, o));
    EXPECT_EQ(starting(QStringLiteral("1.")), (std::vector<std::string>{"1.|NI DOLOČEN|50,00|40,00|80,00 %"}));
    EXPECT_EQ(starting(QStringLiteral("2.")), (std::vector<std::string>{"2.|Tina Žagar|200,00|34,00|17,00 %"}));
    EXPECT_EQ(starting(QStringLiteral("SKUPAJ:")), (std::vector<std::string>{"SKUPAJ:|250,00|74,00"}));

    // No issued row: nothing to print.
    clearRows();
    // The preparation finds no rows and leaves the ranking empty; the run still reports success,
    // as with the other reports.
    ASSERT_TRUE(rank(reports::RankingOf::Representatives, o));
    EXPECT_EQ(presentations_, 0);
    EXPECT_TRUE(emptyNoticeShown());
}

TEST_F(TurnoverPrintTest, ARankingReadsThePartnersNamesAsStoredWhenItRuns)
{
    partnerRows();
    // Runs a whole new ranking on each call, preparation included. After a failed run it returns
    // an empty list, so the comparison fails instead of reading lines that were never printed.
    auto ranked = [this] {
        std::vector<std::string> got;
        if (!rank(reports::RankingOf::Partners))
            return got;
        for (const Texts& l : printedLines())
            if (l.first().endsWith(u'.') || l.first() == u"in sinovi")
                got.push_back(l.join(u'|').toStdString());
        return got;
    };
    EXPECT_EQ(ranked(),
              (std::vector<std::string>{"1.|KONČNI KUPCI|3,03|0,51|16,83 %", "2.|Čaša d.o.o.|14,90|2,53|16,98 %",
                                        "3.|Železnina Kovač|27,00|9,00|33,33 %", "in sinovi"}));
    // Another station adds partner 0, renames 10 (without a second line) and deletes 9.
    add(u"SFPARTN", {{u"SIFRA", std::int64_t{0}}, {u"NAZIV", QStringLiteral("Gotovinska prodaja")}});
    // Empties the second name as well, so the "in sinovi" line must disappear and not linger from
    // the first run.
    changeStored(u"SFPARTN", u"SFPARTN:SIFRAKLJUC", {{u"SIFRA", std::int64_t{10}}},
                 {{u"NAZIV", QStringLiteral("Železnina Novak")}, {u"NAZIV2", QString()}});
    changeStored(u"SFPARTN", u"SFPARTN:SIFRAKLJUC", {{u"SIFRA", std::int64_t{9}}}, {});
    // Sums and order stay the same, since the work rows did not change; only the names do. Partner
    // 0 now has its own name and the deleted 9 gets KONČNI KUPCI, so that text stands for a
    // missing partner record and not for code 0.
    EXPECT_EQ(ranked(),
              (std::vector<std::string>{"1.|Gotovinska prodaja|3,03|0,51|16,83 %", "2.|KONČNI KUPCI|14,90|2,53|16,98 %",
                                        "3.|Železnina Novak|27,00|9,00|33,33 %"}));
}

TEST_F(TurnoverPrintTest, PdfOfTheRepresentativesReportReadsBack)
{
    // A name with letters outside Latin-1 and a 4-place price: both must survive the way into the
    // PDF and back. The value is 1000 × 0.0149 = 14.90.
    rows({{"Žiga Čuk", "I", "-", "1000", "0", "0.0149", "0", "123", 5}});
    ReportProcedure report = reports::turnoverReport(TurnoverPrint::RepresentativesReceiptsAndIssues, mayOptions());
    // The destination and the file name must be set before the report is moved into the run below.
    report.destination = platform::report::ReportDestination::PdfFile;
    report.pdfFile = folder_.file("promet.pdf");
    // Kept in the fixture's member so that the run lives on while waitFor() lets it work; start()
    // returns before it is finished.
    run_ = std::make_unique<platform::report::ReportRun>(context_, std::vector<ProcessProcedure>{}, std::move(report));
    run_->start();
    ASSERT_TRUE(reporttest::waitFor([this] { return run_->isFinished(); }));
    // The file is read only once the run has finished, when its text is complete.
    const QStringList pages = reporttest::pdfPages(folder_.file("promet.pdf"));
    ASSERT_EQ(pages.size(), 1);
    for (const char* expected : {"Promet za vse komercialiste", "Žiga Čuk", "0,0149", "14,90", "Količina",
                                 "Kriteriji izpisa:", "Od izdelka: 123 Vijak"})
        EXPECT_TRUE(pages[0].contains(QString::fromUtf8(expected))) << expected << "\n" << pages[0].toStdString();
}

TEST_F(TurnoverPrintTest, ListKeysPrintWithTheOptionsOfItsPreparationAndGiveTheListTheFocusBack)
{
    partnerRows();
    auto host = std::make_unique<QWidget>();
    // The context gets a plain pointer, so host must outlive the list; the list's window is closed
    // at the end of the test, before host goes.
    context_.window = host.get();
    // Settings in a file of the test's own folder, so that the window places checked below can
    // come only from this test.
    context_.settings =
        platform::Settings(std::make_shared<platform::IniFile>(folder_.file(QStringLiteral("kal.ini"))));
    reports::keepTurnoverOptions(context_.values, mayOptions());
    // Set after keepTurnoverOptions(), so the shared values now say 1 June while the list below is
    // built with 1 May. The preview must show the latter.
    context_.values[reports::turnoverkey::OdDatuma] = qlonglong{platform::dayFromCivil(2026, 6, 1)};  // changed since
    const platform::ui::ListDeclaration list =
        reports::browseTurnoverList(reports::TurnoverSource::AllPartners, mayOptions());
    platform::ui::openList(list, context_, platform::ui::Request::None, {});
    platform::ui::ListView* view = nullptr;
    // The window opens in the course of the event loop, so it is looked for until a visible
    // top-level window holds a list view.
    ASSERT_TRUE(reporttest::waitFor([&view] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* v = w->findChild<platform::ui::ListView*>(); v && w->isVisible())
                view = v;
        return view != nullptr;
    }));
    QStringList captions;
    QPushButton* issues = nullptr;
    // Buttons are found by their full caption, leading spaces and key included; a changed caption
    // leaves issues null and the test stops before using it.
    for (auto* b : view->findChildren<QPushButton*>()) {
        captions << b->text();
        if (b->text() == u"   Izdaja  [F7]")
            issues = b;
    }
    for (const char* c : {"  Nabava/izdaja  [F5]", "   Izdaja  [F7]", " Lestvica  [F8]"})
        EXPECT_TRUE(captions.contains(QString::fromUtf8(c))) << c;
    ASSERT_NE(issues, nullptr);
    // Moves the focus off the table first, as click() does not do so itself. Otherwise the check
    // that the table gets the focus back would pass without anything having happened.
    issues->setFocus();
    issues->click();
    platform::report::PreviewWindow* preview = nullptr;
    ASSERT_TRUE(reporttest::waitFor([&preview] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<platform::report::PreviewWindow*>(w); p && p->isVisible())
                preview = p;
        return preview != nullptr;
    }));
    QStringList texts;
    for (const platform::report::PageText& t : preview->controller().pages().page(1).texts)
        texts << t.text.trimmed();
    EXPECT_TRUE(texts.contains(QStringLiteral("Promet za vse partnerje - samo prodaja")));
    EXPECT_TRUE(texts.contains(QStringLiteral("01.05.2026"))) << texts.join(u'|').toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("01.06.2026")));
    // Its progress window kept no place; the preview keeps its own under the report's name.
    const platform::Settings& kept = *context_.settings;
    EXPECT_FALSE(kept.value(QStringLiteral("IzpisVsiPartnerjiPrometIzdaja"), QStringLiteral("XPos")).has_value());
    // The place is absent before this call and present after it, so it is the closing that writes
    // it. The two checks must stay on either side.
    preview->close();
    EXPECT_TRUE(kept.value(QStringLiteral("IzpisVsiPartnerjiPrometIzdaja"), QStringLiteral("XPos")).has_value());
    // Asks the window for its focus widget, which holds even if the window is not the active one,
    // as can happen in a test run. Waits, because the focus may come back only after close() has
    // returned.
    ASSERT_TRUE(reporttest::waitFor([view] { return view->window()->focusWidget() == view->table(); }));

    // The ranking: its preparation's progress window keeps a place, the reports' keep none.
    for (auto* b : view->findChildren<QPushButton*>())
        if (b->text() == u" Lestvica  [F8]")
            b->click();
    // Forgets the first preview, so that the wait below ends only when the ranking's own window is
    // found.
    preview = nullptr;
    ASSERT_TRUE(reporttest::waitFor([&preview] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<platform::report::PreviewWindow*>(w); p && p->isVisible())
                preview = p;
        return preview != nullptr;
    }));
    // Checked while the preview is still open, since closing it may store a place under the
    // report's name. The place under the preparation's name is a separate entry.
    EXPECT_FALSE(kept.value(QStringLiteral("IzpisLestvicePartnerjev"), QStringLiteral("XPos")).has_value());
    preview->close();
    EXPECT_TRUE(kept.value(QStringLiteral("PripravaLestvicePartnerjev"), QStringLiteral("XPos")).has_value());
    // Closes the list while host and the context it was opened with still exist.
    view->window()->close();
}

}  // namespace test_turnoverreports
