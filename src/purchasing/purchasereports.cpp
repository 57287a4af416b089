/*
 * Works out purchase reviews from the receipts and their lines and shows them as printed reports
 * or, for one supplier, as a list. The menu dialog puts the document context and the period into
 * the context values and opens an option window. A preparation pass turns those values into a
 * selection, joins headers with lines and writes summed rows to the work file. The printing walks
 * and the supplier list read their rows back from that file, so a preparation has to complete
 * before them. The globals carry the proposed period and the two VAT rates between runs.
 */
#include "purchasing/purchasereports.h"

#include <map>
#include <memory>
#include <vector>

#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "partners/partnerlist.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/filemessages.h"
#include "platform/data/viewaccess.h"
#include "platform/report/preview.h"
#include "platform/report/progressdialog.h"
#include "platform/services/qtmessageservice.h"
#include "platform/ui/calendarpopup.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listview.h"
#include "platform/ui/placement.h"
#include "shell/globals.h"
#include "shell/recordlookup.h"

namespace purchasing {

using namespace platform::report;
using platform::Decimal;
using platform::Picture;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;
using platform::data::Value;
using platform::data::ViewAccess;
using platform::ui::Request;
using platform::ui::Response;
using platform::ui::WindowContext;

namespace {

// The preparation, the printing walk and the supplier list all meet in this file: the first writes
// it and the others read it, with the column meanings fixed by fill and PurchaseRow::of.
const QString kWorkFile = QStringLiteral("TmpPrint");
const QString kWorkKey = QStringLiteral("TMPPRINT:PO_VSEM");
// Rows added to the work file per transaction. The count runs across receipts, so the rates of one
// receipt can fall into two transactions.
constexpr int kRowsPerBatch = 500;
// Also serves as the end test of the reading loop: a read that brings fewer rows than this was the
// last one.
constexpr int kViewBatch = 1000;

// Makes text order equal number order for non-negative values: 123 with 10 digits gives
// "0000000123". A number longer than the width is kept whole, not cut, and would then no longer
// sort by value.
QString zeroPadded(std::int64_t v, int digits)
{
    return QString::number(v).rightJustified(digits, u'0');
}

// A key that is absent from the values yields day 0, because an invalid QVariant converts to 0.
platform::DayNumber dayOf(const QVariantMap& values, const QString& key)
{
    return static_cast<platform::DayNumber>(values.value(key).toLongLong());
}

// The rate as the key's text: its order is the rates' order ("009.50" before "022.00").
QString rateKey(const Decimal& rate)
{
    // Rounds first, so rates equal to two decimals share one key. The digits are padded to six
    // characters and one sign character goes in front: 9.5 becomes "0009.50", 22 becomes "0022.00"
    // and -5 becomes "-005.00". The minus sorts before "0", which puts a negative rate ahead of
    // the others.
    const Decimal r = rate.rounded(2);
    return QString::fromStdString((r.isNegative() ? -r : r).toString(2))
        .rightJustified(6, u'0')
        .prepend(r.isNegative() ? u'-' : u'0');
}

// Looks the partner up by code in SFPARTN. The result is empty when there is no such partner, and
// the callers then show an empty name.
std::optional<Record> partnerOf(DataContext& data, std::int64_t code)
{
    return shell::readAside(*data.file(u"SFPARTN"), u"SFPARTN:SIFRAKLJUC",
                            [code](Record& r) { r.setInteger(u"SIFRA", code); });
}

// The supplier proposed by the review window: the one chosen last there.
std::uint32_t& lastSupplier()
{
    // One value for the whole program run, 0 until a supplier review is first started.
    // pregledPoDobavitelju writes it and the menu reads it.
    static std::uint32_t code = 0;
    return code;
}

}  // namespace

// --- the rows -----------------------------------------------------------------------------

PurchaseSelection PurchaseSelection::of(const QVariantMap& values, bool bySupplier)
{
    // Everything the pass needs is gathered here once, so the row loop itself never looks at the
    // values or the globals. The supplier is read in both modes but only matters when bySupplier
    // is set.
    PurchaseSelection s;
    s.context = shell::DocumentContext::from(values);
    s.from = dayOf(values, purchasekey::OdDatuma);
    s.to = dayOf(values, purchasekey::DoDatuma);
    s.bySupplier = bySupplier;
    s.supplier = static_cast<std::uint32_t>(values.value(purchasekey::OdSifreStranke).toUInt());
    const shell::Globals& g = shell::globals();
    // Lines are compared with these two rates to split the VAT. The closing band of the period
    // report labels its two sums from the same two globals.
    s.higherRate = g.NOVIDDVVISJI;
    s.lowerRate = g.NOVIDDVNIZJI;
    return s;
}

// The reverse of fill, so a column changed in one must change in the other. The zero-padded texts
// are read in base 10, where leading zeros are harmless: "0000000123" gives 123. Blank text gives
// 0.
PurchaseRow PurchaseRow::of(const Record& w)
{
    PurchaseRow r;
    r.number = w.text(u"SIFRA1").trimmed().toLongLong();
    r.date = static_cast<platform::DayNumber>(w.text(u"SIFRA2").trimmed().toLongLong());
    r.unit = static_cast<std::uint16_t>(w.text(u"SIFRA3").trimmed().toUInt());
    r.invoice = platform::clipped(w.text(u"SIFRA4"));
    r.net = w.decimal(u"VREDNOST1");
    r.gross = w.decimal(u"VREDNOST2");
    r.vat = w.decimal(u"VREDNOST3");
    // The partner's code travels in a decimal column and is turned back into a whole number here.
    r.partner = w.decimal(u"VREDNOST4").toInt64();
    // In the supplier review fill leaves this column and the next two as cleared, since one row
    // there can cover lines of several rates.
    r.rate = w.decimal(u"VREDNOST5");
    r.vatHigher = w.decimal(u"VREDNOST6");
    r.vatLower = w.decimal(u"VREDNOST7");
    return r;
}

// Sums the amounts only; number, date, partner and rate have no meaning in a total. Nothing is
// rounded here, so callers that need two decimals round the finished sums.
void PurchaseTotals::add(const PurchaseRow& r)
{
    net += r.net;
    gross += r.gross;
    vat += r.vat;
    vatHigher += r.vatHigher;
    vatLower += r.vatLower;
}

namespace {

// The rows of one receipt, per rate (one row in the supplier review).
struct ReceiptRows {
    std::int64_t number = 0;
    platform::DayNumber date = platform::kNoDate;
    std::uint16_t unit = 0;
    QString invoice;
    std::int64_t partner = 0;
    // Keyed by rateKey, so write puts out a receipt's rows in ascending order of rate. In the
    // supplier review the single key is the empty text, which gathers all lines into one row.
    std::map<QString, PurchaseRow> byRate;

    // Works out one line and adds it to the row of its rate. Example: discount 10, price 12.50,
    // quantity 3 and rate 22 give a net of 0.9 * 12.50 * 3 = 33.75, a gross of 1.22 * 33.75 =
    // 41.175 and VAT of 7.425.
    void addLine(const Record& line, const PurchaseSelection& s)
    {
        const Decimal rate = line.decimal(u"STOPNJADDV");
        // Net is rounded to cents per line, before VAT and before summing, so a receipt's net is
        // the sum of rounded lines and not the rounding of an exact sum.
        const Decimal net = ((Decimal(100) - line.decimal(u"POPUSTIRABATI")) / Decimal(100) *
                             line.decimal(u"NABAVNACENA") * line.decimal(u"KOLICINA"))
                                .rounded(2);
        // Gross starts from the already rounded net and keeps six decimals, so fractions of a cent
        // in the VAT are still there when many lines are added up.
        const Decimal gross = ((rate / Decimal(100) + Decimal(1)) * net).rounded(6);
        PurchaseRow& r = byRate[s.bySupplier ? QString() : rateKey(rate)];
        r.rate = rate;
        r.net += net;
        r.gross += gross;
        // VAT is the difference of the two amounts, not a separate product, so net plus VAT equals
        // gross in every row.
        r.vat += gross - net;
        // Only a line whose rate equals one of the two global rates enters the split. VAT at
        // another rate still counts in vat, so the two parts need not add up to it.
        if (!s.bySupplier && rate == s.higherRate)
            r.vatHigher += gross - net;
        if (!s.bySupplier && rate == s.lowerRate)
            r.vatLower += gross - net;
    }
};

// Lays one row out in the work record: number, date, unit and invoice as texts, the amounts as
// decimals. The padded widths of 10, 7 and 5 digits are what let the texts sort by value. The rate
// and the VAT split are stored only for the period report.
void fill(Record& w, const ReceiptRows& d, const QString& rate, const PurchaseRow& r, bool bySupplier)
{
    // The record is reused for every row, so without clearing it a column not set below would keep
    // the value of the row before.
    w.clear();
    w.setText(u"SIFRA1", zeroPadded(d.number, 10));
    w.setText(u"SIFRA2", zeroPadded(d.date, 7));
    w.setText(u"SIFRA3", zeroPadded(d.unit, 5));
    w.setText(u"SIFRA4", d.invoice);
    w.setDecimal(u"VREDNOST1", r.net);
    w.setDecimal(u"VREDNOST2", r.gross);
    w.setDecimal(u"VREDNOST3", r.vat);
    w.setDecimal(u"VREDNOST4", Decimal(d.partner));
    if (!bySupplier) {
        w.setText(u"SIFRA5", rate);
        w.setDecimal(u"VREDNOST5", r.rate);
        w.setDecimal(u"VREDNOST6", r.vatHigher);
        w.setDecimal(u"VREDNOST7", r.vatLower);
    }
}

}  // namespace

// Fills the work file from the receipts selected by s. A view delivers each header with its lines
// in key order; the lines of one receipt are gathered in ReceiptRows and written when the next
// header arrives or the reading ends. Totals, when given, receive every row written. Files are
// closed on each way out, and an unfinished transaction is dropped on cancelling or failure, while
// transactions committed earlier in the pass stay.
PassOutcome preparePurchaseRows(PassControl& control, const PurchaseSelection& s, PurchaseTotals* totals)
{
    DataContext& data = control.data();
    FileAccess& work = *data.file(kWorkFile);
    FileAccess& headers = *data.file(u"DOKUMENT");
    FileAccess& lines = *data.file(u"DOKPROME");
    // Only files that did open are listed, so a failure at the second or third closes just those
    // before it, in reverse order.
    std::vector<FileAccess*> opened;
    auto closeAll = [&opened] {
        for (auto it = opened.rbegin(); it != opened.rend(); ++it)
            (void)(*it)->close(Report::Quiet);
    };
    for (FileAccess* f : {&work, &headers, &lines}) {
        if (f->open() != Status::Ok) {
            closeAll();
            return PassOutcome::Failed;
        }
        opened.push_back(f);
    }
    // Each pass starts from an empty work file. Rows left from an earlier pass, finished or not,
    // would otherwise be printed and summed together with the new ones.
    if (work.emptyFile() != Status::Ok) {
        closeAll();
        return PassOutcome::Failed;
    }

    // The receipts with their lines, in one view; the store tests the context and the
    // period with the values bound.
    ViewAccess view(
        headers, lines, u"DOKPROME:ENOTASTEVILKAKLJUC",
        {QStringLiteral("DOK:VRSTAPRODAJE"), QStringLiteral("DOK:ENOTA"), QStringLiteral("DOK:OZNAKADOKUMENTA"),
         QStringLiteral("DOK:VRSTAPROMETA"), QStringLiteral("DOK:STEVILKADOKUMENTA")});
    const shell::DocumentContext& c = s.context;
    Record& h = headers.record();
    h.clear();
    // What the key range cannot express goes here. Each mode fixes one end of the period by its
    // starting position and leaves the other end to a condition.
    std::vector<ViewAccess::Condition> conditions;
    using Op = platform::data::ConditionOp;
    Status st = Status::Ok;
    if (s.bySupplier) {
        // Newest first: the key's date runs downwards from the period's end.
        h.setInteger(u"PARTNER", s.supplier);
        h.setText(u"VRSTAPRODAJE", c.vrstaProdaje);
        h.setText(u"OZNAKADOKUMENTA", c.oznakaDokumenta);
        h.setInteger(u"VRSTAPROMETA", c.vrstaPrometa);
        h.setInteger(u"ENOTA", c.enota);
        h.setInteger(u"DATUMDOKUMENTA", s.to);
        // The five values other than the date are held fixed as the range; the date only says
        // where to start. With a period from day 100 to day 130 reading begins at 130 and runs
        // down, and the condition below excludes days before 100.
        st = headers.setRange(u"DOK:PARTNERKLJUC", 5);
        conditions.push_back(
            {QStringLiteral("DOK:DATUMDOKUMENTA"), Op::GreaterOrEqual, Value{std::int64_t{s.from}}, {}});
    } else {
        h.setInteger(u"ENOTA", c.enota);
        h.setInteger(u"DATUMDOKUMENTA", s.from);
        // Here only the unit is fixed and the date runs upwards from the start of the period, so
        // sales type, mark, kind and the last day have to be conditions.
        st = headers.setRange(u"DOK:ENOTADATUMKLJUC", 1);
        conditions.push_back({QStringLiteral("DOK:VRSTAPRODAJE"), Op::Equal, Value{c.vrstaProdaje}, {}});
        conditions.push_back({QStringLiteral("DOK:OZNAKADOKUMENTA"), Op::Equal, Value{c.oznakaDokumenta}, {}});
        conditions.push_back({QStringLiteral("DOK:VRSTAPROMETA"), Op::Equal, Value{std::int64_t{c.vrstaPrometa}}, {}});
        conditions.push_back({QStringLiteral("DOK:DATUMDOKUMENTA"), Op::LessOrEqual, Value{std::int64_t{s.to}}, {}});
    }
    if (st != Status::Ok || !view.setConditions(conditions)) {
        closeAll();
        return PassOutcome::Failed;
    }
    ViewAccess::Position at;
    at.primary = headers.savePosition();
    // The first read includes a header lying exactly at the start values. The positions made by
    // past use AfterRow instead, so a header already read is not delivered again.
    at.primary.from = platform::data::SeekFrom::AtValues;
    // The position just past a header read.
    const FileAccess::SavedPosition start = at.primary;
    // Builds the position from the header's own key values in stored form. The row id goes with
    // them and tells apart headers whose key values are equal.
    const auto past = [&start](const FileAccess::SavedBuffer& header) {
        FileAccess::SavedPosition p = start;
        p.from = platform::data::SeekFrom::AfterRow;
        p.values.clear();
        const platform::data::FileLayout& layout = header.record.layout();
        for (const int member : layout.keys()[std::size_t(start.key)].members)
            p.values.push_back(layout.toStored(member, header.record.at(member)));
        p.rowId = header.rowId;
        return p;
    };

    // Held by pointer so that it can be replaced after each commit and dropped before the files
    // are closed.
    auto batch = std::make_unique<DataContext::Transaction>(data);
    int inBatch = 0;
    bool failed = false;
    // Writes one receipt as one row per rate. False means that adding a row or committing a full
    // batch failed; the caller then ends the pass as failed.
    auto write = [&](const ReceiptRows& d) {
        for (const auto& [rate, r] : d.byRate) {
            fill(work.record(), d, rate, r, s.bySupplier);
            if (work.add() != Status::Ok) {
                platform::data::showFileMessage(platform::data::FileMessage::InsertError,
                                                {work.name(), work.lastError().errorText(), {}, {}});
                return false;
            }
            // Summed from the record just filled, through the same conversion the readers of the
            // work file use. Callers that pass no totals skip this.
            if (totals)
                totals->add(PurchaseRow::of(work.record()));
            if (++inBatch == kRowsPerBatch) {
                if (!batch->commit())
                    return false;
                batch = std::make_unique<DataContext::Transaction>(data);
                inBatch = 0;
            }
        }
        return true;
    };

    const qint64 total = headers.records().value_or(0);
    qint64 read = 0;
    // These two live outside the reading loop because a receipt can straddle two reads: if its
    // lines are rows 998 to 1003, the first read ends in the middle of it and the next one
    // continues the same ReceiptRows.
    std::optional<ReceiptRows> current;
    std::int64_t currentRow = -1;
    std::vector<ViewAccess::Row> rows;
    for (;;) {
        if (view.read(at, platform::data::ReadDirection::Forward, kViewBatch, rows) != Status::Ok) {
            failed = true;
            break;
        }
        for (ViewAccess::Row& row : rows) {
            // Moved on for every row, including those skipped below, so the next read starts right
            // behind the last row handled, even in the middle of a receipt.
            at = view.positionAfter(past(row.primary), row.joined);
            const Record& header = row.primary.record;
            // A changed row id marks a new receipt: the one gathered so far is written and a new
            // one begun. This relies on the rows of one header following each other in the view.
            if (row.primary.rowId != currentRow) {
                // Asked once per receipt, not per line. The receipt being gathered is given up
                // along with the open transaction.
                if (control.cancelled()) {
                    batch.reset();
                    closeAll();
                    return PassOutcome::Cancelled;
                }
                if (current && !write(*current)) {
                    failed = true;
                    break;
                }
                current.reset();
                currentRow = row.primary.rowId;
                // Counts receipts. Taking the larger of the two numbers keeps the total from
                // falling below the count when the record count is unavailable or too small.
                control.progress(++read, std::max(total, read));
                if (!row.joined)
                    continue;  // a receipt without lines has no row
                // The header's values are copied, since rows is filled anew by the next read while
                // this receipt may still be collecting lines.
                current = ReceiptRows{header.integer(u"STEVILKADOKUMENTA"),
                                      header.day(u"DATUMDOKUMENTA"),
                                      static_cast<std::uint16_t>(header.integer(u"ENOTA")),
                                      platform::clipped(header.text(u"STEVILKAPREJETEGARACUNA")),
                                      header.integer(u"PARTNER"),
                                      {}};
            }
            if (current && row.joined)
                current->addLine(row.joined->record, s);
        }
        // The break inside the row loop leaves only that loop; this one ends the reading.
        if (failed)
            break;
        if (int(rows.size()) < kViewBatch)
            break;
    }
    // The last receipt has no following header to trigger its writing, so it is written here.
    // After a failure it is left out.
    if (!failed && current && !write(*current))
        failed = true;
    if (failed) {
        batch.reset();  // rolled back
        closeAll();
        return PassOutcome::Failed;
    }
    // The last, partly filled batch counts too: the pass is complete only when this commit
    // succeeds.
    const bool committed = batch->commit();
    batch.reset();
    closeAll();
    return committed ? PassOutcome::Completed : PassOutcome::Failed;
}

// --- the reports ----------------------------------------------------------------------------

namespace {

const ReportFont kBold{.points = 8, .bold = true};

// The firm's lines and today, copied from the globals when a report is made.
struct ReportHeading {
    QString firm, street, postTown;
    platform::DayNumber today = platform::kNoDate;
    Decimal higherRate, lowerRate;

    static ReportHeading fromGlobals()
    {
        const shell::Globals& g = shell::globals();
        return {platform::clipped(g.NAZIVFIRME),
                platform::clipped(g.NASLOVFIRME),
                platform::clipped(g.POSTAKRAJ),
                g.DANES,
                g.NOVIDDVVISJI,
                g.NOVIDDVNIZJI};
    }
};

// Day as text for the period lines, trimmed because the picture can leave blanks around it.
QString dateText(platform::DayNumber day)
{
    return Picture::parse(u"@D06.B").format(std::int64_t{day}).trimmed();
}

// A4 upright, the bands 189 mm wide from 11 mm, the page header from 9 mm.
ReportLayout frame(const ReportHeading& h, const QString& title, double headerHeight)
{
    ReportLayout l;
    l.page = PageSetup::a4(PageOrientation::Portrait, QMarginsF(11, 9, 10, 10));
    l.font = ReportFont{.points = 8};
    // These fields take constant values, fixed when the layout is built; the page number is the
    // one item here that changes from page to page.
    l.pageHeader = band(QStringLiteral("Glava"), headerHeight,
                        {
                            field(0, 0, 120, 4, constantValue(Value{h.firm}), QStringLiteral("@s40")).inFont(kBold),
                            field(0, 4, 120, 4, constantValue(Value{h.street}), QStringLiteral("@s40")),
                            field(0, 8, 120, 4, constantValue(Value{h.postTown}), QStringLiteral("@s30")),
                            text(157, 0, 12, 4, QStringLiteral("Datum:")),
                            field(169, 0, 20, 4, constantValue(Value{std::int64_t{h.today}}), QStringLiteral("@D06.B")),
                            text(157, 4, 12, 4, QStringLiteral("Stran:")),
                            pageNumber(169, 4, 20, 4),
                            field(15, 13, 174, 6, constantValue(Value{title}), QStringLiteral("@s100"))
                                .inFont({.points = 10, .bold = true}),
                        });
    l.pageFooter = band(QStringLiteral("Noga"), 4, {platform::report::line(63, 1, 123, 1)});
    l.title = title;
    return l;
}

// The work file keeps the supplier only as a code, so walkRows adds the name here for printing.
struct PrintedRow {
    PurchaseRow row;
    QString supplier;
};

// The detail and closing fields hold references to r and t, not copies, and read them each time a
// band is printed. Both objects must therefore outlive the writer, and the caller has to update
// them before each print.
ReportLayout periodLayout(const ReportHeading& h, const QString& title, const QString& period, const PrintedRow& r,
                          const PurchaseTotals& t)
{
    // The header height has to cover the items added below, down to the rule at 33 mm.
    ReportLayout l = frame(h, title, 35);
    std::vector<ReportItem>& top = l.pageHeader->items;
    top.push_back(field(53, 21, 100, 4, constantValue(Value{period}), QStringLiteral("@s50")).inFont(kBold));
    top.push_back(platform::report::line(0, 27, 189, 27));
    for (const auto& [x, heading, right] : {std::tuple{2.0, "Dokument", false},
                                            {21.0, "Datum", false},
                                            {33.0, "Prejeti račun", false},
                                            {56.0, "Dobavitelj", false},
                                            {99.0, "Neto nab.vredn.", false},
                                            {126.0, "% DDV", false},
                                            {140.0, "Znesek DDV", false},
                                            {160.0, "Vrednost z DDV", false}})
        top.push_back(text(x, 28, 29, 4, QString::fromUtf8(heading)).inFont(kBold));
    top.push_back(platform::report::line(0, 33, 189, 33));
    const QString money = QStringLiteral("@n-14`2");
    l.details = {band(QStringLiteral("Vrstica"), 4,
                      {
                          field(
                              0, 0, 16, 4, [&r] { return Value{r.row.number}; }, QStringLiteral("@n_8"))
                              .right(),
                          field(
                              18, 0, 14, 4, [&r] { return Value{std::int64_t{r.row.date}}; }, QStringLiteral("@D05.B")),
                          field(
                              33, 0, 22, 4, [&r] { return Value{r.row.invoice}; }, QStringLiteral("@s14")),
                          field(
                              56, 0, 42, 4, [&r] { return Value{r.supplier}; }, QStringLiteral("@s40")),
                          field(
                              99, 0, 22, 4, [&r] { return Value{r.row.net}; }, money)
                              .right(),
                          field(
                              123, 0, 11, 4, [&r] { return Value{r.row.rate}; }, QStringLiteral("@n7`2"))
                              .right(),
                          field(
                              136, 0, 22, 4, [&r] { return Value{r.row.vat}; }, money + u'B')
                              .right(),
                          field(
                              160, 0, 29, 4, [&r] { return Value{r.row.gross}; }, money + u'B')
                              .right(),
                      })};
    // The two labels show the heading's rates, while the amounts beside them were sorted by the
    // rates read in PurchaseSelection::of. Both come from the same globals, so label and amount
    // agree as long as these do not change between preparing and printing.
    const Picture rate = Picture::parse(u"@n8`2~ %~");
    l.closing = {band(QStringLiteral("Skupaj"), 12,
                      {
                          platform::report::line(0, 1, 189, 1),
                          text(81, 2, 18, 4, QStringLiteral("Skupaj:")).inFont(kBold),
                          field(
                              99, 2, 22, 4, [&t] { return Value{t.net}; }, money)
                              .right()
                              .inFont(kBold),
                          field(
                              134, 2, 24, 4, [&t] { return Value{t.vat}; }, money + u'B')
                              .right()
                              .inFont(kBold),
                          field(
                              160, 2, 29, 4, [&t] { return Value{t.gross}; }, money + u'B')
                              .right()
                              .inFont(kBold),
                          text(18, 7, 30, 4, QStringLiteral("DDV po stopnjah:")),
                          field(50, 7, 18, 4, constantValue(Value{rate.format(h.higherRate)})),
                          field(
                              68, 7, 22, 4, [&t] { return Value{t.vatHigher}; }, QStringLiteral("@n-11`2"))
                              .right(),
                          field(100, 7, 18, 4, constantValue(Value{rate.format(h.lowerRate)})),
                          field(
                              118, 7, 22, 4, [&t] { return Value{t.vatLower}; }, QStringLiteral("@n-11`2"))
                              .right(),
                      })};
    return l;
}

// Walks the run's rows in the order of the work key, each with its supplier's name.
template <class Print>
PassOutcome walkRows(ReportControl& control, Print print)
{
    DataContext& data = control.data();
    FileAccess& work = *data.file(kWorkFile);
    if (work.open() != Status::Ok)
        return PassOutcome::Failed;
    std::map<std::int64_t, QString> names;  // a supplier's name is read once per run
    const qint64 count = work.records().value_or(0);
    qint64 done = 0;
    Status s = work.setToStart(kWorkKey);
    // Runs until a step is not Ok. NotFound is the ordinary end of the rows and gives Completed;
    // any other status gives Failed.
    while (s == Status::Ok && (s = work.next()) == Status::Ok) {
        if (control.cancelled()) {
            (void)work.close();
            return PassOutcome::Cancelled;
        }
        PrintedRow r{PurchaseRow::of(work.record()), {}};
        // An unknown partner is remembered too, with an empty name, so a code that is missing from
        // SFPARTN is not looked up again for each of its rows.
        auto [known, added] = names.try_emplace(r.row.partner);
        if (added)
            if (const auto p = partnerOf(data, r.row.partner))
                known->second = platform::clipped(p->text(u"NAZIV"));
        r.supplier = known->second;
        print(r);
        control.progress(++done, count);
    }
    (void)work.close();
    return s == Status::NotFound ? PassOutcome::Completed : PassOutcome::Failed;
}

// Prints the period report from the work file, one detail band per row. The title and the period
// come from the run's values, while the rows were chosen earlier by the preparation; both have to
// use the same values for the header to be true.
PassOutcome printPeriod(ReportControl& control, const ReportHeading& h)
{
    const QVariantMap& v = control.values();
    const QString period = QStringLiteral(" od:  ") + dateText(dayOf(v, purchasekey::OdDatuma)) +
                           QStringLiteral("    do:  ") + dateText(dayOf(v, purchasekey::DoDatuma));
    // The layout refers to these two objects, so they are declared outside the callback and last
    // for the whole walk.
    PrintedRow current;
    PurchaseTotals totals;
    ReportWriter* writer = nullptr;
    const PassOutcome o = walkRows(control, [&](const PrintedRow& r) {
        // The report is begun by the first row. With no rows nothing is begun and the outcome is
        // still Completed.
        if (!writer)
            writer =
                &control.begin(periodLayout(h, v.value(purchasekey::NazivIzpisa).toString(), period, current, totals));
        // The order matters: the band reads current while it is printed, and the totals have to
        // include the row before anything prints them.
        current = r;
        totals.add(r.row);
        writer->print(u"Vrstica");
    });
    // A cancelled or failed walk leaves the report unfinished, so its closing band with partial
    // sums is not asked for.
    if (o == PassOutcome::Completed && writer)
        writer->finish();
    return o;
}

// As in periodLayout, r and t are referred to and must outlive the writer. Supplier, period and
// post name are put in as constants while the layout is built and need not last longer than this
// call.
ReportLayout supplierLayout(const ReportHeading& h, const QString& title, const QString& period,
                            const std::optional<Record>& supplier, const QString& postName, const PrintedRow& r,
                            const PurchaseTotals& t)
{
    // Taller than the period report's header by the supplier's address lines; the lowest item is
    // the rule at 42 mm.
    ReportLayout l = frame(h, title, 43);
    std::vector<ReportItem>& top = l.pageHeader->items;
    // A supplier that was not found leaves its lines empty instead of stopping the report.
    auto partnerText = [&supplier](QStringView f) {
        return supplier ? platform::clipped(supplier->text(f)) : QString();
    };
    top.push_back(text(3, 22, 14, 4, QStringLiteral("Dobavitelj:")).inFont(kBold));
    top.push_back(
        field(17, 22, 84, 4, constantValue(Value{partnerText(u"NAZIV")}), QStringLiteral("@s40")).inFont(kBold));
    top.push_back(field(17, 26, 84, 4, constantValue(Value{partnerText(u"NASLOV")}), QStringLiteral("@s40")));
    top.push_back(field(17, 30, 13, 4, constantValue(Value{partnerText(u"POSTNASTEVILKA")}), QStringLiteral("@s20")));
    top.push_back(field(30, 30, 70, 4, constantValue(Value{postName}), QStringLiteral("@s40")));
    top.push_back(field(102, 22, 87, 4, constantValue(Value{period}), QStringLiteral("@s50")));
    top.push_back(platform::report::line(0, 36, 189, 36));
    for (const auto& [x, heading] : {std::pair{13.0, "Dok.nabave"},
                                     {38.0, "Datum"},
                                     {54.0, "Prejeti račun"},
                                     {95.0, "Neto nab.vrednost"},
                                     {134.0, "Znesek DDV"},
                                     {157.0, "Vrednost z DDV"}})
        top.push_back(text(x, 37.5, 32, 4, QString::fromUtf8(heading)).inFont(kBold));
    top.push_back(platform::report::line(0, 42, 189, 42));
    const QString money = QStringLiteral("@n-14`2");
    l.details = {band(QStringLiteral("Vrstica"), 4,
                      {
                          field(
                              10, 0, 20, 4, [&r] { return Value{r.row.number}; }, QStringLiteral("@n8."))
                              .right(),
                          field(
                              35, 0, 16, 4, [&r] { return Value{std::int64_t{r.row.date}}; }, QStringLiteral("@D05.B")),
                          field(
                              54, 0, 40, 4, [&r] { return Value{r.row.invoice}; }, QStringLiteral("@s14")),
                          field(
                              99, 0, 25, 4, [&r] { return Value{r.row.net}; }, money)
                              .right(),
                          field(
                              129, 0, 25, 4, [&r] { return Value{r.row.vat}; }, money + u'B')
                              .right(),
                          field(
                              158, 0, 31, 4, [&r] { return Value{r.row.gross}; }, money + u'B')
                              .right(),
                      })};
    const QString sum = QStringLiteral("@n-16`2");
    l.closing = {band(QStringLiteral("Skupaj"), 7,
                      {
                          platform::report::line(0, 1, 189, 1),
                          text(56, 2, 18, 4, QStringLiteral("Skupaj:")).inFont(kBold),
                          field(
                              96, 2, 28, 4, [&t] { return Value{t.net}; }, sum)
                              .right()
                              .inFont(kBold),
                          field(
                              126, 2, 28, 4, [&t] { return Value{t.vat}; }, sum + u'B')
                              .right()
                              .inFont(kBold),
                          field(
                              155, 2, 34, 4, [&t] { return Value{t.gross}; }, sum + u'B')
                              .right()
                              .inFont(kBold),
                      })};
    return l;
}

// Follows the pattern of printPeriod, but reads the supplier and the name of its post before the
// walk, because the page header needs them when the first row begins the report.
PassOutcome printSupplier(ReportControl& control, const ReportHeading& h)
{
    const QVariantMap& v = control.values();
    const QString period = QStringLiteral(" V obdobju od:  ") + dateText(dayOf(v, purchasekey::OdDatuma)) +
                           QStringLiteral("    do:  ") + dateText(dayOf(v, purchasekey::DoDatuma));
    const std::optional<Record> supplier = partnerOf(control.data(), v.value(purchasekey::OdSifreStranke).toLongLong());
    QString postName;
    if (supplier)
        if (const auto ptt = shell::readAside(*control.data().file(u"SFPTT"), u"SFPTT:STEVILKAKLJUC", [&](Record& r) {
                // A post is identified by country and post number together, both taken from the
                // partner. If the partner or the post is missing, the name stays empty.
                r.setText(u"OZNAKADRZAVE", supplier->text(u"DRZAVA"));
                r.setText(u"POSTNASTEVILKA", supplier->text(u"POSTNASTEVILKA"));
            }))
            postName = platform::clipped(ptt->text(u"NAZIVPOSTE"));
    PrintedRow current;
    PurchaseTotals totals;
    ReportWriter* writer = nullptr;
    const PassOutcome o = walkRows(control, [&](const PrintedRow& r) {
        if (!writer)
            writer = &control.begin(supplierLayout(h, v.value(purchasekey::NazivIzpisa).toString(), period, supplier,
                                                   postName, current, totals));
        current = r;
        totals.add(r.row);
        writer->print(u"Vrstica");
    });
    if (o == PassOutcome::Completed && writer)
        writer->finish();
    return o;
}

}  // namespace

// The selection is made inside the pass, from the values that run was given, and not when this
// procedure is put together.
ProcessProcedure procesNabavaObdobje()
{
    return {QStringLiteral("ProcesNabavaObdobje"), ProgressTexts::process(QStringLiteral("Priprava izpisa nabave")),
            [](PassControl& control) {
                return preparePurchaseRows(control, PurchaseSelection::of(control.values(), false));
            },
            PassReads::OneState};
}

ReportProcedure izpisNabavaObdobje()
{
    ReportProcedure r;
    r.procedure = QStringLiteral("IzpisNabavaObdobje");
    r.title = QStringLiteral("Nabava za obdobje");
    // The heading is copied at this moment and kept by the print function, so later changes of the
    // globals do not reach a report already made.
    r.print = [h = ReportHeading::fromGlobals()](ReportControl& control) { return printPeriod(control, h); };
    r.workFiles = RunWorkFiles::OwnRun;
    return r;
}

// The same pass as for the period report, with bySupplier set: one row per receipt, newest first,
// without the split by rate.
ProcessProcedure procesPripravaPregledPoDobavitelju()
{
    return {QStringLiteral("ProcesPripravaPregledPoDobavitelju"),
            ProgressTexts::process(QStringLiteral("Priprava pregleda po dobavitelju")),
            [](PassControl& control) {
                return preparePurchaseRows(control, PurchaseSelection::of(control.values(), true));
            },
            PassReads::OneState};
}

ReportProcedure izpisNabavaPoDobaviteljuObdobje()
{
    ReportProcedure r;
    r.procedure = QStringLiteral("IzpisNabavaPoDobaviteljuObdobje");
    r.title = QStringLiteral("Pregled dokumentov za dobavitelja");
    r.print = [h = ReportHeading::fromGlobals()](ReportControl& control) { return printSupplier(control, h); };
    r.workFiles = RunWorkFiles::OwnRun;
    return r;
}

// --- the option windows ----------------------------------------------------------------------

namespace {

// A date field (the option window puts its calendar button beside it).
OptionField calendarDate(const QString& key, const QString& prompt, const QString& tip = {})
{
    return dateField(key, prompt, QStringLiteral("@D06.B"), tip);
}

// The supplier by name: the name typed or stepped through (Up, Down: the neighbour by
// name) or picked ("...", Alt+Down: BrowseSFPARTN); the code beside it read-only.
class SupplierLookup : public QObject {
public:
    // Adds the name field before the code entry and the button after it. The lookup object is a
    // child of the window and goes with it, so nobody has to keep or delete it.
    static void attach(OptionWindow& window, QLineEdit* code, QHBoxLayout* row)
    {
        auto* name = new QLineEdit(&window);
        name->setObjectName(QStringLiteral("SFPARTN:NAZIV"));
        name->setMaxLength(40);
        name->setMinimumWidth(240);
        name->setToolTip(QStringLiteral("Up/Down/AltDown Look Up"));
        auto* pick = new QPushButton(QStringLiteral("..."), &window);
        pick->setToolTip(QStringLiteral("Mouse Look Up Button"));
        pick->setFocusPolicy(Qt::NoFocus);
        row->insertWidget(0, name);
        row->addWidget(pick);
        // The code can be changed only through take, which sets the name at the same time; typing
        // it here would leave the two describing different partners.
        code->setReadOnly(true);
        code->setFocusPolicy(Qt::NoFocus);
        code->setToolTip(QStringLiteral("Šifra poslovnega partnerja"));
        code->setStyleSheet(QStringLiteral("background: #d4d4d4"));
        auto* self = new SupplierLookup(window, name);
        name->installEventFilter(self);
        QObject::connect(name, &QLineEdit::editingFinished, self, [self] { self->locate(); });
        QObject::connect(pick, &QPushButton::clicked, self, [self] { self->pickPartner(); });
        // The code chosen last stays proposed; its name is only shown once the name field
        // is worked on or a partner is picked.
    }

private:
    SupplierLookup(OptionWindow& window, QLineEdit* name) : QObject(&window), window_(&window), name_(name) {}

    std::int64_t code() const { return window_->values().value(purchasekey::OdSifreStranke).toLongLong(); }

    // The one place that changes the supplier, as a pair of code and name. QLineEdit does not emit
    // editingFinished for setText, so this does not start another search.
    void take(const Record& partner)
    {
        window_->setValue(purchasekey::OdSifreStranke, qlonglong(partner.integer(u"SIFRA")));
        name_->setText(platform::clipped(partner.text(u"NAZIV")));
    }

    // Reads by SFPARTN:NAZIVKLJUC from the name shown: the first at or after it, or the
    // neighbour before or after the partner shown.
    void byName(int step)
    {
        FileAccess& partners = *window_->context().data().file(u"SFPARTN");
        // The file is closed again only if it was opened here; when it was open already, it is
        // left open and its buffer is put back as it was.
        const bool opened = !partners.isOpen();
        if (opened && partners.open(Report::Quiet) != Status::Ok)
            return;
        const FileAccess::SavedBuffer buffer = partners.saveBuffer();
        partners.record().clear();
        partners.record().setText(u"NAZIV", name_->text());
        // Together with the name this sets the starting point. Code 0 starts before the partners
        // of that name, while stepping starts at the partner shown, which matters when several
        // have the same name.
        partners.record().setInteger(u"SIFRA", step == 0 ? 0 : code());
        Status st = partners.setPosition(u"SFPARTN:NAZIVKLJUC");
        std::optional<Record> found;
        while (st == Status::Ok) {
            st = step < 0 ? partners.previous(Report::Quiet) : partners.next(Report::Quiet);
            // Stepping skips the partner already shown, which would otherwise be the first one
            // met. For codes 12 and 57 with the same name, Down from 12 passes over 12 itself and
            // takes 57.
            if (st == Status::Ok && (step == 0 || partners.record().integer(u"SIFRA") != code())) {
                // Copied before the buffer is restored, since restoring replaces the record that
                // was just read.
                found = partners.record();
                break;
            }
        }
        partners.restoreBuffer(buffer);
        if (opened)
            (void)partners.close(Report::Quiet);
        // With no partner in that direction the code and name stay as they are.
        if (found)
            take(*found);
    }

    void locate()
    {
        if (name_->text().trimmed().isEmpty())
            return;
        // Without this test, merely leaving the field could change the supplier. If codes 12 and
        // 57 share a name and 57 was picked, a search from code 0 would come back with 12.
        if (const auto p = code() != 0 ? partnerOf(window_->context().data(), code()) : std::nullopt;
            p && platform::clipped(p->text(u"NAZIV")) == name_->text().trimmed())
            return;  // the supplier shown
        byName(0);
    }

    void pickPartner()
    {
        // The window can be gone by the time the partner list answers. The lookup is its child, so
        // checking the window also tells whether this object still exists.
        QPointer<OptionWindow> window(window_);
        WindowContext& context = window_->context();
        partners::BrowseSFPARTN(context, Request::Select, [this, window, &context](Response r) {
            if (!window || r != Response::Completed)
                return;
            // The chosen partner is taken from the record the selection left in the file buffer.
            take(context.data().file(u"SFPARTN")->record());
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == name_ && event->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(event);
            // Has to come before the plain arrow test, which ignores modifiers and would treat
            // Alt+Down as a step to the next partner.
            if (k->key() == Qt::Key_Down && (k->modifiers() & Qt::AltModifier)) {
                pickPartner();
                return true;
            }
            if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
                byName(k->key() == Qt::Key_Down ? 1 : -1);
                // Returning true keeps the key from the name field, as the step has already dealt
                // with it.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

    QPointer<OptionWindow> window_;
    QLineEdit* name_;
};

}  // namespace

// The preparation listed here fills the work file that the report prints. Both read the two dates
// under the same keys as the fields, so a changed key has to change in all three places.
OptionWindowDeclaration oknoNabavaObdobjeOptions()
{
    return {
        .procedure = QStringLiteral("OknoNabavaObdobje"),
        .title = QStringLiteral(" Izpis nabave za obdobje"),
        .fields = {calendarDate(purchasekey::OdDatuma, QStringLiteral("Od datuma:")),
                   calendarDate(purchasekey::DoDatuma, QStringLiteral("Do datuma:")),
                   platform::report::textField(purchasekey::NazivIzpisa, QStringLiteral("Naziv izpisa:"), 100,
                                               QStringLiteral("Nabava za obdobje"), OptionOpening::Initial)},
        .startCaption = QStringLiteral("  IZPIS"),
        .startKey = QKeySequence(),
        .cancelCaption = QStringLiteral("Prekliči - izhod"),
        .report = izpisNabavaObdobje,
        .preparations = [] { return std::vector<ProcessProcedure>{procesNabavaObdobje()}; },
    };
}

// Besides a preparation and a report this window names pregledPoDobavitelju under instead; that
// function runs the same preparation itself and then opens the supplier list.
OptionWindowDeclaration oknoPregledPoDobaviteljuOptions()
{
    OptionField supplier = numberField(purchasekey::OdSifreStranke, QStringLiteral("Dobavitelj:"),
                                       QStringLiteral("@n_8B"), QStringLiteral("Šifra partnerja"));
    supplier.beside = [](OptionWindow& window, QLineEdit* entry, QHBoxLayout* row) {
        SupplierLookup::attach(window, entry, row);
    };
    return {
        .procedure = QStringLiteral("OknoPregledPoDobavitelju"),
        .title = QStringLiteral(" Priprava pregleda po dobavitelju"),
        .fields = {std::move(supplier),
                   calendarDate(purchasekey::OdDatuma, QStringLiteral("Od datuma:"), QStringLiteral("Začetni datum")),
                   calendarDate(purchasekey::DoDatuma, QStringLiteral("Do datuma:"), QStringLiteral("Končni datum")),
                   platform::report::textField(purchasekey::NazivIzpisa, QStringLiteral("Naziv izpisa:"), 100,
                                               QStringLiteral("Pregled dokumentov za dobavitelja"),
                                               OptionOpening::Initial)},
        .startCaption = QStringLiteral("Pregled"),
        .startKey = QKeySequence(),
        .cancelCaption = QStringLiteral("Prekliči - izhod"),
        .report = izpisNabavaPoDobaviteljuObdobje,
        .preparations = [] { return std::vector<ProcessProcedure>{procesPripravaPregledPoDobavitelju()}; },
        .instead = pregledPoDobavitelju,
    };
}

// --- the supplier list ---------------------------------------------------------------------

namespace {

using platform::ui::ListColumn;
using platform::ui::ListController;
using platform::ui::ListDeclaration;

ListColumn valueColumn(const char* heading, const char16_t* field, int width)
{
    // Sorts by the field it shows.
    ListColumn c = platform::ui::column(QString::fromUtf8(heading), QStringLiteral("TMPPRINT:") + QString::fromUtf16(field),
                                        QStringLiteral("@n-12`2B"), width);
    // Keeps the pointer, not a copy of the text. The declaration that holds the column is static,
    // so the field name must last as long, as a string literal does.
    c.computed = [field](const Record& r) { return Value{r.decimal(field)}; };
    c.alignment = Qt::AlignRight;
    c.headingAlignment = Qt::AlignRight;
    return c;
}

// Used twice: as the key under which pregledPoDobavitelju stores the supplier's name and as the
// object name of the field that shows it.
const QString kSupplierName = QStringLiteral("LOC:NAZIVDOBAVITELJA");

}  // namespace

// Sums all rows of the work file for the panel under the list. The list works on the same file, so
// the buffer and the position are saved first and put back after the walk. If the file cannot be
// opened, the totals are zero.
PurchaseTotals supplierListTotals(WindowContext& context)
{
    PurchaseTotals t;
    FileAccess& work = *context.data().file(kWorkFile);
    const bool opened = !work.isOpen();
    if (opened && work.open(Report::Quiet) != Status::Ok)
        return t;
    const FileAccess::SavedBuffer buffer = work.saveBuffer();
    const FileAccess::SavedPosition position = work.savePosition();
    Status s = work.setToStart();
    while (s == Status::Ok && (s = work.next(Report::Quiet)) == Status::Ok)
        t.add(PurchaseRow::of(work.record()));
    work.restoreBuffer(buffer);
    work.restorePosition(position);
    if (opened)
        (void)work.close(Report::Quiet);
    // Rounded only after summing. Three amounts of 1.114 add up to 3.342 and show as 3.34, whereas
    // rounding each first would give 3.33.
    t.net = t.net.rounded(2);
    t.vat = t.vat.rounded(2);
    t.gross = t.gross.rounded(2);
    return t;
}

// Built once, at the first call, and shared by every opening of the list. Nothing of a particular
// run may be captured in it, so the functions inside take the context from the controller they are
// given.
const ListDeclaration& browsePregledPoDobaviteljuList()
{
    static const ListDeclaration list = [] {
        ListDeclaration d;
        d.procedure = QStringLiteral("BrowsePregledPoDobavitelju");
        d.title = QStringLiteral(" Pregled dokumentov za dobavitelja");
        d.file = kWorkFile;  // in the order of adding: newest receipt first
        ListColumn number = platform::ui::column(QStringLiteral("Dokument"), QString(), QStringLiteral("@n10.B"), 10);
        number.computed = [](const Record& r) { return Value{r.text(u"SIFRA1").trimmed().toLongLong()}; };
        number.alignment = Qt::AlignRight;
        // The column shows a computed number and names no field, so its order comes from the work
        // key.
        number.sortKey = kWorkKey;
        // The day is kept zero-padded in SIFRA2, so its text sorts as the date.
        ListColumn date = platform::ui::column(QStringLiteral("Datum dok."), QStringLiteral("TMPPRINT:SIFRA2"),
                                               QStringLiteral("@D06.B"), 11);
        date.computed = [](const Record& r) { return Value{r.text(u"SIFRA2").trimmed().toLongLong()}; };
        date.headingAlignment = Qt::AlignHCenter;
        d.sortsColumnsByValue = true;
        d.columns = {
            std::move(number),
            std::move(date),
            platform::ui::column(QStringLiteral("Račun dobavitelja"), QStringLiteral("TMPPRINT:SIFRA4"),
                                 QStringLiteral("@s20"), 16),
            valueColumn("Neto nab.vred.", u"VREDNOST1", 14),
            valueColumn("Znesek DDV", u"VREDNOST3", 13),
            valueColumn("Vrednost z DDV", u"VREDNOST2", 13),
        };
        // The rows are worked out from the receipts and written anew by each preparation, so the
        // captions for selecting and editing are emptied and only closing keeps one.
        d.buttons.select.clear();
        d.buttons.insert.clear();
        d.buttons.change.clear();
        d.buttons.remove.clear();
        d.buttons.close = QStringLiteral("Zapri");
        d.extraButtons = {{.caption = QStringLiteral("  Tiskaj [F5]"),
                           .action =
                               [](ListController& l) {
                                   WindowContext& context = l.context();
                                   runReport(context, {}, ofWindowRows(izpisNabavaPoDobaviteljuObdobje()), {},
                                             context.settings);
                                   l.trigger(platform::ui::ListAction::Close);
                               },
                           .key = Qt::Key_F5}};
        d.panel = {
            .make = [](ListController&) -> QWidget* {
                auto* w = new QWidget;
                auto* column = new QVBoxLayout(w);
                column->setContentsMargins(0, 0, 0, 0);
                auto* top = new QHBoxLayout;
                auto* bottom = new QHBoxLayout;
                column->addLayout(top);
                column->addLayout(bottom);
                // Makes a read-only field whose object name is the key of the value it shows;
                // refresh finds it again by that name.
                auto shown = [w](QHBoxLayout* row, const QString& name, const QString& tip, int stretch) {
                    auto* e = new QLineEdit(w);
                    e->setObjectName(name);
                    e->setReadOnly(true);
                    e->setFocusPolicy(Qt::NoFocus);
                    e->setToolTip(tip);
                    e->setStyleSheet(QStringLiteral("background: #d4d4d4"));
                    row->addWidget(e, stretch);
                };
                top->addWidget(new QLabel(QStringLiteral("Obdobje :"), w));
                shown(top, purchasekey::OdDatuma, QStringLiteral("Začetni datum"), 0);
                shown(top, purchasekey::DoDatuma, QStringLiteral("Končni datum"), 0);
                shown(top, purchasekey::OdSifreStranke, QStringLiteral("Šifra partnerja"), 0);
                shown(top, kSupplierName, QStringLiteral("Prvi del 40 mestnega naziva partnerja"), 1);
                bottom->addStretch();
                bottom->addWidget(new QLabel(QStringLiteral("Skupaj:"), w));
                for (const char* name : {"LOC:NETOSKUPAJ", "LOC:DDVSKUPAJ", "LOC:VREDNOSTSKUPAJ"}) {
                    auto* l = new QLabel(w);
                    l->setObjectName(QString::fromUtf8(name));
                    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                    l->setMinimumWidth(110);
                    bottom->addWidget(l);
                }
                return w;
            },
            .refresh =
                [](QWidget* w, ListController& l) {
                    const QVariantMap& v = l.context().values;
                    const Picture date = Picture::parse(u"@D06.B");
                    // Fills a field by its object name and passes over a name that has no field.
                    auto set = [w](const QString& name, const QString& text) {
                        if (auto* e = w->findChild<QLineEdit*>(name))
                            e->setText(text);
                    };
                    set(purchasekey::OdDatuma, date.format(v.value(purchasekey::OdDatuma).toLongLong()).trimmed());
                    set(purchasekey::DoDatuma, date.format(v.value(purchasekey::DoDatuma).toLongLong()).trimmed());
                    set(purchasekey::OdSifreStranke,
                        Picture::parse(u"@n_8B").format(v.value(purchasekey::OdSifreStranke).toLongLong()).trimmed());
                    set(kSupplierName, v.value(kSupplierName).toString());
                    // Summed again at each load of the list.
                    const PurchaseTotals t = supplierListTotals(l.context());
                    const Picture sum = Picture::parse(u"@n-17`2");
                    // The three sum labels are used without a test, so their names here must match
                    // those given in make exactly.
                    w->findChild<QLabel*>(QStringLiteral("LOC:NETOSKUPAJ"))->setText(sum.format(t.net).trimmed());
                    w->findChild<QLabel*>(QStringLiteral("LOC:DDVSKUPAJ"))
                        ->setText(Picture::parse(u"@n-15`2").format(t.vat).trimmed());
                    w->findChild<QLabel*>(QStringLiteral("LOC:VREDNOSTSKUPAJ"))->setText(sum.format(t.gross).trimmed());
                }};
        d.keepsPosition = true;
        return d;
    }();
    return list;
}

// Prepares the supplier's rows under a progress window and opens the list once they are complete.
// It expects the supplier, the period and the document context in the context values already.
void pregledPoDobavitelju(WindowContext& context)
{
    // Remembered before the preparation starts, so the menu proposes this supplier again even if
    // the run is cancelled or fails.
    lastSupplier() = static_cast<std::uint32_t>(context.values.value(purchasekey::OdSifreStranke).toUInt());
    ProcessProcedure prep = procesPripravaPregledPoDobavitelju();
    QPointer<QWidget> window(context.window);
    runWithProgress(
        context,
        {.procedure = prep.procedure,
         .texts = prep.progress,
         .values = context.values,
         .reads = prep.reads,
         .endsWithWindow = false},
        std::move(prep.run), [window, &context](PassOutcome outcome) {
            // An empty pointer can mean that the window closed during the run or that there was
            // none to begin with. The run goes on without a window only if the context has none
            // now either; otherwise the outcome is dropped.
            if (!window && context.window)
                return;
            // Cancelling gets its own notice, then falls to the next test, which opens no list for
            // it.
            if (outcome == PassOutcome::Cancelled)
                platform::showMessage(kNoticeTitle.toString(), kCancelledReportText.toString(),
                                      platform::MessageIcon::Warning, {QStringLiteral("OK")}, 1, context.window);
            if (outcome != PassOutcome::Completed)
                return;  // no list; a failure was shown by the file layer
            const auto supplier =
                partnerOf(context.data(), context.values.value(purchasekey::OdSifreStranke).toLongLong());
            // Set before the list opens, because the panel reads the name from the values at its
            // refresh. A supplier that is not found gives an empty name.
            context.values[kSupplierName] = supplier ? platform::clipped(supplier->text(u"NAZIV")) : QString();
            platform::ui::openList(browsePregledPoDobaviteljuList(), context, Request::None, {});
        });
}

// --- the menu ---------------------------------------------------------------------------------

namespace {

// Offers the two reviews and stays the owner window for what they open. While it is alive it has a
// ticket from the context and stands in as context_.window; release gives both back.
class PurchaseReportsMenu : public QDialog {
public:
    PurchaseReportsMenu(WindowContext& context, QWidget* parent)
        : QDialog(parent), context_(context), document_(shell::DocumentContext::from(context.values))
    {
        setObjectName(kPurchaseReportsProcedure);
        setWindowTitle(QStringLiteral(" IZPISI DOKUMENTOV NABAVE"));
        auto* column = new QVBoxLayout(this);
        auto* group = new QGroupBox(QStringLiteral(" IZBIRA "), this);
        auto* choices = new QVBoxLayout(group);
        column->addWidget(group);
        auto add = [this](QBoxLayout* to, const QString& caption) {
            auto* b = new QPushButton(caption, this);
            b->setObjectName(caption);
            // In a QDialog push buttons are auto-default, so Enter could otherwise start a review
            // from whichever button is the default at that moment.
            b->setAutoDefault(false);
            to->addWidget(b);
            return b;
        };
        connect(add(choices, QStringLiteral("Nabava in DDV v obdobju")), &QPushButton::clicked, this,
                [this] { open(oknoNabavaObdobjeOptions()); });
        connect(add(choices, QStringLiteral("Pregled po dobavitelju")), &QPushButton::clicked, this, [this] {
            // Set before open, which fills in only the document context and the period. Before the
            // first supplier review the proposal is 0.
            context_.values[purchasekey::OdSifreStranke] = qlonglong{lastSupplier()};
            open(oknoPregledPoDobaviteljuOptions());
        });
        connect(add(column, QStringLiteral("Prekliči")), &QPushButton::clicked, this, &QDialog::reject);
        setMinimumWidth(320);
        // Lets the context close the menu. QDialog::reject leads to done, so this way out also
        // stores the placement and releases the window.
        ticket_ = context_.windowOpened([this] { QDialog::reject(); });
        if (context_.settings)
            platform::ui::restoreWindowPlacement(*this, *context_.settings, kPurchaseReportsProcedure,
                                                 platform::ui::Sizing::Resizable);
        // What the menu opens (option windows, the supplier list, progress and previews)
        // belongs to it while it is open.
        caller_ = std::exchange(context_.window, this);
    }
    ~PurchaseReportsMenu() override { release(); }

    // The placement is stored before release, which sets the ticket to 0. A nonzero ticket thus
    // also means that the menu has not been closed yet, and a second call stores nothing.
    void done(int result) override
    {
        if (ticket_ && context_.settings)
            platform::ui::storeWindowPlacement(*this, *context_.settings, kPurchaseReportsProcedure,
                                               platform::ui::Sizing::Resizable);
        release();
        QDialog::done(result);
    }

private:
    // Runs from done and again from the destructor, which also covers a menu deleted without done.
    // The ticket is swapped for 0 and the window is put back only while it is still this one, so
    // the second call changes nothing.
    void release()
    {
        if (ticket_)
            context_.windowClosed(std::exchange(ticket_, 0));
        if (context_.window == this)
            context_.window = caller_;
    }

    // The option window with the menu's document context and the shared period proposal.
    void open(OptionWindowDeclaration declaration)
    {
        // Written afresh at every opening from the copy made when the menu was built, since the
        // context values are shared with the windows opened from here.
        document_.copyInto(context_.values);
        const shell::Globals& g = shell::globals();
        context_.values[purchasekey::OdDatuma] = qlonglong{g.OdDatuma};
        context_.values[purchasekey::DoDatuma] = qlonglong{g.DoDatuma};
        QPointer<PurchaseReportsMenu> self(this);
        openOptionWindow(context_, std::move(declaration), [self](Response r) {
            // The chosen period goes back to the globals only after a completed option window, and
            // both reviews then propose it. A cancelled window leaves the earlier proposal in
            // place.
            if (!self || r != Response::Completed)
                return;
            shell::Globals& shared = shell::globals();
            shared.OdDatuma = dayOf(self->context_.values, purchasekey::OdDatuma);
            shared.DoDatuma = dayOf(self->context_.values, purchasekey::DoDatuma);
        });
    }

    WindowContext& context_;
    // Taken once, at construction; later changes of the context values do not alter which
    // documents the menu's reviews cover.
    const shell::DocumentContext document_;
    QWidget* caller_ = nullptr;
    int ticket_ = 0;
};

}  // namespace

// Opens the menu as a dialog over the context's window and ignores the request. The answer is
// Completed however the menu was closed, so a caller cannot tell from it whether a review was run.
void OknoMenuIzpNabava(WindowContext& context, Request, platform::ui::Continuation done)
{
    platform::openWindowDialog(
        context.window, [&context](QWidget* parent) -> QDialog* { return new PurchaseReportsMenu(context, parent); },
        [done = context.answering(std::move(done))](QDialog*) {
            if (done)
                done(Response::Completed);
        });
}

void installPurchaseReports()
{
    // Makes the menu callable by name. The same name serves as the dialog's object name and as the
    // key for its stored placement, so changing it also loses the placements saved so far.
    shell::installWindowProcedure(kPurchaseReportsProcedure, &OknoMenuIzpNabava);
}

}  // namespace purchasing
