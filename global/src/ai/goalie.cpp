// The goalkeeper: construction, the per-step update, the state dispatch and
// clean-up, the return to positioning, the reactions to match moments and
// the animation steps every state shares.
#include "global/src/ai/goalie.h"

#include <cmath>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/debug.h"
#include "engine/global/src/debug/profile.h"
#include "engine/global/src/eventman/eventman.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/global/src/sanim/posenode.h"
#include "engine/global/src/sanim/sanim.h"
#include "global/src/ai/animinventory.h"
#include "global/src/ai/animproperties.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/filteredrandom.h"
#include "global/src/ai/headtracking.h"
#include "global/src/ai/net.h"
#include "global/src/ai/team.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/triggers/charactertriggers.h"

// ---- tables -------------------------------------------------------------------------------

const GoalieStateInfo gStateInfo[NUM_GOALIE_ACTIONS + 1] = {
    {GOALIEACTION_MOVE, "MOVE"},
    {GOALIEACTION_MOVE_WB, "MOVE WB"},
    {GOALIEACTION_SAVE_SETUP, "SAVE SETUP"},
    {GOALIEACTION_SAVE_REPOSITION, "SAVE REPOS"},
    {GOALIEACTION_SAVE, "SAVE"},
    {GOALIEACTION_MISS_CHIP_SHOT, "MISS CHIP"},
    {GOALIEACTION_DIVE_RECOVER, "DIVE RECOVER"},
    {GOALIEACTION_STS_SETUP, "STS SETUP"},
    {GOALIEACTION_STS, "STS"},
    {GOALIEACTION_STS_RECOVER, "STS RECOVER"},
    {GOALIEACTION_STS_ATTACK_SETUP, "STS ATK SETUP"},
    {GOALIEACTION_STS_ATTACK, "STS ATTACK"},
    {GOALIEACTION_PASS, "PASS"},
    {GOALIEACTION_PASS_INTERCEPT, "PASS INTERCEPT"},
    {GOALIEACTION_PRE_CROUCH, "CROUCH"},
    {GOALIEACTION_PURSUE_BALL_CARRIER, "PURSUE CARRIER"},
    {GOALIEACTION_PURSUE_BALL_POUNCE, "PURSUE POUNCE"},
    {GOALIEACTION_LOOSEBALL_SETUP, "LOOSEBALL SETUP"},
    {GOALIEACTION_LOOSEBALL_CATCH, "LOOSEBALL CATCH"},
    {GOALIEACTION_LOOSEBALL_PICKUP, "LOOSEBALL PICKUP"},
    {GOALIEACTION_LOOSEBALL_PURSUE_BOUNCING, "LOOSEBALL BOUNCE"},
    {GOALIEACTION_LOOSEBALL_PURSUE_ROLLING, "LOOSEBALL ROLL"},
    {GOALIEACTION_OFFPLAY, "OFFPLAY"},
    {GOALIEACTION_SNAP_BALL, "SNAP BALL"},
    {-1, "END"},
};

// Indexed by mnSubstate, so the order must follow eGoalieMoveSubstate; a name left out at the end
// would leave a null pointer in the table.
const char* const substatenames[NUM_GOALIE_MOVE_SUBSTATES] = {"DEFAULT", "IDLE",    "STEP",    "STRAFE",
                                                              "RUN",     "AMBIENT", "SPECIAL", "FINISH"};

const s32 gOffplayDejected[GOALIE_NUM_DEJECTED_ANIMS] = {GANIM_DEJECTED1, GANIM_DEJECTED2, GANIM_DEJECTED3,
                                                         GANIM_DEJECTED4, GANIM_DEJECTED5};

// ---- class-wide values ------------------------------------------------------------------------

f32 gfGoalieStepDist = -1.0f;
// Negative means not measured yet: MeasureStepDistances stores absolute values, so a measured
// threshold is 0 or more.
f32 gfGoalieStrafeDist = -1.0f;
f32 gfGoalieRunDist = -1.0f;
// Set by the first full constructor and left set by the destructor, so keepers built afterwards
// reuse the measured thresholds.
bool gbGoalieActionDataSetup = false;

bool gbMoveBall = false;
bool gbShowGoalieState = false;
bool gbNoLooseBall = false;
bool gbNoAttackCarrier = false;
bool gbGoalieThrowSpot = false;
bool gbGoalieFreeze = false;
bool gbCanReposition = true;
bool gbNoSaves = false;
bool gbGoalieFreezeSideways = false;

bool gbDebugAnimPlaying = false;
u16 gaSaveStartDir = 0;
tzVector3 gv3SaveStartPos = {};

u16 GetSaveStartDirection() { return gaSaveStartDir; }
tzVector3 GetSaveStartPosition() { return gv3SaveStartPos; }

// Class-wide, so either keeper clears them for both goals, on leaving the STS state or on going
// back to positioning.
bool Goalie::mbPosGoalieNetCheck = false;
bool Goalie::mbNegGoalieNetCheck = false;
Goalie* Goalie::pCurGoalie = nullptr;

namespace {

// The share of the step clip's and the strafe clip's sideways travel that
// makes the step, strafe and run thresholds.
constexpr f32 kStepShare = 0.6f;
// The run threshold uses the strafe clip as well: a clip that travels 2.0 sideways gives a strafe
// threshold of 1.2 and a run threshold of 3.6.
constexpr f32 kStrafeShare = 0.6f;
constexpr f32 kRunShare = 1.8f;
// Seconds a ball may not be taken up after the end of a game.
constexpr f32 kEndOfGameNoPickupTime = 3.0f;
// The facing into the pitch of a keeper at positive x, and at negative x.
constexpr u16 kFacingFromPositiveGoal = 0x8000;
// Facings are 16-bit angles with 0x10000 to a turn, so 0x8000 is half a turn away from 0.
constexpr u16 kFacingFromNegativeGoal = 0;

#if !TZ_RELEASE
// A failed development check: stops with the message.
void GoalieCheck(bool holds, const char* message, const char* file, int line) {
  if (!holds) tzAssertFail(message, file, line, true);
}
#define GOALIE_CHECK(condition, message) GoalieCheck((condition), (message), __FILE__, __LINE__)
#else
// The condition is not evaluated in the release program, so a check must not contain a call or
// assignment the game depends on.
#define GOALIE_CHECK(condition, message) ((void)0)
#endif

}  // namespace

// Each full keeper constructor runs this again, so building a keeper overwrites switches changed
// since, for both keepers. gbGoalieFreezeSideways has no key here and keeps its value.
void ReadGoalieSwitches(Config& config) {
  // Each with its default, which a missing key stores.
  gbMoveBall = config.Get<bool>("goalie_move_ball", false);
  gbShowGoalieState = config.Get<bool>("show_goalie_state", false);
  gbNoLooseBall = config.Get<bool>("goalie_no_loose_ball", false);
  gbNoAttackCarrier = config.Get<bool>("goalie_no_attack", false);
  gbGoalieThrowSpot = config.Get<bool>("goalie_ball_spot", false);
  gbGoalieFreeze = config.Get<bool>("save_debug", false);
  gbCanReposition = config.Get<bool>("goalie_reposition", true);
  gbNoSaves = config.Get<bool>("no_saves", false);
}

// ---- construction -----------------------------------------------------------------------------

Goalie::Goalie(eCharacterClass cc, const u32* nModelID, const cSHierarchy* pHierarchy, cAnimInventory* pAnimInventory,
               const CharacterPhysicsData* pPhysicsData, GoalieTweaks* pTweaks,
               const AnimRetargetList* pAnimRetargetList)
    : cPlayer(g_nNumPlayersPerTeam - 1, cc, nModelID, pHierarchy, pAnimInventory, pPhysicsData, pTweaks,
              pAnimRetargetList, GOALIE) {
  InitialiseGoalie();
  GoalieSave::InitData(this);
  LooseBallAnims::Init(this);
  // The thresholds are shared, so the flag keeps the second keeper from measuring them again.
  if (!gbGoalieActionDataSetup) {
    MeasureStepDistances();
    gbGoalieActionDataSetup = true;
  }
  // Must come after InitialiseGoalie's part of the set-up has left the default rate of 1. The
  // tuning table is read without a null check, so this constructor needs one; a keeper without a
  // table is made by the default constructor.
  mFatigue.mfRecoverRate = pTweaks->fFatigueRecoverRate;
  if (m_pHeadTrack != nullptr) m_pHeadTrack->m_bTrackOOI = true;
  // Row i must describe state i, so that the table can be indexed by state. The loop stops before
  // the closing "END" row, whose state is -1.
  for (int i = 0; i < NUM_GOALIE_ACTIONS; ++i) GOALIE_CHECK(gStateInfo[i].state == i, "gStateInfo[i].state == i");
  ReadGoalieSwitches(Config::Global());
}

// Does by hand what the full constructor passes to cPlayer: the class type and the last ID of the
// team, 4 with five players. No clips are measured and no switches are read.
Goalie::Goalie() {
  m_eClassType = GOALIE;
  m_ID = g_nNumPlayersPerTeam - 1;
  InitialiseGoalie();
}

void Goalie::InitialiseGoalie() {
  // The fields as the table of a new keeper has them (the initialisers), then
  // positioning and full energy.
  InitActionMove();
  // mfRecoverRate is left out on purpose of this reset: the full constructor takes it from the
  // tuning table afterwards, and a bare keeper keeps 1.
  mFatigue.mfEnergyLevel = GOALIE_FULL_ENERGY;
  mFatigue.mfTimeSinceLastSave = 0.0f;
  mFatigue.mfHotStreakTimer = 0.0f;
}

Goalie::~Goalie() {
  // These tables belong to the class, so destroying one keeper takes them from the other too. Null
  // and 0 mark the loose-ball table as unbuilt, which lets the next keeper's Init measure it
  // again.
  GoalieSave::ClearData();
  LooseBallAnims::mpLooseBallInfo = nullptr;
  LooseBallAnims::muNumLooseBallAnims = 0;
  // The next match must not find the keeper of this one.
  if (pCurGoalie == this) pCurGoalie = nullptr;
  // Otherwise the class-wide debug pointers could outlive the pose tree of this keeper.
  ForgetSaveDebugControllers(this);
}

void Goalie::MeasureStepDistances() {
  // Both clips are needed; without either one the thresholds keep the values they had.
  if (m_pAnimInventory == nullptr || m_pAnimInventory->GetAnim(GANIM_STEP_RIGHT) == nullptr ||
      m_pAnimInventory->GetAnim(GANIM_STRAFE_RIGHT) == nullptr)
    return;
  tzVector3 step, strafe;
  GetJointPositionFuture(step, GANIM_STEP_RIGHT, -1, 1.0f, true, true, false);
  GetJointPositionFuture(strafe, GANIM_STRAFE_RIGHT, -1, 1.0f, true, true, false);
  // The sign of y tells left from right, and the thresholds are compared as distances, so it is
  // dropped: a sideways travel of -1.5 gives a step threshold of 0.9.
  gfGoalieStepDist = std::fabs(kStepShare * step.y);
  gfGoalieStrafeDist = std::fabs(kStrafeShare * strafe.y);
  gfGoalieRunDist = std::fabs(kRunShare * strafe.y);
}

// An unchecked cast: the body has to be a PhysicsGoalie whenever there is one. Null stays null,
// and callers test for it.
PhysicsGoalie* Goalie::GetPhysicsGoalie() const { return static_cast<PhysicsGoalie*>(m_pPhysicsCharacter); }

GoalieTweaks* Goalie::GetGoalieTweaks() const { return static_cast<GoalieTweaks*>(m_pTweaks); }

// ---- the update ---------------------------------------------------------------------------------

void Goalie::Update(float dt) {
  CProfileManager::Start_Profile("Goalie Update");
  cPlayer::Update(dt);

  if (m_pHeadTrack != nullptr) {
    // A keeper holding the ball does not look at it. Without a ball in the match the last point
    // looked at stays.
    const bool track = GetBall() == nullptr && mbDoHeadTrack;
    m_pHeadTrack->m_bTrackOOI = track;
    if (track && g_pBall != nullptr) m_pHeadTrack->m_v3OOI = g_pBall->m_v3Position;
  }

  // While a debug clip plays, the state machine stands still, but fatigue and the character's
  // update below go on.
  const bool debugClipPlays = UpdateSaveDebugPlayback();
  // A bare keeper has no tuning to decide by.
  if (!debugClipPlays && m_pTweaks != nullptr) UpdateActionState(dt);

  // The level is tested before the gain is added and is not clamped, so it can end slightly above
  // full: 99.99 with a rate of 1 and a step of 0.02 s gives 100.01.
  if (mFatigue.mfEnergyLevel < GOALIE_FULL_ENERGY) mFatigue.mfEnergyLevel += mFatigue.mfRecoverRate * dt;
  if (mFatigue.mfHotStreakTimer > 0.0f) {
    mFatigue.mfHotStreakTimer -= dt;
    // Runs on the one update in which the timer runs out. The timer may stay a little below zero,
    // which the outer test treats as stopped.
    if (mFatigue.mfHotStreakTimer <= 0.0f) mFatigue.mfEnergyLevel = GOALIE_FULL_ENERGY;
  }

  // Comes after the state's update, so the character's update sees the clip, movement state and
  // facing chosen in this same step.
  cCharacter::Update(dt);
  CProfileManager::Stop_Profile();
}

bool Goalie::UpdateSaveDebugPlayback() {
#if TZ_RELEASE
  return false;
#else
  // The playing flag is shared, so this test keeps the other keeper from being held up by a clip
  // it is not playing.
  if (pCurGoalie != this) return false;
  if (gbDebugAnimPlaying) {
    // On the update that finds the clip finished, false is returned at once and the state machine
    // resumes without losing a step.
    if (!IsGoalieAnimDone()) return true;
    gbDebugAnimPlaying = false;
    return false;
  }
  cGlobalPad* pad = cPadManager::GetPad(0);
  if (!gbSaveDebug || gSaveData == nullptr || pad == nullptr || !pad->JustPressed(PAD_SHOOT, true)) return false;
  // The keeper is moved before it is turned, because the facing is chosen from the sign of its new
  // x: at a net at x = 20 it faces 0x8000, at x = -20 it faces 0.
  if (m_pTeam != nullptr && m_pTeam->m_pNet != nullptr) SetPosition(m_pTeam->m_pNet->m_v3NetLocation);
  SnapFacing(m_v3Position.x > 0.0f ? kFacingFromPositiveGoal : kFacingFromNegativeGoal);
  StartGoalieAnim(gSaveData->mnAnimID);
  gbDebugAnimPlaying = true;
  return true;
#endif
}

void Goalie::UpdateActionState(float dt) {
  // The state is read once per update, so a change made by the function called does not cause a
  // second dispatch in the same update. There is no default case, which lets a compiler warn about
  // a state that was added but not listed.
  switch (mGoalieActionState) {
    case GOALIEACTION_MOVE: ActionMove(dt); return;
    case GOALIEACTION_MOVE_WB: ActionMoveWB(dt); return;
    case GOALIEACTION_SAVE_SETUP: ActionSaveSetup(dt); return;
    case GOALIEACTION_SAVE_REPOSITION: ActionSaveReposition(dt); return;
    case GOALIEACTION_SAVE: ActionSave(dt); return;
    case GOALIEACTION_MISS_CHIP_SHOT: ActionChipShotStumble(dt); return;
    case GOALIEACTION_DIVE_RECOVER: ActionDiveRecover(dt); return;
    case GOALIEACTION_STS_SETUP: ActionSTSSetup(dt); return;
    case GOALIEACTION_STS: ActionSTS(dt); return;
    case GOALIEACTION_STS_RECOVER: ActionSTSRecover(dt); return;
    case GOALIEACTION_STS_ATTACK_SETUP: ActionSTSAttackSetup(dt); return;
    case GOALIEACTION_STS_ATTACK: ActionSTSAttack(dt); return;
    case GOALIEACTION_PASS: ActionPass(dt); return;
    case GOALIEACTION_PASS_INTERCEPT: ActionPassIntercept(dt); return;
    case GOALIEACTION_PRE_CROUCH: ActionPreCrouch(dt); return;
    case GOALIEACTION_PURSUE_BALL_CARRIER: ActionPursueBallCarrier(dt); return;
    case GOALIEACTION_PURSUE_BALL_POUNCE: ActionPursueBallPounce(dt); return;
    case GOALIEACTION_LOOSEBALL_SETUP: ActionLooseBallSetup(dt); return;
    case GOALIEACTION_LOOSEBALL_CATCH: ActionLooseBallCatch(dt); return;
    case GOALIEACTION_LOOSEBALL_PICKUP: ActionLooseBallPickup(dt); return;
    case GOALIEACTION_LOOSEBALL_PURSUE_BOUNCING: ActionLooseBallPursueBouncing(dt); return;
    case GOALIEACTION_LOOSEBALL_PURSUE_ROLLING: ActionLooseBallPursueRolling(dt); return;
    case GOALIEACTION_OFFPLAY: ActionOffplay(dt); return;
    case GOALIEACTION_SNAP_BALL: ActionSnapBall(dt); return;
    case NUM_GOALIE_ACTIONS: break;
  }
  // Every real state has returned above; this is reached with NUM_GOALIE_ACTIONS or a value
  // outside the enum.
  GOALIE_CHECK(false, "Illegal goalie action state");
}

void Goalie::ActionOffplay(float dt) {
  // GANIM_DEJECTED1 lends its blend time whatever clip is playing, so the next clip starts while
  // the present one still has time left to blend out.
  if (!IsGoalieClipEnding(GANIM_DEJECTED1)) return;
  // Static, so both keepers draw from the same generator.
  static FilteredRandomRange randgenDejected;
  s32 clip;
  // A keeper in a recover clip passes to the loop of the same side and then repeats it; from
  // another clip one of the five dejected clips is drawn.
  if (m_eAnimID == GANIM_RECOVER_DEJECTED_L || m_eAnimID == GANIM_RECOVER_DEJECTED_LOOP_L)
    clip = GANIM_RECOVER_DEJECTED_LOOP_L;
  else if (m_eAnimID == GANIM_RECOVER_DEJECTED_R || m_eAnimID == GANIM_RECOVER_DEJECTED_LOOP_R)
    clip = GANIM_RECOVER_DEJECTED_LOOP_R;
  else
    clip = gOffplayDejected[randgenDejected.genrand(GOALIE_NUM_DEJECTED_ANIMS)];
  StartGoalieAnim(clip);
  // Must follow StartGoalieAnim, since it takes its start time from the new current controller.
  SetMoveFromAnim();
}

// ---- state changes --------------------------------------------------------------------------------

void Goalie::EnterGoalieAction(eGoalieActionState eState) {
  // Must run first: it picks the clean-up by mGoalieActionState, which still names the state being
  // left.
  CleanGoalieAction();
  mPrevGoalieActionState = mGoalieActionState;
  mGoalieActionState = eState;
  mnSubstate = 0;
}

void Goalie::CleanGoalieAction() {
  switch (mGoalieActionState) {
    case GOALIEACTION_SAVE_REPOSITION: mbDoNavigate = false; break;
    // A save record with a recover clip (ID 0 or above) outlives this state for the dive's
    // recovery, whose own clean-up drops it; one with -1 is dropped here.
    case GOALIEACTION_SAVE:
      // The dive's recovery plays the save's recover clip.
      if (mpSaveData != nullptr && mpSaveData->mnRecoverAnimID < 0) mpSaveData = nullptr;
      muSaveType = GOALIESAVE_ANY;
      mbShouldMiss = false;
      break;
    case GOALIEACTION_DIVE_RECOVER: mpSaveData = nullptr; break;
    case GOALIEACTION_STS:
      mbPosGoalieNetCheck = false;
      mbNegGoalieNetCheck = false;
      break;
    case GOALIEACTION_STS_RECOVER:
      mpSaveData = nullptr;
      // The flag pairs each daze with one KillDaze, so it has to be cleared along with the effect.
      if (mbStunEffectActive) {
        KillDaze(this);
        mbStunEffectActive = false;
      }
      break;
    case GOALIEACTION_STS_ATTACK:
    case GOALIEACTION_PRE_CROUCH: mpShooter = nullptr; break;
    case GOALIEACTION_PURSUE_BALL_POUNCE:
    case GOALIEACTION_LOOSEBALL_PICKUP: mbPlayMiss = false; break;
    // Marks the reaction as played, so it is not started again.
    case GOALIEACTION_OFFPLAY: mnOffplayPending = GOALIE_OFFPLAY_NONE; break;
    default: break;
  }
}

void Goalie::InitActionMove() {
  // Whoever calls this for a keeper with the ball must release the ball first, as HandleEndOfGame
  // does.
  GOALIE_CHECK(GetBall() == nullptr, "GetBall() == NULL");
  EnterGoalieAction(GOALIEACTION_MOVE);
  StartGoalieAnim(GANIM_IDLE);
  SetMoveFromAnim();
  // Has to come after EnterGoalieAction, which resets the sub-state to 0.
  mnSubstate = GOALIEMOVE_IDLE;
  // Turns both collisions back on, whatever the state being left had done to them. A bare keeper
  // has no body.
  if (PhysicsGoalie* body = GetPhysicsGoalie()) {
    body->m_CanCollideWithBall = 1;
    body->m_CanCollidedWithGoalLine = 1;
  }
  mbShouldMiss = false;
  mbDoNavigate = false;
  // The clean-up ends a daze when STS_RECOVER is left; this catches one still active on the way
  // from another state.
  if (mbStunEffectActive) {
    KillDaze(this);
    mbStunEffectActive = false;
  }
  mpShooter = nullptr;
  mUrgency = URGENCY_LOW;
  mfSpeedScale = 1.0f;
  mbPosGoalieNetCheck = false;
  mbNegGoalieNetCheck = false;
  mbDoHeadTrack = true;
}

// ---- match moments ----------------------------------------------------------------------------------

Goalie* Goalie::MatchGoalie(int side) {
  // The keepers fill the last two character slots: with ten characters, side 0 is slot 8 and side
  // 1 is slot 9. The side is not range-checked, and a slot holding something other than a
  // goalkeeper gives null.
  cCharacter* c = g_pCharacters[GAME_NUM_CHARACTERS - 2 + side];
  return c != nullptr && c->GetClassType() == GOALIE ? static_cast<Goalie*>(c) : nullptr;
}

void Goalie::EventHandler(Event* event, void* param) {
  switch (event->m_uEventID) {
    case GE_PRESENTATION_FINISHED: HandleEndOfGame(); return;
    case GE_GOAL_SCORED: HandleGoal(event); return;
    case GE_KICKOFF: HandleKickoff(); return;
    default: return;
  }
}

void Goalie::HandleEndOfGame() {
  if (g_pBall != nullptr) {
    // Set before the holder lets go, so the ball is already barred from pickup when it comes free.
    g_pBall->m_tNoPickupTimer.SetSeconds(kEndOfGameNoPickupTime);
    cPlayer* holder = g_pBall->GetOwner();
    if (holder != nullptr) {
      // Comes before InitActionMove, which requires that the keeper does not hold the ball.
      holder->ReleaseBall();
      if (holder->IsGoalieType()) {
        static_cast<Goalie*>(holder)->InitActionMove();
      } else if (holder->IsFielderType()) {
        cFielder* fielder = static_cast<cFielder*>(holder);
        fielder->m_tDesireDuration.SetSeconds(0.0f);
        // Runs while m_eActionState still names the old action; after that the state asks for a
        // new one.
        fielder->CleanUpAction();
        fielder->m_eActionState = ACTION_NEED_ACTION;
      }
    }
  }
  for (int side = 0; side < 2; ++side) {
    // Also brings back the keepers that were not holding the ball.
    if (Goalie* g = MatchGoalie(side)) g->InitActionMove();
  }
}

void Goalie::HandleGoal(Event* event) {
  const GoalScoredData* d = event->GetData<GoalScoredData>();
  if (d == nullptr) return;
  for (int side = 0; side < 2; ++side) {
    Goalie* g = MatchGoalie(side);
    if (g == nullptr) continue;
    // This just notes the reaction; the keeper's state does not change here. With uTeamIndex 0,
    // the keeper of side 0 gets GOAL_FOR and that of side 1 GOAL_AGAINST.
    g->mnOffplayPending = side == d->uTeamIndex ? GOALIE_OFFPLAY_GOAL_FOR : GOALIE_OFFPLAY_GOAL_AGAINST;
    g->mFatigue.mfEnergyLevel = GOALIE_FULL_ENERGY;
    g->mFatigue.mfTimeSinceLastSave = 0.0f;
    g->mFatigue.mfHotStreakTimer = 0.0f;
  }
}

void Goalie::HandleKickoff() {
  for (int side = 0; side < 2; ++side) {
    Goalie* g = MatchGoalie(side);
    if (g == nullptr) continue;
    // Needed besides InitActionMove, whose clean-up clears the pending reaction just when the
    // keeper is in OFFPLAY; a reaction not yet begun would otherwise survive the kick-off.
    g->mnOffplayPending = GOALIE_OFFPLAY_NONE;
    g->InitActionMove();
  }
}

// ---- animation steps --------------------------------------------------------------------------------

void Goalie::StartGoalieAnim(int nAnimID) {
  if (m_pAnimInventory == nullptr || nAnimID < 0 || nAnimID >= m_pAnimInventory->m_nNumProperties) {
    // A bare keeper (or no such clip) only notes what it would play.
    SetAnimID(nAnimID);
    // The current controller is left as it was, so the clip ID may name a clip that no controller
    // plays.
    return;
  }
  cPN_SAnimController* controller = NewAnimController(nAnimID, false, false, nullptr, 0);
  // A save tree in the layer goes: its controllers are no longer shown.
  ForgetSaveDebugControllers(this);
  InsertAILayerNode(controller, m_pAnimInventory->m_pAnimProperties[nAnimID].blendAmount);
  // Set together with the clip ID: the end-of-clip tests and SetMoveFromAnim read this controller.
  m_pCurrentAnimController = controller;
  SetAnimID(nAnimID);
}

void Goalie::SetMoveFromAnim() {
  m_eMovementState = MOVEMENT_FROM_ANIM;
  // The turn and shift corrections of the previous clip are cleared, or they would carry over into
  // this one.
  m_nAnimTurnAdjust = 0;
  m_v3AnimMoveAdjust = tzVector3{};
  // Times are normalised, so the span runs from where the clip stands now to its end at 1. Without
  // a controller it starts at 0.
  m_fAnimAdjustBeginTime = m_pCurrentAnimController != nullptr ? m_pCurrentAnimController->m_fTime : 0.0f;
  m_fAnimAdjustEndTime = 1.0f;
  m_bFromAnimBlended = false;
}

bool Goalie::IsGoalieAnimDone() const {
  const cPN_SAnimController* c = m_pCurrentAnimController;
  // A clip in another play mode does not count as done, whatever its time, and neither does a
  // missing one.
  return c != nullptr && c->m_ePlayMode == PM_HOLD && c->m_fTime == 1.0f;
}

bool Goalie::IsGoalieClipEnding(int nReferenceAnimID) const {
  const cPN_SAnimController* c = m_pCurrentAnimController;
  // Without a clip or a valid reference the answer is false, so a state that waits for the ending
  // goes on waiting.
  if (c == nullptr || c->m_pSAnim == nullptr || m_pAnimInventory == nullptr || nReferenceAnimID < 0 ||
      nReferenceAnimID >= m_pAnimInventory->m_nNumProperties)
    return false;
  const f32 keys = static_cast<f32>(static_cast<u32>(c->m_pSAnim->GetNumKeys()));
  // Seconds left at 30 keys a second: a clip of 60 keys at time 0.9 has 0.1 x 60 / 30 = 0.2 s
  // left. With a cross-blend share of 1 and a blend time of 0.25 s it counts as ending.
  const f32 left = (1.0f - c->m_fTime) * keys / 30.0f;
  return left <= g_fCrossBlendPercent * m_pAnimInventory->m_pAnimProperties[nReferenceAnimID].blendAmount;
}

void Goalie::SnapFacing(u16 aFacing) {
  // Saved before it is overwritten. Setting the desired facing as well keeps an older wish from
  // turning the keeper back.
  m_aPrevFacingDirection = m_aActualFacingDirection;
  m_aActualFacingDirection = aFacing;
  m_aDesiredFacingDirection = aFacing;
  if (m_pPhysicsCharacter != nullptr) m_pPhysicsCharacter->SetFacingDirection(aFacing);
}
