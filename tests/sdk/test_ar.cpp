// Audio memory: blocks one after the other from the base, freed newest first
// within the record's size; the transfer queue's copies and refusals.
#include "sdk/ar/ar.h"

#include <gtest/gtest.h>

#include <cstring>

#include "sdk/ar/ar_host.h"

namespace {

// Checks the audio memory allocator's addresses and the transfer queue's copies against ordinary
// host buffers. Both libraries keep their state between calls, so the fixture resets them before
// and after each test; a block left allocated would otherwise shift the addresses the next test
// expects.
class AudioMemoryTest : public testing::Test {
protected:
  void SetUp() override {
    ARReset();
    ARQReset();
  }
  void TearDown() override {
    ARReset();
    ARQReset();
  }
  std::uint32_t m_Record[2] = {};
};

TEST_F(AudioMemoryTest, BlocksFollowEachOtherAndGoBackNewestFirst) {
  EXPECT_EQ(ARAlloc(32), AR_NO_ADDRESS) << "not started";
  EXPECT_EQ(ARInit(m_Record, 2), AR_BASE_ADDRESS);
  const std::uint32_t a = ARAlloc(0x4F1000);
  const std::uint32_t b = ARAlloc(0x20B000);
  // Blocks are contiguous: 0x4000 + 0x4F1000 = 0x4F5000, and adding 0x20B000 gives 0x700000,
  // exactly 7 MiB.
  EXPECT_EQ(a, 0x4000u);
  EXPECT_EQ(b, 0x4F5000u);
  EXPECT_EQ(ARGetFreeSize(), 0u) << "the two stacks fill it up to 7 MiB";
  testing::internal::CaptureStderr();
  // Both record elements are in use, and the report names that limit.
  EXPECT_EQ(ARAlloc(32), AR_NO_ADDRESS);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("records only 2"), std::string::npos);
  std::uint32_t length = 0;
  EXPECT_EQ(ARFree(&length), b);
  EXPECT_EQ(length, 0x20B000u);
  EXPECT_EQ(ARFree(&length), a);
  EXPECT_EQ(ARFree(&length), AR_NO_ADDRESS);
  // 40 bytes occupy 64, so the 1-byte block after them starts at 0x4040.
  EXPECT_EQ(ARAlloc(40), 0x4000u);
  EXPECT_EQ(ARAlloc(1), 0x4000u + 64u) << "sizes round up to 32";
}

TEST_F(AudioMemoryTest, TheQueueCopiesBothWaysAndRefusesWhatLeavesAudioMemory) {
  ARQInit();
  ARQSetChunkSize(100);
  EXPECT_EQ(ARQGetChunkSize(), 128u);
  char source[1000], back[1000] = {};
  for (int i = 0; i < 1000; ++i) source[i] = static_cast<char>(i * 7);
  static int calls = 0;
  // A lambda passed as a function pointer cannot capture, hence the static counter; the assignment
  // clears it if the test is repeated in one process.
  calls = 0;
  ARQRequest request;
  ASSERT_TRUE(ARQPostRequest(&request, 1, ARQ_TYPE_MRAM_TO_ARAM, ARQ_PRIORITY_LOW,
                             reinterpret_cast<std::uintptr_t>(source), 0x10000, 1000,
                             [](std::uintptr_t) { ++calls; }));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(std::memcmp(ARHostPointer(0x10000, 1000), source, 1000), 0);
  ASSERT_TRUE(ARQPostRequest(nullptr, 1, ARQ_TYPE_ARAM_TO_MRAM, ARQ_PRIORITY_LOW, 0x10000,
                             reinterpret_cast<std::uintptr_t>(back), 1000, nullptr));
  EXPECT_EQ(std::memcmp(back, source, 1000), 0);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ARQPostRequest(nullptr, 1, ARQ_TYPE_MRAM_TO_ARAM, ARQ_PRIORITY_LOW,
                              reinterpret_cast<std::uintptr_t>(source), AR_MEMORY_END - 10, 1000, nullptr));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("outside audio memory"), std::string::npos);
  // Eleven bytes starting ten before the end overrun by one.
  EXPECT_EQ(ARHostPointer(AR_MEMORY_END - 10, 11), nullptr);
}

}  // namespace
