#pragma once
// One field value as the data-file layer, its drivers and the windows pass it.

#include <cstdint>
#include <variant>

#include <QString>

#include "platform/core/decimal.h"

namespace platform::data {

// monostate: no value (a cleared field reads as blank text or zero);
// int64: whole numbers, day numbers and clock values;
// Decimal: dec fields; QString: text fields; double: f64 (dBase numeric only).
using Value = std::variant<std::monostate, std::int64_t, Decimal, QString, double>;

}  // namespace platform::data
