// The replay's frame ring: the recording schedule, wrapping, playback and
// blending around recorded times, the queries, and the refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/replay/replay.h"

namespace {

// Seconds between recorded ticks; a power of two keeps every time exact.
constexpr f32 kTick = 0.5f;
constexpr u32 kPayload = 32;

// A snapshot with a field at each record interval.  Loading also notes, per
// frame interval, which tick it read and how it was asked to read it.
struct Snapshot : NotReplayablePod {
  s32 mTick = -1;          // interval 0: in every frame
  f32 mFine = 0.0f;        // interval 1: 2 per tick
  f32 mCoarse = 0.0f;      // interval 3: 3 per tick
  u8 mPayload[kPayload] = {};
  u32 mOversize = 0;       // extra bytes written at interval 1 (none read)

  s32 mLoadedTick[4] = {-1, -1, -1, -1};
  f32 mAhead[4] = {};
  ReplayNonBlendables mMode[4] = {};

  // The snapshot of tick k.
  static Snapshot At(s32 k) {
    Snapshot s;
    s.mTick = k;
    s.mFine = 2.0f * f32(k);
    s.mCoarse = 3.0f * f32(k);
    std::memset(s.mPayload, u8(k), kPayload);
    return s;
  }

  template <typename Frame>
  void Replay(Frame& frame) {
    Replayable<0>(frame, mTick);
    Replayable<1>(frame, mFine);
    Replayable<3>(frame, mCoarse);
    Replayable<1>(frame, mPayload);
    if constexpr (std::is_same_v<Frame, SaveFrame>) {
      if (frame.mInterval == 1) {
        for (u32 i = 0; i < mOversize; ++i) frame.mStream.Put(0xEE);
      }
    } else {
      mLoadedTick[frame.mInterval] = mTick;
      mAhead[frame.mInterval] = frame.mNonBlendableAheadOfFrame;
      mMode[frame.mInterval] = frame.mReplayNonBlendables;
    }
  }

  void Blend(const f32* fractions, const Snapshot& a, const Snapshot& b) {
    mFine = a.mFine + (b.mFine - a.mFine) * fractions[0];
    mCoarse = a.mCoarse + (b.mCoarse - a.mCoarse) * fractions[2];
  }
};

// Bytes per frame of each interval.
constexpr u32 kFineBytes = 4 + 4 + kPayload;
constexpr u32 kEveryOtherBytes = 4;
constexpr u32 kCoarseBytes = 4 + 4;

// Checks that the records tile the block in memory order: each record ends
// where the next begins, except once where the ring wraps from the block's end
// to its start.  Answers the number of records.
u32 CheckTiling(const Replay& replay, const u8* block) {
  const Replay::Frame* start = replay.mBegin;
  u32 records = 0;
  u32 bytes = 0;
  u32 wraps = 0;
  const Replay::Frame* f = start;
  do {
    ++records;
    bytes += f->mSize;
    const Replay::Frame* next = f->mNext;
    if (f->mBegin + f->mSize != next->mBegin) {
      ++wraps;
      EXPECT_EQ(f->mBegin + f->mSize, block + replay.mMemorySize);
      EXPECT_EQ(next->mBegin, block);
    }
    f = next;
  } while (f != start && records <= REPLAY_FRAME_POOL_SIZE);
  EXPECT_EQ(bytes, replay.mMemorySize);
  EXPECT_LE(wraps, 1u);
  return records;
}

// The ticks of the recorded frames of each interval, in ring order.
std::map<int, std::vector<s32>> TicksByInterval(const Replay& replay) {
  std::map<int, std::vector<s32>> ticks;
  for (const Replay::Frame* f = replay.First(0); f != nullptr; f = replay.Next(f, 0)) {
    ticks[f->mInterval].push_back(s32(f->mTime / kTick + 0.5f));
  }
  return ticks;
}

class ReplayTest : public ::testing::Test {
protected:
  static constexpr u32 kBlock = 2000;
  static constexpr u32 kMaxFrame = 64;

  void SetUp() override { tzInitMemory(); }

  // Records ticks [from, to) into the replay, checking the tiling after each.
  void RecordTicks(Replay& replay, s32 from, s32 to, u32 events = 0) {
    for (s32 k = from; k < to; ++k) {
      Snapshot s = Snapshot::At(k);
      replay.Record(f32(k) * kTick, s, events);
      CheckTiling(replay, block);
    }
  }

  u8 block[kBlock] = {};
};

// ---- recording -----------------------------------------------------------------------------

TEST_F(ReplayTest, AFreshReplayIsOneFreeFrameOverTheBlock) {
  Replay replay(block, kBlock, kMaxFrame);
  ASSERT_NE(replay.mFree, nullptr);
  EXPECT_EQ(replay.mFree, replay.mBegin);
  EXPECT_EQ(replay.mFree, replay.mLast);
  EXPECT_EQ(replay.mFree->mNext, replay.mFree);
  EXPECT_EQ(replay.mFree->mReelIdx, REPLAY_FREE_REEL);
  EXPECT_EQ(replay.mFree->mSize, kBlock);
  EXPECT_EQ(replay.mTick, 0u);
  EXPECT_EQ(replay.NumReels(), 1);
  EXPECT_EQ(replay.First(0), nullptr);
  EXPECT_EQ(replay.BeginTime(), 0.0f);
  EXPECT_EQ(replay.EndTime(), 0.0f);

  Snapshot a, b;
  f32 fractions[3] = {7.0f, 7.0f, 7.0f};
  replay.Play(1.0f, a, b, fractions);
  EXPECT_EQ(a.mTick, -1);
  EXPECT_EQ(fractions[0], 7.0f);
}

TEST_F(ReplayTest, EachTickWritesTheFramesOfTheIntervalsThatDivideIt) {
  Replay replay(block, kBlock, kMaxFrame);
  RecordTicks(replay, 0, 7);
  std::vector<std::pair<s32, int>> frames;
  for (const Replay::Frame* f = replay.First(0); f != nullptr; f = replay.Next(f, 0)) {
    frames.push_back({s32(f->mTime / kTick), f->mInterval});
  }
  const std::vector<std::pair<s32, int>> expected = {
      {0, 1}, {0, 2}, {0, 3}, {1, 1}, {2, 1}, {2, 2}, {3, 1}, {3, 3},
      {4, 1}, {4, 2}, {5, 1}, {6, 1}, {6, 2}, {6, 3}};
  EXPECT_EQ(frames, expected);
  EXPECT_EQ(replay.mTick, 7u);
  EXPECT_EQ(replay.mActualMaxFrameSize, kFineBytes);
  EXPECT_EQ(replay.EndTime(), 6 * kTick);
}

TEST_F(ReplayTest, FramesHoldOnlyTheFieldsOfTheirInterval) {
  Replay replay(block, kBlock, kMaxFrame);
  RecordTicks(replay, 0, 1);
  std::map<int, u32> sizes;
  for (const Replay::Frame* f = replay.First(0); f != nullptr; f = replay.Next(f, 0)) {
    sizes[f->mInterval] = f->mSize;
  }
  EXPECT_EQ(sizes[1], kFineBytes);
  EXPECT_EQ(sizes[2], kEveryOtherBytes);
  EXPECT_EQ(sizes[3], kCoarseBytes);
}

TEST_F(ReplayTest, WrappingDropsTheOldestFramesFirst) {
  Replay replay(block, kBlock, kMaxFrame);
  RecordTicks(replay, 0, 400);   // the block holds about 40 ticks: many wraps
  EXPECT_EQ(replay.EndTime(), 399 * kTick);
  EXPECT_GT(replay.BeginTime(), 300 * kTick);
  std::map<int, std::vector<s32>> ticks = TicksByInterval(replay);
  for (int interval = 1; interval <= 3; ++interval) {
    SCOPED_TRACE(interval);
    const std::vector<s32>& run = ticks[interval];
    ASSERT_GE(run.size(), 3u);
    // What is left of each interval is one unbroken run up to the newest.
    EXPECT_EQ(run.back(), 399 - 399 % interval);
    for (size_t i = 1; i < run.size(); ++i) EXPECT_EQ(run[i], run[i - 1] + interval);
  }
  // Only a few records beyond the frames themselves: the free block and at
  // most one gap at the end of the block.
  u32 frames = u32(ticks[1].size() + ticks[2].size() + ticks[3].size());
  EXPECT_LE(CheckTiling(replay, block), frames + 2);
}

// ---- playback ------------------------------------------------------------------------------

TEST_F(ReplayTest, PlayLoadsTheFirstIntervalWithAPairAndTheCoarseRecordsAcrossAWrap) {
  Replay replay(block, kBlock, kMaxFrame);
  RecordTicks(replay, 0, 250);
  std::map<int, std::vector<s32>> ticks = TicksByInterval(replay);
  f32 begin = replay.BeginTime();
  f32 end = replay.EndTime();
  ASSERT_GT(begin, 0.0f) << "the ring has not wrapped";

  bool playedAnotherThanOne = false;
  for (f32 t = begin; t < end; t += 0.125f) {
    SCOPED_TRACE(testing::Message() << "t " << t);
    Snapshot a, b;
    f32 fractions[3] = {-1.0f, -1.0f, -1.0f};
    replay.Play(t, a, b, fractions);
    // The expected pair of each interval from the recorded run.
    s32 earlier[4] = {-1, -1, -1, -1}, later[4] = {-1, -1, -1, -1};
    int played = 0;
    for (int interval = 1; interval <= 3; ++interval) {
      for (s32 k : ticks[interval]) {
        if (f32(k) * kTick <= t) earlier[interval] = k;
        if (later[interval] < 0 && f32(k) * kTick > t) later[interval] = k;
      }
      if (played == 0 && earlier[interval] >= 0 && later[interval] >= 0) played = interval;
    }
    ASSERT_NE(played, 0);
    if (played != 1) playedAnotherThanOne = true;
    for (int interval = 1; interval <= 3; ++interval) {
      SCOPED_TRACE(testing::Message() << "interval " << interval);
      const bool loaded = interval == played || (interval == 3 && earlier[3] >= 0 && later[3] >= 0);
      if (!loaded) {
        EXPECT_EQ(a.mLoadedTick[interval], -1);
        EXPECT_EQ(fractions[interval - 1], -1.0f);
        continue;
      }
      EXPECT_EQ(a.mLoadedTick[interval], earlier[interval]);
      EXPECT_EQ(b.mLoadedTick[interval], later[interval]);
      EXPECT_FLOAT_EQ(fractions[interval - 1],
                      (t - earlier[interval] * kTick) / ((later[interval] - earlier[interval]) * kTick));
      EXPECT_EQ(a.mMode[interval], REPLAY_NON_BLENDABLES);
      EXPECT_EQ(b.mMode[interval], DO_NOT_REPLAY_NON_BLENDABLES);
      EXPECT_EQ(a.mAhead[interval], t - earlier[interval] * kTick);
      EXPECT_EQ(b.mAhead[interval], 0.0f);
    }
    // Fields in every frame come from the played interval, whose fraction blends them.
    EXPECT_EQ(a.mTick, earlier[played]);
    EXPECT_EQ(b.mTick, later[played]);
    if (played == 1) {
      EXPECT_EQ(a.mFine, 2.0f * f32(earlier[1]));
      EXPECT_EQ(a.mPayload[0], u8(earlier[1]));
    }
    // Fields of interval 3 come from its own frames.
    if (a.mLoadedTick[3] >= 0) {
      EXPECT_EQ(a.mCoarse, 3.0f * f32(a.mLoadedTick[3]));
    }
  }
  EXPECT_TRUE(playedAnotherThanOne) << "the wrap left no time whose interval-1 frames were dropped";
}

TEST_F(ReplayTest, BlendMixesEachFieldWithTheFractionOfItsInterval) {
  Replay replay(block, kBlock, kMaxFrame);
  RecordTicks(replay, 0, 100);
  // Both fields grow linearly with the tick, so the blend lands on the line.
  const f32 times[] = {40.0f, 40.25f, 41.4f, 43.9f};
  for (f32 t : times) {
    SCOPED_TRACE(t);
    Snapshot a, b, out;
    f32 fractions[3] = {};
    replay.Play(t, a, b, fractions);
    Blend(fractions, a, b, out);
    EXPECT_NEAR(out.mFine, 2.0f * t / kTick, 1e-4f);
    EXPECT_NEAR(out.mCoarse, 3.0f * t / kTick, 1e-4f);
  }
}

TEST_F(ReplayTest, PlayAtTheEdgesOfTheRecordedTime) {
  Replay replay(block, kBlock, kMaxFrame);
  RecordTicks(replay, 0, 10);   // no wrap: ticks 0 to 9
  struct Row {
    const char* name;
    f32 t;
    s32 earlier;    // tick loaded into a from the interval-1 frames, -1 none
    f32 fraction;   // interval 1
  };
  const Row rows[] = {
      {"before the first frame plays the first frame's time", -5.0f, 0, 0.0f},
      {"exactly at a frame takes it as the earlier one", 3 * kTick, 3, 0.0f},
      {"between two frames", 3.25f * kTick, 3, 0.25f},
      {"exactly at the end loads nothing", 9 * kTick, -1, -1.0f},
      {"after the end loads nothing", 100.0f, -1, -1.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Snapshot a, b;
    f32 fractions[3] = {-1.0f, -1.0f, -1.0f};
    replay.Play(row.t, a, b, fractions);
    EXPECT_EQ(a.mLoadedTick[1], row.earlier);
    EXPECT_EQ(fractions[0], row.fraction);
    if (row.earlier >= 0) {
      EXPECT_EQ(b.mLoadedTick[1], row.earlier + 1);
    }
  }
}

// ---- queries -----------------------------------------------------------------------------------

TEST_F(ReplayTest, TimeOfLastOccurenceFindsTheLatestFrameWithTheEvent) {
  Replay replay(block, kBlock, kMaxFrame);
  RecordTicks(replay, 0, 5);
  RecordTicks(replay, 5, 6, /*events=*/0x4);
  RecordTicks(replay, 6, 8, /*events=*/0x1);
  RecordTicks(replay, 8, 12);
  EXPECT_EQ(replay.TimeOfLastOccurence(0x4), 5 * kTick);
  EXPECT_EQ(replay.TimeOfLastOccurence(0x5), 7 * kTick);
  EXPECT_EQ(replay.TimeOfLastOccurence(0x8), replay.EndTime());
  EXPECT_EQ(replay.EndTime(), 11 * kTick);
}

TEST_F(ReplayTest, FramesOfAnotherReelAreSteppedOverAndKeptIntact) {
  Replay replay(block, kBlock, kMaxFrame);
  RecordTicks(replay, 0, 10);
  // Move the interval-1 frame of tick 4 to reel 1, as a kept highlight would be.
  Replay::Frame* kept = nullptr;
  for (Replay::Frame* f = replay.mBegin->mNext; f != replay.mBegin; f = f->mNext) {
    if (f->mInterval == 1 && f->mTime == 4 * kTick) kept = f;
  }
  ASSERT_NE(kept, nullptr);
  kept->mReelIdx = 1;
  replay.mReels[1].mBegin = kept;
  replay.mReels[1].mLast = kept;
  std::vector<u8> bytes(kept->mBegin, kept->mBegin + kept->mSize);
  EXPECT_EQ(replay.NumReels(), 2);

  RecordTicks(replay, 10, 300);   // many wraps past the kept frame
  EXPECT_EQ(std::vector<u8>(kept->mBegin, kept->mBegin + kept->mSize), bytes);
  EXPECT_EQ(kept->mReelIdx, 1);
  EXPECT_EQ(replay.Next(kept, 1), nullptr);
  EXPECT_EQ(replay.First(1), kept);
  // The live reel goes on as before.
  EXPECT_EQ(replay.EndTime(), 299 * kTick);
  Snapshot a, b;
  f32 fractions[3] = {};
  replay.Play(298.5f * kTick, a, b, fractions);
  EXPECT_EQ(a.mLoadedTick[1], 298);
  EXPECT_EQ(b.mLoadedTick[1], 299);
}

// ---- refusals ----------------------------------------------------------------------------------

TEST_F(ReplayTest, AnOversizeFrameIsRefusedWithAMessageAndNothingIsWrittenPastTheMaximum) {
  constexpr u8 kCanary = 0x5A;
  std::memset(block, kCanary, kBlock);
  constexpr u32 kInner = 1000;   // the replay's block, with untouched room behind it
  Replay replay(block, kInner, kMaxFrame);
  RecordTicks(replay, 0, 1);
  const u8* freeStart = replay.mFree->mBegin;
  u32 framesBefore = u32(TicksByInterval(replay)[1].size());

  Snapshot big = Snapshot::At(1);
  big.mOversize = 5000;
  testing::internal::CaptureStderr();
  replay.Record(kTick, big, 0);
  std::string report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("refused"), std::string::npos) << report;
  EXPECT_NE(report.find("maximum of 64"), std::string::npos) << report;

  // The interval-1 frame is not kept and nothing beyond the maximum changed.
  EXPECT_EQ(TicksByInterval(replay)[1].size(), framesBefore);
  for (const u8* p = freeStart + kMaxFrame; p < block + kBlock; ++p) {
    ASSERT_EQ(*p, kCanary) << "byte " << (p - block);
  }
  CheckTiling(replay, block);

  // Recording goes on afterwards.
  RecordTicks(replay, 2, 4);
  EXPECT_EQ(replay.EndTime(), 3 * kTick);
  EXPECT_EQ(replay.mActualMaxFrameSize, kFineBytes);
}

TEST_F(ReplayTest, AMaximumFrameSizeLargerThanTheBlockIsCutToTheBlock) {
  testing::internal::CaptureStderr();
  Replay replay(block, 200, 5000);
  std::string report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("maximum frame size 5000"), std::string::npos) << report;
  EXPECT_EQ(replay.mMaxFrameSize, 200u);
  RecordTicks(replay, 0, 50);
  EXPECT_EQ(replay.EndTime(), 49 * kTick);
}

// A snapshot of one byte, to use up frame records quickly.
struct Tiny : NotReplayablePod {
  u8 mValue = 0;
  template <typename Frame>
  void Replay(Frame& frame) {
    Replayable<0>(frame, mValue);
  }
};

TEST_F(ReplayTest, RunningOutOfFrameRecordsRefusesFramesAndDestructionGivesThemBack) {
  std::vector<u8> big(1u << 20);
  {
    Replay replay(big.data(), u32(big.size()), 4);
    Tiny tiny;
    testing::internal::CaptureStderr();
    for (u32 k = 0; k < REPLAY_FRAME_POOL_SIZE; ++k) replay.Record(f32(k), tiny, 0);
    std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("frame records are in use"), std::string::npos) << report;
    EXPECT_EQ(Replay::Frame::mSlotPool.CountFreeSlots(), 0u);
    CheckTiling(replay, big.data());
    EXPECT_GT(replay.mRefusedFrames, 0u);
  }
  // Every record went back and the pool gave its block up.
  EXPECT_EQ(Replay::Frame::mSlotPool.CountBlocks(), 0u);
  Replay again(block, kBlock, kMaxFrame);
  RecordTicks(again, 0, 3);
  EXPECT_EQ(again.EndTime(), 2 * kTick);
}

}  // namespace
