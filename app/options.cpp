/*
 * Walks the arguments once from left to right, filling an Options whose defaults stand for
 * whatever is not given, and stops at the first mistake. Options with a required operand fetch it
 * through small lambdas that move the loop index and write the error, so a branch only has to
 * return when one fails. --describe peeks at the next argument itself, because its operand may be
 * absent. Rules that join several options wait until the loop is done, so the order of arguments
 * does not matter to them.
 */
#include "app/options.h"

#include <cstdio>
#include <limits>
#include <type_traits>

#include "app/numbers.h"
#include "platform/core/net.h"

namespace rd::app {

// Kept by hand beside the parser: an option added to the loop below shows up here only if it is
// written in.
const char* usage() {
  return "usage: ringduel [--scene FILE] [--size WxH]                 play in a window\n"
         "       ringduel --headless [--scene FILE] [--seconds S | --frames N] [--seed N]\n"
         "                [--input FILE] [--prefs FILE] [--log-times] [--screenshot OUT.png]\n"
         "                [--size WxH] [--stats] [--bot SKILL --levels N] [--sound]\n"
         "                [--online ws://HOST:PORT]\n"
         "       ringduel --check DIR                                  check content files\n"
         "       ringduel --describe [TYPE]         component types: fields, kinds, defaults\n"
         "       ringduel --balance [--seeds N] [--levels N]           measure every level with bots\n"
         "options for all: --content DIR (the content folder)\n"
         "options for play: --online ws://HOST:PORT (duel people through that match server)\n";
}

// error is left untouched on success, so the returned optional, not the text, tells whether
// parsing worked.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* what) -> const char* {
      // An empty operand counts as missing, which lets an empty string in Options keep meaning
      // "not given" in the checks after the loop.
      if (i + 1 >= argc || !*argv[i + 1]) {
        error = a + " needs " + what;
        return nullptr;
      }
      // Moves the loop's own index, so the operand is not read again as an option; a branch must
      // call this once at most.
      return argv[++i];
    };
    auto number = [&](const char* what, double& out) {
      const char* v = value(what);
      if (!v) return false;
      std::optional<double> d = plainDecimal(v);
      if (!d) error = a + " needs a plain number like 12 or 0.5, found '" + std::string(v) + "'";
      out = d.value_or(0);
      return d.has_value();
    };
    // A whole number from lowest to highest, or an error naming the option and the range.
    auto whole = [&](const char* what, uint64_t lowest, uint64_t highest, auto& out) {
      const char* v = value(what);
      if (!v) return false;
      std::optional<uint64_t> n = wholeNumber(v, highest);
      // wholeNumber holds the upper end and this the lower: "--levels 0" reads as 0 and is refused
      // because its lowest is 1.
      if (!n || *n < lowest) {
        error = a + " needs a whole number from " + std::to_string(lowest) + " to " +
                std::to_string(highest) + ", found '" + v + "'";
        return false;
      }
      // The cast loses nothing as long as each caller passes a highest that fits the type of out.
      out = static_cast<std::remove_reference_t<decltype(out)>>(*n);
      return true;
    };
    double d = 0;
    // clang-format off
    if (a == "--headless") o.headless = true;
    else if (a == "--log-times") o.logTimes = true;
    else if (a == "--stats") o.stats = true;
    else if (a == "--sound") o.sound = true;
    else if (a == "--balance") o.balance = true;
    else if (a == "--check") { const char* v = value("a folder"); if (!v) return {}; o.checkDir = v; }
    else if (a == "--scene") { const char* v = value("a scene file"); if (!v) return {}; o.scene = v; }
    else if (a == "--input") { const char* v = value("an input file"); if (!v) return {}; o.inputFile = v; }
    else if (a == "--prefs") { const char* v = value("a preferences file"); if (!v) return {}; o.prefsFile = v; }
    else if (a == "--screenshot") { const char* v = value("a PNG file name"); if (!v) return {}; o.screenshot = v; }
    else if (a == "--content") { const char* v = value("a folder"); if (!v) return {}; o.contentRoot = v; }
    else if (a == "--describe") { o.describe = true; if (i + 1 < argc && argv[i + 1][0] != '-') o.describeType = argv[++i]; }
    else if (a == "--online") { const char* v = value("a server address like ws://127.0.0.1:8090"); if (!v) return {}; o.online = v; }
    else if (a == "--bot") { const char* v = value("a skill from 0 to 1, 'perfect' or 'none'"); if (!v) return {}; o.bot = v; }
    // clang-format on
    else if (a == "--seconds") {
      if (!number("seconds", d)) return {};
      // Only the top needs a check, since plainDecimal takes no sign: 1000000 passes, 1000000.5
      // does not.
      if (d > kMaxRunSeconds) {
        error = "--seconds needs a time from 0 to " + std::to_string(int(kMaxRunSeconds)) + " seconds";
        return {};
      }
      o.seconds = d;
    } else if (a == "--frames") {
      int64_t n = 0;
      // The longest run at 60 frames a second: 1e6 * 60 = 60000000 frames.
      if (!whole("a frame count", 0, uint64_t(kMaxRunSeconds * 60), n)) return {};
      o.frames = n;
    } else if (a == "--seed") {
      if (!whole("a seed", 0, std::numeric_limits<uint64_t>::max(), o.seed)) return {};
    } else if (a == "--levels") {
      if (!whole("a level count", 1, kMaxLevels, o.levels)) return {};
    } else if (a == "--seeds") {
      if (!whole("a seed count", 1, 1000, o.seeds)) return {};
    } else if (a == "--size") {
      const char* v = value("WIDTHxHEIGHT");
      if (!v) return {};
      int w = 0, h = 0;
      char x = 0, extra = 0;
      // The fourth conversion catches trailing text: "540x960" converts three items, "540x960p"
      // four and "540x" two, so only the first passes.
      if (std::sscanf(v, "%d%c%d%c", &w, &x, &h, &extra) != 3 || x != 'x' || w < 16 || h < 16 || w > 8192 ||
          h > 8192) {
        error = std::string("--size: '") + v + "' is not WIDTHxHEIGHT (16..8192)";
        return {};
      }
      o.width = w;
      o.height = h;
    } else if (a == "--help" || a == "-h") {
      // Help also returns nullopt; the empty error sets it apart from a mistake.
      error = "";
      return {};
    } else {
      error = "unknown argument '" + a + "'";
      return {};
    }
  }
  // Tests presence, not value: "--frames 0" still conflicts with --seconds.
  if (o.seconds && o.frames) {
    error = "give --seconds or --frames, not both";
    return {};
  }
  if (!o.online.empty() && !parseWsAddress(o.online)) {
    error = "--online needs a server address like ws://127.0.0.1:8090, found '" + o.online + "'";
    return {};
  }
  if (o.balance &&
      (!o.bot.empty() || !o.inputFile.empty() || !o.prefsFile.empty() || !o.screenshot.empty())) {
    error =
        "--balance plays its own bots from a fresh store, without a picture: --bot, --input, --prefs "
        "and --screenshot do not apply";
    return {};
  }
  // Zero can only mean that --levels was not given, as the parser accepts nothing below 1.
  if (o.levels && o.bot.empty() && !o.balance) {
    error = "--levels counts the levels a bot plays: give --bot SKILL too";
    return {};
  }
  return o;
}

}  // namespace rd::app
