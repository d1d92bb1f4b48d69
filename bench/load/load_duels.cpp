// rd_load_duels — drives many concurrent duels of scripted players through one ringduel-server it
// starts itself on loopback, with the real protocol, and prints what the load did to it:
//   rd_load_duels --server build/release/ringduel-server --duels 1000 --seconds 60 [--threads 4]
// Every player says hello, queues, and once matched throws on its own rhythm (armed, a wait, a tap)
// and pings once a second (the round trips count from a second after the last has connected); after a finish
// it queues again until the time is up. The run is bounded: it connects only to 127.0.0.1, stops sending at
// --seconds and ends at most 15 s later.
//
// Figures (one JSON line at the end): the server's p99 handling per frame from its read to the core
// done with it, and of the core's own work on it (the server's timing, printed when it stops, and
// started afresh by a SIGUSR1 when the round trips start to count), p99 round trip
// of the pings, events lost (a tap never judged) or out of order (a throw's number not the one after the last
// of its side, a glass step other than one slot, two sides of a match that saw different orders), the
// server's peak RSS, and duels per core: the duels held over the cores the server used, its CPU time (user
// and system, every thread of the process, from its start) over the run's wall time (ramp and hold). The same
// count for any program, so a relay with threads of its own (Node's garbage collector, libuv's pool) is
// charged for them too; the kernel's loopback work is charged partly to the sender, alike for both. --server
// may name another program that takes --port 0 and prints "listening on HOST:PORT" first
// (bench/load/relay.mjs).
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Before Asio: Boost 1.74's awaitable.hpp uses std::exchange without including it.
#include <utility>
// Then the rest, sorted.
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "game/online/protocol.h"
#include "server/latency_histogram.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using namespace rd::online;

struct Options {
  std::string server;
  int duels = 100;
  double seconds = 10;
  int threads = 4;
  double ramp = 5;        // seconds over which the players connect
  int serverThreads = 0;  // the server's I/O threads (its --threads); 0: its own default
};

struct Tally {
  rd::server::LatencyHistogram rtt;
  // matches and finishes as each side saw them: twice each
  uint64_t frames = 0, matches = 0, finishes = 0, lost = 0, reordered = 0, failedConnections = 0, closed = 0;
  std::string closeReason;  // the first the server gave
  void merge(const Tally& o) {
    rtt.merge(o.rtt);
    frames += o.frames, matches += o.matches, finishes += o.finishes, lost += o.lost;
    reordered += o.reordered, failedConnections += o.failedConnections, closed += o.closed;
    if (closeReason.empty()) closeReason = o.closeReason;
  }
};

// What each match looked like to the first of its sides to finish: the other must agree.
struct Agreement {
  std::mutex lock;
  std::unordered_map<std::string, uint64_t> firstSeen;
  // True when this side's order differs from the other's (known once both have finished).
  bool disagrees(const std::string& match, uint64_t order) {
    std::lock_guard<std::mutex> hold(lock);
    auto [it, fresh] = firstSeen.try_emplace(match, order);
    if (fresh) return false;
    bool differ = it->second != order;
    firstSeen.erase(it);
    return differ;
  }
};

double msNow() { return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count(); }

class Player : public std::enable_shared_from_this<Player> {
 public:
  Player(asio::io_context& io, uint16_t port, std::string id, Tally& tally, Agreement& agreement,
         double measureFromMs, Clock::time_point until, uint32_t seed)
      : ws_(io),
        timer_(io),
        pinger_(io),
        port_(port),
        id_(std::move(id)),
        tally_(tally),
        agreement_(agreement),
        measureFromMs_(measureFromMs),
        until_(until),
        random_(seed) {}

  void start() {
    beast::get_lowest_layer(ws_).async_connect(
        tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_),
        [self = shared_from_this()](beast::error_code ec) { self->onConnected(ec); });
  }

  // A tap still waiting for its verdict long after it was sent is a lost event.
  bool waitingLong() const { return tapSentAt_ > 0 && msNow() - tapSentAt_ > 2000; }

 private:
  void onConnected(beast::error_code ec) {
    if (ec) return failed();
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), ignored);
    ws_.async_handshake("127.0.0.1", "/", [self = shared_from_this()](beast::error_code e) {
      if (e) return self->failed();
      self->send(Hello{kProtocolVersion, self->id_, "Load", 1, 1});
      self->read();
      self->schedulePing();
    });
  }
  void failed() { ++tally_.failedConnections; }
  void lostServer(beast::error_code ec) {
    if (Clock::now() >= until_) return;  // the run is over
    ++tally_.closed;
    if (tally_.closeReason.empty())
      tally_.closeReason = ec == websocket::error::closed
                               ? std::string(ws_.reason().reason.data(), ws_.reason().reason.size())
                               : ec.message();
  }

  void read() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, size_t) {
      if (ec) return self->lostServer(ec);
      std::string frame = beast::buffers_to_string(self->buffer_.data());
      self->buffer_.consume(self->buffer_.size());
      self->onFrame(frame);
      self->read();
    });
  }

  void onFrame(const std::string& frame) {
    ++tally_.frames;
    Decoded d = decodeFromServer(frame);
    if (!d.ok()) return;
    Message& m = *d.message;
    if (std::holds_alternative<Welcome>(m)) return queueIfTime();
    if (auto* p = std::get_if<Pong>(&m)) {
      if (p->t >= measureFromMs_) tally_.rtt.add((msNow() - p->t) / 1000);
      return;
    }
    if (auto* matched = std::get_if<Matched>(&m)) {
      ++tally_.matches;
      match_ = matched->match, side_ = matched->side, n_ = 0, glass_ = 0, order_ = 1469598103934665603ull;
      lastN_[0] = lastN_[1] = -1;
      return scheduleThrow();
    }
    if (auto* t = std::get_if<Throw>(&m)) {
      note(frame);
      if (t->n != lastN_[t->side] + 1) ++tally_.reordered;
      lastN_[t->side] = t->n;
      if (t->side == side_ && t->n == n_) {
        tapSentAt_ = 0;
        ++n_;
        scheduleThrow();
      }
      return;
    }
    if (auto* g = std::get_if<Glass>(&m)) {
      note(frame);
      if (std::abs(g->position - glass_) != 1) ++tally_.reordered;
      glass_ = g->position;
      return;
    }
    if (auto* f = std::get_if<Finish>(&m)) {
      ++tally_.finishes;
      note(std::to_string(f->winner));
      if (agreement_.disagrees(match_, order_)) ++tally_.reordered;
      match_.clear();
      tapSentAt_ = 0;  // a tap that crossed the finish is let be, not lost
      timer_.cancel();
      return queueIfTime();
    }
  }

  // The order this side saw, as a running hash of the shared frames.
  void note(const std::string& text) {
    for (unsigned char c : text) order_ = (order_ ^ c) * 1099511628211ull;
  }

  void queueIfTime() {
    if (Clock::now() < until_) send(Queue{});
  }

  void scheduleThrow() {
    if (Clock::now() >= until_) return;
    int n = n_;
    std::string match = match_;
    timer_.expires_after(std::chrono::milliseconds(std::uniform_int_distribution<int>(200, 500)(random_)));
    timer_.async_wait([self = shared_from_this(), n, match](beast::error_code ec) {
      if (ec || self->match_ != match) return;
      self->send(Armed{n});
      auto armedAt = Clock::now();
      self->timer_.expires_after(
          std::chrono::milliseconds(std::uniform_int_distribution<int>(300, 900)(self->random_)));
      self->timer_.async_wait([self, n, match, armedAt](beast::error_code e) {
        if (e || self->match_ != match) return;
        double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - armedAt).count();
        self->tapSentAt_ = msNow();
        self->send(Tap{n, true, elapsed});
      });
    });
  }

  void schedulePing() {
    pinger_.expires_after(std::chrono::milliseconds(std::uniform_int_distribution<int>(800, 1200)(random_)));
    pinger_.async_wait([self = shared_from_this()](beast::error_code ec) {
      if (ec || Clock::now() >= self->until_) return;
      self->send(Ping{msNow()});
      self->schedulePing();
    });
  }

  void send(const Message& m) {
    out_.push_back(encode(m));
    if (!writing_) write();
  }
  void write() {
    writing_ = true;
    ws_.async_write(asio::buffer(out_.front()), [self = shared_from_this()](beast::error_code ec, size_t) {
      self->out_.pop_front();
      self->writing_ = false;
      if (!ec && !self->out_.empty()) self->write();
    });
  }

  websocket::stream<beast::tcp_stream> ws_;
  asio::steady_timer timer_, pinger_;
  beast::flat_buffer buffer_;
  std::deque<std::string> out_;
  bool writing_ = false;
  uint16_t port_;
  std::string id_, match_;
  Tally& tally_;
  Agreement& agreement_;
  double measureFromMs_;  // round trips count once everyone has connected
  Clock::time_point until_;
  std::mt19937 random_;
  int side_ = 0, n_ = 0, glass_ = 0, lastN_[2] = {-1, -1};
  uint64_t order_ = 0;
  double tapSentAt_ = 0;
};

// The server as a child process on a free loopback port. Its output is read all the while: a
// pipe left full would stop the server at its next log line.
struct ServerChild {
  pid_t pid = -1;
  FILE* out = nullptr;
  uint16_t port = 0;
  bool ringduel = false;  // ringduel-server, which takes SIGUSR1 to start its handling figures afresh
  std::thread reader;
  std::string handled;  // the server's own handling figures, its last line

  ServerChild(const std::string& path, int threads) {
    std::string threadCount = std::to_string(threads);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) throw std::runtime_error("pipe");
    pid = fork();
    if (pid == 0) {
      dup2(pipeFds[1], STDOUT_FILENO);
      close(pipeFds[0]);
      close(pipeFds[1]);
      std::vector<const char*> args = {path.c_str(),        "--port",  "0",         "--bind",  "127.0.0.1",
                                       "--max-per-address", "1000000", "--ratings", ":memory:"};
      if (threads > 0) args.insert(args.end(), {"--threads", threadCount.c_str()});
      args.push_back(nullptr);
      execv(path.c_str(), const_cast<char* const*>(args.data()));
      _exit(127);
    }
    close(pipeFds[1]);
    out = fdopen(pipeFds[0], "r");
    std::string first = line();
    size_t colon = first.rfind(':');
    if (first.find("listening on") == std::string::npos || colon == std::string::npos)
      throw std::runtime_error("the server did not start: " + first);
    port = uint16_t(std::atoi(first.c_str() + colon + 1));
    ringduel = first.rfind("ringduel-server", 0) == 0;
    reader = std::thread([this] {
      for (std::string l = line(); !l.empty() || !std::feof(out); l = line())
        if (l.rfind("frames handled: ", 0) == 0) handled = l.substr(16);
    });
  }
  std::string line() {
    char buf[512];
    if (!std::fgets(buf, sizeof buf, out)) return {};
    std::string s(buf);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  long rssKb() const {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    long value = 0;
    while (status >> key) {
      if (key == "VmRSS:") return status >> value, value;
      status.ignore(256, '\n');
    }
    return 0;
  }
  // CPU seconds the server has used: user, system.
  std::pair<double, double> cpuSeconds() const {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream rest(text.substr(text.rfind(')') + 2));  // after the program's name
    std::string field;
    double user = 0, system = 0;
    for (int i = 3; rest >> field && i <= 15; ++i) {
      if (i == 14) user = std::atof(field.c_str());
      if (i == 15) system = std::atof(field.c_str());
    }
    double tick = double(sysconf(_SC_CLK_TCK));
    return {user / tick, system / tick};
  }
  // SIGTERM, then the line with the server's own handling figures.
  std::string stop() {
    kill(pid, SIGTERM);
    reader.join();  // the pipe ends with the server
    waitpid(pid, nullptr, 0);
    fclose(out);
    return handled;
  }
};

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string k = argv[i];
    const char* v = argv[i + 1];
    if (k == "--server")
      o.server = v;
    else if (k == "--duels")
      o.duels = std::atoi(v);
    else if (k == "--seconds")
      o.seconds = std::atof(v);
    else if (k == "--threads")
      o.threads = std::atoi(v);
    else if (k == "--ramp")
      o.ramp = std::atof(v);
    else if (k == "--server-threads")
      o.serverThreads = std::atoi(v);
    else
      return false;
  }
  return !o.server.empty() && o.duels > 0 && o.duels <= 50000 && o.seconds > 0 && o.seconds <= 600 &&
         o.threads > 0 && o.threads <= 64 && o.ramp >= 0 && o.ramp <= 60 && o.serverThreads >= 0 &&
         o.serverThreads <= 64;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: rd_load_duels --server PATH [--duels N<=50000] [--seconds S<=600] [--threads T] "
                 "[--ramp S] [--server-threads N]\n");
    return 2;
  }
  if (rlimit files{}; getrlimit(RLIMIT_NOFILE, &files) == 0) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  signal(SIGPIPE, SIG_IGN);
  try {
    ServerChild server(o.server, o.serverThreads);
    auto begin = Clock::now();
    auto rampEnd = begin + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.ramp));
    auto until =
        rampEnd + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));
    double measureFrom = msNow() + o.ramp * 1000 + 1000;
    auto hardStop = until + std::chrono::seconds(15);
    Agreement agreement;
    std::vector<std::unique_ptr<asio::io_context>> ios;
    std::vector<Tally> tallies(size_t(o.threads));
    std::vector<std::vector<std::shared_ptr<Player>>> players(size_t(o.threads));
    for (int t = 0; t < o.threads; ++t) ios.push_back(std::make_unique<asio::io_context>(1));
    int connections = o.duels * 2;
    for (int i = 0; i < connections; ++i) {
      size_t t = size_t(i % o.threads);
      char id[32];
      std::snprintf(id, sizeof id, "load-player-%06d", i);
      auto p = std::make_shared<Player>(*ios[t], server.port, id, tallies[t], agreement, measureFrom, until,
                                        uint32_t(i));
      players[t].push_back(p);
      auto at = begin + std::chrono::duration_cast<Clock::duration>(
                            std::chrono::duration<double>(o.ramp * double(i) / double(connections)));
      auto starter = std::make_shared<asio::steady_timer>(*ios[t], at);
      starter->async_wait([p, starter](beast::error_code) { p->start(); });
    }
    std::atomic<long> peakRss{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < o.threads; ++t)
      threads.emplace_back([&, t] {
        // The players stop by themselves once the time is up; this ends whatever lingers.
        asio::steady_timer end(*ios[size_t(t)], until + std::chrono::seconds(3));
        end.async_wait([&, t](beast::error_code) { ios[size_t(t)]->stop(); });
        ios[size_t(t)]->run_until(hardStop);
      });
    bool measuring = false;
    while (Clock::now() < until + std::chrono::seconds(3)) {
      if (!measuring && msNow() >= measureFrom) {
        measuring = true;
        if (server.ringduel) kill(server.pid, SIGUSR1);  // (Node would take it to open its debugger)
      }
      peakRss = std::max(peakRss.load(), server.rssKb());
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    auto [userCpu, systemCpu] = server.cpuSeconds();
    double cpu = userCpu + systemCpu;
    double wall = std::chrono::duration<double>(Clock::now() - begin).count();
    double perCore = o.duels * wall / std::max(cpu, 1e-3);
    for (auto& th : threads) th.join();
    rusage own{};
    getrusage(RUSAGE_SELF, &own);
    double ownCpu = double(own.ru_utime.tv_sec + own.ru_stime.tv_sec) +
                    double(own.ru_utime.tv_usec + own.ru_stime.tv_usec) / 1e6;
    Tally all;
    for (size_t t = 0; t < tallies.size(); ++t) {
      for (const auto& p : players[t])
        if (p->waitingLong()) ++tallies[t].lost;
      all.merge(tallies[t]);
    }
    std::string handled = server.stop();
    double handlingP99 = -1, coreP99 = -1;
    if (size_t at = handled.find("p99 "); at != std::string::npos)
      handlingP99 = std::atof(handled.c_str() + at + 4);
    if (size_t at = handled.find("own work p99 "); at != std::string::npos)
      coreP99 = std::atof(handled.c_str() + at + 13);
    std::printf(
        "load: %d duels (%d connections) for %.0f s: server handling %s; round trip %s; "
        "%llu matches, %llu finishes, %llu lost, %llu out of order, %llu failed connections, %llu closed "
        "(%s); "
        "server peak RSS %.1f MB, CPU %.1f s (user %.1f, system %.1f) over %.1f s (%.0f duels per core); "
        "this generator's CPU %.1f s\n",
        o.duels, connections, o.seconds, handled.c_str(), all.rtt.summary().c_str(),
        (unsigned long long)all.matches / 2, (unsigned long long)all.finishes / 2,
        (unsigned long long)all.lost, (unsigned long long)all.reordered,
        (unsigned long long)all.failedConnections, (unsigned long long)all.closed, all.closeReason.c_str(),
        double(peakRss) / 1024, cpu, userCpu, systemCpu, wall, perCore, ownCpu);
    std::printf(
        "{\"duels\":%d,\"handling_p99_ms\":%.3f,\"core_p99_ms\":%.3f,\"rtt_p99_ms\":%.3f,\"lost\":%llu,"
        "\"reordered\":%llu,"
        "\"failed\":%llu,\"matches\":%llu,\"rss_mb\":%.1f,\"cores\":%.2f,\"duels_per_core\":%.0f}\n",
        o.duels, handlingP99, coreP99, all.rtt.percentile(0.99) * 1e3, (unsigned long long)all.lost,
        (unsigned long long)all.reordered, (unsigned long long)all.failedConnections,
        (unsigned long long)all.matches / 2, double(peakRss) / 1024, cpu / wall, perCore);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "rd_load_duels: %s\n", e.what());
    return 1;
  }
  return 0;
}
