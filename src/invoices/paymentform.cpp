/*
 * Enters, changes and deletes one payment of an invoice in PLRACFIN. UpdatePLRACFIN reads the call
 * left in the context's values, puts the invoice's identity into a new record and opens the form
 * on a declaration kept per invoice number. The declaration's callbacks take over from there:
 * paymentOpening moves the call from the context into the form's state, and prime completes a new
 * record from that state, so it has to run after the opening. paymentWriting stores the result in
 * a transaction, reading the invoice again for an insert or change and the payment itself for a
 * delete.
 */
#include "invoices/paymentform.h"

#include <map>
#include <memory>
#include <mutex>

#include "codelists/salesreps.h"
#include "invoices/payments.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/filemessages.h"
#include "platform/services/messages.h"
#include "shell/recordlookup.h"

namespace invoices {

using namespace platform::ui;
using platform::Decimal;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Status;

namespace {

// Key in the form's state; the read-only field declared as LOC:ROKPLACILA shows it, so both
// spellings have to stay the same.
const QString kRokPlacila = QStringLiteral("LOC:ROKPLACILA");
// The handed-over value as decimal text in the form's state, where prime finds it after the
// context's copy is gone.
const QString kCallValue = QStringLiteral("LOC:ZNESEKRACUNA");
const QString kPaymentWarningTitle = QStringLiteral(" OPOZORILO");

// The keys of a PaymentFormCall in the context's values.
const QString kKeyVrstaProdaje = QStringLiteral("PLRACFIN:VRSTAPRODAJE");
const QString kKeyOznaka = QStringLiteral("PLRACFIN:OZNAKADOKUMENTA");
const QString kKeyVrstaPrometa = QStringLiteral("PLRACFIN:VRSTAPROMETA");
const QString kKeyStevilka = QStringLiteral("PLRACFIN:STEVILKARACUNA");
const QString kKeyEnota = QStringLiteral("PLRACFIN:ENOTA");
const QString kKeyZnesek = QStringLiteral("GLO:ZNESEKRACUNA");
const QString kKeyRok = QStringLiteral("RACUNI:DATUMVALUTE");
const QString kKeyNacin = QStringLiteral("RACUNI:NACINPLACILA");

Record& payment(FormController& form) { return form.file().record(); }

void warnPayment(const QString& text, QWidget* parent)
{
    platform::showMessage(kPaymentWarningTitle, text, platform::MessageIcon::Exclamation, {QStringLiteral("Zapri")}, 1,
                          parent);
}

// The representative's name beside the code (SFPRODAJ's buffer).
void showRepresentative(FormController& form)
{
    // The field SFPRODAJ:IME shows this buffer, so code that sets REFERENT itself has to call this
    // afterwards or the old name stays on screen.
    FileAccess& reps = *form.file(u"SFPRODAJ");
    shell::fetchOrClear(reps, u"SFPRODAJ:SIFRAKLJUC",
                        [&form](Record& r) { r.setInteger(u"SIFRA", payment(form).integer(u"REFERENT")); });
}

// Runs for every request, but an insert has its state filled here and its record filled in prime;
// the part after the request test is for a change.
void paymentOpening(FormController& form)
{
    const std::optional<PaymentFormCall> call = PaymentFormCall::from(form.context().values);
    // Taken out at once, so that a later opening in the same context cannot pick up this invoice
    // by mistake.
    PaymentFormCall::forget(form.context().values);
    if (call) {
        form.state()[kRokPlacila] = qlonglong{call->due};
        form.state()[kCallValue] = QString::fromStdString(call->value.toString());
    }
    if (form.request() != Request::Change)
        return;
    Record& p = payment(form);
    // Replaces the amount stored with the payment by the invoice's present value: a payment saved
    // at 100.00 on an invoice now worth 120.00 shows 120.00, and a confirmed change stores that.
    if (call)
        p.setDecimal(u"ZNESEKRACUNA", call->value.rounded(2));
    // An old payment without a representative gets 1, the same default prime gives a new one.
    if (p.integer(u"REFERENT") == 0)
        p.setInteger(u"REFERENT", 1);
    // A count that cannot be read is taken as 0 and warns too. The warning does not stop the form.
    if (form.file(u"SFPRODAJ")->records().value_or(0) == 0)
        warnPayment(kNoRepresentativesText, form.messageParent());
    showRepresentative(form);
}

// Completes a new record whose identity, unit and payment way UpdatePLRACFIN has already set;
// those fields are left alone here. Without a readable value in the state both amounts become 0.
void prime(FormController& form)
{
    const Decimal value = Decimal::parse(form.state().value(kCallValue).toString().toStdString()).value_or(Decimal());
    Record& p = payment(form);
    // Read once for both dates, so that they agree even when midnight passes in between.
    const platform::DayNumber today = figuresToday();
    p.setDay(u"DATUMPLACILA", today);
    p.setDay(u"DATUMKNJIZENJA", today);
    // Proposes the whole invoice value, not the part still open: with 40.00 already paid on an
    // invoice of 100.00 the proposal is 100.00.
    p.setDecimal(u"ZNESEKPLACILA", value.rounded(2));
    p.setDecimal(u"ZNESEKRACUNA", value.rounded(2));
    p.setInteger(u"REFERENT", 1);
    if (form.file(u"SFPRODAJ")->records().value_or(0) == 0)
        warnPayment(kNoRepresentativesText, form.messageParent());
    showRepresentative(form);
}

// Today and earlier days pass, tomorrow is refused; there is no lower limit. A refusal warns and
// puts the cursor back in the date.
bool dateCheck(FormController& form)
{
    if (payment(form).day(u"DATUMPLACILA") <= figuresToday())
        return true;
    warnPayment(kWrongDateText, form.messageParent());
    form.setFocus(form.fieldIndex(u"PLRACFIN:DATUMPLACILA"));
    return false;
}

// A payment is written only on an invoice that exists when it is written, in the same
// transaction, and takes that invoice's unit.
// A payment is deleted only as the list showed it: one changed or deleted by another
// station meanwhile stays, and the user is told.
bool deleting(FormController& form, const std::function<bool()>& write)
{
    DataContext& data = form.context().data();
    FileAccess& p = form.file();
    // Taken before the reread below overwrites the buffer: it is both the record to compare with
    // and the one to put back.
    const FileAccess::SavedBuffer shown = p.saveBuffer();
    bool changed = false;
    bool deleted = false;
    {
        DataContext::Transaction tx(data);
        if (!tx.ok())
            return write();  // the layer's own delete says why it cannot begin either
        // A reread that fails for whatever reason counts as changed, which covers a payment
        // deleted meanwhile. It is quiet because the one message at the end speaks for all these
        // cases.
        changed = p.reget(platform::data::Report::Quiet) != Status::Ok || !(p.record() == shown.record);
        if (changed) {
            tx.rollback();
            // The buffer again holds the payment as the list showed it, not the other station's
            // version.
            p.restoreBuffer(shown);
        } else {
            // A failed write skips the commit, and a failed commit also reports the payment as not
            // deleted.
            deleted = write() && tx.commit();
        }
    }
    // Shown after the transaction's scope has ended, so that no transaction stays open while the
    // user reads the message.
    if (changed)
        platform::data::showFileMessage(platform::data::FileMessage::RecordChanged, {p.name(), {}, {}, {}});
    return deleted;
}

// Chooses by the kind of write: a delete goes through the comparison in deleting, an insert or
// change through the invoice check here, and other kinds straight to the layer's write. True means
// the payment is stored and committed.
bool paymentWriting(FormController& form, FormWrite what, const std::function<bool()>& write)
{
    if (what == FormWrite::Delete)
        return deleting(form, write);
    if (what != FormWrite::Insert && what != FormWrite::Change)
        return write();
    DataContext& data = form.context().data();
    bool missing = false;
    bool written = false;
    {
        DataContext::Transaction tx(data);
        if (!tx.ok())
            return write();  // the layer's own write says why it cannot begin either
        // Built from the payment's own fields, because the call was taken out of the context when
        // the form opened.
        const InvoiceId id{payment(form).text(u"VRSTAPRODAJE"), payment(form).text(u"OZNAKADOKUMENTA"),
                           static_cast<std::uint16_t>(payment(form).integer(u"VRSTAPROMETA")),
                           static_cast<std::int32_t>(payment(form).integer(u"STEVILKARACUNA"))};
        // Read inside the transaction that writes the payment, so that the check and the write
        // belong together. An empty result ends in the missing branch.
        const auto invoice =
            shell::readAside(*data.file(u"RACUNI"), u"RACUNI:STEVILKAKLJUC", [&id](Record& r) { id.setInto(r); });
        if (!invoice) {
            missing = true;
            tx.rollback();
        } else {
            // Overrides the unit handed over: if the call said 1 and the invoice has since moved
            // to 2, the payment is written with 2.
            payment(form).setInteger(u"ENOTA", invoice->integer(u"ENOTA"));
            written = write() && tx.commit();
        }
    }
    // As with a delete, the message waits until the transaction is over; written is still false,
    // so the caller learns that nothing was stored.
    if (missing) {
        warnPayment(kNoInvoiceText, form.messageParent());
        form.redisplay();
    }
    return written;
}

// The order of the entries matters, since paymentDeclaration picks the first field by its position
// in this list.
std::vector<FormField> paymentFields()
{
    // The prompts hold letters outside ASCII, so the literals are converted as UTF-8.
    const auto f = [](const char* use, const char* prompt, const char* picture) {
        return entryField(QString::fromUtf8(use), QString::fromUtf8(prompt), QString::fromUtf8(picture));
    };
    // The representative's field shows the name from SFPRODAJ, while its lookup is given
    // PLRACFIN:REFERENT, the code stored with the payment. The radio values B, G and D are the
    // same three UpdatePLRACFIN lets into a new record.
    return {
        f("PLRACFIN:VRSTAPRODAJE", "Vrsta prodaje:", "@s1")
            .withTip(QStringLiteral("Prodaja na drobno ali prodaja na debelo (M / V)"))
            .asReadOnly()
            .skippedByTab(),
        f("PLRACFIN:OZNAKADOKUMENTA", "Oznaka dokumenta:", "@s1")
            .withTip(QStringLiteral("N - nabava, I - izdaja, F - račun, P - predračun"))
            .asReadOnly()
            .skippedByTab(),
        f("PLRACFIN:VRSTAPROMETA", "Vrsta prometa:", "@n3")
            .withTip(QStringLiteral("Vrsta prometa - transakcije v trgovini"))
            .asRequired(QStringLiteral("Vrsta prometa"), QStringLiteral("PLRACFIN:VrstaPrometa"))
            .asReadOnly()
            .skippedByTab(),
        f("PLRACFIN:ENOTA", "Skladišče:", "@n3")
            .withTip(QStringLiteral("Šifra skladišča, na katerega se nanaša račun"))
            .asRequired(QStringLiteral("Skladišče"), QStringLiteral("PLRACFIN:Enota"))
            .asReadOnly()
            .skippedByTab(),
        f("PLRACFIN:STEVILKARACUNA", "Številka računa:", "@n_8")
            .withTip(QStringLiteral("Številka računa, na katerega se nanaša plačilo"))
            .asRequired(QStringLiteral("Številka računa"), QStringLiteral("PLRACFIN:StevilkaRacuna"))
            .asReadOnly()
            .skippedByTab(),
        f("PLRACFIN:ZNESEKRACUNA", "Znesek računa:", "@n-14`2")
            .withTip(QStringLiteral("Znesek računa z DDV"))
            .asReadOnly()
            .skippedByTab(),
        f("SFPRODAJ:IME", "Referent(-ka):", "@s30")
            .withTip(QStringLiteral("Use Up, Down, AltDown Arrows"))
            .withLookup(codelists::salesRepLookup(QStringLiteral("PLRACFIN:REFERENT")))
            .withRecall(),
        f("LOC:ROKPLACILA", "Rok plačila:", "@d6.b")
            .withTip(QStringLiteral("Do kdaj je račun plačljiv"))
            .asReadOnly()
            .skippedByTab(),
        f("PLRACFIN:DATUMPLACILA", "Datum plačila:", "@d6.b")
            .withTip(QStringLiteral("Datum plačila / plačil računa"))
            .asRequired(QStringLiteral("Datum plačila računa"), QStringLiteral("PLRACFIN:DatumPlacila"))
            .checkedBy(dateCheck)
            .withRecall(),
        radioField(QStringLiteral("PLRACFIN:NACINPLACILA"), QStringLiteral("Način plačila"),
                   {{QStringLiteral(" Brezgotovinsko"), QStringLiteral("B")},
                    {QStringLiteral(" Gotovina"), QStringLiteral("G")},
                    {QStringLiteral("Dobropis"), QStringLiteral("D")}})
            .withTip(QStringLiteral("Način plačila računa"))
            .withRecall(),
        f("PLRACFIN:ZNESEKPLACILA", "Znesek plačila:", "@n-14`2")
            .withTip(QStringLiteral("Znesek plačila (lahko tudi posameznega obroka)"))
            .withRecall(),
        f("PLRACFIN:DATUMKNJIZENJA", "Knjiženo:", "@d6.b")
            .withTip(QStringLiteral("Datum knjiženja plačila"))
            .withRecall(),
    };
}

// Builds the whole declaration; the change title is the one part that differs between invoices.
FormDeclaration paymentDeclaration(const QString& changeTitle)
{
    FormDeclaration d;
    d.procedure = kPaymentForm;
    d.file = QStringLiteral("PLRACFIN");
    // SFPRODAJ serves the representative's name and the empty check, RACUNI the reading of the
    // invoice before a write.
    d.otherFiles = {QStringLiteral("SFPRODAJ"), QStringLiteral("RACUNI")};
    d.title = QStringLiteral("AŽURIRANJE PLAČIL");
    d.tab = QStringLiteral(" PLAČILO ");
    d.modePlace = ModePlace::Title;
    d.modes.insert = QStringLiteral("Plačilo bo dodano  (New)");
    d.modes.change = changeTitle;
    d.okCaption = QStringLiteral("V REDU");
    d.cancelCaption = QStringLiteral("PREKLIČI");
    d.fields = paymentFields();
    // Counted from 0: positions 0 to 5 are the read-only invoice fields. A field added before the
    // representative has to raise this number.
    d.firstField = 6;  // the representative
    d.opening = paymentOpening;
    d.prime = prime;
    d.writing = paymentWriting;
    return d;
}

}  // namespace

// Writes the eight keys that from reads and forget removes; a new member needs its key in all
// three.
void PaymentFormCall::copyInto(QVariantMap& values) const
{
    values[kKeyVrstaProdaje] = invoice.vrstaProdaje;
    values[kKeyOznaka] = invoice.oznakaDokumenta;
    values[kKeyVrstaPrometa] = uint{invoice.vrstaPrometa};
    values[kKeyStevilka] = invoice.stevilkaDokumenta;
    values[kKeyEnota] = uint{enota};
    // Passed as text, so that the decimal value arrives digit for digit instead of through a
    // floating-point number.
    values[kKeyZnesek] = QString::fromStdString(value.toString());
    values[kKeyRok] = qlonglong{due};
    values[kKeyNacin] = way;
}

std::optional<PaymentFormCall> PaymentFormCall::from(const QVariantMap& values)
{
    // The invoice number and the value decide whether a call is there at all. Other missing keys
    // give empty text or 0.
    if (!values.contains(kKeyStevilka) || !values.contains(kKeyZnesek))
        return std::nullopt;
    PaymentFormCall c;
    c.invoice.vrstaProdaje = values.value(kKeyVrstaProdaje).toString();
    c.invoice.oznakaDokumenta = values.value(kKeyOznaka).toString();
    c.invoice.vrstaPrometa = static_cast<std::uint16_t>(values.value(kKeyVrstaPrometa).toUInt());
    c.invoice.stevilkaDokumenta = values.value(kKeyStevilka).toInt();
    c.enota = static_cast<std::uint16_t>(values.value(kKeyEnota).toUInt());
    // Text that is not a number gives 0, not an absent call.
    c.value = Decimal::parse(values.value(kKeyZnesek).toString().toStdString()).value_or(Decimal());
    c.due = platform::DayNumber(values.value(kKeyRok).toLongLong());
    c.way = values.value(kKeyNacin).toString();
    return c;
}

// Removing a key that is not there does nothing, so the opening and the caller may both clear the
// same call.
void PaymentFormCall::forget(QVariantMap& values)
{
    for (const QString* k :
         {&kKeyVrstaProdaje, &kKeyOznaka, &kKeyVrstaPrometa, &kKeyStevilka, &kKeyEnota, &kKeyZnesek, &kKeyRok, &kKeyNacin})
        values.remove(*k);
}

const FormDeclaration& updatePLRACFINForm(std::optional<std::int32_t> number)
{
    // One declaration per title: a form keeps a reference to its declaration while it is
    // open, so the declarations stay for the program's run (one per invoice number whose
    // payments were changed).
    static std::mutex mutex;
    static std::map<std::int32_t, std::unique_ptr<FormDeclaration>> declarations;
    // New payments share the entry under -1, so a change for invoice 0 still gets an entry and
    // title of its own.
    const std::int32_t key = number.value_or(-1);
    // Covers both the search and the creation, so two callers with the same number get the same
    // declaration. The reference stays valid after the lock, because an entry once made is not
    // replaced.
    std::lock_guard lock(mutex);
    auto& d = declarations[key];
    // Invoice 1234 gives the title "Plačilo bo spremenjeno  (1234)".
    if (!d)
        d = std::make_unique<FormDeclaration>(paymentDeclaration(
            QStringLiteral("Plačilo bo spremenjeno  (") + QString::number(number.value_or(0)) + QStringLiteral(")")));
    return *d;
}

void UpdatePLRACFIN(WindowContext& context, Request request, Continuation done)
{
    // Only read here; paymentOpening takes the call out of the context later and needs it still
    // there.
    const std::optional<PaymentFormCall> call = PaymentFormCall::from(context.values);
    if (request == Request::Insert) {
        // Without a call there is no invoice to book on, so the insert ends as cancelled, both in
        // the context and to the caller.
        if (!call) {
            context.odzivOkna = Response::Cancelled;
            if (done)
                done(Response::Cancelled);
            return;
        }
        // The new payment of the invoice handed over.
        FileAccess& p = *context.data().file(u"PLRACFIN");
        // Cleared first, so that nothing of the payment last held in the buffer gets into the new
        // one.
        p.record().clear();
        p.record().setText(u"VRSTAPRODAJE", call->invoice.vrstaProdaje);
        p.record().setText(u"OZNAKADOKUMENTA", call->invoice.oznakaDokumenta);
        p.record().setInteger(u"VRSTAPROMETA", call->invoice.vrstaPrometa);
        p.record().setInteger(u"STEVILKARACUNA", call->invoice.stevilkaDokumenta);
        p.record().setInteger(u"ENOTA", call->enota);
        const QString way = call->way.trimmed();
        // G and D are kept and everything else, an empty way included, becomes B: " G " gives G,
        // "X" gives B.
        p.record().setText(u"NACINPLACILA", way == u"G" || way == u"D" ? way : QStringLiteral("B"));
    }
    // A change or delete takes the number from the PLRACFIN buffer, so the caller must have the
    // payment in it before the call.
    const std::optional<std::int32_t> number =
        request == Request::Insert
            ? std::nullopt
            : std::optional<std::int32_t>(
                  std::int32_t(context.data().file(u"PLRACFIN")->record().integer(u"STEVILKARACUNA")));
    openForm(updatePLRACFINForm(number), context, request, std::move(done));
}

}  // namespace invoices
