#include "platform/ui/longwait.h"

#include <memory>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include "platform/services/qtmessageservice.h"
#include "platform/services/worker.h"

namespace platform::ui {

namespace {

// The progress window's bar is stepped on as a sign of life.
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

    void step() { bar_->setValue((bar_->value() + 1) % (kSteps + 1)); }

private:
    static constexpr int kSteps = 20;
    QProgressBar* bar_;
};

// While the worker has the waiting window's data, the window's thread takes events only so
// that the progress window is shown and drawn (the window system shows a new window only
// through its events): user input waits until the end, and what would reach the waiting
// window meanwhile (its paints and timers) is held back, the paints asked for again at
// the end, so nothing of it reads what the worker is writing. Other windows, each with its
// own data, go on.
class HoldBack : public QObject {
public:
    // `shown` (the progress window) is drawn even where it is the held window's child.
    HoldBack(QWidget* held, QWidget* shown) : held_(held), shown_(shown) { qApp->installEventFilter(this); }
    ~HoldBack() override
    {
        qApp->removeEventFilter(this);
        if (!held_)
            return;
        for (QWidget* w : held_->findChildren<QWidget*>())
            w->update();
        held_->update();
    }

    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        switch (event->type()) {
        // Only the paint itself: an update request held back would leave the window
        // thinking one is still on its way, and it would never be painted again.
        case QEvent::Paint:
        case QEvent::Timer:  // a timer's next turn comes when it is due again
            break;
        default:
            return false;
        }
        for (QObject* o = receiver; o; o = o->parent()) {
            if (o == shown_)
                return false;
            if (o == held_)
                return true;
        }
        return false;
    }

private:
    QPointer<QWidget> held_;
    QPointer<QWidget> shown_;
};

}  // namespace

bool waitShowingProgress(QWidget* owner, const std::function<void()>& work, const LongWait& wait)
{
    const WorkerJob job = runOnWorker(nullptr, [&work] { work(); }, {});
    const auto started = std::chrono::steady_clock::now();
    std::unique_ptr<HoldBack> hold;
    std::unique_ptr<ProgressWindow> window;
    while (!job.ended()) {
        if (!window && std::chrono::steady_clock::now() - started >= wait.showAfter) {
            window = std::make_unique<ProgressWindow>(owner, wait.text);
            hold = std::make_unique<HoldBack>(owner, window.get());
            window->show();
        }
        if (window) {
            window->step();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        (void)job.waitFor(std::chrono::milliseconds(50));
    }
    job.wait();
    return window != nullptr;
}

}  // namespace platform::ui
