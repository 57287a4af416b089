#pragma once
// The quantities received and issued per product in a range of product groups, for one
// sales type and a period, with a sum per group.
//
// OknoZbirArtiklovPoSkupinah " ZBIR IZDELKOV PO SKUPINAH" (main menu, a window of its
// own): the group range with the groups' names and their picker (0 without a lookup, a
// code no group has opens BrowseSFGRUPE), the sales type (" Veleprodaja" at opening),
// the period with calendars and the title (" Zbir izdelkov po skupinah " at opening).
// "Tiskaj [F5]" prints with the choices of that press; the window stays open.
//
// ProcesZbirArtiklovPoSkupinah reads the documents of the sales type and period (marks
// 'N', 'I' and, for retail, 'F') and fills the run's own TmpPrint with one row per group
// and product: its received and issued quantities as signed movements (a line's
// quantity, negated under the stock sign that runs against the document's direction: a
// return lowers the received quantity whether it is stored negative under '+' or
// positive under '-'), the name and retail price of the last line read, the unit's name.
// IzpisZbirPoSkupinah prints them by group in the order of group codes (2 before 10),
// each product under its stored code. A row that cannot be added ends the preparation
// with the error.
//
// Bounds: an upper group or date of 0 is open; a start above the end holds nothing.

#include "platform/report/optionwindow.h"
#include "platform/report/reportrun.h"
#include "platform/ui/windowcontext.h"
#include "shell/handover.h"

class QWidget;

namespace stock {

namespace groupkey {
inline const QString& OdSkupine = shell::handover::OdSkupine;
inline const QString& DoSkupine = shell::handover::DoSkupine;
inline const QString VrstaProdaje = QStringLiteral("GLO:IZBIRAVRSTEPRODAJE");  // 1 'V', 2 'M'
inline const QString& OdDatuma = shell::handover::OdDatuma;
inline const QString& DoDatuma = shell::handover::DoDatuma;
inline const QString& NazivIzpisa = shell::handover::NAZIVIZPISA;
}  // namespace groupkey

enum : int { kWholesaleChoice = 1, kRetailChoice = 2 };

inline const QString kOknoZbirArtiklovPoSkupinah = QStringLiteral("OknoZbirArtiklovPoSkupinah");
platform::report::OptionWindowDeclaration oknoZbirArtiklovPoSkupinahOptions();

class OknoZbirArtiklovPoSkupinahWindow : public platform::report::OptionWindow {
    Q_OBJECT

public:
    explicit OknoZbirArtiklovPoSkupinahWindow(platform::ui::WindowContext& context, QWidget* parent = nullptr);
};

platform::report::ProcessProcedure procesZbirArtiklovPoSkupinah();
platform::report::ReportProcedure izpisZbirPoSkupinah();

// The window as its MDI child's content (the main menu's entry).
QWidget* startOknoZbirArtiklovPoSkupinah(platform::ui::WindowContext& context);
void installGroupQuantities();

}  // namespace stock
