#pragma once
// The stock report of a warehouse.
//
// OknoIzpisZaloge " IZPIS ZALOGE IZDELKOV", started by the stock overview in a window of
// its own with the overview's warehouse in its values ("GLO:Enota"): the order (" Po EAN"
// or " Po kataloški oznaki", which enables its own range) with the product picker, what
// is printed (" Vse" or " Samo količine", the latter at opening), the quantities
// (" Zaloga", " Naročeno"; " Rezervacija" has no column and stays disabled) and the
// title. "  Izpis  [F5]" prints with the choices of that press; the window stays open.
//
// IzpisZaloge reads the stock records of that warehouse in one read state, in the
// chosen order and range, and prints them with the headings of what was not asked for
// emptied, the total of the stored values with " Vse", and the settings band. The
// title of each run is the window's title (or "Zaloga izdelkov za izbrano skladišče:")
// followed by the warehouse and its name; nothing is written back into the options.

#include <cstdint>

#include "platform/report/optionwindow.h"
#include "platform/report/reportrun.h"
#include "platform/ui/windowcontext.h"
#include "shell/handover.h"
#include "stock/valuewithoutquantity.h"

namespace stock {

inline const QString kOknoIzpisZalogeName = QStringLiteral("OknoIzpisZaloge");

namespace stockreportkey {
// The warehouse, the order, its ranges and the title as the window of the stock without a
// quantity names them: the range fields, their order and the title are that window's.
inline const QString& Enota = valuekey::Enota;
inline const QString& Sort = valuekey::Sort;
inline const QString& OdEan = valuekey::OdEan;
inline const QString& DoEan = valuekey::DoEan;
inline const QString& OdKataloske = valuekey::OdKataloske;
inline const QString& DoKataloske = valuekey::DoKataloske;
inline const QString& Vrsta = shell::handover::CHECKBOX2;  // 1 " Vse", 2 " Samo količine"
inline const QString& Zaloga = shell::handover::CHECKBOX3;
inline const QString& Rezervacija = shell::handover::CHECKBOX4;
inline const QString& Naroceno = shell::handover::CHECKBOX5;
inline const QString& NazivIzpisa = valuekey::NazivIzpisa;
}  // namespace stockreportkey

enum : int { kPrintAll = 1, kPrintQuantities = 2 };

platform::report::OptionWindowDeclaration oknoIzpisZalogeOptions();

class OknoIzpisZalogeWindow : public platform::report::OptionWindow {
    Q_OBJECT

public:
    explicit OknoIzpisZalogeWindow(platform::ui::WindowContext& context, QWidget* parent = nullptr);
};

platform::report::ReportProcedure izpisZaloge();

QWidget* startOknoIzpisZaloge(platform::ui::WindowContext& context);
void installStockReport();

}  // namespace stock
