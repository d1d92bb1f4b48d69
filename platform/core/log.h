// log.h — the game's console log. Messages are kept exactly as the game writes them, rich-text
// markup such as "<color=#5fe769><b>Game is started!</b> </color>" included; a host may render the
// markup (colour on a terminal) but never changes the text it records.
//
//   log("Shoot");          // in a behaviour: a line in its runtime's log (platform/core/behaviour.h)
//   rt.logSink().line("Pinned Ring");
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rd {

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void line(std::string_view text) = 0;
};

// Keeps every line; the default sink of a runtime and the one tests read.
class RecordingLog : public LogSink {
 public:
  void line(std::string_view text) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

// A float the way a general-format print shows it: "1", "1.5", "0.25" (shortest round-trip).
std::string formatGeneral(float v);
// Markup turned into ANSI colour for a terminal ("<color=#rrggbb>", "<b>", "</color>", "</b>").
std::string markupToAnsi(std::string_view text);

}  // namespace rd
