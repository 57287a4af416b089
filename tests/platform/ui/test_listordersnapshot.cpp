// A list of a large file sorted by a column that no index holds takes the order once and
// pages through it by place: another station's deleted row is passed over, its new row
// shows after a refresh, the highlighted row keeps its place when the order is taken
// again, and a change of this program's windows takes it again by itself. The size from
// which a list does so is lowered for these small files. Runs on both stores (the pg.*
// twin).

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <tuple>

#include "listfixture.h"
#include "support/forwardingstore.h"

namespace test_listordersnapshot {

using namespace listtest;

// The columns sorted without an index: the group's value, and the group's leader read
// from the groups' file.
struct SortedColumn {
    const char* name;
    int column;
};
const SortedColumn kSortedColumns[] = {{"by the group's value", 2}, {"by the group's leader", 3}};

// Counts the rows that the list reads by id: whole, or a few of their columns.
struct ReadsById {
    std::int64_t wholeRows = 0;
    int columnReads = 0;
    std::set<std::vector<int>> columnsAsked;
};

class CountingReads final : public testsupport::ForwardingStore {
public:
    CountingReads(std::unique_ptr<data::StoreConnection> inner, ReadsById& reads)
        : ForwardingStore(std::move(inner)), reads_(reads)
    {
    }
    bool readRows(int table, const std::vector<std::int64_t>& ids, std::vector<data::Row>& out) override
    {
        reads_.wholeRows += std::int64_t(ids.size());
        return inner().readRows(table, ids, out);
    }
    bool readRowColumns(int table, const std::vector<std::int64_t>& ids, const std::vector<int>& columns,
                        std::vector<data::Row>& out) override
    {
        ++reads_.columnReads;
        reads_.columnsAsked.insert(columns);
        return inner().readRowColumns(table, ids, columns, out);
    }
    bool seekIds(int table, const data::SeekRequest& request, std::vector<std::int64_t>& out) override
    {
        return inner().seekIds(table, request, out);
    }

private:
    ReadsById& reads_;
};

class ListOrderSnapshotTest : public ListTest {
protected:
    ListOrderSnapshotTest() : previousFrom_(ListController::setOrderSnapshotFrom(0))
    {
        decl_.columns[2].sortsByValue = true;
        decl_.columns.push_back(column(QStringLiteral("VODJA"), {}, QStringLiteral("@n2"), 2)
                                    .sortedByRelated({QStringLiteral("GROUPS"),
                                                      QStringLiteral("GRP:GRPKEY"),
                                                      {QStringLiteral("NAM:GRP")},
                                                      QStringLiteral("GRP:LEADER")}));
        decl_.columns.push_back(
            column(QStringLiteral("IME"), QStringLiteral("NAM:NAME"), QStringLiteral("@s30"), 30).sortedByValue());
    }
    ~ListOrderSnapshotTest() override { ListController::setOrderSnapshotFrom(previousFrom_); }

    // 23 names in groups 1..4 (many ties), added in no particular order; group g is led by
    // leader 5 - g, so the leader's order is the groups' order reversed.
    void addTied()
    {
        data::DataContext other(env_);
        data::FileAccess& groups = *other.file(u"GROUPS");
        ASSERT_EQ(groups.open(), Status::Ok);
        for (int g = 1; g <= 4; ++g) {
            groups.record().clear();
            groups.record().setInteger(u"GRP", g);
            groups.record().setInteger(u"LEADER", 5 - g);
            ASSERT_EQ(groups.add(), Status::Ok);
        }
        std::vector<std::tuple<int, QString, int>> records;
        for (int i = 1; i <= 23; ++i)
            records.emplace_back(i, QStringLiteral("N%1").arg(i, 2, 10, QChar(u'0')), 1 + (i * 5) % 4);
        add(records);
    }

    // Another program on the folder: what it writes posts no change notice here.
    struct OtherStation {
        data::DataEnvironment environment;
        data::DataContext context{environment};
        data::FileAccess& names = *context.file(u"NAMES");
    };
    std::unique_ptr<OtherStation> otherStation()
    {
        auto other = std::unique_ptr<OtherStation>(new OtherStation{
            {dictionary_, [this](const data::FileDef& d) { return resolve(d); }, testsupport::testStoreFactory()}});
        EXPECT_EQ(other->names.open(), Status::Ok);
        return other;
    }

    // The row ids of the names in the column's order (then row ids), or descending.
    std::vector<std::int64_t> expected(int column, bool ascending)
    {
        std::vector<std::pair<std::int64_t, std::int64_t>> rows;
        data::DataContext reader(env_);
        data::FileAccess& f = *reader.file(u"NAMES");
        EXPECT_EQ(f.open(), Status::Ok);
        EXPECT_EQ(f.setToStart(u"NAM:CODEKEY"), Status::Ok);
        while (f.next() == Status::Ok) {
            const std::int64_t group = f.record().integer(u"GRP");
            rows.emplace_back(column == 2 ? group : 5 - group, f.rowId());
        }
        std::sort(rows.begin(), rows.end());
        if (!ascending)
            std::reverse(rows.begin(), rows.end());
        std::vector<std::int64_t> ids;
        for (const auto& [value, id] : rows)
            ids.push_back(id);
        return ids;
    }

    static std::vector<std::int64_t> pageIds(const ListController& list)
    {
        std::vector<std::int64_t> ids;
        for (int r = 0; r < list.rowCount(); ++r)
            ids.push_back(list.rowId(r));
        return ids;
    }

    static std::int64_t rowIdOf(const ListController& list, int row) { return list.rowId(row); }

    std::unique_ptr<ListController> sortedList(int column, bool ascending)
    {
        auto list = openList();
        EXPECT_TRUE(list->sortByColumn(column));
        if (!ascending) {
            EXPECT_TRUE(list->sortByColumn(column));
        }
        EXPECT_EQ(list->ascending(), ascending);
        list->home();
        return list;
    }

    std::int64_t previousFrom_;
};

TEST_F(ListOrderSnapshotTest, AnotherStationsDeletedRowIsPassedOverAndItsNewRowShowsAfterARefresh)
{
    addTied();
    int code = 100;  // each pass adds a name of its own
    for (const SortedColumn& sorted : kSortedColumns) {
        for (const bool ascending : {true, false}) {
            SCOPED_TRACE(std::string(sorted.name) + (ascending ? ", ascending" : ", descending"));
            const std::vector<std::int64_t> before = expected(sorted.column, ascending);
            auto list = sortedList(sorted.column, ascending);
            list->pageDown();
            ASSERT_EQ(pageIds(*list), std::vector<std::int64_t>(before.begin() + 5, before.begin() + 10));

            // Meanwhile another station deletes a row of the next page and adds one in
            // group 2 (among the rows of the order's middle).
            auto other = otherStation();
            other->names.record().clear();
            ASSERT_EQ(other->names.getRow(before[12]), Status::Ok);
            ASSERT_EQ(other->names.erase(), Status::Ok);
            other->names.record().clear();
            other->names.record().setInteger(u"CODE", code);
            other->names.record().setText(u"NAME", QStringLiteral("N%1").arg(code));
            other->names.record().setInteger(u"GRP", 2);
            ASSERT_EQ(other->names.add(), Status::Ok);
            const std::int64_t added = other->names.rowId();

            // The pages pass over the deleted row across their edges both ways; the new
            // row is not in the order taken before it came.
            std::vector<std::int64_t> kept = before;
            kept.erase(kept.begin() + 12);
            list->pageDown();
            EXPECT_EQ(pageIds(*list), std::vector<std::int64_t>(kept.begin() + 10, kept.begin() + 15));
            list->pageUp();
            EXPECT_EQ(pageIds(*list), std::vector<std::int64_t>(kept.begin() + 5, kept.begin() + 10));
            list->down();
            list->down();
            list->down();
            list->down();
            list->down();
            EXPECT_EQ(list->rowId(list->highlighted()), kept[10]);
            for (const auto& pass : pageThrough(*list, rowIdOf))
                EXPECT_EQ(pass, kept);

            // A refresh takes the order again: the new row is in its place and the
            // highlighted row stays highlighted.
            list->home();
            list->pageDown();
            list->pageDown();
            list->highlight(1);
            const std::int64_t highlighted = list->rowId(1);
            list->refresh();
            EXPECT_EQ(list->rowId(list->highlighted()), highlighted);
            const std::vector<std::int64_t> after = expected(sorted.column, ascending);
            ASSERT_NE(std::ranges::find(after, added), after.end());
            for (const auto& pass : pageThrough(*list, rowIdOf))
                EXPECT_EQ(pass, after);
            ++code;
        }
    }
}

TEST_F(ListOrderSnapshotTest, TakingTheOrderShowsBusyAChangeOfThisProgramTakesItAgainAndASmallFileReadsTheStore)
{
    addTied();
    for (const SortedColumn& sorted : kSortedColumns) {
        SCOPED_TRACE(sorted.name);
        auto list = openList();
        std::vector<bool> busy;
        list->ordering = [&busy](bool on) { busy.push_back(on); };
        ASSERT_TRUE(list->sortByColumn(sorted.column));
        EXPECT_EQ(busy, (std::vector<bool>{true, false}));  // the view shows it is busy while the order is taken
        list->end();
        // Another window of this program adds a name of the last group in the order: the
        // next read takes the order again and shows it.
        add({{50 + sorted.column, QStringLiteral("N50"), sorted.column == 2 ? 4 : 1}});
        EXPECT_TRUE(list->stale());
        EXPECT_TRUE(list->followChanges());
        EXPECT_EQ(pageIds(*list).back(), expected(sorted.column, true).back());
        list.reset();

        // A file smaller than the size from which the order is taken once reads its pages
        // from the store: another station's new row shows without a refresh.
        ListController::setOrderSnapshotFrom(1000);
        list = sortedList(sorted.column, true);
        list->end();
        auto other = otherStation();
        other->names.record().clear();
        other->names.record().setInteger(u"CODE", 60 + sorted.column);
        other->names.record().setText(u"NAME", QStringLiteral("N60"));
        other->names.record().setInteger(u"GRP", sorted.column == 2 ? 4 : 1);
        ASSERT_EQ(other->names.add(), Status::Ok);
        list->end();
        EXPECT_EQ(list->rowId(list->rowCount() - 1), other->names.rowId());
        ListController::setOrderSnapshotFrom(0);
        list.reset();
    }
}

// On an order taken once typing finds the same row as the store finds from the typed value,
// in either direction of the order, for a number and for a text of the list's own file: the
// first row at or past it, ties in row order, before the first value and past the last.
TEST_F(ListOrderSnapshotTest, TypingFindsTheSameRowOnTheOrderTakenOnceAsTheStoreFinds)
{
    addTied();
    add({{40, QStringLiteral("ščit"), 2}, {41, QStringLiteral("Šola"), 3}, {42, QStringLiteral("n07"), 1}});
    struct Case {
        int column;
        std::vector<QString> typed;
    };
    const Case cases[] = {
        {2, {QString(), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
             QStringLiteral("4"), QStringLiteral("5")}},
        {4, {QString(), QStringLiteral("N"), QStringLiteral("n"), QStringLiteral("N07"), QStringLiteral("N1"),
             QStringLiteral("n2"), QStringLiteral("N23"), QStringLiteral("N3"), QStringLiteral("S"),
             QStringLiteral("š"), QStringLiteral("Šola"), QStringLiteral("A"), QStringLiteral("ž")}},
    };
    using Shown = std::pair<std::int64_t, std::vector<std::int64_t>>;
    auto shownAfter = [](ListController& list, const QString& text) {
        EXPECT_TRUE(list.locateText(text));
        return Shown{list.highlighted() < 0 ? 0 : list.rowId(list.highlighted()), pageIds(list)};
    };
    for (const Case& c : cases) {
        std::map<std::pair<bool, QString>, Shown> fromStore;
        ListController::setOrderSnapshotFrom(1000000);
        {
            auto list = openList();
            for (const bool ascending : {true, false}) {
                ASSERT_TRUE(list->sortByColumn(c.column));
                ASSERT_EQ(list->ascending(), ascending);
                for (const QString& text : c.typed)
                    fromStore[{ascending, text}] = shownAfter(*list, text);
            }
        }
        ListController::setOrderSnapshotFrom(0);
        auto list = openList();
        for (const bool ascending : {true, false}) {
            ASSERT_TRUE(list->sortByColumn(c.column));
            ASSERT_EQ(list->ascending(), ascending);
            for (const QString& text : c.typed) {
                SCOPED_TRACE(testing::Message() << "column " << c.column << ", " << text.toStdString()
                                                << (ascending ? " ascending" : " descending"));
                EXPECT_EQ(shownAfter(*list, text), (fromStore[{ascending, text}]));
            }
        }
    }
}

// Typing on an order taken once reads the sorted field alone of the rows at the places
// that the search looks at, each place once while the order stands: taking the text back
// and typing it again read none of them, and no more whole rows than the pages need.
TEST_F(ListOrderSnapshotTest, TypingReadsTheSortedFieldAloneAndEachPlaceOnce)
{
    addNumbered(300);
    ReadsById reads;
    data::DataEnvironment counting(dictionary_, [this](const data::FileDef& d) { return resolve(d); },
                                   [this, &reads](data::FileError* error) -> std::unique_ptr<data::StoreConnection> {
                                       auto inner = env_.connect(error);
                                       if (!inner)
                                           return nullptr;
                                       return std::make_unique<CountingReads>(std::move(inner), reads);
                                   });
    WindowContext ctx(counting, QStringLiteral("BrowseNAMES"));
    ListController list(ctx, decl_);
    list.setPageSize(5);
    ASSERT_TRUE(list.open());
    ASSERT_TRUE(list.sortByColumn(4));
    const int name = names().record().slotOf(u"NAME");
    const QString typed = QStringLiteral("N0123");
    const auto typeIt = [&] {
        reads = {};
        for (const QChar c : typed)
            EXPECT_TRUE(list.locatorKey(c));
        EXPECT_EQ(current(list), typed);
        return reads;
    };
    const ReadsById first = typeIt();
    EXPECT_GT(first.columnReads, 0);
    EXPECT_EQ(first.columnsAsked, (std::set<std::vector<int>>{{name}}));

    reads = {};
    for (qsizetype i = 0; i < typed.size(); ++i)
        EXPECT_TRUE(list.locatorBackspace());
    EXPECT_EQ(reads.columnReads, 0);
    const ReadsById again = typeIt();
    EXPECT_EQ(again.columnReads, 0);
    EXPECT_EQ(first.wholeRows, again.wholeRows);
    EXPECT_LE(again.wholeRows, 2 * 5 * typed.size());  // two pages a key at the most
}

// Where the view runs the list's long reads off the window's thread, the order is taken
// there, once for each click, and the pages follow it as when it is taken here.
TEST_F(ListOrderSnapshotTest, TheOrderIsTakenThroughTheViewsLongReadOnAnotherThread)
{
    addTied();
    for (const SortedColumn& sorted : kSortedColumns) {
        SCOPED_TRACE(sorted.name);
        auto list = openList();
        int runs = 0;
        bool elsewhere = true;
        list->runLong = [&](const std::function<void()>& work) {
            ++runs;
            std::thread::id ranOn;
            std::thread worker([&] {
                work();
                ranOn = std::this_thread::get_id();
            });
            worker.join();
            elsewhere = elsewhere && ranOn != std::this_thread::get_id();
        };
        for (const bool ascending : {true, false}) {
            ASSERT_TRUE(list->sortByColumn(sorted.column));
            ASSERT_EQ(list->ascending(), ascending);
            for (const auto& pass : pageThrough(*list, rowIdOf))
                EXPECT_EQ(pass, expected(sorted.column, ascending));
        }
        EXPECT_EQ(runs, 2);
        EXPECT_TRUE(elsewhere);
    }
}

}  // namespace test_listordersnapshot
