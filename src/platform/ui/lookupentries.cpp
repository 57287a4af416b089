/*
 * Turns typing, arrow keys and button clicks on line edits into calls on a LookupField, then runs
 * the window's `looked` callback so that it shows the result. An entry ties a line edit to a
 * function that gives its lookup; key presses, finished edits and clicks find the entry by the
 * edit's address, so a field has to come from addName before a button or a code field can work
 * with it. Pickers open through callPicker, which blocks the window and returns the focus.
 * LookupSet holds a group of lookups without widgets, either all open or none.
 */
#include "platform/ui/lookupentries.h"

#include <algorithm>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "platform/core/text.h"
#include "platform/ui/pickerhandback.h"
#include "platform/ui/windowconventions.h"

namespace platform::ui {

namespace {
constexpr int kNameWidth = 40;  // characters a name field shows at least
}  // namespace

// --- LookupSet ------------------------------------------------------------------------------

bool LookupSet::open(std::initializer_list<const LookupDeclaration*> declarations)
{
    // A second open replaces the earlier fields; references taken from operator[] before it are
    // then dangling.
    close();
    bool opened = true;
    for (const LookupDeclaration* declaration : declarations) {
        fields_.push_back(std::make_unique<LookupField>(*declaration, context_));
        opened = opened && fields_.back()->codeList() && fields_.back()->codeList()->isOpen();
    }
    // One code list that is missing or not open drops the whole set, so isOpen() never stands for
    // a partial one.
    if (!opened)
        close();
    return opened;
}

void LookupSet::close()
{
    // The last opened first.
    while (!fields_.empty())
        fields_.pop_back();
}

QString LookupSet::name(std::size_t i) const { return isOpen() ? clipped(fields_[i]->name()) : QString(); }

// A closed set gives an empty name, so it beeps and returns false as well.
bool LookupSet::named(std::size_t i)
{
    if (!name(i).isEmpty())
        return true;
    ++beeps_;
    QApplication::beep();
    return false;
}

// --- LookupEntries --------------------------------------------------------------------------

LookupEntries::LookupEntries(QWidget& window, std::function<void()> looked)
    : QObject(&window), window_(window), looked_(std::move(looked))
{
}

// The lookup is asked for at the time of use, not kept, so the LookupField behind it may be
// replaced between two uses.
QLineEdit* LookupEntries::addName(const QString& objectName, std::function<LookupField&()> lookup,
                                  std::function<bool()> pickable, SeveralNames several)
{
    auto* name = new QLineEdit(&window_);
    name->setObjectName(objectName);
    name->setToolTip(LookupField::kNameArrowsTip);
    name->setStatusTip(LookupField::kNameTip);
    name->setMinimumWidth(kNameWidth * name->fontMetrics().averageCharWidth());
    name->installEventFilter(this);
    entries_.push_back({name, std::move(lookup), std::move(pickable), several});
    connect(name, &QLineEdit::editingFinished, this, [this, name] {
        // Enter and the later loss of focus both emit editingFinished, and only typing sets the
        // modified flag: clearing it before the lookup makes one typed text count once.
        if (!name->isModified())
            return;
        name->setModified(false);
        const Entry* entry = entryOf(name);
        if (!entry)
            return;
        if (entry->several == SeveralNames::TakeFirst) {
            entry->lookup().typeName(name->text());
            looked_();
            return;
        }
        const TypedName typed = entry->lookup().lookUpName(name->text());
        // `entry` points into entries_ and is used again below, so `looked` must not add name
        // fields.
        looked_();  // the first shows while the picker is open
        if (typed == TypedName::Several)
            pick(*entry, true);
    });
    return name;
}

QPushButton* LookupEntries::addButton(QLineEdit* name)
{
    auto* button = new QPushButton(QStringLiteral("..."), &window_);
    button->setToolTip(LookupField::kButtonTip);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    // As narrow as the other "..." buttons beside the fields.
    button->setMaximumWidth(button->fontMetrics().horizontalAdvance(button->text()) +
                            4 * button->fontMetrics().averageCharWidth());
    connect(button, &QPushButton::clicked, this, [this, name] {
        if (const Entry* entry = entryOf(name))
            pick(*entry);
    });
    return button;
}

void LookupEntries::setEnterMovesOn()
{
    setEnter([this] {
        if (QWidget* from = window_.focusWidget())
            (void)moveFocusOn(*from);
    });
}

// `name` must come from addName, whose editingFinished handler does the lookup. setText resets the
// modified flag, so it is set again before the signal; without it the handler would return at
// once.
void LookupEntries::takeNamesTypedIn(QLineEdit* code, QLineEdit* name)
{
    code->installEventFilter(new NameTypedInCode(code, [name = QPointer<QLineEdit>(name)](const QString& typed) {
        if (!name)
            return;
        name->setText(typed);
        name->setModified(true);
        emit name->editingFinished();
    }));
}

const LookupEntries::Entry* LookupEntries::entryOf(const QObject* name) const
{
    for (const Entry& entry : entries_)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

void LookupEntries::pick(const Entry& entry, bool onCurrent)
{
    if (entry.pickable && !entry.pickable())
        return;
    // By the button or Alt+Down the focus comes back to the name picked; after a name
    // typed and left, a pick goes on where the focus was going, a cancel comes back to
    // the name, to be typed again.
    HandBack back{.picked = FocusBack::on(entry.name), .cancelled = FocusBack::on(entry.name)};
    if (onCurrent) {
        // Read before callPicker disables the window, which takes the focus away. Tab or a click
        // has already moved it to the next control; after Enter it is still on the name, so the
        // control after the name is used.
        QWidget* going = QApplication::focusWidget();
        back.picked = going && going != entry.name && window_.isAncestorOf(going) ? FocusBack::on(going)
                                                                                 : FocusBack::after(entry.name);
    }
    LookupField* lookup = &entry.lookup();
    callPicker(
        *entry.name, back,
        [lookup, onCurrent](Continuation picked) {
            onCurrent ? lookup->pickOnCurrent(std::move(picked)) : lookup->pick(std::move(picked));
        },
        [self = QPointer<LookupEntries>(this)](Response) {
            if (self)
                self->looked_();
        });
}

bool LookupEntries::eventFilter(QObject* watched, QEvent* event)
{
    const Entry* entry = event->type() == QEvent::KeyPress ? entryOf(watched) : nullptr;
    if (!entry)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Tested before the plain arrows, or Alt+Down would step to the next record.
    if (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier)) {
        pick(*entry);
        return true;
    }
    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
        LookupField& lookup = entry->lookup();
        key->key() == Qt::Key_Up ? lookup.stepPrevious() : lookup.stepNext();
        looked_();
        return true;
    }
    // The line edit never sees this Enter, so a typed name is looked up when enter_ moves the
    // focus away. Without enter_ the key reaches the edit, which finishes the edit itself.
    if (enter_ && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        enter_();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// --- NameTypedInCode ------------------------------------------------------------------------

NameTypedInCode::NameTypedInCode(QLineEdit* code, std::function<void(const QString&)> lookUp)
    : QObject(code), code_(code), lookUp_(std::move(lookUp))
{
}

bool NameTypedInCode::eventFilter(QObject* watched, QEvent* event)
{
    bool leaving = event->type() == QEvent::FocusOut;
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        leaving = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab;
    }
    if (watched == code_ && leaving) {
        const QString typed = code_->text().trimmed();
        // One letter is enough: "Slo" or "A12" goes to the name, "123" stays as a code.
        if (std::any_of(typed.begin(), typed.end(), [](QChar c) { return c.isLetter(); })) {
            // Tab brings a key press and then a focus loss; the cleared field keeps the second
            // from handing over the text again.
            code_->clear();
            // Waits until the current key or focus event is done, so that the lookup, which may
            // open a picker, sees where the focus went.
            QTimer::singleShot(0, this, [this, typed] { lookUp_(typed); });
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace platform::ui
