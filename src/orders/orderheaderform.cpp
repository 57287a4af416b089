/*
 * Builds the header form of a supplier order on the shared header-form kit and adds what is
 * particular to orders: the date rules, the supplier and note displays and the carrying of a
 * changed date to the lines. UpdateDOKUMENTNarocilo gives the kit the declaration and the function
 * that reads a stored order. The declaration names prime for the values of a new order,
 * headerOpening for the display of a stored one, the field checks, and kDateWrite for saving.
 * These callbacks share the DOKUMENT buffer, the buffers of the code records beside it and the
 * form's state.
 */
#include "orders/orderheaderform.h"

#include <QApplication>

#include "codelists/notes.h"
#include "codelists/salesreps.h"
#include "delivery/documentcontext.h"
#include "delivery/numbering.h"
#include "orders/ordercall.h"
#include "orders/orderrules.h"
#include "partners/partnerlist.h"
#include "platform/data/filerelations.h"
#include "platform/services/messages.h"
#include "platform/ui/formaccepted.h"
#include "shell/documentheaderform.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"

namespace orders {

using namespace shell::documentformnames;

namespace {

// Kept in the form's state rather than read from SFOPOMBE by the field, so it can be blanked
// without touching that record.
const QString kOpomba = QStringLiteral("LOC:OPOMBA");  // the chosen note's first line

void warn(FormController& form, const QString& text)
{
    platform::showMessage(header::kDateTitle, text, platform::MessageIcon::Information, {QStringLiteral("OK")}, 1,
                          form.context().window);
}

// A check that accepts whatever it finds; its work is to refresh the supplier's town. showOrder
// calls it for that effect alone and ignores the result.
bool supplierAccepted(FormController& form)
{
    // Only shown: a supplier that cannot be read shows no town.
    if (shell::readHeaderPartner(form, Report::Quiet) != platform::ui::Lookup::Found)
        form.state()[shell::headerform::kKraj] = QString();
    else
        shell::showPartnerTown(form);
    return true;
}

// The standard note of the order's kind; its first line shown.
platform::ui::Lookup readNote(FormController& form, Report report = Report::Show)
{
    // The text is read first because its line is copied out of the SFOPOMBE buffer. Any result but
    // Found blanks the line, so the text of an earlier code does not stay beside a new one.
    const platform::ui::Lookup found = shell::readHeaderText(form, report);
    form.state()[kOpomba] = found == platform::ui::Lookup::Found ? form.record(u"SFOPOMBE").text(u"VRSTICA1") : QString();
    return found;
}

void pickNote(FormController& form)
{
    shell::pickForField(form, QStringLiteral("DOK:SIFRABESEDILA"), codelists::BrowseSFOPOMBE,
                        {.take =
                             [](FormController& f) {
                                 // The chosen text is taken before the note is read, since
                                 // readNote works from the code the header holds.
                                 shell::takeChosenText(f);
                                 (void)readNote(f);  // a failure is told
                             },
                         .nextField = true,
                         .left = [](FormController& f) { f.state()[kOpomba] = QString(); }});
}

bool noteAccepted(FormController& form)
{
    // The kit gets the code and three reactions: a read that reports its failure, a quiet read and
    // the picker. It decides which of them runs.
    return shell::codeFieldAccepted(
        form, shell::formHeader(form).integer(u"SIFRABESEDILA"), [&form] { return readNote(form); },
        [&form] { (void)readNote(form, Report::Quiet); }, [&form] { pickNote(form); });
}

// --- the dates ---------------------------------------------------------------------------

bool dateAccepted(FormController& form)
{
    // The date is judged against today and the month-closing date. With a closing date of 31 March
    // and today 10 April, 1 to 10 April pass, while 31 March and 11 April are refused.
    const DateFault fault = orderDateFault(shell::formHeader(form).day(u"DATUMDOKUMENTA"), platform::today(),
                                           shell::globals().DatumZakljuceneMesecneObdelave);
    if (fault == DateFault::None)
        return true;
    QApplication::beep();
    warn(form, dateFaultText(fault));
    return false;
}

bool deliveryDateAccepted(FormController& form)
{
    // Only today counts here; the closing date is not passed in. Today itself passes, yesterday
    // does not.
    const DateFault fault = deliveryDateFault(shell::formHeader(form).day(u"DATUMDOBAVNICE"), platform::today());
    if (fault == DateFault::None)
        return true;
    QApplication::beep();
    warn(form, dateFaultText(fault));
    return false;
}

// --- opening -----------------------------------------------------------------------------

void showOrder(FormController& form)
{
    // Shown as the form opens.
    (void)shell::readHeaderAuthor(form, Report::Quiet);
    supplierAccepted(form);
    (void)readNote(form, Report::Quiet);
    shell::showHeaderWarehouseAndKind(form);
    // Remembers the date now in the buffer, against which a change is later measured when the
    // header is written. It must therefore run after the order's own date has reached the record.
    shell::rememberHeaderDate(form);
}

void headerOpening(FormController& form)
{
    // Nothing is shown for a new order here, because its values come from prime, which calls
    // showOrder itself once they are in place.
    if (form.request() != Request::Insert)
        showOrder(form);
}

void prime(FormController& form)
{
    FileAccess& dok = form.file();
    // The record may already be reserved when this runs. That reservation is given up first, so
    // the form does not go on with a record primed without the order's context.
    if (dok.isReserved())
        (void)dok.cancelReserved();  // primed again below, with the order's own values
    const auto call = OrderCall::from(form.context().values);
    shell::DocumentContext document = call ? call->context : shell::DocumentContext::from(form.context().values);
    // The call's own key fields override those of its document context, so the new order is
    // numbered under the sales type, unit, mark and kind of the list that called. Without a call
    // the document context in the values is used as it is.
    if (call) {
        document.vrstaProdaje = call->order.vrstaProdaje;
        document.enota = call->order.enota;
        document.oznakaDokumenta = call->order.oznakaDokumenta;
        document.vrstaPrometa = call->order.vrstaPrometa;
    }
    const delivery::NoteContext context = delivery::NoteContext::of(document, shell::globals());
    // Read once and used twice, so the priming and URADOKUMENTA cannot hold different times.
    const platform::ClockValue now = platform::clockNow();
    if (delivery::primeNoteHeader(dok, context, delivery::FiscalMarks::of(shell::globals()), now) != Status::Ok)
        return;  // the layer said why; OK then reports the missing record
    Record& o = shell::formHeader(form);
    o.setInteger(u"URADOKUMENTA", now);
    // An order entered on 3 May proposes 11 May. The value lies after today, so
    // deliveryDateAccepted passes it unless the user changes it.
    o.setDay(u"DATUMDOBAVNICE", platform::today() + headerform::kDeliveryDays);
    // These buffers may still hold the author and supplier of an order shown before. They are
    // emptied so that a read that finds nothing does not leave the old names on the new order.
    for (const char16_t* label : {u"SFPRODAJ", u"SFPARTN"})
        form.record(label).clear();
    // Comes last, because it displays what the new header refers to and remembers its date.
    showOrder(form);
}

void headerFieldSelected(FormController& form, int index)
{
    if (form.field(index).use == u"DOK:DATUMDOKUMENTA")
        shell::proposeHeaderDate(form, index);
}

// --- saving ------------------------------------------------------------------------------

// Header and lines in one transaction when the date changed; once saved, the new date
// is the one a later change compares with.
const shell::HeaderDateWrite kDateWrite{.carry =
                                            [](FormController& form, platform::DayNumber date) {
                                                // The key is taken from the header buffer at the
                                                // moment of the write, so the lines are sought under
                                                // the number the form now holds, not the one it
                                                // opened with.
                                                const OrderId id = OrderId::of(shell::formHeader(form));
                                                return shell::carryDateToLines(
                                                    *form.file(u"DOKPROME"), [&id](Record& r) { id.setInto(r); }, date);
                                            },
                                        .remembersNewDate = true};

// Fields marked onPage(1) go to the notes tab named in the declaration's pages; the others stay on
// the first tab. The check that refreshes the town sits on the shown DOK:PARTNER field, next to
// the kit's partner field.
std::vector<FormField> ownHeaderFields()
{
    return {
        // "  &GLAVA DOKUMENTA  " after the strip
        shell::headerAuthorField(codelists::salesRepLookup(QStringLiteral("DOK:REFERENT")))
            .withTip("Kdo je vnesel podatke o dokumentu"),
        shownField("DOK:REFERENT", {}, "@n_5B").checkedBy(shell::headerAuthorAccepted),
        shell::headerPartnerField(QStringLiteral("Dobavitelj:"), partners::BrowseSFPARTN)
            .withTip("Dobavitelj blaga (iz šifranta)")
            .withMsg("Uporabite smerne puščice gor, dol, Alt_dol"),
        shownField("DOK:PARTNER", {}, "@n_8B").checkedBy(supplierAccepted),
        shownField("SFPARTN:SIFRA", "Šifra:", "@n_8B"),
        entryField("DOK:DATUMDOBAVNICE", "Predviden datum dobave:", "@d06.b")
            .checkedBy(deliveryDateAccepted)
            .withRecall(),
        shownField("SFPARTN:NASLOV", "Naslov:", "@s40"),
        shownField(shell::headerform::kKraj, "Kraj:", "@s30"),
        // "  &OPOMBE "
        entryField("DOK:OPOMBEDOKUMENTA1", "Opombe naročila:", "@s140")
            .withTip("Opombe dokumenta (prevzema ali izdaje)")
            .onPage(1)
            .withRecall(),
        entryField("DOK:OPOMBEDOKUMENTA2", {}, "@s140").withTip("Druga vrstica opomb").onPage(1).withRecall(),
        entryField("DOK:OPOMBEDOKUMENTA3", {}, "@s140").withTip("Tretja vrstica opomb").onPage(1).withRecall(),
        entryField("DOK:SIFRABESEDILA", "Šifra besedila:", "@n3B")
            .checkedBy(noteAccepted)
            .withButton(QStringLiteral("..."), [](FormController& form, int) { pickNote(form); })
            .onPage(1)
            .withRecall(),
        shownField(kOpomba, {}, "@s140").onPage(1),
        shownField("SFOPOMBE:VRSTICA2", {}, "@s140").onPage(1),
        shownField("SFOPOMBE:VRSTICA3", {}, "@s140").onPage(1),
        shownField("SFOPOMBE:VRSTICA4", {}, "@s140").onPage(1),
    };
}

// The kit's strip supplies unit, kind, number and date, so the order's date check has to be handed
// over through dateCheck. The delivery date is an own field and carries its check itself.
std::vector<FormField> headerFields()
{
    return shell::withHeaderStrip({.unitPicture = "@n_6B",
                                   .unitNamePicture = "@s30",
                                   .kindPicture = "@n2",
                                   .numberPrompt = "Številka in datum naročilnice:",
                                   .numberEntered = true,
                                   .numberPicture = "@n_8B",
                                   .datePicture = "@d06.b",
                                   .dateCheck = dateAccepted,
                                   .dateRecalled = true},
                                  ownHeaderFields());
}

// The order of a change or view read anew into the DOKUMENT buffer.
bool readHeaderOrder(WindowContext& context, FileAccess& dok)
{
    // The key comes from the order call if there is one, otherwise from the DOKUMENT buffer, where
    // the caller must have left the wanted order. It is copied out before the fetch, which fills
    // that same buffer again.
    const auto call = OrderCall::from(context.values);
    const OrderId id = call ? call->order : OrderId::of(dok.record());
    return shell::fetchHeader(dok, [&id](Record& r) { id.setInto(r); });
}

}  // namespace

// Orders are never deleted through this form.
void UpdateDOKUMENTNarocilo(WindowContext& context, Request request, Continuation done)
{
    // refusesDelete leaves the refusal to the kit, so none of the callbacks here has to deal with
    // a delete request.
    static const shell::HeaderFormCall call{
        .declaration = updateDOKUMENTNarociloForm, .read = readHeaderOrder, .refusesDelete = true};
    shell::runHeaderForm(call, context, request, std::move(done));
}

const FormDeclaration& updateDOKUMENTNarociloForm()
{
    // Built on the first call and kept for later openings. It must hold nothing that belongs to
    // one order; such values go into the form's state.
    static const FormDeclaration form = shell::headerForm({
        .procedure = headerform::kProcedure,
        .otherFiles = {QStringLiteral("SFOPOMBE")},
        .title = headerform::kTitle,
        .pages = {QStringLiteral("  &OPOMBE ")},
        .fields = headerFields(),
        .opening = headerOpening,
        .prime = prime,
        .fieldSelected = headerFieldSelected,
        .writing = shell::headerDateWriting(kDateWrite),
    });
    return form;
}

void installOrderHeaderForm()
{
    // Callers find the form by this name alone, so it must stay the same as the name the order
    // lists use.
    shell::installWindowProcedure(headerform::kProcedure, UpdateDOKUMENTNarocilo);
}

}  // namespace orders
