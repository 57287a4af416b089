/*
 * Edits one line of a pro-forma or advance invoice. A call first reads the document header, then
 * either primes a new line with defaults or checks the line already in the buffer, and only then
 * opens the form. A typed or picked product code ends in the same routine, which fills the line
 * from the product, VAT and unit records, reads stock and works out the prices; price, quantity
 * and discount checks repeat the price step. State of the running call sits in a map keyed by
 * window context, filled before the form opens and erased when it closes, so the callbacks depend
 * on that order.
 */
#include "proforma/proformalineform.h"

#include <map>

#include <QApplication>

#include "platform/data/context.h"
#include "platform/data/filerelations.h"
#include "platform/services/messages.h"
#include "platform/ui/formcalls.h"
#include "proforma/proformalist.h"
#include "shell/globals.h"
#include "shell/lineformrecords.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"
#include "stock/serialhandover.h"
#include "stock/stocklookup.h"

namespace proforma {

using namespace lineform;
using namespace shell::documentformnames;

namespace {

// What one call of the form keeps, per window context.
struct Session {
    // Filled before the form opens; the callbacks dereference it without a test.
    std::optional<Record> header;  // the pro-forma the line belongs to, as read at the call
    // 0 means no override, and the product's own VAT code is used. An existing line keeps 0
    // throughout.
    std::int64_t vatOverride = 0;  // the contract's VAT code of a new line
    // True only for an insert, where the call opened DOKPROME itself and closing() has to close it
    // again.
    bool openedLines = false;
};

// Keyed by the address of the context, so one context holds one line form at a time; a further
// call on it would replace the entry.
std::map<const WindowContext*, Session>& sessions()
{
    static std::map<const WindowContext*, Session> open;
    return open;
}
// The lookup inserts an empty session when none exists, without a header, so call it only between
// runLineForm and closing().
Session& session(FormController& form)
{
    return sessions()[&form.context()];
}

const WindowProcedure* procedure(const QString& name)
{
    return shell::windowProcedure(name);
}

// The VAT rate of `code`; a failed read says so and leaves code and rate 0. A read that
// failed (not a missing code) counts among the form's failed lookups.
void readVat(FormController& form, std::int64_t code)
{
    // On failure the buffer is emptied a second time, because it still holds the code that was
    // sought; productChosen then copies code 0 and rate 0 instead of a code without its rate.
    FileAccess& f = *form.file(u"SFDDV");
    f.record().clear();
    f.record().setInteger(u"SIFRADDV", code);
    const Status read = f.fetch(u"SFDDV:SIFRADDVKLJUC", Report::Quiet);
    if (read == Status::Ok)
        return;
    // A missing code shows the message but leaves the failure count alone, so productChosen goes
    // on with rate 0; any other failure makes it stop.
    if (read != Status::NotFound)
        platform::ui::countLookupFailure(form);
    const auto error = f.lastError();
    f.record().clear();
    platform::showMessage(QStringLiteral(" OPOZORILO"),
                          QStringLiteral("Napaka pri branju šifranta davčnih stopenj !||") +
                              QString::number(error.code) + QStringLiteral(" - ") + error.text,
                          platform::MessageIcon::Exclamation, {QStringLiteral("OK")}, 1, form.context().window);
}

// The line's prices (never while the form confirms every field).
void recalculate(FormController& form)
{
    if (form.acceptingAll())
        return;
    Record& l = shell::formLine(form);
    // The last purchase price comes from the form variable that readStock sets, which is why
    // callers needing fresh stock run readStock first.
    const invoices::LineFormAmounts a = linePrices(l, shell::formDecimal(form, kZadnjaNabCena));
    form.setVariable(kCenaBrezDDV, a.netUnitPrice);
    form.setVariable(kCenaZDDV, a.grossUnitPrice);
    form.setVariable(kNetoProdVrednost, a.grossValue);
    form.setVariable(kMarza, a.margin);
    // Of the results only the gross unit price is written to the line; the others live in form
    // variables for display.
    l.setDecimal(u"PRODAJNACENAZDDV", a.grossUnitPrice);
}

// The stock record of the line's product in its warehouse, only read, by the stock
// lookup of every line form (a read error is shown and counts as no stock): the
// figures shown, and the purchase price proposed while the line has none.
void readStock(FormController& form)
{
    Record& l = shell::formLine(form);
    stock::PostingContext context;
    context.vrstaProdaje = l.text(u"VRSTAPRODAJE");
    context.oznakaDokumenta = l.text(u"OZNAKADOKUMENTA");
    context.vrstaPrometa = static_cast<std::uint16_t>(l.integer(u"VRSTAPROMETA"));
    context.enota = static_cast<std::uint16_t>(l.integer(u"ENOTA"));
    context.prometNaZalogo = l.text(u"PROMETNAZALOGO");
    context.window = form.context().window;
    const stock::StockLookup found = stock::BranjeZalogeIzdelka(form.context().data(), l, context);
    // No stock record is passed on as an empty optional, so proposedCost can tell it from a record
    // whose figures are zero.
    const std::optional<delivery::StockFigures> figures =
        found.found ? std::optional(delivery::StockFigures{found.zaloga, found.vrednostZaloge, found.zadnjaNabCena})
                    : std::nullopt;
    form.setVariable(kZadnjaNabCena, found.zadnjaNabCena);
    form.setVariable(kTrenutnaZaloga, found.zaloga);
    // Stock is read again whenever the quantity takes the focus, so a cost that is already in the
    // line must not be replaced here.
    if (l.decimal(u"NABAVNACENA").isZero())
        l.setDecimal(u"NABAVNACENA", proposedCost(figures));
}

void showSerialButton(FormController& form)
{
    shell::showSerialButton(form, kSerialButton);
}

// A new line's discount: the contract's by goods or services (and its VAT code), then
// the customer's discount on the product.
void discountProposal(FormController& form)
{
    Session& s = session(form);
    const shell::CustomerTerms terms = shell::customerTerms(form, s.header->integer(u"PARTNER"));
    // Terms without a discount leave the line's discount as it is, while the VAT code below is
    // taken over either way.
    if (terms.discount)
        shell::formLine(form).setDecimal(u"POPUSTIRABATI", *terms.discount);
    s.vatOverride = terms.vatCode;
}

// The product in the ARTIKLI buffer taken into the line.
void productChosen(FormController& form)
{
    // Runs both for a typed code and for one chosen in the picker. While the form confirms every
    // field, only the code, the unit name and the product name are refreshed; discount, VAT,
    // prices, stock and focus stay untouched, so values the user entered survive.
    Session& s = session(form);
    Record& l = shell::formLine(form);
    const Record& product = form.record(u"ARTIKLI");
    const bool all = form.acceptingAll();
    // The count runs on for the whole form, so it is noted before the reads and compared
    // afterwards; a difference means one of these reads failed.
    const int failures = platform::ui::lookupFailures(form);
    if (shell::isNewLine(form)) {
        // Cleared for each product choice, so an override found for an earlier choice cannot carry
        // over.
        s.vatOverride = 0;
        if (!all)
            discountProposal(form);
    }
    if (!all)
        readVat(form, s.vatOverride != 0 ? s.vatOverride : product.integer(u"DAVEK"));
    (void)shell::readFormProductUnit(form);  // a failure is counted below
    // A code record that could not be read (told): the line keeps its values, the code
    // stays to be taken again.
    if (platform::ui::lookupFailures(form) != failures)
        return;
    l.setText(u"EAN", product.text(u"EAN"));
    if (!all) {
        l.setInteger(u"SIFRADDV", form.record(u"SFDDV").integer(u"SIFRADDV"));
        l.setDecimal(u"STOPNJADDV", form.record(u"SFDDV").decimal(u"STOPNJADDV"));
    }
    l.setText(u"NAZIVEM", form.record(u"SFEM").text(u"NAZIVEM"));
    if (!all) {
        const Decimal price = product.decimal(u"CENABREZDDV");
        l.setDecimal(u"PRODAJNACENABREZDDV", price);
        // Uses the rate copied into the line just above, so that must come first. With a net price
        // of 100 and a rate of 22 the result is (22 / 100 + 1) * 100 = 122.
        l.setDecimal(u"PRODAJNACENAZDDV", (l.decimal(u"STOPNJADDV") / Decimal(100) + Decimal(1)) * price);
    }
    l.setText(u"NAZIV", product.text(u"NAZIV"));
    // Shown again once the quantity takes the focus, for a product with serial numbers.
    form.setButtonHidden(0, true);
    if (all)
        return;
    // Stock before prices: recalculate reads the last purchase price that readStock has just
    // stored.
    readStock(form);
    recalculate(form);
    form.setFocus(form.fieldIndex(u"DOKPROME:KOLICINA"));
}

// BrowseARTIKLI with the select request; true when it answered with a product at once.
bool pickProduct(FormController& form)
{
    // A viewed line never opens the picker; the focus just goes to the code.
    if (form.request() == Request::View) {
        form.setFocus(form.fieldIndex(u"DOKPROME:EAN"));
        return false;
    }
    if (procedure(kProductPicker))
        form.record(u"ARTIKLI").setText(u"EAN", shell::formLine(form).text(u"EAN"));
    // False does not mean that nothing will be chosen: an answer that comes later still reaches
    // the line through productChosen.
    return shell::pickFormProduct(form, kProductPicker, productChosen);
}

// Passes on the same productChosen that the picker uses, so both ways of entering a code fill the
// line alike.
bool eanAccepted(FormController& form)
{
    return shell::productCodeAccepted(form, productChosen, pickProduct);
}

void eanButton(FormController& form, int)
{
    (void)pickProduct(form);
}

bool priceAccepted(FormController& form)
{
    recalculate(form);
    return true;
}

// A quantity of zero is accepted here, but the amounts shown stay as last calculated.
bool quantityAccepted(FormController& form)
{
    if (!shell::formLine(form).decimal(u"KOLICINA").isZero())
        recalculate(form);
    return true;
}

// A refused discount returns before the recalculation, so the amounts shown still belong to the
// previous one.
bool discountAccepted(FormController& form)
{
    if (!discountAllowed(shell::formLine(form).decimal(u"POPUSTIRABATI"))) {
        platform::showMessage(kDiscountTitle, kDiscountText, platform::MessageIcon::Exclamation, {QStringLiteral("OK")},
                              1, form.context().window);
        form.setFocus(form.fieldIndex(u"DOKPROME:POPUSTIRABATI"));
        return false;
    }
    recalculate(form);
    return true;
}

void lineFieldSelected(FormController& form, int index)
{
    Record& l = shell::formLine(form);
    if (index == form.fieldIndex(u"DOKPROME:KOLICINA")) {
        // Without a product there is no stock or price to work with, so the quantity sends the
        // user back to the code. A code of blanks counts as empty.
        if (l.text(u"EAN").trimmed().isEmpty()) {
            QApplication::beep();
            form.setFocus(form.fieldIndex(u"DOKPROME:EAN"));
            return;
        }
        showSerialButton(form);
        if (!form.acceptingAll())
            readStock(form);
    } else if (index == form.fieldIndex(u"DOKPROME:POPUSTIRABATI")) {
        // The header's total discount is proposed to a new line each time this field takes the
        // focus. If it is zero, the value set by discountProposal stands.
        const Decimal total = session(form).header->decimal(u"POPUSTODSTOTEK");
        if (shell::isNewLine(form) && !total.isZero())
            form.propose(index, total);  // marked as changed: leaving it works the prices out
    }
}

void okSelected(FormController& form)
{
    // The same default that runLineForm gives a new line, for an existing line where the field is
    // blank.
    if (shell::formLine(form).text(u"BLAGOALISTORITEV").trimmed().isEmpty())
        shell::formLine(form).setText(u"BLAGOALISTORITEV", QStringLiteral("B"));
}

// "Vnos SN [F7]": the line by value to the serial numbers of its product.
void serialNumbers(FormController& form)
{
    // The document date comes from the header read at the call, not from the line.
    stock::SerialNumberLine handed =
        stock::SerialNumberLine::ofLine(shell::formLine(form), session(form).header->day(u"DATUMDOKUMENTA"));
    handed.novaPostavka = shell::isNewLine(form);
    stock::callSerialNumbers(form.context(), kSerialNumbers, handed, toOpenForm(form, [](FormController& f, Response) {
                                 // Clears the response in the shared context, so the answer of the
                                 // serial number window does not remain there as this form's own.
                                 f.context().odzivOkna = Response::None;
                                 f.focusOk();
                             }));
}

void lineOpening(FormController& form)
{
    Record& l = shell::formLine(form);
    shell::readFormWarehouseAndKind(form);
    // Zeroed first because nothing calculates them on a new line before a product is chosen, nor
    // on an existing line with quantity zero.
    for (const QString& v : {kZadnjaNabCena, kTrenutnaZaloga, kCenaBrezDDV, kCenaZDDV, kNetoProdVrednost, kMarza})
        form.setVariable(v, Decimal());
    form.setHidden(form.fieldIndex(kMarza), shell::globals().PrikazMarzePriVnosu == 0);
    // "Vnos SN [F7]" shows only once the quantity has the focus.
    form.setButtonHidden(0, true);
    if (shell::isNewLine(form)) {
        // Empties the product and unit buffers, so the name and unit of a line handled earlier do
        // not show beside a blank code.
        form.record(u"ARTIKLI").clear();
        form.record(u"SFEM").clear();
        return;
    }
    // Shown as the form opens: a failed read shows blank.
    (void)shell::readFormProduct(form, l.text(u"EAN"), Report::Quiet);
    (void)shell::readFormProductUnit(form, Report::Quiet);
    readStock(form);
    if (!l.decimal(u"KOLICINA").isZero())
        recalculate(form);
    form.setFocus(form.fieldIndex(u"DOKPROME:KOLICINA"));
}

void closing(FormController& form)
{
    Session& s = session(form);
    // For the other requests the file was already in use by the caller, whose line is in the
    // buffer, so it is left open.
    if (s.openedLines)
        (void)form.file().close(Report::Quiet);
    // Must come last: the reference s is dead once the entry is erased.
    sessions().erase(&form.context());
}

FieldCheck check(bool (*f)(FormController&))
{
    return [f](FormController& form) { return f(form); };
}

// Both forms share fields, button and callbacks; only the procedure name and the title depend on
// the flag.
FormDeclaration lineDeclaration(bool advance)
{
    FormDeclaration d;
    d.procedure = advance ? lineform::kAdvanceProcedure : lineform::kProcedure;
    d.file = QStringLiteral("DOKPROME");
    d.otherFiles = {QStringLiteral("ARTIKLI"),  QStringLiteral("SFDDV"),    QStringLiteral("SFEM"),
                    QStringLiteral("SFPARPOG"), QStringLiteral("KUPARTPO"), QStringLiteral("ZALOGA"),
                    QStringLiteral("SFENOTE"),  QStringLiteral("SFVRPROM"), QStringLiteral("SNSTEV")};
    d.title = advance ? kAdvanceTitle : kTitle;
    d.tab = QStringLiteral(" PODATKI ");
    d.modes.view = QStringLiteral("Pregled zapisa");
    d.opensForDelete = true;
    // The order matters beyond the layout, because firstField below is a position in this list.
    d.fields = {
        shownField("DOKPROME:ENOTA", "Šifra in naziv skladišča:", "@n6").asRequired("Skladišče", "DOKPROME:Enota"),
        shownField("SFENOTE:NAZIV", {}, "@s60"),
        shownField("LOC:TIPSKLADISCA", {}, "@s1"),
        shownField("DOKPROME:VRSTAPROMETA", "Vrsta prometa:", "@n2")
            .asRequired("Vrsta prometa", "DOKPROME:VrstaPrometa"),
        shownField("SFVRPROM:OPISPROMETA", {}, "@s40"),
        shownField("DOKPROME:STEVILKADOKUMENTA", "Št. dokum.:", "@n_8")
            .asRequired("Številka dokumenta", "DOKPROME:StevilkaDokumenta"),
        shownField("DOKPROME:POSTAVKADOKUMENTA", "Zap.št.:", "@n_6")
            .asRequired("Zap.št.postavke", "DOKPROME:PostavkaDokumenta"),
        entryField("DOKPROME:EAN", "Koda izdelka (EAN):", "@S13B")
            .asRequired("Koda izdelka (EAN)", "DOKPROME:EAN")
            .checkedBy(check(eanAccepted))
            .withButton(
                QStringLiteral("..."), eanButton, QStringLiteral("Izbor izdelka [F4]"),
                [](const FormController& f) { return f.isEditing() && procedure(kProductPicker); }, Qt::Key_F4),
        shownField("ARTIKLI:NAZIV", "Naziv izdelka", "@s60"),
        entryField("DOKPROME:PRODAJNACENABREZDDV", "Cena brez DDV:", "@N-15`4")
            .skippedByTab()
            .checkedBy(check(priceAccepted)),
        shownField("DOKPROME:SIFRADDV", "Šifra in stopnja DDV:", "@n2B").asRequired("Šifra DDV", "DOKPROME:SifraDDV"),
        shownField("DOKPROME:STOPNJADDV", {}, "@n8`2~ %~"),
        shownField("DOKPROME:PRODAJNACENAZDDV", "Cena z DDV:", "@n-15`4"),
        shownField(kZadnjaNabCena, "Zad. nab.cena:", "@n-15`4"),
        shownField(kTrenutnaZaloga, "Trenutna zaloga:", "@n-13`3"),
        shownField("DOKPROME:NAZIVEM", {}, "@s20").besidePrevious(),
        entryField("DOKPROME:KOLICINA", "Količina:", "@n-13`3B")
            .asRequired("Količina", "DOKPROME:Kolicina")
            .checkedBy(check(quantityAccepted)),
        shownField("DOKPROME:NAZIVEM", {}, "@s20").besidePrevious(),
        entryField("DOKPROME:POPUSTIRABATI", "Popust:", "@N-9`2~ %~B").checkedBy(check(discountAccepted)),
        shownField("ARTIKLI:FAKTORCENE", "Faktor cene", "@n-14.6B"),
        shownField(kCenaBrezDDV, "Neto cena brez in z DDV:", "@N-15.`4"),
        shownField(kCenaZDDV, {}, "@N-15.`4"),
        shownField(kNetoProdVrednost, "Vrednost:", "@N-15`2B"),
        shownField(kMarza, "Marža:", "@n-9`2~%~B"),
    };
    // Counted from 0: seven shown fields take positions 0 to 6. Adding or removing a field ahead
    // of the code means changing this number.
    d.firstField = 7;  // the product code
    // This is button 0, the index by which productChosen and lineOpening hide it.
    d.buttons = {FormButton{
        .caption = kSerialButton,
        .tip = QStringLiteral("Vnos serijskih številk"),
        .key = Qt::Key_F7,
        .action = serialNumbers,
        .enabled = [](const FormController& f) { return f.request() != Request::View && procedure(kSerialNumbers); }}};
    d.opening = lineOpening;
    d.fieldSelected = lineFieldSelected;
    d.okSelected = okSelected;
    d.closing = closing;
    return d;
}

void runLineForm(const FormDeclaration& form, WindowContext& context, Request request, Continuation done)
{
    // Holds done by reference, so it may be used only until done is moved into openForm at the
    // end.
    const auto answer = [&context, &done](Response r) { shell::answerCall(context, done, r); };
    const std::optional<DocumentId> id = handedDocument(context.values);
    // Without a handed identity, or when its header cannot be read, the call is answered as
    // cancelled before any file is opened or session created.
    const auto header = id ? shell::readAside(*context.data().file(u"ADOKUMENT"), u"ADOKUMENT:ENOTASTEVILKAKLJUC",
                                              [&id](Record& r) { id->setInto(r); })
                           : std::nullopt;
    if (!header)
        return answer(Response::Cancelled);
    FileAccess& lines = *context.data().file(u"DOKPROME");
    bool opened = false;
    if (request == Request::Insert) {
        if (lines.open() != Status::Ok)
            return answer(Response::Cancelled);
        opened = true;
        // If priming fails the form never opens and closing() never runs, so the file has to be
        // closed right here.
        if (!shell::primeDocumentLine(context.data(), u"DOKPROME", [&id](Record& r) { id->setInto(r); })) {
            (void)lines.close(Report::Quiet);
            return answer(Response::Cancelled);
        }
        Record& l = lines.record();
        l.setDay(u"DATUMDOKUMENTA", header->day(u"DATUMDOKUMENTA"));
        // Code and rate stay 0 until productChosen fills them from the VAT record.
        l.setInteger(u"SIFRADDV", 0);
        l.setDecimal(u"STOPNJADDV", Decimal());
        l.setText(u"BLAGOALISTORITEV", QStringLiteral("B"));
        l.setDecimal(u"PRODAJNACENABREZDDV", Decimal());
        l.setDecimal(u"KOLICINA", Decimal(1));
        l.setInteger(u"ZAKLJUCENANABAVA", 0);
        // Looked up by the three parts of the document kind. If the record is not found,
        // PROMETNAZALOGO is left empty; readStock later passes the value to the stock lookup.
        const auto kind = shell::readAside(*context.data().file(u"SFVRPROM"), u"SFVRPROM:PRIMARYKEY", [&id](Record& r) {
            r.setText(u"VRSTAPRODAJE", id->vrstaProdaje);
            r.setText(u"OZNAKADOKUMENTA", id->oznakaDokumenta);
            r.setInteger(u"VRSTAPROMETA", id->vrstaPrometa);
        });
        l.setText(u"PROMETNAZALOGO", kind ? kind->text(u"PROMETNAZALOGO") : QString());
        l.setInteger(u"URAZAPISA", platform::clockNow());
    } else {
        // The line of the handed pro-forma in the buffer; a carried line never opens.
        if (!(DocumentId::of(lines.record()) == *id))
            return answer(Response::Cancelled);
        // Tested only after the line is known to belong to the handed document, so the message
        // concerns the right line.
        if (isCarried(lines.record())) {
            platform::showMessage(kCarriedTitle, kCarriedText, platform::MessageIcon::Exclamation,
                                  {QStringLiteral("OK")}, 1, context.window);
            return answer(Response::Cancelled);
        }
    }
    Session& s = sessions()[&context];
    // Starts from a blank session, so no VAT override or open flag from an earlier call on this
    // context remains.
    s = Session{};
    s.header = header;
    s.openedLines = opened;
    context.zahtevaOkna = request;
    // The session has to be complete by now, since the form's callbacks rely on it.
    openForm(form, context, request, std::move(done));
}

}  // namespace

const FormDeclaration& updateDOKPROMEpredracunForm()
{
    // Built once at the first call and kept for the whole run, so the returned reference stays
    // valid while a form uses it.
    static const FormDeclaration form = lineDeclaration(false);
    return form;
}

const FormDeclaration& updateDOKPROMEavansniForm()
{
    static const FormDeclaration form = lineDeclaration(true);
    return form;
}

void UpdateDOKPROMEpredracun(WindowContext& context, Request request, Continuation done)
{
    runLineForm(updateDOKPROMEpredracunForm(), context, request, std::move(done));
}

void UpdateDOKPROMEavansni(WindowContext& context, Request request, Continuation done)
{
    runLineForm(updateDOKPROMEavansniForm(), context, request, std::move(done));
}

// Registers the same two names that lineDeclaration puts into the declarations; a change to one
// name has to reach both places.
void installLineForms()
{
    shell::installWindowProcedure(lineform::kProcedure, UpdateDOKPROMEpredracun);
    shell::installWindowProcedure(lineform::kAdvanceProcedure, UpdateDOKPROMEavansni);
}

}  // namespace proforma
