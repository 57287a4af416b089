// Postings in processes of their own: one killed in the middle of a posting leaves
// every line with its stock; two posting one product at once lose no change.

#include <QProcess>

#include "postingfixture.h"
#include "worker.h"

namespace test_processes {

using namespace stocktest;

class ProcessTest : public PostingTest {
protected:
    ProcessTest() { setStock(kA, {D("100000"), D("1000000"), D("8")}); }

    std::unique_ptr<QProcess> startWorker(const QStringList& arguments)
    {
        return testsupport::startWorker(kWorkerVariable, QStringLiteral("post"), folder_.path(), arguments);
    }

    // Every stored line of the notes agrees with the stock: the quantity is the start
    // less the lines, the value the start less what each line recorded.
    void expectLinesAgreeWithStock(const std::vector<int>& notes, std::size_t expectedLines)
    {
        Decimal quantity = D("100000"), value = D("1000000");
        std::size_t count = 0;
        for (const int note : notes)
            for (const Record& l : storedLines(note)) {
                quantity -= l.decimal(u"KOLICINA");
                value -= l.decimal(u"KOLICINA") * l.decimal(u"NABAVNACENA");
                EXPECT_EQ(l.text(u"PROMETNAZALOGO"), QStringLiteral("-"));
                ++count;
            }
        EXPECT_EQ(count, expectedLines);
        EXPECT_EQ(stockOf(kA), (Figures{quantity, value, D("8")}));
    }
};

TEST_F(ProcessTest, AProcessKilledAfterTheLineOrTheStockWriteLeavesEveryLineWithItsStock)
{
    for (const char* stage : {"line", "stock"}) {
        SCOPED_TRACE(stage);
        const int note = stage == std::string_view("line") ? 1 : 2;
        if (note == 2)
            addHeader(2);
        auto worker = startWorker({QString::number(note), QStringLiteral("30"), QString::fromLatin1(stage),
                                   QStringLiteral("20")});
        ASSERT_TRUE(worker->waitForFinished(120000));
        EXPECT_EQ(worker->exitStatus(), QProcess::CrashExit) << worker->readAllStandardError().toStdString();
        // Reopened: 19 lines of the killed process, each with its stock.
        expectLinesAgreeWithStock(note == 1 ? std::vector<int>{1} : std::vector<int>{1, 2},
                                  note == 1 ? 19u : 38u);
    }
}

TEST_F(ProcessTest, TwoProcessesPostingOneProductLoseNoChange)
{
    constexpr int kLines = 1000;
    addHeader(2);
    auto first = startWorker({QStringLiteral("1"), QString::number(kLines)});
    auto second = startWorker({QStringLiteral("2"), QString::number(kLines)});
    for (auto* w : {first.get(), second.get()}) {
        ASSERT_TRUE(w->waitForFinished(600000));
        EXPECT_EQ(w->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(w->exitCode(), 0) << w->readAllStandardError().toStdString();
    }
    expectLinesAgreeWithStock({1, 2}, 2 * kLines);
    EXPECT_EQ(stockOf(kA)->quantity, D("94000"));  // 100,000 less 2 x 200 x (1+2+3+4+5)
}

}  // namespace test_processes
