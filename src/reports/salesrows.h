#pragma once
// The rows of the invoice reports of the sales-report menu: one row per invoice, its
// figures summed in memory from its lines (invoicerowfigures.h), written into the
// run's private work table (TmpPrint), which the report (and the overview's list)
// then read.
//
// A work row (TmpPrint's general-purpose fields):
//   SIFRA1  the invoice number, zero-padded to 10 digits (so the key orders numbers
//           as numbers: 9 before 10)
//   SIFRA2  the invoice date, a day number zero-padded to 7 digits
//   SIFRA3  the warehouse (RACUNI:ENOTA), zero-padded to 5 digits
//   SIFRA4  the due date, zero-padded like the date
//   SIFRA5  the sales type, mark and kind ("VF51"): two invoices never share a row
//   VREDNOST1 net, VREDNOST2 VAT, VREDNOST3 value (gross), VREDNOST4 quantity
//   VREDNOST5 due date, VREDNOST6 invoice number, VREDNOST7 date, VREDNOST8 warehouse,
//   VREDNOST10 the invoice's partner.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "platform/core/dates.h"
#include "platform/report/layout.h"
#include "platform/report/pass.h"
#include "platform/report/reportrun.h"
#include "reports/invoicerowfigures.h"

namespace platform::data {
class Record;
}

namespace reports {

inline const QString kWorkFile = QStringLiteral("TmpPrint");
inline const QString kWorkKey = QStringLiteral("TMPPRINT:PO_VSEM");

// What a preparation selects.
struct InvoiceSelection {
    enum class By : std::uint8_t {
        Period,    // wholesale invoices ("V") of the period, every kind and warehouse, by RACUNI:DATUMKLJUC
        Customer,  // the customer's invoices of the period and kind, any sales type and mark, in the
                   // order of RACUNI:PARTNERKLJUC (sales type, mark, kind, warehouse, the latest first)
    };
    By by = By::Period;
    platform::DayNumber from = platform::kNoDate;
    platform::DayNumber to = platform::kNoDate;
    std::uint32_t customer = 0;  // Customer
    std::uint16_t kind = 0;      // Customer: RACUNI:VRSTAPROMETA
};

// A work row as read back.
struct InvoiceRow {
    std::int64_t number = 0;
    platform::DayNumber date = platform::kNoDate;
    platform::DayNumber due = platform::kNoDate;
    std::uint16_t unit = 0;
    std::int64_t partner = 0;
    InvoiceRowFigures figures;

    static InvoiceRow of(const platform::data::Record& work);
};

// Empties the pass's TmpPrint and fills it with the selected invoices. A failed read
// or add ends the pass as failed (the file layer has shown its message); what was
// written is rolled back. `totals`, when given, gets the sums of the rows written.
platform::report::PassOutcome prepareInvoiceRows(platform::report::PassControl& control,
                                                 const InvoiceSelection& selection, InvoiceRowTotals* totals = nullptr);

// The report of the run's work rows (TmpPrint): the work file opened, the layout begun
// (`layout`), each row in the order of `key` (empty: as written) handed to `each` and
// printed as band `band`, the report finished. A cancel ends it as cancelled, a failed
// read as failed.
platform::report::PassOutcome printWorkRows(platform::report::ReportControl& control, QStringView key, QStringView band,
                                            const std::function<platform::report::ReportLayout()>& layout,
                                            const std::function<void(const platform::data::Record&)>& each);
// The same of invoice rows, as band "Racun".
platform::report::PassOutcome printInvoiceRows(platform::report::ReportControl& control, QStringView key,
                                               const std::function<platform::report::ReportLayout()>& layout,
                                               const std::function<void(const InvoiceRow&)>& each);

// The closing band "Skupaj" of an invoice-row print (upright, 190 mm): a line, the
// caption "Skupaj:" at `captionX`, `captionWidth` wide, and the sums, each made by
// invoiceSum: bold, to the right, read when the band prints.
platform::report::Band invoiceTotalsBand(double captionX, double captionWidth,
                                         std::vector<platform::report::ReportItem> sums);
platform::report::ReportItem invoiceSum(double x, double width, const platform::Decimal& sum, const QString& picture);

}  // namespace reports
