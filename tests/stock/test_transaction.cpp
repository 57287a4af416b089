// One transaction for line, stock, serial numbers and buy-back: a store that refuses
// one of the writes leaves everything as it was and shows the posting's message,
// whatever the answer to the stop prompt.

#include "postingfixture.h"
#include "stock/stopprompt.h"

namespace test_transaction {

using namespace stocktest;

// Makes the SQLite store refuse one chosen write and checks that a posting then leaves nothing
// behind. Each test sets up a line, has refuse() put a trigger on one table, posts through
// posting_, and compares lines, stock and register with their state before. The fixture also
// replaces the action that ends the program with a counter, so the stop prompt can be answered
// either way without ending the test run.
class OneTransactionTest : public PostingTest {
protected:
    OneTransactionTest()
    {
        // Quantity 10, value 100 and price 8. The value is not 10 times the price, so a test can
        // tell which of the two a booking goes by.
        setStock(kA, F("10", "100", "8"));
        // Gives product kA one record in the buy-back register; a count of 1 later means that a
        // failed posting booked nothing there.
        addRecord(u"ARTBB", {{u"VRSTAPRODAJE", QStringLiteral("V")}, {u"OZNAKADOKUMENTA", QStringLiteral("N")},
                             {u"VRSTAPROMETA", std::int64_t{1}}, {u"STEVILKADOKUMENTA", std::int64_t{9}},
                             {u"ENOTA", std::int64_t{kUnit}}, {u"DATUMNABAVE", std::int64_t{79000}},
                             {u"EAN", kA}, {u"KOLICINA", D("10")}});
        // Setting the action returns the one in force, which the destructor puts back so that
        // later tests do not call into a destroyed fixture.
        previousEnd_ = setEndProgramAction([this] { ++ended_; });
    }
    ~OneTransactionTest() override { setEndProgramAction(previousEnd_); }

    static Figures F(const char* q, const char* v, const char* p) { return {D(q), D(v), D(p)}; }

    void addSerial(const QString& sn)
    {
        addRecord(u"SNSTEV", {{u"VRSTAPRODAJE", QStringLiteral("V")}, {u"OZNAKADOKUMENTA", QStringLiteral("I")},
                              {u"VRSTAPROMETA", std::int64_t{kKind}}, {u"STEVILKADOKUMENTA", std::int64_t{kNote}},
                              {u"ENOTA", std::int64_t{kUnit}}, {u"EAN", kA}, {u"SN", sn}});
    }
    void refuse(const char* table, const char* what)
    {
        // For "zaloga" and "UPDATE" the trigger is named refuse_zaloga_UPDATE, the name needed to
        // drop it again. RAISE(ABORT) undoes only the refused statement and leaves the transaction
        // open, so taking back the earlier writes is up to the posting.
        runSql(QStringLiteral("CREATE TRIGGER refuse_%1_%2 BEFORE %2 ON %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                   .arg(QLatin1String(table), QLatin1String(what))
                   .toUtf8()
                   .constData());
    }

    std::function<void()> previousEnd_;
    int ended_ = 0;
};

TEST_F(OneTransactionTest, ARefusedStockWriteLeavesLineSerialNumbersStockAndRegisterAsTheyWere)
{
    ZV_SQLITE_STORE_ONLY();
    // Deleting this line has to change the stock of kA, and that update is the write the trigger
    // refuses.
    storeLine(kA, D("5"), D("10"), QStringLiteral("-"));
    addSerial(QStringLiteral("SN1"));
    refuse("zaloga", "UPDATE");

    // A delete: the line and its serial number stay.
    PostingResult result = posting_.post(PostingRequest::Delete, PostingVariant::LineForm, context(QStringLiteral("-")));
    EXPECT_EQ(result.outcome, PostingOutcome::StockFailed);
    EXPECT_EQ(storedLines().size(), 1u);
    EXPECT_EQ(recordCount(u"SNSTEV"), 1);
    EXPECT_EQ(stockOf(kA), F("10", "100", "8"));
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown().front().title, QStringLiteral(" OPLA ! - RESNA NAPAKA"));
    EXPECT_TRUE(messages_.shown().front().text.startsWith(u" Napaka pri ažuriranju zaloge izdelka!|| 90 - "));
    EXPECT_TRUE(messages_.shown().front().text.endsWith(u"|| Nove zaloge in nabavne cene ni bilo mogožno ažurirati !"));

    // An add: no line, no booking.
    messages_.clear();
    fillLine(kA, D("3"));
    result = posting_.post(PostingRequest::Add, PostingVariant::LineForm, context(QStringLiteral("-")));
    EXPECT_EQ(result.outcome, PostingOutcome::StockFailed);
    EXPECT_EQ(storedLines().size(), 1u);
    EXPECT_EQ(recordCount(u"ARTBB"), 1);
    EXPECT_EQ(stockOf(kA), F("10", "100", "8"));
    // One message and no stop prompt: a failure in the line form does not offer to end the
    // program.
    EXPECT_EQ(titles(), (std::vector<QString>{QStringLiteral(" OPLA ! - RESNA NAPAKA")}));
    EXPECT_EQ(ended_, 0);

    // The line can be posted once the store takes it: the line buffer is as the window left it.
    runSql("DROP TRIGGER refuse_zaloga_UPDATE");
    messages_.clear();
    // The line is not filled again, so this passes only if the failed attempt left the buffer
    // intact.
    ASSERT_TRUE(posting_.post(PostingRequest::Add, PostingVariant::LineForm, context(QStringLiteral("-"))).ok());
    // 3 of 10 pieces leave and the value drops by 30, that is by the average of 10 and not by the
    // price of 8, which stays.
    EXPECT_EQ(stockOf(kA), F("7", "70", "8"));
    EXPECT_EQ(storedLines().size(), 2u);
}

TEST_F(OneTransactionTest, ARefusedStockAddShowsTheAddMessage)
{
    ZV_SQLITE_STORE_ONLY();
    refuse("zaloga", "INSERT");
    // Product kB has no stock record yet, so the posting must insert one instead of updating, and
    // the message speaks of adding.
    fillLine(kB, D("3"));
    EXPECT_EQ(posting_.post(PostingRequest::Add, PostingVariant::LineForm, context(QStringLiteral("-"))).outcome,
              PostingOutcome::StockFailed);
    EXPECT_TRUE(storedLines().empty());
    EXPECT_EQ(stockOf(kB), std::nullopt);
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_TRUE(messages_.shown().front().text.startsWith(u" Napaka pri dodajanju zaloge izdelka!|| 90 - "));
    EXPECT_EQ(messages_.shown().front().buttons, QStringList{QStringLiteral("ZAPRI")});
}

TEST_F(OneTransactionTest, ARefusedBuyBackBookingTakesTheLineAndItsStockBackToo)
{
    ZV_SQLITE_STORE_ONLY();
    refuse("artbb", "INSERT");
    fillLine(kA, D("3"));
    EXPECT_EQ(posting_.post(PostingRequest::Add, PostingVariant::LineForm, context(QStringLiteral("-"))).outcome,
              PostingOutcome::BuyBackFailed);
    EXPECT_TRUE(storedLines().empty());
    // The stock write itself is not refused here, so 10 pieces can only mean that it was rolled
    // back with the line.
    EXPECT_EQ(stockOf(kA), F("10", "100", "8"));
    EXPECT_EQ(recordCount(u"ARTBB"), 1);
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown().front().title, QStringLiteral(" OPOZORILO"));
    EXPECT_TRUE(messages_.shown().front().text.startsWith(u" Napaka pri ažuriranju evidence BB ! || Oznaka : 90 - "));
}

TEST_F(OneTransactionTest, WhateverTheStopPromptIsAnsweredNothingIsHalfWritten)
{
    ZV_SQLITE_STORE_ONLY();
    addHeader(kNote, QStringLiteral("N"));
    refuse("zaloga", "UPDATE");
    // The trigger stays in place for both rounds, and each must fail in the same way.
    for (const int answer : {2, 1}) {  // go on, end the program
        messages_.clear();
        // Answers are used in the order they are queued, so the error message's answer has to come
        // before the stop prompt's.
        messages_.answer(1);       // the message
        messages_.answer(answer);  // the stop prompt
        fillLine(kA, D("4"), D("2"), {}, 0, kNote, QStringLiteral("N"));
        const PostingResult result =
            posting_.post(PostingRequest::Add, PostingVariant::Receipt, context(QStringLiteral("+"), QStringLiteral("N")));
        EXPECT_EQ(result.outcome, PostingOutcome::StockFailed);
        EXPECT_EQ(result.ended, answer == 1);
        EXPECT_EQ(titles(), (std::vector<QString>{QStringLiteral(" OPLA ! - RESNA NAPAKA"), QStringLiteral(" STOP")}));
        EXPECT_EQ(messages_.shown().back().text, kStopText);
        // The receipt's text ends in a slightly different wording from the line form's, so the two
        // are not interchangeable.
        EXPECT_TRUE(messages_.shown().front().text.endsWith(u"|| Nove zaloge in nabavne cene ni bilo možno ažurirati !"));
        EXPECT_TRUE(storedLines(kNote, QStringLiteral("N")).empty());
        EXPECT_EQ(stockOf(kA), F("10", "100", "8"));
    }
    // Only the round answered with 1 ran the action that ends the program.
    EXPECT_EQ(ended_, 1);
}

}  // namespace test_transaction
