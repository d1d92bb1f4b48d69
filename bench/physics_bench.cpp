// Physics step cost on the drop scene (bench/drop_scene.h). Prints the mean time per step over the
// whole cycle, the mean over its busiest window (0.4 s to 1 s after each drop: every body awake,
// some 300 contact points), the slowest single step, and heap allocations per step once the
// buffers are warm. bench/bullet/ times the reference engine on the same scene.
//
// This binary's global operator new is replaced below to count allocations; other benchmarks in
// rd_bench may read the count through `extern std::atomic<long> gRdHeapAllocations`.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench/drop_scene.h"
#include "platform/physics/physics_world.h"

std::atomic<long> gRdHeapAllocations{0};

// The replacements pair malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  ++gRdHeapAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ++gRdHeapAllocations;
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace rd {
namespace {

using namespace bench;

struct DropScene {
  PhysicsWorld world;
  struct Start {
    BodyId body;
    Vec3 position;
    Quat rotation;
  };
  std::vector<Start> starts;

  DropScene() {
    for (const PlacedBox& b : dropSceneStatics())
      world.createCollider(
          {}, {.shape = ColliderShape::box(b.halfExtents), .position = b.position, .rotation = b.rotation});
    for (const DroppedBody& d : dropSceneBodies()) {
      BodyId body = world.createBody({.position = d.position,
                                      .rotation = d.rotation,
                                      .mass = kBodyMass,
                                      .linearDrag = kLinearDrag,
                                      .angularDrag = kAngularDrag});
      world.createCollider(body, {.shape = d.shape, .friction = kFriction});
      starts.push_back({body, d.position, d.rotation});
    }
  }

  void drop() {
    for (const Start& s : starts) {
      world.setBodyPose(s.body, s.position, s.rotation);
      world.setVelocity(s.body, {});
      world.setAngularVelocity(s.body, {});
    }
  }
  void step() { world.step(PhysicsWorld::kFixedStep); }
  int awake() const {
    int n = 0;
    for (const Start& s : starts) n += !world.isSleeping(s.body);
    return n;
  }
};

void PhysicsStepDropAndSettle(benchmark::State& state) {
  DropScene scene;
  long allocationsBefore = 0;
  runDrops(state, scene, [&] { allocationsBefore = gRdHeapAllocations.load(); });
  state.counters["allocs_per_step"] =
      double(gRdHeapAllocations.load() - allocationsBefore) / double(state.iterations());
}
BENCHMARK(PhysicsStepDropAndSettle)->Unit(benchmark::kMicrosecond)->Iterations(30 * kStepsPerDrop);

}  // namespace
}  // namespace rd
