// The user interface's share of a frame: a HUD-sized canvas (8 panels of 8 elements, each an image
// with a text label, one button per panel) laid out twice and drawn once per frame. Prints time per
// frame, screen quads per frame and heap allocations per frame once warm.
#include <benchmark/benchmark.h>

#include <atomic>
#include <string>

#include "platform/ui/ui.h"

extern std::atomic<long> gRdHeapAllocations;

namespace rd {
namespace {

void BM_UiHudFrame(benchmark::State& state) {
  Runtime rt;
  rt.setScreenSize({1080, 1920});
  Object* canvas = rt.createObject("Canvas");
  canvas->add<Canvas>();
  for (int p = 0; p < 8; ++p) {
    Object* panel = rt.createObject("Panel", canvas);
    auto* r = panel->add<UiRect>();
    r->anchorMin = {0, p / 8.0f};
    r->anchorMax = {1, (p + 1) / 8.0f};
    r->size = {-40, -20};
    panel->add<UiCanvasGroup>()->alpha = 0.9f;
    for (int e = 0; e < 8; ++e) {
      Object* item = rt.createObject("Item", panel);
      auto* ir = item->add<UiRect>();
      ir->anchorMin = ir->anchorMax = {(e + 0.5f) / 8, 0.5f};
      ir->size = {120, 120};
      item->add<UiImage>()->sprite = findSprite("button_rounded");
      item->add<UiText>()->text = "Level " + std::to_string(p * 8 + e + 1);
      if (e == 0) item->add<UiButton>();
    }
  }
  for (int i = 0; i < 60; ++i) rt.frame(1 / 60.f);
  long before = gRdHeapAllocations.load();
  int64_t frames = 0;
  for (auto _ : state) {
    rt.frame(1 / 60.f);
    ++frames;
  }
  state.counters["allocs_per_frame"] = double(gRdHeapAllocations.load() - before) / double(frames);
  state.counters["quads_per_frame"] = double(rt.facility<UiSystem>()->screenQuads().size());
}
BENCHMARK(BM_UiHudFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rd
