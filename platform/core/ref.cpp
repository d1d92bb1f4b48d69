#include "platform/core/ref.h"

#include <cassert>
#include <vector>

namespace rd {
namespace {
struct Slot {
  Tracked* target = nullptr;
  uint32_t generation = 1;
};
// Slot 0 stays empty so that a zero handle is null. Freed slots are reused; their generation moves on.
struct SlotTable {
  std::vector<Slot> slots{1};
  std::vector<uint32_t> freeList;
};
SlotTable& table() {
  static SlotTable t;
  return t;
}
}  // namespace

Tracked::Tracked() {
  SlotTable& t = table();
  uint32_t index;
  if (!t.freeList.empty()) {
    index = t.freeList.back();
    t.freeList.pop_back();
  } else {
    index = uint32_t(t.slots.size());
    t.slots.emplace_back();
  }
  t.slots[index].target = this;
  handle_ = {index, t.slots[index].generation};
}

Tracked::~Tracked() {
  SlotTable& t = table();
  Slot& s = t.slots[handle_.index];
  assert(s.target == this);
  s.target = nullptr;
  ++s.generation;
  t.freeList.push_back(handle_.index);
}

Tracked* Tracked::resolve(Handle h) {
  if (h.index == 0) return nullptr;
  const SlotTable& t = table();
  if (h.index >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[h.index];
  return s.generation == h.generation ? s.target : nullptr;
}

}  // namespace rd
