/*
 * Judges a purchase line's quantity, prices and discount, and shows the doubtful ones as messages.
 * The rules are pure functions of decimals; warnPrices and warnQuantity add the form, its window
 * and the family's icons. The margin is worked out first by newMargin and then passed in, so the
 * warnings judge the same figure the caller holds.
 */
#include "shell/linewarnings.h"

#include <QApplication>

namespace shell {

using platform::Decimal;

namespace {
const Decimal kHundred(100);
}  // namespace

bool quantityDoubtful(const Decimal& quantity, const Decimal& stock)
{
    // With a stock of 2, a quantity of 200 passes and 201 is doubtful; a stock of 0 or below never
    // raises the warning.
    return stock > Decimal() && quantity > stock * kHundred;
}

bool priceRefused(const Decimal& price)
{
    return price < Decimal();
}

bool discountRefused(const Decimal& discount)
{
    // Exactly 100 is accepted, giving a net price of 0.
    return discount > kHundred;
}

std::optional<Decimal> newMargin(const Decimal& salePrice, const Decimal& net, MarginFigure figure)
{
    // Keeps the division below from a zero net price; a negative one gives no margin either.
    if (!(net > Decimal()))
        return std::nullopt;
    if (figure == MarginFigure::Exact)
        return salePrice * kHundred / net - kHundred;
    const auto ratio = Decimal::divide(salePrice * kHundred, net, 10);
    if (!ratio)
        return std::nullopt;
    // A sale price of 100 over a net 30 gives 333.3333333333, then 233.33 after the subtraction
    // and rounding.
    return (*ratio - kHundred).rounded(2);
}

bool marginDoubtful(const std::optional<Decimal>& margin, const Decimal& limit)
{
    // A limit of 0 turns the check off, and a missing margin is never doubtful.
    return margin && limit > Decimal() && *margin > limit;
}

bool netAboveSale(const Decimal& net, const Decimal& salePrice)
{
    return net > salePrice;
}

std::vector<PriceWarning> priceWarnings(const std::optional<Decimal>& margin, const Decimal& net,
                                        const Decimal& salePrice, const Decimal& limit)
{
    std::vector<PriceWarning> out;
    if (marginDoubtful(margin, limit))
        out.push_back(PriceWarning::MarginHigh);
    // A margin from these same prices cannot raise both warnings: net 120 over sale 90 gives -25,
    // below any limit in force.
    if (netAboveSale(net, salePrice))
        out.push_back(PriceWarning::NetOverSale);
    return out;
}

QString warningText(PriceWarning warning)
{
    return warning == PriceWarning::MarginHigh ? linewarning::kMarginHigh : linewarning::kNetOverSale;
}

void warnPrices(platform::ui::FormController& form, const std::optional<Decimal>& margin, const Decimal& net,
                const Decimal& salePrice, const Decimal& limit, const LineWarningLook& look)
{
    if (form.acceptingAll())
        return;
    for (const PriceWarning w : priceWarnings(margin, net, salePrice, limit)) {
        QApplication::beep();
        platform::showMessage(linewarning::kTitle, warningText(w),
                              w == PriceWarning::MarginHigh ? look.marginHigh : look.netOverSale, look.buttons, 1,
                              form.context().window);
    }
}

bool warnQuantity(platform::ui::FormController& form, const Decimal& quantity, const Decimal& stock,
                  const LineWarningLook& look)
{
    // Unlike warnPrices, this does not look at acceptingAll, so it can also show while OK checks
    // every field.
    if (!quantityDoubtful(quantity, stock))
        return false;
    platform::showMessage(linewarning::kGentleTitle, linewarning::kLargeQuantity, look.quantity, look.buttons, 1,
                          form.context().window);
    return true;
}

}  // namespace shell
