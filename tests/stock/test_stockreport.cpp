// The stock report: order x range x what is printed x quantities as a table of cases
// (lines, headings, total, settings band), the chosen warehouse only, the title per run,
// the window's opening proposals, and the empty notice.

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <memory>
#include <utility>

#include "platform/data/fileaccess.h"
#include "products/catalogreporttest.h"
#include "stock/stockreport.h"
#include "stock/valuewithoutquantity.h"

namespace stockreporttest {

using namespace productstest;
using namespace stock;

class StockReportTest : public CatalogReportTest {
protected:
    StockReportTest()
    {
        addCatalogue();
        add(u"ZALOGA", {{u"EAN", txt("P0")}, {u"ENOTA", num(2)}, {u"ZALOGA", dec("4")}, {u"VREDNOSTZALOGE", dec("8")}});
        // Catalogue marks of warehouse 1 whose Slovenian order is not the order of their bytes.
        for (const auto& [ean, mark] :
             {std::pair{"0012345", "Č-5"}, {"AB-77", "C-9"}, {"abc1", "D-1"}, {"X9", "Z-1"}, {"N0", "Ž-1"}})
            catalogue(ean, mark);
    }

    void catalogue(const char* ean, const char* mark)
    {
        platform::data::FileAccess& f = file(u"ZALOGA");
        ASSERT_EQ(f.open(), platform::data::Status::Ok);
        f.record().clear();
        f.record().setText(u"EAN", QString::fromUtf8(ean));
        f.record().setInteger(u"ENOTA", 1);
        ASSERT_EQ(f.fetch(u"ZALOGA:SIFRAKLJUC"), platform::data::Status::Ok);
        f.record().setText(u"KATALOG", QString::fromUtf8(mark));
        ASSERT_EQ(f.put(), platform::data::Status::Ok);
        (void)f.close();
    }

    bool press(int sort, const char* from, const char* to, int kind, int quantity, int ordered,
               const char* title = "Zaloga ČŠŽ", int warehouse = 1)
    {
        context_.values = {{stockreportkey::Enota, warehouse},
                           {stockreportkey::Sort, sort},
                           {sort == 2 ? stockreportkey::OdKataloske : stockreportkey::OdEan, QString::fromUtf8(from)},
                           {sort == 2 ? stockreportkey::DoKataloske : stockreportkey::DoEan, QString::fromUtf8(to)},
                           {stockreportkey::Vrsta, kind},
                           {stockreportkey::Zaloga, quantity},
                           {stockreportkey::Naroceno, ordered},
                           {stockreportkey::NazivIzpisa, QString::fromUtf8(title)}};
        return runReport(izpisZaloge());
    }
};

TEST_F(StockReportTest, LinesHeadingsTotalAndSettingsByChoice)
{
    struct Case {
        const char* name;
        int sort, kind, quantity, ordered;
        const char* from;
        const char* to;
        Texts codes;      // the codes printed, in order
        Texts headings;   // of Zaloga, Naročeno, Nabavna cena, Vrednost zaloge: those printed
        QString total;    // the total's text, empty: no total band
        QString setting;  // the settings band's range line
    };
    const std::vector<Case> cases = {
        {"all by code, every code",
         1,
         kPrintAll,
         1,
         1,
         "",
         "",
         {"0012345", "900", "AB-77", "abc1", "N0", "X9"},
         {"Zaloga", "Naročeno", "Nabavna cena", "Vrednost zaloge"},
         "-40,57",
         "Od EAN:  do EAN:"},
        {"quantities only, a range with letters",
         1,
         kPrintQuantities,
         1,
         0,
         "A",
         "AZ",
         {"AB-77"},
         {"Zaloga"},
         "",
         "Od EAN: A do EAN: AZ"},
        // Codes with letters order after the digits: the proposed range holds the numeric codes.
        {"default range, nothing asked",
         1,
         kPrintQuantities,
         0,
         0,
         "0000000000001",
         "9999999999999",
         {"0012345", "900"},
         {},
         "",
         "Od EAN: 0000000000001 do EAN: 9999999999999"},
        // By catalogue mark in the Slovenian order (a blank mark first), then a range of marks.
        {"by catalogue, every mark",
         2,
         kPrintQuantities,
         1,
         0,
         "",
         "",
         {"900", "AB-77", "0012345", "abc1", "X9", "N0"},
         {"Zaloga"},
         "",
         "Od kataloške oznake:  do kataloške oznake:"},
        {"by catalogue, a range",
         2,
         kPrintAll,
         1,
         0,
         "Č",
         "D-1",
         {"0012345", "abc1"},
         {"Zaloga", "Nabavna cena", "Vrednost zaloge"},
         "-10,50",
         "Od kataloške oznake: Č do kataloške oznake: D-1"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(press(c.sort, c.from, c.to, c.kind, c.quantity, c.ordered)) << c.name;
        EXPECT_EQ(printedOf({"0012345", "900", "AB-77", "abc1", "N0", "X9", "P0"}), c.codes) << c.name;
        EXPECT_EQ(printedOf({"Zaloga", "Naročeno", "Nabavna cena", "Vrednost zaloge"}), c.headings) << c.name;
        const Texts total = lineOf("Skupaj vrednost zaloge:");
        EXPECT_EQ(total.isEmpty() ? QString() : total.last(), c.total) << c.name;
        EXPECT_TRUE(printed().contains(c.setting)) << c.name;
    }
}

TEST_F(StockReportTest, TheChosenWarehouseItsTitleAndTheEmptyNotice)
{
    ASSERT_TRUE(press(1, "", "", kPrintAll, 1, 1, "", 2));
    EXPECT_EQ(printedOf({"0012345", "900", "AB-77", "P0", "abc1"}), (Texts{"0012345", "900", "AB-77", "P0"}));
    EXPECT_TRUE(printed().contains("Zaloga izdelkov za izbrano skladišče: 2 Trgovina Kranj"));
    // A second print from the same values names the warehouse once.
    ASSERT_TRUE(press(1, "", "", kPrintAll, 1, 1, "Zaloga ČŠŽ", 2));
    EXPECT_TRUE(printed().contains("Zaloga ČŠŽ 2 Trgovina Kranj"));
    ASSERT_TRUE(press(1, "Z", "", kPrintAll, 1, 1));
    EXPECT_EQ(notice().second, kEmptyNotice);
}

TEST_F(StockReportTest, TheWindowProposes)
{
    context_.values = {{stockreportkey::Enota, 1}};
    OknoIzpisZalogeWindow window(context_);
    EXPECT_EQ(window.windowTitle(), " IZPIS ZALOGE IZDELKOV");
    EXPECT_EQ(window.startButton()->text(), "  Izpis  [F5]");
    EXPECT_EQ(window.values().value(stockreportkey::Vrsta).toInt(), kPrintQuantities);
    EXPECT_EQ(window.entry(stockreportkey::OdEan)->text(), "0000000000001");
    EXPECT_FALSE(window.entry(stockreportkey::OdKataloske)->isEnabled());
    EXPECT_FALSE(window.control(stockreportkey::Rezervacija)->isEnabled());
    // The three kinds of stock stand together in their frame.
    for (const QString& key : {stockreportkey::Zaloga, stockreportkey::Rezervacija, stockreportkey::Naroceno}) {
        const auto* frame = qobject_cast<const QGroupBox*>(window.control(key)->parentWidget());
        ASSERT_NE(frame, nullptr) << key.toStdString();
        EXPECT_EQ(frame->title(), " Vrsta zaloge");
    }
    window.reject();
}

// A click on an order enables its range with the range's lookup buttons and disables the
// other order's, in the stock report's window and in the window of the stock without a
// quantity alike.
TEST_F(StockReportTest, TheRangeFollowsTheClickedOrder)
{
    context_.values = {{stockreportkey::Enota, 1}};
    using Make = std::unique_ptr<platform::report::OptionWindow> (*)(platform::ui::WindowContext&);
    for (const Make make : {Make([](platform::ui::WindowContext& c) -> std::unique_ptr<platform::report::OptionWindow> {
                                return std::make_unique<OknoIzpisZalogeWindow>(c);
                            }),
                            Make([](platform::ui::WindowContext& c) -> std::unique_ptr<platform::report::OptionWindow> {
                                return std::make_unique<OknoIzpisZalogeVrednostiWindow>(c);
                            })}) {
        const std::unique_ptr<platform::report::OptionWindow> window = make(context_);
        SCOPED_TRACE(window->windowTitle().toStdString());
        for (const auto& [caption, byCatalogue] : {std::pair{" Po kataloški oznaki", true}, {" Po EAN", false}}) {
            SCOPED_TRACE(caption);
            QRadioButton* order = nullptr;
            for (auto* radio : window->control(valuekey::Sort)->findChildren<QRadioButton*>())
                if (radio->text() == QString::fromUtf8(caption))
                    order = radio;
            ASSERT_TRUE(order);
            order->click();
            EXPECT_EQ(window->values().value(valuekey::Sort).toInt(), byCatalogue ? kByCatalogue : kByCode);
            for (const QString& key : {valuekey::OdKataloske, valuekey::DoKataloske}) {
                EXPECT_EQ(window->entry(key)->isEnabled(), byCatalogue);
                EXPECT_EQ(window->findChild<QToolButton*>(productRangeLookupName(key))->isEnabled(), byCatalogue);
            }
            for (const QString& key : {valuekey::OdEan, valuekey::DoEan}) {
                EXPECT_EQ(window->entry(key)->isEnabled(), !byCatalogue);
                EXPECT_EQ(window->findChild<QToolButton*>(productRangeLookupName(key))->isEnabled(), !byCatalogue);
            }
        }
        window->reject();
    }
}

}  // namespace stockreporttest
