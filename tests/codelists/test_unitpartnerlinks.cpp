// Unit-partner links: names read per row (blank when missing), the tabs' orders, the
// form's names by lookup, a link without unit or partner kept as code 0, both keys unique.

#include "codelists/unitpartnerlinks.h"
#include "platform/ui/lookup.h"
#include "support/windowtest.h"

namespace test_unitpartnerlinks {

using namespace platform::ui;
using namespace codelists;
using platform::data::Status;
using Texts = std::vector<QString>;

// The fixture stores three units, three partners and three links. The tests then work through the
// list and its form, and links() reads the table afterwards. The link 9-7 names a unit that has no
// record, which is the case for a blank name in the list.
class LinksTest : public testsupport::WindowTest {
protected:
    LinksTest()
    {
        for (int unit = 1; unit <= 3; ++unit)
            add(u"SFENOTE", {{u"ENOTA", std::int64_t{unit}}, {u"NAZIV", QStringLiteral("Enota %1").arg(unit)},
                             {u"TIP", QStringLiteral("V")}});
        // Code 65536 is 2 to the 16th, so a partner code cut to 16 bits anywhere on its way would
        // come back as 0 and fail the expectations. The names start differently, so "dva" and
        // "vel" each find one partner.
        const struct {
            std::int64_t code;
            const char* name;
        } partners[] = {{7, "Sedmi"}, {65536, "Veliki"}, {20, "Dvajseti"}};
        for (const auto& p : partners)
            add(u"SFPARTN", {{u"SIFRA", p.code}, {u"NAZIV", QString::fromUtf8(p.name)}});
        // Unit 2 is stored before unit 1, so the list can show 1, 2, 9 only by following its key,
        // not the order of entry.
        addLink(2, 65536);
        addLink(1, 20);
        addLink(9, 7);  // a unit that is gone
    }

    void addLink(int unit, std::int64_t partner)
    {
        add(u"SFENPAR", {{u"ENOTA", std::int64_t{unit}}, {u"SIFRA", partner}});
    }
    QStringList links() const
    {
        return sqlRows(QStringLiteral("SELECT enota || '-' || sifra FROM sfenpar ORDER BY enota"));
    }

    // A new link with the unit and partner of these codes (0: left empty), saved.
    void addThroughForm(ListController& list, int unit, std::int64_t partner)
    {
        list.trigger(ListAction::Insert);
        FormController& f = form();
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Adding a SFENPAR Record"));
        EXPECT_EQ(f.text(f.fieldIndex(u"SFENOTE:NAZIV")), QString());
        EXPECT_EQ(f.text(f.fieldIndex(u"SFPARTN:NAZIV")), QString());
        // The codes go straight into the form's record, past the lookups. That lets a test save
        // code 0, or a pair already in use, and see what the keys say.
        f.file().record().setInteger(u"ENOTA", unit);
        f.file().record().setInteger(u"SIFRA", partner);
        // A refused save leaves the form open, so the caller must check for that and cancel it
        // before the next case.
        f.ok();
    }
};

TEST_F(LinksTest, ListShowsNamesPerRowInTheOrderOfEitherTab)
{
    auto list = openList(browseSFENPARList());
    EXPECT_EQ(columnText(*list, 0), (Texts{"1", "2", "9"}));
    // The blank belongs to 9-7. A name left over from the row before would show here as "Enota 2".
    EXPECT_EQ(columnText(*list, 1), (Texts{"Enota 1", "Enota 2", ""}));
    EXPECT_EQ(columnText(*list, 2), (Texts{"20", "65536", "7"}));
    EXPECT_EQ(columnText(*list, 3), (Texts{"Dvajseti", "Veliki", "Sedmi"}));
    EXPECT_FALSE(list->isAvailable(ListAction::Select));
    list->setSortOrder(1);
    // Partners are ordered as numbers; as text, "7" would come last, after "65536".
    EXPECT_EQ(columnText(*list, 2), (Texts{"7", "20", "65536"}));
    ASSERT_TRUE(list->locatorKey(u'9'));  // the first partner at or after 9
    EXPECT_EQ(list->rowRecord(list->highlighted()).integer(u"SIFRA"), 20);
}

TEST_F(LinksTest, LinkWithoutUnitOrPartnerIsSavedWithCode0AndOnlyOnce)
{
    runSql("DELETE FROM sfenpar");
    // The cases build on each other. 0-7 is saved, so 0-20 meets unit 0 again and the unit key
    // refuses it. 3-0 is saved, so 2-0 meets partner 0 again and the partner key refuses it. Code
    // 0 thus counts as a value in both keys.
    const struct {
        int unit;
        std::int64_t partner;
        const char* key;  // the duplicate key that refuses it; nullptr: saved
    } cases[] = {{0, 7, nullptr}, {0, 20, " PO ŠIFRI"}, {3, 0, nullptr}, {2, 0, "PO PARTNERJU"}};
    auto list = openList(browseSFENPARList());
    for (const auto& c : cases) {
        messages_.clear();
        addThroughForm(*list, c.unit, c.partner);
        if (c.key) {
            ASSERT_TRUE(anyFormOpen());
            ASSERT_EQ(titles(), Texts{"Duplicate Key Error"}) << c.unit << " " << c.partner;
            EXPECT_TRUE(messages_.shown().front().text.endsWith(QString::fromUtf8(c.key)));
            // The answer is queued before cancel(), which asks whether to save the changed record.
            messages_.answer(2);
            form().cancel();
        } else {
            EXPECT_TRUE(messages_.shown().empty()) << c.unit << " " << c.partner;
        }
        EXPECT_FALSE(anyFormOpen());
    }
    EXPECT_EQ(links(), (QStringList{"0-7", "3-0"}));
}

TEST_F(LinksTest, UnitAndPartnerStandInOneLinkEach)
{
    auto list = openList(browseSFENPARList());
    // 1-7 breaks both keys, as unit 1 has partner 20 and partner 7 has unit 9, and the unit key is
    // the one named. 3-20 has a free unit, so only the partner key can refuse it.
    const struct {
        int unit;
        std::int64_t partner;
        const char* key;
    } cases[] = {{1, 7, " PO ŠIFRI"}, {3, 20, "PO PARTNERJU"}};
    for (const auto& c : cases) {
        messages_.clear();
        addThroughForm(*list, c.unit, c.partner);
        ASSERT_TRUE(anyFormOpen());
        ASSERT_EQ(titles(), Texts{"Duplicate Key Error"});
        EXPECT_TRUE(messages_.shown().front().text.endsWith(QString::fromUtf8(c.key))) << messages_.shown().front().text.toStdString();
        messages_.answer(2);
        form().cancel();
    }
    EXPECT_EQ(links(), (QStringList{"1-20", "2-65536", "9-7"}));
}

TEST_F(LinksTest, ChangeShowsTheLinkedNamesAndATypedNameGivesItsCode)
{
    auto list = openList(browseSFENPARList());
    list->down();  // unit 2
    list->trigger(ListAction::Change);
    FormController& f = form();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Changing a SFENPAR Record"));
    EXPECT_EQ(f.text(f.fieldIndex(u"SFENOTE:NAZIV")), QStringLiteral("Enota 2"));
    EXPECT_EQ(f.text(f.fieldIndex(u"SFPARTN:NAZIV")), QStringLiteral("Veliki"));
    EXPECT_TRUE(f.field(f.fieldIndex(u"SFPARTN:SIFRA")).readOnly);

    // The lookup is built from the field's own declaration and the same context, so a typed name
    // writes its code into the open form's record without a window.
    LookupField unit(*f.field(f.fieldIndex(u"SFENOTE:NAZIV")).lookup, context_);
    EXPECT_EQ(unit.typeName(QStringLiteral("enota 3")), TypedName::Found);
    EXPECT_EQ(f.file().record().integer(u"ENOTA"), 3);
    LookupField partner(*f.field(f.fieldIndex(u"SFPARTN:NAZIV")).lookup, context_);
    EXPECT_EQ(partner.typeName(QStringLiteral("dva")), TypedName::Found);
    EXPECT_EQ(f.file().record().integer(u"SIFRA"), 20);
    EXPECT_EQ(f.text(f.fieldIndex(u"SFPARTN:SIFRA")), QStringLiteral("20"));
    f.ok();  // 20 stands for unit 1
    EXPECT_EQ(titles(), Texts{"Duplicate Key Error"});
    ASSERT_TRUE(anyFormOpen());
    // A name that matches nothing clears the code to 0 instead of keeping 20 from the lookup
    // before.
    EXPECT_EQ(partner.typeName(QStringLiteral("xyz")), TypedName::NoMatch);
    EXPECT_EQ(f.file().record().integer(u"SIFRA"), 0);
    // This returns to partner 65536, which the record being changed already holds, so its own
    // entry is no duplicate and 2-65536 becomes 3-65536.
    EXPECT_EQ(partner.typeName(QStringLiteral("vel")), TypedName::Found);
    f.ok();
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(links(), (QStringList{"1-20", "3-65536", "9-7"}));
}

}  // namespace test_unitpartnerlinks
