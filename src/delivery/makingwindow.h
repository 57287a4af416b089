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
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QDialog>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QString>
#include <QToolButton>
#include <QVariant>

#include "delivery/openwindows.h"
#include "platform/core/dates.h"
#include "platform/ui/placement.h"
#include "platform/ui/windowcontext.h"

class QGridLayout;
class QHBoxLayout;
class QLayout;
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

// What a making window `Window` shares with the others: its context, frame and answer (a
// `Made`, nothing after "PREKLIČI"), the new document's proposed number, date,
// representative and remark, and the view's callbacks (`FocusOn` names where the focus
// goes; its `Cancel` is "PREKLIČI").
template <typename Window, typename Made, typename FocusOn>
class MakingWindow : public std::enable_shared_from_this<Window> {
public:
    using Focus = FocusOn;
    using Done = std::function<void(std::optional<Made>)>;

    virtual ~MakingWindow() = default;
    MakingWindow(const MakingWindow&) = delete;
    MakingWindow& operator=(const MakingWindow&) = delete;

    // The window opened last and still open in `context`.
    static Window* topmost(const platform::ui::WindowContext& context) { return OpenWindows<Window>::topmost(context); }
    platform::ui::WindowContext& context() const { return context_; }

    std::optional<std::int32_t> proposedNumber() const { return proposed_; }
    platform::DayNumber date() const { return date_; }
    std::uint16_t referent() const { return referent_.code(); }
    QString referentName() const { return referent_.name(); }
    // A representative typed by name: the first whose name starts with the text (case
    // ignored) by the name key; none (or an empty text): no representative.
    bool typeReferentName(const QString& text)
    {
        const bool found = referent_.typeName(text);
        notify();
        return found;
    }
    QString opombe() const { return opombe_; }
    void setOpombe(const QString& text) { opombe_ = text.left(80); }

    // "PREKLIČI" (and the close box): closed, answering nothing.
    void cancel()
    {
        if (frame_.isOpen())
            finish(std::nullopt);
    }
    bool isOpen() const { return frame_.isOpen(); }

    // The view follows through these.
    std::function<void()> changed;
    std::function<void(Focus)> focus;
    std::function<void()> closed;

protected:
    explicit MakingWindow(platform::ui::WindowContext& context) : context_(context) {}

    // The next number of the new document's kind, into proposed_.
    virtual void propose() = 0;
    void notify()
    {
        if (changed)
            changed();
    }
    // After a make that wrote nothing: the number proposed again, the focus on "PREKLIČI".
    void madeNothing()
    {
        propose();
        notify();
        if (focus)
            focus(Focus::Cancel);
    }
    void finish(std::optional<Made> made) { closeMaking(static_cast<Window&>(*this), frame_, done_, made); }

    platform::ui::WindowContext& context_;
    MakingFrame frame_{context_};
    Done done_;
    std::optional<std::int32_t> proposed_;
    platform::DayNumber date_ = platform::kNoDate;
    RepresentativeChoice referent_{context_};
    QString opombe_;
};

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

// A making view made by `make`, shown over `owner`.
void showMakingView(QWidget* owner, const std::function<QDialog*(QWidget* parent)>& make);

// `window` opened (its answer to `done`) and its view `View` shown over its context's
// window; headless, no view (Window::topmost finds the window).
template <typename View, typename Window>
void openMakingWindow(const std::shared_ptr<Window>& window, typename Window::Done done)
{
    if (!window->open(std::move(done)))
        return;
    if (QWidget* owner = window->context().window)
        showMakingView(owner, [window](QWidget* parent) -> QDialog* { return new View(window, parent); });
}

// The new document's rows of a making view: "Vrsta prodaje:" (its sales type and mark),
// then its number and date with the calendar button after `numberPrompt`.
struct NewDocumentRows {
    QLabel* salesType = nullptr;
    QLabel* number = nullptr;
    QLineEdit* date = nullptr;
    QToolButton* calendar = nullptr;

    void add(QWidget* view, QGridLayout* grid, int& row, const QString& numberPrompt);
    void show(const QString& salesTypeText, const QString& mark, std::optional<std::int32_t> proposed,
              platform::DayNumber day);
};

// "Naziv dokumenta:" and "Opombe dokumenta:" as the next row of `grid`.
QLabel* addDocumentNameRow(QWidget* view, QGridLayout* grid, int& row);
QLineEdit* addRemarkRow(QWidget* view, QGridLayout* grid, int& row);

// The calendar on a date field of a making view: the chosen day goes to the field and to
// `set` while `open()` holds.
void pickMakingDate(QLineEdit* field, std::function<bool()> open, std::function<void(platform::DayNumber)> set);

// The view of a MakingWindow `Window`: the new document's name, rows, representative
// and remark, and the view following the window (refresh() on a change, the focus,
// accepted when it closes).
template <typename Window>
class MakingView : public QDialog {
public:
    ~MakingView() override { letGo(*window_); }

protected:
    MakingView(std::shared_ptr<Window> window, QWidget* parent) : QDialog(parent), window_(std::move(window)) {}

    virtual void refresh() = 0;
    void reject() override { window_->cancel(); }

    // The view keeps its place (not its size) under its procedure, the view's object name,
    // unless it says it keeps none (keepsPlace_).
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        if (!std::exchange(placed_, true) && keepsPlace_ && !objectName().isEmpty())
            if (const auto& settings = window_->context().settings)
                platform::ui::restoreWindowPlacement(*this, *settings, objectName(), platform::ui::Sizing::Fixed);
    }
    void hideEvent(QHideEvent* event) override
    {
        if (placed_ && keepsPlace_ && !event->spontaneous() && !objectName().isEmpty())
            if (auto& settings = window_->context().settings)
                platform::ui::storeWindowPlacement(*this, *settings, objectName(), platform::ui::Sizing::Fixed);
        QDialog::hideEvent(event);
    }

    // The calendar on `field`; the chosen day goes to the window through `set`.
    void pickDate(QLineEdit* field, void (Window::*set)(platform::DayNumber))
    {
        Window* w = window_.get();
        pickMakingDate(
            field, [w] { return w->isOpen(); }, [w, set](platform::DayNumber day) { (w->*set)(day); });
    }

    // The rows added by newDocument_.add(), referentName_ and remark_ typed into, "IZDELAJ" and
    // "PREKLIČI" (`buttons`) pressed, and the window followed: the focus to the widget
    // `focusOn` gives for a place, "PREKLIČI" for Focus::Cancel.
    void follow(const MakingButtons& buttons,
                std::initializer_list<std::pair<typename Window::Focus, QWidget*>> focusOn)
    {
        Window* w = window_.get();
        onDateTyped(
            newDocument_.date, [w] { return w->date(); }, [w](platform::DayNumber day) { w->setDate(day); });
        onNameTyped(
            referentName_, [w] { return w->referentName(); }, [w](const QString& text) { w->typeReferentName(text); },
            [this] { refresh(); });
        connect(remark_, &QLineEdit::textEdited, this, [w](const QString& text) { w->setOpombe(text); });
        connect(buttons.make, &QPushButton::clicked, this, [w] { w->make(); });
        connect(buttons.cancel, &QPushButton::clicked, this, [w] { w->cancel(); });
        w->changed = [this] { refresh(); };
        w->focus = [targets = std::vector(focusOn), cancel = buttons.cancel](typename Window::Focus f) {
            QWidget* to = cancel;
            for (const auto& [place, widget] : targets)
                if (place == f)
                    to = widget;
            to->setFocus();
        };
        w->closed = [this] { accept(); };
    }

    // The new document's name, rows, representative and remark as the window shows them.
    void showNewDocument()
    {
        const Window& w = *window_;
        documentName_->setText(w.documentName());
        newDocument_.show(w.salesType(), w.mark(), w.proposedNumber(), w.date());
        showName(referentName_, w.referentName());
        if (!remark_->hasFocus())
            remark_->setText(w.opombe());
    }

    std::shared_ptr<Window> window_;
    bool keepsPlace_ = true;
    bool placed_ = false;
    QLabel* documentName_ = nullptr;
    NewDocumentRows newDocument_;
    QLineEdit* referentName_ = nullptr;  // looked up by name
    QLineEdit* remark_ = nullptr;
};

}  // namespace delivery
