// The access password: its digest, and the old clear-text key "Odstop" turned into
// one once.

#include "shell/accesspassword.h"
#include "shell/startupsettings.h"

#include "platform/config/settings.h"
#include "platform/core/text.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

namespace test_startup_password {

using shell::AccessPassword;

constexpr int kQuick = 1000;  // iterations for the tests of matching alone

TEST(AccessPassword, MatchesWithoutRegardToCaseOrTrailingBlanks)
{
    const AccessPassword password = AccessPassword::fromPassword(u"Tajno1 ", kQuick);
    struct Case {
        const char16_t* typed;
        bool matches;
    };
    const Case cases[] = {{u"TAJNO1", true}, {u"tajno1", true}, {u"tajno1   ", true}, {u" tajno1", false},
                          {u"tajno", false}, {u"tajno12", false}, {u"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(password.matches(c.typed), c.matches) << QString::fromUtf16(c.typed).toStdString();

    const AccessPassword empty = AccessPassword::fromPassword(u"", kQuick);
    EXPECT_TRUE(empty.matches(u""));
    EXPECT_TRUE(empty.matches(u"  "));
    EXPECT_FALSE(empty.matches(u"x"));
    EXPECT_FALSE(AccessPassword().matches(u""));  // none set: nothing matches
}

TEST(AccessPassword, StoredFormReadsBackAndRefusesOthers)
{
    const AccessPassword password = AccessPassword::fromPassword(u"geslo", kQuick);
    const QString stored = password.stored();
    EXPECT_TRUE(stored.startsWith(u"pbkdf2-sha256$1000$"));
    EXPECT_FALSE(stored.contains(u"geslo", Qt::CaseInsensitive));
    EXPECT_NE(AccessPassword::fromPassword(u"geslo", kQuick).stored(), stored);  // a fresh salt each time

    const auto back = AccessPassword::fromStored(stored);
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(back->matches(u"GESLO"));
    EXPECT_FALSE(back->matches(u"gesla"));

    for (const QString& bad : {QStringLiteral(""), QStringLiteral("geslo"), QStringLiteral("md5$1000$c2FsdA==$AAAA"),
                               QStringLiteral("pbkdf2-sha256$x$c2FsdA==$AAAA"),
                               QStringLiteral("pbkdf2-sha256$1000$c2FsdA==$AAAA") /* digest too short */,
                               QStringLiteral("pbkdf2-sha256$1000$$"), stored + QStringLiteral("$")})
        EXPECT_FALSE(AccessPassword::fromStored(bad).has_value()) << bad.toStdString();
}

// "Odstop" holds the password backwards. Whatever it held goes into "OdstopHash"
// once; the clear text is emptied and never read again.
TEST(AccessPassword, OdstopIsMigratedOnceAndBlanked)
{
    struct Case {
        const char* kal;          // section SPLOŠNO of the settings file before the start
        const char16_t* password; // the key's text backwards
        const char* odstopAfter;  // nullptr: the key stays missing
    };
    const Case cases[] = {
        {"Odstop=OLEGAZ\r\n", u"zagelo", ""},
        {"", u"omejeno", nullptr},  // missing: the built-in word read backwards
        {"Odstop=\r\n", u"", ""},  // present and empty: the empty password
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kal);
        testsupport::TempFolder folder;
        folder.write("KAL.INI", platform::toCp1250(QStringLiteral("[SPLOŠNO]\r\n") + QString::fromUtf8(c.kal)));
        platform::Settings kal(platform::sharedIniFile(folder.file("KAL.INI")));

        const AccessPassword first = shell::readAccessPassword(kal);
        EXPECT_TRUE(first.matches(c.password));
        const auto hash = kal.value(QStringLiteral("SPLOŠNO"), QStringLiteral("OdstopHash"));
        ASSERT_TRUE(hash.has_value());
        EXPECT_EQ(*hash, first.stored());
        const auto odstopAfter = c.odstopAfter ? std::optional(QString::fromUtf8(c.odstopAfter)) : std::nullopt;
        EXPECT_EQ(kal.value(QStringLiteral("SPLOŠNO"), QStringLiteral("Odstop")), odstopAfter);
        EXPECT_FALSE(folder.read("KAL.INI").toUpper().contains("ZAGELO"));
        EXPECT_FALSE(folder.read("KAL.INI").toUpper().contains("OLEGAZ"));

        // The next start reads the digest as it is.
        const AccessPassword second = shell::readAccessPassword(kal);
        EXPECT_EQ(second.stored(), first.stored());
    }
}

TEST(AccessPassword, NewClearTextReplacesTheDigestAndBrokenDigestFallsBackToTheDefault)
{
    testsupport::TempFolder folder;
    folder.write("KAL.INI",
                 platform::toCp1250(QStringLiteral("[SPLOŠNO]\r\nOdstopHash=pbkdf2-sha256$1000$broken\r\n")));
    platform::Settings kal(platform::sharedIniFile(folder.file("KAL.INI")));
    EXPECT_TRUE(shell::readAccessPassword(kal).matches(u"OMEJENO"));

    // A password put into "Odstop" again (by hand, by an old program) is taken over.
    kal.write(QStringLiteral("SPLOŠNO"), QStringLiteral("Odstop"), QStringLiteral("ONTOLZ"));
    EXPECT_TRUE(shell::readAccessPassword(kal).matches(u"ZLOTNO"));
    EXPECT_EQ(*kal.value(QStringLiteral("SPLOŠNO"), QStringLiteral("Odstop")), QString());
}

}  // namespace test_startup_password
