#pragma once
// The figures of one invoice as the sales reports print them: net, VAT and value
// (gross) are the invoice's own totals from the amount routine (invoices/amounts.h),
// so a report row equals the printed invoice, its fiscal request and the invoice
// list's totals to the cent; the quantity is the plain sum of the lines' quantities.
// A line's cost price is a purchase figure and takes no part in a sales total.

#include <span>
#include <vector>

#include "invoices/amounts.h"
#include "invoices/invoicerecords.h"

namespace platform::data {
class DataContext;
}

namespace reports {

using platform::Decimal;

struct InvoiceRowFigures {
    Decimal net;       // 2 places
    Decimal vat;       // 2 places
    Decimal value;     // net + VAT, 2 places
    Decimal quantity;  // sum of the lines' quantities

    friend bool operator==(const InvoiceRowFigures&, const InvoiceRowFigures&) = default;
};

InvoiceRowFigures invoiceRowFigures(std::span<const invoices::AmountLine> lines);

// The lines of invoice `id` (RACPROME by RACPROME:STEVILKAKLJUC) in line order; the
// file is opened and closed around the read when it is not open.
std::vector<invoices::AmountLine> readInvoiceLines(platform::data::DataContext& data, const invoices::InvoiceId& id);

// Sums of rows, exact.
struct InvoiceRowTotals {
    Decimal net;
    Decimal vat;
    Decimal value;
    Decimal quantity;

    void add(const InvoiceRowFigures& f)
    {
        net += f.net;
        vat += f.vat;
        value += f.value;
        quantity += f.quantity;
    }
};

}  // namespace reports
