// codec.h — the JSON side of descriptions: the codecs of the built-in field types, of references
// and of lists, and the one line that makes a value type's codec a field codec.
//
//   template <>
//   struct Codec<Gradient> { static void read(...); static Json write(...); };   // declared in gradient.h
//   RD_FIELD_CODEC(Gradient)                                                      // in gradient.cpp
//
// Include it where JSON is read or written (the content loader, a facility's codecs); a .cpp that
// only describes a type needs platform/core/reflect.h alone.
#pragma once

#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/reflect.h"

namespace rd {

// A field codec over Codec<T>, for RD_FIELD_CODEC.
template <class T>
FieldCodec fieldCodecFrom() {
  FieldCodec c;
  c.read = [](const Json& j, void* v, ReadContext& ctx, const FieldCodec&) {
    Codec<T>::read(j, *static_cast<T*>(v), ctx);
  };
  c.write = [](const void* v, WriteContext& ctx, const FieldCodec&) {
    return Json(Codec<T>::write(*static_cast<const T*>(v), ctx));
  };
  c.kind = [](const FieldCodec&) { return fieldKind<T>(); };
  return c;
}
// Defines FieldCodecOf<T>::get() from Codec<T>; once, in the .cpp beside the codec.
#define RD_FIELD_CODEC(T)                                \
  const FieldCodec& FieldCodecOf<T>::get() {             \
    static const FieldCodec codec = fieldCodecFrom<T>(); \
    return codec;                                        \
  }

// ---- codecs for the built-in field types ----

std::string jsonKind(const Json& j);  // "a number", "a string"... for messages

template <>
struct Codec<bool> {
  static void read(const Json& j, bool& v, ReadContext& ctx) {
    if (j.is_boolean())
      v = j.get<bool>();
    else
      ctx.error("expected true or false, found " + jsonKind(j));
  }
  static Json write(const bool& v, WriteContext&) { return v; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  static void read(const Json& j, T& v, ReadContext& ctx) {
    if (!j.is_number()) return ctx.error("expected a number, found " + jsonKind(j));
    using Limits = std::numeric_limits<T>;
    // A value the type cannot hold would wrap (integers) or turn infinite (float).
    if constexpr (std::is_integral_v<T>) {
      if (!j.is_number_integer()) return ctx.error("expected a whole number, found " + j.dump());
      bool fits = j.is_number_unsigned()
                      ? j.get<uint64_t>() <= uint64_t(Limits::max())
                      : j.get<int64_t>() >= int64_t(Limits::lowest()) &&
                            (j.get<int64_t>() < 0 || uint64_t(j.get<int64_t>()) <= uint64_t(Limits::max()));
      if (!fits)
        return ctx.error("expected a whole number from " + std::to_string(Limits::lowest()) + " to " +
                         std::to_string(Limits::max()) + ", found " + j.dump());
    } else if (!checkRange(j, {double(Limits::lowest()), double(Limits::max())}, ctx)) {
      return;
    }
    v = j.get<T>();
  }
  static Json write(const T& v, WriteContext&) { return v; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_enum_v<T>>> {
  static void read(const Json& j, T& v, ReadContext& ctx) {
    int n = int(v);
    Codec<int>::read(j, n, ctx);  // a whole number that fits, or an error and n unchanged
    v = T(n);
  }
  static Json write(const T& v, WriteContext&) { return int(v); }
};

template <>
struct Codec<std::string> {
  static void read(const Json& j, std::string& v, ReadContext& ctx) {
    if (j.is_string())
      v = j.get<std::string>();
    else
      ctx.error("expected a string, found " + jsonKind(j));
  }
  static Json write(const std::string& v, WriteContext&) { return v; }
};

// Reads n numbers from an array into out; reports and returns false otherwise.
bool readFloats(const Json& j, float* out, int n, ReadContext& ctx);

template <>
struct Codec<Vec2> {
  static void read(const Json& j, Vec2& v, ReadContext& ctx) {
    float f[2];
    if (readFloats(j, f, 2, ctx)) v = {f[0], f[1]};
  }
  static Json write(const Vec2& v, WriteContext&) { return Json::array({v.x, v.y}); }
};
template <>
struct Codec<Vec3> {
  static void read(const Json& j, Vec3& v, ReadContext& ctx) {
    float f[3];
    if (readFloats(j, f, 3, ctx)) v = {f[0], f[1], f[2]};
  }
  static Json write(const Vec3& v, WriteContext&) { return Json::array({v.x, v.y, v.z}); }
};
template <>
struct Codec<Quat> {
  static void read(const Json& j, Quat& v, ReadContext& ctx) {
    float f[3];
    if (readFloats(j, f, 3, ctx)) v = Quat::euler({f[0], f[1], f[2]});
  }
  static Json write(const Quat& v, WriteContext&) {
    Vec3 e = v.eulerAngles();
    return Json::array({e.x, e.y, e.z});
  }
};
template <>
struct Codec<Color> {
  static void read(const Json& j, Color& v, ReadContext& ctx);
  static Json write(const Color& v, WriteContext&) { return Json::array({v.r, v.g, v.b, v.a}); }
};
template <>
struct Codec<Template> {
  static void read(const Json& j, Template& v, ReadContext& ctx);
  static Json write(const Template& v, WriteContext&);
};

template <class T>
struct Codec<std::vector<T>> {
  static void read(const Json& j, std::vector<T>& v, ReadContext& ctx) {
    if (!j.is_array()) return ctx.error("expected a list, found " + jsonKind(j));
    v.clear();
    v.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) Codec<T>::read(j[i], v[i], ctx);
  }
  static Json write(const std::vector<T>& v, WriteContext& ctx) {
    Json a = Json::array();
    for (const T& e : v) a.push_back(Codec<T>::write(e, ctx));
    return a;
  }
};

template <class T>
struct Codec<Ref<T>> {
  static void read(const Json& j, Ref<T>& v, ReadContext& ctx) {
    v = nullptr;
    if (j.is_null()) return;
    if (!j.is_object() || !(j.contains("ref") || j.contains("iref") || j.contains("handle")))
      return ctx.error("expected a reference {\"ref\": \"Path/To/Object\"} or null, found " + jsonKind(j));
    ctx.resolveLater(j, [&v](Object* o, const std::string& type) -> std::string {
      if (!o) return "";
      if constexpr (std::is_same_v<T, Object>) {
        v = o;
        return "";
      } else {
        Component* found = findComponentOfType(*o, typeQuery<T>(), type);
        if (!found) return "object '" + o->path() + "' has no component of the expected type";
        v = Ref<T>::fromHandle(found->handle());  // found is a T: the same object, no cast needed
        return "";
      }
    });
  }
  static Json write(const Ref<T>& v, WriteContext& ctx) {
    if constexpr (std::is_same_v<T, Object>) {
      Object* o = v.get();
      return o ? ctx.refTo(o) : Json(nullptr);
    } else {
      // Through the Component base, so that T may be only declared here.
      auto* c = static_cast<const Component*>(Tracked::resolve(v.handle()));
      if (!c) return nullptr;
      Json r = ctx.refTo(&c->object());
      if (r.is_object()) r["type"] = typeNameOf(*c);
      return r;
    }
  }
};

}  // namespace rd
