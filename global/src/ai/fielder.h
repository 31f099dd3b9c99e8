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
// fielderdesire.cpp holds the desire machine (starting, queuing, switching,
// updating and choosing desires under the match's thought budget) and the
// desires that live inside it; fieldercontrol.cpp the pad tests, the
// controller step, the AI's first-time choices and the wave;
// fieldershooting.cpp the shots, the one-timers, the free ball's strikes, the
// clearance and the ball knocked off its carrier; fielderattack.cpp the
// attacking desires, fielderposition.cpp the positional and defensive ones;
// fieldertackle.cpp the slide tackle, the hit, the deke, the idle turn and
// the electrocution, fielderreact.cpp the reactions to being knocked over,
// fieldercollision.cpp the contacts that knock the player over and the fouls,
// fielderpowerup.cpp the power-ups' use, invincibility and the awards,
// fieldersts.cpp the super shot and the pad's shot meter.
#pragma once

#include <cstdint>

#include "engine/global/src/clock/timer.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"
#include "global/src/ai/filteredrandom.h"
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
  // Not set (fvNotSet's value, built without reading it: the decision
  // entities' table holds these before every other file's globals exist).
  FuzzyVariant opt1;
  FuzzyVariant opt2;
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

// Every desire's record for the whole run: the running low (from 1) and high
// (from 0) marks of the confidences it was set with, and its own
// streak-avoiding draws (the scripts' choice among queued desire actions,
// the run to the net).
class CommonDesireData {
public:
  explicit CommonDesireData(eFielderDesireState desireType);
  CommonDesireData(const CommonDesireData& other) = default;
  CommonDesireData& operator=(const CommonDesireData& other) = default;
  ~CommonDesireData() = default;

  eFielderDesireState m_DesireType;
  tzVector2 m_ConfidenceExtrema;
  FilteredRandomReal m_RandomGenerator;
  FilteredRandomChance m_RandomChanceGen;
};

// One record per desire, by desire value.
extern CommonDesireData g_vDesireCommonData[NUM_FIELDER_DESIRES];

// The desire's name in the tweaker and the debug views; "Unknown" outside 0
// to 28.
const char* GetDesireName(s32 desire);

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

// Tackles, hits, dekes, the idle turn and the electrocution.  Nearer the
// ball than this plus the capsule radius a slide keeps its running
// direction; the slider's foot reaches the ball within the joint radius; the
// slide trail starts at its key; the second stick's dead zone is aipad.h's.
extern f32 gfSlideAttackTooCloseToBall;         // 0.1
extern f32 g_fAttackFootToLooseBallRadius;      // 0.05
extern f32 gfFrameToStartTrail;                 // 2
// The deke's playback speed, the clip time until which a beaten tackle or
// hit is looked for, the distance within which the attacker counts, the
// computer's turbo-move draw and the boost's seconds.
extern f32 gfDekeSpeedScaling;                  // 1.5
extern f32 gfCheckForSuccessfulDekeTime;        // 0.75
extern f32 gfDistForSuccess;                    // 2.5
extern f32 gfDekeSecretTurboMoveAIChance;       // 0.2
extern f32 gfDekeSpeedTime;                     // 0.5
// The small idle turn's direction seek and falloff.
extern f32 g_fIdleTurnDirectionSeekSpeed;       // 65000
extern f32 g_fIdleTurnDirectionSeekFalloff;     // 0
// Seconds of shaking against the electric wall.
extern f32 gElectrocutionTime;                  // 1.0

// Reactions.  Farther than this beyond a blast's radius only its edge knocks
// the fielder; the shock wave's speed.
extern f32 gfDistToUseHitReact;                 // 1.0
extern f32 gfShockWaveSpeed;                    // 25

// One row of the hit reactions: the clip, and the turn added to the blow's
// direction to give the new facing.
struct HitReactInfo {
  s32 nAnimID;
  u16 aFacingHitterDelta;
};
// By quarter of the blow's origin: ahead, left, behind, right.
extern const HitReactInfo g_HitReactInfo[4];

// A deke beats an opponent field player near enough who slides or is in the
// middle of a hit.
bool CheckForSuccessfulDeke(cFielder* pDekeer);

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

// The desire machine.  The age below which a desire keeps to itself; the
// width of the random spread put on every duration; the default durations
// (a desire started without one takes its own); the receiving desires' time.
extern f32 g_fDesireMinAge;                     // 0.5
extern f32 g_fDesireDurationRandomRange;        // 0.6
extern f32 g_fDesireDefaultTime;                // 1.0
extern f32 g_fDesireAttackTime;                 // 1.0
extern f32 g_fDesireRunToNetTime;               // 1.0
extern f32 g_fCutAndBreakTime;                  // 3.0
extern f32 g_fDesireWaitTime;                   // 0.5
extern f32 g_fDesireFallThroughTime;            // 99999
extern f32 g_fDesireReceiveDuration;            // 3.0
// User control: the turbo control's pressure above which the user runs at
// turbo speed; at a kick-off the stick caps the taker's wait at the first
// time and starts its run below the second.
extern f32 g_fTurboButtonPressure;              // 0.2
// Receiving and the turbo with the ball.
extern f32 g_fTrapBallNecessaryDotProduct;      // 0.98
extern f32 g_fNoInputStartWindow;               // 0.1
extern f32 g_fNoInputEndWindow;                 // 0.975
extern u16 g_aAngleToleranceToEnterTurboTurn;   // 8192
extern const LooseBallContactAnimInfo gIdleGroundContactAnims[1];
extern const LooseBallContactAnimInfo gIdleVolleyContactAnims[1];
extern const LooseBallContactAnimInfo gLeadGroundContactAnims[4];
extern const LooseBallContactAnimInfo gLeadVolleyContactAnims[3];
extern f32 gfKickoffTimeToAllowPassShotDirection;  // 0.15
extern f32 gfKickoffTimeToStartRunning;         // 0.05
// The AI's first-time touches: the least confidences of a one-touch shot and
// pass, of a slide, shot and pass at a free ball, the confidence a hit at a
// free ball must exceed, and the no-pickup time after a loose-ball pass.
extern f32 g_fOneTouchShotActionThreshold;      // 0.5
extern f32 g_fOneTouchPassActionThreshold;      // 0.6
extern f32 g_fSlideAttackThreshold;             // 0.5
extern f32 g_fLooseBallShootThreshold;          // 0.5
extern f32 g_fLooseBallPassThreshold;           // 0.5
extern f32 g_fLooseBallHitThreshold;            // 0.3
extern f32 gfNoPickUpTimerAmount;               // 3.0

// Shots.  The distances between which a shot's speed runs from its minimum
// to its maximum; a one-timer's share of a shot's spin; the lowest aim of a
// chip as a share of the usable goal height; the kick clips' release frame;
// how long the shooter lets the ball through; a possession shorter than the
// first gives a shot the one-timer trail, shorter than the second makes it
// count as a one-timer; the ground and upward speeds of a ball knocked off
// its carrier.
extern f32 g_fMinShotDist;                      // 3
extern f32 g_fMaxShotDist;                      // 18
extern f32 gfOneTimerSpinDampen;                // 0.4
extern f32 gfChipShotMinHeightPercentage;       // 0.9
extern f32 gfShotReleaseFrame;                  // 1.825
extern f32 g_fShooterNoPickupTime;              // 0.2
extern f32 g_fFakeOneTimerPossession;           // 0.1
extern f32 g_fFakeBallOneTimerPossession;       // 0.1
extern f32 gfReleaseBallSpeed;                  // 2.0
extern f32 gfReleaseBallSpeedZ;                 // 0.5
// First-time strikes: the clearance's no-pickup time, the reach at a free
// ball in front and behind, and the squared distance of the goal mouth
// within which no nearer opponent stops a loose-ball shot.
extern f32 g_fClearBallNoPickupTime;            // 0.2
extern f32 g_fLooseBallPassShootRadiusFront;    // 2.5
extern f32 g_fLooseBallPassShootRadiusBehind;   // 1.25
extern f32 gfNearNetRadiusSquared;              // 25

// The one-timers' contact clips, four rows each (1200, 0300, 0600, 0900).
extern const LooseBallContactAnimInfo gOneTimerIdleGroundContactAnims[4];
extern const LooseBallContactAnimInfo gOneTimerIdleVolleyContactAnims[4];
extern const LooseBallContactAnimInfo gOneTimerLeadGroundContactAnims[4];
extern const LooseBallContactAnimInfo gOneTimerLeadVolleyContactAnims[4];

// The row of a one-timer table whose range holds the angle from the facing:
// the last one that does (a boundary angle takes the later row).
const LooseBallContactAnimInfo* OneTimerContactRow(const LooseBallContactAnimInfo* rows, u16 angle);

// The attacking desires.  Search radii and the cut-and-break grid (the
// space searches' g_iSSearchRadiusResolution and g_iSSearchAngleResolution);
// run to the net: the steering distance ahead, the least cosine of the
// running direction for a turbo decision, the open path tested and the
// turbo confidence, and when the run ends (near its point or the goalkeeper,
// under pressure or attack); the wind-up shot's tolerance, release and
// super-shot thresholds; the wind-up pass's longest wind-up, release
// threshold and search radius; the computer's super-shot timing error; the
// least cosine of a one-timer's ball course.
extern f32 g_fGetOpenSearchRadius;              // 4
extern f32 g_fRunToNetSearchRadius;             // 4
extern f32 g_fRunToNetRunDistance;              // 4
extern f32 g_fRunToNetFacingDirectionThreshold; // 0.9
extern f32 g_fRunToNetOpenPathDistanceForTurbo; // 8
extern f32 g_fRunToNetTurboThreshold;           // 0.7
extern f32 g_fRunToNetAbortMinDistanceThreshold;   // 1.5
extern f32 g_fRunToNetAbortNearToGoalieThreshold;  // 0.5
extern f32 g_fRunToNetAbortPressuredThreshold;     // 0.8
extern f32 g_fRunToNetAbortAttackedThreshold;      // 0.8
extern f32 g_fWindupShotShotMeterTolerance;     // 0.2
extern f32 g_fWindupShotShootThreshold;         // 0.7
extern f32 g_fWindupShotS2SThreshold;           // 0.8
extern f32 g_fWindupShotS2SNearToGoalieThreshold;  // 0.65
extern f32 g_fWindupPassMaxTime;                // 2
extern f32 g_fWindupPassThreshold;              // 0.6
extern f32 g_fWindupOpenLaneSearchRadius;       // 4
extern f32 g_fShootToScoreMaxError;             // 0.3
extern f32 g_fOneTimerNecessaryDotProduct;      // 0.98
// Developer switches (off): the searches of cut and break, run to the net,
// the wind-ups and get open record themselves.
extern bool g_bDebugCutAndBreakSpaceSearch;
extern bool g_bDebugRunToNetSpaceSearch;
extern bool g_bDebugWindupSpaceSearch;
extern bool g_bDebugGetOpenSpaceSearch;

// The positional and defensive desires.  Get open's share of the searched
// spot; the run up and down the field's pitch-x range and run lengths at its
// ends; support's look-ahead and share of the support point; marking's
// look-ahead, the carrier's standing time before a tackle, the steer's
// radius factors and the ranges by marking skill (carrier weight, mark
// against formation weight, the guard line's turn to the carrier, the
// distance toward the own net); the slide attack's look-ahead; the
// intercept's rethink time and moving-target distance; the post-whistle
// delay; the user's loose-ball nudge's reach and largest turn; the ball
// height above which a tackle aims at the pass's end.
extern f32 g_fGetOpenFormationBalance;          // 0.95
extern tzVector2 g_vUpFieldRange;               // (0.5, 3.5)
extern tzVector2 g_vUpFieldMaxDistance;         // (4, 1)
extern f32 g_fSupportBallPredictAheadTime;      // 0.2
extern f32 g_fSupportBallFormationBalance;      // 0.7
extern f32 g_fMarkPredictAheadTime;             // 0.2
extern f32 g_fMarkAttackInactivityTime;         // 2.5
extern f32 g_fMarkInOutCoeff;                   // 0.75
extern tzVector2 g_vMarkBallOwner;              // (0, 0.5)
extern tzVector2 g_vMarkFormationBalance;       // (0.8, 1)
extern tzVector2 g_vMarkingNetPassBalance;      // (0, 0)
extern tzVector2 g_vMarkDistance;               // (5, 2.5)
extern f32 g_fAttackPredictAheadTime;           // 0.25
extern f32 g_fLooseBallActionRethinkTime;       // 0.4
extern f32 g_fBlockWaitForBallDistance;         // 1
extern f32 g_fPostWhistleDelayToFinishAction;   // 2
extern f32 g_fBallSeekMaxDist;                  // 2
extern s32 g_aBallSeekMaxDelta;                 // 0x3000 (67.5 degrees)
extern f32 gfDoNotAttackLooseBallHeight;        // 0.5

// Support's table rows {ball x, ball y, support x, support y} in pitch
// coordinates, defensive and offensive.
constexpr int SUPPORT_BALL_LOCATIONS = 6;
extern const tzVector4 g_vSupportBallDefensiveAILocations[SUPPORT_BALL_LOCATIONS];
extern const tzVector4 g_vSupportBallOffensiveAILocations[SUPPORT_BALL_LOCATIONS];
// A side's pitch coordinates of a world point (x 0 at its own end to 4 at
// the other, y -1 to 1 across, both clamped), and back (height 0).
tzVector3 PitchFromWorld(const tzVector3& v3World, int nSide);
tzVector3 WorldFromPitch(const tzVector3& v3Pitch, int nSide);
// Support's point for a ball at p (pitch coordinates): the two nearest rows'
// offsets blended, the nearer weighing more.
tzVector3 SupportBallPoint(const tzVector3& p, bool bDefensive);
// A duration with the desire machine's shared random spread.
f32 DesireDurationWithSpread(f32 fSeconds);

// The shot developer switches (all off; constants in the release program):
// the developer's shot and its mode (0 at the goal, 1 by pad 0's stick),
// speed, height share of the goal and offsets; every shot saved, none saved;
// every shot aimed at the middle.
#if TZ_RELEASE
constexpr bool gbDebugShooting = false;
constexpr s32 sDebugShootingMode = 0;
constexpr f32 sfDebugShotVelocity = 30.0f;
constexpr f32 sfDebugShotHeight = 0.6f;
constexpr f32 sfDebugShotXOffset = 0.0f;
constexpr f32 sfDebugShotYOffset = 0.0f;
constexpr bool g_bSaveEverything = false;
constexpr bool g_bSaveNothing = false;
constexpr bool g_bShootMiddle = false;
#else
extern bool gbDebugShooting;
extern s32 sDebugShootingMode;
extern f32 sfDebugShotVelocity;
extern f32 sfDebugShotHeight;
extern f32 sfDebugShotXOffset;
extern f32 sfDebugShotYOffset;
extern bool g_bSaveEverything;
extern bool g_bSaveNothing;
extern bool g_bShootMiddle;
#endif

// Developer switches (all off): skip the thought budget when a desire starts
// or when the next one is chosen; stop the plays for both sides, the home or
// the away side; force a desire on a side's field player (0: none).
extern bool g_bInitDesireDisableThoughtChecking;
extern bool g_bCalcDesireCheckThoughtDisabled;
extern bool gbNoHomeAIPlay;
extern bool gbNoAwayAIPlay;
extern s32 geDesireOverride[2][4];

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

// A run to a place a desire gives ends within this distance.
constexpr f32 FIELDER_RUN_TO_LOCATION_DONE_DISTANCE = 1.0f;

// Where the queued power-ups' toggle sound goes (the world sound of that
// value with its volume, delay, tracking and panning); null: the world's
// sounds.
using PowerupToggleSoundSink = void (*)(u32 nSound, f32 fVolume, f32 fDelay, bool bTrack, f32 fPan);
extern PowerupToggleSoundSink g_pPowerupToggleSoundSink;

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
  // The scripts' queries: a one-timer in its first stage; receiving a volley
  // pass (in a reception, or preparing the one-timer it turned into); a
  // power-up clip playing.
  bool IsPreparingForOneTimer() const { return m_eFielderDesireState == FIELDERDESIRE_ONETIMER && m_eDesireSubState == 0; }
  bool IsReceivingVolleyPass() const {
    const bool receiving = m_eFielderDesireState == FIELDERDESIRE_RECEIVE_PASS_FROM_IDLE ||
                           m_eFielderDesireState == FIELDERDESIRE_RECEIVE_PASS_FROM_RUN || IsPreparingForOneTimer();
    return receiving && m_DesireReceivePassSharedVars.bVolleyPassReceive != 0;
  }
  bool IsPlayingPowerupAnim() const { return m_nPowerupAnimID >= 0; }
  // Feet and head all above 1.0 in the current pose.
  bool IsCharacterInAir() const;
  // Not while frozen; else the player's rules.
  bool CanPickupBall(cBall* pBall) override;
  // The carried ball has run ahead of the carrier (interim until the release field player comes: never).
  bool IsBallAwayFromCarrier() const { return false; }
  // Under the star, or in the protected part of a super shot.
  bool IsInvincible() const;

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

  // ---- shots (fieldershooting.cpp)

  // The charged shot: the kick clip that fits the wind-up (the super kick
  // for a perfect charge), the fielder turning to the goal it attacks; the
  // ball leaves at the release frame.
  void InitActionShot(bool bIsChipShot);
  // Releases the ball as a shot from the current action (the shot, a
  // first-time strike or the super shot): goal type, scorer and assister,
  // the power-up award, the spin, the launch and event GE_SHOT.
  void DoRegularShooting();
  // The aim point on the attacked goal and the shot speed; bLow keeps the
  // shot low (the super shot).
  void DoFindBestShotTarget(tzVector3& v3Target, f32& fSpeed, bool bLow);
  // The shot's launch velocity and final aim point (with the meter's error),
  // and the opposing keeper's instructions: which saves it may make and
  // whether it is to let the shot in.
  void CalcRegularShot(tzVector3& v3Velocity, tzVector3& v3Target);
  // The chance, in percent, that the keeper lets in a shot of that score
  // value: the shooter's side's skill curve (the keeper does not change it).
  f32 GetShotProbability(f32 fScoreValue, Goalie* pKeeper);
  // The developer's shot in place of DoRegularShooting.
  void DoDebugShooting();
  // The carrier was knocked off the ball: it rolls out along the push and
  // the carrier's own motion (ahead of a standing carrier); a super shot's
  // ball stops.
  void ShootBallDueToContact(const tzVector3& v3Push);

  // ---- first-time strikes (fieldershooting.cpp)

  // A one-timer with the clip, the root's place at the contact and the
  // contact's clip time (0 to 1); a perfect pass goes into slow motion.
  void InitActionOneTimer(int nAnim, const tzVector3& v3ContactPosition, f32 fContactTime, bool bIsChipShot);
  // A volleyed ball shot at once.
  void InitActionLateOneTimerFromVolley();
  // A first-time shot of a free ball.
  void InitActionLooseBallShot(bool bIsChipShot);
  // The clip, facing, contact point and playback speed of a strike at the
  // free ball toward the target.
  void DoCommonInitActionLooseBall(const tzVector3& v3Target);
  // Kicks the ball away upfield (a strike in the fielder's own half).
  void DoClearBall();
  // Whether a first-time pass or shot of the free ball may start.
  bool CanLooseBallPass();
  bool CanLooseBallShoot();

  // ---- power-ups (fielderpowerup.cpp)

  // Makes the power-up the fielder's (a running star or mushroom ends first):
  // the thrown kinds and the grindel get the target given or FindPowerupTarget's,
  // and the throw clip by the target's quadrant plays on the power-up layer.
  void SetPowerup(ePowerUpType eNewPowerup, int nNumOfPowerups, cFielder* pTarget);
  // The throw clip's release: the star or mushroom takes effect, the thrown
  // kinds' items are made and thrown at a target chosen again, the grindel
  // falls onto the target chosen at the take.
  void ThrowPowerup();
  // Takes up the team's current power-up (queue slot 0; a filled slot 1 moves
  // up into an empty slot 0 first) with the target given (none: one is
  // chosen), and it leaves the queue.  False, with nothing used, when the team
  // holds none, under the star, and for the mushroom or the star while the
  // player lies on the ground.
  bool UseTeamPowerup(cFielder* pTarget = nullptr);
  // Ends a running mushroom or star effect at once (replays and cut-scenes).
  void CleanUpPowerupEffect();
  // A clip's speed boost, unless the shot meter charges.
  void DoSpeedBoost();
  // An invincible player that touches an ordinary opponent knocks him down.
  void TestCollisionForInvicibility(cFielder* pOpponent);
  // Raises the award event (47) with the worth of the reason: a random draw
  // in its tuning range; a power shot's by its wind-up time.
  void DoAwardPowerupStuff(eAwardPowerupType eType, f32 fAmountOfAward);

  // ---- contacts (fieldercollision.cpp)

  // Another player's shove or slide tackle (the foul booked, the ball won).
  void CollideWithCharacterCallback(CollisionPlayerPlayerData* pData) override;
  // Thrown into the wall beyond the goal mouth: the electric fence.
  void CollideWithWallCallback(const CollisionPlayerWallData* pData) override;
  // An item's hits; true when the hit took (not while down, after the
  // whistle or invincible; the freeze only refuses an invincible or frozen
  // player).
  bool CollideWithShellCallback(ePowerupSize eSize, const tzVector3& v3CollisionLocation,
                                const tzVector3& v3CollisionVelocity);
  bool CollideWithFreezeCallback();
  bool CollideWithBananaCallback(const tzVector3& v3CollisionLocation);
  // The pending blast reaches the player: dirt and the bomb reaction.
  void CollideWithBlastikCallback(const tzVector3& v3CollisionLocation, f32 fBombRadius);
  // The chained biter, the boss and a side-line object's fragment.
  void CollideWithChainCallback(Grindel* pChain);
  void CollideWithGorathCallback(Gorath* pGorath);
  void CollideWithSidelineFragmentCallback(const tzVector3& v3CollisionLocation, const tzVector3& v3CollisionVelocity);
  // The fouler's card advances and the foul event carries its worth.
  void DoPenaltyCardBooking(cFielder* pFoulee, ePenaltyType eType);

  // ---- tackles, hits, dekes, the idle turn and the electrocution (fieldertackle.cpp)

  // A slide tackle at the target (none: the ball) expected to be reached in
  // fTime seconds; a negative time lets DoFindBestSlideAttackTarget choose
  // the point and the time.
  void InitActionSlideAttack(cFielder* pTarget, f32 fTime);
  // The slide's speed: the turbo speed, more under the star or the mushroom.
  f32 GetSlideAttackSpeed() const;
  // A body check at the target (may be none), turned to meet him.
  void InitActionHit(cPlayer* pTarget);
  // A deke: PAD_DEKE lets the stick or the opponents choose the side,
  // PAD_DEKE_LEFT and PAD_DEKE_RIGHT force it.
  void InitActionDeke(ePadActions eDekeAction);
  // A turn on the spot to the facing: the idle clip's own turn within 45
  // degrees, else a turn clip made to end on the facing.
  void InitActionIdleTurn(u16 aFacing);
  // The electric wall at the contact point with its normal: the fielder
  // faces it, shakes, is thrown back and lands.
  void InitActionElectrocution(const tzVector3& v3Position, const tzVector3& v3Normal);

  // ---- reactions (fielderreact.cpp): each lasts exactly as long as its clip

  // A blow along the direction (the heading it travels); false, with only a
  // star or mushroom ended, when the fielder is already down.  A genuine hit
  // by a field player books his foul.
  bool InitActionHitReact(cPlayer* pHitter, u16 aHitDirection, bool bDoFrameLock);
  // A slide tackle by the slider (the flag is not used).
  void InitActionSlideAttackReact(cPlayer* pAttacker, bool bFromFront);
  // The fielder's own slide that failed.
  void InitActionSlideAttackFailReact();
  // A shell or an exploding side-line fragment at that position and velocity.
  void InitActionShellReact(const tzVector3& v3Position, const tzVector3& v3Velocity);
  // A banana (the position is not used).
  void InitActionBananaReact(const tzVector3& v3Position);
  // A blast from the location with its radius (a share of the match's
  // explosion radius): the full reaction inside the radius plus
  // gfDistToUseHitReact or when down, else the edge reaction.
  void InitActionBombReact(const tzVector3& v3Location, f32 fRadius);
  // The edge of a blast, or the boss's blow, from the location.
  void InitActionBombHitReact(const tzVector3& v3Location);
  // Schedules a blast's shock wave: it arrives after the distance over
  // gfShockWaveSpeed seconds.
  void SetBombImpactTime(const tzVector3& v3CollisionLocation, f32 fBombRadius);
  // Squashed along the push direction (the ball is knocked along it too).
  void InitActionSquishReact(const tzVector3& v3Direction);
  // Swatted by a goalkeeper defending a super shot (the keeper is not used).
  void InitActionSTSHitReact(cPlayer* pGoalie);
  // The idle pose after the whistle, still, at once.
  void InitActionPostWhistle() override;

  // ---- receiving a pass (fielderreceive.cpp) and the turbo with the ball (fielderturbo.cpp)

  // Starts (or continues into) the turbo run with the ball.
  void InitActionRunningWBTurbo();
  // The turbo turn toward the desired facing, a clip by its quadrant.
  void InitActionRunningWBTurboTurn();
  // A turbo clip on the AI layer over the turbo's short blend, the mirror
  // swapped when asked; turbo movement and acceleration.
  void StartTurboClip(int nAnim, bool bSwapMirror);
  // The reception row for a pass met at v3Aim with that facing: the table of
  // the pass's kind (idle or lead, ground or volley), the last row whose
  // heading range holds the heading from v3Aim to the ball; none when none does.
  const LooseBallContactAnimInfo* GetReceivePassBallContactAnimInfo(cBall* pBall, const tzVector3& v3Aim, u16 aFacing,
                                                                    bool bLead, bool bVolley);
  // The receptions: on the run with the lead velocity toward the point the
  // pass leads to, or turning on the spot to the facing (nothing changes
  // when the ball cannot be met within 5 s).
  void InitDesireReceivePassFromRun(const LooseBallContactAnimInfo* pInfo, const tzVector3& v3Lead, bool bVolley,
                                    const tzVector3& v3Aim);
  void InitDesireReceivePassFromIdle(const LooseBallContactAnimInfo* pInfo, u16 aFacing, bool bVolley);
  void DesireReceivePassFromIdle(float dt);
  void DesireReceivePassFromRun(float dt);
  void DesireReceivePass(float dt, bool bFromRun);
  // The reception clip starts, moved to the planned spot by the contact; a
  // positive rate sets its playback speed.
  void StartReceivePassClip(f32 fPlaybackRate);
  // Able to take a pass: neither frozen nor fallen down (until the release field player comes).
  bool CanReceivePass() const;
  // Wants the pass ahead of it: while running (until the release field player comes).
  bool ShouldILeadPass() const;

  // ---- the desire machine (fielderdesire.cpp)

  // Starts a desire with its confidence (0 to 1), its duration in seconds (0
  // or less: its default, every duration with the shared random spread) and
  // its options; the four costly starts ask the match for a thought first
  // and queue themselves when refused.  True when it started and differs
  // from the current one; false when refused, deferred or already current
  // (which renews its time and common record).  A start that fails leaves the
  // fielder running under FIELDERDESIRE_FINISH_ACTION.
  bool InitDesire(eFielderDesireState eDesire, f32 fConfidence, f32 fDuration, FuzzyVariant vOpt1 = fvNotSet,
                  FuzzyVariant vOpt2 = fvNotSet);
  // The desire the next choice starts (it replaces whatever was queued).
  void QueueDesire(eFielderDesireState eDesire, f32 fDuration, FuzzyVariant vOpt1, FuzzyVariant vOpt2);
  // Switches to the desire with the confidence, cleaning up after the one
  // left; false, with nothing else changed, when it is already current.
  bool SetDesire(eFielderDesireState eNewDesire, f32 fConfidence);
  // Runs the current desire for one update, then starts running when no
  // action is left.
  void UpdateDesireState(float fDeltaT);
  // Chooses and starts the next desire: an override, the switched-off
  // plays, the queue, the kick-off, the play under the thought budget, and
  // waiting when nothing came of those.
  void CalculateNewDesire();
  // The user-controlled desire: its start and its step.
  void InitDesireUserControlled();
  void DesireUserControlled(float fDeltaT);
  // Finishing an action: the pad's power-up controls, over once the action
  // has ended or is a run.
  void DesireFallThrough(float fDeltaT);
  // The team's two queued power-ups trade places, with the toggle sound when
  // one of them holds a power-up.
  void SwapTeamPowerups();

  // ---- human control and the AI's first touches (fieldercontrol.cpp)

  // The pad's presses while running without and with the ball.
  void TestButtonsRunning();
  void TestButtonsRunningWB(float fDeltaT);
  // Acts on the press remembered during a turbo move or a deke; true when it
  // started something.
  bool TestQueuedActions();
  // The switch control, and the shaking of an opponent's super-shot meter.
  void UpdateController(float fDeltaT);
  // A receiving fielder's choice of a one-touch shot or pass; true when it
  // set one.
  bool DoAIOneTouchActionSelection();
  // A fielder at a free ball: a first-time slide, shot, pass or hit; true
  // when it started one.
  bool DoAILooseBallActionSelection();
  // The open fielder may wave for the ball; true when it waved.
  bool ShouldIWave();
  // A first-time pass of a free ball to the receiver, lofted when bVolley.
  void InitActionLooseBallPass(cPlayer* pReceiver, bool bVolley);
  // Whether the aim trigger is held (false without a pad).
  bool IsAimHeld();

  // ---- the super shot (fieldersts.cpp)

  // Starts the super shot: clip, facing, meter, slow motion.
  void InitActionShootToScore();
  // Whether the shooter pressed in this update (the pad, or a computer's
  // targets on the meter).
  bool S2SShootWasPressed();
  // The outcome of the presses b1, b2 against the perfect times p1, p2 with
  // the green half-width g, into meS2SResult.
  void DoCalcShootToScoreResult(float p1, float p2, float b1, float b2, float g);
  // The super shot's flight, and the keeper's answer prepared on him.
  void CalcShootToScoreShot(tzVector3& v3Velocity, tzVector3& v3Target);
  // Undoes what the super shot set, whichever way it ends.
  void CleanActionShootToScore();

  // ---- the contact searches (fielderreceive.cpp)

  // The contact searches over the ball's predicted flight (fielderreceive.cpp):
  // where the root must be, when the clip must start, the ball's place and
  // time at the contact; false when no contact is found (or no row is given).
  bool DoLooseBallContactFromRun(tzVector3& rootPosition, float& startTime, tzVector3& ballPosition,
                                 float& arrivalTime, const LooseBallContactAnimInfo* info);
  bool DoLooseBallContactFromIdle(tzVector3& rootPosition, float& startTime, tzVector3& ballPosition,
                                  float& arrivalTime, unsigned short facing, const LooseBallContactAnimInfo* info);

  // ---- the attacking desires (fielderattack.cpp)

  // Inside a turbo run's knock-on, while the ball is ahead of the feet: no
  // pass, shot or wind-up may start.
  bool IsInBallAwayWindow() const;
  // Starts: false when the desire cannot start (and its queued entry, when
  // it is the one queued, is cleared).
  bool InitDesireCutAndBreak();
  bool InitDesireRunToNet();
  bool InitDesireWindupPass(cPlayer* pTarget, bool bHighPass);
  void InitDesireWindupShot();
  void InitDesireShoot(bool bShootToScore, bool bChipShot);
  void InitDesirePass(cPlayer* pTarget, bool bHighPass);
  // Uses the team's current power-up when it is that kind and no power-up
  // clip plays.
  void InitDesireUsePowerup(ePowerUpType ePowerup, cFielder* pTarget);
  // The one-timer on the run (at the future position and facing) and from
  // standing: false, starting nothing, when the ball cannot be met in time.
  bool InitDesireOneTimerFromRun(u16 aFutureFacingDirection, const tzVector3& v3FuturePosition,
                                 bool bVolleyPassReceive, bool bIsChipShot);
  bool InitDesireOneTimerFromIdle(bool bVolleyPass, bool bIsChipShot);
  void DesireCutAndBreak(float fDeltaT);
  void DesireRunToNet(float fDeltaT);
  void DesireWindupShot(float fDeltaT);
  void DesireWindupPass(float fDeltaT);
  void DesireShoot(float fDeltaT);
  void DesirePass(float fDeltaT);
  void DesireOneTimer(float fDeltaT);
  // The wind-up's meter starts, with its effect and its duration.
  void StartWindupShotMeter();

  // ---- the positional and defensive desires (fielderposition.cpp)

  bool InitDesireGetOpen();
  // Runs to the point (a carrier lets the ball go), at turbo when asked.
  void InitDesireRunToLocation(const tzVector3& v3DesiredLoc, bool bTurbo);
  void InitDesireSlideAttack(cFielder* pTarget);
  // Lets the ball go with the fielder's velocity and no spin or damage.
  void InitDesirePostWhistle();
  void DesireGetOpen(float fDeltaT);
  void DesireGetInPosition(float fDeltaT);
  void DesireSupportBall(float fDeltaT, bool bDefensive);
  void DesireRunUpField(float fDeltaT);
  void DesireRunDownField(float fDeltaT);
  void DesireProtectBall(float fDeltaT);
  void DesireMark(float fDeltaT);
  void DesireSlideAttack(float fDeltaT);
  void DesireInterceptBall(float fDeltaT);
  void DesirePostWhistle(float fDeltaT);
  // The user's fielder turns toward a free ball within reach (at most
  // g_aBallSeekMaxDelta off where it steers).
  void DoPositioningInterceptBall();
  // Where a slide tackle aims and at what velocity; the time to get there.
  f32 DoFindBestSlideAttackTarget(tzVector3& v3PositionOut, tzVector3& v3VelocityOut);

  // ---- the debug display (fielderdebug.cpp)

  int GetDebugValue() override;
  void ReplayDebugDraw(int nIndex, const DrawableCharacter& drawable) override;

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

  // ---- the desires that live in the machine (fielderdesire.cpp)

  void DesireDeke(float fDeltaT);
  void DesireHit(float fDeltaT);
  void DesireRunToLocation(float fDeltaT);
  void DesireWaitForThoughtCap(float fDeltaT);
  void DesireWait(float fDeltaT);
  // The per-update function of the current desire.
  void RunDesire(float fDeltaT);
  // The use-power-up control during user control and finishing an action.
  void UsePowerupFromPad();

  // ---- the shots' and first-time strikes' steps (fieldershooting.cpp)

  void ActionShot(float dt);
  void ActionOneTimer(float dt);
  void ActionLooseBallShot(float dt);
  void ActionLooseBallPass(float dt);

  // ---- the turbo run with the ball (fielderturbo.cpp)

  // The turbo run's and the turbo turn's steps (fielderturbo.cpp).
  void ActionRunningWBTurbo(float dt);
  void ActionRunningWBTurboTurn(float dt);

  // ---- the super shot (fieldersts.cpp)

  // A pad's charge: released into a shot or a super shot.
  void DoHandleActiveShotMeter();
  void ActionShootToScore(float dt);

  // ---- the tackles' steps (fieldertackle.cpp)

  void ActionSlideAttack(float dt);
  void ActionDeke(float dt);
  void ActionElectrocution(float dt);
  // The pad's next action remembered while sliding or dekeing with the ball.
  void QueueNextPadAction(cGlobalPad* pad);
  // The common opening of the reactions: a star or mushroom ends.
  void EndSpeedPowerup();
  // A frozen fielder thaws.
  void Unfreeze();
  // A freeze shell's hit: still for the freeze time, the ball knocked loose.
  void Freeze();
  // The shover's push knocks this fielder down (the velocity is this one's).
  void DoShoveReaction(cFielder* pShover, const tzVector3& v3Velocity);
  // The mushroom's streak replaces the character's trail.
  void StartMushroomStreak();
  // The reaction's desire, clean-up and state; then its clip, carried by it.
  void EnterReaction(eFielderActionState eReaction);
  void PlayReactionClip(int nAnim);

};
