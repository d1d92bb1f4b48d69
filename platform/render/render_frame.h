// render_frame.h — one frame's plain draw list: everything the renderer needs, nothing it must look up.
//
// The scene side fills a RenderFrame each frame (camera, light, meshes, skinned meshes, world quads,
// lines, 2D screen quads) and hands it to the backend, which draws it and keeps no reference to it.
// The list knows nothing of objects or components, so the backend never sees the scene graph and a
// test can draw a fixture by filling a few vectors:
//
//   RenderFrame f;
//   f.camera.position = {0, 1.5f, -4};
//   f.camera.rotation = Quat::euler({15, 0, 0});
//   f.meshes.push_back({findMesh("box"), Mat4::trs({}, {}, Vec3::one()), Surface{.color = {1, 0, 0, 1}}});
//   renderer.render(f, width, height);
//
// Pointers to meshes and sprites come from their registries (findMesh, findSprite) and live for the
// whole process. A null mesh or sprite pointer is skipped (sprites: drawn as a plain colour quad).
// Not here: simulation of particles or animation (the scene side resolves them into quads and bone
// matrices), materials by name (the scene side resolves them into a Surface).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/math.h"

namespace rd {

struct MeshData;
struct Sprite;

enum class Shading : uint8_t {
  Lit,          // opaque, key + fill + ambient light, shadowed
  Unlit,        // opaque, colour as is (plus emission)
  Transparent,  // lit, blended by alpha, drawn after opaque surfaces from back to front (water)
  Glass,        // Transparent with a bright rim towards grazing angles and a sharp highlight
};

// A material as the shaders see it, already resolved from named colour properties.
struct Surface {
  Color color{1, 1, 1, 1};     // multiplied with the vertex colours; alpha matters when blended
  Color emission{0, 0, 0, 1};  // added after lighting: glowing bottles, lamp bulbs
  float gloss = 0.25f;         // 0 matte .. 1 polished: size and strength of the highlight
  Shading shading = Shading::Lit;
  bool blended() const { return shading == Shading::Transparent || shading == Shading::Glass; }
};

struct MeshDraw {
  const MeshData* mesh = nullptr;
  Mat4 world;
  Surface surface;
  bool castShadows = true;
};

// A skinned mesh: bones carry vertices from mesh space to world space (bone world × inverse bind
// pose, one per mesh bone); an empty list draws the mesh rigidly with `world`. Blend-shape weights
// run 0..100, one per mesh blend shape (missing entries count as 0).
struct SkinnedDraw {
  const MeshData* mesh = nullptr;
  Mat4 world;
  std::vector<Mat4> skin;
  std::vector<float> blendWeights;
  Surface surface;
  bool castShadows = true;
};

// A textured quad in the world: sprites and particles. `right` and `up` are the quad's full edges in
// world units; the sprite's pivot sits at `position`. A camera-facing quad keeps only the edges'
// lengths and takes its directions from the camera. Quads are never mirrored: seen from behind, the
// picture is flipped back so that it reads the right way round.
struct QuadDraw {
  const Sprite* sprite = nullptr;
  Vec3 position;
  Vec3 right{1, 0, 0}, up{0, 1, 0};
  Color color{1, 1, 1, 1};
  bool faceCamera = false;
};

// A polyline drawn as a flat ribbon turned towards the camera, `width` in world units.
struct LineDraw {
  std::vector<Vec3> points;
  float width = 0.02f;
  Color startColor{1, 1, 1, 1}, endColor{1, 1, 1, 1};
};

// A 2D quad on the screen, in framebuffer pixels (origin bottom-left, x right, y up). Corners run
// bottom-left, bottom-right, top-right, top-left. uvMin / uvMax address the sprite's own picture
// (0..1, v up). With sdfEdge >= 0 the sprite's alpha is read as a distance field (text): coverage is
// smoothstep(sdfEdge - sdfSoftness, sdfEdge + sdfSoftness, alpha), tinted by `color`.
// Quads are drawn in list order, each over the ones before.
struct ScreenQuad {
  Vec2 corners[4];
  Vec2 uvMin{0, 0}, uvMax{1, 1};
  Color color{1, 1, 1, 1};
  const Sprite* sprite = nullptr;
  float sdfEdge = -1, sdfSoftness = 0;
};

struct FrameCamera {
  Vec3 position;
  Quat rotation;           // looks along its +Z
  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.05f, farClip = 100;
  Color background{0.09f, 0.06f, 0.05f, 1};
};

// One directional key light with shadows, a cool fill without shadows and a two-colour ambient.
struct FrameLight {
  Vec3 direction = Vec3{0.25f, -1, 0.35f}.normalized();  // the way the light travels
  Color color{1, 0.85f, 0.65f, 1};
  float intensity = 1.1f;
  float shadowStrength = 0.75f;  // 0 no shadows .. 1 black shadows
  // With a radius > 0 the key light fades with distance from poolCentre, to half at poolRadius:
  // the pool of light under a lamp.
  Vec3 poolCentre;
  float poolRadius = 0;
  Vec3 fillDirection = Vec3{-0.6f, -0.3f, -0.7f}.normalized();
  Color fillColor{0.45f, 0.55f, 0.8f, 1};
  float fillIntensity = 0.35f;
  Color ambientSky{0.32f, 0.3f, 0.36f, 1};
  Color ambientGround{0.22f, 0.14f, 0.1f, 1};
};

struct RenderFrame {
  FrameCamera camera;
  FrameLight light;
  std::vector<MeshDraw> meshes;
  std::vector<SkinnedDraw> skinned;
  std::vector<QuadDraw> quads;
  std::vector<LineDraw> lines;
  std::vector<ScreenQuad> screen;
  // The pixel size the screen quads are laid out in; the renderer stretches it over the drawing
  // buffer, which may have fewer pixels (a browser lowering its resolution). Zero: the buffer's own.
  Vec2 screenSize;

  void clear() {
    meshes.clear();
    skinned.clear();
    quads.clear();
    lines.clear();
    screen.clear();
  }
};

}  // namespace rd
