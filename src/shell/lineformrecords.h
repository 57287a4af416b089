#pragma once
// The code records a document line form shows beside its line, read into the form's
// buffers: the product (ARTIKLI) and its unit of measure (SFEM), the line's warehouse
// (SFENOTE) and kind (SFVRPROM). The line forms of delivery notes, receipts and service
// invoices read them so.

#include <QString>

#include "platform/ui/form.h"

namespace shell {

// The product of code `ean` (ARTIKLI:SIFRAKLJUC); false, the buffer cleared, when the
// code is empty or unknown.
bool readFormProduct(platform::ui::FormController& form, const QString& ean);

// The unit of measure (SFEM) of the product in the ARTIKLI buffer; false, the buffer
// cleared, when there is none.
bool readFormProductUnit(platform::ui::FormController& form);

// The warehouse (SFENOTE) and the kind (SFVRPROM) of the line in the form's own buffer;
// a buffer is cleared where there is no record.
void readFormWarehouseAndKind(platform::ui::FormController& form);

}  // namespace shell
