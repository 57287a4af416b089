// The server store's look at a data folder's schema, and the marks it keeps.

#include "platform/data/pgconnection.h"

#include <optional>
#include <utility>

#include <QDir>
#include <QFileInfo>

namespace platform::data::pg {

// Reads what the schema behind a data folder holds, finds the right its user lacks there, and
// keeps named marks in a table of that schema. A folder is first turned into a schema name, then
// the server's catalogs are asked through run(). lookAt joins the parts: it asks missingRight
// first, then tablesIn, then probes the tables found, so a missing right is named before a plain
// read would fail on it. The methods share error_: an empty result with error_ unset means there
// was nothing to report, with error_ set that the question failed. Work folders kept locally are
// passed to local_ or answered with nothing.
std::optional<QStringList> ServerConnection::tablesIn(const QString& folder)
{
    error_ = {};
    if (isLocal(folder)) {
        if (!local())
            return std::nullopt;
        return local_->tablesIn(folder);
    }
    QString schemaName;
    if (schemaOf(folder, &schemaName).empty() || !ready())
        return std::nullopt;
    Params p;
    // The plain name is bound as a parameter because it is compared with a catalog value; the
    // string schemaOf returns is the one put into SQL text as an identifier.
    p.addText(schemaName);
    Result r = run("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = "
                   "$1 AND c.relkind IN ('r', 'p') ORDER BY c.relname",
                   p);
    if (!r)
        return std::nullopt;
    QStringList names;
    for (int i = 0; i < pq().PQntuples(r.get()); ++i)
        names.append(toText(r.get(), i, 0));
    return names;
}

// Nothing comes back both when no right is lacking and when a query failed, so callers must look
// at error_ to tell them apart. The rights are tried from the outside in: database, schema,
// tables, version sequence.
std::optional<ServerRight> ServerConnection::missingRight(const QString& schemaName, bool* exists)
{
    error_ = {};
    Params p;
    p.addText(schemaName);
    // The LEFT JOIN from a one-row VALUES list gives exactly one row even when the schema does not
    // exist, so row 0 can be read below without counting. Columns 6 to 8 each say "this right is
    // lacking", and the test of n.oid in front keeps them false, not NULL, when they do not apply.
    Result r = run("SELECT n.oid IS NOT NULL, current_user, current_database(), quote_ident(current_user), "
                   "quote_ident(current_database()), quote_ident(wanted.name), "
                   "n.oid IS NULL AND NOT has_database_privilege(current_database(), 'CREATE'), "
                   "n.oid IS NOT NULL AND NOT has_schema_privilege(n.oid, 'USAGE'), "
                   "n.oid IS NOT NULL AND NOT has_schema_privilege(n.oid, 'CREATE') "
                   "FROM (VALUES ($1::text)) AS wanted(name) LEFT JOIN pg_namespace n ON n.nspname::text = wanted.name",
                   p);
    if (!r)
        return std::nullopt;
    const auto yes = [&](int column) { return pq().PQgetvalue(r.get(), 0, column)[0] == 't'; };
    // Written only after the query succeeded; on failure the caller's variable keeps its value.
    if (exists)
        *exists = yes(0);
    // Column 6 can be true only for a schema still to be made, 7 and 8 only for one that exists.
    // Without USAGE nothing in the schema can be reached, so it is named before CREATE.
    for (const auto& [column, privilege] : {std::pair{6, "CREATE"}, std::pair{7, "USAGE"}, std::pair{8, "CREATE"}}) {
        if (!yes(column))
            continue;
        const bool onSchema = column > 6;
        ServerRight right;
        right.user = toText(r.get(), 0, 1);
        right.privilege = QString::fromLatin1(privilege);
        right.database = toText(r.get(), 0, 2);
        // An empty schema marks a right on the database itself; lookAt words its message by this.
        if (onSchema)
            right.schema = schemaName;
        // The names come from quote_ident, so the statement can be run as it stands, e.g. GRANT
        // USAGE ON SCHEMA orders TO anna. The one arg() call fills the places together, so a %
        // sign in a name is not taken for a place.
        right.grant = QStringLiteral("GRANT %1 ON %2 %3 TO %4")
                          .arg(right.privilege, onSchema ? QStringLiteral("SCHEMA") : QStringLiteral("DATABASE"),
                               toText(r.get(), 0, onSchema ? 5 : 4), toText(r.get(), 0, 3));
        return right;
    }
    // A schema that is not there has no tables to ask about; the right to create it was settled by
    // column 6.
    if (!yes(0))
        return std::nullopt;
    // The schema may be used: its tables read and written, the row versions taken from
    // its sequence. The first table lacking a right is named (a table before the sequence).
    const QString user = toText(r.get(), 0, 1);
    const QString quotedUser = toText(r.get(), 0, 3);
    const QString quotedSchema = toText(r.get(), 0, 5);
    const QString database = toText(r.get(), 0, 2);
    // concat_ws leaves out NULLs, so a table lacking two rights gives "SELECT, UPDATE". The window
    // count is taken before LIMIT 1 cuts the rows, so it covers all tables lacking a right though
    // one row arrives. The list 'USAGE, UPDATE' is met by either right.
    Result t =
        run("SELECT c.relname, quote_ident(c.relname), c.relkind = 'S', concat_ws(', ', "
            "CASE WHEN c.relkind <> 'S' AND NOT has_table_privilege(c.oid, 'SELECT') THEN 'SELECT' END, "
            "CASE WHEN c.relkind <> 'S' AND NOT has_table_privilege(c.oid, 'INSERT') THEN 'INSERT' END, "
            "CASE WHEN c.relkind <> 'S' AND NOT has_table_privilege(c.oid, 'UPDATE') THEN 'UPDATE' END, "
            "CASE WHEN c.relkind <> 'S' AND NOT has_table_privilege(c.oid, 'DELETE') THEN 'DELETE' END, "
            "CASE WHEN c.relkind = 'S' THEN 'USAGE' END), count(*) FILTER (WHERE c.relkind <> 'S') OVER () "
            "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = $1 AND "
            "((c.relkind IN ('r', 'p') AND NOT (has_table_privilege(c.oid, 'SELECT') AND "
            "has_table_privilege(c.oid, 'INSERT') AND has_table_privilege(c.oid, 'UPDATE') AND "
            "has_table_privilege(c.oid, 'DELETE'))) OR (c.relkind = 'S' AND c.relname = 'zv_versions' AND NOT "
            "has_sequence_privilege(c.oid, 'USAGE, UPDATE'))) ORDER BY c.relkind = 'S', c.relname LIMIT 1",
            p);
    if (!t || pq().PQntuples(t.get()) == 0)
        return std::nullopt;
    ServerRight right;
    right.user = user;
    right.database = database;
    right.schema = schemaName;
    right.table = toText(t.get(), 0, 0);
    right.privilege = toText(t.get(), 0, 3);
    const bool sequence = pq().PQgetvalue(t.get(), 0, 2)[0] == 't';
    // The window count includes the named table: three tables lacking rights give 2 others. A
    // sequence row comes first only when no table lacks a right.
    right.otherTables = sequence ? 0 : int(toInt(t.get(), 0, 4)) - 1;
    const QString qualified = quotedSchema + u'.' + toText(t.get(), 0, 1);
    // One table gets a grant of its own, several get one grant for the whole schema. The grant
    // names all four rights even where privilege lists fewer.
    right.grant =
        sequence ? QStringLiteral("GRANT USAGE ON SEQUENCE %1 TO %2").arg(qualified, quotedUser)
        : right.otherTables > 0
            ? QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %1 TO %2")
                  .arg(quotedSchema, quotedUser)
            : QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON TABLE %1 TO %2").arg(qualified, quotedUser);
    return right;
}

// A schema counts as a data schema when it holds an ordinary table zv_structure. The folders to
// leave out are turned into schema names first, since the server knows nothing of folders.
std::optional<QStringList> ServerConnection::dataSchemas(const QStringList& exceptFolders)
{
    error_ = {};
    if (!ready())
        return std::nullopt;
    QStringList except;
    for (const QString& folder : exceptFolders)
        except.append(serverSchemaName(settings_.root, folder));
    Result r =
        run("SELECT n.nspname FROM pg_namespace n JOIN pg_class c ON c.relnamespace = n.oid WHERE c.relname = "
            "'zv_structure' AND c.relkind = 'r' ORDER BY n.nspname");
    if (!r)
        return std::nullopt;
    QStringList names;
    for (int i = 0; i < pq().PQntuples(r.get()); ++i)
        if (const QString name = toText(r.get(), i, 0); !except.contains(name))
            names.append(name);
    return names;
}

std::optional<ServerRight> ServerConnection::missingRight(const QString& folder)
{
    error_ = {};
    QString schemaName;
    if (isLocal(folder) || schemaOf(folder, &schemaName).empty() || !ready())
        return std::nullopt;
    return missingRight(schemaName, nullptr);
}

DatabaseLook ServerConnection::lookAt(const QString& folder)
{
    using State = DatabaseLook::State;
    DatabaseLook look;
    look.folderPathLimit = std::numeric_limits<int>::max();
    if (isLocal(folder))
        return local() ? local_->lookAt(folder) : look;
    QString schemaName;
    const std::string schema = schemaOf(folder, &schemaName);
    look.path = QStringLiteral("%1, schema %2").arg(server_, schemaName.isEmpty() ? folder : schemaName);
    // Takes its text from error_ at the moment of the call, so error_ must be set before. The look
    // is returned with whatever tables and marks were gathered by then.
    const auto fault = [&](State state) {
        look.state = state;
        look.detail = error_.text;
        return look;
    };
    if (schema.empty())  // no folder of that name, or one outside the root
        return fault(QFileInfo(folder).isDir() ? State::OutsideRoot : State::Unreachable);
    if (!ready())
        return fault(State::Unreachable);
    error_ = {};
    bool exists = false;
    if (const std::optional<ServerRight> right = missingRight(schemaName, &exists)) {
        // missingRight names a right without setting error_, so the error is made here for fault
        // to carry and for the caller to read afterwards.
        error_ = makeFileError(
            AccessDenied, QStringLiteral("the user %1 lacks the right %2 on %3")
                              .arg(right->user, right->privilege,
                                   right->schema.isEmpty() ? QStringLiteral("database ") + right->database
                                   : right->table.isEmpty()
                                       ? QStringLiteral("schema ") + right->schema
                                       : QStringLiteral("table %1 of schema %2").arg(right->table, right->schema)));
        return fault(State::NoPermission);
    }
    // No right was named: either none is lacking or the query failed. This must come before the
    // test of exists, which a failed query leaves false and which would then pass for a schema not
    // yet made.
    if (error_)
        return fault(error_.code == AccessDenied ? State::NoPermission : State::Unreachable);
    if (!exists)
        return look;  // the first open makes it
    const std::optional<QStringList> tables = tablesIn(folder);
    if (!tables)
        return fault(error_.code == AccessDenied ? State::NoPermission : State::Unreachable);
    for (const QString& table : *tables) {
        if (isDataTable(table)) {
            look.tables.append(table);
            // One row is enough for two answers: that the table can be read, and whether it holds
            // anything.
            Result r = run("SELECT 1 FROM " + schema + "." + quoted(table) + " LIMIT 1", {}, false);
            if (!r)
                return fault(error_.code == AccessDenied ? State::NoPermission : State::Unreachable);
            // Once true it stays true, so an empty table after a filled one changes nothing.
            look.holdsRecords = look.holdsRecords || pq().PQntuples(r.get()) > 0;
        } else if (table == QLatin1String(kMarksTable)) {
            // Read only when tablesIn listed the table, so a schema without marks is no error.
            Result r = run("SELECT name, value FROM " + schema + "." + kMarksTable, {}, false);
            if (!r)
                return fault(error_.code == AccessDenied ? State::NoPermission : State::Unreachable);
            for (int i = 0; i < pq().PQntuples(r.get()); ++i)
                look.marks.emplace_back(toText(r.get(), i, 0), toText(r.get(), i, 1));
        }
    }
    look.state = State::Usable;
    return look;
}

bool ServerConnection::setMark(const QString& folder, const QString& name, const QString& value)
{
    error_ = {};
    QString schemaName;
    const std::string schema = schemaOf(folder, &schemaName);
    if (schema.empty() || !ready())
        return false;
    if (refusedInRead())
        return false;
    // Outside a transaction an unprepared schema is prepared in a transaction of its own, under
    // the schema's lock. Inside the caller's transaction the preparation joins it and ends with
    // it.
    if (!inTransaction_ && !preparedSchemas_.count(schema)) {
        if (!begin())
            return false;
        if (!lockSchema(schemaName) || !prepareSchema(schema) || !commit()) {
            rollback();
            return false;
        }
        // Remembered only after the commit; a preparation rolled back must be done again next
        // time.
        preparedSchemas_.insert(schema);
    } else if (!prepareSchema(schema)) {
        return false;
    }
    Params p;
    p.addText(name);
    p.addText(value);
    // Setting a name twice leaves one row with the later value.
    return bool(runWrite("INSERT INTO " + schema + "." + kMarksTable +
                             " (name, value) VALUES ($1, $2) ON CONFLICT (name) DO UPDATE SET value = excluded.value",
                         p));
}

std::optional<QString> ServerConnection::mark(const QString& folder, const QString& name)
{
    error_ = {};
    QString schemaName;
    const std::string schema = schemaOf(folder, &schemaName);
    // The SELECT below names the schema in its text and would fail without it, so its existence is
    // asked first.
    if (schema.empty() || !ready() || !schemaExists(schemaName))
        return std::nullopt;
    Params p;
    p.addText(name);
    Result r = run("SELECT value FROM " + schema + "." + kMarksTable + " WHERE name = $1", p);
    if (!r || pq().PQntuples(r.get()) == 0) {
        error_ = {};  // no marks table yet: no mark
        return std::nullopt;
    }
    return toText(r.get(), 0, 0);
}

}  // namespace platform::data::pg

namespace platform::data {

std::optional<ServerRight> missingServerRight(StoreConnection& connection, const QString& folder)
{
    auto* server = dynamic_cast<pg::ServerConnection*>(&connection);
    // A connection to another kind of store gives nothing, the same answer as when no right is
    // lacking.
    return server ? server->missingRight(folder) : std::nullopt;
}

std::optional<QStringList> serverDataSchemas(StoreConnection& connection, const QStringList& exceptFolders)
{
    auto* server = dynamic_cast<pg::ServerConnection*>(&connection);
    // An empty list means the server was asked and had none; nothing means a failure or another
    // kind of store.
    return server ? server->dataSchemas(exceptFolders) : std::nullopt;
}

}  // namespace platform::data
