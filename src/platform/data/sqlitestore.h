#pragma once
// The SQLite store: every data folder is one database ("zadaver.sqlite" in
// that folder), attached to the context's connection on first use; a data
// file is a table of it. Write-ahead log, 2-second busy wait, text keys in the
// Slovenian order through binary sort keys in hidden columns, so that every
// SQLite tool can read and check the database.

#include <functional>
#include <memory>

#include "platform/data/store.h"

namespace platform::data {

inline constexpr const char* kDatabaseFileName = "zadaver.sqlite";
inline constexpr int kBusyWaitMs = 2000;
// The sync level of every connection that writes a data folder's database (the
// benchmarks' floors use it too): a commit is on the disk when it returns.
inline constexpr const char* kSynchronous = "FULL";
// Page cache per attached database of a connection (each window has its own
// connection: a hundred windows on a large file must not hold a hundred large caches).
inline constexpr int kPageCacheKiB = 2048;
// SQLite's memory over all connections of the program, past which the page caches
// reuse their pages instead of growing.
inline constexpr int kStoreMemoryMiB = 160;

// The longest data-folder path (in bytes, UTF-8) under which SQLite can keep a
// database and its journal.
int databaseFolderPathLimit();

// Nothing when SQLite cannot even open an in-memory connection (error set).
std::unique_ptr<StoreConnection> openSqliteConnection(FileError* error = nullptr);

// Connections as openSqliteConnection makes them, but one that ends reusable (no
// transaction or consistent read open, no private work database attached) is kept for
// the next call, which gives it again while every database it attached is still the
// file in its folder (a few are kept; thread-safe). What it keeps is what any
// long-lived connection keeps; every read still sees what the store holds.
std::function<std::unique_ptr<StoreConnection>(FileError*)> pooledSqliteConnections();

}  // namespace platform::data
