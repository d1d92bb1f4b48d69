// The headless host as a program: determinism, the summary line, input-script errors, --check.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>

namespace {

struct Outcome {
  int status;
  std::string out;
};

Outcome ringduel(const std::string& args) {
  std::string cmd = std::string(RD_BINARY_DIR) + "/ringduel " + args + " 2>&1";
  Outcome r{0, ""};
  FILE* p = popen(cmd.c_str(), "r");
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  r.status = WEXITSTATUS(pclose(p));
  return r;
}

std::string withoutWallTime(const std::string& s) {
  return std::regex_replace(s, std::regex("\"(wall_seconds|speedup)\":[0-9.e+-]+"), "\"$1\":_");
}

TEST(Headless, SameSeedAndInputGiveTheSameOutput) {
  const std::string args = "--headless --scene scenes/demo.json --seconds 3 --seed 7 --log-times";
  Outcome a = ringduel(args), b = ringduel(args);
  ASSERT_EQ(a.status, 0) << a.out;
  EXPECT_EQ(withoutWallTime(a.out), withoutWallTime(b.out));
  EXPECT_NE(a.out.find("[   0.517] Lamp off"), std::string::npos) << a.out;
  EXPECT_NE(a.out.find("{\"frames\":180,\"game_seconds\":3.0,"), std::string::npos) << a.out;
}

TEST(Headless, BadInputLinesAreReportedWithTheirLineNumbers) {
  std::string path = std::string(RD_BINARY_DIR) + "/bad_input.txt";
  std::ofstream(path) << "# a comment\n1.0 tap 10 20\nsoon tap 1 2\n2.0 key NoSuchKey\n3.0 wiggle\n4.0 tap 5\n";
  Outcome r = ringduel("--headless --scene scenes/demo.json --seconds 1 --input " + path);
  EXPECT_EQ(r.status, 2);
  for (const char* line : {"bad_input.txt:3:", "bad_input.txt:4:", "bad_input.txt:5:", "bad_input.txt:6:"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  EXPECT_EQ(r.out.find("bad_input.txt:2:"), std::string::npos) << r.out;
}

TEST(Headless, BadArgumentsAndBadContentExitNonZero) {
  EXPECT_EQ(ringduel("--headless --frames -3").status, 2);
  EXPECT_EQ(ringduel("--headless --size 12by40").status, 2);
  Outcome missing = ringduel("--headless --scene scenes/no_such_scene.json --frames 1");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.out.find("no_such_scene.json"), std::string::npos) << missing.out;
  Outcome check = ringduel(std::string("--check ") + RD_FIXTURES_DIR + "/bad_content");
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find("broken.json: Root/Child: DemoSpinner.degreesPerSecond"), std::string::npos) << check.out;
}

}  // namespace
