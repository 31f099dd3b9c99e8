// Bounds checks the skeleton, retarget and animation readers make on every
// child they step to, so a damaged file is refused instead of read past.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glchunk.h"

// ---- constants -------------------------------------------------------------------

// Highest alignment exponent a payload may ask for (A = 1 << 31).
constexpr u32 SANIM_MAX_ALIGN_EXPONENT = 31;
// Size of one big-endian word in the payloads.
constexpr u32 SANIM_WORD_BYTES = 4;
// Headers sit on 4-byte boundaries: the writers keep every size a multiple
// of 4, and a header elsewhere could not be used as a tzChunk.
constexpr uintptr_t SANIM_CHUNK_ADDRESS_MASK = 3;

// ---- checks ----------------------------------------------------------------------

// True when the chunk at `chunk` is 4-aligned and has its header, its
// alignment gap and its payload inside [chunk, end).  Call before any other
// use of the chunk.
inline bool sanimChunkFits(const tzChunk* chunk, const u8* end) {
  if ((reinterpret_cast<uintptr_t>(chunk) & SANIM_CHUNK_ADDRESS_MASK) != 0) return false;
  const u8* start = reinterpret_cast<const u8*>(chunk);
  if (start > end || static_cast<u64>(end - start) < TZ_CHUNK_HEADER_BYTES) return false;
  if (chunk->GetSize() > static_cast<u64>(end - start) - TZ_CHUNK_HEADER_BYTES) return false;
  if (chunk->GetAlignExponent() > SANIM_MAX_ALIGN_EXPONENT) return false;
  return chunk->GetData() <= chunk->GetEnd();
}

// Takes `count` children of `container` by position into out[]; false when
// the container ends before them or one of them does not fit.
inline bool sanimTakeChildren(const tzChunk* container, tzChunk** out, u32 count) {
  const u8* end = container->GetEnd();
  tzChunk* child = container->GetFirstChild();
  for (u32 k = 0; k < count; ++k) {
    if (!sanimChunkFits(child, end)) return false;
    out[k] = child;
    child = child->GetNext();
  }
  return true;
}

// True when the payload holds a zero-terminated text.
inline bool sanimHoldsText(const tzChunk* chunk) {
  const u8* p = chunk->GetData();
  for (u32 i = 0; i < chunk->GetDataSize(); ++i) {
    if (p[i] == 0) return true;
  }
  return false;
}

// True when the payload holds at least `count` records of `bytes` each.
inline bool sanimPayloadHolds(const tzChunk* chunk, u64 count, u64 bytes) {
  return static_cast<u64>(chunk->GetDataSize()) >= count * bytes;
}
