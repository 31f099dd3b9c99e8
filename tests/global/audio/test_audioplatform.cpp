// The audio front's forwarders: the volume-group mask.
#include <gtest/gtest.h>

#include "global/src/audio/audio.h"
#include "tests/support/plataudio_fixture.h"

namespace {

using namespace plataudiotest;
using sonoratest::Peak;

TEST_F(PlatAudioTest, TheMaskMovesGroupsOneAndFourOnly) {
  PlatAudio::SetupSoundBuffers(m_Project, false);
  ASSERT_TRUE(PlatAudio::LoadSoundGroup(m_Project, 0, 1, false));
  ASSERT_TRUE(PlatAudio::SetSFXVolumeGroup(kLoopTone, 1));
  ASSERT_TRUE(PlatAudio::SetSFXVolumeGroup(kShortTone, 4));
  PlatAudio::PlaySFX(Start(kLoopTone));
  Mix(2);
  Audio::SetVolGroupVolume(2, 0.0f, -40);   // no group of its own; a negative time is 0
  EXPECT_GT(Peak(Mix(2).left, 160), 10000);
  Audio::SetVolGroupVolume(0x105, 0.0f, 0);  // limited to 255: groups 1 and 4
  EXPECT_EQ(Peak(Mix(2).left, 160), 0);
  PlatAudio::PlaySFX(Start(kShortTone));
  EXPECT_EQ(Peak(Mix(3).left, 160), 0) << "group 4 moved too";
  Audio::SetVolGroupVolume(1, 1.0f, 0);
  EXPECT_GT(Peak(Mix(2).left, 160), 10000);
}

}  // namespace
