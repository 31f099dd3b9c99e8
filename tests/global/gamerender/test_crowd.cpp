// The crowd's pictures: the texture a crowd model draws with, the frames and
// their constant, the strips a state change loads into the crowd texture, the
// goal and the kick-off, a strip that lands after the match is gone, and (in
// the release program) the stadium's own strips.
#include "global/src/gamerender/crowd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/global/src/eventman/eventman.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "sdk/os/os.h"
#include "tests/global/gamerender/gamerender_fixture.h"

namespace {

using namespace gamerendertest;

// Record bytes that tell the strips apart.
constexpr u8 kIdleBytes = 0x11;
constexpr u8 kHappyBytes = 0x22;
constexpr u8 kMarked = 0x77;

// An event as the dispatch hands it over, with a goal's payload or none.
class CrowdEvent {
public:
  CrowdEvent(u32 id, bool goalPayload) {
    m_pEvent = new (m_Bytes) Event();
    m_pEvent->m_uEventID = id;
    if (goalPayload) m_pEvent->ConstructData<GoalScoredData>();
  }
  Event* operator->() { return m_pEvent; }
  Event* get() { return m_pEvent; }

private:
  alignas(16) unsigned char m_Bytes[EventManager::RecordSize<GoalScoredData>()];
  Event* m_pEvent;
};

std::string Strip(u8 fill) {
  return Bundle({{glGetTexture("crowd/strip"), CmprRecord(CROWD_TEXTURE_SIZE, CROWD_TEXTURE_LEVELS, fill)}});
}

f32 FrameConstant() { return glConstantGet(CROWD_FRAME_CONSTANT).x; }

// Marks the crowd texture, so that a load that does (or does not) come shows.
void MarkCrowdTexture() {
  PlatTexture* texture = glx_GetTex(glGetTexture(CROWD_TEXTURE_NAME), false, false);
  ASSERT_NE(texture, nullptr);
  std::memset(texture->m_pTiled, kMarked,
              LBTextureSize(texture->m_Format, texture->m_Width, texture->m_Height, texture->m_Levels));
}

class CrowdTest : public GameRenderTest {
protected:
  void SetUp() override {
    GameRenderTest::SetUp();
#if TZ_RELEASE
    // The disc stores its paths in lower case, as every read looks them up.
    const std::string prefix = "art/crowd/vantor_stadium_";
    CrowdManager::instance.SetStadium(kStadium);
#else
    const std::string prefix = "art/crowd/";
    g_bCrowdStall = false;
    g_bCrowdTweaking = false;
    g_fTimeScale = 1.0f;
#endif
    m_Disc.Write(prefix + "idle.glt", Strip(kIdleBytes));
    m_Disc.Write(prefix + "happy.glt", Strip(kHappyBytes));
    crowd.Initialize();
  }
  void TearDown() override {
    GameRenderTest::TearDown();
#if !TZ_RELEASE
    g_bCrowdStall = false;
    g_bCrowdTweaking = false;
    g_fTimeScale = 1.0f;
#endif
  }

  // The update at which the frame first advances, and the frame's number
  // after each of n updates.
  std::vector<s32> Frames(f32 dt, int n) {
    std::vector<s32> frames;
    for (int i = 0; i < n; ++i) {
      crowd.Update(dt);
      frames.push_back(crowd.m_nCurrentFrame);
    }
    return frames;
  }

  static constexpr const char* kStadium = "Vantor_Stadium";
  CrowdManager& crowd = CrowdManager::instance;
};

// ---- the texture ---------------------------------------------------------------------------

TEST_F(CrowdTest, CrowdModelsKeepTheirOwnTextureUntilTheFirstUpdate) {
  EXPECT_EQ(crowd.GetTextureHandle(0x1234u), CROWD_NO_TEXTURE);
  EXPECT_EQ(crowd.m_nCurrentFrame, -1);
  EXPECT_EQ(crowd.m_State, Crowd_Idle);
  EXPECT_STREQ(crowd.m_szTexture, "idle/idle");
  crowd.Update(0.0f);
  EXPECT_EQ(crowd.GetTextureHandle(0x1234u), glGetTexture("idle/idle"));
  EXPECT_EQ(crowd.GetTextureHandle(0u), glGetTexture("idle/idle")) << "the model's texture is not looked at";

  // The crowd texture itself: made for the match, zeroed, no strip loaded.
  const PlatTexture* texture = glx_GetTex(glGetTexture("idle/idle"), false, false);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->m_Width, 512);
  EXPECT_EQ(texture->m_Height, 512);
  EXPECT_EQ(texture->m_Levels, 7);
  EXPECT_EQ(texture->m_Format, ZKTex_CMPR);
  EXPECT_TRUE(AllBytes("idle/idle", 0));
  EXPECT_FALSE(ReadsPending()) << "a match starts idle and loads no strip";

  // The next match's crowd starts again from its own texture.
  TearDownMatch();
  m_MatchMark = glResourceMark();
  crowd.Initialize();
  EXPECT_EQ(crowd.GetTextureHandle(0u), CROWD_NO_TEXTURE);
}

// ---- frames ----------------------------------------------------------------------------------

TEST_F(CrowdTest, AFrameStaysMoreThanTwoFifteenthsOfASecondAndTheRemainderIsDropped) {
  // At 0.05 s a frame, the time passes 0.1333 on the third update (0.05,
  // 0.10, 0.15), and starts again from 0, not from the 0.0167 beyond it.
  const std::vector<s32> frames = Frames(0.05f, 9);
  EXPECT_EQ(frames, (std::vector<s32>{-1, -1, 0, 0, 0, 1, 1, 1, 2}));
  EXPECT_FLOAT_EQ(FrameConstant(), 0.25f);
  crowd.Update(0.2f);
  crowd.Update(0.2f);
  EXPECT_EQ(crowd.m_nCurrentFrame, 4) << "at most one frame an update";
  EXPECT_FLOAT_EQ(crowd.m_fTime, 0.0f);
  EXPECT_FLOAT_EQ(FrameConstant(), 0.5f);
  for (int i = 0; i < 3; ++i) crowd.Update(0.2f);
  EXPECT_EQ(crowd.m_nCurrentFrame, 7);
  EXPECT_FLOAT_EQ(FrameConstant(), 0.875f);
  crowd.Update(0.2f);
  EXPECT_EQ(crowd.m_nCurrentFrame, 0) << "eight frames, then the first again";
  EXPECT_FLOAT_EQ(FrameConstant(), 0.0f);
  crowd.Update(0.0f);
  EXPECT_EQ(crowd.m_nCurrentFrame, 0) << "paused";
}

TEST_F(CrowdTest, EachStateHasItsStripAndSpeed) {
  struct Case {
    eCrowdState state;
    u8 strip;
    f32 scale;
    // The frames after six updates of 0.05 s.
    std::vector<s32> frames;
  };
  const Case cases[] = {
      {Crowd_Happy, kIdleBytes, 1.625f, {0, 1, 1, 2, 2, 3}},
      {Crowd_Excited, kHappyBytes, 1.0f, {0, 0, 1, 1, 1, 2}},
      {Crowd_Idle, kIdleBytes, 1.0f, {0, 0, 1, 1, 1, 2}},
  };
  for (const Case& c : cases) {
    crowd.Update(0.05f);
    MarkCrowdTexture();
    crowd.SetState(c.state);
    EXPECT_EQ(crowd.m_State, c.state);
    EXPECT_FLOAT_EQ(crowd.m_fAnimScale, c.scale);
    EXPECT_EQ(crowd.m_nCurrentFrame, 0);
    EXPECT_FLOAT_EQ(crowd.m_fTime, 0.0f);
    EXPECT_FLOAT_EQ(FrameConstant(), 0.0f);
    EXPECT_TRUE(ReadsPending()) << "the strip loads while the match goes on";
    EXPECT_TRUE(AllBytes("idle/idle", kMarked));
    ServiceReads();
    EXPECT_TRUE(AllBytes("idle/idle", c.strip)) << c.state;
    // 1.625 times as fast: 0.08125 a step passes 0.1333 every second update.
    EXPECT_EQ(Frames(0.05f, 6), c.frames) << c.state;
  }
  // The state it is in already: nothing restarts, nothing loads.
  crowd.SetState(Crowd_Idle);
  EXPECT_NE(crowd.m_nCurrentFrame, 0);
  EXPECT_FALSE(ReadsPending());
}

TEST_F(CrowdTest, AStateOutsideTheTableChangesNothing) {
  testing::internal::CaptureStderr();
  crowd.SetState(static_cast<eCrowdState>(3));
  crowd.SetState(static_cast<eCrowdState>(-1));
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_EQ(crowd.m_State, Crowd_Idle);
  EXPECT_FALSE(ReadsPending());
  EXPECT_NE(report.find("3 is no crowd state"), std::string::npos) << report;
}

// ---- the match's events --------------------------------------------------------------------------

TEST_F(CrowdTest, AGoalMakesTheCrowdExcitedAndTheKickOffCalmsItOnce) {
  crowd.Update(0.05f);
  CrowdEvent goal(GE_GOAL_SCORED, /*goalPayload=*/true);
  CrowdEvent kickOff(GE_KICKOFF, /*goalPayload=*/false);
  CrowdManager::EventHandler(kickOff.get(), &crowd);
  EXPECT_FALSE(ReadsPending()) << "the first kick-off finds the crowd idle";

  CrowdManager::EventHandler(goal.get(), &crowd);
  EXPECT_EQ(crowd.m_State, Crowd_Excited);
  ServiceReads();
  EXPECT_TRUE(AllBytes("idle/idle", kHappyBytes));
  MarkCrowdTexture();
  CrowdManager::EventHandler(goal.get(), &crowd);
  EXPECT_FALSE(ReadsPending()) << "a second goal loads nothing";
  EXPECT_TRUE(AllBytes("idle/idle", kMarked));

  CrowdManager::EventHandler(kickOff.get(), &crowd);
  EXPECT_EQ(crowd.m_State, Crowd_Idle);
  ServiceReads();
  EXPECT_TRUE(AllBytes("idle/idle", kIdleBytes));
  MarkCrowdTexture();
  CrowdManager::EventHandler(kickOff.get(), &crowd);
  ServiceReads();
  EXPECT_TRUE(AllBytes("idle/idle", kMarked)) << "the idle strip loads once";
}

TEST_F(CrowdTest, AGoalWithoutItsPayloadAndOtherEventsAreIgnored) {
  CrowdEvent bare(GE_GOAL_SCORED, /*goalPayload=*/false);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  CrowdManager::EventHandler(bare.get(), &crowd);
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(crowd.m_State, Crowd_Idle);
  for (u32 id : {static_cast<u32>(GE_GAME_PAUSED), static_cast<u32>(GE_SHOT), static_cast<u32>(GE_POST_RESET)}) {
    CrowdEvent other(id, /*goalPayload=*/true);
    crowd.m_State = Crowd_Excited;
    CrowdManager::EventHandler(other.get(), &crowd);
    EXPECT_EQ(crowd.m_State, Crowd_Excited) << id;
  }
  EXPECT_FALSE(ReadsPending());
  CrowdManager::EventHandler(bare.get(), nullptr);   // no crowd given: nothing to call
}

TEST_F(CrowdTest, AStripThatLandsAfterTheMatchIsGoneIsFreed) {
  const u32 free = StandardAllocator.TotalFreeMemory();
  crowd.SetState(Crowd_Excited);
  ASSERT_TRUE(ReadsPending());
  TearDownMatch();
  ASSERT_EQ(glx_GetTex(glGetTexture("idle/idle"), false, false), nullptr);
  ServiceReads();
  EXPECT_GE(StandardAllocator.TotalFreeMemory(), free) << "the file's block went back to the heap";
  EXPECT_EQ(glx_GetTex(glGetTexture("crowd/strip"), false, false), nullptr) << "nothing registered";
  EXPECT_EQ(glx_SetLoadCallback(nullptr), nullptr) << "no redirection left behind";
}

TEST_F(CrowdTest, AStripLoadPutsBackTheRedirectionItFound) {
  const auto other = [](u32 handle) { return handle; };
  glx_SetLoadCallback(other);
  crowd.SetState(Crowd_Excited);
  ServiceReads();
  EXPECT_TRUE(AllBytes("idle/idle", kHappyBytes));
  EXPECT_EQ(glx_SetLoadCallback(nullptr), static_cast<glxTextureLoadCallback>(other));
}

TEST_F(CrowdTest, TimingSumsTheBracketedSubmissionsUntilReset) {
  OSSetFixedFrameMode(false, 0);   // the ticker runs with the clock
  CrowdManager::ResetTiming();
  EXPECT_FLOAT_EQ(CrowdManager::GetTimeSpent(), 0.0f);
  CrowdManager::BeginTiming();
  volatile u32 spin = 0;
  for (int i = 0; i < 200000; ++i) spin = spin + 1;
  CrowdManager::EndTiming();
  const f32 once = CrowdManager::GetTimeSpent();
  EXPECT_GT(once, 0.0f);
  CrowdManager::BeginTiming();
  CrowdManager::EndTiming();
  EXPECT_GE(CrowdManager::GetTimeSpent(), once);
  CrowdManager::ResetTiming();
  EXPECT_FLOAT_EQ(CrowdManager::GetTimeSpent(), 0.0f);
}

#if TZ_RELEASE
TEST_F(CrowdTest, TheReleaseCrowdLoadsTheStadiumsOwnStrips) {
  // The fixture wrote only the stadium's strips: the shared ones are absent.
  crowd.SetState(Crowd_Excited);
  ServiceReads();
  EXPECT_TRUE(AllBytes("idle/idle", kHappyBytes));

  crowd.SetStadium(nullptr);
  EXPECT_STREQ(crowd.m_szStadium, "");
  const std::string longName(100, 's');
  crowd.SetStadium(longName.c_str());
  EXPECT_EQ(std::strlen(crowd.m_szStadium), 63u) << "cut, and still ended";
  // The file name holds the whole kept name (there is no such strip).
  testing::internal::CaptureStderr();
  crowd.SetState(Crowd_Idle);
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("is cut"), std::string::npos);
  EXPECT_FALSE(ReadsPending());
  crowd.SetStadium(kStadium);
}
#else
TEST_F(CrowdTest, TheTweakTableStallsTheFrameScalesTimeAndSetsTheState) {
  g_bCrowdStall = true;
  for (int i = 0; i < 3; ++i) crowd.Update(0.05f);
  EXPECT_EQ(crowd.m_nCurrentFrame, 0);
  crowd.Update(0.2f);
  EXPECT_EQ(crowd.m_nCurrentFrame, 1) << "the frames go on";
  EXPECT_FLOAT_EQ(FrameConstant(), 0.0f) << "but the constant stays at 0";
  g_bCrowdStall = false;

  g_fTimeScale = 2.0f;
  crowd.m_fTime = 0.0f;
  crowd.Update(0.05f);
  crowd.Update(0.05f);
  EXPECT_EQ(crowd.m_nCurrentFrame, 2) << "twice as fast: 0.1, 0.2";
  g_fTimeScale = 1.0f;

  g_eState = Crowd_Happy;
  crowd.Update(0.0f);
  EXPECT_EQ(crowd.m_State, Crowd_Idle) << "only while tweaking is allowed";
  g_bCrowdTweaking = true;
  crowd.Update(0.0f);
  EXPECT_EQ(crowd.m_State, Crowd_Happy);
  EXPECT_FLOAT_EQ(crowd.m_fAnimScale, 1.625f);
  g_eState = Crowd_Idle;
}
#endif

}  // namespace
