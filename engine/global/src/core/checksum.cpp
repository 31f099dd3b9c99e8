// CRC-32: the table and the byte-by-byte register update.
#include "engine/global/src/core/checksum.h"

namespace {

// Builds the table at compile time; the one-call and running checksums share Update and differ
// only in the final complement.
constexpr std::array<u32, 256> MakeCrcTable() {
  std::array<u32, 256> table{};
  for (u32 i = 0; i < 256; ++i) {
    u32 r = i;
    for (int bit = 0; bit < 8; ++bit) r = (r & 1u) ? (r >> 1) ^ TZ_CRC32_POLYNOMIAL : (r >> 1);
    table[i] = r;
  }
  return table;
}

inline u32 Update(u32 reg, const u8* bytes, unsigned long length) {
  // The register's low byte, mixed with the data byte, picks the entry that stands for eight
  // single-bit steps.
  for (unsigned long i = 0; i < length; ++i) reg = crcTable[(reg ^ bytes[i]) & 0xFFu] ^ (reg >> 8);
  return reg;
}

}  // namespace

// Constant initialisation makes the table ready before any static constructor runs.
constexpr std::array<u32, 256> crcTable = MakeCrcTable();
static_assert(crcTable[1] == 0x77073096u, "CRC-32 table entry 1");

u32 tzChecksum32(const void* data, unsigned long length) {
  return ~Update(TZ_CRC32_PRESET, static_cast<const u8*>(data), length);
}

void RunningChecksum::ChecksumData(const void* data, unsigned long length) {
  m_nChecksum = Update(m_nChecksum, static_cast<const u8*>(data), length);
}

void RunningChecksum::ChecksumInt(u32 value) {
  // Shifts give the same order on any host: 0x12345678 feeds 0x12, 0x34, 0x56, 0x78.
  const u8 bytes[4] = {static_cast<u8>(value >> 24), static_cast<u8>(value >> 16), static_cast<u8>(value >> 8),
                       static_cast<u8>(value)};
  m_nChecksum = Update(m_nChecksum, bytes, 4);
}
