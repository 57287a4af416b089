#pragma once
// The option windows of reports. A report's option window is a declaration: its
// title, its fields (each with the name of the value it shows and sets in the
// calling window's context), its buttons and the report it starts. One window runs
// every declaration and gives them the same behaviour:
// - it belongs to its context: it registers among the context's open windows, so
//   that it goes (cancelled) when the context's window closes;
// - it keeps its place (and size, when resizable) in the section of the settings
//   file named after its procedure;
// - Enter moves to the next control; only on a button does it press the button, so
//   the report starts from the start button (or its key, such as F5) alone;
// - a date field has a calendar button beside it; the button, or F6 in the date, opens
//   the calendar pop-up on the field's date, and the chosen date is taken;
// - Esc cancels, as the cancel button does.
//
// Nothing reaches the context's values before the report is asked for: the start
// button puts every field's value into them, and the report copies them when it
// starts, so a later change of the values does not reach a report that runs. A field
// whose value the program keeps for every option window (OptionOpening::Shared, a sort
// or a range) opens on the program's value and leaves its value there at the same press.
// A window cancelled before any start keeps what was typed or picked in its bound
// fields (FromValues and Shared; not a proposal made afresh, Initial) for the next one.
//
// Three ways to run the report:
// - AfterClosing: the window closes and the report runs with its own progress
//   window; the procedure answers Completed once it started the report;
// - KeepsOpen: each press starts one more report with its own progress window, with
//   the values as they are at that press; the window stays open until it is cancelled
//   and answers Completed when it started at least one report;
// - InWindow: the window is the report's progress window: the start button starts
//   the run and the window shows its progress until it ends; cancel stops the run.
//   With a paused caption, the start button then pauses and resumes the run.
//   The procedure answers with the run's response.
//
//     const OptionWindowDeclaration kOptions{
//         .procedure = "OknoIzpisaReferentov",
//         .title = "  IZPIS ŠIFRANTA REFERENTOV / PRODAJALCEV",
//         .fields = {choiceField("GLO:SORT", " Razvrščanje", {{" Po nazivu", 1}, {" Po šifri", 2}}, 1),
//                    textField("GLO:NAZIVIZPISA", "Naziv izpisa:", 100, ...)},
//         .report = [] { return izpisSifrantReferentov(); },
//     };
//     openOptionWindow(context, kOptions, done);

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QDialog>
#include <QKeySequence>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "platform/report/reportrun.h"
#include "platform/ui/placement.h"
#include "platform/ui/windowcontext.h"

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace platform::report {

class OptionWindow;

// A radio of a choice field: its caption and the value it stands for.
struct OptionChoice {
    QString caption;
    int value = 0;
};

enum class OptionFieldKind : std::uint8_t {
    Text,    // a text entry of at most `length` characters
    Date,    // a date entry in `picture`; its value is a day number
    Choice,  // a group of radios, one per choice
    Number,  // a whole number entry in `picture` ("@n12B")
    Check,   // a check box: 1 ticked, 0 clear
};

// Where a field's value comes from when the window opens.
enum class OptionOpening : std::uint8_t {
    FromValues,  // the context's value (what an earlier print chose), else `initial`
    Initial,     // always `initial`: the window's own proposal
    Shared,      // the program's value of the field (`share`): what any option window left there
};

// A value the program keeps for every option window that has it (a sort, a range): the
// window opens on what `take` gives and, once a start button's press is accepted, leaves
// its field's value with `leave`, as it puts it into the context's values; a window
// cancelled before any start leaves it too. A field that opens on its own proposal
// (Initial) and has a `leave` still leaves its value for the next window at a start.
struct OptionShare {
    std::function<QVariant()> take;
    std::function<void(const QVariant& value)> leave;
};

struct OptionField {
    OptionFieldKind kind = OptionFieldKind::Text;
    QString key;     // the value in the context's values ("GLO:NAZIVIZPISA")
    QString prompt;  // the prompt before an entry, the caption of a choice group
    QString tip;
    int length = 0;  // Text: at most so many characters; 0 any
    QString picture = QStringLiteral("@D06.B");  // Date: how the date is shown and typed
    std::vector<OptionChoice> choices;          // Choice: the radios in their order
    OptionOpening opening = OptionOpening::FromValues;
    QVariant initial;  // text, day number, number or choice value
    OptionShare share;  // Shared: the program's value
    // Widgets of the window's own after an entry (a lookup button and the name it
    // found): called once as the entry's row is built. A push button put there is no
    // default button of the window.
    std::function<void(OptionWindow& window, QLineEdit* entry, QHBoxLayout* row)> beside;
};

OptionField textField(QString key, QString prompt, int length, QString initial = {},
                      OptionOpening opening = OptionOpening::FromValues, QString tip = {});
OptionField dateField(QString key, QString prompt, QString picture = QStringLiteral("@D06.B"), QString tip = {});
OptionField choiceField(QString key, QString caption, std::vector<OptionChoice> choices, int initial);
OptionField numberField(QString key, QString prompt, QString picture, QString tip = {});
OptionField checkField(QString key, QString caption, int initial = 0);

enum class OptionRun : std::uint8_t { AfterClosing, InWindow, KeepsOpen };

// A second start button, after the cancel button, with a run of its own: its press
// puts the fields' values into the context's values as the start button's does, then
// AfterClosing: the window closes and `instead` is called once it closed (the window
// answers Completed); KeepsOpen: `instead` is called at each press, the window staying
// open.
struct OptionStart {
    QString caption;
    QString tip;
    OptionRun run = OptionRun::KeepsOpen;
    std::function<void(ui::WindowContext& context)> instead;
};

struct OptionWindowDeclaration {
    QString procedure;  // error reporter, settings section of the window's place
    QString title;
    std::vector<OptionField> fields;
    QString text;  // a line of text above the fields (the progress window's user text)

    QString startCaption = QStringLiteral("&Tiskaj [F5]");
    QString startTip;
    QKeySequence startKey = QKeySequence(Qt::Key_F5);  // empty: the button alone
    QString runningCaption;                            // InWindow: the start button while the run goes
    // InWindow: with a caption, the start button pauses the run that goes (and then
    // reads so) and resumes it again (reading runningCaption); without one the button
    // is off while the run goes.
    QString pausedCaption;
    QString cancelCaption = QStringLiteral("Prekliči");
    QString cancelTip;
    ui::Sizing sizing = ui::Sizing::Resizable;

    OptionRun run = OptionRun::AfterClosing;
    // The report the start button asks for, made when it is pressed.
    std::function<ReportProcedure()> report;
    // Preparation processes before the report (AfterClosing).
    std::function<std::vector<ProcessProcedure>()> preparations;
    // InWindow: shows the finished pages in place of the report destination's presenter.
    Presenter presenter;
    // False: the window opens at its default place and keeps none.
    bool keepsPlace = true;
    // AfterClosing: called once the window closed in place of running the report;
    // KeepsOpen: called at each press in place of the report, the window staying open.
    std::function<void(ui::WindowContext& context)> instead;
    // AfterClosing: called at the start button in place of running the report (a
    // preparation whose rows a list shows before anything is printed), the window open
    // meanwhile with its start button off; `ended(true)` (the list is shown) closes it as
    // started, `ended(false)` (cancelled or failed) leaves it open for another try.
    std::function<void(ui::WindowContext& context, std::function<void(bool shown)> ended)> insteadWhileOpen;
    // A second start button (AfterClosing or KeepsOpen); none when empty.
    std::optional<OptionStart> secondStart;
    // Asked at a start button's press once the fields' values are in the context's
    // values: false (the window having said why) starts nothing and keeps the window open.
    std::function<bool(ui::WindowContext& context)> accepts;
};

// The values of an option window's fields while it is open: read from the context's
// values as the declaration says, and put back into them only by store().
class OptionValues {
public:
    OptionValues(const std::vector<OptionField>& fields, const QVariantMap& contextValues);

    QVariant value(const QString& key) const { return values_.value(key); }
    // A text is cut to its field's length; a choice field takes any whole number.
    void set(const QString& key, const QVariant& value);
    // Every field's value into the context's values; other values there stay.
    void store(QVariantMap& contextValues) const;
    // The values of the Shared fields left to the program.
    void leaveShared() const;
    // A cancelled window's bound values: FromValues fields into the context's values,
    // Shared ones left to the program; Initial ones nowhere.
    void keepBound(QVariantMap& contextValues) const;

private:
    const std::vector<OptionField>& fields_;
    QVariantMap values_;
};

class OptionWindow : public QDialog {
    Q_OBJECT

public:
    OptionWindow(ui::WindowContext& context, OptionWindowDeclaration declaration, QWidget* parent = nullptr);
    ~OptionWindow() override;

    const OptionWindowDeclaration& declaration() const { return declaration_; }
    const OptionValues& values() const { return values_; }
    ui::WindowContext& context() { return context_; }

    // The entry of a text, date or number field; nullptr for another key.
    QLineEdit* entry(const QString& key) const;
    // The calendar button beside a date field; nullptr for another key.
    QAbstractButton* calendarButton(const QString& key) const;
    // The control of a field: its entry, the group box of a choice, the check box.
    QWidget* control(const QString& key) const;
    // A value set by the window's own controls (a picked code); shown again in its entry.
    void setValue(const QString& key, const QVariant& value);
    QPushButton* startButton() const { return start_; }
    QPushButton* cancelButton() const { return cancel_; }
    // The second start button; nullptr without one.
    QPushButton* secondStartButton() const { return second_; }

    // The start button: the fields' values into the context's values, then the report
    // (AfterClosing: the window is accepted and the report starts once it closed).
    // InWindow with a paused caption: once the run goes, it pauses or resumes it.
    void start();
    // The second start button's press.
    void startSecond();
    // The window closed by the second start button (AfterClosing).
    bool closedBySecondStart() const { return closedBySecond_; }
    // A start button closed the window (AfterClosing), or started its run (InWindow).
    bool hasStarted() const { return started_; }
    // InWindow: the run once started; nullptr before.
    const ReportRun* run() const { return run_.get(); }
    // InWindow: the run's response once it ended; Cancelled otherwise. AfterClosing:
    // Completed once started.
    ui::Response response() const;

    // Esc and the cancel button: before the start the window closes; while the run
    // goes, it is cancelled and the window closes when it has ended.
    void reject() override;
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFields(QVBoxLayout* layout);
    void refreshProgress();
    // The fields' values into the context's values (a typed entry not yet left counts);
    // false when the declaration does not accept them.
    bool storeValues();

    ui::WindowContext& context_;
    const OptionWindowDeclaration declaration_;
    OptionValues values_;  // over declaration_'s fields
    std::vector<std::pair<QString, QLineEdit*>> entries_;
    std::vector<std::pair<QString, QWidget*>> controls_;  // choices and check boxes
    std::vector<std::pair<QString, QAbstractButton*>> calendars_;
    QPushButton* start_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* second_ = nullptr;
    bool closedBySecond_ = false;
    QProgressBar* bar_ = nullptr;
    QLabel* percentText_ = nullptr;
    std::unique_ptr<ReportRun> run_;
    bool started_ = false;
    int reportsStarted_ = 0;  // KeepsOpen
    int ticket_ = 0;          // among the context's open windows
};

// Opens an option window for the context's window (blocking only that window) and
// returns at once; `done` gets Completed when the report was started (AfterClosing)
// or the run's response (InWindow), Cancelled when the window was cancelled or went
// with its context. `make` builds the window with the parent it is given.
void openOptionWindow(ui::WindowContext& context, const std::function<OptionWindow*(QWidget* parent)>& make,
                      ui::Continuation done);
void openOptionWindow(ui::WindowContext& context, OptionWindowDeclaration declaration, ui::Continuation done);
// The window of an option window's own class, made as `Window(context, parent)`.
template <class Window>
void openOptionWindowOf(ui::WindowContext& context, ui::Continuation done)
{
    openOptionWindow(
        context, [&context](QWidget* parent) -> OptionWindow* { return new Window(context, parent); },
        std::move(done));
}

}  // namespace platform::report
