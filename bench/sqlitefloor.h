#pragma once
// The floor the benchmarks measure the program's data reads against: plain SQLite through
// its C API on a connection of its own to a data folder's database, with the layer's page
// cache and prepared statements, each row's columns copied out as a list keeps its rows,
// decimals read as the store keeps them. A benchmark's floor derives from SqliteFloor and
// writes its queries out; ZV_BENCH_PLAN=1 prints each query with its plan as it is
// prepared.

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <QString>
#include <QStringList>

#include <initializer_list>

#include "benchsupport.h"
#include "platform/core/decimal.h"
#include "platform/data/dictionary.h"
#include "platform/data/sqlitestore.h"

namespace bench {

// A column's value copied out of a row, by the type SQLite gives it (NULL: empty text).
struct Blob {
    std::string bytes;
    friend bool operator==(const Blob&, const Blob&) = default;
};
using RawValue = std::variant<std::int64_t, std::string, double, Blob>;
using RawRow = std::vector<RawValue>;

class SqliteFloor {
public:
    enum class Access { ReadOnly, ReadWrite };

    explicit SqliteFloor(const QString& database, Access access = Access::ReadOnly)
    {
        const int flags = access == Access::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
        check(sqlite3_open_v2(database.toUtf8().constData(), &db_, flags, nullptr));
        exec("PRAGMA cache_size=-" + std::to_string(platform::data::kPageCacheKiB));
    }
    ~SqliteFloor()
    {
        for (auto& [sql, s] : statements_)
            sqlite3_finalize(s);
        sqlite3_close(db_);
    }
    SqliteFloor(const SqliteFloor&) = delete;
    SqliteFloor& operator=(const SqliteFloor&) = delete;

    sqlite3* handle() const { return db_; }
    void check(int rc) const
    {
        if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db_));
    }
    void exec(const std::string& sql) { check(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr)); }

    // Runs a statement once (not kept), `each` called with it on every row.
    template <typename F>
    void query(const std::string& sql, F&& each)
    {
        sqlite3_stmt* s = nullptr;
        check(sqlite3_prepare_v2(db_, sql.c_str(), int(sql.size()), &s, nullptr));
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            each(s);
        sqlite3_finalize(s);
        check(rc);
    }
    // The statement of a text, prepared once and kept until the floor ends.
    sqlite3_stmt* prepare(const std::string& sql)
    {
        sqlite3_stmt*& s = statements_[sql];
        if (s)
            return s;
        if (std::getenv("ZV_BENCH_PLAN") && sql.rfind("SELECT", 0) == 0) {
            std::fprintf(stderr, "%s\n", sql.c_str());
            query("EXPLAIN QUERY PLAN " + sql, [](sqlite3_stmt* p) {
                std::fprintf(stderr, "   %s\n", reinterpret_cast<const char*>(sqlite3_column_text(p, 3)));
            });
        }
        check(sqlite3_prepare_v3(db_, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr));
        return s;
    }

    // The number of a table's columns, and the place of one of them, as SELECT * gives them.
    int columnCount(const std::string& table) { return int(columnNames(table).size()); }
    int columnOf(const std::string& table, const std::string& column)
    {
        const std::vector<std::string> names = columnNames(table);
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == column)
                return int(i);
        throw std::runtime_error("no column " + column + " in " + table);
    }
    std::vector<std::string> columnNames(const std::string& table)
    {
        sqlite3_stmt* s = nullptr;
        check(sqlite3_prepare_v2(db_, ("SELECT * FROM \"" + table + "\" LIMIT 0").c_str(), -1, &s, nullptr));
        std::vector<std::string> out = columnNames(s);
        sqlite3_finalize(s);
        return out;
    }
    static std::vector<std::string> columnNames(sqlite3_stmt* s)
    {
        std::vector<std::string> out;
        for (int c = 0; c < sqlite3_column_count(s); ++c)
            out.emplace_back(sqlite3_column_name(s, c));
        return out;
    }

    // Binds a value copied out of a row (the row must outlive the step).
    static void bind(sqlite3_stmt* s, int at, const RawValue& v)
    {
        if (const auto* i = std::get_if<std::int64_t>(&v))
            sqlite3_bind_int64(s, at, *i);
        else if (const auto* t = std::get_if<std::string>(&v))
            sqlite3_bind_text(s, at, t->data(), int(t->size()), SQLITE_STATIC);
        else if (const auto* b = std::get_if<Blob>(&v))
            sqlite3_bind_blob(s, at, b->bytes.data(), int(b->bytes.size()), SQLITE_STATIC);
        else
            sqlite3_bind_double(s, at, std::get<double>(v));
    }
    // Steps a bound statement to its end, every column of each row copied out by its
    // type; then resets it and clears its bindings.
    std::vector<RawRow> rows(sqlite3_stmt* s)
    {
        std::vector<RawRow> out;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            const int n = sqlite3_column_count(s);
            RawRow row;
            row.reserve(std::size_t(n));
            for (int c = 0; c < n; ++c) {
                switch (sqlite3_column_type(s, c)) {
                case SQLITE_INTEGER: row.emplace_back(std::int64_t{sqlite3_column_int64(s, c)}); break;
                case SQLITE_FLOAT: row.emplace_back(sqlite3_column_double(s, c)); break;
                case SQLITE_BLOB: {
                    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(s, c));
                    row.emplace_back(Blob{std::string(bytes ? bytes : "", std::size_t(sqlite3_column_bytes(s, c)))});
                    break;
                }
                default: row.emplace_back(text(s, c)); break;
                }
            }
            out.push_back(std::move(row));
        }
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        check(rc);
        return out;
    }
    // Every column of the row copied out as bytes.
    static void copyRow(sqlite3_stmt* s, std::vector<std::string>& into)
    {
        into.resize(std::size_t(sqlite3_column_count(s)));
        for (int i = 0; i < sqlite3_column_count(s); ++i) {
            const auto* t = static_cast<const char*>(sqlite3_column_blob(s, i));
            into[std::size_t(i)].assign(t ? t : "", std::size_t(sqlite3_column_bytes(s, i)));
        }
    }
    static std::string text(sqlite3_stmt* s, int at)
    {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, at));
        return t ? std::string(t, std::size_t(sqlite3_column_bytes(s, at))) : std::string();
    }
    // A decimal column as the store keeps it: scaled integers, or text beyond their range.
    static platform::Decimal decimalAt(sqlite3_stmt* s, int column, int places)
    {
        if (sqlite3_column_type(s, column) == SQLITE_INTEGER)
            return platform::Decimal::fromScaled(sqlite3_column_int64(s, column), places);
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
        return platform::Decimal::fromStorageText(t ? t : "");
    }

protected:
    sqlite3* db_ = nullptr;

private:
    std::map<std::string, sqlite3_stmt*> statements_;
};

// A statement of a writing floor, prepared once; the program stops when it cannot be.
inline sqlite3_stmt* prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
        std::exit(1);
    }
    return stmt;
}

// A writing floor's tables: the columns of the named data files (text, or no type for the
// numbers the floor writes) with an index per key, in a database of the floor's own.
inline void createPlainTables(sqlite3* db, const platform::data::Dictionary& dictionary,
                              std::initializer_list<const char16_t*> labels)
{
    using namespace platform::data;
    const auto run = [db](const QString& sql) {
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(sql), sqlite3_errmsg(db));
            std::exit(1);
        }
    };
    const auto text = [](std::string_view v) { return QString::fromUtf8(v.data(), qsizetype(v.size())); };
    for (const char16_t* label : labels) {
        const FileDef& def = *dictionary.find(QString::fromUtf16(label));
        const QString table = QString::fromUtf16(label).toLower();
        QStringList columns;
        for (const FieldDef& f : def.fields)
            columns << text(f.name) + (f.type == FieldType::Text ? QStringLiteral(" TEXT NOT NULL DEFAULT ''")
                                                                 : QStringLiteral(" NOT NULL DEFAULT 0"));
        run(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns.join(u',')));
        int k = 0;
        for (const KeyDef& key : def.keys) {
            QStringList parts;
            for (const KeyPart& part : key.parts)
                parts << text(part.field);
            run(QStringLiteral("CREATE %1 INDEX %2_%3 ON %2 (%4)")
                    .arg(key.unique ? QStringLiteral("UNIQUE") : QString(), table)
                    .arg(++k)
                    .arg(parts.join(u',')));
        }
    }
}

// The floor of the one-note transfer's lines: note `note`'s lines (`readLines`) each
// written to invoice `invoice` under its next line number, with the note's number, the
// line's own number and `date`. The number of lines written.
inline int copyNoteLines(sqlite3_stmt* readLines, sqlite3_stmt* nextLine, sqlite3_stmt* addLine, int note, int invoice,
                         int date)
{
    sqlite3_bind_int(readLines, 1, note);
    int written = 0;
    while (sqlite3_step(readLines) == SQLITE_ROW) {
        sqlite3_bind_int(nextLine, 1, invoice);
        check(sqlite3_step(nextLine) == SQLITE_ROW, "line number");
        sqlite3_bind_int(addLine, 2, sqlite3_column_int(nextLine, 0));
        sqlite3_reset(nextLine);
        sqlite3_bind_int(addLine, 1, invoice);
        for (int c = 1; c <= 15; ++c)  // EAN .. BLAGOALISTORITEV, as read
            sqlite3_bind_value(addLine, c + 2, sqlite3_column_value(readLines, c));
        sqlite3_bind_int(addLine, 18, note);
        sqlite3_bind_int(addLine, 19, sqlite3_column_int(readLines, 0));
        sqlite3_bind_int(addLine, 20, date);
        check(sqlite3_step(addLine) == SQLITE_DONE, "line");
        sqlite3_reset(addLine);
        ++written;
    }
    sqlite3_reset(readLines);
    return written;
}

}  // namespace bench
