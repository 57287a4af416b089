#pragma once
// The product of a document line form and its unit of measure, read into the form's
// ARTIKLI and SFEM buffers (the line forms of delivery notes, receipts and service
// invoices).

#include <QString>

#include "platform/ui/form.h"

namespace shell {

// The product of code `ean` (ARTIKLI:SIFRAKLJUC); false, the buffer cleared, when the
// code is empty or unknown.
bool readFormProduct(platform::ui::FormController& form, const QString& ean);

// The unit of measure (SFEM) of the product in the ARTIKLI buffer; false, the buffer
// cleared, when there is none.
bool readFormProductUnit(platform::ui::FormController& form);

}  // namespace shell
