// A list sorted by a heading whose column shows a value worked out from other records (a
// group's title read from the groups' file, the number of names in the row's group): the
// list reads its rows once, sorts them by that value (texts in the Slovenian order, equal
// values by row id) and pages through that order, both ways, in a file of any size, the
// highlighted row kept. Runs on both stores (the pg.* twin).

#include <algorithm>
#include <any>
#include <map>
#include <tuple>

#include "listfixture.h"

namespace test_listcomputedsort {

using namespace listtest;

// Group g's title and how many names it has; group 5 has no record in GROUPS.
struct Group {
    int grp;
    const char* title;
    int names;
};
const Group kGroups[] = {{1, "Žaba", 7}, {2, "cesta", 3}, {3, "Čebula", 9}, {4, "zebra", 4}, {5, nullptr, 1}};

struct SortedColumn {
    const char* name;
    int column;
    std::vector<int> groups;  // the groups in the column's ascending order
};
const SortedColumn kSortedColumns[] = {
    // An empty title first; c, č, z, ž whatever the case.
    {"by the group's title", 3, {5, 2, 3, 4, 1}},
    {"by the number of names in the group", 4, {5, 2, 4, 1, 3}},
};

class ListComputedSortTest : public ListTest {
protected:
    ListComputedSortTest()
    {
        ListColumn title = column(QStringLiteral("NASLOV"), {}, QStringLiteral("@s20"), 20);
        title.related = [this](data::DataContext&, const data::Record& name) -> data::Value {
            std::vector<data::Value> found;
            if (groupsOf().readFieldsAt(u"GRP:GRPKEY", {name.value(u"NAM:GRP")}, {u"GRP:TITLE"}, found,
                                        data::Report::Quiet) != Status::Ok)
                return QString();
            return found.front();
        };
        decl_.columns.push_back(std::move(title).sortedByComputed(ComputedOrder::Text));
        decl_.columns.push_back(column(QStringLiteral("ČLANOV"), {}, QStringLiteral("@n3"), 3)
                                    .ofRow([](const ListRow& row) -> data::Value {
                                        const auto* n = row.extra ? std::any_cast<std::int64_t>(row.extra) : nullptr;
                                        return n ? data::Value{*n} : data::Value{};
                                    })
                                    .sortedByComputed(ComputedOrder::Value));
        // A row's count alone would read the whole file: the rows of a page take it from
        // the counts made when the names were added; the pass counts every group once.
        decl_.readWithRow = [this](const ListRow& row) {
            return std::any(counts_.at(row.record.integer(u"GRP")));
        };
        decl_.readWithRowPass = [this] {
            ++passes_;
            auto all = std::make_shared<std::map<std::int64_t, std::int64_t>>(counts());
            return [this, all](const ListRow& row) {
                ++passRows_;
                return std::any(all->at(row.record.integer(u"GRP")));
            };
        };
    }

    data::FileAccess& groupsOf()
    {
        data::FileAccess& g = *reader_.file(u"GROUPS");
        if (!g.isOpen()) {
            EXPECT_EQ(g.open(), Status::Ok);
        }
        return g;
    }

    std::map<std::int64_t, std::int64_t> counts()
    {
        std::map<std::int64_t, std::int64_t> n;
        data::DataContext other(env_);
        data::FileAccess& f = *other.file(u"NAMES");
        EXPECT_EQ(f.open(), Status::Ok);
        EXPECT_EQ(f.setToStart(u"NAM:CODEKEY"), Status::Ok);
        while (f.next() == Status::Ok)
            ++n[f.record().integer(u"GRP")];
        return n;
    }

    // The groups, then their names spread over the groups in turn (row ids apart from
    // the groups' order).
    void addGroups()
    {
        data::DataContext other(env_);
        data::FileAccess& groups = *other.file(u"GROUPS");
        ASSERT_EQ(groups.open(), Status::Ok);
        for (const Group& g : kGroups) {
            if (!g.title)
                continue;
            groups.record().clear();
            groups.record().setInteger(u"GRP", g.grp);
            groups.record().setText(u"TITLE", QString::fromUtf8(g.title));
            ASSERT_EQ(groups.add(), Status::Ok);
        }
        std::map<int, int> left;
        for (const Group& g : kGroups)
            left[g.grp] = g.names;
        std::vector<std::tuple<int, QString, int>> records;
        for (int code = 1; !left.empty(); ++code) {
            const int grp = 1 + (code * 3) % 5;
            if (!left.count(grp))
                continue;
            records.emplace_back(code, QStringLiteral("N%1").arg(code, 2, 10, QChar(u'0')), grp);
            if (--left[grp] == 0)
                left.erase(grp);
        }
        add(records);
        counts_ = counts();
    }

    // The row ids in the groups' order, within a group by row id; or all of it reversed.
    std::vector<std::int64_t> expected(const std::vector<int>& groups, bool ascending)
    {
        std::vector<std::pair<std::ptrdiff_t, std::int64_t>> rows;
        data::DataContext other(env_);
        data::FileAccess& f = *other.file(u"NAMES");
        EXPECT_EQ(f.open(), Status::Ok);
        EXPECT_EQ(f.setToStart(u"NAM:NAMEKEY"), Status::Ok);
        while (f.next() == Status::Ok)
            rows.emplace_back(std::ranges::find(groups, int(f.record().integer(u"GRP"))) - groups.begin(), f.rowId());
        std::sort(rows.begin(), rows.end());
        if (!ascending)
            std::reverse(rows.begin(), rows.end());
        std::vector<std::int64_t> ids;
        for (const auto& [place, id] : rows)
            ids.push_back(id);
        return ids;
    }

    static std::int64_t rowIdOf(const ListController& list, int row) { return list.rowId(row); }
    static std::int64_t current(const ListController& list) { return list.rowId(list.highlighted()); }

    data::DataContext reader_{env_};
    std::map<std::int64_t, std::int64_t> counts_;
    int passes_ = 0;
    int passRows_ = 0;
};

TEST_F(ListComputedSortTest, PagesAndStepsThroughTheComputedOrderBothWaysWithTiesByRowId)
{
    addGroups();
    for (const SortedColumn& sorted : kSortedColumns) {
        for (const bool ascending : {true, false}) {
            SCOPED_TRACE(std::string(sorted.name) + (ascending ? ", ascending" : ", descending"));
            const std::vector<std::int64_t> order = expected(sorted.groups, ascending);
            ASSERT_EQ(order.size(), 24u);
            auto list = openList();
            EXPECT_TRUE(list->columnSorts(sorted.column));
            ASSERT_TRUE(list->sortByColumn(sorted.column));
            if (!ascending) {
                ASSERT_TRUE(list->sortByColumn(sorted.column));
            }
            ASSERT_EQ(list->ascending(), ascending);
            const int taken = passes_;
            for (const auto& pass : pageThrough(*list, rowIdOf))
                EXPECT_EQ(pass, order);

            // Row by row across the page edges, down from the top and up from the end.
            auto steps = [&list, &order](bool down) {
                down ? list->home() : list->end();
                std::vector<std::int64_t> seen{current(*list)};
                for (std::size_t i = 1; i < order.size() + 2; ++i) {
                    down ? list->down() : list->up();
                    if (current(*list) != seen.back())
                        seen.push_back(current(*list));
                }
                if (!down)
                    std::reverse(seen.begin(), seen.end());
                return seen;
            };
            EXPECT_EQ(steps(true), order);
            EXPECT_EQ(steps(false), order);
            EXPECT_EQ(passes_, taken);  // paging reads the order taken, never takes it again
        }
    }
}

TEST_F(ListComputedSortTest, AClickKeepsTheHighlightedRowAndTheOrderIsTakenInOnePassWithTheBusyCursor)
{
    addGroups();
    for (const SortedColumn& sorted : kSortedColumns) {
        SCOPED_TRACE(sorted.name);
        auto list = openList();
        list->pageDown();
        list->pageDown();
        list->highlight(3);
        const std::int64_t highlighted = current(*list);
        std::vector<bool> busy;
        list->ordering = [&busy](bool on) { busy.push_back(on); };
        passes_ = passRows_ = 0;
        // The list's file is far smaller than the size from which a stored order is taken
        // once: a computed order is taken all the same.
        ASSERT_TRUE(list->sortByColumn(sorted.column));
        EXPECT_EQ(busy, (std::vector<bool>{true, false}));
        EXPECT_EQ(current(*list), highlighted);
        const std::vector<std::int64_t> order = expected(sorted.groups, true);
        const auto at = std::ranges::find(order, highlighted) - order.begin();
        ASSERT_GE(list->highlighted(), 0);
        for (int r = 0; r < list->rowCount(); ++r)
            EXPECT_EQ(list->rowId(r), order[std::size_t(at - list->highlighted() + r)]);
        // Each row's own value came from the one pass.
        EXPECT_EQ(passes_, 1);
        EXPECT_EQ(passRows_, int(order.size()));
        // Typed text finds nothing in such an order.
        EXPECT_FALSE(list->locatorKey(u'c'));

        ASSERT_TRUE(list->sortByColumn(sorted.column));  // descending
        EXPECT_EQ(current(*list), highlighted);
    }
}

}  // namespace test_listcomputedsort
