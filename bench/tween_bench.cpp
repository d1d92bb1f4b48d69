// 10,000 running tweens (local moves, rotations and scales on 2,500 objects) advancing one frame.
#include <benchmark/benchmark.h>

#include "platform/animation/tween.h"

namespace rd {
namespace {

void BM_Tweens10000(benchmark::State& state) {
  Runtime rt;
  std::vector<Object*> objects;
  Object* parent = rt.createObject("parent");
  for (int i = 0; i < 2500; ++i) objects.push_back(rt.createObject("o", parent));
  auto refill = [&] {
    for (Object* o : objects) {
      // Four tweens on each of 2,500 objects make the 10,000. Stepping 1/60 a frame, a duration of
      // 1000 spans about 60,000 frames.
      localMoveTo(o, {1, 2, 3}, 1000.0f);
      localRotateTo(o, {0, 90, 0}, 1000.0f, RotateMode::Shortest);
      scaleTo(o, {2, 2, 2}, 1000.0f);
      moveTo(o, {3, 2, 1}, 1000.0f);
    }
  };
  refill();
  // One untimed frame keeps first-frame work out of the measurement.
  rt.frame(1 / 60.f);
  for (auto _ : state) rt.frame(1 / 60.f);
  // Read after the loop, so it counts the tweens left at the end.
  state.counters["tweens"] = double(rt.facility<TweenSystem>()->count());
}
BENCHMARK(BM_Tweens10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rd
