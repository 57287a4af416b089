/*
 * Couples a line edit with a calendar: F6 or a click on the button opens one, and the chosen date
 * comes back through take(), which writes it into the entry. takesDates() guards the whole path;
 * it is asked when a calendar opens and again when the answer arrives, as the entry may have been
 * disabled meanwhile. The field is a child of its entry and filters its events, which also keeps
 * the button's enabled state in step.
 */
#include "platform/ui/datefield.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QToolButton>

#include "platform/ui/calendarpopup.h"
#include "platform/ui/entrywidth.h"

namespace platform::ui {

namespace {
const QString kDateFieldObject = QStringLiteral("dateField");
}  // namespace

QToolButton* DateField::makeButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(QStringLiteral("..."));
    button->setToolTip(CalendarPopup::kTitle);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

DateField* DateField::attach(QLineEdit& entry, const Picture& picture, QAbstractButton* button)
{
    // A second attach returns the first field as it is; the new picture and button are ignored.
    if (DateField* existing = of(&entry))
        return existing;
    if (shownCharacters(entry) == 0)  // as wide as its date, unless its window said otherwise
        showPicture(entry, picture);
    return new DateField(entry, picture, button);
}

DateField* DateField::of(const QLineEdit* entry)
{
    return entry ? entry->findChild<DateField*>(kDateFieldObject, Qt::FindDirectChildrenOnly) : nullptr;
}

DateField::DateField(QLineEdit& entry, const Picture& picture, QAbstractButton* button)
    : QObject(&entry), entry_(&entry), picture_(calendarPicture(picture)), button_(button)
{
    setObjectName(kDateFieldObject);
    entry.installEventFilter(this);
    if (!button)
        return;
    button->setEnabled(takesDates());
    connect(button, &QAbstractButton::clicked, this, [this] {
        if (!takesDates())
            return;
        entry_->setFocus(Qt::OtherFocusReason);
        openButtonCalendar();
    });
}

QLineEdit* DateField::entry() const { return entry_; }

bool DateField::takesDates() const
{
    return entry_ && entry_->isEnabled() && !entry_->isReadOnly() && (!condition_ || condition_());
}

void DateField::setCondition(std::function<bool()> condition)
{
    condition_ = std::move(condition);
    showState();
}

void DateField::showState()
{
    if (button_)
        button_->setEnabled(takesDates());
}

QAbstractButton* DateField::button() const { return button_; }

QWidget* DateField::caller() const
{
    QWidget* w = entry_;
    // Stops at the first widget that is a window or sits directly in a QMdiSubWindow. For an entry
    // in a group box on a workspace form this gives the form, not the main window.
    while (w && !w->isWindow() && w->parentWidget() && !qobject_cast<QMdiSubWindow*>(w->parentWidget()))
        w = w->parentWidget();
    return w;
}

void DateField::openPopUp()
{
    if (!takesDates())
        return;
    // The answer comes after this call has returned, perhaps when the entry and this field are
    // gone, hence the guarded pointer.
    openCalendarPopup(caller(), entry_->text(), picture_, [self = QPointer<DateField>(this)](const QString& chosen) {
        if (self && !chosen.isEmpty())
            self->take(chosen);
    });
}

void DateField::openButtonCalendar()
{
    if (!takesDates())
        return;
    if (!buttonCalendar_) {
        openPopUp();
        return;
    }
    // Empty or unreadable text becomes kNoDate, so the calendar still opens.
    const DayNumber day = picture_.deformatDate(entry_->text()).value_or(kNoDate);
    buttonCalendar_(caller(), day, [self = QPointer<DateField>(this)](DayNumber chosen) {
        if (self && chosen != kNoDate)
            self->take(self->picture_.format(static_cast<long long>(chosen)).trimmed());
    });
}

void DateField::take(const QString& text)
{
    if (!takesDates())
        return;
    // The order matters: setText() clears the modified flag, so the flag is set after it, and
    // handlers of editingFinished then see a changed entry. setText() does not emit
    // editingFinished itself.
    entry_->setText(text);
    entry_->setModified(true);
    emit entry_->editingFinished();
}

bool DateField::eventFilter(QObject* watched, QEvent* event)
{
    // The entry's events only while it is a line edit: ~QWidget still sends some (the
    // focus leaving it) after ~QLineEdit has run, and the pointer kept to it must not be
    // read as a line edit then. qobject_cast asks the object what it is now.
    const auto* entry = qobject_cast<const QLineEdit*>(watched);
    if (entry && entry == entry_) {
        if (event->type() == QEvent::EnabledChange || event->type() == QEvent::ReadOnlyChange)
            showState();
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // F6 with Shift, Ctrl or Alt goes on to the entry; plain F6 is consumed even when no
            // calendar opens.
            if (key->key() == Qt::Key_F6 && key->modifiers() == Qt::NoModifier) {
                openPopUp();  // nothing on a read-only field
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace platform::ui
