#pragma once
// A started procedure's MDI child in the main frame. It owns the procedure's
// WindowContext, which lives exactly as long as the window, and shows the widget the
// procedure built; when that widget closes itself, the child closes with it.

#include <memory>

#include <QMdiSubWindow>
#include <QString>

class QCloseEvent;

namespace platform::ui {
class WindowContext;
}

namespace shell {

class ProcedureWindow : public QMdiSubWindow {
    Q_OBJECT
public:
    ProcedureWindow(QString procedure, std::unique_ptr<platform::ui::WindowContext> context);
    ~ProcedureWindow() override;

    const QString& procedure() const { return procedure_; }
    platform::ui::WindowContext& context() { return *context_; }

    // Shows the procedure's window content; when the content closes, so does the child.
    void setContent(QWidget* content);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool closing_ = false;
    QString procedure_;
    std::unique_ptr<platform::ui::WindowContext> context_;
};

}  // namespace shell
