#pragma once
// Starts a window the way a user does: through a menu item or toolbar button of the
// main frame set up over a test's data folder. Header only: the test programs that
// use it link the shell.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <memory>

#include "platform/config/paths.h"
#include "shell/globals.h"
#include "shell/mainframe.h"

namespace testsupport {

inline shell::MainFrameSetup frameSetup(platform::data::DataEnvironment& env, shell::Globals& globals,
                                        const QString& folder)
{
    return shell::MainFrameSetup{
        .data = env,
        .globals = globals,
        .paths = std::make_shared<platform::PathMap>(folder),
        .procedures = shell::ProcedureRegistry::entryProcedures(),
        .opened = {},
        .refreshEInvoiceNames = {},
    };
}

// Triggers the frame's enabled action with `caption` and returns the one MDI child it
// opened; a missing or disabled action, or any other number of children, fails the test.
inline QMdiSubWindow* startFromFrame(shell::MainFrame& frame, const QString& caption)
{
    QAction* found = nullptr;
    for (QAction* action : frame.findChildren<QAction*>())
        if (action->text() == caption)
            found = action;
    if (!found) {
        ADD_FAILURE() << "no menu item or button " << caption.toStdString();
        return nullptr;
    }
    EXPECT_TRUE(found->isEnabled());
    found->trigger();
    QApplication::processEvents();
    const auto children = frame.findChild<QMdiArea*>()->subWindowList();
    EXPECT_EQ(children.size(), 1);
    return children.size() == 1 ? children.front() : nullptr;
}

}  // namespace testsupport
