// plain_function.h — a callable kept in place, for the many small lambdas of the type registry (one
// reader and one writer per field of every component type).
//
//   PlainFunction<int(int)> twice = [](int x) { return 2 * x; };
//   int four = twice(2);
//
// Unlike std::function it never allocates and carries no run-time type information, so a program
// with hundreds of such lambdas does not pay for a copying, type-naming wrapper around each one (a
// large part of the web build's download). It takes only trivially copyable callables of at most two
// pointers (a captured member pointer, a name): anything else does not compile.
#pragma once

#include <new>
#include <type_traits>
#include <utility>

namespace rd {

template <class Signature>
class PlainFunction;

template <class R, class... A>
class PlainFunction<R(A...)> {
 public:
  PlainFunction() = default;
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, PlainFunction>>>
  PlainFunction(F f) : call_(&callAs<F>) {
    static_assert(
        std::is_trivially_copyable_v<F> && sizeof(F) <= sizeof(storage_) && alignof(F) <= alignof(void*),
        "PlainFunction holds small, trivially copyable callables only");
    ::new (static_cast<void*>(storage_)) F(f);
  }

  R operator()(A... a) const { return call_(storage_, std::forward<A>(a)...); }
  explicit operator bool() const { return call_ != nullptr; }

 private:
  template <class F>
  static R callAs(const void* f, A... a) {
    return (*static_cast<const F*>(f))(std::forward<A>(a)...);
  }

  R (*call_)(const void*, A...) = nullptr;
  alignas(void*) unsigned char storage_[2 * sizeof(void*)] = {};
};

}  // namespace rd
