#include "app/input_script.h"

#include <algorithm>
#include <sstream>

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
    char* end = nullptr;
    e.at = std::strtod(first.c_str(), &end);
    if (*end || e.at < 0) {
      bad("expected a time in seconds, found '" + first + "'");
      continue;
    }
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
  std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.at < b.at; });
  return out;
}

}  // namespace rd::app
