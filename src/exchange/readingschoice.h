#pragma once
// IzborVrsPromSklCitalec "  IZBOR SKLADIŠČA IN VRSTE DOKUMENTA - PRENOS IZ ROČNEGA
// TERMINALA" (main menu "Prenos odčitkov v dokument"): the transaction kind, the
// warehouse and the header of a document to be made from the terminal readings (date,
// number, salesperson, partner, VAT code, discount). Nothing makes the document yet:
// "V redu" only checks the kind and the warehouse.
//
// The choices are the window's own values: no other window reads or writes them, so a
// list or a transfer started meanwhile keeps its own context. They are kept as this
// window's last choices and proposed at its next opening; the warehouse always starts
// at the main warehouse. The kind picker offers the kinds of the sales type and mark
// that the window's context held when it started, taken from the frame unless the
// caller handed them over; without a mark (the frame holds none from the menu) it
// offers every kind of the sales type.

#include <cstdint>
#include <functional>

#include <QString>

#include "platform/core/dates.h"
#include "platform/core/decimal.h"
#include "platform/ui/lookupentries.h"
#include "platform/ui/windowcontext.h"

class QWidget;

namespace exchange {

inline const QString kIzborVrsPromSklCitalec = QStringLiteral("IzborVrsPromSklCitalec");

struct ReadingsChoices {
    std::uint16_t kind = 0;
    std::uint16_t warehouse = 0;
    platform::DayNumber date = platform::kNoDate;
    std::int32_t number = 0;
    std::uint16_t salesperson = 0;
    std::uint32_t partner = 0;
    std::uint16_t vat = 0;
    platform::Decimal discount;
};

class ReadingsChoice {
public:
    static inline const QString kTitle =
        QStringLiteral("  IZBOR SKLADIŠČA IN VRSTE DOKUMENTA - PRENOS IZ ROČNEGA TERMINALA");

    explicit ReadingsChoice(platform::ui::WindowContext& context);
    ~ReadingsChoice();
    ReadingsChoice(const ReadingsChoice&) = delete;
    ReadingsChoice& operator=(const ReadingsChoice&) = delete;

    // Opens the code lists, takes the frame's sales type and mark into the context
    // (where the caller handed none), the last choices and the main warehouse, and reads
    // the names; false when a code list cannot be opened.
    bool open();
    void close();

    const ReadingsChoices& choices() const { return c_; }
    // The entries typed: kept at once (and as the last choices).
    void setDate(platform::DayNumber day);
    void setNumber(std::int32_t number);
    void setDiscount(const platform::Decimal& discount);
    void setVat(std::uint16_t code);
    // A code typed beside a name: read again, an unknown code shows an empty name.
    void setSalesperson(std::uint16_t code);
    void setPartner(std::uint32_t code);

    const QString& kindDescription() const { return kindDescription_; }  // empty when unknown
    const QString& documentName() const { return documentName_; }
    QString warehouseName() const { return lookups_.name(0); }
    const QString& warehouseType() const { return type_; }
    QString salespersonName() const { return lookups_.name(1); }
    QString partnerName() const { return lookups_.name(2); }

    platform::ui::LookupField& warehouseLookup() { return lookups_[0]; }
    platform::ui::LookupField& salespersonLookup() { return lookups_[1]; }
    platform::ui::LookupField& partnerLookup() { return lookups_[2]; }
    // After a lookup: each record read again by its code, the type text from the
    // warehouse found.
    void looked();

    // The kind picker (the description got the focus, or the button); a completed pick
    // becomes the kind. `done` runs when it closed, whatever the answer.
    void pickKind(platform::ui::Continuation done = {});
    // The VAT button: the picker starts at the code, or near it when there is none; a
    // completed pick becomes the code. `done` gets the picker's answer.
    void pickVat(platform::ui::Continuation done = {});

    enum class Refused : std::uint8_t { None, Kind, Warehouse };
    // "V redu" gets the focus: an empty kind description, then an empty warehouse name
    // is refused with a beep.
    Refused okEntered();
    int beeps() const { return beeps_ + lookups_.beeps(); }

    // Forgets the last choices (tests).
    static void forgetLast();

    // The pickers the window calls (tests replace them).
    platform::ui::WindowProcedure kindPicker;
    platform::ui::WindowProcedure vatPicker;
    std::function<void()> beep;

private:
    void remember() const;
    void readKind();
    void readWarehouse();

    platform::ui::WindowContext& context_;
    ReadingsChoices c_;
    platform::ui::LookupDeclaration warehouseDecl_;
    platform::ui::LookupDeclaration salespersonDecl_;
    platform::ui::LookupDeclaration partnerDecl_;
    platform::ui::LookupSet lookups_;  // warehouse, salesperson, partner
    QString type_;
    QString kindDescription_;
    QString documentName_;
    int beeps_ = 0;
    bool open_ = false;
};

// The window: the content of its MDI child (nullptr when it cannot open).
QWidget* startIzborVrsPromSklCitalec(platform::ui::WindowContext& context);

}  // namespace exchange
