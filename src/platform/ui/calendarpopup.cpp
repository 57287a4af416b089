/*
 * Lets the user pick a day from a month grid and returns it as text. CalendarPopup holds the
 * selected day and turns keys and clicks into moves, a choice or a cancel; CalendarPopupDialog
 * shows that state as buttons. After an event the dialog calls refresh(), and finishIfDone()
 * closes it once choose() or cancel() has marked the popup finished. Moves keep the selected day
 * between the calendar's first and last day, and an empty result means cancelled.
 */
#include "platform/ui/calendarpopup.h"

#include "platform/services/messages.h"
#include "platform/services/qtmessageservice.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include <algorithm>

namespace platform::ui {

namespace {

DayNumber firstCalendarDay()
{
    return dayFromCivil(kCalendarFirstYear, 1, 1);
}

DayNumber lastCalendarDay()
{
    return dayFromCivil(kCalendarLastYear, 12, 31);
}

}  // namespace

// A date field keeps its own picture, so the chosen day comes back in the field's format; any
// other kind gets a fixed date picture.
Picture calendarPicture(const Picture& fieldPicture)
{
    return fieldPicture.kind() == Picture::Kind::Date ? fieldPicture : Picture::parse(u"@D06.");
}

// Shows a message for a year outside the calendar and returns false; putting the selected day back
// in range is left to the caller.
bool checkCalendarYear(int year, QWidget* messageParent)
{
    if (year >= kCalendarFirstYear && year <= kCalendarLastYear)
        return true;
    const QString limit = year < kCalendarFirstYear ? QStringLiteral("dates before the year 1801")
                                                    : QStringLiteral("dates after the year 2099");
    showMessage(QStringLiteral("Date Out Of Range"), QStringLiteral("You cannot use the calendar for|") + limit,
                MessageIcon::Information, {QStringLiteral("OK")}, 1, messageParent);
    return false;
}

CalendarPopup::CalendarPopup(QStringView startText, const Picture& picture, DayNumber todayValue)
    : picture_(calendarPicture(picture)), today_(todayValue)
{
    const DayNumber start = picture_.deformatDate(startText).value_or(kNoDate);
    // Text that gives no date starts at today, and a date outside the calendar starts at the
    // nearer end.
    selected_ = std::clamp(start == kNoDate ? today_ : start, firstCalendarDay(), lastCalendarDay());
}

std::array<int, CalendarPopup::kCells> CalendarPopup::cells() const
{
    std::array<int, kCells> cells{};
    const DayNumber first = firstDayOfMonth(selected_);
    // A month that starts on Sunday has weekday 0, so the offset is (0 + 6) % 7 = 6 and day 1 ends
    // the first row. With 31 days the last one falls in cell 36, so the grid needs at least 37
    // cells.
    const int offset = (weekday(first) + 6) % 7;  // Monday first
    for (int day = 1; day <= daysInMonth(year(), month()); ++day)
        cells[offset + day - 1] = day;
    return cells;
}

int CalendarPopup::selectedCell() const
{
    // The selected day is always in the month shown, and unused cells hold 0, so the search finds
    // exactly its cell.
    const auto all = cells();
    return int(std::find(all.begin(), all.end(), dayOf(selected_)) - all.begin());
}

void CalendarPopup::moveDays(int days)
{
    // The sum is kept wide until it has been compared with both limits, and only then narrowed to
    // DayNumber.
    const long long target = static_cast<long long>(selected_) + days;
    if (target < firstCalendarDay()) {
        // Called only for its message, with a year just outside the range; the selection then
        // stops at the limit.
        checkCalendarYear(kCalendarFirstYear - 1, messageParent_);
        selected_ = firstCalendarDay();
    } else if (target > lastCalendarDay()) {
        checkCalendarYear(kCalendarLastYear + 1, messageParent_);
        selected_ = lastCalendarDay();
    } else {
        selected_ = static_cast<DayNumber>(target);
    }
}

void CalendarPopup::moveMonths(int months)
{
    showMonth(year(), month() + months);
}

void CalendarPopup::showMonth(int year, int month)
{
    // Months past December or before January belong to the years around.
    const int monthIndex = year * 12 + month - 1;
    // One month back from January 2024 arrives as month 0: 2024 * 12 + 0 - 1 = 24287, which gives
    // year 2023 and month 12.
    year = monthIndex / 12;
    month = monthIndex % 12 + 1;
    if (!checkCalendarYear(year, messageParent_)) {
        selected_ = year < kCalendarFirstYear ? firstCalendarDay() : lastCalendarDay();
        return;
    }
    // From 31 January 2023 one month on gives 28 February. The 31 is not remembered, so one month
    // back gives 28 January.
    selected_ = dayFromCivil(year, month, std::min(dayOf(selected_), daysInMonth(year, month)));
}

// Returns whether the key was used; the dialog hands the others to QDialog. Once finished, the
// popup takes no key, so the result cannot change.
bool CalendarPopup::pressKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (finished_)
        return false;
    // Ctrl makes Page Up and Page Down move by a year instead of a month.
    const int yearStep = modifiers & Qt::ControlModifier ? 12 : 1;
    switch (key) {
    case Qt::Key_Left: moveDays(-1); break;
    case Qt::Key_Right: moveDays(1); break;
    case Qt::Key_Up: moveDays(-7); break;
    case Qt::Key_Down: moveDays(7); break;
    case Qt::Key_PageUp: moveMonths(-yearStep); break;
    case Qt::Key_PageDown: moveMonths(yearStep); break;
    case Qt::Key_Home: selected_ = std::clamp(today_, firstCalendarDay(), lastCalendarDay()); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: choose(selected_); break;
    case Qt::Key_Escape: cancel(); break;
    default: return false;
    }
    return true;
}

void CalendarPopup::clickCell(int cell)
{
    if (finished_ || cell < 0 || cell >= kCells)
        return;
    // A cell outside the month holds 0, so a click on it chooses nothing.
    if (const int day = cells()[cell])
        choose(dayFromCivil(year(), month(), day));
}

void CalendarPopup::choose(DayNumber day)
{
    selected_ = day;
    result_ = picture_.format(static_cast<long long>(day));
    finished_ = true;
}

void CalendarPopup::cancel()
{
    // The empty result is what finishIfDone() reads as a cancel.
    result_.clear();
    finished_ = true;
}

CalendarPopupDialog::CalendarPopupDialog(QStringView startText, const Picture& picture, QWidget* parent)
    : QDialog(parent), popup_(startText, picture)
{
    // Set before any move can happen, since a move may show the range message over this parent.
    popup_.setMessageParent(this);
    setWindowTitle(popup_.title());

    auto* layout = new QGridLayout(this);
    const auto navigation = [this, layout](const QString& caption, int column, int months) {
        auto* button = new QPushButton(caption);
        // With no focus on the buttons, the arrow keys and Enter reach keyPressEvent() instead of
        // moving among the buttons or pressing one.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, months] {
            popup_.moveMonths(months);
            refresh();
        });
        layout->addWidget(button, 0, column);
    };
    navigation(QStringLiteral("«"), 0, -12);
    navigation(QStringLiteral("‹"), 1, -1);
    heading_ = new QLabel;
    heading_->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading_, 0, 2, 1, 3);
    navigation(QStringLiteral("›"), 5, 1);
    navigation(QStringLiteral("»"), 6, 12);

    const QLocale slovenian(QLocale::Slovenian);
    for (int column = 0; column < 7; ++column) {
        // Qt counts days from Monday as 1, which matches the Monday-first order of cells().
        auto* name = new QLabel(slovenian.standaloneDayName(column + 1, QLocale::ShortFormat));
        name->setAlignment(Qt::AlignCenter);
        layout->addWidget(name, 1, column);
    }
    for (int cell = 0; cell < CalendarPopup::kCells; ++cell) {
        auto* button = new QPushButton;
        button->setFlat(true);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, cell] {
            popup_.clickCell(cell);
            // A checkable button toggles itself when clicked; refresh() sets the marks from the
            // popup again.
            refresh();
            finishIfDone();
        });
        layout->addWidget(button, 2 + cell / 7, cell % 7);
        cells_[cell] = button;
    }
    refresh();
}

void CalendarPopupDialog::refresh()
{
    heading_->setText(QLocale(QLocale::Slovenian).standaloneMonthName(popup_.month()) + u' ' +
                      QString::number(popup_.year()));
    const auto days = popup_.cells();
    const int selected = popup_.selectedCell();
    for (int cell = 0; cell < CalendarPopup::kCells; ++cell) {
        cells_[cell]->setText(days[cell] ? QString::number(days[cell]) : QString());
        cells_[cell]->setEnabled(days[cell] != 0);
        cells_[cell]->setChecked(cell == selected);
    }
}

void CalendarPopupDialog::keyPressEvent(QKeyEvent* event)
{
    if (!popup_.pressKey(event->key(), event->modifiers())) {
        QDialog::keyPressEvent(event);
        return;
    }
    refresh();
    finishIfDone();
}

void CalendarPopupDialog::finishIfDone()
{
    if (popup_.finished())
        popup_.result().isEmpty() ? reject() : accept();
}

void openCalendarPopup(QWidget* caller, const QString& startText, const Picture& picture,
                       std::function<void(const QString&)> done)
{
    openWindowDialog(
        caller, [startText, picture](QWidget* parent) { return new CalendarPopupDialog(startText, picture, parent); },
        [done = std::move(done)](QDialog* dialog) {
            // The cast holds because the function above makes only this type of dialog. A
            // cancelled dialog gives an empty text; with no dialog, `done` is not called.
            if (dialog)
                done(static_cast<CalendarPopupDialog*>(dialog)->popup().result());
        });
}

}  // namespace platform::ui
