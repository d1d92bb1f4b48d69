// The registry of component types: a type's description is built when first asked for, and is the
// same one whichever way it is asked (by name, by a live component, in the list of all types).
#include "platform/core/reflect.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/behaviour.h"

namespace rd {

struct ReflectAskedByName : Behaviour {
  int count = 0;
  static void describe(TypeBuilder<ReflectAskedByName>& t) { t.field("count", &ReflectAskedByName::count); }
};
RD_COMPONENT(ReflectAskedByName)

struct ReflectAskedByObject : Behaviour {
  float speed = 1;
  static void describe(TypeBuilder<ReflectAskedByObject>& t) {
    t.field("speed", &ReflectAskedByObject::speed);
  }
};
RD_COMPONENT(ReflectAskedByObject)

namespace {

TEST(Reflect, EachTypeHasOneDescriptionHoweverItIsFirstAskedFor) {
  ReflectAskedByName byName;
  ReflectAskedByObject byObject;
  const TypeInfo* first[] = {findType("ReflectAskedByName"), &typeInfoOf(byObject)};
  const TypeInfo* again[] = {&typeInfoOf(byName), findType("ReflectAskedByObject")};
  const char* names[] = {"ReflectAskedByName", "ReflectAskedByObject"};
  const char* fields[] = {"count", "speed"};
  std::vector<const TypeInfo*> all = allTypes();
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(names[i]);
    ASSERT_NE(first[i], nullptr);
    EXPECT_EQ(first[i], again[i]);
    EXPECT_EQ(first[i]->name, names[i]);
    EXPECT_NE(first[i]->findField(fields[i]), nullptr);
    EXPECT_EQ(std::count(all.begin(), all.end(), first[i]), 1);
  }
  EXPECT_EQ(findType("NoSuchType"), nullptr);
  // Every registered type is listed once, by name.
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](auto* a, auto* b) { return a->name < b->name; }));
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}

}  // namespace
}  // namespace rd
