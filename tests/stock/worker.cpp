#include "worker.h"

#include <csignal>
#include <cstdio>

#include <QDir>

#include "postingfixture.h"
#include "support/testmain.h"
#include "support/teststore.h"

namespace stocktest {
namespace {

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
        line.clear();
        line.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
        line.setInteger(u"ENOTA", kUnit);
        line.setText(u"OZNAKADOKUMENTA", QStringLiteral("I"));
        line.setInteger(u"VRSTAPROMETA", kKind);
        line.setInteger(u"STEVILKADOKUMENTA", note);
        line.setText(u"EAN", kA);
        line.setText(u"BLAGOALISTORITEV", QStringLiteral("B"));
        line.setDecimal(u"KOLICINA", Decimal((current - 1) % 5 + 1));
        const PostingResult r = posting.post(PostingRequest::Add, PostingVariant::LineForm, context);
        if (!r.ok()) {
            std::fprintf(stderr, "posting %d failed: %d\n", current, int(r.outcome));
            return 1;
        }
    }
    return 0;
}

}  // namespace

int runWorker(const QString& work, const QStringList& arguments)
{
    if (work != u"post" || arguments.size() < 3)
        return 2;
    const QString folder = arguments.at(0);
    platform::ScriptedMessageService messages;
    platform::data::Dictionary dictionary(dictionary::files());
    platform::data::DataEnvironment env(
        dictionary,
        [&](const platform::data::FileDef& d) { return QDir(folder).filePath(platform::qs(d.defaultName).toLower()); },
        testsupport::testStoreFactory());
    DataContext data(env);
    const int result = postLines(data, arguments.at(1).toInt(), arguments.at(2).toInt(), arguments.value(3),
                                 arguments.value(4).toInt());
    for (const auto& m : messages.shown())
        std::fprintf(stderr, "message: %s - %s\n", m.title.toUtf8().constData(), m.text.toUtf8().constData());
    return result;
}

namespace {

// Started with ZV_STOCK_WORKER set, the test program posts instead of running its tests.
[[maybe_unused]] const bool workerHook = testsupport::setMainHook([](const QStringList& arguments) -> std::optional<int> {
    if (!qEnvironmentVariableIsSet(kWorkerVariable))
        return std::nullopt;
    return runWorker(qEnvironmentVariable(kWorkerVariable), arguments);
});

}  // namespace

}  // namespace stocktest
