#include "support/testmain.h"

#include <QApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace testsupport {
namespace {

MainHook& hook()
{
    static MainHook h;
    return h;
}

}  // namespace

bool setMainHook(MainHook h)
{
    hook() = std::move(h);
    return true;
}

}  // namespace testsupport

int main(int argc, char** argv)
{
    // Headless also when the test list is read at build time.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Scratch folders (the tests' data folders, the program's private work folders) in
    // memory when the machine has a shared-memory folder and TMPDIR names none: on a
    // disk every database write waits for its sync, most of a test's time.
    if (qEnvironmentVariableIsEmpty("TMPDIR")) {
        const QFileInfo shm(QStringLiteral("/dev/shm"));
        if (shm.isDir() && shm.isWritable())
            qputenv("TMPDIR", "/dev/shm");
    }
    // A field name a record does not have stops the test program (and the program a
    // test starts) instead of reading as blank. A test that runs a child of its own with
    // the release build's quiet reading sets it to 0 for the child.
    if (qEnvironmentVariableIsEmpty("ZV_STRICT_FIELD_NAMES"))
        qputenv("ZV_STRICT_FIELD_NAMES", "1");
    QApplication app(argc, argv);
    if (const auto& h = testsupport::hook()) {
        if (const std::optional<int> code = h(QApplication::arguments().mid(1)))
            return *code;
    }
    ::testing::InitGoogleTest(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    // A test that skipped for want of what it needs (the tests' server, a tool, a
    // privilege) is seen: CTest shows the run as skipped, not as passed. A failure
    // stays a failure.
    if (failed == 0 && ::testing::UnitTest::GetInstance()->skipped_test_count() > 0)
        return ZV_TEST_SKIP_RETURN_CODE;
    return failed;
}
