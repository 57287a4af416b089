#pragma once
// The main menu's printer set-up: the program's printer (the one a print goes to unless
// its job names another, see platform/services/printermodule.h) is chosen in the printer
// dialog and kept in section "IZPISI", key "Tiskalnik" of the settings file ".\KAL.INI".
// Only the program's own choice changes: the system's default printer stays as it is.

#include <QString>

class QWidget;

namespace platform {
class Settings;
}

namespace shell {

namespace printersetup {
inline const QString kSection = QStringLiteral("IZPISI");
inline const QString kKey = QStringLiteral("Tiskalnik");
inline const QString kTitle = QStringLiteral("Nastavitev tiskalnika");
// What its button does: it chooses the printer, it prints nothing.
inline const QString kConfirm = QStringLiteral("Izberi");
// The file a choice of "print into a PDF file" proposes, in the folder of PDF prints.
inline const QString kPdfFile = QStringLiteral("izpis.pdf");
}  // namespace printersetup

// At start-up: the printer the settings keep becomes the program's printer (none kept:
// the system's default).
void takeProgramPrinter(const platform::Settings& settings);

// The printer dialog, proposing the program's printer, and for a PDF file a file in
// `pdfFolder` (the folder of PDF prints, section "PDF" of the settings); its button says
// that it chooses. The printer chosen becomes the program's and is written to `settings`;
// a choice that names no printer (a PDF file) goes back to the system's default.
// Cancelling changes nothing. False when cancelled or when the settings could not be
// written (the program's printer is then chosen for this run only).
bool setUpPrinter(platform::Settings& settings, const QString& pdfFolder, QWidget* parent);

}  // namespace shell
