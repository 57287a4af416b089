#include "worker.h"

#include <cstdio>

#include <QDir>

#include "delivery/documentcontext.h"
#include "delivery/numbering.h"
#include "dictionary/dictionary.h"
#include "invoices/invoicerecords.h"
#include "platform/data/context.h"
#include "platform/data/dictionary.h"
#include "platform/services/messages.h"
#include "support/testmain.h"
#include "support/teststore.h"

namespace deliverytest {
namespace {

using platform::data::FileAccess;
using platform::data::Status;

int fail(const FileAccess& f, const char* what)
{
    std::fprintf(stderr, "%s failed: %s\n", what, f.lastError().errorText().toUtf8().constData());
    return 1;
}

int addNotes(platform::data::DataContext& data, int count)
{
    FileAccess& dok = *data.file(u"DOKUMENT");
    if (dok.open() != Status::Ok)
        return fail(dok, "open");
    delivery::NoteContext context;
    context.vrstaProdaje = QStringLiteral("V");
    context.enota = 1;
    context.oznakaDokumenta = QStringLiteral("I");
    context.vrstaPrometa = 31;
    for (int i = 0; i < count; ++i) {
        if (delivery::primeNoteHeader(dok, context, {QStringLiteral("C"), QStringLiteral("TRG1"), QStringLiteral("BLAG1")}, 1) != Status::Ok)
            return fail(dok, "prime");
        dok.record().setInteger(u"PARTNER", 1);
        if (dok.insert() != Status::Ok)
            return fail(dok, "insert");
    }
    return 0;
}

int addInvoices(platform::data::DataContext& data, std::uint16_t unit, int count)
{
    FileAccess& racuni = *data.file(u"RACUNI");
    if (racuni.open() != Status::Ok)
        return fail(racuni, "open");
    for (int i = 0; i < count; ++i) {
        // Built whole and added, as a transfer of delivery notes adds its invoice.
        racuni.record().clear();
        invoices::InvoiceId{QStringLiteral("V"), QStringLiteral("F"), 51, 0}.setInto(racuni.record());
        racuni.record().setInteger(u"ENOTA", unit);
        racuni.record().setText(u"NACINPLACILA", QStringLiteral("B"));
        racuni.record().setText(u"STATUSPARTNERJA", QStringLiteral("D"));
        racuni.record().setText(u"NACINDODELJEVANJASTEVILK", QStringLiteral("C"));
        if (racuni.insert() != Status::Ok)
            return fail(racuni, "insert");
    }
    return 0;
}

}  // namespace

int runWorker(const QString& work, const QStringList& arguments)
{
    if (arguments.size() < 2)
        return 2;
    const QString folder = arguments.at(0);
    platform::ScriptedMessageService messages;
    platform::data::Dictionary dictionary(dictionary::files());
    platform::data::DataEnvironment env(
        dictionary,
        [&](const platform::data::FileDef& d) {
            return QDir(folder).filePath(QString::fromLatin1(d.defaultName.data(), qsizetype(d.defaultName.size())).toLower());
        },
        testsupport::testStoreFactory());
    platform::data::DataContext data(env);
    int result = 2;
    if (work == u"notes")
        result = addNotes(data, arguments.at(1).toInt());
    else if (work == u"invoices" && arguments.size() > 2)
        result = addInvoices(data, static_cast<std::uint16_t>(arguments.at(1).toUInt()), arguments.at(2).toInt());
    for (const auto& m : messages.shown())
        std::fprintf(stderr, "message: %s - %s\n", m.title.toUtf8().constData(), m.text.toUtf8().constData());
    return result;
}

namespace {

// Started with ZV_DELIVERY_WORKER set, the test program does that work instead of its tests.
[[maybe_unused]] const bool workerHook = testsupport::setMainHook([](const QStringList& arguments) -> std::optional<int> {
    if (!qEnvironmentVariableIsSet(kWorkerVariable))
        return std::nullopt;
    return runWorker(qEnvironmentVariable(kWorkerVariable), arguments);
});

}  // namespace
}  // namespace deliverytest
