#pragma once
// Invoice payments (PLRACFIN) and the figures of an invoice: what it is worth, what has
// been paid on it, what is still open, when it was last paid and how many days late.
// One definition serves the payments list, the payment form's proposal, the list's
// totals and the paid and unpaid invoice reports, so that they always agree.
//
// - Value: the invoice's gross total as the invoice prints it (amounts.h: every line
//   of the invoice, whatever its warehouse, each VAT group kept to 2 places). The
//   header's discount and costs and reverse-charge VAT are in no total.
// - Paid: the sum of the invoice's payments, each with its sign (a credit note "D"
//   counts like any other payment; a negative payment is a refund).
// - Open: value − paid − prepayment + late interest; exact, so an invoice paid to the
//   cent of its printed total is open 0, and an overpaid one is open below 0.
// - Last payment: the date of the latest payment (payments in date order), 0 without
//   one. Days late: of the latest payment, the days it came after the due date (0 when
//   on time); without any payment, the days today is after the due date. An invoice
//   without a due date is never late.
//
// Payments are found by the invoice's whole identity (sales type, mark, kind,
// number): two invoices of the same number in other kinds never share them.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <QString>

#include "invoices/amounts.h"
#include "invoices/invoicerecords.h"
#include "platform/core/dates.h"

namespace platform::data {
class DataContext;
class Record;
}  // namespace platform::data

namespace invoices {

// Today as the figures count days late: the workstation's date, unless fixed (tests
// fix it; an empty value gives the workstation's date back).
platform::DayNumber figuresToday();
void fixFiguresToday(std::optional<platform::DayNumber> day);

// A payment as the figures see it.
struct PaymentLine {
    Decimal amount;               // ZNESEKPLACILA, with its sign
    platform::DayNumber date = 0; // DATUMPLACILA
};

// What the figures read of the invoice's header.
struct InvoiceTerms {
    Decimal prepayment;          // PREDPLACILO
    Decimal interest;            // ZAMUDNEOBRESTI
    platform::DayNumber due = 0; // DATUMVALUTE
    static InvoiceTerms of(const platform::data::Record& header);
};

struct InvoiceFigures {
    Decimal value;       // the printed gross total, 2 places
    Decimal net;         // its net total, 2 places (the lines' "SKUPAJ:")
    int lines = 0;
    Decimal paid;
    Decimal prepayment;
    Decimal interest;
    Decimal open;        // value − paid − prepayment + interest
    platform::DayNumber lastPayment = 0;
    int daysLate = 0;
    int payments = 0;

    friend bool operator==(const InvoiceFigures&, const InvoiceFigures&) = default;
};

// What an invoice's lines give its figures, and what its payments in date order give.
struct LineSums {
    Decimal value;  // the printed gross total
    Decimal net;
    int lines = 0;
    static LineSums of(std::span<const AmountLine> lines);
};
struct PaymentSums {
    Decimal paid;
    platform::DayNumber last = 0;  // the latest payment's date
    int payments = 0;
    static PaymentSums of(std::span<const PaymentLine> payments);
};

// The figures from the invoice's lines and its payments in date order.
InvoiceFigures invoiceFigures(std::span<const AmountLine> lines, std::span<const PaymentLine> payments,
                              const InvoiceTerms& terms, platform::DayNumber today);
InvoiceFigures invoiceFigures(const LineSums& lines, const PaymentSums& payments, const InvoiceTerms& terms,
                              platform::DayNumber today);

// The figures of the invoice whose header is `header`, its lines and payments read in
// `data` (RACPROME and PLRACFIN; their buffers and positions are left as they were).
InvoiceFigures readInvoiceFigures(platform::data::DataContext& data, const platform::data::Record& header,
                                  platform::DayNumber today);

// Every payment of invoice `id` in date order, as stored in `data`.
std::vector<PaymentLine> readPayments(platform::data::DataContext& data, const InvoiceId& id);

// The figures of many invoices taken kind by kind (sales type, mark and kind, as
// RACUNI:STEVILKAKLJUC holds them first): the lines and the payments of a kind are each
// read in one pass, only the fields the figures need, and summed by invoice number,
// instead of a range read per invoice. An invoice of another sales type, mark or kind
// than the one before reads that kind's anew, so any order gives the figures
// readInvoiceFigures gives, the number order each kind once. Lines and payments of a
// number without an invoice count nowhere. RACPROME and PLRACFIN are kept open for its
// life; when they cannot be read so, each invoice reads its own.
class InvoiceFiguresInOrder {
public:
    InvoiceFiguresInOrder(platform::data::DataContext& data, platform::DayNumber today);
    ~InvoiceFiguresInOrder();
    InvoiceFiguresInOrder(const InvoiceFiguresInOrder&) = delete;
    InvoiceFiguresInOrder& operator=(const InvoiceFiguresInOrder&) = delete;

    InvoiceFigures of(const platform::data::Record& header);

private:
    struct Reads;
    std::unique_ptr<Reads> reads_;
};

// --- payments that hold an invoice -------------------------------------------------------

// The payments booked on an invoice: their number and sum.
struct InvoicePayments {
    int count = 0;
    Decimal sum;
    bool any() const { return count > 0; }
};
InvoicePayments paymentsOf(platform::data::DataContext& data, const InvoiceId& id);

// An invoice with payments is not deleted: a later invoice taking its number would
// inherit them. The refusal names their number and sum (title " OPOZORILO").
inline const QString kPaymentsRefusalTitle = QStringLiteral(" OPOZORILO");
QString paymentsRefusalText(const InvoicePayments& payments);
// Shows the refusal when the invoice has payments; true when it has (the caller stops).
bool refuseInvoiceWithPayments(platform::data::DataContext& data, const InvoiceId& id, QWidget* parent = nullptr);

// --- totals ------------------------------------------------------------------------------

// The totals of the payments list: the number of invoices and the sums of their figures.
struct PaymentTotals {
    int invoices = 0;
    Decimal value;
    Decimal paid;
    Decimal prepayment;
    Decimal interest;
    Decimal open;

    void add(const InvoiceFigures& f);
    void remove(const InvoiceFigures& f);
    friend bool operator==(const PaymentTotals&, const PaymentTotals&) = default;
};

// --- texts ----------------------------------------------------------------------------------

// "NAČIN" of a payment: "BREZGOTOVIN." for "B", "GOTOVINA" for "G", "OSTALO" otherwise.
QString paymentWayText(const QString& way);

}  // namespace invoices
