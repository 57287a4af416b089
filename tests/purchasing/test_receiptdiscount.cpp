// The spread of a receipt's total discount over its lines: the lines' new discounts, the
// stock value each goods line posts for its new net price, the refusals, and all or
// nothing.

#include "purchasing/receiptdiscount.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "dictionary/dictionary.h"
#include "invoices/amounts.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "stock/stopprompt.h"
#include "support/teststore.h"
#include "support/windowtest.h"

namespace test_receiptdiscount {

using platform::Decimal;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Status;
using shell::DiscountCombination;

// The text must be a valid decimal, because the parse result is dereferenced without a check. That
// suits the literals written in these tests.
Decimal D(const char* text)
{
    return *Decimal::parse(text);
}

const QString kA = QStringLiteral("3830000000011");
const QString kB = QStringLiteral("3830000000028");
const QString kC = QStringLiteral("3830000000042");
const QString kService = QStringLiteral("3830000000035");
constexpr int kUnit = 1;
constexpr int kKind = 11;

// What one stock record holds, compared as a whole: the defaulted equality needs quantity, value
// and last price all to agree. GoogleTest finds PrintTo by argument lookup, so a failed comparison
// prints the three numbers instead of raw bytes.
struct Figures {
    Decimal quantity;
    Decimal value;
    Decimal lastPrice;
    friend bool operator==(const Figures&, const Figures&) = default;
    friend void PrintTo(const Figures& f, std::ostream* os)
    {
        *os << f.quantity.toString() << " / " << f.value.toString() << " / " << f.lastPrice.toString();
    }
};

// A receipt line: product, quantity, purchase price, own discount.
struct LineSpec {
    QString ean;
    const char* quantity;
    const char* price;
    const char* discount;
};

// The real dictionary; goods A, B, C and a service; warehouse 1 holding 10 of A worth
// 100.00. Receipts of kind 11 ("+") whose lines are posted as the line form posts them.
class ReceiptDiscountTest : public testsupport::WindowTest {
protected:
    ReceiptDiscountTest() : data_(env_)
    {
        for (const QString& ean : {kA, kB, kC})
            add(u"ARTIKLI",
                {{u"EAN", ean}, {u"KRATEKNAZIV", QStringLiteral("BLAGO")}, {u"VRSTAIZDELKA", QStringLiteral("B")}});
        add(u"ARTIKLI",
            {{u"EAN", kService}, {u"KRATEKNAZIV", QStringLiteral("PREVOZ")}, {u"VRSTAIZDELKA", QStringLiteral("S")}});
        add(u"SFENOTE",
            {{u"ENOTA", std::int64_t{kUnit}}, {u"NAZIV", QStringLiteral("Centrala")}, {u"TIP", QStringLiteral("V")}});
        // Only A gets an opening stock record. B and C have none until their first line is posted,
        // so stockOf() returns nothing for them before that.
        add(u"ZALOGA", {{u"EAN", kA},
                        {u"ENOTA", std::int64_t{kUnit}},
                        {u"ZALOGA", D("10")},
                        {u"VREDNOSTZALOGE", D("100")},
                        {u"ZADNJANABCENA", D("10")}});
    }

    // The same warehouse, kind and marks as in context(), addReceipt() and storedLines(). All four
    // must stay in step, or the spread would look for a different document from the one the
    // helpers stored.
    static stock::DocumentId receipt(int number)
    {
        return {QStringLiteral("V"), kUnit, QStringLiteral("N"), kKind, number};
    }

    static stock::PostingContext context()
    {
        stock::PostingContext c;
        c.vrstaProdaje = QStringLiteral("V");
        c.oznakaDokumenta = QStringLiteral("N");
        c.vrstaPrometa = kKind;
        c.enota = kUnit;
        c.prometNaZalogo = QStringLiteral("+");
        // Ten more than the 80000 that addReceipt() stores as DATUMDOKUMENTA, so the posting's day
        // falls after the document's.
        c.danes = 80010;
        return c;
    }

    // A receipt with its lines, numbered 1, 2 ..., each posted to stock.
    void addReceipt(int number, const std::vector<LineSpec>& specs)
    {
        add(u"DOKUMENT", {{u"ID", std::int64_t{number}},
                          {u"VRSTAPRODAJE", QStringLiteral("V")},
                          {u"ENOTA", std::int64_t{kUnit}},
                          {u"OZNAKADOKUMENTA", QStringLiteral("N")},
                          {u"VRSTAPROMETA", std::int64_t{kKind}},
                          {u"STEVILKADOKUMENTA", std::int64_t{number}},
                          {u"DATUMDOKUMENTA", std::int64_t{80000}}});
        stock::KnjizenjeZaloge posting(data_);
        int n = 0;
        for (const LineSpec& s : specs) {
            Record& l = data_.file(u"DOKPROME")->record();
            // The same buffer serves every line, so it is emptied first; otherwise a field not set
            // below would keep the previous line's value.
            l.clear();
            l.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
            l.setInteger(u"ENOTA", kUnit);
            l.setText(u"OZNAKADOKUMENTA", QStringLiteral("N"));
            l.setInteger(u"VRSTAPROMETA", kKind);
            l.setInteger(u"STEVILKADOKUMENTA", number);
            l.setInteger(u"POSTAVKADOKUMENTA", ++n);
            l.setText(u"EAN", s.ean);
            l.setText(u"NAZIV", QStringLiteral("IZDELEK"));
            // Matches the VRSTAIZDELKA the constructor gave the product: "S" for the service, "B"
            // for goods. The service line is stored like the others but must leave no stock
            // record.
            l.setText(u"BLAGOALISTORITEV", s.ean == kService ? QStringLiteral("S") : QStringLiteral("B"));
            l.setDecimal(u"KOLICINA", D(s.quantity));
            l.setDecimal(u"NABAVNACENA", D(s.price));
            l.setDecimal(u"POPUSTIRABATI", D(s.discount));
            ASSERT_TRUE(posting.post(stock::PostingRequest::Add, stock::PostingVariant::Receipt, context()).ok());
        }
    }

    // Deletes the receipt's lines through the posting, as the line form deletes them.
    void deleteLines(int number)
    {
        stock::KnjizenjeZaloge posting(data_);
        ASSERT_TRUE(posting.open());
        FileAccess& lines = *data_.file(u"DOKPROME");
        // storedLines() returns copies, so deleting a line does not disturb the loop that walks
        // them.
        for (const Record& l : storedLines(number)) {
            lines.record() = l;
            // Reads the stored line back through its key before the delete, so the posting works
            // from the line as it is now, with the discount a spread has written, and not from
            // what addReceipt() first entered.
            ASSERT_EQ(lines.fetch(u"DOKPROME:ENOTASTEVILKAKLJUC"), Status::Ok);
            ASSERT_TRUE(posting.post(stock::PostingRequest::Delete, stock::PostingVariant::Receipt, context()).ok());
        }
    }

    // Empty when the product has no stock record in warehouse 1, which differs from a record whose
    // quantity is 0. The tests use the first to show that the service never reaches stock.
    std::optional<Figures> stockOf(const QString& ean)
    {
        const auto r = storedRecord(u"ZALOGA", u"ZALOGA:ENOTAKLJUC", [&](Record& k) {
            k.setInteger(u"ENOTA", kUnit);
            k.setText(u"EAN", ean);
        });
        if (!r)
            return std::nullopt;
        return Figures{r->decimal(u"ZALOGA"), r->decimal(u"VREDNOSTZALOGE"), r->decimal(u"ZADNJANABCENA")};
    }

    std::vector<Record> storedLines(int number)
    {
        // The 5 stands for the five key fields set below. The line number is left open, so the
        // range covers every line of the receipt.
        return storedRange(u"DOKPROME", u"DOKPROME:ENOTASTEVILKAKLJUC", 5, [&](Record& k) {
            k.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
            k.setInteger(u"ENOTA", kUnit);
            k.setText(u"OZNAKADOKUMENTA", QStringLiteral("N"));
            k.setInteger(u"VRSTAPROMETA", kKind);
            k.setInteger(u"STEVILKADOKUMENTA", number);
        });
    }

    std::vector<Decimal> discounts(int number)
    {
        std::vector<Decimal> out;
        for (const Record& l : storedLines(number))
            out.push_back(l.decimal(u"POPUSTIRABATI"));
        return out;
    }

    // Runs the spread on the same data context the helpers post through, with the total given as a
    // percentage.
    purchasing::SpreadResult spread(int number, const char* total, DiscountCombination how)
    {
        return purchasing::spreadReceiptDiscount(data_, receipt(number), D(total), how, context());
    }

    DataContext data_;
};

TEST_F(ReceiptDiscountTest, ZeroToFiveToSevenAddedMovesTheStockValueAndDeletingTakesOutExactlyIt)
{
    addReceipt(1, {{kA, "10", "4", "0"}, {kB, "5", "20", "2"}, {kService, "1", "50", "0"}});
    // A had 10 worth 100 and receives 10 × 4 = 40, giving 20 worth 140. B's own 2 % turns 20 into
    // 19.6, and 5 × 19.6 = 98.
    EXPECT_EQ(stockOf(kA), (Figures{D("20"), D("140"), D("4")}));
    EXPECT_EQ(stockOf(kB), (Figures{D("5"), D("98"), D("19.6")}));

    // 0 → 5, added.
    purchasing::SpreadResult r = spread(1, "5", DiscountCombination::Add);
    ASSERT_TRUE(r.ok()) << r.text.toStdString();
    // The service line counts too: it takes the discount although it posts no stock.
    EXPECT_EQ(r.lines, 3);
    EXPECT_EQ(discounts(1), (std::vector<Decimal>{D("5"), D("7"), D("5")}));
    // A's line falls from 40 to 10 × 3.80 = 38, so the stock goes from 140 to 138. B now has 2 + 5
    // = 7 %, which makes 18.6 each and 93 in all. The quantities stay as they were.
    EXPECT_EQ(stockOf(kA), (Figures{D("20"), D("138"), D("3.8")}));
    EXPECT_EQ(stockOf(kB), (Figures{D("5"), D("93"), D("18.6")}));
    // 5 → 7, added: 7 more, not 2.
    r = spread(1, "7", DiscountCombination::Add);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(discounts(1), (std::vector<Decimal>{D("12"), D("14"), D("12")}));
    // 12 % off 4 is 3.52, so A's line is worth 35.20 on top of the opening 100. B at 14 % costs
    // 17.2, and 5 × 17.2 = 86.
    EXPECT_EQ(stockOf(kA), (Figures{D("20"), D("135.2"), D("3.52")}));
    EXPECT_EQ(stockOf(kB), (Figures{D("5"), D("86"), D("17.2")}));
    // The service is never on stock.
    EXPECT_FALSE(stockOf(kService));
    EXPECT_TRUE(messages_.shown().empty());

    // Deleting the lines gives back what they hold: A as it was before the receipt.
    deleteLines(1);
    EXPECT_TRUE(storedLines(1).empty());
    const auto a = stockOf(kA);
    ASSERT_TRUE(a);
    // Quantity and value are checked separately and the last price is left out, so the test says
    // nothing about what a delete does to that price.
    EXPECT_EQ(a->quantity, D("10"));
    EXPECT_EQ(a->value, D("100"));
    EXPECT_EQ(stockOf(kB)->quantity, D("0"));
}

// Compares the posting with invoices::lineValues(), a separate calculation of the same line, so a
// change of rounding in just one of them fails here. For 1.5 × 7.77 less 5 % the net price is
// 7.3815 and the value 11.07225, posted as 11.07.
TEST_F(ReceiptDiscountTest, APostedLineMovesStockAtTheNetPriceTheAmountsGiveIt)
{
    const LineSpec cases[] = {
        {kC, "1000", "1.00005", "0"},  // c 1.0001: the value 1000.10, not 1000.05
        {kC, "3", "3.33333", "10"},   {kC, "7", "2.34565", "0"}, {kC, "1.5", "7.77", "5"}, {kC, "-2", "12.34565", "0"},
    };
    int number = 20;
    for (const LineSpec& c : cases) {
        SCOPED_TRACE(std::string(c.quantity) + " x " + c.price);
        // C has no stock record before the first case, so empty figures serve as the starting
        // point. Later cases add to the same record, which is why only the difference is checked.
        const Figures before = stockOf(kC).value_or(Figures{});
        addReceipt(++number, {c});
        invoices::PurchaseLine line;
        line.quantity = D(c.quantity);
        line.purchasePrice = D(c.price);
        line.discount = D(c.discount);
        const invoices::PurchaseLineValues v = invoices::lineValues(line);
        const Figures after = *stockOf(kC);
        EXPECT_EQ(after.lastPrice, v.netPrice);
        // The stock takes c × quantity: the posting's price, not the line's exact value.
        EXPECT_EQ(after.value - before.value, (v.netPrice * line.quantity).rounded(2));
    }
}

TEST_F(ReceiptDiscountTest, AddReplaceAndRefusals)
{
    struct Case {
        const char* name;
        const char* bOwn;  // line 2's own discount (lines 1 and 3 have 5)
        const char* total;
        DiscountCombination how;
        purchasing::SpreadResult::Outcome outcome;
        std::vector<const char*> after;  // the three lines' discounts afterwards
        // The value of this receipt's line alone, not of the whole stock. For 8 % that is 10 ×
        // 3.68 = 36.8 for A and 5 × 18.4 = 92 for B.
        const char *aValue, *bValue;     // the value the receipt's lines of A and B hold afterwards
        // The number of the line that caused the refusal, or 0 when the spread went through.
        std::int64_t refusedLine;
        const char* text;
    };
    using O = purchasing::SpreadResult::Outcome;
    const Case cases[] = {
        // 5 → 3 added: every line grows by 3
        {"5->3 D", "5", "3", DiscountCombination::Add, O::Spread, {"8", "8", "8"}, "36.8", "92", 0, ""},
        // 5 → 3 replacing: every line becomes 3
        {"5->3 P", "5", "3", DiscountCombination::Replace, O::Spread, {"3", "3", "3"}, "38.8", "97", 0, ""},
        // exactly 100 is a line given away
        {"100 P", "5", "100", DiscountCombination::Replace, O::Spread, {"100", "100", "100"}, "0", "0", 0, ""},
        // above 100: refused, naming the line, nothing written
        {"over 100",
         "98",
         "5",
         DiscountCombination::Add,
         O::Refused,
         {"5", "98", "5"},
         "38",
         "2",
         2,
         " Skupni popust 5 % in popust postavke 2 (98 %) dajo več kot 100 % !|| Postavke dokumenta niso spremenjene."},
    };
    // Each case gets a receipt of its own, 11 to 14, and the earlier ones stay on stock. Absolute
    // stock figures therefore differ from case to case, and the checks below use differences.
    int number = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.clear();
        ++number;
        addReceipt(number, {{kA, "10", "4", "5"}, {kB, "5", "20", c.bOwn}, {kService, "1", "50", "5"}});
        // Taken after the receipt is posted and before the spread, so the difference shows the
        // spread alone.
        const Figures a0 = *stockOf(kA);
        const Figures b0 = *stockOf(kB);
        const Decimal aBefore = D("38");  // 10 × 3.80
        // The value B's line holds before the spread: 5 × 19 = 95 with its own 5 %, and 5 × 0.40 =
        // 2 with 98 %.
        const Decimal bBefore = D("5") * (D("20") * (D("100") - D(c.bOwn)) / D("100"));

        const purchasing::SpreadResult r = spread(number, c.total, c.how);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.refusedLine, c.refusedLine);
        EXPECT_EQ(r.text, QString::fromUtf8(c.text));
        std::vector<Decimal> after;
        for (const char* v : c.after)
            after.push_back(D(v));
        EXPECT_EQ(discounts(number), after);
        // Each goods line's stock moved by exactly its value's difference.
        EXPECT_EQ(stockOf(kA)->value - a0.value, D(c.aValue) - aBefore);
        EXPECT_EQ(stockOf(kB)->value - b0.value, D(c.bValue) - bBefore);
        EXPECT_EQ(stockOf(kA)->quantity, a0.quantity);
        EXPECT_EQ(stockOf(kB)->quantity, b0.quantity);
        EXPECT_FALSE(stockOf(kService));

        // The spread only returns its text; show() puts it on screen. An empty text must bring up
        // no message at all.
        r.show();
        if (c.text[0])
            EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{{QStringLiteral(" OPOZORILO"), r.text}}));
        else
            EXPECT_TRUE(shown().empty());
    }
}

TEST_F(ReceiptDiscountTest, AStoreRefusingTheThirdLineLeavesEveryLineAndStock)
{
    // The trigger below is written in SQLite's own syntax, so the test cannot run against another
    // store.
    ZV_SQLITE_STORE_ONLY();
    addReceipt(1, {{kA, "10", "4", "0"}, {kB, "5", "20", "0"}, {kC, "2", "3", "0"}});
    const auto a0 = stockOf(kA), b0 = stockOf(kB), c0 = stockOf(kC);
    runSql(
        "CREATE TRIGGER refuse BEFORE UPDATE ON zaloga WHEN NEW.ean = '3830000000042'"
        " BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    int ended = 0;
    // Replaces the end-of-program action with a counter and keeps the former one. The lambda
    // refers to the local variable, so the old action has to be put back before the test returns;
    // an ASSERT that left early in between would skip that.
    const auto previous = stock::setEndProgramAction([&ended] { ++ended; });
    // Answers are queued in the order the boxes appear, the error first and the stop prompt
    // second, although none appears until show() is called.
    messages_.answer(1);
    messages_.answer(2);  // the stop prompt: go on

    const purchasing::SpreadResult r = spread(1, "5", DiscountCombination::Add);
    EXPECT_EQ(r.outcome, purchasing::SpreadResult::Outcome::Failed);
    EXPECT_EQ(r.refusedLine, 3);
    // No line counts as changed, even though two were handled before the failure.
    EXPECT_EQ(r.lines, 0);
    // Nothing was shown inside the transaction; nothing stays written.
    EXPECT_TRUE(messages_.shown().empty());
    EXPECT_EQ(discounts(1), (std::vector<Decimal>{D("0"), D("0"), D("0")}));
    EXPECT_EQ(stockOf(kA), a0);
    EXPECT_EQ(stockOf(kB), b0);
    EXPECT_EQ(stockOf(kC), c0);

    EXPECT_FALSE(r.show());
    const std::vector<QString> titles{QStringLiteral(" OPLA ! - RESNA NAPAKA"), QStringLiteral(" STOP"),
                                      QStringLiteral(" OPOZORILO")};
    EXPECT_EQ(this->titles(), titles);
    EXPECT_EQ(shown().back().second, QStringLiteral(" Napaka pri ažuriranju postavke dokumenta s skupnim popustom!||"
                                                    "Postavka 3|| Postavke dokumenta niso spremenjene."));
    // Answer 2 at the stop prompt means going on, so the end-of-program action must not have run.
    EXPECT_EQ(ended, 0);
    stock::setEndProgramAction(previous);
}

}  // namespace test_receiptdiscount
