// The partner list: columns, Slovenian order of names, rating colours, the pick and
// the chosen-partner globals, the last codes in use, the form behind its buttons and
// the toolbar button that starts it.

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "partners/partnerlist.h"
#include "platform/config/paths.h"
#include "platform/ui/form.h"
#include "platform/ui/listview.h"
#include "shell/globals.h"
#include "shell/mainframe.h"
#include "support/frametest.h"
#include "support/windowtest.h"

namespace {

using namespace platform::ui;
using namespace partners;
using Texts = std::vector<QString>;

class PartnerListTest : public testsupport::WindowTest {
protected:
    PartnerListTest()
    {
        saved_ = shell::globals();
        caller_.show();
        shell::globals().PodgrupaDobavitelj = 0;
        add(u"SFPTT", {{u"OZNAKADRZAVE", QStringLiteral("SI")}, {u"POSTNASTEVILKA", QStringLiteral("1000")},
                       {u"NAZIVPOSTE", QStringLiteral("Ljubljana")}});
        const struct {
            int code;
            const char* name;
            const char* post;
            int rating;
        } partners[] = {{20, "Dom d.o.o.", "1000", 1}, {7, "Čebela", "2000", 5},
                        {31, "cesta", "1000", 4},       {3, "Cesta", "", 0}, {1234567, "Zadnji", "1000", 0}};
        for (const auto& p : partners)
            addPartner(p.code, p.name, p.post, p.rating);
    }
    ~PartnerListTest() override
    {
        context_.window = nullptr;
        shell::globals() = saved_;
    }

    void addPartner(int code, const char* name, const char* post = "1000", int rating = 0)
    {
        add(u"SFPARTN", {{u"SIFRA", std::int64_t{code}}, {u"NAZIV", QString::fromUtf8(name)},
                         {u"DRZAVA", QStringLiteral("SI")}, {u"POSTNASTEVILKA", QString::fromUtf8(post)},
                         {u"BONITETA", std::int64_t{rating}}, {u"DDV", QStringLiteral("D")},
                         {u"ZACETEKVALUTE", QStringLiteral("D")}});
    }

    // Calls the list over the caller's window: its view, while it is open.
    ListView* call(Request request)
    {
        answer_.reset();
        context_.window = &caller_;
        BrowseSFPARTN(context_, request, [this](Response r) { answer_ = r; });
        ListView* open = nullptr;
        for (ListView* view : caller_.findChildren<ListView*>())
            if (view->isVisible() && !view->property("closed").toBool())
                open = view;
        if (open)
            open->setProperty("closed", true);  // the next call finds its own
        return open;
    }

    shell::Globals saved_;
    std::optional<Response> answer_;
    QWidget caller_;
};

TEST_F(PartnerListTest, RowsInTheSlovenianOrderOfNamesOrByCodeWithTheirPostOffices)
{
    auto list = openList(browseSFPARTNList());
    EXPECT_EQ(columnText(*list, 0), (Texts{"cesta", "Cesta", "Čebela", "Dom d.o.o.", "Zadnji"}));
    EXPECT_EQ(columnText(*list, 1), (Texts{"31", "3", "7", "20", "1234567"}));
    EXPECT_EQ(columnText(*list, 3), (Texts{"1000", "", "2000", "1000", "1000"}));
    // A post office missing from the code list leaves its name empty.
    EXPECT_EQ(columnText(*list, 4), (Texts{"Ljubljana", "", "", "Ljubljana", "Ljubljana"}));
    ASSERT_TRUE(list->sortByColumn(1));
    EXPECT_EQ(columnText(*list, 1), (Texts{"3", "7", "20", "31", "1234567"}));
    EXPECT_FALSE(list->sortByColumn(2));  // the address has no key

    auto& partners = file(u"SFPARTN");
    ASSERT_EQ(partners.open(), platform::data::Status::Ok);
    partners.record().clear();
    partners.record().setInteger(u"SIFRA", 7);
    ASSERT_EQ(partners.fetch(u"SFPARTN:SIFRAKLJUC"), platform::data::Status::Ok);
    partners.record().set(u"DRZAVAOZNAKA", QStringLiteral("SI"));
    partners.record().set(u"DAVCNASTEVILKA", QStringLiteral("12345679"));
    ASSERT_EQ(partners.put(), platform::data::Status::Ok);
    ASSERT_EQ(partners.close(), platform::data::Status::Ok);
    list = openList(browseSFPARTNList());
    ASSERT_TRUE(list->sortByColumn(5));  // by tax number: the blank ones first
    EXPECT_EQ(columnText(*list, 5).back(), QStringLiteral("SI12345679"));
}

TEST_F(PartnerListTest, RatingsFourAndFiveColourTheFirstEightColumns)
{
    auto list = openList(browseSFPARTNList());
    const struct {
        int row;  // in the order of names
        QColor background;
    } rows[] = {{0, QColor(241, 209, 150)}, {1, QColor()}, {2, QColor(253, 165, 157)}, {3, QColor()}, {4, QColor()}};
    for (const auto& r : rows) {
        for (int c = 0; c < 10; ++c) {
            const CellColours colours = list->cellColours(r.row, c);
            EXPECT_EQ(colours.background, c < 8 ? r.background : QColor()) << r.row << " " << c;
            EXPECT_EQ(colours.foreground, c < 8 && r.background.isValid() ? QColor(Qt::black) : QColor())
                << r.row << " " << c;
        }
    }
}

TEST_F(PartnerListTest, OnlyACompletedPickSetsTheChosenPartner)
{
    shell::Globals& g = shell::globals();
    auto& partners = file(u"SFPARTN");
    ASSERT_EQ(partners.open(), platform::data::Status::Ok);
    partners.record().clear();
    partners.record().setInteger(u"SIFRA", 20);
    ASSERT_EQ(partners.fetch(u"SFPARTN:SIFRAKLJUC"), platform::data::Status::Ok);

    // Cancelled: the caller keeps its partner, the globals say that none is chosen.
    g.SifraIzbranegaPartnerja = 99;
    g.NazivIzbranegaPartnerja = QStringLiteral("Prejšnji");
    ListView* list = call(Request::Select);
    ASSERT_TRUE(list);
    list->controller().down();
    list->controller().trigger(ListAction::Close);
    QApplication::processEvents();
    ASSERT_EQ(answer_, Response::Cancelled);
    EXPECT_EQ(partners.record().integer(u"SIFRA"), 20);
    EXPECT_EQ(g.SifraIzbranegaPartnerja, 0u);
    EXPECT_EQ(QString(g.NazivIzbranegaPartnerja).trimmed(), QString());

    // Completed: the picked partner in the caller's buffer and the globals.
    list = call(Request::Select);
    ASSERT_TRUE(list);
    list->controller().down();
    list->controller().down();  // "Čebela"
    ASSERT_TRUE(list->controller().select());
    QApplication::processEvents();
    ASSERT_EQ(answer_, Response::Completed);
    EXPECT_EQ(partners.record().integer(u"SIFRA"), 7);
    EXPECT_EQ(g.SifraIzbranegaPartnerja, 7u);
    EXPECT_EQ(QString(g.NazivIzbranegaPartnerja).trimmed(), QStringLiteral("Čebela"));

    // A plain list's close leaves the highlighted partner.
    list = call(Request::None);
    ASSERT_TRUE(list);
    list->controller().down();
    list->controller().trigger(ListAction::Close);
    QApplication::processEvents();
    EXPECT_EQ(g.SifraIzbranegaPartnerja, 3u);
    EXPECT_EQ(partners.close(), platform::data::Status::Ok);
}

TEST_F(PartnerListTest, LastCodesInUseUpToTheirBounds)
{
    const struct {
        std::vector<int> codes;  // added to the fixture's 3, 7, 20 and 31
        std::uint32_t supplier;
        std::uint32_t customer;
    } cases[] = {
        {{}, 31, 9999},
        {{499, 500, 15000}, 500, 15000},
        {{999, 1000, 99999, 100000}, 999, 99999},
    };
    for (const auto& c : cases) {
        for (const int code : c.codes)
            addPartner(code, "Novi");
        const LastPartnerCodes codes = lastPartnerCodes(context_.data());
        EXPECT_EQ(codes.supplier, c.supplier) << c.codes.size();
        EXPECT_EQ(codes.customer, c.customer) << c.codes.size();
    }
}

TEST_F(PartnerListTest, OpeningWorksOutTheLastCodesOnlyWithSubgroupSettingOne)
{
    shell::Globals& g = shell::globals();
    for (const std::uint32_t setting : {0u, 2u, 1u}) {
        g.PodgrupaDobavitelj = setting;
        g.ZADNJIDOBAVITELJ = 1;
        g.ZADNJIKUPEC = 2;
        ListView* list = call(Request::None);
        ASSERT_TRUE(list);
        list->controller().trigger(ListAction::Close);
        QApplication::processEvents();
        EXPECT_EQ(g.ZADNJIDOBAVITELJ, setting == 1 ? 31u : 1u) << setting;
        EXPECT_EQ(g.ZADNJIKUPEC, setting == 1 ? 9999u : 2u) << setting;
    }
}

TEST_F(PartnerListTest, InsertOpensThePartnerForm)
{
    auto list = openList(browseSFPARTNList());
    list->trigger(ListAction::Insert);
    FormController& partner = form();
    EXPECT_EQ(partner.declaration().procedure, QStringLiteral("UpdateSFPARTN"));
    EXPECT_EQ(partner.request(), Request::Insert);
    partner.cancel();
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(list->rowCount(), 5);
}

TEST_F(PartnerListTest, ToolbarButtonPartnerjiStartsTheList)
{
    installPartnerListProcedure();
    shell::Globals globals;
    shell::MainFrame frame(testsupport::frameSetup(env_, globals, folder_.path()));
    QMdiSubWindow* child = testsupport::startFromFrame(frame, QStringLiteral("PARTNERJI"));
    ASSERT_TRUE(child);
    EXPECT_EQ(child->windowTitle(), QStringLiteral("  PREGLED POSLOVNIH PARTNERJEV"));
    auto* list = child->findChild<ListView*>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->controller().rowCount(), 5);
    EXPECT_FALSE(list->controller().selectMode());
    child->close();
}

}  // namespace
