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
#include "shell/procedures.h"

namespace orders {

using namespace platform::report;
// The shared print parts by name: this library has helpers of some of the same names.
using shell::documentprint::FirmFooter;
using shell::documentprint::FirmHeading;
using shell::documentprint::FirmPrintTexts;
using shell::documentprint::firmFooter;
using shell::documentprint::firmHeading;
using shell::documentprint::uprightA4;
using shell::documentprint::noteLines;
using shell::documentprint::printedDay;
using shell::documentprint::DocumentRead;
using shell::documentprint::lineFields;
using shell::documentprint::readDocumentAndLines;
using shell::documentprint::readFirm;
using shell::documentprint::readPost;
using shell::documentprint::readRecord;
using shell::documentprint::readSurroundings;
using shell::documentprint::remarkCodeField;
using shell::documentprint::shown;
using shell::documentprint::textOf;
using platform::clipped;
using platform::data::DataContext;
using platform::data::Record;
using platform::ui::Continuation;
using platform::ui::Request;
using platform::ui::WindowContext;

OrderPrintOptions OrderPrintOptions::from(const QVariantMap& values)
{
    OrderPrintOptions o;
    if (const auto call = OrderCall::from(values))
        o.order = call->order;
    o.prices = values.value(orderprint::kPrices, 1).toInt() != 0;
    o.catalogue = values.value(orderprint::kCatalogue).toInt() != 0;
    o.origin = values.value(orderprint::kOrigin).toInt() != 0;
    o.noteCode = values.value(orderprint::kNoteCode).toInt();
    return o;
}

namespace {

// What the bands print, set before each band prints.
struct Locals {
    FirmHeading heading;
    QString unitName, vat, unitPhone, unitFax, unitAddress, logo;
    QString title, number, date;
    QString supplier1, supplier2, supplierStreet, supplierTown, supplierFax;
    QString hPrice, hDiscount, hNet, hValue, hCatalogue, hOrigin;
    QString position, name, ean, unit;
    Decimal quantity, price, discount, net, value;
    QString catalogue, origin, originName;
    Decimal total;
    std::array<QString, 6> note;
    QString remark1, remark2, remark3;
    QString author, signatoryTitle, signatory;
    QString footer1, footer2;
};

ReportLayout orderLayout(const Locals& l)
{
    const ReportFont bold{.bold = true};
    ReportLayout r = uprightA4();
    r.pageHeader = band(QStringLiteral("Glava"), 78,
                        {
                            field(0, 0, 120, 5, shown(l.heading.name), "@s120").inFont({.points = 11, .bold = true}),
                            image(150, 0, 40, 18, shown(l.logo)),
                            field(0, 5, 120, 4, shown(l.unitName), "@s60"),
                            field(0, 9, 120, 4, shown(l.heading.address), "@s120"),
                            field(0, 13, 120, 4, shown(l.heading.phones), "@s120"),
                            field(0, 17, 120, 4, shown(l.heading.web), "@s120"),
                            field(0, 21, 80, 4, shown(l.vat), "@s40"),
                            field(85, 21, 50, 4, shown(l.unitPhone), "@s30"),
                            field(140, 21, 50, 4, shown(l.unitFax), "@s30"),
                            platform::report::line(0, 26, 190, 26),
                            field(0, 27, 120, 4, shown(l.unitAddress), "@s50"),
                            field(0, 33, 90, 6, shown(l.title), "@s30").inFont({.points = 12, .bold = true}),
                            field(0, 39, 90, 5, shown(l.number), "@s30").inFont(bold),
                            field(0, 44, 90, 5, shown(l.date), "@s30"),
                            field(100, 33, 90, 5, shown(l.supplier1), "@s40").inFont(bold),
                            field(100, 38, 90, 4, shown(l.supplier2), "@s40"),
                            field(100, 42, 90, 4, shown(l.supplierStreet), "@s40"),
                            field(100, 46, 90, 4, shown(l.supplierTown), "@s60"),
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
    r.details = {
        band(QStringLiteral("Postavka"), 5,
             {
                 field(0, 0, 10, 5, shown(l.position), "@s8"),
                 field(10, 0, 70, 5, shown(l.name), "@s60"),
                 field(80, 0, 30, 5, shown(l.ean), "@s13"),
                 field(112, 0, 22, 5, shown(l.quantity), "@n-12`3B").right(),
                 field(135, 0, 15, 5, shown(l.unit), "@s20"),
                 field(150, 0, 40, 5, shown(l.price), "@n-15`4B").right(),
             }),
        band(QStringLiteral("Postavka2"), 5,
             {
                 field(0, 0, 40, 5, shown(l.catalogue), "@s30"),
                 field(42, 0, 10, 5, shown(l.origin), "@s5"),
                 field(52, 0, 46, 5, shown(l.originName), "@s30"),
                 field(100, 0, 20, 5, shown(l.discount), "@n-8`2~ %~B").right(),
                 field(122, 0, 34, 5, shown(l.net), "@n-15`4B").right(),
                 field(158, 0, 32, 5, shown(l.value), "@n-15`4B").right(),
             }),
        band(QStringLiteral("Skupaj"), 8,
             {
                 platform::report::line(0, 1, 190, 1),
                 text(60, 2, 95, 5, orderprint::kTotalText).inFont(bold),
                 field(158, 2, 32, 5, shown(l.total), "@n-15`2B").right().inFont(bold),
             }),
        band(QStringLiteral("Opomba"), 26, lineFields(0, 1, 190, 4, 4, l.note, QStringLiteral("@s140"))),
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
    r.pageFooter = band(QStringLiteral("Noga"), 14,
                        {
                            field(0, 0, 190, 4, shown(l.footer1), "@s120"),
                            field(0, 4, 190, 4, shown(l.footer2), "@s120"),
                            platform::report::line(0, 9, 190, 9),
                            text(150, 10, 12, 4, QStringLiteral("Stran:")),
                            pageNumber(162, 10, 28, 4),
                        });
    return r;
}

PassOutcome printOrder(ReportControl& control, const OrderPrintOptions& o, const FirmPrintTexts& s)
{
    DataContext& data = control.data();
    const OrderId& id = o.order;
    const DocumentRead document = readDocumentAndLines(data, [&id](Record& r) { id.setInto(r); });
    if (document.failed)
        return PassOutcome::Failed;
    const std::optional<Record>& order = document.header;
    if (!order)
        return PassOutcome::Completed;  // nothing to print: the engine's notice
    const std::vector<Record>& lines = document.lines;
    const auto [unit, kind, partner, author, note] = readSurroundings(data, id, *order, o.noteCode);
    const auto post = readPost(data, partner);
    const auto firm = readFirm(data, s.sifraFirme);

    Locals l;
    const shell::Globals& g = shell::globals();
    l.heading = firmHeading(s);
    l.unitName = textOf(unit, u"NAZIV");
    l.vat =
        QStringLiteral("Ident. št. za DDV:   SI") + QStringLiteral("%1").arg(s.davcnaStevilka, 8, 10, QLatin1Char('0'));
    l.unitPhone = QStringLiteral("tel. ") + textOf(unit, u"TELEFON");
    l.unitFax = QStringLiteral("fax ") + textOf(unit, u"TELEFAX");
    l.unitAddress = textOf(unit, u"NASLOVENOTE") + QStringLiteral(", ") + textOf(unit, u"KRAJENOTE");
    l.logo = textOf(firm, u"LOGOTIPZIG");
    l.title = textOf(kind, u"NAZIVDOKUMENTA");
    l.number = QStringLiteral("Številka: ") + QString::number(id.stevilkaDokumenta);
    l.date = QStringLiteral("Datum dokumenta: ") + printedDay(order->day(u"DATUMDOKUMENTA"));
    l.supplier1 = textOf(partner, u"NAZIV");
    l.supplier2 = textOf(partner, u"NAZIV2");
    l.supplierStreet = textOf(partner, u"NASLOV");
    l.supplierTown = textOf(post, u"POSTNASTEVILKA") + QStringLiteral("    ") + textOf(post, u"NAZIVPOSTE");
    l.supplierFax = textOf(partner, u"TELEFAKS");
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
    const FirmFooter footer = firmFooter(s, firm);
    l.footer1 = footer.line1;
    l.footer2 = footer.line2;
    l.author = textOf(author, u"IME");
    l.signatoryTitle = clipped(QString(g.TITULAPODPISNIKA));
    l.signatory = clipped(QString(g.PODPISNIK));

    ReportWriter& writer = control.begin(orderLayout(l));
    std::vector<OrderLineFigures> figures;
    const qint64 total = qint64(lines.size());
    qint64 done = 0;
    for (const Record& line : lines) {
        if (control.cancelled())
            return PassOutcome::Cancelled;
        const auto product = shell::documentprint::readProduct(data, line.text(u"EAN"));
        const auto unitOf =
            product ? readRecord(data, u"SFEM", u"SFEM:SIFRAKLJUC",
                                 [&](Record& r) { r.setInteger(u"SIFRAEM", product->integer(u"MERSKAENOTA")); })
                    : std::nullopt;
        const OrderLineFigures f = OrderLineFigures::of(line);
        figures.push_back(f);
        l.position = QString::number(line.integer(u"POSTAVKADOKUMENTA")) + u'.';
        l.name = clipped(line.text(u"NAZIV"));
        l.ean = clipped(line.text(u"EAN"));
        l.quantity = f.kolicina;
        l.unit = textOf(unitOf, u"NAZIVEM");
        l.price = o.prices ? f.nabavnaCena : Decimal();
        l.discount = o.prices ? f.popust : Decimal();
        l.net = o.prices ? netPrice(f.nabavnaCena, f.popust).rounded(4) : Decimal();
        l.value = o.prices ? netValue(f).rounded(4) : Decimal();
        writer.print(u"Postavka");
        l.catalogue = o.catalogue ? textOf(product, u"KATALOG") : QString();
        l.origin.clear();
        l.originName.clear();
        if (o.origin && product) {
            l.origin = textOf(product, u"POREKLOIZDELKA");
            const auto origin = readRecord(data, u"SFPOREKL", u"SFPOREKL:SIFRAKLJUC",
                                           [&](Record& r) { r.setText(u"SIFRA", product->text(u"POREKLOIZDELKA")); });
            l.originName = textOf(origin, u"OPIS");
        }
        if (o.prices || o.catalogue || o.origin)
            writer.print(u"Postavka2");
        control.progress(++done, total);
    }
    l.total = printTotal(figures);
    if (o.prices)
        writer.print(u"Skupaj");
    if (note && !clipped(note->text(u"VRSTICA1")).isEmpty()) {
        const std::vector<QString> noteText = noteLines(note, 6);
        std::copy(noteText.begin(), noteText.end(), l.note.begin());
        writer.print(u"Opomba");
    }
    l.remark1 = clipped(order->text(u"OPOMBEDOKUMENTA1"));
    if (!l.remark1.isEmpty()) {
        l.remark2 = clipped(order->text(u"OPOMBEDOKUMENTA2"));
        l.remark3 = clipped(order->text(u"OPOMBEDOKUMENTA3"));
        writer.print(u"Opombe");
    }
    writer.print(u"Zakljucek");
    writer.finish();
    return PassOutcome::Completed;
}

}  // namespace

OptionWindowDeclaration oknoIzpisNarocilaOptions()
{
    using platform::report::checkField;  // the option window's, not the form's
    OptionField prices = checkField(orderprint::kPrices, QStringLiteral("  Izpis z nabavnimi cenami"), 1);
    prices.opening = OptionOpening::Initial;  // prices on at every opening
    return {
        .procedure = orderprint::kWindow,
        .title = orderprint::kTitle,
        .fields = {prices, checkField(orderprint::kCatalogue, QStringLiteral(" Izpis kataloške številke")),
                   checkField(orderprint::kOrigin, QStringLiteral(" Izpis poreklo izdelka")),
                   checkField(orderprint::kSupplierNote, QStringLiteral(" Izpis opombe dobavitelja")),
                   remarkCodeField(orderprint::kNoteCode, codelists::BrowseSFOPOMBE)},
        .startCaption = QStringLiteral(" Tiskaj [F5]"),
        .cancelCaption = QStringLiteral(" Prekliči"),
        .report = [] { return ReportProcedure{}; },
    };
}

ReportProcedure izpisNarocilaVele(const OrderPrintOptions& options)
{
    ReportProcedure report;
    report.procedure = orderprint::kReport;
    report.printerTitle = QStringLiteral("Izberi tiskalnik");
    report.print = [options, settings = FirmPrintTexts::fromGlobals()](ReportControl& control) {
        return printOrder(control, options, settings);
    };
    return report;
}

void OknoIzpisNarocila(WindowContext& context, Request, Continuation done)
{
    OptionWindowDeclaration d = oknoIzpisNarocilaOptions();
    // The order and the options as the window leaves them in the context's values.
    d.report = [&context] { return izpisNarocilaVele(OrderPrintOptions::from(context.values)); };
    openOptionWindow(context, std::move(d), std::move(done));
}

void installOrderPrint()
{
    shell::installWindowProcedure(orderprint::kWindow, OknoIzpisNarocila);
}

}  // namespace orders
