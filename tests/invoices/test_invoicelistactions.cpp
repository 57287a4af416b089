// The invoice lists' print, reports and printed-mark buttons: the copy number proposed
// from the register, the copy window's PREKLIČI, what the print window is handed (by
// value, for one call), the range of the twin, the reports menu's values, and "x-izpis"
// unguarded with its notice.

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "invoicelistfixture.h"
#include "invoices/invoicecopy.h"
#include "invoices/invoicelistactions.h"
#include "platform/report/pass.h"
#include "platform/report/progressdialog.h"
#include "platform/ui/listfocus.h"
#include "support/waiting.h"

namespace test_invoicelistactions {

using invoices::InvoiceId;
using invoices::InvoiceListKind;
using invoices::KopijaRacunaDialog;
using invoices::PrintCall;
using namespace platform::ui;
using namespace invoicetest;

class InvoiceListActionsTest : public InvoiceTest {
protected:
    InvoiceListActionsTest()
    {
        // Kind 51 in warehouse 1: 1 unprinted, 2 printed, 3 printed and confirmed (cash).
        invoice({.number = 1});
        invoice({.number = 2, .printed = kPrinted});
        invoice({.number = 3, .printed = kPrinted, .payment = "G", .zoi = "zoi3", .eor = "eor3", .copy = 0});
        invoice({.unit = 2, .number = 40});  // another warehouse's last number
    }
    ~InvoiceListActionsTest() override
    {
        if (installedPrint_)
            shell::installWindowProcedure(invoices::kPrintWindow, {});
    }

    // A stand-in for the print window: records what it was handed and logs a copy as the
    // print does (RACKOP, and the invoice's copy number).
    void installPrint()
    {
        installedPrint_ = true;
        shell::installWindowProcedure(invoices::kPrintWindow, [this](WindowContext& c, Request, Continuation done) {
            const auto call = PrintCall::from(c.values);
            printed_.push_back(call);
            if (call && call->copyNumber != 0) {
                copy(call->invoice.stevilkaDokumenta, call->copyNumber, call->copyRemark);
                runSql(QStringLiteral("UPDATE RACUNI SET STEVKOPIJA = %1 WHERE STEVILKADOKUMENTA = %2")
                           .arg(call->copyNumber)
                           .arg(call->invoice.stevilkaDokumenta)
                           .toUtf8()
                           .constData());
            }
            done(Response::Completed);
        });
    }

    void copy(int invoice, int number, const QString& remark = {})
    {
        add(u"RACKOP", {{u"ID", std::int64_t{++copies_}},
                        {u"STEVILKADOKUMENTA", std::int64_t{invoice}},
                        {u"STEVILKA", std::int64_t{number}},
                        {u"OPOMBA", remark}});
    }

    OpenList open(InvoiceListKind kind = InvoiceListKind::Selection)
    {
        return openInvoices(kind, listValues("V", 51, 1));
    }

    static void highlightInvoice(invoices::InvoiceList& list, int number)
    {
        for (int r = 0; r < list.invoices().rowCount(); ++r)
            if (list.invoices().rowRecord(r).integer(u"STEVILKADOKUMENTA") == number)
                return list.invoices().highlight(r);
        ADD_FAILURE() << "no invoice " << number;
    }

    static const ListExtraButton* button(invoices::InvoiceList& list, const char* caption)
    {
        for (const ListExtraButton& b : list.declaration().extraButtons)
            if (b.caption == QString::fromUtf8(caption))
                return &b;
        return nullptr;
    }

    static PrintCall call(int number, std::uint16_t copyNumber = 0, const char* remark = "", int rangeTo = 0)
    {
        return {InvoiceId{QStringLiteral("V"), QStringLiteral("F"), 51, number}, 1, copyNumber,
                QString::fromUtf8(remark), rangeTo};
    }

    std::vector<QString> copiesLogged() { return stored(u"RACKOP", u"RACKOP:RACUNKLJUC", u"STEVILKA"); }

    std::vector<std::optional<PrintCall>> printed_;
    bool installedPrint_ = false;
    int copies_ = 0;
};

// A print call as a comparable, printable value.
std::string shownCall(const std::optional<PrintCall>& c)
{
    if (!c)
        return "none";
    return QStringLiteral("%1%2%3 %4 unit %5 copy %6 \"%7\" to %8")
        .arg(c->invoice.vrstaProdaje, c->invoice.oznakaDokumenta)
        .arg(c->invoice.vrstaPrometa)
        .arg(c->invoice.stevilkaDokumenta)
        .arg(c->enota)
        .arg(c->copyNumber)
        .arg(c->copyRemark)
        .arg(c->rangeTo)
        .toStdString();
}

TEST_F(InvoiceListActionsTest, CopyNumberFollowsTheLastCopyOfTheInvoiceNumber)
{
    const struct {
        std::vector<std::pair<int, int>> copies;  // invoice number, copy number
        std::uint16_t proposed;                   // for invoice 3
    } cases[] = {
        {{}, 1},
        {{{2, 5}, {4, 1}}, 1},                    // other numbers do not count
        {{{3, 1}, {3, 2}, {3, 3}}, 4},
        {{{3, 1}, {3, 3}, {4, 9}}, 4},            // after the highest, a gap stays
        {{{3, 65535}}, 65535},                    // never wraps round to 0 (PREKLIČI)
    };
    ASSERT_EQ(file(u"RACKOP").open(), platform::data::Status::Ok);
    for (const auto& c : cases) {
        runSql("DELETE FROM RACKOP");
        for (const auto& [invoice, number] : c.copies)
            copy(invoice, number);
        EXPECT_EQ(invoices::proposedCopyNumber(context_.data(), 3), c.proposed) << c.copies.size();
    }
}

TEST_F(InvoiceListActionsTest, ConfirmedInvoicePrintsAsTheNumberedCopyAndPrekliciPrintsAndLogsNothing)
{
    installPrint();
    copy(3, 1);
    copy(3, 2);
    copy(3, 3);
    auto l = open();
    highlightInvoice(*l, 3);

    std::vector<Response> answers;
    l->printHighlighted([&](Response r) { answers.push_back(r); });
    KopijaRacunaDialog* window = KopijaRacunaDialog::openFor(*l.context);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral(" PRED IZPISOM KOPIJE RAČUNA"));
    EXPECT_EQ(window->invoiceNumber()->text(), QStringLiteral("3"));
    EXPECT_EQ(window->copyNumber()->text(), QStringLiteral("0004"));
    EXPECT_FALSE(window->copyNumber()->isEnabled());
    EXPECT_EQ(window->remark()->maxLength(), 255);
    window->cancelButton()->click();
    EXPECT_EQ(answers, std::vector<Response>{Response::Cancelled});
    EXPECT_TRUE(printed_.empty());
    EXPECT_EQ(copiesLogged(), texts({"1", "2", "3"}));
    EXPECT_EQ(platform::ui::rowFocusMoves(l->invoices()), 1);  // stopped: back on the invoice list

    l->printHighlighted([&](Response r) { answers.push_back(r); });
    window = KopijaRacunaDialog::openFor(*l.context);
    ASSERT_TRUE(window);
    window->remark()->setText(QStringLiteral("Kupec izgubil original"));
    window->continueButton()->click();
    ASSERT_EQ(printed_.size(), 1u);
    EXPECT_EQ(shownCall(printed_[0]), shownCall(call(3, 4, "Kupec izgubil original")));
    EXPECT_EQ(answers.back(), Response::Completed);
    EXPECT_EQ(copiesLogged(), texts({"1", "2", "3", "4"}));
    EXPECT_EQ(platform::ui::rowFocusMoves(l->invoices()), 1);  // printed: the focus is not moved
    // Handed for that call only; the list shows the new copy number.
    EXPECT_FALSE(PrintCall::from(l.context->values));
    EXPECT_EQ(l->invoices().rowRecord(l->invoices().highlighted()).integer(u"STEVKOPIJA"), 4);

    // The next copy is proposed one higher.
    l->printHighlighted();
    window = KopijaRacunaDialog::openFor(*l.context);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->copyNumber()->text(), QStringLiteral("0005"));
    window->close();  // the window's going away is PREKLIČI
    EXPECT_EQ(printed_.size(), 1u);
}

TEST_F(InvoiceListActionsTest, EachPrintIsHandedItsOwnValuesAndAnInvoiceConfirmedMeanwhileIsACopy)
{
    installPrint();
    auto twin = open(InvoiceListKind::Toolbar);
    auto main = open();
    // A numbered copy of 3, a range from 2 in the twin, then ordinary prints of 1 and 2.
    highlightInvoice(*main, 3);
    main->printHighlighted();
    ASSERT_TRUE(KopijaRacunaDialog::openFor(*main.context));
    KopijaRacunaDialog::openFor(*main.context)->continueButton()->click();
    add(u"RACUNI", {{u"VRSTAPRODAJE", QStringLiteral("V")}, {u"OZNAKADOKUMENTA", QStringLiteral("F")},
                    {u"VRSTAPROMETA", std::int64_t{51}}, {u"STEVILKADOKUMENTA", std::int64_t{7}},
                    {u"ENOTA", std::int64_t{1}}});  // added after the twin opened
    highlightInvoice(*twin, 2);
    twin->printRange();
    highlightInvoice(*main, 1);
    main->printHighlighted();
    highlightInvoice(*twin, 2);
    twin->printHighlighted();
    ASSERT_EQ(printed_.size(), 4u);
    EXPECT_EQ(shownCall(printed_[0]), shownCall(call(3, 1)));
    EXPECT_EQ(shownCall(printed_[1]), shownCall(call(2, 0, "", 7)));
    EXPECT_EQ(shownCall(printed_[2]), shownCall(call(1)));
    EXPECT_EQ(shownCall(printed_[3]), shownCall(call(2)));
    EXPECT_EQ(copiesLogged(), texts({"1"}));

    // Confirmed by another station after the list read it: the stored EOR counts.
    runSql("UPDATE RACUNI SET EOR = 'eor1' WHERE STEVILKADOKUMENTA = 1");
    highlightInvoice(*main, 1);
    main->printHighlighted();
    KopijaRacunaDialog* window = KopijaRacunaDialog::openFor(*main.context);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->copyNumber()->text(), QStringLiteral("0001"));
    window->cancelButton()->click();
    EXPECT_EQ(printed_.size(), 4u);
}

TEST_F(InvoiceListActionsTest, ButtonsWaitForTheirWindowsAndTheRangeIsTheTwinsOnly)
{
    uninstall(invoices::kPrintWindow);
    auto main = open();
    auto twin = open(InvoiceListKind::Toolbar);
    for (auto* l : {&main, &twin}) {
        for (const char* caption : {"I&ZPIS    [F5]", " &OSTALO", "e-RAČUN", "XML"}) {
            const ListExtraButton* b = button(**l, caption);
            ASSERT_TRUE(b) << caption;
            EXPECT_FALSE((*l)->invoices().isEnabled(*b)) << caption;
        }
        EXPECT_FALSE(button(**l, "->"));
        ASSERT_TRUE(button(**l, "x-izpis"));
        EXPECT_TRUE((*l)->invoices().isEnabled(*button(**l, "x-izpis")));
        EXPECT_EQ(button(**l, "I&ZPIS    [F5]")->key, Qt::Key_F5);
        EXPECT_EQ(button(**l, " &OSTALO")->key, Qt::Key_F7);
    }
    EXPECT_FALSE(button(*main, "OD ... DO štev."));
    ASSERT_TRUE(button(*twin, "OD ... DO štev."));
    EXPECT_FALSE(twin->invoices().isEnabled(*button(*twin, "OD ... DO štev.")));
    Response answer = Response::None;
    main->printHighlighted([&](Response r) { answer = r; });
    EXPECT_EQ(answer, Response::Cancelled);

    installPrint();
    EXPECT_TRUE(main->invoices().isEnabled(*button(*main, "I&ZPIS    [F5]")));
    EXPECT_TRUE(twin->invoices().isEnabled(*button(*twin, "OD ... DO štev.")));
}

TEST_F(InvoiceListActionsTest, ReportsMenuStartsWithTheHighlightedInvoicesIdentityDateAndCustomer)
{
    std::vector<std::pair<QString, QVariantMap>> started;
    shell::installWindowStarter([&](const QString& procedure, const QVariantMap& values, shell::ProcedureFactory) {
        started.emplace_back(procedure, values);
        return true;
    });
    auto l = open();
    highlightInvoice(*l, 2);
    EXPECT_FALSE(l->invoices().isEnabled(*button(*l, " &OSTALO")));
    EXPECT_FALSE(l->openReportsMenu());
    shell::installEntryProcedure(invoices::ReportsMenuCall::kProcedure, [](WindowContext&) { return nullptr; });
    EXPECT_TRUE(l->invoices().isEnabled(*button(*l, " &OSTALO")));
    EXPECT_TRUE(l->openReportsMenu());
    shell::installEntryProcedure(invoices::ReportsMenuCall::kProcedure, {});
    shell::installWindowStarter({});
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].first, QStringLiteral("OknoMenuIzpRacuni"));
    EXPECT_EQ(invoices::ReportsMenuCall::from(started[0].second),
              (invoices::ReportsMenuCall{2, kDay, 100, QStringLiteral("V"), QStringLiteral("F"), 51}));
    EXPECT_EQ(started[0].second.size(), 6);
}

// "x-izpis" in a window: a pass over the one invoice with its progress window, held at its
// start until the test lets it go or stops it.
class PrintedMarkPassTest : public InvoiceListActionsTest {
protected:
    PrintedMarkPassTest() { platform::report::PassController::holdStartingPasses(true); }
    ~PrintedMarkPassTest() override { platform::report::PassController::holdStartingPasses(false); }

    // The list in the window `host_`, shown.
    OpenList openInWindow()
    {
        host_.show();
        OpenList l = open();
        l.context->window = &host_;
        return l;
    }

    // The progress window of Ne_izpisRacuna's pass, up and holding.
    static platform::report::ProgressDialog* heldPass()
    {
        platform::report::ProgressDialog* found = nullptr;
        testsupport::waitFor(
            [&] {
                found = nullptr;
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<platform::report::ProgressDialog*>(w);
                        d && d->isVisible() && d->pass() &&
                        d->pass()->procedure() == invoices::kClearPrintedMarkProcedure && d->pass()->isHeld())
                        found = d;
                return found != nullptr;
            },
            5000);
        return found;
    }

    // "x-izpis" pressed on invoice `number`; the pass held.
    QPointer<platform::report::ProgressDialog> press(OpenList& l, int number)
    {
        highlightInvoice(*l, number);
        button(*l, "x-izpis")->action(l->invoices());
        return heldPass();
    }

    QString storedMark(int number)
    {
        return sqlRows(
                   QStringLiteral("SELECT DATUMIZPISADOKUMENTA FROM RACUNI WHERE STEVILKADOKUMENTA = %1").arg(number))
            .value(0);
    }

    QWidget host_;  // goes with its windows after the list
};

TEST_F(PrintedMarkPassTest, ClearingThePrintedMarkAsksNothingAndChecksNoSettingOrPeriod)
{
    const QString notice = QStringLiteral("Uporabljeno v sili ... ||Nadaljujte z delom. Zdaj bo šlo ...");
    const struct {
        int number;
        int corrections;
        bool closed;        // the warehouse closed up to the invoices' day
        bool failingWrite;
        const char* title;  // of the one message shown
        const char* printedAfter;  // the stored mark
    } cases[] = {
        {1, 0, false, false, " OBVESTILCE", "0"},  // unprinted stays so, the notice shows
        {2, 0, false, false, " OBVESTILCE", "0"},  // corrections not allowed: cleared all the same
        {2, 1, false, false, " OBVESTILCE", "0"},
        {2, 0, true, false, " OBVESTILCE", "0"},                    // in a closed period too
        {2, 1, false, true, "Record was not updated", "kPrinted"},  // no notice
        {3, 0, false, false, " OBVESTILCE", "0"},                   // confirmed: its prints stay numbered copies
    };
    auto l = openInWindow();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.number << " " << c.corrections << " " << c.closed << " "
                                        << c.failingWrite);
        runSql(QStringLiteral("UPDATE RACUNI SET DATUMIZPISADOKUMENTA = %1 WHERE STEVILKADOKUMENTA IN (2, 3)")
                   .arg(kPrinted)
                   .toUtf8()
                   .constData());
        runSql(QStringLiteral("UPDATE SFENOTE SET PROMETZAKLJUCENDODATUMA = %1")
                   .arg(c.closed ? kDay : 0)
                   .toUtf8()
                   .constData());
        shell::globals().DOVOLJENOSPREMINJANJE = std::uint16_t(c.corrections);
        if (c.failingWrite)
            runSql("CREATE TRIGGER refuse BEFORE UPDATE ON RACUNI BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        messages_.clear();
        const QString before = storedMark(c.number);
        const int focusMoves = platform::ui::rowFocusMoves(l->invoices());
        QPointer<platform::report::ProgressDialog> progress = press(l, c.number);
        ASSERT_TRUE(progress);
        EXPECT_EQ(progress->windowTitle(), u"Processing Records");
        ASSERT_TRUE(progress->findChild<QPushButton*>());
        EXPECT_EQ(progress->findChild<QPushButton*>()->text(), u"Cancel");
        EXPECT_EQ(storedMark(c.number), before);  // nothing written while it holds
        EXPECT_TRUE(messages_.shown().empty());
        progress->pass()->resume();
        // Refilled after the pass, the focus on it.
        ASSERT_TRUE(testsupport::waitFor([&] { return platform::ui::rowFocusMoves(l->invoices()) == focusMoves + 1; }));
        EXPECT_TRUE(!progress || !progress->isVisible());
        if (c.failingWrite)
            runSql("DROP TRIGGER refuse");
        ASSERT_EQ(messages_.shown().size(), 1u);
        EXPECT_EQ(messages_.shown()[0].title, QString::fromUtf8(c.title));
        if (!c.failingWrite) {
            EXPECT_EQ(messages_.shown()[0].text, notice);
        }
        const QString expected =
            QString::fromUtf8(c.printedAfter) == u"kPrinted" ? QString::number(kPrinted) : QStringLiteral("0");
        EXPECT_EQ(storedMark(c.number), expected);
        // The list shows the stored mark.
        EXPECT_EQ(QString::number(l->invoices().rowRecord(l->invoices().highlighted()).day(u"DATUMIZPISADOKUMENTA")),
                  expected);
    }

    // The confirmed invoice, its mark cleared, still prints only as the next logged copy.
    installPrint();
    copy(3, 1);
    highlightInvoice(*l, 3);
    l->printHighlighted();
    KopijaRacunaDialog* window = KopijaRacunaDialog::openFor(*l.context);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->copyNumber()->text(), QStringLiteral("0002"));
    window->continueButton()->click();
    ASSERT_EQ(printed_.size(), 1u);
    EXPECT_EQ(shownCall(printed_[0]), shownCall(call(3, 2)));
    EXPECT_EQ(copiesLogged(), texts({"1", "2"}));
}

// A pass stopped before it began changes and tells nothing; the list is back in front of the
// user. A list closed while its pass holds is neither read again nor given the focus.
TEST_F(PrintedMarkPassTest, AStoppedPassChangesNothingAndAClosedListIsNotReadAgain)
{
    auto l = openInWindow();
    messages_.clear();
    const int focusMoves = platform::ui::rowFocusMoves(l->invoices());
    QPointer<platform::report::ProgressDialog> progress = press(l, 2);
    ASSERT_TRUE(progress);
    progress->reject();  // "Cancel"
    ASSERT_TRUE(testsupport::waitFor([&] { return platform::ui::rowFocusMoves(l->invoices()) == focusMoves + 1; }));
    EXPECT_EQ(storedMark(2), QString::number(kPrinted));
    EXPECT_TRUE(messages_.shown().empty());

    progress = press(l, 2);
    ASSERT_TRUE(progress);
    const int movesBeforeClosing = platform::ui::rowFocusMoves(l->invoices());
    l->close();
    progress->pass()->resume();
    ASSERT_TRUE(testsupport::waitFor([&] { return !messages_.shown().empty(); }));
    EXPECT_EQ(storedMark(2), QStringLiteral("0"));
    EXPECT_EQ(platform::ui::rowFocusMoves(l->invoices()), movesBeforeClosing);  // not read, not focused
}

}  // namespace test_invoicelistactions
