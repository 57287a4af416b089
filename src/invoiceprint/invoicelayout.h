#pragma once
// The general wholesale invoice layout on A4: the bands of one invoice laid into
// pages from an InvoiceDocument, numbered "n od m" in the footer.

#include <vector>

#include <QString>

#include "invoiceprint/invoicedocument.h"
#include "platform/report/pagemodel.h"
#include "platform/report/writer.h"

namespace invoiceprint {

// A band item's value read from `text` (`value`) each time the item prints: the
// layout keeps a reference, so what it names must outlive the layout's use.
inline platform::report::ItemValue textOf(const QString& text)
{
    return [&text] { return platform::data::Value(text); };
}
inline platform::report::ItemValue numberOf(const platform::Decimal& value)
{
    return [&value] { return platform::data::Value(value); };
}

// LOC:KOPIJARACUNA of a numbered copy ("KOPIJA RAČUNA št.: 2"); empty for 0.
QString copyLine(std::uint16_t copyNumber);

// The pages of one printed document of `doc` (one numbered copy: `copyNumber`, 0 for
// none), renumbered.
platform::report::PageModel layInvoice(const InvoiceDocument& doc, std::uint16_t copyNumber,
                                       platform::report::PageStorage storage);

// Pages of several documents one after the other in one kept model (a preview of
// several numbered copies), each keeping its own page numbers.
platform::report::PageModel joinedPages(const std::vector<platform::report::PageModel>& documents);

}  // namespace invoiceprint
