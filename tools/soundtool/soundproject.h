// The sound project's four files as the kit reads them (big-endian): the
// project (groups and their sounds), the pool (each sound's sample and
// settings), the sample directory (each sample's place, size, rate, loop and
// ADPCM parameters) and the sample file.  Each sound gets a sample of its own,
// with the sound's ID.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/soundtool/synth.h"

namespace soundtool {

// Audio memory that samples take on a stack: each rounded up to 32 bytes.
constexpr std::uint32_t kStackAlignment = 32u;

struct ProjectSound {
  std::string name;
  std::uint16_t id = 0;
  std::uint8_t priority = 64, volume = 127, pan = 64, volGroup = 0, bendUp = 2, bendDown = 2;
  SynthSpec synth;
};

struct ProjectGroup {
  std::string name;
  std::uint16_t id = 0;
  std::vector<std::uint16_t> sounds;   // IDs
};

struct ProjectImages {
  std::string proj, pool, sdir, samp;
  std::map<std::uint16_t, std::uint32_t> groupBytes;   // audio memory each group takes
};

// sounds must have distinct IDs; groups name sounds of the list.
ProjectImages WriteProject(const std::vector<ProjectGroup>& groups, const std::vector<ProjectSound>& sounds);

}  // namespace soundtool
