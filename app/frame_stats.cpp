/*
 * Turns the collected frame samples into a JSON summary. summary picks one figure at a time with a
 * getter and hands it to percentile, which sorts a copy, so samples_ keeps its order.
 */
#include "app/frame_stats.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace rd::app {

namespace {

// The value below which the given fraction of samples lie (nearest rank).
template <class Get>
double percentile(const std::vector<FrameSample>& samples, double fraction, Get get) {
  std::vector<double> v;
  v.reserve(samples.size());
  for (const FrameSample& s : samples) v.push_back(double(get(s)));
  std::sort(v.begin(), v.end());
  // With 10 samples, 0.5 gives rank 5 and so index 4, while 0.95 gives 9.5, rounded up to rank 10
  // and index 9. Fraction 1.0 picks the maximum.
  size_t rank = size_t(std::ceil(fraction * double(v.size())));
  // Needs at least one sample, since size() - 1 would wrap around on an empty vector; summary
  // returns early in that case.
  return v[std::min(v.size() - 1, rank > 0 ? rank - 1 : 0)];
}

double rounded(double v) { return std::round(v * 1000.0) / 1000.0; }

}  // namespace

nlohmann::ordered_json FrameStats::summary() const {
  nlohmann::ordered_json j;
  j["frames"] = samples_.size();
  if (samples_.empty()) return j;
  auto spread = [&](auto get) {
    return nlohmann::ordered_json{{"median", rounded(percentile(samples_, 0.5, get))},
                                  {"p95", rounded(percentile(samples_, 0.95, get))},
                                  {"max", rounded(percentile(samples_, 1.0, get))}};
  };
  j["frame_ms"] = spread([](const FrameSample& s) { return s.frameMs; });
  j["build_ms"] = spread([](const FrameSample& s) { return s.buildMs; });
  j["renderer_cpu_ms"] = spread([](const FrameSample& s) { return s.rendererCpuMs; });
  j["draw_calls"] = {{"median", percentile(samples_, 0.5, [](const FrameSample& s) { return s.drawCalls; })},
                     {"max", percentile(samples_, 1.0, [](const FrameSample& s) { return s.drawCalls; })}};
  j["triangles"] = {{"median", percentile(samples_, 0.5, [](const FrameSample& s) { return s.triangles; })}};
  j["first_frame_ms"] = rounded(firstFrameMs_);
  return j;
}

}  // namespace rd::app
