/*
 * Queues callables that each tell whether the program is to end, and runs them later in order.
 * Both add() forms wrap their work to return false, so only a step from addEnding() can stop run()
 * early.
 */
#include "platform/services/deferredmessages.h"

#include <utility>

namespace platform {

void DeferredMessages::add(Message message)
{
    // The step owns the message, but its parent is a QPointer and reads null if that window is
    // gone when the step runs.
    steps_.push_back([m = std::move(message)] {
        (void)showMessage(m.title, m.text, m.icon, m.buttons, m.defaultButton, m.parent);
        return false;
    });
}

void DeferredMessages::add(std::function<void()> step)
{
    if (step)
        steps_.push_back([step = std::move(step)] {
            step();
            return false;
        });
}

void DeferredMessages::addEnding(std::function<bool()> step)
{
    if (step)
        steps_.push_back(std::move(step));
}

void DeferredMessages::append(const DeferredMessages& other)
{
    steps_.insert(steps_.end(), other.steps_.begin(), other.steps_.end());
}

bool DeferredMessages::run() const
{
    // The queue is not emptied: a second run() repeats the steps from the first one.
    for (const auto& step : steps_)
        if (step())
            return true;
    return false;
}

}  // namespace platform
