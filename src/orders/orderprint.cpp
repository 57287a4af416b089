#include "orders/orderprint.h"

#include <array>

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "codelists/notes.h"
#include "delivery/noteprint.h"
#include "orders/orderrules.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/report/layout.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"

namespace orders {

using namespace platform::report;
using platform::Picture;
using platform::clipped;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;
using platform::data::Value;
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

QString dayText(platform::DayNumber day)
{
    return day > 0 ? Picture::parse(u"@D06.").format(static_cast<long long>(day)) : QString();
}

QString textOf(const std::optional<Record>& r, QStringView field)
{
    return r ? clipped(r->text(field)) : QString();
}

std::optional<Record> readOne(DataContext& data, QStringView file, QStringView key,
                              const std::function<void(Record&)>& setKey)
{
    FileAccess* f = data.file(file);
    if (!f)
        return std::nullopt;
    const bool opened = !f->isOpen();
    if (opened && f->open(Report::Quiet) != Status::Ok)
        return std::nullopt;
    auto r = shell::readAside(*f, key, setKey);
    if (opened)
        (void)f->close(Report::Quiet);
    return r;
}

// What the bands print, set before each band prints.
struct Locals {
    QString firmName, unitName, head1, head2, head3, vat, unitPhone, unitFax, unitAddress, logo;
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

ItemValue shown(const QString& v)
{
    return [&v] { return Value(v); };
}
ItemValue shown(const Decimal& v)
{
    return [&v] { return Value(v); };
}

ReportLayout orderLayout(const Locals& l)
{
    const ReportFont bold{.bold = true};
    ReportLayout r;
    r.page = PageSetup::a4();
    r.font = {.points = 8};
    r.pageHeader = band(QStringLiteral("Glava"), 78,
                        {
                            field(0, 0, 120, 5, shown(l.firmName), "@s120").inFont({.points = 11, .bold = true}),
                            image(150, 0, 40, 18, shown(l.logo)),
                            field(0, 5, 120, 4, shown(l.unitName), "@s60"),
                            field(0, 9, 120, 4, shown(l.head1), "@s120"),
                            field(0, 13, 120, 4, shown(l.head2), "@s120"),
                            field(0, 17, 120, 4, shown(l.head3), "@s120"),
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
        band(QStringLiteral("Opomba"), 26,
             {
                 field(0, 1, 190, 4, shown(l.note[0]), "@s140"),
                 field(0, 5, 190, 4, shown(l.note[1]), "@s140"),
                 field(0, 9, 190, 4, shown(l.note[2]), "@s140"),
                 field(0, 13, 190, 4, shown(l.note[3]), "@s140"),
                 field(0, 17, 190, 4, shown(l.note[4]), "@s140"),
                 field(0, 21, 190, 4, shown(l.note[5]), "@s140"),
             }),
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

PassOutcome printOrder(ReportControl& control, const OrderPrintOptions& o, const delivery::NotePrintSettings& s)
{
    DataContext& data = control.data();
    const OrderId& id = o.order;
    const auto order = readOne(data, u"DOKUMENT", u"DOK:ENOTASTEVILKAKLJUC", [&id](Record& r) { id.setInto(r); });
    if (!order)
        return PassOutcome::Completed;  // nothing to print: the engine's notice
    std::vector<Record> lines;
    {
        FileAccess& f = *data.file(u"DOKPROME");
        if (f.open(Report::Quiet) != Status::Ok)
            return PassOutcome::Failed;
        f.record().clear();
        id.setInto(f.record());
        if (f.setRange(u"DOKPROME:ENOTASTEVILKAKLJUC", 5) == Status::Ok)
            while (f.next(Report::Quiet) == Status::Ok)
                lines.push_back(f.record());
        (void)f.close(Report::Quiet);
    }
    const auto unit =
        readOne(data, u"SFENOTE", u"SFENOTE:ENOTAKLJUC", [&](Record& r) { r.setInteger(u"ENOTA", id.enota); });
    const auto kind = readOne(data, u"SFVRPROM", u"SFVRPROM:PRIMARYKEY", [&](Record& r) {
        r.setText(u"VRSTAPRODAJE", id.vrstaProdaje);
        r.setText(u"OZNAKADOKUMENTA", id.oznakaDokumenta);
        r.setInteger(u"VRSTAPROMETA", id.vrstaPrometa);
    });
    const auto partner = readOne(data, u"SFPARTN", u"SFPARTN:SIFRAKLJUC",
                                 [&](Record& r) { r.setInteger(u"SIFRA", order->integer(u"PARTNER")); });
    std::optional<Record> post;
    if (partner)
        post = readOne(data, u"SFPTT", u"SFPTT:STEVILKAKLJUC", [&](Record& r) {
            r.setText(u"OZNAKADRZAVE", partner->text(u"DRZAVA"));
            r.setText(u"POSTNASTEVILKA", partner->text(u"POSTNASTEVILKA"));
        });
    const auto author = readOne(data, u"SFPRODAJ", u"SFPRODAJ:SIFRAKLJUC",
                                [&](Record& r) { r.setInteger(u"SIFRA", order->integer(u"REFERENT")); });
    const auto firm = readOne(data, u"APPINS", u"APPINS:FIRMAKLJUC",
                              [&](Record& r) { r.setInteger(u"SIFRAPODJETJA", s.sifraFirme); });
    std::optional<Record> note;
    if (o.noteCode != 0)
        note = readOne(data, u"SFOPOMBE", u"SFOPOMBE:VRSTAPROMETAKLJUC", [&](Record& r) {
            r.setInteger(u"VRSTAPROMETA", id.vrstaPrometa);
            r.setInteger(u"SIFRAOPOMBE", o.noteCode);
        });

    Locals l;
    const shell::Globals& g = shell::globals();
    l.firmName = clipped(s.nazivFirme) + u' ' + s.nazivFirme2;
    l.unitName = textOf(unit, u"NAZIV");
    l.head1 = clipped(s.naslovFirme) + QStringLiteral(", ") + s.postaKraj;
    l.head2 = QStringLiteral("Telefoni ") + clipped(s.telefon1) + QStringLiteral(", ") + clipped(s.telefon2) +
              QStringLiteral(", faks ") + s.telefaks;
    l.head3 = QStringLiteral("E-naslov: ") + clipped(s.email) + QStringLiteral(" Internet : ") + s.splet;
    l.vat =
        QStringLiteral("Ident. št. za DDV:   SI") + QStringLiteral("%1").arg(s.davcnaStevilka, 8, 10, QLatin1Char('0'));
    l.unitPhone = QStringLiteral("tel. ") + textOf(unit, u"TELEFON");
    l.unitFax = QStringLiteral("fax ") + textOf(unit, u"TELEFAX");
    l.unitAddress = textOf(unit, u"NASLOVENOTE") + QStringLiteral(", ") + textOf(unit, u"KRAJENOTE");
    l.logo = textOf(firm, u"LOGOTIPZIG");
    l.title = textOf(kind, u"NAZIVDOKUMENTA");
    l.number = QStringLiteral("Številka: ") + QString::number(id.stevilkaDokumenta);
    l.date = QStringLiteral("Datum dokumenta: ") + dayText(order->day(u"DATUMDOKUMENTA"));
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
    const QString place = clipped(s.nazivFirme) + QStringLiteral(", ") + clipped(s.naslovFirme) + QStringLiteral(", ") +
                          clipped(s.postaKraj);
    const QString registered = firm ? dayText(firm->day(u"DATUMSRG")) : QString();
    if (textOf(firm, u"PRAVNAOBLIKA") == u"S.P.") {
        l.footer1 = place;
        l.footer2 = QStringLiteral("Obrtno dovoljenje št. ") + textOf(firm, u"MATICNAOBRTNO") +
                    QStringLiteral(" z dne ") + registered + QStringLiteral(" šifra dejavnosti ") +
                    textOf(firm, u"SIFRADEJAVNOSTI");
    } else {
        const Decimal capital = firm ? firm->decimal(u"OSNOVNIKAPITAL") : Decimal();
        l.footer1 = place + QStringLiteral(", osnovni kapital podjetja ") +
                    Picture::parse(u"@n15`2B").format(capital).trimmed() + u' ' + s.valutaKapitala;
        l.footer2 = QStringLiteral("SRG št. ") + textOf(firm, u"STEVILKASRG") + QStringLiteral(" z dne ") + registered +
                    QStringLiteral(", sodišče ") + textOf(firm, u"REGISTRACIJAPRISODISCU") +
                    QStringLiteral(", matična št.") + textOf(firm, u"MATICNAOBRTNO") +
                    QStringLiteral(", šifra dejav. ") + textOf(firm, u"SIFRADEJAVNOSTI");
    }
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
        const auto product =
            readOne(data, u"ARTIKLI", u"ARTIKLI:SIFRAKLJUC", [&](Record& r) { r.setText(u"EAN", line.text(u"EAN")); });
        const auto unitOf =
            product ? readOne(data, u"SFEM", u"SFEM:SIFRAKLJUC",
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
            const auto origin = readOne(data, u"SFPOREKL", u"SFPOREKL:SIFRAKLJUC",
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
        for (int i = 0; i < 6; ++i)
            l.note[std::size_t(i)] = textOf(note, QStringLiteral("VRSTICA%1").arg(i + 1));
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

namespace {

// "Šifra opombe :" with its lookup button: BrowseSFOPOMBE over the notes of the list's
// kind; a chosen note's code goes into the entry.
OptionField noteCodeField()
{
    OptionField f = numberField(orderprint::kNoteCode, QStringLiteral("Šifra opombe :"), QStringLiteral("@n2"));
    f.beside = [](OptionWindow& window, QLineEdit* entry, QHBoxLayout* row) {
        auto* lookup = new QPushButton(QStringLiteral("..."), &window);
        row->addWidget(lookup);
        QObject::connect(
            lookup, &QPushButton::clicked, &window,
            [win = QPointer<OptionWindow>(&window), entry = QPointer<QLineEdit>(entry),
             lookup = QPointer<QPushButton>(lookup)] {
                if (!win)
                    return;
                codelists::BrowseSFOPOMBE(
                    win->context(), Request::Select, [win, entry, lookup](platform::ui::Response r) {
                        if (!win)
                            return;
                        if (r == platform::ui::Response::Completed && entry) {
                            entry->setText(QString::number(win->context().values.value(orderprint::kNoteCode).toInt()));
                            entry->setFocus();
                        } else if (lookup) {
                            lookup->setFocus();
                        }
                    });
            });
    };
    return f;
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
                   checkField(orderprint::kSupplierNote, QStringLiteral(" Izpis opombe dobavitelja")), noteCodeField()},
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
    report.print = [options, settings = delivery::NotePrintSettings::fromGlobals()](ReportControl& control) {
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
