#include "shell/perioddialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "platform/core/picture.h"
#include "platform/services/qtmessageservice.h"
#include "platform/ui/calendarpopup.h"
#include "platform/ui/placement.h"
#include "shell/globals.h"

namespace shell {

using platform::DayNumber;

namespace {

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
    setObjectName(IzborDatuma::kProcedure);
    setWindowTitle(IzborDatuma::kTitle);
    auto* layout = new QGridLayout(this);
    const auto dateRow = [this, layout](int row, const QString& prompt, QLineEdit*& entry, QPushButton*& calendar,
                                        bool isFrom) {
        layout->addWidget(new QLabel(prompt), row, 0);
        entry = new QLineEdit;
        entry->setToolTip(QStringLiteral("Začetni datum"));
        entry->setMaxLength(10);
        layout->addWidget(entry, row, 1);
        calendar = new QPushButton(QStringLiteral("..."));
        calendar->setToolTip(QStringLiteral("Koledar"));
        calendar->setAutoDefault(false);
        layout->addWidget(calendar, row, 2);
        connect(calendar, &QPushButton::clicked, this, [this, entry, isFrom] { pickDate(entry, isFrom); });
        connect(entry, &QLineEdit::editingFinished, this, [this] { takeEntries(); });
    };
    dateRow(0, QStringLiteral("Od datuma dokumenta:"), from_, fromCalendar_, true);
    dateRow(1, QStringLiteral("Do datuma dokumenta:"), to_, toCalendar_, false);

    auto* buttons = new QHBoxLayout;
    continue_ = new QPushButton(QStringLiteral("Nadaljuj"));
    cancel_ = new QPushButton(QStringLiteral("Prekliči - izhod"));
    continue_->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(continue_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons, 2, 0, 1, 3);
    connect(continue_, &QPushButton::clicked, this, [this] {
        takeEntries();
        confirmed_ = true;
        accept();
    });
    // The close box and Esc leave it unconfirmed too, with the dates as they stand.
    connect(cancel_, &QPushButton::clicked, this, [this] {
        takeEntries();
        reject();
    });
    showDates();
}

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

void IzborDatumaDialog::pickDate(QLineEdit* entry, bool from)
{
    QPointer<IzborDatumaDialog> self(this);
    platform::ui::openCalendarPopup(this, entry->text(), datePicture(), [self, from](const QString& chosen) {
        if (!self || chosen.isEmpty())
            return;  // nothing chosen: the date stays
        if (from)
            self->state_.setFromText(chosen);
        else
            self->state_.setToText(chosen);
        self->showDates();
    });
}

void openIzborDatuma(platform::ui::WindowContext& context, std::function<void(const Period&)> done,
                     DayNumber todayValue)
{
    Globals& g = globals();
    std::optional<platform::Settings> settings = context.settings;
    platform::openWindowDialog(
        context.window,
        [&g, todayValue, settings](QWidget* parent) -> QDialog* {
            auto* dialog = new IzborDatumaDialog(g.OdDatuma, g.DoDatuma, todayValue, parent);
            if (settings)
                platform::ui::restoreWindowPlacement(*dialog, *settings, IzborDatuma::kProcedure,
                                                     platform::ui::Sizing::Fixed);
            return dialog;
        },
        [&g, settings, done = std::move(done)](QDialog* finished) mutable {
            Period period{false, g.OdDatuma, g.DoDatuma};
            if (finished) {
                auto* dialog = static_cast<IzborDatumaDialog*>(finished);
                period = dialog->period();
                if (settings)
                    platform::ui::storeWindowPlacement(*dialog, *settings, IzborDatuma::kProcedure,
                                                       platform::ui::Sizing::Fixed);
                // The dates as the user left them are the next call's proposal.
                g.OdDatuma = period.from;
                g.DoDatuma = period.to;
            }
            if (done)
                done(period);
        });
}

}  // namespace shell
