// The negative stock report: the preparation's rows for a warehouse and a group range
// (a table: 0 upper bound, one group, a start above the end), the order of groups by
// their codes, the lines and sums, the stored name and the whole group code, the title
// built once, a failed add, a cancelled preparation, two runs of one window at once, and
// the option window that stays open.

#include <QApplication>
#include <QLineEdit>

#include "catalogreporttest.h"
#include "platform/ui/list.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listview.h"
#include "products/negativestockreport.h"
#include "products/productreportfields.h"
#include "shell/globals.h"

namespace test_negativestockreport {

using namespace productstest;
using namespace products;
using platform::data::FileAccess;
using platform::data::Status;
namespace key = products::productreportkey;

const Texts kCodes = {"0012345", "AB-77", "abc1", "900", "X9", "P0", "N0"};

class NegativeStockTest : public CatalogReportTest {
protected:
    NegativeStockTest() { addCatalogue(); }

    QVariantMap options(int warehouse, int from, int to) const
    {
        return {{key::Enota, warehouse},
                {key::OdSkupine, from},
                {key::DoSkupine, to},
                {key::NazivIzpisa, QStringLiteral("Negativna zaloga izdelkov na skladišču")}};
    }

    bool press(const QVariantMap& values, WorkRowAdd add = {})
    {
        context_.values = values;
        return runReport(izpisZalogeArtikliNegativno(), {pripravaZaIzpisNegZalog(std::move(add))});
    }
};

TEST_F(NegativeStockTest, RowsOfTheWarehouseAndRangeInTheOrderOfGroupCodes)
{
    const struct {
        int warehouse, from, to;
        Texts printed;  // empty: the empty-report notice
    } cases[] = {
        // 0 as the upper bound: every group from the lower one; groups by their codes
        {1, 0, 0, {"N0", "X9", "abc1", "900"}},
        {1, 2, 1234, {"X9", "abc1", "900"}},
        {1, 10, 0, {"abc1", "900"}},
        {1, 10, 10, {"abc1"}},
        {1, 1234, 2, {}},
        // -2 here and +5 in warehouse 1: listed once; 1.234 is not negative
        {2, 0, 0, {"0012345", "900"}},
        {3, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1: %2-%3").arg(c.warehouse).arg(c.from).arg(c.to).toStdString());
        messages_.clear();
        ASSERT_TRUE(press(options(c.warehouse, c.from, c.to)));
        if (c.printed.isEmpty()) {
            EXPECT_EQ(run_->outcome(), ReportRun::Outcome::Empty);
            EXPECT_EQ(notice(), std::make_pair(QStringLiteral("Please note..."), kEmptyNotice));
            continue;
        }
        ASSERT_EQ(run_->outcome(), ReportRun::Outcome::Shown);
        EXPECT_EQ(printedOf(kCodes), c.printed);
        EXPECT_TRUE(messages_.shown().empty());
    }
}

TEST_F(NegativeStockTest, LinesGroupsSumsAndHeader)
{
    ASSERT_TRUE(press(options(2, 0, 0)));
    ASSERT_EQ(run_->outcome(), ReportRun::Outcome::Shown);
    EXPECT_EQ(lineOf("0012345"), (Texts{"0012345", "Čopič ploščati      širina 50 mm", "2,500", "-4,0000",
                                        "-5,0000", "-6,1000", "2,5000", "3,0500", "-2,000", "kos"}));
    // The stored name, its blank at character 20 kept; the group code whole.
    EXPECT_EQ(lineOf("900")[1], "Vijak M8x40 pocinka ni 100 kos");
    EXPECT_EQ(lineOf("Vijačni material"), (Texts{"Skupina", "1234", "Vijačni material"}));
    // Group sums (the average purchase value too restarts with each group) and the
    // warehouse's.
    std::vector<Texts> footers;
    for (const PageText& t : presented_.page(1).texts)
        if (t.text.trimmed() == "SKUPAJ skupina" || t.text.trimmed() == "SKUPAJ SKLADIŠČE") {
            Texts line;
            for (const PageText& u : presented_.page(1).texts)
                if (qFuzzyCompare(u.place.top(), t.place.top()))
                    line << u.text.trimmed();
            footers.push_back(line);
        }
    ASSERT_EQ(footers.size(), 3u);
    EXPECT_EQ(footers[0], (Texts{"SKUPAJ skupina", "2", "-4,0000", "-5,0000", "-6,1000"}));
    EXPECT_EQ(footers[1], (Texts{"SKUPAJ skupina", "1234", "-0,3000", "-0,3500", "-0,4270"}));
    EXPECT_EQ(footers[2], (Texts{"SKUPAJ SKLADIŠČE", "-4,3000", "-5,3500", "-6,5270"}));
    // The warehouse in the page header, the headings as the firm knows them.
    const Texts all = printed();
    for (const char* expected : {"Trgovina Kranj", "Trg 2", "Kranj", "1 od 1", "05.03.2026", "MP Cena",
                                 "Minimalna zaloga", "Vred.zal. pov.nab.c", "Zaloga"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(expected))) << expected;
}

TEST_F(NegativeStockTest, TitleIsExtendedByTheRangeOnceForEachPress)
{
    EXPECT_EQ(negativeStockTitle("Negativna zaloga  ", 2, "Barve in laki   ", 1234, "Vijačni material"),
              "Negativna zaloga od skupine 2 Barve in laki do 1234 Vijačni material");
    EXPECT_EQ(negativeStockTitle(QString(95, u'x'), 2, "Barve", 10, "Orodje").size(), 100);
    const QString expected =
        "Negativna zaloga izdelkov na skladišču od skupine 2 Barve in laki do 1234 Vijačni material";
    for (int press = 0; press < 2; ++press) {
        ASSERT_TRUE(this->press(options(1, 2, 1234)));
        EXPECT_EQ(printedOf({expected}), Texts{expected}) << press;
    }
    EXPECT_EQ(context_.values.value(key::NazivIzpisa).toString(), "Negativna zaloga izdelkov na skladišču");
}

TEST_F(NegativeStockTest, FailedAddEndsThePassWithTheError)
{
    int calls = 0;
    ASSERT_TRUE(press(options(1, 0, 0), [&calls](FileAccess& work) {
        return ++calls == 2 ? Status::Fatal : work.add();
    }));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(presentations_, 0);
    EXPECT_EQ(context_.odzivOkna, Response::Cancelled);
    const std::vector<platform::Message> shown = messages_.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, " NAPAKA");
    EXPECT_TRUE(shown[0].text.startsWith("Priprava datoteke za izpis neg. zalog ni uspela !"));
}

TEST_F(NegativeStockTest, CancelledPreparationPrintsNothingAndSaysCancelled)
{
    ASSERT_TRUE(press(options(1, 0, 0), [this](FileAccess& work) {
        run_->cancel();  // the user's "Cancel" while the first row is added
        return work.add();
    }));
    EXPECT_EQ(presentations_, 0);
    EXPECT_EQ(run_->outcome(), ReportRun::Outcome::Cancelled);
    EXPECT_EQ(notice(), std::make_pair(QStringLiteral("Please note..."), kCancelledNotice));
}

TEST_F(NegativeStockTest, TwoPressesOfOneWindowWithTwoWarehousesAtOnce)
{
    std::unique_ptr<ReportRun> runs[2];
    PageModel pages[2];
    for (int i = 0; i < 2; ++i) {
        context_.values = options(i + 1, 0, 0);
        runs[i] = std::make_unique<ReportRun>(context_, std::vector<ProcessProcedure>{pripravaZaIzpisNegZalog()},
                                              izpisZalogeArtikliNegativno());
        runs[i]->setPresenter([&pages, i](const PageModel& p, const ReportProcedure&, QWidget*, Continuation done) {
            pages[i] = p;
            done(Response::Completed);
        });
        runs[i]->start();
    }
    ASSERT_TRUE(reporttest::waitFor([&runs] { return runs[0]->isFinished() && runs[1]->isFinished(); }));
    const auto codes = [](const PageModel& model) {
        Texts out;
        for (const PlacedText& t : model.texts())
            if (kCodes.contains(t.text.trimmed()))
                out << t.text.trimmed();
        return out;
    };
    EXPECT_EQ(codes(pages[0]), (Texts{"N0", "X9", "abc1", "900"}));
    EXPECT_EQ(codes(pages[1]), (Texts{"0012345", "900"}));
}

TEST_F(NegativeStockTest, OptionWindowStaysOpenAndProposesTheWholeGroupRange)
{
    context_.values = {{key::Enota, 3}, {key::OdSkupine, 10}, {key::DoSkupine, 10},
                       {key::NazivIzpisa, QStringLiteral("Star naslov")}};
    OknoIzpisNegativnihZalogWindow window(context_);
    EXPECT_EQ(window.windowTitle(), "  IZPIS IZDELKOV Z NEGATIVNO ZALOGO");
    EXPECT_EQ(window.startButton()->text(), "  &IZPIS   [F5]");
    EXPECT_EQ(window.entry(key::Enota)->text(), "3");  // the calling row's warehouse
    EXPECT_EQ(window.values().value(key::OdSkupine).toInt(), 2);
    EXPECT_EQ(window.values().value(key::DoSkupine).toInt(), 1234);
    EXPECT_EQ(codeListNameShown(window, key::OdSkupine), "Barve in laki");
    EXPECT_EQ(codeListNameShown(window, key::DoSkupine), "Vijačni material");
    EXPECT_EQ(window.entry(key::NazivIzpisa)->text(), "Negativna zaloga izdelkov na skladišču");
    // Warehouse 3 has no stock: each press ends in its own empty-report notice while the
    // window stays open.
    window.show();
    shell::Globals& globals = shell::globals();
    const shell::Globals saved = globals;
    globals.OdSkupine = 10;
    globals.DoSkupine = 10;
    window.setValue(key::DoSkupine, 20);
    window.start();
    window.start();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.response(), Response::Completed);
    // The range printed is left for the next option window, though this one proposes the
    // whole range at each opening.
    EXPECT_EQ(globals.OdSkupine, 2);
    EXPECT_EQ(globals.DoSkupine, 20);
    globals = saved;
    ASSERT_TRUE(reporttest::waitFor([this] { return messages_.shown().size() == 2; }));
    for (const platform::Message& m : messages_.shown())
        EXPECT_EQ(m.text, kEmptyNotice);
    window.reject();
}

// A warehouse code that no warehouse has opens the warehouse list on the next code after
// it, not at its start; a cancel leaves no name.
TEST_F(NegativeStockTest, AnUnknownWarehouseCodeOpensThePickerAtTheNextCode)
{
    add(u"SFENOTE", {{u"ENOTA", num(9)}, {u"NAZIV", txt("Skladišče devet")}});
    context_.values = {{key::Enota, 1}};
    OknoIzpisNegativnihZalogWindow window(context_);
    window.show();
    QLineEdit* code = window.entry(key::Enota);
    code->setText(QStringLiteral("5"));
    emit code->editingFinished();
    QApplication::processEvents();
    platform::ui::ListView* view = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != &window && w->findChild<platform::ui::ListView*>())
            view = w->findChild<platform::ui::ListView*>();
    ASSERT_NE(view, nullptr);
    const platform::ui::ListController& list = view->controller();
    ASSERT_GE(list.highlighted(), 0);
    EXPECT_EQ(list.rowRecord(list.highlighted()).integer(u"ENOTA"), 9);
    view->window()->close();
    QApplication::processEvents();
    EXPECT_EQ(codeListNameShown(window, key::Enota), QString());
    EXPECT_FALSE(window.context().values.contains(platform::ui::kPickerOpensOnCallersRecord));
    window.reject();
}

TEST_F(NegativeStockTest, NoGroupsProposeZeroToZeroWhichListsEveryGroup)
{
    for (int code : {2, 10, 1234}) {
        platform::data::DataContext other(env_);
        FileAccess& groups = *other.file(u"SFGRUPE");
        ASSERT_EQ(groups.open(), Status::Ok);
        groups.record().clear();
        groups.record().setInteger(u"SIFRA", code);
        ASSERT_EQ(groups.fetch(u"SFGRUPE:SIFRAKLJUC"), Status::Ok);
        ASSERT_EQ(groups.erase(), Status::Ok);
        (void)groups.close();
    }
    OknoIzpisNegativnihZalogWindow window(context_);
    EXPECT_EQ(window.values().value(key::OdSkupine).toInt(), 0);
    EXPECT_EQ(window.values().value(key::DoSkupine).toInt(), 0);
    ASSERT_TRUE(press(options(1, 0, 0)));
    EXPECT_EQ(printedOf(kCodes), (Texts{"N0", "X9", "abc1", "900"}));
}

}  // namespace test_negativestockreport
