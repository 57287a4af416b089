// The quantities by product group: returns lower the received quantity however they are
// stored, groups in the order of their codes, group 0, retail invoices, the last line's
// name, the bounds of groups and dates, an empty period, and the option window.

#include "products/catalogreporttest.h"
#include "products/productreportfields.h"
#include "stock/groupquantities.h"

namespace test_groupquantities {

using namespace productstest;
using namespace stock;

platform::DayNumber day(int d)
{
    return platform::dayFromCivil(2026, 3, d);
}

class GroupQuantitiesTest : public CatalogReportTest {
protected:
    GroupQuantitiesTest()
    {
        addCatalogue();
        // Receipts, returns stored either way, notes, invoices of both sales types.
        document(1, "V", "N", 1, day(2));
        line(1, "V", "N", 1, "AB-77", "Barva bela", "5", "+", "12");
        line(1, "V", "N", 1, "abc1", "Kladivo", "4", "+", "9");
        document(2, "V", "N", 13, day(3));
        line(2, "V", "N", 13, "AB-77", "Barva bela", "-2", "+");
        document(3, "V", "N", 14, day(3));
        line(3, "V", "N", 14, "AB-77", "Barva bela", "1", "-");
        document(4, "V", "I", 31, day(4));
        line(4, "V", "I", 31, "AB-77", "Barva bela", "3", "-");
        line(4, "V", "I", 31, "N0", "Nalepka", "1", "-");
        document(5, "V", "I", 31, day(5));
        line(5, "V", "I", 31, "AB-77", "Barva bela SIJAJ", "4", "-", "14.5");
        document(6, "V", "F", 51, day(5));
        line(6, "V", "F", 51, "abc1", "Kladivo", "9", "-");
        document(7, "M", "F", 51, day(5));
        line(7, "M", "F", 51, "abc1", "Kladivo MP", "2", "-");
        document(8, "V", "I", 31, day(20));
        line(8, "V", "I", 31, "abc1", "Kladivo", "1", "-");
    }

    void document(int number, const char* vp, const char* mark, int kind, platform::DayNumber date)
    {
        add(u"DOKUMENT", {{u"ID", num(number)}, {u"VRSTAPRODAJE", txt(vp)}, {u"ENOTA", num(1)},
                          {u"OZNAKADOKUMENTA", txt(mark)}, {u"VRSTAPROMETA", num(kind)},
                          {u"STEVILKADOKUMENTA", num(number)}, {u"DATUMDOKUMENTA", num(date)}});
    }

    void line(int number, const char* vp, const char* mark, int kind, const char* ean, const char* name,
              const char* quantity, const char* sign, const char* retail = "0")
    {
        add(u"DOKPROME", {{u"VRSTAPRODAJE", txt(vp)}, {u"ENOTA", num(1)}, {u"OZNAKADOKUMENTA", txt(mark)},
                          {u"VRSTAPROMETA", num(kind)}, {u"STEVILKADOKUMENTA", num(number)},
                          {u"POSTAVKADOKUMENTA", num(++position_)}, {u"EAN", txt(ean)}, {u"NAZIV", txt(name)},
                          {u"KOLICINA", dec(quantity)}, {u"PROMETNAZALOGO", txt(sign)},
                          {u"CENAMPTUJA", dec(retail)}});
    }

    bool press(int from, int to, int sales, platform::DayNumber since, platform::DayNumber until)
    {
        context_.values = {{groupkey::OdSkupine, from},   {groupkey::DoSkupine, to},
                           {groupkey::VrstaProdaje, sales}, {groupkey::OdDatuma, qint64(since)},
                           {groupkey::DoDatuma, qint64(until)}, {groupkey::NazivIzpisa, QStringLiteral("Zbir ČŠŽ")}};
        return runReport(izpisZbirPoSkupinah(), {procesZbirArtiklovPoSkupinah()});
    }

    int position_ = 0;
};

TEST_F(GroupQuantitiesTest, ReceivedAndIssuedPerProductByGroupCode)
{
    ASSERT_TRUE(press(0, 0, kWholesaleChoice, day(1), day(10)));
    // 5 received, a return stored as -2 under '+' and one of 1 under '-': 2 received;
    // notes of 3 and 4; the name and retail price of the last line read.
    EXPECT_EQ(lineOf("Barva bela SIJAJ"), (Texts{"AB-77", "Barva bela SIJAJ", "kos", "14,50", "2,000", "7,000"}));
    // The wholesale invoice does not count; the note after the period neither.
    EXPECT_EQ(lineOf("Kladivo"), (Texts{"abc1", "Kladivo", "kos", "9,00", "4,000", ""}));
    // Group 0 (from 0), then 2 before 10.
    EXPECT_EQ(printedOf({"Barve in laki", "Orodje", "Nalepka"}), (Texts{"Nalepka", "Barve in laki", "Orodje"}));
    EXPECT_TRUE(printed().contains("NA DEBELO"));
    EXPECT_TRUE(printed().contains("Zbir ČŠŽ"));
}

TEST_F(GroupQuantitiesTest, RetailCountsItsInvoicesAsIssues)
{
    ASSERT_TRUE(press(0, 0, kRetailChoice, day(1), day(10)));
    EXPECT_EQ(lineOf("Kladivo MP"), (Texts{"abc1", "Kladivo MP", "kos", "", "", "2,000"}));
    EXPECT_TRUE(printed().contains("NA DROBNO"));
}

TEST_F(GroupQuantitiesTest, BoundsOfGroupsAndDates)
{
    const struct {
        int from, to;
        platform::DayNumber since, until;
        Texts names;  // empty: the empty-report notice
    } cases[] = {
        {2, 0, day(1), day(10), {"Barva bela SIJAJ", "Kladivo"}},  // open upper group; group 0 left out
        {10, 10, day(1), 0, {"Kladivo"}},                          // open end date: the note of the 20th too
        {10, 2, day(1), day(10), {}},                              // start above end
        {0, 0, day(11), day(19), {}},                              // an empty period
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1-%2").arg(c.from).arg(c.to).toStdString());
        messages_.clear();
        ASSERT_TRUE(press(c.from, c.to, kWholesaleChoice, c.since, c.until));
        if (c.names.isEmpty()) {
            EXPECT_EQ(notice().second, kEmptyNotice);
            continue;
        }
        EXPECT_EQ(printedOf({"Barva bela SIJAJ", "Kladivo", "Nalepka"}), c.names);
    }
    ASSERT_TRUE(press(10, 10, kWholesaleChoice, day(1), 0));
    EXPECT_EQ(lineOf("Kladivo"), (Texts{"abc1", "Kladivo", "kos", "", "4,000", "1,000"}));  // the last line has no retail price
}

TEST_F(GroupQuantitiesTest, OptionWindowProposesWholesaleAndItsTitle)
{
    context_.values = {{groupkey::VrstaProdaje, kRetailChoice}, {groupkey::NazivIzpisa, QStringLiteral("Star")},
                       {groupkey::OdSkupine, 2}, {groupkey::DoSkupine, 10}};
    OknoZbirArtiklovPoSkupinahWindow window(context_);
    EXPECT_EQ(window.windowTitle(), " ZBIR IZDELKOV PO SKUPINAH");
    EXPECT_EQ(window.startButton()->text(), "Tiskaj [F5]");
    EXPECT_EQ(window.cancelButton()->text(), "Izhod - prekliči");
    EXPECT_EQ(window.values().value(groupkey::VrstaProdaje).toInt(), kWholesaleChoice);
    EXPECT_EQ(window.entry(groupkey::NazivIzpisa)->text(), " Zbir izdelkov po skupinah ");
    EXPECT_EQ(products::codeListNameShown(window, groupkey::OdSkupine), "Barve in laki");
    EXPECT_EQ(products::codeListNameShown(window, groupkey::DoSkupine), "Orodje");
}

}  // namespace test_groupquantities
