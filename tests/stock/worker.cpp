/*
 * Runs a series of stock postings in a process of its own and can kill that process in the middle
 * of one. The static registration at the end hands doWork to the shared worker support; doWork
 * checks and converts the arguments, and postLines does the postings. The result becomes 0 when
 * all were posted, 1 when opening or a posting failed and 2 for arguments it does not take.
 */
#include "worker.h"

#include <csignal>
#include <cstdio>

#include "postingfixture.h"
#include "support/worker.h"

namespace stocktest {
namespace worker {

int postLines(DataContext& data, int note, int count, const QString& stage, int at)
{
    KnjizenjeZaloge posting(data);
    if (!posting.open()) {
        std::fprintf(stderr, "open failed\n");
        return 1;
    }
    int current = 0;
    if (!stage.isEmpty()) {
        const auto kill = stage == u"line" ? KnjizenjeZaloge::Stage::LineWritten : KnjizenjeZaloge::Stage::StockWritten;
        // `current` is captured by reference, so the hook sees the number of the posting under
        // way. SIGKILL cannot be caught: no destructor runs and nothing is rolled back in an
        // orderly way.
        KnjizenjeZaloge::setStageHook([&current, at, kill](KnjizenjeZaloge::Stage s) {
            if (current == at && s == kill)
                std::raise(SIGKILL);
        });
    }
    PostingContext context;
    context.vrstaProdaje = QStringLiteral("V");
    context.oznakaDokumenta = QStringLiteral("I");
    context.vrstaPrometa = kKind;
    context.enota = kUnit;
    context.prometNaZalogo = QStringLiteral("-");
    context.danes = 80010;
    Record& line = data.file(u"DOKPROME")->record();
    for (current = 1; current <= count; ++current) {
        // The same record buffer serves every posting, so it is emptied before the next line is
        // set.
        line.clear();
        line.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
        line.setInteger(u"ENOTA", kUnit);
        line.setText(u"OZNAKADOKUMENTA", QStringLiteral("I"));
        line.setInteger(u"VRSTAPROMETA", kKind);
        line.setInteger(u"STEVILKADOKUMENTA", note);
        line.setText(u"EAN", kA);
        line.setText(u"BLAGOALISTORITEV", QStringLiteral("B"));
        // Each full five adds 15 to the sum: 12 lines give 15 + 15 + 1 + 2 = 33.
        line.setDecimal(u"KOLICINA", Decimal((current - 1) % 5 + 1));
        const PostingResult r = posting.post(PostingRequest::Add, PostingVariant::LineForm, context);
        if (!r.ok()) {
            std::fprintf(stderr, "posting %d failed: %d\n", current, int(r.outcome));
            return 1;
        }
    }
    return 0;
}

int doWork(testsupport::WorkerData& data, const QString& work, const QStringList& arguments)
{
    if (work != u"post" || arguments.size() < 2)
        return 2;
    // A missing stage comes as an empty text and a missing number as 0, which no posting in the
    // loop has, as they count from 1.
    return postLines(data.context, arguments.at(0).toInt(), arguments.at(1).toInt(), arguments.value(2),
                     arguments.value(3).toInt());
}

[[maybe_unused]] const bool registered = testsupport::registerWorker(kWorkerVariable, &dictionary::files, &doWork);

}  // namespace worker

}  // namespace stocktest
