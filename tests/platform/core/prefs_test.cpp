// The preference store: absent keys, atomic writes, and damaged files.
#include "platform/core/prefs.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace rd {
namespace {

struct PrefsFile : ::testing::Test {
  std::string path;
  void SetUp() override {
    char t[] = "/tmp/rd_prefs_XXXXXX";
    path = std::string(mkdtemp(t)) + "/prefs.json";
  }
  void TearDown() override { std::system(("rm -rf " + path.substr(0, path.rfind('/'))).c_str()); }
  std::string read(const std::string& p) const {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
};

TEST_F(PrefsFile, AbsentReadsZeroAndValuesPersist) {
  {
    FilePrefStore s(path);
    EXPECT_EQ(s.getInt("Level"), 0);
    EXPECT_FALSE(s.hasKey("Level"));
    s.setInt("Level", 4);
    s.setInt("TutorialStep", -2);
  }
  FilePrefStore again(path);
  EXPECT_EQ(again.getInt("Level"), 4);
  EXPECT_EQ(again.getInt("TutorialStep"), -2);
}

TEST_F(PrefsFile, DamagedStoreIsReportedOnceReadAsEmptyAndKeptAside) {
  const char* damaged[] = {"{\"Level\": 3", "[1, 2]", "{\"Level\": \"three\"}", "{\"Level\": 99999999999}",
                           ""};
  for (const char* text : damaged) {
    std::ofstream(path) << text;
    int warnings = 0;
    FilePrefStore s(path, [&](const std::string&) { ++warnings; });
    EXPECT_EQ(warnings, 1) << text;
    EXPECT_EQ(s.getInt("Level"), 0) << text;
    EXPECT_EQ(read(path + ".damaged"), text) << "the damaged file is kept, not overwritten";
    s.setInt("Level", 1);
    EXPECT_EQ(FilePrefStore(path).getInt("Level"), 1);
  }
}

TEST_F(PrefsFile, KillDuringWritesNeverLeavesATornStore) {
  { FilePrefStore(path).setInt("Level", 0); }
  // A child writes as fast as it can and is killed at a random moment; the store must always parse
  // and hold one of the values that was written whole.
  for (int round = 0; round < 20; ++round) {
    pid_t pid = fork();
    if (pid == 0) {
      FilePrefStore s(path);
      for (int i = 1;; ++i) s.setInt("Level", i);
    }
    usleep(2000 + round * 500);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    int warnings = 0;
    FilePrefStore s(path, [&](const std::string&) { ++warnings; });
    EXPECT_EQ(warnings, 0) << "round " << round << ": " << read(path);
    EXPECT_GE(s.getInt("Level"), 0);
  }
}

}  // namespace
}  // namespace rd
