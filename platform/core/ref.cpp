/*
 * Gives tracked things numbered slots and makes old handles go stale. A SlotTable claims a free
 * world number when built, and track() takes a slot in it for one target. The target's destructor
 * gives the slot back with a raised generation, so handles still carrying the old one stop
 * resolving.
 */
#include "platform/core/ref.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace rd {
namespace {
using ref_detail::kMaxWorlds;
using ref_detail::kSlotBits;
using ref_detail::Slot;

// Which world numbers are taken, and where each one's next table starts its generations. Touched
// only when a table is made or freed.
struct Worlds {
  std::mutex mutex;
  bool taken[kMaxWorlds] = {true};  // world 0 stays empty: a zero handle is null
  uint32_t nextGeneration[kMaxWorlds] = {};
};
Worlds& worlds() {
  static Worlds w;
  return w;
}
}  // namespace

SlotTable::SlotTable() {
  Worlds& w = worlds();
  std::lock_guard lock(w.mutex);
  auto free = std::find(std::begin(w.taken), std::end(w.taken), false);
  if (free == std::end(w.taken)) {
    std::fprintf(stderr, "more than %u runtimes at once\n", kMaxWorlds - 1);
    std::abort();
  }
  *free = true;
  world_ = uint32_t(free - std::begin(w.taken));
  firstGeneration_ = std::max(1u, w.nextGeneration[world_]);
  slots_.push_back({nullptr, firstGeneration_});  // slot 0 unused, so no live handle is all zero
  publish();
}

SlotTable::~SlotTable() {
  uint32_t next = firstGeneration_;
  // Live slots count too, hence the + 1: with slots at generations 1, 4 and 2, the next table
  // under this number starts at 5.
  for (const Slot& s : slots_) next = std::max(next, s.generation + 1);
  // Emptied before the number is released, or this could wipe what a new table has just published.
  ref_detail::g_worlds[world_] = {};
  Worlds& w = worlds();
  std::lock_guard lock(w.mutex);
  w.nextGeneration[world_] = next;
  w.taken[world_] = false;
}

void SlotTable::publish() { ref_detail::g_worlds[world_] = {slots_.data(), uint32_t(slots_.size())}; }

Handle SlotTable::add(Tracked* target) {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    if (slots_.size() > ref_detail::kSlotMask) {
      std::fprintf(stderr, "more than %u tracked things in one runtime\n", ref_detail::kSlotMask);
      std::abort();
    }
    index = uint32_t(slots_.size());
    slots_.push_back({nullptr, firstGeneration_});
    // push_back may have moved the slots, so the published pointer and count are renewed before a
    // handle goes out.
    publish();
  }
  slots_[index].target = target;
  // World 3, slot 5 gives index 0x03000005.
  return {world_ << kSlotBits | index, slots_[index].generation};
}

void SlotTable::remove(Handle h) {
  Slot& s = slots_[h.index & ref_detail::kSlotMask];
  assert(s.target && s.generation == h.generation);
  s.target = nullptr;
  ++s.generation;
  free_.push_back(h.index & ref_detail::kSlotMask);
}

void Tracked::track(SlotTable& table) {
  assert(!table_ && "tracked twice");
  table_ = &table;
  handle_ = table.add(this);
}

Tracked::~Tracked() {
  if (table_) table_->remove(handle_);
}

}  // namespace rd
