// A list over a view sorted by a heading whose column shows a field of the joined file (a
// product's stock in each warehouse) or of a lookup (the unit's name): the store orders the
// view's rows by that field (a row without the record as by a blank value), then by the
// list's row ids and the joined row ids, and the list pages through that order as through
// a key. Runs on both stores (the pg.* twin).

#include <algorithm>
#include <map>
#include <tuple>

#include "listfixture.h"
#include "platform/core/text.h"

namespace test_listjoinedsort {

using namespace listtest;

// PROD: products with a unit; STOCK: a product's stock in each warehouse (none, one or
// several); UNITS: the units, keyed by code and by name (its sort key kept for that key).
const std::vector<data::FileDef>& productFiles()
{
    using namespace dictionary::build;
    static const std::vector<data::FileDef> files = {
        {
            .label = "PROD",
            .prefix = "PROD",
            .defaultName = "PROD.TPS",
            .version = 1,
            .fields = {u32("CODE"), text("NAME", 20), u16("UNIT")},
            .keys = {key("PROD:CODEKEY", " PO ŠIFRI", Kind::Primary, {{"CODE"}})},
        },
        {
            .label = "STOCK",
            .prefix = "STOCK",
            .defaultName = "STOCK.TPS",
            .version = 1,
            .fields = {u32("CODE"), u16("WH"), dec("QTY", 9, 3)},
            .keys = {key("STOCK:KEY", " PO ŠIFRI", Kind::Unique, {{"CODE"}, {"WH"}})},
        },
        {
            .label = "UNITS",
            .prefix = "UNITS",
            .defaultName = "UNITS.TPS",
            .version = 1,
            .fields = {u16("UNIT"), text("NAME", 10)},
            .keys = {key("UNITS:KEY", " PO ŠIFRI", Kind::Primary, {{"UNIT"}}),
                     key("UNITS:NAMEKEY", " PO NAZIVU", Kind::Duplicates, {{"NAME"}})},
        },
    };
    return files;
}

// A row of the view: the product's row id and its stock record's (0: none).
using RowIds = std::pair<std::int64_t, std::int64_t>;

enum Column { Name, Quantity, Warehouse, Unit, UnitCode };

class ListJoinedSortTest : public testsupport::DataFolderTest {
protected:
    ListJoinedSortTest() : DataFolderTest(productFiles()), ctx_(env_, QStringLiteral("BrowsePROD"))
    {
        decl_.procedure = QStringLiteral("BrowsePROD");
        decl_.file = QStringLiteral("PROD");
        decl_.sortOrders = {{QStringLiteral("ŠIFRA"), QStringLiteral("PROD:CODEKEY"), LocatorKind::None, {}}};
        decl_.join = ListJoin{QStringLiteral("STOCK"), QStringLiteral("STOCK:KEY"), {QStringLiteral("PROD:CODE")}};
        decl_.lookups = {{QStringLiteral("UNITS"), QStringLiteral("UNITS:KEY"), {QStringLiteral("PROD:UNIT")}}};
        decl_.sortsColumnsByValue = true;
        decl_.columns = {
            column(QStringLiteral("Naziv"), QStringLiteral("PROD:NAME"), QStringLiteral("@s20"), 20),
            column(QStringLiteral("Zaloga"), QStringLiteral("STOCK:QTY"), QStringLiteral("@n-12`3B"), 12),
            column(QStringLiteral("Skl."), QStringLiteral("STOCK:WH"), QStringLiteral("@n3B"), 3),
            column(QStringLiteral("EM"), QStringLiteral("UNITS:NAME"), QStringLiteral("@s10"), 10).sortedByLookup(),
            column(QStringLiteral("Š. EM"), QStringLiteral("PROD:UNIT"), QStringLiteral("@n2"), 2),
        };
    }

    // Units apart by case and by Slovenian letters, two of one name, unit 9 missing; 14
    // products of them with no stock, one or three warehouses, quantities tying within and
    // across products, added in no particular order.
    void addProducts()
    {
        data::DataContext other(env_);
        data::FileAccess& u = *other.file(u"UNITS");
        ASSERT_EQ(u.open(), Status::Ok);
        const std::vector<std::pair<int, QString>> units{{1, QStringLiteral("kos")},  {2, QStringLiteral("Čas")},
                                                         {3, QStringLiteral("cm")},   {4, QStringLiteral("kos")},
                                                         {5, QStringLiteral("žica")}, {6, QString()}};
        for (const auto& [code, name] : units) {
            u.record().clear();
            u.record().setInteger(u"UNIT", code);
            u.record().setText(u"NAME", name);
            ASSERT_EQ(u.add(), Status::Ok);
            units_[code] = name;
        }
        data::FileAccess& p = *other.file(u"PROD");
        data::FileAccess& s = *other.file(u"STOCK");
        ASSERT_EQ(p.open(), Status::Ok);
        ASSERT_EQ(s.open(), Status::Ok);
        for (int i = 1; i <= 14; ++i) {
            const int code = (i * 5) % 14 + 1;
            p.record().clear();
            p.record().setInteger(u"CODE", code);
            p.record().setText(u"NAME", QStringLiteral("Izdelek %1").arg(code));
            p.record().setInteger(u"UNIT", (i * 3) % 10);  // 0..9: 0, 7, 8 and 9 are no unit
            ASSERT_EQ(p.add(), Status::Ok);
            const int warehouses = i % 3 == 0 ? 0 : i % 3 == 1 ? 1 : 3;
            for (int w = warehouses; w >= 1; --w) {
                s.record().clear();
                s.record().setInteger(u"CODE", code);
                s.record().setInteger(u"WH", (w * 4 + i) % 5 + 1);
                s.record().setDecimal(u"QTY", *Decimal::parse(QString::number((i * w) % 4 - 1).toStdString()));
                ASSERT_EQ(s.add(), Status::Ok);
            }
        }
        EXPECT_EQ(s.close(), Status::Ok);
        EXPECT_EQ(p.close(), Status::Ok);
        EXPECT_EQ(u.close(), Status::Ok);
    }

    // The view's rows by (the column's value, product's row id, stock's row id), a row
    // without the record as by a blank value; or the other way round. `inStock`: only the
    // rows of a stock above zero.
    std::vector<RowIds> expected(Column column, bool ascending, bool inStock = false)
    {
        std::vector<std::tuple<Decimal, QByteArray, std::int64_t, std::int64_t>> rows;
        data::DataContext other(env_);
        data::FileAccess& p = *other.file(u"PROD");
        data::FileAccess& s = *other.file(u"STOCK");
        EXPECT_EQ(p.open(), Status::Ok);
        EXPECT_EQ(s.open(), Status::Ok);
        std::map<std::int64_t, std::vector<std::tuple<std::int64_t, Decimal, std::int64_t>>> stocks;
        EXPECT_EQ(s.setToStart(u"STOCK:KEY"), Status::Ok);
        while (s.next() == Status::Ok)
            stocks[s.record().integer(u"CODE")].emplace_back(s.rowId(), s.record().decimal(u"QTY"),
                                                             s.record().integer(u"WH"));
        EXPECT_EQ(p.setToStart(u"PROD:CODEKEY"), Status::Ok);
        while (p.next() == Status::Ok) {
            const auto unit = units_.find(int(p.record().integer(u"UNIT")));
            const QByteArray unitKey = sortKeySlovenianNoCase(unit == units_.end() ? QString() : unit->second);
            auto add = [&](std::int64_t stockId, Decimal qty, std::int64_t wh) {
                if (inStock && !(qty > Decimal()))
                    return;
                const Decimal value = column == Quantity    ? qty
                                      : column == Warehouse ? Decimal(static_cast<long long>(wh))
                                                            : Decimal();
                rows.emplace_back(value, column == Unit ? unitKey : QByteArray(), p.rowId(), stockId);
            };
            const auto found = stocks.find(p.record().integer(u"CODE"));
            if (found == stocks.end())
                add(0, Decimal(), 0);
            else
                for (const auto& [id, qty, wh] : found->second)
                    add(id, qty, wh);
        }
        EXPECT_EQ(s.close(), Status::Ok);
        EXPECT_EQ(p.close(), Status::Ok);
        std::sort(rows.begin(), rows.end());
        if (!ascending)
            std::reverse(rows.begin(), rows.end());
        std::vector<RowIds> ids;
        for (const auto& [value, text, product, stock] : rows)
            ids.emplace_back(product, stock);
        return ids;
    }

    std::unique_ptr<ListController> openList()
    {
        auto list = std::make_unique<ListController>(ctx_, decl_);
        list->setPageSize(4);
        EXPECT_TRUE(list->open());
        return list;
    }

    static RowIds rowIds(const ListController& list, int row) { return {list.rowId(row), list.joinedRowId(row)}; }

    static std::vector<std::vector<RowIds>> pageThrough(ListController& list)
    {
        return listtest::pageThrough(list, &rowIds);
    }

    // From Home, Down one row at a time over the page edges: the rows highlighted.
    static std::vector<RowIds> stepDown(ListController& list, std::size_t rows)
    {
        list.home();
        std::vector<RowIds> stepped{rowIds(list, 0)};
        for (std::size_t i = 1; i < rows; ++i) {
            list.down();
            stepped.push_back(rowIds(list, list.highlighted()));
        }
        return stepped;
    }

    WindowContext ctx_;
    ListDeclaration decl_;
    std::map<int, QString> units_;
};

TEST_F(ListJoinedSortTest, PagesByAJoinedOrLookedUpFieldBothWaysFromEitherEndWithoutARowTwiceOrMissing)
{
    addProducts();
    auto list = openList();
    for (const Column column : {Quantity, Warehouse, Unit}) {
        ASSERT_TRUE(list->columnSorts(column)) << column;
        for (const bool ascending : {true, false}) {
            SCOPED_TRACE(testing::Message() << "column " << column << (ascending ? " ascending" : " descending"));
            ASSERT_TRUE(list->sortByColumn(column));
            ASSERT_EQ(list->ascending(), ascending);
            const std::vector<RowIds> want = expected(column, ascending);
            ASSERT_EQ(want.size(), 4u + 5 + 5 * 3);  // products without stock, in one, in three
            for (const auto& seen : pageThrough(*list))
                EXPECT_EQ(seen, want);
            // Down and Up step over the page's edges one row at a time.
            EXPECT_EQ(stepDown(*list, want.size()), want);
            for (std::size_t i = want.size() - 1; i-- > 0;) {
                list->up();
                EXPECT_EQ(rowIds(*list, list->highlighted()), want[i]);
            }
        }
    }
    list->close();
}

TEST_F(ListJoinedSortTest, AClickKeepsTheRowConditionsHoldAndTypingLocatesTheUnitsName)
{
    addProducts();
    auto list = openList();
    list->pageDown();
    list->down();
    const RowIds highlighted = rowIds(*list, list->highlighted());
    for (const Column column : {Quantity, Unit, Warehouse}) {
        ASSERT_TRUE(list->sortByColumn(column));
        EXPECT_EQ(rowIds(*list, list->highlighted()), highlighted) << column;
    }
    // The store's conditions hold in the joined order: stock above zero only.
    ASSERT_TRUE(list->setConditions({{QStringLiteral("STOCK:QTY"), data::ConditionOp::Greater, Decimal()}}));
    ASSERT_TRUE(list->sortByColumn(Unit));
    const std::vector<RowIds> want = expected(Unit, true, true);
    ASSERT_GT(want.size(), 4u);
    for (const auto& seen : pageThrough(*list))
        EXPECT_EQ(seen, want);
    ASSERT_TRUE(list->setConditions({}));
    // Typed letters find the first row whose unit's name is at or after them; a number
    // column is not located by typing.
    ASSERT_TRUE(list->ascending());
    EXPECT_TRUE(list->locatorKey(u'k'));
    EXPECT_EQ(list->cellText(list->highlighted(), Unit).trimmed(), QStringLiteral("kos"));
    list->up();
    EXPECT_NE(list->cellText(list->highlighted(), Unit).trimmed(), QStringLiteral("kos"));
    ASSERT_TRUE(list->sortByColumn(Warehouse));
    EXPECT_FALSE(list->locatorKey(u'1'));
    list->close();
}

// A list over a view sorted by a column of its own file that no index holds takes the
// view's order once, as a list of a large file does: it pages through the rows as the store
// reads them, in either direction, passes over a joined row another station deleted
// meanwhile, and a refresh keeps the highlighted record with its joined record.
TEST_F(ListJoinedSortTest, AnOwnColumnTakesTheViewsOrderOnceAndARefreshKeepsTheRowWithItsJoinedRow)
{
    addProducts();
    std::map<std::int64_t, std::int64_t> unitOf;  // by the product's row id
    std::map<std::int64_t, int> stockRows;        // a product's rows in the view
    {
        data::DataContext reader(env_);
        data::FileAccess& p = *reader.file(u"PROD");
        ASSERT_EQ(p.open(), Status::Ok);
        ASSERT_EQ(p.setToStart(u"PROD:CODEKEY"), Status::Ok);
        while (p.next() == Status::Ok)
            unitOf[p.rowId()] = p.record().integer(u"UNIT");
    }
    // The store's own order of the view, read page by page as a small file's list reads it.
    const std::int64_t previousFrom = ListController::setOrderSnapshotFrom(1000000);
    std::map<bool, std::vector<RowIds>> fromStore;
    {
        auto list = openList();
        for (const bool ascending : {true, false}) {
            ASSERT_TRUE(list->sortByColumn(UnitCode));
            ASSERT_EQ(list->ascending(), ascending);
            fromStore[ascending] = pageThrough(*list).front();
        }
        list->close();
    }
    ListController::setOrderSnapshotFrom(0);
    for (const bool ascending : {true, false}) {
        const std::vector<RowIds>& want = fromStore[ascending];
        ASSERT_EQ(want.size(), 4u + 5 + 5 * 3);
        for (std::size_t i = 1; i < want.size(); ++i)
            EXPECT_TRUE(ascending ? unitOf[want[i - 1].first] <= unitOf[want[i].first]
                                  : unitOf[want[i - 1].first] >= unitOf[want[i].first]);
    }
    for (const auto& [product, stock] : fromStore[true])
        ++stockRows[product];

    auto list = openList();
    int taken = 0;
    list->ordering = [&taken](bool on) { taken += on ? 1 : 0; };
    for (const bool ascending : {true, false}) {
        SCOPED_TRACE(ascending ? "ascending" : "descending");
        ASSERT_TRUE(list->sortByColumn(UnitCode));
        ASSERT_EQ(list->ascending(), ascending);
        const std::vector<RowIds>& want = fromStore[ascending];
        for (const auto& seen : pageThrough(*list))
            EXPECT_EQ(seen, want);
        EXPECT_EQ(stepDown(*list, want.size()), want);
    }
    EXPECT_EQ(taken, 2);  // once for each click, none for a page

    // Another station deletes the stock row of a product with three, just past the page's
    // edge; the pages pass over it. The highlight stands on the next row of that product.
    const std::vector<RowIds>& want = fromStore[false];
    std::size_t gone = 0;
    while (gone + 1 < want.size() &&
           (gone < 4 || stockRows[want[gone].first] != 3 || want[gone + 1].first != want[gone].first))
        ++gone;
    ASSERT_LT(gone + 1, want.size());
    {
        data::DataEnvironment environment{dictionary_, [this](const data::FileDef& d) { return resolve(d); },
                                          testsupport::testStoreFactory()};
        data::DataContext other(environment);
        data::FileAccess& s = *other.file(u"STOCK");
        ASSERT_EQ(s.open(), Status::Ok);
        ASSERT_EQ(s.getRow(want[gone].second), Status::Ok);
        ASSERT_EQ(s.erase(), Status::Ok);
    }
    std::vector<RowIds> kept = want;
    kept.erase(kept.begin() + std::ptrdiff_t(gone));
    list->home();
    for (std::size_t i = 0; i < gone; ++i)
        list->down();
    ASSERT_EQ(rowIds(*list, list->highlighted()), kept[gone]);
    list->up();
    EXPECT_EQ(rowIds(*list, list->highlighted()), kept[gone - 1]);
    list->down();
    const RowIds highlighted = rowIds(*list, list->highlighted());
    list->refresh();
    EXPECT_EQ(rowIds(*list, list->highlighted()), highlighted);
    EXPECT_EQ(taken, 3);
    for (const auto& seen : pageThrough(*list))
        EXPECT_EQ(seen, kept);
    list->close();
    ListController::setOrderSnapshotFrom(previousFrom);
}

// A looked-up field sorts only where the column asks for it, through a key that finds one
// record at the most; the list's own text without a kept order does not sort here either.
TEST_F(ListJoinedSortTest, ALookupSortsOnlyWhenAskedAndThroughAUniqueKey)
{
    decl_.columns[Unit].sortsByLookup = false;
    {
        auto list = openList();
        EXPECT_FALSE(list->columnSorts(Unit));
        EXPECT_TRUE(list->columnSorts(Quantity));
        list->close();
    }
    decl_.columns[Unit].sortsByLookup = true;
    decl_.lookups[0].key = QStringLiteral("UNITS:NAMEKEY");
    auto list = openList();
    EXPECT_FALSE(list->columnSorts(Unit));
    list->close();
}

}  // namespace test_listjoinedsort
