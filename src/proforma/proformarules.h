#pragma once
// Pro-forma invoices, offers and advance invoices: documents of mark "P" in DOKUMENT and
// DOKPROME, the pro-formas and offers under the kind "SifraPrometaPredracuni" (71), the
// advance invoices under the kind "VrstaPromeAracunVP" (72). They never change stock. Here the rules their windows
// share, as plain functions the tests call directly:
//
// - a line's prices as the line form works them out (invoices::lineFormAmounts: the
//   net prices, the value with VAT and the margin, each to 4 places, the margin to 2),
//   a discount above 100 % refused, the proposed purchase price from the stock record;
// - the re-pricing of a pro-forma's lines after its total discount changed: one
//   transaction, the pro-forma read again inside it, each line's price with VAT worked
//   out again to 2 places, lines already carried into another document left as they are, a
//   line whose discount would come to more than 100 % refused by name, and a failure
//   leaving every line as it was;
// - a header's new date carried into its lines inside the transaction that writes the
//   header (a line that cannot take it is named and nothing stays written);
// - the lists' count and totals: each line's value without VAT and with it kept as the
//   list keeps it (invoices::listLineValues), then summed;
// - the proposal an advance invoice is made from a pro-forma with.

#include <cstdint>
#include <functional>
#include <optional>

#include <QString>

#include "delivery/notediscount.h"
#include "delivery/noterecords.h"
#include "invoices/amounts.h"
#include "platform/core/dates.h"
#include "platform/core/decimal.h"
#include "platform/data/record.h"
#include "shell/discountchoice.h"
#include "shell/documentmarks.h"
#include "shell/headerlinedates.h"

namespace platform::data {
class DataContext;
class FileAccess;
}  // namespace platform::data
namespace platform::ui {
class WindowContext;
}

namespace proforma {

using platform::Decimal;
// A pro-forma or advance invoice: the five leading fields of DOK:ENOTASTEVILKAKLJUC.
using DocumentId = delivery::NoteId;

inline const QString& kMark = shell::marks::kProforma;
inline constexpr std::uint16_t kProformaKind = shell::kinds::kProforma;       // default of "SifraPrometaPredracuni"
inline constexpr std::uint16_t kAdvanceKind = shell::kinds::kAdvanceInvoice;  // default of "VrstaPromeAracunVP"

// The advance invoices' kind: the setting "VrstaPromeAracunVP" as read at start-up
// (kAdvanceKind while it holds none).
std::uint16_t advanceKind();

// --- lines ------------------------------------------------------------------------------

// A line carried into a delivery note or an advance invoice
// (DOKPROME:PRENOSNADRUGDOKUMENT 1): its form refuses it and nothing rewrites it.
bool isCarried(const platform::data::Record& line);

// A product's whole name as the checks and prints show it: the short name and the
// second part (ARTIKLI:KRATEKNAZIV, ARTIKLI:DRUGIDELNAZIVA), each without its trailing
// blanks, one blank between.
QString productName(const platform::data::Record& product);

inline const QString kCarriedTitle = QStringLiteral(" OPOZORILO");
inline const QString kCarriedText =
    QStringLiteral(" Predračun je že prenešen na drug dokument.|Spreminjanje ni dovoljeno!");

// The line's prices: net unit price (1 − discount / 100) × price, price with VAT from
// it, value with VAT, each to 4 places; the margin against `lastPurchasePrice` to 2
// places, 0 while that is 0 (the form then shows it blank).
invoices::LineFormAmounts linePrices(const platform::data::Record& line, const Decimal& lastPurchasePrice);

// A line's discount may be at most 100 %: a larger one gives a negative net price, and
// so a line of negative value that the pro-forma, its delivery note and its advance
// invoice would carry on.
bool discountAllowed(const Decimal& discount);
inline const QString kDiscountTitle = QStringLiteral(" OPOZORILO");
inline const QString kDiscountText = QStringLiteral(" Popust ne more biti večji od 100 % !");

// The purchase price a line without one is proposed from its product's stock record in
// the line's warehouse: the stock's value / its quantity to 6 places, whatever their
// signs; 0 for a quantity of 0 and without a stock record.
Decimal proposedCost(const std::optional<delivery::StockFigures>& stock);

// --- the total discount ------------------------------------------------------------------

// Whether the lines are re-priced after a header form: only after a saved insert or
// change whose stored total discount differs from the one the form opened with.
bool discountChanged(bool saved, const Decimal& before, const Decimal& now);

// The price with VAT a re-priced line takes (PRODAJNACENAZDDV): the net unit price
// q = price × (1 − discount / 100) kept to 2 places, then q + q × rate / 100 to 2
// places (the line form keeps 4 places).
Decimal repricedGrossPrice(const Decimal& price, const Decimal& discount, const Decimal& rate);

// Re-prices the lines of `id` to total discount `total` combined by `how`, in one
// transaction (see the head of this file). RepricingResult::lines counts the lines
// written; carried lines are not counted.
//
// A line carried into a delivery note or an advance invoice keeps its discount and
// price: they already stand on that document, which nothing here changes. A combined
// discount above 100 % is refused for the whole pro-forma rather than written: it gives
// a negative price, and a line's own form refuses such a discount too.
delivery::RepricingResult repriceLines(platform::data::DataContext& data, const DocumentId& id, const Decimal& total,
                                       shell::DiscountCombination how);

// After the header form saved `id` (`saved`) having found total discount `before`:
// when the stored total differs and the pro-forma has lines that may change,
// IzborNacinPopust asks how the total applies and the lines are re-priced (a refusal
// or failure shown). `done` gets whether lines were re-priced.
void repriceAfterHeaderForm(platform::ui::WindowContext& context, const DocumentId& id, bool saved,
                            const Decimal& before, std::function<void(bool repriced)> done);

// --- the date of the lines ---------------------------------------------------------------

// Every line of `id` takes `date`; the caller holds the transaction that writes the
// header. The first line that fails is returned (the caller rolls back), named by the
// line as read; the lines' buffer and position are kept.
inline const QString& kDateCarryTitle = shell::headerform::kLineDateTitle;
std::optional<shell::LineDateFailure> carryDateToLines(platform::data::FileAccess& lines, const DocumentId& id,
                                                       platform::DayNumber date);

// --- totals --------------------------------------------------------------------------------

// How a list keeps each line's values before it sums them: the menu's pro-forma list
// and the advance list to 2 places (the value with VAT from the 2-place value without);
// the toolbar's pro-forma list to 4 places with the VAT amount to 2.
invoices::ListRounding listRounding(bool toolbarList);

// The count and totals under a list's lines: the sums of the line values as the list
// keeps them ("Skupaj :" and "z  DDV:" show them to 2 places).
struct Totals {
    int lines = 0;
    Decimal net;    // "Skupaj :"
    Decimal gross;  // "z  DDV:"
    friend bool operator==(const Totals&, const Totals&) = default;
};
Totals totalsOf(std::span<const invoices::AmountLine> lines, invoices::ListRounding rounding);
// The lines of `id` read from `data` (the DOKPROME buffer and position kept).
Totals storedTotals(platform::data::DataContext& data, const DocumentId& id, invoices::ListRounding rounding);

// --- the advance proposal ---------------------------------------------------------------------

// What an advance invoice made from a pro-forma is proposed with: the prepayment date
// and amount of the header, the list's total with VAT to 2 places, the pro-forma's
// effective VAT rate (from the list's two sums as they are kept) and
// its class ("V" when it is within half a point of the higher rate, else "N"; "N" for
// a pro-forma whose total without VAT is 0).
struct AdvanceProposal {
    platform::DayNumber datum = platform::kNoDate;  // DOK:STEVILKADN
    Decimal predplacilo;                            // DOK:TECAJVALUTE
    Decimal znesek;                                 // the total with VAT
    Decimal stopnja;                                // effective VAT rate, 2 places
    QString stopnjaAvansa;                          // "V" or "N"
};
AdvanceProposal advanceProposal(const platform::data::Record& header, const Totals& totals, const Decimal& higherRate);

}  // namespace proforma
