#include "partners/addressprint.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/data/fileaccess.h"
#include "platform/data/filerelations.h"
#include "platform/report/preview.h"
#include "platform/services/errorreporter.h"
#include "platform/services/qtmessageservice.h"
#include "platform/ui/placement.h"

namespace partners {

using namespace platform::report;
using platform::data::Status;
using platform::data::Value;
using platform::ui::Continuation;
using platform::ui::Request;
using platform::ui::Response;
using platform::ui::WindowContext;

namespace {

const QString kProcedure = QStringLiteral("IzpisNaslovaKupcaA4");
constexpr int kPostLineLength = 40;

QString withoutTrailingBlanks(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.left(end);
}

ProgressTexts windowTexts()
{
    ProgressTexts texts;
    texts.title = QStringLiteral(" IZPIS NAZIVA -  NASLOVA KUPCA");
    return texts;
}

// The sheet: the body at 53 mm from the top and 10 mm from the left, 165 by 172 mm;
// the post line starts 12 mm left of the lines above it.
ReportLayout addressLayout(const platform::data::Record& partner, const QString& postLine)
{
    ReportLayout l;
    l.page = PageSetup::a4();
    l.page.body = QRectF(10, 53, 165, 172);
    l.font = ReportFont{.points = 11};
    l.details = {band("Naslov", 24, {
        field(16, 2, 100, 6, fieldOf(partner, "NAZIV")),
        field(16, 7, 100, 6, fieldOf(partner, "NASLOV")),
        field(16, 12, 96, 6, fieldOf(partner, "NAZIV2")),
        field(4, 18, 100, 6, [&postLine] { return Value(postLine); }),
    })};
    return l;
}

PassOutcome printAddress(ReportControl& control, std::uint32_t partnerCode)
{
    platform::data::FileRelations& relations = *control.data().relations(u"SFPARTN");
    if (relations.open() != Status::Ok)
        return PassOutcome::Failed;
    platform::data::FileAccess& partners = *control.data().file(u"SFPARTN");
    QString post;  // LOC:POSTA
    ReportWriter& writer = control.begin(addressLayout(partners.record(), post));

    partners.record().clear();
    partners.record().setInteger(u"SIFRA", partnerCode);
    Status read = partners.setRange(u"SFPARTN:SIFRAKLJUC", 1);
    while (read == Status::Ok && (read = partners.next()) == Status::Ok) {
        post = postLine(partners.record().text(u"POSTNASTEVILKA"), partners.record().text(u"KRAJ"));
        writer.print(u"Naslov");
        control.progress(1, 1);
    }
    writer.finish();
    relations.close();
    return read == Status::NotFound ? PassOutcome::Completed : PassOutcome::Failed;  // a read error was shown
}

// Prints the pages on the printer that the user chooses for this job.
void printOnChosenPrinter(const PageModel& pages, const ReportProcedure& report, QWidget* window, Continuation done)
{
    PreviewController printer(pages, {report.procedure, report.printerTitle, report.copies});
    done(printer.print(window) ? Response::Completed : Response::Cancelled);
}

}  // namespace

QString postLine(const QString& postCode, const QString& town)
{
    return (withoutTrailingBlanks(postCode) + QStringLiteral("  ") + withoutTrailingBlanks(town)).left(kPostLineLength);
}

ReportProcedure izpisNaslovaKupcaA4(std::uint32_t partnerCode)
{
    ReportProcedure report;
    report.procedure = kProcedure;
    report.progress = windowTexts();
    report.destination = ReportDestination::Printer;
    report.print = [partnerCode](ReportControl& control) { return printAddress(control, partnerCode); };
    return report;
}

// --- the window ---------------------------------------------------------------------------

IzpisNaslovaKupcaWindow::IzpisNaslovaKupcaWindow(WindowContext& context, QWidget* parent)
    : QDialog(parent),
      context_(context),
      partnerCode_(std::uint32_t(context.data().file(u"SFPARTN")->record().integer(u"SIFRA")))
{
    platform::ProcedureScope scope(kProcedure, context_.window);
    const ProgressTexts texts = windowTexts();
    setWindowTitle(texts.title);
    bar_ = new QProgressBar;
    bar_->setRange(0, 100);
    bar_->setTextVisible(false);
    percentText_ = new QLabel;
    percentText_->setAlignment(Qt::AlignCenter);
    start_ = new QPushButton(QStringLiteral("Izpis"));
    start_->setToolTip(QStringLiteral("Nadaljuj z izpisom naslova kupca"));
    auto* cancel = new QPushButton(texts.cancelCaption);
    cancel->setToolTip(QStringLiteral("Prekliči izpis naslova kupca"));
    connect(start_, &QPushButton::clicked, this, &IzpisNaslovaKupcaWindow::start);
    connect(cancel, &QPushButton::clicked, this, &IzpisNaslovaKupcaWindow::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(start_);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(texts.userText));
    layout->addWidget(bar_);
    layout->addWidget(percentText_);
    layout->addLayout(buttons);
    refresh();

    if (context_.settings)
        platform::ui::restoreWindowPlacement(*this, *context_.settings, kProcedure, false);
    // The context's window goes: the print stops at once, before the context does.
    ticket_ = context_.windowOpened([this] {
        run_.reset();
        QDialog::reject();
    });
}

IzpisNaslovaKupcaWindow::~IzpisNaslovaKupcaWindow()
{
    if (ticket_)
        context_.windowClosed(ticket_);
}

void IzpisNaslovaKupcaWindow::start()
{
    if (run_)
        return;
    run_ = std::make_unique<ReportRun>(context_, std::vector<ProcessProcedure>{}, izpisNaslovaKupcaA4(partnerCode_));
    run_->setPresenter(printOnChosenPrinter);
    connect(run_.get(), &ReportRun::passStarted, this, [this](PassController* pass) {
        connect(pass, &PassController::progressChanged, this, &IzpisNaslovaKupcaWindow::refresh);
    });
    connect(run_.get(), &ReportRun::finished, this, [this] {
        refresh();
        done(run_->response() == Response::Completed ? Accepted : Rejected);
    });
    start_->setText(QStringLiteral("Izpiši"));
    start_->setEnabled(false);
    run_->start();
}

Response IzpisNaslovaKupcaWindow::response() const
{
    return run_ && run_->isFinished() ? run_->response() : Response::Cancelled;
}

void IzpisNaslovaKupcaWindow::reject()
{
    if (run_ && !run_->isFinished()) {
        run_->cancel();
        return;
    }
    QDialog::reject();
}

void IzpisNaslovaKupcaWindow::done(int result)
{
    if (context_.settings)
        platform::ui::storeWindowPlacement(*this, *context_.settings, kProcedure, false);
    if (ticket_)
        context_.windowClosed(std::exchange(ticket_, 0));
    QDialog::done(result);
}

void IzpisNaslovaKupcaWindow::refresh()
{
    const PassController* pass = run_ ? run_->currentPass() : nullptr;
    const int percent = pass ? pass->percent() : 0;
    bar_->setValue(percent);
    percentText_->setText(pass ? pass->percentText() : windowTexts().percentFormat.arg(percent));
}

void IzpisNaslovaKupcaA4(WindowContext& context, Request, Continuation done)
{
    context.zahtevaOkna = Request::None;
    context.odzivOkna = Response::None;
    platform::openWindowDialog(
        context.window, [&context](QWidget* parent) { return new IzpisNaslovaKupcaWindow(context, parent); },
        [done = std::move(done)](QDialog* dialog) {
            if (done)
                done(dialog ? static_cast<IzpisNaslovaKupcaWindow*>(dialog)->response() : Response::Cancelled);
        });
}

}  // namespace partners
