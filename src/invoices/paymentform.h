#pragma once
// UpdatePLRACFIN "AŽURIRANJE PLAČIL": the form of one payment of an invoice (PLRACFIN),
// tab " PLAČILO". The payments list calls it in its own context with the insert or
// change request (the delete request deletes after the confirmation, without the
// window), and hands it the highlighted invoice by value (PaymentFormCall in the
// context's values, taken out at once): a new payment takes the invoice's identity,
// unit and payment way, today's dates, representative 1 and the invoice's value as
// both the payment and the invoice amount; every opening sets the invoice amount to
// the value handed over again. "Rok plačila:" shows the invoice's due date.
//
// "V REDU" checks the required fields ("Vrsta prometa", "Skladišče", "Številka
// računa", "Datum plačila računa" and "Znesek plačila": a payment of 0 would become
// the last payment and hide the days late), a payment date after today (" Nepravilen
// datum !", also when the date is left), and then, in the transaction that writes the
// payment, reads the invoice again: a payment is written only on an invoice that
// exists, and takes that invoice's unit. Negative amounts are refunds; an amount above
// the open part is accepted (the invoice is then overpaid).

#include <optional>

#include <QString>
#include <QVariantMap>

#include "invoices/invoicerecords.h"
#include "platform/core/dates.h"
#include "platform/core/decimal.h"
#include "platform/ui/form.h"

namespace invoices {

inline const QString kPaymentForm = QStringLiteral("UpdatePLRACFIN");
inline const QString kNoInvoiceText = QStringLiteral(" Račun, na katerega se nanaša plačilo, ne obstaja !");
inline const QString kWrongDateText = QStringLiteral(" Nepravilen datum !");
inline const QString kNoRepresentativesText = QStringLiteral("Šifrant referentov je prazen !");

// The invoice a payment belongs to, by value.
struct PaymentFormCall {
    InvoiceId invoice;
    std::uint16_t enota = 0;         // RACUNI:ENOTA
    platform::Decimal value;         // the invoice's value (its printed total)
    platform::DayNumber due = 0;     // RACUNI:DATUMVALUTE
    QString way;                     // RACUNI:NACINPLACILA

    void copyInto(QVariantMap& values) const;
    static std::optional<PaymentFormCall> from(const QVariantMap& values);
    static void forget(QVariantMap& values);
};

// The declaration for a change of a payment of invoice `number` (its title names it),
// or for a new one (number empty).
const platform::ui::FormDeclaration& updatePLRACFINForm(std::optional<std::int32_t> number = std::nullopt);

void UpdatePLRACFIN(platform::ui::WindowContext& context, platform::ui::Request request,
                    platform::ui::Continuation done);

}  // namespace invoices
