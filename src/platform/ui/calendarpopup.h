#pragma once
// The calendar pop-up "Koledar" of date fields (F6) and of the "Koledar" buttons
// beside them: it starts from the text of the field, lets the user browse by day,
// month and year, and gives back the chosen date as text in the field's picture.
//
// CalendarPopup is the pop-up's state, driven by keys and clicks (tests drive it
// directly); CalendarPopupDialog shows it; openCalendarPopup opens the dialog for a
// window and hands back the result when it closes.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringView>

#include <array>
#include <functional>

#include "platform/core/dates.h"
#include "platform/core/picture.h"

class QLabel;
class QPushButton;

namespace platform::ui {

// The years that the calendars show.
constexpr int kCalendarFirstYear = 1801;
constexpr int kCalendarLastYear = 2099;

// The picture of the calendar's text for a field: the field's own date picture, or
// "@D06." (day.month.four-digit year) for a field shown otherwise.
Picture calendarPicture(const Picture& fieldPicture);

// True for a year the calendars show. For any other year shows "Date Out Of Range"
// ("You cannot use the calendar for|dates before the year 1801", or after the year
// 2099) through the message service, belonging to `messageParent`, and returns false.
bool checkCalendarYear(int year, QWidget* messageParent);

class CalendarPopup {
public:
    static constexpr int kCells = 42;  // six weeks, Monday to Sunday
    static inline const QString kTitle = QStringLiteral("Koledar");

    // Starts on the date that `startText` holds in `picture` (a picture that is not a
    // date picture is taken as "@D06.", day.month.four-digit year); text that is no
    // date starts on `todayValue`, a date outside the calendar's years on its nearest
    // day within them.
    CalendarPopup(QStringView startText, const Picture& picture, DayNumber todayValue = today());

    // The window the range message belongs to.
    void setMessageParent(QWidget* parent) { messageParent_ = parent; }

    const QString& title() const { return kTitle; }
    DayNumber selected() const { return selected_; }
    int year() const { return yearOf(selected_); }
    int month() const { return monthOf(selected_); }
    // The shown month's days in their cells (week rows from Monday), 0 for a blank cell.
    std::array<int, kCells> cells() const;
    // The cell of the selected day.
    int selectedCell() const;

    // Moves the selection; a month or year move keeps the day (or the month's last
    // day when it is shorter). Leaving the calendar's years shows the range message
    // and stops on the first or last day of the range.
    void moveDays(int days);
    void moveMonths(int months);
    void showMonth(int year, int month);  // the month and year chosen directly

    // Keys: Left/Right a day, Up/Down a week, PgUp/PgDn a month, Ctrl+PgUp/PgDn a year,
    // Home today, Enter chooses the selected day, Esc cancels. False for other keys.
    bool pressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // A click on a cell: a cell with a day chooses it; a blank cell does nothing.
    void clickCell(int cell);
    void cancel();

    bool finished() const { return finished_; }
    // The chosen date in the picture; empty when cancelled (or not yet chosen).
    QString result() const { return result_; }

private:
    void select(DayNumber day);
    void choose(DayNumber day);

    Picture picture_;
    DayNumber today_;
    DayNumber selected_ = kNoDate;
    QPointer<QWidget> messageParent_;
    bool finished_ = false;
    QString result_;
};

class CalendarPopupDialog : public QDialog {
    Q_OBJECT
public:
    CalendarPopupDialog(QStringView startText, const Picture& picture, QWidget* parent = nullptr);
    const CalendarPopup& popup() const { return popup_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void finishIfDone();

    CalendarPopup popup_;
    QLabel* heading_ = nullptr;
    std::array<QPushButton*, CalendarPopup::kCells> cells_{};
};

// Opens the calendar for `caller`'s window (blocking only that window) and returns at
// once; `done` gets the chosen date's text, empty when the user cancelled. It is not
// called when the caller's window closes first.
void openCalendarPopup(QWidget* caller, const QString& startText, const Picture& picture,
                       std::function<void(const QString&)> done);

}  // namespace platform::ui
