// Synthetic samples for the default disc's sounds: tones, noise and sweeps,
// 16-bit at a given rate.  A looping sample holds a whole number of periods
// (tones) and no envelope, so that it loops without a click; a one-shot
// fades in over 5 ms and out over its last 30 %.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soundtool {

enum SynthKind { SYNTH_TONE, SYNTH_NOISE, SYNTH_SWEEP };

struct SynthSpec {
  SynthKind kind = SYNTH_TONE;
  double f1 = 440.0;      // tone and sweep start (Hz); noise: low-pass cutoff, 0 for none
  double f2 = 440.0;      // sweep end (Hz)
  double seconds = 0.25;
  double level = 0.5;     // of full scale
  bool loop = false;
  std::uint32_t seed = 1; // noise
  std::uint32_t rate = 32000;
};

bool ParseSynthKind(const std::string& word, SynthKind* kind);
std::vector<std::int16_t> Synthesize(const SynthSpec& spec);

}  // namespace soundtool
