// Memory and open files of many windows that read one large file: each window is a
// data context with its own connection, as an MDI child is; each reads its own stretch
// of document lines along a key. Beside it the floor: as many plain SQLite connections
// (the C API, SQLite's default page cache) reading the same rows.
//
// Printed: the resident memory above what the program held before the windows opened
// (MiB, and per window), the open file handles, and the layer's memory over the
// floor's. The windows stay open until measured.
//
// ZV_BENCH_WINDOWS (100), ZV_BENCH_WINDOW_LINES (200000 lines in the file) and
// ZV_BENCH_WINDOW_READS (10000 rows read per window) choose other sizes.

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include "benchsupport.h"
#include "dictionary/dictionary.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/sqlitestore.h"
#include "platform/services/messages.h"

using namespace platform::data;

namespace {

using bench::check;

constexpr int kLinesPerDocument = 10;

using platform::qs;

int setting(const char* name, int fallback)
{
    const int n = qEnvironmentVariableIntValue(name);
    return n > 0 ? n : fallback;
}

double residentMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return double(std::stol(line.substr(6))) / 1024;
    return 0;
}

int openFiles() { return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size()); }

void build(DataEnvironment& env, int lines)
{
    DataContext context(env);
    FileAccess& line = *context.file(u"DOKPROME");
    check(line.open() == Status::Ok, "open");
    DataContext::Transaction tx(context);
    for (int n = 0; n < lines; ++n) {
        Record& r = line.record();
        r.clear();
        r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
        r.setText(u"OZNAKADOKUMENTA", QStringLiteral("I"));
        r.setInteger(u"VRSTAPROMETA", 31);
        r.setInteger(u"STEVILKADOKUMENTA", n / kLinesPerDocument + 1);
        r.setInteger(u"ENOTA", 1);
        r.setInteger(u"POSTAVKADOKUMENTA", n % kLinesPerDocument + 1);
        r.setText(u"EAN", QStringLiteral("383%1").arg(n % 5000, 10, 10, QChar(u'0')));
        r.setText(u"NAZIV", QStringLiteral("IZDELEK ŠTEVILKA %1 ZA PRODAJO NA DEBELO").arg(n % 5000));
        r.setInteger(u"KOLICINA", 3);
        check(line.add() == Status::Ok, "line");
    }
    check(tx.commit(), "commit");
    check(line.close() == Status::Ok, "close");
}

// A window: its context, reading `reads` lines from document `first` on.
std::unique_ptr<DataContext> openWindow(DataEnvironment& env, int first, int reads)
{
    auto context = std::make_unique<DataContext>(env);
    FileAccess& line = *context->file(u"DOKPROME");
    check(line.open() == Status::Ok, "open");
    line.record().clear();
    line.record().setText(u"VRSTAPRODAJE", QStringLiteral("V"));
    line.record().setText(u"OZNAKADOKUMENTA", QStringLiteral("I"));
    line.record().setInteger(u"VRSTAPROMETA", 31);
    line.record().setInteger(u"ENOTA", 1);
    line.record().setInteger(u"STEVILKADOKUMENTA", first);
    check(line.setPosition(u"DOKPROME:ENOTASTEVILKAKLJUC") == Status::Ok, "position");
    for (int i = 0; i < reads && line.next() == Status::Ok; ++i) {
    }
    return context;  // stays open, as a window does
}

// The floor's window: a plain connection reading the same rows.
sqlite3* openPlain(const QString& folder, int first, int reads)
{
    sqlite3* db = nullptr;
    const QByteArray path = QDir(folder).filePath(QString::fromLatin1(kDatabaseFileName)).toUtf8();
    check(sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK, "open database");
    sqlite3_stmt* stmt = nullptr;
    // The lines were added in document order: the same rows by row id.
    check(sqlite3_prepare_v2(db, "SELECT * FROM dokprome WHERE zv_row >= ? ORDER BY zv_row LIMIT ?", -1, &stmt,
                             nullptr) == SQLITE_OK,
          "prepare");
    sqlite3_bind_int(stmt, 1, (first - 1) * kLinesPerDocument + 1);
    sqlite3_bind_int(stmt, 2, reads);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
    }
    sqlite3_finalize(stmt);
    return db;
}

// One measurement in a process of its own ("layer" or "floor" on `folder`), so that
// neither inherits the other's heap: "MiB_above files".
int measure(const QString& what, const QString& folder, int windows, int documents, int reads)
{
    const Dictionary dictionary(dictionary::files());
    DataEnvironment env(dictionary, [&](const FileDef& d) { return QDir(folder).filePath(qs(d.defaultName).toLower()); });
    auto firstOf = [&](int w) { return 1 + int(std::int64_t(w) * documents / windows); };
    const double start = residentMiB();
    const int filesStart = openFiles();
    std::vector<std::unique_ptr<DataContext>> open;  // stay open until measured
    std::vector<sqlite3*> plain;
    for (int w = 0; w < windows; ++w) {
        if (what == u"layer")
            open.push_back(openWindow(env, firstOf(w), reads));
        else
            plain.push_back(openPlain(folder, firstOf(w), reads));
    }
    std::printf("%.1f %d\n", residentMiB() - start, openFiles() - filesStart);
    for (sqlite3* db : plain)
        sqlite3_close(db);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    platform::ScriptedMessageService messages;
    const int windows = setting("ZV_BENCH_WINDOWS", 100);
    const int lines = setting("ZV_BENCH_WINDOW_LINES", 200000);
    const int reads = setting("ZV_BENCH_WINDOW_READS", 10000);
    const int documents = lines / kLinesPerDocument;
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == u"--measure")
        return measure(args.at(2), args.at(3), windows, documents, reads);

    const Dictionary dictionary(dictionary::files());
    QTemporaryDir root;
    const QString folder = QDir(root.path()).filePath(QStringLiteral("data"));
    QDir().mkpath(folder);
    {
        DataEnvironment env(dictionary,
                            [&](const FileDef& d) { return QDir(folder).filePath(qs(d.defaultName).toLower()); });
        build(env, lines);
    }
    std::printf("windows %d, file of %d lines, %d read per window\n", windows, lines, reads);
    std::printf("%-8s %12s %14s %8s\n", "", "MiB_above", "MiB_per_window", "files");
    double figures[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const QString what = i == 0 ? QStringLiteral("layer") : QStringLiteral("floor");
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--measure"), what, folder});
        check(child.waitForFinished(-1) && child.exitCode() == 0, "measurement");
        const QStringList said = QString::fromUtf8(child.readAllStandardOutput()).trimmed().split(u' ');
        check(said.size() == 2, "measurement output");
        figures[i] = said.at(0).toDouble();
        std::printf("%-8s %12.1f %14.2f %8d\n", what.toUtf8().constData(), figures[i], figures[i] / windows,
                    said.at(1).toInt());
    }
    std::printf("memory ratio (layer / floor): %.2f\n", figures[1] > 0 ? figures[0] / figures[1] : 0.0);
    return 0;
}
