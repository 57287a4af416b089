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
// shows it. The kind code opens the kind picker IzborVRPROMEFilter (mark "I", kinds not
// hidden) whenever it receives the focus; the warehouse code takes BrowseSFENOTE.

#include <cstdint>
#include <functional>
#include <memory>

#include <QString>
#include <QVariantMap>
#include <QWidget>

#include "platform/ui/windowcontext.h"
#include "shell/procedures.h"
#include "shell/selectionview.h"

namespace delivery {

// The kinds delivery notes are made under: stock sign "-" and one of the issue kinds
// 31, 32, 34, 36, 37, 38, 39.
bool issueKindAccepted(const QString& sign, std::uint16_t kind);

class NoteSelection {
public:
    static inline const QString kProcedure = QStringLiteral("IzborDokumSkladiscaDobavnica");
    static inline const QString kTitle = QStringLiteral("  IZBOR SKLADIŠČA IN VRSTE DOKUMENTA IZDAJE");
    static inline const QString kWrongKindTitle = QStringLiteral(" OPOZORILO");
    static inline const QString kWrongKindText =
        QStringLiteral("Izbrana je napačna vrsta prometa (napaka pri izboru ali pa ne zmanjšuje zaloge !");

    // What "NAPREJ" did.
    enum class Outcome : std::uint8_t {
        Started,           // the list was started, the window closes
        WrongKind,         // the kind check failed: its message, focus on the kind
        UnknownKind,       // no such kind: a beep, focus on the kind
        UnknownWarehouse,  // no such warehouse: a beep, focus on the warehouse
    };
    enum class Focus : std::uint8_t { Kind, Warehouse };

    explicit NoteSelection(platform::ui::WindowContext& context);
    ~NoteSelection();
    NoteSelection(const NoteSelection&) = delete;
    NoteSelection& operator=(const NoteSelection&) = delete;

    // Opens the files of the kinds and warehouses and shows the main warehouse with the
    // kind used last. False when the files cannot be opened.
    bool open();
    void close();

    const QString& salesType() const { return salesType_; }
    std::uint16_t kind() const { return kind_; }
    QString kindDescription() const;  // SFVRPROM:OPISPROMETA; empty when unknown
    QString kindTitle() const;        // SFVRPROM:NAZIVDOKUMENTA
    std::uint16_t warehouse() const { return warehouse_; }
    QString warehouseName() const;    // SFENOTE:NAZIV; empty when unknown
    const QString& warehouseType() const { return warehouseType_; }

    // The kind code received the focus: the kind picker opens; a choice becomes the kind.
    // `done` runs when the picker closed.
    void kindFocused(platform::ui::Continuation done = {});
    // A typed code (0: none) is looked up; an unknown one blanks the description.
    void typeKind(std::uint16_t code);
    // Up / Down on the codes: the neighbouring kind (of the sales type and mark, not
    // hidden) or warehouse; false at either end.
    bool stepKind(bool backward);
    bool stepWarehouse(bool backward);
    // The warehouse code received the focus: the kind check (false: its message was
    // shown and the focus goes back to the kind).
    bool warehouseFocused();
    void typeWarehouse(std::uint16_t code);
    // The warehouse picker (Alt+Down or the button beside the code).
    void pickWarehouse(platform::ui::Continuation done = {});
    // "NAPREJ": the tests, then the list started with the choice and the window closed.
    Outcome proceed();
    // "PREKLIČI": closes and starts nothing.
    void cancel();

    // The choice as the list receives it in its values.
    QVariantMap choice() const;

    // The pickers it calls (IzborVRPROMEFilter, BrowseSFENOTE unless replaced).
    platform::ui::WindowProcedure kindPicker;
    platform::ui::WindowProcedure warehousePicker;

    // The view follows through these; a beep is the system's by default.
    std::function<void()> changed;
    std::function<void(Focus)> focus;
    std::function<void()> closed;
    std::function<void()> beep;

private:
    bool kindAccepted() const;
    void lookUpKind();
    void lookUpWarehouse();
    void notify();

    platform::ui::WindowContext& context_;
    QString salesType_;
    std::uint16_t kind_ = 0;
    std::uint16_t warehouse_ = 0;
    QString warehouseType_;
    bool open_ = false;
    int ticket_ = 0;
    std::shared_ptr<int> life_ = std::make_shared<int>();
};

// The window of a NoteSelection.
class NoteSelectionView : public shell::SelectionView<NoteSelection> {
public:
    explicit NoteSelectionView(platform::ui::WindowContext& context, QWidget* parent = nullptr);
};

// The window started on its own (menu "Pregled in vnos dobavnic", the toolbar's "...").
QWidget* startIzborDokumSkladiscaDobavnica(platform::ui::WindowContext& context);

}  // namespace delivery
