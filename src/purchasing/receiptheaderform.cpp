/*
 * Builds the header forms of a goods receipt and of a return from one set of checks and hooks;
 * `isReturnHeader` and the `vracilo` flag pick the differences. A call reads the header, is
 * admitted or refused by the closed period, and runs the form. Opening or priming fills the shown
 * names, selecting a field proposes a value or skips ahead, the field checks guard the dates, and
 * `headerBeforeWrite` and `writing` guard and carry out the save. Values for the caller, such as
 * the discount before editing and a new header's number, are left in `context().values`.
 */
#include "purchasing/receiptheaderform.h"

#include <QApplication>

#include "codelists/notes.h"
#include "codelists/salesreps.h"
#include "codelists/warehouses.h"
#include "partners/partnerlist.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/filemessages.h"
#include "platform/data/filerelations.h"
#include "platform/services/messages.h"
#include "purchasing/receiptrecords.h"
#include "shell/documentheaderform.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"

namespace purchasing {

using namespace shell::documentformnames;

namespace {

const QString kWarningTitle = QStringLiteral(" OPOZORILO");

// The return header form UpdateDOKUMENTVracila.
bool isReturnHeader(const FormController& form)
{
    // The hooks are plain functions shared by both declarations, so the declared procedure is what
    // tells them which form they serve.
    return form.declaration().procedure == returnheader::kProcedure;
}

// Only informs: the check that calls it must still return false itself to refuse the field.
void headerWarn(FormController& form, const QString& text, const QString& title = kWarningTitle,
                platform::MessageIcon icon = platform::MessageIcon::Exclamation)
{
    QApplication::beep();
    platform::showMessage(title, text, icon, {QStringLiteral("OK")}, 1, form.context().window);
}

QString headerDayText(DayNumber day)
{
    return platform::Picture::parse(u"@d6.").format(qlonglong{day});
}

// The closed-to date of the receipt's own warehouse, read now.
DayNumber closedTo(FormController& form)
{
    // Called at opening and again at saving, so a closing made while the form is open counts when
    // the header is written.
    return codelists::closedToDate(form.context().data(),
                                   static_cast<std::uint16_t>(shell::formHeader(form).integer(u"ENOTA")));
}

// The identity that the calling list left in the form's values; it primes new headers and limits
// the search for a booked delivery note.
shell::DocumentContext listContext(FormController& form)
{
    return shell::DocumentContext::from(form.context().values);
}

// --- the partner and the note --------------------------------------------------------------

// LOC:KRAJ: the partner's post number and the post's name.
void showTown(FormController& form)
{
    shell::showPartnerTown(form, {.clipped = true});
}

// Returns true on both paths: this check exists to refresh the partner's data and the town, not to
// refuse anything.
bool partnerAccepted(FormController& form)
{
    if (form.acceptingAll())
        return true;  // the partner was read when it was chosen
    (void)shell::readHeaderPartner(form, Report::Quiet);  // only shown (the buffer cleared unless found)
    // Must follow the read above, because the town comes from the partner's record. A partner that
    // is not found therefore leaves no town of the previous one.
    showTown(form);
    return true;
}

// The notes picker; left without a choice from the field, the note shown is cleared and
// the focus is back on the code; from its button, the focus stays on the button.
void pickNote(FormController& form, bool fromButton)
{
    // From the button `left` is an empty function, so closing the picker without a choice keeps
    // the note that was shown.
    shell::pickForField(form, QStringLiteral("DOK:SIFRABESEDILA"), codelists::BrowseSFOPOMBE,
                        {.take = shell::takeChosenText,
                         .nextField = true,
                         .left = fromButton ? std::function<void(FormController&)>()
                                            : [](FormController& f) { f.record(u"SFOPOMBE").clear(); },
                         .leftOnButton = fromButton});
}

// The shared check is given the code and three callbacks: read the note, clear the one shown, or
// open the picker as called from the field.
bool noteAccepted(FormController& form)
{
    return shell::codeFieldAccepted(
        form, shell::formHeader(form).integer(u"SIFRABESEDILA"), [&form] { return shell::readHeaderText(form); },
        [&form] { form.record(u"SFOPOMBE").clear(); }, [&form] { pickNote(form, false); });
}

// --- the dates -------------------------------------------------------------------------------

// The document date: against the delivery-note date and today, then against the
// monthly closing; a date that fails both shows both messages.
bool documentDateAccepted(FormController& form)
{
    const Record& h = shell::formHeader(form);
    const DayNumber date = h.day(u"DATUMDOKUMENTA");
    // A return's form tells them with the information icon.
    const platform::MessageIcon icon =
        isReturnHeader(form) ? platform::MessageIcon::Information : platform::MessageIcon::Exclamation;
    // Collected instead of returned at once, so that both messages can appear for one date.
    bool ok = true;
    // Both ends are allowed. With a delivery note of 10 May and today 12 May, the 10th, 11th and
    // 12th pass, while the 9th and the 13th are refused.
    if (date < h.day(u"DATUMDOBAVNICE") || date > platform::today()) {
        headerWarn(form, receiptheader::kDatesWrong, kWarningTitle, icon);
        ok = false;
    }
    const DayNumber monthly = shell::globals().DatumZakljuceneMesecneObdelave;
    // The closing day itself is closed: with a monthly closing on 30 April, 1 May is the first
    // date that passes.
    if (date <= monthly) {
        headerWarn(form, receiptheader::kMonthly, kWarningTitle, icon);
        ok = false;
    }
    return ok;
}

bool deliveryDateAccepted(FormController& form)
{
    const Record& h = shell::formHeader(form);
    const DayNumber date = h.day(u"DATUMDOBAVNICE");
    // The same pair of dates is compared in documentDateAccepted from the other side. To move both
    // to later days the document date has to be changed first; to move both to earlier days, the
    // delivery date.
    if (date > h.day(u"DATUMDOKUMENTA") || date > platform::today()) {
        headerWarn(form, receiptheader::kDatesWrong);
        return false;
    }
    return true;
}

bool invoiceDateAccepted(FormController& form)
{
    const Record& h = shell::formHeader(form);
    const DayNumber date = h.day(u"DATUMPREJETEGARACUNA");
    // A day number of 10 or less passes unchecked, so a receipt can be saved before the supplier's
    // invoice has come. A real date must lie between the delivery date and today, both included.
    if (date > 10 && (date < h.day(u"DATUMDOBAVNICE") || date > platform::today())) {
        headerWarn(form, receiptheader::kInvoiceDateWrong);
        return false;
    }
    return true;
}

bool dueDateAccepted(FormController& form)
{
    const Record& h = shell::formHeader(form);
    // Equal dates pass, and so do two blank ones (0 against 0). An invoice date with a blank due
    // date is refused, since 0 is less than any real day.
    if (h.day(u"DATUMVALUTEPREJETEGARACUNA") < h.day(u"DATUMPREJETEGARACUNA")) {
        headerWarn(form, receiptheader::kDueDateWrong);
        return false;
    }
    return true;
}

// --- opening ---------------------------------------------------------------------------------

// The warehouse, kind, names and note shown for the header in the buffer.
void showHeader(FormController& form)
{
    // Shown as the form opens.
    (void)shell::readHeaderAuthor(form, Report::Quiet);
    (void)shell::readHeaderPartner(form, Report::Quiet);
    // Stands after the partner's read, whose record it uses.
    showTown(form);
    (void)shell::readHeaderText(form, Report::Quiet);
    shell::showHeaderWarehouseAndKind(form);
}

// The fields a change of a closed receipt keeps: only the supplier's invoice, its due
// date and the notes stay open.
const char* const kClosedFields[] = {
    "DOK:DATUMDOKUMENTA",
    "SFPRODAJ:IME",
    "SFPARTN:NAZIV",
    "DOK:OZNAKANAPRAVE",
    "DOK:NACINDODELJEVANJASTEVILK",
    "DOK:OZNAKAPOSLOVNIPROSTOR",
    "DOK:STEVILKADOBAVNICE",
    "DOK:DATUMDOBAVNICE",
    "DOK:PREVZEL",
    "DOK:POPUSTZNESEK",
    "DOK:POPUSTODSTOTEK",
    "DOK:STROSKI1",
    "DOK:STROSKI2",
    "DOK:STROSKI3",
    "DOK:POJASNILASTROSKOV",
};

void headerOpening(FormController& form)
{
    // An insert is left out because `prime` does the same for a new header once its fields are
    // set. The remembered date serves closedPeriodPasses, which needs none on insert.
    if (form.request() != Request::Insert) {
        showHeader(form);
        shell::rememberHeaderDate(form);
        // The percentage before editing, kept as text so that the saved one can be compared with
        // it after the buffer has changed.
        form.context().values[receiptheader::PopustOdstotekPrej] =
            QString::fromStdString(shell::formHeader(form).decimal(u"POPUSTODSTOTEK").toString());
    }
    // Only a receipt being changed needs this: a return in the closed period is admitted for
    // viewing alone, and the closing is read from the receipt's own warehouse.
    if (!isReturnHeader(form) && form.request() == Request::Change &&
        codelists::inClosedPeriod(shell::formHeader(form).day(u"DATUMDOKUMENTA"), closedTo(form)))
        for (const char* f : kClosedFields)
            form.setDisabled(form.fieldIndex(f), true);
}

}  // namespace

// Called by `prime` and also by `writing`, when a cancelled header has to stay. Whatever is set
// here therefore reaches both, and must depend only on the list's context and the globals, not on
// what the user typed.
void primeReceiptHeader(Record& h, const shell::DocumentContext& list)
{
    const shell::Globals& g = shell::globals();
    h.setText(u"VRSTAPRODAJE", list.vrstaProdaje);
    h.setInteger(u"ENOTA", list.enota);
    h.setText(u"OZNAKADOKUMENTA", list.oznakaDokumenta);
    h.setInteger(u"VRSTAPROMETA", list.vrstaPrometa);
    h.setDecimal(u"TECAJVALUTE", platform::Decimal());
    h.setInteger(u"URAZAPISA", platform::clockNow());
    // Cut to the widths the receipt form gives these fields: 20 characters for the numbering, 10
    // for the premises and 10 for the device.
    h.setText(u"NACINDODELJEVANJASTEVILK", QString(g.Stevilcenje).left(20));
    h.setText(u"OZNAKAPOSLOVNIPROSTOR", QString(g.Prostor).left(10));
    h.setText(u"OZNAKANAPRAVE", QString(g.Naprava).left(10));
}

namespace {

void prime(FormController& form)
{
    Record& h = shell::formHeader(form);
    // The list primed the identity and the layer numbered and added the header.
    primeReceiptHeader(h, listContext(form));
    // Cleared before showHeader reads them again, so that the names and note of the header looked
    // at last cannot show on the new one.
    for (const char16_t* label : {u"SFPRODAJ", u"SFPARTN", u"SFOPOMBE"})
        form.record(label).clear();
    showHeader(form);
    // The same starting value that headerOpening records for an existing header, so a discount
    // typed during an insert can be compared in the same way.
    form.context().values[receiptheader::PopustOdstotekPrej] =
        QString::fromStdString(h.decimal(u"POPUSTODSTOTEK").toString());
}

// --- the focus -------------------------------------------------------------------------------

void headerFieldSelected(FormController& form, int index)
{
    // Runs as a field gets the focus and goes by the field's name, because both forms share it at
    // different positions. Each branch proposes a value for a blank field, moves the focus on, or
    // does nothing.
    const QString& use = form.field(index).use;
    Record& h = shell::formHeader(form);
    const bool insert = form.request() == Request::Insert;
    // Steps by position, so the order of the field lists decides where a skip lands.
    const auto next = [&] { form.setFocus(index + 1); };
    if (use == u"DOK:DATUMDOKUMENTA") {
        shell::proposeHeaderDate(form, index);
    } else if (use == u"DOK:DATUMDOBAVNICE" && !isReturnHeader(form)) {
        // The delivery note's mark has to come first: without it the focus goes back to the mark.
        // With a mark and a blank date, yesterday is proposed, for example 11 May when today is 12
        // May.
        if (platform::clipped(h.text(u"STEVILKADOBAVNICE")).isEmpty()) {
            QApplication::beep();
            form.setFocus(form.fieldIndex(u"DOK:STEVILKADOBAVNICE"));
        } else if (h.day(u"DATUMDOBAVNICE") < 10) {
            form.propose(index, std::int64_t{platform::today() - 1});
        }
    } else if (use == u"DOK:STEVILKAPREJETEGARACUNA") {
        // Only on insert: on a change an empty invoice number stays empty, as the invoice may
        // still be missing.
        if (insert && platform::clipped(h.text(u"STEVILKAPREJETEGARACUNA")).isEmpty())
            form.propose(index, h.text(u"STEVILKADOBAVNICE"));
    } else if (use == u"DOK:DATUMPREJETEGARACUNA") {
        // Without an invoice number a blank date is skipped. With one, the delivery date is
        // proposed, which is the earliest date invoiceDateAccepted lets through.
        if (h.day(u"DATUMPREJETEGARACUNA") < 10) {
            if (platform::clipped(h.text(u"STEVILKAPREJETEGARACUNA")).isEmpty())
                next();
            else
                form.propose(index, std::int64_t{h.day(u"DATUMDOBAVNICE")});
        }
    } else if (use == u"DOK:DATUMVALUTEPREJETEGARACUNA") {
        const DayNumber invoice = h.day(u"DATUMPREJETEGARACUNA");
        // The due date is the invoice date plus the partner's days: an invoice of 1 June with 30
        // days gives 1 July. It relies on the partner's record being in its buffer, which
        // showHeader and partnerAccepted see to.
        if (h.day(u"DATUMVALUTEPREJETEGARACUNA") < 10 && invoice > 0)
            form.propose(index, std::int64_t{invoice + form.record(u"SFPARTN").integer(u"DNIVALUTE")});
    } else if (use == u"DOK:POPUSTZNESEK") {
        // Amount and percentage are treated as alternatives: with 5 % entered and no amount, the
        // focus passes over the amount, and the branch below does the reverse. When both are zero
        // or both are filled, neither is skipped.
        if (h.decimal(u"POPUSTODSTOTEK").sign() > 0 && h.decimal(u"POPUSTZNESEK").isZero())
            next();
    } else if (use == u"DOK:POPUSTODSTOTEK") {
        if (h.decimal(u"POPUSTZNESEK").sign() > 0 && h.decimal(u"POPUSTODSTOTEK").isZero())
            next();
    } else if (use == u"DOK:STROSKI2") {
        // No first cost on insert means there are no further ones, so the focus goes straight to
        // OK. On a change the field stays reachable.
        if (insert && h.decimal(u"STROSKI1").isZero())
            form.focusOk();
    } else if (use == u"DOK:POJASNILASTROSKOV") {
        // A text that is already there keeps the field reachable even when all three costs are
        // zero, so it can still be edited or emptied.
        if (h.decimal(u"STROSKI1").isZero() && h.decimal(u"STROSKI2").isZero() && h.decimal(u"STROSKI3").isZero() &&
            platform::clipped(h.text(u"POJASNILASTROSKOV")).isEmpty())
            form.focusOk();
    }
}

// --- saving ----------------------------------------------------------------------------------

// A date in the closed period of the receipt's warehouse: refused on insert, and on a
// change that moves the date (a receipt closed before keeps its date, its date field
// being disabled).
bool closedPeriodPasses(FormController& form)
{
    const DayNumber date = shell::formHeader(form).day(u"DATUMDOKUMENTA");
    // The request is tested first because headerOpening remembers a date only for existing
    // headers; an insert counts as moved whatever its date.
    const bool moved = form.request() == Request::Insert || date != shell::headerDateAtOpening(form);
    const DayNumber closed = closedTo(form);
    if (!moved || !codelists::inClosedPeriod(date, closed))
        return true;
    platform::showMessage(
        QString(), QStringLiteral("Promet do datuma ") + headerDayText(closed) + QStringLiteral(" je zaključen "),
        platform::MessageIcon::Exclamation, {QStringLiteral("OK")}, 1, form.context().window);
    // Puts the user back on the date, the one field that can clear this refusal.
    form.focusRefused(form.fieldIndex(u"DOK:DATUMDOKUMENTA"));
    return false;
}

// On insert: a delivery note of this mark booked before in the list's context this year.
bool deliveryNoteFree(FormController& form)
{
    // A return names the delivery note of goods already received, so finding that note booked is
    // expected there.
    if (form.request() != Request::Insert || isReturnHeader(form))
        return true;
    const Record& h = shell::formHeader(form);
    const QString mark = h.text(u"STEVILKADOBAVNICE");
    if (platform::clipped(mark).isEmpty())
        return true;
    // The new header has been in the file since it was reserved, so its own number goes along with
    // the search.
    const auto booked = findBookedDeliveryNote(form.context().data(), listContext(form), mark, h.day(u"DATUMDOKUMENTA"),
                                               static_cast<std::int32_t>(h.integer(u"STEVILKADOKUMENTA")));
    if (!booked)
        return true;
    const int answer = platform::showMessage(
        kWarningTitle, bookedDeliveryNoteQuestion(*booked, static_cast<std::uint32_t>(h.integer(u"PARTNER"))),
        platform::MessageIcon::Question, {QStringLiteral("DA"), QStringLiteral("NE")}, 1, form.context().window);
    // A note booked before does not forbid the save: DA (1) lets it go on, NE stops it and leaves
    // the form open to correct the mark.
    return answer == 1;
}

// "Iskanje  [ F9]": the product list, from whose stock card "-> V vračilo" answers with a
// goods receipt's delivery-note mark and date; they come back in the form's values
// and fill the header's. Left without an answer, nothing changes.
void searchDeliveryNote(FormController& form)
{
    const WindowProcedure* products = shell::windowProcedure(returnheader::kProductList);
    // The same two conditions enable the button; they are tested again here because the pointer is
    // about to be called.
    if (!products || !form.isEditing())
        return;
    QVariantMap& v = form.context().values;
    // Answers left from an earlier search are removed first, otherwise closing the list without a
    // choice would look like a new answer.
    v.remove(returnheader::DobavnicaZaVracilo);
    v.remove(returnheader::DatumDobavniceZaVracilo);
    v.insert(returnheader::ZapriPoKartici, 1);
    // The list may answer after this form has closed. A weak pointer neither keeps the form alive
    // nor leaves the callback with a dangling reference.
    const std::weak_ptr<FormController> alive = form.weak_from_this();
    (*products)(form.context(), Request::None, [alive](Response) {
        const auto f = alive.lock();
        if (!f || !f->isOpen())
            return;
        QVariantMap& values = f->context().values;
        values.remove(returnheader::ZapriPoKartici);
        // `take` reads and removes in one step, so the answer does not stay behind in values
        // shared with other windows. No answer gives an invalid mark, and the header stays as it
        // was.
        const QVariant mark = values.take(returnheader::DobavnicaZaVracilo);
        const QVariant date = values.take(returnheader::DatumDobavniceZaVracilo);
        if (mark.isValid()) {
            // Written straight into the record, past the field checks; the document date's check
            // compares the new delivery date later.
            shell::formHeader(*f).setText(u"STEVILKADOBAVNICE", mark.toString());
            shell::formHeader(*f).setDay(u"DATUMDOBAVNICE", static_cast<DayNumber>(date.toLongLong()));
        }
        // The record changed without the fields' knowledge, so they have to be drawn again. The
        // focus then goes to the field that follows the delivery date on the return form.
        f->redisplay();
        f->setFocus(f->fieldIndex(u"DOK:IZDAL"));
    });
}

bool headerBeforeWrite(FormController& form)
{
    // The order matters: a date in the closed period is refused first, so the user is not asked
    // about the delivery note for a save that cannot happen.
    return closedPeriodPasses(form) && deliveryNoteFree(form);
}

bool writing(FormController& form, FormWrite what, const std::function<bool()>& write)
{
    DataContext& data = form.context().data();
    if (what == FormWrite::CancelInsert) {
        // The reserved header goes only while it has no line; a header another station
        // gave a line meanwhile stays as it was reserved.
        DataContext::Transaction tx(data);
        if (!tx.ok())
            return write();
        // Asked inside the transaction, so that the answer and the write that depends on it belong
        // together.
        if (hasLines(data, receiptOf(shell::formHeader(form)))) {
            // Kept as it was primed, not with what the user typed and cancelled.
            FileAccess& dok = form.file();
            if (dok.reget() != Status::Ok)
                return false;
            primeReceiptHeader(dok.record(), listContext(form));
            if (dok.insert() != Status::Ok) {
                tx.rollback();
                return false;
            }
        }
        // Runs whether or not a line was found, in the same transaction as the insert above: if it
        // fails, that insert is undone with it.
        if (!write()) {
            tx.rollback();
            return false;
        }
        return tx.commit();
    }
    // A moved date goes to the lines with the header or not at all: without a transaction
    // the header is not written either.
    static const shell::HeaderDateWrite dates{.carry =
                                                  [](FormController& f, DayNumber date) {
                                                      // The lines are found by the identity in the
                                                      // header's buffer, so the buffer must still hold
                                                      // this receipt when the date is carried. The
                                                      // function keeps no state, which lets one static
                                                      // object serve both forms.
                                                      return carryDateToLines(f.context().data(),
                                                                              receiptOf(shell::formHeader(f)), date);
                                                  },
                                              .refusedWithoutTransaction = true};
    // Every write other than a cancelled insert goes this way, also one that leaves the date as it
    // was.
    return shell::writeHeaderWithLineDates(form, what, write, dates);
}

void headerAfterWrite(FormController& form)
{
    // Set only after an insert has been written, so the presence of the number tells the caller
    // that a new header exists and which one it is.
    if (form.request() == Request::Insert)
        form.context().values[receiptheader::StevilkaNovegaPrevzema] =
            qlonglong{shell::formHeader(form).integer(u"STEVILKADOKUMENTA")};
}

// "  &OPOMBE DOKUMENTA  ": the notes in `picture`, the standard text's code and its lines.
std::vector<FormField> notesPage(const char* picture)
{
    // `picture` sets the width of the three typed notes alone. The four lines of the standard text
    // are only shown; they come from the SFOPOMBE record that noteAccepted, the picker or
    // showHeader fills.
    return {
        entryField("DOK:OPOMBEDOKUMENTA1", "Opombe dokumenta:", picture).onPage(1).withRecall(),
        entryField("DOK:OPOMBEDOKUMENTA2", {}, picture).onPage(1).withRecall(),
        entryField("DOK:OPOMBEDOKUMENTA3", {}, picture).onPage(1).withRecall(),
        entryField("DOK:SIFRABESEDILA", "Šifra besedila:", "@n3")
            .checkedBy(noteAccepted)
            .withButton(QStringLiteral("..."), [](FormController& form, int) { pickNote(form, true); })
            .onPage(1)
            .withRecall(),
        shownField("SFOPOMBE:VRSTICA1", {}, "@s140").onPage(1),
        shownField("SFOPOMBE:VRSTICA2", {}, "@s140").onPage(1),
        shownField("SFOPOMBE:VRSTICA3", {}, "@s140").onPage(1),
        shownField("SFOPOMBE:VRSTICA4", {}, "@s140").onPage(1),
    };
}

// A header's own fields, then the notes page in `picture`.
std::vector<FormField> withNotesPage(std::vector<FormField> own, const char* picture)
{
    // Appended at the end, so the form's own fields keep their positions and their neighbours.
    std::vector<FormField> page = notesPage(picture);
    std::move(page.begin(), page.end(), std::back_inserter(own));
    return own;
}

// Keep the invoice date directly before the due date and the discount amount directly before the
// percentage: headerFieldSelected skips from one to the next by position. The partner's code is
// only shown, yet it carries partnerAccepted, which refreshes the town.
std::vector<FormField> ownReceiptFields()
{
    return {
        // "  &GLAVA DOKUMENTA  " after the strip
        entryField("DOK:STEVILKADOKUMENTA", "Številka in datum dok.:", "@n_8")
            .asRequired("Številka dokumenta", "DOK:StevilkaDokumenta")
            .withRecall(),
        entryField("DOK:DATUMDOKUMENTA", {}, "@d06.b")
            .besidePrevious()
            .asRequired("Datum prometa", "DOK:DatumDokumenta")
            .checkedBy(documentDateAccepted)
            .withRecall(),
        shell::headerAuthorField(codelists::salesRepLookup(QStringLiteral("DOK:REFERENT")))
            .asRequired("Ime (priimek)", "SFPRODAJ:Ime"),
        shownField("DOK:REFERENT", {}, "@n_5B").besidePrevious().checkedBy(shell::headerAuthorAccepted),
        shell::headerPartnerField(QStringLiteral("Dobavitelj - skladišče:"), partners::BrowseSFPARTN),
        shownField("DOK:PARTNER", {}, "@n_8B").besidePrevious().checkedBy(partnerAccepted),
        shownField("SFPARTN:SIFRA", "Šifra:", "@N_8B").asRequired("Šifra", "SFPARTN:Sifra"),
        shownField("SFPARTN:NASLOV", "Naslov:", "@s40").asRequired("Naslov", "SFPARTN:Naslov"),
        shownField(shell::headerform::kKraj, "Kraj:", "@s30"),
        entryField("DOK:OZNAKANAPRAVE", "Podatki FURS:", "@s10")
            .withTip("Oznaka elektronske naprave (blagajne)")
            .withRecall(),
        entryField("DOK:NACINDODELJEVANJASTEVILK", {}, "@s20").besidePrevious().withRecall(),
        entryField("DOK:OZNAKAPOSLOVNIPROSTOR", {}, "@s10").besidePrevious().withRecall(),
        entryField("DOK:STEVILKADOBAVNICE", "Oznaka in datum prejete dobavnice:", "@s20").withRecall(),
        entryField("DOK:DATUMDOBAVNICE", {}, "@d06.b")
            .besidePrevious()
            .asRequired("Datum prejete dobavnice", "DOK:DatumDobavnice")
            .checkedBy(deliveryDateAccepted)
            .withRecall(),
        entryField("DOK:STEVILKAPREJETEGARACUNA", "Štev. in datum prejetega računa:", "@s20").withRecall(),
        entryField("DOK:DATUMPREJETEGARACUNA", {}, "@d06.b")
            .besidePrevious()
            .checkedBy(invoiceDateAccepted)
            .withRecall(),
        entryField("DOK:DATUMVALUTEPREJETEGARACUNA", "Rok plačila:", "@d06.b").checkedBy(dueDateAccepted).withRecall(),
        entryField("DOK:PREVZEL", "Prevzel:", "@s20").withRecall(),
        entryField("DOK:POPUSTZNESEK", "Znesek popusta:", "@n-13`2B").withRecall(),
        entryField("DOK:POPUSTODSTOTEK", {}, "@n-7`2B").besidePrevious().withRecall(),
        entryField("DOK:STROSKI1", "Dodatni stroški :", "@n-14`2B").withRecall(),
        entryField("DOK:STROSKI2", " (II):", "@n-14`2B").withRecall(),
        entryField("DOK:STROSKI3", " (III):", "@n-14`2B").withRecall(),
        entryField("DOK:POJASNILASTROSKOV", "Pojasnila dodatnih stroškov:", "@s80").withRecall(),
    };
}

std::vector<FormField> headerFields()
{
    // The strip's fields come before the form's own, so look positions up with fieldIndex instead
    // of counting them in the list above.
    return shell::withHeaderStrip(
        {.unitPicture = "@n6", .unitNamePicture = "@s60", .kindPicture = "@n2", .beside = true, .required = true},
        withNotesPage(ownReceiptFields(), "@s140"));
}

// A return has no supplier's invoice or due date, so those branches of headerFieldSelected apply
// to the receipt alone. The discount fields stand after the costs here, with the amount still
// directly before the percentage.
std::vector<FormField> ownReturnFields()
{
    return {
        // "  &GLAVA DOKUMENTA  " after the strip
        entryField("DOK:STEVILKADOKUMENTA", "Številka in datum dok.:", "@n_8B")
            .asRequired("Številka dokumenta", "DOK:StevilkaDokumenta")
            .withMsg(QStringLiteral("Številka dokumenta - nabave, račun"))
            .withRecall(),
        entryField("DOK:DATUMDOKUMENTA", {}, "@d06.b")
            .besidePrevious()
            .asRequired("Datum prometa", "DOK:DatumDokumenta")
            .checkedBy(documentDateAccepted)
            .withTip("Datum izdelave dokumenta - uporabite lahko smerne puščice  - [F6] koledar")
            .withRecall(),
        shell::headerAuthorField(codelists::salesRepLookup(QStringLiteral("DOK:REFERENT"))),
        shownField("DOK:REFERENT", {}, "@n_5B").besidePrevious().checkedBy(shell::headerAuthorAccepted),
        shell::headerPartnerField(QStringLiteral("Dobavitelj:"), partners::BrowseSFPARTN)
            .withMsg(QStringLiteral("Dobavitelj blaga (iz šifranta)"))
            .withTip("Uporabite smerne puščice gor, dol, Alt_dol"),
        shownField("DOK:PARTNER", {}, "@n_8B").besidePrevious().checkedBy(partnerAccepted),
        shownField(shell::headerform::kKraj, "Kraj:", "@s30"),
        entryField("DOK:STEVILKADOBAVNICE", "Oznaka prejete dobavnice:", "@s20").withRecall(),
        // No check of its own: the document date's check (run again by "V redu") holds it.
        entryField("DOK:DATUMDOBAVNICE", "Datum prejete dobavnice:", "@d06.b").withRecall(),
        entryField("DOK:IZDAL", "Blago izdal:", "@s20").withRecall(),
        entryField("DOK:STROSKI1", "Dodatni stroski (I):", "@n-14`2B").withRecall(),
        entryField("DOK:STROSKI2", "Dodatni stroski (II):", "@n-14`2B").withRecall(),
        entryField("DOK:STROSKI3", "Dodatni stroski (III):", "@n-14`2B").withRecall(),
        entryField("DOK:POJASNILASTROSKOV", "Pojasnila dodatnih stroškov:", "@s80").withRecall(),
        entryField("DOK:POPUSTZNESEK", "Znesek popusta:", "@n-13`2B").withRecall(),
        entryField("DOK:POPUSTODSTOTEK", "Popust v odstotku:", "@n-7`2B").withRecall(),
    };
}

std::vector<FormField> returnHeaderFields()
{
    return shell::withHeaderStrip(
        {.unitPicture = "@n6", .unitNamePicture = "@s60", .kindPicture = "@n2", .beside = true},
        withNotesPage(ownReturnFields(), "@s80"));
}

// One builder for both forms, so a hook added here serves both and has to ask isReturnHeader where
// they differ. That test rests on `procedure`, which must therefore stay different for the two.
FormDeclaration headerDeclaration(bool vracilo)
{
    FormDeclaration d{
        .procedure = vracilo ? returnheader::kProcedure : receiptheader::kProcedure,
        .otherFiles = {QStringLiteral("SFOPOMBE"), QStringLiteral("ADOKUMENT"), QStringLiteral("ADOKPROME")},
        .title = vracilo ? returnheader::kTitle : receiptheader::kTitle,
        .pages = {shell::headerform::kNotesPage},
        .fields = vracilo ? returnHeaderFields() : headerFields(),
        .opening = headerOpening,
        .prime = prime,
        .beforeWrite = headerBeforeWrite,
        .afterWrite = headerAfterWrite,
        .fieldSelected = headerFieldSelected,
        .writing = writing,
    };
    if (vracilo)
        d.buttons = {FormButton{.caption = QStringLiteral("Iskanje  [ F9]"),
                                .tip = QStringLiteral("Iskanje dobavnice preko IZDELKA / KARTICE"),
                                .key = Qt::Key_F9,
                                .page = 0,
                                .action = searchDeliveryNote,
                                .enabled = [](const FormController& f) {
                                    // Looked up each time the button's state is asked for, so the
                                    // product list may be installed after this declaration was
                                    // built.
                                    return f.isEditing() && shell::windowProcedure(returnheader::kProductList);
                                }}};
    return shell::headerForm(std::move(d), u"DOK:STEVILKADOKUMENTA");
}

// A receipt in the closed period of its warehouse keeps its fields (headerOpening); a
// return there opens for viewing only. A header is never deleted here.
bool admitted(WindowContext& context, FileAccess& dok, Request request, bool vracilo)
{
    // Taken from the header in the buffer, so the header must have been read before this is
    // called.
    const bool closed = codelists::inClosedPeriod(
        context.data(), static_cast<std::uint16_t>(dok.record().integer(u"ENOTA")), dok.record().day(u"DATUMDOKUMENTA"));
    // A closed receipt passes for a change, because headerOpening then disables its fields; a
    // closed return has no such step and is stopped here.
    const bool refused = request == Request::Delete || (vracilo && closed && request != Request::View);
    if (!refused)
        return true;
    // Which message is shown: deleting a closed receipt, or changing a closed return, tells of the
    // closed period. Deleting an open receipt, or a return whether closed or not, gets the general
    // refusal to delete.
    if (closed && (!vracilo || request != Request::Delete))
        platform::showMessage(QString(), receiptheader::kClosed, platform::MessageIcon::Exclamation,
                              {QStringLiteral("OK")}, 1, context.window);
    else
        shell::refuseHeaderDelete(context);
    return false;
}

bool readReceipt(WindowContext& context, FileAccess& dok)
{
    // Fills the buffer from which `admitted` takes the warehouse and the date.
    return shell::readListHeader(context, dok, receiptheader::StevilkaDokumenta);
}

}  // namespace

const FormDeclaration& updateDOKUMENTNabave1Form()
{
    // Built at the first call, not at program start, so it does not depend on the order in which
    // other units' constants are initialised. The one object serves every later run of the form,
    // so nothing about a single run may be kept in it.
    static const FormDeclaration form = headerDeclaration(false);
    return form;
}

const FormDeclaration& updateDOKUMENTVracilaForm()
{
    static const FormDeclaration form = headerDeclaration(true);
    return form;
}

namespace {

// The call of the receipt's (`vracilo` false) or the return's form: read within the list's
// context and admitted by the closed period.
shell::HeaderFormCall headerCall(bool vracilo)
{
    // The declaration is handed over as a function, which puts off building it until it is asked
    // for. `vracilo` is captured by value because the lambda outlives this call.
    return {.declaration = vracilo ? updateDOKUMENTVracilaForm : updateDOKUMENTNabave1Form,
            .numberValue = receiptheader::StevilkaDokumenta,
            .read = readReceipt,
            .admits = [vracilo](WindowContext& c, FileAccess& dok, Request r) { return admitted(c, dok, r, vracilo); }};
}

}  // namespace

void UpdateDOKUMENTNabave1(WindowContext& context, Request request, Continuation done)
{
    // Only the context, the request and `done` differ between runs; the description itself is
    // built once and reused.
    static const shell::HeaderFormCall call = headerCall(false);
    shell::runHeaderForm(call, context, request, std::move(done));
}

void UpdateDOKUMENTVracila(WindowContext& context, Request request, Continuation done)
{
    static const shell::HeaderFormCall call = headerCall(true);
    shell::runHeaderForm(call, context, request, std::move(done));
}

void installReceiptHeaderForm()
{
    // Registers the form under its procedure name, the key by which windows look each other up, as
    // searchDeliveryNote does with the product list.
    shell::installWindowProcedure(receiptheader::kProcedure, UpdateDOKUMENTNabave1);
}

void installReturnHeaderForm()
{
    // Registered apart from the receipt's form, so either can be installed without the other.
    shell::installWindowProcedure(returnheader::kProcedure, UpdateDOKUMENTVracila);
}

}  // namespace purchasing
