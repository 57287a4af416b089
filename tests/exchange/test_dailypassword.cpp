// The password of the day of the exchange windows: the word and the opening date's day
// and month, the word kept as a digest of its own per window.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "exchange/dailypassword.h"
#include "platform/config/inifile.h"

namespace test_dailypassword {

using exchange::DailyPassword;

class DailyPasswordTest : public ::testing::Test {
protected:
    platform::Settings settings() const
    {
        return platform::Settings(platform::sharedIniFile(dir_.filePath(QStringLiteral("kal.ini"))));
    }
    QTemporaryDir dir_;
};

TEST_F(DailyPasswordTest, TheWordThenTheOpeningDaysDayAndMonth)
{
    // Few rounds: the digest's strength is not what this tests.
    const auto purchase = shell::AccessPassword::fromPassword(u"NAB", 1000);
    const platform::DayNumber day = platform::dayFromCivil(2026, 12, 16);
    const struct {
        const char* entry;
        bool accepted;
    } cases[] = {
        {"NAB1612", true},  {"nab1612", true},  {"NAB1612     ", true}, {" NAB1612", false}, {"NAX1612", false},
        {"IZD1612", false}, {"ZVP1612", false}, {"1612NAB", false},     {"NAB1712", false},  {"NAB16121", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DailyPassword(purchase, day).accepts(QString::fromUtf8(c.entry)), c.accepted) << c.entry;
    // Opened before midnight, used after: still the opening day's.
    const DailyPassword overnight(purchase, day);
    EXPECT_FALSE(overnight.accepts(QStringLiteral("NAB1712")));
    EXPECT_TRUE(overnight.accepts(QStringLiteral("NAB1612")));
    // Single-digit day and month with their zeros.
    EXPECT_TRUE(DailyPassword(purchase, platform::dayFromCivil(2027, 1, 3)).accepts(QStringLiteral("nab0301")));
}

TEST_F(DailyPasswordTest, EachWindowsWordIsADigestOfItsOwnKey)
{
    auto kal = settings();
    const auto purchase =
        exchange::readDailyWord(kal, exchange::kDostopNabavaFTPHashKey, exchange::kDostopNabavaFTPDefault);
    const auto catalogue =
        exchange::readDailyWord(kal, exchange::kDostopIzdelkiFTPHashKey, exchange::kDostopIzdelkiFTPDefault);
    const platform::DayNumber day = platform::dayFromCivil(2026, 12, 16);
    EXPECT_TRUE(DailyPassword(catalogue, day).accepts(QStringLiteral("IZD1612")));
    EXPECT_FALSE(DailyPassword(catalogue, day).accepts(QStringLiteral("NAB1612")));
    QFile file(dir_.filePath(QStringLiteral("kal.ini")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("DostopNabavaFTPHash=pbkdf2-sha256$")) << text.toStdString();
    EXPECT_TRUE(text.contains("DostopIzdelkiFTPHash=pbkdf2-sha256$")) << text.toStdString();
    EXPECT_FALSE(text.contains("NAB")) << text.toStdString();
    // A word stored once is the one read again, not the default.
    const auto chosen = shell::AccessPassword::fromPassword(u"KOP", 1000);
    ASSERT_TRUE(kal.writeAll({{QStringLiteral("PrenosFTP"), QStringLiteral("DostopNabavaFTPHash"), chosen.stored()}}));
    auto again = settings();
    const auto read =
        exchange::readDailyWord(again, exchange::kDostopNabavaFTPHashKey, exchange::kDostopNabavaFTPDefault);
    EXPECT_TRUE(DailyPassword(read, day).accepts(QStringLiteral("kop1612")));
    EXPECT_FALSE(DailyPassword(read, day).accepts(QStringLiteral("NAB1612")));
}

}  // namespace test_dailypassword
