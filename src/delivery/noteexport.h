#pragma once
// IzvozPodatkovDobavniceExcel: the delivery-note lines marked in a note list, written
// into the workbook "DOBAVNICA.xlsx" in the data folder, one row per line under eleven
// header texts, and opened in the spreadsheet program through the desktop on request.
//
// The line list's "  &IZVOZ v Excel" hands the marked lines by value in the call
// (MarkedNoteLines, under "Glo:OznaceniZapisi" in the caller's values for the call
// only), each by its full identity (sales type, warehouse, mark, kind, number, line):
// two lists export at once without meeting, and a line of another warehouse with the
// same number, kind and date is never taken for a marked one.
//
// The window " IZVOZ PODATKOV V EXCEL" waits for "Začni" (which then reads "Ustavi";
// "Ustavi" pauses the pass and reads "Ponovi", which resumes it): the pass, a few lines
// at each tick with its percentage shown, reads each marked line again by its identity,
// in the order of the line list, and writes the workbook
// under a temporary name that is renamed over "DOBAVNICA.xlsx" when complete; a
// failure is shown and leaves the old file. "   Excel" is enabled after a completed
// pass and opens the file (the cancel button then reads "Zapri"); "Začni" may run the
// pass again. Closing names the file: "| Ime datoteke za (ponovni) pregled: " + path.
//
// Cells are typed: the date a date cell ("dd.mm.yyyy"), number and line whole
// numbers, the EAN, names and unit texts (leading zeros kept), the quantity with 3
// places, the prices with 4, the VAT rate and the discount with 2 and " %".

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QVariantMap>

#include "delivery/noterecords.h"
#include "platform/report/exportwindow.h"
#include "platform/ui/list.h"
#include "platform/ui/windowcontext.h"

namespace platform::data {
class DataContext;
}
namespace platform::report {
class XlsxSheet;
}

namespace delivery {

namespace noteexport {
inline const QString kProcedure = QStringLiteral("IzvozPodatkovDobavniceExcel");
inline const QString kFileName = QStringLiteral("DOBAVNICA.xlsx");
inline const QString kMarked = QStringLiteral("Glo:OznaceniZapisi");
inline const QString kTitle = QStringLiteral(" IZVOZ PODATKOV V EXCEL");
inline const QString kButton = QStringLiteral("  &IZVOZ v Excel");
inline const QString kNoneMarkedTitle = platform::report::exportwindow::kNoneMarkedTitle;
inline const QString kNoneMarked = QStringLiteral("No records are selected, click at least one record to select it.");
inline const QString kClosingTitle = platform::report::exportwindow::kClosingTitle;
inline const QString kClosing = platform::report::exportwindow::kClosing;
}  // namespace noteexport

// The marked lines handed with the call.
struct MarkedNoteLines {
    std::vector<NoteLineId> lines;

    void copyInto(QVariantMap& values) const;
    static std::optional<MarkedNoteLines> from(const QVariantMap& values);
    static void forget(QVariantMap& values);
};

// The header texts of the eleven columns, in order.
const std::vector<QString>& exportHeadings();

using NoteExportResult = platform::report::ExportResult;

// The pass over the marked lines, a few at a time: each step reads its lines again
// from DOKPROME by their identity (a line no longer stored is left out) and adds them
// to the workbook, which the last step writes to `path`.
class NoteExportPass final : public platform::report::ExportPass {
public:
    NoteExportPass(std::vector<NoteLineId> lines, QString path);
    ~NoteExportPass() override;
    NoteExportPass(const NoteExportPass&) = delete;
    NoteExportPass& operator=(const NoteExportPass&) = delete;

    bool step(platform::data::DataContext& data, int count) override;
    int percent() const override;
    const std::optional<NoteExportResult>& result() const override { return result_; }

private:
    std::vector<NoteLineId> lines_;
    QString path_;
    std::unique_ptr<platform::report::XlsxSheet> sheet_;
    std::size_t next_ = 0;
    int rows_ = 0;
    std::optional<NoteExportResult> result_;
};

// Writes `lines` into the workbook at `path` in one pass.
NoteExportResult exportNoteLines(platform::data::DataContext& data, const std::vector<NoteLineId>& lines,
                                 const QString& path);

// How a file is opened for the user (the shared export window's opener).
using platform::report::openForUser;
using platform::report::setFileOpener;

// The export window over the marked lines (the shared export window).
class NoteExportWindow final : public platform::report::ExportWindow {
public:
    NoteExportWindow(platform::ui::WindowContext& context, MarkedNoteLines marked, QString path,
                     platform::ui::Continuation done);

    static NoteExportWindow* topmost(const platform::ui::WindowContext& context);
    static constexpr int kLinesPerStep = kItemsPerStep;
};

// The line list's "  &IZVOZ v Excel": the lines marked in the line list `lines` go with
// the call (none marked: the list kit's message, nothing called).
platform::ui::ListExtraButton exportButton();

void IzvozPodatkovDobavniceExcel(platform::ui::WindowContext& context, platform::ui::Request request,
                                 platform::ui::Continuation done);

void installNoteExport();

}  // namespace delivery
