// The sound kit's song images (sdk/sonora/sonora.h): a header of eight
// big-endian words and twelve bytes an event, each event a sound of the
// song's group started at its tick.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soundtool {

constexpr std::uint32_t kSongHeaderBytes = 32;
constexpr std::uint32_t kSongEventBytes = 12;
constexpr std::uint32_t kSongNoLoop = 0xFFFFFFFFu;

struct SongEvent {
  std::uint32_t tick = 0;
  std::uint16_t sound = 0;      // a sound ID of the song's group
  std::uint8_t volume = 127;
  std::uint8_t pan = 64;
  std::uint16_t bend = 0x2000;  // no bend
  std::uint16_t length = 0;     // ticks until the key-off
};

struct Song {
  std::uint32_t number = 0;
  std::uint32_t ticksPerSecond = 100;   // at speed 0x100
  std::uint32_t loopTick = kSongNoLoop;
  std::uint32_t length = 0;             // in ticks
  std::vector<SongEvent> events;        // in tick order
};

// The image of the song, its declared size that of the whole.
std::string WriteSongImage(const Song& song);

}  // namespace soundtool
