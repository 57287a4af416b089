// The file step against a real FTP server on loopback: what each outcome leaves in the
// local and the server's folder (never a temporary, never a cut file in place of the
// old one).

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <future>

#include "exchange/filestep.h"
#include "platform/report/pass.h"
#include "support/loopbackservers.h"
#include "support/testsupport.h"
#include "support/waiting.h"

namespace test_filestep {

using exchange::Direction;
using exchange::FileStep;
using exchange::FtpSettings;
using exchange::StepOutcome;
using testsupport::LoopbackServer;
using Kind = StepOutcome::Kind;
using Side = StepOutcome::Side;

const QString kUser = QStringLiteral("trgovina");
// Every character that means something in an address.
const QString kPassword = QStringLiteral(":@/#%;geslo");

// Gives the same bytes for the same size and seed, so a test can build its expected content again
// instead of keeping it. Byte i is (i * 7919 + seed) % 251: seed 1 starts 1, 139, 26. Two seeds
// less than 251 apart differ at every position, so an old and a new file are told apart anywhere
// in them. With one seed, a shorter sample is the beginning of a longer one, so a cut file shows
// by its length.
QByteArray sample(int size, int seed = 1)
{
    QByteArray bytes(size, '\0');
    // The product is taken in 64 bits because the largest sample here, 5 MiB, reaches an index of
    // about 5.2 million, and times 7919 that is some 41 thousand million, far beyond an int.
    for (int i = 0; i < size; ++i)
        bytes[i] = char((qint64(i) * 7919 + seed) % 251);
    return bytes;
}


// A test calls start() first, then builds its steps from settings(), which reads the port the
// server was given, and member(), which picks the WDOK.TPS upload or download. Afterwards it looks
// at root_ and local_ on the disk directly, not through FTP, so the checks do not lean on the code
// they test.
class FileStepTest : public ::testing::Test {
protected:
    // Returns void because ASSERT_NE needs that, and a failed assertion leaves this helper, not
    // the test that called it. A second call puts a new server in place of the former one over the
    // same root_, so files left there carry over.
    void start(testsupport::FtpOptions options = {})
    {
        server_ = LoopbackServer::ftp(root_.path(), kUser, kPassword, options);
        ASSERT_NE(server_->port(), 0) << server_->why().toStdString();
    }
    // Without a running server the port falls back to 1, so the settings can still be built. The
    // test with the silent port relies on this and then sets its own address.
    FtpSettings settings(const QString& folder) const
    {
        FtpSettings s;
        s.server = QStringLiteral("127.0.0.1:%1").arg(server_ ? server_->port() : 1);
        s.user = kUser;
        s.password = kPassword;
        s.folder = folder;
        s.connectTimeout = std::chrono::milliseconds(2000);
        return s;
    }
    // The lookup's pointer is dereferenced unchecked, so both procedures must stay in the member
    // table.
    static const exchange::FileMember& member(Direction d)
    {
        return *exchange::fileMember(d == Direction::Upload ? exchange::kPrenosNabaveWDOKNaFTP
                                                            : exchange::kPrenosNabaveWDOKDOLizlFTP);
    }

    // The folders are declared ahead of server_ and so outlive it: members are destroyed in
    // reverse order, and the server is gone before the folder it serves.
    testsupport::TempFolder root_;   // the server's
    testsupport::TempFolder local_;  // the shop's
    std::unique_ptr<LoopbackServer> server_;
};

TEST_F(FileStepTest, EachOutcomeLeavesBothFoldersWholeAndNoTemporary)
{
    start();
    // Three contents of different size and seed: whichever of them turns up in a folder afterwards
    // says whether the old file was kept or the new one arrived.
    const QByteArray oldRemote = sample(700, 3), oldLocal = sample(500, 5), fresh = sample(300000, 7);
    // folder is what the setting holds, remoteFolder is the same place relative to root_, without
    // the outer slashes: "/a b/č#1/" lies in "a b/č#1". Where the setting names a folder that does
    // not exist, remoteFolder is blank and nothing is written there. kind and side are the
    // expected outcome.
    const struct Case {
        const char* name;
        Direction direction;
        QString folder;        // FTPdir
        QString remoteFolder;  // where it lies on the server's disk
        bool localThere;
        // A size of 0 puts an empty file on the server. A download answers Missing for that as for
        // no file at all, but the empty file must still lie there afterwards.
        int remoteSize;  // -1: none
        bool wrongPassword;
        Kind kind;
        Side side;
    } cases[] = {
        {"upload", Direction::Upload, QStringLiteral("prenos"), QStringLiteral("prenos"), true, 700, false,
         Kind::Completed, Side::None},
        {"upload, nothing there yet", Direction::Upload, QStringLiteral("prenos"), QStringLiteral("prenos"), true, -1,
         false, Kind::Completed, Side::None},
        {"upload, local missing", Direction::Upload, QStringLiteral("prenos"), QStringLiteral("prenos"), false, 700,
         false, Kind::Missing, Side::Local},
        {"upload, folder blank: the login's", Direction::Upload, QString(), QString(), true, -1, false, Kind::Completed,
         Side::None},
        {"upload, nested folder", Direction::Upload, QStringLiteral("/a b/č#1/"), QStringLiteral("a b/č#1"), true, 700,
         false, Kind::Completed, Side::None},
        {"upload, folder missing", Direction::Upload, QStringLiteral("ni"), QString(), true, -1, false, Kind::Failed,
         Side::None},
        {"upload, wrong password", Direction::Upload, QStringLiteral("prenos"), QStringLiteral("prenos"), true, 700,
         true, Kind::Failed, Side::None},
        {"download", Direction::Download, QStringLiteral("prenos"), QStringLiteral("prenos"), true, 300000, false,
         Kind::Completed, Side::None},
        {"download, no old local file", Direction::Download, QStringLiteral("prenos"), QStringLiteral("prenos"), false,
         300000, false, Kind::Completed, Side::None},
        {"download, remote missing", Direction::Download, QStringLiteral("prenos"), QStringLiteral("prenos"), true, -1,
         false, Kind::Missing, Side::Remote},
        {"download, remote empty", Direction::Download, QStringLiteral("prenos"), QStringLiteral("prenos"), true, 0,
         false, Kind::Missing, Side::Remote},
        {"download, folder blank", Direction::Download, QString(), QString(), true, 300000, false, Kind::Completed,
         Side::None},
        {"download, nested folder", Direction::Download, QStringLiteral("a b/č#1"), QStringLiteral("a b/č#1"), true,
         300000, false, Kind::Completed, Side::None},
        {"download, folder missing", Direction::Download, QStringLiteral("ni"), QString(), true, -1, false,
         Kind::Failed, Side::None},
        {"download, wrong password", Direction::Download, QStringLiteral("prenos"), QStringLiteral("prenos"), true,
         300000, true, Kind::Failed, Side::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One server and one pair of folders serve all the cases, so the files of the case before
        // are cleared first. Folders stay, as QFile::remove takes files alone.
        for (const QString& f : testsupport::filesUnder(root_.path()))
            QFile::remove(root_.file(f));
        for (const QString& f : testsupport::filesUnder(local_.path()))
            QFile::remove(local_.file(f));
        // These two folders exist in every case and "ni" is never made, so the cases with a folder
        // missing differ from the others in that alone.
        QDir(root_.path()).mkpath(QStringLiteral("prenos"));
        QDir(root_.path()).mkpath(QStringLiteral("a b/č#1"));
        // A blank folder becomes ".", which gives "./WDOK.TPS". That serves for writing and
        // reading; for comparing with a listing it goes through cleanPath below, which makes it
        // "WDOK.TPS".
        const QString remoteFile =
            QDir(c.remoteFolder.isEmpty() ? QStringLiteral(".") : c.remoteFolder).filePath(QStringLiteral("WDOK.TPS"));
        const bool up = c.direction == Direction::Upload;
        // Uploads in the table have a remote size of 700 or -1, so oldRemote fits each of them.
        // For a download the server's file is the new content, made in the size the case asks for.
        const QByteArray remoteBefore = c.remoteSize < 0 ? QByteArray() : up ? oldRemote : sample(c.remoteSize, 7);
        if (c.remoteSize >= 0)
            root_.write(remoteFile, remoteBefore);
        const QByteArray localBefore = up ? fresh : oldLocal;
        if (c.localThere)
            local_.write(QStringLiteral("WDOK.TPS"), localBefore);

        FtpSettings s = settings(c.folder);
        // The later check on the reason looks for s.password, so in these cases it looks for the
        // wrong password that was really sent, not for the right one.
        if (c.wrongPassword)
            s.password = QStringLiteral("napačno:@geslo");
        FileStep step(member(c.direction), s, local_.path());
        // Set by the second callback of run, which tells that the connection stands; the first,
        // for progress, is left empty here.
        bool connected = false;
        const StepOutcome o = step.run({}, [&] { connected = true; });
        EXPECT_EQ(o.kind, c.kind) << o.reason.toStdString();
        EXPECT_EQ(o.missing, c.side);
        EXPECT_FALSE(o.reason.contains(s.password)) << o.reason.toStdString();
        // No connection is to be told of in a case that fails, and that includes a missing folder
        // on a server that accepts the login. An upload without its local file is settled before
        // connecting. A download that finds nothing on the server has connected, so there the
        // callback must have come.
        EXPECT_EQ(connected, c.kind != Kind::Failed && !(up && c.side == Side::Local));

        const bool done = c.kind == Kind::Completed;
        const QStringList remoteNow = testsupport::filesUnder(root_.path());
        const QStringList localNow = testsupport::filesUnder(local_.path());
        // What an upload should leave on the server: the file if it was sent or had been there
        // before, otherwise nothing. "upload, folder missing" has size -1 and fails, so its list
        // is empty. Whole lists are compared, so a temporary left behind fails the check too.
        const QStringList remoteOnly =
            done || c.remoteSize >= 0 ? QStringList{QDir::cleanPath(remoteFile)} : QStringList{};
        if (up) {
            EXPECT_EQ(localNow, c.localThere ? QStringList{QStringLiteral("WDOK.TPS")} : QStringList{});
            EXPECT_EQ(remoteNow, remoteOnly);
            if (!remoteOnly.isEmpty()) {
                EXPECT_EQ(root_.read(remoteFile), done ? fresh : remoteBefore);
            }
        } else {
            // The file is expected if it was there before or the download brought it: "download,
            // no old local file" starts without one and ends with one. A download that is Missing
            // or Failed must leave the 500 old bytes as they were.
            EXPECT_EQ(localNow, c.localThere || done ? QStringList{QStringLiteral("WDOK.TPS")} : QStringList{});
            if (c.localThere || done) {
                EXPECT_EQ(local_.read(QStringLiteral("WDOK.TPS")), done ? remoteBefore : oldLocal);
            }
            // A download leaves the server's file where it is.
            EXPECT_EQ(remoteNow, c.remoteSize >= 0 ? QStringList{QDir::cleanPath(remoteFile)} : QStringList{});
        }
    }
}

TEST_F(FileStepTest, AServerStoppedOrAStepAbortedHalfwayKeepsTheOldFiles)
{
    // At the 2 MiB per second asked of the server, 5 MiB take about two and a half seconds. The
    // break comes after the first MiB, so some 4 MiB are still to go and the transfer cannot have
    // ended by itself.
    const QByteArray big = sample(5 * 1024 * 1024, 9), old = sample(1000, 2);
    for (const bool stopServer : {true, false})
        for (const Direction d : {Direction::Upload, Direction::Download}) {
            SCOPED_TRACE(std::string(stopServer ? "stopped" : "aborted") +
                         (d == Direction::Upload ? ", upload" : ", download"));
            for (const QString& f : testsupport::filesUnder(root_.path()))
                QFile::remove(root_.file(f));
            for (const QString& f : testsupport::filesUnder(local_.path()))
                QFile::remove(local_.file(f));
            start({.bytesPerSecond = 2 * 1024 * 1024});
            const bool up = d == Direction::Upload;
            // The large file lies on the side that is read and the old one on the side that would
            // be replaced, whichever the direction.
            root_.write(QStringLiteral("WDOK.TPS"), up ? old : big);
            local_.write(QStringLiteral("WDOK.TPS"), up ? big : old);
            // A blank folder means the login's own folder, so the server's file lies directly in
            // root_.
            FileStep step(member(d), settings(QString()), local_.path());
            bool halfway = false;
            // The break is made from inside the progress callback, while run is still at work.
            // Progress may be told many times past the first MiB, so halfway lets the stop or the
            // abort happen once.
            const StepOutcome o = step.run([&](std::int64_t done, std::int64_t) {
                if (halfway || done < 1024 * 1024)
                    return;
                halfway = true;
                if (stopServer)
                    server_->stop();
                else
                    step.abort();
            });
            // Without this a transfer that never reached the first MiB could end with the old
            // files whole and seem to prove something.
            EXPECT_TRUE(halfway);
            EXPECT_EQ(o.kind, stopServer ? Kind::Failed : Kind::Aborted) << o.reason.toStdString();
            // Both sides are checked: the source must be untouched and the target must still hold
            // its 1000 old bytes, not a part of the new ones.
            EXPECT_EQ(local_.read(QStringLiteral("WDOK.TPS")), up ? big : old);
            EXPECT_EQ(testsupport::filesUnder(local_.path()), QStringList{QStringLiteral("WDOK.TPS")});
            EXPECT_EQ(root_.read(QStringLiteral("WDOK.TPS")), up ? old : big);
            // The server's temporary goes with an abort; a stopped server keeps it.
            if (!stopServer || !up) {
                EXPECT_EQ(testsupport::filesUnder(root_.path()), QStringList{QStringLiteral("WDOK.TPS")});
            }
            // Gone before the next round clears root_, so no server is at work on files that are
            // being deleted.
            server_.reset();
        }
}

TEST_F(FileStepTest, AServerThatNeverAnswersFailsWithinTheConnectLimitNeverConnected)
{
    const testsupport::SilentPort silent;
    ASSERT_NE(silent.port(), 0);
    local_.write(QStringLiteral("WDOK.TPS"), sample(10));
    for (const Direction d : {Direction::Upload, Direction::Download}) {
        // No server was started, so settings() gives port 1 here; the silent port takes its place
        // on the next line.
        FtpSettings s = settings(QStringLiteral("prenos"));
        s.server = QStringLiteral("127.0.0.1:%1").arg(silent.port());
        s.connectTimeout = std::chrono::milliseconds(300);
        FileStep step(member(d), s, local_.path());
        bool connected = false;
        QElapsedTimer clock;
        clock.start();
        const StepOutcome o = step.run({}, [&] { connected = true; });
        EXPECT_EQ(o.kind, Kind::Failed);
        EXPECT_FALSE(connected);
        // The bound is over thirty times the 300 ms limit, so a slow machine does not fail the
        // test, while a step that waits far past its limit does.
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_EQ(local_.read(QStringLiteral("WDOK.TPS")), sample(10));
    }
}

TEST_F(FileStepTest, ARenameRefusedOverAnExistingFileReplacesItAllTheSame)
{
    start({.refuseRenameOverExisting = true});
    // Old and new differ in length, 40 and 80 bytes, as well as in seed, so the content read back
    // shows that the refused rename was got round and not merely reported as done.
    root_.write(QStringLiteral("WDOK.TPS"), sample(40, 1));
    local_.write(QStringLiteral("WDOK.TPS"), sample(80, 2));
    FileStep step(member(Direction::Upload), settings(QString()), local_.path());
    const StepOutcome o = step.run();
    ASSERT_EQ(o.kind, Kind::Completed) << o.reason.toStdString();
    EXPECT_EQ(root_.read(QStringLiteral("WDOK.TPS")), sample(80, 2));
    EXPECT_EQ(testsupport::filesUnder(root_.path()), QStringList{QStringLiteral("WDOK.TPS")});
}

TEST_F(FileStepTest, SettingsWithAControlCharacterOrNoServerAreRefusedBeforeAnyConnection)
{
    start();
    // The local file exists and the server runs, so the one setting each case spoils is what makes
    // the step fail.
    local_.write(QStringLiteral("WDOK.TPS"), sample(10));
    const struct {
        const char* name;
        // A pointer to the member to spoil, so one table can cover different settings. It is
        // applied as s.*c.field, which reads as s.*(c.field).
        QString FtpSettings::*field;
        QString value;
        // The setting's name that settingWithControlCharacter should give. It is empty where the
        // value has no control character and is merely no valid server address; then the reason
        // must name StreznikFTP instead.
        QString named;
    } cases[] = {
        {"line break in the folder", &FtpSettings::folder, QStringLiteral("a\r\nDELE WDOK.TPS"),
         QStringLiteral("FTPdir")},
        {"tab in the user", &FtpSettings::user, QStringLiteral("tr\tgovina"), QStringLiteral("RacunFTP")},
        {"server with a path", &FtpSettings::server, QStringLiteral("127.0.0.1/x"), QString()},
        {"port not a number", &FtpSettings::server, QStringLiteral("127.0.0.1:ab"), QString()},
    };
    // An FTP command ends at a line break, so the folder "a\r\nDELE WDOK.TPS" would carry a second
    // command with it if it were sent. This file is what that command would delete, and its 5
    // bytes are read back after each case.
    root_.write(QStringLiteral("WDOK.TPS"), sample(5));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FtpSettings s = settings(QString());
        s.*c.field = c.value;
        EXPECT_EQ(exchange::settingWithControlCharacter(s), c.named);
        FileStep step(member(Direction::Upload), s, local_.path());
        const StepOutcome o = step.run();
        EXPECT_EQ(o.kind, Kind::Failed);
        EXPECT_TRUE(o.reason.contains(c.named.isEmpty() ? QStringLiteral("StreznikFTP") : c.named))
            << o.reason.toStdString();
        EXPECT_EQ(root_.read(QStringLiteral("WDOK.TPS")), sample(5));
    }
}

TEST_F(FileStepTest, ASizeThatDiffersIsTriedTwiceMoreThenFails)
{
    start({.sizeOffset = 1});
    root_.write(QStringLiteral("WDOK.TPS"), sample(40, 1));
    local_.write(QStringLiteral("WDOK.TPS"), sample(20000, 2));
    // An attempt is counted when progress rises from nothing to something. Reports of 0, 8000,
    // 20000, 0, 8000 count two: at the first 8000, where last is 0, and at the second, after the
    // fall back to 0. Starting last at -1 counts the first attempt even if its first report is
    // already above 0.
    int attempts = 0;
    std::int64_t last = -1;
    FileStep up(member(Direction::Upload), settings(QString()), local_.path());
    const StepOutcome o = up.run([&](std::int64_t done, std::int64_t) {
        if (done > 0 && last <= 0)
            ++attempts;
        last = done;
    });
    EXPECT_EQ(o.kind, Kind::Failed);
    // The first try counts as well, hence one more than the number of retries.
    EXPECT_EQ(attempts, FileStep::kRetries + 1);
    EXPECT_EQ(root_.read(QStringLiteral("WDOK.TPS")), sample(40, 1));
    EXPECT_EQ(testsupport::filesUnder(root_.path()), QStringList{QStringLiteral("WDOK.TPS")});
    // A download whose size is not the one announced fails as well, the old file kept.
    FileStep down(member(Direction::Download), settings(QString()), local_.path());
    // The server's file has 40 bytes and the local one 20000, so a download put in place in spite
    // of the differing size would show at once.
    EXPECT_EQ(down.run().kind, Kind::Failed);
    EXPECT_EQ(local_.read(QStringLiteral("WDOK.TPS")), sample(20000, 2));
    EXPECT_EQ(testsupport::filesUnder(local_.path()), QStringList{QStringLiteral("WDOK.TPS")});
}

}  // namespace test_filestep

namespace test_filestep {

// A server without SIZE (and without MLSD): the listing says whether a file is there,
// and the bytes moved stand for its size.
TEST_F(FileStepTest, AServerWithoutSizeIsJudgedByItsListingAndTheBytesMoved)
{
    start({.withoutSize = true});
    const struct {
        const char* name;
        Direction direction;
        int remoteSize;  // -1: none
        Kind kind;
        Side side;
    } cases[] = {
        {"upload over a file", Direction::Upload, 700, Kind::Completed, Side::None},
        {"upload, nothing there", Direction::Upload, -1, Kind::Completed, Side::None},
        {"download", Direction::Download, 300000, Kind::Completed, Side::None},
        {"download, remote missing", Direction::Download, -1, Kind::Missing, Side::Remote},
        {"download, remote empty", Direction::Download, 0, Kind::Missing, Side::Remote},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the server's side is cleared. The local file is written anew in each round, and a
        // local temporary from an earlier round would still be caught by the listing below.
        for (const QString& f : testsupport::filesUnder(root_.path()))
            QFile::remove(root_.file(f));
        const bool up = c.direction == Direction::Upload;
        // A size of -1 becomes 0 so that sample gets no negative size; in that case the empty
        // result is not written at all.
        const QByteArray remote = sample(std::max(c.remoteSize, 0), 3), local = sample(20000, 4);
        if (c.remoteSize >= 0)
            root_.write(QStringLiteral("WDOK.TPS"), remote);
        local_.write(QStringLiteral("WDOK.TPS"), local);
        FileStep step(member(c.direction), settings(QString()), local_.path());
        const StepOutcome o = step.run();
        EXPECT_EQ(o.kind, c.kind) << o.reason.toStdString();
        EXPECT_EQ(o.missing, c.side);
        EXPECT_EQ(testsupport::filesUnder(local_.path()), QStringList{QStringLiteral("WDOK.TPS")});
        if (up) {
            EXPECT_EQ(root_.read(QStringLiteral("WDOK.TPS")), local);
            EXPECT_EQ(testsupport::filesUnder(root_.path()), QStringList{QStringLiteral("WDOK.TPS")});
        } else {
            // A file missing or empty on the server must leave the 20000 local bytes alone, even
            // though without SIZE the step learns this from the listing.
            EXPECT_EQ(local_.read(QStringLiteral("WDOK.TPS")), c.kind == Kind::Completed ? remote : local);
        }
    }
}

// A rename that the server refuses whatever the target: the old file stays on the
// server, and no temporary.
TEST_F(FileStepTest, ARenameRefusedForAnotherCauseKeepsTheOldFile)
{
    for (const bool overExisting : {false, true}) {
        SCOPED_TRACE(overExisting ? "over an existing file refused too" : "every rename refused");
        // The second round also refuses renames over existing files, which the step can get round
        // in the test above. Here the way round is refused too, and however far the step got, the
        // old 40 bytes must be back under their name at the end.
        start({.refuseRenameOverExisting = overExisting, .refuseRenames = true});
        root_.write(QStringLiteral("WDOK.TPS"), sample(40, 1));
        local_.write(QStringLiteral("WDOK.TPS"), sample(80, 2));
        FileStep step(member(Direction::Upload), settings(QString()), local_.path());
        const StepOutcome o = step.run();
        EXPECT_EQ(o.kind, Kind::Failed);
        EXPECT_EQ(root_.read(QStringLiteral("WDOK.TPS")), sample(40, 1));
        EXPECT_EQ(testsupport::filesUnder(root_.path()), QStringList{QStringLiteral("WDOK.TPS")});
        server_.reset();
    }
}

// A deletion the server refuses (no permission) is a failure; only a file that is not
// there counts as missing.
TEST_F(FileStepTest, ADeletionRefusedIsToldFromAFileNotThere)
{
    for (const bool withoutSize : {false, true}) {
        SCOPED_TRACE(withoutSize ? "names from NLST" : "names from MLSD");
        start({.withoutSize = withoutSize, .refuseDeletes = true});
        root_.write(QStringLiteral("WDOK.TPS"), sample(40, 1));
        exchange::FtpFolder folder(settings(QString()), QString());
        const platform::TransferResult refused = folder.remove(QStringLiteral("WDOK.TPS"));
        // Neither deletion completes, so completed() cannot tell the two apart; missing has to. It
        // must be false for a file that lies there and true for a name that does not, on a server
        // that refuses every deletion. A rename whose source is not there is told the same way.
        EXPECT_FALSE(refused.completed());
        EXPECT_FALSE(refused.missing) << refused.errorText.toStdString();
        const platform::TransferResult gone = folder.remove(QStringLiteral("WDOKRPOM.TPS"));
        EXPECT_FALSE(gone.completed());
        EXPECT_TRUE(gone.missing) << gone.errorText.toStdString();
        const platform::TransferResult renamed = folder.rename(QStringLiteral("NI.TPS"), QStringLiteral("X.TPS"));
        EXPECT_TRUE(renamed.missing) << renamed.errorText.toStdString();
        EXPECT_EQ(root_.read(QStringLiteral("WDOK.TPS")), sample(40, 1));
        server_.reset();
    }
}

// Each member's remote folder is the one its settings name: the stock upload's
// FTPdirZaloge0, every other member's FTPdir.
TEST(FileStepFolders, EachMemberTakesTheRemoteFolderItsSettingNames)
{
    FtpSettings s;
    // Two different names, so a member that took the wrong folder would show.
    s.folder = QStringLiteral("nabava");
    s.stockFolder = QStringLiteral("zaloge");
    for (const exchange::FileMember& m : exchange::fileMembers()) {
        SCOPED_TRACE(m.procedure.toStdString());
        EXPECT_EQ(exchange::remoteFolderOf(m, s),
                  m.remote == exchange::RemoteFolder::FTPdir ? s.folder : s.stockFolder);
    }
    // The loop above takes its expectation from the member's own remote field, so a wrong entry
    // there would pass it. These two members are therefore checked against fixed names.
    const exchange::FileMember* stock = exchange::fileMember(exchange::kPrenosZalogGorFTP);
    ASSERT_NE(stock, nullptr);
    EXPECT_EQ(exchange::remoteFolderOf(*stock, s), QStringLiteral("zaloge"));
    EXPECT_EQ(exchange::remoteFolderOf(*exchange::fileMember(exchange::kPrenosNabaveWDOKNaFTP), s),
              QStringLiteral("nabava"));
}

}  // namespace test_filestep

namespace test_filestep {

// Temporaries that uploads of a file left on the server (one cut short by a server that
// stopped, one whose rename and removal the server refused) go with the next upload of
// that file; other files' temporaries and names that only look alike stay.
TEST_F(FileStepTest, TemporariesAnEarlierUploadLeftHoursAgoGoWithTheNextUploadOfThatFile)
{
    // Lists the server's folder anew at each call, since the test asks again after every step that
    // should leave a temporary.
    const auto temporaries = [this] {
        QStringList found;
        for (const QString& f : testsupport::filesUnder(root_.path()))
            if (f.startsWith(u".WDOK.TPS.") && f.endsWith(u".part"))
                found << f;
        return found;
    };
    root_.write(QStringLiteral("WDOK.TPS"), sample(40, 1));
    local_.write(QStringLiteral("WDOK.TPS"), sample(3 * 1024 * 1024, 2));
    // 3 MiB at 2 MiB per second take about a second and a half, so stopping at the first MiB cuts
    // the upload with two still to go.
    start({.bytesPerSecond = 2 * 1024 * 1024});
    FileStep cut(member(Direction::Upload), settings(QString()), local_.path());
    EXPECT_EQ(cut.run([this](std::int64_t done, std::int64_t) {
        if (done >= 1024 * 1024)
            server_->stop();
    }).kind,
              Kind::Failed);
    // With the server gone the step has no way to remove what it had sent, so its temporary stays.
    EXPECT_EQ(temporaries().size(), 1);
    server_.reset();

    // A server that refuses the rename and the removal of the temporary (and so the
    // sweep too): one more.
    start({.refuseRenames = true, .refuseDeletes = true});
    EXPECT_EQ(FileStep(member(Direction::Upload), settings(QString()), local_.path()).run().kind, Kind::Failed);
    // Two, not one: the second upload used a name of its own and did not write over the first
    // one's temporary.
    EXPECT_EQ(temporaries().size(), 2);
    server_.reset();

    // The two left a day ago; one written just now may be another station's upload
    // still running, and stays.
    for (const QString& f : temporaries()) {
        // The file time can be set only on an open file. ReadWrite without Truncate leaves the
        // content as it is.
        QFile left(root_.file(f));
        ASSERT_TRUE(left.open(QIODevice::ReadWrite));
        ASSERT_TRUE(left.setFileTime(QDateTime::currentDateTimeUtc().addDays(-1), QFileDevice::FileModificationTime));
    }
    // The first four each differ in one thing from a temporary of this file: the ending .claim, x1
    // in place of hexadecimal digits, another file's name, no leading dot. The last has the full
    // form but is written just now, so its age is what keeps it.
    const QStringList others{QStringLiteral(".WDOK.TPS.1f.claim"), QStringLiteral(".WDOK.TPS.x1.part"),
                             QStringLiteral(".WDOKRPOM.TPS.1f.part"), QStringLiteral("WDOK.TPS.1f.part"),
                             QStringLiteral(".WDOK.TPS.0123456789abcdef.part")};
    for (const QString& f : others)
        root_.write(f, "x");
    start();
    const StepOutcome o = FileStep(member(Direction::Upload), settings(QString()), local_.path()).run();
    ASSERT_EQ(o.kind, Kind::Completed) << o.reason.toStdString();
    EXPECT_EQ(root_.read(QStringLiteral("WDOK.TPS")), sample(3 * 1024 * 1024, 2));
    // Everything in others must still be there, with the uploaded file and without the two aged
    // temporaries. The list is sorted because the comparison goes by order too.
    QStringList expected = others;
    expected << QStringLiteral("WDOK.TPS");
    expected.sort();
    EXPECT_EQ(testsupport::filesUnder(root_.path()), expected);
}

// A listing whose size is damaged is a failure that says so, not an empty or missing
// file.
TEST_F(FileStepTest, ADamagedListingFailsTheStepAndSaysSo)
{
    // "5e" is not a whole number, so the listing cannot give the file's size. The file is there
    // with its 40 bytes, which is why Missing would be a wrong answer.
    start({.listedSize = QStringLiteral("5e")});
    root_.write(QStringLiteral("WDOK.TPS"), sample(40, 1));
    local_.write(QStringLiteral("WDOK.TPS"), sample(80, 2));
    const StepOutcome o = FileStep(member(Direction::Download), settings(QString()), local_.path()).run();
    EXPECT_EQ(o.kind, Kind::Failed);
    EXPECT_TRUE(o.reason.contains(u"poškodovan seznam datotek")) << o.reason.toStdString();
    EXPECT_EQ(local_.read(QStringLiteral("WDOK.TPS")), sample(80, 2));
}

// The hold a test sets to look at a step's window: a step on a worker holds before it
// moves anything until it is let go (then it runs as ever) or aborted (then it answers
// Aborted and leaves nothing on the server); a step on the program's thread never holds,
// since nothing could let it go.
TEST_F(FileStepTest, AStepOnAWorkerHoldsAtItsStartWhileTheTestHoldIsSet)
{
    start();
    local_.write(QStringLiteral("WDOK.TPS"), sample(5000, 4));
    const exchange::FileMember& upload = member(Direction::Upload);
    const struct Case {
        const char* name;
        bool onWorker;
        bool abort;  // else released
        Kind kind;
    } cases[] = {
        {"released", true, false, Kind::Completed},
        {"aborted while it holds", true, true, Kind::Aborted},
        {"on the program's thread", false, false, Kind::Completed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed before each case, so a file found on the server at the end was put there by this
        // case's step.
        QFile::remove(root_.file(QStringLiteral("WDOK.TPS")));
        // The switch is static and outlives the case, so both ways through the loop turn it off
        // again. It has to be on before the step starts, as a step looks at it at its start.
        platform::report::PassController::holdStartingPasses(true);
        FileStep step(upload, settings(QString()), local_.path());
        if (!c.onWorker) {
            // Runs on the test's own thread. If the step held here, this call would not return, as
            // the lines that let a step go come after it.
            EXPECT_EQ(step.run().kind, c.kind);
            platform::report::PassController::holdStartingPasses(false);
            EXPECT_TRUE(QFileInfo::exists(root_.file(QStringLiteral("WDOK.TPS"))));
            continue;
        }
        // launch::async forces a thread of its own. A deferred call would run inside get() on this
        // thread, where a step does not hold, and the wait below would run out. The future is
        // declared after step, so it is destroyed first and waits for the worker before step goes.
        std::future<StepOutcome> run = std::async(std::launch::async, [&step] { return step.run(); });
        // The release or abort below must meet a step that already holds, so the test waits up to
        // ten seconds for it to appear in the list.
        ASSERT_TRUE(
            testsupport::waitFor([&] { return exchange::heldSteps() == QStringList{upload.procedure}; }, 10000));
        // The switch off holds no step that starts from then on; this one holds on.
        platform::report::PassController::holdStartingPasses(false);
        exchange::releaseHeldSteps(exchange::kPrenosZalogGorFTP);  // another member's: it holds on
        EXPECT_EQ(exchange::heldSteps(), QStringList{upload.procedure});
        // While it holds, the step has put nothing on the server, not even a temporary.
        EXPECT_TRUE(testsupport::filesUnder(root_.path()).isEmpty());
        if (c.abort)
            step.abort();
        else
            exchange::releaseHeldSteps(upload.procedure);
        const StepOutcome o = run.get();
        EXPECT_EQ(o.kind, c.kind) << o.reason.toStdString();
        // However the hold ended, the step must be off the list, or the next case would find it
        // there.
        EXPECT_TRUE(exchange::heldSteps().isEmpty());
        if (c.abort)
            EXPECT_TRUE(testsupport::filesUnder(root_.path()).isEmpty());
        else
            EXPECT_EQ(root_.read(QStringLiteral("WDOK.TPS")), sample(5000, 4));
    }
}

}  // namespace test_filestep
