// host.h — the three hosts that run the game. main() parses the options and hands them to one.
//
// runWindow: app/window.cpp (desktop, GLFW), app/web.cpp (browser, one frame per animation frame) or
// app/window_fallback.cpp (a build without a window backend, which plays headless instead).
//   Window cannot: run without a display; pace itself above the display's refresh rate.
//   Web cannot: run without WebGL2 (the page says so); keep frames going in a background tab.
// runHeadless: app/headless.cpp — fixed 1/60 s frames, scripted input or a bot, the printed log and
// a one-line JSON summary (desktop builds; the browser build's app/headless_fallback.cpp refuses). The same
// seed and the same input give the same output, byte for byte (apart from "wall_seconds" and "speedup").
//   Headless cannot: show anything but the last frame's picture (--screenshot); read a real finger.
#pragma once

#include "app/options.h"

namespace rd::app {

int runWindow(const Options& options);
int runHeadless(const Options& options);

}  // namespace rd::app
