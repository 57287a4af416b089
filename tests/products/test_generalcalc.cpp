// KalkulacijaSplosna: its VAT rate's sources, its rows with the discount and where the
// focus goes after them, "Počisti", the shared values, and its start from the toolbar.

#include "products/generalcalc.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

#include <gtest/gtest.h>

#include "calctest.h"
#include "shell/mainframe.h"
#include "support/frametest.h"

namespace test_generalcalc {

using calctest::dec;
using platform::Decimal;
using products::KalkulacijaSplosna;
using Field = KalkulacijaSplosna::Field;

class GeneralCalcTest : public calctest::CalcTest {
protected:
    KalkulacijaSplosna open() { return KalkulacijaSplosna(context_.data(), shared()); }

    // Types into a field and leaves it: where the focus goes.
    static Field typeAndLeave(KalkulacijaSplosna& calc, Field field, const char* value)
    {
        calc.type(field, dec(value));
        return calc.leave(field);
    }
};

TEST_F(GeneralCalcTest, RateFromTheNewHigherRateElseItsCodeElseZero)
{
    const struct {
        const char* noviDdvVisji;
        std::uint16_t novaSifraVisja;
        const char* rate;
    } cases[] = {
        {"22", 2, "22"},    // the rate itself wins
        {"0", 2, "9.5"},    // else the rate of its code
        {"0", 5, "0"},      // a code without a record: 0
        {"0", 0, "0"},
    };
    for (const auto& c : cases) {
        shared().NOVIDDVVISJI = dec(c.noviDdvVisji);
        shared().NovaSifraVisja = c.novaSifraVisja;
        EXPECT_EQ(open().values().rate, dec(c.rate)) << c.noviDdvVisji << " " << c.novaSifraVisja;
    }
    // Without a rate both prices come out equal.
    KalkulacijaSplosna calc = open();
    typeAndLeave(calc, Field::NabavnaCena, "10");
    typeAndLeave(calc, Field::ZelenaMarza, "20");
    EXPECT_EQ(calc.values().net, dec("12"));
    EXPECT_EQ(calc.values().gross, dec("12"));
}

TEST_F(GeneralCalcTest, OpensWithItsValuesZeroedAndLeavesThemSharedWhenItCloses)
{
    shared().NOVIDDVVISJI = dec("22");
    shared().NETONABAVNACENA = dec("5");
    shared().MarzaNaDebelo = dec("15");
    shared().CENABREZDDV = dec("6");
    shared().CENAZDDV = dec("7");
    KalkulacijaSplosna calc = open();
    for (Field f : {Field::NabavnaCena, Field::Rabat, Field::ZelenaMarza, Field::CenaBrezDdv, Field::CenaZDdv})
        EXPECT_EQ(calc.value(f), Decimal()) << int(f);
    // Its copies only: the shared values are untouched while it is open.
    typeAndLeave(calc, Field::NabavnaCena, "100");
    EXPECT_EQ(shared().NETONABAVNACENA, dec("5"));
    calc.close();
    EXPECT_EQ(shared().NETONABAVNACENA, dec("100"));
    EXPECT_EQ(shared().MarzaNaDebelo, Decimal());
    EXPECT_EQ(shared().CENABREZDDV, Decimal());
    EXPECT_EQ(shared().CENAZDDV, Decimal());
}

TEST_F(GeneralCalcTest, RowsWithTheDiscountAndTheFocusAfterThem)
{
    shared().NOVIDDVVISJI = dec("22");
    KalkulacijaSplosna calc = open();
    // The margin at 0: purchase price and discount compute nothing.
    EXPECT_EQ(typeAndLeave(calc, Field::NabavnaCena, "100"), Field::None);
    EXPECT_EQ(typeAndLeave(calc, Field::Rabat, "10"), Field::None);
    EXPECT_EQ(calc.values().net, Decimal());
    // A negative margin computes nothing either.
    EXPECT_EQ(typeAndLeave(calc, Field::ZelenaMarza, "-3"), Field::None);
    EXPECT_EQ(calc.values().net, Decimal());
    // 100, discount 10, 22 %, margin 20: 108 and 131.76.
    EXPECT_EQ(typeAndLeave(calc, Field::ZelenaMarza, "20"), Field::None);
    EXPECT_EQ(calc.values().net, dec("108"));
    EXPECT_EQ(calc.values().gross, dec("131.76"));
    // A changed rate or discount recomputes from the margin.
    typeAndLeave(calc, Field::StopnjaDdv, "9.5");
    EXPECT_EQ(calc.values().gross, dec("118.26"));
    typeAndLeave(calc, Field::StopnjaDdv, "22");
    // Back from the price with VAT: the focus goes to "ZAPRI".
    calc.type(Field::ZelenaMarza, dec("1"));
    EXPECT_EQ(typeAndLeave(calc, Field::CenaZDdv, "131.76"), Field::Zapri);
    EXPECT_EQ(calc.values().net, dec("108"));
    EXPECT_EQ(calc.values().margin, dec("20"));
    // A price below the discounted purchase price: a negative margin; the focus goes to
    // the price with VAT.
    EXPECT_EQ(typeAndLeave(calc, Field::CenaBrezDdv, "81"), Field::CenaZDdv);
    EXPECT_EQ(calc.values().margin, dec("-10"));
    EXPECT_EQ(calc.values().gross, dec("98.82"));
    // A field left without a change runs nothing.
    EXPECT_EQ(calc.leave(Field::CenaBrezDdv), Field::None);
    // Discount 100: the margin cannot be worked out and keeps its value.
    typeAndLeave(calc, Field::Rabat, "100");
    EXPECT_EQ(typeAndLeave(calc, Field::CenaBrezDdv, "50"), Field::CenaZDdv);
    EXPECT_EQ(calc.values().margin, dec("-10"));
    EXPECT_EQ(calc.values().gross, dec("61"));
}

TEST_F(GeneralCalcTest, PocistiKeepsTheRate)
{
    shared().NOVIDDVVISJI = dec("22");
    KalkulacijaSplosna calc = open();
    typeAndLeave(calc, Field::NabavnaCena, "100");
    typeAndLeave(calc, Field::Rabat, "10");
    typeAndLeave(calc, Field::ZelenaMarza, "20");
    typeAndLeave(calc, Field::StopnjaDdv, "9.5");
    EXPECT_EQ(calc.pocisti(), Field::NabavnaCena);
    products::PriceRow cleared;
    cleared.rate = dec("9.5");
    EXPECT_EQ(calc.values(), cleared);
}

TEST_F(GeneralCalcTest, ToolbarButtonKalkulacStartsTheWindow)
{
    products::installGeneralCalculatorProcedure();
    shared().NOVIDDVVISJI = dec("22");
    shell::Globals frameGlobals;
    shell::MainFrame frame(testsupport::frameSetup(env_, frameGlobals, folder_.path()));
    QMdiSubWindow* child = testsupport::startFromFrame(frame, QStringLiteral("KALKULAC."));
    ASSERT_TRUE(child);
    EXPECT_EQ(child->windowTitle(), QStringLiteral(" KALKULACIJA - SPLOŠNA"));
    auto* rate = child->findChild<QLineEdit*>(QStringLiteral("field1"));
    ASSERT_TRUE(rate);
    EXPECT_EQ(rate->text(), QStringLiteral("22,00 %"));
    auto* purchase = child->findChild<QLineEdit*>(QStringLiteral("field0"));
    purchase->setText(QStringLiteral("12,5"));
    purchase->setModified(true);
    for (auto* button : child->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("ZAPRI"))
            button->click();
    QApplication::processEvents();
    EXPECT_EQ(shared().NETONABAVNACENA, dec("12.5"));
}

}  // namespace test_generalcalc
