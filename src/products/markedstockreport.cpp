/*
 * Prints a stock list for a set of product codes handed in by a caller, after asking for one
 * warehouse. The option window leaves its choice in the context's values, and the continuation
 * reads it back from there and binds it, with the codes and the firm's header data, into a report
 * procedure. The pass of that procedure first collects the products in memory, sorts them, and
 * then prints them one by one. The layout is tied to the record buffers of the two open files, so
 * both buffers must hold the current product's data before a line is printed.
 */
#include "products/markedstockreport.h"

#include <algorithm>

#include "platform/core/text.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "platform/services/qtmessageservice.h"
#include "products/productreportfields.h"
#include "products/reportframe.h"

namespace products {

using namespace platform::report;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Status;
using platform::data::Value;
using platform::ui::Continuation;
using platform::ui::Request;
using platform::ui::Response;
using platform::ui::WindowContext;
namespace key = productreportkey;

namespace {

const QString kWindowProcedure = QStringLiteral("OknoZaSkladisce");
const QString kMarkedReportProcedure = QStringLiteral("IzpisArtiklovIzbranih");

// The window's declaration; the warehouse proposed is the lowest code, or 1 (after a
// notice) when there is no warehouse at all.
OptionWindowDeclaration oknoZaSkladisceOptions(WindowContext& context)
{
    std::optional<std::uint16_t> first = firstUnitFrom(context.data(), 0);
    if (!first) {
        // The file may be unavailable altogether; the notice then shows an empty error instead of
        // the file's last one.
        const FileAccess* units = context.data().file(u"SFENOTE");
        const platform::data::FileError e = units ? units->lastError() : platform::data::FileError{};
        platform::showMessage(QStringLiteral(" NAPAKA ..."),
                              QStringLiteral("Ne morem prebrati niti enega skladišča ... ?||%1 - %2")
                                  .arg(e.code)
                                  .arg(e.text),
                              platform::MessageIcon::Information, {QStringLiteral("OK")}, 1, context.window);
        // From here on the optional holds a value on both paths, which the dereference for the
        // proposed warehouse relies on.
        first = 1;
    }
    OptionField warehouse = codeListField(key::IzbranoSkladisce, QStringLiteral("Skladišče:"), QStringLiteral("@n3"),
                                          QStringLiteral("Šifra skladišča, v katerem so izdelki"),
                                          CodeList::warehouses(), CodeEntry::ByCode);
    warehouse.opening = OptionOpening::Initial;
    warehouse.initial = qint64(*first);
    return {
        .procedure = kWindowProcedure,
        .title = QStringLiteral("Izberi skladišče"),
        .fields = {std::move(warehouse)},
        .startCaption = QStringLiteral("Potrdi"),
        .startKey = QKeySequence(),
        .sizing = platform::ui::Sizing::Fixed,
    };
}

}  // namespace

// The declaration is built before the base class is constructed, so the notice about missing
// warehouses appears before this window exists and belongs to context.window.
OknoZaSkladisceWindow::OknoZaSkladisceWindow(WindowContext& context, QWidget* parent)
    : OptionWindow(context, oknoZaSkladisceOptions(context), parent)
{
}

void OknoZaSkladisce(WindowContext& context, Continuation done)
{
    // The factory keeps a reference to the context, which must therefore live until the window has
    // been created; the continuation is moved into the closing handler.
    platform::openWindowDialog(
        context.window, [&context](QWidget* parent) { return new OknoZaSkladisceWindow(context, parent); },
        [done = std::move(done)](QDialog* dialog) {
            // The cast is unchecked and holds because the factory above creates an OptionWindow
            // descendant. A null dialog stays null through the cast and is reported as Cancelled.
            const auto* window = static_cast<OptionWindow*>(dialog);
            if (done)
                done(window ? window->response() : Response::Cancelled);
        });
}

// --- the report -------------------------------------------------------------------------

namespace {

using shell::FirmHeader;

// A4 upright, 190 mm between the margins.
ReportLayout markedLayout(const FirmHeader& firm, const Record& product, const Record& stock)
{
    const ReportFont bold{.bold = true};
    ReportLayout l = listReportFrame(firm, QStringLiteral("Izpis izbranih artiklov - ZALOGE"),
                                     PageOrientation::Portrait, 7, {
        text(0, 26, 22, 4, "EAN").inFont(bold),
        text(23, 26, 90, 4, "Naziv").inFont(bold),
        text(114, 26, 24, 4, "Cena brez DDV").right().inFont(bold),
        text(140, 26, 24, 4, "Cena z DDV").right().inFont(bold),
        text(166, 26, 24, 4, "Zaloga").right().inFont(bold),
    });
    // The frame is shared with other list reports, so the marker is exchanged in this finished
    // layout. An item is changed when its whole text equals the marker, not when it merely
    // contains it.
    for (ReportItem& item : l.pageHeader->items) {  // the page's number alone
        if (item.text == kPageMarker)
            item.text = kPlainPageMarker.toString();
    }
    // Each field repeats the x position and width of its heading, so a column has to be moved in
    // both places. The last one ends at 166 + 24 = 190, the full width.
    l.details = {band("Izdelek", 4, {
        field(0, 0, 22, 4, fieldOf(product, "EAN"), "@s13"),
        field(23, 0, 90, 4, fieldOf(product, "NAZIV"), "@s60"),
        field(114, 0, 24, 4, fieldOf(product, "CENABREZDDV"), "@n14`4B").right(),
        field(140, 0, 24, 4, fieldOf(product, "CENAZDDV"), "@n14`4B").right(),
        field(166, 0, 24, 4, fieldOf(stock, "ZALOGA"), "@n-13`3B").right(),
    })};
    // This text is fixed and describes the sort made in printMarkedStock; a change of order there
    // has to be repeated here.
    l.closing = {band("Razvrscanje", 9, {
        line(0, 1, 190, 1),
        text(0, 2, 100, 5, "Razvrščanje: Po nazivu"),
    })};
    l.title = QStringLiteral("Izpis izbranih artiklov - ZALOGE");
    return l;
}

PassOutcome printMarkedStock(ReportControl& control, const FirmHeader& firm, const QStringList& codes,
                             std::uint16_t warehouse)
{
    // The indexes used below follow the order of the names in this list.
    const PassFiles files(control.data(), {u"ARTIKLI", u"ZALOGA"}, PassFiles::First::WithRelations);
    if (!files.ok())
        return PassOutcome::Failed;
    FileAccess& products = files[0];
    FileAccess& stock = files[1];
    // The marked products read by their codes, then put in the order of the name key.
    std::vector<Record> marked;
    // Every code counts once for reading and every product found once for printing. Three codes
    // with one product missing give a total of 6 and end at 5.
    const qint64 total = 2 * qint64(codes.size());
    qint64 done = 0;
    PassOutcome outcome = PassOutcome::Completed;
    for (const QString& code : codes) {
        if (control.cancelled()) {
            outcome = PassOutcome::Cancelled;
            break;
        }
        // The record is copied into the vector because the next read reuses the file's buffer. A
        // code that occurs twice in the list is read and printed twice.
        if (fetchOrClear(products, u"ARTIKLI:SIFRAKLJUC", [&code](Record& p) { p.setText(u"EAN", code); }))
            marked.push_back(products.record());  // one deleted meanwhile is left out
        control.progress(++done, total);
    }
    std::stable_sort(marked.begin(), marked.end(), [](const Record& a, const Record& b) {
        // The order follows KRATEKNAZIV while the line shows NAZIV, so the printed names need not
        // run alphabetically. Equal short names are ordered by EAN.
        const int byName = platform::compareSlovenianNoCase(a.text(u"KRATEKNAZIV"), b.text(u"KRATEKNAZIV"));
        return byName != 0 ? byName < 0 : platform::compareSlovenianNoCase(a.text(u"EAN"), b.text(u"EAN")) < 0;
    });
    // Reached after a cancelled read as well; the loop condition then lets no line through.
    ReportWriter& writer = control.begin(markedLayout(firm, products.record(), stock.record()));
    for (std::size_t i = 0; outcome == PassOutcome::Completed && i < marked.size(); ++i) {
        if (control.cancelled()) {
            outcome = PassOutcome::Cancelled;
            break;
        }
        // The layout's fields read the file's buffer, not the vector, so the sorted record is put
        // back there before printing.
        products.record() = marked[i];
        // The key needs both the product and the warehouse. Clearing on a miss keeps the previous
        // product's stock from appearing on this line.
        fetchOrClear(stock, u"ZALOGA:SIFRAKLJUC", [&](Record& s) {  // none: the stock prints blank
            s.setText(u"EAN", marked[i].text(u"EAN"));
            s.setInteger(u"ENOTA", warehouse);
        });
        writer.print(u"Izdelek");
        control.progress(++done, total);
    }
    // A cancelled pass returns without finishing the writer.
    if (outcome == PassOutcome::Completed)
        writer.finish();
    return outcome;
}

}  // namespace

ReportProcedure izpisArtiklovIzbranih(QStringList markedCodes, std::uint16_t warehouse)
{
    // The firm's header data is taken when the procedure is built, not when it runs, and the codes
    // are held by value, so the caller's list may go away.
    ReportProcedure report =
        catalogueReport(kMarkedReportProcedure, {QStringLiteral("ARTIKLI"), QStringLiteral("ZALOGA")},
                        [firm = FirmHeader::fromGlobals(), codes = std::move(markedCodes), warehouse](
                            ReportControl& control) { return printMarkedStock(control, firm, codes, warehouse); });
    report.previewZoom = PreviewZoom::PageWidth;
    return report;
}

void IzpisArtiklovIzbranih(WindowContext& context, QStringList markedCodes, Continuation done)
{
    OknoZaSkladisce(context, [&context, codes = std::move(markedCodes), done = std::move(done)](Response r) {
        // Whatever is not Completed counts as a cancellation. The context's response is set before
        // the continuation is called, so the continuation can already read it.
        if (r != Response::Completed) {
            context.odzivOkna = Response::Cancelled;
            if (done)
                done(Response::Cancelled);
            return;
        }
        // The warehouse can be read here because the window has closed as Completed and left its
        // choice under this key.
        runReport(context, {}, izpisArtiklovIzbranih(codes, codeOf(context.values.value(key::IzbranoSkladisce))),
                  done, context.settings);
    });
}

void IzpisArtiklovIzbranihProcedure(WindowContext& context, Request, Continuation done)
{
    const QVariant marked = context.values.value(key::OznaceniZapisi);
    // The window is still shown in this case, but its answer is ignored and the caller gets
    // Cancelled either way.
    if (!marked.canConvert<QStringList>() || !marked.isValid()) {
        // No marked codes handed over: nothing to print, and nothing said.
        OknoZaSkladisce(context, [&context, done = std::move(done)](Response) {
            context.odzivOkna = Response::Cancelled;
            if (done)
                done(Response::Cancelled);
        });
        return;
    }
    IzpisArtiklovIzbranih(context, marked.toStringList(), std::move(done));
}

}  // namespace products
