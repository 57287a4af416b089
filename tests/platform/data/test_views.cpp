// Views: a file read with a joined one (products with their stock per warehouse),
// paged from positions in both directions, with conditions the store tests.

#include <QStringList>

#include "datafixture.h"
#include "platform/data/viewaccess.h"

namespace test_views {

using namespace datatest;

// PROD: products by code and by name (the name a group of two texts); STOCK: stock
// of a product per warehouse.
const std::vector<FileDef>& viewFiles()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const std::vector<FileDef> files = {
        {
            .label = "PROD",
            .prefix = "PROD",
            .defaultName = "PROD.TPS",
            .version = 1,
            .fields = {text("CODE", 13), group("NAME", 2), text("SHORT", 6), text("REST", 10), u32("SUPPLIER")},
            .keys = {key("PROD:CODEKEY", " PO ŠIFRI", Kind::Primary, {{"CODE"}}),
                     key("PROD:NAMEKEY", " PO NAZIVU", Kind::Duplicates, {{"SHORT"}}),
                     key("PROD:NAMEDOWNKEY", " PO NAZIVU NAVZDOL", Kind::Duplicates, {descending("SHORT")})},
        },
        {
            .label = "STOCK",
            .prefix = "STOCK",
            .defaultName = "STOCK.TPS",
            .version = 1,
            .fields = {text("CODE", 13), u16("WH"), dec("QTY", 9, 3)},
            .keys = {key("STOCK:KEY", " PO ŠIFRI", Kind::Unique, {{"CODE"}, {"WH"}})},
        },
    };
    return files;
}

class ViewTest : public testsupport::DataFolderTest {
protected:
    // The data comes in through contexts of its own, and ctx_ opens its files afterwards. EXPECT
    // is used here because ASSERT returns from the function, which a constructor does not allow.
    ViewTest() : DataFolderTest(viewFiles()), ctx_(env_)
    {
        // Ana: none; Bor: one; Cene: three (wh 1, 2, 3); Dora: none; Eva: one (wh 2).
        add(QStringLiteral("A"), QStringLiteral("Ana"), QStringLiteral("zelena"), 7, {});
        add(QStringLiteral("B"), QStringLiteral("Bor"), QString(), 7, {{1, "5"}});
        // Warehouses are added as 3, 1, 2, so rows listed as 1, 2, 3 owe their order to the stock
        // key and not to the order of adding.
        add(QStringLiteral("C"), QStringLiteral("Čene"), QStringLiteral("ČIČEK"), 8, {{3, "2.5"}, {1, "-2"}, {2, "0"}});
        add(QStringLiteral("D"), QStringLiteral("Dora"), QString(), 0, {});
        add(QStringLiteral("E"), QStringLiteral("Eva"), QString(), 8, {{2, "-1"}});
        EXPECT_EQ(prod().open(), Status::Ok);
        EXPECT_EQ(stock().open(), Status::Ok);
    }

    // The views are made over these same file objects, so what a view shows can be read from their
    // buffers.
    FileAccess& prod() { return *ctx_.file(u"PROD"); }
    FileAccess& stock() { return *ctx_.file(u"STOCK"); }

    // Adds a product and its stock as another station would: the context lives only for this call,
    // and the buffers and positions of ctx_ are not touched.
    void add(const QString& code, const QString& name, const QString& rest, int supplier,
             const std::vector<std::pair<int, const char*>>& stocks)
    {
        DataContext other(env_);
        FileAccess& p = *other.file(u"PROD");
        FileAccess& s = *other.file(u"STOCK");
        ASSERT_EQ(p.open(), Status::Ok);
        ASSERT_EQ(s.open(), Status::Ok);
        p.record().clear();
        p.record().setText(u"CODE", code);
        p.record().setText(u"SHORT", name);
        p.record().setText(u"REST", rest);
        p.record().setInteger(u"SUPPLIER", supplier);
        ASSERT_EQ(p.add(), Status::Ok);
        for (const auto& [wh, qty] : stocks) {
            // Cleared for each stock record, so that nothing of the one before is carried over.
            s.record().clear();
            s.record().setText(u"CODE", code);
            s.record().setInteger(u"WH", wh);
            s.record().setDecimal(u"QTY", *platform::Decimal::parse(qty));
            ASSERT_EQ(s.add(), Status::Ok);
        }
    }

    // Every row of the view through `key`, read `step` rows at a time from one end,
    // as "code/warehouse" ("A/-" without stock).
    QStringList all(ViewAccess& view, QStringView keyName, int step, ReadDirection direction)
    {
        // The key's number serves twice: in the position to read from and as the index into the
        // layout's keys below.
        const int key = prod().record().layout().keyOf(keyName);
        ViewAccess::Position at;
        // With nothing but the key set, reading starts at an end of the list: the first row going
        // forward, the last going backward.
        at.primary.key = key;
        QStringList out;
        std::vector<ViewAccess::Row> rows;
        // Bounds the loop in case a position does not advance. The longest list here has eight
        // rows at most, so even one row at a time ends well before 50 reads.
        for (int guard = 0; guard < 50; ++guard) {
            if (view.read(at, direction, step, rows) != Status::Ok)
                return {QStringLiteral("failed")};
            for (const ViewAccess::Row& r : rows) {
                out << r.primary.record.text(u"CODE") + u'/' +
                           (r.joined ? QString::number(r.joined->record.integer(u"WH")) : QStringLiteral("-"));
                // The position just past this row: the stored values of the key's fields, then the
                // row id, which tells apart products with the same name.
                FileAccess::SavedPosition past{key, 0, SeekFrom::AfterRow, {}, r.primary.rowId};
                for (int slot : r.primary.record.layout().keys()[std::size_t(key)].members)
                    past.values.push_back(r.primary.record.layout().toStored(slot, r.primary.record.at(slot)));
                // The joined row belongs to the position. In pages of two, the second page ends at
                // C/2; the next must go on with C/3, not with the product after C. The position
                // after the last row of a page is the one used.
                at = view.positionAfter(past, r.joined);
            }
            // A page that is not full ends the list. When the rows fill the last page exactly, as
            // seven rows do at step 7, one more read returns an empty page.
            if (int(rows.size()) < step)
                return out;
        }
        return out;
    }

    DataContext ctx_;
};

// Seven rows: one each for the two products without stock, and five with a stock record.
const QStringList kAllByName{"A/-", "B/1", "C/1", "C/2", "C/3", "D/-", "E/2"};

// Works on its own copy, so the shared list stays as it is.
QStringList reversed(QStringList l)
{
    std::reverse(l.begin(), l.end());
    return l;
}

TEST_F(ViewTest, OneRowPerStockRecordAndOneForAProductWithoutAnyInEveryPageSizeBothWays)
{
    // The link fills only the first field of the stock key, CODE. WH stays open, so a product can
    // join several rows, which come in warehouse order.
    ViewAccess view(prod(), stock(), u"STOCK:KEY", {QStringLiteral("PROD:CODE")});
    ASSERT_TRUE(view.isValid());
    // Steps 1, 2 and 3 end pages between the stock rows of one product, 7 matches the whole list
    // exactly and 20 takes it in one page.
    for (int step : {1, 2, 3, 7, 20}) {
        SCOPED_TRACE(step);
        EXPECT_EQ(all(view, u"PROD:NAMEKEY", step, ReadDirection::Forward), kAllByName);
        EXPECT_EQ(all(view, u"PROD:NAMEKEY", step, ReadDirection::Backward), reversed(kAllByName));
        // A descending key: the products run the other way, each one's stock still by warehouse.
        EXPECT_EQ(all(view, u"PROD:NAMEDOWNKEY", step, ReadDirection::Forward),
                  (QStringList{"E/2", "D/-", "C/1", "C/2", "C/3", "B/1", "A/-"}));
    }
}

TEST_F(ViewTest, ALinkThatFillsAUniqueKeyJoinsOneRowAndPagesPastItInEveryPageSizeBothWays)
{
    // Each product joined with its stock in the warehouse numbered as its supplier: Bor
    // and Eva have one there, Čene none.
    DataContext other(env_);
    FileAccess& s = *other.file(u"STOCK");
    ASSERT_EQ(s.open(), Status::Ok);
    for (const auto& [code, wh] : {std::pair{"B", 7}, std::pair{"E", 8}}) {
        s.record().clear();
        s.record().setText(u"CODE", QString::fromLatin1(code));
        s.record().setInteger(u"WH", wh);
        ASSERT_EQ(s.add(), Status::Ok);
    }
    // Both fields of the unique key are filled, so at most one stock row fits a product. Bor's
    // stock in warehouse 1 no longer joins, and a product without a match still gives its one row.
    ViewAccess view(prod(), stock(), u"STOCK:KEY", {QStringLiteral("PROD:CODE"), QStringLiteral("PROD:SUPPLIER")});
    ASSERT_TRUE(view.isValid());
    const QStringList byName{"A/-", "B/7", "C/-", "D/-", "E/8"};
    for (int step : {1, 2, 3, 20}) {
        SCOPED_TRACE(step);
        EXPECT_EQ(all(view, u"PROD:NAMEKEY", step, ReadDirection::Forward), byName);
        EXPECT_EQ(all(view, u"PROD:NAMEKEY", step, ReadDirection::Backward), reversed(byName));
    }
}

TEST_F(ViewTest, ConditionsOnStockAndSupplierAreTestedByTheStoreAMissingStockCountingAsZero)
{
    ViewAccess view(prod(), stock(), u"STOCK:KEY", {QStringLiteral("PROD:CODE")});
    using Op = ConditionOp;
    // A default Decimal, zero. Equal to zero therefore finds C/2, whose quantity is 0, and also A
    // and D, which have no stock record.
    const platform::Decimal zero;
    struct Case {
        std::vector<ViewAccess::Condition> conditions;
        QStringList rows;
    };
    // A missing warehouse counts as zero too: D passes "supplier not 7" but fails "WH at least 2".
    // The search in NAME runs over the whole group: SHORT is six wide, so Ana reads as "Ana
    // zelena", with three spaces, and "a   ZEL" is found in it whatever the case.
    const std::vector<Case> cases = {
        {{}, kAllByName},
        {{{QStringLiteral("STOCK:QTY"), Op::Greater, zero}}, {"B/1", "C/3"}},
        {{{QStringLiteral("STOCK:QTY"), Op::Equal, zero}}, {"A/-", "C/2", "D/-"}},
        {{{QStringLiteral("STOCK:QTY"), Op::Less, zero}}, {"C/1", "E/2"}},
        {{{QStringLiteral("PROD:SUPPLIER"), Op::Equal, std::int64_t{8}}}, {"C/1", "C/2", "C/3", "E/2"}},
        {{{QStringLiteral("STOCK:QTY"), Op::Less, zero}, {QStringLiteral("PROD:SUPPLIER"), Op::Equal, std::int64_t{8}}},
         {"C/1", "E/2"}},
        {{{QStringLiteral("STOCK:QTY"), Op::Greater, zero}, {QStringLiteral("PROD:SUPPLIER"), Op::Equal, std::int64_t{0}}},
         {}},
        {{{QStringLiteral("PROD:SUPPLIER"), Op::NotEqual, std::int64_t{7}}, {QStringLiteral("STOCK:WH"), Op::GreaterOrEqual, std::int64_t{2}}},
         {"C/2", "C/3", "E/2"}},
        // A value that looks like SQL is a value.
        {{{QStringLiteral("PROD:SHORT"), Op::Equal, QStringLiteral("x' OR 1=1 --")}}, {}},
        {{{QStringLiteral("PROD:NAME"), Op::Contains, QStringLiteral("a   ZEL")}}, {"A/-"}},
        // On the column of another key, which a store could read instead of the list's.
        {{{QStringLiteral("PROD:CODE"), Op::GreaterOrEqual, QStringLiteral("C")}}, {"C/1", "C/2", "C/3", "D/-", "E/2"}},
    };
    // The same rows whether the store may choose the conditions' indexes or keeps to the key.
    for (const bool keepsToKey : {false, true}) {
        // Set on the same view, whose conditions are replaced by every setConditions; the empty
        // first case thus also clears what the last case of the round before left.
        view.setKeepsToKey(keepsToKey);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.rows.join(u' ').toStdString() + (keepsToKey ? " (kept to the key)" : ""));
            ASSERT_TRUE(view.setConditions(c.conditions));
            // The conditions must hold before a page is cut. At step 2, stock above zero gives B/1
            // and C/3 as one full page, although C/1 and C/2 lie between; rows dropped afterwards
            // would leave a short page and end the list too early.
            for (int step : {1, 2, 5}) {
                EXPECT_EQ(all(view, u"PROD:NAMEKEY", step, ReadDirection::Forward), c.rows);
                EXPECT_EQ(all(view, u"PROD:NAMEKEY", step, ReadDirection::Backward), reversed(c.rows));
            }
        }
    }
    // The prefix belongs to neither file of the view, so the condition is refused.
    EXPECT_FALSE(view.setConditions({{QStringLiteral("OTHER:QTY"), Op::Equal, zero}}));
}

// The same view read again after another station added a product with stock, renamed
// a product (it moves) and deleted a stock record: every read shows the store as it is.
TEST_F(ViewTest, EachReadShowsWhatAnotherStationAddedChangedAndDeletedMeanwhile)
{
    // Read to the end both ways before the changes, so the later reads come from a view that has
    // already been used.
    ViewAccess view(prod(), stock(), u"STOCK:KEY", {QStringLiteral("PROD:CODE")});
    ASSERT_EQ(all(view, u"PROD:NAMEKEY", 2, ReadDirection::Forward), kAllByName);
    ASSERT_EQ(all(view, u"PROD:NAMEKEY", 2, ReadDirection::Backward), reversed(kAllByName));

    add(QStringLiteral("F"), QStringLiteral("Bora"), QString(), 7, {{4, "1"}});
    DataContext other(env_);
    FileAccess& p = *other.file(u"PROD");
    FileAccess& s = *other.file(u"STOCK");
    ASSERT_EQ(p.open(), Status::Ok);
    ASSERT_EQ(s.open(), Status::Ok);
    p.record().clear();
    p.record().setText(u"CODE", QStringLiteral("D"));
    ASSERT_EQ(p.fetch(u"PROD:CODEKEY"), Status::Ok);
    p.record().setText(u"SHORT", QStringLiteral("Aaa"));
    ASSERT_EQ(p.put(), Status::Ok);
    s.record().clear();
    s.record().setText(u"CODE", QStringLiteral("C"));
    s.record().setInteger(u"WH", 2);
    ASSERT_EQ(s.fetch(u"STOCK:KEY"), Status::Ok);
    ASSERT_EQ(s.erase(), Status::Ok);

    // D is now named Aaa and comes first, Bora (F) follows Bor, and C has lost its row for
    // warehouse 2.
    const QStringList now{"D/-", "A/-", "B/1", "F/4", "C/1", "C/3", "E/2"};
    for (int step : {1, 2, 20}) {
        SCOPED_TRACE(step);
        EXPECT_EQ(all(view, u"PROD:NAMEKEY", step, ReadDirection::Forward), now);
        EXPECT_EQ(all(view, u"PROD:NAMEKEY", step, ReadDirection::Backward), reversed(now));
    }
}

// Both stores fold as the program does, whatever the server's locale.
TEST_F(ViewTest, ContainsFindsSlovenianCapitalsInAnyCase)
{
    // The text is in REST ("ČIČEK"), the second part of the group. It selects the product, so all
    // three of its stock rows come.
    ViewAccess view(prod(), stock(), u"STOCK:KEY", {QStringLiteral("PROD:CODE")});
    ASSERT_TRUE(view.setConditions({{QStringLiteral("PROD:NAME"), ConditionOp::Contains, QStringLiteral("čič")}}));
    EXPECT_EQ(all(view, u"PROD:NAMEKEY", 2, ReadDirection::Forward), (QStringList{"C/1", "C/2", "C/3"}));
    ASSERT_TRUE(view.setConditions({{QStringLiteral("PROD:NAME"), ConditionOp::Contains, QStringLiteral("ČIČ")}}));
    EXPECT_EQ(all(view, u"PROD:NAMEKEY", 2, ReadDirection::Forward), (QStringList{"C/1", "C/2", "C/3"}));
}

TEST_F(ViewTest, ShowFillsBothBuffersAndARowWithoutStockClearsTheStockBuffer)
{
    ViewAccess view(prod(), stock(), u"STOCK:KEY", {QStringLiteral("PROD:CODE")});
    ViewAccess::Position at;
    at.primary.key = prod().record().layout().keyOf(u"PROD:NAMEKEY");
    std::vector<ViewAccess::Row> rows;
    // The three rows are A/-, B/1 and C/1: a product without stock and two with it.
    ASSERT_EQ(view.read(at, ReadDirection::Forward, 3, rows), Status::Ok);
    ASSERT_EQ(rows.size(), 3u);
    view.show(rows[2].primary, rows[2].joined);
    EXPECT_EQ(prod().record().text(u"CODE"), QStringLiteral("C"));
    EXPECT_EQ(stock().record().integer(u"WH"), 1);
    EXPECT_EQ(stock().record().decimal(u"QTY"), *platform::Decimal::parse("-2"));
    EXPECT_EQ(stock().reget(), Status::Ok);  // the real record, watched
    // Shown after C on purpose: the stock buffer now holds C/1 and must be emptied. Row id 0 means
    // no current record, so the stock file is no longer on C's.
    view.show(rows[0].primary, rows[0].joined);
    EXPECT_EQ(prod().record().text(u"CODE"), QStringLiteral("A"));
    EXPECT_EQ(stock().record().text(u"CODE"), QString());
    EXPECT_EQ(stock().rowId(), 0);
}

}  // namespace test_views
