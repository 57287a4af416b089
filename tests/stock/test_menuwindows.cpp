// The stock windows the main menu starts: each is an option window in an MDI child of its
// own that bears the window's title and goes with a cancel; what an accepted choice starts
// decides when the child goes (the overview's list takes its place, the FIFO card keeps it
// until the card has ended).

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "platform/report/optionwindow.h"
#include "platform/ui/listview.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "stock/fifocardwindow.h"
#include "stock/groupquantities.h"
#include "stock/stockoverview.h"
#include "stock/supplierstock.h"
#include "support/frametest.h"
#include "support/windowtest.h"
#include "support/waiting.h"

namespace test_menuwindows {

using platform::report::OptionWindow;

using testsupport::waitFor;

class MenuWindowsTest : public testsupport::WindowTest {
protected:
    MenuWindowsTest()
    {
        add(u"SFENOTE", {{u"ENOTA", std::int64_t{1}},
                         {u"NAZIV", QStringLiteral("GLAVNO SKLADIŠČE")},
                         {u"TIP", QStringLiteral("V")}});
        shell::globals().OSNOVNAENOTA = 1;
        stock::installStockOverview();
        stock::installSupplierStock();
        stock::installGroupQuantities();
        stock::installFifoCard();
        frame_ = std::make_unique<shell::MainFrame>(testsupport::frameSetup(env_, shell::globals(), folder_.path()));
    }
    ~MenuWindowsTest() override
    {
        frame_.reset();
        QApplication::processEvents();
        for (const QString& name : {stock::kIzborEnotePreglZalog, stock::kOknoZalogaIzbraniDobavitelj,
                                    stock::kOknoZbirArtiklovPoSkupinah, stock::kIzborEnoteFIFO})
            shell::installEntryProcedure(name, {});
        shell::globals().OSNOVNAENOTA = 0;
    }

    QList<QMdiSubWindow*> children() const { return frame_->findChild<QMdiArea*>()->subWindowList(); }

    // The card lists open now.
    static int cards()
    {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->findChild<platform::ui::ListView*>())
                ++n;
        return n;
    }

    std::unique_ptr<shell::MainFrame> frame_;
};

TEST_F(MenuWindowsTest, EachOpensInAChildOfItsOwnThatACancelCloses)
{
    const struct {
        const char* caption;
        const char* title;
    } windows[] = {
        {"Pregled zalog", "  IZBOR SKLADIŠČA "},
        {"Pregled in izpis zalog za izbranega dobavitelja", " PREGLEDI IN IZPISI PROMETA - PARTNER"},
        {"Zbir izdelkov po skupinah", " ZBIR IZDELKOV PO SKUPINAH"},
        {"Kartica po FIFO metodi", "  KARTICA FIFO"},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.caption);
        QMdiSubWindow* child = testsupport::startFromFrame(*frame_, QString::fromUtf8(w.caption));
        ASSERT_TRUE(child);
        EXPECT_EQ(child->windowTitle(), QString::fromUtf8(w.title));
        auto* options = child->findChild<OptionWindow*>();
        ASSERT_TRUE(options);
        EXPECT_EQ(options->declaration().title, QString::fromUtf8(w.title));
        options->reject();
        QApplication::processEvents();
        EXPECT_TRUE(children().isEmpty());
    }
}

// A choice with the main warehouse accepted: the overview's list takes the choice's place,
// the FIFO card's run keeps its child until the card's list has closed.
TEST_F(MenuWindowsTest, AnAcceptedChoiceDecidesWhenItsChildGoes)
{
    for (const bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "FIFO" : "overview");
        QMdiSubWindow* child = testsupport::startFromFrame(
            *frame_, fifo ? QStringLiteral("Kartica po FIFO metodi") : QStringLiteral("Pregled zalog"));
        ASSERT_TRUE(child);
        auto* options = child->findChild<stock::WarehouseChoiceWindow*>();
        ASSERT_TRUE(options);
        options->confirm();
        if (!fifo) {
            ASSERT_TRUE(waitFor([&] { return children().size() == 1 && children().front() != child; }));
            EXPECT_EQ(children().front()->windowTitle(), " PREGLED ZALOGE IZDELKOV");
            children().front()->close();
            continue;
        }
        ASSERT_TRUE(waitFor([&] { return cards() == 1; }));
        EXPECT_EQ(children(), QList<QMdiSubWindow*>{child});  // the card's run belongs to it
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->findChild<platform::ui::ListView*>())
                w->close();
        ASSERT_TRUE(waitFor([&] { return children().isEmpty(); }));
    }
}

}  // namespace test_menuwindows
