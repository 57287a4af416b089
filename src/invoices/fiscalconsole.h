#pragma once
// The outside console program that confirms an invoice at the tax authority.
//
// It is named by its absolute path in section "Programs" of the program's
// configuration (zadaver.conf in the data folder), key "FiscalConsole"; key
// "FiscalConsoleTimeout" gives its time limit in seconds (120 when missing or not a
// positive number). It is started without a shell, with exactly the arguments
//   racun  TxtDatoteka  <request file>  0  <reply file>
// (the local paths, whatever blanks or quotes they hold), in the working folder of the
// console's settings file "davcnaBlagajnaNastavitve.txt" (DavParm), so that it finds
// them. It runs on a worker thread while the window waits; the other windows stay
// usable.

#include <chrono>
#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

#include "platform/services/process.h"

class QObject;

namespace invoices {

namespace fiscalconsole {
inline const QString kSection = QStringLiteral("Programs");
inline const QString kProgramKey = QStringLiteral("FiscalConsole");
inline const QString kTimeoutKey = QStringLiteral("FiscalConsoleTimeout");
inline constexpr std::chrono::seconds kDefaultTimeout{120};
}  // namespace fiscalconsole

struct FiscalConsoleSetup {
    QString program;                 // as configured (trimmed)
    platform::ProgramPathCheck check = platform::ProgramPathCheck::Empty;
    std::chrono::seconds timeLimit = fiscalconsole::kDefaultTimeout;
    QString workingFolder;           // the folder of the console's settings file
};

// From `configFile` (zadaver.conf); `workingFolder` is the folder the console runs in.
FiscalConsoleSetup readFiscalConsoleSetup(const QString& configFile, const QString& workingFolder);

// The message when the configured program cannot be started at all (check not Ok).
QString consoleSetupProblem(const FiscalConsoleSetup& setup, const QString& configFile);

// The command: the program with its five arguments. With `output` the program's output
// goes there (to be shown when the setting "Konzola" asks for it).
platform::ProcessCommand fiscalConsoleCommand(const FiscalConsoleSetup& setup, const QString& requestFile,
                                              const QString& replyFile, const QString& output = {});

// What went wrong with a run, for the user; empty when it ended with exit code 0.
// A time-out warns that the invoice may have reached the authority.
QString consoleRunProblem(const platform::ProcessResult& result, const FiscalConsoleSetup& setup);

// Runs `command` on a worker thread within the setup's time limit and calls `done` with
// the outcome on `receiver`'s thread (never when the receiver went away meanwhile).
void runFiscalConsole(const platform::ProcessCommand& command, std::chrono::seconds timeLimit, QObject* receiver,
                      std::function<void(const platform::ProcessResult&)> done);

}  // namespace invoices
