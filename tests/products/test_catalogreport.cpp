// The printed product catalogue: its orders and ranges as a table (blank and 0 upper
// bounds, one group, a start above the end), the stock line's rules, the headings, the
// stored three decimals, the valuation, the closing block, and the option window.

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>

#include "catalogreporttest.h"
#include "products/catalogreport.h"
#include "products/productreportfields.h"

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
        Texts printed;  // empty: the empty-report notice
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
        {2, "", "", 1234, 2, {}, ""},
        {1, "", "", 10, 2, {}, ""},
        {3, "", "", 10, 2, {}, ""},
        {1, "M", "C", 0, 0, {}, ""},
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
        if (c.printed.isEmpty()) {
            EXPECT_EQ(run_->outcome(), ReportRun::Outcome::Empty);
            EXPECT_EQ(notice(), std::make_pair(QStringLiteral("Please note..."), kEmptyNotice));
            continue;
        }
        ASSERT_EQ(run_->outcome(), ReportRun::Outcome::Shown);
        EXPECT_EQ(printedOf(kCodes), c.printed);
        EXPECT_TRUE(printed().contains(QString::fromUtf8(c.criterion)));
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
        // stock 0 and no stock record: a blank stock line, no message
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
    EXPECT_TRUE(messages_.shown().empty());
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
    shell::globals().Enota = 2;
    context_.values = {{key::Enota, 2},          {key::OdNaziva, QStringLiteral("B")},
                       {key::OdSkupine, 10},     {key::DoSkupine, 1234},
                       {key::Checkbox1, 1},      {key::Checkbox2, 0},
                       {key::Sort, 2},           {key::NazivIzpisa, QStringLiteral("Star naslov")}};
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
    // The program's shared warehouse (the stock card's print) is not touched.
    EXPECT_EQ(shell::globals().Enota, 2);
}

}  // namespace test_catalogreport
