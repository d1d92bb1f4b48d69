// The preference store: absent keys, atomic writes, damaged files, and two copies on one store.
// What the store decides runs on the desktop's files and on files in memory alike; links, folders,
// permissions, locks and killed writers only on the desktop's.
//
// Index of this file:
//   [SECTION] Fixtures
//   [SECTION] On either host: reading, damage, merging
//   [SECTION] On the desktop's files: links, folders, permissions, copies at once
#include "platform/core/prefs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "backend/files/posix_files.h"

namespace rd {
namespace {

// [SECTION] Fixtures
struct PrefsFile : ::testing::Test {
  std::string path;
  PosixFiles desktop;
  MemoryFiles memory;
  bool inMemory = false;
  void SetUp() override {
    char t[] = "/tmp/rd_prefs_XXXXXX";
    path = std::string(mkdtemp(t)) + "/prefs.json";
  }
  void TearDown() override { std::system(("rm -rf " + path.substr(0, path.rfind('/'))).c_str()); }
  Files& files() { return inMemory ? static_cast<Files&>(memory) : desktop; }
  void put(const std::string& p, const std::string& text) {
    if (inMemory)
      memory.put(p, text);
    else
      std::ofstream(p) << text;
  }
  void erase(const std::string& p) {
    if (inMemory)
      memory.remove(p);
    else
      std::remove(p.c_str());
  }
  std::string read(const std::string& p) const {
    if (inMemory) return memory.text(p);
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
};

struct PrefsOnEitherHost : PrefsFile, ::testing::WithParamInterface<bool> {
  PrefsOnEitherHost() { inMemory = GetParam(); }
};
INSTANTIATE_TEST_SUITE_P(Hosts, PrefsOnEitherHost, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Memory" : "Desktop"; });

// [SECTION] On either host: reading, damage, merging
TEST_P(PrefsOnEitherHost, AbsentReadsZeroAndValuesPersist) {
  {
    FilePrefStore s(files(), path);
    EXPECT_EQ(s.getInt("Level"), 0);
    EXPECT_FALSE(s.hasKey("Level"));
    s.setInt("Level", 4);
    s.setInt("TutorialStep", -2);
  }
  FilePrefStore again(files(), path);
  EXPECT_EQ(again.getInt("Level"), 4);
  EXPECT_EQ(again.getInt("TutorialStep"), -2);
}

TEST_P(PrefsOnEitherHost, DamagedStoreIsReportedOnceReadAsEmptyAndEveryCopyIsKept) {
  const char* damaged[] = {"{\"Level\": 3", "[1, 2]", "null", ""};
  for (size_t i = 0; i < std::size(damaged); ++i) {
    put(path, damaged[i]);
    std::vector<std::string> warnings;
    FilePrefStore s(files(), path, [&](const std::string& w) { warnings.push_back(w); });
    ASSERT_EQ(warnings.size(), 1u) << damaged[i];
    EXPECT_EQ(s.getInt("Level"), 0) << damaged[i];
    // A later damage never overwrites an earlier copy.
    std::string aside = path + ".damaged";
    if (i > 0) aside += '.' + std::to_string(i);
    EXPECT_EQ(read(aside), damaged[i]);
    EXPECT_NE(warnings[0].find("kept as " + aside), std::string::npos) << warnings[0];
    s.setInt("Level", 1);
    EXPECT_EQ(FilePrefStore(files(), path).getInt("Level"), 1);
  }
}

TEST_P(PrefsOnEitherHost, EveryReadableEntryIsKeptAndTheRestWrittenBackUnchanged) {
  put(path, R"({"Level": 5.0, "Nickname": "Ada", "Big": 2147483648, "Low": -2147483649,
                            "Odd": {"a": [1, 2]}, "Half": 2.5})");
  int warnings = 0;
  FilePrefStore s(files(), path, [&](const std::string&) { ++warnings; });
  EXPECT_EQ(warnings, 0);
  EXPECT_EQ(s.getInt("Level"), 5);
  EXPECT_EQ(s.getString("Nickname"), "Ada");
  EXPECT_EQ(s.getString("Level"), "") << "a number is not a string";
  EXPECT_EQ(s.getInt("Big"), INT_MAX) << "out of range reads saturated";
  EXPECT_EQ(s.getInt("Low"), INT_MIN);
  EXPECT_EQ(s.getInt("Half"), 0);
  s.setInt("Level", 6);
  s.setString("Nickname", "Bo");
  auto j = nlohmann::json::parse(read(path));
  EXPECT_EQ(j["Level"], 6);
  EXPECT_EQ(j["Nickname"], "Bo");
  EXPECT_EQ(j["Big"], 2147483648u);
  EXPECT_EQ(j["Odd"], nlohmann::json::parse(R"({"a": [1, 2]})"));
  EXPECT_EQ(j["Half"], 2.5);
}

TEST_P(PrefsOnEitherHost, AnEntryThatCannotBeReadCostsOnlyItself) {
  struct Case {
    const char* what;
    std::string bad;  // the value of "X"
  };
  const Case cases[] = {
      {"a number past a double", "1e400"},
      {"a lone surrogate", R"("\ud800")"},
      {"an invalid UTF-8 byte",
       "\"a\xff"
       "b\""},
      {"nesting that overflowed the stack", std::string(100000, '[') + std::string(100000, ']')},
      {"nesting past the limit, small", std::string(1000, '[') + std::string(1000, ']')},
      {"a value of 2 MiB", '"' + std::string(2 << 20, 'a') + '"'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    erase(path + ".damaged");
    const std::string before = "{\"Level\": 9, \"X\": " + c.bad + ", \"Nickname\": \"Ada\"}";
    put(path, before);
    std::vector<std::string> warnings;
    FilePrefStore s(files(), path, [&](const std::string& w) { warnings.push_back(w); });
    EXPECT_EQ(s.getInt("Level"), 9);
    EXPECT_EQ(s.getString("Nickname"), "Ada");
    EXPECT_FALSE(s.hasKey("X"));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("'X'"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("kept as " + path + ".damaged"), std::string::npos) << warnings[0];
    EXPECT_TRUE(read(path + ".damaged") == before) << "the damaged file is kept as it was";
    // The store itself was written again without the entry, and no bigger.
    std::string after = read(path);
    EXPECT_LE(after.size(), before.size());
    auto j = nlohmann::json::parse(after);
    EXPECT_EQ(j, nlohmann::json::parse(R"({"Level": 9, "Nickname": "Ada"})"));
    s.setInt("Level", 10);
    EXPECT_EQ(FilePrefStore(files(), path).getInt("Level"), 10);
  }
}

TEST_P(PrefsOnEitherHost, SavingNeverGrowsWhatItDidNotChange) {
  // Nesting within the limit, numbers in any spelling, a big but valid store: all read, kept as written.
  std::string nested = std::string(12, '[') + "1e5, 2.50" + std::string(12, ']');
  std::string filler = '"' + std::string(40000, 'f') + '"';
  std::string before = "{\"Level\": 1, \"Nested\": " + nested + ", \"Odd\": {\"a\" : 1E+2}";
  for (int i = 0; i < 40; ++i) before += ", \"Filler" + std::to_string(i) + "\": " + filler;
  before += "}";
  ASSERT_GT(before.size(), size_t(1) << 20) << "a valid store over 1 MiB";
  put(path, before);
  int warnings = 0;
  FilePrefStore s(files(), path, [&](const std::string&) { ++warnings; });
  EXPECT_EQ(warnings, 0);
  EXPECT_EQ(s.getInt("Level"), 1);
  EXPECT_EQ(s.getString("Filler39").size(), 40000u);
  for (int level = 2; level <= 5; ++level) s.setInt("Level", level);
  std::string after = read(path);
  EXPECT_LE(after.size(), before.size());
  EXPECT_NE(after.find(nested), std::string::npos) << "an entry it does not read stays byte for byte";
  EXPECT_NE(after.find("{\"a\" : 1E+2}"), std::string::npos);
  EXPECT_EQ(FilePrefStore(files(), path).getInt("Level"), 5);
}

// [SECTION] On the desktop's files: links, folders, permissions, copies at once
TEST_F(PrefsFile, OnlyARegularFileOfOursIsEverReplaced) {
  std::string dir = path.substr(0, path.rfind('/'));
  // A directory at the store's path: reported, left alone, the values last this run.
  ::mkdir(path.c_str(), 0755);
  std::vector<std::string> warnings;
  {
    FilePrefStore s(files(), path, [&](const std::string& w) { warnings.push_back(w); });
    s.setInt("Level", 3);
    EXPECT_EQ(s.getInt("Level"), 3);
    EXPECT_FALSE(s.persistent());
  }
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_NE(::stat((path + ".damaged").c_str(), &st), 0);
  ASSERT_EQ(warnings.size(), 1u);
  ::rmdir(path.c_str());
  // A symlink is followed: the target is written, the link stays a link.
  std::string target = dir + "/real.json";
  std::ofstream(target) << R"({"Level": 2})";
  ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
  FilePrefStore(files(), path).setInt("Level", 7);
  ASSERT_EQ(::lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(nlohmann::json::parse(read(target))["Level"], 7);
  // A link to a store not written yet stays a link too; its target is made.
  std::string later = dir + "/later.json", link = dir + "/link.json";
  ASSERT_EQ(::symlink("later.json", link.c_str()), 0);
  FilePrefStore(files(), link).setInt("Level", 8);
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(nlohmann::json::parse(read(later))["Level"], 8);
}

TEST_F(PrefsFile, AFreshMachineGetsItsFolderAndAKilledCopysTemporaryIsCleared) {
  std::string root = path.substr(0, path.rfind('/'));
  std::string deep = root + "/home/.local/share/ringduel/prefs.json";
  FilePrefStore(files(), deep).setInt("Level", 2);
  EXPECT_EQ(FilePrefStore(files(), deep).getInt("Level"), 2);
  // A pid that surely is not running: a child that has been reaped.
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  waitpid(dead, nullptr, 0);
  std::string orphan = deep + ".tmp." + std::to_string(dead);
  std::ofstream(orphan) << "{";
  FilePrefStore again(files(), deep);
  struct stat st;
  EXPECT_NE(::stat(orphan.c_str(), &st), 0) << "orphaned temporary left behind";
}

TEST_F(PrefsFile, UnreadableOrStuckStoresAreNeverOverwritten) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  std::string dir = path.substr(0, path.rfind('/'));
  std::ofstream(path) << "{\"Level\": 9}";
  ::chmod(path.c_str(), 0);
  std::vector<std::string> warnings;
  {
    FilePrefStore s(files(), path, [&](const std::string& w) { warnings.push_back(w); });
    s.setInt("Level", 1);
  }
  ::chmod((path + ".damaged").c_str(), 0644);
  EXPECT_EQ(read(path + ".damaged"), "{\"Level\": 9}") << "an unreadable store is kept aside";
  // In a read-only folder nothing can be kept aside: the warning says so and the file stays.
  std::ofstream(path) << "broken";
  ::chmod(dir.c_str(), 0555);
  warnings.clear();
  {
    FilePrefStore s(files(), path, [&](const std::string& w) { warnings.push_back(w); });
    s.setInt("Level", 1);
  }
  ::chmod(dir.c_str(), 0755);
  ASSERT_FALSE(warnings.empty());
  EXPECT_NE(warnings[0].find("could not keep a copy"), std::string::npos) << warnings[0];
  EXPECT_EQ(read(path), "broken");
}

TEST_F(PrefsFile, TwoCopiesOnOneStoreLoseNothing) {
  // A copy still on an old level cannot lower the stored one.
  { FilePrefStore(files(), path).setInt("Level", 3); }
  FilePrefStore stale(files(), path);
  stale.keepHighest("Level");
  {
    FilePrefStore ahead(files(), path);
    ahead.setInt("Level", 30);
  }
  stale.setInt("Level", 4);
  EXPECT_EQ(FilePrefStore(files(), path).getInt("Level"), 30);
  EXPECT_EQ(stale.getInt("Level"), 30);
  // Two writers at once, each with keys of its own: neither loses the other's.
  pid_t kids[2];
  for (int k = 0; k < 2; ++k)
    if ((kids[k] = fork()) == 0) {
      FilePrefStore s(files(), path);
      s.keepHighest("Level");
      for (int i = 1; i <= 50; ++i) {
        s.setInt("Writer" + std::to_string(k), i);
        s.setInt("Level", k == 0 ? 30 + i : i);
      }
      _exit(0);
    }
  for (pid_t k : kids) waitpid(k, nullptr, 0);
  FilePrefStore after(files(), path);
  EXPECT_EQ(after.getInt("Writer0"), 50);
  EXPECT_EQ(after.getInt("Writer1"), 50);
  EXPECT_EQ(after.getInt("Level"), 80);
}

TEST_F(PrefsFile, KillDuringWritesNeverLeavesATornStore) {
  { FilePrefStore(files(), path).setInt("Level", 0); }
  // A child writes as fast as it can and is killed at a random moment; the store must always parse
  // and hold one of the values that was written whole.
  for (int round = 0; round < 20; ++round) {
    pid_t pid = fork();
    if (pid == 0) {
      FilePrefStore s(files(), path);
      for (int i = 1;; ++i) s.setInt("Level", i);
    }
    usleep(2000 + round * 500);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    int warnings = 0;
    FilePrefStore s(files(), path, [&](const std::string&) { ++warnings; });
    EXPECT_EQ(warnings, 0) << "round " << round << ": " << read(path);
    EXPECT_GE(s.getInt("Level"), 0);
  }
}

}  // namespace
}  // namespace rd
