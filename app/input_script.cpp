/*
 * Turns script text into events that a frame loop can apply in order. readInputScript loads the
 * whole file and passes it to parseInputScript, which reports a bad line and carries on with the
 * next. Frame and lead stay zero until scheduleInputScript works them out from the frame length,
 * so it has to run before runHeadless walks the events by frame number.
 */
#include "app/input_script.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "app/numbers.h"
#include "app/options.h"

namespace rd::app {

std::vector<InputEvent> parseInputScript(const std::string& text, const std::string& file,
                                         std::vector<std::string>& errors) {
  std::vector<InputEvent> out;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::istringstream ls(line);
    std::string first;
    if (!(ls >> first) || first[0] == '#') continue;
    auto bad = [&](const std::string& why) {
      errors.push_back(file + ":" + std::to_string(number) + ": " + why);
    };
    InputEvent e{};
    e.where = file + ":" + std::to_string(number);
    e.exact = first[0] == '@';
    std::optional<double> at = plainDecimal(std::string_view(first).substr(e.exact ? 1 : 0));
    if (!at || *at > kMaxRunSeconds) {
      bad("expected a time in seconds like 1.5 (at most " + std::to_string(int(kMaxRunSeconds)) +
          "), found '" + first + "'");
      continue;
    }
    e.at = *at;
    std::string verb;
    if (!(ls >> verb)) {
      bad("missing event after the time");
      continue;
    }
    bool ok = true;
    if (verb == "tap" || verb == "down" || verb == "move") {
      e.kind = verb == "tap" ? InputEvent::Tap : verb == "down" ? InputEvent::Down : InputEvent::Move;
      ok = bool(ls >> e.position.x >> e.position.y);
      if (!ok) bad(verb + " needs X and Y pixels");
    } else if (verb == "up") {
      e.kind = InputEvent::Up;
    } else if (verb == "key") {
      std::string k;
      e.kind = InputEvent::KeyPress;
      ok = bool(ls >> k) && (e.key = keyFromName(k.c_str())) != Key::None;
      if (!ok) bad("unknown key '" + k + "'");
    } else if (verb == "click") {
      e.kind = InputEvent::Click;
      ok = bool(ls >> e.path);
      if (!ok) bad("click needs the path of a UI object");
    } else if (verb == "type") {
      e.kind = InputEvent::Type;
      // Takes the rest of the line whole, trailing spaces included, so the check for extra words
      // below finds nothing left.
      std::getline(ls >> std::ws, e.path);
      ok = !e.path.empty();
      if (!ok) bad("type needs the text to type");
    } else {
      bad("unknown event '" + verb + "'");
      continue;
    }
    std::string extra;
    if (ok && ls >> extra) {
      bad("unexpected '" + extra + "' at the end of the line");
      ok = false;
    }
    if (ok) out.push_back(e);
  }
  // Stable, so events with the same time keep their order in the file: a down and an up both at
  // 2.0 still press before they release.
  std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.at < b.at; });
  return out;
}

void scheduleInputScript(std::vector<InputEvent>& events, double frameSeconds) {
  // A frame "has reached" a time within this margin, so times written as decimals meet frame
  // starts that float arithmetic puts a hair later.
  constexpr double kMargin = 1e-9;
  for (InputEvent& e : events) {
    auto start = [&](int64_t f) { return double(f) * frameSeconds; };
    // Only a first guess, as rounding can put the division one frame off; the loops below correct
    // it. With 1/60 s frames, 1.26 starts from frame 75 and moves on to 76 (1.2667 s), while @1.26
    // stays at 75 with a lead of about 0.01 s.
    int64_t f = int64_t(std::floor(e.at / frameSeconds));
    if (e.exact) {
      while (start(f + 1) <= e.at + kMargin) ++f;
      while (f > 0 && start(f) > e.at + kMargin) --f;
      e.lead = float(std::max(0.0, e.at - start(f)));
    } else {
      while (start(f) + kMargin < e.at) ++f;
      while (f > 0 && start(f - 1) + kMargin >= e.at) --f;
      e.lead = 0;
    }
    e.frame = f;
  }
  // Time order is not yet frame order, since the two kinds of time round in opposite directions:
  // 1.26 goes to frame 76, a later @1.261 to frame 75.
  std::stable_sort(events.begin(), events.end(), [](auto& a, auto& b) { return a.frame < b.frame; });
}

std::vector<InputEvent> readInputScript(const std::string& file, std::vector<std::string>& errors) {
  // Scripts are short; the bound keeps a device like /dev/zero from filling memory.
  constexpr size_t kMaxBytes = 16 << 20;
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) {
    errors.push_back("cannot read input file " + file + ": " + std::strerror(errno));
    return {};
  }
  std::string text;
  char buf[8192];
  size_t n;
  while (text.size() <= kMaxBytes && (n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  // errno is saved here because fclose may change it before the message is made.
  int readError = std::ferror(f) ? errno : 0;
  std::fclose(f);
  if (readError) {
    errors.push_back("cannot read input file " + file + ": " + std::strerror(readError));
    return {};
  }
  // The loop stops once it holds more than the limit, so it overshoots by at most one buffer;
  // exactly 16 MiB still passes.
  if (text.size() > kMaxBytes) {
    errors.push_back("input file " + file + " is larger than " + std::to_string(kMaxBytes >> 20) + " MiB");
    return {};
  }
  return parseInputScript(text, file, errors);
}

}  // namespace rd::app
