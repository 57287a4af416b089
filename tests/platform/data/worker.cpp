/*
 * Carries out one of four database jobs in a process of its own, so that a test can watch, compete
 * with or kill it. A static initializer hands doWork to the test support, and doWork picks the job
 * by its word and passes on its int result. Two jobs work through a count and return 0; the other
 * two go on until killed and return only on a failure. Those two report their progress through
 * say, which is how the watcher knows when to strike.
 */
#include "worker.h"

#include <cstdio>

#include <QCoreApplication>
#include <QThread>

#include "datafixture.h"
#include "platform/data/reservations.h"
#include "support/worker.h"

namespace datatest {
namespace worker {

using testsupport::workerFailed;

// Flushes after each line: stdout into a pipe is buffered in blocks, so a line still in the buffer
// would reach the reader late, or not at all once the process is killed.
void say(const QString& line)
{
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// Opens no transaction of its own around a document and its lines. The lines take NO from the
// document's record buffer, which must stay untouched until the inner loop ends.
int addDocuments(DataContext& context, int count)
{
    FileAccess& doc = *context.file(u"DOC");
    FileAccess& line = *context.file(u"LINE");
    if (context.relations(u"DOC")->open() != Status::Ok)
        return workerFailed(doc, "open");
    for (int i = 0; i < count; ++i) {
        doc.record().clear();
        doc.record().setText(u"KIND", QStringLiteral("A"));
        if (doc.prime(Priming::KeepBuffer) != Status::Ok)
            return workerFailed(doc, "prime document");
        doc.record().setText(u"NAME", QStringLiteral("pid %1").arg(QCoreApplication::applicationPid()));
        if (doc.insert() != Status::Ok)
            return workerFailed(doc, "insert document");
        for (int n = 0; n < 5; ++n) {
            line.record().clear();
            line.record().setText(u"KIND", QStringLiteral("A"));
            line.record().setInteger(u"NO", doc.record().integer(u"NO"));
            if (line.prime(Priming::KeepBuffer) != Status::Ok)
                return workerFailed(line, "prime line");
            line.record().setText(u"ITEM", QStringLiteral("383%1").arg(n));
            if (line.insert() != Status::Ok)
                return workerFailed(line, "insert line");
        }
    }
    return 0;
}

int renumberForever(DataContext& context)
{
    FileAccess& doc = *context.file(u"DOC");
    FileRelations& relations = *context.relations(u"DOC");
    if (relations.open() != Status::Ok)
        return workerFailed(doc, "open");
    for (int n = 1;; ++n) {
        doc.record().setInteger(u"ID", 1);
        if (doc.fetch(u"DOC:IDKEY") != Status::Ok)
            return workerFailed(doc, "fetch");
        // Turns 1 into 2 and anything else into 1, so each round changes the number and update()
        // has a new one to carry through.
        doc.record().setInteger(u"NO", doc.record().integer(u"NO") == 1 ? 2 : 1);
        say(QStringLiteral("begin %1").arg(n));
        if (relations.update() != Status::Ok)
            return workerFailed(doc, "renumber");
        say(QStringLiteral("done %1").arg(n));
    }
}

// Takes one from the AMOUNT of document 1, `count` times, each in a transaction
// that holds the write lock for about a millisecond.
int takeStock(DataContext& context, int count)
{
    FileAccess& doc = *context.file(u"DOC");
    if (doc.open() != Status::Ok)
        return workerFailed(doc, "open");
    for (int i = 0; i < count; ++i) {
        // Opened before the fetch, so that reading AMOUNT and writing it back lie in one
        // transaction. With the fetch outside, two processes could both read 10 and both write 9,
        // losing one of the two takes.
        DataContext::Transaction tx(context);
        if (!tx.ok()) {
            std::fprintf(stderr, "take %d: %s\n", i, tx.error().errorText().toUtf8().constData());
            return 1;
        }
        doc.record().setInteger(u"ID", 1);
        if (doc.fetch(u"DOC:IDKEY") != Status::Ok)
            return workerFailed(doc, "fetch");
        doc.record().setDecimal(u"AMOUNT", doc.record().decimal(u"AMOUNT") - platform::Decimal(1));
        if (doc.put() != Status::Ok)
            return workerFailed(doc, "put");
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
        return workerFailed(doc, "open");
    doc.record().clear();
    doc.record().setText(u"KIND", QStringLiteral("R"));
    // The document is primed but not inserted, while its line is: the number exists in the line
    // and as a reservation, with no document record written here.
    if (doc.prime(Priming::KeepBuffer) != Status::Ok)
        return workerFailed(doc, "prime document");
    line.record().clear();
    line.record().setText(u"KIND", QStringLiteral("R"));
    line.record().setInteger(u"NO", doc.record().integer(u"NO"));
    if (line.prime(Priming::KeepBuffer) != Status::Ok || line.insert() != Status::Ok)
        return workerFailed(line, "line");
    say(QStringLiteral("reserved %1").arg(doc.record().integer(u"NO")));
    for (;;)
        QThread::sleep(1);
}

int doWork(testsupport::WorkerData& data, const QString& work, const QStringList& arguments)
{
    DataContext& context = data.context;
    if (work == u"documents" && !arguments.isEmpty())
        return addDocuments(context, arguments.at(0).toInt());
    if (work == u"stock" && !arguments.isEmpty())
        return takeStock(context, arguments.at(0).toInt());
    if (work == u"cascade")
        return renumberForever(context);
    if (work == u"reserve" && !arguments.isEmpty()) {
        // The register has to be in place before reserveAndWait primes the document, as that is
        // the step that takes the number.
        data.environment.setReservations(std::make_shared<ReservationRegister>(arguments.at(0)));
        return reserveAndWait(context);
    }
    // Reached for an unknown word and also for a known one that lacks its argument.
    return 2;
}

// The variable exists for the call in its initializer; nothing reads it, hence maybe_unused.
[[maybe_unused]] const bool registered = testsupport::registerWorker(kWorkerVariable, &testFiles, &doWork);

}  // namespace worker

}  // namespace datatest
