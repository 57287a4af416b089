#pragma once
// The Qt view of a form: the declaration's fields laid out under the form's tab,
// OK and cancel, the mode in the status bar (or the title). It holds no state of
// its own: every edit goes to the FormController, which decides. Keys:
//   Enter   a button is pressed; a multi-line text makes a new line; elsewhere the
//           focus moves on as with Tab
//   F6      the calendar pop-up on the focused field; a chosen date replaces its contents
//   Ctrl+'  the focused field takes its value from the record this form saved last
//   Up, Down, Alt+Down  in a lookup field: step through the code list, open the picker
// A lookup field's name that no record of the code list starts with is shown in
// kNoMatchColour (its code is blank meanwhile).
// A field (or OK) is selected, and the form's selection steps run, when the focus moves
// to it within the form: Tab, Shift+Tab, a click, a shortcut, or the form's own move.
// The window becoming active again (a message box or a picker closed) selects nothing,
// nor does the focus a refusal puts on the field it names (FormController::focusRefused).
// It opens without waiting: a form in one MDI child blocks only that child, and a
// lookup's picker blocks only the form until it closes. The window keeps its place
// in the procedure's section of the context's settings.

#include <QColor>
#include <QDialog>

#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/form.h"

class QFormLayout;
class QLabel;
class QStatusBar;
class QPushButton;

namespace platform::ui {

class FormView : public QDialog {
    Q_OBJECT
public:
    static inline const QColor kNoMatchColour{0xc0, 0x00, 0x00};

    FormView(std::shared_ptr<FormController> form, QWidget* parent = nullptr);
    ~FormView() override;

    FormController& form() { return *form_; }
    QWidget* fieldWidget(int index) const { return fields_[std::size_t(index)].widget; }
    QPushButton* fieldButton(int index) const { return fields_[std::size_t(index)].button; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    QString statusText() const;

    void reject() override;  // Esc and the window's close: the form's cancel

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct FieldWidgets {
        QWidget* widget = nullptr;           // the control that takes the focus
        QWidget* row = nullptr;              // what the form's layout holds (hidden with the field)
        std::vector<QWidget*> parts;         // radio buttons, the lookup button
        QPushButton* button = nullptr;       // the declaration's button beside the field
        std::unique_ptr<LookupField> lookup;
        bool nameTyped = false;  // a name typed into the lookup since it was last left
    };

    QWidget* buildField(int index, FieldWidgets& out);
    void refresh();
    void fitTitle();
    void showMatch(FieldWidgets& w);
    // The focus onto a field (or OK, or cancel); `select`: as the form's move, which selects it.
    void showFocus(int index, bool select = true);
    void showButtonFocus(int index);  // onto the button beside a field
    int fieldOf(const QObject* widget) const;
    // The typed contents of a field into the controller, then its accepted-field handling.
    void commit(int index);
    void commit(int index, const QString& typed);
    std::optional<QString> typedText(int index) const;  // nothing for a control that is not typed into
    void commitAll();
    void lookupDone(int index);
    void pickFor(int index);  // the code list's picker
    // The picker near a name typed and left that no record's name starts with, when the
    // lookup's declaration asks for it: true when it opened.
    bool pickForNameNotFound(int index);
    void openCalendar(int index);
    void closed(Response response);

    std::shared_ptr<FormController> form_;
    std::vector<FieldWidgets> fields_;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QStatusBar* status_ = nullptr;
    std::vector<QFormLayout*> rowLayouts_;  // per field: the layout of its page
    std::vector<QPushButton*> own_;         // the declaration's buttons
    std::vector<QWidget*> listViews_;       // the views of the form's lists
    bool refreshing_ = false;
    // The control the form moved the focus to, until its focus-in arrives: that one
    // selects whatever the reason Qt gives (the window may take it on activation).
    QWidget* moving_ = nullptr;
};

// Opens `form` (FormController::open) and, when it stays open, its view for the form's
// context's window. `done` gets the form's response.
void showFormView(std::shared_ptr<FormController> form, Continuation done);

}  // namespace platform::ui
