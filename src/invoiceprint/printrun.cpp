/*
 * Reads invoices, lays them into pages on a worker and sends the pages to the preview, the printer
 * or a PDF file. A single print goes through runSingle(): the pass fills a shared Laid, and the
 * completion on the GUI thread puts the pages out, writes the print back and calls the caller's
 * PrintDone. A range is different: its pass logs, reads, lays and prints each invoice itself, and
 * the GUI thread only tells how it ended. Preview and printer are reached through the replaceable
 * functions in outputs(). The runs keep a pointer to the WindowContext, so it must live until
 * PrintDone has been called.
 */
#include "invoiceprint/printrun.h"

#include <memory>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include "invoiceprint/copyregister.h"
#include "invoiceprint/invoicelayout.h"
#include "invoiceprint/writeback.h"
#include "platform/report/pass.h"
#include "platform/report/progressdialog.h"
#include "platform/report/reportrun.h"
#include "platform/services/errorreporter.h"
#include "platform/services/messages.h"
#include "platform/services/qtmessageservice.h"

namespace invoiceprint {

using namespace platform::report;
using platform::ui::WindowContext;

namespace {

// The one set of outputs shared by the runs, built at the first call. It is returned by reference
// so that setPrintOutputs() can exchange it in place; a range reads it from its worker, which is
// why it may not change during a run.
PrintOutputs& outputs()
{
    static PrintOutputs current = PrintOutputs::standard();
    return current;
}

void notice(QStringView text, QWidget* window, platform::MessageIcon icon = platform::MessageIcon::Warning,
            QStringView title = kNoticeTitle)
{
    platform::showMessage(title.toString(), text.toString(), icon, {QStringLiteral("OK")}, 1, window);
}

void noRecords(QWidget* window)
{
    platform::showMessage(QStringLiteral("No Records"), QStringLiteral("There are no records available to process."),
                          platform::MessageIcon::Information, {QStringLiteral("OK")}, 1, window);
}

enum class Destination : std::uint8_t { Preview, Printer, PdfFile };

// What the worker leaves for the GUI thread.
struct Laid {
    // Failed until the pass has read the invoice. When the pass ends as Completed this is either
    // Ok or NotFound, and the GUI part relies on that.
    ReadResult read = ReadResult::Failed;
    std::vector<PageModel> documents;  // one per copy
    QString name;                      // the invoice's name ("Račun 1-1-2026")
};

// Lays the documents of one invoice: one per copy number (or one).
void layDocuments(const InvoiceDocument& doc, const std::vector<std::uint16_t>& copies, PageStorage storage,
                  std::vector<PageModel>& out, const PipelineLayout::LayFunction& lay = layInvoice)
{
    // Without logged numbers there is still one document, laid with copy number 0, which stands
    // for "not a numbered copy". So a successful lay never leaves `out` empty.
    if (copies.empty()) {
        out.push_back(lay(doc, 0, storage));
        return;
    }
    // Document i belongs to copies[i]: numbers {4, 5} give two documents in that order. The print
    // loops depend on this when they work out which copies did not reach the printer.
    for (std::uint16_t copy : copies)
        out.push_back(lay(doc, copy, storage));
}

// The general layout as a layout of the pipeline.
PipelineLayout generalLayout(const QString& procedure)
{
    PipelineLayout l;
    l.procedure = procedure;
    l.lay = layInvoice;
    return l;
}

// Writes the pages to `file` through a temporary name in its folder.
bool writePdfFile(const PageModel& pages, const QString& file, const QString& title, QString* error)
{
    const QFileInfo target(file);
    // For "a.pdf" the pages go to ".a.pdf.tmp" in the same folder, so the finished file only has
    // to be renamed and a half-written one never carries the final name.
    const QString temporary = target.dir().filePath(QStringLiteral(".%1.tmp").arg(target.fileName()));
    // A leftover of an earlier run under the same temporary name must not be mistaken for this
    // run's output.
    QFile::remove(temporary);
    QString why;
    // A file of zero bytes counts as a failure even when writePdf() reports success. `why` is then
    // still empty, and the general "cannot write" text is used further down.
    bool ok = writePdf(pages, temporary, title, &why) && QFileInfo(temporary).size() > 0;
    if (ok) {
        // QFile::rename() does not replace an existing file, so an earlier PDF of this name has to
        // go first. It is removed only once the new pages are completely written.
        QFile::remove(file);
        ok = QFile::rename(temporary, file);
        if (!ok)
            why = cannotWriteText(file);
    }
    if (!ok) {
        QFile::remove(temporary);
        if (error)
            *error = why.isEmpty() ? cannotWriteText(file) : why;
    }
    return ok;
}

// Runs `work` on a worker with the report's progress window, whose place is kept under
// `procedure` when `keepsPlace`; `then` gets its outcome on the GUI thread.
void onWorker(WindowContext& context, const QString& procedure, bool keepsPlace, PassWork work,
              std::function<void(PassOutcome)> then)
{
    // The controller has no parent. It lives until its finished handler below calls deleteLater().
    auto* pass = new PassController(context.data(), procedure, ProgressTexts::report(), std::move(work),
                                    context.values, context.window);
    // With a window as the receiver, Qt drops the connection when the window is destroyed, and
    // `then` is not called on a dead window. Without a window the controller receives its own
    // signal.
    QObject* receiver = context.window ? static_cast<QObject*>(context.window) : static_cast<QObject*>(pass);
    // Queued, so the handler runs from the receiver's event loop and not inside the controller's
    // emit; `then` may therefore open dialogs or start another run.
    QObject::connect(pass, &PassController::finished, receiver, [pass, then = std::move(then)] {
        // A pass that finished without an outcome is treated as failed.
        const PassOutcome outcome = pass->outcome().value_or(PassOutcome::Failed);
        pass->deleteLater();
        then(outcome);
    }, Qt::QueuedConnection);
    // Without a window the pass runs with no progress display. Without `keepsPlace` the dialog
    // gets no settings, so it has nowhere to read or store its place.
    if (context.window)
        ProgressDialog::open(*pass, context.window,
                             keepsPlace ? context.settings : std::optional<platform::Settings>());
    // Called after the finished signal is connected and before the start, so a pass cancelled from
    // this hook still reports to `then`.
    if (outputs().passStarting)
        outputs().passStarting(*pass);
    pass->start();
}

// The common end of a successful single print. The write-back runs before `done`, so the caller's
// continuation finds the invoice already updated; an outcome other than Printed would skip the
// write-back and only be reported.
void finishSingle(WindowContext& context, const InvoicePrintJob& job, std::uint16_t copyNumber,
                  const PrintResult& result, const PrintDone& done, const QString& readErrorText)
{
    if (result.outcome == PrintOutcome::Printed) {
        WriteBack w;
        w.readErrorText = readErrorText;
        w.invoice = job.invoice;
        // The payment way chosen for this print is handed on, not the one stored in the invoice.
        w.paymentWay = job.options.nacinPlacila;
        w.copyNumber = copyNumber;
        w.stevilcenje = job.settings.stevilcenje;
        w.prostor = job.settings.prostor;
        w.naprava = job.settings.naprava;
        w.today = job.settings.today;
        (void)writeBack(context.data(), w);  // its failure is shown there
    }
    if (done)
        done(result);
}

// Every document of a print as one set of pages.
PageModel allPages(const Laid& laid)
{
    // A single document is used as it is; only several copies are joined, in copy order.
    return laid.documents.size() == 1 ? laid.documents.front() : joinedPages(laid.documents);
}

// The preview of the laid documents (every copy once; the printer dialog proposes the
// copies of an ordinary print); the write-back once it has closed.
void previewLaid(WindowContext& context, const InvoicePrintJob& job, const Laid& laid, const PipelineLayout& layout,
                 QWidget* window, const PrintDone& done)
{
    // The write-back gets the highest position in the list: for copies {2, 3} it is told 3, and
    // for an unnumbered print 0.
    const std::uint16_t copy = job.copyNumbers.empty() ? 0 : job.copyNumbers.back();
    // Numbered copies are already separate documents, so the printer must make one of each. An
    // unnumbered print has one document and proposes the chosen count, at least 1.
    const int copies = job.copyNumbers.empty() ? std::max(1, job.options.copies) : 1;
    const PageModel pages = allPages(laid);
    PreviewOptions options{layout.procedure, layout.printerTitle, copies};
    options.title = laid.name;
    options.settings = context.settings;  // its place and size, under the layout's name
    WindowContext* ctx = &context;
    // Runs when the preview has closed, and counts as Printed whether or not the user printed from
    // it. The result carries no unprinted copies, so a caller that releases them takes none out of
    // the register.
    outputs().preview(pages, options, window, [ctx, job, copy, done, readError = layout.readErrorText] {
        finishSingle(*ctx, job, copy, {PrintOutcome::Printed, {}, 1}, done, readError);
    });
}

void runSingle(WindowContext& context, InvoicePrintJob job, Destination destination, const PipelineLayout& layout,
               const QString& pdfFile, PrintDone done)
{
    // Shared by the worker, which fills it, and the completion, which reads it only after the pass
    // has finished. That order makes a lock unnecessary.
    auto laid = std::make_shared<Laid>();
    const PageStorage storage = destination == Destination::Preview || job.copyNumbers.size() > 1
                                    ? PageStorage::Kept
                                    : PageStorage::Spooled;
    // Job and layout are captured by value, and the database is reached through control.data()
    // instead of the window's context, because this runs on the worker.
    PassWork work = [job, laid, storage, layout](PassControl& control) {
        InvoiceDocument doc;
        laid->read = readInvoiceDocument(control.data(), job.invoice, job.options, job.settings, layout.variant, doc);
        // An invoice that exists but has no lines takes the same path as a missing one when the
        // layout needs lines: a notice, no pages, no write-back.
        if (laid->read == ReadResult::Ok && layout.linesRequired && doc.lines.empty())
            laid->read = ReadResult::NotFound;  // nothing to process
        // A missing invoice is no failure of the pass. It ends as Completed, and the completion
        // looks at laid->read to show the right notice.
        if (laid->read != ReadResult::Ok)
            return laid->read == ReadResult::NotFound ? PassOutcome::Completed : PassOutcome::Failed;
        // Checked after the read so that a cancel does not have to wait for the laying.
        if (control.cancelled())
            return PassOutcome::Cancelled;
        laid->name = documentName(doc.title);
        if (laid->name.isEmpty())  // a reference scheme that names no title: the invoice and its number
            laid->name = QStringLiteral("Račun ") + QString::number(doc.id.stevilkaDokumenta);
        // The layout's own function is called here on the worker, so it must not touch widgets.
        layDocuments(doc, job.copyNumbers, storage, laid->documents, layout.lay);
        control.progress(1, 1);
        // A cancel that came during the laying still wins: the finished pages are not shown or
        // printed.
        return control.cancelled() ? PassOutcome::Cancelled : PassOutcome::Completed;
    };
    WindowContext* ctx = &context;
    // A guarded pointer, since the window may be gone by the time the completion or a message box
    // uses it.
    QPointer<QWidget> window = context.window;
    const QString procedure = layout.procedure;
    const QString readError = layout.readErrorText;
    onWorker(context, procedure, true, std::move(work),
             [ctx, window, job, laid, destination, procedure, readError, pdfFile, layout,
              done](PassOutcome outcome) {
                 // The last of the logged copies, as in previewLaid(); 0 for an unnumbered print.
                 const std::uint16_t copy = job.copyNumbers.empty() ? 0 : job.copyNumbers.back();
                 PrintResult result;
                 result.unprintedCopies = job.copyNumbers;  // until they are printed or shown
                 if (outcome == PassOutcome::Cancelled) {
                     notice(kCancelledReportText, window, layout.noticeIcon);
                     result.outcome = PrintOutcome::Cancelled;
                     if (done)
                         done(result);
                     return;
                 }
                 // No message is shown here and result.error stays empty, so a caller that wants
                 // to explain the failure needs a text of its own.
                 if (outcome != PassOutcome::Completed) {
                     result.outcome = PrintOutcome::Failed;
                     if (done)
                         done(result);
                     return;
                 }
                 if (laid->read == ReadResult::NotFound) {
                     if (layout.emptyText.isEmpty())
                         noRecords(window);
                     else
                         notice(layout.emptyText, window, layout.noticeIcon);
                     result.outcome = PrintOutcome::NotFound;
                     if (done)
                         done(result);
                     return;
                 }
                 if (destination == Destination::Preview) {
                     // From here previewLaid() takes over `done` and calls it when the preview
                     // closes.
                     previewLaid(*ctx, job, *laid, layout, window, done);
                     return;
                 }
                 bool output = true;
                 if (destination == Destination::PdfFile) {
                     // All copies go into one file. The reason of a failure lands in result.error,
                     // and unprintedCopies still names each copy of the job.
                     output = writePdfFile(allPages(*laid), pdfFile, procedure, &result.error);
                 } else {
                     // One printer job per numbered document, or one job with the chosen count for
                     // an unnumbered print.
                     const int copies = job.copyNumbers.empty() ? std::max(1, job.options.copies) : 1;
                     // Counts documents the printer took, so that exactly those numbers leave
                     // unprintedCopies below. With copies {5, 6, 7} and a failure on 6 it is 1,
                     // and {6, 7} remain. An unnumbered print has an empty list, and the size
                     // check keeps the erase from running past it.
                     std::size_t printed = 0;
                     for (const PageModel& pages : laid->documents) {
                         // Called on the GUI thread here; a range calls the same function from its
                         // worker.
                         output = outputs().print(pages, {procedure, QString(), copies, 0, 0, QString()},
                                                  &result.error);
                         if (output) {
                             ++printed;
                             continue;
                         }
                         // The pages stay to be printed or saved from the preview.
                         if (offerPreview(result.error, window)) {
                             // The preview shows the whole set, including copies printed before
                             // the failure. The result it reports lists no unprinted copies, so
                             // all of them stay logged.
                             previewLaid(*ctx, job, *laid, layout, window, done);
                             return;
                         }
                         break;
                     }
                     // A copy that reached the printer before it failed stays logged.
                     if (printed <= result.unprintedCopies.size())
                         result.unprintedCopies.erase(result.unprintedCopies.begin(),
                                                      result.unprintedCopies.begin() + std::ptrdiff_t(printed));
                 }
                 // Reached with a PDF that was not written, or a printer failure whose preview was
                 // declined. There is no write-back, and `done` learns the reason and the copies
                 // left over.
                 if (!output) {
                     result.outcome = PrintOutcome::Failed;
                     if (done)
                         done(result);
                     return;
                 }
                 // A fresh result instead of `result`: everything was put out, so its list of
                 // unprinted copies is empty.
                 finishSingle(*ctx, job, copy, {PrintOutcome::Printed, {}, 1}, done, readError);
             });
}

}  // namespace

PrintOutputs PrintOutputs::standard()
{
    PrintOutputs o;
    // `closed` is passed on as the dialog's close handler, which is how the write-back comes to
    // wait for the preview.
    o.preview = [](const PageModel& pages, const PreviewOptions& options, QWidget* window,
                   std::function<void()> closed) {
        platform::openWindowDialog(
            window, [&](QWidget* parent) { return new PreviewWindow(pages, options, parent); },
            [closed = std::move(closed)](QDialog*) { closed(); });
    };
    o.print = [](const PageModel& pages, const PrintJob& job, QString* error) { return printPages(pages, job, error); };
    o.ready = [](const PrintJob& job, QString* error) { return printerReady(job, error); };
    return o;
}

PrintOutputs setPrintOutputs(PrintOutputs o)
{
    // The previous set is handed back so that the caller can restore it afterwards.
    return std::exchange(outputs(), std::move(o));
}

void runPreview(WindowContext& context, InvoicePrintJob job, const PipelineLayout& layout, PrintDone done)
{
    runSingle(context, std::move(job), Destination::Preview, layout, {}, std::move(done));
}

namespace {
const QString kJobKey = QStringLiteral("invoiceprint/job");
}

void handJob(QVariantMap& values, const InvoicePrintJob& job)
{
    // A job that is still waiting under the key is replaced.
    values.insert(kJobKey, QVariant::fromValue(job));
}

std::optional<InvoicePrintJob> takeJob(QVariantMap& values)
{
    // take() removes the entry even when it holds something else, so a job can be taken only once.
    // A missing key gives an invalid QVariant, which fails the conversion test and returns
    // nothing.
    const QVariant v = values.take(kJobKey);
    if (!v.canConvert<InvoicePrintJob>())
        return std::nullopt;
    return v.value<InvoicePrintJob>();
}

bool printerAvailable(QString* why)
{
    // Outputs without a `ready` function count as reachable. The question is asked with a one-copy
    // job under the name of the print without preview, also on behalf of a range.
    return !outputs().ready || outputs().ready({kVele2NoPreview, QString(), 1, 0, 0, QString()}, why);
}

bool offerPreview(const QString& why, QWidget* window)
{
    // The answer is compared with the first button's number, counted from 1, so " Prekliči" gives
    // false.
    return platform::showMessage(QStringLiteral(" OPOZORILO"),
                                 QStringLiteral(" Računa ni mogoče natisniti: %1 !|| Želite odpreti predogled računa, iz "
                                                "katerega ga lahko natisnete ali shranite kot PDF ?")
                                     .arg(why),
                                 platform::MessageIcon::Question,
                                 {QStringLiteral(" Predogled"), QStringLiteral(" Prekliči")}, 1, window) == 1;
}

void releaseUnprintedCopies(platform::data::DataContext& data, std::int32_t invoice,
                            const std::vector<std::uint16_t>& numbers, QWidget* window)
{
    // Lets callers pass the list on without looking at it: unnumbered and fully printed invoices
    // have none.
    if (numbers.empty())
        return;
    const LoggedCopies released = releaseCopies(data, invoice, numbers);
    if (!released.ok())
        platform::showMessage(QStringLiteral(" OPOZORILO"), copyReleaseFailedText(released),
                              platform::MessageIcon::Exclamation, {QStringLiteral(" Zapri")}, 1, window);
}

void tellRangeUnprinted(const QString& why, QWidget* window)
{
    platform::showMessage(QStringLiteral(" OPOZORILO"),
                          QStringLiteral(" Računov ni mogoče natisniti: %1 !").arg(why),
                          platform::MessageIcon::Exclamation, {QStringLiteral(" Zapri")}, 1, window);
}

QString eInvoicePdfName(const QString& folder, std::int32_t number, int year)
{
    // No separator is added, so `folder` has to end with one: "C:/out/", 12 and 2026 give
    // "C:/out/ePriloga_12_2026.PDF".
    return folder + QStringLiteral("ePriloga_%1_%2.PDF").arg(number).arg(year);
}

void IzpisRacunaVele2(WindowContext& context, InvoicePrintJob job, bool eInvoice, const QString& pdfFile,
                      PrintDone done)
{
    if (!eInvoice) {
        runSingle(context, std::move(job), Destination::Preview, generalLayout(kVele2), {}, std::move(done));
        return;
    }
    // The attachment is one document; a confirmed invoice's is a numbered copy of its own.
    job.options.copies = 1;
    // When it cannot be told whether the invoice is confirmed, it is treated as unconfirmed.
    // Numbers the caller already logged are kept and no further copy is logged.
    if (isConfirmed(context.data(), job.invoice).value_or(false) && job.copyNumbers.empty()) {
        // The 0 means that no copy number is proposed; exactly one copy is logged.
        const LoggedCopies logged = logCopies(context.data(), job.invoice.stevilkaDokumenta, 0, 1, job.copyRemark,
                                              job.settings.today, job.settings.clock);
        if (!logged.ok()) {
            platform::showMessage(QStringLiteral(" OPOZORILO"), copyInsertFailedText(logged),
                                  platform::MessageIcon::Exclamation, {QStringLiteral(" Zapri")}, 1, context.window);
            // Nothing has been logged or written at this point, so the result names no unprinted
            // copies.
            if (done)
                done({PrintOutcome::Failed, copyInsertFailedText(logged), 0});
            return;
        }
        job.copyNumbers = logged.numbers;
        // A file that was not written shows no copy.
        done = [ctx = &context, invoice = job.invoice.stevilkaDokumenta, then = std::move(done)](const PrintResult& r) {
            // After a cancel, a failure or a missing invoice the list holds the number logged
            // above and it is released; after Printed it is empty. This happens before `then`, so
            // the caller finds the register settled.
            releaseUnprintedCopies(ctx->data(), invoice, r.unprintedCopies, ctx->window);
            if (then)
                then(r);
        };
    }
    runSingle(context, std::move(job), Destination::PdfFile, generalLayout(kVele2), pdfFile.trimmed(),
              std::move(done));
}

void IzpisRacunaVele2NEpredogled(WindowContext& context, InvoicePrintJob job, PrintDone done)
{
    runSingle(context, std::move(job), Destination::Printer, generalLayout(kVele2NoPreview), {}, std::move(done));
}

void IzpisRacunaOdDoVele2(WindowContext& context, InvoicePrintJob job, std::int32_t last, PrintDone done)
{
    // Written by the worker and read by the completion after the pass has ended; it outlives this
    // function because both closures hold it.
    auto result = std::make_shared<PrintResult>();
    PassWork work = [job, last, result](PassControl& control) {
        const std::int32_t first = job.invoice.stevilkaDokumenta;
        // Widened to 64 bits before subtracting, so a wide range cannot overflow. Numbers 101 to
        // 105 give 5.
        const qint64 total = qint64{last} - first + 1;
        for (std::int32_t number = first; number <= last; ++number) {
            // Looked at only between invoices, so one that has been started prints all its copies.
            if (control.cancelled())
                return PassOutcome::Cancelled;
            // Only the number changes; the rest of the identity is that of the first invoice.
            invoices::InvoiceId id = job.invoice;
            id.stevilkaDokumenta = number;
            std::vector<std::uint16_t> copies;
            if (isConfirmed(control.data(), id).value_or(false)) {
                // Copies are logged before the read because their numbers are laid into the
                // documents. The proposed number belongs to the first invoice only; the others
                // pass 0.
                const LoggedCopies logged =
                    logCopies(control.data(), number, number == first ? job.copyProposal : 0,
                              std::max(1, job.options.copies), job.copyRemark, job.settings.today, job.settings.clock);
                // An invoice whose copies could not be logged is not printed, but the run goes on
                // with the next number.
                if (!logged.ok()) {
                    platform::showMessage(QStringLiteral(" OPOZORILO"), copyInsertFailedText(logged),
                                          platform::MessageIcon::Exclamation, {QStringLiteral(" Zapri")});
                    // Skipped invoices count towards the progress too, otherwise it would never
                    // reach the total.
                    control.progress(number - first + 1, total);
                    continue;
                }
                copies = logged.numbers;
            }
            InvoiceDocument doc;
            const ReadResult read =
                readInvoiceDocument(control.data(), id, job.options, job.settings, LayoutVariant::Range, doc);
            if (read == ReadResult::NotFound) {
                // Logged before the invoice was found to be missing, so the numbers are taken out
                // again before the run moves on.
                releaseUnprintedCopies(control.data(), number, copies, nullptr);
                noRecords(nullptr);
                control.progress(number - first + 1, total);
                continue;
            }
            if (read != ReadResult::Ok) {
                releaseUnprintedCopies(control.data(), number, copies, nullptr);
                // A data error ends the whole range. result->error stays empty, so the completion
                // shows no notice for it.
                return PassOutcome::Failed;
            }
            std::vector<PageModel> documents;
            layDocuments(doc, copies, PageStorage::Spooled, documents);
            const int jobCopies = copies.empty() ? std::max(1, job.options.copies) : 1;
            for (std::size_t i = 0; i < documents.size(); ++i) {
                // A failure on the second of copies {2, 3, 4} has i = 1: 2 was printed and stays
                // logged, 3 and 4 are released.
                if (!outputs().print(documents[i], {kRange, QString(), jobCopies, 0, 0, QString()}, &result->error)) {
                    // The copies from the one that failed on were not printed.
                    if (i < copies.size())
                        releaseUnprintedCopies(control.data(), number,
                                               std::vector<std::uint16_t>(copies.begin() + std::ptrdiff_t(i),
                                                                          copies.end()),
                                               nullptr);
                    return PassOutcome::Failed;
                }
            }
            // Counts invoices, not copies, and only those printed completely; it keeps its value
            // when a later invoice fails or the user cancels.
            ++result->printed;
            control.progress(number - first + 1, total);
        }
        return PassOutcome::Completed;
    };
    QPointer<QWidget> window = context.window;
    // The range's progress window opens at its default place and keeps none.
    onWorker(context, kRange, false, std::move(work), [window, result, done](PassOutcome outcome) {
        switch (outcome) {
        case PassOutcome::Completed: result->outcome = PrintOutcome::Printed; break;
        case PassOutcome::Cancelled:
            notice(kCancelledReportText, window);
            result->outcome = PrintOutcome::Cancelled;
            break;
        case PassOutcome::Failed:
            // Only a printer failure leaves a reason here.
            if (!result->error.isEmpty())
                notice(u'|' + result->error + u'|', window, platform::MessageIcon::Warning, kFailureTitle);
            result->outcome = PrintOutcome::Failed;
            break;
        }
        if (done)
            done(*result);
    });
}

}  // namespace invoiceprint
