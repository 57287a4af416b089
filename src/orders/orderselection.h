#pragma once
// IzborDokumSkladiscaNarocila "  IZBOR SKLADIŠČA IN VRSTE DOKUMENTA NAROČILA", the entry
// to the supplier orders (the menu item "Pregled in vnos dokumentov naročila" and the
// toolbar's "..." beside "NAROČILO"): the user chooses the order kind (mark "L", any
// stock sign) and the warehouse, and "V redu" starts the order list BrowseDOKUMENTNarocilo
// for that choice and closes the window.
//
// It opens on the main warehouse with the kind of the last list started proposed (the
// "last used" proposal the selection windows share); the sales type is the setting "VrstaProdajeVP"
// (default "V"). Nothing is written anywhere when it opens or is cancelled: the choice
// reaches the list in the list's own values (shell::DocumentContext). The kind's
// description opens the kind picker IzborVRPROMEFilter (sales type, mark "L", not hidden)
// whenever it gets the focus; the description and the warehouse's name are typed or
// stepped through with Up and Down; a blank kind or warehouse on "V redu" beeps and
// takes the focus there.

#include <cstdint>

#include <QString>
#include <QWidget>

#include "platform/ui/windowcontext.h"
#include "shell/documentselection.h"
#include "shell/selectionview.h"

namespace orders {

class OrderSelection : public shell::DocumentSelection {
public:
    static inline const QString kProcedure = QStringLiteral("IzborDokumSkladiscaNarocila");
    static inline const QString kTitle = QStringLiteral("  IZBOR SKLADIŠČA IN VRSTE DOKUMENTA NAROČILA");

    enum class Outcome : std::uint8_t {
        Started,           // the list was started, the window closes
        UnknownKind,       // a beep, focus on the kind
        UnknownWarehouse,  // a beep, focus on the warehouse
        NotStarted,        // the list could not be started; the window stays
    };

    explicit OrderSelection(platform::ui::WindowContext& context);

    // "V redu".
    Outcome proceed();

protected:
    std::uint16_t proposedOnOpening() const override;
    void completeChoice(shell::DocumentContext& context) const override;
};

class OrderSelectionView : public shell::SelectionView<OrderSelection> {
public:
    explicit OrderSelectionView(platform::ui::WindowContext& context, QWidget* parent = nullptr);
};

QWidget* startIzborDokumSkladiscaNarocila(platform::ui::WindowContext& context);

}  // namespace orders
