#pragma once
// What the goods-receipt line form hands the purchase price calculation (F10) and what it
// takes back: the calculation answers its caller; nothing of it stays in a global that
// another window could read as its own.

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/core/decimal.h"
#include "platform/data/record.h"
#include "platform/ui/windowcontext.h"

namespace purchasing {

struct CalculationInputs {
    bool retail = false;                            // KalkulacijaMPpriNabavi, else KalkulacijaVPpriNabavi
    std::optional<platform::data::Record> product;  // ARTIKLI as read for this request
    std::uint16_t sifraDDV = 0;                     // the product's VAT code and rate, read for this request
    platform::Decimal stopnjaDDV;
    platform::Decimal marza;            // the line's margin
    platform::Decimal netoNabavnaCena;  // the line's net purchase price
    platform::Decimal zadnjaNabCena;    // the stock's last purchase price
};

// A confirmed calculation.
struct CalculatedPrices {
    bool retail = false;
    platform::Decimal cenaBrezDDV;
    platform::Decimal cenaZDDV;
    platform::Decimal dealerCenaBrezDDV;
    platform::Decimal dealerCenaZDDV;
    platform::Decimal marzaNaDrobno;
    platform::Decimal marzaNaDebelo;
    platform::Decimal dealerMarza;
};

using CalculationAnswer = std::function<void(std::optional<CalculatedPrices>)>;
using CalculationRunner =
    std::function<void(platform::ui::WindowContext&, const CalculationInputs&, CalculationAnswer)>;

// Runs the calculation window for `in` in the caller's context; `done` gets the prices
// when it was confirmed, nothing when it was cancelled.
void runCalculation(platform::ui::WindowContext& context, const CalculationInputs& in, CalculationAnswer done);

// For tests: a stand-in for the calculation windows (empty: the windows).
void setCalculationRunner(CalculationRunner runner);

}  // namespace purchasing
