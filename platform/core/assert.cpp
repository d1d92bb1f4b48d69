/*
 * Sends failed checks through one process-wide hook that can be swapped at run time.
 */
#include "platform/core/assert.h"

#include <cstdio>
#include <cstdlib>

namespace rd {
namespace {

void printAndAbort(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: assertion failed: %s\n", file, line, condition);
  std::abort();
}

AssertHook g_hook = printAndAbort;

}  // namespace

AssertHook setAssertHook(AssertHook hook) {
  AssertHook previous = g_hook;
  // Never stores null, so assertFailed can call the hook unchecked.
  g_hook = hook ? hook : printAndAbort;
  return previous;
}

// If the hook returns, execution continues after the failed check.
void assertFailed(const char* condition, const char* file, int line) { g_hook(condition, file, line); }

}  // namespace rd
