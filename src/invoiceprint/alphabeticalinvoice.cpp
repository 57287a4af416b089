/*
 * Prints one issued invoice with its lines ordered by product name, by choosing a layout and
 * handing it to the shared preview pipeline. Each window procedure gives its print function to
 * runLayoutProcedure; that function forces the alphabetical option, builds its layout and calls
 * runPreview, which takes the job over. Both layouts share the same previewer settings, and the
 * install function registers the two procedures under their names.
 */
#include "invoiceprint/alphabeticalinvoice.h"

#include "invoiceprint/invoicelayout.h"
#include "invoiceprint/printoptions.h"
#include "invoiceprint/specialinvoice.h"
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
    // The lines are sorted while the document is read, and that goes by this option, so it is set
    // before the job is handed on.
    job.options.abecedno = true;
    const PipelineLayout layout = generalAlphabeticalLayout(job);
    runPreview(context, std::move(job), layout, std::move(done));
}

PipelineLayout specialAlphabeticalLayout(const InvoicePrintJob& job)
{
    PipelineLayout l = specialLayout(job);
    // Set after specialLayout has filled the rest: the base layout's own procedure name and
    // previewer settings must not survive.
    l.procedure = kVele1ABC;
    previewerSteps(l);
    return l;
}

void printSpecialAlphabetical(WindowContext& context, InvoicePrintJob job, PrintDone done)
{
    job.options.abecedno = true;
    const PipelineLayout layout = specialAlphabeticalLayout(job);
    runPreview(context, std::move(job), layout, std::move(done));
}

void IzpisRacunaVele1ABC(WindowContext& context, Request, Continuation done)
{
    runLayoutProcedure(context, done, printSpecialAlphabetical);
}

void IzpisRacunaVele2ABC(WindowContext& context, Request, Continuation done)
{
    runLayoutProcedure(context, done, printGeneralAlphabetical);
}

void installAlphabeticalInvoices()
{
    shell::installWindowProcedure(kVele1ABC, IzpisRacunaVele1ABC);
    shell::installWindowProcedure(kVele2ABC, IzpisRacunaVele2ABC);
}

}  // namespace invoiceprint
