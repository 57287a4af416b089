#include "platform/ui/windowcontext.h"

namespace platform::ui {

WindowContext::WindowContext(data::DataEnvironment& environment, QString procedure)
    : data_(environment), procedure_(std::move(procedure))
{
}

WindowContext::~WindowContext() = default;

}  // namespace platform::ui
