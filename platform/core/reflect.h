// reflect.h — descriptions of component types: their fields in declaration order and the operations
// content may bind to. One description serves loading content files, cloning, dumping objects as JSON
// and naming fields in error messages.
//
//   struct Spinner : Behaviour {
//     float speed = 90;
//     Ref<Object> target;
//     void Reverse() { speed = -speed; }
//     static void describe(TypeBuilder<Spinner>& t) { RD_FIELDS(Spinner, speed, target).op("Reverse",
//     &Spinner::Reverse); }
//   };
//   RD_COMPONENT(Spinner)          // in the .cpp: registers the type under its class name
//
// Field types understood out of the box: bool, integers, float, double, std::string, Vec2, Vec3, Quat
// (as Euler degrees), Color ([r, g, b, a] or "#rrggbb[aa]"), enums (as integers), Ref<Object>,
// Ref<SomeComponent>, Template, and std::vector of any of these. A facility adds its own value types
// by specialising Codec<T>.
//
// Errors: reading reports through ReadContext::error, which names file, object path and field; a bad
// value leaves the field at its default. A number must fit its C++ type; a number field given a
// range (`.range("maxParticles", 0, 10000)` after its declaration) takes only numbers inside it, so
// that content cannot size an allocation or a loop without bound. Registering two types
// under one name, or a range for a field not declared, is a programmer error.
#pragma once

#include <atomic>
#include <concepts>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/plain_function.h"
#include "platform/core/ref.h"
#include "platform/core/reflect_fwd.h"
#include "platform/core/routine.h"
#include "platform/core/scene.h"

namespace rd {

// What a Template (platform/core/reflect_fwd.h) holds.
// NOLINTNEXTLINE(bugprone-exception-escape): reported on the implicit members of this plain data
struct TemplateData {
  std::string path;                  // content-relative, e.g. "levels/duel1.json"
  std::shared_ptr<const Json> root;  // the file's single root object; shares the parsed file
};
// What a field reader may ask of the loader. Implemented by the content loader (platform/core/content.h).
class ReadContext {
 public:
  virtual ~ReadContext() = default;
  virtual void error(const std::string& message) = 0;
  // References are resolved once every object of the load exists. apply returns "" on success or a
  // message; it runs with nullptr for an explicit null.
  virtual void resolveLater(const Json& ref,
                            std::function<std::string(Object*, const std::string& type)> apply) = 0;
  virtual Template loadTemplate(const std::string& path) = 0;
};
// What a field writer may ask: how to name an object (a path inside the written tree, or a handle).
class WriteContext {
 public:
  virtual ~WriteContext() = default;
  virtual Json refTo(const Object* target) = 0;
};

// The values content may give a number, bounds included.
struct ValueRange {
  double min = 0, max = 0;
};
// Whether the number j, or every number of the list j, lies in range; reports otherwise, naming
// `part` (a key inside the field's value) when given. Other kinds pass, for the field's own reader
// to judge.
bool checkRange(const Json& j, const ValueRange& range, ReadContext& ctx, const char* part = nullptr);
std::string describeRange(const ValueRange& range);  // "0..10000", for people

struct FieldInfo {
  std::string name;
  PlainFunction<void(const Json&, Component&, ReadContext&)> read;
  PlainFunction<Json(const Component&, WriteContext&)> write;
  std::string (*kind)() = nullptr;  // what content writes here, for people: "number", "list of text"
  std::optional<ValueRange> range;  // set by TypeBuilder::range; checked before read
};

// The content name of the registered type with this typeQuery id ("" when not registered by name).
std::string refTypeName(int query);

// What a field of C++ type M holds, in words for content authors (`ringduel --describe`).
template <class M>
std::string fieldKind();
namespace reflect_detail {
template <class M>
struct KindOf {
  static std::string get() {
    if constexpr (std::is_same_v<M, bool>)
      return "boolean";
    else if constexpr (std::is_enum_v<M>)
      return "enumeration (a number)";
    else if constexpr (std::is_integral_v<M>)
      return "integer";
    else if constexpr (std::is_floating_point_v<M>)
      return "number";
    else if constexpr (std::is_same_v<M, std::string>)
      return "text";
    else if constexpr (std::is_same_v<M, Vec2>)
      return "[x, y]";
    else if constexpr (std::is_same_v<M, Vec3>)
      return "[x, y, z]";
    else if constexpr (std::is_same_v<M, Quat>)
      return "Euler degrees [x, y, z]";
    else if constexpr (std::is_same_v<M, Color>)
      return "colour";
    else if constexpr (std::is_same_v<M, Template>)
      return "template file";
    else
      return "value";  // a facility's own kind (a mesh, a sprite, an animation graph...)
  }
};
template <class T>
struct KindOf<Ref<T>> {
  static std::string get() {
    if constexpr (std::is_same_v<T, Object>)
      return "reference to an object";
    else
      return "reference to " + refTypeName(typeQuery<T>());
  }
};
template <class T>
struct KindOf<std::vector<T>> {
  static std::string get() { return "list of " + KindOf<T>::get(); }
};
}  // namespace reflect_detail
template <class M>
std::string fieldKind() {
  return reflect_detail::KindOf<M>::get();
}

struct OpInfo {
  std::string name;
  bool takesArgument = false;
  // Calls the operation on a component of the described type; arg is null for operations without one.
  PlainFunction<void(Component&, const Json& arg)> call;
};

// The frame loop's per-behaviour callbacks (platform/core/behaviour.h), one bit each.
enum FrameCallback : uint8_t {
  kPhysicsStepCallback = 1,
  kFrameCallback = 2,
  kLateFrameCallback = 4,
  kAllFrameCallbacks = 7
};

struct TypeInfo {
  std::string name;
  // The frame callbacks a behaviour type defines itself rather than inheriting Behaviour's empty one:
  // the frame loop passes over the rest. Unregistered types get every callback.
  uint8_t frameCallbacks = kAllFrameCallbacks;
  PlainFunction<std::unique_ptr<Component>()> create;  // null for abstract types
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  // Whether this type is, or derives from, each C++ type components were looked up by (indexed by
  // typeQuery<T>(); 1 yes, 2 no, 0 not asked yet); filled in as lookups come, from any thread.
  std::unique_ptr<std::atomic<signed char>[]> isA { new std::atomic<signed char>[ kMaxTypeQueries ]() };
  const FieldInfo* findField(std::string_view n) const;
  const OpInfo* findOp(std::string_view n) const;
};

// The field values of a freshly made component of this type (its defaults), references as null;
// empty for a type that cannot be made (abstract).
Json defaultsOf(const TypeInfo& type);

// Registry of component types, by name and by C++ type.
const TypeInfo* findType(std::string_view name);
const TypeInfo& typeInfoOf(const Component& c);
std::vector<const TypeInfo*> allTypes();
void registerType(std::type_index t, const char* name, PlainFunction<TypeInfo()> build);

// Gives the field a range, its reader checking it first; aborts when the type has no such field.
void limitField(TypeInfo& info, const char* name, ValueRange range);

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class C, class M>
  TypeBuilder& field(const char* name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    info_.fields.push_back(FieldInfo{name,
                                     [member](const Json& j, Component& c, ReadContext& ctx) {
                                       Codec<M>::read(j, static_cast<C&>(static_cast<T&>(c)).*member, ctx);
                                     },
                                     [member](const Component& c, WriteContext& ctx) {
                                       return Codec<M>::write(
                                           static_cast<const C&>(static_cast<const T&>(c)).*member, ctx);
                                     },
                                     &fieldKind<M>, std::nullopt});
    return *this;
  }

  // Bounds the numbers content may give the declared field `name`.
  TypeBuilder& range(const char* name, double min, double max) {
    limitField(info_, name, ValueRange{min, max});
    return *this;
  }

  template <class C, class R>
  TypeBuilder& op(const char* name, R (C::*fn)()) {
    info_.ops.push_back(
        OpInfo{name, false, [fn](Component& c, const Json&) { invoke(static_cast<T&>(c), fn); }});
    return *this;
  }
  template <class C, class R, class A>
  TypeBuilder& op(const char* name, R (C::*fn)(A)) {
    using Arg = std::remove_cvref_t<A>;
    info_.ops.push_back(OpInfo{name, true, [fn](Component& c, const Json& j) {
                                 Arg a{};
                                 if (!j.is_null()) a = j.get<Arg>();
                                 invoke(static_cast<T&>(c), fn, a);
                               }});
    return *this;
  }

 private:
  // Operations that are routines start on the behaviour they are called on.
  template <class Fn, class... A>
  static void invoke(T& self, Fn fn, A&&... a) {
    if constexpr (std::is_same_v<std::invoke_result_t<Fn, T&, A...>, Routine>) {
      self.start((self.*fn)(std::forward<A>(a)...));
    } else {
      (self.*fn)(std::forward<A>(a)...);
    }
  }
  TypeInfo& info_;
};

// "Is this component a T", registered where T is complete (RD_COMPONENT; RD_REF_TYPE for a base
// type that content never names, such as Behaviour), so that reading a Ref<T> field needs T only
// declared: a .cpp holding a Ref<X> field does not include X's header for it.
void registerRefType(int query, bool (*isA)(Component&), const char* name);
template <class T>
bool registerRefType(const char* name) {
  registerRefType(
      typeQuery<T>(), [](Component& c) { return dynamic_cast<T*>(&c) != nullptr; }, name);
  return true;
}
#define RD_REF_TYPE(T) [[maybe_unused]] static const bool rd_ref_type_##T = ::rd::registerRefType<T>(#T);

namespace reflect_detail {
template <class T>
constexpr uint8_t frameCallbacksOf() {
  using Inherited = void (Behaviour::*)();
  uint8_t bits = 0;
  if constexpr (!requires {
                  { &T::onPhysicsStep } -> std::same_as<Inherited>;
                })
    bits |= kPhysicsStepCallback;
  if constexpr (!requires {
                  { &T::onFrame } -> std::same_as<Inherited>;
                })
    bits |= kFrameCallback;
  if constexpr (!requires {
                  { &T::onLateFrame } -> std::same_as<Inherited>;
                })
    bits |= kLateFrameCallback;
  return bits;
}
}  // namespace reflect_detail

template <class T>
bool registerComponentType(const char* name) {
  registerRefType<T>(name);
  registerType(typeid(T), name, [name] {
    TypeInfo info;
    info.name = name;
    info.frameCallbacks = reflect_detail::frameCallbacksOf<T>();
    if constexpr (!std::is_abstract_v<T>) info.create = [] { return std::unique_ptr<Component>(new T()); };
    TypeBuilder<T> b(info);
    T::describe(b);
    return info;
  });
  return true;
}

#define RD_COMPONENT(T) \
  [[maybe_unused]] static const bool rd_registered_##T = ::rd::registerComponentType<T>(#T);

// Inside describe(TypeBuilder<T>& t): declares fields named exactly as their members, in order, and
// yields the builder for more. A content name that differs from its member is a plain .field().
//   static void describe(TypeBuilder<Spinner>& t) { RD_FIELDS(Spinner, speed, target).op("Reverse",
//   &Spinner::Reverse); }
#define RD_FIELDS(T, ...) t RD_FOR_EACH_FIELD(T, __VA_ARGS__)

// The preprocessor loop behind RD_FIELDS (up to 64 fields a type).
#define RD_FIELD_ONE(T, m) .field(#m, &T::m)
#define RD_PARENS ()
#define RD_EXPAND(...) RD_EXPAND3(RD_EXPAND3(RD_EXPAND3(RD_EXPAND3(__VA_ARGS__))))
#define RD_EXPAND3(...) RD_EXPAND2(RD_EXPAND2(RD_EXPAND2(RD_EXPAND2(__VA_ARGS__))))
#define RD_EXPAND2(...) RD_EXPAND1(RD_EXPAND1(RD_EXPAND1(RD_EXPAND1(__VA_ARGS__))))
#define RD_EXPAND1(...) __VA_ARGS__
#define RD_FOR_EACH_FIELD(T, ...) __VA_OPT__(RD_EXPAND(RD_FIELD_STEP(T, __VA_ARGS__)))
#define RD_FIELD_STEP(T, m, ...) RD_FIELD_ONE(T, m) __VA_OPT__(RD_FIELD_AGAIN RD_PARENS(T, __VA_ARGS__))
#define RD_FIELD_AGAIN() RD_FIELD_STEP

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

// Component type name for messages, from the registry.
std::string typeNameOf(const Component& c);
// Finds the component of the named registered type on an object (or any when type is empty).
Component* findComponentByTypeName(const Object& o, std::string_view type);
// The object's first component that is of the C++ type with this typeQuery id (registered through
// registerRefType), and, when typeName is not empty, of the type registered under that name.
Component* findComponentOfType(const Object& o, int query, std::string_view typeName);
// The object's first T as a Ref, or an empty one; T may be only declared (see registerRefType).
template <class T>
Ref<T> componentRef(const Object& o) {
  Component* c = findComponentOfType(o, typeQuery<T>(), "");
  return c ? Ref<T>::fromHandle(c->handle()) : Ref<T>();
}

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
