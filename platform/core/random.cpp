#include "platform/core/random.h"

namespace rd {

// PCG32: small, fast and identical everywhere.
void Random::setSeed(uint64_t seed) {
  state_ = 0;
  inc_ = (seed << 1u) | 1u;
  next();
  state_ += seed + 0x853c49e6748fea9bULL;
  next();
}

uint32_t Random::next() {
  uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
  uint32_t rot = uint32_t(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}

int Random::range(int a, int b) {
  if (b <= a) return a;
  uint64_t span = uint64_t(int64_t(b) - int64_t(a));
  return int(int64_t(a) + int64_t(uint64_t(next()) % span));
}

float Random::range(float a, float b) {
  // 24 random bits over [0, 2^24] so both ends can come up.
  double t = double(next() >> 8) / double((1u << 24) - 1);
  return float(a + (b - a) * t);
}

}  // namespace rd
