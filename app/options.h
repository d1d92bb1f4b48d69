// options.h — the command line of `ringduel`, shared by the window, headless and web hosts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rd::app {

// The longest run a host plays (about eleven days of game time), so that every count stays finite.
constexpr double kMaxRunSeconds = 1e6;
constexpr int kMaxLevels = 1000000;

struct Options {
  bool headless = false;
  // --check DIR and --scene FILE name paths from the current folder, else from the content root.
  std::string checkDir;      // --check DIR: load every content file under DIR, report, exit
  bool describe = false;     // --describe [TYPE]: list component types, fields and defaults, exit
  std::string describeType;  // that TYPE only
  std::string scene;         // --scene FILE; empty: the first build scene
  std::optional<double> seconds;
  std::optional<int64_t> frames;
  uint64_t seed = 1;
  std::string inputFile;          // --input FILE: timed input lines
  std::string prefsFile;          // --prefs FILE
  bool logTimes = false;          // --log-times
  std::string screenshot;         // --screenshot OUT.png
  int width = 540, height = 960;  // --size WxH
  bool stats = false;             // --stats: frame-time figures
  bool sound = false;             // --sound: headless too plays through the sound card, in real time
  std::string bot;                // --bot SKILL (0..1, "perfect", "none")
  int levels = 0;                 // --levels N: stop after N finished levels (--balance: the first N)
  bool balance = false;           // --balance: every level played by bots of several skills
  int seeds = 0;                  // --seeds N: plays per level and skill for --balance
  std::string contentRoot;        // --content DIR (default: the installed content folder)
  std::string online;             // --online ws://HOST:PORT: the match server for online duels
};

// Parses argv; on a mistake returns nullopt and fills error with a message that names the argument.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error);
const char* usage();

}  // namespace rd::app
