// `ringduel --check` against the game itself: whatever damage makes the game refuse a shipped file
// (a scene it cannot load, a level or template it cannot spawn), the check refuses first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/content.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/runtime.h"
#include "tests/content_dir.h"

namespace rd {
namespace {

// Every scene the game can be asked for (the build list's and --scene's): the errors of each load.
std::vector<std::string> gameRefuses(const std::string& root, const std::vector<std::string>& scenes) {
  std::vector<std::string> errors;
  for (const std::string& scene : scenes) {
    MemoryPrefStore store;
    RecordingLog log;
    Runtime rt(Services{.log = &log, .prefs = &store, .contentRoot = root});
    auto e = rt.loadScene(scene);
    errors.insert(errors.end(), e.begin(), e.end());
  }
  return errors;
}

TEST(ContentCheck, RefusesEveryDamagedShippedFileTheGameWouldRefuse) {
  testing::ContentDir dir;
  namespace fs = std::filesystem;
  fs::copy(RD_CONTENT_DIR, dir.root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  std::vector<std::string> files, scenes;
  for (const auto& e : fs::recursive_directory_iterator(dir.root))
    if (e.path().extension() == ".json") files.push_back(fs::relative(e.path(), dir.root).string());
  std::sort(files.begin(), files.end());
  for (const std::string& f : files)
    if (f.rfind("scenes/", 0) == 0 && f != "scenes/build.json") scenes.push_back(f);
  ASSERT_TRUE(gameRefuses(dir.root, scenes).empty()) << "the shipped content loads";
  {
    Runtime rt({.contentRoot = dir.root});
    ASSERT_TRUE(rt.content().checkDirectory(".").empty()) << "the shipped content checks clean";
  }
  const char* damages[] = {"null", "{}", "[]", R"({"objects": [], "objets": []})"};
  for (const std::string& f : files) {
    std::ifstream in(dir.root + "/" + f);
    std::stringstream original;
    original << in.rdbuf();
    for (const char* damage : damages) {
      SCOPED_TRACE(f + " as " + damage);
      dir.write(f, damage);
      Runtime rt({.contentRoot = dir.root});
      std::vector<std::string> checked = rt.content().checkDirectory(".");
      bool named = std::any_of(checked.begin(), checked.end(),
                               [&](const std::string& e) { return e.find(f) != std::string::npos; });
      std::vector<std::string> refused = gameRefuses(dir.root, scenes);
      if (!refused.empty()) {
        EXPECT_TRUE(named) << "the game refuses: " << refused.front();
      }
      // Every file of the game's own kinds is refused for any of these, used or not.
      EXPECT_TRUE(named) << (checked.empty() ? "0 errors" : checked.front());
    }
    dir.write(f, original.str());
  }
}

}  // namespace
}  // namespace rd
