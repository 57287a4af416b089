// The calculator pop-up: key sequences on the calculator itself, and its dialog
// opened offscreen for a window.

#include "shell/calculator.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

namespace test_calculator {

using platform::Decimal;
using shell::Kalkulator;

// Presses the buttons of a sequence such as "200 + 10 %": a word that is a button's
// caption presses that button, any other word is typed digit by digit ("12.5").
void type(Kalkulator& calculator, const QString& sequence)
{
    for (const QString& word : sequence.split(u' ', Qt::SkipEmptyParts)) {
        const auto& texts = Kalkulator::buttonTexts();
        const auto button = std::find_if(texts.begin(), texts.end(), [&word](const Kalkulator::ButtonText& t) {
            return t.caption.trimmed() == word;
        });
        if (button != texts.end()) {
            calculator.press(button->button);
            continue;
        }
        for (QChar c : word) {
            ASSERT_TRUE(c.isDigit() || c == u'.') << word.toStdString();
            calculator.press(c == u'.' ? Kalkulator::Button::Point : Kalkulator::digit(c.digitValue()));
        }
    }
}

QString displayAfter(const QString& sequence, const Kalkulator::Options& options = {})
{
    Kalkulator calculator(options);
    type(calculator, sequence);
    return calculator.display();
}

TEST(Kalkulator, KeySequences)
{
    struct Case {
        const char* keys;
        const char* display;
    };
    const Case cases[] = {
        // digit entry
        {"", "0"},
        {"12.5", "12.5"},
        {".5", "0.5"},
        {"12.50", "12.50"},        // zeros typed after the point are kept ...
        {"12.503", "12.503"},      // ... and the next digit follows them
        {"0.05", "0.05"},
        {"1234567890123456", "123456789012345"},  // the display holds 15 characters
        {"1.23456789012345", "1.2345678901234"},
        // percent
        {"200 + 10 %", "220"},
        {"200 - 10 %", "180"},
        {"200 x 10 %", "20"},
        {"200 / 10 %", "20"},
        {"10 %", "10"},
        // division by zero and the reciprocal of zero
        {"8 / 0 =", "0"},
        {"0 1/x", "0"},
        {"8 1/x", "0.125"},
        // clear entry
        {"5 + 3 CE =", "5"},
        {"5 + CE", "0"},
        {"5 + CE 3 =", "3"},
        // sign
        {"5 +/-", "-5"},
        {"5 +/- 3", "3"},
        {"5 +/- x 2 =", "-10"},
        {"3 - 5 =", "-2"},
        // chained operations, left to right; a function acts on the completed result
        {"2 + 3 x 4 =", "20"},
        {"10 - 4 - 3 =", "3"},
        {"5 + 3 x²", "64"},
        {"0.1 + 0.2 =", "0.3"},    // exact, no binary fractions
        {"1 / 3 =", "0.3333333333333"},
        {"1 / 3 x 3 =", "1"},
        {"1.5 10X", "15"},
        {"99999999 x 99999999 =", "###############"},
        // pi, functions, power (the first operand is the base)
        {"π", "3.141592654"},
        {"2 x π =", "6.283185308"},
        {"2 √", "1.4142135623731"},
        {"16 √", "4"},
        {"1 +/- √", "0"},          // no result: 0
        {"1000 lg", "3"},
        {"1 ln", "0"},
        {"0 ln", "0"},
        {"2 Exp 10 =", "1024"},
        {"1.5 Exp 2 =", "2.25"},
        {"2 Exp 2 +/- =", "-4"},     // +/- completes the power first
        {"2 +/- Exp =", "0.25"},     // (-2) to the power -2
        {"9 Exp 0.5 =", "3"},
        // memory
        {"7 M 2 + MR =", "7"},     // MR completes 2 + 2, then shows the memory
        {"3 M+ M+ MR", "6"},
        {"4 M CE 5 + 1 MR", "4"},  // MR completes 5 + 1, then shows the memory
        {"MR", "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(displayAfter(QString::fromUtf8(c.keys)), QString::fromUtf8(c.display)) << c.keys;
}

TEST(Kalkulator, ResultHasFourPlaces)
{
    Kalkulator opened;
    EXPECT_EQ(opened.result().toString(), "0.0000");  // closed right after opening

    Kalkulator twoThirds;
    type(twoThirds, "2 / 3 =");
    EXPECT_EQ(twoThirds.result().toString(), "0.6667");

    Kalkulator third;
    type(third, "1 / 3 x 3 =");
    EXPECT_EQ(third.value(), Decimal::parse("0.999999999999999"));
    EXPECT_EQ(third.result().toString(), "1.0000");
}

TEST(Kalkulator, TitleAndStartValue)
{
    struct Case {
        Kalkulator::Options options;
        const char* keys;
        const char* title;
        const char* display;
    };
    const Case cases[] = {
        {{}, "3", "Calculator", "3"},
        {{"Cena", false, {}, false}, "", "Cena", "0"},
        {{"Cena", true, {}, false}, "", "Calculator", "0"},
        {{{}, false, Decimal(12), false}, "3", "Calculator", "123"},  // the first digit extends it
        {{{}, false, Decimal::fromScaled(125000, 4), false}, "3", "Calculator", "12.53"},
        {{{}, false, Decimal(-5), false}, "3", "Calculator", "-53"},
        {{{}, false, Decimal(12), true}, "3", "Calculator", "3"},     // forced new entry
        {{{}, false, Decimal(12), true}, "", "Calculator", "0"},
    };
    for (const Case& c : cases) {
        Kalkulator calculator(c.options);
        type(calculator, QString::fromUtf8(c.keys));
        EXPECT_EQ(calculator.title(), c.title) << c.title << " " << c.keys;
        EXPECT_EQ(calculator.display(), c.display) << c.title << " " << c.keys;
    }
}

TEST(KalkulatorDialog, OpensForItsWindowAndHandsBackTheDisplay)
{
    QWidget window;
    window.show();
    std::optional<Decimal> result;
    shell::openKalkulator(&window, {}, [&result](const Decimal& value) { result = value; });
    auto* dialog = window.findChild<shell::KalkulatorDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "Calculator");
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);

    const auto click = [dialog](const QString& caption) {
        for (auto* button : dialog->findChildren<QPushButton*>())
            if (button->text() == caption)
                return button->click();
        ADD_FAILURE() << "no button " << caption.toStdString();
    };
    click("7");
    click("x");
    QKeyEvent six(QEvent::KeyPress, Qt::Key_6, Qt::NoModifier, QStringLiteral("6"));
    QApplication::sendEvent(dialog, &six);
    click("=");
    EXPECT_EQ(dialog->findChild<QLineEdit*>()->text(), "42");
    EXPECT_FALSE(result.has_value());

    dialog->close();  // no OK button: closing the window hands the display back
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->toString(), "42.0000");
}

}  // namespace test_calculator
