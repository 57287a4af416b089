/*
 * Runs one receipt transfer or one receipt export and kills its own process partway, which leaves
 * the files as a crash at that point would. doTransferWork sets a hook that raises SIGKILL at the
 * chosen step and then starts the real operation. Coming back from that operation means the hook
 * did not fire, which is reported on stderr. The static initializer at the end registers the
 * function for the worker variable.
 */
#include "transferworker.h"

#include <csignal>
#include <cstdio>

#include "dictionary/dictionary.h"
#include "platform/data/transfercontainer.h"
#include "purchasing/receipttransfer.h"
#include "purchasing/transferfiles.h"

namespace receipttest {
namespace transferworker {

stock::DocumentId receiptNumber(int number)
{
    return {QStringLiteral("V"), 1, QStringLiteral("N"), 16, number};
}

int doTransferWork(testsupport::WorkerData& data, const QString& work, const QStringList& arguments)
{
    // The result is 2 for too few arguments or an unknown work, 1 for an operation that ran
    // through without being killed.
    if (arguments.size() < 2)
        return 2;
    const int number = arguments.at(0).toInt();
    if (work == u"issue") {
        const int kill = arguments.at(1).toInt();
        // SIGKILL cannot be caught, so no destructor or rollback code runs after the chosen line.
        purchasing::setTransferLineHook([kill](int line) {
            if (line == kill)
                std::raise(SIGKILL);
        });
        purchasing::TransferOrder o;
        o.source = receiptNumber(number);
        o.vrstaProdaje = QStringLiteral("V");
        o.kind = 31;
        o.warehouse = 1;
        o.date = platform::today();
        o.marks.stevilcenje = QStringLiteral("C");
        const purchasing::TransferResult r = purchasing::makeReceiptTransfer(data.context, o);
        std::fprintf(stderr, "not killed: %s\n", r.text.toUtf8().constData());
        return 1;
    }
    if (work == u"export") {
        platform::data::setContainerHook([](const char* step) {
            if (std::string_view(step) == "lines")
                std::raise(SIGKILL);
        });
        const purchasing::ExportResult r =
            purchasing::exportReceipt(data.context, receiptNumber(number), purchasing::keyPaths(arguments.at(1)));
        std::fprintf(stderr, "not killed: %s\n", r.text.toUtf8().constData());
        return 1;
    }
    return 2;
}

[[maybe_unused]] const bool registered =
    testsupport::registerWorker(kTransferWorkerVariable, &dictionary::files, &doTransferWork);

}  // namespace transferworker
}  // namespace receipttest
