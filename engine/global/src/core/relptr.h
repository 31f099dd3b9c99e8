// A pointer kept as a 32-bit offset from its own address.
//
// Records whose layout the engine fixes at 32-bit words (the heap's free-block
// record) keep their size on a 64-bit host by storing links this way.  It reads
// and writes like a plain pointer, so the ring and list templates work on it
// unchanged.  The target must lie within 2 GiB of the link; records holding
// such links must not be copied bytewise to another address.
#pragma once

#include <cstdint>
#include <cstring>

template <typename T>
class tzRelPtr {
public:
  tzRelPtr() = default;
  tzRelPtr(T* p) { Set(p); }                       // NOLINT: reads like a pointer
  tzRelPtr& operator=(T* p) { Set(p); return *this; }
  tzRelPtr(const tzRelPtr& other) { Set(other.Get()); }
  tzRelPtr& operator=(const tzRelPtr& other) { Set(other.Get()); return *this; }

  T* Get() const {
    if (m_Offset == kNull) return nullptr;
    return reinterpret_cast<T*>(reinterpret_cast<std::intptr_t>(this) + m_Offset);
  }
  operator T*() const { return Get(); }            // NOLINT
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }

private:
  // Targets are at least 2-aligned and so is the link: an odd offset never
  // names one.
  static constexpr std::int32_t kNull = 1;

  void Set(T* p) {
    if (p == nullptr) { m_Offset = kNull; return; }
    m_Offset = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(p) -
                                         reinterpret_cast<std::intptr_t>(this));
  }

  std::int32_t m_Offset = kNull;
};
