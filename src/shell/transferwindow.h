#pragma once
// The window of a document's transfer into a document of another family (a delivery
// note into an invoice, an order into a goods receipt): a settings window over the
// document its list handed by value, showing the partner, the new document's kind (the
// button beside it opens IzborVRPROMEFilter over the kinds of one mark, offered through
// the context's values while the window is open and in this context only), its
// document name and the warehouse; the mode (a new document, or an existing one picked
// in the family's picker with the partner and kind handed in the context's values); the
// family's own entries; and the buttons to transfer and to cancel.
//
// TransferWindow is the headless half a family's window derives from (tests drive it;
// the view follows it through `changed` and `closed`), TransferView the widgets a
// family's view derives from. A family declares its texts, mark and files, and adds its
// own entries, checks and the process that runs after the window.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <QButtonGroup>
#include <QDialog>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/data/record.h"
#include "platform/ui/list.h"
#include "platform/ui/windowcontext.h"

class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class Picture;
}
namespace platform::data {
class DataContext;
}

namespace shell {

// A window procedure called by name when one is installed, else `built`.
platform::ui::WindowProcedure windowProcedureOr(const QString& name, platform::ui::WindowProcedure built);

// The dates' picture of the transfer windows (@D06.B).
const platform::Picture& transferDatePicture();

// The kind `kind` of sales type `sales` and document mark `mark` (SFVRPROM), read aside.
std::optional<platform::data::Record> transferKind(platform::data::DataContext& data, const QString& sales,
                                                   const QString& mark, std::uint16_t kind);

// What a transfer window's picker list declares first: a list of `file` with only its
// select and close buttons (a caption left empty: no such button).
struct TransferPickerDeclaration {
    QString procedure;
    QString title;
    QString file;
    QString selectCaption, closeCaption;
};
platform::ui::ListDeclaration transferPickerList(const TransferPickerDeclaration& picker);

// A transfer window's picker (its list `declaration`, kept while it is open) as a window
// procedure.
void openTransferPicker(platform::ui::ListDeclaration declaration, platform::ui::WindowContext& context,
                        platform::ui::Request request, platform::ui::Continuation done);

// What a transfer window declares of its own, headless.
struct TransferDeclaration {
    QString mark;     // the kinds the kind picker offers
    QString markKey;  // the context's value through which the kind picker is handed the mark
    platform::ui::WindowProcedure builtKindPicker;  // IzborVRPROMEFilter, when none is installed by name
    QStringList files;                              // open while the window is
    bool clipsKindTexts = false;  // the kind's description and document name shown without trailing blanks
};

class TransferWindow : public std::enable_shared_from_this<TransferWindow> {
public:
    virtual ~TransferWindow();
    TransferWindow(const TransferWindow&) = delete;
    TransferWindow& operator=(const TransferWindow&) = delete;

    bool isOpen() const { return open_; }
    QString kindDescription() const { return kindDescription_; }
    QString documentName() const { return documentName_; }

    // The button beside the kind: IzborVRPROMEFilter over the kinds of the mark; a choice
    // becomes the kind. `done` runs when the picker closed.
    void pickKind(platform::ui::Continuation done = {});
    // The transfer button and the cancel button (and the close box).
    virtual void proceed() = 0;
    virtual void cancel() = 0;
    // The view lets go of the family's focus requests when the window closes.
    virtual void forgetFocus() = 0;

    // The kind picker; empty: the one installed by name, else the one built here.
    platform::ui::WindowProcedure kindPicker;

    // The view follows through these.
    std::function<void()> changed;
    std::function<void()> closed;

protected:
    TransferWindow(platform::ui::WindowContext& context, TransferDeclaration declaration);

    // The window opened last and still open in `context` of the family `Window`.
    template <typename Window>
    static Window* topmostOf(const platform::ui::WindowContext& context)
    {
        const auto& open = openWindows();
        for (auto it = open.rbegin(); it != open.rend(); ++it)
            if (&(*it)->context_ == &context)
                if (auto* w = dynamic_cast<Window*>(it->get()))
                    return w;
        return nullptr;
    }

    // Opens the files and offers the mark's kinds to the kind picker; `setUp` reads what
    // the window shows; the window then is open in its context and the view is told.
    // False (nothing kept open) when a file cannot be opened or the window is open.
    bool openWindow(const std::function<void()>& setUp);
    // What the family keeps of the window as it closes (before anything is closed).
    virtual void closing() {}
    // Closes what openWindow opened, gives the kind picker's mark back and tells `closed`;
    // a picker still open answers nobody. The answer keeps this window alive to the end
    // of the caller's call; nothing when the window was not open.
    std::shared_ptr<TransferWindow> closeWindow();
    // A kind picked in the kind picker, and what follows a pick (or its cancel) while
    // the window is open; the view is told after it.
    virtual void takeKind(std::uint16_t kind) = 0;
    virtual void kindChanged() = 0;
    // Reads the kind's description and document name.
    void lookUpKind(const QString& sales, std::uint16_t kind);
    // The existing document picked in `picker`, the partner and kind handed in the
    // context's values (`partnerKey`, `kindKey`) while it is open; `then` gets its answer
    // while the window is still open.
    void pickExisting(const platform::ui::WindowProcedure& picker, const QString& partnerKey, std::uint32_t partner,
                      const QString& kindKey, std::uint16_t kind, std::function<void(platform::ui::Response)> then);
    // Alive while the window is open: a picker's answer looks at it.
    std::weak_ptr<int> alive() const { return life_; }
    void notify();

    platform::ui::WindowContext& context_;

private:
    static std::vector<std::shared_ptr<TransferWindow>>& openWindows();

    TransferDeclaration declaration_;
    QString kindDescription_, documentName_;
    QVariant markBefore_;  // the kind picker's mark in the context's values before the window
    bool open_ = false;
    int ticket_ = 0;
    std::shared_ptr<int> life_ = std::make_shared<int>();
};

// The transfer window of the family `Window`, whose answer is a `Choice` (nothing after the
// cancel button), whose view is sent the focus to a `FocusOn` and whose mode buttons set
// a `ModeOf`.
template <typename Window, typename Choice, typename FocusOn, typename ModeOf>
class TransferWindowOf : public TransferWindow {
public:
    using ChoiceType = Choice;
    using Focus = FocusOn;
    using Mode = ModeOf;
    using Done = std::function<void(std::optional<Choice>)>;

    // The window opened last and still open in a context (headless tests find it so).
    static Window* topmost(const platform::ui::WindowContext& context) { return topmostOf<Window>(context); }

    void cancel() override { finish(std::nullopt); }

    // Where the view puts the focus.
    std::function<void(Focus)> focus;

protected:
    using TransferWindow::TransferWindow;
    // openWindow with `done` kept for the answer (not called when the window did not open).
    bool openWith(Done done, const std::function<void()>& setUp)
    {
        return openWindow([this, &done, &setUp] {
            done_ = std::move(done);
            setUp();
        });
    }
    // The window closes, then `done` gets the answer.
    void finish(std::optional<Choice> choice)
    {
        if (!isOpen())
            return;
        auto done = std::move(done_);
        const auto self = closeWindow();
        if (done)
            done(std::move(choice));
    }

private:
    void forgetFocus() override { focus = {}; }

    Done done_;
};

// What a transfer window's widgets declare of their own.
struct TransferViewDeclaration {
    QString objectName;
    QString title;
    QString partnerPrompt;  // "Kupec:"
    QString kindTip;        // the kind button's tip
    QString modeTitle;
    QString newCaption, existingCaption;  // the two modes
    QString proceedCaption, cancelCaption;
    bool entriesBeforeMode = false;  // a click on a mode takes the typed entries first
};

// The widgets of a TransferWindow: the partner, kind, document name and warehouse rows
// and the mode box at the top; a family adds its rows to `grid_` from `row_` on and ends
// with addButtons(). Enter moves on as Tab does; F6 on a date opens its calendar.
class TransferView : public QDialog {
protected:
    TransferView(std::shared_ptr<TransferWindow> window, const TransferViewDeclaration& declaration, QWidget* parent);

    // The family's values shown again, and the typed ones taken.
    virtual void refresh() = 0;
    virtual void takeEntries() = 0;

    // A prompt at the left of row `at` of `grid`.
    void prompt(QGridLayout* grid, const QString& text, int at);
    // A titled box of radio buttons in a row over the grid's four columns at `row_`, one a
    // caption: the buttons go to `buttons` (as many as the captions) with ids from `firstId`
    // on in the captions' order; the box shows `tip`. The group is the box's.
    QButtonGroup* addRadioRow(const QString& title, const QStringList& captions, std::span<QRadioButton*> buttons,
                              int firstId = 0, const QString& tip = {});
    // A date field with its calendar button (F6 and the button open the calendar).
    QLineEdit* addDate(QWidget* parent, QPushButton*& calendar);
    // The buttons' row, and the view follows the window from here on.
    void addButtons();
    // The top rows as the window shows them.
    void showTop(std::uint32_t partner, const QString& partnerName, const QString& kindCode, std::uint16_t warehouse,
                 const QString& warehouseName);
    // `w` takes the focus once the events at hand are handled.
    void focusLater(QWidget* w);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

    QGridLayout* grid_ = nullptr;
    int row_ = 0;
    QLabel* partner_ = nullptr;
    QLabel* kind_ = nullptr;
    QLabel* kindCode_ = nullptr;
    QLabel* documentName_ = nullptr;
    QLabel* warehouse_ = nullptr;
    QPushButton* kindButton_ = nullptr;
    QButtonGroup* modeGroup_ = nullptr;  // ids 1 and 2: the new and the existing document
    QRadioButton* modes_[2] = {};
    std::vector<QLineEdit*> dates_;
    QPushButton* proceed_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool ending_ = false;

private:

    std::shared_ptr<TransferWindow> keep_;  // alive while shown
    TransferWindow& window_;
    QString proceedCaption_, cancelCaption_;
};

// The view of the family's window `Window` (kept as `settings_`): the mode buttons set
// its mode (`Window::Mode`, the new document 1, the existing one 2).
template <typename Window>
class TransferViewOf : public TransferView {
protected:
    TransferViewOf(std::shared_ptr<Window> window, const TransferViewDeclaration& declaration, QWidget* parent)
        : TransferView(window, declaration, parent), settings_(*window)
    {
        connect(modeGroup_, &QButtonGroup::idClicked, this, [this, first = declaration.entriesBeforeMode](int id) {
            if (first)
                takeEntries();
            settings_.setMode(static_cast<typename Window::Mode>(id));
        });
    }

    // The mode buttons as the window's mode is.
    void showMode(typename Window::Mode mode)
    {
        modes_[0]->setChecked(static_cast<int>(mode) == 1);
        modes_[1]->setChecked(static_cast<int>(mode) == 2);
    }

    Window& settings_;
};

// The view of an opened transfer window over the context's window, at the place it was
// left, kept (not its size) under the view's object name, its procedure; headless,
// nothing (tests find the window through its topmost()).
void showTransferView(platform::ui::WindowContext& context, const std::function<QDialog*(QWidget* parent)>& make);

// A transfer procedure's window: `window` opened with its view `View`; its choice goes to
// `run` with the procedure's `done`, a cancel answers Cancelled, and so does a window
// that cannot open (at once).
template <typename View, typename Window>
void openTransferWindow(platform::ui::WindowContext& context, std::shared_ptr<Window> window,
                        std::function<void(const typename Window::ChoiceType&, const platform::ui::Continuation&)> run,
                        platform::ui::Continuation done)
{
    const bool opened = window->open([run, done](std::optional<typename Window::ChoiceType> choice) {
        if (choice)
            run(*choice, done);
        else if (done)
            done(platform::ui::Response::Cancelled);
    });
    if (!opened) {
        if (done)
            done(platform::ui::Response::Cancelled);
        return;
    }
    showTransferView(context, [window](QWidget* parent) { return new View(window, parent); });
}

}  // namespace shell
