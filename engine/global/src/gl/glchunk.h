// Chunk files: the 8-byte header of every binary asset chunk, how a reader
// walks a tree of them in a loaded buffer, and the check that a whole tree
// lies inside its file before anyone patches offsets from it.
//
// Headers and payload words are big-endian as the file holds them; nothing
// here swaps the buffer in place, so a tree can be walked any number of
// times.  Headers may sit at any byte address (sizes need not be multiples of
// four), so every word is read bytewise (tzReadBigU32 and its kin).
#pragma once

#include <cstdint>

#include "engine/global/src/core/endian.h"
#include "engine/global/src/core/types.h"

// ---- constants ---------------------------------------------------------------------------

constexpr u32 TZ_CHUNK_HEADER_BYTES = 8;
constexpr u32 TZ_CHUNK_CONTAINER_BIT = 0x80000000u;
// The identifier with the alignment exponent cleared and the container bit kept.
constexpr u32 TZ_CHUNK_TYPE_MASK = 0x80FFFFFFu;
constexpr u32 TZ_CHUNK_ALIGN_SHIFT = 24;
constexpr u32 TZ_CHUNK_ALIGN_MASK = 0x7Fu;
// Alignment exponents in use run from 1 to this.
constexpr u32 TZ_CHUNK_MAX_ALIGN_EXPONENT = 31;
// Deepest container nesting that tzChunkCheckTree accepts; the deepest tree in
// use (a world file holding physics containers) is four levels.
constexpr u32 TZ_CHUNK_MAX_DEPTH = 32;

// ---- the header --------------------------------------------------------------------------

// A chunk header inside a loaded buffer.  Only ever used through a pointer
// into that buffer: the payload and sibling addresses are computed from the
// header's own address.  Packed, because a sibling follows its predecessor's
// last byte wherever that is (a 6-byte record run leaves the next header on a
// 2-byte boundary).
struct __attribute__((packed)) tzChunk {
  u32 m_ID;     // as stored: big-endian
  u32 m_Size;   // as stored: big-endian; bytes after the header up to the next sibling

  // The identifier and size in host order.
  u32 GetID() const { return tzReadBigU32(&m_ID); }
  u32 GetSize() const { return tzReadBigU32(&m_Size); }

  // The kind to compare against: alignment exponent cleared, container bit kept.
  u32 GetType() const { return GetID() & TZ_CHUNK_TYPE_MASK; }
  // True when the chunk's payload is a run of child chunks.
  bool IsContainer() const { return (GetID() & TZ_CHUNK_CONTAINER_BIT) != 0; }
  // The payload's alignment exponent n (A = 1 << n); 0 when none was asked for.
  u32 GetAlignExponent() const { return (GetID() >> TZ_CHUNK_ALIGN_SHIFT) & TZ_CHUNK_ALIGN_MASK; }

  // The payload: right after the header, or the header's end rounded up to
  // the alignment; the gap counts in m_Size.
  u8* GetData() const {
    const uintptr_t self = reinterpret_cast<uintptr_t>(this);
    u32 n = GetAlignExponent();
    if (n == 0) return reinterpret_cast<u8*>(self + TZ_CHUNK_HEADER_BYTES);
    // Exponents above 31 have no meaning and tzChunkCheckTree refuses them;
    // the clamp only keeps an unchecked header from shifting out of range.
    if (n > TZ_CHUNK_MAX_ALIGN_EXPONENT) n = TZ_CHUNK_MAX_ALIGN_EXPONENT;
    const uintptr_t a = uintptr_t(1) << n;
    return reinterpret_cast<u8*>((self + a + 7) & ~(a - 1));
  }
  // Payload bytes: end minus payload.  Only meaningful for a chunk that
  // tzChunkCheckTree accepted (its gap fits its size).
  u32 GetDataSize() const { return static_cast<u32>(GetEnd() - GetData()); }
  // Where a container's first child starts (its own alignment does not move it).
  tzChunk* GetFirstChild() const {
    return reinterpret_cast<tzChunk*>(reinterpret_cast<uintptr_t>(this) + TZ_CHUNK_HEADER_BYTES);
  }
  // The first byte past the chunk.
  u8* GetEnd() const {
    return reinterpret_cast<u8*>(reinterpret_cast<uintptr_t>(this) + TZ_CHUNK_HEADER_BYTES + GetSize());
  }
  // The next sibling's header (equal to GetEnd()); a run ends at its enclosing end.
  tzChunk* GetNext() const { return reinterpret_cast<tzChunk*>(GetEnd()); }
};

static_assert(sizeof(tzChunk) == TZ_CHUNK_HEADER_BYTES && alignof(tzChunk) == 1,
              "the header is two 32-bit words at any address");

// ---- checking a tree ---------------------------------------------------------------------

// Call on a whole loaded file before walking it: the file is a run of
// top-level chunks filling [data, data + size) exactly.  Every header must fit
// its enclosing range, every chunk must end within it, every leaf's alignment
// gap must fit its size (and its exponent be at most 31), and at most
// TZ_CHUNK_MAX_DEPTH containers may nest.
// False, with a report naming the file and the offending chunk's offset, when
// any of this fails; nothing is written.
bool tzChunkCheckTree(const void* data, u32 size, const char* name);

// The same for the children of one container that is already known to lie
// inside its file (checks their headers, ends and gaps, recursively).
bool tzChunkCheckChildren(const tzChunk* container, const void* fileStart, const char* name);
