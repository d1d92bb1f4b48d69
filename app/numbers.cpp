#include "app/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace rd::app {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::optional<double> plainDecimal(std::string_view s) {
  bool digits = std::any_of(s.begin(), s.end(), isDigit);
  bool plain = std::all_of(s.begin(), s.end(), [](char c) { return isDigit(c) || c == '.'; });
  if (!digits || !plain || std::count(s.begin(), s.end(), '.') > 1) return std::nullopt;
  // Checked above, so strtod (the web's libc++ has no from_chars for doubles) reads all of it.
  double d = std::strtod(std::string(s).c_str(), nullptr);
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

std::optional<uint64_t> wholeNumber(std::string_view s, uint64_t max) {
  uint64_t n = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (s.empty() || !isDigit(s[0]) || ec != std::errc() || end != s.data() + s.size() || n > max)
    return std::nullopt;
  return n;
}

}  // namespace rd::app
