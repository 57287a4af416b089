// The transfer client against real servers on loopback: Python's HTTP(S) server and
// an FTP server, a port that listens but never answers, and one that is closed.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QProcess>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/services/transfer.h"
#include "support/loopbackservers.h"
#include "support/testsupport.h"

namespace test_transfer {

using platform::Transfer;
using platform::TransferOutcome;
using platform::TransferRequest;
using platform::TransferResult;
using testsupport::LoopbackServer;
using testsupport::SilentPort;

// Byte i is i * 7919 mod 251, so the bytes run 0, 138, 25, 163 and so on, and repeat after 251.
// That period fits no power of two, so a lost or doubled block of 1024 bytes shifts the pattern
// and shows in a comparison. The same size gives the same bytes, so a test can call this again
// instead of keeping a copy.
QByteArray sample(int size)
{
    QByteArray bytes(size, '\0');
    // The product is taken in 64 bits: from i = 271182 on, i * 7919 no longer fits a 32-bit int,
    // and the 300000-byte and 2 MiB samples go past that.
    for (int i = 0; i < size; ++i)
        bytes[i] = char((qint64(i) * 7919) % 251);
    return bytes;
}

// GoogleTest builds a new fixture for each test, so the folder, the transfer and the buffer start
// fresh. Within one test they are shared by its calls: an abort, for instance, stays in
// `transfer_` until reset() is called.
class TransferTest : public ::testing::Test {
protected:
    // Empties `received_` before each transfer, so what a test finds there afterwards came from
    // this call alone; the checks that a failed download left nothing rest on that. Tests that
    // need a timeout or a CA file call `transfer_` directly and must open the buffer themselves.
    TransferResult download(const QString& url, const QString& user = {}, const QString& password = {})
    {
        // QBuffer::setData does nothing on an open buffer, so the close must come first.
        received_.close();
        received_.setData(QByteArray());
        received_.open(QIODevice::WriteOnly);
        return transfer_.download({.url = QUrl(url), .user = user, .password = password}, received_,
                                  [this](std::int64_t done, std::int64_t total) {
                                      // Each report overwrites the one before, so after the call
                                      // these hold the last report made. They are not set back
                                      // between calls.
                                      lastDone_ = done;
                                      lastTotal_ = total;
                                  });
    }

    testsupport::TempFolder folder_;
    Transfer transfer_;
    QBuffer received_;
    // No report sets -1 for a finished file, so a download that never reported cannot pass as one
    // that reported its size.
    std::int64_t lastDone_ = -1;
    std::int64_t lastTotal_ = -1;
};

TEST_F(TransferTest, DownloadsOverHttpReportingProgressToTheEnd)
{
    const QByteArray bytes = sample(300000);
    folder_.write(QStringLiteral("nv1.bin"), bytes);
    const auto server = LoopbackServer::http(folder_.path());
    // Port 0 stands for a server that did not start, and why() is printed as the reason. The
    // assertion ends the test here, before an address without a server is used.
    ASSERT_NE(server->port(), 0) << server->why().toStdString();
    const TransferResult result = download(server->address() + QStringLiteral("/nv1.bin"));
    ASSERT_EQ(result.outcome, TransferOutcome::Completed) << result.errorText.toStdString();
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.bytes, bytes.size());
    EXPECT_EQ(received_.data(), bytes);
    // The last report must stand at the full 300000 bytes, with the total known as well, so a
    // progress display ends at its end.
    EXPECT_EQ(lastDone_, bytes.size());
    EXPECT_EQ(lastTotal_, bytes.size());
}

TEST_F(TransferTest, AnHttpErrorFailsAndTellsAMissingFile)
{
    // Nothing was written to the folder, so whatever name is asked for gives a 404.
    const auto server = LoopbackServer::http(folder_.path());
    ASSERT_NE(server->port(), 0) << server->why().toStdString();
    const TransferResult result = download(server->address() + QStringLiteral("/ni.bin"));
    EXPECT_EQ(result.outcome, TransferOutcome::Failed);
    EXPECT_EQ(result.status, 404);
    EXPECT_TRUE(result.missing);
    // Python's server sends an error page along with the 404; that page must not land in the
    // target as if it were the file.
    EXPECT_TRUE(received_.data().isEmpty());
}

TEST_F(TransferTest, AServerThatIsDownFails)
{
    const auto server = LoopbackServer::http(folder_.path());
    ASSERT_NE(server->port(), 0) << server->why().toStdString();
    // The address is copied while the server runs, then the server is stopped, so the download
    // goes to a port that was real a moment ago and that nobody serves now.
    const QString address = server->address();
    server->stop();
    const TransferResult result = download(address + QStringLiteral("/nv1.bin"));
    EXPECT_EQ(result.outcome, TransferOutcome::Failed);
    EXPECT_FALSE(result.errorText.isEmpty());
}

TEST_F(TransferTest, OnlyFtpAndHttpAddressesAreTaken)
{
    folder_.write(QStringLiteral("x"), "secret");
    // Refused differs from Failed: the address itself is turned down. Besides the foreign schemes,
    // the list has an ftp address without a host, an address without a scheme and an empty one.
    for (const QString& url : {QStringLiteral("file://") + folder_.file(QStringLiteral("x")),
                               QStringLiteral("scp://127.0.0.1/x"), QStringLiteral("sftp://127.0.0.1/x"),
                               QStringLiteral("gopher://127.0.0.1/x"), QStringLiteral("ftp:///x"),
                               QStringLiteral("127.0.0.1/x"), QString()}) {
        const TransferResult result = download(url);
        EXPECT_EQ(result.outcome, TransferOutcome::Refused) << url.toStdString();
        EXPECT_TRUE(received_.data().isEmpty()) << url.toStdString();
    }
}

TEST_F(TransferTest, FtpWithUserAndPasswordDownloadsAndUploads)
{
    // The spaces at both ends, the quote, the semicolon and the hash would be lost or would split
    // the password if it were trimmed, quoted badly or pasted into a URL. The login succeeds only
    // if it arrives exactly as written.
    const QString password = QStringLiteral(" pa\"ss;wo#rd ");
    const auto server = LoopbackServer::ftp(folder_.path(), QStringLiteral("trgovina"), password);
    ASSERT_NE(server->port(), 0) << server->why().toStdString();
    const QByteArray bytes = sample(70000);
    folder_.write(QStringLiteral("nv1.exe"), bytes);

    TransferResult result = download(server->address() + QStringLiteral("/nv1.exe"), QStringLiteral("trgovina"),
                                     password);
    ASSERT_EQ(result.outcome, TransferOutcome::Completed) << result.errorText.toStdString();
    EXPECT_EQ(received_.data(), bytes);

    QBuffer source;
    source.setData(sample(5000));
    source.open(QIODevice::ReadOnly);
    result = transfer_.upload({.url = QUrl(server->address() + QStringLiteral("/izdelki.dat")),
                               .user = QStringLiteral("trgovina"),
                               .password = password},
                              source);
    ASSERT_EQ(result.outcome, TransferOutcome::Completed) << result.errorText.toStdString();
    // The uploaded file is read from the server's own folder on disk, so the check does not depend
    // on a second transfer.
    EXPECT_EQ(folder_.read(QStringLiteral("izdelki.dat")), sample(5000));

    // A missing file, then a wrong password: failures that name no password.
    result = download(server->address() + QStringLiteral("/ni.exe"), QStringLiteral("trgovina"), password);
    EXPECT_EQ(result.outcome, TransferOutcome::Failed);
    // The two failures are told apart by `missing`: it is set for a file that is not there and
    // stays unset for a refused login, which says nothing about the file.
    EXPECT_TRUE(result.missing);
    result = download(server->address() + QStringLiteral("/nv1.exe"), QStringLiteral("trgovina"),
                      QStringLiteral("napacno-geslo"));
    EXPECT_EQ(result.outcome, TransferOutcome::Failed);
    EXPECT_FALSE(result.missing);
    EXPECT_FALSE(result.errorText.contains(u"napacno-geslo")) << result.errorText.toStdString();
    EXPECT_TRUE(received_.data().isEmpty());
}

TEST_F(TransferTest, AbortStopsATransferStillConnecting)
{
    const SilentPort silent;
    ASSERT_NE(silent.port(), 0);
    // Counted by the progress callback and read by the stopping thread, hence atomic.
    std::atomic<int> reports{0};
    // The abort has to come from another thread, because download() blocks this one until the
    // transfer ends. Waiting for the first report makes sure the abort meets a running transfer
    // and not one yet to start; the join below therefore relies on at least one report.
    std::thread stopper([&] {
        // Once the transfer is on its way (it reports while it waits for the greeting).
        while (reports.load() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        transfer_.abort();
    });
    received_.open(QIODevice::WriteOnly);
    // With a connect timeout of ten minutes, the transfer cannot end by running out of time while
    // the test runs, so an early return is the work of abort().
    const TransferResult result =
        transfer_.download({.url = QUrl(QStringLiteral("ftp://127.0.0.1:%1/nv1.exe").arg(silent.port())),
                            .connectTimeout = std::chrono::minutes(10)},
                           received_, [&](std::int64_t, std::int64_t) { ++reports; });
    // Joined before any check on the result: the thread uses locals of this test, and destroying a
    // thread that is still joinable ends the program.
    stopper.join();
    EXPECT_EQ(result.outcome, TransferOutcome::Aborted);
    // Aborted stays until reset: the next transfer does not start.
    EXPECT_EQ(download(QStringLiteral("http://127.0.0.1:1/x")).outcome, TransferOutcome::Aborted);
    // The same address is tried before and after the reset. Aborted turning into Failed shows that
    // the second call really tried to connect, since nothing is expected to listen on port 1.
    transfer_.reset();
    EXPECT_EQ(download(QStringLiteral("http://127.0.0.1:1/x")).outcome, TransferOutcome::Failed);
}

TEST_F(TransferTest, AServerThatDoesNotAnswerFailsAtTheConnectTimeout)
{
    const SilentPort silent;
    ASSERT_NE(silent.port(), 0);
    received_.open(QIODevice::WriteOnly);
    // The port accepts the connection but sends no greeting, so the 300 ms must also cover the
    // wait for the server's first words and not just the opening of the connection.
    const TransferResult result =
        transfer_.download({.url = QUrl(QStringLiteral("ftp://127.0.0.1:%1/nv1.exe").arg(silent.port())),
                            .connectTimeout = std::chrono::milliseconds(300)},
                           received_);
    EXPECT_EQ(result.outcome, TransferOutcome::Failed);
    EXPECT_TRUE(result.errorText.contains(u"timed out", Qt::CaseInsensitive)) << result.errorText.toStdString();
}

TEST_F(TransferTest, HttpsChecksTheServersCertificate)
{
    QProcess openssl;
    openssl.setWorkingDirectory(folder_.path());
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-keyout"), QStringLiteral("key.pem"),
                   QStringLiteral("-out"), QStringLiteral("cert.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                   QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1")});
    // waitForFinished also returns false when the program could not be started, so a machine
    // without openssl stops here.
    ASSERT_TRUE(openssl.waitForFinished(60000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
    folder_.write(QStringLiteral("nv1.bin"), sample(1000));
    const auto server = LoopbackServer::https(folder_.path(), folder_.file(QStringLiteral("cert.pem")),
                                              folder_.file(QStringLiteral("key.pem")));
    ASSERT_NE(server->port(), 0) << server->why().toStdString();
    const QUrl url(server->address() + QStringLiteral("/nv1.bin"));

    // A certificate nobody vouches for is refused.
    TransferResult result = download(url.toString());
    EXPECT_EQ(result.outcome, TransferOutcome::Failed);
    EXPECT_TRUE(received_.data().isEmpty());

    // Trusted, it is taken; for another name it is refused again.
    received_.close();
    received_.setData(QByteArray());
    received_.open(QIODevice::WriteOnly);
    result = transfer_.download({.url = url, .caFile = folder_.file(QStringLiteral("cert.pem"))}, received_);
    ASSERT_EQ(result.outcome, TransferOutcome::Completed) << result.errorText.toStdString();
    EXPECT_EQ(received_.data(), sample(1000));
    QUrl other = url;
    other.setHost(QStringLiteral("localhost"));
    result = transfer_.download({.url = other, .caFile = folder_.file(QStringLiteral("cert.pem"))}, received_);
    EXPECT_EQ(result.outcome, TransferOutcome::Failed);
}

TEST_F(TransferTest, FtpAnswersSizesDeletesAndRenamesInAFolderWhoseNameNeedsEncoding)
{
    const auto server = LoopbackServer::ftp(folder_.path(), QStringLiteral("trgovina"), QStringLiteral("geslo"),
                                            {.refuseRenameOverExisting = true});
    ASSERT_NE(server->port(), 0) << server->why().toStdString();
    // The space, the č, the #, the ? and the % all need encoding in a URL: a bare # would start
    // the fragment and a bare ? the query, cutting the path short.
    folder_.write(QStringLiteral("a b/č#1?%/WDOK.TPS"), sample(1234));
    folder_.write(QStringLiteral("a b/č#1?%/prazna"), QByteArray());
    folder_.write(QStringLiteral("a b/č#1?%/stara"), sample(3));
    // The leading %2F is an encoded slash, which makes the FTP path start at the server's root
    // instead of the login folder. The second folder is encoded as UTF-8 bytes: č#1?% becomes
    // %C4%8D%231%3F%25.
    const QString base = server->address() + QStringLiteral("/%2Fa%20b/") +
                         QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("č#1?%"))) + u'/';
    const auto at = [&](const QString& name) {
        return TransferRequest{.url = QUrl(base + name, QUrl::StrictMode),
                               .user = QStringLiteral("trgovina"),
                               .password = QStringLiteral("geslo")};
    };

    TransferResult r = transfer_.remoteSize(at(QStringLiteral("WDOK.TPS")));
    ASSERT_EQ(r.outcome, TransferOutcome::Completed) << r.errorText.toStdString();
    EXPECT_EQ(r.size, 1234);
    // An empty file has the size 0 and is an answer like any other, not a missing file.
    EXPECT_EQ(transfer_.remoteSize(at(QStringLiteral("prazna"))).size, 0);
    r = transfer_.remoteSize(at(QStringLiteral("ni")));
    EXPECT_EQ(r.outcome, TransferOutcome::Failed);
    EXPECT_TRUE(r.missing);

    // Renamed in its folder; onto an existing name this server refuses.
    r = transfer_.rename(at(QStringLiteral("WDOK.TPS")), QStringLiteral("novo ime"));
    ASSERT_EQ(r.outcome, TransferOutcome::Completed) << r.errorText.toStdString();
    EXPECT_EQ(folder_.read(QStringLiteral("a b/č#1?%/novo ime")), sample(1234));
    r = transfer_.rename(at(QStringLiteral("novo ime")), QStringLiteral("stara"));
    EXPECT_EQ(r.outcome, TransferOutcome::Failed);
    // The two files differ in size, 3 bytes against 1234, so the contents show that the refused
    // rename did not replace the old file.
    EXPECT_EQ(folder_.read(QStringLiteral("a b/č#1?%/stara")), sample(3));

    // The refused rename must have left the file under the name "novo ime", or there would be
    // nothing to delete here. Deleting it a second time then has to report it as missing.
    r = transfer_.remove(at(QStringLiteral("novo ime")));
    ASSERT_EQ(r.outcome, TransferOutcome::Completed) << r.errorText.toStdString();
    EXPECT_FALSE(QFile::exists(folder_.file(QStringLiteral("a b/č#1?%/novo ime"))));
    r = transfer_.remove(at(QStringLiteral("novo ime")));
    EXPECT_EQ(r.outcome, TransferOutcome::Failed);
    EXPECT_TRUE(r.missing);

    // A folder that is not there fails; it is not the missing file.
    r = transfer_.remoteSize(TransferRequest{.url = QUrl(server->address() + QStringLiteral("/%2Fnima/WDOK.TPS")),
                                             .user = QStringLiteral("trgovina"),
                                             .password = QStringLiteral("geslo")});
    EXPECT_EQ(r.outcome, TransferOutcome::Failed);
    EXPECT_FALSE(r.missing);
}

TEST_F(TransferTest, ANameWithALineBreakNeverReachesTheServerAsACommand)
{
    const auto server = LoopbackServer::ftp(folder_.path(), QStringLiteral("trgovina"), QStringLiteral("geslo"));
    ASSERT_NE(server->port(), 0) << server->why().toStdString();
    folder_.write(QStringLiteral("keep"), sample(10));
    const TransferRequest request{.url = QUrl(server->address() + QStringLiteral("/x")),
                                  .user = QStringLiteral("trgovina"),
                                  .password = QStringLiteral("geslo")};
    // An FTP command ends at a line break, so this name sent as it stands would reach the server
    // as the end of a rename followed by the command DELE keep. It must be refused before anything
    // is sent.
    EXPECT_EQ(transfer_.rename(request, QStringLiteral("y\r\nDELE keep")).outcome, TransferOutcome::Refused);
    // The same break hidden in the URL: %0D%0A decodes to CR LF and %20 to a space, so the check
    // must look at the decoded path.
    EXPECT_EQ(transfer_.remove({.url = QUrl(server->address() + QStringLiteral("/a%0D%0ADELE%20keep")),
                                .user = QStringLiteral("trgovina"),
                                .password = QStringLiteral("geslo")})
                  .outcome,
              TransferOutcome::Refused);
    // A slash in the new name would move the file to another folder, while rename works only
    // within the file's own.
    EXPECT_EQ(transfer_.rename(request, QStringLiteral("drugam/y")).outcome, TransferOutcome::Refused);
    // The untouched file is the proof from the server's side: no DELE was carried out.
    EXPECT_EQ(folder_.read(QStringLiteral("keep")), sample(10));
}

}  // namespace test_transfer

namespace test_transfer {

// A folder's listing whose size fact is not a whole number of bytes is a damaged reply:
// the listing fails and says so, never a file that reads as empty or of unknown size.
TEST_F(TransferTest, AListingWithADamagedSizeFailsAndSaysSo)
{
    folder_.write(QStringLiteral("WDOK.TPS"), sample(1234));
    // Each value defeats a different lenient reading: "5e" would pass as 5 if parsing stopped at
    // the first odd character, an empty text as 0, and "-55" and "+5" as signed numbers. The last
    // has twenty digits and exceeds even an unsigned 64-bit number, whose maximum is about 1.8 *
    // 10^19.
    for (const QString& size : {QStringLiteral("5e"), QString(), QStringLiteral("-55"), QStringLiteral("+5"),
                                QStringLiteral("99999999999999999999")}) {
        SCOPED_TRACE(size.toStdString());
        const auto server = LoopbackServer::ftp(folder_.path(), QStringLiteral("trgovina"), QStringLiteral("geslo"),
                                                {.listedSize = size});
        ASSERT_NE(server->port(), 0) << server->why().toStdString();
        std::vector<Transfer::ListedFile> files;
        const TransferResult r = transfer_.list(
            {.url = QUrl(server->address() + QStringLiteral("/WDOK.TPS")), .user = QStringLiteral("trgovina"),
             .password = QStringLiteral("geslo")},
            files);
        EXPECT_EQ(r.outcome, TransferOutcome::Failed);
        EXPECT_TRUE(r.errorText.startsWith(u"strežnik je poslal poškodovan seznam datotek")) << r.errorText.toStdString();
        // The message quotes the size just as the server sent it, so for the empty one it must
        // contain a bare pair of quotes.
        EXPECT_TRUE(r.errorText.contains(QStringLiteral("\"%1\"").arg(size))) << r.errorText.toStdString();
        EXPECT_TRUE(files.empty());
    }
    // A whole number stands.
    const auto server = LoopbackServer::ftp(folder_.path(), QStringLiteral("trgovina"), QStringLiteral("geslo"),
                                            {.listedSize = QStringLiteral("0012")});
    std::vector<Transfer::ListedFile> files;
    const TransferResult r = transfer_.list({.url = QUrl(server->address() + QStringLiteral("/WDOK.TPS")),
                                             .user = QStringLiteral("trgovina"),
                                             .password = QStringLiteral("geslo")},
                                            files);
    ASSERT_EQ(r.outcome, TransferOutcome::Completed) << r.errorText.toStdString();
    ASSERT_EQ(files.size(), 1u);
    // Leading zeros are allowed and the number is read as decimal: 0012 is 12, not the octal 10.
    // The file on disk has 1234 bytes, so the 12 can only come from the listing.
    EXPECT_EQ(files.front().size, 12);
}

// A name and a fact the server sends are shown in the message with their control and
// format characters written as codes: nothing the server names can end a line, rub
// out what came before it or turn the text around in the window that tells it.
TEST_F(TransferTest, WhatTheServerNamesIsShownWithItsControlCharactersAsCodes)
{
    // The name holds a delete character and U+202E, which makes the text after it run from right
    // to left.
    folder_.write(QStringLiteral("prenos/WD\x7FOK\u202E.TPS"), sample(10));
    // The escape character followed by [2J is the terminal sequence that clears the screen.
    const auto server = LoopbackServer::ftp(folder_.path(), QStringLiteral("trgovina"), QStringLiteral("geslo"),
                                            {.listedSize = QStringLiteral("5\x1B[2J")});
    ASSERT_NE(server->port(), 0) << server->why().toStdString();
    std::vector<Transfer::ListedFile> files;
    // No file is called plain WDOK.TPS here, yet the error below names the one in the folder:
    // list() goes through the folder the URL points into, not just the file at its end.
    const TransferResult r = transfer_.list({.url = QUrl(server->address() + QStringLiteral("/prenos/WDOK.TPS")),
                                             .user = QStringLiteral("trgovina"),
                                             .password = QStringLiteral("geslo")},
                                            files);
    EXPECT_EQ(r.outcome, TransferOutcome::Failed);
    EXPECT_EQ(r.errorText, QStringLiteral("strežnik je poslal poškodovan seznam datotek: velikost \"5\\x1B[2J\" "
                                          "datoteke WD\\x7FOK\\u202E.TPS ni celo število bajtov"));
}

// Why a transfer failed is said in Slovenian by its cause; the library's own words may
// follow in parentheses, and no password appears.
TEST_F(TransferTest, AFailureIsToldInSlovenianByItsCause)
{
    // The colon and the @ separate user, password and host in a URL, so this password would be
    // misread if it were pasted into one.
    const QString user = QStringLiteral("trgovina"), password = QStringLiteral("geslo:@x");
    folder_.write(QStringLiteral("prenos/WDOK.TPS"), sample(2 * 1024 * 1024));
    const auto closed = LoopbackServer::ftp(folder_.path(), user, password);
    ASSERT_NE(closed->port(), 0) << closed->why().toStdString();
    const QString closedAddress = closed->address();
    closed->stop();
    const SilentPort silent;
    const SilentPort hangingUp(true);
    // One row for each cause. `options` matters only to rows with a path alone, since a server is
    // started for those; a row with a full ftp address goes to one of the ports prepared above.
    const struct Case {
        const char* name;
        testsupport::FtpOptions options;
        QString file;  // under the server's address; with `closedAddress` when it starts with "ftp:"
        QString password;
        enum { Download, Upload, Delete } what;
        bool stopHalfway;
        // The beginning of the expected message. Where it ends in an open parenthesis, the
        // library's own words follow and are left unchecked, apart from the search for the
        // password.
        QString cause;
    } cases[] = {
        {"nothing listens", {}, closedAddress + QStringLiteral("/prenos/WDOK.TPS"), password, Case::Download, false,
         QStringLiteral("s strežnikom se ni mogoče povezati (")},
        {"silent server", {}, QStringLiteral("ftp://127.0.0.1:%1/WDOK.TPS").arg(silent.port()), password,
         Case::Download, false, QStringLiteral("strežnik se v predpisanem času ni odzval (")},
        {"wrong password", {}, QStringLiteral("/prenos/WDOK.TPS"), QStringLiteral("napačno"), Case::Download, false,
         QStringLiteral("strežnik ne sprejme uporabnika ali gesla (")},
        {"folder missing", {}, QStringLiteral("/ni/WDOK.TPS"), password, Case::Download, false,
         QStringLiteral("strežnik ne dovoli dostopa do mape ali datoteke (")},
        {"file missing", {}, QStringLiteral("/prenos/NI.TPS"), password, Case::Download, false,
         QStringLiteral("datoteke na strežniku ni (")},
        {"server stopped halfway", {.bytesPerSecond = 512 * 1024}, QStringLiteral("/prenos/WDOK.TPS"), password,
         Case::Download, true, QStringLiteral("prenos se je prekinil, preden je prispela vsa datoteka (")},
        {"server stopped halfway through an upload", {.bytesPerSecond = 512 * 1024},
         QStringLiteral("/prenos/NOVA.TPS"), password, Case::Upload, true,
         QStringLiteral("pošiljanje strežniku ni uspelo, povezava se je prekinila (")},
        {"server that hangs up before its greeting", {},
         QStringLiteral("ftp://127.0.0.1:%1/WDOK.TPS").arg(hangingUp.port()), password, Case::Download, false,
         QStringLiteral("branje odgovora strežnika ni uspelo, povezava se je prekinila (")},
        {"deletion refused, the file there", {.refuseDeletes = true}, QStringLiteral("/prenos/WDOK.TPS"), password,
         Case::Delete, false, QStringLiteral("strežnik je ukaz zavrnil (550), datoteka pa je na strežniku")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared outside the branch so that the server outlives the transfer. It stays null for
        // rows with a full address, which is why the callbacks test it before stopping it.
        std::unique_ptr<LoopbackServer> server;
        QString url = c.file;
        if (!url.startsWith(u"ftp:")) {
            server = LoopbackServer::ftp(folder_.path(), user, password, c.options);
            ASSERT_NE(server->port(), 0) << server->why().toStdString();
            url = server->address() + url;
        }
        // The 500 ms keep the silent server's row short. The throttled rows need about a second to
        // move the 512 KiB that trigger the stop, so this limit must bind only the connecting;
        // otherwise they would fail as timeouts and not as broken transfers.
        const TransferRequest request{.url = QUrl(url),
                                      .user = user,
                                      .password = c.password,
                                      .connectTimeout = std::chrono::milliseconds(500)};
        TransferResult r;
        if (c.what == Case::Delete) {
            r = transfer_.remove(request);
        } else if (c.what == Case::Upload) {
            QBuffer source;
            source.setData(sample(2 * 1024 * 1024));
            source.open(QIODevice::ReadOnly);
            r = transfer_.upload(request, source, [&](std::int64_t done, std::int64_t) {
                // Stops the server from inside the progress report, once 512 KiB of the 2 MiB have
                // gone, so the connection breaks with most of the file still to be sent.
                if (c.stopHalfway && done >= 512 * 1024 && server)
                    server->stop();
            });
        } else {
            received_.close();
            received_.setData(QByteArray());
            received_.open(QIODevice::WriteOnly);
            r = transfer_.download(request, received_, [&](std::int64_t done, std::int64_t) {
                if (c.stopHalfway && done >= 512 * 1024 && server)
                    server->stop();
            });
        }
        EXPECT_EQ(r.outcome, TransferOutcome::Failed);
        EXPECT_TRUE(r.errorText.startsWith(c.cause)) << r.errorText.toStdString();
        // Looks for the password this row used, so in the row with the wrong password it is the
        // rejected one that must not appear.
        EXPECT_FALSE(r.errorText.contains(c.password)) << r.errorText.toStdString();
    }
}

}  // namespace test_transfer
