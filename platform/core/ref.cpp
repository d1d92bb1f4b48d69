#include "platform/core/ref.h"

#include <cassert>
#include <vector>

namespace rd {
namespace {
using ref_detail::Slot;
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
    ref_detail::g_slots = t.slots.data();
    ref_detail::g_slotCount = uint32_t(t.slots.size());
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

}  // namespace rd
