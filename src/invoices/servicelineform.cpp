#include "invoices/servicelineform.h"

#include <map>
#include <memory>

#include <QApplication>

#include "codelists/vatrates.h"
#include "invoices/amounts.h"
#include "invoices/invoiceformcommon.h"
#include "platform/data/context.h"
#include "platform/data/filemessages.h"
#include "platform/services/messages.h"
#include "platform/ui/formcalls.h"
#include "shell/handover.h"
#include "shell/lineformrecords.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"
#include "stock/stocklookup.h"

namespace invoices {

using namespace shell::documentformnames;

// --- the call ---------------------------------------------------------------------------

namespace {
// The line's number beside the invoice that HeaderFormCall hands.
const QString kLineNumber = QStringLiteral("RACPROME:POSTAVKADOKUMENTA");
}  // namespace

void ServiceLineCall::copyInto(QVariantMap& values) const
{
    HeaderFormCall{line.document, 0}.copyInto(values);
    values[kLineNumber] = uint{line.postavkaDokumenta};
}

std::optional<ServiceLineCall> ServiceLineCall::from(const QVariantMap& values)
{
    const auto invoice = HeaderFormCall::from(values);
    if (!invoice)
        return std::nullopt;
    return ServiceLineCall{{invoice->invoice, static_cast<std::uint16_t>(values.value(kLineNumber).toUInt())}};
}

void ServiceLineCall::forget(QVariantMap& values)
{
    HeaderFormCall::forget(values);
    values.remove(kLineNumber);
}

// --- the form -----------------------------------------------------------------------------

namespace {

const QString kContractNotice = QStringLiteral("KUPEC  IMA  POSEBNO POGODBO za stopnjo DDV !");
const QString kReverseChargeTitle = QStringLiteral(" OBRNJENA DAVČNA OBVEZNOST");
const QString kReverseCharge =
    QStringLiteral(" Te davčne stopnje ne morete uporabiti, ker ne izdajate blaga za davčnega zavezanca.");

// What one open line form keeps beside its record.
struct Session {
    InvoiceId invoice;
    std::optional<Record> header;  // the invoice as stored when the form opened (or last saved)
    std::uint16_t agreedVat = 0;   // the contract's VAT code (SFPARPOG:ZNESEK5), 0: none
    bool priceTyped = false;       // the price was typed since the product was chosen
    bool discountTyped = false;    // so was the discount
};

std::map<const WindowContext*, Session>& sessions()
{
    static std::map<const WindowContext*, Session> all;
    return all;
}
Session& session(FormController& form) { return sessions()[&form.context()]; }

Record& lineRecord(FormController& form)
{
    return form.file().record();
}
bool addingLine(const FormController& form)
{
    return form.request() == Request::Insert;
}
QWidget* window(FormController& form) { return form.context().window; }

void showContractNotice(FormController& form, bool shown)
{
    form.setHidden(form.fieldIndex("LOC:POGODBA"), !shown);
}

std::uint16_t defaultVatCode() { return shell::globals().SifraDDV; }

// The rate record of `code` into the SFDDV buffer; on failure the buffer is cleared.
// `error` gets the layer's error.
bool readVat(FormController& form, std::int64_t code, platform::data::FileError* error = nullptr)
{
    FileAccess& rates = *form.file(u"SFDDV");
    rates.record().clear();
    rates.record().setInteger(u"SIFRADDV", code);
    const Status s = rates.fetch(u"SFDDV:SIFRADDVKLJUC", Report::Quiet);
    if (s == Status::Ok)
        return true;
    if (error)
        *error = rates.lastError().code != platform::data::NoError
                     ? rates.lastError()
                     : platform::data::makeFileError(platform::data::RecordNotFound);
    rates.record().clear();
    return false;
}

// readVat where the code is judged or its rate taken: a failed read is told (Failed).
platform::ui::Lookup lookUpVat(FormController& form, std::int64_t code)
{
    form.record(u"SFDDV").clear();
    form.record(u"SFDDV").setInteger(u"SIFRADDV", code);
    return platform::ui::lookUp(form, u"SFDDV", u"SFDDV:SIFRADDVKLJUC");
}

// The line takes the code and rate of the SFDDV buffer.
void takeVat(FormController& form)
{
    Record& l = lineRecord(form);
    l.setInteger(u"SIFRADDV", form.record(u"SFDDV").integer(u"SIFRADDV"));
    l.setDecimal(u"STOPNJADDV", form.record(u"SFDDV").decimal(u"STOPNJADDV"));
}

// The code to use read; when it cannot be read the line keeps the code and
// rate it has (and the SFDDV buffer its record).
bool readVatOrKeep(FormController& form, std::int64_t code)
{
    platform::data::FileError error;
    if (readVat(form, code, &error))
        return true;
    platform::showMessage(QStringLiteral(" OPOZORILO"),
                          QStringLiteral("Napaka pri branju šifranta davčnih stopenj !||") +
                              QString::number(error.code) + QStringLiteral(" - ") + error.errorText(),
                          platform::MessageIcon::Exclamation, {}, 1, window(form));
    (void)readVat(form, lineRecord(form).integer(u"SIFRADDV"));
    return false;
}

// The reverse-charge rate and VAT of the line from its code's record in the SFDDV buffer.
void reverseCharge(FormController& form)
{
    Record& l = lineRecord(form);
    const Decimal rate = form.record(u"SFDDV").decimal(u"STOPNJADDVOBR");
    l.setDecimal(u"STOPNJADDVOBR", rate);
    l.setDecimal(u"ZNESEKDDVOBR", rate.isZero() ? Decimal() : lineValues(AmountLine::fromRecord(l)).reverseVat);
}

// The prices after discount and the line's value, as every other line form has them.
void recalculate(FormController& form)
{
    if (form.acceptingAll())
        return;
    Record& l = lineRecord(form);
    const LineFormAmounts a = lineFormAmounts(AmountLine::fromRecord(l), Decimal());
    form.setVariable(shell::lineform::kCenaBrezDDV, a.netUnitPrice);
    form.setVariable(shell::lineform::kCenaZDDV, a.grossUnitPrice);
    form.setVariable(shell::lineform::kNetoProdVrednost, a.grossValue);
    l.setDecimal(u"PRODAJNACENAZDDV", a.grossUnitPrice);
}

// "Trenutna zaloga:": the product's stock in the invoice's warehouse; blank without one.
void showStock(FormController& form)
{
    Record& l = lineRecord(form);
    if (l.text(u"EAN").trimmed().isEmpty()) {
        form.state()[shell::lineform::kTrenutnaZaloga] = QString();
        return;
    }
    stock::PostingContext where;
    where.vrstaProdaje = l.text(u"VRSTAPRODAJE");
    where.oznakaDokumenta = l.text(u"OZNAKADOKUMENTA");
    where.vrstaPrometa = static_cast<std::uint16_t>(l.integer(u"VRSTAPROMETA"));
    where.enota = static_cast<std::uint16_t>(l.integer(u"ENOTA"));
    where.window = window(form);
    form.setVariable(shell::lineform::kTrenutnaZaloga, stock::BranjeZalogeIzdelka(form.context().data(), l, where).zaloga);
}

// The customer's contract: its discount on services into the line and its agreed code.
// False when it could not be read (told): the line keeps its discount.
bool readContract(FormController& form)
{
    Session& s = session(form);
    const std::int64_t partner = s.header->integer(u"PARTNER");
    s.agreedVat = 0;
    Status read = Status::Ok;
    const auto contract = shell::readAside(*form.file(u"SFPARPOG"), u"SFPARPOG:SIFRAKLJUC",
                                           [partner](Record& r) { r.setInteger(u"SIFRA", partner); }, &read);
    if (platform::ui::failedRead(form, *form.file(u"SFPARPOG"), read))
        return false;
    if (!contract)
        return true;
    lineRecord(form).setDecimal(u"POPUSTIRABATI", contract->decimal(u"POPUSTSTORITEV").rounded(2));
    s.agreedVat = static_cast<std::uint16_t>(contract->decimal(u"ZNESEK5").truncated(0).toInt64());
    return true;
}

// A free-text line (or one whose code was emptied): the default code and rate.
void takeDefaultVat(FormController& form)
{
    if (readVatOrKeep(form, defaultVatCode()))
        takeVat(form);
}

enum class CodeFrom : std::uint8_t { Typed, Button };

// What follows once the line's code is settled (the product, if any, in ARTIKLI).
void codeSettled(FormController& form, CodeFrom from)
{
    Session& s = session(form);
    Record& l = lineRecord(form);
    const Record& product = form.record(u"ARTIKLI");
    const bool withCode = !l.text(u"EAN").trimmed().isEmpty();
    if (addingLine(form) && !readContract(form))
        return;  // told; the code is taken again when it is left again
    s.priceTyped = false;
    s.discountTyped = false;
    // The VAT code to use.
    bool keepOwn = false;
    std::int64_t code = 0;
    if (s.agreedVat != 0) {
        code = s.agreedVat;
    } else {
        code = product.integer(u"DAVEK");
        keepOwn = from == CodeFrom::Typed ? !withCode : code == 0;
    }
    showContractNotice(form, s.agreedVat != 0);
    const bool vatRead = keepOwn ? readVat(form, l.integer(u"SIFRADDV")) : readVatOrKeep(form, code);
    const bool unitRead = !withCode || shell::readFormProductUnit(form) != platform::ui::Lookup::Failed;
    if (withCode) {
        if (unitRead)
            l.setText(u"NAZIVEM", form.record(u"SFEM").text(u"NAZIVEM"));
        if (vatRead)
            takeVat(form);
        l.setDecimal(u"PRODAJNACENABREZDDV", product.decimal(u"CENABREZDDV"));
        l.setDecimal(u"PRODAJNACENAZDDV", product.decimal(u"CENAZDDV"));
        l.setText(u"NAZIV", product.text(u"NAZIV"));
    } else {
        if (from == CodeFrom::Button)
            platform::showMessage(QStringLiteral("gumb F4"), QStringLiteral("brisanje marsičesa"),
                                  platform::MessageIcon::Information, {}, 1, window(form));
        l.setText(u"NAZIVEM", QString());
        l.setDecimal(u"PRODAJNACENABREZDDV", Decimal());
        l.setDecimal(u"PRODAJNACENAZDDV", Decimal());
        l.setText(u"NAZIV", QString());
        takeDefaultVat(form);
    }
    showStock(form);
    reverseCharge(form);
    recalculate(form);
    if (l.text(u"NAZIV").trimmed().isEmpty())
        form.setFocus(form.fieldIndex("RACPROME:NAZIV"));
}

// A product of kind "B" typed as the code: refused.
bool refusedGoods(FormController& form)
{
    if (form.record(u"ARTIKLI").text(u"VRSTAIZDELKA") != u"B")
        return false;
    QApplication::beep();
    form.record(u"ARTIKLI").clear();
    platform::showMessage(QString(), QStringLiteral("skok na ean"), platform::MessageIcon::Exclamation, {}, 1,
                          window(form));
    form.setFocus(form.fieldIndex("RACPROME:EAN"));
    return true;
}

const WindowProcedure* productPicker() { return shell::windowProcedure(kServicePicker); }

// BrowseARTIKLIStoritev on the line's code; `take` runs with the chosen product in the
// ARTIKLI buffer. A cancel puts the focus back on the code.
void pickProduct(FormController& form, std::function<void(FormController&)> take)
{
    const WindowProcedure* picker = productPicker();
    const int code = form.fieldIndex("RACPROME:EAN");
    if (!picker) {
        form.setFocus(code);
        return;
    }
    form.record(u"ARTIKLI").clear();
    form.record(u"ARTIKLI").setText(u"EAN", lineRecord(form).text(u"EAN"));
    (*picker)(form.context(), Request::Select,
              toOpenForm(form, [code, take = std::move(take)](FormController& f, Response r) {
                  f.context().odzivOkna = Response::None;
                  if (r != Response::Completed) {
                      (void)shell::readFormProduct(f, lineRecord(f).text(u"EAN"), Report::Quiet);  // shown
                      f.setFocus(code);
                      return;
                  }
                  lineRecord(f).setText(u"EAN", f.record(u"ARTIKLI").text(u"EAN"));
                  take(f);
              }));
}

void typedProductChosen(FormController& form)
{
    if (refusedGoods(form))
        return;
    codeSettled(form, CodeFrom::Typed);
}

bool eanAccepted(FormController& form)
{
    if (form.acceptingAll())
        return true;
    const QString ean = lineRecord(form).text(u"EAN");
    if (ean.trimmed().isEmpty()) {
        form.record(u"ARTIKLI").clear();
        codeSettled(form, CodeFrom::Typed);
        return true;
    }
    const int failures = platform::ui::lookupFailures(form);
    switch (shell::readFormProduct(form, ean)) {
    case platform::ui::Lookup::Found:
        typedProductChosen(form);
        // A record the product's line needs that could not be read (told): the focus stays.
        return platform::ui::lookupFailures(form) == failures;
    case platform::ui::Lookup::NotFound:
        pickProduct(form, typedProductChosen);
        return false;  // the focus stays on the code until the picker answers
    case platform::ui::Lookup::Failed:
        break;  // told; the code is neither known nor unknown until it can be read
    }
    return false;
}

void eanButton(FormController& form, int)
{
    pickProduct(form, [](FormController& f) { codeSettled(f, CodeFrom::Button); });
}

// A typed description makes the line a free-text line.
bool descriptionAccepted(FormController& form)
{
    if (form.acceptingAll())
        return true;
    Record& l = lineRecord(form);
    l.setText(u"EAN", QString());
    form.record(u"ARTIKLI").clear();
    takeDefaultVat(form);
    if (l.text(u"NAZIVEM").trimmed().isEmpty())
        l.setText(u"NAZIVEM", QStringLiteral("kos"));
    showStock(form);
    reverseCharge(form);
    recalculate(form);
    return true;
}

bool priceAccepted(FormController& form)
{
    if (form.acceptingAll())
        return true;
    session(form).priceTyped = true;
    reverseCharge(form);
    recalculate(form);
    return true;
}

bool discountAccepted(FormController& form)
{
    if (form.acceptingAll())
        return true;
    session(form).discountTyped = true;
    reverseCharge(form);
    recalculate(form);
    return true;
}

// --- the VAT code ------------------------------------------------------------------------

void vatTaken(FormController& form)
{
    takeVat(form);
    reverseCharge(form);
    recalculate(form);
}

void pickVat(FormController& form, bool fromButton)
{
    const int code = form.fieldIndex("RACPROME:SIFRADDV");
    const WindowProcedure* named = shell::windowProcedure(QStringLiteral("BrowseSFDDV"));
    const WindowProcedure picker = named ? *named : WindowProcedure(codelists::BrowseSFDDV);
    form.record(u"SFDDV").clear();
    form.record(u"SFDDV").setInteger(u"SIFRADDV", lineRecord(form).integer(u"SIFRADDV"));
    picker(form.context(), Request::Select, toOpenForm(form, [code, fromButton](FormController& f, Response r) {
               f.context().odzivOkna = Response::None;
               if (r != Response::Completed) {
                   if (!fromButton)
                       lineRecord(f).setDecimal(u"STOPNJADDV", Decimal());
                   (void)readVat(f, lineRecord(f).integer(u"SIFRADDV"));
                   if (fromButton)
                       f.focusFieldButton(code);  // back on the button that opened the list
                   else
                       f.setFocus(code);
                   return;
               }
               vatTaken(f);
               if (fromButton)
                   f.setFocus(f.fieldIndex(u"RACPROME:STOPNJADDV"));
           }));
}

bool vatAccepted(FormController& form)
{
    if (form.acceptingAll())
        return true;
    const std::int64_t code = lineRecord(form).integer(u"SIFRADDV");
    if (code == 0)
        return true;  // the quantity and "V redu" send the focus back here
    switch (lookUpVat(form, code)) {
    case platform::ui::Lookup::Found:
        vatTaken(form);
        return true;
    case platform::ui::Lookup::NotFound:
        pickVat(form, false);
        return false;
    case platform::ui::Lookup::Failed:
        break;  // told; the code is judged once it can be read
    }
    return false;
}

void vatButton(FormController& form, int) { pickVat(form, true); }

// A new line's VAT code receives the focus: the contract read again.
void vatSelected(FormController& form)
{
    Session& s = session(form);
    Record& l = lineRecord(form);
    const Decimal discount = l.decimal(u"POPUSTIRABATI");
    if (!readContract(form))
        return;  // told; the line keeps its discount and code
    if (s.discountTyped)
        l.setDecimal(u"POPUSTIRABATI", discount);
    showContractNotice(form, s.agreedVat != 0);
    const std::int64_t code = s.agreedVat != 0 ? s.agreedVat : l.integer(u"SIFRADDV");
    if (readVatOrKeep(form, code))
        takeVat(form);
    if (!l.text(u"EAN").trimmed().isEmpty() && !s.priceTyped &&
        shell::readFormProduct(form, l.text(u"EAN")) == platform::ui::Lookup::Found) {
        l.setDecimal(u"PRODAJNACENABREZDDV", form.record(u"ARTIKLI").decimal(u"CENABREZDDV"));
        l.setDecimal(u"PRODAJNACENAZDDV", form.record(u"ARTIKLI").decimal(u"CENAZDDV"));
    }
    reverseCharge(form);
    recalculate(form);
    form.redisplay();
}

// The invoice is gone: deleted by another station.
void headerGone()
{
    (void)platform::data::showFileMessage(platform::data::FileMessage::RecordChanged,
                                          {QStringLiteral("RACUNI"), {}, {}, {}});
}

// A reverse-charge code on the invoice of a customer who is not a VAT payer.
bool reverseChargeRefused(FormController& form, const Record& header)
{
    if (form.record(u"SFDDV").decimal(u"STOPNJADDVOBR").isZero() || header.text(u"STATUSPARTNERJA").trimmed() == u"D")
        return false;
    platform::showMessage(kReverseChargeTitle, kReverseCharge, platform::MessageIcon::Exclamation, {}, 1,
                          window(form));
    form.setFocus(form.fieldIndex("RACPROME:SIFRADDV"));
    return true;
}

// The quantity: no way past a code 0, nor past a reverse-charge code of a non-payer.
bool quantityReached(FormController& form)
{
    if (lineRecord(form).integer(u"SIFRADDV") == 0) {
        form.setFocus(form.fieldIndex("RACPROME:SIFRADDV"));
        return false;
    }
    if (lookUpVat(form, lineRecord(form).integer(u"SIFRADDV")) == platform::ui::Lookup::Failed)
        return false;  // told; the reverse charge is judged once the code can be read
    if (reverseChargeRefused(form, *session(form).header))
        return false;
    reverseCharge(form);
    return true;
}

bool quantityAccepted(FormController& form)
{
    if (form.acceptingAll())
        return true;
    if (!quantityReached(form))
        return false;
    if (!lineRecord(form).decimal(u"KOLICINA").isZero())
        recalculate(form);
    return true;
}

void serviceLineFieldSelected(FormController& form, int index)
{
    const QString& use = form.field(index).use;
    if (use == u"RACPROME:SIFRADDV" && addingLine(form))
        vatSelected(form);
    else if (use == u"RACPROME:KOLICINA")
        (void)quantityReached(form);
    else if (use == u"RACPROME:NAZIVEM" && !lineRecord(form).text(u"EAN").trimmed().isEmpty())
        form.setFocus(form.fieldIndex("RACPROME:POPUSTIRABATI"));
}

void serviceLineOkSelected(FormController& form)
{
    if (!form.isEditing())
        return;
    if (lineRecord(form).integer(u"SIFRADDV") == 0)
        form.setFocus(form.fieldIndex("RACPROME:SIFRADDV"));
}

// "V redu": the line's rates and values from its VAT code as it stands now, by the
// amounts' own routine, whatever was typed in which order; a reverse-charge code needs
// the customer's VAT status "D" as the invoice now has it (checked again when written).
bool serviceLineBeforeWrite(FormController& form)
{
    Session& s = session(form);
    Record& l = lineRecord(form);
    if (auto header = storedHeader(form.context().data(), s.invoice))
        s.header = std::move(header);
    const platform::ui::Lookup vat = lookUpVat(form, l.integer(u"SIFRADDV"));
    if (vat == platform::ui::Lookup::Failed) {
        // Told; the line is written once the code can be read. The code is not selected:
        // its own reads would only tell the same failure again.
        form.focusRefused(form.fieldIndex("RACPROME:SIFRADDV"));
        return false;
    }
    if (vat == platform::ui::Lookup::NotFound) {
        platform::showMessage(QStringLiteral(" OPOZORILO"),
                              QStringLiteral(" Šifre DDV ") + QString::number(l.integer(u"SIFRADDV")) +
                                  QStringLiteral(" ni v šifrantu davčnih stopenj !"),
                              platform::MessageIcon::Exclamation, {}, 1, window(form));
        form.setFocus(form.fieldIndex("RACPROME:SIFRADDV"));
        return false;
    }
    takeVat(form);
    reverseCharge(form);
    l.setDecimal(u"PRODAJNACENAZDDV", lineFormAmounts(AmountLine::fromRecord(l), Decimal()).grossUnitPrice);
    return !reverseChargeRefused(form, *s.header);
}

// The header's values that a line carries: its unit, the source (the invoice itself and
// the line's own number), its date.
void fromHeader(Record& l, const Record& header)
{
    l.setInteger(u"ENOTA", header.integer(u"ENOTA"));
    l.setText(u"VHODOZNAKADOKUMENTA", header.text(u"OZNAKADOKUMENTA"));
    l.setInteger(u"VHODVRSTAPROMETA", header.integer(u"VRSTAPROMETA"));
    l.setInteger(u"VHODSTEVILKADOKUMENTA", header.integer(u"STEVILKADOKUMENTA"));
    l.setInteger(u"VHODENOTA", header.integer(u"ENOTA"));
    l.setInteger(u"VHODPOSTAVKADOKUMENTA", l.integer(u"POSTAVKADOKUMENTA"));
    l.setDay(u"DATUMDOKUMENTA", header.day(u"DATUMDOKUMENTA"));
}

// Insert, change, delete: in one transaction with the invoice as stored, which may
// still take the change; the line's header values from it. Nothing but RACPROME.
bool serviceLineWriting(FormController& form, FormWrite what, const std::function<bool()>& write)
{
    if (what == FormWrite::CancelInsert)
        return write();
    DataContext& data = form.context().data();
    Session& s = session(form);
    return checkedWrite(form, write, [&]() -> WriteRefusal {
        const auto header = storedHeader(data, s.invoice);
        if (!header)
            return headerGone;
        const Protection p =
            serviceInvoiceProtection(data, *header, what == FormWrite::Delete ? Request::Delete : Request::Change);
        if (!p.allows())
            return refusalShowing(p, window(form));
        if (what == FormWrite::Delete)
            return {};
        fromHeader(lineRecord(form), *header);
        s.header = *header;
        if (form.record(u"SFDDV").decimal(u"STOPNJADDVOBR").isZero() ||
            header->text(u"STATUSPARTNERJA").trimmed() == u"D")
            return {};
        return [&form] {
            platform::showMessage(kReverseChargeTitle, kReverseCharge, platform::MessageIcon::Exclamation, {}, 1,
                                  window(form));
            form.setFocus(form.fieldIndex("RACPROME:SIFRADDV"));
        };
    });
}

void serviceLineOpening(FormController& form)
{
    Record& l = lineRecord(form);
    const Record& header = *session(form).header;
    Record& unit = form.record(u"SFENOTE");
    unit.clear();
    unit.setInteger(u"ENOTA", l.integer(u"ENOTA"));
    (void)readOrClear(form, u"SFENOTE", u"SFENOTE:ENOTAKLJUC");
    readInvoiceKind(form, header);
    showContractNotice(form, false);
    if (addingLine(form)) {
        takeDefaultVat(form);
    } else {
        // Shown as the form opens: a failed read shows blank.
        (void)shell::readFormProduct(form, l.text(u"EAN"), Report::Quiet);
        (void)shell::readFormProductUnit(form, Report::Quiet);
        (void)readVat(form, l.integer(u"SIFRADDV"));
        form.setFocus(form.fieldIndex("RACPROME:KOLICINA"));
    }
    showStock(form);
    recalculate(form);
}

void serviceLineClosing(FormController& form)
{
    sessions().erase(&form.context());
}

FieldCheck lineCheck(bool (*f)(FormController&))
{
    return [f](FormController& form) { return f(form); };
}

}  // namespace

const FormDeclaration& updateRACPROME_SAMOStoritevForm()
{
    static const FormDeclaration form = [] {
        FormDeclaration d;
        d.procedure = kServiceLineForm;
        d.file = QStringLiteral("RACPROME");
        d.otherFiles = {QStringLiteral("ARTIKLI"), QStringLiteral("SFDDV"), QStringLiteral("SFEM"),
                        QStringLiteral("SFPARPOG"), QStringLiteral("SFENOTE"), QStringLiteral("SFVRPROM")};
        d.title = QStringLiteral(" AŽURIRANJE POSTAVKE RAČUNA - STORITEV ali KONČNI IZDELEK");
        d.tab = QStringLiteral(" PODATKI ");
        d.modes.view = QStringLiteral("Pregled zapisa");
        d.modes.insert = QStringLiteral("Dodajanje zapisa");
        d.modes.change = QStringLiteral("Spreminjanje zapisa");
        d.modes.remove = QStringLiteral("BRISANJE - POTRDI Z 'V REDU'");
        d.opensForDelete = true;
        d.fields = {
            shownField("RACPROME:ENOTA", "Skladišče:", "@n6").asRequired("Skladišče", "RACPROME:Enota"),
            shownField("SFENOTE:NAZIV", "", "@s60"),
            shownField("SFENOTE:TIP", "", "@s1"),
            shownField("RACPROME:VRSTAPROMETA", "Vrsta prometa:", "@n2")
                .asRequired("Vrsta prometa", "RACPROME:VrstaPrometa"),
            shownField("SFVRPROM:OPISPROMETA", "", "@s40").asRequired("Opis prometa", "SFVRPROM:OpisPrometa"),
            shownField("RACPROME:STEVILKADOKUMENTA", "Št. dok.:", "@n_8")
                .asRequired("Številka dokumenta", "RACPROME:StevilkaDokumenta"),
            shownField("RACPROME:POSTAVKADOKUMENTA", "Postavka:", "@n_6")
                .asRequired("Zap.št.postavke", "RACPROME:PostavkaDokumenta"),
            entryField(QStringLiteral("RACPROME:EAN"), QStringLiteral("Koda izdelka (storitve):"),
                       QStringLiteral("@s13"))
                .checkedBy(lineCheck(eanAccepted))
                .withButton(
                    QStringLiteral("F4"), eanButton, QStringLiteral("Izbor izdelka ali storitve"),
                    [](const FormController& f) { return f.isEditing() && productPicker(); }, Qt::Key_F4),
            entryField(QStringLiteral("RACPROME:NAZIV"), QStringLiteral("Naziv - opis:"), QStringLiteral("@s180"))
                .asRequired("Naziv izdelka", "RACPROME:Naziv")
                .checkedBy(lineCheck(descriptionAccepted)),
            entryField(QStringLiteral("RACPROME:PRODAJNACENABREZDDV"), QStringLiteral("Prodajna cena:"),
                       QStringLiteral("@N-15`4"))
                .checkedBy(lineCheck(priceAccepted)),
            entryField(QStringLiteral("RACPROME:SIFRADDV"), QStringLiteral("Šifra DDV:"), QStringLiteral("@n2B"))
                .asRequired("Šifra DDV", "RACPROME:SifraDDV")
                .checkedBy(lineCheck(vatAccepted))
                .withButton(QStringLiteral("..."), vatButton, QStringLiteral("Izbor šifre DDV"),
                            &FormController::isEditing),
            shownField("RACPROME:STOPNJADDV", " %", "@n8`2"),
            shownField("RACPROME:PRODAJNACENAZDDV", "Prodajna cena z DDV:", "@n-15`4"),
            shownField(shell::handover::TRENUTNAZALOGAIZDELKA, "Trenutna zaloga:", "@n-13`3"),
            shownField("RACPROME:STOPNJADDVOBR", "Za potrebe obrnjene dav. obv. :  %  DDV obr:", "@n8`2B"),
            shownField("RACPROME:ZNESEKDDVOBR", "Znesek DDV obr:", "@n-13`4B"),
            entryField(QStringLiteral("RACPROME:KOLICINA"), QStringLiteral("Količina:"), QStringLiteral("@n-12`3B"))
                .asRequired("Količina", "RACPROME:Kolicina")
                .checkedBy(lineCheck(quantityAccepted)),
            entryField(QStringLiteral("RACPROME:NAZIVEM"), {}, QStringLiteral("@s20"))
                .asRequired("Naziv merske enote", "RACPROME:NazivEM"),
            entryField(QStringLiteral("RACPROME:POPUSTIRABATI"), QStringLiteral("Popusti - rabati:"),
                       QStringLiteral("@N-9`2"))
                .checkedBy(lineCheck(discountAccepted)),
            shownField("ARTIKLI:FAKTORCENE", "Faktor cene", "@n-14.6"),
            shownField("LOC:NETOPRODVREDNOST", "Neto prodajna vrednost :", "@N-15`4"),
            shownField(QStringLiteral("LOC:POGODBA"), kContractNotice),
            shownField("LOC:CENABREZDDV", "Cena brez DDV:", "@N-15.`4"),
            shownField("LOC:CENAZDDV", "Cena z DDV:", "@N-15.`4"),
        };
        d.firstField = 7;  // the product code
        d.opening = serviceLineOpening;
        d.fieldSelected = serviceLineFieldSelected;
        d.okSelected = serviceLineOkSelected;
        d.beforeWrite = serviceLineBeforeWrite;
        d.writing = serviceLineWriting;
        d.closing = serviceLineClosing;
        return d;
    }();
    return form;
}

// --- the window procedure ------------------------------------------------------------------

void UpdateRACPROME_SAMOStoritev(WindowContext& context, Request request, Continuation done)
{
    const std::optional<ServiceLineCall> handed = ServiceLineCall::from(context.values);
    ServiceLineCall::forget(context.values);  // the call holds for this opening only
    const auto answer = [&context, done](Response r) {
        context.zahtevaOkna = Request::None;
        context.odzivOkna = r;
        if (done)
            done(r);
    };
    if (!handed || (request != Request::Insert && request != Request::Change && request != Request::Delete &&
                    request != Request::View))
        return answer(Response::Cancelled);
    DataContext& data = context.data();
    const InvoiceId& invoice = handed->line.document;
    const auto header = storedHeader(data, invoice);
    if (!header) {
        headerGone();
        return answer(Response::Cancelled);
    }
    // Closed by its own warehouse or fiscally confirmed: viewing only.
    if (const Protection refusal = serviceInvoiceProtection(data, *header, request); !refusal.allows()) {
        refusal.show(context.window);
        return answer(Response::Cancelled);
    }
    FileAccess& lines = *data.file(u"RACPROME");
    if (lines.open() != Status::Ok)
        return answer(Response::Cancelled);
    const auto cancel = [&lines, answer] {
        (void)lines.close(Report::Quiet);
        answer(Response::Cancelled);
    };
    lines.record().clear();
    if (request == Request::Insert) {
        invoice.setInto(lines.record());
        if (lines.prime(platform::data::Priming::KeepBuffer) != Status::Ok)
            return cancel();
        Record& l = lines.record();
        fromHeader(l, *header);
        l.setText(u"BLAGOALISTORITEV", QStringLiteral("S"));
        l.setDecimal(u"KOLICINA", Decimal(1));
        l.setInteger(u"SIFRADDV", defaultVatCode());
    } else {
        handed->line.setInto(lines.record());
        if (lines.fetch(u"RACPROME:STEVILKAKLJUC", Report::Quiet) != Status::Ok) {
            (void)platform::data::showFileMessage(platform::data::FileMessage::RecordChanged,
                                                  {lines.name(), {}, {}, {}});
            return cancel();
        }
        if (request != Request::View && lines.record().text(u"BLAGOALISTORITEV") != u"S") {
            platform::showMessage(QStringLiteral("OPOZORILO"),
                                  request == Request::Delete
                                      ? QStringLiteral("Pozicije ni možno brisati, ker je blago!")
                                      : QStringLiteral("Pozicije ni možno spreminjati, ker je blago!"),
                                  platform::MessageIcon::Exclamation, {}, 1, context.window);
            return cancel();
        }
    }
    Session& s = sessions()[&context];
    s = Session{};
    s.invoice = invoice;
    s.header = *header;
    context.zahtevaOkna = request;
    openForm(updateRACPROME_SAMOStoritevForm(), context, request, [&lines, answer](Response r) {
        (void)lines.close(Report::Quiet);  // opened here; the form wrote
        answer(r);
    });
}

void installServiceLineForm() { shell::installWindowProcedure(kServiceLineForm, UpdateRACPROME_SAMOStoritev); }

}  // namespace invoices
