#pragma once
// Lays a report's bands into pages. The report's code reads its records and
// prints a detail band for each; the writer does the rest:
// - a page starts with the page header when the first band needs it, and ends
//   with the page footer when the next band does not fit (or asks for a new page);
// - before each detail band, the groups whose break value changed end (their
//   footers, innermost first) and begin again (their headers, outermost first);
// - every detail band, hidden or not, feeds the totals that tally it;
// - finish() ends the open groups, prints the closing bands and ends the last page.
//
// The page-number marker stays as it is; PageModel::renumber() rewrites it once the
// number of pages is known. A writer is used by one thread.

#include <memory>

#include <QStringView>

#include "platform/report/layout.h"
#include "platform/report/pagemodel.h"

namespace platform::report {

// Where the finished pages go: kept in memory (the preview), or spooled page by page
// (a printer, a PDF file: see PageModel::spooled()).
enum class PageStorage : std::uint8_t { Kept, Spooled };

class ReportWriter {
public:
    explicit ReportWriter(ReportLayout layout, PageStorage storage = PageStorage::Kept);
    ~ReportWriter();
    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;

    const ReportLayout& layout() const;

    // Prints the detail band of that name with the values as they are now. False for
    // an unknown name and after finish().
    bool print(QStringView detail);
    // The next band starts on a new page.
    void newPage();
    // Ends the report: the footers of the open groups and the closing bands (only when
    // at least one detail band was printed, so a report without records has no pages),
    // then the last page's footer. Values of the bands must still be readable: call it
    // from the code that owns them.
    void finish();
    bool isFinished() const;

    // Detail bands printed, hidden ones included.
    qint64 detailCount() const;
    // Pages ended so far; a page still being filled does not count.
    int finishedPages() const;

    const PageModel& pages() const;
    PageModel takePages();

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace platform::report
