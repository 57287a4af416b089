/*
 * Gives tests scratch folders and a look at what the program left on disk, as file bytes, file
 * names and SQL rows. Failures come back as values (empty bytes, an "error: ..." row) instead of
 * stopping the test, so callers must check what they get.
 */
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include "platform/data/sqlitestore.h"

namespace testsupport {

TempFolder::TempFolder() : dir_(QDir::tempPath() + QStringLiteral("/zvtest-XXXXXX")) {}

void TempFolder::write(const QString& name, const QByteArray& bytes) const
{
    QString full = file(name);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// A file that cannot be opened reads the same as an empty one.
QByteArray TempFolder::read(const QString& name) const
{
    QFile f(file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString databaseIn(const QString& folder)
{
    return QDir(folder).filePath(QString::fromLatin1(platform::data::kDatabaseFileName));
}

QStringList filesUnder(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out.push_back(QDir(folder).relativeFilePath(it.next()));
    // The iterator promises no order, so sorting lets tests compare whole lists.
    out.sort();
    return out;
}

QStringList sqlRows(const QString& database, const QString& sql)
{
    QStringList rows;
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing database is an error instead of a new empty file.
    if (sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // SQLite hands out a handle even when opening fails, and it must still be closed.
        sqlite3_close(db);
        return {QStringLiteral("error: cannot open")};
    }
    const QByteArray text = sql.toUtf8();
    const char* next = text.constData();
    while (next && *next) {
        sqlite3_stmt* stmt = nullptr;
        // Moves `next` past the statement just compiled, so `text` must outlive the loop.
        if (sqlite3_prepare_v2(db, next, -1, &stmt, &next) != SQLITE_OK) {
            rows << QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
            break;
        }
        if (!stmt)  // blanks or a comment after the last statement
            continue;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            QStringList columns;
            // NULL gives empty text: "SELECT 1, NULL; SELECT 2" returns the rows "1|" and "2".
            for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
            rows << columns.join(u'|');
        }
        sqlite3_finalize(stmt);
        // Rows read before the failure stay in front of the error row.
        if (rc != SQLITE_DONE) {
            rows << QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
            break;
        }
    }
    sqlite3_close(db);
    return rows;
}

// As ctest hands them, else the trees this program was built from (a test program run
// directly, from any folder).
QString sourceDir() { return qEnvironmentVariable("ZV_SOURCE_DIR", QStringLiteral(ZV_BUILT_SOURCE_DIR)); }
// The built-in path serves only when the variable is unset; one set to nothing gives an empty
// path.
QString binaryDir() { return qEnvironmentVariable("ZV_BINARY_DIR", QStringLiteral(ZV_BUILT_BINARY_DIR)); }

}  // namespace testsupport
