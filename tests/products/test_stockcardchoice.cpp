// IzborKarticaArtikla: the choice of warehouse and product for the stock card, and
// the card started with the choice handed over by value.

#include <QApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QTest>
#include <QWidget>

#include "productlisttest.h"
#include "products/productwindows.h"
#include "products/stockcardchoice.h"
#include "support/frametest.h"

namespace test_stockcardchoice {

using namespace platform::ui;
using namespace products;

class StockCardChoiceTest : public productstest::ProductListTest {
protected:
    StockCardChoiceTest()
    {
        shell::installWindowStarter([this](const QString& procedure, const QVariantMap& values,
                                           shell::ProcedureFactory) {
            started.push_back({procedure, values});
            return true;
        });
    }
    ~StockCardChoiceTest() override
    {
        shell::installWindowStarter({});
        shell::installEntryProcedure(u"BrowseKarticaArtikla", {});
    }
    static void installCard()
    {
        shell::installEntryProcedure(u"BrowseKarticaArtikla", [](WindowContext&) -> QWidget* { return nullptr; });
    }

    std::vector<std::pair<QString, QVariantMap>> started;
};

TEST_F(StockCardChoiceTest, OpensOnTheMainWarehouseAndTheProductChosenLast)
{
    shell::globals().EnotaVnos = 3;  // chosen elsewhere before: not what the window proposes
    shell::globals().ODEAN = QStringLiteral("3830000000028");
    IzborKarticaArtikla choice(context_);
    ASSERT_TRUE(choice.open());
    EXPECT_EQ(choice.warehouse(), 1);
    EXPECT_EQ(choice.warehouseName(), QStringLiteral("Glavno skladišče"));
    EXPECT_EQ(choice.warehouseType(), QStringLiteral("VELEPRODAJA"));
    EXPECT_EQ(choice.productCode(), QStringLiteral("3830000000028"));
    EXPECT_EQ(choice.productName(), QStringLiteral("Žaga"));
}

TEST_F(StockCardChoiceTest, ForgetsAProductThatIsGone)
{
    shell::globals().ODEAN = QStringLiteral("3830000009999");
    IzborKarticaArtikla choice(context_);
    ASSERT_TRUE(choice.open());
    EXPECT_EQ(choice.productCode(), QString());
    EXPECT_EQ(choice.productName(), QString());
    EXPECT_EQ(shell::globals().ODEAN.clipped(), QString());
}

TEST_F(StockCardChoiceTest, TypeTextsFollowTheWarehouseFoundAndStayForAnUnknownType)
{
    IzborKarticaArtikla choice(context_);
    ASSERT_TRUE(choice.open());
    const struct {
        const char* typed;
        const char* type;
    } cases[] = {{"Trg", "PRODAJA NA DROBNO"}, {"Rep", "REPRO MATERIAL"}, {"Kon", "KONSIGNACIJA"},
                 {"Dru", "KONSIGNACIJA"},  // type X: the text of the warehouse before
                 {"Gla", "VELEPRODAJA"}};
    for (const auto& c : cases) {
        EXPECT_EQ(choice.warehouseLookup().typeName(QString::fromUtf8(c.typed)), TypedName::Found) << c.typed;
        choice.looked();
        EXPECT_TRUE(choice.warehouseName().startsWith(QString::fromUtf8(c.typed))) << c.typed;
        EXPECT_EQ(choice.warehouseType(), QString::fromUtf8(c.type)) << c.typed;
    }
    EXPECT_TRUE(choice.warehouseLookup().stepNext());  // after Glavno: Konsignacija
    choice.looked();
    EXPECT_EQ(choice.warehouse(), 4);
}

TEST_F(StockCardChoiceTest, UnknownWarehouseBeepsAndStartsNoCard)
{
    installCard();
    shell::globals().OSNOVNAENOTA = 9;  // no such warehouse
    IzborKarticaArtikla choice(context_);
    ASSERT_TRUE(choice.open());
    EXPECT_EQ(choice.warehouse(), 9);  // the code stays, the name is empty
    EXPECT_EQ(choice.warehouseName(), QString());
    EXPECT_FALSE(choice.okEntered());
    EXPECT_EQ(choice.beeps(), 1);
    EXPECT_FALSE(choice.confirm());
    EXPECT_TRUE(started.empty());
    // A typed name that matches nothing leaves no code behind.
    EXPECT_EQ(choice.warehouseLookup().typeName(QStringLiteral("Nič")), TypedName::NoMatch);
    choice.looked();
    EXPECT_EQ(choice.warehouse(), 0);
}

TEST_F(StockCardChoiceTest, StartsTheCardWithTheChoiceByValue)
{
    IzborKarticaArtikla choice(context_);
    ASSERT_TRUE(choice.open());
    EXPECT_FALSE(choice.canConfirm());  // no stock card installed: "V redu" disabled
    EXPECT_FALSE(choice.confirm());
    installCard();
    EXPECT_TRUE(choice.canConfirm());
    ASSERT_EQ(choice.warehouseLookup().typeName(QStringLiteral("Trg")), TypedName::Found);
    ASSERT_EQ(choice.productLookup().typeName(QStringLiteral("Kla")), TypedName::Found);
    choice.looked();
    EXPECT_TRUE(choice.okEntered());
    const shell::Globals before = shell::globals();
    ASSERT_TRUE(choice.confirm());
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].first, QStringLiteral("BrowseKarticaArtikla"));
    const QVariantMap& v = started[0].second;
    EXPECT_EQ(v.value(QStringLiteral("GLO:EnotaVnos")).toUInt(), 2u);
    EXPECT_EQ(v.value(QStringLiteral("GLO:Enota")).toUInt(), 2u);
    EXPECT_EQ(v.value(QStringLiteral("GLO:ODEAN")).toString(), QStringLiteral("3830000000011"));
    EXPECT_EQ(v.value(QStringLiteral("GLO:OznakaDokumenta")).toString(), QStringLiteral("I"));
    // The shared warehouse globals are not the way to the card.
    EXPECT_EQ(shell::globals().EnotaVnos, before.EnotaVnos);
    EXPECT_EQ(shell::globals().Enota, before.Enota);
    // The product is the next window's proposal.
    EXPECT_EQ(shell::globals().ODEAN.clipped(), QStringLiteral("3830000000011"));
}

TEST_F(StockCardChoiceTest, NoProductIsNeeded)
{
    installCard();
    IzborKarticaArtikla choice(context_);
    ASSERT_TRUE(choice.open());
    EXPECT_EQ(choice.productLookup().typeName(QString()), TypedName::Cleared);
    choice.looked();
    ASSERT_TRUE(choice.confirm());
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].second.value(QStringLiteral("GLO:ODEAN")).toString(), QString());
}

TEST_F(StockCardChoiceTest, ATypedCodeChoosesItsProductAndAnUnknownOneIsRefused)
{
    installCard();
    IzborKarticaArtikla choice(context_);
    ASSERT_TRUE(choice.open());
    const QString refused =
        IzborKarticaArtikla::kUnknownCode + QStringLiteral("3830000009999") + IzborKarticaArtikla::kUnknownEnd;
    const struct {
        const char* typed;
        bool taken;
        const char* code;  // the choice afterwards
        const char* name;
    } cases[] = {{" 3830000000028 ", true, "3830000000028", "Žaga"},
                 {"3830000009999", false, "3830000000028", "Žaga"},  // the choice stays
                 {"", true, "", ""},
                 {"3830000000011", true, "3830000000011", "Kladivo"}};
    for (const auto& c : cases) {
        messages_.clear();
        EXPECT_EQ(choice.typeProductCode(QString::fromUtf8(c.typed)), c.taken) << c.typed;
        EXPECT_EQ(choice.productCode(), QString::fromUtf8(c.code)) << c.typed;
        EXPECT_EQ(choice.productName().trimmed(), QString::fromUtf8(c.name)) << c.typed;
        using Shown = std::vector<std::pair<QString, QString>>;
        const Shown expected = c.taken ? Shown{} : Shown{{IzborKarticaArtikla::kUnknownTitle, refused}};
        EXPECT_EQ(shown(), expected) << c.typed;
    }
    // "V redu" starts the card of the product of the typed code.
    ASSERT_TRUE(choice.confirm());
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].second.value(QStringLiteral("GLO:ODEAN")).toString(), QStringLiteral("3830000000011"));
}

// A name typed into "EAN Koda" is no code: it is looked up as the product's name, not
// refused as an unknown code; one that no name starts with stays shown and "V redu"
// refuses it as a name.
TEST_F(StockCardChoiceTest, ANameTypedIntoTheCodeIsLookedUpAsTheName)
{
    installCard();
    IzborKarticaArtikla choice(context_);
    ASSERT_TRUE(choice.open());
    const struct {
        const char* typed;
        const char* code;
        const char* name;
    } cases[] = {{"kla", "3830000000011", "Kladivo"}, {"Nič takega", "", "Nič takega"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        messages_.clear();
        EXPECT_TRUE(choice.typeProductCode(QString::fromUtf8(c.typed)));
        EXPECT_EQ(choice.productCode(), QString::fromUtf8(c.code));
        EXPECT_EQ(choice.productName().trimmed(), QString::fromUtf8(c.name));
        EXPECT_TRUE(shown().empty());
    }
    EXPECT_FALSE(choice.confirm());
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{
                           {IzborKarticaArtikla::kUnknownTitle, IzborKarticaArtikla::kUnknownName +
                                                                    QStringLiteral("Nič takega") +
                                                                    IzborKarticaArtikla::kUnknownEnd}}));
}

TEST_F(StockCardChoiceTest, ANameThatMatchedNoProductStartsNoCard)
{
    installCard();
    IzborKarticaArtikla choice(context_);
    ASSERT_TRUE(choice.open());
    // A code typed where the name goes matches no name.
    EXPECT_EQ(choice.productLookup().typeName(QStringLiteral("3830000000028")), TypedName::NoMatch);
    choice.looked();
    EXPECT_FALSE(choice.confirm());
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(
        shown(),
        (std::vector<std::pair<QString, QString>>{
            {IzborKarticaArtikla::kUnknownTitle,
             IzborKarticaArtikla::kUnknownName + QStringLiteral("3830000000028") + IzborKarticaArtikla::kUnknownEnd}}));
    // The code typed where it belongs: the card of that product.
    ASSERT_TRUE(choice.typeProductCode(QStringLiteral("3830000000028")));
    EXPECT_EQ(choice.productName().trimmed(), QStringLiteral("Žaga"));
    ASSERT_TRUE(choice.confirm());
    ASSERT_EQ(started.size(), 1u);
}

TEST_F(StockCardChoiceTest, MenuAndToolbarStartTheChoiceOnTheMainWarehouse)
{
    installProductWindows();
    shell::installWindowStarter({});  // the frame's own starter
    for (const char* caption : {"Kartica izdelka", "KARTICA"}) {
        shell::MainFrame frame(testsupport::frameSetup(env_, shell::globals(), folder_.path()));
        QMdiSubWindow* child = testsupport::startFromFrame(frame, QString::fromUtf8(caption));
        ASSERT_TRUE(child) << caption;
        EXPECT_EQ(child->windowTitle(), QStringLiteral("  IZBOR ZA KARTICO IZDELKA"));
        auto* name = child->findChild<QLineEdit*>(QStringLiteral("SFENOTE:NAZIV"));
        ASSERT_TRUE(name);
        EXPECT_EQ(name->text(), QStringLiteral("Glavno skladišče"));
        // The product's code is shown only (the focus passes it by); a product picked by
        // its name shows its code there.
        auto* code = child->findChild<QLineEdit*>(QStringLiteral("GLO:ODEAN"));
        ASSERT_TRUE(code);
        EXPECT_TRUE(code->isReadOnly());
        EXPECT_EQ(code->focusPolicy(), Qt::NoFocus);
        auto* productName = child->findChild<QLineEdit*>(QStringLiteral("ARTIKLI:KRATEKNAZIV"));
        productName->setText(QStringLiteral("Kla"));
        productName->setModified(true);
        emit productName->editingFinished();
        frame.show();  // laid out as the user sees it
        QApplication::processEvents();
        // The field shows the whole code: its text fits within the frame and the margins.
        QStyleOptionFrame edit;
        edit.initFrom(code);
        edit.lineWidth = code->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &edit, code);
        const QRect inner = code->style()->subElementRect(QStyle::SE_LineEditContents, &edit, code);
        constexpr int kLineEditMargins = 2 * 2 + 1;  // QLineEdit's own margin each side and the cursor
        EXPECT_EQ(code->text(), QStringLiteral("3830000000011"));
        EXPECT_GE(inner.width() - kLineEditMargins, code->fontMetrics().horizontalAdvance(code->text()));
        EXPECT_EQ(productName->text(), QStringLiteral("Kladivo"));
        // No stock card yet: "V redu" cannot be pressed.
        for (QPushButton* b : child->findChildren<QPushButton*>()) {
            if (b->text() == u"V redu") {
                EXPECT_FALSE(b->isEnabled());
            }
        }
        child->close();
        QApplication::processEvents();
    }
}

// Esc in a field of the window cancels it, as "Prekliči - izhod" does.
TEST_F(StockCardChoiceTest, EscCancelsTheChoice)
{
    installProductWindows();
    shell::installWindowStarter({});
    shell::MainFrame frame(testsupport::frameSetup(env_, shell::globals(), folder_.path()));
    frame.show();
    QApplication::setActiveWindow(&frame);
    QPointer<QMdiSubWindow> child = testsupport::startFromFrame(frame, QStringLiteral("KARTICA"));
    ASSERT_TRUE(child);
    auto* name = child->findChild<QLineEdit*>(QStringLiteral("SFENOTE:NAZIV"));
    ASSERT_TRUE(name);
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(!child || !child->isVisible());
}

}  // namespace test_stockcardchoice
