// The printed list of product groups: groups alone or with their subgroups, by name and
// by code, subgroups by code under each group, the closing lines, an empty group file,
// supplier mode, and the option window with its proposals and the group list's F5.

#include <QRadioButton>
#include <QRegularExpression>

#include "catalogreporttest.h"
#include "products/groups.h"
#include "products/groupsreport.h"
#include "products/productreportfields.h"

namespace test_groupsreport {

using namespace productstest;
using namespace products;
namespace key = products::productreportkey;

class GroupsReportTest : public CatalogReportTest {};

TEST_F(GroupsReportTest, GroupsAloneOrWithSubgroupsByNameOrByCode)
{
    addGroups();
    const Texts names = {"Barve in laki", "Orodje", "Vijačni material", "Čopiči", "Notranje barve", "Ročno orodje"};
    const struct {
        int mode;
        QVariant sort;
        Texts order;
        const char* mark;
        const char* criterion;
    } cases[] = {
        {1, 1, {"Barve in laki", "Orodje", "Vijačni material"}, "Samo skupine izdelkov", "Razvrščanje: Po nazivu"},
        {1, 2, {"Barve in laki", "Orodje", "Vijačni material"}, "Samo skupine izdelkov", "Razvrščanje: Po šifri"},
        // subgroups by code under their group, whatever was printed before
        {2, 1, {"Barve in laki", "Notranje barve", "Čopiči", "Orodje", "Ročno orodje", "Vijačni material"},
         "Skupine izdelkov s podskupinami", "Razvrščanje: Po nazivu"},
        // another report's order: by name, and the closing line names no order
        {2, 9, {"Barve in laki", "Notranje barve", "Čopiči", "Orodje", "Ročno orodje", "Vijačni material"},
         "Skupine izdelkov s podskupinami", ""},
        {1, 0, {"Barve in laki", "Orodje", "Vijačni material"}, "Samo skupine izdelkov", ""},
        // none chosen yet: the order at the program's start, by name
        {2, {}, {"Barve in laki", "Notranje barve", "Čopiči", "Orodje", "Ročno orodje", "Vijačni material"},
         "Skupine izdelkov s podskupinami", "Razvrščanje: Po nazivu"},
    };
    // By name "Barve in laki" < "Orodje" < "Vijačni material" as by code; a group named
    // to come first by name while its code is the highest shows the order apart.
    add(u"SFGRUPE", {{u"SIFRA", num(3000)}, {u"NAZIV", txt("Abrazivi")}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode * 100 + c.sort.toInt());
        context_.values = {{key::Checkbox1, c.mode}, {key::NazivIzpisa, QStringLiteral("Skupine")}};
        if (c.sort.isValid())
            context_.values.insert(key::Sort, c.sort);
        ASSERT_TRUE(runReport(izpisSifrantGrup()));
        ASSERT_EQ(run_->outcome(), ReportRun::Outcome::Shown);
        Texts order = c.order;
        if (c.sort.toInt() == 2)
            order.append("Abrazivi");
        else
            order.prepend("Abrazivi");
        EXPECT_EQ(printedOf(names + Texts{"Abrazivi"}), order);
        EXPECT_TRUE(printed().contains(QString::fromUtf8(c.mark)));
        const Texts criteria = printed().filter(QRegularExpression(QStringLiteral("^Razvrščanje")));
        EXPECT_EQ(criteria, *c.criterion ? Texts{QString::fromUtf8(c.criterion)} : Texts{});
        EXPECT_LT(presented_.find(order.last())->place.top(), presented_.find("Nastavitev izpisa:")->place.top());
    }
    EXPECT_TRUE(messages_.shown().empty());
}

TEST_F(GroupsReportTest, LinesCarryCodeAndNameWithTheSubgroupCodeUnderTheGroupName)
{
    addGroups();
    context_.values = {{key::Checkbox1, 2}, {key::Sort, 2}, {key::NazivIzpisa, QStringLiteral("Šifrant skupin")}};
    ASSERT_TRUE(runReport(izpisSifrantGrup()));
    EXPECT_EQ(lineOf("Vijačni material"), (Texts{"1234", "Vijačni material"}));
    EXPECT_EQ(lineOf("Čopiči"), (Texts{"5", "Čopiči"}));
    EXPECT_EQ(lineOf("Šifra"), (Texts{"Šifra", "Naziv"}));
    EXPECT_TRUE(printed().contains("1 od 1"));
    EXPECT_TRUE(printed().contains("Šifrant skupin"));
    EXPECT_TRUE(printed().contains("05.03.2026"));
    const double groupName = presented_.find("Barve in laki")->place.left();
    EXPECT_GT(presented_.find("Čopiči")->place.left(), groupName);
    // The subgroup's code stands under the group's name (it begins where the name begins).
    for (const PageText& t : presented_.page(1).texts) {
        if (t.text.trimmed() == "5") {
            EXPECT_GE(t.place.right(), groupName);
        }
    }
}

TEST_F(GroupsReportTest, NoGroupsIsAnEmptyReportNotACancelledOne)
{
    context_.values = {{key::Checkbox1, 2}, {key::Sort, 1}};
    ASSERT_TRUE(runReport(izpisSifrantGrup()));
    EXPECT_EQ(run_->outcome(), ReportRun::Outcome::Empty);
    EXPECT_EQ(presentations_, 0);
    const std::vector<platform::Message> shown = messages_.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Please note...");
    EXPECT_EQ(shown[0].text, kEmptyNotice);
    EXPECT_EQ(shown[0].icon, platform::MessageIcon::Information);
}

TEST_F(GroupsReportTest, SupplierModeListsTheSuppliersByPartnerCodeAndStoredName)
{
    shell::globals().PodgrupaDobavitelj = 1;
    add(u"SFGRUPE", {{u"SIFRA", num(4)}, {u"NAZIV", txt("Dobavitelji barv")}});
    add(u"SFPODGRU", {{u"SIFRA", num(4)}, {u"PODSIFRA", num(65535)}, {u"NAZIV", txt("Kovač d.o.o.")}});
    add(u"SFPODGRU", {{u"SIFRA", num(4)}, {u"PODSIFRA", num(12)}, {u"NAZIV", txt("Žunič s.p.")}});
    context_.values = {{key::Checkbox1, 2}, {key::Sort, 1}};
    ASSERT_TRUE(runReport(izpisSifrantGrup()));
    EXPECT_EQ(printedOf({"Kovač d.o.o.", "Žunič s.p."}), (Texts{"Žunič s.p.", "Kovač d.o.o."}));
    EXPECT_EQ(lineOf("Kovač d.o.o."), (Texts{"65535", "Kovač d.o.o."}));
}

TEST_F(GroupsReportTest, OptionWindowResetsModeAndTitleAndKeepsTheLastOrder)
{
    context_.values = {{key::Checkbox1, 2}, {key::NazivIzpisa, QStringLiteral("Star naslov")}};
    shell::globals().SORT = 2;  // the order chosen last in the program
    OknoIzpisaGrupWindow window(context_);
    EXPECT_EQ(window.windowTitle(), "  IZPIS ŠIFRANTA SKUPIN IN PODSKUPIN");
    EXPECT_EQ(window.entry(key::NazivIzpisa)->text(), "Šifrant skupin in podskupin");
    Texts checked;
    for (QRadioButton* r : window.findChildren<QRadioButton*>())
        if (r->isChecked())
            checked << r->text();
    EXPECT_EQ(checked, (Texts{" Samo skupine", " Po šifri"}));
    window.entry(key::NazivIzpisa)->setText("Moj naslov");
    window.start();
    EXPECT_EQ(context_.values.value(key::Checkbox1).toInt(), 1);
    EXPECT_EQ(context_.values.value(key::Sort).toInt(), 2);
    EXPECT_EQ(context_.values.value(key::NazivIzpisa).toString(), "Moj naslov");

    // Another report's order shows no choice.
    shell::globals().SORT = 3;
    OknoIzpisaGrupWindow other(context_);
    int sortChecked = 0;
    for (QRadioButton* r : other.findChildren<QRadioButton*>())
        if (r->isChecked() && r->text().startsWith(" Po "))
            ++sortChecked;
    EXPECT_EQ(sortChecked, 0);
}

TEST_F(GroupsReportTest, TheGroupListsPrintButtonOpensTheOptionWindow)
{
    for (bool suppliers : {false, true}) {
        const platform::ui::ListDeclaration& list = browseSFGRUPEList(suppliers);
        ASSERT_EQ(list.extraButtons.size(), 1u);
        EXPECT_EQ(list.extraButtons[0].caption, "&Tiskaj   [F5]");
        EXPECT_FALSE(list.extraButtons[0].enabled);  // always enabled
        EXPECT_TRUE(list.extraButtons[0].action);
    }
}

}  // namespace test_groupsreport
