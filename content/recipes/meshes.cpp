// The game's procedural meshes, named for content files ("mesh": "glass").
//
// Units are metres of a toy-like bar. The counter's top lies at y = 0; it is 1.2 wide (x), 6 long
// (z) and stands 1.05 above the floor. Things that stand on something (glass, water, peg, back bar,
// bottles) have their origin at the bottom centre, the lamp at its ceiling hook; the unit shapes are
// centred. Shapes meant to take their colour from the material (box, cylinder, sphere, quad, torus,
// coaster, glass, water) are white; models of several parts carry their colours per vertex and draw
// in one call.
#include "platform/render/mesh.h"
#include "platform/render/mesh_shapes.h"

namespace rd {
namespace {

constexpr auto hex = Color::hex;

Mat4 at(Vec3 p, Vec3 euler = {}) { return Mat4::trs(p, Quat::euler(euler), Vec3::one()); }

const Color kWood = hex("#9a6235"), kDarkWood = hex("#5c3520"), kBrass = hex("#d4a849");

// A tumbler, a little wider at the top: outer wall, rim, inner wall, thick base.
MeshData glass() {
  Vec2 profile[] = {{0, 0}, {0.045f, 0}, {0.055f, 0.16f}, {0.05f, 0.16f}, {0.041f, 0.018f}, {0, 0.018f}};
  return makeLathe(profile, 32);
}

// The water inside the glass, up to 0.11, just clear of the inner wall (same origin as the glass).
MeshData water() {
  Vec2 profile[] = {{0, 0.0185f}, {0.0405f, 0.0185f}, {0.0475f, 0.11f}, {0, 0.11f}};
  return makeLathe(profile, 32);
}

MeshData peg() {
  Vec2 base[] = {{0, 0}, {0.07f, 0}, {0.07f, 0.015f}, {0.06f, 0.025f}, {0, 0.025f}};
  MeshData m = makeLathe(base, 28, kDarkWood);
  Vec2 post[] = {{0, 0.02f}, {0.016f, 0.02f}, {0.013f, 0.2f}, {0.019f, 0.21f}, {0.014f, 0.226f}, {0, 0.23f}};
  m.append(makeLathe(post, 16, kWood, true), Mat4{});
  return m;
}

MeshData counter() {
  const float length = 6, width = 1.2f, height = 1.05f;
  MeshData m;
  m.append(makeBox({width, 0.06f, length}, kWood), at({0, -0.03f, 0}));
  m.append(makeBox({width - 0.12f, height - 0.18f, length - 0.12f}, kDarkWood),
           at({0, -0.06f - (height - 0.18f) / 2, 0}));
  m.append(makeBox({width - 0.1f, 0.12f, length - 0.1f}, hex("#2e1b12")), at({0, -height + 0.06f, 0}));
  for (float side : {-1.0f, 1.0f}) {
    // Rounded long edges of the top, and a brass foot rail on brackets.
    m.append(makeCylinder(0.03f, length, 12, kWood), at({side * width / 2, -0.03f, 0}, {90, 0, 0}));
    m.append(makeCylinder(0.025f, length - 0.3f, 12, kBrass),
             at({side * (width / 2 + 0.1f), -height + 0.25f, 0}, {90, 0, 0}));
    for (float z = -length / 2 + 0.4f; z < length / 2; z += 1.3f)
      m.append(makeBox({0.14f, 0.03f, 0.03f}, kBrass), at({side * (width / 2 + 0.03f), -height + 0.25f, z}));
  }
  return m;
}

// The wall behind the bar: a panel, a low cabinet and three shelves; its front looks along -z.
MeshData backBar() {
  MeshData all;
  all.append(makeBox({8, 3.2f, 0.1f}, hex("#3b2622")), at({0, 1.6f, 0.05f}));
  all.append(makeBox({8, 1.0f, 0.5f}, kDarkWood), at({0, 0.5f, -0.25f}));
  all.append(makeBox({8.05f, 0.05f, 0.55f}, kWood), at({0, 1.02f, -0.25f}));
  for (float y : {1.5f, 2.05f, 2.6f})
    all.append(makeBox({7, 0.04f, 0.28f}, hex("#6e4426")), at({0, y, -0.14f}));
  return all;
}

// Rows of bottles for the back bar's shelves (same origin as the back bar). Bright colours; content
// makes them glow with an emission or unlit shading.
MeshData bottles() {
  const Color colours[] = {hex("#e8a33a"), hex("#3fb35f"), hex("#35b8b2"), hex("#d8493d"),
                           hex("#9a5ad0"), hex("#4d84e0"), hex("#f2d04a"), hex("#e0607e")};
  MeshData m;
  int n = 0;
  for (float shelf : {1.52f, 2.07f, 2.62f})
    for (float x = -3.2f; x <= 3.2f; x += 0.55f, ++n) {
      // Seen from the front and from afar: no bottom, few sides.
      float h = 0.26f + 0.08f * float((n * 7) % 3), r = 0.045f + 0.01f * float((n * 5) % 2);
      Vec2 profile[] = {{r, 0},      {r, h * 0.62f}, {r * 0.45f, h * 0.8f}, {0.016f, h * 0.86f},
                        {0.016f, h}, {0, h}};
      m.append(makeLathe(profile, 9, colours[(n * 3) % 8], true),
               at({x + 0.05f * float(n % 3), shelf, -0.14f}));
    }
  return m;
}

// A pendant lamp hanging 0.85 below its hook: cord, and an enamel shade lit warm inside.
MeshData lamp() {
  MeshData all;
  all.append(makeCylinder(0.006f, 0.62f, 6, hex("#1c1410")), at({0, -0.31f, 0}));
  Vec2 outside[] = {{0.23f, -0.85f}, {0.2f, -0.8f}, {0.07f, -0.66f}, {0.045f, -0.6f}, {0, -0.6f}};
  all.append(makeLathe(outside, 28, hex("#2f5d4a"), true), Mat4{});
  Vec2 inside[] = {{0, -0.64f}, {0.065f, -0.665f}, {0.195f, -0.8f}, {0.225f, -0.85f}};
  all.append(makeLathe(inside, 28, hex("#ffe2a8"), true), Mat4{});
  return all;
}

const bool registered = [] {
  registerMeshRecipe("box", [] { return makeBox({1, 1, 1}); });
  registerMeshRecipe("cylinder", [] { return makeCylinder(0.5f, 1, 24); });
  registerMeshRecipe("sphere", [] { return makeSphere(0.5f, 24, 16); });
  registerMeshRecipe("quad", [] { return makeQuad({1, 1}); });
  // The rings: chunky, 1 across, lying flat.
  registerMeshRecipe("torus", [] { return makeTorus(0.36f, 0.14f, 32, 14); });
  registerMeshRecipe("coaster", [] { return makeCylinder(0.5f, 0.04f, 28); });
  registerMeshRecipe("glass", glass);
  registerMeshRecipe("water", water);
  registerMeshRecipe("peg", peg);
  registerMeshRecipe("counter", counter);
  registerMeshRecipe("back_bar", backBar);
  registerMeshRecipe("bottles", bottles);
  registerMeshRecipe("lamp", lamp);
  return true;
}();

}  // namespace
}  // namespace rd
