// The field player's desire machine and human control: durations and their
// spread, restarting a desire, the confidence marks, the thought budget and
// the queue, the choice's rules, user control at the kick-off and in play,
// the power-up swap, the pad tests, the switch, the shaking of a super-shot
// meter and the AI's one-touch choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "global/src/ai/avoidcontroller.h"
#include "global/src/ai/scripts/actionscripts.h"
#include "global/src/ai/scripts/markingscripts.h"
#include "global/src/ai/scripts/fuzzyquestions.h"
#include "global/src/ai/scripts/scriptcontext.h"
#include "global/src/ai/scripts/scriptlanguage.h"
#include "global/src/ai/shotmeter.h"
#include "global/src/ai/skilltweaks.h"
#include "global/src/audio/soundtypes.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/gamerender/shoottoscoremeter.h"
#include "global/src/pad/flicks.h"
#include "tests/global/ai/match_test.h"

namespace desiretest {

using matchcoretest::MatchTest;
using playertest::kTick;
using playertest::V;

// A pad whose sticks, pressures and one just-pressed control the case sets.
class DesirePad : public playertest::ScriptedStickPad {
public:
  // Answers only remapped queries, and for one button at a time. The press is not used up by being
  // read: it counts as new in each update until the case sets PAD_NONE again.
  bool PlatJustPressed(int button, bool remap) override { return remap && button == m_nJustPressed; }
  bool IsPressed(int button, bool remap) override { return remap && button == m_nHeld; }
  float GetPressure(int button, bool remap) override {
    // Turbo and aim are the two controls with a pressure here; any other button reads as 0, held
    // or not.
    if (button == PAD_TURBO) return m_fTurbo;
    if (button == PAD_AIM) return m_fAim;
    return 0.0f;
  }
  int m_nJustPressed = PAD_NONE;
  int m_nHeld = PAD_NONE;
  f32 m_fTurbo = 0.0f;
  f32 m_fAim = 0.0f;
};

// The toggle sounds the swap asked for.
struct ToggleSound {
  // The field order differs from the sink's parameters: the sink gets the track flag before the
  // pan, so HearToggle must name each value in the struct's order.
  u32 sound;
  f32 volume, delay, pan;
  bool track;
};
// The list lives as long as the program, since the sink is a plain function without a fixture to
// write to. A case that counts sounds has to clear it first.
std::vector<ToggleSound>& ToggleSounds() {
  static std::vector<ToggleSound> s_heard;
  return s_heard;
}
void HearToggle(u32 sound, f32 volume, f32 delay, bool track, f32 pan) {
  ToggleSounds().push_back({sound, volume, delay, pan, track});
}

// The play every computer field player holds here: it takes its place.
FuzzyVariant TakeYourPlace(cDecisionEntity* pDecision) {
  FUZZY_DECISION_FUNCTION("TakeYourPlace", pDecision);
  SETDESIRE(FIELDERDESIRE_GET_IN_POSITION, 1.0f, fvNotSet, fvNotSet);
  FUZZY_RETURN;
}

// Puts each case on the same ground: a match in play, computer players that all hold the play
// above, and pad 0 fed by a scripted pad. The cases write to many globals and to the players
// directly, so whatever SetUp and the cases change there must be put back in TearDown, or set
// again by the case itself.
class DesireTest : public MatchTest {
protected:
  void SetUp() override {
    MatchTest::SetUp();
    m_Play.m_pDTF = &TakeYourPlace;
    // Several cases set the global spread to zero to get exact times; TearDown writes this value
    // back even when such a case stops early.
    m_fSavedSpread = g_fDesireDurationRandomRange;
    g_pGame->m_eGameState = GS_GAMEPLAY;
    m_Pad.m_nPadNum = 0;
    // From here on a player given Pad(0) reads its sticks and buttons from m_Pad.
    AIPadManager::mAIPads[0].m_pGlobalPad = &m_Pad;
    // Each field player its own thought keys (the bare match's players are
    // made before their numbers).
    for (int side = 0; side < 2; ++side) {
      for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
        cFielder* f = m_Fielders[side][i];
        // The hundreds number the fielder across both sides and the units number the kind of
        // thought. Side 1, fielder 2 gets 100 x (5 + 2 + 1) = 800 and so the keys 801 to 805. Keys
        // must differ because the queue knows a waiting thought by its key alone.
        const u32 key = 100u * static_cast<u32>(side * 5 + i + 1);
        f->mThoughtHashCalcDesire = key + 1;
        f->mThoughtHashInitRunToNet = key + 2;
        f->mThoughtHashInitGetOpen = key + 3;
        f->mThoughtHashInitWindupPass = key + 4;
        f->mThoughtHashInitCutAndBreak = key + 5;
        if (f->m_pCurrentPlay != nullptr) {
          f->m_pCurrentPlay->meCurrentPlay = AIPLAY_OFFENSE_STRIKER_AGGRESSIVE;
          f->m_pCurrentPlay->mpPlayDE = &m_Play;
          // Far longer than the few updates a case runs.
          f->m_pCurrentPlay->mfPlayDuration = 1000.0f;
        }
      }
    }
  }
  void TearDown() override {
    // The globals are put back first and the pads taken off while the players still exist; the
    // base class comes last because it ends the match they belong to.
    g_fDesireDurationRandomRange = m_fSavedSpread;
    g_bCalcDesireCheckThoughtDisabled = false;
    g_bInitDesireDisableThoughtChecking = false;
    gbNoAIPlay = gbNoHomeAIPlay = gbNoAwayAIPlay = false;
#if !TZ_RELEASE
    // Zero means no override. The table exists in the development program only, hence the guard
    // here and wherever a case sets it.
    for (auto& side : geDesireOverride)
      for (s32& d : side) d = 0;
#endif
    g_pPowerupToggleSoundSink = nullptr;
    Fuzzy::g_FirstTouchOverride = Fuzzy::FirstTouchOverride();
    ShootToScoreMeter::instance.m_bMeterVisible = false;
    ShootToScoreMeter::instance.mfRumbleTime = ShootToScoreMeter::instance.mfRumbleAmount = 0.0f;
    for (cTeam& team : m_Teams)
      for (cPlayer* p : team.m_pPlayers)
        if (p != nullptr) p->SetAIPad(nullptr);
    MatchTest::TearDown();
  }
  // The match's budget for one update of thoughts.
  static void NewUpdate(int thoughts) { g_pGame->mThoughtsAllowedThisUpdate = thoughts; }
  // Looks at the packed units and not at the seconds: exactly zero is what marks a fielder as
  // needing a new desire.
  static bool TimeLeft(const cFielder* f) { return f->m_tDesireDuration.m_uPackedTime != 0; }
  static f32 Seconds(const cFielder* f) { return f->m_tDesireDuration.GetSeconds(); }
  // The fielder needs a new desire.
  static void Expire(cFielder* f) { f->m_tDesireDuration.m_uPackedTime = 0; }
  // The cast holds for field players only, which the parameter's type ensures.
  static const FielderTweaks& Tweaks(const cFielder* f) { return *static_cast<const FielderTweaks*>(f->m_pTweaks); }
  // The carrier holds the ball where it stands.
  void Carry(cFielder* f, const tzVector3& at) {
    // The order matters: the fielder and the ball are brought together first, then whatever is
    // left from an earlier case is cleared (an owner, a pass target, the no-pickup time, a running
    // action), and only then is the ball picked up.
    Place(f, at);
    PlaceBall(V(at.x, at.y, BALL_RADIUS));
    if (m_Ball->GetOwner() != nullptr) m_Ball->GetOwner()->ReleaseBall();
    m_Ball->ClearPassTarget();
    f->m_tNoPickupTimer.m_uPackedTime = 0;
    f->CleanUpAction();
    f->PickupBall(m_Ball);
  }

  DesirePad m_Pad;
  f32 m_fSavedSpread = 0.0f;
  // The decision function is still null here; SetUp fills it in before any fielder is pointed at
  // this play.
  cDecisionEntity m_Play{DECISION_ENTITY_PLAY, AIPLAY_OFFENSE_STRIKER_AGGRESSIVE, nullptr, nullptr};
};

// ---- durations -----------------------------------------------------------------------------------

TEST_F(DesireTest, DurationsTakeTheDefaultWithTheSharedSpreadAndTheSpecialDesiresTheirOwn) {
  // Some desires in the table ask for a thought when they start. With the check off, sixty starts
  // in a row cannot be refused for want of budget.
  g_bInitDesireDisableThoughtChecking = true;
  cFielder* f = m_Fielders[0][1];
  struct Case {
    eFielderDesireState desire;
    f32 asked;
    f32 base;
  };
  // A time of zero or below asks for the desire's default, as the -1 for getting in position shows
  // with its 1 second; a time above zero is taken as the base itself. Finishing an action and user
  // control get a base that in practice never runs out.
  const Case cases[] = {
      {FIELDERDESIRE_WAIT, 0.0f, 0.5f},          {FIELDERDESIRE_GET_IN_POSITION, -1.0f, 1.0f},
      {FIELDERDESIRE_CUT_AND_BREAK, 0.0f, 3.0f}, {FIELDERDESIRE_RUN_TO_NET, 0.0f, 1.0f},
      {FIELDERDESIRE_RUN_UPFIELD, 0.0f, 1.0f},   {FIELDERDESIRE_FINISH_ACTION, 0.0f, 99999.0f},
      {FIELDERDESIRE_USER_CONTROLLED, 0.0f, 99999.0f}, {FIELDERDESIRE_MARK, 2.0f, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(GetDesireName(c.desire));
    // Run to the net is the carrier's.
    if (c.desire == FIELDERDESIRE_RUN_TO_NET) Carry(f, f->m_v3Position);
    else if (m_Ball->GetOwner() == f) f->ReleaseBall();
    f32 low = 1e9f, high = -1e9f;
    // Restarting a desire that is already current draws a new time too, so one fielder can supply
    // all the draws. Sixty even draws are practically certain to cover more than half of the
    // range.
    for (int draw = 0; draw < 60; ++draw) {
      f->InitDesire(c.desire, 0.5f, c.asked);
      low = std::min(low, Seconds(f));
      high = std::max(high, Seconds(f));
    }
    // Within the spread's half-width (and the timer's 1/1024 s units; the
    // largest base counts in coarser floats).
    const f32 slack = c.base > 1000.0f ? 0.02f : 0.002f;
    // With 2 seconds asked for, the draws must fall between 1.698 and 2.302.
    EXPECT_GE(low, c.base - 0.3f - slack);
    EXPECT_LE(high, c.base + 0.3f + slack);
    EXPECT_GT(high - low, 0.3f) << "spread over the range";
  }
  // The thought cap's wait has no time, asked or not.
  for (f32 asked : {0.0f, 2.0f}) {
    f->InitDesire(FIELDERDESIRE_WAIT_FOR_THOUGHT_CAP, 0.5f, asked);
    // A zero time makes the fielder ask again at its next chance, which is the whole point of this
    // wait.
    EXPECT_EQ(f->m_tDesireDuration.m_uPackedTime, 0u);
  }
  // A short time asked for may come out as none, never below.
  int zeros = 0;
  // Asking for 0.2 with a spread of 0.3 either way gives -0.1 to 0.5, and what falls below zero
  // becomes no time. With even draws that is one in six, about 33 of 200, so the bounds of 0 and
  // 100 leave ample room for chance.
  for (int draw = 0; draw < 200; ++draw) {
    f->InitDesire(FIELDERDESIRE_MARK, 0.5f, 0.2f);
    zeros += !TimeLeft(f);
    EXPECT_LE(Seconds(f), 0.5f + 0.002f);
  }
  EXPECT_GT(zeros, 0);
  EXPECT_LT(zeros, 100);
}

// InitDesire returns true only for a real change of desire. A false result can still mean that
// something happened: here the confidence, the time and the record are renewed while the previous
// desire and the running action stay.
TEST_F(DesireTest, RestartingTheCurrentDesireRenewsItAloneAndTheMarksMoveHalfwayToEachConfidence) {
  cFielder* f = m_Fielders[0][1];
  f->InitDesire(FIELDERDESIRE_MARK, 0.5f, 1.0f);
  ASSERT_TRUE(f->InitDesire(FIELDERDESIRE_WINDUP_SHOT, 0.5f, 1.0f)) << "a new desire";
  EXPECT_EQ(f->m_ePrevFielderDesireState, FIELDERDESIRE_MARK);
  // Each value is set to something a fresh start would not leave, so that the checks below can
  // tell what was renewed from what was kept.
  f->m_pShotMeter->m_eShotMeterState = SHOT_METER_ACTIVE;
  f->m_pShotMeter->m_fTime = 0.3f;
  f->m_DesireCommonVars.tAge.SetSeconds(0.7f);
  f->m_DesireCommonVars.fMisc = 4.0f;
  f->m_DesireCommonVars.bInPosition = true;
  f->m_tDesireDuration.SetSeconds(0.1f);
  EXPECT_FALSE(f->InitDesire(FIELDERDESIRE_WINDUP_SHOT, 0.7f, 2.0f)) << "already current";
  EXPECT_EQ(f->m_eFielderDesireState, FIELDERDESIRE_WINDUP_SHOT);
  EXPECT_EQ(f->m_ePrevFielderDesireState, FIELDERDESIRE_MARK) << "kept";
  EXPECT_EQ(f->m_pShotMeter->m_eShotMeterState, SHOT_METER_ACTIVE) << "no clean-up";
  EXPECT_FLOAT_EQ(f->m_fDesireConfidence, 0.7f);
  // Two seconds asked for, less at most 0.3 of spread, is at least 1.7; the old time was 0.1.
  EXPECT_GT(Seconds(f), 1.5f) << "its time renewed";
  EXPECT_EQ(f->m_DesireCommonVars.tAge.m_uPackedTime, 0u) << "its record renewed";
  EXPECT_FLOAT_EQ(f->m_DesireCommonVars.fMisc, 0.0f);
  EXPECT_TRUE(f->m_DesireCommonVars.bInPosition) << "the formation flag stays";
  // Leaving a wind-up always stops the meter.
  EXPECT_TRUE(f->InitDesire(FIELDERDESIRE_WAIT, 0.5f, 1.0f));
  // The same meter survived the restart above, so it is the change of desire that runs the
  // clean-up.
  EXPECT_EQ(f->m_pShotMeter->m_eShotMeterState, SHOT_METER_INACTIVE);
  EXPECT_FLOAT_EQ(f->m_pShotMeter->m_fTime, 0.0f);
  EXPECT_EQ(f->m_ePrevFielderDesireState, FIELDERDESIRE_WINDUP_SHOT);

  // The marks of a desire start at (1, 0) and move halfway to each
  // confidence beyond them.
  tzVector2& marks = g_vDesireCommonData[FIELDERDESIRE_PROTECT_BALL].m_ConfidenceExtrema;
  // x is the low mark and y the high one. Starting them crossed over, at 1 and 0, lets the very
  // first confidence move both.
  marks = tzVector2{{{1.0f, 0.0f}}};
  f->SetDesire(FIELDERDESIRE_PROTECT_BALL, 0.6f);
  // 0.6 lies below 1 and above 0, so both marks move: (1 + 0.6) / 2 = 0.8 and (0 + 0.6) / 2 = 0.3.
  EXPECT_FLOAT_EQ(marks.x, 0.8f);
  EXPECT_FLOAT_EQ(marks.y, 0.3f);
  f->SetDesire(FIELDERDESIRE_PROTECT_BALL, 0.9f);
  // 0.9 is not below the low mark of 0.8, which stays; it is above the high mark, which goes to
  // (0.3 + 0.9) / 2 = 0.6.
  EXPECT_FLOAT_EQ(marks.x, 0.8f);
  EXPECT_FLOAT_EQ(marks.y, 0.6f);
  EXPECT_EQ(g_vDesireCommonData[FIELDERDESIRE_PROTECT_BALL].m_DesireType, FIELDERDESIRE_PROTECT_BALL);
  EXPECT_STREQ(GetDesireName(FIELDERDESIRE_WAIT_FOR_THOUGHT_CAP), "Zzzzzzzzz");
  EXPECT_STREQ(GetDesireName(0), "Default");
  // A number without a desire, negative ones included, still gives a printable name.
  EXPECT_STREQ(GetDesireName(29), "Unknown");
  EXPECT_STREQ(GetDesireName(-1), "Unknown");
}

// ---- the thought budget and the queue ------------------------------------------------------------

TEST_F(DesireTest, OfTwoFieldersAskingInOneUpdateTheSecondWaitsAndGoesFirstInTheNext) {
  cFielder* first = m_Fielders[0][1];
  cFielder* second = m_Fielders[1][2];
  cFielder* third = m_Fielders[0][3];
  // Without the duration's spread: a spread run can draw no time at all and
  // fall back to waiting, which depends on the draws before.
  g_fDesireDurationRandomRange = 0.0f;
  // One thought for the whole match, not for each side: the first fielder spends it, so the
  // second, an opponent, is refused and its key goes into the queue.
  NewUpdate(1);
  first->CalculateNewDesire();
  second->CalculateNewDesire();
  EXPECT_EQ(first->m_eFielderDesireState, FIELDERDESIRE_GET_IN_POSITION) << "its play decided";
  EXPECT_EQ(second->m_eFielderDesireState, FIELDERDESIRE_WAIT_FOR_THOUGHT_CAP);
  EXPECT_FALSE(TimeLeft(second)) << "asks again at once";
  // It keeps running meanwhile.
  second->UpdateDesireState(kTick);
  // Waiting for a thought must not freeze a fielder on the pitch, so it runs while it waits.
  EXPECT_EQ(second->m_eActionState, ACTION_RUNNING);

  // There is one thought again, but it is kept for the head of the queue. The third fielder asks
  // first and is still refused, joining behind; the second then gets the thought and leaves the
  // third at the head.
  NewUpdate(1);
  third->CalculateNewDesire();
  EXPECT_EQ(third->m_eFielderDesireState, FIELDERDESIRE_WAIT_FOR_THOUGHT_CAP) << "a newcomer waits behind it";
  second->CalculateNewDesire();
  EXPECT_EQ(second->m_eFielderDesireState, FIELDERDESIRE_GET_IN_POSITION);
  EXPECT_EQ(second->m_ePrevFielderDesireState, FIELDERDESIRE_WAIT_FOR_THOUGHT_CAP);
  ASSERT_NE(g_pGame->mThoughtsQueue.head, nullptr);
  EXPECT_EQ(g_pGame->mThoughtsQueue.head->hash, third->mThoughtHashCalcDesire);

  // One that waited takes its keys off the head of the queue once it has a
  // desire; a key further back stays.
  g_pGame->IsThoughtAllowed(0x1234u);
  // Nothing can be granted from here on, so a change in the queue comes from the fielder dropping
  // its own key and not from a thought being given out.
  NewUpdate(0);
  // SetDesire changes the desire without asking for a thought. The fielder thus comes out of its
  // wait by another way, with its key still queued, and the next update has to remove it so that
  // it does not block the others.
  third->SetDesire(FIELDERDESIRE_MARK, 0.5f);
  third->m_tDesireDuration.SetSeconds(1.0f);
  third->UpdateDesireState(kTick);
  ASSERT_NE(g_pGame->mThoughtsQueue.head, nullptr);
  EXPECT_EQ(g_pGame->mThoughtsQueue.head->hash, 0x1234u);
  EXPECT_EQ(g_pGame->mThoughtsQueue.head->next, nullptr);
}

// A refused start is not lost: the fielder runs under FINISH_ACTION while the wanted desire sits
// in its one queue slot, and CalculateNewDesire starts it once a thought is free. The slot keeps
// the time asked for but not the confidence.
TEST_F(DesireTest, ARefusedCostlyStartRunsUnderFinishActionQueuedAndStartsNextAtHalfConfidence) {
  cFielder* f = m_Fielders[0][2];
  const eFielderDesireState costly[] = {FIELDERDESIRE_CUT_AND_BREAK, FIELDERDESIRE_GET_OPEN,
                                        FIELDERDESIRE_RUN_TO_NET};
  for (eFielderDesireState desire : costly) {
    SCOPED_TRACE(GetDesireName(desire));
    // Another desire must be current first; otherwise the start below would count as a renewal of
    // the same one.
    f->InitDesire(FIELDERDESIRE_WAIT, 0.5f, 1.0f);
    f->CleanUpAction();
    NewUpdate(0);
    // False here means put off: the desire is queued and a substitute is running.
    EXPECT_FALSE(f->InitDesire(desire, 0.9f, 2.0f));
    EXPECT_EQ(f->m_eFielderDesireState, FIELDERDESIRE_FINISH_ACTION);
    EXPECT_EQ(f->m_eActionState, ACTION_RUNNING);
    EXPECT_EQ(f->m_sQueuedDesireParams.eDesireType, desire);
    EXPECT_FLOAT_EQ(f->m_sQueuedDesireParams.fDuration, 2.0f);
    // The finish-action desire sees the run and ends; the next choice
    // starts the queued desire with its own confidence.
    f->UpdateDesireState(kTick);
    EXPECT_FALSE(TimeLeft(f));
    // A single thought is enough, because the costly start asks again with the key that is already
    // waiting.
    NewUpdate(1);
    // Run to the net starts for a carrier only.
    if (desire == FIELDERDESIRE_RUN_TO_NET) Carry(f, f->m_v3Position);
    f->CalculateNewDesire();
    EXPECT_EQ(f->m_eFielderDesireState, desire);
    // The 0.9 given with the refused request is gone; a queued start takes a fixed 0.5.
    EXPECT_FLOAT_EQ(f->m_fDesireConfidence, 0.5f);
    EXPECT_EQ(f->m_sQueuedDesireParams.eDesireType, FIELDERDESIRE_NEED_DESIRE) << "the queue is spent";
  }
  // The last round was the run to the net, which left the ball with this fielder.
  f->ReleaseBall();
  // A second queued desire replaces the first.
  f->QueueDesire(FIELDERDESIRE_MARK, 1.0f, fvNotSet, fvNotSet);
  // There is one slot and no list, so the 1 second mark is dropped for good.
  f->QueueDesire(FIELDERDESIRE_GET_IN_POSITION, 3.0f, fvNotSet, fvNotSet);
  EXPECT_EQ(f->m_sQueuedDesireParams.eDesireType, FIELDERDESIRE_GET_IN_POSITION);
  EXPECT_FLOAT_EQ(f->m_sQueuedDesireParams.fDuration, 3.0f);
  // A queued desire that is the current one already is renewed and spent.
  f->InitDesire(FIELDERDESIRE_GET_IN_POSITION, 0.5f, 1.0f);
  Expire(f);
  f->CalculateNewDesire();
  EXPECT_EQ(f->m_eFielderDesireState, FIELDERDESIRE_GET_IN_POSITION);
  // 3 seconds less at most 0.3 of spread gives at least 2.7, which tells the renewed time from the
  // expired one.
  EXPECT_GT(Seconds(f), 2.5f);
  EXPECT_EQ(f->m_sQueuedDesireParams.eDesireType, FIELDERDESIRE_NEED_DESIRE);
}

TEST_F(DesireTest, APassToNobodyDoesNotStartInEitherProgram) {
#if !TZ_RELEASE
  GTEST_SKIP() << "the development program stops at the check";
#else
  cFielder* f = m_Fielders[0][2];
  for (eFielderDesireState desire : {FIELDERDESIRE_PASS, FIELDERDESIRE_WINDUP_PASS}) {
    f->InitDesire(FIELDERDESIRE_WAIT, 0.5f, 1.0f);
    // A thought is on offer, so the refusal below can only come from the missing receiver, and the
    // check that one is left shows that the receiver is looked at before the budget.
    NewUpdate(1);
    EXPECT_FALSE(f->InitDesire(desire, 0.9f, 0.0f, fvNotSet, fvNotSet));
    EXPECT_EQ(f->m_eFielderDesireState, FIELDERDESIRE_FINISH_ACTION);
    // This differs from a start refused for want of a thought: trying again later would still have
    // no receiver, so nothing is queued.
    EXPECT_EQ(f->m_sQueuedDesireParams.eDesireType, FIELDERDESIRE_NEED_DESIRE) << "nothing to retry";
    EXPECT_EQ(g_pGame->mThoughtsAllowedThisUpdate, 1) << "no thought spent";
  }
  // A first-time pass the scripts name without a receiver is not ordered.
  Fuzzy::g_FirstTouchOverride.bSet = true;
  FuzzyVariant pass(ACTION_PASS);
  // Full confidence rules out a refusal for being unsure; what this answer lacks is a player in
  // its extra data.
  pass.Confidence = 1.0f;
  Fuzzy::g_FirstTouchOverride.passReceiveAction = pass;
  Fuzzy::g_FirstTouchOverride.looseBallAction = FuzzyVariant(ACTION_LOOSE_BALL_PASS);
  Fuzzy::g_FirstTouchOverride.looseBallAction.Confidence = 1.0f;
  EXPECT_FALSE(f->DoAIOneTouchActionSelection());
  EXPECT_EQ(f->m_DesireReceivePassSharedVars.iAttemptOneTouchPass, 0);
  f->CleanUpAction();
  EXPECT_FALSE(f->DoAILooseBallActionSelection());
  EXPECT_NE(f->m_eActionState, ACTION_LOOSE_BALL_PASS);
#endif
}

// ---- the choice's rules -----------------------------------------------------------------------------

TEST_F(DesireTest, TheChoicesRulesInTheirOrder) {
  // Each rule is run for a fielder with a pad and for one without, since several rules depend on
  // just that.
  cFielder* user = m_Fielders[0][0];
  cFielder* ai = m_Fielders[0][1];
  user->SetAIPad(Pad(0));
  // The play's desires keep their time.
  const f32 spread = g_fDesireDurationRandomRange;
  // A spread could turn a short time into none and change the desire that comes out, so times are
  // exact here.
  g_fDesireDurationRandomRange = 0.0f;
  struct Case {
    const char* what;
    eGameState state;
    bool noAI, queued, superShot, override_;
    eFielderDesireState withPad, withoutPad;
  };
  // Read together, the rows give the order. An override beats everything it meets here, and a
  // queued desire beats even the pad. A super shot makes both fielders wait. Next comes the pad in
  // play, overtime and at the kick-off, even with the AI off; after a goal or before the game it
  // counts for nothing. The play is asked last, and only in play or overtime with the AI on.
  const Case cases[] = {
      {"match play", GS_GAMEPLAY, false, false, false, false, FIELDERDESIRE_USER_CONTROLLED,
       FIELDERDESIRE_GET_IN_POSITION},
      {"overtime", GS_OVERTIME, false, false, false, false, FIELDERDESIRE_USER_CONTROLLED,
       FIELDERDESIRE_GET_IN_POSITION},
      {"no AI", GS_GAMEPLAY, true, false, false, false, FIELDERDESIRE_USER_CONTROLLED, FIELDERDESIRE_WAIT},
      {"kick-off", GS_KICKOFF, false, false, false, false, FIELDERDESIRE_USER_CONTROLLED, FIELDERDESIRE_WAIT},
      {"after a goal", GS_POST_GOAL, false, false, false, false, FIELDERDESIRE_WAIT, FIELDERDESIRE_WAIT},
      {"after a goal, queued", GS_POST_GOAL, false, true, false, false, FIELDERDESIRE_MARK, FIELDERDESIRE_MARK},
      {"before the game", GS_PRE_GAME, false, false, false, false, FIELDERDESIRE_WAIT, FIELDERDESIRE_WAIT},
      {"in play, queued", GS_GAMEPLAY, false, true, false, false, FIELDERDESIRE_MARK, FIELDERDESIRE_MARK},
      {"a super shot", GS_GAMEPLAY, false, false, true, false, FIELDERDESIRE_WAIT, FIELDERDESIRE_WAIT},
#if !TZ_RELEASE
      {"an override", GS_KICKOFF, true, true, false, true, FIELDERDESIRE_PROTECT_BALL, FIELDERDESIRE_PROTECT_BALL},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_pGame->m_eGameState = c.state;
    gbNoAIPlay = c.noAI;
#if !TZ_RELEASE
    geDesireOverride[0][0] = geDesireOverride[0][1] = c.override_ ? FIELDERDESIRE_PROTECT_BALL : 0;
#endif
    for (cFielder* f : {user, ai}) {
      // Running upfield is not an expected answer in any row, so a choice that changed nothing
      // would show up.
      f->InitDesire(FIELDERDESIRE_RUN_UPFIELD, 0.5f, 1.0f);
      Expire(f);
      f->CleanUpAction();
      f->StartRunning();
      // The action is written directly instead of started: the choice only needs to see a super
      // shot under way.
      if (c.superShot) f->m_eActionState = ACTION_SHOOT_TO_SCORE;
      if (c.queued) f->QueueDesire(FIELDERDESIRE_MARK, 1.0f, fvNotSet, fvNotSet);
      NewUpdate(1);
      f->CalculateNewDesire();
      EXPECT_EQ(f->m_eFielderDesireState, f == user ? c.withPad : c.withoutPad) << (f == user ? "pad" : "AI");
      if (c.superShot) {
        // The wait during a super shot is settled before the budget is touched, which leaves the
        // thought for another fielder.
        EXPECT_EQ(g_pGame->mThoughtsAllowedThisUpdate, 1) << "no thought asked";
      }
      // Drops a desire that a row left unused and its action, so that neither reaches the next
      // row.
      f->m_sQueuedDesireParams = sDesireParams();
      f->CleanUpAction();
    }
  }
  g_fDesireDurationRandomRange = spread;
}

// ---- user control -------------------------------------------------------------------------------------

TEST_F(DesireTest, AKickOffTakersStickCapsTheWaitAndStartsTheRunBelowTheLastTwentiethOfASecond) {
  cFielder* taker = m_Fielders[0][0];
  g_pGame->m_eGameState = GS_KICKOFF;
  Carry(taker, V(-0.5f, 0.0f, 0.0f));
  taker->SetAIPad(Pad(0));
  taker->mbCanKickoff = true;
  // One second is well above the cap, so the stick's effect on the wait can be seen.
  taker->mtKickOffWaitTimer.SetSeconds(1.0f);
  taker->InitDesire(FIELDERDESIRE_USER_CONTROLLED, 0.5f, 0.0f);
  m_Pad.polarAnalogLeft = {0x4000, 1.0f};
  // Empties the event list, so that a timed action found later must come from this kick-off.
  TakeEvents();
  taker->UpdateDesireState(kTick);
  // A full stick cuts the wait from 1 second to 0.15 instead of starting at once. The tolerance
  // covers the timer's coarse units.
  EXPECT_NEAR(taker->mtKickOffWaitTimer.GetSeconds(), 0.15f, 0.002f) << "capped";
  EXPECT_TRUE(taker->mbCanKickoff);
  EXPECT_FLOAT_EQ(taker->m_fDesiredSpeed, 0.0f) << "in kick-off it stands";
  EXPECT_EQ(taker->m_aDesiredFacingDirection, taker->m_aActualFacingDirection);
  bool raised = false;
  int steps = 0;
  // The limit of 20 only keeps the loop from running on if the kick-off never comes; the check
  // after it then fails.
  for (; steps < 20 && taker->mbCanKickoff; ++steps) {
    // The wait counts down with the fielder's timers.
    taker->mtKickOffWaitTimer.Countdown(kTick, 0.0f);
    // Read before the update, because taking the kick-off sets the timer to zero and the deciding
    // value would be lost.
    const f32 before = taker->mtKickOffWaitTimer.GetSeconds();
    taker->UpdateDesireState(kTick);
    if (!taker->mbCanKickoff) {
      // The two branches pin the limit from both sides: no kick-off while 0.05 s or more is left,
      // and none held back once less is left.
      EXPECT_LT(before, 0.05f);
    } else {
      EXPECT_GE(before, 0.05f);
    }
  }
  for (const auto& r : TakeEvents()) raised = raised || r.number == GE_FIELDER_TIMED_ACTION;
  EXPECT_FALSE(taker->mbCanKickoff);
  EXPECT_TRUE(raised) << "the kick-off is taken";
  EXPECT_EQ(taker->mtKickOffWaitTimer.m_uPackedTime, 0u);
  EXPECT_EQ(taker->m_eActionState, ACTION_RUNNING_WB);

  // A pass press takes it at once with a pass.
  g_pGame->m_eGameState = GS_KICKOFF;
  Carry(taker, V(-0.5f, 0.0f, 0.0f));
  taker->mbCanKickoff = true;
  // The wait and the permission are both set again, as the first kick-off used them up. With a
  // full second left and the stick at rest, only the press can take this one.
  taker->mtKickOffWaitTimer.SetSeconds(1.0f);
  taker->InitDesire(FIELDERDESIRE_USER_CONTROLLED, 0.5f, 0.0f);
  m_Pad.polarAnalogLeft = {0x4000, 0.0f};
  m_Pad.m_nJustPressed = PAD_PASS;
  TakeEvents();
  taker->UpdateDesireState(kTick);
  m_Pad.m_nJustPressed = PAD_NONE;
  EXPECT_EQ(taker->m_eActionState, ACTION_PASS);
  EXPECT_FALSE(taker->mbCanKickoff);
  raised = false;
  for (const auto& r : TakeEvents()) raised = raised || r.number == GE_FIELDER_TIMED_ACTION;
  EXPECT_TRUE(raised);
}

// Desired speed is a blend of two of the fielder's own tweak speeds. The stick's share past the
// dead zone is (stick - 0.3) / 0.7, so 0.65 gives 0.5 and 1.0 gives 1. Turbo only picks the pair
// of speeds: jogging to running below its limit, running to turbo above it.
TEST_F(DesireTest, TheUsersSpeedFollowsTheStickAndTheTurboPressure) {
  cFielder* user = m_Fielders[0][1];
  user->SetAIPad(Pad(0));
  Place(user, V(-5.0f, 0.0f, 0.0f));
  user->InitDesire(FIELDERDESIRE_USER_CONTROLLED, 0.5f, 0.0f);
  // A human steers for himself, so the sidelines are all that is still avoided for him.
  EXPECT_EQ(user->m_pAvoidance->m_ThingsToAvoid, static_cast<u32>(AVOID_SIDELINES));
  const FielderTweaks& t = Tweaks(user);
  struct Case {
    // The rows at 0.19 and 0.21 stand on either side of the turbo limit. A stick at exactly 0.3 is
    // still in the dead zone and gives no speed even at full turbo. With the ball, a turbo
    // pressure of 0.5 blends towards the first turbo level.
    f32 stick, turbo;
    bool ball;
    f32 speed;
  };
  // A stick of 0.65 is halfway past the 0.3 dead zone.
  const Case cases[] = {
      {0.65f, 0.0f, false, 0.5f * (t.fJoggingSpeed + t.fRunningSpeed)},
      {0.65f, 0.19f, false, 0.5f * (t.fJoggingSpeed + t.fRunningSpeed)},
      {0.65f, 0.21f, false, 0.5f * (t.fRunningSpeed + t.fRunningTurboSpeed)},
      {1.0f, 1.0f, false, t.fRunningTurboSpeed},
      {0.3f, 1.0f, false, 0.0f},
      {0.65f, 0.0f, true, 0.5f * (t.fJoggingSpeed + t.fRunningWBSpeed)},
      {0.65f, 0.5f, true, 0.5f * (t.fRunningWBSpeed + t.fRunningWBTurboSpeedLevel1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stick << " " << c.turbo << " " << c.ball);
    if (c.ball)
      Carry(user, V(-5.0f, 0.0f, 0.0f));
    else if (user->m_pBall != nullptr)
      user->ReleaseBall();
    user->CleanUpAction();
    user->StartRunning();
    // 0x2000 is an eighth of a turn, where a full turn is 0x10000.
    m_Pad.polarAnalogLeft = {0x2000, c.stick};
    m_Pad.m_fTurbo = c.turbo;
    user->UpdateDesireState(kTick);
    EXPECT_NEAR(user->m_fDesiredSpeed, c.speed, 1e-4f);
    if (c.stick > 0.3f) {
      // The stick is read relative to the camera, less a quarter turn. The cast wraps the sum into
      // 16 bits: with a camera value of 0 it is -0x2000, which becomes 0xE000. A stick inside the
      // dead zone gives no direction to check.
      EXPECT_EQ(user->m_aDesiredFacingDirection, static_cast<u16>(cCameraManager::m_aJoystickRemap - 0x4000 + 0x2000));
    }
    // The steering target a quarter second along.
    const f32 dx = user->m_v3DesiredPosition.x - user->m_v3Position.x;
    const f32 dy = user->m_v3DesiredPosition.y - user->m_v3Position.y;
    // A speed of zero leaves the target where the fielder stands.
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 0.25f * c.speed, 1e-3f);
  }
  // Without its pad the desire ends.
  user->SetAIPad(nullptr);
  // Plenty of time is left, so the desire can only end because the pad is gone.
  user->m_tDesireDuration.SetSeconds(5.0f);
  user->UpdateDesireState(kTick);
  EXPECT_FALSE(TimeLeft(user));
}

TEST_F(DesireTest, SwappingTheQueuedPowerupsSoundsUpDownUpAndIsSilentWhenBothAreEmpty) {
  g_pPowerupToggleSoundSink = &HearToggle;
  ToggleSounds().clear();
  cFielder* user = m_Fielders[0][1];
  user->SetAIPad(Pad(0));
  user->InitDesire(FIELDERDESIRE_USER_CONTROLLED, 0.5f, 0.0f);
  // The slots belong to the team, not to the fielder who presses.
  tPowerupSlot* slots = m_Teams[0].m_ePowerupList;
  slots[0] = tPowerupSlot{};
  slots[1] = tPowerupSlot{};
  // The press stays set through all the updates below, so each update makes one swap.
  m_Pad.m_nJustPressed = PAD_TOGGLE_POWERUP;
  user->UpdateDesireState(kTick);
  EXPECT_TRUE(ToggleSounds().empty()) << "both empty: silent";
  slots[0] = tPowerupSlot{POWER_UP_BANANA, 3};
  // The banana starts in slot 0, goes to slot 1, back to 0 and again to 1; (swap + 1) % 2 is where
  // it must be after each swap.
  for (int swap = 0; swap < 3; ++swap) {
    // During user control and while finishing an action alike.
    if (swap == 1) user->InitDesire(FIELDERDESIRE_FINISH_ACTION, 0.5f, 0.0f);
    user->UpdateDesireState(kTick);
    EXPECT_EQ(slots[(swap + 1) % 2].type, POWER_UP_BANANA) << "traded places";
    EXPECT_EQ(slots[swap % 2].type, POWER_UP_NONE);
  }
  m_Pad.m_nJustPressed = PAD_NONE;
  ASSERT_EQ(ToggleSounds().size(), 3u);
  // The sounds take turns, so the first and third agree. Which of the two comes first is left
  // open.
  EXPECT_NE(ToggleSounds()[0].sound, ToggleSounds()[1].sound);
  EXPECT_EQ(ToggleSounds()[0].sound, ToggleSounds()[2].sound);
  for (const ToggleSound& s : ToggleSounds()) {
    EXPECT_TRUE(s.sound == Audio::WORLDSFX_HUD_TOGGLE_UP || s.sound == Audio::WORLDSFX_HUD_TOGGLE_DOWN);
    EXPECT_FLOAT_EQ(s.volume, 100.0f);
    EXPECT_FLOAT_EQ(s.pan, 100.0f);
    EXPECT_FLOAT_EQ(s.delay, -1.0f);
    EXPECT_TRUE(s.track);
  }
  slots[0] = slots[1] = tPowerupSlot{};
}

// ---- the pad tests --------------------------------------------------------------------------------------

TEST_F(DesireTest, APressAfterAPassToAComputerTeammateOrdersItsFirstTouch) {
  cFielder* passer = m_Fielders[0][0];
  cFielder* receiver = m_Fielders[0][2];
  cFielder* other = m_Fielders[0][3];
  passer->SetAIPad(Pad(0));
  struct Case {
    const char* what;
    int press;
    // The two conditions for an order: the receiver must be without a pad, and the ball's previous
    // owner must be the fielder who presses.
    bool receiverHasPad, passerWasOwner;
    s16 pass;
    s32 shot;
    eFielderActionState passerAction;
  };
  // When the order cannot be given, the press may fall through to what the button does by itself:
  // shooting without the ball becomes a slide tackle. The pass button has nothing to do there and
  // the passer runs on.
  const Case cases[] = {
      {"pass: a one-touch pass", PAD_PASS, false, true, 1, 0, ACTION_RUNNING},
      {"shoot: a one-touch shot", PAD_SHOOT, false, true, 0, 1, ACTION_RUNNING},
      {"slide: a one-touch shot", PAD_SLIDE_ATTACK, false, true, 0, 1, ACTION_RUNNING},
      {"never to a human", PAD_SHOOT, true, true, 0, 0, ACTION_SLIDE_ATTACK},
      {"only after its own pass", PAD_PASS, false, false, 0, 0, ACTION_RUNNING},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Place(receiver, V(-2.0f, 3.0f, 0.0f));
    PlaceBall(V(-4.0f, 1.0f, BALL_RADIUS));
    // The pass is faked through its two marks on the ball, the target and the previous owner, so
    // no real throw has to be played out.
    m_Ball->m_pPassTarget = receiver;
    m_Ball->m_pPrevOwner = c.passerWasOwner ? passer : other;
    receiver->SetAIPad(c.receiverHasPad ? Pad(1) : nullptr);
    if (c.receiverHasPad) AIPadManager::mAIPads[1].m_pGlobalPad = &m_Pads[1];
    // The receiver has to be in a receiving desire, and its shared record is wiped so that an
    // order from the last row cannot count.
    receiver->SetDesire(FIELDERDESIRE_RECEIVE_PASS_FROM_IDLE, 1.0f);
    receiver->m_DesireReceivePassSharedVars = DesireReceivePassSharedVars();
    passer->CleanUpAction();
    passer->StartRunning();
    passer->m_bCanTestController = true;
    m_Pad.m_nJustPressed = c.press;
    passer->TestButtonsRunning();
    m_Pad.m_nJustPressed = PAD_NONE;
    EXPECT_EQ(receiver->m_DesireReceivePassSharedVars.iAttemptOneTouchPass, c.pass);
    EXPECT_EQ(receiver->m_DesireReceivePassSharedVars.iAttemptOneTouchShot, c.shot);
    if (c.pass == 1) {
      // The test leaves the choice of the next receiver to the game and asks only that there is
      // one.
      EXPECT_NE(receiver->m_DesireReceivePassSharedVars.pOneTouchPassTarget, nullptr);
    }
    EXPECT_EQ(passer->m_eActionState, c.passerAction);
    receiver->SetAIPad(nullptr);
    m_Ball->ClearPassTarget();
  }
  // Nothing at all while the controller may not be tested.
  passer->CleanUpAction();
  passer->StartRunning();
  // With no pass under way this press would start a slide, so still running shows that the flag
  // stops it.
  passer->m_bCanTestController = false;
  m_Pad.m_nJustPressed = PAD_SHOOT;
  passer->TestButtonsRunning();
  m_Pad.m_nJustPressed = PAD_NONE;
  EXPECT_EQ(passer->m_eActionState, ACTION_RUNNING);
}

// Shoot means a tackle for a fielder without the ball. It is let through for a free ball as well
// as for an opponent's, and held back only when there is no one to win the ball from.
TEST_F(DesireTest, ShootWithoutTheBallSlidesUnlessATeammateHoldsIt) {
  cFielder* user = m_Fielders[0][0];
  user->SetAIPad(Pad(0));
  struct Case {
    cFielder* holder;
    bool slides;
  };
  for (const Case c : {Case{nullptr, true}, Case{m_Fielders[1][0], true}, Case{m_Fielders[0][1], false}}) {
    SCOPED_TRACE(c.holder == nullptr ? "free ball" : c.holder->IsOnSameTeam(user) ? "a teammate's" : "an opponent's");
    if (c.holder != nullptr)
      Carry(c.holder, V(3.0f, 3.0f, 0.0f));
    else if (m_Ball->GetOwner() != nullptr)
      m_Ball->GetOwner()->ReleaseBall();
    // (A teammate taking the ball takes the pad along: it comes back.)
    for (cPlayer* p : m_Teams[0].m_pPlayers)
      if (p != nullptr) p->SetAIPad(nullptr);
    user->SetAIPad(Pad(0));
    // Picking up and handing back pads could have moved the ball, so the row's premise is checked
    // before the press.
    ASSERT_EQ(m_Ball->GetOwner(), c.holder);
    user->CleanUpAction();
    user->StartRunning();
    user->m_bCanTestController = true;
    m_Pad.m_nJustPressed = PAD_SHOOT;
    user->TestButtonsRunning();
    m_Pad.m_nJustPressed = PAD_NONE;
    EXPECT_EQ(user->m_eActionState, c.slides ? ACTION_SLIDE_ATTACK : ACTION_RUNNING);
  }
}

// A switch shows by the pad leaving the fielder. Holding the ball forbids it whatever the action;
// without the ball it goes by the action, and running with the ball is refused even though no ball
// is held.
TEST_F(DesireTest, TheSwitchIsRefusedWhileHoldingPassingOrInASuperShot) {
  cFielder* user = m_Fielders[0][1];
  struct Case {
    eFielderActionState action;
    bool holds;
    bool switches;
  };
  const Case cases[] = {
      {ACTION_RUNNING, false, true},         {ACTION_SLIDE_ATTACK, false, true},
      {ACTION_RUNNING, true, false},         {ACTION_PASS, false, false},
      {ACTION_SHOOT_TO_SCORE, false, false}, {ACTION_RUNNING_WB, false, false},
      {ACTION_NEED_ACTION, false, false},    {ACTION_POST_WHISTLE, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.action << (c.holds ? " holding" : ""));
    for (cPlayer* p : m_Teams[0].m_pPlayers)
      if (p != nullptr) p->SetAIPad(nullptr);
    user->SetAIPad(Pad(0));
    // A switch in an earlier row could leave these timers running and hold up the next one.
    for (Timer& t : user->m_tSwapControllerTimer) t.m_uPackedTime = 0;
    if (c.holds)
      Carry(user, V(-5.0f, 0.0f, 0.0f));
    else if (user->m_pBall != nullptr)
      user->ReleaseBall();
    m_Ball->ClearPassTarget();
    user->CleanUpAction();
    // The action is only written, not started, so that each one can be tried without the situation
    // it needs; the clean-up at the end of the row removes it again.
    user->m_eActionState = c.action;
    user->m_bCanTestController = true;
    m_Pad.m_nJustPressed = PAD_SWITCH;
    user->UpdateController(kTick);
    m_Pad.m_nJustPressed = PAD_NONE;
    EXPECT_EQ(user->GetGlobalPad() == nullptr, c.switches);
    user->CleanUpAction();
  }
}

// Each shake adds the amplitude divided by its strength, so a larger strength number is a weaker
// shake. A side without humans shakes by chance with strength 4; with two humans each flick counts
// with strength 2, and the computer players stop helping.
TEST_F(DesireTest, ADefenceShakesAnOpponentsSuperShotMeterByItsHumans) {
  cFielder* shooter = m_Fielders[1][0];
  cFielder* defender = m_Fielders[0][1];
  Carry(shooter, V(5.0f, 0.0f, 0.0f));
  shooter->m_eActionState = ACTION_SHOOT_TO_SCORE;
  ShootToScoreMeter& meter = ShootToScoreMeter::instance;
  meter.m_bMeterVisible = true;
  // TearDown does not restore the skill tweaks, so the case keeps both values and writes them back
  // at its end.
  const f32 saved = g_sSkillTweaks[0].Shoot_CaptainS2SSecondButtonChance;
  const f32 savedAway = g_sSkillTweaks[1].Shoot_CaptainS2SSecondButtonChance;
  // No human: the skill chance per update, with strength 4.
  for (f32 chance : {1.0f, 0.0f}) {
    // Both sides get the same chance, so the result does not hang on which side's tweak is read.
    g_sSkillTweaks[0].Shoot_CaptainS2SSecondButtonChance = g_sSkillTweaks[1].Shoot_CaptainS2SSecondButtonChance = chance;
    meter.mfRumbleAmount = 0.0f;
    // At chance 1 all ten updates shake: 10 x 1/4 is 2.5 times the amplitude. At chance 0 none
    // does.
    for (int step = 0; step < 10; ++step) defender->UpdateController(kTick);
    // Ten shakes of strength 4 each add a quarter of the shake's amplitude.
    EXPECT_FLOAT_EQ(meter.mfRumbleAmount, chance > 0.5f ? 10.0f * gfRumbleAmount / 4.0f : 0.0f);
  }
  // The meter hidden: nothing.
  g_sSkillTweaks[0].Shoot_CaptainS2SSecondButtonChance = g_sSkillTweaks[1].Shoot_CaptainS2SSecondButtonChance = 1.0f;
  meter.m_bMeterVisible = false;
  meter.mfRumbleAmount = 0.0f;
  defender->UpdateController(kTick);
  EXPECT_EQ(meter.mfRumbleAmount, 0.0f);
  meter.m_bMeterVisible = true;

  // Two humans: each flick shakes with strength 2; a computer teammate then
  // does nothing.
  defender->SetAIPad(Pad(0));
  AIPadManager::mAIPads[1].m_pGlobalPad = &m_Pads[1];
  m_Pads[1].m_nPadNum = 1;
  m_Fielders[0][2]->SetAIPad(Pad(1));
  // Clears samples left by earlier cases, which could otherwise pass for a flick in the check
  // below.
  FlickDetection::Initialize();
  meter.mfRumbleAmount = 0.0f;
  // The chance is still 1 here, so the silence of this computer player comes from the humans on
  // its side.
  m_Fielders[0][3]->UpdateController(kTick);
  defender->UpdateController(kTick);
  EXPECT_EQ(meter.mfRumbleAmount, 0.0f) << "no flick yet";
  // Fifteen samples at one end and a last one at the other make a single flick on pad 0, with an
  // angle a little inside the downward range.
  for (int i = 0; i < 16; ++i) FlickDetection::AddSample(0, i < 15 ? -1.0f : 1.0f, FLICK_DOWN_FROM + 0x1000);
  defender->UpdateController(kTick);
  // One shake of strength 2: half the amplitude.
  EXPECT_FLOAT_EQ(meter.mfRumbleAmount, gfRumbleAmount / 2.0f);
  // No new sample has come in, so the same flick must not be counted a second time.
  defender->UpdateController(kTick);
  EXPECT_FLOAT_EQ(meter.mfRumbleAmount, gfRumbleAmount / 2.0f) << "once per flick";
  g_sSkillTweaks[0].Shoot_CaptainS2SSecondButtonChance = saved;
  g_sSkillTweaks[1].Shoot_CaptainS2SSecondButtonChance = savedAway;
  shooter->CleanUpAction();
}

// ---- the AI's first touch -------------------------------------------------------------------------------

TEST_F(DesireTest, AnAIOneTouchPassIsAGroundPassFromHalfOpenOnAndAVolleyBelow) {
  cFielder* receiver = m_Fielders[0][2];
  cFielder* next = m_Fielders[0][3];
  // While this is set, the selection takes its answer from the override, so each row decides what
  // the scripts say.
  Fuzzy::g_FirstTouchOverride.bSet = true;
  // The lane from the receiver to the next one (8 m along x) is as open as
  // asked: every other player well aside, one opponent beside its middle,
  // where the lane is 2 + 3.9 / 4.9 x 2 wide and blocks by the square of its
  // share.
  for (cTeam& team : m_Teams)
    for (int i = 0; i < g_nNumPlayersPerTeam; ++i)
      Place(team.m_pPlayers[i], V(-16.0f + 6.0f * static_cast<f32>(i), team.m_nSide == 0 ? -11.0f : 11.0f, 0.0f));
  // Placed after the loop, which has just moved these two aside along with everyone else.
  Place(receiver, V(0.0f, 0.0f, 0.0f));
  Place(next, V(8.0f, 0.0f, 0.0f));
  cFielder* blocker = m_Fielders[1][0];
  // Turns the lane's formula round. At distance d from the middle the lane is open by 1 - (1 - d /
  // width) squared, with a width of about 3.59. For 0.5 the blocker stands at 3.59 x (1 - 0.707),
  // about 1.05 m. The extra 0.0001 keeps rounding from pushing the row at exactly 0.5 below the
  // limit.
  const auto openLane = [&](f32 open) {
    const f32 width = 2.0f + 3.9f / 4.9f * 2.0f;
    Place(blocker, V(4.0f, width * (1.0f - std::sqrt(1.0f - open)) + 1e-4f, 0.0f));
  };
  // The questions work on a current fielder held in globals; it is cleared at the end of the case
  // so that it does not outlast the match.
  FuzzyScriptSetCurrentFielder(receiver);
  struct Case {
    eFielderActionState action;
    f32 confidence, open;
    bool chip;
    bool set;
    s16 pass;
    s32 shot;
  };
  // The limits count as passed: a pass needs a confidence of 0.6 and a shot 0.5. An open lane of
  // 0.5 gives order 1, the ground pass, and 0.49 gives order 2, the volley. For a shot the lane
  // plays no part, and the chip flag turns order 1 into 2.
  const Case cases[] = {
      {ACTION_PASS, 0.8f, 0.5f, false, true, 1, 0},       {ACTION_PASS, 0.8f, 0.49f, false, true, 2, 0},
      {ACTION_PASS, 0.6f, 0.9f, false, true, 1, 0},       {ACTION_PASS, 0.59f, 0.9f, false, false, 0, 0},
      {ACTION_ONETIMER, 0.5f, 0.0f, false, true, 0, 1},   {ACTION_ONETIMER, 0.5f, 0.0f, true, true, 0, 2},
      {ACTION_ONETIMER, 0.49f, 0.0f, false, false, 0, 0}, {ACTION_NEED_ACTION, 1.0f, 0.0f, false, false, 0, 0},
      {ACTION_PASS, 0.0f, 0.9f, false, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.action << " at " << c.confidence << ", open " << c.open);
    FuzzyVariant answer(c.action);
    answer.Confidence = c.confidence;
    // A selection chance of 1 takes the dice out, leaving confidence and openness to decide.
    answer.SelectionChance = 1.0f;
    // The type mark must match the value stored beside it: a pass carries its receiver, a shot
    // carries whether to chip.
    if (c.action == ACTION_PASS) {
      answer.ExtraData.mType = FT_PLAYER;
      answer.ExtraData.mData.pPlayer = next;
    } else {
      answer.ExtraData.mType = FT_BOOL;
      answer.ExtraData.mData.b = c.chip;
    }
    Fuzzy::g_FirstTouchOverride.passReceiveAction = answer;
    openLane(c.open);
    // Checks the blocker's place against the game's own measure first; if the lane formula
    // changes, the row stops here and not with a puzzling order below.
    ASSERT_NEAR(OpenTo(receiver, next), c.open, 1e-3f);
    receiver->m_DesireReceivePassSharedVars = DesireReceivePassSharedVars();
    EXPECT_EQ(receiver->DoAIOneTouchActionSelection(), c.set);
    EXPECT_EQ(receiver->m_DesireReceivePassSharedVars.iAttemptOneTouchPass, c.pass);
    EXPECT_EQ(receiver->m_DesireReceivePassSharedVars.iAttemptOneTouchShot, c.shot);
    if (c.pass != 0) {
      EXPECT_EQ(receiver->m_DesireReceivePassSharedVars.pOneTouchPassTarget, next);
    }
  }
  // A roll that never comes up orders nothing.
  FuzzyVariant answer(ACTION_ONETIMER);
  answer.Confidence = 1.0f;
  // Confidence is full this time, so the roll alone turns the shot down.
  answer.SelectionChance = 0.0f;
  Fuzzy::g_FirstTouchOverride.passReceiveAction = answer;
  receiver->m_DesireReceivePassSharedVars = DesireReceivePassSharedVars();
  EXPECT_FALSE(receiver->DoAIOneTouchActionSelection());
  EXPECT_EQ(receiver->m_DesireReceivePassSharedVars.iAttemptOneTouchShot, 0);
  FuzzyScriptClearGlobals();
}

}  // namespace desiretest
