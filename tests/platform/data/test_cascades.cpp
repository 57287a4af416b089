// Relations over many children: a level that nothing below follows is changed or
// deleted in one statement, the others are read a chunk at a time; link values take
// the child's field type or are refused; an update whose stored record cannot be read
// changes nothing.

#include <map>

#include "datafixture.h"
#include "support/forwardingstore.h"

namespace test_cascades {

using namespace datatest;

// PRODUCT 1-n STOCK (cascade, cascade), 1-n LINE (cascade, restrict), 1-n SN (cascade,
// cascade); HEAD 1-n LINE (cascade, cascade); LINE 1-n SN by document and product,
// shared by every line of that product in the document (cascade, cascade). The
// document number is signed in the lines and unsigned in the serial numbers.
const std::vector<FileDef>& cascadeFiles()
{
    static const std::vector<FileDef> files = {
        {
            .label = "PRODUCT",
            .prefix = "PRODUCT",
            .defaultName = "PRODUCT",
            .version = 1,
            .fields = {text("CODE", 13), text("NAME", 20)},
            .keys = {key("PRODUCT:CODEKEY", " PO ŠIFRI", Kind::Unique, {{"CODE"}})},
            .relations = {relation("STOCK", "STOCK:PRODUCTKEY", Mode::Cascade, Mode::Cascade, {{"CODE", "PRODUCT"}}),
                          relation("SN", "SN:PRODUCTKEY", Mode::Cascade, Mode::Cascade, {{"CODE", "PRODUCT"}}),
                          relation("LINE", "LINE:PRODUCTKEY", Mode::Cascade, Mode::Restrict, {{"CODE", "PRODUCT"}})},
        },
        {
            .label = "STOCK",
            .prefix = "STOCK",
            .defaultName = "STOCK",
            .version = 1,
            .fields = {text("PRODUCT", 13), u16("WH")},
            .keys = {key("STOCK:PRODUCTKEY", " PO IZDELKU", Kind::Unique, {{"PRODUCT"}, {"WH"}})},
        },
        {
            .label = "HEAD",
            .prefix = "HEAD",
            .defaultName = "HEAD",
            .version = 1,
            .fields = {i32("DOC")},
            .keys = {key("HEAD:DOCKEY", " PO ŠTEVILKI", Kind::Unique, {{"DOC"}})},
            .relations = {relation("LINE", "LINE:DOCKEY", Mode::Cascade, Mode::Cascade, {{"DOC", "DOC"}})},
        },
        {
            .label = "LINE",
            .prefix = "LINE",
            .defaultName = "LINE",
            .version = 1,
            .fields = {i32("DOC"), u16("LINENO"), text("PRODUCT", 13)},
            .keys = {key("LINE:DOCKEY", " PO DOKUMENTU", Kind::Unique, {{"DOC"}, {"LINENO"}}),
                     key("LINE:PRODUCTKEY", " PO IZDELKU", Kind::Duplicates, {{"PRODUCT"}}),
                     key("LINE:DOCPRODUCTKEY", " PO DOKUMENTU IN IZDELKU", Kind::Duplicates, {{"DOC"}, {"PRODUCT"}})},
            .relations = {sharedChildren(relation("SN", "SN:DOCKEY", Mode::Cascade, Mode::Cascade,
                                                  {{"DOC", "DOC"}, {"PRODUCT", "PRODUCT"}}))},
        },
        {
            .label = "SN",
            .prefix = "SN",
            .defaultName = "SN",
            .version = 1,
            .fields = {u32("DOC"), text("PRODUCT", 13), text("SN", 20)},
            .keys = {key("SN:DOCKEY", " PO DOKUMENTU", Kind::Unique, {{"DOC"}, {"PRODUCT"}, {"SN"}}),
                     key("SN:PRODUCTKEY", " PO IZDELKU", Kind::Duplicates, {{"PRODUCT"}})},
        },
    };
    return files;
}

// Counts the row-by-row and the whole-level writes of each table.
class CountingStore final : public testsupport::ForwardingStore {
public:
    struct Counts {
        int rowUpdates = 0, levelUpdates = 0, rowDeletes = 0, levelDeletes = 0;
    };
    CountingStore(std::unique_ptr<StoreConnection> inner, std::map<QString, Counts>& counts, int& failingReads)
        : ForwardingStore(std::move(inner)), counts_(counts), failingReads_(failingReads)
    {
    }

    std::optional<OpenedTable> openTable(const QString& folder, const TableSpec& spec) override
    {
        auto opened = ForwardingStore::openTable(folder, spec);
        if (opened)
            names_[opened->handle] = spec.name;
        return opened;
    }
    WriteResult update(int table, std::int64_t id, std::optional<std::int64_t> expected,
                       const std::vector<StoredValue>& values, std::int64_t* newVersion) override
    {
        ++counts_[names_[table]].rowUpdates;
        return ForwardingStore::update(table, id, expected, values, newVersion);
    }
    std::optional<std::int64_t> updateWhere(int table, int index, const std::vector<StoredValue>& prefix,
                                            const std::vector<int>& columns,
                                            const std::vector<StoredValue>& values) override
    {
        Counts& counts = counts_[names_[table]];
        ++(index < 0 ? counts.rowUpdates : counts.levelUpdates);  // index -1: one row by its id
        return ForwardingStore::updateWhere(table, index, prefix, columns, values);
    }
    WriteResult remove(int table, std::int64_t id, std::optional<std::int64_t> expectedVersion) override
    {
        ++counts_[names_[table]].rowDeletes;
        return ForwardingStore::remove(table, id, expectedVersion);
    }
    std::optional<std::int64_t> removeWhere(int table, int index, const std::vector<StoredValue>& prefix) override
    {
        ++counts_[names_[table]].levelDeletes;
        return ForwardingStore::removeWhere(table, index, prefix);
    }
    std::optional<Row> read(int table, std::int64_t id) override
    {
        if (failingReads_ > 0 && --failingReads_ == 0) {
            failed_ = makeFileError(StoreFailure, QStringLiteral("disk error"));
            return std::nullopt;
        }
        failed_ = {};
        return ForwardingStore::read(table, id);
    }
    const FileError& lastError() const override { return failed_ ? failed_ : ForwardingStore::lastError(); }

private:
    std::map<QString, Counts>& counts_;
    int& failingReads_;  // the read that fails, counted down; 0: none
    std::map<int, QString> names_;
    FileError failed_;
};

class CascadeTest : public testsupport::DataFolderTest {
protected:
    CascadeTest()
        : DataFolderTest(cascadeFiles()),
          counting_(dictionary_, [this](const FileDef& d) { return resolve(d); },
                    [this](FileError* error) -> std::unique_ptr<StoreConnection> {
                        auto inner = env_.connect(error);
                        if (!inner)
                            return nullptr;
                        return std::make_unique<CountingStore>(std::move(inner), counts_, failingReads_);
                    }),
          station_(counting_), setup_(env_)
    {
    }

    void SetUp() override
    {
        for (const char16_t* label : {u"PRODUCT", u"STOCK", u"HEAD", u"LINE", u"SN"})
            ASSERT_EQ(setup_.file(QStringView(label))->open(), Status::Ok);
    }

    void add(const char16_t* label, std::initializer_list<std::pair<const char*, Value>> values)
    {
        FileAccess& f = *setup_.file(QStringView(label));
        f.record().clear();
        for (const auto& [name, v] : values)
            ASSERT_TRUE(f.record().set(QString::fromLatin1(name), v)) << name;
        ASSERT_EQ(f.add(), Status::Ok) << f.lastError().errorText().toStdString();
    }

    // Every value of one field over the whole file, in the order of adding.
    QStringList column(const char16_t* label, const char16_t* field)
    {
        FileAccess& f = *setup_.file(QStringView(label));
        QStringList out;
        EXPECT_EQ(f.setToStart(), Status::Ok);
        while (f.next() == Status::Ok)
            out << valueText(f.record().value(QStringView(field)));
        return out;
    }

    // The record of `label` whose key `key` starts with `field` = `value`, read on the
    // counting station and ready to change.
    FileAccess& fetch(const char16_t* label, const char16_t* key, const char16_t* field, const Value& value)
    {
        FileAccess& f = *station_.file(QStringView(label));
        if (!f.isOpen()) {
            EXPECT_EQ(station_.relations(QStringView(label))->open(), Status::Ok);
        }
        f.record().clear();
        f.record().set(QStringView(field), value);
        EXPECT_EQ(f.fetch(QStringView(key)), Status::Ok);
        return f;
    }

    std::map<QString, CountingStore::Counts> counts_;
    int failingReads_ = 0;
    DataEnvironment counting_;
    DataContext station_;  // on the counting store
    DataContext setup_;
};

const QString kOld = QStringLiteral("3830000000001");
const QString kNew = QStringLiteral("3830000000009");

TEST_F(CascadeTest, ProductCodeChangeWritesALevelThatNothingFollowsInOneStatement)
{
    add(u"PRODUCT", {{"CODE", kOld}});
    add(u"PRODUCT", {{"CODE", QStringLiteral("OTHER")}});
    for (int wh = 1; wh <= 700; ++wh)
        add(u"STOCK", {{"PRODUCT", kOld}, {"WH", std::int64_t{wh}}});
    add(u"STOCK", {{"PRODUCT", QStringLiteral("OTHER")}, {"WH", std::int64_t{1}}});
    // 600 lines in 300 documents, two of the product per document, one serial number per
    // document and product: more lines than one chunk holds.
    for (int doc = 1; doc <= 300; ++doc) {
        for (int n = 1; n <= 2; ++n)
            add(u"LINE", {{"DOC", std::int64_t{doc}}, {"LINENO", std::int64_t{n}}, {"PRODUCT", kOld}});
        add(u"LINE", {{"DOC", std::int64_t{doc}}, {"LINENO", std::int64_t{3}}, {"PRODUCT", QStringLiteral("OTHER")}});
        add(u"SN", {{"DOC", std::int64_t{doc}}, {"PRODUCT", kOld}, {"SN", QStringLiteral("S%1").arg(doc)}});
    }

    FileAccess& product = fetch(u"PRODUCT", u"PRODUCT:CODEKEY", u"CODE", kOld);
    product.record().setText(u"CODE", kNew);
    ASSERT_EQ(station_.relations(u"PRODUCT")->update(), Status::Ok);
    EXPECT_TRUE(messages_.shown().empty());

    EXPECT_EQ(column(u"STOCK", u"PRODUCT").count(kNew), 700);
    EXPECT_EQ(column(u"STOCK", u"PRODUCT").count(kOld), 0);
    // Found by the new code through the key, as a row written on its own would be.
    FileAccess& stock = *setup_.file(u"STOCK");
    stock.record().clear();
    stock.record().setText(u"PRODUCT", kNew);
    stock.record().setInteger(u"WH", 700);
    EXPECT_EQ(stock.fetch(u"STOCK:PRODUCTKEY"), Status::Ok);
    EXPECT_EQ(column(u"LINE", u"PRODUCT").count(kNew), 600);
    EXPECT_EQ(column(u"LINE", u"PRODUCT").count(QStringLiteral("OTHER")), 300);
    EXPECT_EQ(column(u"SN", u"PRODUCT").count(kNew), 300);

    // Stock and serial numbers: one statement each. Lines: row by row, since their
    // serial numbers follow the product code.
    EXPECT_EQ(counts_[QStringLiteral("stock")].levelUpdates, 1);
    EXPECT_EQ(counts_[QStringLiteral("stock")].rowUpdates, 0);
    EXPECT_EQ(counts_[QStringLiteral("sn")].levelUpdates, 1);
    EXPECT_EQ(counts_[QStringLiteral("sn")].rowUpdates, 0);
    EXPECT_EQ(counts_[QStringLiteral("line")].rowUpdates, 600);
}

TEST_F(CascadeTest, DeletingAHeaderTakesEveryLineAndTheSerialNumbersTheLastLineHeld)
{
    add(u"HEAD", {{"DOC", std::int64_t{1}}});
    add(u"HEAD", {{"DOC", std::int64_t{2}}});
    for (int n = 1; n <= 600; ++n) {
        const QString product = QStringLiteral("P%1").arg(n % 7);
        add(u"LINE", {{"DOC", std::int64_t{1}}, {"LINENO", std::int64_t{n}}, {"PRODUCT", product}});
        if (n <= 7)
            add(u"SN", {{"DOC", std::int64_t{1}}, {"PRODUCT", product}, {"SN", QStringLiteral("S%1").arg(n)}});
    }
    add(u"LINE", {{"DOC", std::int64_t{2}}, {"LINENO", std::int64_t{1}}, {"PRODUCT", QStringLiteral("P1")}});
    add(u"SN", {{"DOC", std::int64_t{2}}, {"PRODUCT", QStringLiteral("P1")}, {"SN", QStringLiteral("X")}});

    fetch(u"HEAD", u"HEAD:DOCKEY", u"DOC", std::int64_t{1});
    ASSERT_EQ(station_.relations(u"HEAD")->remove(), Status::Ok);
    EXPECT_TRUE(messages_.shown().empty());
    EXPECT_EQ(column(u"HEAD", u"DOC"), QStringList{QStringLiteral("2")});
    EXPECT_EQ(column(u"LINE", u"DOC"), QStringList{QStringLiteral("2")});
    EXPECT_EQ(column(u"SN", u"SN"), QStringList{QStringLiteral("X")});
    EXPECT_EQ(counts_[QStringLiteral("line")].rowDeletes, 600);
}

TEST_F(CascadeTest, ALinkValueTheChildsFieldCannotHoldIsRefusedNeverCut)
{
    // The document number is signed in the lines and unsigned in the serial numbers: a
    // negative number cannot be carried into them (cut, -6 would be 4294967290, the
    // number of another document's serial numbers).
    add(u"HEAD", {{"DOC", std::int64_t{5}}});
    add(u"LINE", {{"DOC", std::int64_t{5}}, {"LINENO", std::int64_t{1}}, {"PRODUCT", kOld}});
    add(u"SN", {{"DOC", std::int64_t{5}}, {"PRODUCT", kOld}, {"SN", QStringLiteral("S1")}});
    add(u"SN", {{"DOC", std::int64_t{4294967290}}, {"PRODUCT", kOld}, {"SN", QStringLiteral("S2")}});

    FileAccess& head = fetch(u"HEAD", u"HEAD:DOCKEY", u"DOC", std::int64_t{5});
    head.record().setInteger(u"DOC", -6);
    EXPECT_EQ(station_.relations(u"HEAD")->update(), Status::Refused);
    EXPECT_EQ(titles(), std::vector<QString>{QStringLiteral("Record was not updated")});
    ASSERT_FALSE(messages_.shown().empty());
    EXPECT_TRUE(messages_.shown().back().text.contains(QStringLiteral("-6 does not fit SN:DOC")))
        << messages_.shown().back().text.toStdString();
    // Nothing of the update stays, on any level.
    EXPECT_EQ(column(u"HEAD", u"DOC"), QStringList{QStringLiteral("5")});
    EXPECT_EQ(column(u"LINE", u"DOC"), QStringList{QStringLiteral("5")});
    EXPECT_EQ(column(u"SN", u"DOC"), (QStringList{QStringLiteral("5"), QStringLiteral("4294967290")}));

    // A number every level holds goes through.
    messages_.clear();
    fetch(u"HEAD", u"HEAD:DOCKEY", u"DOC", std::int64_t{5}).record().setInteger(u"DOC", 6);
    ASSERT_EQ(station_.relations(u"HEAD")->update(), Status::Ok);
    EXPECT_TRUE(messages_.shown().empty());
    EXPECT_EQ(column(u"LINE", u"DOC"), QStringList{QStringLiteral("6")});
    EXPECT_EQ(column(u"SN", u"DOC"), (QStringList{QStringLiteral("6"), QStringLiteral("4294967290")}));

    // A negative document has no serial numbers to take with it: the other document's
    // stay when it goes, and so do its own lines' changes.
    add(u"HEAD", {{"DOC", std::int64_t{-6}}});
    add(u"LINE", {{"DOC", std::int64_t{-6}}, {"LINENO", std::int64_t{1}}, {"PRODUCT", kOld}});
    fetch(u"HEAD", u"HEAD:DOCKEY", u"DOC", std::int64_t{-6}).record().setInteger(u"DOC", -7);
    ASSERT_EQ(station_.relations(u"HEAD")->update(), Status::Ok);
    EXPECT_EQ(column(u"LINE", u"DOC"), (QStringList{QStringLiteral("6"), QStringLiteral("-7")}));
    fetch(u"HEAD", u"HEAD:DOCKEY", u"DOC", std::int64_t{-7});
    ASSERT_EQ(station_.relations(u"HEAD")->remove(), Status::Ok);
    EXPECT_TRUE(messages_.shown().empty());
    EXPECT_EQ(column(u"LINE", u"DOC"), QStringList{QStringLiteral("6")});
    EXPECT_EQ(column(u"SN", u"DOC"), (QStringList{QStringLiteral("6"), QStringLiteral("4294967290")}));
}

TEST_F(CascadeTest, AnUpdateWhoseStoredRecordCannotBeReadChangesNothing)
{
    add(u"PRODUCT", {{"CODE", kOld}});
    add(u"STOCK", {{"PRODUCT", kOld}, {"WH", std::int64_t{1}}});
    FileAccess& product = fetch(u"PRODUCT", u"PRODUCT:CODEKEY", u"CODE", kOld);
    product.record().setText(u"CODE", kNew);
    failingReads_ = 1;
    EXPECT_EQ(station_.relations(u"PRODUCT")->update(), Status::Refused);
    EXPECT_EQ(titles(), std::vector<QString>{QStringLiteral("Record was not updated")});
    EXPECT_EQ(column(u"PRODUCT", u"CODE"), QStringList{kOld});
    EXPECT_EQ(column(u"STOCK", u"PRODUCT"), QStringList{kOld});

    messages_.clear();
    ASSERT_EQ(station_.relations(u"PRODUCT")->update(), Status::Ok);
    EXPECT_EQ(column(u"STOCK", u"PRODUCT"), QStringList{kNew});
}

TEST_F(CascadeTest, AProductOnLinesIsNotDeleted)
{
    add(u"PRODUCT", {{"CODE", kOld}});
    for (int n = 1; n <= 300; ++n)
        add(u"LINE", {{"DOC", std::int64_t{1}}, {"LINENO", std::int64_t{n}}, {"PRODUCT", kOld}});
    fetch(u"PRODUCT", u"PRODUCT:CODEKEY", u"CODE", kOld);
    EXPECT_EQ(station_.relations(u"PRODUCT")->remove(), Status::Refused);
    EXPECT_EQ(titles(), std::vector<QString>{QStringLiteral("Referential Integrity Delete Error")});
    EXPECT_EQ(column(u"PRODUCT", u"CODE"), QStringList{kOld});
    EXPECT_EQ(column(u"LINE", u"PRODUCT").size(), 300);
}

}  // namespace test_cascades
