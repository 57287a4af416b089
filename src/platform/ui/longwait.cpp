#include "platform/ui/longwait.h"

#include <memory>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "platform/services/qtmessageservice.h"
#include "platform/services/worker.h"

namespace platform::ui {

namespace {

// The window's thread takes no event while it waits: the window is painted by hand, its
// bar stepped on as a sign of life.
class ProgressWindow : public QDialog {
public:
    ProgressWindow(QWidget* owner, const QString& text) : QDialog(owner ? owner->window() : nullptr)
    {
        platform::markProgressWindow(this);
        setWindowTitle(QStringLiteral("Delo poteka"));
        setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(text, this));
        bar_ = new QProgressBar(this);
        bar_->setRange(0, kSteps);
        bar_->setTextVisible(false);
        layout->addWidget(bar_);
    }

    void step()
    {
        bar_->setValue((bar_->value() + 1) % (kSteps + 1));
        QCoreApplication::sendPostedEvents(this);
        repaint();
    }

private:
    static constexpr int kSteps = 20;
    QProgressBar* bar_;
};

}  // namespace

bool waitShowingProgress(QWidget* owner, const std::function<void()>& work, const LongWait& wait)
{
    const WorkerJob job = runOnWorker(nullptr, [&work] { work(); }, {});
    const auto started = std::chrono::steady_clock::now();
    std::unique_ptr<ProgressWindow> window;
    while (!job.ended()) {
        if (!window && std::chrono::steady_clock::now() - started >= wait.showAfter) {
            window = std::make_unique<ProgressWindow>(owner, wait.text);
            window->show();
        }
        if (window)
            window->step();
        (void)job.waitFor(std::chrono::milliseconds(50));
    }
    job.wait();
    return window != nullptr;
}

}  // namespace platform::ui
