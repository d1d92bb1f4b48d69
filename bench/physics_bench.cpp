// Physics step cost: 100 dynamic bodies (rings, spheres, glass-sized boxes, capsules) dropped over
// 50 static boxes, re-dropped every 3 s so the figures cover falling, impacts, settling and sleep.
// Prints the mean time per step over the whole cycle, the mean over its busiest window (0.4 s to
// 1 s after each drop: every body awake, some 300 contact points), the slowest single step, and
// heap allocations per step once the buffers are warm.
//
// This binary's global operator new is replaced below to count allocations; other benchmarks in
// rd_bench may read the count through `extern std::atomic<long> gRdHeapAllocations`.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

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

constexpr int kStepsPerDrop = 150;
constexpr int kBusyFrom = 20, kBusyTo = 50;  // steps after a drop

struct DropScene {
  PhysicsWorld world;
  struct Start {
    BodyId body;
    Vec3 position;
    Quat rotation;
  };
  std::vector<Start> starts;

  DropScene() {
    // A floor and a 7 x 7 field of slabs at several heights and tilts: 50 static boxes.
    world.createCollider({}, {.shape = ColliderShape::box({6, 0.05f, 6}), .position = {0, -0.5f, 0}});
    for (int i = 0; i < 49; ++i) {
      int x = i % 7, z = i / 7;
      world.createCollider({}, {.shape = ColliderShape::box({0.45f, 0.025f, 0.45f}),
                                .position = {x - 3.0f, 0.1f * float(i % 3), z - 3.0f},
                                .rotation = Quat::euler({float(i % 4) * 3, 0, float(i % 5) * 2})});
    }
    const ColliderShape shapes[] = {ColliderShape::ring(0.15f, 0.02f), ColliderShape::ring(0.15f, 0.02f),
                                    ColliderShape::sphere(0.06f), ColliderShape::box({0.05f, 0.08f, 0.05f}),
                                    ColliderShape::capsule(0.04f, 0.1f)};
    for (int i = 0; i < 100; ++i) {
      Vec3 position{float(i % 10) * 0.6f - 2.7f, 0.6f + 0.1f * float(i % 7), float(i / 10) * 0.6f - 2.7f};
      Quat rotation = Quat::euler({float(i * 37 % 360), float(i * 53 % 360), float(i * 11 % 90)});
      BodyId body = world.createBody({.position = position,
                                      .rotation = rotation,
                                      .mass = 0.2f,
                                      .linearDrag = 0.1f,
                                      .angularDrag = 0.5f});
      world.createCollider(body, {.shape = shapes[i % 5]});
      starts.push_back({body, position, rotation});
    }
  }

  void drop() {
    for (const Start& s : starts) {
      world.setBodyPose(s.body, s.position, s.rotation);
      world.setVelocity(s.body, {});
      world.setAngularVelocity(s.body, {});
    }
  }
};

void PhysicsStepDropAndSettle(benchmark::State& state) {
  DropScene scene;
  for (int i = 0; i < 2 * kStepsPerDrop; ++i) {  // warm up: every buffer reaches its working size
    if (i % kStepsPerDrop == 0) scene.drop();
    scene.world.step(PhysicsWorld::kFixedStep);
  }
  long allocationsBefore = gRdHeapAllocations.load();
  long steps = 0, busySteps = 0;
  double slowest = 0, busyTotal = 0;
  for (auto _ : state) {
    int sinceDrop = int(steps % kStepsPerDrop);
    if (sinceDrop == 0) scene.drop();
    auto begin = std::chrono::steady_clock::now();
    scene.world.step(PhysicsWorld::kFixedStep);
    double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count();
    slowest = std::max(slowest, us);
    if (sinceDrop >= kBusyFrom && sinceDrop < kBusyTo) busyTotal += us, ++busySteps;
    ++steps;
  }
  int awake = 0;
  for (const DropScene::Start& s : scene.starts) awake += !scene.world.isSleeping(s.body);
  state.counters["allocs_per_step"] = double(gRdHeapAllocations.load() - allocationsBefore) / double(steps);
  state.counters["slowest_step_us"] = slowest;
  state.counters["busy_step_us"] = busyTotal / double(busySteps);
  state.counters["awake_at_end"] = awake;
}
BENCHMARK(PhysicsStepDropAndSettle)->Unit(benchmark::kMicrosecond)->Iterations(30 * kStepsPerDrop);

}  // namespace
}  // namespace rd
