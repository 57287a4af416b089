#include "invoices/serviceheaderform.h"

#include <memory>
#include <optional>

#include <QApplication>

#include "codelists/salesreps.h"
#include "invoices/invoicedeletion.h"
#include "invoices/invoiceformcommon.h"
#include "invoices/payments.h"
#include "partners/partnerlist.h"
#include "platform/core/picture.h"
#include "platform/data/filemessages.h"
#include "platform/services/messages.h"
#include "platform/ui/formcalls.h"
#include "shell/documentmarks.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"

namespace invoices {

using namespace platform::ui;
using platform::DayNumber;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;

// --- the answer ---------------------------------------------------------------------------

namespace {
const QString kAnswerPrefix = QStringLiteral("RACUNI_SAMOStoritev:");
const QString kAnswerSales = kAnswerPrefix + QStringLiteral("VRSTAPRODAJE");
const QString kAnswerMark = kAnswerPrefix + QStringLiteral("OZNAKADOKUMENTA");
const QString kAnswerKind = kAnswerPrefix + QStringLiteral("VRSTAPROMETA");
const QString kAnswerNumber = kAnswerPrefix + QStringLiteral("STEVILKADOKUMENTA");
}  // namespace

void ServiceHeaderAnswer::copyInto(QVariantMap& values) const
{
    values[kAnswerSales] = invoice.vrstaProdaje;
    values[kAnswerMark] = invoice.oznakaDokumenta;
    values[kAnswerKind] = uint{invoice.vrstaPrometa};
    values[kAnswerNumber] = invoice.stevilkaDokumenta;
}

std::optional<ServiceHeaderAnswer> ServiceHeaderAnswer::take(QVariantMap& values)
{
    if (!values.contains(kAnswerNumber))
        return std::nullopt;
    ServiceHeaderAnswer a;
    a.invoice.vrstaProdaje = values.take(kAnswerSales).toString();
    a.invoice.oznakaDokumenta = values.take(kAnswerMark).toString();
    a.invoice.vrstaPrometa = static_cast<std::uint16_t>(values.take(kAnswerKind).toUInt());
    a.invoice.stevilkaDokumenta = values.take(kAnswerNumber).toInt();
    return a;
}

// --- the form ------------------------------------------------------------------------------

namespace {

const QString kDniPlacila = QStringLiteral("LOC:DNIPLACILA");
const QString kERacun = QStringLiteral("LOC:ERACUN");
const QString kZavezanec = QStringLiteral("LOC:ZAVEZANEC");

Record& serviceHeader(FormController& form)
{
    return form.file().record();
}
bool flag(FormController& form, const QString& name) { return form.state().value(name).toString() == u"1"; }
void setFlag(FormController& form, const QString& name, bool on)
{
    form.state()[name] = on ? QStringLiteral("1") : QStringLiteral("0");
}

void warnServiceHeader(QWidget* parent, const QString& text, bool beep = false)
{
    if (beep)
        QApplication::beep();
    showWarning(parent, text);
}

// Reads the record of `label` whose `codeName` is `code`; cleared when none (or code 0)
// or when the read failed (told unless `report` is Quiet).
platform::ui::Lookup readByCode(FormController& form, const char16_t* label, const char16_t* key,
                                const char16_t* codeName, std::int64_t code, Report report = Report::Show)
{
    Record& r = form.record(label);
    r.clear();
    if (code == 0)
        return platform::ui::Lookup::NotFound;
    r.setInteger(codeName, code);
    return platform::ui::lookUp(form, label, key, report);
}

// The customer's marks from the SFPARTN buffer: VAT payer, e-invoices, the VAT status.
void customerMarks(FormController& form)
{
    const Record& p = form.record(u"SFPARTN");
    const QString vat = p.text(u"DDV").trimmed();
    setFlag(form, kZavezanec, vat == u"D");
    setFlag(form, kERacun, p.integer(u"SIFRAKIS") != 0);
    serviceHeader(form).setText(u"STATUSPARTNERJA", vat);
}

bool customerAccepted(FormController& form)
{
    if (form.acceptingAll())
        return true;  // the lookups do not run in the final pass
    const platform::ui::Lookup customer =
        readByCode(form, u"SFPARTN", u"SFPARTN:SIFRAKLJUC", u"SIFRA", serviceHeader(form).integer(u"PARTNER"));
    if (customer == platform::ui::Lookup::Failed)
        return false;  // told; the customer's marks are taken once it can be read
    if (customer == platform::ui::Lookup::NotFound) {
        setFlag(form, kZavezanec, false);
        setFlag(form, kERacun, false);
        serviceHeader(form).setText(u"STATUSPARTNERJA", QString());
        return true;
    }
    customerMarks(form);
    return true;
}

bool sellerAccepted(FormController& form)
{
    if (form.acceptingAll())
        return true;
    const platform::ui::Lookup seller =
        readByCode(form, u"SFPRODAJ", u"SFPRODAJ:SIFRAKLJUC", u"SIFRA", serviceHeader(form).integer(u"REFERENT"));
    if (seller == platform::ui::Lookup::Failed)
        return false;  // told; the seller's tax number is taken once it can be read
    const bool found = seller == platform::ui::Lookup::Found;
    serviceHeader(form).setText(u"DAVCNASTEVPRODAJALCA",
                                found ? form.record(u"SFPRODAJ").text(u"DAVCNASTEV") : QString());
    return true;
}

// The invoice date: a date in the future or inside the closed monthly processing is
// warned against; the date stays and so does the focus, for the user to look at it again.
bool serviceDateAccepted(FormController& form)
{
    if (form.acceptingAll())
        return true;
    const DayNumber date = serviceHeader(form).day(u"DATUMDOKUMENTA");
    const DayNumber today = platform::today();
    QWidget* parent = form.context().window;
    bool warned = false;
    if (today < date) {
        warnServiceHeader(parent, QStringLiteral(" Verjetna napaka pri vnosu datuma dokumenta !"), true);
        warned = true;
    }
    const DayNumber monthly = shell::globals().DatumZakljuceneMesecneObdelave;
    if (monthly > 0 && monthly >= date) {
        warnServiceHeader(parent, QStringLiteral(" Za ta datum je napravljen zaključek mesečne obdelave !"), true);
        warned = true;
    }
    if (warned)
        form.focusRefused(form.fieldIndex("RACUNI:DATUMDOKUMENTA"));
    return true;
}

// The days of credit proposed: the contract's, the customer's, the firm's, or 8; none
// when the contract could not be read (told).
std::optional<std::int64_t> creditDays(FormController& form)
{
    const std::int64_t partner = serviceHeader(form).integer(u"PARTNER");
    if (partner != 0) {
        Status read = Status::Ok;
        const auto contract = shell::readAside(*form.file(u"SFPARPOG"), u"SFPARPOG:SIFRAKLJUC",
                                               [partner](Record& r) { r.setInteger(u"SIFRA", partner); }, &read);
        if (failedRead(form, *form.file(u"SFPARPOG"), read))
            return std::nullopt;
        if (contract && contract->integer(u"DNIVALUTEBLAGO") > 0)
            return contract->integer(u"DNIVALUTEBLAGO");
    }
    if (const std::int64_t customer = form.record(u"SFPARTN").integer(u"DNIVALUTE"); customer > 0)
        return customer;
    if (const std::uint16_t firm = shell::globals().DniValuteFirme; firm != 0)
        return firm;
    return 8;
}

bool daysAccepted(FormController& form)
{
    if (form.acceptingAll())
        return true;
    const std::int64_t days = form.state().value(kDniPlacila).toLongLong();
    serviceHeader(form).setDay(u"DATUMVALUTE",
                               serviceHeader(form).day(u"DATUMSTORITVE") + static_cast<DayNumber>(days));
    form.setFocus(form.fieldIndex("RACUNI:REGKAMIONA"));
    return true;
}

void serviceHeaderFieldSelected(FormController& form, int index)
{
    const QString& use = form.field(index).use;
    Record& h = serviceHeader(form);
    if (use == u"RACUNI:DATUMDOKUMENTA") {
        if (h.day(u"DATUMDOKUMENTA") < 10) {
            h.setDay(u"DATUMDOKUMENTA", platform::today());
            form.redisplay();
        }
    } else if (use == u"RACUNI:DATUMVALUTE") {
        if (h.day(u"DATUMVALUTE") == platform::kNoDate) {
            const std::optional<std::int64_t> days = creditDays(form);
            if (!days)
                return;
            h.setDay(u"DATUMVALUTE", platform::today() + static_cast<DayNumber>(*days));
            form.setFocus(form.fieldIndex("RACUNI:REGKAMIONA"));
        }
    } else if (use == u"RACUNI:KRAJOPRAVLJENESTORITVE") {
        if (!flag(form, kZavezanec)) {
            form.setFocus(form.fieldIndex("RACUNI:DATUMSTORITVE"));
            return;
        }
        if (h.text(u"KRAJOPRAVLJENESTORITVE").trimmed().isEmpty()) {
            form.propose(index, form.record(u"SFPARTN").text(u"KRAJ"));
        }
    }
}

// The two checks of POTRDI; false (the focus moved) when one stops the save.
bool confirmChecks(FormController& form)
{
    if (!form.isEditing())
        return true;
    const Record& h = serviceHeader(form);
    QWidget* parent = form.context().window;
    if (flag(form, kERacun) && (h.text(u"REGKAMIONA").trimmed().isEmpty() ||
                                h.text(u"REGPRIKLOPNIKA").trimmed().isEmpty() ||
                                h.text(u"REGPRIKLOPNIKA").trimmed() == u"0")) {
        warnServiceHeader(parent,
                          QStringLiteral(" Za prejemnika e-Računa morate izpolniti podatka o številki in datumu "
                                         "naročilnice / delovnega naloga !"));
        form.setFocus(form.fieldIndex("RACUNI:REGKAMIONA"));
        return false;
    }
    if (h.text(u"NACINPLACILA") == u"G" && h.text(u"DAVCNASTEVPRODAJALCA").trimmed().isEmpty()) {
        warnServiceHeader(parent,
                          QStringLiteral(" Za račune, plačane gotovinsko, morate izpolniti podatek o davčni številki "
                                         "prodajalca !"));
        form.setFocus(form.fieldIndex("SFPRODAJ:IME"));
        return false;
    }
    return true;
}

void serviceHeaderOkSelected(FormController& form)
{
    (void)confirmChecks(form);
}

// Whether a stored line of the invoice meets `test`; the RACPROME buffer (a list may
// show a line from it) is left as it was.
bool anyLine(DataContext& data, const InvoiceId& id, const std::function<bool(const Record&)>& test)
{
    FileAccess& lines = *data.file(u"RACPROME");
    if (lines.open(Report::Quiet) != Status::Ok)
        return false;
    const FileAccess::SavedBuffer kept = lines.saveBuffer();
    lines.record().clear();
    id.setInto(lines.record());
    bool found = false;
    Status s = lines.setRange(u"RACPROME:STEVILKAKLJUC", 4);
    while (!found && s == Status::Ok && (s = lines.next(Report::Quiet)) == Status::Ok)
        found = test(lines.record());
    lines.restoreBuffer(kept);
    (void)lines.close(Report::Quiet);  // only read
    return found;
}

bool hasReverseChargeLines(DataContext& data, const InvoiceId& id)
{
    return anyLine(data, id, [](const Record& line) { return !line.decimal(u"STOPNJADDVOBR").isZero(); });
}

// Insert and change: in one transaction the stored invoice may still be changed (not
// confirmed meanwhile), its date is not on or before its warehouse's closed-to date,
// and a customer who is not a VAT payer does not take an invoice with reverse-charge
// lines.
bool serviceHeaderWriting(FormController& form, FormWrite what, const std::function<bool()>& write)
{
    if (what != FormWrite::Insert && what != FormWrite::Change)
        return write();
    DataContext& data = form.context().data();
    const InvoiceId id = InvoiceId::of(serviceHeader(form));
    QWidget* window = form.context().window;
    return checkedWrite(form, write, [&]() -> WriteRefusal {
        if (what == FormWrite::Change) {
            const Protection p = storedServiceProtection(data, id, platform::ui::Request::Change);
            if (!p.allows())
                return refusalShowing(p, window);
        }
        if (QString refusal = headerDateRefusal(data, serviceHeader(form)); !refusal.isEmpty())
            return refusalWarning(refusal, window);
        if (serviceHeader(form).text(u"STATUSPARTNERJA").trimmed() != u"D" && hasReverseChargeLines(data, id))
            return refusalWarning(QStringLiteral(" Kupec ni davčni zavezanec, račun pa ima postavke z obrnjeno "
                                                 "davčno obveznostjo !|| Spremenite najprej šifre DDV teh postavk."),
                                  window);
        return {};
    });
}

bool serviceHeaderBeforeWrite(FormController& form)
{
    return confirmChecks(form);
}

void serviceHeaderAfterWrite(FormController& form)
{
    ServiceHeaderAnswer{InvoiceId::of(serviceHeader(form))}.copyInto(form.context().values);
}

void serviceHeaderOpening(FormController& form)
{
    Record& h = serviceHeader(form);
    // The customer and seller shown; a new invoice has neither.
    const bool adding = form.request() == platform::ui::Request::Insert;
    // A customer that cannot be read leaves the invoice's VAT status as stored.
    const platform::ui::Lookup customer =
        readByCode(form, u"SFPARTN", u"SFPARTN:SIFRAKLJUC", u"SIFRA", adding ? 0 : h.integer(u"PARTNER"), Report::Quiet);
    if (customer == platform::ui::Lookup::Found)
        customerMarks(form);
    else if (customer == platform::ui::Lookup::NotFound) {
        setFlag(form, kZavezanec, false);
        setFlag(form, kERacun, false);
        h.setText(u"STATUSPARTNERJA", QString());
    }
    // Only shown.
    (void)readByCode(form, u"SFPRODAJ", u"SFPRODAJ:SIFRAKLJUC", u"SIFRA", adding ? 0 : h.integer(u"REFERENT"),
                     Report::Quiet);
    (void)readByCode(form, u"SFENOTE", u"SFENOTE:ENOTAKLJUC", u"ENOTA", h.integer(u"ENOTA"), Report::Quiet);
    readInvoiceKind(form, h);
    form.state()[kDniPlacila] = 0;
    for (const char* code : {"RACUNI:PARTNER", "RACUNI:REFERENT"})
        form.setHidden(form.fieldIndex(code), true);
}

QString serviceHeaderCaption(const FormController& form)
{
    const QString title = form.declaration().title;
    switch (form.request()) {
    case platform::ui::Request::Insert: return title + QStringLiteral("  (New)");
    case platform::ui::Request::Change:
    case platform::ui::Request::Delete:
        return title + QStringLiteral("  (") +
               QString::number(const_cast<FormController&>(form).file().record().integer(u"STEVILKADOKUMENTA")) +
               QStringLiteral(")");
    default: return title;
    }
}

// A name typed for the customer or the seller that no record's name starts with opens
// the picker near it.
platform::ui::LookupDeclaration pickedWhenNotFound(platform::ui::LookupDeclaration lookup)
{
    lookup.picksWhenNotFound = true;
    return lookup;
}

std::vector<FormField> serviceHeaderFields()
{
    return {
        shownField("RACUNI:ENOTA", "Skladišče:", "@n6"),
        shownField("SFENOTE:NAZIV", "", "@s60").asRequired("Naziv", "SFENOTE:Naziv"),
        shownField("RACUNI:VRSTAPROMETA", "Vrsta prometa:", "@n2").asRequired("Vrsta prometa", "RACUNI:VrstaPrometa"),
        shownField("SFVRPROM:OPISPROMETA", "", "@s40").asRequired("Opis prometa", "SFVRPROM:OpisPrometa"),
        shownField("SFVRPROM:NAZIVDOKUMENTA", "Naziv dokumenta:", "@s40")
            .asRequired("Naziv dokumenta", "SFVRPROM:NazivDokumenta"),
        shownField("RACUNI:NACINDODELJEVANJASTEVILK", "Številčenje:", "@s2"),
        shownField("RACUNI:OZNAKAPOSLOVNIPROSTOR", "Oznaka prostora:", "@s10"),
        shownField("RACUNI:OZNAKANAPRAVE", "Oznaka naprave:", "@s10"),
        // The number is the data layer's, taken when the header was added: shown only.
        shownField("RACUNI:STEVILKADOKUMENTA", "Številka in datum dokumenta:", "@n_8")
            .asRequired("Številka dokumenta", "RACUNI:StevilkaDokumenta"),
        entryField("RACUNI:DATUMDOKUMENTA", {}, "@d06.b")
            .withTip("Datum računa - [F6] koledar")
            .asRequired("Datum prometa", "RACUNI:DatumDokumenta")
            .checkedBy(serviceDateAccepted)
            .withCalendar(QStringLiteral("Koledar"), &FormController::isEditing),
        // A service invoice always has its customer: an invoice under no customer would be
        // transferred with its VAT in no column of the VAT book (the column follows the
        // customer's VAT status), could not be made an e-invoice (the buyer is read from the
        // customer) and would be missing from every list and report by customer.
        entryField("SFPARTN:NAZIV", "Kupec:", "@s40")
            .asRequired("Kupec", "SFPARTN:Naziv")
            .withLookup({.codeField = QStringLiteral("SFPARTN:SIFRA"),
                         .nameField = QStringLiteral("SFPARTN:NAZIV"),
                         .target = QStringLiteral("RACUNI:PARTNER"),
                         .codeKey = QStringLiteral("SFPARTN:SIFRAKLJUC"),
                         .nameKey = QStringLiteral("SFPARTN:NAZIVKLJUC"),
                         .picker = partners::BrowseSFPARTN,
                         .picksWhenNotFound = true}),
        shownField("RACUNI:PARTNER", "", "@n_8B").checkedBy(customerAccepted),
        entryField("RACUNI:DATUMVALUTE", "Rok plačila:", "@d06.B")
            .asRequired("Rok plačila", "RACUNI:DatumValute")
            .withCalendar(QStringLiteral("Koledar"), &FormController::isEditing),
        entryField(kDniPlacila, "Dni:", "@n4B").withMsg("od datuma storitve").skippedByTab().checkedBy(daysAccepted),
        checkField(kERacun, " e-Račun").shownOnly(),
        checkField(kZavezanec, "Zavezanec").shownOnly(),
        entryField("RACUNI:REGKAMIONA", "Številka in datum del. naloga ali  naročilnice:", "@s15"),
        entryField("RACUNI:REGPRIKLOPNIKA", {}, "@D6.b"),
        entryField("RACUNI:KRAJOPRAVLJENESTORITVE", "Kraj opravljene storitve:", "@s60"),
        entryField("RACUNI:DATUMSTORITVE", "Datum storitve:", "@d06.b")
            .asRequired("Datum storitve", "RACUNI:DatumStoritve")
            .withCalendar(QStringLiteral("Koledar"), &FormController::isEditing),
        entryField("SFPRODAJ:IME", "Dokument izdelal:", "@s30")
            .asRequired("Ime (priimek)", "SFPRODAJ:Ime")
            .withLookup(pickedWhenNotFound(codelists::salesRepLookup(QStringLiteral("RACUNI:REFERENT")))),
        shownField("RACUNI:REFERENT", "", "@n_5B").checkedBy(sellerAccepted),
        radioField("RACUNI:NACINPLACILA", "Način plačila",
                   {{QStringLiteral(" Brezgotovinsko"), QStringLiteral("B")},
                    {QStringLiteral(" Gotovinsko"), QStringLiteral("G")},
                    {QStringLiteral(" Dobropis"), QStringLiteral("D")}}),
        // "OPOMBE"
        entryField("RACUNI:OPOMBEDOKUMENTA1", "Opombe dokumenta:", "@s140").onPage(1),
        entryField("RACUNI:OPOMBEDOKUMENTA2", {}, "@s140").onPage(1),
        entryField("RACUNI:OPOMBEDOKUMENTA3", {}, "@s140").onPage(1),
    };
}

// --- before the window ---------------------------------------------------------------------

// An invoice made from delivery notes: a line whose source is a note, or a link.
bool madeFromNotes(DataContext& data, const InvoiceId& id)
{
    if (anyLine(data, id,
                [](const Record& line) { return line.text(u"VHODOZNAKADOKUMENTA") == shell::marks::kDeliveryNote; }))
        return true;
    FileAccess& links = *data.file(u"RACDOB");
    if (links.open(Report::Quiet) != Status::Ok)
        return false;
    links.record().clear();
    links.record().setText(u"VRSTAPRODAJE", id.vrstaProdaje);
    links.record().setText(u"RACOZNAKADOKUMENTA", id.oznakaDokumenta);
    links.record().setInteger(u"RACVRSTAPROMETA", id.vrstaPrometa);
    links.record().setInteger(u"RACSTEVILKADOKUMENTA", id.stevilkaDokumenta);
    const bool found =
        links.setRange(u"RACDOB:ENOTASTEVILKAKLJUC", 4) == Status::Ok && links.next(Report::Quiet) == Status::Ok;
    (void)links.close(Report::Quiet);
    return found;
}

using Call = std::shared_ptr<const HeaderFormOpening>;

void openServiceHeaderWindow(const Call& call)
{
    if (call->request != Request::Insert && !readStoredHeader(call->racuni(), call->invoice.invoice))
        return call->closeAndAnswer(Response::Cancelled);
    call->context.zahtevaOkna = call->request;
    openForm(updateRACUNI_SAMOStoritevForm(), call->context, call->request,
             [call](Response r) { call->closeAndAnswer(r); });  // opened here; the form wrote
}

// A new header: numbered by the layer and added at once, then what the form proposes.
bool primeNew(FileAccess& racuni, const HeaderFormCall& call)
{
    const shell::Globals& g = shell::globals();
    if (primeInvoiceHeader(racuni, call.invoice, call.enota, g) != Status::Ok)
        return false;
    Record& r = racuni.record();
    const DayNumber today = platform::today();
    r.setDay(u"DATUMDOKUMENTA", today);
    r.setDay(u"DATUMSTORITVE", today);
    r.setInteger(u"URADOKUMENTA", platform::clockNow());
    return true;
}

void deleteServiceInvoice(const Call& call)
{
    WindowContext& context = call->context;
    DataContext& data = context.data();
    const InvoiceId id = call->invoice.invoice;
    FileAccess& racuni = call->racuni();
    if (madeFromNotes(data, id)) {
        warnServiceHeader(
            context.window,
            QStringLiteral(" Račun št. ") + QString::number(id.stevilkaDokumenta) +
                QStringLiteral(" je narejen iz dobavnic.|| Brišete ga lahko le v Evidenci računov, ki dobavnice "
                               "ponovno označi kot neprenesene."));
        return call->closeAndAnswer(Response::Cancelled);
    }
    if (refuseInvoiceWithPayments(data, id, context.window))
        return call->closeAndAnswer(Response::Cancelled);
    if (!platform::data::showFileMessage(platform::data::FileMessage::ConfirmDelete, {racuni.name(), {}, {}, {}}))
        return call->closeAndAnswer(Response::Cancelled);
    // A printed service invoice is only warned about by the list: it may go.
    const DeletionResult r = InvoiceDeletion(data, 1).deleteInvoice(id);
    r.show(context.window);
    call->closeAndAnswer(r.ok ? Response::Completed : Response::Cancelled);
}

}  // namespace

const FormDeclaration& updateRACUNI_SAMOStoritevForm()
{
    static const FormDeclaration form = [] {
        FormDeclaration d = headerFormDeclaration(kServiceHeaderForm, QStringLiteral(" PODATKI RAČUNA - STORITVE"));
        d.otherFiles = {QStringLiteral("SFPARTN"), QStringLiteral("SFPRODAJ"), QStringLiteral("SFENOTE"),
                        QStringLiteral("SFVRPROM"), QStringLiteral("SFPARPOG")};
        d.pages = {QStringLiteral(" RAČUN "), QStringLiteral("OPOMBE")};
        d.modes.view = QStringLiteral("Pregled zapisa");
        d.modes.insert = QStringLiteral("Zapis bo dodan");
        d.modes.change = QStringLiteral("Zapis bo spremenjen");
        d.caption = serviceHeaderCaption;
        d.fields = serviceHeaderFields();
        d.firstField = 9;  // the invoice date
        d.opening = serviceHeaderOpening;
        d.fieldSelected = serviceHeaderFieldSelected;
        d.okSelected = serviceHeaderOkSelected;
        d.beforeWrite = serviceHeaderBeforeWrite;
        d.afterWrite = serviceHeaderAfterWrite;
        d.writing = serviceHeaderWriting;
        return d;
    }();
    return form;
}

void UpdateRACUNI_SAMOStoritev(WindowContext& context, Request request, Continuation done)
{
    (void)ServiceHeaderAnswer::take(context.values);  // an answer the caller left is not this one's
    const auto call = HeaderFormOpening::take(context, request, std::move(done));
    if (!call->handed || (request != Request::Insert && request != Request::Change && request != Request::Delete &&
                          request != Request::View)) {
        call->answer(Response::Cancelled);
        return;
    }
    DataContext& data = context.data();
    FileAccess& racuni = call->racuni();
    const auto cancel = [call] { call->closeAndAnswer(Response::Cancelled); };
    if (request == Request::Insert) {
        if (racuni.open() != Status::Ok) {
            call->answer(Response::Cancelled);
            return;
        }
        // A new invoice is judged by its own date when it is saved, never by the date of
        // the invoice the list stood on.
        if (!primeNew(racuni, call->invoice))
            return cancel();
        openServiceHeaderWindow(call);
        return;
    }
    const InvoiceId& id = call->invoice.invoice;
    if (!call->openStored())
        return;
    // Closed by its own warehouse or fiscally confirmed: viewing only.
    if (const Protection refusal = serviceInvoiceProtection(data, racuni.record(), request); !refusal.allows()) {
        refusal.show(context.window);
        return cancel();
    }
    if (request == Request::Delete)
        return deleteServiceInvoice(call);
    if (request == Request::Change && madeFromNotes(data, id)) {
        // A goods invoice's header is changed by the invoice list's rules: its password.
        askCorrectionPassword(call, [call] { openServiceHeaderWindow(call); });
        return;
    }
    openServiceHeaderWindow(call);
}

void installServiceHeaderForm() { shell::installWindowProcedure(kServiceHeaderForm, UpdateRACUNI_SAMOStoritev); }

}  // namespace invoices
