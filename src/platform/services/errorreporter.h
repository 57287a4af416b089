#pragma once
// The program-wide error reporter: knows which procedure is running on each
// thread (every procedure gives its name when it opens and takes it back when
// it closes) and shows the messages of the data-file layer through the
// message service.

#include <QString>

namespace platform {

class ErrorReporter {
public:
    static ErrorReporter& instance();

    // Procedure names form a stack per thread.
    void enterProcedure(const QString& name);
    void leaveProcedure();
    QString currentProcedure() const;  // empty when none

    // Shows a notice (one "V redu"-style button) or a yes/no question through the
    // message service; %-placeholders are already filled in by the caller.
    void notify(const QString& title, const QString& text);
    bool ask(const QString& title, const QString& text);  // true = yes

    // The text shown for a file error: "Oznaka napake: " + code + " - " + text.
    static QString fileErrorText(int code, const QString& text);
};

// Gives the procedure's name to the reporter for the lifetime of the object.
class ProcedureScope {
public:
    explicit ProcedureScope(const QString& name) { ErrorReporter::instance().enterProcedure(name); }
    ~ProcedureScope() { ErrorReporter::instance().leaveProcedure(); }
    ProcedureScope(const ProcedureScope&) = delete;
    ProcedureScope& operator=(const ProcedureScope&) = delete;
};

}  // namespace platform
