#pragma once
// Forms: the window of one record, called by a list (or any window) with a
// request to insert, change, delete or view it. A form is a declaration
// (FormDeclaration: file, title, fields, checks, hooks) run by one engine:
// FormController holds the form's state and runs its opening, OK and cancel
// without any widget, so tests drive it directly; FormView (formview.h) shows
// it. Windows call a form through a WindowProcedure:
//
//     const FormDeclaration& decl = updateSFDRZAVE();      // built once
//     WindowProcedure form = formProcedure(decl);
//     form(context, Request::Change, [](Response r) { ... });
//
// The call returns at once; the continuation gets the form's response when it
// closes, so forms waiting in several MDI children can be closed in any order.
//
// The record lives where it always lives: in the record buffer of the form's
// data file in the caller's context. Fields name the record's fields ("SFDRZ:
// NAZIVDRZAVE"); a field may also show a field of another file of the context
// (a related name).

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/picture.h"
#include "platform/data/fileaccess.h"
#include "platform/data/filerelations.h"
#include "platform/services/deferredmessages.h"
#include "platform/ui/list.h"
#include "platform/ui/lookup.h"
#include "platform/ui/reqfld.h"
#include "platform/ui/windowcontext.h"

namespace platform::ui {

class FormController;
class ListController;

enum class FieldKind : std::uint8_t {
    Entry,      // one line of text through the field's picture
    Check,      // check box: values[0] when ticked, values[1] when clear ("1"/"0" when empty)
    Radio,      // option group: one radio button per choice
    DropList,   // drop list of the choices
    Text,       // multi-line text
};

// A radio button or a drop-list item: its caption and the value it stores.
struct FieldChoice {
    QString caption;
    QString value;
};

// A button beside a field ("...", a file or calendar button): what pressing it does.
struct FieldButton {
    QString caption;
    std::function<void(FormController&, int)> press;  // gets the form and the field's index
    QString tip;
    std::function<bool(const FormController&)> enabled;  // empty: while the form is open
    int key = 0;  // a key of the form (Qt::Key_F4) that presses it too, while enabled; 0: none
    // The calendar of a date field (no `press`): it and F6 open the calendar pop-up, and
    // only while the field takes a date (see datefield.h).
    bool calendar = false;
};

// A field's own check, run when the field is accepted (and for every field on OK).
// It shows its own message and returns false to keep the form open on the field.
using FieldCheck = std::function<bool(FormController&)>;

struct FormField {
    // The field shown, full name: "SFDRZ:OZNAKADRZAVE". A name of no file of the context
    // ("LOC:POGODBABLAGO") is a variable of the form, kept in FormController::state().
    QString use;
    QString prompt;                    // caption before it ("Oznaka:"), or the check box's / option group's caption
    QString picture;                   // "@s5", "@n3B", "@d6."; empty: the value's plain text
    FieldKind kind = FieldKind::Entry;
    std::vector<FieldChoice> choices;  // Radio, DropList; Check: {ticked, clear}
    QString tip;
    QString msg;                       // status-bar message
    bool readOnly = false;
    bool tabStop = true;               // false: Tab passes it by; a click still enters it
    // The focus passes it by however it comes (Tab, a click, a form's move, a refusal):
    // it goes on to the next field that can hold it. The field still shows, is checked
    // and takes the values the form's steps put into it.
    bool passedBy = false;
    bool required = false;             // registered with the required-field checker
    QString requiredPrompt;            // the checker's prompt ("Oznaka države"); empty: `prompt`
    QString requiredName;              // the checker's field name ("SFDrz:OznakaDrzave")
    bool checkedWhenShown = false;     // required although read-only (the checker passes other read-only ones)
    bool recall = false;               // Ctrl+' puts back the value of the last saved record
    FieldCheck check;
    int page = 0;                      // the tab page it shows on (FormDeclaration::pages); kAboveTabs: above them
    bool beside = false;               // shown in the previous field's row, after it (its prompt is not shown)
    QString group;                     // the caption of a frame around it and the next fields of the same group
    bool lineAbove = false;            // a separating line across the form above its row
    // A code field paired with a name and a picker (lookup.h); the field itself is the
    // name entry, the declaration names the code list and the target.
    std::optional<LookupDeclaration> lookup;
    std::optional<FieldButton> button;

    // Chained on the makers below, so that a declaration reads as a table:
    //     entryField("SFENOTE:ENOTA", "Skladišče:", "@n3B").withTip("Šifra skladišča")
    //         .asRequired("Skladišče", "SFENOTE:Enota").withRecall()
    FormField&& withTip(QString text) && { tip = std::move(text); return std::move(*this); }
    FormField&& withMsg(QString text) && { msg = std::move(text); return std::move(*this); }
    FormField&& asReadOnly() && { readOnly = true; return std::move(*this); }
    FormField&& skippedByTab() && { tabStop = false; return std::move(*this); }
    FormField&& passedByFocus() && { passedBy = true; return std::move(*this); }
    // Shown only: read-only, and Tab passes it by.
    FormField&& shownOnly() && { return std::move(*this).asReadOnly().skippedByTab(); }
    FormField&& asRequired(QString checkerPrompt = {}, QString checkerName = {}) &&
    {
        required = true;
        requiredPrompt = std::move(checkerPrompt);
        requiredName = std::move(checkerName);
        return std::move(*this);
    }
    // Required and checked also while it is only shown (a name the form fills in).
    FormField&& asRequiredShown(QString checkerPrompt = {}, QString checkerName = {}) &&
    {
        checkedWhenShown = true;
        return std::move(*this).asRequired(std::move(checkerPrompt), std::move(checkerName));
    }
    FormField&& withRecall() && { recall = true; return std::move(*this); }
    FormField&& checkedBy(FieldCheck fieldCheck) && { check = std::move(fieldCheck); return std::move(*this); }
    FormField&& withLookup(LookupDeclaration declaration) && { lookup = std::move(declaration); return std::move(*this); }
    FormField&& withButton(QString caption, std::function<void(FormController&, int)> press, QString buttonTip = {},
                           std::function<bool(const FormController&)> enabled = {}, int key = 0) &&
    {
        button = FieldButton{std::move(caption), std::move(press), std::move(buttonTip), std::move(enabled), key};
        return std::move(*this);
    }
    // A date field's calendar button: it and F6 open the calendar while the field takes
    // a date (editable, in a form that saves) and `enabled` allows it; a date chosen is
    // taken as typed, so the field's checks run.
    FormField&& withCalendar(QString caption, std::function<bool(const FormController&)> enabled = {}) &&
    {
        button = FieldButton{std::move(caption), {}, QStringLiteral("Koledar"), std::move(enabled), 0, true};
        return std::move(*this);
    }
    FormField&& onPage(int index) && { page = index; return std::move(*this); }
    FormField&& besidePrevious() && { beside = true; return std::move(*this); }
    FormField&& inGroup(QString caption) && { group = std::move(caption); return std::move(*this); }
    FormField&& withLineAbove() && { lineAbove = true; return std::move(*this); }
};

// Pages of a form with several tabs; a field or button above (below) them.
inline constexpr int kAboveTabs = -1;
inline constexpr int kBelowTabs = -2;

// A button of the form's own beside OK and cancel (or on a tab page).
struct FormButton {
    QString caption;
    QString tip;
    int key = 0;             // a key of the form (Qt::Key_F7) that presses it too; 0: none
    int page = kBelowTabs;
    std::function<void(FormController&)> action;
    std::function<bool(const FormController&)> enabled;  // empty: always
    // Its checks, as a list button's (ListButtons::check): run as the button receives the
    // focus by Tab, backtab or a click (ButtonArrival) and at every press that gave it no
    // focus (its key); Refused tells why and puts the focus where it belongs, and the
    // action does not run. Empty: no check.
    std::function<ButtonCheck(FormController&)> check;
};

// A list shown on a tab page of the form (a partner's accounts): built when the form
// opens, from the form (its ranges may read what the form keeps), closed with it. While
// the form is open for viewing, the list calls no form.
struct FormList {
    int page = 0;
    std::function<ListDeclaration(FormController&)> declare;
};

// What FormDeclaration::writing wraps.
enum class FormWrite : std::uint8_t {
    Insert,          // the new record is written (over its reserved record)
    Change,          // the changed record is written back
    Delete,          // the record is deleted (after the confirmation)
    CancelInsert,    // a cancelled new record's reserved record is removed
};

FormField entryField(QString use, QString prompt, QString picture = {});
// An entry field that is only shown (FormField::shownOnly).
FormField shownField(QString use, QString prompt, QString picture = {});
FormField textField(QString use, QString prompt);
FormField checkField(QString use, QString caption, QString ticked = QStringLiteral("1"),
                     QString clear = QStringLiteral("0"));
FormField radioField(QString use, QString caption, std::vector<FieldChoice> choices);
FormField dropListField(QString use, QString prompt, std::vector<FieldChoice> choices);

enum class ModePlace : std::uint8_t { StatusBar, Title };

struct FormModeTexts {
    QString view = QStringLiteral("Vpogled podatkov");
    QString insert = QStringLiteral("Dodajanje zapisa");
    QString change = QStringLiteral("Spreminjanje zapisa");
    QString remove = QStringLiteral("Brisanje zapisa");
};

struct FormDeclaration {
    QString procedure;                 // "UpdateSFDRZAVE": error reporter, recall copy, window position
    QString file;                      // label of the form's data file: "SFDRZAVE"
    QStringList otherFiles;            // further files the form reads (related names), opened with it
    QString title;                     // " AŽURIRANJE DRŽAV"
    QString tab;                       // caption of the form's tab (" PODATKI"); empty: no tab
    QStringList pages;                 // captions of several tabs (instead of `tab`)
    std::vector<FormButton> buttons;
    std::vector<FormList> lists;
    ModePlace modePlace = ModePlace::StatusBar;
    FormModeTexts modes;
    // The window's title when it depends on the record shown (a mode text with the
    // document's number); empty: the title or the mode text, as modePlace says.
    std::function<QString(const FormController&)> caption;
    QString okCaption = QStringLiteral("V redu");
    QString cancelCaption = QStringLiteral("Prekliči");
    std::vector<FormField> fields;     // in tab order
    int firstField = 0;                // where the focus starts
    QString requiredTitle = QStringLiteral(" INFORMACIJA");
    QString requiredText = QStringLiteral("@PROMPT podatek mora biti vnešen !");
    bool opensForDelete = false;       // a delete request shows the window; OK deletes (a failure asks to try again)
    // The form serves the view request only: an insert, change or delete request is
    // refused with the class library's "Invalid Request" box ("This form cannot be used
    // to insert a record", "update", "delete"); nothing is primed, written or deleted
    // and the form answers Cancelled.
    bool viewOnly = false;
    // OK on a change request that changed nothing writes nothing and answers Cancelled
    // (otherwise Completed).
    bool unchangedCancels = false;
    bool keepsPosition = true;         // the window's place kept in the procedure's settings section

    // Hooks; each gets the controller, whose record buffers hold the record.
    std::function<void(FormController&)> opening;       // every request, before the mode's own handling
    std::function<void(FormController&)> prime;         // insert: after the list's priming
    std::function<bool(FormController&)> beforeWrite;   // the record is about to be written; false keeps the form open
    std::function<void(FormController&)> afterWrite;    // written (or deleted), before the form answers 1
    // The record is about to be deleted (confirmed): false keeps it (the hook said why).
    std::function<bool(FormController&)> beforeDelete;
    std::function<void(FormController&, int)> fieldSelected;  // a field (its index) received the focus
    std::function<void(FormController&)> okSelected;    // the OK button received the focus
    std::function<void(FormController&)> closing;       // the form ends (any way), before its files close
    // Wraps each write of the record: the hook runs `write` (true when it succeeded)
    // with what belongs to it, typically in one transaction, and answers whether all of
    // it stands; false after a successful write must have undone it (a rollback). The
    // form then stays open as after a refused write; the hook told the user why.
    std::function<bool(FormController&, FormWrite, const std::function<bool()>& write)> writing;
    // The declaration's own write of the record in place of the engine's (insert over the
    // reserved record, change, delete; not the removal of a cancelled new record), run
    // inside the record's write transaction, which the engine begins and the step's own
    // writes join: a document line written with its stock. Ok commits (a commit that
    // fails counts as a refusal). Any other answer refuses, after the step told the user
    // why: the transaction is rolled back, nothing of it stays written, the record's
    // buffer holds what the form showed and the form stays open. What the step has to
    // show once the transaction has ended it hands to FormController::afterTransaction.
    std::function<data::Status(FormController&, FormWrite)> writeStep;
};

// Builds the form from its declaration and opens it in `context` with `request`: a
// FormView in the context's window, or, headless, a controller that FormController::
// topmost() finds. The declaration must outlive the form.
WindowProcedure formProcedure(const FormDeclaration& declaration);
void openForm(const FormDeclaration& declaration, WindowContext& context, Request request, Continuation done);

class FormController : public ReqFldWindow, public std::enable_shared_from_this<FormController> {
public:
    FormController(const FormDeclaration& declaration, WindowContext& context);
    ~FormController() override;
    FormController(const FormController&) = delete;
    FormController& operator=(const FormController&) = delete;

    // The form opened last and still open in a context (nullptr when none).
    static FormController* topmost(const WindowContext& context);

    // Takes the context's request (ZahtevaOkna), clears ZahtevaOkna and OdzivOkna and
    // opens. A delete request of a form without a delete window, a view of nothing and
    // a failure to open the files end at once: `done` is then called before open returns.
    void open(Continuation done);
    bool isOpen() const { return open_; }

    const FormDeclaration& declaration() const { return decl_; }
    WindowContext& context() { return context_; }
    Request request() const { return request_; }
    // The form inserts or changes its record (not a view or a delete).
    bool isEditing() const { return request_ == Request::Insert || request_ == Request::Change; }
    Response response() const { return response_; }
    // "Dodajanje zapisa", ...; the window title when the declaration puts the mode there.
    QString modeText() const;
    QString windowTitle() const;

    data::FileAccess& file() { return *file_; }
    data::FileRelations& relations() { return *relations_; }
    // The buffer of any file of the context (related names), nullptr for an unknown label.
    data::FileAccess* file(QStringView label);
    // The record buffer of the file `label` of the context (one the form knows).
    data::Record& record(QStringView label) { return file(label)->record(); }

    // --- fields (numbered from 0 in the declaration's order) ----------------------
    int fieldCount() const { return int(fields_.size()); }
    const FormField& field(int index) const { return decl_.fields[std::size_t(index)]; }
    int fieldIndex(QStringView use) const;  // -1 when the form has no such field
    int fieldIndex(const char* use) const { return fieldIndex(QString::fromUtf8(use)); }  // a UTF-8 name
    data::Value value(int index) const;
    // The value as the field shows it (through its picture).
    QString text(int index) const;
    void setValue(int index, const data::Value& value);
    // A value put into a field on the form's own account (a proposal when the field is
    // reached): it counts as changed (markChanged) and the form shows it.
    void propose(int index, const data::Value& value);
    // A variable of the form by its name ("LOC:ZAVEZANEC"), a field or not, as the
    // fields of no file keep it in state(): a whole number as one, any other value as
    // its text (a decimal in its plain text); empty when unset.
    data::Value variable(const QString& name) const;
    void setVariable(const QString& name, const data::Value& value);
    // Typed text read back through the picture; false (nothing stored) when the picture
    // cannot hold it.
    bool setText(int index, const QString& text);
    // A day chosen in the calendar: a field shown through a date picture, or one that
    // holds a number, takes the day number; any other its text in calendarPicture().
    bool setDay(int index, DayNumber day);
    // Runs the field's own check; false when it vetoed: the focus is then on the field,
    // as focusRefused puts it, unless the check itself moved it to the field it refused.
    bool accept(int index);
    // A hidden field is not shown and not checked as required; its value stays.
    void setHidden(int index, bool hidden);
    // The prompt a field shows beside it: the declaration's until a form step sets another.
    void setPrompt(int index, const QString& prompt);
    QString prompt(int index) const;
    bool isHidden(int index) const { return hidden_[std::size_t(index)]; }
    // A disabled field is shown greyed and takes no input or focus; like a read-only
    // one it is not checked as required. Its value stays and the form's hooks may set it.
    void setDisabled(int index, bool disabled);
    bool isDisabled(int index) const { return disabled_[std::size_t(index)]; }
    // The field counts as changed: leaving it accepts it even when its text stayed (a
    // hook that put a proposal into it on the focus).
    void markChanged(int index);
    bool takeMarkedChange(int index);
    // Whether the button beside a field can be pressed now.
    bool isFieldButtonEnabled(int index) const;
    // Ctrl+': the value the field had in the record this form saved last.
    bool recall(int index);
    bool hasRecallCopy() const;

    // kOkFocus while the OK button has it, kCancelFocus the cancel button; the field's
    // index also while the button beside it has it (fieldButtonFocused).
    int focus() const { return focus_; }
    bool fieldButtonFocused() const { return onFieldButton_; }
    // Moves the focus to a field (the view follows).
    void setFocus(int index);
    // Puts the focus on a field that a check refused, or that the required-field checker
    // found empty, and keeps it there: the field is not selected, so its selection steps
    // (a value proposed, the focus sent on) do not run behind the refusal's back. A field
    // the focus passes by cannot hold it: the focus goes on from it as from any move.
    void focusRefused(int index);
    // Moves the focus to the OK button (the view follows; its okSelected hook runs).
    void focusOk();
    static constexpr int kOkFocus = -1;  // Listener::focus's index for the OK button
    // Puts the focus on the button beside a field, which Enter then presses; nothing when
    // the field has no button that can be pressed now. The field is not selected.
    void focusFieldButton(int index);
    // Puts the focus on the cancel button (the view follows).
    void focusCancel();
    static constexpr int kCancelFocus = -2;  // Listener::place's index for the cancel button
    // The focus reached a field, moved by the user or by setFocus: the declaration's
    // fieldSelected hook runs (a field the focus passes by sends it on instead).
    void fieldSelected(int index);
    bool changed() const;  // the record differs from the copy made at opening
    // Shows the values again (after a hook changed them outside a field's check: a
    // picker's answer).
    void redisplay() { refreshView(); }
    // Presses the button beside a field (nothing for a field without one); the view
    // shows the values again afterwards.
    void pressButton(int index);
    // True while OK accepts every field in turn (a check may skip what only typing does).
    bool acceptingAll() const { return acceptingAll_; }
    // The OK button received the focus (by Tab, a click, or a hook's move): the
    // declaration's okSelected hook runs.
    void okSelected();
    // Runs `show` once the write transaction of the declaration's write step has ended
    // (at once when none is running): a message must not keep other stations waiting.
    void afterTransaction(std::function<void()> show);
    // The same for what a write inside the step held back, in its order.
    void afterTransaction(const DeferredMessages& held);

    // --- buttons and lists of the declaration ----------------------------------------
    // `checked`: its checks passed as the focus arrived (else they run first).
    void press(int button, bool checked = false);
    // The checks of a button of the declaration: true when they pass (or it has none).
    bool checkButton(int button);
    void setButtonHidden(int button, bool hidden);
    bool isButtonHidden(int button) const { return buttonHidden_[std::size_t(button)]; }
    bool isButtonEnabled(int button) const;
    int listCount() const { return int(lists_.size()); }
    ListController* list(int index) const { return lists_[std::size_t(index)].get(); }

    // What the declaration's hooks keep for this form while it is open.
    QVariantMap& state() { return state_; }

    // --- the buttons -----------------------------------------------------------
    void ok();
    void cancel();
    // The form's window went away (its MDI child closed): no question, an insert's
    // reserved record removed, the answer Cancelled.
    void abandon();

    // The view follows the controller through these (one listener).
    struct Listener {
        std::function<void()> refresh;       // values or mode changed
        std::function<void(int)> focus;      // the focus moved to a field
        std::function<void(int)> place;      // the focus put on a field without selecting it
        std::function<void(int)> button;     // the focus put on the button beside a field
        std::function<void(Response)> closed;
    };
    void setListener(Listener listener) { listener_ = std::move(listener); }

    // ReqFldWindow
    std::vector<ReqFldControl> controls() const override;
    ReqFldControlState state(int feq) const override;
    void updateValues() override {}
    QString contents(int feq) const override;
    void clear(int feq) override;
    void select(int feq) override;
    QWidget* messageParent() const override { return context_.window; }

private:
    struct Bound {
        data::FileAccess* file = nullptr;  // nullptr: the field names no file of the context
        QString name;
        Picture picture;
    };

    bool openFiles();
    void closeFiles();
    void registerRequired();
    bool acceptAll();
    void saveRecallCopy();
    bool writeInsert();
    bool writeChange();
    void deleteWithoutWindow();
    void deleteOnOk();
    void refuseRequest();
    // Response stored, files closed, the view told, the continuation called: the
    // last thing any operation does.
    void finish(Response response);
    bool removeReserved();
    void refreshView();
    // One write of the record, through the declaration's writing hook when it has one.
    data::Status written(FormWrite what, const std::function<data::Status()>& write);
    // The declaration's write step in its transaction; sets stepRefused_.
    data::Status stepWritten(FormWrite what);
    void openLists();
    void closeLists();
    // The focus sent on from a field it passes by: the next field that can hold it, else OK.
    void passOn(int index);

    const FormDeclaration& decl_;
    WindowContext& context_;
    data::FileAccess* file_ = nullptr;
    data::FileRelations* relations_ = nullptr;
    std::vector<data::FileRelations*> others_;
    std::vector<Bound> fields_;
    std::vector<bool> hidden_;
    std::vector<std::optional<QString>> prompts_;
    std::vector<bool> disabled_;
    std::vector<bool> marked_;
    std::vector<bool> buttonHidden_;
    std::vector<ListDeclaration> listDecls_;
    std::vector<std::unique_ptr<ListController>> lists_;
    QVariantMap state_;
    bool acceptingAll_ = false;
    bool inStep_ = false;
    bool stepRefused_ = false;  // the last write step refused (and said why)
    DeferredMessages afterTransaction_;  // held while the write step's transaction runs
    Request request_ = Request::None;
    Response response_ = Response::None;
    std::optional<data::Record> copy_;
    ReqFldClass required_;
    Continuation done_;
    Listener listener_;
    bool open_ = false;
    bool filesOpen_ = false;
    int focus_ = 0;
    bool onFieldButton_ = false;  // the focus is on the button beside field focus_
    int moves_ = 0;  // the form's own moves of the focus, counted
    int ticket_ = 0;  // among the context's open windows
};

}  // namespace platform::ui
