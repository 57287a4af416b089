#pragma once
// IzpisRacunaVele1: one issued invoice in the special wholesale layout, always into
// the preview. The A4 page has a header with "Stran:" and "n od m" on every page, the
// firm's header at its fixed place above the body on the first page (or the logos in
// the flow), the customer on the left and the document on the right of the address
// block, the lines, totals and VAT entries, the delivery-note band always, and the
// firm's register lines with the page number in the footer. A fiscally confirmed
// invoice has the longer totals block with its fiscal marks and the short payment
// block.
//
// It runs the one invoice-print pipeline (printrun.h): the invoice read by its
// identity on a worker with the progress window, one document per logged copy, the
// preview proposing the options' copies, and the write-back once the preview has
// closed; never after a cancel or for an invoice without lines.

#include "invoiceprint/printrun.h"
#include "platform/ui/windowcontext.h"

namespace invoiceprint {

// The pages of one document of `doc` (a numbered copy: `copyNumber`, 0 for none).
// `headerLine`: the line under the firm's header.
platform::report::PageModel laySpecialInvoice(const InvoiceDocument& doc, std::uint16_t copyNumber,
                                              platform::report::PageStorage storage, bool headerLine);

// The layout of the pipeline for `job`.
PipelineLayout specialLayout(const InvoicePrintJob& job);

// Prints the job into the preview.
void printSpecialInvoice(platform::ui::WindowContext& context, InvoicePrintJob job, PrintDone done = {});

// A layout procedure started by name: prints the job the options window handed (or,
// from another caller, the invoice of the context's values with the kept options)
// and ends Completed when the preview was shown, Cancelled otherwise.
using LayoutPrint = std::function<void(platform::ui::WindowContext&, InvoicePrintJob, PrintDone)>;
void runLayoutProcedure(platform::ui::WindowContext& context, const platform::ui::Continuation& done,
                        const LayoutPrint& print);

// The window procedure the options window starts by name: the job it handed (or, from
// another caller, the invoice of the context's values with the kept options). Ends
// Completed when the preview was shown, Cancelled otherwise.
void IzpisRacunaVele1(platform::ui::WindowContext& context, platform::ui::Request request,
                      platform::ui::Continuation done);

// Installs IzpisRacunaVele1 under its name.
void installSpecialInvoice();

}  // namespace invoiceprint
