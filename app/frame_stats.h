// frame_stats.h — frame-time figures for --stats: median and 95th percentile frame time, CPU time
// building the frame (scene walk, and the renderer's own CPU work), draw calls, and the time from
// start-up to the first finished frame.
#pragma once

#include <vector>

#include "platform/core/reflect.h"

namespace rd::app {

struct FrameSample {
  double frameMs;        // the whole frame: simulation, building, drawing, waiting for the GPU
  double buildMs;        // walking the scene into the draw list
  double rendererCpuMs;  // the renderer's CPU work, without waiting for the GPU
  int drawCalls;
  int triangles;
};

class FrameStats {
 public:
  // Room for `frames` samples up front, so that a run of known length adds them without allocating.
  void reserve(size_t frames) { samples_.reserve(frames); }
  void add(const FrameSample& s) { samples_.push_back(s); }
  void setFirstFrame(double msSinceStart) { firstFrameMs_ = msSinceStart; }
  bool empty() const { return samples_.empty(); }
  // {"frames", "frame_ms": {"median", "p95", "max"}, "build_ms": {...}, "renderer_cpu_ms": {...},
  //  "draw_calls": {"median", "max"}, "triangles": {"median"}, "first_frame_ms"}
  nlohmann::ordered_json summary() const;

 private:
  std::vector<FrameSample> samples_;
  double firstFrameMs_ = 0;
};

}  // namespace rd::app
