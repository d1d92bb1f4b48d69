// ringduel-server: the match server for online duels. See the README's "Online play" for how to run
// it and what it trusts.
#include <sys/resource.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include "server/duel_rules.h"
#include "server/ratings.h"
#include "server/ws_server.h"
#ifdef RD_WITH_NATS
#include "server/cluster_node.h"
#include "server/nats_bus.h"
#endif

namespace {

// Turns the command line into settings, then builds and runs one server process, either alone or
// as a node of a cluster. Options are parsed first, and a bad one ends the program before anything
// is opened. The rule book and rating store are then created, and the hooks tie them to the match
// server, which reaches levels, ratings and the log through these callbacks. Whether a NATS URL
// was given decides what sits behind the WebSocket front and how matches are named for rating.
const char* kUsage =
    "usage: ringduel-server [--port N] [--bind ADDRESS] [--allow-origin ORIGIN]... [--grace SECONDS]\n"
    "                       [--max-per-address N] [--behind-proxy] [--content DIR] [--ratings FILE]\n"
    "                       [--nats URL] [--threads N]\n"
    "  --port N             TCP port (default 8090; 0 picks a free one)\n"
    "  --bind ADDRESS       address to listen on (default 127.0.0.1; 0.0.0.0 serves a network)\n"
    "  --allow-origin O     a browser origin allowed in, e.g. https://game.example (repeatable;\n"
    "                       default: pages from the host the server is reached by)\n"
    "  --grace SECONDS      how long a dropped player may take to come back (default 10)\n"
    "  --max-per-address N  open connections from one address (default 16)\n"
    "  --behind-proxy       a reverse proxy on this machine forwards the players: count each by the\n"
    "                       address its X-Forwarded-For names\n"
    "  --content DIR        the game's content, whose levels the server judges by\n"
    "  --ratings FILE       the players' ratings, an SQLite file (default ringduel-ratings.db); the\n"
    "                       servers of one cluster on one machine may share it\n"
    "  --threads N          I/O threads for the connections (default: one per core, at most 4)\n"
#ifdef RD_WITH_NATS
    "  --nats URL           join the cluster of servers on this NATS server, e.g. nats://127.0.0.1:4222:\n"
    "                       players on any of them meet (default: match in this process alone)\n";
#else
    "  --nats URL           not in this build: libnats (libnats-dev) was missing when it was configured\n";
#endif

// Accepts only text that strtod consumes to its end: "80x" and an empty argument both fail. The
// range test is written as a negation so that NaN, which compares false with everything, is
// refused too. On failure `out` keeps its old value.
bool number(const char* text, double lo, double hi, double& out) {
  char* end = nullptr;
  double v = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(v >= lo && v <= hi)) return false;
  out = v;
  return true;
}

}  // namespace

// Exits with 0 after help or a normal stop, 2 for a command line it cannot use, and 1 for an
// exception thrown during setup or while running.
int main(int argc, char** argv) {
  using namespace rd::server;
  ListenSettings listen;
  ServerSettings settings;
  std::string contentRoot = RD_CONTENT_DIR;
  std::string ratingsFile = "ringduel-ratings.db";
  std::string natsUrl;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--behind-proxy") {
      listen.behindProxy = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // Options without a value must be handled above this point, since everything from here on
    // takes the next argument.
    if (i + 1 >= argc) {
      std::fprintf(stderr, "ringduel-server: %s needs a value\n%s", arg.c_str(), kUsage);
      return 2;
    }
    const char* value = argv[++i];
    double v = 0;
    // A number out of range makes its own branch false, and no later name matches, so it ends in
    // the final else with the unknown options: "--port 70000" prints the usage and exits with 2.
    if (arg == "--port" && number(value, 0, 65535, v))
      listen.port = static_cast<uint16_t>(v);
    else if (arg == "--bind")
      listen.bind = value;
    else if (arg == "--content")
      contentRoot = value;
    else if (arg == "--ratings")
      ratingsFile = value;
    else if (arg == "--nats")
      natsUrl = value;
    else if (arg == "--allow-origin")
      listen.allowedOrigins.emplace_back(value);
    else if (arg == "--grace" && number(value, 0, 3600, v))
      settings.grace = v;
    else if (arg == "--max-per-address" && number(value, 1, 1e6, v))
      settings.maxPerAddress = static_cast<int>(v);
    else if (arg == "--threads" && number(value, 1, 64, v))
      listen.threads = static_cast<int>(v);
    else {
      std::fprintf(stderr, "ringduel-server: cannot use %s %s\n%s", arg.c_str(), value, kUsage);
      return 2;
    }
  }
  // Each connection is a descriptor: take all the system lets this user have (no privilege needed).
  if (rlimit files{}; getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    // A refusal is ignored: the server then runs with the limit it already had.
    setrlimit(RLIMIT_NOFILE, &files);
  }
  // Must come before the first output to stdout, which would otherwise be fully buffered when sent
  // to a file or pipe.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // one line per match, seen as it happens
  try {
    RuleBook book(contentRoot);
    // A content root that does not load yields no rules for any level, so probing the first one
    // stops the start here instead of leaving matches without rules later.
    if (!book.forLevel(0))
      throw std::runtime_error("no duel at the first level in the content at " + contentRoot);
    RatingStore ratings(ratingsFile);
    MatchServer::Hooks hooks;
    hooks.ratingOf = [&ratings](const std::string& id) {
      try {
        return ratings.rating(id);
      } catch (const std::exception&) {  // unreadable now: pair as someone new rather than not at all
        return kStartRating;
      }
    };
    // Alone, match ids repeat from one run to the next: each is rated as it ends. In a cluster the
    // node names each match once across servers and runs, and the store keeps to that.
    hooks.rate = [&ratings, cluster = !natsUrl.empty()](const std::string& match,
                                                        const std::array<std::string, 2>& ids, int winner) {
      return ratings.record(ids, winner, cluster ? match : "");
    };
    hooks.log = [](const std::string& line) { std::printf("%s\n", line.c_str()); };
    // Level 1 on the wire is stored level 0, the one probed above; level 5 asks the book for 4.
    hooks.rules = [&book](int level) { return book.forLevel(level - 1); };  // the wire counts from 1
    // Declared after the book and the store, so it is destroyed before them: the hooks it holds
    // refer to both.
    std::unique_ptr<WsServer> serving;
    std::string clusterId;
    if (natsUrl.empty()) {
      serving = std::make_unique<WsServer>(listen, settings, std::move(hooks));
    } else {
#ifdef RD_WITH_NATS
      // A copy for the front's own log, as the factory below hands the whole set of hooks to the
      // node.
      auto log = hooks.log;
      serving = std::make_unique<WsServer>(
          listen, settings,
          [&](const EndpointHost& host) {
            auto node = std::make_unique<ClusterNode>(host, std::make_unique<NatsBus>(natsUrl, host.post),
                                                      settings, hooks);
            // Read now, because returning the node gives up ownership of it.
            clusterId = node->id();
            return node;
          },
          log);
#else
      // The option is parsed in every build, so asking for a cluster here fails with exit code 1
      // rather than quietly serving alone.
      throw std::runtime_error("--nats: this build has no NATS client (libnats-dev was missing)");
#endif
    }
    WsServer& server = *serving;
    // The port comes from the server, not the settings, because with "--port 0" only the server
    // knows which one it got.
    std::printf("ringduel-server listening on %s:%u\n", listen.bind.c_str(), unsigned(server.port()));
    if (!clusterId.empty()) std::printf("cluster: this server is %s\n", clusterId.c_str());
    server.run();
    std::printf("ringduel-server stopped\n");
    std::printf("frames handled: %s\n", server.handlingSummary().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ringduel-server: %s\n", e.what());
    return 1;
  }
  return 0;
}
