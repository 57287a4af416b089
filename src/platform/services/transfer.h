#pragma once
// Transfers of files to and from servers (the new-version download, the exchange
// with the shops) over libcurl: FTP, FTPS, HTTP and HTTPS only, with a user and
// password, progress reports, a connect timeout, and an abort that works at any
// time, while connecting too. TLS certificates and host names are always checked;
// an HTTP error status fails the transfer. Error texts say the cause in Slovenian (the
// library's own words may follow in parentheses); passwords never appear in them.
//
// On FTP it also answers a remote file's size, deletes one and renames one in its
// folder (RNFR/RNTO); names holding a control character are refused, so no setting or
// file name can reach the server as a command of its own.
//
// A Transfer runs one transfer at a time on the calling thread; abort() may be
// called from any thread.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

class QIODevice;

namespace platform {

struct TransferRequest {
    QUrl url;
    QString user;      // empty: anonymous (FTP) or none (HTTP)
    QString password;
    std::chrono::milliseconds connectTimeout{15000};
    // A transfer that moves no byte for this long fails.
    std::chrono::milliseconds stallTimeout{60000};
    // Certificates to trust besides the system's (a firm's own server); empty: the system's only.
    QString caFile;
};

enum class TransferOutcome : std::uint8_t {
    Completed,
    Refused,   // not started: the address is not one of ftp:, ftps:, http:, https:
    Failed,    // no connection, the server refused, a missing file, an HTTP error, a write error
    Aborted,   // abort() stopped it
};

struct TransferResult {
    TransferOutcome outcome = TransferOutcome::Failed;
    long status = 0;           // the server's last reply code (HTTP status, FTP reply)
    bool missing = false;      // the server has no such file (HTTP 404, FTP 550)
    std::int64_t bytes = 0;    // moved
    QString errorText;         // what went wrong, for a person

    bool completed() const { return outcome == TransferOutcome::Completed; }
    // remoteSize(): the file's size in bytes, -1 when the server did not say.
    std::int64_t size = -1;
};

class Transfer {
public:
    // Bytes done and the total (0 while it is not known).
    using Progress = std::function<void(std::int64_t done, std::int64_t total)>;

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // Whether the address is one that transfers take.
    static bool allowedScheme(const QUrl& url);

    // Downloads the file at the address into `target` (open for writing).
    TransferResult download(const TransferRequest& request, QIODevice& target, const Progress& progress = {});
    // Uploads `source` (open for reading) to the address (FTP: the file is stored
    // under the address's name; HTTP: PUT).
    TransferResult upload(const TransferRequest& request, QIODevice& source, const Progress& progress = {});

    // FTP: the size of the file at the address (result.size; missing: result.missing).
    TransferResult remoteSize(const TransferRequest& request);
    // FTP: deletes the file at the address. `missing` only when the server refused it
    // and its folder's listing holds no such file (a refusal for another cause, such as
    // a permission, is a plain failure).
    TransferResult remove(const TransferRequest& request);
    // FTP: renames the file at the address to `newName` in its folder (a name, no path);
    // `missing` as for remove().
    TransferResult rename(const TransferRequest& request, const QString& newName);

    struct ListedFile {
        QString name;
        std::int64_t size = -1;  // -1: the listing does not say
        QDateTime modified;      // UTC; not valid when the listing does not say
    };
    // FTP: the files of the folder that holds the file at the address (MLSD with the
    // sizes; a server without it: NLST, names only). A size fact that is not a whole
    // number of bytes fails the listing as a damaged reply.
    TransferResult list(const TransferRequest& request, std::vector<ListedFile>& files);

    // Stops the running transfer (or the next one to start, when none runs) at once.
    void abort();
    // Makes transfers possible again after an abort.
    void reset() { aborted_ = false; }
    bool isAborted() const { return aborted_.load(); }

private:
    enum class Direction : std::uint8_t { Down, Up, Size, Command, List };
    TransferResult perform(const TransferRequest& request, QIODevice* device, Direction direction,
                           const Progress& progress, const QStringList& commands = {});
    TransferResult command(const TransferRequest& request, const QStringList& commands);
    // A 550 to a command on `name`: missing only when the folder's listing lacks it.
    void confirmMissing(const TransferRequest& request, const QString& name, TransferResult& result);

    std::atomic<bool> aborted_{false};
    std::mutex mutex_;        // multi_
    void* multi_ = nullptr;   // the running transfer's multi handle (to wake it)
};

}  // namespace platform
