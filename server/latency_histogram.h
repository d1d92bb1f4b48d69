// LatencyHistogram — durations counted to the microsecond below 10 ms and to 0.1 ms above, up to
// 10 s, for percentiles that cost one increment per sample: the server times its handling of each frame with
// it, the load generator each round trip.
//
//   LatencyHistogram h;
//   h.add(0.000150);                      // seconds
//   double p99 = h.percentile(0.99);      // seconds; the cap for samples beyond it
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace rd::server {

class LatencyHistogram {
 public:
  static constexpr size_t kFineMicros = 10'000, kCoarseStep = 100;
  static constexpr size_t kMaxMicros = 10'000'000;  // anything slower counts as 10 s

  void add(double seconds) {
    size_t micros = size_t(std::clamp(seconds * 1e6 + 0.5, 0.0, double(kMaxMicros)));  // the nearest
    ++counts_[micros < kFineMicros ? micros : kFineMicros + (micros - kFineMicros) / kCoarseStep];
    ++total_;
  }
  void merge(const LatencyHistogram& other) {
    for (size_t i = 0; i < counts_.size(); ++i) counts_[i] += other.counts_[i];
    total_ += other.total_;
  }
  uint64_t count() const { return total_; }
  // The smallest duration at or below which `fraction` of the samples lie; 0 with none.
  double percentile(double fraction) const {
    uint64_t want = uint64_t(fraction * double(total_) + 0.5), seen = 0;
    for (size_t i = 0; i < counts_.size(); ++i)
      if ((seen += counts_[i]) >= std::max<uint64_t>(want, 1)) return secondsOf(i);
    return 0;
  }
  // "p50 0.012 ms, p99 0.080 ms, max-bucket 1.200 ms over 1234 samples"
  std::string summary() const {
    double top = 0;
    for (size_t i = counts_.size(); i-- > 0;)
      if (counts_[i] != 0) {
        top = secondsOf(i);
        break;
      }
    char line[160];
    std::snprintf(line, sizeof line, "p50 %.3f ms, p99 %.3f ms, max %.3f ms over %llu", percentile(0.5) * 1e3,
                  percentile(0.99) * 1e3, top * 1e3, static_cast<unsigned long long>(total_));
    return line;
  }

 private:
  static double secondsOf(size_t bucket) {
    size_t micros = bucket < kFineMicros ? bucket : kFineMicros + (bucket - kFineMicros) * kCoarseStep;
    return double(micros) / 1e6;
  }

  std::vector<uint64_t> counts_ =
      std::vector<uint64_t>(kFineMicros + (kMaxMicros - kFineMicros) / kCoarseStep + 1);
  uint64_t total_ = 0;
};

}  // namespace rd::server
