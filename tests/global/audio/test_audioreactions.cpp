// The audio's reactions to game events through the event dispatch: the
// impact sounds with their levels and throttles, the start-of-play whistle
// and the emitter pool, the rumble, pause and resume, and a match's absence.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/core/taskman.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/powerup.h"
#include "global/src/gevent/eventdata.h"
#include "sdk/sonora/sonora_internal.h"
#include "global/src/gamerender/npcmanager.h"
#include "global/src/world/stadium.h"
#include "tests/global/audio/match_audio_fixture.h"
#include "tests/support/npcfixture.h"
#include "tests/support/scratch_folder.h"
#include "sdk/dvd/dvd.h"

namespace {

using namespace matchaudiotest;

// Checks how game events turn into sounds by raising them against a running match and then looking
// at the sounds a play set tracks, at the emitters or at the peak of the mix. The fixture
// publishes a bare ball through g_pBall and puts the task manager in a state where wall and net
// hits are heard. Throttles are measured on g_fAudioTimer, so the tests step it by hand between
// hits. SetUp builds on the match fixture and TearDown undoes it in reverse order. The boss tests
// derive from this class and swap the boss's sound player for a recorder.
class AudioReactionTest : public MatchAudioTest {
protected:
  void SetUp() override {
    MatchAudioTest::SetUp();
    m_Ball = new cBall(BALL_BARE);
    // The wall test looks for this y of 2.0 in the emitter, so the position must differ from the
    // origin.
    m_Ball->m_v3Position = tzVector3{1.0f, 2.0f, 0.5f};
    g_pBall = m_Ball;
    // The task manager is started once and left running for later tests. That is why its state is
    // saved here and put back in TearDown.
    if (tzTaskManager::m_pInstance == nullptr) tzTaskManager::Startup(TZ_STATE_BOOT);
    m_SavedState = tzTaskManager::m_pInstance->m_CurrState;
    SetState(0x2);
  }
  void TearDown() override {
    // The global is cleared before the ball is deleted, so nothing run during the rest of the
    // teardown can reach a freed ball through it.
    g_pBall = nullptr;
    delete m_Ball;
    SetState(m_SavedState);
    MatchAudioTest::TearDown();
  }

  static void SetState(u32 state) { tzTaskManager::m_pInstance->m_CurrState = state; }

  // The factors 0.6 and 0.8 make the vector's length equal to the speed: 20 gives (0, 12, 16),
  // whose length is 20.
  void Post(f32 speed) {
    Raise<CollisionBallGoalpostData>(GE_BALL_GOALPOST_COLLISION, [speed](CollisionBallGoalpostData& d) {
      d.v3CollisionVelocity = tzVector3{0.0f, speed * 0.6f, speed * 0.8f};
    });
  }
  // The wall event carries the collision length ready-made, so the speed goes in directly and no
  // vector is built.
  void Wall(f32 length) {
    Raise<CollisionBallWallData>(GE_BALL_WALL_COLLISION, [this, length](CollisionBallWallData& d) {
      d.pBall = m_Ball;
      d.fCollisionVecLen = length;
    });
  }
  // The sign matters: a falling ball has a negative vertical speed, so a hit that should sound
  // needs a value such as -4.5.
  void Ground(f32 vertical) {
    Raise<CollisionBallGroundData>(GE_BALL_GROUND_COLLISION, [this, vertical](CollisionBallGroundData& d) {
      d.pBall = m_Ball;
      d.fVecZComponent = vertical;
    });
  }

  // The peak of a post hit at that speed, once the previous one is over.
  int PostPeak(f32 speed) {
    Mix(40);
    // One second is well past the post's throttle of about 0.2 seconds, so the hit below is sure
    // to be heard.
    g_fAudioTimer += 1.0f;
    Post(speed);
    EXPECT_EQ(CountTracked(gStadGenSFX, STADSFX_BALL_HITS_POST), 1u) << speed;
    const int peak = PeakOf(Mix(24));
    // The sound is dropped from the tracked list so that the count of one also holds on the next
    // call.
    gStadGenSFX.StopPlayingAllTrackedSFX();
    return peak;
  }

  cBall* m_Ball = nullptr;
  u32 m_SavedState = 0;
};

TEST_F(AudioReactionTest, ImpactLevelsFollowTheCollisionSpeed) {
  const struct {
    const char* what;
    f32 (*level)(f32);
    f32 speed, expected;
  } cases[] = {
      {"post, slow", PostImpactLevel, 2.0f, 0.24f},      {"post, at the limit", PostImpactLevel, 35.0f, 0.8f},
      {"post, beyond", PostImpactLevel, 80.0f, 0.8f},     {"post, fast", PostImpactLevel, 28.0f, 0.64f},
      {"post, too slow", PostImpactLevel, 0.9f, IMPACT_SILENT},
      {"net, half", NetImpactLevel, 17.5f, 0.5f},         {"net, beyond", NetImpactLevel, 50.0f, 1.0f},
      {"net, too slow", NetImpactLevel, 0.5f, IMPACT_SILENT},
      {"wall, at the limit", WallImpactLevel, 35.0f, 1.0f}, {"wall, slowest", WallImpactLevel, 1.0f, 0.35f + 0.65f / 35.0f},
      {"wall, too slow", WallImpactLevel, 0.99f, IMPACT_SILENT},
      {"ground, half", BounceImpactLevel, -4.5f, 0.5f},   {"ground, hard", BounceImpactLevel, -20.0f, 1.0f},
      {"ground, soft", BounceImpactLevel, -0.5f, IMPACT_SILENT},
      {"ground, exactly the least", BounceImpactLevel, -1.0f, IMPACT_SILENT},
  };
  // The expected values fit simple ramps. A post hit at 28 gives 28 / 35 * 0.8 = 0.64, while at 2
  // the ramp would give 0.046 and the least level of 0.24 is expected. A wall hit at 1 gives 0.35
  // + 0.65 / 35, a bounce at -4.5 gives 4.5 / 9 = 0.5. A wall hit at exactly 1 sounds, a bounce at
  // exactly -1 does not.
  for (const auto& c : cases) EXPECT_NEAR(c.level(c.speed), c.expected, 1e-5f) << c.what;
  EXPECT_NEAR(WallImpactLevel(1.0f), 0.369f, 0.0005f);
}

TEST_F(AudioReactionTest, TwoPostHitsWithinTheThrottleGiveOneSound) {
  Post(20.0f);
  // 0.19 seconds is just inside the throttle. The refused hit must not renew the stamp, or the
  // next one, 0.21 seconds after the first, would be refused as well.
  g_fAudioTimer += 0.19f;
  Post(20.0f);
  EXPECT_EQ(CountTracked(gStadGenSFX, STADSFX_BALL_HITS_POST), 1u);
  g_fAudioTimer += 0.02f;
  Post(20.0f);
  EXPECT_EQ(CountTracked(gStadGenSFX, STADSFX_BALL_HITS_POST), 2u);
  // A hit too slow to sound still renews the stamp.
  g_fAudioTimer += 0.3f;
  Post(0.5f);
  g_fAudioTimer += 0.1f;
  // This hit comes 0.4 seconds after the last one heard but 0.1 seconds after the slow one. It
  // stays silent because the slow hit moved the stamp.
  Post(20.0f);
  EXPECT_EQ(CountTracked(gStadGenSFX, STADSFX_BALL_HITS_POST), 2u);
  // The post sound is not positioned.
  const SFXPlaySet* post = NewestTracked(gStadGenSFX, STADSFX_BALL_HITS_POST);
  ASSERT_NE(post, nullptr);
  EXPECT_FALSE(post->bIs3D);
}

TEST_F(AudioReactionTest, APostHitsLevelReachesTheKit) {
  const int slow = PostPeak(2.0f);
  const int fast = PostPeak(35.0f);
  const int faster = PostPeak(60.0f);
  // The ratios below mean something only if the loud hit stands well clear of silence.
  ASSERT_GT(fast, 1000);
  // The kit's gain follows the square of a level: 0.24 against 0.8.
  EXPECT_NEAR(static_cast<double>(slow) / fast, (0.24 * 0.24) / (0.8 * 0.8), 0.03);
  // Speeds above 35 are capped at the same level, so 60 must peak like 35.
  EXPECT_NEAR(static_cast<double>(faster) / fast, 1.0, 0.03);
}

// The first half runs in the normal state and shows position and throttles; the loop then repeats
// the hits in the two replay states with the throttles out of the way.
TEST_F(AudioReactionTest, WallAndNetHitsArePositionedAtTheBallAndQuietInReplays) {
  Wall(35.0f);
  const SFXPlaySet* wall = NewestTracked(gStadGenSFX, STADSFX_BALL_HITS_FORCE_FIELD);
  ASSERT_NE(wall, nullptr);
  EXPECT_TRUE(wall->bIs3D);
  ASSERT_NE(wall->emitter, nullptr);
  EXPECT_EQ(wall->emitter->posUpdateMethod, VECTORS);
  EXPECT_EQ(wall->emitter->pos.y, 2.0f);
  g_fAudioTimer += 0.1f;
  Wall(35.0f);
  EXPECT_EQ(CountTracked(gStadGenSFX, STADSFX_BALL_HITS_FORCE_FIELD), 1u) << "throttled";

  Raise<BallNetmeshEventData>(GE_BALL_NET_COLLISION,
                              [](BallNetmeshEventData& d) { d.v3CollisionVelocity = tzVector3{10.0f, 0.0f, 0.0f}; });
  EXPECT_EQ(CountTracked(gStadGenSFX, STADSFX_BALL_HITS_NET), 1u);
  // Half a second would let a post or wall hit through again, but it is still inside the net's
  // longer throttle.
  g_fAudioTimer += 0.5f;
  Raise<BallNetmeshEventData>(GE_BALL_NET_COLLISION,
                              [](BallNetmeshEventData& d) { d.v3CollisionVelocity = tzVector3{10.0f, 0.0f, 0.0f}; });
  EXPECT_EQ(CountTracked(gStadGenSFX, STADSFX_BALL_HITS_NET), 1u) << "a second's throttle";

  gStadGenSFX.StopPlayingAllTrackedSFX();
  for (u32 replay : {0x10u, 0x20000u}) {
    SetState(replay);
    // Two seconds clear the throttles of wall, net and post alike, so any silence below comes from
    // the replay state and not from an earlier hit.
    g_fAudioTimer += 2.0f;
    Wall(35.0f);
    Raise<BallNetmeshEventData>(GE_BALL_NET_COLLISION,
                                [](BallNetmeshEventData& d) { d.v3CollisionVelocity = tzVector3{10.0f, 0.0f, 0.0f}; });
    Post(20.0f);
    EXPECT_EQ(CountTracked(gStadGenSFX, STADSFX_BALL_HITS_FORCE_FIELD), 0u) << replay;
    EXPECT_EQ(CountTracked(gStadGenSFX, STADSFX_BALL_HITS_NET), 0u) << replay;
    EXPECT_EQ(CountTracked(gStadGenSFX, STADSFX_BALL_HITS_POST), 1u) << "the post sounds in replays too";
    gStadGenSFX.StopPlayingAllTrackedSFX();
  }
}

TEST_F(AudioReactionTest, AGroundHitSoundsOnlyWhenFallingFastEnough) {
  Ground(-0.5f);
  EXPECT_EQ(CountTracked(gStadGenSFX, STADSFX_BALL_BOUNCE), 0u);
  Ground(-4.5f);
  EXPECT_EQ(CountTracked(gStadGenSFX, STADSFX_BALL_BOUNCE), 1u);
  // The audio timer has not moved since the hit before, so a throttle of any length would show
  // here as a count of 1.
  Ground(-4.5f);
  EXPECT_EQ(CountTracked(gStadGenSFX, STADSFX_BALL_BOUNCE), 2u) << "bounces are not throttled";
}

// Every sound the power-up set keeps track of.
u32 PowerupSoundsTracked() {
  u32 n = 0;
  // The test does not name the sound an item makes, so the whole tracked list is counted whatever
  // the type.
  for (auto it = gPowerupSFX.GetTracked().GetIterator(); !it.Done(); it.Next()) ++n;
  return n;
}

TEST_F(AudioReactionTest, AnItemsBounceOnTheGroundSoundsOnlyWhenFallingFasterThanOne) {
  PowerupBase item;
  struct Case {
    f32 vertical;
    u32 heard;
  };
  for (const Case c : {Case{-0.5f, 0u}, Case{-1.0f, 0u}, Case{-3.0f, 1u}}) {
    SCOPED_TRACE(c.vertical);
    // Each case starts from an empty list, which makes the count the result of this one bounce.
    gPowerupSFX.StopPlayingAllTrackedSFX();
    Raise<CollisionPowerupGroundData>(GE_POWERUP_GROUND_COLLISION, [&item, &c](CollisionPowerupGroundData& d) {
      d.pPowerup = &item;
      d.eType = item.m_eType;
      d.fVecZComponent = c.vertical;
    });
    EXPECT_EQ(PowerupSoundsTracked(), c.heard);
  }
}

TEST_F(AudioReactionTest, APayloadOfAnotherClassIsRefusedAndPlaysNothing) {
  testing::internal::CaptureStderr();
  // The payload has a vertical speed that would give a loud bounce if it were read. The handler
  // asks for goalpost data, so the class check must turn it away.
  Raise<CollisionBallGroundData>(GE_BALL_GOALPOST_COLLISION, [](CollisionBallGroundData& d) { d.fVecZComponent = -9.0f; });
  // This event carries no payload at all, which is reported with a message different from the one
  // for a wrong class.
  Raise(GE_BALL_WALL_COLLISION);
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(gStadGenSFX.CountTracked(), 0u);
  EXPECT_NE(printed.find("Error: GetData() failed! Data types do not match!\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Error: Trying to get event data on event with none!\n"), std::string::npos) << printed;
}

TEST_F(AudioReactionTest, GoalkeepersSoundAtTheirPosition) {
  cPlayer& keeper = *m_Teams[1].m_pPlayers[4];
  keeper.m_v3Position = tzVector3{18.0f, -1.0f, 0.0f};
  const struct {
    u32 event, type;
  } cases[] = {{GE_GOALIE_RELEASE, BALLSFX_KICK}, {GE_GOALIE_BALL_CONTACT, BALLSFX_PASS_RECEIVE}, {GE_GOALIE_CATCH, BALLSFX_PASS}};
  for (const auto& c : cases) {
    Raise<GoalieSaveData>(c.event, [&keeper](GoalieSaveData& d) { d.pGoalie = &keeper; });
    // Looking up the newest sound by type keeps the cases apart, since the sounds of the earlier
    // ones may still be tracked.
    const SFXPlaySet* played = NewestTracked(gStadGenSFX, c.type);
    ASSERT_NE(played, nullptr) << c.type;
    ASSERT_NE(played->emitter, nullptr);
    EXPECT_EQ(played->emitter->pos.x, 18.0f);
  }
}

TEST_F(AudioReactionTest, TheStartOfPlayWhistlesAndTheMatchsFirstResetsTheEmitterPool) {
  // The wall hit is there for its emitter: whether that emitter is still active tells if the pool
  // has been reset.
  Wall(35.0f);
  SFXEmitter* emitter = NewestTracked(gStadGenSFX, STADSFX_BALL_HITS_FORCE_FIELD)->emitter;
  ASSERT_TRUE(PlatAudio::IsEmitterActive(emitter));
  Raise(GE_POST_RESET);
  EXPECT_EQ(CountTracked(gWorldSFX, WORLDSFX_HUD_WHISTLE_PLAY_START), 1u);
  EXPECT_TRUE(PlatAudio::IsEmitterActive(emitter)) << "not a starting game";
  // The flag works once: the reset event reads it, empties the pool and clears it, so later resets
  // in the match leave the emitters alone.
  gbStartingGame = true;
  Raise(GE_POST_RESET);
  EXPECT_EQ(CountTracked(gWorldSFX, WORLDSFX_HUD_WHISTLE_PLAY_START), 2u);
  EXPECT_FALSE(PlatAudio::IsEmitterActive(emitter));
  EXPECT_FALSE(gbStartingGame);
  // The end of the presentation resets the pool too.
  g_fAudioTimer += 1.0f;
  Wall(35.0f);
  emitter = NewestTracked(gStadGenSFX, STADSFX_BALL_HITS_FORCE_FIELD)->emitter;
  ASSERT_TRUE(PlatAudio::IsEmitterActive(emitter));
  Raise(GE_PRESENTATION_FINISHED);
  EXPECT_FALSE(PlatAudio::IsEmitterActive(emitter));
}

TEST_F(AudioReactionTest, TheRumblePlaysOneShakeAndItsEndStopsIt) {
  Raise(GE_CAMERA_RUMBLE_START);
  // A second start while the shake is playing must not add another one, otherwise the single stop
  // below might leave one running.
  Raise(GE_CAMERA_RUMBLE_START);
  EXPECT_EQ(CountTracked(gStadGenSFX, STADSFX_GEN_CAMERA_SHAKE), 1u);
  Raise(GE_CAMERA_RUMBLE_STOP);
  EXPECT_EQ(CountTracked(gStadGenSFX, STADSFX_GEN_CAMERA_SHAKE), 0u);
  Raise(GE_SIDELINE_EXPLOSION);
  EXPECT_EQ(CountTracked(gStadGenSFX, STADSFX_GEN_SIDELINE_EXPLODE), 1u);
}

TEST_F(AudioReactionTest, WithoutAMatchEveryEventIsIgnoredPauseAndResumeToo) {
  // The handlers are exercised with no match running. Each flag is set beforehand to the opposite
  // of what its event would leave, so that an ignored event can be told from a handled one.
  EndMatch();
  Raise(GE_GAME_PAUSED);
  EXPECT_FALSE(gbGameIsPaused);
  gbGameIsPaused = true;
  Raise(GE_GAME_RESUMED);
  EXPECT_TRUE(gbGameIsPaused);
  Raise(GE_KICKOFF);
  EXPECT_TRUE(gbGameIsPaused);
  gbGameIsPaused = false;
  Post(20.0f);
  Ground(-5.0f);
  Raise(GE_POST_RESET);
  Raise(GE_CAMERA_RUMBLE_START);
  EXPECT_EQ(gStadGenSFX.CountTracked() + gWorldSFX.CountTracked(), 0u);
  // A match is started again so that teardown finds one running, as it does after the other tests
  // of this class.
  StartMatch();
}

TEST_F(AudioReactionTest, PausingSilencesAndFreezesDelayedSoundsAndResumingRestartsTheCrowdLoops) {
  // Resuming starts the three loops by these names, so they have to be filled in before the pause
  // is raised.
  std::strcpy(CrowdMood::g_Settings.NeutralSampleName, "SFXCROWD_GEN_Loop_Neu");
  std::strcpy(CrowdMood::g_Settings.PositiveSampleName, "SFXCROWD_GEN_Loop_Pos");
  std::strcpy(CrowdMood::g_Settings.NegativeSampleName, "SFXCROWD_GEN_Loop_Neg");
  CrowdMood::g_Settings.CrowdMasterVolume = 1.0f;
  ASSERT_NE(gCrowdSFX.Play(CROWDSFX_LOOP_BOO, 1.0f, -1.0f, true, 100.0f), SFX_NO_HANDLE);
  // The third argument is the delay. At 0.1 seconds the whistle is still waiting in gDelayedSFX
  // when the pause arrives.
  ASSERT_NE(gWorldSFX.Play(WORLDSFX_HUD_WHISTLE_PLAY_START, 1.0f, 0.1f, true, 100.0f), SFX_NO_HANDLE);
  Mix(4);
  ASSERT_GT(PeakOf(Mix(4)), 0);

  Raise(GE_GAME_PAUSED);
  EXPECT_TRUE(gbGameIsPaused);
  EXPECT_EQ(CrowdMood::g_CrowdState.CrowdVolume, 0.0f);
  Mix(4);
  EXPECT_EQ(PeakOf(Mix(4)), 0);
  // Twenty updates of 0.02 make 0.4 seconds, four times the whistle's delay. It would have played
  // by now if the pause did not hold its countdown.
  for (int i = 0; i < 20; ++i) Update(0.02f);
  EXPECT_EQ(CountTracked(gWorldSFX, WORLDSFX_HUD_WHISTLE_PLAY_START), 0u) << "the delayed whistle waits";
  EXPECT_NEAR(gDelayedSFX[0].mf_DelayTime, 0.1f, 1e-6f);

  Raise(GE_GAME_RESUMED);
  EXPECT_FALSE(gbGameIsPaused);
  const CrowdMood::CROWD_AUDIO_INIT& crowd = CrowdMood::g_CrowdAudio;
  const struct {
    u32 voice;
    const char* sample;
  } loops[] = {{crowd.NeutralVoiceId, "SFXCROWD_GEN_Loop_Neu"},
               {crowd.PositiveVoiceId, "SFXCROWD_GEN_Loop_Pos"},
               {crowd.NegativeVoiceId, "SFXCROWD_GEN_Loop_Neg"}};
  for (const auto& loop : loops) {
    EXPECT_TRUE(PlatAudio::IsSFXPlaying(loop.voice)) << loop.sample;
    // Find hands back the address of the map's own slot, which itself holds a pointer to the
    // record; hence the two levels.
    SoundStrToIDNode** record = nullptr;
    ASSERT_TRUE(AudioLoader::gSonoraSoundDefineMap.Find(tzStringLowerHash(loop.sample), &record));
    EXPECT_EQ(sonora::g_Kit.fxVolGroup[(*record)->sonoraID], CrowdMood::CROWD_VOLUME_GROUP) << loop.sample;
  }
  // The pause took the crowd volume to 0; resuming brings it back to the master volume set at the
  // top.
  EXPECT_FLOAT_EQ(CrowdMood::g_CrowdState.CrowdVolume, 1.0f);
  Update(0.02f);
  // Together the two updates make 0.12 seconds, just over the 0.1 that was left when the game was
  // paused.
  Update(0.1f);
  EXPECT_EQ(CountTracked(gWorldSFX, WORLDSFX_HUD_WHISTLE_PLAY_START), 1u) << "the whistle counts on";
}

TEST_F(AudioReactionTest, NoCrowdResumesWithoutTheLoops) {
  Config::Global().Set("no_crowd", true);
  Raise(GE_GAME_PAUSED);
  Raise(GE_GAME_RESUMED);
  EXPECT_FALSE(gbGameIsPaused);
  // The voice id is still the value for none, which shows that no loop was started.
  EXPECT_EQ(CrowdMood::g_CrowdAudio.NeutralVoiceId, CrowdMood::CROWD_NO_ID);
  // The kick-off reset clears the pause too.
  gbGameIsPaused = true;
  Raise(GE_KICKOFF);
  EXPECT_FALSE(gbGameIsPaused);
}

TEST_F(AudioReactionTest, StopAllSoundsSilencesEveryVoiceWithoutPausing) {
  ASSERT_NE(gCrowdSFX.Play(CROWDSFX_LOOP_BOO, 1.0f, -1.0f, true, 100.0f), SFX_NO_HANDLE);
  Mix(4);
  ASSERT_GT(PeakOf(Mix(4)), 0);
  Raise(GE_STOP_ALL_SOUNDS);
  Mix(4);
  EXPECT_EQ(PeakOf(Mix(4)), 0);
  EXPECT_FALSE(gbGameIsPaused);
}

}  // namespace

// ---- the boss ----------------------------------------------------------------------------------

namespace {

using namespace matchaudiotest;

// The boss's sound player, hearing what it is asked to play.
class HeardBossSFX : public Audio::cCharacterSFX {
public:
  // Stores a copy of the request and reports that nothing was started, so the tests see what was
  // asked for without a voice being played.
  Audio::SFXHandle Play(Audio::SoundAttributes& request) override {
    m_Requests.push_back(request);
    return Audio::SFX_NO_HANDLE;
  }
  std::vector<Audio::SoundAttributes> m_Requests;
};

// Adds a stadium whose manager holds a boss with a recording sound player. The boss lives inside
// the stadium, so m_Boss is good only as long as m_Stadium is.
class BossSoundTest : public AudioReactionTest {
protected:
  void SetUp() override {
    AudioReactionTest::SetUp();
    m_Stadium = std::make_unique<BasicStadium>("Grumbo_Stadium");
    // A bodiless boss: the manager finds no templates on an empty disc.
    ScratchFolder empty;
    ASSERT_TRUE(DVDSetRoot(empty.Path().c_str()));
    m_Stadium->mpNPCManager = npcfixture::MakeBareNPCManager();
    // The real disc root is set again before SetUp ends, because the scratch folder is a local and
    // goes away with it.
    ASSERT_TRUE(DVDSetRoot(MD_DISC_DIR));
    m_Boss = m_Stadium->mpNPCManager->mpGorath;
    m_Voice = new HeardBossSFX();
    m_Boss->m_pCharacterSFX = m_Voice;
    m_Boss->mv3Position = tzVector3{{{5.0f, -3.0f, 0.0f}}};
  }
  void TearDown() override {
    // The stadium goes first, while the match and its audio are still up, in the reverse of the
    // order in SetUp.
    m_Stadium.reset();
    AudioReactionTest::TearDown();
  }
  std::unique_ptr<BasicStadium> m_Stadium;
  Gorath* m_Boss = nullptr;
  HeardBossSFX* m_Voice = nullptr;
};

TEST_F(BossSoundTest, TheBossEventsPlayItsSoundsWhereItIs) {
  const struct {
    u32 event;
    u32 sound;
  } cases[] = {{GE_GORATH_FALL, CHARSFX_GORATH_ACTIVATE}, {GE_GORATH_SOUND_CUE_72, CHARSFX_GORATH_ENTER},
               {GE_GORATH_SOUND_CUE_74, CHARSFX_JUMP},    {GE_GORATH_SOUND_CUE_75, CHARSFX_SLIDE},
               {GE_GORATH_SOUND_CUE_78, CHARSFX_GORATH_ROAR}, {GE_GORATH_FIELDER_CONTACT, CHARSFX_HIT_REACT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.event);
    m_Voice->m_Requests.clear();
    Raise(c.event);
    ASSERT_FALSE(m_Voice->m_Requests.empty());
    // The first request is the one compared, since a fielder contact makes two and its spoken line
    // comes second.
    const Audio::SoundAttributes& r = m_Voice->m_Requests[0];
    EXPECT_EQ(r.mu_Type, c.sound);
    EXPECT_EQ(r.posUpdateMethod, VECTORS);
    EXPECT_EQ(r.pos.x, 5.0f);
    EXPECT_EQ(r.pos.y, -3.0f);
  }
  // The hit is heard with a hit line too; the attack cue is a line alone.
  m_Voice->m_Requests.clear();
  Raise(GE_GORATH_FIELDER_CONTACT);
  EXPECT_EQ(m_Voice->m_Requests.size(), 2u);
  m_Voice->m_Requests.clear();
  Raise(GE_GORATH_SOUND_CUE_80);
  EXPECT_EQ(m_Voice->m_Requests.size(), 1u);
}

TEST_F(BossSoundTest, TwoBossFootstepsInARowNeverShareAWalkSound) {
  std::set<u32> used;
  u32 last = 0;
  for (int i = 0; i < 60; ++i) {
    m_Voice->m_Requests.clear();
    Raise(GE_GORATH_SOUND_CUE_77);
    ASSERT_EQ(m_Voice->m_Requests.size(), 1u);
    const Audio::SoundAttributes& r = m_Voice->m_Requests[0];
    EXPECT_GE(r.mu_Type, static_cast<u32>(CHARSFX_WALK_01));
    EXPECT_LE(r.mu_Type, static_cast<u32>(CHARSFX_WALK_05));
    EXPECT_NE(r.mu_Type, last) << "step " << i;
    EXPECT_EQ(r.me_ClassType, CHAR);
    EXPECT_TRUE(r.mb_Update3DContinuously);
    last = r.mu_Type;
    used.insert(r.mu_Type);
  }
  // Sixty steps leave ample room for all five sounds. If each step picked evenly among the other
  // four, a given sound would be absent from the whole run about 3 times in 100 million.
  EXPECT_EQ(used.size(), 5u);
}

}  // namespace
