/*
 * Assembles the page frame shared by list reports and the closing block that prints their
 * settings. The frame's width follows from the page setup, so the page must be set before anything
 * is placed by it. The caller adds the detail bands and groups to the returned layout.
 */
#include "platform/report/listframe.h"

#include <iterator>

namespace platform::report {

namespace {

constexpr double kUprightWidth = 190;
constexpr double kRightColumn = 150;  // where the date and the page stand on an upright page

}  // namespace

double frameWidth(const ReportLayout& layout)
{
    const PageSetup& page = layout.page;
    return page.sheet().width() - page.margins.left() - page.margins.right();
}

ReportLayout listReportFrame(std::vector<ReportItem> top, PageOrientation orientation, double points,
                             std::vector<ReportItem> headings, double lineAt)
{
    ReportLayout l;
    l.page = PageSetup::a4(orientation);
    l.font = ReportFont{.points = points};
    const double width = frameWidth(l);
    // Runs before the headings are joined, so they keep their places. Across, an item at 150 moves
    // by 277 - 190 = 87 to 237; upright the shift is 0.
    for (ReportItem& item : top) {  // date and page at the right edge of a wider page
        if (item.place.left() >= kRightColumn)
            item.place.translate(width - kUprightWidth, 0);
    }
    top.insert(top.end(), std::make_move_iterator(headings.begin()), std::make_move_iterator(headings.end()));
    top.push_back(line(0, lineAt, width, lineAt));
    l.pageHeader = band(QStringLiteral("Glava"), lineAt + 2, std::move(top));
    l.pageFooter = band(QStringLiteral("Noga"), 3, {line(0, 1, width, 1)});
    return l;
}

Band settingsBand(double width, const std::vector<ItemValue>& lines)
{
    std::vector<ReportItem> items = {
        text(0, 3, 60, 5, QStringLiteral("Nastavitev izpisa:")).inFont(ReportFont{.bold = true}),
        line(0, 9, width, 9),
    };
    // Two lines stand at 10 and 15, leaving top at 20 and a band 21 high; with none it is 11.
    double top = 10;
    for (const ItemValue& value : lines) {
        items.push_back(field(0, top, width, 5, value, QStringLiteral("@s100")));
        top += 5;
    }
    return band(QStringLiteral("Nastavitev"), top + 1, std::move(items));
}

}  // namespace platform::report
