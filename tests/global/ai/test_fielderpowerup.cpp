// The field player's use of its team's power-ups: which one it takes and
// when it may, the throw clip by the target's quadrant, the release (items,
// the biter, the mushroom's and the star's effects), invincibility and its
// contacts, the speed boost, the awards, and the animation tags that reach
// them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/math/polar.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/ai/shotmeter.h"
#include "global/src/gamerender/motionblur.h"
#include "global/src/gamerender/gorath.h"
#include "global/src/gamerender/grindel.h"
#include "global/src/gamerender/npcmanager.h"
#include "global/src/triggers/charactertriggers.h"
#include "global/src/world/stadium.h"
#include "tests/global/ai/match_test.h"
#include "tests/support/npcfixture.h"

namespace matchcoretest {

// Fixture that runs a match in gameplay and listens to its events. Tests reuse the same few
// fielders case after case, so Ready() has to wipe what the last case left, and awards are read
// through Awards(), not straight from m_Awards.
class FielderPowerupTest : public MatchTest {
protected:
  // The base set-up goes first, since the lines after it use g_pGame and m_Events. The ball is
  // parked at y = 9, away from the origin, where most tests place their players.
  void SetUp() override {
    MatchTest::SetUp();
    g_pGame->m_eGameState = GS_GAMEPLAY;
    m_Events->AddEventHandler(&FielderPowerupTest::Note, this, EVENT_ALL_GROUPS);
    PlaceBall(V(0.0f, 9.0f, BALL_RADIUS));
  }
  // Streaks a test left running are destroyed while the fielders that point to them are still
  // there, and each pointer is nulled so nothing reaches the dead handler. The updating character
  // is cleared because the tag test points it at a fielder.
  void TearDown() override {
    for (int side = 0; side < 2; ++side) {
      for (cFielder* f : m_Fielders[side]) {
        if (f->m_pBlurHandler != nullptr) BlurManager::DestroyHandler(f->m_pBlurHandler, 0.0f);
        f->m_pBlurHandler = nullptr;
      }
    }
    g_pCurrentlyUpdatingCharacter = nullptr;
    MatchTest::TearDown();
  }
  // Static, so the fixture comes in through param. The handler is registered for all groups, hence
  // the filter by id, and an event without PowerupData is skipped. The data is copied, so m_Awards
  // does not depend on the event staying alive.
  static void Note(Event* event, void* param) {
    if (event->m_uEventID != GE_POWERUP_AWARDED) return;
    if (const PowerupData* d = event->GetData<PowerupData>()) static_cast<FielderPowerupTest*>(param)->m_Awards.push_back(*d);
  }
  // The list is emptied before the dispatch, so the result holds just the awards raised since the
  // last one. Calling it and dropping the result flushes older awards, which the award test does
  // before each act.
  std::vector<PowerupData> Awards() {
    m_Awards.clear();
    Dispatch();
    return m_Awards;
  }
  // Brings a fielder to a known start: standing, running, nothing held, no effect time and no
  // throw clip (-1). Resetting the shoot-to-score variables also drops a super shot's
  // invincibility, which would otherwise leak into the next case.
  void Ready(cFielder* f, const tzVector3& at, u16 facing) {
    StandUp(f);
    f->m_eActionState = ACTION_RUNNING;
    f->m_ePowerup = POWER_UP_NONE;
    f->mnNumPowerups = 0;
    f->m_tPowerupEffectTime.m_uPackedTime = 0;
    f->m_nPowerupAnimID = -1;
    f->mActionShootToScoreVars = ActionShootToScoreVars{};
    Place(f, at);
    f->m_aActualFacingDirection = facing;
  }
  // Slots of g_pPowerups may be null. The whole condition is a bool, so each slot adds 0 or 1.
  static int Items(ePowerUpType kind) {
    int n = 0;
    for (const PowerupBase* item : g_pPowerups) n += item != nullptr && item->m_eType == kind;
    return n;
  }
  GameTweaks& Tweaks() { return *g_pGame->m_pGameTweaks; }

  std::vector<PowerupData> m_Awards;
};

// ---- taking the team's power-up ----------------------------------------------------------------

TEST_F(FielderPowerupTest, ThePlayerTakesTheTeamsCurrentPowerupWhenItMay) {
  cFielder* f = m_Fielders[0][1];
  const tPowerupSlot none{};
  const tPowerupSlot shell{POWER_UP_GREEN_SHELL, 1};
  const tPowerupSlot banana{POWER_UP_BANANA, 2};
  const tPowerupSlot mushroom{POWER_UP_MUSHROOM, 1};
  const tPowerupSlot star{POWER_UP_STAR, 1};
  // One row is a queue, the fielder's condition and the expected outcome. A first slot he may not
  // use also blocks the second: down, with a star ahead of a shell, he takes neither, while a
  // shell ahead of a mushroom still goes.
  struct Case {
    const char* what;
    tPowerupSlot slots[2];
    bool fallen, underStar;
    ePowerUpType used;   // POWER_UP_NONE: nothing used
    s32 count;
  } const cases[] = {
      {"the first slot", {shell, banana}, false, false, POWER_UP_GREEN_SHELL, 1},
      {"a banana moves up from the second", {none, banana}, false, false, POWER_UP_BANANA, 2},
      {"nothing held", {none, none}, false, false, POWER_UP_NONE, 0},
      {"under the star", {shell, none}, false, true, POWER_UP_NONE, 0},
      {"down: no star", {star, shell}, true, false, POWER_UP_NONE, 0},
      {"down: no mushroom", {mushroom, none}, true, false, POWER_UP_NONE, 0},
      {"down: a shell still goes", {shell, mushroom}, true, false, POWER_UP_GREEN_SHELL, 1},
      {"standing: the mushroom", {mushroom, none}, false, false, POWER_UP_MUSHROOM, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ready(f, V(-5.0f, 0.0f, 0.0f), 0);
    // Must follow Ready(), which stands him up again.
    if (c.fallen) KnockDown(f);
    if (c.underStar) {
      f->m_ePowerup = POWER_UP_STAR;
      f->m_tPowerupEffectTime.SetSeconds(5.0f);
    }
    m_Teams[0].m_ePowerupList[0] = c.slots[0];
    m_Teams[0].m_ePowerupList[1] = c.slots[1];
    // The take only picks the kind, sets the count and starts the clip. The items themselves come
    // from ThrowPowerup(), which is why none are counted below.
    const bool used = f->UseTeamPowerup(nullptr);
    EXPECT_EQ(used, c.used != POWER_UP_NONE);
    if (!used) {
      EXPECT_EQ(m_Teams[0].m_ePowerupList[0].type, c.slots[0].type) << "the queue is untouched";
      EXPECT_EQ(m_Teams[0].m_ePowerupList[1].type, c.slots[1].type);
      EXPECT_EQ(f->m_ePowerup, c.underStar ? POWER_UP_STAR : POWER_UP_NONE);
      continue;
    }
    EXPECT_EQ(f->m_ePowerup, c.used);
    EXPECT_EQ(f->mnNumPowerups, c.count);
    EXPECT_EQ(m_Teams[0].m_ePowerupList[0].type, POWER_UP_NONE) << "the used slot empties";
    // The second slot does not shift forward after a take. {shell, banana} becomes {none, banana},
    // and {none, banana} becomes {none, none} because the banana itself was used.
    EXPECT_EQ(m_Teams[0].m_ePowerupList[1].type, c.slots[0].type == POWER_UP_NONE ? POWER_UP_NONE : c.slots[1].type);
    EXPECT_GE(f->m_nPowerupAnimID, 0) << "the throw clip plays";
    EXPECT_EQ(Items(c.used), 0) << "nothing leaves the hand before the release";
  }
}

TEST_F(FielderPowerupTest, ANewPowerupEndsARunningStarOrMushroomAtOnce) {
  cFielder* f = m_Fielders[0][1];
  cFielder* target = m_Fielders[1][1];
  for (ePowerUpType running : {POWER_UP_STAR, POWER_UP_MUSHROOM}) {
    SCOPED_TRACE(running);
    Ready(f, V(0, 0, 0), 0);
    f->m_ePowerup = running;
    f->mnNumPowerups = 1;
    f->m_tPowerupEffectTime.SetSeconds(5.0f);
    // SetPowerup() is called on top of a running effect with no clean-up in between, so it has to
    // end the old effect itself. If it did not, the five seconds would carry over to the bananas.
    f->SetPowerup(POWER_UP_BANANA, 3, target);
    EXPECT_EQ(f->m_tPowerupEffectTime.m_uPackedTime, 0u) << "the effect's time is gone";
    EXPECT_EQ(f->m_ePowerup, POWER_UP_BANANA);
    EXPECT_EQ(f->mnNumPowerups, 3);
    EXPECT_EQ(f->m_pPowerupTarget, target);
    EXPECT_FALSE(f->IsInvincible());
  }
  // The effect kinds take no target, the thrown ones one of their own.
  Ready(f, V(0, 0, 0), 0);
  // A target is passed on purpose to show that the star drops it. The red shell below gets none
  // and must find an opponent by itself.
  f->SetPowerup(POWER_UP_STAR, 1, target);
  EXPECT_EQ(f->m_pPowerupTarget, nullptr);
  EXPECT_EQ(f->m_tPowerupEffectTime.m_uPackedTime, 0u) << "the star starts at the release";
  f->SetPowerup(POWER_UP_RED_SHELL, 1, nullptr);
  EXPECT_NE(f->m_pPowerupTarget, nullptr);
  EXPECT_FALSE(f->m_pPowerupTarget->IsOnSameTeam(f));
}

// The clip comes from the target's heading less the thrower's facing, in quarters of 0x4000: left,
// right back, left back, right. With facing 0x4000 and the target toward 0x2000, the difference
// wraps to 0xE000, the last quarter, so the right clip plays. Facing 0xC000 toward 0x4000 gives
// 0x8000, which belongs to the third.
TEST_F(FielderPowerupTest, TheThrowClipFollowsTheTargetsQuadrant) {
  cFielder* f = m_Fielders[0][1];
  cFielder* target = m_Fielders[1][1];
  struct Case {
    u16 facing, toward;
    s32 clip;
  } const cases[] = {
      {0x0000, 0x2000, ANIM_THROW_POWERUP_LEFT},      {0x0000, 0x6000, ANIM_THROW_POWERUP_RIGHT_BACK},
      {0x0000, 0xA000, ANIM_THROW_POWERUP_LEFT_BACK}, {0x0000, 0xE000, ANIM_THROW_POWERUP_RIGHT},
      {0x4000, 0x6000, ANIM_THROW_POWERUP_LEFT},      {0x4000, 0x2000, ANIM_THROW_POWERUP_RIGHT},
      {0xC000, 0x4000, ANIM_THROW_POWERUP_LEFT_BACK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.facing << " toward " << c.toward);
    Ready(f, V(0, 0, 0), c.facing);
    f32 x = 0.0f, y = 0.0f;
    // The thrower stands at the origin, so a point five units out along the heading gives the
    // target exactly that bearing.
    tzPolarToCartesian(x, y, c.toward, 5.0f);
    Place(target, V(x, y, 0.0f));
    f->SetPowerup(POWER_UP_GREEN_SHELL, 1, target);
    EXPECT_EQ(f->m_nPowerupAnimID, c.clip);
  }
  // Without a target: the first quadrant's clip.
  Ready(f, V(0, 0, 0), 0x8000);
  // The facing of 0x8000 matters. Were a missing target read as heading 0, the difference would be
  // 0x8000 and the clip left back; the expected left clip shows that the difference itself counts
  // as zero.
  f->SetPowerup(POWER_UP_MUSHROOM, 1, nullptr);
  EXPECT_EQ(f->m_nPowerupAnimID, ANIM_THROW_POWERUP_LEFT);
}

// ---- the release ---------------------------------------------------------------------------------

TEST_F(FielderPowerupTest, TheReleaseThrowsTheItemsOrStartsTheEffectForItsTime) {
  cFielder* f = m_Fielders[0][1];
  // The two times differ so that a mix-up between star and mushroom shows in the seconds read
  // back.
  Tweaks().fStarEffectTime = 6.0f;
  Tweaks().fMushroomEffectTime = 4.0f;
  // Thrown kinds: the items, and the kind stays until the next take.
  Ready(f, V(-5.0f, 0.0f, 0.0f), 0);
  f->SetPowerup(POWER_UP_GREEN_SHELL, 2, nullptr);
  f->ThrowPowerup();
  EXPECT_EQ(Items(POWER_UP_GREEN_SHELL), 2);
  EXPECT_EQ(f->m_ePowerup, POWER_UP_GREEN_SHELL);
  EXPECT_EQ(f->m_pPowerupTarget, nullptr);
  // Cleaning up is for the star and the mushroom. On a thrown kind it changes neither kind nor
  // count, so both shells are still on record after they have left the hand.
  f->CleanUpPowerupEffect();
  EXPECT_EQ(f->m_ePowerup, POWER_UP_GREEN_SHELL) << "only an effect ends";
  EXPECT_EQ(f->mnNumPowerups, 2);

  // The star: invincible for its time, until cleaned up.
  Ready(f, V(-5.0f, 0.0f, 0.0f), 0);
  f->SetPowerup(POWER_UP_STAR, 1, nullptr);
  // Invincibility and the timer start here, not in SetPowerup(), so the wind-up of the throw takes
  // nothing off the six seconds.
  f->ThrowPowerup();
  EXPECT_NEAR(f->m_tPowerupEffectTime.GetSeconds(), 6.0f, 1e-3f);
  EXPECT_TRUE(f->IsInvincible());
  f->CleanUpPowerupEffect();
  EXPECT_EQ(f->m_ePowerup, POWER_UP_NONE);
  EXPECT_EQ(f->mnNumPowerups, 0);
  EXPECT_EQ(f->m_tPowerupEffectTime.m_uPackedTime, 0u);
  EXPECT_FALSE(f->IsInvincible());

  // The mushroom lasts a quarter longer for two classes, and streaks.
  struct Case {
    // With the base time at 4.0 s, BELMO and VANTOR get 4.0 * 1.25 = 5.0 s, and the other two
    // classes listed keep 4.0 s.
    eCharacterClass cls;
    f32 seconds;
  } const cases[] = {{SNOUTA, 4.0f}, {BELMO, 5.0f}, {VANTOR, 5.0f}, {QUERRA, 4.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls);
    Ready(f, V(-5.0f, 0.0f, 0.0f), 0);
    f->m_eCharacterClass = c.cls;
    f->m_szEffectsName = "snouta";
    f->SetPowerup(POWER_UP_MUSHROOM, 1, nullptr);
    f->ThrowPowerup();
    EXPECT_NEAR(f->m_tPowerupEffectTime.GetSeconds(), c.seconds, 1e-3f);
    EXPECT_FALSE(f->IsInvincible());
    // An assertion, not an expectation, because the next line dereferences the handler.
    ASSERT_NE(f->m_pBlurHandler, nullptr);
    EXPECT_EQ(f->m_pBlurHandler->m_uTexHashID, tzStringLowerHash("global/mushroomstreak"))
        << "no texture of the character's own loads";
    // Ends the streak as well as the effect, so the next class in the table starts with no handler
    // and must make its own.
    f->CleanUpPowerupEffect();
    EXPECT_EQ(f->m_ePowerup, POWER_UP_NONE);
    EXPECT_EQ(f->m_pBlurHandler, nullptr) << "the streak ends with it";
  }
}

TEST_F(FielderPowerupTest, TheBiterFallsOnTheTargetChosenAtTheTake) {
  BasicStadium stadium("Grumbo_Stadium");
  // ThrowPowerup() is handed no biter. The one checked here belongs to the stadium's NPC manager,
  // so both must exist before the release.
  stadium.mpNPCManager = npcfixture::MakeBareNPCManager();
  Grindel* biter = stadium.mpNPCManager->mpGrindel;
  cFielder* f = m_Fielders[0][1];
  cFielder* chosen = m_Fielders[1][2];
  Ready(f, V(0, 0, 0), 0);
  f->SetPowerup(POWER_UP_GRINDEL, 1, chosen);
  EXPECT_EQ(biter->mpTarget, nullptr) << "not before the release";
  // Down, frozen and far away by the release: no target another choice would take.
  Place(chosen, V(18.0f, 11.0f, 0.0f));
  KnockDown(chosen);
  chosen->m_tFrozenTimer.SetSeconds(1.0f);
  f->ThrowPowerup();
  EXPECT_EQ(biter->mpTarget, chosen);
  EXPECT_EQ(biter->mpThrower, f);
  EXPECT_EQ(f->m_pPowerupTarget, nullptr);
  // Without a target given, one is chosen at the take.
  f->SetPowerup(POWER_UP_GRINDEL, 1, nullptr);
  // Kept in a local because the release clears m_pPowerupTarget, and the check after it needs to
  // know who was picked.
  cFielder* taken = f->m_pPowerupTarget;
  ASSERT_NE(taken, nullptr);
  f->ThrowPowerup();
  EXPECT_EQ(biter->mpTarget, taken);
}

// The boost is held back while the meter is active, in its shoot-to-score active state or in the
// transition, and works again once released. It sets the speed rather than scaling it: 3.0 here
// and 2.0 in the tag test both end at 12.0.
TEST_F(FielderPowerupTest, TheSpeedBoostWaitsWhileTheShotMeterCharges) {
  cFielder* f = m_Fielders[0][1];
  struct Case {
    eShotMeterState meter;
    bool boosted;
  } const cases[] = {{SHOT_METER_INACTIVE, true},        {SHOT_METER_RELEASED, true},
                     {SHOT_METER_ACTIVE, false},         {SHOT_METER_STS_ACTIVE, false},
                     {SHOT_METER_STS_TRANSISTION, false}, {SHOT_METER_STS_RELEASED, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.meter);
    f->m_pShotMeter->m_eShotMeterState = c.meter;
    f->m_fActualSpeed = 3.0f;
    f->DoSpeedBoost();
    EXPECT_FLOAT_EQ(f->m_fActualSpeed, c.boosted ? 12.0f : 3.0f);
  }
  // The last row leaves the meter released, so it is put back to inactive.
  f->m_pShotMeter->m_eShotMeterState = SHOT_METER_INACTIVE;
}

// ---- invincibility -----------------------------------------------------------------------------

TEST_F(FielderPowerupTest, AnInvinciblePlayerKnocksAnOrdinaryOpponentDown) {
  cFielder* a = m_Fielders[0][1];
  cFielder* b = m_Fielders[1][1];
  enum Who { NOBODY, DOWN_A, DOWN_B };
  struct Case {
    const char* what;
    bool starA, shotB, downA, downB;
    Who down;
  } const cases[] = {
      {"a under the star", true, false, false, false, DOWN_B},
      {"b in a super shot's protection", false, true, false, false, DOWN_A},
      {"both invincible", true, true, false, false, NOBODY},
      {"neither", false, false, false, false, NOBODY},
      {"the ordinary one already down", true, false, false, true, NOBODY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ready(a, V(0, 0, 0), 0);
    Ready(b, V(0.5f, 0, 0), 0x8000);
    // Ready() left the effect time at zero. For this contact the star as the current kind is
    // enough.
    a->m_ePowerup = c.starA ? POWER_UP_STAR : POWER_UP_NONE;
    b->mActionShootToScoreVars.isCurrentlyInvincible = c.shotB;
    if (c.downA) KnockDown(a);
    if (c.downB) KnockDown(b);
    // Read after the knock-downs, which change the action themselves. Read earlier, a fielder who
    // was already down would look as if this contact had felled him.
    const eFielderActionState beforeA = a->m_eActionState, beforeB = b->m_eActionState;
    // Only a's side is called, yet in the second row a is the one who falls, so a single call has
    // to settle the contact both ways.
    a->TestCollisionForInvicibility(b);
    EXPECT_EQ(a->m_eActionState, c.down == DOWN_A ? ACTION_SLIDE_ATTACK_REACT : beforeA);
    EXPECT_EQ(b->m_eActionState, c.down == DOWN_B ? ACTION_SLIDE_ATTACK_REACT : beforeB);
  }
  // A teammate and nobody.
  cFielder* mate = m_Fielders[0][2];
  Ready(a, V(0, 0, 0), 0);
  Ready(mate, V(0.5f, 0, 0), 0x8000);
  a->m_ePowerup = POWER_UP_STAR;
  a->TestCollisionForInvicibility(mate);
  a->TestCollisionForInvicibility(nullptr);
  EXPECT_EQ(mate->m_eActionState, ACTION_RUNNING);
  // The same through the players' contact.
  Ready(b, V(0.5f, 0, 0), 0x8000);
  CollisionPlayerPlayerData d;
  // The callback runs on the ordinary player, with the star's holder as the other one. He must go
  // down even when the contact is reported from his side.
  d.pPlayer1 = b;
  d.pPlayer2 = a;
  b->CollideWithCharacterCallback(&d);
  EXPECT_EQ(b->m_eActionState, ACTION_SLIDE_ATTACK_REACT);
}

// ---- awards --------------------------------------------------------------------------------------

TEST_F(FielderPowerupTest, AnAwardIsWorthItsReasonsRangeAPowerShotItsWindUp) {
  cFielder* f = m_Fielders[0][1];
  // The four ranges do not overlap, so an award drawn from another reason's range falls outside
  // the expected bounds.
  Tweaks().fPowerupPowerShotMinAmount = 0.2f, Tweaks().fPowerupPowerShotMaxAmount = 0.4f;
  Tweaks().fPowerupInterceptPassMinAmount = 0.1f, Tweaks().fPowerupInterceptPassMaxAmount = 0.15f;
  Tweaks().fPowerupPerfectPassMinAmount = 0.5f, Tweaks().fPowerupPerfectPassMaxAmount = 0.6f;
  Tweaks().fPowerupContextDekeMinAmount = 0.7f, Tweaks().fPowerupContextDekeMaxAmount = 0.8f;
  struct Case {
    eAwardPowerupType type;
    f32 amount;
    // Equal bounds mean a fixed worth. A power shot scales its range by the wind-up, full at 0.9:
    // 0.45 gives 0.2 + 0.2 * 0.5 = 0.3, 2.0 is held at 0.4 and -1.0 at 0.2. The other reasons
    // ignore the amount, and an unknown type still raises an award, worth 0.
    f32 lo, hi;
  } const cases[] = {
      {AWARD_POWERUP_POWER_SHOT, 0.45f, 0.3f, 0.3f},   {AWARD_POWERUP_POWER_SHOT, 2.0f, 0.4f, 0.4f},
      {AWARD_POWERUP_POWER_SHOT, 0.9f, 0.4f, 0.4f},    {AWARD_POWERUP_POWER_SHOT, 0.0f, 0.2f, 0.2f},
      {AWARD_POWERUP_POWER_SHOT, -1.0f, 0.2f, 0.2f},   {AWARD_POWERUP_INTERCEPT_PASS, 5.0f, 0.1f, 0.15f},
      {AWARD_POWERUP_PERFECT_PASS, 0.0f, 0.5f, 0.6f},  {AWARD_POWERUP_CONTEXT_DEKE, 0.0f, 0.7f, 0.8f},
      {static_cast<eAwardPowerupType>(9), 1.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " amount " << c.amount);
    // The worth may fall anywhere in its range, so several draws are checked; one could land
    // inside by luck.
    for (int draw = 0; draw < 5; ++draw) {
      Awards();
      f->DoAwardPowerupStuff(c.type, c.amount);
      const std::vector<PowerupData> awards = Awards();
      ASSERT_EQ(awards.size(), 1u);
      EXPECT_EQ(awards[0].pAwarder, f);
      EXPECT_GE(awards[0].fAwardWorth, c.lo - 1e-6f);
      EXPECT_LE(awards[0].fAwardWorth, c.hi + 1e-6f);
    }
  }
  // A range above 1 is worth 1.
  Tweaks().fPowerupPerfectPassMinAmount = 1.5f, Tweaks().fPowerupPerfectPassMaxAmount = 2.0f;
  Awards();
  f->DoAwardPowerupStuff(AWARD_POWERUP_PERFECT_PASS, 0.0f);
  const std::vector<PowerupData> capped = Awards();
  ASSERT_EQ(capped.size(), 1u);
  EXPECT_FLOAT_EQ(capped[0].fAwardWorth, 1.0f);
}

// ---- the animation tags ----------------------------------------------------------------------------

TEST_F(FielderPowerupTest, TheThrowClipsTagsReleaseTheItemsClearTheClipAndBoost) {
  cFielder* f = m_Fielders[0][1];
  Ready(f, V(-5.0f, 0.0f, 0.0f), 0);
  f->SetPowerup(POWER_UP_BANANA, 1, nullptr);
  ASSERT_GE(f->m_nPowerupAnimID, 0);
  // The tag handler receives just the trigger and its intensity, so it finds the fielder through
  // this global. TearDown() clears it again.
  g_pCurrentlyUpdatingCharacter = f;
  const auto fire = [](u32 trigger) {
    const AnimTriggerCallbackInfo info{trigger, ANIMTAG_TRIGGER_INTENSITY};
    CharacterTriggerHandler(&info);
  };
  fire(0x4DDC1C64u);
  EXPECT_EQ(Items(POWER_UP_BANANA), 1) << "the release tag";
  fire(0xC5408AC8u);
  EXPECT_EQ(f->m_nPowerupAnimID, -1) << "the clip's end";
  f->m_fActualSpeed = 2.0f;
  fire(0x9DE91576u);
  EXPECT_FLOAT_EQ(f->m_fActualSpeed, 12.0f) << "the speed boost";
}

}  // namespace matchcoretest
