#pragma once
// The workbook exports of the turnover lists, each writing the rows marked in its list
// into a workbook in the data folder, on the shared export window (markedrowsexport.h),
// opened through the desktop on request. The marks go with the call (by row), so
// exactly the marked rows are written; the pass reads the window's work rows through a
// connection of its own, so the list keeps its place and two lists export at once
// without meeting. One sheet, nine columns under the header texts; cells are typed.
//
// IzvozIzdajeExcel (the partner turnover list), "IZDAJA.xlsx": the rows in the order of
// TEMPBLAG:POEANKODI (code, date, stock sign, number); a row of another document with
// the same number and code is written only when it is marked itself. The code as text
// without its leading blanks, the product's name, the issued quantity with 3 places
// (empty when 0), the price and the price after discount with 4 (the amount routine's
// price after discount, not cut to 2 places), the discount with 2 and " %", the date a
// date cell ("dd.mm.yyyy"), the number whole, the taker as text.
//
// IzvozPrometaExcel (the product turnover list), "PROMETS.xlsx": the rows in the order of
// the work rows (every row but the exceptions once all were marked, else the rows
// marked one by one); its window's start button only starts ("Prekliči" cancels a
// pass). The date a date cell ("dd.mm.yyyy"), the partner's whole name, the code as text
// without its leading blanks, the product's name, the quantities with 3 places (empty
// when 0), the purchase price after discount and the sales value with 2, the warehouse
// a whole number.
//
// Nothing marked: the export's message and no window (Cancelled).

#include <memory>
#include <vector>

#include <QString>

#include "platform/ui/listcontroller.h"
#include "reports/markedrowsexport.h"

namespace reports {

namespace issueexport {
inline const QString kFileName = QStringLiteral("IZDAJA.xlsx");
inline const QString kNoneMarked = QStringLiteral("No records are selected, click at least one record to select it.");
}  // namespace issueexport

// Its header texts, in order.
const std::vector<QString>& issueExportHeadings();
// The export itself: its workbook, message, sheet and pass.
const MarkedRowsExport& issueExport();
void IzvozIzdajeExcel(platform::ui::WindowContext& context, platform::ui::ListController::Marks marks,
                      platform::ui::Continuation done);

namespace productexport {
inline const QString kFileName = QStringLiteral("PROMETS.xlsx");
inline const QString kNoneMarked = QStringLiteral("No records are selected, click at least one record to select it");
}  // namespace productexport

// Its header texts, in order.
const std::vector<QString>& productExportHeadings();
// The export itself: its workbook, message, sheet and pass.
const MarkedRowsExport& productExport();
void IzvozPrometaExcel(platform::ui::WindowContext& context, platform::ui::ListController::Marks marks,
                       platform::ui::Continuation done);

}  // namespace reports
