/*
 * Prints the rows a preparation left in the work file as a stock list, with or without product
 * groups. Both public procedures copy what they are handed, set the grouping and share one report
 * function, whose pass walks the rows in key order. The layout's fields only refer to one Line and
 * one Sums owned by the pass, so the pass fills these first and then prints a band by its name.
 * Grouping relies on rows with the same ENOTA coming one after another in that key.
 */
#include "stock/supplierstockreport.h"

#include "platform/core/text.h"
#include "platform/data/fileaccess.h"
#include "products/productreportfields.h"
#include "products/reportframe.h"
#include "shell/firmheader.h"

namespace stock {

using namespace platform::report;
using platform::Decimal;
using platform::data::Status;
using platform::data::Value;

namespace supplierstockreport {

// The row being printed. The fields read it when a band is printed, so all its values must be set
// before "Vrstica" is.
struct Line {
    std::int64_t unit = 0;  // the warehouse, or the product group
    QString ean;
    QString name;
    Decimal quantity;
    Decimal price;
    Decimal value;
};

// The group sum goes back to zero at each group end, while the other runs through the whole pass.
// Both are added up in either print.
struct Sums {
    QString groupName;
    Decimal group;
    Decimal all;
};

// Keeps references to r and sums, so both must outlive the last print. byGroups changes only the
// first heading; the pass decides whether "Skupina" is printed.
ReportLayout layout(const shell::FirmHeader& firm, const QString& title, bool byGroups, const Line& r, const Sums& sums)
{
    const ReportFont bold{.bold = true};
    // The inner lambda refers to the caller's object itself, so this must be given a lasting
    // variable and not a temporary.
    const auto value = [](const Decimal& d) { return [&d] { return Value(d); }; };
    const auto textOf = [](const QString& t) { return [&t] { return Value(t); }; };
    ReportLayout l = products::listReportFrame(
        firm, title, PageOrientation::Portrait, 8,
        {
            text(0, 26, 12, 5, byGroups ? QStringLiteral("Skupina") : QStringLiteral("Enota")).right().inFont(bold),
            text(14, 26, 26, 5, QStringLiteral("EAN")).inFont(bold),
            text(41, 26, 66, 5, QStringLiteral("Naziv")).inFont(bold),
            text(108, 26, 24, 5, QStringLiteral("Zaloga")).right().inFont(bold),
            text(133, 26, 26, 5, QStringLiteral("Nabavna cena")).right().inFont(bold),
            text(160, 26, 30, 5, QStringLiteral("Vrednost zaloge")).right().inFont(bold),
        });
    l.details = {
        band(QStringLiteral("Vrstica"), 4.5,
             {
                 field(
                     0, 0, 12, 4.5, [&r] { return Value(r.unit); }, QStringLiteral("@n3B"))
                     .right(),
                 field(14, 0, 26, 4.5, textOf(r.ean), QStringLiteral("@S13B")),
                 field(41, 0, 66, 4.5, textOf(r.name), QStringLiteral("@s60")),
                 field(108, 0, 24, 4.5, value(r.quantity), QStringLiteral("@n-12`3B")).right(),
                 field(133, 0, 26, 4.5, value(r.price), QStringLiteral("@n-14`4B")).right(),
                 field(160, 0, 30, 4.5, value(r.value), QStringLiteral("@n-14.`2B")).right(),
             }),
        band(QStringLiteral("Skupina"), 7,
             {
                 line(41, 0.5, 190, 0.5),
                 field(41, 1, 66, 5, textOf(sums.groupName), QStringLiteral("@s30")).inFont(bold),
                 field(160, 1, 30, 5, value(sums.group), QStringLiteral("@n-17`2B")).right().inFont(bold),
             }),
        band(QStringLiteral("Skupaj"), 8,
             {
                 line(0, 1, 190, 1),
                 text(100, 2, 58, 5, QStringLiteral("Skupaj vrednost zaloge:")).right().inFont(bold),
                 field(160, 2, 30, 5, value(sums.all), QStringLiteral("@n-15.`2B")).right().inFont(bold),
             }),
    };
    l.title = title;
    return l;
}

PassOutcome print(ReportControl& control, const shell::FirmHeader& firm, const SupplierPrint& p)
{
    const products::PassFiles files(control.data(), {u"WZALOGA", u"ARTIKLI", u"SFGRUPE"});
    if (!files.ok())
        return PassOutcome::Failed;
    platform::data::FileAccess& rows = files[0];
    platform::data::FileAccess& productFile = files[1];
    platform::data::FileAccess& groups = files[2];
    const QString title =
        supplierStockTitle(p.supplierName, p.warehouse, products::unitNameOf(control.data(), p.warehouse));
    Line r;
    Sums sums;
    ReportWriter& writer = control.begin(layout(firm, title, p.byGroups, r, sums));
    // Works on r.unit, so it must run before the next row overwrites it. A group not found in
    // SFGRUPE still prints its value, with a blank name.
    const auto closeGroup = [&] {
        const auto code = std::uint16_t(r.unit);
        sums.groupName = shell::fetchOrClear(groups, u"SFGRUPE:SIFRAKLJUC",
                                             [code](platform::data::Record& g) { g.setInteger(u"SIFRA", code); })
                             ? groups.record().text(u"NAZIV")
                             : QString();
        writer.print(u"Skupina");
        sums.group = Decimal();
    };
    const qint64 total = rows.records().value_or(0);
    qint64 done = 0;
    Status read = rows.setToStart(u"WZALOGA:ENOTAKLJUC");
    while (read == Status::Ok && (read = rows.next()) == Status::Ok) {
        if (control.cancelled())
            return PassOutcome::Cancelled;
        control.progress(++done, total);
        const platform::data::Record& w = rows.record();
        // The first row has no group before it, hence done > 1. With groups 12, 12, 15 the third
        // row closes 12, and 15 is closed after the loop.
        if (p.byGroups && done > 1 && w.integer(u"ENOTA") != r.unit)
            closeGroup();
        r.unit = w.integer(u"ENOTA");
        r.ean = w.text(u"EAN");
        // The catalogue is searched by at most 13 characters; a product not found keeps its line
        // with a blank name.
        const QString code = r.ean.left(13);
        r.name = shell::fetchOrClear(productFile, u"ARTIKLI:SIFRAKLJUC",
                                     [&code](platform::data::Record& a) { a.setText(u"EAN", code); })
                     ? productFile.record().text(u"NAZIV")
                     : QString();
        r.quantity = w.decimal(u"ZALOGA");
        r.price = w.decimal(u"ZADNJANABCENA");
        r.value = w.decimal(u"VREDNOSTZALOGE");
        sums.group += r.value;
        sums.all += r.value;
        writer.print(u"Vrstica");
    }
    // NotFound is the normal end of the walk; any other status here is a read error.
    if (read != Status::NotFound)
        return PassOutcome::Failed;  // shown by the file layer
    // The last group has no following row to close it; an empty file has no group at all.
    if (p.byGroups && done > 0)
        closeGroup();
    writer.print(u"Skupaj");  // also for no rows: one page with the headings
    writer.finish();
    return PassOutcome::Completed;
}

ReportProcedure report(const QString& procedure, const SupplierPrint& p)
{
    // The firm header is taken here, when the procedure is built, and p is copied, so the later
    // run needs nothing of the caller.
    ReportProcedure r = products::catalogueReport(
        procedure,
        {QStringLiteral("WZALOGA"), QStringLiteral("ARTIKLI"), QStringLiteral("SFGRUPE"), QStringLiteral("SFENOTE")},
        [firm = shell::FirmHeader::fromGlobals(), p](ReportControl& control) { return print(control, firm, p); });
    return r;  // titled as it prints its title
}

}  // namespace supplierstockreport

QString supplierStockTitle(const QString& supplierName, std::uint16_t warehouse, const QString& warehouseName)
{
    // Cut from the right, so an overlong title loses the warehouse name first.
    return (QStringLiteral("Zaloga izdelkov za izbranega dobavitelja: ") + platform::clipped(supplierName) + u' ' +
            QString::number(warehouse) + u' ' + platform::clipped(warehouseName))
        .left(100);
}

ReportProcedure izpisZalogeDobavitelja(const SupplierPrint& print)
{
    SupplierPrint p = print;
    p.byGroups = false;
    return supplierstockreport::report(kIzpisZalogeDobavitelja, p);
}

ReportProcedure izpisZalogeMerkotinjaDobavitelja(const SupplierPrint& print)
{
    SupplierPrint p = print;
    p.byGroups = true;
    return supplierstockreport::report(kIzpisZalogeMerkotinjaDobavitelja, p);
}

}  // namespace stock
