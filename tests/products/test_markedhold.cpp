// The hand-over of marked products to a print: one print at a time in the program,
// the hold freed however the print ends, the codes handed by value.

#include <stdexcept>

#include "productlisttest.h"
#include "products/markedhold.h"

namespace test_markedhold {

using namespace platform::ui;
using namespace products;
using productstest::StandIn;

// The tests start prints through runMarkedPrint() from two window contexts and watch
// MarkedRecordsHold, which belongs to the whole program and not to a window. A StandIn takes the
// place of the label print: it records each call and keeps the print open until finish() hands
// back a Response. While a print is open its codes can be read from its own context; when it ends,
// the hold is freed and the answer reaches the caller. Each test therefore has to end the prints
// it starts, or the next one would find the hold taken.
class MarkedHoldTest : public productstest::ProductListTest {
protected:
    MarkedHoldTest() : other_(env_, QStringLiteral("other")) {}

    // The result tells whether the print was started, not how it ended; that arrives through
    // answer, possibly much later, so the Response must outlive the print. The codes are copied
    // into the callback, which does not depend on the caller's list.
    bool print(WindowContext& context, QStringList codes, Response* answer = nullptr)
    {
        return runMarkedPrint(context, u"IzpisNalepkIzbranihIzdelkov", [codes] { return codes; },
                              [answer](Response r) {
                                  if (answer)
                                      *answer = r;
                              });
    }

    WindowContext other_;
};

TEST_F(MarkedHoldTest, ASecondWindowIsRefusedWhileAPrintRuns)
{
    StandIn labels(QStringLiteral("IzpisNalepkIzbranihIzdelkov"), false);
    ASSERT_TRUE(print(context_, {QStringLiteral("A")}));
    EXPECT_TRUE(MarkedRecordsHold::isTaken());
    Response refused = Response::None;
    EXPECT_FALSE(print(other_, {QStringLiteral("B")}, &refused));
    EXPECT_EQ(refused, Response::Cancelled);
    // Still one call: the refused print never reached the print procedure.
    EXPECT_EQ(labels.calls.size(), 1u);
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].title, QStringLiteral("Try again later."));
    EXPECT_EQ(messages_.shown()[0].text,
              QStringLiteral("Another HandyMarkerBrowse process or report has the global queue."));
    EXPECT_EQ(messages_.shown()[0].icon, platform::MessageIcon::Information);
    labels.finish(Response::Completed);
    EXPECT_FALSE(MarkedRecordsHold::isTaken());
    // The context that was refused can print as soon as the first print has ended.
    EXPECT_TRUE(print(other_, {QStringLiteral("B")}));
    labels.finish(Response::Completed);
}

TEST_F(MarkedHoldTest, TheHoldIsOneAtomicTake)
{
    auto first = MarkedRecordsHold::take();
    ASSERT_TRUE(first);
    EXPECT_FALSE(MarkedRecordsHold::take());
    first.reset();
    // The hold taken here is a temporary and is gone at the end of the statement, so the next line
    // finds it free.
    EXPECT_TRUE(MarkedRecordsHold::take());  // freed again at once
    EXPECT_FALSE(MarkedRecordsHold::isTaken());
}

TEST_F(MarkedHoldTest, CodesGoToThePrintByValueAndLeaveWithIt)
{
    StandIn labels(QStringLiteral("IzpisNalepkIzbranihIzdelkov"), false);
    ASSERT_TRUE(print(context_, {QStringLiteral("3830000000011"), QStringLiteral("3830000000035")}));
    ASSERT_EQ(labels.calls.size(), 1u);
    EXPECT_EQ(labels.calls[0].values.value(kMarkedCodes).toStringList(),
              (QStringList{"3830000000011", "3830000000035"}));
    // The codes stay readable from the printing context while the print is open, and are gone once
    // it has finished.
    EXPECT_EQ(markedCodes(context_), (QStringList{"3830000000011", "3830000000035"}));
    EXPECT_TRUE(markedCodes(other_).isEmpty());  // another window sees none of them
    labels.finish(Response::Completed);
    EXPECT_TRUE(markedCodes(context_).isEmpty());
}

TEST_F(MarkedHoldTest, FreedHoweverThePrintEnds)
{
    StandIn labels(QStringLiteral("IzpisNalepkIzbranihIzdelkov"), false);
    // Done, cancelled.
    for (Response end : {Response::Completed, Response::Cancelled}) {
        Response answer = Response::None;
        // An empty list of codes still starts a print and takes the hold.
        ASSERT_TRUE(print(context_, {}, &answer));
        labels.finish(end);
        EXPECT_EQ(answer, end);
        EXPECT_FALSE(MarkedRecordsHold::isTaken());
    }
    // The print's window went away without answering.
    ASSERT_TRUE(print(context_, {}));
    EXPECT_TRUE(MarkedRecordsHold::isTaken());
    // Dropping the continuation uncalled is enough to free the hold, so it must be released on
    // destruction and not only on an answer.
    labels.pending = nullptr;
    EXPECT_FALSE(MarkedRecordsHold::isTaken());
    // The print failed on its way.
    shell::installWindowProcedure(u"IzpisNalepkIzbranihIzdelkov",
                                  [](WindowContext&, Request, Continuation) { throw std::runtime_error("failed"); });
    // The exception passes through to the caller, and the hold is freed on the way out.
    EXPECT_THROW(print(context_, {}), std::runtime_error);
    EXPECT_FALSE(MarkedRecordsHold::isTaken());
}

TEST_F(MarkedHoldTest, FreedWhenTheWindowClosesMidPrint)
{
    // A print that is a window of the context: closing the context's window ends it.
    shell::installWindowProcedure(u"IzpisNalepkIzbranihIzdelkov",
                                  [](WindowContext& context, Request, Continuation done) {
                                      // windowOpened() returns the ticket only after it has been
                                      // given the closing callback, which needs that ticket. The
                                      // shared number is filled in afterwards and read when the
                                      // window closes.
                                      auto ticket = std::make_shared<int>(0);
                                      *ticket = context.windowOpened([&context, ticket, done] {
                                          context.windowClosed(*ticket);
                                          done(Response::Cancelled);
                                      });
                                  });
    Response answer = Response::None;
    ASSERT_TRUE(print(context_, {QStringLiteral("A")}, &answer));
    EXPECT_TRUE(MarkedRecordsHold::isTaken());
    context_.closeWindows();
    EXPECT_EQ(answer, Response::Cancelled);
    EXPECT_FALSE(MarkedRecordsHold::isTaken());
    // An empty procedure removes this one, which would otherwise stay installed for the tests that
    // follow.
    shell::installWindowProcedure(u"IzpisNalepkIzbranihIzdelkov", {});
}

TEST_F(MarkedHoldTest, NoPrintInstalledTakesNothing)
{
    Response answer = Response::None;
    // With no procedure to call the answer is the same as for a refusal, false and Cancelled, but
    // no message is shown.
    EXPECT_FALSE(print(context_, {}, &answer));
    EXPECT_EQ(answer, Response::Cancelled);
    EXPECT_FALSE(MarkedRecordsHold::isTaken());
    EXPECT_TRUE(messages_.shown().empty());
}

}  // namespace test_markedhold
