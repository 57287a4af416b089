// The issued-invoice lists: which invoices they show (their own warehouse, kind and
// sales type only, the four choices of "IZBOR:", one invoice), the flags of a row, the
// delivery notes and lines of the highlighted invoice with their count and totals (the
// document's amounts), the twin's last number, and the header form's call with the
// highlighted invoice by value after the printed-invoice tests.

#include <functional>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "invoicelistfixture.h"
#include "invoices/amounts.h"
#include "invoices/invoiceselection.h"
#include "platform/ui/listfocus.h"
#include "platform/ui/listview.h"
#include "support/frametest.h"

namespace test_invoicelist {

using invoices::InvoiceChoice;
using testsupport::Fields;
using invoices::InvoiceList;
using invoices::InvoiceListKind;
using namespace platform::ui;
using namespace invoicetest;
using Numbers = std::vector<int>;

class InvoiceListTest : public InvoiceTest {
protected:
    InvoiceListTest()
    {
        // Kind 51 in warehouse 1: 1 printed, 2 unprinted of an e-invoice customer (1),
        // 3 printed cash with both fiscal marks, 4 unprinted of a customer who is not a
        // VAT payer, 5 of an e-invoice customer with another code (7), 6 non-cash with
        // both marks.
        invoice({.number = 1, .printed = kPrinted});
        invoice({.number = 2, .partner = 200});
        invoice({.number = 3, .printed = kPrinted, .payment = "G", .zoi = "zoi3", .eor = "eor3", .copy = 2,
                 .prepayment = "15.5"});
        invoice({.number = 4, .partner = 300});
        invoice({.number = 5, .partner = 400, .printed = kPrinted});
        invoice({.number = 6, .payment = "B", .zoi = "zoi6", .eor = "eor6"});
        // What no list of kind 51 in warehouse 1 of sales type V shows.
        invoice({.unit = 2, .number = 7});
        invoice({.kind = 50, .number = 8});
        invoice({.sales = "M", .number = 9});
    }

    OpenList open(InvoiceListKind kind = InvoiceListKind::Selection, int unit = 1, int invoiceKind = 51)
    {
        return openInvoices(kind, listValues("V", invoiceKind, unit));
    }

    static int columnOf(const ListController& list, const char* heading)
    {
        const auto& cols = list.declaration().columns;
        for (std::size_t i = 0; i < cols.size(); ++i)
            if (cols[i].heading == QString::fromUtf8(heading))
                return int(i);
        ADD_FAILURE() << heading;
        return 0;
    }
    static void highlightInvoice(InvoiceList& list, int number)
    {
        for (int r = 0; r < list.invoices().rowCount(); ++r)
            if (list.invoices().rowRecord(r).integer(u"STEVILKADOKUMENTA") == number)
                return list.invoices().highlight(r);
        ADD_FAILURE() << "no invoice " << number;
    }
};

TEST_F(InvoiceListTest, TheFourChoicesShowOnlyTheListsOwnWarehouseKindAndSalesType)
{
    const struct {
        InvoiceChoice choice;
        Numbers shown;
    } cases[] = {
        {InvoiceChoice::All, {1, 2, 3, 4, 5, 6}},
        {InvoiceChoice::Printed, {1, 3, 5}},
        {InvoiceChoice::NotPrinted, {2, 4, 6}},
        {InvoiceChoice::EInvoices, {2}},  // SIFRAKIS 1 only, not 7
        {InvoiceChoice::All, {1, 2, 3, 4, 5, 6}},
    };
    for (InvoiceListKind kind : {InvoiceListKind::Selection, InvoiceListKind::Toolbar}) {
        auto l = open(kind);
        EXPECT_EQ(l->choice(), InvoiceChoice::All);
        EXPECT_EQ(numbers(l->invoices()), (Numbers{1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(l->invoices().highlighted(), 0);  // at the first invoice
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << int(kind) << " " << int(c.choice));
            l->choose(c.choice);
            EXPECT_EQ(numbers(l->invoices()), c.shown);
        }
    }
    // The other warehouse's list shows its own invoice only; its header texts.
    auto other = open(InvoiceListKind::Selection, 2);
    EXPECT_EQ(numbers(other->invoices()), Numbers{7});
    EXPECT_EQ(other->warehouseName(), u"Trgovina");
    EXPECT_EQ(other->warehouseType(), u"MALOPRODAJA");
    EXPECT_EQ(other->kindDescription(), QString::fromUtf8("Računi iz dobavnic"));
    // A list keeps its own context whatever the shared globals say later.
    shell::globals().VrstaPrometa = 50;
    shell::globals().EnotaVnos = 2;
    other->invoices().refresh();
    EXPECT_EQ(numbers(other->invoices()), Numbers{7});
}

TEST_F(InvoiceListTest, PagesThroughAFilterThatPassesFewInvoicesAndLocatesByNumber)
{
    // 100 more invoices of which every tenth is unprinted.
    for (int n = 10; n < 110; ++n)
        invoice({.number = n, .printed = n % 10 == 0 ? 0 : kPrinted});
    auto l = open();
    ListController& list = l->invoices();
    l->choose(InvoiceChoice::NotPrinted);
    EXPECT_EQ(numbers(list), (Numbers{2, 4, 6, 10, 20, 30, 40, 50, 60, 70}));
    list.end();
    EXPECT_EQ(numbers(list), (Numbers{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    EXPECT_EQ(list.rowRecord(list.highlighted()).integer(u"STEVILKADOKUMENTA"), 100);
    list.pageUp();
    EXPECT_EQ(numbers(list), (Numbers{2, 4, 6, 10, 20, 30, 40, 50, 60, 70}));
    // The number locator: the first invoice at or after the number typed so far.
    l->choose(InvoiceChoice::All);
    list.locatorKey(u'5');
    EXPECT_EQ(list.rowRecord(list.highlighted()).integer(u"STEVILKADOKUMENTA"), 5);
    list.locatorKey(u'5');
    EXPECT_EQ(list.rowRecord(list.highlighted()).integer(u"STEVILKADOKUMENTA"), 55);
    list.locatorBackspace();
    list.locatorKey(u'0');
    EXPECT_EQ(list.rowRecord(list.highlighted()).integer(u"STEVILKADOKUMENTA"), 50);
}

TEST_F(InvoiceListTest, RowFlagsAndTheHighlightedInvoicesHeaderValues)
{
    auto l = open();
    ListController& list = l->invoices();
    auto cells = [&](const char* heading) { return columnText(list, columnOf(list, heading)); };
    EXPECT_EQ(cells("KUPEC"), texts({"Kupec Prvi", "Kupec e-račun", "Kupec Prvi", "Kupec Neplačnik",
                                     "Kupec e-račun 7", "Kupec Prvi"}));
    EXPECT_EQ(cells("DDV"), texts({"", "", "", "NI", "", ""}));
    EXPECT_EQ(cells("e-R"), texts({"", "DA", "", "", "DA", ""}));  // any code but 0
    EXPECT_EQ(cells("SIFRAKIS"), texts({"00000", "00001", "00000", "00000", "00007", "00000"}));
    // ZOI and EOR only for a cash invoice, not for a non-cash one with the marks.
    EXPECT_EQ(cells("Loc : ZOI"), texts({"", "", "DA", "", "", ""}));
    EXPECT_EQ(cells("Loc : EOR"), texts({"", "", "DA", "", "", ""}));
    EXPECT_EQ(cells("ZOI"), texts({"", "", "zoi3", "", "", "zoi6"}));
    EXPECT_EQ(cells("ŠTEV."), texts({"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(cells("DATUM"), texts({"15.04.26", "15.04.26", "15.04.26", "15.04.26", "15.04.26", "15.04.26"}));
    EXPECT_EQ(cells("VALUTA")[0], u"23.04.26");
    EXPECT_EQ(cells("Datum izpisa dokumenta")[0], u"16.04.2026");
    EXPECT_EQ(cells("Partner")[1], u"200");

    const struct {
        int number;
        const char* zavezanec;
        const char* eRac;
        const char* zoi;
        const char* eor;
    } cases[] = {{1, "", "", "", ""}, {2, "", "DA", "", ""}, {3, "", "", "DA", "DA"},
                 {4, "NI", "", "", ""}, {6, "", "", "", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        highlightInvoice(*l, c.number);
        const invoices::InvoiceRowFlags f = l->flags();
        EXPECT_EQ(f.zavezanec, QString::fromUtf8(c.zavezanec));
        EXPECT_EQ(f.eRac, QString::fromUtf8(c.eRac));
        EXPECT_EQ(f.zoi, QString::fromUtf8(c.zoi));
        EXPECT_EQ(f.eor, QString::fromUtf8(c.eor));
    }
    // A customer that cannot be found is not a VAT payer.
    runSql("DELETE FROM SFPARTN WHERE SIFRA = 100");
    auto again = open();
    EXPECT_EQ(columnText(again->invoices(), columnOf(again->invoices(), "DDV"))[0], u"NI");
}

TEST_F(InvoiceListTest, TotalsAreTheDocumentsAmountsOfAllItsLines)
{
    // Invoice 1: 22 % and 9.5 %; 2: reverse charge; 3: a 100 % discount; 4: a negative
    // quantity; 5: no lines.
    line(51, 1, 1, "3", "10.333333", "0", "22");
    line(51, 1, 2, "1", "0.555", "10", "9.5");
    line(51, 1, 3, "7", "1.015", "2.5", "22");
    line(51, 2, 1, "2", "100", "0", "0", "22");
    line(51, 2, 2, "1", "50", "0", "22");
    line(51, 3, 1, "4", "25", "100", "22");
    line(51, 3, 2, "1", "1.01", "0", "9.5");
    line(51, 4, 1, "-2", "12.345", "0", "22");
    line(51, 4, 2, "1", "5", "0", "22");
    const struct {
        int number;
        int lines;
        const char* net;
        const char* gross;
    } cases[] = {
        {1, 3, "38.43", "46.82"},
        {2, 2, "250.00", "261.00"},  // reverse-charge VAT is in no total
        {3, 2, "1.01", "1.11"},
        {4, 2, "-19.69", "-24.02"},
        {5, 0, "0", "0"},
    };
    auto l = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        highlightInvoice(*l, c.number);
        EXPECT_EQ(l->lines().rowCount(), c.lines);
        const invoices::InvoiceTotals t = l->totals();
        EXPECT_EQ(t.lines, c.lines);
        EXPECT_EQ(t.net, d(c.net));
        EXPECT_EQ(t.gross, d(c.gross));
        // The very figures of the document's amounts, as the print has them.
        std::vector<invoices::AmountLine> amounts;
        for (int r = 0; r < l->lines().rowCount(); ++r)
            amounts.push_back(invoices::AmountLine::fromRecord(l->lines().rowRecord(r)));
        const invoices::DocumentAmounts a = invoices::documentAmounts(amounts);
        EXPECT_EQ(t.net, a.net);
        EXPECT_EQ(t.gross, a.gross);
    }
    // The lines' columns.
    highlightInvoice(*l, 4);
    auto cells = [&](const char* heading) { return columnText(l->lines(), columnOf(l->lines(), heading)); };
    EXPECT_EQ(cells("KOLIČINA"), texts({"-2,000", "1,000"}));
    EXPECT_EQ(cells("CENA brez DDV"), texts({"12,3450", "5,0000"}));
    EXPECT_EQ(cells("DDV"), texts({"22,00 %", "22,00 %"}));
    EXPECT_EQ(cells("IZDELEK"), texts({"Izdelek 1", "Izdelek 2"}));
}

TEST_F(InvoiceListTest, TheDeliveryNotesOfTheHighlightedInvoiceWithWhoIssuedThem)
{
    link(51, 3, 1001, "Ana");
    link(51, 3, 1002, "Bojan");
    link(51, 1, 1003, "Cene");
    link(50, 3, 1004, "Drugi");  // another kind's invoice 3
    auto l = open();
    highlightInvoice(*l, 3);
    EXPECT_EQ(numbers(l->deliveryNotes()), (Numbers{1001, 1002}));
    EXPECT_EQ(columnText(l->deliveryNotes(), columnOf(l->deliveryNotes(), "IZDAL")), texts({"Ana", "Bojan"}));
    highlightInvoice(*l, 1);
    EXPECT_EQ(numbers(l->deliveryNotes()), Numbers{1003});
    highlightInvoice(*l, 2);
    EXPECT_EQ(l->deliveryNotes().rowCount(), 0);
}

// The related records of a row (the customer, the note's issuer, the line's product and
// its unit) are read again after each read of the list that shows them: what another
// station changed shows at that list's next read.
TEST_F(InvoiceListTest, RelatedRecordsChangedByAnotherStationShowAtTheListsNextRead)
{
    add(u"ARTIKLI", {{u"EAN", QStringLiteral("P1")}, {u"MERSKAENOTA", std::int64_t{3}}, {u"KATALOG", QStringLiteral("K-1")}});
    add(u"SFEM", {{u"SIFRAEM", std::int64_t{3}}, {u"NAZIVEM", QStringLiteral("kos")}});
    line(51, 1, 1, "1", "10");
    link(51, 1, 1003, "Cene");
    auto l = open();
    highlightInvoice(*l, 1);
    const Fields note{{u"VRSTAPRODAJE", QStringLiteral("V")}, {u"ENOTA", std::int64_t{1}},
                      {u"OZNAKADOKUMENTA", QStringLiteral("I")}, {u"VRSTAPROMETA", std::int64_t{31}},
                      {u"STEVILKADOKUMENTA", std::int64_t{1003}}};
    struct Case {
        const char* name;
        ListController& (InvoiceList::*list)();
        const char* heading;
        std::function<void()> change;
        std::vector<QString> before, after;
    };
    const Case cases[] = {
        {"customer", &InvoiceList::invoices, "KUPEC",
         [&] { changeStored(u"SFPARTN", u"SFPARTN:SIFRAKLJUC", {{u"SIFRA", std::int64_t{100}}}, {{u"NAZIV", QStringLiteral("Kupec Novi")}}); },
         texts({"Kupec Prvi", "Kupec e-račun", "Kupec Prvi", "Kupec Neplačnik", "Kupec e-račun 7", "Kupec Prvi"}),
         texts({"Kupec Novi", "Kupec e-račun", "Kupec Novi", "Kupec Neplačnik", "Kupec e-račun 7", "Kupec Novi"})},
        {"note's issuer", &InvoiceList::deliveryNotes, "IZDAL",
         [&] { changeStored(u"DOKUMENT", u"DOK:ENOTASTEVILKAKLJUC", note, {{u"IZDAL", QStringLiteral("Darja")}}); },
         texts({"Cene"}), texts({"Darja"})},
        {"product", &InvoiceList::lines, "KATALOG",
         [&] { changeStored(u"ARTIKLI", u"ARTIKLI:SIFRAKLJUC", {{u"EAN", QStringLiteral("P1")}}, {{u"KATALOG", QStringLiteral("K-9")}}); },
         texts({"K-1"}), texts({"K-9"})},
        {"product's unit", &InvoiceList::lines, "EM",
         [&] { changeStored(u"SFEM", u"SFEM:SIFRAKLJUC", {{u"SIFRAEM", std::int64_t{3}}}, {{u"NAZIVEM", QStringLiteral("kg")}}); },
         texts({"kos"}), texts({"kg"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListController& list = (*l.*c.list)();
        const int column = columnOf(list, c.heading);
        EXPECT_EQ(columnText(list, column), c.before);
        c.change();
        list.refresh();
        EXPECT_EQ(columnText(list, column), c.after);
    }
}

TEST_F(InvoiceListTest, TheTwinsLastNumberIsOfItsOwnWarehouseAndKindAndZeroWithoutOne)
{
    // Invoices of other groups before and after the empty ones in the key's order.
    invoice({.unit = 2, .kind = 51, .number = 20});
    invoice({.unit = 3, .kind = 49, .number = 30});
    invoice({.unit = 3, .kind = 52, .number = 31});
    const struct {
        int unit;
        int kind;
        std::int32_t last;
    } cases[] = {
        {1, 51, 6},
        {2, 51, 20},
        {1, 50, 8},
        {3, 50, 0},  // between kind 49 and 52 of its warehouse
        {3, 53, 0},  // after the warehouse's last invoice
        {0, 51, 0},  // before every invoice
        {9, 51, 0},  // after every invoice
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unit << " " << c.kind);
        auto twin = open(InvoiceListKind::Toolbar, c.unit, c.kind);
        EXPECT_EQ(twin->lastNumber(), c.last);
        EXPECT_EQ(twin.context->values.value(QStringLiteral("GLO:DOSIFRE")).toInt(), c.last);
    }
    EXPECT_EQ(open()->lastNumber(), 0);  // the main list has no range print
}

TEST_F(InvoiceListTest, StartedOnOneInvoiceShowsItInWhicheverWarehouseUntilAChoiceIsMade)
{
    QVariantMap values = listValues("V", 51, 1);
    values.insert(QStringLiteral("GLO:FilterDokumenta"), 1);
    values.insert(QStringLiteral("GLO:StevilkaDokumenta"), 7);  // of warehouse 2
    auto one = openInvoices(InvoiceListKind::Selection, values);
    EXPECT_TRUE(one->oneInvoice());
    EXPECT_EQ(numbers(one->invoices()), Numbers{7});
    one->choose(InvoiceChoice::All);
    EXPECT_FALSE(one->oneInvoice());
    EXPECT_EQ(numbers(one->invoices()), (Numbers{1, 2, 3, 4, 5, 6}));
}

TEST_F(InvoiceListTest, ClickSortByTheCustomersNameOrCodeAndTheShownCashMarksInTheMainListOnly)
{
    auto l = open();
    ListController& list = l->invoices();
    const struct {
        const char* heading;
        Numbers partners;
    } cases[] = {
        // "Kupec e-račun", "Kupec e-račun 7", "Kupec Neplačnik", "Kupec Prvi"
        {"KUPEC", {200, 400, 300, 100, 100, 100}},
        {"Partner", {100, 100, 100, 200, 300, 400}},
        {"Šifra", {100, 100, 100, 200, 300, 400}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heading);
        ASSERT_TRUE(list.sortByColumn(columnOf(list, c.heading)));
        if (!list.ascending())
            list.sortByColumn(columnOf(list, c.heading));
        list.home();
        EXPECT_EQ(numbers(list, u"PARTNER"), c.partners);
    }
    // A text without a key by its value: the one confirmed invoice after the others.
    ASSERT_TRUE(list.sortByColumn(columnOf(list, "EOR")));
    if (!list.ascending())
        list.sortByColumn(columnOf(list, "EOR"));
    list.end();
    EXPECT_EQ(list.rowRecord(list.highlighted()).integer(u"STEVILKADOKUMENTA"), 6);
    // The cash marks as shown: only the cash invoice 3 shows them (6 has the marks, not cash).
    for (const char* mark : {"Loc : ZOI", "Loc : EOR"}) {
        SCOPED_TRACE(mark);
        ASSERT_TRUE(list.sortByColumn(columnOf(list, mark)));
        if (!list.ascending())
            list.sortByColumn(columnOf(list, mark));
        list.end();
        EXPECT_EQ(list.rowRecord(list.highlighted()).integer(u"STEVILKADOKUMENTA"), 3);
        list.sortByColumn(columnOf(list, mark));
        list.home();
        EXPECT_EQ(list.rowRecord(list.highlighted()).integer(u"STEVILKADOKUMENTA"), 3);
    }
    auto twin = open(InvoiceListKind::Toolbar);
    EXPECT_FALSE(twin->invoices().sortByColumn(columnOf(twin->invoices(), "KUPEC")));
}

TEST_F(InvoiceListTest, TheHeaderFormGetsTheHighlightedInvoiceAfterThePrintedInvoiceTests)
{
    uninstall(invoices::kHeaderForm);
    line(51, 3, 1, "1", "10");
    line(51, 3, 2, "1", "20");
    auto l = open();
    // Not installed: the buttons are disabled and nothing is called.
    EXPECT_FALSE(l->invoices().isEnabled(ListAction::Change));
    EXPECT_FALSE(l->invoices().isEnabled(ListAction::Delete));
    EXPECT_FALSE(l->invoices().isAvailable(ListAction::Insert));
    EXPECT_FALSE(l->invoices().isAvailable(ListAction::Select));

    struct Call {
        Request request;
        std::optional<invoices::HeaderFormCall> call;
        std::int64_t buffer;
    };
    std::vector<Call> calls;
    bool deleteLines = false;
    shell::installWindowProcedure(invoices::kHeaderForm, [&](WindowContext& context, Request request,
                                                             Continuation done) {
        const auto call = invoices::HeaderFormCall::from(context.values);
        invoices::HeaderFormCall::forget(context.values);
        calls.push_back({request, call, context.data().file(u"RACUNI")->record().integer(u"STEVILKADOKUMENTA")});
        // A form that deletes the invoice's lines (another context, as a form's own pass).
        if (deleteLines)
            runSql("DELETE FROM RACPROME WHERE STEVILKADOKUMENTA = 3");
        done(Response::Completed);
    });
    EXPECT_TRUE(l->invoices().isEnabled(ListAction::Change));
    EXPECT_TRUE(l->invoices().isEnabled(ListAction::Delete));

    const QString warned =
        QStringLiteral(" Izpisanega računa ni priporočljivo spreminjati, sploh pa ne brisati !|| Delate na lastno odgovornost.");
    const QString refused = QStringLiteral(" Izpisanega računa ni dovoljeno brisati ali spreminjati !");
    const struct {
        int number;
        Request request;
        int corrections;
        bool called;
        const QString* message;
    } cases[] = {
        {2, Request::Change, 0, true, nullptr},   // unprinted
        {2, Request::Delete, 0, true, nullptr},
        {1, Request::View, 0, true, nullptr},     // printed
        {1, Request::Change, 0, true, &warned},   // warned, then the form
        {1, Request::Delete, 0, false, &refused},
        {1, Request::Delete, 1, true, nullptr},   // corrections allowed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.number << " " << int(c.request) << " " << c.corrections);
        shell::globals().DOVOLJENOSPREMINJANJE = std::uint16_t(c.corrections);
        messages_.clear();
        calls.clear();
        highlightInvoice(*l, c.number);
        l->callHeaderForm(c.request);
        ASSERT_EQ(calls.size(), c.called ? 1u : 0u);
        if (c.called) {
            EXPECT_EQ(calls[0].request, c.request);
            ASSERT_TRUE(calls[0].call);
            EXPECT_EQ(calls[0].call->invoice, (invoices::InvoiceId{QStringLiteral("V"), QStringLiteral("F"), 51,
                                                                  std::int32_t(c.number)}));
            EXPECT_EQ(calls[0].call->enota, 1);
        }
        ASSERT_EQ(messages_.shown().size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(messages_.shown()[0].text, *c.message);
            EXPECT_EQ(messages_.shown()[0].title, u" OPOZORILO");
        }
    }
    // The invoice printed by another station after the list read it: the stored one counts.
    shell::globals().DOVOLJENOSPREMINJANJE = 0;
    highlightInvoice(*l, 2);
    runSql(QStringLiteral("UPDATE RACUNI SET DATUMIZPISADOKUMENTA = %1 WHERE STEVILKADOKUMENTA = 2").arg(kPrinted)
               .toUtf8()
               .constData());
    calls.clear();
    l->callHeaderForm(Request::Delete);
    EXPECT_TRUE(calls.empty());

    // After the form the lines under the list and their totals are read again (invoice 3
    // unconfirmed first: a confirmed invoice is never deleted).
    shell::globals().DOVOLJENOSPREMINJANJE = 1;
    runSql("UPDATE RACUNI SET EOR = '' WHERE STEVILKADOKUMENTA = 3");
    highlightInvoice(*l, 3);
    EXPECT_EQ(l->lines().rowCount(), 2);
    EXPECT_EQ(l->totals().lines, 2);
    deleteLines = true;
    l->callHeaderForm(Request::Delete);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(l->invoices().rowRecord(l->invoices().highlighted()).integer(u"STEVILKADOKUMENTA"), 3);
    EXPECT_EQ(l->lines().rowCount(), 0);
    EXPECT_EQ(l->totals().lines, 0);
    EXPECT_TRUE(l->totals().gross.isZero());
}

// The change button warns of a printed invoice and the delete button refuses it as they
// receive the focus (the view runs ListController::check on Tab and a click); the press
// that follows on the button checked so calls the form without telling again, and a
// press that gives the button no focus (Enter, Del) tells once.
TEST_F(InvoiceListTest, APrintedInvoiceIsToldAsTheChangeOrDeleteButtonReceivesTheFocusAndOnceForItsPress)
{
    uninstall(invoices::kHeaderForm);
    int calls = 0;
    shell::installWindowProcedure(invoices::kHeaderForm, [&calls](WindowContext& context, Request, Continuation done) {
        invoices::HeaderFormCall::forget(context.values);
        ++calls;
        done(Response::Cancelled);
    });
    shell::globals().DOVOLJENOSPREMINJANJE = 0;
    auto l = open();
    ListController& list = l->invoices();
    const QString warned =
        QStringLiteral(" Izpisanega računa ni priporočljivo spreminjati, sploh pa ne brisati !|| Delate na lastno odgovornost.");
    const QString refused = QStringLiteral(" Izpisanega računa ni dovoljeno brisati ali spreminjati !");
    const struct {
        int number;
        ListAction button;
        ButtonCheck verdict;
        const QString* message;
    } cases[] = {
        {1, ListAction::Change, ButtonCheck::Passes, &warned},
        {1, ListAction::Delete, ButtonCheck::Refused, &refused},
        {2, ListAction::Change, ButtonCheck::Passes, nullptr},
        {2, ListAction::Delete, ButtonCheck::Passes, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.number << " " << int(c.button));
        highlightInvoice(*l, c.number);
        const int moves = rowFocusMoves(list);
        messages_.clear();
        calls = 0;
        EXPECT_EQ(list.check(c.button), c.verdict);
        EXPECT_EQ(rowFocusMoves(list) - moves, c.verdict == ButtonCheck::Refused ? 1 : 0);
        const std::size_t told = c.message ? 1u : 0u;
        ASSERT_EQ(messages_.shown().size(), told);
        if (c.message) {
            EXPECT_EQ(messages_.shown()[0].text, *c.message);
        }
        if (c.verdict == ButtonCheck::Passes) {
            list.trigger(c.button, {}, PressCheck::RanOnFocus);  // the focused button pressed
            EXPECT_EQ(calls, 1);
            EXPECT_EQ(messages_.shown().size(), told);
        }
        messages_.clear();
        calls = 0;
        list.trigger(c.button);  // Enter, Del, the menu
        EXPECT_EQ(calls, c.verdict == ButtonCheck::Passes ? 1 : 0);
        EXPECT_EQ(messages_.shown().size(), told);
    }
}

TEST_F(InvoiceListTest, TheWindowShowsTheChoicesAndTheTwinHasNoQueryLine)
{
    for (InvoiceListKind kind : {InvoiceListKind::Selection, InvoiceListKind::Toolbar}) {
        WindowContext context(env_, QStringLiteral("window"));
        context.values = listValues("V", 51, 1);
        invoices::InvoiceListView view(context, kind);
        ASSERT_TRUE(view.opened());
        auto* list = view.findChild<ListView*>();
        ASSERT_TRUE(list);
        EXPECT_EQ(list->queryBox()->isHidden(), kind == InvoiceListKind::Toolbar);
        EXPECT_EQ(list->childViews().size(), 2u);
        QStringList captions;
        for (QPushButton* b : list->extraButtons())
            captions << b->text();
        EXPECT_EQ(captions.contains(QStringLiteral("OD ... DO štev.")), kind == InvoiceListKind::Toolbar);
    }
}

TEST_F(InvoiceListTest, MenuToolbarAndTheSelectionsNaprejStartTheirWindows)
{
    invoices::installEntryProcedures();
    invoices::InvoiceSelection::forgetChosenKind();
    auto frame = std::make_unique<shell::MainFrame>(testsupport::frameSetup(env_, shell::globals(), folder_.path()));
    QMdiArea* area = frame->findChild<QMdiArea*>();
    // The menu item "Evidenca računov" and the toolbar's "..." open the selection window.
    for (int equate : {-20, -67}) {
        SCOPED_TRACE(equate);
        QAction* item = frame->action(equate);
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->isEnabled());
        item->trigger();
        QApplication::processEvents();
        ASSERT_EQ(area->subWindowList().size(), 1);
        auto* selection = dynamic_cast<invoices::InvoiceSelectionView*>(area->subWindowList().front()->widget());
        ASSERT_TRUE(selection);
        selection->selection().kindPicker = [](WindowContext&, Request, Continuation done) {
            done(Response::Cancelled);
        };
        EXPECT_EQ(selection->windowTitle(), QString::fromUtf8("  IZBOR - RAČUNI"));
        EXPECT_EQ(selection->selection().warehouse(), 1);
        EXPECT_EQ(selection->selection().kind(), 51);
        // "NAPREJ" starts the list with the choice and closes the selection window.
        selection->selection().typeWarehouse(2);
        EXPECT_EQ(selection->selection().proceed(), invoices::InvoiceSelection::Outcome::Started);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        ASSERT_EQ(area->subWindowList().size(), 1);
        auto* list = dynamic_cast<invoices::InvoiceListView*>(area->subWindowList().front()->widget());
        ASSERT_TRUE(list);
        EXPECT_EQ(list->windowTitle(), QString::fromUtf8(" PREGLED IZDANIH RAČUNOV"));
        EXPECT_EQ(list->list().kind(), InvoiceListKind::Selection);
        EXPECT_EQ(list->list().context().vrstaPrometa, 51);
        EXPECT_EQ(numbers(list->list().invoices()), Numbers{7});
        area->closeAllSubWindows();
        QApplication::processEvents();
    }
    // The toolbar's "RAČUNI" starts the twin on the main warehouse and kind 51.
    QAction* button = frame->action(-66);
    ASSERT_TRUE(button && button->isEnabled());
    button->trigger();
    QApplication::processEvents();
    ASSERT_EQ(area->subWindowList().size(), 1);
    auto* list = dynamic_cast<invoices::InvoiceListView*>(area->subWindowList().front()->widget());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->list().kind(), InvoiceListKind::Toolbar);
    EXPECT_EQ(list->list().context().enota, 1);
    EXPECT_EQ(numbers(list->list().invoices()), (Numbers{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(list->list().lastNumber(), 6);
    area->closeAllSubWindows();
    QApplication::processEvents();
}

}  // namespace test_invoicelist
