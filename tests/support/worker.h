#pragma once
// Work a test program does in processes of its own, beside its tests (stations that
// write at once, a program killed in the middle of a write): the test starts its own
// program again with a variable set (startWorker), and that program, instead of
// running its tests, does the work the variable names on the data folder given first
// among its arguments (registerWorker). A worker has the folder's files under their
// default names in lower case, as DataFolderTest puts them, on the test store, and a
// scripted message service (questions answered yes) whose messages it writes to its
// error output at the end. Header only: the test programs that use it link the
// data-file layer and the services.

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/dictionary.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "support/testmain.h"
#include "support/teststore.h"

namespace testsupport {

// What a worker works on: the data folder's files through a context of its own.
struct WorkerData {
    QString folder;
    platform::data::DataEnvironment& environment;
    platform::data::DataContext& context;
};

// Does the work named `work` with `arguments` (those after the folder): the process's
// exit code, 0 when done, 1 when it failed (said on the error output), 2 when the work
// or its arguments are not known.
using WorkerFunction = std::function<int(WorkerData& data, const QString& work, const QStringList& arguments)>;

// The definitions of the files a worker works on.
using WorkerFiles = const std::vector<platform::data::FileDef>& (*)();

// Makes the test program a worker when it is started with `variable` set: it does
// `work` on the files of `files` and ends. Returns true, so that a test program can
// register it from a namespace-scope initialiser.
inline bool registerWorker(const char* variable, WorkerFiles files, WorkerFunction work)
{
    return setMainHook([variable, files, work](const QStringList& arguments) -> std::optional<int> {
        if (!qEnvironmentVariableIsSet(variable))
            return std::nullopt;
        if (arguments.isEmpty())
            return 2;
        const QString folder = arguments.at(0);
        platform::ScriptedMessageService messages;
        const platform::data::Dictionary dictionary(files());
        platform::data::DataEnvironment environment(
            dictionary,
            [&folder](const platform::data::FileDef& d) {
                return QDir(folder).filePath(platform::qs(d.defaultName).toLower());
            },
            testStoreFactory());
        int result = 2;
        {
            platform::data::DataContext context(environment);
            WorkerData data{folder, environment, context};
            result = work(data, qEnvironmentVariable(variable), arguments.mid(1));
        }
        for (const auto& m : messages.shown())
            std::fprintf(stderr, "message: %s - %s\n", m.title.toUtf8().constData(), m.text.toUtf8().constData());
        return result;
    });
}

// A worker's failure at `what` on file `f`, said on the error output with the layer's
// reason: the exit code 1.
inline int workerFailed(const platform::data::FileAccess& f, const char* what)
{
    std::fprintf(stderr, "%s failed: %s\n", what, f.lastError().errorText().toUtf8().constData());
    return 1;
}

// Starts this test program as a worker: `variable` set to `work`, the data folder
// `folder` and `arguments` after it. It runs on while the test goes on.
inline std::unique_ptr<QProcess> startWorker(const char* variable, const QString& work, const QString& folder,
                                             const QStringList& arguments)
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(variable), work);
    p->setProcessEnvironment(environment);
    p->setProgram(QCoreApplication::applicationFilePath());
    p->setArguments(QStringList{folder} + arguments);
    p->start();
    EXPECT_TRUE(p->waitForStarted());
    return p;
}

}  // namespace testsupport
