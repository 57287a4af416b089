// The data-layer tests. The same program is also the worker process of the
// reliability tests: started with ZV_DATA_WORKER set, it does that work instead.

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "worker.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(datatest::kWorkerVariable))
        return datatest::runWorker(qEnvironmentVariable(datatest::kWorkerVariable), app.arguments().mid(1));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
