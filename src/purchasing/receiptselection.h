#pragma once
// IzborDokumSkladiscaNabave "  IZBOR SKLADIŠČA IN VRSTE DOKUMENTA NABAVE", the entry to
// goods receipts from the menu ("Nabava", "Pregled in vnos dokumentov nabave") and the
// toolbar's "...": the user chooses a stock-raising transaction kind and the warehouse,
// and "NAPREJ" starts the receipt list BrowseDOKUMENTNabave1 with that choice in its
// values and closes the window.
//
// The window opens on the main warehouse with the receipt kind used last proposed (a
// "last used" proposal the program shares), with the sales type read from
// "VrstaProdajeVP" of section "PRODAJAVP" (default "V"). The kind's description opens
// the kind picker IzborVRPROMEFilter (mark "N", kinds not hidden) whenever it receives the
// focus; the description and the warehouse's name are typed or stepped through with Up
// and Down (the codes are shown beside them).
// The kind check: stock sign "+" and kind 11, 14, 16, 17, 18 or 19 on the way to the
// warehouse, and these or 12 at "NAPREJ". The started list
// reads its warehouse's closed-to date itself; nothing is left in a shared global.
//
// ReceiptSelection holds the window without widgets (tests drive it);
// ReceiptSelectionView shows it.

#include <cstdint>

#include <QString>
#include <QWidget>

#include "platform/ui/windowcontext.h"
#include "shell/documentselection.h"

namespace purchasing {

class ReceiptSelection : public shell::SteppingStockKindSelection {
public:
    static inline const QString kProcedure = QStringLiteral("IzborDokumSkladiscaNabave");
    static inline const QString kTitle = QStringLiteral("  IZBOR SKLADIŠČA IN VRSTE DOKUMENTA NABAVE");
    static inline const QString kWrongKindText =
        QStringLiteral("Izbrana je napačna vrsta prometa, ker ne povečuje zaloge ali pa gre za napačen izbor !");

    explicit ReceiptSelection(platform::ui::WindowContext& context);

    // The warehouse type in words as the receipt windows show it, as every selection
    // window and list does ("V" "VELEPRODAJA").
    QString warehouseType() const;
    static QString receiptWarehouseType(const QString& tip);

    // The receipt kind used last, proposed by the next window (0: none yet).
    static std::uint16_t lastKind();
};

using ReceiptSelectionView = shell::StockSelectionView<ReceiptSelection>;

QWidget* startIzborDokumSkladiscaNabave(platform::ui::WindowContext& context);

}  // namespace purchasing
