// cInventory: the owner of loaded items and of the memory blocks (file images)
// they point into.  The owners fill and search the lists themselves (the
// game's animation and physics-mesh inventories); the inventory only frees.
#pragma once

#include "engine/global/src/core/listcontainers.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/types.h"

template <typename T>
class cInventory {
public:
  cInventory() = default;
  // Deletes every item through its virtual destructor and frees every block.
  ~cInventory() {
    while (!m_lItemList.IsEmpty()) delete m_lItemList.RemoveStart();
    while (!m_lMemList.IsEmpty()) tzFree(m_lMemList.RemoveStart());
    m_nItemCount = 0;
  }
  cInventory(const cInventory&) = delete;
  cInventory& operator=(const cInventory&) = delete;

  tzListContainer<T*> m_lItemList;   // each item owned
  tzListContainer<void*> m_lMemList; // each block owned (tzMalloc)
  s32 m_nItemCount = 0;
};
