// The stock list of marked products: only the marked ones, by name, with the stock of
// the chosen warehouse (blank without a record), the page number alone; the warehouse
// window's proposal and its notice without warehouses; "Prekliči" and a call without
// marked codes end silently; a confirmed call previews at the page's width.

#include <QApplication>

#include "catalogreporttest.h"
#include "platform/report/preview.h"
#include "products/markedstockreport.h"
#include "products/productreportfields.h"

namespace test_markedstockreport {

using namespace productstest;
using namespace products;
using platform::data::FileAccess;
using platform::data::Status;
namespace key = products::productreportkey;

// In the preview test a text counts as a product line only if, trimmed, it equals one of these
// codes.
const Texts kCodes = {"0012345", "AB-77", "abc1", "900", "X9", "P0", "N0"};

// Finds an open window by its type, since the calls under test do not return the window they open.
// The visibility check matters because Qt keeps a closed window in topLevelWidgets() until it is
// deleted. Gives nullptr when none is open.
template <class Window>
Window* openTopLevel()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<Window*>(w); window && window->isVisible())
            return window;
    return nullptr;
}

class MarkedStockTest : public CatalogReportTest {
protected:
    // GoogleTest builds a new fixture object for each test, so the catalogue is added anew before
    // each body runs.
    MarkedStockTest() { addCatalogue(); }
};

TEST_F(MarkedStockTest, OnlyTheMarkedProductsByNameWithTheWarehousesStock)
{
    // Marked out of name order on purpose, so the expected 0012345, abc1, X9 cannot come from the
    // order of marking. "ni-ga" is in no product and must drop out silently.
    const Texts marked = {"X9", "0012345", "abc1", "ni-ga"};
    const struct {
        int warehouse;
        Texts stock;  // of 0012345, abc1, X9
    } cases[] = {{1, {"5,000", "-3,000", "-2,000"}}, {2, {"-2,000", "", ""}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.warehouse);
        ASSERT_TRUE(runReport(izpisArtiklovIzbranih(marked, std::uint16_t(c.warehouse))));
        ASSERT_EQ(run_->outcome(), ReportRun::Outcome::Shown);
        // "Barva bela", "Lepilo" and the others lie between the marked names: not printed.
        EXPECT_EQ(printedOf(kCodes), (Texts{"0012345", "abc1", "X9"}));
        EXPECT_EQ(lineOf("0012345"),
                  (Texts{"0012345", "Čopič ploščati      širina 50 mm", "2,5000", "3,0500", c.stock[0]}));
        // A missing stock record must still give an empty last text; if the cell were left out,
        // last() would return the price before it. Warehouse 2 expects "" here, warehouse 1
        // "-3,000".
        EXPECT_EQ(lineOf("abc1").last(), c.stock[1]);
        EXPECT_EQ(lineOf("X9").last(), c.stock[2]);
    }
    // Read after the loop, so the headings are checked on the last run, the one for warehouse 2.
    const Texts all = printed();
    for (const char* expected : {"Izpis izbranih artiklov - ZALOGE", "Razvrščanje: Po nazivu", "EAN", "Zaloga"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(expected))) << expected;
    // The page's number alone, beside the firm's town.
    EXPECT_EQ(lineOf("Stran:"), (Texts{"1000 Ljubljana", "Stran:", "1"}));
}

TEST_F(MarkedStockTest, NothingMarkedThatExistsIsAnEmptyReport)
{
    // runReport() is true although nothing is printed; the outcome tells an empty report from a
    // shown one.
    ASSERT_TRUE(runReport(izpisArtiklovIzbranih({"ni-ga"}, 1)));
    EXPECT_EQ(run_->outcome(), ReportRun::Outcome::Empty);
    EXPECT_EQ(notice(), std::make_pair(QStringLiteral("Please note..."), kEmptyNotice));
}

TEST_F(MarkedStockTest, WarehouseWindowProposesTheLowestWarehouse)
{
    // A choice left in the context by an earlier call must not win: the window still proposes 1.
    context_.values.insert(key::IzbranoSkladisce, 2);
    OknoZaSkladisceWindow window(context_);
    EXPECT_EQ(window.windowTitle(), "Izberi skladišče");
    EXPECT_EQ(window.values().value(key::IzbranoSkladisce).toInt(), 1);
    EXPECT_EQ(codeListNameShown(window, key::IzbranoSkladisce), "Glavno skladišče");
    EXPECT_EQ(window.startButton()->text(), "Potrdi");
    EXPECT_EQ(window.cancelButton()->text(), "Prekliči");
    EXPECT_TRUE(messages_.shown().empty());
}

TEST_F(MarkedStockTest, WarehouseWindowWithoutWarehousesSaysSoAndProposesOne)
{
    // Erases both warehouses through a data context of its own. The record is cleared and only the
    // key field set before the keyed fetch, and erase() then removes the record just fetched.
    for (int unit : {1, 2}) {
        platform::data::DataContext other(env_);
        FileAccess& units = *other.file(u"SFENOTE");
        ASSERT_EQ(units.open(), Status::Ok);
        units.record().clear();
        units.record().setInteger(u"ENOTA", unit);
        ASSERT_EQ(units.fetch(u"SFENOTE:ENOTAKLJUC"), Status::Ok);
        ASSERT_EQ(units.erase(), Status::Ok);
        (void)units.close();
    }
    OknoZaSkladisceWindow window(context_);
    // The proposal is 1 even though no such warehouse is left, and the notice comes from the
    // constructor: the window is never shown here.
    EXPECT_EQ(window.values().value(key::IzbranoSkladisce).toInt(), 1);
    const std::vector<platform::Message> shown = messages_.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, " NAPAKA ...");
    // Only the fixed start is compared, as the text goes on after the bars.
    EXPECT_TRUE(shown[0].text.startsWith("Ne morem prebrati niti enega skladišča ... ?||"));
    EXPECT_EQ(shown[0].icon, platform::MessageIcon::Information);
}

TEST_F(MarkedStockTest, CancelledWindowAndMissingCodesEndWithoutOutput)
{
    // "Prekliči" in the warehouse window.
    std::optional<Response> answer;
    // The call returns while its window is still open and answers later through the callback,
    // which writes to a local by reference; the local has to outlive the wait.
    IzpisArtiklovIzbranih(context_, {"abc1"}, [&answer](Response r) { answer = r; });
    OknoZaSkladisceWindow* window = openTopLevel<OknoZaSkladisceWindow>();
    ASSERT_TRUE(window);
    window->cancelButton()->click();
    ASSERT_TRUE(reporttest::waitFor([&answer] { return answer.has_value(); }));
    EXPECT_EQ(*answer, Response::Cancelled);

    // Confirmed, but the caller handed no marked codes.
    answer.reset();
    // This entry point takes the codes from the context instead of an argument, so removing the
    // key is what leaves it without any.
    context_.values.remove(key::OznaceniZapisi);
    IzpisArtiklovIzbranihProcedure(context_, Request::None, [&answer](Response r) { answer = r; });
    window = openTopLevel<OknoZaSkladisceWindow>();
    ASSERT_TRUE(window);
    window->startButton()->click();
    ASSERT_TRUE(reporttest::waitFor([&answer] { return answer.has_value(); }));
    EXPECT_EQ(*answer, Response::Cancelled);
    EXPECT_TRUE(messages_.shown().empty());
    EXPECT_FALSE(openTopLevel<PreviewWindow>());
}

TEST_F(MarkedStockTest, ConfirmedCallPreviewsAtThePagesWidth)
{
    // Marked in the order abc1, AB-77, while the preview must list AB-77 first.
    context_.values.insert(key::OznaceniZapisi, QStringList{"abc1", "AB-77"});
    std::optional<Response> answer;
    IzpisArtiklovIzbranihProcedure(context_, Request::None, [&answer](Response r) { answer = r; });
    OknoZaSkladisceWindow* window = openTopLevel<OknoZaSkladisceWindow>();
    ASSERT_TRUE(window);
    QLineEdit* warehouse = window->entry(key::IzbranoSkladisce);
    warehouse->setText("2");
    // setText() does not emit editingFinished(), which a user's leaving the field would, so the
    // test emits it before pressing start.
    emit warehouse->editingFinished();
    window->startButton()->click();
    PreviewWindow* preview = nullptr;
    // The condition also stores the window it finds, so preview is set once the wait succeeds.
    ASSERT_TRUE(reporttest::waitFor([&preview] { return (preview = openTopLevel<PreviewWindow>()) != nullptr; }));
    EXPECT_EQ(preview->controller().fit(), PreviewController::Fit::Width);
    Texts codes;
    for (const PlacedText& t : preview->controller().pages().texts())
        if (kCodes.contains(t.text.trimmed()))
            codes << t.text.trimmed();
    EXPECT_EQ(codes, (Texts{"AB-77", "abc1"}));
    preview->reject();
    ASSERT_TRUE(reporttest::waitFor([&answer] { return answer.has_value(); }));
    // The warehouse typed in the window, not the proposed 1, ends up in the caller's context.
    EXPECT_EQ(context_.values.value(key::IzbranoSkladisce).toInt(), 2);
}

}  // namespace test_markedstockreport
