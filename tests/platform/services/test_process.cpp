// The process runner against the stand-in program tools/zv_echo_args, which
// writes its process id, working folder, ZV_ECHO_VAR and arguments to a file.

#include "platform/services/process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include "support/testsupport.h"

#include <csignal>
#include <thread>

#include <sys/types.h>
#include <signal.h>

namespace test_process {

using namespace platform;
using namespace std::chrono_literals;

QString echoProgram() { return testsupport::binaryDir() + QStringLiteral("/tools/zv_echo_args"); }

struct Echo {
    qint64 processId = 0;
    QString workingFolder;
    QString variable;
    QStringList arguments;
};

// What the stand-in wrote; nothing when the file is not there.
std::optional<Echo> readEcho(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Each field ends in a zero byte, so the split leaves one empty piece at the end: three fields
    // give four pieces. An empty file still gives one piece, so removing the last is valid there
    // too.
    QList<QByteArray> fields = f.readAll().split('\0');
    fields.removeLast();  // after the last terminator
    // An empty or only partly written file counts as no echo yet, which lets waitForEcho try
    // again.
    if (fields.size() < 3)
        return std::nullopt;
    Echo echo{fields[0].toLongLong(), QString::fromUtf8(fields[1]), QString::fromUtf8(fields[2]), {}};
    for (qsizetype i = 3; i < fields.size(); ++i)
        echo.arguments << QString::fromUtf8(fields[i]);
    return echo;
}

// Polls every 20 ms for up to 20 s, for callers that may look before the program has written its
// file. Gives nothing if the time runs out.
std::optional<Echo> waitForEcho(const QString& file)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 20000) {
        if (auto echo = readEcho(file))
            return echo;
        QThread::msleep(20);
    }
    return std::nullopt;
}

// Signal 0 delivers nothing and only asks whether the process can be signalled. A refusal for lack
// of permission still means that it exists; only ESRCH means it is gone. An ended child nobody has
// waited for still counts as existing, so false also shows that it was reaped.
bool processExists(qint64 processId) { return ::kill(pid_t(processId), 0) == 0 || errno != ESRCH; }

ProcessCommand echoCommand(const QString& out, const QString& mode, const QStringList& arguments = {})
{
    return ProcessCommand{echoProgram(), QStringList{out, mode} + arguments, {}, {}};
}

TEST(ProcessRunner, ReportsTheExitCode)
{
    testsupport::TempFolder folder;
    // 255 is the largest code an eight-bit POSIX exit status can carry. Any code but 0 is a
    // finished run that did not succeed.
    for (int code : {0, 1, 3, 255}) {
        const ProcessResult result = runProcess(echoCommand(folder.file("echo"), QString::number(code)), 30s);
        EXPECT_EQ(result.outcome, ProcessOutcome::Finished) << code;
        EXPECT_EQ(result.exitCode, code);
        EXPECT_EQ(result.succeeded(), code == 0);
        EXPECT_TRUE(result.errorText.isEmpty());
    }
}

TEST(ProcessRunner, PassesArgumentsVerbatimWithoutAShell)
{
    testsupport::TempFolder folder;
    // Quotes, blanks, an empty string, a line break and shell syntax, each as one argument. If a
    // shell saw them, several would create a file named INJECTED, others would be split or
    // expanded.
    const QStringList arguments{
        "two words",     "\"quoted\"",  "it's",   "a;b",        "$(touch INJECTED)", "`touch INJECTED`",
        "x && touch INJECTED", "> INJECTED", "*",  "",           "ImePrograma=C:\\Prodaja\\zadaver.exe",
        "  padded  ",    "ščžŠČŽ đĐ",   "|",      "%PATH%",     "$HOME",             "line\nbreak",
    };
    ProcessCommand command = echoCommand(folder.file("echo"), "0", arguments);
    // A relative INJECTED would land in this folder, which is where the check at the end looks for
    // it.
    command.workingFolder = folder.path();
    command.environment.insert("ZV_ECHO_VAR", "a b;$(touch INJECTED)");

    const ProcessResult result = runProcess(command, 30s);
    ASSERT_TRUE(result.succeeded()) << result.errorText.toStdString();
    const auto echo = readEcho(folder.file("echo"));
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->arguments, arguments);
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link, while the program reports the resolved path.
    EXPECT_EQ(QDir(echo->workingFolder).canonicalPath(), QDir(folder.path()).canonicalPath());
    EXPECT_EQ(echo->variable, "a b;$(touch INJECTED)");
    EXPECT_FALSE(QFile::exists(folder.file("INJECTED")));
}

TEST(ProcessRunner, WorksFromAProcedureThread)
{
    testsupport::TempFolder folder;
    ProcessResult result;
    // A plain std::thread runs no Qt event loop, so the runner must be able to wait for the
    // program without one. The join makes the result ready to read.
    std::thread procedure([&] { result = runProcess(echoCommand(folder.file("echo"), "7"), 30s); });
    procedure.join();
    EXPECT_EQ(result.outcome, ProcessOutcome::Finished);
    EXPECT_EQ(result.exitCode, 7);
}

TEST(ProcessRunner, TellsAStartFailureApartFromAnExitCode)
{
    testsupport::TempFolder folder;
    folder.write("not-executable", "#!/bin/sh\nexit 0\n");
    struct Case {
        const char* what;
        ProcessCommand command;
    };
    const Case cases[] = {
        {"missing program", {folder.file("no-such-program"), {}, {}, {}}},
        {"missing program in PATH", {"zv-no-such-program-anywhere", {}, {}, {}}},
        {"not executable", {folder.file("not-executable"), {}, {}, {}}},
        {"a folder", {folder.path(), {}, {}, {}}},
        {"no program", {"", {}, {}, {}}},
        {"missing working folder", {echoProgram(), {folder.file("echo"), "0"}, folder.file("no-such-folder"), {}}},
    };
    // Both ways of starting must report the failure themselves. Handing over does not wait for the
    // program, so the caller has no later result to learn it from.
    for (const Case& c : cases) {
        const ProcessResult waited = runProcess(c.command, 30s);
        EXPECT_EQ(waited.outcome, ProcessOutcome::StartFailed) << c.what;
        EXPECT_FALSE(waited.errorText.isEmpty()) << c.what;
        EXPECT_FALSE(waited.succeeded()) << c.what;

        const ProcessResult handedOver = handOverToProcess(c.command);
        EXPECT_EQ(handedOver.outcome, ProcessOutcome::StartFailed) << c.what;
        EXPECT_FALSE(handedOver.errorText.isEmpty()) << c.what;
    }
    // The last case names a real program and a valid output file, so an echo here would mean that
    // it ran in spite of its missing working folder.
    EXPECT_FALSE(QFile::exists(folder.file("echo")));
}

TEST(ProcessRunner, ReportsACrash)
{
    testsupport::TempFolder folder;
    const ProcessResult result = runProcess(echoCommand(folder.file("echo"), "crash"), 30s);
    EXPECT_EQ(result.outcome, ProcessOutcome::Crashed);
    EXPECT_FALSE(result.succeeded());
    EXPECT_FALSE(result.errorText.isEmpty());
}

TEST(ProcessRunner, KillsAProgramThatOutlivesItsTimeLimit)
{
    testsupport::TempFolder folder;
    QElapsedTimer waited;
    waited.start();
    const ProcessResult result = runProcess(echoCommand(folder.file("echo"), "sleep"), 1500ms);
    EXPECT_LT(waited.elapsed(), 30000);  // the stand-in sleeps for 60 s when left alone
    EXPECT_EQ(result.outcome, ProcessOutcome::TimedOut);
    EXPECT_FALSE(result.errorText.isEmpty());

    const auto echo = readEcho(folder.file("echo"));
    ASSERT_TRUE(echo) << "the stand-in did not start within the time limit";
    EXPECT_FALSE(processExists(echo->processId));
}

TEST(ProcessRunner, EndsAProgramWithoutTimeLimitWhenCancelled)
{
    testsupport::TempFolder folder;
    const ProcessCancel cancel = makeProcessCancel();
    // Waiting for the echo makes the cancel hit a running program rather than one still starting.
    // It has to come from another thread, because runProcess blocks this one.
    std::thread canceller([&] {
        // Once the stand-in runs (it sleeps for 60 s when left alone).
        if (waitForEcho(folder.file("echo")))
            cancel->store(true);
    });
    const ProcessResult result = runProcess(echoCommand(folder.file("echo"), "sleep"), std::nullopt, cancel);
    canceller.join();
    EXPECT_EQ(result.outcome, ProcessOutcome::Cancelled);
    EXPECT_FALSE(result.succeeded());
    const auto echo = readEcho(folder.file("echo"));
    ASSERT_TRUE(echo);
    EXPECT_FALSE(processExists(echo->processId));

    // A token never set changes nothing.
    const ProcessResult finished = runProcess(echoCommand(folder.file("echo2"), "4"), std::nullopt, makeProcessCancel());
    EXPECT_EQ(finished.outcome, ProcessOutcome::Finished);
    EXPECT_EQ(finished.exitCode, 4);
}

TEST(ProcessRunner, HandsOverWithoutWaiting)
{
    testsupport::TempFolder folder;
    const QStringList arguments{" ImePrograma=/opt/zadaver/zadaver", " OpisPrograma=", "ZADAVER-ED-EVUZIV"};
    const ProcessResult result = handOverToProcess(echoCommand(folder.file("echo"), "sleep", arguments));
    ASSERT_EQ(result.outcome, ProcessOutcome::HandedOver) << result.errorText.toStdString();
    EXPECT_GT(result.processId, 0);

    // The hand-over may return before the program has written anything, so this polls instead of
    // reading once. The equal process ids then show that the reported id is the program's own, not
    // that of a helper in between.
    const auto echo = waitForEcho(folder.file("echo"));
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->processId, result.processId);
    EXPECT_EQ(echo->arguments, arguments);
    // Returned while the program still runs (it sleeps for 60 s).
    EXPECT_TRUE(processExists(result.processId));
    ::kill(pid_t(result.processId), SIGKILL);
}

TEST(ProgramPath, MustBeAnAbsolutePathToAnExecutableFile)
{
    testsupport::TempFolder folder;
    folder.write("BackUp.EXE", "#!/bin/sh\nexit 0\n");
    // Sets read and write only, so the file exists and is a regular file but lacks the execute
    // permission.
    QFile::setPermissions(folder.file("BackUp.EXE"), QFile::ReadOwner | QFile::WriteOwner);
    struct Case {
        QString path;
        ProgramPathCheck expected;
    };
    // The cases go from no path at all to a usable program, each failing at a different point. A
    // drive-letter path has no leading slash and so is not absolute here, and a folder is told
    // apart from a missing file.
    const Case cases[] = {
        {"", ProgramPathCheck::Empty},
        {"BackUp.EXE", ProgramPathCheck::NotAbsolute},
        {"./tools/zv_echo_args", ProgramPathCheck::NotAbsolute},
        {"C:\\FURS\\DAVCNABLAGAJNACONSOLE.EXE", ProgramPathCheck::NotAbsolute},
        {folder.file("NV1.exe"), ProgramPathCheck::Missing},
        {folder.path(), ProgramPathCheck::NotAFile},
        {folder.file("BackUp.EXE"), ProgramPathCheck::NotExecutable},
        {echoProgram(), ProgramPathCheck::Ok},
    };
    for (const Case& c : cases)
        EXPECT_EQ(checkProgramPath(c.path), c.expected) << c.path.toStdString();
}

}  // namespace test_process
