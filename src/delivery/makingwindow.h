#pragma once
// The parts of the small windows that make one document from another (the cancelling
// delivery note, a goods receipt handed on to an issue or into another warehouse):
//
// - MakingFrame: while the window is open, the kind picker offers the kinds of the new
//   document's mark in the window's context only; closing the context cancels the
//   window; a picker's answer reaches the window only while it is still open;
// - RepresentativeChoice: the document's representative (SFPRODAJ) by code, by the
//   start of its name, or picked;
// - the pieces of their views: the labelled rows, the name fields typed into and their
//   picker buttons, the date fields ("@d06."), the "IZDELAJ" / "PREKLIČI" row, and the
//   view letting go of its window.

#include <cstdint>
#include <functional>
#include <memory>

#include <QString>
#include <QVariant>

#include "delivery/openwindows.h"
#include "platform/core/dates.h"
#include "platform/ui/windowcontext.h"

class QGridLayout;
class QHBoxLayout;
class QLayout;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace platform {
class Picture;
}

namespace delivery {

// The window procedure installed under `name`, else `built`.
platform::ui::WindowProcedure procedureOr(const QString& name, platform::ui::WindowProcedure built);

class MakingFrame {
public:
    explicit MakingFrame(platform::ui::WindowContext& context) : context_(context) {}
    MakingFrame(const MakingFrame&) = delete;
    MakingFrame& operator=(const MakingFrame&) = delete;

    // Opened: the kind picker offers the kinds of `mark`; `cancel` runs when the context
    // closes.
    void open(const QString& mark, std::function<void()> cancel);
    // Closed: the picker's mark as it was, the context told.
    void close();
    bool isOpen() const { return open_; }

    // `picker` asked for a choice: `answered` gets its response while the window is still
    // open, `done` (when given) gets it in any case, after.
    void pick(const platform::ui::WindowProcedure& picker, std::function<void(platform::ui::Response)> answered,
              platform::ui::Continuation done);

private:
    platform::ui::WindowContext& context_;
    QVariant markBefore_;
    bool open_ = false;
    int ticket_ = 0;
    std::shared_ptr<int> life_ = std::make_shared<int>();
};

class RepresentativeChoice {
public:
    explicit RepresentativeChoice(platform::ui::WindowContext& context) : context_(context) {}

    std::uint16_t code() const { return code_; }
    QString name() const { return name_; }
    QString taxNumber() const { return taxNumber_; }
    // Looked up by code; an unknown one (or 0): 0, no name.
    void set(std::uint16_t code);
    // The first whose name starts with the text (case ignored) by the name key; none (or
    // an empty text): no representative. True when found.
    bool typeName(const QString& text);
    // The one the picker left in SFPRODAJ's buffer.
    void takePicked();
    // Picked through `frame` with `picker` (none: the one installed as "BrowseSFPRODAJ",
    // else the built one); `changed` runs after a choice, `done` in any case.
    void pick(MakingFrame& frame, const platform::ui::WindowProcedure& picker, std::function<void()> changed,
              platform::ui::Continuation done);

private:
    platform::ui::WindowContext& context_;
    std::uint16_t code_ = 0;
    QString name_, taxNumber_;
};

// The window closed: its frame, its entry among the open windows, its view (`closed`),
// then `done` with what it made.
template <typename Window, typename Made>
void closeMaking(Window& window, MakingFrame& frame, std::function<void(Made)>& done, const Made& made)
{
    frame.close();
    auto self = window.shared_from_this();  // alive until the end of this call
    OpenWindows<Window>::remove(&window);
    if (window.closed)
        window.closed();
    if (auto answer = std::move(done))
        answer(made);
}

// --- the views --------------------------------------------------------------------------

// The picture of their date fields.
const platform::Picture& makingDatePicture();

// `label` and `field` (or `fields`) as the next row of `grid` in `view`.
void addLabelledRow(QWidget* view, QGridLayout* grid, int& row, const QString& label, QWidget* field);
void addLabelledRow(QWidget* view, QGridLayout* grid, int& row, const QString& label, QLayout* fields);

// A field that looks its value up by the text typed (the lookup's tip), and the button
// beside it that opens the picker.
QLineEdit* nameEntry(QWidget* parent, int length);
QToolButton* pickerButton(QWidget* parent);
// A name typed into `field` that differs from `current()`: `type` gets it; then
// `refresh`.
void onNameTyped(QLineEdit* field, std::function<QString()> current, std::function<void(const QString&)> type,
                 std::function<void()> refresh);
// `text` shown in a name field unless it is being typed into.
void showName(QLineEdit* field, const QString& text);

// A date typed into `field` that differs from `current()`: `set` gets it.
void onDateTyped(QLineEdit* field, std::function<platform::DayNumber()> current,
                 std::function<void(platform::DayNumber)> set);
// `day` shown in a date field unless it has the focus.
void showDate(QLineEdit* field, platform::DayNumber day);

// "IZDELAJ" and "PREKLIČI" at the right of `row`.
struct MakingButtons {
    QPushButton* make = nullptr;
    QPushButton* cancel = nullptr;
};
MakingButtons addMakingButtons(QHBoxLayout* row, QWidget* parent);

// The view gone: the window no longer calls it, and is cancelled when still open.
template <typename Window>
void letGo(Window& window)
{
    window.changed = nullptr;
    window.focus = nullptr;
    window.closed = nullptr;
    window.cancel();
}

}  // namespace delivery
