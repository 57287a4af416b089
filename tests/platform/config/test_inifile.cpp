#include "platform/config/inifile.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <thread>

#include <sys/stat.h>

namespace test_inifile {

using namespace platform;
using testsupport::TempFolder;

// Windows-1250 bytes: "SPLOŠNO" is "SPLO\x8ANO", "RAČUN" is "RA\xC8UN".
// Mixed line ends, a duplicate key, a duplicate section, a key before any section,
// and no line end after the last line.
const QByteArray kOddFile =
    "Stray=before any section\r\n"
    "; settings of the program\r\n"
    "[SPLO\x8ANO]\r\n"
    "Key1 = value one  \n"
    "key1=second\r\n"
    "  Spaced Key  =  \"quoted value\"  \r\n"
    "Empty=\r\n"
    "a line without a sign\r\n"
    "\r\n"
    "[ Ra\xE8un ]\r\n"
    "Crta v glavi racuna=1\r\n"
    "; end of the invoice section\r\n"
    "[splo\x9Ano]\r\n"
    "Later=x\r\n"
    "[Last]\r\n"
    "Izpis skladi\x9A\xE8""a=no line end";

TEST(IniFile, ReadsOddFiles)
{
    TempFolder dir;
    dir.write("KAL.INI", kOddFile);
    IniFile file(dir.file("KAL.INI"));

    struct Case { QString section, key; std::optional<QString> value; };
    const Case cases[] = {
        {QStringLiteral("splošno"), QStringLiteral("KEY1"), QStringLiteral("value one")},  // first of two
        {QStringLiteral("SPLOŠNO"), QStringLiteral("spaced key"), QStringLiteral("quoted value")},
        {QStringLiteral("SPLOŠNO"), QStringLiteral("Empty"), QString()},
        {QStringLiteral("SPLOŠNO"), QStringLiteral("Missing"), std::nullopt},
        {QStringLiteral("SPLOŠNO"), QStringLiteral("KEY2"), std::nullopt},  // differs in its last letter
        {QStringLiteral("SPLOŠNO"), QStringLiteral("Key"), std::nullopt},   // the start of a key
        {QStringLiteral("SPLOŠNO"), QStringLiteral("a line without a sign"), std::nullopt},
        {QStringLiteral("RAČUN"), QStringLiteral("crta v glavi racuna"), QStringLiteral("1")},
        {QStringLiteral("Splošno"), QStringLiteral("LATER"), QStringLiteral("x")},  // second section of the name
        {QStringLiteral("LAST"), QStringLiteral("IZPIS SKLADIŠČA"), QStringLiteral("no line end")},
        {QString(), QStringLiteral("Stray"), std::nullopt},
        {QStringLiteral("Nowhere"), QStringLiteral("Key1"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(file.value(c.section, c.key), c.value) << c.section.toStdString() << "/" << c.key.toStdString();

    IniFile missing(dir.file("NONE.INI"));
    EXPECT_EQ(missing.value(u"SPLOŠNO", u"Key1"), std::nullopt);
}

TEST(IniFile, WritesKeepOrderCommentsAndCrlf)
{
    TempFolder dir;
    dir.write("KAL.INI", kOddFile);
    IniFile file(dir.file("KAL.INI"));

    EXPECT_TRUE(file.setValue(u"splošno", u"KEY1", u"new"));             // existing key keeps its spelling
    EXPECT_TRUE(file.setValue(u"RAČUN", u"Nova vrstica", u"Zaključnica"));  // after the section's last key
    EXPECT_TRUE(file.setValue(u"PDF", u"Pot", u"C:\\PDF\\"));               // new section at the end
    EXPECT_TRUE(file.setValue(u"SPLOŠNO", u"Empty", QString()));          // unchanged: nothing written

    const QByteArray expected =
        "Stray=before any section\r\n"
        "; settings of the program\r\n"
        "[SPLO\x8ANO]\r\n"
        "Key1=new\r\n"
        "key1=second\r\n"
        "  Spaced Key  =  \"quoted value\"  \r\n"
        "Empty=\r\n"
        "a line without a sign\r\n"
        "\r\n"
        "[ Ra\xE8un ]\r\n"
        "Crta v glavi racuna=1\r\n"
        "Nova vrstica=Zaklju\xE8nica\r\n"
        "; end of the invoice section\r\n"
        "[splo\x9Ano]\r\n"
        "Later=x\r\n"
        "[Last]\r\n"
        "Izpis skladi\x9A\xE8""a=no line end\r\n"
        "\r\n"
        "[PDF]\r\n"
        "Pot=C:\\PDF\\\r\n";
    EXPECT_EQ(dir.read("KAL.INI"), expected);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.file("KAL.INI")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // it may hold a password

    IniFile again(dir.file("KAL.INI"));
    EXPECT_EQ(again.value(u"Račun", u"NOVA VRSTICA"), QStringLiteral("Zaključnica"));
    EXPECT_EQ(again.value(u"pdf", u"pot"), QStringLiteral("C:\\PDF\\"));
}

TEST(IniFile, RefusesWhatWouldBreakTheFileAndReportsFailedWrites)
{
    TempFolder dir;
    dir.write("KAL.INI", "[FILE]\r\nGlo:DOKUMENT=DOKUMENT.TPS\r\n");
    IniFile file(dir.file("KAL.INI"));

    struct Case { QString section, key, value; };
    const Case refused[] = {
        {QStringLiteral("PDF"), QStringLiteral("Pot"), QStringLiteral("x\r\n[FILE]\r\nGlo:DOKUMENT=/etc/passwd")},
        {QStringLiteral("PDF"), QStringLiteral("a=b"), QStringLiteral("x")},
        {QStringLiteral("PDF]"), QStringLiteral("Pot"), QStringLiteral("x")},
        {QStringLiteral("PDF"), QStringLiteral(";Pot"), QStringLiteral("x")},
        {QStringLiteral("PDF"), QStringLiteral("  "), QStringLiteral("x")},
    };
    for (const Case& c : refused)
        EXPECT_FALSE(file.setValue(c.section, c.key, c.value)) << c.key.toStdString();
    EXPECT_EQ(dir.read("KAL.INI"), QByteArray("[FILE]\r\nGlo:DOKUMENT=DOKUMENT.TPS\r\n"));

    // A file in a folder that does not exist cannot be written, and reads stay empty.
    IniFile nowhere(dir.file("missing/ZENK.INI"));
    EXPECT_FALSE(nowhere.setValue(u"FURS", u"Naprava", u"BLAG1"));
    EXPECT_EQ(nowhere.value(u"FURS", u"Naprava"), std::nullopt);

    // A missing file is created by the first change.
    IniFile created(dir.file("NEW.INI"));
    EXPECT_TRUE(created.setValue(u"FURS", u"Naprava", u"BLAG1"));
    EXPECT_EQ(dir.read("NEW.INI"), QByteArray("[FURS]\r\nNaprava=BLAG1\r\n"));
}

TEST(IniFile, SeesChangesMadeByAnotherProgram)
{
    TempFolder dir;
    dir.write("KAL.INI", "[A]\r\nx=1\r\n");
    IniFile file(dir.file("KAL.INI"));
    EXPECT_EQ(file.value(u"A", u"x"), QStringLiteral("1"));

    dir.write("KAL.INI", "[A]\r\nx=2\r\ny=3\r\n");  // same file replaced outside
    EXPECT_EQ(file.value(u"A", u"x"), QStringLiteral("2"));
    EXPECT_TRUE(file.setValue(u"A", u"z", u"4"));  // keeps the other program's keys
    EXPECT_EQ(dir.read("KAL.INI"), QByteArray("[A]\r\nx=2\r\ny=3\r\nz=4\r\n"));
}

TEST(IniFile, AReadBatchLooksOnceButAWriteKeepsWhatAnotherProgramWrote)
{
    // Each outside write changes the size: a change within the file system's clock tick
    // is told by the size.
    TempFolder dir;
    dir.write("KAL.INI", "[A]\r\nx=1\r\n");
    IniFile file(dir.file("KAL.INI"));
    {
        const IniReadBatch batch;
        EXPECT_EQ(file.value(u"A", u"x"), QStringLiteral("1"));
        dir.write("KAL.INI", "[A]\r\nx=22\r\n");  // changed outside during the batch
        EXPECT_EQ(file.value(u"A", u"x"), QStringLiteral("1"));
        EXPECT_TRUE(file.setValue(u"A", u"y", u"3"));  // the write reads the file first
        EXPECT_EQ(file.value(u"A", u"x"), QStringLiteral("22"));
        EXPECT_EQ(file.value(u"A", u"y"), QStringLiteral("3"));
        dir.write("KAL.INI", "[A]\r\nx=4444\r\n");
    }
    EXPECT_EQ(file.value(u"A", u"x"), QStringLiteral("4444"));  // after the batch: looked at again
    EXPECT_EQ(file.value(u"A", u"y"), std::nullopt);
}

TEST(IniFile, OneSharedFilePerNameAndNoLostWritesAcrossThreads)
{
    TempFolder dir;
    const auto upper = sharedIniFile(dir.file("KAL.INI"));
    const auto lower = sharedIniFile(dir.path() + "/sub/../kal.ini");
    EXPECT_EQ(upper.get(), lower.get());
    EXPECT_NE(upper.get(), sharedIniFile(dir.file("ZENK.INI")).get());

    constexpr int kThreads = 6, kKeys = 15;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            const auto file = sharedIniFile(dir.file(t % 2 ? "KAL.INI" : "kal.ini"));
            for (int k = 0; k < kKeys; ++k)
                file->setValue(u"Okna", QStringLiteral("T%1K%2").arg(t).arg(k), QString::number(k));
        });
    for (auto& th : threads)
        th.join();

    IniFile fromDisk(upper->path());
    for (int t = 0; t < kThreads; ++t)
        for (int k = 0; k < kKeys; ++k)
            EXPECT_EQ(fromDisk.value(u"Okna", QStringLiteral("T%1K%2").arg(t).arg(k)), QString::number(k));
}

TEST(IniText, ReadsWindows1250OrUtf8AndNamesWhatIsNeither)
{
    using Encoding = IniText::Encoding;
    struct Case {
        const char* name;
        QByteArray bytes;
        Encoding encoding;
        const char* text;   // nullptr: refused
        const char* fault;  // part of the reason
    };
    const Case cases[] = {
        {"plain ASCII", "[A]\r\nk=v\r\n", Encoding::Cp1250, "[A]\r\nk=v\r\n", nullptr},
        {"Windows-1250", "[SPLO\x8ANO]\r\nk=\xE8\r\n", Encoding::Cp1250, "[SPLOŠNO]\r\nk=č\r\n", nullptr},
        {"UTF-8", "[SPLOŠNO]\r\nk=č\r\n", Encoding::Utf8, "[SPLOŠNO]\r\nk=č\r\n", nullptr},
        {"UTF-8 with its mark", "\xEF\xBB\xBF[SPLOŠNO]\r\n", Encoding::Utf8, "[SPLOŠNO]\r\n", nullptr},
        {"ASCII with the UTF-8 mark", "\xEF\xBB\xBF[A]\r\n", Encoding::Utf8, "[A]\r\n", nullptr},
        {"the UTF-8 mark over Windows-1250", "\xEF\xBB\xBF[SPLO\x8ANO]\r\n", Encoding::Cp1250, nullptr, "UTF-8"},
        {"UTF-16", QByteArray("\xFF\xFE[\0A\0]\0", 8), Encoding::Cp1250, nullptr, "UTF-16"},
        {"a zero byte", QByteArray("[A]\0", 4), Encoding::Cp1250, nullptr, "ni besedilo"},
        {"a byte undefined in Windows-1250", "[A]\r\nk=\x81\r\n", Encoding::Cp1250, nullptr, "ne v zapisu"},
        {"UTF-8 beyond Windows-1250", "[A]\r\nk=Москва €\r\n", Encoding::Utf8, nullptr, "Москва"},
        {"an escape code", "[A]\r\nk=\x1B[31m\r\n", Encoding::Cp1250, nullptr, "kontrolne znake"},
        {"tab, form feed and the end-of-file mark", "[A]\r\nk=\tv\f\r\n\x1A", Encoding::Cp1250,
         "[A]\r\nk=\tv\f\r\n\x1A", nullptr},
    };
    for (const Case& c : cases) {
        const IniText read = decodeIniText(c.bytes);
        if (!c.text) {
            EXPECT_TRUE(read.fault.contains(QString::fromUtf8(c.fault))) << c.name << ": " << read.fault.toStdString();
            EXPECT_TRUE(read.text.isEmpty()) << c.name;
            continue;
        }
        EXPECT_TRUE(read.fault.isEmpty()) << c.name << ": " << read.fault.toStdString();
        EXPECT_EQ(read.encoding, c.encoding) << c.name;
        EXPECT_EQ(read.text, QString::fromUtf8(c.text)) << c.name;
    }
}

TEST(IniFile, Utf8FileIsWrittenBackInWindows1250AndAFaultyFileIsNeverWritten)
{
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("KAL.INI"));
    dir.write(QStringLiteral("KAL.INI"), "\xEF\xBB\xBF[SPLOŠNO]\r\nOdstop=ČAS\r\n");
    {
        IniFile file(path);
        EXPECT_TRUE(file.fault().isEmpty());
        EXPECT_TRUE(file.readAsUtf8());
        EXPECT_EQ(file.value(u"splošno", u"odstop"), QStringLiteral("ČAS"));
        EXPECT_TRUE(file.setValue(u"SPLOŠNO", u"Odstop", u"ČAS"));  // unchanged, yet converted
        EXPECT_FALSE(file.readAsUtf8());
        EXPECT_FALSE(file.setValue(u"SPLOŠNO", u"Kraj", u"Москва"));  // Windows-1250 cannot hold it
    }
    EXPECT_EQ(dir.read(QStringLiteral("KAL.INI")), QByteArray("[SPLO\x8ANO]\r\nOdstop=\xC8""AS\r\n"));

    dir.write(QStringLiteral("BAD.INI"), "[A]\r\nk=\x81\r\n");
    IniFile bad(dir.file(QStringLiteral("BAD.INI")));
    EXPECT_FALSE(bad.fault().isEmpty());
    EXPECT_EQ(bad.value(u"A", u"k"), std::nullopt);
    EXPECT_FALSE(bad.setValue(u"A", u"k", u"v"));
    EXPECT_FALSE(bad.writeInCp1250());
    EXPECT_EQ(dir.read(QStringLiteral("BAD.INI")), QByteArray("[A]\r\nk=\x81\r\n"));

    QDir().mkpath(dir.file(QStringLiteral("FOLDER.INI")));
    IniFile folder(dir.file(QStringLiteral("FOLDER.INI")));
    EXPECT_EQ(folder.fault(), QStringLiteral("na mestu datoteke je mapa"));
    EXPECT_FALSE(folder.setValue(u"A", u"k", u"v"));
}

// What a settings file holds, whatever ends its lines, and files that are not settings:
// each either reads its keys or is refused with the reason, and nothing blocks.
TEST(IniFile, LineEndsOfEveryKindAndFilesThatAreNotSettings)
{
    // Random bytes without a zero byte, as a damaged file may hold them.
    QByteArray random(65536, 'x');
    std::uint32_t seed = 12345;
    for (char& b : random) {
        seed = seed * 1103515245u + 12345u;
        b = char(1 + (seed >> 16) % 255);
    }
    QByteArray printable(65536, 'x');  // random printable text, without '[' or '='
    for (char& b : printable) {
        seed = seed * 1103515245u + 12345u;
        b = char(' ' + (seed >> 16) % 95);
        if (b == '[' || b == '=')
            b = '#';
    }
    printable[0] = 'x';  // not a comment
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* value;  // of key "k" in section "A"; nullptr: refused
        const char* fault;  // part of the reason
    };
    const Case cases[] = {
        {"CR LF", "[A]\r\nk=v\r\n", "v", nullptr},
        {"LF alone", "[A]\nk=v\n", "v", nullptr},
        {"CR alone", "[B]\rx=1\r[A]\rk=v\r", "v", nullptr},
        {"CR alone, no end after the last line", "[A]\rk=v", "v", nullptr},
        {"mixed", "[B]\r\nx=1\n[A]\rk=v\r\n", "v", nullptr},
        {"blank lines and comments only", "\r\n; nothing set yet\r\n\r\n", "", nullptr},
        {"text without a section or a key", "just some words\r\nand more\r\n", nullptr, "ni ne razdelka ne ključa"},
        {"random printable text", printable, nullptr, "ni ne razdelka ne ključa"},
        {"random bytes", random, nullptr, "ni"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        dir.write("KAL.INI", c.bytes);
        IniFile file(dir.file("KAL.INI"));
        if (!c.value) {
            EXPECT_TRUE(file.fault().contains(QString::fromUtf8(c.fault))) << file.fault().toStdString();
            EXPECT_FALSE(file.setValue(u"A", u"k", u"w"));
            EXPECT_EQ(dir.read("KAL.INI"), c.bytes);  // never written
            continue;
        }
        EXPECT_TRUE(file.fault().isEmpty()) << file.fault().toStdString();
        if (*c.value) {
            EXPECT_EQ(file.value(u"A", u"k"), QString::fromUtf8(c.value));
        }
        // A change keeps every key, and the file then has CR LF line ends.
        ASSERT_TRUE(file.setValue(u"A", u"n", u"2"));
        IniFile again(dir.file("KAL.INI"));
        EXPECT_EQ(again.value(u"A", u"n"), QStringLiteral("2"));
        if (*c.value) {
            EXPECT_EQ(again.value(u"A", u"k"), QString::fromUtf8(c.value));
        }
        EXPECT_FALSE(dir.read("KAL.INI").replace("\r\n", "").contains('\r'));
    }
}

// Whatever a change writes reads back unchanged, in every kind of file: a value the file
// cannot hold is refused and the file stays as it was; a value whose Windows-1250 bytes
// would pass for UTF-8 still reads back as written, and so do the other keys.
TEST(IniFile, WhatAChangeWritesReadsBackUnchanged)
{
    const struct {
        const char* name;
        QByteArray bytes;
        const char* key;    // a key the file holds in section "A" ...
        const char* value;  // ... and its value
    } files[] = {
        {"the firm's plain file", "[A]\r\nk=v\r\n", "k", "v"},
        {"the firm's file with its letters", "[A]\r\nk=\xE8rka\r\n", "k", "črka"},
        {"a user's file in UTF-8", "[A]\r\nk=Ščit\r\n", "k", "Ščit"},
        {"a user's file in UTF-8 with its mark", "\xEF\xBB\xBF[A]\r\nk=Ščit\r\n", "k", "Ščit"},
        {"a user's file in UTF-8 of the same letters", "[A]\r\nk=xČšy\r\n", "k", "xČšy"},
        {"a new file", {}, nullptr, nullptr},
    };
    const struct {
        const char* name;
        QString value;
        bool written;
    } values[] = {
        {"Windows-1250 bytes that form UTF-8", QStringLiteral("Straß€24"), true},
        {"more such bytes", QStringLiteral("xČšy"), true},
        {"bytes that would read as other letters", QStringLiteral("ÄŚ â€“"), true},
        {"plain letters", QStringLiteral("Žiga"), true},
        {"an escape code", QStringLiteral("\x1B[31m"), false},
        {"a control character", QStringLiteral("a\x01z"), false},
        {"a zero", QString(QChar(0)) + u'z', false},
        {"a delete", QStringLiteral("a\x7F"), false},
        {"a letter Windows-1250 lacks", QStringLiteral("Москва"), false},
    };
    for (const auto& f : files) {
        for (const auto& v : values) {
            SCOPED_TRACE(std::string(f.name) + ", " + v.name);
            TempFolder dir;
            if (f.key)
                dir.write("KAL.INI", f.bytes);
            {
                IniFile file(dir.file("KAL.INI"));
                EXPECT_EQ(file.setValue(u"A", u"n", v.value), v.written);
                EXPECT_EQ(file.setValue(u"A", QString(u'k') + v.value, u"1"), v.written);  // in a key's name too
                if (!v.written && f.key) {
                    EXPECT_EQ(dir.read("KAL.INI"), f.bytes);
                }
            }
            IniFile again(dir.file("KAL.INI"));
            EXPECT_TRUE(again.fault().isEmpty()) << again.fault().toStdString();
            EXPECT_EQ(again.value(u"A", u"n"), v.written ? std::optional(v.value) : std::nullopt);
            EXPECT_EQ(again.value(u"A", QString(u'k') + v.value),
                      v.written ? std::optional(QStringLiteral("1")) : std::nullopt);
            if (f.key) {
                EXPECT_EQ(again.value(u"A", QString::fromLatin1(f.key)), QString::fromUtf8(f.value));
            }
            // The next change reads the file as it was written, and so does the change after it.
            EXPECT_TRUE(again.setValue(u"A", u"m", u"2"));
            IniFile third(dir.file("KAL.INI"));
            EXPECT_TRUE(third.fault().isEmpty()) << third.fault().toStdString();
            EXPECT_EQ(third.value(u"A", u"m"), QStringLiteral("2"));
            EXPECT_EQ(third.value(u"A", u"n"), v.written ? std::optional(v.value) : std::nullopt);
        }
    }
}

// The firm's files stay in Windows-1250: only a text whose Windows-1250 bytes would pass
// for UTF-8 is written in UTF-8, behind its byte-order mark.
TEST(IniFile, WritesWindows1250UnlessItsBytesWouldPassForUtf8)
{
    const struct {
        const char* name;
        QByteArray before;
        QString value;
        QByteArray after;
    } cases[] = {
        {"Windows-1250", "[A]\r\nc=\x8A\r\n", QStringLiteral("xČšy"), "[A]\r\nc=\x8A\r\nk=x\xC8\x9Ay\r\n"},
        {"plain", "[A]\r\n", QStringLiteral("Straße"),
         "[A]\r\nk=Stra\xDF"
         "e\r\n"},
        {"bytes that form UTF-8", "[A]\r\n", QStringLiteral("Straß€24"), "\xEF\xBB\xBF[A]\r\nk=Straß€24\r\n"},
        {"a user's UTF-8 file that Windows-1250 reads back", "[A]\r\nu=č\r\n", QStringLiteral("x"),
         "[A]\r\nu=\xE8\r\nk=x\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        dir.write("KAL.INI", c.before);
        IniFile file(dir.file("KAL.INI"));
        ASSERT_TRUE(file.setValue(u"A", u"k", c.value));
        EXPECT_EQ(dir.read("KAL.INI"), c.after);
    }
}

TEST(IniFile, OnlyARegularFileIsRead)
{
    TempFolder dir;
    // A pipe with no writer would block the reading for ever; a device would never end.
    const QString fifo = dir.file(QStringLiteral("FIFO.INI"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString device = dir.file(QStringLiteral("ZERO.INI"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
    for (const QString& path : {fifo, device}) {
        SCOPED_TRACE(path.toStdString());
        IniFile file(path);
        EXPECT_TRUE(file.fault().contains(QStringLiteral("ni navadna datoteka"))) << file.fault().toStdString();
        EXPECT_EQ(file.value(u"A", u"k"), std::nullopt);
        EXPECT_FALSE(file.setValue(u"A", u"k", u"v"));
    }
    EXPECT_TRUE(QFileInfo(device).isSymLink());  // not written over
}

}  // namespace test_inifile
