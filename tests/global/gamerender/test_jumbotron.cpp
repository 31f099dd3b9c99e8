// The big screen: its sixteen frame textures, the clip of each class, a
// clip's landing in the frames (a short clip and a long one), playing and
// stopping, the frame steps, the waits for a clip still loading, a clip that
// lands after the match is gone, and the development program's tweak
// commands.
#include "global/src/gamerender/jumbotron.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "global/src/db/gameinfo.h"
#include "global/src/render/presentation.h"
#include "tests/global/gamerender/gamerender_fixture.h"

namespace {

using namespace gamerendertest;

// The number is padded to three digits: frame 0 gives kickoff/frame000, and 16 gives
// kickoff/frame016, the first name past the set. The kickoff prefix holds for a clip of any class,
// since they all land in the same sixteen textures.
std::string FrameName(int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "kickoff/frame%03d", frame);
  return name;
}

// A clip of `count` textures, the k-th one's bytes first + k.
std::string Clip(int count, u8 first) {
  std::vector<std::pair<u32, std::string>> textures;
  for (int k = 0; k < count; ++k) {
    // These names differ from the frames' names on purpose of the checks: a frame can only be
    // filled when the landing redirects the texture, not because the bundle happens to carry the
    // right name.
    const std::string name = "jumbotron/clip_" + std::to_string(k);
    // A different byte for each texture tells later which one landed in which frame. The cast
    // would wrap past 255, but the values used here stay below it: Clip(17, 0x20) ends at 0x30.
    textures.push_back({glGetTexture(name.c_str()), CmprRecord(JUMBO_FRAME_SIZE, JUMBO_FRAME_LEVELS,
                                                               static_cast<u8>(first + k))});
  }
  return Bundle(textures);
}

// Works on the one shared Jumbotron instance and sets its members directly, as the game does
// before a load. Reads finish only when a test calls ServiceReads or the screen itself waits, so a
// test can stop between the start of a load and the landing.
class JumbotronTest : public GameRenderTest {
protected:
  void SetUp() override {
    GameRenderTest::SetUp();
    screen.Initialize();
  }

  // Loads the class's clip and lets it land.
  void LoadClip(eJumboType type) {
    // BeginLoad takes no argument and reads the class from this member, so it has to be set first.
    // After ServiceReads a clip whose file exists is in the frames and the state is Ready.
    screen.m_AnimationClass = type;
    screen.BeginLoad();
    ServiceReads();
  }

  // The instance outlives each test, so SetUp's Initialize has to bring it back to a known state.
  Jumbotron& screen = Jumbotron::instance;
};

// ---- the frames and the clips ---------------------------------------------------------------------

TEST_F(JumbotronTest, SixteenClearedFrameTexturesAreMadeForTheMatch) {
  EXPECT_EQ(screen.m_State, JState_Nothing);
  EXPECT_EQ(screen.m_AnimationClass, Jumbo_Nothing);
  EXPECT_EQ(screen.m_CurrentTexture, JUMBO_NO_TEXTURE);
  // With no clip loaded the current frame is -1, because 0 is already a real frame, and the number
  // of frames is 0 until a clip lands.
  EXPECT_EQ(screen.m_nCurrentFrame, -1);
  EXPECT_EQ(screen.m_nNumFrames, 0);
  EXPECT_EQ(screen.m_nMaxNumFrames, 16);
  for (int frame = 0; frame < 16; ++frame) {
    const PlatTexture* texture = glx_GetTex(glGetTexture(FrameName(frame).c_str()), false, false);
    // Stops the test here when a frame is absent, since the lines below read through the pointer.
    ASSERT_NE(texture, nullptr) << frame;
    EXPECT_EQ(texture->m_Width, 128);
    EXPECT_EQ(texture->m_Height, 128);
    EXPECT_EQ(texture->m_Levels, 5);
    EXPECT_EQ(texture->m_Format, ZKTex_CMPR);
    EXPECT_TRUE(AllBytes(FrameName(frame).c_str(), 0)) << frame;
  }
  // One name past the last must be unknown, which makes the count exactly sixteen and not merely
  // at least sixteen.
  EXPECT_EQ(glx_GetTex(glGetTexture("kickoff/frame016"), false, false), nullptr);
}

TEST_F(JumbotronTest, EveryClassLoadsItsClip) {
  struct Case {
    eJumboType type;
    const char* clip;
  };
#if TZ_RELEASE
  const Case cases[] = {{Jumbo_Kickoff, "kickoff"}, {Jumbo_Goal, "goal"}, {Jumbo_Wins, "wins"}};
#else
  const Case cases[] = {{Jumbo_Kickoff, "kickoff"},
                        {Jumbo_Goal, "goal"},
                        {Jumbo_VantorWins, "vantor_wins"},
                        {Jumbo_HulgarWins, "hg_wins"}};
#endif
  // Each clip gets its own byte, 0x10, 0x20 and so on, because all of them land in frame 0. With
  // one shared value a load that did nothing would still pass on the bytes of the clip before it.
  u8 fill = 0x10;
  for (const Case& c : cases) {
    m_Disc.Write(std::string("art/jumbotron/") + c.clip + ".glt", Clip(1, fill));
    LoadClip(c.type);
    EXPECT_STREQ(screen.m_szPrefix, c.clip);
    // From the second case on, BeginLoad starts from a screen that is already Ready and clears it
    // first. A plain Reset sets the class to Jumbo_Nothing, so BeginLoad has to carry the class
    // across.
    EXPECT_EQ(screen.m_AnimationClass, c.type) << "the class is kept over the reset";
    EXPECT_EQ(screen.m_State, JState_Ready) << c.clip;
    EXPECT_TRUE(AllBytes("kickoff/frame000", fill)) << c.clip;
    fill += 0x10;
  }
}

#if !TZ_RELEASE
TEST_F(JumbotronTest, TheWinningCaptainsClipFollowsTheWinnersTeam) {
  GameInfoManager::CreateInstance();
  GameInfoManager::s_pInstance->SetMode(GM_FRIENDLY);  // the match record that holds the sides' teams
  struct Case {
    eTeamID team;
    const char* clip;
  };
  // The third team has no winning clip of its own and falls back to the kick-off clip.
  const Case cases[] = {{TEAM_VANTOR, "vantor_wins"}, {TEAM_HULGAR, "hg_wins"}, {TEAM_BELMO, "kickoff"}};
  NisPlayer::Instance()->mWinnerSide = 1;
  for (const Case& c : cases) {
    // The losing side 0 always holds TEAM_HULGAR while the winner is side 1. A lookup on the wrong
    // side would give hg_wins in every case and fail for the first and the third.
    GameInfoManager::s_pInstance->SetTeam(0, TEAM_HULGAR);
    GameInfoManager::s_pInstance->SetTeam(1, c.team);
    screen.m_AnimationClass = Jumbo_WinnerCaptain;
    screen.BeginLoad();
    // The prefix is settled inside BeginLoad, before any read has finished, so it can be checked
    // at once and no clip has to be written to the disc.
    EXPECT_STREQ(screen.m_szPrefix, c.clip);
    ServiceReads();
  }
  // The player is reached through a shared instance, so the winner's side is put back by hand.
  NisPlayer::Instance()->mWinnerSide = 0;
  GameInfoManager::DestroyInstance();
}
#endif

TEST_F(JumbotronTest, AClassWithoutAClipLoadsNothing) {
  // The loop runs over plain integers because -1 is no enumerator. Each value has to be turned
  // away with a report, without a read.
  for (s32 type : {static_cast<s32>(Jumbo_Nothing), static_cast<s32>(Jumbo_Num), -1}) {
    screen.m_AnimationClass = static_cast<eJumboType>(type);
    testing::internal::CaptureStderr();
    screen.BeginLoad();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("has no clip"), std::string::npos) << type;
    // The state must stay Nothing. This differs from a valid class whose file cannot be found,
    // which leaves the screen Loading.
    EXPECT_EQ(screen.m_State, JState_Nothing) << type;
    EXPECT_FALSE(ReadsPending()) << type;
  }
}

TEST_F(JumbotronTest, EveryClipPlaysSixteenFramesWhateverItHolds) {
  // A long clip first: sixteen frames filled, the seventeenth texture skipped.
  m_Disc.Write("art/jumbotron/goal.glt", Clip(17, 0x20));
  LoadClip(Jumbo_Goal);
  // Texture k of the bundle goes to frame k, so frame 15 holds 0x2F, and the seventeenth texture,
  // with 0x30, goes nowhere.
  for (int frame = 0; frame < 16; ++frame) EXPECT_TRUE(AllBytes(FrameName(frame).c_str(), 0x20 + frame)) << frame;
  EXPECT_EQ(glx_GetTex(glGetTexture("kickoff/frame016"), false, false), nullptr);
  EXPECT_EQ(glx_GetTex(glGetTexture("jumbotron/clip_16"), false, false), nullptr) << "nothing of its own name";
  EXPECT_EQ(screen.m_nNumFrames, 16);

  // Then a short one: its five frames in front, the earlier clip's behind.
  m_Disc.Write("art/jumbotron/kickoff.glt", Clip(5, 0x60));
  LoadClip(Jumbo_Kickoff);
  // The five textures carry 0x60 to 0x64 and overwrite frames 0 to 4 only. Frames 5 to 15 are
  // neither cleared nor padded and keep 0x25 to 0x2F.
  for (int frame = 0; frame < 5; ++frame) EXPECT_TRUE(AllBytes(FrameName(frame).c_str(), 0x60 + frame)) << frame;
  for (int frame = 5; frame < 16; ++frame) EXPECT_TRUE(AllBytes(FrameName(frame).c_str(), 0x20 + frame)) << frame;
  EXPECT_EQ(screen.m_State, JState_Ready);
  // The count stays at sixteen and not five, so playing a short clip also runs through the older
  // frames behind it.
  EXPECT_EQ(screen.m_nNumFrames, 16);
  EXPECT_EQ(screen.m_nCurrentFrame, 0);
  EXPECT_STREQ(screen.m_szTexture, "kickoff/frame000");
  EXPECT_EQ(screen.m_CurrentTexture, JUMBO_NO_TEXTURE) << "ready, not yet on the screen";

  screen.BeginPlaying();
  std::vector<s32> frames;
  for (int i = 0; i < 17; ++i) {
    // One second is longer than a frame's time in either program, and an update steps by one frame
    // at most. Starting from frame 0, the fifteenth update gives 15, the sixteenth wraps to 0 and
    // the seventeenth gives 1.
    screen.Update(1.0f);
    frames.push_back(screen.m_nCurrentFrame);
  }
  EXPECT_EQ(frames.back(), 1) << "sixteen frames, then the first again";
  EXPECT_EQ(frames[14], 15);
}

TEST_F(JumbotronTest, AClipThatLandsAfterTheMatchIsGoneIsFreed) {
  m_Disc.Write("art/jumbotron/goal.glt", Clip(3, 0x30));
  // Measured before the load takes its block. The later check asks for at least this much, since
  // the teardown may also give back memory that was in use here.
  const u32 free = StandardAllocator.TotalFreeMemory();
  screen.m_AnimationClass = Jumbo_Goal;
  screen.BeginLoad();
  // The order matters: the read is queued, the match goes, and only then does the read finish, so
  // the landing finds no frame textures to fill.
  TearDownMatch();
  ServiceReads();
  EXPECT_GE(StandardAllocator.TotalFreeMemory(), free) << "the file's block went back to the heap";
  EXPECT_EQ(glx_GetTex(glGetTexture("kickoff/frame000"), false, false), nullptr);
  EXPECT_EQ(screen.m_State, JState_Ready);
  EXPECT_EQ(screen.m_nNumFrames, 16);
  // Setting a callback hands back the one it replaces, so null here means the landing took its own
  // away again. One left in place would redirect the textures of the next bundle loaded by
  // anybody.
  EXPECT_EQ(glx_SetLoadCallback(nullptr), nullptr) << "no redirection left behind";
}

// ---- playing ----------------------------------------------------------------------------------------

TEST_F(JumbotronTest, AFrameStaysItsTimeAndTheRemainderIsDropped) {
  m_Disc.Write("art/jumbotron/goal.glt", Clip(16, 0x40));
  LoadClip(Jumbo_Goal);
  screen.BeginPlaying();
  ASSERT_EQ(screen.m_State, JState_Playing);
#if TZ_RELEASE
  // 2/15 s a frame: at 0.05 s an update the third passes it.
  EXPECT_FLOAT_EQ(screen.m_fFramerate, 2.0f / 15.0f);
  // The time reaches 0.05, 0.10 and then 0.15 s, which is past 0.133 s, so every third update
  // steps: the third, the sixth and the ninth.
  const f32 dt = 0.05f;
  const std::vector<s32> expected = {0, 0, 1, 1, 1, 2, 2, 2, 3, 3};
#else
  // At 1/60 s an update the fourth brings the time to exactly the frame's
  // 1/15 s, which is not past it: the fifth does (12 frames a second).
  EXPECT_FLOAT_EQ(screen.m_fFramerate, 1.0f / 15.0f);
  const f32 dt = 1.0f / 60.0f;
  // Steps fall on the fifth and the tenth update, because the time starts again from zero. If the
  // surplus 1/60 s were carried over, the second step would already come at the ninth.
  const std::vector<s32> expected = {0, 0, 0, 0, 1, 1, 1, 1, 1, 2};
#endif
  std::vector<s32> frames;
  for (size_t i = 0; i < expected.size(); ++i) {
    screen.Update(dt);
    frames.push_back(screen.m_nCurrentFrame);
    if (i == 0) {
      EXPECT_EQ(screen.m_CurrentTexture, glGetTexture("kickoff/frame000")) << "on screen from the first update";
    }
  }
  EXPECT_EQ(frames, expected);
  EXPECT_EQ(screen.m_CurrentTexture, glGetTexture(FrameName(expected.back()).c_str()));
  EXPECT_STREQ(screen.m_szTexture, FrameName(expected.back()).c_str());

  // Stopping keeps the clip and the frame number and only takes the picture away. The state
  // returns to Ready, so BeginPlaying works again below without another load.
  screen.StopPlaying();
  EXPECT_EQ(screen.m_State, JState_Ready);
  EXPECT_EQ(screen.m_CurrentTexture, JUMBO_NO_TEXTURE);
  const s32 stopped = screen.m_nCurrentFrame;
  screen.Update(1.0f);
  EXPECT_EQ(screen.m_nCurrentFrame, stopped) << "only a playing screen steps";

  screen.BeginPlaying();
  // Reset is called on a playing screen and has to bring back the values seen after Initialize,
  // with both names empty.
  screen.Reset();
  EXPECT_EQ(screen.m_State, JState_Nothing);
  EXPECT_EQ(screen.m_AnimationClass, Jumbo_Nothing);
  EXPECT_EQ(screen.m_nCurrentFrame, -1);
  EXPECT_EQ(screen.m_nNumFrames, 0);
  EXPECT_STREQ(screen.m_szPrefix, "");
  EXPECT_STREQ(screen.m_szTexture, "");
  EXPECT_EQ(screen.m_CurrentTexture, JUMBO_NO_TEXTURE);
}

TEST_F(JumbotronTest, AClipAskedToPlayWhileLoadingIsNotStartedUntilItIsIn) {
  m_Disc.Write("art/jumbotron/kickoff.glt", Clip(2, 0x50));
  screen.m_AnimationClass = Jumbo_Kickoff;
  screen.BeginLoad();
  ASSERT_EQ(screen.m_State, JState_Loading);
  // The read is still pending here. The release program remembers the request in a state of its
  // own, while the development program ignores it and stays Loading.
  screen.BeginPlaying();
#if TZ_RELEASE
  EXPECT_EQ(screen.m_State, JState_PlayingButWaiting);
  screen.Update(1.0f);
  EXPECT_EQ(screen.m_CurrentTexture, JUMBO_NO_TEXTURE) << "nothing shows while it waits";
  ServiceReads();
  EXPECT_EQ(screen.m_State, JState_Playing) << "it plays once its clip is in";
#else
  EXPECT_EQ(screen.m_State, JState_Loading);
  ServiceReads();
  EXPECT_EQ(screen.m_State, JState_Ready) << "it waits for another BeginPlaying";
  screen.BeginPlaying();
  EXPECT_EQ(screen.m_State, JState_Playing);
#endif
}

// ---- waiting for a clip -------------------------------------------------------------------------------

TEST_F(JumbotronTest, AResetOrANewLoadWhileLoadingWaitsForTheClip) {
  m_Disc.Write("art/jumbotron/kickoff.glt", Clip(2, 0x70));
  m_Disc.Write("art/jumbotron/goal.glt", Clip(2, 0x90));
  screen.m_AnimationClass = Jumbo_Kickoff;
  screen.BeginLoad();
  // Without a pending read the reset would have nothing to wait for and the checks below would
  // prove nothing.
  ASSERT_TRUE(ReadsPending());
  testing::internal::CaptureStderr();
  // No ServiceReads is called: Reset has to finish the read itself. If it returned earlier, the
  // clip would land afterwards and turn the emptied screen Ready again.
  screen.Reset();
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(ReadsPending());
  EXPECT_TRUE(AllBytes("kickoff/frame000", 0x70)) << "the clip landed before the reset";
  EXPECT_EQ(screen.m_State, JState_Nothing) << "and the reset emptied the screen after it";
#if !TZ_RELEASE
  EXPECT_NE(report.find("the clip \"kickoff\" is still loading"), std::string::npos) << report;
#endif

  screen.m_AnimationClass = Jumbo_Kickoff;
  screen.BeginLoad();
  // In the release program this moves the screen to JState_PlayingButWaiting, so the next
  // BeginLoad has to wait from that state as well as from Loading.
  screen.BeginPlaying();
  testing::internal::CaptureStderr();
  screen.m_AnimationClass = Jumbo_Goal;
  screen.BeginLoad();
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(AllBytes("kickoff/frame000", 0x70)) << "the first clip landed";
  EXPECT_EQ(screen.m_State, JState_Loading) << "then the second started";
  EXPECT_STREQ(screen.m_szPrefix, "goal");
  ServiceReads();
  EXPECT_TRUE(AllBytes("kickoff/frame000", 0x90));
  // Ready and not Playing: the request to play belonged to the first clip and does not pass to the
  // second.
  EXPECT_EQ(screen.m_State, JState_Ready);
}

TEST_F(JumbotronTest, AClipThatNeverStartedLoadingIsNotWaitedFor) {
  // No file: the load does not start and the screen stays Loading; a reset
  // finds nothing to wait for.
  screen.m_AnimationClass = Jumbo_Goal;
  testing::internal::CaptureStderr();
  screen.BeginLoad();
  // Loading with no read under way shows that the state alone cannot tell whether a clip is
  // coming. A wait that went by it would never end.
  EXPECT_EQ(screen.m_State, JState_Loading);
  EXPECT_FALSE(ReadsPending());
  screen.Reset();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(screen.m_State, JState_Nothing);
}

#if TZ_RELEASE
TEST_F(JumbotronTest, WaitForLoadReturnsAtOnceUnlessAClipIsLoading) {
  m_Disc.Write("art/jumbotron/goal.glt", Clip(1, 0xA0));
  m_Disc.Write("art/jumbotron/kickoff.glt", Clip(1, 0xB0));
  LoadClip(Jumbo_Goal);
  screen.BeginPlaying();
  // A read of someone else's stays queued while the screen is playing.
  screen.m_AnimationClass = Jumbo_Kickoff;
  const eJumboState playing = screen.m_State;
  // This read does not belong to the screen. Its callback is handed the block and has to free it.
  glBeginLoadTextureBundle("jumbotron/kickoff.glt", [](void* block, unsigned long, void*) { tzFree(block); }, nullptr);
  screen.WaitForLoad();
  EXPECT_TRUE(ReadsPending());
  EXPECT_EQ(screen.m_State, playing);
  // Clears the foreign read away, so that what is pending after the next BeginLoad is the screen's
  // own.
  ServiceReads();

  screen.StopPlaying();
  // The class was set to kick-off above. No ServiceReads follows, so WaitForLoad has to bring the
  // clip in by itself.
  screen.BeginLoad();
  screen.WaitForLoad();
  EXPECT_FALSE(ReadsPending());
  EXPECT_TRUE(AllBytes("kickoff/frame000", 0xB0));
  EXPECT_EQ(screen.m_State, JState_Ready);
}
#endif

// ---- the development program's commands --------------------------------------------------------------------

#if !TZ_RELEASE
TEST_F(JumbotronTest, TheTweakCommandsRunOneAFrameWhileAllowed) {
  m_Disc.Write("art/jumbotron/hg_wins.glt", Clip(1, 0xC0));
  g_eAnimation = Jumbo_HulgarWins;
  g_bSetAnimation = true;
  g_bBeginLoad = true;
  // With tweaking off the flags are ignored but not cleared, which is why the same request still
  // runs once tweaking is allowed.
  screen.Update(0.0f);
  EXPECT_EQ(screen.m_AnimationClass, Jumbo_Nothing) << "only while tweaking is allowed";
  g_bJumboTweaking = true;
  screen.Update(0.0f);
  EXPECT_EQ(screen.m_AnimationClass, Jumbo_HulgarWins);
  EXPECT_FALSE(g_bSetAnimation);
  EXPECT_TRUE(g_bBeginLoad) << "one command a frame";
  EXPECT_EQ(screen.m_State, JState_Nothing);
  screen.Update(0.0f);
  EXPECT_FALSE(g_bBeginLoad);
  EXPECT_EQ(screen.m_State, JState_Loading);
  ServiceReads();
  g_bBeginPlaying = true;
  // The whole second passed in is not counted, so the next update shows frame 0 and not frame 1.
  screen.Update(1.0f);
  EXPECT_EQ(screen.m_State, JState_Playing);
  EXPECT_EQ(screen.m_CurrentTexture, JUMBO_NO_TEXTURE) << "a command's frame does nothing else";
  screen.Update(0.01f);
  EXPECT_EQ(screen.m_CurrentTexture, glGetTexture("kickoff/frame000"));
  // Of two requests raised together the stop is served first, and the reset stays set until the
  // following update.
  g_bStopPlaying = true;
  g_bReset = true;
  screen.Update(0.0f);
  EXPECT_EQ(screen.m_State, JState_Ready);
  screen.Update(0.0f);
  EXPECT_EQ(screen.m_State, JState_Nothing);
  EXPECT_FALSE(g_bReset);
  // These are globals that outlive the test, so they are put back for the tests that follow.
  g_bJumboTweaking = false;
  g_eAnimation = Jumbo_Kickoff;
}
#endif

}  // namespace
