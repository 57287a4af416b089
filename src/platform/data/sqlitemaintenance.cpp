// Maintenance of the SQLite databases of the data folders: a connection of its own
// to each database it works on, opened without creating anything.

#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include "platform/data/sqliteerror.h"
#include "platform/data/sqlitestore.h"
#include "platform/data/storeformat.h"

namespace platform::data {
namespace {

using storeformat::quoted;

// How often (in virtual machine steps) a running statement looks whether it was
// interrupted.
constexpr int kInterruptCheckSteps = 1000;

// Connections are opened on first use by database() and kept, one for each canonical folder, until
// the object ends; this is what lets lock() and unlock() meet in the same transaction. Work goes
// through exec() and run(), which clear error_ and fill it through fail(), so lastError() speaks
// of the latest call. Only the map and the interrupt flag are guarded for use across threads:
// interrupt() may come from another thread, while the working methods share error_ without a lock.
class SqliteMaintenance final : public StoreMaintenance {
public:
    ~SqliteMaintenance() override
    {
        const std::lock_guard lock(mutex_);
        // A connection outside autocommit still has the transaction of a lock() without its
        // unlock(); that work is undone, not kept.
        for (auto& [folder, db] : databases_) {
            if (!sqlite3_get_autocommit(db))
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close_v2(db);
        }
    }

    std::optional<QString> locate(const QString& folder, const QString& table) override
    {
        sqlite3* db = database(folder);
        if (!db)
            return std::nullopt;
        const auto name = tableName(db, table);
        if (!name)
            return std::nullopt;
        // The database's path, an exclamation mark and the table as the database spells it: asking
        // for "orders" where the table is "Orders" gives a text ending in "!Orders".
        return QDir(folder).filePath(QString::fromLatin1(kDatabaseFileName)) + u'!' + *name;
    }

    // A missing table gives nothing and FileNotFound, not a count of 0.
    std::optional<std::int64_t> count(const QString& folder, const QString& table) override
    {
        sqlite3* db = database(folder);
        const auto name = db ? tableName(db, table) : std::nullopt;
        if (!name)
            return std::nullopt;
        std::optional<std::int64_t> n;
        if (!run(db, "SELECT count(*) FROM " + quoted(*name), [&](sqlite3_stmt* s) { n = sqlite3_column_int64(s, 0); }))
            return std::nullopt;
        return n;
    }

    std::optional<QStringList> keys(const QString& folder, const QString& table) override
    {
        sqlite3* db = database(folder);
        const auto name = db ? tableName(db, table) : std::nullopt;
        if (!name)
            return std::nullopt;
        QStringList out;
        // Indexes that SQLite makes by itself for UNIQUE and PRIMARY KEY have no SQL text and are
        // left out. The comparison with tbl_name is case-sensitive, hence the spelling from
        // tableName().
        if (!run(db,
                 "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL AND tbl_name = " +
                     literal(*name) + " ORDER BY name",
                 [&](sqlite3_stmt* s) { out.append(text(s, 0)); }))
            return std::nullopt;
        return out;
    }

    // BEGIN IMMEDIATE takes the write lock at once, not at the first change, and waits for another
    // writer up to the busy timeout. Transactions do not nest, so a second lock() before unlock()
    // fails.
    bool lock(const QString& folder) override
    {
        sqlite3* db = database(folder);
        return db && exec(db, "BEGIN IMMEDIATE");
    }

    bool unlock(const QString& folder, Keep keep) override
    {
        sqlite3* db = database(folder);
        if (!db)
            return false;
        if (sqlite3_get_autocommit(db)) {  // an interrupted statement rolled everything back
            // With nothing to keep, work already undone is the wanted outcome; with Keep::Yes the
            // caller has to learn that its changes are gone.
            if (keep == Keep::No)
                return true;
            error_ = makeFileError(StoreFailure, QStringLiteral("the work was interrupted and undone"));
            return false;
        }
        // A failed COMMIT goes on to the ROLLBACK, so that the transaction does not stay open.
        // Past this point Keep::Yes therefore means failure and Keep::No success.
        if (keep == Keep::Yes && exec(db, "COMMIT"))
            return true;
        const FileError failed = error_;
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        error_ = failed;
        return keep == Keep::No;
    }

    // The key is not looked up first; a name that SQLite does not know comes back as its own
    // error.
    bool rebuildKey(const QString& folder, const QString& key) override
    {
        sqlite3* db = database(folder);
        return db && exec(db, "REINDEX " + quoted(key));
    }

    // REINDEX with a table's name rebuilds all its indexes, including the automatic ones that
    // keys() leaves out.
    bool rebuildKeys(const QString& folder, const QString& table) override
    {
        sqlite3* db = database(folder);
        const auto name = db ? tableName(db, table) : std::nullopt;
        return name && exec(db, "REINDEX " + quoted(*name));
    }

    // VACUUM cannot run inside a transaction, so this fails between lock() and unlock(). The
    // result of the checkpoint is not looked at, because the compaction itself is done by then.
    bool compact(const QString& folder) override
    {
        sqlite3* db = database(folder);
        if (!db || !exec(db, "VACUUM"))
            return false;
        // The rewritten pages lie in the log: give the file back its new size (readers
        // that still hold old pages may keep part of the log; the next checkpoint ends it).
        sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        return true;
    }

    // Joins two views of the table: what SQLite's integrity check reports, and how many rows can
    // really be read. Damage is a result, not a failure; nothing is returned only when the table
    // cannot be looked up or the work is seen to be interrupted.
    std::optional<TableCheck> check(const QString& folder, const QString& table) override
    {
        sqlite3* db = database(folder);
        const auto name = db ? tableName(db, table) : std::nullopt;
        if (!name)
            return std::nullopt;
        TableCheck found;
        const bool checked = run(db, "PRAGMA integrity_check(" + literal(*name) + ")", [&](sqlite3_stmt* s) {
            // A row may hold several lines; "ok" and the heading that names the database are not
            // problems.
            for (const QString& line : text(s, 0).split(u'\n', Qt::SkipEmptyParts))
                if (line != u"ok" && !line.startsWith(u"*** in database"))
                    found.problems.append(line);
        });
        if (!checked) {
            if (interrupted_)
                return std::nullopt;
            // A check that breaks off is itself a finding, and the rows are still scanned.
            found.problems.append(error_.text);
        }
        // Every row that reads, from both ends, in the order of the row ids: where a read
        // fails or an id is out of order, the damage begins. The rows between the last
        // one read well from the start and the last one read well from the end lie on
        // damaged pages.
        std::int64_t readable = 0;
        // With rows 1 to 10 and 4 to 6 unreadable, the forward scan reads 1, 2, 3 and stops at 3;
        // the backward one, limited to ids above 3, reads 10 down to 7. That makes 7 readable rows
        // and the pair {3, 7}, the damage lying between them. A scan that reads nothing gives 0.
        const auto scan = [&](bool backward, std::int64_t beyond) {
            std::optional<std::int64_t> last;
            bool broken = false;
            const std::string sql = "SELECT rowid FROM " + quoted(*name) +
                                    (backward ? " WHERE rowid > " + std::to_string(beyond) + " ORDER BY rowid DESC"
                                              : std::string(" ORDER BY rowid"));
            const bool read = run(db, sql, [&](sqlite3_stmt* s) {
                const std::int64_t id = sqlite3_column_int64(s, 0);
                // Ids must strictly rise going forward and fall going backward. For 5, 9, 7 the
                // scan breaks at 7, with 9 as the last good id and two rows counted; later rows
                // are passed over, since the order can no longer be relied on.
                if (broken || (last && (backward ? id >= *last : id <= *last)) || id <= beyond) {
                    broken = true;
                    return;
                }
                last = id;
                ++readable;
            });
            return std::pair{last.value_or(0), broken || !read};
        };
        const auto [fromStart, brokenForward] = scan(false, 0);
        // An interrupted scan ends just as a broken one does, so this is asked before damage is
        // concluded from it.
        if (interrupted_)
            return std::nullopt;
        if (brokenForward) {
            const auto [fromEnd, brokenBackward] = scan(true, fromStart);
            (void)brokenBackward;  // the damage was found from the start already
            found.unreadable = std::pair{fromStart, fromEnd};
        }
        found.readable = readable;
        // Read errors met on the way are part of the findings and must not show up in lastError().
        error_ = {};
        return found;
    }

    void interrupt() override
    {
        // sqlite3_interrupt() stops only the statements running now. The flag stays set until
        // resume(), and through checkInterrupt() it also stops later statements that run long
        // enough to reach the check.
        interrupted_ = true;
        const std::lock_guard lock(mutex_);
        for (auto& [folder, db] : databases_)
            sqlite3_interrupt(db);
    }
    void resume() override { interrupted_ = false; }

    const FileError& lastError() const override { return error_; }

private:
    static QString text(sqlite3_stmt* s, int i)
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)));
    }
    static std::string literal(const QString& value)
    {
        QString q = value;
        q.replace(u'\'', QStringLiteral("''"));
        return '\'' + q.toStdString() + '\'';
    }
    // Called by SQLite during a statement; a result other than 0 ends that statement with
    // SQLITE_INTERRUPT.
    static int checkInterrupt(void* self) { return static_cast<SqliteMaintenance*>(self)->interrupted_ ? 1 : 0; }

    // Returns false so that callers can write "rc == SQLITE_OK || fail(db, rc)". While interrupted
    // only the text is replaced; the rest of the error stays as sqliteError() made it.
    bool fail(sqlite3* db, int rc)
    {
        error_ = sqliteError(db, rc);
        if (interrupted_)
            error_.text = QStringLiteral("interrupted");
        return false;
    }
    bool exec(sqlite3* db, const std::string& sql)
    {
        error_ = {};
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        return rc == SQLITE_OK || fail(db, rc);
    }
    template <typename OnRow>
    bool run(sqlite3* db, const std::string& sql, OnRow&& onRow)
    {
        // Rows reach onRow as they are read, so some may have been handled before a failure. Most
        // callers then drop what they gathered; the scans in check() count on it.
        error_ = {};
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
        if (rc == SQLITE_OK) {
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
                onRow(stmt);
            rc = rc == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(db);
        }
        sqlite3_finalize(stmt);
        return rc == SQLITE_OK || fail(db, rc);
    }

    // The connection to the folder's database; nothing (FileNotFound) when there is none.
    sqlite3* database(const QString& folder)
    {
        error_ = {};
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        const QString path = QDir(canonical).filePath(QString::fromLatin1(kDatabaseFileName));
        // The canonical path is empty when the folder does not exist; without this test the path
        // would be taken relative to the current directory.
        if (canonical.isEmpty() || !QFileInfo(path).isFile()) {
            error_ = makeFileError(FileNotFound, QDir(folder).filePath(QString::fromLatin1(kDatabaseFileName)));
            return nullptr;
        }
        {
            // Held only for the lookup, not while opening, which may wait for a busy database:
            // interrupt() needs the same mutex.
            const std::lock_guard lock(mutex_);
            if (auto it = databases_.find(canonical); it != databases_.end())
                return it->second;
        }
        sqlite3* db = nullptr;
        // Without SQLITE_OPEN_CREATE, a file that vanished since the check above is an error and
        // not a new empty database.
        int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_extended_result_codes(db, 1);
        if (rc == SQLITE_OK)
            rc = sqlite3_busy_timeout(db, kBusyWaitMs);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db, (std::string("PRAGMA synchronous=") + kSynchronous).c_str(), nullptr, nullptr,
                              nullptr);
        // Touch the file: a file that is no database fails here, not halfway through.
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            fail(db, rc);
            sqlite3_close_v2(db);
            return nullptr;
        }
        // Installed after the opening statements, so an interrupt flag still set does not make the
        // opening fail. The handler keeps a pointer to this object, which closes the connection in
        // its destructor.
        sqlite3_progress_handler(db, kInterruptCheckSteps, &SqliteMaintenance::checkInterrupt, this);
        const std::lock_guard lock(mutex_);
        databases_.emplace(canonical, db);
        return db;
    }

    // The table's name as the database spells it; nothing (FileNotFound) when missing.
    std::optional<QString> tableName(sqlite3* db, const QString& table)
    {
        std::optional<QString> name;
        // NOCASE folds only the ASCII letters, as SQLite does for table names. A query without a
        // row leaves the name empty, which becomes FileNotFound below; a failed query keeps its
        // own error.
        if (!run(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = " + literal(table) +
                         " COLLATE NOCASE",
                 [&](sqlite3_stmt* s) { name = text(s, 0); }))
            return std::nullopt;
        if (!name)
            error_ = makeFileError(FileNotFound, QStringLiteral("no table %1").arg(table));
        return name;
    }

    std::mutex mutex_;  // databases_ (interrupt() comes from another thread)
    std::map<QString, sqlite3*> databases_;
    // Atomic because interrupt() may set it on one thread while the progress handler reads it on
    // the one that works.
    std::atomic<bool> interrupted_{false};
    FileError error_;
};

}  // namespace

// Opens no database yet, so it cannot report a missing or damaged one; that comes with the first
// call that names a folder.
std::unique_ptr<StoreMaintenance> openSqliteMaintenance()
{
    return std::make_unique<SqliteMaintenance>();
}

}  // namespace platform::data
