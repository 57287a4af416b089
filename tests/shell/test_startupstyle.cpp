// The program's style: the overflow buttons' icons, read only when first drawn, are the
// base style's own.

#include "shell/startupstyle.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QStyle>
#include <QStyleFactory>
#include <QTranslator>

#include <gtest/gtest.h>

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
