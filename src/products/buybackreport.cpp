/*
 * Prints two lists of ARTBB records for a period, sales and purchases, from one shared pass. The
 * procedures that take a window context ask for the period first; once it is confirmed,
 * buyBackReport wraps the kind, the period and the firm's heading into a report whose print step
 * is printBuyBack. That reads ARTBB once from start to end, skips what does not belong, and fills
 * the buffers and locals that the layout's fields read as each line prints. So the values of a
 * line have to be in place before it is printed.
 */
#include "products/buybackreport.h"

#include "platform/core/text.h"
#include "platform/data/fileaccess.h"
#include "products/reportframe.h"
#include "shell/firmheader.h"
#include "shell/perioddialog.h"

namespace products {

using namespace platform::report;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Status;
using platform::data::Value;
using platform::ui::WindowContext;
using shell::FirmHeader;

namespace {

enum class BuyBackKind : std::uint8_t { Sales, Purchases };

const QString kDate = QStringLiteral("@D06.B");

// The report's own values, read when its bands print.
struct BuyBackLocals {
    // One of the two is filled for each printed line, according to the kind of report; the other
    // stays empty and no band of that layout reads it.
    QString customer;  // LOC:VP
    QString supplier;  // LOC:DOBAVITELJ
};

// A4 landscape, 277 mm between the margins.
ReportLayout buyBackLayout(BuyBackKind kind, const FirmHeader& firm, BuyBackPeriod period, const Record& bb,
                           const BuyBackLocals& locals)
{
    // The layout keeps references to bb and locals, not their values, so both have to live until
    // the last band is printed. The period is the exception: it is put in as a constant, the same
    // on every page.
    const ReportFont bold{.bold = true};
    const bool sales = kind == BuyBackKind::Sales;
    std::vector<ReportItem> header = {
        text(0, 24, 8, 5, QStringLiteral("od")),
        field(8, 24, 22, 5, constantValue(std::int64_t{period.from}), kDate),
        text(32, 24, 8, 5, QStringLiteral("do")),
        field(40, 24, 22, 5, constantValue(std::int64_t{period.to}), kDate),
    };
    if (sales) {
        header.insert(header.end(), {
            text(0, 32, 22, 5, QStringLiteral("Datum prodaje")).inFont(bold),
            text(24, 32, 60, 5, QStringLiteral("Kupec")).inFont(bold),
            text(86, 32, 120, 5, QStringLiteral("Koda izdelka (EAN) in naziv")).inFont(bold),
            text(247, 32, 30, 5, QStringLiteral("Količina")).right().inFont(bold),
        });
    } else {
        header.insert(header.end(), {
            text(0, 32, 60, 5, QStringLiteral("Datum nabave / dobavnica")).inFont(bold),
            text(60, 29, 22, 4, QStringLiteral("Predvideni")).inFont(bold),
            text(60, 33, 22, 4, QStringLiteral("datum vračila")).inFont(bold),
            text(86, 32, 120, 5, QStringLiteral("Koda izdelka (EAN) in naziv")).inFont(bold),
            text(247, 32, 30, 5, QStringLiteral("Količina")).right().inFont(bold),
        });
    }
    const QString title = sales ? QStringLiteral("PRODAJA   PO SISTEMU  BUY BACK  V OBDOBJU")
                                : QStringLiteral("NABAVE IN PREDVIDENA VRAČILA  PO SISTEMU BUY BACK  V OBDOBJU ");
    ReportLayout l = listReportFrame(firm, title, PageOrientation::Landscape, 8, std::move(header), 38);
    l.title = title;
    if (sales) {
        l.details = {band(QStringLiteral("Vrstica"), 5, {
            field(0, 0, 22, 5, fieldOf(bb, QStringLiteral("DATUMPRODAJE")), kDate),
            field(24, 0, 60, 5, [&locals] { return Value(locals.customer); }, QStringLiteral("@s30")),
            field(86, 0, 26, 5, fieldOf(bb, QStringLiteral("EAN")), QStringLiteral("@s13")),
            field(114, 0, 130, 5, fieldOf(bb, QStringLiteral("NAZIV")), QStringLiteral("@s60")),
            field(247, 0, 30, 5, fieldOf(bb, QStringLiteral("KOLICINAIZDAJE")), QStringLiteral("@n-13`3B")).right(),
        })};
    } else {
        l.details = {band(QStringLiteral("Vrstica"), 5, {
            field(0, 0, 36, 5, fieldOf(bb, QStringLiteral("STEVILKADOBAVNICE")), QStringLiteral("@s20")),
            field(37, 0, 22, 5, fieldOf(bb, QStringLiteral("DATUMNABAVE")), kDate),
            field(60, 0, 22, 5, fieldOf(bb, QStringLiteral("DATUMVRACILA")), kDate),
            field(86, 0, 26, 5, fieldOf(bb, QStringLiteral("EAN")), QStringLiteral("@s13")),
            field(114, 0, 130, 5, fieldOf(bb, QStringLiteral("NAZIV")), QStringLiteral("@s60")),
            field(247, 0, 30, 5, fieldOf(bb, QStringLiteral("KOLICINA")), QStringLiteral("@n-13`3B")).right(),
        })};
        // Only purchases are grouped. A new group starts when the supplier code changes, so the
        // records must arrive ordered by supplier; the key chosen in printBuyBack sees to that.
        // The heading's text comes from locals, which must already hold the new supplier when its
        // first line prints.
        l.groups = {group(QStringLiteral("Dobavitelj"), fieldOf(bb, QStringLiteral("SIFRADOBAVITELJA")))
                        .withHeader(band(QStringLiteral("Dobavitelj"), 9, {
                            line(0, 1, 277, 1),
                            text(0, 3, 20, 5, QStringLiteral("Dobavitelj:")).inFont(bold),
                            field(20, 3, 257, 5, [&locals] { return Value(locals.supplier); },
                                  QStringLiteral("@s200"))
                                .inFont(bold),
                        }))};
    }
    return l;
}

// The partner of that code into the SFPARTN buffer; false (the buffer cleared) when
// there is none.
bool readPartner(FileAccess& partners, std::int64_t code)
{
    return fetchOrClear(partners, u"SFPARTN:SIFRAKLJUC", [code](Record& p) { p.setInteger(u"SIFRA", code); });
}

QString customerOf(FileAccess& partners, const Record& bb)
{
    // Code 0 is a retail sale and prints a fixed text. A code without a partner prints blank,
    // unlike supplierOf, which falls back to the code. The name is cut to 30 characters, the width
    // of its field.
    const std::int64_t code = bb.integer(u"SIFRAKUPCA");
    if (code == 0)
        return QStringLiteral("PRODAJA NA DROBNO");
    return readPartner(partners, code) ? platform::clipped(partners.record().text(u"NAZIV")).left(30) : QString();
}

// "code   name name2, town"; a supplier that is not among the partners as its code.
QString supplierOf(FileAccess& partners, const Record& bb)
{
    // For code 42 with NAZIV A, NAZIV2 B and KRAJ C the line is "42   A B, C"; with a blank NAZIV2
    // it is "42   A, C", without a doubled space.
    const std::int64_t code = bb.integer(u"SIFRADOBAVITELJA");
    QString line = QString::number(code);
    if (!readPartner(partners, code))
        return line;
    const Record& p = partners.record();
    line += QStringLiteral("   ") + platform::clipped(p.text(u"NAZIV"));
    const QString second = platform::clipped(p.text(u"NAZIV2"));
    if (!second.isEmpty())
        line += u' ' + second;
    return line + QStringLiteral(", ") + platform::clipped(p.text(u"KRAJ"));
}

// Both ends belong to the period, so from and to on the same day select that day. An empty date
// (0) falls outside every period that starts after 0.
bool inPeriod(std::int64_t day, BuyBackPeriod period) { return day >= period.from && day <= period.to; }

PassOutcome printBuyBack(ReportControl& control, BuyBackKind kind, const FirmHeader& firm, BuyBackPeriod period)
{
    // The order of the names fixes the indexes used below: files[0] is ARTBB and files[1] is
    // SFPARTN.
    const PassFiles files(control.data(), {u"ARTBB", u"SFPARTN"}, PassFiles::First::WithRelations);
    if (!files.ok())
        return PassOutcome::Failed;
    FileAccess& bb = files[0];
    FileAccess& partners = files[1];
    // Declared before the writer begins and kept until the function ends, because the layout's
    // fields refer to it.
    BuyBackLocals locals;
    ReportWriter& writer = control.begin(buyBackLayout(kind, firm, period, bb.record(), locals));
    // The count serves the progress display only; if it cannot be had, 0 is passed on and the
    // printing goes ahead.
    const qint64 total = bb.records().value_or(0);
    qint64 done = 0;
    // Runs by supplier for both kinds: purchases need that order for their groups, and sales come
    // out in it as well. The period is not part of the positioning, so every record is read and
    // tested below.
    Status read = bb.setToStart(u"ARTBB:DOBAVITELJDATUMVRACILA");
    // The first test keeps a failed positioning from being followed by a read; the second stores
    // the status that ended the loop, which is judged after it.
    while (read == Status::Ok && (read = bb.next()) == Status::Ok) {
        if (control.cancelled())
            return PassOutcome::Cancelled;
        // Counts records read, skipped ones included, so that it reaches the total even when few
        // lines are printed.
        control.progress(++done, total);
        const Record& r = bb.record();
        if (kind == BuyBackKind::Sales) {
            // A sale has no delivery-note mark (the old test "= 0" read as a blank mark).
            if (!platform::clipped(r.text(u"STEVILKADOBAVNICE")).isEmpty() ||
                !inPeriod(r.integer(u"DATUMPRODAJE"), period))
                continue;
            locals.customer = customerOf(partners, r);
        } else {
            // The mark is not asked for here. A record with a supplier but no mark can therefore
            // stand in both reports, if its purchase and sale dates each fall in the period
            // printed.
            if (r.integer(u"SIFRADOBAVITELJA") == 0 || !inPeriod(r.integer(u"DATUMNABAVE"), period))
                continue;
            locals.supplier = supplierOf(partners, r);
        }
        writer.print(u"Vrstica");
    }
    // NotFound is the normal end of the file. Any other status means the pass broke off, and the
    // report is given up without finish.
    if (read != Status::NotFound)
        return PassOutcome::Failed;  // shown by the file layer
    writer.finish();
    return PassOutcome::Completed;
}

ReportProcedure buyBackReport(BuyBackKind kind, BuyBackPeriod period)
{
    ReportProcedure report;
    report.procedure = kind == BuyBackKind::Sales ? QStringLiteral("IzpisBBProdaje") : QStringLiteral("IzpisBBNabave");
    report.progress = ProgressTexts{.title = QStringLiteral(" Priprava izpisa ...")};
    report.noticeIcon = platform::MessageIcon::Information;
    // The firm's heading is taken from the globals now, when the report is put together, and
    // carried along by value, so the print step does not read them itself.
    report.print = [kind, period, firm = FirmHeader::fromGlobals()](ReportControl& control) {
        return printBuyBack(control, kind, firm, period);
    };
    report.reads = PassReads::OneState;
    // The same two files that printBuyBack opens for its pass; a file added there belongs here
    // too.
    report.opens = {QStringLiteral("ARTBB"), QStringLiteral("SFPARTN")};
    return report;
}

void runAfterPeriod(WindowContext& context, BuyBackKind kind)
{
    // The answer comes through the callback, which holds the context by reference, so the context
    // has to outlive the period dialog. A dialog closed without confirming prints nothing.
    shell::openIzborDatuma(context, [&context, kind](const shell::Period& period) {
        if (!period.confirmed)
            return;
        runReport(context, {}, buyBackReport(kind, {period.from, period.to}), {}, context.settings);
    });
}

}  // namespace

// Gives the report for a period already known, without asking or running anything; IzpisBBProdaje
// asks for the period and runs it.
ReportProcedure izpisBBProdaje(BuyBackPeriod period)
{
    return buyBackReport(BuyBackKind::Sales, period);
}

ReportProcedure izpisBBNabave(BuyBackPeriod period)
{
    return buyBackReport(BuyBackKind::Purchases, period);
}

void IzpisBBProdaje(WindowContext& context)
{
    runAfterPeriod(context, BuyBackKind::Sales);
}

void IzpisBBNabave(WindowContext& context)
{
    runAfterPeriod(context, BuyBackKind::Purchases);
}

}  // namespace products
