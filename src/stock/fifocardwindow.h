#pragma once
// IzborEnoteFIFO "  KARTICA FIFO" (main menu, a window of its own): the warehouse by its
// name or the picker (the main warehouse at opening) with its type, the period and the
// title (" Zaloga po FIFO metodi "). "V redu" without a warehouse beeps and puts the
// focus back on it; otherwise the window closes and the card is prepared on a worker
// (ProcesFIFO, "Processing Records") in a work scope of the run's own, with the
// warehouse, its sales type, the period and the title handed over by value. A
// completed preparation opens BrowseFifo " Pregled kartice FIFO" on the card; a
// cancelled one opens nothing and says "|Report was canceled!|".

#include <QVariantMap>

#include "platform/report/optionwindow.h"
#include "platform/ui/list.h"
#include "platform/ui/windowcontext.h"
#include "shell/handover.h"
#include "stock/fiforeport.h"
#include "stock/warehousechoice.h"
#include "stock/workrun.h"

namespace stock {

namespace fifowindowkey {
inline const QString& OdDatuma = shell::handover::OdDatuma;
inline const QString& DoDatuma = shell::handover::DoDatuma;
inline const QString& NazivIzpisa = shell::handover::NAZIVIZPISA;
}  // namespace fifowindowkey

inline const QString kIzborEnoteFIFO = QStringLiteral("IzborEnoteFIFO");
platform::report::OptionWindowDeclaration izborEnoteFifoOptions(platform::ui::WindowContext& context);

// "V redu" (confirm): without a warehouse the focus goes back to its name; the type shown
// is cleared for a code no warehouse has.
class IzborEnoteFIFOWindow : public WarehouseChoiceWindow {
    Q_OBJECT

public:
    explicit IzborEnoteFIFOWindow(platform::ui::WindowContext& context, QWidget* parent = nullptr);
};

// The card's list over the run's FifoTmp (`card`: the run's context), whose buttons print it.
inline const QString kBrowseFifo = QStringLiteral("BrowseFifo");
platform::ui::ListDeclaration browseFifoList(platform::ui::WindowContext& card, const FifoPrint& print);
// The prints' options from the card window's values.
FifoPrint printOf(const QVariantMap& values);

// One card: the preparation with its progress window, then the list; `ended` once the
// list closed or the preparation ended without a card. It deletes itself then.
class FifoRun : public WorkRun {
    Q_OBJECT

public:
    FifoRun(platform::ui::WindowContext& caller, const QVariantMap& values);

private:
    void passEnded() override;
};

// A card of the warehouse, period and title in the caller's values, its sales type the
// warehouse's; started.
FifoRun* startFifoCard(platform::ui::WindowContext& caller);

QWidget* startIzborEnoteFIFO(platform::ui::WindowContext& context);
void installFifoCard();

}  // namespace stock
