// The frame's icons: every toolbar button and menu item has one of the theme that
// draws, and the toolbar shows it above its text.

#include "shell/frameicons.h"
#include "shell/mainframemenu.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <vector>

namespace test_frameicons {

using shell::frame::Kind;

TEST(FrameIcons, EveryButtonAndMenuItemHasAThemeIconThatDraws)
{
    std::vector<shell::frame::Item> items(shell::frame::toolBarItems().begin(), shell::frame::toolBarItems().end());
    for (const auto& item : shell::frame::menuItems())
        if (item.kind == Kind::Item)
            items.push_back(item);
    for (const auto& item : items) {
        SCOPED_TRACE(item.caption);
        ASSERT_FALSE(shell::frame::iconName(item.equate).isEmpty());
        const QIcon icon = shell::frame::icon(item.equate);
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.actualSize(QSize(24, 24)), QSize(24, 24));
        const QImage drawn = icon.pixmap(24).toImage();
        ASSERT_EQ(drawn.size(), QSize(24, 24));
        // Not blank: the image has some opaque pixels.
        bool opaque = false;
        for (int y = 0; y < drawn.height() && !opaque; ++y)
            for (int x = 0; x < drawn.width() && !opaque; ++x)
                opaque = qAlpha(drawn.pixel(x, y)) > 128;
        EXPECT_TRUE(opaque);
        // A copy (as a button keeps) draws the same.
        const QIcon copy = icon;
        EXPECT_EQ(copy.pixmap(24).toImage(), drawn);
    }
}

TEST(FrameIcons, AnIconTheThemeLacksIsNull)
{
    EXPECT_TRUE(shell::frame::themeIcon(QStringLiteral("actions/no-such-icon")).isNull());
    EXPECT_TRUE(shell::frame::icon(-1000).isNull());
}

}  // namespace test_frameicons
