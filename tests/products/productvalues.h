#pragma once
// Field values of the products' test data written briefly: a decimal from its text, an
// integer, a text from UTF-8.

#include <cstdint>

#include "platform/data/value.h"

namespace productstest {

inline platform::data::Value dec(const char* text)
{
    return platform::Decimal::numericValue(text);
}
inline platform::data::Value num(std::int64_t n)
{
    return n;
}
inline platform::data::Value txt(const char* s)
{
    return QString::fromUtf8(s);
}

}  // namespace productstest
