// Vector: the engine's growable array of values, and the two array algorithms
// behind every sorted lookup table, tzQSort and tzBSearch.
//
// A Vector never grows by more than it is asked to: appending to a full vector
// reallocates to exactly the new size.  Owners that know their sizes construct
// or reserve them first.  Every element of the storage, used or not, is a
// constructed object; the ones past mSize hold default values.
//
// The allocator A of a Vector<T, A> is a class of static members:
//   template <typename T> static T* New(s32 count, const char* category);
//       storage for count > 0 constructed elements (their values need not be
//       set: the vector assigns them); never null;
//   template <typename T> static void Delete(T* p);
//       destroys and frees what New returned; null is ignored.
#pragma once

#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/types.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>

// Heap category of vector storage whose owner names none.
constexpr const char* TZ_VECTOR_CATEGORY = "Core/Vector";
// Alignment the default allocator asks of the heap (at least the element's own).
constexpr u32 TZ_VECTOR_ALIGNMENT = 8;

// The comparison tzQSort hands to the runtime's qsort: <0, 0 or >0 as the first
// element sorts before, with or after the second.
typedef int (*tzQSortComparer)(const void* a, const void* b);

// Compares two elements by their first members read as unsigned 32-bit values
// (the name hashes of the lookup tables): 1, -1 or 0.
int tzDefaultQSortComparer(const void* a, const void* b);

// The key tzBSearch compares by default: the element's first member, an
// unsigned 32-bit hash or identifier.  Tables keyed otherwise (a glyph's 16-bit
// character, a kerning pair's two halves) declare an overload of tzBSearchKey
// for their element type beside it, or pass a key function to tzBSearch.
template <typename T>
inline u32 tzBSearchKey(const T& element) {
  static_assert(sizeof(T) >= sizeof(u32), "the default key is a leading 32-bit member");
  u32 key;
  std::memcpy(&key, &element, sizeof key);
  return key;
}

namespace Detail {
// Halts with a report when a vector would outgrow its 32-bit counts or the
// heap's 32-bit sizes; nothing is allowed to wrap.
[[noreturn]] void tzVectorSizeFault(const char* operation, s64 elements, u64 elementBytes);
// Reports a request that was refused and ignored.
void tzVectorRefused(const char* operation, s64 value);
}  // namespace Detail

// The allocator of ordinary vectors: the low end of the main heap, as an array
// of constructed elements with the usual array bookkeeping (a count ahead of
// the elements when they need destroying).
struct DefaultAllocator {
  // Storage for count > 0 default-constructed elements.  Never null.
  template <typename T>
  static T* New(s32 count, const char* category);
  // Destroys every element New made and frees the block; null is ignored.
  template <typename T>
  static void Delete(T* p);

private:
  template <typename T>
  static constexpr u32 Alignment() {
    return alignof(T) > TZ_VECTOR_ALIGNMENT ? u32(alignof(T)) : TZ_VECTOR_ALIGNMENT;
  }
  // Bytes kept ahead of the elements for their count; none for elements that
  // need no destruction.
  template <typename T>
  static constexpr u32 CookieBytes() {
    if constexpr (std::is_trivially_destructible_v<T>) {
      return 0;
    } else {
      return Alignment<T>() > sizeof(std::size_t) ? Alignment<T>() : u32(sizeof(std::size_t));
    }
  }
};

template <typename T, typename A = DefaultAllocator>
class Vector {
public:
  // construction and lifetime

  // No storage at all until the first growth.
  Vector() = default;
  // Storage for count elements, all holding default values; mSize and
  // mCapacity are count.  The category tags the block in the heap.
  explicit Vector(s32 count, const char* category = TZ_VECTOR_CATEGORY);
  // A copy of other's mSize elements in storage of exactly that many.
  Vector(const Vector& other);
  // Takes other's storage; other is left empty.
  Vector(Vector&& other) noexcept;
  // Replaces the content by a copy of other's (as copy construction).
  Vector& operator=(const Vector& other);
  Vector& operator=(Vector&& other) noexcept;
  // Destroys all mCapacity elements and frees the storage.
  ~Vector();

  // growth

  // Makes room for n elements: when mCapacity is below n the storage is
  // replaced by exactly n elements, the first mSize carried over.  mSize stays.
  void reserve(s32 n, const char* category = TZ_VECTOR_CATEGORY);
  // Grows to n elements, the new ones holding default values.  A size at or
  // below mSize changes nothing: a vector is never shrunk this way.
  void resize(s32 n);

  // insertion and removal

  // Inserts the forward range [first, last) before position (a pointer into
  // this vector's elements, end() to append), growing to exactly what is
  // needed.  Pointers into the vector are stale afterwards.  A range taken from
  // this very vector is copied aside first.
  template <typename ForwardIt>
  void insert(T* position, ForwardIt first, ForwardIt last);
  // Appends one value (which may be one of this vector's own elements).
  void push_back(const T& value) { insert(end(), &value, &value + 1); }
  // Removes [first, last) (pointers into the used elements, first <= last);
  // the later elements move down and the freed places take default values.
  // The capacity stays.
  void erase(T* first, T* last);

  // access

  // Element i, unchecked.
  T& operator[](s32 i) { return mData[i]; }
  const T& operator[](s32 i) const { return mData[i]; }
  T* begin() { return mData; }
  T* end() { return mData + mSize; }
  const T* begin() const { return mData; }
  const T* end() const { return mData + mSize; }
  s32 size() const { return mSize; }
  s32 capacity() const { return mCapacity; }
  bool empty() const { return mSize == 0; }

  void swap(Vector& other) noexcept {
    std::swap(mData, other.mData);
    std::swap(mSize, other.mSize);
    std::swap(mCapacity, other.mCapacity);
  }

  // The three fields are the vector's whole state; the string code works on
  // them directly.
  T* mData = nullptr;
  s32 mSize = 0;       // elements in use
  s32 mCapacity = 0;   // elements the storage holds, all constructed
};

// ---- algorithms ------------------------------------------------------------------

// Sorts count elements in place with the runtime's qsort.  Equal elements end
// in no defined order.  Elements are moved as bytes, hence trivially copyable.
template <typename T>
void tzQSort(T* array, s32 count, tzQSortComparer compare = tzDefaultQSortComparer) {
  static_assert(std::is_trivially_copyable_v<T>, "qsort moves elements as bytes");
  if (count < 0) {
    Detail::tzVectorRefused("tzQSort of a negative count", count);
    return;
  }
  if (count < 2) return;  // nothing to order; the runtime wants a real array
  std::qsort(array, std::size_t(count), sizeof(T), compare);
}

// Binary search of count elements sorted ascending by keyOf(element): the
// address of an element whose key equals key (the last of several equal ones),
// or null.  Reads at most about log2(count) + 2 elements, none when count is 0.
template <typename T, typename Key, typename KeyOf>
T* tzBSearch(const Key& key, T* array, s32 count, KeyOf keyOf) {
  if (count <= 0) return nullptr;
  s32 hi = count - 1;
  s32 lo = -1;
  while (hi - lo > 1) {
    // lo >= -1 and hi >= lo + 2 keep the sum non-negative; 64 bits keep it whole.
    s32 mid = s32((s64(hi) + s64(lo)) / 2);
    if (keyOf(array[mid]) > key) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  if (keyOf(array[hi]) == key) return &array[hi];
  if (lo == -1) return nullptr;
  if (keyOf(array[lo]) == key) return &array[lo];
  return nullptr;
}

// The same by the element type's tzBSearchKey (by default its leading unsigned
// 32-bit member); the key is taken in that key's type, so it compares unsigned.
template <typename T>
T* tzBSearch(const std::type_identity_t<decltype(tzBSearchKey(std::declval<const T&>()))>& key,
             T* array, s32 count) {
  return tzBSearch(key, array, count, [](const T& element) { return tzBSearchKey(element); });
}

// ---- DefaultAllocator --------------------------------------------------------------

template <typename T>
T* DefaultAllocator::New(s32 count, const char* category) {
  const u64 bytes = u64(CookieBytes<T>()) + u64(u32(count)) * sizeof(T);
  if (count <= 0 || bytes > 0xFFFFFFFFull) Detail::tzVectorSizeFault("allocate", count, sizeof(T));
  u8* block = static_cast<u8*>(TZ_MALLOC(u32(bytes), Alignment<T>(), false, category));
  T* elements = reinterpret_cast<T*>(block + CookieBytes<T>());
  if constexpr (CookieBytes<T>() != 0) {
    const std::size_t n = std::size_t(count);
    std::memcpy(block + CookieBytes<T>() - sizeof n, &n, sizeof n);
  }
  for (s32 i = 0; i < count; ++i) ::new (static_cast<void*>(elements + i)) T;
  return elements;
}

template <typename T>
void DefaultAllocator::Delete(T* p) {
  if (p == nullptr) return;
  u8* block = reinterpret_cast<u8*>(p) - CookieBytes<T>();
  if constexpr (CookieBytes<T>() != 0) {
    std::size_t n;
    std::memcpy(&n, block + CookieBytes<T>() - sizeof n, sizeof n);
    // Last constructed, first destroyed, as for any array.
    while (n > 0) p[--n].~T();
  }
  tzFree(block);
}

// ---- Vector --------------------------------------------------------------------------

template <typename T, typename A>
Vector<T, A>::Vector(s32 count, const char* category) {
  if (count < 0) {
    Detail::tzVectorRefused("Vector of a negative size, made empty", count);
    return;
  }
  if (count == 0) return;
  mData = A::template New<T>(count, category);
  for (s32 i = 0; i < count; ++i) mData[i] = T();
  mSize = count;
  mCapacity = count;
}

template <typename T, typename A>
Vector<T, A>::Vector(const Vector& other) {
  if (other.mSize <= 0) return;
  mData = A::template New<T>(other.mSize, TZ_VECTOR_CATEGORY);
  for (s32 i = 0; i < other.mSize; ++i) mData[i] = other.mData[i];
  mSize = other.mSize;
  mCapacity = other.mSize;
}

template <typename T, typename A>
Vector<T, A>::Vector(Vector&& other) noexcept {
  swap(other);
}

template <typename T, typename A>
Vector<T, A>& Vector<T, A>::operator=(const Vector& other) {
  if (this != &other) {
    Vector copy(other);
    swap(copy);
  }
  return *this;
}

template <typename T, typename A>
Vector<T, A>& Vector<T, A>::operator=(Vector&& other) noexcept {
  if (this != &other) {
    Vector taken(std::move(other));
    swap(taken);
  }
  return *this;
}

template <typename T, typename A>
Vector<T, A>::~Vector() {
  A::template Delete<T>(mData);
  mData = nullptr;
  mSize = 0;
  mCapacity = 0;
}

template <typename T, typename A>
void Vector<T, A>::reserve(s32 n, const char* category) {
  if (mCapacity >= n) return;
  T* storage = A::template New<T>(n, category);
  for (s32 i = 0; i < mSize; ++i) storage[i] = std::move(mData[i]);
  for (s32 i = mSize; i < n; ++i) storage[i] = T();
  A::template Delete<T>(mData);
  mData = storage;
  mCapacity = n;
}

template <typename T, typename A>
void Vector<T, A>::resize(s32 n) {
  if (n <= mSize) return;
  reserve(n);
  for (s32 i = mSize; i < n; ++i) mData[i] = T();
  mSize = n;
}

template <typename T, typename A>
template <typename ForwardIt>
void Vector<T, A>::insert(T* position, ForwardIt first, ForwardIt last) {
  static_assert(std::forward_iterator<ForwardIt>, "the range is measured before it is copied");
  if constexpr (std::contiguous_iterator<ForwardIt>) {
    // A range inside this vector would be moved by the shift below, or freed by
    // the growth: insert a copy of it instead.
    if (first != last && mData != nullptr) {
      const void* from = std::to_address(first);
      std::less<const void*> before;
      if (!before(from, static_cast<const void*>(mData)) &&
          before(from, static_cast<const void*>(mData + mCapacity))) {
        const s64 n = s64(last - first);
        Vector aside(static_cast<s32>(n));
        for (s32 i = 0; i < s32(n); ++i) aside.mData[i] = first[i];
        insert(position, aside.mData, aside.mData + aside.mSize);
        return;
      }
    }
  }
  const s64 count = s64(std::distance(first, last));
  if (count <= 0) return;
  const s64 index = mData ? s64(position - mData) : 0;
  if (s64(mSize) + count > 0x7FFFFFFF) Detail::tzVectorSizeFault("insert", s64(mSize) + count, sizeof(T));
  const s32 n = s32(count);
  reserve(mSize + n);
  for (s32 i = mSize - 1; i >= s32(index); --i) mData[i + n] = std::move(mData[i]);
  for (s32 i = s32(index); first != last; ++first, ++i) mData[i] = *first;
  mSize += n;
}

template <typename T, typename A>
void Vector<T, A>::erase(T* first, T* last) {
  const s32 n = s32(last - first);
  if (n <= 0) return;
  T* out = first;
  for (T* in = last; in != end(); ++in, ++out) *out = std::move(*in);
  for (; out != end(); ++out) *out = T();
  mSize -= n;
}
