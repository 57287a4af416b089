/*
 * Prints the stock list of one warehouse, by product code or by catalogue mark, and sets up the
 * option window that starts it. The print pass walks the stock records in key order, fills one
 * shared row and has the writer print it. The layout holds references to that row, to the running
 * sum and to the criteria texts, so these must stay in place from begin to finish, and each must
 * be filled before the band that shows it is printed. The window takes its controls from a
 * declaration and then moves three of them into a frame.
 */
#include "stock/stockreport.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QToolButton>

#include "platform/core/text.h"
#include "platform/data/fileaccess.h"
#include "platform/report/optionhost.h"
#include "products/productreportfields.h"
#include "products/reportframe.h"
#include "shell/firmheader.h"
#include "shell/optionglobals.h"
#include "shell/procedures.h"
#include "shell/reportnames.h"
#include "stock/valuewithoutquantity.h"
#include "stock/workfile.h"

namespace stock {

using namespace platform::report;
using namespace shell::reportnames;

namespace stockreport {

const QString kReport = QStringLiteral("IzpisZaloge");

// The one row buffer of the report: the layout's fields read it each time a row is printed, and
// print overwrites it for the next record.
struct Line {
    QString ean;
    QString name;
    Decimal zaloga;
    Decimal naroceno;
    Decimal cena;
    Decimal vrednost;
};

// The row, the sum and the three texts are kept by reference and must outlive the returned layout.
// The option values are read here once, for the headings, so a later change to them would not
// show.
ReportLayout layout(const shell::FirmHeader& firm, const QString& title, const QVariantMap& values, const Line& r,
                    const Decimal& sum, const QString& criterion1, const QString& criterion2, const QString& order)
{
    const ReportFont bold{.bold = true};
    const bool all = values.value(stockreportkey::Vrsta).toInt() == kPrintAll;
    // A column that was not chosen keeps its place and gets an empty heading, so the others do not
    // shift. The text is read as UTF-8 because of letters such as the č in "Naročeno".
    const auto heading = [](bool shown, const char* text) { return shown ? QString::fromUtf8(text) : QString(); };
    // The inner lambda refers to the caller's object, not to this parameter, so it yields the
    // value of the moment at which it is called. For the same reason it must never be given a
    // temporary; the same goes for textOf.
    const auto value = [](const Decimal& d) { return [&d] { return platform::data::Value(d); }; };
    const auto textOf = [](const QString& t) { return [&t] { return platform::data::Value(t); }; };
    ReportLayout l = products::listReportFrame(
        firm, title, PageOrientation::Portrait, 8,
        {
            text(0, 26, 25, 5, QStringLiteral("EAN")).inFont(bold),
            text(26, 26, 62, 5, QStringLiteral("Naziv")).inFont(bold),
            text(89, 26, 20, 5, heading(values.value(stockreportkey::Zaloga).toInt() == 1, "Zaloga"))
                .right()
                .inFont(bold),
            text(110, 26, 20, 5, heading(values.value(stockreportkey::Naroceno).toInt() == 1, "Naročeno"))
                .right()
                .inFont(bold),
            text(131, 26, 27, 5, heading(all, "Nabavna cena")).right().inFont(bold),
            text(159, 26, 31, 5, heading(all, "Vrednost zaloge")).right().inFont(bold),
        });
    // Positions and widths repeat those of the headings, so a column must be moved in both places.
    // The last one starts at 159 and is 31 wide, which ends it at 190, where the line above the
    // total also ends.
    l.details = {band(QStringLiteral("Vrstica"), 4.5,
                      {
                          field(0, 0, 25, 4.5, textOf(r.ean), QStringLiteral("@S13B")),
                          field(26, 0, 62, 4.5, textOf(r.name), QStringLiteral("@s60")),
                          field(89, 0, 20, 4.5, value(r.zaloga), QStringLiteral("@N-13.`3B")).right(),
                          field(110, 0, 20, 4.5, value(r.naroceno), QStringLiteral("@N-13.`2B")).right(),
                          field(131, 0, 27, 4.5, value(r.cena), QStringLiteral("@N-14.`2B")).right(),
                          field(159, 0, 31, 4.5, value(r.vrednost), QStringLiteral("@N-17.`2B")).right(),
                      })};
    // print asks for this band by its name, so the two texts must stay the same. The settings band
    // beside it shows criteria that are still empty when the layout is built.
    l.closing = {band(QStringLiteral("Skupaj"), 8,
                      {
                          line(131, 1, 190, 1),
                          text(100, 2, 58, 5, QStringLiteral("Skupaj vrednost zaloge:")).right().inFont(bold),
                          field(159, 2, 31, 5, value(sum), QStringLiteral("@N-17.`2B")).right().inFont(bold),
                      }),
                 settingsBand(190, {textOf(criterion1), textOf(criterion2), textOf(order)})};
    l.title = title;
    return l;
}

// Reads the stock file once from the lower bound on. It fails if a file does not open or a read
// goes wrong, stops at once on a cancel, and completes without a total or a finish when no row
// matched.
PassOutcome print(ReportControl& control, const shell::FirmHeader& firm)
{
    const products::PassFiles files(control.data(), {u"ZALOGA", u"ARTIKLI", u"SFENOTE"});
    if (!files.ok())
        return PassOutcome::Failed;
    // The indexes follow the order of the names in the list above.
    FileAccess& stock = files[0];
    FileAccess& productFile = files[1];
    FileAccess& units = files[2];
    const QVariantMap& values = control.values();
    const std::uint16_t warehouse = products::codeOf(values.value(stockreportkey::Enota));
    const QString title = warehouseReportTitle(units, values, QStringLiteral("Zaloga izdelkov za izbrano skladišče:"));
    const int sort = values.value(stockreportkey::Sort).toInt();
    // Every value but kByCatalogue means order by code, a missing one included. This one flag
    // picks the bounds, the start field, the key and the compared field, which must agree or the
    // range would be tested against the wrong order.
    const bool byCode = sort != kByCatalogue;
    const ProductBounds range = ProductBounds::of(values, byCode);
    const bool all = values.value(stockreportkey::Vrsta).toInt() == kPrintAll;
    const bool quantity = values.value(stockreportkey::Zaloga).toInt() == 1;
    const bool ordered = values.value(stockreportkey::Naroceno).toInt() == 1;
    // These three stand before begin because the layout made there refers to them.
    Line r;
    Decimal sum;
    RangeTexts texts;
    ReportWriter& writer =
        control.begin(layout(firm, title, values, r, sum, texts.criterion1, texts.criterion2, texts.order));
    // The total counts the whole stock file, all warehouses together, and done counts each record
    // read, skipped ones too. With a narrow range the progress therefore ends well short of the
    // total.
    const qint64 total = stock.records().value_or(0);
    qint64 done = 0, printed = 0;
    // Clearing first keeps values of an earlier record out of the key's other fields, so that the
    // start depends on the lower bound alone.
    stock.record().clear();
    stock.record().setText(byCode ? u"EAN" : u"KATALOG", range.from);
    Status read = stock.setPosition(byCode ? u"ZALOGA:SIFRAKLJUC" : u"ZALOGA:KATALOGENOTA");
    // The first test catches a failed positioning before anything is read; after that, read holds
    // the status of the latest step and tells, after the loop, why it ended.
    while (read == Status::Ok && (read = stock.next()) == Status::Ok) {
        if (control.cancelled())
            return PassOutcome::Cancelled;
        control.progress(++done, total);
        const platform::data::Record& s = stock.record();
        const QString v = platform::clipped(s.text(byCode ? u"EAN" : u"KATALOG"));
        // The key order lets the reading stop at the first value past the end. The status is set
        // by hand because it is still Ok here, and the test after the loop would take that for a
        // failure.
        if (range.pastEnd(v)) {
            read = Status::NotFound;  // the range ends here
            break;
        }
        // The position does not narrow the warehouse, so records of the other ones inside the
        // range are passed over here.
        if (range.beforeStart(v) || s.integer(u"ENOTA") != warehouse)
            continue;
        r.ean = s.text(u"EAN");
        const QString code = r.ean;
        // A stock record whose product is not found is still printed, with an empty name, so its
        // value is not lost from the total.
        r.name = shell::fetchOrClear(productFile, u"ARTIKLI:SIFRAKLJUC",
                                     [&code](platform::data::Record& p) { p.setText(u"EAN", code); })
                     ? productFile.record().text(u"NAZIV")
                     : QString();
        // Each field is assigned for every record, with zero for a column that was not chosen,
        // since the row still holds the figures of the record before.
        r.zaloga = quantity ? s.decimal(u"ZALOGA") : Decimal();
        r.naroceno = ordered ? s.decimal(u"ZALOGANAROC") : Decimal();
        r.cena = all ? s.decimal(u"ZADNJANABCENA") : Decimal();
        r.vrednost = all ? s.decimal(u"VREDNOSTZALOGE") : Decimal();
        // Adds up the values of the printed rows: rows worth 120.50 and 30.00 leave 150.50 for the
        // closing band. With quantities alone the sum stays zero and that band is not printed.
        if (all)
            sum += r.vrednost;
        writer.print(u"Vrstica");
        ++printed;
    }
    // NotFound is the one regular end, whether of the file or of the range; any other status means
    // that positioning or reading went wrong.
    if (read != Status::NotFound)
        return PassOutcome::Failed;
    if (printed == 0)
        return PassOutcome::Completed;  // the engine's notice
    if (all)
        writer.print(u"Skupaj");
    // The assignment fills the very objects the layout refers to, so it has to come before finish
    // for the settings band to show them.
    texts = RangeTexts::of(byCode ? kByCode : kByCatalogue, range);
    writer.finish();
    return PassOutcome::Completed;
}

}  // namespace stockreport

// Opens with quantities alone and the full span of 13-digit codes, 0000000000001 to 9999999999999,
// while the catalogue bounds have no default of their own. The window stays open after a print, so
// the next one can be started with changed options.
OptionWindowDeclaration oknoIzpisZalogeOptions()
{
    // The order as the last window that has one left it (by code at the program's start).
    OptionField order = shell::shared(choiceField(
        stockreportkey::Sort, QStringLiteral(" Razvrščanje"),
        {{QStringLiteral(" Po EAN"), kByCode}, {QStringLiteral(" Po kataloški oznaki"), kByCatalogue}}, kByCode));
    OptionField kind = choiceField(
        stockreportkey::Vrsta, QStringLiteral(" Vrsta izpisa"),
        {{QStringLiteral(" Vse"), kPrintAll}, {QStringLiteral(" Samo količine"), kPrintQuantities}}, kPrintQuantities);
    kind.opening = OptionOpening::Initial;
    const QString catalogueTip = QStringLiteral("Kataloška oznaka izdelka");
    return {
        .procedure = kOknoIzpisZalogeName,
        .title = QStringLiteral(" IZPIS ZALOGE IZDELKOV"),
        .fields = {std::move(order),
                   productRangeField(stockreportkey::OdEan, QStringLiteral("Od EAN:"), 13,
                                     QStringLiteral("Od kode izdelka (EAN)"), true, QStringLiteral("0000000000001"),
                                     OptionOpening::Initial, LookupButtonStands::BeforeField),
                   productRangeField(stockreportkey::DoEan, QStringLiteral("Do EAN:"), 13,
                                     QStringLiteral("Do kode izdelka (EAN)"), true, QStringLiteral("9999999999999"),
                                     OptionOpening::Initial),
                   productRangeField(stockreportkey::OdKataloske, QStringLiteral("Od kataloške oznake:"), 30,
                                     catalogueTip, false, {}, OptionOpening::FromValues),
                   productRangeField(stockreportkey::DoKataloske, QStringLiteral("Do kataloške oznake:"), 30,
                                     catalogueTip, false, {}, OptionOpening::FromValues),
                   std::move(kind), platform::report::checkField(stockreportkey::Zaloga, QStringLiteral(" Zaloga")),
                   platform::report::checkField(stockreportkey::Rezervacija, QStringLiteral(" Rezervacija")),
                   platform::report::checkField(stockreportkey::Naroceno, QStringLiteral(" Naročeno")),
                   platform::report::textField(stockreportkey::NazivIzpisa, QStringLiteral("Naziv izpisa:"), 100, {},
                                               OptionOpening::FromValues, QStringLiteral("Spodnja vrstica izpisa 1"))},
        .startCaption = QStringLiteral("  Izpis  [F5]"),
        .cancelCaption = QStringLiteral("Prekliči"),
        .run = OptionRun::KeepsOpen,
        .report = izpisZaloge,
    };
}

namespace {

// The box layout, `layout` or one within it, that holds `widget`.
QBoxLayout* boxLayoutHolding(QLayout* layout, QWidget* widget)
{
    // Also the end of the recursion: a layout item that holds a widget or a spacer gives a null
    // layout, so the loop below can pass on each item untested.
    if (!layout)
        return nullptr;
    if (auto* box = qobject_cast<QBoxLayout*>(layout); box && box->indexOf(widget) >= 0)
        return box;
    // Goes depth first through nested layouts of any kind, but only a box layout that holds the
    // widget directly is returned. Layouts inside child widgets are not searched.
    for (int i = 0; i < layout->count(); ++i)
        if (QBoxLayout* found = boxLayoutHolding(layout->itemAt(i)->layout(), widget))
            return found;
    return nullptr;
}

// The three kinds of stock stand together in their frame " Vrsta zaloge", where the
// first of them stood.
void frameKindsOfStock(OptionWindow& window)
{
    // If the first box or its layout is not found, the window simply stays as the declaration laid
    // it out.
    QWidget* first = window.control(stockreportkey::Zaloga);
    QBoxLayout* column = first ? boxLayoutHolding(window.layout(), first) : nullptr;
    if (!column)
        return;
    auto* frame = new QGroupBox(QStringLiteral(" Vrsta zaloge"));
    auto* inside = new QVBoxLayout(frame);
    // Must come before the boxes are taken out, because the index of the first one is the frame's
    // place. If that box stands at 6, the frame takes 6 and the box moves to 7 until the loop
    // removes it.
    column->insertWidget(column->indexOf(first), frame);
    // The order of this list is the order inside the frame. A key without a control is skipped,
    // and adding a box to the inner layout makes the frame its parent.
    for (const QString& key : {stockreportkey::Zaloga, stockreportkey::Rezervacija, stockreportkey::Naroceno})
        if (QWidget* box = window.control(key)) {
            column->removeWidget(box);
            inside->addWidget(box);
        }
}

}  // namespace

// The changes work on controls that the base constructor has built from the declaration, so they
// cannot come any earlier than this body.
OknoIzpisZalogeWindow::OknoIzpisZalogeWindow(WindowContext& context, QWidget* parent)
    : OptionWindow(context, oknoIzpisZalogeOptions(), parent)
{
    rangeFollowsOrder(*this);
    frameKindsOfStock(*this);
    // The reserved quantity has no column.
    if (QWidget* reserved = control(stockreportkey::Rezervacija))
        reserved->setEnabled(false);
}

// The files named here are the same three that print opens, so a file added there belongs in this
// list as well.
ReportProcedure izpisZaloge()
{
    return ownRunReport(stockreport::kReport,
                        {QStringLiteral("ZALOGA"), QStringLiteral("ARTIKLI"), QStringLiteral("SFENOTE")},
                        stockreport::print);
}

QWidget* startOknoIzpisZaloge(WindowContext& context)
{
    return hostOptionWindow<OknoIzpisZalogeWindow>(context);
}

// Ties the name in the declaration to the function that hosts the window, so the window can be
// started by that name.
void installStockReport()
{
    shell::installEntryProcedure(kOknoIzpisZalogeName, &startOknoIzpisZaloge);
}

}  // namespace stock
