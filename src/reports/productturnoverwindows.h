#pragma once
// The windows of the turnover by product:
//
// OknoPrometArtikli " PREGLEDI IN IZPISI PROMETA NA DEBELO - IZDELKI" (main menu): the
// wholesale kind (its code typed, or picked with BrowseSFVRPROMVELE; the kind's mark
// taken with it), the first and last product group by name (their codes beside), the
// product-code range (a code no product has opens BrowseARTIKLI; the short name
// beside) and the period (F6: the calendar). A first group named disables the code
// range and enables the last group; an empty one the reverse; a disabled range does not
// apply. Each opening empties kind, groups and codes and proposes the period last used
// by any report window of the program.
// "  Priprava   [F5]" prepares the window's own work rows with the choices of that press
// (ProcesArtikliPriprava) and shows them in BrowseTMPBLAGArtikli; a cancelled or failed
// preparation opens no list; the window stays open with its choices.
//
// BrowseTMPBLAGArtikli " PROMET PO IZDELKIH": a marker list (a click marks, "IZBERI VSE"
// and Ctrl+A mark all) of the rows in the preparation's order, with the highlighted
// row's kind and partner (with its post office) and the number of rows and the period
// above; "   &NATISNI VSE    [F5]" and "   &SUMARNO po EAN    [F7]" print every row,
// "EXCEL" writes the marked rows (IzvozPrometaExcel).

#include <QVariantMap>

#include "platform/report/optionwindow.h"
#include "platform/ui/list.h"
#include "platform/ui/windowcontext.h"
#include "reports/productturnover.h"
#include "reports/turnoverwindows.h"
#include "shell/handover.h"

namespace reports {

namespace productkey {
inline const QString& VrstaPrometa = shell::handover::VrstaPrometa;
inline const QString& OznakaDokumenta = shell::handover::OznakaDokumenta;
inline const QString& OdSkupine = shell::handover::OdSkupine;
inline const QString& DoSkupine = shell::handover::DoSkupine;
inline const QString OdGrupe = QStringLiteral("LOC:ODGRUPE");  // the first group's name as typed
// The code range and the period under the names the other turnover windows use.
inline const QString& OdEan = turnoverkey::OdEan;
inline const QString& DoEan = turnoverkey::DoEan;
inline const QString& OdDatuma = turnoverkey::OdDatuma;
inline const QString& DoDatuma = turnoverkey::DoDatuma;
}  // namespace productkey

inline const QString kBrowseTMPBLAGArtikli = QStringLiteral("BrowseTMPBLAGArtikli");

// The choices of the window's values, as its button takes them.
ProductTurnoverOptions productTurnoverOptionsOf(const QVariantMap& values);

platform::report::OptionWindowDeclaration oknoPrometArtikliOptions();

// The option window with its enabling rules.
class OknoPrometArtikliWindow : public platform::report::OptionWindow {
public:
    OknoPrometArtikliWindow(platform::ui::WindowContext& context, QWidget* parent = nullptr);
    // The ranges' controls follow the first group's name.
    void followFirstGroup();
};

const platform::ui::ListDeclaration& browseTMPBLAGArtikliList();

// The preparation with the options of `context`'s values, then the list.
void prepareAndShowProductTurnover(platform::ui::WindowContext& context);

void installProductTurnoverWindows();

}  // namespace reports
