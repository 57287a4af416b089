// Values on their way into the store: a decimal that its field cannot hold is
// refused, naming the field and the value, and never stored as something else;
// places are rounded half away from zero.

#include "datafixture.h"

namespace test_storedvalues {

using namespace datatest;
using platform::Decimal;

class StoredValueTest : public DataTest {
protected:
    void SetUp() override { ASSERT_EQ(file(u"DOC").open(), Status::Ok); }

    // A new document (dec 9.2 AMOUNT) with `amount`; Ok or why not.
    Status insertWith(const char* amount)
    {
        FileAccess& doc = file(u"DOC");
        doc.record().clear();
        doc.record().setText(u"STATUS", QStringLiteral("D"));
        doc.record().setDecimal(u"AMOUNT", *Decimal::parse(amount));
        return doc.insert();
    }

    Decimal storedAmount()
    {
        FileAccess& reader = file(u"DOC", 1);
        EXPECT_EQ(reader.open(), Status::Ok);
        reader.record().setInteger(u"ID", file(u"DOC").record().integer(u"ID"));
        EXPECT_EQ(reader.fetch(u"DOC:IDKEY"), Status::Ok);
        return reader.record().decimal(u"AMOUNT");
    }
};

TEST_F(StoredValueTest, ADecimalWithMoreWholeDigitsThanItsFieldIsRefusedAndNamed)
{
    struct Case {
        const char* amount;
        bool fits;
        const char* named;  // the value as the refusal names it
    } cases[] = {
        {"1234567.99", true, ""},
        {"-1234567.99", true, ""},
        {"9999999.994", true, ""},                // rounds to 9999999.99
        {"9999999.995", false, "10000000.00"},    // rounds up past the field
        {"12345678", false, "12345678.00"},
        {"-12345678", false, "-12345678.00"},
        {"123456789012.34", false, "123456789012.34"},            // was kept as it is
        {"99999999999999999.99", false, "99999999999999999.99"},  // was stored as 0.00
    };
    for (const Case& c : cases) {
        messages_.clear();
        const auto before = file(u"DOC").records();
        if (c.fits) {
            EXPECT_EQ(insertWith(c.amount), Status::Ok) << c.amount;
            EXPECT_EQ(storedAmount(), Decimal::parse(c.amount)->rounded(2)) << c.amount;
            continue;
        }
        EXPECT_EQ(insertWith(c.amount), Status::Refused) << c.amount;
        EXPECT_EQ(file(u"DOC").records(), before) << c.amount;
        EXPECT_TRUE(file(u"DOC").lastError().text.startsWith(QStringLiteral("Value Out Of Range"))) << c.amount;
        ASSERT_EQ(messages_.shown().size(), 1u) << c.amount;
        EXPECT_EQ(messages_.shown()[0].title, QStringLiteral("Record Insert Error"));
        EXPECT_TRUE(messages_.shown()[0].text.contains(
            QStringLiteral("%1 does not fit DOC:AMOUNT (dec 9.2)").arg(QString::fromLatin1(c.named))))
            << messages_.shown()[0].text.toStdString();
    }
}

TEST_F(StoredValueTest, AChangeToAValueThatDoesNotFitLeavesTheStoredRecord)
{
    ASSERT_EQ(insertWith("10.00"), Status::Ok);
    FileAccess& doc = file(u"DOC");
    doc.record().setDecimal(u"AMOUNT", *Decimal::parse("99999999999999999.99"));
    messages_.clear();
    EXPECT_EQ(doc.update(), Status::Refused);
    EXPECT_EQ(titles(), std::vector<QString>{QStringLiteral("Record was not updated")});
    EXPECT_EQ(doc.put(), Status::Refused);  // the direct statement too, without a message
    EXPECT_TRUE(doc.lastError().text.startsWith(QStringLiteral("Value Out Of Range")));
    EXPECT_EQ(storedAmount(), Decimal(10));
}

TEST_F(StoredValueTest, PlacesAreRoundedHalfAwayFromZero)
{
    for (const auto& [given, stored] : {std::pair{"1.005", "1.01"}, {"-1.005", "-1.01"}, {"2.344", "2.34"},
                                        {"-2.345", "-2.35"}, {"0.004", "0.00"}}) {
        ASSERT_EQ(insertWith(given), Status::Ok) << given;
        EXPECT_EQ(storedAmount(), *Decimal::parse(stored)) << given;
    }
}

}  // namespace test_storedvalues
