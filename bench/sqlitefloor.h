#pragma once
// What the benchmarks' floors share: a read-only connection of its own to a data
// folder's database and the plain C API steps they time (prepared statements, each row's
// columns copied out as a list keeps its rows, decimals read as the store keeps them).

#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <QString>

#include "platform/core/decimal.h"
#include "platform/data/sqlitestore.h"

namespace bench {

class SqliteFloor {
public:
    explicit SqliteFloor(const QString& database)
    {
        check(sqlite3_open_v2(database.toUtf8().constData(), &db_, SQLITE_OPEN_READONLY, nullptr));
        exec("PRAGMA cache_size=-" + std::to_string(platform::data::kPageCacheKiB));
    }
    ~SqliteFloor()
    {
        for (sqlite3_stmt* s : statements_)
            sqlite3_finalize(s);
        sqlite3_close(db_);
    }
    SqliteFloor(const SqliteFloor&) = delete;
    SqliteFloor& operator=(const SqliteFloor&) = delete;

protected:
    void check(int rc) const
    {
        if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db_));
    }
    void exec(const std::string& sql) { check(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr)); }
    // Finalized with the floor.
    sqlite3_stmt* prepare(const std::string& sql)
    {
        sqlite3_stmt* s = nullptr;
        check(sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr));
        statements_.push_back(s);
        return s;
    }
    int columnCount(const char* table)
    {
        sqlite3_stmt* s = nullptr;
        check(sqlite3_prepare_v2(db_, (std::string("SELECT * FROM \"") + table + "\" LIMIT 0").c_str(), -1, &s, nullptr));
        const int n = sqlite3_column_count(s);
        sqlite3_finalize(s);
        return n;
    }
    int columnOf(const char* table, const char* column)
    {
        sqlite3_stmt* s = nullptr;
        check(sqlite3_prepare_v2(db_, (std::string("SELECT * FROM \"") + table + "\" LIMIT 0").c_str(), -1, &s, nullptr));
        int found = -1;
        for (int i = 0; i < sqlite3_column_count(s); ++i)
            if (std::string(sqlite3_column_name(s, i)) == column)
                found = i;
        sqlite3_finalize(s);
        if (found < 0)
            throw std::runtime_error(std::string("no column ") + column);
        return found;
    }
    // Every column of the row copied out.
    static void copyRow(sqlite3_stmt* s, std::vector<std::string>& into)
    {
        into.resize(std::size_t(sqlite3_column_count(s)));
        for (int i = 0; i < sqlite3_column_count(s); ++i) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
            into[std::size_t(i)].assign(t ? t : "", std::size_t(sqlite3_column_bytes(s, i)));
        }
    }
    static platform::Decimal decimalAt(sqlite3_stmt* s, int column, int places)
    {
        if (sqlite3_column_type(s, column) == SQLITE_INTEGER)
            return platform::Decimal::fromScaled(sqlite3_column_int64(s, column), places);
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
        return platform::Decimal::fromStorageText(t ? t : "");
    }

    sqlite3* db_ = nullptr;

private:
    std::vector<sqlite3_stmt*> statements_;
};

}  // namespace bench
