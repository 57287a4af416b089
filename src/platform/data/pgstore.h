#pragma once
// The server store: the data folders of several workstations on one PostgreSQL
// server (libpq). Chosen by section "Store" of "zadaver.conf" in the data folder:
//
//   [Store]
//   Kind=postgresql
//   Connection=host=server dbname=zadaver user=prodaja
//   Root=/home/prodaja/zadaver
//
// No section (or Kind=sqlite) keeps the SQLite store. The connection string takes
// libpq's keywords; a password never stands in it: libpq finds it in the user's
// password file (~/.pgpass, PGPASSFILE) or in PGPASSWORD.
//
// Every data folder (and the firm's folder above it) is one schema, named by the
// folder's path relative to the root (default: the folder two above the data
// folder, so that a firm's folder and its year folders keep their names on every
// station). Tables, keys, sort keys, row ids, row versions and structure versions
// are those of the SQLite store; text orders by bytes (collation "C") and Slovenian
// keys through the same binary sort keys, so both stores order alike. Work files
// (private folders of windows) stay in a local SQLite database.

#include <cstdint>
#include <memory>
#include <optional>

#include <QString>

#include "platform/data/context.h"
#include "platform/data/store.h"
#include "platform/data/storemaintenance.h"

namespace platform::data {

inline constexpr const char* kServerStoreSection = "Store";

struct ServerStoreSettings {
    QString connection;  // libpq connection string
    QString root;        // folder whose relative paths name the schemas (absolute)
};

// What section "Store" of a data folder's configuration chooses.
struct StoreChoice {
    std::optional<ServerStoreSettings> server;  // nothing: the SQLite store
    QString fault;                              // why the section cannot be used; empty when it can
};
StoreChoice readStoreChoice(const QString& dataFolder);

// The server as people name it: "server host:port, database name".
QString serverName(const QString& connection);

// The schema of a folder under `root`: its relative path ("firma/2026"; "." for the
// root itself). A name past the server's 63 bytes is cut and made unique by a hash
// of the whole path. Empty when the folder lies outside the root.
QString serverSchemaName(const QString& root, const QString& folder);

// Why the server did not let a connection in, by the server's error code (never the
// password itself): libpq takes the password from PGPASSWORD, else from the password
// file (the connection's `passfile`, PGPASSFILE, or ~/.pgpass).
struct ServerLogin {
    enum class Fault : std::uint8_t {
        None,        // not the login's: the server was not reached, or failed otherwise
        Missing,     // the server asked for a password and none was found
        Refused,     // the server did not let the user in (28P01, 28000)
        NoDatabase,  // the login was good, the database it names does not exist (3D000)
    };
    Fault fault = Fault::None;
    QString user;                  // the user the connection logs in as
    QString database;              // the database the connection names
    bool passwordGiven = false;    // Refused: a password was given (else the user was refused as such)
    bool fromEnvironment = false;  // taken from PGPASSWORD
    QString passwordFile;          // the password file looked in (not with PGPASSWORD)
    // Missing: the password file is there, but others may read it, so libpq passed it by
    // (it reads only a file of mode 0600 or less).
    bool passwordFileIgnored = false;
};

// A connection to the server; nothing when it cannot be made: `error` names the server
// and the reason (AccessDenied when the server refused the login), `login` says what
// the login had to do with it.
std::unique_ptr<StoreConnection> openServerConnection(const ServerStoreSettings& settings, FileError* error = nullptr,
                                                      ServerLogin* login = nullptr);
ConnectionFactory serverConnectionFactory(ServerStoreSettings settings);

// A right the server's user lacks for the program to use a folder's schema: to make
// the schema in the database when it is not there yet, to reach into it and make its
// tables (as files are first opened) when it is, to read and write its tables and take
// its row versions once they are there. The look at such a folder is NoPermission.
struct ServerRight {
    QString user;         // the server's user
    QString privilege;    // "CREATE" or "USAGE", or those lacking on a table ("SELECT, INSERT, ...")
    QString database;     // the right is on the database, or on
    QString schema;       // this schema of it, or on
    QString table;        // this table (or sequence) of the schema
    int otherTables = 0;  // how many more tables of the schema lack rights (the grant gives them all)
    QString grant;        // the statement that gives it
};
// The right lacking for `folder`; nothing when none lacks, when `connection` is not the
// server's or when the server cannot say (its lastError() then says why).
std::optional<ServerRight> missingServerRight(StoreConnection& connection, const QString& folder);

// The schemas on the server that hold the program's data (a data folder's or a firm's
// folder's, made by a start), by name, but those of `exceptFolders`; nothing when
// `connection` is not the server's or when the server cannot say.
std::optional<QStringList> serverDataSchemas(StoreConnection& connection, const QStringList& exceptFolders);

// Maintenance of the server's schemas (the data-file maintenance window): a connection
// of its own, made at its first use.
std::unique_ptr<StoreMaintenance> openServerMaintenance(const ServerStoreSettings& settings);

}  // namespace platform::data
