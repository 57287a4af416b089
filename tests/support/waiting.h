#pragma once
// Lets the event loop run until `condition` holds (a pass on its worker ended, a window
// opened or closed); false when it did not within `milliseconds`.

#include <functional>

#include <QApplication>
#include <QElapsedTimer>

namespace testsupport {

inline bool waitFor(const std::function<bool()>& condition, int milliseconds = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace testsupport
