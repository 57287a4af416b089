#pragma once
// The progress window of a pass: its title, the user text, a thermometer, the
// percentage text and the cancel button. Closing it cancels the pass too; it
// closes itself when the pass ends.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QDialog>
#include <QPointer>

#include "platform/config/settings.h"
#include "platform/report/pass.h"
#include "platform/ui/windowcontext.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace platform::report {

class ProgressDialog : public QDialog {
    Q_OBJECT

public:
    ProgressDialog(PassController& pass, QWidget* parent = nullptr);

    // What the window stores of its place when it closes.
    enum class Keeping : std::uint8_t {
        Always,
        // A report's pass: the preview that follows a completed pass keeps its place and
        // size under the same name, so the window stores its own only when none follows.
        UnlessCompleted,
    };

    // Opens the window of a pass for `owner` (it blocks only that window). With
    // settings, the window keeps its place and size in the section named after the
    // pass's procedure; it never opens maximized.
    static void open(PassController& pass, QWidget* owner, std::optional<Settings> settings = std::nullopt,
                     Keeping keeping = Keeping::Always);

    // The pass ended as completed while the window was open.
    bool completed() const { return completed_; }

    void reject() override;

    // The pass the window follows; null once it is gone.
    PassController* pass() const { return pass_.data(); }

private:
    void refresh();

    QPointer<PassController> pass_;
    QLabel* userText_;
    QProgressBar* bar_;
    QLabel* percentText_;
    QPushButton* cancel_;
    bool completed_ = false;
};

// A pass a window starts with its progress window and follows to its end.
struct PassStart {
    QString procedure;  // the worker's error reporter's; the progress window's place is kept under it
    ProgressTexts texts;
    QVariantMap values = {};  // the window's options the work reads (PassControl::values)
    PassReads reads = PassReads::Live;
    // True: the pass belongs to the window; closing the window stops it, and `ended` does
    // not come. False: it runs to its end whatever becomes of the window, and `ended`
    // always comes (it looks whether the window is still there).
    bool endsWithWindow = true;
};

// Runs `work` on a worker with the data of the context's window and opens its progress
// window for that window (its place kept in the context's settings); `ended` gets the
// outcome on the window's thread, and the pass is deleted after it. The context has a
// window.
void runWithProgress(ui::WindowContext& context, PassStart start, PassWork work,
                     std::function<void(PassOutcome)> ended);

// A pass of one step over one record (one transaction): `work` on the worker's data with
// the progress window up, `ended` on the window's thread with what it did, or nothing when
// the user stopped the pass before it began (once begun, the step is not stopped). Without
// a window the work runs at once on the context's data.
template <class Result>
void runOneStepPass(ui::WindowContext& context, PassStart start, std::function<Result(data::DataContext&)> work,
                    std::function<void(std::optional<Result>)> ended)
{
    if (!context.window) {
        ended(work(context.data()));
        return;
    }
    auto result = std::make_shared<std::optional<Result>>();
    runWithProgress(
        context, std::move(start),
        [work = std::move(work), result](PassControl& control) {
            if (!control.step(0, 1))
                return PassOutcome::Cancelled;
            *result = work(control.data());
            control.progress(1, 1);
            return PassOutcome::Completed;
        },
        [result, ended = std::move(ended)](PassOutcome) { ended(*result); });
}

}  // namespace platform::report
