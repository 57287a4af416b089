#pragma once
// A date field of a window: its entry, in the field's date picture, and the calendar
// button beside it. Every window's date fields work alike:
// - F6 in the entry opens the calendar pop-up "Koledar" on the entry's text;
// - the button opens the field's calendar: the same pop-up, unless the window gives its
//   button another calendar (setButtonCalendar: the month calendar of the program's own
//   that some windows open, from the day they choose);
// - a chosen date becomes the entry's text, marked as changed, and the entry's
//   editingFinished follows as after typing, so the window's checks of the field run;
//   a calendar closed without a choice leaves the field as it was (a calendar that
//   answers a day when cancelled, the month calendar's Esc, gives that day);
// - the button is enabled only while its entry is enabled and not read-only; neither F6
//   nor the button opens a calendar on, or writes into, a read-only or disabled entry.
//
//     auto* date = new QLineEdit;
//     DateField::attach(*date, Picture::parse(u"@D06."), DateField::makeButton());

#include <functional>

#include <QObject>
#include <QPointer>
#include <QString>

#include "platform/core/dates.h"
#include "platform/core/picture.h"

class QAbstractButton;
class QLineEdit;
class QToolButton;
class QWidget;

namespace platform::ui {

// A calendar that a date field's button opens over `caller`'s window, from the day the
// field holds (kNoDate when it holds none); `done` gets the day chosen, kNoDate when
// none was.
using DayCalendar = std::function<void(QWidget* caller, DayNumber fieldDay, std::function<void(DayNumber)> done)>;

class DateField : public QObject {
    Q_OBJECT

public:
    // The button a date field makes for its window to place: "..." with the tip
    // "Koledar", passed over by the focus.
    static QToolButton* makeButton(QWidget* parent = nullptr);

    // The entry becomes a date field (the field is its child); `button` (nullptr: F6
    // alone) opens its calendar.
    static DateField* attach(QLineEdit& entry, const Picture& picture, QAbstractButton* button = nullptr);
    // The date field of an entry; nullptr for an entry that is none.
    static DateField* of(const QLineEdit* entry);

    QLineEdit* entry() const;
    QAbstractButton* button() const;
    const Picture& picture() const { return picture_; }
    // The button opens `calendar` in place of the pop-up.
    void setButtonCalendar(DayCalendar calendar) { buttonCalendar_ = std::move(calendar); }
    // What the window adds to the entry's taking dates (a form open for view takes none);
    // the window calls showState() when that changes.
    void setCondition(std::function<bool()> condition);

    // Whether the entry takes a date from a calendar: enabled, not read-only, and as the
    // window's condition says.
    bool takesDates() const;
    // The button enabled as the entry takes dates.
    void showState();
    // F6: the pop-up on the entry's text.
    void openPopUp();
    // The button: its calendar.
    void openButtonCalendar();
    // A chosen date's text into the entry, as if typed and left.
    void take(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DateField(QLineEdit& entry, const Picture& picture, QAbstractButton* button);
    // The window the calendars belong to: the entry's dialog, or its workspace child.
    QWidget* caller() const;

    QPointer<QLineEdit> entry_;
    Picture picture_;
    QPointer<QAbstractButton> button_;
    DayCalendar buttonCalendar_;
    std::function<bool()> condition_;
};

}  // namespace platform::ui
