// ringduel — plays the game in a window, headless, checks the content files or describes their types.
#include <cstdio>

#include "app/balance.h"
#include "app/describe.h"
#include "app/host.h"
#include "app/options.h"
#include "app/session.h"
#include "app/user_path.h"
#include "game/duel/BandCheck.h"
#include "game/runner/CourseCheck.h"
#include "platform/core/content.h"
#include "platform/core/runtime.h"

// The modes are tried in a fixed order and the first one asked for wins: check, describe, balance,
// headless, then the window. Bad options exit with 2, a failed check with 1.
int main(int argc, char** argv) {
  using namespace rd::app;
  std::string error;
  auto options = parseOptions(argc, argv, error);
  // No options and no error message means the usage text itself was wanted, so it goes to stdout
  // with exit code 0.
  if (!options) {
    if (!error.empty()) std::fprintf(stderr, "ringduel: %s\n", error.c_str());
    std::fprintf(error.empty() ? stdout : stderr, "%s", usage());
    return error.empty() ? 0 : 2;
  }
  if (!options->checkDir.empty()) {
    // Copied before resolveUserPath is handed checkDir, so the closing count names the folder as
    // it was given.
    const std::string given = options->checkDir;
    if (!resolveUserPath("--check", options->checkDir, PathKind::Folder, contentRoot(*options), error)) {
      std::fprintf(stderr, "error: %s\n", error.c_str());
      return 1;
    }
    rd::Runtime rt({.contentRoot = contentRoot(*options)});
    auto errors = rt.content().checkDirectory(options->checkDir);
    for (auto& e : rd::courseErrors(rt, options->checkDir)) errors.push_back(e);
    for (auto& e : errors) std::fprintf(stderr, "error: %s\n", e.c_str());
    // Warnings are printed but left out of both the count and the exit code.
    for (auto& w : rd::bandWarnings(rt, options->checkDir)) std::fprintf(stderr, "warning: %s\n", w.c_str());
    std::printf("%zu error%s in %s\n", errors.size(), errors.size() == 1 ? "" : "s", given.c_str());
    return errors.empty() ? 0 : 1;
  }
  if (options->describe) return describeTypes(options->describeType);
  if (options->balance) return runBalance(*options);
  if (options->headless) return runHeadless(*options);
  return runWindow(*options);
}
