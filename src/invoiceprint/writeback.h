#pragma once
// The write-back of a print into the invoice: the date of print, the payment way
// chosen for the print, the fiscal numbering fields that are still empty and the
// copy number, and nothing else.
//
// The invoice is read afresh by its identity (RACUNI:STEVILKAKLJUC) inside the
// transaction that writes it (BEGIN IMMEDIATE), so what another station changed in the
// meantime (a due date, the fiscal marks) is read and kept: only these fields are set
// on the record as it stands. A fiscally confirmed invoice keeps its payment way.

#include <cstdint>

#include <QString>

#include "invoices/invoicerecords.h"
#include "platform/core/dates.h"

namespace platform::data {
class DataContext;
}

namespace invoiceprint {

struct WriteBack {
    invoices::InvoiceId invoice;
    QString paymentWay;               // the window's choice; empty: unchanged
    std::uint16_t copyNumber = 0;     // RACUNI:STEVKOPIJA
    QString stevilcenje, prostor, naprava;  // for empty fiscal numbering fields
    platform::DayNumber today = platform::kNoDate;
    // The start of the message for an invoice that cannot be read.
    QString readErrorText = QStringLiteral(" Napaka pri branju računa ");
};

enum class WriteBackResult : std::uint8_t { Written, NotFound, Failed };

// Writes the print back; a missing invoice or a failed write is shown with the
// print's messages (title " OPOZORILO") and leaves the invoice as it was.
WriteBackResult writeBack(platform::data::DataContext& data, const WriteBack& print);

}  // namespace invoiceprint
