// math.h — vectors, quaternions, matrices and colours for the whole game.
//
// Conventions (fixed for every facility and every content file):
//   * left-handed, +X right, +Y up, +Z forward;
//   * a positive rotation about an axis turns clockwise when you look along that axis
//     (turning +90 about Y takes +Z to +X);
//   * Euler angles are degrees, applied Z first, then X, then Y (q = qY * qX * qZ);
//     Euler angles read back from a rotation always lie in [0, 360);
//   * colours are four floats 0..1; matrices are column-major (OpenGL layout), m[col * 4 + row].
//
// Not here: anything that allocates, anything stateful. Everything is a small value type.
//
//   Quat q = Quat::euler({0, 90, 0});
//   Vec3 right = q * Vec3{0, 0, 1};            // {1, 0, 0}
//   Vec3 e = q.eulerAngles();                  // {0, 90, 0}
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace rd {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

inline float clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
inline float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }
// A count from a float, held within [lo, hi] before the cast (a float past int's range, infinity or
// NaN would make the cast undefined); NaN counts as lo.
inline int countWithin(float v, int lo, int hi) { return v >= float(hi) ? hi : v > float(lo) ? int(v) : lo; }
// The game's lerp: t is clamped to [0, 1].
inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
inline float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Bit for bit, for values made of floats alone (no padding): unlike ==, a zero's sign is a difference,
// and a NaN equals itself. Caches use it to tell whether an input changed since it was last seen.
template <class T>
bool sameBits(const T& a, const T& b) {
  // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): the bits are what is compared
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}
// v wrapped into [0, length).
inline float repeat(float v, float length) {
  float r = v - std::floor(v / length) * length;
  return r >= length ? 0.0f : r;
}
// Shortest signed difference from angle a to angle b in degrees, in (-180, 180].
inline float deltaAngle(float a, float b) {
  float d = repeat(b - a, 360.0f);
  return d > 180.0f ? d - 360.0f : d;
}
inline float moveTowards(float cur, float target, float maxDelta) {
  if (std::fabs(target - cur) <= maxDelta) return target;
  return cur + (target > cur ? maxDelta : -maxDelta);
}

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  Vec2 operator*(float s) const { return {x * s, y * s}; }
  Vec2 operator/(float s) const { return {x / s, y / s}; }
  // clang-format off
  Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  // clang-format on
  bool operator==(const Vec2&) const = default;
  float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator-() const { return {-x, -y, -z}; }
  Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  // clang-format off
  Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  // clang-format on
  bool operator==(const Vec3&) const = default;
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  float lengthSq() const { return x * x + y * y + z * z; }
  float length() const { return std::sqrt(lengthSq()); }
  Vec3 normalized() const {
    float l = length();
    return l > 1e-8f ? *this / l : Vec3{};
  }
  static constexpr Vec3 zero() { return {0, 0, 0}; }
  static constexpr Vec3 one() { return {1, 1, 1}; }
  static constexpr Vec3 up() { return {0, 1, 0}; }
  static constexpr Vec3 forward() { return {0, 0, 1}; }
  static constexpr Vec3 right() { return {1, 0, 0}; }
};
inline Vec3 operator*(float s, Vec3 v) { return v * s; }
inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
inline Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * clamp01(t); }
inline Vec3 lerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
inline Vec3 moveTowards(Vec3 cur, Vec3 target, float maxDelta) {
  Vec3 d = target - cur;
  float l = d.length();
  return (l <= maxDelta || l < 1e-9f) ? target : cur + d / l * maxDelta;
}
// Angle between two directions in degrees, [0, 180].
inline float angleBetween(Vec3 a, Vec3 b) {
  float d = std::sqrt(a.lengthSq() * b.lengthSq());
  if (d < 1e-12f) return 0;
  return std::acos(clamp(dot(a, b) / d, -1.0f, 1.0f)) * kRad2Deg;
}

struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
  bool operator==(const Vec4&) const = default;
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
  Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
  // "#rrggbb" or "#rrggbbaa"; returns false and leaves out untouched on anything else.
  static bool fromHex(const char* hex, Color& out);
  // For colours written in code: the hex colour, or opaque white when the text is not one.
  static Color hex(const char* hex) {
    Color c;
    fromHex(hex, c);
    return c;
  }
};
inline Color lerp(Color a, Color b, float t) {
  t = clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr Quat identity() { return {}; }
  static Quat angleAxis(float degrees, Vec3 axis) {
    Vec3 n = axis.normalized();
    float h = degrees * kDeg2Rad * 0.5f, s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
  }
  // Degrees, applied Z, then X, then Y. The same numbers as the product of the three angleAxis turns,
  // without normalising axes that are unit already (clips turn every bone through this each frame).
  static Quat euler(Vec3 deg) {
    float hy = deg.y * kDeg2Rad * 0.5f, hx = deg.x * kDeg2Rad * 0.5f, hz = deg.z * kDeg2Rad * 0.5f;
    float sy = std::sin(hy), sx = std::sin(hx), sz = std::sin(hz);
    // 0 * s, not 0: a turn by a negative angle has negative zeros where angleAxis has them.
    Quat qy{0 * sy, sy, 0 * sy, std::cos(hy)}, qx{sx, 0 * sx, 0 * sx, std::cos(hx)},
        qz{0 * sz, 0 * sz, sz, std::cos(hz)};
    return qy * qx * qz;
  }
  // Rotation whose +Z points along forward and whose +Y leans towards up.
  static Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());
  // The rotation that turns direction a onto direction b.
  static Quat fromTo(Vec3 a, Vec3 b);

  Quat operator*(Quat o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  Vec3 operator*(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = cross(u, v) * 2.0f;
    return v + t * w + cross(u, t);
  }
  Quat conjugate() const { return {-x, -y, -z, w}; }
  Quat inverse() const {
    float n = x * x + y * y + z * z + w * w;
    return n > 0 ? Quat{-x / n, -y / n, -z / n, w / n} : Quat{};
  }
  Quat normalized() const {
    float n = std::sqrt(x * x + y * y + z * z + w * w);
    return n > 1e-12f ? Quat{x / n, y / n, z / n, w / n} : Quat{};
  }
  // Euler angles in degrees, each in [0, 360).
  Vec3 eulerAngles() const;
  bool operator==(const Quat&) const = default;
};
inline float dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
// Spherical interpolation by the shortest arc, t clamped to [0, 1].
Quat slerp(Quat a, Quat b, float t);
// Angle in degrees between two rotations.
float angleBetween(Quat a, Quat b);
Quat rotateTowards(Quat from, Quat to, float maxDegrees);

struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }
  Mat4 operator*(const Mat4& o) const;
  Vec3 transformPoint(Vec3 p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
  }
  Vec3 transformDirection(Vec3 d) const {
    return {at(0, 0) * d.x + at(0, 1) * d.y + at(0, 2) * d.z,
            at(1, 0) * d.x + at(1, 1) * d.y + at(1, 2) * d.z,
            at(2, 0) * d.x + at(2, 1) * d.y + at(2, 2) * d.z};
  }
  Vec4 operator*(Vec4 v) const;
  static Mat4 translation(Vec3 t);
  static Mat4 trs(Vec3 t, Quat r, Vec3 s);
  // Perspective projection for a left-handed view (camera looks along +Z) into GL clip space.
  static Mat4 perspective(float fovYDegrees, float aspect, float zNear, float zFar);
  static Mat4 orthographic(float left, float right, float bottom, float top, float zNear, float zFar);
  // View matrix of a camera at eye with rotation r (world-to-camera).
  static Mat4 view(Vec3 eye, Quat r);
  Mat4 inverse() const;
  Mat4 transposed() const;
};

}  // namespace rd
