#include "support/loopbackservers.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Upper limit in milliseconds for a server to name its port; a quick start is not delayed by it.
constexpr int kStartMs = 15000;

// The system's Python, for which the distribution installs pyftpdlib (a python3
// earlier in PATH, of a version manager, may lack it).
QString python()
{
    const QString system = QStringLiteral("/usr/bin/python3");
    return QFileInfo(system).isExecutable() ? system : QStringLiteral("python3");
}

// An FTP server whose one user may do everything in the folder; it prints its port.
const char* const kFtpServer = R"(
import os, re, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer
import logging
logging.basicConfig(level=logging.CRITICAL)
folder, user, password = sys.argv[1], sys.stdin.readline().rstrip('\n'), sys.stdin.readline().rstrip('\n')
rate, refuse_rename, size_offset = int(sys.argv[2]), sys.argv[3] == '1', int(sys.argv[4])
no_size, refuse_renames, refuse_deletes = sys.argv[5] == '1', sys.argv[6] == '1', sys.argv[7] == '1'
refuse_deletes_of, arrivals_after, arrivals = sys.argv[8], sys.argv[10], sys.argv[11]
# "=" and the size fact's text, or nothing.
listed_size = sys.argv[9][1:] if sys.argv[9].startswith('=') else None
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, folder, perm='elradfmwMT')
class Listing(AbstractedFS):
    def format_mlsx(self, basedir, listing, perms, facts, ignore_err=True):
        for line in AbstractedFS.format_mlsx(self, basedir, listing, perms, facts, ignore_err):
            yield re.sub(rb'(^|;)size=[^;]*;', lambda m: m.group(1) + b'size=' + listed_size.encode() + b';', line) \
                if listed_size is not None else line
class Handler(FTPHandler):
    abstracted_fs = Listing
    def ftp_DELE(self, path):
        if refuse_deletes or (refuse_deletes_of and refuse_deletes_of in os.path.basename(path)):
            self.respond('550 Permission denied.')
            return
        return FTPHandler.ftp_DELE(self, path)
    def on_file_sent(self, file):
        if arrivals_after and arrivals_after in os.path.basename(file):
            for name in sorted(os.listdir(arrivals)):
                os.replace(os.path.join(arrivals, name), os.path.join(os.path.dirname(file), name))
    def ftp_MLSD(self, path):
        if no_size:
            self.respond('502 Command not implemented.')
            return
        return FTPHandler.ftp_MLSD(self, path)
    def ftp_RNTO(self, path):
        if refuse_renames:
            self.respond('553 Rename refused.')
            return
        if refuse_rename and os.path.exists(path):
            self.respond('550 Target exists.')
            return
        return FTPHandler.ftp_RNTO(self, path)
    def ftp_SIZE(self, path):
        if no_size or listed_size is not None:
            self.respond('502 Command not implemented.')
            return
        if not size_offset:
            return FTPHandler.ftp_SIZE(self, path)
        try:
            size = os.path.getsize(path)
        except OSError as err:
            self.respond('550 %s.' % err.strerror)
            return
        self.respond('213 %d' % (size + size_offset))
handler = Handler
handler.authorizer = authorizer
handler.passive_ports = None
# A refused login is answered at once (the library waits 3 s by default, against guessing).
handler.auth_failed_timeout = 0
if rate > 0:
    class Throttled(ThrottledDTPHandler):
        read_limit = rate
        write_limit = rate
    handler.dtp_handler = Throttled
server = FTPServer(('127.0.0.1', 0), handler)
print('port %d' % server.socket.getsockname()[1], flush=True)
server.serve_forever()
)";

// Serves its working directory, which the constructor sets to the test's folder. Its arguments are
// the certificate and key files. The port is printed after the socket is wrapped for TLS, so a
// test that has the port does not meet a plain socket.
const char* const kHttpsServer = R"(
import http.server, ssl, sys
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), http.server.SimpleHTTPRequestHandler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[1], sys.argv[2])
server.socket = context.wrap_socket(server.socket, server_side=True)
print('port %d' % server.server_address[1], flush=True)
server.serve_forever()
)";

}  // namespace

// Only starts the process and does not wait; the factories call waitForPort() afterwards, because
// the FTP server must first be given its login.
LoopbackServer::LoopbackServer(const QString& scheme, const QString& folder, const QStringList& arguments)
    : scheme_(scheme)
{
    // The HTTP and HTTPS servers take no folder argument and serve whatever directory they run in.
    process_.setWorkingDirectory(folder);
    // Error output joins normal output, so a Python traceback during the start ends up in output_
    // too.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(python(), arguments);
}

std::unique_ptr<LoopbackServer> LoopbackServer::http(const QString& folder)
{
    // Port 0 lets the system choose. Without -u Python would buffer its output to a pipe and the
    // line with the port would not arrive in time.
    std::unique_ptr<LoopbackServer> server(
        new LoopbackServer(QStringLiteral("http"), folder,
                           {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                            QStringLiteral("0"), QStringLiteral("--bind"), QStringLiteral("127.0.0.1")}));
    server->waitForPort();
    return server;
}

std::unique_ptr<LoopbackServer> LoopbackServer::https(const QString& folder, const QString& certificate,
                                                     const QString& key)
{
    std::unique_ptr<LoopbackServer> server(new LoopbackServer(
        QStringLiteral("https"), folder,
        {QStringLiteral("-u"), QStringLiteral("-c"), QString::fromUtf8(kHttpsServer), certificate, key}));
    server->waitForPort();
    return server;
}

std::unique_ptr<LoopbackServer> LoopbackServer::ftp(const QString& folder, const QString& user, const QString& password,
                                                    FtpOptions options)
{
    // The order must match the sys.argv indexes in the script: the folder is 1, the rate 2, and so
    // on to arrivals at 11. The listed size gets a leading "=" to tell an empty text from none:
    // "=" lists an empty size, "=12" lists 12, and an empty argument leaves the listing alone.
    std::unique_ptr<LoopbackServer> server(new LoopbackServer(
        QStringLiteral("ftp"), folder,
        {QStringLiteral("-u"), QStringLiteral("-c"), QString::fromUtf8(kFtpServer), folder,
         QString::number(options.bytesPerSecond),
         options.refuseRenameOverExisting ? QStringLiteral("1") : QStringLiteral("0"),
         QString::number(options.sizeOffset), options.withoutSize ? QStringLiteral("1") : QStringLiteral("0"),
         options.refuseRenames ? QStringLiteral("1") : QStringLiteral("0"),
         options.refuseDeletes ? QStringLiteral("1") : QStringLiteral("0"), options.refuseDeletesOf,
         options.listedSize ? u'=' + *options.listedSize : QString(),
         options.arrivalsAfter, options.arrivals}));
    // The word goes through the input, not the command line.
    server->process_.write((user + u'\n' + password + u'\n').toUtf8());
    // Must come after the write: the script reads user and password, one line each, before it
    // opens its port, so neither may contain a line break.
    server->waitForPort();
    return server;
}

// Sets port_ from the server's output. If the process ends early, for example because a Python
// module is not installed, or the time runs out, it returns without an error and port_ keeps its
// initial value.
void LoopbackServer::waitForPort()
{
    // Both servers name their port in their first line.
    const QRegularExpression serving(QStringLiteral("port (\\d+)"));
    const QDeadlineTimer deadline(kStartMs);
    while (!deadline.hasExpired() && process_.state() != QProcess::NotRunning) {
        // Waits in short slices so that the deadline and an ended process are noticed within about
        // a tenth of a second.
        process_.waitForReadyRead(100);
        output_ += QString::fromUtf8(process_.readAll());
        if (const auto m = serving.match(output_); m.hasMatch()) {
            port_ = m.captured(1).toInt();
            return;
        }
    }
}

LoopbackServer::~LoopbackServer()
{
    stop();
}

QString LoopbackServer::address() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(scheme_).arg(port_);
}

void LoopbackServer::stop()
{
    // Makes a second call harmless, such as the destructor's after a test has stopped the server
    // itself.
    if (process_.state() == QProcess::NotRunning)
        return;
    // The scripts serve without end, so the process is killed, then waited for, so that it is
    // normally gone when this returns.
    process_.kill();
    process_.waitForFinished(5000);
}

SilentPort::SilentPort(bool hangsUp)
{
    // Close-on-exec keeps the socket out of child processes such as the Python servers, which
    // would otherwise hold the port open after this object is gone.
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in the address is 0, so bind picks a free one and getsockname reads it back. If any
    // step fails, port_ is not set. Without an accept the system still completes connections into
    // the queue, so a client connects and then waits in vain.
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(fd_, 8) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port_ = ntohs(address.sin_port);
    if (port_ && hangsUp)
        closer_ = std::thread([fd = fd_] {
            // Closes each client as soon as it is accepted. The loop ends when accept fails, which
            // the destructor brings about.
            for (int client; (client = ::accept(fd, nullptr, nullptr)) >= 0;)
                ::close(client);
        });
}

SilentPort::~SilentPort()
{
    if (fd_ >= 0)
        ::shutdown(fd_, SHUT_RDWR);  // ends a waiting accept
    // The thread has to finish before the descriptor is closed, or it could call accept on a
    // number the system has meanwhile given to something else. Without hangsUp there is no thread
    // to join.
    if (closer_.joinable())
        closer_.join();
    if (fd_ >= 0)
        ::close(fd_);
}

}  // namespace testsupport
