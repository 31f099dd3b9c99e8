// Human control of a field player: the pad tests that turn presses into
// actions while running without and with the ball, the replay of a press
// remembered during a turbo move or a deke, the controller step (the switch
// and the shaking of an opponent's super-shot meter), the AI's counterparts
// of the pad's first touches, and the open player's wave for the ball.
#include "engine/global/src/core/debug.h"
#include "engine/global/src/debug/devtools.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/global/src/sanim/posenode.h"
#include "global/src/ai/aipad.h"
#include "global/src/ai/animproperties.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/fuzzydebugger.h"
#include "global/src/ai/game.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/ai/scripts/actionscripts.h"
#include "global/src/ai/scripts/markingscripts.h"
#include "global/src/ai/scripts/fuzzyquestions.h"
#include "global/src/ai/shotmeter.h"
#include "global/src/ai/skilltweaks.h"
#include "global/src/ai/team.h"
#include "global/src/audio/CharacterAudio.h"
#include "global/src/gamerender/shoottoscoremeter.h"
#include "global/src/pad/flicks.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/triggers/charactertriggers.h"

// Turns presses on a fielder's pad, and the fuzzy scripts' answers for a computer fielder, into
// actions, desires or one-touch orders left in a receiver's shared pass record. TestButtonsRunning
// serves a fielder without the ball and TestButtonsRunningWB one with it, while TestQueuedActions
// plays back the press held in m_eLastPadAction. The AI selections roll against the answer's
// selection chance and then compare its confidence with the thresholds below. UpdateController
// stands apart from these, with the switch button and the rumbling of an opponent's meter.
// ShouldIWave uses the power-up animation slot, so it gives way to whatever already plays there.
f32 g_fOneTouchShotActionThreshold = 0.5f;
f32 g_fOneTouchPassActionThreshold = 0.6f;
f32 g_fSlideAttackThreshold = 0.5f;
f32 g_fLooseBallShootThreshold = 0.5f;
f32 g_fLooseBallPassThreshold = 0.5f;
// Unlike the other thresholds this one must be exceeded: a confidence of exactly 0.3 starts no
// hit, while exactly 0.5 is enough for a loose-ball shot.
f32 g_fLooseBallHitThreshold = 0.3f;
// Seconds put on the no-pick-up timer when a loose-ball pass starts. Zero or less also leaves the
// ball collision switched on there.
f32 gfNoPickUpTimerAmount = 3.0f;

namespace {

#if TZ_RELEASE
// The wave's distances where the tuning table has none.
constexpr f32 kControlOpponentsWaveDistance = 1.5f;
constexpr f32 kControlOpenToWaveDistance = 0.4f;
#endif

// The one-touch order goes to a computer teammate waiting for this fielder's
// pass.
cFielder* ControlOneTouchReceiver(const cFielder* self) {
  if (g_pBall == nullptr) return nullptr;
  cPlayer* target = g_pBall->m_pPassTarget;
  // The type test must come before the static_cast below, which would otherwise treat another kind
  // of player as a cFielder.
  if (target == nullptr || target == self || !target->IsFielderType() || !self->IsOnSameTeam(target)) return nullptr;
  cFielder* receiver = static_cast<cFielder*>(target);
  // A teammate with a pad of its own is left alone, so one player's press cannot order another
  // player's fielder.
  if (receiver->GetGlobalPad() != nullptr) return nullptr;
  // The order is written into the record that the two receptions share, so a teammate in any other
  // desire is refused.
  if (receiver->m_eFielderDesireState != FIELDERDESIRE_RECEIVE_PASS_FROM_IDLE &&
      receiver->m_eFielderDesireState != FIELDERDESIRE_RECEIVE_PASS_FROM_RUN)
    return nullptr;
  // The pass target alone does not say who passed. This test keeps a third teammate's press from
  // ordering the receiver.
  return g_pBall->GetPrevOwner() == self ? receiver : nullptr;
}

// The second stick pushed beyond its dead zone.
bool ControlCStickPushed(const cGlobalPad* pad) {
  // For a dead zone below 1 the division cannot change the sign. A push exactly at the edge gives
  // 0 and does not count.
  return (pad->polarAnalogRight.r - g_fCStickDeadZone) / (1.0f - g_fCStickDeadZone) > 0.0f;
}

// The scripts' question "AmI OpenTo", recorded for the decision views.
f32 ControlAmIOpenTo(cFielder* fielder, cPlayer* receiver) {
  const f32 answer = OpenTo(fielder, receiver);
  if (!cFuzzyDebugger::IsOn()) return answer;
  return cFuzzyDebugger::CreateQuestionLeafNode("AmI OpenTo", answer, FuzzyVariant(fielder),
                                                receiver != nullptr ? FuzzyVariant(receiver) : fvNotSet);
}

// The two AI selections' own streak-avoiding rolls, made on first use.
FilteredRandomChance& OneTouchChance() {
  // Every fielder that asks uses this one generator; it is kept neither per fielder nor per team.
  static FilteredRandomChance s_Chance;
  return s_Chance;
}
FilteredRandomChance& LooseBallChance() {
  static FilteredRandomChance s_Chance;
  return s_Chance;
}

// The type tag is tested before mData is read as a player pointer. A variant holding anything else
// gives null, so callers have one case to test.
cPlayer* ControlPlayerData(const Variant& v) { return v.mType == FT_PLAYER ? v.mData.pPlayer : nullptr; }

// The player a script's choice names.  None is a fault of the scripts: the
// development program writes out their decision trees and stops.
cPlayer* ScriptNamedPlayer(const Variant& v) {
  cPlayer* player = ControlPlayerData(v);
#if !TZ_RELEASE
  if (player == nullptr) {
    cFuzzyDebugger::WriteXML();
    cFuzzyDebugger::ClearAllTrees();
  }
  TZ_ASSERT(player != nullptr);
#endif
  return player;
}

}  // namespace

// ---- the pad tests ------------------------------------------------------------------------------

bool cFielder::IsAimHeld() {
  cGlobalPad* pad = GetGlobalPad();
  if (pad == nullptr) return false;
  const GameTweaks* tweaks = g_pGame != nullptr ? g_pGame->m_pGameTweaks : nullptr;
  // Without a game or its tweaks the limit is 0.7. The comparison below is strict, so a pressure
  // equal to the limit is not yet a held aim.
  const f32 down = tweaks != nullptr ? tweaks->fLeftTriggerDownPressure : 0.7f;
  return pad->GetPressure(PAD_AIM, true) > down;
}

// Handles at most one press per call, in the order pass, hit, then slide or shoot: a pass and a
// shot pressed in the same update give only the pass. For pass and shoot, an order to a waiting
// receiver goes before this fielder's own loose-ball action.
void cFielder::TestButtonsRunning() {
  // InitActionLooseBallPass clears this flag, so presses after such a pass are ignored for as long
  // as it stays clear.
  if (!m_bCanTestController) return;
  cGlobalPad* pad = GetGlobalPad();
  if (pad == nullptr) return;
  if (pad->JustPressed(PAD_PASS, true)) {
    if (cFielder* receiver = ControlOneTouchReceiver(this)) {
      DesireReceivePassSharedVars& vars = receiver->m_DesireReceivePassSharedVars;
      // Asking for a pass withdraws the shot, and the shot branch below does the reverse. The
      // receiver therefore holds one order at a time, and the last press wins.
      vars.iAttemptOneTouchPass = 1;
      // The search runs from the receiver and not from this fielder, because the receiver is the
      // one who will play the ball on.
      vars.pOneTouchPassTarget = receiver->DoFindBestPassTarget(vars.bVolleyPassReceive != 0, false);
      vars.iAttemptOneTouchShot = 0;
    } else if (CanLooseBallPass()) {
      InitActionLooseBallPass(DoFindBestPassTarget(false, false), IsAimHeld());
    }
  } else if (pad->JustPressed(PAD_HIT, true)) {
    // When the script names no player, null is passed on. The hit is not withheld for that, as a
    // pass from a fielder with the ball is.
    InitActionHit(ControlPlayerData(Fuzzy::GetBestHitTarget(this)));
  } else if (pad->JustPressed(PAD_SLIDE_ATTACK, true) || pad->JustPressed(PAD_SHOOT, true)) {
    if (cFielder* receiver = ControlOneTouchReceiver(this)) {
      DesireReceivePassSharedVars& vars = receiver->m_DesireReceivePassSharedVars;
      vars.iAttemptOneTouchShot = 1;
      vars.iAttemptOneTouchPass = 0;
      vars.pOneTouchPassTarget = nullptr;
    } else if (CanLooseBallShoot()) {
      InitActionLooseBallShot(IsAimHeld());
    } else {
      // A slide is the last resort and is not started while a teammate owns the ball. The -1
      // stands where the AI's slide passes the time worked out by CanISlideAttack, since a pressed
      // slide has no such time.
      const cPlayer* owner = g_pBall != nullptr ? g_pBall->GetOwner() : nullptr;
      if (!IsOnSameTeam(owner)) InitActionSlideAttack(nullptr, -1.0f);
    }
  }
}

void cFielder::InitActionLooseBallPass(cPlayer* pReceiver, bool bVolley) {
  // The desire must change before the pick-up settings at the end. When a reception is left,
  // SetDesire turns the ball collision on again and clears the no-pick-up timer, which would undo
  // them.
  InitDesire(FIELDERDESIRE_FINISH_ACTION, 0.5f, -1.0f, fvNotSet, fvNotSet);
  // This runs while m_eActionState still names the action being left.
  CleanUpAction();
  m_eActionState = ACTION_LOOSE_BALL_PASS;
  mActionLooseBallPassVars.passTarget = pReceiver;
  mActionLooseBallPassVars.bVolleyPass = bVolley;
  // A null receiver is accepted: the common start then gets the fielder's own position.
  DoCommonInitActionLooseBall(pReceiver != nullptr ? pReceiver->m_v3Position : m_v3Position);
  m_bCanTestController = false;
  if (gfNoPickUpTimerAmount > 0.0f && m_pPhysicsCharacter != nullptr) m_pPhysicsCharacter->m_CanCollideWithBall = 0;
  m_tNoPickupTimer.SetSeconds(gfNoPickUpTimerAmount);
}

// Handles one press per call, in the order pass, shoot, deke. A shoot press only starts the meter
// and the wind-up effect and leaves the action state alone; in a turbo run DesireUserControlled
// looks at the meter after this call to see whether a shot has begun charging.
void cFielder::TestButtonsRunningWB(float fDeltaT) {
  cGlobalPad* pad = GetGlobalPad();
  if (pad == nullptr) return;
  const bool aim = IsAimHeld();
  if (pad->JustPressed(PAD_PASS, true)) {
    cPlayer* target = DoFindBestPassTarget(aim, false);
    // A press without a usable target is dropped, and the fielder keeps running with the ball.
    if (target != nullptr && target != this && target->IsFielderType()) InitActionPass(target, aim, false);
  } else if (pad->JustPressed(PAD_SHOOT, true)) {
    ShotMeter* meter = m_pShotMeter;
    meter->m_eShotMeterState = SHOT_METER_ACTIVE;
    // Cleared so that nothing charged for an earlier shot is carried into this one.
    meter->m_fTime = 0.0f;
    meter->m_fScoreValue = 0.0f;
    meter->m_fSpeedValue = 0.0f;
    meter->m_fSTSValue = 0.0f;
    EmitWindupAtBall(this, "ball_shot_windup");
  } else if (pad->JustPressed(PAD_DEKE, true) || ControlCStickPushed(pad)) {
    // Button and stick start the same deke here, with no side. Only a stick push remembered during
    // a turbo stride is split into left and right.
    InitActionDeke(PAD_DEKE);
  }
}

// Plays back the press that DesireUserControlled stored while the ball was away in a turbo stride.
// True means that a press was dealt with, and the caller then skips the live button test for this
// update.
bool cFielder::TestQueuedActions() {
  switch (m_eLastPadAction) {
    case PAD_SHOOT:
      // The meter was already started when the press was remembered, so only the effect and the
      // change from turbo to the plain run are left to do.
      EmitWindupAtBall(this, "ball_shot_windup");
      CleanUpAction();
      m_eActionState = ACTION_RUNNING_WB;
      mActionRunningWBVars.bWaitForAnimToFinish = false;
      mActionRunningVars.eLastStrafeDirection = STRAFE_IDLE;
      m_aActualMovementDirection = m_aActualFacingDirection;
      return true;
    case PAD_PASS: {
      // Aim is read now, at the replay, and not at the moment of the press.
      const bool aim = IsAimHeld();
      cPlayer* target = DoFindBestPassTarget(aim, false);
      if (target != nullptr && target != this && target->IsFielderType())
        InitActionPass(target, aim, false);
      else
        m_eLastPadAction = PAD_NONE;
      // True also when no target was found. The press is spent by then, so only this update loses
      // its live button test.
      return true;
    }
    case PAD_DEKE:
    case PAD_DEKE_LEFT:
    // The stored value itself is handed on, which keeps the side of a remembered stick push.
    case PAD_DEKE_RIGHT: InitActionDeke(m_eLastPadAction); return true;
    default: return false;
  }
}

// ---- the controller step ------------------------------------------------------------------------

void cFielder::UpdateController(float fDeltaT) {
  cGlobalPad* pad = GetGlobalPad();
  // The actions listed here bar a switch to another fielder. In the others the press counts only
  // while this fielder has no ball.
  switch (m_eActionState) {
    case ACTION_NEED_ACTION:
    case ACTION_PASS:
    case ACTION_POST_WHISTLE:
    case ACTION_RUNNING_WB:
    case ACTION_RUNNING_WB_TURBO:
    case ACTION_RUNNING_WB_TURBO_TURN:
    case ACTION_SHOOT_TO_SCORE: break;
    default:
      if (m_eActionState < ACTION_NEED_ACTION || m_eActionState >= NUM_FIELDER_ACTIONS) {
#if !TZ_RELEASE
        TZ_ASSERT(0);
#endif
        break;
      }
      if (pad != nullptr && pad->JustPressed(PAD_SWITCH, true) && m_pBall == nullptr) SwapController();
      break;
  }

  // Shaking an opponent's super-shot meter.
  cFielder* shooter = g_pBall != nullptr ? g_pBall->GetOwnerFielder() : nullptr;
  // From here on only a super shot by the other side matters, so a loose ball, a teammate's shot
  // or any other action ends the step.
  if (shooter == nullptr || shooter->m_pTeam == m_pTeam || shooter->m_eActionState != ACTION_SHOOT_TO_SCORE) return;
  if (!ShootToScoreMeter::instance.m_bMeterVisible || m_pTeam == nullptr) return;
  int humans = 0;
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
    // The count takes in this fielder too when it has a pad.
    const cPlayer* mate = m_pTeam->m_pPlayers[i];
    humans += mate != nullptr && mate->GetGlobalPad() != nullptr;
  }
  if (pad == nullptr) {
    // A computer fielder shakes the meter only on a side without a single pad.
    if (humans != 0) return;
    const cTeam* updating = g_pCurrentlyUpdatingTeam != nullptr ? g_pCurrentlyUpdatingTeam : m_pTeam;
    const f32 chance = g_sSkillTweaks[updating->m_nSide & 1].Shoot_CaptainS2SSecondButtonChance;
    // The roll is made again on each call and by each computer fielder that gets here, so the
    // tweak is a chance per call and not per shot.
    if (tzRandomf(1.0f, &tzDefaultSeed) < chance) {
      EmitSolidRumble(shooter);
      // humans is 0 at this point, so the meter gets 4. With a pad it gets the number of pads on
      // the side instead, for example 2 for two human players.
      ShootToScoreMeter::instance.RumbleMeter(4 - humans);
    }
    return;
  }
  const int n = pad->m_nPadNum;
  bool flicked = false;
  for (const char* pattern : {"d", "u", "r", "l"}) {
    // After the first match the remaining patterns are not tested, so one call rumbles the meter
    // at most once.
    if (!flicked && FlickDetection::Flicked(n, pattern)) flicked = true;
  }
  if (!flicked) return;
  EmitSolidRumble(shooter);
  EmitSolidRumble(this);
  ShootToScoreMeter::instance.RumbleMeter(humans);
}

// ---- the AI's first touches ---------------------------------------------------------------------

bool cFielder::DoAIOneTouchActionSelection() {
  // The answer carries the action as an integer, its argument in ExtraData, and two separate
  // gates: the selection chance and the confidence. A true result means that an order was stored
  // for the reception, not that an action has started.
  const FuzzyVariant best = Fuzzy::GetBestPassReceiveAction(this);
  // Rolled before the confidence is looked at, so the shared generator is used on every call, even
  // when the answer is then refused.
  const bool roll = OneTouchChance().genrand(best.SelectionChance);
  if (!(best.Confidence > 0.0f) || !roll) return false;
  // An answer that holds no integer becomes ACTION_NEED_ACTION, which the switch turns into false.
  const eFielderActionState action = best.mType == FT_INT ? static_cast<eFielderActionState>(best.mData.i)
                                                          : ACTION_NEED_ACTION;
  switch (action) {
    case ACTION_ONETIMER:
      if (!(best.Confidence >= g_fOneTouchShotActionThreshold)) return false;
      // The order is 2 when the script's extra value is a true boolean and 1 otherwise; a pad
      // press stores 1.
      m_DesireReceivePassSharedVars.iAttemptOneTouchShot =
          best.ExtraData.mType == FT_BOOL && best.ExtraData.mData.b != 0 ? 2 : 1;
      return true;
    case ACTION_PASS: {
      cPlayer* receiver = ScriptNamedPlayer(best.ExtraData);
      // A pass to nobody is not ordered, in either program.
      if (receiver == nullptr) return false;
      if (!(best.Confidence >= g_fOneTouchPassActionThreshold)) return false;
      // An openness of 0.5 or more orders a 1 and anything below it a 2, so 0.5 gives 1 and 0.4
      // gives 2.
      m_DesireReceivePassSharedVars.iAttemptOneTouchPass = ControlAmIOpenTo(this, receiver) >= 0.5f ? 1 : 2;
      m_DesireReceivePassSharedVars.pOneTouchPassTarget = receiver;
      return true;
    }
    case ACTION_NEED_ACTION: return false;
    default:
#if !TZ_RELEASE
      tzAssertFail("\"Unhandled case in DoAIOneTouchActionSelection\":0", __FILE__, __LINE__, true);
#endif
      return false;
  }
}

bool cFielder::DoAILooseBallActionSelection() {
  // Works like the one-touch selection, but a true result here means that the action or desire has
  // been started.
  const FuzzyVariant best = Fuzzy::GetBestLooseBallAction(this);
  const bool roll = LooseBallChance().genrand(best.SelectionChance);
  if (!(best.Confidence > 0.0f) || !roll) return false;
  const eFielderActionState action = best.mType == FT_INT ? static_cast<eFielderActionState>(best.mData.i)
                                                          : ACTION_NEED_ACTION;
  switch (action) {
    case ACTION_SLIDE_ATTACK: {
      if (!(best.Confidence >= g_fSlideAttackThreshold) || g_pBall == nullptr) return false;
      f32 time = 0.0f;
      // CanISlideAttack judges the reach from the ball's position and velocity. A refusal leaves
      // the fielder as it was; otherwise its time is passed on to the slide.
      if (!CanISlideAttack(g_pBall->m_v3Position, g_pBall->m_v3Velocity, &time)) return false;
      InitActionSlideAttack(nullptr, time);
      m_eDesireSubState = 1;
      return true;
    }
    case ACTION_LOOSE_BALL_SHOT:
      if (!(best.Confidence >= g_fLooseBallShootThreshold)) return false;
      InitActionLooseBallShot(best.ExtraData.mType == FT_BOOL && best.ExtraData.mData.b != 0);
      return true;
    case ACTION_LOOSE_BALL_PASS: {
      if (!(best.Confidence >= g_fLooseBallPassThreshold)) return false;
      cPlayer* receiver = ScriptNamedPlayer(best.ExtraData);
      // A pass to nobody does not start, in either program.
      if (receiver == nullptr) return false;
      // A receiver rated below 0.5 open gets a volley: 0.4 does, 0.5 does not. This is the same
      // cut that the one-touch pass uses.
      InitActionLooseBallPass(receiver, ControlAmIOpenTo(this, receiver) < 0.5f);
      return true;
    }
    case ACTION_HIT: {
      if (!(best.Confidence > g_fLooseBallHitThreshold)) return false;
      cPlayer* target = ScriptNamedPlayer(best.ExtraData);
      // A null target may be carried on from here: InitDesire tests the option and asks for the
      // best hit target itself when it is not a fielder. The hit's confidence travels as a
      // separate argument, not in this variant.
      FuzzyVariant victim(target);
      victim.Confidence = 0.0f;
      victim.SelectionChance = 1.0f;
      InitDesire(FIELDERDESIRE_HIT, best.Confidence, -1.0f, victim, fvNotSet);
      return true;
    }
    case ACTION_NEED_ACTION: return false;
    default:
#if !TZ_RELEASE
      tzAssertFail("\"Unhandled case in DoAILooseBallActionSelection\":0", __FILE__, __LINE__, true);
#endif
      return false;
  }
}

// ---- the wave -------------------------------------------------------------------------------------

bool cFielder::ShouldIWave() {
  // Does more than answer: when it returns true the wave has already been started.
  if (m_eActionState == ACTION_SHOOT_TO_SCORE) return false;
  // Turns down about one call in forty. It stands before the tests of the ball and the distances,
  // so a number is drawn from the shared seed even when those would refuse.
  if (tzRandomf(1.0f, &tzDefaultSeed) <= 0.025f) return false;
  const cPlayer* owner = g_pBall != nullptr ? g_pBall->GetOwner() : nullptr;
  if (owner == nullptr || !IsOnSameTeam(owner) || owner == this) return false;
  const GameTweaks* tweaks = g_pGame != nullptr ? g_pGame->m_pGameTweaks : nullptr;
  if (tweaks == nullptr) return false;
#if !TZ_RELEASE
  const f32 opponentsDistance = tweaks->fOpponentsWaveDistance;
  const f32 targetDistance = tweaks->fOpenToWaveDistance;
#else
  // The release program's table has no wave keys: their defaults.
  const f32 opponentsDistance = kControlOpponentsWaveDistance;
  const f32 targetDistance = kControlOpenToWaveDistance;
#endif
  const cTeam* other = g_pTeams[(GetSide() + 1) & 1];
  if (other != nullptr) {
    for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
      const cPlayer* p = other->m_pPlayers[i];
      if (p == nullptr) continue;
      const f32 dx = p->m_v3Position.x - m_v3Position.x, dy = p->m_v3Position.y - m_v3Position.y,
                dz = p->m_v3Position.z - m_v3Position.z;
      // One opponent within the distance is enough to refuse. Squares are compared to avoid a
      // root: with 1.5 the limit is 2.25, so an opponent 1 away along both x and y gives 2 and
      // stops the wave.
      if (dx * dx + dy * dy + dz * dz < opponentsDistance * opponentsDistance) return false;
    }
  }
  const tzVector3& target = m_DesireCommonVars.v3DesiredPosition;
  const f32 tx = target.x - m_v3Position.x, ty = target.y - m_v3Position.y;
  // Measured flat, without height. The fielder must have nearly reached the place its desire sent
  // it to: with 0.4 the square must be under 0.16.
  if (tx * tx + ty * ty >= targetDistance * targetDistance) return false;
  if (m_nPowerupAnimID >= 0) return false;
  // The layer is tested as well as the ID, so the wave does not replace a node that still hangs
  // there.
  if (m_pPowerupLayer != nullptr && m_pPowerupLayer->GetChild(1) != nullptr) return false;
  SetPowerupAnimState(ANIM_WAVE);
  m_DesireGetOpenVars.bDidWave = true;
  if (tzRandom(5, &tzDefaultSeed) == 0) PlayRandomCharDialogue(Audio::CHAR_DIALOGUE_WAVE, VECTORS, 100.0f, -1.0f);
  return true;
}
