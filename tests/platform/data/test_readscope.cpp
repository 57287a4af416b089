// A consistent read: a pass that steps through a file while another station writes
// counts every record once, as it stood when the read began; outside one, a scan
// reads fresh rows batch by batch (what a list wants).

#include <algorithm>
#include <utility>
#include <vector>

#include "datafixture.h"

namespace datatest {
namespace test_readscope {

class ReadScopeTest : public DataTest {
protected:
    // 400 documents of kind A, numbered 2, 4 ... 800, named after their numbers.
    void SetUp() override
    {
        FileAccess& doc = file(u"DOC");
        ASSERT_EQ(doc.open(), Status::Ok);
        DataContext::Transaction tx(context());
        for (int i = 1; i <= 400; ++i)
            addRaw(doc, {{"ID", std::int64_t{i}},
                         {"KIND", QStringLiteral("A")},
                         {"NO", std::int64_t{2 * i}},
                         {"NAME", QStringLiteral("N%1").arg(2 * i)}});
        ASSERT_TRUE(tx.commit());
        for (int i = 1; i <= 400; ++i)
            original_.push_back({2 * i, QStringLiteral("N%1").arg(2 * i)});
    }

    // Another station, well ahead of where the scan stands: deletes 700, adds 701,
    // renames 760 and moves 20 (read already) to 781.
    void writeAhead()
    {
        FileAccess& other = file(u"DOC", 1);
        ASSERT_EQ(other.open(), Status::Ok);
        const auto at = [&](std::int64_t no) {
            other.record().clear();
            other.record().setText(u"KIND", QStringLiteral("A"));
            other.record().setInteger(u"NO", no);
            ASSERT_EQ(other.fetch(u"DOC:NOKEY"), Status::Ok) << no;
        };
        at(700);
        ASSERT_EQ(other.erase(), Status::Ok);
        addRaw(other, {{"ID", std::int64_t{1000}},
                       {"KIND", QStringLiteral("A")},
                       {"NO", std::int64_t{701}},
                       {"NAME", QStringLiteral("NEW")}});
        at(760);
        other.record().setText(u"NAME", QStringLiteral("CHANGED"));
        ASSERT_EQ(other.put(), Status::Ok);
        at(20);
        other.record().setInteger(u"NO", 781);
        ASSERT_EQ(other.put(), Status::Ok);
    }

    // Steps through DOC by number: 50 records, the other station's writes, the rest.
    std::vector<std::pair<std::int64_t, QString>> scan()
    {
        FileAccess& doc = file(u"DOC");
        std::vector<std::pair<std::int64_t, QString>> seen;
        EXPECT_EQ(doc.setToStart(u"DOC:NOKEY"), Status::Ok);
        while (doc.next() == Status::Ok) {
            seen.push_back({doc.record().integer(u"NO"), doc.record().text(u"NAME")});
            if (seen.size() == 50)
                writeAhead();
        }
        return seen;
    }

    std::vector<std::pair<std::int64_t, QString>> original_;
};

TEST_F(ReadScopeTest, AScanInsideAScopeSeesEveryRowOnceAsItWasWhenTheScopeBegan)
{
    std::vector<std::pair<std::int64_t, QString>> seen;
    {
        DataContext::ReadScope scope(context());
        ASSERT_TRUE(scope.ok()) << scope.error().errorText().toStdString();
        seen = scan();
        EXPECT_TRUE(scope.end());
    }
    EXPECT_EQ(seen, original_);
    EXPECT_TRUE(messages_.shown().empty());

    // Once it has ended, the context reads the store as it is now.
    FileAccess& doc = file(u"DOC");
    doc.record().clear();
    doc.record().setText(u"KIND", QStringLiteral("A"));
    doc.record().setInteger(u"NO", 781);
    EXPECT_EQ(doc.fetch(u"DOC:NOKEY"), Status::Ok);
}

TEST_F(ReadScopeTest, AScanOutsideAScopeReadsFreshRowsAsAListDoes)
{
    const auto seen = scan();
    const auto has = [&](std::int64_t no, const QString& name) {
        return std::find(seen.begin(), seen.end(), std::pair{no, name}) != seen.end();
    };
    EXPECT_TRUE(has(701, QStringLiteral("NEW")));
    EXPECT_FALSE(has(700, QStringLiteral("N700")));
    EXPECT_TRUE(has(760, QStringLiteral("CHANGED")));
    EXPECT_TRUE(has(20, QStringLiteral("N20")) && has(781, QStringLiteral("N20"))) << "the moved row, twice";
}

TEST_F(ReadScopeTest, AnotherStationWritesWhileAScopeIsOpen)
{
    DataContext::ReadScope scope(context());
    ASSERT_TRUE(scope.ok());
    FileAccess& doc = file(u"DOC");
    ASSERT_EQ(doc.setToStart(u"DOC:NOKEY"), Status::Ok);
    ASSERT_EQ(doc.next(), Status::Ok);

    // Its write lock is free: a writer's transaction commits at once, not after a wait.
    FileAccess& other = file(u"DOC", 1);
    ASSERT_EQ(other.open(), Status::Ok);
    DataContext::Transaction tx(context(1));
    ASSERT_TRUE(tx.ok()) << tx.error().errorText().toStdString();
    addRaw(other, {{"ID", std::int64_t{2000}}, {"KIND", QStringLiteral("B")}, {"NO", std::int64_t{1}}});
    EXPECT_TRUE(tx.commit()) << tx.error().errorText().toStdString();
    EXPECT_EQ(doc.records().value_or(-1), 400) << "the scope still counts the rows as they were";
}

// Inside a scope the pass writes its work file; its transactions are units of those
// writes, and the data files are not written.
TEST_F(ReadScopeTest, InsideAScopeOnlyWorkFilesAreWrittenAndTheKeptUnitsStay)
{
    FileAccess& work = file(u"WORK");
    FileAccess& doc = file(u"DOC");
    ASSERT_EQ(work.open(), Status::Ok);
    {
        DataContext::ReadScope scope(context());
        ASSERT_TRUE(scope.ok());
        for (const auto& [n, keep] : {std::pair{1, true}, {2, false}, {3, true}}) {
            DataContext::Transaction unit(context());
            ASSERT_TRUE(unit.ok()) << unit.error().errorText().toStdString();
            addRaw(work, {{"N", std::int64_t{n}}});
            if (keep)
                EXPECT_TRUE(unit.commit());
            else
                unit.rollback();
        }
        addRaw(work, {{"N", std::int64_t{4}}});  // outside any unit

        doc.record().clear();
        doc.record().setInteger(u"ID", 3000);
        doc.record().setInteger(u"NO", 3000);
        EXPECT_NE(doc.add(), Status::Ok) << "a data file inside a consistent read";
        messages_.clear();
        EXPECT_TRUE(scope.end());
    }
    std::vector<std::int64_t> kept;
    ASSERT_EQ(work.setToStart(), Status::Ok);
    while (work.next() == Status::Ok)
        kept.push_back(work.record().integer(u"N"));
    EXPECT_EQ(kept, (std::vector<std::int64_t>{1, 3, 4}));
    EXPECT_EQ(doc.records().value_or(-1), 400);
}

}  // namespace test_readscope
}  // namespace datatest
