/*
 * Prints component types as aligned text from their reflection data. describeTypes picks one type
 * by name or walks them all with a blank line between, and describeOne goes over the fields twice,
 * first to measure the columns and then to print them.
 */
#include "app/describe.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/codec.h"
#include "platform/core/reflect.h"

namespace rd::app {
namespace {

void describeOne(const TypeInfo& t) {
  std::printf("%s%s\n", t.name.c_str(), t.create ? "" : " (not made by content)");
  Json defaults = defaultsOf(t);
  size_t nameWidth = 0, kindWidth = 0;
  for (const FieldInfo& f : t.fields) {
    nameWidth = std::max(nameWidth, f.name.size());
    // Must measure the same text the printing loop builds: the 2 is the comma and space before the
    // range, so a 5-character kind with a 6-character range needs 13.
    kindWidth = std::max(kindWidth, f.kind().size() + (f.range ? 2 + describeRange(*f.range).size() : 0));
  }
  for (const FieldInfo& f : t.fields) {
    std::string kind = f.kind();
    if (f.range) kind += ", " + describeRange(*f.range);
    // A field with no entry in the defaults leaves its last column empty.
    std::string value = defaults.contains(f.name) ? defaults[f.name].dump() : "";
    std::printf("  %-*s  %-*s  %s\n", int(nameWidth), f.name.c_str(), int(kindWidth), kind.c_str(),
                value.c_str());
  }
  if (!t.ops.empty()) {
    std::string ops;
    for (const OpInfo& o : t.ops)
      ops += (ops.empty() ? "" : ", ") + o.name + (o.takesArgument ? "(arg)" : "");
    std::printf("  operations: %s\n", ops.c_str());
  }
}

}  // namespace

int describeTypes(const std::string& type) {
  if (!type.empty()) {
    const TypeInfo* t = findType(type);
    if (!t) {
      std::fprintf(stderr, "ringduel: no component type '%s' (ringduel --describe lists them)\n",
                   type.c_str());
      return 1;
    }
    describeOne(*t);
    return 0;
  }
  bool first = true;
  for (const TypeInfo* t : allTypes()) {
    if (!first) std::printf("\n");
    first = false;
    describeOne(*t);
  }
  return 0;
}

}  // namespace rd::app
