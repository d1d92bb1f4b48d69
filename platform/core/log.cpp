/*
 * Turns floats into short text and rich-text markup into terminal escape codes; the two functions
 * share no state.
 */
#include "platform/core/log.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace rd {

std::string formatGeneral(float v) {
  char buf[32];
#if defined(__cpp_lib_to_chars)
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
#else
  // The web build's C++ library has no floating-point to_chars: the shortest %g that reads back.
  for (int precision = 1;; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, double(v));
    // Nine significant digits tell any two floats apart, so the loop ends there even for NaN,
    // which never equals itself.
    if (precision >= 9 || std::strtof(buf, nullptr) == v) return buf;
  }
#endif
}

std::string markupToAnsi(std::string_view t) {
  std::string out;
  size_t i = 0;
  while (i < t.size()) {
    // The whole tag takes 15 characters: 8 of prefix, 6 digits and the '>' at index 14, which is
    // read only after the length test.
    if (t.compare(i, 8, "<color=#") == 0 && i + 15 <= t.size() && t[i + 14] == '>') {
      unsigned r = 0, g = 0, b = 0;
      if (std::sscanf(std::string(t.substr(i + 8, 6)).c_str(), "%2x%2x%2x", &r, &g, &b) == 3) {
        char esc[32];
        std::snprintf(esc, sizeof esc, "\x1b[38;2;%u;%u;%um", r, g, b);
        out += esc;
        i += 15;
        continue;
      }
    }
    if (t.compare(i, 8, "</color>") == 0) {
      out += "\x1b[39m";
      i += 8;
      continue;
    }
    if (t.compare(i, 3, "<b>") == 0) {
      out += "\x1b[1m";
      i += 3;
      continue;
    }
    if (t.compare(i, 4, "</b>") == 0) {
      out += "\x1b[22m";
      i += 4;
      continue;
    }
    out += t[i++];
  }
  // The closing reset keeps an unclosed tag from styling whatever is printed next.
  return out + "\x1b[0m";
}

}  // namespace rd
