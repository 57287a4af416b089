/*
 * Opens SQLite connections and moves values between statements and the program's rows. A
 * connection starts on an empty in-memory database with two SQL functions registered; factories
 * from pooledSqliteConnections() first try an idle connection and open a new one when none is fit.
 * Statements are prepared once per SQL text and kept, values and sort keys are bound to them by
 * position, and readRow() fills rows while reusing the strings they already hold. SQLite's result
 * codes are turned into the program's file errors in one place, which relies on extended codes
 * being switched on when the connection opens.
 */
#include "platform/data/sqlitestore.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include <QString>
#include <QStringView>

#include <sqlite3.h>
#include <sys/resource.h>

#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/sqliteconnection.h"

namespace platform::data {

FileError sqliteError(sqlite3* db, int rc)
{
    const QString detail = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    // The low byte of an extended code is its primary code: SQLITE_CONSTRAINT_UNIQUE is 2067, and
    // 2067 & 0xff is 19, SQLITE_CONSTRAINT. The full code is still needed below to tell a
    // duplicate key from other constraints.
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return makeFileError(FileInUse, detail);
    case SQLITE_CONSTRAINT:
        if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY)
            return makeFileError(DuplicateKey, detail);
        return makeFileError(StoreFailure, detail);
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return makeFileError(AccessDenied, detail);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return makeFileError(InvalidDataFile, detail);
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR: {
        // The system's own error number says more than SQLite's code, for example a full disk.
        // Without one, the general failure remains.
        const int err = db ? sqlite3_system_errno(db) : 0;
        return err ? fileErrorFromErrno(err, detail) : makeFileError(StoreFailure, detail);
    }
    default: return makeFileError(StoreFailure, detail);
    }
}

namespace sqlite {

namespace {

// Whether a text equals UTF-8 bytes; plain ASCII compares without decoding.
bool sameText(const QString& s, QUtf8StringView utf8)
{
    if (s.size() > utf8.size())  // a UTF-16 unit takes at least one byte
        return false;
    const QChar* units = s.constData();
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        // From the first byte outside ASCII, bytes and UTF-16 units no longer pair up, so the
        // whole comparison is left to Qt.
        if (byte >= 0x80)
            return QAnyStringView::compare(s, utf8) == 0;
        if (i == s.size() || units[i].unicode() != byte)
            return false;
    }
    return s.size() == utf8.size();
}

// Plain ASCII into the string's own storage, when it is not shared and large enough:
// rows read again into the same place need no new storage. False when it cannot.
bool assignAscii(QString& into, QUtf8StringView utf8)
{
    const qsizetype n = utf8.size();
    if (!into.isDetached() || into.capacity() < n)
        return false;
    // All bytes are checked before anything is written, so a refusal leaves the old string intact
    // for the caller's next attempt.
    for (qsizetype i = 0; i < n; ++i)
        if (static_cast<unsigned char>(utf8[i]) >= 0x80)
            return false;
    into.resize(n);
    char16_t* units = reinterpret_cast<char16_t*>(into.data());
    for (qsizetype i = 0; i < n; ++i)
        units[i] = static_cast<unsigned char>(utf8[i]);
    return true;
}

// zv_sortkey(text, nocase): the sort key of a text, for filling sort-key columns
// of existing rows in one statement.
void sortKeyFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    // The text is fetched before its length, because fetching may convert the value and so change
    // the byte count. An SQL NULL gives a null pointer with length 0 and is treated as an empty
    // text.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QString value = QString::fromUtf8(text, sqlite3_value_bytes(argv[0]));
    const QByteArray key =
        sortKeyOf(value, sqlite3_value_int(argv[1]) ? Collation::SlovenianNoCase : Collation::Slovenian);
    // SQLite must copy the key, since the array is gone when the function returns.
    sqlite3_result_blob(context, key.constData(), int(key.size()), SQLITE_TRANSIENT);
}

// zv_fold(text): the text case-folded as the program folds it (foldedCase), for the
// views' "contains".
void foldFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QByteArray folded = platform::foldedCase(QString::fromUtf8(text, sqlite3_value_bytes(argv[0]))).toUtf8();
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

}  // namespace

// Looks up a statement by its exact SQL text and prepares it at first use. The statement stays in
// statements_, so callers must not finalize it, and it comes back as it was last left, with no
// reset here. A failed prepare is not kept and returns null.
sqlite3_stmt* SqliteConnection::prepare(const std::string& sql)
{
    auto it = statements_.find(sql);
    if (it != statements_.end())
        return it->second;
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        fail(rc);
        return nullptr;
    }
    statements_.emplace(sql, stmt);
    return stmt;
}

// Binds a value by the type it holds; positions count from 1. Text is copied by SQLite because its
// UTF-8 form lives only in this call.
void SqliteConnection::bind(sqlite3_stmt* stmt, int at, const StoredValue& v)
{
    if (auto i = std::get_if<std::int64_t>(&v)) {
        sqlite3_bind_int64(stmt, at, *i);
    } else if (auto s = std::get_if<QString>(&v)) {
        const QByteArray utf8 = s->toUtf8();
        sqlite3_bind_text(stmt, at, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    } else {
        sqlite3_bind_double(stmt, at, std::get<double>(v));
    }
}

// Binds a value that is compared with an index part. Text under a Slovenian collation is stored
// for ordering as a key blob, so the value must become the same kind of key; numbers and binary
// text are bound as they are.
void SqliteConnection::bindPart(sqlite3_stmt* stmt, int at, const IndexPart& part, const StoredValue& v)
{
    const auto* text = std::get_if<QString>(&v);
    if (part.collation == Collation::Binary || !text) {
        bind(stmt, at, v);
        return;
    }
    const QByteArray key = sortKeyOf(*text, part.collation);
    sqlite3_bind_blob(stmt, at, key.constData(), int(key.size()), SQLITE_TRANSIENT);
}

// Binds the sort keys in the order of t.sortKeys and returns the next free position: starting at 4
// with two keys, it returns 6. If `only` is given, keys of other columns are skipped; it must be
// sorted, as it is searched by halving. A value that is not text gets the key of an empty text.
int SqliteConnection::bindSortKeys(sqlite3_stmt* stmt, int at, const Table& t, const std::vector<StoredValue>& values,
                                   const std::vector<int>* only)
{
    for (const SortKey& k : t.sortKeys) {
        if (only && !std::binary_search(only->begin(), only->end(), k.column))
            continue;
        const auto* text = std::get_if<QString>(&values[std::size_t(k.column)]);
        const QByteArray key = sortKeyOf(text ? QStringView(*text) : QStringView(), k.collation);
        sqlite3_bind_blob(stmt, at++, key.constData(), int(key.size()), SQLITE_TRANSIENT);
    }
    return at;
}

StoredValue SqliteConnection::column(sqlite3_stmt* stmt, int at, ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Integer: return std::int64_t{sqlite3_column_int64(stmt, at)};
    case ColumnKind::Real: return sqlite3_column_double(stmt, at);
    case ColumnKind::Text: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, at));
        return text ? QString::fromUtf8(text, sqlite3_column_bytes(stmt, at)) : QString();
    }
    }
    return std::int64_t{0};
}

Row SqliteConnection::rowFrom(sqlite3_stmt* stmt, const Table& t)
{
    Row row;
    readRow(stmt, t, row, nullptr);
    return row;
}

// Reads a row from result column `first` on: id, version, then the values. With no columns given,
// the values follow the definition; with {3, 5}, values[0] holds column 3 and values[1] column 5,
// and the statement must select them in that order. `before`, if given, must have the same layout,
// since it is indexed by the same positions.
void SqliteConnection::readRow(sqlite3_stmt* stmt, const Table& t, Row& row, const Row* before, int first,
                               const std::vector<int>& columns)
{
    row.id = sqlite3_column_int64(stmt, first);
    row.version = sqlite3_column_int64(stmt, first + 1);
    const std::size_t count = columns.empty() ? t.spec.columns.size() : columns.size();
    // Resizing keeps the values already there, which is what lets the text case below reuse their
    // storage.
    row.values.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const int at = int(i) + 2 + first;
        StoredValue& value = row.values[i];
        switch (t.spec.columns[columns.empty() ? i : std::size_t(columns[i])].kind) {
        case ColumnKind::Integer: value = std::int64_t{sqlite3_column_int64(stmt, at)}; break;
        case ColumnKind::Real: value = sqlite3_column_double(stmt, at); break;
        case ColumnKind::Text: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, at));
            const QUtf8StringView utf8(text, text ? sqlite3_column_bytes(stmt, at) : 0);
            // The cheapest way is tried first: leave an equal text alone, then overwrite its
            // storage, then share the string of the row before, and decode a new one last.
            QString* held = std::get_if<QString>(&value);
            if (held && sameText(*held, utf8))
                break;
            if (held && assignAscii(*held, utf8))
                break;
            const auto* same = before ? std::get_if<QString>(&before->values[i]) : nullptr;
            if (same && sameText(*same, utf8))
                value = *same;
            else
                value = utf8.toString();
            break;
        }
        }
    }
}

}  // namespace sqlite

int databaseFolderPathLimit()
{
    // SQLite keeps a database's journal beside it under the database's name followed
    // by "-journal" (its longest addition; "-wal" is shorter), and the whole name must
    // fit the system's longest path that SQLite takes, with its terminating zero.
    const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    const int longest = vfs ? vfs->mxPathname : 512;
    // With the fallback of 512, this takes off 1 for the terminating zero, 8 for "-journal" and 1
    // for the separator, leaving 502 less the length of the file name.
    return longest - 1 - int(std::strlen("-journal")) - 1 - int(std::strlen(kDatabaseFileName));
}

// The pool is shared by the returned factory and the connections it makes, so it lives as long as
// the factory does.
ConnectionFactory pooledSqliteConnections()
{
    auto pool = std::make_shared<sqlite::ConnectionPool>();
    return [pool](FileError* error) -> std::unique_ptr<StoreConnection> {
        for (;;) {
            std::unique_ptr<sqlite::SqliteConnection> kept;
            {
                // The lock covers just the removal from the list; the check of the connection's
                // files runs outside it and holds up no other thread.
                std::lock_guard lock(pool->mutex);
                if (pool->idle.empty())
                    break;
                kept = std::move(pool->idle.back());
                pool->idle.pop_back();
            }
            // A database file replaced while the connection waited: it closes.
            if (kept->reusable()) {
                if (error)
                    *error = {};
                return kept;
            }
            kept->dropPool();
        }
        auto made = openSqliteConnection(error);
        // The cast holds because openSqliteConnection() creates no other type of connection.
        if (made)
            static_cast<sqlite::SqliteConnection&>(*made).setPool(pool);
        return made;
    };
}

std::unique_ptr<StoreConnection> openSqliteConnection(FileError* error)
{
    static std::once_flag limits;
    std::call_once(limits, [] {
        sqlite3_soft_heap_limit64(std::int64_t{kStoreMemoryMiB} << 20);
        sqlite::directorysync::install();
        // Each window's connection holds a few files open (databases, logs): allow
        // several hundred windows, not the small default, as far as the system lets.
        constexpr rlim_t kFiles = 8192;
        rlimit files{};
        if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < kFiles) {
            // Only the soft limit is raised, and at most to the hard one: where the hard limit is
            // 4096, the result is 4096 and not 8192.
            files.rlim_cur = std::min(kFiles, files.rlim_max);
            setrlimit(RLIMIT_NOFILE, &files);
        }
    });
    sqlite3* db = nullptr;
    // A connection is used by one thread at a time (store.h): no lock around each call.
    int rc =
        sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "zv_sortkey", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                        &sqlite::sortKeyFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "zv_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                        &sqlite::foldFunction, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite can hand out a handle even when opening fails. The message is read from it first,
        // and then it is closed.
        if (error)
            *error = sqliteError(db, rc);
        sqlite3_close_v2(db);
        return nullptr;
    }
    // Without extended codes, a duplicate key would arrive as a plain SQLITE_CONSTRAINT and
    // sqliteError() would report it as a general failure.
    sqlite3_extended_result_codes(db, 1);
    return std::make_unique<sqlite::SqliteConnection>(db);
}

}  // namespace platform::data
