// What a field cannot hold: a text longer than the field is cut without splitting a
// character, a whole number outside its type's range is refused, and a numbered field
// that holds no higher number refuses new records.

#include "datafixture.h"

namespace test_fieldlimits {

using namespace datatest;

class FieldLimitTest : public DataTest {};

TEST_F(FieldLimitTest, TextIsCutWithoutSplittingACharacter)
{
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");  // one character, two code units
    ASSERT_EQ(face.size(), 2);
    struct Case {
        QString given;
        QString kept;
    } cases[] = {
        {QString(19, u'a') + face, QString(19, u'a')},  // would end on half of it
        {QString(18, u'a') + face + QStringLiteral("b"), QString(18, u'a') + face},
        {QStringLiteral("Čevelj ") + face, QStringLiteral("Čevelj ") + face},
    };
    FileAccess& doc = file(u"DOC");  // NAME: text 20
    ASSERT_EQ(doc.open(), Status::Ok);
    for (const Case& c : cases) {
        ASSERT_EQ(doc.prime(), Status::Ok);
        doc.record().setText(u"NAME", c.given);
        EXPECT_EQ(doc.record().text(u"NAME"), c.kept) << c.given.toStdString();
        EXPECT_TRUE(doc.record().text(u"NAME").isValidUtf16());
        ASSERT_EQ(doc.insert(), Status::Ok);
        ASSERT_EQ(doc.reget(), Status::Ok);
        EXPECT_EQ(doc.record().text(u"NAME"), c.kept);
    }
}

// A number the field cannot hold is refused on every write, as a decimal is; it never
// goes in cut to the type's width (256 into a u8 as 0).
TEST_F(FieldLimitTest, WholeNumbersOutsideTheirTypeAreRefused)
{
    struct Case {
        const char16_t* field;
        std::int64_t value;
        bool fits;
    } cases[] = {
        {u"LEVEL", 255, true},  {u"LEVEL", 256, false}, {u"LEVEL", -1, false},       {u"GRP", 65535, true},
        {u"GRP", 65536, false}, {u"GRP", -1, false},    {u"DAY", -2147483648, true}, {u"DAY", 2147483648, false},
    };
    FileAccess& ev = file(u"EVENT");
    ASSERT_EQ(ev.open(), Status::Ok);
    ev.record().clear();
    ASSERT_EQ(ev.insert(), Status::Ok);  // a record for the updates
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QStringView(c.field)).arg(c.value).toStdString());
        ev.record().clear();
        ev.record().setInteger(c.field, c.value);
        EXPECT_EQ(ev.record().integer(c.field), c.value);  // the buffer keeps what it was given
        messages_.clear();
        EXPECT_EQ(ev.update(OnChanged::KeepBuffer, Report::Quiet) == Status::Ok, c.fits);
        EXPECT_EQ(ev.add() == Status::Ok, c.fits);
        if (c.fits) {
            ASSERT_EQ(ev.reget(), Status::Ok);
            EXPECT_EQ(ev.record().integer(c.field), c.value);
            continue;
        }
        EXPECT_TRUE(ev.lastError().errorText().contains(QStringLiteral("EV:%1").arg(QStringView(c.field))))
            << ev.lastError().errorText().toStdString();
        EXPECT_EQ(ev.insert(), Status::Refused);
        EXPECT_EQ(titles(), std::vector<QString>{QStringLiteral("Record Insert Error")});
    }
    EXPECT_EQ(ev.records(), 1 + 3);  // the first and one add of each value that fits
}

TEST_F(FieldLimitTest, NumberingStopsWithAMessageWhenTheFieldIsFull)
{
    // LINENO is u16: 65535 is the last number a document's lines can take.
    FileAccess& line = file(u"LINE");
    ASSERT_EQ(line.open(), Status::Ok);
    addRaw(line, {{"KIND", QStringLiteral("A")}, {"NO", std::int64_t{1}}, {"LINENO", std::int64_t{65534}}});
    auto primeLine = [&line] {
        line.record().clear();
        line.record().setText(u"KIND", QStringLiteral("A"));
        line.record().setInteger(u"NO", 1);
        return line.prime(Priming::KeepBuffer);
    };
    ASSERT_EQ(primeLine(), Status::Ok);
    EXPECT_EQ(line.record().integer(u"LINENO"), 65535);
    ASSERT_EQ(line.insert(), Status::Ok);

    for (int attempt = 0; attempt < 2; ++attempt) {
        messages_.clear();
        EXPECT_EQ(primeLine(), Status::Refused);
        ASSERT_EQ(titles(), std::vector<QString>{QStringLiteral("Record Insert Error")});  // no "Try Again?"
        EXPECT_TRUE(messages_.shown()[0].text.contains(QStringLiteral("LINE:DOCKEY"))) << messages_.shown()[0].text.toStdString();
        EXPECT_FALSE(line.isReserved());
    }
    EXPECT_EQ(line.records(), 2);  // no record numbered 0

    // An insert without priming is refused the same way; another document still numbers.
    messages_.clear();
    line.record().clear();
    line.record().setText(u"KIND", QStringLiteral("A"));
    line.record().setInteger(u"NO", 1);
    EXPECT_EQ(line.insert(), Status::Refused);
    EXPECT_EQ(titles(), std::vector<QString>{QStringLiteral("Record Insert Error")});
    line.record().setInteger(u"NO", 2);
    ASSERT_EQ(line.insert(), Status::Ok);
    EXPECT_EQ(line.record().integer(u"LINENO"), 1);
}

}  // namespace test_fieldlimits
