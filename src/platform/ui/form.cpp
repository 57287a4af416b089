/*
 * Runs a record form from its declaration: opens its files, keeps its fields, focus and buttons,
 * and writes, deletes or gives up the record before answering the caller. openForm makes a
 * controller and hands it to a view, or opens it headless when the context has no window; the view
 * then follows through listener_ callbacks. Field values live in the file's record buffer or, for
 * names bound to no file, in state_. OK, Cancel and a vanished window all end in finish, which
 * closes lists and files and calls the continuation last. Insert, change, delete and the removal
 * of a reserved record pass through written.
 */
#include "platform/ui/form.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "platform/core/text.h"
#include "platform/data/fileerrors.h"
#include "platform/data/filemessages.h"
#include "platform/services/errorreporter.h"
#include "platform/services/messages.h"
#include "platform/ui/calendarpopup.h"
#include "platform/ui/formview.h"
#include "platform/ui/listcontroller.h"

namespace platform::ui {

namespace {

const QString kYes = QStringLiteral("Yes");
const QString kNo = QStringLiteral("No");
const QString kCancel = QStringLiteral("Cancel");

// The values are the buttons' places counted from 1, so a box in another language may share the
// switch as long as it lists its yes and no first and second, as the one in writeChange does.
enum Answer { Yes = 1, No = 2 };  // anything else: Cancel, or the box went away

// The forms open in any context, the one opened last at the back; and the headless
// forms that nothing else keeps.
struct Registry {
    // Guards both lists below. It is held just for the lookup or the edit, never while a form's
    // own code runs, since that code may open or finish another form and lock it again.
    std::mutex mutex;
    // Bare pointers that own nothing: finish and the destructor take a form out before it goes.
    std::vector<FormController*> open;
    // The owning reference of a form without a view; finish moves it out, which lets the form go.
    std::vector<std::shared_ptr<FormController>> headless;
};

Registry& registry()
{
    // Made on first use, so it does not depend on the order in which other files' globals are
    // built.
    static Registry r;
    return r;
}

// Does nothing for a form that is no longer listed, so finish and the destructor may both call it.
void unregister(FormController* form)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    std::erase(r.open, form);
}

// One recall copy per form procedure, for the whole program and every context: the
// record that OK of that form last tried to write.
struct RecallCopies {
    std::mutex mutex;
    // Keyed by procedure name: two forms declared with the same procedure share one copy, and the
    // later OK replaces the earlier.
    std::map<QString, data::Record> records;
};

RecallCopies& recallCopies()
{
    static RecallCopies r;
    return r;
}

// Gives a copy of the record, so the caller can use it after the lock is gone, whatever another
// form saves meanwhile. Nothing when that procedure has saved none yet.
std::optional<data::Record> recallCopy(const QString& procedure)
{
    RecallCopies& r = recallCopies();
    std::lock_guard lock(r.mutex);
    const auto at = r.records.find(procedure);
    return at == r.records.end() ? std::nullopt : std::optional<data::Record>(at->second);
}

int askYesNoCancel(const QString& title, const QString& text, QWidget* parent)
{
    return showMessage(title, text, MessageIcon::Question, {kYes, kNo, kCancel}, 3, parent);
}

// Numbers convert directly; anything else goes through its text and takes that text's numeric
// value.
Decimal asDecimal(const data::Value& v)
{
    if (const auto* d = std::get_if<Decimal>(&v))
        return *d;
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return Decimal(static_cast<long long>(*i));
    return Decimal::numericValue(data::valueText(v).toStdString());
}

}  // namespace

// --- declaring fields --------------------------------------------------------------

namespace {
FormField makeField(FieldKind kind, QString use, QString prompt, QString picture = {},
                    std::vector<FieldChoice> choices = {})
{
    FormField f;
    f.kind = kind;
    f.use = std::move(use);
    f.prompt = std::move(prompt);
    f.picture = std::move(picture);
    f.choices = std::move(choices);
    return f;
}
}  // namespace

FormField entryField(QString use, QString prompt, QString picture)
{
    return makeField(FieldKind::Entry, std::move(use), std::move(prompt), std::move(picture));
}

FormField shownField(QString use, QString prompt, QString picture)
{
    return entryField(std::move(use), std::move(prompt), std::move(picture)).shownOnly();
}

FormField textField(QString use, QString prompt)
{
    return makeField(FieldKind::Text, std::move(use), std::move(prompt));
}

// The two choices carry no caption of their own: the first holds the value stored when ticked, the
// second the value when clear. Their order is what tells them apart.
FormField checkField(QString use, QString caption, QString ticked, QString clear)
{
    return makeField(FieldKind::Check, std::move(use), std::move(caption), {},
                     {{{}, std::move(ticked)}, {{}, std::move(clear)}});
}

FormField radioField(QString use, QString caption, std::vector<FieldChoice> choices)
{
    return makeField(FieldKind::Radio, std::move(use), std::move(caption), {}, std::move(choices));
}

FormField dropListField(QString use, QString prompt, std::vector<FieldChoice> choices)
{
    return makeField(FieldKind::DropList, std::move(use), std::move(prompt), {}, std::move(choices));
}

// --- calling a form ----------------------------------------------------------------

void openForm(const FormDeclaration& declaration, WindowContext& context, Request request, Continuation done)
{
    // The request travels in the context, not as an argument: open reads it from there and clears
    // it, so it must be set before either way of opening below.
    context.zahtevaOkna = request;
    // Shared ownership is required, as the controller's methods take weak_from_this to stay alive
    // through calls that may end the form.
    auto form = std::make_shared<FormController>(declaration, context);
    if (context.window) {
        showFormView(form, std::move(done));
        return;
    }
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        // Without this reference the form would be destroyed on return from here, though its
        // caller has not been answered yet. It is stored before open, because open may already
        // finish the form and look for it in this list.
        r.headless.push_back(form);
    }
    form->open(std::move(done));
}

WindowProcedure formProcedure(const FormDeclaration& declaration)
{
    // Holds the declaration by reference, so the declaration must outlive the procedure made from
    // it.
    return [&declaration](WindowContext& context, Request request, Continuation done) {
        openForm(declaration, context, request, std::move(done));
    };
}

// --- the controller ----------------------------------------------------------------

FormController::FormController(const FormDeclaration& declaration, WindowContext& context)
    : decl_(declaration), context_(context), required_(*this)
{
    // Either pointer may be null here; openFiles tests both and fails the opening then.
    file_ = context_.data().file(decl_.file);
    relations_ = context_.data().relations(decl_.file);
    // One bound entry for each declared field, in the declared order: the same index serves
    // fields_, hidden_, prompts_, disabled_ and marked_.
    for (const FormField& f : decl_.fields) {
        const FieldRef ref = FieldRef::resolve(context_.data(), f.use);
        // The firm's screens write decimals with a comma, whatever separator the picture names.
        fields_.push_back({ref.file, ref.name, Picture::parse(f.picture).withDecimalComma()});
    }
    hidden_.assign(fields_.size(), false);
    prompts_.assign(fields_.size(), std::nullopt);
    disabled_.assign(fields_.size(), false);
    marked_.assign(fields_.size(), false);
    buttonHidden_.assign(decl_.buttons.size(), false);
    // Kept inside the fields: with five fields a firstField of 9 becomes 4, and with no fields at
    // all the upper bound is max(0, -1), which gives 0.
    focus_ = std::clamp(decl_.firstField, 0, std::max(0, fieldCount() - 1));
}

FormController::~FormController()
{
    // A form still open here has not answered its caller. abandon does that now, though its own
    // keep-alive reference is empty, since the last owner has already gone.
    if (open_)
        abandon();  // its window went without closing it
    unregister(this);
    if (filesOpen_)
        closeFiles();
}

// Walks from the back, where the form opened last stands, and compares contexts by address, so
// forms of other contexts are passed over. Null when this context has none open.
FormController* FormController::topmost(const WindowContext& context)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    for (auto it = r.open.rbegin(); it != r.open.rend(); ++it)
        if (&(*it)->context_ == &context)
            return *it;
    return nullptr;
}

data::FileAccess* FormController::file(QStringView label) { return context_.data().file(label); }

// Any request other than insert, change or delete, None included, reads as viewing.
QString FormController::modeText() const
{
    switch (request_) {
    case Request::Insert: return decl_.modes.insert;
    case Request::Change: return decl_.modes.change;
    case Request::Delete: return decl_.modes.remove;
    default: return decl_.modes.view;
    }
}

// The declaration's own caption wins; failing that, the mode's text where the mode is shown in the
// title, else the fixed title.
QString FormController::windowTitle() const
{
    if (decl_.caption)
        return decl_.caption(*this);
    return decl_.modePlace == ModePlace::Title ? modeText() : decl_.title;
}

bool FormController::openFiles()
{
    if (!file_ || !relations_)
        return false;
    if (relations_->open() != data::Status::Ok)
        return false;
    // Set before the other files are tried: when one of them fails, the caller's finish still
    // closes the main file and those already put in others_.
    filesOpen_ = true;
    for (const QString& label : decl_.otherFiles) {
        data::FileRelations* other = context_.data().relations(label);
        if (!other || other->open() != data::Status::Ok)
            return false;
        // Only files that did open are kept, so closeFiles closes nothing that was never opened.
        others_.push_back(other);
    }
    return true;
}

// The other files close before the form's own. Afterwards the list is empty and the flag is off,
// so a second call does nothing.
void FormController::closeFiles()
{
    // Closing shows what a file could not complete; the form's answer stands.
    for (data::FileRelations* other : others_)
        (void)other->close();
    others_.clear();
    if (filesOpen_)
        (void)relations_->close();
    filesOpen_ = false;
}

void FormController::open(Continuation done)
{
    const auto keep = weak_from_this().lock();  // the continuation may release this form
    done_ = context_.answering(std::move(done));
    // Taken and cleared at once, so a window opened later from this form does not inherit the
    // request by accident.
    request_ = context_.zahtevaOkna;
    context_.zahtevaOkna = Request::None;
    context_.odzivOkna = Response::None;
    ProcedureScope scope(decl_.procedure, context_.window);
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        r.open.push_back(this);
    }
    open_ = true;
    // The context calls abandon when the window goes without an answer. finish gives the ticket
    // back, exactly once, by exchanging it for 0.
    ticket_ = context_.windowOpened([this] { abandon(); });
    // Judged before the files are opened and before the declaration's opening hook runs.
    if (decl_.viewOnly && (request_ == Request::Insert || request_ == Request::Change || request_ == Request::Delete)) {
        refuseRequest();
        return;
    }
    if (!openFiles()) {
        // On an insert the caller has reserved a record for this form, which must not stay behind
        // when the form cannot open.
        removeReserved();
        finish(Response::Cancelled);
        return;
    }
    if (decl_.opening)
        decl_.opening(*this);
    // Comes after the opening hook, so that hook runs for such a delete too, but before the lists
    // and the required-field checks, which serve only a form that is shown.
    if (request_ == Request::Delete && !decl_.opensForDelete) {
        deleteWithoutWindow();
        return;
    }
    if (request_ == Request::Insert && decl_.prime)
        decl_.prime(*this);
    // The mark that changed compares with. It is taken after prime, so proposed values of a new
    // record do not count as the user's changes and Cancel does not ask about them.
    copy_ = file_->record();
    registerRequired();
    openLists();
    refreshView();
}

void FormController::refuseRequest()
{
    const QString what = request_ == Request::Insert   ? QStringLiteral("insert")
                         : request_ == Request::Change ? QStringLiteral("update")
                                                       : QStringLiteral("delete");
    showMessage(QStringLiteral("Invalid Request"), QStringLiteral("This form cannot be used to %1 a record").arg(what),
                MessageIcon::Exclamation, {QStringLiteral("OK")}, 1, context_.window);
    removeReserved();  // a new record the caller reserved for it
    finish(Response::Cancelled);
}

void FormController::openLists()
{
    listDecls_.reserve(decl_.lists.size());  // the lists keep references to them
    for (const FormList& l : decl_.lists) {
        listDecls_.push_back(l.declare(*this));
        // Built on the element inside listDecls_, not on a temporary; growing that vector past its
        // reserve would leave earlier lists with dangling references.
        auto list = std::make_unique<ListController>(context_, listDecls_.back());
        // The form's record stays in its buffer: the lists of other files only read theirs.
        context_.zahtevaOkna = request_ == Request::View ? Request::View : Request::None;
        list->setPageSize(10);
        // A list that fails to open leaves a null in its place, so lists_ keeps the numbering of
        // decl_.lists. Users of lists_ must expect it, as closeLists does.
        if (list->open())
            lists_.push_back(std::move(list));
        else
            lists_.push_back(nullptr);
    }
    context_.zahtevaOkna = Request::None;
}

// Last opened, first closed. Nulls and lists already closed are passed over.
void FormController::closeLists()
{
    // Closed, not destroyed: the form's view still shows them until it goes.
    for (auto it = lists_.rbegin(); it != lists_.rend(); ++it)
        if (*it && !(*it)->isClosed())
            (*it)->close();
}

void FormController::okSelected()
{
    if (open_ && decl_.okSelected) {
        ProcedureScope scope(decl_.procedure, context_.window);
        decl_.okSelected(*this);
        refreshView();
    }
}

// With `checked` true the button's check is not run again, for a caller that has already had it
// pass through checkButton. A closed form and a hidden, disabled or unknown button are ignored.
void FormController::press(int button, bool checked)
{
    if (!open_ || button < 0 || button >= int(decl_.buttons.size()) || buttonHidden_[std::size_t(button)] ||
        !isButtonEnabled(button))
        return;
    // The check or the action may finish the form and release its last owner; this reference keeps
    // the object for the refreshView at the end.
    const auto keep = weak_from_this().lock();
    if (!checked && !checkButton(button))
        return;
    ProcedureScope scope(decl_.procedure, context_.window);
    if (decl_.buttons[std::size_t(button)].action)
        decl_.buttons[std::size_t(button)].action(*this);
    refreshView();
}

// Only a check that really ran can refuse: a closed form, an unknown or disabled button, or one
// with no check gives true.
bool FormController::checkButton(int button)
{
    if (!open_ || button < 0 || button >= int(decl_.buttons.size()) || !decl_.buttons[std::size_t(button)].check ||
        !isButtonEnabled(button))
        return true;
    const auto keep = weak_from_this().lock();
    ProcedureScope scope(decl_.procedure, context_.window);
    const bool passed = decl_.buttons[std::size_t(button)].check(*this) == ButtonCheck::Passes;
    refreshView();
    return passed;
}

// No rule declared means enabled. The index is not tested here, so callers test the range first,
// as press does by the order of its conditions.
bool FormController::isButtonEnabled(int button) const
{
    const FormButton& b = decl_.buttons[std::size_t(button)];
    return !b.enabled || b.enabled(*this);
}

void FormController::setButtonHidden(int button, bool hidden)
{
    buttonHidden_[std::size_t(button)] = hidden;
    refreshView();
}

// Runs one write, with the declaration's own step in place of `ownWrite` when it has one, and
// inside its `writing` hook when it has that. A reserved record's removal skips the step but still
// goes through the hook.
data::Status FormController::written(FormWrite what, const std::function<data::Status()>& ownWrite)
{
    // Cleared for each write, so a later reading of it speaks of this attempt and not of the one
    // before.
    stepRefused_ = false;
    const std::function<data::Status()> write =
        decl_.writeStep && what != FormWrite::CancelInsert ? [this, what] { return stepWritten(what); } : ownWrite;
    if (!decl_.writing)
        return write();
    // The value that remains if the hook never calls the write it is handed.
    data::Status status = data::Status::Refused;
    bool ran = false;
    const bool stands = decl_.writing(*this, what, [&] {
        ran = true;
        status = write();
        return status == data::Status::Ok;
    });
    // The write's own status counts only when the hook ran it and lets it stand. If the hook
    // rejects a write that gave Ok, the result is Refused; if the write gave Failed, Failed is
    // kept, so the callers can still ask about another try.
    if (stands && ran)
        return status;
    return ran && status != data::Status::Ok ? status : data::Status::Refused;
}

// Runs the declared step in one transaction: all of it is committed or none. On any other result
// than Ok the record buffer goes back to what it held before, so the user's entries are still
// there for the next OK.
data::Status FormController::stepWritten(FormWrite what)
{
    const data::FileAccess::SavedBuffer saved = file_->saveBuffer();
    data::Status status = data::Status::Failed;
    // While this is set, afterTransaction holds messages back, so no box waits for the user with
    // the transaction open.
    inStep_ = true;
    {
        // The inner block ends the transaction's life before the buffer is restored and the held
        // messages are shown.
        data::DataContext::Transaction tx(context_.data());
        if (!tx.ok()) {
            const data::FileError error = tx.error();
            // Name and error are captured by value, because the message is shown after the
            // transaction object has gone.
            afterTransaction([name = file_->name(), error] {
                data::showFileMessage(data::FileMessage::UpdateError, {name, error.errorText(), {}, {}});
            });
        } else {
            status = decl_.writeStep(*this, what);
            // A step that gave Ok has still failed if its commit fails; the status must say so, or
            // the form would close as completed.
            if (status == data::Status::Ok && !tx.commit()) {
                status = data::Status::Failed;
                const data::FileError error = tx.error();
                afterTransaction([name = file_->name(), error] {
                    data::showFileMessage(data::FileMessage::UpdateError, {name, error.errorText(), {}, {}});
                });
            } else if (status != data::Status::Ok) {
                tx.rollback();
            }
        }
    }
    // Cleared before the held messages run, so anything they in turn want to show appears at once
    // instead of joining a queue nobody empties.
    inStep_ = false;
    if (status != data::Status::Ok) {
        // Tells writeChange and deleteOnOk that the step failed, so that they return to the form
        // without offering to try again.
        stepRefused_ = true;
        file_->restoreBuffer(saved);
    }
    (void)std::exchange(afterTransaction_, {}).run();  // ending the program is the stop prompt's
    return status;
}

// Outside a step the message is shown at once, so code that may run in either place can call this
// without asking which.
void FormController::afterTransaction(std::function<void()> show)
{
    if (inStep_)
        afterTransaction_.add(std::move(show));
    else if (show)
        show();
}

void FormController::afterTransaction(const DeferredMessages& held)
{
    if (inStep_)
        afterTransaction_.append(held);
    else
        (void)held.run();
}

// The checker counts fields from 1: field 0 is registered as 1. controls, state, contents, clear
// and select use the same numbers and must change together with this.
void FormController::registerRequired()
{
    required_.Init(decl_.requiredTitle, decl_.requiredText);
    for (int i = 0; i < fieldCount(); ++i) {
        const FormField& f = field(i);
        if (f.required)
            required_.AddItem(i + 1, f.requiredPrompt.isEmpty() ? f.prompt : f.requiredPrompt, f.msg, f.tip,
                              f.requiredName);
    }
}

// --- fields ------------------------------------------------------------------------

int FormController::fieldIndex(QStringView use) const
{
    // Letter case is ignored and the first match wins when two fields share a name; -1 when none
    // has it.
    for (int i = 0; i < fieldCount(); ++i)
        if (field(i).use.compare(use, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A field bound to a file reads the record buffer directly, so it shows at once what a hook or a
// list has put there. Others are looked up in state_ by their declared name.
data::Value FormController::value(int index) const
{
    const Bound& b = fields_[std::size_t(index)];
    if (b.file)
        return b.file->record().value(b.name);
    return variable(field(index).use);
}

// A decimal comes back as text, since setVariable stores it so. A name never set gives an empty
// value.
data::Value FormController::variable(const QString& name) const
{
    const QVariant v = state_.value(name);
    if (v.typeId() == QMetaType::LongLong)
        return std::int64_t{v.toLongLong()};
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    return {};
}

QString FormController::text(int index) const
{
    const Bound& b = fields_[std::size_t(index)];
    const data::Value v = value(index);
    switch (b.picture.kind()) {
    case Picture::Kind::Number:
    case Picture::Kind::Pattern:
        // Text in a number or pattern field is formatted as text, without first being turned into
        // a number.
        if (std::holds_alternative<QString>(v))
            return b.picture.format(QStringView(std::get<QString>(v))).trimmed();
        return b.picture.format(asDecimal(v)).trimmed();
    case Picture::Kind::Date:
    case Picture::Kind::Time: return b.picture.format(static_cast<long long>(asDecimal(v).toInt64())).trimmed();
    // Only the right end is trimmed here, as leading spaces belong to the text; numbers and dates
    // above lose the padding on both sides.
    case Picture::Kind::Text: return trimmedRight(b.picture.format(QStringView(data::valueText(v))));
    case Picture::Kind::Invalid: break;
    }
    return data::valueText(v);
}

void FormController::setValue(int index, const data::Value& value)
{
    const Bound& b = fields_[std::size_t(index)];
    if (b.file) {
        b.file->record().set(b.name, value);
        return;
    }
    setVariable(field(index).use, value);
}

void FormController::setVariable(const QString& name, const data::Value& value)
{
    // The first use of a name creates the variable; there is no list of allowed names to catch a
    // misspelt one.
    QVariant& v = state_[name];
    if (const auto* whole = std::get_if<std::int64_t>(&value))
        v = qlonglong{*whole};
    else if (const auto* d = std::get_if<Decimal>(&value))
        v = QString::fromStdString(d->toString());
    else
        v = data::valueText(value);
}

// Besides storing the value it marks the field, so the change can be picked up later through
// takeMarkedChange. The mark is set before the refresh, so the view already finds it there.
void FormController::propose(int index, const data::Value& value)
{
    setValue(index, value);
    markChanged(index);
    refreshView();
}

// Reads typed text by the field's picture. On false nothing has been stored and the old value
// stands.
bool FormController::setText(int index, const QString& text)
{
    const Picture& picture = fields_[std::size_t(index)].picture;
    switch (picture.kind()) {
    case Picture::Kind::Number:
    case Picture::Kind::Pattern:
        if (const auto d = picture.deformatNumber(text)) {
            // A whole-number field takes only what it can hold: never a wrapped number.
            const Bound& b = fields_[std::size_t(index)];
            // Only a file's field has a declared layout to measure against; a variable takes the
            // number as it is.
            if (b.file) {
                const data::Record& r = b.file->record();
                const int slot = r.slotOf(b.name);
                if (slot >= 0) {
                    const std::optional<data::Value> held = r.layout().converted(slot, *d);
                    if (!held)
                        return false;
                    // Compares what the slot would hold with the whole part typed. 12.7 held as 12
                    // passes, since both sides are 12; were 70000 held as 4464, the two would
                    // differ and the entry would be refused.
                    if (const auto* whole = std::get_if<std::int64_t>(&*held);
                        whole && Decimal(static_cast<long long>(*whole)) != d->truncated(0))
                        return false;
                }
            }
            setValue(index, *d);
            return true;
        }
        return false;
    case Picture::Kind::Date:
        if (const auto d = picture.deformatDate(text)) {
            // Stored as a day number, not as text; text formats it again by the same picture.
            setValue(index, std::int64_t{*d});
            return true;
        }
        return false;
    case Picture::Kind::Time:
        if (const auto t = picture.deformatTime(text)) {
            setValue(index, std::int64_t{*t});
            return true;
        }
        return false;
    case Picture::Kind::Text:
    case Picture::Kind::Invalid: break;
    }
    setValue(index, text);
    return true;
}

// A day picked rather than typed. Where the field has a date picture or already holds a number the
// day number is stored; otherwise the day is written out as text and goes through setText, which
// may refuse it.
bool FormController::setDay(int index, DayNumber day)
{
    const Bound& b = fields_[std::size_t(index)];
    const data::Value v = value(index);
    if (b.picture.kind() == Picture::Kind::Date || std::holds_alternative<std::int64_t>(v) ||
        std::holds_alternative<Decimal>(v)) {
        setValue(index, std::int64_t{day});
        return true;
    }
    return setText(index, calendarPicture(b.picture).format(static_cast<long long>(day)));
}

bool FormController::accept(int index)
{
    // A field's check may end the form (a cancelled question): a form that nothing else
    // keeps stays until this call ends.
    const std::shared_ptr<FormController> self = weak_from_this().lock();
    const FormField& f = field(index);
    if (f.check) {
        ProcedureScope scope(decl_.procedure, context_.window);
        // Remembers how often the focus was moved. If the check moves it itself, the count differs
        // and its choice stands; otherwise the refused field gets the focus. A check that ended
        // the form gets neither.
        const int moves = moves_;
        if (!f.check(*this)) {
            if (open_ && moves_ == moves)
                focusRefused(index);
            return false;
        }
    }
    if (open_)
        refreshView();
    return true;
}

bool FormController::hasRecallCopy() const { return recallCopy(decl_.procedure).has_value(); }

bool FormController::recall(int index)
{
    const Bound& b = fields_[std::size_t(index)];
    // The recall copy is a record of the form's own file, so a field bound to another file or to a
    // variable has nothing in it to bring back.
    if (!field(index).recall || b.file != file_)
        return false;
    const auto copy = recallCopy(decl_.procedure);
    if (!copy)
        return false;
    setValue(index, copy->value(b.name));
    refreshView();
    return true;
}

void FormController::setHidden(int index, bool hidden)
{
    hidden_[std::size_t(index)] = hidden;
    refreshView();
}

void FormController::setPrompt(int index, const QString& prompt)
{
    prompts_[std::size_t(index)] = prompt;
    refreshView();
}

QString FormController::prompt(int index) const
{
    // An optional rather than a plain text: a prompt set to empty still replaces the declared one.
    const auto& set = prompts_[std::size_t(index)];
    return set ? *set : field(index).prompt;
}

void FormController::setDisabled(int index, bool disabled)
{
    disabled_[std::size_t(index)] = disabled;
    refreshView();
}

void FormController::markChanged(int index) { marked_[std::size_t(index)] = true; }

// Reading the mark clears it, so each proposed change is reported once.
bool FormController::takeMarkedChange(int index)
{
    const bool marked = marked_[std::size_t(index)];
    marked_[std::size_t(index)] = false;
    return marked;
}

bool FormController::isFieldButtonEnabled(int index) const
{
    const FormField& f = field(index);
    return open_ && f.button && (!f.button->enabled || f.button->enabled(*this));
}

// Without a view nothing reports back, so okSelected is called here directly and its hook runs in
// a headless form too.
void FormController::focusOk()
{
    ++moves_;
    focus_ = kOkFocus;
    onFieldButton_ = false;
    if (listener_.focus)
        listener_.focus(kOkFocus);  // the view reports back when the button takes the focus
    else
        okSelected();
}

// An index out of range is ignored and does not count as a move. As in focusOk, the field's
// selected hook runs by the view's report or, without a view, from here.
void FormController::setFocus(int index)
{
    if (index < 0 || index >= fieldCount())
        return;
    ++moves_;
    focus_ = index;
    onFieldButton_ = false;
    if (listener_.focus)
        listener_.focus(index);  // the view reports back when its control takes the focus
    else
        fieldSelected(index);
}

// Puts the focus back on a refused field through `place` rather than `focus`, and without a view
// does not run the selected hook. A passed-by field cannot keep the focus, so it takes the usual
// way through setFocus.
void FormController::focusRefused(int index)
{
    if (index < 0 || index >= fieldCount())
        return;
    if (field(index).passedBy) {
        setFocus(index);
        return;
    }
    ++moves_;
    focus_ = index;
    onFieldButton_ = false;
    if (listener_.place)
        listener_.place(index);
}

void FormController::focusFieldButton(int index)
{
    if (index < 0 || index >= fieldCount() || !isFieldButtonEnabled(index))
        return;
    ++moves_;
    focus_ = index;
    onFieldButton_ = true;
    if (listener_.button)
        listener_.button(index);
}

void FormController::focusCancel()
{
    ++moves_;
    focus_ = kCancelFocus;
    onFieldButton_ = false;
    if (listener_.place)
        listener_.place(kCancelFocus);
}

// Where the focus has arrived. It does not count as a move in moves_, except when a passed-by
// field sends it on.
void FormController::fieldSelected(int index)
{
    if (index < 0 || index >= fieldCount())
        return;
    focus_ = index;
    onFieldButton_ = false;
    if (field(index).passedBy) {
        passOn(index);
        return;
    }
    if (decl_.fieldSelected)
        decl_.fieldSelected(*this, index);
}

void FormController::passOn(int index)
{
    for (int next = index + 1; next < fieldCount(); ++next) {
        const FormField& f = field(next);
        // Hidden, disabled and passed-by fields are skipped, and read-only ones unless they are
        // tab stops. From field 2, with 3 hidden and 4 open, the focus goes to 4. The search runs
        // forward only, and past the last field it ends on OK.
        if (!f.passedBy && !(f.readOnly && !f.tabStop) && !isHidden(next) && !isDisabled(next)) {
            setFocus(next);
            return;
        }
    }
    focusOk();
}

void FormController::pressButton(int index)
{
    if (index < 0 || index >= fieldCount() || !isFieldButtonEnabled(index) || !field(index).button->press)
        return;  // a calendar button is its date field's (the view's)
    field(index).button->press(*this, index);
    refreshView();
}

// False until open has taken its copy, so a form that ended early never looks changed.
bool FormController::changed() const { return copy_ && !(file_->record() == *copy_); }

void FormController::refreshView()
{
    if (listener_.refresh)
        listener_.refresh();
}

// --- OK ----------------------------------------------------------------------------

void FormController::ok()
{
    const auto keep = weak_from_this().lock();
    if (!open_)
        return;
    ProcedureScope scope(decl_.procedure, context_.window);
    if (request_ != Request::Insert && request_ != Request::Change && request_ != Request::Delete) {
        finish(Response::Cancelled);  // a view saves nothing
        return;
    }
    // Stands before the delete branch, so a required field left empty stops a delete on OK as
    // well.
    if (required_.Check() != 0)
        return;
    if (request_ == Request::Delete) {
        deleteOnOk();
        return;
    }
    if (!acceptAll())
        return;
    // Runs after every field was accepted, so the hook sees the final entries and whatever the
    // checks filled in. On false it leaves the form open.
    if (decl_.beforeWrite && !decl_.beforeWrite(*this))
        return;
    if (decl_.unchangedCancels && request_ == Request::Change && !changed()) {
        finish(Response::Cancelled);
        return;
    }
    // Before the write on purpose: the entries can be recalled even if this write fails or the
    // record is replaced by another station's.
    saveRecallCopy();
    const bool written = request_ == Request::Insert ? writeInsert() : writeChange();
    if (!written)
        return;
    if (decl_.afterWrite)
        decl_.afterWrite(*this);
    finish(Response::Completed);
}

// Checks every field again in order, visited or not, and stops at the first refusal. The flag is
// on only during the round and is cleared on both ways out.
bool FormController::acceptAll()
{
    acceptingAll_ = true;
    for (int i = 0; i < fieldCount(); ++i)
        if (!accept(i)) {
            acceptingAll_ = false;
            return false;
        }
    acceptingAll_ = false;
    return true;
}

void FormController::saveRecallCopy()
{
    RecallCopies& r = recallCopies();
    std::lock_guard lock(r.mutex);
    r.records.insert_or_assign(decl_.procedure, file_->record());
}

bool FormController::writeInsert()
{
    if (written(FormWrite::Insert, [this] { return file_->insert(); }) == data::Status::Ok)
        return true;
    setFocus(0);  // the layer told why
    return false;
}

bool FormController::writeChange()
{
    // With nothing changed no write is made, but it counts as success, so ok still runs afterWrite
    // and answers Completed, unless unchangedCancels has ended the form earlier.
    if (!changed())
        return true;
    // The other station's record is shown; only a form with recall can bring back the
    // user's values, and only its message says so.
    const bool withRecall =
        std::any_of(decl_.fields.begin(), decl_.fields.end(), [](const FormField& f) { return f.recall; });
    const data::OnChanged onChanged =
        withRecall ? data::OnChanged::ShowTheirs : data::OnChanged::ShowTheirsWithoutRecall;
    // Goes round again only when the user answers yes; every other way through leaves the loop.
    for (;;) {
        const data::Status s = written(FormWrite::Change, [&] { return relations_->update(onChanged); });
        if (s == data::Status::Ok)
            return true;
        // Tested before the error code, so a failed step never brings up the question about saving
        // again. A record changed elsewhere is let through to the next test, which renews the
        // copy.
        if (stepRefused_ && s != data::Status::Changed) {
            refreshView();  // the step said why
            setFocus(0);
            return false;
        }
        if (s == data::Status::Changed) {
            // The buffer shows the other station's record; it is what the form now changes.
            copy_ = file_->record();
            refreshView();
            setFocus(0);
            return false;
        }
        const int code = file_->lastError().code;
        if (code == data::NoError || code == data::DuplicateKey) {
            // Refused by a rule, a key or a relation: the layer said why.
            refreshView();
            setFocus(0);
            return false;
        }
        // The lost connection was told already, in the program's words: so is the question.
        const int answer =
            code == data::ConnectionLost
                ? showMessage(QStringLiteral(" OPOZORILO"),
                              QStringLiteral(" Sprememb zapisa ni bilo mogoče shraniti: povezava s strežnikom podatkovne"
                                             " baze je prekinjena (napaka %1).|| Ko strežnik spet teče, jih lahko"
                                             " shranite znova.||Poskusim znova?")
                                  .arg(data::ConnectionLost),
                              MessageIcon::Question, {QStringLiteral("Da"), QStringLiteral("Ne"), QStringLiteral("Prekliči")},
                              3, context_.window)
                : askYesNoCancel(QStringLiteral("Record Update Error"),
                                 QStringLiteral("An error was experienced changing this record. Do you want to try "
                                                "to save again?"),
                                 context_.window);
        // No gives up the change and closes the form; Cancel, or a box that went away, leaves it
        // open with the entries still in it.
        switch (answer) {
        case Yes: continue;
        case No: finish(Response::Cancelled); return false;
        default: setFocus(0); return false;
        }
    }
}

void FormController::deleteWithoutWindow()
{
    bool deleted = false;
    // With hooks declared the question comes first and beforeDelete second, and either may stop
    // the delete. Without them the file layer asks for itself while removing, and no hook has to
    // run between question and write.
    if (decl_.beforeDelete || decl_.writing) {
        // Asked before the write begins: no question inside a transaction.
        if (!data::showFileMessage(data::FileMessage::ConfirmDelete, {file_->name(), {}, {}, {}}) ||
            (decl_.beforeDelete && !decl_.beforeDelete(*this))) {
            finish(Response::Cancelled);
            return;
        }
        // The user has confirmed already, so the layer is told not to ask a second time.
        deleted = written(FormWrite::Delete, [this] { return relations_->remove(data::Confirm::No); }) ==
                  data::Status::Ok;
    } else {
        deleted = relations_->remove(data::Confirm::Ask) == data::Status::Ok;
    }
    if (deleted && decl_.afterWrite)
        decl_.afterWrite(*this);
    finish(deleted ? Response::Completed : Response::Cancelled);
}

void FormController::deleteOnOk()
{
    saveRecallCopy();
    if (decl_.beforeDelete && !decl_.beforeDelete(*this)) {
        finish(Response::Cancelled);
        return;
    }
    for (;;) {
        // The form was the confirmation, so the layer does not ask; it also hands a failure back
        // as a status, so that the question about another try is put here.
        const data::Status s = written(FormWrite::Delete, [this] {
            return relations_->remove(data::Confirm::No, data::OnDeleteFailure::Return);
        });
        if (s == data::Status::Ok)
            break;
        if (stepRefused_) {
            refreshView();  // the step said why; the record is still there
            setFocus(decl_.firstField);
            return;
        }
        // Only Failed is worth another try. Refused, for example, would be refused again, so the
        // form closes as cancelled.
        if (s != data::Status::Failed) {
            finish(Response::Cancelled);  // refused by a relation, or gone: the layer said why
            return;
        }
        // Another try may get past it: the write failed, or others held the file.
        switch (askYesNoCancel(QStringLiteral("Record Delete Error"),
                               QStringLiteral("An error was experienced deleting this record. Do you want to try "
                                              "to delete it again?"),
                               context_.window)) {
        case Yes: continue;
        case No: finish(Response::Cancelled); return;
        default: setFocus(decl_.firstField); return;
        }
    }
    if (decl_.afterWrite)
        decl_.afterWrite(*this);
    finish(Response::Completed);
}

// --- cancel ------------------------------------------------------------------------

void FormController::cancel()
{
    const auto keep = weak_from_this().lock();
    if (!open_)
        return;
    ProcedureScope scope(decl_.procedure, context_.window);
    const bool editing = request_ == Request::Insert || request_ == Request::Change;
    if (editing && changed()) {
        switch (askYesNoCancel(QStringLiteral("Save Record"),
                               QStringLiteral("Do you want to save the changes to this record?"), context_.window)) {
        // Saving from here is a full OK with all its checks, so the form stays open if one of them
        // refuses.
        case Yes: ok(); return;
        case No: break;
        default: setFocus(decl_.firstField); return;
        }
    }
    if (!removeReserved())
        return;  // the reserved record is still there: the form stays open
    finish(Response::Cancelled);
}

// Ends the form without a question, as there is no window left to return to. The test of open_
// makes a second call do nothing, whether it comes from the context or from the destructor.
void FormController::abandon()
{
    const auto keep = weak_from_this().lock();
    if (!open_)
        return;
    ProcedureScope scope(decl_.procedure, context_.window);
    removeReserved();  // a failure is reported; the window is gone either way
    finish(Response::Cancelled);
}

// Only an insert has a reserved record; for other requests there is nothing to remove and that
// counts as success. False means the record is still there, and cancel then keeps the form open.
bool FormController::removeReserved()
{
    if (request_ != Request::Insert || !relations_)
        return true;
    return written(FormWrite::CancelInsert, [this] { return relations_->cancelReserved(); }) == data::Status::Ok;
}

void FormController::finish(Response response)
{
    response_ = response;
    context_.odzivOkna = response;
    if (ticket_)
        context_.windowClosed(std::exchange(ticket_, 0));
    required_.Kill();
    // Runs while the lists and files are still open and the response is already set, so the hook
    // can read the record and the outcome.
    if (decl_.closing)
        decl_.closing(*this);
    closeLists();
    closeFiles();
    // From here ok, cancel, press and abandon do nothing, so a late click or the closing window
    // cannot finish the form twice.
    open_ = false;
    unregister(this);
    std::shared_ptr<FormController> headless;  // released when this call ends
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        const auto at = std::find_if(r.headless.begin(), r.headless.end(),
                                     [this](const auto& form) { return form.get() == this; });
        if (at != r.headless.end()) {
            // Moved out before the erase, which would otherwise destroy this form in the middle of
            // its own call and with the lock held.
            headless = std::move(*at);
            r.headless.erase(at);
        }
    }
    // Taken out of the member first, since the view's closing or the continuation itself may
    // release the form. The caller is answered last, when files, lists and registry are already
    // settled and it may open the next form.
    Continuation done = std::move(done_);
    if (listener_.closed)
        listener_.closed(response);
    if (done)
        done(response);
}

// --- the required-field checker's view of the form -------------------------------

std::vector<ReqFldControl> FormController::controls() const
{
    std::vector<ReqFldControl> out;
    for (int i = 0; i < fieldCount(); ++i) {
        const FormField& f = field(i);
        ReqFldControl c;
        c.feq = i + 1;
        switch (f.kind) {
        case FieldKind::Entry: c.kind = ReqFldControlKind::Entry; break;
        case FieldKind::Check: c.kind = ReqFldControlKind::Other; break;
        case FieldKind::Radio: c.kind = ReqFldControlKind::OptionGroup; break;
        case FieldKind::DropList: c.kind = ReqFldControlKind::DropCombo; break;
        case FieldKind::Text: c.kind = ReqFldControlKind::MultiLineText; break;
        }
        const Picture::Kind pk = fields_[std::size_t(i)].picture.kind();
        // Dates, times and patterns count as numeric besides plain numbers, as their fields are
        // formatted from numbers.
        c.numeric = pk == Picture::Kind::Number || pk == Picture::Kind::Date || pk == Picture::Kind::Time ||
                    pk == Picture::Kind::Pattern;
        c.msg = f.msg;
        c.tip = f.tip;
        c.use = f.use;
        out.push_back(c);
    }
    return out;
}

ReqFldControlState FormController::state(int feq) const
{
    ReqFldControlState s;
    if (feq >= 1 && feq <= fieldCount()) {
        s.required = field(feq - 1).required;
        const FormField& f = field(feq - 1);
        // A read-only field normally counts as disabled for the checker; checkedWhenShown makes it
        // count as enabled, unless it was disabled at run time. A number outside the fields leaves
        // the state at its defaults.
        s.enabled = (!f.readOnly || f.checkedWhenShown) && !disabled_[std::size_t(feq - 1)];
        s.hidden = hidden_[std::size_t(feq - 1)];
        s.visible = !s.hidden;
    }
    return s;
}

// The raw value's text, not the formatted one: a day appears as its number, not as a written date.
QString FormController::contents(int feq) const
{
    return feq >= 1 && feq <= fieldCount() ? data::valueText(value(feq - 1)) : QString();
}

void FormController::clear(int feq)
{
    if (feq >= 1 && feq <= fieldCount())
        setValue(feq - 1, QString());
}

// Turns the checker's number back into an index, so 1 means field 0; focusRefused ignores what
// falls outside the fields.
void FormController::select(int feq) { focusRefused(feq - 1); }

}  // namespace platform::ui
