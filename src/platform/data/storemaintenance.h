#pragma once
// Maintenance of the store's tables (the data-file maintenance window): counting,
// rebuilding keys, compacting a database and checking it. A maintenance object has
// connections of its own, made for it, and is used by one thread (the maintenance
// worker); only interrupt() may be called from another thread.
//
// Nothing here creates a database or a table: a table that does not exist is
// reported as FileNotFound.

#include <cstdint>
#include <optional>
#include <utility>

#include <QString>
#include <QStringList>

#include "platform/data/fileerrors.h"

namespace platform::data {

// What a check of a table and its keys found.
struct TableCheck {
    QStringList problems;  // the store's own words, one fault a line; empty when sound
    // Rows that cannot be read lie on damaged pages: the rows whose ids lie after the
    // first id (the last row read from the start; 0: none read) and before the second
    // (the last row read from the end; 0: none read). Nothing when every row reads.
    std::optional<std::pair<std::int64_t, std::int64_t>> unreadable;
    std::int64_t readable = 0;  // rows that read

    bool sound() const { return problems.isEmpty() && !unreadable; }
};

class StoreMaintenance {
public:
    virtual ~StoreMaintenance() = default;

    // The table's place for a person: "database!table". FileNotFound when the
    // folder has no database or the database no such table.
    virtual std::optional<QString> locate(const QString& folder, const QString& table) = 0;
    virtual std::optional<std::int64_t> count(const QString& folder, const QString& table) = 0;
    // The names of the table's keys in the store.
    virtual std::optional<QStringList> keys(const QString& folder, const QString& table) = 0;

    // Takes the write lock of the folder's database, waiting at most the busy time
    // (FileInUse when another station holds it; readers are no obstacle). What is done
    // under it stays only when unlock keeps it.
    virtual bool lock(const QString& folder) = 0;
    enum class Keep : std::uint8_t { No, Yes };
    virtual bool unlock(const QString& folder, Keep keep) = 0;

    // Under the lock: builds one key again from the rows.
    virtual bool rebuildKey(const QString& folder, const QString& key) = 0;
    // Under the lock: builds every key of the table again.
    virtual bool rebuildKeys(const QString& folder, const QString& table) = 0;
    // Not under the lock (it takes it itself): writes the folder's database anew
    // without its free pages.
    virtual bool compact(const QString& folder) = 0;
    // Checks the table and its keys; reads every row it can.
    virtual std::optional<TableCheck> check(const QString& folder, const QString& table) = 0;

    // From any thread: stops the statement that runs now (and the next ones, until
    // resume()); it fails with StoreFailure.
    virtual void interrupt() = 0;
    virtual void resume() = 0;

    virtual const FileError& lastError() const = 0;
};

}  // namespace platform::data
