// The super shot and the keeper's answer to it: the meter's shape, the green
// window and the slow motion; the outcome of the two presses and the
// developer's override; the shot played through its clip by a computer
// shooter of the default disc, with and without the captain's cut-scene, and
// broken off; the flight prepared for each outcome; and the keeper's side:
// the set-up, the swat thrown back, the contacts, the blast into the net,
// the stun, and the attack on a shooter winding up near him.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/global/src/sanim/posenode.h"
#include "engine/global/src/sanim/sanim.h"
#include "global/src/ai/animinventory.h"
#include "global/src/ai/animproperties.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/charactertemplates.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/field.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/fieldersts.h"
#include "global/src/ai/goaliesave.h"
#include "global/src/ai/goaliests.h"
#include "global/src/ai/shotmeter.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/gamerender/shoottoscoremeter.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/main/gameclock.h"
#include "global/src/physics/fakeballworld.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/render/drawablecharacter.h"
#include "tests/global/ai/goalie_fixture.h"

namespace goalietest {
namespace {

f32 Dist2(const tzVector3& a, const tzVector3& b) {
  const f32 dx = a.x - b.x, dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

// The match's super-shot windows as the default disc's tuning file sets them.
void DiscWindows(GameTweaks& gt) {
  gt.fShootToScoreSlowMoMin = 0.4f;
  gt.fShootToScoreSlowMoMax = 0.6f;
  gt.fShootToScoreYellowDistance = 0.05f;
  gt.fShootToScorePerfectFirstButtonTime = 0.9f;
  gt.fShootToScorePerfectSecondButtonTime = 0.12f;
  gt.fShootToScorePerfectDistanceTimeMin = 0.02f;
  gt.fShootToScorePerfectDistanceTimeMax = 0.04f;
}

class SuperShotTest : public KeeperMatch {
protected:
  void SetUp() override {
    KeeperMatch::SetUp();
    g_pGame->m_eGameState = GS_GAMEPLAY;
    DiscWindows(*g_pGame->m_pGameTweaks);
    m_Keeper = DiscKeeper(1);
    // The bare keeper's going took the class-wide tables with it.
    GoalieSave::InitData(m_Keeper);
    LooseBallAnims::Init(m_Keeper);
    FakeBallWorld::Init(m_Ball);
    FixedUpdateClock::mTimeScale = 1.0f;
#if !TZ_RELEASE
    TweakSTSIndex = 0;
#endif
  }
  void TearDown() override {
    for (cFielder* f : m_Fielders[0])
      if (f != nullptr && f->m_eActionState == ACTION_SHOOT_TO_SCORE) f->CleanUpAction();
    for (Goalie* g : m_Goalies)
      if (g != nullptr && g->GetBall() != nullptr) g->ReleaseBall();
    if (m_Ball->GetOwner() != nullptr) m_Ball->GetOwner()->ReleaseBall();
#if !TZ_RELEASE
    TweakSTSIndex = 0;
#endif
    FixedUpdateClock::mTimeScale = 1.0f;
    KeeperMatch::TearDown();
  }

  // Home player id made from the default disc's class in place of the bare
  // one, where the bare one stood.
  cFielder* DiscShooter(int id) {
    cFielder* f = CreateCharacter(id, 0, VANTOR);
    EXPECT_NE(f, nullptr);
    if (f == nullptr) return m_Fielders[0][id];
    cFielder* bare = m_Fielders[0][id];
    f->m_pTeam = &m_Teams[0];
    f->SetPosition(bare->m_v3Position);
    m_Teams[0].SetPlayer(f, id);
    delete bare;
    m_Fielders[0][id] = f;
    g_pCharacters[id] = f;
    g_pGame->RandomizePlayerUpdateOrder();
    return f;
  }
  // The shooter holds the ball where he stands, facing the attacked goal (+x).
  void Carry(cFielder* f, const tzVector3& at) {
    Place(f, at);
    f->SetPosition(at);
    f->m_aActualFacingDirection = f->m_aDesiredFacingDirection = 0;
    if (m_Ball->GetOwner() != nullptr) m_Ball->GetOwner()->ReleaseBall();
    m_Ball->SetPosition(V(at.x, at.y, BALL_RADIUS));
    PlaceBall(V(at.x, at.y, BALL_RADIUS));
    m_Ball->ClearShotInProgress();
    f->m_tNoPickupTimer.m_uPackedTime = 0;
    f->PickupBall(m_Ball);
  }
  // The away keeper on his line, facing the pitch.
  void KeeperHome(f32 y = 0.0f) {
    Place(m_Keeper, V(GoalLineX() - 1.0f, y, 0.0f));
    m_Keeper->SetPosition(m_Keeper->m_v3Position);
    m_Keeper->m_aActualFacingDirection = m_Keeper->m_aDesiredFacingDirection = 0x8000;
    m_Keeper->InitActionMove();
  }
  // Moves the shooter's clip to time t and runs his action for that step.
  static void StepTo(cFielder* f, f32 t, f32 dt) {
    cPN_SAnimController* c = f->m_pCurrentAnimController;
    c->m_fPrevTime = c->m_fTime;
    c->m_fTime = t;
    f->UpdateActionState(dt);
  }
  std::vector<u32> Numbers() {
    std::vector<u32> n;
    for (const Raised& r : TakeEvents()) n.push_back(r.number);
    return n;
  }
  static s32 IndexOf(const std::vector<u32>& n, u32 x) {
    for (size_t i = 0; i < n.size(); ++i)
      if (n[i] == x) return static_cast<s32>(i);
    return -1;
  }

  Goalie* m_Keeper = nullptr;
};

// ---- the meter's calculations ---------------------------------------------------------------------

TEST(SuperShotMeter, TheMeterRisesFromTheFirstJumpToOneAtTheMidpointAndFallsToNoneAtTheStrike) {
  const f32 tJ = 0.1f, tM = 0.2f, tB = 0.3f;
  struct Case {
    f32 t, value;
  };
  for (const Case& c : {Case{0.0f, 0.0f}, Case{0.099f, 0.0f}, Case{0.1f, 0.0f}, Case{0.15f, 0.5f}, Case{0.2f, 1.0f},
                        Case{0.25f, 0.5f}, Case{0.29f, 0.1f}, Case{0.3f, 0.0f}}) {
    EXPECT_NEAR(SuperShotMeterValue(c.t, tJ, tM, tB), c.value, 1e-4f) << c.t;
  }
  // A strike that starts before the first jump leaves no meter.
  EXPECT_FLOAT_EQ(SuperShotMeterValue(0.05f, 0.4f, 0.4f, 0.1f), 0.0f);
}

TEST(SuperShotMeter, TheSlowMotionAndTheGreenWindowFollowTheDistanceAndTheFirstPress) {
  GameTweaks gt;
  DiscWindows(gt);
  struct Slow {
    f32 d, scale;
  };
  for (const Slow& c : {Slow{3.0f, 0.4f}, Slow{10.0f, 0.4f}, Slow{15.0f, 0.5f}, Slow{20.0f, 0.6f}, Slow{40.0f, 0.6f}})
    EXPECT_NEAR(SuperShotSlowMo(gt, c.d), c.scale, 1e-5f) << c.d;
  // A perfect first press near the goal: the widest window (Max); farther
  // out it narrows, to Min x (Min / Max) at 20, held at Min.
  EXPECT_NEAR(SuperShotGreenWidth(gt, 0.9f, 10.0f), 0.04f, 1e-5f);
  EXPECT_NEAR(SuperShotGreenWidth(gt, 0.9f, 15.0f), 0.04f * 0.75f, 1e-5f);
  EXPECT_NEAR(SuperShotGreenWidth(gt, 0.9f, 20.0f), 0.02f, 1e-5f);
  // A worse first press narrows it, never below Min.
  EXPECT_NEAR(SuperShotGreenWidth(gt, 0.875f, 10.0f), 0.03f, 1e-5f);
  EXPECT_NEAR(SuperShotGreenWidth(gt, 0.5f, 10.0f), 0.02f, 1e-5f);
  EXPECT_NEAR(SuperShotGreenWidth(gt, 0.5f, 20.0f), 0.02f, 1e-5f);
  EXPECT_GT(SuperShotGreenWidth(gt, 0.89f, 12.0f), SuperShotGreenWidth(gt, 0.87f, 12.0f));
}

// ---- the outcome ------------------------------------------------------------------------------------

TEST_F(SuperShotTest, ThePressesDecideTheOutcomeAndTheDevelopersChoiceOverridesIt) {
  cFielder* f = m_Fielders[0][1];
  const f32 g = 0.03f;
  struct Case {
    const char* what;
    f32 b1, b2;
    eShootToScoreResult result;
    f32 stsValue;  // -1: not set
  };
  const Case cases[] = {
      {"both snapped", 0.9f, 0.12f, S2S_SUPER_SHOT, -1.0f},
      {"only the second snapped", 0.8f, 0.12f, S2S_SCORE, -1.0f},
      {"at the window's edge", 0.8f, 0.12f + g, S2S_SAVED_YELLOW, 0.0f},
      {"halfway to the yellow limit", 0.8f, 0.12f - (g + 0.01f), S2S_SAVED_YELLOW, 0.5f},
      {"just inside the limit", 0.8f, 0.12f + 0.0499f, S2S_SAVED_YELLOW, 0.995f},
      {"beyond the yellow", 0.8f, 0.2f, S2S_SAVED, -1.0f},
      {"the second missed", 0.9f, 0.0f, S2S_SAVED, -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f->m_pShotMeter->m_fSTSValue = -1.0f;
    f->DoCalcShootToScoreResult(0.9f, 0.12f, c.b1, c.b2, g);
    EXPECT_EQ(f->meS2SResult, c.result);
    if (c.stsValue >= 0.0f) {
      EXPECT_NEAR(f->m_pShotMeter->m_fSTSValue, c.stsValue, 0.01f);
    }
  }
#if !TZ_RELEASE
  // The developer's outcome, each step of the selector with its label.
  struct Tweak {
    eTweakDirection dir;
    s32 index;
    const char* label;
    eShootToScoreResult result;
  };
  const Tweak steps[] = {{TWEAK_Left, 0, "STS Default", S2S_SAVED},     {TWEAK_Right, 1, "STS Miss", S2S_SAVED},
                         {TWEAK_Right, 2, "STS Miss Stun", S2S_SAVED_YELLOW}, {TWEAK_Right, 3, "STS Score", S2S_SCORE},
                         {TWEAK_Right, 4, "STS Super", S2S_SUPER_SHOT}, {TWEAK_Right, 4, "STS Super", S2S_SUPER_SHOT}};
  for (const Tweak& s : steps) {
    TweakSTS(s.dir);
    EXPECT_EQ(TweakSTSIndex, s.index);
    EXPECT_STREQ(TweakSTSString, s.label);
    f->m_pShotMeter->m_fSTSValue = 0.7f;
    f->DoCalcShootToScoreResult(0.9f, 0.12f, 0.5f, 0.3f, g);
    EXPECT_EQ(f->meS2SResult, s.result) << s.label;
    if (s.index == 2) {
      EXPECT_FLOAT_EQ(f->m_pShotMeter->m_fSTSValue, 0.0f);
    }
  }
  for (int i = 0; i < 6; ++i) TweakSTS(TWEAK_Left);
  EXPECT_EQ(TweakSTSIndex, 0);
  EXPECT_STREQ(TweakSTSString, "STS Default");
#endif
}

// ---- the shot through its clip ------------------------------------------------------------------------

// A computer shooter presses at its targets: both on the perfect marks gives
// the super shot; the meter, the slow motion and the events follow the clip.
TEST_F(SuperShotTest, AComputerShootersPerfectPressesThroughTheClipStrikeASuperShot) {
  cFielder* f = DiscShooter(1);
  KeeperHome();
  Carry(f, V(GoalLineX() - 14.0f, 2.0f, 0.0f));
  f->SetAnimID(ANIM_WINDUP_WB);
  const FielderTweaks* ft = static_cast<const FielderTweaks*>(f->m_pTweaks);
  TakeEvents();
  f->m_DesireCommonVars.fMisc = 0.9f;
  f->InitActionShootToScore();
  ASSERT_EQ(f->m_eActionState, ACTION_SHOOT_TO_SCORE);
  EXPECT_EQ(f->m_eAnimID, ANIM_SHOOT_TO_SCORE) << "from the right-footed wind-up";
  EXPECT_FALSE(f->mActionShootToScoreVars.isCaptainSts);
  EXPECT_TRUE(ShootToScoreMeter::instance.m_bMeterVisible);
  EXPECT_GT(FixedUpdateClock::mTimeScale, 0.4f);
  EXPECT_LT(FixedUpdateClock::mTimeScale, 0.6f);
  std::vector<u32> events = Numbers();
  EXPECT_GE(IndexOf(events, GE_SUPER_SHOT_START), 0);

  cPN_SAnimController* c = f->m_pCurrentAnimController;
  ASSERT_NE(c, nullptr);
  const f32 K = static_cast<f32>(c->m_pSAnim->GetNumKeys());
  ASSERT_GE(K, 125.0f) << "the clip holds the action's end frame";
  const f32 tJ = ft->fS2S1stJumpFrame / K, tB = ft->fS2SKickFrame / K;
  const f32 tM = tJ + 0.5f * (tB - tJ);
  ASSERT_LT(tJ, tB);
  c->m_fTime = 0.0f;
  // Small steps through the meter: the first press snaps in the rising half,
  // the second in the falling half once the target is turned (as the
  // shoot desire does).
  const f32 step = (tB - tJ) / 400.0f;
  f32 peak = 0.0f;
  for (f32 t = 0.5f * tJ; t < tB - 1e-6f; t += step) {
    StepTo(f, t, 0.01f);
    if (f->mActionShootToScoreVars.fFrameButtonDownTime1 > 0.0f && f->m_DesireCommonVars.fMisc > 0.0f)
      f->m_DesireCommonVars.fMisc = -0.12f;
    peak = std::fmax(peak, f->mActionShootToScoreVars.fMeterFractionTime);
    if (t < tJ) {
      EXPECT_FLOAT_EQ(f->mActionShootToScoreVars.fMeterFractionTime, 0.0f);
    }
  }
  EXPECT_NEAR(peak, 1.0f, 0.01f);
  EXPECT_FLOAT_EQ(f->mActionShootToScoreVars.fFrameButtonDownTime1, 0.9f);
  EXPECT_FLOAT_EQ(f->mActionShootToScoreVars.fFrameButtonDownTime2, 0.12f);
  EXPECT_EQ(ShootToScoreMeter::instance.m_MeterType, ShootToScoreMeter::REGULAR_SHOOT_TO_SCORE_PHASE2);
  (void)tM;
  // The kick.
  StepTo(f, tB + 0.001f, 0.01f);
  EXPECT_EQ(f->meS2SResult, S2S_SUPER_SHOT);
  EXPECT_EQ(m_Ball->GetOwner(), nullptr);
  EXPECT_FLOAT_EQ(FixedUpdateClock::mTimeScale, 1.0f);
  EXPECT_FALSE(ShootToScoreMeter::instance.m_bMeterVisible);
  ASSERT_NE(m_Keeper->mpSaveData, nullptr) << "the keeper was given his answer";
  EXPECT_NE(m_Keeper->mpSaveData->muSaveType & (GOALIESAVE_STS_GOAL | GOALIESAVE_STS_MISS), 0u);
  EXPECT_TRUE(m_Keeper->mGoalieActionState == GOALIEACTION_STS_SETUP ||
              m_Keeper->mGoalieActionState == GOALIEACTION_STS);
  // The end at frame 125.
  StepTo(f, 124.0f / K, 0.01f);
  EXPECT_EQ(f->m_eActionState, ACTION_SHOOT_TO_SCORE);
  StepTo(f, 125.5f / K, 0.01f);
  EXPECT_NE(f->m_eActionState, ACTION_SHOOT_TO_SCORE);
  events = Numbers();
  const s32 release = IndexOf(events, GE_SUPER_SHOT_RELEASE), end = IndexOf(events, GE_SUPER_SHOT_END);
  EXPECT_GE(release, 0);
  EXPECT_GT(end, release);
}

// No press at all: the first press is taken at the top, the second runs out
// at the floor, and the shot is saved.
TEST_F(SuperShotTest, WithoutPressesTheSecondRunsOutAtTheFloorAndTheShotIsSaved) {
  cFielder* f = DiscShooter(1);
  KeeperHome();
  Carry(f, V(GoalLineX() - 12.0f, -1.0f, 0.0f));
  f->m_DesireCommonVars.fMisc = 5.0f;  // never reached
  f->InitActionShootToScore();
  const FielderTweaks* ft = static_cast<const FielderTweaks*>(f->m_pTweaks);
  cPN_SAnimController* c = f->m_pCurrentAnimController;
  ASSERT_NE(c, nullptr);
  const f32 K = static_cast<f32>(c->m_pSAnim->GetNumKeys());
  const f32 tJ = ft->fS2S1stJumpFrame / K, tB = ft->fS2SKickFrame / K;
  const f32 tM = tJ + 0.5f * (tB - tJ);
  c->m_fTime = 0.0f;
  StepTo(f, tM + 0.001f, 0.01f);
  EXPECT_NEAR(f->mActionShootToScoreVars.fFrameButtonDownTime1, 1.0f, 0.02f) << "the top is taken as the first";
  EXPECT_LT(f->mActionShootToScoreVars.fFrameButtonDownTime2, 0.0f);
  const f32 nearFloor = tB - 0.015f * (tB - tM);
  StepTo(f, nearFloor, 0.01f);
  EXPECT_FLOAT_EQ(f->mActionShootToScoreVars.fMeterFractionTime, 0.0f) << "under 0.02 the meter reads 0";
  EXPECT_FLOAT_EQ(f->mActionShootToScoreVars.fFrameButtonDownTime2, 0.0f) << "the second press is missed";
  StepTo(f, tB + 0.001f, 0.01f);
  EXPECT_EQ(f->meS2SResult, S2S_SAVED);
}

// Where the presses land: a first press counts only above the second's mark
// and snaps only within the perfect distance of the first's; a second snaps
// only inside the green window.
TEST_F(SuperShotTest, APressSnapsOnlyNearItsMarkAndAFirstPressCountsOnlyAboveTheSecondsMark) {
  cFielder* f = DiscShooter(1);
  struct Case {
    const char* what;
    f32 first, second;      // the computer's targets (the second negated, as the desire keeps it)
    f32 pressed1, pressed2;  // the presses taken; -1: none by the top
    bool snapped1, snapped2;
  };
  const Case cases[] = {
      {"on both marks", 0.895f, -0.125f, 0.9f, 0.12f, true, true},
      {"a first well short of its mark", 0.5f, -0.125f, 0.5f, 0.12f, false, true},
      // (a computer keeps pressing once its target is reached: the press
      // taken is the first above the second's mark)
      {"a first below the second's mark", 0.05f, -0.125f, 0.125f, 0.12f, false, true},
      {"a second outside the window", 0.895f, -0.3f, 0.9f, 0.3f, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeeperHome();
    Carry(f, V(GoalLineX() - 14.0f, 2.0f, 0.0f));
    f->m_DesireCommonVars.fMisc = c.first;
    f->InitActionShootToScore();
    const FielderTweaks* ft = static_cast<const FielderTweaks*>(f->m_pTweaks);
    cPN_SAnimController* clip = f->m_pCurrentAnimController;
    ASSERT_NE(clip, nullptr);
    const f32 K = static_cast<f32>(clip->m_pSAnim->GetNumKeys());
    const f32 tJ = ft->fS2S1stJumpFrame / K, tB = ft->fS2SKickFrame / K;
    const f32 tM = tJ + 0.5f * (tB - tJ);
    clip->m_fTime = 0.0f;
    const f32 step = (tB - tJ) / 400.0f;
    f32 t = 0.5f * tJ;
    for (; t < tM - step; t += step) StepTo(f, t, 0.01f);
    const ActionShootToScoreVars& v = f->mActionShootToScoreVars;
    if (c.pressed1 < 0.0f) {
      EXPECT_LT(v.fFrameButtonDownTime1, 0.0f);
    } else {
      EXPECT_NEAR(v.fFrameButtonDownTime1, c.pressed1, 0.01f);
      EXPECT_EQ(v.fFrameButtonDownTime1 == 0.9f, c.snapped1);
    }
    f->m_DesireCommonVars.fMisc = c.second;
    for (; t < tB - 1e-6f; t += step) StepTo(f, t, 0.01f);
    EXPECT_NEAR(v.fFrameButtonDownTime2, c.pressed2, 0.01f);
    EXPECT_EQ(v.fFrameButtonDownTime2 == 0.12f, c.snapped2);
    f->CleanUpAction();
  }
}

// The captain's cut-scene: its camera from the strike's start to the kick,
// the shooter kept 3 from the end wall, invincible in between.
TEST_F(SuperShotTest, TheCaptainsCutSceneRunsUnderItsCameraFromItsStartToTheKick) {
  cFielder* f = DiscShooter(0);
  KeeperHome();
  Carry(f, V(GoalLineX() - 1.0f, 4.0f, 0.0f));
  f->InitActionShootToScore();
  ASSERT_TRUE(f->mActionShootToScoreVars.isCaptainSts);
  const FielderTweaks* ft = static_cast<const FielderTweaks*>(f->m_pTweaks);
  cPN_SAnimController* c = f->m_pCurrentAnimController;
  ASSERT_NE(c, nullptr);
  const f32 K = static_cast<f32>(c->m_pSAnim->GetNumKeys());
  const f32 tB = ft->fCaptainS2SNisBeginFrame / K, tE = ft->fCaptainS2SNisEndFrame / K;
  ASSERT_LT(tB, 33.0f / K) << "the cut-scene starts before the darkening";
  ASSERT_GT(tE, 104.0f / K) << "and ends after the lighting comes back";
  ASSERT_LT(tE, 125.0f / K);
  c->m_fTime = 0.0f;
  StepTo(f, 0.05f, 0.01f);
  StepTo(f, 0.09f, 0.01f);
  c = f->m_pCurrentAnimController;
  EXPECT_EQ(f->m_eAnimID, ANIM_SHOOT_TO_SCORE);
  EXPECT_FALSE(f->IsInvincible());
  StepTo(f, tB + 0.001f, 0.01f);
  c = f->m_pCurrentAnimController;
  ASSERT_NE(f->mActionShootToScoreVars.captainStsCamera, nullptr);
  EXPECT_TRUE(f->IsInvincible());
  EXPECT_TRUE(g_pGame->mbCaptainShotToScoreOn);
  EXPECT_FLOAT_EQ(FixedUpdateClock::mTimeScale, 1.0f);
  EXPECT_NEAR(f->m_v3Position.x, GoalLineX() - 3.0f, 1e-4f) << "moved to 3 from the end wall";
  EXPECT_NEAR(f->m_v3Position.y, 4.0f, 1e-4f);
  EXPECT_FALSE(ShootToScoreMeter::instance.m_bMeterVisible);
  StepTo(f, 68.0f / K, 0.01f);
  EXPECT_TRUE(DrawableCharacter::sSTSLighting);
  StepTo(f, 104.0f / K, 0.01f);
  EXPECT_FALSE(DrawableCharacter::sSTSLighting);
  EXPECT_TRUE(f->mActionShootToScoreVars.isInUnbreakablePart);
  TakeEvents();
  StepTo(f, tE + 0.001f, 0.01f);
  EXPECT_EQ(f->mActionShootToScoreVars.captainStsCamera, nullptr);
  EXPECT_FALSE(f->IsInvincible());
  EXPECT_FALSE(f->mActionShootToScoreVars.isInUnbreakablePart);
  EXPECT_FALSE(g_pGame->mbCaptainShotToScoreOn);
  EXPECT_EQ(m_Ball->GetOwner(), nullptr) << "struck at the cut-scene's end";
  EXPECT_GE(IndexOf(Numbers(), GE_SUPER_SHOT_RELEASE), 0);
}

// Broken off mid-shot (a hit), the shot still restores the time scale and
// removes camera, darkening and lighting.
TEST_F(SuperShotTest, AHitMidShotRestoresSpeedAndTakesCameraDarkeningAndLightingAway) {
  cFielder* f = DiscShooter(0);
  KeeperHome();
  Carry(f, V(GoalLineX() - 10.0f, 0.0f, 0.0f));
  f->InitActionShootToScore();
  const FielderTweaks* ft = static_cast<const FielderTweaks*>(f->m_pTweaks);
  cPN_SAnimController* c = f->m_pCurrentAnimController;
  const f32 K = static_cast<f32>(c->m_pSAnim->GetNumKeys());
  c->m_fTime = 0.0f;
  StepTo(f, 0.09f, 0.01f);
  StepTo(f, ft->fCaptainS2SNisBeginFrame / K + 0.001f, 0.01f);
  StepTo(f, 40.0f / K, 0.01f);
  StepTo(f, 68.0f / K, 0.01f);
  ASSERT_NE(f->mActionShootToScoreVars.captainStsCamera, nullptr);
  EXPECT_GT(WorldDarkening::Instance()->mTo, 0.0f);
  FixedUpdateClock::mTimeScale = 0.5f;
  TakeEvents();
  f->InitActionSTSHitReact(m_Keeper);
  EXPECT_NE(f->m_eActionState, ACTION_SHOOT_TO_SCORE);
  EXPECT_FLOAT_EQ(FixedUpdateClock::mTimeScale, 1.0f);
  EXPECT_EQ(f->mActionShootToScoreVars.captainStsCamera, nullptr);
  EXPECT_FLOAT_EQ(WorldDarkening::Instance()->mTo, 0.0f);
  EXPECT_FALSE(DrawableCharacter::sSTSLighting);
  EXPECT_FALSE(g_pGame->mbCaptainShotToScoreOn);
  EXPECT_FALSE(f->IsInvincible());
  EXPECT_GE(IndexOf(Numbers(), GE_SUPER_SHOT_END), 0);
}

// ---- the flight prepared for each outcome -------------------------------------------------------------

TEST_F(SuperShotTest, EachOutcomePreparesItsAnswerOnTheKeeper) {
  cFielder* f = DiscShooter(1);
  struct Case {
    const char* what;
    eShootToScoreResult result;
    f32 out;  // shooter's distance from the goal line
  };
  const Case cases[] = {
      {"score", S2S_SCORE, 12.0f},
      {"super shot", S2S_SUPER_SHOT, 12.0f},
      {"yellow", S2S_SAVED_YELLOW, 12.0f},
      {"saved from close", S2S_SAVED, 6.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeeperHome();
    m_Keeper->mbShouldMiss = false;
    m_Keeper->mpSaveData = nullptr;
    m_Keeper->mpLooseBallInfo = nullptr;
    Carry(f, V(GoalLineX() - c.out, 1.0f, 0.0f));
    f->meS2SResult = c.result;
    f->m_pShotMeter->m_fSTSValue = 0.0f;  // a yellow stays yellow
    tzVector3 v = {}, target = {};
    f->CalcShootToScoreShot(v, target);
    EXPECT_EQ(m_Ball->GetOwner(), nullptr);
    EXPECT_FALSE(m_Ball->mbIsChipShot);
    switch (c.result) {
      case S2S_SCORE: EXPECT_TRUE(m_Keeper->mbShouldMiss); break;
      case S2S_SUPER_SHOT:
        ASSERT_NE(m_Keeper->mpSaveData, nullptr);
        EXPECT_NE(m_Keeper->mpSaveData->muSaveType & (GOALIESAVE_STS_GOAL | GOALIESAVE_STS_MISS), 0u);
        break;
      case S2S_SAVED_YELLOW:
        ASSERT_NE(m_Keeper->mpSaveData, nullptr);
        break;
      case S2S_SAVED:
        EXPECT_EQ(m_Keeper->mpLooseBallInfo, nullptr) << "no swat from 7 or nearer";
        EXPECT_FALSE(m_Ball->mbCanDamage);
        break;
    }
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    EXPECT_GT(v.x, 0.0f) << "toward the goal";
  }
}

// The default disc: every class times its super shot in order (the meter
// before the darkening, the cut-scene ending after the light is back and
// before the action's end) and the disc's marks let both presses snap.
TEST_F(SuperShotTest, TheDiscsClassesTimeTheirShotInOrderAndItsMarksLetBothPressesSnap) {
  for (int cc = 0; cc < NUM_FIELDER_CLASSES; ++cc) {
    const char* file = g_aCharacterTemplateInfo[cc].szTweaksFilename;
    SCOPED_TRACE(file);
    FielderTweaks ft(file);
    ft.Init();
    EXPECT_LT(ft.fS2S1stJumpFrame, ft.fCaptainS2SNisBeginFrame);
    EXPECT_LT(ft.fCaptainS2SNisBeginFrame, 33.0f);
    EXPECT_GT(ft.fCaptainS2SNisEndFrame, 104.0f);
    EXPECT_LT(ft.fCaptainS2SNisEndFrame, 125.0f);
    EXPECT_LT(ft.fS2S1stJumpFrame, ft.fS2SKickFrame);
    EXPECT_LT(ft.fS2SKickFrame, 125.0f);
  }
  const GameTweaks disc;
  const f32 p1 = disc.fShootToScorePerfectFirstButtonTime, p2 = disc.fShootToScorePerfectSecondButtonTime;
  // A first press on its mark lies above the second's; a second on its mark
  // below the first's and above the meter's floor.
  EXPECT_GT(p1 - disc.fShootToScorePerfectDistanceTimeMin, p2);
  EXPECT_LT(p2, p1);
  EXPECT_GT(p2 - disc.fShootToScorePerfectDistanceTimeMin, STS_METER_FLOOR);
  EXPECT_LT(p1, 1.0f);
  cFielder* f = m_Fielders[0][1];
  f->DoCalcShootToScoreResult(p1, p2, p1, p2, disc.fShootToScorePerfectDistanceTimeMin);
  EXPECT_EQ(f->meS2SResult, S2S_SUPER_SHOT);
}

#if !TZ_RELEASE
// The developer's "STS Super" gives any charged shot the blast or the spin,
// "STS Miss Stun" the stun (or its wide fallback), whatever the presses.
TEST_F(SuperShotTest, TheDevelopersOutcomeSetsTheKeepersAnswerWhateverThePresses) {
  cFielder* f = DiscShooter(0);
  for (s32 index : {4, 2}) {
    SCOPED_TRACE(index);
    TweakSTSIndex = index;
    KeeperHome();
    m_Keeper->mpSaveData = nullptr;
    Carry(f, V(GoalLineX() - 12.0f, 0.5f, 0.0f));
    f->m_eActionState = ACTION_SHOOT_TO_SCORE;
    f->DoCalcShootToScoreResult(0.9f, 0.12f, 0.4f, 0.6f, 0.02f);
    tzVector3 v = {}, target = {};
    f->CalcShootToScoreShot(v, target);
    ASSERT_NE(m_Keeper->mpSaveData, nullptr);
    if (index == 4) {
      EXPECT_EQ(f->meS2SResult, S2S_SUPER_SHOT);
      EXPECT_NE(m_Keeper->mpSaveData->muSaveType & (GOALIESAVE_STS_GOAL | GOALIESAVE_STS_MISS), 0u);
    } else {
      EXPECT_EQ(f->meS2SResult, S2S_SAVED_YELLOW);
      EXPECT_EQ(m_Keeper->mpLooseBallInfo, nullptr) << "a yellow at 0 is never turned into a swat";
    }
    f->m_eActionState = ACTION_NEED_ACTION;
  }
  TweakSTSIndex = 0;
}
#endif

// ---- the keeper: set-up, swat, contacts ----------------------------------------------------------------

TEST(SuperShotSwat, TheThrowBackSpeedRisesWithTheDistanceBetweenFiveAndFifteen) {
  struct Case {
    f32 d, speed;
  };
  for (const Case& c : {Case{0.0f, 22.0f}, Case{5.0f, 22.0f}, Case{10.0f, 25.0f}, Case{15.0f, 28.0f},
                        Case{30.0f, 28.0f}})
    EXPECT_NEAR(GoalieSwatBallSpeed(c.d), c.speed, 1e-4f) << c.d;
}

TEST_F(SuperShotTest, ASwatCatchSlowsTheMatchAndTheThrowGoesBackAtTheShooterUntouchable) {
  cFielder* shooter = m_Fielders[0][1];
  KeeperHome();
  Place(shooter, V(GoalLineX() - 11.0f, 0.0f, 0.0f));
  // The swatted shot arrives: the keeper catches it.
  m_Ball->SetOwner(shooter);
  m_Ball->ClearOwner();
  m_Ball->SetPosition(V(GoalLineX() - 1.5f, 0.0f, 1.0f));
  m_Ball->SetVelocity(V(20.0f, 0.0f, 0.0f), SPINTYPE_NONE, nullptr);
  m_Ball->m_tShotTimer.SetSeconds(1.0f);
  m_Keeper->mGoalieActionState = GOALIEACTION_STS;
  m_Keeper->mpSaveData = nullptr;
  m_Keeper->mpShooter = shooter;
  m_Keeper->mpLooseBallInfo = &LooseBallAnims::mSwatSTSInfo[0];
  TakeEvents();
  m_Keeper->HandleSTSContact(m_Ball);
  EXPECT_EQ(m_Ball->GetOwner(), m_Keeper);
  EXPECT_FLOAT_EQ(FixedUpdateClock::mTimeScale, 0.75f) << "the swat's slow motion lasts until the throw";
  EXPECT_FALSE(m_Ball->m_tShotTimer.m_uPackedTime != 0);
  EXPECT_GE(IndexOf(Numbers(), GE_GOALIE_SAVE), 0);
  // Thrown back at the shooter, 10 away: 25.
  m_Keeper->HandleSTSSwat();
  EXPECT_EQ(m_Ball->GetOwner(), nullptr);
  EXPECT_TRUE(m_Ball->mbCanDamage);
  EXPECT_EQ(m_Ball->mpDamageTarget, shooter);
  EXPECT_NEAR(m_Ball->m_tNoPickupTimer.GetSeconds(), 1.0f, 1e-3f);
  const tzVector3 toShooter = V(shooter->m_v3Position.x - m_Ball->m_v3Position.x,
                                shooter->m_v3Position.y - m_Ball->m_v3Position.y, 0.0f);
  EXPECT_GT(toShooter.x * m_Ball->m_v3Velocity.x + toShooter.y * m_Ball->m_v3Velocity.y, 0.0f)
      << "back toward the shooter";
  const f32 d = Dist2(m_Keeper->m_v3Position, shooter->m_v3Position);
  const tzVector3 expected = m_Ball->SolveLaunchVelocity(
      V(shooter->m_v3Position.x, shooter->m_v3Position.y, shooter->m_v3Position.z + 0.5f), d / GoalieSwatBallSpeed(d));
  EXPECT_NEAR(m_Ball->m_v3Velocity.x, expected.x, 1e-3f);
  EXPECT_NEAR(m_Ball->m_v3Velocity.z, expected.z, 1e-3f);
  EXPECT_FLOAT_EQ(FixedUpdateClock::mTimeScale, 1.0f);
}

TEST_F(SuperShotTest, TheContactFollowsTheRecordSpinPassesStunStaysDownBlastCatches) {
  cFielder* shooter = m_Fielders[0][1];
  struct Case {
    const char* what;
    SaveData* record;
    bool caught, stunned, shotEnds;
  };
  const Case cases[] = {
      {"spin", GoalieSave::GetSTSSpinMissData(true), false, false, false},
      {"stun", GoalieSave::GetRandomSTSSaveData(), false, true, true},
      {"blast", GoalieSave::GetRandomSTSMissData(true), true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.record, nullptr);
    KeeperHome();
    if (m_Keeper->GetBall() != nullptr) m_Keeper->ReleaseBall();
    m_Ball->SetOwner(shooter);
    m_Ball->ClearOwner();
    m_Ball->SetPosition(V(GoalLineX() - 1.5f, 0.0f, 1.0f));
    m_Ball->m_tShotTimer.SetSeconds(1.0f);
    m_Keeper->mGoalieActionState = GOALIEACTION_STS;
    m_Keeper->mbStunEffectActive = false;
    m_Keeper->mpShooter = nullptr;
    m_Keeper->mpSaveData = c.record;
    m_Keeper->HandleSTSContact(m_Ball);
    EXPECT_EQ(m_Ball->GetOwner() == m_Keeper, c.caught);
    EXPECT_EQ(m_Keeper->mbStunEffectActive != 0, c.stunned);
    EXPECT_EQ(m_Ball->m_tShotTimer.m_uPackedTime == 0, c.shotEnds);
    if (m_Keeper->GetBall() != nullptr) m_Keeper->ReleaseBall();
    m_Keeper->mbStunEffectActive = false;
  }
}

TEST_F(SuperShotTest, TheBlastCarriesTheKeeperBehindHisLineWithinThePostsAndTheStunKeepsHimDown) {
  m_Ball->SetOwner(m_Fielders[0][1]);
  m_Ball->ClearOwner();
  for (f32 y : {0.0f, 1.5f, -1.9f}) {
    SCOPED_TRACE(y);
    KeeperHome(y);
    m_Ball->SetPosition(V(GoalLineX() - 10.0f, -3.0f * y, 0.5f));
    m_Keeper->mpShooter = nullptr;
    m_Keeper->FindSTSMissData(V(GoalLineX() - 1.0f, 0.0f, 0.0f));
    ASSERT_NE(m_Keeper->mpSaveData, nullptr);
    ASSERT_EQ(m_Keeper->mpSaveData->muSaveType, GOALIESAVE_STS_GOAL);
    m_Keeper->mfWaitTime = 0.0f;
    m_Keeper->InitActionSTS();
    EXPECT_EQ(m_Keeper->mGoalieActionState, GOALIEACTION_STS);
    EXPECT_NEAR(m_Keeper->mv3NavTarget.x, GoalLineX() + 1.0f, 1e-4f);
    EXPECT_LE(std::fabs(m_Keeper->mv3NavTarget.y), 0.5f * cNet::m_fNetWidth - 1.3f + 1e-4f);
    ASSERT_NE(m_Keeper->GetPhysicsGoalie(), nullptr);
    EXPECT_EQ(m_Keeper->GetPhysicsGoalie()->m_CanCollidedWithGoalLine, 0u);
  }
  // The stun: down 1.5 to 3 s, then the getting-up clip.
  KeeperHome();
  m_Keeper->FindSTSStunData();
  ASSERT_NE(m_Keeper->mpSaveData, nullptr);
  m_Keeper->mGoalieActionState = GOALIEACTION_STS;
  m_Keeper->InitActionSTSRecover();
  ASSERT_EQ(m_Keeper->mGoalieActionState, GOALIEACTION_STS_RECOVER);
  EXPECT_GE(m_Keeper->mfWaitTime, 1.5f);
  EXPECT_LE(m_Keeper->mfWaitTime, 3.0f);
  const f32 wait = m_Keeper->mfWaitTime;
  int frames = 0;
  while (m_Keeper->m_eAnimID != GANIM_S2S_SAVE_STUN_RECOVER && frames < 400) {
    m_Keeper->UpdateActionState(kTick);
    ++frames;
  }
  EXPECT_NEAR(frames * kTick, wait, kTick + 1e-4f);
}

TEST_F(SuperShotTest, AShortWaitAnswersAtOnceAndASwatPlaysAtTheSpeedThatMeetsTheBall) {
  cFielder* shooter = m_Fielders[0][1];
  // A swat: the ball's last owner the shooter, damaging.
  KeeperHome();
  m_Ball->SetOwner(shooter);
  m_Ball->ClearOwner();
  m_Ball->SetPosition(V(GoalLineX() - 12.0f, 0.0f, 0.5f));
  m_Ball->SetVelocity(V(20.0f, 0.0f, 0.5f), SPINTYPE_NONE, nullptr);
  FakeBallWorld::InvalidateBallCache();
  m_Ball->mbCanDamage = true;
  const LooseBallInfo& swat = LooseBallAnims::mSwatSTSInfo[0];
  ASSERT_GT(swat.mfAnimDuration, 0.0f);
  m_Keeper->mpLooseBallInfo = &swat;
  m_Keeper->mpSaveData = nullptr;
  m_Keeper->InitActionSTSSetup();
  EXPECT_EQ(m_Keeper->mpShooter, shooter);
  const f32 T = m_Keeper->mfTimeTilSave;
  ASSERT_GT(T, 0.0f);
  EXPECT_NEAR(m_Keeper->mfWaitTime, T - swat.mfPickupTime * swat.mfAnimDuration, 1e-4f);
  // Waited out, the swat clip plays at the speed that brings its contact
  // to the ball's arrival.
  while (m_Keeper->mGoalieActionState == GOALIEACTION_STS_SETUP) m_Keeper->UpdateActionState(kTick);
  ASSERT_EQ(m_Keeper->mGoalieActionState, GOALIEACTION_STS);
  EXPECT_EQ(m_Keeper->m_eAnimID, swat.mnAnimID);
  ASSERT_NE(m_Keeper->m_pCurrentAnimController, nullptr);
  EXPECT_NEAR(m_Keeper->m_pCurrentAnimController->m_fPlaybackSpeedScale,
              swat.mfPickupTime * swat.mfAnimDuration / m_Keeper->mfTimeTilSave, 1e-4f);

  // A blast whose contact is already due: answered at once.
  KeeperHome();
  m_Ball->SetPosition(V(GoalLineX() - 2.0f, 0.0f, 0.5f));
  m_Ball->mbCanDamage = false;
  m_Keeper->mpLooseBallInfo = nullptr;
  m_Keeper->FindSTSMissData(V(GoalLineX() - 1.0f, 0.0f, 0.0f));
  m_Keeper->InitActionSTSSetup();
  EXPECT_EQ(m_Keeper->mGoalieActionState, GOALIEACTION_STS);
  EXPECT_EQ(m_Keeper->mpShooter, nullptr);
}

#if TZ_RELEASE
// The mended cases: a swat whose ball no longer comes is given up, and a
// keeper left without any answer plays none.
TEST_F(SuperShotTest, AKeeperWithoutAnAnswerOrWithoutTheBallComingGoesBackToPositioning) {
  cFielder* shooter = m_Fielders[0][1];
  KeeperHome();
  m_Ball->SetOwner(shooter);
  m_Ball->ClearOwner();
  m_Ball->SetPosition(V(GoalLineX() - 12.0f, 0.0f, 0.5f));
  m_Ball->SetVelocity(V(-20.0f, 0.0f, 0.5f), SPINTYPE_NONE, nullptr);  // turned aside
  FakeBallWorld::InvalidateBallCache();
  m_Ball->mbCanDamage = true;
  m_Keeper->mpShooter = shooter;
  m_Keeper->mpLooseBallInfo = &LooseBallAnims::mSwatSTSInfo[0];
  m_Keeper->InitActionSTS();
  EXPECT_EQ(m_Keeper->mGoalieActionState, GOALIEACTION_MOVE);
  EXPECT_FALSE(m_Ball->mbCanDamage);

  KeeperHome();
  m_Keeper->mpShooter = nullptr;
  m_Keeper->mpSaveData = nullptr;
  m_Keeper->InitActionSTS();
  EXPECT_EQ(m_Keeper->mGoalieActionState, GOALIEACTION_MOVE);
}
#endif

// ---- the attack ------------------------------------------------------------------------------------------

TEST_F(SuperShotTest, AShooterWindingUpWithinReachIsAttackedAndKnockedOverTheBallSentTowardTheMiddle) {
  cFielder* f = DiscShooter(1);
  KeeperHome();
  const LooseBallInfo& attack = LooseBallAnims::mAttackSTSInfo;
  ASSERT_GT(attack.mfAnimDuration, 0.0f);
  const f32 R = attack.mfPickupDistance;
  // Out of range: never (the chance band ends at reach + 7).
  Carry(f, V(m_Keeper->m_v3Position.x - (R + 8.0f), 0.0f, 0.0f));
  f->InitActionShootToScore();
  ASSERT_NE(f->m_pCurrentAnimController, nullptr);
  f->m_pCurrentAnimController->m_fTime = 0.0f;
  const f32 A = GetCurrentAnimTriggerTime(f, 0x85181B83u, 0);
  ASSERT_GT(A, 0.0f) << "the super-shot clip carries the attack's last moment";
  for (int i = 0; i < 500; ++i) ASSERT_FALSE(m_Keeper->CheckForSTSAttack());
  // Within reach + 1: always, while the attack can land in time.
  f->CleanUpAction();
  Carry(f, V(m_Keeper->m_v3Position.x - (R + 0.5f), 0.0f, 0.0f));
  f->InitActionShootToScore();
  cPN_SAnimController* c = f->m_pCurrentAnimController;
  const f32 D = static_cast<f32>(c->m_pSAnim->GetNumKeys()) / 30.0f;
  c->m_fTime = (A * D - attack.mfPickupTime * attack.mfAnimDuration) / D + 0.001f;
  EXPECT_FALSE(m_Keeper->CheckForSTSAttack()) << "too late to land";
  c->m_fTime = 0.0f;
  ASSERT_TRUE(m_Keeper->CheckForSTSAttack());
  EXPECT_TRUE(m_Keeper->mGoalieActionState == GOALIEACTION_STS_ATTACK_SETUP ||
              m_Keeper->mGoalieActionState == GOALIEACTION_STS_ATTACK);
  // The shooter stopping sends the keeper back.
  if (m_Keeper->mGoalieActionState == GOALIEACTION_STS_ATTACK_SETUP) {
    f->CleanUpAction();
    m_Keeper->UpdateActionState(kTick);
    EXPECT_EQ(m_Keeper->mGoalieActionState, GOALIEACTION_MOVE);
  }

  // The knock-down, the ball let go toward the middle.
  f->CleanUpAction();
  Carry(f, V(m_Keeper->m_v3Position.x - (R + 0.5f), 0.0f, 0.0f));
  f->InitActionShootToScore();
  for (int round = 0; round < 20; ++round) {
    if (f->GetBall() == nullptr) Carry(f, V(m_Keeper->m_v3Position.x - (R + 0.5f), 0.0f, 0.0f));
    f->m_eActionState = ACTION_SHOOT_TO_SCORE;
    m_Keeper->WhackSTSPlayer(f);
    EXPECT_EQ(f->m_eAnimID, ANIM_STS_HIT_REACT);
    EXPECT_EQ(m_Ball->GetOwner(), nullptr);
    const tzVector3& v = m_Ball->m_v3Velocity;
    EXPECT_NEAR(v.x, -0.3f * m_Keeper->m_v3Position.x, 1e-3f);
    EXPECT_LE(std::fabs(v.y + 0.3f * m_Keeper->m_v3Position.y), 5.0f + 1e-3f);
    EXPECT_GE(v.z, 4.0f - 1e-3f);
    EXPECT_LE(v.z, 6.0f + 1e-3f);
  }
}

}  // namespace
}  // namespace goalietest
