// The fiscal exchange with the stand-in console: what is stored, what each failure of
// the console says, the workstation's lock and the invoice's claim.

#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QThread>

#include "fiscalfixture.h"
#include "invoices/fiscalrequest.h"
#include "invoices/invoicerecords.h"
#include "platform/data/pqlibrary.h"
#include "support/ownserver.h"

namespace test_fiscalexchange {

using invoices::FiscalExchange;
using Outcome = invoices::FiscalExchange::Outcome;
using invoicetest::FiscalTest;

class FiscalExchangeTest : public FiscalTest {};

TEST_F(FiscalExchangeTest, ConfirmationStoresMarksDateTimeAndCashTogether)
{
    console(QStringLiteral("mode=ok\n"));
    const platform::DayNumber before = platform::today();
    EXPECT_EQ(exchangeOnce(settings(), context_.data()), Outcome::Confirmed);

    // Exactly the five arguments, the paths with their blanks and quotes unchanged.
    const invoices::FiscalSettings s = settings();
    EXPECT_EQ(consoleArguments(), (QStringList{QStringLiteral("racun"), QStringLiteral("TxtDatoteka"), s.requestFile,
                                               QStringLiteral("0"), s.replyFile(1234)}));
    const platform::data::Record r = storedInvoice();
    EXPECT_EQ(r.text(u"ZOI").trimmed().size(), 32);
    EXPECT_EQ(r.text(u"EOR").trimmed().size(), 36);
    EXPECT_GE(r.integer(u"EORDATUM"), before);
    EXPECT_GT(r.integer(u"EORURA"), 0);
    EXPECT_EQ(r.text(u"NACINPLACILA"), u"G");
    EXPECT_EQ(r.text(u"OPOMBEDOKUMENTA1").trimmed(), u"Prva opomba");
    // The success message (Prikaz 1) names both marks.
    ASSERT_FALSE(messages_.shown().empty());
    EXPECT_EQ(messages_.shown().back().title, u" OBVESTILO");
    EXPECT_TRUE(messages_.shown().back().text.contains(r.text(u"EOR").trimmed()));
    // The request the console got is the one of the invoice.
    QFile kept(consoleFolder() + QStringLiteral("/zv_fiscal_console.request"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const auto input = invoices::readFiscalRequestInput(context_.data(), id(), shell::globals());
    EXPECT_EQ(kept.readAll(), invoices::fiscalRequestBytes(invoices::makeFiscalRequest(*input).lines));
    // The program's own copy of the picture, under the invoice's whole identity.
    QFile picture(invoices::fiscalPictureFile(dataFolder(), id()));
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    EXPECT_TRUE(picture.readAll().contains(r.text(u"EOR").trimmed().toLatin1()));
    // The console's picture is a JPEG image of a QR code (square, black and white), which
    // the invoice prints read without a complaint.
    QImageReader reader(picture.fileName());
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(QImageReader::imageFormat(picture.fileName()), "jpeg");
    EXPECT_EQ(image.width(), image.height());
    EXPECT_GE(image.width(), 21);  // the smallest QR code has 21 modules a side
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    const double share = double(dark) / (image.width() * image.height());
    EXPECT_GT(share, 0.15);  // black modules and white ones, within the white margin
    EXPECT_LT(share, 0.7);
}

// The QR code's digits: the ZOI as a decimal number of 39 digits, the firm's tax
// number, the invoice's time as yymmddhhmmss and the check digit; what the stand-in
// console writes, as the fiscal rules give them.
TEST_F(FiscalExchangeTest, ConsolesPictureIsTheQrCodeOfTheInvoicesMarks)
{
    console(QStringLiteral("mode=ok\n"));
    ASSERT_EQ(exchangeOnce(settings(), context_.data()), Outcome::Confirmed);
    QFile printed(consoleFolder() + QStringLiteral("/zv_fiscal_console.qr"));
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    const QByteArray digits = printed.readAll().trimmed();
    const QString zoi = storedInvoice().text(u"ZOI").trimmed();
    ASSERT_EQ(digits.size(), 60);
    // The ZOI's 128 bits as a decimal number, in two halves of 64 bits.
    bool ok = false;
    const quint64 high = zoi.left(16).toULongLong(&ok, 16);
    ASSERT_TRUE(ok);
    const quint64 low = zoi.mid(16).toULongLong(&ok, 16);
    ASSERT_TRUE(ok);
    // high * 2^64 + low, in decimal: kept as base 10^19 limbs.
    __extension__ using Wide = unsigned __int128;
    constexpr Wide kBase = 10000000000000000000ull;
    const Wide value = (static_cast<Wide>(high) << 64) | low;
    const auto limb = [](Wide v, int width) {
        return QByteArray::number(static_cast<quint64>(v)).rightJustified(width, '0');
    };
    const QByteArray decimal =
        limb(value / kBase / kBase, 1) + limb(value / kBase % kBase, 19) + limb(value % kBase, 19);
    EXPECT_EQ(digits.left(39), decimal.right(39).rightJustified(39, '0'));
    const auto input = invoices::readFiscalRequestInput(context_.data(), id(), shell::globals());
    ASSERT_TRUE(input);
    const QStringList request = invoices::makeFiscalRequest(*input).lines;
    EXPECT_EQ(digits.mid(39, 8), request[0].rightJustified(8, u'0').toLatin1());
    const QString time = request[1];  // "2026-12-17T10:05:00"
    EXPECT_EQ(digits.mid(47, 12), (time.mid(2, 2) + time.mid(5, 2) + time.mid(8, 2) + time.mid(11, 2) +
                                   time.mid(14, 2) + time.mid(17, 2)).toLatin1());
    int sum = 0;
    for (const char d : digits.left(59))
        sum += d - '0';
    EXPECT_EQ(digits.at(59), char('0' + sum % 10));
}

TEST_F(FiscalExchangeTest, CreditNoteKeepsItsPaymentWay)
{
    cashInvoice(1300, "D");
    line(51, 1300, 1, "-1", "10", "0", "22");
    console(QStringLiteral("mode=ok\n"));
    EXPECT_EQ(exchangeOnce(settings(), context_.data(), 1300), Outcome::Confirmed);
    EXPECT_EQ(storedInvoice(1300).text(u"NACINPLACILA"), u"D");
    EXPECT_FALSE(storedInvoice(1300).text(u"EOR").trimmed().isEmpty());
}

TEST_F(FiscalExchangeTest, ConsoleFailuresEachSayWhatAndStoreNothing)
{
    // A program that exists and may be run, but whose interpreter does not.
    const QString broken = folder_.file(QStringLiteral("broken"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/nonexistent/interpreter\n");
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    struct Case {
        const char* what;
        const char* conf;
        std::chrono::seconds limit;
        QString program;
        Outcome outcome;
        const char* says;
    };
    const Case cases[] = {
        {"start failure", "mode=ok\n", std::chrono::seconds(20), broken, Outcome::ConsoleFailed, "ni mogoče zagnati"},
        {"exit code", "mode=exit\ncode=3\n", std::chrono::seconds(20), standIn(), Outcome::ConsoleFailed,
         "izhodna koda 3"},
        {"crash", "mode=crash\n", std::chrono::seconds(20), standIn(), Outcome::ConsoleFailed, "nepričakovano"},
        {"hang", "mode=hang\n", std::chrono::seconds(1), standIn(), Outcome::ConsoleFailed,
         "morda že prispel na FURS"},
        {"reply after the limit", "delay=3\n", std::chrono::seconds(1), standIn(), Outcome::ConsoleFailed,
         "morda že prispel na FURS"},
        {"no reply", "mode=noreply\n", std::chrono::seconds(20), standIn(), Outcome::NoReply,
         "Verjetno napaka v povezavi"},
        {"marks too long", "mode=long\n", std::chrono::seconds(20), standIn(), Outcome::Malformed, "ZOI: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages_.clear();
        console(QString::fromUtf8(c.conf));
        EXPECT_EQ(exchangeOnce(settings(c.limit, c.program), context_.data()), c.outcome);
        const auto shown = messages_.shown();
        ASSERT_FALSE(shown.empty());
        EXPECT_TRUE(shown.back().text.contains(QString::fromUtf8(c.says))) << shown.back().text.toStdString();
        EXPECT_EQ(shown.back().title, u" OPOZORILO");
        const platform::data::Record r = storedInvoice();
        EXPECT_TRUE(r.text(u"EOR").trimmed().isEmpty());
        EXPECT_TRUE(r.text(u"ZOI").trimmed().isEmpty());
        EXPECT_EQ(r.text(u"NACINPLACILA"), u"B");
    }
}

TEST_F(FiscalExchangeTest, ReplyWithinTheLimitIsTakenAndTheConsoleShownWhenAsked)
{
    console(QStringLiteral("delay=1\n"));
    invoices::FiscalSettings s = settings(std::chrono::seconds(10));
    s.konzola = 1;
    EXPECT_EQ(exchangeOnce(s, context_.data()), Outcome::Confirmed);
    // "Konzola": the console's output in a window after it ended.
    const auto shown = messages_.shown();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0].title, u" KONZOLA");
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("odgovor ") + s.replyFile(1234)));
}

TEST_F(FiscalExchangeTest, RefusalStoresEmptyMarksAndCash)
{
    for (const char* conf : {"mode=np\n", "mode=np2\n", "mode=error\nerror=Ni povezave\n"}) {
        SCOPED_TRACE(conf);
        messages_.clear();
        console(QString::fromUtf8(conf));
        EXPECT_EQ(exchangeOnce(settings(), context_.data()), Outcome::Refused);
        const platform::data::Record r = storedInvoice();
        EXPECT_TRUE(r.text(u"EOR").trimmed().isEmpty());
        EXPECT_TRUE(r.text(u"ZOI").trimmed().isEmpty());
        EXPECT_EQ(r.integer(u"EORDATUM"), 0);
        EXPECT_EQ(r.text(u"NACINPLACILA"), u"G");
        EXPECT_TRUE(messages_.shown().back().text.contains(u"NI bila uspešna"));
    }
}

// "Prikaz" other than 1: a refusal stores what a refusal stores and says nothing; a
// missing reply still says that the reply could not be read, and nothing more.
TEST_F(FiscalExchangeTest, FailureMessageOnlyWhenPrikazAsksForIt)
{
    invoices::FiscalSettings quiet = settings();
    quiet.prikaz = 0;
    const struct {
        const char* conf;
        Outcome outcome;
        std::size_t shown;
    } cases[] = {
        {"mode=np\n", Outcome::Refused, 0},
        {"mode=error\nerror=Ni povezave\n", Outcome::Refused, 0},
        {"mode=noreply\n", Outcome::NoReply, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.conf);
        messages_.clear();
        console(QString::fromUtf8(c.conf));
        EXPECT_EQ(exchangeOnce(quiet, context_.data()), c.outcome);
        const auto shown = messages_.shown();
        EXPECT_EQ(shown.size(), c.shown);
        for (const auto& m : shown)
            EXPECT_FALSE(m.text.contains(u"NI bila uspešna")) << m.text.toStdString();
        EXPECT_TRUE(storedInvoice().text(u"EOR").trimmed().isEmpty());
    }
}

// Replies whose marks are not a ZOI and an EOR: nothing is stored, the reply goes into
// the archive, the user is told, and the invoice can be sent again.
TEST_F(FiscalExchangeTest, MalformedReplyStoresNothingIsArchivedAndTheInvoiceCanBeSentAgain)
{
    const QByteArray replies[] = {
        "Connection refused\r\nplease try again later\r\n\r\n",
        QByteArray("\0\r\n\0\r\n", 6),
        "\x1B[2J\x1B[31m\r\n\x1B]0;FURS\x07\r\n\r\n",
        QByteArray(4000, 'f') + "\r\n12345678-1234-1234-1234-123456789012\r\n\r\n",
    };
    const QString given = folder_.file(QStringLiteral("reply.txt"));
    int archived = 0;
    for (const QByteArray& bytes : replies) {
        SCOPED_TRACE(bytes.left(40).toStdString());
        {
            QFile f(given);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        console(QStringLiteral("mode=copy\nreply=") + given + u'\n');
        messages_.clear();
        EXPECT_EQ(exchangeOnce(settings(), context_.data()), Outcome::Malformed);
        const platform::data::Record r = storedInvoice();
        EXPECT_TRUE(r.text(u"ZOI").trimmed().isEmpty());
        EXPECT_TRUE(r.text(u"EOR").trimmed().isEmpty());
        EXPECT_EQ(r.integer(u"EORDATUM"), 0);
        EXPECT_EQ(r.text(u"NACINPLACILA"), u"B");
        ASSERT_FALSE(messages_.shown().empty());
        const QString said = messages_.shown().back().text;
        EXPECT_TRUE(said.contains(u"NI bila uspešna")) << said.toStdString();
        EXPECT_TRUE(said.contains(u"Odgovor ni pravilen")) << said.toStdString();
        EXPECT_LT(said.size(), 1000);
        EXPECT_FALSE(QFile::exists(settings().replyFile(1234)));
        EXPECT_EQ(QDir(exchange() + QStringLiteral("/Arhiv")).entryList(QDir::Files).size(), ++archived);
        EXPECT_TRUE(said.contains(exchange() + QStringLiteral("/Arhiv/"))) << said.toStdString();
    }
    console(QStringLiteral("mode=ok\n"));
    EXPECT_EQ(exchangeOnce(settings(), context_.data()), Outcome::Confirmed);
    EXPECT_EQ(storedInvoice().text(u"EOR").trimmed().size(), 36);
}

TEST_F(FiscalExchangeTest, StaleReplyOfTheSameNumberIsNotReadAgain)
{
    // An earlier exchange's reply of this number, then a console that writes none.
    const invoices::FiscalSettings s = settings();
    {
        QFile old(s.replyFile(1234));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(32, 'o') + "\r\n" + "00000000-0000-0000-0000-000000000000\r\n\r\n");
    }
    console(QStringLiteral("mode=noreply\n"));
    EXPECT_EQ(exchangeOnce(s, context_.data()), Outcome::NoReply);
    EXPECT_TRUE(storedInvoice().text(u"EOR").trimmed().isEmpty());
    EXPECT_EQ(QDir(exchange() + QStringLiteral("/Arhiv")).entryList(QDir::Files).size(), 1);
}

TEST_F(FiscalExchangeTest, RefusedBeforeTheConsoleRuns)
{
    cashInvoice(1400, "B", "");
    line(51, 1400, 1, "1", "10", "0", "22");
    cashInvoice(1401);
    line(51, 1401, 1, "1", "10", "0", "22");
    line(51, 1401, 2, "1", "10", "0", "20");  // an old rate
    console(QStringLiteral("mode=ok\n"));

    EXPECT_EQ(exchangeOnce(settings(), context_.data(), 1400), Outcome::NotSent);
    EXPECT_TRUE(messages_.shown().back().text.contains(u"oznaka poslovnega prostora"));

    messages_.clear();
    EXPECT_EQ(exchangeOnce(settings(), context_.data(), 1401), Outcome::NotSent);
    ASSERT_EQ(messages_.shown().size(), 2u);
    EXPECT_TRUE(messages_.shown()[0].text.contains(u"Davčna stopnja ne ustreza"));
    EXPECT_TRUE(messages_.shown()[0].text.contains(u"Stopnja : 20"));

    // A console not configured: named, nothing sent.
    messages_.clear();
    EXPECT_EQ(exchangeOnce(settings(std::chrono::seconds(20), QStringLiteral("konzola")), context_.data()),
              Outcome::NotSent);
    EXPECT_TRUE(messages_.shown().back().text.contains(u"FiscalConsole"));
    EXPECT_TRUE(consoleArguments().isEmpty());  // never started
}

TEST_F(FiscalExchangeTest, OneExchangePerWorkstation)
{
    const invoices::FiscalSettings s = settings();
    invoices::RequestFileLock first, second;
    QString why;
    EXPECT_EQ(first.take(s.requestFile, &why), invoices::RequestFileLock::Taken::Yes);
    EXPECT_EQ(second.take(s.requestFile, &why), invoices::RequestFileLock::Taken::Busy);
    first.release();
    EXPECT_EQ(second.take(s.requestFile, &why), invoices::RequestFileLock::Taken::Yes);
}

TEST_F(FiscalExchangeTest, OneExchangePerInvoiceAcrossContexts)
{
    platform::data::DataContext other(env_);
    const std::chrono::seconds span(150);
    using Result = invoices::FiscalClaim::Result;
    // Each claim held (with its lock, where the store has them) while its object lives.
    invoices::FiscalClaim a = invoices::claimFiscalExchange(context_.data(), id(), QStringLiteral("A"), span);
    EXPECT_EQ(a.result, Result::Taken);
    const auto busy = invoices::claimFiscalExchange(other, id(), QStringLiteral("B"), span);
    EXPECT_EQ(busy.result, Result::Busy);
    EXPECT_EQ(busy.holder, u"A");
    EXPECT_GT(busy.until, busy.since);
    // A's exchange ends; the claim is B's to take, and then not A's.
    invoices::releaseFiscalClaim(context_.data(), id(), QStringLiteral("A"));
    a = {};
    invoices::FiscalClaim b = invoices::claimFiscalExchange(other, id(), QStringLiteral("B"), span);
    EXPECT_EQ(b.result, Result::Taken);
    EXPECT_EQ(invoices::claimFiscalExchange(context_.data(), id(), QStringLiteral("A"), span).result, Result::Busy);
    invoices::releaseFiscalClaim(other, id(), QStringLiteral("B"));
    b = {};
    a = invoices::claimFiscalExchange(context_.data(), id(), QStringLiteral("A"), span);
    EXPECT_EQ(a.result, Result::Taken);

    // While one context holds it, an exchange from another sends nothing.
    console(QStringLiteral("mode=ok\n"));
    EXPECT_EQ(exchangeOnce(settings(), other), Outcome::NotSent);
    EXPECT_TRUE(messages_.shown().back().text.contains(u"druga delovna postaja"));
    EXPECT_TRUE(consoleArguments().isEmpty());
    invoices::releaseFiscalClaim(context_.data(), id(), QStringLiteral("A"));
    a = {};

    // Confirmed meanwhile: the claim says when and with which EOR.
    EXPECT_EQ(exchangeOnce(settings(), other), Outcome::Confirmed);
    const auto confirmed = invoices::claimFiscalExchange(context_.data(), id(), QStringLiteral("A"), span);
    EXPECT_EQ(confirmed.result, Result::Confirmed);
    EXPECT_EQ(confirmed.eor, storedInvoice().text(u"EOR").trimmed());
}

// A holder that stops renewing (frozen, or cut off with its session open) keeps the
// others out for its own span past its claim, by the store's clock: neither the other
// station's clock nor its own time limit shortens or lengthens that.
TEST_F(FiscalExchangeTest, ClaimStandsForItsHoldersSpanByTheStoresClock)
{
    console(QStringLiteral("mode=ok\n"));
    const struct {
        const char* what;
        int number;
        std::chrono::seconds holdersSpan;
        int waitSeconds;             // after the holder's claim
        std::chrono::seconds limit;  // the other station's console time limit
        qint64 clockAhead;           // the other station's clock, ahead of the store's
        Outcome outcome;
    } cases[] = {
        {"the other's clock minutes ahead, its limit short", 1240, std::chrono::seconds(150), 0,
         std::chrono::seconds(1), 200, Outcome::NotSent},
        {"the other's clock minutes behind", 1241, std::chrono::seconds(150), 0, std::chrono::seconds(120), -200,
         Outcome::NotSent},
        {"the holder's span over, the other's clock minutes behind and its limit long", 1242, std::chrono::seconds(2),
         3, std::chrono::seconds(120), -200, Outcome::Confirmed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cashInvoice(c.number);
        line(51, c.number, 1, "2", "10", "0", "22");
        const invoices::FiscalClaim frozen =
            invoices::claimFiscalExchange(context_.data(), id(c.number), QStringLiteral("A"), c.holdersSpan);
        ASSERT_EQ(frozen.result, invoices::FiscalClaim::Result::Taken);
        if (c.waitSeconds > 0)
            QThread::sleep(static_cast<unsigned long>(c.waitSeconds));
        platform::data::DataContext other(env_);
        messages_.clear();
        const invoices::FiscalSettings b =
            stationSettings(QStringLiteral("B%1").arg(c.number), c.limit, QStringLiteral("mode=ok\n"));
        EXPECT_EQ(exchangeOnce(b, other, c.number, c.clockAhead), c.outcome);
        ASSERT_FALSE(messages_.shown().empty());
        if (c.outcome == Outcome::NotSent) {
            EXPECT_TRUE(messages_.shown().back().text.contains(u"druga delovna postaja"))
                << messages_.shown().back().text.toStdString();
            EXPECT_TRUE(consoleArguments(b.console.workingFolder).isEmpty());
            EXPECT_TRUE(storedInvoice(c.number).text(u"EOR").trimmed().isEmpty());
        } else {
            EXPECT_FALSE(storedInvoice(c.number).text(u"EOR").trimmed().isEmpty());
        }
    }
}

// A reply for an invoice that another station confirmed while this one's console ran
// (its claim taken over as stale) leaves the stored marks, and the user is told both.
TEST_F(FiscalExchangeTest, ReplyForAnInvoiceConfirmedMeanwhileOverwritesNothing)
{
    const QString go = folder_.file(QStringLiteral("go"));
    console(QStringLiteral("wait=") + go + u'\n');
    invoices::FiscalReply theirs;
    theirs.state = invoices::FiscalReply::State::Confirmed;
    theirs.zoi = QString(32, u'b');
    theirs.eor = QStringLiteral("bbbbbbbb-1111-2222-3333-444444444444");
    const platform::DayNumber theirDay = platform::dayFromCivil(2026, 12, 18);
    const platform::ClockValue theirTime = platform::clockFromTime(9, 41);

    RunningExchange running = startExchange(settings(), context_.data());
    ASSERT_TRUE(
        waitFor([this] { return QFile::exists(consoleFolder() + QStringLiteral("/zv_fiscal_console.waiting")); }));
    {
        platform::data::DataContext other(env_);
        const invoices::FiscalStore stored =
            invoices::storeFiscalResult(other, id(), theirs, theirDay, theirTime, QStringLiteral("B"));
        ASSERT_EQ(stored.result, invoices::FiscalStore::Result::Stored) << stored.error.toStdString();
    }
    messages_.clear();
    QFile(go).open(QIODevice::WriteOnly);
    ASSERT_TRUE(waitFor([&running] { return running.outcome->has_value(); }, 60));
    EXPECT_EQ(**running.outcome, Outcome::ConfirmedElsewhere);
    const platform::data::Record r = storedInvoice();
    EXPECT_EQ(r.text(u"EOR").trimmed(), theirs.eor);
    EXPECT_EQ(r.text(u"ZOI").trimmed(), theirs.zoi);
    EXPECT_EQ(r.integer(u"EORDATUM"), theirDay);
    EXPECT_EQ(r.integer(u"EORURA"), theirTime);
    // Told with both marks: the stored ones and the ones this console got.
    ASSERT_EQ(messages_.shown().size(), 1u);
    const QString said = messages_.shown().back().text;
    EXPECT_EQ(messages_.shown().back().title, u" OPOZORILO");
    EXPECT_TRUE(said.contains(u"druga delovna postaja")) << said.toStdString();
    EXPECT_TRUE(said.contains(theirs.eor)) << said.toStdString();
    EXPECT_TRUE(said.contains(u"18.12.2026 ob 09:41")) << said.toStdString();
    QFile reply(settings().replyFile(1234));
    ASSERT_TRUE(reply.open(QIODevice::ReadOnly));
    const QString ours = QString::fromLatin1(reply.readAll().split('\r').value(1)).trimmed();
    ASSERT_EQ(ours.size(), 36);
    EXPECT_NE(ours, theirs.eor);
    EXPECT_TRUE(said.contains(QStringLiteral("EOR: ") + ours)) << said.toStdString();
    EXPECT_TRUE(said.contains(u"dvakrat")) << said.toStdString();

    // A refusal that comes late empties nothing either.
    invoices::FiscalReply refused;
    refused.state = invoices::FiscalReply::State::Refused;
    refused.failure = QStringLiteral("Napaka povezave");
    const invoices::FiscalStore late =
        invoices::storeFiscalResult(context_.data(), id(), refused, 0, 0, QStringLiteral("C"));
    EXPECT_EQ(late.result, invoices::FiscalStore::Result::ConfirmedElsewhere);
    EXPECT_EQ(late.eor, theirs.eor);
    EXPECT_EQ(storedInvoice().text(u"EOR").trimmed(), theirs.eor);
    EXPECT_EQ(storedInvoice().text(u"ZOI").trimmed(), theirs.zoi);
}

// The invoices on a server of the test's own, whose sessions end under the stations.
class FiscalClaimSessionTest : protected testsupport::OwnServer, public FiscalTest {
protected:
    FiscalClaimSessionTest() : OwnServer(Use::AsTheTestStore) {}

    // Ends on the server, and waits for it, every session that holds a lock of the
    // program's own (none but a claim's here): a connection cut under its program. The
    // number of sessions ended.
    int endSessionsHoldingLocks() const
    {
        const platform::data::PqLibrary* pq = platform::data::pqLibrary();
        if (!pq)
            return -1;
        PGconn* conn = pq->PQconnectdb(connection().toUtf8().constData());
        PGresult* r = pq->PQexec(conn, "SELECT count(*) FILTER (WHERE pg_terminate_backend(pid, 30000)) FROM pg_locks "
                                       "WHERE locktype = 'advisory' AND granted AND pid <> pg_backend_pid()");
        const int ended = pq->PQresultStatus(r) == PGRES_TUPLES_OK ? std::atoi(pq->PQgetvalue(r, 0, 0)) : -1;
        pq->PQclear(r);
        pq->PQfinish(conn);
        return ended;
    }
};

TEST_F(FiscalClaimSessionTest, ClaimEndsWithTheSessionThatHoldsIt)
{
    ZV_SERVER_STORE_ONLY();
    cashInvoice(1235);
    line(51, 1235, 1, "2", "10", "0", "22");
    console(QStringLiteral("mode=ok\n"));
    struct Case {
        const char* what;
        int number;
        std::function<void()> end;
        Outcome then;  // the other workstation's exchange after it
    };
    const Case cases[] = {
        {"its session ended by the server: the claim goes at once", 1234,
         [this] { EXPECT_EQ(endSessionsHoldingLocks(), 1); }, Outcome::Confirmed},
        // The restart ended every session: a free lock says nothing of the holder, which may
        // run its console still; its claim stands until it renews it or its span is over.
        {"the server stopped and started again: the claim stands", 1235,
         [this] {
             halt();
             resume();
         },
         Outcome::NotSent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A workstation claims the invoice, as its exchange does before the console runs.
        const invoices::FiscalClaim held = invoices::claimFiscalExchange(
            context_.data(), id(c.number), QStringLiteral("A"), invoices::fiscalClaimSpan(std::chrono::seconds(120)));
        ASSERT_EQ(held.result, invoices::FiscalClaim::Result::Taken);
        {
            // While its session lives, the claim holds against another workstation.
            platform::data::DataContext other(env_);
            messages_.clear();
            EXPECT_EQ(exchangeOnce(settings(), other, c.number), Outcome::NotSent);
            ASSERT_FALSE(messages_.shown().empty());
            EXPECT_TRUE(messages_.shown().back().text.contains(u"druga delovna postaja"));
        }
        c.end();
        platform::data::DataContext other(env_);
        messages_.clear();
        EXPECT_EQ(exchangeOnce(settings(), other, c.number), c.then);
        EXPECT_EQ(storedInvoice(c.number).text(u"EOR").trimmed().isEmpty(), c.then == Outcome::NotSent);
    }
}

// The server restarts while workstation A's console runs: the restart ends A's session
// lock, yet workstation B does not send the invoice, neither before A has renewed its
// claim (and taken its lock again) nor after; A's reply is stored.
TEST_F(FiscalClaimSessionTest, RestartDuringTheConsoleKeepsTheClaim)
{
    ZV_SERVER_STORE_ONLY();
    const QString go = folder_.file(QStringLiteral("go"));
    console(QStringLiteral("wait=") + go + u'\n');
    RunningExchange a = startExchange(settings(std::chrono::seconds(120)), context_.data());
    ASSERT_TRUE(
        waitFor([this] { return QFile::exists(consoleFolder() + QStringLiteral("/zv_fiscal_console.waiting")); }));
    halt();
    resume();
    const invoices::FiscalSettings b =
        stationSettings(QStringLiteral("B"), std::chrono::seconds(120), QStringLiteral("mode=ok\n"));
    const auto sendFromB = [&] {
        platform::data::DataContext other(env_);
        messages_.clear();
        EXPECT_EQ(exchangeOnce(b, other), Outcome::NotSent);
        ASSERT_FALSE(messages_.shown().empty());
        EXPECT_TRUE(messages_.shown().back().text.contains(u"druga delovna postaja"))
            << messages_.shown().back().text.toStdString();
        EXPECT_TRUE(consoleArguments(b.console.workingFolder).isEmpty());
    };
    {
        SCOPED_TRACE("before A renewed its claim");
        sendFromB();
    }
    // A's renewal, on the server come back, with its lock taken again.
    QDeadlineTimer renewed(std::chrono::duration_cast<std::chrono::milliseconds>(invoices::kFiscalClaimRenewal) +
                           std::chrono::seconds(3));
    waitFor([&renewed] { return renewed.hasExpired(); }, 60);
    ASSERT_FALSE(a.outcome->has_value());
    {
        SCOPED_TRACE("after A renewed its claim");
        sendFromB();
        EXPECT_EQ(endSessionsHoldingLocks(), 1);  // A's lock was held again
    }
    QFile(go).open(QIODevice::WriteOnly);
    ASSERT_TRUE(waitFor([&a] { return a.outcome->has_value(); }, 60));
    EXPECT_EQ(**a.outcome, Outcome::Confirmed);
    EXPECT_FALSE(storedInvoice().text(u"EOR").trimmed().isEmpty());
}

TEST_F(FiscalExchangeTest, FailedWriteShowsTheMarksAndLeavesTheInvoice)
{
    runSql("CREATE TRIGGER zaklep BEFORE UPDATE ON racuni BEGIN SELECT RAISE(ABORT, 'zaklenjeno'); END");
    console(QStringLiteral("mode=ok\n"));
    EXPECT_EQ(exchangeOnce(settings(), context_.data()), Outcome::StoreFailed);
    const QString text = messages_.shown().back().text;
    EXPECT_TRUE(text.startsWith(u" Napaka pri ažuriranju ZOI in EOR računa! || ")) << text.toStdString();
    EXPECT_TRUE(text.contains(u"| EOR: ") && text.contains(u"|| ZOI: "));
    runSql("DROP TRIGGER zaklep");
    EXPECT_TRUE(storedInvoice().text(u"EOR").trimmed().isEmpty());
    // The claim went with the failed exchange: the invoice can be sent again.
    EXPECT_EQ(exchangeOnce(settings(), context_.data()), Outcome::Confirmed);
}

TEST_F(FiscalExchangeTest, RemarkChangedMeanwhileSurvives)
{
    // The invoice as a window holds it, then another station changes its remark.
    platform::data::FileAccess& held = file(u"RACUNI");
    ASSERT_EQ(held.open(), platform::data::Status::Ok);
    held.record().clear();
    id().setInto(held.record());
    ASSERT_EQ(held.fetch(u"RACUNI:STEVILKAKLJUC"), platform::data::Status::Ok);
    runSql("UPDATE racuni SET opombedokumenta1 = 'Spremenjeno drugje'");

    invoices::FiscalReply reply;
    reply.state = invoices::FiscalReply::State::Confirmed;
    reply.zoi = QString(32, u'z');
    reply.eor = QStringLiteral("eeeeeeee-1111-2222-3333-444444444444");
    const invoices::FiscalStore stored =
        invoices::storeFiscalResult(context_.data(), id(), reply, 100, 200, QStringLiteral("A"));
    ASSERT_EQ(stored.result, invoices::FiscalStore::Result::Stored) << stored.error.toStdString();
    const platform::data::Record r = storedInvoice();
    EXPECT_EQ(r.text(u"OPOMBEDOKUMENTA1").trimmed(), u"Spremenjeno drugje");
    EXPECT_EQ(r.text(u"EOR").trimmed(), reply.eor);
    EXPECT_EQ(r.integer(u"EORDATUM"), 100);
    EXPECT_EQ(r.integer(u"EORURA"), 200);
    // The window's buffer is as it was.
    EXPECT_EQ(held.record().text(u"OPOMBEDOKUMENTA1").trimmed(), u"Prva opomba");
    (void)held.close();
}

}  // namespace test_fiscalexchange
