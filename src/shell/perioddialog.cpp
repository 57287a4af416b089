/*
 * Asks for a period of two dates, starting from the dates kept in the globals. The state object
 * holds the dates and turns them into text and back, and the dialog's entries only show it: typed
 * text is read into the state, then both entries are rewritten from it. The opening function reads
 * the globals when the dialog is built and writes them back when it closes, before the caller gets
 * its answer.
 */
#include "shell/perioddialog.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/core/picture.h"
#include "platform/ui/datefield.h"
#include "platform/ui/dialogframe.h"
#include "shell/globals.h"

namespace shell {

using platform::DayNumber;

namespace {

// Parsed on the first call and kept, so showing a date, reading typed text and the calendar all
// use the same picture.
const platform::Picture& datePicture()
{
    static const platform::Picture picture = platform::Picture::parse(IzborDatuma::kPicture);
    return picture;
}

std::optional<DayNumber> dayOfText(const QString& text)
{
    return datePicture().deformatDate(text);
}

}  // namespace

// Each end is filled in on its own, without a look at the other. With no start, an end of
// 10.02.2026 and today 15.03.2026, the proposal runs from 01.03.2026 to 10.02.2026.
IzborDatuma::IzborDatuma(DayNumber from, DayNumber to, DayNumber todayValue)
    : from_(from != platform::kNoDate ? from : platform::firstDayOfMonth(todayValue)),
      to_(to != platform::kNoDate ? to : todayValue)
{
}

QString IzborDatuma::text(DayNumber day)
{
    return datePicture().format(static_cast<long long>(day)).trimmed();
}

bool IzborDatuma::setFromText(const QString& text)
{
    const auto day = dayOfText(text);
    if (day)
        from_ = *day;
    return day.has_value();
}

bool IzborDatuma::setToText(const QString& text)
{
    const auto day = dayOfText(text);
    if (day)
        to_ = *day;
    return day.has_value();
}

IzborDatumaDialog::IzborDatumaDialog(DayNumber from, DayNumber to, DayNumber todayValue, QWidget* parent)
    : QDialog(parent), state_(from, to, todayValue)
{
    QVBoxLayout* column = platform::ui::dialogColumn(*this, IzborDatuma::kProcedure, IzborDatuma::kTitle);
    auto* dates = new QGridLayout;
    column->addLayout(dates);
    // Fills one row of the grid; the entry and the button are handed back through references to
    // the member pointers, so both rows share this code.
    const auto dateRow = [this, dates](int row, const QString& prompt, const QString& name, QLineEdit*& entry,
                                       QPushButton*& calendar) {
        entry = new QLineEdit(this);
        entry->setObjectName(name);
        entry->setToolTip(QStringLiteral("Začetni datum"));
        // Ten characters are exactly one dd.mm.yyyy.
        entry->setMaxLength(10);
        platform::ui::addCaptioned(*dates, row, prompt, entry);
        calendar = new QPushButton(QStringLiteral("..."), this);
        calendar->setToolTip(QStringLiteral("Koledar"));
        // As an auto-default button it could be pressed by Enter in an entry.
        calendar->setAutoDefault(false);
        // Tab then passes from entry to entry, and a click on the button does not take the focus
        // from the entry.
        calendar->setFocusPolicy(Qt::NoFocus);
        dates->addWidget(calendar, row, 2);
        // F6 and the button open the calendar on the field's date; a date chosen is taken
        // as typed.
        platform::ui::DateField::attach(*entry, datePicture(), calendar);
        connect(entry, &QLineEdit::editingFinished, this, [this] { takeEntries(); });
    };
    dateRow(0, QStringLiteral("Od datuma dokumenta:"), QStringLiteral("GLO:OdDatuma"), from_, fromCalendar_);
    dateRow(1, QStringLiteral("Do datuma dokumenta:"), QStringLiteral("GLO:DoDatuma"), to_, toCalendar_);

    const auto [proceed, cancel] = platform::ui::addConfirmButtons(
        *this, *column, QStringLiteral("Nadaljuj"), QStringLiteral("Prekliči - izhod"));
    continue_ = proceed;
    cancel_ = cancel;
    connect(continue_, &QPushButton::clicked, this, [this] {
        // The handler run at closing reads period(), so the dates and the flag must both be set
        // before accept().
        takeEntries();
        confirmed_ = true;
        accept();
    });
    // The close box and Esc leave it unconfirmed too, with the dates as they stand.
    connect(cancel_, &QPushButton::clicked, this, [this] {
        // Cancelling reads the entries too, because the dates go back into the globals even when
        // unconfirmed.
        takeEntries();
        reject();
    });
    showDates();
}

// Reads both entries whichever one was left, then rewrites both, so a rejected text gives way to
// the kept date. setText() does not emit editingFinished, so this does not call itself again.
void IzborDatumaDialog::takeEntries()
{
    // Text that is no date keeps the date it replaced.
    state_.setFromText(from_->text());
    state_.setToText(to_->text());
    showDates();
}

void IzborDatumaDialog::showDates()
{
    from_->setText(IzborDatuma::text(state_.from()));
    to_->setText(IzborDatuma::text(state_.to()));
}

void openIzborDatuma(platform::ui::WindowContext& context, std::function<void(const Period&)> done,
                     DayNumber todayValue)
{
    Globals& g = globals();
    platform::ui::openPlacedDialog(
        context, IzborDatuma::kProcedure,
        [&g, todayValue](QWidget* parent) -> QDialog* {
            // The globals are read here, when the dialog is built, not when the handlers are set
            // up.
            return new IzborDatumaDialog(g.OdDatuma, g.DoDatuma, todayValue, parent);
        },
        [&g, done = std::move(done)](QDialog* finished) {
            // The answer when there is no dialog to ask: unconfirmed, with the shared dates as
            // they are.
            Period period{false, g.OdDatuma, g.DoDatuma};
            if (finished) {
                // The cast holds because the factory above builds no other type of dialog.
                period = static_cast<IzborDatumaDialog*>(finished)->period();
                // The dates as the user left them are the next call's proposal.
                g.OdDatuma = period.from;
                g.DoDatuma = period.to;
            }
            // Called after the globals are written, so a callback that reads them or opens the
            // dialog again finds the new dates. An empty callback is allowed.
            if (done)
                done(period);
        });
}

}  // namespace shell
