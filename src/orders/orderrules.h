#pragma once
// The rules of supplier orders (documents of mark "L") that the order windows share and
// tests call directly: the figures of an order's lines (the list's sum, the print's
// total), the checks of an order's dates, the proposals of an order line, and the
// discount of the supplier's latest receipt of a product.

#include <cstdint>
#include <optional>
#include <span>

#include <QString>

#include "delivery/noterecords.h"
#include "platform/core/dates.h"
#include "platform/core/decimal.h"
#include "shell/documentmarks.h"

class QWidget;

namespace platform::data {
class DataContext;
class Record;
}  // namespace platform::data

namespace orders {

using platform::Decimal;
using platform::DayNumber;

// The mark of orders, and the receipts their lines look back at.
inline const QString& kOrderMark = shell::marks::kOrder;
inline const QString& kReceiptMark = shell::marks::kReceipt;
constexpr std::uint16_t kReceiptKind = shell::kinds::kReceipt;

// --- figures of the lines ------------------------------------------------------------

// One line as the figures take it (DOKPROME).
struct OrderLineFigures {
    Decimal kolicina;        // KOLICINA
    Decimal nabavnaCena;     // NABAVNACENA
    Decimal popust;          // POPUSTIRABATI, percent
    Decimal nabCenaStroski;  // NABCENASTROSKI, the line's costs

    static OrderLineFigures of(const platform::data::Record& line);
};

// The net value of a line, exact: quantity × price × (100 − discount) / 100.
Decimal netValue(const OrderLineFigures& line);
// The net price of a line as the line form and the print hold it: price × (100 −
// discount) / 100 kept to 4 places.
Decimal heldNetPrice(const Decimal& price, const Decimal& discount);
// The value of a line as the line form and the print show it: the held net price ×
// the quantity, kept to 4 places.
Decimal heldNetValue(const OrderLineFigures& line);
// The list's value of a line: its net value plus its costs, held to 2 places.
Decimal listValue(const OrderLineFigures& line);
// The list's "Skupaj :": the lines' list values summed exactly.
Decimal listTotal(std::span<const OrderLineFigures> lines);
// The print's total: the lines' held net values added one by one to a total held to 2
// places (each addition rounded).
Decimal printTotal(std::span<const OrderLineFigures> lines);

// --- the header's dates ------------------------------------------------------------------

namespace header {
inline const QString kDateTitle = QStringLiteral(" OPOZORILO");
inline const QString kDateAfterToday = QStringLiteral(" Verjetna napaka pri vnosu datuma dokumenta !");
inline const QString kDateClosed = QStringLiteral(" Za ta datum je napravljen zaključek mesečne obdelave !");
inline const QString kDeliveryDatePast = QStringLiteral(" Verjetna napaka pri vnosu datuma dobavnice !");
}  // namespace header

enum class DateFault : std::uint8_t {
    None,
    AfterToday,    // the order dated after today
    Closed,        // on or before the month-closing date
    DeliveryPast,  // the expected delivery date empty or before today
};
// The order date's check (after today first, then the closing date; a closing date of
// 0 closes nothing).
DateFault orderDateFault(DayNumber date, DayNumber today, DayNumber closedTo);
DateFault deliveryDateFault(DayNumber delivery, DayNumber today);
// The message of a fault (empty for None).
QString dateFaultText(DateFault fault);

// --- the line's checks and proposals -----------------------------------------------------

namespace line {
// The order's own text (the receipt's has no leading space); the other warnings and
// refusals of a line are the purchase lines' (shell/linewarnings.h).
// A discount above 100 % is refused: it would make the net price negative, and the
// order's transfer would then post a receipt line of negative value, which the refusal
// of a negative purchase price is there to prevent.
inline const QString kDiscountAbove100 = QStringLiteral(" Popust ne more biti večji od 100 % !");
}  // namespace line

// Net price: price × (1 − discount / 100), exact.
Decimal netPrice(const Decimal& price, const Decimal& discount);

// The purchase price proposed for a line without one: the last purchase price when it is
// not 0, else the stock's value / its quantity whatever their signs, kept to 6 places (0
// for a quantity of 0 or without a stock record). The order windows' own rule: the
// delivery notes' average cost (delivery::averageCost) is a different one.
Decimal proposedPrice(const std::optional<delivery::StockFigures>& stock);

// The stock record of `ean` in the warehouse `unit`; none when there is none. A read that
// fails otherwise is told in a box without title or icon, `failure` followed by the
// error's code and text, and counts as none.
std::optional<delivery::StockFigures> readStockTelling(platform::data::DataContext& data, std::uint16_t unit,
                                                       const QString& ean, const QString& failure, QWidget* window);

// The discount of the supplier's newest goods receipt (mark "N", kind 11) of the sales
// type in the warehouse, dated up to `today`, that holds the product; none when no such
// receipt holds it. The search goes from today back to older receipts: the proposal is
// the discount of the supplier's earlier purchases, and a search from today towards
// later dates would never reach a receipt made before today, so it would never propose
// one.
std::optional<Decimal> lastReceiptDiscount(platform::data::DataContext& data, std::uint32_t supplier,
                                           const QString& salesType, std::uint16_t warehouse, const QString& product,
                                           DayNumber today);

}  // namespace orders
