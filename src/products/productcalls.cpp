/*
 * Calls windows of other parts by their registered name and prepares what is handed to them. Calls
 * in a caller's context all go through callProcedureWith, which puts the parameters into that
 * context before the window runs. startStockCard instead takes the separate-window factory and
 * passes the values along with it. The name is looked up afresh at each call, so a caller has no
 * handle to keep.
 */
#include "products/productcalls.h"

#include "platform/core/text.h"
#include "shell/procedures.h"

namespace products {

using namespace platform::ui;

namespace {

// Calls the installed window `name` in `context` with `values` added to the context's
// values for the call; not installed: Cancelled at once.
void callProcedureWith(WindowContext& context, QStringView name, const QVariantMap& values, Continuation done)
{
    const WindowProcedure* procedure = shell::windowProcedure(name);
    if (!procedure) {
        // The continuation may be empty, so it is tested before it is called.
        if (done)
            done(Response::Cancelled);
        return;
    }
    for (auto it = values.begin(); it != values.end(); ++it)
        context.values.insert(it.key(), it.value());
    // A copy is called, so the running window does not depend on the looked-up pointer staying
    // valid.
    const WindowProcedure call = *procedure;
    call(context, Request::None, std::move(done));
}

}  // namespace

bool isCallable(QStringView name) { return shell::windowProcedure(name) != nullptr; }

bool isStartable(QStringView name) { return shell::installedProcedure(name) != nullptr; }

void callStockCard(WindowContext& context, std::uint16_t warehouse, const QString& code, Continuation done)
{
    callProcedureWith(
        context, procedure::BrowseKarticaArtikla,
        {{callkey::EnotaVnos, uint{warehouse}}, {callkey::Enota, uint{warehouse}}, {callkey::ODEAN, code}},
        std::move(done));
}

bool startStockCard(std::uint16_t warehouse, const QString& code, const QString& mark)
{
    const shell::ProcedureFactory* factory = shell::installedProcedure(procedure::BrowseKarticaArtikla);
    if (!factory)
        return false;
    const QVariantMap values{{callkey::EnotaVnos, uint{warehouse}},
                             {callkey::Enota, uint{warehouse}},
                             {callkey::ODEAN, code},
                             {callkey::OznakaDokumenta, mark},
                             {callkey::OznakaSfvrpromDokumenta, mark}};
    return shell::startWindow(procedure::BrowseKarticaArtikla, values, *factory);
}

std::uint32_t labelCount(const platform::Decimal& stock)
{
    if (stock.isNegative())
        return 0;
    // The fraction is cut, not rounded: 12.75 gives 12. The limit is compared as a Decimal before
    // any conversion, so a stock of 5000000000 gives 4294967295.
    const platform::Decimal whole = stock.truncated(0);
    constexpr long long kMost = 4294967295LL;  // the count is unsigned 32-bit
    return static_cast<std::uint32_t>(whole > platform::Decimal(kMost) ? kMost : whole.toInt64());
}

QString labelText(const platform::data::Record& product)
{
    constexpr int kCodeLength = 13;
    constexpr int kTextLength = 255;
    // Padding lines the names up: "ABC" gets ten blanks and the separating one, so the name starts
    // at the fifteenth character. A code longer than 13 characters is not cut here.
    const QString code = product.text(u"EAN").trimmed().leftJustified(kCodeLength, u' ');
    return (code + u' ' + product.text(u"NAZIV")).left(kTextLength);
}

void callShelfLabels(WindowContext& context, std::uint32_t count, const QString& text, Continuation done)
{
    callProcedureWith(context, procedure::OknoIzpisNalepk, {{callkey::STEVEC, uint{count}}, {callkey::TEKST, text}},
                      std::move(done));
}

void callByName(WindowContext& context, QStringView name, Continuation done)
{
    callProcedureWith(context, name, {}, std::move(done));
}

}  // namespace products
