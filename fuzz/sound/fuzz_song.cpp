// Fuzz target: the sound kit's song images.  The first byte is the mode, the
// rest the image, in a block of exactly its size (a read past it is caught).
// The image is played over the small valid project's group 1 (sounds 0 and
// 1): started plainly or as the end of a cross-fade from a playing song
// (bit 0), at double speed (bit 1), with a volume fade (bits 2 and 3) and a
// pause and continue (bit 4), for as many blocks as bits 5 to 7 say, then
// stopped.  A song the kit accepts must end within its image: every block it
// plays reads its events from there.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/sound/fuzz_sound_kit.h"
#include "sdk/ai/ai.h"
#include "sdk/sonora/sonora.h"

using namespace fuzzsoundkit;

namespace {

constexpr std::uint16_t kSongGroup = 1;

// A valid song of the group to cross-fade from.
const std::string& FromSong() {
  static std::string song;
  if (song.empty()) {
    song = "SSNG";
    for (std::uint32_t v : {1u, 9u, 100u, 1u, 0u, 40u, 44u}) U32(song, v);
    for (std::uint8_t b : {0, 0, 0, 0, 0, 1, 127, 64, 0x20, 0, 0, 30}) song.push_back(static_cast<char>(b));
  }
  return song;
}

void Play(std::uint32_t blocks) {
  for (std::uint32_t b = 0; b < blocks; ++b) {
    AIHostRunBlocks(1);
    sndService();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  Start();
  static bool pushed = false;
  if (!pushed) {
    static const Project project = MakeProject();
    sndStackSetCurrent(SND_STACK_ID_PRIMARY);
    if (!sndPushGroup(project.proj.data(), kSongGroup, project.samp.data(), project.sdir.data(), project.pool.data()))
      std::abort();
    pushed = true;
  }
  const std::uint8_t mode = data[0];
  const std::size_t bytes = size - 1;
  auto* image = static_cast<std::uint8_t*>(std::malloc(bytes == 0 ? 1 : bytes));
  if (image == nullptr) std::abort();
  std::memcpy(image, data + 1, bytes);
  // The song number the image holds, so that an image reaches past that test.
  const std::uint16_t number =
      bytes >= 12 ? static_cast<std::uint16_t>(image[10] << 8 | image[11]) : static_cast<std::uint16_t>(mode);

  std::uint32_t seq = SND_ID_ERROR;
  std::uint32_t from = SND_ID_ERROR;
  if ((mode & 1) != 0) {
    const std::string& fromSong = FromSong();
    from = sndSeqPlayEx(kSongGroup, 9, fromSong.data(), static_cast<std::uint32_t>(fromSong.size()), nullptr, 0);
    Play(2);
    SND_CROSSFADE cf{};
    cf.seqId1 = from;
    cf.time1 = 20;
    cf.arr2 = image;
    cf.size2 = static_cast<std::uint32_t>(bytes);
    cf.group2 = kSongGroup;
    cf.songID2 = number;
    cf.vol2 = 100;
    cf.speed2 = (mode & 2) != 0 ? 0x200 : 0x100;
    cf.time2 = 20;
    sndSeqCrossFade(&cf, &seq);
  } else {
    seq = sndSeqPlayEx(kSongGroup, number, image, static_cast<std::uint32_t>(bytes), nullptr, 0);
    if ((mode & 2) != 0) sndSeqSpeed(seq, 0x200);
  }
  if (((mode >> 2) & 3) != 0) sndSeqVolume(static_cast<std::uint8_t>(40 * ((mode >> 2) & 3)), 30, seq, SND_SEQVOL_CONTINUE);
  Play(2);
  if ((mode & 0x10) != 0) {
    sndSeqPause(seq);
    Play(1);
    sndSeqContinue(seq);
  }
  Play(4u + 8u * (mode >> 5));
  sndSeqStop(seq);
  sndSeqStop(from);
  if (sndSeqGetValid(seq)) std::abort();   // stopped songs are gone
  sndSilence();
  std::free(image);
  return 0;
}
