// RenderSystem: walks the active objects once per frame, moves particles and fills the RenderFrame
// (declared in platform/render/render.h).
#include <chrono>

#include "platform/core/internal/live_list.h"
#include "platform/render/render.h"

namespace rd {

namespace {

// The frame being filled, with the previous frame's draws whose storage it takes over: a frame
// allocates nothing once the scene has been drawn before.
struct FrameBuilder {
  RenderFrame& f;
  std::vector<SkinnedDraw>& spareSkinned;
  std::vector<LineDraw>& spareLines;
  size_t skinnedTaken = 0, linesTaken = 0;
  template <class T>
  static T take(std::vector<T>& spare, size_t& taken) {
    return taken < spare.size() ? std::move(spare[taken++]) : T{};
  }
};

void addMesh(RenderFrame& f, MeshRenderer& r) {
  if (!r.mesh || r.materials.empty()) return;
  f.meshes.push_back({r.mesh, r.object().localToWorld(), r.materials[0].surface(), r.castShadows});
}

void addSkinned(FrameBuilder& b, SkinnedMeshRenderer& r) {
  if (!r.mesh || r.materials.empty()) return;
  SkinnedDraw d = FrameBuilder::take(b.spareSkinned, b.skinnedTaken);
  d.mesh = r.mesh;
  d.world = r.object().localToWorld();
  d.surface = r.materials[0].surface();
  d.castShadows = r.castShadows;
  d.blendWeights = r.blendShapeWeights;
  d.skin.clear();
  if (r.mesh->skinned()) {
    const auto& bones = r.resolvedBones();
    d.skin.assign(r.mesh->boneNames.size(), d.world);
    for (size_t i = 0; i < d.skin.size() && i < bones.size(); ++i)
      if (Object* bone = bones[i].get(); bone && i < r.mesh->bindPoses.size())
        d.skin[i] = bone->localToWorld() * r.mesh->bindPoses[i];
  }
  b.f.skinned.push_back(std::move(d));
}

void addSprite(RenderFrame& f, const SpriteRenderer& s) {
  const Object& o = s.object();
  Vec2 size = s.sprite ? s.sprite->worldSize() : Vec2{1, 1};
  Vec3 scale = o.lossyScale();
  Quat rot = o.rotation();
  f.quads.push_back({s.sprite, o.position(), rot * Vec3{size.x * scale.x, 0, 0},
                     rot * Vec3{0, size.y * scale.y, 0}, s.color, s.faceCamera});
}

void addLine(FrameBuilder& b, const LineRenderer& l) {
  if (l.points.size() < 2) return;
  LineDraw d = FrameBuilder::take(b.spareLines, b.linesTaken);
  d.points = l.points;
  if (!l.useWorldSpace) {
    Mat4 m = l.object().localToWorld();
    for (Vec3& p : d.points) p = m.transformPoint(p);
  }
  d.width = l.width;
  d.startColor = l.startColor;
  d.endColor = l.endColor;
  b.f.lines.push_back(std::move(d));
}

// Visits the active part of the hierarchy in order: emitters move, and every enabled renderer adds
// its draw.
void visit(Object& o, float dt, FrameBuilder& b) {
  if (!o.activeInHierarchy()) return;
  for (auto& c : o.components()) {
    if (!c->enabled()) continue;
    Component* comp = c.get();
    if (auto* e = comp->as<ParticleEmitter>()) {
      if (dt > 0) e->simulate(dt);
      e->appendQuads(b.f.quads, b.f.camera);
    } else if (auto* m = comp->as<MeshRenderer>())
      addMesh(b.f, *m);
    else if (auto* s = comp->as<SkinnedMeshRenderer>())
      addSkinned(b, *s);
    else if (auto* sp = comp->as<SpriteRenderer>())
      addSprite(b.f, *sp);
    else if (auto* l = comp->as<LineRenderer>())
      addLine(b, *l);
  }
  for (Object* child : o.children()) visit(*child, dt, b);
}

void setCamera(RenderFrame& f, const Camera* c) {
  f.camera = {};
  if (!c) return;
  f.camera.position = c->object().position();
  f.camera.rotation = c->object().rotation();
  f.camera.fieldOfView = c->fieldOfView;
  f.camera.nearClip = c->nearClip;
  f.camera.farClip = c->farClip;
  f.camera.background = c->background;
}

void setLight(RenderFrame& f, const DirectionalLight* l) {
  f.light = {};
  if (!l) return;
  f.light.direction = l->object().forward();
  f.light.color = l->color;
  f.light.intensity = l->intensity;
  f.light.shadowStrength = clamp01(l->shadowStrength);
  f.light.poolCentre = l->object().position();
  f.light.poolRadius = std::max(l->poolRadius, 0.0f);
  // The fill comes from across the key, a little from below it.
  Vec3 d = f.light.direction;
  f.light.fillDirection = Vec3{-d.x, d.y * 0.3f, -d.z}.normalized();
  if (f.light.fillDirection == Vec3{}) f.light.fillDirection = Vec3{-0.6f, -0.3f, -0.7f}.normalized();
  f.light.fillColor = l->fillColor;
  f.light.fillIntensity = l->fillIntensity;
  f.light.ambientSky = l->ambientSky;
  f.light.ambientGround = l->ambientGround;
}

}  // namespace

void RenderSystem::run(Phase phase, float dt) {
  if (phase != Phase::Render || runtime().neverDrawn()) return;
  if (!capture_) {
    // Nothing to draw: only the particles move on, so that a later capture shows them mid-flight.
    if (dt > 0)
      for (ParticleEmitter* e : LiveList<ParticleEmitter>::all(runtime()))
        if (e->activeAndEnabled()) e->simulate(dt);
    return;
  }
  auto start = std::chrono::steady_clock::now();
  std::swap(frame_.skinned, spareSkinned_);
  std::swap(frame_.lines, spareLines_);
  frame_.clear();
  setCamera(frame_, Camera::main(runtime()));
  setLight(frame_, DirectionalLight::main(runtime()));
  FrameBuilder builder{frame_, spareSkinned_, spareLines_};
  for (Object* root : runtime().roots()) visit(*root, dt, builder);
  // Handed over in an earlier render phase this frame; a frame without a hand-over has none.
  std::swap(frame_.screen, overlay_);
  overlay_.clear();
  frame_.screenSize = runtime().screenSize();
  buildMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// After every other facility's render phase: the user interface's quads are ready by then.
RD_FACILITY(RenderSystem, 90)

}  // namespace rd
