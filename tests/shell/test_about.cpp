// The About window offscreen: its texts, the hover colours of the two links, and the
// questions before a page or a mail is opened.

#include "shell/about.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "platform/services/messages.h"

namespace test_about {

using shell::AboutMaker;
using shell::AboutWindow;

// Checks the About window's texts, the colours of its two links and the questions asked before
// something is opened. The fixture builds the window from a made-up maker and gives it an opener
// that only records each address, so no browser or mail program starts. A test queues an answer,
// triggers the click, then compares the messages shown with the addresses recorded. The answer has
// to be queued before the click, because the question is asked and answered within that call.
AboutMaker testMaker()
{
    return {.name = QStringLiteral("Izdelovalec, Kranj"),
            .phones = QStringLiteral("04 123 45 67"),
            .webSite = QStringLiteral("https://izdelovalec.example/"),
            .email = QStringLiteral("info@izdelovalec.example"),
            .subject = QStringLiteral("Vprašanje o programu")};
}

QColor textColour(const QLabel* label)
{
    return label->palette().color(QPalette::WindowText);
}

// Stands in for a real mouse. sendEvent delivers at once, so the colour can be checked on the next
// line without running an event loop.
void hover(QLabel* label, bool enter)
{
    if (enter) {
        QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(label, &event);
    } else {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(label, &event);
    }
}

class AboutTest : public ::testing::Test {
protected:
    AboutTest() : window_(testMaker())
    {
        window_.setUrlOpener([this](const QUrl& url) {
            opened_.push_back(url);
            return true;
        });
    }

    // Declared before window_, so it is in place before the window is built and outlives it.
    platform::ScriptedMessageService messages_;
    AboutWindow window_;
    std::vector<QUrl> opened_;
};

TEST_F(AboutTest, ShowsTheProgramItsVersionAndTheMaker)
{
    EXPECT_EQ(window_.windowTitle(), QStringLiteral(" O PROGRAMU ..."));
    QStringList texts;
    for (const QLabel* label : window_.findChildren<QLabel*>())
        texts.push_back(label->text());
    // The list is compared in order, so it also fixes the order in which the labels are found.
    // Only the phone number gets a prefix, "Tel.: "; the maker's other texts appear as given.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Tel.: 04 123 45 67"), QStringLiteral("https://izdelovalec.example/"),
                                  QStringLiteral(" Program za vodenje trgovine na debelo"),
                                  QStringLiteral("VERZIJA 9.96   12. MAREC  2019   15:20"),
                                  QStringLiteral("Izdelovalec, Kranj"), QStringLiteral("info@izdelovalec.example")}));
    const auto buttons = window_.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons.front()->text(), QStringLiteral("ZAPRI"));
    EXPECT_EQ(window_.webText()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(window_.emailText()->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(AboutTest, LinksTurnWhiteUnderTheMouseAndGreyAgain)
{
    for (QLabel* link : {window_.webText(), window_.emailText()}) {
        EXPECT_EQ(textColour(link), QColor(102, 102, 102));
        // The second round shows that leaving restores the colour in a way that lets the next
        // hover work again.
        for (int round = 0; round < 2; ++round) {
            hover(link, true);
            EXPECT_EQ(textColour(link), QColor(255, 255, 255));
            hover(link, false);
            EXPECT_EQ(textColour(link), QColor(102, 102, 102));
        }
    }
}

TEST_F(AboutTest, PageAndMailOpenOnlyOnYes)
{
    struct Case {
        void (AboutWindow::*click)();
        const char* question;
        QUrl url;
    };
    // The page is the maker's site plus index.html. In the mail address the subject is
    // percent-encoded as UTF-8: "š" becomes %C5%A1 and each space %20.
    const Case cases[] = {
        {&AboutWindow::visitWebSite, "Obisk naše spletne strani ?", QUrl(QStringLiteral("https://izdelovalec.example/index.html"))},
        {&AboutWindow::writeMail, "Želiš poslati sporočilo sedaj ?",
         QUrl(QStringLiteral("mailto:info@izdelovalec.example?Subject=Vpra%C5%A1anje%20o%20programu"))},
    };
    window_.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        // Both records start empty for each case, otherwise the counts of one address and two
        // messages below would include the case before.
        messages_.clear();
        opened_.clear();

        // Answers are button numbers counted from 1 in caption order, as the captions checked
        // below show.
        messages_.answer(2);  // No
        (window_.*c.click)();
        EXPECT_TRUE(opened_.empty());
        EXPECT_TRUE(window_.isVisible());

        messages_.answer(1);  // Yes
        (window_.*c.click)();
        ASSERT_EQ(opened_.size(), 1u);
        EXPECT_EQ(opened_[0], c.url);

        const auto shown = messages_.shown();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0].text, QString::fromUtf8(c.question));
        EXPECT_TRUE(shown[0].title.isEmpty());
        EXPECT_EQ(shown[0].captions(), (QStringList{QStringLiteral("Yes"), QStringLiteral("No")}));
    }
    EXPECT_TRUE(messages_.allAnswersUsed());
}

TEST_F(AboutTest, ClickOnALinkAsks)
{
    messages_.answer(2);
    // On a release the left button is the cause but no longer held, hence LeftButton followed by
    // NoButton.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(window_.emailText(), &release);
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].text, QString::fromUtf8("Želiš poslati sporočilo sedaj ?"));
}

TEST_F(AboutTest, CloseButtonClosesTheWindow)
{
    window_.show();
    window_.findChildren<QPushButton*>().front()->click();
    EXPECT_FALSE(window_.isVisible());
}

}  // namespace test_about
