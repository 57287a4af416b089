// Every window the frame starts, opened offscreen inside a frame of its first-start
// size (1024 x 700): each of its buttons lies within the window's visible area or can
// be scrolled to.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QToolBar>

#include "app/parts.h"
#include "dictionary/dictionary.h"
#include "shell/firstrun.h"
#include "shell/globals.h"
#include "shell/mainframe.h"
#include "support/datafolder.h"
#include "support/frametest.h"

namespace test_windowreach {

// Scrolls every scroll area that `button` lies in (the innermost first) so that it
// shows the button; then whether the button lies wholly within each of its parents up
// to its window.
bool reachable(QAbstractButton* button)
{
    for (QWidget* w = button->parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
            scroll->ensureWidgetVisible(button, 0, 0);
        } else if (auto* area = qobject_cast<QMdiArea*>(w)) {
            const QPoint at = button->mapTo(area->viewport(), QPoint());
            area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->value() + at.x());
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() + at.y());
        }
    }
    for (QWidget* w = button->parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (!w->rect().contains(QRect(button->mapTo(w, QPoint()), button->size())))
            return false;
    return true;
}

// The buttons a window shows of its own (not the scroll buttons of its tab bars).
QList<QAbstractButton*> buttonsOf(QWidget& window)
{
    QList<QAbstractButton*> out;
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
        if (button->isVisibleTo(&window) && !qobject_cast<QTabBar*>(button->parentWidget()) &&
            !qobject_cast<QToolBar*>(button->parentWidget()))
            out.push_back(button);
    return out;
}

class WindowReachTest : public testsupport::DataFolderTest {
protected:
    WindowReachTest() : DataFolderTest(dictionary::files()) {}
};

TEST_F(WindowReachTest, EveryButtonOfEveryWindowCanBeReachedInTheFirstStartFrame)
{
    app::installParts();
    shell::Globals& globals = shell::globals();
    const shell::Globals saved = globals;
    {
        platform::data::DataContext setup(env_);
        ASSERT_TRUE(shell::createDataFiles(setup));
    }
    globals.OSNOVNAENOTA = 1;
    shell::MainFrame frame(testsupport::frameSetup(env_, globals, folder_.path()));
    frame.showNormal();
    frame.resize(1024, 700);
    QApplication::processEvents();
    QStringList unreachable;
    int windows = 0;
    for (const QString& name : shell::ProcedureRegistry::entryProcedures().names()) {
        if (name == u"PrenosNV")
            continue;  // the new version's download goes to the network
        const QList<QWidget*> before = QApplication::topLevelWidgets();
        messages_.clear();
        if (!frame.start(name))
            continue;
        QApplication::processEvents();
        QList<QWidget*> opened;
        for (QMdiSubWindow* child : frame.mdiArea()->subWindowList())
            opened.push_back(child);
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && !before.contains(top) && qobject_cast<QDialog*>(top))
                opened.push_back(top);
        for (QWidget* window : opened) {
            ++windows;
            for (QAbstractButton* button : buttonsOf(*window))
                if (!reachable(button))
                    unreachable << name + QStringLiteral(": ") + button->text();
        }
        frame.mdiArea()->closeAllSubWindows();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible() && !before.contains(top))
                dialog->reject();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_GT(windows, 20);
    EXPECT_TRUE(unreachable.isEmpty()) << unreachable.join(u'\n').toStdString();
    frame.close();
    globals = saved;
}

}  // namespace test_windowreach
