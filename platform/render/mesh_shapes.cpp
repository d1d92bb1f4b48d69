/*
 * Builds meshes by placing vertices with known normals and joining them into quads. Spheres and
 * tori give makeGrid a surface function, the cylinder is a profile handed to makeLathe, and boxes
 * and flat quads place their corners directly. Each route ends in addQuad, which picks the winding
 * from an outward direction, so builders need not order corners by hand. Vertices must be in the
 * mesh before the quads that index them, and bounds are computed last.
 */
#include "platform/render/mesh_shapes.h"

namespace rd {

namespace {

uint32_t addVertex(MeshData& m, Vec3 p, Vec3 n, Color c) {
  m.positions.push_back(p);
  m.normals.push_back(n);
  m.colors.push_back(c);
  return uint32_t(m.positions.size() - 1);
}

// Adds the quad a-b-c-d (a ring of corners, either way round) as two triangles wound so that their
// front faces look along `outward`.
void addQuad(MeshData& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d, Vec3 outward) {
  Vec3 pa = m.positions[a], pb = m.positions[b], pc = m.positions[c], pd = m.positions[d];
  // Use the larger of the two diagonals' triangles, so that a collapsed corner (the axis of a
  // lathe) does not decide the winding.
  Vec3 n = cross(pb - pa, pc - pa) + cross(pc - pa, pd - pa);
  // n sums both triangles' cross products, each as long as twice its triangle's area, so a
  // collapsed triangle adds nothing and the other one decides.
  if (dot(n, outward) >= 0)
    m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
  else
    m.indices.insert(m.indices.end(), {a, c, b, a, d, c});
}

// A grid of (rows + 1) x (columns + 1) vertices from a function giving position and normal; column
// and row 0 are repeated at the end so that seams get their own vertices.
template <class Surface>
MeshData makeGrid(int columns, int rows, Color color, Surface surface) {
  MeshData m;
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= columns; ++c) {
      // Both counts must be at least 1, as they divide here; u and v reach exactly 1 on the last
      // column and row.
      auto [p, n] = surface(float(c) / float(columns), float(r) / float(rows));
      addVertex(m, p, n, color);
    }
  // Matches the row-by-row order of the loop above: with 8 columns a row has 9 vertices, so at(2,
  // 3) is 3 * 9 + 2 = 29.
  auto at = [&](int c, int r) { return uint32_t(r * (columns + 1) + c); };
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      Vec3 outward = m.normals[at(c, r)] + m.normals[at(c + 1, r)] + m.normals[at(c + 1, r + 1)] +
                     m.normals[at(c, r + 1)];
      addQuad(m, at(c, r), at(c + 1, r), at(c + 1, r + 1), at(c, r + 1), outward);
    }
  m.computeBounds();
  return m;
}

struct PointNormal {
  Vec3 p, n;
};

}  // namespace

MeshData makeBox(Vec3 size, Color color) {
  MeshData m;
  Vec3 h = size * 0.5f;
  for (int axis = 0; axis < 3; ++axis)
    for (float sign : {-1.0f, 1.0f}) {
      // Each face gets four vertices of its own, 24 in all, so normals stay flat across the edges.
      // For axis 1 and sign 1, n is +Y, u is Z and v is X.
      Vec3 n, u, v;
      n[axis] = sign;
      u[(axis + 1) % 3] = 1;
      v[(axis + 2) % 3] = 1;
      Vec3 centre = scale(n, h), du = scale(u, h), dv = scale(v, h);
      uint32_t a = addVertex(m, centre - du - dv, n, color), b = addVertex(m, centre + du - dv, n, color);
      uint32_t c = addVertex(m, centre + du + dv, n, color), d = addVertex(m, centre - du + dv, n, color);
      addQuad(m, a, b, c, d, n);
    }
  m.computeBounds();
  return m;
}

MeshData makeCylinder(float radius, float height, int segments, Color color) {
  float h = height * 0.5f;
  // Runs from the bottom centre out, up the wall and back in across the top, so the segment
  // normals point down, outwards and up.
  Vec2 profile[] = {{0, -h}, {radius, -h}, {radius, h}, {0, h}};
  return makeLathe(profile, segments, color);
}

MeshData makeSphere(float radius, int segments, int rings, Color color) {
  return makeGrid(segments, rings, color, [&](float u, float v) {
    // u is the longitude, starting at +Z and turning towards +X; v runs from the south pole to the
    // north. At u = 0.25, v = 0.5 the normal is (1, 0, 0).
    float theta = u * 2 * kPi, phi = (v - 0.5f) * kPi;
    Vec3 n{std::cos(phi) * std::sin(theta), std::sin(phi), std::cos(phi) * std::cos(theta)};
    return PointNormal{n * radius, n};
  });
}

MeshData makeTorus(float major, float minor, int majorSegments, int minorSegments, Color color) {
  return makeGrid(majorSegments, minorSegments, color, [&](float u, float v) {
    float theta = u * 2 * kPi, phi = v * 2 * kPi;
    Vec3 around{std::sin(theta), 0, std::cos(theta)};
    // v = 0 lies on the outer rim, major + minor from the axis, and v = 0.5 on the inner rim,
    // where the normal points back at the axis.
    Vec3 n = around * std::cos(phi) + Vec3{0, std::sin(phi), 0};
    return PointNormal{around * major + n * minor, n};
  });
}

MeshData makeQuad(Vec2 size, Color color) {
  MeshData m;
  Vec3 n{0, 0, -1};
  float x = size.x * 0.5f, y = size.y * 0.5f;
  uint32_t a = addVertex(m, {-x, -y, 0}, n, color), b = addVertex(m, {x, -y, 0}, n, color);
  uint32_t c = addVertex(m, {x, y, 0}, n, color), d = addVertex(m, {-x, y, 0}, n, color);
  addQuad(m, a, b, c, d, n);
  m.computeBounds();
  return m;
}

MeshData makeLathe(std::span<const Vec2> profile, int segments, Color color, bool smooth) {
  MeshData m;
  if (profile.size() < 2) return m;
  // The outward normal of segment i in the (radius, height) plane: the right of its direction.
  auto segmentNormal = [&](size_t i) {
    Vec2 d = profile[i + 1] - profile[i];
    float l = d.length();
    return l > 0 ? Vec2{d.y / l, -d.x / l} : Vec2{};
  };
  auto pointNormal = [&](size_t point, size_t segment) {
    if (!smooth) return segmentNormal(segment);
    // The last point has no segment after it, so it takes the last one's normal. Inner points add
    // the segment before; both are unit vectors, so long segments weigh no more than short ones.
    Vec2 sum = segmentNormal(std::min(point, profile.size() - 2));
    if (point > 0 && point < profile.size() - 1) sum += segmentNormal(point - 1);
    float l = sum.length();
    return l > 0 ? sum / l : sum;
  };
  for (size_t s = 0; s + 1 < profile.size(); ++s) {
    // A repeated profile point has no direction to take a normal from, and its quads would have no
    // area.
    if ((profile[s + 1] - profile[s]).length() <= 0) continue;
    uint32_t base = uint32_t(m.positions.size());
    for (int k = 0; k <= segments; ++k) {
      float theta = float(k) / float(segments) * 2 * kPi;
      Vec3 around{std::sin(theta), 0, std::cos(theta)};
      for (size_t end = 0; end < 2; ++end) {
        Vec2 p = profile[s + end], n2 = pointNormal(s + end, s);
        addVertex(m, around * p.x + Vec3{0, p.y, 0}, (around * n2.x + Vec3{0, n2.y, 0}).normalized(), color);
      }
    }
    // The winding follows the segment's own normal at the middle of each facet, not the vertex
    // normals, which smoothing may have tilted.
    Vec2 n2 = segmentNormal(s);
    for (int k = 0; k < segments; ++k) {
      // Vertices were added in pairs, one per segment end, for each angle: k = 3 joins base + 6,
      // 7, 9 and 8.
      uint32_t a = base + uint32_t(k) * 2, c = a + 2;
      float theta = (float(k) + 0.5f) / float(segments) * 2 * kPi;
      Vec3 outward = Vec3{std::sin(theta), 0, std::cos(theta)} * n2.x + Vec3{0, n2.y, 0};
      addQuad(m, a, a + 1, c + 1, c, outward);
    }
  }
  m.computeBounds();
  return m;
}

}  // namespace rd
