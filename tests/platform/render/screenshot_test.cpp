// The program's offscreen output: --screenshot writes a PNG of --size, --stats reports figures with
// the frame drawn in few calls. Skipped when this machine has no EGL device.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/run_program.h"

namespace {

using rd::testing::runRingduel;

const std::string kScene = std::string(RD_FIXTURES_DIR) + "/scenes/render_bar.json";

TEST(Screenshot, WritesAPngOfTheRequestedSize) {
  std::string png = std::string(RD_BINARY_DIR) + "/render_screenshot_test.png";
  std::remove(png.c_str());
  // As a user runs it, without the test preset's driver preload and leak suppressions: in the
  // sanitized build too the run must end clean (the GL driver's own allocations are no leak of ours).
  ::unsetenv("LD_PRELOAD");
  ::unsetenv("LSAN_OPTIONS");
  rd::testing::ProgramRun r =
      runRingduel("--headless --scene " + kScene + " --seconds 0.5 --size 270x480 --screenshot " + png);
  if (r.status != 0 && r.out.find("EGL") != std::string::npos) GTEST_SKIP() << r.out;
  ASSERT_EQ(r.status, 0) << r.out;
  std::ifstream f(png, std::ios::binary);
  unsigned char header[24] = {};
  ASSERT_TRUE(f.read(reinterpret_cast<char*>(header), sizeof header)) << "no PNG written";
  EXPECT_EQ(std::string(reinterpret_cast<char*>(header) + 1, 3), "PNG");
  auto be32 = [&](int at) {
    return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3];
  };
  EXPECT_EQ(be32(16), 270);
  EXPECT_EQ(be32(20), 480);
}

TEST(Screenshot, StatsCountTheFramesAndBatchTheQuads) {
  rd::testing::ProgramRun r = runRingduel("--headless --scene " + kScene + " --seconds 1 --stats");
  if (r.status != 0 && r.out.find("EGL") != std::string::npos) GTEST_SKIP() << r.out;
  ASSERT_EQ(r.status, 0) << r.out;
  size_t lastLine = r.out.rfind('\n', r.out.size() - 2);
  auto summary =
      nlohmann::json::parse(r.out.substr(lastLine == std::string::npos ? 0 : lastLine + 1), nullptr, false);
  ASSERT_TRUE(summary.contains("render")) << r.out;
  EXPECT_EQ(summary["render"]["frames"], 60);
  // Confetti and signs are batched: the whole frame stays well under a hundred calls.
  EXPECT_LT(summary["render"]["draw_calls"]["max"].get<double>(), 100) << r.out;
  EXPECT_GT(summary["render"]["frame_ms"]["median"].get<double>(), 0);
}

}  // namespace
