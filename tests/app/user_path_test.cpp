// Paths on the command line: from the current folder first, else from the content root; the same
// file reads the same (content-relative) however it was named; a missing one says where it looked.
#include "app/user_path.h"

#include <gtest/gtest.h>

#include "tests/content_dir.h"

namespace rd::app {
namespace {

TEST(UserPath, FromTheCurrentFolderElseTheContentRoot) {
  rd::testing::ContentDir top;  // the current folder; the content root is top/content
  top.write("content/scenes/a.json", "{}");
  top.write("content/levels/l.json", "{}");
  top.write("mine/scene.json", "{}");
  const std::string t = top.root;
  struct Case {
    std::string given;
    PathKind kind;
    std::string resolved;  // empty: an error that names both places
  };
  const Case cases[] = {
      {"content", PathKind::Folder, "."},  // the content root itself, named from its parent
      {".", PathKind::Folder, t},
      {"content/levels", PathKind::Folder, "levels"},
      {"levels", PathKind::Folder, "levels"},  // not here: from the content root
      {"scenes/a.json", PathKind::File, "scenes/a.json"},
      {t + "/content/scenes/a.json", PathKind::File, "scenes/a.json"},
      {"content/../content/scenes/a.json", PathKind::File, "scenes/a.json"},
      {"mine/scene.json", PathKind::File, t + "/mine/scene.json"},
      {t + "/mine", PathKind::Folder, t + "/mine"},
      {"nope.json", PathKind::File, ""},
      {"levels", PathKind::File, ""},             // a folder is no scene file
      {"mine/scene.json", PathKind::Folder, ""},  // nor a file a folder
  };
  for (const Case& c : cases) {
    std::string path = c.given, error;
    bool found = resolveUserPath("--opt", path, c.kind, "content", error, t);
    EXPECT_EQ(found, !c.resolved.empty()) << c.given << ": " << error;
    if (found) {
      EXPECT_EQ(path, c.resolved) << c.given;
    } else {
      EXPECT_EQ(error.rfind("--opt " + c.given + ": no such ", 0), 0u) << error;
      EXPECT_NE(error.find("looked in " + t + "/" + c.given + " and " + t + "/content/" + c.given),
                std::string::npos)
          << error;
    }
  }
}

}  // namespace
}  // namespace rd::app
