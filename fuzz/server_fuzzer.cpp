// server_fuzzer — libFuzzer over the match server's message handling: an input is a script of
// connections opening and closing, frames arriving and the clock moving, played against a fresh
// server core; a fake transport checks what the server says back.
//
//   o1            connection 1 opens (from 127.0.0.1; o5..o9 share 127.0.0.5)
//   1{"type":"hello","v":1,"id":"player-01","nick":"Ann","flag":2,"level":0}
//   t1500         1500 ms pass, then the server's tick
//   c1            connection 1 is gone
//
// Connections are the digits 1-9. What the server must hold to, whatever comes: every frame it
// sends decodes as a server message within the size limit, and nothing is sent to a connection
// after it is gone. The seeds are fuzz/server_seeds/; scripts/fuzz runs it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "game/online/protocol.h"
#include "server/match_server.h"

namespace {

using namespace rd::server;

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "server_fuzzer: %s: %s\n", what, detail.c_str());
  std::abort();
}

struct CheckingTransport : Transport {
  std::set<ConnectionId> open, closing;
  void send(ConnectionId c, std::string frame) override {
    if (!open.count(c)) fail("sent to a connection that is gone", frame);
    if (frame.size() > rd::online::kMaxFrameBytes) fail("frame too large", frame);
    rd::online::Decoded d = rd::online::decodeFromServer(frame);
    if (!d.ok()) fail("undecodable frame", frame + " (" + d.error + ")");
  }
  void close(ConnectionId c, std::string reason) override {
    if (!open.count(c)) fail("closed a connection that is gone", reason);
    closing.insert(c);
  }
};

DuelRules fuzzRules() {
  DuelRules r;
  r.lowest = -1;  // a short track, so that scripts reach the finish
  r.highest = 1;
  r.minGreen = 20;
  r.maxGreen = 90;
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckingTransport net;
  double now = 0;
  ServerSettings settings;
  settings.maxPerAddress = 4;
  MatchServer::Hooks hooks;
  hooks.clock = [&now] { return now; };
  hooks.rules = [](int level) {
    return level % 7 == 6 ? std::nullopt : std::optional<DuelRules>(fuzzRules());
  };
  MatchServer server(net, settings, hooks);

  std::string_view input(reinterpret_cast<const char*>(data), size);
  while (!input.empty()) {
    size_t eol = input.find('\n');
    std::string_view line = input.substr(0, eol);
    input = eol == std::string_view::npos ? std::string_view() : input.substr(eol + 1);
    if (line.empty()) continue;
    char op = line[0];
    ConnectionId c = line.size() > 1 && line[1] >= '1' && line[1] <= '9' ? ConnectionId(line[1] - '0') : 0;
    if (op == 'o' && c && !net.open.count(c)) {
      net.open.insert(c);
      server.opened(c, c >= 5 ? "127.0.0.5" : "127.0.0." + std::to_string(c));
    } else if (op == 'c' && c && net.open.count(c)) {
      server.closed(c);
      net.open.erase(c);
      net.closing.erase(c);
    } else if (op == 't') {
      double ms = std::strtod(std::string(line.substr(1, 9)).c_str(), nullptr);
      if (ms > 0 && ms < 1e7) now += ms / 1000;  // the clock never goes back
      server.tick();
    } else if (op >= '1' && op <= '9' && net.open.count(ConnectionId(op - '0'))) {
      server.received(ConnectionId(op - '0'), line.substr(1));
    }
    // A transport reports each close it was asked for, at once here.
    while (!net.closing.empty()) {
      ConnectionId gone = *net.closing.begin();
      server.closed(gone);
      net.open.erase(gone);
      net.closing.erase(gone);
    }
  }
  server.shutdown();
  return 0;
}
