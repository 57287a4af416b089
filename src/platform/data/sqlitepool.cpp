// The SQLite store's databases of a connection: attaching them, the pool of kept
// connections and the station numbers.

#include "platform/data/sqliteconnection.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "platform/data/context.h"

namespace platform::data::sqlite {

namespace {

// The kind of network file system a folder lies on; empty for a local one (or when
// it cannot be told).
QString networkFileSystem(const QString& folder)
{
    struct statfs fs {};
    if (::statfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return {};
    switch (static_cast<unsigned long>(fs.f_type) & 0xFFFFFFFFUL) {
    case 0x6969UL: return QStringLiteral("NFS");
    case 0x517BUL: return QStringLiteral("SMB");
    case 0xFF534D42UL: return QStringLiteral("CIFS");
    case 0xFE534D42UL: return QStringLiteral("SMB2");
    case 0x564CUL: return QStringLiteral("NCP");
    case 0x73757245UL: return QStringLiteral("Coda");
    case 0x5346414FUL: return QStringLiteral("AFS");
    case 0x01021997UL: return QStringLiteral("9P");
    case 0x00C36400UL: return QStringLiteral("Ceph");
    default: return {};
    }
}

// The sleeps between two tries while waiting for a lock: short and of random length.
constexpr int kBusySleepMinUs = 50;
constexpr int kBusySleepMaxUs = 500;

}  // namespace

std::optional<DatabaseFile> databaseFile(const QString& folder)
{
    struct statx st {};
    const QByteArray path = QDir(folder).filePath(QString::fromLatin1(kDatabaseFileName)).toUtf8();
    if (::statx(AT_FDCWD, path.constData(), 0, STATX_INO | STATX_BTIME, &st) != 0 || !(st.stx_mask & STATX_BTIME))
        return std::nullopt;
    return DatabaseFile{makedev(st.stx_dev_major, st.stx_dev_minor), st.stx_ino, st.stx_btime.tv_sec,
                        st.stx_btime.tv_nsec};
}

const SqliteConnection::Database* SqliteConnection::attach(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.isDir()) {
        error_ = makeFileError(PathNotFound, folder);
        return nullptr;
    }
    const auto attachedAs = [this](const QString& name) -> Database* {
        for (Database& d : databases_)
            if (d.folder == name)
                return &d;
        return nullptr;
    };
    // Mostly named as it was attached (the file layer names a folder by its canonical
    // path): then its links need not be followed again.
    Database* attached = attachedAs(folder);
    const QString canonical = attached ? folder : info.canonicalFilePath();
    if (!attached)
        attached = attachedAs(canonical);
    if (attached)
        return attached->prepared || prepareDatabase(*attached) ? attached : nullptr;

    Database d{canonical, "f" + std::to_string(databases_.size() + 1), false};
    d.privateWork = isPrivateWorkFolder(canonical);
    const QByteArray path = QDir(canonical).filePath(QString::fromLatin1(kDatabaseFileName)).toUtf8();
    // The firm's data is confidential: a new database (and so its journal files, which
    // take its permissions) is readable by its owner only.
    if (const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); fd >= 0)
        ::close(fd);
    int rc = attachFile(d.schema, path);
    if (rc != SQLITE_OK) {
        fail(rc);
        return nullptr;
    }
    // Touch the file so that a folder without write access shows at once.
    rc = sqlite3_exec(db_, ("SELECT count(*) FROM " + d.schema + ".sqlite_master").c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        fail(rc);
        sqlite3_exec(db_, ("DETACH DATABASE " + d.schema).c_str(), nullptr, nullptr, nullptr);
        return nullptr;
    }
    d.readOnly = sqlite3_db_readonly(db_, d.schema.c_str()) == 1;
    if (!fileIdentity(canonical, d.device, d.inode)) {
        error_ = makeFileError(FileNotFound, QString::fromUtf8(path));
        sqlite3_exec(db_, ("DETACH DATABASE " + d.schema).c_str(), nullptr, nullptr, nullptr);
        return nullptr;
    }
    if (!prepareDatabase(d)) {
        sqlite3_exec(db_, ("DETACH DATABASE " + d.schema).c_str(), nullptr, nullptr, nullptr);
        return nullptr;
    }
    databases_.push_back(d);
    return &databases_.back();
}

bool SqliteConnection::fileIdentity(const QString& folder, dev_t& device, ino_t& inode)
{
    struct stat st {};
    const QByteArray path = QDir(folder).filePath(QString::fromLatin1(kDatabaseFileName)).toUtf8();
    if (::stat(path.constData(), &st) != 0)
        return false;
    device = st.st_dev;
    inode = st.st_ino;
    return true;
}

bool SqliteConnection::handedOn()
{
    const std::shared_ptr<ConnectionPool> pool = pool_.lock();
    if (!pool || !reusable())
        return false;
    std::lock_guard lock(pool->mutex);
    if (pool->idle.size() >= ConnectionPool::kIdle)
        return false;
    auto kept = std::make_unique<SqliteConnection>(nullptr);
    kept->takeOver(*this);
    kept->trimForPool();
    pool->idle.push_back(std::move(kept));
    return true;
}

void SqliteConnection::setPageCaches(int kib)
{
    for (const Database& d : databases_)
        run("PRAGMA " + d.schema + ".cache_size=-" + std::to_string(kib));
}

void SqliteConnection::trimForPool()
{
    // A waiting connection keeps what spares a window the work of opening: its databases
    // attached, its tables known, a bounded set of statements and the pages it read last
    // (a short run done again, such as a print, finds them); the rest come back from the
    // file when a window asks.
    int cached = 0;
    int highest = 0;
    if (sqlite3_db_status(db_, SQLITE_DBSTATUS_CACHE_USED, &cached, &highest, 0) == SQLITE_OK &&
        std::int64_t{cached} > std::int64_t{kPooledPageCacheKiB} * 1024 * std::int64_t(databases_.size())) {
        // A smaller cache drops the pages past it at once; the full size back keeps the
        // rest until the next window reads more.
        setPageCaches(kPooledPageCacheKiB);
        setPageCaches(kPageCacheKiB);
    }
    if (statements_.size() <= kKeptStatements)
        return;
    for (Table& t : tables_) {
        t.seeks.clear();
        t.views.clear();
        t.highests.clear();
    }
    for (auto& [sql, stmt] : statements_)
        sqlite3_finalize(stmt);
    statements_.clear();
}

bool SqliteConnection::reusable() const
{
    if (inTransaction() || inRead())
        return false;
    for (const Database& d : databases_) {
        dev_t device = 0;
        ino_t inode = 0;
        if (d.privateWork || !fileIdentity(d.folder, device, inode) || device != d.device || inode != d.inode)
            return false;
    }
    return true;
}

int SqliteConnection::attachFile(const std::string& schema, const QByteArray& path)
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, ("ATTACH DATABASE ? AS " + schema).c_str(), -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, path.constData(), int(path.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(stmt);
        rc = rc == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(db_);
    }
    sqlite3_finalize(stmt);
    return rc;
}

bool SqliteConnection::prepareDatabase(Database& d)
{
    if (!d.readOnly) {
        if (!useWriteAheadLog(d.schema, d.folder))
            return false;
        // Every commit reaches the disk before it counts as done: a power cut must not
        // lose what the outside world already holds (a confirmed invoice's marks, a
        // printed copy's entry), as write-ahead logging's NORMAL would. A window's or
        // run's private work files are its scratch, gone with it: their commits wait for
        // no disk (a report's preparation commits every few hundred rows).
        const std::string synchronous = d.privateWork ? "OFF" : kSynchronous;
        sqlite3_exec(db_, ("PRAGMA " + d.schema + ".synchronous=" + synchronous).c_str(), nullptr, nullptr, nullptr);
        sqlite3_exec(db_, ("PRAGMA " + d.schema + ".cache_size=-" + std::to_string(kPageCacheKiB)).c_str(), nullptr,
                     nullptr, nullptr);
        if (!exec("CREATE TABLE IF NOT EXISTS " + d.schema +
                  ".zv_structure (name TEXT PRIMARY KEY COLLATE NOCASE, version INTEGER NOT NULL)") ||
            !exec("CREATE TABLE IF NOT EXISTS " + d.schema +
                  ".zv_columns (tbl TEXT NOT NULL COLLATE NOCASE, col TEXT NOT NULL COLLATE NOCASE, kind TEXT NOT "
                  "NULL, places INTEGER NOT NULL, PRIMARY KEY (tbl, col))"))
            return false;
    }
    d.prepared = true;
    return true;
}

bool SqliteConnection::useWriteAheadLog(const std::string& schema, const QString& folder)
{
    // Switching needs the database to itself for a moment. SQLite answers "locked" at
    // once, without waiting, while another station opens the same new database, so
    // the switch is tried again for as long as a busy write would wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyWaitMs);
    QString mode, why;
    bool held = false;
    for (;;) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db_, ("PRAGMA " + schema + ".journal_mode=WAL").c_str(), -1, &stmt, nullptr);
        if (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW)
            mode = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        why = rc == SQLITE_ROW ? QStringLiteral("it stays in journal mode \"%1\"").arg(mode)
                               : QString::fromUtf8(sqlite3_errmsg(db_));
        sqlite3_finalize(stmt);
        const int primary = rc & 0xff;
        held = primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
        if (!held || std::chrono::steady_clock::now() >= deadline)
            break;
        std::uniform_int_distribution<int> micros(kBusySleepMinUs, kBusySleepMaxUs);
        std::this_thread::sleep_for(std::chrono::microseconds(micros(random_)));
    }
    if (mode.compare(u"wal", Qt::CaseInsensitive) == 0)
        return true;
    // What is known of the cause, and only that.
    QString text =
        QStringLiteral("the database in %1 cannot be switched to write-ahead logging (%2).").arg(folder, why);
    if (held)
        text += QStringLiteral(" Another program holds the database open: end it, or wait until it has ended.");
    if (const QString network = networkFileSystem(folder); !network.isEmpty())
        text += QStringLiteral(
                    " The folder is on a network drive (%1): stations must not share one database over a "
                    "network folder (keep the data on a local disk, or use the server store).")
                    .arg(network);
    error_ = makeFileError(StoreFailure, text);
    return false;
}

bool SqliteConnection::takeStations()
{
    for (Database& d : databases_)
        if (!d.readOnly && d.station == 0 && !takeStation(d))
            return false;
    return true;
}

bool SqliteConnection::takeStation(Database& d)
{
    std::shared_ptr<ConnectionPool> pool = pool_.lock();
    // The file attached is still the one in the folder (a station number belongs to one).
    const std::optional<DatabaseFile> file = pool ? databaseFile(d.folder) : std::nullopt;
    if (!file || file->device != d.device || file->inode != d.inode)
        pool.reset();
    if (pool) {
        std::lock_guard lock(pool->mutex);
        if (const auto it = pool->stations.find(*file); it != pool->stations.end()) {
            d.station = it->second.number;
            d.versions = it->second.versions;
            return true;
        }
    }
    if (!exec("CREATE TABLE IF NOT EXISTS " + d.schema +
              ".zv_sequence (name TEXT PRIMARY KEY, value INTEGER NOT NULL)"))
        return false;
    // The number's own commit waits for no disk: the write it is taken for syncs the log,
    // and with it the number written before it (a log is written in order); a number a
    // power cut takes back was used by nothing that lasted.
    const std::string synchronous = "PRAGMA " + d.schema + ".synchronous=";
    const bool synced = !d.privateWork;
    if (synced && !exec(synchronous + "OFF"))
        return false;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_,
                                ("INSERT INTO " + d.schema +
                                 ".zv_sequence (name, value) VALUES ('station', 1) ON CONFLICT(name) DO UPDATE SET "
                                 "value = value + 1 RETURNING value")
                                    .c_str(),
                                -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            d.station = sqlite3_column_int64(stmt, 0);
        rc = rc == SQLITE_ROW ? sqlite3_step(stmt) : rc;
        rc = rc == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(db_);
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_OK) {
        const FileError failed = sqliteError(db_, rc);
        if (synced)
            exec(synchronous + kSynchronous);
        error_ = failed;
        return false;
    }
    if (synced && !exec(synchronous + kSynchronous)) {
        d.station = 0;  // no write under it before every commit syncs again
        return false;
    }
    d.versions = std::make_shared<std::atomic<std::uint32_t>>(0);
    if (pool) {
        // Another connection that took a number meanwhile keeps it for all; this one's
        // is never used.
        std::lock_guard lock(pool->mutex);
        const auto [it, taken] = pool->stations.try_emplace(*file, ConnectionPool::Station{d.station, d.versions});
        d.station = it->second.number;
        d.versions = it->second.versions;
    }
    return true;
}

int SqliteConnection::busyWait(void* self, int tries)
{
    auto& c = *static_cast<SqliteConnection*>(self);
    const auto now = std::chrono::steady_clock::now();
    if (tries == 0)
        c.waitingSince_ = now;
    else if (now - c.waitingSince_ >= std::chrono::milliseconds(kBusyWaitMs))
        return 0;
    std::uniform_int_distribution<int> micros(kBusySleepMinUs, kBusySleepMaxUs);
    std::this_thread::sleep_for(std::chrono::microseconds(micros(c.random_)));
    return 1;
}

}  // namespace platform::data::sqlite
