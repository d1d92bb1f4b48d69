/*
 * Builds and combines rotations and matrices, and parses hex colours. Rotations meet in
 * quaternions: lookRotation and fromTo make them from directions, slerp blends them, and
 * rotateTowards measures the gap with angleBetween before passing slerp a fraction of it. A new
 * Mat4 is the identity, so most matrix builders write just the entries that differ. Degenerate
 * input gets a fallback instead of an error: zero directions and singular matrices both yield
 * identity.
 */
#include "platform/core/math.h"

#include <cstdlib>
#include <cstring>

namespace rd {

bool Color::fromHex(const char* hex, Color& out) {
  if (!hex || hex[0] != '#') return false;
  size_t n = std::strlen(hex + 1);
  if (n != 6 && n != 8) return false;
  // Alpha keeps its 1 when six digits are given: "#ff8000" reads as (1, 0.502, 0, 1).
  float c[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < n / 2; ++i) {
    char pair[3] = {hex[1 + i * 2], hex[2 + i * 2], 0};
    char* end = nullptr;
    long v = std::strtol(pair, &end, 16);
    // strtol stops at a character that is not a hex digit, so an end short of both digits rejects
    // the text.
    if (end != pair + 2) return false;
    c[i] = float(v) / 255.0f;
  }
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.normalized();
  if (f.lengthSq() < 1e-12f) return {};
  Vec3 r = cross(up, f);
  // An up parallel to forward leaves no sideways direction. World up stands in for it, or world
  // right when forward is within about 8 degrees of vertical and world up would fail the same way.
  if (r.lengthSq() < 1e-12f) r = cross(std::fabs(f.y) < 0.99f ? Vec3::up() : Vec3::right(), f);
  r = r.normalized();
  Vec3 u = cross(f, r);
  // Columns r, u, f form the rotation matrix; convert to a quaternion.
  float m00 = r.x, m01 = u.x, m02 = f.x, m10 = r.y, m11 = u.y, m12 = f.y, m20 = r.z, m21 = u.z, m22 = f.z;
  float tr = m00 + m11 + m22;
  Quat q;
  // Each branch divides by four times the component it solves first, chosen so that s stays away
  // from zero. Forward (0, 0, -1) has trace -1, where the first formula would divide by zero; the
  // m11 branch gets s = 4 and q = (0, 1, 0, 0).
  if (tr > 0) {
    float s = std::sqrt(tr + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

Quat Quat::fromTo(Vec3 a, Vec3 b) {
  Vec3 na = a.normalized(), nb = b.normalized();
  float d = dot(na, nb);
  if (d > 0.999999f) return {};
  // Opposite directions have no cross product to turn about. Any perpendicular axis serves for the
  // half turn; up replaces right when a itself lies along X.
  if (d < -0.999999f) {
    Vec3 axis = cross(Vec3::right(), na);
    if (axis.lengthSq() < 1e-6f) axis = cross(Vec3::up(), na);
    return angleAxis(180.0f, axis);
  }
  Vec3 c = cross(na, nb);
  // For an angle h between a and b, the cross product has length sin h and w is 1 + cos h, which
  // is the half-angle quaternion times 2 cos(h/2). Normalising removes that factor without
  // trigonometry: at 90 degrees, w = 1 / 1.4142 = 0.7071.
  return Quat{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Vec3 Quat::eulerAngles() const {
  Quat q = normalized();
  // Rotation matrix entries needed for the Z-X-Y decomposition (R = Ry * Rx * Rz).
  float r02 = 2 * (q.x * q.z + q.w * q.y);
  float r12 = 2 * (q.y * q.z - q.w * q.x);
  float r22 = 1 - 2 * (q.x * q.x + q.y * q.y);
  float r10 = 2 * (q.x * q.y + q.w * q.z);
  float r11 = 1 - 2 * (q.x * q.x + q.z * q.z);
  float r00 = 1 - 2 * (q.y * q.y + q.z * q.z);
  float r20 = 2 * (q.x * q.z - q.w * q.y);
  // Rounding can push the entry slightly past 1, where asin would return NaN.
  float sx = clamp(-r12, -1.0f, 1.0f);
  float ex, ey, ez;
  ex = std::asin(sx);
  // At a pitch of 90 degrees either way, yaw and roll turn about the same line and both atan2
  // pairs shrink to noise. Roll is then fixed at 0 and yaw carries the whole turn.
  if (std::fabs(sx) < 0.99999f) {
    ey = std::atan2(r02, r22);
    ez = std::atan2(r10, r11);
  } else {
    ey = std::atan2(-r20, r00);
    ez = 0;
  }
  // asin and atan2 return signed angles, so a pitch of -30 reads back as 330.
  auto wrap = [](float rad) {
    float d = repeat(rad * kRad2Deg, 360.0f);
    // Values within float noise of 360 read as 0, so the range stays [0, 360).
    return d > 359.9999f ? 0.0f : d;
  };
  return {wrap(ex), wrap(ey), wrap(ez)};
}

Quat slerp(Quat a, Quat b, float t) {
  t = clamp01(t);
  float d = dot(a, b);
  // q and -q are the same rotation; flipping one when the dot product is negative takes the
  // shorter way round.
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Nearly equal rotations make sin(th) too small to divide by, so they are blended linearly and
  // renormalised. The other path does not normalise, and needs unit inputs to give a unit result.
  if (d > 0.9995f) {
    Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    return r.normalized();
  }
  float th = std::acos(d), s = std::sin(th);
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

float angleBetween(Quat a, Quat b) {
  // The dot product of unit quaternions is the cosine of half the angle, hence the doubling below;
  // fabs makes q and -q count as equal, so the result stays within 0 to 180.
  float d = std::fabs(dot(a.normalized(), b.normalized()));
  return 2.0f * std::acos(clamp(d, 0.0f, 1.0f)) * kRad2Deg;
}

Quat rotateTowards(Quat from, Quat to, float maxDegrees) {
  float ang = angleBetween(from, to);
  // Avoids dividing by a zero angle. Otherwise, with 90 degrees to go and a step of 30, slerp gets
  // t = 1/3, and the cap at 1 prevents overshoot.
  if (ang < 1e-6f) return to;
  return slerp(from, to, std::min(1.0f, maxDegrees / ang));
}

// Vectors are columns, so a product applies o first and this matrix second.
Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int rr = 0; rr < 4; ++rr) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += at(rr, k) * o.at(k, c);
      r.at(rr, c) = s;
    }
  return r;
}

Vec4 Mat4::operator*(Vec4 v) const {
  return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z + at(0, 3) * v.w,
          at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z + at(1, 3) * v.w,
          at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z + at(2, 3) * v.w,
          at(3, 0) * v.x + at(3, 1) * v.y + at(3, 2) * v.z + at(3, 3) * v.w};
}

Mat4 Mat4::translation(Vec3 t) {
  Mat4 r;
  r.at(0, 3) = t.x;
  r.at(1, 3) = t.y;
  r.at(2, 3) = t.z;
  return r;
}

// The columns are q * (s.x, 0, 0), q * (0, s.y, 0) and q * (0, 0, s.z), worked out side by side
// (lane i is column i; the fourth is padding) with Quat * Vec3's own arithmetic in its own order,
// which lets the compiler use vector arithmetic without changing a bit.
Mat4 Mat4::trs(Vec3 t, Quat q, Vec3 s) {
  const float vx[4] = {s.x, 0, 0, 0}, vy[4] = {0, s.y, 0, 0}, vz[4] = {0, 0, s.z, 0};
  float tx[4], ty[4], tz[4], cx[4], cy[4], cz[4];
  for (int i = 0; i < 4; ++i) {  // t = cross(u, v) * 2
    tx[i] = (q.y * vz[i] - q.z * vy[i]) * 2.0f;
    ty[i] = (q.z * vx[i] - q.x * vz[i]) * 2.0f;
    tz[i] = (q.x * vy[i] - q.y * vx[i]) * 2.0f;
  }
  for (int i = 0; i < 4; ++i) {  // v + t * w + cross(u, t)
    cx[i] = vx[i] + tx[i] * q.w + (q.y * tz[i] - q.z * ty[i]);
    cy[i] = vy[i] + ty[i] * q.w + (q.z * tx[i] - q.x * tz[i]);
    cz[i] = vz[i] + tz[i] * q.w + (q.x * ty[i] - q.y * tx[i]);
  }
  Mat4 r;
  // Scale acts first, then rotation, then translation. The bottom row keeps the identity's 0, 0,
  // 0, 1.
  for (int c = 0; c < 3; ++c) {
    r.at(0, c) = cx[c];
    r.at(1, c) = cy[c];
    r.at(2, c) = cz[c];
  }
  r.at(0, 3) = t.x;
  r.at(1, 3) = t.y;
  r.at(2, 3) = t.z;
  return r;
}

// Depth runs from -1 at n to +1 at f after the divide by w. With n = 1 and f = 3 the z entries are
// 2 and -3: z = 1 gives -1 / 1, z = 3 gives 3 / 3. n and f must differ, and aspect must not be
// zero.
Mat4 Mat4::perspective(float fovYDegrees, float aspect, float n, float f) {
  Mat4 r;
  float t = 1.0f / std::tan(fovYDegrees * kDeg2Rad * 0.5f);
  // The identity's last 1 has to go, or clip w would be z + 1.
  std::memset(r.m, 0, sizeof r.m);
  r.at(0, 0) = t / aspect;
  r.at(1, 1) = t;
  // View space looks along +Z; clip w = +z.
  r.at(2, 2) = (f + n) / (f - n);
  r.at(2, 3) = -2.0f * f * n / (f - n);
  r.at(3, 2) = 1.0f;
  return r;
}

// Maps each range linearly onto -1..1 with w left at 1: l = 0 and rt = 800 give scale 0.0025 and
// offset -1, so x = 400 lands on 0. Equal bounds divide by zero.
Mat4 Mat4::orthographic(float l, float rt, float b, float t, float n, float f) {
  Mat4 r;
  r.at(0, 0) = 2.0f / (rt - l);
  r.at(1, 1) = 2.0f / (t - b);
  r.at(2, 2) = 2.0f / (f - n);
  r.at(0, 3) = -(rt + l) / (rt - l);
  r.at(1, 3) = -(t + b) / (t - b);
  r.at(2, 3) = -(f + n) / (f - n);
  return r;
}

Mat4 Mat4::view(Vec3 eye, Quat q) {
  // The conjugate equals the inverse for a unit q only.
  Quat inv = q.conjugate();
  Mat4 r = trs({}, inv, Vec3::one());
  // A world point p must become inv * (p - eye), so the translation is -eye already turned into
  // camera space.
  Vec3 t = inv * (-eye);
  r.at(0, 3) = t.x;
  r.at(1, 3) = t.y;
  r.at(2, 3) = t.z;
  return r;
}

Mat4 Mat4::transposed() const {
  Mat4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.at(i, j) = at(j, i);
  return r;
}

Mat4 Mat4::inverse() const {
  // General 4x4 inverse by cofactors.
  const float* a = m;
  float inv[16];
  // inv gathers the signed 3x3 cofactors in transposed position; dividing them by the determinant
  // gives the inverse.
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // Expands along the first column, m[0] to m[3], reusing four cofactors already worked out.
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Mat4 r;
  // A caller cannot tell this identity from a real result. The determinant falls with the cube of
  // a uniform scale, so a scale of 1e-7 gives 1e-21 and already counts as singular.
  if (std::fabs(det) < 1e-20f) return r;
  float id = 1.0f / det;
  for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * id;
  return r;
}

}  // namespace rd
