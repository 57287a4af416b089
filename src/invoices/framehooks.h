#pragma once
// The invoice rules of the main frame's document buttons, which the program installs
// into the shell (shell::installInvoiceHooks):
// - the invoices button first removes this workstation's e-invoice working data
//   (einvoicework.h);
// - the advance-invoice button adds its transaction kind when it is missing.

#include <cstdint>

#include <QString>

#include "shell/documentbuttons.h"

class QWidget;

namespace platform::data {
class FileAccess;
}

namespace invoices {

// Adds the advance-invoice kind to the transaction kinds (SFVRPROM, open): sales
// type `salesType`, mark "P", kind `kind`, "AVANSNI RAČUN" / "Avansni račun", stock
// sign "0". Added as it stands, so the kind keeps its number. Tells the user " Obvestilo"
// when it was added, "OPOZORILO" with the error when it was not (then false).
bool addAdvanceInvoiceKind(platform::data::FileAccess& kinds, const QString& salesType, std::uint16_t kind,
                           QWidget* parent = nullptr);

// The hooks; `ownEInvoiceRegister` empty: the workstation's default register.
shell::InvoiceHooks frameHooks(QString ownEInvoiceRegister = {});

}  // namespace invoices
