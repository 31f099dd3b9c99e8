// Padded chunk leaves and text payloads.
#include "tools/sanim/sanimwriter.h"

namespace tools::sanim {

void PutText(std::vector<uint8_t>& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

void ChunkBuilder::Leaf(uint32_t id, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> padded(payload);
  // Rounds the size up to the next multiple of 4: 5 bytes become 8, 8 stay 8, and an empty payload
  // stays empty.
  padded.resize((payload.size() + 3) & ~size_t(3), 0);
  m_Writer.Leaf(id, padded);
}

}  // namespace tools::sanim
