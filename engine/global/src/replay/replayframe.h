// Replay frames: the byte streams a snapshot is written into and read back from,
// and the Replayable templates through which a class lists its fields once for
// both directions.
//
// A frame is the bare concatenation of the records its writer emits: no header,
// no lengths, no padding.  Only the code that wrote a frame can parse it, which
// is fine because frames never outlive the running program.  Plain values go
// most significant byte first; FloatCompressor codes least significant byte
// first.  Addresses (pointers) are stored at pointer size.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/quaternion.h"
#include "engine/global/src/math/vector.h"

// ---- constants ------------------------------------------------------------------

// Frames are recorded at intervals 1 (every tick), 2 and 3 (every second and
// third tick); a record of interval 0 goes into frames of every interval.
constexpr int REPLAY_INTERVAL_EVERY_FRAME = 0;
constexpr int REPLAY_NUM_INTERVALS = 3;

// Bytes of a stored address on this host.
constexpr u32 REPLAY_ADDRESS_BYTES = sizeof(uintptr_t);

// ---- enums ----------------------------------------------------------------------

// Whether loading a frame replays the records that cannot be blended (effects
// spawned between frames): only the earlier frame of a pair does.
enum ReplayNonBlendables {
  REPLAY_NON_BLENDABLES = 0,
  DO_NOT_REPLAY_NON_BLENDABLES = 1,
};

// ---- streams ----------------------------------------------------------------------

// The write side of a frame.  The limit is the end of the room the replay made
// for the frame; bytes past it are counted but dropped, so a frame that grew too
// large is refused and never scribbles over the frames behind it.
struct WriteByteStream {
  u8 mCount = 0;              // not used by the replay; kept for the record's layout
  u8* mStorage = nullptr;     // write position
  u8* mLimit = nullptr;       // one past the last byte the frame may use
  u32 mBytesPastLimit = 0;    // bytes the writer tried to put beyond the limit

  // Appends one byte, or counts it as dropped when the frame is full.
  void Put(u8 byte) {
    if (mStorage < mLimit) {
      *mStorage++ = byte;
    } else {
      ++mBytesPastLimit;
    }
  }
  // Whether a write ran into the limit.
  bool Overflowed() const { return mBytesPastLimit != 0; }
};

// The read side of a frame.  Reads past the frame's end give zero bytes and
// mark the stream, so a record list that does not match its frame cannot read
// into another frame or off the replay's block.
struct ReadByteStream {
  u8 mCount = 0;                 // not used by the replay; kept for the record's layout
  const u8* mStorage = nullptr;  // read position
  const u8* mLimit = nullptr;    // one past the frame's last byte
  bool mOverflowed = false;      // a read ran past the frame

  // The next byte, or 0 (and the stream marked) past the frame's end.
  u8 Get() {
    if (mStorage < mLimit) return *mStorage++;
    mOverflowed = true;
    return 0;
  }
};

// A frame being written.
struct SaveFrame {
  // A frame of that interval over [storage, storage + size).
  SaveFrame(int interval, u8* storage, u32 size) : mInterval(interval) {
    mStream.mStorage = storage;
    mStream.mLimit = storage + size;
  }

  int mInterval;
  WriteByteStream mStream;
};

// A frame being read.
struct LoadFrame {
  // A frame of that interval over [storage, storage + size); aheadOfFrame is
  // how many seconds the playback time lies after the frame's own time.
  LoadFrame(int interval, const u8* storage, u32 size, ReplayNonBlendables nonBlendables,
            f32 aheadOfFrame)
      : mInterval(interval), mReplayNonBlendables(nonBlendables),
        mNonBlendableAheadOfFrame(aheadOfFrame) {
    mStream.mStorage = storage;
    mStream.mLimit = storage + size;
  }

  int mInterval;
  ReadByteStream mStream;
  ReplayNonBlendables mReplayNonBlendables;
  f32 mNonBlendableAheadOfFrame;
};

// Whether a field list written once for both directions is reading a frame:
// for the few steps such a list takes in one direction only.
//   template <typename Frame> void Replay(Frame& frame) {
//     Replayable<1>(frame, mCount);
//     if constexpr (kReplayLoading<Frame>) Rebuild();
//   }
template <typename Frame>
inline constexpr bool kReplayLoading = std::is_same_v<Frame, LoadFrame>;

// ---- tags and codecs ------------------------------------------------------------------

// Base of every class that lists its fields in a member template
//   template <typename Frame> void Replay(Frame& frame);
// which Replayable calls instead of copying the object.  A template declared
// in the header and defined in the class's source file instantiates itself
// there for SaveFrame and LoadFrame.
struct NotReplayablePod {};

// A float stored as a fixed-point code: clamped to [Min, Max], offset by Min and
// scaled by 2^Bits, truncated, in as few bytes as the largest code needs, least
// significant byte first.  Wrap the field at the call:
//   Replayable<1>(frame, FloatCompressor<-128, 128, 6>(mPosition.x));
template <int Min, int Max, int Bits>
class FloatCompressor {
  static_assert(Min < Max, "the range must not be empty");
  static_assert(Bits >= 0 && Bits < 24, "a float carries no more fraction bits");

public:
  static constexpr u32 kMaxCode = u32(Max - Min) << Bits;
  static constexpr u32 kBytes = kMaxCode > 0xFFFFFFu ? 4 : kMaxCode > 0xFFFFu ? 3 : kMaxCode > 0xFFu ? 2 : 1;
  static constexpr f32 kScale = f32(1u << Bits);

  explicit FloatCompressor(f32& value) : mValue(value) {}

  // The code of a value; NaN is stored as the minimum.
  static u32 Compress(f32 value) {
    if (!(value >= f32(Min))) value = f32(Min);   // also catches NaN
    if (value > f32(Max)) value = f32(Max);
    return u32((value - f32(Min)) * kScale);
  }
  // The value a code stands for.
  static f32 Decompress(u32 code) { return f32(code) / kScale + f32(Min); }

  f32& mValue;
};

// ---- implementation helpers -----------------------------------------------------------

namespace ReplayDetail {

template <typename T>
struct IsFloatCompressor : std::false_type {};
template <int Min, int Max, int Bits>
struct IsFloatCompressor<FloatCompressor<Min, Max, Bits>> : std::true_type {};

// Whether a record of interval N goes into (or comes out of) a frame.
template <int N>
inline bool FrameTakes(int frameInterval) {
  static_assert(N >= 0 && N <= REPLAY_NUM_INTERVALS, "record intervals are 0 to 3");
  return N == REPLAY_INTERVAL_EVERY_FRAME || N == frameInterval;
}

// Unsigned words of `bytes` bytes, most significant first.
inline void PutBig(WriteByteStream& stream, u64 word, u32 bytes) {
  for (u32 i = bytes; i-- > 0;) stream.Put(u8(word >> (8 * i)));
}
inline u64 GetBig(ReadByteStream& stream, u32 bytes) {
  u64 word = 0;
  for (u32 i = 0; i < bytes; ++i) word = (word << 8) | stream.Get();
  return word;
}

template <typename T>
constexpr bool kPlainInteger = std::is_integral_v<T> && !std::is_same_v<T, bool> && sizeof(T) <= 4;

template <typename T>
void SaveValue(SaveFrame& frame, T& value);
template <typename T>
void LoadValue(LoadFrame& frame, T& value);

// One value in the frame's byte order, by its kind.
template <typename T>
void SaveValue(SaveFrame& frame, T& value) {
  WriteByteStream& s = frame.mStream;
  if constexpr (std::is_same_v<T, bool>) {
    s.Put(value ? 1 : 0);
  } else if constexpr (kPlainInteger<T>) {
    PutBig(s, u64(std::make_unsigned_t<T>(value)), sizeof(T));
  } else if constexpr (std::is_same_v<T, f32>) {
    u32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutBig(s, bits, 4);
  } else if constexpr (std::is_same_v<T, tzVector3>) {
    for (f32& e : value.e) SaveValue(frame, e);
  } else if constexpr (std::is_same_v<T, tzQuaternion>) {
    for (f32& e : value.e) SaveValue(frame, e);
  } else if constexpr (std::is_pointer_v<T>) {
    PutBig(s, u64(reinterpret_cast<uintptr_t>(value)), REPLAY_ADDRESS_BYTES);
  } else if constexpr (std::is_array_v<T>) {
    for (auto& element : value) SaveValue(frame, element);
  } else if constexpr (std::is_base_of_v<NotReplayablePod, T>) {
    value.Replay(frame);
  } else {
    static_assert(sizeof(T) == 0,
                  "no replay record for this type: use a 1-, 2- or 4-byte integer, bool, f32, "
                  "tzVector3, tzQuaternion, a pointer, an array, or a NotReplayablePod class");
  }
}

template <typename T>
void LoadValue(LoadFrame& frame, T& value) {
  ReadByteStream& s = frame.mStream;
  if constexpr (std::is_same_v<T, bool>) {
    value = s.Get() != 0;
  } else if constexpr (kPlainInteger<T>) {
    value = T(std::make_unsigned_t<T>(GetBig(s, sizeof(T))));
  } else if constexpr (std::is_same_v<T, f32>) {
    u32 bits = u32(GetBig(s, 4));
    std::memcpy(&value, &bits, sizeof bits);
  } else if constexpr (std::is_same_v<T, tzVector3>) {
    for (f32& e : value.e) LoadValue(frame, e);
  } else if constexpr (std::is_same_v<T, tzQuaternion>) {
    for (f32& e : value.e) LoadValue(frame, e);
  } else if constexpr (std::is_pointer_v<T>) {
    value = reinterpret_cast<T>(uintptr_t(GetBig(s, REPLAY_ADDRESS_BYTES)));
  } else if constexpr (std::is_array_v<T>) {
    for (auto& element : value) LoadValue(frame, element);
  } else if constexpr (std::is_base_of_v<NotReplayablePod, T>) {
    value.Replay(frame);
  } else {
    static_assert(sizeof(T) == 0,
                  "no replay record for this type: use a 1-, 2- or 4-byte integer, bool, f32, "
                  "tzVector3, tzQuaternion, a pointer, an array, or a NotReplayablePod class");
  }
}

}  // namespace ReplayDetail

// ---- Replayable -------------------------------------------------------------------------

// Call from a Replay member for each field, in a fixed order.  Interval 0 writes
// and reads the field in every frame; interval 1 or 3 only in frames of that
// interval.  A field skipped on reading keeps its value.
template <int N, typename T>
void Replayable(SaveFrame& frame, T& value) {
  if (ReplayDetail::FrameTakes<N>(frame.mInterval)) ReplayDetail::SaveValue(frame, value);
}
template <int N, typename T>
void Replayable(LoadFrame& frame, T& value) {
  if (ReplayDetail::FrameTakes<N>(frame.mInterval)) ReplayDetail::LoadValue(frame, value);
}

// A compressed float, as Replayable above.
template <int N, int Min, int Max, int Bits>
void Replayable(SaveFrame& frame, FloatCompressor<Min, Max, Bits> value) {
  using C = FloatCompressor<Min, Max, Bits>;
  if (!ReplayDetail::FrameTakes<N>(frame.mInterval)) return;
  u32 code = C::Compress(value.mValue);
  for (u32 i = 0; i < C::kBytes; ++i) frame.mStream.Put(u8(code >> (8 * i)));
}
template <int N, int Min, int Max, int Bits>
void Replayable(LoadFrame& frame, FloatCompressor<Min, Max, Bits> value) {
  using C = FloatCompressor<Min, Max, Bits>;
  if (!ReplayDetail::FrameTakes<N>(frame.mInterval)) return;
  u32 code = 0;
  for (u32 i = 0; i < C::kBytes; ++i) code |= u32(frame.mStream.Get()) << (8 * i);
  value.mValue = C::Decompress(code);
}

// ---- ReplayablePolymorphic ----------------------------------------------------------------

// A pointer to a node of a class family whose type decides its record (pose
// nodes).  Writes a presence byte, then, for a set pointer, the node's type
// byte (`GetType`) and the node's record.  The family supplies, next to its
// classes, the record by type in both directions:
//   template <int N> void Replayable(SaveFrame&, char type, Node*& node);
//   template <int N> void Replayable(LoadFrame&, char type, Node*& node);
// the load form making the node of that type and storing it in the pointer.
// Reading an absent node sets the pointer to null.
template <int N, typename Node>
void ReplayablePolymorphic(SaveFrame& frame, Node*& node) {
  if (!ReplayDetail::FrameTakes<N>(frame.mInterval)) return;
  frame.mStream.Put(node != nullptr ? 1 : 0);
  if (node == nullptr) return;
  char type = char(node->GetType());
  frame.mStream.Put(u8(type));
  Replayable<REPLAY_INTERVAL_EVERY_FRAME>(frame, type, node);
}
template <int N, typename Node>
void ReplayablePolymorphic(LoadFrame& frame, Node*& node) {
  if (!ReplayDetail::FrameTakes<N>(frame.mInterval)) return;
  if (frame.mStream.Get() == 0) {
    node = nullptr;
    return;
  }
  char type = char(frame.mStream.Get());
  Replayable<REPLAY_INTERVAL_EVERY_FRAME>(frame, type, node);
}
