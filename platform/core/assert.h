// assert.h — programmer mistakes, checked in debug builds (NDEBUG off): RD_ASSERT(condition).
//
//   RD_ASSERT(index < size() && "slot out of range");
//
// A failed check calls the assert hook with the condition's text, file and line; the default hook
// prints them to stderr and aborts. Tests set their own hook to see a failure without dying.
// Not here: content mistakes (those are reported with file, object path and field; see content.h).
#pragma once

namespace rd {

using AssertHook = void (*)(const char* condition, const char* file, int line);
// Installs a hook and returns the previous one; nullptr restores the default.
AssertHook setAssertHook(AssertHook hook);
void assertFailed(const char* condition, const char* file, int line);

}  // namespace rd

#ifdef NDEBUG
#define RD_ASSERT(condition) ((void)0)
#else
#define RD_ASSERT(condition) ((condition) ? (void)0 : ::rd::assertFailed(#condition, __FILE__, __LINE__))
#endif
