// A pass that needs a few columns of many rows: the store brings only the columns a
// request names, in their order; the layer's range pass gives their values record by
// record in key order, within the range only, across as many store reads as it takes,
// exactly, and reads what the store holds at each pass. On either store.

#include "datafixture.h"

#include <map>

namespace test_rangereads {

using namespace datatest;
using platform::Decimal;

// MOVE: movements of items by warehouse and day: a sign, a quantity, a large amount
// (more digits than a whole number holds) and a note.
const std::vector<FileDef>& moveFiles()
{
    static const std::vector<FileDef> files{{
        .label = "MOVE",
        .prefix = "MOV",
        .defaultName = "MOVE.TPS",
        .version = 1,
        .fields = {u16("WH"), text("ITEM", 13), i32("DAY"), text("SIGN", 1), dec("QTY", 9, 3), dec("BIG", 31, 6),
                   text("NOTE", 20)},
        .keys = {key("MOV:ITEMDAYKEY", " PO IZDELKU IN DNEVU", Kind::Duplicates, {{"WH"}, {"ITEM"}, {"DAY"}})},
    }};
    return files;
}

class RangeReadTest : public testsupport::DataFolderTest {
protected:
    RangeReadTest() : DataFolderTest(moveFiles()), context_(env_) {}

    static void add(FileAccess& f, int wh, const QString& item, int day, const char* sign, const char* qty,
                    const QString& note, const char* big = "0")
    {
        f.record().clear();
        f.record().setInteger(u"WH", wh);
        f.record().setText(u"ITEM", item);
        f.record().setInteger(u"DAY", day);
        f.record().setText(u"SIGN", QString::fromLatin1(sign));
        f.record().setDecimal(u"QTY", *Decimal::parse(qty));
        f.record().setDecimal(u"BIG", *Decimal::parse(big));
        f.record().setText(u"NOTE", note);
        ASSERT_EQ(f.add(), Status::Ok) << f.lastError().errorText().toStdString();
    }

    // Reads the record of warehouse `wh`, item `item` and day `day` into the buffer.
    static void fetch(FileAccess& f, int wh, const QString& item, int day)
    {
        f.record().clear();
        f.record().setInteger(u"WH", wh);
        f.record().setText(u"ITEM", item);
        f.record().setInteger(u"DAY", day);
        ASSERT_EQ(f.fetch(u"MOV:ITEMDAYKEY"), Status::Ok);
    }

    // The values of `fields` of every record of the range, as the pass gives them.
    static std::vector<std::vector<Value>> pass(FileAccess& f, int wh, const QString& item, int fixed,
                                                const std::vector<QStringView>& fields)
    {
        f.record().clear();
        f.record().setInteger(u"WH", wh);
        f.record().setText(u"ITEM", item);
        std::vector<std::vector<Value>> out;
        EXPECT_EQ(f.readRange(u"MOV:ITEMDAYKEY", fixed, fields,
                              [&](const std::vector<Value>& values) { out.push_back(values); }),
                  Status::Ok);
        return out;
    }

    DataContext context_;
};

// The store itself: rows of a range with the columns named, in their order, any
// direction and position; none named: every column.
TEST_F(RangeReadTest, AStoreReadBringsTheNamedColumnsInTheirOrder)
{
    auto store = env_.connect(nullptr);
    ASSERT_TRUE(store);
    TableSpec spec;
    spec.name = QStringLiteral("moves");
    spec.version = 1;
    spec.columns = {{QStringLiteral("WH"), ColumnKind::Integer},
                    {QStringLiteral("ITEM"), ColumnKind::Text, -1, QString()},
                    {QStringLiteral("DAY"), ColumnKind::Integer},
                    {QStringLiteral("QTY"), ColumnKind::Integer, 3},
                    {QStringLiteral("NOTE"), ColumnKind::Text, -1, QString()}};
    spec.indexes = {{QStringLiteral("moves_item"), {{0}, {1, false, Collation::Slovenian}, {2}}, false}};
    const auto t = store->openTable(folder_.path(), spec);
    ASSERT_TRUE(t) << store->lastError().text.toStdString();
    using S = std::vector<StoredValue>;
    const auto I = [](std::int64_t i) { return StoredValue(i); };
    const auto T = [](const char* s) { return StoredValue(QString::fromUtf8(s)); };
    std::map<QString, std::int64_t> ids;
    // Neighbours on both sides of warehouse 1's item "Č" (days 3, 4, 5).
    for (const S& row : {S{I(1), T("Č"), I(5), I(1500), T("č5")}, S{I(1), T("C"), I(9), I(7), T("c9")},
                         S{I(1), T("Č"), I(3), I(250), T("č3")}, S{I(2), T("Č"), I(1), I(9), T("x")},
                         S{I(1), T("D"), I(1), I(8), T("d1")}, S{I(1), T("Č"), I(4), I(1), T("č4")},
                         S{I(0), T("Č"), I(9), I(0), T("z")}}) {
        const auto id = store->insert(t->handle, row, nullptr);
        ASSERT_TRUE(id) << store->lastError().text.toStdString();
        ids[std::get<QString>(row[4])] = *id;
    }
    struct Case {
        const char* what;
        std::vector<int> columns;
        const char* item;
        bool backward = false;
        std::optional<int> fromDay;  // at or past this day
        int limit = 10;
        std::vector<S> rows;
        std::vector<const char*> notes;  // the rows' own, by their ids
    } cases[] = {
        {"quantity and note", {3, 4}, "Č", false, {}, 10,
         {{I(250), T("č3")}, {I(1), T("č4")}, {I(1500), T("č5")}}, {"č3", "č4", "č5"}},
        {"backward, note before day", {4, 2}, "Č", true, {}, 10,
         {{T("č5"), I(5)}, {T("č4"), I(4)}, {T("č3"), I(3)}}, {"č5", "č4", "č3"}},
        {"from a day on", {4}, "Č", false, 4, 10, {{T("č4")}, {T("č5")}}, {"č4", "č5"}},
        {"up to the limit", {3}, "Č", false, {}, 2, {{I(250)}, {I(1)}}, {"č3", "č4"}},
        {"an empty range", {3, 4}, "Ć", false, {}, 10, {}, {}},
        {"every column", {}, "Č", false, 5, 10, {{I(1), T("Č"), I(5), I(1500), T("č5")}}, {"č5"}},
    };
    for (const Case& k : cases) {
        SeekRequest r;
        r.index = 0;
        r.backward = k.backward;
        r.fixed = 2;
        r.values = {I(1), T(k.item), I(k.fromDay.value_or(0))};
        r.from = k.fromDay ? SeekFrom::AtValues : SeekFrom::Start;
        r.limit = k.limit;
        r.columns = k.columns;
        std::vector<Row> rows(4);  // storage a store may reuse
        ASSERT_TRUE(store->seek(t->handle, r, rows)) << k.what << ": " << store->lastError().text.toStdString();
        ASSERT_EQ(rows.size(), k.rows.size()) << k.what;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].values, k.rows[i]) << k.what << ", row " << i;
            EXPECT_EQ(rows[i].id, ids[QString::fromUtf8(k.notes[i])]) << k.what << ", row " << i;
        }
    }
}

// The layer's pass over a range, bounded on both sides by neighbours in the key, longer
// than one store read and with many records of one day (their order: as added): every
// record once, in key order, the values exact where a binary fraction would not be.
TEST_F(RangeReadTest, ARangePassGivesTheFieldsOfEveryRecordOfTheRangeOnce)
{
    FileAccess& moves = *context_.file(u"MOVE");
    ASSERT_EQ(moves.open(), Status::Ok);
    constexpr int kLines = 5000;
    DataContext::Transaction tx(context_);
    ASSERT_TRUE(tx.ok());
    add(moves, 1, QStringLiteral("A"), 1, "+", "9", QStringLiteral("before"));
    add(moves, 2, QStringLiteral("A"), 1, "+", "9", QStringLiteral("after"));
    add(moves, 2, QStringLiteral("B"), 0, "+", "9", QStringLiteral("next item"));
    add(moves, 2, QStringLiteral("9"), 0, "+", "9", QStringLiteral("item before"));
    for (int i = 0; i < kLines; ++i)
        add(moves, 2, QStringLiteral("A"), 7 + i / 1000, i % 4 == 3 ? "-" : "+", "0.1", QString::number(i),
            i == 0 ? "1234567890123456789012345.678901" : "0.000001");
    add(moves, 3, QStringLiteral("A"), 0, "+", "9", QStringLiteral("next warehouse"));
    ASSERT_TRUE(tx.commit());

    const std::vector<std::vector<Value>> lines = pass(moves, 2, QStringLiteral("A"), 2, {u"NOTE", u"DAY"});
    ASSERT_EQ(int(lines.size()), kLines + 1);
    EXPECT_EQ(lines[0], (std::vector<Value>{QStringLiteral("after"), std::int64_t{1}}));
    for (int i = 0; i < kLines; ++i)
        ASSERT_EQ(lines[std::size_t(i) + 1], (std::vector<Value>{QString::number(i), std::int64_t{7 + i / 1000}})) << i;

    Decimal in, out, big;
    for (const auto& line : pass(moves, 2, QStringLiteral("A"), 2, {u"SIGN", u"QTY", u"BIG"})) {
        ASSERT_EQ(line.size(), 3u);
        const Decimal& q = std::get<Decimal>(line[1]);
        (std::get<QString>(line[0]) == u"+" ? in : out) += q;
        big += std::get<Decimal>(line[2]);
    }
    EXPECT_EQ(in, Decimal(384));  // 3750 × 0.1 + 9
    EXPECT_EQ(out, Decimal(125));
    EXPECT_EQ(big, *Decimal::parse("1234567890123456789012345.683900"));

    struct Case {
        const char* what;
        int wh;
        const char* item;
        int fixed;
        std::size_t records;
    } cases[] = {
        {"a range of one item", 1, "A", 2, 1},
        {"an empty range", 2, "AB", 2, 0},
        {"a warehouse", 2, "", 1, kLines + 3},
        {"the whole key", 0, "", 0, kLines + 5},
    };
    for (const Case& k : cases)
        EXPECT_EQ(pass(moves, k.wh, QString::fromLatin1(k.item), k.fixed, {u"QTY"}).size(), k.records) << k.what;
}

// The pass leaves the buffer, the current record and the position as they were, and
// reads what the store holds each time: another station's insert, change and delete.
TEST_F(RangeReadTest, APassKeepsThePositionAndSeesAnotherStationsChanges)
{
    FileAccess& moves = *context_.file(u"MOVE");
    ASSERT_EQ(moves.open(), Status::Ok);
    for (int i = 0; i < 4; ++i)
        add(moves, 1, QStringLiteral("A"), i, "+", "1", QString::number(i));
    moves.record().clear();
    moves.record().setInteger(u"WH", 1);
    ASSERT_EQ(moves.setRange(u"MOV:ITEMDAYKEY", 1), Status::Ok);
    ASSERT_EQ(moves.next(), Status::Ok);
    ASSERT_EQ(moves.record().text(u"NOTE"), u"0");
    const auto quantities = [&] {
        const FileAccess::SavedBuffer buffer = moves.saveBuffer();
        std::vector<QString> out;
        for (const auto& line : pass(moves, 1, QStringLiteral("A"), 2, {u"QTY"}))
            out.push_back(QString::fromStdString(std::get<Decimal>(line[0]).toString()));
        moves.restoreBuffer(buffer);
        return out;
    };
    EXPECT_EQ(quantities(), (std::vector<QString>{"1.000", "1.000", "1.000", "1.000"}));

    DataContext other(env_);
    FileAccess& theirs = *other.file(u"MOVE");
    ASSERT_EQ(theirs.open(), Status::Ok);
    add(theirs, 1, QStringLiteral("A"), 9, "+", "5", QStringLiteral("theirs"));
    EXPECT_EQ(quantities(), (std::vector<QString>{"1.000", "1.000", "1.000", "1.000", "5.000"})) << "an insert";
    fetch(theirs, 1, QStringLiteral("A"), 2);
    theirs.record().setDecimal(u"QTY", Decimal(7));
    ASSERT_EQ(theirs.put(), Status::Ok);
    EXPECT_EQ(quantities(), (std::vector<QString>{"1.000", "1.000", "7.000", "1.000", "5.000"})) << "a change";
    ASSERT_EQ(theirs.erase(), Status::Ok);
    EXPECT_EQ(quantities(), (std::vector<QString>{"1.000", "1.000", "1.000", "5.000"})) << "a delete";

    // The position went on where it stood.
    EXPECT_EQ(moves.record().text(u"NOTE"), u"0");
    ASSERT_EQ(moves.next(), Status::Ok);
    EXPECT_EQ(moves.record().text(u"NOTE"), u"1");
}

// A look at a few fields of one record finds the record a fetch with the same key values
// finds (the first in key order for the leading components), leaves the buffer, the
// current record and the position as they were, and reads what the store holds each
// time.
TEST_F(RangeReadTest, ALookAtAFewFieldsFindsTheRecordAFetchFindsAndKeepsThePosition)
{
    FileAccess& moves = *context_.file(u"MOVE");
    ASSERT_EQ(moves.open(), Status::Ok);
    for (int i = 3; i >= 0; --i)
        add(moves, 1, QStringLiteral("A"), i, "+", QByteArray::number(i + 1).constData(), QString::number(i));
    add(moves, 2, QStringLiteral("A"), 0, "-", "9", QStringLiteral("other"));
    moves.record().clear();
    moves.record().setInteger(u"WH", 1);
    ASSERT_EQ(moves.setRange(u"MOV:ITEMDAYKEY", 1), Status::Ok);
    ASSERT_EQ(moves.next(), Status::Ok);
    ASSERT_EQ(moves.record().text(u"NOTE"), u"0");
    const auto look = [&](const std::vector<Value>& at, const std::vector<QStringView>& fields, Status expected) {
        std::vector<Value> values;
        EXPECT_EQ(moves.readFieldsAt(u"MOV:ITEMDAYKEY", at, fields, values, Report::Quiet), expected);
        QStringList out;
        for (const Value& v : values)
            out << valueText(v);
        return out.join(u'|');
    };
    const struct {
        const char* what;
        std::vector<Value> at;
        std::vector<QStringView> fields;
        Status status;
        const char* values;
    } cases[] = {
        {"the whole key", {std::int64_t{1}, QStringLiteral("A"), std::int64_t{2}}, {u"NOTE", u"QTY"}, Status::Ok, "2|3.000"},
        {"leading components: the first", {std::int64_t{1}, QStringLiteral("A")}, {u"DAY", u"SIGN"}, Status::Ok, "0|+"},
        {"another warehouse", {std::int64_t{2}}, {u"NOTE"}, Status::Ok, "other"},
        {"none there", {std::int64_t{1}, QStringLiteral("B")}, {u"NOTE"}, Status::NotFound, ""},
        {"no such field", {std::int64_t{1}}, {u"NOSUCH"}, Status::Refused, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(look(c.at, c.fields, c.status), QString::fromLatin1(c.values)) << c.what;

    DataContext other(env_);
    FileAccess& theirs = *other.file(u"MOVE");
    ASSERT_EQ(theirs.open(), Status::Ok);
    fetch(theirs, 1, QStringLiteral("A"), 2);
    theirs.record().setDecimal(u"QTY", Decimal(7));
    ASSERT_EQ(theirs.put(), Status::Ok);
    const std::vector<Value> dayTwo{std::int64_t{1}, QStringLiteral("A"), std::int64_t{2}};
    EXPECT_EQ(look(dayTwo, {u"QTY"}, Status::Ok), u"7.000") << "a change";
    ASSERT_EQ(theirs.erase(), Status::Ok);
    EXPECT_EQ(look(dayTwo, {u"QTY"}, Status::NotFound), u"") << "a delete";

    // The buffer and the position are as they were.
    EXPECT_EQ(moves.record().text(u"NOTE"), u"0");
    ASSERT_EQ(moves.next(), Status::Ok);
    EXPECT_EQ(moves.record().text(u"NOTE"), u"1");
}

// Steps that read a few fields of each record (a list's query over many rows): the same
// records in the same order as whole steps, both ways and across store reads, with the
// key's and the asked fields' values and the others blank; a record read again is whole,
// and steps go on from where they stand when they read whole records again.
TEST_F(RangeReadTest, StepsThatReadSomeFieldsGoOnByTheKeyAndLeaveTheOthersBlank)
{
    FileAccess& moves = *context_.file(u"MOVE");
    ASSERT_EQ(moves.open(), Status::Ok);
    constexpr int kRecords = 150;  // several store reads
    {
        DataContext::Transaction tx(context_);
        ASSERT_TRUE(tx.ok());
        const char* items[] = {"Č", "C", "D"};
        for (int i = 0; i < kRecords; ++i)
            add(moves, 1 + i % 2, QString::fromUtf8(items[i % 3]), i / 3, i % 2 ? "-" : "+", "1.5",
                QStringLiteral("n%1").arg(i));
        ASSERT_TRUE(tx.commit());
    }
    const int note = moves.record().slotOf(u"NOTE");
    struct Seen {
        std::int64_t wh, day;
        QString item, note, sign;
        Decimal qty;
        bool operator==(const Seen&) const = default;
    };
    const auto seen = [&moves] {
        const auto& r = moves.record();
        return Seen{r.integer(u"WH"), r.integer(u"DAY"), r.text(u"ITEM"), r.text(u"NOTE"), r.text(u"SIGN"),
                    r.decimal(u"QTY")};
    };
    const auto walk = [&](bool backward, std::vector<int> stepSlots) {
        moves.setStepSlots(std::move(stepSlots));
        EXPECT_EQ(moves.setToStart(u"MOV:ITEMDAYKEY"), Status::Ok);
        std::vector<Seen> out;
        while ((backward ? moves.previous() : moves.next()) == Status::Ok)
            out.push_back(seen());
        return out;
    };
    for (const bool backward : {false, true}) {
        const std::vector<Seen> whole = walk(backward, {});
        const std::vector<Seen> few = walk(backward, {note});
        ASSERT_EQ(int(whole.size()), kRecords) << backward;
        ASSERT_EQ(few.size(), whole.size()) << backward;
        for (std::size_t i = 0; i < whole.size(); ++i) {
            Seen expected = whole[i];
            expected.sign.clear();
            expected.qty = Decimal().withScale(3);
            ASSERT_EQ(few[i], expected) << backward << ", record " << i;
        }
    }

    // A record read again whole; whole steps from where the few fields' steps stood.
    moves.setStepSlots({note});
    ASSERT_EQ(moves.setToStart(u"MOV:ITEMDAYKEY"), Status::Ok);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(moves.next(), Status::Ok);
    const Seen fortieth = seen();
    ASSERT_EQ(moves.reget(), Status::Ok);
    EXPECT_EQ(moves.record().text(u"SIGN").size(), 1);
    EXPECT_EQ(moves.record().decimal(u"QTY"), *Decimal::parse("1.5"));
    EXPECT_EQ(moves.record().text(u"NOTE"), fortieth.note);
    moves.setStepSlots({});
    int after = 0;
    while (moves.next() == Status::Ok) {
        EXPECT_EQ(moves.record().decimal(u"QTY"), *Decimal::parse("1.5"));
        ++after;
    }
    EXPECT_EQ(after, kRecords - 40);
}

}  // namespace test_rangereads
