// The goalkeeper of one team: a player with its own state machine of 24
// states (positioning, holding the ball, saves, super-shot defence,
// distribution, interceptions, pursuits, loose balls, reactions to match
// moments), the data its positioning, saves, loose-ball play and distribution
// share, a small fatigue record and the reactions to goals, kick-offs and the
// end of a game.  The match makes two (characters 8 and 9, player 4 of their
// team) and updates each once per fixed step.
//
// The keeper positions itself between the ball and its goal and steps,
// strafes, runs and turns there (goaliemove.cpp); holding the ball it walks
// out and distributes, or a human moves it in its box.  What it does in the
// other states is built with the saves, the distribution and loose balls and
// the super-shot defence; until then those entries are interim stand-ins
// (goalieinterim.cpp) that change nothing: the keeper never leaves
// positioning for another state, never holds the ball and every ball
// rebounds off it.
//
// Tests and tools that only place players make bare keepers: without a tuning
// table a keeper keeps its timers and fatigue but takes no decision.
#pragma once

#include <cstdint>

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"
#include "global/src/ai/game.h"
#include "global/src/ai/goaliesave.h"
#include "global/src/ai/player.h"

class Config;
class Event;
class GoalieTweaks;
class PhysicsGoalie;
class cFielder;
class cPN_SAnimController;
class cPN_SingleAxisBlender;
struct dContact;

// ---- loose-ball clips -------------------------------------------------------------------

enum eLooseBallAnimType : s32 {
  LOOSEBALL_ANIM_PICKUP = 0,
  LOOSEBALL_ANIM_KICK = 1,
  LOOSEBALL_ANIM_TRAP = 2,
  LOOSEBALL_ANIM_ATTACK = 3,
  LOOSEBALL_ANIM_SWAT = 4,
  NUM_LOOSEBALL_ANIM_TYPES = 5,
};

// A clip for taking a loose ball: where the ball joint is at the clip's
// contact (in the keeper's frame at the clip's start), its reach and bearing,
// and the contact's normalised time.
struct LooseBallInfo {
  tzVector3 mv3PickupPos = {};
  s32 mnAnimID = -1;
  eLooseBallAnimType mAnimType = LOOSEBALL_ANIM_PICKUP;
  f32 mfPickupDistance = 0.0f;
  u16 maPickupAngle = 0;
  f32 mfPickupTime = 0.0f;
  f32 mfAnimDuration = 0.0f;
};

// The class-wide loose-ball clip tables, measured once from a keeper's clips.
// Interim, until the keeper's loose-ball play comes: Init measures nothing and
// the tables stay empty.
class LooseBallAnims {
public:
  static void Init(cPlayer* pGoalie);
  // The pickup table and its count.
  static LooseBallInfo* mpLooseBallInfo;
  static u32 muNumLooseBallAnims;
  // The trap that robs a ball carrier.
  static LooseBallInfo mTrapBallInfo;
};

// ---- enums ------------------------------------------------------------------------------

enum eGoalieActionState : s32 {
  GOALIEACTION_MOVE = 0,
  GOALIEACTION_MOVE_WB = 1,
  GOALIEACTION_SAVE_SETUP = 2,
  GOALIEACTION_SAVE_REPOSITION = 3,
  GOALIEACTION_SAVE = 4,
  GOALIEACTION_MISS_CHIP_SHOT = 5,
  GOALIEACTION_DIVE_RECOVER = 6,
  GOALIEACTION_STS_SETUP = 7,
  GOALIEACTION_STS = 8,
  GOALIEACTION_STS_RECOVER = 9,
  GOALIEACTION_STS_ATTACK_SETUP = 10,
  GOALIEACTION_STS_ATTACK = 11,
  GOALIEACTION_PASS = 12,
  GOALIEACTION_PASS_INTERCEPT = 13,
  GOALIEACTION_PRE_CROUCH = 14,
  GOALIEACTION_PURSUE_BALL_CARRIER = 15,
  GOALIEACTION_PURSUE_BALL_POUNCE = 16,
  GOALIEACTION_LOOSEBALL_SETUP = 17,
  GOALIEACTION_LOOSEBALL_CATCH = 18,
  GOALIEACTION_LOOSEBALL_PICKUP = 19,
  GOALIEACTION_LOOSEBALL_PURSUE_BOUNCING = 20,
  GOALIEACTION_LOOSEBALL_PURSUE_ROLLING = 21,
  GOALIEACTION_OFFPLAY = 22,
  GOALIEACTION_SNAP_BALL = 23,
  NUM_GOALIE_ACTIONS = 24,
};

// How hurried the positioning is.
enum eUrgency : s32 {
  URGENCY_LOW = 0,
  URGENCY_MED = 1,
  URGENCY_HIGH = 2,
  NUM_URGENCY_LEVELS = 3,
};

// A reaction to a match moment waiting to be played.
enum eGoalieOffplayType : s32 {
  GOALIE_OFFPLAY_NONE = 0,
  GOALIE_OFFPLAY_GOAL_FOR = 1,
  GOALIE_OFFPLAY_GOAL_AGAINST = 2,
  GOALIE_OFFPLAY_ENDGAME_WIN = 3,
  GOALIE_OFFPLAY_ENDGAME_LOSE = 4,
  GOALIE_OFFPLAY_HALFTIME = 5,
  GOALIE_OFFPLAY_PENALTY = 6,
  NUM_GOALIE_OFFPLAY_TYPES = 7,
};

// The sub-states of the two move states (labels in substatenames).
enum eGoalieMoveSubstate : s32 {
  GOALIEMOVE_DEFAULT = 0,
  GOALIEMOVE_IDLE = 1,
  GOALIEMOVE_STEP = 2,
  GOALIEMOVE_STRAFE = 3,
  GOALIEMOVE_RUN = 4,
  GOALIEMOVE_AMBIENT = 5,
  GOALIEMOVE_SPECIAL = 6,
  GOALIEMOVE_FINISH = 7,
  NUM_GOALIE_MOVE_SUBSTATES = 8,
};

// ---- tables -----------------------------------------------------------------------------

// A state's name for the debug display; the table ends with {-1, "END"}.
struct GoalieStateInfo {
  s32 state;
  const char* name;
};
extern const GoalieStateInfo gStateInfo[NUM_GOALIE_ACTIONS + 1];
extern const char* const substatenames[NUM_GOALIE_MOVE_SUBSTATES];

// The dejected clips of a conceded goal.
constexpr int GOALIE_NUM_DEJECTED_ANIMS = 5;
extern const s32 gOffplayDejected[GOALIE_NUM_DEJECTED_ANIMS];

// The step and strafe blend trees' clips, ahead, sideways, back.
extern const s32 gStepLAnims[3];
extern const s32 gStepRAnims[3];
extern const s32 gStrafeLAnims[3];
extern const s32 gStrafeRAnims[3];

// ---- tuning and switches ------------------------------------------------------------------

// The move sub-states' thresholds: measured from the step and strafe clips
// when the first keeper is built (-1 until then), shared by both keepers.
extern f32 gfGoalieStepDist;     // "Step threshold": |0.6 x the step clip's sideways travel|
extern f32 gfGoalieStrafeDist;   // "Strafe threshold": |0.6 x the strafe clip's sideways travel|
extern f32 gfGoalieRunDist;      // "Run threshold": |1.8 x the strafe clip's sideways travel|
extern bool gbGoalieActionDataSetup;

// The positioning (developer menu "Goalies", labels in quotes).
extern bool gEnableGoalieControl;     // "Goalie Control": pad 0 steers the keeper
extern f32 gfDampenPos;               // "Goalie pos dampen" 0.2
extern f32 gfPredict;                 // "Ball lookahead" 0.18 s
extern f32 gfPivotDist;               // "Goalie pivot dist" 2
extern f32 gfOuterTargetDist;         // "Outer target dist" 23
extern f32 gfMidTargetDist;           // "Mid target dist" 19
extern f32 gfMid2TargetDist;          // "Mid2 target dist" 12
extern f32 gfInnerTargetDist;         // "Inner target dist" 7
extern f32 gfCloseTargetSeparation;   // "Target separation" 3
extern f32 gfOuterGoalieDist;         // "Outer goalie dist" 8
extern f32 gfMidGoalieDist;           // "Mid goalie dist" 2.5
extern f32 gfInnerGoalieDist;         // "Inner goalie dist" 4
extern f32 gfGoalieUrgentDist;        // "Urgent threshold" 0.8
extern f32 gfAttackCarrierDist;       // "Attack ball carrier dist" 4

// The development switches, read from the configuration when a keeper is
// built (a missing key is stored with its default).
extern bool gbMoveBall;               // "goalie_move_ball"
extern bool gbShowGoalieState;        // "show_goalie_state"
extern bool gbNoLooseBall;            // "goalie_no_loose_ball"
extern bool gbNoAttackCarrier;        // "goalie_no_attack"
extern bool gbGoalieThrowSpot;        // "goalie_ball_spot"
extern bool gbGoalieFreeze;           // "save_debug": the keeper stands on its goal line
extern bool gbCanReposition;          // "goalie_reposition"
extern bool gbNoSaves;                // "no_saves": the keeper stands beside its goal
// Tweaker only: the frozen keeper faces along its line.
extern bool gbGoalieFreezeSideways;
// Reads the eight switches above from the store (every keeper's constructor
// reads the configuration's).
void ReadGoalieSwitches(Config& config);

// Whether the clip of the save the developer picked (gSaveData, goaliesave.h)
// is playing.
extern bool gbDebugAnimPlaying;

// Where and how the last blended save started (the save player writes them).
u16 GetSaveStartDirection();
tzVector3 GetSaveStartPosition();
extern u16 gaSaveStartDir;
extern tzVector3 gv3SaveStartPos;

// ---- the goalkeeper -----------------------------------------------------------------------

// The keeper's energy: saves spend it, time restores it.
struct GoalieFatigue {
  f32 mfEnergyLevel = 0.0f;
  f32 mfRecoverRate = 1.0f;
  f32 mfTimeSinceLastSave = 0.0f;
  f32 mfHotStreakTimer = 0.0f;
};

// Full energy.
constexpr f32 GOALIE_FULL_ENERGY = 100.0f;

class Goalie : public cPlayer {
public:
  // A goalkeeper in the skin of goalkeeper class cc, with its tuning table
  // (owned), positioning idle; its ID in the team is 4.
  Goalie(eCharacterClass cc, const u32* nModelID, const cSHierarchy* pHierarchy, cAnimInventory* pAnimInventory,
         const CharacterPhysicsData* pPhysicsData, GoalieTweaks* pTweaks, const AnimRetargetList* pAnimRetargetList);
  // A bare goalkeeper (tests and tools that only place players): its fields
  // as a new keeper's, positioning idle, full of energy, no tuning table.
  Goalie();
  // Forgets its save data and the loose-ball tables; no longer the keeper
  // that acts last.
  ~Goalie() override;

  // Once per fixed step: the player's timers, head tracking, the current
  // state's update, fatigue, then the character's update.
  void Update(float dt) override;
  // The current state's per-update function.
  void UpdateActionState(float dt);
  // The clean-up of the state being left; every state change runs it first.
  void CleanGoalieAction();
  // Back to positioning, idle (the keeper must not hold the ball).
  void InitActionMove();

  // The goalkeepers' game-event handler (group 1, while a match exists):
  // the end of a game, a goal and a kick-off.
  static void EventHandler(Event* event, void* param);

  // The body as the goalkeeper's (null for a bare keeper).
  PhysicsGoalie* GetPhysicsGoalie() const;
  // The keeper's own tuning table (null for a bare keeper).
  GoalieTweaks* GetGoalieTweaks() const;

  // ---- collisions

  // Asked when the ball would pass through the keeper between two steps:
  // true when it is to rebound, false when the keeper takes it or lets it
  // pass.  Interim, until the save execution comes: always true.
  virtual bool PreCollideWithBallCallback(const dContact& contact);
  // The ball touched the keeper.  Interim, until the save execution comes:
  // as any player's (every ball rebounds).
  void CollideWithBallCallback(cBall* pBall) override;
  // Another player touched the keeper.  Interim, until the keeper's
  // distribution and pursuits come: nothing, as any player's.
  void CollideWithCharacterCallback(CollisionPlayerPlayerData* pData) override;

  // ---- animation steps of every state

  // Starts the clip in the AI layer, blended from what it held by the clip's
  // blend time, and makes it the current clip.
  void StartGoalieAnim(int nAnimID);
  // The current clip moves and turns the keeper from its start.
  void SetMoveFromAnim();
  // The current clip plays once and has reached its end.
  bool IsGoalieAnimDone() const;
  // The current clip has no more time left than the cross-blend share of the
  // reference clip's blend time.
  bool IsGoalieClipEnding(int nReferenceAnimID) const;

  // ---- positioning and moving (goaliemove.cpp)

  // Where the keeper should stand for the ball (or the given ball point,
  // which replaces it): the target, the vector to face along, the ball
  // reference point used and the facing angle.
  void FindDesiredGoaliePosition(tzVector3& v3Target, tzVector3& v3Facing, tzVector3& v3BallPoint, u16& aFacing,
                                 const tzVector3* pv3BallPoint);
  // The point lies in the keeper's own penalty box, widened by the margin.
  bool IsInGoalieBox(const tzVector3& v3Point, f32 fMargin) const;
  void ActionMove(float dt);
  void InitActionMoveWB();
  void ActionMoveWB(float dt);
  // Lines the ball joint up with a moving target at the loose-ball clip's
  // pickup time: a share of the turn and of the shift, the shift at most
  // 0.12 a side each update.
  void TrackTarget(const tzVector3& v3Target, f32 fRatio);
  // Pose-tree callbacks; the parameter is the keeper.
  static void StrafeSynchronizedSpeedCallback(std::uintptr_t nGoalie, cPN_SAnimController* pController);
  static void MoveWeightCB(std::uintptr_t nGoalie, cPN_SingleAxisBlender* pBlender);
  static void MoveDirectionCB(std::uintptr_t nGoalie, cPN_SingleAxisBlender* pBlender);

  // ---- the other states (interim stand-ins in goalieinterim.cpp until their
  // parts of the keeper come: each entry leaves the keeper as it is)

  // Saves.
  void InitActionSaveSetup(bool bAllowReposition);
  void ActionSaveSetup(float dt);
  void ActionSaveReposition(float dt);
  void InitActionSave();
  void ActionSave(float dt);
  void InitActionChipShotStumble();
  void ActionChipShotStumble(float dt);
  void InitActionDiveRecover();
  void ActionDiveRecover(float dt);
  void PlayBlendedAnims(f32 fStartTime, int nMilestone);
  // Whether point b lies within the tolerance of the plane through the ball
  // and point a (false until the save execution comes).
  bool IsCloseToPlane(const tzVector3& a, const tzVector3& b, f32 fTolerance);
  // Super shots.
  void InitActionSTSSetup();
  void ActionSTSSetup(float dt);
  void InitActionSTS();
  void ActionSTS(float dt);
  void InitActionSTSRecover();
  void ActionSTSRecover(float dt);
  void InitActionSTSAttackSetup(f32 fWait);
  void ActionSTSAttackSetup(float dt);
  void InitActionSTSAttack();
  void ActionSTSAttack(float dt);
  bool CheckForSTSAttack();
  // Distribution, interceptions and the ball carrier.
  void InitActionPass(bool bToTeamMate);
  void ActionPass(float dt);
  void ActionPassIntercept(float dt);
  bool CanInterceptPass();
  bool IsOpponentBallCarrierInRange(f32 fRange);
  f32 IsSoloBreakaway();
  void ActionPursueBallCarrier(float dt);
  // Pounce and crouch.
  void InitActionPreCrouch();
  void ActionPreCrouch(float dt);
  void InitActionPursueBallPounce();
  void ActionPursueBallPounce(float dt);
  bool IsWithinPounceRange();
  // Loose balls.
  bool IsLooseBallClose(f32 fMargin);
  bool CheckForLooseBallShotInProgress();
  void InitActionLooseBallSetup();
  void ActionLooseBallSetup(float dt);
  void ActionLooseBallCatch(float dt);
  void InitActionLooseBallPickup(f32 fDistance, bool bStartNow);
  void ActionLooseBallPickup(float dt);
  void InitActionLooseBallPursueBouncing(const tzVector3& v3Point, f32 fTime);
  void ActionLooseBallPursueBouncing(float dt);
  void InitActionLooseBallPursueRolling();
  void ActionLooseBallPursueRolling(float dt);
  void ActionSnapBall(float dt);

  // ---- fields, in declaration order

  eGoalieActionState mGoalieActionState = GOALIEACTION_MOVE;
  eGoalieActionState mPrevGoalieActionState = GOALIEACTION_MOVE;
  eUrgency mUrgency = URGENCY_LOW;
  // The player the keeper throws or kicks to; while positioning, the
  // opponent about to receive a pass in the keeper's box.
  cPlayer* mpPassTarget = nullptr;
  // The opponent whose shot the keeper faces or attacks.
  cFielder* mpShooter = nullptr;
  s32 mnSubstate = 0;
  SaveData* mpSaveData = nullptr;
  SaveBlendInfo mBlendInfo;
  u32 muSaveType = GOALIESAVE_ANY;
  // The current state's countdown (seconds).
  f32 mfWaitTime = 0.0f;
  f32 mfTimeTilSave = 0.0f;
  u8 mbPlayMiss = false;
  u8 mbShouldMiss = false;
  u8 mbStunEffectActive = false;
  u8 mbDoIntercept = false;
  u8 mbDoNavigate = false;
  u8 mbDoHeadTrack = true;
  // A point in the keeper's frame (x ahead, y to its left): a save's contact
  // point; while positioning, the target.
  tzVector3 mv3LocalContactPosition = {};
  tzVector3 mv3LocalContactVelocity = {};
  // The current state's world target (while positioning, the target).
  tzVector3 mv3TargetPosition = {};
  tzVector3 mv3NavTarget = {};
  // The target's bearing from the facing (signed): the step and strafe blends.
  s16 maLocalAngle = 0;
  // The current state's time measure; holding the ball, the time a human
  // keeper has stood without moving.
  f32 mfTargetTime = 0.0f;
  f32 mfTargetDist = 0.0f;
  // Playback speed of the strafe clips, 0.5 to 2.0.
  f32 mfSpeedScale = 1.0f;
  const LooseBallInfo* mpLooseBallInfo = nullptr;
  u32 muBallChangeCount = 0;
  u32 muBallDeflectCount = 0;
  GoalieFatigue mFatigue;
  eGoalieOffplayType mnOffplayPending = GOALIE_OFFPLAY_NONE;
  // The last positioning target and ball reference point (debug display).
  tzVector3 mDebugDesiredPos = {};
  tzVector3 mDebugTargetPos = {};

  // The super-shot net checks of the goals at positive and negative x.
  static bool mbPosGoalieNetCheck;
  static bool mbNegGoalieNetCheck;
  // The keeper that acted last (positioning and saves set it); the save
  // debugging plays its clips on it.
  static Goalie* pCurGoalie;

private:
  // The fields of a new keeper, positioning idle, then full of energy.
  void InitialiseGoalie();
  // Entering a state: the clean-up of the one left, the previous state kept,
  // the new one with sub-state 0.
  void EnterGoalieAction(eGoalieActionState eState);
  // Measures the move thresholds from the step and strafe clips.
  void MeasureStepDistances();
  // The offplay state's update: dejected clips until another state.
  void ActionOffplay(float dt);
  // The development program's save-debug playback; true while its clip plays
  // on this keeper.
  bool UpdateSaveDebugPlayback();
  // The reaction to the end of a game, a goal and a kick-off.
  static void HandleEndOfGame();
  static void HandleGoal(Event* event);
  static void HandleKickoff();
  // The match's two keepers (null where none).
  static Goalie* MatchGoalie(int side);

  // ---- positioning and moving (goaliemove.cpp)

  // The positioning's parts of one update.
  bool WatchPassIntoBox();
  bool FindPositioningTarget(tzVector3& v3Target, tzVector3& v3BallPoint, u16& aFacing);
  bool RunToTarget(const tzVector3& v3Delta, const tzVector3& v3BallPoint, s32 nSubstateBefore);
  void TurnInPlace(u16 aFacing, float dt);
  void StepOrStrafe(const tzVector3& v3Delta, f32 fDistance, float dt);
  void BuildMoveTree(bool bStrafe);
  void UpdateStrafeSpeed(f32 fDistance, float dt);
  void LeavePositioning();
  void SetupPursuit();
  // Holding the ball: a human's update, the computer's.
  void MoveWBHuman(float dt);
  void MoveWBComputer(float dt);
  // The facing set at once (the previous facing kept), the body turned too.
  void SnapFacing(u16 aFacing);
};
