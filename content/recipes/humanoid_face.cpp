// The humanoid's face (the mesh content/recipes/humanoid.cpp registers): the features on the front of
// the humanoid's head (eyes, brows, mouth, cheeks, eyelids), rigid in the Head bone's space, with the
// blend shapes the face behaviour drives, numbered in the order they are made below (the indices of
// game/characters/FaceDisplay.h). Laid out on the head sphere of content/recipes/humanoid.h.
#include "content/recipes/humanoid.h"
#include "content/recipes/rig_mesh.h"
#include "platform/render/mesh_shapes.h"

namespace rd {
namespace {

constexpr Vec3 kCentre{0, 0.2f, 0};
constexpr float kRadius = 0.24f;
constexpr float kMouthHalfWidth = 0.052f;

constexpr auto hex = Color::hex;

struct Range {
  uint32_t begin = 0, end = 0;
};

// The face's own frame at (x, y) on the front of the head: outwards along the surface normal, lift
// above the skin, the shape's local axes scaled by size and turned by roll degrees about the normal.
Mat4 onFace(float x, float y, float lift, Vec3 size, float roll = 0) {
  float z = std::sqrt(std::max(0.0f, kRadius * kRadius - x * x - (y - kCentre.y) * (y - kCentre.y)));
  Vec3 n = Vec3{x, y - kCentre.y, z}.normalized();
  return Mat4::trs(kCentre + n * (kRadius + lift), Quat::lookRotation(n) * Quat::euler({0, 0, roll}), size);
}

class FaceBuilder {
 public:
  Range add(const MeshData& shape, const Mat4& m) {
    Range r{appendShape(mesh_, shape, m), 0};
    r.end = uint32_t(mesh_.positions.size());
    return r;
  }
  // A shape whose base pose is `shape` warped by `base` and whose blend shape target is the
  // unwarped shape (both placed by m).
  Range addWarped(const MeshData& shape, const Mat4& m, Vec3 (*base)(Vec3), std::vector<Vec3>& targets) {
    MeshData warped = shape;
    for (Vec3& p : warped.positions) p = base(p);
    Range r = add(warped, m);
    for (const Vec3& p : shape.positions) targets.push_back(m.transformPoint(p));
    return r;
  }
  Vec3& position(uint32_t i) { return mesh_.positions[i]; }
  size_t size() const { return mesh_.positions.size(); }

  // A blend shape whose deltas come from delta(vertex position) over the given ranges.
  template <class Fn>
  void shape(const char* name, std::initializer_list<Range> ranges, Fn delta) {
    BlendShape s{name, std::vector<Vec3>(size())};
    for (Range r : ranges)
      for (uint32_t i = r.begin; i < r.end; ++i) s.positionDeltas[i] = delta(mesh_.positions[i]);
    mesh_.blendShapes.push_back(std::move(s));
  }
  MeshData finish() {
    mesh_.computeBounds();
    return std::move(mesh_);
  }
  MeshData& mesh() { return mesh_; }

 private:
  MeshData mesh_;
};

// 1 at a brow's inner end, 0 at its outer end.
float innerness(Vec3 p) { return 1 - clamp01((std::fabs(p.x) - 0.05f) / 0.076f); }
float acrossMouth(Vec3 p) { return p.x / kMouthHalfWidth; }

}  // namespace

MeshData makeHumanoidFace() {
  const Color white = hex("#ffffff"), pupil = hex("#2b1d16"), brow = hex("#4a2e1e");
  const Color mouth = hex("#6e2424"), cheek = hex("#f3a196"), lid = hex("#f1c29a");
  const MeshData ball = makeSphere(1, 12, 8), box = makeBox({1, 1, 1});

  auto tinted = [](const MeshData& shape, Color c) {
    MeshData t = shape;
    t.colors.assign(t.positions.size(), c);
    return t;
  };
  FaceBuilder f;
  Range brows[2], lids[2], cheeks[2];
  std::vector<Vec3> closedLids;
  for (int i = 0; i < 2; ++i) {
    float side = i == 0 ? -1.0f : 1.0f;
    f.add(tinted(ball, white), onFace(side * 0.085f, 0.235f, -0.004f, {0.043f, 0.05f, 0.02f}));
    f.add(tinted(ball, pupil), onFace(side * 0.082f, 0.228f, 0.012f, {0.024f, 0.028f, 0.012f}));
    f.add(tinted(ball, white), onFace(side * 0.074f, 0.24f, 0.022f, {0.008f, 0.008f, 0.004f}));
    brows[i] =
        f.add(tinted(box, brow), onFace(side * 0.088f, 0.315f, 0.004f, {0.075f, 0.018f, 0.02f}, side * 8));
    cheeks[i] = f.add(tinted(ball, cheek), onFace(side * 0.145f, 0.15f, 0, {0.04f, 0.028f, 0.008f}));
    // Open, each lid is squeezed into a thin band along the top of its eye.
    lids[i] = f.addWarped(
        tinted(ball, lid), onFace(side * 0.085f, 0.235f, 0, {0.048f, 0.054f, 0.03f}),
        [](Vec3 v) {
          return Vec3{v.x, 1 - (1 - v.y) * 0.06f, v.z * 0.6f};
        },
        closedLids);
  }
  Range mouthRange = f.add(tinted(ball, mouth), onFace(0, 0.115f, 0, {kMouthHalfWidth, 0.014f, 0.018f}));
  float mouthY = 0;
  for (uint32_t i = mouthRange.begin; i < mouthRange.end; ++i) mouthY += f.position(i).y;
  mouthY /= float(mouthRange.end - mouthRange.begin);
  // At rest the mouth smiles a little.
  for (uint32_t i = mouthRange.begin; i < mouthRange.end; ++i) {
    float u = acrossMouth(f.position(i));
    f.position(i).y += 0.006f * u * u;
  }

  // 0: brows pulled down to the middle, mouth corners down.
  f.shape("angry", {brows[0], brows[1], mouthRange}, [&](Vec3 p) {
    if (p.y > 0.28f) return Vec3{0, -0.022f * innerness(p) + 0.006f * (1 - innerness(p)) - 0.004f, 0};
    float u = acrossMouth(p);
    return Vec3{0, -0.02f * u * u + 0.004f, 0};
  });
  // 1: a wide smile, brows and cheeks up.
  f.shape("happy", {brows[0], brows[1], mouthRange, cheeks[0], cheeks[1]}, [&](Vec3 p) {
    if (p.y > 0.28f) return Vec3{0, 0.012f, 0};
    if (std::fabs(p.x) > 0.1f) return Vec3{0, 0.01f, 0};
    float u = acrossMouth(p);
    return Vec3{p.x * 0.15f, 0.018f * u * u - 0.003f, 0};
  });
  // 2: one brow up, the other furrowed, the mouth askew.
  f.shape("confused", {brows[0], brows[1], mouthRange}, [&](Vec3 p) {
    if (p.y > 0.28f) return p.x > 0 ? Vec3{0, 0.024f, 0} : Vec3{0, -0.006f - 0.01f * innerness(p), 0};
    return Vec3{0.008f, 0.014f * acrossMouth(p), 0};
  });
  // 3: the mouth opens (worn together with "confused").
  f.shape("mouthOpen", {mouthRange}, [&](Vec3 p) { return Vec3{0, (p.y - mouthY) * 2.0f, 0}; });
  // 4: the eyelids close; at 0 they are a thin lid line above each eye.
  BlendShape blink{"blink", std::vector<Vec3>(f.size())};
  size_t k = 0;
  for (Range r : lids)
    for (uint32_t i = r.begin; i < r.end; ++i) blink.positionDeltas[i] = closedLids[k++] - f.position(i);
  f.mesh().blendShapes.push_back(std::move(blink));
  return f.finish();
}

}  // namespace rd
