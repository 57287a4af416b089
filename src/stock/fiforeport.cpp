/*
 * Prints the FIFO card of one warehouse from the FifoTmp work file, either as a summary or as an
 * analytic list. A request is turned into a ReportProcedure that keeps its own copies of the
 * request and the firm's header; when run, it opens the files, lays out the page and walks the
 * warehouse's rows. The layout's detail fields hold no values: they read one shared Row, which the
 * loop refills before it prints a band. Row and layout therefore have to live through the same
 * pass.
 */
#include "stock/fiforeport.h"

#include "platform/data/fileaccess.h"
#include "shell/firmheader.h"
#include "shell/recordlookup.h"
#include "stock/fifocard.h"

namespace stock {

using namespace platform::report;
using platform::Decimal;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Status;
using platform::data::Value;

namespace fiforeport {

// Besides selecting the rows, the kind sets the row height, adds a second heading line and decides
// whether a zero purchase value shows.
enum class Kind : std::uint8_t { Summary, Analytic };

// The buffer between the read loop and the page. The layout's lambdas keep references into it, so
// it must stay at one address until the writer is done. cena is printed in the write-off band
// only, vrednostPrejema in the layer band only.
struct Row {
    QString ean;
    QString name;
    Decimal vrednostPrejema;  // LOC:VREDNOSTPREJEMA
    Decimal cena;
    Decimal zaloga;
    Decimal vrednost;
};

// A4 upright; the body 15 mm from the left edge.
ReportLayout layout(Kind kind, const shell::FirmHeader& firm, const FifoPrint& print, const QString& warehouseName,
                    const Row& r)
{
    const ReportFont bold{.bold = true};
    const double h = kind == Kind::Analytic ? 5 : 4;
    // The returned getter refers to the Decimal itself, so pass it a member of the Row; a
    // temporary would be gone by the time a band prints.
    const auto value = [](const Decimal& d) { return [&d] { return Value(d); }; };
    ReportLayout l;
    l.page = PageSetup::a4();
    l.font = ReportFont{.points = 8};
    std::vector<ReportItem> header = shell::firmHeaderItems(firm, print.title);
    header.insert(header.end(),
                  {
                      text(0, 22, 14, 5, QStringLiteral("Sklad.:")),
                      field(14, 22, 8, 5, constantValue(std::int64_t{print.enota}), QStringLiteral("@n3")).right(),
                      field(24, 22, 100, 5, constantValue(warehouseName), QStringLiteral("@s60")),
                      text(1, 27, 21, 4, QStringLiteral("EAN koda")).inFont(bold),
                      text(23, 27, 90, 4, QStringLiteral("Naziv izdelka")).inFont(bold),
                      text(116, 27, 22, 4, QStringLiteral("Nabavna vrednost")).right().inFont(bold),
                      text(139, 27, 19, 4, QStringLiteral("Zaloga")).right().inFont(bold),
                      text(159, 27, 24, 4, QStringLiteral("Vred. zaloge")).right().inFont(bold),
                  });
    // The first heading line ends at 27 + 4 = 31 mm, so the summary's rule sits at 32. The
    // analytic second line ends at 31 + 4 = 35 and moves the rule to 36. The header band is 2 mm
    // taller than the rule's position, 34 or 38.
    double rule = 32;
    if (kind == Kind::Analytic) {
        header.insert(header.end(), {
                                        text(116, 31, 22, 4, QStringLiteral("Nabavna cena")).right().inFont(bold),
                                        text(139, 31, 19, 4, QStringLiteral("Razkn. kol.")).right().inFont(bold),
                                        text(160, 31, 23, 4, QStringLiteral("Vred. razkn.")).right().inFont(bold),
                                    });
        rule = 36;
    }
    header.push_back(line(0, rule, 183, rule));
    l.pageHeader = band(QStringLiteral("Glava"), rule + 2, std::move(header));
    // The band names are the ones printCard hands to the writer, so both places have to change
    // together.
    l.details = {
        band(QStringLiteral("Sloj"), h,
             {
                 field(
                     1, 0, 21, h, [&r] { return Value(r.ean); }, QStringLiteral("@S13B")),
                 field(
                     23, 0, 92, h, [&r] { return Value(r.name); }, QStringLiteral("@s60")),
                 // The summary prints a layer at price 0 as 0,00; the analytic card leaves it blank.
                 field(116, 0, 22, h, value(r.vrednostPrejema),
                       kind == Kind::Analytic ? QStringLiteral("@N-15.`2B") : QStringLiteral("@N-15`2"))
                     .right(),
                 field(139, 0, 19, h, value(r.zaloga), QStringLiteral("@n-12`3B")).right(),
                 field(159, 0, 24, h, value(r.vrednost), QStringLiteral("@N-15`2")).right(),
             }),
        band(QStringLiteral("Razknjizba"), h,
             {
                 field(116, 0, 22, h, value(r.cena), QStringLiteral("@N-15`2")).right(),
                 field(139, 0, 19, h, value(r.zaloga), QStringLiteral("@n-12`3B")).right(),
                 field(159, 0, 24, h, value(r.vrednost), QStringLiteral("@N-15`2")).right(),
             }),
    };
    l.pageFooter = band(QStringLiteral("Noga"), 10, {line(0, 2, 60, 2)});
    l.title = print.title;
    return l;
}

PassOutcome printCard(ReportControl& control, Kind kind, const FifoPrint& print, const shell::FirmHeader& firm)
{
    platform::data::DataContext& data = control.data();
    FileAccess& card = *data.file(u"FifoTmp");
    FileAccess& products = *data.file(u"ARTIKLI");
    FileAccess& warehouses = *data.file(u"SFENOTE");
    for (FileAccess* f : {&card, &products, &warehouses})
        if (f->open() != Status::Ok)
            return PassOutcome::Failed;
    const auto closeAll = [&] {
        for (FileAccess* f : {&card, &products, &warehouses})
            (void)f->close();  // only read
    };
    // A warehouse that isn't found leaves the name blank and the card still prints.
    QString warehouseName;
    if (const std::optional<Record> w = shell::readAside(
            warehouses, u"SFENOTE:ENOTAKLJUC", [&print](Record& x) { (void)x.setInteger(u"ENOTA", print.enota); }))
        warehouseName = w->text(u"NAZIV");
    Row r;
    ReportWriter& writer = control.begin(layout(kind, firm, print, warehouseName, r));
    // Only ENOTA is filled and the range binds one key field, so the loop reads this warehouse's
    // rows alone, in key order.
    card.record().clear();
    (void)card.record().setInteger(u"ENOTA", print.enota);
    Status read = card.setRange(u"FIF:PRIMARYKEY", 1);
    const qint64 total = card.records().value_or(0);
    qint64 done = 0, printed = 0;
    QString nameOf, lastEan;
    while (read == Status::Ok && (read = card.next()) == Status::Ok) {
        if (control.cancelled()) {
            closeAll();
            return PassOutcome::Cancelled;
        }
        // Counts rows read, including those the period or the status leaves out below.
        control.progress(++done, total);
        const Record& f = card.record();
        const int status = int(f.integer(u"STATUSRAZKNJIZBE"));
        // Each row is judged by its own date, so a write-off inside the period prints even when
        // its layer is dated outside it.
        if (!print.inPeriod(platform::DayNumber(f.integer(u"DATUM"))))
            continue;
        // A used-up layer sets neither flag in the summary and is skipped; in the analytic card it
        // prints in the layer band.
        const bool layerBand =
            status == kLayerHolding || status == kShortfall || (kind == Kind::Analytic && status == kLayerUsedUp);
        const bool writeOffBand = kind == Kind::Analytic && status == kWriteOff;
        if (!layerBand && !writeOffBand)
            continue;
        r.ean = f.text(u"EAN");
        // Consecutive rows of one product share a single lookup. A product that isn't found gets a
        // blank name, which is kept for its following rows as well.
        if (r.ean != lastEan) {
            lastEan = r.ean;
            const std::optional<Record> p =
                shell::readAside(products, u"ARTIKLI:SIFRAKLJUC", [&r](Record& x) { (void)x.setText(u"EAN", r.ean); });
            nameOf = p ? p->text(u"NAZIV") : QString();
        }
        r.name = nameOf;
        r.cena = f.decimal(u"CENAPREJEM");
        r.zaloga = f.decimal(u"ZALOGA");
        r.vrednost = f.decimal(u"VREDNOSTZALOGE");
        // The value of the whole receipt, not of what is left: 3 pieces at 1.333 give 3.999,
        // stored as 4.00.
        r.vrednostPrejema = (f.decimal(u"KOLICINAPREJEM") * r.cena).rounded(2);
        // The band's fields read r during the print, so every member must be set before this call.
        writer.print(layerBand ? u"Sloj" : u"Razknjizba");
        ++printed;
    }
    // NotFound is the normal end of the range; any other status means the reading broke off.
    if (read != Status::NotFound) {  // shown by the file layer
        closeAll();
        return PassOutcome::Failed;
    }
    // A card without a matching row is still a completed pass, but its report is not finished.
    if (printed > 0)
        writer.finish();
    closeAll();
    return PassOutcome::Completed;
}

ReportProcedure procedureOf(Kind kind, const QString& name, const FifoPrint& print)
{
    ReportProcedure report;
    report.procedure = name;
    // The preview is titled as the print (" Zaloga po FIFO metodi " unless the user typed
    // another), else by the report's name.
    report.title = print.title.trimmed().isEmpty() ? name : print.title.trimmed();
    report.noticeIcon = platform::MessageIcon::Information;
    // The firm's header is read when the procedure is built, not when it runs. With the request
    // copied too, the run needs nothing from the caller's window.
    report.print = [kind, print, firm = shell::FirmHeader::fromGlobals()](ReportControl& control) {
        return printCard(control, kind, print, firm);
    };
    report.reads = PassReads::OneState;
    report.opens = {QStringLiteral("FifoTmp"), QStringLiteral("ARTIKLI"), QStringLiteral("SFENOTE")};
    return report;
}

}  // namespace fiforeport

ReportProcedure izpisFIFOZbirno(const FifoPrint& print)
{
    return fiforeport::procedureOf(fiforeport::Kind::Summary, kIzpisFIFOZbirno, print);
}

ReportProcedure izpisFIFOAnaliticno(const FifoPrint& print)
{
    return fiforeport::procedureOf(fiforeport::Kind::Analytic, kIzpisFIFOAnaliticno, print);
}

}  // namespace stock
