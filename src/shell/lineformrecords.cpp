/*
 * Gives document line forms their shared steps: code records are read into the form's buffers, a
 * product is settled from a typed code or a picker, and a new line is primed before the form
 * opens. The product steps meet in the ARTIKLI buffer: a lookup or a picker fills it, then the
 * callbacks, the customer's terms and the serial-number button read it, so it must be filled
 * first. Pickers answer through a continuation that may run during the call or after it. Failed
 * reads are noticed by comparing the form's failure count before and after.
 */
#include "shell/lineformrecords.h"

#include <algorithm>
#include <memory>

#include "platform/core/dates.h"
#include "platform/data/fileaccess.h"
#include "platform/data/filerelations.h"
#include "platform/ui/formcalls.h"
#include "platform/ui/list.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"

namespace shell {

using platform::data::Record;
using platform::data::Report;
using platform::ui::FormController;
using platform::ui::Lookup;
using platform::ui::lookUp;
using platform::ui::readOrClear;
using platform::ui::Request;
using platform::ui::Response;

Record& formLine(FormController& form)
{
    return form.file().record();
}

void zeroStockFigures(FormController& form)
{
    for (const QString* name : {&lineform::kZadnjaNabCena, &lineform::kTrenutnaZaloga, &lineform::kNarocenaZaloga})
        form.setVariable(*name, platform::Decimal());
}

bool isNewLine(const FormController& form)
{
    return form.request() == Request::Insert;
}

platform::Decimal formDecimal(FormController& form, const QString& name)
{
    // The value is parsed from its text, so it does not matter which type the variant holds; a
    // missing name arrives here as empty text.
    return platform::Decimal::numericValue(form.state().value(name).toString().toStdString());
}

Lookup readFormProduct(FormController& form, const QString& ean, Report report)
{
    Record& p = form.record(u"ARTIKLI");
    // Cleared before the check for an empty code, so a blank code also drops the previous product
    // and later steps do not read its unit, group or serial-number mark.
    p.clear();
    p.setText(u"EAN", ean);
    if (ean.trimmed().isEmpty())
        return Lookup::NotFound;
    return lookUp(form, u"ARTIKLI", u"ARTIKLI:SIFRAKLJUC", report);
}

Lookup readFormProductUnit(FormController& form, Report report)
{
    Record& r = form.record(u"SFEM");
    r.clear();
    // The unit's code comes from the ARTIKLI buffer, so the product has to be read before this
    // call.
    r.setInteger(u"SIFRAEM", form.record(u"ARTIKLI").integer(u"MERSKAENOTA"));
    return lookUp(form, u"SFEM", u"SFEM:SIFRAKLJUC", report);
}

Lookup readFormVat(FormController& form, std::int64_t code, Report report)
{
    Record& r = form.record(u"SFDDV");
    r.clear();
    r.setInteger(u"SIFRADDV", code);
    return lookUp(form, u"SFDDV", u"SFDDV:SIFRADDVKLJUC", report);
}

void readFormWarehouseAndKind(FormController& form)
{
    const Record& l = form.file().record();
    Record& unit = form.record(u"SFENOTE");
    unit.clear();
    unit.setInteger(u"ENOTA", l.integer(u"ENOTA"));
    (void)readOrClear(form, u"SFENOTE", u"SFENOTE:ENOTAKLJUC");
    // `unit` refers to the buffer just read, so this must follow the read; with no warehouse
    // found, the cleared buffer replaces the type kept from an earlier line.
    form.state()[lineform::kTipSkladisca] = unit.text(u"TIP");
    Record& kind = form.record(u"SFVRPROM");
    kind.clear();
    kind.setText(u"VRSTAPRODAJE", l.text(u"VRSTAPRODAJE"));
    kind.setText(u"OZNAKADOKUMENTA", l.text(u"OZNAKADOKUMENTA"));
    kind.setInteger(u"VRSTAPROMETA", l.integer(u"VRSTAPROMETA"));
    (void)readOrClear(form, u"SFVRPROM", u"SFVRPROM:PRIMARYKEY");
}

CustomerTerms customerTerms(FormController& form, std::int64_t partner)
{
    CustomerTerms terms;
    const Record& product = form.record(u"ARTIKLI");
    platform::data::Status read = platform::data::Status::Ok;
    const auto contract = readAside(*form.file(u"SFPARPOG"), u"SFPARPOG:SIFRAKLJUC",
                                    [partner](Record& r) { r.setInteger(u"SIFRA", partner); }, &read);
    // The terms are still empty here, so a failed contract read proposes nothing and the
    // customer's own discount is not tried.
    if (platform::ui::failedRead(form, *form.file(u"SFPARPOG"), read))
        return terms;
    if (contract) {
        // Just "B" counts as goods; any other kind, a blank one included, takes the discount for
        // services.
        const bool goods = product.text(u"VRSTAIZDELKA").trimmed() == u"B";
        terms.discount = contract->decimal(goods ? u"POPUSTBLAGO" : u"POPUSTSTORITEV");
        // The VAT code is kept in a decimal field, so its fraction is cut off: 2.00 gives code 2.
        terms.vatCode = contract->decimal(u"ZNESEK4").truncated(0).toInt64();
    }
    // Three of the four key fields come from the ARTIKLI buffer, so the discount belongs to
    // whichever product was read last.
    const auto own = readAside(*form.file(u"KUPARTPO"), u"KUPARTPO:SIFRAKLJUC", [&](Record& r) {
        r.setInteger(u"SIFRAKUPCA", partner);
        r.setInteger(u"SKUPINA", product.integer(u"SKUPINA"));
        r.setInteger(u"PODSKUPINA", product.integer(u"PODSKUPINA"));
        r.setText(u"ARTIKEL", product.text(u"EAN"));
    }, &read);
    // Empty terms are returned rather than `terms`, which may already hold the contract's discount
    // and VAT code.
    if (platform::ui::failedRead(form, *form.file(u"KUPARTPO"), read))
        return {};
    // The record's presence decides, not its value: a contract discount of 10 with an own discount
    // of 0 gives 0. The contract's VAT code stays.
    if (own)
        terms.discount = own->decimal(u"POPUST");
    return terms;
}

bool hasSerialNumbers(FormController& form)
{
    return form.record(u"ARTIKLI").text(u"SNVNOS").trimmed() == u"D";
}

void showSerialButton(FormController& form, const QString& caption)
{
    const auto& buttons = form.declaration().buttons;
    // The position in the declaration is the number setButtonHidden takes; the loop does not stop
    // at the first match, so buttons sharing the caption change together.
    for (std::size_t b = 0; b < buttons.size(); ++b)
        if (buttons[b].caption == caption)
            form.setButtonHidden(int(b), !hasSerialNumbers(form));
}

bool productCodeAccepted(FormController& form, const ProductTaken& found,
                         const std::function<bool(FormController&)>& pick)
{
    const QString ean = form.file().record().text(u"EAN");
    if (ean.trimmed().isEmpty())
        return true;
    // A code left while its product could not be taken whole (a read failed) is taken when
    // the code is left again: OK keeps the focus on it until then. A read that fails on
    // OK leaves the line as it was taken.
    const QString unread = QStringLiteral("productUnread");
    // `found` returns nothing, so its failed lookups can be seen only in this count. With 2 before
    // and 3 after, the code is refused and marked unread; leaving it again with 3 before and after
    // clears the mark.
    const int failures = platform::ui::lookupFailures(form);
    switch (readFormProduct(form, ean)) {
    case Lookup::Found:
        // The product can be read now, but its earlier taking was incomplete, so OK is refused
        // until the code is left again and `found` runs without a failure.
        if (form.acceptingAll() && form.state().value(unread).toBool())
            return false;
        found(form);
        break;
    case Lookup::NotFound:
        form.state()[unread] = false;
        // While OK checks every field no picker is opened and the unknown code is simply refused.
        return !form.acceptingAll() && pick(form);
    case Lookup::Failed:
        break;  // told; the code is neither known nor unknown until it can be read
    }
    // The Failed case has no return of its own; this comparison is what turns it into a refusal.
    const bool taken = platform::ui::lookupFailures(form) == failures;
    if (!form.acceptingAll())
        form.state()[unread] = !taken;
    return taken;
}

bool newLineCodeAccepted(FormController& form, const ProductTaken& chosen,
                         const std::function<bool(FormController&)>& pick)
{
    return productCodeAccepted(
        form,
        [chosen](FormController& f) {
            // A stored line's code is still looked up, and an unknown one can still open the
            // picker; just the handing over to `chosen` is held back.
            if (!f.acceptingAll() && isNewLine(f))
                chosen(f);
        },
        pick);
}

bool pickFormProduct(FormController& form, const QString& picker, const ProductTaken& chosen,
                     const ProductTaken& cancelled)
{
    const platform::ui::WindowProcedure* procedure = windowProcedure(picker);
    const int code = form.fieldIndex(u"DOKPROME:EAN");
    if (!procedure) {
        form.setFocus(code);
        return false;
    }
    // Shared with the continuation, which may run after this function has returned, when a plain
    // local would be gone. A later answer still reaches `chosen`, but the caller has already got
    // false.
    const auto answered = std::make_shared<bool>(false);
    (*procedure)(form.context(), Request::Select,
                 platform::ui::toOpenForm(form, [code, answered, chosen, cancelled](FormController& f, Response r) {
                     f.context().odzivOkna = Response::None;
                     if (r != Response::Completed) {
                         // A `cancelled` callback replaces the return of the focus to the code, so
                         // it must set the focus itself if the form needs that.
                         if (cancelled)
                             cancelled(f);
                         else
                             f.setFocus(code);
                         return;
                     }
                     *answered = true;
                     chosen(f);
                 }));
    return *answered;
}

std::optional<platform::data::FileAccess::SavedBuffer> locateProductAtTypedName(FormController& form)
{
    const QString typed = form.file().record().text(u"EAN").trimmed();
    platform::data::FileAccess* products = form.file(u"ARTIKLI");
    // A code of digits such as "12345" ends here with the buffer untouched; one letter is enough
    // to treat the text as a name.
    if (!products || std::none_of(typed.begin(), typed.end(), [](QChar c) { return c.isLetter(); }))
        return std::nullopt;
    // Saved before the search overwrites the buffer; the caller must restore it if the pick is
    // cancelled, as this function does itself when no name is found.
    const platform::data::FileAccess::SavedBuffer before = products->saveBuffer();
    products->record().clear();
    products->record().setText(u"KRATEKNAZIV", typed);
    if (products->setPosition(u"ARTIKLI:NAZIVKLJUC") == platform::data::Status::Ok &&
        products->next(Report::Quiet) == platform::data::Status::Ok) {
        form.context().values.insert(platform::ui::kPickerOpensOnCallersRecord, true);
        return before;
    }
    products->restoreBuffer(before);
    return std::nullopt;
}

void pickFromGroup(FormController& form, const GroupPick& pick, bool allowed, const ProductTaken& chosen)
{
    const platform::ui::WindowProcedure* procedure = windowProcedure(pick.picker);
    // Without a picker or permission nothing happens at all: not even `focusAtEnd` is applied.
    if (!procedure || !allowed)
        return;
    form.context().values.remove(pick.answer);  // only this pick's answer counts
    const auto focus = [](FormController& f, const QString& field) {
        if (!field.isEmpty())
            f.setFocus(f.fieldIndex(field));
    };
    (*procedure)(form.context(), Request::Select,
                 platform::ui::toOpenForm(form, [pick, chosen, focus](FormController& f, Response r) {
                     f.context().odzivOkna = Response::None;
                     // Taken out of the values, not just read, so the answer cannot be mistaken
                     // for that of a later pick.
                     const QString code = f.context().values.take(pick.answer).toString();
                     focus(f, pick.focusOnAnswer);
                     // Copied out before readFormProduct clears the ARTIKLI buffer, which may be
                     // where the code came from.
                     const QString ean =
                         code.isEmpty() && pick.bufferWhenNoCode ? f.record(u"ARTIKLI").text(u"EAN") : code;
                     if (r == Response::Completed && readFormProduct(f, ean) == Lookup::Found) {
                         chosen(f);
                         focus(f, pick.focusOnChoice);
                     }
                     // Comes after `chosen` and the other focus steps, so a field named here wins
                     // over them, on a cancel too.
                     focus(f, pick.focusAtEnd);
                 }));
}

QString callKey(const QString& prefix, QStringView name)
{
    return QString(prefix).append(name);
}

void forgetCall(QVariantMap& values, const QString& prefix, std::initializer_list<QStringView> more)
{
    // These names must match those putCalledDocument writes. A number left behind would make
    // calledDocument report an old document, as it tests for that value alone.
    for (const QStringView name : {QStringView(u"VrstaProdaje"), QStringView(u"Enota"), QStringView(u"OznakaDokumenta"),
                                   QStringView(u"VrstaPrometa"), QStringView(u"StevilkaDokumenta")})
        values.remove(callKey(prefix, name));
    for (const QStringView name : more)
        values.remove(callKey(prefix, name));
}

bool newLinePrimed(platform::data::DataContext& data, Request request, bool& opened, const std::function<bool(bool&)>& prime)
{
    opened = false;
    // `prime` runs for an insert only; it may set `opened` even when it fails, which the closing
    // below relies on.
    if (request != Request::Insert || prime(opened))
        return true;
    if (opened)
        (void)data.file(u"DOKPROME")->close(platform::data::Report::Quiet);
    return false;
}

void giveBackReserved(platform::data::DataContext& data, QStringView lines)
{
    if (data.file(lines)->isReserved())
        (void)data.relations(lines)->cancelReserved();
}

bool primeDocumentLine(platform::data::DataContext& data, QStringView lines,
                       const std::function<void(Record&)>& setDocument,
                       const std::function<bool(const Record&)>& reservedIsOurs)
{
    platform::data::FileAccess& file = *data.file(lines);
    // Without `reservedIsOurs` a reserved line is never reused, whichever document it belongs to.
    if (reservedIsOurs && file.isReserved() && reservedIsOurs(file.record()))
        return true;
    // Given back while the buffer still holds the reserved line, before it is cleared for the new
    // one.
    giveBackReserved(data, lines);
    file.record().clear();
    setDocument(file.record());
    // KeepBuffer is needed for the document's fields set just above to survive the priming.
    return file.prime(platform::data::Priming::KeepBuffer) == platform::data::Status::Ok;
}

void blankNewLine(Record& line)
{
    // Just these six fields are set, so the document fields filled at priming stay as they are.
    line.setInteger(u"SIFRADDV", 0);
    line.setDecimal(u"STOPNJADDV", platform::Decimal());
    line.setText(u"NAZIVEM", QString());
    line.setText(u"NAZIV", QString());
    line.setText(u"BLAGOALISTORITEV", QStringLiteral("B"));
    line.setInteger(u"URAZAPISA", platform::clockNow());
}

void answerCall(platform::ui::WindowContext& context, const platform::ui::Continuation& done, Response response)
{
    // The context is settled before `done` runs, so the continuation finds the request ended and
    // the response in place.
    context.zahtevaOkna = Request::None;
    context.odzivOkna = response;
    if (done)
        done(response);
}

}  // namespace shell
