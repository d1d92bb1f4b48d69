// `ringduel --check` against the game itself: whatever damage makes the game refuse a shipped file
// (a scene it cannot load, a level or template it cannot spawn), the check refuses first.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/content.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/runtime.h"
#include "tests/shipped_content.h"

namespace rd {
namespace {

// Every scene the game can be asked for (the build list's and --scene's): the errors of each load.
std::vector<std::string> gameRefuses(testing::ShippedContent& content,
                                     const std::vector<std::string>& scenes) {
  std::vector<std::string> errors;
  for (const std::string& scene : scenes) {
    MemoryPrefStore store;
    RecordingLog log;
    Services s = content.services();
    s.log = &log;
    s.prefs = &store;
    Runtime rt(s);
    auto e = rt.loadScene(scene);
    errors.insert(errors.end(), e.begin(), e.end());
  }
  return errors;
}

TEST(ContentCheck, RefusesEveryDamagedShippedFileTheGameWouldRefuse) {
  testing::ShippedContent content;
  std::vector<std::string> scenes;
  for (const auto& [f, text] : content.shipped)
    if (f.rfind("scenes/", 0) == 0 && f != "scenes/build.json") scenes.push_back(f);
  ASSERT_TRUE(gameRefuses(content, scenes).empty()) << "the shipped content loads";
  {
    Runtime rt(content.services());
    ASSERT_TRUE(rt.content().checkDirectory(".").empty()) << "the shipped content checks clean";
  }
  const char* damages[] = {"null", "{}", "[]", R"({"objects": [], "objets": []})"};
  for (const auto& file : content.shipped) {
    const std::string& f = file.first;  // not a structured binding: the lambda below captures it
    for (const char* damage : damages) {
      SCOPED_TRACE(f + " as " + damage);
      content.files.put(content.at(f), damage);
      Runtime rt(content.services());
      std::vector<std::string> checked = rt.content().checkDirectory(".");
      bool named = std::any_of(checked.begin(), checked.end(), [&name = f](const std::string& e) {
        return e.find(name) != std::string::npos;
      });
      std::vector<std::string> refused = gameRefuses(content, scenes);
      if (!refused.empty()) {
        EXPECT_TRUE(named) << "the game refuses: " << refused.front();
      }
      // Every file of the game's own kinds is refused for any of these, used or not.
      EXPECT_TRUE(named) << (checked.empty() ? "0 errors" : checked.front());
    }
    content.files.put(content.at(f), file.second);
  }
}

}  // namespace
}  // namespace rd
