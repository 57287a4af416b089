#pragma once
// IzborDokumSkladiscaVraciloDob "  IZBOR SKLADIŠČA IN VRSTE DOKUMENTA NABAVE", the entry
// to returns of goods to suppliers from the menu ("Vračilo blaga dobavitelju") and the
// toolbar's "..." beside "VRAČILO": the user chooses the return kind and the warehouse,
// and "V redu" starts the return list BrowseDOKUMENTVracila with that choice in its
// values and closes the window.
//
// The window opens on the main warehouse with the return kind used last proposed (a
// "last used" proposal the program shares), with the sales type read from
// "VrstaProdajeVP" of section "PRODAJAVP" (default "V"), and offers the kinds of mark
// "N". The kind's description opens the kind picker IzborVRPROMEFilter whenever it
// receives the focus; the description and the warehouse's name are typed or stepped
// through with Up and Down. Only kind 13 with the stock sign "+" is a return (its lines hold negative
// quantities, so posting by "+" lowers stock): any other kind, and kind 13 of another
// sign, is refused with "Izbrana je napačna vrsta prometa ..." on the way to the
// warehouse and at "V redu". The return lists check the same when they open
// (returnKindAccepted), whoever started them. The started list reads its warehouse's
// closed-to date itself; nothing is left in a shared global.

#include <cstdint>

#include <QString>
#include <QWidget>

#include "platform/ui/windowcontext.h"
#include "shell/documentmarks.h"
#include "shell/documentselection.h"
#include "shell/selectionview.h"

namespace purchasing {

namespace returns {
inline constexpr std::uint16_t kKind = shell::kinds::kReturn;
inline const QString kWrongKindTitle = QStringLiteral(" OPOZORILO");
inline const QString kWrongKindText =
    QStringLiteral("Izbrana je napačna vrsta prometa (napaka pri izboru ali pa ne zmanjšuje zaloge !");
}  // namespace returns

// A return list opens only on kind 13 with the stock sign "+".
bool returnKindAccepted(const QString& sign, std::uint16_t kind);

class ReturnSelection : public shell::StockKindSelection {
public:
    static inline const QString kProcedure = QStringLiteral("IzborDokumSkladiscaVraciloDob");
    static inline const QString kTitle = QStringLiteral("  IZBOR SKLADIŠČA IN VRSTE DOKUMENTA NABAVE");

    explicit ReturnSelection(platform::ui::WindowContext& context);

    // The return kind used last, proposed by the next window (0: none yet).
    static std::uint16_t lastKind();
};

class ReturnSelectionView : public shell::SelectionView<ReturnSelection> {
public:
    explicit ReturnSelectionView(platform::ui::WindowContext& context, QWidget* parent = nullptr);
};

QWidget* startIzborDokumSkladiscaVraciloDob(platform::ui::WindowContext& context);

}  // namespace purchasing
