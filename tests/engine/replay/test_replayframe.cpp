// Replay frames: value encodings, record intervals, compressed floats, class
// and node records, stream bounds, and the records of the snapshot drawables.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/replay/replayframe.h"
#include "global/src/physics/netmesh.h"
#include "global/src/render/rendersnapshot.h"

namespace {

// The fullest frame written here is a powerup followed by a fragment, 24 + 37 = 61 bytes, so this
// size leaves room. The tests that run past a limit use small arrays of their own.
constexpr u32 kBufferSize = 256;

// A frame buffer with both streams over it.
struct FrameBuffer {
  // Zero-filled so that a byte no save has touched reads as 0. The plain value test relies on this
  // when it checks the byte after the value.
  u8 bytes[kBufferSize] = {};

  // Each call starts a stream at the first byte, so a Load after a Save reads the same records
  // from the start, and a second Save overwrites the first. The frame points into this object and
  // must not outlive it.
  SaveFrame Save(int interval) { return SaveFrame(interval, bytes, kBufferSize); }
  // The size defaults to the whole buffer, not to the bytes saved, so a read beyond the saved
  // records finds the zero fill instead of overflowing.
  LoadFrame Load(int interval, u32 size = kBufferSize) {
    return LoadFrame(interval, bytes, size, REPLAY_NON_BLENDABLES, 0.0f);
  }
  // Counts by how far the stream's storage pointer has moved from the buffer's start. The buffer
  // must be the one the frame was made from, because subtracting pointers into different arrays
  // has no defined result.
  static u32 Written(const SaveFrame& frame, const FrameBuffer& buffer) {
    return u32(frame.mStream.mStorage - buffer.bytes);
  }
  // n must not exceed kBufferSize.
  std::vector<u8> Prefix(u32 n) const { return std::vector<u8>(bytes, bytes + n); }
};

// ---- plain values --------------------------------------------------------------------

struct EncodingCase {
  const char* name;
  // Writes the value into an interval-1 frame, reads it back into a fresh
  // variable and answers whether the two are equal.
  std::function<bool(FrameBuffer&)> roundTrip;
  // The expected encoding; its length is also the size the value should take in the frame.
  std::vector<u8> bytes;
};

// Hides T behind a std::function so that values of different types fit in one table.
template <typename T>
EncodingCase Case(const char* name, T value, std::vector<u8> bytes) {
  return {name,
          [value](FrameBuffer& buffer) {
            // The captured value is const inside the lambda, so the record call works on a copy.
            T original = value;
            SaveFrame save = buffer.Save(1);
            Replayable<0>(save, original);
            T copy{};
            LoadFrame load = buffer.Load(1);
            Replayable<0>(load, copy);
            // Compares bits, which needs no operator== on the vector types and tells 0.0 from
            // -0.0.
            return std::memcmp(&copy, &original, sizeof(T)) == 0;
          },
          bytes};
}

// Two worked cases: -2 is 0xFFFFFFFE in two's complement and goes out as FF FF FF FE; 1.0f has the
// bits 0x3F800000 and goes out as 3F 80 00 00. Vectors and quaternions are their floats in
// component order, with no padding.
TEST(ReplayFrameValues, PlainValuesGoMostSignificantByteFirstAndReadBack) {
  const EncodingCase cases[] = {
      Case("bool true", true, {0x01}),
      Case("bool false", false, {0x00}),
      Case("char", char('A'), {0x41}),
      Case("unsigned char", u8(0xE7), {0xE7}),
      Case("unsigned short", u16(0x1234), {0x12, 0x34}),
      Case("int", s32(-2), {0xFF, 0xFF, 0xFF, 0xFE}),
      Case("unsigned int", u32(0x11223344), {0x11, 0x22, 0x33, 0x44}),
      Case("float", 1.0f, {0x3F, 0x80, 0x00, 0x00}),
      Case("vector", tzVector3{{{1.0f, -2.0f, 0.5f}}},
           {0x3F, 0x80, 0, 0, 0xC0, 0x00, 0, 0, 0x3F, 0x00, 0, 0}),
      Case("quaternion", tzQuaternion{{{0.0f, 0.0f, 0.0f, 1.0f}}},
           {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3F, 0x80, 0, 0}),
  };
  for (const EncodingCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new buffer for each case, so that bytes left by a longer value cannot upset the check
    // after a shorter one.
    FrameBuffer buffer;
    EXPECT_TRUE(c.roundTrip(buffer));
    EXPECT_EQ(buffer.Prefix(u32(c.bytes.size())), c.bytes);
    EXPECT_EQ(buffer.bytes[c.bytes.size()], 0) << "wrote more than its size";
  }
}

TEST(ReplayFrameValues, AnyNonZeroByteReadsAsTrue) {
  FrameBuffer buffer;
  // Set by hand, because saving true stores 1 and would never produce this byte.
  buffer.bytes[0] = 2;
  bool value = false;
  LoadFrame load = buffer.Load(1);
  Replayable<0>(load, value);
  EXPECT_TRUE(value);
}

// The stored value is the address itself, so it means something only within the same process and
// while the target lives. The size is taken from sizeof because it differs between platforms.
TEST(ReplayFrameValues, PointersRoundTripAtPointerSize) {
  FrameBuffer buffer;
  int target = 0;
  int* pointer = &target;
  SaveFrame save = buffer.Save(1);
  Replayable<0>(save, pointer);
  EXPECT_EQ(FrameBuffer::Written(save, buffer), sizeof(int*));
  int* copy = nullptr;
  LoadFrame load = buffer.Load(1);
  Replayable<0>(load, copy);
  EXPECT_EQ(copy, &target);
}

// ---- intervals ------------------------------------------------------------------------

// One int at each record interval, in one frame.
template <int N>
u32 BytesWrittenAt(int frameInterval) {
  // N is fixed at compile time while the frame's interval is a run-time value. A skipped record
  // leaves the storage pointer at the start, which gives 0; a written one moves it by the int's 4
  // bytes.
  FrameBuffer buffer;
  s32 value = 7;
  SaveFrame save = buffer.Save(frameInterval);
  Replayable<N>(save, value);
  return FrameBuffer::Written(save, buffer);
}

// A record is stored when its interval is 0 or equals the frame's. Intervals do not nest: a frame
// of interval 3 leaves out the interval-1 records.
TEST(ReplayFrameIntervals, RecordsGoOnlyIntoFramesOfTheirInterval) {
  struct Row {
    int recordInterval;
    int frameInterval;
    u32 bytes;
  };
  const Row rows[] = {
      {0, 1, 4}, {0, 2, 4}, {0, 3, 4},   // every frame
      {1, 1, 4}, {1, 2, 0}, {1, 3, 0},   // every tick's frame only
      {3, 1, 0}, {3, 2, 0}, {3, 3, 4},   // every third tick's frame only
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "record " << row.recordInterval << " frame " << row.frameInterval);
    // The template argument must be a constant, so the row picks one of three instantiations. A
    // new row with another record interval needs its own branch, or it would be measured as
    // interval 3.
    u32 bytes = row.recordInterval == 0   ? BytesWrittenAt<0>(row.frameInterval)
                : row.recordInterval == 1 ? BytesWrittenAt<1>(row.frameInterval)
                                          : BytesWrittenAt<3>(row.frameInterval);
    EXPECT_EQ(bytes, row.bytes);
  }
}

TEST(ReplayFrameIntervals, ASkippedRecordLeavesTheDestinationUnchanged) {
  FrameBuffer buffer;
  // If either record were read, the value would become 0x55000000, so an unchanged 1234 shows that
  // both were skipped.
  buffer.bytes[0] = 0x55;
  s32 value = 1234;
  LoadFrame load = buffer.Load(2);
  Replayable<1>(load, value);
  Replayable<3>(load, value);
  EXPECT_EQ(value, 1234);
  // A skipped record must consume nothing, or the records after it would be read from the wrong
  // place.
  EXPECT_EQ(load.mStream.mStorage, buffer.bytes);
}

// ---- compressed floats ------------------------------------------------------------------

// The code sizes of the compressors the game uses.
static_assert(FloatCompressor<0, 1, 7>::kBytes == 1);
// The largest code is (max - min) * 2^bits, and the size is the whole bytes needed to hold it.
// Here 1 * 32768 needs 16 bits, so 2 bytes.
static_assert(FloatCompressor<0, 1, 15>::kBytes == 2);
static_assert(FloatCompressor<-255, 255, 6>::kBytes == 2);
static_assert(FloatCompressor<-128, 128, 6>::kBytes == 2);
// 1024 * 64 = 65536, one more than 16 bits can hold, so this range takes a third byte.
static_assert(FloatCompressor<-512, 512, 6>::kBytes == 3);
static_assert(FloatCompressor<-127, 127, 7>::kBytes == 2);
static_assert(FloatCompressor<-1, 1, 13>::kBytes == 2);
static_assert(FloatCompressor<-127, 127, 5>::kBytes == 2);

using Wide = FloatCompressor<-512, 512, 6>;

// Saves v with Wide, returns the bytes written and what reads back.
struct WideResult {
  std::vector<u8> bytes;
  f32 back;
};
// Uses interval 1 for both the frames and the records; with differing intervals nothing would be
// stored and back would stay 0.
WideResult SaveLoadWide(f32 v) {
  FrameBuffer buffer;
  SaveFrame save = buffer.Save(1);
  Replayable<1>(save, Wide(v));
  WideResult result{buffer.Prefix(FrameBuffer::Written(save, buffer)), 0.0f};
  LoadFrame load = buffer.Load(1);
  // The wrapper is a temporary, so the loaded value has to arrive in result.back through it.
  Replayable<1>(load, Wide(result.back));
  return result;
}

TEST(ReplayFloatCompressor, CodesAreLeastSignificantByteFirstAndClamped) {
  struct Row {
    f32 value;
    std::vector<u8> bytes;
    f32 back;
  };
  // The code is (value + 512) * 64 after clamping, cut to an integer. For 1/64 that is 512.015625
  // * 64 = 32769 = 0x8001, stored as 01 80 00, the reverse of the byte order of plain values. NaN
  // takes code 0 and so reads back as the minimum.
  const Row rows[] = {
      {512.0f, {0x00, 0x00, 0x01}, 512.0f},     // the largest code, 65536
      {-512.0f, {0x00, 0x00, 0x00}, -512.0f},
      {0.0f, {0x00, 0x80, 0x00}, 0.0f},         // 32768
      {1.0f / 64.0f, {0x01, 0x80, 0x00}, 1.0f / 64.0f},
      {2000.0f, {0x00, 0x00, 0x01}, 512.0f},    // out of range: clamped
      {-2000.0f, {0x00, 0x00, 0x00}, -512.0f},
      {std::numeric_limits<f32>::quiet_NaN(), {0x00, 0x00, 0x00}, -512.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    WideResult result = SaveLoadWide(row.value);
    EXPECT_EQ(result.bytes, row.bytes);
    // Exact comparison works because every expected value is a multiple of 1/64, which a float
    // holds exactly.
    EXPECT_EQ(result.back, row.back);
  }
}

TEST(ReplayFloatCompressor, WideRangeRoundTripsWithinOneStep) {
  const f32 step = 1.0f / 64.0f;
  // 0.37 is not a multiple of the step, so the samples fall at varying places between two codes.
  for (f32 v = -512.0f; v <= 512.0f; v += 0.37f) {
    f32 back = SaveLoadWide(v).back;
    // Truncation: the value read back lies less than one step below (the
    // offset by the minimum may round a hair upwards first).
    EXPECT_LT(std::fabs(back - v), step) << v;
    // Floats between 512 and 1024 lie about 0.00006 apart, so v + 512 can round up by half of
    // that; the margin covers it.
    EXPECT_LE(back, v + 1e-4f) << v;
  }
}

TEST(ReplayFloatCompressor, CodesOfTheNarrowCompressors) {
  // (0.5 + 128) * 64 = 8224, and back again 8224 / 64 - 128 = 0.5.
  EXPECT_EQ((FloatCompressor<-128, 128, 6>::Compress(0.5f)), 8224u);
  EXPECT_EQ((FloatCompressor<-128, 128, 6>::Decompress(8224u)), 0.5f);
  EXPECT_EQ((FloatCompressor<-1, 1, 13>::Compress(1.0f)), 16384u);
  EXPECT_EQ((FloatCompressor<0, 1, 7>::Compress(1.0f)), 128u);
  // Clamped to -127 first, which is code 0.
  EXPECT_EQ((FloatCompressor<-127, 127, 5>::Compress(-300.0f)), 0u);
}

// ---- class records -------------------------------------------------------------------------

struct Inner : NotReplayablePod {
  u16 mA = 0;
  // One body serves saving and loading, so the order of the calls is the stream layout and both
  // directions change together.
  template <typename Frame>
  void Replay(Frame& frame) {
    Replayable<0>(frame, mA);
  }
};

struct Outer : NotReplayablePod {
  // Recorded at interval 1 although each element's own field is at interval 0: the outer record
  // decides first, so a frame of interval 3 holds mCoarse but neither element.
  Inner mInner[2];
  f32 mCoarse = 0.0f;
  template <typename Frame>
  void Replay(Frame& frame) {
    Replayable<1>(frame, mInner);
    Replayable<3>(frame, mCoarse);
  }
};

TEST(ReplayFrameClasses, ClassesListTheirFieldsOnceForBothDirections) {
  FrameBuffer buffer;
  Outer original;
  original.mInner[0].mA = 0x0102;
  original.mInner[1].mA = 0x0304;
  original.mCoarse = 2.0f;
  SaveFrame save = buffer.Save(1);
  Replayable<0>(save, original);
  // The elements follow each other in index order with no count before them, and mCoarse adds no
  // bytes.
  EXPECT_EQ(buffer.Prefix(FrameBuffer::Written(save, buffer)), (std::vector<u8>{1, 2, 3, 4}));

  Outer copy;
  // Differs from both the default 0 and the saved 2, so the check below can tell a kept value from
  // a reset or a loaded one.
  copy.mCoarse = 9.0f;
  LoadFrame load = buffer.Load(1);
  Replayable<0>(load, copy);
  EXPECT_EQ(copy.mInner[0].mA, 0x0102);
  EXPECT_EQ(copy.mInner[1].mA, 0x0304);
  EXPECT_EQ(copy.mCoarse, 9.0f);   // an interval-3 field, not in this frame
}

// A node family typed by GetType, as the pose nodes are.
struct TestNode {
  explicit TestNode(char type) : mType(type) {}
  char GetType() const { return mType; }
  char mType;
  u16 mValue = 0;
};

// Counts the nodes made by the loading overload. It is shared state, so a test sets it to 0 before
// it loads.
int g_NodesMade = 0;

// The family's records by type, found from ReplayablePolymorphic by the
// node's namespace.
template <int N>
void Replayable(SaveFrame& frame, char type, TestNode*& node) {
  // Only the fields are written here; the presence and type bytes come from ReplayablePolymorphic.
  Replayable<N>(frame, node->mValue);
}
template <int N>
void Replayable(LoadFrame& frame, char type, TestNode*& node) {
  ++g_NodesMade;
  // The node must exist before its fields can be read into it. The old pointer is overwritten
  // without a delete, and the new node belongs to the caller.
  node = new TestNode(type);
  Replayable<N>(frame, node->mValue);
}

TEST(ReplayFrameClasses, PolymorphicPointersStorePresenceTypeAndRecord) {
  FrameBuffer buffer;
  TestNode node(5);
  node.mValue = 0xBEEF;
  TestNode* present = &node;
  TestNode* absent = nullptr;
  SaveFrame save = buffer.Save(1);
  ReplayablePolymorphic<1>(save, present);
  ReplayablePolymorphic<1>(save, absent);
  // The node gives presence 1, type 5 and the value BE EF; the null pointer gives a single 0, with
  // no type or record.
  EXPECT_EQ(buffer.Prefix(FrameBuffer::Written(save, buffer)), (std::vector<u8>{1, 5, 0xBE, 0xEF, 0}));

  // Lives on the stack, so loading an absent node must only set the pointer to null and not delete
  // what it pointed to.
  TestNode stale(0);
  TestNode* first = nullptr;
  TestNode* second = &stale;
  g_NodesMade = 0;
  LoadFrame load = buffer.Load(1);
  ReplayablePolymorphic<1>(load, first);
  ReplayablePolymorphic<1>(load, second);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetType(), 5);
  EXPECT_EQ(first->mValue, 0xBEEF);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(g_NodesMade, 1);
  delete first;

  // From a frame of another interval the pointer stays as it was.
  TestNode* kept = &stale;
  // The buffer still starts with a present node's bytes, so only the differing interval keeps them
  // from being read.
  LoadFrame other = buffer.Load(2);
  ReplayablePolymorphic<1>(other, kept);
  EXPECT_EQ(kept, &stale);
}

// ---- stream bounds ---------------------------------------------------------------------------

TEST(ReplayFrameStreams, WritesPastTheLimitAreCountedNotStored) {
  u8 bytes[8] = {};
  // The limit is half of the array, so a write past it would land in bytes the test can still
  // inspect.
  SaveFrame save(1, bytes, 4);
  u32 word = 0x01020304;
  u16 more = 0xAAAA;
  // Fills the frame exactly to its limit, which does not count as overflow.
  Replayable<0>(save, word);
  EXPECT_FALSE(save.mStream.Overflowed());
  Replayable<0>(save, more);
  EXPECT_TRUE(save.mStream.Overflowed());
  EXPECT_EQ(save.mStream.mBytesPastLimit, 2u);
  EXPECT_EQ(bytes[4], 0);
  EXPECT_EQ(bytes[5], 0);
}

TEST(ReplayFrameStreams, ReadsPastTheFrameGiveZeroAndAreMarked) {
  u8 bytes[4] = {0xFF, 0xFF, 0x12, 0x34};
  // The frame ends after two bytes. The 12 34 behind them must not show up in the value: the
  // missing low bytes are filled with zeros, giving FF FF 00 00.
  LoadFrame load(1, bytes, 2, REPLAY_NON_BLENDABLES, 0.0f);
  u32 word = 7;
  Replayable<0>(load, word);
  EXPECT_TRUE(load.mStream.mOverflowed);
  EXPECT_EQ(word, 0xFFFF0000u);
}

// ---- the snapshot drawables' records ------------------------------------------------------------

TEST(ReplayDrawables, ItemsStoreTheirFieldsOnlyWhileVisible) {
  struct Row {
    const char* name;
    bool visible;
    int frameInterval;
    u32 powerupBytes;
    u32 fragmentBytes;
  };
  // The visible flag is itself an interval-3 record, so frames of other intervals hold nothing at
  // all, and a hidden item is that one byte. A visible fragment adds hash 4, position 12,
  // orientation 16 and opacity 4 to it, which makes 37.
  const Row rows[] = {
      {"visible, every third tick", true, 3, 24, 37},
      {"hidden, every third tick", false, 3, 1, 1},
      {"visible, every tick", true, 1, 0, 0},
      {"visible, every second tick", true, 2, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DrawablePowerup powerup;
    powerup.mVisible = row.visible;
    DrawableExplosionFragment fragment;
    fragment.mVisible = row.visible;
    // One buffer each, so that both counts start from 0.
    FrameBuffer a, b;
    SaveFrame savePowerup = a.Save(row.frameInterval);
    Replayable<0>(savePowerup, powerup);
    SaveFrame saveFragment = b.Save(row.frameInterval);
    Replayable<0>(saveFragment, fragment);
    EXPECT_EQ(FrameBuffer::Written(savePowerup, a), row.powerupBytes);
    EXPECT_EQ(FrameBuffer::Written(saveFragment, b), row.fragmentBytes);
  }
}

TEST(ReplayDrawables, PowerupAndFragmentRoundTrip) {
  DrawablePowerup powerup;
  powerup.mVisible = 1;
  powerup.mType = 4;
  powerup.mOrientation = 0x4000;
  powerup.mPosition = {{{1.0f, 2.0f, 3.0f}}};
  powerup.mScale = 1.5f;
  powerup.mRadius = 0.25f;
  DrawableExplosionFragment fragment;
  fragment.mVisible = 1;
  fragment.mFragmentModelHash = 0xCAFEF00D;
  fragment.mPosition = {{{-1.0f, 0.0f, 9.0f}}};
  fragment.mOrientation = {{{0.0f, 0.6f, 0.0f, 0.8f}}};
  fragment.mOpacity = 0.5f;
  FrameBuffer buffer;
  // Interval 3 is needed here, since any other frame would hold none of these fields.
  SaveFrame save = buffer.Save(3);
  Replayable<0>(save, powerup);
  Replayable<0>(save, fragment);

  DrawablePowerup p;
  DrawableExplosionFragment f;
  LoadFrame load = buffer.Load(3);
  // Items are read in the order they were saved. The fragment comes out right only if the powerup
  // consumes exactly the bytes it wrote.
  Replayable<0>(load, p);
  Replayable<0>(load, f);
  EXPECT_TRUE(p.mVisible);
  EXPECT_EQ(p.mType, 4);
  EXPECT_EQ(p.mOrientation, 0x4000);
  EXPECT_EQ(p.mPosition.z, 3.0f);
  EXPECT_EQ(p.mScale, 1.5f);
  EXPECT_EQ(p.mRadius, 0.25f);
  EXPECT_EQ(f.mFragmentModelHash, 0xCAFEF00Du);
  EXPECT_EQ(f.mPosition.x, -1.0f);
  EXPECT_EQ(f.mOrientation.w, 0.8f);
  EXPECT_EQ(f.mOpacity, 0.5f);
}

TEST(ReplayDrawables, ReadingAHiddenItemKeepsItsOtherFields) {
  // Left at its defaults, which the test counts on being hidden.
  DrawablePowerup hidden;
  FrameBuffer buffer;
  SaveFrame save = buffer.Save(3);
  Replayable<0>(save, hidden);

  DrawablePowerup shown;
  shown.mVisible = 1;
  shown.mScale = 3.0f;
  LoadFrame load = buffer.Load(3);
  Replayable<0>(load, shown);
  EXPECT_FALSE(shown.mVisible);
  EXPECT_EQ(shown.mScale, 3.0f);
  // Only the flag was consumed, so a following item would start at byte 1.
  EXPECT_EQ(load.mStream.mStorage, buffer.bytes + 1);
}

TEST(ReplayDrawables, NetMeshSavesTheNetsJoltAndReplaysNewPositiveJolts) {
  NetMesh net(true);
  net.Allocate(2, 0, 0);
  net.mJolt = 0.04f;
  DrawableNetMesh saved;
  saved.mpNetMesh = &net;
  FrameBuffer buffer;
  SaveFrame save = buffer.Save(1);
  Replayable<0>(save, saved);
  // Saving first copies the jolt from the net into the drawable, then stores that one float.
  EXPECT_EQ(saved.mJolt, 0.04f);
  EXPECT_EQ(FrameBuffer::Written(save, buffer), 4u);

  struct Row {
    const char* name;
    f32 drawableJolt;   // what the drawable holds before reading
    bool hasNet;
    bool jolts;
  };
  // A read shakes the net when there is one and the value is positive and differs from the one the
  // drawable held before.
  const Row rows[] = {
      {"a new jolt shakes the net", 0.0f, true, true},
      {"the same jolt does nothing", 0.04f, true, false},
      {"without a net only the value is kept", 0.0f, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A net at rest: asleep, no first update pending.
    NetMesh replayNet(true);
    replayNet.Allocate(2, 0, 0);
    replayNet.m_v3Position[0].Set(0.0f, 0.0f, 1.0f);
    replayNet.m_v3Position[1].Set(0.0f, 0.0f, 2.0f);
    // Both flags start false, so finding them true afterwards can only come from the read.
    replayNet.mbIsActive = false;
    replayNet.mbFirstUpdate = false;
    DrawableNetMesh drawable;
    drawable.mJolt = row.drawableJolt;
    drawable.mpNetMesh = row.hasNet ? &replayNet : nullptr;
    LoadFrame load = buffer.Load(1);
    Replayable<0>(load, drawable);
    EXPECT_EQ(drawable.mJolt, 0.04f);
    EXPECT_EQ(replayNet.mbIsActive, row.jolts);
    EXPECT_EQ(replayNet.mbFirstUpdate, row.jolts);
    EXPECT_EQ(replayNet.mJolt, row.jolts ? 0.04f : 0.0f);
    // The shake adds the jolt to z, from 2 to 2.04. The sum is written out in floats so that it
    // rounds as the net's own does.
    EXPECT_EQ(replayNet.m_v3Position[1].z, row.jolts ? 2.0f + 0.04f : 2.0f);
  }
}

TEST(ReplayDrawables, ANegativeJoltIsKeptButDoesNotShakeTheNet) {
  u8 bytes[4];
  f32 jolt = -0.5f;
  SaveFrame save(1, bytes, 4);
  // A bare float stands for the drawable's record, which is a single float in a frame of interval
  // 1. This puts a negative jolt in the frame without needing a net that has one.
  Replayable<0>(save, jolt);
  NetMesh net(true);
  net.mbIsActive = false;
  DrawableNetMesh drawable;
  drawable.mpNetMesh = &net;
  LoadFrame load(1, bytes, 4, REPLAY_NON_BLENDABLES, 0.0f);
  Replayable<0>(load, drawable);
  EXPECT_EQ(drawable.mJolt, -0.5f);
  EXPECT_FALSE(net.mbIsActive);
}

}  // namespace
