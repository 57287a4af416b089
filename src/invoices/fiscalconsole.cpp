/*
 * Turns the configured console program into a runnable command and its ending into a text for the
 * user. The setup is read first and carries the result of the path check; consoleSetupProblem
 * words a failed check, and a caller is to ask for it before running anything. The command is then
 * built from the same setup and run on a worker thread, and consoleRunProblem judges the result.
 * In both problem functions an empty string means that nothing is wrong.
 */
#include "invoices/fiscalconsole.h"

#include <QFileInfo>
#include <QObject>

#include "platform/config/inifile.h"

namespace invoices {

using platform::ProcessOutcome;
using platform::ProgramPathCheck;

FiscalConsoleSetup readFiscalConsoleSetup(const QString& configFile, const QString& workingFolder)
{
    FiscalConsoleSetup setup;
    const auto config = platform::sharedIniFile(configFile);
    setup.program = config->value(fiscalconsole::kSection, fiscalconsole::kProgramKey).value_or(QString()).trimmed();
    setup.check = platform::checkProgramPath(setup.program);
    bool ok = false;
    // A missing, empty or non-numeric value leaves `ok` false, so it keeps the default just as
    // zero or less does: "90" gives 90 seconds, while "-5" and "2m" both give 120.
    const int seconds =
        config->value(fiscalconsole::kSection, fiscalconsole::kTimeoutKey).value_or(QString()).trimmed().toInt(&ok);
    if (ok && seconds > 0)
        setup.timeLimit = std::chrono::seconds(seconds);
    setup.workingFolder = workingFolder;
    return setup;
}

QString consoleSetupProblem(const FiscalConsoleSetup& setup, const QString& configFile)
{
    if (setup.check == ProgramPathCheck::Ok)
        return {};
    return QStringLiteral(" Programa za davčno potrjevanje računov ni mogoče zagnati: ") + platform::programPathProblem(setup.check) +
           QStringLiteral(".||") + setup.program + QStringLiteral("|| Program se nastavi s polno potjo v datoteki ") +
           QFileInfo(configFile).fileName() + QStringLiteral(", razdelek [") + fiscalconsole::kSection +
           QStringLiteral("], ključ ") + fiscalconsole::kProgramKey + QStringLiteral(".");
}

platform::ProcessCommand fiscalConsoleCommand(const FiscalConsoleSetup& setup, const QString& requestFile,
                                              const QString& replyFile, const QString& output)
{
    platform::ProcessCommand c;
    c.program = setup.program;
    // The arguments are told apart by position, and each is a list element of its own, so a path
    // with a blank in it stays one argument.
    c.arguments = {QStringLiteral("racun"), QStringLiteral("TxtDatoteka"), requestFile, QStringLiteral("0"), replyFile};
    c.workingFolder = setup.workingFolder;
    c.outputFile = output;
    return c;
}

QString consoleRunProblem(const platform::ProcessResult& result, const FiscalConsoleSetup& setup)
{
    // The exit code is looked at only for a run that finished by itself; the other endings are
    // worded by their kind.
    switch (result.outcome) {
    case ProcessOutcome::Finished:
        if (result.exitCode == 0)
            return {};
        return QStringLiteral(" Program za davčno potrjevanje računov je končal z napako (izhodna koda %1).")
            .arg(result.exitCode);
    case ProcessOutcome::StartFailed:
        return QStringLiteral(" Programa za davčno potrjevanje računov ni mogoče zagnati.|| ") + result.errorText;
    case ProcessOutcome::Crashed:
        return QStringLiteral(" Program za davčno potrjevanje računov se je nepričakovano končal.|| ") +
               result.errorText;
    case ProcessOutcome::TimedOut:
        return QStringLiteral(" Program za davčno potrjevanje računov se ni končal v %1 sekundah in je bil "
                              "ustavljen.|| Račun je morda že prispel na FURS: preverite ga, preden ga pošljete "
                              "ponovno.")
            .arg(setup.timeLimit.count());
    case ProcessOutcome::Cancelled:
        return QStringLiteral(" Program za davčno potrjevanje računov je bil ustavljen.|| ") + result.errorText;
    case ProcessOutcome::HandedOver: return {};
    }
    return {};
}

void runFiscalConsole(const platform::ProcessCommand& command, std::chrono::seconds timeLimit, QObject* receiver,
                      std::function<void(const platform::ProcessResult&)> done)
{
    // The limit is kept in seconds but the runner takes milliseconds: 120 becomes 120000.
    platform::runProcessOnWorker(command, std::chrono::duration_cast<std::chrono::milliseconds>(timeLimit), nullptr,
                                 receiver, std::move(done));
}

}  // namespace invoices
