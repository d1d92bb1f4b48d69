// The percentiles the server's handling figures and the load generator's round trips are read from.
#include "server/latency_histogram.h"

#include <gtest/gtest.h>

namespace rd::server {
namespace {

TEST(LatencyHistogram, PercentilesToTheMicrosecondThenToATenthOfAMillisecond) {
  LatencyHistogram h;
  EXPECT_EQ(h.percentile(0.99), 0);
  for (int us = 1; us <= 100; ++us) h.add(us * 1e-6);
  EXPECT_DOUBLE_EQ(h.percentile(0.5), 50e-6);
  EXPECT_DOUBLE_EQ(h.percentile(0.99), 99e-6);
  h.add(0.023456);  // coarse: to the tenth of a millisecond below
  h.add(60);        // beyond the top: counts as the top
  EXPECT_EQ(h.count(), 102u);
  EXPECT_DOUBLE_EQ(h.percentile(1), 10.0);
  LatencyHistogram merged;
  merged.merge(h);
  EXPECT_DOUBLE_EQ(merged.percentile(101.0 / 102), 0.0234);
  EXPECT_EQ(merged.summary(), "p50 0.051 ms, p99 23.400 ms, max 10000.000 ms over 102");
}

}  // namespace
}  // namespace rd::server
