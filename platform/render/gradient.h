// gradient.h — a colour gradient: colour keys along t in [0, 1], evaluated by linear blending.
//
//   Gradient fade{{{0, {1, 1, 1, 1}}, {1, {1, 1, 1, 0}}}};
//   Color c = fade.evaluate(0.25f);          // (1, 1, 1, 0.75)
//
// Before the first key the first colour holds, after the last key the last; t is clamped to [0, 1].
// No keys: white. Keys are kept sorted by t (setKeys sorts them).
// JSON: a list of [t, colour] pairs, for example [[0, "#ffffff"], [1, "#ffffff00"]].
#pragma once

#include <algorithm>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/reflect_fwd.h"

namespace rd {

struct GradientKey {
  float t = 0;
  Color color;
};

struct Gradient {
  std::vector<GradientKey> keys;

  Gradient() = default;
  Gradient(std::vector<GradientKey> k) { setKeys(std::move(k)); }
  void setKeys(std::vector<GradientKey> k) {
    keys = std::move(k);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const GradientKey& a, const GradientKey& b) { return a.t < b.t; });
  }
  Color evaluate(float t) const;
};

template <>
struct Codec<Gradient> {
  static void read(const Json& j, Gradient& v, ReadContext& ctx);
  static Json write(const Gradient& v, WriteContext& ctx);
};
RD_DECLARE_FIELD_CODEC(Gradient)

}  // namespace rd
