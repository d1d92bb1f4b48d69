// compat_coroutine.h — one place that picks the coroutine header.
// Debian's emscripten ships a libc++ with only <experimental/coroutine>; everything else has <coroutine>.
#pragma once

#if __has_include(<coroutine>) && !defined(__EMSCRIPTEN__)
#include <coroutine>
namespace rd::co {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace rd::co
#else
#include <experimental/coroutine>
namespace rd::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace rd::co
#endif
