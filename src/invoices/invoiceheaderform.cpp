/*
 * Takes one invoice header through a view, change or delete. UpdateRACUNI takes the call out of
 * the context, turns away requests it cannot serve and, for a delete, asks its questions before a
 * window opens; what remains goes through openInvoiceHeaderWindow to the declared form. The
 * opening hook copies the invoice's identity into the form's state, and the caption and writing
 * hooks read it from there, not from the record buffer. A caller's rule against printed invoices
 * travels through the context's values into the same state, so that the write can test it again.
 */
#include "invoices/invoiceheaderform.h"

#include "invoices/invoicedeletion.h"
#include "invoices/invoiceformcommon.h"
#include "invoices/invoicerecords.h"
#include "invoices/payments.h"
#include "platform/core/picture.h"
#include "platform/services/messages.h"
#include "platform/ui/formcalls.h"
#include "shell/globals.h"
#include "shell/procedures.h"

namespace invoices {

using namespace platform::ui;
using platform::DayNumber;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;

namespace {

const QString kHeaderWarningTitle = QStringLiteral(" OPOZORILO");
// This caption and the next serve twice: as the mode's title in the declaration and, with the
// invoice number appended, as the caption of the open window.
const QString kChangeCaption = QStringLiteral("Zapis bo spremenjen");
const QString kDeleteCaption = QStringLiteral("RAČUN BO POBRISAN - POTDRI BRISANJE !");

// What the form keeps in its state: the invoice it was opened on.
const QString kHeldVrstaProdaje = QStringLiteral("invoice:vrstaProdaje");
const QString kHeldOznakaDokumenta = QStringLiteral("invoice:oznakaDokumenta");
const QString kHeldVrstaPrometa = QStringLiteral("invoice:vrstaPrometa");
const QString kHeldStevilka = QStringLiteral("invoice:stevilkaDokumenta");
// The caller refuses printed invoices: handed from the call to the window's state.
const QString kPrintedRule = QStringLiteral("invoice:printedRefused");

Record& invoiceHeader(FormController& form)
{
    return form.file().record();
}

// Answers the invoice the window was opened on, whatever the buffer holds by now. The cast is
// needed because the caption hook has a const form while state() is not const; the values are
// merely read. vrstaPrometa was put in as a uint, so it is narrowed back to 16 bits here.
InvoiceId formInvoice(const FormController& form)
{
    auto& state = const_cast<FormController&>(form).state();
    return {state.value(kHeldVrstaProdaje).toString(), state.value(kHeldOznakaDokumenta).toString(),
            static_cast<std::uint16_t>(state.value(kHeldVrstaPrometa).toUInt()), state.value(kHeldStevilka).toInt()};
}

bool invoiceDateAccepted(FormController& form)
{
    if (form.request() != Request::Change)
        return true;
    // The buffer holds the date as entered together with the invoice's ENOTA, so the date is
    // measured against the invoice's own warehouse. The writing hook repeats this test inside the
    // transaction, since the closed-to date can move while the window is open.
    const QString text = headerDateRefusal(form.context().data(), invoiceHeader(form));
    if (text.isEmpty())
        return true;
    showWarning(form.context().window, text);
    return false;
}

// --- the window ----------------------------------------------------------------------

void invoiceHeaderOpening(FormController& form)
{
    // The identity must be in the state before the caption or a write asks for it through
    // formInvoice().
    const InvoiceId id = InvoiceId::of(invoiceHeader(form));
    form.state()[kHeldVrstaProdaje] = id.vrstaProdaje;
    form.state()[kHeldOznakaDokumenta] = id.oznakaDokumenta;
    form.state()[kHeldVrstaPrometa] = uint{id.vrstaPrometa};
    form.state()[kHeldStevilka] = id.stevilkaDokumenta;
    // The rule is moved, not copied: left in the context's values, it would still be there for the
    // next window opened in the same context.
    form.state()[kPrintedRule] = form.context().values.value(kPrintedRule).toBool();
    form.context().values.remove(kPrintedRule);
    // The customer's name and registration number.
    FileAccess& partners = *form.file(u"SFPARTN");
    // The customer is looked up by the invoice's PARTNER, so the buffer is cleared and given that
    // one code before the read; fields of an earlier customer cannot stay beside it.
    partners.record().clear();
    partners.record().setInteger(u"SIFRA", invoiceHeader(form).integer(u"PARTNER"));
    (void)readOrClear(form, u"SFPARTN", u"SFPARTN:SIFRAKLJUC");
    // DATUMDOKUMENTA is also the declared first field. Once it is disabled here it cannot hold the
    // focus, so the focus goes to the OK button.
    if (form.request() == Request::Delete) {
        for (const char* use : {"RACUNI:DATUMDOKUMENTA", "RACUNI:DATUMVALUTE", "RACUNI:NACINPLACILA"})
            form.setDisabled(form.fieldIndex(QString::fromLatin1(use)), true);
        form.focusOk();
    }
}

QString invoiceHeaderCaption(const FormController& form)
{
    // A change of invoice 57 gives "Zapis bo spremenjen  (57)"; a view has its plain title without
    // the number.
    const QString number =
        QStringLiteral("  (") + QString::number(formInvoice(form).stevilkaDokumenta) + QStringLiteral(")");
    switch (form.request()) {
    case Request::Change: return kChangeCaption + number;
    case Request::Delete: return kDeleteCaption + number;
    default: return form.declaration().modes.view;
    }
}

// A change: in one transaction the stored invoice may still be changed and its date is
// not moved into its warehouse's closed period. A delete: the whole invoice with its
// notes released.
bool invoiceHeaderWriting(FormController& form, FormWrite what, const std::function<bool()>& write)
{
    DataContext& data = form.context().data();
    const InvoiceId id = formInvoice(form);
    // A caller that refuses printed invoices has it tested again here, on the invoice as
    // stored inside the transaction.
    const PrintedInvoices printed =
        form.state().value(kPrintedRule).toBool() ? PrintedInvoices::Refused : PrintedInvoices::BySettings;
    // Under the caller's rule the corrections value is forced to 0, so the global
    // DOVOLJENOSPREMINJANJE cannot loosen the refusal of printed invoices. Without the rule, that
    // setting is passed on as it is.
    const std::uint16_t corrections =
        printed == PrintedInvoices::Refused ? std::uint16_t{0} : shell::globals().DOVOLJENOSPREMINJANJE;
    // A delete does not go through checkedWrite: InvoiceDeletion receives the form's write as a
    // callable and runs it among its own steps. Its result is shown whether it succeeded or not,
    // and r.ok tells the form if the write counts as done.
    if (what == FormWrite::Delete) {
        const DeletionResult r = InvoiceDeletion(data, corrections).deleteInvoice(id, write);
        r.show(form.context().window);
        return r.ok;
    }
    if (what != FormWrite::Change)
        return write();
    QWidget* window = form.context().window;
    return checkedWrite(form, write, [&]() -> WriteRefusal {
        // Two different records are tested, and both tests are needed. storedProtection looks at
        // the invoice in the file, headerDateRefusal at the edited buffer. With a warehouse closed
        // to 31 January, a stored date of 15 January changed to 5 February would pass the second
        // test and is stopped by the first; 5 February changed to 15 January passes the first and
        // is stopped by the second.
        if (const Protection p = storedProtection(data, id, Request::Change, corrections, printed); !p.allows())
            return refusalShowing(p, window);
        return refusalWarning(headerDateRefusal(data, invoiceHeader(form)), window);
    });
}

std::vector<FormField> headerFields()
{
    // Other code finds fields of this list by their RACUNI: names, namely the choice of the first
    // field and the disabling in delete mode. Fields can be moved within the list, but a renamed
    // one has to be renamed there too.
    return {
        shownField("RACUNI:VRSTAPRODAJE", "Vrsta računa:", "@s1")
            .withTip("Prodaja na drobno ali prodaja na debelo (M / V)"),
        shownField("RACUNI:OZNAKADOKUMENTA", {}, "@s1").asRequired("Oznaka dokumenta", "RACUNI:OznakaDokumenta"),
        shownField("RACUNI:VRSTAPROMETA", {}, "@n3").asRequired("Vrsta Prometa", "RACUNI:VrstaPrometa"),
        shownField("RACUNI:STEVILKADOKUMENTA", "Številka:", "@n_8")
            .asRequired("Številka dokumenta", "RACUNI:StevilkaDokumenta"),
        shownField("RACUNI:PARTNER", "Kupec:", "@n_8").asRequired("Partner", "RACUNI:Partner"),
        shownField("SFPARTN:NAZIV", {}, "@s40").asRequired("Naziv", "SFPARTN:Naziv"),
        shownField("SFPARTN:MATICNASTEVILKA", "Matična štev.", "@s25"),
        shownField("RACUNI:NACINDODELJEVANJASTEVILK", "Štev.:", "@s2"),
        shownField("RACUNI:OZNAKAPOSLOVNIPROSTOR", "Posl. prostor:", "@s10"),
        shownField("RACUNI:OZNAKANAPRAVE", "Ozn. naprave:", "@s10"),
        entryField("RACUNI:DATUMDOKUMENTA", "Datum računa:", "@d6.B")
            .withTip("Datum računa - [F6] koledar")
            .asRequired("Datum prometa", "RACUNI:DatumDokumenta")
            .withRecall()
            .checkedBy(invoiceDateAccepted),
        entryField("RACUNI:DATUMVALUTE", "Rok plačila:", "@d6.B")
            .withTip("Do kdaj je račun plačljiv")
            .asRequired("Rok plačila", "RACUNI:DatumValute")
            .withRecall(),
        radioField("RACUNI:NACINPLACILA", "Način plačila",
                   {{QStringLiteral(" Brezgotovinsko"), QStringLiteral("B")},
                    {QStringLiteral("Gotovinsko"), QStringLiteral("G")},
                    {QStringLiteral(" Dobropis"), QStringLiteral("D")}})
            .withTip("B - brezgotov., G - gotovinsko,")
            .withRecall(),
        entryField("RACUNI:DATUMSTORITVE", "Datum dobave:", "@d6.B")
            .withTip("Datum opravljene storitve ali izdaje blaga")
            .asRequired("Datum storitve", "RACUNI:DatumStoritve")
            .withRecall(),
        entryField("RACUNI:KRAJOPRAVLJENESTORITVE", "Kraj opr. storitve:", "@s60")
            .withTip("Za potrebe obrnjene davčne obveznosti")
            .withRecall(),
        entryField("RACUNI:REGKAMIONA", "Štev. in datum naročilnice/pogodbe:", "@s15").withRecall(),
        entryField("RACUNI:REGPRIKLOPNIKA", {}, "@d6.B").withRecall(),
        entryField("RACUNI:PREDPLACILO", "Predplačilo:", "@n-15.2B").withRecall(),
        entryField("RACUNI:ZAMUDNEOBRESTI", "Zamudne obresti:", "@n-15.2B").withRecall(),
        entryField("RACUNI:POPUSTODSTOTEK", "Popust:", "@n7.2").withTip("Popust v %").withRecall(),
        entryField("RACUNI:OPOMBEDOKUMENTA1", "Opombe I:", "@s140").withRecall(),
        entryField("RACUNI:OPOMBEDOKUMENTA2", "Opombe II ali GLN koda kupca:", "@s140").withRecall(),
        entryField("RACUNI:OPOMBEDOKUMENTA3", "Opombe III:", "@s140").withRecall(),
    };
}

// --- before the window -----------------------------------------------------------------

// The number of the invoice's lines, as stored.
std::int64_t lineCount(DataContext& data, const InvoiceId& id)
{
    // A file that cannot be opened gives 0, which the caller treats like an invoice without lines:
    // the question about deleting the lines alone is then not asked.
    FileAccess& lines = *data.file(u"RACPROME");
    if (lines.open(Report::Quiet) != Status::Ok)
        return 0;
    lines.record().clear();
    id.setInto(lines.record());
    std::int64_t count = 0;
    // The range covers the first 4 parts of the key, which are the four parts of the invoice's
    // identity. The status is carried into the loop, so a range that fails counts nothing. With
    // three lines, next() succeeds three times, the fourth call ends the loop and the count is 3.
    Status s = lines.setRange(u"RACPROME:STEVILKAKLJUC", 4);
    while (s == Status::Ok && (s = lines.next(Report::Quiet)) == Status::Ok)
        ++count;
    (void)lines.close(Report::Quiet);  // only read
    return count;
}

// What the form proposes in an empty header field.
void putDefaults(Record& r, std::uint16_t unit)
{
    // Each value below is put in after a test that the field is still empty, so what is stored in
    // the header survives a second opening.
    const shell::Globals& g = shell::globals();
    const DayNumber today = platform::today();
    if (r.integer(u"ENOTA") == 0)
        r.setInteger(u"ENOTA", unit);
    for (const char16_t* date : {u"DATUMDOKUMENTA", u"DATUMSTORITVE"})
        if (r.day(date) < 10)
            r.setDay(date, today);
    if (r.text(u"NACINPLACILA").trimmed().isEmpty())
        r.setText(u"NACINPLACILA", QStringLiteral("B"));
    // A value below 10 counts as not set, as for the dates above: 0 or 9 is replaced by the
    // present time, 10 is kept.
    if (r.integer(u"URADOKUMENTA") < 10)
        r.setInteger(u"URADOKUMENTA", platform::clockNow());
    const auto fill = [&r](const char16_t* field, const QString& value) {
        if (r.text(field).trimmed().isEmpty())
            r.setText(field, value);
    };
    fill(u"NACINDODELJEVANJASTEVILK", g.Stevilcenje);
    fill(u"OZNAKAPOSLOVNIPROSTOR", g.Prostor);
    fill(u"OZNAKANAPRAVE", g.Naprava);
    fill(u"REGKAMIONA", QStringLiteral("????"));
    // REGPRIKLOPNIKA is kept as text but entered with a date picture, so today goes in as the
    // digits of its day number.
    fill(u"REGPRIKLOPNIKA", QString::number(today));
}

// The header read for change again, its defaults, the window.
void openInvoiceHeaderWindow(const std::shared_ptr<const HeaderFormOpening>& call)
{
    // Questions and the password may have taken time since the first read, so the header is read
    // once more. The defaults have to follow this read, which would otherwise overwrite them in
    // the buffer.
    FileAccess& racuni = call->racuni();
    if (!readStoredHeader(racuni, call->invoice.invoice))
        return call->closeAndAnswer(Response::Cancelled);
    putDefaults(racuni.record(), call->invoice.enota);
    // The lambda holds the shared call, so the call lives until the window has answered;
    // closeAndAnswer then closes the file and passes the response on.
    openForm(updateRACUNIForm(), call->context, call->request,
             [call](Response r) { call->closeAndAnswer(r); });  // read here; the form wrote
}

// Buttons are counted from 1, so the answer is true for "Yes". The default is counted the same
// way: 2 puts it on "No".
bool ask(WindowContext& context, const QString& text, int defaultButton)
{
    return platform::showMessage(kHeaderWarningTitle, text, platform::MessageIcon::Question,
                                 {QStringLiteral("Yes"), QStringLiteral("No")}, defaultButton, context.window) == 1;
}

}  // namespace

const FormDeclaration& updateRACUNIForm()
{
    // Built once, at the first call, and shared by later openings. What differs from one invoice
    // to another therefore belongs in the form's state, not in the declaration.
    static const FormDeclaration form = [] {
        FormDeclaration d = headerFormDeclaration(kHeaderForm, QStringLiteral(" PODATKI RAČUNA"));
        d.otherFiles = {QStringLiteral("SFPARTN"), QStringLiteral("SFENOTE"), QStringLiteral("RACPROME"),
                        QStringLiteral("RACDOB"), QStringLiteral("DOKUMENT")};
        d.tab = QStringLiteral("R A Č U N ");
        d.modePlace = ModePlace::Title;
        d.modes.view = QStringLiteral("View Record");
        d.modes.change = kChangeCaption;
        d.modes.remove = kDeleteCaption;
        d.caption = invoiceHeaderCaption;
        d.opensForDelete = true;
        d.fields = headerFields();
        // The window starts on the invoice date instead of the shown fields before it. Ten fields
        // precede DATUMDOKUMENTA in headerFields(), so the loop sets 10; 0 would remain if the
        // name were not found.
        d.firstField = 0;
        for (int i = 0; i < int(d.fields.size()); ++i)
            if (d.fields[std::size_t(i)].use == u"RACUNI:DATUMDOKUMENTA")
                d.firstField = i;
        d.opening = invoiceHeaderOpening;
        d.writing = invoiceHeaderWriting;
        return d;
    }();
    return form;
}

void UpdateRACUNI(WindowContext& context, Request request, Continuation done)
{
    // From here the caller's continuation belongs to the call, so each way out has to answer
    // through it.
    const auto call = HeaderFormOpening::take(context, request, std::move(done), {kPrintedRule});
    // An insert is told apart before the general test below, which would turn it away without a
    // word.
    if (request == Request::Insert) {
        platform::showMessage(QStringLiteral("Invalid Request"),
                              QStringLiteral("This form cannot be used to insert a record"),
                              platform::MessageIcon::Exclamation, {QStringLiteral("OK")}, 1, context.window);
        call->answer(Response::Cancelled);
        return;
    }
    if (!call->handed || (request != Request::View && request != Request::Change && request != Request::Delete)) {
        call->answer(Response::Cancelled);
        return;
    }
    const HeaderFormCall& handed = call->invoice;
    const InvoiceId& id = handed.invoice;
    DataContext& data = context.data();
    FileAccess& racuni = call->racuni();
    if (!call->openStored())
        return;
    // RACUNI is open from here on, so leaving means closing it as well; the exits above had
    // nothing to close and use plain answer().
    const auto cancel = [call] { call->closeAndAnswer(Response::Cancelled); };  // only read
    // Closed by its own warehouse, fiscally confirmed: viewing only.
    const shell::Globals& g = shell::globals();
    const Protection protection = protectionOf(racuni.record(), closedToOf(data, racuni.record()), request,
                                               g.DOVOLJENOSPREMINJANJE, handed.printed);
    if (handed.printed == PrintedInvoices::Refused)
        context.values.insert(kPrintedRule, true);  // for the writes of this opening
    if (!protection.allows()) {
        protection.show(context.window);
        cancel();
        return;
    }
    // Payments outlive their invoice: one with payments is not deleted, or a later
    // invoice of its number would inherit them.
    if (request == Request::Delete && refuseInvoiceWithPayments(data, id, context.window)) {
        cancel();
        return;
    }
    // The test for payments comes before both questions, so an invoice with payments cannot have
    // its lines alone deleted here either. The first question has "No" as its default, button 2;
    // the second has "Yes", button 1, which is the smaller deletion.
    if (request == Request::Delete) {
        const QString number = QString::number(id.stevilkaDokumenta);
        if (!ask(context,
                 QStringLiteral(" Ali res želite pobrisati račun št. ") + number + QStringLiteral(" ?") +
                     QStringLiteral("|| Dobavnica(e) bo(do) označena(e) kot NEprenesena(e) in jo(ih) morate ponovno "
                                    "prenesti na račun!"),
                 2)) {
            cancel();
            return;
        }
        // The && keeps the second question from being asked for an invoice without lines;
        // linesOnly is then false and the whole delete goes on to the window.
        const bool linesOnly =
            lineCount(data, id) != 0 &&
            ask(context,
                QStringLiteral(" Želite pobrisati samo postavke računa št. ") + number + QStringLiteral(" ?") +
                    QStringLiteral("|| V tem primeru morate pri ponovnem prenosu dobavnic(e) izbrati| prenos na "
                                   "obstoječi račun in izbrati račun št. ") +
                    number + QStringLiteral(" !") +
                    QStringLiteral("|| STORITVENE postavke računa ne bodo pobrisane, če izberete samo brisanje "
                                   "postavk. "),
                1);
        // This path ends without the password and without the form. RACUNI is closed by hand
        // before the answer, so plain answer() is used. Completed tells the caller that data
        // changed, although the header itself stays.
        if (linesOnly) {
            const DeletionResult r =
                InvoiceDeletion(data,
                                handed.printed == PrintedInvoices::Refused ? std::uint16_t{0} : g.DOVOLJENOSPREMINJANJE)
                    .deleteDeliveryLines(id);
            r.show(context.window);
            (void)racuni.close(Report::Quiet);
            if (!r.ok) {
                call->answer(Response::Cancelled);
                return;
            }
            platform::showMessage(QStringLiteral(" OBVESTILO"),
                                  QStringLiteral(" Brisanje postavk računa št. ") + number +
                                      QStringLiteral(" končano ... ||"),
                                  platform::MessageIcon::Information, {QStringLiteral("OK")}, 1, context.window);
            call->answer(Response::Completed);
            return;
        }
    }
    // A view writes nothing, so it goes to the window without the correction password.
    if (request == Request::View) {
        openInvoiceHeaderWindow(call);
        return;
    }
    askCorrectionPassword(call, [call] { openInvoiceHeaderWindow(call); });
}

void installInvoiceHeaderForm() { shell::installWindowProcedure(kHeaderForm, UpdateRACUNI); }

}  // namespace invoices
