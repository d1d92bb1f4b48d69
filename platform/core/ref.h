// ref.h — safe references: handles that read as empty once their target is gone.
//
// Everything that game state may point at across frames (objects, components, running routines,
// tweens) derives from Tracked. A Ref<T> stores the target's slot index and generation; reading it
// checks the generation, so a Ref to a destroyed target is simply empty — never dangling.
//
//   Ref<Object> bar = someObject;
//   ... the object is destroyed at the end of a frame ...
//   if (!bar) { /* gone */ }          bar.get() == nullptr
//
// Each runtime keeps its own slot table (a SlotTable), so runtimes in different threads never touch
// each other's. A handle carries its table's world number beside the slot, not a pointer: a Ref may
// outlive its runtime and must still read as empty. Whoever makes a tracked thing gives it a slot (track())
// in the table of the runtime it belongs to: objects when they are built, components when they join an
// object, routines when they start, tweens when they are made. Until then Refs to it read as empty.
//
// Not here: ownership. A Ref never keeps its target alive. Refs are plain values; copying is free.
// A Ref is read on the thread of the runtime its target lives in.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/core/assert.h"

namespace rd {

// index: the slot table's world number in the top kWorldBits, the slot below; 0 is null.
struct Handle {
  uint32_t index = 0;
  uint32_t generation = 0;
  bool operator==(const Handle&) const = default;
};

class Tracked;
namespace ref_detail {
struct Slot {
  Tracked* target = nullptr;
  uint32_t generation = 1;
};
constexpr uint32_t kSlotBits = 24;  // up to 16M live tracked things a runtime
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
constexpr uint32_t kMaxWorlds = 1u << (32 - kSlotBits);  // live runtimes at once; world 0 is none
// Each live table's slots by world number, read inline: every Ref access resolves through it. An
// entry is written only by the thread that owns that table.
struct WorldSlots {
  const Slot* slots = nullptr;
  uint32_t count = 0;
};
inline WorldSlots g_worlds[kMaxWorlds];
}  // namespace ref_detail

// The slots of one runtime's tracked things. Freed slots are reused, their generation moving on;
// a table that takes over a world number starts past every generation its predecessor handed out,
// so a Ref from a runtime that is gone reads as empty. Make and destroy on the thread that uses it.
class SlotTable {
 public:
  SlotTable();
  ~SlotTable();
  SlotTable(const SlotTable&) = delete;
  SlotTable& operator=(const SlotTable&) = delete;
  Handle add(Tracked* target);
  void remove(Handle h);

 private:
  void publish();
  uint32_t world_;
  uint32_t firstGeneration_;
  std::vector<ref_detail::Slot> slots_;
  std::vector<uint32_t> free_;
};

class Tracked {
 public:
  Tracked() = default;
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  virtual ~Tracked();
  Handle handle() const { return handle_; }
  // Gives this a slot in table, once; the table must outlive it. Refs to it work from then on.
  void track(SlotTable& table);
  SlotTable* slotTable() const { return table_; }

  // The live object behind a handle, or nullptr when its target was destroyed.
  static Tracked* resolve(Handle h) {
    const ref_detail::WorldSlots& w = ref_detail::g_worlds[h.index >> ref_detail::kSlotBits];
    uint32_t i = h.index & ref_detail::kSlotMask;
    if (i >= w.count) return nullptr;  // world 0 has no slots
    const ref_detail::Slot& s = w.slots[i];
    return s.generation == h.generation ? s.target : nullptr;
  }

 private:
  Handle handle_;
  SlotTable* table_ = nullptr;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : handle_(target ? static_cast<const Tracked*>(target)->handle() : Handle{}) {
    RD_ASSERT((!target || handle_.index != 0) && "a Ref to something not tracked by a runtime");
  }
  Ref(T& target) : Ref(&target) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const { return static_cast<T*>(Tracked::resolve(handle_)); }
  // Reaching through an empty Ref is a programmer mistake: test it (if (ref)) first.
  T* operator->() const {
    T* t = get();
    RD_ASSERT(t && "reached through an empty Ref");
    return t;
  }
  T& operator*() const {
    T* t = get();
    RD_ASSERT(t && "reached through an empty Ref");
    return *t;
  }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  Handle handle() const { return handle_; }
  static Ref fromHandle(Handle h) {
    Ref r;
    r.handle_ = h;
    return r;
  }

 private:
  Handle handle_;
};

}  // namespace rd
