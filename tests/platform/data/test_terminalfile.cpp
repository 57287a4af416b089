// The handheld terminal's file: a line is read up to its first fault, so that a line of
// any length is refused with the fault that comes first and costs no more than a right
// line; right lines around it still count as lines.

#include <gtest/gtest.h>

#include "platform/data/terminalfile.h"

namespace test_terminalfile {

using platform::data::parseTerminalFile;
using platform::data::TerminalLineFault;

TEST(TerminalFile, ALineStopsAtItsFirstFault)
{
    const QByteArray longField(4 * 1024 * 1024, 'A');
    const struct {
        const char* name;
        QByteArray line;
        const char* reason;
    } cases[] = {
        {"three fields", "\"A\";\"1\";\"x\"", "vrstica ima vsaj 3 polja namesto 2"},
        // The third field is the fault, whatever follows it.
        {"a third field with its quote open", "\"A\";\"1\";\"x", "vrstica ima vsaj 3 polja namesto 2"},
        {"a line of separators only", QByteArray(1024 * 1024, ';'), "vrstica ima vsaj 3 polja namesto 2"},
        {"one field", "\"A\"", "vrstica ima 1 polj namesto 2"},
        {"a quote left open", "\"A;1", "narekovaj ni zaprt"},
        {"text after a quote", "\"A\"x;\"1\"", "za narekovajem stoji besedilo"},
        {"a quoted field of megabytes", "\"" + longField + "\";\"1\"", "polje je daljše od 32 znakov"},
        {"an unquoted field of megabytes", longField + ";1", "polje je daljše od 32 znakov"},
        {"a quoted field of doubled quotes", "\"" + QByteArray(1024 * 1024, '"') + "\";\"1\"",
         "polje je daljše od 32 znakov"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto content = parseTerminalFile("\"A\";\"1\"\r\n" + c.line + "\r\n\"B\";\"2,5\"\r\n");
        EXPECT_EQ(content.faultCount, 1);
        EXPECT_EQ(content.faults, (std::vector<TerminalLineFault>{{2, QString::fromUtf8(c.reason)}}));
        EXPECT_TRUE(content.readings.empty());
    }
    // A code with doubled quotes inside, a quantity of exactly 32 characters: right.
    const auto right =
        parseTerminalFile("\"" + QByteArray(11, 'A') + "\"\"\"\"\";\"" + QByteArray(31, '0') + "1\"\r\n");
    ASSERT_TRUE(right.ok()) << (right.faults.empty() ? "" : right.faults[0].reason.toStdString());
    ASSERT_EQ(right.readings.size(), 1u);
    const std::vector<platform::data::TerminalReading> readings(right.readings.begin(), right.readings.end());
    ASSERT_EQ(readings.size(), 1u);
    EXPECT_EQ(readings[0].code, QString(11, u'A') + QStringLiteral("\"\""));
    EXPECT_EQ(readings[0].quantity.toString(), "1.000");
}

// A code byte that Windows-1250 leaves without a character has no reading: the line is
// refused with its number, never taken with U+FFFD in its code. The bytes around them
// (the euro sign, quotes and letters of the code page) are characters of their own.
TEST(TerminalFile, ACodeWithAByteOutsideTheCodePageIsAWrongLine)
{
    for (const char byte : {'\x81', '\x83', '\x88', '\x90', '\x98'}) {
        for (const QByteArray& line : {"\"38" + QByteArray(1, byte) + "30\";\"1\"", QByteArray(1, byte) + "3830;2",
                                       "\"3830" + QByteArray(1, byte) + "\";\"1\""}) {
            SCOPED_TRACE(line.toHex().toStdString());
            const auto content = parseTerminalFile("\"A\";\"1\"\r\n" + line + "\r\n\"B\";\"2\"\r\n");
            EXPECT_EQ(content.faults,
                      (std::vector<TerminalLineFault>{
                          {2, QStringLiteral("šifra izdelka vsebuje znak, ki ga kodna stran Windows-1250 ne pozna")}}));
            EXPECT_TRUE(content.readings.empty());
        }
    }
    const auto defined = parseTerminalFile("\x80\x82\x84\x8A\x8E\x91\x99\x9A;1\r\n");
    ASSERT_TRUE(defined.ok()) << (defined.faults.empty() ? "" : defined.faults[0].reason.toStdString());
    ASSERT_EQ(defined.readings.size(), 1u);
    EXPECT_EQ(defined.readings.begin()->code, QStringLiteral("€‚„ŠŽ‘™š"));
}

// The readings are made from the file's bytes as they are walked: each walk gives every
// reading with its line, its code without the blanks around it (the no-break space of
// Windows-1250 among them) and its quantity to three places.
TEST(TerminalFile, EachWalkGivesEveryReadingWithItsLine)
{
    const auto content = parseTerminalFile(
        "\"A\";\"1\"\r\n"
        "\r\n"
        "  \xA0"
        "B\xA0 ;  2,5 \n"
        "\"C\"\"D\";\"0003.250\"\r\n"
        "\xE8rka;1");
    ASSERT_TRUE(content.ok()) << (content.faults.empty() ? "" : content.faults[0].reason.toStdString());
    EXPECT_EQ(content.readings.size(), 4u);
    struct Expected {
        int line;
        QString code;
        const char* quantity;
    };
    const Expected expected[] = {{1, QStringLiteral("A"), "1.000"},
                                 {3, QStringLiteral("B"), "2.500"},
                                 {4, QStringLiteral("C\"D"), "3.250"},
                                 {5, QStringLiteral("črka"), "1.000"}};
    for (int walk = 0; walk < 2; ++walk) {
        std::size_t i = 0;
        for (const platform::data::TerminalReading& r : content.readings) {
            ASSERT_LT(i, std::size(expected));
            EXPECT_EQ(r.line, expected[i].line);
            EXPECT_EQ(r.code, expected[i].code) << r.line;
            EXPECT_EQ(r.quantity.toString(), expected[i].quantity) << r.line;
            ++i;
        }
        EXPECT_EQ(i, std::size(expected));
    }
}

}  // namespace test_terminalfile
