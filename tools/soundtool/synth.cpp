/*
 * Renders a SynthSpec into 16-bit samples. The sample count is settled first, since the looped
 * tone's frequency and the sweep's slope depend on it. One loop then makes each raw wave value,
 * scales it by level and envelope, and clamps it.
 */
#include "tools/soundtool/synth.h"

#include <cmath>

namespace soundtool {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kAttackSeconds = 0.005;
constexpr double kReleaseShare = 0.3;

double Envelope(std::size_t i, std::size_t n, std::uint32_t rate) {
  const double t = double(i) / rate;
  double e = t < kAttackSeconds ? t / kAttackSeconds : 1.0;
  const double release = n * kReleaseShare;
  // Is 1, not 0, at the last sample: with n = 8000 the release covers 2400 samples and ends at
  // 1/2400.
  const double fromEnd = double(n - i);
  if (fromEnd < release) e *= fromEnd / release;
  return e;
}

std::int16_t ToSample(double v) {
  double s = std::round(v * 32767.0);
  // A level above 1 clips here instead of overflowing the cast.
  if (s > 32767.0) s = 32767.0;
  if (s < -32768.0) s = -32768.0;
  return static_cast<std::int16_t>(s);
}

}  // namespace

bool ParseSynthKind(const std::string& word, SynthKind* kind) {
  if (word == "tone") *kind = SYNTH_TONE;
  else if (word == "noise") *kind = SYNTH_NOISE;
  else if (word == "sweep") *kind = SYNTH_SWEEP;
  else return false;
  return true;
}

std::vector<std::int16_t> Synthesize(const SynthSpec& spec) {
  std::size_t n = static_cast<std::size_t>(std::llround(spec.seconds * spec.rate));
  if (n < 14) n = 14;
  std::vector<std::int16_t> out(n);
  double frequency = spec.f1;
  if (spec.kind == SYNTH_TONE && spec.loop) {
    // A whole number of periods in the sample.
    double periods = std::round(spec.f1 * double(n) / spec.rate);
    if (periods < 1.0) periods = 1.0;
    // At 32000 Hz, 441 Hz over 8000 samples is 110.25 periods; rounded to 110, it plays at 440 Hz.
    frequency = periods * spec.rate / double(n);
  }
  std::uint32_t state = spec.seed != 0 ? spec.seed : 1u;
  double phase = 0.0, low = 0.0;
  // A cutoff of 0 gives alpha 1, so low equals white, unfiltered.
  const double alpha = spec.f1 > 0.0 ? 1.0 - std::exp(-2.0 * kPi * spec.f1 / spec.rate) : 1.0;
  for (std::size_t i = 0; i < n; ++i) {
    double v = 0.0;
    switch (spec.kind) {
      case SYNTH_TONE:
        v = std::sin(2.0 * kPi * frequency * double(i) / spec.rate);
        break;
      case SYNTH_NOISE: {
        state = state * 1664525u + 1013904223u;
        const double white = (double(state >> 8) / double(1u << 24)) * 2.0 - 1.0;
        low += alpha * (white - low);
        v = low;
        break;
      }
      case SYNTH_SWEEP: {
        const double f = spec.f1 + (spec.f2 - spec.f1) * double(i) / double(n);
        v = std::sin(phase);
        // Accumulating phase keeps the wave continuous while f changes.
        phase += 2.0 * kPi * f / spec.rate;
        break;
      }
    }
    const double e = spec.loop ? 1.0 : Envelope(i, n, spec.rate);
    out[i] = ToSample(v * spec.level * e);
  }
  return out;
}

}  // namespace soundtool
