#pragma once
// IzvozIzdajeExcel: the rows marked in the partner turnover list, written into the
// workbook "IZDAJA.xlsx" in the data folder on the shared export window, and opened
// through the desktop on request.
//
// The marks go with the call (by row), so exactly the marked rows are written, in the
// order of TEMPBLAG:POEANKODI (code, date, stock sign, number); a row of another document
// with the same number and code is written only when it is marked itself. The pass reads
// the window's work rows through a connection of its own.
//
// One sheet, nine columns under the header texts below; cells are typed: the code as
// text without its leading blanks, the product's name, the issued quantity with 3 places
// (empty when 0), the price and the price after discount with 4 (the amount routine's
// price after discount, not cut to 2 places), the discount with 2 and " %", the date a
// date cell ("dd.mm.yyyy"), the number whole, the taker as text.

#include <vector>

#include <QString>

#include "platform/ui/listcontroller.h"

namespace reports {

namespace issueexport {
inline const QString kFileName = QStringLiteral("IZDAJA.xlsx");
inline const QString kNoneMarked = QStringLiteral("No records are selected, click at least one record to select it.");
}  // namespace issueexport

// The nine header texts, in order.
const std::vector<QString>& issueExportHeadings();

// The export window over the marked rows of `context`'s work rows; nothing marked: the
// list kit's message and no window (Cancelled).
void IzvozIzdajeExcel(platform::ui::WindowContext& context, platform::ui::ListController::Marks marks,
                      platform::ui::Continuation done);

}  // namespace reports
