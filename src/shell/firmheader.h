#pragma once
// The firm's data that report page headers print (name, street, post code and town,
// today's date), copied from the program's globals when a report is set up: a
// report's worker never reads the globals.

#include <QString>
#include <vector>

#include "platform/core/dates.h"
#include "platform/report/layout.h"
#include "shell/globals.h"

namespace shell {

struct FirmHeader {
    QString name;
    QString street;
    QString postTown;
    platform::DayNumber today = platform::kNoDate;

    static FirmHeader fromGlobals()
    {
        const Globals& g = globals();
        return {g.NAZIVFIRME, g.NASLOVFIRME, g.POSTAKRAJ, g.DANES};
    }
};

// The top of a list report's page header: the firm's name, street and town on the left,
// date and page on the right, the title below (17 mm down); the caller adds its column
// headings under it.
inline std::vector<platform::report::ReportItem> firmHeaderItems(const FirmHeader& firm, const QString& title)
{
    using namespace platform::report;
    std::vector<ReportItem> items;
    items.push_back(field(0, 0, 100, 5, constantValue(firm.name), QStringLiteral("@s40")).inFont({.points = 10, .bold = true}));
    items.push_back(text(150, 0, 14, 5, QStringLiteral("Datum:")));
    items.push_back(field(164, 0, 26, 5, constantValue(std::int64_t{firm.today}), QStringLiteral("@D06.B")).right());
    items.push_back(field(0, 5, 100, 5, constantValue(firm.street), QStringLiteral("@s40")));
    items.push_back(field(0, 10, 100, 5, constantValue(firm.postTown), QStringLiteral("@s30")));
    items.push_back(text(150, 10, 14, 5, QStringLiteral("Stran:")));
    items.push_back(pageNumber(164, 10, 26, 5).right());
    items.push_back(field(0, 17, 190, 6, constantValue(title), QStringLiteral("@s100")).inFont({.points = 11, .bold = true}));
    return items;
}

}  // namespace shell
