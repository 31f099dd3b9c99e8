// CRC-32 checksums: the table, the one-call form and the running form.
#include "engine/global/src/core/checksum.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Bit by bit, without the table: a reference the table must agree with.
u32 BitwiseCrc(const u8* data, std::size_t length) {
  u32 reg = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < length; ++i) {
    reg ^= data[i];
    for (int bit = 0; bit < 8; ++bit) reg = (reg & 1u) ? (reg >> 1) ^ 0xEDB88320u : reg >> 1;
  }
  return ~reg;
}

TEST(CrcTable, HoldsTheStandardEntries) {
  EXPECT_EQ(crcTable[0], 0x00000000u);
  EXPECT_EQ(crcTable[1], 0x77073096u);
  EXPECT_EQ(crcTable[128], 0xEDB88320u);
  EXPECT_EQ(crcTable[255], 0x2D02EF8Du);
  for (u32 i = 0; i < 256; ++i) {
    const u8 byte = static_cast<u8>(i);
    // A one-byte CRC from a zero register is the table entry itself.
    u32 reg = 0;
    reg ^= byte;
    for (int bit = 0; bit < 8; ++bit) reg = (reg & 1u) ? (reg >> 1) ^ 0xEDB88320u : reg >> 1;
    EXPECT_EQ(crcTable[i], reg) << i;
  }
}

TEST(Checksum32, KnownValues) {
  struct Case {
    const char* text;
    u32 crc;
  };
  const Case cases[] = {
      {"", 0x00000000u},
      {"123456789", 0xCBF43926u},
      {"a", 0xE8B7BE43u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(tzChecksum32(c.text, std::strlen(c.text)), c.crc);
  }
}

TEST(Checksum32, AgreesWithTheBitwiseRuleAtEveryAlignmentAndLength) {
  std::vector<u8> data(300);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<u8>(i * 131u + 7u);
  for (std::size_t start = 0; start < 8; ++start) {
    for (std::size_t length : {0u, 1u, 3u, 4u, 7u, 8u, 9u, 15u, 16u, 17u, 33u, 255u}) {
      SCOPED_TRACE(std::to_string(start) + "/" + std::to_string(length));
      const u32 expect = BitwiseCrc(data.data() + start, length);
      EXPECT_EQ(tzChecksum32(data.data() + start, length), expect);
      RunningChecksum running;
      running.ChecksumData(data.data() + start, length);
      EXPECT_EQ(~running.m_nChecksum, expect);
      // The same range at the very end of a block of its own, so a read past
      // its last byte is one past the block.  The C library's allocator, not
      // the engine's heap behind new: the sanitizer build guards its blocks.
      const std::size_t size = start + length;
      std::unique_ptr<u8, void (*)(void*)> exact(static_cast<u8*>(std::malloc(size != 0 ? size : 1)), std::free);
      ASSERT_NE(exact, nullptr);
      std::memcpy(exact.get(), data.data(), size);
      EXPECT_EQ(tzChecksum32(exact.get() + start, length), expect);
      RunningChecksum atEnd;
      atEnd.ChecksumData(exact.get() + start, length);
      EXPECT_EQ(~atEnd.m_nChecksum, expect);
    }
  }
}

TEST(RunningChecksum, StartsAtThePreset) {
  RunningChecksum running;
  EXPECT_EQ(running.m_nChecksum, 0xFFFFFFFFu);
}

TEST(RunningChecksum, PiecesGiveTheOneCallValue) {
  const std::string digits = "123456789";
  RunningChecksum halves;
  halves.ChecksumData(digits.data(), 4);
  halves.ChecksumData(digits.data() + 4, 5);
  EXPECT_EQ(~halves.m_nChecksum, 0xCBF43926u);

  // Every split point of a longer text, including empty pieces.
  const std::string text = "environment/vantor_stadium/vantor_stadium";
  const u32 whole = tzChecksum32(text.data(), text.size());
  for (std::size_t split = 0; split <= text.size(); ++split) {
    RunningChecksum running;
    running.ChecksumData(text.data(), split);
    running.ChecksumData(text.data() + split, text.size() - split);
    EXPECT_EQ(~running.m_nChecksum, whole) << split;
  }
}

TEST(RunningChecksum, IntsFeedTheirBytesMostSignificantFirst) {
  RunningChecksum fromInt;
  fromInt.ChecksumInt(0x31323334u);
  RunningChecksum fromData;
  fromData.ChecksumData("1234", 4);
  EXPECT_EQ(fromInt.m_nChecksum, fromData.m_nChecksum);

  // Mixed with data, the digits 1 to 9 again.
  RunningChecksum mixed;
  mixed.ChecksumInt(0x31323334u);
  mixed.ChecksumInt(0x35363738u);
  mixed.ChecksumData("9", 1);
  EXPECT_EQ(~mixed.m_nChecksum, 0xCBF43926u);
}

}  // namespace
