// Byte order: reversing the bytes of 16-bit and 32-bit words, and reading and
// writing big-endian words at any address.
//
// The disc and save formats are big-endian and this host is little-endian, so
// readers and writers swap explicitly.  The console's forms took unsigned long,
// which was 32 bits there; here the widths are spelt out so a 64-bit long
// cannot slip in.
#pragma once

#include <cstring>

#include "engine/global/src/core/types.h"

// ---- byte swapping -----------------------------------------------------------------

// Writes value with its four bytes in reverse order: 0x11223344 -> 0x44332211.
inline void tzSwapEndian(u32 value, u32* out) {
  *out = (value >> 24) | ((value >> 8) & 0x0000FF00u) | ((value << 8) & 0x00FF0000u) | (value << 24);
}

// Writes value with its two bytes in reverse order: 0x1122 -> 0x2211.
inline void tzSwapEndian(u16 value, u16* out) {
  *out = static_cast<u16>((value >> 8) | (value << 8));
}

// ---- big-endian words in memory ----------------------------------------------------

// The big-endian word at p, at any alignment: chunk files, byte-code images
// and every other disc format read their fields this way.
inline u32 tzReadBigU32(const void* p) {
  const u8* b = static_cast<const u8*>(p);
  return (u32(b[0]) << 24) | (u32(b[1]) << 16) | (u32(b[2]) << 8) | u32(b[3]);
}
inline u16 tzReadBigU16(const void* p) {
  const u8* b = static_cast<const u8*>(p);
  return static_cast<u16>((b[0] << 8) | b[1]);
}
// The float whose bits are the big-endian word at p.
inline f32 tzReadBigF32(const void* p) {
  const u32 bits = tzReadBigU32(p);
  f32 value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Writes value big-endian at p (any alignment): for readers that patch in place.
inline void tzWriteBigU32(void* p, u32 value) {
  u8* b = static_cast<u8*>(p);
  b[0] = static_cast<u8>(value >> 24);
  b[1] = static_cast<u8>(value >> 16);
  b[2] = static_cast<u8>(value >> 8);
  b[3] = static_cast<u8>(value);
}
