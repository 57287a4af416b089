#pragma once
// The pass the turnover lists' workbook exports share: the rows marked in a list, read
// from the window's work rows through a connection of its own (so the list keeps its
// place) in the order of a key, each marked row written by the export into one sheet,
// the workbook saved once the last row is read. The marks go with the call, so exactly
// the marked rows are written and two lists export at once without meeting.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "platform/report/exportwindow.h"
#include "platform/services/messages.h"
#include "platform/ui/listcontroller.h"

namespace platform::report {
class XlsxSheet;
}
namespace platform::data {
class FileAccess;
class Record;
}  // namespace platform::data

namespace reports {

// The information text of an export window, naming its file.
QString markedRowsExportText(const QString& fileName);

// The sheet of an export: its name, its header texts and column widths, and the key
// whose order the work rows are read in (empty: the file's own order).
struct MarkedRowsSheet {
    QString name;
    std::vector<QString> headings;
    std::vector<double> widths;
    QString orderKey;
};

class MarkedRowsExportPass : public platform::report::ExportPass {
public:
    // The marked rows into `sheet` of the workbook at `path`.
    MarkedRowsExportPass(platform::ui::ListController::Marks marks, QString path, const MarkedRowsSheet& sheet);
    ~MarkedRowsExportPass() override;
    MarkedRowsExportPass(const MarkedRowsExportPass&) = delete;
    MarkedRowsExportPass& operator=(const MarkedRowsExportPass&) = delete;

    bool step(platform::data::DataContext& data, int count) final;
    int percent() const final;
    const std::optional<platform::report::ExportResult>& result() const final { return result_; }

protected:
    // Opens what the rows need beside the work rows, in the pass's own context; the
    // error text, or empty.
    virtual QString openMore(platform::data::DataContext&) { return {}; }
    // Writes marked work row `r` as sheet row `row`.
    virtual void writeRow(platform::report::XlsxSheet& sheet, int row, const platform::data::Record& r) = 0;

private:
    bool fail(const QString& error);

    platform::ui::ListController::Marks marks_;
    QString path_;
    QString orderKey_;
    std::unique_ptr<platform::report::XlsxSheet> sheet_;
    std::unique_ptr<platform::data::DataContext> own_;  // the window's work scope, a connection of its own
    platform::data::FileAccess* work_ = nullptr;
    qint64 total_ = 0;
    qint64 read_ = 0;
    int rows_ = 0;
    std::optional<platform::report::ExportResult> result_;
};

// What sets one list's export apart: its workbook (in the data folder), the message
// when no row is marked, the export window's start and "   Excel" buttons, its sheet, and its pass
// over the marks writing into the workbook's path (markedRowsPass<ThePass>).
struct MarkedRowsExport {
    using Pass = std::function<std::unique_ptr<MarkedRowsExportPass>(
        const platform::ui::ListController::Marks& marks, const QString& path, const MarkedRowsSheet& sheet)>;

    QString fileName;
    QString noneMarked;
    platform::MessageIcon noneMarkedIcon = platform::MessageIcon::Information;
    platform::report::ExportWindow::StartButton start = platform::report::ExportWindow::StartButton::Pauses;
    platform::report::ExportWindow::ExcelButton excel = platform::report::ExportWindow::ExcelButton::AfterPass;
    MarkedRowsSheet sheet;
    Pass pass;

    // Its pass over `marks` into the workbook at `path`.
    std::unique_ptr<MarkedRowsExportPass> passOver(const platform::ui::ListController::Marks& marks,
                                                   const QString& path) const
    {
        return pass(marks, path, sheet);
    }
};

// The pass of an export whose pass is a `Pass` (a MarkedRowsExportPass with its constructor).
template <class Pass>
std::unique_ptr<MarkedRowsExportPass> markedRowsPass(const platform::ui::ListController::Marks& marks,
                                                     const QString& path, const MarkedRowsSheet& sheet)
{
    return std::make_unique<Pass>(marks, path, sheet);
}

// The export window over the marked rows of `context`'s work rows; nothing marked: the
// export's message and no window (Cancelled).
void openMarkedRowsExport(platform::ui::WindowContext& context, platform::ui::ListController::Marks marks,
                          platform::ui::Continuation done, const MarkedRowsExport& which);

}  // namespace reports
