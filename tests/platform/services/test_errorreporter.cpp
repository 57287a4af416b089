/*
 * Checks how the shared error reporter tracks the procedure and window a thread is in, and how it
 * shows notices and questions. ProcedureScope puts a name, and optionally a window, on the calling
 * thread's stack and takes it off at the end of its block. Boxes go out through the current
 * message service, so a ScriptedMessageService must exist before notify or ask runs.
 */
#include "platform/services/errorreporter.h"

#include "platform/services/messages.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <latch>
#include <thread>

namespace test_errorreporter {

using namespace platform;

ErrorReporter& reporter() { return ErrorReporter::instance(); }

TEST(ErrorReporter, EachThreadHasItsOwnProcedureStack)
{
    ProcedureScope main("Main");
    // entered opens once both threads have pushed their scopes; checked holds them there until the
    // main thread has read its own top. Without the overlap one thread could finish before the
    // other began, and a stack shared by all threads could pass.
    std::latch entered(2);
    std::latch checked(1);
    // The preset "not run" tells a thread that read an empty name from one that never stored a
    // result.
    QString seenA, seenB, afterLeaveA, seenByLateThread = "not run";

    std::thread a([&] {
        ProcedureScope browse("BrowseDOKUMENT");
        ProcedureScope update("UpdateDOKUMENT");
        entered.count_down();
        checked.wait();  // both threads hold their stacks at the same time
        seenA = reporter().currentProcedure();
        reporter().leaveProcedure();
        afterLeaveA = reporter().currentProcedure();
        reporter().enterProcedure("UpdateDOKUMENT");  // balanced again for the scope's end
    });
    std::thread b([&] {
        ProcedureScope browse("BrowseRACUNI");
        entered.count_down();
        checked.wait();
        seenB = reporter().currentProcedure();
    });
    entered.wait();
    EXPECT_EQ(reporter().currentProcedure(), "Main");
    checked.count_down();
    a.join();
    b.join();
    std::thread late([&] { seenByLateThread = reporter().currentProcedure(); });
    late.join();

    EXPECT_EQ(seenA, "UpdateDOKUMENT");
    EXPECT_EQ(afterLeaveA, "BrowseDOKUMENT");
    EXPECT_EQ(seenB, "BrowseRACUNI");
    EXPECT_EQ(seenByLateThread, "");
    EXPECT_EQ(reporter().currentProcedure(), "Main");
}

TEST(ErrorReporter, LeavingWithNoProcedureIsHarmless)
{
    // A new thread starts with an empty stack, so this leave has nothing to remove. The scope
    // entered afterwards must still become the top.
    std::thread t([] {
        reporter().leaveProcedure();
        EXPECT_EQ(reporter().currentProcedure(), "");
        ProcedureScope scope("Proces");
        EXPECT_EQ(reporter().currentProcedure(), "Proces");
    });
    t.join();
}

TEST(ErrorReporter, NoticesAndQuestionsGoThroughTheMessageService)
{
    ScriptedMessageService script;
    reporter().notify("Record Insert Error", "An error was experienced during the creation of a record. Error: "
                                             + ErrorReporter::fileErrorText(5, "Access denied") + ".");
    // Answers are button numbers from 1, so 1 is Yes and 2 is No. They are queued after the
    // notice, which therefore cannot use up one meant for a question.
    script.answer(1);
    script.answer(2);
    EXPECT_TRUE(reporter().ask("Auto Increment Error", "Try Again?"));
    EXPECT_FALSE(reporter().ask("Record Delete Error", "Delete it again?"));
    // Unscripted: the default, "No".
    EXPECT_FALSE(reporter().ask("Confirm Delete", "Are you sure?", ErrorReporter::DefaultAnswer::No));

    const std::vector<Message> shown = script.shown();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].title, "Record Insert Error");
    EXPECT_EQ(shown[0].text,
              "An error was experienced during the creation of a record. Error: Oznaka napake: 5 - Access denied.");
    EXPECT_EQ(shown[0].buttons, QStringList{"OK"});
    EXPECT_EQ(shown[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(shown[1].buttons, (QStringList{"Yes", "No"}));
    EXPECT_EQ(shown[1].defaultButton, 1);
    EXPECT_EQ(shown[1].icon, MessageIcon::Question);
    EXPECT_EQ(shown[3].defaultButton, 2);
}

TEST(ErrorReporter, BoxesBelongToTheInnermostLiveWindowOfTheThread)
{
    ScriptedMessageService script;
    auto frameWindow = std::make_unique<QWidget>();
    auto listWindow = std::make_unique<QWidget>();
    {
        ProcedureScope frame("Main", frameWindow.get());
        ProcedureScope list("BrowseSFPARTN", listWindow.get());
        {
            ProcedureScope process("ProcesBrezOkna");  // runs in its caller's window
            EXPECT_EQ(reporter().currentWindow(), listWindow.get());
            reporter().notify("t", "x");
            EXPECT_EQ(script.shown().back().parent, listWindow.get());
        }
        // Destroys the window while its scope is still on the stack. The lookup has to pass over
        // the dead window and reach the frame's, or the next box would get a dangling parent.
        listWindow.reset();
        EXPECT_EQ(reporter().currentWindow(), frameWindow.get());
        reporter().notify("t", "y");
    }
    EXPECT_EQ(reporter().currentWindow(), nullptr);

    EXPECT_EQ(script.shown().back().parent, frameWindow.get());
}

TEST(ErrorReporter, FileErrorText)
{
    EXPECT_EQ(ErrorReporter::fileErrorText(2, "File not found"), "Oznaka napake: 2 - File not found");
    // The error text may hold %1 or a percent sign itself. Running QString::arg over the finished
    // string would replace that %1, so the text has to come through untouched.
    EXPECT_EQ(ErrorReporter::fileErrorText(-1, "%1 50%"), "Oznaka napake: -1 - %1 50%");
    EXPECT_EQ(ErrorReporter::fileErrorText(0, ""), "Oznaka napake: 0 - ");
}

}  // namespace test_errorreporter
