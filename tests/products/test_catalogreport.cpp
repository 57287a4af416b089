// The printed product catalogue: its orders and ranges as a table (blank and 0 upper
// bounds, one group, a start above the end; a run that prints no product shows its page
// header and closing block), the stock line's rules, a stock record missing or not read
// (told, stock 0, the report goes on), the headings, the stored three decimals, the
// valuation, the closing block, and the option window.

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>

#include "catalogreporttest.h"
#include "platform/data/sqlitestore.h"
#include "partners/partnerreport.h"
#include "products/catalogreport.h"
#include "products/groupsreport.h"
#include "products/productreportfields.h"
#include "support/failingstockreads.h"
#include "support/teststore.h"

namespace test_catalogreport {

using namespace productstest;
using namespace products;
namespace key = products::productreportkey;

const Texts kCodes = {"0012345", "AB-77", "abc1", "900", "X9", "P0", "N0"};

class CatalogTest : public CatalogReportTest {
protected:
    CatalogTest() { addCatalogue(); }

    // The texts of the line just below the line of `text`: a product's stock line.
    Texts lineBelow(const QString& text) const
    {
        const std::optional<PlacedText> found = presented_.find(text);
        if (!found)
            return {};
        Texts line;
        for (const PageText& t : presented_.page(found->page).texts)
            if (qFuzzyCompare(t.place.top(), found->place.bottom()))
                line << t.text.trimmed();
        return line;
    }

    void options(int order, const char* fromName, const char* toName, int fromGroup, int toGroup)
    {
        context_.values = {{key::Sort, order},
                           {key::OdNaziva, QString::fromUtf8(fromName)},
                           {key::DoNaziva, QString::fromUtf8(toName)},
                           {key::OdSkupine, fromGroup},
                           {key::DoSkupine, toGroup},
                           {key::Enota, 1},
                           {key::NazivIzpisa, QStringLiteral("Šifrant izdelkov")}};
    }
};

TEST_F(CatalogTest, OrdersAndRanges)
{
    const Texts byName = {"AB-77", "0012345", "abc1", "P0", "N0", "900", "X9"};
    const struct {
        int order;
        const char* fromName;
        const char* toName;
        int fromGroup, toGroup;
        Texts printed;  // empty: the page header and the closing block alone
        const char* criterion;
    } cases[] = {
        {3, "", "", 0, 0, {"0012345", "900", "AB-77", "abc1", "N0", "P0", "X9"}, "Razvrščanje: Po EAN kodi"},
        // blank upper name bound: no upper bound (not "only blank names")
        {1, "", "", 0, 0, byName, "Razvrščanje: Po nazivu"},
        {1, "C", "L", 0, 0, {"0012345", "abc1"}, "Razvrščanje: Po nazivu"},
        {1, "k", "", 0, 0, {"abc1", "P0", "N0", "900", "X9"}, "Razvrščanje: Po nazivu"},
        // 0 upper group bound: no upper bound, the lower one applies
        {2, "", "", 0, 0, {"N0", "AB-77", "0012345", "X9", "P0", "abc1", "900"}, "Razvrščanje: Po skupini izdelkov"},
        {2, "", "", 10, 0, {"P0", "abc1", "900"}, "Razvrščanje: Po skupini izdelkov"},
        {1, "", "", 10, 0, {"abc1", "P0", "900"}, "Razvrščanje: Po nazivu"},
        {2, "", "", 10, 10, {"P0", "abc1"}, "Razvrščanje: Po skupini izdelkov"},
        {3, "K", "L", 0, 0, {"abc1"}, "Razvrščanje: Po EAN kodi"},
        // a start above the end holds nothing, whatever the order
        {2, "", "", 1234, 2, {}, "Razvrščanje: Po skupini izdelkov"},
        {1, "", "", 10, 2, {}, "Razvrščanje: Po nazivu"},
        {3, "", "", 10, 2, {}, "Razvrščanje: Po EAN kodi"},
        {1, "M", "C", 0, 0, {}, "Razvrščanje: Po nazivu"},
        // an order outside the window's choices runs by name
        {9, "", "", 0, 0, byName, "Razvrščanje: Po nazivu"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2-%3 %4-%5")
                         .arg(c.order)
                         .arg(c.fromName, c.toName)
                         .arg(c.fromGroup)
                         .arg(c.toGroup)
                         .toStdString());
        messages_.clear();
        options(c.order, c.fromName, c.toName, c.fromGroup, c.toGroup);
        ASSERT_TRUE(runReport(izpisSifrantArtikli()));
        ASSERT_EQ(run_->outcome(), ReportRun::Outcome::Shown);
        EXPECT_EQ(printedOf(kCodes), c.printed);
        EXPECT_EQ(presented_.pageCount(), 1);
        for (const char* text : {"Šifrant izdelkov", "EAN", "Nastavitev izpisa:", c.criterion})
            EXPECT_TRUE(printed().contains(QString::fromUtf8(text))) << text;
        EXPECT_TRUE(messages_.shown().empty());
    }
}

TEST_F(CatalogTest, ProductLineAndClosingBlock)
{
    options(2, "A", "", 2, 0);
    ASSERT_TRUE(runReport(izpisSifrantArtikli()));
    EXPECT_EQ(lineOf("0012345"),
              (Texts{"0012345", "Čopič ploščati      širina 50 mm", "2", "Barve in laki", "2,5000", "3,0500"}));
    // A group that does not exist: a blank group name; prices of 0 print blank.
    EXPECT_EQ(lineOf("X9"), (Texts{"X9", "Žaga", "7", "", "20,0000", "24,4000"}));
    EXPECT_EQ(lineOf("P0"), (Texts{"P0", "Lepilo", "10", "Orodje", "", ""}));
    // The stored name, blank at character 20 kept.
    EXPECT_EQ(lineOf("900")[1], "Vijak M8x40 pocinka ni 100 kos");
    const Texts all = printed();
    for (const char* expected : {"Od naziva: A do naziva:", "Od skupine izdelkov: 2 do skupine izdelkov: 0",
                                 "Razvrščanje: Po skupini izdelkov", "Nastavitev izpisa:", "1 od 1", "05.03.2026"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(expected))) << expected;
    // Without a stock box no stock line and empty stock headings.
    EXPECT_EQ(lineOf("EAN"), (Texts{"EAN", "Naziv", "Skupina", "Cena brez DDV", "Cena z DDV", "", ""}));
}

TEST_F(CatalogTest, StockLines)
{
    const struct {
        int warehouse;
        bool quantity, value, positiveOnly;
        const char* code;
        Texts stockLine;  // empty: no stock line
        Texts headings;
    } cases[] = {
        // the stored three decimals; the value always beside the quantity
        {2, true, false, false, "AB-77", {"1,234", "12,340"}, {"Zaloga", ""}},
        {1, false, true, false, "0012345", {"5,000", "10,000"}, {"", "Vrednost zaloge"}},
        {1, true, true, false, "abc1", {"-3,000", "-20,500"}, {"Zaloga", "Vrednost zaloge"}},
        // stock 0 and no stock record: a blank stock line
        {1, true, true, false, "AB-77", {"", ""}, {"Zaloga", "Vrednost zaloge"}},
        {2, true, true, false, "abc1", {"", ""}, {"Zaloga", "Vrednost zaloge"}},
        // " Zaloga 0 in manjša": stock above 0 only
        {1, true, true, true, "0012345", {"5,000", "10,000"}, {"Zaloga", "Vrednost zaloge"}},
        {1, true, true, true, "abc1", {}, {"Zaloga", "Vrednost zaloge"}},
        {1, true, true, true, "AB-77", {}, {"Zaloga", "Vrednost zaloge"}},
        {2, true, false, true, "P0", {}, {"Zaloga", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3%4%5").arg(c.warehouse).arg(c.code).arg(c.quantity).arg(c.value)
                         .arg(c.positiveOnly).toStdString());
        options(3, "", "", 0, 0);
        context_.values.insert(key::Enota, c.warehouse);
        context_.values.insert(key::Checkbox1, int(c.quantity));
        context_.values.insert(key::Checkbox2, int(c.value));
        context_.values.insert(key::Checkbox3, int(c.positiveOnly));
        ASSERT_TRUE(runReport(izpisSifrantArtikli()));
        Texts below = lineBelow(QString::fromUtf8(c.code));
        // The next product's line, when there is no stock line, is not a stock line.
        if (!below.isEmpty() && kCodes.contains(below.first()))
            below.clear();
        EXPECT_EQ(below, c.stockLine);
        const Texts headings = lineOf("EAN");
        ASSERT_EQ(headings.size(), 7);
        EXPECT_EQ(headings.mid(5), c.headings);
    }
    // Only the products without a stock record were told of.
    for (const platform::Message& m : messages_.shown())
        EXPECT_TRUE(m.title.endsWith(QStringLiteral(" - BRANJE ZALOGE"))) << m.title.toStdString();
}

TEST_F(CatalogTest, AProductWithoutAStockRecordIsToldOnceAndTheReportGoesOn)
{
    const struct {
        int warehouse;
        bool quantity, value;
        Texts told;  // titles, in the report's order (by code)
    } cases[] = {
        {1, true, false, {"P0 - BRANJE ZALOGE"}},
        {2, false, true,
         {"abc1 - BRANJE ZALOGE", "N0 - BRANJE ZALOGE", "P0 - BRANJE ZALOGE", "X9 - BRANJE ZALOGE"}},
        {2, false, false, {}},  // no stock asked for: none read
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.warehouse << c.quantity << c.value);
        messages_.clear();
        options(3, "", "", 0, 0);
        context_.values.insert(key::Enota, c.warehouse);
        context_.values.insert(key::Checkbox1, int(c.quantity));
        context_.values.insert(key::Checkbox2, int(c.value));
        ASSERT_TRUE(runReport(izpisSifrantArtikli()));
        ASSERT_EQ(run_->outcome(), ReportRun::Outcome::Shown);
        EXPECT_EQ(printedOf(kCodes), (Texts{"0012345", "900", "AB-77", "abc1", "N0", "P0", "X9"}));
        Texts titles;
        for (const platform::Message& m : messages_.shown()) {
            titles << m.title;
            EXPECT_EQ(m.text, QStringLiteral("35 - Record Not Found"));
            EXPECT_EQ(m.icon, platform::MessageIcon::Exclamation);
        }
        EXPECT_EQ(titles, c.told);
        if (c.quantity || c.value) {
            EXPECT_EQ(lineBelow("P0"), (Texts{"", ""}));  // stock 0: blank
        }
    }
}

TEST_F(CatalogTest, AStockRecordThatCannotBeReadIsToldAndTheReportGoesOn)
{
    ZV_SQLITE_STORE_ONLY();
    using testsupport::FailingStockReads;
    platform::data::DataEnvironment failingEnv(
        dictionary_, [this](const platform::data::FileDef& d) { return resolve(d); },
        [](platform::data::FileError* e) -> std::unique_ptr<platform::data::StoreConnection> {
            auto inner = platform::data::openSqliteConnection(e);
            return inner ? std::make_unique<FailingStockReads>(std::move(inner)) : nullptr;
        });
    WindowContext failing(failingEnv, QStringLiteral("failing"));
    options(3, "", "", 0, 0);
    context_.values.insert(key::Checkbox1, 1);
    failing.values = context_.values;
    FailingStockReads::times = 1;  // the first product's stock only
    FailingStockReads::failing = true;
    const bool finished = runReport(izpisSifrantArtikli(), {}, &failing);
    FailingStockReads::failing = false;
    FailingStockReads::times = -1;
    ASSERT_TRUE(finished);
    ASSERT_EQ(run_->outcome(), ReportRun::Outcome::Shown);
    EXPECT_EQ(printedOf(kCodes), (Texts{"0012345", "900", "AB-77", "abc1", "N0", "P0", "X9"}));
    const std::vector<platform::Message> shown = messages_.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].title, QStringLiteral("0012345 - BRANJE ZALOGE"));
    EXPECT_EQ(shown[0].text, QStringLiteral("90 - disk I/O error"));
    EXPECT_EQ(shown[1].title, QStringLiteral("P0 - BRANJE ZALOGE"));
    EXPECT_EQ(lineBelow("0012345"), (Texts{"", ""}));
    EXPECT_EQ(lineBelow("abc1"), (Texts{"-3,000", "-20,500"}));
}

TEST_F(CatalogTest, SaleValuationIsThePriceWithoutVatTimesTheStock)
{
    options(3, "", "", 0, 0);
    context_.values.insert(key::Checkbox1, 1);
    context_.values.insert(key::Checkbox2, 1);
    context_.values.insert(key::NabavnaProdajna, int(CatalogReportOptions::kProdajna));
    ASSERT_TRUE(runReport(izpisSifrantArtikli()));
    EXPECT_EQ(lineBelow("0012345"), (Texts{"5,000", "12,500"}));       // 2.5 x 5
    EXPECT_EQ(lineBelow("abc1"), (Texts{"-3,000", "-24,370"}));        // 8.1234 x -3 = -24.3702
    // "Prodajna" left from a run with " Vrednost" clear does not count.
    context_.values.insert(key::Checkbox2, 0);
    ASSERT_TRUE(runReport(izpisSifrantArtikli()));
    EXPECT_EQ(lineBelow("0012345"), (Texts{"5,000", "10,000"}));
}

// --- the option window -------------------------------------------------------------------

TEST_F(CatalogTest, OptionWindowProposesTheFirstWarehouseAndKeepsTheRest)
{
    add(u"SFENOTE", {{u"ENOTA", num(0)}, {u"NAZIV", txt("Ničta enota")}});
    shell::Globals& g = shell::globals();
    g.Enota = 2;
    // The ranges and the boxes as the last option window left them in the program.
    g.ODNAZIVA = "B";
    g.OdSkupine = 10;
    g.DoSkupine = 1234;
    g.CatalogBoxes = {.CHECKBOX1 = 1};
    g.SORT = 2;
    context_.values = {{key::Enota, 2}, {key::NazivIzpisa, QStringLiteral("Star naslov")}};
    OknoIzpisArtikliWindow window(context_);
    EXPECT_EQ(window.windowTitle(), "  IZPIS ŠIFRANTA IZDELKOV");
    EXPECT_EQ(window.values().value(key::Enota).toInt(), 1);  // from 1 up, at each opening
    EXPECT_EQ(codeListNameShown(window, key::Enota), "Glavno skladišče");
    EXPECT_EQ(window.entry(key::OdNaziva)->text(), "B");
    EXPECT_EQ(window.entry(key::NazivIzpisa)->text(), "Šifrant izdelkov");
    EXPECT_EQ(codeListNameShown(window, key::OdSkupine), "Orodje");
    EXPECT_EQ(codeListNameShown(window, key::DoSkupine), "Vijačni material");
    // " VREDNOST ZALOGE " only while " Vrednost" is ticked; ticking proposes "Nabavna".
    QWidget* valuation = window.control(key::NabavnaProdajna);
    ASSERT_TRUE(valuation);
    EXPECT_TRUE(valuation->isHidden());
    auto* value = qobject_cast<QCheckBox*>(window.control(key::Checkbox2));
    ASSERT_TRUE(value);
    value->setChecked(true);
    EXPECT_FALSE(valuation->isHidden());
    EXPECT_EQ(window.values().value(key::NabavnaProdajna).toInt(), CatalogReportOptions::kNabavna);
    for (QRadioButton* r : valuation->findChildren<QRadioButton*>())
        if (r->text() == "Prodajna")
            r->click();
    EXPECT_EQ(window.values().value(key::NabavnaProdajna).toInt(), CatalogReportOptions::kProdajna);
    value->setChecked(false);
    EXPECT_TRUE(valuation->isHidden());

    // A group typed by name: its code goes into the range.
    auto* fromName = window.findChild<QLineEdit*>(key::OdSkupine + QStringLiteral("/naziv"));
    ASSERT_TRUE(fromName);
    fromName->setText("bar");
    fromName->setModified(true);
    emit fromName->editingFinished();
    EXPECT_EQ(window.values().value(key::OdSkupine).toInt(), 2);
    EXPECT_EQ(fromName->text(), "Barve in laki");

    window.start();
    EXPECT_EQ(context_.values.value(key::Enota).toInt(), 1);
    EXPECT_EQ(context_.values.value(key::OdSkupine).toInt(), 2);
    EXPECT_EQ(shell::globals().OdSkupine, 2);
    // The program's shared warehouse (the stock card's print) is not touched.
    EXPECT_EQ(shell::globals().Enota, 2);
}

// What one report window chooses, the next proposes, in whichever list it is called:
// the order and the ranges in every window that has them, a check box only in the windows
// that give it the same meaning; the warehouse, the title and the groups' mode are
// proposed afresh.
TEST_F(CatalogTest, TheOrderAndRangesChosenLastInAnyReportWindowAreProposedByTheNext)
{
    const auto checked = [](QWidget& window, const char* prefix) {
        Texts on;
        for (QRadioButton* r : window.findChildren<QRadioButton*>())
            if (r->isChecked() && r->text().startsWith(QString::fromUtf8(prefix)))
                on << r->text();
        return on;
    };
    const auto click = [](QWidget& window, const char* caption) {
        for (QRadioButton* r : window.findChildren<QRadioButton*>())
            if (r->text() == QString::fromUtf8(caption))
                r->click();
    };
    const auto box = [](OptionWindow& window, const QString& k) {
        return qobject_cast<QCheckBox*>(window.control(k));
    };
    const auto calledFrom = [this](const char* procedure) {
        auto c = std::make_unique<WindowContext>(env_, QString::fromUtf8(procedure));
        c->window = context_.window;
        return c;
    };
    // The catalogue from the product list: by code, names B to K, groups 10 to 1234,
    // quantity and value.
    const auto productList = calledFrom("BrowseARTIKLI");
    {
        OknoIzpisArtikliWindow catalogue(*productList);
        EXPECT_EQ(checked(catalogue, " Po "), Texts{" Po nazivu"});  // 1 at the program's start
        click(catalogue, " Po EAN");
        catalogue.entry(key::OdNaziva)->setText(QStringLiteral("B"));
        catalogue.entry(key::DoNaziva)->setText(QStringLiteral("K"));
        catalogue.setValue(key::OdSkupine, 10);
        catalogue.setValue(key::DoSkupine, 1234);
        box(catalogue, key::Checkbox1)->setChecked(true);
        box(catalogue, key::Checkbox2)->setChecked(true);
        catalogue.entry(key::NazivIzpisa)->setText(QStringLiteral("Moj katalog"));
        catalogue.start();
    }
    // The groups' print from the group list: the catalogue's order 3 is none of its own.
    const auto groupList = calledFrom("BrowseSFGRUPE");
    {
        OknoIzpisaGrupWindow groups(*groupList);
        EXPECT_EQ(checked(groups, " Po "), Texts{});
        EXPECT_EQ(checked(groups, " S"), Texts{" Samo skupine"});
        click(groups, " Skupine in podskupine");
        click(groups, " Po šifri");
        groups.start();
    }
    // The partner list's print: the names and the order; the catalogue's value box is no
    // telephone box.
    const auto partnerList = calledFrom("BrowseSFPARTN");
    {
        partners::OknoIzpisaPartnerjiWindow partnerReport(*partnerList);
        EXPECT_EQ(partnerReport.entry(key::OdNaziva)->text(), "B");
        EXPECT_EQ(partnerReport.entry(key::DoNaziva)->text(), "K");
        EXPECT_EQ(checked(partnerReport, " Po "), Texts{" Po šifri"});
        EXPECT_FALSE(box(partnerReport, partners::partnerreportkey::Telefoni)->isChecked());
        partnerReport.entry(key::DoNaziva)->setText(QStringLiteral("M"));
        partnerReport.cancelButton()->click();  // what was typed stays after a cancel too
    }
    // The catalogue again, from the product search: all but the warehouse and the title.
    const auto search = calledFrom("BrowseARTIKLIVsebina");
    OknoIzpisArtikliWindow again(*search);
    EXPECT_EQ(again.values().value(key::Enota).toInt(), 1);
    EXPECT_EQ(again.entry(key::NazivIzpisa)->text(), "Šifrant izdelkov");
    EXPECT_EQ(checked(again, " Po "), Texts{" Po skupini"});
    EXPECT_EQ(again.entry(key::OdNaziva)->text(), "B");
    EXPECT_EQ(again.entry(key::DoNaziva)->text(), "M");
    EXPECT_EQ(codeListNameShown(again, key::OdSkupine), "Orodje");
    EXPECT_EQ(codeListNameShown(again, key::DoSkupine), "Vijačni material");
    EXPECT_TRUE(box(again, key::Checkbox1)->isChecked());
    EXPECT_TRUE(box(again, key::Checkbox2)->isChecked());
    EXPECT_FALSE(box(again, key::Checkbox3)->isChecked());
    again.cancelButton()->click();
    EXPECT_EQ(shell::globals().SORT, 2);
}

}  // namespace test_catalogreport
