// offscreen_render.h — drawing for the headless host: the final frame as a PNG (--screenshot) and
// frame-time figures from drawing every frame (--stats), both without a window (EGL surfaceless).
// Builds without a GL backend link offscreen_render_fallback.cpp, which refuses both options.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "app/options.h"
#include "platform/core/runtime.h"

namespace rd::app {

class OffscreenRender {
 public:
  using Clock = std::chrono::steady_clock;
  // Whether the options ask for drawing at all (--screenshot, --stats).
  static bool wanted(const Options& o) { return !o.screenshot.empty() || o.stats; }
  // nullptr when neither option is given, or (with a message in error) when no offscreen GL can
  // be had. started: when the program started, for the time to the first frame.
  static std::unique_ptr<OffscreenRender> create(const Options& o, Runtime& rt, Clock::time_point started,
                                                 std::string& error);
  virtual ~OffscreenRender() = default;
  // Around each rt.frame(): last is true for the final frame.
  virtual void beforeFrame(bool last) = 0;
  virtual void afterFrame(bool last) = 0;
  // Writes the screenshot and adds the figures to the summary under "render"; false with a message
  // when the PNG cannot be written.
  virtual bool finish(nlohmann::ordered_json& summary, std::string& error) = 0;
};

}  // namespace rd::app
