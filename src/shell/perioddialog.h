#pragma once
// The period dialog IzborDatuma " ... ZA IZBRANO OBDOBJE": a period from one document
// date to another, asked before a list or a report that works on a period.
//
// It opens on the period last used in the run (the shared GLO:OdDatuma and
// GLO:DoDatuma); an empty start date becomes the first of the current month, an
// empty end date today. The caller gets its answer with the call, never through a
// flag that a dialog in another window could change:
//
//     openIzborDatuma(context, [](const Period& p) { if (p.confirmed) ...(p.from, p.to); });
//
// "Nadaljuj" confirms, "Prekliči - izhod" and the close box do not; either way the
// dates as the user left them go back into the shared dates, as the proposal of the
// next call. Nothing is checked: a start after the end, or an empty date, is handed
// on as it is.

#include <QDialog>
#include <QString>

#include <functional>

#include "platform/core/dates.h"
#include "platform/ui/windowcontext.h"

class QLineEdit;
class QPushButton;

namespace shell {

struct Period {
    bool confirmed = false;
    platform::DayNumber from = platform::kNoDate;
    platform::DayNumber to = platform::kNoDate;
};

// The dialog's state without its widgets.
class IzborDatuma {
public:
    static inline const QString kProcedure = QStringLiteral("IzborDatuma");
    static inline const QString kTitle = QStringLiteral(" ... ZA IZBRANO OBDOBJE");
    static inline const QString kPicture = QStringLiteral("@D06.B");  // dd.mm.yyyy, blank when 0

    // The proposal: `from` and `to` as last used, 0 replaced as said above.
    IzborDatuma(platform::DayNumber from, platform::DayNumber to, platform::DayNumber todayValue = platform::today());

    platform::DayNumber from() const { return from_; }
    platform::DayNumber to() const { return to_; }
    void setFrom(platform::DayNumber day) { from_ = day; }
    void setTo(platform::DayNumber day) { to_ = day; }
    // The date as the entry shows it ("01.03.2026", blank for 0).
    static QString text(platform::DayNumber day);
    // Typed text read back; false (the date kept) when it is no date.
    bool setFromText(const QString& text);
    bool setToText(const QString& text);

    // "Nadaljuj" confirms; "Prekliči - izhod" and the close box do not.
    Period confirm() const { return {true, from_, to_}; }
    Period cancel() const { return {false, from_, to_}; }

private:
    platform::DayNumber from_;
    platform::DayNumber to_;
};

class IzborDatumaDialog : public QDialog {
    Q_OBJECT
public:
    IzborDatumaDialog(platform::DayNumber from, platform::DayNumber to, platform::DayNumber todayValue,
                      QWidget* parent = nullptr);

    const IzborDatuma& state() const { return state_; }
    QLineEdit* fromEntry() const { return from_; }
    QLineEdit* toEntry() const { return to_; }
    QPushButton* fromCalendar() const { return fromCalendar_; }
    QPushButton* toCalendar() const { return toCalendar_; }
    QPushButton* continueButton() const { return continue_; }
    QPushButton* cancelButton() const { return cancel_; }
    // The answer once the dialog closed (not confirmed until "Nadaljuj").
    Period period() const { return confirmed_ ? state_.confirm() : state_.cancel(); }

private:
    void takeEntries();
    void showDates();

    IzborDatuma state_;
    QLineEdit* from_ = nullptr;
    QLineEdit* to_ = nullptr;
    QPushButton* fromCalendar_ = nullptr;
    QPushButton* toCalendar_ = nullptr;
    QPushButton* continue_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool confirmed_ = false;
};

// Opens the dialog for the context's window (blocking only that window), at the place
// kept in section "IzborDatuma" of the context's settings, and returns at once. When
// it closes the dates go into the shared period and `done` gets the answer; when the
// context's window closes first, `done` gets an unconfirmed answer.
void openIzborDatuma(platform::ui::WindowContext& context, std::function<void(const Period&)> done,
                     platform::DayNumber todayValue = platform::today());

}  // namespace shell
