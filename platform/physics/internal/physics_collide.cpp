// physics_collide.cpp — contact points and ray casts between the physics primitives.
//
// Index of this file:
//   [SECTION] Closest points
//   [SECTION] Contacts by shape pair
//   [SECTION] Ray casts and containment
//   [SECTION] Dispatch and contact reduction
#include "platform/physics/internal/physics_collide.h"

#include <cfloat>

namespace rd::physics_detail {
namespace {

constexpr float kEpsilon = 1e-12f;

// [SECTION] Closest points
float closestParam(Vec3 a, Vec3 d, Vec3 q) {
  float dd = dot(d, d);
  return dd > kEpsilon ? clamp01(dot(q - a, d) / dd) : 0.0f;
}

// Parameters s on p0 + s * d0 and t on q0 + t * d1 of the closest points of two segments.
void closestSegmentParams(Vec3 p0, Vec3 d0, Vec3 q0, Vec3 d1, float& s, float& t) {
  Vec3 r = p0 - q0;
  float a = dot(d0, d0), e = dot(d1, d1), f = dot(d1, r);
  if (a <= kEpsilon && e <= kEpsilon) {
    s = t = 0;
    return;
  }
  if (a <= kEpsilon) {
    s = 0;
    t = clamp01(f / e);
    return;
  }
  float c = dot(d0, r);
  if (e <= kEpsilon) {
    t = 0;
    s = clamp01(-c / a);
    return;
  }
  float b = dot(d0, d1), denom = a * e - b * b;
  s = denom > 1e-6f * a * e ? clamp01((b * f - c * e) / denom) : 0.0f;
  t = (b * s + f) / e;
  if (t < 0) {
    t = 0;
    s = clamp01(-c / a);
  } else if (t > 1) {
    t = 1;
    s = clamp01((b - c) / a);
  }
}

// [SECTION] Contacts by shape pair
// Two spheres; fallback is the normal used when their centres coincide.
int sphereSphere(Vec3 pa, float ra, Vec3 pb, float rb, Vec3 fallback, float margin, ContactPoint* out) {
  Vec3 d = pb - pa;
  float dist = d.length();
  float separation = dist - ra - rb;
  if (separation > margin) return 0;
  Vec3 n = dist > 1e-6f ? d / dist : fallback;
  *out = {pa + n * (ra + separation * 0.5f), n, separation};
  return 1;
}

Vec3 perpendicularTo(Vec3 v) {
  Vec3 p = cross(v, std::fabs(v.y) < 0.9f ? Vec3::up() : Vec3::right());
  return p.lengthSq() > kEpsilon ? p.normalized() : Vec3::up();
}

int capsuleCapsule(const Primitive& a, const Primitive& b, float margin, ContactPoint* out) {
  Vec3 da = a.p1 - a.p0, db = b.p1 - b.p0;
  float la2 = da.lengthSq(), lb2 = db.lengthSq();
  Vec3 fallback = perpendicularTo(la2 > kEpsilon ? da : db);
  // Segments lying side by side touch along a line: two points keep them from rocking.
  if (la2 > kEpsilon && lb2 > kEpsilon && cross(da, db).lengthSq() < 0.0025f * la2 * lb2) {
    float s0 = dot(b.p0 - a.p0, da) / la2, s1 = dot(b.p1 - a.p0, da) / la2;
    float lo = std::max(0.0f, std::min(s0, s1)), hi = std::min(1.0f, std::max(s0, s1));
    if (hi - lo > 1e-3f) {
      int n = 0;
      for (float s : {lo, hi}) {
        Vec3 pa = a.p0 + da * s;
        Vec3 pb = b.p0 + db * closestParam(b.p0, db, pa);
        n += sphereSphere(pa, a.radius, pb, b.radius, fallback, margin, out + n);
      }
      return n;
    }
  }
  float s, t;
  closestSegmentParams(a.p0, da, b.p0, db, s, t);
  return sphereSphere(a.p0 + da * s, a.radius, b.p0 + db * t, b.radius, fallback, margin, out);
}

Vec3 clampToBox(Vec3 p, Vec3 h) {
  return {clamp(p.x, -h.x, h.x), clamp(p.y, -h.y, h.y), clamp(p.z, -h.z, h.z)};
}

// A sphere at p against a box centred on the origin, all in the box's frame; the normal points
// from the box to the sphere.
int sphereBoxLocal(Vec3 p, float r, Vec3 h, float margin, ContactPoint* out) {
  Vec3 q = clampToBox(p, h);
  Vec3 d = p - q;
  float dist2 = d.lengthSq();
  if (dist2 > kEpsilon) {
    float dist = std::sqrt(dist2);
    float separation = dist - r;
    if (separation > margin) return 0;
    Vec3 n = d / dist;
    *out = {q + n * (separation * 0.5f), n, separation};
    return 1;
  }
  // The centre is inside: leave by the nearest face.
  int axis = 0;
  float depth = FLT_MAX;
  for (int i = 0; i < 3; ++i) {
    float di = h[i] - std::fabs(p[i]);
    if (di < depth) depth = di, axis = i;
  }
  Vec3 n;
  n[axis] = p[axis] < 0 ? -1.0f : 1.0f;
  float separation = -depth - r;
  *out = {p + n * (depth + separation * 0.5f), n, separation};
  return 1;
}

// Normals point from the capsule to the box.
int capsuleBox(const Primitive& c, const Primitive& b, float margin, ContactPoint* out) {
  auto toLocal = [&](Vec3 p) {
    Vec3 d = p - b.p0;
    return Vec3{dot(d, b.axis[0]), dot(d, b.axis[1]), dot(d, b.axis[2])};
  };
  auto toWorld = [&](Vec3 v) { return b.axis[0] * v.x + b.axis[1] * v.y + b.axis[2] * v.z; };
  Vec3 a = toLocal(c.p0), d = toLocal(c.p1) - a;
  for (int i = 0; i < 3; ++i) {  // apart along one of the box's own axes: nothing to find
    float reach = b.half[i] + c.radius + margin;
    if (std::min(a[i], a[i] + d[i]) > reach || std::max(a[i], a[i] + d[i]) < -reach) return 0;
  }
  // The segment's point nearest the box, by alternating projections (they converge for convex sets).
  float t = closestParam(a, d, Vec3{});
  for (int i = 0; i < 4; ++i) t = closestParam(a, d, clampToBox(a + d * t, b.half));

  // Both ends touching keeps a capsule lying on a face steady; the nearest point adds what the ends
  // miss, such as a capsule lying across an edge.
  int n = 0;
  float shallowest = FLT_MAX;
  if (d.lengthSq() > kEpsilon) {
    for (float end : {0.0f, 1.0f}) {
      if (end == 1 && c.endIsShared) break;
      if (sphereBoxLocal(a + d * end, c.radius, b.half, margin, out + n))
        shallowest = std::min(shallowest, out[n++].separation);
    }
  }
  ContactPoint nearest;
  if (sphereBoxLocal(a + d * t, c.radius, b.half, margin, &nearest) &&
      (n == 0 || nearest.separation < shallowest - 1e-3f)) {
    out[n++] = nearest;
  }
  for (int i = 0; i < n; ++i) {
    out[i].point = b.p0 + toWorld(out[i].point);
    out[i].normal = -toWorld(out[i].normal);
  }
  return n;
}

// Keeps the part of a convex polygon where dot(p, planeNormal) <= offset.
int clipPolygon(const Vec3* in, int n, Vec3 planeNormal, float offset, Vec3* out) {
  int m = 0;
  for (int i = 0; i < n; ++i) {
    Vec3 p = in[i], q = in[(i + 1) % n];
    float dp = dot(planeNormal, p) - offset, dq = dot(planeNormal, q) - offset;
    if (dp <= 0) out[m++] = p;
    if ((dp <= 0) != (dq <= 0)) out[m++] = p + (q - p) * (dp / (dp - dq));
  }
  return m;
}

float projectedRadius(const Primitive& b, Vec3 l) {
  return b.half.x * std::fabs(dot(b.axis[0], l)) + b.half.y * std::fabs(dot(b.axis[1], l)) +
         b.half.z * std::fabs(dot(b.axis[2], l));
}

// The incident face of one box clipped to the reference face of the other.
int boxFaceContacts(const Primitive& ref, int refAxis, const Primitive& inc, bool refIsFirst, float margin,
                    ContactPoint* out) {
  Vec3 n = ref.axis[refAxis];
  if (dot(n, inc.p0 - ref.p0) < 0) n = -n;
  int k = 0;
  for (int i = 1; i < 3; ++i) {
    if (std::fabs(dot(inc.axis[i], n)) > std::fabs(dot(inc.axis[k], n))) k = i;
  }
  Vec3 faceCentre = inc.p0 + inc.axis[k] * (dot(inc.axis[k], n) > 0 ? -inc.half[k] : inc.half[k]);
  Vec3 u = inc.axis[(k + 1) % 3] * inc.half[(k + 1) % 3], v = inc.axis[(k + 2) % 3] * inc.half[(k + 2) % 3];
  Vec3 bufA[8] = {faceCentre + u + v, faceCentre - u + v, faceCentre - u - v, faceCentre + u - v}, bufB[8];
  int count = 4;
  for (int side : {(refAxis + 1) % 3, (refAxis + 2) % 3}) {
    Vec3 axis = ref.axis[side];
    float centre = dot(axis, ref.p0);
    count = clipPolygon(bufA, count, axis, centre + ref.half[side], bufB);
    count = clipPolygon(bufB, count, -axis, -centre + ref.half[side], bufA);
  }
  Vec3 refFace = ref.p0 + n * ref.half[refAxis];
  ContactPoint found[8];
  int m = 0;
  for (int i = 0; i < count; ++i) {
    float separation = dot(bufA[i] - refFace, n);
    if (separation <= margin)
      found[m++] = {bufA[i] - n * (separation * 0.5f), refIsFirst ? n : -n, separation};
  }
  m = reduceContacts(found, m, kMaxPrimitivePoints);
  for (int i = 0; i < m; ++i) out[i] = found[i];
  return m;
}

int boxBox(const Primitive& a, const Primitive& b, float margin, ContactPoint* out) {
  Vec3 t = b.p0 - a.p0;
  // Separating axes: the faces of each box, then the crossings of their edges. The axis of least
  // overlap decides the contact; a face wins near-ties so the manifold does not flicker.
  float faceSeparation = -FLT_MAX;
  int faceAxis = 0;
  bool faceOnA = true;
  for (int i = 0; i < 6; ++i) {
    const Primitive& box = i < 3 ? a : b;
    Vec3 l = box.axis[i % 3];
    float s = std::fabs(dot(t, l)) - projectedRadius(a, l) - projectedRadius(b, l);
    if (s > margin) return 0;
    if (s > faceSeparation + (i < 3 ? 0.0f : 1e-3f)) faceSeparation = s, faceAxis = i % 3, faceOnA = i < 3;
  }
  float edgeSeparation = -FLT_MAX;
  int edgeA = 0, edgeB = 0;
  Vec3 edgeNormal;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      Vec3 l = cross(a.axis[i], b.axis[j]);
      float len2 = l.lengthSq();
      if (len2 < 1e-6f) continue;
      l = l / std::sqrt(len2);
      float s = std::fabs(dot(t, l)) - projectedRadius(a, l) - projectedRadius(b, l);
      if (s > margin) return 0;
      if (s > edgeSeparation) edgeSeparation = s, edgeA = i, edgeB = j, edgeNormal = l;
    }
  }
  if (edgeSeparation <= faceSeparation + 5e-3f) {
    return faceOnA ? boxFaceContacts(a, faceAxis, b, true, margin, out)
                   : boxFaceContacts(b, faceAxis, a, false, margin, out);
  }
  // Edge against edge: the edge of each box nearest the other, then their closest points.
  Vec3 l = dot(edgeNormal, t) < 0 ? -edgeNormal : edgeNormal;
  Vec3 pa = a.p0, pb = b.p0;
  for (int k = 0; k < 3; ++k) {
    if (k != edgeA) pa += a.axis[k] * (dot(a.axis[k], l) > 0 ? a.half[k] : -a.half[k]);
    if (k != edgeB) pb += b.axis[k] * (dot(b.axis[k], l) > 0 ? -b.half[k] : b.half[k]);
  }
  Vec3 ea = a.axis[edgeA] * a.half[edgeA], eb = b.axis[edgeB] * b.half[edgeB];
  float s, u;
  closestSegmentParams(pa - ea, ea * 2.0f, pb - eb, eb * 2.0f, s, u);
  Vec3 ca = pa - ea + ea * (2.0f * s), cb = pb - eb + eb * (2.0f * u);
  *out = {(ca + cb) * 0.5f, l, edgeSeparation};
  return 1;
}

// [SECTION] Ray casts and containment
bool raySphere(Vec3 origin, Vec3 dir, Vec3 centre, float r, float& distance, Vec3& normal) {
  Vec3 m = origin - centre;
  float b = dot(m, dir), c = dot(m, m) - r * r;
  if (b > 0 && c > 0) return false;
  float disc = b * b - c;
  if (disc < 0) return false;
  distance = -b - std::sqrt(disc);
  normal = (m + dir * distance) / r;
  return true;
}

bool rayCapsule(const Primitive& p, Vec3 origin, Vec3 dir, float& distance, Vec3& normal) {
  // A capsule is the union of its two end balls and the cylinder between: the first entry into
  // the union is the first entry into any of them.
  bool hit = false;
  distance = FLT_MAX;
  for (Vec3 centre : {p.p0, p.p1}) {
    float d;
    Vec3 n;
    if (raySphere(origin, dir, centre, p.radius, d, n) && d < distance) distance = d, normal = n, hit = true;
  }
  Vec3 axis = p.p1 - p.p0;
  float len = axis.length();
  if (len < 1e-6f) return hit;
  axis = axis / len;
  Vec3 m = origin - p.p0;
  Vec3 mr = m - axis * dot(m, axis), dr = dir - axis * dot(dir, axis);
  float a = dot(dr, dr), b = dot(mr, dr), c = dot(mr, mr) - p.radius * p.radius;
  float disc = b * b - a * c;
  if (a < kEpsilon || disc < 0) return hit;
  float d = (-b - std::sqrt(disc)) / a;
  float along = dot(m + dir * d, axis);
  if (d >= 0 && along >= 0 && along <= len && d < distance) {
    distance = d;
    normal = (mr + dr * d) / p.radius;
    hit = true;
  }
  return hit;
}

bool rayBox(const Primitive& p, Vec3 origin, Vec3 dir, float& distance, Vec3& normal) {
  Vec3 m = origin - p.p0;
  float enter = -FLT_MAX, exit = FLT_MAX;
  int enterAxis = -1;
  for (int i = 0; i < 3; ++i) {
    float o = dot(m, p.axis[i]), d = dot(dir, p.axis[i]);
    if (std::fabs(d) < 1e-9f) {
      if (std::fabs(o) > p.half[i]) return false;
      continue;
    }
    float t0 = (-p.half[i] - o) / d, t1 = (p.half[i] - o) / d;
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > enter) enter = t0, enterAxis = i;
    exit = std::min(exit, t1);
    if (enter > exit || exit < 0) return false;
  }
  if (enterAxis < 0 || enter < 0) return false;  // starts inside: the caller reports distance 0
  distance = enter;
  normal = dot(dir, p.axis[enterAxis]) > 0 ? -p.axis[enterAxis] : p.axis[enterAxis];
  return true;
}

bool contains(const Primitive& p, Vec3 point) {
  if (p.kind == Primitive::Kind::Box) {
    Vec3 m = point - p.p0;
    for (int i = 0; i < 3; ++i) {
      if (std::fabs(dot(m, p.axis[i])) > p.half[i]) return false;
    }
    return true;
  }
  Vec3 d = p.p1 - p.p0;
  return (p.p0 + d * closestParam(p.p0, d, point) - point).lengthSq() <= p.radius * p.radius;
}

}  // namespace

// [SECTION] Dispatch and contact reduction
float Primitive::innerRadius() const {
  return kind == Kind::Box ? std::min(half.x, std::min(half.y, half.z)) : radius;
}

int collide(const Primitive& a, const Primitive& b, float margin, ContactPoint* out) {
  using K = Primitive::Kind;
  if (a.kind == K::Capsule && b.kind == K::Capsule) return capsuleCapsule(a, b, margin, out);
  if (a.kind == K::Box && b.kind == K::Box) return boxBox(a, b, margin, out);
  if (a.kind == K::Capsule) return capsuleBox(a, b, margin, out);
  int n = capsuleBox(b, a, margin, out);
  for (int i = 0; i < n; ++i) out[i].normal = -out[i].normal;
  return n;
}

int reduceContacts(ContactPoint* points, int n, int keep) {
  if (n <= keep) return n;
  // Start from the first of the nearly deepest (a resting body whose points are about equally deep
  // must not flip between them from step to step), then keep adding the point farthest from all
  // kept so far, so the kept points span the contact patch.
  float deepestSeparation = FLT_MAX;
  for (int i = 0; i < n; ++i) deepestSeparation = std::min(deepestSeparation, points[i].separation);
  int first = 0;
  while (points[first].separation > deepestSeparation + 1e-3f) ++first;
  std::swap(points[0], points[first]);
  float nearestKept[kMaxReducePoints];
  for (int i = 1; i < n; ++i) nearestKept[i] = (points[i].point - points[0].point).lengthSq();
  for (int k = 1; k < keep; ++k) {
    int best = k;
    for (int i = k + 1; i < n; ++i) {
      if (nearestKept[i] > nearestKept[best]) best = i;
    }
    std::swap(points[k], points[best]);
    std::swap(nearestKept[k], nearestKept[best]);
    for (int i = k + 1; i < n; ++i)
      nearestKept[i] = std::min(nearestKept[i], (points[i].point - points[k].point).lengthSq());
  }
  return keep;
}

bool rayCast(const Primitive& p, Vec3 origin, Vec3 dir, float maxDistance, float& distance, Vec3& normal) {
  if (contains(p, origin)) {
    distance = 0;
    normal = -dir;
    return true;
  }
  bool hit = p.kind == Primitive::Kind::Box ? rayBox(p, origin, dir, distance, normal)
                                            : rayCapsule(p, origin, dir, distance, normal);
  return hit && distance <= maxDistance;
}

}  // namespace rd::physics_detail
