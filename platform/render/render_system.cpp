// RenderSystem: walks the active objects once per frame, moves particles and fills the RenderFrame
// (declared in platform/render/render.h).
#include <chrono>

#include "platform/core/internal/live_list.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace rd {

namespace {

void addMesh(RenderFrame& f, MeshRenderer& r) {
  if (!r.mesh || r.materials.empty()) return;
  f.meshes.push_back({r.mesh, r.object().localToWorld(), r.materials[0].surface(), r.castShadows});
}

void addSkinned(RenderFrame& f, SkinnedMeshRenderer& r) {
  if (!r.mesh || r.materials.empty()) return;
  SkinnedDraw d;
  d.mesh = r.mesh;
  d.world = r.object().localToWorld();
  d.surface = r.materials[0].surface();
  d.castShadows = r.castShadows;
  d.blendWeights = r.blendShapeWeights;
  if (r.mesh->skinned()) {
    const auto& bones = r.resolvedBones();
    d.skin.resize(r.mesh->boneNames.size(), d.world);
    for (size_t i = 0; i < d.skin.size() && i < bones.size(); ++i)
      if (Object* b = bones[i].get(); b && i < r.mesh->bindPoses.size())
        d.skin[i] = b->localToWorld() * r.mesh->bindPoses[i];
  }
  f.skinned.push_back(std::move(d));
}

void addSprite(RenderFrame& f, const SpriteRenderer& s) {
  const Object& o = s.object();
  Vec2 size = s.sprite ? s.sprite->worldSize() : Vec2{1, 1};
  Vec3 scale = o.lossyScale();
  Quat rot = o.rotation();
  f.quads.push_back({s.sprite, o.position(), rot * Vec3{size.x * scale.x, 0, 0},
                     rot * Vec3{0, size.y * scale.y, 0}, s.color, s.faceCamera});
}

void addLine(RenderFrame& f, const LineRenderer& l) {
  if (l.points.size() < 2) return;
  LineDraw d;
  d.points = l.points;
  if (!l.useWorldSpace) {
    Mat4 m = l.object().localToWorld();
    for (Vec3& p : d.points) p = m.transformPoint(p);
  }
  d.width = l.width;
  d.startColor = l.startColor;
  d.endColor = l.endColor;
  f.lines.push_back(std::move(d));
}

// Visits the active part of the hierarchy in order: emitters move, and every enabled renderer adds
// its draw.
void visit(Object& o, float dt, RenderFrame& f) {
  if (!o.activeInHierarchy()) return;
  for (auto& c : o.components()) {
    if (!c->enabled()) continue;
    Component* comp = c.get();
    if (auto* e = dynamic_cast<ParticleEmitter*>(comp)) {
      if (dt > 0) e->simulate(dt);
      e->appendQuads(f.quads, f.camera);
    } else if (auto* m = dynamic_cast<MeshRenderer*>(comp))
      addMesh(f, *m);
    else if (auto* s = dynamic_cast<SkinnedMeshRenderer*>(comp))
      addSkinned(f, *s);
    else if (auto* sp = dynamic_cast<SpriteRenderer*>(comp))
      addSprite(f, *sp);
    else if (auto* l = dynamic_cast<LineRenderer*>(comp))
      addLine(f, *l);
  }
  for (Object* child : o.children()) visit(*child, dt, f);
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
  if (phase != Phase::Render) return;
  if (!capture_) {
    // Nothing to draw: only the particles move on, so that a later capture shows them mid-flight.
    if (dt > 0)
      for (ParticleEmitter* e : LiveList<ParticleEmitter>::all())
        if (e->object().runtime() == &runtime() && e->activeAndEnabled()) e->simulate(dt);
    return;
  }
  auto start = std::chrono::steady_clock::now();
  frame_.clear();
  setCamera(frame_, Camera::main());
  setLight(frame_, DirectionalLight::main());
  for (Object* root : runtime().roots()) visit(*root, dt, frame_);
  // The user interface builds its quads in its own, earlier render phase.
  if (auto* ui = runtime().facility<UiSystem>()) frame_.screen = ui->screenQuads();
  buildMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// After every other facility's render phase: the user interface's quads are ready by then.
RD_FACILITY(RenderSystem, 90)

}  // namespace rd
