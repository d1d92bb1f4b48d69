// The browser build's strtod: the linker sends every call here (--wrap=strtod, CMakeLists.txt) and
// the C library's own reader gets only what readPlainDecimal refuses.
#include "backend/web/plain_decimal.h"

// NOLINTBEGIN(bugprone-reserved-identifier, readability-identifier-naming): the linker's names.
extern "C" double __real_strtod(const char* text, char** end);

extern "C" double __wrap_strtod(const char* text, char** end) {
  double value = 0;
  const char* stop = nullptr;
  if (!rd::readPlainDecimal(text, value, stop)) return __real_strtod(text, end);
  if (end) *end = const_cast<char*>(stop);
  return value;
}
// NOLINTEND(bugprone-reserved-identifier, readability-identifier-naming)
