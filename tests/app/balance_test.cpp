// ringduel --balance as a player of the tool runs it: the table, the targets and the chart.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/run_program.h"

namespace {

// One run supplies everything checked here: its printed text for the table and targets, and the
// file it leaves behind for the chart.
TEST(Balance, TwoLevelsGiveATableTargetsAndAChart) {
  // Removing it first means a chart left by an earlier run can't satisfy the checks at the end.
  std::remove("balance.svg");  // the chart goes to the current folder, the test's own
  rd::testing::ProgramRun r = rd::testing::runRingduel("--balance --seeds 1 --levels 2");
  // Either status will do, as what is tested is the printed report; 2 is the status of the
  // refusals tested below.
  ASSERT_TRUE(r.status == 0 || r.status == 1) << r.out;
  EXPECT_NE(r.out.find("balance: 2 levels x 8 skills x 1 seeds"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("newcomer           casual             expert"), std::string::npos) << r.out;
  // Level 1: the bot that never taps loses, the perfect one wins; one share of wins per column.
  std::smatch row;
  // The newline and the space after the 1 tie the match to the row of level 1, so a row starting
  // with 10 would not match. The group takes the rest of that line.
  ASSERT_TRUE(std::regex_search(r.out, row, std::regex("\n1 +([^\n]*)\n"))) << r.out;
  std::vector<std::string> wins;
  // The regex iterator keeps pointers into the text it walks, so the cells need a named string
  // that outlives the loop.
  std::string cells = row[1];
  const std::regex share("(\\d+)%");
  for (std::sregex_iterator w(cells.begin(), cells.end(), share), end; w != end; ++w) wins.push_back((*w)[1]);
  // An assertion, not an expectation: with fewer shares the indexing below would run past the end.
  ASSERT_EQ(wins.size(), 8u) << row[0];
  EXPECT_EQ(wins[0], "0") << "none";
  EXPECT_EQ(wins[4], "100") << "perfect";
  EXPECT_NE(r.out.find("\n2 "), std::string::npos) << r.out;
  for (const char* target :
       {"a perfect player wins every duel level", "a newcomer wins the first duel",
        "an expert wins every duel level", "a casual player's median duel",
        "no level's p90 exceeds 90 s for a human model", "neither a throw to tap nor the glass"})
    EXPECT_NE(r.out.find(target), std::string::npos) << target << "\n" << r.out;
  std::stringstream svg;
  svg << std::ifstream("balance.svg").rdbuf();
  // Searching backwards from position 0 can only match at the very start. A missing chart leaves
  // the text empty and fails here too.
  EXPECT_EQ(svg.str().rfind("<svg", 0), 0u) << "the chart";
  size_t lines = 0;
  // Stepping one past each hit keeps the next search from finding the same line again.
  for (size_t at = 0; (at = svg.str().find("<polyline", at)) != std::string::npos; ++at) ++lines;
  EXPECT_EQ(lines, 24u) << "wins, median and p90 for each of eight players";
}

TEST(Balance, BadSeedsAreRefused) {
  for (const char* seeds : {"0", "1.5", "many"}) {
    rd::testing::ProgramRun r = rd::testing::runRingduel(std::string("--balance --seeds ") + seeds);
    EXPECT_EQ(r.status, 2) << seeds;
    EXPECT_NE(r.out.find("--seeds"), std::string::npos) << r.out;
  }
}

TEST(Balance, AMissingContentFolderIsNamedNotAScene) {
  rd::testing::ProgramRun r = rd::testing::runRingduel("--balance --seeds 1 --content /nonexistent");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("balance: cannot read the game scene /nonexistent/scenes/game.json"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("--scene"), std::string::npos) << r.out;
}

}  // namespace
