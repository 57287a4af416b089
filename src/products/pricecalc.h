#pragma once
// The price arithmetic of the product catalogue and of the purchase price
// calculations: margins, prices without and with VAT, and the product's two price
// pairs kept in step with its VAT rate.
//
// Every step stores its result with the places of the variable it goes into
// (margins 2, the calculators' prices 4, the product's prices 6), rounded half away
// from zero, before the next step reads it. Rates, margins and discounts are
// percentages.
//
// A margin is the price without VAT over the (discounted) purchase price. When that
// purchase price is not above 0 the margin cannot be worked out: it keeps the value
// it had, and the other steps of the row still run.

#include <cstdint>
#include <optional>

#include "platform/core/decimal.h"

namespace platform::data {
class FileAccess;
}

namespace products {

using platform::Decimal;

// Places of the values the calculations store.
inline constexpr int kMarginPlaces = 2;
inline constexpr int kCalculatorPricePlaces = 4;  // GLO:CENABREZDDV, GLO:CENAZDDV, GLO:NETONABAVNACENA
inline constexpr int kProductPricePlaces = 6;     // ARTIKLI:CENABREZDDV and the other three

// f = r ÷ 100 + 1: what a price without VAT is multiplied by to carry VAT at rate r.
Decimal vatFactor(const Decimal& rate);
// The price with VAT of a price without VAT, stored with `places`.
Decimal priceWithVat(const Decimal& net, const Decimal& rate, int places);
// The price without VAT of a price with VAT, stored with `places`.
Decimal priceWithoutVat(const Decimal& gross, const Decimal& rate, int places);
// The purchase price less the discount: P × (1 − d ÷ 100), exact.
Decimal discountedPrice(const Decimal& purchase, const Decimal& discount);
// The margin of a price without VAT over a purchase price, with 2 places; nothing
// when the purchase price is not above 0.
std::optional<Decimal> marginOver(const Decimal& net, const Decimal& purchase);

// The values one price calculation works on: the retail calculation of a product,
// the general calculator, the calculations of a purchase line.
struct PriceRow {
    Decimal purchase;  // P: purchase price
    Decimal discount;  // d: the supplier's discount (0 where the calculation has none)
    Decimal rate;      // r: VAT rate
    Decimal margin;    // m, 2 places
    Decimal net;       // N: price without VAT, 4 places
    Decimal gross;     // G: price with VAT, 4 places

    friend bool operator==(const PriceRow&, const PriceRow&) = default;
};

// The rows of the calculations. Each runs only when its guard holds and then answers
// true; a row whose guard fails changes nothing and answers false.
class PriceCalc {
public:
    explicit PriceCalc(int pricePlaces = kCalculatorPricePlaces) : places_(pricePlaces) {}

    // The purchase price left (guard P > 0): m := N ÷ P' × 100 − 100.
    bool purchaseLeft(PriceRow& row) const;
    // The margin left (guard m > 0): N := (m ÷ 100 + 1) × P'; then G := f × N.
    bool marginLeft(PriceRow& row) const;
    // The price without VAT left (guard N > 0): m := N ÷ P' × 100 − 100; then G := f × N.
    bool netLeft(PriceRow& row) const;
    // The price with VAT left (guard G > 0): N := G ÷ f; then m := N ÷ P' × 100 − 100.
    bool grossLeft(PriceRow& row) const;

private:
    // m from N over P', kept when P' is not above 0.
    void takeMargin(PriceRow& row) const;

    int places_;
};

// The product's prices (ARTIKLI, 6 places) as the product form keeps them in step with
// the VAT rate r.
struct ProductPrices {
    Decimal cenaBrezDdv;    // ARTIKLI:CENABREZDDV, wholesale without VAT
    Decimal cenaZDdv;       // ARTIKLI:CENAZDDV, wholesale with VAT
    Decimal mpCenaBrezDdv;  // ARTIKLI:MPCENABREZDDV, retail without VAT
    Decimal mpCena;         // ARTIKLI:MPCENA, retail with VAT

    // The wholesale price without VAT left: its price with VAT follows; an empty retail
    // pair (retail price without VAT 0) takes the wholesale pair.
    void wholesaleNetLeft(const Decimal& rate);
    // The wholesale price with VAT left: its price without VAT follows; then the same
    // copy into an empty retail pair.
    void wholesaleGrossLeft(const Decimal& rate);
    // The retail price without VAT left: its price with VAT follows.
    void retailNetLeft(const Decimal& rate);
    // The retail price with VAT left: its price without VAT follows.
    void retailGrossLeft(const Decimal& rate);
    // A new VAT rate: both prices without VAT stay, both prices with VAT follow.
    void rateChanged(const Decimal& rate);

    friend bool operator==(const ProductPrices&, const ProductPrices&) = default;

private:
    void fillEmptyRetail();
};

// The VAT rate of a VAT code, read from SFDDV by SFDDV:SIFRADDVKLJUC through `sfddv`
// (opened by the caller); nothing when no record has the code. The buffer is left
// with the record read (cleared when there is none), as the windows show it.
std::optional<Decimal> fetchVatRate(platform::data::FileAccess& sfddv, std::uint16_t code);

}  // namespace products
