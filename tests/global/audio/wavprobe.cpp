// md_wav_probe: what a program's --audio-out WAV holds, for the scripts that
// run the programs.  It reads a 16-bit PCM WAV and checks, in windows of
// --window seconds (default 0.25), that
//   --sound-from S [--sound-to E]   every window from S to E (or the end) is
//                                   heard: its RMS, over both channels, is at
//                                   least --min-rms (default 100);
//   --quiet-to S                    every window before S is below it;
//   --onset-between A B             the first sample of either channel whose
//                                   size reaches --onset-level (default 100)
//                                   lies between A and B seconds;
//   --tone HZ --tone-from S         the window from S holds a tone of HZ: at
//                                   least --tone-share (default 0.5) of its
//                                   power, over the channels' sum, lies at HZ.
// Exit 0 when every check holds, 1 with a line per failed check, 2 when the
// file cannot be read.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Wave {
  int rate = 0;
  int channels = 0;
  std::vector<std::int16_t> samples;   // interleaved
  // A last frame that lacks a channel is not counted: seven samples in two channels make three
  // frames. Without channels the count is 0, which avoids a division by zero.
  std::size_t Frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

// Putting the value together byte by byte works on any host byte order and at any alignment. The
// casts come before the shifts because a top byte of 128 or more would not fit a signed int after
// a shift by 24.
std::uint32_t Le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t Le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Loads the whole file, then walks its RIFF chunks until a data chunk follows a usable format
// chunk. On false the wave may be partly filled and must not be used.
bool Read(const char* path, Wave& wave) {
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  std::vector<unsigned char> bytes;
  unsigned char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(file);
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return false;
  bool haveFormat = false;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::uint32_t size = Le32(&bytes[at + 4]);
    const std::size_t body = at + 8;
    // A chunk may claim more bytes than the file has, as when a recording was cut short. If 1000
    // are claimed and 600 are there, the 300 samples present are used.
    const std::size_t length = std::min<std::size_t>(size, bytes.size() - body);
    if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && length >= 16) {
      // Format tag 1 is plain PCM, and the field at 14 is the bits per sample. Anything else would
      // be misread as 16-bit samples, so it is refused.
      if (Le16(&bytes[body]) != 1 || Le16(&bytes[body + 14]) != 16) return false;
      wave.channels = Le16(&bytes[body + 2]);
      wave.rate = static_cast<int>(Le32(&bytes[body + 4]));
      haveFormat = wave.channels > 0 && wave.rate > 0;
    } else if (std::memcmp(&bytes[at], "data", 4) == 0 && haveFormat) {
      // An odd last byte is half a sample and is dropped.
      wave.samples.resize(length / 2);
      for (std::size_t i = 0; i < wave.samples.size(); ++i)
        wave.samples[i] = static_cast<std::int16_t>(Le16(&bytes[body + 2 * i]));
      return true;
    }
    // RIFF pads chunks to an even length without counting the pad byte, so a chunk of 5 bytes is
    // stepped over as 6. The step uses the claimed size, so one that runs past the end ends the
    // walk.
    at = body + size + (size & 1u);
  }
  return false;
}

// RMS of frames [from, to) over every channel.
double Rms(const Wave& wave, std::size_t from, std::size_t to) {
  double sum = 0.0;
  std::size_t count = 0;
  // Frames past the end are left out, and a window wholly beyond the end gives 0, the same as
  // silence.
  for (std::size_t f = from; f < to && f < wave.Frames(); ++f)
    for (int c = 0; c < wave.channels; ++c) {
      const double v = wave.samples[f * static_cast<std::size_t>(wave.channels) + static_cast<std::size_t>(c)];
      sum += v * v;
      // Samples are counted, not frames, so a silent channel lowers the result: one channel at a
      // steady 200 beside a silent one gives 141.4.
      ++count;
    }
  return count > 0 ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

// The share of the power of frames [from, to) of the channels' sum that lies
// at the frequency (Goertzel's single-bin transform).
double ToneShare(const Wave& wave, std::size_t from, std::size_t to, double hz) {
  const std::size_t end = std::min(to, wave.Frames());
  if (end <= from) return 0.0;
  const double n = static_cast<double>(end - from);
  // This one factor sets the frequency the recurrence below responds to; s1 and s2 carry its last
  // two outputs.
  const double coefficient = 2.0 * std::cos(2.0 * 3.14159265358979323846 * hz / wave.rate);
  double s1 = 0.0, s2 = 0.0, total = 0.0;
  for (std::size_t f = from; f < end; ++f) {
    double v = 0.0;
    // The channels are added before the transform, so parts that are opposite in the two channels
    // cancel and count neither as tone nor as power.
    for (int c = 0; c < wave.channels; ++c)
      v += wave.samples[f * static_cast<std::size_t>(wave.channels) + static_cast<std::size_t>(c)];
    const double s0 = v + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
    total += v * v;
  }
  const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
  // A pure sine of amplitude A has a power here of A * A * n * n / 4 and a total of A * A * n / 2,
  // so dividing by total * n / 2 gives 1. Silence gives 0.
  return total > 0.0 ? power / (total * n / 2.0) : 0.0;
}

double Number(const char* text, const char* option) {
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  // The whole text must be a number: "0.5s" and an empty value both end the program with 2, so a
  // mistyped option is not taken for a failed check.
  if (end == text || *end != '\0') {
    std::fprintf(stderr, "md_wav_probe: %s needs a number, not \"%s\"\n", option, text);
    std::exit(2);
  }
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = nullptr;
  // A negative time means the check was not asked for. With quietTo at -1 the quiet loop below
  // does not run at all.
  double window = 0.25, minRms = 100.0, soundFrom = -1.0, soundTo = -1.0, quietTo = -1.0;
  double onsetFrom = -1.0, onsetTo = -1.0, onsetLevel = 100.0, tone = -1.0, toneFrom = -1.0, toneShare = 0.5;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    // This option is handled first because it takes two values; the code after it expects exactly
    // one.
    if (option == "--onset-between") {
      if (i + 2 >= argc) {
        std::fprintf(stderr, "md_wav_probe: --onset-between needs two values\n");
        return 2;
      }
      onsetFrom = Number(argv[i + 1], "--onset-between");
      onsetTo = Number(argv[i + 2], "--onset-between");
      i += 2;
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "md_wav_probe: %s needs a value\n", argv[i]);
      return 2;
    }
    // The index now stands on the value, so argv[i - 1] is the option's name for the error text.
    const char* value = argv[++i];
    if (option == "--wav") path = value;
    else if (option == "--window") window = Number(value, argv[i - 1]);
    else if (option == "--min-rms") minRms = Number(value, argv[i - 1]);
    else if (option == "--sound-from") soundFrom = Number(value, argv[i - 1]);
    else if (option == "--sound-to") soundTo = Number(value, argv[i - 1]);
    else if (option == "--quiet-to") quietTo = Number(value, argv[i - 1]);
    else if (option == "--onset-level") onsetLevel = Number(value, argv[i - 1]);
    else if (option == "--tone") tone = Number(value, argv[i - 1]);
    else if (option == "--tone-from") toneFrom = Number(value, argv[i - 1]);
    else if (option == "--tone-share") toneShare = Number(value, argv[i - 1]);
    else {
      std::fprintf(stderr, "md_wav_probe: unknown option %s\n", option.c_str());
      return 2;
    }
  }
  Wave wave;
  // A window of zero or less is turned away here because the loops below advance by the window and
  // would never end.
  if (path == nullptr || !Read(path, wave) || window <= 0.0) {
    std::fprintf(stderr, "md_wav_probe: cannot read \"%s\" as a 16-bit PCM WAV\n", path != nullptr ? path : "");
    return 2;
  }
  const double seconds = static_cast<double>(wave.Frames()) / wave.rate;
  std::printf("md_wav_probe: %s: %.2f s, %d Hz, %d channels\n", path, seconds, wave.rate, wave.channels);
  // Turns seconds into a frame index, rounding down: 0.25 s at 32000 Hz is frame 8000. Times below
  // zero become 0 before the unsigned cast.
  auto frameAt = [&](double t) { return static_cast<std::size_t>(std::max(0.0, t) * wave.rate); };
  int failures = 0;

  if (soundFrom >= 0.0) {
    const double end = soundTo >= 0.0 ? std::min(soundTo, seconds) : seconds;
    // Without this test a span shorter than one window would skip the loop and pass with nothing
    // checked.
    if (end - soundFrom < window) {
      std::printf("FAIL: the WAV ends at %.2f s, before a window from %.2f s\n", seconds, soundFrom);
      ++failures;
    }
    // The small margin keeps the last window when the repeated additions land just above the end.
    // A remainder shorter than a window is not checked: from 0 to 1.1 s, windows of 0.25 s stop at
    // 1 s.
    for (double t = soundFrom; t + window <= end + 1e-9; t += window) {
      const double rms = Rms(wave, frameAt(t), frameAt(t + window));
      if (rms < minRms) {
        std::printf("FAIL: %.2f s to %.2f s is silent (RMS %.1f, below %.1f)\n", t, t + window, rms, minRms);
        ++failures;
      }
    }
  }

  for (double t = 0.0; t + window <= quietTo + 1e-9; t += window) {
    const double rms = Rms(wave, frameAt(t), frameAt(t + window));
    if (rms >= minRms) {
      std::printf("FAIL: %.2f s to %.2f s is heard (RMS %.1f), before %.2f s\n", t, t + window, rms, quietTo);
      ++failures;
    }
  }
  if (onsetFrom >= 0.0) {
    // The frame count stands for "not found", since no valid index equals it. It also ends the
    // outer loop as soon as a frame is found.
    std::size_t first = wave.Frames();
    for (std::size_t f = 0; f < wave.Frames() && first == wave.Frames(); ++f)
      for (int c = 0; c < wave.channels; ++c)
        if (std::abs(static_cast<double>(wave.samples[f * static_cast<std::size_t>(wave.channels) +
                                                      static_cast<std::size_t>(c)])) >= onsetLevel)
          first = f;
    const double at = static_cast<double>(first) / wave.rate;
    if (first == wave.Frames()) {
      std::printf("FAIL: nothing reaches %.1f\n", onsetLevel);
      ++failures;
    } else if (at < onsetFrom || at > onsetTo) {
      std::printf("FAIL: the first sound is at %.4f s, not between %.4f s and %.4f s\n", at, onsetFrom, onsetTo);
      ++failures;
    } else {
      std::printf("md_wav_probe: the first sound is at %.4f s\n", at);
    }
  }

  // The tone is checked only when both the frequency and the start are given, and in one window
  // only. A start past the end gives a share of 0.
  if (tone > 0.0 && toneFrom >= 0.0) {
    const double share = ToneShare(wave, frameAt(toneFrom), frameAt(toneFrom + window), tone);
    if (share < toneShare) {
      std::printf("FAIL: %.2f s to %.2f s holds %.2f of its power at %.0f Hz, below %.2f\n", toneFrom,
                  toneFrom + window, share, tone, toneShare);
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
