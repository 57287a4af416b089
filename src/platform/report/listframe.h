#pragma once
// The frame of a list report on A4 (upright: 190 mm between the margins, across:
// 277 mm): the page and the body font; the page header with the lines at its top (the
// firm's lines and the title, placed for an upright page: what stands 150 mm or
// further right keeps to the right edge of a wider page), the column headings and a
// line under them `lineAt` mm down; a line as the page footer. The closing block
// "Nastavitev izpisa:" lists what the report was asked for.
//
//     ReportLayout l = listReportFrame(shell::firmHeaderItems(firm, title), PageOrientation::Portrait, 8,
//                                      {text(0, 26, 10, 5, "Šifra").right().inFont(bold), ...});
//     l.details = {band("Vrstica", 5, {...})};
//     l.closing = {settingsBand(frameWidth(l), {[&criterion] { return Value(criterion); }})};

#include <vector>

#include "platform/report/layout.h"

namespace platform::report {

ReportLayout listReportFrame(std::vector<ReportItem> top, PageOrientation orientation, double points,
                             std::vector<ReportItem> headings, double lineAt = 32);

// The room between the margins of the frame's page.
double frameWidth(const ReportLayout& layout);

// The closing block: "Nastavitev izpisa:" over a line, then one line of text for each
// of `lines`, read when the block prints.
Band settingsBand(double width, const std::vector<ItemValue>& lines);

}  // namespace platform::report
