// BasicString: the engine's reference-counted, copy-on-write string over
// 8-bit (char) and 16-bit (unsigned short) characters.
//
// A string is a value: copies share one counted record, so copying, passing
// and returning by value cost one increment and one decrement.  A string copies
// the record only when it is about to change it while others still share it.
// Every block sits at the high end of the main heap, away from the long-lived
// allocations that fill it from the low end.  Strings belong to the main thread:
// the count is a plain integer.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/core/vector.h"

#include <type_traits>

// Category under which string blocks show up in the heap's bookkeeping.
constexpr const char* TZ_STRING_CATEGORY = "BasicString";
// Alignment of every string record and character buffer.
constexpr u32 TZ_STRING_ALIGNMENT = 8;

namespace Detail {

// The temporary-string allocator: no state, no pool, no size limit.  Every
// block comes from the top of the main heap; exhaustion halts in the heap.
class TempStringAllocator {
public:
  // A block of bytes for a record, from the top of the main heap.  Never null.
  static void* Malloc(u32 bytes);
  // Gives a record back to the heap.
  static void Free(void* p);

  // A buffer of count characters (count > 0), from the top of the main heap.
  // The characters are not initialised.  Never null.
  template <typename T>
  static T* New(s32 count, const char* category = TZ_STRING_CATEGORY);
  // Gives a character buffer back to the heap; null is ignored.
  template <typename T>
  static void Delete(T* p);

private:
  static void* AllocateBuffer(u64 bytes, const char* category);
  static void FreeBuffer(void* p);
};

template <typename T>
T* TempStringAllocator::New(s32 count, const char* category) {
  static_assert(std::is_trivial_v<T>, "string buffers hold plain characters");
  return static_cast<T*>(AllocateBuffer(static_cast<u64>(count) * sizeof(T), category));
}

template <typename T>
void TempStringAllocator::Delete(T* p) {
  FreeBuffer(p);
}

}  // namespace Detail

template <typename T, typename A = Detail::TempStringAllocator>
class BasicString {
public:
  // The record that every copy of one text shares.
  struct Data {
    // The characters and their terminator: mSize counts the terminator,
    // mCapacity is what the buffer holds.  The string code works on the three
    // fields directly.
    Vector<T, A> mData;
    // Strings pointing here.  A record counted above 1 is never written.
    mutable s32 mRefCount;

    // A record of size zero characters (size >= 1), counted once.
    explicit Data(s32 size);

    // Drops one reference; the last one frees the buffer and the record.
    void DecRef() const;

    static void* operator new(std::size_t bytes);
    static void operator delete(void* p);
  };

  // construction and lifetime

  // The empty string that has never been written: holds no memory.
  BasicString() : mData(nullptr) {}
  // A new record holding text (not null), also for the empty text.
  BasicString(const T* text);
  // Shares other's record: one increment, no copy of the text.
  BasicString(const BasicString& other) : mData(other.mData) {
    if (mData) ++mData->mRefCount;
  }
  // Drops this string's reference.
  ~BasicString() {
    if (mData) mData->DecRef();
  }
  // Takes the caller's copy and swaps records with it; the old record goes when
  // the argument does.  Assigning a string to itself is harmless.
  BasicString& operator=(BasicString other) {
    Data* swap = mData;
    mData = other.mData;
    other.mData = swap;
    return *this;
  }

  // The shared record, or null for a string that has never been written.
  Data* GetData() const { return mData; }

  // reading: never copies, never allocates

  // The terminated text; a string without a record gives one shared zero.
  const T* c_str() const {
    static const T emptyString = 0;
    return mData ? mData->mData.mData : &emptyString;
  }
  // Characters before the terminator.
  s32 length() const { return mData ? mData->mData.mSize - 1 : 0; }
  // Exact comparison; a string without a record equals an empty one.
  bool operator==(const BasicString& other) const;
  // Exact comparison with a terminated text (not null).
  bool operator==(const T* text) const;
  bool operator!=(const T* text) const { return !(*this == text); }

  // writing: each takes ownership of the record first, so pointers taken
  // before it (from begin, operator[] or c_str) may no longer be valid

  // The first character of the owned buffer.
  T* begin();
  // Character i of the owned buffer, 0 <= i <= length() (the terminator).
  // Unchecked.
  T& operator[](s32 i) { return begin()[i]; }
  // Inserts [first, last) before pos, a pointer into the owned buffer (take it
  // from begin() after any other change).  Grows to exactly what is needed.
  // The range may lie in this string's own buffer.
  void insert(T* pos, const T* first, const T* last);
  // Removes [first, last), pointers into the owned buffer with first <= last.
  // The capacity stays for later insertions.
  void erase(T* first, T* last);
  // Appends a terminated text (not null); returns this string.
  BasicString& AppendInPlace(const T* text);
  // Appends another string's text (none when it is empty); returns this string.
  BasicString& AppendInPlace(const BasicString& other);
  // This string's text followed by the other; this string is unchanged.
  BasicString Append(const T* text) const;
  BasicString Append(const BasicString& other) const;
  // Removes from both ends every character found in set (a terminated text).
  void TrimInPlace(const T* set);
  // A trimmed copy; this string is unchanged.
  BasicString Trim(const T* set) const;
  // Index of text in this string, or -1 (also for a null text).  Only the first
  // occurrence of text's first character is tried.
  s32 SubString(const T* text);

private:
  // Copy on write: afterwards this string alone holds a record.
  void TakeOwnership();

  Data* mData;
};

// The two strings of the engine; their code is compiled once, in basicstring.cpp.
extern template class BasicString<char, Detail::TempStringAllocator>;
extern template class BasicString<unsigned short, Detail::TempStringAllocator>;

// True for the engine's string types; lets templates tell strings from texts.
template <typename S>
struct IsBasicString : std::false_type {};
template <typename T, typename A>
struct IsBasicString<BasicString<T, A>> : std::true_type {};
