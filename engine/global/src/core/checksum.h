// Checksums: the standard CRC-32 (reflected polynomial 0xEDB88320, register preset
// to 0xFFFFFFFF, result complemented), in one call or accumulated over pieces.
#pragma once

#include <array>

#include "engine/global/src/core/types.h"

// ---- constants -----------------------------------------------------------------

constexpr u32 TZ_CRC32_POLYNOMIAL = 0xEDB88320u;   // reflected form
constexpr u32 TZ_CRC32_PRESET = 0xFFFFFFFFu;

// ---- table -----------------------------------------------------------------------

// Entry i is the reflected remainder of the byte i (entry 1 is 0x77073096).
extern const std::array<u32, 256> crcTable;

// ---- one call ----------------------------------------------------------------------

// The CRC-32 of length bytes at data; 0 for length 0.  Save files and the options
// screens' change test use it.
u32 tzChecksum32(const void* data, unsigned long length);

// ---- running checksum ----------------------------------------------------------------

// Accumulates the CRC-32 over several pieces.  m_nChecksum is the register before
// the final complement: the finished checksum is ~m_nChecksum.  Feeding pieces one
// after another gives the one-call value of their concatenation.
class RunningChecksum {
public:
  // Starts with the preset register.
  RunningChecksum() : m_nChecksum(TZ_CRC32_PRESET) {}

  // Feeds length bytes in address order.
  void ChecksumData(const void* data, unsigned long length);

  // Feeds the four bytes of value, most significant first: the value as it lay in
  // memory on the big-endian console, so checksums of integers match its data.
  void ChecksumInt(u32 value);

  u32 m_nChecksum;
};
