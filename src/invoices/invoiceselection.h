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
// InvoiceSelectionView shows it. The kind code opens the kind picker IzborVRPROMEFilter
// (mark "F", kinds not hidden) whenever it receives the focus; the warehouse code takes
// BrowseSFENOTE.

#include <cstdint>
#include <functional>
#include <memory>

#include <QString>
#include <QVariantMap>
#include <QWidget>

#include "platform/ui/windowcontext.h"
#include "shell/selectionview.h"

namespace invoices {

class InvoiceSelection {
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
    enum class Focus : std::uint8_t { Kind, Warehouse };

    explicit InvoiceSelection(platform::ui::WindowContext& context);
    ~InvoiceSelection();
    InvoiceSelection(const InvoiceSelection&) = delete;
    InvoiceSelection& operator=(const InvoiceSelection&) = delete;

    // Opens the files of the kinds and warehouses and shows the main warehouse with the
    // kind proposed. False when the files cannot be opened.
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
    void typeWarehouse(std::uint16_t code);
    // The warehouse picker (Alt+Down or the button beside the code).
    void pickWarehouse(platform::ui::Continuation done = {});
    // "NAPREJ": a blank kind or warehouse is refused, else the list is started with
    // the choice and the window closed.
    Outcome proceed();
    // "PREKLIČI": closes and starts nothing.
    void cancel();

    // The choice as the list receives it in its values.
    QVariantMap choice() const;

    // The kind proposed when the window opens: the one last chosen here (NAPREJ), at
    // first the setting "VrstaPromeRacunVP". Shared by every selection window of the run.
    static std::uint16_t proposedKind();
    static void forgetChosenKind();  // back to the setting (tests)

    // The pickers it calls (IzborVRPROMEFilter, BrowseSFENOTE unless replaced).
    platform::ui::WindowProcedure kindPicker;
    platform::ui::WindowProcedure warehousePicker;

    // The view follows through these; a beep is the system's by default.
    std::function<void()> changed;
    std::function<void(Focus)> focus;
    std::function<void()> closed;
    std::function<void()> beep;

private:
    void lookUpKind();
    void lookUpWarehouse();
    void notify();
    void refuse(Focus where);

    platform::ui::WindowContext& context_;
    QString salesType_;
    std::uint16_t kind_ = 0;
    std::uint16_t warehouse_ = 0;
    QString warehouseType_;
    bool open_ = false;
    int ticket_ = 0;
    std::shared_ptr<int> life_ = std::make_shared<int>();
};

// The window of an InvoiceSelection.
class InvoiceSelectionView : public shell::SelectionView<InvoiceSelection> {
public:
    explicit InvoiceSelectionView(platform::ui::WindowContext& context, QWidget* parent = nullptr);
};

// The window started on its own (menu "Evidenca računov", the toolbar's "...").
QWidget* startIzborDokumSkladiscaRacun(platform::ui::WindowContext& context);

}  // namespace invoices
