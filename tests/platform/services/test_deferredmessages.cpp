// Messages held back while a transaction holds the data: nothing shows until the queue
// runs; then each step in the order it was added, a queue appended after the steps
// before it, and nothing after a step where the user chose to end the program.

#include "platform/services/deferredmessages.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

namespace {

// A queue of message boxes "1", "2", ..., with a step that ends the program after the
// box `endsAfter` (0: none ends it).
DeferredMessages queueOf(int boxes, int endsAfter, std::vector<QString>& ran)
{
    DeferredMessages q;
    for (int i = 1; i <= boxes; ++i) {
        q.add(Message{QString(), QString::number(i), MessageIcon::Information});
        if (i == endsAfter)
            q.addEnding([&ran] {
                ran.push_back(QStringLiteral("stop"));
                return true;
            });
        else
            q.add([&ran, i] { ran.push_back(QStringLiteral("step %1").arg(i)); });
    }
    return q;
}

std::vector<QString> texts(const ScriptedMessageService& script)
{
    std::vector<QString> out;
    for (const Message& m : script.shown())
        out.push_back(m.text);
    return out;
}

}  // namespace

TEST(DeferredMessages, RunsItsStepsInOrderAndStopsAfterOneThatEndsTheProgram)
{
    const struct {
        const char* what;
        int boxes;
        int endsAfter;
        bool ended;
        std::vector<QString> shown;
        std::vector<QString> ran;
    } cases[] = {
        {"nothing held", 0, 0, false, {}, {}},
        {"every step", 3, 0, false, {"1", "2", "3"}, {"step 1", "step 2", "step 3"}},
        {"ended after the second", 3, 2, true, {"1", "2"}, {"step 1", "stop"}},
        {"ended by the last", 2, 2, true, {"1", "2"}, {"step 1", "stop"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedMessageService script;
        std::vector<QString> ran;
        const DeferredMessages q = queueOf(c.boxes, c.endsAfter, ran);
        EXPECT_EQ(q.empty(), c.boxes == 0);
        EXPECT_TRUE(script.shown().empty());  // held until the queue runs
        EXPECT_EQ(q.run(), c.ended);
        EXPECT_EQ(texts(script), c.shown);
        EXPECT_EQ(ran, c.ran);
    }
}

TEST(DeferredMessages, AnAppendedQueueRunsAfterTheStepsBeforeIt)
{
    ScriptedMessageService script;
    std::vector<QString> ran;
    DeferredMessages first = queueOf(1, 0, ran);
    DeferredMessages second;
    second.add(Message{QString(), QStringLiteral("2"), MessageIcon::Warning});
    first.append(second);
    first.add(Message{QString(), QStringLiteral("3"), MessageIcon::Warning});
    EXPECT_EQ(first.size(), 4u);
    EXPECT_FALSE(first.run());
    EXPECT_EQ(texts(script), (std::vector<QString>{"1", "2", "3"}));
}
