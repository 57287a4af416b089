/*
 * Works out margins, prices without VAT and prices with VAT from one another. The free functions
 * hold the formulas; PriceCalc applies them to a PriceRow after one of its values was entered, and
 * ProductPrices applies the VAT ones to a product's wholesale and retail pairs. The entered value
 * is taken as given and the values depending on it are overwritten, so the order of the steps
 * decides which rounded value the next one reads. The rate itself can be looked up by its VAT
 * code.
 */
#include "products/pricecalc.h"

#include "platform/data/fileaccess.h"

namespace products {

namespace {

const Decimal kHundred(100);

}  // namespace

// A rate of 22 gives 1.22; a rate of 0 gives 1, which leaves a price as it is.
Decimal vatFactor(const Decimal& rate)
{
    return rate / kHundred + Decimal(1);
}

Decimal priceWithVat(const Decimal& net, const Decimal& rate, int places)
{
    // Rounded once, after the multiplication: 10.5555 at 22 % is 12.87771, stored with 4 places as
    // 12.8777.
    return (vatFactor(rate) * net).rounded(places);
}

Decimal priceWithoutVat(const Decimal& gross, const Decimal& rate, int places)
{
    // f is never 0 for a rate the code lists hold; a rate of -100 would leave the
    // price at 0 as the runtime's division by zero did.
    return Decimal::divide(gross, vatFactor(rate), places).value_or(Decimal());
}

Decimal discountedPrice(const Decimal& purchase, const Decimal& discount)
{
    return purchase * (Decimal(1) - discount / kHundred);
}

std::optional<Decimal> marginOver(const Decimal& net, const Decimal& purchase)
{
    // Also keeps a zero divisor from the division below, whose result is dereferenced without a
    // test. With N 125 and P 100 the margin is 12500 ÷ 100 − 100 = 25.
    if (purchase <= Decimal())
        return std::nullopt;
    // N × 100 ÷ P − 100: one division, so that the quotient's own rounding does not
    // reach the margin's places.
    return (*Decimal::divide(net * kHundred, purchase, Decimal::kDivisionScale) - kHundred).rounded(kMarginPlaces);
}

// --- PriceCalc -----------------------------------------------------------------------

void PriceCalc::takeMargin(PriceRow& row) const
{
    // The discount comes off before the comparison: purchase 100, discount 20 and net 100 give 100
    // over 80, a margin of 25.
    if (const auto m = marginOver(row.net, discountedPrice(row.purchase, row.discount)))
        row.margin = *m;
}

bool PriceCalc::purchaseLeft(PriceRow& row) const
{
    // The guard looks at the price before the discount. With a discount of 100 it still passes,
    // the margin keeps its value and the answer is true.
    if (row.purchase <= Decimal())
        return false;
    takeMargin(row);
    return true;
}

bool PriceCalc::marginLeft(PriceRow& row) const
{
    if (row.margin <= Decimal())
        return false;
    // Net is rounded first and gross is taken from the rounded net, so the stored pair agrees.
    // Purchase 80, margin 25 and rate 22 give net 100 and gross 122.
    row.net = ((row.margin / kHundred + Decimal(1)) * discountedPrice(row.purchase, row.discount)).rounded(places_);
    row.gross = priceWithVat(row.net, row.rate, places_);
    return true;
}

bool PriceCalc::netLeft(PriceRow& row) const
{
    if (row.net <= Decimal())
        return false;
    takeMargin(row);
    row.gross = priceWithVat(row.net, row.rate, places_);
    return true;
}

bool PriceCalc::grossLeft(PriceRow& row) const
{
    if (row.gross <= Decimal())
        return false;
    // Net has to come first because takeMargin reads it. The entered gross is not recalculated
    // from the rounded net.
    row.net = priceWithoutVat(row.gross, row.rate, places_);
    takeMargin(row);
    return true;
}

// --- ProductPrices ---------------------------------------------------------------------

void ProductPrices::fillEmptyRetail()
{
    // Only the price without VAT decides whether the pair is empty. The callers complete the
    // wholesale pair first, so both halves copied here belong together.
    if (!mpCenaBrezDdv.isZero())
        return;
    mpCenaBrezDdv = cenaBrezDdv;
    mpCena = cenaZDdv;
}

void ProductPrices::wholesaleNetLeft(const Decimal& rate)
{
    cenaZDdv = priceWithVat(cenaBrezDdv, rate, kProductPricePlaces);
    fillEmptyRetail();
}

void ProductPrices::wholesaleGrossLeft(const Decimal& rate)
{
    cenaBrezDdv = priceWithoutVat(cenaZDdv, rate, kProductPricePlaces);
    fillEmptyRetail();
}

void ProductPrices::retailNetLeft(const Decimal& rate)
{
    mpCena = priceWithVat(mpCenaBrezDdv, rate, kProductPricePlaces);
}

void ProductPrices::retailGrossLeft(const Decimal& rate)
{
    mpCenaBrezDdv = priceWithoutVat(mpCena, rate, kProductPricePlaces);
}

void ProductPrices::rateChanged(const Decimal& rate)
{
    // An empty retail pair needs no filling here: 0 stays 0 at the new rate.
    cenaZDdv = priceWithVat(cenaBrezDdv, rate, kProductPricePlaces);
    mpCena = priceWithVat(mpCenaBrezDdv, rate, kProductPricePlaces);
}

// --- the VAT rate of a code -------------------------------------------------------------

std::optional<Decimal> fetchVatRate(platform::data::FileAccess& sfddv, std::uint16_t code)
{
    // The buffer doubles as the search key, so it is emptied before the code is put in and the
    // fetch reads the key from it.
    sfddv.record().clear();
    sfddv.record().setInteger(u"SIFRADDV", code);
    if (sfddv.fetch(u"SFDDV:SIFRADDVKLJUC", platform::data::Report::Quiet) != platform::data::Status::Ok) {
        sfddv.record().clear();
        return std::nullopt;
    }
    return sfddv.record().decimal(u"STOPNJADDV");
}

}  // namespace products
