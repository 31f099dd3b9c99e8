// The sound kit's mixer at full load: 64 looping voices of the default disc's
// sound project at different pitches with reverb sends, 8 stream voices and
// the standard reverb on aux bus A,
// one 160-frame block (5 ms of sound) per iteration on the calling thread.
// "realtime" is seconds of sound mixed per second; "voices" is voice-seconds
// (the 72 voices times the sound) mixed per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sdk/ai/ai.h"
#include "sdk/ar/ar.h"
#include "sdk/sonora/sonora.h"

namespace {

constexpr std::uint32_t kPrimaryBytes = 0x600000u;
constexpr int kVoices = 64;
constexpr int kStreams = 8;
constexpr double kBlockSeconds = 160.0 / 32000.0;
constexpr std::size_t kSampleEntry = 80;

std::string DiscFile(const char* name) {
  std::ifstream in(std::string(MD_DISC_DIR) + "/audio/data/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint32_t U32(const std::string& s, std::size_t at) {
  return std::uint32_t(std::uint8_t(s[at])) << 24 | std::uint32_t(std::uint8_t(s[at + 1])) << 16 |
         std::uint32_t(std::uint8_t(s[at + 2])) << 8 | std::uint8_t(s[at + 3]);
}

// The default disc's sound project, every group pushed; its looping sounds
// play on the voices and their data goes round the stream rings.
struct Load {
  std::string proj, pool, sdir, samp;
  std::vector<std::vector<std::uint8_t>> rings;
  SND_AUX_REVERBSTD reverb{0, 0.5f, 0.6f, 1.8f, 0.4f, 0.02f, nullptr};
  bool ok = false;
};

Load& Start() {
  static Load load;
  static bool started = false;
  if (started) return load;
  started = true;
  load.proj = DiscFile("brevanne.proj");
  load.pool = DiscFile("brevanne.pool");
  load.sdir = DiscFile("brevanne.sdir");
  load.samp = DiscFile("brevanne.samp");
  if (load.proj.size() < 16 || load.sdir.size() < 32 || load.samp.size() < 32) return load;
  static std::uint32_t record[2];
  AIHostSetOutput(AI_HOST_OUTPUT_MANUAL, nullptr);
  ARInit(record, 2);
  ARQInit();
  ARAlloc(kPrimaryBytes);
  sndInit(64, 0, 64, 2, SND_FLAGS_AUX_BUSES, kPrimaryBytes);
  for (std::uint32_t g = 0; g < U32(load.proj, 8); ++g) {
    const std::uint16_t id = static_cast<std::uint16_t>(U32(load.proj, 16 + 16 * g) >> 16);
    sndPushGroup(load.proj.data(), id, load.samp.data(), load.sdir.data(), load.pool.data());
  }
  sndAuxCallbackPrepareReverbSTD(&load.reverb);
  sndSetAuxProcessingCallbacks(0, sndAuxCallbackReverbSTD, &load.reverb, 255, 0, nullptr, nullptr, 255, 0);
  std::vector<std::size_t> loops;
  for (std::uint32_t i = 0; i < U32(load.sdir, 8); ++i)
    if (U32(load.sdir, 32 + kSampleEntry * i + 24) != 0) loops.push_back(32 + kSampleEntry * i);
  if (loops.empty()) return load;
  int voices = 0;
  for (int v = 0; v < kVoices; ++v) {
    const std::uint16_t fid = static_cast<std::uint16_t>(U32(load.sdir, loops[v % loops.size()]) >> 16);
    SND_PARAMETER para[2] = {{SND_CTRL_REVERB, 40}, {SND_CTRL_PITCHBEND, static_cast<std::uint16_t>(0x1000 + 97 * v)}};
    SND_PARAMETER_INFO info{2, para};
    if (sndFXStartParaInfo(fid, 60, static_cast<std::uint8_t>(v * 2), 0, &info) != SND_ID_ERROR) ++voices;
  }
  for (int s = 0; s < kStreams; ++s) {
    const std::size_t entry = loops[s % loops.size()];
    const std::uint32_t offset = U32(load.sdir, entry + 4), bytes = U32(load.sdir, entry + 8) / 8 * 8;
    load.rings.emplace_back(load.samp.begin() + offset, load.samp.begin() + offset + bytes);
    SND_ADPCMSTREAM_INFO adpcm;
    std::memcpy(adpcm.bytes, load.sdir.data() + entry + 32, sizeof adpcm.bytes);
    sndStreamAllocEx(255, load.rings.back().data(), bytes / 8 * 14, 32000 - 500 * s, 80, 64, 0, 20, 0, 0,
                     SND_STREAM_ADPCM, nullptr, 0, &adpcm);
  }
  load.ok = voices == kVoices;
  return load;
}

void BM_MixOneBlock(benchmark::State& state) {
  if (!Start().ok) {
    state.SkipWithError("the default disc's sound project cannot be loaded and played");
    return;
  }
  for (auto _ : state) AIHostRunBlocks(1);
  state.counters["realtime"] = benchmark::Counter(kBlockSeconds, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["voices"] =
      benchmark::Counter(kBlockSeconds * (kVoices + kStreams), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MixOneBlock);

}  // namespace

BENCHMARK_MAIN();
