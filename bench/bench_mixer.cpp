// The sound kit's mixer at full load: 64 looping voices at different pitches
// with reverb sends, 8 stream voices and the standard reverb on aux bus A,
// one 160-frame block (5 ms of sound) per iteration on the calling thread.
// "realtime" is seconds of sound mixed per second; "voices" is voice-seconds
// (the 72 voices times the sound) mixed per second.
#include <benchmark/benchmark.h>

#include <vector>

#include "sdk/ar/ar.h"
#include "sdk/sonora/ai.h"
#include "sdk/sonora/ai_host.h"
#include "sdk/sonora/sonora.h"
#include "tools/soundtool/adpcmencode.h"
#include "tools/soundtool/soundproject.h"
#include "tools/soundtool/synth.h"

namespace {

constexpr std::uint32_t kPrimaryBytes = 0x400000u;
constexpr int kVoices = 64;
constexpr int kStreams = 8;
constexpr double kBlockSeconds = 160.0 / 32000.0;

struct Load {
  soundtool::ProjectImages project;
  std::vector<std::vector<std::uint8_t>> rings;
  SND_AUX_REVERBSTD reverb{0, 0.5f, 0.6f, 1.8f, 0.4f, 0.02f, nullptr};
};

Load& Start() {
  static Load load;
  static bool started = false;
  if (started) return load;
  started = true;
  std::vector<soundtool::ProjectSound> sounds(8);
  std::vector<soundtool::ProjectGroup> groups(1);
  for (std::uint16_t i = 0; i < 8; ++i) {
    sounds[i].id = i;
    sounds[i].synth.kind = i % 2 == 0 ? soundtool::SYNTH_TONE : soundtool::SYNTH_NOISE;
    sounds[i].synth.f1 = 200.0 + 150.0 * i;
    sounds[i].synth.seconds = 0.5;
    sounds[i].synth.loop = true;
    groups[0].sounds.push_back(i);
  }
  groups[0].id = 1;
  load.project = soundtool::WriteProject(groups, sounds);
  static std::uint32_t record[2];
  AIHostSetOutput(AI_HOST_OUTPUT_MANUAL, nullptr);
  ARInit(record, 2);
  ARQInit();
  ARAlloc(kPrimaryBytes);
  sndInit(64, 0, 64, 2, SND_FLAGS_AUX_BUSES, kPrimaryBytes);
  sndPushGroup(load.project.proj.data(), 1, load.project.samp.data(), load.project.sdir.data(),
               load.project.pool.data());
  sndAuxCallbackPrepareReverbSTD(&load.reverb);
  sndSetAuxProcessingCallbacks(0, sndAuxCallbackReverbSTD, &load.reverb, 255, 0, nullptr, nullptr, 255, 0);
  for (int v = 0; v < kVoices; ++v) {
    SND_PARAMETER para[2] = {{SND_CTRL_REVERB, 40}, {SND_CTRL_PITCHBEND, static_cast<std::uint16_t>(0x1000 + 97 * v)}};
    SND_PARAMETER_INFO info{2, para};
    sndFXStartParaInfo(static_cast<std::uint16_t>(v % 8), 60, static_cast<std::uint8_t>(v * 2), 0, &info);
  }
  // Streams: rings of tone that simply keep going round.
  soundtool::SynthSpec spec;
  spec.f1 = 440.0;
  spec.seconds = 1.0;
  spec.loop = true;
  const soundtool::EncodedSample tone = soundtool::EncodeAdpcm(soundtool::Synthesize(spec), true, 0);
  SND_ADPCMSTREAM_INFO adpcm;
  const std::string bytes = soundtool::AdpcmInfoBytes(tone.info);
  std::copy(bytes.begin(), bytes.end(), adpcm.bytes);
  for (int s = 0; s < kStreams; ++s) {
    load.rings.emplace_back(tone.data.begin(), tone.data.begin() + 54880);
    sndStreamAllocEx(255, load.rings.back().data(), 54880 / 8 * 14, 32000 - 500 * s, 80, 64, 0, 20, 0, 0,
                     SND_STREAM_ADPCM, nullptr, 0, &adpcm);
  }
  return load;
}

void BM_MixOneBlock(benchmark::State& state) {
  Start();
  for (auto _ : state) AIHostRunBlocks(1);
  state.counters["realtime"] = benchmark::Counter(kBlockSeconds, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["voices"] =
      benchmark::Counter(kBlockSeconds * (kVoices + kStreams), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MixOneBlock);

}  // namespace

BENCHMARK_MAIN();
