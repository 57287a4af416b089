#pragma once
// The store the data-layer tests run against: the SQLite store, or with
// ZV_TEST_STORE=postgresql the server store on the throw-away server that
// scripts/pgtestserver.sh started (libpq finds it through PGHOST, PGPORT, PGUSER
// and PGDATABASE). Every test folder becomes a schema of its own. Header only:
// the test programs that use it link the data-file layer.

#include <QString>

#include "platform/data/context.h"
#include "platform/data/pgstore.h"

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

}  // namespace testsupport

// For tests of what only one store has (SQLite's files, its journal, its one-database
// transactions): skipped when the suite runs against the server store.
#define ZV_SQLITE_STORE_ONLY()                                                     \
    do {                                                                           \
        if (::testsupport::onServerStore())                                        \
            GTEST_SKIP() << "a property of the SQLite store's database files";     \
    } while (false)
