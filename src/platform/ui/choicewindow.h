#pragma once
// The window of an option window that starts another window with what was chosen (the
// content of its own MDI child). It is its context's window when the context has none;
// closing it ends the pickers still open in the context, then the window's own
// `closing`. A field can check its entry: when it gets the focus and the check says no,
// the focus goes back to another field.

#include <functional>
#include <vector>

#include <QWidget>

#include "platform/ui/windowcontext.h"

namespace platform::ui {

class ChoiceWindow : public QWidget {
public:
    explicit ChoiceWindow(WindowContext& context);
    ~ChoiceWindow() override;
    ChoiceWindow(const ChoiceWindow&) = delete;
    ChoiceWindow& operator=(const ChoiceWindow&) = delete;

protected:
    // When `field` gets the focus and `check` says no, the focus goes back to `back`.
    void checkOnEntry(QWidget* field, std::function<bool()> check, QWidget* back);
    // The window closes, its pickers ended: the window lets go of what it opened.
    virtual void closing() {}

    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    WindowContext& context_;

private:
    struct EntryCheck {
        QWidget* field = nullptr;
        std::function<bool()> check;
        QWidget* back = nullptr;
    };
    std::vector<EntryCheck> checks_;
    bool ownsWindow_ = false;
    bool ending_ = false;
};

}  // namespace platform::ui
