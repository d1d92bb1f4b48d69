// balance.cpp — the balance runs: every level played by bots of each skill, the table, the targets and the
// chart.
//
// Index of this file:
//   [SECTION] Skills and plays
//   [SECTION] Playing every level in threads
//   [SECTION] Summaries
//   [SECTION] Targets
//   [SECTION] Chart
//   [SECTION] The command
#include "app/balance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/bot.h"
#include "app/session.h"
#include "game/duel/BarController.h"
#include "game/duel/GameAreaDisplay.h"
#include "game/duel/GlassDisplay.h"
#include "game/duel/PlayerDisplay.h"
#include "game/duel/RingDisplay.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "platform/animation/animation.h"
#include "platform/core/content.h"
#include "platform/core/runtime.h"

namespace rd::app {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kGiveUpSeconds = 300;
constexpr int kDefaultSeeds = 8;
constexpr const char* kChart = "balance.svg";

// [SECTION] Skills and plays
struct Skill {
  const char* name;
  const char* colour;  // in the chart
};
// The coin-flip skills first, then the human models (app/human_model.h), whose columns the targets read.
constexpr Skill kSkills[] = {{"none", "#9a8f86"},   {"0.3", "#e0524a"},     {"0.5", "#f0a04b"},
                             {"0.8", "#3ccb62"},    {"perfect", "#3fa9f5"}, {"newcomer", "#b565d9"},
                             {"casual", "#2f7d6d"}, {"expert", "#1d3f8f"}};
constexpr int kSkillCount = int(std::size(kSkills));
constexpr int kPerfect = 4, kNewcomer = 5, kCasual = 6, kExpert = 7;

// One level played once: whether the player won, how long it took, whether it was a duel, and the
// longest stretch of it in which the player could neither tap a throw nor watch the glass move:
// after a miss (a throw, then nothing until the next throw) apart from the others.
struct Play {
  bool won = false;
  bool duel = false;
  double seconds = kGiveUpSeconds;
  double idle = 0, idleAfterMiss = 0;
};

// What a duel gives the player to do this frame: a tap that would throw (the bar armed and swinging,
// the ring in hand) or the glass moving to watch; and the player's missed throws so far.
struct Doing {
  bool tap = false, glass = false;
  int misses = 0;
};
Doing somethingToDo(Runtime& rt) {
  LevelManager* levels = instanceOf<LevelManager>(rt).get();
  GameAreaDisplay* area = levels ? levels->_area.get() : nullptr;
  PlayerDisplay* player = area ? area->_player.get() : nullptr;
  if (!player) return {};
  BarController* bar = area->bar.get();
  return {.tap = bar && bar->working && bar->_animator && bar->_animator->speed > 0 && player->shooting &&
                 player->myRing && player->myRing->handed,
          .glass = area->_glass && area->_glass->moving,
          .misses = player->throws - player->hits};
}

// Plays level `level` from its start with one bot; nullopt when the content does not load.
std::optional<Play> play(const Options& base, int level, const char* who, uint64_t seed) {
  Options o = base;
  o.seed = seed;
  Session session(o, nullptr);
  session.printer().quiet = true;
  Runtime& rt = session.runtime();
  rt.setNeverDrawn();  // only the game's state is read
  rt.prefs().setInt("Level", level);
  if (!session.start()) return std::nullopt;
  std::string error;
  Bot bot = *Bot::named(who, seed, error);
  ConsolePrinter& printer = session.printer();
  std::optional<double> started;
  double busyAt = 0;
  int misses = 0;
  bool missed = false, wasMiss = false;  // the last throw missed and the bar has not armed since
  Play p;
  while (!started || rt.time().time - *started < kGiveUpSeconds) {
    bot.beforeFrame(rt, printer.completed + printer.failed);
    rt.frame(kFrame);
    GameManager* game = instanceOf<GameManager>(rt).get();
    if (!started && game && game->isGameRunning) started = busyAt = rt.time().time;
    Doing now = started ? somethingToDo(rt) : Doing{};
    missed = (missed || now.misses > misses) && !now.tap;
    misses = now.misses;
    if (now.tap || now.glass) {
      // The wait from a miss to the next throw is the miss's own, even where the opponent's glass
      // move breaks it in two.
      double& longest = (missed || (now.tap && wasMiss)) ? p.idleAfterMiss : p.idle;
      longest = std::max(longest, rt.time().time - kFrame - busyAt);
      busyAt = rt.time().time;
    }
    wasMiss = missed;
    if (printer.completed + printer.failed > 0) {
      nlohmann::ordered_json first = printer.results.json().at(0);
      p.won = first["won"];
      p.duel = first["kind"] == "duel";
      p.seconds = first["seconds"];
      return p;
    }
    if (!started && rt.time().time > 60) break;  // never started: nothing to measure
  }
  LevelManager* levels = instanceOf<LevelManager>(rt).get();
  p.duel = levels && levels->_area;
  p.idle = std::max(p.idle, rt.time().time - busyAt);
  return p;
}

// Every level's plays for one skill, one thread per skill so that the cores share the work: each
// play has a runtime of its own, and runtimes share nothing that changes.
struct Runs {
  std::vector<std::vector<Play>> byLevel;  // [level][seed]
};

// [SECTION] Playing every level in threads
bool playAll(const Options& o, int levels, int seeds, std::vector<Runs>& out) {
  out.assign(kSkillCount, {});
  std::vector<char> loaded(kSkillCount, 1);  // not vector<bool>: its bits would share bytes across threads
  std::vector<std::thread> threads;
  threads.reserve(kSkillCount);
  for (int i = 0; i < kSkillCount; ++i)
    threads.emplace_back([&o, &out, &loaded, i, levels, seeds] {
      Runs& runs = out[size_t(i)];
      runs.byLevel.assign(size_t(levels), {});
      for (int level = 0; level < levels; ++level)
        for (int seed = 1; seed <= seeds; ++seed) {
          std::optional<Play> p = play(o, level, kSkills[i].name, uint64_t(seed));
          if (!p) {
            loaded[size_t(i)] = 0;
            return;
          }
          runs.byLevel[size_t(level)].push_back(*p);
        }
    });
  for (std::thread& t : threads) t.join();
  return std::all_of(loaded.begin(), loaded.end(), [](char ok) { return ok != 0; });
}

// [SECTION] Summaries
// The value below which a share q of the sorted values lie (nearest rank).
double quantile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  // With 8 values, q = 0.5 gives rank 4, the fourth smallest, and q = 0.9 gives ceil(7.2) = 8, the
  // largest, so at the default seed count p90 is the slowest play. The list must not be empty, as
  // the clamp needs an upper bound of at least 1.
  size_t rank = size_t(std::ceil(q * double(v.size())));
  return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

struct Cell {
  double wins = 0;  // share, 0..1
  double median = 0, p90 = 0;
  double idle = 0, idleAfterMiss = 0;  // the longest idle stretches of any play
  bool duel = false;
  std::vector<double> seconds;
};

Cell summarise(const std::vector<Play>& plays) {
  Cell c;
  std::vector<double> seconds;
  int won = 0;
  for (const Play& p : plays) {
    won += p.won ? 1 : 0;
    c.duel = c.duel || p.duel;
    c.idle = std::max(c.idle, p.idle);
    c.idleAfterMiss = std::max(c.idleAfterMiss, p.idleAfterMiss);
    seconds.push_back(p.seconds);
  }
  c.seconds = seconds;
  c.wins = double(won) / double(plays.size());  // exactly 1 when every play was won
  c.median = quantile(seconds, 0.5);
  c.p90 = quantile(seconds, 0.9);
  return c;
}

// [SECTION] Targets
// Checks the targets; prints one line per target, true when all hold.
bool checkTargets(const std::vector<std::vector<Cell>>& cells) {
  std::vector<size_t> duels, runners;
  for (size_t l = 0; l < cells.size(); ++l)
    (cells[l][0].duel || cells[l][kPerfect].duel ? duels : runners).push_back(l);
  bool all = true;
  auto report = [&](bool ok, const std::string& target, const std::string& misses) {
    all = all && ok;
    std::printf("  %-4s %s%s\n", ok ? "ok" : "MISS", target.c_str(), ok ? "" : (": " + misses).c_str());
  };
  auto levelName = [](size_t l) { return " " + std::to_string(l + 1); };
  auto figure = [](double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return std::string(text);
  };
  std::string misses;
  for (size_t l : duels) {
    const Cell& c = cells[l][kPerfect];
    if (c.wins < 1 || c.median < 20 || c.p90 > 45) misses += levelName(l);
  }
  report(misses.empty(), "a perfect player wins every duel level in 20-45 s", "level" + misses);

  misses.clear();
  if (!duels.empty()) {
    const Cell& c = cells[duels[0]][kNewcomer];
    if (c.wins < 0.7 || c.median > 45)
      misses = " " + std::to_string(int(std::lround(c.wins * 100))) + " % in " + figure(c.median) + " s";
  }
  report(misses.empty(), "a newcomer wins the first duel on >= 70 % of seeds, median <= 45 s",
         "won" + misses);

  misses.clear();
  for (size_t l : duels)
    if (cells[l][kExpert].wins < 0.9) misses += levelName(l);
  report(misses.empty(), "an expert wins every duel level on >= 90 % of seeds", "level" + misses);

  std::vector<double> casual;
  for (size_t l : duels)
    casual.insert(casual.end(), cells[l][kCasual].seconds.begin(), cells[l][kCasual].seconds.end());
  double casualMedian = casual.empty() ? 0 : quantile(casual, 0.5);
  report(casual.empty() || (casualMedian >= 30 && casualMedian <= 60),
         "a casual player's median duel (every duel level's plays) lasts 30-60 s (" + figure(casualMedian) +
             " s)",
         "out of range");

  misses.clear();
  for (size_t l = 0; l < cells.size(); ++l)
    for (int s : {kNewcomer, kCasual, kExpert})
      if (cells[l][size_t(s)].p90 > 90) misses += levelName(l) + "/" + kSkills[s].name;
  report(misses.empty(), "no level's p90 exceeds 90 s for a human model", "level/model" + misses);

  misses.clear();
  double longest = 0, afterMiss = 0;
  for (size_t l : duels)
    for (int s : {kNewcomer, kCasual, kExpert}) {
      longest = std::max(longest, cells[l][size_t(s)].idle);
      afterMiss = std::max(afterMiss, cells[l][size_t(s)].idleAfterMiss);
      if (cells[l][size_t(s)].idle >= 3) misses += levelName(l) + "/" + kSkills[s].name;
    }
  // A miss moves no glass: the throw's pose, the lift and the bar's restart alone take 2.25 s, so a
  // stretch in which a throw missed is reported, not held to 3 s.
  report(misses.empty(),
         "no duel leaves a human model 3 s with neither a throw to tap nor the glass moving (longest " +
             figure(longest) + " s; from a miss to the next throw " + figure(afterMiss) + " s)",
         "level/model" + misses);

  misses.clear();
  const std::pair<int, double> runnerWins[] = {{kNewcomer, 0.6}, {kCasual, 0.8}, {kExpert, 0.95}};
  for (size_t l : runners)
    for (auto [s, share] : runnerWins)
      if (cells[l][size_t(s)].wins < share) misses += levelName(l) + "/" + kSkills[s].name;
  report(misses.empty(), "runner levels: a newcomer wins >= 60 %, casual >= 80 %, expert >= 95 % of seeds",
         "level/model" + misses);
  return all;
}

// [SECTION] Chart
// Two panels over the levels: the share of wins, and the median (solid) and p90 (dashed) seconds.
void writeChart(const std::vector<std::vector<Cell>>& cells, int seeds) {
  std::ofstream svg(kChart);
  const double w = 320, h = 200, left = 40, top = 30, gap = 60;
  size_t n = cells.size();
  double maxSeconds = 30;
  for (auto& row : cells)
    for (auto& c : row) maxSeconds = std::max(maxSeconds, c.p90);
  // Rounds the scale up to a multiple of 30, so that the three steps between ticks are whole tens:
  // a longest p90 of 47 s gives 60, with ticks at 0, 20, 40 and 60.
  maxSeconds = std::ceil(maxSeconds / 30) * 30;
  // For 5 levels, level index 2 in panel 1 lands at 40 + 380 + 160 = 580. A single level goes in
  // the middle of its panel, which also avoids dividing by n - 1 = 0.
  auto x = [&](double panel, size_t l) {
    return left + panel * (w + gap) + (n > 1 ? w * double(l) / double(n - 1) : w / 2);
  };
  svg << "<svg xmlns='http://www.w3.org/2000/svg' width='" << left + 2 * w + gap + 90 << "' height='"
      << top + h + 40
      << "' font-family='DejaVu Sans, sans-serif' font-size='11'>\n<rect width='100%' height='100%' "
         "fill='#fffaf2'/>\n";
  const char* titles[] = {"wins (share of seeds)", "seconds: median (solid), p90 (dashed)"};
  for (int panel = 0; panel < 2; ++panel) {
    double x0 = left + panel * (w + gap);
    svg << "<text x='" << x0 << "' y='18'>" << titles[panel] << "</text>\n<rect x='" << x0 << "' y='" << top
        << "' width='" << w << "' height='" << h << "' fill='none' stroke='#bbb'/>\n";
    for (int tick = 0; tick <= 3; ++tick) {
      double value = panel == 0 ? tick / 3.0 : maxSeconds * tick / 3.0;
      // SVG's y grows downwards, so heights are subtracted from the bottom edge of the panel.
      double y = top + h - h * tick / 3.0;
      svg << "<text x='" << x0 - 4 << "' y='" << y + 4 << "' text-anchor='end'>"
          << (panel == 0 ? std::to_string(int(std::lround(value * 100))) + "%" : std::to_string(int(value)))
          << "</text>\n";
    }
    for (size_t l = 0; l < n; ++l)
      svg << "<text x='" << x(panel, l) << "' y='" << top + h + 14 << "' text-anchor='middle'>" << l + 1
          << "</text>\n";
  }
  svg << "<text x='" << left << "' y='" << top + h + 32 << "'>level (" << seeds
      << " seeds per skill)</text>\n";
  for (int s = 0; s < kSkillCount; ++s) {
    // value must return a share of the panel's height from 0 to 1; that is why the seconds are
    // divided by maxSeconds below while wins go in as they are.
    auto line = [&](int panel, auto value, const char* dash) {
      svg << "<polyline fill='none' stroke='" << kSkills[s].colour << "' stroke-width='2' " << dash
          << " points='";
      for (size_t l = 0; l < n; ++l)
        svg << x(panel, l) << "," << top + h - h * value(cells[l][size_t(s)]) << " ";
      svg << "'/>\n";
    };
    line(
        0, [](const Cell& c) { return c.wins; }, "");
    line(
        1, [&](const Cell& c) { return c.median / maxSeconds; }, "");
    line(
        1, [&](const Cell& c) { return c.p90 / maxSeconds; }, "stroke-dasharray='4 3'");
    double ly = top + 10 + 16 * s, lx = left + 2 * w + gap + 10;
    svg << "<line x1='" << lx << "' y1='" << ly << "' x2='" << lx + 18 << "' y2='" << ly << "' stroke='"
        << kSkills[s].colour << "' stroke-width='2'/><text x='" << lx + 24 << "' y='" << ly + 4 << "'>"
        << kSkills[s].name << "</text>\n";
  }
  svg << "</svg>\n";
}

}  // namespace

// [SECTION] The command
int runBalance(const Options& options) {
  // The levels live in the game scene; the title before it has nothing to measure.
  Options o = options;
  if (o.scene.empty()) {
    // Not the user's --scene: a missing one is the content folder's fault, said as such.
    o.scene = "scenes/game.json";
    std::string text, root = contentRoot(o);
    if (std::string why = Runtime({.contentRoot = root}).content().readFile(o.scene, text); !why.empty()) {
      std::fprintf(stderr, "balance: cannot read the game scene %s/%s: %s\n", root.c_str(), o.scene.c_str(),
                   why.c_str());
      return 2;
    }
  }
  int seeds = o.seeds > 0 ? o.seeds : kDefaultSeeds;
  int levels = 0;
  {
    Session probe(o, nullptr);
    probe.printer().quiet = true;
    if (!probe.start()) return 2;
    probe.runtime().frame(kFrame);
    LevelManager* manager = instanceOf<LevelManager>(probe.runtime()).get();
    levels = manager ? int(manager->levelPrefabList.size()) : 0;
  }
  if (o.levels > 0) levels = std::min(levels, o.levels);
  if (levels == 0) {
    std::fprintf(stderr, "balance: the game scene has no level list\n");
    return 2;
  }
  std::printf(
      "balance: %d levels x %d skills x %d seeds; wins and game seconds from tap-to-play to the end\n",
      levels, kSkillCount, seeds);
  std::vector<Runs> runs;
  if (!playAll(o, levels, seeds, runs)) {
    std::fprintf(stderr, "balance: a play could not run (the content did not load)\n");
    return 2;
  }
  std::vector<std::vector<Cell>> cells(static_cast<size_t>(levels));
  std::printf("%-6s", "level");
  for (const Skill& s : kSkills) std::printf("  %-17s", s.name);
  std::printf("\n%-6s", "");
  for (int s = 0; s < kSkillCount; ++s) std::printf("  %4s %5s %5s  ", "win", "med", "p90");
  std::printf("\n");
  for (int l = 0; l < levels; ++l) {
    for (int s = 0; s < kSkillCount; ++s)
      cells[size_t(l)].push_back(summarise(runs[size_t(s)].byLevel[size_t(l)]));
    std::printf("%-6s", (std::to_string(l + 1) + (cells[size_t(l)][0].duel ? "" : "*")).c_str());
    for (const Cell& c : cells[size_t(l)])
      std::printf("  %3.0f%% %5.1f %5.1f  ", c.wins * 100, c.median, c.p90);
    std::printf("\n");
  }
  std::printf("(* no duel arena: a runner level)\ntargets:\n");
  bool met = checkTargets(cells);
  writeChart(cells, seeds);
  std::printf("balance: chart written to %s\n", kChart);
  return met ? 0 : 1;
}

}  // namespace rd::app
