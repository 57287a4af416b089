/*
 * Reads regular files through one descriptor, so that the type check, the size and the bytes
 * belong to the same file. openRegularFile opens, checks and hands over the descriptor;
 * readRegularFile builds on it, reads in chunks up to the limit and closes it again. System errors
 * become a fault kind with a Slovenian text for the user, through openFault and fault.
 */
#include "platform/core/localfile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// strerror gives bytes in the locale's encoding, hence fromLocal8Bit.
QString failedReason(int error)
{
    return QStringLiteral("branje ni uspelo (%1)").arg(QString::fromLocal8Bit(std::strerror(error)));
}

LocalFileRead fault(LocalFileRead::Fault kind, int error = 0)
{
    using Fault = LocalFileRead::Fault;
    LocalFileRead out;
    out.fault = kind;
    switch (kind) {
    case Fault::Missing: out.reason = QStringLiteral("datoteke ni"); break;
    case Fault::Folder: out.reason = QStringLiteral("na mestu datoteke je mapa"); break;
    case Fault::NotRegular: out.reason = QStringLiteral("to ni navadna datoteka, temveč naprava, cev ali vtič"); break;
    case Fault::NoPermission: out.reason = QStringLiteral("ni dovoljenja za branje"); break;
    case Fault::TooLarge: break;  // with its size, below
    case Fault::Failed: out.reason = failedReason(error); break;
    case Fault::None: break;
    }
    return out;
}

LocalFileRead openFault(int error)
{
    using Fault = LocalFileRead::Fault;
    switch (error) {
    // ENOTDIR means that an earlier part of the path is no folder, so the file cannot exist
    // either.
    case ENOENT:
    case ENOTDIR: return fault(Fault::Missing);
    case EACCES:
    case EPERM: return fault(Fault::NoPermission);
    case ENXIO: return fault(Fault::NotRegular);  // a socket, or a device without its driver
    default: return fault(Fault::Failed, error);
    }
}

}  // namespace

RegularFileOpen openRegularFile(const QString& path)
{
    using Fault = LocalFileRead::Fault;
    const auto refused = [](const LocalFileRead& why) {
        RegularFileOpen out;
        out.fault = why.fault;
        out.reason = why.reason;
        return out;
    };
    // Not blocking: opening a pipe with no writer would wait for one.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return refused(openFault(errno));
    struct stat st {};
    Fault kind = Fault::None;
    int error = 0;
    if (::fstat(fd, &st) != 0) {
        kind = Fault::Failed;
        error = errno;
    } else if (S_ISDIR(st.st_mode)) {
        kind = Fault::Folder;
    } else if (!S_ISREG(st.st_mode)) {
        kind = Fault::NotRegular;
    } else if (const int flags = ::fcntl(fd, F_GETFL); flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        kind = Fault::Failed;
        error = errno;
    }
    // The error was saved above because close may overwrite errno.
    if (kind != Fault::None) {
        ::close(fd);
        return refused(fault(kind, error));
    }
    RegularFileOpen out;
    out.fd = fd;
    out.size = st.st_size;
    return out;
}

LocalFileRead readRegularFile(const QString& path, qint64 limit, OverLimit overLimit)
{
    using Fault = LocalFileRead::Fault;
    const RegularFileOpen opened = openRegularFile(path);
    if (!opened.ok()) {
        LocalFileRead out;
        out.fault = opened.fault;
        out.reason = opened.reason;
        return out;
    }
    const int fd = opened.fd;
    // Closes the descriptor on every return below, faults included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    const qint64 size = opened.size;
    const auto tooLarge = [](qint64 size) {
        LocalFileRead large = fault(Fault::TooLarge);
        large.size = size;
        large.reason = QStringLiteral("datoteka je prevelika (%1 bajtov)").arg(size);
        return large;
    };
    const bool readStart = overLimit == OverLimit::ReadStart;
    if (size > limit && !readStart)
        return tooLarge(size);
    LocalFileRead out;
    // Never reserves more than the limit, so reading the start of a huge file costs no more memory
    // than that.
    out.bytes.reserve(qsizetype(std::min<qint64>(size, limit)));
    // The file may grow while it is read: never more than the limit.
    char chunk[65536];
    constexpr qint64 kChunk = sizeof chunk;
    for (;;) {
        const qint64 room = limit - qint64(out.bytes.size());
        // One byte more than the room is asked for, to tell a full file from a longer one. With a
        // limit of 100 and 100 bytes read, room is 0 and one byte is requested: n == 0 means the
        // file ended exactly there, n == 1 that it goes on. The comparison keeps room + 1 within
        // the chunk and from overflowing with kNoFileLimit.
        const ssize_t n = ::read(fd, chunk, std::size_t(room < kChunk ? room + 1 : kChunk));
        if (n < 0 && errno == EINTR)
            continue;
        // A failed read drops the bytes gathered so far; the result carries only the fault.
        if (n < 0)
            return fault(Fault::Failed, errno);
        if (n == 0)
            break;
        if (n > room && !readStart)
            return tooLarge(qint64(out.bytes.size()) + n);
        if (n > room) {
            out.bytes.append(chunk, qsizetype(room));
            out.cut = true;
            break;
        }
        out.bytes.append(chunk, n);
    }
    return out;
}

}  // namespace platform
