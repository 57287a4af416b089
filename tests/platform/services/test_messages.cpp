/*
 * Checks the message box model and the scripted service that stands in for the user. A
 * ScriptedMessageService makes itself the current service while it lives, so showMessage, askYesNo
 * and chooseFile reach it without being handed it. It records each request and answers from a
 * queue filled beforehand, falling back to the box's default button once the queue is empty.
 * Button numbers count from 1 throughout.
 */
#include "platform/services/messages.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

using namespace platform;

TEST(MessageDisplayText, EveryBarIsOneLineBreak)
{
    // Runs of bars are neither merged nor trimmed: "||a||" gives two line breaks on each side of
    // the a.
    struct Case {
        const char* text;
        const char* display;
    };
    const Case cases[] = {
        {"Zapis ni shranjen.", "Zapis ni shranjen."},
        {"a|b", "a\nb"},
        {"a||b", "a\n\nb"},
        {"a|||b", "a\n\n\nb"},
        {"|a", "\na"},
        {"a|", "a\n"},
        {"||a||", "\n\na\n\n"},
        {"", ""},
        {"Šifra: čžš|Đ", "Šifra: čžš\nĐ"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(messageDisplayText(QString::fromUtf8(c.text)), QString::fromUtf8(c.display)) << c.text;
}

TEST(Message, CaptionsAndDefaultChoiceFallBackSensibly)
{
    // With no buttons set, the box still offers one caption, and the default choice is that
    // button.
    Message none;
    EXPECT_EQ(none.captions(), QStringList{"V redu"});
    EXPECT_EQ(none.defaultChoice(), 1);

    Message question;
    question.buttons = {"Da", "Ne"};
    question.defaultButton = 2;
    EXPECT_EQ(question.captions(), (QStringList{"Da", "Ne"}));
    EXPECT_EQ(question.defaultChoice(), 2);

    // With two buttons only 1 and 2 are valid. Zero, a negative number and 3, one past the end,
    // all fall back to the first button.
    for (int outOfRange : {0, -1, 3}) {
        question.defaultButton = outOfRange;
        EXPECT_EQ(question.defaultChoice(), 1) << outOfRange;
    }
}

TEST(ScriptedMessageService, AnswersFromTheQueueThenWithTheDefault)
{
    ScriptedMessageService script;
    script.answer(2);
    // Zero is no button's number, yet it comes back as it was queued: scripted answers are not
    // replaced by the default.
    script.answer(0);

    EXPECT_EQ(showMessage(" OPOZORILO", "Prvo", MessageIcon::Warning, {"Da", "Ne", "Prekini"}, 1), 2);
    EXPECT_EQ(showMessage(" OPOZORILO", "Drugo", MessageIcon::Warning, {"Da", "Ne"}), 0);
    EXPECT_TRUE(script.allAnswersUsed());
    // Both queued answers are used up, so this box returns its default button, 3, and the next
    // one, which names no buttons, returns 1. These two make up the unscripted count of 2.
    EXPECT_EQ(showMessage(" OBVESTILO", "Tretje", MessageIcon::Information, {"Da", "Ne", "Prekini"}, 3), 3);
    EXPECT_EQ(showMessage(" OBVESTILO", "Četrto"), 1);

    const std::vector<Message> shown = script.shown();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].title, " OPOZORILO");
    EXPECT_EQ(shown[0].text, "Prvo");
    EXPECT_EQ(shown[0].icon, MessageIcon::Warning);
    EXPECT_EQ(shown[0].buttons, (QStringList{"Da", "Ne", "Prekini"}));
    EXPECT_EQ(shown[3].captions(), QStringList{"V redu"});
    EXPECT_EQ(script.results(), (std::vector<int>{2, 0, 3, 1}));
    EXPECT_EQ(script.unscriptedCount(), 2);

    // Leaves one answer unused on purpose, so that allAnswersUsed can only be true afterwards if
    // clear empties the answer queue as well as the records.
    script.answer(1);
    script.clear();
    EXPECT_TRUE(script.allAnswersUsed());
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(script.unscriptedCount(), 0);
}

TEST(ScriptedMessageService, AskYesNoUsesEnglishButtonsUnlessGiven)
{
    ScriptedMessageService script;
    script.answer(1);
    script.answer(2);
    EXPECT_TRUE(askYesNo("Confirm Delete", "Are you sure?"));
    EXPECT_FALSE(askYesNo(" VPRAŠANJE", "Brišem?", {"Da", "Ne"}));
    // The queue is empty here, so the default button 2 is taken and the result is false, the same
    // as a scripted No.
    EXPECT_FALSE(askYesNo(" VPRAŠANJE", "Brišem?", {"Da", "Ne"}, 2));  // unscripted: the default

    const std::vector<Message> shown = script.shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].buttons, (QStringList{"Yes", "No"}));
    EXPECT_EQ(shown[0].icon, MessageIcon::Question);
    EXPECT_EQ(shown[1].buttons, (QStringList{"Da", "Ne"}));
    EXPECT_EQ(shown[2].defaultButton, 2);
}

TEST(ScriptedMessageService, RecordsFileRequestsAndAnswersThem)
{
    ScriptedMessageService script;
    script.answerFile(QString("/tmp/racun.pdf"));
    // A queued nullopt plays a user who picks no file. The third request below has no answer
    // queued and gets the same result, so the recorded requests are what show that it arrived.
    script.answerFile(std::nullopt);

    const FileRequest save{"Shrani PDF", "/tmp", "racun.pdf", "PDF (*.pdf)", true, nullptr};
    const FileRequest open{"Odpri", "/tmp", "", "", false, nullptr};
    const FileRequest unanswered{"Brez odgovora", "/tmp", "", "", false, nullptr};
    EXPECT_EQ(MessageService::current().chooseFile(save), QString("/tmp/racun.pdf"));
    EXPECT_EQ(MessageService::current().chooseFile(open), std::nullopt);
    EXPECT_EQ(MessageService::current().chooseFile(unanswered), std::nullopt);

    const std::vector<FileRequest> requests = script.fileRequests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].fileName, "racun.pdf");
    EXPECT_TRUE(requests[0].save);
    EXPECT_EQ(requests[2].title, "Brez odgovora");
}

TEST(ScriptedMessageService, InstallsItselfAndRestoresThePreviousService)
{
    // Only the address is kept, to prove that the very same service object is current again after
    // both scripts are gone. Nested scripts must end in reverse order, which the blocks ensure.
    MessageService* before = &MessageService::current();
    {
        ScriptedMessageService outer;
        EXPECT_EQ(&MessageService::current(), &outer);
        {
            ScriptedMessageService inner;
            EXPECT_EQ(&MessageService::current(), &inner);
            showMessage("t", "x");
            EXPECT_EQ(inner.shown().size(), 1u);
            EXPECT_TRUE(outer.shown().empty());
        }
        EXPECT_EQ(&MessageService::current(), &outer);
    }
    EXPECT_EQ(&MessageService::current(), before);
}

TEST(ScriptedMessageService, TakesMessagesFromSeveralThreads)
{
    ScriptedMessageService script;
    constexpr int threads = 4;
    constexpr int perThread = 200;
    // Queues 400 answers for 800 boxes. Button 2 is never the default here, so exactly 400 results
    // of 2 and 400 unscripted ones mean that no answer was lost or handed out twice between
    // threads.
    for (int i = 0; i < threads * perThread / 2; ++i)
        script.answer(2);

    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([] {
            for (int i = 0; i < perThread; ++i)
                showMessage("t", "x", MessageIcon::None, {"Da", "Ne"});
        });
    }
    // The workers use the script through the current service, so they must all end before the
    // results are read and before the script is destroyed.
    for (std::thread& worker : workers)
        worker.join();

    const std::vector<int> results = script.results();
    ASSERT_EQ(results.size(), size_t(threads * perThread));
    EXPECT_EQ(std::count(results.begin(), results.end(), 2), threads * perThread / 2);
    EXPECT_EQ(script.unscriptedCount(), threads * perThread / 2);
}
