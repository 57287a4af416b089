#pragma once
// The small windows of the note actions that run headless in tests: each open one is
// noted here with its context, so that a test (or the view) finds the one opened last
// in a context, as FormController::topmost finds a form.

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/ui/windowcontext.h"

namespace delivery {

template <typename Window>
class OpenWindows {
public:
    static void add(std::shared_ptr<Window> w) { list().push_back(std::move(w)); }
    static void remove(const Window* w)
    {
        auto& l = list();
        l.erase(std::remove_if(l.begin(), l.end(), [w](const auto& p) { return p.get() == w; }), l.end());
    }
    static Window* topmost(const platform::ui::WindowContext& context)
    {
        const auto& l = list();
        for (auto it = l.rbegin(); it != l.rend(); ++it)
            if (&(*it)->context() == &context)
                return it->get();
        return nullptr;
    }

private:
    static std::vector<std::shared_ptr<Window>>& list()
    {
        static std::vector<std::shared_ptr<Window>> open;
        return open;
    }
};

}  // namespace delivery
