// The invoices of one customer: the option window's proposals and what " Potrdi" and the
// partner list's F9 hand a list (each list its own customer and period), the invoices of
// every sales type, kind and warehouse in key order within the period the store tests,
// the refusal of a printed invoice on every way to the form, the totals as the
// document's amounts, the one-document mode only when a caller hands it, and the print
// of a confirmed invoice as a numbered copy.

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "invoicelistfixture.h"
#include "invoices/amounts.h"
#include "invoices/customerinvoices.h"
#include "invoices/invoicecopy.h"
#include "partners/partnerlist.h"
#include "platform/ui/calendarpopup.h"
#include "platform/ui/listfocus.h"
#include "platform/ui/listview.h"
#include "shell/calledprocedures.h"
#include "shell/procedures.h"

namespace test_customerinvoices {

using invoices::CustomerChoice;
using invoices::CustomerInvoiceList;
using invoices::CustomerInvoiceListView;
using invoices::CustomerInvoicesChoice;
using invoices::KopijaRacunaDialog;
using invoices::PrintCall;
using namespace platform::ui;
using namespace invoicetest;
using platform::DayNumber;
using platform::dayFromCivil;

using Numbers = std::vector<int>;

// Day numbers count days, so the tests reach other dates by adding to these two: kMar1 - 1 is
// 28.02.2026 and kMar31 + 5 is 5 April.
const DayNumber kMar1 = dayFromCivil(2026, 3, 1);
const DayNumber kMar31 = dayFromCivil(2026, 3, 31);

// Runs the option window, the partner list's F9 and the lists without a real window system around
// them. Lists the code starts through the shell land in started_, print calls in printed_, and the
// tests read both back. What the constructor and installPrint() register with the shell holds
// beyond one test, so the destructor takes it out again.
class CustomerInvoicesTest : public InvoiceTest {
protected:
    CustomerInvoicesTest()
    {
        installCalled_ = true;
        invoices::installCustomerInvoiceProcedures();
        // The lists started as windows of their own, each in a fresh context.
        shell::installWindowStarter([this](const QString& procedure, const QVariantMap& values,
                                           shell::ProcedureFactory build) {
            // Each list gets a context of its own with the values handed to it, filled before the
            // factory runs because the factory builds the list from them. The settings are read
            // from the fixture's ini file.
            auto context = std::make_unique<WindowContext>(env_, procedure);
            context->values = values;
            context->settings = platform::Settings(std::make_shared<platform::IniFile>(ini()));
            std::unique_ptr<QWidget> widget(build(*context));
            // A factory that gives no widget makes the start fail and leaves nothing in started_;
            // the new context goes with the local pointer.
            if (!widget)
                return false;
            started_.push_back({std::move(context), std::move(widget)});
            return true;
        });
    }
    // Windows are closed newest first while their contexts still live, and only then freed. The
    // starter and the print procedure capture this fixture, so they must be gone from the shell
    // before the next test starts.
    ~CustomerInvoicesTest() override
    {
        for (auto it = started_.rbegin(); it != started_.rend(); ++it)
            it->widget->close();
        started_.clear();
        shell::installWindowStarter({});
        if (installCalled_)
            shell::installCalledProcedure(partners::kInvoicesOfCustomer, {});
        if (installedPrint_)
            shell::installWindowProcedure(invoices::kPrintWindow, {});
    }

    // An invoice of customer `partner` dated `date`.
    void dated(const char* sales, int kind, int unit, int number, int partner, DayNumber date,
               DayNumber printed = 0, const char* eor = "")
    {
        // The invoice is stored by the base fixture and its date is then written over by SQL. The
        // update matches sales type, kind and number but not the warehouse, so two invoices that
        // differ in the warehouse alone would both get the new date.
        invoice({.sales = sales, .unit = unit, .kind = kind, .number = number, .partner = partner, .printed = printed,
                 .eor = eor});
        runSql(QStringLiteral("UPDATE RACUNI SET DATUMDOKUMENTA = %1 WHERE VRSTAPRODAJE = '%2' AND VRSTAPROMETA = %3 "
                              "AND STEVILKADOKUMENTA = %4")
                   .arg(date)
                   .arg(QString::fromUtf8(sales))
                   .arg(kind)
                   .arg(number)
                   .toUtf8()
                   .constData());
    }

    CustomerInvoiceList& startList(const CustomerInvoicesChoice& choice)
    {
        // Goes the way the program goes: the start procedure calls the installed window starter,
        // which appends to started_, and lastList() picks the list up from there.
        EXPECT_TRUE(invoices::startBrowseRACUNIKupec(choice));
        return lastList();
    }
    CustomerInvoiceList& lastList()
    {
        // Takes the newest started window, so it needs at least one successful start before it.
        // The page is set to 20 rows, more than a test here lists, so that reading by row index
        // sees the whole list and not just one page.
        auto* view = dynamic_cast<CustomerInvoiceListView*>(started_.back().widget.get());
        EXPECT_TRUE(view);
        view->list().invoices().setPageSize(20);
        view->list().invoices().home();
        return view->list();
    }
    // Refers to the same window as lastList(), for tests that work with its fields. The reference
    // stays good when more lists start, since started_ holds the widget by pointer.
    CustomerInvoiceListView& lastView() { return *dynamic_cast<CustomerInvoiceListView*>(started_.back().widget.get()); }

    // Compares the invoice number alone and stops at the first match, so a test that uses it must
    // not list two invoices with the same number. A number that is not on the page fails the test
    // but does not stop it.
    static void highlight(CustomerInvoiceList& list, int number)
    {
        for (int r = 0; r < list.invoices().rowCount(); ++r)
            if (list.invoices().rowRecord(r).integer(u"STEVILKADOKUMENTA") == number)
                return list.invoices().highlight(r);
        ADD_FAILURE() << "no invoice " << number;
    }

    // Sales type, kind, warehouse and number of each row.
    static std::vector<QString> rows(ListController& list)
    {
        // One text per row, such as "V 51 1 2" for sales type V, kind 51, warehouse 1, number 2.
        // The sales type is trimmed so that padding does not count in the comparison.
        std::vector<QString> out;
        for (int r = 0; r < list.rowCount(); ++r) {
            const auto& rec = list.rowRecord(r);
            out.push_back(QStringLiteral("%1 %2 %3 %4")
                              .arg(rec.text(u"VRSTAPRODAJE").trimmed())
                              .arg(rec.integer(u"VRSTAPROMETA"))
                              .arg(rec.integer(u"ENOTA"))
                              .arg(rec.integer(u"STEVILKADOKUMENTA")));
        }
        return out;
    }

    void installPrint()
    {
        // Stands in for the print window: it keeps what the caller handed and answers Completed at
        // once, so the caller's continuation has already run when the print call returns. The flag
        // tells the destructor to remove it.
        installedPrint_ = true;
        shell::installWindowProcedure(invoices::kPrintWindow, [this](WindowContext& c, Request, Continuation done) {
            printed_.push_back(PrintCall::from(c.values));
            done(Response::Completed);
        });
    }

    // Members are destroyed in reverse order, so the widget goes before the context it was built
    // on. Swapping the two would leave the widget with a dead context while it is being destroyed.
    struct Started {
        std::unique_ptr<WindowContext> context;
        std::unique_ptr<QWidget> widget;
    };
    // In the order of starting: the first list at index 0, the newest at the back.
    std::vector<Started> started_;
    // An entry without a value means that the print window was called but found no print call in
    // its context.
    std::vector<std::optional<PrintCall>> printed_;
    bool installCalled_ = false;
    bool installedPrint_ = false;
};

// The proposal comes from the shell's globals when the window opens. Each date that is 0 is
// replaced on its own: with 20 May as the day, a missing start becomes 1 May and a missing end
// becomes 20 May.
TEST_F(CustomerInvoicesTest, OptionWindowProposesTheLastChoiceAndPotrdiStartsAListOfThatMomentAndStaysOpen)
{
    // The third row shows that a start date survives next to a replaced end date, and that the
    // code of a partner who is no longer stored is still proposed, just without a name.
    const struct {
        std::uint32_t lastPartner;
        DayNumber from, to;
        std::uint32_t partner;
        QString partnerName;
        DayNumber wantFrom, wantTo;
    } cases[] = {
        {0, 0, 0, 0, {}, dayFromCivil(2026, 5, 1), dayFromCivil(2026, 5, 20)},          // nothing chosen yet
        {100, kMar1, kMar31, 100, QStringLiteral("Kupec Prvi"), kMar1, kMar31},         // the last choice
        {999, kMar1, 0, 999, QString(), kMar1, dayFromCivil(2026, 5, 20)},              // a partner that is gone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastPartner);
        // The globals are set before open(), which reads them; a new choice per row keeps one
        // proposal from reaching the next.
        shell::Globals& g = shell::globals();
        g.OdSifreStranke = c.lastPartner;
        g.OdDatuma = c.from;
        g.DoDatuma = c.to;
        // The proposed warehouse follows this global, so all three rows expect warehouse 2 with
        // its name.
        g.OSNOVNAENOTA = 2;
        WindowContext context(env_, QStringLiteral("choice"));
        CustomerChoice choice(context);
        ASSERT_TRUE(choice.open(dayFromCivil(2026, 5, 20)));
        EXPECT_EQ(choice.partner(), c.partner);
        EXPECT_EQ(choice.partnerName(), c.partnerName);
        EXPECT_EQ(choice.from(), c.wantFrom);
        EXPECT_EQ(choice.to(), c.wantTo);
        EXPECT_EQ(choice.warehouse(), 2);
        EXPECT_EQ(choice.warehouseName(), QStringLiteral("Trgovina"));
    }

    // A typed code shows its name or none; the partner's name waits for a warehouse.
    WindowContext context(env_, QStringLiteral("choice"));
    CustomerChoice choice(context);
    ASSERT_TRUE(choice.open());
    choice.typePartner(300);
    EXPECT_EQ(choice.partnerName(), QStringLiteral("Kupec Neplačnik"));
    // Warehouse 9 does not exist, so the partner's name cannot be entered and the attempt beeps
    // once. With warehouse 1 the same attempt goes through.
    choice.typeWarehouse(9);
    EXPECT_EQ(choice.warehouseName(), QString());
    EXPECT_FALSE(choice.partnerNameEntered());
    EXPECT_EQ(choice.beeps(), 1);
    choice.typeWarehouse(1);
    EXPECT_TRUE(choice.partnerNameEntered());

    // " Potrdi" twice: two lists, each with the choice of its moment.
    choice.setFrom(kMar1);
    choice.setTo(kMar31);
    ASSERT_TRUE(choice.confirm());
    // The second confirmation changes only the partner. If a list shared the option window's
    // state, the first one would now show 100 instead of the 300 it was started with.
    choice.typePartner(100);
    ASSERT_TRUE(choice.confirm());
    ASSERT_EQ(started_.size(), 2u);
    EXPECT_EQ(CustomerInvoicesChoice::of(started_[0].context->values),
              (CustomerInvoicesChoice{300, kMar1, kMar31, 1, std::nullopt}));
    EXPECT_EQ(CustomerInvoicesChoice::of(started_[1].context->values),
              (CustomerInvoicesChoice{100, kMar1, kMar31, 1, std::nullopt}));
}

// A name typed into a code field is looked up as that name when the code is left: one
// takes its code, several take the first and open the picker on it (cancelled: the first
// stays), none stays shown with no code.
TEST_F(CustomerInvoicesTest, ANameTypedIntoACodeFieldIsLookedUpAsThatName)
{
    shell::globals().OdSifreStranke = 100;
    const QString procedure = invoices::customerinvoices::kChoiceProcedure;
    // The option window is built straight from its installed factory, so started_ stays empty and
    // the test owns the window.
    const shell::ProcedureFactory* start = shell::installedProcedure(procedure);
    ASSERT_TRUE(start && *start);
    WindowContext context(env_, procedure);
    std::unique_ptr<QWidget> window((*start)(context));
    ASSERT_TRUE(window);
    // The picker is found as a visible dialog among the application's top-level windows; a null
    // result means that no picker came up.
    auto openPicker = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
                return dialog;
        return static_cast<QDialog*>(nullptr);
    };
    // The same window serves all rows, one after the other, so each lookup also has to replace
    // what the previous one left. In the second row the code ends up empty while the name field
    // keeps the typed text.
    const struct {
        const QString& codeField;
        const char* nameField;
        const char* typed;
        const char* code;
        const char* name;
        bool picker;
    } cases[] = {
        {shell::handover::OdSifreStranke, "SFPARTN:NAZIV", "Kupec N", "300", "Kupec Neplačnik", false},
        {shell::handover::OdSifreStranke, "SFPARTN:NAZIV", "Nikogar", "", "Nikogar", false},
        {shell::handover::OdSifreStranke, "SFPARTN:NAZIV", "Kupec e", "200", "Kupec e-račun", true},
        {shell::handover::EnotaVnos, "SFENOTE:NAZIV", "Trg", "2", "Trgovina", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QLineEdit* code = window->findChild<QLineEdit*>(c.codeField);
        QLineEdit* name = window->findChild<QLineEdit*>(QString::fromUtf8(c.nameField));
        ASSERT_TRUE(code && name);
        // The name goes into the code field, not into the name field. setText() alone does not
        // count as leaving the field, so the Tab press is sent and editingFinished emitted by
        // hand.
        code->setText(QString::fromUtf8(c.typed));
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(code, &tab);
        emit code->editingFinished();
        // Queued work has to run before the picker is looked for, or a picker that opens from the
        // event loop would be missed.
        QApplication::processEvents();
        QDialog* picker = openPicker();
        EXPECT_EQ(picker != nullptr, c.picker);
        if (picker) {
            // Cancelling must not undo the lookup: the code and name of the first match are
            // checked after the picker has gone.
            picker->reject();
            QApplication::processEvents();
        }
        EXPECT_EQ(code->text(), QString::fromUtf8(c.code));
        EXPECT_EQ(name->text(), QString::fromUtf8(c.name));
    }
}

// Rows come by sales type, kind and warehouse ascending, and within these by number descending:
// invoice 2 stands before invoice 1. Both ends of the period belong to it, as invoices 1 and 4,
// dated on its first and last day, are listed.
TEST_F(CustomerInvoicesTest, EverySalesTypeKindAndWarehouseInKeyOrderWithinThePeriodTheStoreTests)
{
    dated("V", 51, 1, 1, 100, kMar1);
    dated("V", 51, 1, 2, 100, kMar1 + 10);
    dated("V", 51, 2, 3, 100, kMar1 + 5);
    dated("V", 50, 1, 4, 100, kMar31);
    dated("M", 51, 1, 5, 100, kMar1 + 3);
    dated("V", 51, 1, 6, 100, kMar1 - 1);    // before the period
    dated("V", 51, 1, 7, 100, kMar31 + 1);   // after it
    dated("V", 51, 1, 8, 200, kMar1 + 2);    // another customer
    // In the second row both limits fall on an invoice: number 3 is dated kMar1 + 5 and number 2
    // kMar1 + 10. The reversed period must give an empty list, not an error and not the days
    // between.
    const struct {
        DayNumber from, to;
        std::vector<QString> rows;
    } cases[] = {
        {kMar1, kMar31, texts({"M 51 1 5", "V 50 1 4", "V 51 1 2", "V 51 1 1", "V 51 2 3"})},
        {kMar1 + 5, kMar1 + 10, texts({"V 51 1 2", "V 51 2 3"})},
        {kMar31, kMar1, {}},  // a period that ends before it starts
        {kMar31 + 40, kMar31 + 50, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from - kMar1);
        // The choice names warehouse 1, yet the expected rows include invoice 3 of warehouse 2:
        // the warehouse handed over does not narrow the list.
        CustomerInvoiceList& list = startList({100, c.from, c.to, 1, std::nullopt});
        EXPECT_EQ(rows(list.invoices()), c.rows);
        if (!c.rows.empty()) {
            EXPECT_EQ(list.invoices().cellText(0, 12).trimmed(), QStringLiteral("Kupec Prvi"));
        }
        // No invoice here has lines, so the totals count none, and an empty list must show zero as
        // well.
        EXPECT_EQ(list.totals().lines, 0);
    }
    // Thirteen columns, none sorts by a click; the locator jumps by sales type.
    CustomerInvoiceList& list = lastList();
    EXPECT_EQ(list.declaration().columns.size(), 13u);
    for (const ListColumn& c : list.declaration().columns)
        EXPECT_TRUE(c.sortKey.isEmpty()) << c.heading.toStdString();
    list.setPeriod(kMar1, kMar31);
    EXPECT_EQ(list.invoices().rowCount(), 5);
    // The list starts on the M invoice, so the key V has to move the highlight to pass.
    ASSERT_TRUE(list.invoices().locatorKey(QChar(u'V')));
    EXPECT_EQ(list.invoices().rowRecord(list.invoices().highlighted()).text(u"VRSTAPRODAJE"), QStringLiteral("V"));
    // KUPEC sorts by the customer's name: one customer, so in the order of adding, both
    // ways; the customer and the period still hold.
    ASSERT_TRUE(list.invoices().sortByColumn(12));
    list.invoices().home();
    const std::vector<QString> added = texts({"V 51 1 1", "V 51 1 2", "V 51 2 3", "V 50 1 4", "M 51 1 5"});
    EXPECT_EQ(rows(list.invoices()), added);
    ASSERT_TRUE(list.invoices().sortByColumn(12));
    list.invoices().home();
    EXPECT_EQ(rows(list.invoices()), std::vector<QString>(added.rbegin(), added.rend()));
    // "&Dodaj" and "&IZBERI" are there, never enabled.
    EXPECT_TRUE(list.invoices().isAvailable(ListAction::Insert));
    EXPECT_FALSE(list.invoices().isEnabled(ListAction::Insert));
    for (const ListExtraButton& b : list.declaration().extraButtons) {
        if (b.caption == u"&IZBERI") {
            EXPECT_FALSE(list.invoices().isEnabled(b));
        }
    }
}

// Invoice 2 lies five days after March and invoice 3 belongs to the other customer, so the numbers
// shown tell at once which customer and period a list is using.
TEST_F(CustomerInvoicesTest, EachListKeepsItsOwnCustomerAndPeriodAndALaterF9LeavesAnOpenListAlone)
{
    dated("V", 51, 1, 1, 100, kMar1);
    dated("V", 51, 1, 2, 100, kMar31 + 5);
    dated("V", 51, 1, 3, 200, kMar1 + 1);
    // The procedure the partner list calls on F9, as the fixture's constructor installed it.
    const platform::ui::WindowProcedure* f9 = shell::calledProcedure(partners::kInvoicesOfCustomer);
    ASSERT_TRUE(f9);
    // The partner list hands its partner and period in its own values; a stale
    // one-document flag there is no caller's hand-over.
    WindowContext partnerList(env_, QStringLiteral("BrowseSFPARTN"));
    // Plays one F9 press: hands over partner and period, waits for the answer and returns the list
    // that started. The procedure must take its values out of the partner list's context again, or
    // a later call could find them there. The returned pointer outlasts further starts.
    auto pressF9 = [&](std::uint32_t partner, DayNumber from, DayNumber to) {
        partnerList.values.insert(invoices::customerinvoices::kOdSifreStranke, qulonglong{partner});
        partnerList.values.insert(invoices::customerinvoices::kOdDatuma, qlonglong{from});
        partnerList.values.insert(invoices::customerinvoices::kDoDatuma, qlonglong{to});
        partnerList.values.insert(invoices::invoicelist::kFilterDokumenta, 1);
        partnerList.values.insert(invoices::invoicelist::kStevilkaDokumenta, 3);
        Response answer = Response::None;
        (*f9)(partnerList, Request::None, [&](Response r) { answer = r; });
        EXPECT_EQ(answer, Response::Completed);
        EXPECT_FALSE(partnerList.values.contains(invoices::customerinvoices::kOdSifreStranke));
        return &lastList();
    };
    // Had the stale flag been obeyed, this list would look for document 3, which customer 100 does
    // not have; it shows invoice 1 of the period instead.
    CustomerInvoiceList* first = pressF9(100, kMar1, kMar31);
    EXPECT_EQ(numbers(first->invoices()), Numbers{1});
    CustomerInvoiceList* second = pressF9(200, kMar1, kMar31 + 10);
    EXPECT_EQ(numbers(second->invoices()), Numbers{3});
    EXPECT_EQ(first->choice().partner, 100u);
    EXPECT_EQ(first->choice().enota, 1);  // the main warehouse

    // A period field changes its own list only; the dates stay the next proposal.
    first->setPeriod(kMar1, kMar31 + 10);
    EXPECT_EQ(numbers(first->invoices()), (Numbers{2, 1}));
    EXPECT_EQ(shell::globals().DoDatuma, kMar31 + 10);
    // A start in April would drop invoices 1 and 3 if the lists read the global dates when
    // refreshed. Both keep their rows, since each reads its own choice.
    shell::globals().OdDatuma = kMar31 + 1;
    first->invoices().refresh();
    second->invoices().refresh();
    EXPECT_EQ(numbers(first->invoices()), (Numbers{2, 1}));
    EXPECT_EQ(numbers(second->invoices()), Numbers{3});
    EXPECT_EQ(second->choice().from, kMar1);

    // The period fields of the window read the list again from the top.
    CustomerInvoiceListView& view = lastView();
    EXPECT_EQ(view.fromField()->text(), QStringLiteral("01.03.2026"));
    // setText() clears the field's modified mark, so the mark is set by hand to make the text
    // count as typed. The new end, 28 February, is one day before the start of the period and
    // empties the list.
    view.toField()->setText(QStringLiteral("28.02.2026"));
    view.toField()->setModified(true);
    emit view.toField()->editingFinished();
    EXPECT_EQ(second->choice().to, kMar1 - 1);
    EXPECT_TRUE(second->invoices().isEmpty());
}

// The period strip: F6 in a date, as its button, opens the calendar on it and the day
// chosen reads the list again; Enter in a date left as it was moves on.
TEST_F(CustomerInvoicesTest, F6InThePeriodStripOpensTheCalendarAndEnterMovesOn)
{
    const auto press = [](QWidget* to, int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(to, &event);
        QApplication::processEvents();
    };
    const auto popUp = []() -> CalendarPopupDialog* {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* d = qobject_cast<CalendarPopupDialog*>(w); d && d->isVisible())
                return d;
        return nullptr;
    };
    dated("V", 51, 1, 1, 100, kMar1);
    dated("V", 51, 1, 2, 100, kMar31 + 5);
    // The one-document number is left unset, so the period applies: invoice 2, dated 5 April, is
    // missing until the end date moves.
    CustomerInvoicesChoice choice;
    choice.partner = 100;
    choice.enota = 1;
    choice.from = kMar1;
    choice.to = kMar31;
    CustomerInvoiceList& list = startList(choice);
    EXPECT_EQ(numbers(list.invoices()), Numbers{1});
    CustomerInvoiceListView& view = lastView();
    // Qt gives a widget the keyboard focus only in an active window, so the view is shown and
    // activated before the focus is set.
    view.show();
    QApplication::setActiveWindow(&view);

    // The date was not edited, so Enter has nothing to read again and only has to leave the field.
    view.fromField()->setFocus(Qt::OtherFocusReason);
    press(view.fromField(), Qt::Key_Return);
    EXPECT_NE(view.focusWidget(), view.fromField());

    view.toField()->setFocus(Qt::OtherFocusReason);
    press(view.toField(), Qt::Key_F6);
    CalendarPopupDialog* calendar = popUp();
    ASSERT_NE(calendar, nullptr);
    // The calendar opens on the field's own date. Six steps to the right from 31 March give 6
    // April, one day past invoice 2, which then joins the list.
    EXPECT_EQ(calendar->popup().selected(), kMar31);
    for (int day = 0; day < 6; ++day)
        press(calendar, Qt::Key_Right);
    press(calendar, Qt::Key_Return);
    EXPECT_EQ(list.choice().to, kMar31 + 6);
    EXPECT_EQ(numbers(list.invoices()), (Numbers{2, 1}));
}

// With a document number handed over, every warehouse and kind that has this number is shown and
// the period no longer counts: the second invoice 2 is dated kMar31 + 90. Without one, the period
// drops it, and warehouse 1 with invoice 1 comes before warehouse 2.
TEST_F(CustomerInvoicesTest, OneDocumentOnlyWhenTheCallerHandsIt)
{
    dated("V", 51, 1, 1, 100, kMar1);
    dated("V", 51, 2, 2, 100, kMar1);
    dated("V", 50, 1, 2, 100, kMar31 + 90);
    EXPECT_EQ(numbers(startList({100, kMar1, kMar31, 1, 2}).invoices()), (Numbers{2, 2}));
    EXPECT_EQ(numbers(startList({100, kMar1, kMar31, 1, std::nullopt}).invoices()), (Numbers{1, 2}));
}

// Invoice 1 is not printed and invoice 2 is. Changing and deleting a printed invoice must stop
// before the header form, whichever way the call comes, while viewing it stays allowed.
TEST_F(CustomerInvoicesTest, APrintedInvoiceIsRefusedByButtonEnterAndDelAndWhenPrintedMeanwhile)
{
    dated("V", 51, 1, 1, 100, kMar1);
    dated("V", 51, 1, 2, 100, kMar1 + 1, kPrinted);
    struct Call {
        Request request;
        std::optional<invoices::HeaderFormCall> call;
    };
    std::vector<Call> calls;
    uninstall(invoices::kHeaderForm);
    shell::installWindowProcedure(invoices::kHeaderForm, [&](WindowContext& context, Request request,
                                                             Continuation done) {
        // The call is read before it is forgotten. Forgetting it clears the hand-over from the
        // context, so the next case cannot pick up the call of the previous one.
        calls.push_back({request, invoices::HeaderFormCall::from(context.values)});
        invoices::HeaderFormCall::forget(context.values);
        done(Response::Completed);
    });
    CustomerInvoiceList& list = startList({100, kMar1, kMar31, 1, std::nullopt});
    const QString refused = invoices::customerinvoices::kPrintedRefused;
    // The three entries to the form: the view's button call, a list action as a key starts it, and
    // the list's own form call. Each has to carry the refusal.
    enum class Way { Button, Trigger, Form };
    const struct {
        int number;
        Request request;
        Way way;
        bool called;
    } cases[] = {
        {1, Request::Change, Way::Button, true},   {1, Request::Delete, Way::Trigger, true},
        {2, Request::Change, Way::Button, false},  {2, Request::Change, Way::Trigger, false},  // Enter
        {2, Request::Delete, Way::Trigger, false},                                                // Del
        {2, Request::Delete, Way::Form, false},    {2, Request::View, Way::Button, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.number << " " << int(c.request) << " " << int(c.way));
        calls.clear();
        messages_.clear();
        highlight(list, c.number);
        switch (c.way) {
        case Way::Button: list.callHeaderForm(c.request); break;
        case Way::Trigger:
            // Whatever is not Change is sent as Delete here, so the table may pair View only with
            // the other two ways.
            list.invoices().trigger(c.request == Request::Change ? ListAction::Change : ListAction::Delete);
            break;
        case Way::Form: list.invoices().callForm(c.request); break;
        }
        // Exactly one of the two happens: the form is called without a message, or one message is
        // shown and the form is not called.
        ASSERT_EQ(calls.size(), c.called ? 1u : 0u);
        if (c.called) {
            EXPECT_EQ(calls[0].request, c.request);
            ASSERT_TRUE(calls[0].call);
            EXPECT_EQ(calls[0].call->invoice.stevilkaDokumenta, c.number);
            // The form tests it again in the transaction that writes.
            EXPECT_EQ(calls[0].call->printed, invoices::PrintedInvoices::Refused);
        }
        ASSERT_EQ(messages_.shown().size(), c.called ? 0u : 1u);
        if (!c.called) {
            EXPECT_EQ(messages_.shown()[0].text, refused);
            EXPECT_EQ(messages_.shown()[0].title, u" OPOZORILO");
        }
    }
    // Printed by another station after the list read it: the stored invoice counts.
    highlight(list, 1);
    runSql(QStringLiteral("UPDATE RACUNI SET DATUMIZPISADOKUMENTA = %1 WHERE STEVILKADOKUMENTA = 1")
               .arg(kPrinted)
               .toUtf8()
               .constData());
    calls.clear();
    list.invoices().trigger(ListAction::Change);
    EXPECT_TRUE(calls.empty());
}

// "&Spremeni" and "&Briši" refuse a printed invoice as they receive the focus (the view
// runs ListController::check on Tab and a click): told once, the focus back to the list.
TEST_F(CustomerInvoicesTest, APrintedInvoiceIsRefusedAsTheChangeOrDeleteButtonReceivesTheFocus)
{
    dated("V", 51, 1, 1, 100, kMar1);
    dated("V", 51, 1, 2, 100, kMar1 + 1, kPrinted);
    uninstall(invoices::kHeaderForm);
    shell::installWindowProcedure(invoices::kHeaderForm, [](WindowContext& context, Request, Continuation done) {
        invoices::HeaderFormCall::forget(context.values);
        done(Response::Cancelled);
    });
    CustomerInvoiceList& list = startList({100, kMar1, kMar31, 1, std::nullopt});
    for (const int number : {1, 2}) {
        for (const ListAction button : {ListAction::Change, ListAction::Delete}) {
            SCOPED_TRACE(testing::Message() << number << " " << int(button));
            highlight(list, number);
            messages_.clear();
            // The counter of focus moves runs on through the cases, so it is read before the check
            // and only the difference counts: one move back to the rows on a refusal, none
            // otherwise.
            const int moves = rowFocusMoves(list.invoices());
            const bool printed = number == 2;
            EXPECT_EQ(list.invoices().check(button), printed ? ButtonCheck::Refused : ButtonCheck::Passes);
            EXPECT_EQ(rowFocusMoves(list.invoices()) - moves, printed ? 1 : 0);
            ASSERT_EQ(messages_.shown().size(), printed ? 1u : 0u);
            if (printed) {
                EXPECT_EQ(messages_.shown()[0].text, invoices::customerinvoices::kPrintedRefused);
            }
        }
    }
}

// The list, its lines, its delivery notes and its totals hang together: moving the highlight alone
// has to bring all of them to the other invoice.
TEST_F(CustomerInvoicesTest, TotalsAreTheDocumentsAmountsWithTheLinesAndNotesOfTheHighlightedInvoice)
{
    dated("V", 51, 1, 1, 100, kMar1);
    dated("V", 51, 1, 2, 100, kMar1 + 1);
    line(51, 1, 1, "3", "10", "10", "22");  // 27.00 and 32.94
    // Lines whose values, each rounded to cents, would miss the invoice's total.
    for (int p = 1; p <= 3; ++p)
        line(51, 2, p, "1", "0.3333", "0", "22");
    link(51, 2, 77, "Ana");
    CustomerInvoiceList& list = startList({100, kMar1, kMar31, 1, std::nullopt});
    // Invoice 1: 3 x 10 less 10 % is 27.00, and 22 % on top gives 32.94. Invoice 2: three lines of
    // 0.3333 add up to 0.9999, so 1.00 net and 1.219878, so 1.22 gross. Rounding each line first
    // would give 0.99 and 1.23.
    const struct {
        int number;
        int lines;
        const char* net;
        const char* gross;
        std::vector<QString> notes;
    } cases[] = {
        {1, 1, "27.00", "32.94", {}},
        {2, 3, "1.00", "1.22", texts({"Ana"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        highlight(list, c.number);
        const invoices::InvoiceTotals& t = list.totals();
        EXPECT_EQ(t.lines, c.lines);
        // The sums are rounded only here, for the comparison with the amounts in cents.
        EXPECT_EQ(t.net.rounded(2), d(c.net));
        EXPECT_EQ(t.gross.rounded(2), d(c.gross));
        EXPECT_EQ(list.lines().rowCount(), c.lines);
        EXPECT_EQ(columnText(list.deliveryNotes(), 2), c.notes);
    }
    // The totals under the lines take no focus.
    CustomerInvoiceListView& view = lastView();
    for (const char* name : {"postavk", "brezDDV", "zDDV"}) {
        auto* label = view.findChild<QLabel*>(QString::fromUtf8(name));
        ASSERT_TRUE(label) << name;
        EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
    }
}

// Invoice 1 has neither a print date nor a confirmation and prints straight away with copy number
// 0. Invoice 2 has both, so the copy window comes first.
TEST_F(CustomerInvoicesTest, AConfirmedInvoiceAsksTheCopyNumberAndPrekliciPrintsAndLogsNothing)
{
    installPrint();
    dated("V", 51, 1, 1, 100, kMar1);
    dated("V", 51, 2, 2, 100, kMar1 + 1, kPrinted, "eor-2");
    CustomerInvoiceList& list = startList({100, kMar1, kMar31, 1, std::nullopt});
    WindowContext& context = *started_.back().context;

    highlight(list, 1);
    list.printHighlighted();
    EXPECT_FALSE(KopijaRacunaDialog::openFor(context));
    ASSERT_EQ(printed_.size(), 1u);
    EXPECT_EQ(printed_[0]->invoice.stevilkaDokumenta, 1);
    EXPECT_EQ(printed_[0]->copyNumber, 0);

    // The answer arrives through the continuation only when the copy window is closed, so it is
    // collected in a vector that outlives the call.
    highlight(list, 2);
    std::vector<Response> answers;
    list.printHighlighted([&](Response r) { answers.push_back(r); });
    KopijaRacunaDialog* window = KopijaRacunaDialog::openFor(context);
    ASSERT_TRUE(window);
    window->cancelButton()->click();
    EXPECT_EQ(answers, std::vector<Response>{Response::Cancelled});
    EXPECT_EQ(printed_.size(), 1u);
    // Giving up must leave no record of a copy, otherwise the next print would not be number 1.
    EXPECT_TRUE(stored(u"RACKOP", u"RACKOP:IDKLJUC", u"ID").empty());

    list.printHighlighted([&](Response r) { answers.push_back(r); });
    window = KopijaRacunaDialog::openFor(context);
    ASSERT_TRUE(window);
    window->continueButton()->click();
    ASSERT_EQ(printed_.size(), 2u);
    EXPECT_EQ(printed_[1]->invoice.stevilkaDokumenta, 2);
    // The print call carries warehouse 2 of the invoice itself, although the list was started with
    // warehouse 1.
    EXPECT_EQ(printed_[1]->enota, 2);
    EXPECT_EQ(printed_[1]->copyNumber, 1);
    EXPECT_EQ(answers.back(), Response::Completed);
}

}  // namespace test_customerinvoices
