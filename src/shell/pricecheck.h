#pragma once
// The price check "KontrolaCen", started from the frame's button "KONTROLA CEN":
// the four prices of every product are checked, and the products whose prices are
// incomplete or inconsistent are listed in the program's private work table TmpPrint
// (code, name and the four prices). The pass runs on a worker with its own data
// context and a progress window that can cancel it; at its end "KONEC" is shown and
// the list opens in the check's window.

#include "platform/report/pass.h"
#include "platform/ui/list.h"

class QWidget;

namespace platform::data {
class Record;
}
namespace platform::ui {
class WindowContext;
}

namespace shell {

// Whether a product (ARTIKLI) is listed: its wholesale price without VAT is below the
// retail price without VAT, or a price with VAT equals the same price without VAT
// (wholesale or retail), or any of the four prices is 0.
bool pricesNeedChecking(const platform::data::Record& product);

// The pass: empties TmpPrint, then reads every product by code and adds each one that
// needs checking. The work table is written in one transaction of a connection of its
// own, so that the data files are never locked by it.
platform::report::PassOutcome KontrolaCen(platform::report::PassControl& control);

// The list of TmpPrint as the check leaves it, by product code.
const platform::ui::ListDeclaration& priceCheckList();

// The procedure's window for the frame's registry (ProcedureFactory): runs the pass
// and then shows the list; the window closes when the pass was cancelled.
QWidget* openKontrolaCen(platform::ui::WindowContext& context);

}  // namespace shell
