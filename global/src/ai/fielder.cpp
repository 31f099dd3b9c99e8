// The field player: construction, the per-step update in its fixed order,
// the timers, the shot meter's step, the action dispatch and clean-up, head
// tracking, the running sound and the state queries.
#include "global/src/ai/fielder.h"

#include <cstdlib>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/debug.h"
#include "engine/global/src/core/snprintf.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/debug/devtools.h"
#include "engine/global/src/debug/profile.h"
#include "engine/global/src/sanim/posenode.h"
#include "engine/global/src/sanim/sanim.h"
#include "global/src/ai/aisandbox.h"
#include "global/src/ai/animinventory.h"
#include "global/src/ai/avoidcontroller.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/fuzzydebugger.h"
#include "global/src/ai/game.h"
#include "global/src/ai/headtracking.h"
#include "global/src/ai/net.h"
#include "global/src/ai/aiplay.h"
#include "global/src/ai/shotmeter.h"
#include "global/src/ai/skilltweaks.h"
#include "global/src/ai/team.h"
#include "global/src/audio/CharacterAudio.h"
#include "global/src/audio/WorldAudio.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/db/gameinfo.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/pad/rumbleactions.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/gamerender/npcmanager.h"
#include "global/src/triggers/charactertriggers.h"
#include "global/src/world/stadium.h"

// Steps one field player: timers run down first, then the shot meter moves on, then a desire is
// chosen and the current action runs, and sound and controller input come last. m_eActionState
// ties the parts together: UpdateActionState dispatches on it, while head tracking, the running
// sound and several state queries read it. An action ends through CleanUpAction, which undoes what
// that state left behind and leaves ACTION_NEED_ACTION for the next one to replace. PreUpdate has
// to run before Update in a step, because it clears the flag that Update sets when it is done.
f32 g_fPassReleaseTime = 0.12f;
f32 gfPerfectPassOpenessWeighting = 0.33f;
f32 gfPerfectPassScoreNeededMax = 0.7f;
f32 gfPerfectPassMaxDistance = 14.0f;
f32 gfPerfectPassPasserMaxDistance = 17.5f;
f32 g_fTrapBallCollisionRadius = 0.18f;
// ActionHitReact adds 1 before testing the clip, so a value of 2 fires the rumble on frame trigger
// 3.
f32 gfDoFrameLockFrame = 2.0f;
f32 gfDoSTSHitReactFrameLockFrame = 3.0f;
// In 16-bit angle units, where 65536 is a full turn: 182 x 360 / 65536 is just under one degree.
s32 g_IdleTurnCompletionDelta = 182;

#if !TZ_RELEASE
bool g_bDumpFuzzyDebugInfoToFileNow = false;
s32 gnBreakOnFielderID = -1;
#endif

namespace {

// The camera's shake of the hit reactions' rumble.
constexpr f32 kFrameLockShakeX = 0.0f;
constexpr f32 kFrameLockShakeY = 0.2f;
// The feet and the head must all be above this for the body to be in the air.
constexpr f32 kInAirHeight = 1.0f;

// A packed time of zero means the timer is off, so writing zero stops a timer without its expiry
// being noticed.
bool FielderTimerRunning(const Timer& t) { return t.m_uPackedTime != 0; }

// A profile sample around one step of the update; the release program keeps
// none.
class FielderSample {
public:
  // Starting in the constructor and stopping in the destructor keeps the samples paired on every
  // return path, and lets a sample for one action nest inside the dispatch's own.
  explicit FielderSample(const char* label) {
#if !TZ_RELEASE
    CProfileManager::Start_Profile(label);
#endif
    (void)label;
  }
  ~FielderSample() {
#if !TZ_RELEASE
    CProfileManager::Stop_Profile();
#endif
  }
  // A copy would stop the profile a second time for a single start, so copying is ruled out.
  FielderSample(const FielderSample&) = delete;
  FielderSample& operator=(const FielderSample&) = delete;
};

// Each action's sample label, by state.
constexpr const char* kActionLabels[NUM_FIELDER_ACTIONS] = {
    "ActionDeke",
    "ActionElectrocute",
    "ActionHit",
    "ActionHitReact",
    "ActionIdleTurn",
    "ActionLateOneTimeFromVolley",
    "ActionLooseBallPass",
    "ActionLooseBallShot",
    "ActionOneTimer",
    "ActionOneTouchPassVolley",
    "ActionPass",
    "ActionPostWhistle",
    "ActionReceivePass",
    "ActionRunning",
    "ActionRunningWB",
    "ActionRunWBTurbo",
    "ActionRunWBTurboTurn",
    "ActionShot",
    "ActionS2S",
    "ActionSlideAttack",
    "ActionSlideAttackReact",
    "ActionBombReact",
    "ActionShellReact",
    "ActionBananaReact",
    "ActionHitReact",
    "ActionSquishReact",
    "ActionSlideFailReact",
    "ActionWait",
};

// The thought keys' texts, formatted with side x 5 + ID.
constexpr const char* kThoughtKeyFormats[] = {
    "CalcNewDesire%d", "InitRunToNet%d", "InitGetOpen%d", "InitWindupPass%d", "InitWindupCutAndBreak%d",
};

// The text is built in a local buffer and only its hash is kept, so a thought can later be looked
// up by number instead of by string.
u32 ThoughtHash(const char* format, int key) {
  char text[FIELDER_THOUGHT_KEY_SIZE];
  tzSNPrintf(text, sizeof(text), format, key);
  return tzStringHash(text);
}

// The get-up frame of a fall clip, -1 for a clip that is no fall; the
// electrocution's first two clips count for their whole length.
f32 FallGetUpFrame(int anim, f32 keys) {
  // The values are frames, not fractions; IsFallenDown divides them by the clip's key count. The
  // -1 of the default case fails its comparison with a minimum of 0, so other clips never count as
  // a fall there.
  switch (anim) {
    case ANIM_SQUASH: return 108.0f;
    case ANIM_SATTACK_UP_FAIL: return 20.0f;
    case ANIM_SATTACK_REACT_1200: return 42.0f;
    case ANIM_SATTACK_REACT_300:
    case ANIM_SATTACK_REACT_900: return 43.0f;
    case ANIM_SATTACK_REACT_600: return 46.0f;
    case ANIM_BANANA_REACT_1200: return 46.0f;
    case ANIM_BANANA_REACT_600: return 42.0f;
    case ANIM_BOMB_REACT_1200: return 67.0f;
    case ANIM_BOMB_REACT_600: return 64.0f;
    case ANIM_HIT_REACT_1200: return 34.0f;
    case ANIM_HIT_REACT_0300:
    case ANIM_HIT_REACT_0900: return 37.0f;
    case ANIM_HIT_REACT_0600: return 32.0f;
    case ANIM_STS_HIT_REACT: return 61.0f;
    case ANIM_ELECTROCUTION_1200:
    // IsFallenDown then compares the clip's time with keys / keys = 1, so the player counts as
    // fallen until the clip's end.
    case ANIM_ELECTROCUTION_FALL_1200: return keys;
    case ANIM_ELECTROCUTION_LAND_1200: return 29.0f;
    default: return -1.0f;
  }
}

bool IsCarryingAction(eFielderActionState s) {
  return s == ACTION_RUNNING_WB || s == ACTION_RUNNING_WB_TURBO || s == ACTION_RUNNING_WB_TURBO_TURN;
}

// The chained biter of the current stadium while it is out, else none.
const Grindel* VisibleGrindel() {
  const BasicStadium* stadium = BasicStadium::GetCurrentStadium();
  if (stadium == nullptr || stadium->mpNPCManager == nullptr) return nullptr;
  const Grindel* grindel = stadium->mpNPCManager->mpGrindel;
  return grindel != nullptr && !grindel->IsHidden() ? grindel : nullptr;
}

// The ball's owner as a field player, or none.
cFielder* OwnerFielder() { return g_pBall != nullptr ? g_pBall->GetOwnerFielder() : nullptr; }

}  // namespace

// ---- construction ---------------------------------------------------------------------------

cFielder::cFielder(int nPlayerID, int nTeamID, eCharacterClass cc, const u32* nModelID, const cSHierarchy* pHierarchy,
                   cAnimInventory* pAnimInventory, const CharacterPhysicsData* pCharacterPhysicsData,
                   FielderTweaks* pCharTweaks, const AnimRetargetList* pAnimRetargetList)
    : cPlayer(nPlayerID, cc, nModelID, pHierarchy, pAnimInventory, pCharacterPhysicsData, pCharTweaks,
              pAnimRetargetList, FIELDER) {
  MakeOwnedObjects();
  // The hashes use m_ID, which is available here because the base part is built before this body
  // runs.
  MakeThoughtHashes(nTeamID);
  // Read again by every field player: the switch holds for the whole match.
  gbNoAIPlay = Config::Global().Get<bool>("No_AI", false);
}

cFielder::cFielder() {
  // The full constructor passes FIELDER to the base; this one has to set the class type itself.
  // The hashes are made as for side 0.
  m_eClassType = FIELDER;
  MakeOwnedObjects();
  MakeThoughtHashes(0);
}

cFielder::~cFielder() {
  // The action is ended before the deletes, so its sounds, trails and other leftovers are cleared
  // while the player's owned objects still exist.
  CleanUpAction();
  delete m_pAvoidance;
  delete m_pShotMeter;
  delete m_pCurrentPlay;
}

// Makes the three objects that the destructor deletes. Each constructor calls it once; a second
// call would leak the first set.
void cFielder::MakeOwnedObjects() {
  m_pCurrentPlay = new AIPlay();
  m_pCurrentPlay->meCurrentPlay = AIPLAY_NULL;
  // A back pointer only: the play belongs to this player, not the other way round.
  m_pCurrentPlay->mpFielder = this;
  m_pCurrentPlay->mfPlayDuration = -1.0f;
  m_pCurrentPlay->mpPlayDE = nullptr;
  m_pShotMeter = new ShotMeter();
  m_pAvoidance = new AvoidController(this);
}

void cFielder::MakeThoughtHashes(int nSide) {
  // The key differs between players as long as m_ID stays below g_nNumPlayersPerTeam. Side 1 with
  // ID 2 gives 1 x 5 + 2 = 7, so the first text is "CalcNewDesire7".
  const int key = nSide * g_nNumPlayersPerTeam + m_ID;
  mThoughtHashCalcDesire = ThoughtHash(kThoughtKeyFormats[0], key);
  mThoughtHashInitRunToNet = ThoughtHash(kThoughtKeyFormats[1], key);
  mThoughtHashInitGetOpen = ThoughtHash(kThoughtKeyFormats[2], key);
  mThoughtHashInitWindupPass = ThoughtHash(kThoughtKeyFormats[3], key);
  mThoughtHashInitCutAndBreak = ThoughtHash(kThoughtKeyFormats[4], key);
}

// ---- per step ---------------------------------------------------------------------------------

void cFielder::PreUpdate(float fDeltaT) {
  cPlayer::PreUpdate(fDeltaT);
  // Stays false until the last line of Update, so during a step it tells the players already
  // stepped from those still to come.
  m_bHasBeenUpdated = false;
  mbWasHitByPowerupThisFrame = false;
}

void cFielder::Update(float fDeltaT) {
  FielderSample sample("Fielder::Update");
  UpdateDebugStuff(fDeltaT);
  // Timers come before the desire check below, so a desire whose time runs out in this step is
  // replaced in this same step.
  UpdateTimers(fDeltaT);
  cPlayer::Update(fDeltaT);

  // The distance and the weighted target position belong to one step. Without this reset the sums
  // would carry over the last step's contributions.
  m_fDistanceToDesiredPosition = FIELDER_DISTANCE_NOT_COMPUTED;
  m_v3AccumDesiredPos = tzVector3{};
  m_fAccumDesiredPosWeight = 0.0f;

  // Runs before the action dispatch, so DoHandleActiveShotMeter, at the end of the dispatch, sees
  // the state reached in this step.
  UpdateShotMeter(fDeltaT);

#if !TZ_RELEASE
  const bool bSandbox = AISandbox::UpdateFielder(fDeltaT, this);
#else
  const bool bSandbox = false;
#endif
  // When the sandbox drives the player, desire, steering, action and animation are all skipped,
  // but the sound and controller steps below still run.
  if (!bSandbox) {
    // This stands outside the frozen test, so a frozen player whose desire has run out still gets
    // a new one; it is merely not acted on until the freeze ends.
    if (m_eFielderDesireState == FIELDERDESIRE_NEED_DESIRE || !FielderTimerRunning(m_tDesireDuration))
      CalculateNewDesire();
    if (!IsFrozen()) {
      // The order matters: the desire may start an action, steering follows the desire, the action
      // then runs, head tracking reads the state the action left, and the animation is advanced
      // last.
      UpdateDesireState(fDeltaT);
      m_pAvoidance->Update(fDeltaT);
      UpdateActionState(fDeltaT);
      UpdateHeadTracking(fDeltaT);
      cCharacter::Update(fDeltaT);
    } else {
      // Held where it stood: no desire, steering or animation.
      SetPosition(m_v3PrevPosition);
    }
  }

  UpdateMovementLoopSound();
  UpdateController(fDeltaT);

  cFielder* owner = OwnerFielder();
  // The work is turned round: each teammate of the ball's owner asks the owner to judge a perfect
  // pass to it, so the owner collects the results as its teammates are stepped. The owner itself
  // is left out.
  if (owner != nullptr && owner != this && owner->m_pTeam == m_pTeam) owner->DoCalcCanDoPerfectPass(this);

  // The second call catches a dump requested during this step. The flag is cleared after writing,
  // so one request is served once although this runs twice per player.
  UpdateDebugStuff(fDeltaT);
  m_bHasBeenUpdated = true;
}

void cFielder::UpdateDebugStuff(float fDeltaT) {
#if !TZ_RELEASE
  if (g_bDumpFuzzyDebugInfoToFileNow) {
    cFuzzyDebugger::WriteXML();
    g_bDumpFuzzyDebugInfoToFileNow = false;
  }
  if (gnBreakOnFielderID == GetUniqueID()) tzPrintf("Put a breakpoint here.\n");
#endif
  (void)fDeltaT;
}

void cFielder::UpdatePlay(float fDeltaT) {
  TZ_ASSERT(m_pCurrentPlay);
  if (m_pCurrentPlay != nullptr) m_pCurrentPlay->Update(fDeltaT);
}

// ---- timers ---------------------------------------------------------------------------------

void cFielder::UpdateTimers(float fDeltaT) {
  m_DesireCommonVars.tAge.Countup(fDeltaT, PLAYER_TIMER_LIMIT);
  m_DesireCommonVars.tMiscTimer.Countdown(fDeltaT, 0.0f);
  m_tDesireDuration.Countdown(fDeltaT, 0.0f);

  // The running test comes first so that a timer already at zero is not counted down again; the
  // effect fires in the step in which the time runs out, not in later ones.
  if (FielderTimerRunning(m_tFrozenTimer) && m_tFrozenTimer.Countdown(fDeltaT, 0.0f)) EmitUnFreeze(this);

  if (FielderTimerRunning(m_tPowerupEffectTime) && m_tPowerupEffectTime.Countdown(fDeltaT, 0.0f)) {
    // Only the two effects with a time end here; a thrown kind keeps its
    // fields.
    if (m_ePowerup == POWER_UP_STAR || m_ePowerup == POWER_UP_MUSHROOM) {
      // The effect is ended while m_ePowerup still names it; the kind, the count and the timer are
      // cleared afterwards.
      if (m_ePowerup == POWER_UP_STAR)
        KillStar(this);
      else
        KillMushroom(this);
      m_ePowerup = POWER_UP_NONE;
      mnNumPowerups = 0;
      m_tPowerupEffectTime.m_uPackedTime = 0;
    }
  }

  // The delayed blast uses the place and radius stored with the timer, so both must stay unchanged
  // while it runs.
  if (FielderTimerRunning(mtBombImpactTime) && mtBombImpactTime.Countdown(fDeltaT, 0.0f))
    CollideWithBlastikCallback(mv3BombImpactLocation, mfBombImpactRadius);

  // When the wait runs out the kick-off is taken automatically with a plain, unled pass to the
  // best target. The event is raised and mbCanKickoff cleared even if no pass could be started, so
  // play does not hang on a missing teammate.
  if (FielderTimerRunning(mtKickOffWaitTimer) && mtKickOffWaitTimer.Countdown(fDeltaT, 0.0f)) {
    cPlayer* target = DoFindBestPassTarget(false, false);
    // A side without a teammate to take it still kicks off.
    if (target != nullptr && target != this && target->IsFielderType())
      InitActionPass(target, /*bVolley=*/false, /*bNoLead=*/true);
    GameEvents::Raise(GE_FIELDER_TIMED_ACTION);
    mbCanKickoff = false;
  }
}

// Zeroing the timers directly bypasses UpdateTimers: no unfreeze effect, no end of a star or
// mushroom and no bomb impact follows. m_ePowerup and mnNumPowerups are left as they are.
void cFielder::ClearTimers() {
  m_tPowerupEffectTime.m_uPackedTime = 0;
  mtBombImpactTime.m_uPackedTime = 0;
  m_tFrozenTimer.m_uPackedTime = 0;
}

void cFielder::EmitUnfreezeEffect() { EmitUnFreeze(this); }

// ---- the shot meter ---------------------------------------------------------------------------

namespace {

// The super-shot rule for the ball's owner: a field player in the half of the
// net it attacks, super shots on, and the captain, the cheat or the team that
// lets every player shoot so.
bool MeterOwnerMayShootToScore() {
  const cFielder* owner = OwnerFielder();
  if (owner == nullptr || owner->m_pTeam == nullptr) return false;
  const cNet* attacked = owner->m_pTeam->GetOtherNet();
  // The product is positive only when both x values have the same sign. With the net at 20.6, an
  // owner at x = 5 passes and one at x = -5 fails; exactly on the centre line fails too.
  if (attacked == nullptr || !(owner->m_v3Position.x * attacked->m_v3NetLocation.x > 0.0f)) return false;
  const GameInfoManager* info = GameInfoManager::s_pInstance;
  if (info == nullptr || info->GetGameplayOptions().Shoot2Score == 0) return false;
  return owner->m_ID == 0 || info->GetCheatOptions().mCheatTBD2Enabled != 0 ||
         info->GetTeam(static_cast<short>(owner->GetSide())) == TEAM_DERIVEV;
}

}  // namespace

void cFielder::UpdateShotMeter(float fDeltaT) {
  ShotMeter* meter = m_pShotMeter;
  // The state is read once, so the meter makes at most one transition per step, and each
  // short-lived state can be seen by the rest of that step.
  const eShotMeterState state = meter->m_eShotMeterState;
  bool held = false;
  if (state == SHOT_METER_ACTIVE || state == SHOT_METER_STS_ACTIVE) {
    const f32 clipTime = m_pCurrentAnimController != nullptr ? m_pCurrentAnimController->m_fTime : 0.0f;
    // The meter's clock stands still during a deke, a slide, and the part of the turbo clip
    // between the two ball-released times. Outside the two active states nothing holds it.
    held = m_eActionState == ACTION_DEKE || m_eActionState == ACTION_SLIDE_ATTACK ||
           (m_eActionState == ACTION_RUNNING_WB_TURBO && clipTime > g_fTurboStartBallReleasedTime &&
            clipTime < g_fTurboEndBallReleasedTime);
  }
  if (!held) meter->m_fTime += fDeltaT;

  // Without a game or its tweaks the windup is 0, so an active meter is full at once.
  const f32 windup = g_pGame != nullptr && g_pGame->m_pGameTweaks != nullptr ? g_pGame->m_pGameTweaks->fShotWindupTime : 0.0f;
  switch (state) {
    case SHOT_METER_ACTIVE:
      // A full meter turns into a super shot if the ball's owner may take one, even while held.
      // Otherwise it is released, but a held meter stays active and is tested again next step.
      if (meter->m_fTime >= windup) {
        if (MeterOwnerMayShootToScore())
          meter->m_eShotMeterState = SHOT_METER_STS_TRANSISTION;
        else if (!held)
          meter->m_eShotMeterState = SHOT_METER_RELEASED;
      }
      break;
    // A released state lasts from this method in one step to this method in the next, which gives
    // the dispatch in between one chance to act on it.
    case SHOT_METER_RELEASED: meter->m_eShotMeterState = SHOT_METER_INACTIVE; break;
    case SHOT_METER_STS_TRANSISTION: meter->m_eShotMeterState = SHOT_METER_STS_ACTIVE; break;
    case SHOT_METER_STS_ACTIVE: {
      const cTeam* team = g_pCurrentlyUpdatingTeam != nullptr ? g_pCurrentlyUpdatingTeam : m_pTeam;
      // The mask keeps the side within the two entries of the table; with no team at all, entry 0
      // is used.
      const f32 extra = g_sSkillTweaks[team != nullptr ? team->m_nSide & 1 : 0].fSTSWindupTime;
      // m_fTime is not reset at the transition, so both limits count from the same start. With a
      // windup of 0.5 and an extra 1.0, the super shot begins at 0.5 and is released at 1.5.
      if (!held && meter->m_fTime >= windup + extra) meter->m_eShotMeterState = SHOT_METER_STS_RELEASED;
      break;
    }
    case SHOT_METER_STS_RELEASED: meter->m_eShotMeterState = SHOT_METER_INACTIVE; break;
    case SHOT_METER_INACTIVE: break;
  }
}

// ---- the action dispatch ------------------------------------------------------------------

void cFielder::UpdateActionState(float fDeltaT) {
  FielderSample sample("UpdateActionState");
  // The state is copied because a handler may change m_eActionState. The new action then waits for
  // the next step, so one action runs per dispatch.
  const eFielderActionState state = m_eActionState;
  // The range test also protects the lookup in kActionLabels, which has one entry per valid state.
  if (state < 0 || state >= NUM_FIELDER_ACTIONS) {
    ReportUnknownState();
  } else {
    FielderSample branch(kActionLabels[state]);
    switch (state) {
      case ACTION_DEKE: ActionDeke(fDeltaT); break;
      case ACTION_ELECTROCUTION: ActionElectrocution(fDeltaT); break;
      case ACTION_HIT_REACT: ActionHitReact(fDeltaT); break;
      case ACTION_IDLE_TURN: ActionIdleTurn(fDeltaT); break;
      case ACTION_LOOSE_BALL_PASS: ActionLooseBallPass(fDeltaT); break;
      case ACTION_LOOSE_BALL_SHOT: ActionLooseBallShot(fDeltaT); break;
      case ACTION_ONETIMER: ActionOneTimer(fDeltaT); break;
      case ACTION_PASS: ActionPass(fDeltaT); break;
      case ACTION_RECEIVE_PASS: ActionReceivePass(fDeltaT); break;
      case ACTION_RUNNING: ActionRunning(fDeltaT); break;
      case ACTION_RUNNING_WB: ActionRunningWB(fDeltaT); break;
      case ACTION_RUNNING_WB_TURBO: ActionRunningWBTurbo(fDeltaT); break;
      case ACTION_RUNNING_WB_TURBO_TURN: ActionRunningWBTurboTurn(fDeltaT); break;
      case ACTION_SHOT: ActionShot(fDeltaT); break;
      case ACTION_SHOOT_TO_SCORE: ActionShootToScore(fDeltaT); break;
      case ACTION_SLIDE_ATTACK: ActionSlideAttack(fDeltaT); break;
      case ACTION_STS_HIT_REACT: ActionSTSHitReact(fDeltaT); break;
      // The clip plays out.
      case ACTION_HIT:
      case ACTION_LATE_ONETIMER_FROM_VOLLEY:
      case ACTION_ONETOUCH_PASS_FROM_VOLLEY:
      case ACTION_SLIDE_ATTACK_REACT:
      case ACTION_BOMB_REACT:
      case ACTION_SHELL_REACT:
      case ACTION_BANANA_REACT:
      case ACTION_SQUISH_REACT:
      case ACTION_SLIDE_FAIL_REACT: IsActionAnimDone(); break;
      // The desire machine ends them.
      case ACTION_POST_WHISTLE:
      case ACTION_WAIT: break;
      default: break;
    }
  }
  // Called after the switch, whichever branch ran, so it works with the state the action has just
  // left behind.
  DoHandleActiveShotMeter();
}

void cFielder::ReportUnknownState() const {
#if !TZ_RELEASE
  // The desire machine starts an action before every dispatch.
  cFuzzyDebugger::WriteXML();
  cFuzzyDebugger::ClearAllTrees();
  TZ_ASSERT(0);
#endif
}

void cFielder::ActionHitReact(float dt) {
  cPN_SAnimController* clip = m_pCurrentAnimController;
  // bDoFrameLock makes the rumble happen once per reaction: it is cleared as soon as the trigger
  // fires. Without a clip the shake waits, but the end-of-clip check below is still made.
  if (clip != nullptr && mActionHitReactActionVars.bDoFrameLock && clip->TestFrameTrigger(gfDoFrameLockFrame + 1.0f)) {
    BeginRumbleAction(eRP_SOLID_CONTACT, GetGlobalPad());
    cCameraManager::FireCameraRumbleFilter(kFrameLockShakeX, kFrameLockShakeY);
    mActionHitReactActionVars.bDoFrameLock = false;
  }
  IsActionAnimDone();
}

void cFielder::ActionSTSHitReact(float dt) {
  cPN_SAnimController* clip = m_pCurrentAnimController;
  // Unlike ActionHitReact this has no flag of its own and relies on the frame trigger alone, at 3
  // + 1 = 4 by default.
  if (clip != nullptr && clip->TestFrameTrigger(gfDoSTSHitReactFrameLockFrame + 1.0f)) {
    cCameraManager::FireCameraRumbleFilter(kFrameLockShakeX, kFrameLockShakeY);
    BeginRumbleAction(eRP_SOLID_CONTACT, GetGlobalPad());
  }
  IsActionAnimDone();
}

void cFielder::ActionIdleTurn(float dt) {
  const cPN_SAnimController* clip = m_pCurrentAnimController;
  bool done = false;
  if (m_eAnimID == ANIM_IDLE) {
    // The cast to a signed 16-bit value gives the shorter way round. Desired 0x0010 and actual
    // 0xFFF0 differ by 0x0020 = 32, not by nearly a full turn, so the turn counts as done.
    const s32 delta = static_cast<s16>(static_cast<u16>(m_aDesiredFacingDirection - m_aActualFacingDirection));
    done = std::abs(delta) < g_IdleTurnCompletionDelta;
  } else {
    // A turning clip is done when it holds at its end. m_fTime is a fraction of the clip, so 1 is
    // the last frame. A missing clip ends the action instead of leaving the player stuck in it.
    done = clip == nullptr || (clip->m_ePlayMode == PM_HOLD && clip->m_fTime == 1.0f);
  }
  if (done) CleanUpAction();
}

void cFielder::ActionRunning(float dt) {
  asmRunning();
  if (g_pBall == nullptr || !CanPickupBall(g_pBall)) return;
  PickupBall(g_pBall);
  // Must come before the new state is set: it cleans up by the old state and then writes
  // ACTION_NEED_ACTION, which would wipe out ACTION_RUNNING_WB.
  CleanUpAction();
  m_eActionState = ACTION_RUNNING_WB;
  mActionRunningWBVars.bWaitForAnimToFinish = false;
  mActionRunningVars.eLastStrafeDirection = STRAFE_IDLE;
  // The run with the ball starts in the direction the body faces, not in that of an earlier
  // sideways or backward run.
  m_aActualMovementDirection = m_aActualFacingDirection;
}

void cFielder::ActionRunningWB(float dt) {
  // Losing the ball ends the action at once, so asmRunningWB can count on a ball at its start.
  if (m_pBall == nullptr) {
    CleanUpAction();
    return;
  }
  asmRunningWB(dt);
}

// ---- the clean-up -------------------------------------------------------------------------

void cFielder::CleanUpAction() {
  // Each case undoes what its action may have left set, whether the action finished or was cut
  // short. The destructor comes through here too.
  switch (m_eActionState) {
    case ACTION_DEKE:
      // The clip may outlive the action, so its speed scale goes back to normal.
      if (m_pCurrentAnimController != nullptr) m_pCurrentAnimController->m_fPlaybackSpeedScale = 1.0f;
      break;
    case ACTION_ELECTROCUTION:
      // Puts the player back on the ground and stops vertical motion, in case the action ends
      // while the body is still lifted.
      m_v3Position.z = 0.0f;
      m_v3Velocity.z = 0.0f;
      break;
    case ACTION_HIT: g_pCharacterTriggerAudio->StopWorld(Audio::gCrowdSFX, Audio::CROWDSFX_EVENT_ANT_SMALL); break;
    case ACTION_LOOSE_BALL_PASS:
    case ACTION_LOOSE_BALL_SHOT:
      if (m_pPhysicsCharacter != nullptr) {
        // Collisions with the wall and the ball are switched back on; otherwise the player could
        // pass through both after the action.
        m_pPhysicsCharacter->m_CanCollideWithWall = 1;
        m_pPhysicsCharacter->m_CanCollideWithBall = 1;
      }
      m_tNoPickupTimer.m_uPackedTime = 0;
      // The two cases share their code, so the state is tested again; it still holds the old
      // action, because it is overwritten only after the switch.
      if (m_eActionState == ACTION_LOOSE_BALL_PASS)
        mActionLooseBallPassVars.bVolleyPass = false;
      else
        mActionLooseBallShotVars.bIsChipShot = false;
      break;
    case ACTION_ONETIMER:
      EndBlur();
      // One-timers share mActionShotVars with the normal shot, so a chip flag left here would
      // carry over into the next shot.
      mActionShotVars.bIsChipShot = false;
      break;
    case ACTION_PASS:
      // Dropped so that a later pass cannot pick up the previous target.
      mActionPassingVars.pPassTarget = nullptr;
      mActionPassingVars.bVolleyPass = false;
      break;
    case ACTION_RUNNING: mActionRunningVars.eLastStrafeDirection = STRAFE_IDLE; break;
    case ACTION_RUNNING_WB:
    case ACTION_RUNNING_WB_TURBO: m_eLastPadAction = PAD_NONE; break;
    case ACTION_SHOT: mActionShotVars.bIsChipShot = false; break;
    case ACTION_SHOOT_TO_SCORE: CleanActionShootToScore(); break;
    case ACTION_SLIDE_ATTACK:
      g_pCharacterTriggerAudio->StopWorld(Audio::gCrowdSFX, Audio::CROWDSFX_EVENT_ANT_SMALL);
      KillSlideTackleTrail(this);
      g_pCharacterTriggerAudio->StopChar(this, Audio::CHARSFX_SLIDE);
      break;
    case ACTION_SQUISH_REACT: KillDaze(this); break;
    default: break;
  }
  // Not a state the dispatch can run: a caller that goes straight on to another action has to set
  // m_eActionState after this call.
  m_eActionState = ACTION_NEED_ACTION;
}

// ---- head tracking and the running sound ---------------------------------------------------

void cFielder::UpdateHeadTracking(float fDeltaT) {
  cHeadTrack* track = m_pHeadTrack;
  bool look = false;
  tzVector3 at = {};
  const Grindel* grindel = nullptr;
  switch (m_eActionState) {
    case ACTION_RUNNING:
      // A visible Grindel takes precedence over the ball as the thing to look at.
      grindel = VisibleGrindel();
      if (grindel != nullptr) {
        at = grindel->mv3Position;
        look = true;
      } else if (g_pBall != nullptr) {
        at = g_pBall->m_v3Position;
        look = true;
      }
      break;
    // There is no fallback to the ball here, since the player has it at his own feet; without a
    // Grindel the head is not steered.
    case ACTION_RUNNING_WB:
      grindel = VisibleGrindel();
      if (grindel != nullptr) {
        at = grindel->mv3Position;
        look = true;
      }
      break;
    case ACTION_POST_WHISTLE:
      if (g_pGame != nullptr && g_pGame->m_pScorer != nullptr) {
        at = g_pGame->m_pScorer->m_v3Position;
        look = true;
      } else if (g_pBall != nullptr) {
        at = g_pBall->m_v3Position;
        look = true;
      }
      break;
    case ACTION_WAIT:
      if (g_pBall != nullptr) {
        at = g_pBall->m_v3Position;
        look = true;
      }
      break;
    default:
      // ACTION_NEED_ACTION is accepted, because the action may have ended earlier in this same
      // step.
      if (m_eActionState < ACTION_NEED_ACTION || m_eActionState >= NUM_FIELDER_ACTIONS) ReportUnknownState();
      break;
  }
  // Tested only now so that an unknown state is reported even for a player without head tracking.
  if (track == nullptr) return;
  track->m_bTrackOOI = look;
  // With nothing to look at, the old point is kept and only the flag goes off.
  if (look) track->m_v3OOI = at;
}

void cFielder::UpdateMovementLoopSound() {
  Audio::cCharacterSFX* sfx = m_pCharacterSFX;
  if (sfx == nullptr) return;
  if (IsCarryingAction(m_eActionState)) {
    if (m_fActualSpeed >= FIELDER_MOVEMENT_LOOP_MIN_SPEED) {
      // A loop that was started but no longer plays is started again, so the sound lasts as long
      // as the run does.
      if (!sfx->IsMovementLoopStarted() || !sfx->IsMovementLoopPlaying()) sfx->StartMovementLoop();
    } else if (sfx->IsMovementLoopStarted()) {
      sfx->StopMovementLoop();
    }
  } else if (sfx->IsMovementLoopStarted()) {
    sfx->StopMovementLoop();
  }
}

// ---- placing and state queries ------------------------------------------------------------

void cFielder::SetPosition(const tzVector3& pos) {
  // The desired position moves along with the player, so he is not steered back to where he was
  // heading before; the distance of 0 below matches that.
  m_v3DesiredPosition = pos;
  cCharacter::SetPosition(pos);
  m_fDistanceToDesiredPosition = 0.0f;
}

bool cFielder::IsSlideTackling() const {
  // Only the sliding phases count, not the rest of the action, and a player frozen in mid-slide is
  // not tackling.
  return !IsFrozen() && m_eActionState == ACTION_SLIDE_ATTACK &&
         (mActionSlideAttackVars.eSlideAttackState == SLIDE_ATTACK_DOWN ||
          mActionSlideAttackVars.eSlideAttackState == SLIDE_ATTACK_DECELERATE);
}

bool cFielder::IsFallenDown(f32 fMinGetUpFrame) const {
  const cPN_SAnimController* clip = m_pCurrentAnimController;
  // The key count is a divisor below, so a clip without keys is turned away here.
  if (clip == nullptr || clip->m_pSAnim == nullptr || clip->m_pSAnim->GetNumKeys() == 0) return false;
  const f32 keys = static_cast<f32>(clip->m_pSAnim->GetNumKeys());
  const f32 getUp = FallGetUpFrame(m_eAnimID, keys);
  // The get-up frame becomes a fraction of the clip: with frame 64 in a clip of 80 keys, the
  // player is down while m_fTime is below 0.8. fMinGetUpFrame leaves out short falls: 50 keeps a
  // get-up frame of 64 but not one of 42.
  return fMinGetUpFrame < getUp && clip->m_fTime < getUp / keys;
}

bool cFielder::IsCharacterInAir() const {
  if (m_pPoseAccumulator == nullptr) return false;
  for (int joint : {m_nLeftFootJointIndex, m_nRightFootJointIndex, m_nHeadJointIndex}) {
    // A joint index that does not fit the pose gives false, so a model lacking one of the three
    // joints is never taken to be in the air.
    if (joint < 0 || joint >= m_pPoseAccumulator->GetNumNodes()) return false;
    if (!(GetJointPosition(joint).z > kInAirHeight)) return false;
  }
  return true;
}

// Adds the freeze to the base rule, so a frozen player cannot take a ball that touches him.
bool cFielder::CanPickupBall(cBall* pBall) { return !IsFrozen() && cPlayer::CanPickupBall(pBall); }

// The release program's pass questions (until the release field player's own
// come): free of a freeze and on its feet, and leading a pass only to a runner.
bool cFielder::CanReceivePass() const { return !IsFrozen() && !IsFallenDown(0.0f); }

bool cFielder::ShouldILeadPass() const { return m_eActionState == ACTION_RUNNING; }

#if !TZ_RELEASE
// Interim (until the AI sandbox comes): no test drives a field player.
bool AISandbox::UpdateFielder(float, cFielder*) { return false; }
#endif
