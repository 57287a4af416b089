// The stock overview: the choice window's opening warehouse (setting 0 is 1) and type
// texts, "V redu" without a warehouse, the list of every warehouse's records in code
// order with the highlighted row's warehouse, and the print window handed the list's
// warehouse whatever another window chose later.

#include <set>

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

#include "platform/config/inifile.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listsettings.h"
#include "platform/ui/listview.h"
#include "products/productreportfields.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "stock/stockoverview.h"
#include "stock/valuewithoutquantity.h"
#include "support/windowtest.h"

namespace stockoverviewtest {

using platform::Decimal;
using namespace stock;

class OverviewTest : public testsupport::WindowTest {
protected:
    OverviewTest()
    {
        add(u"SFENOTE", {{u"ENOTA", std::int64_t{1}},
                         {u"NAZIV", QStringLiteral("GLAVNO SKLADIŠČE")},
                         {u"TIP", QStringLiteral("V")}});
        add(u"SFENOTE",
            {{u"ENOTA", std::int64_t{2}}, {u"NAZIV", QStringLiteral("TRGOVINA ČŠŽ")}, {u"TIP", QStringLiteral("M")}});
        add(u"SFENOTE",
            {{u"ENOTA", std::int64_t{3}}, {u"NAZIV", QStringLiteral("DRUGO")}, {u"TIP", QStringLiteral("X")}});
        for (const auto& [ean, enota] : std::vector<std::pair<const char*, int>>{{"B2", 1}, {"A1", 2}, {"A1", 1}})
            add(u"ZALOGA", {{u"EAN", QString::fromUtf8(ean)},
                            {u"ENOTA", std::int64_t{enota}},
                            {u"ZALOGA", *Decimal::parse("1.5")}});
    }
    ~OverviewTest() override { shell::globals().OSNOVNAENOTA = 0; }
};

TEST_F(OverviewTest, OpensAtTheMainWarehouseOrOneWithItsType)
{
    for (const auto& [setting, code, type] :
         std::vector<std::tuple<int, int, const char*>>{{0, 1, "VELEPRODAJA"}, {2, 2, "PRODAJA NA DROBNO"}}) {
        shell::globals().OSNOVNAENOTA = std::uint16_t(setting);
        IzborEnotePreglZalogWindow window(context_);
        EXPECT_EQ(window.windowTitle(), "  IZBOR SKLADIŠČA ");
        EXPECT_EQ(window.values().value(overviewkey::Enota).toInt(), code);
        EXPECT_EQ(window.typeShown(), type);
        window.reject();
    }
    // Another type leaves the text as it was.
    shell::globals().OSNOVNAENOTA = 2;
    IzborEnotePreglZalogWindow window(context_);
    window.setValue(overviewkey::Enota, 3);
    EXPECT_EQ(window.typeShown(), "PRODAJA NA DROBNO");
    window.setValue(overviewkey::Enota, 0);
    window.show();
    window.confirm();
    EXPECT_TRUE(window.isVisible());  // no warehouse: the window stays
    window.reject();
}

TEST_F(OverviewTest, ListsEveryWarehousesRecordsInCodeOrder)
{
    context_.values = {{overviewkey::Enota, 2}};
    const platform::ui::ListDeclaration d = browsePregledZalogList(context_.data(), 2);
    platform::ui::ListController list(context_, d);
    ASSERT_TRUE(list.open());
    ASSERT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.cellText(0, 0).trimmed(), "A1");
    EXPECT_EQ(list.cellText(2, 0).trimmed(), "B2");
    EXPECT_EQ(list.cellText(0, 3).trimmed(), "1,500");
    // The print window is installed by name: its button is on; the other is not built.
    EXPECT_EQ(d.extraButtons.size(), 2U);
    EXPECT_EQ(d.extraButtons[1].enabled(list), shell::windowProcedure(kOknoIzpisZalogeVrednosti) != nullptr);
    EXPECT_FALSE(d.extraButtons[0].enabled(list));
}

// The two fields above the list follow the highlighted row's warehouse, whichever was chosen.
TEST_F(OverviewTest, TheFieldsAboveTheListShowTheHighlightedRowsWarehouse)
{
    context_.values = {{overviewkey::Enota, 2}};
    BrowsePregledZalogWindow window(context_);
    ASSERT_TRUE(window.opened());
    platform::ui::ListController& list = window.list();
    ASSERT_EQ(list.rowCount(), 3);
    QLabel* code = window.field(BrowsePregledZalogWindow::kShownWarehouse);
    QLabel* name = window.field(BrowsePregledZalogWindow::kShownWarehouseName);
    ASSERT_TRUE(code && name);
    EXPECT_EQ(code->toolTip(), "Skladišce, v katerem je izdelek");
    EXPECT_EQ(name->toolTip(), "Naziv (ime) skladišca");
    // Rows by code; the two records of A1 in the order of the key's other components.
    std::vector<std::pair<QString, QString>> shown;
    for (int r = 0; r < 3; ++r) {
        list.highlight(r);
        shown.emplace_back(code->text(), name->text());
    }
    EXPECT_EQ(shown[2], std::pair(QStringLiteral("1"), QStringLiteral("GLAVNO SKLADIŠČE")));
    const std::set<std::pair<QString, QString>> a1{shown[0], shown[1]};
    EXPECT_EQ(a1, (std::set<std::pair<QString, QString>>{{QStringLiteral("1"), QStringLiteral("GLAVNO SKLADIŠČE")},
                                                         {QStringLiteral("2"), QStringLiteral("TRGOVINA ČŠŽ")}}));
    // Above the list.
    window.resize(800, 500);
    window.layout()->activate();
    EXPECT_LT(code->geometry().bottom(), window.view()->geometry().top());
}

// The window's list keeps its sort when the window goes, for the next opening: the list
// closes while the declaration it keeps the sort by is still there (AddressSanitizer
// found it reading a declaration the window had freed before; the plain build may show
// nothing).
TEST_F(OverviewTest, TheWindowGoingKeepsTheListsSortForTheNextOpening)
{
    const QString ini = folder_.file(QStringLiteral("KAL.INI"));
    context_.settings = platform::Settings(std::make_shared<platform::IniFile>(ini));
    context_.values = {{overviewkey::Enota, 2}};
    constexpr int kStock = 3;  // "Zaloga"
    {
        BrowsePregledZalogWindow window(context_);
        ASSERT_TRUE(window.opened());
        EXPECT_TRUE(window.list().sortByColumn(kStock));
        EXPECT_TRUE(window.list().sortByColumn(kStock));  // again: the other way
    }
    const platform::ui::ListDeclaration d = browsePregledZalogList(context_.data(), 2);
    const auto kept =
        platform::ui::readListSort(platform::Settings(std::make_shared<platform::IniFile>(ini)), d.procedure, d.listControl);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->column, kStock + 1);
    EXPECT_FALSE(kept->ascending);
    BrowsePregledZalogWindow again(context_);
    ASSERT_TRUE(again.opened());
    EXPECT_EQ(again.list().sortColumn(), kStock);
    EXPECT_FALSE(again.list().ascending());
    context_.settings.reset();
}

TEST_F(OverviewTest, ThePrintWindowIsHandedTheListsWarehouse)
{
    QVariantMap handed;
    shell::installWindowStarter([&handed](const QString&, const QVariantMap& values, shell::ProcedureFactory) {
        handed = values;
        return true;
    });
    shell::installWindowProcedure(kOknoIzpisZalogeVrednosti, &OknoIzpisZalogeVrednosti);
    const platform::ui::ListDeclaration d = browsePregledZalogList(context_.data(), 2);
    platform::ui::ListController list(context_, d);
    ASSERT_TRUE(list.open());
    shell::globals().Enota = 1;  // chosen meanwhile elsewhere
    ASSERT_TRUE(d.extraButtons[1].enabled(list));
    d.extraButtons[1].action(list);
    EXPECT_EQ(handed.value(valuekey::Enota).toInt(), 2);
    shell::installWindowStarter({});
}

}  // namespace stockoverviewtest
