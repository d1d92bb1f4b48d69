// Runs the built `ringduel` for tests that check the program as a user runs it.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

namespace rd::testing {

struct ProgramRun {
  int status;       // exit code
  std::string out;  // stdout and stderr together
};

inline ProgramRun runRingduel(const std::string& args) {
  std::string cmd = std::string(RD_BINARY_DIR) + "/ringduel " + args + " 2>&1";
  ProgramRun r{0, ""};
  FILE* p = popen(cmd.c_str(), "r");
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  r.status = WEXITSTATUS(pclose(p));
  return r;
}

// Writes a file in the build folder under a name of the caller's (tests run in parallel: names
// must not be shared) and returns its path.
inline std::string buildFile(const std::string& name, const std::string& text) {
  std::string path = std::string(RD_BINARY_DIR) + "/" + name;
  std::ofstream(path) << text;
  return path;
}

}  // namespace rd::testing
