// Libraries opened on first use: a library or function that is not there is a reported
// failure, never a crash at the call.

#include <gtest/gtest.h>

#include <cstring>

#include "platform/report/ondemandlibrary.h"

using platform::report::OnDemandLibrary;

TEST(OnDemandLibrary, AFoundLibraryGivesItsFunctionsThatWork)
{
    const OnDemandLibrary library("libc.so.6");
    ASSERT_TRUE(library.isLoaded()) << library.error().toStdString();
    const auto length = library.function<decltype(std::strlen)>("strlen");
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("abc"), 3u);
    EXPECT_TRUE(library.error().isEmpty());
}

TEST(OnDemandLibrary, AMissingLibraryGivesNoFunctionsAndNamesItselfInTheError)
{
    const OnDemandLibrary library("libzv-not-installed.so.1");
    EXPECT_FALSE(library.isLoaded());
    EXPECT_EQ(library.function<int()>("anything"), nullptr);
    EXPECT_TRUE(library.error().contains(QStringLiteral("libzv-not-installed.so.1")));
}

TEST(OnDemandLibrary, AMissingFunctionIsNullAndNamedInTheError)
{
    const OnDemandLibrary library("libc.so.6");
    ASSERT_TRUE(library.isLoaded());
    EXPECT_EQ(library.function<int()>("zv_no_such_function"), nullptr);
    EXPECT_TRUE(library.error().contains(QStringLiteral("zv_no_such_function")));
}
