// Chunk trees, big-endian payload values, name hashes and file output.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tools/sanim/sanimwriter.h"

namespace tools::sanim {

namespace {

constexpr uint32_t kHashSeed = 0xFFFFFFFFu;
constexpr uint32_t kHashMultiplier = 33u;
constexpr size_t kHeaderBytes = 8;

void SetU32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  out[at] = static_cast<uint8_t>(value >> 24);
  out[at + 1] = static_cast<uint8_t>(value >> 16);
  out[at + 2] = static_cast<uint8_t>(value >> 8);
  out[at + 3] = static_cast<uint8_t>(value);
}

}  // namespace

uint32_t NameHash(const std::string& text) {
  uint32_t h = kHashSeed;
  for (unsigned char c : text) h = h * kHashMultiplier + c;
  return h;
}

uint32_t LowerNameHash(const std::string& text) {
  uint32_t h = kHashSeed;
  for (unsigned char c : text) h = h * kHashMultiplier + ((c >= 'A' && c <= 'Z') ? (c | 0x20) : c);
  return h;
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value >> 24));
  out.push_back(static_cast<uint8_t>(value >> 16));
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

void PutU16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

void PutF32(std::vector<uint8_t>& out, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  PutU32(out, bits);
}

void PutText(std::vector<uint8_t>& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

void ChunkBuilder::Open(uint32_t id) {
  m_Open.push_back(m_Bytes.size());
  PutU32(m_Bytes, id);
  PutU32(m_Bytes, 0);
}

void ChunkBuilder::Close() {
  const size_t at = m_Open.back();
  m_Open.pop_back();
  SetU32(m_Bytes, at + 4, static_cast<uint32_t>(m_Bytes.size() - at - kHeaderBytes));
}

void ChunkBuilder::Leaf(uint32_t id, const std::vector<uint8_t>& payload) {
  const size_t padded = (payload.size() + 3) & ~size_t(3);
  PutU32(m_Bytes, id);
  PutU32(m_Bytes, static_cast<uint32_t>(padded));
  m_Bytes.insert(m_Bytes.end(), payload.begin(), payload.end());
  m_Bytes.resize(m_Bytes.size() + (padded - payload.size()), 0);
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::vector<std::string>* errors) {
  std::error_code ec;
  const std::filesystem::path target(path);
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  std::ofstream file(target, std::ios::binary | std::ios::trunc);
  if (!file) {
    errors->push_back("cannot create " + path);
    return;
  }
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!file.good()) errors->push_back("cannot write " + path);
}

}  // namespace tools::sanim
