// The server store's look at a data folder's schema, and the marks it keeps.

#include "platform/data/pgconnection.h"

#include <optional>

#include <QDir>
#include <QFileInfo>

namespace platform::data::pg {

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
    const auto fault = [&](State state) {
        look.state = state;
        look.detail = error_.text;
        return look;
    };
    if (schema.empty())
        return fault(State::Unreachable);
    if (!ready())
        return fault(State::Unreachable);
    error_ = {};
    if (!schemaExists(schemaName))
        return error_ ? fault(error_.code == AccessDenied ? State::NoPermission : State::Unreachable) : look;
    const std::optional<QStringList> tables = tablesIn(folder);
    if (!tables)
        return fault(error_.code == AccessDenied ? State::NoPermission : State::Unreachable);
    for (const QString& table : *tables) {
        if (isDataTable(table)) {
            look.tables.append(table);
            Result r = run("SELECT 1 FROM " + schema + "." + quoted(table) + " LIMIT 1", {}, false);
            if (!r)
                return fault(error_.code == AccessDenied ? State::NoPermission : State::Unreachable);
            look.holdsRecords = look.holdsRecords || pq().PQntuples(r.get()) > 0;
        } else if (table == QLatin1String(kMarksTable)) {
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
    if (!inTransaction_ && !preparedSchemas_.count(schema)) {
        if (!begin())
            return false;
        if (!lockSchema(schemaName) || !prepareSchema(schema) || !commit()) {
            rollback();
            return false;
        }
        preparedSchemas_.insert(schema);
    } else if (!prepareSchema(schema)) {
        return false;
    }
    Params p;
    p.addText(name);
    p.addText(value);
    return bool(runWrite("INSERT INTO " + schema + "." + kMarksTable +
                             " (name, value) VALUES ($1, $2) ON CONFLICT (name) DO UPDATE SET value = excluded.value",
                         p));
}

std::optional<QString> ServerConnection::mark(const QString& folder, const QString& name)
{
    error_ = {};
    QString schemaName;
    const std::string schema = schemaOf(folder, &schemaName);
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
