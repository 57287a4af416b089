// RegistracijaRacunaFURS from the invoice list's "  REG.FURS": the test before the
// window, the payment method and the send flag, the checks before " POTRDI", and the
// print that follows whatever came of it.

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include "fiscalfixture.h"
#include "invoices/fiscalconfirmation.h"
#include "invoices/invoicecopy.h"
#include "platform/config/paths.h"
#include "platform/ui/calendarpopup.h"
#include "platform/ui/datefield.h"
#include "platform/ui/listfocus.h"

namespace test_fiscalconfirmation {

using invoices::FiscalConfirmation;
using invoices::FiscalConfirmationDialog;
using invoices::InvoiceListKind;
using invoicetest::d;
using platform::ui::Request;
using platform::ui::Response;
using platform::ui::WindowContext;

class FiscalConfirmationTest : public invoicetest::FiscalTest {
protected:
    // The current path map is taken in the initialiser, before the body replaces it; taken later,
    // the destructor would put back this test's own map, pointing into its folder.
    FiscalConfirmationTest() : previousPaths_(platform::currentPathMap())
    {
        platform::setCurrentPathMap(std::make_shared<platform::PathMap>(folder_.path()));
        shell::Globals& g = shell::globals();
        g.Imenik = exchange() + u'/';
        g.RacunZaFurs = exchange() + QStringLiteral("/RacunZaFurs.TXT");
        g.Prikaz = 0;
        g.Konzola = 0;
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function around it
        // and cannot be used in a constructor.
        QFile conf(folder_.file(QStringLiteral("zadaver.conf")));
        EXPECT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write(("[Programs]\nFiscalConsole=" + standIn() + "\nFiscalConsoleTimeout=20\n").toUtf8());
        conf.close();
        add(u"SFNACPL", {{u"NACINPLACILA", QStringLiteral("1")}, {u"OPISPLACILA", QStringLiteral("GOTOVINA")},
                         {u"FURS", std::int64_t{1}}});
        // Both halves of this row matter: the description is longer than the 20 characters the
        // window keeps, and FURS 0 is what clears the send flag when the method is chosen.
        add(u"SFNACPL", {{u"NACINPLACILA", QStringLiteral("2")},
                         {u"OPISPLACILA", QStringLiteral("KARTICA PLAČILNA PREDOLGI OPIS")},
                         {u"FURS", std::int64_t{0}}});
        // The print, recording what it was handed.
        uninstall(invoices::kPrintWindow);
        shell::installWindowProcedure(invoices::kPrintWindow, [this](WindowContext& c, Request, platform::ui::Continuation done) {
            // A missing call is recorded as -1 instead of being dereferenced, so the comparison
            // with 1234 fails in the test rather than crashing here.
            const auto call = invoices::PrintCall::from(c.values);
            printed_.push_back(call ? call->invoice.stevilkaDokumenta : -1);
            copies_.push_back(call ? call->copyNumber : -1);
            // The call is taken out of the context's values before the continuation runs, so
            // nothing that follows can find it there and take it for a new one.
            invoices::PrintCall::forget(c.values);
            if (done)
                done(Response::Completed);
        });
        // With no picker the window's lookup button is disabled, which ConfirmationThenThePrint
        // relies on; the one test that needs a picker installs its own.
        uninstall(invoices::kPaymentMethodPicker);
        // The seller picker: chooses `pickedSeller_`, or is cancelled while that is 0.
        uninstall(invoices::kSellerPicker);
        shell::installWindowProcedure(invoices::kSellerPicker,
                                      [this](WindowContext& c, Request request, platform::ui::Continuation done) {
                                          // Recorded before the choice is made, so cancelled picks
                                          // count too and a test can tell "asked and cancelled"
                                          // from "never asked".
                                          sellerPicks_.push_back(request);
                                          if (pickedSeller_ == 0) {
                                              done(Response::Cancelled);
                                              return;
                                          }
                                          // The response carries no key: the chosen seller is
                                          // handed over as the current record of SFPRODAJ in the
                                          // caller's own context, so the fetch has to succeed
                                          // before Completed is reported.
                                          platform::data::FileAccess& f = *c.data().file(u"SFPRODAJ");
                                          EXPECT_EQ(f.open(), platform::data::Status::Ok);
                                          f.record().clear();
                                          f.record().setInteger(u"SIFRA", pickedSeller_);
                                          EXPECT_EQ(f.fetch(u"SFPRODAJ:SIFRAKLJUC"), platform::data::Status::Ok);
                                          done(Response::Completed);
                                      });
        // Success is the default; a test that wants a failing console calls console() again, which
        // truncates the file and so replaces the whole setting.
        console(QStringLiteral("mode=ok\n"));
    }
    ~FiscalConfirmationTest() override
    {
        closeDialogs();
        platform::setCurrentPathMap(previousPaths_);
    }

    // The console runs in the folder of its settings file (DavParm, in the data folder).
    void console(const QString& settings)
    {
        QFile f(folder_.file(QStringLiteral("zv_fiscal_console.conf")));
        // A failure here leaves only this helper, not the test that called it. The file is closed,
        // and so flushed, when `f` goes out of scope, before the console can be started.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(settings.toUtf8());
    }
    // Hides the base version and moves the working folder to the one console() writes into; tests
    // that build FiscalConfirmation directly pass this, so that their console finds its settings.
    invoices::FiscalSettings settings() const
    {
        invoices::FiscalSettings s = FiscalTest::settings();
        s.console.workingFolder = folder_.path();
        return s;
    }
    // Judged by the arguments file being there. The fixture does not remove it, so once true it
    // stays true for the rest of the test: checks that nothing was sent must come before the first
    // sending.
    bool consoleRan() const { return QFile::exists(folder_.file(QStringLiteral("zv_fiscal_console.args"))); }

    static FiscalConfirmationDialog* dialog()
    {
        // Only a visible window counts, since a closed one may still be among the top-level
        // widgets until it is deleted. The result is null when none is open.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<FiscalConfirmationDialog*>(w); d && d->isVisible())
                return d;
        return nullptr;
    }
    static void closeDialogs()
    {
        // done(0) hides the window, so dialog() no longer finds it and the loop ends; the events
        // are processed in between to let what hangs on the closing run.
        while (FiscalConfirmationDialog* d = dialog()) {
            d->done(0);
            QCoreApplication::processEvents();
        }
    }

    // The list on invoice 1234, and "  REG.FURS" pressed; `ended` once it has all ended.
    void press(OpenList& list, bool& ended)
    {
        // `ended` is captured by reference in the continuation, so the caller's variable must live
        // until the registration is over.
        ended = false;
        list.context->window = &window_;
        // Tests change the invoice by SQL behind the list's back; the refresh brings the row up to
        // date before the registration starts from it.
        list->invoices().refresh();
        // A fatal failure returns from press() alone and the test carries on; it is then stopped
        // by its own checks on `ended` or the window.
        ASSERT_EQ(list->invoices().rowRecord(list->invoices().highlighted()).integer(u"STEVILKADOKUMENTA"), 1234);
        list->registerAtFurs([&ended] { ended = true; });
    }

    QWidget window_;
    int pickedSeller_ = 0;
    std::vector<Request> sellerPicks_;
    std::vector<int> printed_;
    std::vector<int> copies_;
    std::shared_ptr<const platform::PathMap> previousPaths_;
};

TEST_F(FiscalConfirmationTest, ConfirmedInvoiceOnlySaysWhenAndWithWhichEor)
{
    // The time is in hundredths of a second, counted from 1 at midnight: 2898800 / 100 = 28988 s,
    // which is 8 h 3 min 8 s, shown as 08:03.
    runSql("UPDATE racuni SET eor = 'abc-123', eordatum = 42372, eorura = 2898801");  // 05.01.2017 08:03
    auto list = openInvoices(InvoiceListKind::Selection, listValues("V", 51, 1));
    bool ended = false;
    press(list, ended);
    // Checked without waiting: for an invoice that already has its EOR the whole run ends inside
    // press(), after one message and with neither a question, a window nor a print.
    EXPECT_TRUE(ended);
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].title, u" OPOZORILO");
    EXPECT_EQ(messages_.shown()[0].text,
              QStringLiteral(" Ta račun je bil že registriran na FURS ") +
                  platform::Picture::parse(QStringLiteral("@D06.")).format(42372LL).trimmed() +
                  QStringLiteral(" ob 08:03 uri.|| EOR: abc-123"));
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_TRUE(printed_.empty());
    EXPECT_EQ(platform::ui::rowFocusMoves(list->invoices()), 1);  // the focus back on the invoice list
}

TEST_F(FiscalConfirmationTest, NoStopsBeforeTheWindow)
{
    auto list = openInvoices(InvoiceListKind::Toolbar, listValues("V", 51, 1));
    messages_.answer(2);  // "Ne"
    bool ended = false;
    press(list, ended);
    EXPECT_TRUE(ended);
    EXPECT_EQ(messages_.shown()[0].text, u" RAČUN bo poslan v prijavo na FURS ! |");
    // "Ne" is the preselected button, so pressing Enter without reading sends nothing.
    EXPECT_EQ(messages_.shown()[0].defaultButton, 2);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_TRUE(printed_.empty());
    EXPECT_EQ(platform::ui::rowFocusMoves(list->invoices()), 1);  // "Ne": back on the invoice list
}

// The full successful path. The window's confirmation does not finish within the click, so the
// test waits first for the copy window and then, once that is continued, for the end.
TEST_F(FiscalConfirmationTest, ConfirmationThenThePrint)
{
    auto list = openInvoices(InvoiceListKind::Selection, listValues("V", 51, 1));
    messages_.answer(1);  // "Da"
    bool ended = false;
    press(list, ended);
    FiscalConfirmationDialog* d = dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), FiscalConfirmation::kTitle);
    EXPECT_EQ(d->descriptionEntry()->text(), u"GOTOVINA");
    EXPECT_TRUE(d->sendBox()->isChecked());
    EXPECT_FALSE(d->lookupButton()->isEnabled());  // no picker installed
    d->confirmButton()->click();
    // Confirmed: the print follows as a numbered copy, the copy window first (no copy yet: 1).
    invoices::KopijaRacunaDialog* copy = nullptr;
    // The copy window is looked up by the list's context. The assignment inside the condition
    // keeps the pointer that made the wait succeed, for use after it.
    ASSERT_TRUE(waitFor([&copy, &list] { return (copy = invoices::KopijaRacunaDialog::openFor(*list.context)) != nullptr; }));
    EXPECT_FALSE(storedInvoice().text(u"EOR").trimmed().isEmpty());
    EXPECT_EQ(copy->copyNumber()->text().trimmed().toInt(), 1);
    copy->continueButton()->click();
    ASSERT_TRUE(waitFor([&ended] { return ended; }));
    // Comparing the whole vector also proves that there was just one print, not merely that the
    // invoice was printed.
    EXPECT_EQ(printed_, std::vector<int>{1234});
    EXPECT_EQ(copies_, std::vector<int>{1});
    // The list shows the stored payment way.
    EXPECT_EQ(list->invoices().rowRecord(list->invoices().highlighted()).text(u"NACINPLACILA"), u"G");
    // "Prikaz" 0: the question only, no success message.
    EXPECT_EQ(titles(), std::vector<QString>{QStringLiteral(" OBVESTILO")});
}

// The payment date is a date field: F6 and the button beside it open the calendar on
// it, a day chosen is taken as typed; the button follows the entry, and a disabled or
// read-only date takes no calendar.
TEST_F(FiscalConfirmationTest, ThePaymentDateTakesTheCalendarByF6AndItsButtonOnlyWhileItTakesADate)
{
    auto list = openInvoices(InvoiceListKind::Selection, listValues("V", 51, 1));
    messages_.answer(1);  // "Da"
    bool ended = false;
    press(list, ended);
    FiscalConfirmationDialog* d = dialog();
    ASSERT_NE(d, nullptr);
    QList<platform::ui::DateField*> dates;
    // DateField::of gives null for an entry that is no date field, so the other entries drop out
    // and exactly one must be left.
    for (QLineEdit* entry : d->findChildren<QLineEdit*>())
        if (platform::ui::DateField* date = platform::ui::DateField::of(entry))
            dates << date;
    ASSERT_EQ(dates.size(), 1);
    platform::ui::DateField& date = *dates.front();
    ASSERT_TRUE(date.button());
    const auto popUp = [d]() -> platform::ui::CalendarPopupDialog* {
        for (auto* p : d->findChildren<platform::ui::CalendarPopupDialog*>())
            if (p->isVisible())
                return p;
        return nullptr;
    };
    // Only the first case takes a date: enabled and not read-only. The other two each break one of
    // the conditions, so neither alone can be enough.
    const struct {
        bool enabled;
        bool readOnly;
    } cases[] = {{true, false}, {false, false}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.enabled) + std::to_string(c.readOnly));
        const bool takes = c.enabled && !c.readOnly;
        date.entry()->setEnabled(c.enabled);
        date.entry()->setReadOnly(c.readOnly);
        EXPECT_EQ(date.button()->isEnabled(), takes);
        // Read anew on each pass, because the first case changes the date and the later ones must
        // leave that changed text alone.
        const QString before = date.entry()->text();
        QKeyEvent f6(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier);
        // Sent straight to the entry, so the key arrives whether or not the entry has the focus; a
        // disabled entry could not get it from the keyboard.
        QApplication::sendEvent(date.entry(), &f6);
        EXPECT_EQ(popUp() != nullptr, takes);
        // The calendar from F6 is closed before the button's way is tried; left open, popUp()
        // would find it again and the second check would prove nothing.
        if (auto* p = popUp())
            p->reject();
        // Called directly rather than by clicking, so the refusal is tested in the opening itself
        // and not just in the button being disabled.
        date.openButtonCalendar();
        platform::ui::CalendarPopupDialog* p = popUp();
        EXPECT_EQ(p != nullptr, takes);
        if (p) {
            // Every month has a 20th, so the choice works whichever month the calendar opens on,
            // and the date's text must then begin with "20.".
            for (auto* day : p->findChildren<QPushButton*>())
                if (day->text() == QStringLiteral("20"))
                    day->click();
            QApplication::processEvents();
            EXPECT_TRUE(date.entry()->text().startsWith(QStringLiteral("20."))) << date.entry()->text().toStdString();
        } else {
            EXPECT_EQ(date.entry()->text(), before);
        }
    }
    // Cancelling still leads to the print, and `ended` is set only after it; waiting here keeps
    // the continuation from outliving the local variable.
    d->cancelButton()->click();
    ASSERT_TRUE(waitFor([&ended] { return ended; }));
}

// Without a confirmation the print comes at once: no copy window has to be continued before
// `ended` is set, unlike in ConfirmationThenThePrint.
TEST_F(FiscalConfirmationTest, EveryOtherOutcomeIsPrintedToo)
{
    // `before` prepares the data or the console ahead of press(), `act` works on the open window,
    // and a null `says` means that no message is checked.
    struct Case {
        const char* what;
        std::function<void()> before;
        std::function<void(FiscalConfirmationDialog&)> act;
        const char* says;  // the last message
    };
    // The cases run in order on one invoice and build on each other: the second sets seller 8, the
    // third goes back to 7 and blanks the premises. Reordering them would change which check stops
    // the confirmation.
    const Case cases[] = {
        {"cancelled", [] {}, [](FiscalConfirmationDialog& d) { d.cancelButton()->click(); }, nullptr},
        {"seller without tax number", [this] { runSql("UPDATE racuni SET referent = 8"); },
         [](FiscalConfirmationDialog& d) { d.confirmButton()->click(); },
         " Prodajalec(ka) nima ažurirane davčne številke !"},
        {"blank premises", [this] { runSql("UPDATE racuni SET referent = 7, oznakaposlovniprostor = ''"); },
         [](FiscalConfirmationDialog& d) { d.confirmButton()->click(); }, "oznaka poslovnega prostora"},
        {"console fails", [this] {
             // Undoes the blank premises of the case before; seller 7 is still set, so the checks
             // pass and the failing console is the only thing left to stop it.
             runSql("UPDATE racuni SET oznakaposlovniprostor = 'PP1'");
             console(QStringLiteral("mode=exit\ncode=5\n"));
         },
         [](FiscalConfirmationDialog& d) { d.confirmButton()->click(); }, "izhodna koda 5"},
    };
    auto list = openInvoices(InvoiceListKind::Selection, listValues("V", 51, 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        messages_.clear();
        printed_.clear();
        // The question before the window comes up on every pass, so "Da" has to be supplied again.
        messages_.answer(1);
        bool ended = false;
        press(list, ended);
        FiscalConfirmationDialog* d = dialog();
        ASSERT_NE(d, nullptr);
        c.act(*d);
        ASSERT_TRUE(waitFor([&ended] { return ended; }));
        EXPECT_EQ(printed_, std::vector<int>{1234});
        if (c.says) {
            EXPECT_TRUE(messages_.shown().back().text.contains(QString::fromUtf8(c.says)))
                << messages_.shown().back().text.toStdString();
        }
        // The invoice keeps its method B and gets no EOR, even where the console was started and
        // failed. That also lets the next case start, as a stored EOR would end press() with a
        // message.
        EXPECT_TRUE(storedInvoice().text(u"EOR").trimmed().isEmpty());
        EXPECT_EQ(storedInvoice().text(u"NACINPLACILA"), u"B");
    }
}

// Works without the window's widgets, so typing, stepping and ticking are calls, and the state
// after each can be checked directly.
TEST_F(FiscalConfirmationTest, MethodWithoutFursClearsTheBoxTickingItSends)
{
    WindowContext ctx(env_, QStringLiteral("list"));
    const invoices::FiscalCall call{id(), 1, d("24.40"), platform::dayFromCivil(2016, 1, 13)};
    {
        FiscalConfirmation w(ctx, call, settings());
        ASSERT_TRUE(w.open());
        EXPECT_EQ(w.amount, d("24.40"));
        EXPECT_EQ(w.method(), u"1");
        // Part of a description is enough, in either case of letters: "kar" finds "KARTICA ...",
        // and with it method 2.
        EXPECT_EQ(w.typeDescription(QStringLiteral("kar")), platform::ui::TypedName::Found);
        EXPECT_EQ(w.method(), u"2");
        EXPECT_EQ(w.description(), u"KARTICA PLAČILNA PRE");  // cut to 20
        EXPECT_FALSE(w.send());
        EXPECT_EQ(w.check(), FiscalConfirmation::Check::Ok);
        // Two levels: the outer one is filled once the callback has run, the inner one only if
        // something was sent. Hence has_value() on `result` and, separately, on what it holds.
        std::optional<std::optional<invoices::FiscalExchange::Outcome>> result;
        w.confirm([&result](auto outcome) { result = outcome; });
        ASSERT_TRUE(result.has_value());
        EXPECT_FALSE(result->has_value());  // nothing sent
        // Has to stand before the confirmation further down, which does run the console and leaves
        // its arguments file behind.
        EXPECT_FALSE(consoleRan());
        // Up goes back to cash, which sends.
        EXPECT_TRUE(w.stepPrevious());
        EXPECT_EQ(w.method(), u"1");
        EXPECT_TRUE(w.send());
        // No method at all: the check says so.
        w.typeDescription(QString());
        EXPECT_FALSE(w.send());
        EXPECT_EQ(w.check(), FiscalConfirmation::Check::NoMethod);
        EXPECT_EQ(messages_.shown().back().text, u" Način plačila ni določen !");
        // The card again, and the box ticked by hand: sent.
        w.typeDescription(QStringLiteral("KARTICA"));
        // Set after the method, since choosing a method sets the flag from its FURS field and
        // would undo a tick made earlier.
        w.setSend(true);
        // Emptied so that the wait below cannot be satisfied by the result of the first
        // confirmation.
        result.reset();
        w.confirm([&result](auto outcome) { result = outcome; });
        ASSERT_TRUE(waitFor([&result] { return result.has_value(); }));
        EXPECT_EQ(*result, invoices::FiscalExchange::Outcome::Confirmed);
        EXPECT_TRUE(consoleRan());
    }
    EXPECT_FALSE(storedInvoice().text(u"EOR").trimmed().isEmpty());
}

TEST_F(FiscalConfirmationTest, PickedMethodSetsTheSendFlag)
{
    // Stands in for the user picking method 2. As with the sellers, the choice is passed on as the
    // current record of the file, not in the response.
    shell::installWindowProcedure(invoices::kPaymentMethodPicker, [](WindowContext& c, Request request,
                                                                      platform::ui::Continuation done) {
        EXPECT_EQ(request, Request::Select);
        platform::data::FileAccess& f = *c.data().file(u"SFNACPL");
        f.record().clear();
        f.record().setText(u"NACINPLACILA", QStringLiteral("2"));
        EXPECT_EQ(f.fetch(u"SFNACPL:SIFRAKLJUC"), platform::data::Status::Ok);
        done(Response::Completed);
    });
    WindowContext ctx(env_, QStringLiteral("list"));
    FiscalConfirmation w(ctx, {id(), 1, d("24.40"), 0}, settings());
    ASSERT_TRUE(w.open());
    EXPECT_TRUE(w.pickerInstalled());
    w.pick();
    EXPECT_EQ(w.method(), u"2");
    EXPECT_EQ(w.description(), u"KARTICA PLAČILNA PRE");
    // The window opened on method 1, which sends; a method taken from the picker carries its own
    // FURS value over just as a typed one does.
    EXPECT_FALSE(w.send());
}

// An invoice whose seller has no tax number: the sellers are offered; cancelling, or a
// seller without a tax number, sends nothing and changes nothing; a seller with one is
// written to the invoice with the claim and sent.
TEST_F(FiscalConfirmationTest, SellerWithoutTaxNumberIsChosenInTheWindow)
{
    runSql("UPDATE racuni SET referent = 8");
    struct Case {
        const char* what;
        int picked;
        bool taken;
    };
    // The successful case must be last: it writes seller 7 and runs the console, after which
    // neither the check for seller 8 nor the one for no console run could hold.
    const Case cases[] = {{"cancelled", 0, false}, {"seller without a tax number", 8, false}, {"seller 7", 7, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages_.clear();
        sellerPicks_.clear();
        pickedSeller_ = c.picked;
        WindowContext ctx(env_, QStringLiteral("list"));
        // Built anew in each pass and gone at its end, also through `continue`. Only one such
        // window may be open on the workstation, so a surviving one would make the next open()
        // fail.
        FiscalConfirmation w(ctx, {id(), 1, d("24.40"), 0}, settings());
        ASSERT_TRUE(w.open());
        EXPECT_EQ(w.check(), FiscalConfirmation::Check::NoSellerTaxNumber);
        std::optional<bool> taken;
        w.pickSeller([&taken](bool t) { taken = t; });
        ASSERT_TRUE(taken.has_value());
        EXPECT_EQ(sellerPicks_, std::vector<Request>{Request::Select});
        EXPECT_EQ(*taken, c.taken);
        if (!c.taken) {
            EXPECT_EQ(messages_.shown().back().text, u" Prodajalec(ka) nima ažurirane davčne številke !");
            EXPECT_EQ(storedInvoice().integer(u"REFERENT"), 8);
            EXPECT_FALSE(consoleRan());
            continue;
        }
        // The check now passes on the seller held by the window alone; the stored invoice is still
        // the old one.
        EXPECT_EQ(w.check(), FiscalConfirmation::Check::Ok);
        EXPECT_EQ(storedInvoice().integer(u"REFERENT"), 8);  // not before the claim
        std::optional<std::optional<invoices::FiscalExchange::Outcome>> result;
        w.confirm([&result](auto outcome) { result = outcome; });
        ASSERT_TRUE(waitFor([&result] { return result.has_value(); }));
        EXPECT_EQ(*result, invoices::FiscalExchange::Outcome::Confirmed);
        // Seller and tax number are read from the same stored record, which shows that they were
        // written together with the choice and not left from seller 8.
        const platform::data::Record stored = storedInvoice();
        EXPECT_EQ(stored.integer(u"REFERENT"), 7);
        EXPECT_EQ(stored.text(u"DAVCNASTEVPRODAJALCA"), u"11223344");
        EXPECT_FALSE(stored.text(u"EOR").trimmed().isEmpty());
    }
}

// Through the window: " POTRDI", the message, the seller chosen, and the confirmation
// goes on to the print.
TEST_F(FiscalConfirmationTest, ChosenSellerGoesOnWithTheConfirmation)
{
    runSql("UPDATE racuni SET referent = 8");
    pickedSeller_ = 7;
    auto list = openInvoices(InvoiceListKind::Selection, listValues("V", 51, 1));
    messages_.answer(1);  // "Da"
    bool ended = false;
    press(list, ended);
    FiscalConfirmationDialog* d = dialog();
    ASSERT_NE(d, nullptr);
    d->confirmButton()->click();
    invoices::KopijaRacunaDialog* copy = nullptr;
    ASSERT_TRUE(
        waitFor([&copy, &list] { return (copy = invoices::KopijaRacunaDialog::openFor(*list.context)) != nullptr; }));
    EXPECT_EQ(sellerPicks_, std::vector<Request>{Request::Select});
    // All the messages are searched, not just the last, as others may have come after this one by
    // the time the copy window is open.
    EXPECT_TRUE(waitFor([this] {
        const auto shown = messages_.shown();
        return std::any_of(shown.begin(), shown.end(),
                           [](const auto& m) { return m.text == u" Prodajalec(ka) nima ažurirane davčne številke !"; });
    }));
    EXPECT_EQ(storedInvoice().integer(u"REFERENT"), 7);
    EXPECT_FALSE(storedInvoice().text(u"EOR").trimmed().isEmpty());
    copy->continueButton()->click();
    ASSERT_TRUE(waitFor([&ended] { return ended; }));
    EXPECT_EQ(printed_, std::vector<int>{1234});
}

// " POTRDI" checks as the focus reaches it (Tab, a click), before it is pressed: without
// a payment method its message and the focus on the description; a seller without a tax
// number its message and the sellers, a cancelled choice closing the window with nothing
// sent, a chosen seller waiting for the press. A click tells once; the focus coming back
// to the button tells nothing.
TEST_F(FiscalConfirmationTest, ReachingPotrdiChecksTheMethodAndTheSellerAndAClickTellsOnce)
{
    const QString noMethod = QStringLiteral(" Način plačila ni določen !");
    const QString noTaxNumber = QStringLiteral(" Prodajalec(ka) nima ažurirane davčne številke !");
    // Several rounds, since handling one event can post another: a focus change may lead to a
    // check, and that to a message and a further focus change.
    const auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    };
    const auto told = [this](const QString& text) {
        const auto shown = messages_.shown();
        return std::count_if(shown.begin(), shown.end(), [&text](const auto& m) { return m.text == text; });
    };
    runSql("UPDATE racuni SET referent = 8");
    auto list = openInvoices(InvoiceListKind::Selection, listValues("V", 51, 1));
    // The cancelled choice goes first because it leaves the invoice unregistered and with seller
    // 8. Seller 7 ends in a stored EOR, after which press() would only report the earlier
    // registration.
    for (const int seller : {0, 7}) {  // the sellers' choice cancelled, seller 7 chosen
        SCOPED_TRACE(seller);
        messages_.clear();
        sellerPicks_.clear();
        pickedSeller_ = seller;
        messages_.answer(1);  // "Da"
        bool ended = false;
        press(list, ended);
        FiscalConfirmationDialog* d = dialog();
        ASSERT_NE(d, nullptr);
        // Focus events and focusWidget() depend on the window being active, which it may not
        // become by itself in a test run.
        QApplication::setActiveWindow(d);
        settle();
        QLineEdit* description = d->descriptionEntry();
        description->setFocus(Qt::OtherFocusReason);
        description->clear();
        // Marks the entry as edited, as typing would; text changed from code does not count as the
        // user's.
        description->setModified(true);
        d->confirmButton()->setFocus(Qt::TabFocusReason);
        settle();
        EXPECT_EQ(told(noMethod), 1);
        EXPECT_EQ(QApplication::focusWidget(), description);
        QTest::mouseClick(d->confirmButton(), Qt::LeftButton);
        settle();
        // A click both brings the focus and presses the button. The count goes from 1 to 2 and not
        // to 3, so only one of the two reported.
        EXPECT_EQ(told(noMethod), 2);  // the click once
        // This is the focus returning with the window, not the user arriving; the method is still
        // missing, yet the count stays at 2.
        d->confirmButton()->setFocus(Qt::ActiveWindowFocusReason);
        settle();
        EXPECT_EQ(told(noMethod), 2);
        // The method is checked before the seller, so with no method the sellers are not offered,
        // although seller 8 has no tax number.
        EXPECT_TRUE(sellerPicks_.empty());

        // Takes the focus off the button again; setting it on a button that already has it would
        // cause no focus event and so no check.
        description->setFocus(Qt::OtherFocusReason);
        description->setText(QStringLiteral("GOTOVINA"));
        description->setModified(true);
        // Shift+Tab counts as arriving just as Tab does.
        d->confirmButton()->setFocus(Qt::BacktabFocusReason);
        settle();
        EXPECT_EQ(told(noTaxNumber), 1);
        EXPECT_EQ(sellerPicks_.size(), 1u);
        EXPECT_FALSE(consoleRan());
        if (seller == 0) {
            ASSERT_TRUE(waitFor([&ended] { return ended; }));  // closed; the print follows
            EXPECT_EQ(dialog(), nullptr);
            EXPECT_TRUE(storedInvoice().text(u"EOR").trimmed().isEmpty());
            EXPECT_EQ(storedInvoice().integer(u"REFERENT"), 8);
            continue;
        }
        EXPECT_EQ(dialog(), d);  // waits for the press
        d->confirmButton()->click();
        invoices::KopijaRacunaDialog* copy = nullptr;
        ASSERT_TRUE(waitFor(
            [&copy, &list] { return (copy = invoices::KopijaRacunaDialog::openFor(*list.context)) != nullptr; }));
        // The press does not ask again: pick and message each stay at one, as the seller chosen on
        // arrival is kept by the window.
        EXPECT_EQ(sellerPicks_.size(), 1u);
        EXPECT_EQ(told(noTaxNumber), 1);
        EXPECT_EQ(storedInvoice().integer(u"REFERENT"), 7);
        EXPECT_FALSE(storedInvoice().text(u"EOR").trimmed().isEmpty());
        copy->continueButton()->click();
        ASSERT_TRUE(waitFor([&ended] { return ended; }));
    }
}

// Two separate contexts on the same environment, so the refusal cannot come from sharing a
// context. `a` has to stay alive while `b` tries, because it is the open one that stands in the
// way.
TEST_F(FiscalConfirmationTest, SecondWindowOnTheWorkstationDoesNotOpen)
{
    WindowContext first(env_, QStringLiteral("one"));
    WindowContext second(env_, QStringLiteral("two"));
    FiscalConfirmation a(first, {id(), 1, d("24.40"), 0}, settings());
    ASSERT_TRUE(a.open());
    FiscalConfirmation b(second, {id(), 1, d("24.40"), 0}, settings());
    EXPECT_FALSE(b.open());
    EXPECT_TRUE(messages_.shown().back().text.contains(u"že poteka prijava"));
}

}  // namespace test_fiscalconfirmation
