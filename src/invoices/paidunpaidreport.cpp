/*
 * Prints the lists of paid and unpaid invoices in two passes joined by the work file TmpPrint. The
 * preparation walks RACUNI in the order the chosen report needs, works out each invoice's figures
 * and writes one numbered work row for it. The printing reads only those rows, plus the customer's
 * name for the title, so it depends on the preparation having run first with the same report kind
 * and customer. The option window's host settles the customer, lets the user choose the kind,
 * starts both passes and closes itself when they end.
 */
#include "invoices/paidunpaidreport.h"

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include <QTimer>
#include <QVBoxLayout>

#include "invoices/paymentlist.h"
#include "invoices/payments.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"

namespace invoices {

using platform::report::ItemValue;
using platform::report::OptionField;
using platform::report::OptionOpening;
using platform::report::OptionRun;
using platform::report::OptionWindow;
using platform::report::OptionWindowDeclaration;
using platform::report::PageSetup;
using platform::report::PassControl;
using platform::report::PassOutcome;
using platform::report::PassReads;
using platform::report::ProcessProcedure;
using platform::report::ProgressTexts;
using platform::report::ReportControl;
using platform::report::ReportFont;
using platform::report::ReportItem;
using platform::report::ReportLayout;
using platform::report::ReportProcedure;
using platform::report::ReportWriter;
using platform::report::RunWorkFiles;
using platform::report::TotalReset;
using platform::Decimal;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;
using platform::data::Value;
using platform::ui::Continuation;
using platform::ui::Response;
using platform::ui::WindowContext;

namespace {

const QString kWork = QStringLiteral("TmpPrint");
const QString kWorkKey = QStringLiteral("TMPPRINT:PO_VSEM");
// The sequence is stored as text, and text sorts by character: without leading zeros "10" would
// come before "9".
constexpr int kSequenceDigits = 10;
// Sets both how many rows are held in memory and how many are written in one transaction.
constexpr int kRowsPerBatch = 500;

// What a work row holds (TmpPrint's general-purpose fields).
namespace paidUnpaidWork {
const char16_t* const Sequence = u"SIFRA1";     // the report's order
const char16_t* const SalesType = u"SIFRA2";
const char16_t* const Mark = u"SIFRA3";
// The VREDNOST fields are written as decimals, so codes, document numbers and dates are stored
// that way too. Printing turns them back into whole numbers with rowWhole.
const char16_t* const Kind = u"VREDNOST1";
const char16_t* const Number = u"VREDNOST2";
const char16_t* const Unit = u"VREDNOST3";
const char16_t* const Partner = u"VREDNOST4";
const char16_t* const Date = u"VREDNOST5";
const char16_t* const Due = u"VREDNOST6";
const char16_t* const Value = u"VREDNOST7";
const char16_t* const Paid = u"VREDNOST8";
const char16_t* const Open = u"VREDNOST9";
const char16_t* const LastPayment = u"VREDNOST10";
const char16_t* const DaysLate = u"VREDNOST11";
const char16_t* const Prepayment = u"VREDNOST12";
const char16_t* const Interest = u"VREDNOST13";
const char16_t* const Customer = u"OPIS1";      // LOC:KUPEC, its first 50 characters
const char16_t* const PartnerName = u"OPIS2";   // SFPARTN:NAZIV
}  // namespace paidUnpaidWork

ProgressTexts progressTexts()
{
    ProgressTexts t = ProgressTexts::report();
    t.title = QStringLiteral("Napredovanje ...");
    return t;
}

// LOC:KUPEC: the name in its 40 places, ", ", the post code in its 20, two blanks and
// the town, trailing blanks cut.
QString customerText(const Record& partner)
{
    // Each part is padded and also cut to its width, so the following part starts at a fixed
    // index: the post code at 40 + 2 = 42, the town at 42 + 20 + 2 = 64. A name of 45 characters
    // loses its last five.
    return platform::clipped(partner.text(u"NAZIV").leftJustified(40, u' ', true) + QStringLiteral(", ") +
                             partner.text(u"POSTNASTEVILKA").leftJustified(20, u' ', true) + QStringLiteral("  ") +
                             partner.text(u"KRAJ"));
}

// --- the preparation ----------------------------------------------------------------------

// A work row waiting for its batch's write.
struct PendingRow {
    QString salesType;
    QString mark;
    std::int64_t kind = 0;
    std::int64_t number = 0;
    std::int64_t unit = 0;
    std::int64_t partner = 0;
    std::int64_t date = 0;
    std::int64_t due = 0;
    InvoiceFigures figures;
    // Points into the preparation's customers map. A std::map leaves its entries in place when
    // others are added, so the pointer holds until the batch is written.
    const std::pair<QString, QString>* customer = nullptr;  // LOC:KUPEC and the name
};

// Copies a pending row into the work file's record buffer; adding the record is left to the
// caller. The row's customer pointer must be set by then, as it is followed without a test.
void setWorkRow(Record& w, const PendingRow& p, qint64 sequence)
{
    // The same buffer serves row after row, so what the previous one left is removed first.
    w.clear();
    // Sequence 42 becomes "0000000042".
    w.setText(paidUnpaidWork::Sequence, QString::number(sequence).rightJustified(kSequenceDigits, u'0'));
    w.setText(paidUnpaidWork::SalesType, p.salesType);
    w.setText(paidUnpaidWork::Mark, p.mark);
    w.setDecimal(paidUnpaidWork::Kind, Decimal(p.kind));
    w.setDecimal(paidUnpaidWork::Number, Decimal(p.number));
    w.setDecimal(paidUnpaidWork::Unit, Decimal(p.unit));
    w.setDecimal(paidUnpaidWork::Partner, Decimal(p.partner));
    w.setDecimal(paidUnpaidWork::Date, Decimal(p.date));
    w.setDecimal(paidUnpaidWork::Due, Decimal(p.due));
    w.setDecimal(paidUnpaidWork::Value, p.figures.value);
    w.setDecimal(paidUnpaidWork::Paid, p.figures.paid);
    w.setDecimal(paidUnpaidWork::Open, p.figures.open);
    w.setDecimal(paidUnpaidWork::LastPayment, Decimal(p.figures.lastPayment));
    w.setDecimal(paidUnpaidWork::DaysLate, Decimal(p.figures.daysLate));
    w.setDecimal(paidUnpaidWork::Prepayment, p.figures.prepayment);
    w.setDecimal(paidUnpaidWork::Interest, p.figures.interest);
    w.setText(paidUnpaidWork::Customer, p.customer->first);
    w.setText(paidUnpaidWork::PartnerName, p.customer->second);
}

// Fills the work file. The reports over all invoices walk RACUNI twice, first for the figures and
// then in the report's order for the rows; a single customer's report makes only the second walk,
// limited to that customer. In both walks next() gives Ok for each record and NotFound at the end,
// so another status means that the reading failed.
PassOutcome preparePaidUnpaid(PassControl& control, PaidUnpaidReport report, std::uint32_t customer)
{
    DataContext& data = control.data();
    FileAccess& work = *data.file(kWork);
    FileAccess& racuni = *data.file(u"RACUNI");
    if (work.open() != Status::Ok)
        return PassOutcome::Failed;
    // Emptied before the customer is checked, so that a run without a customer leaves no rows from
    // an earlier one to be printed.
    if (work.emptyFile() != Status::Ok) {
        (void)work.close();
        return PassOutcome::Failed;
    }
    if (report == PaidUnpaidReport::ForCustomer && customer == 0) {
        (void)work.close();
        return PassOutcome::Completed;  // no customer: nothing to print
    }
    const QStringList read = {QStringLiteral("RACUNI"), QStringLiteral("RACPROME"), QStringLiteral("PLRACFIN"),
                              QStringLiteral("SFPARTN")};
    for (const QString& f : read)
        if (data.file(f)->open() != Status::Ok) {
            (void)work.close();
            return PassOutcome::Failed;  // shown by the file layer
        }
    // The results of closing are dropped, because the outcome of the pass is already settled
    // wherever this is called.
    auto closeAll = [&] {
        for (const QString& f : read)
            (void)data.file(f)->close(Report::Quiet);
        (void)work.close(Report::Quiet);
    };
    const bool everyInvoice = report != PaidUnpaidReport::ForCustomer;
    // Only an estimate for the progress display: it is 0 for a single customer or when the count
    // cannot be had. The calls below therefore take the larger of it and the number actually
    // reached.
    const qint64 total = everyInvoice ? racuni.records().value_or(0) : 0;
    // Every invoice's share of the progress: a half for its figures, a half for its row.
    const qint64 steps = everyInvoice ? 2 : 1;
    // Taken once, so that days late and interest are worked out for the same day throughout, even
    // when the pass runs over midnight.
    const platform::DayNumber today = figuresToday();
    Status s = Status::Ok;

    // Over every invoice the figures come first, in the invoices' number order, so that
    // the lines and payments of each kind are read in one pass each (a range read of
    // each invoice's own would cost more than all the rest); a customer's few invoices
    // read theirs one by one below.
    std::unordered_map<std::int64_t, InvoiceFigures> figuresOf;  // by the invoice's row
    qint64 done = 0;
    if (everyInvoice) {
        figuresOf.reserve(std::size_t(total));
        // Lives only in this block, so it is gone before RACUNI is positioned anew for the second
        // walk.
        InvoiceFiguresInOrder figures(data, today);
        racuni.record().clear();
        s = racuni.setToStart(u"RACUNI:STEVILKAKLJUC");
        while (s == Status::Ok && (s = racuni.next()) == Status::Ok) {
            if (control.cancelled()) {
                closeAll();
                return PassOutcome::Cancelled;
            }
            // Kept by row id because the second walk meets the invoices in another order. Should a
            // row come up twice, the later figures replace the earlier ones.
            figuresOf.insert_or_assign(racuni.rowId(), figures.of(racuni.record()));
            ++done;
            // With 1000 invoices, the 250th gives 250 of 2000, and this walk ends at the halfway
            // mark.
            control.progress(done, steps * std::max(total, done));
        }
        // NotFound says that the walk reached the end of the file. Stopping on any other status
        // would leave invoices without figures, so the pass fails.
        if (s != Status::NotFound) {
            closeAll();
            return PassOutcome::Failed;
        }
    }

    racuni.record().clear();
    // The order chosen here becomes the order of the printed report, because the work rows are
    // numbered as the invoices are met.
    if (report == PaidUnpaidReport::ByDate) {
        s = racuni.setToStart(u"RACUNI:DATUMKLJUC");
    } else if (report == PaidUnpaidReport::ByCustomer) {
        s = racuni.setToStart(u"RACUNI:PARTNERKLJUC");
    } else {
        // The customer's code has to be in the buffer before the range is set, since setRange
        // takes the value of its one key field from there.
        racuni.record().setInteger(u"PARTNER", customer);
        s = racuni.setRange(u"RACUNI:PARTNERKLJUC", 1);
    }
    std::map<std::int64_t, std::pair<QString, QString>> customers;  // LOC:KUPEC and the name by code
    // The work rows are written a batch at a time, each in one transaction, once the
    // batch's invoices are read: a read between two writes would go to the store for
    // each row (the rows read ahead are dropped at every write), and a commit per row
    // would cost more than the reads.
    std::vector<PendingRow> pending;
    // Room for a full batch. Clearing the vector keeps its memory, so it is allocated once for the
    // whole pass.
    pending.reserve(kRowsPerBatch);
    qint64 written = 0;
    // Writes the waiting rows in one transaction and empties the list. With no rows waiting, as at
    // the end of exactly 1000 invoices, it just commits an empty transaction.
    const auto writePending = [&] {
        DataContext::Transaction batch(data);
        for (const PendingRow& p : pending) {
            // The count runs on from batch to batch: the first row gets 1, and the first row of
            // the second batch gets 501.
            setWorkRow(work.record(), p, ++written);
            if (work.add() != Status::Ok)
                return false;  // the batch rolls back
        }
        pending.clear();
        return batch.commit();
    };
    while (s == Status::Ok && (s = racuni.next()) == Status::Ok) {
        if (control.cancelled()) {
            closeAll();
            return PassOutcome::Cancelled;
        }
        const Record& r = racuni.record();
        // The row joins the batch first and is then filled in place. The reference is good only
        // until the batch is cleared, so nothing may use it after writePending.
        PendingRow& p = pending.emplace_back();
        // An invoice added after the figures were read (when the pass reads live) reads its own.
        const auto known = everyInvoice ? figuresOf.find(racuni.rowId()) : figuresOf.end();
        // For a single customer figuresOf was never filled, so the end iterator sends each invoice
        // to readInvoiceFigures.
        p.figures = known != figuresOf.end() ? known->second : readInvoiceFigures(data, r, today);
        // A customer's texts are read once per pass (customers have many invoices).
        const std::int64_t code = r.integer(u"PARTNER");
        // Adds an empty pair for a code not met before. If the partner cannot be read the pair
        // stays empty and is still remembered, so the same missing partner is not looked up for
        // each of its invoices.
        auto [texts, added] = customers.try_emplace(code);
        if (added) {
            if (const auto partner = shell::readAside(*data.file(u"SFPARTN"), u"SFPARTN:SIFRAKLJUC",
                                                      [code](Record& c) { c.setInteger(u"SIFRA", code); }))
                texts->second = {customerText(*partner), partner->text(u"NAZIV")};
        }
        p.customer = &texts->second;
        p.salesType = r.text(u"VRSTAPRODAJE");
        p.mark = r.text(u"OZNAKADOKUMENTA");
        p.kind = r.integer(u"VRSTAPROMETA");
        p.number = r.integer(u"STEVILKADOKUMENTA");
        p.unit = r.integer(u"ENOTA");
        p.partner = code;
        p.date = r.integer(u"DATUMDOKUMENTA");
        p.due = r.integer(u"DATUMVALUTE");
        // Rows written and rows waiting together, so the count goes on evenly when a batch is
        // written: after 500 rows in the file, the next invoice gives 500 + 1.
        const qint64 rows = written + qint64(pending.size());
        // Over all invoices, done is the first walk's count: with 1000 of them the first row
        // reports 1001 of 2000. For one customer done and total are 0, so the bar shows 1 of 1,
        // then 2 of 2.
        control.progress(done + rows, steps * std::max(total, rows));
        // The size is tested after each added row, so it meets the limit exactly and cannot pass
        // it.
        if (pending.size() == std::size_t(kRowsPerBatch) && !writePending()) {
            closeAll();
            return PassOutcome::Failed;
        }
    }
    // The last, partly filled batch is written only when the walk reached its end. With 1234
    // invoices the loop writes two batches of 500, and the remaining 234 go out here.
    const bool completed = s == Status::NotFound && writePending();
    closeAll();
    return completed ? PassOutcome::Completed : PassOutcome::Failed;
}

// --- the report --------------------------------------------------------------------------------

// The values of the row being printed.
struct PaidUnpaidRow {
    // Refers to the work file's own record buffer and holds no copy, so after each next() the same
    // object gives the new row's values.
    const Record* work = nullptr;
    Value get(const char16_t* field) const { return work->value(field); }
    std::int64_t whole(const char16_t* field) const { return work->decimal(field).toInt64(); }
};

// Makes an item that reads the field when it is printed, not when the layout is built. It keeps a
// reference to the row object, which must therefore outlive the layout's use.
ItemValue rowValue(const PaidUnpaidRow& r, const char16_t* field)
{
    return [&r, field] { return r.get(field); };
}

// For numbers, dates and day counts, which the work row holds as decimals while their pictures are
// given whole numbers.
ItemValue rowWhole(const PaidUnpaidRow& r, const char16_t* field)
{
    return [&r, field] { return Value{r.whole(field)}; };
}

// Builds the page for all three kinds of report from the same columns. Only the report by date
// needs the customer on each line: by customer the name heads its group, and for one customer it
// stands in the page header.
ReportLayout paidUnpaidLayout(PaidUnpaidReport report, const PaidUnpaidRow& r, const QString& customerName)
{
    using namespace platform::report;
    const bool byDate = report == PaidUnpaidReport::ByDate;
    const ReportFont bold{.family = QStringLiteral("Liberation Sans"), .points = 8, .bold = true};
    ReportLayout l;
    l.page = PageSetup::a4();
    l.page.header = QPointF(5, 10);
    // The header starts at 10 and its band is 23 high, so the body begins at 33. It reaches down
    // to 277, where the footer starts; changing one of these means changing the others.
    l.page.body = QRectF(5, 33, 198, 277 - 33);
    l.page.footer = QPointF(5, 277);
    l.font = ReportFont{.family = QStringLiteral("Liberation Sans"), .points = 8};
    const QString money = QStringLiteral("@n-14`2");
    const QString moneyB = QStringLiteral("@n-14`2B");

    // Columns: number and date, (customer), value, paid, due, payment date, days late.
    const double xValue = byDate ? 96 : 64;
    // Amounts are 24 wide, which sets the nearest place for this column: by date the value ends at
    // 96 + 24 = 120, otherwise at 64 + 24 = 88. By date the values themselves start at 96 because
    // the customer's field takes 35 to 95.
    const double xPaid = byDate ? 122 : 92;
    const double xDue = byDate ? 150 : 122;
    const double xPaidOn = byDate ? 166 : 140;
    const double xLate = byDate ? 182 : 158;

    std::vector<ReportItem> header;
    l.title = report == PaidUnpaidReport::ByDate     ? QStringLiteral("EVIDENCA PLAČANIH IN NEPLAČANIH RAČUNOV PO DATUMU RAČUNOV")
              : report == PaidUnpaidReport::ByCustomer ? QStringLiteral("EVIDENCA PLAČANIH IN NEPLAČANIH RAČUNOV PO KUPCIH")
                                                     : QStringLiteral("EVIDENCA PLAČANIH IN NEPLAČANIH RAČUNOV");
    // The title goes into the header before the customer's name is added to it below, so the
    // printed heading stays short and the name gets a field of its own.
    header.push_back(text(0, 0, 198, 6, l.title).centred().inFont({.points = 11, .bold = true}));
    if (report == PaidUnpaidReport::ForCustomer) {
        l.title += QStringLiteral(" ZA KUPCA: ") + customerName.trimmed();
        header.push_back(text(40, 7, 25, 5, QStringLiteral("ZA KUPCA:")).inFont(bold));
        header.push_back(field(66, 7, 90, 5, constantValue(customerName), QStringLiteral("@s40")).inFont(bold));
    }
    // Centred over the payment columns, from the paid amount to 16 past the start of the days
    // late: by date 182 + 16 - 122 = 76 wide, otherwise 158 + 16 - 92 = 82. The two short lines
    // fill the space on either side of the word.
    header.push_back(text(xPaid, 12, xLate + 16 - xPaid, 4, QStringLiteral("PLAČILA")).centred().inFont(bold));
    header.push_back(line(xPaid, 14, xPaid + 20, 14));
    header.push_back(line(xLate - 4, 14, xLate + 16, 14));
    header.push_back(
        text(0, 17, 34, 5, byDate ? QStringLiteral("Štev. in datum računa") : QStringLiteral("Številka in datum računa"))
            .inFont(bold));
    if (byDate)
        header.push_back(text(35, 17, 50, 5, QStringLiteral("Kupec")).inFont(bold));
    header.push_back(text(xValue, 17, 24, 5, QStringLiteral("Znesek računa")).right().inFont(bold));
    header.push_back(text(xPaid, 17, 24, 5, QStringLiteral("Znesek")).right().inFont(bold));
    header.push_back(text(xDue, 17, 15, 5, QStringLiteral("Valuta")).inFont(bold));
    header.push_back(text(xPaidOn, 17, 15, 5, QStringLiteral("Datum")).inFont(bold));
    header.push_back(text(xLate, 17, 14, 5, QStringLiteral("Zamuda")).right().inFont(bold));
    header.push_back(line(0, 22.5, 198, 22.5));
    l.pageHeader = band(QStringLiteral("Glava"), 23, std::move(header));

    std::vector<ReportItem> detail = {
        field(0, 0, 16, 4.5, rowWhole(r, paidUnpaidWork::Number), QStringLiteral("@n_7~.~")).right(),
        field(18, 0, 16, 4.5, rowWhole(r, paidUnpaidWork::Date), QStringLiteral("@d05.b")),
        field(xValue, 0, 24, 4.5, rowValue(r, paidUnpaidWork::Value), moneyB).right(),
        field(xPaid, 0, 24, 4.5, rowValue(r, paidUnpaidWork::Paid), moneyB).right(),
        field(xDue, 0, 15, 4.5, rowWhole(r, paidUnpaidWork::Due), QStringLiteral("@d5.B")),
        field(xPaidOn, 0, 15, 4.5, rowWhole(r, paidUnpaidWork::LastPayment), QStringLiteral("@d5.B")),
        field(xLate, 0, 14, 4.5, rowWhole(r, paidUnpaidWork::DaysLate), QStringLiteral("@n4B")).right(),
    };
    if (byDate)
        detail.push_back(field(35, 0, 60, 4.5, rowValue(r, paidUnpaidWork::Customer), QStringLiteral("@s40")));
    l.details = {band(QStringLiteral("Racun"), 4.5, std::move(detail))};

    // Warehouse footer: the running totals of every invoice printed so far.
    const auto running = [](double x, double y, ItemValue v, const QString& picture) {
        // Never reset, so each footer adds to the one before: warehouses with 100 and then 50
        // print 100 and 150.
        return total(x, y, 24, 4.5, std::move(v), picture).right().resetOn(TotalReset::Never);
    };
    std::vector<ReportItem> unitFooter = {
        line(0, 0.5, 198, 0.5),
        text(0, 1, byDate ? 94 : 62, 4.5,
             byDate ? QStringLiteral("SKUPAJ znesek računov, plačil in odprtega:")
                    : QStringLiteral("Skupaj znesek računov in plačil:")),
        running(xValue, 1, rowValue(r, paidUnpaidWork::Value), money),
        running(xPaid, 1, rowValue(r, paidUnpaidWork::Paid), money),
        text(xDue, 1, 18, 4.5, QStringLiteral("Neplačano:")),
        running(xLate - 10, 1, rowValue(r, paidUnpaidWork::Open), money),
        text(0, 6, 30, 4.5, QStringLiteral("Zamudne obresti:")),
        running(30, 6, rowValue(r, paidUnpaidWork::Interest), money),
        text(60, 6, 25, 4.5, QStringLiteral("Predplačila:")),
        running(84, 6, rowValue(r, paidUnpaidWork::Prepayment), money),
    };
    l.groups.push_back(group(QStringLiteral("Skladisce"), rowValue(r, paidUnpaidWork::Unit))
                           .withFooter(band(QStringLiteral("NogaSkladisca"), 12, std::move(unitFooter))));
    // The group needs a customer's rows to follow one another, which the walk by PARTNERKLJUC
    // gives. By date they would be scattered, and the group would break again and again.
    if (report == PaidUnpaidReport::ByCustomer) {
        l.groups.push_back(
            group(QStringLiteral("Kupec"), rowValue(r, paidUnpaidWork::Partner))
                .withHeader(band(
                    QStringLiteral("GlavaKupca"), 7,
                    {field(0, 1, 100, 5, rowValue(r, paidUnpaidWork::PartnerName), QStringLiteral("@s40")).inFont(bold),
                     line(0, 6.5, 198, 6.5)}))
                .withFooter(band(QStringLiteral("NogaKupca"), 7,
                                 {line(0, 0.5, 198, 0.5),
                                  text(0, 1, 62, 4.5, QStringLiteral("SKUPAJ znesek računov, plačil in odprto:")),
                                  total(xValue, 1, 24, 4.5, rowValue(r, paidUnpaidWork::Value), money).right(),
                                  total(xPaid, 1, 24, 4.5, rowValue(r, paidUnpaidWork::Paid), money).right(),
                                  total(xLate - 10, 1, 24, 4.5, rowValue(r, paidUnpaidWork::Open), money).right()})));
    }
    l.pageFooter = band(QStringLiteral("Noga"), 6, {text(170, 1, 10, 4.5, QStringLiteral("Stran:")),
                                                   plainPageNumber(180, 1, 18, 4.5)});
    return l;
}

// Prints one detail line for each work row, in the order of the work file's key. An empty work
// file is no failure: the loop ends with NotFound and the report completes without lines.
PassOutcome printPaidUnpaid(ReportControl& control, PaidUnpaidReport report, std::uint32_t customer)
{
    DataContext& data = control.data();
    FileAccess& work = *data.file(kWork);
    if (work.open() != Status::Ok)
        return PassOutcome::Failed;
    // Stays empty when the partner cannot be read; the report is printed all the same.
    QString customerName;
    if (report == PaidUnpaidReport::ForCustomer)
        if (const auto partner = shell::readAside(*data.file(u"SFPARTN"), u"SFPARTN:SIFRAKLJUC",
                                                  [customer](Record& p) { p.setInteger(u"SIFRA", customer); }))
            customerName = partner->text(u"NAZIV");
    // Declared before the layout is made and alive until after finish(), because the layout's
    // items refer to it.
    PaidUnpaidRow r{&work.record()};
    ReportWriter& writer = control.begin(paidUnpaidLayout(report, r, customerName));
    const qint64 total = work.records().value_or(0);
    qint64 done = 0;
    Status s = work.setToStart(kWorkKey);
    while (s == Status::Ok && (s = work.next()) == Status::Ok) {
        if (control.cancelled()) {
            (void)work.close();
            return PassOutcome::Cancelled;
        }
        // The name must be that of the detail band in paidUnpaidLayout.
        writer.print(u"Racun");
        control.progress(++done, total);
    }
    // Finished before the work file is closed, as the layout's items still point to its record.
    // This also runs after a failed read, and the pass then still returns Failed.
    writer.finish();
    (void)work.close();
    return s == Status::NotFound ? PassOutcome::Completed : PassOutcome::Failed;
}

}  // namespace

// The name is shared by the preparation and the printing of one kind of report. A single
// customer's report takes the last return, as would a value outside the enumeration.
QString paidUnpaidProcedure(PaidUnpaidReport report)
{
    switch (report) {
    case PaidUnpaidReport::ByDate: return QStringLiteral("IzpisPlacilRacunovPoDatumu");
    case PaidUnpaidReport::ByCustomer: return QStringLiteral("IzpisPlacilRacunovPoKupcu");
    case PaidUnpaidReport::ForCustomer: break;
    }
    return QStringLiteral("IzpisPlacilRacunovZaKupca");
}

ProcessProcedure paidUnpaidPreparation(PaidUnpaidReport report, std::uint32_t customer)
{
    // It sums every invoice's lines and payments: one state, whatever others post meanwhile.
    return {paidUnpaidProcedure(report), progressTexts(),
            [report, customer](PassControl& control) { return preparePaidUnpaid(control, report, customer); },
            PassReads::OneState};
}

// Prints what paidUnpaidPreparation left in the work file, so both must be given the same report
// and customer. The two are captured by value because print runs after this function has returned.
ReportProcedure paidUnpaidReport(PaidUnpaidReport report, std::uint32_t customer)
{
    ReportProcedure r;
    r.procedure = paidUnpaidProcedure(report);
    r.progress = progressTexts();
    r.print = [report, customer](ReportControl& control) { return printPaidUnpaid(control, report, customer); };
    r.workFiles = RunWorkFiles::OwnRun;
    return r;
}

// Hands the preparation and the report to the platform together, and tidies up when they end. The
// chosen customer is cleared before the caller's continuation runs and whatever the response was;
// the continuation may be empty.
void runPaidUnpaidReport(WindowContext& context, PaidUnpaidReport report, std::uint32_t customer, Continuation done)
{
    platform::report::runReport(
        context, {paidUnpaidPreparation(report, customer)}, paidUnpaidReport(report, customer),
        [report, customer, done = std::move(done)](Response r) {
            // Cleared only while it still names the customer printed: a partner
            // picked in another window meanwhile stays chosen.
            shell::Globals& g = shell::globals();
            if (report == PaidUnpaidReport::ForCustomer && g.SifraIzbranegaPartnerja == customer)
                g.SifraIzbranegaPartnerja = 0;
            if (done)
                done(r);
        },
        context.settings);
}

// --- the option window -----------------------------------------------------------------------------

namespace {

// Opens on the single customer's report when a customer is known, otherwise on the one by
// customer. The choices carry the enumeration's numbers, which the host turns back into a report
// kind after the window closes.
OptionWindowDeclaration optionsFor(std::uint32_t customer)
{
    OptionField choice = platform::report::choiceField(
        paidunpaid::kIzbor, QStringLiteral(" NAČIN IZPISA "),
        {{QStringLiteral("  PO DATUMU"), int(PaidUnpaidReport::ByDate)},
         {QStringLiteral(" PO KUPCIH"), int(PaidUnpaidReport::ByCustomer)},
         {QStringLiteral(" ZA IZBRANEGA KUPCA"), int(PaidUnpaidReport::ForCustomer)}},
        customer != 0 ? int(PaidUnpaidReport::ForCustomer) : int(PaidUnpaidReport::ByCustomer));
    choice.opening = OptionOpening::Initial;
    choice.tip = QStringLiteral("Po datumih ali po kupcih");
    return {
        .procedure = paidunpaid::kOptionProcedure,
        .title = paidunpaid::kTitle,
        .fields = {choice},
        .startCaption = QStringLiteral("   IZPIS   [F5]"),
        .cancelCaption = QStringLiteral("Prekliči - izhod"),
        .sizing = platform::ui::Sizing::Fixed,
        .run = OptionRun::AfterClosing,
        .report = [] { return ReportProcedure{}; },  // started by the window's host
    };
}

}  // namespace

// Hosts the option window as a plain child widget. The customer is settled and put into the
// context's values before the options are built, since the choice they open with depends on it.
OknoIzpisPlacilRacunovHost::OknoIzpisPlacilRacunovHost(WindowContext& context, QWidget* parent)
    : QWidget(parent), context_(context)
{
    // A window already set by the caller is kept; the host names itself only where there is none.
    if (!context.window)
        context.window = this;
    setWindowTitle(paidunpaid::kTitle);
    const std::uint32_t filter = context.values.value(paymentlist::kFilterCustomer).toUInt();
    // The payment list's filter comes before the partner chosen in the shell: filter 17 with
    // partner 5 gives 17, while a filter of 0 or none gives 5. If both are 0, no customer is
    // chosen.
    customer_ = filter != 0 ? filter : shell::globals().SifraIzbranegaPartnerja;
    context.values[paidunpaid::kCustomer] = uint{customer_};
    auto* layout = new QVBoxLayout(this);
    options_ = new OptionWindow(context, optionsFor(customer_), this);
    // A dialog is a window of its own even with a parent. This flag makes it an ordinary child
    // that the layout can place.
    options_->setWindowFlags(Qt::Widget);
    layout->addWidget(options_, 0, Qt::AlignTop | Qt::AlignLeft);
    // Cancelling ends the host at once. After acceptance the host stays until the report is over,
    // because the report runs with the host's context.
    QObject::connect(options_, &QDialog::finished, this, [this](int result) {
        if (result != QDialog::Accepted) {
            ended();
            return;
        }
        // A missing or unreadable choice converts to 0 and becomes 1, and 7 would become 3, so the
        // cast gets a number from 1 to 3.
        const auto report =
            static_cast<PaidUnpaidReport>(std::clamp(context_.values.value(paidunpaid::kIzbor).toInt(), 1, 3));
        runPaidUnpaidReport(context_, report, customer_, [this](Response) { ended(); });
    });
}

void OknoIzpisPlacilRacunovHost::ended()
{
    // Inside an MDI area the surrounding subwindow is closed, otherwise the host itself.
    QWidget* w = parentWidget() && parentWidget()->inherits("QMdiSubWindow") ? parentWidget() : this;
    // The close waits for the event loop, so the option window's finished signal, from which this
    // may be called, has returned first. With w as the timer's context, nothing happens if w is
    // destroyed in the meantime.
    QTimer::singleShot(0, w, [w] { w->close(); });
}

QWidget* startOknoIzpisPlacilRacunov(WindowContext& context) { return new OknoIzpisPlacilRacunovHost(context); }

void installPaidUnpaidReports()
{
    // Ties the option window's procedure name to the function that creates the host, so this has
    // to run before the shell is asked to start that procedure.
    shell::installEntryProcedure(paidunpaid::kOptionProcedure, &startOknoIzpisPlacilRacunov);
}

}  // namespace invoices
