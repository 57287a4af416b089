/*
 * Adds delivery notes or invoices to the store from a process of its own, for the numbering tests.
 * Registration during static initialisation hands doWork to the shared worker support, and doWork
 * picks the job by its name. Each job opens its file, adds its records one by one and stops at the
 * first failure with what workerFailed returns.
 */
#include "worker.h"

#include "delivery/documentcontext.h"
#include "delivery/numbering.h"
#include "dictionary/dictionary.h"
#include "invoices/invoicerecords.h"
#include "support/worker.h"

namespace deliverytest {
namespace worker {

using platform::data::FileAccess;
using platform::data::Status;
using testsupport::workerFailed;

int addNotes(platform::data::DataContext& data, int count)
{
    FileAccess& dok = *data.file(u"DOKUMENT");
    if (dok.open() != Status::Ok)
        return workerFailed(dok, "open");
    delivery::NoteContext context;
    context.vrstaProdaje = QStringLiteral("V");
    context.enota = 1;
    context.oznakaDokumenta = QStringLiteral("I");
    context.vrstaPrometa = 31;
    for (int i = 0; i < count; ++i) {
        // Priming gives the note its number, so the partner is set only afterwards, on the record
        // that priming left, and insert then completes it.
        if (delivery::primeNoteHeader(dok, context, {QStringLiteral("C"), QStringLiteral("TRG1"), QStringLiteral("BLAG1")}, 1) != Status::Ok)
            return workerFailed(dok, "prime");
        dok.record().setInteger(u"PARTNER", 1);
        if (dok.insert() != Status::Ok)
            return workerFailed(dok, "insert");
    }
    return 0;
}

int addInvoices(platform::data::DataContext& data, std::uint16_t unit, int count)
{
    FileAccess& racuni = *data.file(u"RACUNI");
    if (racuni.open() != Status::Ok)
        return workerFailed(racuni, "open");
    for (int i = 0; i < count; ++i) {
        // Built whole and added, as a transfer of delivery notes adds its invoice.
        racuni.record().clear();
        // The number goes in as 0 because the invoice gets its own only when insert adds it.
        invoices::InvoiceId{QStringLiteral("V"), QStringLiteral("F"), 51, 0}.setInto(racuni.record());
        racuni.record().setInteger(u"ENOTA", unit);
        racuni.record().setText(u"NACINPLACILA", QStringLiteral("B"));
        racuni.record().setText(u"STATUSPARTNERJA", QStringLiteral("D"));
        racuni.record().setText(u"NACINDODELJEVANJASTEVILK", QStringLiteral("C"));
        if (racuni.insert() != Status::Ok)
            return workerFailed(racuni, "insert");
    }
    return 0;
}

int doWork(testsupport::WorkerData& data, const QString& work, const QStringList& arguments)
{
    if (work == u"notes" && !arguments.isEmpty())
        return addNotes(data.context, arguments.at(0).toInt());
    if (work == u"invoices" && arguments.size() > 1)
        return addInvoices(data.context, static_cast<std::uint16_t>(arguments.at(0).toUInt()), arguments.at(1).toInt());
    // A known job with too few arguments ends here too, for example "invoices" with a unit but no
    // count.
    return 2;
}

// Nothing reads this constant; initialising it is what registers the worker.
[[maybe_unused]] const bool registered = testsupport::registerWorker(kWorkerVariable, &dictionary::files, &doWork);

}  // namespace worker
}  // namespace deliverytest
