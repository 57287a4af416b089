#include "invoiceprint/alphabeticalinvoice.h"

#include <QFileInfo>

#include "invoiceprint/invoicelayout.h"
#include "invoiceprint/printoptions.h"
#include "platform/config/paths.h"
#include "platform/report/reportrun.h"
#include "shell/procedures.h"

namespace invoiceprint {

using namespace platform::report;
using platform::ui::Continuation;
using platform::ui::Request;
using platform::ui::Response;
using platform::ui::WindowContext;

namespace {

// What the previewer of these layouts says and how it prints.
void previewerSteps(PipelineLayout& l)
{
    l.linesRequired = true;
    l.readErrorText = QStringLiteral(" Napaka pri čitanju računa ");
    l.printerTitle = kAlphabeticalPrinterTitle;
    l.emptyText = kEmptyReportText.toString();
    l.noticeIcon = platform::MessageIcon::Exclamation;
}

QString dataFolderOf(const WindowContext& context)
{
    if (context.settings)
        return QFileInfo(context.settings->fileName()).absolutePath();
    return platform::currentPathMap()->dataFolder();
}

// The job the options window handed, or one made from the invoice of the values.
std::optional<InvoicePrintJob> jobOf(WindowContext& context)
{
    std::optional<InvoicePrintJob> job = takeJob(context.values);
    if (job)
        return job;
    const std::optional<invoices::PrintCall> call = invoices::PrintCall::from(context.values);
    if (!call)
        return std::nullopt;
    job.emplace();
    job->invoice = call->invoice;
    job->options = lastPrintOptions();
    job->settings = PrintSettings::fromGlobals(dataFolderOf(context));
    if (call->copyNumber != 0)
        job->copyNumbers = {call->copyNumber};
    return job;
}

void runProcedure(WindowContext& context, const Continuation& done,
                  const std::function<void(WindowContext&, InvoicePrintJob, PrintDone)>& print)
{
    std::optional<InvoicePrintJob> job = jobOf(context);
    if (!job) {
        if (done)
            done(Response::Cancelled);
        return;
    }
    WindowContext* ctx = &context;
    print(context, std::move(*job), [ctx, done](const PrintResult& r) {
        const Response response = r.outcome == PrintOutcome::Printed ? Response::Completed : Response::Cancelled;
        ctx->odzivOkna = response;
        if (done)
            done(response);
    });
}

}  // namespace

PipelineLayout generalAlphabeticalLayout(const InvoicePrintJob&)
{
    PipelineLayout l;
    l.procedure = kVele2ABC;
    l.variant = LayoutVariant::General;
    l.lay = layInvoice;
    previewerSteps(l);
    return l;
}

void printGeneralAlphabetical(WindowContext& context, InvoicePrintJob job, PrintDone done)
{
    job.options.abecedno = true;
    const PipelineLayout layout = generalAlphabeticalLayout(job);
    runPreview(context, std::move(job), layout, std::move(done));
}

void IzpisRacunaVele2ABC(WindowContext& context, Request, Continuation done)
{
    runProcedure(context, done, printGeneralAlphabetical);
}

void installAlphabeticalInvoices() { shell::installWindowProcedure(kVele2ABC, IzpisRacunaVele2ABC); }

}  // namespace invoiceprint
