#pragma once
// An option window as the whole content of an MDI child of its own (a procedure the main
// menu starts in a window of its own): the child bears the window's title and closes
// when the window ends, cancelled or closed by a start button. The frame keeps the
// child's place as the window's declaration says (keepsPlace, sizing). What an accepted window
// starts may keep the child open until it has ended.
//
//     QWidget* startOknoIzpisZaloge(WindowContext& context)
//     {
//         return hostOptionWindow<OknoIzpisZalogeWindow>(context);
//     }

#include <functional>

#include <QWidget>

#include "platform/report/optionwindow.h"
#include "platform/ui/windowcontext.h"

namespace platform::report {

class OptionHost : public QWidget {
public:
    // Called when a start button closed the window (AfterClosing); it closes the host, at
    // once or once what it started has ended.
    using Accepted = std::function<void(ui::WindowContext& context, OptionHost& host)>;

    // `make` builds the window with the host as its parent; the host is the context's
    // window unless it has one already. Without `accepted` the host closes whenever the
    // window ends.
    OptionHost(ui::WindowContext& context, const std::function<OptionWindow*(QWidget* parent)>& make,
               Accepted accepted = {});

    OptionWindow& options() const { return *options_; }
    // Closes the MDI child (or the host standing alone) once the current event is done.
    void closeSoon();

    // For an embedded window whose start button closes it: runs the declaration's
    // `instead` (which openOptionWindow would run once it closed), then closes.
    static void runInstead(ui::WindowContext& context, OptionHost& host);

private:
    OptionWindow* options_ = nullptr;
};

// The option window of its own class, made as `Window(context, parent)`, in a host.
template <class Window>
OptionHost* hostOptionWindow(ui::WindowContext& context, OptionHost::Accepted accepted = {})
{
    return new OptionHost(
        context, [&context](QWidget* parent) -> OptionWindow* { return new Window(context, parent); },
        std::move(accepted));
}

}  // namespace platform::report
