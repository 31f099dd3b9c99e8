// String helpers: bounded text copies and comparisons, widening, zeroing.
#include "engine/global/src/core/strings.h"

#include <cstdint>
#include <initializer_list>

#include "sdk/os/os.h"

namespace {

// Texts compare as signed 8-bit characters, whatever the host's char is.
inline int SignedCode(char c) { return static_cast<signed char>(c); }

}  // namespace

// ---- case conversion -------------------------------------------------------------

char* tzToLower(char* text) {
  // The call resolves to the overload taking one char, so this does not recurse. The text is
  // changed where it stands and must be writable.
  for (char* p = text; *p != '\0'; ++p) *p = tzToLower(*p);
  return text;
}

// ---- lengths and copies -------------------------------------------------------------

template <typename T> u32 tzStrLen(const T* text) {
  if (text == nullptr) return 0;
  u32 length = 0;
  while (text[length] != 0) ++length;
  return length;
}

template <typename T> void tzStrNCpy(T* dest, const T* src, u32 n) {
  if (n == 0) return;
  // With n = 4 and "abcdef" the loop stores a, b, c, d and the final store turns the d into the
  // terminator, leaving "abc". That store also happens after a short text, so dest must really
  // hold n elements.
  for (u32 i = 0; i < n; ++i) {
    dest[i] = src[i];
    if (src[i] == 0) break;
  }
  dest[n - 1] = 0;
}

// ---- concatenation ----------------------------------------------------------------

template <typename T> void tzStrNCat(T* dest, const T* a, const T* b, u32 n) {
  if (n == 0) return;
  u32 written = 0;
  // When dest is a, the first part copies each character onto itself, and its terminator is read
  // before b's first character replaces it.
  for (const T* part : {a, b}) {
    for (const T* p = part; *p != 0; ++p) {
      dest[written++] = *p;
      // Tested after the store, so the n-th character lands in the last element and is then
      // overwritten by the terminator. A text of exactly n - 1 characters leaves through the
      // normal end instead.
      if (written == n) {
        dest[n - 1] = 0;
        return;
      }
    }
  }
  dest[written] = 0;
}

// ---- comparisons ----------------------------------------------------------------------

template <typename T> int tzStrCmp(const T* a, const T* b) {
  while (*a != 0 && *b != 0 && *a == *b) {
    ++a;
    ++b;
  }
  // The signed reading puts 0x80 to 0xFF before ASCII: 0xE9 counts as -23 and sorts ahead of 'a'.
  return SignedCode(*a) - SignedCode(*b);
}

template <typename T> int tzStrICmp(const T* a, const T* b) {
  // Folding to capitals also affects order against the characters between 'Z' and 'a': "a" against
  // "_" gives 65 - 95 = -30, where tzStrCmp gives 97 - 95 = 2.
  T ca = tzToUpper(*a);
  T cb = tzToUpper(*b);
  while (ca != 0 && cb != 0 && ca == cb) {
    ca = tzToUpper(*++a);
    cb = tzToUpper(*++b);
  }
  return SignedCode(ca) - SignedCode(cb);
}

template <typename T> int tzStrNCmp(const T* a, const T* b, u32 n) {
  if (n == 0) return 0;
  for (u32 i = 0;; ++i) {
    // Testing i == n - 1 ends the loop before index n is read, so neither text needs a terminator
    // within its first n characters.
    if (i == n - 1 || a[i] == 0 || b[i] == 0 || a[i] != b[i]) return SignedCode(a[i]) - SignedCode(b[i]);
  }
}

template <typename T> int tzStrNICmp(const T* a, const T* b, u32 n) {
  if (n == 0) return 0;
  for (u32 i = 0;; ++i) {
    T ca = tzToUpper(a[i]);
    T cb = tzToUpper(b[i]);
    if (i == n - 1 || ca == 0 || cb == 0 || ca != cb) return SignedCode(ca) - SignedCode(cb);
  }
}

// ---- search -----------------------------------------------------------------------------

template <typename T> T* tzStrChr(T* text, std::remove_const_t<T> c) {
  for (; *text != 0; ++text) {
    if (*text == c) return text;
  }
  return nullptr;
}

// ---- widening -----------------------------------------------------------------------------

void tzStrToWcs(const char* src, unsigned short* dest, u32 n) {
  if (n == 0) return;
  for (u32 i = 0; i < n; ++i) {
    // Sign extension is the widening rule: 0xE9 becomes 0xFFE9.
    dest[i] = static_cast<unsigned short>(static_cast<signed char>(src[i]));
    if (src[i] == '\0') break;
  }
  dest[n - 1] = 0;
}

// ---- memory --------------------------------------------------------------------------------

void tzZeroMemory(void* address, std::size_t count) {
  u8* p = static_cast<u8*>(address);
  if (count < TZ_ZERO_MEMORY_LINE_THRESHOLD) {
    for (std::size_t i = 0; i < count; ++i) p[i] = 0;
    return;
  }
  // For start 0x1010 and count 152, end is 0x10A8, lineStart 0x1020 and lineEnd 0x10A0: 16 bytes
  // by hand, 128 as lines, 8 by hand. Rounding loses at most 31 bytes at each end, so from the
  // threshold on, lineStart stays below lineEnd.
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t end = start + count;
  const std::uintptr_t lineStart = (start + TZ_CACHE_LINE_SIZE - 1) & ~std::uintptr_t(TZ_CACHE_LINE_SIZE - 1);
  const std::uintptr_t lineEnd = end & ~std::uintptr_t(TZ_CACHE_LINE_SIZE - 1);
  u8* a = p + (lineStart - start);
  u8* b = p + (lineEnd - start);
  for (u8* q = p; q < a; ++q) *q = 0;
  DCZeroRange(a, static_cast<std::size_t>(b - a));
  for (u8* q = b; q < p + count; ++q) *q = 0;
}

// ---- small functions ----------------------------------------------------------------------

int tzPrintf(const char* format, ...) { return 0; }

// ---- instantiations ------------------------------------------------------------------------

template u32 tzStrLen<char>(const char*);
// The template bodies are in this file, so other files can link only against the types
// instantiated here.
template u32 tzStrLen<unsigned short>(const unsigned short*);
template void tzStrNCpy<char>(char*, const char*, u32);
template void tzStrNCpy<unsigned short>(unsigned short*, const unsigned short*, u32);
template void tzStrNCat<char>(char*, const char*, const char*, u32);
// SignedCode takes a char, so these comparisons suit 8-bit text only; a 16-bit character would be
// narrowed before the subtraction.
template int tzStrCmp<char>(const char*, const char*);
template int tzStrICmp<char>(const char*, const char*);
template int tzStrNCmp<char>(const char*, const char*, u32);
template int tzStrNICmp<char>(const char*, const char*, u32);
template char* tzStrChr<char>(char*, char);
template const char* tzStrChr<const char>(const char*, char);
