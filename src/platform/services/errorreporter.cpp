/*
 * Keeps a stack of running procedures for each thread, labels log lines with the innermost name
 * and gives message boxes a parent window from the stack. enterProcedure() and leaveProcedure()
 * must be paired in nested order, which ProcedureScope does by its lifetime. The one reporter
 * object holds no data of its own, and the thread_local stack needs no lock.
 */
#include "platform/services/errorreporter.h"

#include "platform/services/messages.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <ranges>
#include <vector>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(errorLog, "zv.errors")

struct RunningProcedure {
    QString name;
    // Turns null when the widget is destroyed, so an entry that outlives its window leaves no
    // dangling pointer.
    QPointer<QWidget> window;
};

// The procedures running on this thread, innermost last.
thread_local std::vector<RunningProcedure> runningProcedures;

}  // namespace

ErrorReporter& ErrorReporter::instance()
{
    static ErrorReporter reporter;
    return reporter;
}

void ErrorReporter::enterProcedure(const QString& name, QWidget* window)
{
    runningProcedures.push_back(RunningProcedure{name, window});
}

void ErrorReporter::leaveProcedure()
{
    if (!runningProcedures.empty())
        runningProcedures.pop_back();
}

QString ErrorReporter::currentProcedure() const
{
    return runningProcedures.empty() ? QString() : runningProcedures.back().name;
}

QWidget* ErrorReporter::currentWindow() const
{
    // With A (has a window) and then B (has none) on the stack, this returns A's window while
    // currentProcedure() answers B.
    for (const RunningProcedure& procedure : runningProcedures | std::views::reverse) {
        if (procedure.window)
            return procedure.window;
    }
    return nullptr;
}

void ErrorReporter::notify(const QString& title, const QString& text)
{
    qCWarning(errorLog).noquote() << currentProcedure() << "-" << title << "-" << text;
    showMessage(title, text, MessageIcon::Exclamation, {QStringLiteral("OK")}, 1, currentWindow());
}

bool ErrorReporter::ask(const QString& title, const QString& text, DefaultAnswer answer)
{
    const bool yes = askYesNo(title, text, {QStringLiteral("Yes"), QStringLiteral("No")},
                              answer == DefaultAnswer::Yes ? 1 : 2,
                              currentWindow());
    // Logged after the box because the answer is part of the line; notify() logs before its box,
    // so its line is written while the user still reads.
    qCInfo(errorLog).noquote() << currentProcedure() << "-" << title << "-" << text << "-" << (yes ? "Yes" : "No");
    return yes;
}

QString ErrorReporter::fileErrorText(int code, const QString& text)
{
    return QStringLiteral("Oznaka napake: ") + QString::number(code) + QStringLiteral(" - ") + text;
}

}  // namespace platform
