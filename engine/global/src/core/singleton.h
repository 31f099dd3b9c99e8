// tzSingleton: the one instance of a class, made and destroyed on demand.
//
// A class becomes a singleton by deriving from tzSingleton<itself>; other code
// reaches the instance through tzSingleton<T>::s_pInstance.  Main thread only.
#pragma once

#include <new>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/types.h"

// ---- constants ----------------------------------------------------------------------

// The instance's alignment in the main heap, raised where T needs more.
constexpr u32 TZ_SINGLETON_ALIGNMENT = 8;

// ---- the template ---------------------------------------------------------------------

template <class T>
class tzSingleton {
public:
  // Makes the instance from the bottom of the main heap when there is none;
  // otherwise does nothing.
  static void CreateInstance() {
    if (s_pInstance != nullptr) return;
    constexpr u32 alignment = alignof(T) > TZ_SINGLETON_ALIGNMENT ? alignof(T) : TZ_SINGLETON_ALIGNMENT;
    void* block = TZ_MALLOC(sizeof(T), alignment, false, "tzSingleton");
    s_pInstance = new (block) T();
  }

  // Destroys and frees the instance when there is one, leaving s_pInstance null.
  static void DestroyInstance() {
    if (s_pInstance == nullptr) return;
    s_pInstance->~T();
    tzFree(s_pInstance);
    s_pInstance = nullptr;
  }

  // The one instance, or null.
  static inline T* s_pInstance = nullptr;
};
