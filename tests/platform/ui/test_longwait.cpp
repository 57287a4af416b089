// A read the window waits for runs on a worker while the window's thread waits; a small
// progress window shows only when the work outlasts the moment given, and goes with it.

#include "platform/ui/longwait.h"

#include <chrono>
#include <thread>

#include <atomic>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace test_longwait {

using namespace platform::ui;
using namespace std::chrono_literals;

int progressWindowsUp()
{
    int up = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        up += qobject_cast<QDialog*>(w) && w->isVisible() ? 1 : 0;
    return up;
}

TEST(LongWaitTest, TheWorkRunsOffTheWindowsThreadAndAProgressWindowShowsOnlyPastTheMoment)
{
    struct Case {
        const char* what;
        std::chrono::milliseconds works;      // how long the work runs
        std::chrono::milliseconds showAfter;  // the moment
        bool shows;
    };
    const Case cases[] = {
        {"a work that ends within the moment", 0ms, 1h, false},
        {"a work that outlasts the moment", 100ms, 0ms, true},
    };
    QWidget owner;
    owner.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::thread::id ranOn;
        bool ran = false;
        const bool showed = waitShowingProgress(
            &owner,
            [&] {
                std::this_thread::sleep_for(c.works);
                ranOn = std::this_thread::get_id();
                ran = true;
            },
            LongWait{QStringLiteral("Razvrščam vrstice seznama ..."), c.showAfter});
        EXPECT_TRUE(ran);  // returned after the work
        EXPECT_NE(ranOn, std::this_thread::get_id());
        EXPECT_EQ(showed, c.shows);
        EXPECT_EQ(progressWindowsUp(), 0);  // gone with the work
    }
}

// Counts the paints a widget of a kind receives.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            if (qobject_cast<QDialog*>(receiver))
                ++dialog;
            else if (receiver == owner)
                ++ownerPaints;
        }
        return false;
    }
    QObject* owner = nullptr;
    int dialog = 0;
    int ownerPaints = 0;
};

// The progress window is drawn while the work runs (the window system shows a window only
// through its events), but nothing reaches the waiting window meanwhile: its timers and
// paints wait until the work has ended, so none of them reads what the worker writes.
TEST(LongWaitTest, TheProgressWindowIsDrawnWhileTheWaitingWindowsTimersAndPaintsWaitForTheEnd)
{
    QWidget owner;
    owner.show();
    QApplication::processEvents();
    PaintCounter paints;
    paints.owner = &owner;
    qApp->installEventFilter(&paints);
    int ticks = 0;
    QTimer timer(&owner);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    owner.update();  // a paint due: it must wait for the end
    std::atomic_int ticksSeenByTheWork = -1;
    std::atomic_int ownerPaintsSeenByTheWork = -1;
    const bool showed = waitShowingProgress(
        &owner,
        [&] {
            std::this_thread::sleep_for(300ms);
            ticksSeenByTheWork = ticks;
            ownerPaintsSeenByTheWork = paints.ownerPaints;
        },
        LongWait{QStringLiteral("Razvrščam vrstice seznama ..."), 0ms});
    EXPECT_TRUE(showed);
    EXPECT_GT(paints.dialog, 0) << "the progress window was never drawn";
    EXPECT_EQ(ticksSeenByTheWork, 0) << "the waiting window's timer ran during the work";
    EXPECT_EQ(ownerPaintsSeenByTheWork, 0) << "the waiting window was painted during the work";
    // Afterwards the window's timers and paints go on.
    for (int i = 0; i < 50 && (ticks == 0 || paints.ownerPaints == 0); ++i) {
        QApplication::processEvents();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_GT(ticks, 0);
    EXPECT_GT(paints.ownerPaints, 0);
    qApp->removeEventFilter(&paints);
}

}  // namespace test_longwait
