#pragma once
// The small rules that the stock posting and the stock routines of the line forms
// share.

#include <QString>

#include "platform/core/decimal.h"
#include "platform/data/record.h"
#include "shell/documentmarks.h"

namespace stock {

// "+" raises stock, "-" lowers it, anything else leaves it alone.
inline int signOf(const QString& sign)
{
    return sign == shell::signs::kIn ? 1 : sign == shell::signs::kOut ? -1 : 0;
}

// The average cost of stock to `places` places: its value divided by its quantity while
// both are above 0, else its last purchase price.
inline platform::Decimal averageCost(const platform::Decimal& quantity, const platform::Decimal& value,
                                     const platform::Decimal& lastPrice, int places)
{
    if (quantity > platform::Decimal() && value > platform::Decimal())
        return *platform::Decimal::divide(value, quantity, places);
    return lastPrice.rounded(places);
}

// The same of a stock record (ZALOGA).
inline platform::Decimal averageCost(const platform::data::Record& stock, int places)
{
    return averageCost(stock.decimal(u"ZALOGA"), stock.decimal(u"VREDNOSTZALOGE"), stock.decimal(u"ZADNJANABCENA"),
                       places);
}

// A cost price net of a discount in per cent, exact.
inline platform::Decimal netCost(const platform::Decimal& price, const platform::Decimal& discount)
{
    return (platform::Decimal(1) - discount / platform::Decimal(100)) * price;
}

// A line's (DOKPROME) cost price net of its discount, exact.
inline platform::Decimal netCost(const platform::data::Record& line)
{
    return netCost(line.decimal(u"NABAVNACENA"), line.decimal(u"POPUSTIRABATI"));
}

}  // namespace stock
