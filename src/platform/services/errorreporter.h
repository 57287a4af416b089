#pragma once
// The program-wide error reporter: knows which procedure is running on each
// thread (every procedure gives its name when it opens and takes it back when
// it closes) and shows the messages of the data-file layer through the
// message service. Shared by every thread.
//
// The data-file layer's messages are the old runtime's English ones: a notice
// has the button "OK", a question "Yes" and "No". Each message is also logged
// (category "zv.errors") with the procedure that was running.

#include <cstdint>

#include <QString>

class QWidget;

namespace platform {

class ErrorReporter {
public:
    static ErrorReporter& instance();

    // Procedure names form a stack per thread. A procedure may name its window:
    // the reporter's boxes belong to the innermost window of the thread's stack
    // that still exists.
    void enterProcedure(const QString& name, QWidget* window = nullptr);
    void leaveProcedure();             // ignored when the thread's stack is empty
    QString currentProcedure() const;  // empty when none
    QWidget* currentWindow() const;    // nullptr when none

    // Shows a notice ("OK") or a yes/no question ("Yes", "No") through the message
    // service; %-placeholders are already filled in by the caller.
    void notify(const QString& title, const QString& text);
    enum class DefaultAnswer : std::uint8_t { Yes, No };  // the button that Enter presses
    bool ask(const QString& title, const QString& text, DefaultAnswer answer = DefaultAnswer::Yes);  // true = yes

    // The text shown for a file error: "Oznaka napake: " + code + " - " + text.
    static QString fileErrorText(int code, const QString& text);

private:
    ErrorReporter() = default;
};

// Gives the procedure's name to the reporter for the lifetime of the object.
class ProcedureScope {
public:
    explicit ProcedureScope(const QString& name, QWidget* window = nullptr)
    {
        ErrorReporter::instance().enterProcedure(name, window);
    }
    ~ProcedureScope() { ErrorReporter::instance().leaveProcedure(); }
    ProcedureScope(const ProcedureScope&) = delete;
    ProcedureScope& operator=(const ProcedureScope&) = delete;
};

}  // namespace platform
