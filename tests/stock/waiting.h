#pragma once
// Lets the event loop run until `condition` holds (a pass on its worker ended, a window
// opened or closed); false when it did not within 20 seconds.

#include <functional>

#include <QApplication>
#include <QElapsedTimer>

namespace stocktest {

inline bool waitFor(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 20000)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace stocktest
