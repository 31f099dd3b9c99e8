// Byte order: reversing the bytes of 16-bit and 32-bit words.
//
// The disc and save formats are big-endian and this host is little-endian, so
// readers and writers swap explicitly.  The console's forms took unsigned long,
// which was 32 bits there; here the widths are spelt out so a 64-bit long
// cannot slip in.
#pragma once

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
