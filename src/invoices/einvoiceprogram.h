#pragma once
// The outside program that turns the e-invoice working data into XML e-invoices and
// their envelope for the e-bank.
//
// It is named by the setting "PotImeXMLexe" (GLO:IMEXMLEXE) of section "Eracuni",
// mapped as every path of the settings (drive letters, ".\", backslashes), and must name
// an executable file: the whole text is its path, blanks and quotes included; nothing
// is split off as arguments and no shell reads it. It is started with no arguments in
// the folder of the working data (GLO:POTDOERACUNOV), where it finds them, on a worker
// thread while the calling list's window waits behind the window " IZDELAVA XML
// e-RAČUNOV" (the other windows stay usable); that window's "Prekliči" ends it. It has
// no time limit.

#include <functional>

#include <QDialog>
#include <QString>

#include "platform/services/process.h"

class QLabel;

namespace platform {
class PathMap;
namespace ui {
class WindowContext;
}
}  // namespace platform

namespace shell {
struct Globals;
}

namespace invoices {

struct EInvoiceProgramSetup {
    QString setting;        // the text of "PotImeXMLexe" (clipped)
    QString program;        // its local path
    platform::ProgramPathCheck check = platform::ProgramPathCheck::Empty;
    QString workingFolder;  // the local folder of the working data

    static EInvoiceProgramSetup of(const shell::Globals& globals, const platform::PathMap& paths);
    // From the running program's settings and path map.
    static EInvoiceProgramSetup current();
};

// The message when the program cannot be started at all (check not Ok); empty when it can.
QString eInvoiceProgramSetupProblem(const EInvoiceProgramSetup& setup);

// The program alone: no arguments, in the working folder.
platform::ProcessCommand eInvoiceProgramCommand(const EInvoiceProgramSetup& setup);

// What went wrong with a run, for the user; empty when it ended by itself with exit code 0.
// Every other outcome says that the working data were kept for "XML".
QString eInvoiceProgramRunProblem(const platform::ProcessResult& result);

// The window in which the list waits for the program; "Prekliči" (or closing it) ends
// the program. It closes itself when the program ends.
class EInvoiceProgramWait : public QDialog {
    Q_OBJECT

public:
    EInvoiceProgramWait(const QString& program, platform::ProcessCancel cancel, QWidget* parent = nullptr);

    void reject() override;  // "Prekliči"
    void finish();           // the program ended: closes without cancelling

private:
    platform::ProcessCancel cancel_;
    QLabel* state_;
    bool finished_ = false;
};

// Starts the program (the setup checked by the caller) and calls `done` with its outcome
// on the GUI thread when it ended; never after the context's window went away.
void runEInvoiceProgram(platform::ui::WindowContext& context, const EInvoiceProgramSetup& setup,
                        std::function<void(const platform::ProcessResult&)> done);

}  // namespace invoices
