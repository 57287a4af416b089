// A list sorted by a heading whose column shows a name read from another file: the store
// orders the list's rows by the related record's name (a row without one as by a blank
// name), then by their row ids, and the list pages through that order as through a key.
// Runs on both stores (the pg.* twin).

#include <algorithm>
#include <map>
#include <tuple>

#include "listfixture.h"
#include "platform/core/text.h"

namespace test_listrelatedsort {

using namespace listtest;

// DOCS: documents of a partner in a group; PARTNERS: the partners, keyed by code and by a
// name in the case-sensitive order (its sort key kept for that key).
const std::vector<data::FileDef>& docFiles()
{
    using namespace dictionary::build;
    static const std::vector<data::FileDef> files = {
        {
            .label = "DOCS",
            .prefix = "DOC",
            .defaultName = "DOCS.TPS",
            .version = 1,
            .fields = {u32("NUMBER"), u32("PARTNER"), u16("GRP")},
            .keys = {key("DOC:NUMBERKEY", " PO ŠTEVILKI", Kind::Primary, {{"NUMBER"}}),
                     key("DOC:GRPKEY", " PO SKUPINI", Kind::Duplicates, {{"GRP"}, {"NUMBER"}})},
        },
        {
            .label = "PARTNERS",
            .prefix = "PAR",
            .defaultName = "PARTNERS.TPS",
            .version = 1,
            .fields = {u32("CODE"), text("NAME", 30)},
            .keys = {key("PAR:CODEKEY", " PO ŠIFRI", Kind::Primary, {{"CODE"}}),
                     caseSensitive(key("PAR:NAMEKEY", " PO NAZIVU", Kind::Duplicates, {{"NAME"}}))},
        },
    };
    return files;
}

class ListRelatedSortTest : public testsupport::DataFolderTest {
protected:
    ListRelatedSortTest() : DataFolderTest(docFiles()), ctx_(env_, QStringLiteral("BrowseDOCS"))
    {
        decl_.procedure = QStringLiteral("BrowseDOCS");
        decl_.file = QStringLiteral("DOCS");
        decl_.sortOrders = {{QStringLiteral("ŠTEVILKA"), QStringLiteral("DOC:NUMBERKEY"), LocatorKind::None, {}}};
        ListColumn partner = column(QStringLiteral("Partner"), {}, QStringLiteral("@s30"), 30);
        partner.related = [](data::DataContext& data, const data::Record& doc) -> data::Value {
            data::FileAccess& p = *data.file(u"PARTNERS");
            std::vector<data::Value> name;
            if (p.readFieldsAt(u"PAR:CODEKEY", {doc.at(doc.slotOf(u"DOC:PARTNER"))}, {u"PAR:NAME"}, name,
                               data::Report::Quiet) != Status::Ok)
                return QString();
            return name.front();
        };
        decl_.columns = {
            column(QStringLiteral("Številka"), QStringLiteral("DOC:NUMBER"), QStringLiteral("@n6"), 6),
            std::move(partner).sortedByRelated({QStringLiteral("PARTNERS"),
                                                QStringLiteral("PAR:CODEKEY"),
                                                {QStringLiteral("DOC:PARTNER")},
                                                QStringLiteral("PAR:NAME")}),
        };
    }

    // Partners with equal names, names apart by case and by Slovenian letters, and an empty
    // name; 31 documents of them, of partners 0 and 9 that do not exist, in three groups,
    // added in no particular order.
    void addDocuments()
    {
        data::DataContext other(env_);
        data::FileAccess& p = *other.file(u"PARTNERS");
        ASSERT_EQ(p.open(), Status::Ok);
        const std::vector<std::pair<int, QString>> partners{
            {1, QStringLiteral("Čebela")}, {2, QStringLiteral("cokla")}, {3, QStringLiteral("Dom")},
            {4, QStringLiteral("Čebela")}, {5, QStringLiteral("Cesta")}, {6, QString()},
            {7, QStringLiteral("čas")},    {8, QStringLiteral("Žaba")}};
        for (const auto& [code, name] : partners) {
            p.record().clear();
            p.record().setInteger(u"CODE", code);
            p.record().setText(u"NAME", name);
            ASSERT_EQ(p.add(), Status::Ok);
            names_[code] = name;
        }
        data::FileAccess& d = *other.file(u"DOCS");
        ASSERT_EQ(d.open(), Status::Ok);
        for (int i = 1; i <= 31; ++i) {
            d.record().clear();
            d.record().setInteger(u"NUMBER", (i * 13) % 31 + 1);
            d.record().setInteger(u"PARTNER", (i * 7) % 10);  // 0..9
            d.record().setInteger(u"GRP", 1 + i % 3);
            ASSERT_EQ(d.add(), Status::Ok);
        }
        EXPECT_EQ(d.close(), Status::Ok);
        EXPECT_EQ(p.close(), Status::Ok);
    }

    // The row ids of the documents (of one group; 0: all) by (partner's name, row id), a
    // document without a partner as with an empty name; or the other way round.
    std::vector<std::int64_t> expected(bool ascending, int group = 0)
    {
        std::vector<std::tuple<QByteArray, std::int64_t>> rows;
        data::DataContext other(env_);
        data::FileAccess& d = *other.file(u"DOCS");
        EXPECT_EQ(d.open(), Status::Ok);
        EXPECT_EQ(d.setToStart(u"DOC:NUMBERKEY"), Status::Ok);
        while (d.next() == Status::Ok) {
            if (group != 0 && d.record().integer(u"GRP") != group)
                continue;
            const auto name = names_.find(int(d.record().integer(u"PARTNER")));
            rows.emplace_back(sortKeySlovenian(name == names_.end() ? QString() : name->second), d.rowId());
        }
        EXPECT_EQ(d.close(), Status::Ok);
        std::sort(rows.begin(), rows.end());
        if (!ascending)
            std::reverse(rows.begin(), rows.end());
        std::vector<std::int64_t> ids;
        for (const auto& [name, id] : rows)
            ids.push_back(id);
        return ids;
    }

    std::unique_ptr<ListController> openList()
    {
        auto list = std::make_unique<ListController>(ctx_, decl_);
        list->setPageSize(4);
        EXPECT_TRUE(list->open());
        return list;
    }

    static std::vector<std::vector<std::int64_t>> pageThrough(ListController& list)
    {
        return listtest::pageThrough(list, [](const ListController& l, int row) { return l.rowId(row); });
    }

    WindowContext ctx_;
    ListDeclaration decl_;
    std::map<int, QString> names_;
};

TEST_F(ListRelatedSortTest, PagesByTheRelatedNameBothWaysFromEitherEndWithoutARowTwiceOrMissing)
{
    addDocuments();
    auto list = openList();
    ASSERT_TRUE(list->columnSorts(1));
    for (const bool ascending : {true, false}) {
        SCOPED_TRACE(ascending ? "ascending" : "descending");
        ASSERT_TRUE(list->sortByColumn(1));
        ASSERT_EQ(list->ascending(), ascending);
        const std::vector<std::int64_t> want = expected(ascending);
        ASSERT_EQ(want.size(), 31u);
        for (const auto& seen : pageThrough(*list))
            EXPECT_EQ(seen, want);
        // Down and Up step over the page's edges one row at a time.
        list->home();
        std::vector<std::int64_t> stepped{list->rowId(0)};
        for (std::size_t i = 1; i < want.size(); ++i) {
            list->down();
            stepped.push_back(list->rowId(list->highlighted()));
        }
        EXPECT_EQ(stepped, want);
        for (std::size_t i = want.size() - 1; i-- > 0;) {
            list->up();
            EXPECT_EQ(list->rowId(list->highlighted()), want[i]);
        }
    }
    list->close();
}

TEST_F(ListRelatedSortTest, TheRangeHoldsAClickKeepsTheRowAndTypingLocatesTheName)
{
    addDocuments();
    decl_.sortOrders = {{QStringLiteral("SKUPINA"), QStringLiteral("DOC:GRPKEY"), LocatorKind::None, {[] {
                             return data::Value(std::int64_t{2});
                         }}}};
    auto list = openList();
    list->pageDown();
    const std::int64_t highlighted = list->rowId(list->highlighted());
    ASSERT_TRUE(list->sortByColumn(1));
    EXPECT_EQ(list->rowId(list->highlighted()), highlighted);
    const std::vector<std::int64_t> want = expected(true, 2);
    for (const auto& seen : pageThrough(*list))
        EXPECT_EQ(seen, want);
    // Typed letters find the first document whose partner's name is at or after them.
    EXPECT_TRUE(list->locatorKey(u'D'));
    EXPECT_EQ(list->cellText(list->highlighted(), 1).trimmed(), QStringLiteral("Dom"));
    list->up();
    EXPECT_NE(list->cellText(list->highlighted(), 1).trimmed(), QStringLiteral("Dom"));
    list->close();
}

// On the order taken once (a large file's) typing finds the same row as the store finds from
// the typed name, in either direction of the order: the first at or past it, letters apart
// by case and by the Slovenian alphabet, before the first name and past the last.
TEST_F(ListRelatedSortTest, TypingFindsTheSameRowOnTheOrderTakenOnceAsTheStoreFinds)
{
    addDocuments();
    const QString typed[] = {QString(),           QStringLiteral("C"),   QStringLiteral("c"),
                             QStringLiteral("Č"), QStringLiteral("č"),   QStringLiteral("Ce"),
                             QStringLiteral("Čebela"), QStringLiteral("D"), QStringLiteral("Dom"),
                             QStringLiteral("Domx"),   QStringLiteral("Ž"), QStringLiteral("ž"),
                             QStringLiteral("a"),      QStringLiteral("zz")};
    // What the list shows after each text: the highlighted row and the page.
    using Shown = std::pair<std::int64_t, std::vector<std::int64_t>>;
    auto shownAfter = [&](ListController& list, const QString& text) {
        EXPECT_TRUE(list.locateText(text));
        std::vector<std::int64_t> page;
        for (int r = 0; r < list.rowCount(); ++r)
            page.push_back(list.rowId(r));
        return Shown{list.highlighted() < 0 ? 0 : list.rowId(list.highlighted()), page};
    };
    std::map<std::pair<bool, QString>, Shown> fromStore;
    const std::int64_t previousFrom = ListController::setOrderSnapshotFrom(1000000);
    {
        auto list = openList();
        for (const bool ascending : {true, false}) {
            ASSERT_TRUE(list->sortByColumn(1));
            ASSERT_EQ(list->ascending(), ascending);
            for (const QString& text : typed)
                fromStore[{ascending, text}] = shownAfter(*list, text);
        }
        list->close();
    }
    ListController::setOrderSnapshotFrom(0);
    auto list = openList();
    for (const bool ascending : {true, false}) {
        ASSERT_TRUE(list->sortByColumn(1));
        ASSERT_EQ(list->ascending(), ascending);
        for (const QString& text : typed) {
            SCOPED_TRACE(testing::Message() << text.toStdString() << (ascending ? " ascending" : " descending"));
            EXPECT_EQ(shownAfter(*list, text), (fromStore[{ascending, text}]));
        }
    }
    list->close();
    ListController::setOrderSnapshotFrom(previousFrom);
}

// A column whose related file's key cannot find one record at the most does not sort.
TEST_F(ListRelatedSortTest, ARelatedFieldOfAKeyThatMayFindSeveralDoesNotSort)
{
    decl_.columns[1].sortsByRelated->key = QStringLiteral("PAR:NAMEKEY");
    auto list = openList();
    EXPECT_FALSE(list->columnSorts(1));
    EXPECT_FALSE(list->sortByColumn(1));
    list->close();
}

}  // namespace test_listrelatedsort
