#pragma once
// IzborKarticaArtikla "  IZBOR ZA KARTICO IZDELKA": asks for a warehouse and a product
// and starts the product's stock card (BrowseKarticaArtikla) for them as a window of
// its own. Started on its own from the menu item "Kartica izdelka" and the toolbar
// button "KARTICA".
//
// The warehouse is looked up by name in SFENOTE (typed, Up and Down, Alt+Down or the
// button for the warehouse list), the product by short name in ARTIKLI (the product
// list BrowseARTIKLI as its picker, when installed). The window always opens on the
// main warehouse ("OsnovnoSkladisce") and on the product chosen last for a stock card
// in this run, emptied when that product is gone; the product is the one proposal
// shared between windows (shell::Globals::ODEAN).
//
// The product's code ("EAN Koda") is shown only, as the warehouse's code is: the
// product is chosen by its name (or picked with the button beside it). The choice takes
// a code too (typeProductCode: looked up by ARTIKLI:SIFRAKLJUC, an unknown code refused
// with a message, a name there looked up as the product's name), which the window does
// not offer. A product name typed that matched no product is refused by "V redu" with a
// message (never a card of no product without a word).
//
// A warehouse code without a warehouse shows no name: entering "V redu" then beeps and
// puts the focus back on the warehouse name. "V redu" hands the warehouse, the product
// (possibly none) and the document mark "I" to the card with its start, never through
// a global, and closes the window; while no stock card is installed it stays disabled.

#include <cstdint>

#include <QString>
#include <QWidget>

#include "platform/ui/lookupentries.h"
#include "platform/ui/windowcontext.h"

class QLineEdit;
class QPushButton;

namespace products {

class IzborKarticaArtikla {
public:
    static inline const QString kProcedure = QStringLiteral("IzborKarticaArtikla");
    static inline const QString kTitle = QStringLiteral("  IZBOR ZA KARTICO IZDELKA");

    explicit IzborKarticaArtikla(platform::ui::WindowContext& context);
    ~IzborKarticaArtikla();
    IzborKarticaArtikla(const IzborKarticaArtikla&) = delete;
    IzborKarticaArtikla& operator=(const IzborKarticaArtikla&) = delete;

    // Opens the files and sets the proposals; false when a file cannot be opened.
    bool open();
    void close();

    // The warehouse: its code (kept also when no warehouse has it), name and type text.
    std::uint16_t warehouse() const { return warehouse_; }
    QString warehouseName() const;
    const QString& warehouseType() const { return type_; }
    platform::ui::LookupField& warehouseLookup() { return lookups_[0]; }

    // The product: its code (empty: none) and short name.
    const QString& productCode() const { return product_; }
    QString productName() const;
    platform::ui::LookupField& productLookup() { return lookups_[1]; }
    bool productPickable() const;
    // A code typed into "EAN Koda": its product becomes the choice (empty: none). A text
    // with letters that is no product's code is a name: looked up as typed into the name.
    // An unknown code is refused with a message, the choice unchanged: false.
    bool typeProductCode(const QString& code);

    // After a lookup of either field changed its code: both read again by their codes
    // (a code without a record shows no name), the type text from the warehouse found.
    void looked();

    // "V redu" receives the focus: false (a beep) when the warehouse shows no name.
    bool okEntered();
    // "V redu" can start a stock card (one is installed).
    bool canConfirm() const;
    // "V redu": starts the card with the choice; false when none could be started (a
    // product name that matched none is refused with a message).
    bool confirm();
    int beeps() const { return lookups_.beeps(); }

    // The type text of a warehouse type; empty for an unknown type (the text then
    // stays as it was).
    static QString typeText(const QString& type);

    static inline const QString kUnknownTitle = QStringLiteral(" OPOZORILO");
    // The unknown code or name follows, then kUnknownEnd.
    static inline const QString kUnknownCode = QStringLiteral(" Izdelka s kodo ");
    static inline const QString kUnknownName = QStringLiteral(" Izdelka z nazivom ");
    static inline const QString kUnknownEnd = QStringLiteral(" ni v šifrantu izdelkov !");

private:
    void readWarehouse();
    void readProduct();
    void refuse(const QString& what, const QString& value) const;

    platform::ui::WindowContext& context_;
    platform::ui::LookupDeclaration warehouseDecl_;
    platform::ui::LookupDeclaration productDecl_;
    platform::ui::LookupSet lookups_;  // the warehouse, the product
    std::uint16_t warehouse_ = 0;
    QString product_;
    QString type_;
};

// The window: the content of its MDI child (nullptr when it cannot open).
QWidget* startIzborKarticaArtikla(platform::ui::WindowContext& context);

}  // namespace products
