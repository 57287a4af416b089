/*
 * Fills a work table with one row per selected invoice and prints such a table. The preparation
 * runs in two steps: it first reads the invoices and their figures into memory, then writes them
 * in batches, so no write transaction is open while the invoices are read. The printing functions
 * later walk the same table in a chosen key order and hand each row to the caller before its band
 * is printed. The totals helpers build the closing band from sums the caller keeps.
 */
#include "reports/salesrows.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/filemessages.h"

namespace reports {

using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Status;
using platform::report::PassControl;
using platform::report::PassOutcome;

namespace {

// Rows written per transaction: 1200 invoices are committed as 500, 500 and 200.
constexpr int kRowsPerBatch = 500;

// Text keys compare character by character, so numbers need equal length: day 80000 in 7 digits
// becomes "0080000". A number with more digits than asked for is kept whole, not cut.
QString padded(std::int64_t v, int digits) { return QString::number(v).rightJustified(digits, u'0'); }

// What fill() needs of one invoice, copied out of the file buffers so that it can be written after
// the reading has ended.
struct Collected {
    invoices::InvoiceId id;
    std::uint16_t unit = 0;
    platform::DayNumber date = platform::kNoDate;
    platform::DayNumber due = platform::kNoDate;
    std::int64_t partner = 0;
    InvoiceRowFigures figures;
};

// The number, dates and warehouse are stored twice: as padded text for the sort key and as
// decimals for reading back. The clear removes what the previous row left in the shared buffer.
void fill(Record& w, const Collected& c)
{
    w.clear();
    w.setText(u"SIFRA1", padded(c.id.stevilkaDokumenta, 10));
    w.setText(u"SIFRA2", padded(c.date, 7));
    w.setText(u"SIFRA3", padded(c.unit, 5));
    w.setText(u"SIFRA4", padded(c.due, 7));
    w.setText(u"SIFRA5", c.id.vrstaProdaje + c.id.oznakaDokumenta + QString::number(c.id.vrstaPrometa));
    w.setDecimal(u"VREDNOST1", c.figures.net);
    w.setDecimal(u"VREDNOST2", c.figures.vat);
    w.setDecimal(u"VREDNOST3", c.figures.value);
    w.setDecimal(u"VREDNOST4", c.figures.quantity);
    w.setDecimal(u"VREDNOST5", platform::Decimal(std::int64_t{c.due}));
    w.setDecimal(u"VREDNOST6", platform::Decimal(std::int64_t{c.id.stevilkaDokumenta}));
    w.setDecimal(u"VREDNOST7", platform::Decimal(std::int64_t{c.date}));
    w.setDecimal(u"VREDNOST8", platform::Decimal(std::int64_t{c.unit}));
    w.setDecimal(u"VREDNOST10", platform::Decimal(c.partner));
}

}  // namespace

// Takes the values from the decimal fields that fill() sets, not from the padded texts, so a
// change of field there must be made here too.
InvoiceRow InvoiceRow::of(const Record& w)
{
    InvoiceRow r;
    r.number = w.decimal(u"VREDNOST6").toInt64();
    r.date = static_cast<platform::DayNumber>(w.decimal(u"VREDNOST7").toInt64());
    r.due = static_cast<platform::DayNumber>(w.decimal(u"VREDNOST5").toInt64());
    r.unit = static_cast<std::uint16_t>(w.decimal(u"VREDNOST8").toInt64());
    r.partner = w.decimal(u"VREDNOST10").toInt64();
    r.figures = {w.decimal(u"VREDNOST1"), w.decimal(u"VREDNOST2"), w.decimal(u"VREDNOST3"), w.decimal(u"VREDNOST4")};
    return r;
}

PassOutcome prepareInvoiceRows(PassControl& control, const InvoiceSelection& selection, InvoiceRowTotals* totals)
{
    DataContext& data = control.data();
    FileAccess& work = *data.file(kWorkFile);
    FileAccess& racuni = *data.file(u"RACUNI");
    FileAccess& racprome = *data.file(u"RACPROME");
    if (work.open() != Status::Ok)
        return PassOutcome::Failed;
    if (work.emptyFile() != Status::Ok) {
        (void)work.close();
        return PassOutcome::Failed;
    }
    if (racuni.open() != Status::Ok) {
        (void)work.close();
        return PassOutcome::Failed;
    }
    if (racprome.open() != Status::Ok) {
        (void)racuni.close();
        (void)work.close();
        return PassOutcome::Failed;
    }
    // Closes in the reverse order of opening. Each exit from here on must call it, after the open
    // transaction has been ended.
    auto closeAll = [&] {
        (void)racprome.close(platform::data::Report::Quiet);
        (void)racuni.close(platform::data::Report::Quiet);
        (void)work.close(platform::data::Report::Quiet);
    };

    // Reading: the invoices with their figures, in memory.
    const bool byPeriod = selection.by == InvoiceSelection::By::Period;
    std::vector<Collected> rows;
    Record& r = racuni.record();
    r.clear();
    Status s = Status::Ok;
    if (byPeriod) {
        r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
        r.setInteger(u"DATUMDOKUMENTA", selection.from);
        // The range holds the first key part, the sales type, fixed; the positioning below then
        // skips the invoices dated before the first day.
        s = racuni.setRange(u"RACUNI:DATUMKLJUC", 1);
        if (s == Status::Ok) {  // from the first day on, within sales type "V"
            r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
            r.setInteger(u"DATUMDOKUMENTA", selection.from);
            s = racuni.setPosition(u"RACUNI:DATUMKLJUC");
        }
    } else {  // every invoice of the customer; the period and the kind are filtered
        r.setInteger(u"PARTNER", selection.customer);
        s = racuni.setRange(u"RACUNI:PARTNERKLJUC", 1);
    }
    const qint64 total = racuni.records().value_or(0);
    qint64 read = 0;
    while (s == Status::Ok && (s = racuni.next()) == Status::Ok) {
        if (control.cancelled()) {
            closeAll();
            return PassOutcome::Cancelled;
        }
        // The larger of the two numbers is the total, so the progress cannot pass its end: if 3
        // records were counted and a fourth is read, it shows 4 of 4.
        control.progress(++read, std::max(total, read));
        const platform::DayNumber date = r.day(u"DATUMDOKUMENTA");
        if (byPeriod) {
            // In date order the first invoice past the last day ends the reading. The customer's
            // key does not run by date alone, so there an unsuitable invoice is skipped and the
            // reading goes on.
            if (r.text(u"VRSTAPRODAJE") != u"V" || date > selection.to)
                break;
        } else if (date < selection.from || date > selection.to || r.integer(u"VRSTAPROMETA") != selection.kind) {
            continue;
        }
        Collected c;
        c.id = invoices::InvoiceId::of(r);
        c.unit = static_cast<std::uint16_t>(r.integer(u"ENOTA"));
        c.date = date;
        c.due = r.day(u"DATUMVALUTE");
        c.partner = r.integer(u"PARTNER");
        c.figures = invoiceRowFigures(readInvoiceLines(data, c.id));
        rows.push_back(std::move(c));
    }
    // Ok remains after the break at the period's end, and NotFound means that the range ran out.
    // Another status is a read error, and nothing is written.
    if (s != Status::Ok && s != Status::NotFound) {
        closeAll();
        return PassOutcome::Failed;
    }

    // Writing: in batches of one transaction each.
    auto batch = std::make_unique<DataContext::Transaction>(data);
    int inBatch = 0;
    for (const Collected& c : rows) {
        if (control.cancelled()) {
            batch.reset();
            closeAll();
            return PassOutcome::Cancelled;
        }
        fill(work.record(), c);
        if (work.add() != Status::Ok) {
            platform::data::showFileMessage(platform::data::FileMessage::InsertError,
                                            {work.name(), work.lastError().errorText(), {}, {}});
            batch.reset();  // rolled back
            closeAll();
            return PassOutcome::Failed;
        }
        // A full batch is committed and a new transaction begun. The old one is released first, so
        // two never overlap.
        if (++inBatch == kRowsPerBatch) {
            if (!batch->commit()) {
                closeAll();
                return PassOutcome::Failed;
            }
            batch.reset();
            batch = std::make_unique<DataContext::Transaction>(data);
            inBatch = 0;
        }
    }
    // Commits the rows after the last full batch. With no rows, or exactly 500, this transaction
    // is empty and still decides the outcome.
    const bool committed = batch->commit();
    batch.reset();
    closeAll();
    // The caller's sums are touched only once the last commit has succeeded; a cancelled or failed
    // pass leaves them as they were.
    if (committed && totals)
        for (const Collected& c : rows)
            totals->add(c.figures);
    return committed ? PassOutcome::Completed : PassOutcome::Failed;
}

// `each` runs before the band is printed, because the band's fields can read what it has just
// stored. The layout is asked for after the file is open, so a failed open begins no report.
PassOutcome printWorkRows(platform::report::ReportControl& control, QStringView key, QStringView band,
                          const std::function<platform::report::ReportLayout()>& layout,
                          const std::function<void(const Record&)>& each)
{
    FileAccess& work = *control.data().file(kWorkFile);
    if (work.open() != Status::Ok)
        return PassOutcome::Failed;
    platform::report::ReportWriter& writer = control.begin(layout());
    const qint64 count = work.records().value_or(0);
    qint64 done = 0;
    Status s = work.setToStart(key);
    while (s == Status::Ok && (s = work.next()) == Status::Ok) {
        if (control.cancelled()) {
            (void)work.close();
            return PassOutcome::Cancelled;
        }
        each(work.record());
        writer.print(band);
        control.progress(++done, count);
    }
    // Also reached after a read error: the pages so far are finished, and the status then decides
    // between completed and failed.
    writer.finish();
    (void)work.close();
    return s == Status::NotFound ? PassOutcome::Completed : PassOutcome::Failed;
}

PassOutcome printInvoiceRows(platform::report::ReportControl& control, QStringView key,
                             const std::function<platform::report::ReportLayout()>& layout,
                             const std::function<void(const InvoiceRow&)>& each)
{
    return printWorkRows(control, key, u"Racun", layout, [&each](const Record& r) { each(InvoiceRow::of(r)); });
}

platform::report::Band invoiceTotalsBand(double captionX, double captionWidth,
                                         std::vector<platform::report::ReportItem> sums)
{
    using namespace platform::report;
    std::vector<ReportItem> items = {
        line(0, 1, 190, 1),
        text(captionX, 2, captionWidth, 5, QStringLiteral("Skupaj:")).inFont(ReportFont{.bold = true}),
    };
    for (ReportItem& sum : sums)
        items.push_back(std::move(sum));
    return band(QStringLiteral("Skupaj"), 8, std::move(items));
}

// The sum is held by reference and read while printing, so it shows the value reached by then. The
// caller's Decimal must therefore live until the report is finished.
platform::report::ReportItem invoiceSum(double x, double width, const platform::Decimal& sum, const QString& picture)
{
    using namespace platform::report;
    return field(
               x, 2, width, 5, [&sum] { return platform::data::Value{sum}; }, picture)
        .right()
        .inFont(ReportFont{.bold = true});
}

}  // namespace reports
