/*
 * Passes a calculation request on to an installed runner or, when that is empty, to the retail or
 * wholesale window, and moves `done` into whichever is called.
 */
#include "purchasing/receiptcalculation.h"

#include <utility>

namespace purchasing {

namespace {
CalculationRunner& standIn()
{
    // Built at first use, so a runner may be set during static initialisation too.
    static CalculationRunner runner;
    return runner;
}
}  // namespace

void setCalculationRunner(CalculationRunner runner)
{
    standIn() = std::move(runner);
}

void runCalculation(platform::ui::WindowContext& context, CalculationWindow window, const PurchaseCalcRequest& request,
                    CalculationAnswer done)
{
    if (standIn())
        standIn()(context, window, request, std::move(done));
    else if (window == CalculationWindow::Retail)
        openKalkulacijaMPpriNabavi(context, request, std::move(done));
    else
        openKalkulacijaVPpriNabavi(context, request, std::move(done));
}

}  // namespace purchasing
