#pragma once
// The purchase price calculation as the goods-receipt line form calls it (F10): the
// retail or the wholesale window (purchasecalc.h) with the line's request, answering
// that caller alone. Tests may put a stand-in in its place.

#include <cstdint>
#include <functional>

#include "purchasing/purchasecalc.h"

namespace platform::ui {
class WindowContext;
}

namespace purchasing {

// KalkulacijaMPpriNabavi for a retail warehouse, KalkulacijaVPpriNabavi for a wholesale one.
enum class CalculationWindow : std::uint8_t { Retail, Wholesale };

using CalculationAnswer = std::function<void(const PurchaseCalcAnswer&)>;
using CalculationRunner =
    std::function<void(platform::ui::WindowContext&, CalculationWindow, const PurchaseCalcRequest&, CalculationAnswer)>;

// Opens the calculation window in the caller's context; `done` gets its answer.
void runCalculation(platform::ui::WindowContext& context, CalculationWindow window, const PurchaseCalcRequest& request,
                    CalculationAnswer done);

// For tests: a stand-in for the calculation windows (empty: the windows).
void setCalculationRunner(CalculationRunner runner);

}  // namespace purchasing
