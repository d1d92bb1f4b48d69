// pixel_ratio.h — how many drawing-buffer pixels the browser host gives each CSS pixel.
//
// The device's own ratio, capped (2 by default: a phone at 3 draws 2.25 times fewer pixels and
// still looks sharp), and lowered by half a step down to 1 whenever the median frame of the last
// second comes slower than the frame budget allows. It is never raised again: a device that was too
// slow once stays at the ratio that kept up, without the picture pumping between sizes.
//
// Only the drawing buffer goes down: the game keeps its screen at the first capped ratio (the layout
// ratio), so a lower resolution moves no button and does not shorten a drag held across the change.
//
//   PixelRatioCap cap;
//   double ratio = cap.ratioFor(devicePixelRatio);       // canvas size = CSS size x ratio
//   double game = cap.layoutRatio();                     // the game's screen = CSS size x game
//   if (cap.frameTook(secondsSinceLastFrame, 1 / 60.0))  // true: the ratio went down; size again
//
// Pure arithmetic, no browser calls: the web host feeds it, tests drive it directly.
#pragma once

#include <algorithm>
#include <array>

namespace rd::app {

class PixelRatioCap {
 public:
  static constexpr double kDefaultCap = 2, kLowest = 1, kStep = 0.5;
  // Frames slower than this are a stall (a hidden tab, a debugger), not a sign of a slow device.
  static constexpr double kStallSeconds = 0.25;
  // How much slower than the target a median frame may be before the ratio goes down.
  static constexpr double kSlack = 1.5;

  explicit PixelRatioCap(double cap = kDefaultCap) : cap_(cap), firstCap_(cap) {}

  // The ratio to draw at on a device of this ratio (remembered for the next step down).
  double ratioFor(double deviceRatio) {
    deviceRatio_ = deviceRatio;
    return std::min(deviceRatio, cap_);
  }
  // The ratio of the game's own pixels (its screen size, input and layout) on the last device asked
  // about: the capped device ratio, whatever the drawing buffer came down to.
  double layoutRatio() const { return std::min(deviceRatio_, firstCap_); }

  // One frame's wall time against the time a frame may take; true when the ratio just went down.
  bool frameTook(double seconds, double budgetSeconds) {
    if (!(seconds > 0) || seconds > kStallSeconds) return false;
    frames_[count_++] = seconds;
    windowSeconds_ += seconds;
    if (windowSeconds_ < 1 && count_ < frames_.size()) return false;
    auto middle = frames_.begin() + count_ / 2;
    std::nth_element(frames_.begin(), middle, frames_.begin() + count_);
    double median = *middle, drawn = std::min(deviceRatio_, cap_);
    count_ = 0;
    windowSeconds_ = 0;
    if (median <= budgetSeconds * kSlack || drawn <= kLowest) return false;
    cap_ = std::max(kLowest, drawn - kStep);
    return true;
  }

 private:
  double cap_;
  double firstCap_;
  double deviceRatio_ = 1;
  std::array<double, 60> frames_{};  // the frames of the window being gathered (one second at most)
  size_t count_ = 0;
  double windowSeconds_ = 0;
};

}  // namespace rd::app
