// The sound kit's reader of the sound project: the first byte picks which of
// the four files the rest replaces in a small valid project; a file the check
// accepts is pushed group by group, decoded a little and popped again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/sound/fuzz_sound_kit.h"
#include "sdk/ai/ai.h"
#include "sdk/ar/ar.h"
#include "sdk/sonora/sonora.h"

using namespace fuzzsoundkit;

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
