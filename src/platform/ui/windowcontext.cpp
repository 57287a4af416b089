#include "platform/ui/windowcontext.h"

#include "platform/ui/windowconventions.h"

namespace platform::ui {

WindowContext::WindowContext(data::DataEnvironment& environment, QString procedure)
    : data_(environment), procedure_(std::move(procedure))
{
    // Every window shows a context: the common conventions hold for all of them.
    installWindowConventions();
}

WindowContext::~WindowContext()
{
    callers_.reset();  // the windows it ends answer no one
    closeWindows();
}

int WindowContext::windowOpened(std::function<void()> end)
{
    open_.emplace_back(++lastTicket_, std::move(end));
    return lastTicket_;
}

void WindowContext::windowClosed(int ticket)
{
    std::erase_if(open_, [ticket](const auto& window) { return window.first == ticket; });
}

void WindowContext::closeWindows()
{
    while (!open_.empty()) {
        const std::function<void()> end = std::move(open_.back().second);
        open_.pop_back();
        end();
    }
}

}  // namespace platform::ui
