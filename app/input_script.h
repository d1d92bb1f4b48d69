// input_script.h — timed input for the headless host, one event per line:
//
//   1.25 tap X Y      press and release at pixel (X, Y) (x right, y up) in one frame
//   2.0  down X Y     2.1 move X Y     2.2 up
//   3.0  key C        a key pressed this frame (C, 1, Space, Up...)
//   1.0  click PATH   a tap at the centre of the UI object at PATH ("Canvas/MainMenu/TapToPlay")
//   1.5  type TEXT    TEXT (the rest of the line) typed into the text field that has the keyboard
//
// Times are seconds since the start, written as plain decimals (12, 0.5) up to the longest run;
// blank lines and lines starting with '#' are skipped. An event
// applies on the first frame whose start time has reached it, as if it happened at that start.
// A time written with a leading '@' is the exact moment of the event, between frames:
//
//   @1.2537 tap X Y   the finger lands 1.2537 s after the start
//
// it applies in the frame that starts at or before that moment, and a press carries how far past
// that frame's start it landed (Input::pointerPressLead), so the timing bar judges that instant.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/input.h"

namespace rd::app {

struct InputEvent {
  enum Kind { Tap, Down, Move, Up, KeyPress, Click, Type } kind;
  double at = 0;
  Vec2 position;
  Key key = Key::None;
  std::string path;    // click: the UI object; type: the text
  std::string where;   // "FILE:LINE", for a message when it cannot apply at run time
  bool exact = false;  // written with '@': at is the moment itself, not the next frame's start
  // Set by scheduleInputScript: the frame that applies it, and how far past its start it happened.
  int64_t frame = 0;
  float lead = 0;
};

// Parses a script; every bad line is reported as "FILE:LINE: problem" in errors.
std::vector<InputEvent> parseInputScript(const std::string& text, const std::string& file,
                                         std::vector<std::string>& errors);
// Gives each event its frame and lead for frames of frameSeconds from time 0, and puts the events
// in the order they apply.
void scheduleInputScript(std::vector<InputEvent>& events, double frameSeconds);
// Reads and parses the script file; a file that cannot be read (missing, a folder, too big) is one
// error naming it.
std::vector<InputEvent> readInputScript(const std::string& file, std::vector<std::string>& errors);

}  // namespace rd::app
