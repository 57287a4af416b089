/*
 * Runs a list of document headers together with the list of the highlighted document's lines.
 * Opening reads the document context and the kind's record, then lets the caller's callback fill
 * the declaration before the header list starts. The header and line forms are found by name from
 * the family and get their input through the window context's value map. Answers come back through
 * continuations, which may arrive after the list has closed. Sums and related names are cached and
 * have to be forgotten after each change. A header saved with another total discount leads on to
 * spreading that discount over its lines.
 */
#include "purchasing/purchaselist.h"

#include "platform/core/picture.h"
#include "platform/data/fileaccess.h"
#include "platform/ui/displayrow.h"
#include "purchasing/receiptdiscount.h"
#include "purchasing/receiptheaderform.h"
#include "purchasing/receiptrecords.h"
#include "shell/discountchoice.h"
#include "shell/globals.h"
#include "shell/handover.h"

namespace purchasing {

using namespace platform::data;
using namespace platform::ui;
using platform::Decimal;
using platform::Picture;

PurchaseList::PurchaseList(WindowContext& context, PurchaseFamily family, shell::TwinListKind kind)
    : ctx_(context),
      family_(std::move(family)),
      kind_(kind),
      headers_(context, {QStringLiteral("SFPARTN"), QStringLiteral("SFPRODAJ"), QStringLiteral("ARTIKLI"),
                         QStringLiteral("SFEM"), QStringLiteral("SFDDV"), QStringLiteral("SFENOTE"),
                         QStringLiteral("SFVRPROM"), QStringLiteral("ADOKUMENT"), QStringLiteral("ADOKPROME")})
{
}

PurchaseList::~PurchaseList()
{
    // Harmless for a list that never opened or was closed before, since close() returns at once
    // then.
    close();
}

// Refuses a second opening while the list is open. The context and the kind record are set before
// declare runs, so the declaration can use them, for instance through kindTitle(). When declare
// returns false the header list is not opened.
bool PurchaseList::openAtEnd(const std::function<bool()>& declare)
{
    if (headers_.isOpen())
        return false;
    context_ = shell::DocumentContext::from(ctx_.values);
    // The default has to be in place before the strip texts are read, because that read is given
    // this context.
    if (context_.oznakaDokumenta.isEmpty())
        context_.oznakaDokumenta = receipts::kMark;
    strip_ = codelists::DocumentStripTexts::read(ctx_.data(), context_, context_.enota);
    // The kind's own record wins over the value that came with the window; without a record the
    // window's value stays.
    if (strip_.kind)
        context_.prometNaZalogo = strip_.kind->text(u"PROMETNAZALOGO").trimmed();
    return declare() && headers_.openAtEnd(decl_);
}

void PurchaseList::close()
{
    if (!headers_.isOpen())
        return;
    headers_.close();
}

QString PurchaseList::kindTitle() const
{
    return strip_.kind ? strip_.kind->text(u"NAZIVDOKUMENTA") : QString();
}

std::optional<stock::DocumentId> PurchaseList::highlighted() const
{
    // A negative row index means that nothing is highlighted, which callers see as an empty
    // result.
    if (!headers_ || headers_->highlighted() < 0)
        return std::nullopt;
    return receiptOf(headers_->rowRecord(headers_->highlighted()));
}

const invoices::PurchaseAmounts& PurchaseList::amounts()
{
    // The sums are kept under the highlighted document's id. The header comes from the list row
    // and not from the file, so a changed document needs both a forgotten cache and a refreshed
    // row.
    return amounts_.of(highlighted(), [this](const stock::DocumentId& id) {
        return receiptAmounts(ctx_.data(), id,
                              invoices::PurchaseHeader::fromRecord(headers_->rowRecord(headers_->highlighted())),
                              sumRounding_, lineRate_);
    });
}

void PurchaseList::refreshAll()
{
    // Both caches are emptied before the refresh, so that rows and figures drawn by it are worked
    // out anew.
    related_.forget();
    amounts_.forget();
    if (headers_ && !headers_->isClosed())
        headers_->refresh();
}

// --- the declarations ---------------------------------------------------------------------------

void PurchaseList::declareHeaders(const QString& procedure, const QString& title, const QString& close,
                                  const QString& select)
{
    ListDeclaration& d = decl_;
    d.procedure = procedure;
    d.title = title;
    d.file = QStringLiteral("DOKUMENT");
    // The order holds a pointer to context_, so the declaration must not outlive this object.
    d.sortOrders = {shell::documentGroupOrder(&context_)};
    shell::setFormButtons(d, {.select = select, .close = close}, [form = family_.headerForm] { return form; });
    d.form = [this](WindowContext& context, Request request, Continuation done) {
        const WindowProcedure* form = shell::windowProcedure(family_.headerForm);
        // With no form installed under the family's name the caller still gets an answer,
        // Cancelled, so a chain waiting on it can end.
        if (!form) {
            if (done)
                done(Response::Cancelled);
            return;
        }
        std::optional<stock::DocumentId> document;
        // The id is taken before the form opens, so the follow-up concerns the document the form
        // was opened on even if the highlight moves meanwhile. An insert has no id yet; it is
        // found after the form.
        if (request != Request::Insert) {
            document = highlighted();
            if (document)
                context.values.insert(receiptheader::StevilkaDokumenta, document->stevilka);
        }
        context_.copyInto(context.values);
        // The form may answer after the header list is gone. The expired token then tells the
        // callback to pass on the answer without touching this object.
        std::weak_ptr<int> alive = headers_->lifetime();
        (*form)(context, request, [this, &context, request, document, alive, done = std::move(done)](Response r) {
            if (alive.expired()) {
                if (done)
                    done(r);
                return;
            }
            afterHeaderForm(context, request, r, document, std::move(done));
        });
    };
}

void PurchaseList::handPrint(ListController& list) const
{
    // Needs a highlighted row, as the index is used without a test.
    const stock::DocumentId id = receiptOf(list.rowRecord(list.highlighted()));
    QVariantMap& v = list.context().values;
    // Copied first, so that the unit and traffic kind of the highlighted row, inserted next,
    // replace those of the context.
    context_.copyInto(v);
    v.insert(shell::handover::Enota, id.enota);
    v.insert(shell::handover::VrstaPrometa, id.vrstaPrometa);
    v.insert(kVrsPromZaPrenos, id.vrstaPrometa);
    v.insert(kStDokumZaPrenos, id.stevilka);
}

ListExtraButton PurchaseList::viewButton()
{
    // Viewing takes the same path as the other header form calls, so the form gets the same
    // values; only the request differs.
    return {.caption = QStringLiteral("&VPOGLED"),
            .enabled = [this](const ListController& list) { return list.highlighted() >= 0 && headerFormInstalled(); },
            .action = [this](ListController&) { callHeaderForm(Request::View); },
            .tip = QStringLiteral("Vpogled dokumenta brez možnosti popravljanja")};
}

ListPanel PurchaseList::amountsPanel(int countWidth, const char* countPicture, std::vector<AmountFigure> figures)
{
    std::vector<DisplayRowItem> items{
        shell::figure({}, QStringLiteral("postavk"), countWidth, QStringLiteral("Število postavk dokumenta"))};
    // The item's name ties it to its text below: both lists must use the same f.name, and names
    // must differ within a panel.
    for (const AmountFigure& f : figures)
        items.push_back(shell::figure(QString::fromUtf8(f.prompt), QString::fromUtf8(f.name), f.width,
                                      f.tip ? QString::fromUtf8(f.tip) : QString()));
    return shell::figuresPanel(std::move(items), [this, count = Picture::parse(QString::fromUtf8(countPicture)),
                                                  figures = std::move(figures)](ListController&) {
        // One lookup serves the whole panel. Each figure picks its sum through a member pointer:
        // the one from costsFigure() reads withCosts and formats it with "@n-13`2".
        const invoices::PurchaseAmounts& a = amounts();
        DisplayTexts texts{{QStringLiteral("postavk"), count.format(qlonglong{a.count}).trimmed()}};
        for (const AmountFigure& f : figures)
            texts.emplace_back(QString::fromUtf8(f.name),
                               Picture::parse(QString::fromUtf8(f.picture)).format(a.*f.amount).trimmed());
        return texts;
    });
}

AmountFigure PurchaseList::costsFigure(const char* prompt)
{
    return {prompt, "nabavna", 13, "@n-13`2", &invoices::PurchaseAmounts::withCosts};
}

AmountFigure PurchaseList::totalFigure(const char* prompt)
{
    return {prompt, "skupaj", 15, "@n-15`2", &invoices::PurchaseAmounts::total, "Seštevek prav vsega (z DDV)"};
}

ListDeclaration PurchaseList::declareLineList(const LeadColumns& lead)
{
    // Takes the procedure name from the header declaration, so declareHeaders() has to run first.
    ListDeclaration d = shell::documentLinesList(decl_.procedure);
    using shell::unitColumn;
    d.columns = {
        unitColumn(lead.number, "DOKPROME:POSTAVKADOKUMENTA", "@n_6", 26).aligned(Qt::AlignRight),
        unitColumn("Naziv izdelka", "DOKPROME:NAZIV", "@s60", 136),
        unitColumn("Koda izdelka", "DOKPROME:EAN", lead.codePicture, 56),
        unitColumn("Količina", "DOKPROME:KOLICINA", "@n-12`3B", 40).aligned(Qt::AlignRight),
        unitColumn(lead.unit, nullptr, "@s20", lead.unitWidth).relatedBy(shell::productUnitName(related_)),
    };
    shell::setLineFormButtons(
        d, {.close = QString()}, [form = family_.lineForm] { return form; },
        [this] { return headers_->highlighted() >= 0; });
    d.primesInsert = false;  // the line form primes (and reserves) the line of the document it is handed
    // What the list refuses before the line form is told as the line button receives the
    // focus (and at a press that gives it none); the form's call tests it again.
    d.buttons.check = [this](ListController&, ListAction action) {
        // Whatever is not an insert, change or delete is tested as a view.
        const Request request = action == ListAction::Insert   ? Request::Insert
                                : action == ListAction::Change ? Request::Change
                                : action == ListAction::Delete ? Request::Delete
                                                               : Request::View;
        if (!lineFormAllowed)
            return ButtonCheck::Passes;
        const std::optional<ReceiptLineCall> call = lineFormCall();
        // Without a highlighted document the check passes; the form call below then gives false
        // itself.
        return call && !lineFormAllowed(request, *call) ? ButtonCheck::Refused : ButtonCheck::Passes;
    };
    d.form = [this](WindowContext& context, Request request, Continuation done) {
        shell::callFormByName(
            family_.lineForm, context, request,
            [this, request](QVariantMap& values) {
                // Built again at the call, so the form gets the document highlighted now and not
                // the one seen when the button took the focus.
                const std::optional<ReceiptLineCall> call = lineFormCall();
                if (!call || (lineFormAllowed && !lineFormAllowed(request, *call)))
                    return false;
                call->copyInto(values);
                return true;
            },
            [this] {
                // Forgotten before the change is announced, so that a panel redrawn by it does not
                // show the old sums.
                amounts_.forget();
                if (headers_ && headers_->changed)
                    headers_->changed();
            },
            std::move(done));
    };
    return d;
}

// --- actions ------------------------------------------------------------------------------------------

bool PurchaseList::headerFormInstalled() const
{
    return shell::windowProcedure(family_.headerForm) != nullptr;
}

void PurchaseList::callHeaderForm(Request request, Continuation done)
{
    headers_->callForm(request, std::move(done));
}

void PurchaseList::callLineForm(Request request, Continuation done)
{
    lines().callForm(request, std::move(done));
}

std::optional<ReceiptLineCall> PurchaseList::lineFormCall() const
{
    const std::optional<stock::DocumentId> id = highlighted();
    if (!id)
        return std::nullopt;
    ReceiptLineCall call;
    call.receipt = *id;
    call.prometNaZalogo = context_.prometNaZalogo;
    // The supplier is handed over only for the receipt variant and only when PodgrupaDobavitelj is
    // not 0; otherwise the field keeps its default.
    if (family_.variant == stock::PostingVariant::Receipt && shell::globals().PodgrupaDobavitelj != 0)
        call.dobavitelj = static_cast<std::uint32_t>(headers_->rowRecord(headers_->highlighted()).integer(u"PARTNER"));
    return call;
}

stock::PostingContext PurchaseList::posting() const
{
    stock::PostingContext p;
    p.vrstaProdaje = context_.vrstaProdaje;
    p.oznakaDokumenta = context_.oznakaDokumenta;
    p.vrstaPrometa = context_.vrstaPrometa;
    p.enota = context_.enota;
    p.prometNaZalogo = context_.prometNaZalogo;
    // These two codes are read from the shared values at each call, and only for the receipt
    // variant; other variants keep the defaults.
    if (family_.variant == stock::PostingVariant::Receipt) {
        p.kaloSifra = shell::globals().KALOSIFRA;
        p.vrstaPrometaLP = shell::globals().VRSTAPROMETALP;
    }
    p.window = ctx_.window;
    return p;
}

// After the header form: a saved insert or change whose total discount differs from
// the one the form opened with spreads it over the lines, with their stock values.
void PurchaseList::afterHeaderForm(WindowContext& context, Request request, Response response,
                                   std::optional<stock::DocumentId> document, Continuation done)
{
    // Done for every response, a cancelled one included, before any of the early returns.
    related_.forget();
    amounts_.forget();
    const auto finish = [done](Response r) {
        if (done)
            done(r);
    };
    // Taken out of the map, not just read, so that a later form call cannot find this call's
    // opening discount.
    const QVariant before = context.values.take(receiptheader::PopustOdstotekPrej);
    if (request == Request::Insert && context.values.contains(receiptheader::StevilkaNovegaPrevzema))
        document = receiptIn(context_, context.values.take(receiptheader::StevilkaNovegaPrevzema).toInt());
    // Without the opening discount there is nothing to compare with, so the form's answer is
    // passed on unchanged.
    if (response != Response::Completed || !document || (request != Request::Insert && request != Request::Change) ||
        !before.isValid()) {
        finish(response);
        return;
    }
    // Read by key from the file, because the list row may still hold the values from before the
    // form.
    const auto header = shell::readAside(*ctx_.data().file(u"ADOKUMENT"), u"ADOKUMENT:ENOTASTEVILKAKLJUC",
                                         [&document](Record& r) { setReceiptInto(r, *document); });
    // A text that does not parse counts as 0. Opened at 5 and saved at 7.5, the document goes on
    // to the choice below; saved at 5 again, it ends here. So does one with PRENOSNARACUN set or
    // without lines.
    const Decimal opened = Decimal::parse(before.toString().toStdString()).value_or(Decimal());
    if (!header || header->integer(u"PRENOSNARACUN") != 0 || header->decimal(u"POPUSTODSTOTEK") == opened ||
        !hasLines(ctx_.data(), *document)) {
        finish(response);
        return;
    }
    const Decimal total = header->decimal(u"POPUSTODSTOTEK");
    // The choice window answers later as well, so the list's lifetime is tested a second time; if
    // it has ended, no discount is spread.
    std::weak_ptr<int> alive = headers_->lifetime();
    shell::openIzborNacinPopust(
        context, [this, alive, document = *document, total, response, finish](shell::DiscountCombination how) {
            if (alive.expired()) {
                finish(response);
                return;
            }
            const SpreadResult result =
                spreadReceiptDiscount(ctx_.data(), document, total, how, posting(), family_.variant);
            (void)result.show(ctx_.window);
            // The sums may have been cached again while the choice was open, so they are dropped
            // once more before the caller is answered.
            refreshAll();
            finish(response);
        });
}

}  // namespace purchasing
