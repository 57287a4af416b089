// A record's fields are named in code: a name the file does not have is a fault of the
// code, which the test programs stop on, while `has` asks about a name on purpose.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "dictionary/builders.h"
#include "platform/data/layout.h"
#include "platform/data/record.h"

namespace test_recordnames {

using namespace platform::data;
using namespace dictionary::build;

Record docRecord()
{
    static const FileDef def{
        .label = "DOC",
        .prefix = "DOC",
        .defaultName = "DOC.TPS",
        .version = 1,
        .fields = {u32("ID"), text("NAME", 20), dec("AMOUNT", 9, 2)},
    };
    return Record(std::make_shared<const FileLayout>(def), QStringLiteral("DOC"));
}

TEST(RecordNamesDeathTest, ANameTheFileDoesNotHaveStopsTheTestProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* what;
        std::function<void(Record&)> use;
    };
    const Case cases[] = {
        {"value", [](Record& r) { (void)r.value(u"NAEM"); }},
        {"text", [](Record& r) { (void)r.text(u"DOC:NAEM"); }},
        {"integer", [](Record& r) { (void)r.integer(u"IDD"); }},
        {"decimal", [](Record& r) { (void)r.decimal(u"AMOUNTS"); }},
        {"set", [](Record& r) { r.set(u"NAEM", QStringLiteral("x")); }},
        {"another file's prefix", [](Record& r) { (void)r.text(u"LINE:NAME"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Record r = docRecord();
        EXPECT_DEATH(c.use(r), "has no field");
    }
}

// Release builds keep going: the name reads as no value and is not written. Run in a
// child that reads names as a release build does.
TEST(RecordNamesDeathTest, AReleaseBuildReadsAnUnknownNameAsNoValueAndDoesNotWriteIt)
{
#ifndef NDEBUG
    GTEST_SKIP() << "a debug build always stops on an unknown name";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QByteArray strict = qgetenv("ZV_STRICT_FIELD_NAMES");
    qputenv("ZV_STRICT_FIELD_NAMES", "0");
    EXPECT_EXIT(
        {
            Record r = docRecord();
            r.setText(u"NAME", QStringLiteral("Prvi"));
            const bool quiet = !r.set(u"NOSUCH", std::int64_t{1}) && !r.set(u"LINE:NAME", std::int64_t{1}) &&
                               r.text(u"NAEM").isEmpty() && r.integer(u"IDD") == 0 && r.decimal(u"AMOUNTS").isZero() &&
                               r.text(u"NAME") == QStringLiteral("Prvi");
            std::exit(quiet ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    qputenv("ZV_STRICT_FIELD_NAMES", strict);
}

TEST(RecordNames, HasAsksAboutANameWithoutStopping)
{
    const Record r = docRecord();
    EXPECT_TRUE(r.has(u"NAME"));
    EXPECT_TRUE(r.has(u"DOC:AMOUNT"));
    EXPECT_FALSE(r.has(u"NAEM"));
    EXPECT_FALSE(r.has(u"LINE:NAME"));
}

}  // namespace test_recordnames
