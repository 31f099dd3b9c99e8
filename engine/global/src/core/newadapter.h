// Entry allocators of the containers: NewAdapter (entries from the heap) and
// the one release call that serves it, the slot pools and the fixed arrays.
//
// An entry allocator hands out raw storage for one entry with Allocate() and
// takes it back with Delete (NewAdapter) or Free (pools, fixed arrays); the
// container constructs and destroys the entry itself.
#pragma once

#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/slotpool.h"
#include "engine/global/src/core/types.h"

// ---- constants ------------------------------------------------------------------

// Heap entries are aligned as the heap's usual allocations.
constexpr u32 NEWADAPTER_ALIGNMENT = 8;

// ---- NewAdapter -------------------------------------------------------------------

// Entries from the low end of the main heap.  Holds no data.
template <typename E>
class NewAdapter {
  static_assert(alignof(E) <= NEWADAPTER_ALIGNMENT, "heap entries are 8-aligned");

public:
  // Storage for one entry (not constructed); never null: running out of heap
  // halts.
  E* Allocate() { return static_cast<E*>(TZ_MALLOC(u32(sizeof(E)), NEWADAPTER_ALIGNMENT, false, "Core/Container")); }
  // Gives the storage back; nothing is destroyed.
  void Delete(E* entry) { tzFree(entry); }
};

// ---- release ------------------------------------------------------------------------

// Gives one entry's storage back to whichever allocator it came from.
template <typename Allocator, typename E>
void tzReleaseEntry(Allocator& allocator, E* entry) {
  if constexpr (requires { allocator.Delete(entry); }) {
    allocator.Delete(entry);
  } else {
    allocator.Free(entry);
  }
}
