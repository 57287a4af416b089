// SelectARTIKLI: the plain product picker of the report option windows: one row per
// product, its columns and display fields, the picker contract and the locator.

#include "productlisttest.h"
#include "products/productrows.h"
#include "products/productselect.h"

namespace test_productselect {

using namespace platform::ui;
using namespace products;
using Texts = std::vector<QString>;

// The whole name as a list shows it: the short name filled to its 20 characters.
QString shownName(const char* shortName, const char* second = "")
{
    const QString rest = QString::fromUtf8(second);
    return rest.isEmpty() ? QString::fromUtf8(shortName) : QString::fromUtf8(shortName).leftJustified(20) + rest;
}

class ProductSelectTest : public productstest::ProductListTest {
protected:
    std::unique_ptr<ListController> picker(Request request = Request::Select)
    {
        return openList(selectARTIKLIList(), request);
    }
    static QString highlightedCode(const ListController& list) { return list.cellText(list.highlighted(), 1).trimmed(); }
};

TEST_F(ProductSelectTest, ListsEveryProductOnceInLetterOrderOfTheShortName)
{
    auto list = picker();
    // Kladivo has three stock records and Čopič two: still one row each.
    EXPECT_EQ(columnText(*list, 0), (Texts{shownName("Čopič", "ploščati"), shownName("Kladivo", "veliko"), shownName("Šilo"),
                                           shownName("Vijak", "M8"), shownName("Žaga", "za les")}));
    EXPECT_EQ(list->declaration().columns.size(), 11u);
}

TEST_F(ProductSelectTest, ShowsPricesWithTwoDecimalsAndEmptyCellsForCodeListGaps)
{
    auto list = picker();
    list->setQuery(QStringLiteral("Kladivo"));
    ASSERT_EQ(list->rowCount(), 1);
    const Texts kladivo{shownName("Kladivo", "veliko"), "3830000000011", "Kladivo", "5", "Orodje", "10,00", "12,20", "kos",
                        "22,00 %", "B", "N"};
    for (int c = 0; c < 11; ++c)
        EXPECT_EQ(list->cellText(0, c).trimmed(), kladivo[std::size_t(c)]) << c;
    list->setQuery(QStringLiteral("Vijak"));
    ASSERT_EQ(list->rowCount(), 1);
    // Group 9, unit 4 and VAT code 4 are in no code list.
    for (int c : {4, 7, 8})
        EXPECT_EQ(list->cellText(0, c).trimmed(), QString()) << c;
    EXPECT_EQ(list->cellText(0, 3).trimmed(), QStringLiteral("9"));
}

TEST_F(ProductSelectTest, DisplayFieldsFollowTheHighlightedProduct)
{
    auto list = picker();
    const struct {
        const char* name;
        ProductDisplay shown;
    } cases[] = {
        {"Kladivo", {"kos", "1", "22,00 %", "1", "Ročno"}},
        {"Šilo", {"kos", "1", "22,00 %", "", ""}},
        {"Vijak", {"", "4", "", "3", ""}},
    };
    for (const auto& c : cases) {
        list->setQuery(QString::fromUtf8(c.name));
        ASSERT_EQ(list->rowCount(), 1) << c.name;
        const ProductDisplay d = productDisplay(context_.data(), list->rowRecord(0));
        EXPECT_EQ(d.unit, c.shown.unit) << c.name;
        EXPECT_EQ(d.vatCode, c.shown.vatCode) << c.name;
        EXPECT_EQ(d.vatRate, c.shown.vatRate) << c.name;
        EXPECT_EQ(d.subgroup, c.shown.subgroup) << c.name;
        EXPECT_EQ(d.subgroupName, c.shown.subgroupName) << c.name;
    }
}

TEST_F(ProductSelectTest, ChoiceLeavesTheProductAndCancelGivesTheCallersBufferBack)
{
    leaveProduct("3830000000042");  // Šilo
    auto list = picker();
    EXPECT_EQ(highlightedCode(*list), QStringLiteral("3830000000042"));  // opens on the caller's product
    list->down();
    ASSERT_TRUE(list->select());
    EXPECT_EQ(list->response(), Response::Completed);
    EXPECT_EQ(context_.odzivOkna, Response::Completed);
    EXPECT_EQ(file(u"ARTIKLI").record().text(u"EAN").trimmed(), QStringLiteral("3830000000059"));

    leaveProduct("3830000000011");
    list = picker();
    list->end();
    list->close();
    EXPECT_EQ(list->response(), Response::Cancelled);
    EXPECT_EQ(file(u"ARTIKLI").record().text(u"EAN").trimmed(), QStringLiteral("3830000000011"));
    EXPECT_EQ(file(u"ARTIKLI").record().text(u"KRATEKNAZIV").trimmed(), QStringLiteral("Kladivo"));
}

TEST_F(ProductSelectTest, SortsByItsKeysItsPricesAndTheUnitsNameAndTheRate)
{
    auto list = picker();
    // Koda, catalogue mark, group, price with VAT, kind: by their keys; the price
    // without VAT and the serial-number entry by their values; the unit by its name and
    // VAT by its rate.
    for (int c : {1, 2, 3, 6, 9, 5, 7, 8, 10})
        EXPECT_TRUE(list->sortByColumn(c)) << c;
    EXPECT_FALSE(list->sortByColumn(4));  // the group's name: not
    ASSERT_TRUE(list->sortByColumn(6));  // price with VAT, ascending, then descending
    EXPECT_EQ(columnText(*list, 6).front(), QStringLiteral("0,12"));
    ASSERT_TRUE(list->sortByColumn(6));
    EXPECT_EQ(columnText(*list, 6).front(), QStringLiteral("24,40"));
    ASSERT_TRUE(list->sortByColumn(1));
    EXPECT_EQ(columnText(*list, 1).front(), QStringLiteral("3830000000011"));
}

TEST_F(ProductSelectTest, TypedLettersLocateByNameWithoutRegardToCase)
{
    auto list = picker();
    const struct {
        const char* typed;
        const char* found;
    } cases[] = {{"ž", "Žaga"}, {"Š", "Šilo"}, {"k", "Kladivo"}, {"č", "Čopič"}};
    for (const auto& c : cases) {
        list->home();
        while (!list->locatorText().isEmpty())
            list->locatorBackspace();
        ASSERT_TRUE(list->locatorKey(QString::fromUtf8(c.typed).at(0)));
        EXPECT_EQ(list->locatorText(), QString::fromUtf8(c.typed));
        EXPECT_TRUE(list->cellText(list->highlighted(), 0).startsWith(QString::fromUtf8(c.found))) << c.typed;
    }
}

}  // namespace test_productselect
