/*
 * Checks typed reading and writing of settings in INI files, and the mapping of Windows-style file
 * names to paths on this system. Each test builds its files in a TempFolder, opens them through a
 * PathMap rooted there, and compares the returned values, often also the exact bytes left on disk.
 * Those bytes are Windows-1250 with CR LF line ends, so the \x8A in a fixture is the "Š" of the
 * section named in the calls. The last test joins both halves: paths are looked up in the
 * settings, mapped, and written back when absent.
 */
#include "platform/config/paths.h"
#include "platform/config/settings.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace platform;
using testsupport::TempFolder;

TEST(Settings, BothNamesOfTheMainSettingsFileReachOneFile)
{
    TempFolder dir;
    // The file on disk has a lower-case name while both calls below ask for upper case, so a match
    // by exact spelling would miss it.
    dir.write("kal.ini", "[SPLO\x8ANO]\r\nPopravki=0\r\n");
    const PathMap paths(dir.path());
    Settings object = Settings::open(paths, u"KAL.INI");
    Settings current = Settings::open(paths, u".\\KAL.INI");

    EXPECT_EQ(object.fileName(), dir.file("kal.ini"));
    EXPECT_EQ(current.fileName(), dir.file("kal.ini"));
    EXPECT_TRUE(current.write("SPLOŠNO", "Popravki", 1));
    // "object" was opened before "current" wrote, so this passes only if a change made through one
    // is seen by the other. The section and key also differ in case from what was written.
    EXPECT_EQ(object.readWhole<int>("splošno", "POPRAVKI", "0"), 1);
    EXPECT_TRUE(object.write("SPLOŠNO", "PosebenPopust", QStringLiteral("2.5")));
    EXPECT_EQ(current.readText("SPLOŠNO", "PosebenPopust", QString()), QStringLiteral("2.5"));
    // On a case-sensitive file system a write under the name as given would leave a second file,
    // KAL.INI, beside this one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("kal.ini")});

    // With no file yet, both names still give one file.
    TempFolder empty;
    const PathMap fresh(empty.path());
    // Nothing on disk can settle the spelling here: the names differ in case and in the ".\"
    // prefix, and still the write through the second must reach the first.
    Settings first = Settings::open(fresh, u"kal.ini");
    Settings second = Settings::open(fresh, u".\\KAL.INI");
    EXPECT_TRUE(second.write("PDF", "Pot", QStringLiteral("x")));
    EXPECT_EQ(first.value("PDF", "Pot"), QStringLiteral("x"));
    EXPECT_EQ(QDir(empty.path()).entryList(QDir::Files).size(), 1);
}

TEST(Settings, ReadingRules)
{
    TempFolder dir;
    dir.write("KAL.INI",
              "[S]\r\nDec=9.5\r\nLong=1.239\r\nAbc=abc\r\nLead=12abc\r\nEmpty=\r\nBig=300\r\nNeg=-5\r\n"
              "Text=Zaklju\xE8nica d.o.o.\r\nDay=80000\r\n");
    const Settings s = Settings::open(PathMap(dir.path()), u"KAL.INI");

    struct Case { const char* key; const char* defaultValue; std::string number; };
    // The default counts only for a missing key. "Abc" and "Empty" are present, so they give 0 and
    // not their default 7; "Lead" gives the 12 its text starts with. A missing key with an empty
    // default gives 0.
    const Case numbers[] = {
        {"Dec", "0", "9.5"}, {"Abc", "7", "0"}, {"Lead", "0", "12"}, {"Empty", "7", "0"},
        {"Missing", "19", "19"}, {"Missing", "", "0"}, {"Neg", "0", "-5"},
    };
    for (const Case& c : numbers)
        EXPECT_EQ(s.readNumber("S", c.key, c.defaultValue).normalized().toString(), c.number) << c.key;

    // The result has exactly the asked number of decimals: 9.5 is filled up to 9.50, and 1.239 is
    // rounded to 1.24, not cut to 1.23.
    EXPECT_EQ(s.readDecimal("S", "Dec", "0", 2).toString(), "9.50");
    EXPECT_EQ(s.readDecimal("S", "Long", "0", 2).toString(), "1.24");
    EXPECT_EQ(s.readDecimal("S", "Missing", "", 2).toString(), "0.00");
    // The value wraps instead of falling back to the default 16: 300 - 256 = 44. The same key fits
    // 16 bits and stays 300 below.
    EXPECT_EQ(s.readWhole<std::uint8_t>("S", "Big", "16"), 44);  // does not fit 8 bits
    EXPECT_EQ(s.readWhole<std::int16_t>("S", "Big", "16"), 300);
    EXPECT_EQ(s.readWhole<std::int16_t>("S", "Neg", "0"), -5);
    EXPECT_EQ(s.readDay("S", "Day", "0"), 80000);
    // The limit counts letters, not UTF-8 bytes: "Zaključni" is nine letters, though its "č" takes
    // two bytes in UTF-8.
    EXPECT_EQ(s.readText("S", "Text", QString(), 9), QStringLiteral("Zaključni"));
    EXPECT_EQ(s.readText("S", "Text", QString()), QStringLiteral("Zaključnica d.o.o."));
    // The default comes back with its leading blank, so defaults are not trimmed.
    EXPECT_EQ(s.readText("S", "Missing", QStringLiteral(" EUR"), 6), QStringLiteral(" EUR"));
}

TEST(Settings, WrittenBackKeepsWhatWasReadOrTheDefault)
{
    TempFolder dir;
    dir.write("KAL.INI", "[SPLO\x8ANO]\r\nPopravki=1\r\nSifraKalo=\r\n");
    Settings s = Settings::open(PathMap(dir.path()), u"KAL.INI");

    EXPECT_EQ(s.writtenBack("SPLOŠNO", "Popravki", "0"), QStringLiteral("1"));
    EXPECT_EQ(s.writtenBack("SPLOŠNO", "SifraKalo", "37"), QString());  // an empty key stays empty
    EXPECT_EQ(s.writtenBack("Eracuni", "SklicSistem", "RK"), QStringLiteral("RK"));
    // Only the missing key was written, in a new section after a blank line. The two keys that
    // were present keep their lines, the empty one included.
    EXPECT_EQ(dir.read("KAL.INI"),
              QByteArray("[SPLO\x8ANO]\r\nPopravki=1\r\nSifraKalo=\r\n\r\n[Eracuni]\r\nSklicSistem=RK\r\n"));
}

TEST(Settings, PreberiAliZapisiINI)
{
    TempFolder dir;
    dir.write("KAL.INI", "[WinwordPreview]\r\nWinwordLoadTime=\r\nWinwordTopMargin=5\r\n");
    const auto previous = currentPathMap();
    // PreberiAliZapisiINI takes no path map, so it finds its files through the current one, which
    // has to point at this folder before the first call.
    setCurrentPathMap(std::make_shared<const PathMap>(dir.path()));

    using enum IniDefault;
    using enum IniFileChoice;
    struct Case {
        const char* key;
        const char* file;
        IniDefault onMissing;
        IniFileChoice choice;
        const char* result;
    };
    const Case cases[] = {
        {"WinwordLoadTime", ".\\KAL.INI", Write, Named, "8"},            // empty: the default is written over it
        {"WinwordTopMargin", ".\\KAL.INI", Write, Named, "5"},           // a value stays
        {"WinwordLeftMargin", "KAL.INI", Write, Named, "0"},             // missing: created
        {"WinwordRightMargin", "KAL.INI", ReadOnly, Named, "3"},         // read only: not written
        {"WinwordBottomMargin", "KAL.INI", Write, ProgramDefault, "0"},  // the default settings file
    };
    // Runs parallel to cases: defaults[i] is passed with cases[i], so a new case needs an entry
    // here at the same position.
    const char* defaults[] = {"8", "0", "0", "3", "0"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(PreberiAliZapisiINI("WinwordPreview", c.key, defaults[i], c.file, c.onMissing, c.choice),
                  QString::fromLatin1(c.result))
            << c.key;
    }
    // The map is shared with other tests, so it has to be put back. The loop uses EXPECT, which
    // does not return early; an ASSERT there could skip this line.
    setCurrentPathMap(previous);

    // WinwordRightMargin is absent because its call was read only, although that call returned the
    // default 3. The empty WinwordLoadTime was filled in on its own line, unlike with writtenBack,
    // which leaves an empty key empty.
    EXPECT_EQ(dir.read("KAL.INI"), QByteArray("[WinwordPreview]\r\nWinwordLoadTime=8\r\nWinwordTopMargin=5\r\n"
                                              "WinwordLeftMargin=0\r\n"));
    // ProgramDefault overrides the file named in the call: the case passes KAL.INI, yet the key
    // lands here.
    EXPECT_EQ(dir.read("zadaver.conf"), QByteArray("[WinwordPreview]\r\nWinwordBottomMargin=0\r\n"));
}

TEST(Paths, WindowsNamesMapToThisSystem)
{
    TempFolder root;
    const QString data = root.file("data");
    // A drive may map to an absolute folder, as c does, or to one relative to the data folder, as
    // D does. The letter's case does not matter. A drive without an entry, such as E:, goes to
    // drives/e under the data folder.
    root.write("data/zadaver.conf", "[Drives]\r\nc=" + root.file("cdrive").toUtf8() + "\r\nD=mnt/d\r\n");
    root.write("data/dokument.tps", "");
    root.write("data/kal.ini", "");
    root.write("appins.tps", "");
    root.write("data/Sub/Mixed.Txt", "");
    const PathMap paths(data);

    struct Case { const char* name; QString local; };
    const Case cases[] = {
        {"C:\\FURS\\ZENK.INI", root.file("cdrive/FURS/ZENK.INI")},
        {"c:\\FURS\\", root.file("cdrive/FURS")},
        {"c:RacunZaFurs.TXT", root.file("cdrive/RacunZaFurs.TXT")},
        {"D:\\Podatki\\ARTIKLI.TPS", data + "/mnt/d/Podatki/ARTIKLI.TPS"},
        {"E:\\Data\\X.TPS", data + "/drives/e/Data/X.TPS"},
        {".\\KAL.INI", data + "/kal.ini"},
        {"DOKUMENT.TPS", data + "/dokument.tps"},
        {"DOKUMENT.TPS   ", data + "/dokument.tps"},  // blank-padded name variable
        {"..\\APPINS.TPS", root.file("appins.tps")},
        {"..\\APPINRA.TPS", root.file("APPINRA.TPS")},  // nothing exists: kept as given
        {"SUB\\mixed.txt", data + "/SUB/mixed.txt"},     // only the last part is matched
        {"Sub\\MIXED.TXT", data + "/Sub/Mixed.Txt"},
        {"INVASCII.txt", data + "/INVASCII.txt"},
        {"/srv/Podatki/Artikli.TPS", "/srv/Podatki/Artikli.TPS"},
        {"   ", QString()},
    };
    std::vector<QString> names;
    for (const Case& c : cases) {
        EXPECT_EQ(paths.toLocal(QString::fromUtf8(c.name)), c.local) << c.name;
        names.push_back(QString::fromUtf8(c.name));
    }
    // All at once (each folder listed once) gives the same paths.
    const std::vector<QString> together = paths.toLocal(names);
    // Has to stop the test on a mismatch, since the loop below uses the same index for both lists.
    ASSERT_EQ(together.size(), std::size(cases));
    for (std::size_t i = 0; i < together.size(); ++i)
        EXPECT_EQ(together[i], cases[i].local) << cases[i].name;
    EXPECT_EQ(paths.configFile(), data + "/zadaver.conf");
}

TEST(Paths, DataFileNamesFromSectionFile)
{
    TempFolder root;
    const QString data = root.file("data");
    // One key with a usable value and one with blanks only, which is treated like a missing key.
    // Both are spelled differently from the names asked for below.
    const QByteArray original = "[FILE]\r\nGLO:ARTIKLI=D:\\Podatki\\ARTIKLI.TPS\r\nglo:SFPARTN=   \r\n";
    root.write("data/kal.ini", original);
    const PathMap paths(data);
    Settings settings = Settings::open(paths, u"KAL.INI");

    // A value that is there is used as it stands; nothing is written.
    EXPECT_EQ(resolveDataFileName(settings, paths, "Glo:ARTIKLI", "ARTIKLI.TPS"),
              data + "/drives/d/Podatki/ARTIKLI.TPS");
    EXPECT_EQ(root.read("data/kal.ini"), original);

    // Missing and blank keys get the data folder and the default name in lower case.
    EXPECT_EQ(resolveDataFileName(settings, paths, "Glo:DOKUMENT", "DOKUMENT.TPS"), data + "/dokument.tps");
    EXPECT_EQ(resolveDataFileName(settings, paths, "Glo:appins", "..\\APPINS.TPS"), root.file("appins.tps"));
    EXPECT_EQ(resolveDataFileName(settings, paths, "glo:SFPARTN", "SFPARTN.TPS"), data + "/sfpartn.tps");
    // The blank key is filled in where it stands and keeps its spelling; missing keys are added at
    // the end of the section. The ".." stays in the stored path, while the call above returned the
    // same path already resolved.
    EXPECT_EQ(root.read("data/kal.ini"),
              "[FILE]\r\nGLO:ARTIKLI=D:\\Podatki\\ARTIKLI.TPS\r\nglo:SFPARTN=" + data.toUtf8() + "/sfpartn.tps\r\n"
              "Glo:DOKUMENT=" + data.toUtf8() + "/dokument.tps\r\n"
              "Glo:appins=" + data.toUtf8() + "/../appins.tps\r\n");

    // The second start reads what the first wrote, one name or several at a time.
    root.write("appins.tps", "");
    EXPECT_EQ(resolveDataFileName(settings, paths, "GLO:APPINS", "..\\APPINS.TPS"), root.file("appins.tps"));
    // The results come in the order of the names asked for.
    EXPECT_EQ(resolveDataFileNames(settings, paths, {{"Glo:ARTIKLI", "ARTIKLI.TPS"}, {"GLO:APPINS", "..\\APPINS.TPS"}}),
              (std::vector<QString>{data + "/drives/d/Podatki/ARTIKLI.TPS", root.file("appins.tps")}));
}
