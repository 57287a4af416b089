#pragma once
// The store the data-layer tests run against: the SQLite store, or with
// ZV_TEST_STORE=postgresql the server store on the server that ZV_TEST_PG_CONNECTION
// names (a libpq connection string; the throw-away server of scripts/pgtestserver.sh
// writes it into the file "connection" of its folder). Every test folder becomes a
// schema of its own, dropped when the test ends. Header only: the test programs that
// use it link the data-file layer.

#include <QString>

#include "platform/data/context.h"
#include "platform/data/pgstore.h"
#include "platform/data/pqlibrary.h"

namespace testsupport {

inline bool onServerStore()
{
    return qEnvironmentVariable("ZV_TEST_STORE").compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0;
}

// The settings of the test server: the whole file system is the root.
inline platform::data::ServerStoreSettings testServerSettings()
{
    return {qEnvironmentVariable("ZV_TEST_PG_CONNECTION"), QStringLiteral("/")};
}

// Empty for the SQLite store (the environment's default).
inline platform::data::ConnectionFactory testStoreFactory()
{
    if (!onServerStore())
        return {};
    return platform::data::serverConnectionFactory(testServerSettings());
}

// Drops the schemas of a test folder and of the folders below it from the tests' server,
// so that a server kept between runs gathers no "zvtest-*" schemas. `root`: the root of
// the data on the server that named them (the tests' store: the whole file system).
// Nothing on SQLite.
inline void dropServerSchemas(const QString& folder, const QString& root = QStringLiteral("/"))
{
    const platform::data::PqLibrary* pq = onServerStore() ? platform::data::pqLibrary() : nullptr;
    const QByteArray schema = platform::data::serverSchemaName(root, folder).toUtf8();
    if (!pq || schema.isEmpty())
        return;
    PGconn* conn = pq->PQconnectdb(testServerSettings().connection.toUtf8().constData());
    if (pq->PQstatus(conn) == CONNECTION_OK) {
        pq->PQclear(pq->PQexec(conn, "SET lock_timeout = '10s'"));
        // Long paths are cut and hashed behind "zv_": their start is the folder's path too.
        const QByteArray below = schema + '/';
        const QByteArray hashed = "zv_" + below;
        const char* values[] = {schema.constData(), below.constData(), hashed.constData()};
        PGresult* found = pq->PQexecParams(conn,
                                           "SELECT quote_ident(nspname) FROM pg_namespace WHERE nspname = $1 OR "
                                           "left(nspname, length($2)) = $2 OR left(nspname, length($3)) = $3",
                                           3, nullptr, values, nullptr, nullptr, 0);
        for (int i = 0; pq->PQresultStatus(found) == PGRES_TUPLES_OK && i < pq->PQntuples(found); ++i)
            pq->PQclear(
                pq->PQexec(conn, (QByteArray("DROP SCHEMA ") + pq->PQgetvalue(found, i, 0) + " CASCADE").constData()));
        pq->PQclear(found);
    }
    pq->PQfinish(conn);
}

}  // namespace testsupport

// For tests of what only one store has (SQLite's files, its journal, its one-database
// transactions): skipped when the suite runs against the server store.
#define ZV_SQLITE_STORE_ONLY()                                                     \
    do {                                                                           \
        if (::testsupport::onServerStore())                                        \
            GTEST_SKIP() << "a property of the SQLite store's database files";     \
    } while (false)

// For tests that need a server (one of their own, a user that must give its password):
// they run in the pass against the server store, and skip in the other.
#define ZV_SERVER_STORE_ONLY()                                                    \
    do {                                                                          \
        if (!::testsupport::onServerStore())                                      \
            GTEST_SKIP() << "runs in the pass against the server store";          \
    } while (false)
