// GesloCenaArt and GesloSifraArt: the check against the kept digest, what each opening
// answers, and that the typed text is masked and not kept.

#include "products/pricepasswords.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <optional>

#include "calctest.h"

namespace test_pricepasswords {

using products::GesloArt;
using products::GesloArtDialog;
using shell::AccessPassword;

// A low iteration count keeps the tests quick; the check is the same.
AccessPassword digestOf(const char16_t* password)
{
    return AccessPassword::fromPassword(QStringView(password), 1000);
}

TEST(GesloArt, MatchesWithoutRegardToCaseAndTrailingBlanks)
{
    const struct {
        const char16_t* expected;
        const char16_t* typed;
        bool matches;
    } cases[] = {
        {u"TAJNOST", u"tajnost", true},   // lower case typed, upper case expected
        {u"tajnost", u"TAJNOST", true},   // and the reverse
        {u"TAJNOST", u"Tajnost  ", true},  // trailing blanks do not count
        {u"TAJNOST", u" TAJNOST", false},  // leading ones do
        {u"TAJNOST", u"TAJNOS", false},
        {u"TAJNOST", u"", false},
        {u"", u"", true},  // an empty password matches only an empty entry
        {u"", u"x", false},
        {u"ČŠŽ", u"čšž", true},
    };
    for (const auto& c : cases) {
        GesloArt geslo(GesloArt::Kind::Cena, digestOf(c.expected));
        geslo.setEntry(QString::fromUtf16(c.typed));
        EXPECT_EQ(geslo.okSelected(), c.matches) << QString::fromUtf16(c.typed).toStdString();
        EXPECT_EQ(geslo.close(), c.matches);
        EXPECT_TRUE(geslo.entry().isEmpty());
    }
    // No password kept at all matches nothing.
    GesloArt none(GesloArt::Kind::Cena, AccessPassword());
    EXPECT_FALSE(none.okSelected());
}

TEST(GesloArt, TheLastCheckInTheWindowAnswers)
{
    GesloArt geslo(GesloArt::Kind::Sifra, digestOf(u"TAJNOST"));
    const struct {
        const char16_t* typed;
        bool matched;
    } steps[] = {{u"napak", false}, {u"tajnost", true}, {u"napak", false}};
    for (const auto& s : steps) {
        geslo.setEntry(QString::fromUtf16(s.typed));
        EXPECT_EQ(geslo.okSelected(), s.matched);
        EXPECT_EQ(geslo.matched(), s.matched);
    }
    EXPECT_FALSE(geslo.close());
    // At most 20 characters are taken.
    geslo.setEntry(QStringLiteral("123456789012345678901234"));
    EXPECT_EQ(geslo.entry(), QStringLiteral("12345678901234567890"));
}

class PasswordWindowTest : public calctest::CalcTest {
protected:
    PasswordWindowTest() { shared().GesloDostopa = digestOf(u"TAJNOST"); }

    // Opens a window, types `typed`, gives " V redu" the focus and presses it (when it
    // has the focus), then closes the window: the answer.
    std::optional<bool> ask(GesloArt::Kind kind, const QString& typed, bool* buttonHeldFocus = nullptr)
    {
        std::optional<bool> answer;
        auto done = [&answer](bool matched) { answer = matched; };
        if (kind == GesloArt::Kind::Cena)
            products::openGesloCenaArt(context_, done);
        else
            products::openGesloSifraArt(context_, done);
        GesloArtDialog* dialog = GesloArtDialog::openFor(context_);
        EXPECT_TRUE(dialog);
        if (!dialog)
            return answer;
        QApplication::setActiveWindow(dialog);
        EXPECT_EQ(dialog->entry()->text(), QString());  // nothing shown from an earlier opening
        EXPECT_EQ(dialog->entry()->echoMode(), QLineEdit::Password);
        EXPECT_EQ(dialog->entry()->maxLength(), 20);
        dialog->entry()->setText(typed);
        dialog->okButton()->setFocus();
        QApplication::processEvents();
        const bool held = dialog->okButton()->hasFocus();
        if (buttonHeldFocus)
            *buttonHeldFocus = held;
        EXPECT_EQ(dialog->entry()->hasFocus(), !held);
        dialog->okButton()->click();  // closes only after a match
        QApplication::processEvents();
        if (GesloArtDialog::openFor(context_) == dialog) {
            EXPECT_FALSE(held);
            dialog->close();
            QApplication::processEvents();
        }
        EXPECT_EQ(dialog == GesloArtDialog::openFor(context_), false);
        return answer;
    }
};

TEST_F(PasswordWindowTest, EachOpeningAsksAgainAndAnswersItsCaller)
{
    bool held = false;
    // Right: the focus reaches " V redu", which closes the window.
    EXPECT_EQ(ask(GesloArt::Kind::Cena, QStringLiteral("tajnost"), &held), std::optional<bool>(true));
    EXPECT_TRUE(held);
    // Wrong: the focus goes back to the entry; closing the window answers no.
    EXPECT_EQ(ask(GesloArt::Kind::Cena, QStringLiteral("napak"), &held), std::optional<bool>(false));
    EXPECT_FALSE(held);
    // Right, then wrong at the next opening: the second answer is no.
    EXPECT_EQ(ask(GesloArt::Kind::Sifra, QStringLiteral("TAJNOST")), std::optional<bool>(true));
    EXPECT_EQ(ask(GesloArt::Kind::Sifra, QString()), std::optional<bool>(false));
    // Nothing was shown or reported.
    EXPECT_TRUE(messages_.shown().empty());
    EXPECT_EQ(context_.odzivOkna, platform::ui::Response::Cancelled);
}

TEST_F(PasswordWindowTest, EnterInTheEntryTakesARightPasswordToTheButtonWhichThenNeedsAPress)
{
    const struct {
        const char* typed;
        bool toButton;
    } cases[] = {{"tajnost", true}, {"napak", false}, {"", false}};
    for (const auto& c : cases) {
        std::optional<bool> answer;
        products::openGesloCenaArt(context_, [&answer](bool matched) { answer = matched; });
        GesloArtDialog* dialog = GesloArtDialog::openFor(context_);
        ASSERT_TRUE(dialog);
        QApplication::setActiveWindow(dialog);
        dialog->entry()->setText(QString::fromUtf8(c.typed));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(dialog->entry(), &enter);
        QApplication::processEvents();
        // Enter alone never closes the window.
        ASSERT_EQ(GesloArtDialog::openFor(context_), dialog) << c.typed;
        EXPECT_FALSE(answer.has_value()) << c.typed;
        EXPECT_EQ(dialog->okButton()->hasFocus(), c.toButton) << c.typed;
        EXPECT_EQ(dialog->entry()->hasFocus(), !c.toButton) << c.typed;
        if (c.toButton) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(dialog->okButton(), &press);
        } else {
            dialog->close();
        }
        QApplication::processEvents();
        EXPECT_NE(GesloArtDialog::openFor(context_), dialog) << c.typed;
        EXPECT_EQ(answer, std::optional<bool>(c.toButton)) << c.typed;
    }
}

TEST_F(PasswordWindowTest, TheCodeWindowWarnsInFiveLines)
{
    products::openGesloSifraArt(context_, [](bool) {});
    GesloArtDialog* dialog = GesloArtDialog::openFor(context_);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral(" OMEJEN DOSTOP ..."));
    QStringList texts;
    for (auto* label : dialog->findChildren<QLabel*>())
        texts.push_back(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("OPOZORILO:\nSpreminjanje šifre izdelka \nje KRITIČNA OPERACIJA.\n"
                                              "Izvedi jo samo, če z izdelkom ni bilo\nnobenega prometa (nabave/izdaje).")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Vnesi geslo:")));
    dialog->entry()->setText(QStringLiteral("tajnost"));
    dialog->close();
    QApplication::processEvents();
    EXPECT_FALSE(GesloArtDialog::openFor(context_));
}

}  // namespace test_pricepasswords
