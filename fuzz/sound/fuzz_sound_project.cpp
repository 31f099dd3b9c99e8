// The sound kit's reader of the sound project: the first byte picks which of
// the four files the rest replaces in a small valid project; a file the check
// accepts is pushed group by group, decoded a little and popped again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sdk/ar/ar.h"
#include "sdk/ai/ai.h"
#include "sdk/sonora/sonora.h"

namespace {

constexpr std::uint32_t kPrimaryBytes = 0x200000u;

// A small valid project, written here from the format: groups 1 (sounds 0
// and 1, the second looping) and 2 (sound 2), a sample of 112 samples each.
struct Project {
  std::string proj, pool, sdir, samp;
};

void U32(std::string& s, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>(v >> shift));
}
void U16(std::string& s, std::uint16_t v) {
  s.push_back(static_cast<char>(v >> 8));
  s.push_back(static_cast<char>(v));
}
void Header(std::string& s, const char* magic, std::uint32_t count, std::uint32_t size) {
  s.append(magic, 4);
  U32(s, 1);
  U32(s, count);
  U32(s, size);
}

Project MakeProject() {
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

void Start() {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  Start();
  static const Project valid = MakeProject();
  std::string files[4] = {valid.proj, valid.pool, valid.sdir, valid.samp};
  std::string& replaced = files[data[0] % 4];
  replaced.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  if (!sndCheckProjectFile(replaced.data(), static_cast<std::uint32_t>(replaced.size()))) return 0;
  sndStackSetCurrent(SND_STACK_ID_PRIMARY);
  // Group IDs from the project as it stands, when it is one.
  std::vector<std::uint16_t> ids;
  const std::string& proj = files[0];
  if (proj.size() >= 16 && proj.compare(0, 4, "SPRJ") == 0) {
    const std::uint32_t count = static_cast<std::uint8_t>(proj[11]) | static_cast<std::uint8_t>(proj[10]) << 8;
    for (std::uint32_t g = 0; g < count && 16 + 16 * g + 2 <= proj.size() && g < 16; ++g)
      ids.push_back(static_cast<std::uint16_t>(static_cast<std::uint8_t>(proj[16 + 16 * g]) << 8 |
                                               static_cast<std::uint8_t>(proj[17 + 16 * g])));
  }
  int pushed = 0;
  for (std::uint16_t id : ids) {
    if (!sndPushGroup(files[0].data(), id, files[3].data(), files[2].data(), files[1].data())) continue;
    ++pushed;
    std::int16_t out[64];
    for (std::uint16_t fid = 0; fid < 4; ++fid) sndDecodeSound(fid, 64, out);
    sndFXStart(0, 127, 64);
    AIHostRunBlocks(1);
  }
  for (int i = 0; i < pushed; ++i) sndPopGroup();
  sndSilence();
  return 0;
}
