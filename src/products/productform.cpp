/*
 * Declares the product form in three variants and carries the rules behind its fields, buttons and
 * writing. The opening stores the variant, the code-list entries and the opening prices; for an
 * insert it stops early and primeProduct finishes the job through showAsOpened. While the form is
 * open, checks and buttons work on the ARTIKLI record and on the SFDDV buffer, whose rate feeds
 * each price calculation. The VAT picker, the price calculation and the password windows answer
 * later through toOpenForm, so the code that opens them returns before the result is known. On a
 * change, writeProduct compares the prices with those kept at opening.
 */
#include "products/productform.h"

#include <QApplication>

#include <algorithm>

#include "codelists/codelistwindows.h"
#include "codelists/vatrates.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/ui/formcalls.h"
#include "platform/services/messages.h"
#include "products/groups.h"
#include "products/pricecalc.h"
#include "products/pricechangelog.h"
#include "products/pricepasswords.h"
#include "products/retailcalc.h"
#include "products/subgroups.h"
#include "shell/globals.h"
#include "shell/procedures.h"

namespace products {

using namespace platform::ui;
using platform::Decimal;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;
using platform::data::Value;

ProductFormCalls& productFormCalls()
{
    // One shared set for the whole program. The reference returned is not const, so another picker
    // can be put in place of BrowseSFDDV; pickRate reads the set at each call and uses whatever is
    // there then.
    static ProductFormCalls calls{.vatPicker = codelists::BrowseSFDDV};
    return calls;
}

namespace {

const QString kProductWarning = QStringLiteral(" OPOZORILO");

// Which of the three declarations a field list is built for.
enum class Variant { Product, Supplier, Group };

// What the form keeps in its state while it is open.
const QString kVariant = QStringLiteral("variant");
const QString kOpeningWholesale = QStringLiteral("openingWholesale");  // ARTIKLI:CENABREZDDV at opening
const QString kOpeningRetail = QStringLiteral("openingRetail");        // ARTIKLI:MPCENABREZDDV at opening
const QString kPricesLocked = QStringLiteral("pricesLocked");          // behind the price password
// Form variable: the VAT rate as text beside the VAT code.
const QString kVatText = QStringLiteral("LOC:OPISDDV");

// The rate as that text: two decimals after a decimal comma ("22,00").
QString vatRateText(const Decimal& rate) { return platform::Picture::parse(u"@n6`2").format(rate).trimmed(); }

Record& productRecord(FormController& form)
{
    return form.file().record();
}

// A state without the entry reads as 0, which is Variant::Product, so the variant has to be stored
// before anything asks for it.
Variant variantOf(FormController& form) { return Variant(form.state().value(kVariant).toInt()); }
bool isGroupForm(FormController& form)
{
    return variantOf(form) == Variant::Group;
}
// The prices of an existing product are locked behind the price password when the
// settings ask for it (CeneGeslo 1); a view shows them locked too.
bool pricesGuarded(const FormController& form)
{
    return form.request() != Request::Insert && shell::globals().CeneGeslo == 1;
}

void inform(FormController& form, const QString& text)
{
    platform::showMessage(kProductWarning, text, platform::MessageIcon::Information, {QStringLiteral("ZAPRI")}, 1,
                          form.context().window);
}

// --- the code-list entries shown beside the product's codes ------------------------

// The code-list entry whose code the product holds in `productField`, read into the
// list's buffer by `key`; an empty buffer for code 0 or a blank code.
void showByNumber(FormController& form, const char16_t* label, const char16_t* productField,
                  const char16_t* codeField, const char16_t* key)
{
    Record& entry = form.record(label);
    // Cleared before the code is tested, so a product without a code does not go on showing the
    // entry read for an earlier code.
    entry.clear();
    if (const auto code = productRecord(form).integer(productField); code != 0) {
        entry.setInteger(codeField, code);
        (void)readOrClear(form, label, key);  // only shown
    }
}

void showByText(FormController& form, const char16_t* label, const char16_t* productField,
                const char16_t* codeField, const char16_t* key)
{
    Record& entry = form.record(label);
    entry.clear();
    // The code is trimmed before the test, so a field of blanks counts as no code, and the key is
    // set from the trimmed text too.
    if (const QString code = productRecord(form).text(productField).trimmed(); !code.isEmpty()) {
        entry.setText(codeField, code);
        (void)readOrClear(form, label, key);  // only shown
    }
}

void showGroup(FormController& form) { showByNumber(form, u"SFGRUPE", u"SKUPINA", u"SIFRA", u"SFGRUPE:SIFRAKLJUC"); }

void showSubgroup(FormController& form)
{
    // The key has two parts, the group in SIFRA and the subgroup in PODSIFRA, and both must be set
    // before the read. Subgroup 123 of group 5 is looked up as the pair 5 and 123.
    Record& subgroups = form.record(u"SFPODGRU");
    subgroups.clear();
    if (const auto subgroup = productRecord(form).integer(u"PODSKUPINA"); subgroup != 0) {
        subgroups.setInteger(u"SIFRA", productRecord(form).integer(u"SKUPINA"));
        subgroups.setInteger(u"PODSIFRA", subgroup);
        (void)readOrClear(form, u"SFPODGRU", u"SFPODGRU:SKUPINAKLJUC");  // only shown
    }
}

void showUnit(FormController& form) { showByNumber(form, u"SFEM", u"MERSKAENOTA", u"SIFRAEM", u"SFEM:SIFRAKLJUC"); }

void showCurrency(FormController& form) { showByNumber(form, u"SFVALUTE", u"TUJAVALUTA", u"SIFRAVALUTE", u"SFVALUTE:SIFRAKLJUC"); }

void showOrigin(FormController& form) { showByText(form, u"SFPOREKL", u"POREKLOIZDELKA", u"SIFRA", u"SFPOREKL:PO_SIFRI"); }

void showTariff(FormController& form) { showByText(form, u"SFTARIFE", u"TARIFNASTEVILKA", u"SIFRA", u"SFTARIFE:PO_SIFRI"); }

// The VAT rate of the product's code into the SFDDV buffer (cleared when none) and,
// as text, beside the code. A failed read is told unless `report` is Quiet (the form
// opening).
Lookup showVatRate(FormController& form, Report report = Report::Show)
{
    Record& rates = form.record(u"SFDDV");
    rates.clear();
    rates.setInteger(u"SIFRADDV", productRecord(form).integer(u"DAVEK"));
    // Code 0 is not read at all and counts as NotFound, so the caller gets the same answer for no
    // code and for a code without a rate; Failed stays apart for a read that did not work.
    const Lookup read = productRecord(form).integer(u"DAVEK") != 0
                            ? lookUp(form, u"SFDDV", u"SFDDV:SIFRADDVKLJUC", report)
                            : Lookup::NotFound;
    // The code was put into the buffer as the search key. Without this clearing it would stay
    // there after a miss, and formVatRate relies on an empty buffer giving a rate of 0.
    if (read != Lookup::Found)
        rates.clear();
    form.state()[kVatText] = read == Lookup::Found ? vatRateText(rates.decimal(u"STOPNJADDV")) : QString();
    return read;
}

// --- prices --------------------------------------------------------------------------

// The rate last fetched (0 while no VAT code was accepted).
Decimal formVatRate(FormController& form)
{
    return form.record(u"SFDDV").decimal(u"STOPNJADDV");
}

// One of the price class's rows run on the product's prices: the twin has no retail
// pair, so only the wholesale pair is taken back from it.
void runPriceRow(FormController& form, void (ProductPrices::*row)(const Decimal&))
{
    // The four prices are copied out, changed by the given row and copied back. The rate comes
    // from the SFDDV buffer, not from the product's VAT code, so that buffer must already hold the
    // wanted rate when this is called.
    Record& p = productRecord(form);
    ProductPrices prices{.cenaBrezDdv = p.decimal(u"CENABREZDDV"),
                         .cenaZDdv = p.decimal(u"CENAZDDV"),
                         .mpCenaBrezDdv = p.decimal(u"MPCENABREZDDV"),
                         .mpCena = p.decimal(u"MPCENA")};
    (prices.*row)(formVatRate(form));
    p.setDecimal(u"CENABREZDDV", prices.cenaBrezDdv);
    p.setDecimal(u"CENAZDDV", prices.cenaZDdv);
    if (isGroupForm(form))
        return;
    p.setDecimal(u"MPCENABREZDDV", prices.mpCenaBrezDdv);
    p.setDecimal(u"MPCENA", prices.mpCena);
}

// A price field's row runs while the user edits, not in the accept-all pass.
FieldCheck priceRow(void (ProductPrices::*row)(const Decimal&))
{
    // The check returns true whatever the row does, so a price field never holds the focus back.
    // Skipping the accept-all pass keeps the rows from running one after another over prices the
    // user has finished with.
    return [row](FormController& form) {
        if (!form.acceptingAll())
            runPriceRow(form, row);
        return true;
    };
}

// Both prices with VAT from the prices without VAT (a new rate).
void pricesWithVat(FormController& form) { runPriceRow(form, &ProductPrices::rateChanged); }

// --- the VAT code ----------------------------------------------------------------------

// A rate was chosen in the picker: the product takes its code.
void takePickedRate(FormController& form, bool recompute)
{
    // The picker ran in the form's own context. The response kept there is set back to Cancelled;
    // the pick itself has already arrived through the callback, and the chosen rate is taken from
    // the SFDDV buffer.
    form.context().odzivOkna = Response::Cancelled;
    productRecord(form).setInteger(u"DAVEK", form.record(u"SFDDV").integer(u"SIFRADDV"));
    form.state()[kVatText] = vatRateText(form.record(u"SFDDV").decimal(u"STOPNJADDV"));
    if (recompute)
        pricesWithVat(form);
}

// BrowseSFDDV positioned at the code in the SFDDV buffer; `picked` runs when a rate
// was chosen, `cancelled` otherwise.
void pickRate(FormController& form, std::function<void(FormController&)> picked,
              std::function<void(FormController&)> cancelled)
{
    // The answer may come after this function has returned. The lambda therefore holds copies of
    // both functions and takes the form as an argument from toOpenForm, without capturing the
    // reference passed in here.
    productFormCalls().vatPicker(
        form.context(), Request::Select,
        toOpenForm<Response>(form, [picked, cancelled](FormController& f, Response response) {
            if (response == Response::Completed)
                picked(f);
            else
                cancelled(f);
        }));
}

// The VAT check, also in the accept-all pass: a code without a rate opens the picker
// and keeps the focus on the code until a rate is chosen.
bool vatAccepted(FormController& form)
{
    // Code 0 passes this check with an empty rate text and leaves the prices as they are. That the
    // field must be filled in is declared separately, by asRequired in productFields.
    if (productRecord(form).integer(u"DAVEK") == 0) {
        form.state()[kVatText] = QString();
        return true;
    }
    switch (showVatRate(form)) {
    case Lookup::Found:
        // The prices with VAT follow the rate only when the user leaves the field. In the
        // accept-all pass they would be calculated again just before writing, over prices entered
        // after the VAT code.
        if (!form.acceptingAll())
            pricesWithVat(form);
        return true;
    case Lookup::Failed:
        return false;  // told; the code is judged once it can be read
    case Lookup::NotFound:
        break;
    }
    // showVatRate emptied the buffer when it found nothing, so the typed code is put in again to
    // give the picker its starting position.
    form.record(u"SFDDV").setInteger(u"SIFRADDV", productRecord(form).integer(u"DAVEK"));
    // Fixed now and handed to the callback, because the accept-all pass may be over by the time
    // the picker answers.
    const bool recompute = !form.acceptingAll();
    const int code = form.fieldIndex("ARTIKLI:DAVEK");
    pickRate(
        form, [recompute](FormController& f) { takePickedRate(f, recompute); },
        [code](FormController& f) {
            // Closing the picker without a choice leaves the unknown code in the product. Only the
            // rate text is emptied, and the focus returns to the code so that it can be corrected.
            f.state()[kVatText] = QString();
            f.setFocus(code);
        });
    // The check fails for now, even if a rate is chosen a moment later: the picker answers through
    // one of the two functions above, and nothing waits for it here.
    return false;
}

// The button beside the VAT code: the picker, whatever the code holds.
void vatButton(FormController& form, int index)
{
    form.record(u"SFDDV").clear();
    // The code is set and then fetched quietly, so the picker starts from the full entry when
    // there is one. The result of the fetch is ignored, since the button should also work with an
    // empty or unknown code.
    form.record(u"SFDDV").setInteger(u"SIFRADDV", productRecord(form).integer(u"DAVEK"));
    (void)form.file(u"SFDDV")->fetch(u"SFDDV:SIFRADDVKLJUC", Report::Quiet);
    // A pick made while the form is not editing still sets the code and the rate text but leaves
    // the prices alone.
    const bool recompute = form.isEditing();
    pickRate(
        form, [recompute](FormController& f) { takePickedRate(f, recompute); },
        [index](FormController& f) { f.focusFieldButton(index); });  // left without a pick: back on the button
}

// --- the code ----------------------------------------------------------------------------

// The supplier mode: group and supplier decoded from the first five characters of a
// typed code ("05123..." is group 5, supplier 123). A code whose first five characters
// are not all digits is not decoded.
bool decodeSupplier(FormController& form)
{
    // The code is taken untrimmed, so a leading blank counts as a character that is not a digit
    // and the code is accepted without decoding. The same holds for a code shorter than five
    // characters, such as "0512".
    const QString code = productRecord(form).text(u"EAN");
    const QString head = code.left(5);
    if (head.size() < 5 || std::any_of(head.begin(), head.end(), [](QChar c) { return !c.isDigit(); }))
        return true;
    const int eanField = form.fieldIndex("ARTIKLI:EAN");
    const auto fail = [&](const QString& text) {
        inform(form, text);
        form.setFocus(eanField);
        return false;
    };
    // Two digits for the group and three for the supplier; leading zeros vanish in the numbers.
    // "07045998" gives group 7 and supplier 45, and the remaining characters play no part.
    const int group = head.left(2).toInt();
    const int supplier = head.mid(2, 3).toInt();
    FileAccess& partners = *form.file(u"SFPARTN");
    // The partner is read only to learn whether it exists, so the buffer is put back whatever the
    // outcome.
    const auto savedPartner = partners.saveBuffer();
    partners.record().clear();
    partners.record().setInteger(u"SIFRA", supplier);
    const bool partnerFound = partners.fetch(u"SFPARTN:SIFRAKLJUC", Report::Quiet) == Status::Ok;
    partners.restoreBuffer(savedPartner);
    if (!partnerFound)
        return fail(QStringLiteral(" Dobavitelj s šifro %1 ne obstaja !").arg(head.mid(2, 3)));
    // Unlike the partner, a subgroup that is found stays in its buffer, because the form shows its
    // name from there. The saved copy is used only when a step fails.
    FileAccess& subgroups = *form.file(u"SFPODGRU");
    const auto savedSubgroup = subgroups.saveBuffer();
    subgroups.record().clear();
    subgroups.record().setInteger(u"SIFRA", group);
    subgroups.record().setInteger(u"PODSIFRA", supplier);
    if (subgroups.fetch(u"SFPODGRU:SKUPINAKLJUC", Report::Quiet) != Status::Ok) {
        subgroups.restoreBuffer(savedSubgroup);
        return fail(QStringLiteral(" Dobavitelj - PODSKUPINA s šifro %1 ne obstaja !").arg(supplier));
    }
    FileAccess& groups = *form.file(u"SFGRUPE");
    const auto savedGroup = groups.saveBuffer();
    groups.record().clear();
    groups.record().setInteger(u"SIFRA", group);
    if (groups.fetch(u"SFGRUPE:SIFRAKLJUC", Report::Quiet) != Status::Ok) {
        // The subgroup was already replaced by the successful read above, so both buffers go back.
        // Otherwise the form would show a subgroup that the product does not have.
        groups.restoreBuffer(savedGroup);
        subgroups.restoreBuffer(savedSubgroup);
        return fail(QStringLiteral(" Skupina izdelkov s šifro %1 ne obstaja !").arg(group));
    }
    // The product is touched only after all three reads have succeeded, so a rejected code leaves
    // its group and subgroup as they were. The supplier's number is stored as the subgroup.
    productRecord(form).setInteger(u"PODSKUPINA", supplier);
    productRecord(form).setInteger(u"SKUPINA", group);
    // Group and subgroup are already filled from the code, so the focus skips them and goes
    // straight to the unit.
    form.setFocus(form.fieldIndex("SFEM:NAZIVEM"));
    return true;
}

bool codeAccepted(FormController& form)
{
    // Decoding is tied to the user leaving the field. In the accept-all pass it would move the
    // focus and overwrite a group or subgroup chosen by hand after the code was typed.
    if (form.acceptingAll() || !form.isEditing() || variantOf(form) != Variant::Supplier)
        return true;
    return decodeSupplier(form);
}

// --- other fields ----------------------------------------------------------------------

bool minimumStockAccepted(FormController& form)
{
    if (form.acceptingAll())
        return true;
    const Decimal retail = productRecord(form).decimal(u"ZALOGAMINMP");
    const Decimal wholesale = productRecord(form).decimal(u"ZALOGAMINVP");
    // This is a warning only, and the value is accepted either way. A wholesale minimum of 0 is
    // not compared: retail 10 against wholesale 4 warns, retail 10 against wholesale 0 does not.
    if (retail > wholesale && wholesale > Decimal(0)) {
        QApplication::beep();
        platform::showMessage(kProductWarning,
                              QStringLiteral(" Minimalna zaloga v maloprodaji je večja od minimalne zaloge v "
                                             "veleprodaji ?"),
                              platform::MessageIcon::Exclamation, {QStringLiteral("OK")}, 1, form.context().window);
    }
    return true;
}

bool retailMarginAccepted(FormController& form)
{
    // Leaving the margin goes to the OK button, past the two check boxes declared after it. In the
    // accept-all pass the focus must stay where it is.
    if (!form.acceptingAll())
        form.focusOk();
    return true;
}

// Focus rules: proposals put into empty fields as the focus reaches them.
void fieldSelected(FormController& form, int index)
{
    const shell::Globals& g = shell::globals();
    // Fields are recognised by their use name, not by position, because the variants have
    // different field lists and the same index can mean different fields.
    const QString& use = form.field(index).use;
    if (use == u"SFEM:NAZIVEM") {
        // The test looks at the unit name in the SFEM buffer, not at the product's unit code, so a
        // code whose entry could not be shown also gets the proposal.
        if (form.record(u"SFEM").text(u"NAZIVEM").trimmed().isEmpty()) {
            form.record(u"SFEM").clear();
            form.record(u"SFEM").setInteger(u"SIFRAEM", g.SifraEM);
            const Lookup unit = lookUp(form, u"SFEM", u"SFEM:SIFRAKLJUC");
            // Three outcomes: a found unit is stored, a missing one sets the product's unit to 0,
            // and a failed read leaves the unit unchanged, since nothing was learned about it.
            if (unit != Lookup::Failed)  // told; the product keeps its unit
                productRecord(form).setInteger(u"MERSKAENOTA", unit == Lookup::Found ? g.SifraEM : 0);
            // The unit was set directly in the records and not through propose, so the fields have
            // to be drawn again.
            form.redisplay();
        }
    } else if (use == u"ARTIKLI:DAVEK") {
        // Proposed for each request while the code is 0, unlike the margins below. For a new
        // product this is where the default VAT code comes in, because primeProduct sets the code
        // to 0.
        if (productRecord(form).integer(u"DAVEK") == 0) {
            form.propose(index, std::int64_t{g.SifraDDV});
        }
    } else if (use == u"ARTIKLI:CENAMPTUJA") {
        // Without a foreign currency there is no foreign price to enter, so the focus moves on to
        // the OK button.
        if (productRecord(form).integer(u"TUJAVALUTA") == 0)
            form.focusOk();
    } else if (use == u"ARTIKLI:MARZANADEBELO" || use == u"ARTIKLI:MARZANADROBNO") {
        const bool wholesale = use == u"ARTIKLI:MARZANADEBELO";
        const char16_t* margin = wholesale ? u"MARZANADEBELO" : u"MARZANADROBNO";
        // Only an insert gets a proposed margin. In an existing product a margin of 0 may be
        // meant, and passing through the field must not change it.
        if (form.request() == Request::Insert && productRecord(form).decimal(margin).isZero()) {
            form.propose(index, wholesale ? g.MarzaNaDebelo : g.MARZANADROBNO);
        }
    }
}

// --- opening -------------------------------------------------------------------------------

void setPricesLocked(FormController& form, bool locked)
{
    form.state()[kPricesLocked] = locked;
    // Fields are looked up by name, and one that the declaration lacks is skipped. Each call sets
    // all four prices alike, so they are never left partly locked.
    for (const char* use : {"ARTIKLI:CENABREZDDV", "ARTIKLI:CENAZDDV", "ARTIKLI:MPCENABREZDDV", "ARTIKLI:MPCENA"})
        if (const int i = form.fieldIndex(use); i >= 0)
            form.setDisabled(i, locked);
}

// Steps 5 to 11 of the opening (after the priming of an insert).
void showAsOpened(FormController& form)
{
    // Read again here because an insert arrives from primeProduct, after productOpening has
    // cleared both entries and the default unit has been set.
    showSubgroup(form);
    showUnit(form);
    // Both opening prices are kept as text and turned back into decimals by openingPrices. They
    // must be taken after the priming and before the user can edit, as writeProduct measures a
    // price change against them.
    form.state()[kOpeningWholesale] = QString::fromStdString(productRecord(form).decimal(u"CENABREZDDV").toString());
    form.state()[kOpeningRetail] = QString::fromStdString(productRecord(form).decimal(u"MPCENABREZDDV").toString());
    (void)showVatRate(form, Report::Quiet);  // shown as the form opens
    if (isGroupForm(form))
        return;  // nothing enabled or disabled: its code stays editable
    const bool insert = form.request() == Request::Insert;
    // For an insert pricesGuarded is false, so the prices are open; otherwise the settings decide.
    // The code is open only for an insert, and askCodePassword can open it later for a change.
    setPricesLocked(form, pricesGuarded(form));
    form.setDisabled(form.fieldIndex("ARTIKLI:EAN"), !insert);
}

// Steps 3 and 4 of the opening: the code-list entries beside the product's codes
// (cleared for an insert, whose priming follows).
void productOpening(FormController& form)
{
    const bool insert = form.request() == Request::Insert;
    showGroup(form);
    showSubgroup(form);
    showUnit(form);
    showCurrency(form);
    showOrigin(form);
    showTariff(form);
    if (insert) {
        // A new product starts with empty entries. The opening ends here for an insert;
        // primeProduct calls showAsOpened itself once the defaults are set, so calling it here as
        // well would record the prices too early.
        for (const char16_t* label : {u"SFGRUPE", u"SFPODGRU", u"SFEM", u"SFVALUTE", u"SFPOREKL", u"SFTARIFE"})
            form.record(label).clear();
        return;
    }
    showAsOpened(form);
}

void primeProduct(FormController& form)
{
    // The group form keeps the VAT code and unit that the record already has. In the other
    // variants the VAT code starts at 0, so that fieldSelected proposes the default when the focus
    // gets there, while the default unit is set at once.
    if (!isGroupForm(form)) {
        form.record(u"SFDDV").clear();
        productRecord(form).setInteger(u"DAVEK", 0);
        productRecord(form).setInteger(u"MERSKAENOTA", shell::globals().SifraEM);
    }
    showAsOpened(form);
}

// --- the calculation and the passwords ----------------------------------------------------
//
// Each window answers the call that opened it, and only that call.

// " KALKULACIJA CENE": the retail price calculation on the product's values; a result
// taken in that call goes into both price pairs and both margins, also while the
// prices are locked.
void calculatePrices(FormController& form)
{
    openKalkulacijaMP(form.context(), RetailCalcProduct::from(productRecord(form)),
                      toOpenForm<const RetailCalcResult&>(
                          form, [](FormController& f, const RetailCalcResult& r) { r.applyTo(productRecord(f)); }));
}

// " SPREMEMBA CENE": the price password unlocks the four prices; a wrong one locks
// them again.
void askPricePassword(FormController& form)
{
    openGesloCenaArt(form.context(), toOpenForm<bool>(form, [](FormController& f, bool matched) {
                         // Closing the password window without a matching check also gives false,
                         // so prices unlocked by an earlier password are locked again.
                         setPricesLocked(f, !matched);
                         // The fields are enabled first, since a disabled field cannot take the
                         // focus.
                         if (matched)
                             f.setFocus(f.fieldIndex("ARTIKLI:CENABREZDDV"));
                     }));
}

// "..." beside the code: the code password makes the code editable; a wrong one
// disables it again.
void askCodePassword(FormController& form, int code)
{
    openGesloSifraArt(form.context(), toOpenForm<bool>(form, [code](FormController& f, bool matched) {
                          // Here code is the index of the field that carries the button, handed
                          // over by the form when the button is pressed. As with the prices, an
                          // answer of false withdraws an earlier permission.
                          f.setDisabled(code, !matched);
                          if (matched)
                              f.setFocus(code);
                      }));
}

bool calculationEnabled(const FormController& form)
{
    return form.isEditing();
}
bool pricePasswordEnabled(const FormController& form)
{
    // A view shows the prices locked as well, but only a change offers the button that unlocks
    // them.
    return form.request() == Request::Change && pricesGuarded(form);
}
bool codePasswordEnabled(const FormController& form) { return form.request() == Request::Change; }

// --- writing -----------------------------------------------------------------------------

OpeningPrices openingPrices(FormController& form)
{
    return {Decimal::numericValue(form.state().value(kOpeningWholesale).toString().toStdString()),
            Decimal::numericValue(form.state().value(kOpeningRetail).toString().toStdString())};
}

// The name of the product's unit, read afresh.
QString formUnitName(FormController& form)
{
    // The SFEM buffer is also what the form shows, so it is saved and put back around the read. A
    // unit that cannot be read gives an empty name and does not stop the writing.
    FileAccess& units = *form.file(u"SFEM");
    const auto saved = units.saveBuffer();
    units.record().clear();
    units.record().setInteger(u"SIFRAEM", productRecord(form).integer(u"MERSKAENOTA"));
    const QString name = units.fetch(u"SFEM:SIFRAKLJUC", Report::Quiet) == Status::Ok
                             ? units.record().text(u"NAZIVEM")
                             : QString();
    units.restoreBuffer(saved);
    return name;
}

// A changed product is written with its new code carried into the related files (the
// relations do it) and, when a price without VAT changed, its price-change record, all
// in one transaction.
bool writeProduct(FormController& form, FormWrite what, const std::function<bool()>& write)
{
    // Inserts, deletions and everything from the group form are written directly, without a
    // price-change record.
    if (what != FormWrite::Change || isGroupForm(form))
        return write();
    DataContext& data = form.context().data();
    // The opening prices and the unit name are gathered before the transaction begins, which keeps
    // this reading outside it.
    const OpeningPrices opening = openingPrices(form);
    const QString unit = formUnitName(form);
    DataContext::Transaction tx(data);
    if (!tx.ok())
        return write();  // the layer's own write reports why it cannot begin either
    if (!write())
        return false;
    PriceLogEntry entry;
    // Checked after the product has been written, but against the prices kept at opening. When
    // neither price without VAT differs, the entry stays as constructed and only the commit
    // remains.
    if (priceWithoutVatChanged(productRecord(form), opening)) {
        entry = ZapisSpremembeCen(data, productRecord(form), opening, unit);
        if (!entry.added()) {
            // A price change that cannot be logged undoes the product's write as well. The
            // rollback comes before the message, so the transaction is not held open while the
            // user reads it.
            tx.rollback();
            showPriceLogFailure(productRecord(form), entry.error, form.context().window);
            return false;
        }
    }
    if (!tx.commit())
        return false;
    // The notice about missing stock waits until the commit has succeeded, so it appears only for
    // a change that was really saved and does not delay the transaction.
    if (entry.noStock)
        showNoStockNotice(entry.stockError, form.context().window);
    return true;
}

// --- the stock list -----------------------------------------------------------------------

ListDeclaration stockList(FormController& form, const QString& procedure)
{
    ListDeclaration d;
    d.procedure = procedure;
    d.file = QStringLiteral("ZALOGA");
    // The range below is a function that reads the code from the form's record each time it is
    // called, so the list follows the product on show. It holds a plain pointer, so the form must
    // outlive the list.
    FormController* owner = &form;
    d.sortOrders = {{.key = QStringLiteral("ZALOGA:SIFRAKLJUC"),
                     .locator = LocatorKind::Incremental,
                     .range = {[owner] { return Value{owner->file().record().text(u"EAN")}; }}}};
    // The stock record holds only the warehouse number, so the name is fetched for the row being
    // shown. The SFENOTE buffer is put back afterwards, and an unknown warehouse gives an empty
    // name.
    const auto warehouseName = [](DataContext& data, const Record& stock) -> Value {
        FileAccess& warehouses = *data.file(u"SFENOTE");
        const auto saved = warehouses.saveBuffer();
        warehouses.record().clear();
        warehouses.record().setInteger(u"ENOTA", stock.integer(u"ENOTA"));
        const QString name = warehouses.fetch(u"SFENOTE:ENOTAKLJUC", Report::Quiet) == Status::Ok
                                 ? warehouses.record().text(u"NAZIV")
                                 : QString();
        warehouses.restoreBuffer(saved);
        return name;
    };
    d.sortsColumnsByValue = true;
    d.columns = {
        column("Skl.", "ZALOGA:ENOTA", "@n3B", 3).aligned(Qt::AlignRight, Qt::AlignRight),
        column("Naziv skladišča", {}, "@s60", 60)
            .relatedBy(warehouseName)
            .sortedByRelated({QStringLiteral("SFENOTE"), QStringLiteral("SFENOTE:ENOTAKLJUC"),
                              {QStringLiteral("ZALOGA:ENOTA")}, QStringLiteral("SFENOTE:NAZIV")}),
        column("Zaloga", "ZALOGA:ZALOGA", "@n-13`3B", 13).aligned(Qt::AlignRight, Qt::AlignRight),
        column("Rezer. zaloga", "ZALOGA:ZALOGAREZ", "@n-13`3B", 13).aligned(Qt::AlignRight, Qt::AlignRight),
        column("Naroč. zaloga", "ZALOGA:ZALOGANAROC", "@n-13`3B", 13).aligned(Qt::AlignRight, Qt::AlignRight),
        column("Zadnja nab. cena", "ZALOGA:ZADNJANABCENA", "@n-14`2B", 14).aligned(Qt::AlignRight, Qt::AlignRight),
        column("Vrednost zaloge", "ZALOGA:VREDNOSTZALOGE", "@n-17`2B", 17).aligned(Qt::AlignRight, Qt::AlignRight),
    };
    // The five list buttons are left empty and no insert is primed, because the stock is only
    // looked at from this form.
    d.buttons.select = {};
    d.buttons.insert = {};
    d.buttons.change = {};
    d.buttons.remove = {};
    d.buttons.close = {};
    d.primesInsert = false;
    d.keepsPosition = false;
    return d;
}

// --- the fields ------------------------------------------------------------------------

// The subgroups of the product's group, picked or looked up by name among them.
LookupDeclaration productSubgroupLookup()
{
    // The ordinary subgroup lookup is narrowed to the product's group: with group 5 chosen, a name
    // is searched only among entries whose SFPODGRU:SIFRA is 5. The same subgroup name in another
    // group is not taken.
    LookupDeclaration d = subgroupLookup(QStringLiteral("ARTIKLI:SKUPINA"), QStringLiteral("ARTIKLI:PODSKUPINA"));
    d.nameKey = QStringLiteral("SFPODGRU:NAZIVKLJUC");
    d.withinField = QStringLiteral("SFPODGRU:SIFRA");
    d.withinSource = QStringLiteral("ARTIKLI:SKUPINA");
    return d;
}

LookupDeclaration tariffCodeLookup()
{
    // The tariff number is typed and looked up by itself.
    return {.codeField = QStringLiteral("SFTARIFE:SIFRA"),
            .nameField = QStringLiteral("SFTARIFE:SIFRA"),
            .target = QStringLiteral("ARTIKLI:TARIFNASTEVILKA"),
            .codeKey = QStringLiteral("SFTARIFE:PO_SIFRI"),
            .nameKey = QStringLiteral("SFTARIFE:PO_SIFRI"),
            .picker = codelists::BrowseSFTARIFE};
}

// Builds the fields in the order they are listed, which differs between the variants. Other
// functions must therefore find a field by its use name through fieldIndex and not count on its
// position.
std::vector<FormField> productFields(Variant variant)
{
    const bool group = variant == Variant::Group;
    std::vector<FormField> f;
    // " &OSNOVNI PODATKI "
    f.push_back(entryField("ARTIKLI:NAZIV", "Naziv izdelka:", "@s60").withTip("Naziv izdelka")
                    .asRequired("Naziv izdelka", "ARTIKLI:Naziv").withRecall());
    f.push_back(entryField("ARTIKLI:KRATEKNAZIV", "Kratek naziv:", "@s20")
                    .withTip("Kratek naziv za iskanje izdelkov po nazivu")
                    .shownOnly()
                    .withRecall());
    FormField code = entryField("ARTIKLI:EAN", "Koda izdelka (EAN):", "@s13")
                         .withTip("Šifra (crtna koda) izdelka - tudi povezava iz starih šifrantov")
                         .asRequired("Koda izdelka (EAN)", "ARTIKLI:EAN").withRecall().checkedBy(codeAccepted);
    // Only the product and supplier variants get the password button; showAsOpened likewise leaves
    // the code field alone in the group form.
    if (!group)
        code = std::move(code).withButton(
            QStringLiteral("..."), askCodePassword,
            QStringLiteral("Vnos gesla za spremembo šifre izdelka; spremenijo\n"
                           "se tudi šifre v zalogah, inventurah, računih ..."),
            codePasswordEnabled);
    f.push_back(std::move(code));
    f.push_back(radioField("ARTIKLI:VRSTAIZDELKA", " Vrsta izdelka ",
                           {{" Blago", "B"}, {group ? " Storitev" : " IZDELEK ali Storitev", "S"}, {" Ostalo", "O"}})
                    .withTip("Ali je blago, storitev, ostalo").withRecall());
    // Built once and placed by one of two opposite conditions: before the group in the product and
    // supplier variants, after the subgroup in the group variant. The field is moved away, so only
    // one of the two may ever apply.
    FormField catalogue = entryField("ARTIKLI:KATALOG", "Kataloška oznaka:", "@s30").withTip("Kataloška oznaka izdelka")
                              .withRecall();
    if (!group)
        f.push_back(std::move(catalogue));
    f.push_back(entryField("SFGRUPE:NAZIV", "Naziv in šifra skupine izdelkov:", "@s30").withLookup(groupLookup(QStringLiteral("ARTIKLI:SKUPINA"))));
    f.push_back(shownField("SFGRUPE:SIFRA", {}, "@n4").withTip("Šifra skupine izdelkov"));
    // In the supplier variant the subgroup is the supplier, which matches decodeSupplier storing
    // the supplier's number in ARTIKLI:PODSKUPINA.
    const char* subgroupPrompt =
        variant == Variant::Supplier ? "Naziv in šifra DOBAVITELJA:" : "Naziv in šifra podskupine izdelkov:";
    f.push_back(entryField("SFPODGRU:NAZIV", subgroupPrompt, "@s30").withLookup(productSubgroupLookup()));
    f.push_back(shownField("ARTIKLI:PODSKUPINA", {}, "@n4").withTip("Podskupina izdelkov").withRecall());
    if (group)
        f.push_back(std::move(catalogue));
    f.push_back(entryField("SFEM:NAZIVEM", "Naziv in šifra merske enote:", "@s20")
                    .withLookup(codelists::unitLookup(QStringLiteral("ARTIKLI:MERSKAENOTA"))));
    f.push_back(shownField("SFEM:SIFRAEM", {}, "@n3").withTip("Šifra merske enote"));
    f.push_back(entryField("ARTIKLI:DAVEK", "Šifra DDV:", "@n2").withTip("Šifra DDV  (1 = 20%,  2 = 8,5%, ...)")
                    .asRequired("Šifra DDV", "ARTIKLI:Davek").withRecall().checkedBy(vatAccepted)
                    .withButton(QStringLiteral("..."), vatButton, QStringLiteral("Šifrant stopenj DDV")));
    // Read from the SFDDV buffer, so it shows whatever showVatRate or the picker last left there;
    // the product itself stores only the code.
    f.push_back(entryField("SFDDV:STOPNJADDV", {}, "@n6`2~ %~").withTip("Stopnja DDV (%)").shownOnly());
    // Each price field hands priceRow its own calculation, so the field just left decides how the
    // other prices follow. A new price field needs a row of its own.
    f.push_back(entryField("ARTIKLI:CENABREZDDV", group ? "Cena brez DDV:" : "Cena na debelo brez in z DDV:", "@n14`4")
                    .withRecall().checkedBy(priceRow(&ProductPrices::wholesaleNetLeft)));
    FormField gross = entryField("ARTIKLI:CENAZDDV", group ? "Cena z DDV:" : QString(), group ? "@n14`2" : "@n14`4")
                          .withTip("Cena izdelka z DDV").withRecall().checkedBy(priceRow(&ProductPrices::wholesaleGrossLeft));
    // In the group form the price with VAT is required and has two decimals; in the other variants
    // it is optional, has four and shares the prompt of the price before it.
    if (group)
        gross = std::move(gross).asRequired("Cena z DDV", "ARTIKLI:CenaZDDV");
    f.push_back(std::move(gross));
    // The group form has no retail prices, and runPriceRow accordingly does not write the retail
    // pair back for it.
    if (!group) {
        f.push_back(entryField("ARTIKLI:MPCENABREZDDV", "Cena na drobno brez in z DDV:", "@n12`4")
                        .withTip("Cena izdelka na drobno").withRecall().checkedBy(priceRow(&ProductPrices::retailNetLeft)));
        f.push_back(entryField("ARTIKLI:MPCENA", {}, "@n12`4").withTip("Cena izdelka z DDV").withRecall()
                        .checkedBy(priceRow(&ProductPrices::retailGrossLeft)));
        f.push_back(entryField("ARTIKLI:STALNACENASIT", "Stalna cena:", "@n14`4").withTip("Stalna cena v SIT")
                        .withRecall());
    }
    f.push_back(entryField("SFVALUTE:NAZIVVALUTE", "Tuja valuta", "@s25")
                    .withLookup(codelists::currencyLookup(QStringLiteral("ARTIKLI:TUJAVALUTA")))
                    .withTip("Šifrant tujih valut"));
    f.push_back(entryField("ARTIKLI:CENAMPTUJA", group ? "Cena na drobno v tuji valuti:" : "Cena v tuji valuti:",
                           "@n14`4")
                    .withTip("Cena izdelka na drobno v tuji valuti (EURO)").withRecall());
    f.push_back(shownField("SFVALUTE:OZNAKAVALUTE", {}, "@s3").withTip("Kratka oznaka valute"));
    // Bound to an entry in the form's state and not to a file field, so it changes only when the
    // VAT functions above set that entry.
    f.push_back(shownField(kVatText, {}, "@s10"));
    // " &DODATNI PODATKI "
    f.push_back(entryField("ARTIKLI:DODATNINAZIV", "Dodatni naziv:", group ? "@s40" : "@s60").withTip("Dodatni naziv")
                    .withRecall().onPage(1));
    f.push_back(entryField("SFPOREKL:OPIS", "Poreklo:", "@s20")
                    .withLookup(codelists::originLookup(QStringLiteral("ARTIKLI:POREKLOIZDELKA"))).onPage(1));
    f.push_back(shownField("SFPOREKL:SIFRA", {}, "@s5").withTip("Šifra porekla").onPage(1));
    f.push_back(entryField("SFTARIFE:SIFRA", "Tarifna številka:", "@s20").withLookup(tariffCodeLookup()).onPage(1));
    f.push_back(entryField("ARTIKLI:FAKTORCENE", "Faktor cene", "@n-14.6").withTip("Faktor cene").withRecall().onPage(1));
    if (!group)
        f.push_back(entryField("ARTIKLI:DRUZINA", "Družina:", "@s20").withTip("Družina").withRecall().onPage(1));
    // "  &ZALOGA in OSTALI PODATKI "
    f.push_back(entryField("ARTIKLI:TEZAIZDELKA", "Teža izdelka v kg:", "@n-11`3").withTip("Teza izdelka v kg")
                    .withRecall().onPage(2));
    f.push_back(entryField("ARTIKLI:VOLUMENPAKIRANJE", "Volumen:", "@n-7`2")
                    .withTip("Prostornina izdelka v pakiranju ...").withRecall().onPage(2));
    f.push_back(entryField("ARTIKLI:PAKIRANJE", "Pakirano po :", "@n-10`2")
                    .withTip("Kolicina izdelka (v enoti mere) v pakiranju").withRecall().onPage(2));
    f.push_back(entryField("ARTIKLI:ZALOGAMINVP", group ? "Min. zaloga VP :" : "MINIMALNA ZALOGA   na debelo :",
                           "@n-13`3")
                    .withTip("Minimalna zaloga izdelka v ustrezni merski enoti v VP").withRecall().onPage(2));
    // The check sits on the retail minimum because it comes after the wholesale one, so both
    // values have usually been entered when they are compared.
    f.push_back(entryField("ARTIKLI:ZALOGAMINMP", group ? "Min. zaloga MP :" : "na drobno :", "@n-13`3")
                    .withTip("Minimalna zaloga izdelka v ustrezni merski enoti v MP").withRecall()
                    .checkedBy(minimumStockAccepted).onPage(2));
    f.push_back(entryField("ARTIKLI:MARZANADEBELO", "Marža na debelo:", "@n-9`2").withTip("Marza pri prometu na debelo")
                    .withRecall().onPage(2));
    f.push_back(entryField("ARTIKLI:MARZANADROBNO", "Marža na drobno:", "@n-9`2").withTip("Marza pri prometu na drobno")
                    .withRecall().checkedBy(retailMarginAccepted).onPage(2));
    f.push_back(
        platform::ui::checkField("ARTIKLI:SNVNOS", "Vnos serijskih številk", QStringLiteral("D"), QStringLiteral("N"))
            .withTip("Ali se SN za ta izdelek vnaša ali ne (D/N)")
            .withRecall()
            .onPage(2));
    f.push_back(
        platform::ui::checkField("ARTIKLI:VODENJEZALOGE", "Vodenje zaloge", QStringLiteral("D"), QStringLiteral("N"))
            .withTip("Ali se zaloga vodi ali ne")
            .withRecall()
            .onPage(2));
    return f;
}

FormDeclaration productDeclaration(Variant variant)
{
    const bool group = variant == Variant::Group;
    FormDeclaration d;
    d.procedure = group ? QStringLiteral("UpdateARTIKLISkupine") : QStringLiteral("UpdateARTIKLI");
    d.file = QStringLiteral("ARTIKLI");
    d.otherFiles = {QStringLiteral("SFDDV"),    QStringLiteral("SFEM"),     QStringLiteral("SFGRUPE"),
                    QStringLiteral("SFPOREKL"), QStringLiteral("SFTARIFE"), QStringLiteral("SFVALUTE"),
                    QStringLiteral("SFENOTE"),  QStringLiteral("SFPARTN")};
    d.title = QStringLiteral("  AŽURIRANJE PODATKOV O IZDELKU");
    d.modes.view = QStringLiteral("Pregled zapisa");
    d.modes.remove = QString();
    d.okCaption = group ? QStringLiteral("V redu") : QStringLiteral("POTRDI");
    d.cancelCaption = group ? QStringLiteral("Prekliči") : QStringLiteral("PREKLIČI");
    d.pages = {QStringLiteral(" &OSNOVNI PODATKI "), QStringLiteral(" &DODATNI PODATKI "),
               QStringLiteral("  &ZALOGA in OSTALI PODATKI ")};
    d.fields = productFields(variant);
    // The procedure name is copied into the lambda, because d is local to this function while the
    // list is declared later, for the form passed in. The name must already be set at this point.
    d.lists = {{.page = 2, .declare = [procedure = d.procedure](FormController& form) {
                    return stockList(form, procedure);
                }}};
    // The group variant gets neither the price calculation nor the price password, in line with
    // showAsOpened, which locks nothing there.
    if (!group)
        d.buttons = {
            {.caption = QStringLiteral(" KALKULACIJA CENE"),
             .tip = QStringLiteral("Izračun prodajne cene izdelka na podlagi nabavne cene in marže"),
             .page = 0,
             .action = calculatePrices,
             .enabled = calculationEnabled},
            {.caption = QStringLiteral(" SPREMEMBA CENE"),
             .tip = QStringLiteral("Moznost azuriranja cen"),
             .page = 0,
             .action = askPricePassword,
             .enabled = pricePasswordEnabled},
        };
    d.opening = [variant](FormController& form) {
        // The variant has to be stored first: for an existing record productOpening goes on to
        // showAsOpened, which asks isGroupForm, and the checks and the writing depend on it later.
        form.state()[kVariant] = int(variant);
        productOpening(form);
    };
    d.prime = primeProduct;
    d.fieldSelected = fieldSelected;
    d.writing = writeProduct;
    d.unchangedCancels = true;
    d.keepsPosition = group;
    d.viewOnly = group;
    return d;
}

}  // namespace

const FormDeclaration& updateARTIKLIForm(bool supplierMode)
{
    // Both declarations are built once, at the first call, and live until the program ends, so the
    // returned reference stays valid. They hold nothing from the settings; the mode only chooses
    // between them.
    static const FormDeclaration products = productDeclaration(Variant::Product);
    static const FormDeclaration suppliers = productDeclaration(Variant::Supplier);
    return supplierMode ? suppliers : products;
}

const FormDeclaration& updateARTIKLISkupineForm()
{
    static const FormDeclaration form = productDeclaration(Variant::Group);
    return form;
}

void UpdateARTIKLI(WindowContext& context, Request request, Continuation done)
{
    // The setting is read at each opening, so a change to it applies to the next form opened and
    // not to one already on screen.
    openForm(updateARTIKLIForm(shell::globals().PodgrupaDobavitelj != 0), context, request, std::move(done));
}

void UpdateARTIKLISkupine(WindowContext& context, Request request, Continuation done)
{
    openForm(updateARTIKLISkupineForm(), context, request, std::move(done));
}

void installProductForms()
{
    // From here on both forms can be called by name in a caller's context. Until this has run,
    // isCallable says no for them and callByName answers Cancelled.
    shell::installWindowProcedure(u"UpdateARTIKLI", UpdateARTIKLI);
    shell::installWindowProcedure(u"UpdateARTIKLISkupine", UpdateARTIKLISkupine);
}

}  // namespace products
