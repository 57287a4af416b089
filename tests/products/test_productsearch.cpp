// The marker lists of products: the search by content (Slovenian capitals, case
// ignored), marking by click and over the current search, one code per product for
// the prints, the one hand-over, the label buttons by "ManjseNalepke", the stock card
// of a row and the label selection list read again after it.

#include <algorithm>

#include "platform/ui/listfocus.h"
#include "productlisttest.h"
#include "products/labelselection.h"
#include "products/markedhold.h"
#include "products/productsearch.h"

namespace test_productsearch {

using namespace platform::ui;
using namespace products;
using productstest::StandIn;
using Texts = std::vector<QString>;

class ProductSearchTest : public productstest::ProductListTest {
protected:
    std::unique_ptr<ListController> search() { return openList(browseARTIKLIVsebinaList(false)); }
    // One entry per row, not per product, so a code repeats for each stock row. Expected values
    // must repeat it too.
    static Texts codes(const ListController& list)
    {
        Texts out;
        for (int r = 0; r < list.rowCount(); ++r)
            out.push_back(list.cellText(r, 1).trimmed());
        return out;
    }
    // Compares the whole caption, so the leading blank in " NALEPKE [F7]" counts. The result
    // refers into the list's declaration.
    static const ListExtraButton& button(const ListController& list, const char* caption)
    {
        for (const ListExtraButton& b : list.declaration().extraButtons)
            if (b.caption == QString::fromUtf8(caption))
                return b;
        // Static because it is returned by reference and must outlive the call. ADD_FAILURE
        // records the miss without ending the test, so something has to be returned.
        static const ListExtraButton none;
        ADD_FAILURE() << caption;
        return none;
    }
    // The row of a product's stock in a warehouse (0: the row without stock), by the
    // "SKLAD." column.
    static int rowOf(const ListController& list, const char* code, int warehouse)
    {
        const auto& columns = list.declaration().columns;
        // Finds the column by its heading, so the helper does not depend on where a list places
        // it.
        const auto at = std::find_if(columns.begin(), columns.end(),
                                     [](const ListColumn& c) { return c.heading == QStringLiteral("SKLAD."); });
        const int sklad = int(at - columns.begin());
        // Both code and warehouse must match, as one product may have several rows. Warehouse 0 is
        // compared with an empty cell, not with "0": a product without a stock record shows
        // nothing there.
        for (int r = 0; r < list.rowCount(); ++r)
            if (list.cellText(r, 1).trimmed() == QString::fromUtf8(code) &&
                list.cellText(r, sklad).trimmed() == (warehouse ? QString::number(warehouse) : QString()))
                return r;
        ADD_FAILURE() << code << "/" << warehouse;
        return -1;
    }
};

// One list serves all the cases, and each query replaces the one before. "ilo" finds "Šilo" from
// its second letter, which a search on the beginning of the name would miss; "nič" must leave no
// rows.
TEST_F(ProductSearchTest, ContainsTheTextAnywhereInTheWholeNameWithSlovenianCapitals)
{
    auto list = search();
    const struct {
        const char* text;
        Texts found;
    } cases[] = {
        {"ČOP", {"3830000000035", "3830000000035"}},         // two stock rows
        {"šč", {"3830000000035", "3830000000035"}},          // "ploščati", the name's second part
        {"ŽAGA", {"3830000000028"}},
        {"ilo", {"3830000000042"}},
        {"za les", {"3830000000028"}},
        {"nič", {}},
    };
    for (const auto& c : cases) {
        list->setQuery(QString::fromUtf8(c.text), QueryMode::Contains);
        EXPECT_EQ(codes(*list), c.found) << c.text;
    }
}

// Kladivo has rows in warehouses 1, 2 and 3, expected here as positive, zero and negative stock.
// Each is checked in a different column.
TEST_F(ProductSearchTest, RowsAreColouredTheOtherWayRound)
{
    auto list = search();
    list->setQuery(QStringLiteral("Kladivo"), QueryMode::Contains);
    const CellColours positive = list->cellColours(rowOf(*list, "3830000000011", 1), 0);
    EXPECT_EQ(positive.background, QColor(255, 190, 125));
    EXPECT_EQ(positive.selectedForeground, QColor(Qt::black));
    EXPECT_EQ(positive.selectedBackground, QColor(210, 116, 30));
    const CellColours negative = list->cellColours(rowOf(*list, "3830000000011", 3), 8);
    EXPECT_EQ(negative.background, QColor(226, 241, 194));
    EXPECT_EQ(negative.selectedForeground, QColor(Qt::white));
    EXPECT_EQ(negative.selectedBackground, QColor(53, 106, 65));
    // A default QColor is invalid, which means the row sets no colour of its own.
    const CellColours zero = list->cellColours(rowOf(*list, "3830000000011", 2), 4);
    EXPECT_EQ(zero.background, QColor());
    EXPECT_EQ(zero.selectedBackground, QColor());
}

TEST_F(ProductSearchTest, MarkAllTakesTheCurrentSearchAndMarksOutliveTheNext)
{
    auto list = search();
    list->setQuery(QStringLiteral("čop"), QueryMode::Contains);
    // Marks both stock rows of the one product that "čop" finds; they come out below as a single
    // code.
    list->markAll();
    list->setQuery(QStringLiteral("Šilo"), QueryMode::Contains);
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_FALSE(list->isMarked(0));  // not in the search that was marked
    list->toggleMark(0);
    EXPECT_EQ(markedProductCodes(*list), (QStringList{"3830000000035", "3830000000042"}));
    // An empty text lifts the search, so rows from both earlier searches and rows never marked can
    // be checked in one list.
    list->setQuery(QString(), QueryMode::Contains);
    EXPECT_TRUE(list->isMarked(rowOf(*list, "3830000000035", 2)));
    EXPECT_FALSE(list->isMarked(rowOf(*list, "3830000000011", 1)));
    list->clearMarks();  // the box cleared
    EXPECT_EQ(markedProductCodes(*list), QStringList{});
    // With the search empty, marking covers the whole list, yet the result is five codes, one for
    // each product and not for each row.
    list->markAll();  // no search: every row
    EXPECT_EQ(markedProductCodes(*list).size(), 5);
}

// Marks belong to rows, codes to products: marking the rows of warehouses 2 and 3 still yields the
// code once.
TEST_F(ProductSearchTest, TwoRowsOfAProductGiveOneCode)
{
    auto list = search();
    list->toggleMark(rowOf(*list, "3830000000011", 2));
    EXPECT_FALSE(list->isMarked(rowOf(*list, "3830000000011", 1)));  // a row is marked, not the product
    EXPECT_EQ(markedProductCodes(*list), QStringList{"3830000000011"});
    list->toggleMark(rowOf(*list, "3830000000011", 3));
    EXPECT_EQ(markedProductCodes(*list), QStringList{"3830000000011"});
}

TEST_F(ProductSearchTest, PrintsGetTheMarkedCodesAndASecondWindowIsRefused)
{
    StandIn stockList(QStringLiteral("IzpisArtiklovIzbranih"), false);
    StandIn labels(QStringLiteral("IzpisNalepkIzbranihIzdelkov"));
    auto list = search();
    list->toggleMark(rowOf(*list, "3830000000035", 2));
    const ListExtraButton& marked = button(*list, "IZPIS IZBRANIH");
    ASSERT_TRUE(list->isEnabled(marked));
    marked.action(*list);
    ASSERT_EQ(stockList.calls.size(), 1u);
    EXPECT_EQ(stockList.calls[0].values.value(kMarkedCodes).toStringList(), QStringList{"3830000000035"});

    // The label selection list in another window, while the stock list still prints.
    WindowContext other(env_, QStringLiteral("other"));
    ListController labelList(other, browseARTIKLI_IzbiraList());
    ASSERT_TRUE(labelList.open());
    labelList.markAll();
    const ListExtraButton& f7 = labelList.declaration().extraButtons.at(0);
    EXPECT_EQ(f7.key, Qt::Key_F7);
    // Refused while the first print holds the marked records: the label print is not called and a
    // single message is shown.
    f7.action(labelList);
    EXPECT_TRUE(labels.calls.empty());
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].title, QStringLiteral("Try again later."));

    // Even a cancelled print gives up the hold once it returns.
    stockList.finish(Response::Cancelled);
    f7.action(labelList);
    ASSERT_EQ(labels.calls.size(), 1u);
    EXPECT_EQ(labels.calls[0].values.value(kMarkedCodes).toStringList().size(), 5);
    EXPECT_FALSE(MarkedRecordsHold::isTaken());
    labelList.close();
}

// An empty set of marks is passed on as an empty code list; the button itself does not stop the
// call.
TEST_F(ProductSearchTest, NoMarkStillCallsThePrintWithNoCodes)
{
    StandIn labels(QStringLiteral("IzpisNalepkIzbranihIzdelkov"));
    auto list = search();
    button(*list, " NALEPKE [F7]").action(*list);
    ASSERT_EQ(labels.calls.size(), 1u);
    EXPECT_TRUE(labels.calls[0].values.value(kMarkedCodes).toStringList().isEmpty());
}

TEST_F(ProductSearchTest, ManjseNalepkeChoosesTheLabelButton)
{
    const struct {
        bool small;
        const char* shown;
        const char* print;
        int key;
    } cases[] = {{false, " NALEPKE [F7]", "IzpisNalepkIzbranihIzdelkov", Qt::Key_F7},
                 {true, " NALEPKE [F8]", "IzpisNalepkIzbranihIzdelkovManjse", Qt::Key_F8}};
    for (const auto& c : cases) {
        const ListDeclaration& d = browseARTIKLIVsebinaList(c.small);
        // Counting every caption with "NALEPKE" proves that the other size's button is absent, not
        // only that the wanted one is there.
        int labelButtons = 0;
        for (const ListExtraButton& b : d.extraButtons)
            if (b.caption.contains(u"NALEPKE")) {
                ++labelButtons;
                EXPECT_EQ(b.caption, QString::fromUtf8(c.shown));
                EXPECT_EQ(b.key, c.key);
            }
        EXPECT_EQ(labelButtons, 1);
        StandIn print(QString::fromUtf8(c.print));
        ListController list(context_, d);
        ASSERT_TRUE(list.open());
        for (const ListExtraButton& b : d.extraButtons)
            if (b.key == c.key)
                b.action(list);
        EXPECT_EQ(print.calls.size(), 1u) << c.print;
        list.close();
    }
}

TEST_F(ProductSearchTest, StockCardGetsTheRowsWarehouseAndTheListIsReadAgain)
{
    // The card deletes the product it shows, as it may.
    StandIn card(QStringLiteral("BrowseKarticaArtikla"));
    ListController list(context_, browseARTIKLI_IzbiraList());
    // More than the list's eight rows, so one page holds them all.
    list.setPageSize(20);
    ASSERT_TRUE(list.open());
    const ListExtraButton& f9 = list.declaration().extraButtons.at(2);
    EXPECT_EQ(f9.key, Qt::Key_F9);
    list.highlight(rowOf(list, "3830000000028", 0));  // no stock record: warehouse 0
    // Deleted after the row was highlighted and before the button runs: the list still shows the
    // old row and passes its code to the card. Only reading the list again on return makes the row
    // disappear.
    runSql("DELETE FROM artikli WHERE ean = '3830000000028'");
    f9.action(list);
    ASSERT_EQ(card.calls.size(), 1u);
    EXPECT_EQ(card.calls[0].values.value(QStringLiteral("GLO:EnotaVnos")).toUInt(), 0u);
    EXPECT_EQ(card.calls[0].values.value(QStringLiteral("GLO:ODEAN")).toString(), QStringLiteral("3830000000028"));
    const Texts after = codes(list);
    EXPECT_EQ(std::count(after.begin(), after.end(), QStringLiteral("3830000000028")), 0);
    // Looked up afresh, since the deletion may have shifted the row numbers.
    list.highlight(rowOf(list, "3830000000011", 3));
    f9.action(list);
    EXPECT_EQ(card.calls[1].values.value(QStringLiteral("GLO:EnotaVnos")).toUInt(), 3u);
    list.close();
}

// Where the focus goes when a print or the stock card returns: back to the list after
// the labels with bar code (F7) and the stock card (F9); it stays after the other prints.
TEST_F(ProductSearchTest, TheListGetsTheFocusBackAfterTheBarCodeLabelsAndTheStockCardOnly)
{
    StandIn card(QStringLiteral("BrowseKarticaArtikla"));
    StandIn labels(QStringLiteral("IzpisNalepkIzbranihIzdelkov"));
    StandIn small(QStringLiteral("IzpisNalepkIzbranihIzdelkovManjse"));
    StandIn chosen(QStringLiteral("IzpisArtiklovIzbranih"));
    // A case names its button by key, or by caption where that is not null; the print of the
    // marked products is looked up by caption, with key 0.
    const struct {
        const char* window;
        const ListDeclaration* list;
        int key;
        const char* caption;  // instead of a key
        int focusMoves;
    } cases[] = {
        {"content search", &browseARTIKLIVsebinaList(false), Qt::Key_F7, nullptr, 1},
        {"content search", &browseARTIKLIVsebinaList(false), Qt::Key_F9, nullptr, 1},
        {"content search", &browseARTIKLIVsebinaList(false), 0, "IZPIS IZBRANIH", 0},
        {"content search, small labels", &browseARTIKLIVsebinaList(true), Qt::Key_F8, nullptr, 0},
        {"label selection", &browseARTIKLI_IzbiraList(), Qt::Key_F7, nullptr, 1},
        {"label selection", &browseARTIKLI_IzbiraList(), Qt::Key_F8, nullptr, 0},
        {"label selection", &browseARTIKLI_IzbiraList(), Qt::Key_F9, nullptr, 1},
    };
    for (const auto& c : cases) {
        // A new list for each case, so focus moves from an earlier case are not counted.
        ListController list(context_, *c.list);
        list.setPageSize(20);
        ASSERT_TRUE(list.open());
        // Gives the stock card a row to work on.
        list.highlight(0);
        const ListExtraButton* button = nullptr;
        for (const ListExtraButton& b : c.list->extraButtons)
            if (c.caption ? b.caption == QString::fromUtf8(c.caption) : b.key == c.key)
                button = &b;
        ASSERT_TRUE(button) << c.window << " " << c.key;
        button->action(list);
        EXPECT_EQ(rowFocusMoves(list), c.focusMoves) << c.window << " " << button->caption.toStdString();
        list.close();
    }
    EXPECT_EQ(card.calls.size(), 2u);
    EXPECT_EQ(labels.calls.size(), 2u);
}

TEST_F(ProductSearchTest, LabelSelectionShowsTheUnitOfEveryRow)
{
    ListController list(context_, browseARTIKLI_IzbiraList());
    list.setPageSize(20);
    ASSERT_TRUE(list.open());
    // Kladivo has three stock rows and Čopič two; Šilo, Vijak and Žaga give one each: 3 + 2 + 1 +
    // 1 + 1 = 8.
    EXPECT_EQ(list.rowCount(), 8);  // one row per stock record, one per product without
    EXPECT_EQ(list.cellText(rowOf(list, "3830000000011", 2), 6).trimmed(), QStringLiteral("kos"));
    // A unit code without a record leaves the cell empty but does not drop the row.
    EXPECT_EQ(list.cellText(rowOf(list, "3830000000059", 0), 6).trimmed(), QString());  // unit 4 missing
    // The same row has an orange background in the content search; the label selection does not
    // colour it.
    EXPECT_EQ(list.cellColours(rowOf(list, "3830000000011", 1), 0).background, QColor());
    list.close();
}

}  // namespace test_productsearch
