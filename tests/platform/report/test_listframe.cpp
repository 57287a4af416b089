// The list report frame: what stands at the right of an upright page keeps to the
// right edge of a page across, the headings and the line under them follow the top,
// the footer line and the settings block span the page.

#include <gtest/gtest.h>

#include "platform/report/listframe.h"

namespace test_listframe {

using namespace platform::report;

TEST(ListReportFrame, RightColumnKeepsToTheRightEdgeAndLinesSpanThePage)
{
    const struct {
        PageOrientation orientation;
        double width;
    } cases[] = {{PageOrientation::Portrait, 190}, {PageOrientation::Landscape, 277}};
    for (const auto& c : cases) {
        const ReportLayout l = listReportFrame({text(0, 0, 100, 5, "Firma"), text(150, 0, 14, 5, "Stran:"),
                                                text(164, 10, 26, 5, "1")},
                                               c.orientation, 8, {text(0, 26, 14, 5, "Šifra")}, 32);
        EXPECT_DOUBLE_EQ(frameWidth(l), c.width);
        ASSERT_TRUE(l.pageHeader && l.pageFooter);
        EXPECT_DOUBLE_EQ(l.pageHeader->height, 34);
        const std::vector<ReportItem>& items = l.pageHeader->items;
        ASSERT_EQ(items.size(), 5u);
        EXPECT_DOUBLE_EQ(items[0].place.left(), 0);
        EXPECT_DOUBLE_EQ(items[1].place.left(), c.width - 40);  // 150 on an upright page
        EXPECT_DOUBLE_EQ(items[2].place.right(), c.width);
        EXPECT_EQ(items[3].text, QStringLiteral("Šifra"));
        EXPECT_EQ(items[4].kind, ItemKind::Line);
        EXPECT_EQ(items[4].place, QRectF(QPointF(0, 32), QPointF(c.width, 32)));
        EXPECT_EQ(l.pageFooter->items.at(0).place.right(), c.width);
    }
}

TEST(ListReportFrame, SettingsBlockHasALineOfTextForEachValue)
{
    const Band none = settingsBand(190, {});
    const Band two = settingsBand(277, {constantValue(QStringLiteral("a")), constantValue(QStringLiteral("b"))});
    EXPECT_DOUBLE_EQ(none.height, 11);
    EXPECT_DOUBLE_EQ(two.height, 21);
    ASSERT_EQ(two.items.size(), 4u);
    EXPECT_EQ(two.items[0].text, QStringLiteral("Nastavitev izpisa:"));
    EXPECT_DOUBLE_EQ(two.items[3].place.top(), 15);
    EXPECT_DOUBLE_EQ(two.items[3].place.width(), 277);
}

}  // namespace test_listframe
