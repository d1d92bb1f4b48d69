// The frame loop: 1,000 behaviours, each with an every-frame callback and a routine polling a flag
// every 0.2 s (the shape of the game's own waiting loops). Prints time per frame and heap
// allocations per frame once warm (the count comes from physics_bench.cpp's operator new).
#include <benchmark/benchmark.h>

#include <atomic>

#include "platform/core/behaviour.h"
#include "platform/core/runtime.h"

extern std::atomic<long> gRdHeapAllocations;

namespace rd {
namespace {

struct Poller : Behaviour {
  bool flag = false;
  int frames = 0;
  void onFrame() override { ++frames; }
  Routine Poll() {
    while (!flag) co_await waitSeconds(0.2f);
  }
};

void BM_FrameLoop1000Behaviours(benchmark::State& state) {
  Runtime rt;
  for (int i = 0; i < 1000; ++i) {
    auto* p = rt.createObject("poller")->add<Poller>();
    p->start(p->Poll());
  }
  for (int i = 0; i < 120; ++i) rt.frame(1 / 60.f);  // warm: every list has reached its size
  long before = gRdHeapAllocations.load();
  int64_t frames = 0;
  for (auto _ : state) {
    rt.frame(1 / 60.f);
    ++frames;
  }
  state.counters["allocs_per_frame"] = double(gRdHeapAllocations.load() - before) / double(frames);
}
BENCHMARK(BM_FrameLoop1000Behaviours)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rd
