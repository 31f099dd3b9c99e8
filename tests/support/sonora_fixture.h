// A running sound kit over a small sound project written by the content
// tool: groups of synthetic tones and noise, played by hand block by block
// (no device, no retraces), and what the mixer put out.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "sdk/ar/ar.h"
#include "sdk/ai/ai.h"
#include "sdk/sonora/sonora.h"
#include "tools/soundtool/soundproject.h"

namespace sonoratest {

// Sound IDs of the test project.
constexpr std::uint16_t kLoopTone = 0;      // 1000 Hz, a whole second, looping, bend range 2
constexpr std::uint16_t kShortTone = 1;     // 500 Hz, 0.1 s, priority 100 (the others 64)
constexpr std::uint16_t kNoiseLoop = 2;
constexpr std::uint16_t kSecondLoop = 3;    // 250 Hz looping, in group kGroupB
constexpr std::uint16_t kGroupA = 5;        // kLoopTone, kShortTone
constexpr std::uint16_t kGroupB = 6;        // kNoiseLoop, kSecondLoop
constexpr std::uint16_t kGroupC = 7;        // empty
constexpr std::uint32_t kPrimaryBytes = 0x100000u;
constexpr std::uint32_t kSecondaryBytes = 0x80000u;

inline soundtool::ProjectImages TestProject() {
  using soundtool::ProjectGroup;
  using soundtool::ProjectSound;
  auto sound = [](std::uint16_t id, soundtool::SynthKind kind, double f, double seconds, bool loop) {
    ProjectSound s;
    s.id = id;
    s.name = "S" + std::to_string(id);
    s.synth.kind = kind;
    s.synth.f1 = s.synth.f2 = f;
    s.synth.seconds = seconds;
    s.synth.level = 0.5;
    s.synth.loop = loop;
    s.synth.seed = 7u + id;
    return s;
  };
  std::vector<ProjectSound> sounds = {sound(kLoopTone, soundtool::SYNTH_TONE, 1000.0, 1.0, true),
                                      sound(kShortTone, soundtool::SYNTH_TONE, 500.0, 0.1, false),
                                      sound(kNoiseLoop, soundtool::SYNTH_NOISE, 3000.0, 0.5, true),
                                      sound(kSecondLoop, soundtool::SYNTH_TONE, 250.0, 0.5, true)};
  sounds[kShortTone].priority = 100;
  std::vector<ProjectGroup> groups(3);
  groups[0].id = kGroupA;
  groups[0].sounds = {kLoopTone, kShortTone};
  groups[1].id = kGroupB;
  groups[1].sounds = {kNoiseLoop, kSecondLoop};
  groups[2].id = kGroupC;
  return soundtool::WriteProject(groups, sounds);
}

// Stereo frames as they leave the mixer.
struct Output {
  std::vector<std::int16_t> left, right;
  std::size_t frames() const { return left.size(); }
};

class KitTest : public testing::Test {
protected:
  void SetUp() override {
    static const soundtool::ProjectImages project = TestProject();
    m_Project = project;
    ASSERT_TRUE(AIHostSetOutput(AI_HOST_OUTPUT_MANUAL, nullptr));
    ARReset();
    ARInit(m_Record, 4);
    ARQInit();
    ASSERT_EQ(ARAlloc(kPrimaryBytes), ARGetBaseAddress());
    ASSERT_TRUE(sndInit(64, 0, 64, 2, SND_FLAGS_AUX_BUSES, kPrimaryBytes));
    const std::uint32_t jram = ARAlloc(kSecondaryBytes);
    m_Work.assign(sndStackGetSize() / 8 + 1, 0);
    m_Secondary = sndStackAdd(m_Work.data(), jram, kSecondaryBytes);
    ASSERT_NE(m_Secondary, SND_STACK_ID_ERROR);
  }

  void TearDown() override {
    sndQuit();
    AIReset();
    ARQReset();
    ARReset();
  }

  bool Push(std::uint16_t group, bool withSamples = true) {
    return sndPushGroup(m_Project.proj.data(), group, withSamples ? m_Project.samp.data() : nullptr,
                        m_Project.sdir.data(), m_Project.pool.data());
  }

  // Mixes blocks and returns them, then delivers what the mixer reported.
  Output Mix(std::uint32_t blocks) {
    Output out;
    for (std::uint32_t b = 0; b < blocks; ++b) {
      EXPECT_EQ(AIHostRunBlocks(1), 1u);
      const std::int16_t* block = AIHostLastBlock();
      for (std::uint32_t i = 0; i < AI_DMA_BLOCK_FRAMES; ++i) {
        out.left.push_back(block[2 * i]);
        out.right.push_back(block[2 * i + 1]);
      }
    }
    sndService();
    return out;
  }

  std::vector<std::int16_t> Decoded(std::uint16_t fid, std::uint32_t count) {
    std::vector<std::int16_t> samples(count);
    EXPECT_TRUE(sndDecodeSound(fid, count, samples.data()));
    return samples;
  }

  soundtool::ProjectImages m_Project;
  std::uint32_t m_Record[4] = {};
  std::vector<std::uint64_t> m_Work;
  std::uint32_t m_Secondary = SND_STACK_ID_ERROR;
};

// Crossings of zero upwards per second, counted over the frames.
inline double Frequency(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t count) {
  int crossings = 0;
  double first = -1, last = -1;
  for (std::size_t i = from + 1; i < from + count && i < samples.size(); ++i) {
    if (samples[i - 1] < 0 && samples[i] >= 0) {
      const double t = (i - 1) + double(-samples[i - 1]) / double(samples[i] - samples[i - 1]);
      if (first < 0) first = t;
      last = t;
      ++crossings;
    }
  }
  if (crossings < 2) return 0.0;
  return (crossings - 1) / ((last - first) / SND_OUTPUT_RATE);
}

inline int Peak(const std::vector<std::int16_t>& samples, std::size_t from = 0, std::size_t count = SIZE_MAX) {
  int peak = 0;
  for (std::size_t i = from; i < samples.size() && i - from < count; ++i) peak = std::max(peak, std::abs(int(samples[i])));
  return peak;
}

}  // namespace sonoratest
