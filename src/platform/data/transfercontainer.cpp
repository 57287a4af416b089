/*
 * Writes and reads a small SQLite database that carries one data table and a one-row document
 * table. A writer fills a temporary file inside a single transaction: the constructor opens it,
 * add() inserts rows, and finish() builds the indexes, writes the document row, commits, closes
 * and syncs. The resulting PreparedContainer owns that temporary file until install() renames it
 * over the target or discard() removes it. readContainer() goes the other way and checks the file
 * in stages, from header bytes to row count, before it returns the contents. Both directions take
 * their table layout from containerColumns() and documentColumns(), so a change there alters what
 * is written and what is accepted.
 */
#include "platform/data/transfercontainer.h"

#include <atomic>
#include <cerrno>
#include <set>

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUrl>

#include "platform/data/storeformat.h"

namespace platform::data {

namespace {

using storeformat::quoted;

// While this is null, reachContainerStep() does nothing.
void (*g_containerHook)(const char*) = nullptr;

FileError containerError(int code, const QString& detail)
{
    return makeFileError(code, detail);
}

void setError(FileError* error, int code, const QString& detail)
{
    if (error)
        *error = containerError(code, detail);
}

// One SQLite connection, closed when dropped.
struct Db {
    // sqlite3_open_v2 fills this even when opening fails, so the handle can still give its message
    // and must still be closed. It stays null only when SQLite could not allocate the connection,
    // which is the case message() answers with its fixed text.
    sqlite3* db = nullptr;
    ~Db()
    {
        if (db)
            sqlite3_close_v2(db);
    }
    QString message() const { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory"); }
    bool exec(const std::string& sql) const
    {
        return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
};

// A prepared statement, finalized at the end of its scope. If preparing fails, `s` stays null and
// the object tests false; finalizing a null statement does nothing. Declare it after its Db so
// that it is destroyed first.
struct Statement {
    sqlite3_stmt* s = nullptr;
    Statement(sqlite3* db, const std::string& sql) { sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr); }
    ~Statement() { sqlite3_finalize(s); }
    explicit operator bool() const { return s != nullptr; }
};

// The declared type written into CREATE TABLE. readContainer() compares it with the type found in
// the file, so changing a name here makes existing containers unreadable.
const char* containerTypeName(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Integer: return "INTEGER";
    case ColumnKind::Text: return "TEXT";
    case ColumnKind::Real: return "REAL";
    }
    return "INTEGER";
}

// The columns of the data table: the definition's, then the sort keys of its
// Slovenian text key parts, as the folder's databases keep them (not those the folder
// keeps only to order a list by a text: the receiver makes them as it writes).
struct ContainerColumn {
    // The name goes into CREATE TABLE, and readContainer() expects it at the same position,
    // ignoring case.
    QString name;
    std::string type;
    int column = -1;  // the definition's column, or the text column of a sort key
    Collation collation = Collation::Binary;
};

// Entries below spec.columns.size() are the definition's own columns and the rest are sort keys;
// add() relies on that split. With 5 columns and 2 sort keys, entries 0 to 4 name themselves in
// `column`, while entries 5 and 6 name the text column their key is made from.
std::vector<ContainerColumn> containerColumns(const TableSpec& spec)
{
    std::vector<ContainerColumn> out;
    for (int i = 0; i < int(spec.columns.size()); ++i)
        out.push_back({spec.columns[std::size_t(i)].name, containerTypeName(spec.columns[std::size_t(i)].kind), i});
    for (const auto& [column, collation] : storeformat::indexSortKeys(spec))
        out.push_back(
            {storeformat::sortKeyColumn(spec.columns[std::size_t(column)].name, collation), "BLOB", column, collation});
    return out;
}

// The order is part of the format. finish() binds its six values by position, and readContainer()
// checks name and type by index and then reads the values in the same order, so a new column has
// to be added in all of these places.
const std::vector<std::pair<const char*, const char*>>& documentColumns()
{
    static const std::vector<std::pair<const char*, const char*>> columns{
        {"identity", "TEXT"},          {"id", "INTEGER"},        {"rows", "INTEGER"}, {"lines", "INTEGER"},
        {"format_version", "INTEGER"}, {"written_ms", "INTEGER"}};
    return columns;
}

// Flushes a file or a folder to disk. A folder can only be opened for reading, hence the two sets
// of flags; syncing it is what makes a rename inside it durable.
bool syncPath(const QString& path, bool folder)
{
    const int fd = ::open(QFile::encodeName(path).constData(), (folder ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The name sits in the target's own folder so that the later rename stays on one file system. For
// a target "a.db", process 4711 gets ".a.db.4711-0.tmp", then ".a.db.4711-1.tmp";
// removeStaleTemporaries() reads the process id back from this pattern, so the two must change
// together.
QString temporaryName(const QString& target)
{
    static std::atomic<int> counter{0};
    const QFileInfo info(target);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() +
           QStringLiteral(".%1-%2.tmp").arg(::getpid()).arg(counter.fetch_add(1));
}

// A database dropped in the middle of a transaction can leave its rollback journal beside it, so
// both names go. A name that does not exist is no error here.
void removeFile(const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

// Temporaries of `target` that a process no longer running left behind (killed while
// writing).
void removeStaleTemporaries(const QString& target)
{
    const QFileInfo info(target);
    const QString prefix = QStringLiteral(".") + info.fileName() + u'.';
    const QDir folder(info.absolutePath());
    // The names begin with a dot, so without QDir::Hidden the listing would not show them.
    for (const QString& name : folder.entryList({prefix + QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden)) {
        // For ".a.db.4711-0.tmp" the prefix is ".a.db.", what follows is "4711-0.tmp", and the
        // part before the first '-' is "4711".
        const QString pid = name.mid(prefix.size()).section(u'-', 0, 0);
        bool ok = false;
        const int n = pid.toInt(&ok);
        // Signal 0 sends nothing and only asks whether the process exists. ESRCH alone counts as
        // gone: a process of another user gives EPERM and its file stays. Zero and negative
        // numbers are left out because kill() takes them as process groups.
        if (ok && n > 0 && n != ::getpid() && ::kill(n, 0) != 0 && errno == ESRCH)
            removeFile(folder.filePath(name));
    }
}

// Column `i` of the row `st` stands on as UTF-8, every byte kept (a byte order mark
// too): false in `valid` when the bytes are not UTF-8, the bad ones then U+FFFD.
QString columnText(sqlite3_stmt* st, int i, QStringDecoder& decoder, bool& valid)
{
    // One decoder serves many texts, so an error in an earlier one must not carry over into this
    // one.
    decoder.resetState();
    // The decoding happens when the result is turned into a QString, so hasError() below has a
    // meaning only after this assignment.
    QString text = decoder.decode(
        QByteArrayView(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i)));
    valid = !decoder.hasError();
    return text;
}

}  // namespace

void setContainerHook(void (*hook)(const char* step))
{
    g_containerHook = hook;
}

void reachContainerStep(const char* step)
{
    if (g_containerHook)
        g_containerHook(step);
}

// --- writing ---------------------------------------------------------------------------------

PreparedContainer::~PreparedContainer()
{
    discard();
}

// The source's names are emptied, so just one object owns the temporary file and the moved-from
// one removes nothing when destroyed.
PreparedContainer::PreparedContainer(PreparedContainer&& other) noexcept
    : temporary_(std::exchange(other.temporary_, QString())), target_(std::exchange(other.target_, QString()))
{
}

PreparedContainer& PreparedContainer::operator=(PreparedContainer&& other) noexcept
{
    // Without this test a self-assignment would delete the object's own temporary file. Otherwise
    // the file held so far is removed before the other one is taken over.
    if (this != &other) {
        discard();
        temporary_ = std::exchange(other.temporary_, QString());
        target_ = std::exchange(other.target_, QString());
    }
    return *this;
}

void PreparedContainer::discard()
{
    // The name is cleared as it is passed on, so a second call, or the destructor after an
    // explicit call, finds nothing to do.
    if (!temporary_.isEmpty())
        removeFile(std::exchange(temporary_, QString()));
}

bool PreparedContainer::install(FileError* error)
{
    // Empty after a default construction, a move away, a discard() or an earlier install(): there
    // is no file to put in place.
    if (temporary_.isEmpty()) {
        setError(error, FileNotFound, target_);
        return false;
    }
    if (::rename(QFile::encodeName(temporary_).constData(), QFile::encodeName(target_).constData()) != 0) {
        // errno is read before discard(), whose file removals may overwrite it.
        if (error)
            *error = fileErrorFromErrno(errno, target_);
        discard();
        return false;
    }
    // The file now belongs to the target name, so from here on neither discard() nor the
    // destructor has anything to remove.
    temporary_.clear();
    // When this sync fails the rename has already happened: the result is false, yet the target
    // name already leads to the new file.
    if (!syncPath(QFileInfo(target_).absolutePath(), true)) {
        if (error)
            *error = fileErrorFromErrno(errno, target_);
        return false;
    }
    return true;
}

// Members are destroyed in reverse order, and that matters here: the destructor body finalizes
// `insert`, then `db` closes the connection, and only later does `prepared` remove the temporary
// file if it still owns one.
struct ContainerWriter::State {
    PreparedContainer prepared;
    TableSpec spec;
    std::vector<ContainerColumn> columns;
    Db db;
    // Prepared once by the constructor and reused by each add(); null after fail() or finish().
    sqlite3_stmt* insert = nullptr;
    std::int64_t rows = 0;
    std::vector<QByteArray> keys;  // the sort keys of the row being added
    FileError error;
    bool failed = false;
    bool finished = false;  // handed on: nothing more goes in

    ~State() { sqlite3_finalize(insert); }
    // Ends the writer for good: it keeps the reason, releases the statement and the connection,
    // then deletes the file. Callers pass the SQLite message as a QString made beforehand, because
    // the connection it comes from is closed here. It returns false so that a caller can return
    // its result directly.
    bool fail(const QString& detail)
    {
        error = containerError(StoreFailure, detail);
        failed = true;
        sqlite3_finalize(std::exchange(insert, nullptr));
        if (db.db)
            sqlite3_close_v2(std::exchange(db.db, nullptr));
        prepared.discard();
        return false;
    }
};

ContainerWriter::ContainerWriter(const QString& target, const TableSpec& spec) : state_(std::make_unique<State>())
{
    State& s = *state_;
    removeStaleTemporaries(target);
    // Set before the file is opened, so that fail() can remove whatever a later step leaves
    // behind.
    s.prepared = PreparedContainer(temporaryName(target), target);
    s.spec = spec;
    s.columns = containerColumns(spec);
    const QString path = s.prepared.temporary();
    // removeStaleTemporaries() passes over files bearing this process's own id, so a leftover from
    // an earlier process that had the same id is cleared here.
    removeFile(path);
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &s.db.db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE, nullptr) != SQLITE_OK) {
        s.fail(s.db.message());
        return;
    }
    std::string create = "CREATE TABLE " + quoted(spec.name) + " (";
    std::string insert = "INSERT INTO " + quoted(spec.name) + " VALUES (";
    // For an integer column A and a text column B this gives "A INTEGER NOT NULL, B TEXT NOT NULL"
    // with quoted names, and "?, ?" for the values.
    for (std::size_t i = 0; i < s.columns.size(); ++i) {
        create += (i ? ", " : "") + quoted(s.columns[i].name) + " " + s.columns[i].type + " NOT NULL";
        insert += i ? ", ?" : "?";
    }
    create += ")";
    insert += ")";
    if (!s.db.exec("PRAGMA journal_mode=DELETE") || !s.db.exec("PRAGMA synchronous=FULL") || !s.db.exec("BEGIN") ||
        !s.db.exec(create) || sqlite3_prepare_v2(s.db.db, insert.c_str(), -1, &s.insert, nullptr) != SQLITE_OK)
        s.fail(s.db.message());
}

ContainerWriter::~ContainerWriter() = default;

bool ContainerWriter::ok() const
{
    return !state_->failed;
}

const FileError& ContainerWriter::error() const
{
    return state_->error;
}

std::int64_t ContainerWriter::rows() const
{
    return state_->rows;
}

bool ContainerWriter::add(const std::vector<StoredValue>& row)
{
    State& s = *state_;
    // After a failure the first error is kept. After finish() the row is refused without marking
    // the writer as failed.
    if (s.failed || s.finished)
        return false;
    // A row of the wrong length fails the whole writer and removes its file; the row is not simply
    // skipped.
    if (row.size() != s.spec.columns.size())
        return s.fail(QStringLiteral("row of %1 values, %2 columns").arg(row.size()).arg(s.spec.columns.size()));
    sqlite3_stmt* st = s.insert;
    // SQLite refuses new bindings on a statement that has been stepped and not reset. Before the
    // first row this has no effect.
    sqlite3_reset(st);
    // Texts and keys are bound in place: `row` and the keys live until the step.
    s.keys.resize(s.columns.size() - s.spec.columns.size());
    for (std::size_t i = 0; i < s.columns.size(); ++i) {
        const int at = int(i) + 1;
        // For a sort key, `column` leads back to the text it is made from. With 3 columns and one
        // key on column 1, i = 3 takes row[1], fills keys[0] and binds parameter 4.
        const StoredValue& v = row[std::size_t(s.columns[i].column)];
        if (i >= s.spec.columns.size()) {
            const auto* text = std::get_if<QString>(&v);
            QByteArray& key = s.keys[i - s.spec.columns.size()];
            key = storeformat::sortKeyOf(text ? QStringView(*text) : QStringView(), s.columns[i].collation);
            sqlite3_bind_blob(st, at, key.constData(), int(key.size()), SQLITE_STATIC);
        } else if (const auto* n = std::get_if<std::int64_t>(&v)) {
            sqlite3_bind_int64(st, at, *n);
        } else if (const auto* t = std::get_if<QString>(&v)) {
            // A null pointer would bind SQL NULL, which the NOT NULL column refuses, so an empty
            // text gets the address of an empty literal. The length below is in bytes, two for
            // each UTF-16 unit.
            const void* utf16 = t->isEmpty() ? static_cast<const void*>(u"") : t->utf16();
            sqlite3_bind_text16(st, at, utf16, int(t->size() * 2), SQLITE_STATIC);
        } else {
            sqlite3_bind_double(st, at, std::get<double>(v));
        }
    }
    if (sqlite3_step(st) != SQLITE_DONE)
        return s.fail(s.db.message());
    ++s.rows;
    return true;
}

std::optional<PreparedContainer> ContainerWriter::finish(ContainerDocument document, FileError* error)
{
    State& s = *state_;
    // A writer that failed earlier reports its first error, not the detail given here.
    const auto failed = [&](const QString& detail) -> std::optional<PreparedContainer> {
        if (!s.failed)
            s.fail(detail);
        if (error)
            *error = s.error;
        return std::nullopt;
    };
    // A second call after success ends here too. It cannot harm the container handed out, because
    // the move left `prepared` without a file name.
    if (s.failed || s.finished)
        return failed(QStringLiteral("the container was not begun or is written already"));
    // An open statement would keep the connection alive past sqlite3_close_v2, so it is finalized
    // before the file is closed.
    sqlite3_finalize(std::exchange(s.insert, nullptr));
    // The keys after the rows: one sort each instead of a tree grown row by row.
    for (const IndexSpec& ix : s.spec.indexes) {
        // Duplicates under a unique key come to light here and not in add(), because the index is
        // built over the finished rows. A key with uniqueUnlessZeroColumn set gets a plain index,
        // so the container itself does not enforce its uniqueness.
        std::string sql =
            std::string(ix.unique && ix.uniqueUnlessZeroColumn < 0 ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
            quoted(ix.name) + " ON " + quoted(s.spec.name) + " (";
        for (std::size_t i = 0; i < ix.parts.size(); ++i)
            sql += (i ? ", " : "") + storeformat::partColumn(s.spec, ix.parts[i]) +
                   (ix.parts[i].descending ? " DESC" : "");
        if (!s.db.exec(sql + ")"))
            return failed(s.db.message());
    }
    std::string docCreate = std::string("CREATE TABLE ") + kContainerDocumentTable + " (";
    for (std::size_t i = 0; i < documentColumns().size(); ++i)
        docCreate +=
            std::string(i ? ", " : "") + documentColumns()[i].first + " " + documentColumns()[i].second + " NOT NULL";
    if (!s.db.exec(docCreate + ")"))
        return failed(s.db.message());
    {
        Statement st(s.db.db, std::string("INSERT INTO ") + kContainerDocumentTable + " VALUES (?, ?, ?, ?, ?, ?)");
        if (!st)
            return failed(s.db.message());
        const QByteArray identity = document.identity.toUtf8();
        sqlite3_bind_text(st.s, 1, identity.constData(), int(identity.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(st.s, 2, document.id);
        // The writer's own count is stored and document.rows is ignored; readContainer() compares
        // this number with the rows it finds.
        sqlite3_bind_int64(st.s, 3, s.rows);
        sqlite3_bind_int64(st.s, 4, document.lines);
        sqlite3_bind_int64(st.s, 5, document.formatVersion);
        sqlite3_bind_int64(st.s, 6, document.writtenMs);
        if (sqlite3_step(st.s) != SQLITE_DONE)
            return failed(s.db.message());
    }
    if (!s.db.exec("COMMIT"))
        return failed(s.db.message());
    // Closed before the sync and the later rename, so that no connection still has the file open
    // under its temporary name.
    if (sqlite3_close_v2(std::exchange(s.db.db, nullptr)) != SQLITE_OK)
        return failed(QStringLiteral("close"));
    if (!syncPath(s.prepared.temporary(), false))
        return failed(QStringLiteral("sync: ") + QString::fromLocal8Bit(strerror(errno)));
    s.finished = true;
    // The move takes the file name out of the state, so destroying the writer no longer deletes
    // the file.
    return std::move(s.prepared);
}

std::optional<PreparedContainer> prepareContainer(const QString& target, const TableSpec& spec,
                                                  const std::vector<std::vector<StoredValue>>& rows,
                                                  ContainerDocument document, FileError* error)
{
    // The result of each add() is needed only to stop early: finish() reports a failure of the
    // constructor or of any row.
    ContainerWriter writer(target, spec);
    for (const std::vector<StoredValue>& row : rows)
        if (!writer.add(row))
            break;
    return writer.finish(std::move(document), error);
}

// --- reading ---------------------------------------------------------------------------------

std::optional<ContainerContents> readContainer(const QString& path, const TableSpec& spec, FileError* error)
{
    // The file is there but is not an acceptable container: InvalidDataFile with the detail. A
    // missing or unopenable file gets its own code below.
    const auto refuse = [&](const QString& detail) -> std::optional<ContainerContents> {
        setError(error, InvalidDataFile, detail);
        return std::nullopt;
    };
    const QFileInfo info(path);
    if (!info.exists()) {
        setError(error, FileNotFound, path);
        return std::nullopt;
    }
    if (!info.isFile())
        return refuse(path);
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            setError(error, AccessDenied, path);
            return std::nullopt;
        }
        // The header is 15 characters and a closing zero byte. The explicit length 16 keeps that
        // zero in the comparison. A file shorter than 16 bytes fails here as well.
        if (f.read(16) != QByteArray("SQLite format 3\0", 16))
            return refuse(QStringLiteral("not a transfer file"));
    }
    // Immutable: reading takes no lock and makes no -wal, -shm or journal beside the
    // file, whatever journal mode the file names.
    Db db;
    // The options need a URI, so the path is encoded: a '?' or '#' in a file name would otherwise
    // end the path early.
    const QByteArray address =
        QUrl::fromLocalFile(info.absoluteFilePath()).toEncoded() + QByteArrayLiteral("?immutable=1");
    if (sqlite3_open_v2(address.constData(), &db.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK)
        return refuse(db.message());
    // Every read in one snapshot.
    if (!db.exec("BEGIN"))
        return refuse(db.message());
    {
        Statement st(db.db, "PRAGMA quick_check");
        // quick_check gives a single row "ok" for a sound database and otherwise rows describing
        // problems, so the first row decides.
        if (!st || sqlite3_step(st.s) != SQLITE_ROW ||
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0))) != u"ok")
            return refuse(QStringLiteral("damaged"));
    }
    // Nothing but the data table, the document table and the data table's indexes.
    {
        Statement st(db.db, "SELECT type, name, tbl_name FROM sqlite_master");
        if (!st)
            return refuse(db.message());
        std::set<QString> tables;
        int r;
        while ((r = sqlite3_step(st.s)) == SQLITE_ROW) {
            const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0)));
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.s, 1)));
            const QString table = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.s, 2)));
            // Views, triggers and further tables fall through to the refusal. Indexes pass if they
            // belong to the data table; their names and columns are not compared with the
            // definition.
            if (type == u"table" && (name == spec.name || name == QLatin1String(kContainerDocumentTable)))
                tables.insert(name);
            else if (type == u"index" && table == spec.name)
                continue;
            else
                return refuse(type + QLatin1Char(' ') + name);
        }
        if (r != SQLITE_DONE)
            return refuse(db.message());
        // The loop shows that nothing foreign is present, this that neither of the two tables is
        // missing.
        if (tables.size() != 2)
            return refuse(QStringLiteral("tables"));
    }
    // Collects name and declared type in table order, the type in upper case for the comparison. A
    // table that does not exist gives an empty list, not false, so callers compare the size as
    // well.
    const auto columnsOf = [&](const std::string& table, std::vector<std::pair<QString, QString>>& out) {
        Statement st(db.db, "PRAGMA table_info(" + quoted(QString::fromStdString(table)) + ")");
        if (!st)
            return false;
        while (sqlite3_step(st.s) == SQLITE_ROW)
            out.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.s, 1))),
                             QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.s, 2))).toUpper());
        return true;
    };
    const std::vector<ContainerColumn> columns = containerColumns(spec);
    {
        std::vector<std::pair<QString, QString>> found;
        if (!columnsOf(spec.name.toStdString(), found) || found.size() != columns.size())
            return refuse(QStringLiteral("columns of ") + spec.name);
        // The sort key columns are checked along with the definition's, although their values are
        // not read further down.
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (found[i].first.compare(columns[i].name, Qt::CaseInsensitive) != 0 ||
                found[i].second != QString::fromStdString(columns[i].type))
                return refuse(QStringLiteral("column ") + found[i].first);
    }
    {
        std::vector<std::pair<QString, QString>> found;
        if (!columnsOf(kContainerDocumentTable, found) || found.size() != documentColumns().size())
            return refuse(QStringLiteral("document table"));
        for (std::size_t i = 0; i < found.size(); ++i)
            if (found[i].first != QLatin1String(documentColumns()[i].first) ||
                found[i].second != QLatin1String(documentColumns()[i].second))
                return refuse(QStringLiteral("document table"));
    }
    // The decoder below is stateless, so a text that breaks off within a character counts as an
    // error, and its BOM flag keeps a leading byte order mark as part of the text.
    ContainerContents out;
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    {
        Statement st(db.db, std::string("SELECT identity, id, rows, lines, format_version, written_ms FROM ") +
                                kContainerDocumentTable);
        if (!st || sqlite3_step(st.s) != SQLITE_ROW)
            return refuse(QStringLiteral("no document"));
        if (sqlite3_column_type(st.s, 0) != SQLITE_TEXT)
            return refuse(QStringLiteral("document"));
        // SQLite can hold a text in a column declared INTEGER, and reading it as a number would
        // quietly convert it, so the stored type is checked first.
        for (int i = 1; i < 6; ++i)
            if (sqlite3_column_type(st.s, i) != SQLITE_INTEGER)
                return refuse(QStringLiteral("document"));
        bool valid = false;
        out.document.identity = columnText(st.s, 0, decoder, valid);
        if (!valid)
            return refuse(QStringLiteral("document"));
        out.document.id = sqlite3_column_int64(st.s, 1);
        out.document.rows = sqlite3_column_int64(st.s, 2);
        out.document.lines = sqlite3_column_int64(st.s, 3);
        out.document.formatVersion = int(sqlite3_column_int64(st.s, 4));
        out.document.writtenMs = sqlite3_column_int64(st.s, 5);
        // A second row would make it unclear which document the file carries.
        if (sqlite3_step(st.s) != SQLITE_DONE)
            return refuse(QStringLiteral("more than one document"));
        if (out.document.formatVersion != kContainerFormatVersion)
            return refuse(QStringLiteral("format version %1").arg(out.document.formatVersion));
    }
    {
        std::string sql = "SELECT ";
        for (std::size_t i = 0; i < spec.columns.size(); ++i)
            sql += (i ? ", " : "") + quoted(spec.columns[i].name);
        // The writer inserts into a new table, so row id order is the order of its add() calls.
        Statement st(db.db, sql + " FROM " + quoted(spec.name) + " ORDER BY rowid");
        if (!st)
            return refuse(db.message());
        int r;
        while ((r = sqlite3_step(st.s)) == SQLITE_ROW) {
            std::vector<StoredValue> row;
            row.reserve(spec.columns.size());
            for (int i = 0; i < int(spec.columns.size()); ++i) {
                // Asked before the value is read, because reading a value as another type may
                // convert it and change the answer.
                const int type = sqlite3_column_type(st.s, i);
                switch (spec.columns[std::size_t(i)].kind) {
                case ColumnKind::Integer:
                    if (type != SQLITE_INTEGER)
                        return refuse(QStringLiteral("value of ") + spec.columns[std::size_t(i)].name);
                    row.emplace_back(std::int64_t{sqlite3_column_int64(st.s, i)});
                    break;
                case ColumnKind::Text: {
                    if (type != SQLITE_TEXT)
                        return refuse(QStringLiteral("value of ") + spec.columns[std::size_t(i)].name);
                    bool valid = false;
                    row.emplace_back(columnText(st.s, i, decoder, valid));
                    // The current row is not in out.rows yet, so the size is its index: while the
                    // third row is read it is 2. Such a text does not refuse the file; the caller
                    // has to look at notUtf8.
                    if (!valid)
                        out.notUtf8.push_back({out.rows.size(), i});
                    break;
                }
                case ColumnKind::Real:
                    // Whole numbers stored as integers are accepted too and are read as a double.
                    if (type != SQLITE_FLOAT && type != SQLITE_INTEGER)
                        return refuse(QStringLiteral("value of ") + spec.columns[std::size_t(i)].name);
                    row.emplace_back(sqlite3_column_double(st.s, i));
                    break;
                }
            }
            out.rows.push_back(std::move(row));
        }
        // The loop also ends on a read error; without this check the rows read so far would pass
        // for the whole table.
        if (r != SQLITE_DONE)
            return refuse(db.message());
    }
    db.exec("COMMIT");
    // Catches a data table that is sound in itself but holds more or fewer rows than the writer
    // recorded.
    if (std::int64_t(out.rows.size()) != out.document.rows)
        return refuse(QStringLiteral("%1 rows, %2 named").arg(out.rows.size()).arg(out.document.rows));
    return out;
}

}  // namespace platform::data
