// The hosts' files: the desktop's and the memory ones that tests use answer alike, so a test on
// files in memory shows what the desktop would do.
#include "platform/core/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "backend/files/posix_files.h"

namespace rd {
namespace {

// Runs each test once per host: false picks the desktop's files and true the memory ones. Both
// members exist in every run, but files() hands out only the one chosen, so a test body must go
// through it.
struct FilesOnEitherHost : ::testing::TestWithParam<bool> {
  std::string root;
  PosixFiles desktop;
  MemoryFiles memory;
  void SetUp() override {
    char t[] = "/tmp/rd_files_XXXXXX";
    // mkdtemp writes the folder's final name over the X's, so it needs a writable array and not a
    // string literal.
    root = mkdtemp(t);
  }
  // The memory run gets a real folder too, which it uses only as a path prefix, and it is removed
  // here in both runs.
  void TearDown() override { std::system(("rm -rf " + root).c_str()); }
  // The cast gives both branches the common type Files&. The two classes are otherwise unrelated
  // and the conditional would not compile.
  Files& files() { return GetParam() ? static_cast<Files&>(memory) : desktop; }
  std::string at(const std::string& rel) const { return root + "/" + rel; }
  // Reads whole, as the content loader does.
  FileResult read(const std::string& rel, std::string& text, size_t maxBytes = SIZE_MAX) {
    // The callback appends, since a file may arrive in several pieces, so text from an earlier
    // read has to go first.
    text.clear();
    return files().read(
        at(rel), [&](std::string_view piece) { text.append(piece); }, maxBytes);
  }
};
INSTANTIATE_TEST_SUITE_P(Hosts, FilesOnEitherHost, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Memory" : "Desktop"; });

TEST_P(FilesOnEitherHost, ReadsAndListingsAnswerAlike) {
  ASSERT_TRUE(files().writeAtomically(at("levels/a.json"), "{}").ok());
  ASSERT_TRUE(files().writeAtomically(at("levels/sub/b.json"), std::string(3000, 'x')).ok());
  using S = FileResult::Status;
  // The limit is inclusive: a file of 3000 bytes is refused at 2999 and read at 3000. The reasons
  // are compared word for word, which holds the memory files to the system's own wording.
  const struct {
    const char* path;
    size_t maxBytes;
    S status;
    std::string why, text;
  } cases[] = {
      {"levels/a.json", SIZE_MAX, S::Ok, "", "{}"},
      {"levels/./a.json", SIZE_MAX, S::Ok, "", "{}"},
      {"levels/none.json", SIZE_MAX, S::Absent, "No such file or directory", ""},
      {"levels", SIZE_MAX, S::Refused, "a folder, not a file", ""},
      {"levels/sub/b.json", 2999, S::Refused, "larger than 2999 bytes", ""},
      {"levels/sub/b.json", 3000, S::Ok, "", std::string(3000, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string text;
    FileResult r = read(c.path, text, c.maxBytes);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.why, c.why);
    // After a failure only the status and the reason count; what the buffer then holds is left
    // open.
    if (r.ok()) {
      EXPECT_EQ(text, c.text);
    }
  }
  std::vector<std::string> names;
  ASSERT_TRUE(files().list(at("levels"), names).ok());
  // The order of a listing is not part of the contract, so it is sorted before comparing. The
  // names are bare and cover one level only: "sub" appears, b.json does not.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.json", "sub"}));
  EXPECT_EQ(files().list(at("none"), names).status, S::Absent);
  EXPECT_FALSE(files().list(at("levels/a.json"), names).ok());
  EXPECT_EQ(files().inspect(at("levels/a.json")).kind, PathKind::File);
  EXPECT_EQ(files().inspect(at("levels/none.json")).kind, PathKind::Absent);
  PathInfo sub = files().inspect(at("levels/sub")), again = files().inspect(at("levels/./sub"));
  EXPECT_EQ(sub.kind, PathKind::Folder);
  EXPECT_EQ(sub.folder, again.folder) << "one folder, however it is spelt";
  EXPECT_NE(sub.folder, files().inspect(at("levels")).folder);
}

TEST_P(FilesOnEitherHost, WritesReplaceWholeAndNothingSetAsideIsOverwritten) {
  std::string store = at("deep/er/prefs.json"), text;
  ASSERT_TRUE(files().writeAtomically(store, "one").ok()) << "the folders on the way are made";
  ASSERT_TRUE(files().writeAtomically(store, "two").ok());
  ASSERT_TRUE(read("deep/er/prefs.json", text).ok());
  EXPECT_EQ(text, "two");
  EXPECT_FALSE(files().writeAtomically(at("deep/er"), "x").ok()) << "a folder is never replaced";
  // Nor is a file made a folder, and the answer says so (not whatever the last call left behind).
  EXPECT_EQ(files().writeAtomically(store + "/under", "x").why, "Not a directory");

  // Receives the name the file was set aside under. The flag decides what happens to the original:
  // true keeps it in place, false moves it away.
  std::string kept;
  ASSERT_TRUE(files().setAside(store, ".damaged", true, kept).ok());
  EXPECT_EQ(kept, store + ".damaged");
  ASSERT_TRUE(read("deep/er/prefs.json", text).ok()) << "a second name leaves the file in place";
  ASSERT_TRUE(files().setAside(store, ".damaged", false, kept).ok());
  // ".damaged" is already taken by the first call, so a number is added and the earlier copy
  // survives.
  EXPECT_EQ(kept, store + ".damaged.1");
  EXPECT_EQ(read("deep/er/prefs.json", text).status, FileResult::Status::Absent) << "moved";
  ASSERT_TRUE(read("deep/er/prefs.json.damaged.1", text).ok());
  EXPECT_EQ(text, "two");
  EXPECT_EQ(files().setAside(store, ".damaged", false, kept).status, FileResult::Status::Absent);
  EXPECT_TRUE(files().lock(store)) << "a lock handle, held or not, is always given";
}

}  // namespace
}  // namespace rd
