#pragma once
// The required-field checker of update forms. A form makes one ReqFldClass when it
// opens, lets it collect the window's required controls (Init), gives some of them
// prompt texts of their own (AddItem), asks it to Check when the user confirms, and
// releases it (Kill) when it closes. Check finds the first empty required control,
// selects it and tells the user in a message built from the form's template:
//
//     ReqFldClass required(window);
//     required.Init(" INFORMACIJA", "@PROMPT podatek mora biti vnešen !");
//     required.AddItem(kNazivBanke, "&Naziv banke:");
//     ...
//     if (required.Check() != 0)
//         return;  // not saved; the empty control has the focus
//
// The checker reaches the form's controls through ReqFldWindow, which the form
// engine implements over its own controls (tests implement it over plain data).

#include <QString>
#include <QStringView>
#include <QWidget>

#include <cstdint>
#include <vector>

namespace platform::ui {

// When the checker also looks at a control: only at OK, or also when the field is accepted.
enum class ReqFldValidate : std::uint8_t { OnOk, OnFieldAccept };
// What AddItem does with a control the checker does not hold yet.
enum class ReqFldMissing : std::uint8_t { Add, Ignore };
// Which required controls Check examines.
enum class ReqFldExamine : std::uint8_t { All, VisibleOnly };

enum class ReqFldControlKind {
    Prompt,         // a caption before the controls it names
    Entry,
    Combo,
    Spin,
    DropCombo,
    OptionGroup,
    MultiLineText,
    Other,          // buttons, lists, images, ...: never checked
};

// A control of a form's window as it is described when the window opens.
struct ReqFldControl {
    int feq = 0;                      // the control's number in its window, above 0
    ReqFldControlKind kind = ReqFldControlKind::Other;
    bool numeric = false;             // its display picture shows a number or a date (@n, @d)
    QString text;                     // a prompt's caption ("&Naziv banke:")
    QString msg;                      // status-bar message
    QString tip;                      // tool tip
    QString use;                      // the field it shows ("SFBANKE:NAZIV")
};

// A control's state when it is checked.
struct ReqFldControlState {
    bool enabled = true;
    bool hidden = false;   // hidden itself
    bool visible = true;   // actually on screen (not hidden, not on another tab)
    bool required = false;
};

// The window of a form as the checker sees it.
class ReqFldWindow {
public:
    virtual ~ReqFldWindow() = default;
    // Every control, in the window's own order.
    virtual std::vector<ReqFldControl> controls() const = 0;
    virtual ReqFldControlState state(int feq) const = 0;
    // Takes the contents of every control into its variable.
    virtual void updateValues() = 0;
    // A control's variable as text; numbers and dates as their plain value ("0",
    // "12.50", a day number), an empty text counting as 0.
    virtual QString contents(int feq) const = 0;
    virtual void clear(int feq) = 0;   // sets a control's contents to an empty text
    virtual void select(int feq) = 0;  // gives a control the focus (switching tabs as needed)
    // The window the checker's messages belong to (nullptr when headless).
    virtual QWidget* messageParent() const { return nullptr; }
};

// Replaces every occurrence of `token` in `text`, found without regard to case, by
// `replacement`, from left to right, and cuts the result to `length` characters.
// The text a replacement brings in is not searched again, so a replacement that
// holds the token (a prompt "@Prompt") is shown as it stands.
QString ZamenjajOznako(const QString& text, QStringView token, QStringView replacement, qsizetype length);

class ReqFldClass {
public:
    static constexpr int kPromptWidth = 80;
    static constexpr int kInitPromptWidth = 40;  // prompts taken from the window's captions
    static constexpr int kMsgWidth = 80;
    static constexpr int kTipWidth = 80;
    static constexpr int kFieldNameWidth = 40;
    static constexpr int kTitleWidth = 255;
    static constexpr int kTextWidth = 1024;

    // A required control (an entry of REQFLDQ).
    struct Item {
        int feq = 0;
        QString prompt, msg, tip, fldName;
        friend bool operator==(const Item&, const Item&) = default;
    };

    explicit ReqFldClass(ReqFldWindow& window) : window_(window) {}

    // Stores the title and the message template ("@PROMPT", "@MSG", "@TIP" and "@FIELD"
    // stand for the control's texts) and registers the window's required controls,
    // each with the text of the last prompt before it.
    void Init(const QString& title, const QString& text, ReqFldValidate validate = ReqFldValidate::OnOk);
    // Sets the texts of one control; adds it when it is missing (ReqFldMissing::Add).
    // Before Init (or after Kill) it only reports "ReqFldClass not initialized.".
    void AddItem(int feq, const QString& prompt, const QString& msg = {}, const QString& tip = {},
                 const QString& fieldName = {}, ReqFldMissing missing = ReqFldMissing::Add);
    // A message of its own for one control, shown instead of the template.
    void AddText(int feq, const QString& title, const QString& text);
    // The first empty required control, after selecting it and showing the message;
    // 0 when every required control is filled (or before Init).
    int Check(ReqFldExamine examine = ReqFldExamine::All);
    // Shows the message for the control that the last AddItem or Check stood on.
    void ShowMessage();
    void Kill();

    bool initialized() const { return initialized_; }
    // REQFLDQ, in ascending order of the controls' numbers.
    const std::vector<Item>& items() const { return items_; }
    bool validateOnFieldAccept() const { return validateOnFieldAccept_; }

private:
    // A message of its own (an entry of REQFLDTEXTQ).
    struct Text {
        int feq = 0;
        QString title, text;
    };

    std::vector<Item>::iterator find(int feq);
    ReqFldControl described(int feq) const;
    bool isEmpty(const ReqFldControl& control) const;

    ReqFldWindow& window_;
    bool initialized_ = false;
    std::vector<Item> items_;
    std::vector<Text> texts_;
    std::vector<ReqFldControl> controls_;  // the window's controls, as described at Init
    QString title_;
    QString text_;
    bool validateOnFieldAccept_ = false;
    int current_ = 0;  // the control the queue stands on; 0: none
};

}  // namespace platform::ui
