// The priority stream: the captain chant over the boss music and the music's
// return, the crowd stream's loan and its hand-back at every idle moment,
// and the game's pause.
#include <gtest/gtest.h>

#include "tests/global/audio/track_fixture.h"

namespace {

using namespace tracktest;
using LBAudioStreaming::SS_Initd;
using LBAudioStreaming::SS_Playing;
using LBAudioStreaming::SS_Warming;

// Runs a PriorityStream on a track made for it and reads the results from the track's queue, the
// stream states and the crowd-stream flag. Each test calls PlayStream, FakePause or ForceStop and
// then steps time with Frames, because fades and changes of the queue's head need frames to show.
// PlayStream also sets the track's idle callback, so TearDown clears it before the PriorityStream
// is deleted; the track still exists at that point.
class PriorityTest : public TrackTest {
protected:
  void SetUp() override {
    TrackTest::SetUp();
    m_Track = m_Manager->CreateTrack("Priority", MasterVolume::VG_Special);
    ASSERT_NE(m_Track, nullptr);
    m_Priority = new PriorityStream(*m_Track);
    GameInfoManager::s_pInstance->SetTeam(0, TEAM_VANTOR);
  }
  void TearDown() override {
    m_Track->m_IdleCallback = Function<void (*)()>();
    delete m_Priority;
    TrackTest::TearDown();
  }

  StreamTrack* m_Track = nullptr;
  PriorityStream* m_Priority = nullptr;
};

TEST_F(PriorityTest, TheThreeStreamsAreTheirListNamesAndOthersNone) {
  EXPECT_EQ(PriorityStream::StreamIdOf(PriorityStream::CAPTAIN_CHANT), Id("stad_captain_chant"));
  EXPECT_EQ(PriorityStream::StreamIdOf(PriorityStream::GORATH_ATTACK), Id("stad_gorath_attack"));
  EXPECT_EQ(PriorityStream::StreamIdOf(PriorityStream::SUDDEN_DEATH), Id("stad_sudden_death_01"));
  // 3 lies just past the three names and -1 below them, so both bounds are tested.
  EXPECT_EQ(PriorityStream::StreamIdOf(3), 0xFFFFFFFFu);
  EXPECT_EQ(PriorityStream::StreamIdOf(-1), 0xFFFFFFFFu);
}

TEST_F(PriorityTest, TheChantOverTheBossMusicFadesItOutAndTheMusicComesBackLooping) {
  Audio::gMusicVolume = 0.5f;
  const u32 boss = PriorityStream::StreamIdOf(PriorityStream::GORATH_ATTACK);
  const u32 chant = PriorityStream::StreamIdOf(PriorityStream::CAPTAIN_CHANT);
  m_Priority->PlayStream(boss, 0.5f, true, 0, 0, nullptr);
  Frames(2);
  ASSERT_EQ(Queued(m_Track, 0)->StreamId, boss);
  EXPECT_EQ(Queued(m_Track, 0)->VolGroup, MasterVolume::VG_Music);
  // The level is scaled twice: 0.5 of 127 gives the start volume 63, and the music volume of 0.5
  // then brings 63 down to 31.
  EXPECT_EQ(QueuedStream(m_Track, 0)->m_Volume, 31u) << "63 at the music level of 0.5";

  m_Priority->PlayStream(chant, 1.0f, false, 0, 300, "homecaptain");
  // The one call leaves three entries: the fading boss music, the chant and a second boss entry,
  // so the music returns without another PlayStream.
  ASSERT_EQ(m_Track->GetQueueLength(), 3u);
  EXPECT_EQ(Queued(m_Track, 1)->StreamId, chant);
  EXPECT_EQ(Queued(m_Track, 1)->VolGroup, StoreGroup(MasterVolume::VG_Voice));
  const StreamTrack::QUEUED_STREAM* back = Queued(m_Track, 2);
  EXPECT_EQ(back->StreamId, boss);
  // The returning entry must carry 63 and not the audible 31, since the music volume is applied
  // again when it plays; 31 would come out at about 15.
  EXPECT_EQ(back->StartVolume, 63u) << "the start volume it had, not a wrapped one";
  EXPECT_EQ(back->Loop, 1u);
  EXPECT_EQ(back->VolGroup, MasterVolume::VG_Music);
  EXPECT_NE(m_Manager->m_FadeMgr.FindFade(QueuedStream(m_Track, 0)), nullptr) << "the boss music fades out";

  Frames(6);
  ASSERT_EQ(Queued(m_Track, 0)->StreamId, chant);
  Frames(2);
  EXPECT_EQ(QueuedStream(m_Track, 0)->m_Volume, 127u) << "the voice group plays at 1.0";
  // The bound makes a chant that never ends fail the assertion below instead of hanging the run.
  u32 frames = 0;
  while (Queued(m_Track, 0)->StreamId == chant && frames < 200) {
    Frames(1);
    ++frames;
  }
  ASSERT_EQ(Queued(m_Track, 0)->StreamId, boss);
  EXPECT_EQ(m_Track->GetQueueLength(), 1u);
  Frames(100);
  EXPECT_EQ(Queued(m_Track, 0)->StreamId, boss) << "looping";
  EXPECT_EQ(QueuedStream(m_Track, 0)->m_State, SS_Playing);
  EXPECT_EQ(QueuedStream(m_Track, 0)->m_Volume, 31u);
}

TEST_F(PriorityTest, TheCrowdStreamIsLockedOnceAndHandedBackAtEveryIdleMoment) {
  const u32 chant = PriorityStream::StreamIdOf(PriorityStream::CAPTAIN_CHANT);
  EXPECT_EQ(m_Priority->m_HasCrowdStream, 0);
  // The second round shows that the loan and the callback can be taken afresh after a hand-back.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    m_Priority->PlayStream(chant, 1.0f, false, 0, 0, "homecaptain");
    EXPECT_EQ(m_Priority->m_HasCrowdStream, 1);
    EXPECT_FALSE(m_Track->m_IdleCallback.IsEmpty());
    // A second play while the first is queued must leave the flag at 1, and one idle moment must
    // be enough to return the loan.
    m_Priority->PlayStream(chant, 1.0f, false, 0, 0, "homecaptain");
    EXPECT_EQ(m_Priority->m_HasCrowdStream, 1);
    u32 frames = 0;
    while (!m_Track->IsIdle() && frames < 300) {
      Frames(1);
      ++frames;
    }
    ASSERT_TRUE(m_Track->IsIdle());
    EXPECT_EQ(m_Priority->m_HasCrowdStream, 0) << "handed back";
    EXPECT_TRUE(m_Track->m_IdleCallback.IsEmpty());
  }
  m_Priority->PlayStream(chant, 1.0f, false, 0, 0, "homecaptain");
  m_Priority->ForceStop();
  // No frame runs after ForceStop, so the track has to become idle and give the crowd stream back
  // within the call itself.
  EXPECT_TRUE(m_Track->IsIdle());
  EXPECT_EQ(m_Priority->m_HasCrowdStream, 0);
}

TEST_F(PriorityTest, APlayThatIsRefusedHandsTheCrowdStreamBack) {
  testing::internal::CaptureStderr();
  m_Priority->PlayStream(Id("missing"), 1.0f, true, 0, 0, nullptr);
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(m_Track->IsIdle());
  EXPECT_EQ(m_Priority->m_HasCrowdStream, 0);
}

TEST_F(PriorityTest, WithNoStreamNothingPlaysAndTheCrowdKeepsItsStream) {
  Config::Global().Set("no_stream", true);
  m_Priority->PlayStream(PriorityStream::StreamIdOf(PriorityStream::GORATH_ATTACK), 1.0f, true, 0, 0, nullptr);
  EXPECT_TRUE(m_Track->IsIdle());
  EXPECT_EQ(m_Priority->m_HasCrowdStream, 0);
}

TEST_F(PriorityTest, ThePauseStopsTheStreamAndTheEndOfItPlaysItAgainFromItsStart) {
  const u32 boss = PriorityStream::StreamIdOf(PriorityStream::GORATH_ATTACK);
  m_Priority->PlayStream(boss, 1.0f, true, 200, 0, nullptr);
  Frames(30);
  // The pointer is read again after the resume, which relies on the entry staying at the head
  // throughout the pause.
  StereoAudioStream* stream = QueuedStream(m_Track, 0);
  ASSERT_EQ(stream->m_State, SS_Playing);
  m_Priority->FakePause(0.0f);
  EXPECT_EQ(stream->m_State, SS_Initd);
  EXPECT_EQ(g_BufferMgr.FreeCount(), 7u);
  // A stop during the pause must not remove the entry, or FakeResume would have nothing to play
  // again.
  m_Priority->ForceStop();
  Frames(4);
  EXPECT_EQ(m_Track->GetQueueLength(), 1u) << "the outside pause holds the track";
  EXPECT_EQ(sonoratest::Peak(Frames(1).left), 0);
  m_Priority->FakeResume();
  EXPECT_GE(stream->m_State, SS_Warming);
  // The restart repeats the fade-in asked for in PlayStream, so the volume begins at 0 and reaches
  // 127 within the six frames that follow.
  EXPECT_EQ(stream->m_Volume, 0u);
  const std::vector<s16> start = streamtest::DecodeChannel(m_Files["music/gorath.dsp"], true, 0);
  const sonoratest::Output out = Frames(1);
  EXPECT_EQ(stream->m_State, SS_Playing);
  EXPECT_LT(sonoratest::Peak(out.left), sonoratest::Peak(start)) << "it fades in";
  Frames(5);
  EXPECT_EQ(stream->m_Volume, 127u);
}

}  // namespace
