// The reference-counted strings: the temporary-string allocator, copy on write,
// and the editing operations that every text of the engine is built with.
#include "engine/global/src/core/basicstring.h"

#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "sdk/os/os.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace {

constexpr s32 kMaxStringSize = std::numeric_limits<s32>::max();

// True when p lies in the count characters at base.  Compared as addresses, so
// pointers into unrelated blocks are fine.
template <typename T>
bool PointsInto(const T* p, const T* base, s32 count) {
  const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t lo = reinterpret_cast<std::uintptr_t>(base);
  return a >= lo && a < lo + static_cast<std::uintptr_t>(count) * sizeof(T);
}

template <typename T>
bool InSet(T c, const T* set) {
  for (; *set != 0; ++set) {
    if (*set == c) return true;
  }
  return false;
}

// A text longer than a record can count: the heap could never hold it anyway,
// but the count must not wrap before the heap gets to say so.
[[noreturn]] void StringTooLong(long long characters) {
  OSReport("BasicString: refused a text of %lld characters: a record counts at most %d\n",
           characters, kMaxStringSize - 1);
  tzBreak("BasicString: text too long");
}

}  // namespace

// ---- the temporary-string allocator -------------------------------------------------

namespace Detail {

void* TempStringAllocator::Malloc(u32 bytes) {
  return TZ_MALLOC(bytes, TZ_STRING_ALIGNMENT, /*fromTop=*/true, TZ_STRING_CATEGORY);
}

void TempStringAllocator::Free(void* p) {
  tzFree(p);
}

void* TempStringAllocator::AllocateBuffer(u64 bytes, const char* category) {
  if (bytes > std::numeric_limits<u32>::max()) {
    OSReport("BasicString: refused a buffer of %llu bytes: the heap takes 32-bit sizes\n",
             static_cast<unsigned long long>(bytes));
    tzBreak("BasicString: buffer too large");
  }
  return TZ_MALLOC(static_cast<u32>(bytes), TZ_STRING_ALIGNMENT, /*fromTop=*/true, category);
}

// The buffer came from tzMalloc; the global delete[] would reach the same heap
// by the same address test, so go there directly.
void TempStringAllocator::FreeBuffer(void* p) {
  if (p) tzFree(p);
}

}  // namespace Detail

// ---- the shared record ------------------------------------------------------------------

template <typename T, typename A>
BasicString<T, A>::Data::Data(s32 size) : mData(size, TZ_STRING_CATEGORY), mRefCount(1) {}

template <typename T, typename A>
void BasicString<T, A>::Data::DecRef() const {
  if (--mRefCount == 0) delete this;
}

template <typename T, typename A>
void* BasicString<T, A>::Data::operator new(std::size_t bytes) {
  return A::Malloc(static_cast<u32>(bytes));
}

template <typename T, typename A>
void BasicString<T, A>::Data::operator delete(void* p) {
  if (p) A::Free(p);
}

// ---- construction -----------------------------------------------------------------------

template <typename T, typename A>
BasicString<T, A>::BasicString(const T* text) {
  const u32 length = tzStrLen(text);
  if (length >= static_cast<u32>(kMaxStringSize)) StringTooLong(length);
  const s32 size = static_cast<s32>(length) + 1;
  mData = new Data(size);
  std::memcpy(mData->mData.mData, text, static_cast<std::size_t>(size) * sizeof(T));
}

// ---- reading ------------------------------------------------------------------------------

template <typename T, typename A>
bool BasicString<T, A>::operator==(const BasicString& other) const {
  const s32 count = length();
  if (count != other.length()) return false;
  const T* a = c_str();
  const T* b = other.c_str();
  for (s32 i = 0; i < count; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

template <typename T, typename A>
bool BasicString<T, A>::operator==(const T* text) const {
  const s32 count = length();
  const T* a = c_str();
  for (s32 i = 0; i < count; ++i) {
    if (text[i] == 0 || text[i] != a[i]) return false;
  }
  return text[count] == 0;
}

// ---- copy on write ------------------------------------------------------------------------

template <typename T, typename A>
void BasicString<T, A>::TakeOwnership() {
  if (!mData) {
    mData = new Data(1);
    return;
  }
  if (mData->mRefCount == 1) return;
  const s32 size = mData->mData.mSize;
  Data* own = new Data(size);
  std::memcpy(own->mData.mData, mData->mData.mData, static_cast<std::size_t>(size) * sizeof(T));
  mData->DecRef();
  mData = own;
}

// ---- writing ------------------------------------------------------------------------------

template <typename T, typename A>
T* BasicString<T, A>::begin() {
  TakeOwnership();
  return mData->mData.mData;
}

template <typename T, typename A>
void BasicString<T, A>::insert(T* pos, const T* first, const T* last) {
  // The index is taken against the buffer the caller saw; taking ownership may
  // move it.
  const s32 index = static_cast<s32>(pos - c_str());
  const long long count = last - first;
  TakeOwnership();
  if (count <= 0) return;

  Vector<T, A>& chars = mData->mData;
  if (count > static_cast<long long>(kMaxStringSize - chars.mSize)) StringTooLong(chars.mSize - 1 + count);
  const s32 n = static_cast<s32>(count);

  // A range from this string's own buffer would be read after the buffer is
  // freed (when it grows) or after its characters moved up (when it does not):
  // take it aside first.
  T* aside = nullptr;
  if (PointsInto(first, chars.mData, chars.mCapacity)) {
    aside = A::template New<T>(n);
    std::memcpy(aside, first, static_cast<std::size_t>(n) * sizeof(T));
    first = aside;
  }

  const s32 needed = chars.mSize + n;
  if (needed > chars.mCapacity) {
    T* grown = A::template New<T>(needed);
    std::memset(grown, 0, static_cast<std::size_t>(needed) * sizeof(T));
    std::memcpy(grown, chars.mData, static_cast<std::size_t>(chars.mSize) * sizeof(T));
    A::Delete(chars.mData);
    chars.mData = grown;
    chars.mCapacity = needed;
  }

  T* buffer = chars.mData;
  for (s32 i = chars.mSize - 1; i >= index; --i) buffer[i + n] = buffer[i];
  for (s32 i = 0; i < n; ++i) buffer[index + i] = first[i];
  chars.mSize += n;

  if (aside) A::Delete(aside);
}

template <typename T, typename A>
void BasicString<T, A>::erase(T* first, T* last) {
  const T* seen = c_str();
  const s32 from = static_cast<s32>(first - seen);
  const s32 to = static_cast<s32>(last - seen);
  TakeOwnership();
  Vector<T, A>& chars = mData->mData;
  T* buffer = chars.mData;
  for (s32 i = to; i < chars.mSize; ++i) buffer[from + (i - to)] = buffer[i];
  chars.mSize -= to - from;
}

template <typename T, typename A>
BasicString<T, A>& BasicString<T, A>::AppendInPlace(const T* text) {
  const u32 count = tzStrLen(text);
  if (count >= static_cast<u32>(kMaxStringSize)) StringTooLong(count);
  TakeOwnership();
  insert(begin() + length(), text, text + count);
  return *this;
}

template <typename T, typename A>
BasicString<T, A>& BasicString<T, A>::AppendInPlace(const BasicString& other) {
  // Taken before ownership: when other is this string and shared, its old
  // record lives on with the other owners.
  const T* text = other.c_str();
  const s32 count = other.length();
  TakeOwnership();
  insert(begin() + length(), text, text + count);
  return *this;
}

template <typename T, typename A>
BasicString<T, A> BasicString<T, A>::Append(const T* text) const {
  BasicString joined(*this);
  joined.AppendInPlace(text);
  return joined;
}

template <typename T, typename A>
BasicString<T, A> BasicString<T, A>::Append(const BasicString& other) const {
  BasicString joined(*this);
  joined.AppendInPlace(other);
  return joined;
}

template <typename T, typename A>
void BasicString<T, A>::TrimInPlace(const T* set) {
  TakeOwnership();
  T* buffer = begin();
  s32 leading = 0;
  while (buffer[leading] != 0 && InSet(buffer[leading], set)) ++leading;
  erase(buffer, buffer + leading);

  buffer = begin();
  const s32 count = length();
  s32 trailing = 0;
  while (trailing < count && InSet(buffer[count - 1 - trailing], set)) ++trailing;
  erase(buffer + count - trailing, buffer + count);
}

template <typename T, typename A>
BasicString<T, A> BasicString<T, A>::Trim(const T* set) const {
  BasicString trimmed(*this);
  trimmed.TrimInPlace(set);
  return trimmed;
}

template <typename T, typename A>
s32 BasicString<T, A>::SubString(const T* text) {
  TakeOwnership();
  if (!text) return -1;

  const T* buffer = c_str();
  const s32 count = length();
  s32 at = -1;
  for (s32 i = 0; i <= count; ++i) {
    if (buffer[i] == text[0]) {
      at = i;
      break;
    }
  }
  if (at < 0) return -1;

  // A difference at the string's terminator ends the walk before it reads past.
  for (s32 j = 0; text[j] != 0; ++j) {
    if ((*this)[at + j] != text[j]) return -1;
  }
  return at;
}

template class BasicString<char, Detail::TempStringAllocator>;
template class BasicString<unsigned short, Detail::TempStringAllocator>;
