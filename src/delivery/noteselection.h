#pragma once
// IzborDokumSkladiscaDobavnica, the entry to the work with delivery notes: the user
// chooses the issue transaction kind and the warehouse, and "NAPREJ" starts the
// delivery-note list BrowseDOBAVNICE for that choice and closes the window.
//
// The window works on its own values: it opens on the main warehouse with the kind
// used last proposed (the one "last used" proposal the program shares), with the sales
// type read from "VrstaProdajeVP" of section "PRODAJAVP" (default "V"). The choice
// reaches the list in the list's own values (shell::DocumentContext), never through a
// shared global: a later selection window cannot change a list already open.
//
// NoteSelection holds the window without widgets (tests drive it); NoteSelectionView
// shows it. Its codes are typed (the other selection windows take names). The kind code opens the kind picker IzborVRPROMEFilter (mark "I", kinds not
// hidden) whenever it receives the focus; the warehouse code takes BrowseSFENOTE.

#include <cstdint>

#include <QString>
#include <QWidget>

#include "platform/ui/windowcontext.h"
#include "shell/documentselection.h"

namespace delivery {

// The kinds delivery notes are made under: stock sign "-" and one of the issue kinds
// 31, 32, 34, 36, 37, 38, 39.
bool issueKindAccepted(const QString& sign, std::uint16_t kind);

// The kit's stock selection with the notes' kinds, the kind used last being the one
// "last used" proposal the program shares; Up and Down step through the codes.
class NoteSelection : public shell::SteppingStockKindSelection {
public:
    // The codes are typed; the description and the name are shown beside them.
    static constexpr shell::SelectionEntry kEntry = shell::SelectionEntry::ByCode;

    explicit NoteSelection(platform::ui::WindowContext& context);

    static inline const QString kProcedure = QStringLiteral("IzborDokumSkladiscaDobavnica");
    static inline const QString kTitle = QStringLiteral("  IZBOR SKLADIŠČA IN VRSTE DOKUMENTA IZDAJE");
    static inline const QString kWrongKindText =
        QStringLiteral("Izbrana je napačna vrsta prometa (napaka pri izboru ali pa ne zmanjšuje zaloge !");
};

using NoteSelectionView = shell::StockSelectionView<NoteSelection>;

// The window started on its own (menu "Pregled in vnos dobavnic", the toolbar's "...").
QWidget* startIzborDokumSkladiscaDobavnica(platform::ui::WindowContext& context);

}  // namespace delivery
