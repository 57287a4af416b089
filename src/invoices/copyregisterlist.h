#pragma once
// EvidencaKopijFURSRacunov " EVIDENCA KOPIJ IZPISANIH IN POTREJENIH RAČUNOV": the
// register of printed copies of confirmed invoices (RACKOP) for inspection, in the order
// of RACKOP:RACUNKLJUC (invoice number, then copy number) on its one tab "PO ŠTEVILKI
// RAČUNA", with a locator on the invoice number; it opens on its last row, the highest
// invoice number. It only reads.
//
// A copy record keeps the invoice number only. Each row shows the fiscal marks (ZOI,
// EOR) of the invoice of that number with the sales type, mark and kind that section
// "PRODAJAVP" of ".\KAL.INI" names when the window opens ("VrstaProdajeVP" "V",
// "OznakaDokRacunVP" "F", "VrstaPromeRacunVP" 51); the window keeps the three for its
// rows and changes no shared setting. A copy printed of an invoice of another kind or
// sales type with the same number therefore shows that invoice's marks, or none when
// the settings' kind has no invoice of that number. The seller is the invoice's
// (SFPRODAJ by RACUNI:REFERENT). What is not found stays blank.

#include <cstdint>
#include <memory>

#include <QString>

#include "invoices/invoicerecords.h"
#include "platform/ui/listcontroller.h"
#include "shell/recordlookup.h"

class QWidget;

namespace invoices {

class CopyRegisterList {
public:
    static inline const QString kProcedure = QStringLiteral("EvidencaKopijFURSRacunov");
    static inline const QString kTitle = QStringLiteral(" EVIDENCA KOPIJ IZPISANIH IN POTREJENIH RAČUNOV");

    explicit CopyRegisterList(platform::ui::WindowContext& context);
    ~CopyRegisterList();
    CopyRegisterList(const CopyRegisterList&) = delete;
    CopyRegisterList& operator=(const CopyRegisterList&) = delete;

    // Reads the identity from the settings file, opens the list on its last row.
    bool open();
    platform::ui::ListController& list() { return *list_; }
    const platform::ui::ListDeclaration& declaration() const { return decl_; }
    // The sales type, mark and kind under which the rows find their invoices (number 0).
    const InvoiceId& identity() const { return identity_; }

private:
    std::optional<platform::data::Record> invoiceOf(const platform::data::Record& copy) const;

    platform::ui::WindowContext& ctx_;
    InvoiceId identity_;
    platform::ui::ListDeclaration decl_;
    std::unique_ptr<platform::ui::ListController> list_;
    mutable shell::RelatedRecords related_;
    bool filesOpen_ = false;
    bool opened_ = false;
};

// The window started from the menu (its MDI child's content); nullptr when it cannot open.
QWidget* startEvidencaKopijFURSRacunov(platform::ui::WindowContext& context);

}  // namespace invoices
