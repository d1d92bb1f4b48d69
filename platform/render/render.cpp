// render.cpp — render data: asset codecs, gradients, materials, camera and light, renderers and their tweens.
//
// Index of this file:
//   [SECTION] Asset codecs
//   [SECTION] Gradient
//   [SECTION] Materials
//   [SECTION] Camera and light
//   [SECTION] Renderers
//   [SECTION] Tweens
#include "platform/render/render.h"

#include <algorithm>

#include "platform/core/codec.h"
#include "platform/core/internal/live_list.h"
#include "platform/core/reflect.h"

namespace rd {

// [SECTION] Asset codecs

namespace {

template <class Names>
std::string knownNames(const Names& names) {
  std::string s;
  for (const std::string& n : names) s += (s.empty() ? "" : ", ") + n;
  return s;
}

}  // namespace

// The pointer is cleared first, so null, a value of the wrong type and an unknown name all end as
// nullptr; only null does so without an error.
void Codec<const MeshData*>::read(const Json& j, const MeshData*& v, ReadContext& ctx) {
  v = nullptr;
  if (j.is_null()) return;
  if (!j.is_string()) return ctx.error("expected a mesh recipe name, found " + jsonKind(j));
  v = findMesh(j.get<std::string>());
  if (!v)
    ctx.error("unknown mesh '" + j.get<std::string>() + "' (known: " + knownNames(meshRecipeNames()) + ")");
}
// A mesh is saved as its recipe name, which read looks up again, so the mesh data itself never
// enters the JSON.
Json Codec<const MeshData*>::write(const MeshData* const& v, WriteContext&) {
  return v ? Json(v->name) : Json(nullptr);
}

// Follows the same rules as the mesh codec: null is accepted silently, other failures are reported
// and leave nullptr.
void Codec<const Sprite*>::read(const Json& j, const Sprite*& v, ReadContext& ctx) {
  v = nullptr;
  if (j.is_null()) return;
  if (!j.is_string()) return ctx.error("expected a sprite recipe name, found " + jsonKind(j));
  v = findSprite(j.get<std::string>());
  if (!v)
    ctx.error("unknown sprite '" + j.get<std::string>() + "' (known: " + knownNames(spriteRecipeNames()) +
              ")");
}
Json Codec<const Sprite*>::write(const Sprite* const& v, WriteContext&) {
  return v ? Json(v->name) : Json(nullptr);
}

// [SECTION] Gradient

Color Gradient::evaluate(float t) const {
  // The scan below stops at the first key at or after t, so it relies on the keys being in
  // ascending t.
  if (keys.empty()) return {};
  t = clamp01(t);
  if (t <= keys.front().t) return keys.front().color;
  for (size_t i = 1; i < keys.size(); ++i)
    if (t <= keys[i].t) {
      // Blends between the two neighbouring keys: with keys at 0.2 and 0.6, t = 0.3 lies a quarter
      // of the way. Two keys at the same t make a hard step: that exact t shows the first one's
      // colour, and anything later starts from the second.
      float span = keys[i].t - keys[i - 1].t;
      return lerp(keys[i - 1].color, keys[i].color, span > 0 ? (t - keys[i - 1].t) / span : 1);
    }
  return keys.back().color;
}

void Codec<Gradient>::read(const Json& j, Gradient& v, ReadContext& ctx) {
  if (!j.is_array()) return ctx.error("expected a gradient [[t, colour], ...], found " + jsonKind(j));
  // Keys are gathered in a local list and handed over at the end, so a malformed key returns early
  // with v unchanged.
  std::vector<GradientKey> keys;
  for (const Json& k : j) {
    if (!k.is_array() || k.size() != 2 || !k[0].is_number())
      return ctx.error("expected a gradient key [t, colour], found " + k.dump());
    // Positions outside 0 to 1 are pulled to the nearest end, matching the clamp on t in evaluate:
    // a key at 1.5 is stored at 1.
    GradientKey key{clamp01(k[0].get<float>()), {}};
    Codec<Color>::read(k[1], key.color, ctx);
    keys.push_back(key);
  }
  v.setKeys(std::move(keys));
}
Json Codec<Gradient>::write(const Gradient& v, WriteContext& ctx) {
  Json a = Json::array();
  for (const GradientKey& k : v.keys) a.push_back(Json::array({k.t, Codec<Color>::write(k.color, ctx)}));
  return a;
}

// [SECTION] Materials

namespace {

// Both reading and writing a material go through this table, so a new shading needs a row here.
// The error text in read lists the names by hand and must be extended with it.
constexpr std::pair<const char*, Shading> kShaders[] = {{"lit", Shading::Lit},
                                                        {"unlit", Shading::Unlit},
                                                        {"transparent", Shading::Transparent},
                                                        {"glass", Shading::Glass}};

Color multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

// The defaults make a missing property neutral: white leaves a product unchanged, so a material
// without a tint shows its plain main colour, and black emission adds no light.
Color Material::color(std::string_view name) const {
  for (const Property& p : colors)
    if (p.name == name) return p.value;
  return name == "_EmissionColor" ? Color{0, 0, 0, 1} : Color{};
}

// Replacing an existing entry before appending keeps each name single, which matters because color
// returns the first match.
void Material::setColor(std::string_view name, Color c) {
  for (Property& p : colors)
    if (p.name == name) {
      p.value = c;
      return;
    }
  colors.push_back({std::string(name), c});
}

// Tells a stored colour from a default one, which color cannot do since it returns a value either
// way.
bool Material::hasColor(std::string_view name) const {
  return std::any_of(colors.begin(), colors.end(), [&](const Property& p) { return p.name == name; });
}

Surface Material::surface() const {
  Surface s;
  // Alpha is multiplied along with the colour: a main alpha of 0.5 under a tint alpha of 0.5 gives
  // 0.25.
  s.color = multiply(color("_Color"), color("_Tint"));
  s.emission = color("_EmissionColor");
  // Gloss is limited only here, on the way to the shaders; the material keeps and writes back the
  // number it was given.
  s.gloss = clamp01(gloss);
  s.shading = shading;
  return s;
}

// An error in one field does not end the loop, so one load can report several mistakes. Fields not
// mentioned keep the values v already holds.
void Codec<Material>::read(const Json& j, Material& v, ReadContext& ctx) {
  if (!j.is_object())
    return ctx.error("expected a material {\"shader\": ..., \"color\": ...}, found " + jsonKind(j));
  for (auto& [key, value] : j.items()) {
    if (key == "shader") {
      // The JSON value is compared with each name directly, so a number or other non-string simply
      // matches nothing and gets the unknown shader error.
      auto it = std::find_if(std::begin(kShaders), std::end(kShaders),
                             [&value = value](auto& s) { return value == s.first; });
      if (it == std::end(kShaders))
        ctx.error("unknown shader " + value.dump() + " (known: lit, unlit, transparent, glass)");
      else
        v.shading = it->second;
    } else if (key == "gloss") {
      Codec<float>::read(value, v.gloss, ctx);
    } else if (key == "color" || key == "emission") {
      Color c;
      Codec<Color>::read(value, c, ctx);
      // The short keys are aliases for entries of the same list that "colors" fills. If content
      // gives a property both ways, the one visited last wins.
      v.setColor(key == "color" ? "_Color" : "_EmissionColor", c);
    } else if (key == "colors") {
      if (!value.is_object())
        ctx.error("expected colours by name {\"_Tint\": \"#ffffff\"}, found " + jsonKind(value));
      else
        for (auto& [name, c] : value.items()) {
          Color col;
          Codec<Color>::read(c, col, ctx);
          v.setColor(name, col);
        }
    } else {
      ctx.error("unknown material field '" + key +
                "' (known: shader, color, emission, gloss, colors {name: colour})");
    }
  }
}

// Every colour goes under "colors" by its property name, never under the short keys, and read
// accepts that form. A shading without a row in the table is written as "lit".
Json Codec<Material>::write(const Material& v, WriteContext& ctx) {
  Json colors = Json::object();
  for (const Material::Property& p : v.colors) colors[p.name] = Codec<Color>::write(p.value, ctx);
  const char* shader = "lit";
  for (auto& s : kShaders)
    if (s.second == v.shading) shader = s.first;
  return Json{{"shader", shader}, {"gloss", v.gloss}, {"colors", colors}};
}

// The result refers into the materials vector, so it must not be kept across a change to that
// vector's size.
Material& Renderer::material(int index) {
  if (index >= 0 && size_t(index) < materials.size()) return materials[size_t(index)];
  thread_local Material scratch;  // per thread: runtimes may run side by side
  // Resetting on each call keeps colours written through an earlier bad index from showing up in a
  // later read. All bad indices on a thread share this one object.
  scratch = Material{};
  return scratch;
}

// [SECTION] Camera and light

namespace {

// The view matrix stands on the right, so it is applied first: world to camera, then camera to
// clip space. A screen without height takes an aspect of 1 to avoid dividing by zero.
Mat4 projection(const Camera& c, Vec2 screen) {
  float aspect = screen.y > 0 ? screen.x / screen.y : 1;
  return Mat4::perspective(c.fieldOfView, aspect, c.nearClip, c.farClip) *
         Mat4::view(c.object().position(), c.object().rotation());
}

// A camera whose object has no runtime still needs some screen size, so a portrait 540 by 960 is
// assumed.
Vec2 screenOf(const Camera& c) {
  return c.object().runtime() ? c.object().runtime()->screenSize() : Vec2{540, 960};
}

}  // namespace

// Asked for many times a frame: kept in live lists rather than found by a scene walk.
Camera* Camera::main(Runtime& rt) { return LiveList<Camera>::first(rt); }
// Adding and removing must stay paired, because main returns pointers taken straight from this
// list.
void Camera::attached() { LiveList<Camera>::add(this); }
void Camera::detached() { LiveList<Camera>::remove(this); }

DirectionalLight* DirectionalLight::main(Runtime& rt) { return LiveList<DirectionalLight>::first(rt); }
void DirectionalLight::attached() { LiveList<DirectionalLight>::add(this); }
void DirectionalLight::detached() { LiveList<DirectionalLight>::remove(this); }

Mat4 Camera::viewProjection() const { return projection(*this, screenOf(*this)); }

std::optional<Vec2> Camera::worldToScreenPoint(Vec3 p) const {
  Vec4 c = viewProjection() * Vec4{p.x, p.y, p.z, 1};
  // For a perspective projection w grows with the distance in front of the camera. At or below
  // zero the divide would blow up or mirror the point, so nothing is returned. A point in front
  // but off screen still gives a pixel, outside the screen's bounds.
  if (c.w <= 1e-6f) return std::nullopt;
  Vec2 s = screenOf(*this);
  // Maps -1..1 to pixels: 0.5 across a screen 540 wide becomes (0.25 + 0.5) * 540 = 405.
  return Vec2{(c.x / c.w * 0.5f + 0.5f) * s.x, (c.y / c.w * 0.5f + 0.5f) * s.y};
}

void Camera::screenPointToRay(Vec2 pixel, Vec3& origin, Vec3& direction) const {
  Vec2 s = screenOf(*this);
  Mat4 inv = viewProjection().inverse();
  // Reverses the mapping of worldToScreenPoint: pixel 405 of 540 becomes 0.75 * 2 - 1 = 0.5.
  float x = pixel.x / s.x * 2 - 1, y = pixel.y / s.y * 2 - 1;
  auto unproject = [&](float z) {
    Vec4 w = inv * Vec4{x, y, z, 1};
    return Vec3{w.x, w.y, w.z} / w.w;
  };
  // Depth -1 is the near plane and 1 the far plane. The direction is taken between the two
  // unprojected points, so it needs no separate use of the camera's rotation.
  origin = unproject(-1);
  direction = (unproject(1) - origin).normalized();
}

void Camera::describe(TypeBuilder<Camera>& t) {
  RD_FIELDS(Camera, fieldOfView, nearClip, farClip, background);
}

void DirectionalLight::describe(TypeBuilder<DirectionalLight>& t) {
  RD_FIELDS(DirectionalLight, color, intensity, shadowStrength, poolRadius, fillColor, fillIntensity,
            ambientSky, ambientGround);
}

// [SECTION] Renderers

void MeshRenderer::describe(TypeBuilder<MeshRenderer>& t) {
  RD_FIELDS(MeshRenderer, mesh, materials, castShadows);
}

// The weight list may be shorter than the mesh's list of shapes, since it grows only when a weight
// is set; shapes beyond its end read as 0.
float SkinnedMeshRenderer::blendShapeWeight(int index) const {
  return index >= 0 && size_t(index) < blendShapeWeights.size() ? blendShapeWeights[size_t(index)] : 0;
}

void SkinnedMeshRenderer::setBlendShapeWeight(int index, float weight) {
  // Without a mesh there is no upper limit to check, so any index from 0 up is accepted and
  // weights can be set before the mesh is.
  if (index < 0 || (mesh && size_t(index) >= mesh->blendShapes.size())) return;
  if (size_t(index) >= blendShapeWeights.size()) blendShapeWeights.resize(size_t(index) + 1, 0);
  blendShapeWeights[size_t(index)] = weight;
}

namespace {

// Searches depth first, the object itself before its children, so with duplicate names the first
// in that order wins.
Object* findBelow(Object& o, const std::string& name) {
  if (o.name == name) return &o;
  for (Object* c : o.children())
    if (Object* f = findBelow(*c, name)) return f;
  return nullptr;
}

}  // namespace

const std::vector<Ref<Object>>& SkinnedMeshRenderer::resolvedBones() {
  // Configured bones are returned as they are, without a check against the mesh's bone count.
  // Without a mesh the list returned is empty.
  if (!bones.empty() || !mesh) return bones;
  const auto& names = mesh->boneNames;
  bool stale = found_.size() != names.size();
  // The cached result is dropped when an object found earlier has gone. A handle index of 0 marks
  // a name that was never found; it does not count as stale, or a missing bone would cause a full
  // search on every call.
  for (size_t i = 0; i < found_.size() && !stale; ++i) stale = found_[i].handle().index != 0 && !found_[i];
  if (!stale) return found_;
  // The nearest skeleton wins: search this subtree, then the parent's, and so on up.
  found_.assign(names.size(), nullptr);
  // Entries already filled are skipped as the scope widens, so a closer match is never replaced.
  // Two characters under one parent that share bone names each get their own bones, provided those
  // lie in the narrower scope.
  for (Object* scope = &object(); scope; scope = scope->parent())
    for (size_t i = 0; i < names.size(); ++i)
      if (!found_[i]) found_[i] = findBelow(*scope, names[i]);
  return found_;
}

void SkinnedMeshRenderer::describe(TypeBuilder<SkinnedMeshRenderer>& t) {
  RD_FIELDS(SkinnedMeshRenderer, mesh, materials, castShadows, bones, blendShapeWeights);
}

void SpriteRenderer::describe(TypeBuilder<SpriteRenderer>& t) {
  RD_FIELDS(SpriteRenderer, sprite, color, faceCamera);
}

// A negative count is treated as 0, because converted to size_t it would ask for an enormous list.
void LineRenderer::setPositionCount(int count) { points.resize(size_t(std::max(count, 0))); }

void LineRenderer::setPosition(int index, Vec3 p) {
  if (index >= 0 && size_t(index) < points.size()) points[size_t(index)] = p;
}

void LineRenderer::describe(TypeBuilder<LineRenderer>& t) {
  RD_FIELDS(LineRenderer, points, useWorldSpace, width, startColor, endColor);
}

// [SECTION] Tweens

TweenRef colorTo(Renderer* r, Color to, float duration, std::string property, int materialIndex) {
  if (!r) return {};
  // The tween can outlive the renderer, so both callbacks hold a Ref and test it before use.
  Ref<Renderer> ref(r);
  // The material is looked up by index on every call, because a stored reference would dangle if
  // the materials vector were reallocated. A bad index reaches the scratch material, so the tween
  // runs without visible effect.
  auto get = [ref, property, materialIndex] {
    return ref ? ref->material(materialIndex).color(property) : Color{};
  };
  // The name is moved here only after get has copied it; swapping the two lambdas would leave get
  // with a moved-from string.
  auto set = [ref, property = std::move(property), materialIndex](Color c) {
    if (ref) ref->material(materialIndex).setColor(property, c);
  };
  return tweenColor(&r->object(), get, set, to, duration);
}

TweenRef colorTo(SpriteRenderer* s, Color to, float duration) {
  if (!s) return {};
  Ref<SpriteRenderer> ref(s);
  // Tweens all four channels, alpha included, so running it together with fadeTo has both writing
  // the same alpha.
  return tweenColor(
      &s->object(), [ref] { return ref ? ref->color : Color{}; },
      [ref](Color c) {
        if (ref) ref->color = c;
      },
      to, duration);
}

TweenRef fadeTo(SpriteRenderer* s, float alpha, float duration) {
  if (!s) return {};
  Ref<SpriteRenderer> ref(s);
  // Only alpha is read and written, so the sprite's red, green and blue can be changed by other
  // code during the fade.
  return tweenFloat(
      &s->object(), [ref] { return ref ? ref->color.a : 0.0f; },
      [ref](float a) {
        if (ref) ref->color.a = a;
      },
      alpha, duration);
}

RD_COMPONENT(Camera)
RD_COMPONENT(DirectionalLight)
RD_COMPONENT(MeshRenderer)
RD_COMPONENT(SkinnedMeshRenderer)
RD_COMPONENT(SpriteRenderer)
RD_COMPONENT(LineRenderer)

RD_FIELD_CODEC(Gradient)
RD_FIELD_CODEC(const MeshData*)
RD_FIELD_CODEC(const Sprite*)
RD_FIELD_CODEC(Material)
}  // namespace rd
