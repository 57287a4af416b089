// A line saved while the database server is away (the pass against the server store):
// the stock check and the posting name the lost connection in the program's words, and
// once the server is back the line is saved.

#include "platform/services/messages.h"
#include "postingfixture.h"
#include "stock/stocklookup.h"
#include "stock/stopprompt.h"
#include "support/ownserver.h"

namespace test_serveraway {

using namespace stocktest;

// The fixture's data on a server of the test's own, which goes away and comes back.
class ServerAwayTest : protected testsupport::OwnServer, public PostingTest {
protected:
    ServerAwayTest() : OwnServer(Use::AsTheTestStore)
    {
        setStock(kA, {D("10"), D("100"), D("8")});
        previousEnd_ = setEndProgramAction([this] { ++ended_; });
    }
    ~ServerAwayTest() override { setEndProgramAction(previousEnd_); }

    // The one message shown: the lost connection, error 91, in the program's words.
    void expectLostConnection(const char* step)
    {
        SCOPED_TRACE(step);
        ASSERT_EQ(messages_.shown().size(), 1u) << messages_.shown().size();
        const platform::Message m = messages_.shown().front();
        EXPECT_EQ(m.title, QStringLiteral(" OPOZORILO"));
        EXPECT_TRUE(m.text.startsWith(QStringLiteral(" Povezava s strežnikom podatkovne baze je prekinjena !")))
            << m.text.toStdString();
        EXPECT_TRUE(m.text.contains(QStringLiteral("Strežnik: server %1:5432").arg(folder()))) << m.text.toStdString();
        EXPECT_TRUE(m.text.contains(QStringLiteral("Oznaka napake: 91"))) << m.text.toStdString();
        messages_.clear();
    }

    std::function<void()> previousEnd_;
    int ended_ = 0;
};

TEST_F(ServerAwayTest, TheCheckAndThePostingNameTheLostConnectionAndTheLineIsSavedOnceItIsBack)
{
    ZV_SERVER_STORE_ONLY();
    fillLine(kA, D("5"));
    ASSERT_TRUE(KontrolaZalogePostavke(data_, line(), PostingRequest::Add, Decimal(), context(QStringLiteral("-")))
                    .title.isEmpty());

    halt();
    StockCheck check =
        KontrolaZalogePostavke(data_, line(), PostingRequest::Add, Decimal(), context(QStringLiteral("-")));
    expectLostConnection("the check");  // going on, the server still away: nothing more
    EXPECT_TRUE(check.failed);
    EXPECT_FALSE(check.ended);
    PostingResult posted = posting_.post(PostingRequest::Add, PostingVariant::LineForm, context(QStringLiteral("-")));
    expectLostConnection("the posting");
    EXPECT_FALSE(posted.ok());
    EXPECT_FALSE(posted.ended);

    resume();
    fillLine(kA, D("5"));
    check = KontrolaZalogePostavke(data_, line(), PostingRequest::Add, Decimal(), context(QStringLiteral("-")));
    EXPECT_FALSE(check.failed);
    posted = posting_.post(PostingRequest::Add, PostingVariant::LineForm, context(QStringLiteral("-")));
    EXPECT_TRUE(posted.ok()) << int(posted.outcome);
    EXPECT_TRUE(messages_.shown().empty()) << messages_.shown().front().text.toStdString();
    EXPECT_EQ(storedLines().size(), 1u);
    EXPECT_EQ(stockOf(kA)->quantity, D("5"));
    EXPECT_EQ(ended_, 0);
}

}  // namespace test_serveraway
