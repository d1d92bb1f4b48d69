// A content folder of a test's own in /tmp, removed when the test ends.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace rd::testing {

struct ContentDir {
  std::string root;
  ContentDir() {
    char tmpl[] = "/tmp/rd_content_XXXXXX";
    root = mkdtemp(tmpl);
  }
  ~ContentDir() { std::system(("rm -rf " + root).c_str()); }
  ContentDir(const ContentDir&) = delete;
  ContentDir& operator=(const ContentDir&) = delete;
  // Writes a content-relative file, making its folders.
  void write(const std::string& rel, const std::string& text) const {
    std::string full = root + "/" + rel;
    for (size_t i = root.size() + 1; i < full.size(); ++i)
      if (full[i] == '/') ::mkdir(full.substr(0, i).c_str(), 0755);
    std::ofstream(full) << text;
  }
};

}  // namespace rd::testing
