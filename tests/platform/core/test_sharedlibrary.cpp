/*
 * Checks that functions looked up by name in a shared library reach the caller as a complete table
 * or not at all. The table tests resolve symbols into its slots, copy the library object's reason
 * into the table's why, then ask get() for the table. The copy comes after the last resolve,
 * because the reason gathers in the library object and an earlier copy would miss a later failure.
 */
#include "platform/core/sharedlibrary.h"

#include <gtest/gtest.h>

#include <cmath>

namespace test_sharedlibrary {

using platform::LibraryFunctions;
using platform::SharedLibrary;

// Two functions of the C maths library, as a loader's table holds them.
struct MathFunctions {
    double (*cos)(double) = nullptr;
    double (*sqrt)(double) = nullptr;
};

TEST(SharedLibrary, ResolvesTheFunctionsOfALibraryThatLoads)
{
    SharedLibrary so("libm.so.6");
    LibraryFunctions<MathFunctions> loaded;
    so.resolve("cos", loaded.functions.cos);
    so.resolve("sqrt", loaded.functions.sqrt);
    loaded.why = so.why();

    // Preset so that a successful get() can be seen to leave the caller's text alone.
    QString why = QStringLiteral("untouched");
    const MathFunctions* m = loaded.get(&why);
    ASSERT_NE(m, nullptr) << why.toStdString();
    EXPECT_EQ(why, QStringLiteral("untouched"));
    EXPECT_EQ(m->sqrt(16.0), 4.0);
    EXPECT_EQ(m->cos(0.0), 1.0);
}

TEST(SharedLibrary, TellsWhyALibraryCannotBeUsed)
{
    struct Case {
        const char* name;
        const char* library;
        const char* symbol;
        QString why;  // contains
    };
    const Case cases[] = {
        {"missing library", "libzv-no-such-library.so.1", "cos", QStringLiteral("libzv-no-such-library.so.1")},
        {"missing function", "libm.so.6", "zv_no_such_function", QStringLiteral("libm.so.6 lacks zv_no_such_function")},
    };
    for (const Case& c : cases) {
        SharedLibrary so(c.library);
        LibraryFunctions<MathFunctions> loaded;
        // In the missing function case the sqrt lookup after this one names a real function of
        // libm, yet get() must still refuse: one failed lookup spoils the whole table.
        so.resolve(c.symbol, loaded.functions.cos);
        so.resolve("sqrt", loaded.functions.sqrt);
        loaded.why = so.why();
        EXPECT_EQ(loaded.functions.cos, nullptr) << c.name;
        QString why;
        EXPECT_EQ(loaded.get(&why), nullptr) << c.name;
        EXPECT_TRUE(why.contains(c.why)) << c.name << ": " << why.toStdString();
        // A caller with no use for the reason may pass null.
        EXPECT_EQ(loaded.get(nullptr), nullptr) << c.name;
    }

    // A library that loaded but did not initialise: the first reason stays.
    SharedLibrary so("libm.so.6");
    so.fail(QStringLiteral("did not initialise"));
    so.fail(QStringLiteral("a later reason"));
    EXPECT_EQ(so.why(), QStringLiteral("did not initialise"));
}

}  // namespace test_sharedlibrary
