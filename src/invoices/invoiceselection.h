#pragma once
// IzborDokumSkladiscaRacun "  IZBOR - RAČUNI", the entry to the issued invoices: the
// user chooses the invoice kind (mark "F") and the warehouse, and "NAPREJ" starts the
// invoice list BrowseRACUNI for that choice and closes the window.
//
// The window works on its own values: it opens on the main warehouse, proposing the
// kind last chosen in this window (at first the setting "VrstaPromeRacunVP"), with the
// sales type read from "VrstaProdajeVP" of section "PRODAJAVP" (default "V"). The
// choice reaches the list in the list's own values (shell::DocumentContext), never
// through a shared global: a later selection window cannot change a list already open.
//
// InvoiceSelection holds the window without widgets (tests drive it);
// InvoiceSelectionView shows it. The kind's description opens the kind picker
// IzborVRPROMEFilter (mark "F", kinds not hidden) whenever it receives the focus; the
// description and the warehouse's name are typed (BrowseSFENOTE for the warehouse).

#include <cstdint>

#include <QString>
#include <QWidget>

#include "platform/ui/windowcontext.h"
#include "shell/documentselection.h"
#include "shell/selectionview.h"

namespace invoices {

class InvoiceSelection : public shell::DocumentSelection {
public:
    static inline const QString kProcedure = QStringLiteral("IzborDokumSkladiscaRacun");
    static inline const QString kTitle = QStringLiteral("  IZBOR - RAČUNI");

    // What "NAPREJ" did.
    enum class Outcome : std::uint8_t {
        Started,           // the list was started, the window closes
        UnknownKind,       // no such kind: a beep, focus on the kind
        UnknownWarehouse,  // no such warehouse: a beep, focus on the warehouse
        NotStarted,        // the list could not be started; the window stays
    };

    explicit InvoiceSelection(platform::ui::WindowContext& context);

    // "NAPREJ": a blank kind or warehouse is refused, else the list is started with
    // the choice and the window closed.
    Outcome proceed();

    // The kind proposed when the window opens: the one last chosen here (NAPREJ), at
    // first the setting "VrstaPromeRacunVP". Shared by every selection window of the run.
    static std::uint16_t proposedKind();
    static void forgetChosenKind();  // back to the setting (tests)

protected:
    std::uint16_t proposedOnOpening() const override { return proposedKind(); }
};

// The window of an InvoiceSelection.
class InvoiceSelectionView : public shell::SelectionView<InvoiceSelection> {
public:
    explicit InvoiceSelectionView(platform::ui::WindowContext& context, QWidget* parent = nullptr);
};

// The window started on its own (menu "Evidenca računov", the toolbar's "...").
QWidget* startIzborDokumSkladiscaRacun(platform::ui::WindowContext& context);

}  // namespace invoices
