#pragma once
// Goods-receipt headers (DOKUMENT of mark "N") as the receipt lists and the header form
// see them: the kinds a receipt list is opened on, the removal of a header without
// lines, the check of a supplier's delivery note booked before, the count and totals
// of a receipt's lines, and the carry of a changed date to the lines.
//
// Each is a plain function over the data; the windows show what it answers. What must
// hold against other stations (no line added meanwhile, no line left with the old date)
// is checked and written in one transaction.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <QString>

#include "invoices/amounts.h"
#include "platform/core/dates.h"
#include "platform/data/fileerrors.h"
#include "shell/documentmarks.h"
#include "shell/headerlinedates.h"
#include "stock/stockposting.h"

namespace platform::data {
class DataContext;
class Record;
}  // namespace platform::data
namespace shell {
struct DocumentContext;
}

namespace purchasing {

namespace receipts {
inline const QString& kMark = shell::marks::kReceipt;
inline const QString kWarningTitle = QStringLiteral(" OPOZORILO");
}  // namespace receipts

// The receipt a header or line names (its five identity fields).
stock::DocumentId receiptOf(const platform::data::Record& headerOrLine);
void setReceiptInto(platform::data::Record& headerOrLine, const stock::DocumentId& receipt);
// The receipt `number` of a list's context.
stock::DocumentId receiptIn(const shell::DocumentContext& list, std::int32_t number);

// The kinds a receipt list opens on: stock sign "+" and kind 11, 12, 14, 16, 17, 18 or 19.
bool receiptKindAccepted(const QString& sign, std::uint16_t kind);
// The selection window's check on the way to the warehouse: the same, but kind 12 passes
// only at "NAPREJ".
bool receiptKindAcceptedAtWarehouse(const QString& sign, std::uint16_t kind);

// --- removing a header ------------------------------------------------------------------

enum class HeaderRemoval : std::uint8_t {
    Removed,   // the header was deleted
    HasLines,  // the receipt has a line: nothing deleted
    Missing,   // no such header (deleted meanwhile)
    Failed,    // the read or the delete failed: nothing deleted (error)
};
struct HeaderRemovalResult {
    HeaderRemoval outcome = HeaderRemoval::Failed;
    platform::data::FileError error;
};
// Looks for a line of `receipt` and deletes its header when it has none, in one
// transaction: a line another station adds meanwhile waits for it or is seen by it.
// Only the header is deleted (it has no lines, so no stock, serial numbers or buy-back
// records). Uses the aliases ADOKUMENT and ADOKPROME: the callers' buffers stay.
HeaderRemovalResult removeLinelessHeader(platform::data::DataContext& data, const stock::DocumentId& receipt);
// Whether `receipt` has any line now.
bool hasLines(platform::data::DataContext& data, const stock::DocumentId& receipt);

// --- a delivery note booked before ------------------------------------------------------

struct BookedDeliveryNote {
    stock::DocumentId receipt;
    platform::DayNumber date = platform::kNoDate;  // DOK:DATUMDOKUMENTA
    std::uint32_t partner = 0;
};
// The newest header of the list's context (sales type, warehouse, mark, kind), read
// from the highest number down, other than `exceptNumber`, whose delivery-note mark is
// `mark` (all 20 characters, as typed) and whose date lies in the year of `date`.
std::optional<BookedDeliveryNote> findBookedDeliveryNote(platform::data::DataContext& data,
                                                         const shell::DocumentContext& list, const QString& mark,
                                                         platform::DayNumber date, std::int32_t exceptNumber);
// The question about it for a new receipt of `partner` (same or another partner).
QString bookedDeliveryNoteQuestion(const BookedDeliveryNote& booked, std::uint32_t partner);

// --- count and totals -------------------------------------------------------------------

// How the sums under a list's lines are rounded: each line's values to 2 places before
// they are summed, or the exact line values summed and each sum rounded once.
enum class SumRounding : std::uint8_t { EachLine, Once };

// The VAT rate of a line's value with VAT: the rate stored on the line, or the rate its
// VAT code (DOKPROME:SIFRADDV) has in SFDDV now (0 for a code SFDDV does not hold).
enum class LineRate : std::uint8_t { Stored, OfCode };

// The amounts of every line of `receipt` under `header` (its discounts and costs), each
// line at the rate `rate` says, the sums rounded as `rounding` says. Reads ADOKPROME
// (and SFDDV for LineRate::OfCode).
invoices::PurchaseAmounts receiptAmounts(platform::data::DataContext& data, const stock::DocumentId& receipt,
                                         const invoices::PurchaseHeader& header,
                                         SumRounding rounding = SumRounding::EachLine,
                                         LineRate rate = LineRate::Stored);
// The amounts of `lines` under `header`, the sums of the exact line values each rounded
// once to 2 places, and the total worked out from them.
invoices::PurchaseAmounts exactlySummedAmounts(std::span<const invoices::PurchaseLine> lines,
                                               const invoices::PurchaseHeader& header);

// --- the date carried to the lines ------------------------------------------------------

// Writes `date` into every line of `receipt` (ADOKPROME, opened for the call), inside
// the caller's transaction; stops at the first line that cannot take it (the caller
// rolls back), naming its product and name without trailing blanks.
std::optional<shell::LineDateFailure> carryDateToLines(platform::data::DataContext& data,
                                                       const stock::DocumentId& receipt, platform::DayNumber date);

}  // namespace purchasing
