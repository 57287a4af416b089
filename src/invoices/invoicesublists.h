#pragma once
// What the invoice lists show under the highlighted invoice: the key by which a list
// follows it, and the delivery notes the invoice was made from (RACDOB) with the
// issuer of each note (DOKUMENT:IZDAL), read through the list's related records.

#include <QString>

#include <vector>

#include "platform/ui/list.h"
#include "shell/recordlookup.h"

namespace invoices {

// The invoice's key fields in the parent list's buffer (sales type, mark, kind, number),
// for ListSortOrder::rangeFrom.
std::vector<QString> invoiceOfParent();

// The embedded list (list control 2) of the highlighted invoice's delivery notes, without
// buttons, in the settings section `procedure`; `related` must outlive the list.
platform::ui::ListDeclaration invoiceNotesList(const QString& procedure, shell::RelatedRecords& related,
                                               platform::ui::LocatorKind locator);

}  // namespace invoices
