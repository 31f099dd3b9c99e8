// String helpers and name hashes: the two 32-bit name hashes, bounded copies and
// comparisons over zero-terminated 8-bit and 16-bit texts, ASCII case, widening,
// cache-line memory zeroing, float min/max and the silent debug print.
//
// Capacity 0 (tzStrNCpy, tzStrNCat, tzStrToWcs) writes nothing at all, and count
// 0 (tzStrNCmp, tzStrNICmp) compares nothing and returns 0.  No caller passes
// either; these are only the safe answers.
#pragma once

#include <cstddef>
#include <type_traits>

#include "engine/global/src/core/types.h"

// ---- constants -----------------------------------------------------------------

// Every name hash starts from this value, so the empty name hashes to it.
constexpr u32 TZ_HASH_SEED = 0xFFFFFFFFu;
constexpr u32 TZ_HASH_MULTIPLIER = 33u;

// Below this many bytes tzZeroMemory clears byte by byte; from it on it clears
// whole cache lines in the middle.
constexpr std::size_t TZ_ZERO_MEMORY_LINE_THRESHOLD = 128u;
constexpr std::size_t TZ_CACHE_LINE_SIZE = 32u;

// ---- case conversion -------------------------------------------------------------

// 'A'..'Z' become lower case (code | 0x20); every other value is returned unchanged.
constexpr char tzToLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c | 0x20) : c; }
constexpr unsigned char tzToLower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c | 0x20) : c;
}

// Lowers every character of text in place; returns text.
char* tzToLower(char* text);

// 'a'..'z' become capitals (code & 0x5F); every other value is returned unchanged.
constexpr char tzToUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c & 0x5F) : c; }

// ---- name hashes -----------------------------------------------------------------

// Case-sensitive name hash: h = h * 33 + byte (unsigned), from 0xFFFFFFFF.
// Usable in constant expressions, so fixed names can be compared as constants.
constexpr u32 tzStringHash(const char* text) {
  u32 h = TZ_HASH_SEED;
  for (; *text != '\0'; ++text) h = h * TZ_HASH_MULTIPLIER + static_cast<unsigned char>(*text);
  return h;
}

// The same hash over the text with 'A'..'Z' lowered: names differing only in the
// case of ASCII letters hash alike.
constexpr u32 tzStringLowerHash(const char* text) {
  u32 h = TZ_HASH_SEED;
  for (; *text != '\0'; ++text) h = h * TZ_HASH_MULTIPLIER + tzToLower(static_cast<unsigned char>(*text));
  return h;
}

// ---- lengths and copies (char and unsigned short) -----------------------------------

// Characters before the terminator; a null pointer gives 0.
template <typename T> u32 tzStrLen(const T* text);

// Copies src up to and including its terminator, at most n characters, then stores
// a zero at dest[n - 1] whatever was copied.  The rest of dest is not padded.
template <typename T> void tzStrNCpy(T* dest, const T* src, u32 n);

// ---- concatenation (char) ------------------------------------------------------------

// Writes a then b into dest, at most n - 1 characters and a terminator.  dest may
// be a itself (appending in place).
template <typename T> void tzStrNCat(T* dest, const T* a, const T* b, u32 n);

// ---- comparisons (char) ----------------------------------------------------------------

// Difference of the characters, as signed 8-bit values, at the first position
// where either text ends or they differ; 0 when the texts are equal.
template <typename T> int tzStrCmp(const T* a, const T* b);
// tzStrCmp on the characters after tzToUpper.
template <typename T> int tzStrICmp(const T* a, const T* b);
// tzStrCmp that also stops at the n-th character and returns the difference there.
template <typename T> int tzStrNCmp(const T* a, const T* b, u32 n);
// tzStrNCmp on the characters after tzToUpper.
template <typename T> int tzStrNICmp(const T* a, const T* b, u32 n);

// ---- search (char) -----------------------------------------------------------------------

// First character of text equal to c, before the terminator; null when none, and
// always null for the zero character.  Keeps the constness of the text.
template <typename T> T* tzStrChr(T* text, std::remove_const_t<T> c);

// ---- widening ----------------------------------------------------------------------------

// Copies at most n characters of src into dest, each widened from a signed 8-bit
// value (0x80..0xFF become 0xFF80..0xFFFF), stopping after the terminator; then
// stores a zero at dest[n - 1].
void tzStrToWcs(const char* src, unsigned short* dest, u32 n);

// ---- memory ------------------------------------------------------------------------------

// Sets count bytes at address to zero.  From 128 bytes on, the whole 32-byte lines
// in the middle are cleared with the cache-line zeroing, the ends byte by byte.
void tzZeroMemory(void* address, std::size_t count);

// ---- small functions --------------------------------------------------------------------

// a when a >= b, else b; b when either is not a number.
constexpr float tzMax(float a, float b) { return a >= b ? a : b; }
// a when a <= b, else b; b when either is not a number.
constexpr float tzMin(float a, float b) { return a <= b ? a : b; }

// The engine's silent debug print: prints nothing in both configurations and
// returns 0.  The format is still checked against the arguments.
int tzPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
