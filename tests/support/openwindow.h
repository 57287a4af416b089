#pragma once
// A window opened headless in a context of its own. The window is let go before its
// context, also when another one takes the place (a move assignment would otherwise free
// the old context first and leave the old window closing its files in freed memory).

#include <memory>

#include "platform/ui/windowcontext.h"

namespace testsupport {

template <class Window>
struct OpenWindow {
    std::unique_ptr<platform::ui::WindowContext> context;
    std::unique_ptr<Window> list;

    OpenWindow() = default;
    OpenWindow(OpenWindow&&) noexcept = default;
    OpenWindow& operator=(OpenWindow&& other) noexcept
    {
        list.reset();
        context = std::move(other.context);
        list = std::move(other.list);
        return *this;
    }
    ~OpenWindow() { list.reset(); }

    Window* operator->() { return list.get(); }
    Window& operator*() { return *list; }
};

}  // namespace testsupport
