// The FIFO card: the worked example, the edge cases of the write-off as a table, a
// property over random lines (what is left is the stock the lines add up to, the
// invariants hold in every row), and the preparation over a folder's lines: sales
// types, marks, the net price, the shortfall notice and a cancel.

#include <map>
#include <random>

#include "platform/data/fileaccess.h"
#include "platform/report/pass.h"
#include "stock/fifocard.h"
#include "stock/stockrebuild.h"
#include "support/windowtest.h"

namespace fifocardtest {

using platform::Decimal;
using stock::FifoLine;
using stock::FifoRow;

// The text must be a valid number: the parse result is dereferenced without a check, so this suits
// literals and stored values, not doubtful input.
Decimal D(const char* text)
{
    return *Decimal::parse(text);
}

// Normalizing makes the text depend on the value alone, so a price held with more decimal places
// still prints as "2". The property test relies on this when it uses the text as a map key.
QString S(const Decimal& d)
{
    return QString::fromStdString(d.normalized().toString());
}

// Days must stay within March, 1 to 31. The day numbers are consecutive, so subtracting day(1) and
// adding 1 gives back the day that the expected rows show.
platform::DayNumber day(int d)
{
    return platform::dayFromCivil(2026, 3, d);
}

FifoLine in(int d, const char* quantity, const char* price)
{
    return {day(d), D(quantity), D(price), true};
}
FifoLine out(int d, const char* quantity)
{
    // The quantity is given positive and negated here. No price is passed because a write-off
    // takes the price of the layer it uses.
    return {day(d), -D(quantity), Decimal(), false};
}
// A return to the supplier or a transfer out: a decrease on the purchasing side.
FifoLine back(int d, const char* quantity)
{
    // Differs from an issue only in the purchasing flag. The decrease is still written off from
    // the layers.
    return {day(d), -D(quantity), Decimal(), true};
}
// A cancelling note: an increase on the issue side, at its stored cost.
FifoLine undo(int d, const char* quantity, const char* cost)
{
    // The cost matters only for what remains after earlier write-offs and shortfalls have been
    // given back.
    return {day(d), D(quantity), D(cost), false};
}

// "day status received taken left price value"
QString text(const FifoRow& r)
{
    // A row without a date prints 0 instead of a large negative day. The five texts go into one
    // arg call, which fills %3 to %7 in a single pass.
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
        .arg(r.datum == 0 ? 0 : r.datum - day(1) + 1)
        .arg(r.status)
        .arg(S(r.kolicinaPrejem), S(r.kolicinaIzdaja), S(r.zaloga), S(r.cenaPrejem), S(r.vrednostZaloge));
}

// The rows, one a line.
std::string texts(const std::vector<FifoRow>& rows)
{
    QStringList out;
    for (const FifoRow& r : rows)
        out << text(r);
    return out.join(u'\n').toStdString();
}

// Joins the expected rows just as texts() joins the actual ones, so one string comparison covers
// the content, number and order of the rows.
std::string lines(const QStringList& rows)
{
    return rows.join(u'\n').toStdString();
}

TEST(FifoCardTest, WorkedExample)
{
    // The 12 takes all 10 of day 1 and 2 of day 5, although that receipt is later than the issue;
    // the last 2 also come from day 5. That leaves 5 - 4 = 1 at 3. Layers come first in the
    // result, then the write-offs, one for each layer an issue touches.
    const auto rows = stock::fifoCardOf({in(1, "10", "2"), out(3, "12"), in(5, "5", "3"), out(6, "2")});
    EXPECT_EQ(texts(rows), lines({
                               "1 1 10 10 0 2 0",  // used up
                               "5 0 5 4 1 3 3",
                               "1 2 10 0 10 2 20",  // the write-offs, with their layer's date and price
                               "5 2 2 0 2 3 6",
                               "5 2 2 0 2 3 6",
                           }));
}

TEST(FifoCardTest, EdgeCases)
{
    struct Case {
        const char* name;
        std::vector<FifoLine> lines;
        QStringList rows;
    };
    // Two cases are easy to misread. After 5 are issued from day 1, a cancelling note of 2 shrinks
    // that write-off to 3 and reopens the layer with 2 left at its own price 2; the note's cost 9
    // is not used. A return of 3 and an issue of 8 against 10 received split into write-offs of 3
    // and 7, and the missing 1 becomes a shortfall dated by the issue that ran out.
    const std::vector<Case> cases = {
        {"issue beyond every layer: a shortfall row",
         {in(1, "5", "2"), out(3, "8")},
         {"1 1 5 5 0 2 0", "1 2 5 0 5 2 10", "3 3 0 3 -3 0 0"}},
        {"no layer at all", {out(4, "4")}, {"4 3 0 4 -4 0 0"}},
        {"an issue before the receipt takes from it",
         {out(1, "2"), in(5, "5", "3")},
         {"5 0 5 2 3 3 9", "5 2 2 0 2 3 6"}},
        {"layers of one date: the one added first goes first",
         {in(2, "3", "1"), in(2, "3", "2"), out(4, "4")},
         {"2 1 3 3 0 1 0", "2 0 3 1 2 2 4", "2 2 3 0 3 1 3", "2 2 1 0 1 2 2"}},
        {"exact use-up leaves the next layer alone",
         {in(1, "5", "2"), in(2, "5", "3"), out(3, "5")},
         {"1 1 5 5 0 2 0", "2 0 5 0 5 3 15", "1 2 5 0 5 2 10"}},
        {"quantity 0 changes nothing", {in(1, "5", "2"), out(3, "0")}, {"1 0 5 0 5 2 10"}},
        {"a cancelling note after a used-up layer gives back to it",
         {in(1, "5", "2"), in(2, "5", "3"), out(3, "5"), undo(4, "2", "9")},
         {"1 0 5 3 2 2 4", "2 0 5 0 5 3 15", "1 2 3 0 3 2 6"}},
        {"a cancelling note with nothing written off is a layer at its cost",
         {undo(4, "2", "1.5")},
         {"4 0 2 0 2 1.5 3"}},
        {"a cancelling note first lowers the shortfall", {out(1, "3"), undo(2, "1", "4")}, {"1 3 0 2 -2 0 0"}},
        {"a return to the supplier is written off, not a layer",
         {in(1, "10", "2"), back(2, "3"), out(3, "8")},
         {"1 1 10 10 0 2 0", "1 2 3 0 3 2 6", "1 2 7 0 7 2 14", "3 3 0 1 -1 0 0"}},
        {"values from the four-place price, rounded to 2 places",
         {in(1, "3", "1.2346"), out(2, "1")},
         {"1 0 3 1 2 1.2346 2.47", "1 2 1 0 1 1.2346 1.23"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(texts(stock::fifoCardOf(c.lines)), lines(c.rows)) << c.name;
}

// Random lines of one product: what is left is the sum of the lines' moves, and every
// row keeps the card's invariants.
TEST(FifoCardTest, WhatIsLeftIsTheStockTheLinesAddUpTo)
{
    // The fixed seed repeats the same number sequence on every run, so the round named in a
    // failure can be run again.
    std::mt19937 random(53);
    for (int round = 0; round < 200; ++round) {
        std::vector<FifoLine> lines;
        Decimal moved;
        // From 0 to 29 lines, so a card without lines is among the inputs.
        const int count = int(random() % 30);
        for (int i = 0; i < count; ++i) {
            FifoLine l;
            // Dates are neither sorted nor unique, so lines reach the card out of date order and
            // several can share a day.
            l.date = day(1 + int(random() % 28));
            // Drawn independently of the sign of the change, which mixes receipts, supplier
            // returns, issues and cancelling notes.
            l.purchasing = random() % 2 == 0;
            // Whole numbers from -8 to 12, or quarters of them such as -3 / 4 = -0.75. Zero can
            // occur, and the range leans towards increases so that layers build up.
            l.change = Decimal(int(random() % 21) - 8) / Decimal(random() % 2 == 0 ? 1 : 4);
            l.price = Decimal(int(random() % 1000)) / Decimal(100);
            moved += l.change;
            lines.push_back(l);
        }
        const auto rows = stock::fifoCardOf(lines);
        Decimal left;
        // Rows carry no layer number, so date and price text stand in for it. Layers alike in both
        // share a key, which is why quantities are summed on both sides before they are compared.
        std::map<std::pair<platform::DayNumber, QString>, Decimal> taken, written;
        for (const FifoRow& r : rows) {
            // Holds for shortfalls too: their price is 0, so their value is 0 whatever quantity is
            // missing.
            EXPECT_EQ(r.vrednostZaloge, (r.zaloga * r.cenaPrejem).rounded(2)) << text(r).toStdString();
            // Depends on the two layer statuses having the lowest numbers, 0 for holding and 1 for
            // used up. A new status numbered below these would be checked as a layer.
            if (r.status <= stock::kLayerUsedUp) {
                EXPECT_EQ(r.kolicinaPrejem, r.zaloga + r.kolicinaIzdaja);
                EXPECT_GE(r.zaloga, Decimal());
                EXPECT_EQ(r.status == stock::kLayerHolding, r.zaloga > Decimal());
                left += r.zaloga;
                taken[{r.datum, S(r.cenaPrejem)}] += r.kolicinaIzdaja;
            } else if (r.status == stock::kWriteOff) {
                // A write-off keeps its quantity in zaloga. It is left out of the stock sum
                // because its layer's remainder has already been reduced by it.
                EXPECT_GT(r.zaloga, Decimal());
                written[{r.datum, S(r.cenaPrejem)}] += r.zaloga;
            } else {
                EXPECT_LT(r.zaloga, Decimal());
                // The missing quantity is negative, so adding it lowers the sum: 5 received and 8
                // issued give 0 + (-3) = -3, the same as the moves.
                left += r.zaloga;
            }
        }
        EXPECT_EQ(left, moved) << "round " << round;
        // A write-off whose date and price match no layer fails here, since the map lookup then
        // yields 0 while the written quantity is positive.
        for (auto& [layer, q] : written)
            EXPECT_EQ(q, taken[layer]);
    }
}

TEST(FifoCardTest, SalesTypes)
{
    EXPECT_TRUE(stock::fifoTakesSalesType(QStringLiteral("V"), QStringLiteral("V")));
    EXPECT_FALSE(stock::fifoTakesSalesType(QStringLiteral("V"), QStringLiteral("M")));
    EXPECT_FALSE(stock::fifoTakesSalesType(QStringLiteral("M"), QStringLiteral("V")));
    // Repro material and consignment: no line carries them, so every line counts.
    EXPECT_TRUE(stock::fifoTakesSalesType(QStringLiteral("R"), QStringLiteral("V")));
    EXPECT_TRUE(stock::fifoTakesSalesType(QStringLiteral("K"), QStringLiteral("M")));
}

// --- the preparation over a folder ------------------------------------------------------

class FifoPassTest : public testsupport::WindowTest {
protected:
    // Quantity and sign are stored as given, so a decrease can be written as "1" with "-" or as
    // "-1" with "+". The kind of document follows from the mark: 1 for "N", otherwise 31.
    void line(const char* vp, int enota, const char* mark, int number, const char* ean, int d, const char* quantity,
              const char* sign, const char* price = "0", const char* discount = "0")
    {
        add(u"DOKPROME", {{u"VRSTAPRODAJE", QString::fromUtf8(vp)},
                          {u"ENOTA", std::int64_t{enota}},
                          {u"OZNAKADOKUMENTA", QString::fromUtf8(mark)},
                          {u"VRSTAPROMETA", std::int64_t{mark[0] == 'N' ? 1 : 31}},
                          {u"STEVILKADOKUMENTA", std::int64_t{number}},
                          {u"POSTAVKADOKUMENTA", std::int64_t{++position_}},
                          {u"EAN", QString::fromUtf8(ean)},
                          {u"DATUMDOKUMENTA", std::int64_t{day(d)}},
                          {u"KOLICINA", D(quantity)},
                          {u"PROMETNAZALOGO", QString::fromUtf8(sign)},
                          {u"NABAVNACENA", D(price)},
                          {u"POPUSTIRABATI", D(discount)},
                          {u"BLAGOALISTORITEV", QStringLiteral("B")}});
    }

    std::optional<platform::report::PassOutcome> prepare(int enota, const char* salesType, bool cancel = false)
    {
        const platform::report::ProcessProcedure p = stock::procesFIFO();
        platform::report::PassController pass(
            context_.data(), p.procedure, p.progress, p.run,
            {{stock::fifokey::Enota, enota}, {stock::fifokey::VrstaProdaje, QString::fromUtf8(salesType)}});
        // Cancelling before the start makes the outcome independent of how fast the pass would
        // run.
        if (cancel)
            pass.cancel();
        pass.start();
        return pass.wait();
    }

    // The card in FifoTmp's layer order: "EAN day status left value".
    QStringList card()
    {
        using platform::data::Status;
        platform::data::FileAccess& f = *context_.data().file(u"FifoTmp");
        EXPECT_EQ(f.open(), Status::Ok);
        QStringList out;
        // The expected rows depend on this key's order: by product, with a product's layers ahead
        // of their write-offs.
        EXPECT_EQ(f.setToStart(u"FIF:KLJUCRAZKNJIZBA"), Status::Ok);
        while (f.next() == Status::Ok) {
            const auto& r = f.record();
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(r.text(u"EAN").trimmed())
                       .arg(r.integer(u"DATUM") - day(1) + 1)
                       .arg(r.integer(u"STATUSRAZKNJIZBE"))
                       .arg(S(r.decimal(u"ZALOGA")), S(r.decimal(u"VREDNOSTZALOGE")));
        }
        (void)f.close();
        return out;
    }

    // Counts on through the whole test, so lines with the same document number still have
    // different positions.
    int position_ = 0;
};

TEST_F(FifoPassTest, TakesTheWarehousesLinesOfItsSalesTypeAtTheirNetPrice)
{
    line("V", 1, "N", 1, "A", 1, "3", "+", "1.234567", "10");  // net 1.1111103: 1.1111
    line("V", 1, "N", 2, "A", 2, "-1", "+");                   // a return stored negative
    line("V", 1, "N", 3, "A", 2, "1", "-");                    // and one stored under '-'
    line("M", 1, "N", 4, "A", 1, "50", "+", "9");              // another sales type
    line("V", 2, "N", 5, "A", 1, "50", "+", "9");              // another warehouse
    line("V", 1, "L", 6, "A", 1, "50", "+", "9");              // an order
    line("V", 1, "I", 7, "B", 3, "2", "-");                    // no stock: a shortfall
    line("V", 1, "I", 8, "B", 4, "0", "-");                    // quantity 0
    ASSERT_EQ(prepare(1, "V"), platform::report::PassOutcome::Completed);
    // For A, 3 received less two returns of 1 leave 1, worth 1.11, with one write-off per return.
    // B has no layer, so its issue of 2 is a shortfall and its line of 0 adds no row.
    EXPECT_EQ(lines(card()), lines({"A 1 0 1 1.11", "A 1 2 1 1.11", "A 1 2 1 1.11", "B 3 3 -2 0"}));
    const auto shown = messages_.shown();
    // One message in total, and its count is 1: only B ran short.
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0].title, QStringLiteral(" OPOZORILO"));
    EXPECT_EQ(shown[0].text, QStringLiteral(" Število izdelkov z izdajo brez zaloge: 1"));
}

// Random receipts, returns, notes and cancelling notes of one sales type: what the card
// leaves per product is the quantity the stock reconstruction rebuilds from the same lines.
TEST_F(FifoPassTest, WhatIsLeftIsTheRebuiltStock)
{
    std::mt19937 random(530);
    const std::vector<const char*> codes = {"P1", "P2", "P3"};
    for (const char* c : codes)
        add(u"ARTIKLI", {{u"EAN", QString::fromUtf8(c)}, {u"VRSTAIZDELKA", QStringLiteral("B")}});
    const std::vector<const char*> quantities = {"1", "2", "3.5", "5", "-1", "0.25"};
    for (int i = 0; i < 60; ++i) {
        const bool receipt = random() % 2 == 0;
        // About a quarter of the lines get the opposite sign, making a receipt a return and a note
        // a cancelling note. The quantity "-1" turns the direction round once more.
        const char* sign = random() % 4 == 0 ? (receipt ? "-" : "+") : (receipt ? "+" : "-");
        line("V", 1, receipt ? "N" : "I", 100 + i, codes[random() % codes.size()], 1 + int(random() % 28),
             quantities[random() % quantities.size()], sign, "2");
    }
    stock::RebuildOptions options;
    options.enota = 1;
    {
        // The rebuild gets its own data context, which the block closes before the preparation
        // starts on the fixture's context.
        platform::data::DataContext data(env_);
        ASSERT_EQ(stock::RekonstrukcijaZalogIzPrometa(data).run(options).outcome, stock::RebuildOutcome::Completed);
    }
    ASSERT_EQ(prepare(1, "V"), platform::report::PassOutcome::Completed);
    std::map<QString, Decimal> left;
    for (const QString& row : card()) {
        // Part 0 is the product, 2 the status and 3 the quantity left. Splitting at blanks works
        // because these product codes contain none.
        const QStringList parts = row.split(u' ');
        if (parts[2] != u"2")  // write-offs are counted in their layers
            left[parts[0]] += *Decimal::parse(parts[3].toStdString());
    }
    // Both columns are read through the same key, so equal positions belong to the same product.
    const std::vector<QString> eans = stored(u"ZALOGA", u"ZALOGA:SIFRAKLJUC", u"EAN");
    const std::vector<QString> rebuilt = stored(u"ZALOGA", u"ZALOGA:SIFRAKLJUC", u"ZALOGA");
    ASSERT_EQ(eans.size(), codes.size());
    for (std::size_t i = 0; i < eans.size(); ++i)
        EXPECT_EQ(left[eans[i]], *Decimal::parse(rebuilt[i].toStdString())) << eans[i].toStdString();
}

TEST_F(FifoPassTest, ConsignmentTakesEveryLineOfTheWarehouse)
{
    line("V", 1, "N", 1, "A", 1, "3", "+", "2");
    line("M", 1, "I", 2, "A", 2, "1", "-");
    ASSERT_EQ(prepare(1, "K"), platform::report::PassOutcome::Completed);
    // The issue of sales type M is written off from the layer received under V: 3 - 1 = 2 left,
    // worth 4.
    EXPECT_EQ(lines(card()), lines({"A 1 0 2 4", "A 1 2 1 2"}));
    EXPECT_TRUE(messages_.shown().empty());
}

// Each preparation reads the lines as the store holds them then (only the fields the card
// takes): another station's change, delete and insert between two show in the second.
TEST_F(FifoPassTest, APreparationReadsTheLinesAsAnotherStationLeftThem)
{
    line("V", 1, "N", 1, "A", 1, "3", "+", "2");
    line("V", 1, "I", 2, "A", 2, "1", "-");
    ASSERT_EQ(prepare(1, "V"), platform::report::PassOutcome::Completed);
    EXPECT_EQ(lines(card()), lines({"A 1 0 2 4", "A 1 2 1 2"}));
    // Raw SQL writes the stored scaled integers: quantities have three decimal places and purchase
    // prices six, so 5000 is 5 and 3000000 is 3.
    runSql("UPDATE dokprome SET KOLICINA = 5000, NABAVNACENA = 3000000 WHERE STEVILKADOKUMENTA = 1");  // 5 at 3
    runSql("DELETE FROM dokprome WHERE STEVILKADOKUMENTA = 2");
    line("V", 1, "I", 3, "A", 3, "2", "-");
    ASSERT_EQ(prepare(1, "V"), platform::report::PassOutcome::Completed);
    // The layer is now 5 - 2 = 3 at 3, and the write-off 2 at 3. The first card's rows are gone,
    // so a preparation replaces the card instead of adding to it.
    EXPECT_EQ(lines(card()), lines({"A 1 0 3 9", "A 1 2 2 6"}));
}

TEST_F(FifoPassTest, ACancelLeavesNoCard)
{
    // This receipt would give a layer if the pass ran, so the empty card below comes from the
    // cancel and not from a lack of lines.
    line("V", 1, "N", 1, "A", 1, "3", "+", "2");
    ASSERT_EQ(prepare(1, "V", true), platform::report::PassOutcome::Cancelled);
    EXPECT_TRUE(card().isEmpty());
}

}  // namespace fifocardtest
