// reflect.cpp — the type registry, type lookups, ranges and the field codecs.
//
// Index of this file:
//   [SECTION] Registry
//   [SECTION] Type lookups
//   [SECTION] Messages and ranges
//   [SECTION] Built-in codecs
//   [SECTION] Field codecs
#include "platform/core/reflect.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <typeinfo>

#include "platform/core/codec.h"

namespace rd {
namespace {
// [SECTION] Registry
// A description is built when it is first asked for (after every static registration has run),
// each on its own: loading a scene builds only the types it names. Runtimes in several threads ask
// at once, so building and the unregistered types' table are under the lock.
struct Registry {
  std::mutex mutex;
  struct Entry {
    PlainFunction<TypeInfo()> build;
    std::unique_ptr<TypeInfo> built;
  };
  std::map<std::type_index, Entry> types;
  std::map<std::string, std::type_index, std::less<>> byName;
  std::map<std::type_index, std::unique_ptr<TypeInfo>> unregistered;
};
Registry& registry() {
  // Built on first use, so a registration running from another file's static initialiser finds it
  // ready whatever the order.
  static Registry r;
  return r;
}
// Builds the description on the first call and returns the same one afterwards. build runs with
// the lock held and std::mutex is not recursive, so a build function must not look up types
// through described() itself.
const TypeInfo& described(Registry& r, Registry::Entry& e) {
  std::lock_guard lock(r.mutex);
  if (!e.built) e.built = std::make_unique<TypeInfo>(e.build());
  return *e.built;
}
}  // namespace

const std::string& Template::path() const {
  static const std::string none;
  return data ? data->path : none;
}

const FieldInfo* TypeInfo::findField(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}
const OpInfo* TypeInfo::findOp(std::string_view n) const {
  for (auto& o : ops)
    if (o.name == n) return &o;
  return nullptr;
}

void registerType(std::type_index t, const char* name, PlainFunction<TypeInfo()> build) {
  Registry& r = registry();
  [[maybe_unused]] auto [it, fresh] = r.byName.emplace(name, t);
  assert((fresh || it->second == t) && "two component types registered under one name");
  // A description already handed out stays: pointers to it must not dangle.
  r.types[t].build = build;
}

const TypeInfo* findType(std::string_view name) {
  Registry& r = registry();
  auto it = r.byName.find(name);
  return it == r.byName.end() ? nullptr : &described(r, r.types.at(it->second));
}

// typeid reads the component's most derived type, so a Component& is enough. The registered types
// are searched without the lock, which relies on registration being finished before lookups from
// several threads begin.
const TypeInfo& typeInfoOf(const Component& c) {
  Registry& r = registry();
  if (auto it = r.types.find(typeid(c)); it != r.types.end()) return described(r, it->second);
  // Unregistered types (test doubles) get an empty description named after the C++ type.
  std::lock_guard lock(r.mutex);
  std::unique_ptr<TypeInfo>& info = r.unregistered[typeid(c)];
  if (!info) {
    info = std::make_unique<TypeInfo>();
    info->name = typeid(c).name();
  }
  return *info;
}

std::vector<const TypeInfo*> allTypes() {
  Registry& r = registry();
  std::vector<const TypeInfo*> out;
  for (auto& [name, t] : r.byName) out.push_back(&described(r, r.types.at(t)));
  return out;
}

// [SECTION] Type lookups
const TypeInfo& Component::typeInfo() const {
  // Cached in the component, so the registry is asked once. A first call from a base class
  // constructor would keep the wrong description, since typeid sees only the part built so far.
  if (!type_) type_ = &typeInfoOf(*this);
  return *type_;
}

int newTypeQuery() {
  static std::atomic<int> next = 0;
  int query = next++;
  if (query >= kMaxTypeQueries) {
    std::fprintf(stderr, "more than %d C++ types looked up by type\n", kMaxTypeQueries);
    std::abort();
  }
  return query;
}

// Asks test for the first component of a type, then answers from the description that type's
// components share: 0 is not asked yet, 1 yes, 2 no. test must therefore depend on the C++ type
// alone, not on the component's state. Relaxed order is enough because the answer guards no other
// data.
bool Component::isA(int query, bool (*test)(Component&)) {
  // Two threads may answer the same pair at once; they find the same answer.
  std::atomic<signed char>& answer = typeInfo().isA[size_t(query)];
  signed char known = answer.load(std::memory_order_relaxed);
  if (known == 0) answer.store(known = test(*this) ? 1 : 2, std::memory_order_relaxed);
  return known == 1;
}

std::string typeNameOf(const Component& c) { return c.typeInfo().name; }

namespace {
struct RefType {
  bool (*isA)(Component&) = nullptr;
  const char* name = "";
};
std::vector<RefType>& refTypes() {
  static std::vector<RefType> types;  // indexed by typeQuery id
  return types;
}
}  // namespace

void registerRefType(int query, bool (*isA)(Component&), const char* name) {
  auto& types = refTypes();
  // Numbers may arrive in any order: query 5 on an empty table makes six rows, and 0 to 4 stay
  // with a null test until registered.
  if (size_t(query) >= types.size()) types.resize(size_t(query) + 1);
  types[size_t(query)] = {isA, name};
}

std::string refTypeName(int query) {
  auto& types = refTypes();
  return size_t(query) < types.size() ? types[size_t(query)].name : "";
}

// Builds a throwaway component and writes out its fields as the constructor left them. NoPaths
// turns a reference that is set into null, as no path is worked out here.
Json defaultsOf(const TypeInfo& type) {
  struct NoPaths : WriteContext {
    Json refTo(const Object*) override { return nullptr; }
  } ctx;
  Json out = Json::object();
  if (!type.create) return out;
  std::unique_ptr<Component> made = type.create();
  for (const FieldInfo& f : type.fields) out[f.name] = f.write(*made, ctx);
  return out;
}

// Returns the first component, in the object's order, that passes the query's test and, when
// typeName is given, also bears exactly that name. Where assert is compiled out, an unregistered
// query gives nullptr.
Component* findComponentOfType(const Object& o, int query, std::string_view typeName) {
  auto& types = refTypes();
  bool (*test)(Component&) = size_t(query) < types.size() ? types[size_t(query)].isA : nullptr;
  assert(test && "a Ref<T> field of a type registered neither by RD_COMPONENT nor by RD_REF_TYPE");
  if (!test) return nullptr;
  for (auto& c : o.components()) {
    if (!typeName.empty() && c->typeInfo().name != typeName) continue;
    if (test(*c)) return c.get();  // content loading only: no need for the lookup cache
  }
  return nullptr;
}

Component* findComponentByTypeName(const Object& o, std::string_view type) {
  for (auto& c : o.components())
    if (type.empty() || c->typeInfo().name == type) return c.get();
  return nullptr;
}

// [SECTION] Messages and ranges
std::string jsonKind(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::array:
      return "a list";
    case Json::value_t::object:
      return "an object";
    case Json::value_t::discarded:
      return "nothing";
    default:
      return "a number";
  }
}

namespace {
// Whole numbers without a fraction or exponent, others as printf's %g does.
std::string formatNumber(double v) {
  char buf[32];
  // Below 1e15 a double holds whole numbers exactly and 32 bytes are ample: 255.0 gives "255",
  // 0.25 gives "0.25" and 1e20 gives "1e+20".
  if (v == std::floor(v) && std::fabs(v) < 1e15)
    std::snprintf(buf, sizeof buf, "%.0f", v);
  else
    std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}
}  // namespace

std::string describeRange(const ValueRange& range) {
  return formatNumber(range.min) + ".." + formatNumber(range.max);
}

// Stops at the first number out of range, so a list yields at most one error: with 0..1, [0.5, 2,
// 3] reports 2 and never looks at 3. Both ends are allowed.
bool checkRange(const Json& j, const ValueRange& range, ReadContext& ctx, const char* part) {
  if (j.is_array()) {
    // A list (a vector, a list of points) is checked number by number.
    for (const Json& e : j)
      if (!checkRange(e, range, ctx, part)) return false;
    return true;
  }
  // Values of another kind pass; telling the user about a wrong kind is left to the field's
  // reader.
  if (!j.is_number()) return true;
  double v = j.get<double>();
  if (v >= range.min && v <= range.max) return true;
  ctx.error((part ? std::string(part) + ": " : "") + "expected a number from " + formatNumber(range.min) +
            " to " + formatNumber(range.max) + ", found " + j.dump());
  return false;
}

void limitField(TypeInfo& info, const char* name, ValueRange range) {
  auto it = std::find_if(info.fields.begin(), info.fields.end(),
                         [&](const FieldInfo& f) { return f.name == name; });
  // Fields must be declared before their range; a misspelt name stops the program at once instead
  // of leaving a field unchecked.
  if (it == info.fields.end()) {
    std::fprintf(stderr, "%s: a range for '%s', which is not a declared field\n", info.name.c_str(), name);
    std::abort();
  }
  it->range = range;  // the loader checks it before the field's reader runs
}

// [SECTION] Built-in codecs
bool readFloats(const Json& j, float* out, int n, ReadContext& ctx) {
  if (!j.is_array() || int(j.size()) != n) {
    ctx.error("expected a list of " + std::to_string(n) + " numbers, found " + jsonKind(j));
    return false;
  }
  for (int i = 0; i < n; ++i) {
    if (!j[i].is_number()) {
      ctx.error("expected a list of " + std::to_string(n) + " numbers, found " + j.dump());
      return false;
    }
    // 1e39 is a fine double but past the largest float, about 3.4e38, and the conversion would be
    // undefined.
    if (!checkRange(j[i],
                    {double(std::numeric_limits<float>::lowest()), double(std::numeric_limits<float>::max())},
                    ctx))
      return false;
    out[i] = j[i].get<float>();
  }
  return true;
}

void Codec<Color>::read(const Json& j, Color& v, ReadContext& ctx) {
  if (j.is_string()) {
    if (!Color::fromHex(j.get<std::string>().c_str(), v))
      ctx.error("expected a colour \"#rrggbb\" or \"#rrggbbaa\", found " + j.dump());
    return;
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    // Alpha starts at 1, so [1, 0, 0] reads as {1, 0, 0, 1}; v is set only once every number has
    // passed.
    float f[4] = {1, 1, 1, 1};
    if (readFloats(j, f, int(j.size()), ctx)) v = {f[0], f[1], f[2], f[3]};
    return;
  }
  ctx.error("expected a colour [r, g, b, a] or \"#rrggbb\", found " + jsonKind(j));
}

void Codec<Template>::read(const Json& j, Template& v, ReadContext& ctx) {
  v = {};
  if (j.is_null()) return;
  if (!j.is_string()) return ctx.error("expected a template file name, found " + jsonKind(j));
  v = ctx.loadTemplate(j.get<std::string>());
}
Json Codec<Template>::write(const Template& v, WriteContext&) { return v ? Json(v.path()) : Json(nullptr); }

// [SECTION] Field codecs

void FieldInfo::read(const Json& j, Component& c, ReadContext& ctx) const {
  codec->read(j, at(c), ctx, *codec);
}
Json FieldInfo::write(const Component& c, WriteContext& ctx) const {
  return codec->write(at(const_cast<Component&>(c)), ctx, *codec);  // at() only finds the field
}

RD_FIELD_CODEC(bool)
RD_FIELD_CODEC(int)
RD_FIELD_CODEC(unsigned)
RD_FIELD_CODEC(int64_t)
RD_FIELD_CODEC(uint64_t)
RD_FIELD_CODEC(uint8_t)
RD_FIELD_CODEC(float)
RD_FIELD_CODEC(double)
RD_FIELD_CODEC(std::string)
RD_FIELD_CODEC(Vec2)
RD_FIELD_CODEC(Vec3)
RD_FIELD_CODEC(Quat)
RD_FIELD_CODEC(Color)
RD_FIELD_CODEC(Template)

namespace {
// A Ref<T> is its handle alone, whatever T is.
static_assert(sizeof(Ref<Object>) == sizeof(Handle) && std::is_standard_layout_v<Ref<Object>>);

// Reads in two steps: the handle is emptied now and filled when the callback given to resolveLater
// receives the object. Null, a wrong kind or a failed lookup thus leaves an empty reference.
void readRef(const Json& j, void* value, ReadContext& ctx, const FieldCodec& self) {
  Handle& h = *static_cast<Handle*>(value);
  h = {};
  if (j.is_null()) return;
  if (!j.is_object() || !(j.contains("ref") || j.contains("iref") || j.contains("handle")))
    return ctx.error("expected a reference {\"ref\": \"Path/To/Object\"} or null, found " + jsonKind(j));
  // The callback's h refers to the field itself, so the field must stay at its address until the
  // callback runs. The text it returns is the complaint, empty when there is none.
  ctx.resolveLater(
      j,
      [&h, query = self.query, toObject = self.toObject](Object* o, const std::string& type) -> std::string {
        if (!o) return "";
        if (toObject) {
          h = o->handle();
          return "";
        }
        Component* found = findComponentOfType(*o, query, type);
        if (!found) return "object '" + o->path() + "' has no component of the expected type";
        h = found->handle();
        return "";
      });
}

Json writeRef(const void* value, WriteContext& ctx, const FieldCodec& self) {
  Tracked* t = Tracked::resolve(*static_cast<const Handle*>(value));
  if (!t) return nullptr;
  if (self.toObject) return ctx.refTo(static_cast<const Object*>(t));
  auto* c = static_cast<const Component*>(t);
  Json r = ctx.refTo(&c->object());
  // refTo may answer null, as in defaultsOf. The type name lets readRef pick this component among
  // several on the object that pass the same test.
  if (r.is_object()) r["type"] = typeNameOf(*c);
  return r;
}

void readList(const Json& j, void* value, ReadContext& ctx, const FieldCodec& self) {
  if (!j.is_array()) return ctx.error("expected a list, found " + jsonKind(j));
  // Sized before any element is read: readRef keeps the address of its handle, which a later
  // resize could move.
  self.resize(value, j.size());
  for (size_t i = 0; i < j.size(); ++i) self.element->read(j[i], self.at(value, i), ctx, *self.element);
}

Json writeList(const void* value, WriteContext& ctx, const FieldCodec& self) {
  Json a = Json::array();
  void* list = const_cast<void*>(value);  // at() only finds the element
  for (size_t i = 0; i < self.size(value); ++i)
    a.push_back(self.element->write(self.at(list, i), ctx, *self.element));
  return a;
}
}  // namespace

FieldCodec refFieldCodec(int query, bool toObject) {
  FieldCodec c;
  c.read = readRef;
  c.write = writeRef;
  // The type's name is looked up when kind is called, so it may be registered after this codec is
  // made.
  c.kind = [](const FieldCodec& self) {
    return self.toObject ? std::string("reference to an object") : "reference to " + refTypeName(self.query);
  };
  c.query = query;
  c.toObject = toObject;
  return c;
}

FieldCodec listFieldCodec(const FieldCodec& element, size_t (*size)(const void*),
                          void (*resize)(void*, size_t), void* (*at)(void*, size_t)) {
  FieldCodec c;
  c.read = readList;
  c.write = writeList;
  c.kind = [](const FieldCodec& self) { return "list of " + self.element->kind(*self.element); };
  // Only the address is kept, so element must outlive the codec. It may itself be a list codec,
  // which gives lists of lists.
  c.element = &element;
  c.size = size;
  c.resize = resize;
  c.at = at;
  return c;
}

// Carries an enumeration as an int both ways, so its values must fit one. Reading starts from the
// field's current value, which is what set receives after a failed read.
FieldCodec enumFieldCodec(int64_t (*get)(const void*), void (*set)(void*, int64_t)) {
  FieldCodec c;
  c.read = [](const Json& j, void* value, ReadContext& ctx, const FieldCodec& self) {
    int n = int(self.getInt(value));
    Codec<int>::read(j, n, ctx);  // a whole number that fits, or an error and n unchanged
    self.setInt(value, n);
  };
  c.write = [](const void* value, WriteContext&, const FieldCodec& self) {
    return Json(int(self.getInt(value)));
  };
  c.kind = [](const FieldCodec&) { return std::string("enumeration (a number)"); };
  c.getInt = get;
  c.setInt = set;
  return c;
}

// Null leaves a as the caller set it, in all four overloads. Here a value that is not a boolean
// makes get throw.
void readArgument(const Json& j, bool& a) {
  if (!j.is_null()) a = j.get<bool>();
}
// get<int> converts with a plain cast, so 2.7 arrives as 2.
void readArgument(const Json& j, int& a) {
  if (!j.is_null()) a = j.get<int>();
}
void readArgument(const Json& j, float& a) {
  if (!j.is_null()) a = j.get<float>();
}
void readArgument(const Json& j, std::string& a) {
  if (!j.is_null()) a = j.get<std::string>();
}

}  // namespace rd
