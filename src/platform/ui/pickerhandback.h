#pragma once
// The one way a window calls a picker (a "..." or lookup button, Alt+Down or F4 in a
// field, a name typed that opens the picker) and gets the focus back.
//
// While the picker is open the calling window takes no input. When it closes, the
// caller's continuation takes the answer first (it fills the field), and then the
// calling window is the active one again, its own window or the frame's child it is
// shown in, never the window behind it, with the focus where the window declared for
// that answer: on a control, or on the control Tab reaches after one. A control that
// takes no focus (a label, a control passed over by Tab, one off or hidden) hands it on
// to the next one of the same window that does, as Tab would:
//
//     callPicker(*nameEntry, {.picked = FocusBack::on(nameEntry), .cancelled = FocusBack::on(button)},
//                [&](Continuation back) { products::SelectARTIKLI(context, Request::Select, back); },
//                [](Response r) { ... take the picked product ... });
//
// The engine's pieces call it for every window: the form's lookup fields (formview.h),
// the lookup entries of hand-built and option windows (lookupentries.h) and the code-list
// fields of the option windows. By default the focus comes back to the field the picker
// fills, after a pick and after a cancel; a window declares where its own pickers leave
// it otherwise, never by moving the focus itself afterwards.

#include <cstdint>
#include <functional>

#include <QPointer>
#include <QWidget>

#include "platform/ui/windowcontext.h"

namespace platform::ui {

// Where the focus goes back to.
struct FocusBack {
    enum class Where : std::uint8_t {
        On,     // the control itself (or, taking none, the next one that takes the focus)
        After,  // the next control after it that takes the focus
    };
    QPointer<QWidget> control;
    Where where = Where::On;

    static FocusBack on(QWidget* control) { return {control, Where::On}; }
    static FocusBack after(QWidget* control) { return {control, Where::After}; }
};

// Where the focus goes after a completed pick and after a cancelled one. A target without
// a control: the field the picker was called for.
struct HandBack {
    FocusBack picked;
    FocusBack cancelled;
};

// Calls the picker that `open` opens (handing it the continuation) for the control
// `field` of a window; `done` takes the answer, then the focus goes back as `back` says.
// The window of `field` takes no input until the picker has closed.
void callPicker(QWidget& field, HandBack back, const std::function<void(Continuation)>& open, Continuation done);

// The control that takes the focus for `target` within the window of `field` (nullptr
// when none does): what callPicker gives the focus to.
QWidget* handBackTarget(QWidget& field, const FocusBack& target);

}  // namespace platform::ui
