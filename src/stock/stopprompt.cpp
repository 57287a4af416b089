/*
 * Asks whether to end the program or go on, and runs an exchangeable, process-wide end action
 * unless the user goes on.
 */
#include "stock/stopprompt.h"

#include <mutex>

#include <QCoreApplication>

#include "platform/services/messages.h"

namespace stock {
namespace {

std::mutex actionMutex;

std::function<void()>& endAction()
{
    // Starts as an exit with code 1.
    static std::function<void()> action = [] { QCoreApplication::exit(1); };
    return action;
}

}  // namespace

std::function<void()> setEndProgramAction(std::function<void()> action)
{
    const std::lock_guard lock(actionMutex);
    std::function<void()> previous = std::move(endAction());
    endAction() = std::move(action);
    return previous;
}

bool stopPrompt(const QString& text, QWidget* parent)
{
    const int choice = platform::showMessage(QStringLiteral(" STOP"), text, platform::MessageIcon::Error,
                                             {QStringLiteral("Končaj program"), QStringLiteral("Nadaljuj")}, 1,
                                             parent);
    if (choice == 2)
        return true;
    std::function<void()> action;
    {
        // Copied under the lock and run after its release, so an action that calls
        // setEndProgramAction does not deadlock.
        const std::lock_guard lock(actionMutex);
        action = endAction();
    }
    // An empty action is skipped; the answer stays false.
    if (action)
        action();
    return false;
}

}  // namespace stock
