// The reconstruction window: what it proposes, what " POTRDI" refuses, and a run from
// the confirmation to its closing message, with the line check's cases listed first.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/ui/listview.h"
#include "products/productreportfields.h"
#include "shell/globals.h"
#include "stock/stockrebuildwindow.h"
#include "support/windowtest.h"
#include "support/waiting.h"

namespace test_stockrebuildwindow {

using platform::Decimal;
using platform::data::Value;
using platform::ui::Response;
using namespace stock;

const QString kCode = QStringLiteral("3830000000011");

using testsupport::waitFor;

class RebuildWindowTest : public testsupport::WindowTest {
protected:
    RebuildWindowTest()
    {
        add(u"ARTIKLI", {{u"EAN", kCode}, {u"KRATEKNAZIV", QStringLiteral("VIJAK ČŠŽ")}, {u"VRSTAIZDELKA", QStringLiteral("B")}});
        add(u"SFENOTE", {{u"ENOTA", std::int64_t{1}}, {u"NAZIV", QStringLiteral("GLAVNO SKLADIŠČE")}});
        add(u"SFENOTE", {{u"ENOTA", std::int64_t{2}}, {u"NAZIV", QStringLiteral("TRGOVINA")}});
        shell::globals().OSNOVNAENOTA = 2;
    }
    ~RebuildWindowTest() override { shell::globals().OSNOVNAENOTA = 0; }

    void addLine(int number, const char* quantity, const char* cost, const char* sign, platform::DayNumber date)
    {
        add(u"DOKPROME", {{u"VRSTAPRODAJE", QStringLiteral("V")},
                          {u"ENOTA", std::int64_t{1}},
                          {u"OZNAKADOKUMENTA", QStringLiteral("I")},
                          {u"VRSTAPROMETA", std::int64_t{31}},
                          {u"STEVILKADOKUMENTA", std::int64_t{number}},
                          {u"POSTAVKADOKUMENTA", std::int64_t{1}},
                          {u"EAN", kCode},
                          {u"BLAGOALISTORITEV", QStringLiteral("B")},
                          {u"KOLICINA", *Decimal::parse(quantity)},
                          {u"NABAVNACENA", *Decimal::parse(cost)},
                          {u"PROMETNAZALOGO", QString::fromUtf8(sign)},
                          {u"DATUMDOKUMENTA", std::int64_t{date}}});
    }

    std::vector<QString> stock() { return stored(u"ZALOGA", u"ZALOGA:ENOTAKLJUC", u"ZALOGA"); }
};

TEST_F(RebuildWindowTest, ProposesTheMainWarehouseAndTheCalledProduct)
{
    context_.values = {{rebuildkey::Artikel, kCode}, {rebuildkey::Enota, 7}, {rebuildkey::TudiStoritev, 1}};
    OknoRekonstrukcijaZalogIzdelkaWindow window(context_);
    EXPECT_EQ(window.windowTitle(), " REKONSTRUKCIJA ");
    EXPECT_EQ(window.startButton()->text(), " POTRDI");
    EXPECT_EQ(window.cancelButton()->text(), " PREKLIČI");
    EXPECT_EQ(window.entry(rebuildkey::Enota)->text(), "2");
    EXPECT_EQ(products::codeListNameShown(window, rebuildkey::Enota), "TRGOVINA");
    EXPECT_EQ(window.entry(rebuildkey::Artikel)->text(), kCode);
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("KRATEKNAZIV"))->text(), "VIJAK ČŠŽ");
    EXPECT_EQ(window.values().value(rebuildkey::TudiStoritev).toInt(), 0);  // the box is the window's
}

TEST_F(RebuildWindowTest, ConfirmRefusesWarehouseZeroAndAnUnknownProduct)
{
    context_.values = {{rebuildkey::Artikel, kCode}};
    OknoRekonstrukcijaZalogIzdelkaWindow window(context_);
    window.show();
    window.setValue(rebuildkey::Enota, 0);
    window.confirm();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(messages_.shown().empty());

    window.setValue(rebuildkey::Enota, 1);
    window.setValue(rebuildkey::Artikel, QStringLiteral("38300X"));
    window.confirm();
    EXPECT_TRUE(window.isVisible());
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].text, "Izdelka s šifro 38300X ni v šifrantu izdelkov !");
    window.reject();
}

TEST_F(RebuildWindowTest, ARunListsItsCasesThenSaysItIsDone)
{
    addLine(1, "10", "2", "+", platform::dayFromCivil(2026, 3, 1));
    addLine(2, "4", "9", "", platform::dayFromCivil(2026, 3, 2));  // the check takes the kind's sign
    add(u"SFVRPROM", {{u"VRSTAPRODAJE", QStringLiteral("V")}, {u"OZNAKADOKUMENTA", QStringLiteral("I")},
                      {u"VRSTAPROMETA", std::int64_t{31}}, {u"PROMETNAZALOGO", QStringLiteral("-")}});
    bool ended = false;
    auto* run = new RebuildRun(context_, {{rebuildkey::Enota, 1}, {rebuildkey::Artikel, kCode}});
    QObject::connect(run, &RebuildRun::ended, [&ended] { ended = true; });
    run->start();
    platform::ui::ListView* cases = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* v = w->findChild<platform::ui::ListView*>(); v && w->isVisible())
                cases = v;
        return cases != nullptr;
    }));
    EXPECT_EQ(cases->controller().rowCount(), 1);
    EXPECT_TRUE(messages_.shown().empty());  // the message follows the list
    cases->window()->close();
    ASSERT_TRUE(waitFor([&] { return ended; }));
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].title, " OBVESTILO");
    EXPECT_EQ(messages_.shown()[0].text, "Rekonstrukcija zalog za izdelek 3830000000011    je končana.");
    EXPECT_EQ(stock(), (std::vector<QString>{QStringLiteral("6.000")}));
}

}  // namespace test_stockrebuildwindow
