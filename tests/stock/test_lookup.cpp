// The stock routines of the line forms: the lookup hands back the stock figures and
// the proposed cost; the check warns of missing or short stock.

#include "postingfixture.h"
#include "stock/stocklookup.h"

namespace test_lookup {

using namespace stocktest;

// Runs the two routines against a few prepared stock records and compares what they return with
// tables of expected figures. The first table settles which cost is proposed, depending on the
// stock, the cost already on the line, the kind of movement and the variant. The second settles
// when a quantity draws a warning and which title it carries. Rows fill the shared line buffer
// anew before the call, so none depends on what an earlier row left there.
class LookupTest : public PostingTest {};

// With 4 pieces worth 50 the proposed cost is 50 / 4 = 12.5, while the last price 11.123456 comes
// back rounded to 4 places as 11.1235. An empty proposal means the line keeps its cost, which is
// not the same as the proposal of 0 for a product without a record.
TEST_F(LookupTest, TheLookupHandsBackTheFiguresAndTheProposedCost)
{
    setStock(kA, {D("4"), D("50"), D("11.123456")});
    // Written field by field because ZALOGANAROC is not among the three figures setStock takes.
    addRecord(u"ZALOGA", {{u"EAN", kB}, {u"ENOTA", std::int64_t{kUnit}}, {u"ZALOGA", D("-2")},
                          {u"VREDNOSTZALOGE", D("10")}, {u"ZADNJANABCENA", D("3")}, {u"ZALOGANAROC", D("7")}});
    const PostingContext ordinary = context(QStringLiteral("-"));
    PostingContext shrinkage = ordinary;
    // Making the movement kind equal to the context's own shrinkage code is what turns this copy
    // into a shrinkage context.
    shrinkage.vrstaPrometa = shrinkage.kaloSifra;
    const struct {
        const char* name;
        QString ean;
        const char* cost;  // the line's cost price
        const PostingContext* context;
        LookupVariant variant;
        bool found;
        const char* last;
        const char* stock;
        std::optional<const char*> proposed;
        std::optional<const char*> price;
    } cases[] = {
        {"average", kA, "0", &ordinary, LookupVariant::LineForm, true, "11.1235", "4", "12.5", {}},
        {"a cost already there stays", kA, "9", &ordinary, LookupVariant::LineForm, true, "11.1235", "4", {}, {}},
        {"negative stock: the last price", kB, "0", &ordinary, LookupVariant::LineForm, true, "3", "-2", "3", {}},
        {"no record: zeros", kService, "0", &ordinary, LookupVariant::LineForm, false, "0", "0", "0", {}},
        {"shrinkage: at cost every time", kA, "9", &shrinkage, LookupVariant::LineForm, true, "12.5", "4", "12.5", "12.5"},
        {"terminal: the last price first", kA, "0", &ordinary, LookupVariant::TerminalImport, true, "11.1235", "4",
         "11.1235", {}},
        {"terminal: no last price, the average", kService, "0", &ordinary, LookupVariant::TerminalImport, false, "0", "0",
         "0", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fillLine(c.ean, D("1"), D(c.cost));
        const StockLookup l = BranjeZalogeIzdelka(data_, line(), *c.context, c.variant);
        EXPECT_EQ(l.found, c.found);
        // A missing record is reported as not found, not as a failure, so this holds for the
        // kService rows too.
        EXPECT_FALSE(l.failed);
        EXPECT_EQ(l.zadnjaNabCena, D(c.last));
        EXPECT_EQ(l.zaloga, D(c.stock));
        EXPECT_EQ(l.nabavnaCena.has_value(), c.proposed.has_value());
        if (c.proposed && l.nabavnaCena) {
            EXPECT_EQ(*l.nabavnaCena, D(*c.proposed));
        }
        EXPECT_EQ(l.prodajnaCenaBrezDDV.has_value(), c.price.has_value());
        EXPECT_EQ(line().decimal(u"NABAVNACENA"), D(c.cost));  // the caller decides
    }
    fillLine(kB, D("1"));
    EXPECT_EQ(BranjeZalogeIzdelka(data_, line(), ordinary).narocenaZaloga, D("7"));
    EXPECT_TRUE(messages_.shown().empty());
}

// The quantity less what the line held at opening is measured against the stock of 4: a change
// from 3 to 7 takes 4 more and passes, one from 3 to 8 takes 5 and warns.
TEST_F(LookupTest, TheCheckWarnsOfMissingOrShortStockOfGoodsUnderSignMinus)
{
    setStock(kA, {D("4"), D("40"), D("10")});
    const QString none = QStringLiteral(" NI ZALOGE"), shortOf = QStringLiteral(" NI DOVOLJ ZALOGE");
    const struct {
        const char* name;
        QString ean;
        const char* quantity;
        PostingRequest request;
        const char* atOpening;
        const char* sign;
        QString warning;
    } cases[] = {
        {"enough", kA, "4", PostingRequest::Add, "0", "-", {}},
        {"short", kA, "5", PostingRequest::Add, "0", "-", shortOf},
        {"a change counts the difference", kA, "7", PostingRequest::Change, "3", "-", {}},
        {"a bigger change", kA, "8", PostingRequest::Change, "3", "-", shortOf},
        {"a delete gives back", kA, "9", PostingRequest::Delete, "9", "-", {}},
        {"sign +", kA, "50", PostingRequest::Add, "0", "+", {}},
        {"no record", kB, "1", PostingRequest::Add, "0", "-", none},
        {"no record, sign +", kB, "1", PostingRequest::Add, "0", "+", {}},
        {"a service", kService, "1", PostingRequest::Add, "0", "-", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a warning from an earlier row would still be in the list that titles() is
        // compared with.
        messages_.clear();
        fillLine(c.ean, D(c.quantity));
        const StockCheck check =
            KontrolaZalogePostavke(data_, line(), c.request, D(c.atOpening), context(QString::fromUtf8(c.sign)));
        EXPECT_EQ(check.warned, !c.warning.isEmpty());
        EXPECT_EQ(check.title, c.warning);
        EXPECT_EQ(titles(), c.warning.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.warning});
    }
}

}  // namespace test_lookup
