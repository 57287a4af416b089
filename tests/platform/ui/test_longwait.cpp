// A read the window waits for runs on a worker while the window's thread waits; a small
// progress window shows only when the work outlasts the moment given, and goes with it.

#include "platform/ui/longwait.h"

#include <chrono>
#include <thread>

#include <QApplication>
#include <QDialog>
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

}  // namespace test_longwait
