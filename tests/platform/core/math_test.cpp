// Counts derived from floats: whatever content makes of a distance or a duration, the count is an
// int inside its bounds (a cast of a float past int's range is undefined).
#include "platform/core/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace rd {
namespace {

TEST(CountWithin, EveryFloatGivesACountInsideTheBounds) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float value;
    int expected;
  } cases[] = {{2.5f, 2}, {1, 1}, {0, 1}, {-3, 1}, {64, 64}, {3.4e38f, 64}, {inf, 64}, {-inf, 1}, {NAN, 1}};
  for (const Case& c : cases) EXPECT_EQ(countWithin(c.value, 1, 64), c.expected) << c.value;
}

}  // namespace
}  // namespace rd
