// The order selection window and the order lists: the context each start gets (and a
// cancel that changes nothing shared), the range of a list, its totals, the one-order
// start, the colours, the manual mark, and the calls that carry the highlighted order
// and the list's own context by value.

#include <vector>

#include "orderfixture.h"
#include "orders/orderlist.h"
#include "orders/orderprint.h"
#include "orders/orderselection.h"
#include "platform/ui/listfocus.h"
#include "stock/stockcard.h"
#include "support/openwindow.h"

namespace test_orderlist {

using namespace orders;
using namespace platform::ui;
using ordertest::d;
using ordertest::texts;
using Numbers = std::vector<int>;

// All documents of this fixture share this one day, so the expected row order 1, 2, 3 can't come
// from the date, and the print call is later expected to hand the same day over.
const platform::DayNumber kDay = platform::dayFromCivil(2026, 5, 4);

// Each test starts from the same small set of documents, seeded in the constructor. Lists are
// opened on contexts built by hand, and windows they would start or call are replaced by
// recorders, so a test reads what was handed over instead of driving another window.
class OrderListTest : public ordertest::OrderTest {
protected:
    OrderListTest()
    {
        // Orders of kind 41 in warehouse 1: 1 with three lines, 2 empty, 3 transferred.
        document("L", 41, 1, 1, kDay, 10);
        // Order 2 gets supplier 20 while 1 and 3 have 10. A sort by supplier therefore has to give
        // 1, 3, 2, which differs from the order by number. It also gets no lines, which the tests
        // for empty totals rely on.
        document("L", 41, 1, 2, kDay, 20);
        document("L", 41, 1, 3, kDay, 10, "Z");
        // What no list of kind 41 in warehouse 1 of sales type V shows.
        document("L", 42, 1, 4, kDay, 10);
        // Each of these documents differs from the orders above in one part of the range: order 4
        // in the kind, order 5 in the warehouse. If a list left that part out of its range, the
        // extra number would show up in it.
        document("L", 41, 2, 5, kDay, 10);
        document("N", 11, 1, 6, kDay, 10);
        // This header is added field by field because it needs sales type M, which the document()
        // calls here don't pass. The id counter has to be advanced by hand first, so that the new
        // record gets an id of its own.
        ++lastId_;
        add(u"DOKUMENT",
            testsupport::fieldsOf(testsupport::NoteHeader{.id = lastId_,
                                                          .sales = QStringLiteral("M"),
                                                          .mark = QStringLiteral("L"),
                                                          .kind = 41,
                                                          .number = 7,
                                                          .date = kDay,
                                                          .partner = 10,
                                                          .more = {{u"NACINDODELJEVANJASTEVILK", QStringLiteral("C")},
                                                                   {u"STATUSPARTNERJA", QStringLiteral("D")}}}));
        // After the order's key come line number, product, quantity and price, then optionally
        // discount and costs. Order 1 thus holds 2 × 10, 3 × 10 less 100 % with costs of 1.25, and
        // 1 × 0.005.
        docLine("L", 41, 1, 1, 1, "P1", "2", "10");
        docLine("L", 41, 1, 1, 2, "P2", "3", "10", "100", "1.25");
        docLine("L", 41, 1, 1, 3, "P3", "1", "0.005");
        docLine("L", 42, 1, 4, 1, "P9", "1", "1");
        // P1 is the one product with a record. P2 and P3 stay without on purpose: their lines must
        // still be listed, with empty unit and catalogue columns.
        add(u"ARTIKLI", {{u"EAN", QStringLiteral("P1")},
                         {u"NAZIV", QStringLiteral("Prvi")},
                         {u"KATALOG", QStringLiteral("K-1")},
                         {u"MERSKAENOTA", std::int64_t{1}}});
        add(u"SFEM", {{u"SIFRAEM", std::int64_t{1}}, {u"NAZIVEM", QStringLiteral("kos")}});
        // Starts are written down instead of opening a window, and true reports them as taken. The
        // lambda holds this fixture's address, so it must not stay installed longer than the
        // fixture lives.
        shell::installWindowStarter(
            [this](const QString& procedure, const QVariantMap& values, shell::ProcedureFactory) {
                started_.emplace_back(procedure, values);
                return true;
            });
    }
    // An empty starter replaces the one that captured this, otherwise a start after the test would
    // write into a destroyed started_.
    ~OrderListTest() override { shell::installWindowStarter({}); }

    // Builds the values a caller would pass, by letting DocumentContext write itself into an empty
    // map. The mark is fixed to L; the sign defaults to "+", and the tests for kind 42 that care
    // about it pass an empty one.
    static QVariantMap listValues(const char* sales, int unit, int kind, const char* sign = "+")
    {
        QVariantMap values;
        shell::DocumentContext{QString::fromUtf8(sales), QStringLiteral("L"), std::uint16_t(kind),
                               QString::fromUtf8(sign), std::uint16_t(unit)}
            .copyInto(values);
        return values;
    }

    using OpenList = testsupport::OpenWindow<OrderList>;
    // Opens a list the way a start would, with its own context and settings. The context is
    // created before the list, which is built on a reference to it; both sit behind unique_ptr, so
    // returning the holder by value doesn't move either object.
    OpenList open(const QVariantMap& values, OrderListKind kind = OrderListKind::Selection)
    {
        OpenList o;
        o.context = std::make_unique<WindowContext>(env_, QStringLiteral("list"));
        o.context->values = values;
        o.context->settings = platform::Settings(std::make_shared<platform::IniFile>(ini()));
        o.list = std::make_unique<OrderList>(*o.context, kind);
        EXPECT_TRUE(o.list->open());
        // Ten rows are more than any range seeded here holds, so the loaded rows are the whole
        // list and rowCount() can be compared with the number of orders. end() then puts the
        // highlight on the last one.
        o.list->orders().setPageSize(10);
        o.list->orders().end();
        return o;
    }

    // Reads the rows now loaded, in the order shown, so a result reflects both the range and the
    // current sort. With more orders than the page size it would give one page and not the range.
    static Numbers numbers(ListController& list)
    {
        Numbers out;
        for (int r = 0; r < list.rowCount(); ++r)
            out.push_back(int(list.rowRecord(r).integer(u"STEVILKADOKUMENTA")));
        return out;
    }
    // Finds the row by document number, so tests don't depend on row positions. An order that
    // isn't loaded records a failure and leaves the highlight where it was, and the test goes on
    // with that row.
    static void highlight(OrderList& list, int number)
    {
        for (int r = 0; r < list.orders().rowCount(); ++r)
            if (list.orders().rowRecord(r).integer(u"STEVILKADOKUMENTA") == number)
                return list.orders().highlight(r);
        ADD_FAILURE() << "no order " << number;
    }
    // Looks the column up by its heading, so the tests survive a change of column order. A heading
    // that isn't found records a failure and gives -1, which is no valid column.
    static int columnOf(const ListDeclaration& decl, const char* heading)
    {
        for (std::size_t i = 0; i < decl.columns.size(); ++i)
            if (decl.columns[i].heading == QString::fromUtf8(heading))
                return int(i);
        ADD_FAILURE() << heading;
        return -1;
    }

    // A recording stand-in under a name.
    struct Called {
        std::vector<std::pair<Request, QVariantMap>> calls;
    };
    // Puts a recorder under a procedure name in place of whatever was there. It copies the
    // context's values at the moment of the call, since the caller may take them out again
    // afterwards. done is called at once, so the caller's follow-up, such as moving the focus, has
    // run by the time the call returns. The Called object is held by reference and must outlive
    // the calls.
    void install(const QString& name, Called& called)
    {
        uninstall(name);
        shell::installWindowProcedure(name, [&called](WindowContext& c, Request r, Continuation done) {
            called.calls.emplace_back(r, c.values);
            if (done)
                done(Response::Completed);
        });
    }
    // Reads the order through a data context of its own, so the answer is what is stored and not
    // what the list still has in its row. The order's key must be set in the cleared record before
    // the fetch. Works for orders of warehouse 1, kind 41, sales type V.
    QString storedStatus(int number)
    {
        platform::data::DataContext reader(env_);
        auto& f = *reader.file(u"DOKUMENT");
        EXPECT_EQ(f.open(), platform::data::Status::Ok);
        f.record().clear();
        OrderId{QStringLiteral("V"), 1, QStringLiteral("L"), 41, number}.setInto(f.record());
        EXPECT_EQ(f.fetch(u"DOK:ENOTASTEVILKAKLJUC"), platform::data::Status::Ok);
        return f.record().text(u"STATUS").trimmed();
    }

    // Procedure name and values of each start, in the order they came; a test that loops over
    // cases clears it per case.
    std::vector<std::pair<QString, QVariantMap>> started_;
};

// Every combination is opened as both kinds of list, since the range must not depend on which one
// it is. Document 6, with mark N and kind 11, is expected in none of the ranges.
TEST_F(OrderListTest, EachListShowsItsOwnRangeOnlyAndOpensOnTheLastOrder)
{
    const struct {
        const char* sales;
        int unit;
        int kind;
        Numbers numbers;
    } cases[] = {
        {"V", 1, 41, {1, 2, 3}}, {"V", 1, 42, {4}}, {"V", 2, 41, {5}}, {"M", 1, 41, {7}}, {"V", 2, 42, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sales << c.unit << " " << c.kind);
        for (auto kind : {OrderListKind::Selection, OrderListKind::Toolbar}) {
            auto l = open(listValues(c.sales, c.unit, c.kind), kind);
            EXPECT_EQ(numbers(l->orders()), c.numbers);
            // The size is cast to int before 1 is taken off, so an empty list expects -1, meaning
            // no highlighted row, and not a huge unsigned number.
            EXPECT_EQ(l->orders().highlighted(), int(c.numbers.size()) - 1);
            if (c.numbers.empty()) {
                // With no order highlighted there is nothing the line list could belong to, so it
                // must be empty and the totals must equal the default ones.
                EXPECT_EQ(l->lines().rowCount(), 0);
                EXPECT_EQ(l->totals(), OrderTotals{});
            }
        }
    }
    // The warehouse's type in the order list's words.
    EXPECT_EQ(open(listValues("V", 2, 41))->warehouseType(), u"PRODAJA NA DROBNO");
    EXPECT_EQ(open(listValues("V", 1, 41))->warehouseType(), u"VELEPRODAJA");
}

TEST_F(OrderListTest, TotalsCountTheLinesAndAddTheirValuesToTwoPlacesWithCosts)
{
    auto l = open(listValues("V", 1, 41));
    // open() leaves the highlight on order 3. Moving it to order 1 must refill the line list and
    // work out the totals again.
    highlight(*l.list, 1);
    EXPECT_EQ(l->lines().rowCount(), 3);
    // 20.00 + 1.25 (100 % discount: its costs only) + 0.01 (0.005 to two places)
    EXPECT_EQ(l->totals(), (OrderTotals{3, d("21.26")}));
    // The line list is declared as the first child of the order list, so its headings have to be
    // looked up there and not in the order list's own columns.
    const auto& lines = l->declaration().children.front();
    EXPECT_EQ(testsupport::WindowTest::columnText(l->lines(), columnOf(lines, "EM")), texts({"kos", "", ""}));
    EXPECT_EQ(testsupport::WindowTest::columnText(l->lines(), columnOf(lines, "Kataloška ozn.")),
              texts({"K-1", "", ""}));
    // Order 2 has no lines. The totals must fall back to zero here and not keep the 21.26 of the
    // order highlighted before.
    highlight(*l.list, 2);
    EXPECT_EQ(l->totals(), OrderTotals{});
}

TEST_F(OrderListTest, StartedOnOneOrderShowsItOnly)
{
    QVariantMap values = listValues("V", 1, 41);
    // The filter value and the number go together: orders 1, 2 and 3 all match the context from
    // listValues(), and the two extra values narrow the range to order 2.
    values.insert(shell::kFilterDokumenta, 1);
    values.insert(shell::kStevilkaDokumenta, 2);
    auto l = open(values);
    EXPECT_TRUE(l->oneOrder());
    EXPECT_EQ(numbers(l->orders()), Numbers{2});
}

TEST_F(OrderListTest, TransferredOrdersAreOrangeAndSortByAClickInTheSelectionsListOnly)
{
    auto l = open(listValues("V", 1, 41));
    const int status = columnOf(l->declaration(), "Status");
    for (int r = 0; r < l->orders().rowCount(); ++r) {
        // The stored status is trimmed before the comparison, because a text field may come back
        // padded with blanks. Of the three orders only order 3 carries Z. A default QColor stands
        // for no colour of its own, which is expected for the other rows and for the Status column
        // of every row.
        const bool z = l->orders().rowRecord(r).text(u"STATUS").trimmed() == u"Z";
        EXPECT_EQ(l->orders().cellColours(r, 0).foreground, z ? QColor(230, 141, 94) : QColor()) << r;
        EXPECT_EQ(l->orders().cellColours(r, status).foreground, QColor()) << r;
    }
    EXPECT_TRUE(l->orders().sortByColumn(columnOf(l->declaration(), "Dobavitelj")));
    // After the sort the list goes to its first row, so that numbers() reads from the start of the
    // new order. Orders 1 and 3 share supplier 10 and are expected in the order of their numbers.
    l->orders().home();
    EXPECT_EQ(numbers(l->orders()), (Numbers{1, 3, 2}));  // supplier 10, 10, 20
    auto plain = open(listValues("V", 1, 41), OrderListKind::Toolbar);
    EXPECT_FALSE(plain->orders().sortByColumn(columnOf(plain->declaration(), "Datum")));
}

TEST_F(OrderListTest, TheManualMarkAsksMarksAndOnlyInformsOnAnOrderTransferredMeanwhile)
{
    auto l = open(listValues("V", 1, 41));
    // "No": nothing changes, the focus back on the document list.
    highlight(*l.list, 1);
    // Answers are given by button position: 2 is "No" here, 1 is "Yes" further down. The answer
    // has to be set before the call, which asks while it runs.
    messages_.answer(2);
    EXPECT_FALSE(l->markTransferredByHand());
    EXPECT_EQ(storedStatus(1), u"");
    EXPECT_EQ(rowFocusMoves(l->orders()), 1);
    // Transferred: told so, nothing asked.
    highlight(*l.list, 3);
    // Cleared so that the count below covers this attempt alone; the question from the "No" step
    // would otherwise be counted too.
    messages_.clear();
    EXPECT_FALSE(l->markTransferredByHand());
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].text, orderlist::kAlreadyTransferred);
    // Marked by another station after the list read the row: the stored order decides.
    highlight(*l.list, 2);
    {
        // A second data context plays the other station. The list read order 2 while its status
        // was empty and isn't refreshed, so a check of the row alone would still offer the mark.
        // The block closes this context before the list tries.
        platform::data::DataContext other(env_);
        auto& f = *other.file(u"DOKUMENT");
        ASSERT_EQ(f.open(), platform::data::Status::Ok);
        OrderId{QStringLiteral("V"), 1, QStringLiteral("L"), 41, 2}.setInto(f.record());
        ASSERT_EQ(f.fetch(u"DOK:ENOTASTEVILKAKLJUC"), platform::data::Status::Ok);
        f.record().setText(u"STATUS", QStringLiteral("Z"));
        ASSERT_EQ(f.update(), platform::data::Status::Ok);
    }
    messages_.clear();
    EXPECT_FALSE(l->markTransferredByHand());
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].text, orderlist::kAlreadyTransferred);
    // "Yes": marked, and the row shows it.
    highlight(*l.list, 1);
    messages_.clear();
    messages_.answer(1);
    EXPECT_TRUE(l->markTransferredByHand());
    EXPECT_EQ(messages_.shown().at(0).text, orderlist::kMarkQuestion);
    EXPECT_EQ(storedStatus(1), u"Z");
    // Order 1 is looked up again by number, so the check doesn't rely on the highlight having
    // stayed on it after the mark. This reads the list's row, while storedStatus() above read the
    // record.
    highlight(*l.list, 1);
    EXPECT_EQ(l->orders().rowRecord(l->orders().highlighted()).text(u"STATUS").trimmed(), u"Z");
}

TEST_F(OrderListTest, TwoListsHandTheirOwnOrderAndContextWithEveryCall)
{
    // One recorder per called window, declared before the lists, so they are still there whenever
    // a list makes a call.
    Called print, terminal, header, lineForm, card, transfer;
    install(orderlist::kPrint, print);
    install(orderlist::kTerminal, terminal);
    install(orderlist::kHeaderForm, header);
    install(orderlist::kLineForm, lineForm);
    install(stock::kBrowseKarticaArtikla, card);
    // Transfer starts out with no window installed, because the first check of its button further
    // down needs that state.
    uninstall(orderlist::kTransfer);

    auto first = open(listValues("V", 1, 41));
    // The second list differs in kind, sign and type of list, and both stay open together.
    // Anything kept in a shared place would show up as the first list's order or options in the
    // second one's call.
    auto second = open(listValues("V", 1, 42, ""), OrderListKind::Toolbar);
    highlight(*first.list, 1);
    // Each list's print options are its own: the catalogue chosen in the first only.
    first.context->values.insert(orderprint::kCatalogue, 1);
    first->handOver(orderlist::kPrint, false);
    second->handOver(orderlist::kPrint, false);
    EXPECT_EQ(rowFocusMoves(first->orders()), 0);  // the print leaves the focus
    first->handOver(orderlist::kTerminal, false);
    EXPECT_EQ(rowFocusMoves(first->orders()), 1);  // the terminal import: back to the document list
    ASSERT_EQ(print.calls.size(), 2u);
    // from() reads the call back out of the recorded values and is empty if they hold none. Both
    // are tested before being dereferenced below.
    const auto a = OrderCall::from(print.calls[0].second);
    const auto b = OrderCall::from(print.calls[1].second);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->order, (OrderId{QStringLiteral("V"), 1, QStringLiteral("L"), 41, 1}));
    EXPECT_EQ(a->datum, kDay);
    EXPECT_EQ(b->order, (OrderId{QStringLiteral("V"), 1, QStringLiteral("L"), 42, 4}));
    EXPECT_EQ(b->context.vrstaPrometa, 42);
    const OrderPrintOptions firstPrint = OrderPrintOptions::from(print.calls[0].second);
    const OrderPrintOptions secondPrint = OrderPrintOptions::from(print.calls[1].second);
    EXPECT_TRUE(firstPrint.catalogue);
    EXPECT_FALSE(secondPrint.catalogue);
    EXPECT_EQ(firstPrint.order, a->order);
    EXPECT_EQ(secondPrint.order, b->order);
    EXPECT_EQ(OrderCall::from(terminal.calls.at(0).second)->order.stevilkaDokumenta, 1);
    // They hold for one call.
    EXPECT_FALSE(OrderCall::from(first.context->values).has_value());

    // The forms: a new order gets the list's context, a line its order and line number.
    first->orders().callForm(Request::Insert);
    ASSERT_EQ(header.calls.size(), 1u);
    EXPECT_EQ(header.calls[0].first, Request::Insert);
    // Number 0 means the order has none yet. The highlighted order 1 must not slip into an insert;
    // only the sales type, warehouse, mark and kind come from the list.
    EXPECT_EQ(OrderCall::from(header.calls[0].second)->order,
              (OrderId{QStringLiteral("V"), 1, QStringLiteral("L"), 41, 0}));
    highlight(*first.list, 1);
    // Rows count from 0, so row 1 is the second line and the form has to receive line number 2
    // along with order 1.
    first->lines().highlight(1);
    first->lines().callForm(Request::Change);
    ASSERT_EQ(lineForm.calls.size(), 1u);
    const auto line = OrderCall::from(lineForm.calls[0].second);
    EXPECT_EQ(line->order.stevilkaDokumenta, 1);
    EXPECT_EQ(line->postavka, 2);
    first->view();
    // back() is used because the same header form already recorded the insert as its first call.
    EXPECT_EQ(header.calls.back().first, Request::View);

    // The stock card: the line's product.
    first->lines().highlight(0);
    first->stockCard();
    ASSERT_EQ(card.calls.size(), 1u);
    EXPECT_EQ(rowFocusMoves(first->lines()), 1);  // back to the line list
    EXPECT_EQ(card.calls[0].second.value(callkey::kODEAN).toString(), u"P1");
    // As with the order, the product goes with the one call and must not be left behind in the
    // list's values.
    EXPECT_FALSE(first.context->values.contains(callkey::kODEAN));

    // The transfer waits for its window; then a transferred order is only warned about.
    const auto& buttons = first->declaration().extraButtons;
    const auto f8 = std::find_if(buttons.begin(), buttons.end(),
                                 [](const ListExtraButton& b) { return b.caption == orderlist::kTransferButton; });
    ASSERT_NE(f8, buttons.end());
    // The button's state is worked out on each question and not fixed when the list opens: the
    // same list answers false before the transfer window is installed and true right after.
    EXPECT_FALSE(f8->enabled(first->orders()));
    install(orderlist::kTransfer, transfer);
    EXPECT_TRUE(f8->enabled(first->orders()));
    highlight(*first.list, 3);
    messages_.clear();
    // The focus has already moved several times in this test, so the count is remembered and the
    // check asks for exactly one more.
    const int focusMoves = rowFocusMoves(first->orders());
    first->transfer();
    EXPECT_TRUE(transfer.calls.empty());
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].text, orderlist::kTransferredText);
    EXPECT_EQ(rowFocusMoves(first->orders()), focusMoves + 1);  // back to the document list
    highlight(*first.list, 2);
    first->transfer();
    EXPECT_EQ(transfer.calls.size(), 1u);

    // Told as the button receives the focus (the view runs the check on Tab and a click),
    // the focus back to the document list; F8 is refused with the one message of its own.
    highlight(*first.list, 3);
    messages_.clear();
    const int moves = rowFocusMoves(first->orders());
    // The check alone gives the message and moves the focus back, without any press. Order 3 is
    // the transferred one, so the answer is Refused.
    EXPECT_EQ(first->orders().check(*f8), ButtonCheck::Refused);
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].text, orderlist::kTransferredText);
    EXPECT_EQ(rowFocusMoves(first->orders()), moves + 1);
    first->orders().press(*f8);
    // Messages weren't cleared since the check, so 2 means one from the check and one from the
    // press. The transfer count stays at 1, from order 2 above.
    EXPECT_EQ(messages_.shown().size(), 2u);
    EXPECT_EQ(transfer.calls.size(), 1u);
    highlight(*first.list, 2);
    messages_.clear();
    // For an order not yet transferred the check has to be silent, since it runs whenever the
    // button gets the focus and not just on a press.
    EXPECT_EQ(first->orders().check(*f8), ButtonCheck::Passes);
    EXPECT_TRUE(messages_.shown().empty());
}

// --- the selection window ---------------------------------------------------------------------

class OrderSelectionTest : public OrderListTest {
protected:
    // The beep is replaced by a counter before open(), so one given while opening would be counted
    // as well. The window works on the caller's context, which therefore has to outlive it.
    std::unique_ptr<OrderSelection> openSelection(WindowContext& context)
    {
        context.settings = platform::Settings(std::make_shared<platform::IniFile>(ini()));
        auto s = std::make_unique<OrderSelection>(context);
        s->beep = [this] { ++beeps_; };
        EXPECT_TRUE(s->open());
        return s;
    }
    // Counts refusals made audible; a case sets it back to 0 before opening its window.
    int beeps_ = 0;
};

TEST_F(OrderSelectionTest, EveryOrderKindStartsTheListWithItsOwnContextAndACancelChangesNothingShared)
{
    shell::Globals& g = shell::globals();
    g.OznakaDokumenta = QStringLiteral("I");
    g.Enota = 2;
    g.VrstaPrometa = 0;
    const struct {
        int kind;
        int unit;
        OrderSelection::Outcome outcome;
        const char* sign;
    } cases[] = {
        {41, 1, OrderSelection::Outcome::Started, "+"},
        {42, 2, OrderSelection::Outcome::Started, ""},      // no stock sign is accepted too
        {11, 1, OrderSelection::Outcome::UnknownKind, ""},  // a receipt kind is no order kind
        {41, 9, OrderSelection::Outcome::UnknownWarehouse, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        started_.clear();
        beeps_ = 0;
        WindowContext context(env_, QStringLiteral("selection"));
        auto s = openSelection(context);
        EXPECT_EQ(s->warehouse(), 1);  // always the main warehouse
        s->typeKind(std::uint16_t(c.kind));
        s->typeWarehouse(std::uint16_t(c.unit));
        EXPECT_EQ(s->proceed(), c.outcome);
        if (c.outcome != OrderSelection::Outcome::Started) {
            // A refused entry beeps once and starts nothing, whether the kind or the warehouse is
            // wrong.
            EXPECT_EQ(beeps_, 1);
            EXPECT_TRUE(started_.empty());
            continue;
        }
        ASSERT_EQ(started_.size(), 1u);
        EXPECT_EQ(started_[0].first, orderlist::kSelectionProcedure);
        // The sign was never typed: it has to come with the kind, "+" for 41 and empty for 42. The
        // list receives it inside the started values and not through the shared globals.
        EXPECT_EQ(shell::DocumentContext::from(started_[0].second),
                  (shell::DocumentContext{QStringLiteral("V"), QStringLiteral("L"), std::uint16_t(c.kind),
                                          QString::fromUtf8(c.sign), std::uint16_t(c.unit)}));
    }
    // Opened and cancelled: the shared document context is as it was.
    WindowContext context(env_, QStringLiteral("cancelled"));
    auto s = openSelection(context);
    // The last two cases typed 11 and 41 but were refused, so the 42 of the second case is still
    // proposed: a kind counts as used when its list was started. Each window has a fresh context,
    // so the memory lies outside it.
    EXPECT_EQ(s->kind(), 42);  // the kind used last is proposed
    s->cancel();
    // The globals weren't reset after the loop, so this covers the two successful starts as well
    // as the cancel.
    EXPECT_EQ(QString(g.OznakaDokumenta), u"I");
    EXPECT_EQ(g.Enota, 2);
}

}  // namespace test_orderlist
