#pragma once
// The exchange runs its transfers on worker threads; what it shows (a question, a
// message, a step's window) runs on the program's thread.

#include <functional>
#include <type_traits>

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace exchange {

// Runs `ask` on the program's thread and waits for it from a worker; on the program's
// thread (or with no application) it runs at once. Returns what `ask` returns.
template <class Ask>
auto onProgramThread(const Ask& ask) -> std::invoke_result_t<const Ask&>
{
    using Answer = std::invoke_result_t<const Ask&>;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return ask();
    if constexpr (std::is_void_v<Answer>) {
        QMetaObject::invokeMethod(app, ask, Qt::BlockingQueuedConnection);
    } else {
        Answer answer{};
        QMetaObject::invokeMethod(
            app, [&] { answer = ask(); }, Qt::BlockingQueuedConnection);
        return answer;
    }
}

}  // namespace exchange
