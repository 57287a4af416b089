#pragma once
// Inside the SQLite store: its errors as data-file errors, and its maintenance.

#include <memory>

#include "platform/data/fileerrors.h"
#include "platform/data/storemaintenance.h"

struct sqlite3;

namespace platform::data {

// A SQLite result code (and the connection's message, when there is one) as a
// data-file error.
FileError sqliteError(sqlite3* db, int rc);

// Maintenance of SQLite databases, over connections of its own.
std::unique_ptr<StoreMaintenance> openSqliteMaintenance();

}  // namespace platform::data
