#pragma once
// The runs of the general invoice layout:
// - IzpisRacunaVele2: one invoice into the preview (the user prints from it), or, in
//   e-invoice mode, into the PDF file the e-invoice run names, with no preview or
//   printer;
// - IzpisRacunaVele2NEpredogled: the same pages straight to the default printer;
// - IzpisRacunaOdDoVele2: every number of a range, one printer job per invoice.
//
// A print that cannot reach its printer is told in Slovenian with the offer of the
// preview, from which the pages can be printed or saved as PDF; no copy is logged for it.
// A copy stays in the register only when it was printed or shown in the preview: one
// logged for a run that failed (the printer failing after all, its preview declined),
// was cancelled or found nothing is taken out again.
//
// Each run reads its invoice by identity on a worker with the progress window
// "Napredovanje..." ("Prekliči" cancels; a range stops after the invoice being
// printed). A fiscally confirmed invoice is printed as numbered copies, one document
// per copy number logged in the copy register; a preview of such copies shows each
// once and prints them once. After a completed single or e-invoice run the print is
// written back into the invoice (writeback.h), also when the preview closed
// unprinted; never after a cancel, and never for a range.

#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QVariantMap>

#include "invoiceprint/invoicedocument.h"
#include "platform/report/pagemodel.h"
#include "platform/report/pass.h"
#include "platform/report/preview.h"
#include "platform/report/render.h"
#include "platform/report/writer.h"
#include "platform/services/messages.h"
#include "platform/ui/windowcontext.h"

namespace invoiceprint {

inline const QString kVele2 = QStringLiteral("IzpisRacunaVele2");
inline const QString kVele2NoPreview = QStringLiteral("IzpisRacunaVele2NEpredogled");
inline const QString kRange = QStringLiteral("IzpisRacunaOdDoVele2");

// One print of one invoice (or of a range starting at it), by value.
struct InvoicePrintJob {
    invoices::InvoiceId invoice;   // a range: its first number
    PrintOptions options;
    // Copy numbers logged for this print (a confirmed invoice): one document each; empty:
    // not a numbered copy.
    std::vector<std::uint16_t> copyNumbers;
    // A range: the copy number and remark the copy window proposed for its first invoice.
    std::uint16_t copyProposal = 0;
    QString copyRemark;
    PrintSettings settings;
};

enum class PrintOutcome : std::uint8_t {
    Printed,    // printed, written to the PDF file, or shown in the preview
    Cancelled,  // the user stopped the run
    NotFound,   // no invoice with that identity
    Failed,     // no printer, the PDF could not be written, a data error
};

struct PrintResult {
    PrintOutcome outcome = PrintOutcome::Failed;
    QString error;  // Failed: why
    int printed = 0;  // a range: invoices printed
    // The job's copy numbers that were neither printed nor shown: whoever logged them
    // takes them out of the register again (releaseUnprintedCopies).
    std::vector<std::uint16_t> unprintedCopies;
};
using PrintDone = std::function<void(const PrintResult&)>;

// Where the pages go; tests and benchmarks put their own in place of the preview
// window and the printer.
struct PrintOutputs {
    // Shows the pages; `closed` runs when the preview has gone (printed or not).
    std::function<void(const platform::report::PageModel& pages, const platform::report::PreviewOptions& options,
                       QWidget* window, std::function<void()> closed)>
        preview;
    // Prints one job; false with the reason. May run on a worker (a range).
    std::function<bool(const platform::report::PageModel& pages, const platform::report::PrintJob& job,
                       QString* error)>
        print;
    // Whether a job can reach its printer before anything is logged or laid; false with
    // the reason. Not set: it can.
    std::function<bool(const platform::report::PrintJob& job, QString* error)> ready;
    // A run's pass is about to start (tests cancel it here).
    std::function<void(platform::report::PassController& pass)> passStarting;

    static PrintOutputs standard();
};
// Replaces the outputs (GUI thread, no run going); returns the previous ones.
PrintOutputs setPrintOutputs(PrintOutputs outputs);

// Whether a print without preview can reach the default printer; false with the reason.
bool printerAvailable(QString* why);
// A print that cannot reach its printer: says why and offers the preview (" Predogled",
// " Prekliči"); true when the preview is chosen.
bool offerPreview(const QString& why, QWidget* window);
// A range that cannot reach its printer: says why; nothing is printed.
void tellRangeUnprinted(const QString& why, QWidget* window);
// Takes the copies `numbers` of invoice `invoice` that a print logged but neither
// printed nor showed out of the copy register (one transaction); a failure is told
// (" OPOZORILO", " Zapri") and the copies stay.
void releaseUnprintedCopies(platform::data::DataContext& data, std::int32_t invoice,
                            const std::vector<std::uint16_t>& numbers, QWidget* window);

// IzpisRacunaVele2 with GLO:IzdelavaERacuna and GLO:ImePDFDatoteke: e-invoice mode
// (`eInvoice`) writes the pages into `pdfFile` (a temporary name in its folder,
// renamed when complete; a failure comes back in the result and leaves no file),
// otherwise the preview shows them. In e-invoice mode a confirmed invoice is logged
// as a numbered copy here, as every other print logs it in the options window.
void IzpisRacunaVele2(platform::ui::WindowContext& context, InvoicePrintJob job, bool eInvoice,
                      const QString& pdfFile, PrintDone done = {});
// The same pages to the default printer with the job's copies, or into the invoice's
// PDF file when the job's options say PDF. A printer that fails is told with the offer
// of the preview of the same pages (offerPreview()).
void IzpisRacunaVele2NEpredogled(platform::ui::WindowContext& context, InvoicePrintJob job, PrintDone done = {});
// Every number from job.invoice's to `last` of its sales type, mark and kind; a
// confirmed invoice among them is logged as its numbered copies before it prints. No
// write-back. A number without an invoice gives the notice and the run goes on.
void IzpisRacunaOdDoVele2(platform::ui::WindowContext& context, InvoicePrintJob job, std::int32_t last,
                          PrintDone done = {});

// A layout of the one pipeline: its name, how its invoice is read and how one
// document (a numbered copy, or 0) is laid into pages.
struct PipelineLayout {
    QString procedure;  // for the error reporter and the progress window's place
    LayoutVariant variant = LayoutVariant::General;
    using LayFunction = std::function<platform::report::PageModel(
        const InvoiceDocument& doc, std::uint16_t copyNumber, platform::report::PageStorage storage)>;
    LayFunction lay;
    // An invoice without lines is a run with nothing to process: the notice, no
    // pages and no write-back.
    bool linesRequired = false;
    // The start of the write-back's message for an invoice that cannot be read.
    QString readErrorText = QStringLiteral(" Napaka pri branju računa ");
    // The caption of the printer dialog of the preview.
    QString printerTitle = QStringLiteral("Select Printer");
    // When set, a run with nothing to print says this ("Please note...") in place of
    // the no-records notice.
    QString emptyText;
    // The icon of the "Please note..." notices (cancelled, empty).
    platform::MessageIcon noticeIcon = platform::MessageIcon::Warning;
};

// One invoice of `layout` into the preview, through the steps of IzpisRacunaVele2:
// read by value on a worker with the progress window, one document per logged copy,
// and the write-back once the preview has closed (printed or not), never after a
// cancel or a run with nothing to print.
void runPreview(platform::ui::WindowContext& context, InvoicePrintJob job, const PipelineLayout& layout,
                PrintDone done = {});

// A layout that the options window starts by name gets its job by value in the
// window's values: handJob() puts it there, takeJob() takes it out (nothing when the
// values hold none).
void handJob(QVariantMap& values, const InvoicePrintJob& job);
std::optional<InvoicePrintJob> takeJob(QVariantMap& values);

// The e-invoice attachment's file name: folder + "ePriloga_" + number + "_" + year + ".PDF".
QString eInvoicePdfName(const QString& folder, std::int32_t number, int year);

}  // namespace invoiceprint

Q_DECLARE_METATYPE(invoiceprint::InvoicePrintJob)
