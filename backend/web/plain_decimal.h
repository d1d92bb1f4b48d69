// plain_decimal.h — reads the plain decimal numbers content is written in ("0.35", "-12", "2.5e-3")
// to the same double that strtod gives, without the C library's general reader.
//
// The browser build sends every strtod call (the JSON parser's) through here first
// (plain_decimal.cpp); only a number this cannot read exactly goes on to the C library, whose reader
// (and its 128-bit arithmetic) then stays out of the code the first frame needs.
//
//   double v;
//   const char* end;
//   if (!rd::readPlainDecimal(text, v, end)) v = std::strtod(text, nullptr);
//
// Exact by construction: with at most 2^53 in its digits and a power of ten of at most 22 (both held
// exactly by a double), one IEEE multiply or divide rounds the true value once, as strtod does.
// Anything else (more digits, larger exponents, a leading '+', '.', space, "inf", hex) is refused.
#pragma once

#include <cstdint>

namespace rd {

// True and the value and the first character after the number where the text opens with a plain
// decimal this reads exactly; false (nothing set) for the caller to read it otherwise.
inline bool readPlainDecimal(const char* text, double& value, const char*& end) {
  constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  constexpr int kMaxPower = 22;
  constexpr uint64_t kMaxExact = uint64_t(1) << 53;
  constexpr int kMaxDigits = 19;  // significant digits that always fit 64 bits
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const char* p = text;
  bool negative = *p == '-';
  if (negative) ++p;
  if (!digit(*p)) return false;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) return false;
  uint64_t mantissa = 0;
  int significant = 0;
  int exponent = 0;
  auto take = [&](char c) {
    if (mantissa == 0 && c == '0') return;
    mantissa = mantissa * 10 + uint64_t(c - '0');
    ++significant;
  };
  for (; digit(*p); ++p) {
    take(*p);
    if (significant > kMaxDigits) return false;
  }
  if (*p == '.') {
    ++p;
    if (!digit(*p)) return false;
    for (; digit(*p); ++p) {
      take(*p);
      --exponent;
      if (significant > kMaxDigits) return false;
    }
  }
  if (*p == 'e' || *p == 'E') {
    ++p;
    bool below = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (!digit(*p)) return false;
    int written = 0;
    for (; digit(*p); ++p) {
      written = written * 10 + (*p - '0');
      if (written > 1000) return false;
    }
    exponent += below ? -written : written;
  }
  if (mantissa > kMaxExact || exponent > kMaxPower || exponent < -kMaxPower) return false;
  double v = double(mantissa);
  v = exponent < 0 ? v / kPowers[-exponent] : v * kPowers[exponent];
  value = negative ? -v : v;
  end = p;
  return true;
}

}  // namespace rd
