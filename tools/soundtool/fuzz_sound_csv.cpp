// The sound project builder's reader of the sound CSV, and what it builds
// from a CSV it accepts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/soundtool/soundcsv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 16)) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  soundtool::SoundCsv csv;
  std::vector<std::string> errors, warnings;
  if (!soundtool::ParseSoundCsv(text, &csv, &errors)) return 0;
  // Keep the synthesis small: the content's sounds are short.
  for (soundtool::CsvSound& s : csv.sounds) s.synth.seconds = s.synth.seconds > 0.01 ? 0.01 : s.synth.seconds;
  for (std::uint32_t config : {soundtool::CONFIG_DEV, soundtool::CONFIG_RELEASE}) {
    soundtool::SoundSet set;
    if (!soundtool::BuildSoundSet(csv, config, &set, &errors, &warnings)) continue;
    if (set.sounds.size() > 64) continue;
    const soundtool::ProjectImages images = soundtool::WriteProject(set.groups, set.sounds);
    soundtool::CheckStackFit(set, images, &errors);
  }
  return 0;
}
