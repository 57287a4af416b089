// The product list BrowseARTIKLI: rows per stock record under each stock choice and
// supplier, colours, the search with its 13-digit offer, what its buttons hand on,
// the stock card's close-after-card, the picker's buffers and the supplier button.

#include <algorithm>

#include <QApplication>
#include <QHeaderView>
#include <QStringList>
#include <QTableView>

#include "platform/core/decimal.h"
#include "platform/ui/listfocus.h"
#include "platform/ui/listview.h"
#include "products/productlist.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "support/windowtest.h"

namespace test_productlist {

using platform::Decimal;
using platform::data::Status;
using platform::data::Value;
using namespace platform::ui;
using products::ProductList;
using products::StockChoice;
namespace call = products::productlistcall;

Value dec(const char* text) { return Decimal::numericValue(text); }
Value num(std::int64_t n) { return n; }
Value txt(const char* s) { return QString::fromUtf8(s); }

// A window another part builds, recorded: the request, the values it was handed and
// the product in the buffer; it answers at once (or runs `act` first).
struct StandIn {
    QString name;
    struct Call {
        Request request;
        QVariantMap values;
        // The trimmed EAN from the ARTIKLI buffer as it stood when the call arrived. Some windows
        // get their product this way rather than through a value.
        QString product;
    };
    std::vector<Call> calls;
    std::function<void(WindowContext&)> act;

    void install()
    {
        shell::installWindowProcedure(name, [this](WindowContext& context, Request request, Continuation done) {
            // Recorded before act runs, so a card that deletes the product or a picker that
            // changes the globals cannot alter what the test sees as handed over.
            calls.push_back({request, context.values,
                             context.data().file(u"ARTIKLI")->record().text(u"EAN").trimmed()});
            if (act)
                act(context);
            // Answering within the call means the list's continuation has already run when the
            // button's method returns, so tests can check the outcome on the next line without an
            // event loop.
            if (done)
                done(Response::Completed);
        });
    }
    // An empty procedure replaces the lambda, so nothing installed under this name can reach the
    // destroyed object in a later test.
    ~StandIn() { shell::installWindowProcedure(name, {}); }
};

class ProductListTest : public testsupport::WindowTest {
protected:
    ProductListTest()
    {
        // The globals outlive a single test. They are copied here and put back in the destructor,
        // so supplier settings made by one test don't leak into the next.
        saved_ = shell::globals();
        shell::Globals& g = shell::globals();
        g.PodgrupaDobavitelj = 0;
        g.IzbraniDobavitelj = 0;
        g.SifraIzbranegaPartnerja = 0;
        // Each code list gets the single code that product() uses by default. Any other unit or
        // VAT code therefore has no entry, which is how Cene gets its empty cells.
        add(u"SFDDV", {{u"SIFRADDV", num(1)}, {u"STOPNJADDV", dec("22")}});
        add(u"SFEM", {{u"SIFRAEM", num(1)}, {u"NAZIVEM", txt("kos")}});
        add(u"SFGRUPE", {{u"SIFRA", num(1)}, {u"NAZIV", txt("Prva skupina")}});
        add(u"SFPARTN", {{u"SIFRA", num(7)}, {u"NAZIV", txt("Dobavitelj 7")}});
        // Ana: no stock; Bor: +5, 0, −5; Cene: 2.7 (unit 9 and VAT 4 not in their lists); Dora: −1.5.
        product("1000000000001", "Ana", 7, {});
        // One product with a positive, a zero and a negative quantity in three warehouses gives
        // three rows, so a test can tell a rule applied per stock record from one applied per
        // product.
        product("1000000000002", "Bor", 7, {{1, "5"}, {2, "0"}, {3, "-5"}});
        product("1000000000003", "Cene", 8, {{1, "2.7"}}, 9, 4);
        // Supplier 0 makes Dora the one product that matches when the supplier term is applied
        // with no supplier chosen.
        product("1000000000004", "Dora", 0, {{2, "-1.5"}});
    }
    ~ProductListTest() override { shell::globals() = saved_; }

    // Writes one ARTIKLI record and one ZALOGA record per warehouse and quantity pair. The
    // supplier goes into PODSKUPINA, the field the supplier filter is tested through. An empty
    // stock vector leaves the product without any stock record, which is different from a stock of
    // 0.
    void product(const char* code, const char* name, int supplier, std::vector<std::pair<int, const char*>> stock,
                 int unit = 1, int vat = 1)
    {
        add(u"ARTIKLI", {{u"EAN", txt(code)}, {u"KRATEKNAZIV", txt(name)}, {u"SKUPINA", num(1)},
                         {u"PODSKUPINA", num(supplier)}, {u"MERSKAENOTA", num(unit)}, {u"DAVEK", num(vat)},
                         {u"CENAZDDV", dec(supplier == 8 ? "1" : "5")}, {u"KATALOG", txt(name)}});
        for (const auto& [warehouse, quantity] : stock)
            add(u"ZALOGA", {{u"EAN", txt(code)}, {u"ENOTA", num(warehouse)}, {u"ZALOGA", dec(quantity)}});
    }

    // Opens the list and attaches a ProductList to it in state_. The caller owns the list while
    // the fixture owns the state, so a test that opens a second list resets state_ before the
    // first one goes.
    std::unique_ptr<ListController> open(Request request = Request::None)
    {
        auto list = openList(products::browseARTIKLIList(), request);
        // Larger than the six rows of the test data, so they fit on one page and rows() can read
        // the whole result without scrolling.
        list->setPageSize(20);
        state_ = std::make_unique<ProductList>(*list);
        return list;
    }

    // "name/warehouse" of every row ("Ana/-" without stock).
    static QStringList rows(const ListController& list)
    {
        QStringList out;
        // Without a joined stock record there is no row id, and the dash is written instead. The
        // id is tested first because the joined record is dereferenced for its warehouse.
        for (int r = 0; r < list.rowCount(); ++r)
            out << list.rowRecord(r).text(u"KRATEKNAZIV").trimmed() + u'/' +
                       (list.joinedRowId(r) ? QString::number(list.joinedRecord(r)->integer(u"ENOTA")) : QStringLiteral("-"));
        return out;
    }
    static QString current(const ListController& list)
    {
        return list.highlighted() < 0 ? QString() : list.rowRecord(list.highlighted()).text(u"KRATEKNAZIV").trimmed();
    }
    // Goes to the top and looks for the row by its "name/warehouse" text, since its position
    // changes with sort and filter. A missing row is reported as a non-fatal failure, so the test
    // carries on with whatever row home() left highlighted.
    void highlightRow(ListController& list, const QString& row)
    {
        list.home();
        for (int i = 0; i < list.rowCount(); ++i)
            if (rows(list)[i] == row)
                return list.highlight(i);
        ADD_FAILURE() << "no row " << row.toStdString();
    }

    shell::Globals saved_;
    std::unique_ptr<ProductList> state_;
};

// The unrestricted list in its opening order: by product name, then by warehouse, with a single
// row for a product that has no stock record.
const QStringList kAll{"Ana/-", "Bor/1", "Bor/2", "Bor/3", "Cene/1", "Dora/2"};

TEST_F(ProductListTest, RowsPerStockChoiceAndSupplierMode)
{
    struct Case {
        std::uint32_t supplierMode;
        std::uint32_t lastSupplier;  // the partner the partner list stood on
        // No value means setStockChoice is not called at all, which is not the same as All: the
        // case then shows the filter the list sets for itself on opening.
        std::optional<StockChoice> choice;
        QStringList rows;
    };
    // Mode 1 with supplier 0 shows the difference: untouched, the list has all six rows, but once
    // Negative is set the supplier term applies with 0 and Dora/2 remains, while Bor/3 drops out.
    // Without takes both kinds of empty stock, Ana with no record and Bor/2 with a quantity of 0.
    const std::vector<Case> cases = {
        {0, 0, std::nullopt, kAll},
        {0, 7, std::nullopt, kAll},  // no supplier mode: no restriction
        {0, 0, StockChoice::WithStock, {"Bor/1", "Cene/1"}},
        {0, 0, StockChoice::Without, {"Ana/-", "Bor/2"}},
        {0, 0, StockChoice::Negative, {"Bor/3", "Dora/2"}},
        {0, 0, StockChoice::All, kAll},
        {1, 0, std::nullopt, kAll},
        {1, 7, std::nullopt, {"Ana/-", "Bor/1", "Bor/2", "Bor/3"}},
        {1, 7, StockChoice::Negative, {"Bor/3"}},
        {1, 7, StockChoice::Without, {"Ana/-", "Bor/2"}},
        {1, 7, StockChoice::All, {"Ana/-", "Bor/1", "Bor/2", "Bor/3"}},
        {1, 0, StockChoice::Negative, {"Dora/2"}},  // the supplier term with supplier 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.supplierMode << " " << c.lastSupplier << " " << int(c.choice.value_or(StockChoice(0))));
        // Set before open(), because the cases without a stock choice depend on what the list
        // finds in the globals while it is being opened.
        shell::globals().PodgrupaDobavitelj = c.supplierMode;
        shell::globals().IzbraniDobavitelj = c.lastSupplier;
        shell::globals().SifraIzbranegaPartnerja = c.lastSupplier;
        auto list = open();
        if (c.choice)
            state_->setStockChoice(*c.choice);
        EXPECT_EQ(rows(*list), c.rows);
        // The name needs both supplier mode and a chosen supplier, so the case {0, 7} expects an
        // empty string although a partner is set.
        EXPECT_EQ(state_->supplierName(), c.supplierMode && c.lastSupplier ? QStringLiteral("Dobavitelj 7") : QString());
        state_.reset();
        list->close();
    }
}

TEST_F(ProductListTest, RowsColouredByTheirOwnStockAndMissingCodeListEntriesLeaveEmptyCells)
{
    auto list = open();
    // A fatal check, because the colour tables below are indexed by row: a different order would
    // compare the wrong rows, and extra rows would read past the end.
    ASSERT_EQ(rows(*list), kAll);
    const QColor green(226, 241, 194), orange(255, 190, 125);
    // One entry per row of kAll: green above 0, orange below 0, and an invalid QColor, meaning no
    // colour set, for a stock of 0 or no stock. Bor's three rows get three different results.
    const std::vector<QColor> expected = {QColor(), green, QColor(), orange, green, orange};
    // The highlighted row: white on dark green above 0, black on dark orange below.
    const std::vector<std::pair<QColor, QColor>> selected = {{}, {Qt::white, QColor(53, 106, 65)}, {},
                                                             {Qt::black, QColor(210, 116, 30)},
                                                             {Qt::white, QColor(53, 106, 65)},
                                                             {Qt::black, QColor(210, 116, 30)}};
    // The colour belongs to the whole row, so all 21 columns, 0 to 20, must give the same answer.
    // The normal foreground stays unset everywhere; just the highlighted row changes its text
    // colour.
    for (int r = 0; r < list->rowCount(); ++r)
        for (int c = 0; c < 21; ++c) {
            const CellColours got = list->cellColours(r, c);
            EXPECT_EQ(got.foreground, QColor()) << r << "," << c;
            EXPECT_EQ(got.background, expected[std::size_t(r)]) << r << "," << c;
            EXPECT_EQ(got.selectedForeground, selected[std::size_t(r)].first) << r << "," << c;
            EXPECT_EQ(got.selectedBackground, selected[std::size_t(r)].second) << r << "," << c;
        }
    EXPECT_EQ(list->cellText(0, 2).trimmed(), QString());         // no stock record: empty stock and warehouse
    EXPECT_EQ(list->cellText(0, 4).trimmed(), QString());
    // Quantities are shown with a decimal comma and three places, whatever was stored: -5 appears
    // as -5,000.
    EXPECT_EQ(list->cellText(3, 2).trimmed(), QStringLiteral("-5,000"));
    EXPECT_EQ(list->cellText(0, 3).trimmed(), QStringLiteral("kos"));
    EXPECT_EQ(list->cellText(0, 6).trimmed(), QStringLiteral("22,00 %"));
    EXPECT_EQ(list->cellText(0, 10).trimmed(), QStringLiteral("Prva skupina"));
    EXPECT_EQ(list->cellText(4, 3).trimmed(), QString());          // unit 9 is missing
    EXPECT_EQ(list->cellText(4, 6).trimmed(), QString());          // VAT 4 is missing
    EXPECT_EQ(list->cellText(4, 2).trimmed(), QStringLiteral("2,700"));
}

TEST_F(ProductListTest, SortsByTheTablesKeysItsOwnFiguresTheStockTheUnitsNameAndTheRateNameFirst)
{
    auto list = open();
    // The starting column matters further down, because sorting by the column that is already
    // active reverses the order instead of starting ascending.
    EXPECT_EQ(list->sortColumn(), 0);  // by name while nothing is stored
    // The group's name.
    for (int column : {10})
        EXPECT_FALSE(list->sortByColumn(column)) << column;
    // By keys; the prices, the serial-number entry, the unit's, VAT's and subgroup's codes
    // by their values; the stock's columns; the unit's name and the VAT rate.
    for (int column : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 0})
        EXPECT_TRUE(list->sortByColumn(column)) << column;
    // A row without a stock record, a unit or a rate as by a blank value; equal values
    // in the order of the products, then of their stock records.
    const struct {
        int column;
        QStringList rows;
    } cases[] = {
        {2, {"Bor/3", "Dora/2", "Ana/-", "Bor/2", "Cene/1", "Bor/1"}},  // ZALOGA
        {4, {"Ana/-", "Bor/1", "Cene/1", "Bor/2", "Dora/2", "Bor/3"}},  // SKLAD.
        {3, {"Cene/1", "Ana/-", "Bor/1", "Bor/2", "Bor/3", "Dora/2"}},  // EM: unit 9 is missing
        {6, {"Cene/1", "Ana/-", "Bor/1", "Bor/2", "Bor/3", "Dora/2"}},  // DDV: VAT 4 is missing
    };
    // Each column differs from the one sorted before it, so the first call sorts ascending and the
    // second one reverses it. In the ZALOGA case the values run -5, -1.5, blank, 0, 2.7, 5: Ana's
    // blank counts as equal to Bor/2's 0, and product order puts Ana first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        ASSERT_TRUE(list->sortByColumn(c.column));
        ASSERT_TRUE(list->ascending());
        list->home();
        EXPECT_EQ(rows(*list), c.rows);
        ASSERT_TRUE(list->sortByColumn(c.column));
        list->home();
        // Descending must be the exact mirror, rows with equal values included. For the unit
        // column that puts Dora/2 first, then Bor/3 down to Bor/1, Ana and finally Cene/1.
        QStringList reversed = c.rows;
        std::reverse(reversed.begin(), reversed.end());
        EXPECT_EQ(rows(*list), reversed);
    }
}

TEST_F(ProductListTest, ThirteenDigitsOfAnExistingProductHighlightItUnderEverySortAndAskNothing)
{
    auto list = open();
    // The list opens sorted by column 0, so choosing 0 here turns the names descending. The code
    // is therefore looked up under a reversed name order as well as under the other columns.
    for (int column : {0, 1, 7, 9, 11, 14, 16}) {
        SCOPED_TRACE(column);
        ASSERT_TRUE(list->sortByColumn(column));
        list->home();
        // A hit returns the text as typed, while the offer for a missing code returns an empty
        // string, so the result tells the two outcomes apart.
        EXPECT_EQ(state_->search(QStringLiteral("1000000000003")), QStringLiteral("1000000000003"));
        EXPECT_EQ(current(*list), QStringLiteral("Cene"));
        EXPECT_TRUE(state_->warning().isEmpty());
    }
    EXPECT_TRUE(messages_.shown().empty());
}

TEST_F(ProductListTest, AMissingThirteenDigitCodeIsOfferedYesOpensTheFormWithItOthersNeverAsk)
{
    StandIn form{call::Form.toString()};
    form.install();
    auto list = open();

    // The answer is queued before the search, because the message is raised and answered inside
    // search() itself.
    messages_.answer(2);  // No
    EXPECT_EQ(state_->search(QStringLiteral("2000000000009")), QString());
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].title, QStringLiteral("NI izdelka"));
    EXPECT_EQ(messages_.shown()[0].text, QStringLiteral("Dodajanje izdelka"));
    // Button 2 is No, so accepting the default does not start adding a product.
    EXPECT_EQ(messages_.shown()[0].defaultButton, 2);
    EXPECT_TRUE(form.calls.empty());
    EXPECT_TRUE(state_->warning().isEmpty());

    messages_.answer(1);  // Yes
    // The text is cleared after Yes just as after No, so the result alone doesn't show whether the
    // form was opened.
    EXPECT_EQ(state_->search(QStringLiteral("2000000000009")), QString());
    ASSERT_EQ(form.calls.size(), 1u);
    EXPECT_EQ(form.calls[0].request, Request::Insert);
    // The new code reaches the form in the EAN field of the ARTIKLI buffer, which has to be filled
    // before the form is called with Insert.
    EXPECT_EQ(form.calls[0].product, QStringLiteral("2000000000009"));

    // Twelve digits, fourteen digits, thirteen letters and a name each miss the rule of exactly
    // thirteen digits, so each comes back unchanged and the message count below stays at two.
    for (const char* text : {"200000000000", "20000000000091", "abcdefghijklm", "Bor"})
        EXPECT_EQ(state_->search(QString::fromUtf8(text)), QString::fromUtf8(text));
    EXPECT_EQ(messages_.shown().size(), 2u);
    EXPECT_EQ(current(*list), QStringLiteral("Bor"));  // the last text located by name
}

TEST_F(ProductListTest, LabelCountIsTheWholeStockNeverNegative)
{
    // The fraction is cut off, not rounded: 2.7 gives 2 and 999999.999 gives 999999. Anything
    // below zero gives 0, which matters because the count is unsigned and cannot hold -5.
    const std::vector<std::pair<const char*, std::uint32_t>> cases = {
        {"-5", 0}, {"2.7", 2}, {"0", 0}, {"-0.5", 0}, {"3", 3}, {"999999.999", 999999}};
    for (const auto& [stock, count] : cases)
        EXPECT_EQ(products::labelCount(*Decimal::parse(stock)), count) << stock;
}

TEST_F(ProductListTest, ButtonsHandTheHighlightedRowsValuesWithTheCall)
{
    StandIn labels{call::Labels.toString()}, negative{call::NegativeStock.toString()},
        reconstruction{call::Reconstruction.toString()}, serials{call::SerialNumbers.toString()};
    auto list = open();
    // Finds the button by its exact caption, leading spaces included, and asks the list afresh on
    // each call, so the same lambda serves before and after the windows are installed.
    const auto labelsEnabled = [&] {
        for (const ListExtraButton& b : list->declaration().extraButtons)
            if (b.caption == QStringLiteral("     NALEPKE"))
                return list->isEnabled(b);
        ADD_FAILURE() << "no labels button";
        return false;
    };
    EXPECT_FALSE(labelsEnabled());  // not installed yet: disabled
    for (StandIn* s : {&labels, &negative, &reconstruction, &serials})
        s->install();
    EXPECT_TRUE(labelsEnabled());

    highlightRow(*list, QStringLiteral("Bor/3"));
    state_->openLabels();
    highlightRow(*list, QStringLiteral("Cene/1"));
    state_->openLabels();
    ASSERT_EQ(labels.calls.size(), 2u);
    // A negative stock doesn't stop the call: the labels window still opens, with a count of 0 to
    // start from.
    EXPECT_EQ(labels.calls[0].values.value(call::STEVEC).toULongLong(), 0u);  // −5: none
    EXPECT_EQ(labels.calls[1].values.value(call::STEVEC).toULongLong(), 2u);  // 2.7: two
    EXPECT_EQ(labels.calls[1].values.value(call::TEKST).toString(), QStringLiteral("1000000000003 Cene"));

    highlightRow(*list, QStringLiteral("Dora/2"));
    state_->openNegativeStock();
    state_->openReconstruction();
    state_->openSerialNumbers();
    // The three windows get the row in different ways: the warehouse as a value, the product code
    // as a value, and the product through the ARTIKLI buffer. Using at(0) makes a call that never
    // came throw instead of reading an empty vector.
    EXPECT_EQ(negative.calls.at(0).values.value(call::Enota).toInt(), 2);
    EXPECT_EQ(reconstruction.calls.at(0).values.value(call::ARTIKEL).toString(), QStringLiteral("1000000000004"));
    EXPECT_EQ(serials.calls.at(0).product, QStringLiteral("1000000000004"));
}

TEST_F(ProductListTest, StockCardGetsTheRowsWarehouseClosesTheListWhenAskedAndAGoneProductLeavesIt)
{
    StandIn card{call::StockCard.toString()};
    card.install();
    {
        auto list = open();
        highlightRow(*list, QStringLiteral("Ana/-"));
        state_->openStockCard();
        highlightRow(*list, QStringLiteral("Bor/3"));
        state_->openStockCard();
        ASSERT_EQ(card.calls.size(), 2u);
        EXPECT_EQ(card.calls[0].values.value(call::EnotaVnos).toInt(), 0);  // no stock record
        EXPECT_EQ(card.calls[0].values.value(call::ODEAN).toString(), QStringLiteral("1000000000001"));
        EXPECT_EQ(card.calls[1].values.value(call::EnotaVnos).toInt(), 3);
        EXPECT_FALSE(list->isClosed());
        EXPECT_EQ(platform::ui::rowFocusMoves(*list), 2);  // the list has the focus back after each

        // A card that deletes the product: the list reads itself again.
        card.act = [this](WindowContext&) {
            // Runs inside the card, before it answers, so the product is already gone when the
            // list's continuation looks for its row. Ana has no stock records, so nothing else
            // needs deleting.
            runSql("DELETE FROM artikli WHERE ean = '1000000000001'");
        };
        highlightRow(*list, QStringLiteral("Ana/-"));
        state_->openStockCard();
        EXPECT_EQ(rows(*list).front(), QStringLiteral("Bor/1"));
        // The second part needs a card that just records and answers, so the deletion is switched
        // off again.
        card.act = {};
        state_.reset();
    }
    // The return header's way: the list closes when the card returns.
    context_.values.insert(call::ZapriPoKartici, 1);
    // The request to close is already in the context values when this list opens, and the card is
    // then called for the row highlighted on opening.
    auto list = open();
    state_->openStockCard();
    EXPECT_TRUE(list->isClosed());
    // The value is used up by this one card. Left in place, it would also close the next list
    // opened with the same context.
    EXPECT_FALSE(context_.values.contains(call::ZapriPoKartici));
}

TEST_F(ProductListTest, PickerLeavesProductAndStockCancelGivesThemBackViewCallsNoForm)
{
    platform::data::FileAccess& products = file(u"ARTIKLI");
    platform::data::FileAccess& stock = file(u"ZALOGA");
    ASSERT_EQ(products.open(), Status::Ok);
    ASSERT_EQ(stock.open(), Status::Ok);
    // The key field is set first, then fetch() fills the rest of the record through the named key.
    // The stock record needs both the product and the warehouse for its key.
    products.record().setText(u"EAN", QStringLiteral("1000000000003"));
    ASSERT_EQ(products.fetch(u"ARTIKLI:SIFRAKLJUC"), Status::Ok);
    stock.record().setText(u"EAN", QStringLiteral("1000000000003"));
    stock.record().setInteger(u"ENOTA", 1);
    ASSERT_EQ(stock.fetch(u"ZALOGA:SIFRAKLJUC"), Status::Ok);
    // Copies by value, taken before any picker opens, so they keep the caller's records while the
    // buffers themselves are changed by the list.
    const auto callerProduct = products.record();
    const auto callerStock = stock.record();
    {
        auto list = open(Request::Select);
        EXPECT_EQ(current(*list), QStringLiteral("Cene"));  // opens on the caller's product
        highlightRow(*list, QStringLiteral("Bor/3"));
        // Closing without a selection counts as cancelling. The highlight stood on Bor/3, so equal
        // buffers afterwards show that browsing left no trace in either file.
        list->close();
        EXPECT_EQ(context_.odzivOkna, Response::Cancelled);
        EXPECT_TRUE(products.record() == callerProduct);
        EXPECT_TRUE(stock.record() == callerStock);
        state_.reset();
    }
    {
        auto list = open(Request::Select);
        highlightRow(*list, QStringLiteral("Bor/3"));
        ASSERT_TRUE(list->select());
        EXPECT_EQ(context_.odzivOkna, Response::Completed);
        EXPECT_EQ(products.record().text(u"KRATEKNAZIV"), QStringLiteral("Bor"));
        // The stock buffer must hold the record of the chosen row, warehouse 3 with -5, and not
        // just any stock record of Bor.
        EXPECT_EQ(stock.record().integer(u"ENOTA"), 3);
        EXPECT_EQ(stock.record().decimal(u"ZALOGA"), *Decimal::parse("-5"));
        state_.reset();
    }
    StandIn form{call::Form.toString()};
    form.install();
    auto list = open(Request::View);
    // In View the three editing actions may be triggered but must not reach the form, so its call
    // list stays empty.
    for (ListAction action : {ListAction::Insert, ListAction::Change, ListAction::Delete})
        list->trigger(action);
    EXPECT_TRUE(form.calls.empty());
}

TEST_F(ProductListTest, SupplierButtonFiltersBySupplierAloneAndWarnsWithoutASupplier)
{
    shell::globals().PodgrupaDobavitelj = 1;
    StandIn picker{call::SupplierPicker.toString()};
    // Captured by reference in the picker's act, so assigning a new number here changes what the
    // next picker call will choose.
    std::uint32_t chosen = 7;
    picker.act = [&chosen](WindowContext&) {
        shell::globals().SifraIzbranegaPartnerja = chosen;
        shell::globals().IzbraniDobavitelj = chosen;
    };
    picker.install();
    auto list = open();
    // Set before the supplier is chosen, so the test can show that choosing one replaces the stock
    // term: together they would leave just Bor/3, yet all four rows of supplier 7 appear.
    state_->setStockChoice(StockChoice::Negative);
    bool finished = false;
    state_->chooseSupplier([&] { finished = true; });
    EXPECT_TRUE(finished);
    ASSERT_EQ(picker.calls.size(), 1u);
    EXPECT_EQ(picker.calls[0].request, Request::Select);
    // The choice is still remembered although its term is no longer part of the filter, so
    // stockChoice() doesn't always describe the rows on screen.
    EXPECT_EQ(state_->stockChoice(), StockChoice::Negative);
    EXPECT_EQ(rows(*list), (QStringList{"Ana/-", "Bor/1", "Bor/2", "Bor/3"}));  // the supplier term alone
    EXPECT_EQ(state_->supplierName(), QStringLiteral("Dobavitelj 7"));
    EXPECT_TRUE(messages_.shown().empty());

    chosen = 0;
    state_->chooseSupplier();
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].title, QStringLiteral("OPOZORILO - F12"));
    EXPECT_EQ(messages_.shown()[0].text, QStringLiteral(" Dobavitelj ni izbran !"));
    // The warning doesn't cancel the filter. It is applied with supplier 0, which matches Dora's
    // subgroup.
    EXPECT_EQ(rows(*list), (QStringList{"Dora/2"}));  // subgroup 0
    // The stock choice accepted again brings its term back.
    chosen = 7;
    state_->chooseSupplier();
    // Setting the same choice again is not skipped as unchanged: it rebuilds the filter from both
    // terms, supplier 7 and negative stock.
    state_->setStockChoice(StockChoice::Negative);
    EXPECT_EQ(rows(*list), (QStringList{"Bor/3"}));
}

}  // namespace test_productlist

namespace test_productlist {

// In an 800-pixel window the wholesale price and its VAT rate are in view without
// scrolling: the name and unit columns give way.
TEST_F(ProductListTest, AnEightHundredPixelPickerShowsThePriceAndVatColumns)
{
    auto list = open(Request::Select);
    platform::ui::ListView view(*list);
    view.resize(800, 500);
    view.show();
    // Lets the pending show and resize events run, so that the column widths are settled before
    // they are measured.
    QApplication::processEvents();
    const QHeaderView* header = view.table()->horizontalHeader();
    // The viewport's width is used rather than the window's 800 pixels, because frames and a
    // vertical scroll bar take their share.
    const int visible = view.table()->viewport()->width();
    for (const int column : {5, 6}) {  // "brez DDV", "DDV"
        SCOPED_TRACE(column);
        // The section's position is relative to the viewport's left edge, so position plus width
        // is the column's right edge. It must not pass the visible width, or the column would be
        // cut off.
        EXPECT_LE(header->sectionViewportPosition(column) + header->sectionSize(column), visible);
    }
}

}  // namespace test_productlist
