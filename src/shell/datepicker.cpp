/*
 * Keeps the calendar's state in one object and its widgets in another. Spins, keys and clicks go
 * to the state object first; refresh() then copies the state back to the controls, and
 * finishIfDone() closes the dialog once a date is set. Month and year change only through show(),
 * which lays the cells out anew. A finished calendar ignores further input, so the first date
 * chosen stands.
 */
#include "shell/datepicker.h"

#include "platform/services/qtmessageservice.h"
#include "platform/ui/calendarpopup.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>

namespace shell {

using namespace platform;
using platform::ui::checkCalendarYear;
using platform::ui::kCalendarFirstYear;
using platform::ui::kCalendarLastYear;

IzbiraDatuma::IzbiraDatuma(DayNumber start, DayNumber todayValue)
    : start_(start == kNoDate ? todayValue : start)
{
    // show() reads start_ to place the mark, so start_ must be set first. Without a start date it
    // is today, which Esc then returns.
    show(yearOf(start_), monthOf(start_));
}

QString IzbiraDatuma::title() const
{
    static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    return QString::fromLatin1(kMonths[month_ - 1]) + u' ' + QString::number(year_);
}

void IzbiraDatuma::show(int year, int month)
{
    if (month > 12) {
        month = 1;
        ++year;
    } else if (month < 1) {
        month = 12;
        --year;
    }
    // A refused year is pulled back to the nearer end of the range while the wrapped month stays.
    if (!checkCalendarYear(year, messageParent_))
        year = std::clamp(year, kCalendarFirstYear, kCalendarLastYear);
    year_ = year;
    month_ = month;

    cells_.fill(0);
    // Weekdays count from Sunday as 0. March 2024 begins on a Friday, so first is 5, day 1 lands
    // in cell 5 and day 31 in cell 35.
    const int first = weekday(dayFromCivil(year, month, 1));
    const int days = daysInMonth(year, month);
    for (int day = 1; day <= days; ++day)
        cells_[first + day - 1] = day;
    // The mark follows the day number into whichever month is shown: a start on 31 January marks
    // 31 March and nothing in April.
    const int startDay = dayOf(start_);
    marked_ = startDay <= days ? first + startDay - 1 : -1;
}

bool IzbiraDatuma::pressKey(int key)
{
    if (finished_)
        return false;
    switch (key) {
    case Qt::Key_Escape: finish(start_); break;
    case Qt::Key_PageUp: show(year_ - 1, month_); break;
    case Qt::Key_PageDown: show(year_ + 1, month_); break;
    case Qt::Key_Left:
    case Qt::Key_Up: show(year_, month_ - 1); break;
    case Qt::Key_Right:
    case Qt::Key_Down: show(year_, month_ + 1); break;
    default: return false;
    }
    return true;
}

void IzbiraDatuma::rightClick()
{
    pressKey(Qt::Key_Escape);
}

void IzbiraDatuma::setMonth(int month)
{
    if (!finished_)
        show(year_, month);
}

void IzbiraDatuma::setYear(int year)
{
    if (!finished_)
        show(year, month_);
}

void IzbiraDatuma::clickCell(int cell)
{
    if (finished_ || cell < 0 || cell >= kCells || cells_[cell] == 0)
        return;
    finish(dayFromCivil(year_, month_, cells_[cell]));
}

void IzbiraDatuma::finish(DayNumber day)
{
    result_ = day;
    finished_ = true;
}

IzbiraDatumaDialog::IzbiraDatumaDialog(DayNumber start, QWidget* parent) : QDialog(parent), calendar_(start)
{
    calendar_.setMessageParent(this);
    auto* layout = new QGridLayout(this);

    const auto spin = [this, layout](const QString& label, int column, int minimum, int maximum) {
        layout->addWidget(new QLabel(label), 0, column, 1, 2);
        auto* box = new QSpinBox;
        box->setRange(minimum, maximum);
        box->setKeyboardTracking(false);  // a typed year counts when it is complete
        // Without the filter a focused spin box would handle Up itself and raise its value, while
        // the calendar's Up goes a month back.
        box->installEventFilter(this);
        layout->addWidget(box, 1, column, 1, 2);
        return box;
    };
    // One step beyond each end, so that stepping there wraps the month or shows the
    // range message.
    month_ = spin(QStringLiteral("Month"), 0, 0, 13);
    year_ = spin(QStringLiteral("Year"), 3, kCalendarFirstYear - 1, kCalendarLastYear + 1);
    // Connected once both boxes exist, because refresh() writes to both. Stepping from December
    // 2024 to 13 makes show() wrap to January 2025, and refresh() then puts 1 and 2025 in the
    // boxes.
    connect(month_, &QSpinBox::valueChanged, this, [this](int month) {
        calendar_.setMonth(month);
        refresh();
    });
    connect(year_, &QSpinBox::valueChanged, this, [this](int year) {
        calendar_.setYear(year);
        refresh();
    });

    const char* const headings[] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
    for (int column = 0; column < 7; ++column)
        layout->addWidget(new QLabel(QString::fromLatin1(headings[column])), 2, column, Qt::AlignCenter);
    for (int cell = 0; cell < IzbiraDatuma::kCells; ++cell) {
        auto* button = new QPushButton;
        button->setFlat(true);
        button->setCheckable(true);  // the marked cell is shown checked
        button->setFocusPolicy(Qt::NoFocus);
        // Otherwise Enter in a spin box could click a day button.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, cell] {
            calendar_.clickCell(cell);
            // A click toggles the checkable button, so the mark has to be set again even when the
            // cell was blank.
            refresh();
            finishIfDone();
        });
        layout->addWidget(button, 3 + cell / 7, cell % 7);
        cells_[cell] = button;
    }
    refresh();
}

void IzbiraDatumaDialog::refresh()
{
    setWindowTitle(calendar_.title());
    {
        // Unblocked, setValue() would send valueChanged back into the calendar and call refresh()
        // again from within itself.
        const QSignalBlocker monthBlocker(month_);
        const QSignalBlocker yearBlocker(year_);
        month_->setValue(calendar_.month());
        year_->setValue(calendar_.year());
    }
    const auto& days = calendar_.cells();
    for (int cell = 0; cell < IzbiraDatuma::kCells; ++cell) {
        cells_[cell]->setText(days[cell] ? QString::number(days[cell]) : QString());
        cells_[cell]->setChecked(cell == calendar_.markedCell());
    }
}

void IzbiraDatumaDialog::finishIfDone()
{
    if (calendar_.finished())
        accept();
}

bool IzbiraDatumaDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Keys the calendar refuses, such as digits, go on to the spin box, so a year can still be
    // typed.
    if (event->type() == QEvent::KeyPress && calendar_.pressKey(static_cast<QKeyEvent*>(event)->key())) {
        refresh();
        finishIfDone();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void IzbiraDatumaDialog::keyPressEvent(QKeyEvent* event)
{
    // The calendar gets the key before QDialog, whose own Esc handling would reject the dialog and
    // leave the result at 0.
    if (!calendar_.pressKey(event->key())) {
        QDialog::keyPressEvent(event);
        return;
    }
    refresh();
    finishIfDone();
}

void IzbiraDatumaDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton) {
        QDialog::mousePressEvent(event);
        return;
    }
    calendar_.rightClick();
    finishIfDone();
}

void openIzbiraDatuma(QWidget* caller, DayNumber start, std::function<void(DayNumber)> done)
{
    openWindowDialog(
        caller, [start](QWidget* parent) { return new IzbiraDatumaDialog(start, parent); },
        [done = std::move(done)](QDialog* dialog) {
            if (dialog)
                done(static_cast<IzbiraDatumaDialog*>(dialog)->calendar().result());
        });
}

platform::ui::DayCalendar izbiraDatumaFromToday()
{
    return [](QWidget* caller, DayNumber, std::function<void(DayNumber)> done) {
        // The field's own day is ignored; kNoDate makes the constructor start from today.
        openIzbiraDatuma(caller, kNoDate, std::move(done));
    };
}

}  // namespace shell
