// The inputs the content fuzzer once failed on (fuzz/regressions/), replayed in every test run: each
// must play through without a finding (and, in the sanitized build, without a report).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/content_harness.h"

namespace rd {
namespace {

TEST(FuzzRegressions, EveryInputOnceFailedPlaysThroughClean) {
  namespace fs = std::filesystem;
  std::vector<fs::path> inputs;
  for (const auto& e : fs::directory_iterator(RD_FUZZ_REGRESSIONS_DIR))
    if (e.path().filename() != "README.md") inputs.push_back(e.path());
  std::sort(inputs.begin(), inputs.end());
  ASSERT_FALSE(inputs.empty());
  fuzz::prepareContentWorld();
  for (const fs::path& p : inputs) {
    SCOPED_TRACE(p.filename().string());
    std::ifstream in(p, std::ios::binary);
    std::string input{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    fuzz::ContentRun run = fuzz::runContentInput(input);
    EXPECT_TRUE(run.accepted) << "its first line names no shipped file";
    EXPECT_EQ(run.finding, "");
  }
}

}  // namespace
}  // namespace rd
