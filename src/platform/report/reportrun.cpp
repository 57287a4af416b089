/*
 * Runs a report as a chain of passes: each preparation in turn, then the report's own work, then a
 * presenter for the finished pages. startPass() starts a pass and is told which method its
 * finished signal calls; that method goes on through runNext() or the presenter, or closes the run
 * through end(), which takes effect once. The report's pass fills writer_ and pages_ while it
 * works, and the run reads them after that pass has finished. defaultPresenter() sends the pages
 * where the report's destination says, and runReport() builds a run that shows its progress and
 * deletes itself.
 */
#include "platform/report/reportrun.h"

#include <QPointer>

#include "platform/report/progressdialog.h"
#include "platform/report/render.h"
#include "platform/report/wordoutput.h"
#include "platform/services/qtmessageservice.h"

namespace platform::report {

namespace {

void showNotice(QStringView text, MessageIcon icon, QWidget* window, QStringView title = kNoticeTitle)
{
    showMessage(title.toString(), text.toString(), icon, {QStringLiteral("OK")}, 1, window);
}

}  // namespace

// writer_ refers to the run's own pointer, so the writer made here outlasts this control and the
// run can read it after the pass. A second call returns the same writer and ignores its layout.
ReportWriter& ReportControl::begin(ReportLayout layout)
{
    if (!writer_)
        writer_ = std::make_unique<ReportWriter>(std::move(layout), storage_);
    return *writer_;
}

ReportRun::ReportRun(ui::WindowContext& context, std::vector<ProcessProcedure> preparations, ReportProcedure report,
                     QObject* parent)
    : QObject(parent),
      context_(context),
      preparations_(std::move(preparations)),
      report_(std::move(report)),
      presenter_(defaultPresenter())
{
    report_.previewSettings = context.settings;
}

// The context holds a callback that captures this run, so the ticket is handed back before the run
// goes. It is zero when the run has ended or the window closed first.
ReportRun::~ReportRun()
{
    if (ticket_)
        context_.windowClosed(ticket_);
    // A pass still running is cancelled and waited for before what it writes goes.
    passes_.clear();
}

void ReportRun::start(ui::Continuation done)
{
    // Passes are kept after they end, so a list that is not empty means the run was started
    // before. A second start does nothing, and its continuation is not called.
    if (!passes_.empty() || finished_)
        return;
    done_ = context_.answering(std::move(done));
    context_.zahtevaOkna = ui::Request::None;
    context_.odzivOkna = ui::Response::None;
    values_ = context_.values;
    // Made before the first pass, so that all passes share the one scope and the report finds what
    // the preparations wrote.
    if (report_.workFiles == RunWorkFiles::OwnRun)
        scope_ = std::make_shared<data::WorkScope>();
    // Called when the context ends before the run. The ticket is cleared first, so that end() does
    // not hand back one the context has already used up.
    ticket_ = context_.windowOpened([this] {
        ticket_ = 0;
        cancel();
        end(Outcome::Cancelled, ui::Response::Cancelled);
    });
    runNext();
}

void ReportRun::cancel()
{
    // Remembered besides being passed on: a pass whose work is already done cannot be stopped any
    // more, and endedPassOutcome() then uses this flag to keep the run from going on.
    cancelled_ = true;
    if (PassController* pass = currentPass())
        pass->cancel();
}

void ReportRun::pause()
{
    // Remembered for startPass(), which pauses a pass begun while the run is held.
    paused_ = true;
    if (PassController* pass = currentPass())
        pass->pause();
}

void ReportRun::resume()
{
    paused_ = false;
    if (PassController* pass = currentPass())
        pass->resume();
}

void ReportRun::runNext()
{
    // next_ moves on before the pass starts, so the call from preparationEnded() takes the next
    // preparation, or the report once none is left.
    if (next_ < preparations_.size()) {
        const ProcessProcedure& preparation = preparations_[next_++];
        startPass(preparation.procedure, preparation.progress, preparation.reads, preparation.opens, preparation.run,
                  &ReportRun::preparationEnded);
        return;
    }
    // On the worker: the report's own work, then the end of its pages and their
    // renumbering once the number of pages is known.
    PassWork work = [this](PassControl& pass) {
        // Gets writer_ by reference; it stays null when the report never calls begin(), and the
        // run then counts as empty.
        ReportControl control(pass, writer_, report_.pageStorage());
        const PassOutcome outcome = report_.print ? report_.print(control) : PassOutcome::Failed;
        // Pages are taken just from completed work. After a cancel or a failure pages_ stays
        // empty, while the writer still knows how many pages it had finished.
        if (outcome == PassOutcome::Completed && writer_) {
            writer_->finish();
            pages_ = writer_->takePages();
            // Renumbering waits for finish(), since the total is not known while pages are being
            // printed. The two markers are replaced separately, the second without a word.
            pages_.renumber(kPageMarker.toString(), kPageWord.toString());
            pages_.renumber(kPlainPageMarker.toString(), {});
        }
        return outcome;
    };
    startPass(report_.procedure, report_.progress, report_.reads, report_.opens, std::move(work),
              &ReportRun::reportEnded);
}

void ReportRun::startPass(const QString& procedure, const ProgressTexts& texts, PassReads reads,
                          const QStringList& opens, PassWork work, void (ReportRun::*then)())
{
    // With a scope of the run's own, the pass gets the environment and that scope; otherwise it
    // works on the context's data and shares the window's work files.
    auto pass = scope_ ? std::make_unique<PassController>(context_.data().environment(), scope_, procedure, texts,
                                                          std::move(work), values_, context_.window)
                       : std::make_unique<PassController>(context_.data(), procedure, texts, std::move(work), values_,
                                                          context_.window);
    pass->setReads(reads);
    pass->setOpens(opens);
    // Paused before it starts, so that a held run does no work in a new pass.
    if (paused_)
        pass->pause();
    PassController* started = pass.get();
    passes_.push_back(std::move(pass));
    // Connected and announced before start(), so that neither the run nor a progress window can
    // miss the end of a short pass.
    connect(started, &PassController::finished, this, then);
    emit passStarted(started);
    started->start();
}

void ReportRun::notice(QStringView text) const { showNotice(text, report_.noticeIcon, context_.window); }

PassOutcome ReportRun::endedPassOutcome() const
{
    // A pass that ended without an outcome counts as failed. A cancel changes just a completed
    // pass; a failed one stays failed, since its error has been shown.
    const PassOutcome outcome = currentPass()->outcome().value_or(PassOutcome::Failed);
    return outcome == PassOutcome::Completed && cancelled_ ? PassOutcome::Cancelled : outcome;
}

void ReportRun::preparationEnded()
{
    // The window may have closed while the pass was ending; the run is then over and the late
    // signal must not start another pass.
    if (finished_)
        return;
    const PassOutcome outcome = endedPassOutcome();
    if (outcome == PassOutcome::Completed) {
        runNext();
        return;
    }
    // A data error was shown where it happened.
    if (outcome == PassOutcome::Cancelled)
        notice(kCancelledReportText);
    end(Outcome::Cancelled, ui::Response::Cancelled);
}

void ReportRun::reportEnded()
{
    if (finished_)
        return;
    const PassOutcome outcome = endedPassOutcome();
    if (outcome == PassOutcome::Completed && !pages_.isEmpty()) {
        // The title the report printed, where it named none before its pass.
        if (report_.title.trimmed().isEmpty() && writer_)
            report_.title = writer_->layout().title.trimmed();
        // The presenter gets pages_ by reference and may answer much later, so the run stays
        // unfinished and keeps the pages until the response arrives.
        presenter_(pages_, report_, context_.window, [this](ui::Response response) { end(Outcome::Shown, response); });
        return;
    }
    // Read before the writer is dropped, as it decides how a failed run is reported below.
    const bool hadPages = writer_ && writer_->finishedPages() > 0;
    writer_.reset();
    pages_.clear();
    switch (outcome) {
    case PassOutcome::Completed:
        notice(kEmptyReportText);
        end(Outcome::Empty, ui::Response::Cancelled);
        break;
    case PassOutcome::Cancelled:
        // Also before the first page was finished: a run the user stopped is not an
        // empty selection.
        notice(kCancelledReportText);
        end(Outcome::Cancelled, ui::Response::Cancelled);
        break;
    case PassOutcome::Failed:  // the data error was shown where it happened
        // Without a notice of its own. With at least one finished page the run counts as
        // cancelled, with none as empty; the response is cancelled either way.
        end(hadPages ? Outcome::Cancelled : Outcome::Empty, ui::Response::Cancelled);
        break;
    }
}

// The first call decides. Outcome and response are stored before finished() is emitted, so a slot
// can read them, and the continuation comes last.
void ReportRun::end(Outcome outcome, ui::Response response)
{
    if (finished_)
        return;
    // The ticket is zeroed before the context is called, so the destructor does not hand it back
    // again.
    if (ticket_)
        context_.windowClosed(std::exchange(ticket_, 0));
    outcome_ = outcome;
    response_ = response;
    context_.odzivOkna = response;
    finished_ = true;
    emit finished();
    if (done_)
        done_(response);
}

Presenter defaultPresenter()
{
    return [](const PageModel& pages, const ReportProcedure& report, QWidget* window, ui::Continuation done) {
        QString error;
        bool ok = false;
        switch (report.destination) {
        case ReportDestination::Preview:
            // The preview stays open after this call, so `done` is called when the dialog closes.
            // The factory uses `pages` and `report` by reference and may therefore run just while
            // this call lasts; the second lambda holds its own copy of `done`.
            openWindowDialog(
                window,
                [&](QWidget* parent) {
                    PreviewOptions options{report.procedure, report.printerTitle, report.copies, report.previewZoom};
                    options.title = report.title;
                    options.settings = report.previewSettings;
                    return new PreviewWindow(pages, options, parent);
                },
                [done](QDialog* dialog) {
                    // No dialog means there is no result to ask for, and it counts as cancelled.
                    done(dialog ? static_cast<PreviewWindow*>(dialog)->result() : ui::Response::Cancelled);
                });
            return;
        case ReportDestination::Printer:
            // No printer name means the default one, and the range 0 to 0 means all pages.
            ok = printPages(pages, {report.procedure, QString(), report.copies, 0, 0, QString()}, &error);
            break;
        case ReportDestination::PdfFile:
            ok = writePdf(pages, report.pdfFile, report.procedure, &error);
            break;
        case ReportDestination::WordProcessor:
            ok = WordReportOutput(pages, pages.landscape() ? PageOrientation::Landscape : PageOrientation::Portrait,
                                  KeepOrientation::No, QString(), QString(), QString(), window);
            break;
        }
        // A destination that fails without a text, as the word processor does here, gives no
        // notice from this place, just the cancelled response.
        if (!error.isEmpty())
            showNotice(u'|' + error + u'|', MessageIcon::Warning, window, kFailureTitle);
        done(ok ? ui::Response::Completed : ui::Response::Cancelled);
    };
}

ReportRun* runReport(ui::WindowContext& context, std::vector<ProcessProcedure> preparations, ReportProcedure report,
                     ui::Continuation done, std::optional<Settings> settings)
{
    return runReport(context, std::move(preparations), std::move(report), defaultPresenter(), std::move(done),
                     std::move(settings));
}

ReportRun* runReport(ui::WindowContext& context, std::vector<ProcessProcedure> preparations, ReportProcedure report,
                     Presenter presenter, ui::Continuation done, std::optional<Settings> settings)
{
    // The report's own pass is followed by its preview, which keeps its place under the
    // same name once the pass has completed.
    const QString previewed = report.destination == ReportDestination::Preview ? report.procedure : QString();
    // `report` is moved from here on, which is why its procedure name was copied above.
    auto* run = new ReportRun(context, std::move(preparations), std::move(report), context.window);
    run->setPresenter(std::move(presenter));
    // Connected before start(), which announces the first pass at once. The window is held by a
    // QPointer, which turns null if it is destroyed before a later pass begins.
    QObject::connect(run, &ReportRun::passStarted, run,
                     [window = QPointer<QWidget>(context.window), settings, previewed](PassController* pass) {
                         ProgressDialog::open(*pass, window, settings,
                                              !previewed.isEmpty() && pass->procedure() == previewed
                                                  ? ProgressDialog::Keeping::UnlessCompleted
                                                  : ProgressDialog::Keeping::Always);
                     });
    // Deletion waits for the event loop, so the run still exists while end() calls the
    // continuation after this signal.
    QObject::connect(run, &ReportRun::finished, run, &QObject::deleteLater);
    run->start(std::move(done));
    return run;
}

}  // namespace platform::report
