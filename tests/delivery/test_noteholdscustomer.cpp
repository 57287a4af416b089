// Marks and customer: " NE na račun" (the hold mark), "  NE-PRENESENO" (the unlock
// with its password, every link in one transaction), both rewriting the note in a pass
// with its progress window when the list has a window, and "Kupec <->" (the change of
// customer on the note and its invoice, one transaction).

#include <optional>
#include <tuple>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "actionfixture.h"
#include "delivery/customerchange.h"
#include "delivery/noteholds.h"
#include "delivery/notelist.h"
#include "invoices/invoicepassword.h"
#include "platform/report/pass.h"
#include "platform/report/progressdialog.h"
#include "platform/ui/listfocus.h"
#include "support/waiting.h"

namespace test_noteholdscustomer {

using namespace actiontest;
using delivery::MenjavaKupca;

// Base of every fixture here. Its helpers write invoices (RACUNI) and the rows that tie a note to
// an invoice (RACDOB) straight into the tables, so a test can set up states such as a link whose
// invoice does not exist. links() reads the tie rows back to show what a button left behind.
class MarksTest : public ActionTest {
protected:
    // An invoice (V, F, 51, number) of warehouse `unit`.
    void invoice(int number, int unit = 1, int partner = 100, const char* eor = "", platform::DayNumber printed = 0)
    {
        // With the default arguments the invoice has an empty EOR and a print date of 0, so it
        // counts as neither confirmed nor printed. The customer-change tests pass one or the other
        // to get the refusal or the warning.
        add(u"RACUNI", {{u"VRSTAPRODAJE", QStringLiteral("V")},
                        {u"ENOTA", std::int64_t{unit}},
                        {u"OZNAKADOKUMENTA", QStringLiteral("F")},
                        {u"VRSTAPROMETA", std::int64_t{51}},
                        {u"STEVILKADOKUMENTA", std::int64_t{number}},
                        {u"DATUMDOKUMENTA", std::int64_t{kAfter}},
                        {u"PARTNER", std::int64_t{partner}},
                        {u"STATUSPARTNERJA", QStringLiteral("D")},
                        {u"NACINDODELJEVANJASTEVILK", QStringLiteral("C")},
                        {u"NACINPLACILA", QStringLiteral("B")},
                        {u"EOR", QString::fromUtf8(eor)},
                        {u"DATUMIZPISADOKUMENTA", std::int64_t{printed}}});
    }
    // Ties note (I, 31, number) to invoice (V, F, 51, number). Neither side is looked up, so a
    // link to a missing invoice is possible. ENOTA takes the note's warehouse, which may differ
    // from the invoice's: notes of warehouse 2 hang on invoice 50 of warehouse 1.
    void link(int note, int invoiceNumber, int unit = 1)
    {
        add(u"RACDOB", {{u"VRSTAPRODAJE", QStringLiteral("V")},
                        {u"RACOZNAKADOKUMENTA", QStringLiteral("F")},
                        {u"RACVRSTAPROMETA", std::int64_t{51}},
                        {u"RACSTEVILKADOKUMENTA", std::int64_t{invoiceNumber}},
                        {u"OZNAKADOKUMENTA", QStringLiteral("I")},
                        {u"VRSTAPROMETA", std::int64_t{31}},
                        {u"STEVILKADOKUMENTA", std::int64_t{note}},
                        {u"ENOTA", std::int64_t{unit}}});
    }
    std::int64_t links(int note, int unit = 1)
    {
        // The invoice number is not part of the condition, so a note linked to two invoices counts
        // 2.
        return sqlRows(QStringLiteral("SELECT count(*) FROM racdob WHERE stevilkadokumenta = %1 AND enota = %2")
                           .arg(note)
                           .arg(unit))
            .value(0)
            .toLongLong();
    }
};

// --- the hold mark --------------------------------------------------------------------------------

TEST_F(MarksTest, TheHoldMarkTogglesOnAFreeNoteOnly)
{
    // Note 1 is free, note 2 is transferred to an invoice, and note 3 gets status "Z" by SQL; the
    // last two must both refuse the hold.
    note({.number = 1});
    note({.number = 2, .transferred = 1});
    note({.number = 3});
    runSql("UPDATE dokument SET status = 'Z' WHERE stevilkadokumenta = 3");
    list();
    struct Case {
        int note;
        const char* status;  // after the press
        bool refused;
    };
    // The cases run in order on the same data: the first press on note 1 sets "P" and the second
    // press takes it off again. The refused notes must keep the status they had, empty for 2 and
    // "Z" for 3.
    for (const Case c : {Case{1, "P", false}, Case{1, "", false}, Case{2, "", true}, Case{3, "Z", true}}) {
        SCOPED_TRACE(c.note);
        messages_.clear();
        // The focus counter keeps running through the whole loop, so each case compares with the
        // value read just before its own press.
        const int focusMoves = platform::ui::rowFocusMoves(list_->notes());
        press(c.note, delivery::holds::kHoldButton);
        EXPECT_EQ(header(noteId(c.note))->text(u"STATUS").trimmed(), QString::fromUtf8(c.status));
        EXPECT_EQ(platform::ui::rowFocusMoves(list_->notes()), focusMoves + 1);  // the note list has the focus back
        if (c.refused)
            EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{
                                   {QStringLiteral(" OPOZORILO"),
                                    QStringLiteral("Dobavnica je že na računu ... ne bo šlo !")}}));
        else
            EXPECT_TRUE(shown().empty());
    }
}

// --- the unlock ------------------------------------------------------------------------------------

class UnlockTest : public MarksTest {
protected:
    // Three starting states for the unlock: note 7 is transferred but its invoice is gone, note 8
    // is transferred to the existing invoice 42, and note 9 was never transferred. Note 8 has no
    // link() call, yet the tests count one link for it, which comes with the .invoice field.
    UnlockTest()
    {
        note({.number = 7, .transferred = 1});
        link(7, 41);  // invoice 41 no longer exists
        note({.number = 8, .transferred = 1, .invoice = 42});
        invoice(42);
        note({.number = 9});
        list();
    }
    // Looked up anew on each call and tests false when no password window is open, so it also
    // tells whether the window has closed.
    invoices::VnosGeslaUpdateRacunaDialog* dialog()
    {
        return invoices::VnosGeslaUpdateRacunaDialog::openFor(listContext());
    }
    void type(const char* password)
    {
        // A failed ASSERT leaves only this helper, not the test that called it. The window may be
        // gone after the click on OK, so callers ask dialog() again instead of keeping a pointer.
        ASSERT_TRUE(dialog());
        dialog()->entry()->setText(QString::fromUtf8(password));
        dialog()->okButton()->click();
    }
};

// The password is the letter D followed by the note's own number, in either case: for note 7 "D8"
// is refused and "d7" accepted.
TEST_F(UnlockTest, TheRightPasswordUnmarksANoteWhoseInvoiceIsGone)
{
    struct Case {
        const char* typed;
        bool right;
    };
    // Wrong, another note's, then right in small letters.
    press(7, delivery::holds::kUnlockButton);
    ASSERT_TRUE(dialog());
    EXPECT_EQ(dialog()->windowTitle(), u"Vnos gesla za odklepanje dobavnice");
    EXPECT_EQ(dialog()->entry()->echoMode(), QLineEdit::Password);
    // One press serves all three attempts, because a wrong password leaves the window open. The
    // right one has to come last, since it closes the window and a further type() would find none.
    for (const Case c : {Case{"X7", false}, Case{"D8", false}, Case{"d7", true}}) {
        SCOPED_TRACE(c.typed);
        messages_.clear();
        type(c.typed);
        if (!c.right) {
            EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{
                                   {QStringLiteral(" OPOZORILO"), QStringLiteral("NEPRAVILNO GESLO !")}}));
            EXPECT_TRUE(dialog());  // the window stays open
            EXPECT_EQ(header(noteId(7))->integer(u"PRENOSNARACUN"), 1);
        }
    }
    // The messages were cleared before the last attempt, so these two come from the accepted
    // password alone: first the notice about the missing invoice, then the confirmation.
    EXPECT_FALSE(dialog());
    EXPECT_EQ(texts({" Račun št. 41, na katerega je bila prenesena ta dobavnica, ne obstaja.| Dobavnica bo "
                     "označena kot NEPRENESENA.",
                     " Dobavnica je odznačena ."}),
              messageTexts());
    // The unlock has two halves, the mark on the note and its link row; both must be gone,
    // although the invoice the link named never existed here.
    EXPECT_EQ(header(noteId(7))->integer(u"PRENOSNARACUN"), 0);
    EXPECT_EQ(links(7), 0);
}

TEST_F(UnlockTest, TheLetterIsASettingAndCancelChangesNothing)
{
    // The letter is stored small and "K7" is typed in capitals below, so case does not matter on
    // the side of the setting either. The list is already open at this point, so the new letter
    // has to be in force at the next press.
    ASSERT_TRUE(listContext().settings->write(QStringLiteral("SPLOŠNO"), QStringLiteral("PredponaGeslaDobavnice"),
                                              QStringLiteral("k")));
    press(7, delivery::holds::kUnlockButton);
    // "D7" was right under the default letter and must now fail; the window stays open, which the
    // cancel below needs.
    type("D7");
    ASSERT_TRUE(dialog());
    dialog()->cancelButton()->click();
    EXPECT_FALSE(dialog());
    EXPECT_EQ(header(noteId(7))->integer(u"PRENOSNARACUN"), 1);
    press(7, delivery::holds::kUnlockButton);
    type("K7");
    EXPECT_FALSE(dialog());
    EXPECT_EQ(header(noteId(7))->integer(u"PRENOSNARACUN"), 0);
}

TEST_F(UnlockTest, NothingIsAskedOrChangedForANoteNeverTransferredOrWhoseInvoiceExists)
{
    // Note 9 has no transfer to undo, so the answer comes at once, without the password window.
    press(9, delivery::holds::kUnlockButton);
    EXPECT_FALSE(dialog());
    EXPECT_EQ(messageTexts(), texts({" Dobavnica sploh še ni bila prenesena na račun !||"}));
    EXPECT_EQ(platform::ui::rowFocusMoves(list_->notes()), 1);  // back on the note list

    messages_.clear();
    // The password is asked for and accepted here; it is the existing invoice 42 that stops the
    // unlock afterwards. The user is sent to the invoice list, and both the mark and the link
    // stay.
    press(8, delivery::holds::kUnlockButton);
    type("D8");
    EXPECT_EQ(messageTexts(), texts({" Račun št. 42 ali njegove postavke pobrišite na pregledu računov.|| Na ta način "
                                     "bo dobavnica avtomatično označena kot neprenesena!"}));
    EXPECT_EQ(header(noteId(8))->integer(u"PRENOSNARACUN"), 1);
    EXPECT_EQ(links(8), 1);
    EXPECT_EQ(platform::ui::rowFocusMoves(list_->notes()), 2);
}

TEST_F(UnlockTest, EveryLinkGoesWithTheMarkOrNoneWhenADeleteFails)
{
    // Note 7 now has links to 41 and 43, and the trigger refuses only the deletion of 43.
    // RAISE(ABORT) undoes just the failing statement, so a link to 41 deleted earlier returns only
    // if the whole transaction is rolled back. That is why the count must still be 2.
    link(7, 43);  // a second link, to another invoice that is gone
    runSql("CREATE TRIGGER refuse BEFORE DELETE ON racdob WHEN OLD.racstevilkadokumenta = 43 "
           "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    press(7, delivery::holds::kUnlockButton);
    type("D7");
    EXPECT_EQ(links(7), 2);
    EXPECT_EQ(header(noteId(7))->integer(u"PRENOSNARACUN"), 1);
    EXPECT_EQ(titles().back(), u" OPOZORILO - BRISANJE RACDOB");

    // With the trigger gone the same steps succeed, which shows that the failed attempt left the
    // note in a state from which the unlock can be repeated.
    runSql("DROP TRIGGER refuse");
    messages_.clear();
    press(7, delivery::holds::kUnlockButton);
    type("D7");
    EXPECT_EQ(links(7), 0);
    EXPECT_EQ(header(noteId(7))->integer(u"PRENOSNARACUN"), 0);
    EXPECT_EQ(messageTexts().back(), u" Dobavnica je odznačena .");
}

// --- the passes in a window ------------------------------------------------------------------------

// The list in a window: each button's rewrite is a pass over the one note with its progress window,
// held at its start until the test lets it go.
class PassTest : public UnlockTest {
protected:
    // The base constructor has already made the notes and opened the list; giving the context a
    // window is what makes the rewrites run as passes with a progress window. Holding must be on
    // before a button is pressed, or the pass could finish before the test looks at it.
    PassTest()
    {
        host_.show();
        listContext().window = &host_;
        platform::report::PassController::holdStartingPasses(true);
    }
    // The hold is a static switch shared by all passes, so it has to be turned off here or passes
    // in later tests would wait for a release that never comes.
    ~PassTest() override { platform::report::PassController::holdStartingPasses(false); }

    // The progress window of `procedure`'s pass, up and holding.
    static platform::report::ProgressDialog* heldPass(const QString& procedure)
    {
        platform::report::ProgressDialog* found = nullptr;
        // Polls until the window appears and returns null if the limit runs out, so callers assert
        // on the result. The pointer is reset in each round, so a window seen earlier but since
        // closed is not returned.
        testsupport::waitFor(
            [&] {
                found = nullptr;
                // Top-level widgets include hidden ones, and a progress window may have no pass,
                // so both are tested before the procedure name is compared. isHeld() makes sure
                // the pass has reached its stopping point and has not merely been shown.
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<platform::report::ProgressDialog*>(w);
                        d && d->isVisible() && d->pass() && d->pass()->procedure() == procedure && d->pass()->isHeld())
                        found = d;
                return found != nullptr;
            },
            5000);
        return found;
    }
    // Unlike heldPass(), this does not wait and accepts a progress window of any procedure, so
    // pending events must be processed before a false result means anything.
    static bool progressShown()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<platform::report::ProgressDialog*>(w) && w->isVisible())
                return true;
        return false;
    }
    // The marks and links of note `number`: "STATUS/PRENOSNARACUN/links".
    QString marks(int number)
    {
        // Note 7 reads "/1/1" at the start (no status, transferred, one link) and "/0/0" after the
        // unlock. One string lets a test compare all three values at once.
        const std::optional<Record> h = header(noteId(number));
        if (!h)
            return QStringLiteral("no note");
        return QStringLiteral("%1/%2/%3")
            .arg(h->text(u"STATUS").trimmed())
            .arg(h->integer(u"PRENOSNARACUN"))
            .arg(links(number));
    }

    QWidget host_;  // goes with its windows before the list's context
};

TEST_F(PassTest, EachButtonRewritesItsNoteInAPassWithItsProgressWindow)
{
    struct Case {
        int note;
        const QString& button;
        const char* password;  // typed into the password window, when asked
        const QString& procedure;
        const char* before;
        const char* after;
        std::vector<QString> messages;
    };
    // The order matters: the second case starts from the "P" that the first one put on note 9, and
    // takes it off again.
    const std::vector<Case> cases = {
        {9, delivery::holds::kHoldButton, nullptr, delivery::holds::kHoldProcedure, "/0/0", "P/0/0", {}},
        {9, delivery::holds::kHoldButton, nullptr, delivery::holds::kHoldProcedure, "P/0/0", "/0/0", {}},
        {7, delivery::holds::kUnlockButton, "D7", delivery::holds::kUnlockProcedure, "/1/1", "/0/0",
         texts({" Račun št. 41, na katerega je bila prenesena ta dobavnica, ne obstaja.| Dobavnica bo označena kot "
                "NEPRENESENA.",
                " Dobavnica je odznačena ."})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.procedure.toStdString() + " " + c.before);
        messages_.clear();
        const int focusMoves = platform::ui::rowFocusMoves(list_->notes());
        press(c.note, c.button);
        if (c.password)
            type(c.password);
        // A QPointer, because the window may be deleted once its pass ends. The pointer then turns
        // null, and the wait below accepts either a deleted or a hidden window as finished.
        QPointer<platform::report::ProgressDialog> progress = heldPass(c.procedure);
        ASSERT_TRUE(progress);
        EXPECT_EQ(progress->windowTitle(), u"Processing Records");
        // This check relies on the hold: the button has been pressed and the password accepted,
        // but the note must stay untouched until resume() is called.
        EXPECT_EQ(marks(c.note), QString::fromLatin1(c.before));  // nothing written while it holds
        progress->pass()->resume();
        ASSERT_TRUE(testsupport::waitFor([&] { return !progress || !progress->isVisible(); }));
        EXPECT_EQ(marks(c.note), QString::fromLatin1(c.after));
        EXPECT_EQ(messageTexts(), c.messages);
        if (c.button == delivery::holds::kHoldButton) {
            EXPECT_EQ(platform::ui::rowFocusMoves(list_->notes()), focusMoves + 1);  // back on the note list
        }
    }
}

// A refused hold shows no progress window; a pass stopped before it began changes and tells
// nothing.
TEST_F(PassTest, ARefusedHoldRunsNoPassAndAStoppedPassChangesNothing)
{
    press(8, delivery::holds::kHoldButton);
    EXPECT_EQ(messageTexts(), texts({"Dobavnica je že na računu ... ne bo šlo !"}));
    // Gives a progress window that was wrongly queued the chance to appear before the test states
    // that there is none.
    QApplication::processEvents();
    EXPECT_FALSE(progressShown());
    EXPECT_EQ(marks(8), QStringLiteral("/1/1"));

    // An empty password stands for a button that asks for none. Both notes are in a state their
    // button accepts, so the pass really starts and only the stop keeps the data unchanged.
    for (const auto& [note, button, password, procedure] :
         {std::tuple{9, delivery::holds::kHoldButton, "", delivery::holds::kHoldProcedure},
          std::tuple{7, delivery::holds::kUnlockButton, "D7", delivery::holds::kUnlockProcedure}}) {
        SCOPED_TRACE(procedure.toStdString());
        const QString before = marks(note);
        press(note, button);
        if (*password)
            type(password);
        // Cleared after the password step, so the last check covers only what is said once the
        // pass is waiting and then stopped.
        messages_.clear();
        QPointer<platform::report::ProgressDialog> progress = heldPass(procedure);
        ASSERT_TRUE(progress);
        progress->reject();  // "Prekliči"
        ASSERT_TRUE(testsupport::waitFor([&] { return !progress || !progress->isVisible(); }));
        EXPECT_EQ(marks(note), before);
        EXPECT_TRUE(messageTexts().empty());
    }
}

// --- the change of customer ------------------------------------------------------------------------

class CustomerTest : public MarksTest {
protected:
    // Note 1 carries a reverse-charge line (rate 0, reverse rate 22), note 2 is plain and never
    // transferred, and notes 6 and 7 share one invoice, so changing one of them concerns the
    // other.
    CustomerTest()
    {
        note({.number = 1});
        storeLine(noteId(1), {.ean = "A", .rate = "0", .reverseRate = "22"});
        note({.number = 2});
        // Notes 6 and 7 of warehouse 2 in one bulk invoice 50 of the main warehouse.
        note({.unit = 2, .number = 6, .transferred = 1});
        note({.unit = 2, .number = 7, .transferred = 1});
        invoice(50, 1);
        // The warehouse passed is that of the notes, 2, while invoice 50 itself lies in warehouse
        // 1.
        link(6, 50, 2);
        link(7, 50, 2);
        // Gives the notes made so far the customer status "D", so a change to "N" can be seen.
        // Notes that a test adds later are not covered by it.
        runSql("UPDATE dokument SET statuspartnerja = 'D'");
    }
    // Null when no change window is open, which is how the tests recognise a refusal.
    MenjavaKupca* window() { return MenjavaKupca::topmost(listContext()); }
    // The header is used without a check, so the id must name an existing note.
    std::int64_t partnerOf(const NoteId& id) { return header(id)->integer(u"PARTNER"); }
    std::int64_t invoicePartner(int number)
    {
        // Finds the invoice by its number alone, so a test must not use one number for two
        // invoices.
        return sqlRows(QStringLiteral("SELECT partner FROM racuni WHERE stevilkadokumenta = %1").arg(number))
            .value(0)
            .toLongLong();
    }
};

TEST_F(CustomerTest, ANoteNeverTransferredTakesAnExistingCustomerChosenInTheWindow)
{
    list();
    press(2, delivery::customerchange::kButton);
    MenjavaKupca* w = window();
    ASSERT_TRUE(w);
    EXPECT_TRUE(messages_.shown().empty());  // no question
    EXPECT_EQ(w->oldCode(), 100);
    EXPECT_EQ(w->oldName().trimmed(), u"Kupec Prvi");
    EXPECT_EQ(w->newCode(), 0);  // none proposed
    // Confirming with code 0 is refused with a message and the window stays open. The test then
    // makes sure that it is still the same window before using the pointer again.
    w->confirm();
    EXPECT_EQ(messageTexts(), texts({" Izberite novega kupca !"}));
    ASSERT_EQ(window(), w);
    // The beginning of a name is enough: "Kupec N" finds customer 300.
    w->typeName(QStringLiteral("Kupec N"));
    EXPECT_EQ(w->newCode(), 300);
    w->confirm();
    EXPECT_FALSE(window());
    EXPECT_EQ(partnerOf(noteId(2)), 300);
    // The customer's status is rewritten together with the code, from "D" to "N"; this note has no
    // reverse-charge line that would prevent it.
    EXPECT_EQ(header(noteId(2))->text(u"STATUSPARTNERJA").trimmed(), u"N");
}

TEST_F(CustomerTest, ANonPayerCannotTakeANoteWithReverseChargeLines)
{
    // Note 1 differs from note 2 by its reverse-charge line. The same kind of customer is
    // therefore refused on confirming, and the note stays with customer 100.
    list();
    press(1, delivery::customerchange::kButton);
    ASSERT_TRUE(window());
    window()->typeName(QStringLiteral("Kupec Neplačnik"));
    window()->confirm();
    EXPECT_EQ(titles().back(), u" OBRNJENA DAVČNA OBVEZNOST");
    EXPECT_EQ(partnerOf(noteId(1)), 100);
}

TEST_F(CustomerTest, ACombinedBulkInvoiceChangesWithAllItsNotesInOneTransaction)
{
    // The list is opened for warehouse 2, where notes 6 and 7 are; the invoice they share belongs
    // to warehouse 1.
    list(31, 2);
    // "No" to the link's question: nothing, no window; the focus back on the notes.
    messages_.answer(2);
    press(6, delivery::customerchange::kButton);
    EXPECT_FALSE(window());
    EXPECT_EQ(shown().at(0).second, delivery::customerchange::linkedQuestion(50));
    EXPECT_EQ(platform::ui::rowFocusMoves(list_->notes()), 1);

    // Yes, the other note named, Yes; then cancel.
    messages_.clear();
    // Answers are queued before the press, because the questions come up while it runs. Two are
    // needed: one for the link to the invoice, one for the other notes on it.
    messages_.answer(1);
    messages_.answer(1);
    press(6, delivery::customerchange::kButton);
    ASSERT_TRUE(window());
    // The second question names note 7, the one that would change along with the note pressed.
    EXPECT_TRUE(messageTexts().at(1).contains(u"dobavnic št. 7")) << messageTexts().at(1).toStdString();
    window()->cancel();
    EXPECT_EQ(messageTexts().back(), delivery::customerchange::kStopped);
    EXPECT_EQ(invoicePartner(50), 100);
    EXPECT_EQ(platform::ui::rowFocusMoves(list_->notes()), 2);  // not confirmed: back on the notes

    // A failure on the second note leaves the invoice and the first note as they were.
    runSql("CREATE TRIGGER refuse BEFORE UPDATE ON dokument WHEN NEW.stevilkadokumenta = 7 "
           "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    // Nothing is remembered from the cancelled attempt, so both questions come again and need new
    // answers.
    messages_.answer(1);
    messages_.answer(1);
    press(6, delivery::customerchange::kButton);
    ASSERT_TRUE(window());
    window()->typeName(QStringLiteral("Kupec e"));
    window()->confirm();
    EXPECT_EQ(titles().back(), u" OPOZORILO - SPREMEMBA NA DOBAVNICI") << messageTexts().back().toStdString();
    // The trigger fails only on note 7, so the invoice and note 6 can still show customer 100 only
    // if whatever was written before the failure is rolled back with it.
    EXPECT_EQ(invoicePartner(50), 100);
    EXPECT_EQ(partnerOf(noteId(6, 31, 2)), 100);

    runSql("DROP TRIGGER refuse");
    messages_.answer(1);
    messages_.answer(1);
    press(6, delivery::customerchange::kButton);
    ASSERT_TRUE(window());
    window()->typeName(QStringLiteral("Kupec e"));
    window()->confirm();
    // "Kupec e" finds customer 200. One confirmation from note 6 has to change three rows: the
    // invoice and both of its notes.
    EXPECT_EQ(invoicePartner(50), 200);
    EXPECT_EQ(partnerOf(noteId(6, 31, 2)), 200);
    EXPECT_EQ(partnerOf(noteId(7, 31, 2)), 200);
}

TEST_F(CustomerTest, AConfirmedInvoiceOrAClosedNoteIsRefusedAndAPrintedInvoiceWarnedAbout)
{
    // Three obstacles: note 3 is on an invoice with an EOR, note 4 on one already printed, and
    // note 5 has a date in the closed period. The first and the last are refused, the printed one
    // only brings a warning.
    note({.number = 3, .transferred = 1});
    invoice(60, 1, 100, "EOR-1");
    link(3, 60);
    note({.number = 4, .transferred = 1});
    invoice(61, 1, 100, "", kAfter);
    link(4, 61);
    note({.number = 5, .date = kBefore});
    list();

    // One answer is enough here, for the link to the invoice, since note 3 is alone on it. The
    // refusal comes after that question, hence the look at the last message.
    messages_.answer(1);
    press(3, delivery::customerchange::kButton);
    EXPECT_FALSE(window());
    EXPECT_TRUE(messageTexts().back().contains(u"EOR: EOR-1")) << messageTexts().back().toStdString();

    messages_.clear();
    // No answer is queued, because the closed date is reported before anything is asked; the
    // refusal is the only message.
    press(5, delivery::customerchange::kButton);
    EXPECT_FALSE(window());
    EXPECT_EQ(messageTexts(), texts({" Dokument je že zaključen, |zato ga ne moreš spreminjati !"}));

    messages_.clear();
    messages_.answer(1);
    press(4, delivery::customerchange::kButton);
    ASSERT_TRUE(window());
    // The warning about the printed invoice comes last and does not stop the change: the window is
    // open, and confirming moves both invoice 61 and note 4 to customer 200.
    EXPECT_EQ(messageTexts().back(), delivery::customerchange::kPrinted);
    window()->typeName(QStringLiteral("Kupec e"));
    window()->confirm();
    EXPECT_EQ(invoicePartner(61), 200) << messageTexts().back().toStdString();
    EXPECT_EQ(partnerOf(noteId(4)), 200);
}

// Only a note closed by its date keeps its customer: a booked one ("Z") that is still
// open by date changes, the window asks nothing first.
TEST_F(CustomerTest, ABookedNoteOpenByDateTakesANewCustomer)
{
    // The same status "Z" blocks the hold mark, but it does not block a change of customer.
    runSql("UPDATE dokument SET status = 'Z' WHERE stevilkadokumenta = 2");
    ListController& notes = list()->notes();
    press(2, delivery::customerchange::kButton);
    ASSERT_TRUE(window());
    EXPECT_TRUE(messageTexts().empty());
    window()->typeName(QStringLiteral("Kupec e"));
    window()->confirm();
    EXPECT_EQ(partnerOf(noteId(2)), 200);
    // Its arrival's check passes as well.
    for (const ListExtraButton& b : notes.declaration().extraButtons)
        if (b.caption == delivery::customerchange::kButton) {
            // Runs the button's check directly, without a press, on the note just changed; it has
            // to pass and, as the last line shows, without a message.
            EXPECT_EQ(notes.check(b), ButtonCheck::Passes);
        }
    EXPECT_TRUE(messageTexts().empty());
}

}  // namespace test_noteholdscustomer
