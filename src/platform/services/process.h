#pragma once
// Starting outside programs (fiscal console, e-invoice program, installer,
// backup ...). A program is started with an argument list and no shell: every
// argument reaches it exactly as given, whatever quotes, spaces, semicolons or
// "$(...)" it holds. The outcome tells a program that could not be started
// apart from one that ended with an error code, crashed, or ran out of time.

#include <QMap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace platform {

struct ProcessCommand {
    QString program;                       // a path, or a name looked up in PATH
    QStringList arguments;
    QString workingFolder;                 // empty: the program's own working folder
    QMap<QString, QString> environment;    // added to (or replacing) the program's environment
    QString outputFile;                    // its output and errors go here; empty: discarded
};

enum class ProcessOutcome {
    Finished,     // ended by itself; see exitCode
    StartFailed,  // not started: missing, not executable, bad working folder
    Crashed,      // ended by a signal
    TimedOut,     // still running at the time limit; it was killed
    HandedOver,   // started detached, not waited for
    Cancelled,    // stopped at the user's request while it ran; it was killed
};

struct ProcessResult {
    ProcessOutcome outcome = ProcessOutcome::StartFailed;
    int exitCode = 0;      // when Finished
    qint64 processId = 0;  // when HandedOver
    QString errorText;     // what went wrong, for StartFailed, Crashed and TimedOut

    // Finished with exit code 0.
    bool succeeded() const { return outcome == ProcessOutcome::Finished && exitCode == 0; }
};

// Starts the program and waits for it to end, at most `timeLimit` when one is
// given; a program still running then is killed. The program's input is closed
// and its output discarded (or written to the command's output file). Blocks the
// calling thread.
ProcessResult runProcess(const ProcessCommand& command,
                         std::optional<std::chrono::milliseconds> timeLimit = std::nullopt);

// A request to stop a running program, set from any thread (a progress window's
// cancel button); the runner looks at it several times a second.
using ProcessCancel = std::shared_ptr<std::atomic<bool>>;
inline ProcessCancel makeProcessCancel() { return std::make_shared<std::atomic<bool>>(false); }

// The same, also ended (killed, outcome Cancelled) once `cancel` is set.
ProcessResult runProcess(const ProcessCommand& command, std::optional<std::chrono::milliseconds> timeLimit,
                         const ProcessCancel& cancel);

// Runs the program on a worker thread (runProcess) and calls `done` with the outcome on
// the GUI thread, never when `receiver` went away meanwhile. The caller's window waits
// for `done`; the other windows stay usable.
void runProcessOnWorker(const ProcessCommand& command, std::optional<std::chrono::milliseconds> timeLimit,
                        ProcessCancel cancel, QObject* receiver, std::function<void(const ProcessResult&)> done);

// Starts the program detached and returns at once (HandedOver with its process
// id, or StartFailed); the program keeps running when this program ends.
ProcessResult handOverToProcess(const ProcessCommand& command);

// Programs named in settings must be given by an absolute path to an existing,
// executable file.
enum class ProgramPathCheck { Ok, Empty, NotAbsolute, Missing, NotAFile, NotExecutable };
ProgramPathCheck checkProgramPath(const QString& path);
// Why a program's path was refused, as the user reads it in a message (empty: Ok).
QString programPathProblem(ProgramPathCheck check);

}  // namespace platform
