// Stream tracks: fades in and out, what a play does to a busy track, the
// queue, stopping, the master levels, the outside pause, and what a track
// refuses to queue.
#include <gtest/gtest.h>

#include <vector>

#include "tests/global/audio/track_fixture.h"

namespace {

using namespace tracktest;
using LBAudioStreaming::SS_Initd;
using LBAudioStreaming::SS_Playing;
using LBAudioStreaming::SS_Warming;

// The volumes a fade of 127 over `length` ms takes, one per 50 ms update.
std::vector<u32> FadeInSteps(u32 length, u32 updates) {
  std::vector<u32> steps;
  f32 interp = 0.0f;
  for (u32 i = 0; i < updates; ++i) {
    // Each update adds 50 / length to the finished share of the fade. For 500 ms that is 0.1, so
    // the first volumes are 12, 25 and 38.
    interp += 1000.0f * kFrameSeconds / static_cast<f32>(length);
    if (interp > 1.0f) interp = 1.0f;
    // Ten float steps of 0.1 need not add up to exactly 1, and truncating a sum just short of it
    // would give 126. The margin turns such a last step into the full 127.
    steps.push_back(interp >= 1.0f - 0.0001f ? 127u : static_cast<u32>(static_cast<s32>(interp * 127.0f)));
  }
  return steps;
}

// The expected volumes come from FadeInSteps, so the case pins both the step size and the rounding
// of the fade, not only its two ends.
TEST_F(TrackTest, AnIdleTrackStartsAStreamAtOnceFadingInFromNothing) {
  StreamTrack* track = m_Manager->CreateTrack("Music", MasterVolume::VG_Music);
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->m_LPFFreq, 32000u);
  // The two times are the fade-in and then the fade-out of whatever plays already. The track is
  // idle, so the 300 ms have nothing to act on here.
  ASSERT_TRUE(track->PlayStream(Id("music_a"), 1.0f, true, 500, 300, nullptr, MasterVolume::VG_Special));
  EXPECT_EQ(track->m_State, StreamTrack::TS_Playing);
  StereoAudioStream* stream = QueuedStream(track, 0);
  EXPECT_EQ(stream->m_Volume, 0u);
  EXPECT_GE(stream->m_State, SS_Warming);
  std::vector<u32> volumes;
  // The volume is read once per frame because the fade moves only in the manager's update. Ten
  // updates finish the 500 ms, and the last two show that the volume then stays at 127.
  for (int i = 0; i < 12; ++i) {
    Frames(1);
    volumes.push_back(stream->m_Volume);
  }
  EXPECT_EQ(volumes, FadeInSteps(500, 12));
  EXPECT_EQ(m_Manager->m_FadeMgr.FadeCount(), 0u);
  EXPECT_GT(sonoratest::Peak(Frames(2).left), 1000);
}

// Even a fade of 0 ms begins at volume 0 and needs one update to reach its end. Other cases rely
// on this when they play with 0 and run a frame before they look at volumes or fades.
TEST_F(TrackTest, AFadeOfNoLengthEndsAtTheNextUpdate) {
  StreamTrack* track = m_Manager->CreateTrack("Music", MasterVolume::VG_Music);
  ASSERT_TRUE(track->PlayStream(Id("music_a"), 0.5f, true, 0, 0, nullptr, MasterVolume::VG_Special));
  EXPECT_EQ(QueuedStream(track, 0)->m_Volume, 0u);
  m_Manager->Update(kFrameSeconds);
  // Half of 127 is 63.5, which is cut down to 63.
  EXPECT_EQ(QueuedStream(track, 0)->m_Volume, 63u);
  EXPECT_EQ(m_Manager->m_FadeMgr.FadeCount(), 0u);
}

TEST_F(TrackTest, APlayOnABusyTrackDropsWhatWaitsFadesTheHeadOutAndThenStarts) {
  StreamTrack* track = m_Manager->CreateTrack("Music", MasterVolume::VG_Music);
  ASSERT_TRUE(track->PlayStream(Id("music_a"), 1.0f, true, 0, 0, nullptr, MasterVolume::VG_Special));
  // The first update ends the zero-length fade-in, so the head is at full volume when the fade-out
  // below begins. A silent head would leave the queue at once.
  Frames(2);
  ASSERT_TRUE(track->QueueStream(Id("music_b"), 1.0f, true, 0, nullptr, MasterVolume::VG_Special));
  ASSERT_TRUE(track->QueueStream(Id("music_c"), 1.0f, true, 0, nullptr, MasterVolume::VG_Special));
  StereoAudioStream* a = QueuedStream(track, 0);
  ASSERT_EQ(track->GetQueueLength(), 3u);
  // The 400 ms belong to the head that has to go, the 200 ms to music_d once it becomes the head.
  ASSERT_TRUE(track->PlayStream(Id("music_d"), 1.0f, true, 200, 400, nullptr, MasterVolume::VG_Special));
  ASSERT_EQ(track->GetQueueLength(), 2u) << "the head and the new stream";
  EXPECT_EQ(Queued(track, 0)->StreamId, Id("music_a"));
  EXPECT_EQ(Queued(track, 1)->StreamId, Id("music_d"));
  EXPECT_EQ(m_Manager->DeleteListLength(), 2u) << "b and c were dropped";
  ASSERT_NE(m_Manager->m_FadeMgr.FindFade(a), nullptr);
  EXPECT_EQ(m_Manager->m_FadeMgr.FindFade(a)->EndVol, 0u);
  StereoAudioStream* d = QueuedStream(track, 1);
  EXPECT_LE(d->m_State, SS_Initd) << "a queued stream holds only its file";
  u32 frames = 0;
  u32 before = a->m_Volume;
  // The limit of 20 frames keeps a fade that never ends from hanging the test.
  while (Queued(track, 0)->StreamId == Id("music_a") && frames < 20) {
    Frames(1);
    ++frames;
    // The frame may have taken music_a off the queue, after which the manager is free to destroy
    // it. Its volume is therefore read only while it is still the head.
    if (Queued(track, 0)->StreamId == Id("music_a")) {
      EXPECT_LT(a->m_Volume, before);
      before = a->m_Volume;
    }
  }
  EXPECT_EQ(frames, 8u) << "400 ms of fade-out";
  // The stream object that waited is the one that moves up; no second one is made for the same
  // entry.
  EXPECT_EQ(Queued(track, 0)->pStream, d);
  EXPECT_EQ(track->GetQueueLength(), 1u);
  EXPECT_GE(d->m_State, SS_Warming);
  EXPECT_EQ(d->m_Volume, 0u) << "and fades in";
  // The 200 ms fade-in takes four updates, so five frames leave one to spare.
  Frames(5);
  EXPECT_EQ(d->m_Volume, 127u);
  EXPECT_EQ(m_Manager->DeleteListLength(), 0u) << "the dropped streams are destroyed once no read is pending";
}

TEST_F(TrackTest, TwoPlaysDuringOneFadeOutRedirectItAndOnlyTheLastPlays) {
  StreamTrack* track = m_Manager->CreateTrack("Music", MasterVolume::VG_Music);
  ASSERT_TRUE(track->PlayStream(Id("music_a"), 1.0f, true, 0, 0, nullptr, MasterVolume::VG_Special));
  Frames(2);
  StereoAudioStream* a = QueuedStream(track, 0);
  ASSERT_TRUE(track->PlayStream(Id("music_b"), 1.0f, true, 0, 400, nullptr, MasterVolume::VG_Special));
  // Two of the eight steps are taken here, so the second play meets a fade that is under way, with
  // the volume between 127 and 0.
  Frames(2);
  const u32 volume = a->m_Volume;
  ASSERT_TRUE(track->PlayStream(Id("music_c"), 1.0f, true, 0, 400, nullptr, MasterVolume::VG_Special));
  // The count also shows that a waiting stream has no fade of its own yet: neither music_b nor
  // music_c has been given a fade-in at this point.
  EXPECT_EQ(m_Manager->m_FadeMgr.FadeCount(), 1u) << "one fade, redirected";
  EXPECT_EQ(m_Manager->m_FadeMgr.FindFade(a)->StartVol, volume) << "from where it was";
  ASSERT_EQ(track->GetQueueLength(), 2u);
  EXPECT_EQ(Queued(track, 1)->StreamId, Id("music_c"));
  u32 frames = 0;
  while (Queued(track, 0)->StreamId == Id("music_a") && frames < 20) {
    Frames(1);
    ++frames;
  }
  // The count starts anew at the second play, so music_a leaves ten updates after the first play
  // and not eight.
  EXPECT_EQ(frames, 8u) << "the redirected fade takes its whole 400 ms from where it was";
  EXPECT_EQ(Queued(track, 0)->StreamId, Id("music_c"));
  EXPECT_EQ(track->GetQueueLength(), 1u);
}

TEST_F(TrackTest, StopAtOnceEmptiesTheQueueAndCallsTheIdleCallbackOnce) {
  StreamTrack* track = m_Manager->CreateTrack("Music", MasterVolume::VG_Music);
  int idle = 0;
  // The callback holds a reference to a local that is gone before TearDown deletes the manager.
  // Each case that sets one therefore ends with its track idle or destroyed, so that no late call
  // can reach the dead counter.
  track->m_IdleCallback = [&idle] { ++idle; };
  ASSERT_TRUE(track->PlayStream(Id("music_a"), 1.0f, true, 0, 0, nullptr, MasterVolume::VG_Special));
  ASSERT_TRUE(track->QueueStream(Id("music_b"), 1.0f, true, 0, nullptr, MasterVolume::VG_Special));
  Frames(1);
  track->Stop(0);
  EXPECT_EQ(track->GetQueueLength(), 0u);
  EXPECT_EQ(track->m_State, StreamTrack::TS_Idle);
  EXPECT_EQ(idle, 1);
  // The track is idle already, so neither this call nor the updates after it may report idleness a
  // second time.
  track->Stop(0);
  Frames(2);
  EXPECT_EQ(idle, 1);
  // Seven is the fixture's Buffers(), so the stopped head has given back every ring it held.
  EXPECT_EQ(g_BufferMgr.FreeCount(), 7u);
  EXPECT_EQ(sonoratest::Peak(Frames(1).left), 0);
}

TEST_F(TrackTest, StopWithAFadeFadesEveryEntryOutAndASilentOneEndsAtOnce) {
  StreamTrack* track = m_Manager->CreateTrack("Music", MasterVolume::VG_Music);
  int idle = 0;
  track->m_IdleCallback = [&idle] { ++idle; };
  ASSERT_TRUE(track->PlayStream(Id("music_a"), 0.0f, true, 0, 0, nullptr, MasterVolume::VG_Special));
  // This update ends the zero-length fade-in at its target of 0. The head is then silent with no
  // fade running, which is the state StopHead is to meet.
  Frames(1);
  ASSERT_EQ(QueuedStream(track, 0)->m_Volume, 0u);
  track->StopHead(500);
  EXPECT_EQ(track->GetQueueLength(), 0u) << "at volume 0 without a fade the fade-out is over at once";
  EXPECT_EQ(idle, 1);
  ASSERT_TRUE(track->PlayStream(Id("music_a"), 1.0f, true, 0, 0, nullptr, MasterVolume::VG_Special));
  ASSERT_TRUE(track->QueueStream(Id("music_b"), 1.0f, true, 0, nullptr, MasterVolume::VG_Special));
  // The fade-in of music_a ends here, so the two fades counted after the stop are both fade-outs.
  Frames(1);
  track->Stop(300);
  EXPECT_EQ(m_Manager->m_FadeMgr.FadeCount(), 2u) << "the queued stream fades out too";
  // 300 ms are six updates: after five both entries are still queued, and the sixth removes them
  // together.
  Frames(5);
  EXPECT_EQ(track->GetQueueLength(), 2u);
  Frames(1);
  EXPECT_EQ(track->GetQueueLength(), 0u);
  EXPECT_EQ(idle, 2);
}

TEST_F(TrackTest, AHeadThatEndsGivesWayToTheNextAndALoopingOnePlaysOn) {
  StreamTrack* track = m_Manager->CreateTrack("Announcer", MasterVolume::VG_Voice);
  ASSERT_TRUE(track->PlayStream(Id("line"), 1.0f, false, 0, 0, nullptr, MasterVolume::VG_Special));
  ASSERT_TRUE(track->QueueStream(Id("music_a"), 1.0f, true, 0, nullptr, MasterVolume::VG_Special));
  StereoAudioStream* line = QueuedStream(track, 0);
  u32 frames = 0;
  // A one-shot stream falls back to SS_Initd when it has played out. That happens during the
  // output part of a frame, so the loop ends before the next update can drop the entry and the
  // pointer stays good.
  while (line->m_State != SS_Initd && frames < 200) {
    Frames(1);
    ++frames;
  }
  ASSERT_EQ(Queued(track, 0)->StreamId, Id("line")) << "the head goes at the next update";
  // A frame puts out 10 * 160 = 1600 samples and the line has 33600, so it cannot have ended
  // within 21 frames.
  EXPECT_GT(frames, kLineSamples / (kFrameBlocks * 160));
  m_Manager->Update(kFrameSeconds);
  EXPECT_EQ(Queued(track, 0)->StreamId, Id("music_a"));
  // 150 frames are 7.5 s, about three times through the 2.45 s of music_a, so the stream must have
  // passed its loop end to be playing still.
  Frames(150);
  EXPECT_EQ(Queued(track, 0)->StreamId, Id("music_a"));
  EXPECT_EQ(QueuedStream(track, 0)->m_State, SS_Playing);
}

TEST_F(TrackTest, ALastHeadThatEndsMakesTheTrackIdleOnce) {
  StreamTrack* track = m_Manager->CreateTrack("Announcer", MasterVolume::VG_Voice);
  int idle = 0;
  track->m_IdleCallback = [&idle] { ++idle; };
  ASSERT_TRUE(track->PlayStream(Id("line"), 1.0f, false, 0, 0, nullptr, MasterVolume::VG_Special));
  // The line lasts about 21 frames, so the limit of 200 is reached only if the track never falls
  // idle.
  for (int frames = 0; frames < 200 && !track->IsIdle(); ++frames) Frames(1);
  EXPECT_TRUE(track->IsIdle());
  EXPECT_EQ(idle, 1);
  Frames(3);
  EXPECT_EQ(idle, 1);
}

TEST_F(TrackTest, TheMusicLevelReachesOnlyTheMusicGroupsHeads) {
  StreamTrack* fe = m_Manager->CreateTrack("FE", MasterVolume::VG_Music);
  StreamTrack* music = m_Manager->CreateTrack("Music", MasterVolume::VG_Music);
  StreamTrack* announcer = m_Manager->CreateTrack("Announcer", MasterVolume::VG_Voice);
  EXPECT_EQ(m_Manager->CreateTrack("Priority", MasterVolume::VG_Special), nullptr) << "three tracks at most";
  // The plays pass VG_Special, yet the checks below expect the heads to follow the group their
  // track was created with.
  ASSERT_TRUE(fe->PlayStream(Id("music_a"), 1.0f, true, 0, 0, nullptr, MasterVolume::VG_Special));
  ASSERT_TRUE(music->PlayStream(Id("music_b"), 1.0f, true, 0, 0, nullptr, MasterVolume::VG_Special));
  ASSERT_TRUE(announcer->PlayStream(Id("music_c"), 1.0f, true, 0, 0, nullptr, MasterVolume::VG_Special));
  Frames(1);
  // Setting the global changes no stream by itself. The heads take the level when the manager is
  // told that their group has changed, so the order of assignment and call matters here.
  Audio::gMusicVolume = 0.5f;
  m_Manager->OnMasterVolumeChange(MasterVolume::VG_Voice);
  EXPECT_EQ(QueuedStream(fe, 0)->m_Volume, 127u) << "a change of another group leaves the music heads alone";
  m_Manager->OnMasterVolumeChange(MasterVolume::VG_Music);
  // 127 * 0.5 is 63.5, cut down to 63.
  EXPECT_EQ(QueuedStream(fe, 0)->m_Volume, 63u);
  EXPECT_EQ(QueuedStream(music, 0)->m_Volume, 63u);
  EXPECT_EQ(QueuedStream(announcer, 0)->m_Volume, 127u);
  Audio::gVoiceVolume = 0.2f;
  Audio::gSFXVolume = 0.3f;
  m_Manager->OnMasterVolumeChange(MasterVolume::VG_Voice);
  m_Manager->OnMasterVolumeChange(MasterVolume::VG_SFX);
  EXPECT_EQ(QueuedStream(announcer, 0)->m_Volume, 127u) << "the voice group is stored as -1 and matches nothing";
  EXPECT_EQ(QueuedStream(fe, 0)->m_Volume, 63u);
  EXPECT_EQ(Queued(announcer, 0)->VolGroup, -1);
  // A fading head takes the new level at its next step.
  ASSERT_TRUE(music->PlayStream(Id("music_d"), 1.0f, true, 0, 1000, nullptr, MasterVolume::VG_Special));
  Audio::gMusicVolume = 1.0f;
  m_Manager->OnMasterVolumeChange(MasterVolume::VG_Music);
  // No update has run since the play, so the fading head still has its old volume, while the head
  // of fe, which has no fade, takes the new level within the call.
  EXPECT_EQ(QueuedStream(music, 0)->m_Volume, 63u);
  EXPECT_EQ(QueuedStream(fe, 0)->m_Volume, 127u);
}

TEST_F(TrackTest, WhatCannotBeQueuedIsRefusedAndNothingIsQueued) {
  StreamTrack* track = m_Manager->CreateTrack("Music", MasterVolume::VG_Music);
  // Queueing alone fills the track: the first stream goes to an idle track and the other three
  // wait, which makes the four entries the limit allows.
  for (const char* name : {"music_a", "music_b", "music_c", "music_d"})
    ASSERT_TRUE(track->QueueStream(Id(name), 1.0f, true, 0, nullptr, MasterVolume::VG_Special));
  struct Case {
    const char* what;
    u32 id;
    const char* param;
    const char* message;
  };
  const Case cases[] = {
      {"a fifth stream", Id("music_a"), nullptr, "holds 4 streams already"},
  };
  for (const Case& c : cases) {
    // The refusal is reported on stderr. Capturing it lets the case check the reason as well as
    // the false result.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(track->QueueStream(c.id, 1.0f, true, 0, c.param, MasterVolume::VG_Special)) << c.what;
    EXPECT_NE(testing::internal::GetCapturedStderr().find(c.message), std::string::npos) << c.what;
  }
  EXPECT_EQ(track->GetQueueLength(), 4u);
  // The full queue has to go first, or the refusals below would not start from an empty, idle
  // track.
  track->Stop(0);

  // These reasons rest on the fixture's list: "count" holds a number, "missing" names a file that
  // is never written, and the chant's path has a %s that the name parameter must fill.
  const Case refused[] = {
      {"a name the list does not hold", Id("nothing"), nullptr, "is not in the stream list"},
      {"a number in the list", Id("count"), nullptr, "is not in the stream list"},
      {"a listed file that is not on the disc", Id("missing"), nullptr, "the file cannot be opened"},
      {"an unknown name parameter", Id("stad_captain_chant"), "nonsense", "gives no text"},
      {"no name parameter", Id("stad_captain_chant"), nullptr, "needs a name parameter"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(track->PlayStream(c.id, 1.0f, true, 0, 0, c.param, MasterVolume::VG_Special));
    // Fetching the report also ends the capture, so it is taken once and kept for both the search
    // and the failure text.
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find(c.message), std::string::npos) << report;
    EXPECT_EQ(track->GetQueueLength(), 0u);
    EXPECT_EQ(track->m_State, StreamTrack::TS_Idle);
  }
  // A refused play leaves what plays alone.
  ASSERT_TRUE(track->PlayStream(Id("music_a"), 1.0f, true, 0, 0, nullptr, MasterVolume::VG_Special));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(track->PlayStream(Id("missing"), 1.0f, true, 0, 500, nullptr, MasterVolume::VG_Special));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(track->GetQueueLength(), 1u);
  // No update has run since the play, so even the zero-length fade-in is still in the list.
  EXPECT_EQ(m_Manager->m_FadeMgr.FadeCount(), 1u) << "only the fade-in of the head";
}

TEST_F(TrackTest, WithNoStreamSetTracksIgnorePlaysAndStayIdle) {
  StreamTrack* track = m_Manager->CreateTrack("Music", MasterVolume::VG_Music);
  // The flag is set after the track exists, so it has to be looked up at each play or queue call.
  // The configuration is shared by all cases, and TearDown clears the flag again.
  Config::Global().Set("no_stream", true);
  EXPECT_FALSE(track->PlayStream(Id("music_a"), 1.0f, true, 0, 0, nullptr, MasterVolume::VG_Special));
  EXPECT_FALSE(track->QueueStream(Id("music_a"), 1.0f, true, 0, nullptr, MasterVolume::VG_Special));
  EXPECT_EQ(track->m_State, StreamTrack::TS_Idle);
  EXPECT_EQ(track->GetQueueLength(), 0u);
}

TEST_F(TrackTest, TheOutsidePauseStopsTheHeadAndResumeWarmsItAgainFadingIn) {
  StreamTrack* track = m_Manager->CreateTrack("Music", MasterVolume::VG_Music);
  ASSERT_TRUE(track->PlayStream(Id("music_a"), 1.0f, true, 200, 0, nullptr, MasterVolume::VG_Special));
  // Eight frames cover the 200 ms fade-in and let the head get from warming to playing.
  Frames(8);
  StereoAudioStream* head = QueuedStream(track, 0);
  ASSERT_EQ(head->m_State, SS_Playing);
  track->Pause(0.0f, false);
  EXPECT_EQ(head->m_State, SS_Initd);
  // A paused head keeps its place in the queue but none of the rings.
  EXPECT_EQ(g_BufferMgr.FreeCount(), 7u);
  // The pause has to win over the stop: the entry must still be there for Resume to start again.
  track->Stop(0);
  Frames(3);
  EXPECT_EQ(track->GetQueueLength(), 1u) << "a paused track is not stopped, nor its stopped head dropped";
  EXPECT_EQ(sonoratest::Peak(Frames(1).left), 0);
  // m_Generation goes up with each warm-up, so comparing it tells a fresh start from a stream that
  // merely went on.
  const u32 warmUps = head->m_Generation;
  track->Resume();
  EXPECT_EQ(head->m_Generation, warmUps + 1) << "warmed again from the start of its file";
  EXPECT_EQ(head->m_Volume, 0u);
  ASSERT_NE(m_Manager->m_FadeMgr.FindFade(head), nullptr);
  Frames(5);
  EXPECT_EQ(head->m_Volume, 127u);
  EXPECT_GT(sonoratest::Peak(Frames(1).left), 1000);
}

TEST_F(TrackTest, DestroyingTheTracksStopsTheirStreamsAtOnce) {
  StreamTrack* track = m_Manager->CreateTrack("Music", MasterVolume::VG_Music);
  int idle = 0;
  track->m_IdleCallback = [&idle] { ++idle; };
  ASSERT_TRUE(track->PlayStream(Id("music_a"), 1.0f, true, 0, 0, nullptr, MasterVolume::VG_Special));
  ASSERT_TRUE(track->QueueStream(Id("music_b"), 1.0f, true, 0, nullptr, MasterVolume::VG_Special));
  Frames(1);
  // The track pointer is not used after this call; the checks go through the manager, the
  // callback's counter and the ring count.
  m_Manager->DestroyAllTracks();
  EXPECT_EQ(m_Manager->GetTrackCount(), 0u);
  EXPECT_EQ(m_Manager->GetTrack(Id("Music")), nullptr);
  EXPECT_EQ(idle, 1);
  // The rings are back before any further update, so new tracks could use them straight away.
  EXPECT_EQ(g_BufferMgr.FreeCount(), 7u);
  // The streams themselves go a little later: the manager destroys them from its delete list
  // during a frame.
  Frames(1);
  EXPECT_EQ(m_Manager->DeleteListLength(), 0u);
}

}  // namespace
