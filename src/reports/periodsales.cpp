/*
 * Turns a date range into a printed invoice list in two steps that share a work table and the
 * run's values. The preparation hands the two days to prepareInvoiceRows, and the print step walks
 * the stored rows with printInvoiceRows, so the preparation has to come first. For each row the
 * print step fills one PrintedRow, customer name included, and adds the figures to the running
 * totals. The layout reads that same PrintedRow by reference when a band prints.
 */
#include "reports/periodsales.h"

#include <map>

#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/report/listframe.h"
#include "reports/salesreportkeys.h"
#include "reports/salesrows.h"
#include "shell/firmheader.h"
#include "shell/recordlookup.h"

namespace reports {

using namespace platform::report;
using platform::data::Value;

namespace {

const QString kProcedure = QStringLiteral("ProcesPriodajaObdobje");
const QString kReport = QStringLiteral("IzpisProdajaObdobje");

QString dateText(platform::DayNumber day)
{
    return platform::Picture::parse(u"@D06.").format(static_cast<long long>(day));
}

// The row being printed. One instance serves the whole run: its contents are replaced for each
// invoice, and the layout's fields look at it only when the band prints.
struct PrintedRow {
    InvoiceRow row;
    QString customer;
};

// The field lambdas keep a reference to `r`, so the caller's PrintedRow has to outlive the
// returned layout. Title and period, in contrast, are fixed when the layout is built.
ReportLayout periodLayout(const shell::FirmHeader& firm, const QString& title, const QString& period,
                          const PrintedRow& r, const InvoiceRowTotals& totals)
{
    const ReportFont bold{.bold = true};
    std::vector<ReportItem> top = shell::firmHeaderItems(firm, title);
    top.push_back(field(0, 23, 120, 5, constantValue(period), QStringLiteral("@s50")));
    ReportLayout l = listReportFrame(std::move(top), PageOrientation::Portrait, 8,
                                     {
                                         text(0, 29, 16, 5, QStringLiteral("Dokument")).right().inFont(bold),
                                         text(20, 29, 20, 5, QStringLiteral("Datum")).inFont(bold),
                                         text(42, 29, 20, 5, QStringLiteral("Valuta")).inFont(bold),
                                         text(64, 29, 70, 5, QStringLiteral("Kupec")).inFont(bold),
                                         text(134, 29, 27, 5, QStringLiteral("Znesek DDV")).right().inFont(bold),
                                         text(163, 29, 27, 5, QStringLiteral("Vrednost")).right().inFont(bold),
                                     },
                                     35);
    // Positions and widths repeat those of the headings above, so a column has to be moved in both
    // places, and in the closing sums for the two amounts. The last column ends at 163 + 27 = 190.
    l.details = {band(QStringLiteral("Racun"), 5,
                      {
                          field(0, 0, 16, 5, [&r] { return Value{r.row.number}; }, QStringLiteral("@n_6")).right(),
                          field(20, 0, 20, 5, [&r] { return Value{std::int64_t{r.row.date}}; },
                                QStringLiteral("@D06.B")),
                          field(42, 0, 20, 5, [&r] { return Value{std::int64_t{r.row.due}}; },
                                QStringLiteral("@D06.B")),
                          field(64, 0, 70, 5, [&r] { return Value{r.customer}; }, QStringLiteral("@s40")),
                          field(134, 0, 27, 5, [&r] { return Value{r.row.figures.vat}; }, QStringLiteral("@N-14`2B"))
                              .right(),
                          field(163, 0, 27, 5, [&r] { return Value{r.row.figures.value}; },
                                QStringLiteral("@N-14`2B"))
                              .right(),
                      })};
    l.closing = {invoiceTotalsBand(64, 40,
                                   {
                                       invoiceSum(134, 27, totals.vat, QStringLiteral("@N-14`2B")),
                                       invoiceSum(163, 27, totals.value, QStringLiteral("@N-14`2B")),
                                   })};
    l.title = title;
    return l;
}

PassOutcome printPeriod(ReportControl& control, const shell::FirmHeader& firm)
{
    platform::data::DataContext& data = control.data();
    const QVariantMap& values = control.values();
    // These locals stay alive for the whole printInvoiceRows call, which the lambdas and the
    // layout rely on.
    PrintedRow r;
    InvoiceRowTotals totals;
    std::map<std::int64_t, QString> names;  // a customer's name is read once per run
    return printInvoiceRows(
        control, {},
        [&] {
            const QString period = QStringLiteral("Obdobje od: ") + dateText(dayOption(values, key::OdDatuma)) +
                                   QStringLiteral(" do: ") + dateText(dayOption(values, key::DoDatuma));
            return periodLayout(firm, values.value(key::NazivIzpisa).toString(), period, r, totals);
        },
        [&](const InvoiceRow& row) {
            r.row = row;
            // try_emplace reports `added` only for the first invoice of a customer. A customer
            // that is not found keeps the empty name put in here, so it is not looked up again
            // either.
            auto [known, added] = names.try_emplace(r.row.partner);
            if (added)
                if (const auto partner =
                        shell::readAside(*data.file(u"SFPARTN"), u"SFPARTN:SIFRAKLJUC",
                                         [&r](platform::data::Record& p) { p.setInteger(u"SIFRA", r.row.partner); }))
                    known->second = platform::clipped(partner->text(u"NAZIV"));
            // Set for every row, found or not; otherwise an invoice with an unknown customer would
            // show the name from the row before.
            r.customer = known->second;
            totals.add(r.row.figures);
        });
}

}  // namespace

ProcessProcedure procesPriodajaObdobje()
{
    return {kProcedure, ProgressTexts::process(QStringLiteral("Priprava izpisa prodaje")),
            [](PassControl& control) {
                // The days are taken from the values when the pass runs, under the same keys that
                // the printed period line uses, so the heading and the selection agree.
                const QVariantMap& v = control.values();
                return prepareInvoiceRows(control, {.by = InvoiceSelection::By::Period,
                                                    .from = dayOption(v, key::OdDatuma),
                                                    .to = dayOption(v, key::DoDatuma)});
            },
            PassReads::OneState};
}

ReportProcedure izpisProdajaObdobje()
{
    ReportProcedure r;
    r.procedure = kReport;
    // The firm's header is read when the procedure is created and travels with the lambda; the
    // print itself does not go back to the globals.
    r.print = [firm = shell::FirmHeader::fromGlobals()](ReportControl& control) { return printPeriod(control, firm); };
    r.workFiles = RunWorkFiles::OwnRun;
    return r;
}

OptionWindowDeclaration oknoProdajaObdobjeOptions()
{
    // `report` and `preparations` are given as functions, not as finished procedures, so the firm
    // header is read when the window asks for the report and not when this declaration is built.
    return {
        .procedure = QStringLiteral("OknoProdajaObdobje"),
        .title = QStringLiteral(" Izpis prodaje za obdobje"),
        .fields = {dateField(key::OdDatuma, QStringLiteral("Od datuma:")),
                   dateField(key::DoDatuma, QStringLiteral("Do datuma:")),
                   reportTitleField(QStringLiteral("Prodaja za obdobje"))},
        .startCaption = QStringLiteral("Tiskaj"),
        .startKey = QKeySequence(),
        .cancelCaption = QStringLiteral("Prekliči - izhod"),
        .report = izpisProdajaObdobje,
        .preparations = [] { return std::vector<ProcessProcedure>{procesPriodajaObdobje()}; },
    };
}

}  // namespace reports
