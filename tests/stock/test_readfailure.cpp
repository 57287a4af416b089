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

class ReadFailureTest : public PostingTest {
protected:
    ReadFailureTest()
        : failingEnv_(dictionary_, [this](const platform::data::FileDef& d) { return resolve(d); },
                      [](FileError* e) -> std::unique_ptr<platform::data::StoreConnection> {
                          auto inner = platform::data::openSqliteConnection(e);
                          if (!inner)
                              return nullptr;
                          return std::make_unique<FailingStockReads>(std::move(inner));
                      }),
          failing_(failingEnv_)
    {
        setStock(kA, {D("10"), D("100"), D("8")});
        EXPECT_TRUE(failingPosting_.open());
        FailingStockReads::failing = true;
        previousEnd_ = setEndProgramAction([this] { ++ended_; });
    }
    ~ReadFailureTest() override
    {
        FailingStockReads::failing = false;
        setEndProgramAction(previousEnd_);
    }

    // The line of the fixture's buffer, in the failing context's buffer.
    Record& failingLine()
    {
        Record& r = failing_.file(u"DOKPROME")->record();
        for (int slot = 0; slot < int(r.layout().slotList().size()); ++slot)
            r.setAt(slot, line().at(slot));
        return r;
    }

    platform::data::DataEnvironment failingEnv_;
    DataContext failing_;
    KnjizenjeZaloge failingPosting_{failing_};
    std::function<void()> previousEnd_;
    int ended_ = 0;
};

TEST_F(ReadFailureTest, ThePostingStopsBeforeWritingAnything)
{
    ZV_SQLITE_STORE_ONLY();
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
    EXPECT_EQ(ended_, 1);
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
    EXPECT_FALSE(lookup.found);
    EXPECT_EQ(lookup.zaloga, Decimal());
    EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{
                           {QString(), QStringLiteral(" Napaka pri branju zaloge !|| 90 - disk I/O error")}}));

    messages_.clear();
    messages_.answer(1);
    messages_.answer(2);
    const StockCheck check =
        KontrolaZalogePostavke(failing_, failingLine(), PostingRequest::Add, Decimal(), context(QStringLiteral("-")));
    EXPECT_TRUE(check.failed);
    EXPECT_FALSE(check.warned);
    EXPECT_FALSE(check.ended);
    EXPECT_EQ(titles(), (std::vector<QString>{QStringLiteral(" OPLA ! - RESNA NAPAKA"), QStringLiteral(" STOP")}));
}

}  // namespace test_readfailure
