#include "worker.h"

#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include "datafixture.h"
#include "platform/data/reservations.h"
#include "support/testmain.h"
#include "support/teststore.h"

namespace datatest {
namespace {

QString nameIn(const QString& folder, const FileDef& d)
{
    return QDir(folder).filePath(QString::fromLatin1(d.defaultName.data(), qsizetype(d.defaultName.size())).toLower());
}

void say(const QString& line)
{
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

int fail(const FileAccess& f, const char* what)
{
    std::fprintf(stderr, "%s failed: %s\n", what, f.lastError().errorText().toUtf8().constData());
    return 1;
}

int addDocuments(DataContext& context, int count)
{
    FileAccess& doc = *context.file(u"DOC");
    FileAccess& line = *context.file(u"LINE");
    if (context.relations(u"DOC")->open() != Status::Ok)
        return fail(doc, "open");
    for (int i = 0; i < count; ++i) {
        doc.record().clear();
        doc.record().setText(u"KIND", QStringLiteral("A"));
        if (doc.prime(Priming::KeepBuffer) != Status::Ok)
            return fail(doc, "prime document");
        doc.record().setText(u"NAME", QStringLiteral("pid %1").arg(QCoreApplication::applicationPid()));
        if (doc.insert() != Status::Ok)
            return fail(doc, "insert document");
        for (int n = 0; n < 5; ++n) {
            line.record().clear();
            line.record().setText(u"KIND", QStringLiteral("A"));
            line.record().setInteger(u"NO", doc.record().integer(u"NO"));
            if (line.prime(Priming::KeepBuffer) != Status::Ok)
                return fail(line, "prime line");
            line.record().setText(u"ITEM", QStringLiteral("383%1").arg(n));
            if (line.insert() != Status::Ok)
                return fail(line, "insert line");
        }
    }
    return 0;
}

int renumberForever(DataContext& context)
{
    FileAccess& doc = *context.file(u"DOC");
    FileRelations& relations = *context.relations(u"DOC");
    if (relations.open() != Status::Ok)
        return fail(doc, "open");
    for (int n = 1;; ++n) {
        doc.record().setInteger(u"ID", 1);
        if (doc.fetch(u"DOC:IDKEY") != Status::Ok)
            return fail(doc, "fetch");
        doc.record().setInteger(u"NO", doc.record().integer(u"NO") == 1 ? 2 : 1);
        say(QStringLiteral("begin %1").arg(n));
        if (relations.update() != Status::Ok)
            return fail(doc, "renumber");
        say(QStringLiteral("done %1").arg(n));
    }
}

// Takes one from the AMOUNT of document 1, `count` times, each in a transaction
// that holds the write lock for about a millisecond.
int takeStock(DataContext& context, int count)
{
    FileAccess& doc = *context.file(u"DOC");
    if (doc.open() != Status::Ok)
        return fail(doc, "open");
    for (int i = 0; i < count; ++i) {
        DataContext::Transaction tx(context);
        if (!tx.ok()) {
            std::fprintf(stderr, "take %d: %s\n", i, tx.error().errorText().toUtf8().constData());
            return 1;
        }
        doc.record().setInteger(u"ID", 1);
        if (doc.fetch(u"DOC:IDKEY") != Status::Ok)
            return fail(doc, "fetch");
        doc.record().setDecimal(u"AMOUNT", doc.record().decimal(u"AMOUNT") - platform::Decimal(1));
        if (doc.put() != Status::Ok)
            return fail(doc, "put");
        QThread::usleep(1000);
        if (!tx.commit()) {
            std::fprintf(stderr, "commit %d: %s\n", i, tx.error().errorText().toUtf8().constData());
            return 1;
        }
    }
    return 0;
}

// Reserves a new document with a line under it, says so and waits to be killed.
int reserveAndWait(DataContext& context)
{
    FileAccess& doc = *context.file(u"DOC");
    FileAccess& line = *context.file(u"LINE");
    if (context.relations(u"DOC")->open() != Status::Ok)
        return fail(doc, "open");
    doc.record().clear();
    doc.record().setText(u"KIND", QStringLiteral("R"));
    if (doc.prime(Priming::KeepBuffer) != Status::Ok)
        return fail(doc, "prime document");
    line.record().clear();
    line.record().setText(u"KIND", QStringLiteral("R"));
    line.record().setInteger(u"NO", doc.record().integer(u"NO"));
    if (line.prime(Priming::KeepBuffer) != Status::Ok || line.insert() != Status::Ok)
        return fail(line, "line");
    say(QStringLiteral("reserved %1").arg(doc.record().integer(u"NO")));
    for (;;)
        QThread::sleep(1);
}

}  // namespace

int runWorker(const QString& work, const QStringList& arguments)
{
    if (arguments.isEmpty())
        return 2;
    const QString folder = arguments.at(0);
    platform::ScriptedMessageService messages;  // questions answered yes, notices recorded
    Dictionary dictionary(testFiles());
    DataEnvironment env(dictionary, [&](const FileDef& d) { return nameIn(folder, d); }, testsupport::testStoreFactory());
    DataContext context(env);
    int result = 2;
    if (work == u"documents" && arguments.size() > 1)
        result = addDocuments(context, arguments.at(1).toInt());
    else if (work == u"stock" && arguments.size() > 1)
        result = takeStock(context, arguments.at(1).toInt());
    else if (work == u"cascade")
        result = renumberForever(context);
    else if (work == u"reserve" && arguments.size() > 1) {
        env.setReservations(std::make_shared<ReservationRegister>(arguments.at(1)));
        result = reserveAndWait(context);
    }
    for (const auto& m : messages.shown())
        std::fprintf(stderr, "message: %s - %s\n", m.title.toUtf8().constData(), m.text.toUtf8().constData());
    return result;
}

namespace {

// Started with ZV_DATA_WORKER set, the test program does that work instead of its tests.
[[maybe_unused]] const bool workerHook = testsupport::setMainHook([](const QStringList& arguments) -> std::optional<int> {
    if (!qEnvironmentVariableIsSet(kWorkerVariable))
        return std::nullopt;
    return runWorker(qEnvironmentVariable(kWorkerVariable), arguments);
});

}  // namespace

}  // namespace datatest
