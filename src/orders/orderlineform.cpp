/*
 * Adds, changes, shows or deletes one line of a supplier order. UpdateDOKPROMENarocPostavka reads
 * the order's header aside, primes or fetches the line in the DOKPROME buffer and passes the
 * supplier and date on to lineOpening. From there a chosen product fills the line, productRoutine
 * adds discount, stock and a proposed price, and figures works out the net price, value and
 * margins. The field checks share the DOKPROME and ARTIKLI buffers, while the stock figures live
 * in form variables that the quantity and price steps read back. Product, quantity and price have
 * to be entered in that order, which lineFieldSelected enforces.
 */
#include "orders/orderlineform.h"

#include <QApplication>

#include "delivery/noterecords.h"
#include "orders/ordercall.h"
#include "orders/orderrules.h"
#include "platform/data/filerelations.h"
#include "platform/services/messages.h"
#include "platform/ui/formcalls.h"
#include "shell/globals.h"
#include "shell/lineformrecords.h"
#include "shell/linewarnings.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"
#include "stock/serialhandover.h"

namespace orders {

using namespace shell::documentformnames;

namespace {

// What the form keeps of the order it works in.
const QString kPartner = QStringLiteral("order.partner");
// Both names serve twice: the entry procedure inserts them into the call's values, and lineOpening
// moves them to the form's state under the same key.
const QString kHeaderDate = QStringLiteral("order.date");

// The result may be null when no window is installed under the name; the buttons and pickProduct
// test it for that.
const WindowProcedure* procedure(const QString& name)
{
    return shell::windowProcedure(name);
}

Decimal variable(const FormController& form, const QString& name)
{
    const platform::data::Value v = form.variable(name);
    if (const auto* whole = std::get_if<std::int64_t>(&v))
        return Decimal(static_cast<long long>(*whole));
    if (const auto* text = std::get_if<QString>(&v))
        return Decimal::parse(text->toStdString()).value_or(Decimal());
    return {};
}

void message(FormController& form, const QString& title, const QString& text, platform::MessageIcon icon,
             const QStringList& buttons = {QStringLiteral("OK")})
{
    platform::showMessage(title, text, icon, buttons, 1, form.context().window);
}

platform::ui::Lookup readProduct(FormController& form, const QString& ean, Report report = Report::Show)
{
    return shell::readFormProduct(form, ean, report);
}

// --- figures -------------------------------------------------------------------------------

void figures(FormController& form)
{
    const Record& l = shell::formLine(form);
    // priceWarnings calls the same function with the same two fields, so the price the user sees
    // and the price that is judged cannot differ.
    const Decimal net = heldNetPrice(l.decimal(u"NABAVNACENA"), l.decimal(u"POPUSTIRABATI"));
    form.setVariable(lineform::kNetoNabavnaCena, net);
    // The product is rounded to the four decimals the field shows: a net price of 1.2345 and a
    // quantity of 1.125 give 1.3888125, held as 1.3888.
    form.setVariable(lineform::kNetoNabVrednost, (net * l.decimal(u"KOLICINA")).rounded(4));
    // newMargin may give no value; the variable then keeps what it held, which is zero from
    // lineOpening until a margin has been found.
    if (const auto margin = shell::newMargin(l.decimal(u"PRODAJNACENABREZDDV"), net))
        form.setVariable(lineform::kNovaMarza, margin->rounded(2));
    const QString type = form.state().value(lineform::kTipSkladisca).toString().trimmed();
    const Record& product = form.record(u"ARTIKLI");
    const int margin = form.fieldIndex(lineform::kSedanjaMarza);
    // The warehouse type chooses which stored margin stands beside the new one: M takes
    // MARZANADROBNO, V takes MARZANADEBELO, and the prompt changes with it. Any other type leaves
    // value and prompt as they are.
    if (type == u"M") {
        form.setVariable(lineform::kSedanjaMarza, product.decimal(u"MARZANADROBNO"));
        form.setPrompt(margin, QStringLiteral("Zadnja MP marža:"));
    } else if (type == u"V") {
        form.setVariable(lineform::kSedanjaMarza, product.decimal(u"MARZANADEBELO"));
        form.setPrompt(margin, QStringLiteral("Zadnja VP marža:"));
    }
}

// The order's warnings: the margin an information, the net price an exclamation.
const shell::LineWarningLook kWarningLook{.quantity = platform::MessageIcon::Information,
                                          .marginHigh = platform::MessageIcon::Information,
                                          .netOverSale = platform::MessageIcon::Exclamation,
                                          .buttons = {QStringLiteral("OK")}};

// The margin and price warnings after the price or the discount, from the net price as
// the form holds and shows it.
void priceWarnings(FormController& form)
{
    const Record& l = shell::formLine(form);
    const Decimal net = heldNetPrice(l.decimal(u"NABAVNACENA"), l.decimal(u"POPUSTIRABATI"));
    // The margin is passed on as newMargin returns it, possibly empty, and unrounded, unlike the
    // two decimals that figures shows.
    shell::warnPrices(form, shell::newMargin(l.decimal(u"PRODAJNACENABREZDDV"), net), net,
                      l.decimal(u"PRODAJNACENABREZDDV"), shell::globals().MejnaMarza, kWarningLook);
}

// --- the product routine: last discount, stock, proposed price --------------------------------

// The stock figures the form shows are its own, not those of the kit.
const QString kZadnjaNabCena = QStringLiteral("LOC:ZADNJANABCENA");
// quantityAccepted reads this back for its stock warning, so it has to hold the figure of the
// product now on the line.
const QString kTrenutnaZaloga = QStringLiteral("LOC:TRENUTNAZALOGA");
const QString kNarocenaZaloga = QStringLiteral("LOC:NAROCENAZALOGA");
const QString kStockError = QStringLiteral(" Napaka pri branju zaloge !|| ");

// Can run several times for one line: after a product is chosen, when the quantity gets the focus
// and when a change opens. Discount and price are proposed only while they are zero, so a value
// already entered is kept, but a zero counts as not entered. The stock figures are read afresh on
// every run.
void productRoutine(FormController& form)
{
    Record& l = shell::formLine(form);
    const QString ean = l.text(u"EAN");
    if (l.decimal(u"POPUSTIRABATI").isZero()) {
        // The last discount is sought for this supplier, sales type, unit and product as of today.
        // Without an answer the discount stays zero.
        if (const auto discount = lastReceiptDiscount(
                form.context().data(), static_cast<std::uint32_t>(form.state().value(kPartner).toLongLong()),
                l.text(u"VRSTAPRODAJE"), static_cast<std::uint16_t>(l.integer(u"ENOTA")), ean, platform::today()))
            l.setDecimal(u"POPUSTIRABATI", *discount);
    }
    FileAccess& stock = *form.file(u"ZALOGA");
    // The buffer is emptied before the unit and code are set, so nothing of the product read
    // before remains in it when the fetch fails.
    stock.record().clear();
    stock.record().setInteger(u"ENOTA", l.integer(u"ENOTA"));
    stock.record().setText(u"EAN", ean);
    std::optional<delivery::StockFigures> figuresOfStock;
    const Status s = stock.fetch(u"ZALOGA:ENOTAKLJUC", Report::Quiet);
    if (s == Status::Ok) {
        figuresOfStock = delivery::StockFigures::of(stock.record());
    } else {
        // A product without a stock record is an ordinary case and passes silently; other failures
        // are shown. Either way the buffer is cleared, so the three figures below become zero.
        if (s != Status::NotFound)
            message(form, QString(), kStockError + delivery::fileErrorCodeAndText(stock.lastError()),
                    platform::MessageIcon::Exclamation);
        stock.record().clear();
    }
    form.setVariable(kZadnjaNabCena, stock.record().decimal(u"ZADNJANABCENA").rounded(4));
    form.setVariable(kNarocenaZaloga, stock.record().decimal(u"ZALOGANAROC"));
    form.setVariable(kTrenutnaZaloga, stock.record().decimal(u"ZALOGA"));
    // figuresOfStock is still empty when no stock record was read, so proposedPrice has to give a
    // price without figures as well.
    if (l.decimal(u"NABAVNACENA").isZero())
        l.setDecimal(u"NABAVNACENA", proposedPrice(figuresOfStock));
}

const QString kSerialButton = QStringLiteral("Vnos SN  [F7]");

// A product in the ARTIKLI buffer became the line's.
void productChosen(FormController& form)
{
    Record& l = shell::formLine(form);
    const Record& product = form.record(u"ARTIKLI");
    // The count is taken before the two reads and compared after them, which catches a failure of
    // either. If it was 2 and is now 3, the method ends before the line is touched.
    const int failures = platform::ui::lookupFailures(form);
    (void)shell::readFormVat(form, product.integer(u"DAVEK"));  // a failure is counted below
    (void)shell::readFormProductUnit(form);
    // A code record that could not be read (told): the line keeps its values, the code
    // stays to be taken again.
    if (platform::ui::lookupFailures(form) != failures)
        return;
    // The product's name, unit, VAT and sale prices are copied into the line. figures and
    // priceWarnings then take the sale price from the line, not from ARTIKLI.
    l.setText(u"EAN", product.text(u"EAN"));
    l.setText(u"NAZIV", product.text(u"NAZIV"));
    l.setText(u"NAZIVEM", form.record(u"SFEM").text(u"NAZIVEM"));
    l.setInteger(u"SIFRADDV", product.integer(u"DAVEK"));
    l.setDecimal(u"STOPNJADDV", form.record(u"SFDDV").decimal(u"STOPNJADDV"));
    l.setDecimal(u"PRODAJNACENABREZDDV", product.decimal(u"CENABREZDDV"));
    l.setDecimal(u"PRODAJNACENAZDDV", product.decimal(u"CENAZDDV"));
    shell::showSerialButton(form, kSerialButton);
    // While all fields are being checked together, the proposals and the jump to the quantity are
    // left out: they belong to the user's own entry and would disturb the check.
    if (form.acceptingAll())
        return;
    // Must run before figures, because it may fill in the price and the discount from which the
    // net price is worked out.
    productRoutine(form);
    figures(form);
    form.setFocus(form.fieldIndex(u"DOKPROME:KOLICINA"));
}

void pickProduct(FormController& form)
{
    // The line's code is handed to the picker through the product buffer. Without an installed
    // picker the buffer keeps the product it has.
    if (procedure(lineform::kProductPicker))
        form.record(u"ARTIKLI").setText(u"EAN", shell::formLine(form).text(u"EAN"));
    (void)shell::pickFormProduct(form, lineform::kProductPicker, [](FormController& f) {
        // The picked product is read by its code before the line takes it over. If that read
        // fails, the line keeps its values and the user returns to the code.
        if (readProduct(f, f.record(u"ARTIKLI").text(u"EAN")) == platform::ui::Lookup::Found)
            productChosen(f);
        else
            f.setFocus(f.fieldIndex(u"DOKPROME:EAN"));
    });
}

bool eanAccepted(FormController& form)
{
    return shell::productCodeAccepted(form, productChosen, [](FormController& f) {
        // Opening the picker counts as accepted, because its own callback completes the choice or
        // brings the focus back to the code.
        pickProduct(f);
        return true;
    });
}

void groupPick(FormController& form)
{
    // The answer comes back as a product code under callkey::kODEAN. It ends in productChosen like
    // a single pick, so both ways fill the line alike.
    shell::pickFromGroup(
        form,
        {.picker = lineform::kGroupPicker, .answer = callkey::kODEAN, .focusAtEnd = QStringLiteral("DOKPROME:EAN")},
        form.isEditing(), productChosen);
}

void serialNumbers(FormController& form)
{
    stock::SerialNumberLine handed = stock::SerialNumberLine::ofLine(
        shell::formLine(form), static_cast<platform::DayNumber>(form.state().value(kHeaderDate).toLongLong()));
    // Only an insert is handed over as a new line; a change passes false.
    handed.novaPostavka = form.request() == Request::Insert;
    stock::callSerialNumbers(form.context(), lineform::kSerialNumbers, handed,
                             toOpenForm(form, [](FormController& f, Response) {
                                 // The response left by the serial-number window is reset, so the
                                 // form does not take it for an answer of its own.
                                 f.context().odzivOkna = Response::None;
                                 f.focusOk();
                             }));
}

// --- the fields ----------------------------------------------------------------------------

bool quantityAccepted(FormController& form)
{
    Record& l = shell::formLine(form);
    // Set before the acceptingAll test, so the line also gets it when the fields are only checked
    // together on OK.
    l.setText(u"PROMETNAZALOGO", form.record(u"SFVRPROM").text(u"PROMETNAZALOGO"));
    if (form.acceptingAll())
        return true;
    (void)shell::warnQuantity(form, l.decimal(u"KOLICINA"), variable(form, kTrenutnaZaloga), kWarningLook);
    // The stock warning before this only informs, and a zero quantity is accepted too. The figures
    // are then left alone, and lineFieldSelected sends the user back here from the price.
    if (!l.decimal(u"KOLICINA").isZero())
        figures(form);
    return true;
}

bool priceAccepted(FormController& form)
{
    // The refusal comes before the acceptingAll test, so it also holds when OK checks all fields.
    // The figures and warnings are for the single field and are skipped then.
    if (shell::priceRefused(shell::formLine(form).decimal(u"NABAVNACENA"))) {
        message(form, shell::linewarning::kTitle, shell::linewarning::kNegativePrice,
                platform::MessageIcon::Exclamation, {QStringLiteral("ZAPRI")});
        return false;
    }
    if (!form.acceptingAll()) {
        figures(form);
        priceWarnings(form);
    }
    return true;
}

bool discountAccepted(FormController& form)
{
    // Follows the order of priceAccepted: the limit is tested in both situations, while figures
    // and warnings run only when the field itself is accepted.
    if (shell::discountRefused(shell::formLine(form).decimal(u"POPUSTIRABATI"))) {
        message(form, shell::linewarning::kTitle, line::kDiscountAbove100, platform::MessageIcon::Exclamation);
        return false;
    }
    if (!form.acceptingAll()) {
        figures(form);
        priceWarnings(form);
    }
    return true;
}

// "Stalna cena:": the product read again and that one field written in a transaction of
// its own; a failure is shown and the stored product stays as it was.
bool fixedPriceAccepted(FormController& form)
{
    // The price is written as soon as its field is accepted, not with the line. Skipping the joint
    // check avoids a second write on OK, and a view writes nothing.
    if (form.acceptingAll() || form.request() == Request::View)
        return true;
    FileAccess& products = *form.file(u"ARTIKLI");
    // Code and typed price are copied first, because readProduct below fills the ARTIKLI buffer
    // again and would replace the typed price with the stored one.
    const QString ean = products.record().text(u"EAN");
    const Decimal price = products.record().decimal(u"STALNACENASIT");
    if (ean.trimmed().isEmpty())
        return true;
    bool ok = false;
    {
        // The block ends the transaction before any message is shown, so none stays open while the
        // user reads.
        DataContext::Transaction tx(form.context().data());
        if (tx.ok() && readProduct(form, ean, Report::Quiet) == platform::ui::Lookup::Found) {
            products.record().setDecimal(u"STALNACENASIT", price);
            // The commit is tried only after a successful update, and ok becomes true only when
            // both succeed. A failed read, update or commit leads to the rollback below.
            ok = products.update(platform::data::OnChanged::KeepBuffer, Report::Quiet) == Status::Ok && tx.commit();
        }
        if (!ok)
            tx.rollback();
    }
    if (!ok) {
        // Copied before the product is read again, since that read would replace the file's last
        // error.
        const auto error = products.lastError();
        (void)readProduct(form, ean, Report::Quiet);  // the product as stored (the failure is told below)
        message(form, shell::linewarning::kTitle, lineform::kFixedPriceFailed + delivery::fileErrorCodeAndText(error),
                platform::MessageIcon::Exclamation);
    }
    // A failed write does not hold the user in the field, because the order line does not depend
    // on this price.
    return true;
}

void lineFieldSelected(FormController& form, int index)
{
    // Nothing is proposed or redirected while all fields are checked together or when the form is
    // not editing, so a line that is only viewed keeps its stored values.
    if (form.acceptingAll() || !form.isEditing())
        return;
    const QString& use = form.field(index).use;
    Record& l = shell::formLine(form);
    if (use == u"DOKPROME:KOLICINA") {
        if (l.text(u"EAN").trimmed().isEmpty()) {
            QApplication::beep();
            form.setFocus(form.fieldIndex(u"DOKPROME:EAN"));
            return;
        }
        // Runs again whenever the quantity gets the focus, so the user sees the current stock; the
        // redisplay brings the new figures and proposals to the screen.
        productRoutine(form);
        form.redisplay();
    } else if (use == u"DOKPROME:NABAVNACENA") {
        if (l.decimal(u"KOLICINA").isZero()) {
            QApplication::beep();
            form.setFocus(form.fieldIndex(u"DOKPROME:KOLICINA"));
            return;
        }
        // Only a zero price gets a proposal. With NabavnaEnakaProdajni set to D, a product sold at
        // 12.50 without VAT proposes 12.50; otherwise the proposal is the last purchase price that
        // productRoutine left in the variable.
        if (l.decimal(u"NABAVNACENA").isZero())
            form.propose(index, QString(shell::globals().NabavnaEnakaProdajni).trimmed() == u"D"
                                    ? form.record(u"ARTIKLI").decimal(u"CENABREZDDV")
                                    : variable(form, kZadnjaNabCena));
        form.markChanged(index);  // leaving it always runs its figures and warnings
    } else if (use == u"DOKPROME:POPUSTIRABATI") {
        // As with the price, marking it changed makes discountAccepted run even if the user leaves
        // the proposed discount as it is.
        form.markChanged(index);
    }
}

void lineOpening(FormController& form)
{
    Record& l = shell::formLine(form);
    // The order's supplier and date, handed by the procedure for this form.
    form.state()[kPartner] = form.context().values.take(kPartner);
    // take removes the entry from the call's values, so supplier and date serve this opening only
    // and do not linger for a window called later.
    form.state()[kHeaderDate] = form.context().values.take(kHeaderDate);
    shell::readFormWarehouseAndKind(form);
    // Starting at zero keeps a step that is skipped, such as figures for a zero quantity, from
    // showing numbers of a line opened before.
    for (const QString* v :
         {&kZadnjaNabCena, &kTrenutnaZaloga, &kNarocenaZaloga,
          &lineform::kNetoNabavnaCena, &lineform::kNetoNabVrednost, &lineform::kNovaMarza, &lineform::kSedanjaMarza})
        form.setVariable(*v, Decimal());
    // Mark and date are set from the order on every opening, so in a change the header's date
    // replaces the one the line was stored with.
    l.setText(u"OZNAKADOKUMENTA", kOrderMark);
    l.setDay(u"DATUMDOKUMENTA", static_cast<platform::DayNumber>(form.state().value(kHeaderDate).toLongLong()));
    if (form.request() != Request::Insert) {
        // Shown as the form opens: a failed read shows blank.
        (void)readProduct(form, l.text(u"EAN"), Report::Quiet);
        (void)shell::readFormProductUnit(form, Report::Quiet);
        // Only a change proposes a discount and a price; a view shows the line as stored.
        if (form.request() == Request::Change)
            productRoutine(form);
        // Comes after productRoutine, so in a change the figures already include a discount or
        // price proposed just now.
        if (!l.decimal(u"KOLICINA").isZero())
            figures(form);
        if (form.request() == Request::Change)
            form.setFocus(form.fieldIndex(u"DOKPROME:KOLICINA"));
    } else {
        // A new line has no product yet, but the buffer may still hold that of an earlier line,
        // whose fixed price would then show beside an empty code.
        form.record(u"ARTIKLI").clear();
    }
    // The setting only hides the two margin fields; figures goes on computing them, and the margin
    // warnings do not depend on it.
    const bool margins = shell::globals().PrikazMarzePriVnosu != 0;
    form.setHidden(form.fieldIndex(lineform::kNovaMarza), !margins);
    form.setHidden(form.fieldIndex(lineform::kSedanjaMarza), !margins);
    shell::showSerialButton(form, kSerialButton);
    if (form.request() == Request::Delete)
        QApplication::beep();
}

void okSelected(FormController& form)
{
    // An edited line is saved with ZAKLJUCENANABAVA at 0, even if it held another value. Requests
    // that do not edit leave the record alone.
    if (form.isEditing())
        shell::formLine(form).setInteger(u"ZAKLJUCENANABAVA", 0);
}

const QString kTitle = QStringLiteral(" AŽURIRANJE POSTAVKE DOKUMENTA NAROČILA");
const QString kGroupButton = QStringLiteral("Izdelki po skupini  [F9]");

}  // namespace

const FormDeclaration& updateDOKPROMENarocPostavkaForm()
{
    // The lambda runs once and later openings share its result, so what belongs to one line has to
    // stay in the buffers, the form's state or its variables.
    static const FormDeclaration form = [] {
        FormDeclaration d;
        d.procedure = lineform::kProcedure;
        d.file = QStringLiteral("DOKPROME");
        d.otherFiles = {QStringLiteral("ARTIKLI"),   QStringLiteral("SFDDV"),    QStringLiteral("SFEM"),
                        QStringLiteral("ZALOGA"),    QStringLiteral("SFENOTE"),  QStringLiteral("SFVRPROM"),
                        QStringLiteral("ADOKUMENT"), QStringLiteral("ADOKPROME")};
        d.title = kTitle;
        d.caption = [](const FormController& f) {
            return f.request() == Request::Delete ? lineform::kDeleteTitle : kTitle;
        };
        d.tab = QStringLiteral(" PODATKI ");
        d.modes.insert = QStringLiteral("Dodajanje zapisa");
        d.modes.change = QStringLiteral("Spreminjanje zapisa");
        d.modes.remove = QStringLiteral("Brisanje zapisa");
        d.modes.view = QStringLiteral("Pregled zapisa");
        // A delete opens the form as well, so the user sees the line concerned; the caption above
        // changes its title for that request.
        d.opensForDelete = true;
        d.fields = {
            shownField("DOKPROME:ENOTA", "Skladišče:", "@n3").asRequired("Skladišče", "DOKPROME:Enota"),
            shownField("SFENOTE:NAZIV", {}, "@s30").asRequired("Naziv", "SFENOTE:Naziv"),
            shownField(lineform::kTipSkladisca, {}, "@s1"),
            shownField("DOKPROME:VRSTAPROMETA", "Vrsta prometa:", "@n2")
                .asRequired("Vrsta prometa", "DOKPROME:VrstaPrometa"),
            shownField("SFVRPROM:OPISPROMETA", {}, "@s40").asRequired("Opis prometa", "SFVRPROM:OpisPrometa"),
            shownField("DOKPROME:STEVILKADOKUMENTA", "Številka dokumenta:", "@n_8")
                .asRequired("Številka dokumenta", "DOKPROME:StevilkaDokumenta"),
            shownField("DOKPROME:POSTAVKADOKUMENTA", "Zap.št.postavke:", "@n_6")
                .asRequired("Zap.št.postavke", "DOKPROME:PostavkaDokumenta"),
            entryField("DOKPROME:EAN", "Koda izdelka (EAN):", "@s13")
                .withTip("Šifra (crtna koda) izdelka - tudi povezava iz starih šifrantov")
                .asRequired("Koda izdelka (EAN)", "DOKPROME:EAN")
                .checkedBy(eanAccepted)
                .withRecall()
                .withButton(
                    QStringLiteral("F4"), [](FormController& f, int) { pickProduct(f); }, {}, {}, Qt::Key_F4),
            shownField("DOKPROME:NAZIV", "Naziv izdelka", "@s60").asRequired("Naziv izdelka", "DOKPROME:Naziv"),
            shownField("DOKPROME:PRODAJNACENABREZDDV", "Prod. cena brez DDV:", "@n-15.4"),
            shownField("DOKPROME:PRODAJNACENAZDDV", "Prodajna cena z DDV:", "@n-15.4"),
            shownField("DOKPROME:SIFRADDV", "Šifra DDV:", "@n3").asRequired("Šifra DDV", "DOKPROME:SifraDDV"),
            shownField("DOKPROME:STOPNJADDV", {}, "@n6.2~ %~"),
            shownField(kZadnjaNabCena, "Zadnja nab. cena:", "@n-15.4")
                .withTip("Zadnja nabavna cena tega izdelka"),
            shownField(lineform::kNovaMarza, "Nova marža:", "@n-10.2")
                .withTip("Izračunana vrednost marže (Prodajna cena / Nabavna cena)"),
            shownField(lineform::kSedanjaMarza, "Zadnja marža:", "@n-10.2").withTip("Sedanja marža na tem izdelku"),
            entryField("ARTIKLI:STALNACENASIT", "Stalna cena:", "@n-15.4")
                .withTip("Stalna cena v SIT")
                .checkedBy(fixedPriceAccepted),
            shownField(kTrenutnaZaloga, "Trenutna zaloga:", "@n-12.3"),
            shownField(kNarocenaZaloga, "Naročena zaloga:", "@n-12.3"),
            entryField("DOKPROME:KOLICINA", "Količina:", "@n-12.3")
                .asRequired("Količina", "DOKPROME:Kolicina")
                .checkedBy(quantityAccepted)
                .withRecall(),
            shownField("DOKPROME:NAZIVEM", {}, "@s20"),
            entryField("DOKPROME:NABAVNACENA", "Nabavna cena:", "@n-15.4").checkedBy(priceAccepted).withRecall(),
            entryField("DOKPROME:POPUSTIRABATI", "Popust:", "@n-7.2").checkedBy(discountAccepted).withRecall(),
            shownField(lineform::kNetoNabavnaCena, "Neto nab. cena:", "@n-15.4"),
            shownField(lineform::kNetoNabVrednost, "Neto nab. vrednost :", "@n-15.4"),
        };
        // The first field is found by its name, so fields can be added above it without moving the
        // start. In the present list the product code has index 7, counted from 0.
        for (int i = 0; i < int(d.fields.size()); ++i)
            if (d.fields[std::size_t(i)].use == u"DOKPROME:EAN")
                d.firstField = i;
        d.buttons = {
            FormButton{.caption = kSerialButton,
                       .tip = QStringLiteral("Vnos serijskih številk izdelka"),
                       .key = Qt::Key_F7,
                       .action = serialNumbers,
                       .enabled =
                           [](const FormController& f) {
                               // The button needs three things: a request other than a view, an
                               // installed serial-number window and a product with serial numbers.
                               // The cast is there only because hasSerialNumbers takes a form that
                               // is not const.
                               return f.request() != Request::View && procedure(lineform::kSerialNumbers) &&
                                      shell::hasSerialNumbers(const_cast<FormController&>(f));
                           }},
            FormButton{
                .caption = kGroupButton,
                .key = Qt::Key_F9,
                .action = groupPick,
                .enabled = [](const FormController& f) { return f.isEditing() && procedure(lineform::kGroupPicker); }},
        };
        d.opening = lineOpening;
        d.fieldSelected = lineFieldSelected;
        d.okSelected = okSelected;
        return d;
    }();
    return form;
}

void UpdateDOKPROMENarocPostavka(WindowContext& context, Request request, Continuation done)
{
    const auto call = OrderCall::from(context.values);
    // Holds done by reference, so it may be used only before done is moved into openForm at the
    // end.
    const auto answer = [&context, &done](Response r) { shell::answerCall(context, done, r); };
    if (!call)
        return answer(Response::Cancelled);
    // Reading through ADOKUMENT leaves the DOKUMENT buffer, which other order windows may be
    // using, as it is.
    const auto header = shell::readAside(*context.data().file(u"ADOKUMENT"), u"ADOKUMENT:ENOTASTEVILKAKLJUC",
                                         [&](Record& r) { call->order.setInto(r); });
    FileAccess& lines = *context.data().file(u"DOKPROME");
    if (!header || lines.open() != Status::Ok)
        return answer(Response::Cancelled);
    // From here on DOKPROME is open, so the remaining ways out go through closeAnd, which closes
    // the file before it passes the response on. The continuation is stored by value, because the
    // form may answer after this function has returned.
    const auto closeAnd = [&lines](Continuation then) {
        return [&lines, then = std::move(then)](Response r) {
            (void)lines.close(Report::Quiet);
            if (then)
                then(r);
        };
    };
    lines.record().clear();
    call->order.setInto(lines.record());
    if (request == Request::Insert) {
        if (!shell::primeDocumentLine(context.data(), u"DOKPROME", [&call](Record& r) {
                call->order.setInto(r);
                // A zero price counts as not yet entered, which is what lets productRoutine
                // propose one.
                r.setDecimal(u"NABAVNACENA", Decimal());
            }))
            return closeAnd(answer)(Response::Cancelled);
        Record& l = lines.record();
        // The line number given by the priming is held aside while the order's key is written into
        // the record, then put back, so the new line keeps the number it received.
        const auto number = l.integer(u"POSTAVKADOKUMENTA");
        call->order.setInto(l);
        l.setInteger(u"POSTAVKADOKUMENTA", number);
        shell::blankNewLine(l);
    } else {
        lines.record().setInteger(u"POSTAVKADOKUMENTA", call->postavka);
        // The line is sought by the order's key and its number. If it has gone since the list
        // showed it, the user is told and the caller gets Cancelled instead of an empty form.
        if (lines.fetch(u"DOKPROME:ENOTASTEVILKAKLJUC", Report::Quiet) != Status::Ok) {
            (void)platform::data::showFileMessage(platform::data::FileMessage::RecordChanged,
                                                  {lines.name(), {}, {}, {}});
            return closeAnd(answer)(Response::Cancelled);
        }
    }
    // Inserted just before the form opens, because lineOpening takes them out again. They travel
    // as qlonglong, which the form reads back with toLongLong.
    context.values.insert(kPartner, qlonglong{header->integer(u"PARTNER")});
    context.values.insert(kHeaderDate, qlonglong{header->integer(u"DATUMDOKUMENTA")});
    context.zahtevaOkna = request;
    openForm(updateDOKPROMENarocPostavkaForm(), context, request, closeAnd(std::move(done)));
}

void installOrderLineForm()
{
    // The declaration carries the same name, so the installed window and its form stay known under
    // one constant.
    shell::installWindowProcedure(lineform::kProcedure, UpdateDOKPROMENarocPostavka);
}

}  // namespace orders
