/*
 * Declares the option window of the printed price list and runs the report behind it. The window's
 * choices arrive as values in the report control; printPriceList turns them into a group range and
 * a title, builds the layout and then walks the products in group order, printing one detail band
 * for each product in the range. The layout is bound to the record buffers of the product and
 * group files, so whatever these hold at the moment of printing is what appears on paper. The
 * firm's header data and code are captured when the report procedure is created.
 */
#include "products/pricelistreport.h"

#include "platform/core/text.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "products/productreportfields.h"
#include "products/reportframe.h"
#include "shell/firmheader.h"
#include "shell/globals.h"
#include "shell/optionglobals.h"
#include "shell/recordlookup.h"

namespace products {

using namespace platform::report;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Status;
using platform::data::Value;
using platform::ui::Continuation;
using platform::ui::Request;
using platform::ui::WindowContext;
namespace key = productreportkey;

namespace {

const QString kPriceListOptionsProcedure = QStringLiteral("OknoIzpisCenik");
const QString kPriceListReportProcedure = QStringLiteral("IzpisArtikliCenik");

}  // namespace

// --- the option window ------------------------------------------------------------------

OptionWindowDeclaration oknoIzpisCenikOptions()
{
    // The title is stored under the key that printPriceList reads back when it builds the layout,
    // so the two have to change together. Unlike the range, the title is not wrapped as shared and
    // opens with its initial text.
    return {
        .procedure = kPriceListOptionsProcedure,
        .title = QStringLiteral("  IZPIS CENIKA IZDELKOV"),
        // The group range as the last window that has one left it.
        .fields = {shell::shared(codeListField(key::OdSkupine, QStringLiteral("Od skupine izdelkov:"),
                                               QStringLiteral("@n4B"), {}, CodeList::groups(), CodeEntry::ByName)),
                   shell::shared(codeListField(key::DoSkupine, QStringLiteral("Do skupine izdelkov:"),
                                               QStringLiteral("@n4B"), {}, CodeList::groups(), CodeEntry::ByName)),
                   platform::report::textField(key::NazivIzpisa, QStringLiteral("Naziv izpisa:"), 100,
                                               QStringLiteral("CENIK IZDELKOV"), OptionOpening::Initial)},
        .startCaption = QStringLiteral("& IZPIS   [F7]"),
        .startKey = QKeySequence(Qt::Key_F7),
        .cancelCaption = QStringLiteral("PREKLIČI"),
        .report = izpisArtikliCenik,
    };
}

OknoIzpisCenikWindow::OknoIzpisCenikWindow(WindowContext& context, QWidget* parent)
    : OptionWindow(context, oknoIzpisCenikOptions(), parent)
{
}

void OknoIzpisCenik(WindowContext& context, Request, Continuation done)
{
    openOptionWindowOf<OknoIzpisCenikWindow>(context, std::move(done));
}

// --- the report -------------------------------------------------------------------------

namespace {

using shell::FirmHeader;

// A4 upright, 190 mm between the margins; `logo` is the firm's stamp logo as named in
// its record (blank: none).
ReportLayout priceListLayout(const FirmHeader& firm, const QString& title, const QString& logo,
                             const Record& product, const Record& groupRecord, const QString& kriterij2)
{
    const ReportFont bold{.bold = true};
    ReportLayout l = listReportFrame(firm, title, PageOrientation::Portrait, 7, {
        image(105, 0, 40, 16, constantValue(logo)),
        text(0, 26, 22, 4, "EAN").inFont(bold),
        text(23, 26, 77, 4, "Naziv").inFont(bold),
        text(102, 24, 42, 3.5, "CENA NA DEBELO").centred().inFont(bold),
        text(102, 28, 21, 3.5, "brez DDV").right().inFont(bold),
        text(124, 28, 21, 3.5, "z DDV").right().inFont(bold),
        text(147, 24, 43, 3.5, "CENA NA DROBNO").centred().inFont(bold),
        text(147, 28, 21, 3.5, "brez DDV").right().inFont(bold),
        text(169, 28, 21, 3.5, "z DDV").right().inFont(bold),
    });
    // A new header is due when SKUPINA changes from one product to the next. This relies on the
    // products arriving sorted by group, which the key used in printPriceList provides.
    l.groups = {group("Skupina", fieldOf(product, "SKUPINA"))
                    .withHeader(band("GlavaSkupine", 8, {
                        line(0, 1, 190, 1),
                        text(0, 2, 18, 4.5, "SKUPINA").inFont(bold),
                        field(19, 2, 10, 4.5, fieldOf(product, "SKUPINA"), "@n4B").right().inFont(bold),
                        field(32, 2, 80, 4.5, fieldOf(groupRecord, "NAZIV"), "@s30").inFont(bold),
                        line(0, 7, 190, 7),
                    }))};
    // The price columns start at 102, 124, 147 and 169 with a width of 21, the same as the "brez
    // DDV" and "z DDV" headings above; the last one ends at 190, the right edge. Moving a column
    // means changing both places.
    l.details = {band("Izdelek", 4, {
        field(0, 0, 22, 4, fieldOf(product, "EAN"), "@S13B"),
        field(23, 0, 77, 4, fieldOf(product, "NAZIV"), "@s60"),
        field(102, 0, 21, 4, fieldOf(product, "CENABREZDDV"), "@n13`4B").right(),
        field(124, 0, 21, 4, fieldOf(product, "CENAZDDV"), "@n13`4B").right(),
        field(147, 0, 21, 4, fieldOf(product, "MPCENABREZDDV"), "@n13`4B").right(),
        field(169, 0, 21, 4, fieldOf(product, "MPCENA"), "@n13`4B").right(),
    })};
    // The text is read through a reference when the band is printed, not copied here. The caller's
    // string must therefore outlive the printing, as the local one in printPriceList does while it
    // writes.
    l.closing = {settingsBand(frameWidth(l), {[&kriterij2] { return Value(kriterij2); }})};
    // A title left empty in the options: the one they propose.
    l.title = title.trimmed().isEmpty() ? QStringLiteral("CENIK IZDELKOV") : title;
    return l;
}

// The firm's stamp logo as its record names it (blank when there is none).
QString stampLogo(platform::data::DataContext& data, std::uint16_t firm)
{
    // A missing file and a missing firm record both end in an empty name, so neither stops the
    // price list.
    FileAccess* appins = data.file(u"APPINS");
    if (!appins)
        return {};
    const std::optional<Record> record =
        shell::readAside(*appins, u"APPINS:FIRMAKLJUC", [firm](Record& r) { r.setInteger(u"SIFRAPODJETJA", firm); });
    return record ? platform::clipped(record->text(u"LOGOTIPZIG")) : QString();
}

PassOutcome printPriceList(ReportControl& control, const FirmHeader& firm, std::uint16_t firmCode)
{
    platform::data::DataContext& data = control.data();
    const PassFiles files(data, {u"ARTIKLI", u"SFGRUPE"}, PassFiles::First::WithRelations);
    if (!files.ok())
        return PassOutcome::Failed;
    // The indexes follow the order of the names given to PassFiles above.
    FileAccess& products = files[0];
    FileAccess& groups = files[1];
    const QVariantMap& values = control.values();
    // The printed criterion shows the bounds as entered, so an open end appears as 0, while the
    // loop below asks the range itself through last() and contains().
    const GroupRange range = GroupRange::of(values);
    const QString kriterij2 =
        QStringLiteral("Od skupine izdelkov: %1 do skupine izdelkov: %2").arg(range.from).arg(range.to);
    // The layout is handed over before anything is read. It takes the two record buffers, and the
    // loop fills them before each print.
    ReportWriter& writer = control.begin(priceListLayout(firm, values.value(key::NazivIzpisa).toString(),
                                                         stampLogo(data, firmCode), products.record(),
                                                         groups.record(), kriterij2));
    // The total counts the whole product file, not just the chosen groups, so a narrow range
    // finishes well before the progress reaches it. If the count cannot be had, 0 is passed.
    const qint64 total = products.records().value_or(0);
    qint64 done = 0;
    PassOutcome outcome = PassOutcome::Completed;
    std::optional<std::uint16_t> groupRead;
    Record& p = products.record();
    // Only the group is set and the rest of the key stays cleared, so reading starts ahead of that
    // group's first subgroup and name. A lower bound of 5 skips groups 1 to 4 without reading
    // them.
    p.clear();
    p.setInteger(u"SKUPINA", range.from);
    Status read = products.setPosition(u"ARTIKLI:SKUPINANAZIVKLJUC");
    // `read` keeps the status that ended the loop, for the test after it. A failed setPosition
    // skips the loop and is caught by that same test.
    while (read == Status::Ok && (read = products.next()) == Status::Ok) {
        if (control.cancelled()) {
            outcome = PassOutcome::Cancelled;
            break;
        }
        const std::uint16_t code = std::uint16_t(p.integer(u"SKUPINA"));
        // Groups come in ascending order, so the first one above the upper bound ends the run: for
        // 3 to 7, a product of group 8. `read` is still Ok then, and the list counts as complete.
        if (code > range.last())
            break;
        control.progress(++done, total);
        if (!range.contains(code))
            continue;
        // An empty groupRead differs from every code, so the first group is fetched even when its
        // code is 0. The fetch has to precede the print, because the group header takes the name
        // from this buffer.
        if (groupRead != code) {  // each group read once, before its first product
            groupRead = code;
            fetchOrClear(groups, u"SFGRUPE:SIFRAKLJUC", [code](Record& r) { r.setInteger(u"SIFRA", code); });
        }
        writer.print(u"Izdelek");
    }
    // NotFound is the normal end of the file. Another status that is not Ok means the list would
    // be cut short, so it must not pass as complete.
    if (outcome == PassOutcome::Completed && read != Status::Ok && read != Status::NotFound)
        outcome = PassOutcome::Failed;  // shown by the file layer
    // Cancelled and failed runs return without finishing the output.
    if (outcome == PassOutcome::Completed)
        writer.finish();
    return outcome;
}

}  // namespace

ReportProcedure izpisArtikliCenik()
{
    // Firm header and code are captured by value, so changing the firm in the globals later does
    // not affect this procedure. APPINS is listed here but not among the pass files, because only
    // stampLogo reads it, once.
    return catalogueReport(
        kPriceListReportProcedure, {QStringLiteral("ARTIKLI"), QStringLiteral("SFGRUPE"), QStringLiteral("APPINS")},
        [firm = FirmHeader::fromGlobals(), firmCode = shell::globals().SifraFirme](ReportControl& control) {
            return printPriceList(control, firm, firmCode);
        });
}

}  // namespace products
