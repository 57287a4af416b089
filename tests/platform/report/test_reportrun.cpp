// The report chain: a preparation fills a private work file on a worker, the
// report reads it on another, and the run ends with pages, or with the empty or
// cancelled notice and the response it leaves.

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include "dictionary/builders.h"
#include "platform/config/inifile.h"
#include "platform/data/fileaccess.h"
#include "platform/report/preview.h"
#include "platform/report/progressdialog.h"
#include "platform/report/render.h"
#include "platform/report/reportrun.h"
#include "platform/ui/placement.h"
#include "reportfixture.h"
#include "support/testsupport.h"

namespace test_reportrun {

using namespace platform;
using namespace platform::report;
using platform::data::FileAccess;
using platform::data::FileDef;
using platform::data::Status;

// CLANI and its work copy WCLANI, written with the dictionary's own builders.
FileDef memberFile(std::string_view label, std::string_view prefix, bool work)
{
    using namespace dictionary::build;
    // Both files have the same fields, so the preparation can copy values by name. They differ in
    // file name, in being private work, and in the key: the members' is unique by code, the work
    // file's goes by group and then name and allows duplicates.
    return {
        .label = label,
        .prefix = prefix,
        .defaultName = work ? "WCLANI.TPS" : "CLANI.TPS",
        .version = 1,
        .privateWork = work,
        .fields = {u16("SIFRA"), text("IME", 30), text("SKUPINA", 1), dec("ZNESEK", 11, 2)},
        .keys = {work ? key("WCL:SKUPINAKLJUC", " PO ŠIFRI", Kind::Duplicates, {{"SKUPINA"}, {"IME"}})
                      : key("CLA:SIFRAKLJUC", " PO ŠIFRI", Kind::Unique, {{"SIFRA"}})},
    };
}

const std::vector<FileDef>& files()
{
    // Built at the first call and kept for the whole program. Labels and prefixes are passed as
    // views, which is sound because they come from string literals.
    static const std::vector<FileDef> defs = {memberFile("CLANI", "CLA", false), memberFile("WCLANI", "WCL", true)};
    return defs;
}

// The amount is text, parsed to a decimal when the row is written, so 0.01 doesn't pass through a
// binary fraction.
struct Member {
    int code;
    const char* name;
    const char* group;
    const char* amount;
};

// Group A: 7 members, group B: 5.
const std::vector<Member> kMembers = {
    {1, "Ana", "A", "10.00"},    {2, "Bojan", "A", "20.50"}, {3, "Cvetka", "A", "0.25"}, {4, "Čedo", "A", "1.00"},
    {5, "Darja", "A", "2.00"},   {6, "Eva", "A", "3.00"},    {7, "Franc", "A", "4.00"},  {8, "Šime", "B", "100.00"},
    {9, "Žana", "B", "0.01"},    {10, "Urh", "B", "0.02"},   {11, "Vid", "B", "0.03"},   {12, "Zala", "B", "0.04"},
};

// Ties the chain together: addMembers() writes the source file, preparation() copies it into the
// work file, report() prints that, and recording() stands in for the preview. The passes capture
// the fixture, which must outlive any run. Tests steer a pass through holding_ and released_ and
// read what it left in workers_ and presented_.
class ReportRunTest : public ::testing::Test {
protected:
    // Each file is placed in the test's own folder under the name its definition gives. The
    // resolver uses folder_, so that member has to be declared before the environment.
    ReportRunTest()
        : dictionary_(files()),
          env_(dictionary_,
               [this](const FileDef& d) {
                   return folder_.file(QString::fromLatin1(d.defaultName.data(), qsizetype(d.defaultName.size())));
               }),
          context_(env_, "OknoIzpisaClanov")
    {
        // Travels with the context into the report's pass, which reads it there as its title.
        context_.values.insert("NAZIVIZPISA", "Seznam članov");
    }

    // Runs on the test's thread through the window's context and closes the file before any pass
    // starts. With no members the file is still opened and closed, so the preparation finds an
    // empty file rather than none.
    void addMembers(const std::vector<Member>& members)
    {
        FileAccess& f = *context_.data().file(u"CLANI");
        ASSERT_EQ(f.open(), Status::Ok);
        for (const Member& m : members) {
            // Cleared for each row, so that no value of the member before it can stay behind.
            f.record().clear();
            f.record().setInteger(u"SIFRA", m.code);
            f.record().setText(u"IME", QString::fromUtf8(m.name));
            f.record().setText(u"SKUPINA", QString::fromUtf8(m.group));
            f.record().setDecimal(u"ZNESEK", *Decimal::parse(m.amount));
            ASSERT_EQ(f.add(), Status::Ok);
        }
        EXPECT_EQ(f.close(), Status::Ok);
    }

    // The preparation: copies the members into the work file; with `holdAt`, it
    // waits there for the cancel.
    ProcessProcedure preparation(int holdAt = 0)
    {
        // The function runs later, on a worker. What it is given at the call is `holdAt`, copied,
        // and the fixture by pointer.
        return {"ProcesPripravaClanov", ProgressTexts::process("Priprava seznama članov"),
                [this, holdAt](PassControl& c) {
                    // No lock: the passes of a run follow one another, and the test looks at the
                    // list when they have ended.
                    workers_.push_back(std::this_thread::get_id());
                    // From the pass's own data context, not the window's; that is why the window's
                    // work file is still closed after the run.
                    FileAccess& from = *c.data().file(u"CLANI");
                    FileAccess& to = *c.data().file(u"WCLANI");
                    // Emptied first, so the rows added below are the only ones the report will
                    // find.
                    if (from.open() != Status::Ok || to.open() != Status::Ok || to.emptyFile() != Status::Ok)
                        return PassOutcome::Failed;
                    // Just for the percentage; if the count can't be had, the copying goes on with
                    // 0.
                    const qint64 total = from.records().value_or(0);
                    qint64 done = 0;
                    EXPECT_EQ(from.setToStart(u"CLA:SIFRAKLJUC"), Status::Ok);
                    while (from.next(data::Report::Quiet) == Status::Ok) {
                        // Counted before the row is copied, so a hold at row 4 leaves 3 of 12
                        // reported, 25 %, and one at row 5 leaves 4 of 12, 33 %. The count starts
                        // at 1, so the default 0 never holds.
                        if (++done == holdAt)
                            holdUntilCancelled(c);
                        // Looked at after the hold and before the row is added: a cancel given
                        // while holding ends the pass here, with the held row left out.
                        if (c.cancelled())
                            return PassOutcome::Cancelled;
                        to.record().clear();
                        // The field names are those both definitions share; a field added to one
                        // list has to be added here to reach the report.
                        for (const char16_t* name : {u"SIFRA", u"IME", u"SKUPINA", u"ZNESEK"})
                            to.record().set(name, from.record().value(name));
                        if (to.add() != Status::Ok)
                            return PassOutcome::Failed;
                        // Told once the row is in the work file, so the percentage counts finished
                        // rows.
                        c.progress(done, total);
                    }
                    return PassOutcome::Completed;
                }};
    }

    // The report: the work file by group and name, a sum per group, the title from
    // the window's options. With `holdAfter` 0 or more, it waits for the cancel once
    // that many rows are printed.
    ReportProcedure report(int holdAfter = -1)
    {
        // Gives a fresh procedure at each call, so a test can change its destination, title or
        // name without touching another run's.
        ReportProcedure r;
        r.procedure = "IzpisClanov";
        r.print = [this, holdAfter](ReportControl& c) {
            workers_.push_back(std::this_thread::get_id());
            FileAccess& work = *c.data().file(u"WCLANI");
            if (work.open() != Status::Ok)
                return PassOutcome::Failed;
            // A reference to the live record: the layout's fields read it at each print, so moving
            // to the next row is what changes the printed values.
            const data::Record& row = work.record();
            const QString title = c.values().value("NAZIVIZPISA").toString();
            ReportLayout l;
            l.title = title;
            l.page.paper = QSizeF(100, 80);
            l.pageHeader = band("Glava", 10, {text(0, 0, 50, 5, title), pageNumber(60, 0, 20, 5)});
            // The writer learns that a group has ended when the next group's first row is printed,
            // and the record then already holds that row. lastValue() therefore gives the group
            // just finished: "A" under A's rows, though the record says "B".
            l.groups = {group("Skupina", fieldOf(row, "SKUPINA"))
                            .withFooter(band("Vsota", 5, {lastValue(0, 0, 20, 5, fieldOf(row, "SKUPINA")),
                                                          total(50, 0, 30, 5, fieldOf(row, "ZNESEK"),
                                                                "@n12`2")
                                                              .right()}))};
            l.details = {band("Vrstica", 5, {field(0, 0, 40, 5, fieldOf(row, "IME")),
                                             field(50, 0, 30, 5, fieldOf(row, "ZNESEK"), "@n12`2")
                                                 .right()})};
            // The writer belongs to the control. It works from this layout, which stays in scope
            // until the pass has finished printing.
            ReportWriter& writer = c.begin(l);
            const qint64 total = work.records().value_or(0);
            qint64 done = 0;
            // By group and then name. Each group must come in one piece, or a sum would be printed
            // at every change between A and B.
            EXPECT_EQ(work.setToStart(u"WCL:SKUPINAKLJUC"), Status::Ok);
            while (work.next(data::Report::Quiet) == Status::Ok) {
                // Compared before the row is printed, so `holdAfter` is the number of rows already
                // out: 0 holds before the first, and the default -1 is never reached.
                if (done == holdAfter)
                    holdUntilCancelled(c);
                // Leaves without finish(): a cancelled report has no use for its last sum and
                // page.
                if (c.cancelled())
                    return PassOutcome::Cancelled;
                writer.print(u"Vrstica");
                c.progress(++done, total);
            }
            // No row follows the last group, so its sum is still open here: B's 100,10 is printed
            // by this call.
            writer.finish();
            return PassOutcome::Completed;
        };
        return r;
    }

    // Waits for the cancel, or until released_.
    void holdUntilCancelled(PassControl& c)
    {
        // Tells the test that the pass has got this far; a cancel or a pause given earlier could
        // meet it at some other row.
        holding_ = true;
        while (!c.cancelled() && !released_)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // A presenter that keeps the pages it was given and answers `answer`.
    Presenter recording(ui::Response answer)
    {
        // Answers within the call, as if the preview were closed at once. The pages are copied, so
        // they can be looked at after the run has gone.
        return [this, answer](const PageModel& pages, const ReportProcedure&, QWidget*, ui::Continuation done) {
            presented_ = pages;
            ++presentations_;
            done(answer);
        };
    }

    // True when the run has finished and has answered its caller with the response it keeps. A run
    // that finished without calling back leaves the optional empty and gives false, and so does
    // one that took too long.
    bool runToEnd(ReportRun& run, bool cancelWhenHolding = false)
    {
        std::optional<ui::Response> response;
        run.start([&response](ui::Response r) { response = r; });
        if (cancelWhenHolding) {
            // The cancel is held back until the pass is waiting, so that it falls on the row the
            // test chose.
            if (!reporttest::waitFor([this] { return holding_.load(); }))
                return false;
            run.cancel();
        }
        return reporttest::waitFor([&] { return run.isFinished(); }) && response == run.response();
    }

    // Declared first and so destroyed last: the environment and the context that use its files are
    // gone before the folder is.
    testsupport::TempFolder folder_;
    data::Dictionary dictionary_;
    data::DataEnvironment env_;
    ui::WindowContext context_;
    ScriptedMessageService messages_;
    std::vector<std::thread::id> workers_;
    // Atomic, because the test's thread and a worker use these two at the same moment.
    std::atomic<bool> holding_{false};
    std::atomic<bool> released_{false};
    PageModel presented_;
    int presentations_ = 0;
};

TEST_F(ReportRunTest, PreparationFillsTheWorkFileAndTheReportPrintsItOnWorkers)
{
    addMembers(kMembers);
    // A request left from before the run; the run has to clear it, which is checked below.
    context_.zahtevaOkna = ui::Request::Select;
    ReportRun run(context_, {preparation()}, report());
    run.setPresenter(recording(ui::Response::Completed));
    std::vector<QString> passes;
    // Takes the title of each pass as it starts. The preparation brings its own texts, the report
    // has the default ones.
    QObject::connect(&run, &ReportRun::passStarted, &run,
                     [&passes](PassController* pass) { passes.push_back(pass->texts().title); });
    ASSERT_TRUE(runToEnd(run));

    EXPECT_EQ(passes, (std::vector<QString>{"Processing Records", "Napredovanje..."}));
    EXPECT_EQ(run.outcome(), ReportRun::Outcome::Shown);
    EXPECT_EQ(run.response(), ui::Response::Completed);
    EXPECT_EQ(context_.odzivOkna, ui::Response::Completed);
    EXPECT_EQ(context_.zahtevaOkna, ui::Request::None);
    EXPECT_TRUE(messages_.shown().empty());
    // The last pass can still be asked after the run has ended: 12 of 12 rows.
    EXPECT_EQ(run.currentPass()->percent(), 100);

    // Both passes ran on workers of their own, away from this thread and its
    // context, which never opened the work file.
    ASSERT_EQ(workers_.size(), 2u);
    EXPECT_NE(workers_[0], std::this_thread::get_id());
    EXPECT_NE(workers_[1], std::this_thread::get_id());
    EXPECT_FALSE(context_.data().file(u"WCLANI")->isOpen());

    // Page 1: A's seven rows and its sum, B's first two rows; page 2: the rest of B.
    ASSERT_EQ(presentations_, 1);
    const PageModel& pages = run.pages();
    // Fourteen lines in all, twelve rows and two sums, at ten to a page.
    ASSERT_EQ(pages.pageCount(), 2);
    EXPECT_EQ(presented_.pageCount(), 2);
    EXPECT_EQ(pages.textsOf(1).mid(0, 2), (QStringList{"Seznam članov", "1 od 2"}));
    EXPECT_EQ(pages.textsOf(2).mid(0, 2), (QStringList{"Seznam članov", "2 od 2"}));
    // Gathers what stands at one height of a page, in millimetres. The tops are sums of doubles,
    // hence the fuzzy comparison; the trim takes off the blanks that fill up the amounts.
    const auto line = [&pages](int page, double top) {
        QStringList texts;
        for (const PageText& t : pages.page(page).texts) {
            if (qFuzzyCompare(t.place.top(), top))
                texts << t.text.trimmed();
        }
        return texts;
    };
    EXPECT_EQ(line(1, 20), (QStringList{"Ana", "10,00"}));
    EXPECT_EQ(line(1, 50), (QStringList{"Franc", "4,00"}));
    // 10.00 + 20.50 + 0.25 + 1.00 + 2.00 + 3.00 + 4.00 = 40.75, on the line after A's seventh row:
    // 20 + 7 * 5 = 55.
    EXPECT_EQ(line(1, 55), (QStringList{"A", "40,75"}));
    EXPECT_EQ(line(1, 60), (QStringList{"Šime", "100,00"}));
    // Urh, code 10, comes before Žana, code 9: within a group the order is by name, not by code.
    EXPECT_EQ(line(1, 65), (QStringList{"Urh", "0,02"}));
    EXPECT_EQ(line(2, 20), (QStringList{"Vid", "0,03"}));
    EXPECT_EQ(line(2, 30), (QStringList{"Žana", "0,01"}));  // Ž sorts last
    // All five of B's rows count, also the two on the page before: 100.00 + 0.01 + 0.02 + 0.03 +
    // 0.04 = 100.10.
    EXPECT_EQ(line(2, 35), (QStringList{"B", "100,10"}));
}

// A pass reading one state that opens its work file after its first read of a data file:
// the work file's database cannot be attached then, unless the pass named it.
TEST_F(ReportRunTest, APassReadingOneStateOpensTheFilesItNamesBeforeItsFirstRead)
{
    addMembers(kMembers);
    // The pass is the same in both cases; just the files named beforehand differ. Failing at the
    // late open leaves no pages, and the run then counts as empty.
    const struct {
        QStringList opens;
        ReportRun::Outcome outcome;
    } cases[] = {
        {{}, ReportRun::Outcome::Empty},  // failed at the late open
        {{"CLANI", "WCLANI"}, ReportRun::Outcome::Shown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opens.join(u',').toStdString());
        ReportProcedure r;
        r.procedure = "IzpisClanov";
        r.reads = PassReads::OneState;
        r.opens = c.opens;
        r.print = [](ReportControl& control) {
            FileAccess& members = *control.data().file(u"CLANI");
            FileAccess& work = *control.data().file(u"WCLANI");
            // The next() here is the first read, from which the pass keeps to one state. The work
            // file has to be opened after it, or the two cases would not differ.
            if (members.open() != Status::Ok || members.setToStart(u"CLA:SIFRAKLJUC") != Status::Ok ||
                members.next() != Status::Ok)
                return PassOutcome::Failed;
            // Quiet, because in the first case this open is expected to fail.
            const bool opened = work.open(data::Report::Quiet) == Status::Ok;
            (void)members.close();
            if (!opened)
                return PassOutcome::Failed;
            (void)work.close();
            ReportLayout l;
            l.page.paper = QSizeF(100, 80);
            // A fixed text, so the pass needs no row of the work file; one printed row is enough
            // for the run to have pages to show.
            l.details = {band("Vrstica", 5, {text(0, 0, 40, 5, "Ana")})};
            control.begin(l).print(u"Vrstica");
            return PassOutcome::Completed;
        };
        ReportRun run(context_, {}, std::move(r));
        run.setPresenter(recording(ui::Response::Completed));
        ASSERT_TRUE(runToEnd(run));
        EXPECT_EQ(run.outcome(), c.outcome);
    }
}

// The pages go to the preview under the report's title: the one it named before its pass,
// else the one its layout printed; never its procedure's name.
TEST_F(ReportRunTest, ThePreviewGetsTheTitleTheReportPrinted)
{
    addMembers(kMembers);
    // An empty name leaves the title to the layout, which takes it from the window's values; a
    // name given beforehand wins over it.
    const struct {
        const char* named;
        const char* shown;
    } cases[] = {{"", "Seznam članov"}, {"Člani 2026", "Člani 2026"}};
    for (const auto& c : cases) {
        ReportProcedure procedure = report();
        procedure.title = QString::fromUtf8(c.named);
        ReportRun run(context_, {preparation()}, procedure);
        QString presented;
        // The presenter is given the procedure as the run completed it, so the title is read from
        // there and not from the local `procedure`.
        run.setPresenter([&presented](const PageModel&, const ReportProcedure& r, QWidget*, ui::Continuation done) {
            presented = r.title;
            done(ui::Response::Completed);
        });
        ASSERT_TRUE(runToEnd(run));
        EXPECT_EQ(presented, QString::fromUtf8(c.shown)) << c.named;
    }
}

TEST_F(ReportRunTest, PausedRunHoldsItsPassUntilResumed)
{
    // Paused while the preparation copies its fourth row: it holds there, with three of
    // twelve rows done, until it is resumed; then both passes run to the end.
    addMembers(kMembers);
    // Holds at the fourth row, before it is copied, so the pause falls on a known place.
    ReportRun run(context_, {preparation(4)}, report());
    run.setPresenter(recording(ui::Response::Completed));
    std::optional<ui::Response> response;
    run.start([&response](ui::Response r) { response = r; });
    ASSERT_TRUE(reporttest::waitFor([this] { return holding_.load(); }));
    run.pause();
    // Let go after the pause, not before: in the other order the pass could run on past the fourth
    // row before it is paused.
    released_ = true;
    // The preparation's pass, taken while it is the current one; after the resume the report's
    // takes its place.
    PassController* pass = run.currentPass();
    ASSERT_TRUE(reporttest::waitFor([pass] { return pass->isHeld(); }));
    EXPECT_TRUE(run.isPaused());
    // Long enough for a pass that wasn't really held to copy the other rows; both the hold and the
    // percentage are then checked again.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(pass->isHeld());
    // The fourth row isn't reported yet: 3 of 12.
    EXPECT_EQ(pass->percent(), 25);
    EXPECT_FALSE(response.has_value());
    run.resume();
    ASSERT_TRUE(reporttest::waitFor([&response] { return response.has_value(); }));
    EXPECT_FALSE(pass->isHeld());
    EXPECT_EQ(*response, ui::Response::Completed);
    EXPECT_EQ(presentations_, 1);
    EXPECT_EQ(run.pages().pageCount(), 2);  // all twelve rows
}

TEST_F(ReportRunTest, RunPausedBeforeItsStartHoldsAtTheFirstLookAndACancelEndsIt)
{
    addMembers(kMembers);
    ReportRun run(context_, {preparation()}, report());
    run.setPresenter(recording(ui::Response::Completed));
    // No pass exists yet, so the run has to remember the pause and hand it to the first pass it
    // starts.
    run.pause();
    std::optional<ui::Response> response;
    run.start([&response](ui::Response r) { response = r; });
    // The pass is there as soon as start() returns, even though its work is done on another
    // thread.
    PassController* pass = run.currentPass();
    ASSERT_NE(pass, nullptr);
    ASSERT_TRUE(reporttest::waitFor([pass] { return pass->isHeld(); }));
    EXPECT_EQ(pass->percent(), 0);
    // Given while the pass is held: a cancel has to wake it without a resume, or the run would
    // wait for ever.
    run.cancel();
    ASSERT_TRUE(reporttest::waitFor([&response] { return response.has_value(); }));
    EXPECT_EQ(*response, ui::Response::Cancelled);
    EXPECT_EQ(run.outcome(), ReportRun::Outcome::Cancelled);
    EXPECT_EQ(presentations_, 0);
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].text, "|Report was canceled!|");
}

TEST_F(ReportRunTest, ThePreviewsAnswerIsTheResponse)
{
    addMembers(kMembers);
    ReportRun run(context_, {preparation()}, report());
    // The outcome and the response are two things: the report was shown, and the user's answer to
    // it was a cancel.
    run.setPresenter(recording(ui::Response::Cancelled));
    ASSERT_TRUE(runToEnd(run));
    EXPECT_EQ(run.outcome(), ReportRun::Outcome::Shown);
    EXPECT_EQ(context_.odzivOkna, ui::Response::Cancelled);
}

TEST_F(ReportRunTest, EmptyWorkFileGivesTheEmptyReportNotice)
{
    // Creates the members' file without rows, so the preparation succeeds and the report finishes
    // without having printed anything.
    addMembers({});
    ReportRun run(context_, {preparation()}, report());
    run.setPresenter(recording(ui::Response::Completed));
    ASSERT_TRUE(runToEnd(run));
    EXPECT_EQ(run.outcome(), ReportRun::Outcome::Empty);
    EXPECT_EQ(presentations_, 0);
    EXPECT_TRUE(run.pages().isEmpty());
    // With nothing to show, the window is answered as after a cancel; the outcome and the notice
    // tell the two apart.
    EXPECT_EQ(context_.odzivOkna, ui::Response::Cancelled);
    const std::vector<Message> shown = messages_.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Please note...");
    EXPECT_EQ(shown[0].text, "|Report is empty!||Nothing to print or preview.|");
    EXPECT_EQ(shown[0].captions(), QStringList{"OK"});
    EXPECT_EQ(shown[0].icon, MessageIcon::Warning);
}

TEST_F(ReportRunTest, CancellingTheReportDropsItsPagesAndSaysItWasCancelled)
{
    // Cancelled after the first page was finished, while it was being filled, or
    // before its first row: always the cancelled notice (never the empty report's),
    // no pages, the response cancelled; kept or spooled pages alike.
    addMembers(kMembers);
    for (const ReportDestination destination : {ReportDestination::Preview, ReportDestination::PdfFile}) {
        // The first page takes nine rows: A's seven, its sum, and two of B's. After 10 rows it is
        // finished, after 3 it is being filled, at 0 nothing is printed.
        for (const int holdAfter : {10, 3, 0}) {
            // Six runs share the fixture. A holding_ left set by the run before would let the
            // cancel go before this pass is waiting, and old notices would spoil the count of one.
            messages_.clear();
            holding_ = false;
            ReportProcedure procedure = report(holdAfter);
            procedure.destination = destination;
            ReportRun run(context_, {preparation()}, procedure);
            run.setPresenter(recording(ui::Response::Completed));
            ASSERT_TRUE(runToEnd(run, true)) << holdAfter;
            EXPECT_EQ(run.outcome(), ReportRun::Outcome::Cancelled) << holdAfter;
            // Not reset between the runs, so this holds for all of them so far.
            EXPECT_EQ(presentations_, 0);
            EXPECT_TRUE(run.pages().isEmpty());
            EXPECT_EQ(context_.odzivOkna, ui::Response::Cancelled);
            const std::vector<Message> shown = messages_.shown();
            ASSERT_EQ(shown.size(), 1u) << holdAfter;
            EXPECT_EQ(shown[0].title, "Please note...");
            EXPECT_EQ(shown[0].text, "|Report was canceled!|") << holdAfter;
        }
    }
}

TEST_F(ReportRunTest, ContextThatEndsEndsTheRunOnceWhileItsContextIsStillThere)
{
    // The window's context goes (its MDI child closed) while a pass runs or while the
    // preview is open: the run ends at once, answering no one (its caller went with the
    // context), and what arrives later (the pass's end, the preview's answer as its
    // window goes) neither answers nor touches the context that is gone.
    addMembers(kMembers);
    for (const bool previewOpen : {false, true}) {
        holding_ = false;
        messages_.clear();
        // A context of its own, which the test can end while the run is still there; the fixture's
        // would outlive it.
        auto context = std::make_unique<ui::WindowContext>(env_);
        ui::Continuation previewDone;
        ReportRun run(*context, {preparation(previewOpen ? 0 : 5)}, report());
        // Keeps the answer and doesn't call it: to the run this is a preview that stays open.
        run.setPresenter([&previewDone](const PageModel&, const ReportProcedure&, QWidget*, ui::Continuation done) {
            previewDone = std::move(done);
        });
        std::vector<ui::Response> responses;
        run.start([&responses](ui::Response r) { responses.push_back(r); });
        // Either the preview has been handed its pages or the preparation waits at its fifth row;
        // in both states the run is unfinished.
        ASSERT_TRUE(reporttest::waitFor([&] { return previewOpen ? bool(previewDone) : holding_.load(); }));
        ASSERT_TRUE(responses.empty());

        // Takes effect within the call: the run is finished when it returns, with no events
        // processed in between.
        context.reset();
        EXPECT_TRUE(responses.empty()) << previewOpen;
        EXPECT_TRUE(run.isFinished());
        EXPECT_EQ(run.outcome(), ReportRun::Outcome::Cancelled);
        // Now the late arrival: the preview's answer is called by hand, or the pass, released by
        // the cancel, comes to its end on its worker.
        if (previewOpen)
            previewDone(ui::Response::Completed);
        else
            ASSERT_TRUE(reporttest::waitFor([&run] { return run.currentPass()->outcome().has_value(); }));
        // Delivers what the worker has queued for this thread; without it the pass's end would not
        // have reached the run when the checks are made.
        QCoreApplication::processEvents();
        EXPECT_TRUE(responses.empty()) << previewOpen;
        EXPECT_TRUE(messages_.shown().empty()) << previewOpen;
    }
}

TEST_F(ReportRunTest, PreviewKeepsItsPagesAfterItsWindowAndRunAreGone)
{
    // The run belongs to the MDI child and goes with it at once; the preview belongs
    // to the frame and goes later. Events that reach it in between still draw the
    // pages it shows.
    addMembers(kMembers);
    QMdiArea frame;
    frame.resize(800, 600);
    frame.show();
    auto* owner = new QWidget;
    QMdiSubWindow* child = frame.addSubWindow(owner);
    child->show();
    auto context = std::make_unique<ui::WindowContext>(env_, "OknoIzpisaClanov");
    // Ties the run to the child's widget, so that deleting the child takes the run with it.
    context->window = owner;
    // The run is not the test's to delete; the guarded pointer turns null when its owner goes.
    const QPointer<ReportRun> run = runReport(*context, {preparation()}, report());
    PreviewWindow* preview = nullptr;
    ASSERT_TRUE(reporttest::waitFor([&preview] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* p = qobject_cast<PreviewWindow*>(w); p && p->isVisible())
                preview = p;
        }
        return preview != nullptr;
    }));
    ASSERT_EQ(preview->controller().pageCount(), 2);

    const QPointer<PreviewWindow> alive(preview);
    // Deletes the widget inside and the run at once, while the preview is left for a later
    // deletion. The two checks that follow hold the test to this state.
    delete child;
    ASSERT_TRUE(run.isNull());
    ASSERT_FALSE(alive.isNull());
    // A resize makes the preview draw its page again, and the key makes it turn to another: both
    // need the pages themselves, not just the window.
    QResizeEvent resize(QSize(500, 400), preview->size());
    QApplication::sendEvent(preview, &resize);
    QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(preview, &pageDown);
    EXPECT_EQ(preview->controller().pageCount(), 2);
    EXPECT_EQ(preview->controller().page(), 2);
    EXPECT_TRUE(preview->controller().pages().textsOf(2).contains("Žana"));

    // Deferred deletions wait for an event loop, which isn't running in the test, so they are
    // carried out here by hand.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    context.reset();
}

TEST_F(ReportRunTest, CancelledPreparationRunsNoReport)
{
    addMembers(kMembers);
    ReportRun run(context_, {preparation(5)}, report());
    run.setPresenter(recording(ui::Response::Completed));
    int passes = 0;
    QObject::connect(&run, &ReportRun::passStarted, &run, [&passes] { ++passes; });
    ASSERT_TRUE(runToEnd(run, true));
    EXPECT_EQ(passes, 1);
    // The report's function would have added a second thread number, so it was not called either.
    EXPECT_EQ(workers_.size(), 1u);
    EXPECT_EQ(presentations_, 0);
    EXPECT_TRUE(run.pages().isEmpty());
    EXPECT_EQ(run.outcome(), ReportRun::Outcome::Cancelled);
    EXPECT_EQ(context_.odzivOkna, ui::Response::Cancelled);
    const std::vector<Message> shown = messages_.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "|Report was canceled!|");
    EXPECT_EQ(shown[0].title, "Please note...");
}

// The cancel comes after the preparation's work has ended, before the run has taken
// its end: the run stops all the same.
TEST_F(ReportRunTest, ACancelAfterThePreparationsWorkEndedRunsNoReport)
{
    addMembers(kMembers);
    std::atomic<bool> ended{false};
    ProcessProcedure quick = preparation();
    // The capture copies the old function before the new one is assigned, so this calls the
    // preparation and not itself. `ended` is set when the work is done, just before the pass can
    // report its outcome.
    quick.run = [work = quick.run, &ended](PassControl& c) {
        const PassOutcome outcome = work(c);
        ended = true;
        return outcome;
    };
    ReportRun run(context_, {quick}, report());
    run.setPresenter(recording(ui::Response::Completed));
    int passes = 0;
    QObject::connect(&run, &ReportRun::passStarted, &run, [&passes] { ++passes; });
    run.start();
    // No events meanwhile: the pass's end waits for the run to take it.
    for (int i = 0; i < 10'000 && !ended; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(ended);
    // The work has returned Completed, but the run hasn't heard of it, since that needs an event
    // on this thread. The cancel must outweigh the outcome that is still to arrive.
    run.cancel();
    ASSERT_TRUE(reporttest::waitFor([&run] { return run.isFinished(); }));
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(presentations_, 0);
    EXPECT_EQ(run.outcome(), ReportRun::Outcome::Cancelled);
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].text, "|Report was canceled!|");
}

TEST_F(ReportRunTest, FailedPassEndsWithoutAFurtherNotice)
{
    ReportProcedure failing = report();
    // Fails before it has begun a layout, so the run has neither pages nor a title from it.
    failing.print = [](ReportControl&) { return PassOutcome::Failed; };
    addMembers(kMembers);
    ReportRun run(context_, {preparation()}, failing);
    run.setPresenter(recording(ui::Response::Completed));
    ASSERT_TRUE(runToEnd(run));
    EXPECT_EQ(presentations_, 0);
    // The response is that of a cancelled run, but neither the cancelled nor the empty notice is
    // given.
    EXPECT_TRUE(messages_.shown().empty());
    EXPECT_EQ(context_.odzivOkna, ui::Response::Cancelled);
}

TEST_F(ReportRunTest, RunWithProgressWindowsWritesThePdf)
{
    addMembers(kMembers);
    ReportProcedure pdf = report();
    pdf.destination = ReportDestination::PdfFile;
    pdf.pdfFile = folder_.file("clani.pdf");
    std::optional<ui::Response> response;
    QPointer<ReportRun> run = runReport(context_, {preparation()}, pdf, [&response](ui::Response r) { response = r; });
    // The run deletes itself after it has answered, so both are waited for.
    ASSERT_TRUE(reporttest::waitFor([&] { return response.has_value() && run.isNull(); }));
    EXPECT_EQ(*response, ui::Response::Completed);
    // The progress windows closed with their passes.
    EXPECT_TRUE(reporttest::waitFor([] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && qobject_cast<ProgressDialog*>(w))
                return false;
        }
        return true;
    }));
    const QStringList text = reporttest::pdfPages(pdf.pdfFile);
    ASSERT_EQ(text.size(), 2);
    EXPECT_TRUE(text[1].contains("Žana"));
    // The count is right on pages written straight to the file too, although it is known only
    // after the last of them.
    EXPECT_TRUE(text[1].contains("2 od 2"));
}

TEST_F(ReportRunTest, OnlyThePreviewKeepsItsPagesTheOtherDestinationsGetThemSpooled)
{
    // The same run to each destination: the presenter gets the preview's pages, "n od
    // m" included, held in memory only for the preview.
    addMembers(kMembers);
    // Gives a copy of the pages that outlasts its run: spooled pages have to be readable after the
    // run that wrote them is gone.
    const auto pagesFor = [this](ReportDestination destination) {
        ReportProcedure procedure = report();
        procedure.destination = destination;
        ReportRun run(context_, {preparation()}, procedure);
        run.setPresenter(recording(ui::Response::Completed));
        EXPECT_TRUE(runToEnd(run));
        EXPECT_EQ(run.outcome(), ReportRun::Outcome::Shown);
        return presented_;
    };
    const PageModel kept = pagesFor(ReportDestination::Preview);
    EXPECT_FALSE(kept.isSpooled());
    ASSERT_EQ(kept.pageCount(), 2);
    for (const ReportDestination destination :
         {ReportDestination::Printer, ReportDestination::PdfFile, ReportDestination::WordProcessor}) {
        const PageModel spooled = pagesFor(destination);
        EXPECT_TRUE(spooled.isSpooled()) << int(destination);
        ASSERT_EQ(spooled.pageCount(), 2) << int(destination);
        for (const int page : {1, 2}) {
            EXPECT_EQ(spooled.textsOf(page), kept.textsOf(page)) << int(destination);
            // Compares the whole page, not just its texts, so a place or a style lost in the
            // spooling is found as well.
            EXPECT_TRUE(spooled.page(page) == kept.page(page)) << int(destination) << " page " << page;
        }
        EXPECT_EQ(spooled.textsOf(2).mid(0, 2), (QStringList{"Seznam članov", "2 od 2"}));
    }

    // The PDF written on the way reads as the previewed pages written as PDF.
    ASSERT_TRUE(writePdf(kept, folder_.file("predogled.pdf")));
    ReportProcedure pdf = report();
    pdf.destination = ReportDestination::PdfFile;
    pdf.pdfFile = folder_.file("clani.pdf");
    // No presenter is set, so this run goes through the default one and really writes its file.
    ReportRun run(context_, {preparation()}, pdf);
    ASSERT_TRUE(runToEnd(run));
    EXPECT_EQ(run.response(), ui::Response::Completed);
    EXPECT_EQ(reporttest::pdfPages(pdf.pdfFile), reporttest::pdfPages(folder_.file("predogled.pdf")));
}

TEST_F(ReportRunTest, ProgressWindowKeepsItsSizeAsWellAsItsPlace)
{
    addMembers(kMembers);
    Settings settings(std::make_shared<IniFile>(folder_.file("kal.ini")));
    const QString section = "ProcesPripravaClanov";
    // Written before the run, as if left by an earlier one, under the name of the preparation,
    // whose progress window is looked at here.
    ui::writeWindowPlacement(settings, section, ui::WindowShown::Normal, QRect(40, 30, 520, 190), ui::Sizing::Resizable);
    ReportProcedure pdf = report();
    pdf.destination = ReportDestination::PdfFile;
    pdf.pdfFile = folder_.file("clani.pdf");
    std::optional<ui::Response> response;
    // The preparation holds at its fifth row, which keeps its progress window open for as long as
    // the test needs it.
    runReport(context_, {preparation(5)}, pdf, [&response](ui::Response r) { response = r; }, settings);
    ASSERT_TRUE(reporttest::waitFor([this] { return holding_.load(); }));
    ProgressDialog* dialog = nullptr;
    ASSERT_TRUE(reporttest::waitFor([&dialog] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<ProgressDialog*>(w); d && d->isVisible())
                dialog = d;
        }
        return dialog != nullptr;
    }));
    EXPECT_EQ(dialog->size(), QSize(520, 190));
    dialog->resize(560, 210);
    // The window's button cancels the pass, which ends the hold; the window then closes and writes
    // its new size.
    dialog->findChild<QPushButton*>()->click();
    ASSERT_TRUE(reporttest::waitFor([&response] { return response.has_value(); }));
    EXPECT_EQ(settings.value(section, "Width"), QString("560"));
    EXPECT_EQ(settings.value(section, "Height"), QString("210"));
}

TEST_F(ReportRunTest, PreviewKeepsItsPlaceAndSizeUnderTheReportsName)
{
    addMembers(kMembers);
    context_.settings = Settings(std::make_shared<IniFile>(folder_.file("kal.ini")));
    // A name longer than the 30 characters the preview's settings hold is kept cut.
    for (const QString& procedure : {QString("IzpisClanov"), QString("IzpisClanovPoVrstahInSkupinahSkupaj")}) {
        // The first name has 11 characters and stays whole; the second has 35 and is cut to
        // "IzpisClanovPoVrstahInSkupinahS". Reading and writing must cut alike, or the place would
        // be looked for where it was never kept.
        const QString section = procedure.left(30);
        ui::writeWindowPlacement(*context_.settings, section, ui::WindowShown::Normal, QRect(40, 30, 520, 390),
                                 ui::Sizing::Resizable);
        ReportProcedure shown = report();
        shown.procedure = procedure;
        std::optional<ui::Response> response;
        runReport(context_, {preparation()}, shown, [&response](ui::Response r) { response = r; });
        PreviewWindow* preview = nullptr;
        ASSERT_TRUE(reporttest::waitFor([&preview] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<PreviewWindow*>(w); p && p->isVisible())
                    preview = p;
            return preview != nullptr;
        }));
        // The window itself carries the full name; the cut concerns its settings.
        EXPECT_EQ(preview->objectName(), procedure);
        EXPECT_EQ(preview->geometry(), QRect(40, 30, 520, 390)) << procedure.toStdString();
        // Unlike the placement read at the opening in each value, so what is found afterwards was
        // written by the closing.
        preview->setGeometry(QRect(60, 50, 560, 410));
        preview->accept();
        ASSERT_TRUE(reporttest::waitFor([&response] { return response.has_value(); }));
        EXPECT_EQ(context_.settings->value(section, "XPos"), QString("60")) << procedure.toStdString();
        EXPECT_EQ(context_.settings->value(section, "Width"), QString("560")) << procedure.toStdString();
    }
    context_.settings.reset();
}

// The report's progress window keeps its place under the report's name, as the preview
// after it does: a completed pass leaves the place to its preview, so that what the
// preview was left as (here maximized) is not overwritten by the progress window.
TEST_F(ReportRunTest, ACompletedReportsProgressWindowLeavesThePlaceToItsPreview)
{
    addMembers(kMembers);
    context_.settings = Settings(std::make_shared<IniFile>(folder_.file("kal.ini")));
    ui::writeWindowPlacement(*context_.settings, "IzpisClanov", ui::WindowShown::Maximized, QRect(40, 30, 520, 390),
                             ui::Sizing::Resizable);
    PreviewWindow* preview = nullptr;
    std::optional<ui::Response> response;
    // The settings go in twice: as the last argument for the progress windows, and in the context
    // for the preview.
    runReport(context_, {preparation()}, report(), [&response](ui::Response r) { response = r; }, context_.settings);
    ASSERT_TRUE(reporttest::waitFor([&preview] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<PreviewWindow*>(w); p && p->isVisible())
                preview = p;
        return preview != nullptr;
    }));
    // Read while the preview is open and has written nothing yet. The report's progress window has
    // closed by now; had it saved its own, unmaximized state, "Yes" would be gone.
    EXPECT_EQ(context_.settings->value("IzpisClanov", "Maximize"), QString("Yes"));
    preview->accept();
    ASSERT_TRUE(reporttest::waitFor([&response] { return response.has_value(); }));
    context_.settings.reset();
}

TEST_F(ReportRunTest, ProgressWindowFollowsThePassAndItsButtonCancels)
{
    addMembers(kMembers);
    ReportProcedure pdf = report();
    pdf.destination = ReportDestination::PdfFile;
    pdf.pdfFile = folder_.file("clani.pdf");
    std::optional<ui::Response> response;
    runReport(context_, {preparation(5)}, pdf, [&response](ui::Response r) { response = r; });
    ASSERT_TRUE(reporttest::waitFor([this] { return holding_.load(); }));

    ProgressDialog* dialog = nullptr;
    ASSERT_TRUE(reporttest::waitFor([&dialog] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<ProgressDialog*>(w); d && d->isVisible())
                dialog = d;
        }
        return dialog != nullptr;
    }));
    EXPECT_EQ(dialog->windowTitle(), "Processing Records");
    // Reads the labels anew at each call, as their texts change while the pass goes on.
    const auto labels = [dialog] {
        QStringList texts;
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            texts << label->text();
        return texts;
    };
    // Four of twelve rows copied when the preparation stopped to wait.
    EXPECT_TRUE(reporttest::waitFor([&] { return labels().contains("33% Completed"); }))
        << labels().join('/').toStdString();
    EXPECT_TRUE(labels().contains("Priprava seznama članov"));

    QPushButton* cancel = dialog->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "Prekliči");
    cancel->click();
    ASSERT_TRUE(reporttest::waitFor([&response] { return response.has_value(); }));
    EXPECT_EQ(*response, ui::Response::Cancelled);
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].text, "|Report was canceled!|");
    // The cancel came in the preparation, so no PDF was begun.
    EXPECT_FALSE(QFile::exists(pdf.pdfFile));
}

// A pass's text with "|" line breaks shows them as lines in the progress window.
TEST_F(ReportRunTest, ProgressWindowBreaksThePassTextAtItsLineSeparators)
{
    // The pass is never started: its texts are there from construction, and the window needs
    // nothing more to show them.
    PassController pass(context_.data(), "ProcesPrenosvRacune", ProgressTexts::process("Prenos dobavnice||v račun"),
                        [](PassControl&) { return PassOutcome::Completed; });
    ProgressDialog dialog(pass);
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    // Each "|" becomes a line break of its own, so two together leave an empty line between the
    // texts.
    EXPECT_TRUE(texts.contains("Prenos dobavnice\n\nv račun")) << texts.join('/').toStdString();
}

}  // namespace test_reportrun
