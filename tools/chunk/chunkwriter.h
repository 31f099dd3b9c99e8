// md_chunkwriter: writes trees of chunks, the container format of the
// engine's binary assets, and the big-endian values inside them.
//
// The format, on its own terms: every chunk starts with an 8-byte header,
// identifier (u32) and size (u32), both big-endian.  Bit 31 of the
// identifier marks a container, whose payload is its children; bits 24 to 30
// ask for the payload to start on a multiple of 2^n bytes; the size counts
// every byte after the header up to the next chunk, the alignment gap
// included.  Alignment is reckoned from the start of the file, which the game
// loads on a 32-byte boundary, so the writer refuses exponents above 5.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools::chunk {

// ---- constants ------------------------------------------------------------------------

inline constexpr std::uint32_t CHUNK_HEADER_BYTES = 8;
inline constexpr std::uint32_t CHUNK_CONTAINER_BIT = 0x80000000u;
inline constexpr std::uint32_t CHUNK_MAX_ALIGN_EXPONENT = 5;

// ---- values ---------------------------------------------------------------------------------

void PutU8(std::vector<std::uint8_t>& out, std::uint8_t value);
void PutU16(std::vector<std::uint8_t>& out, std::uint16_t value);
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value);
void PutS32(std::vector<std::uint8_t>& out, std::int32_t value);
void PutF32(std::vector<std::uint8_t>& out, float value);
// Overwrites the four bytes at `at` with value, big-endian.
void SetU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value);

// ---- trees -----------------------------------------------------------------------------------

// Builds one file's bytes.  Containers are opened and closed around their
// children; sizes are filled in when a container closes.
class ChunkWriter {
public:
  // Starts a container (the identifier gets the container bit).
  void Open(std::uint32_t id);
  // Ends the innermost open container.  False (with an error) when none is open.
  bool Close();
  // Writes a leaf with the payload; the identifier's alignment exponent
  // (bits 24 to 30) places the payload.  False (with an error) for an
  // exponent above CHUNK_MAX_ALIGN_EXPONENT or a container identifier.
  bool Leaf(std::uint32_t id, const std::vector<std::uint8_t>& payload);

  // The bytes so far; complete when no container is open.
  const std::vector<std::uint8_t>& Bytes() const { return m_Bytes; }
  bool Complete() const { return m_Open.empty(); }
  // What went wrong, one line per fault.
  const std::vector<std::string>& Errors() const { return m_Errors; }

private:
  std::vector<std::uint8_t> m_Bytes;
  std::vector<std::size_t> m_Open;   // header offsets of the open containers
  std::vector<std::string> m_Errors;
};

}  // namespace tools::chunk
