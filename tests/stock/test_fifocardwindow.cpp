// The FIFO card's window: what it proposes at opening, the type text that follows the
// warehouse, "V redu" without a warehouse, and runs: a card listed from the run's own
// work file, two cards of two warehouses at once, a cancelled preparation.

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include "platform/ui/listcontroller.h"
#include "platform/ui/listview.h"
#include "products/productreportfields.h"
#include "shell/documentselection.h"
#include "shell/globals.h"
#include "stock/fifocard.h"
#include "stock/fifocardwindow.h"
#include "support/windowtest.h"
#include "support/waiting.h"

namespace fifowindowtest {

using platform::Decimal;
using namespace stock;

using testsupport::waitFor;

class FifoWindowTest : public testsupport::WindowTest {
protected:
    FifoWindowTest()
    {
        add(u"SFENOTE", {{u"ENOTA", std::int64_t{1}},
                         {u"NAZIV", QStringLiteral("GLAVNO SKLADIŠČE")},
                         {u"TIP", QStringLiteral("V")}});
        add(u"SFENOTE",
            {{u"ENOTA", std::int64_t{2}}, {u"NAZIV", QStringLiteral("TRGOVINA ČŠŽ")}, {u"TIP", QStringLiteral("M")}});
        add(u"ARTIKLI", {{u"EAN", QStringLiteral("A1")}, {u"NAZIV", QStringLiteral("VIJAK ŽAGAN")}});
        shell::globals().OSNOVNAENOTA = 2;
    }
    ~FifoWindowTest() override { shell::globals().OSNOVNAENOTA = 0; }

    void line(const char* vp, int enota, const char* mark, const char* quantity, const char* sign)
    {
        add(u"DOKPROME", {{u"VRSTAPRODAJE", QString::fromUtf8(vp)},
                          {u"ENOTA", std::int64_t{enota}},
                          {u"OZNAKADOKUMENTA", QString::fromUtf8(mark)},
                          {u"VRSTAPROMETA", std::int64_t{1}},
                          {u"STEVILKADOKUMENTA", std::int64_t{++number_}},
                          {u"POSTAVKADOKUMENTA", std::int64_t{1}},
                          {u"EAN", QStringLiteral("A1")},
                          {u"DATUMDOKUMENTA", std::int64_t{platform::dayFromCivil(2026, 3, 1)}},
                          {u"KOLICINA", *Decimal::parse(quantity)},
                          {u"NABAVNACENA", *Decimal::parse("2")},
                          {u"PROMETNAZALOGO", QString::fromUtf8(sign)}});
    }

    // The card lists open now, newest last.
    std::vector<platform::ui::ListView*> cards()
    {
        std::vector<platform::ui::ListView*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* v = w->findChild<platform::ui::ListView*>(); v && w->isVisible())
                out.push_back(v);
        return out;
    }

    int number_ = 0;
};

TEST_F(FifoWindowTest, ProposesTheMainWarehouseWithItsTypeAndTheTitle)
{
    context_.values = {{fifokey::Enota, 1}, {fifowindowkey::NazivIzpisa, QStringLiteral("staro")}};
    IzborEnoteFIFOWindow window(context_);
    EXPECT_EQ(window.windowTitle(), "  KARTICA FIFO");
    EXPECT_EQ(window.startButton()->text(), "V redu");
    EXPECT_EQ(window.cancelButton()->text(), "Prekliči - izhod");
    EXPECT_EQ(window.values().value(fifokey::Enota).toInt(), 2);
    EXPECT_EQ(products::codeListNameShown(window, fifokey::Enota), "TRGOVINA ČŠŽ");
    EXPECT_EQ(window.typeShown(), "PRODAJA NA DROBNO");
    EXPECT_EQ(window.entry(fifowindowkey::NazivIzpisa)->text(), " Zaloga po FIFO metodi ");

    window.setValue(fifokey::Enota, 1);
    EXPECT_EQ(window.typeShown(), "VELEPRODAJA");
    window.reject();
}

// A warehouse type in the words of every other window (the selection windows'); another
// type leaves the text as it was.
TEST_F(FifoWindowTest, TheTypeIsWordedAsInEveryOtherWindow)
{
    int unit = 10;
    for (const char* type : {"R", "K", "M", "V"})
        add(u"SFENOTE", {{u"ENOTA", std::int64_t{unit++}},
                         {u"NAZIV", QStringLiteral("Skladišče ") + type},
                         {u"TIP", QString::fromUtf8(type)}});
    add(u"SFENOTE",
        {{u"ENOTA", std::int64_t{unit}}, {u"NAZIV", QStringLiteral("Drugo")}, {u"TIP", QStringLiteral("X")}});
    context_.values = {{fifokey::Enota, 1}};
    IzborEnoteFIFOWindow window(context_);
    QString before = window.typeShown();
    unit = 10;
    for (const char* type : {"R", "K", "M", "V", "X"}) {
        SCOPED_TRACE(type);
        window.setValue(fifokey::Enota, unit++);
        const QString expected = shell::DocumentSelection::warehouseTypeText(QString::fromUtf8(type), before);
        EXPECT_EQ(window.typeShown(), expected);
        before = expected;
    }
    EXPECT_EQ(window.typeShown(), "VELEPRODAJA");  // X keeps V's
    window.reject();
}

TEST_F(FifoWindowTest, WithoutAWarehouseTheWindowStaysOpen)
{
    shell::globals().OSNOVNAENOTA = 9;  // no such warehouse: none proposed
    IzborEnoteFIFOWindow window(context_);
    window.show();
    EXPECT_EQ(window.values().value(fifokey::Enota).toInt(), 0);
    window.confirm();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(cards().empty());
    window.reject();
}

// "V redu" without a warehouse puts the focus on the warehouse's name (its code only
// shows), both as the user arrives on the button (Tab, Shift+Tab, a click) and as it is
// pressed without the focus passing to it; nothing runs and the window stays.
TEST_F(FifoWindowTest, VReduWithoutAWarehouseSendsTheFocusToItsNameOnArrivalAndPress)
{
    shell::globals().OSNOVNAENOTA = 9;  // no such warehouse: none proposed
    IzborEnoteFIFOWindow window(context_);
    window.show();
    QApplication::setActiveWindow(&window);
    const auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    };
    settle();
    auto* name = window.findChild<QLineEdit*>(fifokey::Enota + QStringLiteral("/naziv"));
    ASSERT_NE(name, nullptr);
    QLineEdit* title = window.entry(fifowindowkey::NazivIzpisa);
    for (const Qt::FocusReason reason : {Qt::TabFocusReason, Qt::BacktabFocusReason, Qt::MouseFocusReason}) {
        SCOPED_TRACE(int(reason));
        title->setFocus(Qt::OtherFocusReason);
        settle();
        window.startButton()->setFocus(reason);
        settle();
        EXPECT_EQ(QApplication::focusWidget(), name);
    }
    // The focus coming back to the button checks nothing.
    window.startButton()->setFocus(Qt::ActiveWindowFocusReason);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), window.startButton());
    title->setFocus(Qt::OtherFocusReason);
    settle();
    window.confirm();
    EXPECT_EQ(QApplication::focusWidget(), name);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(cards().empty());
    window.reject();
}

TEST_F(FifoWindowTest, TwoCardsOfTwoWarehousesAtOnce)
{
    line("V", 1, "N", "10", "+");
    line("V", 1, "I", "4", "-");
    line("M", 2, "N", "3", "+");
    auto* first = new FifoRun(context_, {{fifokey::Enota, 1}, {fifokey::VrstaProdaje, QStringLiteral("V")}});
    bool firstListed = false;
    QObject::connect(first, &FifoRun::listOpened, [&firstListed] { firstListed = true; });
    first->start();
    ASSERT_TRUE(waitFor([&] { return firstListed; }));
    auto* second = new FifoRun(context_, {{fifokey::Enota, 2}, {fifokey::VrstaProdaje, QStringLiteral("M")}});
    bool secondListed = false;
    QObject::connect(second, &FifoRun::listOpened, [&secondListed] { secondListed = true; });
    second->start();
    ASSERT_TRUE(waitFor([&] { return secondListed; }));
    const auto lists = cards();
    ASSERT_EQ(lists.size(), 2U);
    // Each list its own card: the layer and its write-off, and the other warehouse's layer.
    std::vector<int> rows;
    for (auto* v : lists)
        rows.push_back(v->controller().rowCount());
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<int>{1, 2}));
    for (auto* v : lists)
        v->window()->close();
}

TEST_F(FifoWindowTest, ACancelledPreparationOpensNoCard)
{
    line("V", 1, "N", "10", "+");
    auto* run = new FifoRun(context_, {{fifokey::Enota, 1}, {fifokey::VrstaProdaje, QStringLiteral("V")}});
    bool ended = false;
    QObject::connect(run, &FifoRun::ended, [&ended] { ended = true; });
    run->pass().cancel();
    run->start();
    ASSERT_TRUE(waitFor([&] { return ended; }));
    EXPECT_TRUE(cards().empty());
    ASSERT_EQ(messages_.shown().size(), 1U);
    EXPECT_EQ(messages_.shown()[0].text, "|Report was canceled!|");
}

}  // namespace fifowindowtest
