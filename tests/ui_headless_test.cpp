// The headless host's "click PATH" input line: a tap at the centre of a UI object.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

struct HostRun {
  int status;
  std::string out;
};

// Runs the fixture scene for 3 s with one input line.
HostRun clickRun(const std::string& inputLine) {
  std::string input = std::string(RD_BINARY_DIR) + "/ui_click_input.txt";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // program opens it.
  std::ofstream(input) << inputLine << "\n";
  std::string cmd = std::string(RD_BINARY_DIR) + "/ringduel --headless --content " RD_FIXTURES_DIR
                    " --scene scenes/ui_click.json --seconds 3 --input " + input + " 2>&1";
  HostRun r{0, ""};
  FILE* p = popen(cmd.c_str(), "r");
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  // `pclose` waits for the program and returns a wait status, from which the exit code has to be
  // extracted.
  r.status = WEXITSTATUS(pclose(p));
  return r;
}

TEST(UiHeadless, ClickTapsTheCentreOfTheNamedObject) {
  // The control run: it shows that the lamp does go off within 3 s when left alone. Without it,
  // the missing "Lamp off" below would prove nothing.
  HostRun missed = clickRun("0.2 tap 1 1");
  ASSERT_EQ(missed.status, 0) << missed.out;
  EXPECT_NE(missed.out.find("Lamp off"), std::string::npos) << "a tap beside the button clicks nothing";

  HostRun clicked = clickRun("0.2 click Canvas/Stop");
  ASSERT_EQ(clicked.status, 0) << clicked.out;
  EXPECT_EQ(clicked.out.find("Lamp off"), std::string::npos) << "the button switched the blinker off\n" << clicked.out;
}

TEST(UiHeadless, ClickOnAnythingButAUiObjectIsAnError) {
  struct Case {
    const char* line;
    const char* error;
  } cases[] = {{"0.2 click Canvas/Nowhere", "no such object"}, {"0.2 click Lamp", "not a user interface object"}};
  // One path names nothing, the other an object outside the interface; both must end the program
  // with exit code 2 and their own message.
  for (const Case& c : cases) {
    HostRun r = clickRun(c.line);
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find(c.error), std::string::npos) << r.out;
  }
}

}  // namespace
