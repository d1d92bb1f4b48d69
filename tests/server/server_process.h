// ServerProcess — the built ringduel-server run as a user runs it, on a free loopback port, for
// tests that need the real program (signals, sockets). It is killed when the test ends. Its ratings
// live in memory unless args name a --ratings file.
//
//   ServerProcess server("--grace 1");
//   WsClient a(server.port());
//   server.signal(SIGTERM);
//   EXPECT_EQ(server.wait(), 0);
#pragma once

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "tests/server/child_process.h"

namespace rd::testing {

class ServerProcess : public ChildProcess {
 public:
  // shell: run before the server in its shell, e.g. "ulimit -n 96;".
  explicit ServerProcess(const std::string& args = "", const std::string& shell = "")
      : ChildProcess(shell + "exec " + std::string(RD_BINARY_DIR) +
                     "/ringduel-server --port 0 --ratings :memory: " + args) {
    std::string first = readLine(10);
    size_t colon = first.rfind(':');
    if (first.find("listening on") == std::string::npos || colon == std::string::npos)
      throw std::runtime_error("ringduel-server did not start: " + first);
    port_ = static_cast<uint16_t>(std::atoi(first.c_str() + colon + 1));
  }

  uint16_t port() const { return port_; }

 private:
  uint16_t port_ = 0;
};

}  // namespace rd::testing
