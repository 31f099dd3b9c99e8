// The platform audio started over a scratch disc that holds a small sound
// project written by the content tool, with the kit's output driven by hand.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/lunabox/src/plataudio/plataudio.h"
#include "engine/lunabox/src/plataudio/plataudio_internal.h"
#include "sdk/ai/ai.h"
#include "sdk/dvd/dvd.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/sonora_fixture.h"

namespace plataudiotest {

using sonoratest::kGroupA;
using sonoratest::kGroupB;
using sonoratest::kGroupC;
using sonoratest::kLoopTone;
using sonoratest::kShortTone;

// Each case gets its own kit and disc: SetUp writes the project under a scratch root, points the
// DVD layer at it and starts PlatAudio last, so the files and the output mode are in place by
// then. Cases fill an SFXStartInfo with Start and pull sound through Mix; time in the mixer
// advances by the blocks they ask for. TearDown also resets PlatAudio's statics, which outlive the
// fixture.
class PlatAudioTest : public testing::Test {
protected:
  void SetUp() override {
    tzInitMemory();
    tzInitFileSystem();
    const soundtool::ProjectImages project = sonoratest::TestProject();
    m_Disc.Write("audio/data/brevanne.pool", project.pool);
    m_Disc.Write("audio/data/brevanne.samp", project.samp);
    m_Disc.Write("audio/data/brevanne.proj", project.proj);
    m_Disc.Write("audio/data/brevanne.sdir", project.sdir);
    ASSERT_TRUE(DVDSetRoot(m_Disc.Path().c_str()));
    ASSERT_TRUE(tzSelectFileSystem(eLB_DVDOPEN));
    const char* wav = WavOutput();
    // WavOutput is asked here, not in a constructor, so a derived fixture's override takes effect.
    ASSERT_TRUE(AIHostSetOutput(wav != nullptr ? AI_HOST_OUTPUT_WAV : AI_HOST_OUTPUT_MANUAL, wav));
    m_Groups = {{"GroupA", kGroupA, -1, -1}, {"GroupB", kGroupB, -1, -1}, {"GroupC", kGroupC, -1, -1},
                {"", 0xFFFF, -1, -1}};
    // The group pointer goes into m_Groups' own storage, so that vector must not grow or be
    // reassigned while m_Project is in use. The count of 3 leaves out the fourth entry.
    m_Project = AudioFileData{"/audio/data/brevanne.pool", "/audio/data/brevanne.samp", "/audio/data/brevanne.proj",
                              "/audio/data/brevanne.sdir", nullptr, nullptr, nullptr, nullptr, m_Groups.data(), 3};
    ASSERT_TRUE(PlatAudio::Initialize(false));
  }

  void TearDown() override {
    PlatAudio::UnloadAllSoundGroups(m_Project);
    // gtest runs TearDown even when an ASSERT in SetUp failed, so the kit may not be installed
    // here.
    if (sndIsInstalled()) PlatAudio::ReleaseKitAndMemory();
    for (PlatAudio::STACK& stack : PlatAudio::stack_list) stack.numGroupsOnStack = 0;
    PlatAudio::gUsingDolbyProLogic2 = false;
    PlatAudio::gAuxAEffect = PlatAudio::gAuxBEffect = SONORA_EFFECT_NONE;
    PlatAudio::gAuxAEffectSettings = PlatAudio::gAuxBEffectSettings = nullptr;
    for (u8* buffer : {m_Project.pool_buffer, m_Project.proj_buffer, m_Project.sdir_buffer, m_Project.samp_buffer})
      tzFree(buffer);
  }

  // A WAV file that the blocks played by hand also go into (the program's
  // --audio-out), or none.
  virtual const char* WavOutput() const { return nullptr; }

  // Left and right of the next blocks.
  sonoratest::Output Mix(u32 blocks) {
    sonoratest::Output out;
    for (u32 b = 0; b < blocks; ++b) {
      // One block at a time, because AIHostLastBlock gives just the latest one. Samples are
      // interleaved: frame 3 is at 6 (left) and 7 (right).
      AIHostRunBlocks(1);
      const s16* block = AIHostLastBlock();
      for (u32 i = 0; i < AI_DMA_BLOCK_FRAMES; ++i) {
        out.left.push_back(block[2 * i]);
        out.right.push_back(block[2 * i + 1]);
      }
    }
    // Serviced once after the whole run, not between blocks, so a case that needs finer steps
    // calls Mix with fewer blocks.
    sndService();
    return out;
  }

  SFXStartInfo Start(u32 sound) {
    // Fields not set below stay zero; the case can change the returned copy before playing it.
    SFXStartInfo info{};
    info.uSFXID = sound;
    info.fVolume = 1.0f;
    info.fPan = 0.0f;
    info.fVolReverb = PLATAUDIO_LEVEL_NOT_GIVEN;
    info.uPitchBend = 0x2000;
    return info;
  }

  ScratchFolder m_Disc;
  std::vector<SndGroupData> m_Groups;
  AudioFileData m_Project{};
};

}  // namespace plataudiotest
