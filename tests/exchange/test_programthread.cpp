// What the exchange's workers ask of the program's thread: the question runs there, the
// worker waits for it and gets its answer; on the program's thread it runs at once.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "exchange/programthread.h"

namespace test_programthread {

TEST(ProgramThread, AWorkersQuestionRunsOnTheProgramsThreadAndItsAnswerComesBack)
{
    QThread* program = QCoreApplication::instance()->thread();
    QThread* askedOn = nullptr;
    bool answer = false;
    int told = 0;
    QThread* worker = QThread::create([&] {
        answer = exchange::onProgramThread([&] {
            askedOn = QThread::currentThread();
            return true;
        });
        exchange::onProgramThread([&] { ++told; });  // a message: nothing comes back
    });
    worker->start();
    QElapsedTimer waited;
    waited.start();
    while (!worker->isFinished() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(worker->wait(1000));
    delete worker;
    EXPECT_EQ(askedOn, program);
    EXPECT_TRUE(answer);
    EXPECT_EQ(told, 1);
}

TEST(ProgramThread, OnTheProgramsThreadTheQuestionRunsAtOnce)
{
    QThread* askedOn = nullptr;
    const int answer = exchange::onProgramThread([&] {
        askedOn = QThread::currentThread();
        return 7;
    });
    EXPECT_EQ(answer, 7);
    EXPECT_EQ(askedOn, QThread::currentThread());
}

}  // namespace test_programthread
