#pragma once
// Reading a whole file that another program left for this one (settings, the
// console's reply, a terminal's readings): only a regular file is read, never a
// device, a pipe or a socket (which would block the program or never end), and never
// more than a limit, so that a stray or hostile file costs no more than that.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <limits>

namespace platform {

struct LocalFileRead {
    enum class Fault : std::uint8_t {
        None,
        Missing,       // nothing of that name
        Folder,        // a folder of that name
        NotRegular,    // a device, a pipe or a socket
        NoPermission,  // not readable by this user
        TooLarge,      // above the limit: nothing read
        Failed,        // the reading failed (`reason` says why)
    };
    Fault fault = Fault::None;
    QByteArray bytes;  // the whole file when there is no fault (its start: OverLimit::ReadStart)
    bool cut = false;  // OverLimit::ReadStart: the file is longer than what was read
    qint64 size = 0;   // TooLarge: the file's size
    QString reason;    // a fault for the user, in the program's words ("na mestu datoteke je mapa")

    bool ok() const { return fault == Fault::None; }
};

inline constexpr qint64 kNoFileLimit = std::numeric_limits<qint64>::max();

// What a file longer than the limit gives: a fault, or its first `limit` bytes.
enum class OverLimit : std::uint8_t { Refuse, ReadStart };

// `path` opened for reading when it is a regular file (a link to one counts), checked
// through the descriptor it was opened on: what is read through `fd` is the file that
// was checked. Opening does not wait (a pipe with no writer would wait for one); the
// descriptor blocks again once it is open. Without a fault, the caller owns `fd`.
struct RegularFileOpen {
    int fd = -1;
    LocalFileRead::Fault fault = LocalFileRead::Fault::None;
    QString reason;  // as LocalFileRead's
    qint64 size = 0;

    bool ok() const { return fault == LocalFileRead::Fault::None; }
};
RegularFileOpen openRegularFile(const QString& path);

// The whole content of `path`, when it is a regular file (a link to one counts) of at
// most `limit` bytes.
LocalFileRead readRegularFile(const QString& path, qint64 limit = kNoFileLimit,
                              OverLimit overLimit = OverLimit::Refuse);

}  // namespace platform
