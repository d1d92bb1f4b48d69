// The browser build's reader of content numbers: what it reads is strtod's double to the bit and
// ends where strtod ends; what it cannot read exactly it leaves to strtod.
#include "backend/web/plain_decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace rd {
namespace {

// Compares doubles as integers because == treats -0.0 and 0.0 as equal, so a reader that lost the
// sign of "-0" would pass. The memcpy copies the representation without breaking aliasing rules.
uint64_t bits(double v) {
  uint64_t b = 0;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// Expects text either refused or read as strtod reads it: the same bits, the same end.
void expectLikeStrtod(const std::string& text, bool mustRead) {
  double value = 0;
  const char* end = nullptr;
  bool read = readPlainDecimal(text.c_str(), value, end);
  if (mustRead) {
    EXPECT_TRUE(read) << text << " was refused";
  }
  // A refusal ends the check here, since value and end are only compared after a successful read.
  // With mustRead false a refusal therefore passes.
  if (!read) return;
  char* expectedEnd = nullptr;
  double expected = std::strtod(text.c_str(), &expectedEnd);
  EXPECT_EQ(bits(value), bits(expected)) << text << ": " << value << " vs " << expected;
  // Both pointers point into text's own buffer, so they can be compared directly; for "12," each
  // must stop at the comma.
  EXPECT_EQ(end, expectedEnd) << text;
}

// 9007199254740992 is 2^53, up to which a double holds every integer, and 1e22 is the largest
// power of ten a double holds exactly.
TEST(PlainDecimal, ReadsPlainNumbersToStrtodsBits) {
  // Content's kinds of numbers, and the edges of the exact range.
  for (const char* text : {"0",
                           "-0",
                           "0.0",
                           "-0.0",
                           "1",
                           "-12",
                           "0.35",
                           "1.6",
                           "-2.5",
                           "0.1",
                           "0.2",
                           "0.3",
                           "0.7",
                           "3.14159",
                           "1e5",
                           "2.5e-3",
                           "2.5E-3",
                           "1e+2",
                           "1e22",
                           "1e-22",
                           "123456789012345",
                           "9007199254740992",
                           "0.000001",
                           "1.000",
                           "007",
                           "0.125",
                           "4.35",
                           "1080",
                           "1920",
                           "-0.604",
                           "31.896",
                           "900719925474099.2",
                           "0.3333333333333333",
                           "5e-1",
                           "12,",
                           "3]",
                           "2.5}"})
    expectLikeStrtod(text, true);
}

// Some of these strtod reads well, such as "+1" and ".5"; the reader must still return false.
// 9007199254740993 is 2^53 + 1, which no double holds.
TEST(PlainDecimal, LeavesWhatItCannotReadExactlyToStrtod) {
  for (const char* text :
       {"9007199254740993", "12345678901234567890", "1e23", "1e-23", "1.5e400", "+1", ".5", "5.", " 1",
        "1.5e", "1e+", "-", "", "inf", "nan", "0x1p3", "0X10", "-.5", "1e99999999999"}) {
    double value = 0;
    const char* end = nullptr;
    EXPECT_FALSE(readPlainDecimal(text, value, end)) << text;
  }
}

// The pattern also picks up digits inside JSON strings, which does no harm: whatever it matches is
// compared with strtod, and a refusal is accepted.
TEST(PlainDecimal, EveryNumberInTheContentReadsAsStrtodReadsIt) {
  std::regex number(R"(-?[0-9]+(\.[0-9]+)?([eE][-+]?[0-9]+)?)");
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(RD_CONTENT_DIR)) {
    if (entry.path().extension() != ".json") continue;
    ++files;
    std::stringstream text;
    text << std::ifstream(entry.path()).rdbuf();
    std::string s = text.str();
    // The iterator refers to s without copying it, so s has to be a named string that outlives the
    // loop.
    for (std::sregex_iterator it(s.begin(), s.end(), number), done; it != done; ++it)
      expectLikeStrtod(it->str(), false);
  }
  // Without this an empty or wrong folder would pass, having compared nothing.
  EXPECT_GT(files, 0) << "no content files under " << RD_CONTENT_DIR;
}

}  // namespace
}  // namespace rd
