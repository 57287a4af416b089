// The service-invoice list BrowseRACUN_SAMOStoritev: the kind's invoices of every
// warehouse in number order from the last, one-invoice mode, the lines with their
// colours and the totals of the document's amounts; what goes by value to the forms and
// the print; the tests before an action (closed date of the invoice's own warehouse,
// EOR, the delete of an invoice made from delivery notes, the printed warning); and the
// numbering of a new invoice in the series the other invoices of the kind share.

#include "invoicelistfixture.h"
#include "invoices/amounts.h"
#include "invoices/servicelist.h"
#include "platform/data/fileaccess.h"
#include "platform/ui/listfocus.h"
#include "support/openwindow.h"

namespace test_servicelist {

using invoices::HeaderFormCall;
using invoices::InvoiceId;
using invoices::ServiceAction;
using invoices::ServiceList;
using namespace platform::ui;
using namespace invoicetest;
namespace sl = invoices::servicelist;

const platform::DayNumber kClosedTo = kDay + 10;

class ServiceListTest : public InvoiceTest {
protected:
    ServiceListTest()
    {
        // Warehouse 2 is closed to a date after the fixture's invoices' date.
        closeWarehouse(2, kClosedTo);
        // Kind 51: goods invoice 1 (from notes, warehouse 1), service invoice 2
        // (warehouse 2, closed), confirmed service invoice 3 (warehouse 1), printed 4.
        invoice({.number = 1});
        line(51, 1, 1, "2", "10");
        link(51, 1, 7, "Ana");
        invoice({.unit = 2, .number = 2, .partner = 300});
        serviceLine(2, 1, "1", "100", "10", "22");
        serviceLine(2, 2, "3", "20", "0", "9.5");
        invoice({.number = 3, .payment = "G", .zoi = "z", .eor = "EOR-1"});
        serviceLine(3, 1, "1", "50");
        invoice({.number = 4, .printed = kPrinted});
        serviceLine(4, 1, "1", "50");
        invoice({.kind = 50, .number = 9});    // another kind
        invoice({.sales = "M", .number = 5});  // another sales type
    }

    void closeWarehouse(int unit, platform::DayNumber to)
    {
        runSql(QStringLiteral("UPDATE SFENOTE SET PROMETZAKLJUCENDODATUMA = %1 WHERE ENOTA = %2")
                   .arg(to)
                   .arg(unit)
                   .toUtf8()
                   .constData());
    }

    void serviceLine(int number, int position, const char* quantity, const char* price, const char* discount = "0",
                     const char* rate = "22", const char* reverseRate = "0")
    {
        add(u"RACPROME", {{u"VRSTAPRODAJE", QStringLiteral("V")},
                          {u"OZNAKADOKUMENTA", QStringLiteral("F")},
                          {u"VRSTAPROMETA", std::int64_t{51}},
                          {u"STEVILKADOKUMENTA", std::int64_t{number}},
                          {u"POSTAVKADOKUMENTA", std::int64_t{position}},
                          {u"NAZIV", QStringLiteral("Storitev %1").arg(position)},
                          {u"KOLICINA", d(quantity)},
                          {u"PRODAJNACENABREZDDV", d(price)},
                          {u"POPUSTIRABATI", d(discount)},
                          {u"STOPNJADDV", d(rate)},
                          {u"STOPNJADDVOBR", d(reverseRate)},
                          {u"BLAGOALISTORITEV", QStringLiteral("S")}});
    }

    using Open = testsupport::OpenWindow<ServiceList>;
    Open open(const QVariantMap& values = listValues("V", 51, 1))
    {
        Open o;
        o.context = std::make_unique<WindowContext>(env_, QStringLiteral("services"));
        o.context->values = values;
        o.list = std::make_unique<ServiceList>(*o.context);
        EXPECT_TRUE(o.list->open());
        o.list->invoices().setPageSize(10);
        return o;
    }

    static void highlightNumber(ListController& list, int number)
    {
        list.home();
        for (int r = 0; r < list.rowCount(); ++r)
            if (list.rowRecord(r).integer(u"STEVILKADOKUMENTA") == number)
                return list.highlight(r);
        ADD_FAILURE() << "no invoice " << number;
    }

    // A form stand-in by name that records the values it was handed, and answers.
    struct Recorder {
        std::vector<std::pair<Request, QVariantMap>> calls;
        std::function<void(WindowContext&, Request)> act;
    };
    void install(const QString& name, Recorder& r)
    {
        uninstall(name);
        shell::installWindowProcedure(name, [&r](WindowContext& c, Request request, Continuation done) {
            r.calls.emplace_back(request, c.values);
            if (r.act)
                r.act(c, request);
            done(Response::Completed);
        });
    }
};

TEST_F(ServiceListTest, TheKindsInvoicesOfEveryWarehouseFromTheLastOneInvoiceMode)
{
    auto o = open();
    ListController& list = o->invoices();
    EXPECT_EQ(numbers(list), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(list.rowRecord(list.highlighted()).integer(u"STEVILKADOKUMENTA"), 4);  // opens at the last
    EXPECT_EQ(o->kindDescription(), QString::fromUtf8("Računi iz dobavnic"));
    EXPECT_EQ(o->warehouseName(), QString::fromUtf8("Glavno skladišče"));
    // Customer and VAT status of the rows.
    highlightNumber(list, 2);
    EXPECT_EQ(list.cellText(1, 2).trimmed(), QStringLiteral("Kupec Neplačnik"));
    EXPECT_EQ(list.cellText(1, 3).trimmed(), QStringLiteral("NI"));
    EXPECT_EQ(list.cellText(0, 3).trimmed(), QString());
    // The number locator.
    list.home();
    for (QChar c : QStringLiteral("3"))
        list.locatorKey(c);
    EXPECT_EQ(list.rowRecord(list.highlighted()).integer(u"STEVILKADOKUMENTA"), 3);

    QVariantMap one = listValues("V", 51, 1);
    one.insert(invoices::invoicelist::kFilterDokumenta, 1);
    one.insert(invoices::invoicelist::kStevilkaDokumenta, 2);
    auto single = open(one);
    EXPECT_TRUE(single->oneInvoice());
    EXPECT_EQ(numbers(single->invoices()), (std::vector<int>{2}));

    auto empty = open(listValues("V", 52, 1));
    EXPECT_TRUE(empty->invoices().isEmpty());
    EXPECT_EQ(empty->totals(), (invoices::InvoiceTotals{}));
}

TEST_F(ServiceListTest, ServiceLinesColouredTotalsAreTheDocumentsAmounts)
{
    auto o = open();
    highlightNumber(o->invoices(), 1);
    ListController& lines = o->lines();
    ASSERT_EQ(lines.rowCount(), 1);
    EXPECT_FALSE(lines.cellColours(0, 0).background.isValid());  // a goods line: default colours
    highlightNumber(o->invoices(), 2);
    ASSERT_EQ(lines.rowCount(), 2);
    const CellColours c = lines.cellColours(0, 1);
    EXPECT_EQ(c.background, QColor(253, 219, 191));
    EXPECT_EQ(c.selectedBackground, QColor(247, 121, 9));
    // 100 less 10 % at 22 %, 3 × 20 at 9.5 %: as the print and the fiscal request.
    std::vector<invoices::AmountLine> amounts;
    for (const auto& [q, p, disc, rate] : {std::tuple{"1", "100", "10", "22"}, std::tuple{"3", "20", "0", "9.5"}}) {
        invoices::AmountLine a;
        a.quantity = d(q);
        a.price = d(p);
        a.discount = d(disc);
        a.rate = d(rate);
        amounts.push_back(a);
    }
    const invoices::DocumentAmounts expected = invoices::documentAmounts(amounts);
    const invoices::InvoiceTotals& t = o->totals();
    EXPECT_EQ(t.lines, 2);
    EXPECT_EQ(t.net, expected.net);
    EXPECT_EQ(t.gross, expected.gross);
    EXPECT_EQ(t.net, d("150"));
    EXPECT_EQ(t.gross, d("175.5"));
}

TEST_F(ServiceListTest, FormsAndPrintGetTheInvoiceByValueAndWaitUntilInstalled)
{
    uninstall(sl::kHeaderForm);
    uninstall(sl::kLineForm);
    uninstall(invoices::kPrintWindow);
    closeWarehouse(2, 0);  // invoice 2 open for changes
    auto o = open();
    highlightNumber(o->invoices(), 4);
    for (ServiceAction a : {ServiceAction::InvoiceInsert, ServiceAction::InvoiceChange, ServiceAction::LineInsert,
                            ServiceAction::LineChange})
        EXPECT_FALSE(o->mayPress(a));
    EXPECT_FALSE(o->invoices().isEnabled(o->declaration().extraButtons[0]));

    Recorder header, line, print;
    install(sl::kHeaderForm, header);
    install(sl::kLineForm, line);
    install(invoices::kPrintWindow, print);
    EXPECT_TRUE(o->invoices().isEnabled(o->declaration().extraButtons[0]));
    highlightNumber(o->invoices(), 2);
    o.context->values.insert(shell::contextkey::VrstaPrometa, 99);  // nothing reads the window's globals back

    o->press(ServiceAction::InvoiceChange);
    o->press(ServiceAction::InvoiceInsert);
    ASSERT_EQ(header.calls.size(), 2u);
    EXPECT_EQ(header.calls[1].first, Request::Insert);
    const auto inserted = HeaderFormCall::from(header.calls[1].second);
    ASSERT_TRUE(inserted);
    EXPECT_EQ(inserted->invoice, (InvoiceId{QStringLiteral("V"), QStringLiteral("F"), 51, 0}));
    EXPECT_EQ(inserted->enota, 1);  // the list's warehouse
    const auto changed = HeaderFormCall::from(header.calls[0].second);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->invoice, (InvoiceId{QStringLiteral("V"), QStringLiteral("F"), 51, 2}));
    EXPECT_EQ(changed->enota, 2);  // the invoice's own warehouse

    highlightNumber(o->invoices(), 2);
    o->lines().highlight(1);
    o->press(ServiceAction::LineChange);
    o->press(ServiceAction::LineInsert);
    ASSERT_EQ(line.calls.size(), 2u);
    EXPECT_EQ(line.calls[0].first, Request::Change);
    EXPECT_EQ(HeaderFormCall::from(line.calls[0].second)->invoice.stevilkaDokumenta, 2);
    EXPECT_EQ(line.calls[0].second.value(sl::kLineNumber).toInt(), 2);
    EXPECT_EQ(line.calls[1].first, Request::Insert);
    EXPECT_FALSE(line.calls[1].second.contains(sl::kLineNumber));

    o->print();
    ASSERT_EQ(print.calls.size(), 1u);
    const auto printed = invoices::PrintCall::from(print.calls[0].second);
    ASSERT_TRUE(printed);
    EXPECT_EQ(printed->invoice, (InvoiceId{QStringLiteral("V"), QStringLiteral("F"), 51, 2}));
    EXPECT_EQ(printed->enota, 2);
    EXPECT_EQ(printed->copyNumber, 0);
    EXPECT_TRUE(printed->copyRemark.isEmpty());
}

TEST_F(ServiceListTest, ClosedConfirmedGoodsAndPrintedInvoicesBeforeEachAction)
{
    enum class V { Allowed, Warned, Refused };
    const struct {
        const char* name;
        int invoice;
        ServiceAction action;
        V verdict;
        const char* says;  // part of the text shown
    } cases[] = {
        // Invoice 2 lies in warehouse 2, closed to a date after it: only an insert passes.
        {"insert beside a closed invoice", 2, ServiceAction::InvoiceInsert, V::Allowed, ""},
        {"change closed", 2, ServiceAction::InvoiceChange, V::Refused, "zaključen"},
        {"delete closed", 2, ServiceAction::InvoiceDelete, V::Refused, "zaključen"},
        {"line insert closed", 2, ServiceAction::LineInsert, V::Refused, "zaključen"},
        {"line change closed", 2, ServiceAction::LineChange, V::Refused, "zaključen"},
        {"line delete closed", 2, ServiceAction::LineDelete, V::Refused, "zaključen"},
        // Invoice 3 is confirmed: view only.
        {"change confirmed", 3, ServiceAction::InvoiceChange, V::Refused, "EOR EOR-1"},
        {"delete confirmed", 3, ServiceAction::InvoiceDelete, V::Refused, "EOR EOR-1"},
        {"line insert confirmed", 3, ServiceAction::LineInsert, V::Refused, "EOR EOR-1"},
        {"line change confirmed", 3, ServiceAction::LineChange, V::Refused, "EOR EOR-1"},
        {"line delete confirmed", 3, ServiceAction::LineDelete, V::Refused, "EOR EOR-1"},
        // Invoice 1 was made from delivery notes: no delete here, service lines may be added.
        {"delete goods invoice", 1, ServiceAction::InvoiceDelete, V::Refused, "Evidenca računov"},
        {"change goods invoice", 1, ServiceAction::InvoiceChange, V::Allowed, ""},
        {"line insert goods invoice", 1, ServiceAction::LineInsert, V::Allowed, ""},
        // Invoice 4 is printed: warned, then the form opens.
        {"change printed", 4, ServiceAction::InvoiceChange, V::Warned, "Delate na lastno odgovornost"},
        {"delete printed", 4, ServiceAction::InvoiceDelete, V::Warned, "Delate na lastno odgovornost"},
        {"line change printed", 4, ServiceAction::LineChange, V::Warned, "Delate na lastno odgovornost"},
    };
    Recorder header, line;
    install(sl::kHeaderForm, header);
    install(sl::kLineForm, line);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto o = open();
        highlightNumber(o->invoices(), c.invoice);
        header.calls.clear();
        line.calls.clear();
        messages_.clear();
        o->press(c.action);
        const std::size_t called = header.calls.size() + line.calls.size();
        EXPECT_EQ(called, c.verdict == V::Refused ? 0u : 1u);
        if (c.verdict == V::Allowed) {
            EXPECT_TRUE(messages_.shown().empty());
            continue;
        }
        ASSERT_EQ(messages_.shown().size(), 1u);
        EXPECT_TRUE(messages_.shown()[0].text.contains(QString::fromUtf8(c.says)))
            << messages_.shown()[0].text.toStdString();
    }
    // The closed date is the invoice's own warehouse's: the list of warehouse 2 changes
    // invoice 4 of warehouse 1 with a warning only, and invoice 2 of warehouse 2 not at all.
    auto o = open(listValues("V", 51, 2));
    highlightNumber(o->invoices(), 4);
    EXPECT_TRUE(o->allows(ServiceAction::InvoiceChange));
    highlightNumber(o->invoices(), 2);
    EXPECT_FALSE(o->allows(ServiceAction::InvoiceChange));
    closeWarehouse(2, kDay - 1);  // opened again: the date as stored now counts
    EXPECT_TRUE(o->allows(ServiceAction::InvoiceChange));
}

// A printed invoice is warned about as the change or delete button or a line button
// receives the focus (the view runs ListController::check on Tab and a click); the press
// of the button checked so opens the form without a second warning, and a closed invoice
// is refused there.
TEST_F(ServiceListTest, TheButtonsTellAPrintedOrClosedInvoiceAsTheyReceiveTheFocusAndOnce)
{
    Recorder header, line;
    install(sl::kHeaderForm, header);
    install(sl::kLineForm, line);
    const struct {
        int invoice;
        bool lines;
        ListAction button;
        ButtonCheck verdict;
        const char* says;
    } cases[] = {
        {4, false, ListAction::Change, ButtonCheck::Passes, "Delate na lastno odgovornost"},
        {4, false, ListAction::Delete, ButtonCheck::Passes, "Delate na lastno odgovornost"},
        {4, true, ListAction::Insert, ButtonCheck::Passes, "Delate na lastno odgovornost"},
        {4, true, ListAction::Change, ButtonCheck::Passes, "Delate na lastno odgovornost"},
        {2, false, ListAction::Change, ButtonCheck::Refused, "zaključen"},
        {2, true, ListAction::Insert, ButtonCheck::Refused, "zaključen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.invoice << " " << c.lines << " " << int(c.button));
        auto o = open();
        highlightNumber(o->invoices(), c.invoice);
        ListController& list = c.lines ? o->lines() : o->invoices();
        header.calls.clear();
        line.calls.clear();
        messages_.clear();
        const int moves = rowFocusMoves(list);
        EXPECT_EQ(list.check(c.button), c.verdict);
        EXPECT_EQ(rowFocusMoves(list) - moves, c.verdict == ButtonCheck::Refused ? 1 : 0);
        ASSERT_EQ(messages_.shown().size(), 1u);
        EXPECT_TRUE(messages_.shown()[0].text.contains(QString::fromUtf8(c.says)));
        list.trigger(c.button, {}, PressCheck::RanOnFocus);
        if (c.verdict == ButtonCheck::Passes) {
            EXPECT_EQ(header.calls.size() + line.calls.size(), 1u);
            EXPECT_EQ(messages_.shown().size(), 1u);
        }
    }
}

TEST_F(ServiceListTest, NewInvoicesNumberInTheKindsSharedSeries)
{
    // A header form that adds the new invoice as the real one does.
    Recorder header;
    header.act = [](WindowContext& c, Request request) {
        if (request != Request::Insert)
            return;
        const auto call = HeaderFormCall::from(c.values);
        ASSERT_TRUE(call);
        platform::data::FileAccess& racuni = *c.data().file(u"RACUNI");
        const bool opened = !racuni.isOpen();
        if (opened) {
            ASSERT_EQ(racuni.open(), platform::data::Status::Ok);
        }
        ASSERT_EQ(invoices::primeInvoiceHeader(racuni, call->invoice, call->enota, shell::globals()),
                  platform::data::Status::Ok);
        if (opened)
            (void)racuni.close();
    };
    install(sl::kHeaderForm, header);
    auto of51 = open(listValues("V", 51, 2));
    auto of50 = open(listValues("V", 50, 1));
    auto again51 = open(listValues("V", 51, 1));   // a second window of the same kind
    of51->press(ServiceAction::InvoiceInsert);     // after goods invoice 1 .. printed 4: 5
    of50->press(ServiceAction::InvoiceInsert);     // kind 50 holds 9 already: 10
    again51->press(ServiceAction::InvoiceInsert);  // the same series, another warehouse: 6
    auto newKind = open(listValues("V", 52, 1));
    newKind->press(ServiceAction::InvoiceInsert);  // the first of its kind: 1

    EXPECT_EQ(sqlRows(QStringLiteral("SELECT VRSTAPROMETA, STEVILKADOKUMENTA, ENOTA FROM RACUNI WHERE "
                                     "VRSTAPRODAJE = 'V' AND STEVILKADOKUMENTA IN (1, 5, 6, 10) OR "
                                     "VRSTAPROMETA = 52 ORDER BY VRSTAPROMETA, STEVILKADOKUMENTA")),
              (QStringList{"50|10|1", "51|1|1", "51|5|2", "51|6|1", "52|1|1"}));
    // Each list shows its new invoice.
    of51->invoices().end();
    EXPECT_EQ(numbers(of51->invoices()).back(), 6);
}

}  // namespace test_servicelist
