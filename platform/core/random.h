// random.h — the game's random numbers: seedable and the same on every host for one seed.
//
//   int roll = random().range(0, 5);          // integers in [0, 5)
//   float f = random().range(-1.0f, 1.0f);    // floats in [-1, 1]
#pragma once

#include <cstdint>

namespace rd {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { setSeed(seed); }
  void setSeed(uint64_t seed);
  uint32_t next();
  // Integers in [a, b); returns a when b <= a.
  int range(int a, int b);
  // Floats in [a, b], both ends included.
  float range(float a, float b);
  float value() { return range(0.0f, 1.0f); }

 private:
  uint64_t state_ = 0, inc_ = 1;
};

}  // namespace rd
