// A partner's code changed through the partner form: the cascade into its documents
// and invoices, its contract moved and its accounting mirror renamed, all in one
// transaction. Its floor: the SQLite C API doing the same UPDATEs, one prepared
// statement per table, on a copy of the same database, in one transaction.
//
// Printed per size: the form's time, the floor's and their ratio; only the ratio
// compares between runs. Sizes: 10,000 and 100,000 documents (and as many invoices);
// ZV_BENCH_DOCUMENTS="2000,10000" chooses others.

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include "benchsupport.h"
#include "dictionary/dictionary.h"
#include "partners/partnerform.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/sqlitestore.h"
#include "platform/services/messages.h"
#include "platform/ui/form.h"
#include "shell/globals.h"

using namespace platform::data;
using bench::require;

namespace {

using bench::seconds;

// The new code must be one that no partner holds. build adds partners 20 and 21, so 30 is free.
constexpr std::int64_t kOld = 20;
constexpr std::int64_t kNew = 30;

using platform::qs;

// Each file under its default name; the mirror beside the partners, under its own.
QString nameIn(const QString& folder, const FileDef& d)
{
    // The mirror's file name here differs from its label, so it can't be derived by the general
    // rule below.
    if (qs(d.label) == u"SFPARTFIN")
        return QDir(folder).filePath(QStringLiteral("sfparfin.tps"));
    // Lower-cases the default name and turns backslashes into slashes, so a name like A\B.TPS
    // becomes a/b.tps under the folder.
    return QDir(folder).filePath(qs(d.defaultName).toLower().replace(u'\\', u'/'));
}

// Drops the folder and the last suffix, so the mirror gives "sfparfin". floorRun puts this name
// straight into its SQL, so it has to come from the same nameIn that the environments use.
QString tableOf(const QString& folder, const FileDef& d) { return QFileInfo(nameIn(folder, d)).completeBaseName(); }

// Clears the record first, because the callers refill one record buffer row after row and a field
// left out of the list would otherwise keep the previous row's value.
void set(Record& r, std::initializer_list<std::pair<const char16_t*, Value>> values)
{
    r.clear();
    for (const auto& [name, v] : values)
        r.set(QStringView(name), v);
}

// The partner with `documents` documents and as many invoices, a contract and a mirror;
// beside it another partner.
void build(DataEnvironment& env, int documents)
{
    DataContext context(env);
    FileRelations& partners = *context.relations(u"SFPARTN");
    require(partners.open(), "open");
    FileAccess& contracts = *context.file(u"SFPARPOG");
    FileAccess& mirror = *context.file(u"SFPARTFIN");
    require(contracts.open(), "open contracts");
    require(mirror.open(), "open mirror");
    FileAccess& docs = *context.file(u"DOKUMENT");
    FileAccess& invoices = *context.file(u"RACUNI");
    // A single transaction covers every add below, and the rows stay only through the explicit
    // commit at the end, which comes before the files are closed.
    DataContext::Transaction tx(context);
    // Partner 21 gets no contract, mirror, documents or invoices; it is a row the change of 20
    // must pass by.
    for (const std::int64_t code : {kOld, std::int64_t{21}}) {
        set(partners.file().record(), {{u"SIFRA", code}, {u"NAZIV", QStringLiteral("PARTNER")},
                                       {u"NASLOV", QStringLiteral("CESTA")}, {u"DDV", QStringLiteral("D")},
                                       {u"BONITETA", std::int64_t{1}}, {u"ZACETEKVALUTE", QStringLiteral("D")}});
        require(partners.file().add(), "partner");
    }
    set(contracts.record(), {{u"SIFRA", kOld}});
    require(contracts.add(), "contract");
    set(mirror.record(), {{u"SIFRA", kOld}});
    require(mirror.add(), "mirror");
    // Every document and invoice carries kOld, so the change has to touch all of them: 10,000
    // documents mean 20,000 dependent rows.
    for (std::int64_t n = 1; n <= documents; ++n) {
        set(docs.record(), {{u"ID", n}, {u"VRSTAPRODAJE", QStringLiteral("V")}, {u"ENOTA", std::int64_t{1}},
                            {u"OZNAKADOKUMENTA", QStringLiteral("I")}, {u"VRSTAPROMETA", std::int64_t{31}},
                            {u"STEVILKADOKUMENTA", n}, {u"PARTNER", kOld}});
        require(docs.add(), "document");
        set(invoices.record(), {{u"VRSTAPRODAJE", QStringLiteral("V")}, {u"ENOTA", std::int64_t{1}},
                                {u"OZNAKADOKUMENTA", QStringLiteral("F")}, {u"VRSTAPROMETA", std::int64_t{51}},
                                {u"STEVILKADOKUMENTA", n}, {u"PARTNER", kOld}});
        require(invoices.add(), "invoice");
    }
    if (!tx.commit())
        require(Status::Fatal, "commit");
    require(contracts.close(), "close");
    require(mirror.close(), "close");
    require(partners.close(), "close");
}

// Moves what the write-ahead log still holds into the main database file and empties the log. main
// copies only that one file, so rows left in the log would be absent from the floor's copy.
void checkpoint(const QString& folder)
{
    sqlite3* db = nullptr;
    const QByteArray path = QDir(folder).filePath(QString::fromLatin1(kDatabaseFileName)).toUtf8();
    if (sqlite3_open(path.constData(), &db) != SQLITE_OK ||
        sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) != SQLITE_OK)
        require(Status::Fatal, "checkpoint");
    sqlite3_close(db);
}

// Opens the partner form on kOld, types kNew into its code field and times only ok(). Fetching the
// record, building the form and setting the field stay outside the clock, as does preparing the
// statements in floorRun.
double formRun(DataEnvironment& env)
{
    platform::ui::WindowContext context(env, QStringLiteral("bench"));
    FileAccess& partners = *context.data().file(u"SFPARTN");
    require(partners.open(), "open");
    // The fetch by key reads its key value from the record, so the code is set in a cleared buffer
    // first.
    partners.record().clear();
    partners.record().setInteger(u"SIFRA", kOld);
    require(partners.fetch(u"SFPARTN:SIFRAKLJUC"), "fetch");
    platform::ui::Response answer = platform::ui::Response::None;
    // The callback writes to this local by reference. It is checked right after ok(), so a save
    // that did not complete ends up in require and isn't reported as a time.
    partners::UpdateSFPARTN(context, platform::ui::Request::Change,
                            [&](platform::ui::Response r) { answer = r; });
    platform::ui::FormController* form = platform::ui::FormController::topmost(context);
    if (!form)
        require(Status::Fatal, "form");
    form->setValue(form->fieldIndex(u"SFPARTN:SIFRA"), kNew);
    const auto start = std::chrono::steady_clock::now();
    form->ok();
    const auto took = std::chrono::steady_clock::now() - start;
    if (answer != platform::ui::Response::Completed)
        require(Status::Refused, "save");
    require(partners.close(), "close");
    return seconds(took);
}

// The partner, every file its relations cascade to, its contract and its mirror: one
// UPDATE each.
double floorRun(const QString& folder, const Dictionary& dictionary)
{
    sqlite3* db = nullptr;
    const QByteArray path = QDir(folder).filePath(QString::fromLatin1(kDatabaseFileName)).toUtf8();
    if (sqlite3_open(path.constData(), &db) != SQLITE_OK)
        require(Status::Fatal, "open database");
    sqlite3_busy_timeout(db, kBusyWaitMs);
    // The log mode and the sync level affect what a commit costs, and the commit is inside the
    // timed part. The sync level belongs to the connection, so it is set here after opening.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, (std::string("PRAGMA synchronous=") + kSynchronous).c_str(), nullptr, nullptr, nullptr);
    const FileDef& partner = *dictionary.find(u"SFPARTN");
    // These three are listed by hand and the cascading relations are added below. Were a table
    // listed twice with the same column, its second UPDATE would find no row left with the old
    // code.
    std::vector<std::pair<QString, QString>> targets{
        {tableOf(folder, partner), QStringLiteral("SIFRA")},
        {tableOf(folder, *dictionary.find(u"SFPARPOG")), QStringLiteral("SIFRA")},
        {tableOf(folder, *dictionary.find(u"SFPARTFIN")), QStringLiteral("SIFRA")},
    };
    // Takes only the first link's child field as the column to rewrite. Each cascading child must
    // be in the dictionary, since the result of find is dereferenced unchecked.
    for (const RelationDef& r : partner.relations)
        if (r.onUpdate == RelationMode::Cascade)
            targets.emplace_back(tableOf(folder, *dictionary.find(qs(r.child))), qs(r.links.front().childField));
    std::vector<sqlite3_stmt*> statements;
    for (const auto& [table, column] : targets) {
        // Table and column names can't be bound as parameters, so they go into the text, with %2
        // filling both the assignment and the condition. The codes are bound: ?1 is the new one,
        // ?2 the old.
        const QString sql =
            QStringLiteral("UPDATE \"%1\" SET zv_version = zv_version + 1, \"%2\" = ?1 WHERE \"%2\" = ?2").arg(table, column);
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
            require(Status::Fatal, "prepare");
        statements.push_back(stmt);
    }
    const auto start = std::chrono::steady_clock::now();
    // Takes the write lock at the start, not at the first UPDATE.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (sqlite3_stmt* stmt : statements) {
        sqlite3_bind_int64(stmt, 1, kNew);
        sqlite3_bind_int64(stmt, 2, kOld);
        // An UPDATE without RETURNING yields no rows, so the first step runs it to the end and
        // SQLITE_DONE is the success result, even when no row matched.
        if (sqlite3_step(stmt) != SQLITE_DONE)
            require(Status::Fatal, "update");
        sqlite3_reset(stmt);
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        require(Status::Fatal, "commit");
    const auto took = std::chrono::steady_clock::now() - start;
    // Statements are finalized first, because sqlite3_close refuses to close a connection that
    // still has some.
    for (sqlite3_stmt* stmt : statements)
        sqlite3_finalize(stmt);
    sqlite3_close(db);
    return seconds(took);
}

}  // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when the QApplication is constructed, so this must come before
    // it. A value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::ScriptedMessageService messages;
    shell::globals().PARTNERJINORKAL = "D";
    const Dictionary dictionary(dictionary::files());
    std::printf("%-10s %10s %10s %8s\n", "documents", "form_s", "floor_s", "ratio");
    for (const int documents : bench::sizesFrom("ZV_BENCH_DOCUMENTS", "10000,100000")) {
        QTemporaryDir root;
        const QString formFolder = QDir(root.path()).filePath(QStringLiteral("form/data"));
        const QString floorFolder = QDir(root.path()).filePath(QStringLiteral("floor/data"));
        // QFile::copy doesn't create missing folders, so the floor's folder must exist beforehand.
        QDir().mkpath(formFolder);
        QDir().mkpath(floorFolder);
        {
            // The inner block destroys this environment before the checkpoint and the copy below.
            DataEnvironment env(dictionary, [&](const FileDef& d) { return nameIn(formFolder, d); });
            build(env, documents);
        }
        checkpoint(formFolder);
        if (!QFile::copy(QDir(formFolder).filePath(QString::fromLatin1(kDatabaseFileName)),
                         QDir(floorFolder).filePath(QString::fromLatin1(kDatabaseFileName))))
            require(Status::Fatal, "copy");
        // Each run turns 20 into 30 and so uses up its database. The floor works on the copy,
        // leaving the original with the old code for formRun.
        const double floor = floorRun(floorFolder, dictionary);
        DataEnvironment env(dictionary, [&](const FileDef& d) { return nameIn(formFolder, d); });
        const double form = formRun(env);
        // Goes to stderr so that the table on stdout stays intact; only the first message is
        // printed.
        if (!messages.shown().empty())
            std::fprintf(stderr, "message: %s\n", qPrintable(messages.shown().front().text));
        // A form time of 1.200 s over a floor of 0.400 s prints a ratio of 3.00.
        std::printf("%-10d %10.3f %10.3f %8.2f\n", documents, form, floor, form / floor);
        // Shows each size's row as soon as it is done, even when stdout is redirected and
        // buffered.
        std::fflush(stdout);
    }
    return 0;
}
