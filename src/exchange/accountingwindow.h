#pragma once
// OknoPrenosBorvekDkDvv, the accounting transfer window (main menu "Prenos v DK in DDV
// za Borvek"): a transaction kind, a range of document numbers and a year, and two
// starts: "Prenos v DDV" starts the VAT-book run and closes the window, "Prenos v DK"
// starts the ledger run and keeps it open, so the same choices can go to both files.
//
// The choices are the window's own: it opens with its own last kind and range (the
// first time, the kind its context got when it started) and the current year, and each
// press hands them by value to a run in a window of its own (ProcesPrenosDdvBorvek,
// ProcesPrenosDkBorvek: "Processing Records", its thermometer and "Prekliči"), so a
// later change made by another window reaches neither. A year of other than four
// digits is refused at the press.

#include <QString>
#include <QVariantMap>

#include "exchange/accountingexport.h"
#include "platform/report/optionwindow.h"
#include "shell/handover.h"

class QWidget;

namespace exchange {

// The window's values, under the names of the old globals.
namespace accountingkey {
inline const QString& VrstaPrometa = shell::handover::VrstaPrometa;
inline const QString OdStevilke = QStringLiteral("GLO:ODSTEVILKEDOKUMENTA");
inline const QString DoStevilke = QStringLiteral("GLO:DOSTEVILKEDOKUMENTA");
inline const QString Leto = QStringLiteral("GLO:LETO");
}  // namespace accountingkey

AccountingChoices choicesOf(const QVariantMap& values);

// The choices the window opens with in a context that started with `values`: the last
// kind and range chosen in the window (else the kind of `values`), and `currentYear`.
AccountingChoices openingChoices(const QVariantMap& values, int currentYear);
// Forgets the last choices (tests).
void forgetAccountingChoices();

// The declaration, for a window whose context's values hold its opening choices.
inline const QString kOknoPrenosBorvekDkDvv = QStringLiteral("OknoPrenosBorvekDkDvv");
platform::report::OptionWindowDeclaration oknoPrenosBorvekDkDvvOptions();

// The window as the content of its MDI child (its context's values set to the opening
// choices); it closes the child when it ends.
QWidget* startOknoPrenosBorvekDkDvv(platform::ui::WindowContext& context);

// A run in a window of its own, with `choices` as they are now; false when no window
// could be started.
bool startAccountingExport(AccountingFile file, const AccountingChoices& choices);
// The content of a run's window: its progress; the run starts at once and the window
// closes when it ends.
QWidget* makeAccountingExportWindow(platform::ui::WindowContext& context, AccountingFile file,
                                    const AccountingChoices& choices, DayNumber today);

// The description of the kind: the first kind of that number in SFVRPROM:PRIMARYKEY's
// order; empty when there is none (or kind 0).
QString kindDescription(platform::data::DataContext& data, std::uint16_t kind);

// Installs OknoPrenosBorvekDkDvv for the main menu.
void installAccountingExport();

}  // namespace exchange
