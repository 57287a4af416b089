// The folder-sync hook of the SQLite store: a write-ahead log's folder is synced once.

#include "platform/data/sqliteconnection.h"

#include <mutex>
#include <optional>
#include <set>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace platform::data::sqlite {

// A connection that opens a write-ahead log (each window's, each worker's) syncs the log's
// folder at its first commit, in case it made the file: without that a power cut could
// lose the file's name and every commit in it. Once the folder has been synced while the
// log existed, that name is on the disk; a later connection's sync of the folder makes
// nothing more durable, yet costs a window's first write as much as the write itself.
// SQLite opens the folder for that sync through its "openDirectory" system call: this
// one opens it as SQLite's does for a log not yet synced (SQLite syncs it), and from then
// on answers for that log (its device, inode and time of creation, so that a log made
// anew in its place is synced again) that the folder cannot be opened, which SQLite
// takes as nothing to sync. Every other file, and a file system that keeps no time of
// creation, is synced as before.
namespace directorysync {

namespace {

using OpenDirectory = int (*)(const char*, int*);
OpenDirectory sqliteOpenDirectory = nullptr;
std::mutex mutex;
std::set<DatabaseFile> synced;  // logs whose folder this process has synced since they existed

std::optional<DatabaseFile> logFile(const char* path)
{
    const std::string_view name(path);
    if (!name.ends_with("-wal"))
        return std::nullopt;
    struct statx st {};
    if (::statx(AT_FDCWD, path, 0, STATX_INO | STATX_BTIME, &st) != 0 || !(st.stx_mask & STATX_BTIME))
        return std::nullopt;
    return DatabaseFile{makedev(st.stx_dev_major, st.stx_dev_minor), st.stx_ino, st.stx_btime.tv_sec,
                        st.stx_btime.tv_nsec};
}

int openDirectory(const char* path, int* fd)
{
    const std::optional<DatabaseFile> log = logFile(path);
    if (!log)
        return sqliteOpenDirectory(path, fd);
    std::lock_guard lock(mutex);
    if (synced.count(*log))
        return SQLITE_CANTOPEN;
    const int rc = sqliteOpenDirectory(path, fd);
    if (rc == SQLITE_OK)
        synced.insert(*log);
    return rc;
}

}  // namespace

void install()
{
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    if (!vfs || vfs->iVersion < 3 || !vfs->xGetSystemCall || !vfs->xSetSystemCall)
        return;
    const auto original = reinterpret_cast<OpenDirectory>(vfs->xGetSystemCall(vfs, "openDirectory"));
    if (!original || original == &openDirectory)
        return;
    sqliteOpenDirectory = original;
    if (vfs->xSetSystemCall(vfs, "openDirectory", reinterpret_cast<sqlite3_syscall_ptr>(&openDirectory)) != SQLITE_OK)
        sqliteOpenDirectory = nullptr;
}

}  // namespace directorysync

}  // namespace platform::data::sqlite
