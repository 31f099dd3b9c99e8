/*
 * Reads a text list of audio streams, synthesizes each one as music, voice or chant, and packs the
 * encoded result into stream files held in memory. ParseStreamList checks the list and must
 * succeed before BuildStreamFiles uses it, because the later steps rely on its checks of lengths
 * and file names. BuildStreamFiles expands each line into its files, derives a variant number for
 * each, and sends it through synthesis, scaling to 16 bits, encoding and one of the two layouts.
 * The variant seeds the random draws, so it decides what notes, syllables or rests a stream gets.
 */
#include "tools/soundtool/streamfiles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <set>

#include "tools/common/toolio.h"
#include "tools/soundtool/bytes.h"
#include "tools/soundtool/soundcsv.h"

namespace soundtool {

namespace {

constexpr double kFullScale = 32767.0;
// The error text in ParseStreamList spells this limit out as 60, so the two must change together.
constexpr std::uint32_t kMaxSeconds = 60;

// ---- writing ---------------------------------------------------------------------------

std::uint32_t RoundUp32(std::uint32_t v) { return (v + 31u) & ~31u; }

// ---- synthesis -------------------------------------------------------------------------

// A small deterministic generator: the same variant gives the same stream.
struct Random {
  std::uint32_t state;
  // The multiplier is odd, so under 32-bit wraparound different seeds give different starting
  // states.
  explicit Random(std::uint32_t seed) : state(seed * 2654435761u + 12345u) {}
  std::uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after very few steps (the lowest one just
    // alternates), so they are dropped and 24 bits remain.
    return state >> 8;
  }
  // Dividing a 24-bit number by 2 to the 24th gives a value from 0 up to, but not including, 1.
  double Unit() { return static_cast<double>(Next() & 0xFFFFFF) / 16777216.0; }
};

// The length is a whole number of sample units and at least one: 2.4 units become 2, and 0.1 still
// becomes 1. The mix is therefore never empty.
std::size_t SamplesFor(double seconds) {
  const double units = std::round(seconds * kStreamRate / kStreamSampleUnit);
  return static_cast<std::size_t>(units < 1.0 ? 1.0 : units) * kStreamSampleUnit;
}

// A struck note: silent at its first and last sample, so notes (and laps of
// a loop) join without a click.
double NoteEnvelope(std::size_t t, std::size_t length) {
  const double x = static_cast<double>(t) / static_cast<double>(length);
  // The attack has a time constant of 4 ms: the factor is 0 at the first sample and about 0.63
  // after 4 ms.
  const double attack = 1.0 - std::exp(-static_cast<double>(t) / (0.004 * kStreamRate));
  return attack * (1.0 - x) * (1.0 - x);
}

// Adds sixteen melody notes and four bass notes to the mix. The generator is seeded without the
// channel, so left and right play the same notes; the channel only changes how they are voiced.
void Music(std::vector<double>& out, std::uint32_t variant, int channel) {
  static const double kScale[] = {1.0, 6.0 / 5.0, 4.0 / 3.0, 3.0 / 2.0, 9.0 / 5.0, 2.0};
  Random random(variant + 1);
  // The variant raises the root by 0 to 11 semitones: variant 3 gives about 233 Hz, and variant 12
  // is back at 196.
  const double root = 196.0 * std::pow(2.0, static_cast<double>(variant % 12) / 12.0);
  const std::size_t steps = 16;
  const std::size_t step = out.size() / steps;
  for (std::size_t s = 0; s < steps; ++s) {
    const std::size_t start = s * step;
    // The last step also takes what the division left over: 1000 samples give steps of 62, and the
    // last starts at 930 and runs for 70. Without this the end would stay silent.
    const std::size_t length = s + 1 == steps ? out.size() - start : step;
    const double ratio = kScale[random.Next() % 6] * (random.Next() % 4 == 0 ? 2.0 : 1.0);
    const double melody = root * ratio;
    const double harmony = melody * 5.0 / 4.0;
    for (std::size_t t = 0; t < length; ++t) {
      // Time restarts with each note, so every sine begins at phase zero.
      const double time = static_cast<double>(t) / kStreamRate;
      const double env = NoteEnvelope(t, length);
      double v = std::sin(2 * std::numbers::pi * melody * time) + 0.3 * std::sin(4 * std::numbers::pi * melody * time);
      v *= channel == 0 ? 0.35 : 0.25;
      // Channel 1 trades some of its melody for a second voice at 5/4 of its frequency, which
      // makes the two sides differ.
      if (channel == 1) v += 0.2 * std::sin(2 * std::numbers::pi * harmony * time);
      out[start + t] += v * env;
    }
  }
  // The bass: one note every four steps, the root or its fifth.
  for (std::size_t bar = 0; bar < steps / 4; ++bar) {
    const std::size_t start = bar * 4 * step;
    const std::size_t length = bar + 1 == steps / 4 ? out.size() - start : 4 * step;
    const double bass = root / 2.0 * (bar % 2 == 0 ? 1.0 : 1.5);
    for (std::size_t t = 0; t < length; ++t) {
      const double time = static_cast<double>(t) / kStreamRate;
      out[start + t] += 0.3 * std::sin(2 * std::numbers::pi * bass * time) * NoteEnvelope(t, length);
    }
  }
}

// A voiced syllable: harmonics of f0 shaped by two formants of a vowel.
void Syllable(std::vector<double>& out, std::size_t start, std::size_t length, double f0, double glide, int vowel,
              double level) {
  static const double kFormants[5][2] = {{800, 1200}, {500, 1800}, {300, 2300}, {500, 900}, {350, 800}};
  double weights[24];
  // The weights are worked out once from f0 and hold for the whole syllable, even while the pitch
  // glides. With f0 at 100 and vowel 0, harmonic 8 sits right on the 800 Hz formant and gets about
  // 1/sqrt(8), or 0.35; harmonics far from both formants get almost nothing.
  for (int k = 1; k <= 24; ++k) {
    double w = 0;
    for (double f : kFormants[vowel]) {
      const double d = (k * f0 - f) / 150.0;
      w += std::exp(-d * d);
    }
    weights[k - 1] = w / std::sqrt(static_cast<double>(k));
  }
  double phase = 0;
  // The second test cuts a syllable off at the end of the mix; callers may start one late enough
  // to run over.
  for (std::size_t t = 0; t < length && start + t < out.size(); ++t) {
    const double x = static_cast<double>(t) / static_cast<double>(length);
    const double f = f0 * (1.0 + glide * x);
    // The phase is summed sample by sample, since the frequency changes: computing it as frequency
    // times time would bend the glide wrongly.
    phase += 2 * std::numbers::pi * f / kStreamRate;
    double v = 0;
    for (int k = 1; k <= 24; ++k) v += weights[k - 1] * std::sin(k * phase);
    // The squared sine starts at zero and falls back towards it, so a syllable can be added over
    // others without a click.
    const double env = std::sin(std::numbers::pi * x);
    out[start + t] += level * 0.25 * v * env * env;
  }
}

// Splits the mix into 2 to 4 equal slots with one syllable each, around a base pitch of 105 to 164
// Hz. It takes no channel, so both sides of a stereo voice are alike.
void Voice(std::vector<double>& out, std::uint32_t variant) {
  Random random(variant + 101);
  const std::size_t syllables = 2 + random.Next() % 3;
  const double f0 = 105.0 + static_cast<double>(random.Next() % 60);
  const std::size_t slot = out.size() / syllables;
  for (std::size_t s = 0; s < syllables; ++s) {
    // A syllable fills 85 percent of its slot; the rest is the pause before the next one.
    const std::size_t length = slot * 85 / 100;
    // The last syllable falls by 20 percent in pitch, while the others drift by at most 2.5
    // percent either way.
    const double glide = s + 1 == syllables ? -0.2 : 0.05 * (random.Unit() - 0.5);
    Syllable(out, s * slot, length, f0 * (1.0 + 0.1 * (random.Unit() - 0.5)), glide,
             static_cast<int>(random.Next() % 5), 1.0);
  }
}

// Uses two generators on purpose. The rhythm one ignores the channel, so both sides share pitch,
// vowel and rests; the noise one includes it, so the voices and breath differ from side to side.
// Taking a rest from the noise generator would let the sides fall out of step.
void Chant(std::vector<double>& out, std::uint32_t variant, int channel) {
  Random rhythm(variant + 7);
  Random noise(variant * 31 + static_cast<std::uint32_t>(channel) + 3);
  const std::size_t beats = 8;
  const std::size_t beat = out.size() / beats;
  const double f0 = 170.0 + static_cast<double>(rhythm.Next() % 50);
  const int vowel = static_cast<int>(rhythm.Next() % 5);
  for (std::size_t b = 0; b < beats; ++b) {
    // Only beats 3 and 7 can be rests. The draw happens on those beats alone, so adding a draw
    // elsewhere changes the later rests.
    if (b % 4 == 3 && rhythm.Next() % 2 == 0) continue;   // a rest now and then
    const std::size_t start = b * beat;
    const std::size_t length = beat * 7 / 10;
    // A crowd: voices a little out of tune with one another, and breath.
    for (int v = 0; v < 5; ++v) {
      // The factor stays within 2.5 percent of 1.
      const double detune = 1.0 + 0.025 * (noise.Unit() - 0.5) * 2.0;
      Syllable(out, start + noise.Next() % 200, length, f0 * detune, 0.0, vowel, 0.35);
    }
    double low = 0;
    for (std::size_t t = 0; t < length && start + t < out.size(); ++t) {
      // A simple low-pass filter: each sample keeps 80 percent of the last value and takes 20
      // percent of fresh noise, which softens the hiss.
      low += 0.2 * ((noise.Unit() - 0.5) - low);
      const double env = std::sin(std::numbers::pi * static_cast<double>(t) / static_cast<double>(length));
      out[start + t] += 0.5 * low * env;
    }
  }
}

// Scales the mix so that its loudest sample lands on the level: 0.5 gives about 16384. Only the
// proportions within a mix matter, therefore, not its absolute gains. The level must not exceed 1,
// or the result would not fit 16 bits.
std::vector<std::int16_t> ToPcm(const std::vector<double>& mix, double level) {
  // The tiny floor keeps a silent mix from dividing by zero; it comes out as zeros.
  double peak = 1e-9;
  for (double v : mix) peak = std::max(peak, std::fabs(v));
  std::vector<std::int16_t> pcm(mix.size());
  for (std::size_t i = 0; i < mix.size(); ++i)
    pcm[i] = static_cast<std::int16_t>(std::lround(mix[i] / peak * level * kFullScale));
  return pcm;
}

// ---- the list --------------------------------------------------------------------------

std::string Where(int line) { return "line " + std::to_string(line) + ": "; }

bool ParseKind(const std::string& word, StreamKind* kind) {
  if (word == "music") *kind = STREAM_MUSIC;
  else if (word == "voice") *kind = STREAM_VOICE;
  else if (word == "chant") *kind = STREAM_CHANT;
  else return false;
  return true;
}

// Lower case letters, digits, '_', '-', '.', '/' and one placeholder.
bool PlainFileName(const std::string& file) {
  if (file.empty() || file.front() == '/' || file.find("..") != std::string::npos) return false;
  // The size test comes first because the comparison subtracts 4 from it; it also demands
  // something before the ending.
  if (file.size() < 5 || file.compare(file.size() - 4, 4, ".dsp") != 0) return false;
  for (char c : file) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' ||
                    c == '/' || c == '%';
    if (!ok) return false;
  }
  return true;
}

// Name and line number are left out, so two names may share one file as long as the audio settings
// agree.
bool SameStream(const StreamLine& a, const StreamLine& b) {
  return a.stereo == b.stereo && a.kind == b.kind && a.seconds == b.seconds && a.loop == b.loop &&
         a.family == b.family;
}

// The hash is taken from the file name before expansion, so the word's index is what separates the
// files of a family: index 2 adds 194. Reordering a family's words therefore changes its streams.
// The stream's name plays no part.
std::uint32_t VariantOf(const StreamLine& line, std::size_t word) {
  return static_cast<std::uint32_t>(word) * 97u + LowerNameHash(line.file) % 1009u;
}

std::vector<std::int16_t> Channel(const StreamLine& line, std::uint32_t variant, int channel) {
  return SynthesizeStream(line.kind, variant, line.seconds, channel);
}

}  // namespace

std::vector<std::int16_t> SynthesizeStream(StreamKind kind, std::uint32_t variant, double seconds, int channel) {
  // The length depends on the seconds alone, so both channels of a stream come out equally long.
  std::vector<double> mix(SamplesFor(seconds), 0.0);
  switch (kind) {
    case STREAM_MUSIC:
      Music(mix, variant, channel);
      return ToPcm(mix, 0.5);
    case STREAM_VOICE:
      Voice(mix, variant);
      return ToPcm(mix, 0.55);
    case STREAM_CHANT:
      Chant(mix, variant, channel);
      return ToPcm(mix, 0.45);
  }
  // Reached only by a value outside the three kinds; the mix is still all zeros, so the result is
  // silence.
  return ToPcm(mix, 0.5);
}

// ---- layouts ---------------------------------------------------------------------------

std::string ChannelHeader(const EncodedSample& sample, bool loop, std::uint32_t rate) {
  std::string out;
  const std::uint32_t frames = static_cast<std::uint32_t>(sample.data.size() / kFrameBytes);
  PutU32(out, sample.numSamples);
  // Each frame adds two to the sample count: 28 samples in 2 frames give 32.
  PutU32(out, sample.numSamples + 2 * frames);
  PutU32(out, rate);
  PutU16(out, loop ? 1 : 0);
  PutU16(out, 0);
  PutU32(out, 0);
  // The loop end is the index of the last sample, not a count; the test for zero samples keeps the
  // subtraction from wrapping.
  PutU32(out, loop && sample.numSamples > 0 ? sample.numSamples - 1 : 0);
  PutU32(out, 0);
  out += AdpcmInfoBytes(sample.info);
  // Brings the header to its fixed size, so that whatever follows it starts at a known offset.
  out.resize(kStreamHeaderBytes, '\0');
  return out;
}

// Writes three words, both channel headers, and then blocks that alternate left and right. The
// interleave must be above zero, since the loop advances by it.
std::string StereoStreamFile(const std::vector<std::int16_t>& left, const std::vector<std::int16_t>& right, bool loop,
                             std::uint32_t interleave, std::uint32_t rate) {
  const EncodedSample l = EncodeAdpcm(left, loop, 0);
  const EncodedSample r = EncodeAdpcm(right, loop, 0);
  // The longer channel sets the size; the shorter one is filled up with zeros.
  const std::uint32_t bytes = static_cast<std::uint32_t>(std::max(l.data.size(), r.data.size()));
  std::string out;
  PutU32(out, 2);
  PutU32(out, interleave);
  PutU32(out, bytes);
  out += ChannelHeader(l, loop, rate);
  out += ChannelHeader(r, loop, rate);
  for (std::uint32_t offset = 0; offset < bytes; offset += interleave) {
    const std::uint32_t chunk = std::min(interleave, bytes - offset);
    for (const EncodedSample* channel : {&l, &r}) {
      // Blocks are padded to a multiple of 32, while the size stored above is not. With an
      // interleave of 64 and 100 bytes per channel, the second round copies 36 bytes into a block
      // of 64 for each side.
      std::string block(RoundUp32(chunk), '\0');
      for (std::uint32_t i = 0; i < chunk && offset + i < channel->data.size(); ++i)
        block[i] = static_cast<char>(channel->data[offset + i]);
      out += block;
    }
  }
  return out;
}

// Unlike the stereo layout this has no leading words: one channel header, then the data in one
// piece.
std::string MonoStreamFile(const std::vector<std::int16_t>& pcm, bool loop, std::uint32_t rate) {
  const EncodedSample sample = EncodeAdpcm(pcm, loop, 0);
  std::string out = ChannelHeader(sample, loop, rate);
  out.append(sample.data.begin(), sample.data.end());
  return out;
}

// ---- the list --------------------------------------------------------------------------

bool ParseStreamList(const std::string& text, StreamList* list, std::vector<std::string>* errors) {
  // Success means that this call added no error, so the caller's list may already hold some.
  // Parsing goes on after a bad line to report as many reasons as it can.
  const std::size_t before = errors->size();
  std::set<std::uint32_t> names;
  for (const tools::ListLine& line : tools::SplitListText(text)) {
    const std::vector<std::string>& w = line.words;
    if (w[0] == "values") {
      // A family counts only from its line onward, so it must stand above the streams that use it.
      if (w.size() < 3 || list->families.count(w[1]) != 0) {
        errors->push_back(Where(line.number) + "a \"values\" line names a new family and at least one word");
        continue;
      }
      list->families[w[1]].assign(w.begin() + 2, w.end());
      continue;
    }
    if (w[0] != "stream" || w.size() < 7 || w.size() > 8) {
      errors->push_back(Where(line.number) +
                        "expected \"stream <name> <file> <mono|stereo> <music|voice|chant> <seconds> <loop|once> "
                        "[<family>]\" or \"values <family> <word> ...\"");
      continue;
    }
    StreamLine s;
    s.line = line.number;
    s.name = w[1];
    s.file = w[2];
    char* end = nullptr;
    s.seconds = std::strtod(w[5].c_str(), &end);
    bool ok = true;
    // Records a reason without leaving the loop body, so one line can report several; such a line
    // is not added to the streams.
    const auto fail = [&](const std::string& why) {
      errors->push_back(Where(line.number) + why);
      ok = false;
    };
    if (w[3] != "mono" && w[3] != "stereo") fail("the layout is \"mono\" or \"stereo\", not \"" + w[3] + "\"");
    s.stereo = w[3] == "stereo";
    if (!ParseKind(w[4], &s.kind)) fail("the kind is \"music\", \"voice\" or \"chant\", not \"" + w[4] + "\"");
    // The end pointer catches text without a number and trailing characters such as "12x". Writing
    // the test as a negated comparison also turns away NaN, for which every ordering comparison is
    // false.
    if (end == w[5].c_str() || *end != '\0' || !(s.seconds > 0.0) || s.seconds > kMaxSeconds)
      fail("the length \"" + w[5] + "\" is not a number of seconds up to 60");
    if (w[6] != "loop" && w[6] != "once") fail("\"loop\" or \"once\", not \"" + w[6] + "\"");
    s.loop = w[6] == "loop";
    if (w.size() == 8) s.family = w[7];
    if (!PlainFileName(s.file)) fail("the file \"" + s.file + "\" is not a lower-case relative name ending \".dsp\"");
    const std::size_t percent = s.file.find('%');
    const bool placeholder = percent != std::string::npos && percent + 2 < s.file.size() &&
                             s.file.find('%', percent + 1) == std::string::npos;
    if (!s.family.empty() && list->families.count(s.family) == 0) fail("no \"values\" line names \"" + s.family + "\"");
    if (s.family.empty() != !placeholder)
      fail("a file has one placeholder (\"%\" and two characters) exactly when the line names a family");
    // A "-" marks a stream without a name: its files are still built, it gets no entry in the name
    // list, and it may appear many times.
    if (s.name != "-") {
      const bool plain = s.name.find_first_of("=#[]/ \t") == std::string::npos;
      if (!plain) fail("the name \"" + s.name + "\" holds a character the stream list cannot keep");
      // Names are compared by hash, so two different names with the same hash are refused as well.
      if (!names.insert(LowerNameHash(s.name)).second) fail("the name \"" + s.name + "\" is listed twice (case aside)");
    }
    if (ok) list->streams.push_back(s);
  }
  // One file, one stream.
  std::map<std::string, const StreamLine*> files;
  // This runs after all lines are read. The map keeps pointers into the streams vector, which must
  // not grow during the loop.
  for (const StreamLine& s : list->streams) {
    for (const std::string& file : ExpandStreamFile(*list, s)) {
      auto [it, added] = files.emplace(file, &s);
      if (!added && !SameStream(*it->second, s))
        errors->push_back(Where(s.line) + "\"" + file + "\" is also line " + std::to_string(it->second->line) +
                          "'s file, as another stream");
    }
  }
  return errors->size() == before;
}

std::vector<std::string> ExpandStreamFile(const StreamList& list, const StreamLine& line) {
  if (line.family.empty()) return {line.file};
  const auto family = list.families.find(line.family);
  if (family == list.families.end()) return {};
  const std::size_t percent = line.file.find('%');
  std::vector<std::string> files;
  for (const std::string& word : family->second) {
    std::string lower = word;
    for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    // Replaces the "%" and the two characters after it, three in all: "chant_%aa.dsp" with the
    // word "Red" becomes "chant_red.dsp".
    files.push_back(line.file.substr(0, percent) + lower + line.file.substr(percent + 3));
  }
  return files;
}

// Replaces the text in streamNames and returns the files in list order. A family's name entry
// keeps its placeholder, so it stays one line however many files it expands to.
std::vector<StreamFile> BuildStreamFiles(const StreamList& list, std::string* streamNames) {
  std::vector<StreamFile> out;
  std::set<std::string> written;
  *streamNames = "# The stream list: stream name = file under audio/data/streams/ (\"%\" and the two\n"
                 "# characters after it stand for a name parameter).  Written by md_soundtool from\n"
                 "# content/audio/streams.txt.\n";
  for (const StreamLine& line : list.streams) {
    if (line.name != "-") {
      std::string key = line.name;
      for (char& c : key) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
      *streamNames += key + " = " + line.file + "\n";
    }
    const std::vector<std::string> files = ExpandStreamFile(list, line);
    for (std::size_t word = 0; word < files.size(); ++word) {
      // The first line to reach a file builds it. Skipping does not disturb the index, so the
      // remaining words keep their variants.
      if (!written.insert(files[word]).second) continue;
      const std::uint32_t variant = VariantOf(line, word);
      const std::vector<std::int16_t> left = Channel(line, variant, 0);
      StreamFile file;
      file.path = files[word];
      // The right channel is synthesized only for a stereo line; a mono file is the left channel
      // alone.
      file.bytes = line.stereo ? StereoStreamFile(left, Channel(line, variant, 1), line.loop)
                               : MonoStreamFile(left, line.loop);
      out.push_back(std::move(file));
    }
  }
  return out;
}

}  // namespace soundtool
