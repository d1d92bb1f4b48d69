// ServerProcess — the built ringduel-server run as a user runs it, on a free loopback port, for
// tests that need the real program (signals, sockets). It is killed when the test ends. Its ratings
// live in memory unless args name a --ratings file.
//
//   ServerProcess server("--grace 1");
//   WsClient a(server.port());
//   server.signal(SIGTERM);
//   EXPECT_EQ(server.wait(), 0);
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

namespace rd::testing {

class ServerProcess {
 public:
  // shell: run before the server in its shell, e.g. "ulimit -n 96;".
  explicit ServerProcess(const std::string& args = "", const std::string& shell = "") {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      std::string cmd = shell + "exec " + std::string(RD_BINARY_DIR) +
                        "/ringduel-server --port 0 --ratings :memory: " + args;
      execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    out_ = out[0];
    std::string first = readLine(10);
    size_t colon = first.rfind(':');
    if (first.find("listening on") == std::string::npos || colon == std::string::npos)
      throw std::runtime_error("ringduel-server did not start: " + first);
    port_ = static_cast<uint16_t>(std::atoi(first.c_str() + colon + 1));
  }
  ~ServerProcess() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(out_);
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  uint16_t port() const { return port_; }

  // The next line the server prints, or "" after timeoutSeconds.
  std::string readLine(double timeoutSeconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
      if (size_t nl = pending_.find('\n'); nl != std::string::npos) {
        std::string line = pending_.substr(0, nl);
        pending_.erase(0, nl + 1);
        return line;
      }
      auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return {};
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, int(left.count())) <= 0) return {};
      char buf[512];
      ssize_t n = read(out_, buf, sizeof buf);
      if (n <= 0) return {};
      pending_.append(buf, size_t(n));
    }
  }

  void signal(int number) { kill(pid_, number); }
  // Waits (at most timeoutSeconds) for the exit: its code, or -1 if it did not end.
  int wait(double timeoutSeconds = 10) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  uint16_t port_ = 0;
  bool exited_ = false;
  std::string pending_;
};

}  // namespace rd::testing
