#include "purchasing/receiptlineform.h"

#include <memory>
#include <utility>

#include <QApplication>

#include "codelists/warehouses.h"
#include "invoices/amounts.h"
#include "platform/core/dates.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/filemessages.h"
#include "platform/services/messages.h"
#include "platform/ui/formcalls.h"
#include "products/groupproducts.h"
#include "products/pricechangelog.h"
#include "purchasing/receiptcalculation.h"
#include "purchasing/receiptlinewrite.h"
#include "shell/documentmarks.h"
#include "shell/handover.h"
#include "shell/lineformrecords.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"
#include "stock/lineformsession.h"
#include "stock/documentwrite.h"
#include "stock/lineserials.h"
#include "stock/stocklookup.h"

namespace purchasing {

using namespace shell::documentformnames;
using platform::data::FileError;
using platform::data::FileMessage;

namespace receiptline {
const QString kStockReadTitle = QStringLiteral(" ZADNJA NAB. CENA");
}  // namespace receiptline

// What the return form says and shows otherwise than the receipt form.
namespace returnline {
const QString kTitle = QStringLiteral(" AŽURIRANJE POSTAVKE DOKUMENTA VRAČILA DOBAVITELJU");
const QString kCalculationButton = QStringLiteral("Kalkulacija  [F8]");
const QString kCalculationTaken = QStringLiteral(" Kalkulacija bo upoštevana !");
}  // namespace returnline

// --- the call ---------------------------------------------------------------------------

namespace {

const QString kReceiptCallPrefix = QStringLiteral("Nabava:");

QString receiptCallKey(QStringView name)
{
    return shell::callKey(kReceiptCallPrefix, name);
}

}  // namespace

void ReceiptLineCall::copyInto(QVariantMap& values) const
{
    shell::putCalledDocument(values, kReceiptCallPrefix, receipt, &stock::DocumentId::stevilka);
    values[receiptCallKey(u"PrometNaZalogo")] = prometNaZalogo;
    values[receiptCallKey(u"Dobavitelj")] = uint{dobavitelj};
}

void ReceiptLineCall::forget(QVariantMap& values)
{
    shell::forgetCall(values, kReceiptCallPrefix, {u"PrometNaZalogo", u"Dobavitelj"});
}

std::optional<ReceiptLineCall> ReceiptLineCall::from(const QVariantMap& values)
{
    const auto receipt = shell::calledDocument(values, kReceiptCallPrefix, &stock::DocumentId::stevilka);
    if (!receipt)
        return std::nullopt;
    ReceiptLineCall c;
    c.receipt = *receipt;
    c.prometNaZalogo = values.value(receiptCallKey(u"PrometNaZalogo")).toString();
    c.dobavitelj = values.value(receiptCallKey(u"Dobavitelj")).toUInt();
    return c;
}

// --- the rules ---------------------------------------------------------------------------

QuantityCheck checkQuantity(const Decimal& entered, const Decimal& stock, bool transferKind)
{
    QuantityCheck c{entered, {}, {}};
    const bool inStock = stock > Decimal();
    if (transferKind) {
        c.quantity = -entered;
        if (inStock && entered > stock) {
            c.title = receiptline::kWarningTitle;
            c.text = receiptline::kTransferQuantity;
        }
    } else if (shell::quantityDoubtful(entered, stock)) {
        c.title = shell::linewarning::kGentleTitle;
        c.text = shell::linewarning::kLargeQuantity;
    }
    return c;
}

QuantityCheck checkReturnQuantity(const Decimal& typed, const Decimal& stock, const Decimal& returnedBefore)
{
    QuantityCheck c{-typed, {}, {}};
    // Only stock there is can be exceeded: with none (or less than none) the count of the
    // stock is itself in doubt and the amount is not questioned.
    const Decimal added = typed - returnedBefore;
    if (stock > Decimal() && added > Decimal() && added > stock) {
        c.title = receiptline::kWarningTitle;
        c.text = receiptline::kTransferQuantity;
    }
    return c;
}

// --- the form's own values ---------------------------------------------------------------

namespace {

// The settings the form works with, as they stood when it opened.
struct Settings {
    QString kalkulacijaVP;         // "D": a calculation also writes the retail prices
    QString nabavnaEnakaProdajni;  // "D": an empty purchase price takes the sale price
    Decimal mejnaMarza;            // margin above which the form warns
    bool prikazMarze = false;      // the margins shown
    std::uint16_t vrstaPrometaPrenos = shell::kinds::kTransfer;
    bool podgrupaDobavitelj = false;

    static Settings read()
    {
        const shell::Globals& g = shell::globals();
        Settings s;
        s.kalkulacijaVP = g.KalkulacijaVP.clipped();
        s.nabavnaEnakaProdajni = g.NabavnaEnakaProdajni.clipped();
        s.mejnaMarza = g.MejnaMarza;
        s.prikazMarze = g.PrikazMarzePriVnosu != 0;
        s.vrstaPrometaPrenos = g.VrstaPrometaPrenos;
        s.podgrupaDobavitelj = g.PodgrupaDobavitelj != 0;
        return s;
    }
};

// What one open line form keeps beside its record.
struct Session {
    bool vracilo = false;  // the return line form UpdateDOKPROMEVracilo
    ReceiptLineCall call;
    std::optional<Record> header;  // the receipt as stored when the form opened
    Settings settings;
    Decimal zaloga;                               // the product's stock in the warehouse
    Decimal narocenaZaloga;                       // ordered
    Decimal zadnjaNabCena;                        // its last purchase price, 4 places
    Decimal returnedBefore;                       // a return line's amount as stored (positive)
    QString chosenProduct;                        // ARTIKLI:EAN when the quantity was entered last
    std::optional<PurchaseCalcAnswer> calculation;  // a confirmed calculation, taken at completion
    bool calculatedRetail = false;                  // by the retail window
    QString calculatedFor;                          // the product it was worked out for
    std::unique_ptr<stock::KnjizenjeZaloge> posting;
    platform::DeferredMessages notices;  // shown once the line stands
    bool openedLines = false;                          // the procedure opened DOKPROME to prime the new line
};

stock::LineFormSessions<Session> receiptLineSessions;  // one for each window context the form is open in

Session& session(FormController& form)
{
    return receiptLineSessions.of(form);
}
QWidget* window(FormController& form)
{
    return form.context().window;
}

// The receipt's own figures beside the kit's.
namespace var {
const QString NapisMarze = QStringLiteral("LOC:NAPISMARZE");
const QString BB = QStringLiteral("LOC:BB");
const QString DatumVracilaBB = QStringLiteral("LOC:DATUMVRACILABB");
}  // namespace var

// The margin's prompt on a receipt and on a return.
const QString kMarginPrompt = QStringLiteral("Prejšnja in nova marža :");
const QString kReturnMarginPrompt = QStringLiteral("Zadnja marža:");

std::int64_t wholeNumber(FormController& form, const QString& name)
{
    const platform::data::Value v = form.variable(name);
    if (const auto* n = std::get_if<std::int64_t>(&v))
        return *n;
    return form.state().value(name).toString().trimmed().toLongLong();
}

QString warehouseType(FormController& form)
{
    return form.state().value(receiptline::kTipSkladisca).toString().trimmed();
}

bool isReturnLine(FormController& form)
{
    return session(form).vracilo;
}

bool isTransferKind(FormController& form)
{
    return !isReturnLine(form) &&
           shell::formLine(form).integer(u"VRSTAPROMETA") == session(form).settings.vrstaPrometaPrenos;
}

void lineWarn(FormController& form, const QString& title, const QString& text, const QStringList& buttons = {})
{
    platform::showMessage(title, text, platform::MessageIcon::Exclamation, buttons, 1, window(form));
}

FileError failureOf(const FileAccess& file)
{
    return file.lastError() ? file.lastError() : platform::data::makeFileError(platform::data::StoreFailure);
}

// The VAT record of the product in the ARTIKLI buffer, read for this request.
platform::ui::Lookup readVat(FormController& form)
{
    return shell::readFormVat(form, form.record(u"ARTIKLI").integer(u"DAVEK"));
}

// The stock figures of the line's product in its warehouse; zeros without a record. A
// record that cannot be read is told in the receipt's words (the return's are the
// lookup's own).
void readStock(FormController& form)
{
    Session& s = session(form);
    static const stock::StockReadFailureText receiptFailure{
        receiptline::kStockReadTitle, QStringLiteral(" Izdelka še ni v zalogah ...|| "), {QStringLiteral("ZAPRI")}};
    const stock::StockLookup found = stock::BranjeZalogeIzdelka(
        form.context().data(), shell::formLine(form),
        stock::postingContextOf(s.call.receipt, s.call.prometNaZalogo, window(form)), stock::LookupVariant::LineForm,
        s.vracilo ? stock::StockReadFailureText{} : receiptFailure);
    s.zaloga = found.zaloga;
    s.narocenaZaloga = found.narocenaZaloga;
    s.zadnjaNabCena = found.zadnjaNabCena;
    form.setVariable(shell::lineform::kZadnjaNabCena, s.zadnjaNabCena);
    form.setVariable(shell::lineform::kTrenutnaZaloga, s.zaloga);
    form.setVariable(shell::lineform::kNarocenaZaloga, s.narocenaZaloga);
}

// The net price, value and margins (not while OK checks every field).
void recalculate(FormController& form)
{
    if (form.acceptingAll())
        return;
    const Record& l = shell::formLine(form);
    const invoices::PurchaseLineValues values = invoices::lineValues(invoices::PurchaseLine::fromRecord(l));
    const Decimal c = values.netPrice;
    form.setVariable(receiptline::kNetoNabavnaCena, c);
    form.setVariable(receiptline::kNetoNabVrednost, values.atNetPrice);
    if (const auto m = shell::newMargin(l.decimal(u"PRODAJNACENABREZDDV"), c, shell::MarginFigure::Cents))
        form.setVariable(receiptline::kNovaMarza, *m);
    const Record& product = form.record(u"ARTIKLI");
    if (warehouseType(form) == u"M") {
        form.setVariable(receiptline::kSedanjaMarza, product.decimal(u"MARZANADROBNO"));
        form.setVariable(var::NapisMarze, QStringLiteral("Zadnja MP marža:"));
    } else if (warehouseType(form) == u"V") {
        form.setVariable(receiptline::kSedanjaMarza, product.decimal(u"MARZANADEBELO"));
        form.setVariable(var::NapisMarze, QStringLiteral("Zadnja VP marža:"));
    }
}

void showSerialButton(FormController& form)
{
    shell::showSerialButton(form, receiptline::kSerialButton);
}

void showReturnDate(FormController& form)
{
    if (isReturnLine(form))
        return;
    const bool on = form.state().value(var::BB).toString() == u"1";
    form.setHidden(form.fieldIndex(var::DatumVracilaBB), !on);
}

// --- the product ------------------------------------------------------------------------

// The product in the ARTIKLI buffer is the line's.
// The product's code, name, unit and VAT code on the line; false when a code record
// could not be read (told): the line keeps its values, the code stays to be taken again.
bool takeProduct(FormController& form)
{
    Record& l = shell::formLine(form);
    const Record& product = form.record(u"ARTIKLI");
    const int failures = platform::ui::lookupFailures(form);
    (void)readVat(form);  // a failure is counted below
    (void)shell::readFormProductUnit(form);
    if (platform::ui::lookupFailures(form) != failures)
        return false;
    l.setText(u"EAN", product.text(u"EAN"));
    l.setText(u"NAZIV", product.text(u"NAZIV"));
    l.setText(u"NAZIVEM", form.record(u"SFEM").text(u"NAZIVEM"));
    l.setInteger(u"SIFRADDV", product.integer(u"DAVEK"));
    l.setDecimal(u"STOPNJADDV", form.record(u"SFDDV").decimal(u"STOPNJADDV"));
    return true;
}

void productChosen(FormController& form)
{
    if (!takeProduct(form))
        return;
    Record& l = shell::formLine(form);
    const Record& product = form.record(u"ARTIKLI");
    l.setDecimal(u"PRODAJNACENABREZDDV", product.decimal(u"CENABREZDDV"));
    l.setDecimal(u"PRODAJNACENAZDDV", product.decimal(u"CENAZDDV"));
    showSerialButton(form);
    readStock(form);
    recalculate(form);
    form.setFocus(form.fieldIndex("DOKPROME:KOLICINA"));
}

const WindowProcedure* procedure(const QString& name)
{
    return shell::windowProcedure(name);
}

// BrowseARTIKLI; true when it has answered with a product already. `keepOnCancel`: a
// cancel leaves the line as it was (F4), else the focus goes back to the code.
bool pickProduct(FormController& form, bool keepOnCancel)
{
    if (!procedure(receiptline::kProductPicker))
        return shell::pickFormProduct(form, receiptline::kProductPicker, productChosen);
    Session& s = session(form);
    if (s.settings.podgrupaDobavitelj)
        shell::globals().IzbraniDobavitelj = s.call.dobavitelj;  // the receipt's supplier, read as the list opens
    shell::ProductTaken cancelled;
    if (keepOnCancel)
        cancelled = [before = shell::formLine(form).text(u"EAN")](FormController& f) {
            (void)shell::readFormProduct(f, before, Report::Quiet);  // shown
        };
    return shell::pickFormProduct(form, receiptline::kProductPicker, productChosen, cancelled);
}

bool eanAccepted(FormController& form)
{
    return shell::newLineCodeAccepted(form, productChosen, [](FormController& f) { return pickProduct(f, false); });
}

void eanButton(FormController& form, int)
{
    (void)pickProduct(form, true);
}

// "Izdelki po skupini   [F9]" (a new return line): the product picked among a group's
// takes the line; its sale prices only where the line has none yet.
void groupPick(FormController& form)
{
    shell::pickFromGroup(form,
                         {.picker = returnline::kGroupPicker,
                          .answer = products::kChosenCode,
                          .bufferWhenNoCode = false,
                          .focusOnAnswer = QStringLiteral("DOKPROME:EAN"),
                          .focusOnChoice = QStringLiteral("DOKPROME:KOLICINA")},
                         shell::isNewLine(form), [](FormController& f) {
                             if (!takeProduct(f))
                                 return;
                             Record& l = shell::formLine(f);
                             const Record& product = f.record(u"ARTIKLI");
                             if (l.decimal(u"PRODAJNACENABREZDDV").isZero()) {
                                 l.setDecimal(u"PRODAJNACENABREZDDV", product.decimal(u"CENABREZDDV"));
                                 l.setDecimal(u"PRODAJNACENAZDDV", product.decimal(u"CENAZDDV"));
                             }
                             showSerialButton(f);
                             readStock(f);
                         });
}

// --- quantity, price, discount ------------------------------------------------------------

void quantitySelected(FormController& form)
{
    Session& s = session(form);
    const Record& l = shell::formLine(form);
    if (l.text(u"EAN").trimmed().isEmpty()) {
        QApplication::beep();
        form.setFocus(form.fieldIndex("DOKPROME:EAN"));
        return;
    }
    s.chosenProduct = form.record(u"ARTIKLI").text(u"EAN");
    showSerialButton(form);
    readStock(form);
}

bool quantityAccepted(FormController& form)
{
    Record& l = shell::formLine(form);
    if (!form.acceptingAll() && isReturnLine(form)) {
        const Session& s = session(form);
        const QuantityCheck c = checkReturnQuantity(l.decimal(u"KOLICINA"), s.zaloga, s.returnedBefore);
        l.setDecimal(u"KOLICINA", c.quantity);
        if (!c.title.isEmpty())
            platform::showMessage(c.title, c.text, platform::MessageIcon::Information, {}, 1, window(form));
    } else if (!form.acceptingAll()) {
        const QuantityCheck c = checkQuantity(l.decimal(u"KOLICINA"), session(form).zaloga, isTransferKind(form));
        l.setDecimal(u"KOLICINA", c.quantity);
        if (!c.title.isEmpty())
            lineWarn(form, c.title, c.text);
    }
    l.setText(u"PROMETNAZALOGO", session(form).call.prometNaZalogo);
    if (!l.decimal(u"KOLICINA").isZero())
        recalculate(form);
    return true;
}

void priceWarningsShown(FormController& form)
{
    const Record& l = shell::formLine(form);
    shell::warnPrices(form, shell::formDecimal(form, receiptline::kNovaMarza), shell::formDecimal(form, receiptline::kNetoNabavnaCena),
                      l.decimal(u"PRODAJNACENABREZDDV"),
                      isReturnLine(form) ? Decimal() : session(form).settings.mejnaMarza, shell::LineWarningLook{});
}

void priceSelected(FormController& form)
{
    Record& l = shell::formLine(form);
    if (l.decimal(u"KOLICINA").isZero()) {
        QApplication::beep();
        form.setFocus(form.fieldIndex("DOKPROME:KOLICINA"));
        return;
    }
    if (l.decimal(u"NABAVNACENA").isZero()) {
        if (session(form).settings.nabavnaEnakaProdajni == u"D")
            l.setDecimal(u"NABAVNACENA", form.record(u"ARTIKLI").decimal(u"CENABREZDDV"));
        else if (isTransferKind(form))
            l.setDecimal(u"NABAVNACENA", session(form).zadnjaNabCena);
    }
    form.markChanged(form.fieldIndex("DOKPROME:NABAVNACENA"));  // leaving it always accepts it
}

// The price or the discount left: a refused value is told and keeps the focus, else the
// figures follow with their warnings.
bool priceFigureAccepted(FormController& form, bool refused, const QString& refusal, const char* field)
{
    if (refused) {
        lineWarn(form, receiptline::kWarningTitle, refusal, {QStringLiteral("ZAPRI")});
        form.setFocus(form.fieldIndex(field));
        return false;
    }
    recalculate(form);
    priceWarningsShown(form);
    return true;
}

bool priceAccepted(FormController& form)
{
    return priceFigureAccepted(form, shell::priceRefused(shell::formLine(form).decimal(u"NABAVNACENA")),
                               receiptline::kNegativePrice, "DOKPROME:NABAVNACENA");
}

void discountSelected(FormController& form)
{
    Record& l = shell::formLine(form);
    const auto& header = session(form).header;
    if (shell::isNewLine(form) && header && !header->decimal(u"POPUSTODSTOTEK").isZero())
        l.setDecimal(u"POPUSTIRABATI", header->decimal(u"POPUSTODSTOTEK"));
    form.markChanged(form.fieldIndex("DOKPROME:POPUSTIRABATI"));
}

bool discountAccepted(FormController& form)
{
    return priceFigureAccepted(form, shell::discountRefused(shell::formLine(form).decimal(u"POPUSTIRABATI")),
                               receiptline::kDiscountOver100, "DOKPROME:POPUSTIRABATI");
}

// "Stalna cena:": that field alone written on the product read again, at once.
bool fixedPriceAccepted(FormController& form)
{
    FileAccess& products = *form.file(u"ARTIKLI");
    const QString ean = products.record().text(u"EAN");
    if (ean.trimmed().isEmpty())
        return true;
    const Decimal wanted = products.record().decimal(u"STALNACENASIT");
    const FileAccess::SavedBuffer shown = products.saveBuffer();
    DataContext::Transaction tx(form.context().data());
    if (!tx.ok()) {
        platform::data::showFileMessage(FileMessage::UpdateError, {products.name(), tx.error().errorText(), {}, {}});
        return true;
    }
    products.record().clear();
    products.record().setText(u"EAN", ean);
    Status s = products.fetch(u"ARTIKLI:SIFRAKLJUC", Report::Quiet);
    if (s == Status::Ok && products.record().decimal(u"STALNACENASIT") == wanted) {
        tx.rollback();
        return true;  // nothing to write
    }
    if (s == Status::Ok) {
        products.record().setDecimal(u"STALNACENASIT", wanted);
        s = products.update(platform::data::OnChanged::KeepBuffer, Report::Quiet);
    }
    if (s == Status::Ok && tx.commit())
        return true;
    const FileError error = s == Status::Ok ? tx.error() : failureOf(products);
    tx.rollback();
    products.restoreBuffer(shown);
    platform::data::showFileMessage(FileMessage::UpdateError, {products.name(), error.errorText(), {}, {}});
    return true;
}

bool buyBackAccepted(FormController& form)
{
    if (isReturnLine(form))
        return true;
    showReturnDate(form);
    if (!form.acceptingAll() && form.state().value(var::BB).toString() == u"1")
        form.setFocus(form.fieldIndex(var::DatumVracilaBB));
    return true;
}

bool returnDateAccepted(FormController& form)
{
    const auto day = wholeNumber(form, var::DatumVracilaBB);
    if (!form.acceptingAll() && day > 0 && day <= platform::today())
        lineWarn(form, receiptline::kWarningTitle, receiptline::kReturnDate);
    return true;
}

void lineFieldSelected(FormController& form, int index)
{
    if (index == form.fieldIndex("DOKPROME:KOLICINA"))
        quantitySelected(form);
    else if (index == form.fieldIndex("DOKPROME:NABAVNACENA"))
        priceSelected(form);
    else if (index == form.fieldIndex("DOKPROME:POPUSTIRABATI"))
        discountSelected(form);
}

// "V redu" with the purchase price 0 sends the focus to the price (reached or pressed);
// a return may give goods back at no price.
bool priceMissing(FormController& form)
{
    if (!form.isEditing() || isReturnLine(form) || !shell::formLine(form).decimal(u"NABAVNACENA").isZero())
        return false;
    form.setFocus(form.fieldIndex("DOKPROME:NABAVNACENA"));
    return true;
}

void okSelected(FormController& form)
{
    (void)priceMissing(form);
}

bool lineBeforeWrite(FormController& form)
{
    if (priceMissing(form))
        return false;
    Record& l = shell::formLine(form);
    l.setInteger(u"ZAKLJUCENANABAVA", 0);
    if (l.text(u"BLAGOALISTORITEV").trimmed().isEmpty())
        l.setText(u"BLAGOALISTORITEV", QStringLiteral("B"));
    return true;
}

// --- the calculation (F10) and serial numbers (F7) ------------------------------------

// Reaching the calculation (Tab, a click, F10): a retail warehouse's product with stock
// keeps its prices unless the wholesale calculation serves retail too; the focus goes to
// "V redu".
platform::ui::ButtonCheck calculationCheck(FormController& form)
{
    const Session& s = session(form);
    if (form.isEditing() && warehouseType(form) == u"M" && !s.zaloga.isZero() &&
        (s.vracilo || s.settings.kalkulacijaVP == u"N")) {
        lineWarn(form, receiptline::kWarningTitle, receiptline::kRetailWithStock);
        form.focusOk();
        return platform::ui::ButtonCheck::Refused;
    }
    return platform::ui::ButtonCheck::Passes;
}

void calculation(FormController& form)
{
    if (!form.isEditing())
        return;
    Session& s = session(form);
    const QString type = warehouseType(form);
    if (type != u"M" && type != u"V")
        return;
    if (shell::readFormProduct(form, shell::formLine(form).text(u"EAN")) != platform::ui::Lookup::Found)
        return;  // a failed read is told
    // The product's own VAT record, read for this request whatever another list read.
    PurchaseCalcRequest request = PurchaseCalcRequest::forProduct(form.context().data(), form.record(u"ARTIKLI"));
    request.netoNabavnaCena = shell::formDecimal(form, receiptline::kNetoNabavnaCena);
    request.zadnjaNabCena = s.zadnjaNabCena;
    request.marza = shell::formDecimal(form, receiptline::kNovaMarza);
    const bool retail = type == u"M";
    runCalculation(form.context(), retail ? CalculationWindow::Retail : CalculationWindow::Wholesale, request,
                   toOpenForm<const PurchaseCalcAnswer&>(
                       form, [retail, ean = request.ean](FormController& f, const PurchaseCalcAnswer& a) {
                           Session& again = session(f);
                           if (a.confirmed) {
                               if (again.vracilo)
                                   platform::showMessage(receiptline::kInfoTitle, returnline::kCalculationTaken,
                                                         platform::MessageIcon::Information, {}, 1, window(f));
                               again.calculation = a;
                               again.calculatedRetail = retail;
                               again.calculatedFor = ean;
                               Record& l = shell::formLine(f);
                               l.setDecimal(u"PRODAJNACENABREZDDV", a.cenaBrezDdv);
                               l.setDecimal(u"PRODAJNACENAZDDV", a.cenaZDdv);
                               f.setVariable(receiptline::kNovaMarza, a.marza);
                           } else if (a.cancelled) {
                               again.calculation.reset();  // a cancel drops an earlier calculation too
                           }
                           f.focusOk();
                       }));
}

void serialNumbers(FormController& form)
{
    const auto& header = session(form).header;
    const platform::DayNumber date =
        header ? static_cast<platform::DayNumber>(header->integer(u"DATUMDOKUMENTA")) : platform::kNoDate;
    if (isReturnLine(form))
        stock::openLineSerials(form, date, stock::SerialAmounts::Returned);
    else
        stock::openLineSerials(form, date);
}

// --- opening ---------------------------------------------------------------------------

void lineOpening(FormController& form)
{
    Session& s = session(form);
    Record& l = shell::formLine(form);
    shell::readFormWarehouseAndKind(form);
    shell::zeroStockFigures(form);
    form.setVariable(receiptline::kNovaMarza, Decimal());
    form.setVariable(receiptline::kSedanjaMarza, Decimal());
    form.setVariable(var::NapisMarze, s.vracilo ? kReturnMarginPrompt : kMarginPrompt);
    if (!s.vracilo) {
        form.state()[var::BB] = QStringLiteral("0");
        form.setVariable(var::DatumVracilaBB, std::int64_t{0});
    }
    s.returnedBefore = shell::isNewLine(form) ? Decimal() : -l.decimal(u"KOLICINA");

    if (!shell::isNewLine(form)) {
        // Shown as the form opens: a failed read shows blank.
        (void)shell::readFormProduct(form, l.text(u"EAN"), Report::Quiet);
        s.chosenProduct = form.record(u"ARTIKLI").text(u"EAN");  // as the quantity, where the focus starts
        (void)shell::readFormProductUnit(form, Report::Quiet);
        readStock(form);
        form.setDisabled(form.fieldIndex("DOKPROME:EAN"), true);
    } else {
        form.record(u"ARTIKLI").clear();
    }
    l.setText(u"OZNAKADOKUMENTA", shell::marks::kReceipt);
    if (s.header)
        l.setInteger(u"DATUMDOKUMENTA", s.header->integer(u"DATUMDOKUMENTA"));
    if (!shell::isNewLine(form) && !l.decimal(u"KOLICINA").isZero())
        recalculate(form);
    // The posting's files are opened now: no file opens inside its transaction.
    s.posting = std::make_unique<stock::KnjizenjeZaloge>(form.context().data());
    s.posting->holdMessages(true);
    (void)s.posting->open();  // one that cannot be opened is reported when the line is written
    for (const char* use : {"LOC:NAPISMARZE", "LOC:SEDANJAMARZA", "LOC:NOVAMARZA"})
        form.setHidden(form.fieldIndex(use), !s.settings.prikazMarze);
    showSerialButton(form);
    showReturnDate(form);
    if (form.request() == Request::Delete)
        QApplication::beep();
    if (form.request() == Request::Change)
        form.setFocus(form.fieldIndex("DOKPROME:KOLICINA"));
}

// --- completion ------------------------------------------------------------------------

// The completion in the form's write transaction: the line with everything that belongs
// to it (ReceiptLineWrite); what it has to show comes once the transaction has ended, its
// notices once the line stands (lineAfterWrite).
Status writeLine(FormController& form, FormWrite what)
{
    Session& s = session(form);
    ReceiptLineWrite::Input in;
    in.call = s.call;
    in.vracilo = s.vracilo;
    in.openedHeader = s.header;
    in.calculation = s.calculation;
    in.calculatedRetail = s.calculatedRetail;
    in.calculatedFor = s.calculatedFor;
    in.chosenProduct = s.chosenProduct;
    in.alsoRetail = s.settings.kalkulacijaVP == u"D";
    in.buyBack = form.state().value(var::BB).toString() == u"1";
    in.datumVracilaBB = wholeNumber(form, var::DatumVracilaBB);
    in.danes = shell::globals().DANES;
    in.window = window(form);
    const stock::PostingRequest request = what == FormWrite::Insert   ? stock::PostingRequest::Add
                                          : what == FormWrite::Change ? stock::PostingRequest::Change
                                                                      : stock::PostingRequest::Delete;
    ReceiptLineWrite::Result r = ReceiptLineWrite(form.context().data(), *s.posting).write(request, in);
    form.afterTransaction(r.afterTransaction);
    if (r.changedMeanwhile) {
        // Changed by another station meanwhile: the form shows the stored line once the
        // transaction has ended.
        form.afterTransaction([&form, version = *r.changedMeanwhile] {
            if (form.file().reget(Report::Quiet) == Status::Ok && form.file().saveBuffer().version != version) {
                recalculate(form);
                form.redisplay();
            }
        });
    }
    s.notices = std::move(r.notices);
    return r.status;
}

void lineAfterWrite(FormController& form)
{
    (void)std::exchange(session(form).notices, {}).run();
}

FieldCheck check(bool (*f)(FormController&))
{
    return [f](FormController& form) { return f(form); };
}

}  // namespace

// --- the declaration ---------------------------------------------------------------------

namespace {

// The prompts that differ between the receipt's form and the return's.
struct Prompts {
    const char* warehouse;
    const char* document;
    const char* line;
    const char* salePrice;
    const char* vat;
    const char* ordered;
    const char* price;
    const char* discount;
    const char* netValue;
};
constexpr Prompts kReceiptPrompts{
    "Šifra in naziv skladišča:", "Dokument:",      "Postavka:",     "Prod. cena brez DDV:",
    "Šifra in stopnja DDV:",     "Naroč. zaloga:", "Nabavna cena:", "Popust:",
    "Neto nab. vred.:"};
constexpr Prompts kReturnPrompts{
    "Skladišče:",       "Štev. dok.:",           "Št.postav.:",       "Prod.cena brez DDV:", "Šifra DDV:",
    "Naročena zaloga:", "Nabavna cena izdelka:", "Popusti - rabati:", "Neto nab. vrednost :"};

// The receipt's form, or (`vracilo`) the return's: its own names, prompts, required
// names and keys, no buy-back fields.
FormDeclaration lineFormDeclaration(bool vracilo)
{
    using platform::ui::checkField;
    using platform::ui::entryField;
    {
        const Prompts& p = vracilo ? kReturnPrompts : kReceiptPrompts;
        // The return's form also requires the names shown beside the warehouse, the kind
        // and the product, and checks them although they are only shown.
        const auto named = [vracilo](FormField f, const char* prompt, const char* control) {
            return vracilo ? std::move(f).asRequiredShown(QString::fromUtf8(prompt), QString::fromUtf8(control))
                           : std::move(f);
        };
        FormDeclaration d;
        d.procedure = vracilo ? returnline::kProcedure : receiptline::kProcedure;
        d.file = QStringLiteral("DOKPROME");
        d.otherFiles = {QStringLiteral("ARTIKLI"), QStringLiteral("SFDDV"),     QStringLiteral("SFEM"),
                        QStringLiteral("ZALOGA"),  QStringLiteral("SFENOTE"),   QStringLiteral("SFVRPROM"),
                        QStringLiteral("ARTBB"),   QStringLiteral("ADOKPROME"), QStringLiteral("ADOKUMENT"),
                        QStringLiteral("SNSTEV"),  QStringLiteral("SPRECEN")};
        d.title = vracilo ? returnline::kTitle : receiptline::kTitle;
        d.caption = [title = d.title](const FormController& f) {
            return f.request() == Request::Delete ? receiptline::kDeleteTitle : title;
        };
        d.tab = QStringLiteral(" PODATKI ");
        d.modes.view = QStringLiteral("Pregled zapisa");
        d.opensForDelete = true;
        d.fields = {
            shownField("DOKPROME:ENOTA", p.warehouse, "@n3")
                .asRequired(QStringLiteral("Skladišče"), QStringLiteral("DOKPROME:Enota"))
                .withRecall(),
            named(shownField("SFENOTE:NAZIV", "").besidePrevious(), "Naziv", "SFENOTE:Naziv"),
            shownField("LOC:TIPSKLADISCA", "").besidePrevious(),
            shownField("DOKPROME:VRSTAPROMETA", "Vrsta prometa:", "@n3")
                .asRequired(QStringLiteral("Vrsta prometa"), QStringLiteral("DOKPROME:VrstaPrometa"))
                .withRecall(),
            named(shownField("SFVRPROM:OPISPROMETA", "").besidePrevious(), "Opis prometa", "SFVRPROM:OpisPrometa"),
            shownField("DOKPROME:STEVILKADOKUMENTA", p.document, "@n9")
                .asRequired(QStringLiteral("Številka dokumenta"), QStringLiteral("DOKPROME:StevilkaDokumenta"))
                .withRecall(),
            shownField("DOKPROME:POSTAVKADOKUMENTA", p.line, "@n5")
                .asRequired(QStringLiteral("Zap.št.postavke"), QStringLiteral("DOKPROME:PostavkaDokumenta"))
                .withRecall(),
            entryField(QStringLiteral("DOKPROME:EAN"), QStringLiteral("Koda izdelka (EAN):"), QStringLiteral("@s13"))
                .asRequired(QStringLiteral("Koda izdelka (EAN)"), QStringLiteral("DOKPROME:EAN"))
                .withRecall()
                .checkedBy(check(eanAccepted))
                .withButton(
                    QStringLiteral("F4"), eanButton, QStringLiteral("Izbor izdelka"),
                    [](const FormController& f) {
                        return f.request() == Request::Insert && procedure(receiptline::kProductPicker);
                    },
                    Qt::Key_F4),
            named(shownField("DOKPROME:NAZIV", "Naziv izdelka", "@s60").withRecall(), "Naziv izdelka",
                  "DOKPROME:Naziv"),
            shownField("DOKPROME:PRODAJNACENABREZDDV", p.salePrice, "@n-15.4").withRecall(),
            shownField("DOKPROME:SIFRADDV", p.vat, "@n3")
                .asRequired(QStringLiteral("Šifra DDV"), QStringLiteral("DOKPROME:SifraDDV"))
                .withRecall(),
            shownField("DOKPROME:STOPNJADDV", "", "@n6.2~ %~").besidePrevious().withRecall(),
            shownField("DOKPROME:PRODAJNACENAZDDV", "Prodajna cena z DDV:", "@n-15.4").withRecall(),
            shownField(shell::handover::TRENUTNAZALOGAIZDELKA, "Trenutna zaloga:", "@n-14.3"),
            shownField("SFEM:NAZIVEM", "").besidePrevious(),
            shownField(shell::handover::TRENUTNANAROCENAZALOGA, p.ordered, "@n-14.3"),
            entryField(QStringLiteral("DOKPROME:KOLICINA"), QStringLiteral("Količina:"), QStringLiteral("@n-12.3"))
                .asRequired(QStringLiteral("Količina"), QStringLiteral("DOKPROME:Kolicina"))
                .withRecall()
                .checkedBy(check(quantityAccepted)),
            shownField("DOKPROME:NAZIVEM", "").besidePrevious().withRecall(),
            shownField(shell::handover::ZADNJANABCENA, "Zadnja nab. cena:", "@n-15.4"),
            entryField(QStringLiteral("DOKPROME:NABAVNACENA"), QString::fromUtf8(p.price), QStringLiteral("@n-15.4"))
                .withRecall()
                .checkedBy(check(priceAccepted)),
            entryField(QStringLiteral("DOKPROME:POPUSTIRABATI"), QString::fromUtf8(p.discount),
                       QStringLiteral("@n-7.2~ %~"))
                .withRecall()
                .checkedBy(check(discountAccepted)),
            shownField("LOC:NETONABAVNACENA", "Neto nab. cena:", "@n-15.4"),
            shownField("LOC:NETONABVREDNOST", p.netValue, "@n-15.4"),
            // The margins: the receipt's on one row behind its prompt, the return's each
            // with its own ("Zadnja marža:" names the warehouse type once it is known).
            shownField("LOC:NAPISMARZE", ""),
            shownField("LOC:SEDANJAMARZA", "", "@n-10.2~%~").besidePrevious(),
            vracilo ? shownField("LOC:NOVAMARZA", "Nova marža:", "@n-10.2~%~")
                    : shownField("LOC:NOVAMARZA", "", "@n-10.2~%~").besidePrevious(),
            entryField(QStringLiteral("ARTIKLI:STALNACENASIT"), QStringLiteral("Stalna cena:"),
                       QStringLiteral("@n-15.4"))
                .checkedBy(check(fixedPriceAccepted)),
        };
        if (!vracilo) {
            d.fields.push_back(checkField(QStringLiteral("LOC:BB"), QStringLiteral("  Izdelek nabavljen po sistemu BB"))
                                   .checkedBy(check(buyBackAccepted)));
            d.fields.push_back(entryField(QStringLiteral("LOC:DATUMVRACILABB"),
                                          QStringLiteral("Predvideni datum vračila:"), QStringLiteral("@d6.b"))
                                   .checkedBy(check(returnDateAccepted)));
        }
        d.firstField = 7;  // the product code
        d.buttons = {
            FormButton{.caption = vracilo ? returnline::kCalculationButton : receiptline::kCalculationButton,
                       .tip = QStringLiteral("Kalkulacija prodajnih cen"),
                       .key = vracilo ? Qt::Key_F8 : Qt::Key_F10,
                       .action = calculation,
                       .enabled = [](const FormController& f) { return f.isEditing(); },
                       .check = calculationCheck},
            FormButton{.caption = receiptline::kSerialButton,
                       .tip = QStringLiteral("Vnos serijskih številk"),
                       .key = Qt::Key_F7,
                       .action = serialNumbers,
                       .enabled =
                           [](const FormController& f) {
                               return f.request() != Request::View && procedure(receiptline::kSerialNumbers);
                           }},
        };
        if (vracilo)
            d.buttons.push_back(FormButton{.caption = returnline::kGroupButton,
                                           .tip = QStringLiteral("Izbor izdelka po skupini"),
                                           .key = Qt::Key_F9,
                                           .action = groupPick,
                                           .enabled = [](const FormController& f) {
                                               return f.request() == Request::Insert &&
                                                      procedure(returnline::kGroupPicker);
                                           }});
        d.opening = lineOpening;
        d.fieldSelected = lineFieldSelected;
        d.okSelected = okSelected;
        d.beforeWrite = lineBeforeWrite;
        d.writeStep = writeLine;
        d.afterWrite = lineAfterWrite;
        return shell::lineFormWithSessions(std::move(d), receiptLineSessions, stock::writeWithLineSerials);
    }
}

}  // namespace

const FormDeclaration& updateDOKPROMENabave1Form()
{
    static const FormDeclaration form = lineFormDeclaration(false);
    return form;
}

const FormDeclaration& updateDOKPROMEVraciloForm()
{
    static const FormDeclaration form = lineFormDeclaration(true);
    return form;
}

// --- the window procedure ---------------------------------------------------------------

namespace {

// The receipt and the list's context of the call: by value from the caller, else (a
// change, view or delete) the receipt of the line in the DOKPROME buffer with the stock
// sign of its kind and, in the supplier mode, its supplier.
std::optional<ReceiptLineCall> callOf(WindowContext& context, Request request)
{
    const auto call = ReceiptLineCall::from(context.values);
    ReceiptLineCall::forget(context.values);  // the values hold for one call
    if (call)
        return call;
    if (request == Request::Insert)
        return std::nullopt;
    DataContext& data = context.data();
    ReceiptLineCall c;
    c.receipt = stock::DocumentId::of(data.file(u"DOKPROME")->record());
    const auto kind = shell::readAside(*data.file(u"SFVRPROM"), u"SFVRPROM:PRIMARYKEY", [&c](Record& r) {
        r.setText(u"VRSTAPRODAJE", c.receipt.vrstaProdaje);
        r.setText(u"OZNAKADOKUMENTA", c.receipt.oznakaDokumenta);
        r.setInteger(u"VRSTAPROMETA", c.receipt.vrstaPrometa);
    });
    c.prometNaZalogo = kind ? kind->text(u"PROMETNAZALOGO") : QString();
    return c;
}

// A new line of the receipt in the DOKPROME buffer: the one the caller reserved for it
// when it is the receipt's, else primed and reserved here.
bool primeNewLine(WindowContext& context, const ReceiptLineCall& call, bool& opened)
{
    FileAccess& lines = *context.data().file(u"DOKPROME");
    if (lines.open() != Status::Ok)
        return false;
    opened = true;
    if (!shell::primeDocumentLine(
            context.data(), u"DOKPROME", [&call](Record& l) { call.receipt.setInto(l); },
            [&call](const Record& l) { return sameDocument(stock::DocumentId::of(l), call.receipt); }))
        return false;
    Record& l = lines.record();
    const auto number = l.integer(u"POSTAVKADOKUMENTA");
    call.receipt.setInto(l);
    l.setInteger(u"POSTAVKADOKUMENTA", number);
    shell::blankNewLine(l);
    return true;
}

void cancelReserved(WindowContext& context, Request request)
{
    if (request == Request::Insert)
        shell::giveBackReserved(context.data(), u"DOKPROME");
}

}  // namespace

namespace {

void openLineForm(WindowContext& context, Request request, Continuation done, bool vracilo)
{
    const std::optional<ReceiptLineCall> handed = callOf(context, request);
    const auto answer = [&context, &done](Response r) { shell::answerCall(context, done, r); };
    if (!handed) {
        cancelReserved(context, Request::Insert);
        return answer(Response::Cancelled);
    }
    ReceiptLineCall call = *handed;
    call.receipt.oznakaDokumenta = shell::marks::kReceipt;
    DataContext& data = context.data();
    const auto header = shell::readAside(*data.file(u"ADOKUMENT"), u"ADOKUMENT:ENOTASTEVILKAKLJUC",
                                         [&call](Record& r) { call.receipt.setInto(r); });
    if (!header) {
        cancelReserved(context, request);
        return answer(Response::Cancelled);
    }
    if (!handed->dobavitelj && shell::globals().PodgrupaDobavitelj != 0)
        call.dobavitelj = static_cast<std::uint32_t>(header->integer(u"PARTNER"));
    // A receipt within its warehouse's closed period is not opened for any request.
    // A closed return still opens for viewing.
    if (codelists::inClosedPeriod(data, call.receipt.enota, header->day(u"DATUMDOKUMENTA")) &&
        !(vracilo && request == Request::View)) {
        platform::showMessage(vracilo ? QString() : receiptline::kClosedTitle, receiptline::kClosed,
                              platform::MessageIcon::Exclamation, {}, 1, context.window);
        cancelReserved(context, request);
        return answer(Response::Cancelled);
    }
    bool opened = false;
    if (!shell::newLinePrimed(data, request, opened, [&](bool& o) { return primeNewLine(context, call, o); }))
        return answer(Response::Cancelled);
    Session& s = shell::startLineSession(receiptLineSessions, context, call, header, opened);
    s.vracilo = vracilo;
    s.settings = Settings::read();
    context.zahtevaOkna = request;
    platform::ui::openForm(vracilo ? updateDOKPROMEVraciloForm() : updateDOKPROMENabave1Form(), context, request,
                           std::move(done));
}

}  // namespace

void UpdateDOKPROMENabave1(WindowContext& context, Request request, Continuation done)
{
    openLineForm(context, request, std::move(done), false);
}

void UpdateDOKPROMEVracilo(WindowContext& context, Request request, Continuation done)
{
    openLineForm(context, request, std::move(done), true);
}

void installReturnLineForm()
{
    shell::installWindowProcedure(returnline::kProcedure, UpdateDOKPROMEVracilo);
}

void installReceiptLineForm()
{
    shell::installWindowProcedure(receiptline::kProcedure, UpdateDOKPROMENabave1);
}

}  // namespace purchasing
