// The console's reply: what each form of it yields, and the stale reply of an earlier
// exchange, which is archived and never read as this one's.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "invoices/fiscalreply.h"

#include <algorithm>

namespace test_fiscalreply {

using invoices::FiscalReply;
using State = FiscalReply::State;

// Feeds replies to the parser and compares the state, the two marks and the failure text that come
// out. Bytes in memory go straight to readFiscalReply; the fixture's tests put a file into a
// temporary folder and go through readFiscalReplyFile, where the file's kind and modification time
// count as well as its content. The last test moves a reply away with archiveStaleReply and then
// reads the same path again. The two marks below serve both groups as a good ZOI and a good EOR.
const QByteArray kZoi = "0123456789abcdef0123456789ABCDEF";
// Groups of 8, 4, 4, 4 and 12 digits with four hyphens make 36 characters. The malformed cases
// break the length, the hyphens and their places in turn.
const QByteArray kEor = "12345678-1234-1234-1234-123456789012";

TEST(FiscalReply, EachFormOfTheReply)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        State state;
        const char* failure;  // the whole failure text; nullptr: not looked at
    };
    const QByteArray longError(1024 * 1024, 'e');
    const Case cases[] = {
        {"success", kZoi + "\r\n" + kEor + "\r\n\r\n", State::Confirmed, ""},
        {"success, capital digits", "0123456789ABCDEF0123456789abcdef\r\nABCDEF01-2345-6789-abcd-ef0123456789\r\n\r\n",
         State::Confirmed, ""},
        {"success, blanks after the marks", kZoi + "  \r\n" + kEor + " \r\n   \r\n", State::Confirmed, ""},
        {"NP in line 1", "NP nekaj\r\nNP\r\n\r\n", State::Refused, " ZOI ni izračunan ..."},
        {"np in line 1", "np ni zoi\r\n" + kEor + "\r\n\r\n", State::Refused, " ZOI ni izračunan ..."},
        {"NP in line 2", kZoi + "\r\nNP ni eor\r\n\r\n", State::Refused, " EOR ni izračunana ..."},
        {"error line 3", kZoi + "\r\n" + kEor + "\r\nNapaka povezave\r\n", State::Refused, "Napaka povezave"},
        {"error line 3 in Windows-1250", kZoi + "\r\n" + kEor + "\r\nNi \x9Aifre\r\n", State::Refused, "Ni šifre"},
        {"error line 3 with escape codes", "x\r\ny\r\n\x1B[31mNapaka\x1B[0m\r\n", State::Refused, "?[31mNapaka?[0m"},
        {"two lines: success", kZoi + "\r\n" + kEor + "\r\n", State::Confirmed, ""},
        {"two lines without line ends", kZoi + "\r\n" + kEor, State::Confirmed, ""},
        {"one line: no EOR", kZoi + "\r\n", State::Refused, " EOR ni izračunana ..."},
        {"empty", "", State::Missing, " Verjetno napaka v povezavi s FURS - potrditve računa ni ..."},
        // Anything but a ZOI of 32 hexadecimal digits and a UUID as the EOR is malformed.
        {"ZOI too long", QByteArray(33, 'a') + "\r\n" + kEor + "\r\n\r\n", State::Malformed, nullptr},
        {"EOR too long", kZoi + "\r\n" + kEor + "0\r\n\r\n", State::Malformed, nullptr},
        {"two short lines of text", "Connection refused\r\nplease try again later\r\n\r\n", State::Malformed, nullptr},
        {"two zero bytes", QByteArray("\0\r\n\0\r\n", 6), State::Malformed, nullptr},
        {"escape codes", "\x1B[2J\r\n\x1B]0;x\x07\r\n\r\n", State::Malformed, nullptr},
        {"ZOI not hexadecimal", QByteArray(32, 'g') + "\r\n" + kEor + "\r\n", State::Malformed, nullptr},
        {"EOR without its hyphens", kZoi + "\r\n" + QByteArray(36, 'a') + "\r\n", State::Malformed, nullptr},
        {"EOR hyphens out of place", kZoi + "\r\n123456789-234-1234-1234-123456789012\r\n", State::Malformed, nullptr},
        {"a megabyte of ZOI", longError + "\r\n" + kEor + "\r\n", State::Malformed, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FiscalReply r = invoices::readFiscalReply(c.bytes);
        EXPECT_EQ(r.state, c.state);
        // An empty string is still compared, so a confirmed reply must carry no failure text; only
        // nullptr skips the comparison.
        if (c.failure) {
            EXPECT_EQ(r.failure, QString::fromUtf8(c.failure));
        }
        if (c.state == State::Confirmed) {
            // This also runs for the marks followed by blanks, so the blanks must be gone from the
            // values returned.
            EXPECT_EQ(r.zoi.size(), invoices::kZoiLength);
            EXPECT_EQ(r.eor.size(), invoices::kEorLength);
            continue;
        }
        // Nothing that could be stored; the failure bounded and free of control characters.
        EXPECT_TRUE(r.zoi.isEmpty());
        EXPECT_TRUE(r.eor.isEmpty());
        // The megabyte of ZOI comes through here: a failure text that quoted the whole line would
        // break this bound.
        EXPECT_LE(r.failure.size(), 400 + 200) << r.failure.left(200).toStdString();
        EXPECT_FALSE(std::any_of(r.failure.begin(), r.failure.end(),
                                 [](QChar ch) { return ch.category() == QChar::Other_Control; }));
        if (c.state == State::Malformed) {
            EXPECT_TRUE(r.failure.contains(u"ZOI: ")) << r.failure.toStdString();
        }
    }

    // An error line of a megabyte is shown cut to 400 characters.
    const FiscalReply cut = invoices::readFiscalReply(kZoi + "\r\n" + kEor + "\r\n" + longError + "\r\n");
    EXPECT_EQ(cut.state, State::Refused);
    // The exact length shows that the text is cut at the limit, not dropped or replaced by a
    // general message.
    EXPECT_EQ(cut.failure.size(), invoices::kFailureLength);
    EXPECT_TRUE(cut.failure.startsWith(u"eee"));
}

// The temporary folder belongs to the fixture object, so a reply written by one test is not there
// for the next.
class FiscalReplyFile : public ::testing::Test {
protected:
    // WriteOnly truncates, so a second call replaces the file and gives it a new modification
    // time. The file is closed on return, which flushes it before it is read.
    void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString reply() const { return dir_.filePath(QStringLiteral("VPRac1234.TXT")); }
    // Setting the time needs an open file, and ReadWrite opens it without truncating the reply
    // that is already there.
    void setWritten(const QDateTime& when)
    {
        QFile f(reply());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    QTemporaryDir dir_;
};

TEST_F(FiscalReplyFile, MissingEmptyOrOlderThanTheRequestIsNoReply)
{
    const QDateTime request = QDateTime::currentDateTime();
    FiscalReply r = invoices::readFiscalReplyFile(reply(), request);
    EXPECT_EQ(r.state, State::Missing);
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("Napaka v ") + reply() + QStringLiteral(":|2-")));

    write(reply(), {});
    // The request is put five seconds back so that the file is newer than it; being empty is then
    // the only reason for Missing.
    r = invoices::readFiscalReplyFile(reply(), request.addSecs(-5));
    EXPECT_EQ(r.state, State::Missing);

    write(reply(), kZoi + "\r\n" + kEor + "\r\n\r\n");
    // The bytes are a full success, so the age alone must turn them into Missing. One second after
    // the request, the same bytes are Confirmed.
    setWritten(request.addSecs(-60));
    EXPECT_EQ(invoices::readFiscalReplyFile(reply(), request).state, State::Missing);
    setWritten(request.addSecs(1));
    EXPECT_EQ(invoices::readFiscalReplyFile(reply(), request).state, State::Confirmed);
}

TEST_F(FiscalReplyFile, OnlyTheStartOfARegularFileIsRead)
{
    const QDateTime request = QDateTime::currentDateTime().addSecs(-5);
    // Ten megabytes of error line: its start is read and shown cut.
    write(reply(), kZoi + "\r\n" + kEor + "\r\n" + QByteArray(10 * 1024 * 1024, 'e') + "\r\n");
    FiscalReply r = invoices::readFiscalReplyFile(reply(), request);
    EXPECT_EQ(r.state, State::Refused);
    EXPECT_EQ(r.failure.size(), invoices::kFailureLength);

    // A pipe in its place is not waited on.
    QFile::remove(reply());
    // Opening a pipe that has no writer blocks a plain read, so a reader that did not look at the
    // kind of file first would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(reply()).constData(), 0600), 0);
    r = invoices::readFiscalReplyFile(reply(), request);
    EXPECT_EQ(r.state, State::Missing);
    EXPECT_TRUE(r.message.contains(u"ni navadna datoteka")) << r.message.toStdString();
}

TEST_F(FiscalReplyFile, OlderReplyIsArchivedNotRead)
{
    write(reply(), kZoi + "\r\n" + kEor + "\r\n\r\n");
    // A fixed time makes the archived name predictable: 15 December 2026, 3:15:00.123 becomes
    // 20261215_031500123 between the stem and the extension.
    const QDateTime now(QDate(2026, 12, 15), QTime(3, 15, 0, 123));
    QString why;
    ASSERT_TRUE(invoices::archiveStaleReply(reply(), now, &why)) << why.toStdString();
    EXPECT_FALSE(QFile::exists(reply()));
    const QString archived = dir_.filePath(QStringLiteral("Arhiv/VPRac1234_20261215_031500123.TXT"));
    EXPECT_TRUE(QFile::exists(archived));
    // Nothing left to be read as the next exchange's reply.
    EXPECT_EQ(invoices::readFiscalReplyFile(reply(), now.addSecs(-3600)).state, State::Missing);
    // Nothing there: nothing to do.
    EXPECT_TRUE(invoices::archiveStaleReply(reply(), now, &why));

    // An archive that cannot be made: the reply stays, and the caller sends nothing.
    write(reply(), "x\r\n");
    // The folder made by the first call is moved aside so that a plain file can take its name,
    // which leaves no way to create the archive folder.
    QDir(dir_.path()).rename(QStringLiteral("Arhiv"), QStringLiteral("Stari"));
    write(dir_.filePath(QStringLiteral("Arhiv")), "a file, not a folder");
    EXPECT_FALSE(invoices::archiveStaleReply(reply(), now, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_TRUE(QFile::exists(reply()));
}

}  // namespace test_fiscalreply
