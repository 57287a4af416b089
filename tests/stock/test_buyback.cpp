// The buy-back register: the note's one sale record per product holds the smaller of
// the note's quantity of the product and what the other records leave open, set in
// the posting's transaction after every add, change and delete.

#include "postingfixture.h"

namespace test_buyback {

using namespace stocktest;

class BuyBackTest : public PostingTest {
protected:
    BuyBackTest() { setStock(kA, {D("100"), D("1000"), D("8")}); }

    // A purchase under buy-back of `quantity`, of which `issued` went out already.
    void addPurchase(const char* quantity, const char* issued = "0", int number = 9)
    {
        addRecord(u"ARTBB", {{u"VRSTAPRODAJE", QStringLiteral("V")}, {u"OZNAKADOKUMENTA", QStringLiteral("N")},
                             {u"VRSTAPROMETA", std::int64_t{1}}, {u"STEVILKADOKUMENTA", std::int64_t{number}},
                             {u"ENOTA", std::int64_t{kUnit}}, {u"DATUMNABAVE", std::int64_t{79000 + number}},
                             {u"EAN", kA}, {u"KOLICINA", D(quantity)}, {u"KOLICINAIZDAJE", D(issued)}});
    }

    // The sale records of the register: note number and quantity issued.
    std::vector<std::pair<int, Decimal>> sales()
    {
        DataContext other(env_);
        FileAccess& f = *other.file(u"ARTBB");
        EXPECT_EQ(f.open(), Status::Ok);
        std::vector<std::pair<int, Decimal>> out;
        EXPECT_EQ(f.setToStart(u"ARTBB:ARTIKELDATUMNABAVE"), Status::Ok);
        while (f.next() == Status::Ok)
            if (f.record().text(u"OZNAKADOKUMENTA") == u"I") {
                out.emplace_back(int(f.record().integer(u"STEVILKADOKUMENTA")), f.record().decimal(u"KOLICINAIZDAJE"));
                EXPECT_EQ(f.record().integer(u"SIFRAKUPCA"), 7);
                EXPECT_EQ(f.record().integer(u"DATUMPRODAJE"), 80010);
                EXPECT_EQ(f.record().text(u"NAZIVEM"), QStringLiteral("KOS"));
            }
        EXPECT_EQ(f.close(), Status::Ok);
        return out;
    }

    using Sales = std::vector<std::pair<int, Decimal>>;

    PostingResult post(PostingRequest request)
    {
        return posting_.post(request, PostingVariant::LineForm, context(QStringLiteral("-")));
    }
};

TEST_F(BuyBackTest, AddChangeAndDeleteKeepOneRecordOfTheNotesQuantity)
{
    addPurchase("10");
    fillLine(kA, D("3"));
    ASSERT_TRUE(post(PostingRequest::Add).ok());
    EXPECT_EQ(sales(), (Sales{{kNote, D("3")}}));
    EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{
                           {QStringLiteral(" OBVESTILO"), QStringLiteral(" BuyBack sistem: RAZKNJIŽENA KOLIČINA 3.000 KOS")}}));

    // A change books the new quantity, not the whole quantity again.
    ASSERT_EQ(lines().reget(), Status::Ok);
    line().setDecimal(u"KOLICINA", D("5"));
    ASSERT_TRUE(post(PostingRequest::Change).ok());
    EXPECT_EQ(sales(), (Sales{{kNote, D("5")}}));

    // No more than is open.
    ASSERT_EQ(lines().reget(), Status::Ok);
    line().setDecimal(u"KOLICINA", D("12"));
    ASSERT_TRUE(post(PostingRequest::Change).ok());
    EXPECT_EQ(sales(), (Sales{{kNote, D("10")}}));

    // A delete books nothing out: the goods are back in stock.
    ASSERT_EQ(lines().reget(), Status::Ok);
    ASSERT_TRUE(post(PostingRequest::Delete).ok());
    EXPECT_EQ(sales(), Sales{});
}

TEST_F(BuyBackTest, TwoLinesOfOneProductShareTheNotesRecord)
{
    addPurchase("6");
    fillLine(kA, D("3"));
    ASSERT_TRUE(post(PostingRequest::Add).ok());
    fillLine(kA, D("2"));
    ASSERT_TRUE(post(PostingRequest::Add).ok());
    EXPECT_EQ(sales(), (Sales{{kNote, D("5")}}));
    fillLine(kA, D("4"));
    ASSERT_TRUE(post(PostingRequest::Add).ok());
    EXPECT_EQ(sales(), (Sales{{kNote, D("6")}}));
    EXPECT_EQ(storedLines().size(), 3u);
    messages_.clear();
    // Deleting one line leaves the others' quantity.
    lines().record() = storedLines().front();
    ASSERT_EQ(lines().fetch(u"DOKPROME:ENOTASTEVILKAKLJUC"), Status::Ok);
    ASSERT_TRUE(post(PostingRequest::Delete).ok());
    EXPECT_EQ(sales(), (Sales{{kNote, D("6")}}));
    EXPECT_TRUE(messages_.shown().empty());  // the booking did not change
}

TEST_F(BuyBackTest, OtherNotesTakeTheirShareOfTheOpenQuantity)
{
    addPurchase("10", "0", 9);
    addPurchase("4", "4", 10);  // all issued
    addHeader(2);
    fillLine(kA, D("8"), {}, {}, 0, 2);
    ASSERT_TRUE(post(PostingRequest::Add).ok());
    fillLine(kA, D("5"));
    ASSERT_TRUE(post(PostingRequest::Add).ok());
    EXPECT_EQ(sales(), (Sales{{kNote, D("2")}, {2, D("8")}}));
}

TEST_F(BuyBackTest, NothingOpenBooksNothing)
{
    for (const bool withPurchase : {false, true}) {
        if (withPurchase)
            addPurchase("5", "5");
        messages_.clear();
        fillLine(kA, D("3"));
        ASSERT_TRUE(post(PostingRequest::Add).ok());
        EXPECT_EQ(sales(), Sales{});
        EXPECT_TRUE(messages_.shown().empty());
    }
}

TEST_F(BuyBackTest, OnlyTheLineFormOfADeliveryNoteBooks)
{
    addPurchase("10");
    fillLine(kA, D("3"), D("10"), {}, 1);
    ASSERT_TRUE(posting_.post(PostingRequest::Add, PostingVariant::Copy, context(QStringLiteral("-"))).ok());
    EXPECT_EQ(sales(), Sales{});
}

}  // namespace test_buyback
