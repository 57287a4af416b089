#pragma once
// UpdateRACUNI_SAMOStoritev " PODATKI RAČUNA - STORITVE": the header form of a service
// invoice, which the service-invoice list calls by name (kServiceHeaderForm) in its own
// context with an insert, change, delete or view request:
//
//     invoices::HeaderFormCall{invoice, unit}.copyInto(context.values);
//     (*shell::windowProcedure(invoices::kServiceHeaderForm))(context, Request::Insert, done);
//
// The call is invoices::HeaderFormCall, by value, taken out of the values at once:
// - insert: the list's sales type, mark and kind in `invoice` (its number is ignored)
//   and the list's warehouse in `enota`; the form primes the new header itself
//   (primeInvoiceHeader: the number is the data layer's, taken in the transaction that
//   adds the header) and removes it again when the form is cancelled;
// - change, delete, view: the highlighted invoice and its unit; the form reads the
//   stored header by that identity, never from a buffer the caller left.
// Without a call the form answers Cancelled and changes nothing.
//
// The answer is Completed when a header was written or deleted. After a completed
// insert or change the written invoice is in the values (ServiceHeaderAnswer), for the
// list to stand on it; the list takes it out.

#include <cstdint>
#include <optional>

#include <QString>
#include <QVariantMap>

#include "invoices/invoicerecords.h"
#include "platform/ui/form.h"

namespace invoices {

inline const QString kServiceHeaderForm = QStringLiteral("UpdateRACUNI_SAMOStoritev");

// The invoice the header form wrote, handed back in the caller's values.
struct ServiceHeaderAnswer {
    InvoiceId invoice;

    void copyInto(QVariantMap& values) const;
    // Takes it out of the values (nothing when the form wrote none).
    static std::optional<ServiceHeaderAnswer> take(QVariantMap& values);
};

const platform::ui::FormDeclaration& updateRACUNI_SAMOStoritevForm();

void UpdateRACUNI_SAMOStoritev(platform::ui::WindowContext& context, platform::ui::Request request,
                               platform::ui::Continuation done);

// Installs the form under kServiceHeaderForm for the service-invoice list.
void installServiceHeaderForm();

}  // namespace invoices
