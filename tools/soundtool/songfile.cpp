// The sound kit's song images.
#include "tools/soundtool/songfile.h"

#include "tools/soundtool/bytes.h"

namespace soundtool {

std::string WriteSongImage(const Song& song) {
  std::string out = "SSNG";
  PutU32(out, 1);
  PutU32(out, song.number);
  PutU32(out, song.ticksPerSecond);
  PutU32(out, static_cast<std::uint32_t>(song.events.size()));
  PutU32(out, song.loopTick);
  PutU32(out, song.length);
  // The whole image's size, header included: ten events give 32 + 120 = 152.
  PutU32(out, kSongHeaderBytes + kSongEventBytes * static_cast<std::uint32_t>(song.events.size()));
  // The fields must add up to kSongEventBytes, 4 + 2 + 1 + 1 + 2 + 2 = 12, or the declared size no
  // longer matches the bytes.
  for (const SongEvent& e : song.events) {
    PutU32(out, e.tick);
    PutU16(out, e.sound);
    out.push_back(static_cast<char>(e.volume));
    out.push_back(static_cast<char>(e.pan));
    PutU16(out, e.bend);
    PutU16(out, e.length);
  }
  return out;
}

}  // namespace soundtool
