#pragma once
// A started procedure's MDI child in the main frame. It owns the procedure's
// WindowContext, which lives exactly as long as the window, and shows the widget the
// procedure built; when that widget closes itself, the child closes with it. Every
// window of the frame passes through it: it keeps the window's place under its
// procedure in the context's settings, as its content declared it (platform::ui::
// keptPlace: by default the position, and the size unless the content's size is fixed;
// nothing for content that declared its own place), and when it closes the window that
// opened it is activated again.

#include <memory>

#include <QMdiSubWindow>
#include <QPointer>
#include <QString>

class QCloseEvent;
class QShowEvent;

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

    // The frame's window that was active when this one was started; it is activated
    // again when this one closes.
    void setOpener(QMdiSubWindow* opener) { opener_ = opener; }
    QMdiSubWindow* opener() const { return opener_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool closing_ = false;
    bool placed_ = false;
    QPointer<QMdiSubWindow> opener_;
    QString procedure_;
    std::unique_ptr<platform::ui::WindowContext> context_;
};

}  // namespace shell
