#pragma once
// The frame of every report: an option window puts its choices into its
// context's values; the preparation processes (Proces...) fill private work files
// and then the report (Izpis...) reads them and prints its bands, each on a worker
// of its own with a progress window; the finished pages are renumbered ("n od m")
// and go to the preview, the printer, a PDF file or the word processor.
//
// How a run ends:
// - completed with pages: the pages are shown (or printed); the response is the
//   preview's result;
// - completed without pages: "|Report is empty!||Nothing to print or preview.|";
// - cancelled: "|Report was canceled!|", whether or not a page was finished, and the
//   pages are dropped;
// - a preparation cancelled (or ended by a data error): the report does not run on
//   a half-filled work file; a cancel says "|Report was canceled!|";
// each notice titled "Please note...", with one button "OK", and the response
// cancelled (2). The response is left in the context's OdzivOkna, as the
// continuation gets it. When the context ends first (its window closed), the run
// ends with it: the pass is cancelled, the response is cancelled, and whatever
// comes later (the pass's end, the preview's answer) is ignored.
//
// ReportRun is headless: it signals each pass it starts, so that a window can show
// its progress (runReport() below does so), and hands finished pages to a
// presenter. One thread (the window's) drives it.
//
// Only the preview keeps a run's pages in memory. On the way to a printer, a PDF file
// or the word processor they are spooled (PageModel::spooled()): the presenter gets a
// model that reads them back page by page, already renumbered, so a run's memory does
// not grow with its number of pages.

#include <memory>
#include <optional>
#include <vector>

#include <QObject>

#include "platform/config/settings.h"
#include "platform/report/pass.h"
#include "platform/report/preview.h"
#include "platform/report/writer.h"
#include "platform/services/messages.h"
#include "platform/ui/windowcontext.h"

namespace platform::report {

inline constexpr QStringView kEmptyReportText = u"|Report is empty!||Nothing to print or preview.|";
inline constexpr QStringView kCancelledReportText = u"|Report was canceled!|";

// What a report's work sees: the pass, and the writer its pages go to.
class ReportControl : public PassControl {
public:
    ReportControl(const PassControl& pass, std::unique_ptr<ReportWriter>& writer,
                  PageStorage storage = PageStorage::Kept)
        : PassControl(pass), writer_(writer), storage_(storage)
    {
    }
    // Starts the pages with this layout (once); the writer lives until the run ends.
    ReportWriter& begin(ReportLayout layout);

private:
    std::unique_ptr<ReportWriter>& writer_;
    PageStorage storage_;
};

// Reads the data and prints the bands. Runs on the worker with its own data
// context; returns Completed after writer.finish() (called for it when it did not,
// so a report whose closing bands read its own locals calls it itself).
using ReportWork = std::function<PassOutcome(ReportControl&)>;

enum class ReportDestination : std::uint8_t {
    Preview,        // the preview window; the user prints from it
    Printer,        // straight to the system's default printer, without preview
    PdfFile,        // into `pdfFile`
    WordProcessor,  // a document opened with the desktop's program (WordReportOutput)
};

// Where the passes of a run keep their work files.
enum class RunWorkFiles : std::uint8_t {
    Window,  // the work scope of the window that starts the run (what it reads afterwards)
    OwnRun,  // a scope of the run's own: two runs of one window never share a work row
};

struct ReportProcedure {
    QString procedure;  // "IzpisSifrantReferentov": error reporter, window and job titles
    QString title;      // the preview's title and the PDF's proposed name; empty: its layout's title
    ProgressTexts progress = ProgressTexts::report();
    ReportWork print;
    ReportDestination destination = ReportDestination::Preview;
    QString pdfFile;
    int copies = 1;
    QString printerTitle = QStringLiteral("Select Printer");
    // The icon of the empty and cancelled notices.
    MessageIcon noticeIcon = MessageIcon::Warning;
    PreviewZoom previewZoom = PreviewZoom::WholePage;
    RunWorkFiles workFiles = RunWorkFiles::Window;
    PassReads reads = PassReads::Live;
    QStringList opens;  // opened before the first read (PassController::setOpens)
    // Where the preview keeps its place and size under `procedure`: the settings of the
    // run's context, which the run puts here.
    std::optional<Settings> previewSettings;

    // How the destination keeps the pages: only the preview holds them all.
    PageStorage pageStorage() const
    {
        return destination == ReportDestination::Preview ? PageStorage::Kept : PageStorage::Spooled;
    }
};

// `report` reading the work files of the window that starts it (a list's print of the
// rows the window shows) in place of a scope of its own.
inline ReportProcedure ofWindowRows(ReportProcedure report)
{
    report.workFiles = RunWorkFiles::Window;
    return report;
}

struct ProcessProcedure {
    QString procedure;  // "ProcesPriodajaObdobje"
    ProgressTexts progress;
    PassWork run;       // empties its work files first, then fills them
    PassReads reads = PassReads::Live;
    QStringList opens;  // opened before the first read (PassController::setOpens)
};

// Shows finished pages and calls `done` with the result once they are dealt with.
using Presenter =
    std::function<void(const PageModel& pages, const ReportProcedure& report, QWidget* window, ui::Continuation done)>;

class ReportRun : public QObject {
    Q_OBJECT

public:
    // Outcome code: what the run ended with.
    enum class Outcome : std::uint8_t { Shown = 0, Empty = 1, Cancelled = 2 };

    ReportRun(ui::WindowContext& context, std::vector<ProcessProcedure> preparations, ReportProcedure report,
              QObject* parent = nullptr);
    ~ReportRun() override;

    // Replaces the presenter of the destination (the preview window, the printer ...).
    void setPresenter(Presenter presenter) { presenter_ = std::move(presenter); }

    // Takes and clears the context's request and response, copies its values and
    // starts the first pass; `done` gets the response when the run has ended.
    void start(ui::Continuation done = {});
    // Cancels the pass that runs (a paused one too); a pass whose work had already ended
    // when the cancel came, but whose end the run had not yet taken, counts as cancelled.
    void cancel();
    // Holds the run: the pass that runs holds at its next look, a later pass at its
    // first, until resume(). What follows the last pass (the preview, the printer)
    // is not held.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }

    PassController* currentPass() const { return passes_.empty() ? nullptr : passes_.back().get(); }
    bool isFinished() const { return finished_; }
    Outcome outcome() const { return outcome_; }
    ui::Response response() const { return response_; }
    // The renumbered pages that were shown (spooled unless previewed); empty otherwise.
    const PageModel& pages() const { return pages_; }

signals:
    // A pass begins: a window may show its progress until it finishes.
    void passStarted(platform::report::PassController* pass);
    void finished();

private:
    void runNext();
    void startPass(const QString& procedure, const ProgressTexts& texts, PassReads reads, const QStringList& opens,
                   PassWork work, void (ReportRun::*then)());
    void notice(QStringView text) const;
    void preparationEnded();
    void reportEnded();
    PassOutcome endedPassOutcome() const;  // the current pass's, a cancel counted
    void end(Outcome outcome, ui::Response response);

    ui::WindowContext& context_;
    std::vector<ProcessProcedure> preparations_;
    ReportProcedure report_;
    Presenter presenter_;
    ui::Continuation done_;
    QVariantMap values_;
    std::size_t next_ = 0;
    std::shared_ptr<data::WorkScope> scope_;  // RunWorkFiles::OwnRun: the passes' work files
    std::unique_ptr<ReportWriter> writer_;  // the report pass's; read here once it has ended
    PageModel pages_;
    // Every pass of the run, kept until the run goes: their windows may still hold them.
    std::vector<std::unique_ptr<PassController>> passes_;
    Outcome outcome_ = Outcome::Empty;
    ui::Response response_ = ui::Response::None;
    bool finished_ = false;
    bool paused_ = false;
    bool cancelled_ = false;
    int ticket_ = 0;  // among the context's open windows while the run goes on
};

// The presenter of a report's destination.
Presenter defaultPresenter();

// Runs a report for its window: progress windows belong to the context's window
// (with settings, they keep their place under the procedure's name); the run
// deletes itself when it has ended.
ReportRun* runReport(ui::WindowContext& context, std::vector<ProcessProcedure> preparations, ReportProcedure report,
                     ui::Continuation done = {}, std::optional<Settings> settings = std::nullopt);
// The same with a presenter of the report's own in place of its destination's.
ReportRun* runReport(ui::WindowContext& context, std::vector<ProcessProcedure> preparations, ReportProcedure report,
                     Presenter presenter, ui::Continuation done = {}, std::optional<Settings> settings = std::nullopt);

}  // namespace platform::report
