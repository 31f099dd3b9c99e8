// The replay core: a ring of variable-size frames in the caller's memory block,
// recorded once per fixed tick at intervals 1, 2 and 3 and read back in pairs
// around any recorded time so that the presentation can blend and redraw them.
//
// Recording takes nothing from the heap: frame records come from one fixed pool
// shared by every replay, frame bytes from the caller's block.  The newest frame
// overwrites the oldest.  Main thread only.
#pragma once

#include "engine/global/src/core/slotpool.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/replay/replayframe.h"

// ---- constants ------------------------------------------------------------------

// Frame records of all replays together; the pool never grows.
constexpr u32 REPLAY_FRAME_POOL_SIZE = 16384;
// Reels: 0 is the live one; 1 and 2 keep frames that recording must step over.
constexpr int REPLAY_NUM_REELS = 3;
constexpr int REPLAY_LIVE_REEL = 0;
// The reel of free space and of gaps left at the end of the block.
constexpr int REPLAY_FREE_REEL = -1;

// ---- the replay -------------------------------------------------------------------

class Replay {
public:
  // One frame, or a stretch of free space, in the caller's block.  The records
  // form one circular list in memory order that tiles the whole block.
  struct Frame {
    f32 mTime;       // the caller's time stamp
    u8* mBegin;      // first byte of the frame in the block
    u32 mSize;       // bytes
    int mInterval;   // 1, 2 or 3; 0 in the first free block
    u32 mEvents;     // event bits given by the caller
    int mReelIdx;    // 0 live reel, 1 or 2 other reels, -1 free space
    Frame* mNext;    // next record in memory order

    static BasicSlotPool<Frame> mSlotPool;
  };

  struct Reel {
    int mQuality;
    Frame* mBegin;   // first (oldest) frame
    Frame* mLast;    // last (newest) frame
  };

  // construction

  // Makes the whole block one free frame that is also the live reel's first
  // and last frame.  The block stays the caller's and must outlive the replay.
  // A maximum frame size larger than the block is cut to the block, reported.
  Replay(void* memory, u32 memorySize, u32 maxFrameSize);
  // Gives every frame record back to the pool; the pool then frees a block
  // that holds no records.
  ~Replay();

  Replay(const Replay&) = delete;
  Replay& operator=(const Replay&) = delete;

  // recording

  // Call once per recorded tick: writes the object (Replayable of interval 0)
  // as a frame of interval 1, and of 2 and 3 when the tick count is a multiple
  // of them, then counts the tick.  A frame longer than the maximum frame size,
  // or one with no frame record left, is refused with a report and not kept.
  template <typename T>
  void Record(f32 time, T& object, u32 events);

  // playback

  // Plays the first of intervals 1, 2 and 3 that has a frame at or before time
  // t (clamped to the recorded range) and one after it: loads the earlier into
  // a (replaying non-blendables, t's lead over it given) and the later into b,
  // and sets fractions[interval - 1] to where t lies between them.  When that
  // is not interval 3, interval 3's own pair (if any) is loaded first, since
  // the records kept only in its frames (effects, power-ups, fragments) are
  // in no other frame; the played interval's frames then set every field they
  // hold.  Fractions of intervals not loaded keep their values; with no pair
  // at all nothing is loaded.
  template <typename T>
  void Play(f32 t, T& a, T& b, f32* fractions) const;

  // queries

  // Time of the first and of the last frame of reel mReelIdx (0 when nothing is
  // recorded).
  f32 BeginTime() const;
  f32 EndTime() const;
  // Number of reels that hold a first frame.
  int NumReels() const;
  // Time of the last frame of reel mReelIdx whose events share a bit with the
  // mask; the end time when none does.
  f32 TimeOfLastOccurence(u32 eventMask) const;
  // The frame of the reel that follows the given one along the ring (for reel
  // 0 also frames of reels 1 and 2 at least as late); null once the walk is
  // back at the reel's first frame.  Never free space or gaps.
  const Frame* Next(const Frame* frame, int reel) const;
  // The reel's first frame that holds data, null when it has none.
  const Frame* First(int reel) const;

  // fields, in the record's order
  Frame*& mBegin;   // reel 0's first frame
  Frame*& mLast;    // reel 0's last frame
  Frame* mFree;     // where the next frame is written
  Reel mReels[REPLAY_NUM_REELS];
  int mReelIdx;
  u32 mTick;
  u32 mMemorySize;
  u32 mMaxFrameSize;
  u32 mActualMaxFrameSize;
  u32 mRefusedFrames;   // frames refused so far (reported sparingly)

private:
  // Counts a refused frame; true for the first and then every 256th.
  bool ShouldReportRefusal();
  // Grows the free block to at least mMaxFrameSize bytes by dropping the oldest
  // live frames; false, reported, when it cannot.
  bool NewFrame();
  // NewFrame, then a stream over the free block limited to the maximum frame
  // size; false, reported, when no frame can be written.
  bool BeginFrame(SaveFrame& frame);
  // Keeps the frame just written into the free block, or refuses it.
  void CommitFrame(const SaveFrame& frame, f32 time, u32 events);
  // The stream over a recorded frame.
  static LoadFrame MakeLoadFrame(const Frame* frame, ReplayNonBlendables nonBlendables, f32 ahead);
  // The last frame of the interval at or before t and the first after it on
  // reel mReelIdx; false when either is missing.
  bool FindPair(f32 t, int interval, const Frame*& earlier, const Frame*& later) const;
  // Loads a pair found by FindPair into a and b and sets its fraction.
  template <typename T>
  static void LoadPair(f32 t, const Frame* earlier, const Frame* later, T& a, T& b, f32* fractions);
  // Reports a frame whose records read past its end.
  static void ReportOverrun(const Frame* frame);
};

// Mixes a and b into out with the fraction of the interval each part was
// recorded at, through the object's own Blend.
template <typename T>
void Blend(const f32* fractions, const T& a, const T& b, T& out) {
  out.Blend(fractions, a, b);
}

// ---- implementation ---------------------------------------------------------------

template <typename T>
void Replay::Record(f32 time, T& object, u32 events) {
  for (int interval = 1; interval <= REPLAY_NUM_INTERVALS; ++interval) {
    if (mTick % u32(interval) != 0) continue;
    SaveFrame frame(interval, nullptr, 0);
    if (!BeginFrame(frame)) continue;
    Replayable<REPLAY_INTERVAL_EVERY_FRAME>(frame, object);
    CommitFrame(frame, time, events);
  }
  ++mTick;
}

template <typename T>
void Replay::LoadPair(f32 t, const Frame* earlier, const Frame* later, T& a, T& b, f32* fractions) {
  fractions[earlier->mInterval - 1] = (t - earlier->mTime) / (later->mTime - earlier->mTime);
  LoadFrame first = MakeLoadFrame(earlier, REPLAY_NON_BLENDABLES, t - earlier->mTime);
  Replayable<REPLAY_INTERVAL_EVERY_FRAME>(first, a);
  if (first.mStream.mOverflowed) ReportOverrun(earlier);
  LoadFrame second = MakeLoadFrame(later, DO_NOT_REPLAY_NON_BLENDABLES, 0.0f);
  Replayable<REPLAY_INTERVAL_EVERY_FRAME>(second, b);
  if (second.mStream.mOverflowed) ReportOverrun(later);
}

template <typename T>
void Replay::Play(f32 t, T& a, T& b, f32* fractions) const {
  if (First(mReelIdx) == nullptr) return;
  f32 begin = BeginTime();
  f32 end = EndTime();
  if (t < begin) t = begin;
  if (t > end) t = end;
  const Frame* earlier = nullptr;   // the last frame at or before t
  const Frame* later = nullptr;     // the first frame after t
  int played = 0;
  for (int interval = 1; interval <= REPLAY_NUM_INTERVALS && played == 0; ++interval) {
    if (FindPair(t, interval, earlier, later)) played = interval;
  }
  if (played == 0) return;
  const Frame* coarseEarlier = nullptr;
  const Frame* coarseLater = nullptr;
  if (played != REPLAY_NUM_INTERVALS && FindPair(t, REPLAY_NUM_INTERVALS, coarseEarlier, coarseLater))
    LoadPair(t, coarseEarlier, coarseLater, a, b, fractions);
  LoadPair(t, earlier, later, a, b, fractions);
}
