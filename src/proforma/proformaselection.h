#pragma once
// IzborDokumSkladiscaPredracun, the entry to the pro-forma invoices and offers: the user
// chooses the pro-forma kind (mark "P") and the warehouse, and "V redu" starts the
// pro-forma list BrowseDOKUMENTpredracun for that choice and closes the window.
//
// The window works on its own values: it opens on the main warehouse and the kind of
// "SifraPrometaPredracuni" (71 by default), with the sales type read from
// "VrstaProdajeVP" of section "PRODAJAVP" (default "V"); it writes no shared global,
// so a cancel leaves every other window's context as it was. The kind picker
// IzborVRPROMEFilter (mark "P", kinds not hidden) opens at once and whenever the kind
// gets the focus; any stock sign is accepted. "V redu" with a blank kind or warehouse
// is refused with a beep and the focus on it.

#include <cstdint>

#include <QString>
#include <QWidget>

#include "platform/ui/windowcontext.h"
#include "shell/documentselection.h"
#include "shell/selectionview.h"

namespace proforma {

class ProformaSelection : public shell::DocumentSelection {
public:
    static inline const QString kProcedure = QStringLiteral("IzborDokumSkladiscaPredracun");
    static inline const QString kTitle = QStringLiteral("  IZBOR SKLADIŠČA IN VRSTE DOKUMENTA");

    explicit ProformaSelection(platform::ui::WindowContext& context);

    // "V redu": false when refused (blank kind or warehouse); otherwise the list was
    // started with the choice and the window closed.
    bool proceed();

protected:
    std::uint16_t proposedOnOpening() const override;
    // "M" "PRODAJA NA DROBNO", "V" "VELEPRODAJA", "R" "REPRO MATERIAL", "K"
    // "KONSIGNACIJA"; another type keeps the text shown.
    QString typeText(const QString& tip, const QString& before) const override;
};

class ProformaSelectionView : public shell::SelectionView<ProformaSelection> {
public:
    explicit ProformaSelectionView(platform::ui::WindowContext& context, QWidget* parent = nullptr);
};

QWidget* startIzborDokumSkladiscaPredracun(platform::ui::WindowContext& context);

}  // namespace proforma
