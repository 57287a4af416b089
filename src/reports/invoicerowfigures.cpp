#include "reports/invoicerowfigures.h"

#include "platform/data/context.h"
#include "platform/data/fileaccess.h"

namespace reports {

using platform::data::FileAccess;
using platform::data::Report;
using platform::data::Status;

InvoiceRowFigures invoiceRowFigures(std::span<const invoices::AmountLine> lines)
{
    const invoices::DocumentAmounts amounts = invoices::documentAmounts(lines);
    InvoiceRowFigures f{amounts.net, amounts.vat, amounts.gross, {}};
    for (const invoices::AmountLine& l : lines)
        f.quantity += l.quantity;
    return f;
}

std::vector<invoices::AmountLine> readInvoiceLines(platform::data::DataContext& data, const invoices::InvoiceId& id)
{
    std::vector<invoices::AmountLine> out;
    FileAccess& lines = *data.file(u"RACPROME");
    const bool opened = !lines.isOpen();
    if (opened && lines.open() != Status::Ok)
        return out;
    lines.record().clear();
    id.setInto(lines.record());
    if (lines.setRange(u"RACPROME:STEVILKAKLJUC", 4) == Status::Ok)
        while (lines.next(Report::Quiet) == Status::Ok)
            out.push_back(invoices::AmountLine::fromRecord(lines.record()));
    if (opened)
        (void)lines.close(Report::Quiet);
    return out;
}

}  // namespace reports
