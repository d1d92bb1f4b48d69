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
//
// Index of this file:
//   [SECTION] Templates and the loader's contexts
//   [SECTION] Fields and their kinds
//   [SECTION] Operations and type descriptions
//   [SECTION] Field codecs by type
//   [SECTION] TypeBuilder
//   [SECTION] Registration and RD_FIELDS
//   [SECTION] Finding components
#pragma once

#include <atomic>
#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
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

// [SECTION] Templates and the loader's contexts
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

// [SECTION] Fields and their kinds
// The values content may give a number, bounds included.
struct ValueRange {
  double min = 0, max = 0;
};
// Whether the number j, or every number of the list j, lies in range; reports otherwise, naming
// `part` (a key inside the field's value) when given. Other kinds pass, for the field's own reader
// to judge.
bool checkRange(const Json& j, const ValueRange& range, ReadContext& ctx, const char* part = nullptr);
std::string describeRange(const ValueRange& range);  // "0..10000", for people

// How content reads and writes one value type, as plain functions over the value's address: the
// describing code names it (FieldCodecOf<M>::get()) and only platform/core/codec.h calls into JSON.
struct FieldCodec {
  void (*read)(const Json& j, void* value, ReadContext& ctx, const FieldCodec& self) = nullptr;
  Json (*write)(const void* value, WriteContext& ctx, const FieldCodec& self) = nullptr;
  std::string (*kind)(const FieldCodec& self) = nullptr;  // for people: "number", "list of text"
  // The parts of a reference, list or enumeration codec (platform/core/codec.cpp).
  int query = -1;  // a reference's target type (typeQuery), unless toObject
  bool toObject = false;
  const FieldCodec* element = nullptr;  // a list's
  size_t (*size)(const void*) = nullptr;
  void (*resize)(void*, size_t) = nullptr;
  void* (*at)(void*, size_t) = nullptr;
  int64_t (*getInt)(const void*) = nullptr;  // an enumeration's
  void (*setInt)(void*, int64_t) = nullptr;
};

struct FieldInfo {
  std::string name;
  PlainFunction<void*(Component&)> at;  // the field inside a component of the described type
  const FieldCodec* codec = nullptr;
  std::optional<ValueRange> range;  // set by TypeBuilder::range; checked before read
  void read(const Json& j, Component& c, ReadContext& ctx) const;
  Json write(const Component& c, WriteContext& ctx) const;
  std::string kind() const { return codec->kind(*codec); }  // what content writes here, for people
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

// [SECTION] Operations and type descriptions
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
  // Those of them whose only effect is the picture (TypeBuilder::pictureOnly): a runtime that is
  // never drawn passes over them too.
  uint8_t pictureCallbacks = 0;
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

// [SECTION] Field codecs by type
// ---- field codecs by type: the built-in kinds (defined in platform/core/codec.cpp) and the families
// built from parts, so that describing a type needs no JSON ----

// The built-in value types' codecs.
RD_DECLARE_FIELD_CODEC(bool)
RD_DECLARE_FIELD_CODEC(int)
RD_DECLARE_FIELD_CODEC(unsigned)
RD_DECLARE_FIELD_CODEC(int64_t)
RD_DECLARE_FIELD_CODEC(uint64_t)
RD_DECLARE_FIELD_CODEC(uint8_t)
RD_DECLARE_FIELD_CODEC(float)
RD_DECLARE_FIELD_CODEC(double)
RD_DECLARE_FIELD_CODEC(std::string)
RD_DECLARE_FIELD_CODEC(Vec2)
RD_DECLARE_FIELD_CODEC(Vec3)
RD_DECLARE_FIELD_CODEC(Quat)
RD_DECLARE_FIELD_CODEC(Color)
RD_DECLARE_FIELD_CODEC(Template)

// References: the target's type id; lists: the element's codec and the vector's own operations;
// enumerations: as integers.
FieldCodec refFieldCodec(int query, bool toObject);
FieldCodec listFieldCodec(const FieldCodec& element, size_t (*size)(const void*),
                          void (*resize)(void*, size_t), void* (*at)(void*, size_t));
FieldCodec enumFieldCodec(int64_t (*get)(const void*), void (*set)(void*, int64_t));

template <class T>
struct FieldCodecOf<Ref<T>> {
  static const FieldCodec& get() {
    static const FieldCodec codec = refFieldCodec(typeQuery<T>(), std::is_same_v<T, Object>);
    return codec;
  }
};
template <class E>
struct FieldCodecOf<std::vector<E>> {
  static_assert(!std::is_same_v<E, bool>, "a list of booleans has no element to point at");
  static const FieldCodec& get() {
    static const FieldCodec codec = listFieldCodec(
        FieldCodecOf<E>::get(), [](const void* v) { return static_cast<const std::vector<E>*>(v)->size(); },
        [](void* v, size_t n) {
          auto& list = *static_cast<std::vector<E>*>(v);
          list.clear();
          list.resize(n);
        },
        [](void* v, size_t i) -> void* { return &(*static_cast<std::vector<E>*>(v))[i]; });
    return codec;
  }
};
template <class E>
struct FieldCodecOf<E, std::enable_if_t<std::is_enum_v<E>>> {
  static const FieldCodec& get() {
    static const FieldCodec codec =
        enumFieldCodec([](const void* v) { return int64_t(*static_cast<const E*>(v)); },
                       [](void* v, int64_t n) { *static_cast<E*>(v) = E(n); });
    return codec;
  }
};

// An operation's argument from content: left as it is for null; a value of another kind throws the
// library's exception, which the click reports (platform/ui/ui.h).
void readArgument(const Json& j, bool& a);
void readArgument(const Json& j, int& a);
void readArgument(const Json& j, float& a);
void readArgument(const Json& j, std::string& a);

// [SECTION] TypeBuilder
template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class C, class M>
  TypeBuilder& field(const char* name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    info_.fields.push_back(FieldInfo{
        name, [member](Component& c) -> void* { return &(static_cast<C&>(static_cast<T&>(c)).*member); },
        &FieldCodecOf<M>::get(), std::nullopt});
    return *this;
  }

  // Bounds the numbers content may give the declared field `name`.
  TypeBuilder& range(const char* name, double min, double max) {
    limitField(info_, name, ValueRange{min, max});
    return *this;
  }

  // The frame callbacks (FrameCallback bits) of this behaviour type that change only what is drawn:
  // nothing else reads what they write, so a runtime that is never drawn does not call them
  // (Runtime::setNeverDrawn). Every other callback, and the routines, still run.
  TypeBuilder& pictureOnly(uint8_t callbacks) {
    info_.pictureCallbacks = callbacks;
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
                                 readArgument(j, a);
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

// [SECTION] Registration and RD_FIELDS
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
// [SECTION] Finding components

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

}  // namespace rd
