// drop_scene.h — the scene the physics step benchmarks run, as plain data, so that our world and
// the reference engine (bench/bullet/) simulate the same bodies in the same places.
//
// 100 dynamic bodies (rings, spheres, glass-sized boxes, capsules) dropped over 50 static boxes (a
// floor and a 7 x 7 field of slabs at several heights and tilts), re-dropped every kStepsPerDrop
// steps, so that the figures cover falling, impacts, settling and sleep. The busy window (kBusyFrom
// to kBusyTo steps after each drop) has every body awake and some 300 contact points.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/physics/physics_world.h"

namespace rd::bench {

constexpr int kStepsPerDrop = 150;
constexpr int kBusyFrom = 20, kBusyTo = 50;  // steps after a drop
constexpr float kBodyMass = 0.2f, kLinearDrag = 0.1f, kAngularDrag = 0.5f, kFriction = 0.6f;

struct PlacedBox {
  Vec3 halfExtents, position;
  Quat rotation;
};

struct DroppedBody {
  ColliderShape shape;
  Vec3 position;
  Quat rotation;
};

inline std::vector<PlacedBox> dropSceneStatics() {
  std::vector<PlacedBox> boxes{{{6, 0.05f, 6}, {0, -0.5f, 0}, {}}};
  for (int i = 0; i < 49; ++i) {
    int x = i % 7, z = i / 7;
    boxes.push_back({{0.45f, 0.025f, 0.45f},
                     {x - 3.0f, 0.1f * float(i % 3), z - 3.0f},
                     Quat::euler({float(i % 4) * 3, 0, float(i % 5) * 2})});
  }
  return boxes;
}

inline std::vector<DroppedBody> dropSceneBodies() {
  const ColliderShape shapes[] = {ColliderShape::ring(0.15f, 0.02f), ColliderShape::ring(0.15f, 0.02f),
                                  ColliderShape::sphere(0.06f), ColliderShape::box({0.05f, 0.08f, 0.05f}),
                                  ColliderShape::capsule(0.04f, 0.1f)};
  std::vector<DroppedBody> bodies;
  for (int i = 0; i < 100; ++i) {
    bodies.push_back({shapes[i % 5],
                      {float(i % 10) * 0.6f - 2.7f, 0.6f + 0.1f * float(i % 7), float(i / 10) * 0.6f - 2.7f},
                      Quat::euler({float(i * 37 % 360), float(i * 53 % 360), float(i * 11 % 90)})});
  }
  return bodies;
}

// Runs the benchmark's iterations as steps of the scene, dropping it again every kStepsPerDrop
// steps (after two warm-up drops, so that every buffer has reached its working size), and sets the
// counters: the busy window's mean step, the slowest step and the bodies awake at the end. Scene
// has drop(), step() (one step of PhysicsWorld::kFixedStep) and awake(); warmedUp() is called
// between the warm-up and the timed steps.
template <class Scene, class Fn>
void runDrops(benchmark::State& state, Scene& scene, Fn warmedUp) {
  for (int i = 0; i < 2 * kStepsPerDrop; ++i) {
    if (i % kStepsPerDrop == 0) scene.drop();
    scene.step();
  }
  warmedUp();
  long steps = 0, busySteps = 0;
  double slowest = 0, busyTotal = 0;
  for (auto _ : state) {
    int sinceDrop = int(steps % kStepsPerDrop);
    if (sinceDrop == 0) scene.drop();
    auto begin = std::chrono::steady_clock::now();
    scene.step();
    double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count();
    slowest = std::max(slowest, us);
    if (sinceDrop >= kBusyFrom && sinceDrop < kBusyTo) busyTotal += us, ++busySteps;
    ++steps;
  }
  state.counters["slowest_step_us"] = slowest;
  state.counters["busy_step_us"] = busyTotal / double(busySteps);
  state.counters["awake_at_end"] = scene.awake();
}

}  // namespace rd::bench
