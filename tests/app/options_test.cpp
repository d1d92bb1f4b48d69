// The command line: values a user may mistype end in an error naming the option, never in a run
// that does nothing or runs forever.
#include "app/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rd::app {
namespace {

std::optional<Options> parse(std::vector<std::string> args, std::string& error) {
  args.insert(args.begin(), "ringduel");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return parseOptions(int(argv.size()), argv.data(), error);
}

TEST(Options, MistypedValuesAreErrorsNamingTheOption) {
  struct Case {
    std::vector<std::string> args;
    const char* named;  // in the error
  };
  const Case cases[] = {
      {{"--headless", "--seconds", "nan"}, "--seconds"},
      {{"--headless", "--seconds", "inf"}, "--seconds"},
      {{"--headless", "--seconds", "1e400"}, "--seconds"},
      {{"--headless", "--seconds", "0x10"}, "--seconds"},
      {{"--headless", "--seconds", "-1"}, "--seconds"},
      {{"--headless", "--seconds", "1000000000000"}, "--seconds"},
      {{"--headless", "--seconds", ""}, "--seconds"},
      {{"--headless", "--frames", "1.5"}, "--frames"},
      {{"--headless", "--frames", "99999999999999999999"}, "--frames"},
      {{"--headless", "--seed", "-1"}, "--seed"},
      {{"--headless", "--seed", "18446744073709551616"}, "--seed"},
      {{"--headless", "--bot", "perfect", "--levels", "0"}, "--levels"},
      {{"--headless", "--levels", "3"}, "--levels"},  // without a bot nothing counts levels
      {{"--headless", "--bot", ""}, "--bot"},
      {{"--check", ""}, "--check"},
      {{"--headless", "--scene", ""}, "--scene"},
      {{"--headless", "--input", ""}, "--input"},
      // --balance plays its own bots from a fresh store and draws nothing: these would go unheard.
      {{"--balance", "--bot", "perfect"}, "--balance"},
      {{"--balance", "--input", "script.txt"}, "--balance"},
      {{"--balance", "--prefs", "prefs.json"}, "--balance"},
      {{"--balance", "--screenshot", "shot.png"}, "--balance"},
  };
  for (const Case& c : cases) {
    std::string error;
    std::string shown = testing::PrintToString(c.args);
    EXPECT_FALSE(parse(c.args, error)) << shown;
    EXPECT_NE(error.find(c.named), std::string::npos) << shown << ": " << error;
  }
}

TEST(Options, WellFormedValuesAreReadExactly) {
  std::string error;
  auto o = parse({"--headless", "--seconds", "0.5", "--seed", "18446744073709551615", "--bot", "perfect",
                  "--levels", "3"},
                 error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(*o->seconds, 0.5);
  EXPECT_EQ(o->seed, 18446744073709551615u);  // every digit kept, not rounded through a double
  EXPECT_EQ(o->levels, 3);
  auto frames = parse({"--headless", "--frames", "0"}, error);
  ASSERT_TRUE(frames) << error;
  EXPECT_EQ(*frames->frames, 0);
}

}  // namespace
}  // namespace rd::app
