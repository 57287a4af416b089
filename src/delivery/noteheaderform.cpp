/*
 * Runs the header form of a delivery note and the checks around it. UpdateDOKUMENTDobavnica hands
 * the shared runner the form's declaration and the functions that read, admit and delete a note;
 * the declaration supplies the hooks for opening, priming, focus, OK and saving. The hooks share
 * the header record, the buffers of the related files and a few entries in the form's state: the
 * VAT payer, the export box and the shrinkage flag. showNote fills these from the note and so has
 * to run before the hooks that read them; prime calls it for a new note, headerOpening otherwise.
 * The date is tested as its field is accepted and again in beforeWrite, which adds the checks that
 * span several fields.
 */
#include "delivery/noteheaderform.h"

#include <QApplication>

#include "codelists/codelistwindows.h"
#include "codelists/notes.h"
#include "codelists/salesreps.h"
#include "codelists/warehouses.h"
#include "delivery/documentcontext.h"
#include "delivery/noterecords.h"
#include "delivery/numbering.h"
#include "partners/partnerlist.h"
#include "platform/core/picture.h"
#include "platform/data/filerelations.h"
#include "platform/services/messages.h"
#include "platform/ui/formaccepted.h"
#include "shell/documentheaderform.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"
#include "stock/stockposting.h"

namespace delivery {

using namespace shell::documentformnames;

namespace {

const QString kWarningTitle = QStringLiteral(" OPOZORILO");
const QString kMonthlyWarning =
    QStringLiteral(" POZOR: za ta datum je napravljen zaključek mesečne obdelave !|| Previdno pri spreminjanju podatkov.");

// Form variables.
const QString kZavezanec = QStringLiteral("LOC:ZAVEZANEC");
// Kept in the state rather than bound to the field itself, because a box writes only "1" or blank,
// and the field holds a document number on a cancelling note.
const QString kIzvoz = QStringLiteral("LOC:IZVOZ");  // the export box over DOK:STEVILKADOBAVNICE

// What the form keeps in its state.
const QString kShrinkage = QStringLiteral("shrinkage");

void warn(FormController& form, const QString& text, const QString& title = kWarningTitle,
          const QStringList& buttons = {QStringLiteral("OK")})
{
    platform::showMessage(title, text, platform::MessageIcon::Exclamation, buttons, 1, form.context().window);
}

// Reads the flag showNote worked out from the note's kind; it is not worked out again by the
// checks. A missing entry reads as false, so the closed periods then refuse instead of only
// warning.
bool headerIsShrinkage(FormController& form)
{
    return form.state().value(kShrinkage).toBool();
}

QString headerDayText(platform::DayNumber day)
{
    return platform::Picture::parse(u"@d6.").format(static_cast<long long>(day));
}

// The closed-to date of the note's own warehouse, read now.
platform::DayNumber closedTo(FormController& form)
{
    // Not kept in the state, so a period closed while the form is open already counts when the
    // note is saved.
    return codelists::closedToDate(form.context().data(),
                                   static_cast<std::uint16_t>(shell::formHeader(form).integer(u"ENOTA")));
}

// --- the customer ------------------------------------------------------------------

// The customer's first bank account, for its budget-user code; cleared when none.
void readFirstAccount(FormController& form)
{
    // The key comes from the SFPARTN buffer, so the customer must have been read before. The
    // buffer is emptied first and again on a failure or when no account exists; otherwise the
    // SIFRAPU of an earlier customer would stay behind and beforeWrite would demand order data for
    // the wrong one.
    FileAccess& accounts = *form.file(u"SFPARRA");
    const std::int64_t partner = form.record(u"SFPARTN").integer(u"SIFRA");
    accounts.record().clear();
    if (partner == 0)
        return;
    accounts.record().setInteger(u"SIFRAPARTNERJA", partner);
    if (accounts.setRange(u"SFPARRA:STEVILKAKLJUC", 1) != Status::Ok || accounts.next(Report::Quiet) != Status::Ok)
        accounts.record().clear();
}

// Turns the customer's DDV mark into the box: "D" gives "1", anything else, blank included, gives
// "0". With `setStatus` the mark itself also goes into the note. showNote passes false when the
// customer was not found, so that the status stored in the note is not replaced by a blank.
void showVatPayer(FormController& form, bool setStatus)
{
    const QString vat = form.record(u"SFPARTN").text(u"DDV").trimmed();
    form.state()[kZavezanec] = vat == u"D" ? QStringLiteral("1") : QStringLiteral("0");
    if (setStatus)
        shell::formHeader(form).setText(u"STATUSPARTNERJA", vat);
}

platform::ui::Lookup takeSeller(FormController& form, Report report);

// A customer chosen: its town, account, VAT status and goods contract.
bool customerAccepted(FormController& form)
{
    const QString partnerField = QStringLiteral("DOK:PARTNER");
    // OK accepts the fields once more. An unchanged customer is skipped then, or the contract's
    // terms would be written again over an order number, date or discount the user has edited
    // since.
    if (form.acceptingAll() && unchangedSinceAccepted(form, partnerField))
        return true;
    // The partner picker's form (SPREMENI) works on the seller's record buffer of this
    // context too: the seller of the note is read again, so that its name stays shown.
    (void)takeSeller(form, Report::Quiet);  // only shown here: the customer's read tells a failure
    const std::int64_t code = shell::formHeader(form).integer(u"PARTNER");
    const platform::ui::Lookup customer = shell::readHeaderPartner(form);
    if (customer == platform::ui::Lookup::Failed)
        return false;  // told; the customer is taken once it can be read
    // Not found is a definite answer, unlike a failed read: what is shown of the old customer is
    // emptied and the field counts as accepted.
    if (customer == platform::ui::Lookup::NotFound) {
        // An emptied customer: town, code, address, VAT payer, e-invoice and budget code.
        form.record(u"SFPARRA").clear();
        form.state()[shell::headerform::kKraj] = QString();
        form.state()[kZavezanec] = QStringLiteral("0");
        noteAccepted(form, partnerField);
        return true;
    }
    shell::showPartnerTown(form);
    // The account's key and the VAT mark both come from the SFPARTN record just read, so these
    // calls have to follow readHeaderPartner.
    readFirstAccount(form);
    showVatPayer(form, true);
    FileAccess& contracts = *form.file(u"SFPARPOG");
    contracts.record().clear();
    contracts.record().setInteger(u"SIFRA", code);
    const Status contract = contracts.fetch(u"SFPARPOG:SIFRAKLJUC", Report::Show);
    // NotFound is a normal answer here: the customer has no contract. A real failure returns
    // before noteAccepted, so a newly chosen customer is not recorded as taken and OK goes through
    // the lookups again.
    if (contract != Status::Ok && contract != Status::NotFound) {
        contracts.record().clear();
        return false;  // told; the contract's terms are taken once it can be read
    }
    // A contract counts only when its number is filled in. Number, date and discount are then
    // taken together; without one the note keeps the values it has.
    if (contract == Status::Ok && !contracts.record().text(u"POGODBABLAGO").trimmed().isEmpty()) {
        shell::formHeader(form).setText(u"REGKAMIONA", contracts.record().text(u"POGODBABLAGO"));
        const platform::DayNumber date = contracts.record().day(u"DATUMPOGBLAGO");
        // REGPRIKLOPNIKA is a text field holding the day number in digits, which the form shows
        // through a date picture. A contract without a date leaves it blank, and beforeWrite then
        // treats it as not entered.
        shell::formHeader(form).setText(u"REGPRIKLOPNIKA", date > 0 ? QString::number(date) : QString());
        shell::formHeader(form).setDecimal(u"POPUSTODSTOTEK", contracts.record().decimal(u"POPUSTBLAGO"));
    } else {
        // The buffer keeps a contract only if its terms were taken into the note.
        contracts.record().clear();
    }
    noteAccepted(form, partnerField);
    return true;
}

// --- other lookups -----------------------------------------------------------------

// The seller read and its tax number taken; a seller that cannot be read leaves the
// note's tax number (told unless `report` is Quiet).
platform::ui::Lookup takeSeller(FormController& form, Report report)
{
    // Three outcomes: a seller found gives its tax number, one not found blanks it, and a failed
    // read changes nothing, as it says nothing about the seller. The caller gets the outcome and
    // decides whether it matters.
    const platform::ui::Lookup author = shell::readHeaderAuthor(form, report);
    if (author != platform::ui::Lookup::Failed)
        shell::formHeader(form).setText(u"DAVCNASTEVPRODAJALCA", author == platform::ui::Lookup::Found
                                                                     ? form.record(u"SFPRODAJ").text(u"DAVCNASTEV")
                                                                     : QString());
    return author;
}

bool salesRepAccepted(FormController& form)
{
    return takeSeller(form, Report::Show) != platform::ui::Lookup::Failed;
}

// Accepts the field whatever the lookup finds; whether a cost centre is required at all is tested
// in beforeWrite.
bool costCentreAccepted(FormController& form)
{
    (void)shell::readHeaderCode(form, u"SFSTRM", u"SFSTRM:STRMKLJUC", u"STROSKOVNOMESTOSIFRA",
                                u"STROSKOVNOMESTOSIFRA", Report::Quiet);  // only shown
    return true;
}

platform::ui::Lookup readCurrency(FormController& form, Report report = Report::Show)
{
    return shell::readHeaderCode(form, u"SFVALUTE", u"SFVALUTE:SIFRAKLJUC", u"SIFRAVALUTE", u"TUJAVALUTA", report);
}

// The currency picker from DOK:TUJAVALUTA; a chosen currency goes on to the rate.
void pickCurrency(FormController& form)
{
    shell::pickForField(
        form, QStringLiteral("DOK:TUJAVALUTA"), codelists::BrowseSFVALUTE,
        {.take = [](FormController& f) { shell::takeChosenCode(f, u"TUJAVALUTA", u"SFVALUTE", u"SIFRAVALUTE"); },
         .focusAfter = QStringLiteral("DOK:TECAJVALUTE")});
}

bool currencyAccepted(FormController& form)
{
    // The shared check gets the entered code together with three ways to go on: read the currency,
    // clear its shown record, or open the picker.
    return shell::codeFieldAccepted(
        form, shell::formHeader(form).integer(u"TUJAVALUTA"), [&form] { return readCurrency(form); },
        [&form] { form.record(u"SFVALUTE").clear(); }, [&form] { pickCurrency(form); });
}

void pickStandardText(FormController& form)
{
    shell::pickForField(form, QStringLiteral("DOK:SIFRABESEDILA"), codelists::BrowseSFOPOMBE,
                        {.take = shell::takeChosenText});
}

bool standardTextAccepted(FormController& form)
{
    // Built like currencyAccepted, with the standard text's own reader, buffer and picker.
    return shell::codeFieldAccepted(
        form, shell::formHeader(form).integer(u"SIFRABESEDILA"), [&form] { return shell::readHeaderText(form); },
        [&form] { form.record(u"SFOPOMBE").clear(); }, [&form] { pickStandardText(form); });
}

// The export box: "1" ticked, blank clear; a cancelling note keeps the cancelled
// note's number there.
bool isCancellingNote(FormController& form)
{
    // A filled DATUMDOBAVNICE is the mark of a cancelling note. showNote ticks and disables the
    // export box on the same test.
    return shell::formHeader(form).integer(u"DATUMDOBAVNICE") != 0;
}

bool exportAccepted(FormController& form)
{
    // On a cancelling note the box is shown ticked, so without this test accepting it would
    // replace a stored number such as 123 with "1".
    if (!isCancellingNote(form))
        shell::formHeader(form).setText(
            u"STEVILKADOBAVNICE", form.state().value(kIzvoz).toString() == u"1" ? QStringLiteral("1") : QString());
    return true;
}

// --- the date ----------------------------------------------------------------------

// The closed-to date and the monthly closing against the date: under the shrinkage
// kind warnings only; otherwise the first that applies is shown and false returned.
bool closedPeriodPasses(FormController& form, bool saving)
{
    // Two tests run in turn, the warehouse's closed-to date and then the monthly closing. Under
    // the shrinkage kind each may show its warning and the answer is still true, so two messages
    // can follow one another. `saving` changes only the wording, title and button of the first
    // refusal; moving the focus is left to the caller.
    const platform::DayNumber date = shell::formHeader(form).day(u"DATUMDOKUMENTA");
    const platform::DayNumber closed = closedTo(form);
    if (codelists::inClosedPeriod(date, closed)) {
        if (headerIsShrinkage(form)) {
            warn(form, kMonthlyWarning);
        } else {
            if (saving)
                warn(form,
                     QStringLiteral("Promet do datuma ") + headerDayText(closed) + QStringLiteral(" je zaključen !"),
                     kWarningTitle, {QStringLiteral("Zapri")});
            else
                warn(form,
                     QStringLiteral("Promet do datuma ") + headerDayText(closed) + QStringLiteral(" je zaključen "),
                     QString());
            return false;
        }
    }
    const platform::DayNumber monthly = shell::globals().DatumZakljuceneMesecneObdelave;
    // A date or a closing of 0 means not set and skips this test. The closing day itself is
    // closed: with a closing on day 1000, a note of day 1000 is caught and one of day 1001 passes.
    if (date > 0 && monthly > 0 && monthly >= date) {
        QApplication::beep();
        if (headerIsShrinkage(form)) {
            warn(form, kMonthlyWarning);
        } else {
            warn(form, QStringLiteral(" Za ta datum je napravljen zaključek mesečne obdelave !"));
            return false;
        }
    }
    return true;
}

bool dateAccepted(FormController& form)
{
    if (form.acceptingAll())
        return true;  // "V redu" runs its own test of the closed periods
    const platform::DayNumber date = shell::formHeader(form).day(u"DATUMDOKUMENTA");
    // Today is still accepted. An empty date is 0 and so is not caught here; headerOkSelected
    // fills it in.
    if (date > platform::today()) {
        QApplication::beep();
        warn(form, QStringLiteral(" Verjetna napaka pri vnosu datuma dokumenta !"));
        return false;
    }
    return closedPeriodPasses(form, false);
}

// --- opening -----------------------------------------------------------------------

// The unit, kind, names and flags shown for the note in the buffer, and what the
// note held when the form opened.
void showNote(FormController& form)
{
    Record& n = shell::formHeader(form);
    // Shown as the form opens; a seller that cannot be read leaves the note's tax number.
    const platform::ui::Lookup rep = shell::readHeaderAuthor(form, Report::Quiet);
    // The same rule as in takeSeller, with a quiet read because the form is only being shown.
    if (rep != platform::ui::Lookup::Failed)
        n.setText(u"DAVCNASTEVPRODAJALCA",
                  rep == platform::ui::Lookup::Found ? form.record(u"SFPRODAJ").text(u"DAVCNASTEV") : QString());
    // The flag is needed twice below: for whether the VAT status may be written into the note, and
    // for whether the customer counts as accepted.
    const bool customer = shell::readHeaderPartner(form, Report::Quiet) == platform::ui::Lookup::Found;
    readFirstAccount(form);
    costCentreAccepted(form);
    (void)shell::readHeaderText(form, Report::Quiet);
    (void)readCurrency(form, Report::Quiet);
    shell::showPartnerTown(form);
    showVatPayer(form, customer);
    // With the stored customer noted as accepted, an OK without a change of customer skips
    // customerAccepted, and the note keeps its own contract data and discount. A customer that was
    // not found here is not noted.
    if (customer)
        noteAccepted(form, QStringLiteral("DOK:PARTNER"));
    // No contract is loaded as the form opens; the buffer is filled only when a customer is
    // accepted.
    FileAccess& contracts = *form.file(u"SFPARPOG");
    contracts.record().clear();

    shell::showHeaderWarehouseAndKind(form);
    // Reads the kind's record, so the call above has to come first.
    const bool ownUse = form.record(u"SFVRPROM").integer(u"LASTNAPORABA") != 0;  // cleared when not there
    const std::uint16_t kalo = shell::globals().KALOSIFRA;
    // A KALOSIFRA of 0 means that no shrinkage kind is set. Without that test a note of kind 0
    // would match it and get past the closed periods with a mere warning.
    form.state()[kShrinkage] = kalo != 0 && n.integer(u"VRSTAPROMETA") == kalo;

    const bool costCentres = shell::globals().UPORABASTRM != 0;
    // The same setting makes the cost centre obligatory in beforeWrite, so the field is demanded
    // only where it can be seen.
    for (const char* f : {"SFSTRM:NAZIVSTROSKOVNEGAMESTA", "DOK:STROSKOVNOMESTOSIFRA", "SFSTRM:BILANCNAENOTA"})
        form.setHidden(form.fieldIndex(QString::fromLatin1(f)), !costCentres);
    // The fields are only hidden for own use; values already in the note stay there.
    for (const char* f : {"DOK:POPUSTODSTOTEK", "DOK:TUJAVALUTA", "SFVALUTE:NAZIVVALUTE", "DOK:TECAJVALUTE"})
        form.setHidden(form.fieldIndex(QString::fromLatin1(f)), ownUse);

    const bool cancelling = isCancellingNote(form);
    // Any text in the field ticks the box, not just "1", and a cancelling note has it ticked even
    // when the field is blank.
    form.state()[kIzvoz] =
        cancelling || !n.text(u"STEVILKADOBAVNICE").trimmed().isEmpty() ? QStringLiteral("1") : QString();
    form.setDisabled(form.fieldIndex(kIzvoz), cancelling);

    shell::rememberHeaderDate(form);
    // Taken as the note is shown, so it stays the discount from before any edit. It is kept as
    // text, which spares the decimal a conversion to floating point.
    form.context().values[headerkey::PopustOdstotekPrej] = QString::fromStdString(n.decimal(u"POPUSTODSTOTEK").toString());
}

// A new note proposes the first seller (the lowest code); showNote then takes the
// seller's tax number. No seller in the file: none proposed.
void proposeSeller(FormController& form)
{
    // Positioned at the start of the code key, the first record read has the lowest code. Only
    // that code goes into the note; the buffer is emptied again, and showNote reads the seller in
    // the usual way.
    FileAccess& sellers = *form.file(u"SFPRODAJ");
    sellers.record().clear();
    if (sellers.setToStart(u"SFPRODAJ:SIFRAKLJUC") == Status::Ok && sellers.next(Report::Quiet) == Status::Ok)
        shell::formHeader(form).setInteger(u"REFERENT", sellers.record().integer(u"SIFRA"));
    sellers.record().clear();
}

void headerOpening(FormController& form)
{
    // For a new note prime() calls showNote itself, once the header has its values.
    if (form.request() != Request::Insert)
        showNote(form);
    // A 1 here is a request, good for one use, to start on the seller. It is reset before the
    // focus moves, so it does not act again on a later opening. headerFieldSelected honours the
    // same request when the number field is selected.
    if (form.context().values.value(headerkey::CHECKBOX1).toInt() == 1) {
        form.context().values[headerkey::CHECKBOX1] = 0;
        form.setFocus(form.fieldIndex(u"SFPRODAJ:IME"));
    }
}

void prime(FormController& form)
{
    FileAccess& dok = form.file();
    if (dok.isReserved())
        (void)dok.cancelReserved();  // primed again below, with the note's own values
    const NoteContext context =
        NoteContext::of(shell::DocumentContext::from(form.context().values), shell::globals());
    if (primeNoteHeader(dok, context, FiscalMarks::of(shell::globals()), platform::clockNow()) != Status::Ok)
        return;  // the layer said why; OK then reports the missing record
    // These buffers may still hold records of a note handled earlier in this context, and a new
    // note must not show another one's customer, account or cost centre.
    for (const char16_t* label : {u"SFPRODAJ", u"SFPARTN", u"SFPARRA", u"SFSTRM", u"SFPARPOG"})
        form.record(label).clear();
    // Has to come before showNote, which reads the seller by the REFERENT proposed here.
    proposeSeller(form);
    showNote(form);
}

// --- focus -------------------------------------------------------------------------

void headerFieldSelected(FormController& form, int index)
{
    // Fields are told apart by the name they are bound to, so the branches do not depend on the
    // order of the field list.
    const QString& use = form.field(index).use;
    Record& n = shell::formHeader(form);
    if (use == u"DOK:STEVILKADOKUMENTA") {
        // Whichever of the two comes first, the opening or this selection, uses the request up;
        // the other then finds 0.
        if (form.context().values.value(headerkey::CHECKBOX1).toInt() == 1) {
            form.context().values[headerkey::CHECKBOX1] = 0;
            form.setFocus(form.fieldIndex(u"SFPRODAJ:IME"));
        }
    } else if (use == u"DOK:DATUMDOKUMENTA") {
        shell::proposeHeaderDate(form, index);
    } else if (use == u"DOK:IZDAL") {
        shell::showPartnerTown(form);
        const std::int64_t rating = form.record(u"SFPARTN").integer(u"BONITETA");
        // The warning is given as the focus reaches this field and it only informs; nothing here
        // stops the save. While OK accepts all fields it is left out, so it does not appear once
        // more, and a note without a customer has nobody to warn about.
        if (!form.acceptingAll() && n.integer(u"PARTNER") != 0) {
            if (rating == 4)
                warn(form, QStringLiteral(" Kupec je v evidenci označen kot NEPLAČNIK !"));
            else if (rating == 5)
                warn(form, QStringLiteral(" Za tega kupca je uvedena blokada poslovanja| verjetno zaradi neplačevanja "
                                          "računov !"));
        }
        form.redisplay();
    } else if (use == u"DOK:KRAJOPRAVLJENESTORITVE") {
        // The customer's town is proposed only into an empty field and only for a VAT payer, so an
        // entry already made is not replaced.
        if (n.text(u"KRAJOPRAVLJENESTORITVE").trimmed().isEmpty() &&
            form.state().value(kZavezanec).toString() == u"1") {
            form.propose(index, form.record(u"SFPARTN").text(u"KRAJ"));
        }
    }
}

void headerOkSelected(FormController& form)
{
    // A note opened without editing keeps its date, even an empty one.
    if (!form.isEditing())
        return;
    // The closed periods are tested by the save itself (beforeWrite), once.
    if (shell::formHeader(form).day(u"DATUMDOKUMENTA") == 0) {
        // An empty date would slip past the monthly closing, which skips 0. Today's date is
        // therefore filled in and the focus put on the field, where the user can see and change
        // it.
        shell::formHeader(form).setDay(u"DATUMDOKUMENTA", platform::today());
        form.setFocus(form.fieldIndex(u"DOK:DATUMDOKUMENTA"));
    }
}

// --- saving ------------------------------------------------------------------------

bool beforeWrite(FormController& form)
{
    // The checks run in order and the first that fails shows its message, moves the focus and
    // stops the save; later ones are not reached. Nothing is changed in the note here.
    const Record& n = shell::formHeader(form);
    if (!closedPeriodPasses(form, true)) {
        form.setFocus(form.fieldIndex(u"DOK:DATUMDOKUMENTA"));
        return false;
    }
    if (shell::globals().UPORABASTRM != 0 && n.integer(u"STROSKOVNOMESTOSIFRA") == 0) {
        warn(form, QStringLiteral(" Vnos - izbor STRM je obvezen !"), kWarningTitle, {QStringLiteral("Zapri")});
        form.focusCancel();  // nothing saved: the focus on "Prekliči"
        return false;
    }
    // Both marks are read from buffers, not from the files, so they hold for the customer that
    // showNote or customerAccepted read last. Clearing those buffers for a missing customer is
    // what switches this requirement off.
    const bool eInvoices = form.record(u"SFPARTN").integer(u"SIFRAKIS") != 0;
    const bool budgetUser = form.record(u"SFPARRA").integer(u"SIFRAPU") != 0;
    // A lone "0" counts as blank too: REGPRIKLOPNIKA holds a day number as text, and day 0 is no
    // date.
    const auto blank = [&](const char16_t* f) {
        const QString t = n.text(f).trimmed();
        return t.isEmpty() || t == u"0";
    };
    // Either mark is enough to demand both fields. A customer with e-invoices and the order number
    // "12" but no date is refused.
    if ((eInvoices || budgetUser) && (blank(u"REGKAMIONA") || blank(u"REGPRIKLOPNIKA"))) {
        warn(form,
             QStringLiteral(" Oznaka naročilnice-pogodbe in datum sta za prejemnike e-Računov obvezna podatka !"),
             kWarningTitle, {QStringLiteral("Zapri")});
        form.focusCancel();
        return false;
    }
    return true;
}

// A moved date goes to the note's lines with the header.
const shell::HeaderDateWrite kDateWrite{.carry = [](FormController& form, platform::DayNumber date) {
    // The lines are found by the note's identity, which does not include the date, so moving the
    // date does not lose them. The inner function holds `id` by reference and must be used only
    // during the call.
    const NoteId id = NoteId::of(shell::formHeader(form));
    return shell::carryDateToLines(
        *form.file(u"DOKPROME"), [&id](Record& r) { id.setInto(r); }, date);
}};

void afterWrite(FormController& form)
{
    // Only a new note hands its number and ID back to the caller; after a change the values are
    // left as they were.
    if (form.request() != Request::Insert)
        return;
    // The conversion to qlonglong names a type QVariant takes directly; a 64-bit integer that is a
    // plain long on some platforms would be ambiguous.
    form.context().values[headerkey::StevilkaNoveDobavnice] =
        qlonglong{shell::formHeader(form).integer(u"STEVILKADOKUMENTA")};
    form.context().values[headerkey::IdNoveDobavnice] = qlonglong{shell::formHeader(form).integer(u"ID")};
}

std::vector<FormField> ownHeaderFields()
{
    // Fields without onPage belong to the first page; pages 1 and 2 are the two listed under
    // .pages in the declaration, in that order. The code fields beside the name lookups are shown
    // only, yet they carry the checks, since it is the code that decides which related records are
    // read.
    return {
        // "  &GLAVA DOKUMENTA  " after the strip
        shell::headerAuthorField(codelists::salesRepLookup(QStringLiteral("DOK:REFERENT"))),
        shownField("DOK:REFERENT", {}, "@n_5B").checkedBy(salesRepAccepted),
        shell::headerPartnerField(QStringLiteral("Kupec:"), partners::BrowseSFPARTN)
            .withTip("Dobavitelj blaga (iz šifranta)")
            .withMsg("Uporabite smerne puščice gor, dol, Alt_dol"),
        shownField("DOK:PARTNER", {}, "@n_8B").withTip("Šifra partnerja").checkedBy(customerAccepted),
        checkField(kZavezanec, "Zavezanec").shownOnly(),
        checkField("SFPARTN:SIFRAKIS", "e-Račun").shownOnly(),
        shownField("SFPARRA:SIFRAPU", "Šifra PU", "@n_6B"),
        shownField("SFPARTN:NASLOV", {}, "@s40"),
        shownField(shell::headerform::kKraj, {}, "@s30"),
        entryField("DOK:KRAJOPRAVLJENESTORITVE", "Kraj opravljene storitve:", "@s60"),
        shownField("DOK:DAVCNASTEVPRODAJALCA", "DŠ prodajalca:", "@s8"),
        entryField("DOK:OZNAKAPOSLOVNIPROSTOR", "Poslovni prostor:", "@s10"),
        entryField("DOK:OZNAKANAPRAVE", "Naprava:", "@s10"),
        entryField("DOK:NACINDODELJEVANJASTEVILK", "Način dodeljevanja številk:", "@s20"),
        checkField(kIzvoz, " Dobavnica - račun za izvoz (omogoča spremembo DDV )", QStringLiteral("1"), QString())
            .checkedBy(exportAccepted),
        entryField("DOK:REGKAMIONA", "Štev. naroč. / pogodbe:", "@s15"),
        entryField("DOK:REGPRIKLOPNIKA", "Datum naroč. / pogodbe:", "@d06.b"),
        entryField("SFSTRM:NAZIVSTROSKOVNEGAMESTA", "STRM:", "@s30")
            .withLookup(codelists::costCentreLookup(QStringLiteral("DOK:STROSKOVNOMESTOSIFRA"))),
        shownField("DOK:STROSKOVNOMESTOSIFRA", {}, "@n_5B").checkedBy(costCentreAccepted),
        shownField("SFSTRM:BILANCNAENOTA", "BE:", "@n_5B"),
        entryField("DOK:IZDAL", "Izdal:", "@s20"),
        entryField("DOK:PREVZEL", " Blago prevzel:", "@s20"),
        entryField("DOK:POPUSTODSTOTEK", " Skupni popust:", "@n7.2"),
        entryField("DOK:TUJAVALUTA", "Šifra, opis in tečaj valute:", "@n3B")
            .checkedBy(currencyAccepted)
            .withButton(QStringLiteral("..."), [](FormController& form, int) { pickCurrency(form); }),
        shownField("SFVALUTE:NAZIVVALUTE", {}, "@s30"),
        entryField("DOK:TECAJVALUTE", {}, "@n10.2"),
        // "  &OPOMBE DOKUMENTA  "
        entryField("DOK:OPOMBEDOKUMENTA1", "Opombe dokumenta I:", "@s140").onPage(1),
        entryField("DOK:OPOMBEDOKUMENTA2", "Opombe II ali GLN koda kupca:", "@s140").onPage(1),
        entryField("DOK:OPOMBEDOKUMENTA3", "Opombe dokumenta III:", "@s140").onPage(1),
        entryField("DOK:SIFRABESEDILA", "Šifra besedila:", "@n3B")
            .checkedBy(standardTextAccepted)
            .withButton(QStringLiteral("..."), [](FormController& form, int) { pickStandardText(form); })
            .onPage(1),
        shownField("SFOPOMBE:VRSTICA1", {}, "@s80").onPage(1),
        shownField("SFOPOMBE:VRSTICA2", {}, "@s80").onPage(1),
        shownField("SFOPOMBE:VRSTICA3", {}, "@s80").onPage(1),
        shownField("SFOPOMBE:VRSTICA4", {}, "@s80").onPage(1),
        // " O&STALO"
        entryField("DOK:TEZA", "Teža:", "@s20").onPage(2),
        entryField("DOK:KUBATURA", "Prostornina:", "@s20").onPage(2),
        entryField("DOK:STEVILKAGCU", "Štev. GCU:", "@s20").onPage(2),
        entryField("DOK:TOVORNILIST", "Tovorni list:", "@s20").onPage(2),
    };
}

std::vector<FormField> headerFields()
{
    // The date field comes from the shared strip and not from the list above, so its check is
    // handed over here.
    return shell::withHeaderStrip({.unitPicture = "@n3",
                                   .unitNamePicture = "@s30",
                                   .kindPicture = "@n3",
                                   .documentPrompt = false,
                                   .numberPrompt = "Številka in datum dokumenta:",
                                   .numberPicture = "@n_8",
                                   .datePicture = "@d6.",
                                   .dateCheck = dateAccepted},
                                  ownHeaderFields());
}

// --- before the window ---------------------------------------------------------------

// A change or delete of an invoiced note, or of one in the closed period of its
// warehouse (tested before a delete as well), is refused before the window.
bool admitted(WindowContext& context, FileAccess& dok, Request request)
{
    // Viewing changes nothing, so neither of the refusals below applies to it.
    if (request == Request::View)
        return true;
    // An invoiced note only opens for viewing.
    if (dok.record().integer(u"PRENOSNARACUN") == 1) {
        platform::showMessage(QStringLiteral("OPOZORILO"),
                              QStringLiteral("Dobavnice, ki je že fakturirana, ni mogoče spreminjati ali brisati."),
                              platform::MessageIcon::Exclamation, {QStringLiteral("ZAPRI")}, 1, context.window);
        return false;
    }
    const platform::DayNumber date = dok.record().day(u"DATUMDOKUMENTA");
    const std::uint16_t kalo = shell::globals().KALOSIFRA;
    // Worked out from the record, because the form and its state flag do not exist yet. A
    // shrinkage note is let through here, and the form then warns instead of refusing.
    const bool shrinkage = kalo != 0 && dok.record().integer(u"VRSTAPROMETA") == kalo;
    if (!shrinkage &&
        codelists::inClosedPeriod(context.data(), static_cast<std::uint16_t>(dok.record().integer(u"ENOTA")), date)) {
        platform::showMessage(QStringLiteral("OBVESTILO"),
                              QStringLiteral("Dokument je že zaključen, |zato ga ne moreš popravljati !"),
                              platform::MessageIcon::Information, {QStringLiteral("V redu")}, 1, context.window);
        return false;
    }
    return true;
}

// Deletes the whole note: its goods lines' stock given back, lines, serial numbers and
// header in one transaction.
bool deleteNote(WindowContext& context, FileAccess& dok)
{
    // Declining the question returns false, just as a failed deletion does, and nothing has been
    // touched by then.
    if (!platform::data::showFileMessage(platform::data::FileMessage::ConfirmDelete, {dok.name(), {}, {}, {}}))
        return false;
    // Built from the caller's context, which may stand on another warehouse or kind than the note.
    // The fields set below must therefore be replaced before note.posting() is called.
    NoteContext note = NoteContext::build(shell::DocumentContext::from(context.values), shell::globals(),
                                          context.data());
    // The note's own identity decides where its stock goes back; each line's stored sign
    // how.
    const NoteId id = NoteId::of(dok.record());
    note.vrstaProdaje = id.vrstaProdaje;
    note.enota = id.enota;
    note.oznakaDokumenta = id.oznakaDokumenta;
    note.vrstaPrometa = id.vrstaPrometa;
    stock::KnjizenjeZaloge posting(context.data());
    return posting.deleteDocument(stock::PostingVariant::LineForm, note.posting(context.window)).ok();
}

}  // namespace

// The declaration is built on the first call and shared by later ones, so nothing about a single
// note may be kept in it; that belongs to the form's state and its records.
const FormDeclaration& updateDOKUMENTDobavnicaForm()
{
    // The focus starts on the date: the number is the one the layer reserved.
    static const FormDeclaration form = shell::headerForm({
        .procedure = QStringLiteral("UpdateDOKUMENTDobavnica"),
        .otherFiles = {QStringLiteral("SFPARRA"), QStringLiteral("SFPARPOG"), QStringLiteral("SFSTRM"),
                       QStringLiteral("SFVALUTE"), QStringLiteral("SFOPOMBE")},
        .title = QStringLiteral("   AŽURIRANJE DOBAVNICE"),
        .pages = {QStringLiteral("  &OPOMBE DOKUMENTA  "), QStringLiteral(" O&STALO")},
        .fields = headerFields(),
        .opening = headerOpening,
        .prime = prime,
        .beforeWrite = beforeWrite,
        .afterWrite = afterWrite,
        .fieldSelected = headerFieldSelected,
        .okSelected = headerOkSelected,
        .writing = shell::headerDateWriting(kDateWrite),
    });
    return form;
}

void UpdateDOKUMENTDobavnica(WindowContext& context, Request request, Continuation done)
{
    // These functions work on the file's buffer without a form. `read` has to load the header
    // first, as both admitted and deleteNote take the note's identity, kind and date from
    // dok.record().
    static const shell::HeaderFormCall call{
        .declaration = updateDOKUMENTDobavnicaForm,
        .numberValue = headerkey::StevilkaDokumenta,
        .read = [](WindowContext& c,
                   FileAccess& dok) { return shell::readListHeader(c, dok, headerkey::StevilkaDokumenta); },
        .admits = admitted,
        .remove = deleteNote,
    };
    shell::runHeaderForm(call, context, request, std::move(done));
}

// Makes the form reachable by name through the shell's procedures; the name is the one the
// declaration carries.
void installNoteHeaderForm() { shell::installWindowProcedure(u"UpdateDOKUMENTDobavnica", UpdateDOKUMENTDobavnica); }

}  // namespace delivery
