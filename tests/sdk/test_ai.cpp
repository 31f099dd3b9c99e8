// The audio interface on SDL's audio device (its dummy driver here): the
// device opens while the program starts and plays only from AIStartDMA.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "sdk/ai/ai.h"

namespace {

std::atomic<int> s_Routines{0};
std::atomic<bool> s_RanElsewhere{false};
std::thread::id s_TestThread;

void CountRoutine() {
  s_Routines.fetch_add(1);
  if (std::this_thread::get_id() != s_TestThread) s_RanElsewhere.store(true);
}

// Waits up to two seconds for the device to have played the blocks.
bool PlayedWithin(std::uint64_t blocks) {
  for (int i = 0; i < 200 && AIHostBlocksPlayed() < blocks; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return AIHostBlocksPlayed() >= blocks;
}

TEST(AudioDevice, OpensWhenChosenPlaysFromTheStartOnItsOwnThreadAndStopsWithTheOutput) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  s_TestThread = std::this_thread::get_id();
  AIInit(nullptr);
  AIRegisterDMACallback(CountRoutine);
  ASSERT_TRUE(AIHostSetOutput(AI_HOST_OUTPUT_DEVICE, nullptr));
  // Open (or opening) but paused: no routine before the output starts.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(s_Routines.load(), 0);
  EXPECT_EQ(AIHostBlocksPlayed(), 0u);

  AIStartDMA();
  EXPECT_TRUE(AIIsDMARunning());
  EXPECT_FALSE(AIHostRoutinesOnMainThread());
  EXPECT_EQ(AIHostGetOutput(), AI_HOST_OUTPUT_DEVICE);
  ASSERT_TRUE(PlayedWithin(4));
  EXPECT_TRUE(s_RanElsewhere.load());

  AIStopDMA();
  const int routines = s_Routines.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(s_Routines.load(), routines);
  EXPECT_TRUE(AIHostRoutinesOnMainThread());

  // Started again, the device opens again and plays.
  const std::uint64_t before = AIHostBlocksPlayed();
  AIStartDMA();
  EXPECT_TRUE(PlayedWithin(before + 2));
  AIReset();
  EXPECT_TRUE(AIHostSetOutput(AI_HOST_OUTPUT_MANUAL, nullptr));
}

}  // namespace
