#pragma once
// The window of a spreadsheet export: a pass that writes one workbook (XlsxSheet) from
// what a list handed with the call, started by the user and opened for the user.
//
// The window ("Processing Records") shows the export's information text, a thermometer
// and the percentage, and three buttons: "Začni" starts the pass (then reads "Ustavi",
// which pauses it and reads "Ponovi", which resumes it); "   Excel" is enabled after a
// completed pass, or (where so declared) from the first time the focus enters the start
// button: then the file an earlier export left may be opened before a pass or while one
// runs, the workbook being written only at the pass's end; it opens the file through the
// desktop (the cancel button then reads "Zapri"); "Prekliči"/"Zapri" (Esc, the close box) closes the window, naming the file:
// "| Ime datoteke za (ponovni) pregled: " + path. The pass runs a few items at each tick
// of the window's timer, so the window and the others stay usable; the workbook is
// written when the pass ends, under a temporary name renamed over the file, so a failure
// (shown) leaves the old file as it was, and "Začni" may run the pass again.
//
// ExportWindow is the headless half (tests drive it); ExportView shows it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QDialog>
#include <QString>

#include "platform/ui/windowcontext.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace platform::data {
class DataContext;
}

namespace platform::report {

struct ExportResult {
    bool ok = false;
    int rows = 0;   // rows written
    QString error;  // why the file could not be written
};

// One pass of an export, a few items at a time.
class ExportPass {
public:
    virtual ~ExportPass() = default;
    // Up to `count` items; true while items are left (then result() is empty). The last
    // step writes the workbook.
    virtual bool step(data::DataContext& data, int count) = 0;
    virtual int percent() const = 0;  // of the items done
    virtual const std::optional<ExportResult>& result() const = 0;
};

namespace exportwindow {
inline const QString kClosingTitle = QStringLiteral("OBVESTILO");
inline const QString kClosing = QStringLiteral("| Ime datoteke za (ponovni) pregled: ");
inline const QString kNoneMarkedTitle = QStringLiteral("Please try this again.");
}  // namespace exportwindow

// How a file is opened for the user: through the desktop. Tests install a recorder
// (an empty one restores the desktop).
using FileOpener = std::function<bool(const QString& path)>;
void setFileOpener(FileOpener opener);
bool openForUser(const QString& path);

class ExportWindow {
public:
    using MakePass = std::function<std::unique_ptr<ExportPass>()>;

    // How the start button acts while the pass runs.
    enum class StartButton : std::uint8_t {
        Pauses,      // "Ustavi" pauses the pass, "Ponovi" resumes it
        StartsOnly,  // it only starts: off while the pass runs ("Prekliči" cancels it)
    };

    // When "   Excel" is enabled.
    enum class ExcelButton : std::uint8_t {
        AfterPass,     // after a completed pass
        OnStartFocus,  // also from the first time the focus enters the start button
    };

    // `userText`: the information text; `makePass` makes a new pass at each "Začni".
    ExportWindow(ui::WindowContext& context, QString userText, QString path, MakePass makePass, ui::Continuation done,
                 StartButton start = StartButton::Pauses, ExcelButton excel = ExcelButton::AfterPass);
    virtual ~ExportWindow();
    ExportWindow(const ExportWindow&) = delete;
    ExportWindow& operator=(const ExportWindow&) = delete;

    // The export window opened last in `context` and not yet closed.
    static ExportWindow* topmost(const ui::WindowContext& context);
    // Registers the window and shows it for the context's window (headless: registered
    // only, found by topmost()).
    static void open(const std::shared_ptr<ExportWindow>& window);

    ui::WindowContext& context() const { return context_; }
    const QString& path() const { return path_; }
    const QString& userText() const { return userText_; }

    static constexpr int kItemsPerStep = 50;

    // "Začni" while the window waits, "Ustavi" while the pass runs, "Ponovi" while it
    // is paused (a start button that only starts reads "Začni" throughout).
    QString startCaption() const;
    bool startEnabled() const { return startButton_ == StartButton::Pauses || state_ != PassState::Running; }
    bool running() const { return state_ == PassState::Running; }
    int percent() const { return percent_; }
    QString cancelCaption() const { return opened_ ? QStringLiteral("Zapri") : QStringLiteral("Prekliči"); }
    bool excelEnabled() const { return completed_ || startFocused_; }
    QString percentText() const { return QStringLiteral("%1% Completed").arg(percent_); }

    // The start button: "Začni" begins the pass, "Ustavi" pauses it, "Ponovi" resumes it
    // (a start button that only starts does nothing while the pass runs).
    void pressStart();
    // One step of a running pass (the view's timer); false once it is not running (a
    // finished pass has written the file or shown why not, and the window waits again).
    bool step(int items);
    // "Začni" (or "Ponovi") and the pass to its end at once; false when the file could
    // not be written (its message shown).
    bool start();
    // The focus entered the start button (enables "   Excel" where it is so declared).
    void startFocused();
    // "   Excel": opens the file (only while it is enabled).
    void excel();
    // "Prekliči"/"Zapri" and the close box: the closing message, then the answer.
    void close();
    std::optional<ExportResult> lastResult() const { return last_; }

    std::function<void()> changed;
    // The procedure the window is opened for: it is named after it and opens at the place
    // it was left, kept in the context's settings (empty: neither).
    QString procedure;

private:
    enum class PassState : std::uint8_t { Waiting, Running, Paused };

    ui::WindowContext& context_;
    QString userText_;
    QString path_;
    MakePass makePass_;
    ui::Continuation done_;
    std::optional<ExportResult> last_;
    bool completed_ = false;
    bool startFocused_ = false;  // "   Excel" enabled by the start button's focus
    bool opened_ = false;
    bool open_ = true;
    int percent_ = 0;
    PassState state_ = PassState::Waiting;
    StartButton startButton_;
    ExcelButton excelButton_;
    std::unique_ptr<ExportPass> pass_;
};

class ExportView : public QDialog {
public:
    ExportView(std::shared_ptr<ExportWindow> window, QWidget* parent = nullptr);
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    std::shared_ptr<ExportWindow> window_;
    QLabel* percent_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QTimer* timer_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* excel_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace platform::report
