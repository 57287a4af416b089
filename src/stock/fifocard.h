#pragma once
// The FIFO stock card of a warehouse: every product's stock valued first in, first out.
//
// Per product, in the order of DOKPROME:ARTIKELDATUM (date, kind, the order added), each
// line moves stock by its quantity under its stock sign. An increase on a purchasing
// document (mark 'N') is a layer at its date and net price (the price it was posted at,
// 4 places). Every decrease, on either side, is written off the layers oldest first,
// whatever the dates: a write-off row per issue and layer, with the layer's date and
// price. What no layer covers is a shortfall row of its own (status 3: the date,
// the rest as a negative remaining quantity, price and value 0). An increase on an issue
// document (a cancelling note) undoes the product's newest write-offs, shortfalls
// included, and what is left of it is a layer at the line's stored cost. So what is left
// of a product is the stock its lines add up to.
//
// The layers' walk keeps a cursor on the first layer that still holds stock: a used-up
// layer is not visited again, so a product costs one pass over its lines.
//
// ProcesFIFO fills the run's own FifoTmp: the layers (status 0 still holding stock, 1
// used up), their write-offs (status 2) and the shortfalls (3). Every value is the
// quantity times the price, rounded to 2 places.

#include <cstdint>
#include <vector>

#include <QString>

#include "platform/core/dates.h"
#include "platform/core/decimal.h"
#include "platform/report/reportrun.h"
#include "shell/handover.h"

namespace stock {

inline const QString kProcesFIFO = QStringLiteral("ProcesFIFO");

namespace fifokey {
inline const QString& Enota = shell::handover::Enota;
inline const QString& VrstaProdaje = shell::handover::VrstaProdaje;
}  // namespace fifokey

enum FifoStatus : std::uint8_t { kLayerHolding = 0, kLayerUsedUp = 1, kWriteOff = 2, kShortfall = 3 };

// One line of a product as the card takes it.
struct FifoLine {
    platform::DayNumber date = 0;
    platform::Decimal change;  // the quantity under its stock sign: > 0 in, < 0 out
    platform::Decimal price;   // net purchase price (receipts) or stored cost (issues), 4 places
    bool purchasing = false;   // mark 'N'
};

// One row of the card, as FifoTmp holds it.
struct FifoRow {
    platform::DayNumber datum = 0;
    platform::Decimal cenaPrejem;
    platform::Decimal kolicinaPrejem;
    platform::Decimal kolicinaIzdaja;
    platform::Decimal zaloga;
    platform::Decimal vrednostZaloge;
    std::uint8_t status = kLayerHolding;
};

// The card of one product from its lines in their order: its layers in the order
// they were made, then the write-offs and shortfalls in the order of the issues.
std::vector<FifoRow> fifoCardOf(const std::vector<FifoLine>& lines);

// Whether the card's sales type takes a line: a retail or wholesale warehouse its own
// type's lines, any other every line of the warehouse.
bool fifoTakesSalesType(const QString& warehouseType, const QString& lineType);

// Fills the run's FifoTmp for the warehouse and sales type in its values (fifokey);
// ends with the count of products whose issues found no stock, when there are any.
// A cancel ends it as cancelled, with FifoTmp emptied.
platform::report::ProcessProcedure procesFIFO();

}  // namespace stock
