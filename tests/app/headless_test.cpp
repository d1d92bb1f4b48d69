// The headless host as a program: determinism, the summary line, input-script errors, --check.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "tests/run_program.h"

namespace {

using rd::testing::buildFile;
using rd::testing::runRingduel;

// Blanks the values of the two fields that depend on the machine's speed but keeps their names, so
// a field that vanished would still show as a difference: "speedup":12.5 becomes "speedup":_. The
// character class takes in exponents such as 1e-05.
std::string withoutWallTime(const std::string& s) {
  return std::regex_replace(s, std::regex("\"(wall_seconds|speedup)\":[0-9.e+-]+"), "\"$1\":_");
}

// Two separate processes get the same arguments, and their whole output, log times included, must
// match once the wall-clock values are blanked.
TEST(Headless, SameSeedAndInputGiveTheSameOutput) {
  const std::string args = "--headless --scene scenes/demo.json --seconds 3 --seed 7 --log-times";
  rd::testing::ProgramRun a = runRingduel(args), b = runRingduel(args);
  ASSERT_EQ(a.status, 0) << a.out;
  EXPECT_EQ(withoutWallTime(a.out), withoutWallTime(b.out));
  // Log times are game time: at 60 frames a second, 31 frames make 0.5167 s, printed as 0.517.
  EXPECT_NE(a.out.find("[   0.517] Lamp off"), std::string::npos) << a.out;
  // 180 frames for 3 game seconds is 60 a second, however fast the machine ran them.
  EXPECT_NE(a.out.find("{\"frames\":180,\"game_seconds\":3.0,"), std::string::npos) << a.out;
}

TEST(Headless, BadInputLinesAreReportedWithTheirLineNumbers) {
  std::string path =
      buildFile("bad_input.txt",
                "# a comment\n1.0 tap 10 20\nsoon tap 1 2\n2.0 key NoSuchKey\n3.0 wiggle\n4.0 tap 5\n");
  rd::testing::ProgramRun r = runRingduel("--headless --scene scenes/demo.json --seconds 1 --input " + path);
  EXPECT_EQ(r.status, 2);
  for (const char* line : {"bad_input.txt:3:", "bad_input.txt:4:", "bad_input.txt:5:", "bad_input.txt:6:"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  EXPECT_EQ(r.out.find("bad_input.txt:2:"), std::string::npos) << r.out;
}

// The first run is given a folder as its script, which on Linux can be opened like a file and
// fails only when read.
TEST(Headless, AnUnreadableScriptAndAClickThatMissesNameTheirFile) {
  rd::testing::ProgramRun folder =
      runRingduel("--headless --scene scenes/demo.json --frames 2 --input " + std::string(RD_BINARY_DIR));
  EXPECT_EQ(folder.status, 2) << folder.out;  // was an abort on an uncaught stream exception
  EXPECT_NE(folder.out.find("cannot read input file " + std::string(RD_BINARY_DIR)), std::string::npos)
      << folder.out;
  // The click is due at 0.2 s, inside the one-second run, so it is really tried. The message must
  // give the script's line, 2, as well as the object's path.
  std::string script = buildFile("missed_click.txt", "0.1 tap 1 1\n0.2 click No/Such/Button\n");
  rd::testing::ProgramRun click =
      runRingduel("--headless --scene scenes/demo.json --seconds 1 --input " + script);
  EXPECT_EQ(click.status, 2);
  EXPECT_NE(click.out.find("missed_click.txt:2: click No/Such/Button: no such object"), std::string::npos)
      << click.out;
}

TEST(Headless, ContentThatFailsToBuildWhilePlayingEndsTheRunAsFailed) {
  // The title scene loads; the game scene it hands over to uses a template that is not one.
  std::string root = std::string(RD_BINARY_DIR) + "/content_null_template";
  // The damage goes into a copy, so the shipped content stays whole. The old copy is deleted first
  // because cp -r into an existing folder would nest the new one inside it.
  ASSERT_EQ(std::system(("rm -rf " + root + " && cp -r " + RD_CONTENT_DIR + " " + root).c_str()), 0);
  // This has to follow the copy, as the step above clears the whole folder.
  buildFile("content_null_template/templates/flag_tile.json", "null");
  rd::testing::ProgramRun r = runRingduel("--headless --bot perfect --levels 1 --content " + root);
  // Content that fails gives status 1; arguments or input scripts that can't be used give 2.
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("error: templates/flag_tile.json: expected {\"objects\": [...]}"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\"content_errors\":["), std::string::npos) << r.out;
  std::smatch frames;
  ASSERT_TRUE(std::regex_search(r.out, frames, std::regex("\"frames\":([0-9]+),"))) << r.out;
  // 600 frames would be 10 game seconds at 60 a second.
  EXPECT_LT(std::stoi(frames[1]), 600) << "it ends at the failed load, not after the bot's time";
}

TEST(Headless, BadArgumentsAndBadContentExitNonZero) {
  EXPECT_EQ(runRingduel("--headless --frames -3").status, 2);
  EXPECT_EQ(runRingduel("--headless --size 12by40").status, 2);
  rd::testing::ProgramRun missing = runRingduel("--headless --scene scenes/no_such_scene.json --frames 1");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.out.find("no_such_scene.json: no such file (looked in "), std::string::npos)
      << missing.out;
  // One check covers the whole folder, so each message below also shows that the mistakes in the
  // other fixtures did not end the check early.
  rd::testing::ProgramRun check = runRingduel(std::string("--check ") + RD_FIXTURES_DIR + "/bad_content");
  EXPECT_EQ(check.status, 1);
  // Each fixture's one mistake, named by file, object path and field.
  for (const char* expected : {
           "broken.json: Root/Child: DemoSpinner.degreesPerSecond: expected a number",
           "unknown_sound.json: Menu/Play: UiButton.clickSound: unknown sound 'clik'",
           "unknown_clip.json: Runner: Animator.graph: unknown clip 'idel'",
           "unknown_sprite.json: Menu/Panel: UiImage.sprite: unknown sprite 'panel_rounder'",
           "unknown_tag.json: Peg/HitZone: tag: unknown tag 'Sucess'",
           "unknown_parameter.json: Runner: Animator.graph: transition 0 condition 0: unknown parameter "
           "'Jmup'",
       })
    EXPECT_NE(check.out.find(expected), std::string::npos) << expected << "\n" << check.out;
}

}  // namespace

namespace {

// The stored level starts one below the largest 32-bit int. The first win takes it to 2147483647
// and the second must leave it there, where a plain increment would overflow. Both wins still
// count in levels_completed.
TEST(Headless, TheStoredLevelSaturatesInsteadOfWrapping) {
  std::string prefs = buildFile("saturating_prefs.json", "{\"Level\": 2147483646}");
  rd::testing::ProgramRun r = runRingduel("--headless --bot perfect --levels 2 --seed 1 --prefs " + prefs);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("\"levels_completed\":2"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"level\":2147483647"), std::string::npos) << r.out;
}

}  // namespace

namespace {

// Content authors read a type's fields with their kinds and defaults; a misspelt type is an error.
TEST(Describe, ListsFieldsKindsAndDefaultsAndRefusesUnknownTypes) {
  rd::testing::ProgramRun one = runRingduel("--describe RingDisplay");
  ASSERT_EQ(one.status, 0) << one.out;
  // The newlines at both ends make the pattern cover a whole line, so nothing may follow the
  // default, while the spaces between columns may be of any number.
  EXPECT_TRUE(std::regex_search(one.out, std::regex("\n  _area +reference to GameAreaDisplay +null\n")))
      << one.out;
  EXPECT_TRUE(std::regex_search(one.out, std::regex("\n  playerRing +boolean +false\n"))) << one.out;
  // The full listing below does contain this type, so its absence here shows that the argument
  // narrows the output.
  EXPECT_EQ(one.out.find("CanvasManager"), std::string::npos) << "only the type asked for";

  rd::testing::ProgramRun all = runRingduel("--describe");
  ASSERT_EQ(all.status, 0);
  // With a newline on each side, a name counts only as a heading on its own line, not as the type
  // of some field.
  for (const char* type : {"\nCanvasManager\n", "\nGlassTrack\n", "\nMeshRenderer\n"})
    EXPECT_NE(all.out.find(type), std::string::npos) << type;

  // One letter off a real type: it must be refused by name, not answered with an empty listing.
  rd::testing::ProgramRun bad = runRingduel("--describe RingDisplai");
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.out.find("no component type 'RingDisplai'"), std::string::npos) << bad.out;
}

}  // namespace
