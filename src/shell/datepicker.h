#pragma once
// The month calendar from which two windows pick a date by clicking its day.
//
// IzbiraDatuma is the calendar's state, driven by keys, spins and clicks (tests
// drive it directly); IzbiraDatumaDialog shows it; openIzbiraDatuma opens the dialog
// for a window and hands back the chosen day number when it closes.

#include <QDialog>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>

#include "platform/core/dates.h"
#include "platform/ui/datefield.h"

class QPushButton;
class QSpinBox;

namespace shell {

class IzbiraDatuma {
public:
    static constexpr int kCells = 37;  // rows of seven from Sunday; a 31-day month from Saturday fills them all

    // Opens on the month of `start`, or of `todayValue` when `start` is 0.
    explicit IzbiraDatuma(platform::DayNumber start, platform::DayNumber todayValue = platform::today());

    // The window the "Date Out Of Range" messages belong to.
    void setMessageParent(QWidget* parent) { messageParent_ = parent; }

    int month() const { return month_; }
    int year() const { return year_; }
    // The month's English name and the year: "March 2024".
    QString title() const;
    // Each cell's day of the month, 0 for a blank cell.
    const std::array<int, kCells>& cells() const { return cells_; }
    // The cell holding the start date's day; -1 when the shown month is shorter.
    int markedCell() const { return marked_; }

    // Esc returns the start date; PgUp/PgDn show the previous/next year; Left or Up
    // the previous month, Right or Down the next. False for other keys.
    bool pressKey(int key);
    void rightClick();          // as Esc
    void setMonth(int month);   // the month spin: 0 and 13 step into the years around
    void setYear(int year);     // the year spin
    // A cell with a day returns that day of the shown month; a blank cell does nothing.
    void clickCell(int cell);

    bool finished() const { return finished_; }
    // The chosen date; 0 until one is chosen (closing the window otherwise returns 0).
    platform::DayNumber result() const { return result_; }

private:
    void show(int year, int month);
    void finish(platform::DayNumber day);

    platform::DayNumber start_;
    int month_ = 1;
    int year_ = 0;
    std::array<int, kCells> cells_{};
    int marked_ = -1;
    QPointer<QWidget> messageParent_;
    bool finished_ = false;
    platform::DayNumber result_ = platform::kNoDate;
};

class IzbiraDatumaDialog : public QDialog {
    Q_OBJECT
public:
    explicit IzbiraDatumaDialog(platform::DayNumber start, QWidget* parent = nullptr);
    const IzbiraDatuma& calendar() const { return calendar_; }

protected:
    // The calendar's keys work whichever control has the focus.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void refresh();
    void finishIfDone();

    IzbiraDatuma calendar_;
    QSpinBox* month_ = nullptr;
    QSpinBox* year_ = nullptr;
    std::array<QPushButton*, IzbiraDatuma::kCells> cells_{};
};

// Opens the calendar for `caller`'s window (blocking only that window) and returns at
// once; `done` gets the chosen day number (0 when the window was closed without a
// choice). It is not called when the caller's window closes first.
void openIzbiraDatuma(QWidget* caller, platform::DayNumber start, std::function<void(platform::DayNumber)> done);

// The calendar as a date field's button opens it (platform::ui::DateField): on today's
// month whatever the field holds; a day clicked gives that day, Esc (or the right mouse
// button) today, closing it otherwise nothing.
platform::ui::DayCalendar izbiraDatumaFromToday();

}  // namespace shell
