// Padded chunk leaves, the lower-case name hash, text payloads and file output.
#include <filesystem>
#include <fstream>

#include "tools/sanim/sanimwriter.h"

namespace tools::sanim {

namespace {

constexpr uint32_t kHashSeed = 0xFFFFFFFFu;
constexpr uint32_t kHashMultiplier = 33u;

}  // namespace

uint32_t LowerNameHash(const std::string& text) {
  uint32_t h = kHashSeed;
  for (unsigned char c : text) h = h * kHashMultiplier + ((c >= 'A' && c <= 'Z') ? (c | 0x20) : c);
  return h;
}

void PutText(std::vector<uint8_t>& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

void ChunkBuilder::Leaf(uint32_t id, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> padded(payload);
  padded.resize((payload.size() + 3) & ~size_t(3), 0);
  m_Writer.Leaf(id, padded);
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
