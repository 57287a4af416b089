// The transfer from the note lists' "  PRENOS V RAČUN": the refusals before the window,
// the settings window " PRENOS V RAČUNE" (what it proposes and shows, the kind picker
// over the invoice kinds, the date warnings, the two check boxes kept in "SPLOŠNO"),
// the invoice picker of the customer's invoices of the kind, the success message and
// the print hand-over, and that "Prekliči" or a failure prints nothing.

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>

#include "delivery/invoicetransferwindow.h"
#include "delivery/notecancel.h"
#include "invoices/invoicelist.h"
#include "platform/ui/calendarpopup.h"
#include "platform/ui/datefield.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listfocus.h"
#include "transferfixture.h"

namespace test_invoicetransferwindow {

using namespace transfertest;
using namespace platform::ui;
using delivery::InvoiceChoice;
using delivery::TransferSettings;

class TransferWindowTest : public TransferTest {
protected:
    TransferWindowTest()
    {
        for (const QString& name : {delivery::transfer::kSettingsWindow, delivery::transfer::kPicker,
                                    invoices::kPrintWindow, QStringLiteral("IzborVRPROMEFilter")})
            uninstall(name);
        delivery::installInvoiceTransfer();
        // 0 means no kind is set; the window is then expected to propose kind 51.
        shell::globals().VRSTAPROMETARACUN = 0;
        // An age limit of 8 lets an invoice be dated back to today - 7; today - 8 already brings
        // the warning.
        shell::globals().STAROSTRACUNA = 8;
        shell::globals().DniValuteFirme = 0;
        shell::globals().DOVOLJENOSPREMINJANJE = 0;
        shell::globals().Stevilcenje = QStringLiteral("C");
        noteWithLines(1, 1, 2);         // customer 100, with a contract of 30 days
        noteWithLines(1, 2, 1, 400);    // customer 400, 15 days of his own
        // Note 3 carries the transferred mark from the start, which makes it the one that press(3)
        // sees refused.
        note({.number = 3, .transferred = 1});
        // One note is marked before any transfer runs, so a check that nothing was written has to
        // expect one mark, not zero.
        transferredBefore_ = 1;
        list_ = openNotes(delivery::NoteListKind::Selection, listValues("V", 31, 1));
        // Under NotTransferred note 3 would not be listed; with All, press() can reach all three
        // notes.
        list_->choose(delivery::NoteChoice::All);
    }

    // Highlights note `number` and presses "  PRENOS V RAČUN".
    void press(int number)
    {
        ListController& notes = list_->notes();
        for (int r = 0; r < notes.rowCount(); ++r)
            if (notes.rowRecord(r).integer(u"STEVILKADOKUMENTA") == number)
                notes.highlight(r);
        // If no row has the number, the highlight stays where it was, and the button would act on
        // another note. A failed ASSERT here leaves only press(), not the calling test, so callers
        // still check window() themselves before using it.
        ASSERT_EQ(notes.rowRecord(notes.highlighted()).integer(u"STEVILKADOKUMENTA"), number);
        for (const ListExtraButton& b : notes.declaration().extraButtons)
            if (b.caption == delivery::transfer::kButton) {
                // The action is called directly, past the button, so a disabled button would go
                // unnoticed without this check.
                ASSERT_TRUE(notes.isEnabled(b));
                b.action(notes);
                return;
            }
        FAIL() << "no transfer button";
    }
    // Null when no settings window is open on the list's context, which is how the tests see that
    // it closed or never opened.
    TransferSettings* window() { return TransferSettings::topmost(*list_.context); }

    // A recording stand-in of the print window.
    void installPrint()
    {
        shell::installWindowProcedure(invoices::kPrintWindow, [this](WindowContext& context, Request,
                                                                      Continuation done) {
            // The call is read here, during the opening, because the context holds it only for
            // that long; after the transfer the values no longer contain one.
            printed_.push_back(invoices::PrintCall::from(context.values));
            if (done)
                done(Response::Completed);
        });
    }
    // The invoice picker answers with invoice (V, F, kind, number) in the RACUNI buffer.
    void pickerPicks(int kind, int number, Response answer = Response::Completed)
    {
        // A later call replaces the earlier answer, so one test can run through several picks with
        // the same window open.
        shell::installWindowProcedure(delivery::transfer::kPicker, [this, kind, number, answer](
                                                                       WindowContext& context, Request request,
                                                                       Continuation done) {
            // The customer and the kind come from the context values the window sets for the
            // picker; they are kept so that a test can check which invoices were offered.
            pickerCalls_.push_back({request, context.values.value(delivery::transfer::kCustomerValue).toInt(),
                                    context.values.value(delivery::transfer::kKindValue).toInt()});
            // The choice travels back in the record buffer of RACUNI and not in the response, so
            // the buffer must be filled before done is called.
            platform::data::Record& r = context.data().file(u"RACUNI")->record();
            r.clear();
            // The buffer is filled even when the answer is Cancelled. A cancelled pick therefore
            // shows that the response decides, not what lies in the buffer.
            invoices::InvoiceId{QStringLiteral("V"), QStringLiteral("F"), std::uint16_t(kind), number}.setInto(r);
            done(answer);
        });
    }

    OpenList list_;
    // One entry per opening of the print window; an empty optional means it was opened without a
    // print call in its values.
    std::vector<std::optional<invoices::PrintCall>> printed_;
    struct PickerCall {
        Request request;
        int customer;
        int kind;
    };
    std::vector<PickerCall> pickerCalls_;
};

TEST_F(TransferWindowTest, ARefusedNoteOpensNoWindow)
{
    press(3);
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{
                           {QStringLiteral("OPOZORILO"), QStringLiteral(" Dobavnica je bila že prenesena v račun !")}}));
}

TEST_F(TransferWindowTest, TheWindowProposesAndShowsTheTransfer)
{
    const platform::DayNumber today = platform::today();
    // Another mark is set beforehand so that the test can see it replaced by F while the window is
    // open and put back on cancel.
    list_.context->values.insert(QStringLiteral("GLO:OznakaSfvrpromDokumenta"), QStringLiteral("I"));
    press(1);
    TransferSettings* w = window();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->customer(), 100u);
    EXPECT_EQ(w->customerName(), u"Kupec Prvi");
    EXPECT_EQ(w->kind(), 51);  // the setting 0 is read as 51
    EXPECT_EQ(w->kindDescription(), u"Račun");
    EXPECT_EQ(w->warehouse(), 1);
    EXPECT_EQ(platform::clipped(w->warehouseName()), u"Glavno skladišče");
    EXPECT_TRUE(w->contractShown());
    EXPECT_EQ(w->mode(), delivery::TransferMode::NewInvoice);
    EXPECT_EQ(w->datumRacuna(), today);
    // The payment date is the invoice date plus the days of the contract: today + 30 for customer
    // 100.
    EXPECT_EQ(w->datumPlacila(), today + 30);
    // The service date is proposed from the note's own date, not from today.
    EXPECT_EQ(w->datumStoritve(), kAfter);
    EXPECT_EQ(w->nacinPlacila(), u"B");
    EXPECT_TRUE(w->predplacilo().isZero());
    EXPECT_TRUE(w->datesEnabled());
    // An existing invoice keeps its own dates, so switching the mode turns the date entries off,
    // and switching back turns them on again.
    w->setMode(delivery::TransferMode::ExistingInvoice);
    EXPECT_FALSE(w->datesEnabled());
    w->setMode(delivery::TransferMode::NewInvoice);
    // The kind picker offers the invoice kinds in this context only, while the window is open.
    EXPECT_EQ(list_.context->values.value(QStringLiteral("GLO:OznakaSfvrpromDokumenta")).toString(), u"F");
    w->cancel();
    EXPECT_EQ(list_.context->values.value(QStringLiteral("GLO:OznakaSfvrpromDokumenta")).toString(), u"I");

    // Customer 400: his own 15 days, no contract hint.
    press(2);
    ASSERT_TRUE(window());
    // Without a contract the customer's own 15 days count, giving today + 15.
    EXPECT_EQ(window()->datumPlacila(), today + 15);
    EXPECT_FALSE(window()->contractShown());
    window()->cancel();
}

TEST_F(TransferWindowTest, ANewInvoiceIsReportedPrintedAndTheListReadAgain)
{
    installPrint();
    bool refreshed = false;
    press(1);
    // Hooked in only after press(), so highlighting the note and opening the window cannot set the
    // flag.
    list_->notes().changed = [&refreshed] { refreshed = true; };
    ASSERT_TRUE(window());
    // D is not cash, so no fiscal confirmation follows and the success message is the only one
    // shown.
    window()->setNacinPlacila(QStringLiteral("D"));
    window()->proceed();
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{
                           {QStringLiteral(" OBVESTILO"), QStringLiteral("Dobavnica je prenesena na nov račun štev. 1.")}}));
    ASSERT_EQ(printed_.size(), 1u);
    ASSERT_TRUE(printed_[0]);
    // The table held no invoice before, so the new one of kind 51 gets number 1.
    EXPECT_EQ(printed_[0]->invoice, (invoices::InvoiceId{QStringLiteral("V"), QStringLiteral("F"), 51, 1}));
    EXPECT_EQ(printed_[0]->enota, 1);
    EXPECT_FALSE(invoices::PrintCall::from(list_.context->values));  // held for the one call
    EXPECT_TRUE(refreshed);
    EXPECT_EQ(platform::ui::rowFocusMoves(list_->notes()), 1);  // back on the note list
    // The row shows that the payment way chosen in the window and the proposed date reached the
    // invoice.
    EXPECT_EQ(sql("SELECT nacinplacila, datumdokumenta FROM racuni"),
              QStringList{QStringLiteral("D|%1").arg(platform::today())});
    EXPECT_EQ(sql("SELECT prenosnaracun FROM dokument WHERE stevilkadokumenta = 1"), QStringList{QStringLiteral("1")});
}

// A cash invoice goes to the fiscal confirmation first; whatever comes of it (here the
// window cannot open: the workstation has no fiscal settings), the invoice is printed.
TEST_F(TransferWindowTest, ACashInvoiceIsPrintedAfterItsConfirmationWhateverCameOfIt)
{
    installPrint();
    press(1);
    ASSERT_TRUE(window());
    // G is cash, which is what sends the transfer through the fiscal confirmation before the
    // print.
    window()->setNacinPlacila(QStringLiteral("G"));
    window()->proceed();
    EXPECT_EQ(window(), nullptr);
    // The order matters: the transfer is reported first, and only then does the confirmation say
    // why it cannot start. By that time the invoice is already written.
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[0].second, u"Dobavnica je prenesena na nov račun štev. 1.");
    EXPECT_TRUE(shown()[1].second.startsWith(u"Predhodnih podatkov računa za prijavo na FURS"))
        << shown()[1].second.toStdString();
    ASSERT_EQ(printed_.size(), 1u);
    EXPECT_EQ(printed_[0]->invoice, (invoices::InvoiceId{QStringLiteral("V"), QStringLiteral("F"), 51, 1}));
}

TEST_F(TransferWindowTest, TheCheckBoxesAreKeptAndSayWhetherToPrintAndReadAgain)
{
    installPrint();
    bool refreshed = false;
    press(1);
    list_->notes().changed = [&refreshed] { refreshed = true; };
    ASSERT_TRUE(window());
    // With nothing stored yet, both boxes start checked.
    EXPECT_TRUE(window()->print());
    EXPECT_TRUE(window()->refresh());
    window()->setPrint(false);
    window()->setRefresh(false);
    // The transfer itself goes through; only the print and the reading again are left out.
    window()->proceed();
    EXPECT_TRUE(printed_.empty());
    EXPECT_FALSE(refreshed);
    // A second Settings object over the ini file reads what was really stored, not a value
    // remembered by the window.
    platform::Settings kept(std::make_shared<platform::IniFile>(ini()));
    EXPECT_EQ(kept.readText(QStringLiteral("SPLOŠNO"), QStringLiteral("IzpisRacunaPoPrenosuDob"), QString(), 5), u"0");
    EXPECT_EQ(kept.readText(QStringLiteral("SPLOŠNO"), QStringLiteral("OsvezitevPoPrenosuDob"), QString(), 5), u"0");
    // The next transfer proposes them so.
    press(2);
    ASSERT_TRUE(window());
    EXPECT_FALSE(window()->print());
    EXPECT_FALSE(window()->refresh());
    window()->cancel();
}

TEST_F(TransferWindowTest, ListsFollowWhatTheTransferWroteWithoutTheRefreshSetting)
{
    installPrint();
    // With note 2 marked as transferred, note 1 is the only row under NotTransferred, so its
    // transfer must leave that list empty.
    runSql("UPDATE dokument SET prenosnaracun = 1 WHERE stevilkadokumenta = 2");
    // The invoice list of the kind, open in a window of its own before the transfer.
    WindowContext invoiceWindow(env_, QStringLiteral("list"));
    shell::DocumentContext{QStringLiteral("V"), QStringLiteral("F"), 51, QString(), 1}.copyInto(invoiceWindow.values);
    invoices::InvoiceList invoiceList(invoiceWindow, invoices::InvoiceListKind::Selection);
    ASSERT_TRUE(invoiceList.open());
    ListController& invoices = invoiceList.invoices();
    // The list is read while there are no invoices, so the row found at the end can only come from
    // followChanges().
    EXPECT_TRUE(invoices.isEmpty());
    list_->choose(delivery::NoteChoice::NotTransferred);
    ListController& notes = list_->notes();
    ListController& lines = list_->lines();
    ASSERT_EQ(numbers(notes), std::vector<int>{1});
    ASSERT_EQ(lines.rowCount(), 2);

    press(1);
    ASSERT_TRUE(window());
    // With the setting off nothing reads the lists at once; they are only marked stale.
    window()->setRefresh(false);
    window()->proceed();
    ASSERT_EQ(sql("SELECT stevilkadokumenta FROM racuni"), QStringList{QStringLiteral("1")});

    // What each list's view does when it is shown and can be used.
    EXPECT_TRUE(notes.stale());
    EXPECT_TRUE(invoices.stale());
    // followChanges() reads a stale list again and returns true when it did. The calls must come
    // before the row checks below, which would otherwise see the old rows.
    EXPECT_TRUE(notes.followChanges());
    EXPECT_TRUE(invoices.followChanges());

    // The note left the notes not transferred: no note, none of its lines, and no button
    // that acts on a note or a line.
    EXPECT_TRUE(notes.isEmpty());
    EXPECT_TRUE(lines.isEmpty());
    for (ListAction a : {ListAction::Insert, ListAction::Change, ListAction::Delete})
        EXPECT_FALSE(lines.isEnabled(a)) << int(a);
    // Checked for each extra button of the line list, since without a note there is no line to act
    // on and no note to add one to.
    for (const ListExtraButton& b : lines.declaration().extraButtons)
        EXPECT_FALSE(lines.isEnabled(b)) << b.caption.toStdString();
    for (const ListExtraButton& b : notes.declaration().extraButtons) {
        if (b.caption == delivery::transfer::kButton) {
            EXPECT_FALSE(notes.isEnabled(b)) << b.caption.toStdString();
        }
    }
    EXPECT_FALSE(notes.isEnabled(ListAction::Change));

    // The invoice list shows the new invoice.
    ASSERT_EQ(invoices.rowCount(), 1);
    EXPECT_EQ(invoices.rowRecord(0).integer(u"STEVILKADOKUMENTA"), 1);
}

TEST_F(TransferWindowTest, TheViewOffersTheModesAndPaymentWaysInTitledRowsAndTakesTheClickedOnes)
{
    press(1);
    TransferSettings* w = window();
    ASSERT_TRUE(w);
    // The view takes shared ownership; kept also holds the settings alive after cancel(), while
    // the view still refers to them.
    auto kept = std::static_pointer_cast<TransferSettings>(w->shared_from_this());
    delivery::TransferSettingsView view(kept);
    struct Row {
        QString title;
        std::vector<QString> captions;
        // The button ids run on from this value in the order of the captions: modes from 1,
        // payment ways from 0. So the second mode has id 1 + 1 = 2 and the second payment way 0 +
        // 1 = 1.
        int firstId;
    };
    const Row rows[] = {
        {QStringLiteral("Način prenosa"), {QStringLiteral(" Nov račun"), QStringLiteral(" Obstoječi račun")}, 1},
        {QStringLiteral("Način plačila"),
         {QStringLiteral("Brezgotovinsko"), QStringLiteral("Gotovinsko"), QStringLiteral("Dobropis")},
         0},
    };
    // The boxes are compared by position, so the mode must come before the payment way in the
    // view.
    const auto boxes = view.findChildren<QGroupBox*>();
    ASSERT_EQ(boxes.size(), 2);
    for (int b = 0; b < 2; ++b) {
        SCOPED_TRACE(rows[b].title.toStdString());
        EXPECT_EQ(boxes[b]->title(), rows[b].title);
        EXPECT_TRUE(boxes[b]->toolTip().isEmpty());
        const auto* group = boxes[b]->findChild<QButtonGroup*>();
        ASSERT_TRUE(group);
        const auto radios = boxes[b]->findChildren<QRadioButton*>();
        ASSERT_EQ(radios.size(), qsizetype(rows[b].captions.size()));
        for (qsizetype i = 0; i < radios.size(); ++i) {
            EXPECT_EQ(radios[i]->text(), rows[b].captions[std::size_t(i)]);
            EXPECT_EQ(group->id(radios[i]), rows[b].firstId + int(i));
        }
    }
    // Button 1 is Gotovinsko and stores G; button 2 below is Dobropis and stores D. The clicks go
    // through the view and the result is read from the settings behind it.
    boxes[1]->findChildren<QRadioButton*>()[1]->click();
    EXPECT_EQ(w->nacinPlacila(), u"G");
    boxes[1]->findChildren<QRadioButton*>()[2]->click();
    EXPECT_EQ(w->nacinPlacila(), u"D");
    boxes[0]->findChildren<QRadioButton*>()[1]->click();
    EXPECT_EQ(w->mode(), delivery::TransferMode::ExistingInvoice);
    w->cancel();
}

// The three dates are date fields: F6 and the button beside each open the calendar
// while the dates of a new invoice are asked for; for an existing invoice they are off,
// their buttons disabled, and neither opens a calendar.
TEST_F(TransferWindowTest, TheDatesOpenTheCalendarByF6AndTheirButtonsOnlyForANewInvoice)
{
    press(1);
    TransferSettings* w = window();
    ASSERT_TRUE(w);
    auto kept = std::static_pointer_cast<TransferSettings>(w->shared_from_this());
    delivery::TransferSettingsView view(kept);
    view.show();
    QList<DateField*> dates;
    // DateField::of() gives null for an entry that is not a date field, which leaves out the
    // window's other line edits.
    for (QLineEdit* entry : view.findChildren<QLineEdit*>())
        if (DateField* date = DateField::of(entry))
            dates << date;
    ASSERT_EQ(dates.size(), 3);
    // Looks for a visible dialog, because one that was closed can still be a child of the view for
    // a while.
    const auto popUp = [&view]() -> CalendarPopupDialog* {
        for (auto* d : view.findChildren<CalendarPopupDialog*>())
            if (d->isVisible())
                return d;
        return nullptr;
    };
    // The new invoice comes first, then the existing one, on the same view, so the second round
    // also shows that fields which worked before are turned off.
    const struct {
        int mode;  // the radio button of the transfer's mode
        bool takes;
    } cases[] = {{0, true}, {1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        view.findChildren<QGroupBox*>()[0]->findChildren<QRadioButton*>()[c.mode]->click();
        for (DateField* date : dates) {
            ASSERT_TRUE(date->button());
            EXPECT_EQ(date->button()->isEnabled(), c.takes);
            QKeyEvent f6(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier);
            // sendEvent() delivers the key before it returns, so the calendar can be looked for
            // straight away.
            QApplication::sendEvent(date->entry(), &f6);
            EXPECT_EQ(popUp() != nullptr, c.takes);
            // The calendar opened by F6 must be closed first; otherwise the check after the button
            // would find it and pass without the button having done anything.
            if (CalendarPopupDialog* d = popUp())
                d->reject();
            // Called directly and not by a click, so for an existing invoice the field itself has
            // to refuse, not just its disabled button.
            date->openButtonCalendar();
            EXPECT_EQ(popUp() != nullptr, c.takes);
            if (CalendarPopupDialog* d = popUp())
                d->reject();
            // Lets work queued by the closed calendars run before the next field is tried.
            QApplication::processEvents();
        }
    }
    w->cancel();
}

TEST_F(TransferWindowTest, CancelWritesAndPrintsNothing)
{
    installPrint();
    press(1);
    ASSERT_TRUE(window());
    window()->cancel();
    EXPECT_EQ(window(), nullptr);
    EXPECT_TRUE(printed_.empty());
    EXPECT_TRUE(shown().empty());
    expectNothingWritten();
    EXPECT_EQ(platform::ui::rowFocusMoves(list_->notes()), 1);  // not confirmed: back on the note list too
}

TEST_F(TransferWindowTest, AFailedTransferShowsItsMessageAndPrintsNothing)
{
    installPrint();
    // The trigger below needs the table racprome to exist, so the files are created before the
    // transfer would do it.
    createInvoiceFiles();
    // Note 1 has two lines and only the second is refused. The invoice and the first line may
    // already be inserted by then, so finding nothing written shows that the transfer is undone as
    // a whole.
    runSql("CREATE TRIGGER refuse BEFORE INSERT ON racprome WHEN NEW.vhodpostavkadokumenta = 2 "
           "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    press(1);
    ASSERT_TRUE(window());
    window()->proceed();
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].first, u"Opozorilo");
    EXPECT_TRUE(shown()[0].second.startsWith(u" Dodajanje podatkov postavk dobavnice"));
    EXPECT_TRUE(printed_.empty());
    expectNothingWritten();
}

TEST_F(TransferWindowTest, TheKindIsPickedAmongTheInvoiceKindsAndAMissingOneIsRefused)
{
    int kind = 50;
    QString markOffered;
    shell::installWindowProcedure(QStringLiteral("IzborVRPROMEFilter"), [&](WindowContext& context, Request,
                                                                             Continuation done) {
        // Read while the picker is being asked, since the mark has its value for the picker only
        // as long as the settings window is open.
        markOffered = context.values.value(QStringLiteral("GLO:OznakaSfvrpromDokumenta")).toString();
        platform::data::Record& r = context.data().file(u"SFVRPROM")->record();
        r.setInteger(u"VRSTAPROMETA", kind);
        done(Response::Completed);
    });
    press(1);
    TransferSettings* w = window();
    ASSERT_TRUE(w);
    w->pickKind();
    EXPECT_EQ(markOffered, u"F");
    EXPECT_EQ(w->kind(), 50);
    EXPECT_EQ(w->kindDescription(), u"Račun 50");
    kind = 52;  // no such invoice kind
    // An unknown kind is accepted by the picking and just leaves the description empty; the
    // refusal comes only at proceed().
    w->pickKind();
    EXPECT_TRUE(w->kindDescription().isEmpty());
    w->proceed();
    EXPECT_EQ(window(), w);  // stays open
    EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{
                           {QString(), QStringLiteral("Ni vrste prometa pri razknjiženju zaloge")}}));
    expectNothingWritten();
    kind = 50;
    // The same window goes on after the refusal: with kind 50 picked again, proceed() writes the
    // invoice under that kind.
    w->pickKind();
    w->proceed();
    EXPECT_EQ(sql("SELECT vrstaprometa, stevilkadokumenta FROM racuni"), QStringList{QStringLiteral("50|1")});
}

TEST_F(TransferWindowTest, TheDatesOfANewInvoiceAreWarnedAbout)
{
    press(1);
    TransferSettings* w = window();
    ASSERT_TRUE(w);
    const platform::DayNumber today = platform::today();
    const QString tooOld = delivery::transfer::kTooOld;
    const QString swapped = delivery::transfer::kSwapped;
    // Each row gives an invoice date, a service date and the warning expected; an empty text means
    // the dates pass.
    const struct {
        platform::DayNumber invoice;
        platform::DayNumber service;
        QString warning;
    } cases[] = {
        {today, kAfter, {}},
        {today - 7, std::min(today - 7, kAfter), {}},      // today minus (8 - 1) passes
        {today - 8, std::min(today - 8, kAfter), tooOld},  // today minus 8 is too old
        {kAfter - 1, kAfter - 1, tooOld},                  // before the note's date
        {today, today + 1, swapped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.invoice);
        // Without clearing, a case would also see the warnings of the cases before it.
        messages_.clear();
        w->setDatumRacuna(c.invoice);
        w->setDatumStoritve(c.service);
        // Returns true when a warning was shown. The window stays open either way, which lets the
        // loop try the next dates on it.
        const bool warned = w->proceedFocused();
        EXPECT_EQ(warned, !c.warning.isEmpty());
        if (warned) {
            EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{{QStringLiteral(" OPOZORILO"), c.warning}}));
        }
    }
    // An existing invoice's dates are neither taken nor tested.
    w->setDatumRacuna(kAfter - 5);
    w->setMode(delivery::TransferMode::ExistingInvoice);
    messages_.clear();
    EXPECT_FALSE(w->proceedFocused());
    EXPECT_TRUE(shown().empty());
    w->cancel();
}

TEST_F(TransferWindowTest, AnExistingInvoiceIsPickedAmongTheCustomersOfTheKind)
{
    invoice("V", 51, 4, 1, 100, kAfter, "eor-1");            // confirmed
    invoice("V", 51, 5, 1, 100, kBefore);                    // closed
    invoice("V", 51, 6, 2, 100, kAfter);                     // may take it
    runSql("UPDATE racuni SET datumizpisadokumenta = 5 WHERE stevilkadokumenta = 6");  // printed
    installPrint();
    // A null message stands for a pick that ends without any text: invoice 6 could take the note,
    // but the picker is cancelled.
    const struct {
        int number;
        Response answer;
        const char* message;
    } refused[] = {
        {4, Response::Completed, " Račun štev. 4 je že registriran na FURS (EOR: eor-1)"},
        {5, Response::Completed, " Dokument je že zaključen"},
        {6, Response::Cancelled, nullptr},
    };
    press(1);
    TransferSettings* w = window();
    ASSERT_TRUE(w);
    w->setMode(delivery::TransferMode::ExistingInvoice);
    for (const auto& c : refused) {
        SCOPED_TRACE(c.number);
        messages_.clear();
        // Installed anew for each row, as the picked number and the answer are fixed when the
        // procedure is installed.
        pickerPicks(51, c.number, c.answer);
        w->proceed();
        // A refused or cancelled pick must leave the same window open, so that another invoice can
        // be chosen.
        EXPECT_EQ(window(), w);  // stays open
        if (c.message) {
            ASSERT_EQ(shown().size(), 1u);
            EXPECT_TRUE(shown()[0].second.startsWith(QString::fromUtf8(c.message))) << shown()[0].second.toStdString();
        } else {
            EXPECT_TRUE(shown().empty());
        }
    }
    ASSERT_FALSE(pickerCalls_.empty());
    EXPECT_EQ(pickerCalls_.back().request, Request::Select);
    EXPECT_EQ(pickerCalls_.back().customer, 100);
    EXPECT_EQ(pickerCalls_.back().kind, 51);
    // The three invoices set up at the start are counted as already there.
    expectNothingWritten(3);

    // A printed one is taken after the warning.
    messages_.clear();
    // The same invoice 6 as in the last refused row, this time with a completed answer.
    pickerPicks(51, 6);
    w->setPredplacilo(d("2"));
    w->proceed();
    EXPECT_EQ(window(), nullptr);
    // The invoice is paid in cash: its fiscal confirmation comes first (here it cannot
    // start), then the print.
    ASSERT_EQ(shown().size(), 3u);
    EXPECT_TRUE(shown()[0].second.startsWith(u" Izpisanega računa ni priporočljivo spreminjati"));
    EXPECT_EQ(shown()[1].second, u"Dobavnica je prenesena na obstoječi račun štev. 6.");
    EXPECT_TRUE(shown()[2].second.startsWith(u"Predhodnih podatkov računa za prijavo na FURS"));
    ASSERT_EQ(printed_.size(), 1u);
    EXPECT_EQ(printed_[0]->invoice.stevilkaDokumenta, 6);
    EXPECT_EQ(printed_[0]->enota, 2);  // the invoice's own warehouse
    EXPECT_EQ(sql("SELECT predplacilo FROM racuni WHERE stevilkadokumenta = 6"), QStringList{QStringLiteral("700")});
}

// --- the picker ---------------------------------------------------------------------------

class InvoicePickerTest : public TransferTest {
protected:
    InvoicePickerTest()
    {
        invoice("V", 51, 1, 1, 100, kAfter);
        invoice("V", 51, 2, 2, 100, kAfter + 1);
        invoice("V", 51, 3, 1, 100, kAfter + 2);
        invoice("V", 50, 4, 1, 100, kAfter);   // another kind
        invoice("M", 51, 5, 1, 100, kAfter);   // another sales type
        invoice("V", 51, 6, 1, 200, kAfter);   // another customer
        // Makes invoice 3 the only printed one, which separates the choices Printed and Unprinted.
        runSql("UPDATE racuni SET datumizpisadokumenta = 9 WHERE stevilkadokumenta = 3");
        // Two notes are tied to invoice 1, so it must take up two rows. The fields beginning with
        // RAC name the invoice, the others the note.
        for (int note : {11, 12})
            add(u"RACDOB", {{u"VRSTAPRODAJE", QStringLiteral("V")}, {u"RACOZNAKADOKUMENTA", QStringLiteral("F")},
                            {u"RACVRSTAPROMETA", std::int64_t{51}}, {u"RACSTEVILKADOKUMENTA", std::int64_t{1}},
                            {u"OZNAKADOKUMENTA", QStringLiteral("I")}, {u"VRSTAPROMETA", std::int64_t{31}},
                            {u"STEVILKADOKUMENTA", std::int64_t{note}}, {u"ENOTA", std::int64_t{1}},
                            {u"DATUMDOKUMENTA", std::int64_t{kAfter - note}}});
    }
};

TEST_F(InvoicePickerTest, ListsTheCustomersInvoicesOfTheKindOneRowPerNote)
{
    const ListDeclaration d = delivery::browseRacuniPartnerjaList(context_, QStringLiteral("V"), 51, 100, 1);
    EXPECT_EQ(d.title, u" PREGLED RAČUNOV ZA PARTNERJA");
    EXPECT_TRUE(d.heading.contains(u"KUPEC : 100 Kupec Prvi")) << d.heading.toStdString();
    auto list = openList(d, Request::Select);
    const struct {
        InvoiceChoice choice;
        std::vector<QString> numbers;
        std::vector<QString> dates;
        std::vector<QString> notes;
    } cases[] = {
        {InvoiceChoice::All,
         texts({"3", "1", "1", "2"}),
         texts({"17.04.2026", "15.04.2026", "", "16.04.2026"}),
         texts({"", "11", "12", ""})},
        {InvoiceChoice::Unprinted, texts({"1", "1", "2"}), texts({"15.04.2026", "", "16.04.2026"}),
         texts({"11", "12", ""})},
        {InvoiceChoice::Printed, texts({"3"}), texts({"17.04.2026"}), texts({""})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.choice));
        // The same list is used for all choices, so each one must replace the rows of the one
        // before.
        delivery::chooseInvoices(*list, c.choice);
        EXPECT_EQ(columnText(*list, 0), c.numbers);
        EXPECT_EQ(columnText(*list, 1), c.dates);
        EXPECT_EQ(columnText(*list, 3), c.notes);
        // It opens at its last row.
        EXPECT_EQ(list->highlighted(), list->rowCount() - 1);
    }
    // The invoice's own date column repeats on every row.
    delivery::chooseInvoices(*list, InvoiceChoice::All);
    EXPECT_EQ(columnText(*list, 8), texts({"17.04.2026", "15.04.2026", "15.04.2026", "16.04.2026"}));
}

}  // namespace test_invoicetransferwindow
