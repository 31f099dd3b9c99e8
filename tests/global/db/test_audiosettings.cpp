// The audio record heard through the platform audio: the effects' level
// glides over half a second (the release program: at once), and a mode change
// to mono folds a sound panned to one side onto both.
#include <gtest/gtest.h>

#include "global/src/db/useroptions.h"
#include "tests/support/plataudio_fixture.h"

namespace {

using namespace plataudiotest;
using sonoratest::Peak;

class AudioSettingsHeardTest : public PlatAudioTest {
protected:
  void SetUp() override {
    PlatAudioTest::SetUp();
    PlatAudio::SetupSoundBuffers(m_Project, false);
    ASSERT_TRUE(PlatAudio::LoadSoundGroup(m_Project, 0, 1, false));
    ASSERT_TRUE(PlatAudio::SetSFXVolumeGroup(kLoopTone, 1));
  }
  static void Apply(AudioSettings& s) {
#if TZ_RELEASE
    s.ApplySettings(true);
#else
    s.ApplySettings();
#endif
  }
};

TEST_F(AudioSettingsHeardTest, TheEffectsLevelMovesAtItsProgramsPace) {
  PlatAudio::PlaySFX(Start(kLoopTone));
  Mix(2);
  ASSERT_GT(Peak(Mix(2).left, 160), 10000);
  AudioSettings s;
  s.SFXVolume = 0;
  Apply(s);
#if TZ_RELEASE
  EXPECT_EQ(Peak(Mix(2).left, 160), 0) << "at once";
#else
  EXPECT_GT(Peak(Mix(2).left, 160), 1000) << "still gliding";
  Mix(110);   // blocks of 5 ms: past the 500 ms
  EXPECT_EQ(Peak(Mix(2).left, 160), 0) << "silent after the glide";
#endif
}

TEST_F(AudioSettingsHeardTest, MonoFoldsASoundPannedLeftOntoBothSides) {
  SFXStartInfo left = Start(kLoopTone);
  left.fPan = -1.0f;
  PlatAudio::PlaySFX(left);
  Mix(2);
  sonoratest::Output stereo = Mix(2);
  ASSERT_GT(Peak(stereo.left, 160), 10000);
  ASSERT_LT(Peak(stereo.right, 160), 100) << "panned hard left";
  AudioSettings s;
  s.Mode = MONO;
  Apply(s);
  EXPECT_EQ(s.DefaultMode, MONO);
  Mix(2);
  const sonoratest::Output mono = Mix(2);
  EXPECT_GT(Peak(mono.right, 160), 1000) << "the right side hears it too";
  s.Mode = STEREO;
  Apply(s);
  Mix(2);
  EXPECT_LT(Peak(Mix(2).right, 160), 100) << "stereo again";
}

}  // namespace
