// The new-version download against real servers on loopback, with the installer
// stand-in of tools/ as the downloaded program: only a file whose checksum matched
// ever runs, with its two arguments.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <functional>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/services/messages.h"
#include "shell/newversion.h"
#include "support/loopbackservers.h"
#include "support/testsupport.h"

namespace test_newversion {

using shell::NewVersionDownload;
using shell::NewVersionSettings;
using shell::NewVersionWindow;
using State = shell::NewVersionDownload::State;
using testsupport::LoopbackServer;

// Needed for literals with letters outside ASCII, such as the "ključ" looked for in a status text.
QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// Fixture for tests that do real transfers. Each test gets its own served, data and temporary
// folders, and two environment variables point the code under test and the installer process into
// them. The members are public because the failure table further down calls publish() and served()
// through a plain NewVersionTest reference.
class NewVersionTest : public ::testing::Test {
public:
    NewVersionTest()
    {
        QDir().mkpath(served());
        QDir().mkpath(data());
        QDir().mkpath(temporary());
        // The downloads' private folders are made here, where a test can see them all.
        previousTmp_ = qgetenv("TMPDIR");
        // Set before a test body can create a download, so that leftInTemporary() looks at the
        // folder the downloads really use.
        qputenv("TMPDIR", QFile::encodeName(temporary()));
        // A started process inherits this variable. The record file's existence is the evidence
        // that the installer ran, so no test may create it itself.
        qputenv("ZV_INSTALLER_RECORD", QFile::encodeName(record()));
        // The real program's bytes are kept in memory so that tests can publish it or place copies
        // of it elsewhere. EXPECT is used because ASSERT returns from the function, which a
        // constructor does not allow.
        QFile installer(testsupport::binaryDir() + QStringLiteral("/tools/zv_installer"));
        EXPECT_TRUE(installer.open(QIODevice::ReadOnly)) << installer.fileName().toStdString();
        installer_ = installer.readAll();
    }
    ~NewVersionTest() override
    {
        // The environment belongs to the whole test process, so both variables are put back before
        // the next fixture is made.
        qputenv("TMPDIR", previousTmp_);
        qunsetenv("ZV_INSTALLER_RECORD");
    }

    QString served() const { return folder_.file(QStringLiteral("streznik")); }
    QString data() const { return folder_.file(QStringLiteral("prodaja")); }
    QString temporary() const { return folder_.file(QStringLiteral("tmp")); }
    QString record() const { return folder_.file(QStringLiteral("installer-ran")); }

    // The installer and its checksum on the server.
    void publish(const QByteArray& checksum = {})
    {
        folder_.write(QStringLiteral("streznik/nv1.exe"), installer_);
        // Null, the default, means "compute the right sum". Any given text, however malformed, is
        // published as it stands, which is how the failing cases get their checksum files.
        const QByteArray sum =
            checksum.isNull() ? QCryptographicHash::hash(installer_, QCryptographicHash::Sha256).toHex() : checksum;
        // The line has the layout sha256sum prints: the hex digest, two spaces, the file name.
        folder_.write(QStringLiteral("streznik/nv1.exe.sha256"), sum + "  nv1.exe\n");
    }
    // For ".../nv1.exe" the checksum address becomes ".../nv1.exe.sha256", the name publish()
    // writes. User, password and installer keep their defaults unless a test sets them.
    NewVersionSettings settingsFor(const QString& url) const
    {
        NewVersionSettings s;
        s.url = QUrl(url);
        s.checksumUrl = QUrl(url + QStringLiteral(".sha256"));
        return s;
    }
    // What the installer stand-in wrote when it ran (its path, then its arguments);
    // empty when it did not run within the time.
    QStringList ranWith(int waitMs = 20000) const
    {
        // Polls because the installer is a separate process that may still be starting when
        // handOver() returns. A run is noticed within about 20 ms, while a test expecting no run
        // pays the full wait, hence the 300 ms passed there.
        const QDeadlineTimer deadline(waitMs);
        while (!QFileInfo::exists(record()) && !deadline.hasExpired())
            QThread::msleep(20);
        QFile f(record());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Each entry ends with a NUL, so the split yields one empty piece too many: "path\0a\0b\0"
        // gives four pieces, and removing the last leaves three. An empty record gives one empty
        // piece and so an empty list.
        QStringList out = QString::fromUtf8(f.readAll()).split(QChar(0));
        out.removeLast();
        return out;
    }
    QStringList leftInTemporary() const
    {
        // Hidden entries are included so that a leftover whose name starts with a dot is counted
        // as well.
        return QDir(temporary()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    QStringList expectedArguments() const
    {
        // The download runs inside the test process, so the program path handed to the installer
        // is that of the test binary.
        return {QStringLiteral("ImePrograma=") + QCoreApplication::applicationFilePath(),
                QStringLiteral("OpisPrograma=ZADAVER-ED-EVUZIV")};
    }

    testsupport::TempFolder folder_;
    QByteArray installer_;
    QByteArray previousTmp_;
};

TEST_F(NewVersionTest, AMatchingChecksumHandsOverWithBothArgumentsFromAPrivateFolder)
{
    publish();
    const auto server = LoopbackServer::http(served());
    ASSERT_NE(server->port(), 0) << server->why().toStdString();
    NewVersionDownload download(settingsFor(server->address() + QStringLiteral("/nv1.exe")), data());
    ASSERT_TRUE(download.start());
    download.wait();
    ASSERT_EQ(download.state(), State::Verified) << download.status().toStdString();
    const QFileInfo privateFolder(QFileInfo(download.verifiedFile()).path());
    // Its owner's only (0700).
    EXPECT_EQ(privateFolder.permissions() & 0x0077, QFileDevice::Permissions());
    // Checks that the owner's flags are set instead of comparing the whole value, because Qt can
    // also report the separate flags for the current user.
    EXPECT_TRUE(privateFolder.permissions().testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner));
    EXPECT_EQ(download.handOver().outcome, platform::ProcessOutcome::HandedOver);
    const QStringList ran = ranWith();
    // Three entries are the installer's path and its two arguments. This is an ASSERT because the
    // next lines index into the list.
    ASSERT_EQ(ran.size(), 3) << ran.join(u'|').toStdString();
    EXPECT_EQ(QFileInfo(ran[0]).path(), privateFolder.filePath());
    EXPECT_EQ(ran.mid(1), expectedArguments());
}

TEST_F(NewVersionTest, TheVerifiedFileGoesToTheConfiguredInstallerFirst)
{
    publish();
    const auto server = LoopbackServer::http(served());
    ASSERT_NE(server->port(), 0) << server->why().toStdString();
    NewVersionSettings settings = settingsFor(server->address() + QStringLiteral("/nv1.exe"));
    // Only the folder is created below, not the file. A run recorded from this path therefore
    // shows that handOver() put the verified file there and started it from there, not from the
    // private folder.
    settings.installer = folder_.file(QStringLiteral("program/NV1.exe"));
    QDir().mkpath(folder_.file(QStringLiteral("program")));
    NewVersionDownload download(settings, data());
    ASSERT_TRUE(download.start());
    download.wait();
    ASSERT_EQ(download.state(), State::Verified) << download.status().toStdString();
    EXPECT_EQ(download.handOver().outcome, platform::ProcessOutcome::HandedOver);
    const QStringList ran = ranWith();
    ASSERT_EQ(ran.size(), 3);
    EXPECT_EQ(ran[0], settings.installer);
    EXPECT_EQ(ran.mid(1), expectedArguments());
}

// Whatever goes wrong, nothing runs and nothing of the download stays.
TEST_F(NewVersionTest, NothingRunsAndNothingStaysWhenTheDownloadOrItsCheckFails)
{
    // Has the 64 characters of a SHA-256 hex digest, so this case can only fail on the comparison,
    // while "ni-vsota" is not even shaped like a digest.
    const QByteArray wrong = QByteArray(64, 'a');
    const struct Case {
        const char* what;
        std::function<void(NewVersionTest&)> setUp;
        const char* file;  // the address's file
        bool serverUp;
        State state;
    } cases[] = {
        {"wrong checksum", [wrong](NewVersionTest& t) { t.publish(wrong); }, "nv1.exe", true, State::Failed},
        {"checksum not a checksum", [](NewVersionTest& t) { t.publish("ni-vsota"); }, "nv1.exe", true, State::Failed},
        {"missing checksum",
         [](NewVersionTest& t) {
             t.publish();
             QFile::remove(t.served() + QStringLiteral("/nv1.exe.sha256"));
         },
         "nv1.exe", true, State::Failed},
        {"missing installer (404)", [](NewVersionTest& t) { t.publish(); }, "nv2.exe", true, State::Failed},
        {"server down", [](NewVersionTest& t) { t.publish(); }, "nv1.exe", false, State::Failed},
    };
    // The cases share one fixture, so each setUp publishes again and restores what an earlier case
    // removed or spoiled. A leftover or a record from one case would also show up in the following
    // ones.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.setUp(*this);
        auto server = LoopbackServer::http(served());
        ASSERT_NE(server->port(), 0) << server->why().toStdString();
        const QString url = server->address() + u'/' + QString::fromUtf8(c.file);
        // Stopped only after the address was taken, so the download goes to a port that was just
        // in use and now has no server behind it.
        if (!c.serverUp)
            server->stop();
        NewVersionDownload download(settingsFor(url), data());
        // Starting succeeds even in these cases, since the address itself is acceptable; the
        // failure only appears once the transfer or the check has been tried.
        ASSERT_TRUE(download.start());
        download.wait();
        EXPECT_EQ(download.state(), c.state) << download.status().toStdString();
        EXPECT_FALSE(download.status().isEmpty());
        EXPECT_NE(download.handOver().outcome, platform::ProcessOutcome::HandedOver);
        // The download object is still alive here, so its destructor cannot be what removed the
        // files.
        EXPECT_TRUE(leftInTemporary().isEmpty()) << leftInTemporary().join(u',').toStdString();
        EXPECT_TRUE(ranWith(300).isEmpty());
    }
}

TEST_F(NewVersionTest, OnlyFtpAndHttpAddressesAreTakenAndAMissingOneNamesItsKey)
{
    publish();
    // The file exists and its checksum matches, so the refusal can only come from the address's
    // scheme. Here start() itself returns false, unlike in the cases that fail during the
    // transfer.
    NewVersionDownload fromFile(settingsFor(QStringLiteral("file://") + served() + QStringLiteral("/nv1.exe")), data());
    EXPECT_FALSE(fromFile.start());
    EXPECT_EQ(fromFile.state(), State::Failed);
    EXPECT_NE(fromFile.handOver().outcome, platform::ProcessOutcome::HandedOver);

    NewVersionDownload none(NewVersionSettings{}, data());
    EXPECT_FALSE(none.start());
    EXPECT_TRUE(none.status().contains(u8("razdelek [NewVersion], ključ Url"))) << none.status().toStdString();
    EXPECT_TRUE(leftInTemporary().isEmpty());
    EXPECT_TRUE(ranWith(300).isEmpty());
}

TEST_F(NewVersionTest, AbortWhileConnectingEndsWithNothingRunAndNothingLeft)
{
    const testsupport::SilentPort silent;
    ASSERT_NE(silent.port(), 0);
    NewVersionDownload download(settingsFor(QStringLiteral("ftp://127.0.0.1:%1/nv1.exe").arg(silent.port())), data());
    ASSERT_TRUE(download.start());
    QThread::msleep(200);
    // Makes sure the abort below really hits the connecting phase and not a download that has
    // already failed.
    EXPECT_EQ(download.state(), State::Connecting);
    download.abort();
    // Waiting after the abort means the final state is read, not one on the way there.
    download.wait();
    EXPECT_EQ(download.state(), State::Aborted);
    EXPECT_NE(download.handOver().outcome, platform::ProcessOutcome::HandedOver);
    EXPECT_TRUE(leftInTemporary().isEmpty());
    EXPECT_TRUE(ranWith(300).isEmpty());
}

TEST_F(NewVersionTest, FtpWithUserAndPassword)
{
    publish();
    // In a URL, "#" would begin the fragment, and ";" and quotes are special in many configuration
    // formats. The password is therefore passed in its own field and must reach the server
    // unchanged.
    const auto server = LoopbackServer::ftp(served(), QStringLiteral("nv"), QStringLiteral("Geslo;#\"1"));
    ASSERT_NE(server->port(), 0) << server->why().toStdString();
    NewVersionSettings settings = settingsFor(server->address() + QStringLiteral("/nv1.exe"));
    settings.user = QStringLiteral("nv");
    settings.password = QStringLiteral("Geslo;#\"1");
    NewVersionDownload download(settings, data());
    ASSERT_TRUE(download.start());
    download.wait();
    ASSERT_EQ(download.state(), State::Verified) << download.status().toStdString();
    EXPECT_EQ(download.handOver().outcome, platform::ProcessOutcome::HandedOver);
    // Taking mid(1) of an empty list gives an empty list, so an installer that did not run fails
    // the comparison without an index out of range.
    EXPECT_EQ(ranWith().mid(1), expectedArguments());
}

TEST_F(NewVersionTest, SettingsComeFromTheConfigurationAndAPasswordMakesItTheOwnersOnly)
{
    const QString config = data() + QStringLiteral("/zadaver.conf");
    folder_.write(QStringLiteral("prodaja/zadaver.conf"),
                  "[NewVersion]\r\nUrl=https://nv.example/zadaver/nv1.exe\r\nUser=trgovina\r\nPassword= a;b#c "
                  "\r\n[Programs]\r\nInstaller=/opt/zadaver/NV1.exe\r\n");
    // Opens the file to group and others explicitly, whatever the umask, so that the last check
    // can only pass if read() narrowed the permissions.
    QFile::setPermissions(config, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                      QFileDevice::ReadOther);
    const NewVersionSettings s = NewVersionSettings::read(config);
    EXPECT_EQ(s.url, QUrl(QStringLiteral("https://nv.example/zadaver/nv1.exe")));
    // The configuration has no checksum address, so read() must derive it by appending ".sha256"
    // to Url.
    EXPECT_EQ(s.checksumUrl, QUrl(QStringLiteral("https://nv.example/zadaver/nv1.exe.sha256")));
    EXPECT_EQ(s.user, u"trgovina");
    EXPECT_EQ(s.installer, u"/opt/zadaver/NV1.exe");
    // The mask is hexadecimal because Qt keeps one hex digit per class: 0x0070 covers the group
    // and 0x0007 the others. Zero means that neither has any access.
    EXPECT_EQ(QFileInfo(config).permissions() & 0x0077, QFileDevice::Permissions());
}

// An HTTP server on loopback that answers one request with the first bytes of a larger
// file and then sends nothing more until it is destroyed.
class StallingServer {
public:
    // Binding and listening happen before the thread starts, so the port is known and connections
    // are queued as soon as the constructor returns. On failure port_ stays 0, which the test
    // asserts against.
    StallingServer()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The port in the address is still 0, so the system picks a free one, and getsockname()
        // writes the chosen number back into the same structure.
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 4) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        serving_ = std::thread([this] {
            client_ = ::accept(fd_, nullptr, nullptr);
            if (client_ < 0)
                return;
            char request[4096];
            (void)::recv(client_, request, sizeof request, 0);
            // Promises 1000000 bytes and delivers 10, so the client keeps waiting for the other
            // 999990. The terminating NUL is left out when sending, and MSG_NOSIGNAL keeps a
            // vanished client from killing the test process with SIGPIPE.
            static const char answer[] = "HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n0123456789";
            (void)::send(client_, answer, sizeof answer - 1, MSG_NOSIGNAL);
        });
    }
    ~StallingServer()
    {
        // Wakes a thread still blocked in accept() when no client ever came; without it the join
        // would hang. The descriptor is closed only after the join, so its number cannot be reused
        // while the thread still works with it.
        if (fd_ >= 0)
            ::shutdown(fd_, SHUT_RDWR);
        if (serving_.joinable())
            serving_.join();
        // The thread writes client_, so it is read only after the join. Closing the connection any
        // earlier would end the transfer for the client instead of stalling it.
        if (client_ >= 0)
            ::close(client_);
        if (fd_ >= 0)
            ::close(fd_);
    }
    // The thread holds this object's address and the destructor closes its descriptors, so a copy
    // would close them twice.
    StallingServer(const StallingServer&) = delete;
    StallingServer& operator=(const StallingServer&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int client_ = -1;
    int port_ = 0;
    std::thread serving_;
};

// "PREKINI" before the connection does nothing; during the download it asks, and only
// its "Yes" stops the download. The server here sends the first bytes of a larger file
// and then waits.
TEST_F(NewVersionTest, PrekiniAsksDuringTheDownloadAndDoesNothingBefore)
{
    // Records the questions and warnings the window raises and supplies the scripted answers, so
    // no real dialog blocks the test.
    platform::ScriptedMessageService messages;
    {
        const testsupport::SilentPort silent;
        ASSERT_NE(silent.port(), 0);
        NewVersionWindow window(settingsFor(QStringLiteral("ftp://127.0.0.1:%1/nv1.exe").arg(silent.port())), data());
        window.setEndProgram([] {});
        window.show();
        window.begin();
        // The event loop is not running during this sleep; the state is read straight from the
        // download.
        QThread::msleep(100);
        ASSERT_EQ(window.download().state(), State::Connecting);
        window.abortButton()->click();
        QThread::msleep(100);
        EXPECT_EQ(window.download().state(), State::Connecting);
        EXPECT_TRUE(messages.shown().empty());
        // The button has no effect in this phase, so the test ends the download itself before the
        // window and then the silent port are destroyed.
        window.download().abort();
        window.download().wait();
    }

    // Declared before the window and so destroyed after it, which keeps the connection open for as
    // long as the window's download can use it.
    const StallingServer server;
    ASSERT_NE(server.port(), 0);
    messages.clear();
    NewVersionWindow window(settingsFor(QStringLiteral("http://127.0.0.1:%1/nv1.exe").arg(server.port())),
                            data());
    window.setEndProgram([] {});
    window.show();
    window.begin();
    const QDeadlineTimer deadline(20000);
    while (window.download().state() != State::Downloading && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(window.download().state(), State::Downloading);
    // The answer is set before the click because the question is asked and answered within
    // click(); the message is already counted on the next line.
    messages.answer(2);  // "&Ne": the download goes on
    window.abortButton()->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].icon, platform::MessageIcon::Question);
    // Gives a wrongly started abort time to show itself before the state is checked.
    QThread::msleep(100);
    EXPECT_EQ(window.download().state(), State::Downloading);
    messages.answer(1);  // "&Da"
    window.abortButton()->click();
    // The server never completes the file, so the wait depends on the confirmed abort to end the
    // transfer.
    window.download().wait();
    EXPECT_EQ(window.download().state(), State::Aborted);
    EXPECT_TRUE(ranWith(300).isEmpty());
}

// The window: a failed download says why, hands over to nothing (not to a stale
// installer of an earlier run), and the program runs on.
TEST_F(NewVersionTest, WindowReportsAFailureAndTheProgramRunsOn)
{
    platform::ScriptedMessageService messages;
    // A stale installer where downloads used to go, and one beside the program.
    folder_.write(QStringLiteral("prodaja/drives/c/TMP/NV/NV1.exe"), installer_);
    folder_.write(QStringLiteral("prodaja/NV1.exe"), installer_);
    QFile::setPermissions(data() + QStringLiteral("/drives/c/TMP/NV/NV1.exe"), QFileDevice::ExeOwner |
                                                                                QFileDevice::ReadOwner);
    // Nothing is published in this test, so the request for nv1.exe fails because the file is not
    // there.
    const auto server = LoopbackServer::http(served());
    ASSERT_NE(server->port(), 0) << server->why().toStdString();
    // Lives outside the block because the callback holds a reference to it and the window may use
    // it until it is destroyed.
    bool ended = false;
    {
        NewVersionWindow window(settingsFor(server->address() + QStringLiteral("/nv1.exe")), data());
        window.setEndProgram([&] { ended = true; });
        window.show();
        const QDeadlineTimer deadline(20000);
        // begin() is not called here: showing the window and running the event loop must be enough
        // to start the download and bring up its warning.
        while (messages.shown().empty() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].title, QStringLiteral(" OPOZORILO"));
    // Only the fixed beginning is compared, leading space included, since the text after it may
    // vary with the reason.
    EXPECT_TRUE(messages.shown()[0].text.startsWith(u8(" Nova verzija programa ni bila prenesena.")));
    EXPECT_FALSE(ended);
    EXPECT_TRUE(ranWith(300).isEmpty());
}

}  // namespace test_newversion
