// A list sorted by a heading whose column no key holds: the store orders the rows by the
// column's value, then by their row ids, and the list pages through that order as it
// pages through a key. Runs on both stores (the pg.* twin).

#include <set>

#include "listfixture.h"
#include "platform/data/layout.h"

namespace test_listsort {

using namespace listtest;

class ListValueSortTest : public ListTest {
protected:
    ListValueSortTest()
    {
        // The group column sorts by its value; a copy of the name column sorts by the
        // value of the name (not through the name's key).
        decl_.columns[2].sortsByValue = true;
        decl_.columns.push_back(
            column(QStringLiteral("NAZIV (vrednost)"), QStringLiteral("NAM:NAME"), QStringLiteral("@s30"), 30)
                .sortedByValue());
    }

    // 23 names in groups 1..4 (many ties on the group), added in no particular order.
    void addTied()
    {
        std::vector<std::tuple<int, QString, int>> records;
        for (int i = 1; i <= 23; ++i)
            records.emplace_back(i, QStringLiteral("N%1").arg((i * 7) % 23, 2, 10, QChar(u'0')), 1 + (i * 5) % 4);
        add(records);
    }

    // Every row of the list by paging from its start to its end, then back again: the
    // row ids in the list's order, forward and (reversed) backward.
    static std::pair<std::vector<std::int64_t>, std::vector<std::int64_t>> pageThrough(ListController& list)
    {
        std::vector<std::int64_t> forward, backward;
        list.home();
        for (int r = 0; r < list.rowCount(); ++r)
            forward.push_back(list.rowId(r));
        for (int guard = 0; guard < 100; ++guard) {
            const std::int64_t lastBefore = list.rowId(list.rowCount() - 1);
            list.pageDown();
            // The rows the page brought below the last page's last row; none at the end.
            int r = list.rowCount() - 1;
            while (r >= 0 && list.rowId(r) != lastBefore)
                --r;
            if (r == list.rowCount() - 1)
                break;
            for (++r; r < list.rowCount(); ++r)
                forward.push_back(list.rowId(r));
        }
        for (int r = list.rowCount(); r-- > 0;)
            backward.push_back(list.rowId(r));
        for (int guard = 0; guard < 100; ++guard) {
            const std::int64_t firstBefore = list.rowId(0);
            list.pageUp();
            int r = 0;
            while (r < list.rowCount() && list.rowId(r) != firstBefore)
                ++r;
            if (r == 0)
                break;
            for (--r; r >= 0; --r)
                backward.push_back(list.rowId(r));
        }
        std::reverse(backward.begin(), backward.end());
        return {forward, backward};
    }

    // The row ids of the file in the order of (group, row id), or descending.
    std::vector<std::int64_t> expectedByGroup(bool ascending)
    {
        std::vector<std::tuple<std::int64_t, std::int64_t>> rows;
        data::FileAccess& f = names();
        EXPECT_EQ(f.setToStart(u"NAM:CODEKEY"), Status::Ok);
        while (f.next() == Status::Ok)
            rows.emplace_back(f.record().integer(u"GRP"), f.rowId());
        std::sort(rows.begin(), rows.end());
        if (!ascending)
            std::reverse(rows.begin(), rows.end());
        std::vector<std::int64_t> ids;
        for (const auto& [group, id] : rows)
            ids.push_back(id);
        return ids;
    }
};

TEST_F(ListValueSortTest, PagesForwardAndBackInTheColumnsOrderWithoutARowTwiceOrMissing)
{
    addTied();
    auto list = openList();
    ASSERT_EQ(names().open(), Status::Ok);
    for (const bool ascending : {true, false}) {
        SCOPED_TRACE(ascending ? "ascending" : "descending");
        ASSERT_TRUE(list->columnSorts(2));
        ASSERT_TRUE(list->sortByColumn(2));
        if (!ascending) {
            ASSERT_TRUE(list->sortByColumn(2));  // the same heading again: descending
        }
        EXPECT_EQ(list->ascending(), ascending);
        const auto [forward, backward] = pageThrough(*list);
        const std::vector<std::int64_t> expected = expectedByGroup(ascending);
        EXPECT_EQ(forward, expected);
        EXPECT_EQ(backward, expected);
        // Ends: End shows the last rows, Home the first ones.
        list->end();
        EXPECT_EQ(list->rowId(list->highlighted()), expected.back());
        list->home();
        EXPECT_EQ(list->rowId(0), expected.front());
        // Down and Up step over the page's edges through the ties one row at a time.
        std::vector<std::int64_t> stepped{list->rowId(0)};
        for (std::size_t i = 1; i < expected.size(); ++i) {
            list->down();
            stepped.push_back(list->rowId(list->highlighted()));
        }
        EXPECT_EQ(stepped, expected);
        for (std::size_t i = expected.size() - 1; i-- > 0;) {
            list->up();
            EXPECT_EQ(list->rowId(list->highlighted()), expected[i]);
        }
        list->sortByColumn(0);  // another heading in between, so the next pass starts ascending
    }
}

TEST_F(ListValueSortTest, AClickKeepsTheHighlightedRecordAndTypingLocatesOnTheColumn)
{
    addTied();
    auto list = openList();
    list->setPageSize(4);
    list->locateText(QStringLiteral("N11"));
    const std::int64_t highlighted = list->rowId(list->highlighted());
    ASSERT_TRUE(list->sortByColumn(2));
    EXPECT_EQ(list->rowId(list->highlighted()), highlighted);
    EXPECT_EQ(names().rowId(), highlighted);  // the buffer follows the highlight
    // Typing goes to the sorted column: the first row of group 3 (in row-id order).
    EXPECT_TRUE(list->locatorKey(u'3'));
    EXPECT_EQ(list->rowRecord(list->highlighted()).integer(u"GRP"), 3);
    list->up();
    EXPECT_EQ(list->rowRecord(list->highlighted()).integer(u"GRP"), 2);
    // Descending: the first row at or below the typed group.
    ASSERT_TRUE(list->sortByColumn(2));
    list->locatorKey(u'2');
    EXPECT_EQ(list->rowRecord(list->highlighted()).integer(u"GRP"), 2);
    list->up();
    EXPECT_EQ(list->rowRecord(list->highlighted()).integer(u"GRP"), 3);
}

TEST_F(ListValueSortTest, ATextSortsByItsValueInTheSlovenianOrder)
{
    add({{1, QStringLiteral("Dom"), 1},
         {2, QStringLiteral("Čebela"), 1},
         {3, QStringLiteral("Cesta"), 1},
         {4, QStringLiteral("cokla"), 1},
         {5, QStringLiteral("Čas"), 1},
         {6, QStringLiteral("Dan"), 1},
         {7, QStringLiteral("Žaba"), 1},
         {8, QStringLiteral("Zebra"), 1},
         {9, QStringLiteral("čas"), 1}});
    auto list = openList();
    list->setPageSize(3);
    ASSERT_TRUE(list->sortByColumn(3));
    list->home();
    std::vector<QString> all = page(*list);
    for (int i = 0; i < 3; ++i) {
        list->pageDown();
        for (const QString& name : page(*list))
            if (std::find(all.begin(), all.end(), name) == all.end())
                all.push_back(name);
    }
    // Case aside, as the name's key orders; "Čas" and "čas" tie and follow their row ids.
    EXPECT_EQ(all, (std::vector<QString>{"Cesta", "cokla", "Čas", "čas", "Čebela", "Dan", "Dom", "Zebra", "Žaba"}));
    list->locatorKey(u'č');
    EXPECT_EQ(current(*list), QStringLiteral("Čas"));
}

TEST_F(ListValueSortTest, TheSortIsKeptWithTheLayoutAndAQueryFollowsTheColumn)
{
    addTied();
    {
        auto list = openList(Request::None, true);
        ASSERT_TRUE(list->sortByColumn(2));
        ASSERT_TRUE(list->sortByColumn(2));
        list->close();
    }
    auto list = openList(Request::None, true);
    EXPECT_EQ(list->sortColumn(), 2);
    EXPECT_FALSE(list->ascending());
    EXPECT_EQ(list->rowRecord(0).integer(u"GRP"), 4);
    list->setQuery(QStringLiteral("=2"));
    ASSERT_FALSE(list->isEmpty());
    std::set<std::int64_t> seen;
    for (int i = 0; i < 10; ++i) {
        for (int r = 0; r < list->rowCount(); ++r) {
            EXPECT_EQ(list->rowRecord(r).integer(u"GRP"), 2);
            seen.insert(list->rowId(r));
        }
        list->pageDown();
    }
    EXPECT_EQ(seen.size(), 6u);  // every row of group 2, once
}

// A decimal of more digits than a whole number holds is kept as text; a click still sorts
// it by its value ("10" after "9", negatives first), through every page.
const std::vector<data::FileDef>& amountFiles()
{
    using namespace dictionary::build;
    static const std::vector<data::FileDef> files = {{
        .label = "AMOUNTS",
        .prefix = "AMT",
        .defaultName = "AMOUNTS.TPS",
        .version = 1,
        .fields = {u32("CODE"), dec("BIG", 21, 6)},
        .keys = {key("AMT:CODEKEY", " PO ŠIFRI", Kind::Primary, {{"CODE"}})},
    }};
    return files;
}

class ListValueSortDecimalTest : public testsupport::DataFolderTest {
protected:
    ListValueSortDecimalTest() : DataFolderTest(amountFiles()), ctx_(env_, QStringLiteral("BrowseAMOUNTS")) {}
    WindowContext ctx_;
};

TEST_F(ListValueSortDecimalTest, ADecimalKeptAsTextSortsByItsValue)
{
    const char* const amounts[] = {
        "9", "10", "-2.5", "123456789012.345678", "0.000001", "10", "-10", "9.999999", "0", "100", "-2.5", "1e0"};
    {
        data::FileAccess& f = *ctx_.data().file(u"AMOUNTS");
        ASSERT_EQ(f.open(), Status::Ok);
        int code = 0;
        for (const char* a : amounts) {
            f.record().clear();
            f.record().setInteger(u"CODE", ++code);
            f.record().setDecimal(u"BIG", *Decimal::parse(std::string(a) == "1e0" ? "1" : a));
            ASSERT_EQ(f.add(), Status::Ok);
        }
        EXPECT_EQ(f.close(), Status::Ok);
    }
    ListDeclaration decl;
    decl.procedure = QStringLiteral("BrowseAMOUNTS");
    decl.file = QStringLiteral("AMOUNTS");
    decl.sortOrders = {{QStringLiteral("ŠIFRA"), QStringLiteral("AMT:CODEKEY"), LocatorKind::None, {}}};
    decl.columns = {
        column(QStringLiteral("ŠIFRA"), QStringLiteral("AMT:CODE"), QStringLiteral("@n4"), 4),
        column(QStringLiteral("ZNESEK"), QStringLiteral("AMT:BIG"), QStringLiteral("@n-22`6"), 22).sortedByValue()};
    ListController list(ctx_, decl);
    list.setPageSize(5);
    ASSERT_TRUE(list.open());
    ASSERT_TRUE(list.sortByColumn(1));
    list.home();
    // Down through every row, past two page edges.
    std::vector<int> codes{int(list.rowRecord(0).integer(u"CODE"))};
    for (int i = 1; i < 12; ++i) {
        list.down();
        codes.push_back(int(list.rowRecord(list.highlighted()).integer(u"CODE")));
    }
    // -10, -2.5 (3 and 11 by id), 0, 0.000001, 1, 9, 9.999999, 10 (2 and 6), 100, the big one.
    EXPECT_EQ(codes, (std::vector<int>{7, 3, 11, 9, 5, 12, 1, 8, 2, 6, 10, 4}));
    list.close();
}

// A remark that no key holds, kept ordered for the lists (FileDef::orderedTexts); the
// same file without it stands for the table an older program made.
const std::vector<data::FileDef>& remarkFiles(bool ordered)
{
    using namespace dictionary::build;
    const auto def = [](bool keepsOrder) {
        data::FileDef d{
            .label = "REMARKS",
            .prefix = "REM",
            .defaultName = "REMARKS.TPS",
            .version = 1,
            .fields = {u32("CODE"), text("REMARK", 20)},
            .keys = {key("REM:CODEKEY", " PO ŠIFRI", Kind::Primary, {{"CODE"}})},
        };
        if (keepsOrder)
            d.orderedTexts = {"REMARK"};
        return d;
    };
    static const std::vector<data::FileDef> plain{def(false)};
    static const std::vector<data::FileDef> kept{def(true)};
    return ordered ? kept : plain;
}

class ListOrderedTextTest : public testsupport::DataFolderTest {
protected:
    ListOrderedTextTest() : DataFolderTest(remarkFiles(false)) {}

    // The remarks by code, the remark's heading sorting by its value.
    static const ListDeclaration& remarksList()
    {
        static const ListDeclaration decl = [] {
            ListDeclaration d;
            d.procedure = QStringLiteral("BrowseREMARKS");
            d.file = QStringLiteral("REMARKS");
            d.sortOrders = {{QStringLiteral("ŠIFRA"), QStringLiteral("REM:CODEKEY"), LocatorKind::None, {}}};
            d.columns = {column(QStringLiteral("ŠIFRA"), QStringLiteral("REM:CODE"), QStringLiteral("@n4"), 4),
                         column(QStringLiteral("OPOMBA"), QStringLiteral("REM:REMARK"), QStringLiteral("@s20"), 20)
                             .sortedByValue()};
            return d;
        }();
        return decl;
    }

    static void add(data::FileAccess& f, int& code, const QStringList& remarks)
    {
        for (const QString& r : remarks) {
            f.record().clear();
            f.record().setInteger(u"CODE", ++code);
            f.record().setText(u"REMARK", r);
            ASSERT_EQ(f.add(), Status::Ok);
        }
    }
};

TEST_F(ListOrderedTextTest, AKeptTextSortsInTheSlovenianOrderAlsoInATableMadeBeforeItWasKept)
{
    int code = 0;
    {
        data::DataContext older(env_);
        data::FileAccess& f = *older.file(u"REMARKS");
        ASSERT_EQ(f.open(), Status::Ok);
        add(f, code, {QStringLiteral("Žaba"), QStringLiteral("cokla"), QStringLiteral("Dom"), QStringLiteral("čas")});
        EXPECT_EQ(f.close(), Status::Ok);
    }
    // The program that keeps the remark ordered, on the same folder: the rows already
    // there get their sort keys, the rows it adds are written with theirs.
    data::Dictionary dictionary(remarkFiles(true));
    data::DataEnvironment env(dictionary, [this](const data::FileDef& d) { return resolve(d); },
                              testsupport::testStoreFactory());
    WindowContext ctx(env, QStringLiteral("BrowseREMARKS"));
    {
        data::FileAccess& f = *ctx.data().file(u"REMARKS");
        ASSERT_EQ(f.open(), Status::Ok) << f.lastError().errorText().toStdString();
        add(f, code, {QStringLiteral("Čebela"), QStringLiteral("Cesta"), QStringLiteral("zebra"), QStringLiteral("dan")});
        EXPECT_EQ(f.close(), Status::Ok);
    }
    ListController list(ctx, remarksList());
    list.setPageSize(3);
    ASSERT_TRUE(list.open());
    ASSERT_TRUE(list.columnSorts(1));
    // The program's letter order "aAbBcCčČ...": letter by letter, a small letter just
    // before its capital ("cokla" before "Cesta", though "ce" < "co" case aside).
    const std::vector<QString> expected{"cokla", "Cesta", "čas", "Čebela", "dan", "Dom", "zebra", "Žaba"};
    for (const bool ascending : {true, false}) {
        SCOPED_TRACE(ascending ? "ascending" : "descending");
        ASSERT_TRUE(list.sortByColumn(1));
        EXPECT_EQ(list.ascending(), ascending);
        list.home();
        std::vector<QString> seen{list.rowRecord(0).text(u"REMARK")};
        for (std::size_t i = 1; i < expected.size(); ++i) {
            list.down();
            seen.push_back(list.rowRecord(list.highlighted()).text(u"REMARK"));
        }
        EXPECT_EQ(seen, ascending ? expected : std::vector<QString>(expected.rbegin(), expected.rend()));
    }
    // Typing locates on the column in the same order: "c" comes to "cokla", "C" to
    // "Cesta", "D" past "dan" to "Dom".
    ASSERT_TRUE(list.sortByColumn(1));
    ASSERT_TRUE(list.ascending());
    for (const auto& [typed, found] : std::vector<std::pair<QString, QString>>{
             {QStringLiteral("c"), QStringLiteral("cokla")}, {QStringLiteral("C"), QStringLiteral("Cesta")},
             {QStringLiteral("d"), QStringLiteral("dan")}, {QStringLiteral("D"), QStringLiteral("Dom")}}) {
        list.locateText(typed);
        EXPECT_EQ(list.rowRecord(list.highlighted()).text(u"REMARK"), found) << typed.toStdString();
    }
    list.close();
}

TEST_F(ListOrderedTextTest, TiesOfAKeptTextPageInRowOrderWithoutARowTwiceOrMissing)
{
    data::Dictionary dictionary(remarkFiles(true));
    data::DataEnvironment env(dictionary, [this](const data::FileDef& d) { return resolve(d); },
                              testsupport::testStoreFactory());
    WindowContext ctx(env, QStringLiteral("BrowseREMARKS"));
    // Each text's place in the program's letter order (small before capital, letter by
    // letter); each text is added three times, and equal texts tie.
    const std::vector<std::pair<QString, int>> texts{
        {QStringLiteral("Šola"), 5}, {QStringLiteral("sin"), 2},  {QStringLiteral("Žaba"), 8},
        {QStringLiteral("cesta"), 0}, {QStringLiteral("šola"), 4}, {QStringLiteral("SIN"), 3},
        {QStringLiteral("Čas"), 1},  {QStringLiteral("zebra"), 7}, {QStringLiteral("ŠOLA"), 6}};
    std::vector<std::pair<int, int>> byPlace;  // (place, code): codes follow the row ids
    {
        data::FileAccess& f = *ctx.data().file(u"REMARKS");
        ASSERT_EQ(f.open(), Status::Ok);
        int code = 0;
        for (int round = 0; round < 3; ++round)
            for (const auto& [text, place] : texts) {
                add(f, code, {text});
                byPlace.emplace_back(place, code);
            }
        EXPECT_EQ(f.close(), Status::Ok);
    }
    std::sort(byPlace.begin(), byPlace.end());
    std::vector<int> expected;
    for (const auto& [place, code] : byPlace)
        expected.push_back(code);
    ListController list(ctx, remarksList());
    list.setPageSize(4);
    ASSERT_TRUE(list.open());
    auto code = [&list](int row) { return int(list.rowRecord(row).integer(u"CODE")); };
    for (const bool ascending : {true, false}) {
        SCOPED_TRACE(ascending ? "ascending" : "descending");
        ASSERT_TRUE(list.sortByColumn(1));
        ASSERT_EQ(list.ascending(), ascending);
        const std::vector<int> order = ascending ? expected : std::vector<int>(expected.rbegin(), expected.rend());
        // Down over the page edges, then Up back; Page Down from the start, Page Up from the end.
        list.home();
        std::vector<int> down{code(list.highlighted())};
        for (std::size_t i = 1; i < order.size(); ++i) {
            list.down();
            down.push_back(code(list.highlighted()));
        }
        EXPECT_EQ(down, order);
        std::vector<int> up{code(list.highlighted())};
        for (std::size_t i = 1; i < order.size(); ++i) {
            list.up();
            up.push_back(code(list.highlighted()));
        }
        EXPECT_EQ(up, std::vector<int>(order.rbegin(), order.rend()));
        list.home();
        std::vector<int> paged;
        for (int guard = 0; guard < 20 && paged.size() < order.size(); ++guard) {
            for (int r = 0; r < list.rowCount(); ++r)
                if (paged.empty() || std::find(paged.begin(), paged.end(), code(r)) == paged.end())
                    paged.push_back(code(r));
            list.pageDown();
        }
        EXPECT_EQ(paged, order);
        list.end();
        EXPECT_EQ(code(list.highlighted()), order.back());
    }
    list.close();
}

// A list that sorts by every heading: a column of its own file's field sorts by the
// field's value without saying so, also one computed from the field it names; a column
// of no field of its own, or one read from another file, does not. A list that does not
// sort so leaves those columns as they are.
class ListEveryHeadingSortTest : public ListTest {};

TEST_F(ListEveryHeadingSortTest, ColumnsOfTheListsOwnFieldsSortByValueOnlyWhereTheListSaysSo)
{
    add({{1, QStringLiteral("Cene"), 3}, {2, QStringLiteral("Ana"), 1}, {3, QStringLiteral("Bor"), 2},
         {4, QStringLiteral("Dan"), 1}});
    decl_.columns.push_back(column(QStringLiteral("SKUPINA (izpis)"), QStringLiteral("NAM:GRP"), {}, 4)
                                .computedBy([](const data::Record& r) { return data::Value{QString::number(r.integer(u"GRP"))}; }));
    decl_.columns.push_back(column(QStringLiteral("DOLŽINA"), {}, QStringLiteral("@n2"), 2)
                                .computedBy([](const data::Record& r) { return data::Value{std::int64_t(r.text(u"NAME").size())}; }));
    decl_.columns.push_back(column(QStringLiteral("VODJA"), QStringLiteral("NAM:GRP"), QStringLiteral("@n2"), 2)
                                .relatedBy([](data::DataContext&, const data::Record& r) { return r.value(u"GRP"); }));
    const std::vector<QString> byGroup{"Ana", "Dan", "Bor", "Cene"};  // ties by row id
    const struct {
        bool everyHeading;
        int column;
        std::vector<QString> sorted;  // empty: the heading does not sort
    } cases[] = {
        {false, 2, {}},       {false, 3, {}},       {true, 2, byGroup}, {true, 3, byGroup},
        {true, 4, {}},        {true, 5, {}},        {true, 1, {"Ana", "Bor", "Cene", "Dan"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.everyHeading << " " << c.column);
        decl_.sortsColumnsByValue = c.everyHeading;
        auto list = openList();
        EXPECT_EQ(list->columnSorts(c.column), !c.sorted.empty());
        EXPECT_EQ(list->sortByColumn(c.column), !c.sorted.empty());
        if (c.sorted.empty())
            continue;
        list->home();
        EXPECT_EQ(page(*list), c.sorted);
    }
}

// Which values the store orders by without a key: numbers and days, texts whose sort key
// a key keeps or that the file keeps ordered, and decimals also where they are kept as
// text; not any other text.
TEST(ListValueOrder, TheLayoutOrdersNumbersAndTextsWithAKeptSortKey)
{
    using namespace dictionary::build;
    const data::FileDef def{
        .label = "T",
        .prefix = "T",
        .defaultName = "T.TPS",
        .version = 1,
        .fields = {u32("CODE"), text("KEPT", 10), text("CASED", 10), text("FREE", 10), dec("BIG", 25, 2),
                   dec("PRICE", 11, 2), date("DAY"), text("REMARK", 40)},
        .keys = {key("T:KEY", "", Kind::Primary, {{"CODE"}}), key("T:KEPT", "", Kind::Duplicates, {{"KEPT"}}),
                 caseSensitive(key("T:CASED", "", Kind::Duplicates, {{"CASED"}}))},
        .orderedTexts = {"REMARK"},
    };
    const data::FileLayout layout(def);
    struct Case {
        const char* field;
        bool orders;
        bool ignoresCase;
    };
    for (const Case& c :
         {Case{"CODE", true, false}, Case{"KEPT", true, true}, Case{"CASED", true, false}, Case{"FREE", false, false},
          Case{"BIG", true, false}, Case{"PRICE", true, false}, Case{"DAY", true, false},
          Case{"REMARK", true, false}}) {
        const int slot = layout.slotOf(QString::fromLatin1(c.field));
        EXPECT_EQ(layout.ordersBy(slot), c.orders) << c.field;
        if (c.orders) {
            EXPECT_EQ(layout.orderIgnoresCase(slot), c.ignoresCase) << c.field;
        }
        const data::KeySlots* order = layout.keySlots(data::columnOrder(slot));
        ASSERT_NE(order, nullptr);
        EXPECT_EQ(order->members, std::vector<int>{slot});
    }
    EXPECT_EQ(layout.keySlots(-1), nullptr);
}

}  // namespace test_listsort
