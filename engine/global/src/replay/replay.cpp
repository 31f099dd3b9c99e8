// The replay's frame ring: making room, keeping frames, walking reels.
#include "engine/global/src/replay/replay.h"

#include "sdk/os/os.h"

// Made by a static initialiser: every replay of the program shares it, and it
// never grows, so recording never searches the heap.
BasicSlotPool<Replay::Frame> Replay::Frame::mSlotPool(REPLAY_FRAME_POOL_SIZE, 0);

namespace {

// A refused frame is reported the first time and then once per this many, so
// that a replay stuck refusing every tick does not drown the report channel.
constexpr u32 kRefusalReportEvery = 256;

bool IsOtherReel(const Replay::Frame* frame) {
  return frame->mReelIdx > REPLAY_LIVE_REEL;
}

}  // namespace

// ---- construction ----------------------------------------------------------------

Replay::Replay(void* memory, u32 memorySize, u32 maxFrameSize)
    : mBegin(mReels[REPLAY_LIVE_REEL].mBegin),
      mLast(mReels[REPLAY_LIVE_REEL].mLast),
      mFree(nullptr),
      mReels{},
      mReelIdx(REPLAY_LIVE_REEL),
      mTick(0),
      mMemorySize(memorySize),
      mMaxFrameSize(maxFrameSize),
      mActualMaxFrameSize(0),
      mRefusedFrames(0) {
  if (memory == nullptr && memorySize != 0) {
    OSReport("Replay: no memory block given for %u bytes; nothing will be recorded\n", memorySize);
    mMemorySize = 0;
  }
  if (mMaxFrameSize > mMemorySize) {
    // The free block could never grow to the maximum, and making room would
    // go round the ring for ever.
    OSReport("Replay: maximum frame size %u is larger than the memory block of %u bytes; cut to the block\n",
             mMaxFrameSize, mMemorySize);
    mMaxFrameSize = mMemorySize;
  }
  Frame* whole = Frame::mSlotPool.Allocate();
  if (whole == nullptr) {
    OSReport("Replay: no frame record left in the pool of %u; nothing will be recorded\n",
             REPLAY_FRAME_POOL_SIZE);
    return;
  }
  whole->mTime = 0.0f;
  whole->mBegin = static_cast<u8*>(memory);
  whole->mSize = mMemorySize;
  whole->mInterval = 0;
  whole->mEvents = 0;
  whole->mReelIdx = REPLAY_FREE_REEL;
  whole->mNext = whole;
  mFree = whole;
  mBegin = whole;
  mLast = whole;
}

Replay::~Replay() {
  Frame* start = mBegin;
  if (start != nullptr) {
    Frame* frame = start;
    do {
      Frame* next = frame->mNext;   // read first: Free reuses the record's first word
      Frame::mSlotPool.Free(frame);
      frame = next;
    } while (frame != start);
  }
  BasicSlotPool<Frame>& pool = Frame::mSlotPool;
  if (pool.CountBlocks() == 1 && pool.CountFreeSlots() == pool.m_Initial) {
    SlotPoolBase::BaseFreeBlocks(&pool, sizeof(Frame));
  }
}

// ---- recording ---------------------------------------------------------------------

bool Replay::ShouldReportRefusal() {
  return mRefusedFrames++ % kRefusalReportEvery == 0;
}

bool Replay::NewFrame() {
  // Stepping over kept reels can only go round the ring once.
  u32 steppedOver = 0;
  for (;;) {
    Frame* oldest = mBegin;
    Frame* free = mFree;
    if (IsOtherReel(oldest) || IsOtherReel(free)) {
      if (++steppedOver > REPLAY_FRAME_POOL_SIZE) {
        OSReport("Replay: no room for a frame: the kept reels fill the memory block\n");
        return false;
      }
      free->mNext = oldest;
      mBegin = oldest->mNext;
      mFree = oldest;
      continue;
    }
    if (free->mSize >= mMaxFrameSize) return true;
    if (free->mBegin + free->mSize == oldest->mBegin) {
      free->mSize += oldest->mSize;
      free->mNext = oldest->mNext;
      mBegin = oldest->mNext;
      if (mLast == oldest) mLast = free;
      Frame::mSlotPool.Free(oldest);
    } else {
      // The free block has reached the end of the block and the oldest frame
      // lies at its start: leave the end as a gap and go on from the start.
      mBegin = oldest->mNext;
      mFree = oldest;
    }
    mFree->mReelIdx = REPLAY_FREE_REEL;
  }
}

bool Replay::BeginFrame(SaveFrame& frame) {
  if (mFree == nullptr) {
    if (ShouldReportRefusal()) OSReport("Replay: frame refused: the replay has no frame record\n");
    return false;
  }
  if (!NewFrame()) return false;
  frame.mStream.mStorage = mFree->mBegin;
  frame.mStream.mLimit = mFree->mBegin + mMaxFrameSize;
  return true;
}

void Replay::CommitFrame(const SaveFrame& frame, f32 time, u32 events) {
  Frame* written = mFree;
  u32 length = u32(frame.mStream.mStorage - written->mBegin);
  if (frame.mStream.Overflowed()) {
    if (ShouldReportRefusal()) {
      OSReport("Replay: frame of interval %d at time %.3f refused: %u bytes, more than the maximum of %u\n",
               frame.mInterval, double(time), length + frame.mStream.mBytesPastLimit, mMaxFrameSize);
    }
    return;
  }
  Frame* rest = Frame::mSlotPool.Allocate();
  if (rest == nullptr) {
    if (ShouldReportRefusal()) {
      OSReport("Replay: frame of interval %d at time %.3f refused: all %u frame records are in use\n",
               frame.mInterval, double(time), REPLAY_FRAME_POOL_SIZE);
    }
    return;
  }
  if (length > mActualMaxFrameSize) mActualMaxFrameSize = length;

  rest->mTime = time;
  rest->mBegin = written->mBegin + length;
  rest->mSize = written->mSize - length;
  rest->mInterval = 0;
  rest->mEvents = 0;
  rest->mReelIdx = REPLAY_FREE_REEL;
  rest->mNext = mBegin;

  written->mTime = time;
  written->mSize = length;
  written->mInterval = frame.mInterval;
  written->mEvents = events;
  written->mReelIdx = REPLAY_LIVE_REEL;
  written->mNext = rest;

  mLast = written;
  mFree = rest;
}

// ---- playback ------------------------------------------------------------------------

LoadFrame Replay::MakeLoadFrame(const Frame* frame, ReplayNonBlendables nonBlendables, f32 ahead) {
  return LoadFrame(frame->mInterval, frame->mBegin, frame->mSize, nonBlendables, ahead);
}

bool Replay::FindPair(f32 t, int interval, const Frame*& earlier, const Frame*& later) const {
  earlier = nullptr;
  later = nullptr;
  for (const Frame* f = First(mReelIdx); f != nullptr; f = Next(f, mReelIdx)) {
    if (f->mInterval != interval) continue;
    if (later == nullptr && f->mTime > t) later = f;
    if (f->mTime <= t) earlier = f;
  }
  return earlier != nullptr && later != nullptr;
}

void Replay::ReportOverrun(const Frame* frame) {
  OSReport("Replay: frame of interval %d at time %.3f (%u bytes) read past its end; "
           "the fields read are not the ones written\n",
           frame->mInterval, double(frame->mTime), frame->mSize);
}

// ---- queries ---------------------------------------------------------------------------

const Replay::Frame* Replay::Next(const Frame* frame, int reel) const {
  if (frame == nullptr || reel < 0 || reel >= REPLAY_NUM_REELS) return nullptr;
  const Frame* stop = mReels[reel].mBegin;
  if (stop == nullptr) return nullptr;
  for (const Frame* f = frame->mNext; f != stop; f = f->mNext) {
    if (f->mReelIdx == reel) return f;
    if (reel == REPLAY_LIVE_REEL && IsOtherReel(f) && f->mTime >= frame->mTime) return f;
  }
  return nullptr;
}

const Replay::Frame* Replay::First(int reel) const {
  if (reel < 0 || reel >= REPLAY_NUM_REELS) return nullptr;
  const Frame* first = mReels[reel].mBegin;
  if (first == nullptr) return nullptr;
  // After the oldest frames were dropped the reel may start at free space or
  // at the gap left at the end of the block.
  if (first->mReelIdx == reel) return first;
  return Next(first, reel);
}

f32 Replay::BeginTime() const {
  const Frame* first = First(mReelIdx);
  return first != nullptr ? first->mTime : 0.0f;
}

f32 Replay::EndTime() const {
  const Frame* last = mReels[mReelIdx].mLast;
  if (last != nullptr && last->mReelIdx == mReelIdx) return last->mTime;
  // The last frame was dropped to make room: whatever is left ends the reel.
  const Frame* end = nullptr;
  for (const Frame* f = First(mReelIdx); f != nullptr; f = Next(f, mReelIdx)) end = f;
  return end != nullptr ? end->mTime : 0.0f;
}

int Replay::NumReels() const {
  int count = 0;
  for (const Reel& reel : mReels) {
    if (reel.mBegin != nullptr) ++count;
  }
  return count;
}

f32 Replay::TimeOfLastOccurence(u32 eventMask) const {
  const Frame* found = nullptr;
  for (const Frame* f = First(mReelIdx); f != nullptr; f = Next(f, mReelIdx)) {
    if ((f->mEvents & eventMask) != 0) found = f;
  }
  return found != nullptr ? found->mTime : EndTime();
}
