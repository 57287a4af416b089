#pragma once
// One file moved between a local folder and a folder of the branches' FTP server, the
// step every exchange window runs (the nine members below share it).
//
// The settings are copied when a step is made. The remote folder is taken from the
// server's root (blank: the folder where the login lands); the server is "host" or
// "host:port" (port 21); every folder segment and the file name go percent-encoded into
// the address, and a setting holding a control character is refused, naming it. The
// password never reaches an address, an outcome's reason or a log.
//
// Upload: the local file streamed to a temporary name in the remote folder (unique per
// run: runName with ".part"), its remote size compared with the local size, then
// renamed over the real name (a server that refuses a rename over an existing file:
// that file moved aside, the rename again, and the old file removed only once the new
// one is in place, else put back). Temporaries of the same file that an earlier upload
// left on the server (one cut short, or refused and unable to remove its temporary)
// are removed before the upload. Download: into a temporary file beside the local target, its size compared
// with the remote size, then renamed over the target. A server that does not answer
// SIZE: the size its folder's listing gives, else the bytes moved. With Placement::Temporary the
// step stops before the rename and the caller places or discards the temporary
// (a pair moves both files before either is renamed). A size that differs is tried
// again twice, then the step fails; any failure or abort removes the temporary, here
// or on the server. Nothing is created on the server but the temporary; a missing
// remote folder is a failure. A remote file of size 0 counts as missing.
//
// A test that looks at a step's window while the step runs sets the switch that holds
// passes (platform::report::PassController::holdStartingPasses): a step that starts on
// a worker while it is set holds before it connects, its window up, until
// releaseHeldSteps lets it go on or abort() stops it (it then answers Aborted). Off
// unless a test sets it; the step itself does the same either way.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>
#include <QUrl>

#include "platform/services/transfer.h"

namespace shell {
struct Globals;
}

namespace exchange {

// The FTP settings of section "PrenosFTP" a step works with, trailing blanks removed.
struct FtpSettings {
    QString server;       // StreznikFTP, first 255 characters
    QString user;         // RacunFTP, first 50
    QString password;     // GesloFTP, first 50
    QString folder;       // FTPdir
    QString stockFolder;  // FTPdirZaloge0
    QString localFolder;  // LokalniDir
    std::chrono::milliseconds connectTimeout{platform::TransferRequest{}.connectTimeout};
    std::chrono::milliseconds stallTimeout{platform::TransferRequest{}.stallTimeout};

    static FtpSettings of(const shell::Globals& g);
};

// A name of one run's own for `file` in its folder: ".", the file's name, ".", a random
// hexadecimal token and `suffix` (".part": an upload's temporary). Runs that differ in
// their suffix never meet each other's names.
QString runName(const QString& file, QStringView suffix);
// Whether `name` is one that runName(file, suffix) gives.
bool isRunName(const QString& name, const QString& file, QStringView suffix);

// The key of the first setting holding a control character, or empty.
QString settingWithControlCharacter(const FtpSettings& settings);

enum class Direction : std::uint8_t { Upload, Download };
// Where the local file lies: the folder the caller hands (the purchase transfer's
// folder), or LokalniDir.
enum class LocalFolder : std::uint8_t { Handed, LokalniDir };
enum class RemoteFolder : std::uint8_t { FTPdir, FTPdirZaloge0 };

struct FileMember {
    QString procedure;
    Direction direction;
    QString file;  // the same name on both sides
    LocalFolder local;
    RemoteFolder remote;
    QString title;    // of the window at opening
    QString caption;  // its caption line
    bool messages;    // the stock upload's own messages
};
const std::vector<FileMember>& fileMembers();
const FileMember* fileMember(QStringView procedure);

inline const QString kPrenosNabaveWDOKNaFTP = QStringLiteral("PrenosNabaveWDOKNaFTP");
inline const QString kPrenosNabaveWDOKPROMNaFTP = QStringLiteral("PrenosNabaveWDOKPROMNaFTP");
inline const QString kPrenosNabaveWDOKDOLizlFTP = QStringLiteral("PrenosNabaveWDOKDOLizlFTP");
inline const QString kPrenosNabWDOKRPOMDOLizlFTP = QStringLiteral("PrenosNabWDOKRPOMDOLizlFTP");
inline const QString kPrenosZalogGorFTP = QStringLiteral("PrenosZalogGorFTP");

// The address of `file` in `folder` of the server; nothing (with `why`) for a server
// name that is not one.
std::optional<QUrl> ftpAddress(const FtpSettings& settings, const QString& folder, const QString& file,
                               QString* why = nullptr);

// Remote operations in one folder of the server, with the settings' user and password.
class FtpFolder {
public:
    FtpFolder(FtpSettings settings, QString folder);
    // The size of a file; missing (or size 0): 0 with `missing` set. A server without
    // SIZE: from the folder's listing (size -1 when the listing gives none).
    platform::TransferResult size(const QString& file);
    // The files of the folder (their sizes when the server's listing gives them).
    platform::TransferResult list(std::vector<platform::Transfer::ListedFile>& files);
    // `missing` only when the file is not there (a refusal is a failure).
    platform::TransferResult remove(const QString& file);
    // Renames `from` to `to`; a rename refused while `to` exists moves `to` aside, renames
    // again and removes the old file, or puts it back when the rename still fails.
    platform::TransferResult rename(const QString& from, const QString& to);
    platform::TransferResult upload(const QString& file, QIODevice& source, const platform::Transfer::Progress& p);
    platform::TransferResult download(const QString& file, QIODevice& target, const platform::Transfer::Progress& p);
    void abort() { transfer_.abort(); }
    bool isAborted() const { return transfer_.isAborted(); }
    void reset() { transfer_.reset(); }
    const FtpSettings& settings() const { return settings_; }

private:
    std::optional<platform::TransferRequest> request(const QString& file, platform::TransferResult& refused) const;
    FtpSettings settings_;
    QString folder_;
    platform::Transfer transfer_;
};

struct StepOutcome {
    enum class Kind : std::uint8_t { Completed, Missing, Failed, Aborted };
    enum class Side : std::uint8_t { None, Local, Remote };
    Kind kind = Kind::Failed;
    Side missing = Side::None;  // Missing: which side lacks the file
    QString reason;             // Failed: why, for a person
    std::int64_t bytes = 0;
    // Placement::Temporary: the temporary's remote name (upload) or local path (download).
    QString temporary;

    bool completed() const { return kind == Kind::Completed; }
};

enum class Placement : std::uint8_t { Final, Temporary };

class FileStep {
public:
    static constexpr int kRetries = 2;

    // `localFolder`: a path of this system (see localFolderOf).
    FileStep(const FileMember& member, const FtpSettings& settings, QString localFolder,
             Placement placement = Placement::Final);
    FileStep(const FileStep&) = delete;
    FileStep& operator=(const FileStep&) = delete;

    const FileMember& member() const { return member_; }
    QString localPath() const;

    // Runs the step on the calling thread. `connected` is called once the server took
    // the login and the folder; `progress` with the bytes of the running attempt.
    StepOutcome run(const platform::Transfer::Progress& progress = {}, const std::function<void()>& connected = {});
    // From any thread: stops the step; it answers Aborted.
    void abort();

    // After a Temporary run that completed: the temporary renamed over the real name.
    StepOutcome place();
    // The temporary removed (the pair gave up); false when it could not be.
    bool discard();

private:
    StepOutcome upload(const platform::Transfer::Progress& progress, const std::function<void()>& connected);
    StepOutcome download(const platform::Transfer::Progress& progress, const std::function<void()>& connected);
    // The test's hold (see above); false when the step was aborted while it held.
    bool holdAtStart();
    StepOutcome failed(const QString& reason) const;
    StepOutcome fromTransfer(const platform::TransferResult& r) const;
    void removeRemoteTemporary();
    // The temporaries of this file that earlier uploads left on the server, removed.
    platform::TransferResult removeLeftTemporaries();

    FileMember member_;
    FtpSettings settings_;
    QString localFolder_;
    Placement placement_;
    FtpFolder folder_;
    QString temporary_;  // remote name or local path, while one exists
};

// The members (procedures) of the steps that hold at their start now, in the order
// they began to hold.
QStringList heldSteps();
// Lets the held steps of `procedure` go on; every held step when empty.
void releaseHeldSteps(QStringView procedure = {});

// The remote folder of a member as the settings name it: FTPdir or FTPdirZaloge0.
QString remoteFolderOf(const FileMember& member, const FtpSettings& settings);

// The local folder of a member: the handed folder or LokalniDir, through the path map.
QString localFolderOf(const FileMember& member, const FtpSettings& settings, const QString& handed);

}  // namespace exchange
