// Chunk trees and big-endian values.
#include "tools/chunk/chunkwriter.h"

#include <cstring>

namespace tools::chunk {

namespace {

// Serialises a tree of chunks into one growing byte buffer, each chunk an id and a size in
// big-endian order followed by its contents. Open writes a header with size zero and stacks its
// offset; Leaf calls and nested containers append after it, and Close patches the size of the
// innermost open one. Failures return false and add a message to the writer's error list.
constexpr std::uint32_t kAlignShift = 24;
constexpr std::uint32_t kAlignMask = 0x7Fu;

}  // namespace

void PutU8(std::vector<std::uint8_t>& out, std::uint8_t value) { out.push_back(value); }

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 24));
  out.push_back(static_cast<std::uint8_t>(value >> 16));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

void PutS32(std::vector<std::uint8_t>& out, std::int32_t value) { PutU32(out, static_cast<std::uint32_t>(value)); }

// The bit pattern is copied unchanged, so 1.0f is written as 3F 80 00 00.
void PutF32(std::vector<std::uint8_t>& out, float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  PutU32(out, bits);
}

// Overwrites four bytes in place without growing the buffer, so at + 3 must already lie inside it.
void SetU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  out[at] = static_cast<std::uint8_t>(value >> 24);
  out[at + 1] = static_cast<std::uint8_t>(value >> 16);
  out[at + 2] = static_cast<std::uint8_t>(value >> 8);
  out[at + 3] = static_cast<std::uint8_t>(value);
}

void ChunkWriter::Open(std::uint32_t id) {
  // An offset stays valid when the vector reallocates, which a pointer to the header would not.
  m_Open.push_back(m_Bytes.size());
  PutU32(m_Bytes, id | CHUNK_CONTAINER_BIT);
  PutU32(m_Bytes, 0);
}

bool ChunkWriter::Close() {
  if (m_Open.empty()) {
    m_Errors.push_back("a container was closed that was never opened");
    return false;
  }
  const std::size_t header = m_Open.back();
  m_Open.pop_back();
  const std::size_t size = m_Bytes.size() - header - CHUNK_HEADER_BYTES;
  if (size > 0xFFFFFFFFu) {
    m_Errors.push_back("a container holds more than 4 GiB");
    return false;
  }
  SetU32(m_Bytes, header + 4, static_cast<std::uint32_t>(size));
  return true;
}

// All checks come before the first write, so a rejected leaf leaves the buffer unchanged.
bool ChunkWriter::Leaf(std::uint32_t id, const std::vector<std::uint8_t>& payload) {
  if ((id & CHUNK_CONTAINER_BIT) != 0) {
    m_Errors.push_back("a leaf cannot carry the container bit");
    return false;
  }
  const std::uint32_t exponent = (id >> kAlignShift) & kAlignMask;
  if (exponent > CHUNK_MAX_ALIGN_EXPONENT) {
    m_Errors.push_back("alignment exponent " + std::to_string(exponent) + " is beyond the file's 32-byte alignment");
    return false;
  }
  const std::size_t header = m_Bytes.size();
  std::size_t data = header + CHUNK_HEADER_BYTES;
  if (exponent != 0) {
    const std::size_t a = std::size_t(1) << exponent;
    // Rounds header + 8 up to a multiple of a, counted from the buffer's start. With header 20 and
    // exponent 5, (20 + 32 + 7) & ~31 gives 32, leaving 4 padding bytes after the header.
    data = (header + a + 7) & ~(a - 1);
  }
  // The stored size includes the padding: in that example, 4 plus the payload's length.
  const std::size_t size = data - header - CHUNK_HEADER_BYTES + payload.size();
  if (size > 0xFFFFFFFFu) {
    m_Errors.push_back("a chunk holds more than 4 GiB");
    return false;
  }
  PutU32(m_Bytes, id);
  PutU32(m_Bytes, static_cast<std::uint32_t>(size));
  m_Bytes.resize(data, 0);
  m_Bytes.insert(m_Bytes.end(), payload.begin(), payload.end());
  return true;
}

}  // namespace tools::chunk
