#pragma once
// The system's printers and the printer dialog, in a module of the program's own
// (zv_printer.so) that is opened when a print or the printer dialog first needs it.
// The print-support library it links is large and binds every one of its names at
// load: linked into the program it would be loaded at every start, before the main
// frame can show, for the few starts that print.
//
// The module is the program's own build, so its calls take the program's types. Its
// functions are looked up by the names below; the module stays loaded until the
// program ends, so the printers and dialogs it makes stay valid.

#include "platform/services/messages.h"

#include <QPageLayout>
#include <QString>

#include <optional>

class QDialog;
class QPagedPaintDevice;
class QWidget;

namespace platform {

// What one print job asks of its printer.
struct PrinterSetup {
    QString title;        // the job's name in the printer queue
    QString printerName;  // the printer to use (already checked to be there)
    QString outputFile;   // a PDF file instead of a printer
    QPageLayout layout;
    int copies = 1;
};

struct PrinterModule {
    // A printer of the system, or the PDF output file, set up for one job; the caller
    // paints on it and deletes it. `multipleCopies`: the printer makes the copies itself.
    QPagedPaintDevice* (*openPrinter)(const PrinterSetup& setup, bool* multipleCopies) = nullptr;
    // The printer named, or for no name the program's printer when it is there, else the
    // system's default one, or else the first one there is; empty when none is there.
    QString (*availablePrinter)(const QString& name) = nullptr;
    // The printer dialog for `request` (not shown yet), working on a printer of its own.
    QDialog* (*makeDialog)(const PrinterRequest& request, QWidget* parent) = nullptr;
    // What the dialog that makeDialog made was closed with; nothing when it was not accepted.
    std::optional<PrinterChoice> (*dialogChoice)(QDialog* dialog) = nullptr;
};

// The program's printer: where a print job that names no printer goes, and what the
// printer dialog proposes (chosen in the printer set-up, kept in the settings). Empty,
// or a printer that is not there, stands for the system's default printer, which the
// program never changes. Any thread may read it while another sets it.
void setProgramPrinter(const QString& name);
QString programPrinter();

// The module, opened on the first call; nullptr when it cannot be opened or lacks a
// function (`why` then says why).
const PrinterModule* printerModule(QString* why = nullptr);

}  // namespace platform
