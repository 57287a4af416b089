// The SQLite store's tables: inspecting their structure and bringing it up to date.

#include "platform/data/sqliteconnection.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include <QFileInfo>
#include <QString>

namespace platform::data::sqlite {

namespace {

// A blob literal (the default of a sort-key column).
std::string blobLiteral(const QByteArray& bytes) { return "X'" + bytes.toHex().toUpper().toStdString() + "'"; }

// The declared SQL type of a column, used for new columns here and, through the writer's typeOf(),
// in a structure change. A value outside the enumeration falls through to INTEGER.
const char* typeName(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Integer: return "INTEGER";
    case ColumnKind::Text: return "TEXT";
    case ColumnKind::Real: return "REAL";
    }
    return "INTEGER";
}

// The SQL of one index exactly as the database keeps it (without the schema),
// so that a stored index can be compared with the one the definition asks for.
// A partial index leaves out the rows whose zero column is zero or blank.
std::string indexSql(const TableSpec& spec, const IndexSpec& index, const QString& name, bool unique,
                     int zeroColumn = -1)
{
    std::string sql = unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
    sql += quoted(name) + " ON " + quoted(spec.name) + " (";
    for (std::size_t i = 0; i < index.parts.size(); ++i) {
        const IndexPart& p = index.parts[i];
        if (i)
            sql += ", ";
        // partColumn() picks the column for the part, so what stands here may be a sort-key column
        // instead of the data column. Ascending parts get no keyword, and the text must stay
        // exactly so: any other spelling would make a stored index look different from the wanted
        // one.
        sql += partColumn(spec, p);
        if (p.descending)
            sql += " DESC";
    }
    sql += ")";
    // zeroColumn is a position in spec.columns, so 0 is a real column and -1 means that the index
    // covers all rows.
    if (zeroColumn >= 0) {
        const ColumnSpec& c = spec.columns[std::size_t(zeroColumn)];
        sql += " WHERE " + quoted(c.name) + " <> " + blankLiteral(c.kind);
    }
    return sql;
}

}  // namespace

// The indexes a table should have, by name, with the text that indexSql() builds for each. One
// definition can ask for two: a unique index "K" with uniqueUnlessZeroColumn = 2 yields a plain
// "K" over all rows and a unique "K_u" that leaves out the rows where column 2 is blank. The plain
// one is needed because SQLite cannot use a partial index to find the rows it leaves out, while a
// unique "K" would reject a second row with the same blank key.
std::map<QString, std::string> wantedIndexes(const TableSpec& spec)
{
    std::map<QString, std::string> out;
    for (const IndexSpec& ix : spec.indexes) {
        if (ix.unique && ix.uniqueUnlessZeroColumn >= 0) {
            out[ix.name] = indexSql(spec, ix, ix.name, false);
            const QString partial = ix.name + QStringLiteral("_u");
            out[partial] = indexSql(spec, ix, partial, true, ix.uniqueUnlessZeroColumn);
        } else {
            out[ix.name] = indexSql(spec, ix, ix.name, ix.unique);
        }
    }
    return out;
}

// Reads what the database holds for a table, without changing anything. A missing table is not an
// error: the result then has exists false and nothing else filled in. An empty optional means that
// a query which must succeed has failed. The two queries on the store's own zv_ tables may fail,
// and the error they leave is cleared.
std::optional<SqliteConnection::Inspection> SqliteConnection::inspect(const std::string& schema, const TableSpec& spec)
{
    Inspection found;
    const QByteArray name = spec.name.toUtf8();
    // Runs one statement to its end and calls onRow for each row. The statement is finalized
    // before the outcome is judged, so no reader stays open on the table between the queries.
    auto run = [&](const std::string& sql, auto&& onRow) -> bool {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr);
        if (rc != SQLITE_OK)
            return fail(rc);
        if (sqlite3_bind_parameter_count(stmt) > 0)
            sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            onRow(stmt);
        sqlite3_finalize(stmt);
        return rc == SQLITE_DONE || fail(rc);
    };
    auto text = [](sqlite3_stmt* s, int i) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)));
    };
    if (!run("SELECT count(*) FROM " + schema + ".sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE",
             [&](sqlite3_stmt* s) { found.exists = sqlite3_column_int(s, 0) > 0; }))
        return std::nullopt;
    // The queries below describe an existing table, so a missing one ends the inspection here with
    // version and columns at their defaults.
    if (!found.exists)
        return found;
    // A read-only database of an older program may lack the structure table: version 0.
    if (!run("SELECT version FROM " + schema + ".zv_structure WHERE name = ?",
             [&](sqlite3_stmt* s) { found.version = sqlite3_column_int(s, 0); }))
        error_ = {};
    // In a table_info row, field 1 is the column name and field 2 its declared type. Row id,
    // version and sort-key columns are listed too, so found.columns holds the table's real columns
    // and not just those of the definition. Names go in upper case, and lookups must convert
    // theirs likewise.
    if (!run("PRAGMA " + schema + ".table_info(" + quoted(spec.name) + ")",
             [&](sqlite3_stmt* s) {
                 found.columns.insert(text(s, 1).toUpper());
                 // An SQL type does not tell the number of places, hence -1. A type name that
                 // kindNamed() does not know counts as Integer.
                 found.declared[text(s, 1).toUpper()] = {kindNamed(text(s, 2)).value_or(ColumnKind::Integer), -1};
             }))
        return std::nullopt;
    // Databases of older programs do not record the formats.
    if (!run("SELECT col, kind, places FROM " + schema + ".zv_columns WHERE tbl = ?", [&](sqlite3_stmt* s) {
            // A kind name this program does not know is passed over, so such a column has a
            // declared format but no recorded one.
            if (const auto kind = kindNamed(text(s, 1)))
                found.recorded[text(s, 0).toUpper()] = {*kind, sqlite3_column_int(s, 2)};
        }))
        error_ = {};
    // Indexes that SQLite makes by itself for a constraint have no SQL text and are left out. The
    // remaining texts are kept word for word, ready to be compared with those of wantedIndexes().
    if (!run("SELECT name, sql FROM " + schema +
                 ".sqlite_master WHERE type = 'index' AND tbl_name = ? COLLATE NOCASE AND sql IS NOT NULL",
             [&](sqlite3_stmt* s) { found.indexes[text(s, 0)] = text(s, 1).toStdString(); }))
        return std::nullopt;
    return found;
}

// Inside a write transaction: creates the table or adds what an older structure
// lacks, rebuilds the keys that differ and records the structure version.
bool SqliteConnection::bringUpToDate(const std::string& schema, const TableSpec& spec)
{
    // The structure is inspected again although openTable() has just done so: that look came
    // before begin(), and another connection may have changed the table in between.
    const auto found = inspect(schema, spec);
    if (!found)
        return false;
    // The SQLite side of a structure change: PlanWriter asks for statements through its virtual
    // methods, and this class words them for SQLite and runs them on the connection. It refers to
    // the local inspection result and so must not outlive this call.
    struct Writer final : PlanWriter {
        SqliteConnection& c;
        Writer(SqliteConnection& c, const std::string& schema, const TableSpec& spec, const TableInspection& found)
            : PlanWriter(schema, spec, found), c(c)
        {
        }
        // Runs a statement once with the values `bindAll` binds (not kept prepared).
        bool runWith(const std::string& sql, const std::function<void(sqlite3_stmt*)>& bindAll)
        {
            sqlite3_stmt* stmt = nullptr;
            int rc = sqlite3_prepare_v2(c.db_, sql.c_str(), -1, &stmt, nullptr);
            if (rc == SQLITE_OK) {
                bindAll(stmt);
                // The error code is read before the statement is finalized. If preparing failed,
                // stmt is null and finalizing it does nothing.
                rc = sqlite3_step(stmt) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(c.db_);
            }
            sqlite3_finalize(stmt);
            return rc == SQLITE_OK || c.fail(rc);
        }
        bool exec(const std::string& sql) override { return c.exec(sql); }
        std::string typeOf(ColumnKind kind) const override { return typeName(kind); }
        std::string sortKeyType() const override { return "BLOB"; }
        std::string bytesLiteral(const QByteArray& bytes) const override { return blobLiteral(bytes); }
        std::string rowColumns() const override
        {
            // Row ids are never handed out twice: a record read for change and deleted
            // meanwhile must not be mistaken for a newer record that took its id.
            return "\"zv_row\" INTEGER PRIMARY KEY AUTOINCREMENT, \"zv_version\" INTEGER NOT NULL DEFAULT 1";
        }
        bool setInitial(const ColumnSpec& column) override
        {
            // There is no WHERE, so all existing rows receive the initial value. It is bound and
            // not written into the SQL, which spares quoting it.
            return runWith("UPDATE " + table + " SET " + quoted(column.name) + " = ?",
                           [&](sqlite3_stmt* stmt) { c.bind(stmt, 1, column.initial); });
        }
        bool convertColumn(int column, const ColumnFormat& from) override
        {
            // The found columns go along because the conversion has to know which sort-key columns
            // really exist in the table.
            return c.convertColumn(schema, spec, column, from, found.columns);
        }
        bool fillSortKeys(const ColumnSpec& column, const QString& keyColumn, Collation collation) override
        {
            // SQLite computes the keys itself by calling zv_sortkey, which openSqliteConnection()
            // registers on each connection. The second argument must agree with sortKeyFunction():
            // 1 gives the key without case, 0 the Slovenian one.
            return c.exec("UPDATE " + table + " SET " + quoted(keyColumn) + " = zv_sortkey(" + quoted(column.name) +
                          ", " + (collation == Collation::SlovenianNoCase ? "1" : "0") + ")");
        }
        bool makeIndex(const QString&, const std::string& sql) override
        {
            // "CREATE [UNIQUE ]INDEX " + name ...: put the schema before the name.
            const std::size_t at = sql.find(" INDEX ") + 7;
            // The text from wantedIndexes() has no schema, yet the index must go into the attached
            // database and not into the connection's main one. " INDEX " is 7 characters long: in
            // "CREATE UNIQUE INDEX " it starts at 13, so the schema goes in at 20. The first match
            // counts, so an index name containing the word does no harm.
            return c.exec(sql.substr(0, at) + schema + "." + sql.substr(at));
        }
        bool recordStructure() override
        {
            // max() keeps the recorded version from going back: if the table is at version 5 and a
            // definition of version 3 adds an index, 5 stays. The formats are recorded only after
            // this statement succeeds, and both belong to the caller's transaction.
            return runWith("INSERT INTO " + schema +
                               ".zv_structure (name, version) VALUES (?, ?) ON CONFLICT(name) DO UPDATE SET "
                               "version = max(version, excluded.version)",
                           [&](sqlite3_stmt* stmt) {
                               c.bind(stmt, 1, spec.name);
                               sqlite3_bind_int(stmt, 2, spec.version);
                           }) &&
                   c.recordFormats(schema, spec);
        }
    } writer(*this, schema, spec, *found);
    return writer.write(wantedIndexes(spec));
}

// Writes the kind and places of each column of the definition into zv_columns, where inspect()
// later finds them as the recorded formats. A column already listed is overwritten; entries for
// columns outside the definition stay as they are.
bool SqliteConnection::recordFormats(const std::string& schema, const TableSpec& spec)
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_,
                                ("INSERT INTO " + schema +
                                 ".zv_columns (tbl, col, kind, places) VALUES (?, ?, ?, ?) ON CONFLICT(tbl, col) DO "
                                 "UPDATE SET kind = excluded.kind, places = excluded.places")
                                    .c_str(),
                                -1, &stmt, nullptr);
    for (const ColumnSpec& c : spec.columns) {
        // This also catches a failed prepare, as rc is carried into the loop from there.
        if (rc != SQLITE_OK)
            break;
        bind(stmt, 1, spec.name);
        bind(stmt, 2, c.name);
        bind(stmt, 3, kindName(c.kind));
        sqlite3_bind_int(stmt, 4, c.places);
        rc = sqlite3_step(stmt) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db_);
        // A statement that has been stepped must be reset before new values can be bound for the
        // next column.
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_OK || fail(rc);
}

// Changes the stored values of one column to the definition's format. All values are read and
// converted before the table is touched, so the whole column is held in memory and a value that
// cannot be converted ends the call with the table unchanged. Later steps can fail halfway and
// rely on the caller's rollback. SQLite refuses to drop a column that an index uses, so the
// indexes on this column and its sort keys must be gone beforehand.
bool SqliteConnection::convertColumn(const std::string& schema, const TableSpec& spec, int column,
                                     const ColumnFormat& from, const std::set<QString>& columns)
{
    const ColumnSpec& c = spec.columns[std::size_t(column)];
    const ColumnFormat to{c.kind, c.places};
    const std::string table = schema + "." + quoted(spec.name);
    std::vector<std::pair<std::int64_t, StoredValue>> rows;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, ("SELECT \"zv_row\", " + quoted(c.name) + " FROM " + table).c_str(), -1, &stmt,
                                nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            // The parameter named column hides the method, hence this->. The value has to be read
            // by its old kind, since the stored data still has that format.
            const StoredValue stored = this->column(stmt, 1, from.kind);
            const auto converted = convertedValue(stored, from, to);
            if (!converted) {
                sqlite3_finalize(stmt);
                error_ = makeFileError(InvalidRecordDeclaration,
                                       QStringLiteral("table %1, column %2: the stored value \"%3\" (%4) cannot "
                                                      "become %5 without changing it")
                                           .arg(spec.name, c.name, storedText(stored), formatText(from),
                                                formatText(to)));
                return false;
            }
            rows.emplace_back(sqlite3_column_int64(stmt, 0), *converted);
        }
        rc = rc == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db_);
    }
    // The reading statement is closed before the table is altered; from here on the values come
    // from rows.
    sqlite3_finalize(stmt);
    if (rc != SQLITE_OK)
        return fail(rc);
    // Sort keys made from the old values are no longer valid, so their columns go and are not
    // carried over.
    for (Collation k : {Collation::Slovenian, Collation::SlovenianNoCase}) {
        const QString name = sortKeyColumn(c.name, k);
        if (columns.count(name.toUpper()) && !exec("ALTER TABLE " + table + " DROP COLUMN " + quoted(name)))
            return false;
    }
    // Another kind needs a column of another SQL type (its values order by it).
    const std::string old = quoted(QStringLiteral("zv_old_") + c.name);
    // The old column steps aside under another name, and a new one takes its place. SQLite adds a
    // NOT NULL column to a table only with a default that is not null, so the rows hold a blank
    // until the update below. The new column stands last in the table, which is why statements
    // must name their columns and not count on the table's order.
    if (from.kind != to.kind &&
        (!exec("ALTER TABLE " + table + " RENAME COLUMN " + quoted(c.name) + " TO " + old) ||
         !exec("ALTER TABLE " + table + " ADD COLUMN " + quoted(c.name) + " " + typeName(c.kind) +
               " NOT NULL DEFAULT " + blankLiteral(c.kind))))
        return false;
    rc = sqlite3_prepare_v2(db_, ("UPDATE " + table + " SET " + quoted(c.name) + " = ? WHERE \"zv_row\" = ?").c_str(),
                            -1, &stmt, nullptr);
    // Values return to their rows by zv_row. When the kind stays and only the places differ, this
    // overwrites the same column in place.
    for (const auto& [id, value] : rows) {
        if (rc != SQLITE_OK)
            break;
        bind(stmt, 1, value);
        sqlite3_bind_int64(stmt, 2, id);
        rc = sqlite3_step(stmt) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db_);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_OK)
        return fail(rc);
    // The old column is dropped last, after all values have been written. Without a change of kind
    // there is none to drop.
    return from.kind == to.kind || exec("ALTER TABLE " + table + " DROP COLUMN " + old);
}

namespace {

// A table known to the connection serves a new open only for the same structure: a
// connection used before (a kept one, or one that opened an older definition) brings a
// table of another structure up to date and knows it anew.
bool sameTable(const TableSpec& known, const TableSpec& wanted)
{
    // The counts are compared first because the loops below index both lists by the same position.
    if (known.name.compare(wanted.name, Qt::CaseInsensitive) != 0 || known.version != wanted.version ||
        known.columns.size() != wanted.columns.size() || known.indexes.size() != wanted.indexes.size())
        return false;
    for (std::size_t i = 0; i < known.columns.size(); ++i) {
        const ColumnSpec& a = known.columns[i];
        const ColumnSpec& b = wanted.columns[i];
        if (a.name.compare(b.name, Qt::CaseInsensitive) != 0 || a.kind != b.kind || a.places != b.places)
            return false;
    }
    // Indexes are compared by name and position, not by their parts. A definition that changes the
    // parts of an index under the same name must therefore also carry another version to count as
    // a different table here.
    for (std::size_t i = 0; i < known.indexes.size(); ++i)
        if (known.indexes[i].name.compare(wanted.indexes[i].name, Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

}  // namespace

// Opens a table and returns its position in tables_ as the handle, together with whether its
// database is read-only. It attaches the folder, reuses a matching known table, and otherwise
// inspects the stored structure, changes it in a transaction if needed and registers the table. On
// failure the result is empty and error_ tells why.
std::optional<OpenedTable> SqliteConnection::openTable(const QString& folder, const TableSpec& spec)
{
    error_ = {};
    if (inTransaction()) {
        // Inside a consistent read a table of a database in use can still be opened when
        // that needs no change: looking at its structure only reads.
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        // This path looks among the databases the connection already has and attaches none. The
        // folder is made canonical first, because the comparison is by plain text.
        const auto used = std::find_if(databases_.begin(), databases_.end(),
                                       [&](const Database& d) { return d.prepared && d.folder == canonical; });
        if (read_.begun() && !read_.inUnit() && used != databases_.end()) {
            for (std::size_t i = 0; i < tables_.size(); ++i)
                if (tables_[i].schema == used->schema && sameTable(tables_[i].spec, spec))
                    return OpenedTable{int(i), used->readOnly};
            auto found = inspect(used->schema, spec);
            if (!found)
                return std::nullopt;
            // A table that is missing, has another format or an older structure would need a
            // write, so it falls through to the error below.
            if (found->exists && changedFormats(*found, spec).empty() && upToDate(*found, spec))
                return registerTable(*used, spec, *found);
        }
        error_ = makeFileError(FileInUse, QStringLiteral("a table cannot be opened inside a transaction"));
        return std::nullopt;
    }
    const Database* db = attach(folder);
    if (!db)
        return std::nullopt;
    for (std::size_t i = 0; i < tables_.size(); ++i)
        if (tables_[i].schema == db->schema && sameTable(tables_[i].spec, spec))
            return OpenedTable{int(i), db->readOnly};

    auto found = inspect(db->schema, spec);
    if (!found)
        return std::nullopt;
    // Stored values are converted to another format only by a newer structure.
    if (found->exists) {
        const auto changed = changedFormats(*found, spec);
        // A format may change only in a writable database whose recorded version is lower than the
        // definition's. With version 4 recorded, a definition of version 4 that reads a column
        // differently is refused, while one of version 5 may convert it.
        if (!changed.empty() && (db->readOnly || found->version >= spec.version)) {
            const ColumnSpec& c = spec.columns[std::size_t(changed.front().first)];
            error_ = makeFileError(
                InvalidRecordDeclaration,
                QStringLiteral("table %1 in %2, column %3: the stored values are %4, the structure (version %5) reads "
                               "them as %6")
                    .arg(spec.name, db->folder, c.name, formatText(changed.front().second))
                    .arg(spec.version)
                    .arg(formatText({c.kind, c.places})));
            return std::nullopt;
        }
    }
    if (!upToDate(*found, spec)) {
        // A missing table would have to be created, which a read-only folder does not allow.
        if (db->readOnly && !found->exists) {
            error_ = makeFileError(AccessDenied, QStringLiteral("the data folder is read-only"));
            return std::nullopt;
        }
        if (db->readOnly) {
            // A read-only table of an older structure is still accepted if the sort-key columns
            // wanted by the definition are there. One that is missing can be neither added nor
            // filled, so the open is refused.
            for (const auto& [column, collation] : wantedSortKeys(spec))
                if (!found->columns.count(sortKeyColumn(spec.columns[std::size_t(column)].name, collation).toUpper())) {
                    error_ = makeFileError(AccessDenied,
                                           QStringLiteral("the data folder is read-only and table %1 has an older "
                                                          "structure that must first be brought up to date")
                                               .arg(spec.name));
                    return std::nullopt;
                }
        } else {
            // A structure change is a transaction of its own, also while a consistent
            // read waits for its first read (outside a transaction, so not yet begun).
            const ConsistentRead waiting = std::exchange(read_, ConsistentRead{});
            // From here until read_ is put back, begin(), commit() and rollback() work without the
            // waiting read. The restoring line is reached on success and failure alike, so no
            // return may be added in between.
            bool changed = begin();
            if (changed && !bringUpToDate(db->schema, spec)) {
                // The first error is saved over the rollback, which might replace it with one of
                // its own.
                const FileError failed = error_;
                rollback();
                error_ = failed;
                changed = false;
            }
            changed = changed && commit();
            read_ = waiting;
            if (!changed)
                return std::nullopt;
            // The earlier result describes the table before the change. registerTable() needs the
            // present columns, above all sort keys that have just been added.
            found = inspect(db->schema, spec);
            if (!found)
                return std::nullopt;
        }
    }
    return registerTable(*db, spec, *found);
}

// Adds a table to tables_ with the texts of its statements, which fixes the order in which values
// must be bound: version, data columns, sort keys, then the row id and, for the watched forms, the
// expected version. With columns A and B and one sort key, an update takes the version at 1, A and
// B at 2 and 3, the key at 4, the row id at 5 and the expected version at 6.
OpenedTable SqliteConnection::registerTable(const Database& db, const TableSpec& spec, const Inspection& found)
{
    Table t;
    t.schema = db.schema;
    t.spec = spec;
    t.qualified = db.schema + "." + quoted(spec.name);
    t.columns = "\"zv_row\", \"zv_version\"";
    // The position comes from pointer arithmetic, so db must be an element of databases_ itself
    // and not a copy.
    t.database = std::size_t(&db - databases_.data());
    std::string names, marks, sets;
    for (const ColumnSpec& c : spec.columns) {
        t.columns += ", " + quoted(c.name);
        names += ", " + quoted(c.name);
        marks += ", ?";
        sets += ", " + quoted(c.name) + " = ?";
    }
    // Every sort-key column of the table is kept, also those only another file
    // sharing the table indexes.
    for (std::size_t i = 0; i < spec.columns.size(); ++i) {
        // The order of t.sortKeys and of the placeholders arises in the same pass, and
        // bindSortKeys() follows it. Changing one without the other would put keys into the wrong
        // columns.
        for (Collation c : {Collation::Slovenian, Collation::SlovenianNoCase}) {
            const QString name = sortKeyColumn(spec.columns[i].name, c);
            if (!found.columns.count(name.toUpper()))
                continue;
            t.sortKeys.push_back({int(i), c});
            names += ", " + quoted(name);
            marks += ", ?";
            sets += ", " + quoted(name) + " = ?";
        }
    }
    t.insertSql = "INSERT INTO " + t.qualified + " (\"zv_version\"" + names + ") VALUES (?" + marks + ")";
    t.updateSql = "UPDATE " + t.qualified + " SET \"zv_version\" = ?" + sets + " WHERE \"zv_row\" = ?";
    // The watched forms also require the version that was read. If the row has been changed or
    // deleted since, the statement matches nothing and succeeds with no row changed.
    t.updateWatchedSql = t.updateSql + " AND \"zv_version\" = ?";
    t.readSql = "SELECT " + t.columns + " FROM " + t.qualified + " WHERE \"zv_row\" = ?";
    t.deleteSql = "DELETE FROM " + t.qualified + " WHERE \"zv_row\" = ?";
    t.deleteWatchedSql = t.deleteSql + " AND \"zv_version\" = ?";
    tables_.push_back(std::move(t));
    return OpenedTable{int(tables_.size()) - 1, db.readOnly};
}

}  // namespace platform::data::sqlite
