// RD_ASSERT reports through its hook; an empty Ref is never reached through silently, nor an
// undeclared tag compared with.
#include "platform/core/assert.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/runtime.h"

#ifndef NDEBUG  // release builds compile the checks out
namespace rd {
namespace {

std::string g_failed;
void recordFailure(const char* condition, const char*, int) { g_failed = condition; }

TEST(Assert, AFailedCheckCallsTheHookAndAnEmptyRefIsCaught) {
  AssertHook previous = setAssertHook(recordFailure);
  g_failed.clear();
  RD_ASSERT(1 + 1 == 3);
  EXPECT_EQ(g_failed, "1 + 1 == 3");

  g_failed.clear();
  Runtime rt;
  Ref<Object> gone = rt.createObject("Gone");
  rt.destroy(gone.get());
  rt.frame(1 / 60.f);
  ASSERT_FALSE(gone);
  Object* reached = gone.operator->();  // with the recording hook, the call returns
  EXPECT_EQ(reached, nullptr);
  EXPECT_NE(g_failed.find("empty Ref"), std::string::npos) << g_failed;
  setAssertHook(previous);
}

TEST(Assert, ComparingWithAnUndeclaredTagIsCaught) {
  AssertHook previous = setAssertHook(recordFailure);
  Object o;
  o.tag = "Ring";
  g_failed.clear();
  EXPECT_TRUE(o.compareTag("Ring"));
  EXPECT_EQ(g_failed, "");
  EXPECT_FALSE(o.compareTag("Rnig"));
  EXPECT_NE(g_failed.find("isDeclaredTag"), std::string::npos) << g_failed;
  setAssertHook(previous);
}

}  // namespace
}  // namespace rd
#endif
