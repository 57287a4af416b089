#pragma once
// IzvozPrometaExcel: the rows marked in the product turnover list, written into the
// workbook "PROMETS.xlsx" in the data folder on the shared export window, and opened
// through the desktop on request.
//
// The marks go with the call (by row: every row but the exceptions once all were
// marked, else the rows marked one by one), so exactly the marked rows are written, in
// the order of the work rows; two lists export at once without meeting. The pass reads
// the window's work rows through a connection of its own, so the list keeps its place.
//
// One sheet, nine columns under the header texts below; cells are typed: the date a
// date cell ("dd.mm.yyyy"), the partner's whole name, the code as text without its
// leading blanks, the product's name, the quantities with 3 places (empty when 0), the
// purchase price after discount and the sales value with 2, the warehouse a whole
// number.

#include <vector>

#include <QString>

#include "platform/ui/listcontroller.h"

namespace reports {

namespace productexport {
inline const QString kFileName = QStringLiteral("PROMETS.xlsx");
inline const QString kNoneMarked = QStringLiteral("No records are selected, click at least one record to select it");
}  // namespace productexport

// The nine header texts, in order.
const std::vector<QString>& productExportHeadings();

// The export window over the marked rows of `context`'s work rows, its start button
// only starting ("Prekliči" cancels a pass); nothing marked: the list kit's message and
// no window (Cancelled).
void IzvozPrometaExcel(platform::ui::WindowContext& context, platform::ui::ListController::Marks marks,
                       platform::ui::Continuation done);

}  // namespace reports
