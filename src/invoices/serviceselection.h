#pragma once
// IzborDokumSkladiscaRacunSAMOStoritve, the entry to the service invoices (the menu item
// "Evidenca računov - storitve" and the toolbar's "RAČUNI STORITVE"): the user chooses
// the invoice kind (mark "F") and the warehouse, and "V redu" starts the service-invoice
// list BrowseRACUN_SAMOStoritev for that choice and closes the window.
//
// It opens on the main warehouse with the settings' invoice kind ("VrstaPrometaRacun",
// 51 when it is 0), whatever another window chose last, and passes on the kind it shows
// or the one typed or picked; the sales type is the setting "VrstaProdajeVP" (default
// "V"). A kind that does not exist under the sales type and mark "F", or is hidden, and a
// warehouse that does not exist are refused with a beep. The choice reaches the list in
// its own values (shell::DocumentContext).

#include <cstdint>

#include <QString>
#include <QWidget>

#include "platform/ui/windowcontext.h"
#include "shell/documentselection.h"
#include "shell/selectionview.h"

namespace invoices {

class ServiceSelection : public shell::DocumentSelection {
public:
    static inline const QString kProcedure = QStringLiteral("IzborDokumSkladiscaRacunSAMOStoritve");
    static inline const QString kTitle = QStringLiteral("  IZBOR - RAČUNI STORITEV");

    // What "V redu" did.
    enum class Outcome : std::uint8_t {
        Started,           // the list was started, the window closes
        UnknownKind,       // no such kind: a beep, focus on the kind
        UnknownWarehouse,  // no such warehouse: a beep, focus on the warehouse
        NotStarted,        // the list could not be started; the window stays
    };

    explicit ServiceSelection(platform::ui::WindowContext& context);

    // "V redu": a blank kind or warehouse is refused, else the list is started with the
    // choice and the window closed.
    Outcome proceed();

protected:
    std::uint16_t proposedOnOpening() const override;
};

class ServiceSelectionView : public shell::SelectionView<ServiceSelection> {
public:
    explicit ServiceSelectionView(platform::ui::WindowContext& context, QWidget* parent = nullptr);
};

QWidget* startIzborDokumSkladiscaRacunSAMOStoritve(platform::ui::WindowContext& context);

}  // namespace invoices
