/*
 * Prints one return to a supplier. The values handed over become a ReturnPrintOptions,
 * izpisVracilaDobaviteljuVele wraps them with the firm's texts into a report, and printReturn does
 * the work of one pass. The layout is built once over a Locals whose members the fields keep
 * showing, so the pass first fills the members a band shows and then prints that band by name. The
 * page header's members must be filled before the report begins, and the Locals must live until
 * the writer has finished.
 */
#include "purchasing/returnprint.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "codelists/notes.h"
#include "invoices/amounts.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/report/layout.h"
#include "shell/documentmarks.h"
#include "shell/documentprint.h"
#include "shell/globals.h"
#include "shell/handover.h"
#include "shell/optionglobals.h"
#include "shell/procedures.h"

namespace purchasing {

// A key missing from the values falls back to an empty text, 0 or the default given here, so this
// does not fail; whether the return exists shows only when printReturn reads it.
ReturnPrintOptions ReturnPrintOptions::from(const QVariantMap& values)
{
    ReturnPrintOptions o;
    // Assigns only the base part, the options shared with other supplier prints; the return's own
    // members are filled below.
    static_cast<shell::documentprint::SupplierLineOptions&>(o) =
        shell::documentprint::SupplierLineOptions::from(values);
    o.document.vrstaProdaje = values.value(shell::handover::VrstaProdaje).toString().left(1);
    // The receipt mark steps in only when the key is missing; a key that is there with an empty
    // text leaves the mark empty.
    o.document.oznakaDokumenta = values.value(shell::handover::OznakaDokumenta, shell::marks::kReceipt).toString().left(1);
    o.document.enota = static_cast<std::uint16_t>(values.value(shell::handover::Enota).toUInt());
    o.document.vrstaPrometa = static_cast<std::uint16_t>(values.value(shell::handover::VrsPromZaPrenos).toUInt());
    o.document.stevilka = values.value(shell::handover::STDOKUMZAPRENOS).toInt();
    // A missing value gives 2, while a text that is no number reads as 0 and is raised to 1; 150
    // is lowered to 99.
    o.copies = std::clamp(values.value(returnprint::kCopies, 2).toInt(), 1, 99);
    return o;
}

namespace returnprintdetail {

using namespace platform::report;
// The shared print parts: this library's other prints have helpers of the same names.
namespace docprint = shell::documentprint;
using docprint::shown;
using docprint::textOf;
using platform::Decimal;
using platform::clipped;
using platform::data::Record;

// The preview's title (and its PDF's proposed name) is the print's own, not the window's.
const docprint::PrintNames kPrint{
    .window = QStringLiteral("OknoIzpisVracila"),
    .title = QStringLiteral(" NAČIN IZPISA"),
    .report = QStringLiteral("IzpisVracilaDobaviteljuVele"),
    .previewTitle = QStringLiteral("Vračilo dobavitelju"),
};

// What the bands print, set before each band prints.
struct Locals {
    // Filled once, together with the three texts below, before the layout is handed to the report.
    docprint::SupplierPage page;
    QString unitTown, deliveryDate, deliveryMark;
    // Overwritten for each line of the return, as are the discount, value, origin and catalogue
    // below.
    docprint::SupplierLine line;
    Decimal discount, value;
    QString origin, catalogue;
    Decimal total;
    std::array<QString, 5> note;
    QString representative, supplier;
    std::array<QString, 5> remarks;
};

// The fields refer to the members of l instead of copying them: the layout is built while the line
// members are still empty, yet each line prints its own values. The caller must therefore keep l
// alive until the report is finished.
ReportLayout returnLayout(const Locals& l)
{
    const ReportFont bold{.bold = true};
    // The return's places on the page it shares with the order.
    // clang-format off
    const docprint::SupplierPagePlaces places{
        .unitName = {125, 0, 65, 5}, .address = {0, 5, 120, 4}, .phones = {0, 9, 120, 4}, .web = {0, 44, 120, 4},
        .vat = {0, 13, 80, 4}, .unitPhone = {125, 9, 65, 4}, .unitFax = {125, 13, 65, 4},
        .unitAddress = {125, 5, 65, 4}, .rule = 18, .document = 20, .supplier = 30, .boldUnit = true, .dateHeight = 4,
        .unitAddressPicture = QStringLiteral("@s40"), .numberPicture = QStringLiteral("@s60"),
        .townPicture = QStringLiteral("@s40")};
    // Pairs of left edge and width: quantity covers 98 to 118 and leaves a gap of 2 before the
    // unit at 120. The column headings in the page header repeat these numbers, so a column moves
    // only when both places change.
    const std::array<docprint::Column, 6> columns{{{0, 10}, {10, 62}, {72, 26}, {98, 20}, {120, 10}, {130, 22}}};
    // clang-format on
    ReportLayout r = docprint::uprightA4();
    std::vector<ReportItem> header = docprint::supplierPageHeader(l.page, places);
    header.insert(header.end(), {
                                    field(125, 19, 65, 4, shown(l.unitTown), "@s40"),
                                    field(0, 35, 90, 4, shown(l.deliveryDate), "@s40"),
                                    field(0, 39, 90, 4, shown(l.deliveryMark), "@s40"),
                                    text(100, 26, 90, 4, QStringLiteral("Prejemnik (dobavitelj):")),
                                    platform::report::line(0, 70, 190, 70),
                                    text(0, 71, 10, 4, QStringLiteral("Poz.")).inFont(bold),
                                    text(10, 71, 62, 4, QStringLiteral("Naziv izdelka")).inFont(bold),
                                    text(72, 71, 26, 4, QStringLiteral("EAN koda")).inFont(bold),
                                    text(98, 71, 20, 4, QStringLiteral("Količina")).inFont(bold).right(),
                                    text(120, 71, 10, 4, QStringLiteral("Em")).inFont(bold),
                                    text(130, 71, 22, 4, QStringLiteral("Nabavna cena")).inFont(bold).right(),
                                    text(152, 71, 14, 4, QStringLiteral("Pop. %")).inFont(bold).right(),
                                    text(166, 71, 24, 4, QStringLiteral("Znesek")).inFont(bold).right(),
                                    platform::report::line(0, 76, 190, 76),
                                });
    // The lower rule lies at 76, so a height of 78 leaves 2 between it and the first line.
    r.pageHeader = band(QStringLiteral("Glava"), 78, std::move(header));
    // The shared helper supplies the first six columns; discount (152 to 166) and value (166 to
    // 190) are the return's own and fill the page width of 190.
    std::vector<ReportItem> lineFields = docprint::supplierLineFields(l.line, columns, QStringLiteral("@n-15`4"));
    lineFields.push_back(field(152, 0, 14, 5, shown(l.discount), "@n-7`2~ %~").right());
    lineFields.push_back(field(166, 0, 24, 5, shown(l.value), "@n-15`4").right());
    // printReturn asks for these bands by name, so a renamed band needs the same change there. The
    // total band gets its name from the shared helper and is printed as "Skupaj".
    r.details = {
        band(QStringLiteral("Postavka"), 5, std::move(lineFields)),
        band(QStringLiteral("Postavka2"), 5,
             {
                 field(10, 0, 20, 5, shown(l.origin), "@s5"),
                 field(30, 0, 60, 5, shown(l.catalogue), "@s30"),
             }),
        docprint::totalBand(returnprint::kTotalText, {70, 90}, l.total, {160, 30}, QStringLiteral("@n-15.`2")),
        band(QStringLiteral("Besedilo"), 22, docprint::lineFields(0, 1, 190, 4, 4, l.note, QStringLiteral("@s100"))),
        band(QStringLiteral("Podpisi"), 24,
             {
                 text(0, 2, 30, 4, QStringLiteral("Blago oddal(a):")),
                 field(30, 2, 60, 4, shown(l.representative), "@s30"),
                 text(0, 8, 60, 4, QStringLiteral("Podpis in datum izdaje blaga:")),
                 platform::report::line(0, 20, 80, 20),
                 text(100, 2, 30, 4, QStringLiteral("Blago prevzel:")),
                 field(130, 2, 60, 4, shown(l.supplier), "@s40"),
                 text(100, 8, 60, 4, QStringLiteral("Podpis in datum prevzema blaga:")),
                 platform::report::line(100, 20, 190, 20),
             }),
        band(QStringLiteral("Opombe"), 22, docprint::lineFields(0, 1, 190, 4, 4, l.remarks, QStringLiteral("@s100"))),
    };
    r.pageFooter = band(QStringLiteral("Noga"), 8, docprint::pageNumberItems(1));
    return r;
}

// Runs one pass: reads the return with the records around it, fills the Locals, then prints the
// lines and the closing bands in paper order. It ends early with the document's own outcome when
// the return is not found, and with Cancelled when the lines are broken off.
PassOutcome printReturn(ReportControl& control, const ReturnPrintOptions& o, const docprint::FirmPrintTexts& s)
{
    platform::data::DataContext& data = control.data();
    const stock::DocumentId& id = o.document;
    const docprint::DocumentRead document = docprint::readWholeDocument(data, id, o.noteCode);
    if (!document.found())
        return document.nothingToPrint();
    // A reference into document, which therefore has to stay in scope to the end of the pass.
    const Record& header = *document.header;
    // The names bind by position, so they must follow the order in which the shared struct
    // declares its members.
    const auto& [unit, kind, partner, representative, note] = document.around;

    Locals l;
    docprint::SupplierPage& page = l.page;
    page.heading = docprint::firmHeading(s);
    page.unitName = textOf(unit, u"NAZIV");
    // Pads the tax number with zeros to eight digits: 1234567 prints as 01234567.
    page.vat =
        QStringLiteral("Davčna številka: ") + QStringLiteral("%1").arg(s.davcnaStevilka, 8, 10, QLatin1Char('0'));
    page.unitAddress = textOf(unit, u"NASLOVENOTE");
    page.unitPhone = QStringLiteral("tel. ") + textOf(unit, u"TELEFON");
    page.unitFax = QStringLiteral("fax ") + textOf(unit, u"TELEFAX");
    page.title = textOf(kind, u"NAZIVDOKUMENTA");
    page.number = textOf(kind, u"OPISPROMETA") + QStringLiteral(": ") + QString::number(id.stevilka);
    page.date = QStringLiteral("Datum dokumenta: ") + docprint::printedDay(header.day(u"DATUMDOKUMENTA"));
    page.supplier1 = textOf(partner, u"NAZIV");
    page.supplier2 = textOf(partner, u"NAZIV2");
    page.supplierStreet = textOf(partner, u"NASLOV");
    page.supplierTown = textOf(partner, u"KRAJ");
    l.unitTown = textOf(unit, u"KRAJENOTE");
    l.deliveryDate = QStringLiteral("Datum dobavnice: ") + docprint::printedDay(header.day(u"DATUMDOBAVNICE"));
    l.deliveryMark = QStringLiteral("Oznaka dobavnice: ") + clipped(header.text(u"STEVILKADOBAVNICE"));
    l.representative = textOf(representative, u"IME");
    l.supplier = page.supplier1;

    // The page members are complete at this point; the line, total and closing members are set
    // later, each before its band.
    ReportWriter& writer = control.begin(returnLayout(l));
    const std::vector<Record>& lines = document.lines;
    Decimal total;  // the running total, kept to 2 places after each line
    // The function runs once per line with its index. A return without lines skips it, and the
    // total stays 0.
    const bool printed = docprint::printLines(control, lines.size(), [&](std::size_t i) {
        const Record& line = lines[i];
        const invoices::PurchaseLine figures = invoices::PurchaseLine::fromRecord(line);
        const Decimal value = invoices::lineValues(figures).net;
        // Rounding after each addition can differ from rounding the sum once: two lines of -1.0040
        // give -1.00 and then -2.00, whereas their exact sum -2.0080 would round to -2.01.
        total = (total + value).rounded(2);
        l.line.position = QString::number(line.integer(u"POSTAVKADOKUMENTA"));
        l.line.name = clipped(line.text(u"NAZIV"));
        l.line.ean = clipped(line.text(u"EAN"));
        l.line.quantity = figures.quantity;
        l.line.unit = clipped(line.text(u"NAZIVEM"));
        l.line.price = figures.purchasePrice;
        l.discount = figures.discount;
        l.value = value;
        writer.print(u"Postavka");
        // The product is read only when one of the two options asks for it, which spares a lookup
        // per line otherwise.
        if (o.catalogue || o.origin) {
            const auto product = docprint::readProduct(data, line.text(u"EAN"));
            // An option that is off sets its member to an empty text, so the second band shows
            // only what was chosen.
            l.catalogue = o.catalogue ? textOf(product, u"KATALOG") : QString();
            l.origin = o.origin ? textOf(product, u"POREKLOIZDELKA") : QString();
            writer.print(u"Postavka2");
        }
    });
    // A cancelled pass leaves before the total, so no partial sum is printed as the return's
    // value.
    if (!printed)
        return PassOutcome::Cancelled;
    l.total = total;
    writer.print(u"Skupaj");
    // The 5 matches the size of l.note, which receives the copy; raising one without the other
    // would break the copy or leave empty rows.
    const std::vector<QString> noteText = docprint::noteLines(note, 5);
    std::copy(noteText.begin(), noteText.end(), l.note.begin());
    writer.print(u"Besedilo");
    writer.print(u"Podpisi");
    // The return's own three remark lines; the last two have no writer and print empty.
    for (int i = 0; i < 3; ++i)
        l.remarks[std::size_t(i)] = clipped(header.text(QStringLiteral("OPOMBEDOKUMENTA%1").arg(i + 1)));
    writer.print(u"Opombe");
    // Must come before the function returns, because the layout still refers to the local l.
    writer.finish();
    return PassOutcome::Completed;
}

}  // namespace returnprintdetail

// Builds the window's declaration from the shared supplier fields followed by the number of
// copies.
platform::report::OptionWindowDeclaration oknoIzpisVracilaOptions()
{
    using namespace platform::report;
    OptionField copies = platform::report::numberField(returnprint::kCopies, QStringLiteral("Kopije:"), QStringLiteral("@n2"));
    copies.opening = OptionOpening::Initial;  // 2 at every opening
    copies.initial = 2;
    // The catalogue number, the origin, the supplier's note and the note code: the values
    // chosen last in any document print of the program's run.
    std::vector<OptionField> fields;
    // Check boxes and the other fields are kept in different shared places, hence the choice by
    // kind. Each field is moved into its wrapper, so it must not be used afterwards in this loop.
    for (OptionField& field : returnprintdetail::docprint::supplierLineFields(codelists::BrowseSFOPOMBE))
        fields.push_back(field.kind == OptionFieldKind::Check
                             ? shell::sharedBox(std::move(field), &shell::Globals::DocumentPrintBoxes)
                             : shell::shared(std::move(field)));
    // Added without a shared wrapper, so a number typed in one window is not carried into the
    // next.
    fields.push_back(copies);
    return returnprintdetail::docprint::printOptionWindow(returnprintdetail::kPrint, std::move(fields));
}

// The options and the firm's texts are captured by value when the report is made, so later changes
// to the globals do not reach it. The return itself is read from the data when the pass runs.
platform::report::ReportProcedure izpisVracilaDobaviteljuVele(const ReturnPrintOptions& options)
{
    platform::report::ReportProcedure report = returnprintdetail::docprint::printReport(
        returnprintdetail::kPrint, [options, firm = returnprintdetail::docprint::FirmPrintTexts::fromGlobals()](
                                       platform::report::ReportControl& control) {
            return returnprintdetail::printReturn(control, options, firm);
        });
    // The pass itself does not look at the copies; they travel with the report.
    report.copies = options.copies;
    return report;
}

void installReturnPrint()
{
    returnprintdetail::docprint::installPrintWindow(returnprintdetail::kPrint, oknoIzpisVracilaOptions,
                                                    &izpisVracilaDobaviteljuVele);
}

}  // namespace purchasing
