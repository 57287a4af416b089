// KalkulacijaMP: what it shows when it opens, when its rows run, and what each call
// answers its caller; its window opened for a window context.

#include "products/retailcalc.h"

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

#include <optional>

#include "calctest.h"
#include "shell/calculator.h"

namespace test_retailcalc {

using calctest::dec;
using platform::Decimal;
using products::KalkulacijaMP;
using products::KalkulacijaMPDialog;
using products::RetailCalcProduct;
using products::RetailCalcResult;
using Field = KalkulacijaMP::Field;

class RetailCalcTest : public calctest::CalcTest {
protected:
    RetailCalcTest()
    {
        // A1 has stock in units 1 and 3, B3 only in unit 3, C0 none (D1 follows it).
        stock("A1", 1, "5", "10.123456");
        stock("A1", 3, "2", "11");
        stock("B3", 3, "7", "4.5");
        stock("D1", 1, "9", "1");
        shared().NETONABAVNACENA = dec("10");
        shared().MARZANADROBNO = dec("30");
    }

    void stock(const char* ean, int unit, const char* quantity, const char* lastPrice)
    {
        add(u"ZALOGA", {{u"EAN", QString::fromLatin1(ean)},
                        {u"ENOTA", std::int64_t{unit}},
                        {u"ZALOGA", dec(quantity)},
                        {u"ZADNJANABCENA", dec(lastPrice)}});
    }

    static RetailCalcProduct product(const char* ean = "A1", std::uint16_t vat = 1)
    {
        RetailCalcProduct p;
        p.ean = QString::fromLatin1(ean);
        p.naziv = QStringLiteral("Izdelek");
        p.davek = vat;
        p.cenaBrezDdv = dec("12.345678");
        p.cenaZDdv = dec("15.061727");
        p.marzaNaDrobno = dec("20");
        return p;
    }

    KalkulacijaMP open(const RetailCalcProduct& p) { return KalkulacijaMP(context_.data(), p, shared()); }
};

TEST_F(RetailCalcTest, OpensWithTheStockOfUnitOneElseTheNextUnitAndTheVatRate)
{
    struct Case {
        const char* ean;
        std::uint16_t vat;
        const char* stock;
        const char* lastPurchase;
        std::uint16_t shownVat;
        const char* rate;
        bool vatMissing;
    };
    const Case cases[] = {
        {"A1", 1, "5", "10.1235", 1, "22", false},  // unit 1; last price kept to 4 places
        {"B3", 2, "7", "4.5", 2, "9.5", false},     // only in unit 3
        {"C0", 1, "0", "0", 1, "22", false},        // none: the next record is another product's
        {"ZZ", 1, "0", "0", 1, "22", false},        // none, and nothing after it
        {"A1", 7, "5", "10.1235", 0, "0", true},    // a VAT code without a rate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ean);
        KalkulacijaMP calc = open(product(c.ean, c.vat));
        EXPECT_EQ(calc.stock(), dec(c.stock));
        EXPECT_EQ(calc.lastPurchase(), dec(c.lastPurchase));
        EXPECT_EQ(calc.vatCode(), c.shownVat);
        EXPECT_EQ(calc.vatRate(), dec(c.rate));
        EXPECT_EQ(calc.vatMissing(), c.vatMissing);
        // The prices to 4 places; purchase price and margin as last worked on.
        EXPECT_EQ(calc.value(Field::CenaBrezDdv), dec("12.3457"));
        EXPECT_EQ(calc.value(Field::CenaZDdv), dec("15.0617"));
        EXPECT_EQ(calc.value(Field::Trenutna), dec("10"));
        EXPECT_EQ(calc.value(Field::NovaMarza), dec("30"));
    }
    EXPECT_EQ(open(product("A1", 7)).vatMissingText(),
              QStringLiteral("Stopnja DDV s šifro 7 ne obstaja !||Cene bodo izračunane brez DDV (0 %)."));
}

TEST_F(RetailCalcTest, TheCallersBuffersAreGivenBack)
{
    platform::data::FileAccess& sfddv = file(u"SFDDV");
    ASSERT_EQ(sfddv.open(), platform::data::Status::Ok);
    sfddv.record().setInteger(u"SIFRADDV", 2);
    ASSERT_EQ(sfddv.fetch(u"SFDDV:SIFRADDVKLJUC"), platform::data::Status::Ok);
    file(u"ZALOGA").record().setText(u"EAN", QStringLiteral("keep"));
    KalkulacijaMP calc = open(product("A1", 7));
    EXPECT_EQ(sfddv.record().decimal(u"STOPNJADDV"), dec("9.5"));
    EXPECT_EQ(file(u"ZALOGA").record().text(u"EAN").trimmed(), QStringLiteral("keep"));
    EXPECT_TRUE(sfddv.isOpen());
    EXPECT_FALSE(file(u"ZALOGA").isOpen());
    (void)sfddv.close();
}

TEST_F(RetailCalcTest, RowsRunWhenTheirFieldIsLeftChangedOrEntered)
{
    KalkulacijaMP calc = open(product());
    // Leaving a field never entered nor typed runs nothing.
    EXPECT_FALSE(calc.leave(Field::NovaMarza));
    EXPECT_FALSE(calc.leave(Field::CenaZDdv));
    // "Trenutna :" entered and left unchanged: its row does not run...
    calc.enter(Field::Trenutna);
    EXPECT_FALSE(calc.leave(Field::Trenutna));
    EXPECT_EQ(calc.value(Field::NovaMarza), dec("30"));
    // ...but entering it marked the margin: leaving the margin derives the prices.
    calc.enter(Field::NovaMarza);
    EXPECT_TRUE(calc.leave(Field::NovaMarza));
    EXPECT_EQ(calc.value(Field::CenaBrezDdv), dec("13"));
    EXPECT_EQ(calc.value(Field::CenaZDdv), dec("15.86"));
    EXPECT_TRUE(calc.rowRan());

    // The worked example: margin 25 over 10 at 22 %, and back from the price with VAT.
    calc.enter(Field::NovaMarza);
    calc.type(Field::NovaMarza, dec("25"));
    EXPECT_TRUE(calc.leave(Field::NovaMarza));
    EXPECT_EQ(calc.value(Field::CenaBrezDdv), dec("12.5"));
    EXPECT_EQ(calc.value(Field::CenaZDdv), dec("15.25"));
    calc.enter(Field::CenaZDdv);
    calc.type(Field::CenaZDdv, dec("15.25"));
    EXPECT_TRUE(calc.leave(Field::CenaZDdv));
    EXPECT_EQ(calc.value(Field::CenaBrezDdv), dec("12.5"));
    EXPECT_EQ(calc.value(Field::NovaMarza), dec("25"));

    // A price entered and left unchanged still runs its row.
    calc.enter(Field::CenaBrezDdv);
    EXPECT_TRUE(calc.leave(Field::CenaBrezDdv));
    // A new purchase price gives the margin of the kept price; the margin, entered
    // then, gives the prices back from that margin kept to 2 places.
    calc.enter(Field::Trenutna);
    calc.type(Field::Trenutna, dec("9"));
    EXPECT_TRUE(calc.leave(Field::Trenutna));
    EXPECT_EQ(calc.value(Field::NovaMarza), dec("38.89"));
    calc.enter(Field::NovaMarza);
    EXPECT_TRUE(calc.leave(Field::NovaMarza));
    EXPECT_EQ(calc.value(Field::CenaBrezDdv), dec("12.5001"));
    EXPECT_EQ(calc.value(Field::CenaZDdv), dec("15.2501"));
}

TEST_F(RetailCalcTest, GuardsKeepTheValues)
{
    KalkulacijaMP calc = open(product());
    const struct {
        Field field;
        const char* typed;
    } typedValues[] = {{Field::NovaMarza, "0"}, {Field::NovaMarza, "-5"}, {Field::CenaBrezDdv, "0"},
                       {Field::CenaZDdv, "0"}, {Field::Trenutna, "0"}};
    for (const auto& t : typedValues) {
        calc.enter(t.field);
        calc.type(t.field, dec(t.typed));
        EXPECT_FALSE(calc.leave(t.field)) << t.typed;
    }
    EXPECT_FALSE(calc.rowRan());
    // Purchase price 0: the price rows still run, the margin keeps its value.
    calc.enter(Field::CenaBrezDdv);
    calc.type(Field::CenaBrezDdv, dec("20"));
    EXPECT_TRUE(calc.leave(Field::CenaBrezDdv));
    EXPECT_EQ(calc.value(Field::CenaZDdv), dec("24.4"));
    EXPECT_EQ(calc.value(Field::NovaMarza), dec("-5"));
}

TEST_F(RetailCalcTest, EachCallAnswersForItself)
{
    // A call whose row ran and which was confirmed is taken.
    KalkulacijaMP first = open(product());
    first.enter(Field::NovaMarza);
    first.type(Field::NovaMarza, dec("25"));
    ASSERT_TRUE(first.leave(Field::NovaMarza));
    const RetailCalcResult taken = first.confirm();
    EXPECT_TRUE(taken.taken);
    EXPECT_EQ(taken.cenaBrezDdv, dec("12.5"));
    EXPECT_EQ(taken.cenaZDdv, dec("15.25"));
    EXPECT_EQ(taken.marza, dec("25"));
    // The values stay shared for the next calculation.
    EXPECT_EQ(shared().CENABREZDDV, dec("12.5"));
    EXPECT_EQ(shared().CENAZDDV, dec("15.25"));
    EXPECT_EQ(shared().MARZANADROBNO, dec("25"));
    EXPECT_EQ(shared().ZADNJANABCENA, dec("10.1235"));
    EXPECT_EQ(shared().TRENUTNAZALOGAIZDELKA, dec("5"));

    // The next call confirmed without any row: nothing is taken, however the last call
    // ended (a flag left at 1 used to write a stale margin into both margins).
    KalkulacijaMP second = open(product());
    EXPECT_EQ(second.value(Field::NovaMarza), dec("25"));
    const RetailCalcResult stale = second.confirm();
    EXPECT_FALSE(stale.taken);
    platform::data::Record& artikli = file(u"ARTIKLI").record();
    artikli.setDecimal(u"MARZANADEBELO", dec("7"));
    EXPECT_FALSE(stale.applyTo(artikli));
    EXPECT_EQ(artikli.decimal(u"MARZANADEBELO"), dec("7"));

    // "PREKLIČI" after rows: not taken, the shared values keep what was worked out.
    KalkulacijaMP third = open(product());
    third.enter(Field::CenaZDdv);
    third.type(Field::CenaZDdv, dec("18.3"));
    ASSERT_TRUE(third.leave(Field::CenaZDdv));
    EXPECT_FALSE(third.cancel().taken);
    EXPECT_EQ(shared().CENABREZDDV, dec("15"));
    EXPECT_EQ(shared().MARZANADROBNO, dec("50"));

    // A taken result goes into both price pairs and both margins.
    EXPECT_TRUE(taken.applyTo(artikli));
    EXPECT_EQ(artikli.decimal(u"CENABREZDDV"), dec("12.5"));
    EXPECT_EQ(artikli.decimal(u"MPCENABREZDDV"), dec("12.5"));
    EXPECT_EQ(artikli.decimal(u"CENAZDDV"), dec("15.25"));
    EXPECT_EQ(artikli.decimal(u"MPCENA"), dec("15.25"));
    EXPECT_EQ(artikli.decimal(u"MARZANADEBELO"), dec("25"));
    EXPECT_EQ(artikli.decimal(u"MARZANADROBNO"), dec("25"));
}

TEST_F(RetailCalcTest, WithoutAVatRateTheWindowWarnsAndPricesCarryNoVat)
{
    std::optional<RetailCalcResult> answer;
    products::openKalkulacijaMP(context_, product("A1", 7), [&](const RetailCalcResult& r) { answer = r; });
    EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{
                           {QStringLiteral(" OPOZORILO"),
                            QStringLiteral("Stopnja DDV s šifro 7 ne obstaja !||Cene bodo izračunane brez DDV (0 %).")}}));
    KalkulacijaMPDialog* dialog = KalkulacijaMPDialog::openFor(context_);
    ASSERT_TRUE(dialog);
    KalkulacijaMP& calc = dialog->calculation();
    calc.enter(Field::CenaBrezDdv);
    calc.type(Field::CenaBrezDdv, dec("20"));
    ASSERT_TRUE(calc.leave(Field::CenaBrezDdv));
    EXPECT_EQ(calc.value(Field::CenaZDdv), dec("20"));
    dialog->pressPotrdi();
    QApplication::processEvents();
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->taken);
    EXPECT_EQ(answer->cenaZDdv, dec("20"));
    EXPECT_FALSE(KalkulacijaMPDialog::openFor(context_));
}

TEST_F(RetailCalcTest, WindowCancelsAndTakesTheCalculatorsValue)
{
    std::optional<RetailCalcResult> answer;
    products::openKalkulacijaMP(context_, product(), [&](const RetailCalcResult& r) { answer = r; });
    EXPECT_TRUE(messages_.shown().empty());
    KalkulacijaMPDialog* dialog = KalkulacijaMPDialog::openFor(context_);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral(" KALKULACIJA - MALOPRODAJNE CENE IZDELKA"));

    // "[F8]": the calculator's display goes into "Izračun:" with 4 places.
    dialog->openCalculator();
    auto* calculator = dialog->findChild<shell::KalkulatorDialog*>();
    ASSERT_TRUE(calculator);
    calculator->press(shell::Kalkulator::Button::Digit7);
    calculator->close();
    QApplication::processEvents();
    EXPECT_EQ(dialog->calculation().rezultat(), dec("7"));

    dialog->calculation().enter(Field::NovaMarza);
    dialog->calculation().type(Field::NovaMarza, dec("25"));
    ASSERT_TRUE(dialog->calculation().leave(Field::NovaMarza));
    for (auto* button : dialog->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("PREKLIČI"))
            button->click();
    QApplication::processEvents();
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->taken);
    EXPECT_EQ(shared().CENABREZDDV, dec("12.5"));
}

}  // namespace test_retailcalc
