/*
 * Builds the four images of a sound project in memory from a list of groups and a list of sounds.
 * WriteProject works in an order its data needs: the samples are synthesized, encoded and laid out
 * first, since the directory stores their offsets and the group table sums their sizes. Pool and
 * groups follow. Each image opens with the same 16-byte header, whose size word is filled in once
 * that image is complete.
 */
#include "tools/soundtool/soundproject.h"

#include <algorithm>
#include <cstdio>

#include "tools/soundtool/adpcmencode.h"
#include "tools/soundtool/bytes.h"

namespace soundtool {

namespace {

constexpr std::uint32_t kVersion = 1u;
constexpr std::uint32_t kSampHeader = 32u;
constexpr std::uint32_t kSdirHeader = 32u;

// Writes 16 bytes: magic, version, count and a zero at offset 12. A caller must patch that word
// with SetU32 after its last append. The magic needs at least four characters.
void Header(std::string& s, const char* magic, std::uint32_t count) {
  s.append(magic, 4);
  PutU32(s, kVersion);
  PutU32(s, count);
  PutU32(s, 0);   // the file's size, set at the end
}
void Pad(std::string& s, std::size_t to) {
  while (s.size() % to != 0) s.push_back('\0');
}
// Integer division rounds up to a whole unit: 33 becomes 64, 32 stays 32 and 0 stays 0.
std::uint32_t Align(std::uint32_t v) { return (v + kStackAlignment - 1u) / kStackAlignment * kStackAlignment; }

}  // namespace

ProjectImages WriteProject(const std::vector<ProjectGroup>& groups, const std::vector<ProjectSound>& input) {
  std::vector<ProjectSound> sounds = input;
  // Sorting the copy by ID puts the directory and the pool in the same rising order, whatever
  // order the caller used.
  std::sort(sounds.begin(), sounds.end(), [](const ProjectSound& a, const ProjectSound& b) { return a.id < b.id; });
  ProjectImages out;

  // Samples and their directory.
  Header(out.samp, "SSMP", 0);
  // Filling the header up to 32 bytes starts the first sample on an aligned offset; the Pad after
  // each sample keeps the following ones aligned.
  out.samp.append(kSampHeader - out.samp.size(), '\0');
  std::string entries;
  std::map<std::uint16_t, std::uint32_t> sampleBytes;
  // Both programs mostly share their sounds: each sample is encoded once.
  static std::map<std::string, EncodedSample> cache;
  for (const ProjectSound& sound : sounds) {
    const SynthSpec& spec = sound.synth;
    char key[160];
    // The key must name each setting that changes the sound, or two different sounds would share
    // one encoding. Seventeen significant digits tell any two doubles apart.
    std::snprintf(key, sizeof key, "%d %.17g %.17g %.17g %.17g %d %u %u", static_cast<int>(spec.kind), spec.f1, spec.f2,
                  spec.seconds, spec.level, spec.loop ? 1 : 0, spec.seed, spec.rate);
    auto found = cache.find(key);
    if (found == cache.end()) found = cache.emplace(key, EncodeAdpcm(Synthesize(spec), spec.loop, 0)).first;
    const EncodedSample& encoded = found->second;
    const std::uint32_t offset = static_cast<std::uint32_t>(out.samp.size());
    out.samp.append(reinterpret_cast<const char*>(encoded.data.data()), encoded.data.size());
    Pad(out.samp, kStackAlignment);
    // The unpadded size is kept here; the group sums round it up themselves.
    sampleBytes[sound.id] = static_cast<std::uint32_t>(encoded.data.size());
    const std::size_t start = entries.size();
    PutU16(entries, sound.id);
    PutU16(entries, 0);
    PutU32(entries, offset);
    PutU32(entries, static_cast<std::uint32_t>(encoded.data.size()));
    PutU32(entries, encoded.numSamples);
    PutU32(entries, sound.synth.rate);
    PutU32(entries, 0);
    PutU32(entries, sound.synth.loop ? encoded.numSamples : 0u);
    PutU32(entries, 0);
    entries += AdpcmInfoBytes(encoded.info);
    // An entry is always 80 bytes. The fields before the ADPCM parameters take 32, which leaves at
    // most 48 for those.
    entries.append(80 - (entries.size() - start), '\0');
  }
  SetU32(out.samp, 12, static_cast<std::uint32_t>(out.samp.size()));
  Header(out.sdir, "SDIR", static_cast<std::uint32_t>(sounds.size()));
  PutU32(out.sdir, static_cast<std::uint32_t>(out.samp.size()));
  out.sdir.append(kSdirHeader - out.sdir.size(), '\0');
  out.sdir += entries;
  SetU32(out.sdir, 12, static_cast<std::uint32_t>(out.sdir.size()));

  // The pool, in rising ID order.
  Header(out.pool, "SPOL", static_cast<std::uint32_t>(sounds.size()));
  for (const ProjectSound& sound : sounds) {
    PutU16(out.pool, sound.id);
    PutU16(out.pool, sound.id);
    out.pool.push_back(static_cast<char>(sound.priority));
    out.pool.push_back(static_cast<char>(sound.volume));
    out.pool.push_back(static_cast<char>(sound.pan));
    out.pool.push_back(static_cast<char>(sound.volGroup));
    out.pool.push_back(static_cast<char>(sound.bendUp));
    out.pool.push_back(static_cast<char>(sound.bendDown));
    PutU16(out.pool, 0);
    PutU32(out.pool, 0);
  }
  SetU32(out.pool, 12, static_cast<std::uint32_t>(out.pool.size()));

  // The groups, each with its list of sounds after the table.
  Header(out.proj, "SPRJ", static_cast<std::uint32_t>(groups.size()));
  std::string lists;
  // List offsets count from the start of the file, past the header and 16 bytes per group: with 3
  // groups the first list lies at 64.
  const std::uint32_t listStart = static_cast<std::uint32_t>(16 + 16 * groups.size());
  for (const ProjectGroup& group : groups) {
    PutU16(out.proj, group.id);
    PutU16(out.proj, 0);
    PutU32(out.proj, static_cast<std::uint32_t>(group.sounds.size()));
    PutU32(out.proj, listStart + static_cast<std::uint32_t>(lists.size()));
    PutU32(out.proj, 0);
    std::uint32_t bytes = 0;
    for (std::uint16_t id : group.sounds) {
      PutU16(lists, id);
      auto it = sampleBytes.find(id);
      // An ID without a sample stays in the group's list and count but adds no memory.
      if (it != sampleBytes.end()) bytes += Align(it->second);
    }
    // Three IDs take 6 bytes and are padded to 8, so the next list starts on a multiple of 4.
    Pad(lists, 4);
    out.groupBytes[group.id] = bytes;
  }
  out.proj += lists;
  SetU32(out.proj, 12, static_cast<std::uint32_t>(out.proj.size()));
  return out;
}

}  // namespace soundtool
