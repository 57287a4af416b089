#pragma once
// IzpisRacunaVele1ABC and IzpisRacunaVele2ABC: one issued invoice with its lines in the
// order of the product name (the Slovenian order of RACPROME:STEVILKANAZIVKLJUC, equal
// names by line number; the line-number column keeps the stored numbers), in the
// special layout (Vele1ABC) or the general one (Vele2ABC), always into the preview.
//
// They run the one invoice-print pipeline (printrun.h): the invoice read by its
// identity on a worker with the progress window "Napredovanje..." ("Prekliči"
// cancels), one document per logged copy, the pages numbered "n od m" (Vele1ABC in
// its page header, Vele2ABC in its footer), the preview printing through the printer
// dialog "Izberi tiskalnik" with the options' copies or saving a PDF file, and the
// write-back once the preview has closed. A cancelled run says "|Report was
// canceled!|" and an invoice without lines (or none) "|Report is empty!||Nothing to
// print or preview.|", both "Please note..." with the exclamation icon, and neither
// marks the invoice printed.

#include "invoiceprint/printrun.h"
#include "platform/ui/windowcontext.h"

namespace invoiceprint {

// The caption of the printer dialog of these previews.
inline const QString kAlphabeticalPrinterTitle = QStringLiteral("Izberi tiskalnik");

// The pipeline's layouts of IzpisRacunaVele1ABC and IzpisRacunaVele2ABC for `job`.
PipelineLayout specialAlphabeticalLayout(const InvoicePrintJob& job);
PipelineLayout generalAlphabeticalLayout(const InvoicePrintJob& job);

// Print the job into the preview (the options' alphabetical choice is implied).
void printSpecialAlphabetical(platform::ui::WindowContext& context, InvoicePrintJob job, PrintDone done = {});
void printGeneralAlphabetical(platform::ui::WindowContext& context, InvoicePrintJob job, PrintDone done = {});

// The window procedures the options window starts by name (runLayoutProcedure).
void IzpisRacunaVele1ABC(platform::ui::WindowContext& context, platform::ui::Request request,
                         platform::ui::Continuation done);
void IzpisRacunaVele2ABC(platform::ui::WindowContext& context, platform::ui::Request request,
                         platform::ui::Continuation done);

// Installs the alphabetical layouts under their names.
void installAlphabeticalInvoices();

}  // namespace invoiceprint
