/*
 * Builds and runs two header forms, the pro-forma's and the advance invoice's, from one set of
 * callbacks that ask isAdvance which of the two they serve. An opened header is found by the
 * document id in the context's values, while a new one is filled by prime; both paths end in
 * showHeader, which brings in the related records and the payment way. Field checks then refuse or
 * merely warn, and beforeWrite holds back a half-entered prepayment before the header is stored.
 * The payment way lives in the form's state between showHeader and beforeWrite, and the context's
 * values carry the document id and the mark of a message already told.
 */
#include "proforma/proformaheaderform.h"

#include <optional>

#include <QApplication>

#include "codelists/salesreps.h"
#include "delivery/documentcontext.h"
#include "delivery/numbering.h"
#include "partners/partnerlist.h"
#include "platform/core/picture.h"
#include "platform/data/context.h"
#include "platform/data/filerelations.h"
#include "platform/services/messages.h"
#include "platform/ui/formpieces.h"
#include "proforma/headerdates.h"
#include "proforma/proformalist.h"
#include "shell/documentheaderform.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"

namespace proforma {

using namespace shell::documentformnames;
using namespace headerform;

namespace {

// Form variables.
const QString kNacinPlacila = QStringLiteral("LOC:NACINPLACILA");

// Tells the two forms apart by the procedure name in their declaration, so headerDeclaration must
// keep giving the advance form kAdvanceProcedure; with another name every shared callback would
// treat it as a pro-forma.
bool isAdvance(const FormController& form)
{
    return form.declaration().procedure == headerform::kAdvanceProcedure;
}

// Shows a message with a single button, so there is no choice to hand back: whether the field is
// then refused is up to the caller, which follows with refuse or lets the value pass.
void say(FormController& form, const QString& title, const QString& text, const QString& button)
{
    platform::showMessage(title, text, platform::MessageIcon::Exclamation, {button}, 1, form.context().window);
}

// The answer of a refused field: the focus back on it.
bool refuse(FormController& form, const char16_t* field)
{
    // The field is found by its use text, so a check may only name a field its own form has:
    // DOK:TECAJVALUTE is on the pro-forma alone, DOK:DATUMDOBAVNICE on the advance alone.
    form.focusRefused(form.fieldIndex(QStringView(field)));
    return false;
}

// Reads the record of `label` whose SIFRA equals `code` through `key`. The outcome comes back as a
// Lookup, by which customerAccepted decides whether to empty the customer's fields.
platform::ui::Lookup readByCode(FormController& form, const char16_t* label, QStringView key, std::int64_t code,
                                platform::data::Report report = platform::data::Report::Show)
{
    return shell::readCodeRecord(form, label, key, u"SIFRA", code, report);
}

// LOC:KRAJ: the customer's post number, a blank and the post's name; a single blank
// without a post office.
void showTown(FormController& form)
{
    shell::showPartnerTown(form, {.none = QStringLiteral(" "), .anyPartner = true});
}

// The customer chosen (or emptied): town and address lines; the partner record is
// never written back.
bool customerAccepted(FormController& form)
{
    // Only shown (the town and address lines; the partner record is never written back).
    if (readByCode(form, u"SFPARTN", u"SFPARTN:SIFRAKLJUC", shell::formHeader(form).integer(u"PARTNER"),
                   platform::data::Report::Quiet) != platform::ui::Lookup::Found) {
        // Without a record the fields are emptied by hand, or the previous customer's address,
        // telephone and e-mail would stay beside the new code. SFPARTN:NAZIV is not among them and
        // is left as it stands.
        Record& p = form.record(u"SFPARTN");
        for (const char16_t* f : {u"KRAJ", u"NASLOV", u"TELEFON", u"EMAIL"})
            p.setText(QStringView(f), QString());
    }
    // Comes after the read and the emptying, since the town line is made from the partner record
    // as it is at this moment.
    showTown(form);
    form.redisplay();
    // An unknown or empty customer is not refused here; the demand for one sits on the name field,
    // which fields marks as required.
    return true;
}

bool salesRepAccepted(FormController& form)
{
    (void)readByCode(form, u"SFPRODAJ", u"SFPRODAJ:SIFRAKLJUC", shell::formHeader(form).integer(u"REFERENT"),
                     platform::data::Report::Quiet);  // only shown
    return true;
}

// --- the dates -----------------------------------------------------------------------

// The document date: after today, or on or before the last monthly closing, is refused
// (also while the form confirms every field).
bool dateAccepted(FormController& form)
{
    const platform::DayNumber date = shell::formHeader(form).day(u"DATUMDOKUMENTA");
    const bool advance = isAdvance(form);
    const QString button = advance ? QStringLiteral("Zapri") : QStringLiteral("OK");
    // An empty text means the date is accepted; otherwise the text is the message itself. The
    // advance flag goes along because the rule depends on the form, as does the button's caption.
    const QString refusal =
        documentDateRefusal(date, platform::today(), shell::globals().DatumZakljuceneMesecneObdelave, advance);
    if (!refusal.isEmpty()) {
        QApplication::beep();
        say(form, kWarningTitle, refusal, button);
        return refuse(form, u"DOK:DATUMDOKUMENTA");
    }
    return true;
}

// Checks DOK:STEVILKADN, which holds the prepayment's day number despite its name. Only the first
// test refuses; the comparisons with the other dates just warn and let the value stand.
bool prepaymentDateAccepted(FormController& form)
{
    const Record& h = shell::formHeader(form);
    const platform::DayNumber date = h.day(u"STEVILKADN");
    const platform::DayNumber document = h.day(u"DATUMDOKUMENTA");
    if (const QString refusal = prepaymentDateRefusal(date, platform::today()); !refusal.isEmpty()) {
        say(form, kWarningTitle, refusal, QStringLiteral("Zapri"));
        return refuse(form, u"DOK:STEVILKADN");
    }
    if (!isAdvance(form)) {
        // Day numbers up to 10 count as no date here, so the 0 that prime writes brings no
        // warning. This warning, unlike those of the advance below, is also given while the form
        // confirms all its fields.
        if (date > 10 && date < document)
            say(form, kPossibleErrorTitle, kPrepaymentBeforeDocument, QStringLiteral("Zapri"));
        return true;
    }
    // The advance's warnings are given only when the field itself is confirmed, so that saving
    // does not repeat them.
    if (form.acceptingAll())
        return true;
    // At most one of the two warnings appears. With the document on day 100 and the order on day
    // 90, a prepayment on day 105 gets the first, on day 85 the second, and on day 95 neither.
    if (date > document)
        say(form, kPossibleErrorTitle, kPrepaymentAfterAdvance, QStringLiteral("Zapri"));
    else if (date > 10 && date < h.day(u"DATUMDOBAVNICE"))
        say(form, kPossibleErrorTitle, kPrepaymentBeforeOrder, QStringLiteral("Zapri"));
    return true;
}

// Refuses an order dated after today or after the document; the same day passes in both tests.
// While all fields are being confirmed neither test runs, so these refusals come only from the
// field itself.
bool orderDateAccepted(FormController& form)
{
    if (form.acceptingAll())
        return true;
    const platform::DayNumber order = shell::formHeader(form).day(u"DATUMDOBAVNICE");
    if (order > platform::today()) {
        say(form, kPossibleDateErrorTitle, kOrderDateFuture, QStringLiteral("Zapri"));
        return refuse(form, u"DOK:DATUMDOBAVNICE");
    }
    if (shell::formHeader(form).day(u"DATUMDOKUMENTA") < order) {
        say(form, kPossibleDateErrorTitle, kOrderAfterDocument, QStringLiteral("Zapri"));
        return refuse(form, u"DOK:DATUMDOBAVNICE");
    }
    return true;
}

// Warns of a service date before today but never refuses it. A date of 0 is no date and brings no
// warning, nor does today's date.
bool serviceDateAccepted(FormController& form)
{
    if (!form.acceptingAll()) {
        const platform::DayNumber date = shell::formHeader(form).day(u"DATUMSTORITVE");
        if (date > 0 && date < platform::today())
            say(form, kPossibleDateErrorTitle, kServiceDatePast, QStringLiteral("Zapri"));
    }
    return true;
}

// --- opening ---------------------------------------------------------------------------

void showHeader(FormController& form)
{
    Record& h = shell::formHeader(form);
    (void)readByCode(form, u"SFPRODAJ", u"SFPRODAJ:SIFRAKLJUC", h.integer(u"REFERENT"),
                     platform::data::Report::Quiet);  // only shown
    customerAccepted(form);
    shell::showHeaderWarehouseAndKind(form);
    // A header without a payment way is shown as "B". The value goes into the form's state, where
    // the radio field works on it, and returns to the record only in beforeWrite.
    const QString way = h.text(u"NACINPLACILA").trimmed();
    form.state()[kNacinPlacila] = way.isEmpty() ? QStringLiteral("B") : way;
    shell::rememberHeaderDate(form);
    // The answer the list compares after the form: the total as the form found it.
    if (!isAdvance(form))
        form.context().values[handkey::PopustDokumentaPrej] =
            QString::fromStdString(h.decimal(u"POPUSTODSTOTEK").normalized().toString());
}

void headerOpening(FormController& form)
{
    // A new header has no values to show yet; prime calls showHeader itself once it has set them.
    if (form.request() != Request::Insert)
        showHeader(form);
}

void prime(FormController& form)
{
    FileAccess& dok = form.file();
    if (dok.isReserved())
        (void)dok.cancelReserved();  // primed again below, with the header's own values
    const delivery::NoteContext context =
        delivery::NoteContext::of(shell::DocumentContext::from(form.context().values), shell::globals());
    delivery::FiscalMarks marks = delivery::FiscalMarks::of(shell::globals());
    // Both marks are cut to their first ten characters before they go into the header; shorter
    // ones stay whole.
    marks.prostor = marks.prostor.left(10);
    marks.naprava = marks.naprava.left(10);
    if (delivery::primeNoteHeader(dok, context, marks, platform::clockNow()) != Status::Ok)
        return;  // the layer said why; OK then reports the missing record
    Record& h = shell::formHeader(form);
    // Set after primeNoteHeader so that these are the values that stand. A new pro-forma starts
    // with "N", which is neither of the radio field's values "G" and "B"; showHeader takes it into
    // the state, and beforeWrite stores it unless the state has changed.
    h.setText(u"NACINPLACILA", isAdvance(form) ? QStringLiteral("B") : QStringLiteral("N"));
    // Zero is what missingPrepayment takes as no date, so a new advance cannot be saved until the
    // date is entered, while a new pro-forma without an amount can.
    h.setInteger(u"STEVILKADN", 0);
    // Clears the records left from an earlier header. showHeader would not do it alone: for a
    // customer not found, customerAccepted empties just four fields, and the old name would
    // remain.
    for (const char16_t* label : {u"SFPRODAJ", u"SFPARTN"})
        form.record(label).clear();
    showHeader(form);
}

// --- focus and saving --------------------------------------------------------------------

void headerFieldSelected(FormController& form, int index)
{
    const QString& use = form.field(index).use;
    Record& h = shell::formHeader(form);
    if (use == u"DOK:DATUMDOKUMENTA") {
        shell::proposeHeaderDate(form, index);
    } else if (use == u"DOK:DATUMVALUTEPREJETEGARACUNA") {
        // Proposed only for a new header whose date is still 0, so a date already entered is not
        // overwritten when the field is selected again.
        if (form.request() == Request::Insert && h.day(u"DATUMVALUTEPREJETEGARACUNA") == 0) {
            // The firm's own term, or 8 days where it is 0: a document of day 80000 is proposed
            // valid to day 80008, and with a term of 30 to day 80030.
            const int days = shell::globals().DniValuteFirme != 0 ? shell::globals().DniValuteFirme : 8;
            form.propose(index, std::int64_t{h.day(u"DATUMDOKUMENTA") + days});
        }
    }
}

// The prepayment that is not whole: an advance without its date; a pro-forma with an
// amount and no date, or a date and no amount. Its message and the field it names.
struct MissingPrepayment {
    // A reference, not a copy: it may be bound only to texts that outlive the result, as the
    // message constants do. A temporary string here would be gone by the time the message is
    // shown.
    const QString& text;
    const char16_t* field;
};

std::optional<MissingPrepayment> missingPrepayment(FormController& form)
{
    const Record& h = shell::formHeader(form);
    const bool date = h.day(u"STEVILKADN") != 0;
    if (isAdvance(form)) {
        if (date)
            return std::nullopt;
        return MissingPrepayment{kPrepaymentDateMissing, u"DOK:STEVILKADN"};
    }
    // The prepaid amount is kept in DOK:TECAJVALUTE, the field prompted "PREDPLAČILO:". With
    // 150.00 and no date the date is missing, with a date and 0 the amount is; both or neither is
    // whole.
    const bool amount = !h.decimal(u"TECAJVALUTE").isZero();
    if (amount && !date)
        return MissingPrepayment{kPrepaymentDateMissing, u"DOK:STEVILKADN"};
    if (date && !amount)
        return MissingPrepayment{kPrepaymentAmountMissing, u"DOK:TECAJVALUTE"};
    return std::nullopt;
}

// Set while the message told as "V redu" took the focus stands for the press that may
// follow it (a click gives the button the focus first): that press is refused without
// telling it twice. Kept under a name that is no field's.
const QString kPrepaymentToldOnFocus = QStringLiteral("proformaheader.prepaymentTold");

// "V redu" received the focus: a prepayment that is not whole is told and the focus goes
// to the field it lacks ...
void prepaymentOnOk(FormController& form)
{
    // A form that is only viewed or deletes has nothing to complete, so its button keeps the
    // focus.
    if (!form.isEditing())
        return;
    const auto missing = missingPrepayment(form);
    if (!missing)
        return;
    say(form, kWarningTitle, missing->text, QStringLiteral("Zapri"));
    form.context().values[kPrepaymentToldOnFocus] = true;
    (void)refuse(form, missing->field);
}

// ... and checked again on the write, however OK was reached.
bool beforeWrite(FormController& form)
{
    // Taken out, not just read, so the mark silences one press only and the next refused press
    // tells the message again. It is taken before the check, so that it does not outlive a
    // prepayment completed meanwhile.
    const bool told = form.context().values.take(kPrepaymentToldOnFocus).toBool();
    if (const auto missing = missingPrepayment(form)) {
        if (!told)
            say(form, kWarningTitle, missing->text, QStringLiteral("Zapri"));
        return refuse(form, missing->field);
    }
    Record& h = shell::formHeader(form);
    // Follows the check, so a refused write leaves the record's payment way untouched.
    h.setText(u"NACINPLACILA", form.state().value(kNacinPlacila).toString());
    return true;
}

// A moved date goes to the lines with the header; the lines' buffer is kept.
const shell::HeaderDateWrite kDateWrite{.carry = [](FormController& form, platform::DayNumber date) {
    return carryDateToLines(*form.file(u"DOKPROME"), DocumentId::of(shell::formHeader(form)), date);
}};

void afterWrite(FormController& form)
{
    // Hands the written document's id back through the context's values, where a caller finds a
    // new header's number too.
    handDocument(form.context().values, DocumentId::of(shell::formHeader(form)));
    shell::rememberHeaderDate(form);
}

// Lists the fields in form order. The use texts are also the keys by which refuse and
// headerFieldSelected find a field, so renaming one here means renaming it there.
std::vector<FormField> fields(bool advance)
{
    std::vector<FormField> f =
        shell::headerStripFields({.unitPicture = "@n6B", .unitNamePicture = "@s60", .kindPicture = "@n2B"});
    // The number is the one the data layer gave the new header.
    f.push_back(entryField("DOK:STEVILKADOKUMENTA",
                           advance ? "Številka in datum avansnega računa:" : "Številka in datum dokumenta:",
                           advance ? "@n_12B" : "@n_8B")
                    .asRequired("Številka dokumenta", "DOK:StevilkaDokumenta")
                    .shownOnly());
    f.push_back(entryField("DOK:DATUMDOKUMENTA", {}, "@d06.b")
                    .asRequired("Datum prometa", "DOK:DatumDokumenta")
                    .checkedBy(dateAccepted)
                    .withRecall());
    if (!advance) {
        f.push_back(entryField("DOK:DATUMVALUTEPREJETEGARACUNA", "Predračun velja do dne:", "@d06.b")
                        .asRequired("Datum valute računa", "DOK:DatumValutePrejetegaRacuna")
                        .withCalendar(QStringLiteral("Koledar"), &FormController::isEditing));
        f.push_back(entryField("DOK:POPUSTODSTOTEK", "Skupni popust:", "@n-7`2~ % ~B"));
    } else {
        f.push_back(entryField("DOK:STEVILKADOBAVNICE", "Številka in datum naročila:", "@s20"));
        f.push_back(entryField("DOK:DATUMDOBAVNICE", {}, "@d06.b")
                        .asRequired("Datum prejete dobavnice", "DOK:DatumDobavnice")
                        .checkedBy(orderDateAccepted));
    }
    f.push_back(lookupEntryField("SFPRODAJ:IME", "Dokument izdelal(a):", "@s30",
                                 codelists::salesRepLookup(QStringLiteral("DOK:REFERENT"))));
    // The user enters the name in the lookup above, but the check hangs on the code, which is
    // shown only; the customer's pair below works the same way.
    f.push_back(shownField("DOK:REFERENT", {}, "@n_5B").checkedBy(salesRepAccepted));
    f.push_back(lookupEntryField("SFPARTN:NAZIV", "Kupec:", "@s40", shell::headerPartnerLookup(partners::BrowseSFPARTN))
                    .asRequired("Naziv", "SFPARTN:Naziv"));
    f.push_back(shownField("DOK:PARTNER", {}, "@n_8B").checkedBy(customerAccepted));
    if (advance) {
        f.push_back(shownField("SFPARTN:NASLOV", "Naslov:", "@s40"));
        f.push_back(shownField(shell::headerform::kKraj, "Kraj:", "@s30"));
        f.push_back(entryField("DOK:PREVZEL", "Kontaktna oseba:", "@s20"));
        f.push_back(radioField(kNacinPlacila, " NAČIN (pred)PLAČILA",
                               {{QStringLiteral(" Gotovinsko"), QStringLiteral("G")},
                                {QStringLiteral("  Brezgotovinsko"), QStringLiteral("B")}}));
        f.push_back(
            entryField("DOK:STEVILKADN", "Datum prejema predplačila:", "@D6.B").checkedBy(prepaymentDateAccepted));
        f.push_back(
            entryField("DOK:KRAJOPRAVLJENESTORITVE", "Predviden kraj  . . . . in datum opravljanja storitve", "@s60")
                .withTip("Za potrebe obrnjene davčne obveznosti"));
        f.push_back(entryField("DOK:DATUMSTORITVE", {}, "@d06.B")
                        .asRequired("Datum storitve", "DOK:DatumStoritve")
                        .checkedBy(serviceDateAccepted));
        f.push_back(entryField("DOK:OPOMBEDOKUMENTA1", "Opombe:", "@s140"));
        // The advance ends here; all that follows belongs to the pro-forma alone.
        return f;
    }
    f.push_back(shownField(shell::headerform::kKraj, "Kraj:", "@s30"));
    f.push_back(entryField("DOK:IZDAL", "Izdal(a) / predal(a):", "@s20"));
    f.push_back(shownField("SFPARTN:NASLOV", " Naslov:", "@s40"));
    f.push_back(shownField("SFPARTN:TELEFON", "Telefon:", "@s30"));
    f.push_back(shownField("SFPARTN:EMAIL", "E-pošta:", "@s40"));
    f.push_back(entryField("DOK:TECAJVALUTE", "PREDPLAČILO:", "@N-11`2B").skippedByTab());
    f.push_back(radioField(kNacinPlacila, " NAČIN (pred)PLAČILA",
                           {{QStringLiteral(" Gotovina"), QStringLiteral("G")},
                            {QStringLiteral("  Brezgotovinsko"), QStringLiteral("B")}}));
    f.push_back(entryField("DOK:STEVILKADN", "DATUM PREDPLAČILA:", "@D6.B").checkedBy(prepaymentDateAccepted));
    // Page 1 is the notes page that headerDeclaration gives only to the pro-forma. The advance has
    // no pages of its own, so its single remark stays with the other fields.
    f.push_back(entryField("DOK:OPOMBEDOKUMENTA1", "Opombe :", "@s140").onPage(1));
    f.push_back(entryField("DOK:OPOMBEDOKUMENTA2", {}, "@s140").onPage(1));
    f.push_back(entryField("DOK:OPOMBEDOKUMENTA3", {}, "@s140").onPage(1));
    return f;
}

FormDeclaration headerDeclaration(bool advance)
{
    return shell::headerForm({
        .procedure = advance ? headerform::kAdvanceProcedure : headerform::kProcedure,
        .title =
            advance ? QStringLiteral("   AŽURIRANJE  AVANSNEGA RAČUNA ") : QStringLiteral("   AŽURIRANJE  PREDRAČUNA"),
        .pages = advance ? QStringList() : QStringList{shell::headerform::kNotesPage},
        .fields = fields(advance),
        .opening = headerOpening,
        .prime = prime,
        .beforeWrite = beforeWrite,
        .afterWrite = afterWrite,
        .fieldSelected = headerFieldSelected,
        .okSelected = prepaymentOnOk,
        .writing = shell::headerDateWriting(kDateWrite),
    });
}

// The header of a change, view or delete request, handed by value, read anew.
bool readHeader(WindowContext& context, FileAccess& dok)
{
    // Without a handed id nothing is read and the answer is false.
    const std::optional<DocumentId> id = handedDocument(context.values);
    return id && shell::fetchHeader(dok, [&id](Record& r) { id->setInto(r); });
}

// The header with its lines and their serial numbers, in one transaction.
bool removeHeader(WindowContext& context, FileAccess&)
{
    return context.data().relations(u"DOKUMENT")->remove(platform::data::Confirm::Ask) == Status::Ok;
}

}  // namespace

const FormDeclaration& updateDOKUMENTpredracunForm()
{
    // Built on the first call and kept, so the returned reference stays valid for the rest of the
    // program.
    static const FormDeclaration form = headerDeclaration(false);
    return form;
}

const FormDeclaration& updateDOKavansniRacunForm()
{
    static const FormDeclaration form = headerDeclaration(true);
    return form;
}

void UpdateDOKUMENTpredracun(WindowContext& context, Request request, Continuation done)
{
    // The declaration is passed as a function, not as a finished form, so setting up this call
    // does not itself build it.
    static const shell::HeaderFormCall call{.declaration = updateDOKUMENTpredracunForm,
                                            .numberValue = handkey::StevilkaDokumenta,
                                            .read = readHeader,
                                            .remove = removeHeader};
    shell::runHeaderForm(call, context, request, std::move(done));
}

void UpdateDOKavansniRacun(WindowContext& context, Request request, Continuation done)
{
    static const shell::HeaderFormCall call{.declaration = updateDOKavansniRacunForm,
                                            .numberValue = handkey::StevilkaDokumenta,
                                            .read = readHeader,
                                            .remove = removeHeader};
    shell::runHeaderForm(call, context, request, std::move(done));
}

void installHeaderForms()
{
    // The names must match the procedures in headerDeclaration; until this has run, the windows
    // cannot be opened by name.
    shell::installWindowProcedure(headerform::kProcedure, UpdateDOKUMENTpredracun);
    shell::installWindowProcedure(headerform::kAdvanceProcedure, UpdateDOKavansniRacun);
}

}  // namespace proforma
