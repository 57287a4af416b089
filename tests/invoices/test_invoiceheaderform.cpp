// The invoice header form: what it refuses before the window (closed by its own
// warehouse, fiscally confirmed, an insert, no invoice handed), the delete questions,
// the correction password answered to its own caller only, the window by mode, and
// what POTRDI writes or deletes.

#include "invoices/invoiceheaderform.h"

#include <QKeyEvent>

#include <optional>

#include "invoiceformfixture.h"
#include "invoices/invoicedeletion.h"
#include "invoices/invoicepassword.h"
#include "platform/core/picture.h"
#include "platform/services/qtmessageservice.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"

namespace test_invoiceheaderform {

using namespace invoicetest;
using namespace platform::ui;
using invoices::HeaderFormCall;
using invoices::UpdateRACUNI;

// The expected texts are compared as whole strings, so the leading space and the | marks belong to
// the expectation. A changed blank in the form's wording fails the tests that use them.
const QString kClosed = QStringLiteral(" Dokument je že zaključen, zato ga| ne morete popravljati !");
const QString kWrongPassword = QStringLiteral("NEPRAVILNO GESLO !");
const char* const kEor = "4c7d2e1a-0b6f-4f1e-9a3d-2b8c5e7f9a01";

// Takes the place of the form's own first delete question in the comparisons; the invoice number
// goes in at %1, so a question asked about the wrong invoice fails as well.
QString deleteQuestion(int number)
{
    return QStringLiteral(" Ali res želite pobrisati račun št. %1 ?|| Dobavnica(e) bo(do) označena(e) kot "
                          "NEprenesena(e) in jo(ih) morate ponovno prenesti na račun!")
        .arg(number);
}

// The text has %1 twice, and a single arg() fills both, because QString::arg replaces every
// occurrence of the lowest-numbered marker. A second arg() would find no marker left.
QString linesQuestion(int number)
{
    return QStringLiteral(" Želite pobrisati samo postavke računa št. %1 ?|| V tem primeru morate pri ponovnem "
                          "prenosu dobavnic(e) izbrati| prenos na obstoječi račun in izbrati račun št. %1 !|| "
                          "STORITVENE postavke računa ne bodo pobrisane, če izberete samo brisanje postavk. ")
        .arg(number);
}

// Keeps one answer per window: answer_ for the fixture's own context_ and otherAnswer_ for a
// second window, so that a test with both open can tell which of them was answered.
class InvoiceHeaderFormTest : public InvoiceFormTest {
protected:
    // Opens the form on invoice `number` as a list of warehouse `listUnit` calls it.
    void open(Request request, std::int32_t number, std::uint16_t listUnit = 1, WindowContext* in = nullptr)
    {
        WindowContext& c = in ? *in : context_;
        HeaderFormCall{invoice(number), listUnit}.copyInto(c.values);
        // The lambda below captures this reference by reference, which binds it to the member and
        // not to a local of open(). The form can therefore answer long after open() has returned,
        // as it does when a password or a window is still waiting.
        Response& answer = in ? otherAnswer_ : answer_;
        // None is set before the call so that a form still waiting can be told from one that has
        // answered Cancelled; an answer left from an earlier opening would otherwise pass for a
        // new one.
        answer = Response::None;
        UpdateRACUNI(c, request, [&answer](Response r) { answer = r; });
        EXPECT_FALSE(HeaderFormCall::from(c.values)) << "the call holds for one opening";
    }

    // Looks in context_ alone, so a password asked in another window does not count here.
    bool passwordAsked() const { return invoices::VnosGeslaUpdateRacunaDialog::openFor(context_) != nullptr; }

    Response otherAnswer_ = Response::None;
};

TEST_F(InvoiceHeaderFormTest, TheFormIsInstalledUnderItsName)
{
    invoices::installInvoiceHeaderForm();
    EXPECT_NE(shell::windowProcedure(invoices::kHeaderForm), nullptr);
}

TEST_F(InvoiceHeaderFormTest, AnInsertRequestIsInvalidAndNoCallRefusesQuietly)
{
    addInvoice(5, 1, kToday);
    // The call is valid in form but names invoice 6, which does not exist; the refusal comes from
    // the request itself, and the header list afterwards still holds just 5.
    open(Request::Insert, 6);
    EXPECT_EQ(answer_, Response::Cancelled);
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{
                           {QStringLiteral("Invalid Request"), QStringLiteral("This form cannot be used to insert a record")}}));
    EXPECT_EQ(headers(), QStringList{QStringLiteral("5")});
    // The insert's message is dropped here so that the check after the loop covers the three quiet
    // refusals alone.
    messages_.clear();
    for (const Request r : {Request::View, Request::Change, Request::Delete}) {
        context_.values.clear();  // nothing handed
        answer_ = Response::None;
        // Called directly and not through open(), which would put a call into the values and so
        // defeat the case.
        UpdateRACUNI(context_, r, [this](Response a) { answer_ = a; });
        EXPECT_EQ(answer_, Response::Cancelled);
        EXPECT_FALSE(anyFormOpen());
        EXPECT_FALSE(passwordAsked());
    }
    EXPECT_TRUE(messages_.shown().empty());
    EXPECT_EQ(headers(), QStringList{QStringLiteral("5")});
}

// The closed-to date is the invoice's own warehouse's, read when the form opens: not the
// calling list's warehouse, never a date another window left.
TEST_F(InvoiceHeaderFormTest, TheClosingDateOfTheInvoicesOwnWarehouseRefusesChangeAndDeleteButNotView)
{
    addInvoice(1, 1, kClosedTo);      // on the closing date
    addInvoice(2, 1, kClosedTo + 1);  // the day after
    addInvoice(3, 1, 0);              // no date yet
    addInvoice(4, 2, kClosedTo - 5);  // warehouse 2 closed nothing
    // A date on or before kClosedTo refuses Change and Delete, while a date of 0 passes although
    // it is the smaller number. Invoice 1 is refused from list 2 as well, because its own
    // warehouse 1 is closed. Invoice 4 is older than the closing date and is called from list 1,
    // yet passes, because warehouse 2 has no closing date.
    const struct {
        std::int32_t number;
        std::uint16_t listUnit;
        Request request;
        bool refused;
    } cases[] = {
        {1, 1, Request::Change, true}, {1, 2, Request::Change, true}, {1, 1, Request::Delete, true},
        {1, 1, Request::View, false},  {2, 1, Request::Change, false}, {2, 1, Request::Delete, false},
        {3, 1, Request::Change, false}, {4, 1, Request::Change, false}, {4, 1, Request::Delete, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + " request " + std::to_string(int(c.request)));
        messages_.clear();
        messages_.answer(2);  // a delete's first question: No
        open(c.request, c.number, c.listUnit);
        if (c.refused) {
            EXPECT_EQ(answer_, Response::Cancelled);
            EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{{QStringLiteral("OPOZORILO"), kClosed}}));
            EXPECT_FALSE(passwordAsked());
            // A refused case has neither window nor password open, so the closing steps below do
            // not apply to it.
            continue;
        }
        if (c.request == Request::View) {
            ASSERT_TRUE(anyFormOpen());
            form().cancel();
        } else if (c.request == Request::Change) {
            EXPECT_TRUE(passwordAsked());
            answerPassword(context_, nullptr);
        } else {
            EXPECT_EQ(messageTexts(), std::vector<QString>{deleteQuestion(c.number)});
        }
        // The cases that were let through also end in Cancelled: the view is closed, the password
        // is cancelled and the delete question gets No. What tells them from a refusal is the
        // message and the window checked above, not this answer.
        EXPECT_EQ(answer_, Response::Cancelled);
    }
    EXPECT_EQ(headers().size(), 4);
}

TEST_F(InvoiceHeaderFormTest, ADateMovedOntoOrBeforeTheClosingDateIsNotSaved)
{
    addInvoice(7, 1, kToday - 1);
    const QString closedText = QStringLiteral("Promet do datuma ") +
                               platform::Picture::parse(u"@d06.").format(static_cast<long long>(kClosedTo)) +
                               QStringLiteral(" je zaključen !");
    // The two refused dates come first and must leave the stored date alone; the last row is the
    // one that saves. The final SELECT therefore has to show kClosedTo + 1 and nothing from the
    // earlier rows.
    const struct {
        DayNumber date;
        bool saved;
    } cases[] = {{kClosedTo, false}, {kClosedTo - 40, false}, {kClosedTo + 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date - kClosedTo);
        open(Request::Change, 7);
        answerPassword(context_, "R7");
        ASSERT_TRUE(anyFormOpen());
        messages_.clear();
        form().setValue(at("RACUNI:DATUMDOKUMENTA"), std::int64_t{c.date});
        // The date is checked twice, once when the field is accepted and again when the form is
        // confirmed. That is why a refused date gives the same message two times below.
        EXPECT_EQ(form().accept(at("RACUNI:DATUMDOKUMENTA")), c.saved);
        form().ok();
        EXPECT_EQ(anyFormOpen(), !c.saved);
        if (!c.saved) {
            EXPECT_EQ(messageTexts(), (std::vector<QString>{closedText, closedText}));
            // The refused date is still in the field, so cancel() finds a changed form and asks
            // whether to save; the answer has to be queued before the call.
            messages_.answer(2);  // do not save
            form().cancel();
        }
    }
    EXPECT_EQ(sqlRows(QStringLiteral("SELECT datumdokumenta FROM racuni")), QStringList{QString::number(kClosedTo + 1)});
}

TEST_F(InvoiceHeaderFormTest, ThePasswordIsTheLetterAndTheNumberInAnyCase)
{
    addInvoice(125, 2, kToday);
    // The whole number has to match: R1250 is refused for 125, and so is 125 without the letter,
    // while case and trailing blanks do not count. With the setting X the letter is replaced, not
    // added to, so R125 stops working. The rows without a setting must stay first, because a
    // prefix once written remains in the context's settings for the rows after it.
    const struct {
        const char* prefix;  // the setting; nullptr: none
        const char* typed;
        bool opens;
    } cases[] = {
        {nullptr, "R125", true}, {nullptr, "r125", true}, {nullptr, "R125  ", true}, {nullptr, "R124", false},
        {nullptr, "125", false}, {nullptr, "R1250", false}, {"X", "x125", true},     {"X", "R125", false},
        {"", "R125", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.prefix ? c.prefix : "-") + " " + c.typed);
        if (c.prefix)
            context_.settings->write(invoices::GesloRacuna::kPrefixSection, invoices::GesloRacuna::kPrefixKey,
                                     QString::fromUtf8(c.prefix));
        messages_.clear();
        open(Request::Change, 125, 2);
        answerPassword(context_, c.typed);
        EXPECT_EQ(anyFormOpen(), c.opens);
        EXPECT_EQ(messageTexts(), c.opens ? std::vector<QString>{} : std::vector<QString>{kWrongPassword});
        // Closing the opened form gives Cancelled too, so the answer check below holds for right
        // and wrong passwords alike; anyFormOpen() above is what separates them.
        if (c.opens)
            form().cancel();
        EXPECT_EQ(answer_, Response::Cancelled);
        EXPECT_EQ(headers(), QStringList{QStringLiteral("125")});
    }
    // "Prekliči": nothing opens, nothing is said.
    messages_.clear();
    // A cancelled password must be told apart from a wrong one: both answer Cancelled, but the
    // cancelled one shows no message.
    open(Request::Change, 125, 2);
    answerPassword(context_, nullptr);
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(answer_, Response::Cancelled);
    EXPECT_TRUE(messages_.shown().empty());
}

// Enter in the password takes the focus to "Potrdi", which compares it as it gets the
// focus; Enter there presses it. A wrong one is told once: the invoice's window then
// closes with no on "Potrdi", the delivery note's sends the focus back to the entry.
TEST_F(InvoiceHeaderFormTest, EnterTakesThePasswordToPotrdiWhichComparesItOnTheFocus)
{
    // sendEvent delivers the key press directly to the given widget, whether or not it has the
    // focus. processEvents then runs what the press has queued, so that the focus and the closing
    // of the window can be checked right after the call.
    const auto enter = [](QWidget* on) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(on, &down);
        QApplication::processEvents();
    };
    const struct {
        const invoices::DocumentPassword* which;
        const char* typed;
        bool right;
    } cases[] = {
        {&invoices::DocumentPassword::invoice(), "r125", true},
        {&invoices::DocumentPassword::invoice(), "R124", false},
        {&invoices::DocumentPassword::noteUnlock(), "d125", true},
        {&invoices::DocumentPassword::noteUnlock(), "D124", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.which->procedure.toStdString() + " " + c.typed);
        messages_.clear();
        // Optional, because three states matter: not answered yet, answered no and answered yes. A
        // plain bool could not show that the first Enter leaves the caller without an answer.
        std::optional<bool> answer;
        invoices::openDocumentPassword(context_, *c.which, 125, [&answer](bool right) { answer = right; });
        auto* d = invoices::VnosGeslaUpdateRacunaDialog::openFor(context_);
        ASSERT_TRUE(d);
        // Qt gives a widget the keyboard focus only in the active window. Without this the
        // setFocus() below would have no effect yet, and the comparison that runs on the focus
        // change would not be tested.
        QApplication::setActiveWindow(d);
        d->entry()->setFocus();
        d->entry()->setText(QString::fromUtf8(c.typed));
        QApplication::processEvents();
        enter(d->entry());
        ASSERT_TRUE(invoices::VnosGeslaUpdateRacunaDialog::openFor(context_)) << "Enter in the entry closed it";
        // This tests that the optional is empty, not that the answer is no. After the closing,
        // EXPECT_EQ(answer, false) demands the opposite: a value that is present and false.
        EXPECT_FALSE(answer);
        EXPECT_EQ(messageTexts(), c.right ? std::vector<QString>{} : std::vector<QString>{kWrongPassword});
        // Of the four rows just D124 stays open: it is wrong, and the delivery note's password
        // does not close on a wrong entry. For R124 the focus rests on the button with the message
        // already told, and the next Enter closes the window with the answer false.
        const bool staysOpen = !c.right && !c.which->wrongCloses;
        EXPECT_EQ(QApplication::focusWidget(), staysOpen ? static_cast<QWidget*>(d->entry()) : d->okButton());
        enter(QApplication::focusWidget());
        if (staysOpen) {  // Enter in the entry again: compared again, the window stays
            EXPECT_TRUE(invoices::VnosGeslaUpdateRacunaDialog::openFor(context_));
            EXPECT_EQ(messageTexts(), (std::vector<QString>{kWrongPassword, kWrongPassword}));
            d->cancelButton()->click();
            QApplication::processEvents();
            EXPECT_EQ(answer, false);
            continue;
        }
        // From here on the dialog is looked up again and the pointer d is no longer used, as the
        // second Enter has closed its window.
        EXPECT_FALSE(invoices::VnosGeslaUpdateRacunaDialog::openFor(context_));
        EXPECT_EQ(answer, c.right);
        EXPECT_EQ(messageTexts().size(), c.right ? 0u : 1u) << "told once";
    }
}

// Each password window is as wide as its title needs, so that the window manager does not
// cut the title.
TEST_F(InvoiceHeaderFormTest, EachPasswordWindowIsAsWideAsItsTitle)
{
    for (const invoices::DocumentPassword* which :
         {&invoices::DocumentPassword::invoice(), &invoices::DocumentPassword::noteUnlock()}) {
        SCOPED_TRACE(which->procedure.toStdString());
        // No invoice is stored in this test: the password window needs just the kind of document
        // and the number, and the answer is of no interest here.
        invoices::openDocumentPassword(context_, *which, 125, [](bool) {});
        auto* d = invoices::VnosGeslaUpdateRacunaDialog::openFor(context_);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->windowTitle(), which->title);
        // At least as wide, not equal, since the window's contents may ask for more width than the
        // title.
        EXPECT_GE(d->width(), platform::widthForTitle(*d, d->windowTitle()));
        // Closed before the next one is opened, so that openFor(context_) finds the window under
        // test in the next round.
        d->cancelButton()->click();
        QApplication::processEvents();
    }
}

TEST_F(InvoiceHeaderFormTest, ARightPasswordAnswersOnlyTheWindowThatAskedForIt)
{
    addInvoice(8, 1, kToday);
    addInvoice(9, 1, kToday);
    WindowContext other(env_, QStringLiteral("other"));
    // Both windows share the settings, so the password letter is the same for both and the invoice
    // number alone decides.
    other.settings = context_.settings;
    // Two passwords wait at the same time from here, for invoice 8 in context_ and for invoice 9
    // in the other window. R9 must open the form in the other window and be wrong in this one,
    // although it is a right password elsewhere.
    open(Request::Change, 8);
    open(Request::Change, 9, 1, &other);
    ASSERT_TRUE(invoices::VnosGeslaUpdateRacunaDialog::openFor(other));
    answerPassword(other, "R9");
    EXPECT_TRUE(FormController::topmost(other));
    EXPECT_FALSE(anyFormOpen()) << "the other window's right password opened nothing here";
    answerPassword(context_, "R9");  // this window's invoice is 8
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(answer_, Response::Cancelled);
    FormController::topmost(other)->cancel();
    EXPECT_EQ(otherAnswer_, Response::Cancelled);
}

TEST_F(InvoiceHeaderFormTest, AConfirmedInvoiceCannotBeChangedDeletedOrStrippedButIsViewed)
{
    addInvoice(11, 1, kToday, {{u"EOR", QString::fromUtf8(kEor)}, {u"EORDATUM", std::int64_t{kToday - 1}}});
    // A note is given as warehouse, kind and number. The helpers print it back as text: marks()
    // gives "1/31/40=1" for warehouse, kind, number and the invoiced mark, and links() gives
    // "11:1/40" for the invoice, then the note's warehouse and number.
    const Note n{1, 31, 40};
    addNote(n);
    addLink(11, n);
    addNoteLine(11, 1, n, 1);
    const QString refusal =
        QStringLiteral(" Račun je davčno potrjen: EOR ") + QString::fromUtf8(kEor) + QStringLiteral(" z dne ") +
        platform::Picture::parse(u"@d06.").format(static_cast<long long>(kToday - 1)) +
        QStringLiteral(" !|| Potrjenega računa ni dovoljeno spreminjati, brisati| ali brisati njegovih postavk.");
    for (const Request r : {Request::Change, Request::Delete}) {
        messages_.clear();
        open(r, 11);
        EXPECT_EQ(answer_, Response::Cancelled);
        EXPECT_FALSE(passwordAsked());
        EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{{QStringLiteral(" OPOZORILO"), refusal}}));
    }
    // Its lines cannot be stripped either, whoever asks.
    const invoices::DeletionResult stripped =
        invoices::InvoiceDeletion(context_.data(), 0).deleteDeliveryLines(invoice(11));
    // Goes past the form straight to InvoiceDeletion, which has to refuse by itself. The line, the
    // link and the mark are all checked afterwards, because a partial strip would leave the note
    // released while it is still on the invoice.
    EXPECT_FALSE(stripped.ok);
    ASSERT_EQ(stripped.messages.size(), 1u);
    EXPECT_TRUE(stripped.messages[0].text.startsWith(refusal));
    EXPECT_EQ(lines(11), QStringList{QStringLiteral("1")});
    EXPECT_EQ(links(), QStringList{QStringLiteral("11:1/40")});
    EXPECT_EQ(marks(), QStringList{QStringLiteral("1/31/40=1")});
    // Confirmed by another station while the form was open: POTRDI writes nothing.
    addInvoice(12, 1, kToday);
    // Invoice 12 has no EOR yet, so the form opens as usual. The UPDATE below changes the stored
    // row behind the form's back, and the refusal can then come only from a fresh look at the
    // stored invoice when POTRDI is pressed.
    open(Request::Change, 12);
    answerPassword(context_, "R12");
    ASSERT_TRUE(anyFormOpen());
    form().setValue(at("RACUNI:OPOMBEDOKUMENTA1"), QStringLiteral("Popravek"));
    runSql("UPDATE racuni SET eor = 'E-12', eordatum = 1000 WHERE stevilkadokumenta = 12");
    messages_.clear();
    form().ok();
    EXPECT_TRUE(anyFormOpen());
    ASSERT_EQ(messageTexts().size(), 1u);
    EXPECT_TRUE(messageTexts()[0].startsWith(QStringLiteral(" Račun je davčno potrjen: EOR E-12")));
    // The remark typed above is still unsaved, so cancel() asks about it; No leaves the stored
    // remark empty, as the SELECT confirms.
    messages_.answer(2);
    form().cancel();
    EXPECT_EQ(sqlRows(QStringLiteral("SELECT trim(opombedokumenta1) FROM racuni WHERE stevilkadokumenta = 12")),
              QStringList{QString()});
    messages_.clear();
    open(Request::View, 11);
    ASSERT_TRUE(anyFormOpen());
    EXPECT_TRUE(messages_.shown().empty());
    // Confirming a view answers Cancelled and not Completed, because nothing was written.
    form().ok();
    EXPECT_EQ(answer_, Response::Cancelled);
}

TEST_F(InvoiceHeaderFormTest, ACallerThatRefusesPrintedInvoicesHasThemRefusedAgainWhenPotrdiWrites)
{
    const QString refused = QStringLiteral(" Izpisanega računa ni dovoljeno brisati ali spreminjati !");
    shell::globals().DOVOLJENOSPREMINJANJE = 1;  // corrections allowed: the caller's rule still holds
    // Separate from open() because the call carries a third value, PrintedInvoices::Refused, which
    // open() does not set.
    auto openRefusing = [this](Request request, std::int32_t number) {
        HeaderFormCall{invoice(number), 2, invoices::PrintedInvoices::Refused}.copyInto(context_.values);
        answer_ = Response::None;
        UpdateRACUNI(context_, request, [this](Response r) { answer_ = r; });
    };
    const struct {
        Request request;
        bool printedBefore;  // printed already when the form opens
    } cases[] = {{Request::Change, true}, {Request::Delete, true}, {Request::Change, false}, {Request::Delete, false}};
    // A new invoice for each case, 51 to 54, so that a print date set in one case cannot decide
    // the next.
    std::int32_t number = 50;
    for (const auto& c : cases) {
        ++number;
        SCOPED_TRACE(testing::Message() << int(c.request) << " " << c.printedBefore);
        addInvoice(number, 2, kToday, {{u"DATUMIZPISADOKUMENTA", std::int64_t{c.printedBefore ? kToday : 0}}});
        messages_.clear();
        // For the invoice already printed this answer stays unused: the refusal is the only
        // message expected, so the delete question must not come before it.
        if (c.request == Request::Delete)
            messages_.answer(1);  // pobrisati? Yes
        openRefusing(c.request, number);
        if (c.printedBefore) {
            EXPECT_EQ(answer_, Response::Cancelled);
            EXPECT_FALSE(passwordAsked());
            EXPECT_EQ(messageTexts(), std::vector<QString>{refused});
            continue;
        }
        // The temporary byte array lives until the end of this full expression, so the pointer
        // from constData() is valid during the call. Keeping that pointer in a variable for later
        // use would leave it dangling.
        answerPassword(context_, QStringLiteral("R%1").arg(number).toUtf8().constData());
        ASSERT_TRUE(anyFormOpen());
        form().setValue(at("RACUNI:OPOMBEDOKUMENTA1"), QStringLiteral("Popravek"));
        // Printed by another station while the form is open.
        runSql(QStringLiteral("UPDATE racuni SET datumizpisadokumenta = %1 WHERE stevilkadokumenta = %2")
                   .arg(kToday)
                   .arg(number)
                   .toUtf8()
                   .constData());
        messages_.clear();
        form().ok();
        ASSERT_FALSE(messageTexts().empty());
        EXPECT_TRUE(messageTexts()[0].contains(refused)) << messageTexts()[0].toStdString();
        // The test leaves open whether the refused form stays or closes; it closes one that
        // stayed, so that the next case starts without a window.
        if (anyFormOpen()) {
            messages_.answer(2);
            form().cancel();
        }
        // One row with an empty remark is expected for both requests. A change that was written
        // would show the remark, and a delete that went through would give no row at all, so the
        // same check covers both.
        EXPECT_EQ(sqlRows(QStringLiteral("SELECT trim(opombedokumenta1) FROM racuni WHERE stevilkadokumenta = %1")
                              .arg(number)),
                  QStringList{QString()});
    }
    // The rule was for those calls only: the next caller's printed invoice follows the settings.
    EXPECT_FALSE(context_.values.contains(QStringLiteral("invoice:printedRefused")));
}

TEST_F(InvoiceHeaderFormTest, TheWindowShowsTheInvoiceByModeAndViewWritesNothing)
{
    // The two fields are stored empty on purpose: the form shows defaults for them, and the test
    // needs to see these on the screen while the stored row stays empty.
    addInvoice(21, 1, kToday - 3, {{u"OZNAKAPOSLOVNIPROSTOR", QString()}, {u"REGKAMIONA", QString()}});
    // A picture of the whole row, compared again after the view is confirmed, so that a write to
    // any column is noticed, not just to those checked by name.
    const QString before = sqlRows(QStringLiteral("SELECT * FROM racuni")).join(u'|');
    open(Request::View, 21);
    ASSERT_TRUE(anyFormOpen());
    EXPECT_EQ(form().windowTitle(), u"View Record");
    EXPECT_EQ(form().text(at("SFPARTN:NAZIV")), u"Kovač d.o.o.");
    EXPECT_EQ(form().text(at("SFPARTN:MATICNASTEVILKA")), u"1234567000");
    for (const char* greyed : {"RACUNI:VRSTAPRODAJE", "RACUNI:OZNAKADOKUMENTA", "RACUNI:VRSTAPROMETA",
                               "RACUNI:STEVILKADOKUMENTA", "RACUNI:PARTNER", "SFPARTN:NAZIV",
                               "SFPARTN:MATICNASTEVILKA", "RACUNI:NACINDODELJEVANJASTEVILK",
                               "RACUNI:OZNAKAPOSLOVNIPROSTOR", "RACUNI:OZNAKANAPRAVE"})
        EXPECT_TRUE(form().field(at(greyed)).readOnly) << greyed;
    EXPECT_EQ(form().field(at("RACUNI:DATUMVALUTE")).tip, u"Do kdaj je račun plačljiv");
    // The defaults are shown, and stay unwritten.
    EXPECT_EQ(form().text(at("RACUNI:OZNAKAPOSLOVNIPROSTOR")), u"TRG1");
    EXPECT_EQ(form().text(at("RACUNI:REGKAMIONA")), u"????");
    form().ok();
    EXPECT_EQ(sqlRows(QStringLiteral("SELECT * FROM racuni")).join(u'|'), before);

    open(Request::Change, 21);
    answerPassword(context_, "R21");
    ASSERT_TRUE(anyFormOpen());
    EXPECT_EQ(form().windowTitle(), u"Zapis bo spremenjen  (21)");
    // A change starts at the first date and a delete at the OK button, since the fields checked
    // for the delete are disabled and confirming is what remains to be done.
    EXPECT_EQ(form().focus(), at("RACUNI:DATUMDOKUMENTA"));
    form().cancel();
    messages_.answer(1);  // pobrisati?  Yes
    messages_.answer(2);  // samo postavke? (none: not asked)
    open(Request::Delete, 21);
    answerPassword(context_, "R21");
    ASSERT_TRUE(anyFormOpen());
    EXPECT_EQ(form().windowTitle(), u"RAČUN BO POBRISAN - POTDRI BRISANJE !  (21)");
    for (const char* disabled : {"RACUNI:DATUMDOKUMENTA", "RACUNI:DATUMVALUTE", "RACUNI:NACINPLACILA"})
        EXPECT_TRUE(form().isDisabled(at(disabled))) << disabled;
    EXPECT_EQ(form().focus(), FormController::kOkFocus);
    form().cancel();
    EXPECT_EQ(answer_, Response::Cancelled);
    EXPECT_EQ(headers(), QStringList{QStringLiteral("21")});
}

TEST_F(InvoiceHeaderFormTest, ASavedChangeWritesTheDefaultsAndTheRequiredDatesAreChecked)
{
    addInvoice(22, 1, kToday - 3,
               {{u"OZNAKAPOSLOVNIPROSTOR", QString()}, {u"OZNAKANAPRAVE", QString()}, {u"REGKAMIONA", QString()},
                {u"REGPRIKLOPNIKA", QString()}});
    open(Request::Change, 22);
    answerPassword(context_, "R22");
    ASSERT_TRUE(anyFormOpen());
    messages_.clear();
    // A date of 0 counts as not entered. The refused save keeps the form open, so the same window
    // is corrected and confirmed a second time below.
    form().setValue(at("RACUNI:DATUMVALUTE"), std::int64_t{0});
    form().ok();
    EXPECT_TRUE(anyFormOpen());
    EXPECT_EQ(messageTexts(), std::vector<QString>{QStringLiteral("\"Rok plačila\" podatek mora biti vnešen !")});
    form().setValue(at("RACUNI:DATUMVALUTE"), std::int64_t{kToday + 30});
    form().setValue(at("RACUNI:NACINPLACILA"), QStringLiteral("G"));
    form().setValue(at("RACUNI:OPOMBEDOKUMENTA1"), QStringLiteral("Popravljeno"));
    form().ok();
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(answer_, Response::Completed);
    EXPECT_EQ(sqlRows(QStringLiteral("SELECT datumvalute || ':' || nacinplacila || ':' || trim(opombedokumenta1) || "
                                     "':' || trim(oznakaposlovniprostor) || ':' || trim(oznakanaprave) || ':' || "
                                     "trim(regkamiona) || ':' || trim(regpriklopnika) FROM racuni")),
              QStringList{QStringLiteral("%1:G:Popravljeno:TRG1:BLAG1:????:%2").arg(kToday + 30).arg(kToday)});
}

TEST_F(InvoiceHeaderFormTest, DeletingTheWholeInvoiceReleasesEveryNoteItNamedWhateverItsWarehouse)
{
    // Matching by number alone would mix these two up: a and b are both number 5, in warehouses 1
    // and 2. The third note, number 6, belongs to invoice 31 and must keep its mark.
    const Note a{1, 31, 5}, b{2, 33, 5};  // the same number in another warehouse and kind
    const Note other{1, 31, 6};
    addInvoice(30, 1, kToday);
    addInvoice(31, 1, kToday);
    for (const Note& n : {a, b, other})
        addNote(n);
    addLink(30, a);
    addNoteLine(30, 1, a, 1);
    addServiceLine(30, 2);
    addNoteLine(30, 3, b, 1);  // its link is missing: the line alone names it
    addLink(31, other);
    addNoteLine(31, 1, other, 1);
    // The answers are used in the order of the questions. Yes and then No means the whole invoice,
    // which still needs the password and POTRDI before anything is deleted.
    messages_.answer(1);  // pobrisati? Yes
    messages_.answer(2);  // samo postavke? No
    open(Request::Delete, 30);
    EXPECT_EQ(messageTexts(), (std::vector<QString>{deleteQuestion(30), linesQuestion(30)}));
    answerPassword(context_, "R30");
    ASSERT_TRUE(anyFormOpen());
    form().ok();
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(answer_, Response::Completed);
    EXPECT_EQ(headers(), QStringList{QStringLiteral("31")});
    EXPECT_TRUE(lines(30).isEmpty());
    EXPECT_EQ(links(), QStringList{QStringLiteral("31:1/6")});
    // Both notes numbered 5 are released, a through its link and line and b through its line
    // alone, while 1/31/6 keeps its mark because invoice 31 still holds it.
    EXPECT_EQ(marks(), (QStringList{QStringLiteral("1/31/5=0"), QStringLiteral("1/31/6=1"), QStringLiteral("2/33/5=0")}));
}

TEST_F(InvoiceHeaderFormTest, DeletingOnlyTheLinesReleasesEachNoteOnceWithoutThePassword)
{
    const Note a{1, 31, 5}, b{2, 31, 9};
    addInvoiceOfNotes(40, a, b, "absab");  // the notes' lines interleaved, a service line between them
    messages_.answer(1);  // pobrisati? Yes
    messages_.answer(1);  // samo postavke? Yes
    open(Request::Delete, 40);
    // Yes to the second question deletes the lines at once, with no password and no window, so the
    // answer is already there when open() returns.
    EXPECT_FALSE(passwordAsked());
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(answer_, Response::Completed);
    EXPECT_EQ(messageTexts(), (std::vector<QString>{deleteQuestion(40), linesQuestion(40),
                                                    QStringLiteral(" Brisanje postavk računa št. 40 končano ... ||")}));
    EXPECT_EQ(headers(), QStringList{QStringLiteral("40")});
    EXPECT_EQ(lines(40), QStringList{QStringLiteral("3")});
    EXPECT_TRUE(links().isEmpty());
    EXPECT_EQ(marks(), (QStringList{QStringLiteral("1/31/5=0"), QStringLiteral("2/31/9=0")}));
    const auto stored = shell::readAside(file(u"RACUNI"), u"RACUNI:STEVILKAKLJUC",
                                         [](platform::data::Record& r) { invoice(40).setInto(r); });
    // Stops the test when the header cannot be read back, since the next line dereferences the
    // result.
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->decimal(u"PREDPLACILO"), *platform::Decimal::parse("50"));
}

TEST_F(InvoiceHeaderFormTest, AnInvoiceWithoutLinesIsDeletedAfterOneQuestionAndThePassword)
{
    addInvoice(50, 1, kToday);
    messages_.answer(1);
    open(Request::Delete, 50);
    // One answer is queued because there is one question: with no lines to keep or strip, the
    // choice between the whole invoice and its lines is not offered.
    EXPECT_EQ(messageTexts(), std::vector<QString>{deleteQuestion(50)});
    answerPassword(context_, "R50");
    form().ok();
    EXPECT_EQ(answer_, Response::Completed);
    EXPECT_TRUE(headers().isEmpty());
    // No to the first question: nothing more is asked or done.
    addInvoice(51, 1, kToday);
    messages_.clear();
    messages_.answer(2);
    open(Request::Delete, 51);
    EXPECT_EQ(answer_, Response::Cancelled);
    EXPECT_FALSE(passwordAsked());
    EXPECT_EQ(headers(), QStringList{QStringLiteral("51")});
}

TEST_F(InvoiceHeaderFormTest, AnInvoiceWithPaymentsIsNotDeletedBeforeAnyQuestion)
{
    addInvoice(60, 1, kToday);
    const Note n{1, 31, 60};
    addNote(n);
    addLink(60, n);
    addNoteLine(60, 1, n, 1);
    // Two payments, so that both the count and the sum are tested: 40.00 and 25.50 give "število:
    // 2, skupaj: 65,50" in the refusal, written with a decimal comma.
    for (const char* amount : {"40.00", "25.50"})
        add(u"PLRACFIN", {{u"VRSTAPRODAJE", QStringLiteral("V")},
                          {u"OZNAKADOKUMENTA", QStringLiteral("F")},
                          {u"VRSTAPROMETA", std::int64_t{51}},
                          {u"STEVILKARACUNA", std::int64_t{60}},
                          {u"ENOTA", std::int64_t{1}},
                          {u"DATUMPLACILA", std::int64_t{kToday}},
                          {u"REFERENT", std::int64_t{1}},
                          {u"NACINPLACILA", QStringLiteral("B")},
                          {u"ZNESEKPLACILA", *platform::Decimal::parse(amount)}});
    // No answer is queued, because the refusal has to come before the delete questions; the line,
    // the note's mark and the header must all be as before.
    open(Request::Delete, 60);
    EXPECT_EQ(answer_, Response::Cancelled);
    EXPECT_FALSE(passwordAsked());
    ASSERT_EQ(shown().size(), 1u) << "neither delete question is asked";
    EXPECT_EQ(shown()[0].first, QStringLiteral(" OPOZORILO"));
    EXPECT_TRUE(shown()[0].second.contains(QStringLiteral("število: 2, skupaj: 65,50"))) << shown()[0].second.toStdString();
    EXPECT_EQ(headers(), QStringList{QStringLiteral("60")});
    EXPECT_EQ(lines(60), QStringList{QStringLiteral("1")});
    EXPECT_EQ(marks(), QStringList{QStringLiteral("1/31/60=1")});
    // Changing it stays possible.
    messages_.clear();
    open(Request::Change, 60);
    answerPassword(context_, "R60");
    ASSERT_TRUE(anyFormOpen());
    form().cancel();
}

// The store refuses a write half-way: the whole step is rolled back, with its message.
TEST_F(InvoiceHeaderFormTest, AFailureHalfWayLeavesInvoiceLinksAndNotesAsTheyWere)
{
    const Note a{1, 31, 5}, b{2, 31, 9};
    addInvoiceOfNotes(60, a, b, "abs");
    // The same state is demanded after both failures. Headers, lines, links and marks are checked
    // together, since a step that is only partly rolled back could leave any one of them changed.
    const auto unchanged = [this] {
        EXPECT_EQ(headers(), QStringList{QStringLiteral("60")});
        EXPECT_EQ(lines(60), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
        EXPECT_EQ(links(), (QStringList{QStringLiteral("60:1/5"), QStringLiteral("60:2/9")}));
        EXPECT_EQ(marks(), (QStringList{QStringLiteral("1/31/5=1"), QStringLiteral("2/31/9=1")}));
    };
    // Lines only: the second note's link cannot be deleted.
    runSql("CREATE TRIGGER refuse_link BEFORE DELETE ON racdob WHEN OLD.stevilkadokumenta = 9 "
           "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // The trigger stops just the link of note 9. In SQLite RAISE(ABORT) undoes the failing
    // statement but leaves the transaction's earlier changes, so what was already done for note 5
    // returns only if the deletion rolls the whole step back.
    messages_.answer(1);
    messages_.answer(1);
    open(Request::Delete, 60);
    EXPECT_EQ(answer_, Response::Cancelled);
    // Two questions and then the failure make three messages; the check stops the test here
    // because the next lines index the third one.
    ASSERT_EQ(titles().size(), 3u);
    EXPECT_EQ(titles()[2], u"Brisanje RACDOB - 9");
    EXPECT_TRUE(messageTexts()[2].endsWith(
        QStringLiteral("|| Brisanje je preklicano: račun in dobavnice so ostali nespremenjeni.")));
    unchanged();
    // Dropped before the second half, where deleting the whole invoice would otherwise run into
    // this trigger and not reach the failure meant there.
    runSql("DROP TRIGGER refuse_link");
    // The whole invoice: the second note cannot be unmarked.
    runSql("CREATE TRIGGER refuse_mark BEFORE UPDATE ON dokument WHEN OLD.stevilkadokumenta = 9 "
           "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    messages_.clear();
    messages_.answer(1);
    messages_.answer(2);
    open(Request::Delete, 60);
    answerPassword(context_, "R60");
    ASSERT_TRUE(anyFormOpen());
    form().ok();
    // Unlike a refused save, which keeps the form open, this failed delete closes it and answers
    // Cancelled, so the caller is not told that the invoice is gone.
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(answer_, Response::Cancelled);
    // The last message is taken and not a fixed position, because the two delete questions come
    // before it.
    EXPECT_EQ(titles().back(), u"ODZNAČITEV FAKTURIRANO");
    EXPECT_TRUE(messageTexts().back().contains(QStringLiteral("|| Dobavnica: 9")));
    unchanged();
    runSql("DROP TRIGGER refuse_mark");
}

}  // namespace test_invoiceheaderform
