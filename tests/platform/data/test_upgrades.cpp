// Tables of older structures brought up to date: what a table lacks against its
// definition is decided once (schemaplan.h) and each store writes it in its own SQL,
// so the same cases hold on either store.

#include <functional>

#include "datafixture.h"
#include "platform/data/schemaplan.h"

namespace test_upgrades {

using namespace datatest;
using storeformat::TableInspection;
using storeformat::upgradePlan;

// CODE, NAME, PRICE (two places), GRP; a unique key over CODE.
TableSpec baseTable(const QString& name)
{
    // The older and the newer structure of a case both start from this one, so they differ just
    // where the case changes them.
    TableSpec t;
    t.name = name;
    t.version = 1;
    // PRICE is kept as an integer with two places: 12.50 is stored as 1250.
    t.columns = {{QStringLiteral("CODE"), ColumnKind::Integer},
                 {QStringLiteral("NAME"), ColumnKind::Text},
                 {QStringLiteral("PRICE"), ColumnKind::Integer, 2},
                 {QStringLiteral("GRP"), ColumnKind::Integer}};
    // An index part names its column by position, here 0 for CODE. The index name begins with the
    // table name, so the tables of different cases have differently named indexes.
    t.indexes = {{name + QStringLiteral("_code"), {{0}}, true}};
    return t;
}

// The same suffix in the older and the newer structure gives the same index name, which is how a
// case describes an index that changed instead of a second one.
IndexSpec index(const TableSpec& t, const char* suffix, std::vector<IndexPart> parts, bool unique)
{
    return {t.name + QString::fromLatin1(suffix), std::move(parts), unique};
}

// Positions in the columns of baseTable, used for index parts and for the values of a row alike;
// they must follow the order of the columns there.
constexpr int kCode = 0, kName = 1, kPrice = 2, kGroup = 3;

class UpgradeTest : public DataTest {
protected:
    std::unique_ptr<StoreConnection> connect()
    {
        auto store = env_.connect(nullptr);
        EXPECT_TRUE(store);
        return store;
    }

    // Whether opening `spec` must change the table: a connection inside a consistent
    // read opens only a table that needs no change.
    bool needsChange(const TableSpec& spec)
    {
        auto store = connect();
        // The probe table is opened before the read begins, since creating it is itself a change.
        TableSpec other;
        other.name = QStringLiteral("probe");
        other.version = 1;
        other.columns = {{QStringLiteral("N"), ColumnKind::Integer}};
        const auto probe = store->openTable(folder_.path(), other);
        EXPECT_TRUE(probe) << store->lastError().text.toStdString();
        EXPECT_TRUE(store->beginRead());
        EXPECT_TRUE(store->count(probe->handle));  // the read begins
        // A refusal to open counts as a needed change. Nothing is altered by asking, so a case can
        // ask before the upgrade and again after it.
        const bool opened = store->openTable(folder_.path(), spec).has_value();
        EXPECT_TRUE(store->endRead());
        return !opened;
    }

    // A row of `spec` (its further columns blank).
    static std::vector<StoredValue> row(const TableSpec& spec, std::int64_t code, const char* name, std::int64_t group)
    {
        // Values stand in the column order of baseTable; the price is 12.50 at two places.
        std::vector<StoredValue> values{code, QString::fromUtf8(name), std::int64_t{1250}, group};
        // Blanks start at the first column past the four base ones: with UNIT added, the loop runs
        // once, for position 4, and appends an empty text.
        for (std::size_t i = values.size(); i < spec.columns.size(); ++i)
            values.push_back(spec.columns[i].kind == ColumnKind::Text ? StoredValue(QString()) : std::int64_t{0});
        return values;
    }

    // Rows in the order of one index, given by its position in the opened structure: 0 is the key
    // over CODE, 1 the index a case added. The limit of 20 is well above the four rows a case
    // stores.
    static std::vector<Row> along(StoreConnection& store, int table, int index)
    {
        SeekRequest r;
        r.index = index;
        r.limit = 20;
        std::vector<Row> rows;
        EXPECT_TRUE(store.seek(table, r, rows)) << store.lastError().text.toStdString();
        return rows;
    }

    static std::vector<QString> namesAlong(StoreConnection& store, int table, int index)
    {
        std::vector<QString> out;
        for (const Row& r : along(store, table, index))
            out.push_back(std::get<QString>(r.values[kName]));
        return out;
    }
};

// Each case: the table as an older structure left it (from baseTable, with four rows),
// the definition that opens it, whether that has anything to do, and what it left.
TEST_F(UpgradeTest, ATableOfAnOlderStructureGetsWhatItLacksOnEitherStore)
{
    using Check = std::function<void(StoreConnection&, int table, const TableSpec&)>;
    // The error code is checked too, so an insert that fails for some other reason does not pass
    // as a refused duplicate.
    const auto refused = [](StoreConnection& store, int table, const std::vector<StoredValue>& values) {
        EXPECT_FALSE(store.insert(table, values, nullptr));
        EXPECT_EQ(store.lastError().code, DuplicateKey) << store.lastError().text.toStdString();
    };
    const auto taken = [](StoreConnection& store, int table, const std::vector<StoredValue>& values) {
        EXPECT_TRUE(store.insert(table, values, nullptr)) << store.lastError().text.toStdString();
    };
    // Unique over the name alone: while this index stands, a second "Čaj" is refused in whatever
    // group it comes.
    const auto uniqueName = [](TableSpec& t) { t.indexes.push_back(index(t, "_name", {{kName}}, true)); };
    // A unique key over the name within its group: a name again in its group is refused.
    const Check uniqueInGroup = [&](StoreConnection& store, int t, const TableSpec& spec) {
        // Code 9 is free, so only the key over the name can refuse. "Čaj" is already in group 1
        // but not in group 2; the second insert would fail if a unique index over the name alone
        // were still there.
        refused(store, t, row(spec, 9, "Čaj", 1));
        taken(store, t, row(spec, 9, "Čaj", 2));
    };
    // An empty function leaves the base structure as it is; the loop tests for that before
    // calling. The check runs on the upgraded table and may add rows to it.
    struct Case {
        const char* name;
        std::function<void(TableSpec&)> older;  // the base at version 1
        std::function<void(TableSpec&)> newer;  // the base
        bool changes;
        Check check;
    };
    const Case cases[] = {
        {"nothing to do", {}, {}, false,
         [&](StoreConnection& store, int t, const TableSpec& spec) { refused(store, t, row(spec, 1, "nov", 1)); }},
        {"a missing column with its initial value", {},
         [](TableSpec& t) {
             // The raised version marks a new structure. It also decides about indexes the
             // definition does not name: at version 2 they go, at an equal version they stay.
             t.version = 2;
             t.columns.push_back({QStringLiteral("UNIT"), ColumnKind::Text, -1, QStringLiteral("kos")});
         },
         true,
         [&](StoreConnection& store, int t, const TableSpec&) {
             // Position 4 is the new column. These rows were stored before it existed, so they
             // show that the initial value reaches old rows.
             for (const Row& r : along(store, t, 0))
                 EXPECT_EQ(std::get<QString>(r.values[4]), QStringLiteral("kos"));
         }},
        {"a missing index", {},
         [](TableSpec& t) {
             t.version = 2;
             t.indexes.push_back(index(t, "_grpname", {{kGroup}, {kName}}, true));
         },
         true, uniqueInGroup},
        {"an index the new structure no longer has", uniqueName, [](TableSpec& t) { t.version = 2; }, true,
         [&](StoreConnection& store, int t, const TableSpec& spec) { taken(store, t, row(spec, 9, "Čaj", 1)); }},
        {"an index that another file of the same structure keeps", uniqueName, {}, false,
         [&](StoreConnection& store, int t, const TableSpec& spec) { refused(store, t, row(spec, 9, "Čaj", 1)); }},
        {"a changed index", uniqueName,
         [](TableSpec& t) {
             t.version = 2;
             // Same index name as before, other columns: the old index has to be replaced, not
             // merely found by its name.
             t.indexes.push_back(index(t, "_name", {{kName}, {kGroup}}, true));
         },
         true, uniqueInGroup},
        {"a missing sort-key column of a key in the Slovenian order", {},
         [](TableSpec& t) {
             t.version = 2;
             t.indexes.push_back(index(t, "_sorted", {{kName, false, Collation::SlovenianNoCase}}, false));
         },
         true,
         [&](StoreConnection& store, int t, const TableSpec&) {
             // The rows went in as žaga, Čaj, cesta, Ananas, exactly the reverse, so this order
             // can only come from the key.
             EXPECT_EQ(namesAlong(store, t, 1),
                       (std::vector<QString>{QStringLiteral("Ananas"), QStringLiteral("cesta"), QStringLiteral("Čaj"),
                                             QStringLiteral("žaga")}));
         }},
        {"more places of a column under a key",
         [](TableSpec& t) { t.indexes.push_back(index(t, "_price", {{kPrice}, {kCode}}, true)); },
         [](TableSpec& t) {
             t.version = 2;
             // The stored integers must be rewritten, 1250 to 12500, while a unique key over them
             // exists in both structures.
             t.columns[kPrice].places = 3;
             t.indexes.push_back(index(t, "_price", {{kPrice}, {kCode}}, true));
         },
         true,
         [&](StoreConnection& store, int t, const TableSpec&) {
             // Reading along the price key also shows that the key holds all four rows after the
             // conversion.
             const auto rows = along(store, t, 1);
             ASSERT_EQ(rows.size(), 4u);
             for (const Row& r : rows)
                 EXPECT_EQ(std::get<std::int64_t>(r.values[kPrice]), 12500);  // 12.50 at three places
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one folder, so each gets its own table: upg1, upg2 and so on.
        const QString name = QStringLiteral("upg%1").arg(++n);
        TableSpec older = baseTable(name);
        if (c.older)
            c.older(older);
        TableSpec newer = baseTable(name);
        if (c.newer)
            c.newer(newer);
        {
            // The scope closes this connection before the table is opened with the newer
            // definition. The rows get codes 1 to 4 in the order listed.
            auto store = connect();
            const auto t = store->openTable(folder_.path(), older);
            ASSERT_TRUE(t) << store->lastError().text.toStdString();
            std::int64_t code = 0;
            for (const auto& [text, group] : {std::pair{"žaga", 1}, {"Čaj", 1}, {"cesta", 2}, {"Ananas", 2}})
                ASSERT_TRUE(store->insert(t->handle, row(older, ++code, text, group), nullptr))
                    << store->lastError().text.toStdString();
        }
        // Asked before the next opening, which brings the table up to date and would leave nothing
        // to find.
        EXPECT_EQ(needsChange(newer), c.changes);
        auto store = connect();
        const auto t = store->openTable(folder_.path(), newer);
        ASSERT_TRUE(t) << store->lastError().text.toStdString();
        EXPECT_FALSE(needsChange(newer)) << "brought up to date, a table has nothing more to do";
        c.check(*store, t->handle, newer);
    }
}

// The rules that decide which indexes go, on what any store can report of them.
TEST(UpgradePlan, StaleIndexesGoBeforeAnyChangeToTheTable)
{
    TableSpec spec = baseTable(QStringLiteral("t"));
    spec.columns[kPrice].places = 3;
    spec.version = 2;
    // The SQL of the indexes the definition asks for; "old" is not among them.
    const std::map<QString, std::string> wanted{{QStringLiteral("t_code"), "CREATE UNIQUE INDEX \"t_code\" ON \"t\" (\"CODE\")"}};
    struct Case {
        const char* name;
        std::string sql;  // of an index "old" the table holds
        bool dropped;
    };
    const Case cases[] = {
        {"an index the store cannot tell the SQL of", "", true},
        {"an index ordered by the program's own collation",
         "CREATE INDEX \"old\" ON \"t\" (\"NAME\" COLLATE SLO_NOCASE)", true},
        {"an index over a converted column, named in another case", "CREATE INDEX \"old\" ON \"t\" (\"price\")", true},
        {"an index over the converted column's sort key", "CREATE INDEX \"old\" ON \"t\" (\"zv_sort_PRICE\")", true},
        {"an index over columns that keep their format", "CREATE INDEX \"old\" ON \"t\" (\"NAME\", \"GRP\")", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableInspection found;
        found.exists = true;
        found.version = 2;  // the same structure: an index it does not name stays
        for (const ColumnSpec& column : spec.columns) {
            found.columns.insert(column.name);
            found.recorded[column.name] = {column.kind, column.places};
        }
        // The one difference from the definition: the table records two places for PRICE where
        // three are wanted, so that column alone is to be converted.
        found.recorded[QStringLiteral("PRICE")].places = 2;
        // The wanted index is present with identical SQL and does not touch PRICE, so the plan has
        // no index to make.
        found.indexes = wanted;
        found.indexes[QStringLiteral("old")] = c.sql;
        const auto plan = upgradePlan(found, spec, wanted);
        EXPECT_EQ(plan.dropIndexes, c.dropped ? std::vector<QString>{QStringLiteral("old")} : std::vector<QString>{});
        EXPECT_TRUE(plan.makeIndexes.empty());
        ASSERT_EQ(plan.convert.size(), 1u);
        EXPECT_EQ(plan.convert[0].first, kPrice);
    }
}

}  // namespace test_upgrades
