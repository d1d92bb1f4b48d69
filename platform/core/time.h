// time.h — the game clock. Scaled time drives routines, tweens, physics and delayed destruction;
// unscaled time is the host's wall of frames. Read it with rd::time() (platform/core/runtime.h).
//
//   float dt = time().deltaTime;     // scaled seconds since the last frame
//   time().timeScale = 0.5f;         // everything game-timed runs at half speed
#pragma once

#include <cstdint>

namespace rd {

struct Time {
  double time = 0;          // scaled seconds since start
  double unscaledTime = 0;  // seconds since start, ignoring timeScale
  float deltaTime = 0;      // scaled seconds of this frame
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  float fixedDeltaTime = 0.02f;  // scaled seconds per physics step
  double fixedTime = 0;          // scaled time at the last physics step
  uint64_t frameCount = 0;
  // Requests to the host: frames per second to aim for (<= 0: the host's own pace) and whether the
  // screen may dim while the game runs.
  int targetFrameRate = -1;
  bool screenNeverSleeps = false;
};

}  // namespace rd
