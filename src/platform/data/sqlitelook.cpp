// The SQLite store's look at a data folder's database, and the marks it keeps.

#include "platform/data/sqliteconnection.h"

#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include "platform/data/context.h"

namespace platform::data::sqlite {

// Gives an empty list when the folder has no database file and nothing at all when the file could
// not be read, with the reason in error_. Callers must keep the two apart: only the first means
// that there are no tables. Names that begin with "sqlite", in either case, are left out.
std::optional<QStringList> SqliteConnection::tablesIn(const QString& folder)
{
    error_ = {};
    const QString path = QDir(folder).filePath(QString::fromLatin1(kDatabaseFileName));
    if (!QFileInfo::exists(path))
        return QStringList();
    // A connection of its own, read-only: nothing is attached or created.
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_busy_timeout(db, kBusyWaitMs);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'",
                                -1, &stmt, nullptr);
    QStringList names;
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            names.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))));
        // Stepping ends with SQLITE_DONE on success, so it is turned into SQLITE_OK for the checks
        // below; another code means that the rows stopped early, and the names read so far are
        // dropped.
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    // The error is taken while the connection is still open, because its message belongs to the
    // connection.
    if (rc != SQLITE_OK)
        error_ = sqliteError(db, rc);
    // Both calls also run after a failure: SQLite can hand out a connection even when opening
    // fails, and it must be closed; finalizing a null statement does nothing.
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
    if (rc != SQLITE_OK)
        return std::nullopt;
    return names;
}

// Goes from the cheap questions to the dear ones: path length, existence, kind of file,
// permissions, and only then SQLite itself. Each failed question ends the look with its own state,
// so the later steps may rely on the earlier ones.
DatabaseLook SqliteConnection::lookAt(const QString& folder)
{
    using State = DatabaseLook::State;
    DatabaseLook look;
    const QString absolute = QFileInfo(folder).absoluteFilePath();
    look.path = QDir(absolute).filePath(QString::fromLatin1(kDatabaseFileName));
    look.folderPathLimit = databaseFolderPathLimit();
    // Fills in the look and returns a copy of it, so that a failed check is one return statement;
    // whatever was gathered before, such as the path and the tables, goes along.
    const auto fault = [&look](State state, const QString& detail) {
        look.state = state;
        look.detail = detail;
        return look;
    };
    // Measured in the bytes of the encoded name, not in characters: in UTF-8 an "é" counts as two.
    // A path exactly as long as the limit still passes.
    const qsizetype length = QFile::encodeName(absolute).size();
    if (length > look.folderPathLimit)
        return fault(State::PathTooLong, QStringLiteral("%1 bytes").arg(length));

    const QByteArray path = QFile::encodeName(look.path);
    const QByteArray folderPath = QFile::encodeName(absolute);
    const QFileInfo info(look.path);
    // No database yet. Only an existing folder that cannot be written is reported; otherwise, also
    // when the folder itself is missing, the look goes back with the state it started with and no
    // tables.
    if (!info.exists()) {
        if (QFileInfo(absolute).isDir() && ::access(folderPath.constData(), W_OK) != 0)
            return fault(State::ReadOnly, QStringLiteral("the folder cannot be written"));
        return look;
    }
    if (info.isDir())
        return fault(State::Folder, QStringLiteral("a folder, not a file"));
    if (::access(path.constData(), R_OK) != 0)
        return fault(State::NoPermission, QString::fromLocal8Bit(std::strerror(errno)));
    if (::access(path.constData(), W_OK) != 0)
        return fault(State::ReadOnly, QStringLiteral("the file cannot be written"));
    // SQLite creates its journal or log files beside the database, so a writable file in a folder
    // that cannot be written is not enough.
    if (::access(folderPath.constData(), W_OK) != 0)
        return fault(State::ReadOnly, QStringLiteral("its folder cannot be written"));

    // Attached to this connection for writing (it may be written, as just seen) but
    // only read, and kept attached: reading a database's schema is most of a look, and
    // the work that follows through this connection finds it read. (A connection that
    // may write takes the write-ahead log and index files away when it closes last.)
    const QString canonical = QFileInfo(absolute).canonicalFilePath();
    std::string schema;
    // Compared by canonical path, so that a folder reached through a symbolic link finds the
    // database already attached for it.
    for (const Database& d : databases_)
        if (d.folder == canonical)
            schema = d.schema;
    const bool attachedHere = schema.empty();
    int rc = SQLITE_OK;
    if (attachedHere) {
        // Named after the number of databases kept: with two in the list the new one becomes "f3".
        schema = "f" + std::to_string(databases_.size() + 1);
        rc = attachFile(schema, path);
    }
    QString failure;
    // Does nothing once rc holds an error, so the queries below can follow one another without
    // checks, and the first failure is the one reported.
    const auto run = [&](const std::string& sql, auto&& onRow) {
        if (rc != SQLITE_OK)
            return;
        sqlite3_stmt* stmt = nullptr;
        rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr);
        if (rc == SQLITE_OK)
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
                onRow(stmt);
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
        sqlite3_finalize(stmt);
    };
    const auto text = [](sqlite3_stmt* s, int i) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)));
    };
    // The names are collected before any table is queried, so the statement over the schema is
    // finished by the time the others run.
    QStringList all;
    run("SELECT name FROM " + schema + ".sqlite_master WHERE type = 'table'",
        [&](sqlite3_stmt* s) { all.append(text(s, 0)); });
    for (const QString& table : all) {
        if (isDataTable(table)) {
            look.tables.append(table);
            // One table with a record is enough to know.
            if (!look.holdsRecords)
                run("SELECT 1 FROM " + schema + "." + quoted(table) + " LIMIT 1",
                    [&](sqlite3_stmt*) { look.holdsRecords = true; });
        } else if (table.compare(QLatin1String(kMarksTable), Qt::CaseInsensitive) == 0) {
            run("SELECT name, value FROM " + schema + "." + kMarksTable,
                [&](sqlite3_stmt* s) { look.marks.emplace_back(text(s, 0), text(s, 1)); });
        }
    }
    // Copied now, because the DETACH below would replace the connection's message.
    if (rc != SQLITE_OK)
        failure = QString::fromUtf8(sqlite3_errmsg(db_));
    // Kept as attach() keeps a database, with the file it read, so that the connection can
    // be handed on to another context when it ends.
    Database kept{canonical, schema, sqlite3_db_readonly(db_, schema.c_str()) == 1};
    kept.privateWork = isPrivateWorkFolder(canonical);
    // Only a database attached by this look is added or detached; one that was attached before
    // stays as it is, even when reading it failed. sqlite3_db_filename() gives null for a schema
    // that is not attached, so there is no DETACH when attaching itself failed.
    if (attachedHere && rc == SQLITE_OK && fileIdentity(canonical, kept.device, kept.inode))
        databases_.push_back(kept);
    else if (attachedHere && sqlite3_db_filename(db_, schema.c_str()))
        sqlite3_exec(db_, ("DETACH DATABASE " + schema).c_str(), nullptr, nullptr, nullptr);
    // The low byte is the primary result code. An extended code such as SQLITE_BUSY_SNAPSHOT, 517,
    // gives 517 & 0xff = 5, which is SQLITE_BUSY.
    switch (rc & 0xff) {
    case SQLITE_OK: look.state = State::Usable; return look;
    case SQLITE_NOTADB: return fault(State::NotADatabase, failure);
    case SQLITE_CORRUPT: return fault(State::Damaged, failure);
    case SQLITE_PERM:
    case SQLITE_AUTH: return fault(State::NoPermission, failure);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        // Held by another program: nothing is known, so the folder is not taken for new.
        look.state = State::Usable;
        look.holdsRecords = true;
        look.detail = failure;
        return look;
    default: return fault(State::Damaged, failure);
    }
}

// Creates the marks table on first use, then inserts the mark or replaces its value. The primary
// key on the name is what ON CONFLICT(name) relies on: setting the same name twice leaves one row
// with the later value.
bool SqliteConnection::setMark(const QString& folder, const QString& name, const QString& value)
{
    error_ = {};
    const Database* d = attach(folder);
    if (!d)
        return false;
    if (!mayWrite(d->schema))
        return false;
    if (!exec("CREATE TABLE IF NOT EXISTS " + d->schema + "." + kMarksTable +
              " (name TEXT PRIMARY KEY, value TEXT NOT NULL)"))
        return false;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_,
                                ("INSERT INTO " + d->schema + "." + kMarksTable +
                                 " (name, value) VALUES (?, ?) ON CONFLICT(name) DO UPDATE SET value = excluded.value")
                                    .c_str(),
                                -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        bind(stmt, 1, name);
        bind(stmt, 2, value);
        // The statement returns no rows, so one step runs it whole, and anything but SQLITE_DONE
        // is a failure.
        rc = sqlite3_step(stmt) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db_);
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_OK || fail(rc);
}

// Returns nothing for a missing database, a failed attach, a missing marks table and an unknown
// name alike. A statement that fails here does not set error_, so a missing marks table is not
// reported as an error.
std::optional<QString> SqliteConnection::mark(const QString& folder, const QString& name)
{
    error_ = {};
    if (!QFileInfo::exists(QDir(folder).filePath(QString::fromLatin1(kDatabaseFileName))))
        return std::nullopt;
    const Database* d = attach(folder);
    if (!d)
        return std::nullopt;
    sqlite3_stmt* stmt = nullptr;
    std::optional<QString> value;
    int rc = sqlite3_prepare_v2(db_, ("SELECT value FROM " + d->schema + "." + kMarksTable + " WHERE name = ?").c_str(),
                                -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        bind(stmt, 1, name);
        if (sqlite3_step(stmt) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    }
    sqlite3_finalize(stmt);  // no marks table yet: no mark
    return value;
}

}  // namespace platform::data::sqlite
