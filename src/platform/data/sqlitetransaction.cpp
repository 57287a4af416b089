// The SQLite store's transactions and consistent reads.

#include "platform/data/sqliteconnection.h"

#include <algorithm>

namespace platform::data::sqlite {

QString SqliteConnection::folderOf(const std::string& schema) const
{
    for (const Database& d : databases_)
        if (d.schema == schema)
            return d.folder;
    return QString::fromStdString(schema);
}

bool SqliteConnection::mayWrite(const std::string& schema)
{
    if (read_.armed()) {
        // A write into a data table would take its write lock until the read ends, and
        // fail once another station has written since the read began.
        const auto d =
            std::find_if(databases_.begin(), databases_.end(), [&](const Database& db) { return db.schema == schema; });
        if (d == databases_.end() || !d->privateWork) {
            error_ = makeFileError(StoreFailure,
                                   QStringLiteral("%1 is not written inside a consistent read").arg(folderOf(schema)));
            return false;
        }
    }
    if (!inTransaction()) {
        for (Database& d : databases_)
            if (d.schema == schema && !d.readOnly && d.station == 0)
                return takeStation(d);
        return true;
    }
    if (writing_ == schema)
        return true;
    if (writing_.empty()) {
        writing_ = schema;
        return true;
    }
    // SQLite commits the databases of one transaction one after the other: a crash in
    // between would keep one half. Such a transaction is a fault of the program.
    error_ = makeFileError(StoreFailure, QStringLiteral("one transaction writes into one database only, not into "
                                                        "%1 and %2")
                                             .arg(folderOf(writing_), folderOf(schema)));
    assert(!"a write transaction touches two databases");
    return false;
}

bool SqliteConnection::begin()
{
    error_ = {};
    if (read_.armed()) {
        if (read_.inUnit() || !readReady() || !exec("SAVEPOINT zv_unit"))
            return false;
        read_.openUnit();
        return true;
    }
    writing_.clear();
    return takeStations() && run("BEGIN IMMEDIATE");
}

bool SqliteConnection::commit()
{
    error_ = {};
    if (read_.armed()) {
        if (!read_.closeUnit())
            return false;
        if (exec("RELEASE zv_unit"))
            return true;
        const FileError failed = error_;
        sqlite3_exec(db_, "ROLLBACK TO zv_unit; RELEASE zv_unit", nullptr, nullptr, nullptr);
        error_ = failed;
        return false;
    }
    writing_.clear();
    if (run("COMMIT"))
        return true;
    const FileError failed = error_;
    rollback();
    error_ = failed;
    return false;
}

void SqliteConnection::rollback()
{
    if (read_.armed()) {
        if (read_.closeUnit())
            sqlite3_exec(db_, "ROLLBACK TO zv_unit; RELEASE zv_unit", nullptr, nullptr, nullptr);
        return;
    }
    writing_.clear();
    if (inTransaction())
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool SqliteConnection::beginRead()
{
    error_ = {};
    // It takes its snapshot at the first read (or unit of writes): the tables the pass
    // opens before then are attached as usual.
    return read_.arm(inTransaction(), error_);
}

bool SqliteConnection::readReady()
{
    if (!read_.awaitsSnapshot())
        return true;
    // The work databases take their numbers now: inside the read they are written, but
    // a number must never go back with a rollback.
    for (Database& d : databases_)
        if (d.privateWork && d.prepared && !d.readOnly && d.station == 0 && !takeStation(d))
            return false;
    writing_.clear();
    if (!run("BEGIN DEFERRED"))
        return false;
    // SQLite takes a database's snapshot at its first read: take every one now, so that
    // all of them stand as at this moment.
    for (const Database& d : databases_)
        if (!run("SELECT 1 FROM " + d.schema + ".sqlite_master LIMIT 1")) {
            const FileError failed = error_;
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            error_ = failed;
            return false;
        }
    read_.markBegun();
    return true;
}

bool SqliteConnection::endRead()
{
    error_ = {};
    const bool unit = read_.inUnit();
    if (!read_.disarm())
        return true;
    if (unit)  // a unit left open is not kept
        sqlite3_exec(db_, "ROLLBACK TO zv_unit; RELEASE zv_unit", nullptr, nullptr, nullptr);
    const bool kept = run("COMMIT");
    if (!kept) {
        const FileError failed = error_;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        error_ = failed;
    }
    writing_.clear();
    return kept;
}

}  // namespace platform::data::sqlite
