// numbers.h — numbers as ringduel reads them from its command line and input scripts: plain
// decimals ("12", "0.25") and whole numbers ("42"). strtod alone would also take "nan", "inf",
// "0x10", "1e400" and leading blanks, which no one means as a time or a count.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace rd::app {

// Digits with at most one '.', no sign or exponent; nullopt for anything else.
std::optional<double> plainDecimal(std::string_view s);
// Digits only, up to max; nullopt for anything else.
std::optional<uint64_t> wholeNumber(std::string_view s, uint64_t max);

}  // namespace rd::app
