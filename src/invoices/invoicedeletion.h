#pragma once
// Undoing an invoice: deleting the whole invoice, or only the lines it got from
// delivery notes, and releasing those delivery notes for a new transfer.
//
// A delivery note counts as invoiced while its DOK:PRENOSNARACUN is 1 and a RACDOB link
// names it. Both deletions run in one transaction with the links and the notes' marks:
// the first failure rolls all of it back and is told with the step that failed; nothing
// is half deleted and no note is left marked without a link (or unmarked with one).
//
// The notes are found by what names them, never by the invoice's own warehouse: a
// line's source (RACPROME:VHODENOTA, VHODOZNAKADOKUMENTA "I", VHODVRSTAPROMETA,
// VHODSTEVILKADOKUMENTA, with the invoice's sales type), and for the whole invoice also
// its RACDOB links (note warehouse, mark, kind and number). Each note is released once,
// however its lines are ordered.
//
// Both deletions check again, inside their transaction, that the stored invoice may
// be deleted (invoicerecords.h: not closed, not fiscally confirmed, a printed one only
// when corrections are allowed): another station may have confirmed it meanwhile.
//
// A note or link that is no longer there is nothing to release: the deletion goes on
// and says so afterwards.

#include <cstdint>
#include <functional>
#include <vector>

#include <QString>

#include "invoices/invoicerecords.h"

class QWidget;

namespace platform::data {
class DataContext;
}

namespace invoices {

// One message to show once the deletion's transaction has ended.
struct DeletionMessage {
    QString title;
    QString text;
    bool failure = false;  // exclamation icon; otherwise information
};

struct DeletionResult {
    bool ok = false;
    std::int32_t deletedLines = 0;
    std::int32_t releasedNotes = 0;
    // The failure that rolled everything back (ok false), or what was not there to
    // release (ok true); in the order they happened.
    std::vector<DeletionMessage> messages;

    void show(QWidget* parent = nullptr) const;
};

class InvoiceDeletion {
public:
    // `correctionsAllowed`: the setting "Popravki" (a printed invoice may be deleted).
    InvoiceDeletion(platform::data::DataContext& data, std::uint16_t correctionsAllowed);

    // The whole invoice: its header with its lines and links (the relation layer's
    // cascade), and every note it named unmarked. `removeHeader` deletes the header
    // the caller read for change (the header form's own delete, which notices a change
    // by another station); without it the stored header is read and deleted here. It
    // runs inside this deletion's transaction and says whether it succeeded (it told
    // the user why not).
    DeletionResult deleteInvoice(const InvoiceId& id, const std::function<bool()>& removeHeader = {});

    // Only the lines that came from delivery notes (source mark "I"): each such line,
    // then per note its RACDOB link and its mark. The header and the service lines stay.
    DeletionResult deleteDeliveryLines(const InvoiceId& id);

private:
    platform::data::DataContext& data_;
    std::uint16_t correctionsAllowed_;
};

}  // namespace invoices
