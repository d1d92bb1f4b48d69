// content_harness — one input of the content fuzzer, played: the file it names is replaced by the
// rest of it, the checker reads it, and when the check passes the game loads and a perfect bot plays
// the level to its end (or three minutes of game time). Shared by the fuzzer and the test that
// replays fuzz/regressions/.
//
// An input is a content file with one line in front that names the shipped file it replaces, and
// optionally the level to play (else the level that uses the file, or the first):
//
//   levels/runner_2.json 5
//   {"objects": [ ... ]}
//
// An input whose first line is "prefs.json" is a preference store instead: the game starts from it.
// An input naming no shipped file is refused. A finding is what the game did that the check or the
// store promised it would not: refuse content the check passed, lose the stored level, grow the
// store. A crash or a sanitizer report is a finding of its own.
#pragma once

#include <string>
#include <string_view>

namespace rd::fuzz {

struct ContentRun {
  bool accepted;        // false: the input names no shipped file (the fuzzer discards it)
  std::string finding;  // empty: nothing wrong
};

// Copies the shipped content into memory (platform/core/files.h's MemoryFiles), once per process.
void prepareContentWorld();
ContentRun runContentInput(std::string_view input);

}  // namespace rd::fuzz
