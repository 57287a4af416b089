// The printed price list: the group range as a table (0 upper bound, one group, a
// start above the end), group headers and the order within a group, blank prices, the
// stamp logo set, blank and unreadable, and the option window.

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTemporaryDir>

#include "catalogreporttest.h"
#include "platform/config/paths.h"
#include "products/pricelistreport.h"
#include "products/productreportfields.h"
#include "shell/globals.h"

namespace test_pricelistreport {

using namespace productstest;
using namespace products;
namespace key = products::productreportkey;

const Texts kCodes = {"0012345", "AB-77", "abc1", "900", "X9", "P0", "N0"};

class PriceListTest : public CatalogReportTest {
protected:
    PriceListTest()
    {
        addCatalogue();
        shell::globals().SifraFirme = 1;
        add(u"APPINS", {{u"SIFRAPODJETJA", num(1)}, {u"NAZIVPODJETJA", txt("Veletrgovina Čuk d.o.o.")}});
    }

    void range(int from, int to)
    {
        context_.values = {{key::OdSkupine, from}, {key::DoSkupine, to}, {key::NazivIzpisa, QStringLiteral("CENIK")}};
    }

    void setLogo(const QString& file)
    {
        platform::data::DataContext other(env_);
        platform::data::FileAccess& firms = *other.file(u"APPINS");
        ASSERT_EQ(firms.open(), platform::data::Status::Ok);
        firms.record().clear();
        firms.record().setInteger(u"SIFRAPODJETJA", 1);
        ASSERT_EQ(firms.fetch(u"APPINS:FIRMAKLJUC"), platform::data::Status::Ok);
        firms.record().setText(u"LOGOTIPZIG", file);
        ASSERT_EQ(firms.put(), platform::data::Status::Ok);
        (void)firms.close();
    }
};

TEST_F(PriceListTest, GroupRanges)
{
    const struct {
        int from, to;
        Texts printed;  // empty: the empty-report notice
        Texts headers;  // group names in the headers
    } cases[] = {
        // 0 as the upper bound: no upper bound (every group from the lower one)
        {0, 0, {"N0", "AB-77", "0012345", "X9", "P0", "abc1", "900"},
         {"Barve in laki", "Orodje", "Vijačni material"}},
        {10, 0, {"P0", "abc1", "900"}, {"Orodje", "Vijačni material"}},
        // one group: exactly that group under one header
        {10, 10, {"P0", "abc1"}, {"Orodje"}},
        {2, 7, {"AB-77", "0012345", "X9"}, {"Barve in laki"}},
        {1234, 2, {}, {}},
        {3, 6, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1-%2").arg(c.from).arg(c.to).toStdString());
        messages_.clear();
        range(c.from, c.to);
        ASSERT_TRUE(runReport(izpisArtikliCenik()));
        if (c.printed.isEmpty()) {
            EXPECT_EQ(run_->outcome(), ReportRun::Outcome::Empty);
            EXPECT_EQ(notice(), std::make_pair(QStringLiteral("Please note..."), kEmptyNotice));
            EXPECT_EQ(messages_.shown()[0].icon, platform::MessageIcon::Information);
            continue;
        }
        EXPECT_EQ(printedOf(kCodes), c.printed);
        EXPECT_EQ(printedOf({"Barve in laki", "Orodje", "Vijačni material"}), c.headers);
        EXPECT_TRUE(printed().contains(
            QStringLiteral("Od skupine izdelkov: %1 do skupine izdelkov: %2").arg(c.from).arg(c.to)));
        EXPECT_TRUE(messages_.shown().empty());
    }
}

TEST_F(PriceListTest, GroupHeadersLinesAndBlankPrices)
{
    range(0, 0);
    ASSERT_TRUE(runReport(izpisArtikliCenik()));
    // Headers: "SKUPINA", the code (blank for 0), the name (blank for a missing group).
    EXPECT_EQ(lineOf("Orodje"), (Texts{"SKUPINA", "10", "Orodje"}));
    const Texts headers = printedOf({"SKUPINA"});
    EXPECT_EQ(headers.size(), 5);  // groups 0, 2, 7, 10, 1234
    EXPECT_EQ(lineOf("0012345"),
              (Texts{"0012345", "Čopič ploščati      širina 50 mm", "2,5000", "3,0500", "3,0000", "3,6600"}));
    EXPECT_EQ(lineOf("abc1"), (Texts{"abc1", "Kladivo             400 g", "8,1234", "9,9105", "", ""}));
    EXPECT_EQ(lineOf("P0"), (Texts{"P0", "Lepilo", "", "", "", ""}));
    // The missing group 7 prints under a header with its code and a blank name.
    const std::optional<PlacedText> x9 = presented_.find("X9");
    ASSERT_TRUE(x9);
    bool headerOf7 = false;
    for (const PageText& t : presented_.page(x9->page).texts)
        if (t.text.trimmed() == "7" && t.place.top() < x9->place.top())
            headerOf7 = true;
    EXPECT_TRUE(headerOf7);
    EXPECT_TRUE(printed().contains("CENA NA DEBELO"));
    EXPECT_TRUE(printed().contains("CENA NA DROBNO"));
    EXPECT_TRUE(printed().contains("1 od 1"));
    EXPECT_TRUE(presented_.page(1).images.empty());  // no logo named
}

TEST_F(PriceListTest, StampLogoSetBlankOrUnreadable)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    const QString file = folder.filePath("zig.png");
    ASSERT_TRUE(logo.save(file));
    const struct {
        QString name;
        bool shown;
    } cases[] = {
        {file, true},
        {QString(), false},
        {folder.filePath("ni.png"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        setLogo(c.name);
        range(10, 10);
        ASSERT_TRUE(runReport(izpisArtikliCenik()));
        ASSERT_EQ(run_->outcome(), ReportRun::Outcome::Shown);
        EXPECT_EQ(presented_.page(1).images.size(), c.shown ? 1u : 0u);
        EXPECT_EQ(printedOf(kCodes), (Texts{"P0", "abc1"}));
    }
}

// The group range opens as the last window that has one (the catalogue, another price
// list) left it, and the print leaves its own there.
TEST_F(PriceListTest, OptionWindowProposesItsTitleAndKeepsTheRange)
{
    context_.values = {{key::OdSkupine, 3}, {key::DoSkupine, 4}, {key::NazivIzpisa, QStringLiteral("Stari")}};
    shell::globals().OdSkupine = 10;
    shell::globals().DoSkupine = 1234;
    OknoIzpisCenikWindow window(context_);
    EXPECT_EQ(window.windowTitle(), "  IZPIS CENIKA IZDELKOV");
    EXPECT_EQ(window.startButton()->text(), "& IZPIS   [F7]");
    EXPECT_EQ(window.entry(key::NazivIzpisa)->text(), "CENIK IZDELKOV");
    EXPECT_EQ(window.entry(key::OdSkupine)->text(), "10");
    EXPECT_EQ(codeListNameShown(window, key::DoSkupine), "Vijačni material");
    // A code typed: its group's name beside it; 0 clears it.
    QLineEdit* to = window.entry(key::DoSkupine);
    to->setText("2");
    emit to->editingFinished();
    EXPECT_EQ(codeListNameShown(window, key::DoSkupine), "Barve in laki");
    to->setText("");
    emit to->editingFinished();
    EXPECT_EQ(codeListNameShown(window, key::DoSkupine), "");
    window.start();
    EXPECT_EQ(context_.values.value(key::DoSkupine).toInt(), 0);
    EXPECT_EQ(context_.values.value(key::NazivIzpisa).toString(), "CENIK IZDELKOV");
    EXPECT_EQ(shell::globals().OdSkupine, 10);
    EXPECT_EQ(shell::globals().DoSkupine, 0);
}

// A group's name typed into its code field is looked up as a name when the code is left:
// one name takes its code, none leaves the code blank and the text shown as the name.
TEST_F(PriceListTest, ANameTypedIntoTheCodeIsLookedUpAsTheName)
{
    context_.values = {{key::OdSkupine, 10}, {key::DoSkupine, 1234}, {key::NazivIzpisa, QStringLiteral("Stari")}};
    OknoIzpisCenikWindow window(context_);
    QLineEdit* to = window.entry(key::DoSkupine);
    const struct {
        const char* typed;
        int code;
        const char* name;
    } cases[] = {{"barve", 2, "Barve in laki"}, {"Nič takega", 0, "Nič takega"}};
    for (const auto& c : cases) {
        to->setText(QString::fromUtf8(c.typed));
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(to, &tab);
        emit to->editingFinished();
        QApplication::processEvents();
        EXPECT_EQ(window.values().value(key::DoSkupine).toInt(), c.code) << c.typed;
        EXPECT_EQ(codeListNameShown(window, key::DoSkupine), QString::fromUtf8(c.name)) << c.typed;
    }
}

}  // namespace test_pricelistreport
