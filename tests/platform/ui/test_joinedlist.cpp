// A list over a view: products with a row per stock record, paged both ways,
// located, limited by conditions the store tests, with looked-up code lists, and a
// picker that leaves both buffers (or gives them back).

#include <QStringList>

#include "dictionary/builders.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/ui/listcontroller.h"
#include "support/datafolder.h"

namespace test_joinedlist {

using namespace platform;
using namespace platform::ui;
using data::Status;

// The table is a function-local static, so the reference handed to the fixture's base class stays
// good for the whole run. STOCK:KEY starts with CODE and goes on with WH: the join fixes CODE and
// leaves WH free, which gives a product's stock rows in warehouse order.
const std::vector<data::FileDef>& files()
{
    using namespace dictionary::build;
    static const std::vector<data::FileDef> defs = {
        {
            .label = "PROD",
            .prefix = "PROD",
            .defaultName = "PROD.TPS",
            .version = 1,
            .fields = {text("CODE", 13), text("NAME", 20), u16("UNIT"), dec("PRICE", 15, 6)},
            .keys = {key("PROD:CODEKEY", " PO ŠIFRI", Kind::Primary, {{"CODE"}}),
                     key("PROD:NAMEKEY", " PO NAZIVU", Kind::Duplicates, {{"NAME"}}),
                     key("PROD:PRICEKEY", " PO CENI", Kind::Duplicates, {{"PRICE"}})},
        },
        {
            .label = "STOCK",
            .prefix = "STOCK",
            .defaultName = "STOCK.TPS",
            .version = 1,
            .fields = {text("CODE", 13), u16("WH"), dec("QTY", 9, 3)},
            .keys = {key("STOCK:KEY", " PO ŠIFRI", Kind::Unique, {{"CODE"}, {"WH"}})},
        },
        {
            .label = "UNITS",
            .prefix = "UNITS",
            .defaultName = "UNITS.TPS",
            .version = 1,
            .fields = {u16("UNIT"), text("NAME", 10)},
            .keys = {key("UNITS:KEY", " PO ŠIFRI", Kind::Primary, {{"UNIT"}})},
        },
    };
    return defs;
}

// Fills the data folder and the list's declaration in its constructor, so a test starts from the
// same ten products. A test may still change decl_, but has to do so before openList(), which
// builds the controller from it.
class JoinedListTest : public testsupport::DataFolderTest {
protected:
    JoinedListTest() : DataFolderTest(files()), ctx_(env_, QStringLiteral("BrowsePROD"))
    {
        // Names in order: Ana (no stock), Bor (one), Cene (three), Dora (none), Eva (one)
        // and Fran .. Jure (one each), so that pages of 4 cross products both ways.
        product("A", "Ana", 1, "9", {});
        // Codes follow the order of the names, so expected rows can be written as code/warehouse.
        product("B", "Bor", 2, "3", {{1, "5"}});
        // One product covers the hard cases: its three rows straddle the first page of 4 (C/1 and
        // C/2 on it, C/3 on the next), its quantities are below, at and above zero, and its unit 9
        // finds nothing in UNITS.
        product("C", "Cene", 9, "7", {{1, "-2"}, {2, "0"}, {3, "2.7"}});
        product("D", "Dora", 1, "1", {});
        product("E", "Eva", 1, "5", {{2, "-1"}});
        // The code is the name's first letter ("Fran" becomes "F"). The five share price 2, so the
        // price key has to order equal values too.
        for (const char* name : {"Fran", "Gal", "Hana", "Ida", "Jure"})
            product(QString::fromLatin1(name).left(1).toStdString().c_str(), name, 1, "2", {{1, "1"}});
        unit(1, "kos");
        unit(2, "kg");  // 9: not in the code list

        decl_.procedure = QStringLiteral("BrowsePROD");
        decl_.file = QStringLiteral("PROD");
        decl_.columns = {
            column(QStringLiteral("NAZIV"), QStringLiteral("PROD:NAME"), QStringLiteral("@s20"), 20)
                .sortedBy(QStringLiteral("PROD:NAMEKEY")),
            column(QStringLiteral("KODA"), QStringLiteral("PROD:CODE"), QStringLiteral("@s13"), 13)
                .sortedBy(QStringLiteral("PROD:CODEKEY")),
            column(QStringLiteral("ZALOGA"), QStringLiteral("STOCK:QTY"), QStringLiteral("@n-13`3B"), 13),
            column(QStringLiteral("EM"), QStringLiteral("UNITS:NAME"), QStringLiteral("@s10"), 10),
            column(QStringLiteral("SKL."), QStringLiteral("STOCK:WH"), QStringLiteral("@n3B"), 3),
            column(QStringLiteral("CENA"), QStringLiteral("PROD:PRICE"), QStringLiteral("@n14`4B"), 14)
                .sortedBy(QStringLiteral("PROD:PRICEKEY")),
        };
        // std::get throws when the value holds another type, so STOCK:QTY has to come as a Decimal
        // for a row without stock as well. It counts as zero there and gives no colour.
        decl_.columns[0].rowColours = [](const ListRow& row) {
            const Decimal qty = std::get<Decimal>(row.value(u"STOCK:QTY"));
            return CellColours{{}, qty < Decimal() ? QColor(Qt::red) : qty > Decimal() ? QColor(Qt::green) : QColor()};
        };
        // The list opens in name order. The codes would put the rows in the same order, but the
        // locator test needs the names: "ce" is the start of Cene and of no code.
        decl_.defaultSortColumn = 1;
        // PROD:CODE fills just the first part of the two-part STOCK:KEY, so a product matches any
        // number of stock records. With none it still gives one row.
        decl_.join = ListJoin{QStringLiteral("STOCK"), QStringLiteral("STOCK:KEY"), {QStringLiteral("PROD:CODE")}};
        // PROD:UNIT fills the whole primary key, so a lookup finds one record at most and adds no
        // rows to the list.
        decl_.lookups = {{QStringLiteral("UNITS"), QStringLiteral("UNITS:KEY"), {QStringLiteral("PROD:UNIT")}}};
    }

    // Returns void because the ASSERT macros need it; for the same reason the constructor leaves
    // such checks to this helper. A failed ASSERT ends this call, not the test. The prices and
    // quantities must be valid numbers, as the result of parse() is dereferenced unchecked.
    void product(const char* code, const char* name, int unitCode, const char* price,
                 const std::vector<std::pair<int, const char*>>& stocks)
    {
        // A context of its own keeps the adding of records out of the buffers of ctx_, which the
        // tests compare.
        data::DataContext other(env_);
        data::FileAccess& p = *other.file(u"PROD");
        data::FileAccess& s = *other.file(u"STOCK");
        ASSERT_EQ(p.open(), Status::Ok);
        ASSERT_EQ(s.open(), Status::Ok);
        p.record().clear();
        p.record().setText(u"CODE", QString::fromLatin1(code));
        p.record().setText(u"NAME", QString::fromLatin1(name));
        p.record().setInteger(u"UNIT", unitCode);
        p.record().setDecimal(u"PRICE", *Decimal::parse(price));
        ASSERT_EQ(p.add(), Status::Ok);
        for (const auto& [wh, qty] : stocks) {
            s.record().clear();
            s.record().setText(u"CODE", QString::fromLatin1(code));
            s.record().setInteger(u"WH", wh);
            s.record().setDecimal(u"QTY", *Decimal::parse(qty));
            ASSERT_EQ(s.add(), Status::Ok);
        }
    }
    void unit(int code, const char* name)
    {
        data::DataContext other(env_);
        data::FileAccess& u = *other.file(u"UNITS");
        ASSERT_EQ(u.open(), Status::Ok);
        u.record().setInteger(u"UNIT", code);
        u.record().setText(u"NAME", QString::fromLatin1(name));
        ASSERT_EQ(u.add(), Status::Ok);
    }

    // The request goes into the context before the controller is made and opened. A failed open is
    // reported with EXPECT, since ASSERT cannot be used in a function that returns a value; the
    // caller gets the list either way.
    std::unique_ptr<ListController> openList(Request request = Request::None, int pageSize = 4)
    {
        ctx_.zahtevaOkna = request;
        auto list = std::make_unique<ListController>(ctx_, decl_);
        list->setPageSize(pageSize);
        EXPECT_TRUE(list->open());
        return list;
    }

    // The page as "code/warehouse" ("A/-" without stock), the highlighted row marked "*".
    static QStringList page(const ListController& list)
    {
        QStringList out;
        for (int r = 0; r < list.rowCount(); ++r) {
            // A joined row id of 0 means the row has no stock record, so the id is tested before
            // joinedRecord() is dereferenced.
            const QString wh = list.joinedRowId(r) ? QString::number(list.joinedRecord(r)->integer(u"WH")) : QStringLiteral("-");
            out << list.rowRecord(r).text(u"CODE") + u'/' + wh + (r == list.highlighted() ? QStringLiteral("*") : QString());
        }
        return out;
    }
    // Pages down from the top until a page comes out the same twice. The "*" is part of that
    // comparison, so a page on which just the highlight moved still counts as progress. It is
    // stripped from the rows collected, and rows seen on an earlier page are skipped, as the last
    // page may overlap the one before.
    static QStringList allRows(ListController& list)
    {
        list.home();
        QStringList out;
        QString last;
        // The bound ends the loop if paging never settles. The longest walk here, pages of 1,
        // needs 12 pages and one repeat.
        for (int guard = 0; guard < 40; ++guard) {
            const QStringList p = page(list);
            const QString now = p.join(u' ');
            if (now == last)
                break;
            for (const QString& r : p)
                if (!out.contains(QString(r).remove(u'*')))
                    out << QString(r).remove(u'*');
            last = now;
            list.pageDown();
        }
        return out;
    }

    data::FileAccess& prod() { return *ctx_.data().file(u"PROD"); }
    data::FileAccess& stock() { return *ctx_.data().file(u"STOCK"); }

    WindowContext ctx_;
    ListDeclaration decl_;
};

// Ten products give twelve rows: A and D one each without stock, C three, the other seven one
// each.
const QStringList kAll{"A/-", "B/1", "C/1", "C/2", "C/3", "D/-", "E/2", "F/1", "G/1", "H/1", "I/1", "J/1"};

TEST_F(JoinedListTest, PagesDownAndUpAcrossProductsWithNoneOneAndThreeStockRecords)
{
    auto list = openList();
    EXPECT_EQ(page(*list), (QStringList{"A/-*", "B/1", "C/1", "C/2"}));
    list->pageDown();
    EXPECT_EQ(page(*list), (QStringList{"C/3*", "D/-", "E/2", "F/1"}));
    list->pageUp();
    EXPECT_EQ(page(*list), (QStringList{"A/-*", "B/1", "C/1", "C/2"}));
    list->end();
    EXPECT_EQ(page(*list), (QStringList{"G/1", "H/1", "I/1", "J/1*"}));
    // From J/1, the last of 12 rows, seven steps up reach C/3. The first three move the highlight
    // to the top of the page, the other four scroll it by a row each.
    for (int i = 0; i < 7; ++i)
        list->up();
    EXPECT_EQ(page(*list), (QStringList{"C/3*", "D/-", "E/2", "F/1"}));
    // The highlight is on the top row, so this step scrolls and splits the rows of C at another
    // place than the page edges did.
    list->up();
    EXPECT_EQ(page(*list), (QStringList{"C/2*", "C/3", "D/-", "E/2"}));
    list->down();
    list->down();
    EXPECT_EQ(page(*list), (QStringList{"C/2", "C/3", "D/-*", "E/2"}));
    EXPECT_EQ(allRows(*list), kAll);
    // The sizes put the page edges at different places within C's rows; 12 holds the whole list
    // exactly and 20 is more than it has.
    for (int size : {1, 2, 3, 5, 12, 20}) {
        SCOPED_TRACE(size);
        list->setPageSize(size);
        EXPECT_EQ(allRows(*list), kAll);
    }
}

TEST_F(JoinedListTest, CellsColoursAndLookupsOfEachRowAMissingCodeLeavingItsCellEmpty)
{
    // With the whole list on one page a row number is the place in kAll: 2 is C/1, 3 is C/2 and 4
    // is C/3.
    auto list = openList(Request::None, 12);
    ASSERT_EQ(list->rowCount(), 12);
    const auto text = [&](int row, int column) { return list->cellText(row, column).trimmed(); };
    EXPECT_EQ(text(0, 2), QString());       // no stock record: blank, no warehouse
    EXPECT_EQ(text(0, 4), QString());
    EXPECT_EQ(text(0, 3), QStringLiteral("kos"));
    EXPECT_EQ(text(1, 3), QStringLiteral("kg"));
    EXPECT_EQ(text(2, 2), QStringLiteral("-2,000"));
    EXPECT_EQ(text(2, 3), QString());       // unit 9 is not in the code list
    EXPECT_EQ(text(4, 2), QStringLiteral("2,700"));
    EXPECT_EQ(text(4, 4), QStringLiteral("3"));
    EXPECT_EQ(list->cellColours(0, 0).background, QColor());
    EXPECT_EQ(list->cellColours(2, 0).background, QColor(Qt::red));
    EXPECT_EQ(list->cellColours(3, 0).background, QColor());
    EXPECT_EQ(list->cellColours(4, 0).background, QColor(Qt::green));
}

TEST_F(JoinedListTest, HighlightFillsBothBuffersAndSortingKeepsTheRowAndItsWarehouse)
{
    auto list = openList();
    list->down();
    list->down();
    list->down();  // C in warehouse 2
    EXPECT_EQ(prod().record().text(u"CODE"), QStringLiteral("C"));
    EXPECT_EQ(stock().record().integer(u"WH"), 2);
    // Going to a row without stock has to empty the stock buffer, or it would still hold C's
    // record for warehouse 2.
    list->highlight(0);
    EXPECT_EQ(stock().record().text(u"CODE"), QString());  // Ana has no stock record
    EXPECT_EQ(stock().rowId(), 0);

    // Back to C/2, the middle one of C's rows: after the sort, finding the product alone would not
    // be enough to land on it.
    list->down();
    list->down();
    list->down();
    ASSERT_TRUE(list->sortByColumn(5));  // by price: D 1, F..J 2, B 3, E 5, C 7, A 9
    EXPECT_EQ(list->rowRecord(list->highlighted()).text(u"CODE"), QStringLiteral("C"));
    EXPECT_EQ(list->joinedRecord(list->highlighted())->integer(u"WH"), 2);
    list->home();
    EXPECT_EQ(page(*list), (QStringList{"D/-*", "F/1", "G/1", "H/1"}));
    // The same heading again turns the order round, warehouses included, so C's rows come as 3, 2,
    // 1.
    ASSERT_TRUE(list->sortByColumn(5));  // descending: the whole order the other way
    list->home();
    EXPECT_EQ(page(*list), (QStringList{"A/-*", "C/3", "C/2", "C/1"}));
    EXPECT_FALSE(list->sortByColumn(2));  // no key
}

TEST_F(JoinedListTest, LocatorPositionsOnTheFirstRowOfTheProduct)
{
    auto list = openList();
    for (QChar c : QStringLiteral("ce"))
        list->locatorKey(c);
    EXPECT_EQ(page(*list), (QStringList{"C/1*", "C/2", "C/3", "D/-"}));
    // Both letters are taken off first, so that Z is searched for by itself and not as "ceZ".
    list->locatorBackspace();
    list->locatorBackspace();
    list->locatorKey(u'Z');  // past the end: the last row
    EXPECT_EQ(list->rowRecord(list->highlighted()).text(u"CODE"), QStringLiteral("J"));
}

TEST_F(JoinedListTest, ConditionsLimitTheRowsAndKeepThePlace)
{
    auto list = openList();
    list->down();
    list->down();  // C/1
    using Op = data::ConditionOp;
    // Quantities below zero are C/1 (-2) and E/2 (-1). The highlighted C/1 passes and so stays
    // highlighted.
    ASSERT_TRUE(list->setConditions({{QStringLiteral("STOCK:QTY"), Op::Less, Decimal()}}));
    EXPECT_EQ(page(*list), (QStringList{"C/1*", "E/2"}));
    // A missing stock record is tested as quantity zero, so A and D pass along with C/2.
    ASSERT_TRUE(list->setConditions({{QStringLiteral("STOCK:QTY"), Op::Equal, Decimal()}}));
    EXPECT_EQ(allRows(*list), (QStringList{"A/-", "C/2", "D/-"}));
    // Both conditions must hold. B/1 and C/3 have stock but units 2 and 9; A and D have unit 1 but
    // no stock.
    ASSERT_TRUE(list->setConditions({{QStringLiteral("STOCK:QTY"), Op::Greater, Decimal()},
                                     {QStringLiteral("PROD:UNIT"), Op::Equal, std::int64_t{1}}}));
    EXPECT_EQ(allRows(*list), (QStringList{"F/1", "G/1", "H/1", "I/1", "J/1"}));
    ASSERT_TRUE(list->setConditions({}));
    EXPECT_EQ(allRows(*list), kAll);
    // A field of a file the list does not know is refused by the return value.
    EXPECT_FALSE(list->setConditions({{QStringLiteral("NOFILE:X"), Op::Equal, Decimal()}}));
}

TEST_F(JoinedListTest, APickLeavesBothBuffersACancelGivesBothBack)
{
    // The caller stands on Eva's stock in warehouse 2.
    ASSERT_EQ(prod().open(), Status::Ok);
    ASSERT_EQ(stock().open(), Status::Ok);
    prod().record().setText(u"CODE", QStringLiteral("E"));
    ASSERT_EQ(prod().fetch(u"PROD:CODEKEY"), Status::Ok);
    stock().record().setText(u"CODE", QStringLiteral("E"));
    stock().record().setInteger(u"WH", 2);
    ASSERT_EQ(stock().fetch(u"STOCK:KEY"), Status::Ok);
    // Kept by value, because moving the highlight refills the very buffers that are compared
    // later.
    const data::Record callerProduct = prod().record();
    const data::Record callerStock = stock().record();

    // Set before the lists are made; without a starting record the highlight would not be expected
    // on E.
    decl_.startsAtCallersRecord = true;
    {
        auto list = openList(Request::Select);
        EXPECT_EQ(list->rowRecord(list->highlighted()).text(u"CODE"), QStringLiteral("E"));  // opens on the caller's product
        list->home();
        list->down();
        list->down();
        list->down();
        list->down();  // C/3
        // Closed without select(): the moves had put C/3 in both buffers, and closing has to undo
        // that in the two of them.
        list->close();
        EXPECT_EQ(ctx_.odzivOkna, Response::Cancelled);
        EXPECT_TRUE(prod().record() == callerProduct);
        EXPECT_TRUE(stock().record() == callerStock);
    }
    {
        auto list = openList(Request::Select);
        list->home();
        list->down();
        list->down();
        list->down();
        list->down();  // C/3
        ASSERT_TRUE(list->select());
        EXPECT_EQ(ctx_.odzivOkna, Response::Completed);
        EXPECT_EQ(prod().record().text(u"CODE"), QStringLiteral("C"));
        EXPECT_EQ(stock().record().integer(u"WH"), 3);
        EXPECT_EQ(stock().record().decimal(u"QTY"), *Decimal::parse("2.7"));
    }
    {
        auto list = openList(Request::Select);
        // The pick before left C/3 in the buffers, so the empty stock record below shows that this
        // pick cleared it.
        list->home();  // Ana, without stock
        ASSERT_TRUE(list->select());
        EXPECT_EQ(prod().record().text(u"CODE"), QStringLiteral("A"));
        EXPECT_EQ(stock().record().text(u"CODE"), QString());
        EXPECT_EQ(stock().record().decimal(u"QTY"), Decimal());
    }
}

}  // namespace test_joinedlist
