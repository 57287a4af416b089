/*
 * Runs the entry form for one line of a delivery note, from the call by another window to the
 * write of the line together with its stock. UpdateDOKPROMEDobavnica works out which note is
 * meant, turns the call away when its header cannot be read or is already invoiced, primes a new
 * line, starts a session and opens the declared form. While the form is open, its field hooks pass
 * values on through the line record, the lookup buffers (above all SFDDV) and the Session kept per
 * window context. Choosing a product sets VAT code, unit, prices and stock figures; later fields
 * recompute amounts and give warnings. The order matters throughout: the VAT record is read before
 * the reverse charge, and the stock before any pricing at cost.
 */
#include "delivery/notelineform.h"

#include <memory>
#include <optional>
#include <utility>

#include <QApplication>

#include "codelists/vatrates.h"
#include "delivery/notelinewrite.h"
#include "invoices/amounts.h"
#include "platform/core/dates.h"
#include "platform/data/context.h"
#include "platform/services/messages.h"
#include "platform/ui/formcalls.h"
#include "platform/ui/list.h"
#include "shell/handover.h"
#include "shell/lineformrecords.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"
#include "stock/lineformsession.h"
#include "stock/lineserials.h"
#include "stock/stocklookup.h"
#include "stock/stockposting.h"

namespace delivery {

using namespace shell::documentformnames;

// The VAT code picker and what the form says when the code list has no 0 % rate.
namespace lineform {
const QString kVatPicker = QStringLiteral("BrowseSFDDV");
const QString kNoZeroRate = QStringLiteral(" V šifrant DDV morate najprej vnesti šifro s stopnjo 0% !");
}  // namespace lineform

// --- the call ---------------------------------------------------------------------------

namespace {

namespace key {
const QString Prefix = QStringLiteral("Dobavnica:");
// The note's number within the document context of the caller's values.
const QString NoteNumber = QStringLiteral("DOK:STEVILKADOKUMENTA");
}  // namespace key

// Writing, reading and forgetting the call build their keys here, so the three agree on the
// prefix.
QString noteCallKey(QStringView name)
{
    return shell::callKey(key::Prefix, name);
}

}  // namespace

// Hands the call over by value, so the form does not depend on what the shared record buffers hold
// by the time it opens. Four context fields (vrstaProdaje, oznakaDokumenta, vrstaPrometa, enota)
// are not written separately, because from() takes them out of the note again.
void LineFormCall::copyInto(QVariantMap& values) const
{
    shell::putCalledDocument(values, key::Prefix, note, &NoteId::stevilkaDokumenta);
    values[noteCallKey(u"PrometNaZalogo")] = context.prometNaZalogo;
    values[noteCallKey(u"SifraKalo")] = uint{context.sifraKalo};
    values[noteCallKey(u"VrstaPrometaLP")] = uint{context.vrstaPrometaLP};
    // Stored as 1 or 0 and read back in from() as "not 0".
    values[noteCallKey(u"LastnaPoraba")] = context.lastnaPoraba ? 1 : 0;
    values[noteCallKey(u"ZakljucenoDoDatuma")] = context.zakljucenoDoDatuma;
}

void LineFormCall::forget(QVariantMap& values)
{
    // The names must match the ones written by copyInto(). A key added there but not here would
    // stay in the caller's values after the call has ended.
    shell::forgetCall(values, key::Prefix,
                      {u"PrometNaZalogo", u"SifraKalo", u"VrstaPrometaLP", u"LastnaPoraba", u"ZakljucenoDoDatuma"});
}

// Gives a call only when the values carry a note. Once they do, a missing context key is not an
// error: QVariant's conversions turn it into an empty text, 0 or false.
std::optional<LineFormCall> LineFormCall::from(const QVariantMap& values)
{
    const auto note = shell::calledDocument(values, key::Prefix, &NoteId::stevilkaDokumenta);
    if (!note)
        return std::nullopt;
    LineFormCall c;
    c.note = *note;
    // These four are part of the note's identity, so they are copied from it and cannot differ
    // between the note and its context.
    c.context.vrstaProdaje = c.note.vrstaProdaje;
    c.context.oznakaDokumenta = c.note.oznakaDokumenta;
    c.context.vrstaPrometa = c.note.vrstaPrometa;
    c.context.enota = c.note.enota;
    c.context.prometNaZalogo = values.value(noteCallKey(u"PrometNaZalogo")).toString();
    // Written as a plain unsigned number, so it is narrowed back to the 16 bits of the field.
    c.context.sifraKalo = static_cast<std::uint16_t>(values.value(noteCallKey(u"SifraKalo")).toUInt());
    c.context.vrstaPrometaLP = static_cast<std::uint16_t>(values.value(noteCallKey(u"VrstaPrometaLP")).toUInt());
    c.context.lastnaPoraba = values.value(noteCallKey(u"LastnaPoraba")).toInt() != 0;
    c.context.zakljucenoDoDatuma = values.value(noteCallKey(u"ZakljucenoDoDatuma")).toInt();
    return c;
}

// --- the rules ---------------------------------------------------------------------------

namespace {

QString amount2(const Decimal& d) { return QString::fromStdString(d.toString(2)); }

// The flag only picks the wording for the discount field or for the later places. The discount is
// printed without decimals and both amounts with two.
QString discountText(bool fromDiscountField, const Decimal& cost, const Decimal& discount, const Decimal& price)
{
    return (fromDiscountField ? QStringLiteral(" Prodajate pod ceno ... PREVELIK POPUST ?|| Povprečna nabavna cena: ")
                              : QStringLiteral(" Prodajate pod ceno ... PREVELIK POPUST ?!| Povprečna nabavna cena: ")) +
           amount2(cost) + QStringLiteral(" EUR| Popust: ") + QString::fromStdString(discount.toString(0)) +
           QStringLiteral(" %| Cena na drobno brez DDV: ") + amount2(price) + QStringLiteral(" EUR");
}

QString priceText(const Decimal& cost, const Decimal& price)
{
    return QStringLiteral(" Prodajate pod ceno ... NAPAČNA CENA IZDELKA!| Povprečna nabavna cena: ") + amount2(cost) +
           QStringLiteral(" EUR| Cena na drobno brez DDV: ") + amount2(price) + QStringLiteral(" EUR");
}

}  // namespace

std::optional<BelowCostWarning> belowCostWarning(BelowCostPlace place, LineKind kind, const Decimal& price,
                                                 const Decimal& discount, const Decimal& cost)
{
    // A price equal to the cost is not below it and gives no warning.
    if (!(price < cost))
        return std::nullopt;
    const Decimal zero;
    // Strictly between 0 and 100. A discount of 100 counts as no partial discount, so an ordinary
    // line given away in full gets the price warning at the quantity and at OK, and none at the
    // discount field.
    const bool partial = discount > zero && discount < Decimal(100);
    const bool shrinkage = kind == LineKind::Shrinkage;
    switch (place) {
    case BelowCostPlace::Discount:
        // Shrinkage asks only for a discount above 0, so 100 % warns here too, unlike the other
        // kinds.
        if (shrinkage && discount > zero)
            return BelowCostWarning{QStringLiteral(" 1.OPOZORILO"), discountText(true, cost, discount, price)};
        // Own consumption is not exempt at this place; it is let off only at the quantity and at
        // OK.
        if (!shrinkage && partial)
            return BelowCostWarning{QStringLiteral("2. OPOZORILO"), discountText(true, cost, discount, price)};
        return std::nullopt;
    case BelowCostPlace::Quantity:
        if (shrinkage)
            return discount > zero
                       ? BelowCostWarning{QStringLiteral("3. OPOZORILO"), discountText(false, cost, discount, price)}
                       : BelowCostWarning{QStringLiteral("4. OPOZORILO - SPREMENITE CENO"), priceText(cost, price)};
        // The price of an own-consumption line is set from the stock's cost by quantitySelected(),
        // not by the user, so there is nothing to warn about.
        if (kind == LineKind::OwnConsumption)
            return std::nullopt;
        return partial ? BelowCostWarning{QStringLiteral("5. OPOZORILO"), discountText(false, cost, discount, price)}
                       : BelowCostWarning{QStringLiteral("6. OPOZORILO - SPREMENITE CENO"), priceText(cost, price)};
    case BelowCostPlace::Ok:
        if (shrinkage)
            return discount > zero
                       ? BelowCostWarning{QStringLiteral("7. OPOZORILO"), discountText(false, cost, discount, price)}
                       : BelowCostWarning{QStringLiteral("8. OPOZORILO - SPREMENITE CENO"), priceText(cost, price)};
        if (kind == LineKind::OwnConsumption)
            return std::nullopt;
        return partial ? BelowCostWarning{QStringLiteral("9. OPOZORILO"), discountText(false, cost, discount, price)}
                       : BelowCostWarning{QStringLiteral("10. OPOZORILO - SPREMENITE CENO"), priceText(cost, price)};
    }
    // Reached only by a place value outside the enumerators handled above.
    return std::nullopt;
}

// The part of the margin that may be given away, as a percentage of the price. With price 20, cost
// 15 and share 50 it is (20 - 15) * 50 / 20 = 12.5. A cost above the price makes the result
// negative.
Decimal specialDiscount(const Decimal& price, const Decimal& cost, const Decimal& share)
{
    // Without a price there is no percentage to form, and the division below would be by zero.
    if (price.isZero())
        return Decimal();
    return Decimal::divide((price - cost) * share, price, 2).value_or(Decimal());
}

// --- the form's own values ---------------------------------------------------------------

namespace {

// What one open line form keeps beside its record: the call, the note's header as
// stored when the form opened, the figures of the product's stock, what it remembered.
struct Session {
    LineFormCall call;
    // Empty when no header was stored; headerText() and headerInteger() then answer with an empty
    // text and 0.
    std::optional<Record> header;
    // The line's quantity before the user touched it, which checkStock() hands to the stock check
    // beside the current one.
    Decimal openingQuantity;
    Decimal openingCost;
    // 0 means that the customer's terms gave no VAT code, and the product's own code is used.
    std::uint16_t contractVat = 0;
    // Filled by quantitySelected() while there is stock, and used by lineOkSelected() to put the
    // price back before saving.
    Decimal ownConsumptionAverage;
    // The result of the last readStock(). The pricing steps work from it without reading again, so
    // readStock() has to run before them.
    stock::StockLookup stock;
    // Created and opened by lineOpening(); writeLine() dereferences it without a test, so no write
    // may come before the opening hook.
    std::unique_ptr<stock::KnjizenjeZaloge> posting;
    bool reverseRefused = false;  // the quantity's refusal was shown: its focus goes on
    bool openedLines = false;  // the procedure opened DOKPROME to prime the new line
    bool reloadLine = false;  // the stored line moved under a change: show it again
};

stock::LineFormSessions<Session> noteLineSessions;  // one for each window context the form is open in

Session& session(FormController& form)
{
    return noteLineSessions.of(form);
}
const NoteContext& noteContext(FormController& form) { return session(form).call.context; }

// The note's own figures beside the kit's.
namespace var {
const QString PosebenPopust = QStringLiteral("LOC:POSEBENPOPUST");
const QString LastnaPoraba = QStringLiteral("LOC:LASTNAPORABA");
}  // namespace var

bool isOwnConsumption(FormController& form)
{
    // Decided by the movement kind of this line. It is not the same as isOwnUse(), which is a flag
    // of the whole note; the two are tested separately and lead to different steps.
    return shell::formLine(form).integer(u"VRSTAPROMETA") == noteContext(form).vrstaPrometaLP;
}
bool lineIsShrinkage(FormController& form)
{
    return noteContext(form).isShrinkage();
}
bool isOwnUse(FormController& form)
{
    return noteContext(form).lastnaPoraba;
}
LineKind lineKind(FormController& form)
{
    // Shrinkage wins when both tests hold, so such a line gets the shrinkage warnings and not the
    // own-consumption exemption.
    return lineIsShrinkage(form)    ? LineKind::Shrinkage
           : isOwnConsumption(form) ? LineKind::OwnConsumption
                                    : LineKind::Ordinary;
}

QWidget* window(FormController& form) { return form.context().window; }

stock::PostingContext postingContext(FormController& form)
{
    // Built anew at each use, so the day is the one in the globals at that moment rather than the
    // day the form opened.
    stock::PostingContext p = noteContext(form).posting(window(form));
    p.danes = shell::globals().DANES;
    return p;
}

// The header field of the note as stored when the form opened.
QString headerText(FormController& form, const char16_t* name)
{
    const auto& h = session(form).header;
    return h ? h->text(name) : QString();
}
std::int64_t headerInteger(FormController& form, const char16_t* name)
{
    const auto& h = session(form).header;
    return h ? h->integer(name) : 0;
}

void showInfo(FormController& form, const QString& title, const QString& text)
{
    platform::showMessage(title, text, platform::MessageIcon::Exclamation, {}, 1, window(form));
}

// --- amounts -----------------------------------------------------------------------------

// Reverse-charge VAT of the line from the VAT code in the SFDDV buffer.
void reverseCharge(FormController& form)
{
    Record& l = shell::formLine(form);
    // Reads whatever code the SFDDV buffer holds. A caller has to bring the line's own code into
    // that buffer first, or the line gets the rate of another code.
    const Decimal rate = form.record(u"SFDDV").decimal(u"STOPNJADDVOBR");
    l.setDecimal(u"STOPNJADDVOBR", rate);
    // The amount is cleared as well, so that nothing remains from an earlier code that had a
    // reverse-charge rate.
    if (rate.isZero()) {
        l.setDecimal(u"ZNESEKDDVOBR", Decimal());
        return;
    }
    // The amount is computed from the record, so the rate has to be stored in the line before this
    // step.
    l.setDecimal(u"ZNESEKDDVOBR", invoices::lineValues(invoices::AmountLine::fromRecord(l)).reverseVat);
}

// PreracunPostavke: the prices after discount, the value and the margin.
void recalculate(FormController& form)
{
    // While the form accepts its fields in one go the amounts stay as last computed. Callers that
    // use the variables set below then see the earlier values.
    if (form.acceptingAll())
        return;
    Record& l = shell::formLine(form);
    // The margin is measured against the last purchase price shown on the form, so readStock()
    // must have filled that variable. A shrinkage line is computed on a basis of its own.
    const invoices::LineFormAmounts a =
        invoices::lineFormAmounts(invoices::AmountLine::fromRecord(l), shell::formDecimal(form, shell::lineform::kZadnjaNabCena),
                                  lineIsShrinkage(form) ? invoices::PriceBasis::Shrinkage : invoices::PriceBasis::Sale);
    form.setVariable(lineform::kCenaBrezDDV, a.netUnitPrice);
    form.setVariable(lineform::kCenaZDDV, a.grossUnitPrice);
    form.setVariable(lineform::kNetoProdVrednost, a.grossValue);
    form.setVariable(lineform::kMarza, a.margin);
    // For shrinkage the price with VAT is simply the price without it. Otherwise the gross unit
    // price just computed replaces what the line held.
    l.setDecimal(u"PRODAJNACENAZDDV", lineIsShrinkage(form) ? l.decimal(u"PRODAJNACENABREZDDV") : a.grossUnitPrice);
}

// BranjeZalogeIzdelka: the stock figures shown, and the cost price proposed.
void readStock(FormController& form)
{
    // Refreshes the session's figures, the variables on the form and, where the lookup proposes
    // them, prices in the line. It runs again when the quantity or the discount is selected, so
    // its result can be newer than the one seen at the product's choice.
    Session& s = session(form);
    Record& l = shell::formLine(form);
    s.stock = stock::BranjeZalogeIzdelka(form.context().data(), l, postingContext(form));
    form.setVariable(shell::lineform::kZadnjaNabCena, s.stock.zadnjaNabCena);
    form.setVariable(shell::lineform::kTrenutnaZaloga, s.stock.zaloga);
    form.setVariable(shell::lineform::kNarocenaZaloga, s.stock.narocenaZaloga);
    // Cost and sale price are overwritten only when the lookup has a proposal; without one the
    // line keeps its values. In productChosen() this comes after the product's list price is set,
    // so a proposed price wins over it.
    if (s.stock.nabavnaCena)
        l.setDecimal(u"NABAVNACENA", *s.stock.nabavnaCena);
    if (s.stock.prodajnaCenaBrezDDV)
        l.setDecimal(u"PRODAJNACENABREZDDV", *s.stock.prodajnaCenaBrezDDV);
}

// KontrolaZalogePostavke: true when it warned.
bool checkStock(FormController& form)
{
    Session& s = session(form);
    // A request that is neither an insert nor a delete is checked as a change.
    const auto request = form.request() == Request::Insert   ? stock::PostingRequest::Add
                         : form.request() == Request::Delete ? stock::PostingRequest::Delete
                                                             : stock::PostingRequest::Change;
    return stock::KontrolaZalogePostavke(form.context().data(), shell::formLine(form), request, s.openingQuantity,
                                         postingContext(form))
        .warned;
}

void warnBelowCost(FormController& form, BelowCostPlace place, const Decimal& price)
{
    // Discount and cost come from the line, but the price is the caller's choice: the net price
    // after discount at the discount field and at OK, the undiscounted sale price at the quantity.
    const Record& l = shell::formLine(form);
    if (const auto w = belowCostWarning(place, lineKind(form), price, l.decimal(u"POPUSTIRABATI"), l.decimal(u"NABAVNACENA")))
        showInfo(form, w->title, w->text);
}

void showSerialButton(FormController& form)
{
    shell::showSerialButton(form, lineform::kSerialButton);
}

void showContractNotice(FormController& form, bool shown)
{
    form.setHidden(form.fieldIndex("LOC:POGODBA"), !shown);
}

// --- the product ------------------------------------------------------------------------

// The first VAT code of rate 0, read into the SFDDV buffer; false (warned) when none.
// False too when the codes could not be read: told, and counted among the form's failed
// lookups.
bool zeroRateCode(FormController& form)
{
    FileAccess& rates = *form.file(u"SFDDV");
    // Remembered because the walk below overwrites the SFDDV buffer, and the proposed code has to
    // be read back when no zero rate turns up.
    const std::int64_t proposed = rates.record().integer(u"SIFRADDV");
    // The walk follows the code's key, so among several codes of rate 0 the first in key order is
    // taken. On success the buffer stays on that record for the caller to copy.
    Status read = rates.setToStart(u"SFDDV:SIFRADDVKLJUC");
    if (read == Status::Ok)
        while ((read = rates.next(Report::Show)) == Status::Ok)
            if (rates.record().decimal(u"STOPNJADDV").isZero())
                return true;
    // NotFound is the normal end of the walk. Any other status is a failed read; it is counted, so
    // that productChosen() sees the changed count and stops before copying a wrong code into the
    // line.
    if (read != Status::NotFound) {
        platform::ui::countLookupFailure(form);
        return false;
    }
    // The line keeps the proposed code, which the quantity refuses.
    if (shell::readFormVat(form, proposed) != platform::ui::Lookup::Failed)
        showInfo(form, lineform::kNoZeroRateTitle, lineform::kNoZeroRate);
    return false;
}

// The contract's discount and VAT code (step 1), the customer's discount for the product
// winning: the code kept for the VAT read, the discount handed back for the line.
std::optional<Decimal> contractProposal(FormController& form)
{
    const shell::CustomerTerms terms = shell::customerTerms(form, headerInteger(form, u"PARTNER"));
    // Stored even when it is 0, so that the code from an earlier choice of product does not
    // linger.
    session(form).contractVat = static_cast<std::uint16_t>(terms.vatCode);
    return terms.discount;
}

// A new line under an own-use or the shrinkage kind is priced at cost; false when no
// cost was found (both prices 0, the focus on the price).
bool priceAtCost(FormController& form)
{
    // Tries the last purchase price shown on the form first, then the average value of the stock,
    // then the session's figure. The callers run readStock() beforehand, which fills these
    // sources.
    Session& s = session(form);
    Record& l = shell::formLine(form);
    Decimal cost = shell::formDecimal(form, shell::lineform::kZadnjaNabCena);
    // The average needs a stock other than 0 and a value above 0. A stock of 4 worth 50 gives a
    // cost of 12.5.
    if (cost.isZero() && !s.stock.zaloga.isZero() && s.stock.vrednostZaloge > Decimal())
        cost = Decimal::divide(s.stock.vrednostZaloge, s.stock.zaloga, 6).value_or(Decimal());
    if (cost.isZero())
        cost = s.stock.zadnjaNabCena;
    // The prices are zeroed rather than left at the product's list price, since this line may not
    // go out at a sale price. The false result keeps productChosen() from moving the focus away
    // from the price.
    if (cost.isZero()) {
        l.setDecimal(u"PRODAJNACENABREZDDV", Decimal());
        l.setDecimal(u"PRODAJNACENAZDDV", Decimal());
        form.setFocus(form.fieldIndex("DOKPROME:PRODAJNACENABREZDDV"));
        return false;
    }
    // Both prices and the cost get the same amount, so the line starts without a margin.
    l.setDecimal(u"PRODAJNACENABREZDDV", cost);
    l.setDecimal(u"PRODAJNACENAZDDV", cost);
    l.setDecimal(u"NABAVNACENA", cost);
    return true;
}

// The product in the ARTIKLI buffer is the line's: the steps that follow its choice.
void productChosen(FormController& form)
{
    // The common end of typing a code, the product picker and the group picker. It reads the
    // dependent codes, copies them into the line, then reads the stock and recomputes. During the
    // accepting of all fields it only copies values and the reverse charge: no proposals, stock
    // read or change of focus.
    Session& s = session(form);
    Record& l = shell::formLine(form);
    const Record& product = form.record(u"ARTIKLI");
    const bool all = form.acceptingAll();
    // The reads below do not return their failures to this method; comparing the count before and
    // after shows whether one of them failed.
    const int failures = platform::ui::lookupFailures(form);
    const bool proposing = shell::isNewLine(form) && !all;
    const std::optional<Decimal> discount = proposing ? contractProposal(form) : std::nullopt;
    // When all fields are being accepted, the product's VAT code is not read again, so the code
    // already in the SFDDV buffer is the one copied below.
    if (!all) {
        // A code from the customer's contract goes before the product's own.
        const std::int64_t code = s.contractVat != 0 ? s.contractVat : product.integer(u"DAVEK");
        showContractNotice(form, s.contractVat != 0);
        (void)shell::readFormVat(form, code);  // a failure is counted below
    }
    // Comes after the read above because it replaces that code: a note for own use needs rate 0,
    // whatever the contract or the product says. The code proposed above is its fallback when no
    // such rate exists.
    if (isOwnUse(form))
        (void)zeroRateCode(form);  // warned where there is none
    (void)shell::readFormProductUnit(form);
    showSerialButton(form);
    // A code record that could not be read (told): the line keeps its values; the code
    // stays to be taken again.
    if (platform::ui::lookupFailures(form) != failures)
        return;
    if (proposing) {
        // Has to run before the code and name are overwritten below, since it compares the old
        // line with the new product. An empty name marks a line that has had no product yet, even
        // when the typed code already matches.
        if (l.text(u"EAN") != product.text(u"EAN") || l.text(u"NAZIV").isEmpty())
            l.setDecimal(u"NABAVNACENA", Decimal());  // another product: its own cost
        if (discount)
            l.setDecimal(u"POPUSTIRABATI", *discount);
    }
    l.setText(u"EAN", product.text(u"EAN"));
    l.setText(u"NAZIVEM", form.record(u"SFEM").text(u"NAZIVEM"));
    l.setInteger(u"SIFRADDV", form.record(u"SFDDV").integer(u"SIFRADDV"));
    // The rate must be in the line before the price with VAT is worked out further down.
    l.setDecimal(u"STOPNJADDV", form.record(u"SFDDV").decimal(u"STOPNJADDV"));
    if (!all) {
        // A shrinkage line is valued at the purchase price and not at the list price. The variable
        // still holds the figure from before this product's stock read; for a new line
        // priceAtCost() sets the prices again afterwards.
        if (lineIsShrinkage(form)) {
            l.setDecimal(u"PRODAJNACENABREZDDV", shell::formDecimal(form, shell::lineform::kZadnjaNabCena));
            l.setDecimal(u"PRODAJNACENAZDDV", shell::formDecimal(form, shell::lineform::kZadnjaNabCena));
        } else {
            const Decimal price = product.decimal(u"CENABREZDDV");
            l.setDecimal(u"PRODAJNACENABREZDDV", price);
            // Price 10 with a rate of 22 gives 10 * (1 + 22 / 100) = 12.20.
            l.setDecimal(u"PRODAJNACENAZDDV", price * (Decimal(1) + l.decimal(u"STOPNJADDV") / Decimal(100)));
        }
    }
    l.setText(u"NAZIV", product.text(u"NAZIV"));
    // Needed here for the accepting of all fields, which leaves just below. The other path repeats
    // it after the stock read, which may have changed the price the amount depends on.
    reverseCharge(form);
    if (all)
        return;
    readStock(form);
    bool toPrice = false;
    if (shell::isNewLine(form) && (isOwnUse(form) || lineIsShrinkage(form)))
        toPrice = !priceAtCost(form);
    reverseCharge(form);
    recalculate(form);
    // Left alone when no cost was found, because priceAtCost() has put the focus on the price.
    // Otherwise a note whose STEVILKADOBAVNICE is blank goes straight to the quantity, and one
    // with a number stops at the VAT code first.
    if (!toPrice)
        form.setFocus(headerText(form, u"STEVILKADOBAVNICE").trimmed().isEmpty()
                          ? form.fieldIndex("DOKPROME:KOLICINA")
                          : form.fieldIndex("DOKPROME:SIFRADDV"));
}

const WindowProcedure* procedure(const QString& name) { return shell::windowProcedure(name); }

// BrowseARTIKLI; true when it has answered with a product already (a picker that
// answers later takes the product then). A name typed into the code opens it on that
// name; a cancel keeps the code and the focus on it, and changes nothing.
bool pickProduct(FormController& form)
{
    // The search may move the ARTIKLI buffer, so what it held before is returned for the cancel
    // below. Without a typed name there is nothing to restore, and the plain picker call is
    // enough.
    const auto before = shell::locateProductAtTypedName(form);
    if (!before)
        return shell::pickFormProduct(form, lineform::kProductPicker, productChosen);
    const int code = form.fieldIndex(u"DOKPROME:EAN");
    // A picker that is no list leaves the request to open on the name.
    const auto answered = [](FormController& f) {
        f.context().values.remove(platform::ui::kPickerOpensOnCallersRecord);
    };
    return shell::pickFormProduct(
        form, lineform::kProductPicker,
        [answered](FormController& f) {
            // The request to open on the name is dropped before the product is taken, so that no
            // later picker in the same context finds it.
            answered(f);
            productChosen(f);
        },
        [answered, before = *before, code](FormController& f) {
            answered(f);
            // Puts the ARTIKLI buffer back as it was before the search, so a cancelled pick does
            // not leave the form showing a product the line does not have.
            if (platform::data::FileAccess* products = f.file(u"ARTIKLI"))
                products->restoreBuffer(before);
            f.setFocus(code);
        });
}

bool eanAccepted(FormController& form)
{
    return shell::newLineCodeAccepted(form, productChosen, pickProduct);
}

void eanButton(FormController& form, int)
{
    // With the code cleared, the picker is not opened on a typed name, and productChosen() sees a
    // different code and resets the cost.
    if (shell::isNewLine(form))
        shell::formLine(form).setText(u"EAN", QString());
    (void)pickProduct(form);
}

// --- the products of a group (F9) --------------------------------------------------------

void groupPick(FormController& form)
{
    shell::pickFromGroup(form,
                         {.picker = lineform::kGroupPicker,
                          .answer = lineform::kODEAN,
                          .focusOnChoice = QStringLiteral("DOKPROME:KOLICINA")},
                         shell::isNewLine(form), productChosen);
}

// --- the VAT code -------------------------------------------------------------------------

void vatTaken(FormController& form)
{
    Record& l = shell::formLine(form);
    // Code and rate go into the line before the two computations, which read them from there. The
    // caller must have the wanted code in the SFDDV buffer.
    l.setInteger(u"SIFRADDV", form.record(u"SFDDV").integer(u"SIFRADDV"));
    l.setDecimal(u"STOPNJADDV", form.record(u"SFDDV").decimal(u"STOPNJADDV"));
    reverseCharge(form);
    recalculate(form);
    if (!form.acceptingAll())
        checkStock(form);
}

// BrowseSFDDV; true when it has answered with a code already.
bool pickVat(FormController& form)
{
    const int code = form.fieldIndex("DOKPROME:SIFRADDV");
    const WindowProcedure* named = procedure(lineform::kVatPicker);
    // A picker installed under this name is preferred; otherwise the code list's own window is
    // called directly, so this field always has a picker.
    const WindowProcedure picker = named ? *named : WindowProcedure(codelists::BrowseSFDDV);
    // Shared with the callback, which may run after this method has returned; a reference to a
    // local variable would then dangle. If the answer comes later, the method has already returned
    // false and vatTaken() completes the choice from the callback.
    const auto chosen = std::make_shared<bool>(false);
    picker(form.context(), Request::Select, toOpenForm(form, [code, chosen](FormController& f, Response r) {
               // The response is cleared from the context, so that it is not taken for the answer
               // to a later window.
               f.context().odzivOkna = Response::None;
               if (r != Response::Completed) {
                   f.setFocus(code);
                   return;
               }
               *chosen = true;
               vatTaken(f);
           }));
    return *chosen;
}

bool vatAccepted(FormController& form)
{
    const std::int64_t code = shell::formLine(form).integer(u"SIFRADDV");
    // An empty code is passed on purpose, so that the user gets the required-field message and no
    // picker.
    if (code == 0)
        return true;  // the required test speaks
    switch (shell::readFormVat(form, code)) {
    case platform::ui::Lookup::Found:
        vatTaken(form);
        return true;
    case platform::ui::Lookup::NotFound:
        // An unknown code opens the picker, and the field is accepted only if that has answered at
        // once. No window opens while all fields are being accepted; the code is then simply
        // refused.
        return !form.acceptingAll() && pickVat(form);
    case platform::ui::Lookup::Failed:
        break;  // told; the code is judged once it can be read
    }
    return false;
}

void vatButton(FormController& form, int) { (void)pickVat(form); }

// A reverse-charge code on a note whose customer is not a VAT payer: refused.
bool reverseChargeRefused(FormController& form)
{
    // Judges the code in the SFDDV buffer, so the line's code must have been read just before. A
    // rate of 0 passes for any customer, and a customer with status D passes for any rate.
    if (form.record(u"SFDDV").decimal(u"STOPNJADDVOBR").isZero() || headerText(form, u"STATUSPARTNERJA") == u"D")
        return false;
    showInfo(form, lineform::kReverseChargeTitle, lineform::kReverseCharge);
    form.setFocus(form.fieldIndex("DOKPROME:SIFRADDV"));
    return true;
}

// --- the other fields ------------------------------------------------------------------------

bool priceAccepted(FormController& form)
{
    recalculate(form);
    return true;
}

bool quantityAccepted(FormController& form)
{
    // The buffer is read again from the line's code, because the refusal test and the reverse
    // charge below both rely on it.
    if (shell::readFormVat(form, shell::formLine(form).integer(u"SIFRADDV")) == platform::ui::Lookup::Failed)
        return false;  // told; the reverse charge is judged once the code can be read
    if (reverseChargeRefused(form)) {
        // A refused field draws the focus back to the quantity, which would undo the move to the
        // VAT code. The flag lets quantitySelected() send the focus on once.
        session(form).reverseRefused = true;  // the focus coming back moves on to the code
        return false;
    }
    reverseCharge(form);
    // With a quantity of 0 the amounts are left as they are.
    if (!shell::formLine(form).decimal(u"KOLICINA").isZero())
        recalculate(form);
    // The line takes this value from the note's context each time the quantity is accepted.
    shell::formLine(form).setText(u"PROMETNAZALOGO", noteContext(form).prometNaZalogo);
    if (!form.acceptingAll())
        checkStock(form);
    return true;
}

bool discountAccepted(FormController& form)
{
    recalculate(form);
    // The net price variable has just been recomputed with the new discount, so the warning
    // compares the price the customer really pays. That only holds outside the accepting of all
    // fields, when recalculate() does nothing.
    if (!form.acceptingAll())
        warnBelowCost(form, BelowCostPlace::Discount, shell::formDecimal(form, lineform::kCenaBrezDDV));
    return true;
}

void quantitySelected(FormController& form)
{
    Session& s = session(form);
    Record& l = shell::formLine(form);
    // Reads and clears the flag in one step, so the focus is sent on once and a later visit to the
    // quantity runs normally.
    if (std::exchange(s.reverseRefused, false)) {
        form.setFocus(form.fieldIndex("DOKPROME:SIFRADDV"));
        return;
    }
    const Decimal share = shell::globals().POSEBENPOPUST;
    // A share of 0 leaves the special discount on the form untouched.
    if (!share.isZero())
        form.setVariable(var::PosebenPopust,
                         specialDiscount(l.decimal(u"PRODAJNACENABREZDDV"), l.decimal(u"NABAVNACENA"), share));
    if (shell::readFormVat(form, l.integer(u"SIFRADDV")) == platform::ui::Lookup::Failed)
        return;  // told; the line keeps its rate
    // A new line on an own-use note cannot go on with a VAT rate other than 0, so the whole entry
    // is abandoned. This catches the case where zeroRateCode() found no such code.
    if (shell::isNewLine(form) && isOwnUse(form) && !l.decimal(u"STOPNJADDV").isZero()) {
        showInfo(form, lineform::kNoZeroRateTitle, lineform::kNoZeroRate);
        form.abandon();
        return;
    }
    // The rate is taken anew from the code list, so a rate changed there since the line was stored
    // reaches the line here.
    l.setDecimal(u"STOPNJADDV", form.record(u"SFDDV").decimal(u"STOPNJADDV"));
    if (reverseChargeRefused(form))
        return;
    reverseCharge(form);
    // Negative quantities skip the stock check. For the rest a warning ends the step here, before
    // the product and the stock are read again.
    if (l.decimal(u"KOLICINA") >= Decimal() && checkStock(form))
        return;
    // Without a product neither the stock nor the cost can be judged, so the user is sent back to
    // the product code.
    if (l.text(u"EAN").trimmed().isEmpty()) {
        QApplication::beep();
        form.setFocus(form.fieldIndex("DOKPROME:EAN"));
        return;
    }
    (void)shell::readFormProduct(form, l.text(u"EAN"), Report::Quiet);  // shown; the stock read tells a failure
    showSerialButton(form);
    if (!form.acceptingAll())
        readStock(form);
    warnBelowCost(form, BelowCostPlace::Quantity, l.decimal(u"PRODAJNACENABREZDDV"));
    if (isOwnConsumption(form)) {
        // Own consumption leaves at the average cost of the stock: 8 pieces worth 100 give 12.5.
        // With no stock, or a negative one, the last purchase price is used.
        const Decimal average = s.stock.zaloga > Decimal()
                                    ? Decimal::divide(s.stock.vrednostZaloge, s.stock.zaloga, 4).value_or(Decimal())
                                    : s.stock.zadnjaNabCena;
        // Only a true average is remembered; the last purchase price is not, since
        // lineOkSelected() falls back to it by itself.
        if (s.stock.zaloga > Decimal())
            s.ownConsumptionAverage = average;
        l.setDecimal(u"PRODAJNACENABREZDDV", average);
    }
    form.markChanged(form.fieldIndex("DOKPROME:KOLICINA"));
}

void discountSelected(FormController& form)
{
    Record& l = shell::formLine(form);
    const auto& header = session(form).header;
    // Runs each time the field is selected on a new line, so a header discount other than 0
    // replaces whatever the line holds, including the contract's discount set by productChosen().
    if (shell::isNewLine(form) && header && !header->decimal(u"POPUSTODSTOTEK").isZero())
        l.setDecimal(u"POPUSTIRABATI", header->decimal(u"POPUSTODSTOTEK"));
    if (!form.acceptingAll())
        readStock(form);
    form.markChanged(form.fieldIndex("DOKPROME:POPUSTIRABATI"));
    // Own consumption carries no discount, so the field is emptied and passed over.
    if (isOwnConsumption(form)) {
        l.setDecimal(u"POPUSTIRABATI", Decimal());
        form.setFocus(form.fieldIndex("DOKPROME:CENAMPTUJA"));
    }
}

void lineFieldSelected(FormController& form, int index)
{
    // Sends the focus past fields the user may not fill: the product of a stored line is fixed,
    // and the price of an own-consumption line comes from the stock. The quantity and the discount
    // have preparations of their own.
    if (index == form.fieldIndex("DOKPROME:EAN") && form.request() == Request::Change)
        form.setFocus(form.fieldIndex("DOKPROME:PRODAJNACENABREZDDV"));
    else if (index == form.fieldIndex("DOKPROME:PRODAJNACENABREZDDV") && isOwnConsumption(form))
        form.setFocus(form.fieldIndex("DOKPROME:SIFRADDV"));
    else if (index == form.fieldIndex("DOKPROME:KOLICINA"))
        quantitySelected(form);
    else if (index == form.fieldIndex("DOKPROME:POPUSTIRABATI"))
        discountSelected(form);
}

void lineOkSelected(FormController& form)
{
    if (!form.isEditing())
        return;
    Session& s = session(form);
    Record& l = shell::formLine(form);
    // Sets the cost price again, because the user or a later stock read may have changed it since
    // the quantity was selected. The average counts only while it is above 0 and the stock is not
    // negative; it is still 0 if the quantity was never selected with stock present.
    if (isOwnConsumption(form))
        l.setDecimal(u"PRODAJNACENABREZDDV", s.stock.zaloga >= Decimal() && s.ownConsumptionAverage > Decimal()
                                                 ? s.ownConsumptionAverage
                                                 : s.stock.zadnjaNabCena);
    if (isOwnUse(form))
        l.setInteger(u"LASTNAPORABA", 1);
    // A blank value is filled with B; one already set is kept.
    if (l.text(u"BLAGOALISTORITEV").trimmed().isEmpty())
        l.setText(u"BLAGOALISTORITEV", QStringLiteral("B"));
    // Recomputed after the price was set above, so that the warning below sees the net price of
    // the line as it will be saved.
    recalculate(form);
    warnBelowCost(form, BelowCostPlace::Ok, shell::formDecimal(form, lineform::kCenaBrezDDV));
}

// --- serial numbers (F7) ------------------------------------------------------------------

void serialNumbers(FormController& form)
{
    stock::openLineSerials(form, static_cast<platform::DayNumber>(headerInteger(form, u"DATUMDOKUMENTA")));
}

// --- opening and writing -----------------------------------------------------------------

void lineOpening(FormController& form)
{
    Session& s = session(form);
    Record& l = shell::formLine(form);
    // The warehouse and kind shown.
    shell::readFormWarehouseAndKind(form);
    // The figures start from 0, so a new line does not show the stock of the product handled
    // before.
    shell::zeroStockFigures(form);
    form.state()[var::LastnaPoraba] = QString();
    form.state()[lineform::kPogodba] = QString();

    if (!shell::isNewLine(form)) {
        // Shown as the form opens: a failed read shows blank (the stock read tells it).
        (void)shell::readFormProduct(form, l.text(u"EAN"), Report::Quiet);
        (void)shell::readFormProductUnit(form, Report::Quiet);
        (void)shell::readFormVat(form, l.integer(u"SIFRADDV"), Report::Quiet);
        readStock(form);
        form.setDisabled(form.fieldIndex("DOKPROME:EAN"), true);
        // An own-use line, or one with quantity 0, is shown as stored, without recomputed amounts.
        if (!l.decimal(u"KOLICINA").isZero() && !isOwnUse(form))
            recalculate(form);
    } else {
        // The buffer may still hold a product from elsewhere, which the form would show on the
        // empty line.
        form.record(u"ARTIKLI").clear();
    }
    // Taken before the user can edit, so that checkStock() can compare the new quantity with the
    // stored one.
    s.openingQuantity = l.decimal(u"KOLICINA");
    s.openingCost = l.decimal(u"NABAVNACENA");
    // The posting's files are opened now: no file opens inside its transaction.
    s.posting = std::make_unique<stock::KnjizenjeZaloge>(form.context().data());
    // Posting runs inside the write transaction, and a message box there would hold it open while
    // waiting for the user. The messages are passed on by writeLine() instead.
    s.posting->holdMessages(true);
    (void)s.posting->open();  // one that cannot be opened is reported when the line is written
    form.setHidden(form.fieldIndex("LOC:MARZA"), shell::globals().PrikazMarzePriVnosu == 0);
    form.setHidden(form.fieldIndex("DOKPROME:POPUSTIRABATI"), isOwnUse(form));
    form.setHidden(form.fieldIndex("DOKPROME:CENAMPTUJA"), isOwnUse(form));
    form.setHidden(form.fieldIndex("LOC:LASTNAPORABA"), !isOwnUse(form));
    // Hidden at first; productChosen() shows it once a contract VAT code is found.
    showContractNotice(form, false);
    showSerialButton(form);
    if (form.request() == Request::Change)
        form.setFocus(form.fieldIndex("DOKPROME:KOLICINA"));
}

// The completion in the form's write transaction: the line with its stock
// (NoteLineWrite); what it has to show comes once the transaction has ended.
Status writeLine(FormController& form, FormWrite what)
{
    Session& s = session(form);
    const stock::PostingRequest request = what == FormWrite::Insert   ? stock::PostingRequest::Add
                                          : what == FormWrite::Change ? stock::PostingRequest::Change
                                                                      : stock::PostingRequest::Delete;
    // Writes through the posting object opened with the form, so the line and its stock succeed or
    // fail in the same transaction.
    const NoteLineWrite::Result r = NoteLineWrite(form.context().data(), *s.posting).write(request, postingContext(form));
    form.afterTransaction(r.afterTransaction);
    if (r.changedMeanwhile) {
        // Changed by another station meanwhile: the form shows the stored line.
        s.reloadLine = true;
        // Queued for after the transaction, since it reads and redraws. The flag is cleared first,
        // so the line is reloaded once, and the form is redrawn only if the read succeeds.
        form.afterTransaction([&form] {
            Session& again = session(form);
            if (!again.reloadLine)
                return;
            again.reloadLine = false;
            if (form.file().reget(Report::Quiet) == Status::Ok)
                form.redisplay();
        });
    }
    return r.status;
}

FieldCheck check(bool (*f)(FormController&)) { return [f](FormController& form) { return f(form); }; }

}  // namespace

// --- the declaration ---------------------------------------------------------------------

namespace lineform {
const QString kTitle = QStringLiteral(" AŽURIRANJE POSTAVKE DOBAVNICE");
const QString kOwnUseNotice = QStringLiteral(" IZDAJA ZA LASTNO PORABO ! ");
const QString kContractNotice = QStringLiteral(" KUPEC IMA POSEBNO POGODBO ");
}  // namespace lineform

const FormDeclaration& updateDOKPROMEDobavnicaForm()
{
    using platform::ui::entryField;
    // Built once, at the first call, and shared by each later opening. Nothing belonging to a
    // single open form may be captured here; that is what the Session is for.
    static const FormDeclaration form = [] {
        FormDeclaration d;
        d.procedure = lineform::kProcedure;
        d.file = QStringLiteral("DOKPROME");
        // The hooks above reach ARTIKLI, SFDDV and SFEM through the form by these names, so a file
        // they use has to be listed here.
        d.otherFiles = {QStringLiteral("ARTIKLI"), QStringLiteral("SFDDV"),    QStringLiteral("SFEM"),
                        QStringLiteral("SFPARPOG"), QStringLiteral("KUPARTPO"), QStringLiteral("ZALOGA"),
                        QStringLiteral("SFENOTE"), QStringLiteral("SFVRPROM"), QStringLiteral("ARTBB"),
                        QStringLiteral("ADOKPROME"), QStringLiteral("SNSTEV")};
        d.title = lineform::kTitle;
        d.tab = QStringLiteral(" PODATKI ");
        d.modes.view = QStringLiteral("Pregled zapisa");
        d.opensForDelete = true;
        d.fields = {
            shownField("DOKPROME:ENOTA", "Šifra in naziv skladišča:", "@n3")
                .asRequired(QStringLiteral("Skladišče"), QStringLiteral("DOKPROME:Enota"))
                .withMsg(QStringLiteral("Šifra skladišča, v katerem so izdelki")),
            shownField("SFENOTE:NAZIV", ""),
            shownField("LOC:TIPSKLADISCA", ""),
            shownField("DOKPROME:VRSTAPROMETA", "Vrsta prometa:", "@n3")
                .asRequired(QStringLiteral("Vrsta prometa"), QStringLiteral("DOKPROME:VrstaPrometa"))
                .withMsg(QStringLiteral("Vrsta prometa - transakcije v trgovini")),
            shownField("SFVRPROM:OPISPROMETA", ""),
            shownField("DOKPROME:STEVILKADOKUMENTA", "Št. dok.:", "@n9")
                .asRequired(QStringLiteral("Številka dokumenta"), QStringLiteral("DOKPROME:StevilkaDokumenta"))
                .withMsg(QStringLiteral("Številka dokumenta - nabave, račun")),
            shownField("DOKPROME:POSTAVKADOKUMENTA", "Postavka:", "@n5")
                .asRequired(QStringLiteral("Zap.št.postavke"), QStringLiteral("DOKPROME:PostavkaDokumenta"))
                .withMsg(QStringLiteral("Zaporedna št. postavke na dokumentu")),
            entryField(QStringLiteral("DOKPROME:EAN"), QStringLiteral("Koda izdelka (EAN):"), QStringLiteral("@s13"))
                .asRequired(QStringLiteral("Koda izdelka (EAN)"), QStringLiteral("DOKPROME:EAN"))
                .withMsg(QStringLiteral("Šifra (crtna koda) izdelka - tudi povezava iz starih šifrantov"))
                .withTip(QStringLiteral("Šifra (crtna koda) izdelka - tudi povezava iz starih šifrantov"))
                .checkedBy(check(eanAccepted))
                .withButton(QStringLiteral("..."), eanButton, QStringLiteral("Izbor izdelka"),
                            [](const FormController& f) {
                                // Offered only for a new line, and only when a product picker is
                                // installed. The VAT button needs no such test, because pickVat()
                                // has a window to fall back on.
                                return f.request() == Request::Insert && procedure(lineform::kProductPicker);
                            }),
            entryField(QStringLiteral("DOKPROME:NAZIV"), QStringLiteral("Naziv izdelka"), QStringLiteral("@s60")),
            entryField(QStringLiteral("DOKPROME:PRODAJNACENABREZDDV"), QStringLiteral("Prod.cena br. DDV:"),
                       QStringLiteral("@n-15.4"))
                .checkedBy(check(priceAccepted)),
            entryField(QStringLiteral("DOKPROME:SIFRADDV"), QStringLiteral("Šifra in stopnja DDV:"),
                       QStringLiteral("@n3"))
                .asRequired(QStringLiteral("Šifra DDV"), QStringLiteral("DOKPROME:SifraDDV"))
                .withMsg(QStringLiteral("Šifra DDV"))
                .checkedBy(check(vatAccepted))
                .withButton(QStringLiteral("..."), vatButton, QStringLiteral("Izbor šifre DDV"),
                            &FormController::isEditing),
            shownField("DOKPROME:STOPNJADDV", "", "@n6.2"),
            shownField("DOKPROME:PRODAJNACENAZDDV", "Prod. cena z DDV:", "@n-15.4"),
            shownField(shell::handover::ZADNJANABCENA, "Zadnja nab. cena :", "@n-15.4"),
            shownField(shell::handover::TRENUTNAZALOGAIZDELKA, "Trenutna zaloga:", "@n-12.3"),
            shownField("SFEM:NAZIVEM", ""),
            shownField("DOKPROME:STOPNJADDVOBR", "% DDV obr:", "@n6.2"),
            shownField("DOKPROME:ZNESEKDDVOBR", "Znesek DDV obr:", "@n-15.4")
                .withTip(QStringLiteral("Za potrebe obr. dav. obv.")),
            entryField(QStringLiteral("DOKPROME:KOLICINA"), QStringLiteral("Količina:"), QStringLiteral("@n-12.3"))
                .asRequired(QStringLiteral("Količina"), QStringLiteral("DOKPROME:Kolicina"))
                .withMsg(QStringLiteral("Količina izdelka v ustrezni merski enoti"))
                .checkedBy(check(quantityAccepted)),
            shownField("DOKPROME:NAZIVEM", ""),
            entryField(QStringLiteral("DOKPROME:POPUSTIRABATI"), QStringLiteral("Popust:"), QStringLiteral("@n-7.2"))
                .checkedBy(check(discountAccepted)),
            shownField("ARTIKLI:FAKTORCENE", "Faktor cene", "@n-12.6"),
            shownField("LOC:CENABREZDDV", "Neto cena:", "@n-15.4"),
            shownField("LOC:CENAZDDV", "Neto cena z DDV:", "@n-15.4"),
            shownField("LOC:POSEBENPOPUST", "Poseben popust (%):", "@n-7.2"),
            shownField("LOC:LASTNAPORABA", lineform::kOwnUseNotice.toUtf8().constData()),
            shownField("LOC:POGODBA", lineform::kContractNotice.toUtf8().constData()),
            shownField("LOC:NETOPRODVREDNOST", "Prod. vrednost :", "@n-15.4"),
            shownField("LOC:MARZA", "Marža:", "@n-10.2"),
            entryField(QStringLiteral("DOKPROME:CENAMPTUJA"), QStringLiteral("Cena v tuji valuti:"),
                       QStringLiteral("@n-15.4")),
        };
        // A position counted from 0 in the list above, where seven shown fields come before the
        // code. A field added or removed in front of it means changing this number.
        d.firstField = 7;  // the product code
        d.buttons = {
            FormButton{.caption = lineform::kSerialButton,
                       .tip = QStringLiteral("Vnos serijskih številk"),
                       .key = Qt::Key_F7,
                       .action = serialNumbers,
                       .enabled = [](const FormController& f) {
                           // Viewing has no serial entry, and the button stays disabled while the
                           // window behind it is not installed.
                           return f.request() != Request::View && procedure(lineform::kSerialNumbers);
                       }},
            FormButton{.caption = lineform::kGroupButton,
                       .tip = QStringLiteral("Izbor izdelka po skupini"),
                       .key = Qt::Key_F9,
                       .action = groupPick,
                       .enabled = [](const FormController& f) {
                           return f.request() == Request::Insert && procedure(lineform::kGroupPicker);
                       }},
        };
        // The opening hook runs first and prepares the session's posting; the field and OK hooks
        // then work on the line, and the write step stores it.
        d.opening = lineOpening;
        d.fieldSelected = lineFieldSelected;
        d.okSelected = lineOkSelected;
        d.writeStep = writeLine;
        return shell::lineFormWithSessions(std::move(d), noteLineSessions, stock::writeWithLineSerials);
    }();
    return form;
}

// --- the window procedure ---------------------------------------------------------------

namespace {

// The note and context of the call: by value from the caller, else the note by its
// number within the window's own document context, else (a change, view or delete) the
// note of the line in the DOKPROME buffer. A new line without a note handed has none:
// the DOKUMENT buffer may hold any note by now.
std::optional<LineFormCall> callOf(WindowContext& context, Request request)
{
    const auto call = LineFormCall::from(context.values);
    // Only after from() has read them. Left in place, they would make the next call from this
    // window open on the same note.
    LineFormCall::forget(context.values);  // the values hold for one call
    // Taken out even when a full call was handed over, so that an unused number cannot steer a
    // later call.
    const QVariant number = context.values.take(key::NoteNumber);
    if (call)
        return *call;
    DataContext& data = context.data();
    LineFormCall c;
    shell::DocumentContext document = shell::DocumentContext::from(context.values);
    if (number.isValid()) {
        // The note by its number within the list's document context, as the header form
        // is called.
        c.note = {document.vrstaProdaje, document.enota, document.oznakaDokumenta, document.vrstaPrometa,
                  number.toInt()};
    } else if (request == Request::Insert) {
        return std::nullopt;
    } else {
        // For a stored line the DOKPROME buffer holds the line itself, and its key fields name the
        // note.
        c.note = NoteId::of(data.file(u"DOKPROME")->record());
    }
    // The window's document context may belong to another note, so its identity is replaced by the
    // note's before the context is built from it.
    document.vrstaProdaje = c.note.vrstaProdaje;
    document.oznakaDokumenta = c.note.oznakaDokumenta;
    document.vrstaPrometa = c.note.vrstaPrometa;
    document.enota = c.note.enota;
    c.context = NoteContext::build(document, shell::globals(), data);
    return c;
}

// A new line of the note in the DOKPROME buffer: the one the caller reserved for it when
// it is the note's, else primed and reserved here.
bool primeNewLine(WindowContext& context, const LineFormCall& call, const Record& header, bool& opened)
{
    FileAccess& lines = *context.data().file(u"DOKPROME");
    if (lines.open() != Status::Ok)
        return false;
    // Set only once the file has really been opened here, and passed back so that the session
    // knows about it.
    opened = true;
    // The first function writes the note's key into a fresh line; the second tells whether a line
    // already reserved belongs to this note and can be used.
    const bool ok = shell::primeDocumentLine(
        context.data(), u"DOKPROME", [&call](Record& l) { call.note.setInto(l); },
        [&call](const Record& l) { return NoteId::of(l) == call.note; });
    if (ok) {
        // Saved because the steps below fill the record again. The number was reserved for this
        // line, and is put back last so that it survives them.
        const auto number = lines.record().integer(u"POSTAVKADOKUMENTA");
        primeLineValues(lines.record(), header, call.context, platform::clockNow());
        call.note.setInto(lines.record());  // the note's warehouse, whatever was chosen elsewhere
        lines.record().setInteger(u"POSTAVKADOKUMENTA", number);
    }
    return ok;
}

}  // namespace

void UpdateDOKPROMEDobavnica(WindowContext& context, Request request, Continuation done)
{
    const std::optional<LineFormCall> handed = callOf(context, request);
    // Holds a reference to the continuation, so it may be used only before that is moved into
    // openForm() at the end.
    const auto answer = [&context, &done](Response r) { shell::answerCall(context, done, r); };
    if (!handed) {
        // A line the caller reserved would otherwise stay behind with no form to complete or
        // remove it.
        shell::giveBackReserved(context.data(), u"DOKPROME");
        return answer(Response::Cancelled);
    }
    const LineFormCall& call = *handed;
    // The header is read through ADOKUMENT, so that the record in the DOKUMENT buffer stays as the
    // calling window left it.
    const auto header = shell::readAside(*context.data().file(u"ADOKUMENT"), u"ADOKUMENT:ENOTASTEVILKAKLJUC",
                                         [&call](Record& r) { call.note.setInto(r); });
    const bool invoiced = header && header->integer(u"PRENOSNARACUN") == 1;
    if (!header || invoiced) {
        if (invoiced)
            platform::showMessage(QString(), lineform::kInvoiced, platform::MessageIcon::Exclamation, {}, 1,
                                  context.window);
        // Only an insert can have a reserved line to give back; for other requests DOKPROME holds
        // a stored line, which must be left alone.
        if (request == Request::Insert)
            shell::giveBackReserved(context.data(), u"DOKPROME");
        return answer(Response::Cancelled);
    }
    bool opened = false;
    if (!shell::newLinePrimed(context.data(), request, opened,
                              [&](bool& o) { return primeNewLine(context, call, *header, o); }))
        return answer(Response::Cancelled);
    // The session has to exist before the form opens, because the opening hook already reads the
    // call and the header from it.
    shell::startLineSession(noteLineSessions, context, call, header, opened);
    context.zahtevaOkna = request;
    platform::ui::openForm(updateDOKPROMEDobavnicaForm(), context, request, std::move(done));
}

// Registers the procedure under its name; other windows look it up by that name and need no direct
// link to this form.
void installLineForm() { shell::installWindowProcedure(lineform::kProcedure, UpdateDOKPROMEDobavnica); }

}  // namespace delivery
