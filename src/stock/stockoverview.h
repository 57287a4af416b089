#pragma once
// The stock overview (main menu "Pregled zalog").
//
// IzborEnotePreglZalog "  IZBOR SKLADIŠČA ": the warehouse by its name or the picker,
// the main warehouse at opening (1 when the setting is 0), its type below. "V redu"
// without a warehouse beeps and keeps the window; otherwise it starts the list in a
// window of its own with the chosen warehouse and closes.
//
// BrowsePregledZalog " PREGLED ZALOGE IZDELKOV": every stock record of every warehouse
// in the order of ZALOGA:SIFRAKLJUC, the highlighted row's warehouse and its name in the
// two fields above the list ("Skladišče:"). "   IZPIS   [F5]" and "Izpis izdelkov z zalogo 0 in vrednostjo zaloge <> 0"
// each start their print window in a window of its own, handed the warehouse chosen for
// this list (another window's later choice does not reach them); a print window not
// built yet keeps its button disabled.

#include <memory>

#include "platform/report/optionwindow.h"
#include "platform/ui/list.h"
#include "platform/ui/listwindow.h"
#include "platform/data/context.h"
#include "platform/ui/windowcontext.h"
#include "shell/handover.h"
#include "stock/warehousechoice.h"

class QLabel;

namespace stock {

inline const QString kIzborEnotePreglZalog = QStringLiteral("IzborEnotePreglZalog");
inline const QString kBrowsePregledZalog = QStringLiteral("BrowsePregledZalog");
inline const QString kOknoIzpisZaloge = QStringLiteral("OknoIzpisZaloge");

namespace overviewkey {
inline const QString& Enota = shell::handover::Enota;
}

// "V redu" (confirm): without a warehouse the focus goes back to its name; a code no
// warehouse has leaves the type shown as it was.
class IzborEnotePreglZalogWindow : public WarehouseChoiceWindow {
    Q_OBJECT

public:
    explicit IzborEnotePreglZalogWindow(platform::ui::WindowContext& context, QWidget* parent = nullptr);
};

// The list's declaration for a warehouse chosen in the choice window.
platform::ui::ListDeclaration browsePregledZalogList(platform::data::DataContext& data, std::uint16_t warehouse);

class BrowsePregledZalogWindow : public platform::ui::ListWindow {
public:
    // The names of the two fields above the list (ListWindow::field).
    static inline const QString kShownWarehouse = QStringLiteral("ZALOGA:ENOTA");
    static inline const QString kShownWarehouseName = QStringLiteral("SFENOTE:NAZIV");

    explicit BrowsePregledZalogWindow(platform::ui::WindowContext& context, QWidget* parent = nullptr);
    platform::ui::ListController& list() { return *list_; }

private:
    void showWarehouse();
    platform::data::DataContext& data_;
    platform::ui::ListController* list_ = nullptr;  // with its declaration, kept by the window (adopt)
    std::int64_t shownCode_ = -1;  // the warehouse the fields show; -1: none yet
};

QWidget* startIzborEnotePreglZalog(platform::ui::WindowContext& context);
void installStockOverview();

}  // namespace stock
