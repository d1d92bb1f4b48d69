// reflect_fwd.h — the names a header needs from platform/core/reflect.h, without the JSON library.
//
// A component's header declares `static void describe(TypeBuilder<MyThing>& t);` and may hold
// Template fields; a facility's header declares the codec of its own value type. All of that needs
// only names, given here: the describing .cpp includes platform/core/reflect.h, and a facility
// defines its codec's functions in its own .cpp.
//
//   template <>
//   struct Codec<Gradient> {                         // in platform/render/gradient.h
//     static void read(const Json& j, Gradient& v, ReadContext& ctx);
//     static Json write(const Gradient& v, WriteContext& ctx);
//   };
//
// Not here: anything that reads or builds JSON (platform/core/reflect.h, platform/core/content.h).
#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace rd {

using Json = nlohmann::json;

class ReadContext;
class WriteContext;
template <class T>
class TypeBuilder;

// How content reads and writes a field of type T: static void read(const Json&, T&, ReadContext&)
// and static Json write(const T&, WriteContext&). The built-in ones are in reflect.h.
template <class T, class Enable = void>
struct Codec;
// The field codec of each value type M (platform/core/reflect.h): a facility declares its own type's
// here-shaped specialisation in its header and defines it with RD_FIELD_CODEC (platform/core/codec.h).
struct FieldCodec;
template <class M, class Enable = void>
struct FieldCodecOf {
  static const FieldCodec& get();
};
// Declares that FieldCodecOf<T>::get() is defined elsewhere (RD_FIELD_CODEC in the type's .cpp).
#define RD_DECLARE_FIELD_CODEC(T)   \
  template <>                       \
  struct FieldCodecOf<T> {          \
    static const FieldCodec& get(); \
  };
namespace reflect_detail {
template <class M>
struct KindOf;  // what content writes in a field of type M, for people: specialised beside a codec
}  // namespace reflect_detail

// A template: a content file (scene objects) that can be instantiated any number of times.
struct TemplateData;  // platform/core/reflect.h
struct Template {
  std::shared_ptr<const TemplateData> data;
  explicit operator bool() const { return bool(data); }
  const std::string& path() const;
};

}  // namespace rd
