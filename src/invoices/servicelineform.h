#pragma once
// UpdateRACPROME_SAMOStoritev " AŽURIRANJE POSTAVKE RAČUNA - STORITEV ali KONČNI IZDELEK":
// the form of one line of a service invoice, which the service-invoice list calls by
// name (kServiceLineForm) in its own context with an insert, change, delete or view
// request:
//
//     invoices::ServiceLineCall{{invoice, lineNumber}}.copyInto(context.values);
//     (*shell::windowProcedure(invoices::kServiceLineForm))(context, Request::Change, done);
//
// The call (by value, taken out of the values at once) names the invoice and, for a
// change, delete or view, the line (its number is ignored on insert: the form primes
// and numbers the new line itself, in the layer's transaction, and removes it again
// when cancelled). The form reads the stored header and line by these identities; the
// line's unit, source fields and the customer's VAT status come from the header as
// stored. Without a call it answers Cancelled. The answer is Completed when a line was
// written or deleted.
//
// A line is a product of kind "S" or "O" (typed, or picked in BrowseARTIKLIStoritev,
// kServicePicker, called by name in the caller's context with the select request; its
// choice is left in the ARTIKLI buffer) or a free-text line. It writes RACPROME only:
// no stock record, no serial number.

#include <cstdint>
#include <optional>

#include <QString>
#include <QVariantMap>

#include "invoices/invoicerecords.h"
#include "platform/ui/form.h"

namespace invoices {

inline const QString kServiceLineForm = QStringLiteral("UpdateRACPROME_SAMOStoritev");
inline const QString kServicePicker = QStringLiteral("BrowseARTIKLIStoritev");

struct ServiceLineCall {
    InvoiceLineId line;  // the invoice and the line's number (0 on insert)

    void copyInto(QVariantMap& values) const;
    // Nothing when the values hold no invoice.
    static std::optional<ServiceLineCall> from(const QVariantMap& values);
    static void forget(QVariantMap& values);
};

const platform::ui::FormDeclaration& updateRACPROME_SAMOStoritevForm();

void UpdateRACPROME_SAMOStoritev(platform::ui::WindowContext& context, platform::ui::Request request,
                                 platform::ui::Continuation done);

// Installs the form under kServiceLineForm for the service-invoice list.
void installServiceLineForm();

}  // namespace invoices
