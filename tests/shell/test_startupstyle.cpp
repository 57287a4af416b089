// The program's style: the overflow buttons' icons, read only when first drawn, are the
// base style's own.

#include "shell/frameicons.h"
#include "shell/startupstyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace test_startupstyle {

TEST(ProgramStyle, OverflowIconsAreTheBaseStylesOnceDrawnAndOtherIconsPassThrough)
{
    auto* base = QStyleFactory::create(QStringLiteral("Fusion"));
    ASSERT_NE(base, nullptr);
    const std::unique_ptr<QStyle> style(shell::makeProgramStyle(base));  // takes `base` along
    for (const QStyle::StandardPixmap which :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
          QStyle::SP_MessageBoxWarning}) {
        const QIcon icon = style->standardIcon(which);
        const QIcon own = base->standardIcon(which);
        ASSERT_FALSE(icon.isNull()) << which;
        EXPECT_EQ(icon.actualSize(QSize(16, 16)), own.actualSize(QSize(16, 16))) << which;
        EXPECT_EQ(icon.pixmap(16).toImage(), own.pixmap(16).toImage()) << which;
        // A copy (as a button keeps) draws the same.
        const QIcon copy = icon;
        EXPECT_EQ(copy.pixmap(24).toImage(), own.pixmap(24).toImage()) << which;
    }
}

// A radio button or check box with the focus shows its focus mark also when the focus
// came by Enter (no Tab key): the base style draws it only after the Tab key.
TEST(ProgramStyle, AFocusedRadioButtonOrCheckBoxShowsItsFocusMarkWithoutTheTabKey)
{
    auto* base = QStyleFactory::create(QStringLiteral("Fusion"));
    ASSERT_NE(base, nullptr);
    const std::unique_ptr<QStyle> style(shell::makeProgramStyle(base));
    const auto drawn = [&style](QStyle::ControlElement element, QAbstractButton& button, QStyle::State extra) {
        QStyleOptionButton option;
        option.initFrom(&button);
        option.text = button.text();
        option.rect = QRect(0, 0, 120, 24);
        option.state = QStyle::State_Enabled | QStyle::State_Active | QStyle::State_Off | extra;
        QImage image(option.rect.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        style->drawControl(element, &option, &painter, &button);
        return image;
    };
    QRadioButton radio(QStringLiteral(" Blago"));
    QCheckBox check(QStringLiteral(" Tiskaj"));
    const std::pair<QStyle::ControlElement, QAbstractButton*> controls[] = {{QStyle::CE_RadioButton, &radio},
                                                                            {QStyle::CE_CheckBox, &check}};
    for (const auto& [element, button] : controls) {
        const QImage plain = drawn(element, *button, {});
        EXPECT_NE(drawn(element, *button, QStyle::State_HasFocus), plain) << button->text().toStdString();
        // Marked as the base style marks it after the Tab key.
        EXPECT_EQ(drawn(element, *button, QStyle::State_HasFocus),
                  drawn(element, *button, QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange))
            << button->text().toStdString();
    }
}

// A push button or a tool button with the focus shows its mark likewise: the focus that
// Enter moved on, or that a window gave to a button, shows what the next Enter presses.
TEST(ProgramStyle, AFocusedPushOrToolButtonShowsItsFocusMarkWithoutTheTabKey)
{
    auto* base = QStyleFactory::create(QStringLiteral("Fusion"));
    ASSERT_NE(base, nullptr);
    const std::unique_ptr<QStyle> style(shell::makeProgramStyle(base));
    const auto paint = [](const std::function<void(QPainter&)>& draw) {
        QImage image(QSize(120, 28), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        draw(painter);
        return image;
    };
    QPushButton push(QStringLiteral("Nadaljuj"));
    QToolButton tool;
    tool.setText(QStringLiteral("..."));
    const auto pushDrawn = [&](QStyle::State extra) {
        QStyleOptionButton option;
        option.initFrom(&push);
        option.text = push.text();
        option.rect = QRect(0, 0, 120, 28);
        option.state = QStyle::State_Enabled | QStyle::State_Active | QStyle::State_Raised | extra;
        return paint([&](QPainter& painter) { style->drawControl(QStyle::CE_PushButton, &option, &painter, &push); });
    };
    const auto toolDrawn = [&](QStyle::State extra) {
        QStyleOptionToolButton option;
        option.initFrom(&tool);
        option.text = tool.text();
        option.rect = QRect(0, 0, 120, 28);
        option.subControls = QStyle::SC_ToolButton;
        option.toolButtonStyle = Qt::ToolButtonTextOnly;
        option.state = QStyle::State_Enabled | QStyle::State_Active | QStyle::State_Raised | extra;
        return paint(
            [&](QPainter& painter) { style->drawComplexControl(QStyle::CC_ToolButton, &option, &painter, &tool); });
    };
    const std::pair<const char*, std::function<QImage(QStyle::State)>> buttons[] = {{"push button", pushDrawn},
                                                                                    {"tool button", toolDrawn}};
    for (const auto& [what, drawn] : buttons) {
        EXPECT_NE(drawn(QStyle::State_HasFocus), drawn({})) << what;
        EXPECT_EQ(drawn(QStyle::State_HasFocus), drawn(QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange))
            << what;
    }
}

// The program's icon, from the icon theme the program uses (the frame and every window
// without an icon of its own show it in the title bar).
TEST(ProgramIcon, IsTheThemesAndDrawsAtTheTitleBarsSize)
{
    const QIcon icon = shell::frame::programIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_FALSE(icon.pixmap(16).isNull());
    EXPECT_FALSE(icon.pixmap(32).isNull());
}

TEST(QtTranslation, QtsOwnDialogsSpeakSlovenianAndTheProgramsEnglishTextsStay)
{
    QTranslator* texts = shell::installQtTranslation(*QCoreApplication::instance());
    ASSERT_NE(texts, nullptr);
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QString::fromUtf8("Išči v:"));
    EXPECT_NE(QCoreApplication::translate("QColorDialog", "Select Color"), QStringLiteral("Select Color"));
    // Texts that go through no translation stay as written.
    EXPECT_EQ(QCoreApplication::translate("zadaver", "Report is empty!"), QStringLiteral("Report is empty!"));
    QCoreApplication::removeTranslator(texts);  // the other tests see Qt's own texts
    delete texts;
}

}  // namespace test_startupstyle
