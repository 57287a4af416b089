// A stock record that cannot be read: the posting shows its message and the stop
// prompt and writes nothing; the lookup and the check say so to their caller.

#include "platform/data/sqlitestore.h"
#include "postingfixture.h"
#include "stock/stocklookup.h"
#include "stock/stopprompt.h"
#include "support/failingstockreads.h"

namespace test_readfailure {

using namespace stocktest;
using platform::data::FileError;

using testsupport::FailingStockReads;

// Runs the posting, the lookup and the stock check against a store whose stock reads fail on
// demand. The fixture keeps a second environment beside the inherited one, with the same
// dictionary and file paths but every connection wrapped in FailingStockReads. Each test fills the
// inherited line buffer, copies it into the failing context and calls the code under test there,
// then compares messages, flags and stored figures. The switches of FailingStockReads are static,
// so they are shared by all tests and put back by the destructor.
class ReadFailureTest : public PostingTest {
protected:
    ReadFailureTest()
        : failingEnv_(dictionary_, [this](const platform::data::FileDef& d) { return resolve(d); },
                      [](FileError* e) -> std::unique_ptr<platform::data::StoreConnection> {
                          // The opener gets the caller's error pointer, so a failed open reports
                          // its own reason. Only a connection that exists is wrapped, and the
                          // wrapper then owns it.
                          auto inner = platform::data::openSqliteConnection(e);
                          if (!inner)
                              return nullptr;
                          return std::make_unique<FailingStockReads>(std::move(inner));
                      }),
          failing_(failingEnv_)
    {
        // The order matters: the stock of 10 is stored and the posting opens its files while reads
        // still work. Failing starts only afterwards, so what fails is the read inside the tested
        // call and not the setup.
        setStock(kA, {D("10"), D("100"), D("8")});
        EXPECT_TRUE(failingPosting_.open());
        FailingStockReads::failing = true;
        previousEnd_ = setEndProgramAction([this] { ++ended_; });
    }
    ~ReadFailureTest() override
    {
        // These are statics and outlive the fixture. A test that set times or error would
        // otherwise pass its own failure on to the next one.
        FailingStockReads::failing = false;
        FailingStockReads::times = -1;
        FailingStockReads::error = {platform::data::StoreFailure, QStringLiteral("disk I/O error")};
        // The installed action captures this, so it must be replaced before the fixture is gone.
        setEndProgramAction(previousEnd_);
    }

    // The line of the fixture's buffer, in the failing context's buffer.
    Record& failingLine()
    {
        // Each context has its own record buffers, so a line filled by fillLine is not seen by the
        // failing context until it is copied here slot by slot. Slots match because both
        // environments use one dictionary. Call it after fillLine.
        Record& r = failing_.file(u"DOKPROME")->record();
        for (int slot = 0; slot < int(r.layout().slotList().size()); ++slot)
            r.setAt(slot, line().at(slot));
        return r;
    }

    // The order of these three members is a rule: the context refers to the environment and the
    // posting to the context, so they are built in this order and destroyed in reverse.
    platform::data::DataEnvironment failingEnv_;
    DataContext failing_;
    KnjizenjeZaloge failingPosting_{failing_};
    std::function<void()> previousEnd_;
    int ended_ = 0;
};

TEST_F(ReadFailureTest, ThePostingStopsBeforeWritingAnything)
{
    ZV_SQLITE_STORE_ONLY();
    // The first answer closes the error message, the second answers the stop prompt: 2 goes on, 1
    // ends the program. The outcome is StockFailed either way; only the ended flag differs.
    for (const int answer : {2, 1}) {  // go on, end the program
        messages_.clear();
        messages_.answer(1);
        messages_.answer(answer);
        fillLine(kA, D("5"));
        failingLine();
        const PostingResult r = failingPosting_.post(PostingRequest::Add, PostingVariant::LineForm, context(QStringLiteral("-")));
        EXPECT_EQ(r.outcome, PostingOutcome::StockFailed);
        EXPECT_EQ(r.ended, answer == 1);
        EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{
                               {QStringLiteral(" OPLA ! - RESNA NAPAKA"),
                                QStringLiteral(" Napaka pri branju zaloge !|| 90 - disk I/O error|| Nove zaloge in nabavne "
                                               "cene ni mogoče ažurirati !")},
                               {QStringLiteral(" STOP"), kStopText}}));
    }
    // Two passes, but only the one answered with 1 runs the end action.
    EXPECT_EQ(ended_, 1);
    // Reads are let through again before the stored state is checked against the figures set in
    // the constructor.
    FailingStockReads::failing = false;
    EXPECT_TRUE(storedLines().empty());
    EXPECT_EQ(stockOf(kA), (Figures{D("10"), D("100"), D("8")}));
}

TEST_F(ReadFailureTest, TheLookupAndTheCheckTellTheirCaller)
{
    ZV_SQLITE_STORE_ONLY();
    fillLine(kA, D("5"));
    const StockLookup lookup = BranjeZalogeIzdelka(failing_, failingLine(), context(QStringLiteral("-")));
    EXPECT_TRUE(lookup.failed);
    // A failed read is not a missing record: failed is set, found stays false and the stock stays
    // at zero, so a caller has to look at failed before trusting the zero.
    EXPECT_FALSE(lookup.found);
    EXPECT_EQ(lookup.zaloga, Decimal());
    EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{
                           {QString(), QStringLiteral(" Napaka pri branju zaloge !|| 90 - disk I/O error")}}));

    messages_.clear();
    messages_.answer(1);
    messages_.answer(2);
    const StockCheck check =
        KontrolaZalogePostavke(failing_, failingLine(), PostingRequest::Add, Decimal(), context(QStringLiteral("-")));
    // The stock is unknown here, so the check reports failed and gives no shortage warning. ended
    // is false because the stop prompt was answered with 2.
    EXPECT_TRUE(check.failed);
    EXPECT_FALSE(check.warned);
    EXPECT_FALSE(check.ended);
    EXPECT_EQ(titles(), (std::vector<QString>{QStringLiteral(" OPLA ! - RESNA NAPAKA"), QStringLiteral(" STOP")}));
}

// The connection to the database server is lost: the lookup and the check name it (error
// 91, in the program's words), with no stop prompt since nothing is wrong with the data,
// and offer to go on once the server runs again; going on reads the stock once more.
TEST_F(ReadFailureTest, ALostConnectionIsNamedAndTheStockIsReadAgainWhenTheUserGoesOn)
{
    ZV_SQLITE_STORE_ONLY();
    FailingStockReads::error = platform::data::makeFileError(
        platform::data::ConnectionLost, QStringLiteral("server db:5432, database zadaver (server closed the connection)"));
    // An ASSERT inside a lambda leaves only the lambda, so the test goes on after it. It is there
    // to keep front() from being called on an empty list.
    const auto expectLostConnection = [this] {
        ASSERT_FALSE(messages_.shown().empty());
        const platform::Message m = messages_.shown().front();
        EXPECT_EQ(m.title, QStringLiteral(" OPOZORILO"));
        EXPECT_TRUE(m.text.startsWith(QStringLiteral(" Povezava s strežnikom podatkovne baze je prekinjena !")))
            << m.text.toStdString();
        EXPECT_TRUE(m.text.contains(QStringLiteral("Strežnik: server db:5432, database zadaver")));
        EXPECT_TRUE(m.text.contains(QStringLiteral("Oznaka napake: 91")));
        EXPECT_TRUE(m.text.contains(QStringLiteral("ko spet teče, izberite Nadaljuj")));
        EXPECT_EQ(m.buttons, QStringList{QStringLiteral("Nadaljuj")});
    };
    struct Case {
        const char* name;
        int failures;  // reads that fail: 1, the server is back when the user goes on
        bool back;
    };
    // With times at 1 the first read fails and the repeated one succeeds; with -1 there is no
    // limit and the repeated read fails as well.
    for (const Case c : {Case{"back when the user goes on", 1, true}, Case{"still away", -1, false}}) {
        SCOPED_TRACE(c.name);
        // Asking for 15 makes the second read visible: if it succeeds, the check finds 10 and adds
        // the shortage warning after the connection message.
        fillLine(kA, D("15"));  // more than the 10 in stock

        messages_.clear();
        FailingStockReads::times = c.failures;
        const StockCheck check =
            KontrolaZalogePostavke(failing_, failingLine(), PostingRequest::Add, Decimal(), context(QStringLiteral("-")));
        expectLostConnection();
        EXPECT_EQ(titles(), c.back ? (std::vector<QString>{QStringLiteral(" OPOZORILO"), QStringLiteral(" NI DOVOLJ ZALOGE")})
                                   : std::vector<QString>{QStringLiteral(" OPOZORILO")});
        EXPECT_EQ(check.failed, !c.back);
        EXPECT_EQ(check.warned, c.back);
        EXPECT_FALSE(check.ended);

        messages_.clear();
        // The check has used up the single failure, so it is set again for the lookup.
        FailingStockReads::times = c.failures;
        const StockLookup lookup = BranjeZalogeIzdelka(failing_, failingLine(), context(QStringLiteral("-")));
        expectLostConnection();
        // One message in both cases: when the repeated read fails too, the lookup gives up without
        // asking again.
        EXPECT_EQ(messages_.shown().size(), 1u);
        EXPECT_EQ(lookup.failed, !c.back);
        EXPECT_EQ(lookup.zaloga, c.back ? D("10") : Decimal());
    }
    EXPECT_EQ(ended_, 0);
}

}  // namespace test_readfailure
