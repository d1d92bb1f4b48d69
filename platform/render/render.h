// render.h — what content and game code configure to be drawn: camera, light, mesh, skinned mesh,
// sprite, line and particle renderers, and the materials they own.
//
// Every frame the render facility walks the active objects in hierarchy order and turns each
// enabled renderer into entries of a RenderFrame (platform/render/render_frame.h), which the host's
// backend draws. Renderers only hold data; nothing here touches the GPU, so headless runs and
// tests use them unchanged.
//
//   auto* r = ring->add<MeshRenderer>();
//   r->mesh = findMesh("torus");
//   r->material().setColor("_Color", {0.2f, 0.5f, 1, 1});   // this renderer's own material
//   colorTo(r, {1, 0.4f, 0.2f, 1}, 0.5f);                   // tween the main colour
//   face->setBlendShapeWeight(2, 100);                       // skinned mesh, weights 0..100
//   confetti->Play();
//
// Materials: each renderer owns its materials (one per renderer unless content lists more; a mesh
// is drawn with material 0), so changing one renderer's colours never changes another's. Colours
// are properties by name: "_Color" the main colour, "_Tint" multiplied over it (white: no change),
// "_EmissionColor" light of its own; any other name is kept and tweenable but not drawn. The shader
// is "lit", "unlit", "transparent" (water) or "glass".
//
// In content:
//   {"type": "MeshRenderer", "mesh": "glass", "castShadows": false,
//    "materials": [{"shader": "glass", "color": "#d8ecff40", "gloss": 0.9}]}
//   {"type": "SpriteRenderer", "sprite": "emote_angry", "faceCamera": true}
//   {"type": "ParticleEmitter", "sprite": "confetti", "rate": 0, "bursts": [{"time": 0, "count": 120}],
//    "startColors": ["#ff5a5a", "#ffd23f", "#3fb35f", "#4d84e0"], "gravity": 0.3}
//
// The camera: the first active, enabled Camera in hierarchy order is the main camera; it looks
// along its object's +Z. The light: the first active DirectionalLight shines along its object's +Z;
// without one the frame keeps the default warm key light.
//
// Errors: an unknown mesh, sprite or shader name in content is a load error naming the field; a
// blend-shape or material index out of range is ignored (reads give 0 / white).
//
// Index of this file:
//   [SECTION] Assets by recipe name
//   [SECTION] Materials
//   [SECTION] Camera and light
//   [SECTION] Renderers
//   [SECTION] Particles
//   [SECTION] Tweens of what renderers show
//   [SECTION] The facility
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/tween.h"
#include "platform/core/reflect_fwd.h"
#include "platform/core/runtime.h"
#include "platform/render/gradient.h"
#include "platform/render/mesh.h"
#include "platform/render/render_frame.h"
#include "platform/render/sprite.h"

namespace rd {

// [SECTION] Assets by recipe name

template <>
struct Codec<const MeshData*> {
  static void read(const Json& j, const MeshData*& v, ReadContext& ctx);
  static Json write(const MeshData* const& v, WriteContext&);
};
RD_DECLARE_FIELD_CODEC(const MeshData*)
template <>
struct Codec<const Sprite*> {
  static void read(const Json& j, const Sprite*& v, ReadContext& ctx);
  static Json write(const Sprite* const& v, WriteContext&);
};
RD_DECLARE_FIELD_CODEC(const Sprite*)

// [SECTION] Materials

struct Material {
  Shading shading = Shading::Lit;
  float gloss = 0.25f;
  struct Property {
    std::string name;
    Color value;
  };
  std::vector<Property> colors{{"_Color", {1, 1, 1, 1}}};

  // The named colour; white when absent ("_EmissionColor": black).
  Color color(std::string_view name = "_Color") const;
  void setColor(std::string_view name, Color c);
  bool hasColor(std::string_view name) const;
  // What the shaders need: main colour times tint, emission, gloss and shading.
  Surface surface() const;
};
template <>
struct Codec<Material> {
  static void read(const Json& j, Material& v, ReadContext& ctx);
  static Json write(const Material& v, WriteContext& ctx);
};
RD_DECLARE_FIELD_CODEC(Material)

// [SECTION] Camera and light

class Camera : public Component {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.05f, farClip = 100;
  Color background{0.09f, 0.06f, 0.05f, 1};

  // The main camera of the runtime, or nullptr.
  static Camera* main(Runtime& rt);
  // Projection for a screen of the runtime's screen size.
  Mat4 viewProjection() const;
  // Pixel (origin bottom-left, y up) of a world point; nothing when it lies behind the camera.
  std::optional<Vec2> worldToScreenPoint(Vec3 world) const;
  // The ray from the camera through a pixel: origin on the near plane, unit direction.
  void screenPointToRay(Vec2 pixel, Vec3& origin, Vec3& direction) const;

  void attached() override;
  void detached() override;
  static void describe(TypeBuilder<Camera>& t);
};

class DirectionalLight : public Component {
 public:
  Color color{1, 0.85f, 0.65f, 1};
  float intensity = 1.1f;
  float shadowStrength = 0.75f;  // 0 none .. 1 black
  // > 0: the light fades with distance from this object's position, to half at poolRadius (the
  // pool of light under a pendant lamp); 0 lights everything alike.
  float poolRadius = 0;
  // The cool fill comes from the opposite side, a little from below the key.
  Color fillColor{0.45f, 0.55f, 0.8f, 1};
  float fillIntensity = 0.35f;
  Color ambientSky{0.32f, 0.3f, 0.36f, 1};
  Color ambientGround{0.22f, 0.14f, 0.1f, 1};

  // The first active, enabled light of the current runtime, or nullptr.
  static DirectionalLight* main(Runtime& rt);
  void attached() override;
  void detached() override;
  static void describe(TypeBuilder<DirectionalLight>& t);
};

// [SECTION] Renderers

// What mesh and skinned mesh renderers share: their own materials and the shadow switch.
class Renderer : public Component {
 public:
  std::vector<Material> materials{Material{}};
  bool castShadows = true;

  // This renderer's own material i; a material index out of range gives a scratch material that
  // is never drawn.
  Material& material(int index = 0);
};

class MeshRenderer : public Renderer {
 public:
  const MeshData* mesh = nullptr;

  static void describe(TypeBuilder<MeshRenderer>& t);
};

class SkinnedMeshRenderer : public Renderer {
 public:
  const MeshData* mesh = nullptr;
  // The skeleton's objects, one per mesh bone. When empty, bones are found by name (the mesh's
  // bone names) in the renderer's own subtree, then its parent's, and so on up.
  std::vector<Ref<Object>> bones;
  std::vector<float> blendShapeWeights;  // 0..100 per blend shape of the mesh

  float blendShapeWeight(int index) const;
  void setBlendShapeWeight(int index, float weight);
  // Bone objects as used for drawing (resolved by name if not configured); entries may be empty.
  const std::vector<Ref<Object>>& resolvedBones();

  static void describe(TypeBuilder<SkinnedMeshRenderer>& t);

 private:
  std::vector<Ref<Object>> found_;
};

// A picture in the world: the sprite's pixels / pixelsPerUnit times the object's scale, in the
// object's XY plane (its front looks along -Z), or turned to the camera.
class SpriteRenderer : public Component {
 public:
  const Sprite* sprite = nullptr;
  Color color{1, 1, 1, 1};
  bool faceCamera = false;

  static void describe(TypeBuilder<SpriteRenderer>& t);
};

class LineRenderer : public Component {
 public:
  std::vector<Vec3> points;  // world space, or the object's local space when useWorldSpace is false
  bool useWorldSpace = true;
  float width = 0.02f;
  Color startColor{1, 1, 1, 1}, endColor{1, 1, 1, 1};

  int positionCount() const { return int(points.size()); }
  // Grows with points at the origin or cuts off the end.
  void setPositionCount(int count);
  void setPosition(int index, Vec3 p);  // ignored out of range
  void setPositions(std::vector<Vec3> p) { points = std::move(p); }

  static void describe(TypeBuilder<LineRenderer>& t);
};

// [SECTION] Particles
struct ParticleBurst {
  float time = 0;  // seconds after Play
  int count = 10;
};
template <>
struct Codec<ParticleBurst> {
  static void read(const Json& j, ParticleBurst& v, ReadContext& ctx);
  static Json write(const ParticleBurst& v, WriteContext& ctx);
};
RD_DECLARE_FIELD_CODEC(ParticleBurst)

// Emits particles from the object's position along its up axis (+Y), in a cone of `angle` degrees
// around it, from a disc of `radius` (or a box of `boxSize` when that is not zero). Particles live
// in world space and advance in scaled game time during the frame's render phase.
class ParticleEmitter : public Component {
 public:
  bool playOnEnable = true;  // starts playing whenever the object becomes active
  bool looping = false;
  float duration = 2;  // seconds of one cycle of emission and bursts
  float rate = 20;     // particles per second while emitting
  std::vector<ParticleBurst> bursts;
  int maxParticles = 400;
  Vec2 lifetime{1, 2};     // seconds, min and max
  Vec2 speed{1, 3};        // world units per second
  Vec2 size{0.05f, 0.1f};  // world units
  Vec2 spin{0, 0};         // degrees per second
  float angle = 25;        // half-angle of the emission cone, degrees
  float radius = 0;
  Vec3 boxSize{0, 0, 0};
  float gravity = 1;               // times 9.81 downwards
  float drag = 0;                  // fraction of speed lost per second
  std::vector<Color> startColors;  // one picked per particle; empty: white
  Gradient colorOverLifetime;      // multiplied over the start colour; empty: white
  const Sprite* sprite = nullptr;  // nullptr: plain coloured quads
  bool faceCamera = true;          // false: flat pieces tumbling in the air (confetti)
  bool stretch = false;            // width 1/3 and height along the velocity (splash streaks)
  int seed = 1;

  void Play();   // restarts the cycle and emits
  void Stop();   // stops emitting; living particles fly on
  void Clear();  // removes every particle
  void Emit(int count);
  bool isPlaying() const { return playing_; }
  size_t aliveCount() const { return particles_.size(); }

  // Moves particles on by dt seconds and emits what the rate and bursts ask for.
  void simulate(float dt);
  void attached() override;
  void detached() override;
  void appendQuads(std::vector<QuadDraw>& out, const FrameCamera& camera) const;

  void activeChanged(bool nowActive) override;
  static void describe(TypeBuilder<ParticleEmitter>& t);

 private:
  struct Particle {
    Vec3 position, velocity;
    Vec3 axis;  // tumble axis
    float age, lifetime, size, angle, spin;
    Color color;
  };
  float random01();
  void spawn(Vec3 origin, Quat rotation);

  std::vector<Particle> particles_;
  bool playing_ = false;
  float cycleTime_ = 0, emitDebt_ = 0;
  size_t nextBurst_ = 0;
  std::minstd_rand rng_;
  bool seeded_ = false;
};

// [SECTION] Tweens of what renderers show

TweenRef colorTo(Renderer* r, Color to, float duration, std::string property = "_Color",
                 int materialIndex = 0);
TweenRef colorTo(SpriteRenderer* s, Color to, float duration);
TweenRef fadeTo(SpriteRenderer* s, float alpha, float duration);

// [SECTION] The facility

class RenderSystem : public Facility {
 public:
  // Simulates particle emitters; builds the frame when a host asked for it. A runtime that is never
  // drawn (Runtime::setNeverDrawn) skips the phase: particles are only ever read to be drawn.
  void run(Phase phase, float dt) override;
  unsigned phases() const override { return phaseBit(Phase::Render); }

  // A host that draws asks for frames; without one, the render phase only moves particles.
  void setCapture(bool on) { capture_ = on; }
  bool capturing() const { return capture_; }
  // The frame built in the last render phase while capturing: camera, light, renderers in
  // hierarchy order, and the user interface's screen quads.
  const RenderFrame& frame() const { return frame_; }
  // The screen quads to draw over the scene in this frame's capture, handed over by a facility
  // whose render phase comes earlier (the user interface), so this layer needs to know none of it.
  void setOverlay(const std::vector<ScreenQuad>& quads) { overlay_ = quads; }
  // CPU time of the last render phase (particles and, while capturing, building the frame).
  double lastBuildMilliseconds() const { return buildMs_; }

 private:
  RenderFrame frame_;
  // The previous frame's skinned and line draws, whose lists this frame's reuse.
  std::vector<SkinnedDraw> spareSkinned_;
  std::vector<LineDraw> spareLines_;
  std::vector<ScreenQuad> overlay_;
  bool capture_ = false;
  double buildMs_ = 0;
};

}  // namespace rd
