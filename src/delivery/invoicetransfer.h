#pragma once
// The transfer of one delivery note into an invoice: the rules and the process
// ProcesPrenosvRacune, apart from the windows (invoicetransferwindow.h).
//
// The process writes, in one transaction, the invoice header (a new invoice) or the
// prepayment and interest added to an existing header, the link of invoice and note
// (RACDOB), one invoice line (RACPROME) per note line in the order of the note's line
// numbers, and the note's marks (DOK:PRENOSNARACUN and its empty fiscal marks). The
// note is read again inside the transaction and the four refusals of the list are
// tested there again: a note transferred meanwhile by another window or station is
// not transferred twice. Any failure rolls the whole transfer back, and the result
// carries that step's message; nothing of the transfer stays written.
//
// Numbers: a new invoice's number is the data layer's autonumbering within the
// invoice's own sales type (the note's), mark "F" and kind (RACUNI:STEVILKAKLJUC),
// taken in the transaction that adds the header; the invoice's lines are numbered
// the same way after its last line (RACPROME:STEVILKAKLJUC). Nothing is looked up
// beforehand, so two stations transferring at once get consecutive numbers.
//
// Everything the process needs comes with its order (TransferOrder), by value: the
// note, the invoice's kind, the dates, the payment way, the amounts, the fiscal marks.

#include <cstdint>
#include <functional>
#include <optional>

#include <QString>

#include "delivery/noterecords.h"
#include "delivery/numbering.h"
#include "invoices/invoicerecords.h"
#include "platform/core/dates.h"
#include "platform/core/decimal.h"
#include "platform/services/messages.h"
#include "shell/documentmarks.h"

namespace platform::data {
class DataContext;
class Record;
}  // namespace platform::data

namespace delivery {

namespace transfer {
inline const QString kSettingsWindow = QStringLiteral("NastavZaPrenosvRacune");
inline const QString kPicker = QStringLiteral("BrowseRacuniPartnerja");
inline const QString kProcess = QStringLiteral("ProcesPrenosvRacune");
inline const QString kPrint = QStringLiteral("OknoIzpisRacunov");
inline const QString kButton = QStringLiteral("  PRENOS V RAČUN");
inline const QString kButtonTip = QStringLiteral("Prenos dobavnice v racun");
inline const QString& kInvoiceMark = shell::marks::kInvoice;
inline const QString kProgressText = QStringLiteral("Prenos dobavnice v račun");
// The refusals before the window.
inline const QString kRefusalTitle = QStringLiteral("OPOZORILO");
inline const QString kAlreadyTransferred = QStringLiteral(" Dobavnica je bila že prenesena v račun !");
inline const QString kOnHold =
    QStringLiteral(" Dobavnica še ne gre na račun! || Preverite oznako in po potrebi spremenite !");
inline const QString kLinked = QStringLiteral(" Dobavnica je bila že prenesena v račun št.: ");
inline const QString kNoLines = QStringLiteral(" Dobavnica je še brez postavk !");
// The invoice kind that SFVRPROM does not hold.
inline const QString kNoKind = QStringLiteral("Ni vrste prometa pri razknjiženju zaloge");
// Success.
inline const QString kDoneTitle = QStringLiteral(" OBVESTILO");
inline const QString kDoneExisting = QStringLiteral("Dobavnica je prenesena na obstoječi račun štev. ");
inline const QString kDoneNew = QStringLiteral("Dobavnica je prenesena na nov račun štev. ");
}  // namespace transfer

// Why the list refuses to transfer a note (title and text of the warning), or nothing.
struct TransferRefusal {
    QString title;
    QString text;
};

// The four tests of the list, in order, on note `id` as stored in `data` (inside the
// caller's transaction when one is open): transferred already, on hold (DOK:STATUS
// "P"), linked to an invoice (RACDOB:ENOTASTEVILKAIZDAJAKLJUC, the message names the
// invoice's number), no lines. A note that cannot be read is refused as transferred.
// Buffers and positions of the files read are left as they were.
std::optional<TransferRefusal> transferRefusal(platform::data::DataContext& data, const NoteId& id);

// The days of credit proposed for customer `partner`: the goods days of the
// customer's contract (SFPARPOG, the first found) when above 0, else the partner's own
// days (SFPARTN:DNIVALUTE) when above 0, else the firm's `firmDays`, else 8.
struct CreditDays {
    std::uint16_t days = 8;
    bool contract = false;  // they are the contract's goods days
};
CreditDays creditDays(platform::data::DataContext& data, std::uint32_t partner, std::uint16_t firmDays);

// Whether a header's fields say "the contract has goods days" (the window's hint).
bool contractHasGoodsDays(platform::data::DataContext& data, std::uint32_t partner);

enum class TransferMode : std::uint8_t { NewInvoice = 1, ExistingInvoice = 2 };

// What the process is handed, by value.
struct TransferOrder {
    NoteId note;
    TransferMode mode = TransferMode::NewInvoice;
    std::uint16_t invoiceKind = shell::kinds::kInvoice;  // RACUNI:VRSTAPROMETA
    std::int32_t existingNumber = 0;      // the picked invoice (existing invoice only)
    platform::DayNumber datumRacuna = platform::kNoDate;
    platform::DayNumber datumPlacila = platform::kNoDate;
    platform::DayNumber datumStoritve = platform::kNoDate;
    QString nacinPlacila = QStringLiteral("B");
    platform::Decimal predplacilo;
    platform::Decimal zamudneObresti;
    FiscalMarks marks;                    // Stevilcenje, Prostor, Naprava
    // The warehouse of a new invoice and of its lines (the bulk transfer's main
    // warehouse); 0: the note's.
    std::uint16_t invoiceUnit = 0;
    platform::ClockValue now = platform::kNoTime;  // the header's time of issue; 0: the clock's

    // The invoice: the note's sales type, "F", the kind, the number (0 for a new one).
    invoices::InvoiceId invoice() const;
};

// Whether an existing invoice may take a note: the order's customer's, of the invoice's
// sales type, mark and kind, not confirmed (no EOR) and not dated on or before its
// warehouse's closed-to date. `header` is the invoice as stored. Nothing when it may.
std::optional<TransferRefusal> existingInvoiceRefusal(platform::data::DataContext& data,
                                                      const platform::data::Record& header,
                                                      const invoices::InvoiceId& wanted, std::uint32_t customer);

struct TransferResult {
    enum class Outcome : std::uint8_t {
        Transferred,
        Refused,    // a test refused (the note, the kind, the picked invoice): nothing written
        Failed,     // a write or read failed: everything rolled back
        Cancelled,  // the progress window's "Prekliči": everything rolled back
    };
    Outcome outcome = Outcome::Failed;
    invoices::InvoiceId invoice;  // the invoice written, its number taken
    std::uint16_t unit = 0;       // RACUNI:ENOTA of a new invoice (the note's warehouse)
    int lines = 0;                // invoice lines written
    // The message of a refusal or failure (shown by the caller once the transaction has
    // ended); empty for Transferred and Cancelled.
    QString title;
    QString text;
    QString button;
    platform::MessageIcon icon = platform::MessageIcon::Warning;

    // The store itself failed (the files could not be opened, the transaction could not
    // begin or end): later transfers would fail the same way.
    bool storeFailed = false;

    bool ok() const { return outcome == Outcome::Transferred; }
    // Shows the message of a refusal or failure (nothing otherwise).
    void show(QWidget* parent = nullptr) const;
    // " OBVESTILO" of a transfer.
    QString successText(TransferMode mode) const;
};

// Called after each line with the lines done and the lines of the note; false stops the
// transfer (cancelled, rolled back).
using TransferProgress = std::function<bool(int done, int total)>;

// ProcesPrenosvRacune: the transfer of `order` in `data`, one transaction. No message is
// shown: the result carries it.
TransferResult transferNote(platform::data::DataContext& data, const TransferOrder& order,
                            const TransferProgress& progress = {});

}  // namespace delivery
