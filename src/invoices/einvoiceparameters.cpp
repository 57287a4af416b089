/*
 * Collects the parameters of one e-invoice from the user, checks them and stores the prepayment
 * and due date back in the invoice before the run may go on. Parametri_eRacuna() creates the
 * window's state, whose open() gathers issuer, buyer, account and defaults; only when that
 * succeeds is the dialog built over it. The dialog copies entries into the state through signal
 * handlers and takeEntries(), and its show() copies the state back to the fields. confirm() runs
 * the checks, then writeBack(), and sets the run's confirmed flag last. Pickers and the calendar
 * answer through callbacks, so the state is held by shared pointer and each callback tests that it
 * still exists.
 */
#include "invoices/einvoiceparameters.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "codelists/purposecodes.h"
#include "invoices/einvoicework.h"
#include "partners/accountbank.h"
#include "partners/partneraccounts.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "platform/ui/datefield.h"
#include "platform/ui/dialogframe.h"
#include "platform/ui/listview.h"
#include "shell/datepicker.h"
#include "shell/globals.h"
#include "shell/recordlookup.h"

namespace invoices {

using platform::Decimal;
using platform::DayNumber;
using platform::MessageIcon;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;
using namespace platform::ui;

namespace {

// Counts digits without separators and equals the 4 + 4 + 4 + 3 groups of accountPicture(); the
// two have to change together.
constexpr int kAccountLength = 15;

// The picture is parsed on the first call and kept for the whole process, as are the three below.
// Fifteen digits come out in groups, so 012345678901234 reads as 0123-4567-8901-234.
const platform::Picture& accountPicture()
{
    static const platform::Picture p = platform::Picture::parse(u"@P####-####-####-###P");
    return p;
}

const platform::Picture& parameterDatePicture()
{
    static const platform::Picture p = platform::Picture::parse(u"@D6.");
    return p;
}

const platform::Picture& amountPicture()
{
    static const platform::Picture p = platform::Picture::parse(u"@n-14`2");
    return p;
}

const platform::Picture& prepaymentPicture()
{
    static const platform::Picture p = platform::Picture::parse(u"@n-13`2");
    return p;
}

// An empty `button` passes an empty list, which leaves the choice of the button to showMessage();
// a caption passes just that one.
void warnParameters(QWidget* parent, const QString& title, const QString& text, const QString& button = {})
{
    platform::showMessage(title, text, MessageIcon::Warning, button.isEmpty() ? QStringList{} : QStringList{button}, 1,
                          parent);
}

// The first record of a file in the order of a key, beside what the context's
// windows hold in its buffer.
std::optional<Record> firstRecord(FileAccess& file, QStringView key)
{
    // Remembered so that a file some window already has open is not closed under it at the end.
    const bool wasOpen = file.isOpen();
    if (!wasOpen && file.open(Report::Quiet) != Status::Ok)
        return std::nullopt;
    // Saved after the open and restored whether or not a record was found, so a window in the
    // middle of this file keeps its record. What is returned is a Record of its own and is not
    // touched by the restore.
    const FileAccess::SavedBuffer saved = file.saveBuffer();
    std::optional<Record> found;
    if (file.setToStart(key) == Status::Ok && file.next(Report::Quiet) == Status::Ok)
        found = file.record();
    file.restoreBuffer(saved);
    if (!wasOpen)
        (void)file.close(Report::Quiet);  // read only: nothing to complete
    return found;
}

QString errorLine(const platform::data::FileError& error)
{
    return QString::number(error.code) + QStringLiteral(" - ") + error.text;
}

}  // namespace

// --- order data and accounts ------------------------------------------------------------

QString orderNumber(const Record& invoice)
{
    const QString number = platform::clipped(invoice.text(u"REGKAMIONA")).trimmed();
    // The header form proposes "????" until the number is known.
    if (number.isEmpty() || std::all_of(number.begin(), number.end(), [](QChar c) { return c == u'?'; }))
        return {};
    return number;
}

// The date is kept in a text field as a day number. Blank text, anything that is not a whole
// number, zero, a negative value and a number that gives no calendar day all come back as kNoDate,
// so callers have one value to test.
DayNumber orderDate(const Record& invoice)
{
    const QString text = invoice.text(u"REGPRIKLOPNIKA").trimmed();
    bool ok = false;
    const qlonglong day = text.toLongLong(&ok);
    if (!ok || day <= 0 || !platform::civilFromDay(DayNumber(day)))
        return platform::kNoDate;
    return DayNumber(day);
}

// One tick shared by every window of the process: setDeleteBox() writes it and the next open()
// reads it. It is not stored anywhere here, so it starts unticked with each program start.
bool& lastDeleteBox()
{
    static bool ticked = false;
    return ticked;
}

// Cuts at fifteen characters without checking or padding; whether the result is usable is decided
// later by isValidBuyerAccount().
QString buyerAccountNumber(const QString& storedNumber) { return storedNumber.left(kAccountLength); }

// Trims the text and pads it on the left with zeros to fifteen digits, so "1234567" becomes
// "000000001234567". More than fifteen characters or any character outside 0-9 gives an empty
// text. An empty account passes the loop and comes out as fifteen zeros, which is why
// isValidBuyerAccount() tests for that separately.
QString formattedBuyerAccount(const QString& account)
{
    const QString digits = account.trimmed();
    if (digits.size() > kAccountLength)
        return {};
    // Compared with the plain digits instead of QChar::isDigit(), which also accepts the digits of
    // other scripts.
    for (QChar c : digits)
        if (c < u'0' || c > u'9')
            return {};
    return QString(kAccountLength - digits.size(), u'0') + digits;
}

// Two cases are refused: a text that cannot be formatted, and one that is all zeros after padding,
// which covers both a blank account and a stored "0".
bool isValidBuyerAccount(const QString& account)
{
    const QString formatted = formattedBuyerAccount(account);
    return !formatted.isEmpty() && formatted != QString(kAccountLength, u'0');
}

// --- IzborSFPARRA -------------------------------------------------------------------------

ListDeclaration izborSFPARRAList(std::uint32_t partner, const QString& partnerName)
{
    // Only builds the description of the list; nothing is opened or read here. The buyer's code
    // and name are fixed at this point, so a list for another buyer needs a new declaration.
    ListDeclaration d;
    d.procedure = kBuyerAccountPicker;
    d.title = QStringLiteral(" PREGLED TRR");
    d.heading = QStringLiteral("PREJEMNIK RAČUNA :  ") + QString::number(partner) + QStringLiteral("   ") +
                platform::clipped(partnerName);
    d.file = QStringLiteral("SFPARRA");
    ListSortOrder order;
    order.caption = QStringLiteral(" TRR-ji  ");
    order.key = QStringLiteral("SFPARRA:SIFRAKLJUC");
    // Limits the list to this buyer's accounts by the first part of the key. The code is captured
    // by value because the function is evaluated after this method has returned.
    order.range = {[partner] { return platform::data::Value{std::int64_t{partner}}; }};
    d.sortOrders = {order};
    d.columns = {
        column("ŠTEVILKA", "SFPARRA:STEVILKARACUNA", "@P####-####-####-###P", 20),
        column("BIC -SWIFT", "SFPARRA:BIC", "@s20", 14),
        column("BANKA", "SFPARRA:NAZIVBANKE", "@s40", 30),
        column("PRIVZ.", {}, "@s2", 6).computedBy([](const Record& r) {
            // The same test as in EInvoiceParametersWindow::open(): any value other than zero
            // marks the default account. A change to one has to be made in the other, or the list
            // would mark a different account than the one taken.
            return platform::data::Value{r.integer(u"TIPRACUNA") != 0 ? QStringLiteral("DA") : QString()};
        }),
        column("ŠIFRA PU", "SFPARRA:SIFRAPU", "@n_6B", 8),
    };
    d.buttons.select = QStringLiteral("&IZBERI");
    d.buttons.insert = QStringLiteral("&DODAJ");
    d.buttons.change = QStringLiteral("&SPREMENI");
    d.buttons.remove = QStringLiteral("&BRIŠI");
    d.buttons.close = QStringLiteral("ZAPRI");
    d.form = partners::UpdateSFPARRA;
    return d;
}

// Expects the buyer to be in the SFPARTN buffer of the context, where
// EInvoiceParametersWindow::open() puts it; the range and heading of the list come from that
// record.
void IzborSFPARRA(WindowContext& context, Request request, Continuation done)
{
    const Record& partner = context.data().file(u"SFPARTN")->record();
    // The declaration is shared with the closing callback, which keeps it alive for as long as the
    // list may use it; a local object would be gone when this function returns.
    auto declaration = std::make_shared<ListDeclaration>(
        izborSFPARRAList(std::uint32_t(partner.integer(u"SIFRA")), partner.text(u"NAZIV")));
    openList(*declaration, context, request, [declaration, done = std::move(done)](Response r) {
        if (done)
            done(r);
    });
}

// --- the window's state --------------------------------------------------------------------

EInvoiceParametersWindow::Calls EInvoiceParametersWindow::standardCalls()
{
    // The other windows this one opens are passed in as functions, so they can be replaced. An
    // empty function is allowed, and each use tests for it: without a picker or calendar the
    // method goes on or reports that nothing was chosen.
    return {
        .accountPicker = IzborSFPARRA,
        .purposePicker = codelists::PregledKodNamenov,
        .calendar = [](QWidget* parent, DayNumber start,
                       std::function<void(DayNumber)> done) { shell::openIzbiraDatuma(parent, start, std::move(done)); },
    };
}

// The day is handed in once. showPastDue(), checks() and pickDueDate() all work with this same day
// instead of asking for the current date again.
EInvoiceParametersWindow::EInvoiceParametersWindow(WindowContext& context, EInvoiceRun run, Calls calls,
                                                   DayNumber today)
    : ctx_(context), run_(std::move(run)), calls_(std::move(calls)), today_(today)
{
}

EInvoiceParametersWindow::~EInvoiceParametersWindow() = default;

QWidget* EInvoiceParametersWindow::parent() const { return ctx_.window; }

// Fills the state in a fixed order: issuer, buyer, defaults, delete box, account, and then
// openRest(). `ready` gets false when the issuer record is missing or reading the buyer fails,
// otherwise true, possibly only after the account list has closed. It is not called at all if the
// window is destroyed while that list is open.
void EInvoiceParametersWindow::open(std::function<void(bool)> ready)
{
    // Cleared before anything can fail, so every early end hands back a run that is not confirmed,
    // whatever the caller passed in.
    run_.confirmed = false;
    DataContext& data = ctx_.data();
    const auto firm = firstRecord(*data.file(u"APPINS"), u"APPINS:FIRMAKLJUC");
    if (!firm) {
        warnParameters(parent(), QStringLiteral(" OPOZORILO - APPINS"),
                       QStringLiteral(" Podatki izdajatelja računa niso ažurirani !"));
        if (ready)
            ready(false);
        return;
    }
    issuer_ = firm->text(u"NAZIVPODJETJA");

    // The buyer, in the context's buffer: the account list and its form work on it.
    FileAccess& partners = *data.file(u"SFPARTN");
    if (!partners.isOpen())
        (void)partners.open(Report::Quiet);  // not there: the buyer's fields stay blank
    const std::uint32_t customer = run_.customer;
    if (partners.isOpen()) {
        // The buyer's data go into the e-invoice: a buyer that cannot be read (told) ends
        // the run rather than leaving them blank.
        partners.record().clear();
        // The buffer is cleared first so that nothing of an earlier partner remains beside the
        // key. After any failed read it is cleared again, because the key alone would look like a
        // buyer with this code and no data.
        partners.record().setInteger(u"SIFRA", customer);
        const Status read = partners.fetch(u"SFPARTN:SIFRAKLJUC", Report::Show);
        if (read != Status::Ok)
            partners.record().clear();
        // A buyer that does not exist is not an error at this point: the window opens with blank
        // fields, and confirm() then refuses because the mandatory data are missing.
        if (read != Status::Ok && read != Status::NotFound) {
            if (ready)
                ready(false);
            return;
        }
    } else {
        partners.record().clear();
    }
    // A copy, so the fields below and the later checks do not depend on what the account list or
    // its form does to the partner buffer.
    buyer_ = partners.record();

    const shell::Globals& g = shell::globals();
    EInvoiceParameters& p = run_.parameters;
    // These are the values that the dialog ties to its options Račun and Original. A default that
    // matches no option would leave the group with nothing selected.
    p.invoiceKind = QStringLiteral("380");
    p.documentFunction = QStringLiteral("9");
    p.currency = QStringLiteral("EUR");
    // The reference model starts from the setting last stored, whichever window stored it.
    p.referenceModel = g.SKLICSISTEM.clipped().isEmpty() ? QStringLiteral("RK") : g.SKLICSISTEM.clipped();
    p.prepayment = run_.prepayment;
    p.dueDate = run_.dueDate;

    // The field may start with a post code. When the first character is a digit, the first five
    // characters are skipped: "1000 Ljubljana" gives "Ljubljana". Without a leading digit the
    // whole text is the town. The test for empty text comes first because at(0) needs a character.
    const QString place = firm->text(u"POSTAKRAJ");
    p.issuerTown = !place.isEmpty() && place.at(0).isDigit() ? platform::clipped(place.mid(5, 24))
                                                              : platform::clipped(place);

    buyerName_ = buyer_->text(u"NAZIV");
    buyerTaxNumber_ = platform::clipped(buyer_->text(u"DAVCNASTEVILKA"));
    buyerRegistration_ = platform::clipped(buyer_->text(u"MATICNASTEVILKA").left(20));
    buyerCountry_ = platform::clipped(buyer_->text(u"DRZAVA"));
    eInvoiceReceiver_ = buyer_->integer(u"SIFRAKIS") == 1;

    // The delete box acts on the first e-invoice of a series only.
    const QString register_ =
        run_.ownWorkRegister.isEmpty() ? OwnEInvoiceWork::defaultRegisterFile() : run_.ownWorkRegister;
    const QString workingFile = data.environment().resolvedName(*data.dictionary().find(u"eRACUNI"));
    // The box is available only while this workstation's register holds no e-invoice for the
    // working file. From the second one on, removePrevious is false even if the last tick was on,
    // since deleting then would remove e-invoices of the same series. The remembered tick itself
    // is left alone.
    deleteBoxEnabled_ = OwnEInvoiceWork(register_).identities(workingFile).empty();
    p.removePrevious = deleteBoxEnabled_ && lastDeleteBox();

    // The buyer's account: the default one, or the only one.
    p.buyerAccount.clear();
    p.buyerBic.clear();
    p.budgetUserCode = 0;
    buyerBank_.clear();
    // Counts the accounts read, but the default account sets it back to 1. With two ordinary
    // accounts followed by a default one it goes 1, 2, 1 and the list is not opened; with two
    // ordinary accounts and no default it ends at 2 and the user is asked. With no account it
    // stays 0 and the list opens too, so that one can be added.
    int counted = 0;
    std::optional<Record> only;
    {
        // A context of its own, so reading through the accounts does not move the SFPARRA buffer
        // of the calling window.
        DataContext reader(data.environment());
        FileAccess& accounts = *reader.file(u"SFPARRA");
        if (accounts.open(Report::Quiet) == Status::Ok) {
            accounts.record().clear();
            accounts.record().setInteger(u"SIFRAPARTNERJA", customer);
            // The 1 limits the range to the first part of the key, the partner's code, so the loop
            // ends after this buyer's last account.
            if (accounts.setRange(u"SFPARRA:SIFRAKLJUC", 1) == Status::Ok) {
                while (accounts.next(Report::Quiet) == Status::Ok) {
                    if (accounts.record().integer(u"TIPRACUNA") != 0) {
                        only = accounts.record();
                        counted = 1;
                        break;
                    }
                    ++counted;
                    only = accounts.record();
                }
            }
            (void)accounts.close(Report::Quiet);  // read only
        }
    }
    // Each account read is taken in turn: the default one, else the last one. Without
    // any account none is taken (the fields are not left with another buyer's account).
    if (only)
        takeAccount(*only);
    if (counted == 1 && only) {
        openRest(std::move(ready));
        return;
    }
    if (!calls_.accountPicker) {
        openRest(std::move(ready));
        return;
    }
    // The list may outlast this window. The weak pointer expires with the window, and the callback
    // then returns before it touches any member.
    std::weak_ptr<int> alive = alive_;
    calls_.accountPicker(ctx_, Request::Select, [this, alive, ready = std::move(ready)](Response r) mutable {
        if (alive.expired())
            return;
        // A pick cancelled leaves the account taken while reading (the buyer's last).
        if (r == Response::Completed)
            takeAccount(ctx_.data().file(u"SFPARRA")->record());
        // Reads the pick from the context's own buffer, not from the reader used above; this is
        // where the list works, so a replacement picker has to leave the chosen account there.
        openRest(std::move(ready));
    });
}

// The common end of every successful way through open(). It has to run after takeAccount(),
// because the warning about the registration number depends on the budget user code of the account
// taken.
void EInvoiceParametersWindow::openRest(std::function<void(bool)> ready)
{
    EInvoiceParameters& p = run_.parameters;
    p.paid = false;
    p.purposeCode = shell::globals().PRIVZETAKODANAMENA.text().left(4);
    const QString code = p.purposeCode;
    const auto purpose = shell::readAside(*ctx_.data().file(u"eRACNAM"), u"ERACNAM:PO_KODI",
                                          [&code](Record& r) { r.setText(u"KODA", code); });
    // A default code that is not in the code list keeps its place in the parameters and only loses
    // its description.
    purposeDescription_ = purpose ? platform::clipped(purpose->text(u"OPIS")) : QString();
    showPastDue();
    // Only a warning here, and the window still opens. The refusal comes in confirm(), which does
    // not accept an empty registration number for any buyer.
    if (p.budgetUserCode != 0 && buyerRegistration_.isEmpty())
        warnParameters(parent(), QStringLiteral(" OPOZORILO"),
                       QStringLiteral(" Matična številka plačnika je obvezen podatek za proračunske uporabnike !"),
                       QStringLiteral("Zapri"));
    if (ready)
        ready(true);
}

// Sets the number, BIC, budget user code and bank name together, so they belong to the same
// account record. Setting one of them elsewhere would let checks() compare a BIC with another
// account's budget user code.
void EInvoiceParametersWindow::takeAccount(const Record& account)
{
    EInvoiceParameters& p = run_.parameters;
    p.buyerAccount = buyerAccountNumber(account.text(u"STEVILKARACUNA"));
    p.buyerBic = platform::clipped(account.text(u"BIC"));
    p.budgetUserCode = std::uint32_t(account.integer(u"SIFRAPU"));
    buyerBank_ = platform::clipped(account.text(u"NAZIVBANKE"));
}

QString EInvoiceParametersWindow::issuerAccount() const
{
    return platform::clipped(run_.account.bank) + QStringLiteral(" - ") +
           accountPicture().format(QStringView(run_.account.trr)).trimmed();
}

// An account not taken is shown as blank instead of as an empty picture with its separators.
QString EInvoiceParametersWindow::buyerAccountText() const
{
    return run_.parameters.buyerAccount.isEmpty()
               ? QString()
               : accountPicture().format(QStringView(run_.parameters.buyerAccount)).trimmed();
}

// A due date of today is not past due. The field is only ever switched on here: once a late date
// has opened it for entry, it stays open after the date is corrected, so the user can still change
// it.
void EInvoiceParametersWindow::showPastDue()
{
    pastDue_ = run_.parameters.dueDate < today_;
    if (pastDue_)
        dueDateEnabled_ = true;
}

// A change that arrives while the box is disabled is ignored, which also protects the tick
// remembered for the next series.
void EInvoiceParametersWindow::setDeleteBox(bool on)
{
    if (!deleteBoxEnabled_)
        return;
    run_.parameters.removePrevious = on;
    lastDeleteBox() = on;
}

void EInvoiceParametersWindow::setDueDate(DayNumber day)
{
    run_.parameters.dueDate = day;
    showPastDue();
}

// `done` runs straight away when there is no calendar, so the caller can refresh its fields in
// either case.
void EInvoiceParametersWindow::pickDueDate(std::function<void()> done)
{
    if (!calls_.calendar) {
        if (done)
            done();
        return;
    }
    std::weak_ptr<int> alive = alive_;
    // Always on today's month; leaving it without a day gives today.
    calls_.calendar(parent(), today_, [this, alive, done = std::move(done)](DayNumber day) {
        if (alive.expired())
            return;
        setDueDate(day != platform::kNoDate ? day : today_);
        if (done)
            done();
    });
}

// Passes true to `done` when the code is blank, found in the code list or picked from it, and
// false when the pick was cancelled or no list is available. The typed code is stored before the
// search, so after a cancelled pick the field still shows what the user entered.
void EInvoiceParametersWindow::leavePurposeCode(const QString& text, std::function<void(bool)> done)
{
    const QString code = platform::clipped(text).left(4);
    run_.parameters.purposeCode = code;
    if (code.isEmpty()) {
        purposeDescription_.clear();
        if (done)
            done(true);
        return;
    }
    const auto found = shell::readAside(*ctx_.data().file(u"eRACNAM"), u"ERACNAM:PO_KODI",
                                        [&code](Record& r) { r.setText(u"KODA", code); });
    if (found) {
        purposeDescription_ = platform::clipped(found->text(u"OPIS"));
        if (done)
            done(true);
        return;
    }
    pickPurposeCode(std::move(done));
}

void EInvoiceParametersWindow::pickPurposeCode(std::function<void(bool)> done)
{
    if (!calls_.purposePicker) {
        if (done)
            done(false);
        return;
    }
    std::weak_ptr<int> alive = alive_;
    // The chosen code is read from the context's eRACNAM buffer, so a picker has to complete with
    // its record there. A cancelled pick changes neither the code nor its description.
    calls_.purposePicker(ctx_, Request::Select, [this, alive, done = std::move(done)](Response r) {
        if (alive.expired())
            return;
        const bool picked = r == Response::Completed;
        if (picked) {
            const Record& chosen = ctx_.data().file(u"eRACNAM")->record();
            run_.parameters.purposeCode = platform::clipped(chosen.text(u"KODA")).left(4);
            purposeDescription_ = platform::clipped(chosen.text(u"OPIS"));
        }
        if (done)
            done(picked);
    });
}

// Only a hint for a negative total; it changes nothing and does not stop the confirmation.
void EInvoiceParametersWindow::confirmFocused()
{
    if (run_.total.isNegative())
        platform::showMessage(QStringLiteral(" OBVESTILO"),
                              QStringLiteral(" Ali gre morda za dobropis ? || Označite ustrezno vrsto računa."),
                              MessageIcon::Information, {QStringLiteral("Zapri")}, 1, parent());
}

// Every test runs even after one has failed, so the user gets all the warnings in one go instead
// of one for each press of POTRDI. The result is true only if none of them failed.
bool EInvoiceParametersWindow::checks(bool& dueDateFailed)
{
    const EInvoiceParameters& p = run_.parameters;
    const QString name = platform::clipped(buyerName_);
    bool ok = true;
    if (!isValidBuyerAccount(p.buyerAccount)) {
        // The message shows the padded number if there is one. An account with letters or too many
        // characters cannot be padded and is shown as entered, so the user sees what is wrong with
        // it.
        const QString formatted = formattedBuyerAccount(p.buyerAccount);
        const QString shown = formatted.isEmpty() ? p.buyerAccount : formatted;
        warnParameters(parent(), QStringLiteral(" OPOZORILO"),
                       QStringLiteral(" Številka TRR plačnika ") + name + QStringLiteral(" ni pravilno ažurirana!") +
                           QStringLiteral("||TRR: ") + shown +
                           QStringLiteral("|| eRačuna ne morete uvoziti v spletno banko."));
        ok = false;
    }
    if (p.buyerBic.trimmed().isEmpty()) {
        warnParameters(
            parent(), QStringLiteral(" OPOZORILO"),
            QStringLiteral(" BIC (SWIFT) kode banke plačnika ") + name + QStringLiteral(" ni v podatkih!") +
                QStringLiteral("|| eRačuna z ovojnico ne morete uvoziti v spletno banko.") +
                QStringLiteral("|| Lahko ga izdelate in uvozite brez ovojnice (ne v vse eBanke) ali pa ažurirate "
                               "BIC kodo banke plačnika in ponovite postopek izdelave eRačuna."));
        ok = false;
    } else if (p.budgetUserCode != 0 && !partners::isBudgetUsersBic(p.buyerBic)) {
        // The run checked the buyer's lowest-coded account; the one taken here may be
        // another, and a budget user's e-invoice to any other bank than the treasury's
        // is not accepted.
        warnParameters(parent(), QStringLiteral(" OPOZORILO - ") + platform::clipped(p.buyerBic),
                       QStringLiteral(" Napačna BIC koda banke proračunskega uporabnika za TRR pri ") + buyerBank_);
        ok = false;
    }
    // Tested again with the date as it is now, and showPastDue() brings the sign beside the field
    // into line with the result.
    dueDateFailed = p.dueDate < today_;
    showPastDue();
    if (dueDateFailed) {
        warnParameters(parent(), QStringLiteral(" OPOZORILO"),
                       QStringLiteral(" Datum plačila računa ") +
                           parameterDatePicture().format(static_cast<long long>(p.dueDate)).trimmed() +
                           QStringLiteral(" mora biti vsaj današnji ali kasnejši !") +
                           QStringLiteral("|| eRačuna s takim datumom ne morete uvoziti v E-banko."));
        ok = false;
    }
    // Order number and date are demanded only from buyers marked as e-invoice receivers and from
    // budget users. An invoice that cannot be read counts as one without these data.
    if (eInvoiceReceiver_ || p.budgetUserCode != 0) {
        const InvoiceId id = run_.invoice;
        const auto invoice = shell::readAside(*ctx_.data().file(u"RACUNI"), u"RACUNI:STEVILKAKLJUC",
                                              [&id](Record& r) { id.setInto(r); });
        if (!invoice || orderNumber(*invoice).isEmpty() || orderDate(*invoice) == platform::kNoDate) {
            warnParameters(
                parent(), QStringLiteral(" OPOZORILO"),
                QStringLiteral(" Oznaka naročilnice-pogodbe in datum sta za prejemnike e-Računov obvezna podatka !"),
                QStringLiteral("Zapri"));
            ok = false;
        }
    }
    return ok;
}

// Stores prepayment and due date in the invoice, within one transaction from the read to the
// commit. True means that the record now holds the values of the parameters, also when it held
// them already. Every failure shows a message and returns false without a commit.
bool EInvoiceParametersWindow::writeBack()
{
    const QString number = QString::number(run_.invoice.stevilkaDokumenta);
    // Returns false itself, so each failing step can report and leave in one statement.
    const auto failed = [this, &number](const platform::data::FileError& error) {
        platform::showMessage(QStringLiteral("NAPAKA - AŽURIRANJE \"RAČUNI\" - ") + number,
                              QStringLiteral(" PODATKI DATUMA PLAČILA in/ali ZNESKA PREDPLAČILA || Oznaka napake: ") +
                                  errorLine(error),
                              MessageIcon::Error, {}, 1, parent());
        return false;
    };
    // A context of its own: the calling list's buffers stay as they are.
    DataContext data(ctx_.data().environment());
    FileAccess& invoices = *data.file(u"RACUNI");
    if (invoices.open(Report::Quiet) != Status::Ok)
        return failed(invoices.lastError());
    DataContext::Transaction transaction(data);
    if (!transaction.ok())
        return failed(transaction.error());
    invoices.record().clear();
    run_.invoice.setInto(invoices.record());
    if (invoices.fetch(u"RACUNI:STEVILKAKLJUC", Report::Quiet) != Status::Ok) {
        // Copied before the rollback, so the message shows the error of the failed read and not
        // the outcome of a later step. The write below does the same.
        const platform::data::FileError error = invoices.lastError();
        transaction.rollback();
        platform::showMessage(QStringLiteral("NAPAKA - BRANJE \"RAČUNI\" - ") + number,
                              QStringLiteral(" Oznaka napake: ") + errorLine(error), MessageIcon::Error, {}, 1,
                              parent());
        return false;
    }
    Record& r = invoices.record();
    const EInvoiceParameters& p = run_.parameters;
    bool changed = false;
    if (r.decimal(u"PREDPLACILO") != p.prepayment) {
        // An amount that does not fit the field is refused here, before anything is written, and
        // gets a text of its own because there is no file error to show.
        if (!r.setDecimal(u"PREDPLACILO", p.prepayment)) {
            transaction.rollback();
            return failed({platform::data::StoreFailure, QStringLiteral("Predplačilo je preveliko.")});
        }
        changed = true;
    }
    if (r.day(u"DATUMVALUTE") != p.dueDate) {
        r.setDay(u"DATUMVALUTE", p.dueDate);
        changed = true;
    }
    if (changed) {
        // Read inside the write transaction, so no other station can change it before it
        // is written; only the two fields written are checked.
        if (invoices.validateField(u"PREDPLACILO", Report::Quiet) != Status::Ok ||
            invoices.validateField(u"DATUMVALUTE", Report::Quiet) != Status::Ok || invoices.put() != Status::Ok) {
            const platform::data::FileError error = invoices.lastError();
            transaction.rollback();
            return failed(error);
        }
        if (!transaction.commit())
            return failed(transaction.error());
    } else {
        // Nothing differs, so the transaction is ended without writing the record.
        transaction.rollback();
    }
    (void)invoices.close(Report::Quiet);
    // Updated only after the record is known to hold these values, so the run never carries an
    // amount or date that failed to be stored.
    run_.prepayment = p.prepayment;
    run_.dueDate = p.dueDate;
    return true;
}

// The order matters: checks that only read come first, the write to the invoice follows, and the
// run is marked confirmed last. A refusal at any step leaves the window open and the run
// unconfirmed.
EInvoiceParametersWindow::Outcome EInvoiceParametersWindow::confirm()
{
    bool dueDateFailed = false;
    if (!checks(dueDateFailed))
        return Outcome::Refused;
    // Worked out anew at each attempt that passes checks(); the dialog shows its OBVEZNO sign from
    // this flag.
    mandatoryShown_ = buyerTaxNumber_.isEmpty() || buyerRegistration_.isEmpty() || buyerCountry_.isEmpty();
    if (mandatoryShown_) {
        warnParameters(parent(), QStringLiteral(" OPOZORILO"),
                       QStringLiteral(" Nekateri obvezni podatki kupca manjkajo !"), QStringLiteral("Zapri"));
        return Outcome::Refused;
    }
    // A due date or prepayment not written back stays refused: the e-invoice would carry
    // values the invoice and its PDF print do not have.
    if (!writeBack())
        return Outcome::Refused;
    run_.confirmed = true;
    const QString model = run_.parameters.referenceModel;
    // Remembered only after a successful confirmation. open() starts the next window from this
    // global value, and the settings entry keeps it beyond this run of the program.
    shell::globals().SKLICSISTEM = model;
    if (ctx_.settings)
        (void)ctx_.settings->write(QStringLiteral("Eracuni"), QStringLiteral("SklicSistem"), model);  // a last-used value
    return Outcome::Confirmed;
}

// --- the window -------------------------------------------------------------------------

namespace {

QLabel* shownValue(QWidget* parent, const QString& tip = {})
{
    auto* label = new QLabel(parent);
    label->setFrameShape(QFrame::StyledPanel);
    label->setMinimumWidth(160);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (!tip.isEmpty())
        label->setToolTip(tip);
    return label;
}

// Each button carries its code in the "value" property, and the group's ids are just positions 0,
// 1, 2 and so on. Options can therefore be reordered without changing what is stored. The group is
// exclusive by default, so one button at most is checked.
QButtonGroup* options(QGroupBox* box, const std::vector<std::pair<QString, QString>>& choices)
{
    auto* group = new QButtonGroup(box);
    auto* layout = new QVBoxLayout(box);
    int id = 0;
    for (const auto& [caption, value] : choices) {
        auto* button = new QRadioButton(caption, box);
        button->setProperty("value", value);
        group->addButton(button, id++);
        layout->addWidget(button);
    }
    return group;
}

// A value that matches no button leaves the selection as it is. Checking a button this way does
// not send idClicked, so the parameter keeps its value until the user clicks an option.
void chooseOption(QButtonGroup* group, const QString& value)
{
    for (QAbstractButton* b : group->buttons())
        if (b->property("value").toString() == value)
            b->setChecked(true);
}

QString chosenOption(QButtonGroup* group)
{
    QAbstractButton* b = group->checkedButton();
    return b ? b->property("value").toString() : QString();
}

}  // namespace

// Keeps a reference to the state, which has to outlive the dialog; Parametri_eRacuna() sees to
// that. The fields are built first, then filled from the parameters, and connected last.
EInvoiceParametersDialog::EInvoiceParametersDialog(EInvoiceParametersWindow& state, QWidget* parent)
    : QDialog(parent), state_(state)
{
    QVBoxLayout* layout = dialogColumn(*this, kEInvoiceParameters, EInvoiceParametersWindow::kTitle);
    const EInvoiceRun& run = state.run();

    auto* parties = new QGridLayout;
    int row = 0;
    // Moves `row` on after each line, so once it returns, `row` is already the next free line.
    auto addRow = [&](const QString& caption, QWidget* value, QWidget* extra = nullptr) {
        addCaptioned(*parties, row, caption, value);
        if (extra)
            parties->addWidget(extra, row, 2);
        ++row;
    };
    QLabel* issuer = shownValue(this);
    issuer->setText(platform::clipped(state.issuer()));
    addRow(QStringLiteral("IZDAJATELJ :"), issuer);
    issuerAccount_ = shownValue(this);
    addRow(QStringLiteral("IZBRANA BANKA - TRR:"), issuerAccount_);
    QLabel* invoice = shownValue(this);
    invoice->setText(platform::Picture::parse(u"@n_10.").format(static_cast<long long>(run.invoice.stevilkaDokumenta))
                         .trimmed());
    QLabel* buyer = shownValue(this);
    buyer->setText(platform::clipped(state.buyerName()));
    mandatory_ = new QLabel(QStringLiteral("OBVEZNO !"), this);
    mandatory_->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    addRow(QStringLiteral("RAČUN - KUPEC :"), invoice, buyer);
    // Placed in the line that the next addRow() fills, so the sign stands beside the tax number,
    // the first of the mandatory data.
    parties->addWidget(mandatory_, row, 2);
    QLabel* tax = shownValue(this);
    tax->setText(state.buyerTaxNumber());
    addRow(QStringLiteral("DŠ :"), tax);
    QLabel* registration = shownValue(this);
    registration->setText(state.buyerRegistration());
    addRow(QStringLiteral("MATIČNA ŠT. :"), registration);
    QLabel* country = shownValue(this);
    country->setText(state.buyerCountry());
    addRow(QStringLiteral("DRŽAVA :"), country);
    buyerAccount_ = shownValue(this);
    bicSign_ = new QLabel(QStringLiteral("⚠"), this);
    bicSign_->setToolTip(QStringLiteral("BIC koda kupčeve banke"));
    addRow(QStringLiteral("TRR :"), buyerAccount_, bicSign_);
    buyerBic_ = shownValue(this, QStringLiteral("BIC koda kupčeve banke"));
    addRow(QStringLiteral("BIC - SWIFT :"), buyerBic_);
    budgetUser_ = shownValue(this, QStringLiteral("Šifra PU, ki jo napolnim, ko izberem TRR kupca"));
    addRow(QStringLiteral("PU :"), budgetUser_);
    layout->addLayout(parties);

    auto* optionsRow = new QHBoxLayout;
    auto* kindBox = new QGroupBox(QStringLiteral(" VRSTA  RAČUNA "), this);
    kind_ = options(kindBox, {{QStringLiteral(" Račun"), QStringLiteral("380")},
                              {QStringLiteral(" Predračun"), QStringLiteral("325")},
                              {QStringLiteral(" Dobropis"), QStringLiteral("381")},
                              {QStringLiteral(" Bremepis"), QStringLiteral("383")},
                              {QStringLiteral("  Avansni račun"), QStringLiteral("386")}});
    auto* functionBox = new QGroupBox(QStringLiteral("  FUNKCIJA  RAČUNA "), this);
    function_ = options(functionBox, {{QStringLiteral(" Original"), QStringLiteral("9")},
                                      {QStringLiteral(" Kopija"), QStringLiteral("31")},
                                      {QStringLiteral(" Preklic"), QStringLiteral("1")},
                                      {QStringLiteral(" Zamenjava"), QStringLiteral("5")},
                                      {QStringLiteral(" Duplikat"), QStringLiteral("7")}});
    auto* referenceBox = new QGroupBox(QStringLiteral(" SISTEM ZA SKLIC RAČUNA"), this);
    reference_ = options(referenceBox, {{QStringLiteral(" Račun - Kupec - Leto"), QStringLiteral("RK")},
                                        {QStringLiteral(" Leto - Račun - Kupec"), QStringLiteral("LK")},
                                        {QStringLiteral(" Račun - Leto"), QStringLiteral("RL")}});
    referenceBox->layout()->addWidget(new QLabel(QStringLiteral("Račun = številka računa"), referenceBox));
    referenceBox->layout()->addWidget(new QLabel(QStringLiteral("Kupec = šifra kupca"), referenceBox));
    optionsRow->addWidget(kindBox);
    optionsRow->addWidget(functionBox);
    optionsRow->addWidget(referenceBox);
    layout->addLayout(optionsRow);

    auto* amounts = new QGridLayout;
    QLabel* total = shownValue(this, QStringLiteral("Znesek racuna z vkljucenim DDV"));
    total->setText(amountPicture().format(run.total).trimmed());
    addCaptioned(*amounts, 0, QStringLiteral("Znesek računa :"), total);
    currency_ = new QLineEdit(this);
    currency_->setMaxLength(4);
    addCaptioned(*amounts, 1, QStringLiteral("Denarna enota :"), currency_);
    prepayment_ = new QLineEdit(this);
    prepayment_->setToolTip(QStringLiteral("Morebitno predplačilo računa"));
    addCaptioned(*amounts, 2, QStringLiteral("Predplačilo :"), prepayment_);
    due_ = new QLineEdit(this);
    calendar_ = new QPushButton(QStringLiteral("..."), this);
    // Push buttons in a QDialog are auto-default, so without this Enter pressed in a field could
    // open the calendar instead of confirming. The button for the purpose codes needs the same.
    calendar_->setAutoDefault(false);
    QPushButton* calendar = calendar_;
    due_->setObjectName(QStringLiteral("GLO:VALUTAPLACILA"));
    // F6 opens the pop-up on the date; the button keeps the month calendar on today.
    platform::ui::DateField::attach(*due_, parameterDatePicture());
    addCaptioned(*amounts, 3, QStringLiteral("Rok plačila :"), due_);
    amounts->addWidget(calendar, 3, 2);
    pastDue_ = new QLabel(QStringLiteral("⚠ Datum mora biti vsaj današnji !"), this);
    pastDue_->setStyleSheet(QStringLiteral("color: red"));
    amounts->addWidget(pastDue_, 4, 1, 1, 2);
    purpose_ = new QLineEdit(this);
    purpose_->setMaxLength(4);
    auto* purposeButton = new QPushButton(QStringLiteral("..."), this);
    purposeButton->setAutoDefault(false);
    purposeText_ = shownValue(this);
    addCaptioned(*amounts, 5, QStringLiteral("Namen plačila :"), purpose_);
    amounts->addWidget(purposeButton, 5, 2);
    amounts->addWidget(purposeText_, 6, 1, 1, 2);
    paid_ = new QCheckBox(QStringLiteral(" Račun je že plačan"), this);
    delete_ = new QCheckBox(QStringLiteral(" Brisanje prejšnjih eRačunov"), this);
    amounts->addWidget(paid_, 7, 1);
    amounts->addWidget(delete_, 8, 1);
    auto* notes = new QLabel(QStringLiteral("e-Račun(i) v ovojnici\ne-Račun s prilogo v PFD"), this);
    amounts->addWidget(notes, 0, 3, 3, 1);
    layout->addLayout(amounts);

    const ConfirmButtons buttons = addConfirmButtons(*this, *layout, QStringLiteral("POTRDI"), QStringLiteral("PREKLIČI"));
    confirm_ = buttons.confirm;
    cancel_ = buttons.cancel;

    // Filled before the signals are connected. Otherwise setting the delete box would count as a
    // click by the user and overwrite the remembered tick.
    const EInvoiceParameters& p = state.parameters();
    chooseOption(kind_, p.invoiceKind);
    chooseOption(function_, p.documentFunction);
    chooseOption(reference_, p.referenceModel);
    currency_->setText(p.currency);
    prepayment_->setText(prepaymentPicture().format(p.prepayment).trimmed());
    purpose_->setText(p.purposeCode);
    paid_->setChecked(p.paid);
    delete_->setChecked(p.removePrevious);
    delete_->setEnabled(state.deleteBoxEnabled());

    // For callbacks that can arrive after the dialog is gone: a QPointer becomes null when its
    // object is destroyed, while a captured `this` would dangle.
    QPointer<EInvoiceParametersDialog> self(this);
    connect(kind_, &QButtonGroup::idClicked, this, [this] { state_.parameters().invoiceKind = chosenOption(kind_); });
    connect(function_, &QButtonGroup::idClicked, this,
            [this] { state_.parameters().documentFunction = chosenOption(function_); });
    connect(reference_, &QButtonGroup::idClicked, this,
            [this] { state_.parameters().referenceModel = chosenOption(reference_); });
    connect(paid_, &QCheckBox::toggled, this, [this](bool on) { state_.parameters().paid = on; });
    connect(delete_, &QCheckBox::toggled, this, [this](bool on) { state_.setDeleteBox(on); });
    connect(due_, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also comes when the focus just passes through the field. Without this
        // test every pass would take the date again.
        if (!due_->isModified())
            return;
        due_->setModified(false);
        // Text that is not a date leaves the stored day unchanged, and show() then puts that day
        // back in the field.
        if (const auto day = parameterDatePicture().deformatDate(due_->text()))
            state_.setDueDate(*day);
        show();
    });
    connect(calendar, &QPushButton::clicked, this, [this, self] {
        state_.pickDueDate([self] {
            if (self)
                self->show();
        });
    });
    connect(purpose_, &QLineEdit::editingFinished, this, [this, self] {
        if (!purpose_->isModified())
            return;
        // Cleared before the search, because an unknown code opens the list, and the focus leaving
        // the field can send editingFinished a second time. With the mark still set, the search
        // would start again.
        purpose_->setModified(false);
        state_.leavePurposeCode(purpose_->text(), [self](bool taken) {
            if (!self)
                return;
            self->show();
            if (!taken)
                self->purpose_->setFocus();
        });
    });
    connect(purposeButton, &QPushButton::clicked, this, [this, self] {
        state_.pickPurposeCode([self](bool) {
            if (self)
                self->show();
        });
    });
    connect(confirm_, &QPushButton::clicked, this, [this] { pressConfirm(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    // Installed before the focus is placed below, so a window that opens with the focus on POTRDI
    // gives its hint as well.
    confirm_->installEventFilter(this);
    show();
    // showPastDue() has already enabled the field in this case, so it can take the focus.
    if (state.pastDueShown())
        due_->setFocus();
    else
        confirm_->setFocus();
}

bool EInvoiceParametersDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The hint comes once each time the focus reaches POTRDI, not again when the window
    // gets the focus back from a message (the hint's own among them) or another window.
    if (watched == confirm_ && event->type() == QEvent::FocusIn && !hinted_) {
        // Set before the message opens: the message takes the focus and gives it back while
        // confirmFocused() is still running, and that second FocusIn must not show the hint again.
        hinted_ = true;
        state_.confirmFocused();
    } else if (watched == confirm_ && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            hinted_ = false;
    }
    return QDialog::eventFilter(watched, event);
}

// Copies the state into the fields; it hides QWidget::show() and does not make the window visible.
// Currency, prepayment and the options are left out on purpose of safety for typed text: the first
// two reach the state only in takeEntries(), so writing them here would undo an entry.
void EInvoiceParametersDialog::show()
{
    const EInvoiceParameters& p = state_.parameters();
    issuerAccount_->setText(state_.issuerAccount());
    buyerAccount_->setText(state_.buyerAccountText());
    buyerBic_->setText(p.buyerBic);
    budgetUser_->setText(platform::Picture::parse(u"@n_6B").format(static_cast<long long>(p.budgetUserCode)).trimmed());
    bicSign_->setVisible(state_.bicSignShown());
    mandatory_->setVisible(state_.mandatoryShown());
    pastDue_->setVisible(state_.pastDueShown());
    due_->setText(parameterDatePicture().format(static_cast<long long>(p.dueDate)).trimmed());
    due_->setModified(false);
    due_->setEnabled(state_.dueDateEnabled());
    calendar_->setEnabled(state_.dueDateEnabled());
    purpose_->setText(p.purposeCode);
    purpose_->setModified(false);
    purposeText_->setText(state_.purposeDescription());
}

// Currency and prepayment have no handler of their own and are read here. An amount the picture
// cannot read leaves the earlier prepayment. The due date is taken again because Enter can press
// POTRDI while the cursor is still in that field.
void EInvoiceParametersDialog::takeEntries()
{
    EInvoiceParameters& p = state_.parameters();
    p.currency = currency_->text().trimmed().left(4);
    if (const auto amount = prepaymentPicture().deformatNumber(prepayment_->text()))
        state_.setPrepayment(*amount);
    if (due_->isModified()) {
        due_->setModified(false);
        if (const auto day = parameterDatePicture().deformatDate(due_->text()))
            state_.setDueDate(*day);
    }
}

// Entries have to be taken before confirm(), which looks only at the state. The fields are
// refreshed after a refusal too, since the attempt can change the signs for a late date and for
// missing data.
void EInvoiceParametersDialog::pressConfirm()
{
    takeEntries();
    const auto outcome = state_.confirm();
    show();
    if (outcome == EInvoiceParametersWindow::Outcome::Confirmed) {
        accept();
        return;
    }
    // Moving the focus off POTRDI also clears hinted_, so the hint for a negative total comes
    // again when the user returns to the button.
    cancel_->setFocus();
}

// `context` is kept as a pointer until the dialog closes and has to live that long. `done` gets
// the run back in every outcome reported here, and its confirmed flag tells the caller whether to
// go on.
void Parametri_eRacuna(WindowContext& context, EInvoiceRun run, std::function<void(EInvoiceRun)> done)
{
    auto state = std::make_shared<EInvoiceParametersWindow>(context, std::move(run));
    WindowContext* ctx = &context;
    state->open([state, ctx, done = std::move(done)](bool opened) mutable {
        if (!opened) {
            if (done)
                done(state->run());
            return;
        }
        // Both functions hold the shared state: the first lends it to the dialog by reference, the
        // second keeps it until the dialog has finished.
        openPlacedDialog(
            *ctx, kEInvoiceParameters,
            [state](QWidget* parent) -> QDialog* { return new EInvoiceParametersDialog(*state, parent); },
            [state, done = std::move(done)](QDialog* finished) mutable {
                EInvoiceRun result = state->run();
                // Any end other than accept() counts as a cancellation, including a dialog that no
                // longer exists, so the flag is cleared even if it had been set.
                if (!finished || finished->result() != QDialog::Accepted)
                    result.confirmed = false;
                // The run was copied above, so this callback can let go of the state before `done`
                // starts the caller's next step.
                state.reset();
                if (done)
                    done(std::move(result));
            });
    });
}

}  // namespace invoices
