/*
 * Launches external programs through QProcess, either waiting for the end or letting them go, and
 * turns each way a launch can turn out into a ProcessResult. Both launch paths configure the
 * process through the same helper, so streams, environment and folder behave alike. The waiting
 * path polls a shared cancel flag and a deadline, and the worker variant runs that same path on
 * another thread and brings the result back to the application's thread. The path checks stand
 * apart: no launch calls them, so a caller that needs an absolute path must check it first.
 */
#include "platform/services/process.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <climits>

#include "platform/services/worker.h"

namespace platform {

namespace {

void prepare(QProcess& process, const ProcessCommand& command)
{
    process.setProgram(command.program);
    process.setArguments(command.arguments);
    if (!command.workingFolder.isEmpty())
        process.setWorkingDirectory(command.workingFolder);
    if (!command.environment.isEmpty()) {
        // setProcessEnvironment replaces the whole environment, so the additions go into a copy of
        // this program's own; otherwise the child would lose PATH and the rest.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (auto it = command.environment.cbegin(); it != command.environment.cend(); ++it)
            environment.insert(it.key(), it.value());
        process.setProcessEnvironment(environment);
    }
    // A program that tries to read input gets end-of-file at once instead of waiting for it.
    process.setStandardInputFile(QProcess::nullDevice());
    if (command.outputFile.isEmpty()) {
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
    } else {
        // Merging sends errors to the output file too, so no separate error file is set. An
        // existing file is overwritten.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setStandardOutputFile(command.outputFile);
    }
}

ProcessResult failure(ProcessOutcome outcome, const QString& program, const QString& what)
{
    ProcessResult result;
    result.outcome = outcome;
    result.errorText = program + QStringLiteral(": ") + what;
    return result;
}

int waitMilliseconds(std::optional<std::chrono::milliseconds> timeLimit)
{
    if (!timeLimit)
        return -1;  // no limit
    // A negative limit must not reach Qt, which would read it as no limit: -5 ms becomes 0, while
    // 3000000000 ms is capped at 2147483647.
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(timeLimit->count(), 0, INT_MAX));
}

}  // namespace

ProcessResult runProcess(const ProcessCommand& command, std::optional<std::chrono::milliseconds> timeLimit)
{
    return runProcess(command, timeLimit, nullptr);
}

ProcessResult runProcess(const ProcessCommand& command, std::optional<std::chrono::milliseconds> timeLimit,
                         const ProcessCancel& cancel)
{
    QProcess process;
    prepare(process, command);
    process.start();
    if (!process.waitForStarted(-1))
        return failure(ProcessOutcome::StartFailed, command.program, process.errorString());

    // The clock starts only once the program has started, so a slow start does not use up the
    // limit.
    const QDeadlineTimer deadline =
        timeLimit ? QDeadlineTimer(waitMilliseconds(timeLimit)) : QDeadlineTimer(QDeadlineTimer::Forever);
    bool cancelled = false;
    if (!cancel) {
        process.waitForFinished(waitMilliseconds(timeLimit));
    } else {
        // In slices, so that a cancel is seen soon.
        while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            // The flag is first read after the start: a cancel set beforehand still lets the
            // program start, then kills it.
            if (cancel->load()) {
                cancelled = true;
                break;
            }
            // With 250 ms left the waits are about 100, 100 and 50 ms. The floor of 1 covers a
            // deadline that passes just after the loop's check.
            const qint64 left = deadline.isForever() ? 100 : std::min<qint64>(100, deadline.remainingTime());
            process.waitForFinished(int(std::max<qint64>(left, 1)));
        }
    }
    // The state decides, not the wait's return value, which is also false when the program had
    // already ended.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(-1);
        if (cancelled)
            return failure(ProcessOutcome::Cancelled, command.program, QStringLiteral("stopped at the user's request"));
        return failure(ProcessOutcome::TimedOut, command.program,
                       QStringLiteral("still running after %1 ms; stopped").arg(waitMilliseconds(timeLimit)));
    }
    // Checked only after the kill branch, because a killed program can report CrashExit too.
    if (process.exitStatus() == QProcess::CrashExit)
        return failure(ProcessOutcome::Crashed, command.program, process.errorString());

    ProcessResult result;
    result.outcome = ProcessOutcome::Finished;
    result.exitCode = process.exitCode();
    return result;
}

void runProcessOnWorker(const ProcessCommand& command, std::optional<std::chrono::milliseconds> timeLimit,
                        ProcessCancel cancel, QObject* receiver, std::function<void(const ProcessResult&)> done)
{
    // No application: nothing comes back.
    if (!QCoreApplication::instance())
        return runPooled([command, timeLimit, cancel = std::move(cancel)] { (void)runProcess(command, timeLimit, cancel); });
    // The receiver lives on the GUI thread and is only looked at there.
    (void)runOnWorker(
        QCoreApplication::instance(),
        [command, timeLimit, cancel = std::move(cancel)] { return runProcess(command, timeLimit, cancel); },
        [target = QPointer<QObject>(receiver), done = std::move(done)](const ProcessResult& result) {
            // A receiver that was null from the start also means `done` is not called.
            if (target)
                done(result);
        });
}

ProcessResult handOverToProcess(const ProcessCommand& command)
{
    QProcess process;
    prepare(process, command);
    qint64 processId = 0;
    // A detached program is not tied to this QProcess, which is destroyed on return.
    if (!process.startDetached(&processId))
        return failure(ProcessOutcome::StartFailed, command.program, process.errorString());

    ProcessResult result;
    result.outcome = ProcessOutcome::HandedOver;
    result.processId = processId;
    return result;
}

ProgramPathCheck checkProgramPath(const QString& path)
{
    if (path.isEmpty())
        return ProgramPathCheck::Empty;
    const QFileInfo info(path);
    if (!info.isAbsolute())
        return ProgramPathCheck::NotAbsolute;
    if (!info.exists())
        return ProgramPathCheck::Missing;
    // Comes before the executable check, since folders commonly carry the execute permission on
    // Unix.
    if (!info.isFile())
        return ProgramPathCheck::NotAFile;
    if (!info.isExecutable())
        return ProgramPathCheck::NotExecutable;
    return ProgramPathCheck::Ok;
}

QString programPathProblem(ProgramPathCheck check)
{
    switch (check) {
    case ProgramPathCheck::Ok: return {};
    case ProgramPathCheck::Empty: return QStringLiteral("pot ni nastavljena");
    case ProgramPathCheck::NotAbsolute: return QStringLiteral("pot ni absolutna");
    case ProgramPathCheck::Missing: return QStringLiteral("datoteka ne obstaja");
    case ProgramPathCheck::NotAFile: return QStringLiteral("pot ne vodi do datoteke");
    case ProgramPathCheck::NotExecutable: return QStringLiteral("datoteke ni mogoče zagnati");
    }
    // Reached only by a value outside the enumeration.
    return {};
}

}  // namespace platform
