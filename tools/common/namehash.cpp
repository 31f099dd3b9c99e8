// The tools' name hashes.
#include "tools/common/namehash.h"

namespace tools {

namespace {

constexpr std::uint32_t kHashSeed = 0xFFFFFFFFu;
constexpr std::uint32_t kHashMultiplier = 33u;

// For these letters, setting bit 0x20 gives the lower case: 'A' 0x41 becomes 0x61.
constexpr unsigned char Lowered(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c | 0x20) : c; }

}  // namespace

// The arithmetic wraps modulo 2^32: "A" gives 0xFFFFFFFF * 33 + 65, which is -33 + 65 = 32.
std::uint32_t NameHash(std::string_view name) {
  std::uint32_t h = kHashSeed;
  for (char c : name) h = h * kHashMultiplier + static_cast<unsigned char>(c);
  return h;
}

std::uint32_t LowerNameHash(std::string_view name) {
  std::uint32_t h = kHashSeed;
  for (char c : name) h = h * kHashMultiplier + Lowered(static_cast<unsigned char>(c));
  return h;
}

}  // namespace tools
