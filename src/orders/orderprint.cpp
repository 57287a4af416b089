/*
 * Turns one order into printed pages: it offers the print options, reads the order with the
 * records around it and prints it band by band. The option window's values become an
 * OrderPrintOptions, which the report procedure holds by value until it runs. One Locals object
 * joins the two halves of the report: the layout is built once over its members, and the printing
 * code refills those members before it prints each band by name. So Locals has to live until the
 * report is finished, and a value set after its band has printed comes too late.
 */
#include "orders/orderprint.h"

#include <algorithm>
#include <array>

#include "codelists/notes.h"
#include "orders/orderrules.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/report/layout.h"
#include "shell/documentprint.h"
#include "shell/globals.h"
#include "shell/optionglobals.h"
#include "shell/procedures.h"

namespace orders {

using namespace platform::report;
// The shared print parts: this library has helpers of some of the same names.
namespace docprint = shell::documentprint;
using docprint::shown;
using docprint::textOf;
using platform::clipped;
using platform::data::Record;

// Starts from the defaults and overwrites what the values hold. Without an order call among them
// the order stays a default OrderId.
OrderPrintOptions OrderPrintOptions::from(const QVariantMap& values)
{
    OrderPrintOptions o;
    // Only the base part is assigned, so the options shared with the supplier return are read in
    // one place, and `order` and `prices` keep their defaults until set below.
    static_cast<docprint::SupplierLineOptions&>(o) = docprint::SupplierLineOptions::from(values);
    if (const auto call = OrderCall::from(values))
        o.order = call->order;
    // A missing value counts as 1, so values that hold only an order print with prices; 0, or text
    // that is no number, turns them off.
    o.prices = values.value(orderprint::kPrices, 1).toInt() != 0;
    return o;
}

namespace {

// The window name is also orderlist::kPrint, by which the order list starts this window, so the
// two must change together.
const docprint::PrintNames kPrint{
    .window = QStringLiteral("OknoIzpisNarocila"),
    .title = QStringLiteral(" IZPIS NAROČILA"),
    .report = QStringLiteral("IzpisNarocilaVele"),
};

// What the bands print, set before each band prints.
struct Locals {
    docprint::SupplierPage page;
    QString logo, supplierFax;
    // Headings of the optional columns. One whose option is off stays empty, while its item
    // remains in the layout.
    QString hPrice, hDiscount, hNet, hValue, hCatalogue, hOrigin;
    docprint::SupplierLine line;
    Decimal discount, net, value;
    QString catalogue, origin, originName;
    Decimal total;
    // Six places, the number of lines printOrder asks noteLines for.
    std::array<QString, 6> note;
    QString remark1, remark2, remark3;
    QString author, signatoryTitle, signatory;
    QString footer1, footer2;
};

// The order's places on the page it shares with the supplier return.
// clang-format off
const docprint::SupplierPagePlaces kOrderPlaces{
    .unitName = {0, 5, 120, 4}, .address = {0, 9, 120, 4}, .phones = {0, 13, 120, 4}, .web = {0, 17, 120, 4},
    .vat = {0, 21, 80, 4}, .unitPhone = {85, 21, 50, 4}, .unitFax = {140, 21, 50, 4}, .unitAddress = {0, 27, 120, 4},
    .rule = 26, .document = 33, .supplier = 33, .unitAddressPicture = QStringLiteral("@s50"),
    .numberPicture = QStringLiteral("@s30"), .townPicture = QStringLiteral("@s60")};
// Left edge and width of position, name, code, quantity, unit and price. The left edges match the
// headings in orderLayout: the name starts at 10 with width 70 and ends at 80, where the code
// begins. Move a heading and its column together.
const std::array<docprint::Column, 6> kOrderColumns{{{0, 10}, {10, 70}, {80, 30}, {112, 22}, {135, 15}, {150, 40}}};
// clang-format on

ReportLayout orderLayout(const Locals& l)
{
    const ReportFont bold{.bold = true};
    ReportLayout r = docprint::uprightA4();
    std::vector<ReportItem> header = docprint::supplierPageHeader(l.page, kOrderPlaces);
    header.insert(header.end(), {
                                    image(150, 0, 40, 18, shown(l.logo)),
                                    text(100, 50, 10, 4, QStringLiteral("Faks:")),
                                    field(110, 50, 80, 4, shown(l.supplierFax), "@s20"),
                                    platform::report::line(0, 60, 190, 60),
                                    text(0, 61, 10, 4, QStringLiteral("Poz.")).inFont(bold),
                                    text(10, 61, 70, 4, QStringLiteral("Naziv izdelka")).inFont(bold),
                                    text(80, 61, 30, 4, QStringLiteral("Šifra / EAN koda")).inFont(bold),
                                    text(112, 61, 30, 4, QStringLiteral("K o l i č i n a")).inFont(bold),
                                    field(0, 66, 40, 4, shown(l.hCatalogue), "@s30").inFont(bold),
                                    field(42, 66, 20, 4, shown(l.hOrigin), "@s10").inFont(bold),
                                    field(150, 61, 40, 4, shown(l.hPrice), "@s20").right().inFont(bold),
                                    field(100, 66, 20, 4, shown(l.hDiscount), "@s10").right().inFont(bold),
                                    field(122, 66, 34, 4, shown(l.hNet), "@s20").right().inFont(bold),
                                    field(158, 66, 32, 4, shown(l.hValue), "@s20").right().inFont(bold),
                                    platform::report::line(0, 71, 190, 71),
                                });
    // The height of 78 leaves 7 free between the rule at 71 and the first line band.
    r.pageHeader = band(QStringLiteral("Glava"), 78, std::move(header));
    // printOrder asks for these bands by name, so a band renamed here must be renamed there. The B
    // at the end of the number pictures blanks a zero, which empties the amounts when prices are
    // off; a true zero, such as no discount, prints blank as well.
    r.details = {
        band(QStringLiteral("Postavka"), 5,
             docprint::supplierLineFields(l.line, kOrderColumns, QStringLiteral("@n-15`4B"))),
        band(QStringLiteral("Postavka2"), 5,
             {
                 field(0, 0, 40, 5, shown(l.catalogue), "@s30"),
                 field(42, 0, 10, 5, shown(l.origin), "@s5"),
                 field(52, 0, 46, 5, shown(l.originName), "@s30"),
                 field(100, 0, 20, 5, shown(l.discount), "@n-8`2~ %~B").right(),
                 field(122, 0, 34, 5, shown(l.net), "@n-15`4B").right(),
                 field(158, 0, 32, 5, shown(l.value), "@n-15`4B").right(),
             }),
        docprint::totalBand(orderprint::kTotalText, {60, 95}, l.total, {158, 32}, QStringLiteral("@n-15`2B")),
        band(QStringLiteral("Opomba"), 26, docprint::lineFields(0, 1, 190, 4, 4, l.note, QStringLiteral("@s140"))),
        band(QStringLiteral("Opombe"), 16,
             {
                 platform::report::line(0, 1, 190, 1),
                 text(0, 2, 16, 4, QStringLiteral("OPOMBA: ")).inFont(bold),
                 field(16, 2, 174, 4, shown(l.remark1), "@s100"),
                 field(16, 6, 174, 4, shown(l.remark2), "@s100"),
                 field(16, 10, 174, 4, shown(l.remark3), "@s100"),
             }),
        band(QStringLiteral("Zakljucek"), 20,
             {
                 text(0, 4, 30, 4, QStringLiteral("Naročilo izdelal:")),
                 field(30, 4, 60, 4, shown(l.author), "@s30"),
                 field(120, 4, 70, 4, shown(l.signatoryTitle), "@s20").centred(),
                 field(120, 12, 70, 4, shown(l.signatory), "@s40").centred(),
                 platform::report::line(0, 19, 190, 19),
             }),
    };
    std::vector<ReportItem> footer = {
        field(0, 0, 190, 4, shown(l.footer1), "@s120"),
        field(0, 4, 190, 4, shown(l.footer2), "@s120"),
    };
    // The two footer lines end at 8, so the page number starts at 9 within the band's 14.
    docprint::append(footer, docprint::pageNumberItems(9));
    r.pageFooter = band(QStringLiteral("Noga"), 14, std::move(footer));
    // Put together as plain text now, not read at print time, so the page's title and number must
    // be set before this function runs. With an empty document name the trim drops the leading
    // space and leaves, for order 125, "Številka: 125".
    r.title = (platform::clipped(l.page.title) + u' ' + l.page.number).trimmed();
    return r;
}

PassOutcome printOrder(ReportControl& control, const OrderPrintOptions& o, const docprint::FirmPrintTexts& s)
{
    platform::data::DataContext& data = control.data();
    const OrderId& id = o.order;
    const docprint::DocumentRead document = docprint::readWholeDocument(data, id, o.noteCode);
    // Checked before the report is begun, so a missing order ends the pass without an empty page.
    if (!document.found())
        return document.nothingToPrint();
    const Record& order = *document.header;
    // These names bind by position and must follow the order of the members of `around`.
    const auto& [unit, kind, partner, author, note] = document.around;
    const auto post = docprint::readPost(data, partner);
    const auto firm = docprint::readFirm(data, s.sifraFirme);

    Locals l;
    const shell::Globals& g = shell::globals();
    docprint::SupplierPage& page = l.page;
    page.heading = docprint::firmHeading(s);
    page.unitName = textOf(unit, u"NAZIV");
    // The tax number is padded with zeros to eight digits: 1234567 prints as SI01234567.
    page.vat =
        QStringLiteral("Ident. št. za DDV:   SI") + QStringLiteral("%1").arg(s.davcnaStevilka, 8, 10, QLatin1Char('0'));
    page.unitPhone = QStringLiteral("tel. ") + textOf(unit, u"TELEFON");
    page.unitFax = QStringLiteral("fax ") + textOf(unit, u"TELEFAX");
    page.unitAddress = textOf(unit, u"NASLOVENOTE") + QStringLiteral(", ") + textOf(unit, u"KRAJENOTE");
    page.title = textOf(kind, u"NAZIVDOKUMENTA");
    page.number = QStringLiteral("Številka: ") + QString::number(id.stevilkaDokumenta);
    page.date = QStringLiteral("Datum dokumenta: ") + docprint::printedDay(order.day(u"DATUMDOKUMENTA"));
    page.supplier1 = textOf(partner, u"NAZIV");
    page.supplier2 = textOf(partner, u"NAZIV2");
    page.supplierStreet = textOf(partner, u"NASLOV");
    page.supplierTown = textOf(partner, u"POSTNASTEVILKA") + QStringLiteral("    ") + textOf(post, u"NAZIVPOSTE");
    l.logo = textOf(firm, u"LOGOTIPZIG");
    l.supplierFax = textOf(partner, u"TELEFAKS");
    // The headings are settled once for the whole report; the line loop applies the same options
    // to the values under them.
    if (o.prices) {
        l.hPrice = QStringLiteral("Nabavna cena");
        l.hDiscount = QStringLiteral("Popust");
        l.hNet = QStringLiteral("Neto nab.cena");
        l.hValue = QStringLiteral("Znesek");
    }
    if (o.catalogue)
        l.hCatalogue = QStringLiteral("Kataloška številka");
    if (o.origin)
        l.hOrigin = QStringLiteral("Poreklo");
    const docprint::FirmFooter footer = docprint::firmFooter(s, firm);
    l.footer1 = footer.line1;
    l.footer2 = footer.line2;
    l.author = textOf(author, u"IME");
    // The signatory is read from the globals as they stand when the report runs, unlike the firm's
    // texts in `s`, which were taken when the report procedure was made.
    l.signatoryTitle = clipped(QString(g.TITULAPODPISNIKA));
    l.signatory = clipped(QString(g.PODPISNIK));

    // The layout is made while the line values are still empty; shown() lets each band read them
    // when it prints. What the page header needs has to be filled in before this call.
    ReportWriter& writer = control.begin(orderLayout(l));
    const std::vector<Record>& lines = document.lines;
    std::vector<OrderLineFigures> figures;
    const bool printed = docprint::printLines(control, lines.size(), [&](std::size_t i) {
        const Record& line = lines[i];
        // The product may be missing. Then the unit, catalogue number and origin stay blank, while
        // the name and the code still print because the order line holds them itself.
        const auto product = docprint::readProduct(data, line.text(u"EAN"));
        const auto unitOf =
            product
                ? docprint::readRecord(data, u"SFEM", u"SFEM:SIFRAKLJUC",
                                       [&](Record& r) { r.setInteger(u"SIFRAEM", product->integer(u"MERSKAENOTA")); })
                : std::nullopt;
        const OrderLineFigures f = OrderLineFigures::of(line);
        // Kept for the total, which is worked out after the last line.
        figures.push_back(f);
        // The number stored on the line, not the loop index, so a gap in the stored numbers shows
        // in print.
        l.line.position = QString::number(line.integer(u"POSTAVKADOKUMENTA")) + u'.';
        l.line.name = clipped(line.text(u"NAZIV"));
        l.line.ean = clipped(line.text(u"EAN"));
        l.line.quantity = f.kolicina;
        l.line.unit = textOf(unitOf, u"NAZIVEM");
        // With prices off the four amounts are set to zero, which their pictures print as blank.
        l.line.price = o.prices ? f.nabavnaCena : Decimal();
        l.discount = o.prices ? f.popust : Decimal();
        // At 10.00 with 15 % discount the net price is 8.5000, and a quantity of 12 gives
        // 102.0000. The value is worked out from the held net price, so the printed columns agree
        // with each other.
        l.net = o.prices ? heldNetPrice(f.nabavnaCena, f.popust) : Decimal();
        l.value = o.prices ? heldNetValue(f) : Decimal();
        writer.print(u"Postavka");
        // Set for every line, if only to empty text, because `l` is reused and would otherwise
        // carry over the previous line's number.
        l.catalogue = o.catalogue ? textOf(product, u"KATALOG") : QString();
        // Cleared first, since the block below fills them only with the option on and a product
        // found.
        l.origin.clear();
        l.originName.clear();
        if (o.origin && product) {
            l.origin = textOf(product, u"POREKLOIZDELKA");
            const auto origin = docprint::readRecord(data, u"SFPOREKL", u"SFPOREKL:PO_SIFRI", [&](Record& r) {
                r.setText(u"SIFRA", product->text(u"POREKLOIZDELKA"));
            });
            l.originName = textOf(origin, u"OPIS");
        }
        // This band carries the discount, net price and value as well as the catalogue number and
        // origin, so a single option is enough to need it. Without it an order line takes a height
        // of 5 instead of 10.
        if (o.prices || o.catalogue || o.origin)
            writer.print(u"Postavka2");
    });
    // A cancelled pass stops before the total, which would cover only the lines printed so far.
    if (!printed)
        return PassOutcome::Cancelled;
    // Worked out from the figures of the printed lines in their printed order, which matters
    // because printTotal rounds after each one.
    l.total = printTotal(figures);
    if (o.prices)
        writer.print(u"Skupaj");
    // The first line alone decides: a note that starts with a blank line is left out even if text
    // follows.
    if (note && !clipped(note->text(u"VRSTICA1")).isEmpty()) {
        const std::vector<QString> noteText = docprint::noteLines(note, 6);
        // `l.note` has room for exactly six strings and the copy does not check. The band fits
        // them too: from 1 in steps of 4 they end at 25 of its 26.
        std::copy(noteText.begin(), noteText.end(), l.note.begin());
        writer.print(u"Opomba");
    }
    // As with the note, the first remark decides; when it is empty the other two are not read.
    l.remark1 = clipped(order.text(u"OPOMBEDOKUMENTA1"));
    if (!l.remark1.isEmpty()) {
        l.remark2 = clipped(order.text(u"OPOMBEDOKUMENTA2"));
        l.remark3 = clipped(order.text(u"OPOMBEDOKUMENTA3"));
        writer.print(u"Opombe");
    }
    writer.print(u"Zakljucek");
    writer.finish();
    return PassOutcome::Completed;
}


}  // namespace

// The prices box stands first and is the one field not wrapped as a shared value, so the last
// choice does not carry over to it. Of the other fields, the boxes are kept together in
// DocumentPrintBoxes.
OptionWindowDeclaration oknoIzpisNarocilaOptions()
{
    using platform::report::checkField;  // the option window's, not the form's
    OptionField prices = checkField(orderprint::kPrices, QStringLiteral("  Izpis z nabavnimi cenami"), 1);
    prices.opening = OptionOpening::Initial;  // prices on at every opening
    std::vector<OptionField> fields;
    fields.push_back(std::move(prices));
    // The catalogue number, the origin, the supplier's note and the note code: the values
    // chosen last in any order print of the program's run.
    for (OptionField& field : docprint::supplierLineFields(codelists::BrowseSFOPOMBE))
        fields.push_back(field.kind == OptionFieldKind::Check
                             ? shell::sharedBox(std::move(field), &shell::Globals::DocumentPrintBoxes)
                             : shell::shared(std::move(field)));
    return docprint::printOptionWindow(kPrint, std::move(fields));
}

// The lambda owns copies of the options and of the firm's texts, both taken now. It may run after
// this function has returned, when a reference to `options` could be dangling.
ReportProcedure izpisNarocilaVele(const OrderPrintOptions& options)
{
    return docprint::printReport(kPrint,
                                 [options, settings = docprint::FirmPrintTexts::fromGlobals()](ReportControl& control) {
                                     return printOrder(control, options, settings);
                                 });
}

void installOrderPrint()
{
    // Joins the option window and the report under the names in kPrint; the order list can start
    // the window only once this has run.
    docprint::installPrintWindow(kPrint, oknoIzpisNarocilaOptions, &izpisNarocilaVele);
}

}  // namespace orders
