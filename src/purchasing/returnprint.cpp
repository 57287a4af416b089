#include "purchasing/returnprint.h"

#include <algorithm>
#include <array>
#include <vector>

#include "codelists/notes.h"
#include "invoices/amounts.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/report/layout.h"
#include "shell/documentprint.h"
#include "shell/globals.h"
#include "shell/procedures.h"

namespace purchasing {

ReturnPrintOptions ReturnPrintOptions::from(const QVariantMap& values)
{
    ReturnPrintOptions o;
    o.document.vrstaProdaje = values.value(QStringLiteral("GLO:VrstaProdaje")).toString().left(1);
    o.document.oznakaDokumenta =
        values.value(QStringLiteral("GLO:OznakaDokumenta"), QStringLiteral("N")).toString().left(1);
    o.document.enota = static_cast<std::uint16_t>(values.value(QStringLiteral("GLO:Enota")).toUInt());
    o.document.vrstaPrometa = static_cast<std::uint16_t>(values.value(QStringLiteral("GLO:VrsPromZaPrenos")).toUInt());
    o.document.stevilka = values.value(QStringLiteral("GLO:STDOKUMZAPRENOS")).toInt();
    o.catalogue = values.value(returnprint::kCatalogue).toInt() != 0;
    o.origin = values.value(returnprint::kOrigin).toInt() != 0;
    o.noteCode = values.value(returnprint::kNoteCode).toInt();
    o.copies = std::clamp(values.value(returnprint::kCopies, 2).toInt(), 1, 99);
    return o;
}

namespace returnprintdetail {

using namespace platform::report;
// The shared print parts by name: this library's other prints have helpers of the same names.
using shell::documentprint::noteLines;
using shell::documentprint::printedDay;
using shell::documentprint::DocumentRead;
using shell::documentprint::FirmHeading;
using shell::documentprint::FirmPrintTexts;
using shell::documentprint::firmHeading;
using shell::documentprint::uprightA4;
using shell::documentprint::lineFields;
using shell::documentprint::readDocumentAndLines;
using shell::documentprint::readProduct;
using shell::documentprint::readSurroundings;
using shell::documentprint::shown;
using shell::documentprint::textOf;
using platform::Decimal;
using platform::clipped;
using platform::data::DataContext;
using platform::data::Record;

// What the bands print, set before each band prints.
struct Locals {
    FirmHeading heading;
    QString unitName, vat, unitAddress, unitPhone, unitFax, unitTown;
    QString title, number, date, deliveryDate, deliveryMark;
    QString supplier1, supplier2, supplierStreet, supplierTown;
    QString position, name, ean, unit;
    Decimal quantity, price, discount, value;
    QString origin, catalogue;
    Decimal total;
    std::array<QString, 5> note;
    QString representative, supplier;
    std::array<QString, 5> remarks;
};

ReportLayout returnLayout(const Locals& l)
{
    const ReportFont bold{.bold = true};
    ReportLayout r = uprightA4();
    r.pageHeader = band(QStringLiteral("Glava"), 78,
                        {
                            field(0, 0, 120, 5, shown(l.heading.name), "@s120").inFont({.points = 11, .bold = true}),
                            field(125, 0, 65, 5, shown(l.unitName), "@s60").inFont(bold),
                            field(0, 5, 120, 4, shown(l.heading.address), "@s120"),
                            field(0, 9, 120, 4, shown(l.heading.phones), "@s120"),
                            field(125, 5, 65, 4, shown(l.unitAddress), "@s40"),
                            field(0, 13, 80, 4, shown(l.vat), "@s40"),
                            field(125, 9, 65, 4, shown(l.unitPhone), "@s30"),
                            field(125, 13, 65, 4, shown(l.unitFax), "@s30"),
                            platform::report::line(0, 18, 190, 18),
                            field(125, 19, 65, 4, shown(l.unitTown), "@s40"),
                            field(0, 20, 90, 6, shown(l.title), "@s30").inFont({.points = 12, .bold = true}),
                            field(0, 26, 90, 5, shown(l.number), "@s60").inFont(bold),
                            field(0, 31, 90, 4, shown(l.date), "@s30"),
                            field(0, 35, 90, 4, shown(l.deliveryDate), "@s40"),
                            field(0, 39, 90, 4, shown(l.deliveryMark), "@s40"),
                            field(0, 44, 120, 4, shown(l.heading.web), "@s120"),
                            text(100, 26, 90, 4, QStringLiteral("Prejemnik (dobavitelj):")),
                            field(100, 30, 90, 5, shown(l.supplier1), "@s40").inFont(bold),
                            field(100, 35, 90, 4, shown(l.supplier2), "@s40"),
                            field(100, 39, 90, 4, shown(l.supplierStreet), "@s40"),
                            field(100, 43, 90, 4, shown(l.supplierTown), "@s40"),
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
    r.details = {
        band(QStringLiteral("Postavka"), 5,
             {
                 field(0, 0, 10, 5, shown(l.position), "@s8"),
                 field(10, 0, 62, 5, shown(l.name), "@s60"),
                 field(72, 0, 26, 5, shown(l.ean), "@s13"),
                 field(98, 0, 20, 5, shown(l.quantity), "@n-12`3B").right(),
                 field(120, 0, 10, 5, shown(l.unit), "@s20"),
                 field(130, 0, 22, 5, shown(l.price), "@n-15`4").right(),
                 field(152, 0, 14, 5, shown(l.discount), "@n-7`2~ %~").right(),
                 field(166, 0, 24, 5, shown(l.value), "@n-15`4").right(),
             }),
        band(QStringLiteral("Postavka2"), 5,
             {
                 field(10, 0, 20, 5, shown(l.origin), "@s5"),
                 field(30, 0, 60, 5, shown(l.catalogue), "@s30"),
             }),
        band(QStringLiteral("Skupaj"), 8,
             {
                 platform::report::line(0, 1, 190, 1),
                 text(70, 2, 90, 5, returnprint::kTotalText).inFont(bold),
                 field(160, 2, 30, 5, shown(l.total), "@n-15.`2").right().inFont(bold),
             }),
        band(QStringLiteral("Besedilo"), 22, lineFields(0, 1, 190, 4, 4, l.note, QStringLiteral("@s100"))),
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
        band(QStringLiteral("Opombe"), 22, lineFields(0, 1, 190, 4, 4, l.remarks, QStringLiteral("@s100"))),
    };
    r.pageFooter = band(QStringLiteral("Noga"), 8,
                        {
                            platform::report::line(0, 1, 190, 1),
                            text(150, 2, 12, 4, QStringLiteral("Stran:")),
                            pageNumber(162, 2, 28, 4),
                        });
    return r;
}

PassOutcome printReturn(ReportControl& control, const ReturnPrintOptions& o, const FirmPrintTexts& s)
{
    DataContext& data = control.data();
    const stock::DocumentId& id = o.document;
    const DocumentRead document = readDocumentAndLines(data, [&id](Record& r) { id.setInto(r); });
    if (document.failed)
        return PassOutcome::Failed;
    const std::optional<Record>& header = document.header;
    if (!header)
        return PassOutcome::Completed;  // nothing to print: the engine's notice
    const std::vector<Record>& lines = document.lines;
    const auto [unit, kind, partner, representative, note] = readSurroundings(data, id, *header, o.noteCode);

    Locals l;
    l.heading = firmHeading(s);
    l.unitName = textOf(unit, u"NAZIV");
    l.vat = QStringLiteral("Davčna številka: ") + QStringLiteral("%1").arg(s.davcnaStevilka, 8, 10, QLatin1Char('0'));
    l.unitAddress = textOf(unit, u"NASLOVENOTE");
    l.unitPhone = QStringLiteral("tel. ") + textOf(unit, u"TELEFON");
    l.unitFax = QStringLiteral("fax ") + textOf(unit, u"TELEFAX");
    l.unitTown = textOf(unit, u"KRAJENOTE");
    l.title = textOf(kind, u"NAZIVDOKUMENTA");
    l.number = textOf(kind, u"OPISPROMETA") + QStringLiteral(": ") + QString::number(id.stevilka);
    l.date = QStringLiteral("Datum dokumenta: ") + printedDay(header->day(u"DATUMDOKUMENTA"));
    l.deliveryDate = QStringLiteral("Datum dobavnice: ") + printedDay(header->day(u"DATUMDOBAVNICE"));
    l.deliveryMark = QStringLiteral("Oznaka dobavnice: ") + clipped(header->text(u"STEVILKADOBAVNICE"));
    l.supplier1 = textOf(partner, u"NAZIV");
    l.supplier2 = textOf(partner, u"NAZIV2");
    l.supplierStreet = textOf(partner, u"NASLOV");
    l.supplierTown = textOf(partner, u"KRAJ");
    l.representative = textOf(representative, u"IME");
    l.supplier = l.supplier1;

    ReportWriter& writer = control.begin(returnLayout(l));
    Decimal exact;  // the lines' values summed exactly, rounded once for the total
    const qint64 total = qint64(lines.size());
    qint64 done = 0;
    for (const Record& line : lines) {
        if (control.cancelled())
            return PassOutcome::Cancelled;
        const invoices::PurchaseLine figures = invoices::PurchaseLine::fromRecord(line);
        const Decimal value = invoices::lineValues(figures).net;
        exact += value;
        l.position = QString::number(line.integer(u"POSTAVKADOKUMENTA"));
        l.name = clipped(line.text(u"NAZIV"));
        l.ean = clipped(line.text(u"EAN"));
        l.quantity = figures.quantity;
        l.unit = clipped(line.text(u"NAZIVEM"));
        l.price = figures.purchasePrice;
        l.discount = figures.discount;
        l.value = value;
        writer.print(u"Postavka");
        if (o.catalogue || o.origin) {
            const auto product = readProduct(data, line.text(u"EAN"));
            l.catalogue = o.catalogue ? textOf(product, u"KATALOG") : QString();
            l.origin = o.origin ? textOf(product, u"POREKLOIZDELKA") : QString();
            writer.print(u"Postavka2");
        }
        control.progress(++done, total);
    }
    l.total = exact.rounded(2);
    writer.print(u"Skupaj");
    const std::vector<QString> noteText = noteLines(note, 5);
    std::copy(noteText.begin(), noteText.end(), l.note.begin());
    writer.print(u"Besedilo");
    writer.print(u"Podpisi");
    // The return's own three remark lines; the last two have no writer and print empty.
    for (int i = 0; i < 3; ++i)
        l.remarks[std::size_t(i)] = clipped(header->text(QStringLiteral("OPOMBEDOKUMENTA%1").arg(i + 1)));
    writer.print(u"Opombe");
    writer.finish();
    return PassOutcome::Completed;
}

}  // namespace returnprintdetail

platform::report::OptionWindowDeclaration oknoIzpisVracilaOptions()
{
    using namespace platform::report;
    OptionField copies = platform::report::numberField(returnprint::kCopies, QStringLiteral("Kopije:"), QStringLiteral("@n2"));
    copies.opening = OptionOpening::Initial;  // 2 at every opening
    copies.initial = 2;
    return {
        .procedure = returnprint::kWindow,
        .title = returnprint::kTitle,
        .fields = {platform::report::checkField(returnprint::kCatalogue, QStringLiteral(" Izpis kataloške številke")),
                   platform::report::checkField(returnprint::kOrigin, QStringLiteral(" Izpis poreklo izdelka")),
                   platform::report::checkField(returnprint::kSupplierNote,
                                                QStringLiteral(" Izpis opombe dobavitelja")),
                   shell::documentprint::remarkCodeField(returnprint::kNoteCode, codelists::BrowseSFOPOMBE), copies},
        .startCaption = QStringLiteral(" Tiskaj [F5]"),
        .cancelCaption = QStringLiteral(" Prekliči"),
        .report = [] { return platform::report::ReportProcedure{}; },
    };
}

platform::report::ReportProcedure izpisVracilaDobaviteljuVele(const ReturnPrintOptions& options)
{
    platform::report::ReportProcedure report;
    report.procedure = returnprint::kReport;
    report.title = returnprint::kPreviewTitle;
    report.copies = options.copies;
    report.printerTitle = QStringLiteral("Izberi tiskalnik");
    report.print = [options, firm = shell::documentprint::FirmPrintTexts::fromGlobals()](
                       platform::report::ReportControl& control) {
        return returnprintdetail::printReturn(control, options, firm);
    };
    return report;
}

void OknoIzpisVracila(platform::ui::WindowContext& context, platform::ui::Request, platform::ui::Continuation done)
{
    platform::report::OptionWindowDeclaration d = oknoIzpisVracilaOptions();
    // The return and the options as the window leaves them in the context's values.
    d.report = [&context] { return izpisVracilaDobaviteljuVele(ReturnPrintOptions::from(context.values)); };
    platform::report::openOptionWindow(context, std::move(d), std::move(done));
}

void installReturnPrint()
{
    shell::installWindowProcedure(returnprint::kWindow, OknoIzpisVracila);
}

}  // namespace purchasing
