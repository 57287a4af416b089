// The server store's schemas and tables: inspecting their structure and bringing it up to
// date.

#include "platform/data/pgconnection.h"

#include <map>
#include <optional>
#include <set>
#include <string>

#include <QFileInfo>
#include <QString>

namespace platform::data::pg {

namespace {

// Text takes the "C" collation, so comparing and sorting go by bytes and do not change with the
// locale of the database. The collation is not part of what format_type reports: such a column
// comes back to inspect as plain "text", which is the word it looks for there.
const char* serverTypeName(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Integer: return "bigint";
    case ColumnKind::Text: return "text COLLATE \"C\"";
    case ColumnKind::Real: return "double precision";
    }
    return "bigint";
}

}  // namespace

// Hex digits hold neither quotes nor backslashes, so the literal needs no escaping: the bytes 01
// FF become decode('01ff', 'hex').
std::string byteaLiteral(const QByteArray& bytes) { return "decode('" + bytes.toHex().toStdString() + "', 'hex')"; }

// Maps each index name to the statement that makes it. makeIndex records this very text in
// zv_indexes and inspect reads it back, so even a change of spacing here yields a text that
// differs from the one recorded for an existing index.
std::map<QString, std::string> wantedIndexes(const std::string& schema, const TableSpec& spec)
{
    // A zeroColumn of -1 means an index over every row; otherwise it is a position in spec.columns
    // and the index becomes partial.
    auto sqlOf = [&](const IndexSpec& index, const QString& name, bool unique, int zeroColumn) {
        std::string sql = unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
        sql += quoted(name) + " ON " + schema + "." + quoted(spec.name) + " (";
        // Every part leaves a trailing ", ". With parts a and b the list ends "a, b, ": the unique
        // form overwrites those two characters with ")", giving "a, b)", while the plain form uses
        // the comma to append the row id. A unique index must not contain the row id, or no two
        // rows could ever clash.
        for (const IndexPart& p : index.parts)
            sql += partColumn(spec, p) + (p.descending ? " DESC" : "") + ", ";
        // Rows with equal parts follow in row-id order, as the keyset steps read them.
        if (unique)
            sql.replace(sql.size() - 2, 2, ")");
        else
            sql += "\"zv_row\")";
        // Rows whose column holds the blank value stay outside the partial index, so any number of
        // them may share the same key.
        if (zeroColumn >= 0) {
            const ColumnSpec& c = spec.columns[std::size_t(zeroColumn)];
            sql += " WHERE " + quoted(c.name) + " <> " + blankLiteral(c.kind);
        }
        return sql;
    };
    std::map<QString, std::string> out;
    for (const IndexSpec& ix : spec.indexes) {
        // Uniqueness with an exception takes two indexes. An index NR becomes a plain NR over all
        // rows, which can serve any read, and a unique NR_u that only guards against duplicates;
        // the server cannot use a partial index for a query that does not imply its condition.
        if (ix.unique && ix.uniqueUnlessZeroColumn >= 0) {
            out[ix.name] = sqlOf(ix, ix.name, false, -1);
            const QString partial = ix.name + QStringLiteral("_u");
            out[partial] = sqlOf(ix, partial, true, ix.uniqueUnlessZeroColumn);
        } else {
            out[ix.name] = sqlOf(ix, ix.name, ix.unique, -1);
        }
    }
    return out;
}

// Returns the quoted name for use in SQL text and hands out the bare one through name, for queries
// that compare it with the catalogue as a parameter. An empty result means failure, with error_
// set.
std::string ServerConnection::schemaOf(const QString& folder, QString* name)
{
    // A name that leads nowhere makes no schema of its own, as it makes no database.
    if (!QFileInfo(folder).isDir()) {
        error_ = makeFileError(PathNotFound, folder);
        return {};
    }
    const QString schema = serverSchemaName(settings_.root, folder);
    if (schema.isEmpty()) {
        error_ = makeFileError(PathNotFound, QStringLiteral("the folder %1 lies outside the root %2 of the data on %3")
                                                 .arg(folder, settings_.root, server_));
        return {};
    }
    // The bare name is written only on success; a caller that needs just the SQL form may pass
    // null.
    if (name)
        *name = schema;
    return quoted(schema);
}

// Takes the bare name, since nspname holds it without quotes. False stands for a missing schema
// and for a failed query alike.
bool ServerConnection::schemaExists(const QString& name)
{
    Params p;
    p.addText(name);
    Result r = run("SELECT 1 FROM pg_namespace WHERE nspname = $1", p);
    return r && pq().PQntuples(r.get()) > 0;
}

// Must run inside a transaction: the server holds the lock until commit or rollback, and there is
// no separate unlock. The lock is on a hash of the name, so two schemas whose hashes meet merely
// wait for each other.
bool ServerConnection::lockSchema(const QString& name)
{
    Params p;
    p.addText(QStringLiteral("zadaver structure ") + name);
    return bool(run("SELECT pg_advisory_xact_lock(hashtextextended($1, 0))", p));
}

// Needs the lock from lockSchema, because CREATE ... IF NOT EXISTS can still fail when two
// sessions make the same object at once. The order counts too: the schema comes first, and the
// sequence must exist before any data table, whose zv_version default names it.
bool ServerConnection::prepareSchema(const std::string& schema)
{
    if (preparedSchemas_.count(schema))
        return true;
    // Row versions of every table of the schema come from one sequence: a version is
    // never handed out twice, not even after a rollback.
    const bool made = exec("CREATE SCHEMA IF NOT EXISTS " + schema) &&
                      exec("CREATE SEQUENCE IF NOT EXISTS " + schema + ".zv_versions") &&
                      exec("CREATE TABLE IF NOT EXISTS " + schema +
                           ".zv_structure (name text COLLATE \"C\" PRIMARY KEY, version integer NOT NULL)") &&
                      exec("CREATE TABLE IF NOT EXISTS " + schema +
                           ".zv_columns (tbl text COLLATE \"C\" NOT NULL, col text COLLATE \"C\" NOT NULL, kind text "
                           "NOT NULL, places integer NOT NULL, PRIMARY KEY (tbl, col))") &&
                      exec("CREATE TABLE IF NOT EXISTS " + schema +
                           ".zv_indexes (name text COLLATE \"C\" PRIMARY KEY, tbl text COLLATE \"C\" NOT NULL, sql text "
                           "NOT NULL)") &&
                      exec("CREATE TABLE IF NOT EXISTS " + schema + "." + kMarksTable +
                           " (name text COLLATE \"C\" PRIMARY KEY, value text NOT NULL)");
    // The schema is not entered in preparedSchemas_ here. The transaction may yet roll back and
    // take these objects with it, so openTable enters it after the commit.
    return made;
}

// An empty optional means a query failed; a result with exists false means the table is not there.
// What the server itself declares and what the zv_ tables recorded are kept apart, since the
// server's types cannot tell the number of places.
std::optional<ServerConnection::Inspection> ServerConnection::inspect(const QString& schemaName,
                                                                      const std::string& schema, const TableSpec& spec)
{
    Inspection found;
    Params names;
    names.addText(schemaName);
    names.addText(spec.name);
    Result r = run("SELECT a.attname, format_type(a.atttypid, a.atttypmod) FROM pg_attribute a JOIN pg_class c ON "
                   "c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = $1 AND "
                   "c.relname = $2 AND c.relkind IN ('r', 'p') AND a.attnum > 0 AND NOT a.attisdropped",
                   names, false);
    if (!r)
        return std::nullopt;
    // The catalogue keeps dropped columns and lists system columns under negative numbers; the
    // query leaves both out. A table without a single column of its own would therefore count as
    // missing, but zv_row is always there in tables made by rowColumns.
    for (int i = 0; i < pq().PQntuples(r.get()); ++i) {
        // Column names are kept in upper case, so every look-up in these sets has to use toUpper()
        // as well.
        const QString column = toText(r.get(), i, 0).toUpper();
        const QString type = toText(r.get(), i, 1);
        found.exists = true;
        found.columns.insert(column);
        // Any type other than these two counts as Integer, the bytea of the sort-key columns
        // included.
        const ColumnKind kind = type == QLatin1String("text")              ? ColumnKind::Text
                                : type == QLatin1String("double precision") ? ColumnKind::Real
                                                                            : ColumnKind::Integer;
        // -1 says that the places are unknown from the declaration alone.
        found.declared[column] = {kind, -1};
    }
    // Leaves before the zv_ tables are read: a schema that lacks the table may lack them too.
    if (!found.exists)
        return found;
    Params table;
    table.addText(spec.name);
    r = run("SELECT version FROM " + schema + ".zv_structure WHERE name = $1", table);
    if (!r)
        return std::nullopt;
    // Without a row in zv_structure the version stays as Inspection initialises it.
    if (pq().PQntuples(r.get()) > 0)
        found.version = int(toInt(r.get(), 0, 0));
    r = run("SELECT col, kind, places FROM " + schema + ".zv_columns WHERE tbl = $1", table);
    if (!r)
        return std::nullopt;
    // A kind that kindNamed does not know is passed over, so that column appears in declared but
    // not in recorded.
    for (int i = 0; i < pq().PQntuples(r.get()); ++i)
        if (const auto kind = kindNamed(toText(r.get(), i, 1)))
            found.recorded[toText(r.get(), i, 0).toUpper()] = {*kind, int(toInt(r.get(), i, 2))};
    // The indexes the server has, with the SQL they were made by.
    r = run("SELECT ic.relname, coalesce(z.sql, '') FROM pg_index x JOIN pg_class ic ON ic.oid = x.indexrelid JOIN "
            "pg_class c ON c.oid = x.indrelid JOIN pg_namespace n ON n.oid = c.relnamespace LEFT JOIN " +
                schema + ".zv_indexes z ON z.name = ic.relname WHERE n.nspname = $1 AND c.relname = $2 AND NOT "
                         "x.indisprimary",
            names, false);
    if (!r)
        return std::nullopt;
    // An index with no entry in zv_indexes still appears, with an empty text, thanks to the left
    // join. The primary key is left out because it comes with the table and not from
    // wantedIndexes.
    for (int i = 0; i < pq().PQntuples(r.get()); ++i)
        found.indexes[toText(r.get(), i, 0)] = toText(r.get(), i, 1).toStdString();
    return found;
}

// The keys are computed in the program by sortKeyOf and stored as bytes, one update for each row.
// zv_version is left alone, so filling keys does not make a row look changed to someone who
// watches its version.
bool ServerConnection::fillSortKeys(const std::string& table, const ColumnSpec& column, const QString& keyColumn,
                                    Collation c)
{
    Result rows = run("SELECT \"zv_row\", " + quoted(column.name) + " FROM " + table, {}, false);
    if (!rows)
        return false;
    const std::string sql = "UPDATE " + table + " SET " + quoted(keyColumn) + " = $1 WHERE \"zv_row\" = $2";
    for (int i = 0; i < pq().PQntuples(rows.get()); ++i) {
        Params p;
        p.addBytes(sortKeyOf(toText(rows.get(), i, 1), c));
        p.addInt(toInt(rows.get(), i, 0));
        if (!run(sql, p))
            return false;
    }
    return true;
}

// Works in two passes: every value is converted in memory first, and only then is the table
// touched. A value that cannot be converted thus stops the work before the first ALTER. The names
// in columns must be in upper case, as inspect delivers them.
bool ServerConnection::convertColumn(const std::string& schema, const TableSpec& spec, int column,
                                     const ColumnFormat& from, const std::set<QString>& columns)
{
    const ColumnSpec& c = spec.columns[std::size_t(column)];
    const ColumnFormat to{c.kind, c.places};
    const std::string table = schema + "." + quoted(spec.name);
    Result rows = run("SELECT \"zv_row\", " + quoted(c.name) + " FROM " + table, {}, false);
    if (!rows)
        return false;
    // Holds the whole column by row id, because a change of kind drops the column and its values
    // with it.
    std::vector<std::pair<std::int64_t, StoredValue>> converted;
    for (int i = 0; i < pq().PQntuples(rows.get()); ++i) {
        StoredValue stored;
        if (from.kind == ColumnKind::Text)
            stored = toText(rows.get(), i, 1);
        else if (from.kind == ColumnKind::Integer)
            stored = toInt(rows.get(), i, 1);
        else
            stored = QByteArray(pq().PQgetvalue(rows.get(), i, 1)).toDouble();
        const auto value = convertedValue(stored, from, to);
        if (!value) {
            error_ = makeFileError(InvalidRecordDeclaration,
                                   QStringLiteral("table %1, column %2: the stored value \"%3\" (%4) cannot become %5 "
                                                  "without changing it")
                                       .arg(spec.name, c.name, storedText(stored), formatText(from), formatText(to)));
            return false;
        }
        converted.emplace_back(toInt(rows.get(), i, 0), *value);
    }
    // These keys were computed from the old values and no longer fit. The server also drops the
    // indexes that use a dropped column.
    for (Collation k : {Collation::Slovenian, Collation::SlovenianNoCase}) {
        const QString name = sortKeyColumn(c.name, k);
        if (columns.count(name.toUpper()) && !exec("ALTER TABLE " + table + " DROP COLUMN " + quoted(name)))
            return false;
    }
    // When only the places differ, say 2 before and 4 now, the type is the same and the column
    // stays; its values are just rewritten below. The default lets NOT NULL hold for rows already
    // present until the updates fill them. A column added again moves to the end of the table, so
    // statements must name columns and not count on their position.
    if (from.kind != to.kind && (!exec("ALTER TABLE " + table + " DROP COLUMN " + quoted(c.name)) ||
                                 !exec("ALTER TABLE " + table + " ADD COLUMN " + quoted(c.name) + " " +
                                       serverTypeName(c.kind) + " NOT NULL DEFAULT " + blankLiteral(c.kind))))
        return false;
    const std::string sql = "UPDATE " + table + " SET " + quoted(c.name) + " = $1 WHERE \"zv_row\" = $2";
    for (const auto& [id, value] : converted) {
        Params p;
        p.add(value);
        p.addInt(id);
        if (!run(sql, p))
            return false;
    }
    return true;
}

// Inside a write transaction: creates the table or adds what an older structure
// lacks, rebuilds the keys that differ and records the structure version.
bool ServerConnection::bringUpToDate(const QString& schemaName, const std::string& schema, const TableSpec& spec)
{
    // Inspected anew under the lock: another session may have changed the table since openTable
    // looked at it.
    const auto found = inspect(schemaName, schema, spec);
    if (!found)
        return false;
    // Supplies PlanWriter with what is particular to the server: type names, literals and the
    // running of statements on this connection. It keeps references only, so found must outlive
    // the call to write().
    struct Writer final : PlanWriter {
        ServerConnection& c;
        Writer(ServerConnection& c, const std::string& schema, const TableSpec& spec, const TableInspection& found)
            : PlanWriter(schema, spec, found), c(c)
        {
        }
        bool exec(const std::string& sql) override { return c.exec(sql); }
        std::string typeOf(ColumnKind kind) const override { return serverTypeName(kind); }
        std::string sortKeyType() const override { return "bytea"; }
        std::string bytesLiteral(const QByteArray& bytes) const override { return byteaLiteral(bytes); }
        // The schema is already in double quotes, which nextval reads inside its string argument;
        // only single quotes have to be doubled. A schema "o'k" gives
        // nextval('"o''k".zv_versions').
        std::string rowColumns() const override
        {
            // Row ids are never handed out twice: a record read for change and deleted
            // meanwhile must not be mistaken for a newer record that took its id.
            return "\"zv_row\" bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, \"zv_version\" bigint NOT NULL "
                   "DEFAULT nextval('" +
                   QString::fromStdString(schema).replace(QLatin1Char('\''), QStringLiteral("''")).toStdString() +
                   ".zv_versions')";
        }
        // There is no WHERE: every row gets the initial value, overwriting what the column held.
        bool setInitial(const ColumnSpec& column) override
        {
            Params p;
            p.add(column.initial);
            return c.run("UPDATE " + table + " SET " + quoted(column.name) + " = $1", p, false) != nullptr;
        }
        bool convertColumn(int column, const ColumnFormat& from) override
        {
            return c.convertColumn(schema, spec, column, from, found.columns);
        }
        bool fillSortKeys(const ColumnSpec& column, const QString& keyColumn, Collation collation) override
        {
            return c.fillSortKeys(table, column, keyColumn, collation);
        }
        // The index and its recorded text belong to one transaction, so neither can remain without
        // the other. An index name is unique within a schema, hence the name alone is the key, and
        // rebuilding an index replaces its old entry.
        bool makeIndex(const QString& name, const std::string& sql) override
        {
            Params p;
            p.addText(name);
            p.addText(spec.name);
            p.addText(QString::fromStdString(sql));
            return c.exec(sql) && c.run("INSERT INTO " + schema +
                                            ".zv_indexes (name, tbl, sql) VALUES ($1, $2, $3) ON CONFLICT (name) DO "
                                            "UPDATE SET tbl = excluded.tbl, sql = excluded.sql",
                                        p, false);
        }
        // The version never goes down: a table at version 7 written by a program whose spec says 5
        // stays at 7. The column formats, by contrast, are overwritten with those of the spec.
        bool recordStructure() override
        {
            Params version;
            version.addText(spec.name);
            version.addInt(spec.version);
            if (!c.run("INSERT INTO " + schema +
                           ".zv_structure (name, version) VALUES ($1, $2) ON CONFLICT (name) DO UPDATE SET version = "
                           "greatest(" + schema + ".zv_structure.version, excluded.version)",
                       version, false))
                return false;
            for (const ColumnSpec& col : spec.columns) {
                Params p;
                p.addText(spec.name);
                p.addText(col.name);
                p.addText(kindName(col.kind));
                p.addInt(col.places);
                if (!c.run("INSERT INTO " + schema +
                               ".zv_columns (tbl, col, kind, places) VALUES ($1, $2, $3, $4) ON CONFLICT (tbl, col) DO "
                               "UPDATE SET kind = excluded.kind, places = excluded.places",
                           p))
                    return false;
            }
            return true;
        }
    } writer(*this, schema, spec, *found);
    return writer.write(wantedIndexes(schema, spec));
}

// The handle returned is a position in tables_, so entries must not be removed or reordered while
// handles are in use. Opening a table again gives back its earlier handle.
std::optional<OpenedTable> ServerConnection::openTable(const QString& folder, const TableSpec& spec)
{
    error_ = {};
    // Bringing a structure up to date begins and commits a transaction of its own, which cannot
    // happen inside the caller's.
    if (inTransaction_) {
        error_ = makeFileError(FileInUse, QStringLiteral("a table cannot be opened inside a transaction"));
        return std::nullopt;
    }
    if (isLocal(folder)) {
        StoreConnection* l = local();
        if (!l)
            return std::nullopt;
        for (std::size_t i = 0; i < tables_.size(); ++i)
            if (tables_[i].local >= 0 && tables_[i].spec.name.compare(spec.name, Qt::CaseInsensitive) == 0 &&
                tables_[i].schema == folderIdentity(folder).toStdString())
                return OpenedTable{int(i), false};
        const auto opened = l->openTable(folder, spec);
        error_ = l->lastError();
        if (!opened)
            return std::nullopt;
        Table t;
        // A handle of zero or more in local marks a table of the local store; the searches tell
        // the two sorts apart by its sign.
        t.local = opened->handle;
        t.schema = folderIdentity(folder).toStdString();
        t.spec = spec;
        tables_.push_back(std::move(t));
        return OpenedTable{int(tables_.size()) - 1, opened->readOnly};
    }
    // The server cuts longer names without a word: two keys could then meet.
    QStringList identifiers{spec.name};
    // Names derived from a column or index count too, since they are longer than the declared
    // ones.
    for (const ColumnSpec& c : spec.columns)
        identifiers << c.name << sortKeyColumn(c.name, Collation::SlovenianNoCase);
    for (const IndexSpec& ix : spec.indexes)
        identifiers << ix.name + QStringLiteral("_u");
    // The limit is in bytes of UTF-8, not characters: "čas" has three letters but takes four
    // bytes.
    for (const QString& n : identifiers)
        if (n.toUtf8().size() > kIdentifierBytes) {
            error_ = makeFileError(InvalidRecordDeclaration,
                                   QStringLiteral("the name %1 is longer than the server's %2 bytes").arg(n).arg(kIdentifierBytes));
            return std::nullopt;
        }
    QString schemaName;
    const std::string schema = schemaOf(folder, &schemaName);
    if (schema.empty() || !ready())
        return std::nullopt;
    for (std::size_t i = 0; i < tables_.size(); ++i)
        if (tables_[i].local < 0 && tables_[i].schema == schema &&
            tables_[i].spec.name.compare(spec.name, Qt::CaseInsensitive) == 0)
            return OpenedTable{int(i), false};

    std::optional<Inspection> found;
    // If the schema is missing, found stays empty and the creating path below is taken.
    if (schemaExists(schemaName)) {
        found = inspect(schemaName, schema, spec);
        if (!found)
            return std::nullopt;
    }
    if (found && found->exists) {
        const auto changed = changedFormats(*found, spec);
        // Stored values may be converted only by a newer structure. With version 4 recorded, a
        // spec of version 4 that declares another format is refused, while version 5 passes on to
        // the update below.
        if (!changed.empty() && found->version >= spec.version) {
            const ColumnSpec& c = spec.columns[std::size_t(changed.front().first)];
            error_ = makeFileError(
                InvalidRecordDeclaration,
                QStringLiteral("table %1 in %2, column %3: the stored values are %4, the structure (version %5) reads "
                               "them as %6")
                    .arg(spec.name, schemaName, c.name, formatText(changed.front().second))
                    .arg(spec.version)
                    .arg(formatText({c.kind, c.places})));
            return std::nullopt;
        }
    }
    if (!found || !upToDate(*found, schema, spec)) {
        // During an armed read a table can be opened only if its structure needs no change.
        if (read_.armed()) {
            error_ = makeFileError(FileInUse, QStringLiteral("a table cannot be opened inside a transaction"));
            return std::nullopt;
        }
        if (!begin())
            return std::nullopt;
        // The lock comes first, so that creating and inspecting happen with other sessions that
        // take it kept out; the first failure skips the rest.
        const bool done = lockSchema(schemaName) && prepareSchema(schema) && bringUpToDate(schemaName, schema, spec);
        if (!done) {
            // Kept across the rollback so that the caller learns the cause and not whatever the
            // rollback leaves in error_.
            const FileError failed = error_;
            rollback();
            error_ = failed;
            return std::nullopt;
        }
        if (!commit())
            return std::nullopt;
        preparedSchemas_.insert(schema);
        // The sort-key columns just added must be seen by the loop below, or the statements would
        // leave them unfilled.
        found = inspect(schemaName, schema, spec);
        if (!found)
            return std::nullopt;
    }
    Table t;
    t.schema = schema;
    t.spec = spec;
    t.qualified = schema + "." + quoted(spec.name);
    t.columns = "\"zv_row\", \"zv_version\"";
    // The three lists share one numbering, so insert and update take the same values in the same
    // order. sets starts with a comma each time because it follows the assignment to zv_version.
    std::string names, marks, sets;
    int n = 0;
    for (const ColumnSpec& c : spec.columns) {
        t.columns += ", " + quoted(c.name);
        names += (n ? ", " : "") + quoted(c.name);
        marks += (n ? ", $" : "$") + std::to_string(n + 1);
        sets += ", " + quoted(c.name) + " = $" + std::to_string(n + 1);
        ++n;
    }
    // Every sort-key column of the table is kept, also those only another file
    // sharing the table indexes.
    for (std::size_t i = 0; i < spec.columns.size(); ++i) {
        for (Collation c : {Collation::Slovenian, Collation::SlovenianNoCase}) {
            const QString name = sortKeyColumn(spec.columns[i].name, c);
            if (!found->columns.count(name.toUpper()))
                continue;
            // The order of sortKeys is the order of the parameters: the keys follow all plain
            // columns, by column and then by collation.
            t.sortKeys.push_back({int(i), c});
            names += (n ? ", " : "") + quoted(name);
            marks += (n ? ", $" : "$") + std::to_string(n + 1);
            sets += ", " + quoted(name) + " = $" + std::to_string(n + 1);
            ++n;
        }
    }
    // With two columns and one sort key, the values are $1 to $3, the row id is $4 and the watched
    // version $5. A table without columns inserts DEFAULT VALUES, as SQL allows no empty list.
    const std::string id = "$" + std::to_string(n + 1);
    // A duplicate key adds nothing and says so by returning no row: the transaction
    // stays usable for the next number.
    t.insertSql = "INSERT INTO " + t.qualified + (n ? " (" + names + ") VALUES (" + marks + ")" : " DEFAULT VALUES") +
                  " ON CONFLICT DO NOTHING RETURNING \"zv_row\", \"zv_version\"";
    // Setting zv_version to DEFAULT draws the next number from the sequence, so every update gives
    // the row a new version.
    t.updateSql = "UPDATE " + t.qualified + " SET \"zv_version\" = DEFAULT" + sets + " WHERE \"zv_row\" = " + id;
    // Copied before RETURNING is appended, since the extra condition has to stand ahead of it. If
    // the row was changed or deleted meanwhile, nothing matches and no row comes back.
    t.updateWatchedSql = t.updateSql + " AND \"zv_version\" = $" + std::to_string(n + 2);
    t.updateSql += " RETURNING \"zv_version\"";
    t.updateWatchedSql += " RETURNING \"zv_version\"";
    t.readSql = "SELECT " + t.columns + " FROM " + t.qualified + " WHERE \"zv_row\" = $1";
    t.deleteSql = "DELETE FROM " + t.qualified + " WHERE \"zv_row\" = $1";
    // The deletes number their own parameters: the row id is $1 here, not the place it has in the
    // updates.
    t.deleteWatchedSql = t.deleteSql + " AND \"zv_version\" = $2";
    tables_.push_back(std::move(t));
    return OpenedTable{int(tables_.size()) - 1, false};
}

}  // namespace platform::data::pg
