/*
 * Builds a dialog from a declaration of fields and buttons and starts the report it stands for.
 * The controls write into an OptionValues copy, and a start press passes through storeValues(),
 * which puts that copy into the context's values and asks whether they are accepted. KeepsOpen
 * then starts a report at the press, InWindow drives a ReportRun inside the dialog, and
 * AfterClosing only accepts the dialog, openOptionWindow() starting the report once it has ended.
 * Closing goes through done(), which stores the place and withdraws the window from the context.
 */
#include "platform/report/optionwindow.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/core/picture.h"
#include "platform/services/errorreporter.h"
#include "platform/services/qtmessageservice.h"
#include "platform/ui/calendarpopup.h"
#include "platform/ui/datefield.h"
#include "platform/ui/entrywidth.h"
#include "platform/ui/placement.h"

namespace platform::report {

using ui::Response;

OptionField textField(QString key, QString prompt, int length, QString initial, OptionOpening opening, QString tip)
{
    return {.kind = OptionFieldKind::Text,
            .key = std::move(key),
            .prompt = std::move(prompt),
            .tip = std::move(tip),
            .length = length,
            .opening = opening,
            .initial = std::move(initial)};
}

// The opening stays FromValues, so kNoDate shows only when the context holds nothing under the
// key. A window that proposes a date has to change `initial`, and `opening` too if the proposal is
// to win over an earlier value.
OptionField dateField(QString key, QString prompt, QString picture, QString tip)
{
    return {.kind = OptionFieldKind::Date,
            .key = std::move(key),
            .prompt = std::move(prompt),
            .tip = std::move(tip),
            .picture = std::move(picture),
            .initial = qint64(kNoDate)};
}

// `initial` is only the fallback: with initial 1 and a 2 kept in the context's values under the
// key, the group opens on 2.
OptionField choiceField(QString key, QString caption, std::vector<OptionChoice> choices, int initial)
{
    return {.kind = OptionFieldKind::Choice,
            .key = std::move(key),
            .prompt = std::move(caption),
            .choices = std::move(choices),
            .initial = initial};
}

OptionField numberField(QString key, QString prompt, QString picture, QString tip)
{
    return {.kind = OptionFieldKind::Number,
            .key = std::move(key),
            .prompt = std::move(prompt),
            .tip = std::move(tip),
            .picture = std::move(picture),
            .initial = qint64(0)};
}

// A non-zero `initial` opens ticked and is held as 1, since fitted() reduces a check to 1 or 0.
OptionField checkField(QString key, QString caption, int initial)
{
    return {.kind = OptionFieldKind::Check, .key = std::move(key), .prompt = std::move(caption), .initial = initial};
}

// --- OptionValues -------------------------------------------------------------------

namespace {

// The report a window starts; one without a title of its own is titled as its window, so
// the preview and the proposed PDF name never show the internal procedure name.
ReportProcedure reportOf(const OptionWindowDeclaration& declaration)
{
    ReportProcedure report = declaration.report();
    if (report.title.trimmed().isEmpty())
        report.title = declaration.title.trimmed();
    return report;
}

// The pointer leads into the given vector and holds only as long as that vector is unchanged. With
// a key used twice the first field wins; an unknown key gives nullptr.
const OptionField* fieldOf(const std::vector<OptionField>& fields, const QString& key)
{
    for (const OptionField& field : fields) {
        if (field.key == key)
            return &field;
    }
    return nullptr;
}

// Brings a value to the type and range its field holds, whatever type the context or a control
// supplied. With length 5 the text "Prodaja" becomes "Proda", a check of 7 becomes 1, and a number
// or date that cannot be converted becomes 0.
QVariant fitted(const OptionField& field, const QVariant& value)
{
    switch (field.kind) {
    case OptionFieldKind::Text: {
        const QString text = value.toString();
        return field.length > 0 ? text.left(field.length) : text;
    }
    case OptionFieldKind::Date:
    case OptionFieldKind::Number: return value.toLongLong();
    case OptionFieldKind::Choice: return value.toInt();
    case OptionFieldKind::Check: return value.toInt() != 0 ? 1 : 0;
    }
    return value;
}

}  // namespace

OptionValues::OptionValues(const std::vector<OptionField>& fields, const QVariantMap& contextValues) : fields_(fields)
{
    for (const OptionField& field : fields_) {
        // `initial` remains the value when the context lacks the key, and also when a Shared field
        // has no `take`.
        QVariant value = field.initial;
        if (field.opening == OptionOpening::FromValues && contextValues.contains(field.key))
            value = contextValues.value(field.key);
        else if (field.opening == OptionOpening::Shared && field.share.take)
            value = field.share.take();
        values_.insert(field.key, fitted(field, value));
    }
}

void OptionValues::set(const QString& key, const QVariant& value)
{
    // A key that no field declares is dropped, so values_ never grows beyond the declared fields
    // and store() writes nothing else into the context.
    if (const OptionField* field = fieldOf(fields_, key))
        values_.insert(key, fitted(*field, value));
}

void OptionValues::store(QVariantMap& contextValues) const
{
    for (auto it = values_.begin(); it != values_.end(); ++it)
        contextValues.insert(it.key(), it.value());
}

// Unlike store(), this skips Initial fields, so a proposal that was never started does not replace
// the value an earlier window kept.
void OptionValues::keepBound(QVariantMap& contextValues) const
{
    for (const OptionField& field : fields_) {
        if (field.opening == OptionOpening::FromValues)
            contextValues.insert(field.key, values_.value(field.key));
        else if (field.opening == OptionOpening::Shared && field.share.leave)
            field.share.leave(values_.value(field.key));
    }
}

void OptionValues::leaveShared() const
{
    // The test is on `leave` alone and not on the opening, so an Initial field with a `leave`
    // hands its value on here, while keepBound() passes it over.
    for (const OptionField& field : fields_) {
        if (field.share.leave)
            field.share.leave(values_.value(field.key));
    }
}

// --- OptionWindow -------------------------------------------------------------------

OptionWindow::OptionWindow(ui::WindowContext& context, OptionWindowDeclaration declaration, QWidget* parent)
    : QDialog(parent),
      context_(context),
      declaration_(std::move(declaration)),
      values_(declaration_.fields, context.values)
{
    // values_ holds a reference to the fields inside declaration_, not to those of the moved-from
    // argument. That is why declaration_ has to stay declared before values_ and is const.
    ProcedureScope scope(declaration_.procedure, context_.window);
    setWindowTitle(declaration_.title);
    auto* layout = new QVBoxLayout(this);
    if (!declaration_.text.isEmpty())
        layout->addWidget(new QLabel(declaration_.text));
    buildFields(layout);
    // Only this mode makes bar_ and percentText_; in the others they stay nullptr, so
    // refreshProgress() must not be reached there.
    if (declaration_.run == OptionRun::InWindow) {
        bar_ = new QProgressBar;
        bar_->setRange(0, 100);
        bar_->setTextVisible(false);
        percentText_ = new QLabel;
        percentText_->setAlignment(Qt::AlignCenter);
        layout->addWidget(bar_);
        layout->addWidget(percentText_);
        refreshProgress();
    }

    start_ = new QPushButton(declaration_.startCaption);
    start_->setToolTip(declaration_.startTip);
    cancel_ = new QPushButton(declaration_.cancelCaption);
    cancel_->setToolTip(declaration_.cancelTip);
    connect(start_, &QPushButton::clicked, this, &OptionWindow::start);
    connect(cancel_, &QPushButton::clicked, this, &OptionWindow::reject);
    std::vector<QPushButton*> row{start_, cancel_};
    if (declaration_.secondStart) {
        second_ = new QPushButton(declaration_.secondStart->caption);
        second_->setToolTip(declaration_.secondStart->tip);
        connect(second_, &QPushButton::clicked, this, &OptionWindow::startSecond);
        row.push_back(second_);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : row) {
        button->setAutoDefault(false);
        button->setDefault(false);
        button->installEventFilter(this);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    // Wide enough for its title beside the frame's icon and buttons (a narrow window's
    // title is cut), and for its entries: a least width of its own stands for its layout's.
    constexpr int kTitleFrame = 110;
    // The larger of the two widths counts: a title 300 pixels wide asks for 410, so a layout
    // needing 350 gives a minimum of 410 and one needing 500 gives 500.
    setMinimumWidth(std::max(fontMetrics().horizontalAdvance(declaration_.title) + kTitleFrame,
                             layout->totalMinimumSize().width()));
    // No button is the window's default, those its fields put beside them included (a
    // picker's "..."): Enter presses only the button that has the focus.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    if (!declaration_.startKey.isEmpty())
        connect(new QShortcut(declaration_.startKey, this), &QShortcut::activated, this, &OptionWindow::start);

    // Comes after the fields, the buttons and the minimum width are in place, so a restored size
    // meets the finished layout.
    if (context_.settings && declaration_.keepsPlace)
        ui::restoreWindowPlacement(*this, *context_.settings, declaration_.procedure, declaration_.sizing);
    // The context's window goes: a run stops at once, before the context does.
    ticket_ = context_.windowOpened([this] {
        // QDialog::reject() is called directly because this class's own reject() would only cancel
        // a running report and wait, and would keep the typed values. The virtual done() is still
        // reached from there, so the place is stored and the ticket given back.
        run_.reset();
        QDialog::reject();
    });
}

OptionWindow::~OptionWindow()
{
    // done() sets the ticket to 0, so this applies only to a window destroyed without having been
    // closed.
    if (ticket_)
        context_.windowClosed(ticket_);
    // The dialog hides as it goes: an entry that loses the focus then must not reach
    // this window's values, gone by then.
    for (const auto& [key, entry] : entries_)
        entry->disconnect(this);
}

// Entries that follow one another share one form layout, which lines up their prompts. A choice or
// check box ends that form: text, date, choice, number gives a form of two rows, the group box,
// then a second form of one row.
void OptionWindow::buildFields(QVBoxLayout* layout)
{
    QFormLayout* entries = nullptr;
    for (const OptionField& field : declaration_.fields) {
        if (field.kind == OptionFieldKind::Choice) {
            entries = nullptr;
            auto* box = new QGroupBox(field.prompt);
            box->setToolTip(field.tip);
            auto* column = new QVBoxLayout(box);
            auto* group = new QButtonGroup(this);
            for (const OptionChoice& choice : field.choices) {
                auto* radio = new QRadioButton(choice.caption);
                // A value that matches no choice leaves all radios clear, and the field keeps that
                // value until one is clicked.
                radio->setChecked(values_.value(field.key).toInt() == choice.value);
                radio->installEventFilter(this);
                // The choice's value serves as the button's id, so idClicked delivers it directly.
                // A choice must not use -1, which QButtonGroup takes as a request to assign an id
                // itself.
                group->addButton(radio, choice.value);
                column->addWidget(radio);
            }
            connect(group, &QButtonGroup::idClicked, this,
                    [this, key = field.key](int value) { values_.set(key, value); });
            layout->addWidget(box);
            controls_.emplace_back(field.key, box);
            continue;
        }
        if (field.kind == OptionFieldKind::Check) {
            entries = nullptr;
            auto* box = new QCheckBox(field.prompt);
            box->setToolTip(field.tip);
            // Set before the signal is connected, so opening the window writes nothing back.
            box->setChecked(values_.value(field.key).toInt() != 0);
            box->installEventFilter(this);
            connect(box, &QCheckBox::toggled, this,
                    [this, key = field.key](bool ticked) { values_.set(key, ticked ? 1 : 0); });
            layout->addWidget(box);
            controls_.emplace_back(field.key, box);
            continue;
        }
        auto* entry = new QLineEdit;
        // eventFilter() finds the field of an entry through this name, so it has to remain the
        // key.
        entry->setObjectName(field.key);
        entry->setToolTip(field.tip);
        entry->installEventFilter(this);
        if (field.kind == OptionFieldKind::Number) {
            // Parsed once here and copied into the handler below, which outlives this loop.
            const Picture picture = Picture::parse(field.picture);
            entry->setText(picture.format(values_.value(field.key).toLongLong()).trimmed());
            // Typed text is read when the entry is left; text that is no number gives
            // way to the number the field holds.
            connect(entry, &QLineEdit::editingFinished, this, [this, entry, key = field.key, picture] {
                if (const auto number = picture.deformatNumber(entry->text()))
                    values_.set(key, qint64(number->toInt64()));
                entry->setText(picture.format(values_.value(key).toLongLong()).trimmed());
            });
        } else if (field.kind == OptionFieldKind::Text) {
            // The same limit fitted() applies, so what the user sees is what is stored; length 0
            // leaves the entry at Qt's own limit.
            if (field.length > 0)
                entry->setMaxLength(field.length);
            entry->setText(values_.value(field.key).toString());
            // Text is taken at every change, setText() included, so it needs no leaving of the
            // entry. Numbers and dates wait for editingFinished, because half-typed input may not
            // parse.
            connect(entry, &QLineEdit::textChanged, this,
                    [this, key = field.key](const QString& text) { values_.set(key, text); });
        } else {
            const Picture picture = Picture::parse(field.picture);
            entry->setText(picture.format(values_.value(field.key).toLongLong()).trimmed());
            // Typed text is read when the entry is left; text that is no date gives
            // way to the date the field holds.
            connect(entry, &QLineEdit::editingFinished, this, [this, entry, key = field.key, picture] {
                if (const auto day = picture.deformatDate(entry->text()))
                    values_.set(key, qint64(*day));
                entry->setText(picture.format(values_.value(key).toLongLong()).trimmed());
            });
        }
        if (!entries) {
            entries = new QFormLayout;
            layout->addLayout(entries);
        }
        // Registered before `beside` is called, so that callback can already use entry() and
        // setValue() for this key.
        entries_.emplace_back(field.key, entry);
        // As wide as its picture shows, or its text's length.
        if (field.kind == OptionFieldKind::Text)
            ui::showCharacters(*entry, field.length);
        else
            ui::showPicture(*entry, Picture::parse(field.picture));
        QToolButton* calendar = nullptr;
        if (field.kind == OptionFieldKind::Date) {
            // The calendar button beside the date; F6 in the date opens the same.
            calendar = ui::DateField::makeButton();
            ui::DateField::attach(*entry, Picture::parse(field.picture), calendar);
            calendars_.emplace_back(field.key, calendar);
        }
        if (field.beside || calendar) {
            auto* row = new QHBoxLayout;
            row->addWidget(entry);
            if (calendar)
                row->addWidget(calendar);
            // This runs inside the constructor, before the buttons exist: startButton() and
            // cancelButton() still return nullptr, and so does entry() for fields declared later.
            // A callback that needs them has to look them up when its widget is used.
            if (field.beside)
                field.beside(*this, entry, row);
            entries->addRow(field.prompt, row);
        } else {
            entries->addRow(field.prompt, entry);
        }
    }
}

QLineEdit* OptionWindow::entry(const QString& key) const
{
    for (const auto& [k, entry] : entries_) {
        if (k == key)
            return entry;
    }
    return nullptr;
}

QAbstractButton* OptionWindow::calendarButton(const QString& key) const
{
    for (const auto& [k, button] : calendars_) {
        if (k == key)
            return button;
    }
    return nullptr;
}

// Entries and controls_ together cover all fields, since buildFields() puts each field into
// exactly one of the two lists.
QWidget* OptionWindow::control(const QString& key) const
{
    if (QLineEdit* shown = entry(key))
        return shown;
    for (const auto& [k, control] : controls_) {
        if (k == key)
            return control;
    }
    return nullptr;
}

void OptionWindow::setValue(const QString& key, const QVariant& value)
{
    // The entry is refilled from values_ and not from the argument, so it shows the value as
    // fitted, for example a text already cut to its length. A choice or check box has no entry,
    // and only its value changes.
    values_.set(key, value);
    QLineEdit* shown = entry(key);
    if (!shown)
        return;
    for (const OptionField& field : declaration_.fields) {
        if (field.key != key)
            continue;
        if (field.kind == OptionFieldKind::Text)
            shown->setText(values_.value(key).toString());
        else
            shown->setText(Picture::parse(field.picture).format(values_.value(key).toLongLong()).trimmed());
    }
}

// The first accepted press starts the report in the declared mode. Once started_ is set, a further
// press can only pause or resume a run inside the window.
void OptionWindow::start()
{
    if (started_) {
        // The start key is connected to this method and not to the button, so a press can arrive
        // while the button is off; without a paused caption, or with the run over, it does
        // nothing.
        if (!run_ || run_->isFinished() || declaration_.pausedCaption.isEmpty())
            return;
        if (run_->isPaused())
            run_->resume();
        else
            run_->pause();
        // Asked again after the change, so the caption shows the state the run is now in.
        start_->setText(run_->isPaused() ? declaration_.pausedCaption : declaration_.runningCaption);
        return;
    }
    if (!storeValues())
        return;
    // started_ stays false here, so that the next press takes this path again; reportsStarted_ is
    // what response() goes by.
    if (declaration_.run == OptionRun::KeepsOpen) {
        ++reportsStarted_;
        if (declaration_.instead) {
            declaration_.instead(context_);
            return;
        }
        runReport(context_, declaration_.preparations ? declaration_.preparations() : std::vector<ProcessProcedure>{},
                  reportOf(declaration_), {}, context_.settings);
        return;
    }
    if (declaration_.run == OptionRun::AfterClosing && declaration_.insteadWhileOpen) {
        // Turned off before the call, because the callback may answer before it returns; turning
        // the button off afterwards would undo its being turned on again.
        start_->setEnabled(false);
        // The answer may come after the window has gone, hence the QPointer.
        declaration_.insteadWhileOpen(context_, [window = QPointer<OptionWindow>(this)](bool shown) {
            if (!window)
                return;
            window->start_->setEnabled(true);
            if (shown) {
                // Set before accept(), because closing leads to the handler in openOptionWindow(),
                // which asks hasStarted() and response().
                window->started_ = true;
                window->accept();
            }
        });
        return;
    }
    started_ = true;
    // The report is not started here: whoever opened the window does that once it has closed,
    // openOptionWindow() or the host's accepted callback.
    if (declaration_.run == OptionRun::AfterClosing) {
        accept();
        return;
    }
    // Only InWindow gets this far. The signals are connected before run_->start(), so that a pass
    // begun at once is not missed.
    run_ = std::make_unique<ReportRun>(context_,
                                       declaration_.preparations ? declaration_.preparations()
                                                                 : std::vector<ProcessProcedure>{},
                                       reportOf(declaration_));
    if (declaration_.presenter)
        run_->setPresenter(declaration_.presenter);
    connect(run_.get(), &ReportRun::passStarted, this, [this](PassController* pass) {
        connect(pass, &PassController::progressChanged, this, &OptionWindow::refreshProgress);
    });
    connect(run_.get(), &ReportRun::finished, this, [this] {
        refreshProgress();
        // The dialog closes by itself when the run ends; any response but Completed counts as
        // rejected.
        done(run_->response() == Response::Completed ? Accepted : Rejected);
    });
    if (!declaration_.runningCaption.isEmpty())
        start_->setText(declaration_.runningCaption);
    // Without a paused caption there is nothing to press the button for until the run ends.
    start_->setEnabled(!declaration_.pausedCaption.isEmpty());
    run_->start();
}

// A start key leaves the focus in the entry, so editingFinished is emitted by hand to have its
// number or date read first.
bool OptionWindow::storeValues()
{
    // A date typed and not yet left counts.
    if (auto* focused = qobject_cast<QLineEdit*>(focusWidget()))
        emit focused->editingFinished();
    // The order matters: `accepts` judges the context's values, so they are written before it is
    // asked. On a refusal they stay written, but the shared values are not yet left.
    values_.store(context_.values);
    if (declaration_.accepts && !declaration_.accepts(context_))
        return false;
    values_.leaveShared();
    return true;
}

void OptionWindow::startSecond()
{
    // A press after either start button has closed the window or started its run is ignored.
    if (started_ || !declaration_.secondStart)
        return;
    if (!storeValues())
        return;
    const OptionStart& second = *declaration_.secondStart;
    if (second.run == OptionRun::AfterClosing) {
        started_ = true;
        // Tells openOptionWindow() to call the second start's `instead` and not the first button's
        // report; it has to be set before accept() for that.
        closedBySecond_ = true;
        accept();
        return;
    }
    // Counted even when there is no `instead`, so the window answers Completed after such a press.
    ++reportsStarted_;
    if (second.instead)
        second.instead(context_);
}

Response OptionWindow::response() const
{
    // closedBySecond_ is tested as well because the second button may close a window whose own
    // mode is KeepsOpen or InWindow.
    if (started_ && (declaration_.run == OptionRun::AfterClosing || closedBySecond_))
        return Response::Completed;
    if (declaration_.run == OptionRun::InWindow && run_)
        return run_->isFinished() ? run_->response() : Response::Cancelled;
    // KeepsOpen presses of either start button.
    return reportsStarted_ > 0 ? Response::Completed : Response::Cancelled;
}

void OptionWindow::reject()
{
    if (run_ && !run_->isFinished()) {
        // The window stays open for now; the run's finished signal closes it through done().
        run_->cancel();
        return;
    }
    // Cancelled before a start: what was typed or picked into a field bound to a kept
    // value stays there for the next window.
    if (!started_)
        values_.keepBound(context_.values);
    QDialog::reject();
}

void OptionWindow::done(int result)
{
    // Held in a frame window, the frame keeps the place.
    if (context_.settings && declaration_.keepsPlace && isWindow())
        ui::storeWindowPlacement(*this, *context_.settings, declaration_.procedure, declaration_.sizing);
    // The ticket is already 0 when windowClosed() runs, so the destructor does not give it back
    // twice. It goes before QDialog::done(), whose finished signal may start the report or open
    // another window.
    if (ticket_)
        context_.windowClosed(std::exchange(ticket_, 0));
    QDialog::done(result);
}

bool OptionWindow::eventFilter(QObject* watched, QEvent* event)
{
    // F6 in an entry of another kind than a date (a date's own entry opens its calendar
    // itself): the entry's text to the calendar, the date chosen in its place.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F6 &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        // The filter also sits on radios, check boxes and buttons; for these the cast gives
        // nullptr and the key goes on to QDialog.
        auto* entry = qobject_cast<QLineEdit*>(watched);
        const OptionField* field = entry ? fieldOf(declaration_.fields, entry->objectName()) : nullptr;
        if (field && field->kind != OptionFieldKind::Date && entry->isEnabled() && !entry->isReadOnly()) {
            ui::openCalendarPopup(this, entry->text(), Picture::parse(QStringLiteral("@D06.")),
                                  [entry = QPointer<QLineEdit>(entry)](const QString& chosen) {
                                      // An empty choice leaves the typed text as it was, and the
                                      // entry may be gone by the time the pop-up answers.
                                      if (!entry || chosen.isEmpty())
                                          return;
                                      entry->setText(chosen);
                                      // setText() clears the modified mark, so it is set again to
                                      // make the chosen date count as an edit.
                                      entry->setModified(true);
                                  });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void OptionWindow::refreshProgress()
{
    // Before the start and between passes there may be no pass; the bar then shows 0 and the text
    // is the default format filled with 0.
    const PassController* pass = run_ ? run_->currentPass() : nullptr;
    const int percent = pass ? pass->percent() : 0;
    bar_->setValue(percent);
    percentText_->setText(pass ? pass->percentText() : ProgressTexts().percentFormat.arg(percent));
}

// --- opening --------------------------------------------------------------------------

void openOptionWindow(ui::WindowContext& context, const std::function<OptionWindow*(QWidget* parent)>& make,
                      ui::Continuation done)
{
    // `make` is captured by reference, so it has to be called before this function returns. The
    // second handler runs when the dialog has ended; it owns `done` but refers to the context,
    // which must still exist then.
    openWindowDialog(
        context.window, [&make](QWidget* parent) -> QDialog* { return make(parent); },
        [&context, done = context.answering(std::move(done))](QDialog* dialog) {
            auto* window = static_cast<OptionWindow*>(dialog);
            Response response = window ? window->response() : Response::Cancelled;
            // Tested first, because hasStarted() is true for the second button too and the first
            // button's report would otherwise be started for it.
            if (window && window->closedBySecondStart()) {
                if (const auto& instead = window->declaration().secondStart->instead)
                    instead(context);
                if (done)
                    done(response);
                return;
            }
            // Only AfterClosing has work left: KeepsOpen started its reports at the presses and
            // InWindow ran its own, so both go straight to `done`.
            if (window && window->declaration().run == OptionRun::AfterClosing && window->hasStarted()) {
                const OptionWindowDeclaration& declaration = window->declaration();
                if (declaration.instead)
                    declaration.instead(context);
                if (declaration.instead || declaration.insteadWhileOpen) {  // the latter ran at the start button
                    if (done)
                        done(response);
                    return;
                }
                runReport(context,
                          declaration.preparations ? declaration.preparations() : std::vector<ProcessProcedure>{},
                          reportOf(declaration), {}, context.settings);
            }
            if (done)
                done(response);
        });
}

void openOptionWindow(ui::WindowContext& context, OptionWindowDeclaration declaration, ui::Continuation done)
{
    // The declaration is moved into the window, so this maker can serve only one call, and within
    // the lifetime of this function's arguments.
    openOptionWindow(
        context,
        [&context, &declaration](QWidget* parent) { return new OptionWindow(context, std::move(declaration), parent); },
        std::move(done));
}

}  // namespace platform::report
