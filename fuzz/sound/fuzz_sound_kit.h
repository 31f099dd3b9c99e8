// Shared by the sound kit's fuzz targets: a small valid sound project,
// written here from the format (groups 1, sounds 0 and 1, the second
// looping, and 2, sound 2; a sample of 112 samples each), and the kit
// started once over the manual output.
#pragma once

#include <cstdint>
#include <string>

#include "sdk/ai/ai.h"
#include "sdk/ar/ar.h"
#include "sdk/sonora/sonora.h"

namespace fuzzsoundkit {

constexpr std::uint32_t kPrimaryBytes = 0x200000u;

// A small valid project, written here from the format: groups 1 (sounds 0
// and 1, the second looping) and 2 (sound 2), a sample of 112 samples each.
struct Project {
  std::string proj, pool, sdir, samp;
};

inline void U32(std::string& s, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>(v >> shift));
}
inline void U16(std::string& s, std::uint16_t v) {
  s.push_back(static_cast<char>(v >> 8));
  s.push_back(static_cast<char>(v));
}
inline void Header(std::string& s, const char* magic, std::uint32_t count, std::uint32_t size) {
  s.append(magic, 4);
  U32(s, 1);
  U32(s, count);
  U32(s, size);
}

inline Project MakeProject() {
  Project p;
  Header(p.proj, "SPRJ", 2, 56);
  for (std::uint32_t g = 0; g < 2; ++g) {
    U16(p.proj, static_cast<std::uint16_t>(g + 1));
    U16(p.proj, 0);
    U32(p.proj, g == 0 ? 2 : 1);
    U32(p.proj, g == 0 ? 48 : 52);
    U32(p.proj, 0);
  }
  for (std::uint16_t id : {0, 1, 2, 0}) U16(p.proj, id);
  Header(p.pool, "SPOL", 3, 64);
  for (std::uint16_t i = 0; i < 3; ++i) {
    U16(p.pool, i);
    U16(p.pool, i);
    for (std::uint8_t b : {64, 127, 64, 0, 2, 2}) p.pool.push_back(static_cast<char>(b));
    U16(p.pool, 0);
    U32(p.pool, 0);
  }
  Header(p.samp, "SSMP", 0, 32 + 3 * 64);
  p.samp.append(16, '\0');
  for (int i = 0; i < 3 * 64; ++i) p.samp.push_back(static_cast<char>(i % 8 == 0 ? 0x13 : i * 37));
  Header(p.sdir, "SDIR", 3, 32 + 3 * 80);
  U32(p.sdir, static_cast<std::uint32_t>(p.samp.size()));
  p.sdir.append(12, '\0');
  for (std::uint16_t i = 0; i < 3; ++i) {
    const std::size_t start = p.sdir.size();
    U16(p.sdir, i);
    U16(p.sdir, 0);
    for (std::uint32_t v : {32u + 64u * i, 64u, 112u, 32000u, 0u, i == 1 ? 112u : 0u, 0u}) U32(p.sdir, v);
    U16(p.sdir, 2048);   // the first predictor pair's c1, the rest 0
    p.sdir.append(80 - (p.sdir.size() - start), '\0');
  }
  return p;
}

inline void Start() {
  static bool started = false;
  if (started) return;
  started = true;
  static std::uint32_t record[2];
  AIHostSetOutput(AI_HOST_OUTPUT_MANUAL, nullptr);
  ARInit(record, 2);
  ARQInit();
  ARAlloc(kPrimaryBytes);
  sndInit(64, 0, 64, 1, 0, kPrimaryBytes);
}

}  // namespace fuzzsoundkit
