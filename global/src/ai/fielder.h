// The field player: a player with two state machines on top of the player
// base.  The action is what the body does now (running, passing, shooting,
// tackling, reacting); the desire is the intention that chooses actions.
// Each fixed step the field player counts its timers, steps its shot meter,
// lets its desire choose and steer, avoids what it must, runs its action and
// looks where the action says, then keeps its running sound and its
// controller up to date.  Every action is started by an Init operation that
// first ends the action it replaces (CleanUpAction), and runs each step in the
// action dispatch until it ends itself, its clip is nearly over, or another
// start replaces it.
//
// fielder.cpp holds the data model, construction, the update, the timers, the
// meter step, the dispatch, the clean-up, head tracking and the state
// queries; fielderpass.cpp the common steps of every action and the passing
// actions; fielderrunning.cpp running, strafing, steering and the locomotion
// clips.  The other actions and the desires come with their own files.
//
// Interim (fielderinterim.cpp, each part marked with what replaces it): the
// desires are noted and a small play of its own stands in for the desire
// machine and the play scripts (the head of the intercept order or a pass's
// target runs at the ball, the carrier runs at the other goal and shoots near
// it or passes under pressure, the others take their formation places; a pad
// steers its player) and steers them with the running action, its shot strikes at once
// at a random point of the mouth, the reception answers one clip per kind with
// the contact at mid-length, a knock-down enters its reaction action on a fall
// clip, a power-up taken up is used at once, and the actions of later work end
// when their clip is nearly over.
#pragma once

#include <cstdint>

#include "engine/global/src/clock/timer.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"
#include "global/src/ai/fuzzyvariant.h"
#include "global/src/ai/player.h"

class AIPlay;
class AvoidController;
class FielderTweaks;
class Gorath;
class Grindel;
class ShotMeter;
class cAnimCamera;
class cPN_SAnimController;
class cPN_SingleAxisBlender;
enum ePowerupSize : s32;

// ---- enums -----------------------------------------------------------------------

// The field player's actions; ACTION_NEED_ACTION: none, the desire machine
// must start one before the dispatch runs.
enum eFielderActionState : s32 {
  ACTION_NEED_ACTION = -1,
  ACTION_DEKE = 0,
  ACTION_ELECTROCUTION = 1,
  ACTION_HIT = 2,
  ACTION_HIT_REACT = 3,
  ACTION_IDLE_TURN = 4,
  ACTION_LATE_ONETIMER_FROM_VOLLEY = 5,
  ACTION_LOOSE_BALL_PASS = 6,
  ACTION_LOOSE_BALL_SHOT = 7,
  ACTION_ONETIMER = 8,
  ACTION_ONETOUCH_PASS_FROM_VOLLEY = 9,
  ACTION_PASS = 10,
  ACTION_POST_WHISTLE = 11,
  ACTION_RECEIVE_PASS = 12,
  ACTION_RUNNING = 13,
  ACTION_RUNNING_WB = 14,
  ACTION_RUNNING_WB_TURBO = 15,
  ACTION_RUNNING_WB_TURBO_TURN = 16,
  ACTION_SHOT = 17,
  ACTION_SHOOT_TO_SCORE = 18,
  ACTION_SLIDE_ATTACK = 19,
  ACTION_SLIDE_ATTACK_REACT = 20,
  ACTION_BOMB_REACT = 21,
  ACTION_SHELL_REACT = 22,
  ACTION_BANANA_REACT = 23,
  ACTION_STS_HIT_REACT = 24,
  ACTION_SQUISH_REACT = 25,
  ACTION_SLIDE_FAIL_REACT = 26,
  ACTION_WAIT = 27,
  NUM_FIELDER_ACTIONS = 28,
};

// The field player's desires.
enum eFielderDesireState : s32 {
  FIELDERDESIRE_END_OF_LIST = -1,
  FIELDERDESIRE_NEED_DESIRE = 0,
  FIELDERDESIRE_CUT_AND_BREAK = 1,
  FIELDERDESIRE_DEKE = 2,
  FIELDERDESIRE_GET_IN_POSITION = 3,
  FIELDERDESIRE_GET_OPEN = 4,
  FIELDERDESIRE_HIT = 5,
  FIELDERDESIRE_INTERCEPT_BALL = 6,
  FIELDERDESIRE_MARK = 7,
  FIELDERDESIRE_PROTECT_BALL = 8,
  FIELDERDESIRE_RUN_TO_NET = 9,
  FIELDERDESIRE_RUN_UPFIELD = 10,
  FIELDERDESIRE_RUN_DOWNFIELD = 11,
  FIELDERDESIRE_RUN_TO_LOCATION = 12,
  FIELDERDESIRE_PASS = 13,
  FIELDERDESIRE_SHOOT = 14,
  FIELDERDESIRE_SLIDE_ATTACK = 15,
  FIELDERDESIRE_SUPPORT_BALL_DEFENSIVE = 16,
  FIELDERDESIRE_SUPPORT_BALL_OFFENSIVE = 17,
  FIELDERDESIRE_USE_POWERUP = 18,
  FIELDERDESIRE_WINDUP_PASS = 19,
  FIELDERDESIRE_WINDUP_SHOT = 20,
  FIELDERDESIRE_WAIT_FOR_THOUGHT_CAP = 21,
  FIELDERDESIRE_USER_CONTROLLED = 22,
  FIELDERDESIRE_FINISH_ACTION = 23,
  FIELDERDESIRE_ONETIMER = 24,
  FIELDERDESIRE_POST_WHISTLE = 25,
  FIELDERDESIRE_RECEIVE_PASS_FROM_IDLE = 26,
  FIELDERDESIRE_RECEIVE_PASS_FROM_RUN = 27,
  FIELDERDESIRE_WAIT = 28,
  NUM_FIELDER_DESIRES = 29,
};

// A field player's role in its team's current ordering.
enum eRole : s32 {
  ROLE_STRIKER = 0,
  ROLE_WINGER = 1,
  ROLE_MIDFIELD = 2,
  ROLE_DEFENCE = 3,
};

// The kinds of power-up items.
enum ePowerUpType : s32 {
  POWER_UP_GREEN_SHELL = 0,
  POWER_UP_RED_SHELL = 1,
  POWER_UP_QUILLO_SHELL = 2,
  POWER_UP_FREEZE_SHELL = 3,
  POWER_UP_BANANA = 4,
  POWER_UP_BLASTIK = 5,
  POWER_UP_GRINDEL = 6,
  POWER_UP_MUSHROOM = 7,
  POWER_UP_STAR = 8,
  POWER_UP_NONE = 9,
};

// Why a field player's team earns power-up meter worth.
enum eAwardPowerupType : s32 {
  AWARD_POWERUP_POWER_SHOT = 0,
  AWARD_POWERUP_INTERCEPT_PASS = 1,
  AWARD_POWERUP_PERFECT_PASS = 2,
  AWARD_POWERUP_CONTEXT_DEKE = 3,
};

// Fouls a field player is booked for.
enum ePenaltyType : s32 {
  PEN_TYPE_HIT_WITH_BALL = 0,
  PEN_TYPE_HIT_NO_BALL = 1,
  PEN_TYPE_SLIDE_WITH_BALL = 2,
  PEN_TYPE_SLIDE_NO_BALL = 3,
};

// The cards a field player has been shown.
enum ePenaltyCardStatus : s32 {
  PENALTY_CARD_NONE = -1,
  PENALTY_CARD_YELLOW_1 = 0,
  PENALTY_CARD_YELLOW_2 = 1,
  PENALTY_CARD_RED = 2,
};

// The strafe of the running action.
enum eStrafeDirection : s32 {
  STRAFE_IDLE = 0,
  STRAFE_RIGHT = 1,
  STRAFE_LEFT = 2,
  STRAFE_FORWARD = 3,
  STRAFE_BACK = 4,
};

// The phases of a slide attack.
enum eSlideAttackState : s32 {
  SLIDE_ATTACK_DOWN = 0,
  SLIDE_ATTACK_DECELERATE = 1,
};

// When a steering desire may run at turbo speed.
enum eTurboRequest : s32 {
  TR_FAR_DISTANCE = 0,
  TR_MOVING_TARGET = 1,
  TR_FORCED_ON = 2,
  TR_FORCED_OFF = 3,
};

// How a super shot ends, decided before the ball leaves the foot.
enum eShootToScoreResult : s32 {
  S2S_SAVED = 0,
  S2S_SAVED_YELLOW = 1,
  S2S_SCORE = 2,
  S2S_SUPER_SHOT = 3,
};

// ---- records ---------------------------------------------------------------------

// One candidate clip for striking or receiving a ball: the clip, the key (30
// a second) at which the foot meets the ball, and the headings relative to the
// facing it serves (min above max wraps through 0).
struct LooseBallContactAnimInfo {
  s32 nAnimID = 0;
  f32 fAnimContactFrame = 0.0f;
  u16 aIncomingAngleMin = 0;
  u16 aIncomingAngleMax = 0xFFFF;
};

// One desire to start: its duration in seconds (0 or less: the desire's
// default), its kind and its two options.  NEED_DESIRE: nothing queued.
struct sDesireParams {
  f32 fDuration = 0.0f;
  eFielderDesireState eDesireType = FIELDERDESIRE_NEED_DESIRE;
  FuzzyVariant opt1 = fvNotSet;
  FuzzyVariant opt2 = fvNotSet;
};

// The actions' private state, one record per action; each action's clean-up
// resets what it used.
struct ActionDekeVars {
  u8 bStickWasReset = false;
  u8 bPossibleSuccessfulDeke = false;
  u8 bPossibleTurboMove = false;
  u8 bTurboButtonDownLastUpdate = false;
};
struct ActionElectrocutionVars {
  f32 electrocutionTime = 0.0f;
};
struct ActionHitReactActionVars {
  // The frame-lock rumble is still to fire.
  u8 bDoFrameLock = false;
};
struct ActionShotVars {
  u8 bIsShootToScore = false;
  u8 bIsChipShot = false;
};
struct ActionLooseBallPassVars {
  cPlayer* passTarget = nullptr;
  u8 bVolleyPass = false;
};
struct ActionLooseBallShotVars {
  u8 bIsChipShot = false;
};
struct ActionOneTimerVars {
  f32 fOneTimerAnimTime = 0.0f;
};
struct ActionPassingVars {
  // The teammate passed to (a field player), whether the ball is lifted and
  // whether the pass may lead a running receiver.
  cPlayer* pPassTarget = nullptr;
  u8 bVolleyPass = false;
  u8 bAllowLeadPass = false;
};
struct ActionRunningVars {
  eStrafeDirection eLastStrafeDirection = STRAFE_IDLE;
  u8 bFirstCycleOfTurbo = false;
};
struct ActionRunningWBVars {
  u8 bWaitForAnimToFinish = false;
};
struct ActionSlideAttackVars {
  ::eSlideAttackState eSlideAttackState = SLIDE_ATTACK_DOWN;
  u8 bAttackSucceeded = false;
  u8 bIsBButtonReset = false;
};
// The super shot's timing, presses and camera; isCurrentlyInvincible also
// keeps the shooter from harm.
struct ActionShootToScoreVars {
  f32 fFrameButtonDownTime2 = 0.0f;
  f32 fFrameButtonDownTime1 = 0.0f;
  f32 fGreenRegionWidth = 0.0f;
  f32 fShootToScoreActiveTime = 0.0f;
  f32 fMeterFractionTime = 0.0f;
  tzVector3 v3MeterPosition = {};
  u8 bShootWasPressed = false;
  u8 isCaptainSts = false;
  u8 isCurrentlyInvincible = false;
  u8 isInUnbreakablePart = false;
  cAnimCamera* captainStsCamera = nullptr;
  f32 preCaptainStsPlaybackSpeed = 0.0f;
};

// The desires' state: one record shared by all, then one per desire that
// keeps its own.
struct DesireCommonVars {
  Timer tMiscTimer;
  Timer tAge;
  f32 fMisc = 0.0f;
  cPlayer* pSBC = nullptr;
  cPlayer* pBallOwner = nullptr;
  tzVector3 v3DesiredPosition = {};
  // In its formation place; kept from desire to desire.
  u8 bInPosition = false;
  eTurboRequest turboRequest = TR_FAR_DISTANCE;
};
struct DesireGetOpenVars {
  u8 bDidWave = false;
};
struct DesireOneTimerVars {
  u16 aDesiredFacingDirection = 0;
  tzVector3 v3DesiredPosition = {};
  f32 fDesiredTime = 0.0f;
  tzVector3 v3BallPosition = {};
  s32 nOneTimerAnim = 0;
  f32 fOneTimerAnimTime = 0.0f;
  u8 bIsChipShot = false;
};
struct DesireReceivePassSharedVars {
  tzVector3 v3DesiredPosition = {};
  u16 aDesiredFacingDirection = 0;
  f32 fDesiredTime = 0.0f;
  tzVector3 v3BallPosition = {};
  s32 nReceivePassAnim = 0;
  f32 fReceivePassAnimTime = 0.0f;
  s32 iAttemptOneTouchShot = 0;
  u8 bFailedToInitOneTouchShot = false;
  s16 iAttemptOneTouchPass = 0;
  u8 bVolleyPassReceive = false;
  cPlayer* pOneTouchPassTarget = nullptr;
};
struct DesireSlideAttackVars {
  cFielder* m_pSlideAttackTarget = nullptr;
};
struct DesireWindupForShotVars {
  u8 bIsBallAwayFromCarrier = false;
};

// ---- tuning ----------------------------------------------------------------------
// Plain globals with their initial values (the developer menu shows them).

// The clip time (0 to 1) at which a pass leaves the foot.
extern f32 g_fPassReleaseTime;                  // 0.12
// The perfect pass: the weight of the receiver's openness against his lane
// to goal, the score it must beat, and how near the goal mouth the receiver
// and the passer must be.
extern f32 gfPerfectPassOpenessWeighting;       // 0.33
extern f32 gfPerfectPassScoreNeededMax;         // 0.7
extern f32 gfPerfectPassMaxDistance;            // 14
extern f32 gfPerfectPassPasserMaxDistance;      // 17.5
// The radius of the ball joint's contact sphere.
extern f32 g_fTrapBallCollisionRadius;          // 0.18
// The hit reactions' rumble key (it fires as the clip passes the next key).
extern f32 gfDoFrameLockFrame;                  // 2
extern f32 gfDoSTSHitReactFrameLockFrame;       // 3
// An idle turn is over within this of its facing (16-bit angle units).
extern s32 g_IdleTurnCompletionDelta;           // 182

// Running and steering.  The target's distance beyond which a fielder
// without the ball turbos; the strafe score a look must beat to start
// strafing and, once strafing, to keep it; the highest point a slide tackle
// reaches; the slide's extra speed factor under the mushroom or the star.
extern f32 g_fUseTurboFarDistance;              // 10
extern f32 g_fStrafeScoreIn;                    // 0.75
extern f32 g_fStrafeScoreOut;                   // 0.5
extern f32 g_fSlideAttackMaxHeight;             // 0.5
extern f32 gfSpeedAdjust;                       // 1.5
// The running clips: below the start speed a run begins with a start clip,
// above the stop speed it ends with a stop clip; a turn of the hard-stop
// delta or more (16-bit angle) stops hard, a backward run turning less than
// the backwards delta stops backward; a carrier idles at or below the idle
// speed and turbos after holding the ball for the possession time; the
// playback speed-ups of hard stops and back-to-front turns; the weight seeks
// of the lean and the jog blends.
extern f32 g_fRunUseStartSpeed;                 // 2.0
extern f32 g_fRunUseStopSpeed;                  // 2.25
extern s32 g_nRunToHardStopDirectionDelta;      // 25500
extern s32 g_nRunToStrafeBackwardsRunDirectionDelta;  // 10000
extern f32 gfMaxDesiredSpeedForIdleWB;          // 1.0
extern f32 g_fMinBallPossessionForTurboRun;     // 0.4
extern f32 gfHardStopImprovementSpeed;          // 1.33
extern f32 gfRunBackToFrontSpeedUp;             // 1.25
extern f32 g_fRunningSABSeek;                   // 0.1
extern f32 g_fJoggingSABSeek;                   // 0.1

#if !TZ_RELEASE
// Developer hooks: the decision trees are written out once when set, and the
// field player of that unique ID (side x 5 + ID) stops at a breakpoint.
extern bool g_bDumpFuzzyDebugInfoToFileNow;
extern s32 gnBreakOnFielderID;                  // -1: none
#endif

// ---- constants -------------------------------------------------------------------

// m_fDistanceToDesiredPosition while it is not computed for the update.
constexpr f32 FIELDER_DISTANCE_NOT_COMPUTED = -9999.9f;
// The running sound plays from this speed on while the ball is carried.
constexpr f32 FIELDER_MOVEMENT_LOOP_MIN_SPEED = 0.5f;
// Clips count this many keys a second.
constexpr f32 FIELDER_KEYS_PER_SECOND = 30.0f;
// The thought keys are formatted into a buffer of this size.
constexpr int FIELDER_THOUGHT_KEY_SIZE = 31;

// Interim play (fielderinterim.cpp): the carrier shoots within this of the
// other goal line and passes when an opponent field player comes within the
// pressure distance (ground plane), and steers for a point the lead distance
// ahead on the way to that goal; a runner to a place is in position within
// the arrival distance; a run to a place a desire gives ends within the done
// distance.
constexpr f32 FIELDER_SHOOTING_DISTANCE = 12.0f;
constexpr f32 FIELDER_PRESSURE_DISTANCE = 2.0f;
constexpr f32 FIELDER_CARRIER_LEAD_DISTANCE = 4.0f;
constexpr f32 FIELDER_ARRIVAL_DISTANCE = 0.5f;
constexpr f32 FIELDER_RUN_TO_LOCATION_DONE_DISTANCE = 1.0f;

// ---- the field player --------------------------------------------------------------

class cFielder : public cPlayer {
public:
  // Field player nPlayerID (0 the captain) of side nTeamID, class cc, with its
  // tuning table (owned): no action, no desire, its own play, shot meter and
  // avoidance, its five thought keys, and "No_AI" read into gbNoAIPlay.  The
  // team assigns role, marks and kick-off duties afterwards.
  cFielder(int nPlayerID, int nTeamID, eCharacterClass cc, const u32* nModelID, const cSHierarchy* pHierarchy,
           cAnimInventory* pAnimInventory, const CharacterPhysicsData* pCharacterPhysicsData,
           FielderTweaks* pCharTweaks, const AnimRetargetList* pAnimRetargetList);
  // A bare field player with its play, shot meter and avoidance (tests and
  // tools that only place players).
  cFielder();
  // Ends the running action, then frees the avoidance, the meter and the play.
  ~cFielder() override;

  // ---- per step (the match calls PreUpdate for every character, then Update)

  // The player may hand its pad on in this step; not yet updated, no item
  // hit yet.
  void PreUpdate(float fDeltaT) override;
  // The step: timers, the player's own update, the steering values reset,
  // the meter, the desire and (unless frozen) avoidance, the action, head
  // tracking and the character; then the running sound, the controller and
  // the ball owner's perfect-pass check for this fielder.
  void Update(float fDeltaT) override;
  // The timers in their order: the desire's, frozen, power-up effect,
  // pending blast, kick-off wait.
  void UpdateTimers(float fDeltaT);
  // The shot meter's hold, time and state for this step.
  void UpdateShotMeter(float fDeltaT);
  // Runs the current action's per-step operation, then handles an active
  // shot meter.
  void UpdateActionState(float fDeltaT);
  // What the head looks at, by the action.
  void UpdateHeadTracking(float fDeltaT);
  // The running sound while the ball is carried at speed.
  void UpdateMovementLoopSound();
  // The developer hooks (none in the release program).
  void UpdateDebugStuff(float fDeltaT);
  // The team's play update for this fielder: its play's update.
  void UpdatePlay(float fDeltaT);

  // Places the fielder (and its steering target) at pos, the body moved
  // across the ground there.
  void SetPosition(const tzVector3& pos) override;
  // Ends the current action by what it used: ACTION_NEED_ACTION after.
  void CleanUpAction();
  // The power-up effect, pending blast and frozen timers stop without any of
  // their end effects (replays and cut-scenes).
  void ClearTimers();
  // The thaw effect (replays and cut-scenes).
  void EmitUnfreezeEffect();

  // ---- state queries

  bool IsFrozen() const { return m_tFrozenTimer.m_uPackedTime != 0; }
  // In either part of a slide attack, and not frozen.
  bool IsSlideTackling() const;
  // Still on the ground in a fall clip whose get-up frame lies beyond
  // fMinGetUpFrame (the scripts ask with 25, the match code with 0).
  bool IsFallenDown(f32 fMinGetUpFrame) const;
  // Feet and head all above 1.0 in the current pose.
  bool IsCharacterInAir() const;
  // Not while frozen; else the player's rules.
  bool CanPickupBall(cBall* pBall) override;
  // The carried ball has run ahead of the carrier (interim, W4-14: never).
  bool IsBallAwayFromCarrier() const { return false; }
  // Interim (fielderinterim.cpp, W3-08: the star and the super shot's
  // invincibility): the flag.
  bool IsInvincible() const { return m_bInvincible; }

  // ---- running, strafing and steering (fielderrunning.cpp)

  // Enters the running action that fits, without or with the ball (nothing
  // when already in one of the four running actions).
  void StartRunning();
  // Enters running without the ball, whatever the action.
  void InitActionRunning();
  // Steers toward the target (pulled 0.2 inside the pitch): the desired
  // directions, the seek state with its radii scaled by inScale and outScale,
  // the desired speed by seek state and turbo request; enters running.
  void SetDesiredSpeedAndDirectionToPosition(float dt, const tzVector3& target, eTurboRequest turbo, float inScale,
                                             float outScale);
  // A fielder without the ball should turbo: to keep up with a mark out of
  // offense, else when its target is far.
  bool ShouldITurboWithoutBall();
  // Chooses the desired facing (toward the ball and the mark when the strafe
  // score is high enough); true when it differs from the desired movement.
  bool ShouldIStrafe();
  // The strafe class of moving along `movement` while facing `facing`.
  eStrafeDirection CalculateStrafeDirection(unsigned short facing, unsigned short movement);
  // A slide tackle reaches the target moving at that velocity within the
  // slide's time; the time to reach it into *time when given.
  bool CanISlideAttack(const tzVector3& targetPosition, const tzVector3& targetVelocity, float* time);

  // ---- the locomotion clips (fielderrunning.cpp)

  void SetIdleAnimState();
  void SetIdleStrafeAnimState();
  void SetStrafeRightAnimState();
  void SetStrafeLeftAnimState();
  void SetStopAnimState();
  void SetBackRunningStopRecoverAnimState();
  void SetBackRunningStopStartAnimState();
  void SetBackRunningStopAnimState();
  void SetBackRunningToRunAnimState();
  void SetRunToBackRunningAnimState();
  void SetRunBackwardsAnimState();
  void SetHardStopAnimState();
  void SetHardStopTurnAnimState();
  void SetHardStopRecoverAnimState();
  // The running blend (jog against the three leaning runs) blended in over
  // blendTime seconds; with the ball its with-ball clips.
  void SetRunningAnimState(float blendTime);
  void SetRunningWBAnimState(float blendTime);
  // The leaning turbo runs.
  void SetRunningTurboAnimState();
  // A start clip by the clock quadrant of the turn (-1: the desired facing's),
  // its own turn made up so that it ends on the desired facing; quadrant 0
  // runs at once.
  void SetStartAnimState(int quadrant);
  void SetStartWBAnimState();
  // The shot's wind-up with the ball.
  void SetWindupWBAnimState();
  // The blends' weight callbacks; the parameter is the fielder.
  static void RunningSABcallback(std::uintptr_t nFielder, cPN_SingleAxisBlender* pBlender);
  static void JogRunSABcallback(std::uintptr_t nFielder, cPN_SingleAxisBlender* pBlender);
  static void JogRunSynchronizedWeightCallback(std::uintptr_t nFielder, cPN_SAnimController* pController);
  // The per-step bodies of ACTION_RUNNING and ACTION_RUNNING_WB: the clip
  // state machines.
  void asmRunning();
  void asmRunningWB(float dt);

  // ---- the common steps of every action (fielderpass.cpp)

  // Plays the clip on the AI layer (blended in by its table's blend time) and
  // makes it the current animation.
  void StartActionAnim(int nAnim);
  // Whether the current clip has no more time left than half the blend into
  // running; a done action is cleaned up.
  bool IsActionAnimDone();
  // The quarter in which a point lies from the facing: 0 ahead, 1 left, 2
  // behind, 3 right (directional clip tables go 1200, 0900, 0600, 0300).
  int ClockQuadrant(const tzVector3& v3Point) const;
  // The free ball touches the ball joint's sphere of that radius in this
  // step (at either end, or sweeping between).
  bool IsBallAtBallJoint(f32 fRadius) const;
  bool IsBallAtBallJoint() const { return IsBallAtBallJoint(g_fTrapBallCollisionRadius); }
  // The meter restarts active with nothing counted, then rates a first-time
  // shot.
  void RestartShotMeter();

  // ---- passing (fielderpass.cpp)

  // A pass to the teammate (a field player): the ball leaves the foot when
  // the clip passes g_fPassReleaseTime; a volley closer than the match's
  // volley minimum goes along the ground; bNoLead forbids leading the
  // receiver.
  void InitActionPass(cPlayer* pTarget, bool bVolley, bool bNoLead);
  void ActionPass(float dt);
  // Whether a pass from this fielder to the target would be perfect.
  bool DoCalcCanDoPerfectPass(cFielder* pTarget);
  // A volleyed ball played on at once to the target, along the ground.
  void InitActionOneTouchPassFromVolley(cPlayer* pTarget);
  // The receiver takes the ball when it reaches the ball joint.
  void ActionReceivePass(float dt);

  // ---- power-ups (interim, fielderinterim.cpp, W3-08)

  // Takes up a power-up of the kind with that many items: a thrown kind
  // (0 to 5) aims at the target given, else at FindPowerupTarget's, and is
  // thrown in the next update; the mushroom and the star take effect for
  // their time; the chained biter falls onto the target.
  void SetPowerup(ePowerUpType eType, int nCount, cFielder* pTarget);
  // Throws the thrown kind held: the target chosen again, then the items.
  void ThrowPowerup();
  // Takes up the team's current power-up (queue slot 0; a filled slot 1 moves
  // up into an empty slot 0 first) with the target given (none: one is
  // chosen), and it leaves the queue.  False, with nothing used, when the team
  // holds none, under the star, and for the mushroom or the star while the
  // player lies on the ground.
  bool UseTeamPowerup(cFielder* pTarget = nullptr);
  // An item's hits; true when the hit took (not under the star, not
  // invincible): a shell or banana knocks the player down, a freeze holds it
  // frozen for the freeze time.
  bool CollideWithShellCallback(ePowerupSize eSize, const tzVector3& v3CollisionLocation,
                                const tzVector3& v3CollisionVelocity);
  bool CollideWithFreezeCallback();
  bool CollideWithBananaCallback(const tzVector3& v3CollisionLocation);
  // A bomb's blast from the location, its radius as a share of the match's
  // explosion radius (interim, W3-07: the player goes down at once).
  void SetBombImpactTime(const tzVector3& v3CollisionLocation, f32 fBombRadius);
  // The pending blast reaches the player (interim, W3-08: nothing).
  void CollideWithBlastikCallback(const tzVector3& v3Location, f32 fRadius);
  // The chained biter bites, the boss runs into the player, a side-line
  // object's fragment strikes it: a pass flying to the player ends, the boss
  // makes a carrier let go of the ball, and the player goes down (a fragment
  // not while it is down or invincible).
  void CollideWithChainCallback(Grindel* pChain);
  void CollideWithGorathCallback(Gorath* pGorath);
  void CollideWithSidelineFragmentCallback(const tzVector3& v3CollisionLocation, const tzVector3& v3CollisionVelocity);
  // Ends a running mushroom or star effect (interim: nothing).
  void CleanupPowerupEffects() {}
  // Raises the award event (47) with the worth of the reason: a random draw
  // in its tuning range, the power shot's minimum.
  void DoAwardPowerupStuff(eAwardPowerupType eType, f32 fValue);
  void DoPenaltyCardBooking(cFielder* pVictim, ePenaltyType eType);
  void TestCollisionForInvicibility(cFielder* pOther);

  // ---- reactions (interim, fielderinterim.cpp, W3-07: each enters its
  // reaction action on a fall clip, over when the clip is nearly over)

  void InitActionHitReact(cPlayer* pHitter, u16 aHitDirection, bool bDoFrameLock);
  void InitActionSlideAttackReact(cPlayer* pAttacker, bool bFromFront);

  // ---- actions and desires of later work (interim, fielderinterim.cpp)

  // Turbo with the ball (W3-06: the fielder stays in ACTION_RUNNING_WB).
  void InitActionRunningWBTurbo();
  // The charged shot is struck (W3-04: a carrier shoots at once at a random
  // point of the other goal's mouth).
  void InitActionShot(bool bFromUser);
  // The carrier loses the ball forward, knocked at the velocity (W3-04:
  // noted).
  void ShootBallDueToContact(const tzVector3& v3Velocity);
  // A new desire with its confidence, its duration in seconds and its two
  // options (W3-03: noted; a run to a place, option 1 the place, is honoured:
  // the player runs there until the duration runs out or it is within
  // FIELDER_RUN_TO_LOCATION_DONE_DISTANCE of it).
  void InitDesire(eFielderDesireState eDesire, f32 fConfidence, f32 fDuration, FuzzyVariant vOpt1 = fvNotSet,
                  FuzzyVariant vOpt2 = fvNotSet);
  // The desire to start after the present one (it replaces what was queued;
  // W3-03: it starts with confidence 0.5 in the first update in which the
  // present desire is none or has run out and the player is free to act).
  void QueueDesire(eFielderDesireState eDesire, f32 fDuration, FuzzyVariant vOpt1, FuzzyVariant vOpt2);
  // The reception clip for a pass met at v3Aim with that facing (W3-06: the
  // clip of the pass's kind, idle or lead, ground or volley, the contact at
  // mid-length; none when the class has no such clip).
  const LooseBallContactAnimInfo* GetReceivePassBallContactAnimInfo(cBall* pBall, const tzVector3& v3Aim, u16 aFacing,
                                                                    bool bLead, bool bVolley);
  // The receiver starts receiving (W3-06): the ball's pass target becomes
  // this player, with the meeting point (the aim, or this player's position)
  // and the reception time.
  void InitDesireReceivePassFromRun(const LooseBallContactAnimInfo* pInfo, const tzVector3& v3Lead, bool bVolley,
                                    const tzVector3& v3Aim);
  void InitDesireReceivePassFromIdle(const LooseBallContactAnimInfo* pInfo, u16 aFacing, bool bVolley);
  // Able to take a pass: neither frozen nor fallen down (W4-14).
  bool CanReceivePass() const;
  // Wants the pass ahead of it: while running (W4-14).
  bool ShouldILeadPass() const;

  // ---- the debug display (interim, W3-14: nothing)

  int GetDebugValue() override;
  void ReplayDebugDraw(int nIndex, const DrawableCharacter& drawable) override;

  // What the interim's stand-ins were last given, and how often.
  struct {
    s32 nShots = 0;
    bool bShotFromUser = false;
    cPlayer* pHitter = nullptr;
    u16 aHitDirection = 0;
    cPlayer* pSlideAttacker = nullptr;
    s32 nBallKnocks = 0;
    tzVector3 v3BallKnockVelocity = {};
    eAwardPowerupType eAward = AWARD_POWERUP_POWER_SHOT;
    s32 nAwards = 0;
    cFielder* pBookedVictim = nullptr;
    ePenaltyType ePenalty = PEN_TYPE_HIT_WITH_BALL;
    s32 nBookings = 0;
    cFielder* pInvincibilityTest = nullptr;
    s32 nReceives = 0;
    const LooseBallContactAnimInfo* pReceiveInfo = nullptr;
    tzVector3 v3ReceiveLead = {};
    tzVector3 v3ReceiveAim = {};
    u16 aReceiveFacing = 0;
    bool bReceiveVolley = false;
    // The thrown kind held until the throw moment, and its count.
    ePowerUpType eHeldPowerup = POWER_UP_NONE;
    s32 nHeldPowerupCount = 0;
    s32 nThrows = 0;
    s32 nItemHits = 0;
    // The shots at the mouth struck, and where the last one was aimed.
    s32 nShotsAtNet = 0;
    tzVector3 v3ShotTarget = {};
    // The biter's, the boss's and the fragments' hits taken, with the last
    // biter and boss, and the last fragment's place and velocity.
    s32 nChainHits = 0;
    Grindel* pLastChain = nullptr;
    s32 nGorathHits = 0;
    Gorath* pLastGorath = nullptr;
    s32 nFragmentHits = 0;
    tzVector3 v3FragmentLocation = {};
    tzVector3 v3FragmentVelocity = {};
    // The turbo runs with the ball asked for.
    s32 nTurboWBRequests = 0;
  } m_Interim;
  // The reception row last answered.
  LooseBallContactAnimInfo m_ReceiveContactInfo;

  // ---- fields, in declaration order

  // Set at the end of Update, cleared by PreUpdate: whether this fielder has
  // already moved in the current step.
  u8 m_bHasBeenUpdated = false;
  eFielderActionState m_eActionState = ACTION_NEED_ACTION;
  f32 m_fShootToScoreActiveTime = 0.0f;
  // Time left frozen by a freeze shell; running means frozen.
  Timer m_tFrozenTimer;
  ActionDekeVars mActionDekeVars;
  ActionElectrocutionVars mActionElectrocutionVars;
  ActionHitReactActionVars mActionHitReactActionVars;
  ActionShotVars mActionShotVars;
  ActionLooseBallPassVars mActionLooseBallPassVars;
  ActionLooseBallShotVars mActionLooseBallShotVars;
  ActionOneTimerVars mActionOneTimerVars;
  ActionPassingVars mActionPassingVars;
  ActionRunningVars mActionRunningVars;
  ActionRunningWBVars mActionRunningWBVars;
  ActionSlideAttackVars mActionSlideAttackVars;
  ActionShootToScoreVars mActionShootToScoreVars;
  eFielderDesireState m_eFielderDesireState = FIELDERDESIRE_NEED_DESIRE;
  eFielderDesireState m_ePrevFielderDesireState = FIELDERDESIRE_NEED_DESIRE;
  s32 m_eDesireSubState = 0;
  // Time left of the current desire.
  Timer m_tDesireDuration;
  f32 m_fDesireConfidence = 0.0f;
  sDesireParams m_sQueuedDesireParams;
  DesireCommonVars m_DesireCommonVars;
  DesireGetOpenVars m_DesireGetOpenVars;
  DesireOneTimerVars m_DesireOneTimerVars;
  DesireReceivePassSharedVars m_DesireReceivePassSharedVars;
  DesireSlideAttackVars m_DesireSlideAttackVars;
  DesireWindupForShotVars m_DesireWindupForShotVars;
  // Time until this fielder plays the kick-off pass.
  Timer mtKickOffWaitTimer;
  // Time left of a mushroom or star effect.
  Timer m_tPowerupEffectTime;
  ePowerUpType m_ePowerup = POWER_UP_NONE;
  s32 mnNumPowerups = 0;
  cFielder* m_pPowerupTarget = nullptr;
  s32 m_nPowerupAnimID = -1;
  // Time until a pending blast reaches this fielder, its centre and radius.
  Timer mtBombImpactTime;
  tzVector3 mv3BombImpactLocation = {};
  f32 mfBombImpactRadius = 0.0f;
  ePenaltyCardStatus m_ePenaltyCardStatus = PENALTY_CARD_NONE;
  cFielder* m_pMark = nullptr;
  cFielder* m_pMarker = nullptr;
  eRole m_eRole = ROLE_STRIKER;
  // Owned.
  AIPlay* m_pCurrentPlay = nullptr;
  // The steering target and the distance to it (not yet computed in this
  // step: FIELDER_DISTANCE_NOT_COMPUTED); the accumulated target and its
  // weight, zeroed every step.
  tzVector3 m_v3DesiredPosition = {};
  f32 m_fDistanceToDesiredPosition = FIELDER_DISTANCE_NOT_COMPUTED;
  tzVector3 m_v3AccumDesiredPos = {};
  f32 m_fAccumDesiredPosWeight = 0.0f;
  // Owned.
  AvoidController* m_pAvoidance = nullptr;
  ShotMeter* m_pShotMeter = nullptr;
  eShootToScoreResult meS2SResult = S2S_SAVED;
  // This fielder takes the coming kick-off.
  u8 mbCanKickoff = false;
  // A power-up item already hit this fielder in this step.
  u8 mbWasHitByPowerupThisFrame = false;
  u8 mbCaptShootToScoreEffectOn = false;
  // The keys presented to the match's thought budget.
  u32 mThoughtHashCalcDesire = 0;
  u32 mThoughtHashInitRunToNet = 0;
  u32 mThoughtHashInitGetOpen = 0;
  u32 mThoughtHashInitWindupPass = 0;
  u32 mThoughtHashInitCutAndBreak = 0;

  // Interim (W3-08): invincible.
  bool m_bInvincible = false;

private:
  // ---- construction

  // The play, the meter and the avoidance, made by both constructors.
  void MakeOwnedObjects();
  // The five thought keys for side x 5 + ID.
  void MakeThoughtHashes(int nSide);

  // ---- the dispatch's own branches

  // The hit reactions' rumble as the clip passes its key; the idle turn's end.
  void ActionHitReact(float dt);
  void ActionSTSHitReact(float dt);
  void ActionIdleTurn(float dt);
  // Running without the ball, then taking a ball it can pick up.
  void ActionRunning(float dt);
  // Running with the ball, over when the ball is lost.
  void ActionRunningWB(float dt);
  // The dev program's report of a state outside the table (none in release).
  void ReportUnknownState() const;

  // ---- the desire machine, the play scripts and the actions of later work
  // (interim, fielderinterim.cpp, each marked with what replaces it)

  void CalculateNewDesire();
  void UpdateDesireState(float dt);
  void UpdateController(float dt);
  void DoHandleActiveShotMeter();
  void ActionDeke(float dt);
  void ActionElectrocution(float dt);
  void ActionLooseBallPass(float dt);
  void ActionLooseBallShot(float dt);
  void ActionOneTimer(float dt);
  void ActionRunningWBTurbo(float dt);
  void ActionRunningWBTurboTurn(float dt);
  void ActionShot(float dt);
  void ActionShootToScore(float dt);
  void ActionSlideAttack(float dt);

  // ---- the interim play (fielderinterim.cpp)

  // In match play (gameplay or overtime).
  static bool InPlay();
  // Passes the kick-off (to none: only the kick-off is over), raises the
  // kick-off's event and ends the wait.
  void TakeKickOff(cPlayer* pTarget);
  // A pad's steering: the stick, the shoot and pass controls.
  void UpdateInterimPad(float dt);
  // The AI of the interim play.
  void UpdateInterimAI(float dt);
  // Starts a queued desire when it may, and runs to the place of a desire
  // to run there; true when that took the update.
  bool UpdateRunToLocation(float dt);
  // The carrier's shot at a random point of the other goal's mouth.
  void ShootAtNet();
  // Enters a reaction on a fall clip, its motion the clip's.
  void InterimKnockDown(eFielderActionState eReaction, int nAnim);
  // Runs toward the facing at the speed (0 stands, turning to it): the
  // running action's clips follow.
  void RunAlong(u16 aFacing, f32 fSpeed);
  // Steers to the place (formation places and runs to a place), facing the
  // ball when slow; the fielder is in position within
  // FIELDER_ARRIVAL_DISTANCE.
  void RunTo(float dt, const tzVector3& v3Target);
  // The facing toward the point (the present facing when on it).
  u16 FacingToward(const tzVector3& v3Target) const;
};
