// The stock reconstruction: a rebuilt folder is what live posting of its remaining lines
// leaves (a property over random documents), the reconstruction's edge cases against
// live posting's figures, the line check that runs before it, and runs that are
// cancelled, refused by the store or meet another station's posting.

#include <algorithm>
#include <map>
#include <random>
#include <thread>

#include "postingfixture.h"
#include "stock/linecheck.h"
#include "stock/stockrebuild.h"

// GoogleTest looks for PrintTo in the namespace of the printed type. QString lives in the global
// one, so this stands outside the test namespace; inside it, failed comparisons would not print
// the text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace test_stockrebuild {

using namespace stocktest;

// The number of a kind gives no direction by itself in these tests: stored lines bring their own
// sign, and posted ones get it from their context.
constexpr int kReceiptKind = 1;
constexpr int kReturnKind = 13;
constexpr int kUnsignedKind = 40;
// Passed to every run by rebuild as vrstaPrometaLP; lines of this kind also get sale prices from
// their cost.
constexpr int kOwnUseKind = 35;
// Used with the marks L and P for lines that are written without a posting, whatever sign they
// carry.
constexpr int kOrderKind = 41;
constexpr int kProformaKind = 71;

// Quantity, value and last purchase price, in that order: F("15", "22.5", "1") is 15 pieces worth
// 22.5, last bought at 1.
Figures F(const char* q, const char* v, const char* p)
{
    return {D(q), D(v), D(p)};
}

platform::DayNumber day(int y, int m, int d)
{
    return platform::dayFromCivil(y, m, d);
}

// A line as a document holds it.
struct LineSpec {
    // Tests fill this struct by position or by designators, and both depend on the order of the
    // members, so a new member belongs at the end. What a test leaves out describes a wholesale
    // issue of goods.
    QString ean;
    const char* quantity;
    const char* cost = "0";
    const char* sign = "-";
    // 0 stands for a line without a date.
    platform::DayNumber date = 0;
    int kind = kKind;
    const char* discount = "0";
    QString mark = QStringLiteral("I");
    int document = kNote;
    QString vrstaProdaje = QStringLiteral("V");
    const char* vat = "22";
    QString blago = QStringLiteral("B");
};

// storeOld writes lines past the posting, rebuild and check run the code under test, and the
// readers fetch what is stored afterwards. storeOld, rebuild and check each open a data context of
// their own on env_, so they meet through the store and not through shared record buffers.
class RebuildTest : public PostingTest {
protected:
    RebuildTest()
    {
        addRecord(u"SFVRPROM", {{u"VRSTAPRODAJE", QStringLiteral("V")},
                                {u"OZNAKADOKUMENTA", QStringLiteral("I")},
                                {u"VRSTAPROMETA", std::int64_t{kKind}},
                                {u"PROMETNAZALOGO", QStringLiteral("-")}});
    }

    // A line stored as an older program left it: no mark of how it was posted.
    void storeOld(const LineSpec& s, int number)
    {
        DataContext other(env_);
        FileAccess& f = *other.file(u"DOKPROME");
        // A failed ASSERT in this helper leaves only the helper; the test that called it goes on.
        ASSERT_EQ(f.open(), Status::Ok);
        Record& l = f.record();
        // Clearing leaves every field not set below blank, among them the mark of how the line was
        // posted.
        l.clear();
        l.setText(u"VRSTAPRODAJE", s.vrstaProdaje);
        l.setInteger(u"ENOTA", kUnit);
        l.setText(u"OZNAKADOKUMENTA", s.mark);
        l.setInteger(u"VRSTAPROMETA", s.kind);
        l.setInteger(u"STEVILKADOKUMENTA", s.document);
        l.setInteger(u"POSTAVKADOKUMENTA", number);
        l.setText(u"EAN", s.ean);
        l.setText(u"NAZIV", QStringLiteral("IZDELEK ČŠŽ"));
        l.setText(u"BLAGOALISTORITEV", s.blago);
        l.setDecimal(u"KOLICINA", D(s.quantity));
        l.setDecimal(u"NABAVNACENA", D(s.cost));
        l.setDecimal(u"POPUSTIRABATI", D(s.discount));
        l.setDecimal(u"STOPNJADDV", D(s.vat));
        l.setText(u"PROMETNAZALOGO", QString::fromUtf8(s.sign));
        l.setInteger(u"DATUMDOKUMENTA", s.date);
        // A plain add to DOKPROME: no stock record is touched, so any figures found later come
        // from the rebuild or from the test's own setup.
        ASSERT_EQ(f.add(), Status::Ok);
        ASSERT_EQ(f.close(), Status::Ok);
    }

    // An empty product means all products. The two flags stand for the boxes that include services
    // and closed months, both off unless a test asks for them.
    RebuildResult rebuild(const QString& product = kA, bool services = false, bool closedMonths = false)
    {
        RebuildOptions o;
        o.enota = kUnit;
        o.artikel = product;
        o.tudiStoritve = services;
        o.tudiZakljuceneMesece = closedMonths;
        o.vrstaPrometaLP = kOwnUseKind;
        DataContext run(env_);
        return RekonstrukcijaZalogIzPrometa(run).run(o);
    }

    // With the default hooks nothing cancels the run; it covers the lines of kUnit only.
    LineCheckResult check(const LineCheckHooks& hooks = {})
    {
        DataContext run(env_);
        return ProcesPrometTest(run).run(kUnit, hooks);
    }

    // Changes every warehouse's record, as there is no WHERE. A date of 0 closes nothing.
    void setClosedTo(platform::DayNumber date)
    {
        runSql(QStringLiteral("UPDATE sfenote SET PROMETZAKLJUCENDODATUMA = %1").arg(date).toUtf8().constData());
    }

    // Returns the whole record for checks on month slots, where stockOf gives just the three
    // totals; empty if the product has no record.
    std::optional<Record> stockRecord(const QString& ean)
    {
        return storedRecord(u"ZALOGA", u"ZALOGA:ENOTAKLJUC", [&](Record& k) {
            k.setInteger(u"ENOTA", kUnit);
            k.setText(u"EAN", ean);
        });
    }

    // The product's lines in the reconstruction's order.
    std::vector<Record> productLines(const QString& ean)
    {
        // Holds the key's first two components, warehouse and product, and leaves the rest of the
        // key to order the lines. The tests index the result by that order.
        return storedRange(u"DOKPROME", u"DOKPROME:ARTIKELDATUM", 2, [&](Record& k) {
            k.setInteger(u"ENOTA", kUnit);
            k.setText(u"EAN", ean);
        });
    }
};

// ---- the reconstruction's cases, each against what live posting leaves --------

struct EdgeCase {
    // One folder of lines and what a rebuild must make of it. An expected value of nothing means
    // that no stock record may exist, which differs from a record of zeros.
    const char* name;
    std::vector<LineSpec> lines;  // in the order they were added
    platform::DayNumber closedTo;
    bool closedMonths;
    std::optional<Figures> expected;  // nothing: no record
    std::vector<const char*> costs;   // each line's cost afterwards, in the reconstruction's order
};

// Each case stores lines without stock, rebuilds, and checks both the totals and the cost written
// back to each line. The cost 9 on the issues is a wrong one on purpose: it survives only where
// the line must not be re-costed.
TEST_F(RebuildTest, RebuildsEachCaseAsLivePostingLeavesIt)
{
    const auto m1 = day(2026, 3, 1), m5 = day(2026, 3, 5), m6 = day(2026, 3, 6);
    // Receipts of 10 at 2 and 10 at 1 are worth 30, an average of 1.5, so an issue of 5 leaves 15
    // worth 22.5. On the closed-to date itself the issue counts as closed and keeps 9: 20 - 45 =
    // -25. With the box it is re-costed to 2 and 10 remains.
    const EdgeCase cases[] = {
        // The worked example: the issue at the average whichever receipt came first.
        {"receipts 2.00 then 1.00",
         {{kA, "10", "2", "+", m1, kReceiptKind}, {kA, "10", "1", "+", m5, kReceiptKind}, {kA, "5", "9", "-", m6}},
         0,
         false,
         F("15", "22.5", "1"),
         {"2", "1", "1.5"}},
        {"receipts 1.00 then 2.00",
         {{kA, "10", "1", "+", m1, kReceiptKind}, {kA, "10", "2", "+", m5, kReceiptKind}, {kA, "5", "9", "-", m6}},
         0,
         false,
         F("15", "22.5", "2"),
         {"1", "2", "1.5"}},
        {"an issue on the closed-to date keeps its cost",
         {{kA, "10", "2", "+", m1, kReceiptKind}, {kA, "5", "9", "-", m6}},
         m6,
         false,
         F("5", "-25", "2"),
         {"2", "9"}},
        {"an issue on the closed-to date with the box",
         {{kA, "10", "2", "+", m1, kReceiptKind}, {kA, "5", "9", "-", m6}},
         m6,
         true,
         F("5", "10", "2"),
         {"2", "2"}},
        {"an issue before any priced receipt",
         {{kA, "5", "9", "-", m1}, {kA, "10", "2", "+", m5, kReceiptKind}},
         0,
         false,
         F("5", "20", "2"),
         {"0", "2"}},
        {"discount 100: quantity at no value, the last price 0",
         {{kA, "10", "2", "+", m1, kReceiptKind, "100"}},
         0,
         false,
         F("10", "0", "0"),
         {"2"}},
        {"same-day receipts: the later kind gives the last price",
         {{kA, "10", "1", "+", m1, kReceiptKind + 1}, {kA, "10", "2", "+", m1, kReceiptKind}},
         0,
         false,
         F("20", "30", "1"),
         {"2", "1"}},
        {"negative stock: the last price, and zero quantity clears the value",
         {{kA, "5", "0", "-", m1}, {kA, "5", "4", "+", m5, kReceiptKind}, {kA, "2", "0", "-", m6}},
         0,
         false,
         F("-2", "-8", "4"),
         {"0", "4", "4"}},
        {"no lines, no record", {}, 0, false, std::nullopt, {}},
    };
    // In the negative case 5 go out at no cost and 5 come in at 4; the quantity is then 0, so the
    // value of 20 is dropped. The next 2 go out at the last price 4, giving -2 and -8. An issue
    // before any priced receipt costs 0, so the later 10 at 2 leave 5 worth 20.
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one store, so both tables are emptied first; the closed-to date is set
        // anew as well, or a case would inherit the date of the one before.
        runSql("DELETE FROM dokprome");
        runSql("DELETE FROM zaloga");
        setClosedTo(c.closedTo);
        int number = 0;
        // Numbers follow the order of adding. In the same-day case this is not the order of
        // replay: the lower kind comes first although it was added second, so the last price is 1.
        for (const LineSpec& l : c.lines)
            storeOld(l, ++number);
        const RebuildResult r = rebuild(kA, false, c.closedMonths);
        EXPECT_EQ(r.outcome, RebuildOutcome::Completed);
        EXPECT_EQ(stockOf(kA), c.expected);
        std::vector<Decimal> costs;
        for (const Record& l : productLines(kA))
            costs.push_back(l.decimal(u"NABAVNACENA"));
        std::vector<Decimal> wanted;
        for (const char* cost : c.costs)
            wanted.push_back(D(cost));
        // Compared in replay order. With a discount of 100 the stock gets no value, yet the line
        // keeps its cost of 2.
        EXPECT_EQ(costs, wanted);
        // A second run over rebuilt data must find nothing to write, neither records nor lines.
        const RebuildResult again = rebuild(kA, false, c.closedMonths);
        EXPECT_EQ(again.recordsWritten, 0);
        EXPECT_EQ(again.linesWritten, 0);
    }
    EXPECT_TRUE(shown().empty());
}

// Both March receipts, a year apart, land in slot 3: 10 + 5 pieces, worth 10 x 1 + 5 x 2 = 20. The
// July issue of 4 goes to slot 7.
TEST_F(RebuildTest, MonthSlotsTakeTheMonthWhateverTheYearAndRunTheirBalances)
{
    storeOld({kA, "10", "1", "+", day(2023, 3, 2), kReceiptKind}, 1);
    storeOld({kA, "5", "2", "+", day(2024, 3, 9), kReceiptKind}, 2);
    storeOld({kA, "4", "0", "-", day(2024, 7, 1)}, 3);
    storeOld({kA, "1", "0", "-", 0, kKind, "0", QStringLiteral("I"), 77}, 4);  // no date: the totals only
    rebuild();
    const auto z = stockRecord(kA);
    ASSERT_TRUE(z);
    EXPECT_EQ(z->decimal(u"PROMETMESECAKOLICINANABAVA[3]"), D("15"));
    EXPECT_EQ(z->decimal(u"PROMETMESECAVREDNOSTNABAVA[3]"), D("20"));
    EXPECT_EQ(z->decimal(u"PROMETMESECAKOLICINAIZDAJA[7]"), D("4"));
    EXPECT_EQ(z->decimal(u"ZALOGAMESECA[2]"), D("0"));
    // The balance is carried through months without lines: 15 from March until June, 11 from July
    // on, and still 11 in slot 15, beyond the twelve months.
    EXPECT_EQ(z->decimal(u"ZALOGAMESECA[6]"), D("15"));
    EXPECT_EQ(z->decimal(u"ZALOGAMESECA[12]"), D("11"));
    EXPECT_EQ(z->decimal(u"ZALOGAMESECA[15]"), D("11"));
    // One less than the 11 of the last slots, because the undated issue of 1 reaches the total but
    // no month.
    EXPECT_EQ(z->decimal(u"ZALOGA"), D("10"));
}

// The issue is stored with cost 0 and gets the average 2. That cost becomes its net sale price
// too, and with the line's 22% VAT 2 x 1.22 = 2.44.
TEST_F(RebuildTest, OwnConsumptionTakesItsCostAsSalePrice)
{
    storeOld({kA, "10", "2", "+", day(2026, 1, 5), kReceiptKind}, 1);
    storeOld({kA, "4", "0", "-", day(2026, 1, 6), kOwnUseKind}, 2);
    rebuild();
    const auto l = productLines(kA);
    // An assertion that ends the test, since l[1] below needs the second line. The order is by
    // date, so that line is the issue.
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[1].decimal(u"NABAVNACENA"), D("2"));
    EXPECT_EQ(l[1].decimal(u"PRODAJNACENABREZDDV"), D("2"));
    EXPECT_EQ(l[1].decimal(u"PRODAJNACENAZDDV"), D("2.44"));
}

TEST_F(RebuildTest, ARecordWithoutLinesIsEmptiedAndNoneIsMade)
{
    // A record with figures but no line behind them. It stays and goes to zero in all three, its
    // last price of 3 included.
    setStock(kA, F("5", "50", "3"));
    rebuild();
    EXPECT_EQ(stockOf(kA), F("0", "0", "0"));
    EXPECT_EQ(stockOf(kB), std::nullopt);
}

TEST_F(RebuildTest, ServicesAreZeroedWithoutTheBoxAndReplayedWithIt)
{
    // The figures match no line on purpose: zeroing and replaying both have to change them.
    addRecord(u"ZALOGA", {{u"EAN", kService},
                          {u"ENOTA", std::int64_t{kUnit}},
                          {u"ZALOGA", D("5")},
                          {u"VREDNOSTZALOGE", D("50")},
                          {u"ZADNJANABCENA", D("3")},
                          {u"PROMETMESECAKOLICINANABAVA[2]", D("7")}});
    storeOld({kService, "2", "4", "+", day(2026, 1, 5), kReceiptKind}, 1);
    rebuild(kService, false);
    EXPECT_EQ(stockOf(kService), F("0", "0", "0"));
    // Without the box only the totals are cleared; the month slots keep what they held.
    EXPECT_EQ(stockRecord(kService)->decimal(u"PROMETMESECAKOLICINANABAVA[2]"), D("7"));
    rebuild(kService, true);
    // Replayed with the box, the stored line of 2 at 4 gives a value of 8 and the last price 4.
    EXPECT_EQ(stockOf(kService), F("2", "8", "4"));

    runSql("DELETE FROM zaloga");
    rebuild(kService, false);
    EXPECT_EQ(stockOf(kService), std::nullopt);  // none made
}

// A code that matches no product ends the run with its own outcome, and no stock record appears.
// It is not taken as a blank, which would rebuild all.
TEST_F(RebuildTest, ACodeIsTakenAsItIsAndAnUnknownOneIsRefused)
{
    storeOld({kA, "10", "2", "+", day(2026, 1, 5), kReceiptKind}, 1);
    storeOld({kB, "3", "1", "+", day(2026, 1, 5), kReceiptKind}, 2);
    EXPECT_EQ(rebuild(QStringLiteral("38300X")).outcome, RebuildOutcome::UnknownProduct);
    EXPECT_EQ(stockOf(kA), std::nullopt);
    // Naming one product leaves the others alone: kA has a line but still no record.
    rebuild(kB);
    EXPECT_EQ(stockOf(kA), std::nullopt);
    EXPECT_EQ(stockOf(kB), F("3", "3", "1"));
    const RebuildResult all = rebuild(QString());  // blank: every product
    // Counts products handled, not products with lines: just two of the three have any here.
    EXPECT_EQ(all.products, 3);
    EXPECT_EQ(stockOf(kA), F("10", "20", "2"));
}

// ---- the line check ----------------------------------------------------------

TEST_F(RebuildTest, LineCheckRepairsItsThreeCases)
{
    // Gives document 5 a date to pass on to its undated line. Document 6 gets no header here, so
    // its line cannot be dated.
    addHeader(5, QStringLiteral("I"), 0, day(2026, 3, 15));
    storeOld({kA, "1", "0", "-", 0, kKind, "0", QStringLiteral("I"), 5}, 1);               // takes 15.03.
    storeOld({kA, "1", "0", "-", 0, kKind, "0", QStringLiteral("I"), 6}, 1);               // no header date
    storeOld({kA, "1", "0", "", day(2026, 3, 2), kKind}, 2);                               // takes "-"
    storeOld({kA, "1", "0", "", day(2026, 3, 2), kKind, "0", QStringLiteral("L"), 9}, 1);  // left alone
    // The same kind 33 is stored twice, as retail and as wholesale, and the retail one alone is
    // removed.
    storeOld({kA, "1", "0", "-", day(2026, 3, 3), 33, "0", QStringLiteral("I"), 7, QStringLiteral("M")}, 1);
    storeOld({kA, "1", "0", "-", day(2026, 3, 3), 33, "0", QStringLiteral("I"), 8}, 1);  // wholesale: stays
    storeOld({kA, "1", "0", "", 0, kKind, "0", QStringLiteral("I"), 3, QStringLiteral("V"), "22", QStringLiteral("S")},
             1);                                // a service line: never examined
    storeOld({kB, "1", "0", "", 0, kKind}, 9);  // another warehouse: never read
    // storeOld writes to kUnit only, so the line is moved to the other warehouse afterwards.
    runSql(QStringLiteral("UPDATE dokprome SET ENOTA = %1 WHERE EAN = '%2'").arg(kUnit + 1).arg(kB).toUtf8().constData());
    const LineCheckResult r = check();
    // The case of document 6 ends as "xx", yet the run is Completed: a line that cannot be
    // repaired is listed and does not fail the rest.
    EXPECT_EQ(r.outcome, LineCheckOutcome::Completed);
    std::vector<std::vector<QString>> rows;
    for (const LineCheckCase& c : r.cases)
        rows.push_back({c.sifra1, c.sifra2, c.sifra3, c.opis1, c.opis3, c.opis4});
    const std::vector<std::vector<QString>> expected = {
        {"0001.", "5", "???", "BREZ DATUMA PROMETA", "OK", "I"},
        {"0002.", "6", "???", "BREZ DATUMA PROMETA", "xx", "I"},
        {"0003.", "1", " 2.03.2026", "NI *PROMET NA ZALOGO +/- *", "OK", "I"},
        {"0004.", "7", " 3.03.2026", "NAPAČNA OZNAKA DOKUMENTA - \"I\"", "OK", "I"},
    };
    EXPECT_EQ(rows, expected);
    const auto lines = productLines(kA);
    // Seven lines of kA were stored, the service line among them, and one was removed.
    ASSERT_EQ(lines.size(), 6u);  // the retail kind-33 line is gone
    QStringList seen;
    // Each line becomes a short text of type and document, date and sign. The date part is 15 for
    // the header's 15 March, otherwise 1 with a date and 0 without; "V5:15:-" is thus the line
    // that took its header's date.
    for (const Record& l : lines)
        seen << QStringLiteral("%1%2:%3:%4")
                    .arg(l.text(u"VRSTAPRODAJE"))
                    .arg(l.integer(u"STEVILKADOKUMENTA"))
                    .arg(l.day(u"DATUMDOKUMENTA") == day(2026, 3, 15) ? QStringLiteral("15")
                                                                      : QString::number(l.day(u"DATUMDOKUMENTA") > 0))
                    .arg(l.text(u"PROMETNAZALOGO"));
    EXPECT_TRUE(seen.contains(QStringLiteral("V5:15:-"))) << seen.join(u' ').toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("V1:1:-"))) << seen.join(u' ').toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("V9:1:"))) << seen.join(u' ').toStdString();
    EXPECT_EQ(storedRange(u"DOKPROME", u"DOKPROME:ARTIKELDATUM", 1, [](Record& k) { k.setInteger(u"ENOTA", kUnit + 1); })
                  .at(0)
                  .day(u"DATUMDOKUMENTA"),
              0);  // the other warehouse's line as it was
    // The case numbers start anew with every run.
    EXPECT_EQ(check().cases.front().sifra1, QStringLiteral("0001."));
}

// The line lacks a code, a date and a sign, but makes one case and is removed, so the check does
// not go on to the sign once a line is gone.
TEST_F(RebuildTest, LineCheckRemovesALineWithoutACodeOrDate)
{
    storeOld({QString(), "1", "0", "", 0, kKind}, 1);  // no sign either: no second case
    const LineCheckResult r = check();
    ASSERT_EQ(r.cases.size(), 1u);
    EXPECT_EQ(r.cases[0].opis3, QStringLiteral("OK"));
    EXPECT_EQ(recordCount(u"DOKPROME"), 0);
}

// The repairs land together: a store refusing one rolls every one back and marks every
// case "xx"; a cancel while reading repairs the lines met before it.
TEST_F(RebuildTest, LineCheckRepairsTogetherOrNotAtAllAndACancelKeepsWhatItMet)
{
    // Both lines can be repaired here, so a failure comes from the trigger alone.
    addHeader(5, QStringLiteral("I"), 0, day(2026, 3, 15));
    addHeader(6, QStringLiteral("I"), 0, day(2026, 3, 16));
    storeOld({kA, "1", "0", "-", 0, kKind, "0", QStringLiteral("I"), 5}, 1);
    storeOld({kB, "1", "0", "-", 0, kKind, "0", QStringLiteral("I"), 6}, 1);
    // RAISE(ABORT) makes SQLite fail the update of document 6's line; the line of document 5 is
    // accepted first, which puts the rollback to the test.
    runSql(
        "CREATE TRIGGER refuse BEFORE UPDATE ON dokprome WHEN NEW.STEVILKADOKUMENTA = 6 "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const LineCheckResult refused = check();
    EXPECT_EQ(refused.outcome, LineCheckOutcome::Failed);
    std::vector<QString> marks;
    for (const LineCheckCase& c : refused.cases)
        marks.push_back(c.sifra1 + c.opis3);
    // The case of document 5 is marked "xx" as well, since its accepted repair did not last.
    EXPECT_EQ(marks, (std::vector<QString>{QStringLiteral("0001.xx"), QStringLiteral("0002.xx")}));
    EXPECT_EQ(productLines(kA)[0].day(u"DATUMDOKUMENTA"), 0);  // rolled back with the refused one
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].first, QStringLiteral(" OPOZORILO"));
    EXPECT_TRUE(shown()[0].second.startsWith(QStringLiteral("Napaka pri ažuriranju datuma prometa DOKPROME|")))
        << shown()[0].second.toStdString();
    // With the trigger gone both lines are still undated, so the cancelled run below starts from
    // the same two cases.
    runSql("DROP TRIGGER refuse");

    LineCheckHooks hooks;
    hooks.cancelled = [] { return true; };  // after the first line read
    const LineCheckResult cancelled = check(hooks);
    EXPECT_EQ(cancelled.outcome, LineCheckOutcome::Cancelled);
    // The one case met before the cancel is repaired and stored; stopping the reading does not
    // undo it.
    ASSERT_EQ(cancelled.cases.size(), 1u);
    EXPECT_EQ(cancelled.cases[0].opis3, QStringLiteral("OK"));
    EXPECT_EQ(productLines(kA)[0].day(u"DATUMDOKUMENTA"), day(2026, 3, 15));
    EXPECT_EQ(productLines(kB)[0].day(u"DATUMDOKUMENTA"), 0);  // not met
}

// ---- runs ------------------------------------------------------------------

TEST_F(RebuildTest, ACancelledRunKeepsWhatItDidAndNamesTheLastProduct)
{
    // One receipt for each of two products, so that a run stopped between them shows what is kept.
    storeOld({kA, "10", "2", "+", day(2026, 1, 5), kReceiptKind}, 1);
    storeOld({kB, "3", "1", "+", day(2026, 1, 5), kReceiptKind}, 2);
    RebuildOptions o;
    o.enota = kUnit;
    int asked = 0;
    RebuildHooks hooks;
    // Asked before each product: the first question gets false and kA is done, the second gets
    // true and kB is not begun.
    hooks.cancelled = [&] { return ++asked > 1; };
    DataContext run(env_);
    const RebuildResult r = RekonstrukcijaZalogIzPrometa(run).run(o, hooks);
    EXPECT_EQ(r.outcome, RebuildOutcome::Cancelled);
    EXPECT_EQ(r.products, 1);
    EXPECT_EQ(r.lastProduct, kA);
    EXPECT_EQ(stockOf(kA), F("10", "20", "2"));
    EXPECT_EQ(stockOf(kB), std::nullopt);
}

// Each product is a unit of its own: kA, rebuilt before the failure, keeps its new figures, while
// for kB both the record and the re-costed line go back.
TEST_F(RebuildTest, AStoreRefusingAProductsRecordRollsItBackAndEndsTheRun)
{
    storeOld({kA, "10", "2", "+", day(2026, 1, 5), kReceiptKind}, 1);
    storeOld({kB, "10", "2", "+", day(2026, 1, 5), kReceiptKind}, 2);
    storeOld({kB, "4", "9", "-", day(2026, 1, 6)}, 3);
    // The trigger fires on updates, so kB needs a record already there; one newly added would get
    // past it.
    setStock(kB, F("1", "1", "1"));
    runSql(
        "CREATE TRIGGER refuse BEFORE UPDATE ON zaloga WHEN NEW.EAN = '3830000000028' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const RebuildResult r = rebuild(QString());
    EXPECT_EQ(r.outcome, RebuildOutcome::Failed);
    // Names the last product that was completed, not the one that failed.
    EXPECT_EQ(r.lastProduct, kA);
    EXPECT_EQ(stockOf(kA), F("10", "20", "2"));
    EXPECT_EQ(stockOf(kB), F("1", "1", "1"));
    // The average would have set this cost to 2.
    EXPECT_EQ(productLines(kB)[1].decimal(u"NABAVNACENA"), D("9"));  // its re-costed line rolled back too
    EXPECT_EQ(shown(),
              (std::vector<std::pair<QString, QString>>{{QString(), QStringLiteral("Ne morem popraviti zaloge")}}));
}

// Another thread posts an issue while the rebuild is between reading and writing. Whichever goes
// first, the result is the same: 10 at 2 are worth 20, and 4 out at the average 2 leave 6 worth
// 12.
TEST_F(RebuildTest, AnotherStationsPostingLandsBeforeOrAfterAProduct)
{
    storeOld({kA, "10", "2", "+", day(2026, 1, 5), kReceiptKind}, 1);
    std::thread station;
    PostingResult posted;
    RebuildOptions o;
    o.enota = kUnit;
    // One product, so one call of the hook is expected. Assigning a new thread over one not yet
    // joined would end the program.
    o.artikel = kA;
    RebuildHooks hooks;
    hooks.linesRead = [&](const QString&) {
        station = std::thread([&] {
            // The thread has its own context and posting object; it shares with the rebuild just
            // the environment.
            DataContext other(env_);
            KnjizenjeZaloge p(other);
            FileAccess& l = *other.file(u"DOKPROME");
            ASSERT_TRUE(p.open());
            l.record().clear();
            l.record().setText(u"VRSTAPRODAJE", QStringLiteral("V"));
            l.record().setInteger(u"ENOTA", kUnit);
            l.record().setText(u"OZNAKADOKUMENTA", QStringLiteral("I"));
            l.record().setInteger(u"VRSTAPROMETA", kKind);
            l.record().setInteger(u"STEVILKADOKUMENTA", kNote);
            l.record().setText(u"EAN", kA);
            l.record().setText(u"BLAGOALISTORITEV", QStringLiteral("B"));
            l.record().setDecimal(u"KOLICINA", D("4"));
            l.record().setInteger(u"DATUMDOKUMENTA", day(2026, 1, 6));
            posted = p.post(PostingRequest::Add, PostingVariant::LineForm, context(QStringLiteral("-")));
        });
        // Gives the station time to reach its posting while the rebuild still holds the lines it
        // read. The pause makes the overlap likely; the expected figures do not depend on it.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };
    DataContext run(env_);
    EXPECT_EQ(RekonstrukcijaZalogIzPrometa(run).run(o, hooks).outcome, RebuildOutcome::Completed);
    // Must come before posted is read: the join ends the thread's use of it and makes its value
    // visible here.
    station.join();
    ASSERT_TRUE(posted.ok());
    EXPECT_EQ(stockOf(kA), F("6", "12", "2"));
}

// ---- the promise: a rebuilt folder is what live posting of its lines leaves ------

struct Doc {
    // One document of the random folder. Its number is unique within a seed, because the lines are
    // later matched to their documents by number alone.
    QString mark;
    int kind;
    const char* sign;
    PostingVariant variant;
    int number;
    platform::DayNumber date;
    bool posted = true;  // an order's or a pro-forma's lines are written as they are, without a posting
};

// A second, separate folder with its own store and posting, to hold the comparison figures. The
// environment's path function keeps a pointer to this object, so it must stay where it was built.
class LiveFolder {
public:
    explicit LiveFolder(const platform::data::Dictionary& dictionary)
        : env_(
              dictionary,
              [this](const platform::data::FileDef& d) { return folder_.file(platform::qs(d.defaultName).toLower()); },
              testsupport::testStoreFactory()),
          data_(env_),
          posting_(data_)
    {
    }
    ~LiveFolder() { testsupport::dropServerSchemas(folder_.path()); }
    // The order of these members matters: each one uses those above it when built, and they are
    // destroyed in reverse. The posting goes before its context, and the folder goes last.
    testsupport::TempFolder folder_;
    platform::data::DataEnvironment env_;
    DataContext data_;
    KnjizenjeZaloge posting_;
};

// Builds the header side of a posting. Both folders take it from the same Doc and with the same
// fixed danes, so a difference between them cannot come from here.
PostingContext contextOf(const Doc& d)
{
    PostingContext c;
    c.vrstaProdaje = QStringLiteral("V");
    c.oznakaDokumenta = d.mark;
    c.vrstaPrometa = static_cast<std::uint16_t>(d.kind);
    c.enota = kUnit;
    c.prometNaZalogo = QString::fromUtf8(d.sign);
    c.danes = 80010;
    return c;
}

// Fills the buffer only; the caller then posts or adds it. The sign is not set: a posting has it
// from contextOf, and a line written without a posting must set it itself.
void fill(Record& l, const Doc& d, const QString& ean, const Decimal& q, const Decimal& cost, const Decimal& discount,
          int number)
{
    l.clear();
    l.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
    l.setInteger(u"ENOTA", kUnit);
    l.setText(u"OZNAKADOKUMENTA", d.mark);
    l.setInteger(u"VRSTAPROMETA", d.kind);
    l.setInteger(u"STEVILKADOKUMENTA", d.number);
    l.setInteger(u"POSTAVKADOKUMENTA", number);
    l.setText(u"EAN", ean);
    l.setText(u"NAZIV", QStringLiteral("IZDELEK"));
    l.setText(u"BLAGOALISTORITEV", QStringLiteral("B"));
    l.setDecimal(u"KOLICINA", q);
    l.setDecimal(u"NABAVNACENA", cost);
    l.setDecimal(u"POPUSTIRABATI", discount);
    l.setInteger(u"DATUMDOKUMENTA", d.date);
}

// Folder A gets random adds, changes and deletes through live posting, then a rebuild. Folder B
// gets only the lines left over, each posted once in the rebuild's order. Quantity, value, last
// price and every line's cost must agree. Then A is rebuilt again, which must write nothing, and
// one more posting must move both folders alike.
TEST_F(RebuildTest, ARebuiltFolderIsWhatLivePostingOfItsLinesLeaves)
{
    const std::vector<QString> products{kA, kB, kService};
    // Zero stands twice, so about half of the lines carry no discount.
    const char* discounts[] = {"0", "10", "100", "0"};
    const char* signs[] = {"0", "+", "-"};
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        runSql("DELETE FROM dokprome");
        runSql("DELETE FROM zaloga");
        // Same seed, same sequence: the trace names the seed of a failing round, which can then be
        // run alone.
        std::mt19937 random(seed);
        auto pick = [&](int n) { return int(random() % unsigned(n)); };
        const platform::DayNumber first = day(2026, 1, 1);
        std::vector<Doc> docs;
        int number = 100;
        for (int i = 0; i < 8; ++i) {
            // Eight documents over 40 days, so some may share a day and leave the order to the
            // rest of the key.
            const platform::DayNumber date = first + pick(40);
            // Cases 0 to 8 are posted documents, each with its variant and sign. The last two
            // write orders and pro-formas with a random sign, which must have no effect on the
            // stock.
            switch (pick(11)) {
            case 0: docs.push_back({"N", kReceiptKind, "+", PostingVariant::Receipt, ++number, date}); break;
            case 1: docs.push_back({"N", kReturnKind, "+", PostingVariant::Receipt, ++number, date}); break;
            case 2: docs.push_back({"I", kKind, "-", PostingVariant::LineForm, ++number, date}); break;
            case 3: docs.push_back({"I", kKind + 1, "-", PostingVariant::CancellingNote, ++number, date}); break;
            case 4: docs.push_back({"I", kKind + 2, "-", PostingVariant::Copy, ++number, date}); break;
            case 5: docs.push_back({"I", kKind + 3, "+", PostingVariant::TerminalImport, ++number, date}); break;
            case 6: docs.push_back({"I", kKind + 4, "-", PostingVariant::Transfer, ++number, date}); break;
            case 7: docs.push_back({"N", kReceiptKind + 1, "+", PostingVariant::Transfer, ++number, date}); break;
            case 8: docs.push_back({"I", kUnsignedKind, "", PostingVariant::ProformaNote, ++number, date}); break;
            // Orders and pro-formas, whatever their kinds' signs: written, never posted.
            case 9:
                docs.push_back({"L", kOrderKind, signs[pick(3)], PostingVariant::Receipt, ++number, date, false});
                break;
            default:
                docs.push_back(
                    {"P", kProformaKind + pick(2), signs[pick(3)], PostingVariant::LineForm, ++number, date, false});
                break;
            }
        }
        // Folder A: adds, changes and deletes in random order.
        int lineNumber = 0;
        for (int step = 0; step < 60; ++step) {
            const Doc& d = docs[std::size_t(pick(int(docs.size())))];
            // The five fields name one document, so the range gives its current lines, read afresh
            // at every step.
            auto docLines = storedRange(u"DOKPROME", u"DOKPROME:ENOTASTEVILKAKLJUC", 5, [&](Record& k) {
                k.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
                k.setInteger(u"ENOTA", kUnit);
                k.setText(u"OZNAKADOKUMENTA", d.mark);
                k.setInteger(u"VRSTAPROMETA", d.kind);
                k.setInteger(u"STEVILKADOKUMENTA", d.number);
            });
            // A document without lines can only get one. Otherwise 0 to 2 add, 3 changes and 4
            // deletes, so the folder tends to grow.
            const int what = docLines.empty() ? 0 : pick(5);
            // 1 to 9 pieces, made negative for returns and cancelling notes, which take back what
            // their sign would move.
            const Decimal q =
                Decimal(pick(9) + 1) *
                (d.kind == kReturnKind || d.variant == PostingVariant::CancellingNote ? Decimal(-1) : Decimal(1));
            const Decimal cost = Decimal(pick(4)) + D("0.37");
            if (what <= 2) {
                // The line number runs on across all documents of the seed, so a deleted line's
                // number is not used again.
                fill(line(), d, products[std::size_t(pick(3))], q, cost, D(discounts[pick(4)]), ++lineNumber);
                if (d.posted) {
                    EXPECT_TRUE(posting_.post(PostingRequest::Add, d.variant, contextOf(d)).ok());
                } else {
                    line().setText(u"PROMETNAZALOGO", QString::fromUtf8(d.sign));
                    EXPECT_EQ(lines().add(), Status::Ok);
                }
            } else {
                const Record& chosen = docLines[std::size_t(pick(int(docLines.size())))];
                line().clear();
                // Sets the whole key and then fetches, so that the buffer holds the stored line
                // before it is changed or deleted.
                for (const char16_t* f : {u"VRSTAPRODAJE", u"ENOTA", u"OZNAKADOKUMENTA", u"VRSTAPROMETA",
                                          u"STEVILKADOKUMENTA", u"POSTAVKADOKUMENTA"})
                    line().set(f, chosen.value(f));
                ASSERT_EQ(lines().fetch(u"DOKPROME:ENOTASTEVILKAKLJUC"), Status::Ok);
                if (what == 3) {
                    // A change touches quantity and cost alone; product, discount and date stay as
                    // fetched.
                    line().setDecimal(u"KOLICINA", q);
                    line().setDecimal(u"NABAVNACENA", cost);
                    if (d.posted)
                        EXPECT_TRUE(posting_.post(PostingRequest::Change, d.variant, contextOf(d)).ok());
                    else
                        EXPECT_EQ(lines().put(), Status::Ok);
                } else if (d.posted) {
                    EXPECT_TRUE(posting_.post(PostingRequest::Delete, d.variant, contextOf(d)).ok());
                } else {
                    EXPECT_EQ(lines().erase(), Status::Ok);
                }
            }
        }
        // Folder B: the lines that remain, each added once in the reconstruction's order.
        LiveFolder b(dictionary_);
        {
            // The new folder has no products of its own, so they are added first, with the service
            // marked S as its type.
            FileAccess& art = *b.data_.file(u"ARTIKLI");
            ASSERT_EQ(art.open(), Status::Ok);
            for (const QString& ean : products) {
                art.record().clear();
                art.record().setText(u"EAN", ean);
                art.record().setText(u"VRSTAIZDELKA", ean == kService ? QStringLiteral("S") : QStringLiteral("B"));
                ASSERT_EQ(art.add(), Status::Ok);
            }
            ASSERT_EQ(art.close(), Status::Ok);
        }
        ASSERT_TRUE(b.posting_.open());
        // Read before A is rebuilt, so B starts from the costs live posting left, not from rebuilt
        // ones.
        std::map<QString, std::vector<Record>> surviving;
        for (const QString& ean : products)
            surviving[ean] = productLines(ean);
        for (const QString& ean : products)
            for (const Record& l : surviving[ean]) {
                Record& target = b.data_.file(u"DOKPROME")->record();
                // Copies slot by slot, so every field goes along, including any that fill does not
                // set.
                for (int slot = 0; slot < int(target.layout().slotList().size()); ++slot)
                    target.setAt(slot, l.at(slot));
                // Finds the variant and sign the line was first posted with, so B posts it in the
                // same way.
                const auto it = std::find_if(docs.begin(), docs.end(),
                                             [&](const Doc& d) { return d.number == l.integer(u"STEVILKADOKUMENTA"); });
                ASSERT_NE(it, docs.end());
                if (it->posted)
                    EXPECT_TRUE(b.posting_.post(PostingRequest::Add, it->variant, contextOf(*it)).ok());
                else
                    EXPECT_EQ(b.data_.file(u"DOKPROME")->add(), Status::Ok);
            }

        const RebuildResult r = rebuild(QString());
        EXPECT_EQ(r.outcome, RebuildOutcome::Completed);
        for (const QString& ean : products) {
            SCOPED_TRACE(ean.toStdString());
            DataContext readB(b.env_);
            FileAccess& zb = *readB.file(u"ZALOGA");
            ASSERT_EQ(zb.open(), Status::Ok);
            zb.record().clear();
            zb.record().setInteger(u"ENOTA", kUnit);
            zb.record().setText(u"EAN", ean);
            // Quiet, because having no record is a normal result here and the test ends by
            // expecting no message.
            const bool inB = zb.fetch(u"ZALOGA:ENOTAKLJUC", platform::data::Report::Quiet) == Status::Ok;
            const Figures fb = inB ? Figures{zb.record().decimal(u"ZALOGA"), zb.record().decimal(u"VREDNOSTZALOGE"),
                                             zb.record().decimal(u"ZADNJANABCENA")}
                                   : Figures{};
            // No record counts as zeros on either side: A may keep an emptied record for a product
            // whose lines were all deleted, where B never made one.
            EXPECT_EQ(stockOf(ean).value_or(Figures{}), fb);
            FileAccess& lb = *readB.file(u"DOKPROME");
            ASSERT_EQ(lb.open(), Status::Ok);
            lb.record().clear();
            lb.record().setInteger(u"ENOTA", kUnit);
            lb.record().setText(u"EAN", ean);
            ASSERT_EQ(lb.setRange(u"DOKPROME:ARTIKELDATUM", 2), Status::Ok);
            std::vector<Decimal> costsB, costsA;
            while (lb.next(platform::data::Report::Quiet) == Status::Ok)
                costsB.push_back(lb.record().decimal(u"NABAVNACENA"));
            for (const Record& l : productLines(ean))
                costsA.push_back(l.decimal(u"NABAVNACENA"));
            // Both lists come in the order of the same key, so a difference in either a cost or
            // the order fails.
            EXPECT_EQ(costsA, costsB);
            (void)lb.close();
            (void)zb.close();
        }
        const RebuildResult again = rebuild(QString());
        EXPECT_EQ(again.recordsWritten, 0);
        EXPECT_EQ(again.linesWritten, 0);

        // A posting after the rebuild moves A's record as the same posting moves B's.
        const Doc extra{"I", kKind, "-", PostingVariant::LineForm, 999, first + 50};
        // The extra issue falls on day 50, after the 40 days of the others, and comes with no
        // cost. Each folder has to cost it from its own record, which shows that the rebuilt
        // figures also serve later postings.
        fill(line(), extra, kA, D("2"), Decimal(), Decimal(), 0);
        EXPECT_TRUE(posting_.post(PostingRequest::Add, extra.variant, contextOf(extra)).ok());
        fill(b.data_.file(u"DOKPROME")->record(), extra, kA, D("2"), Decimal(), Decimal(), 0);
        EXPECT_TRUE(b.posting_.post(PostingRequest::Add, extra.variant, contextOf(extra)).ok());
        DataContext readB(b.env_);
        FileAccess& zb = *readB.file(u"ZALOGA");
        ASSERT_EQ(zb.open(), Status::Ok);
        zb.record().clear();
        zb.record().setInteger(u"ENOTA", kUnit);
        zb.record().setText(u"EAN", kA);
        // Ends the test on failure this time: the posting just made must have left a record in B.
        ASSERT_EQ(zb.fetch(u"ZALOGA:ENOTAKLJUC", platform::data::Report::Quiet), Status::Ok);
        EXPECT_EQ(stockOf(kA), (Figures{zb.record().decimal(u"ZALOGA"), zb.record().decimal(u"VREDNOSTZALOGE"),
                                        zb.record().decimal(u"ZADNJANABCENA")}));
        (void)zb.close();
    }
    EXPECT_TRUE(shown().empty());
}

// Orders and pro-formas write their lines without a posting: the rebuild neither replays
// them (an order of a "+" kind is no receipt) nor re-costs them (their prices feed their
// prints and the transfers out of them), and leaves the record as live posting left it.
TEST_F(RebuildTest, LinesThatNeverMovedStockKeepTheirPricesAndMoveNothing)
{
    const auto m1 = day(2026, 3, 1), m5 = day(2026, 3, 5), m6 = day(2026, 3, 6);
    // The designated initializers below must follow the order of the members in LineSpec.
    const struct {
        const char* name;
        std::vector<LineSpec> written;   // as the order and pro-forma line forms write them
        std::vector<const char*> costs;  // their costs afterwards, in the reconstruction's order
    } cases[] = {
        {"an order and a pro-forma of kinds without a sign",
         {{.ean = kA,
           .quantity = "3",
           .cost = "7.5",
           .sign = "0",
           .date = m5,
           .kind = kOrderKind,
           .mark = QStringLiteral("L"),
           .document = 200},
          {.ean = kA,
           .quantity = "1",
           .cost = "6.25",
           .sign = "0",
           .date = m6,
           .kind = kProformaKind,
           .mark = QStringLiteral("P"),
           .document = 300}},
         {"7.5", "6.25"}},
        {"an order of a \"+\" kind",
         {{.ean = kA,
           .quantity = "4",
           .cost = "3",
           .sign = "+",
           .date = m5,
           .kind = kOrderKind,
           .mark = QStringLiteral("L"),
           .document = 200}},
         {"3"}},
        {"a pro-forma of a \"-\" kind",
         {{.ean = kA,
           .quantity = "4",
           .cost = "3",
           .sign = "-",
           .date = m5,
           .kind = kProformaKind + 1,
           .mark = QStringLiteral("P"),
           .document = 300}},
         {"3"}},
    };
    // If the order of 4 at 3 were replayed as a receipt, the stock would be 14 worth 32 with a
    // last price of 3; the pro-forma of 4 taken as an issue would leave 6 worth 12.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        runSql("DELETE FROM dokprome");
        runSql("DELETE FROM zaloga");
        const Doc receipt{"N", kReceiptKind, "+", PostingVariant::Receipt, 100, m1};
        fill(line(), receipt, kA, D("10"), D("2"), Decimal(), 1);
        ASSERT_TRUE(posting_.post(PostingRequest::Add, receipt.variant, contextOf(receipt)).ok());
        // The posted receipt already has number 1, so the written lines start at 2.
        int number = 1;
        for (const LineSpec& l : c.written)
            storeOld(l, ++number);
        const std::optional<Figures> live = stockOf(kA);
        // Fixes the live figures to known numbers, so that the comparison after the rebuild is not
        // between two equally wrong results.
        ASSERT_EQ(live, F("10", "20", "2"));

        const RebuildResult r = rebuild(kA);
        EXPECT_EQ(r.outcome, RebuildOutcome::Completed);
        EXPECT_EQ(r.linesWritten, 0);
        EXPECT_EQ(stockOf(kA), live);
        std::vector<Decimal> costs, wanted;
        // The receipt is left out; the expected costs cover the order and pro-forma lines.
        for (const Record& l : productLines(kA))
            if (l.text(u"OZNAKADOKUMENTA") != u"N")
                costs.push_back(l.decimal(u"NABAVNACENA"));
        for (const char* cost : c.costs)
            wanted.push_back(D(cost));
        EXPECT_EQ(costs, wanted);
        // Every product rebuilt: the same.
        EXPECT_EQ(rebuild(QString()).linesWritten, 0);
        EXPECT_EQ(stockOf(kA), live);
    }
    EXPECT_TRUE(shown().empty());
}

// A receipt's transfer moves its lines at the average in cents; the reconstruction
// re-costs them alike and changes nothing.
TEST_F(RebuildTest, TransferLinesCostedInCentsAreWhatTheReconstructionLeaves)
{
    const auto m1 = day(2026, 3, 1), m5 = day(2026, 3, 5), m6 = day(2026, 3, 6);
    const Doc receipt{"N", kReceiptKind, "+", PostingVariant::Receipt, 100, m1};
    const Doc issue{"I", kKind + 5, "-", PostingVariant::Transfer, 101, m5};
    const Doc mirror{"N", kReceiptKind + 1, "+", PostingVariant::Transfer, 102, m6};
    // Receipts of 1 at 4 and 2 at 3 make 3 pieces worth 10. The cost of 9 given to the two
    // transfer lines further down is replaced by the average when they are posted.
    fill(line(), receipt, kA, D("1"), D("4"), Decimal(), 1);
    ASSERT_TRUE(posting_.post(PostingRequest::Add, receipt.variant, contextOf(receipt)).ok());
    fill(line(), receipt, kA, D("2"), D("3"), Decimal(), 2);
    ASSERT_TRUE(posting_.post(PostingRequest::Add, receipt.variant, contextOf(receipt)).ok());
    // 3 pieces worth 10.00: 3.33 a piece, 2 out leave 3.34.
    fill(line(), issue, kA, D("2"), D("9"), Decimal(), 1);
    ASSERT_TRUE(posting_.post(PostingRequest::Add, issue.variant, contextOf(issue)).ok());
    // The average of 3.333... is rounded to 3.33 before use: 10 - 2 x 3.33 = 3.34. The odd cent
    // stays with the last piece.
    EXPECT_EQ(stockOf(kA), F("1", "3.34", "3"));
    // The mirror of a receipt takes 1 of 1 at 3.34: nothing left.
    fill(line(), mirror, kA, D("-1"), D("9"), Decimal(), 1);
    ASSERT_TRUE(posting_.post(PostingRequest::Add, mirror.variant, contextOf(mirror)).ok());
    const std::optional<Figures> live = stockOf(kA);
    // The last price stays 3, although the mirror is a "+" line costed at 3.34.
    EXPECT_EQ(live, F("0", "0", "3"));

    const RebuildResult r = rebuild(kA);
    EXPECT_EQ(r.outcome, RebuildOutcome::Completed);
    // Holds only if the rebuild rounds its average to cents as well; an unrounded one would
    // rewrite the issue's 3.33.
    EXPECT_EQ(r.linesWritten, 0);
    EXPECT_EQ(stockOf(kA), live);
    std::vector<Decimal> costs;
    for (const Record& l : productLines(kA))
        costs.push_back(l.decimal(u"NABAVNACENA"));
    EXPECT_EQ(costs, (std::vector<Decimal>{D("4"), D("3"), D("3.33"), D("3.34")}));
    EXPECT_TRUE(shown().empty());
}

}  // namespace test_stockrebuild
