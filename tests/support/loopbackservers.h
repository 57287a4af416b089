#pragma once
// Servers on loopback that tests start for themselves: Python's HTTP server over
// a folder, and an FTP server (python3-pyftpdlib) with one user. Each listens on a
// port the system chose and is stopped with the object.

#include <memory>
#include <optional>
#include <thread>

#include <QProcess>
#include <QString>

namespace testsupport {

struct FtpOptions {
    // Bytes a second each data connection moves at most (0: no limit).
    int bytesPerSecond = 0;
    // RNTO onto an existing file answers 550 (as some servers do).
    bool refuseRenameOverExisting = false;
    // SIZE answers this many bytes more than the file holds (a server that miscounts).
    int sizeOffset = 0;
    // SIZE answers 502 (a server without the command), and MLSD too (names from NLST).
    bool withoutSize = false;
    // Every RNTO answers 553 (renames refused whatever the target).
    bool refuseRenames = false;
    // Every DELE answers 550 (no permission to delete).
    bool refuseDeletes = false;
    // Every DELE of a name holding this text answers 550 (empty: none).
    QString refuseDeletesOf;
    // MLSD gives this as every file's size fact (a damaged listing when it is not a
    // number of bytes), and SIZE answers 502, so that the listing is asked.
    std::optional<QString> listedSize;
    // Once a file whose name holds `arrivalsAfter` has been sent (RETR), the files of the
    // folder `arrivals` are moved into that file's folder, replacing files of their
    // names: another client that puts files in place at that moment.
    QString arrivalsAfter;
    QString arrivals;
};

class LoopbackServer {
public:
    // Serves `folder` over HTTP ("python3 -u -m http.server 0 --bind 127.0.0.1").
    static std::unique_ptr<LoopbackServer> http(const QString& folder);
    // Serves `folder` over HTTPS with the certificate and key of these PEM files.
    static std::unique_ptr<LoopbackServer> https(const QString& folder, const QString& certificate,
                                                 const QString& key);
    // An FTP server whose user `user` with `password` may read and write `folder`.
    static std::unique_ptr<LoopbackServer> ftp(const QString& folder, const QString& user, const QString& password,
                                               FtpOptions options = {});

    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // 0 when the server did not start (why(): its output).
    int port() const { return port_; }
    QString why() const { return output_; }
    // "http://127.0.0.1:PORT", "https://..." or "ftp://...".
    QString address() const;
    void stop();

private:
    LoopbackServer(const QString& scheme, const QString& folder, const QStringList& arguments);
    void waitForPort();

    QString scheme_;
    QProcess process_;
    int port_ = 0;
    QString output_;
};

// A port on loopback that takes connections (the system completes them) but never
// says a word: a server that hangs, or with `hangsUp` one that closes every connection
// at once.
class SilentPort {
public:
    explicit SilentPort(bool hangsUp = false);
    ~SilentPort();
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::thread closer_;
};

}  // namespace testsupport
