#include "purchasing/receiptcalculation.h"

#include <utility>

namespace purchasing {

namespace {
CalculationRunner& standIn()
{
    static CalculationRunner runner;
    return runner;
}
}  // namespace

void setCalculationRunner(CalculationRunner runner)
{
    standIn() = std::move(runner);
}

void runCalculation(platform::ui::WindowContext& context, const CalculationInputs& in, CalculationAnswer done)
{
    if (standIn()) {
        standIn()(context, in, std::move(done));
        return;
    }
    if (done)
        done(std::nullopt);
}

}  // namespace purchasing
