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
// out and distributes, or a human moves it in its box.  A shot is met with a
// save (goaliesaveaction.cpp): blended save clips that catch, parry, punch,
// miss or stumble.  It throws and kicks the ball out, cuts out passes into its
// box and pursues a carrier there (goaliedistribute.cpp), gathers loose balls
// and pounces on a carrier or crouches for a shot (goalielooseball.cpp).  A
// super shot is met with the answer its shooter prepared, and a shooter
// winding one up near the keeper may be knocked over first (goaliests.cpp).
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
class cPoseNode;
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

// The class-wide loose-ball clip tables, measured once from a keeper's clips
// (the contact trigger's time and the ball joint there): the pickups, the
// kicks of a loose ball, the trap that robs a carrier, the super-shot attack
// and the two swats.
class LooseBallAnims {
public:
  // Measures the tables from the keeper's clips unless they are built; a
  // keeper without clips leaves them unbuilt.
  static void Init(cPlayer* pGoalie);
  // The trigger visitor of Init: the contact trigger's time and the clip's
  // length into the record; true, so that every trigger is visited.
  static bool LooseBallCallback(f32 fPhase, f32 fSeconds, u32 uHash, u32 uUnused, void* pRecord);
  // The pickup table and its count (null and 0 until built).
  static LooseBallInfo* mpLooseBallInfo;
  static u32 muNumLooseBallAnims;
  static LooseBallInfo mLooseBallKickInfo[2];
  // The trap that robs a ball carrier.
  static LooseBallInfo mTrapBallInfo;
  static LooseBallInfo mAttackSTSInfo;
  static LooseBallInfo mSwatSTSInfo[2];
};

// The clips of the tables: the eight pickups, the two kicks, the two swats.
constexpr u32 GOALIE_NUM_LOOSEBALL_ANIMS = 8;
extern const s32 gLooseBallAnims[GOALIE_NUM_LOOSEBALL_ANIMS];
extern const s32 gLooseBallKickAnims[2];
extern const s32 gSwatSTSAnim[2];

// The contact trigger of the loose-ball and save clips.
constexpr u32 GOALIE_CONTACT_TRIGGER = 0xCF84E7CDu;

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

// The clearance's development dump (menu "MiscGoalie"): with "Debug Dump" a
// clearance is aimed to land beside the other team's net, "Dump X Offset"
// toward the pitch's centre and "Dump Y Offset" across, "Dump Time" seconds
// after the kick.
extern bool gbDumpEnabled;            // "Debug Dump" false
extern f32 gfDumpOffsetX;             // "Dump X Offset" 2
extern f32 gfDumpOffsetY;             // "Dump Y Offset" 0
extern f32 gfDumpTime;                // "Dump Time" 3
// A loose ball faster than this toward the goal is met with a save (menu
// "Loose Ball").
extern f32 gfLooseBallSaveSpeed;      // "Min Save Speed" 10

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

// The save player's class-wide values (goaliesaveaction.cpp), shared by both
// keepers: the adjusted time to contact the save states count down, the
// blended start of the last save, and the four controllers of its blend
// (recorded with save debugging on).
extern f32 gfSaveDebugTime;
extern f32 gfSaveAnimStartTime;
extern cPN_SAnimController* gpAnimCtrl1;
extern cPN_SAnimController* gpAnimCtrl2;
extern cPN_SAnimController* gpAnimCtrl3;
extern cPN_SAnimController* gpAnimCtrl4;
// The keeper whose save tree the four controllers are in (null when none).
extern const Goalie* gpAnimCtrlOwner;
// The keeper's save tree leaves its AI layer: the four controllers are
// forgotten when they are its.
void ForgetSaveDebugControllers(const Goalie* pGoalie);
// The save displays' switches: the ball trail of a save ("Anim Ball Trail")
// and the start of a save recorded where the keeper stood ("Save Dbg
// Relative"; else at its net).
extern bool gbShowBallTrail;
extern bool gbRelativePos;

// The keepers' debug display (goaliedebug.cpp).  The tweaker's switches of
// menu "Show Stuff" (the release program has no tweaker: they stay off
// there), the ball mover's launch speed ("Ball Move Speed" 10) and the width
// of the packed replay value (-1 until the first packing, 28 after).
#if !TZ_RELEASE
extern bool gbShowGoalieMainAnim;  // "Show Cur Anim"
extern bool gbShowTargets;         // "Show targets"
extern bool gbShowFatigueInfo;     // "Show Fatigue Info"
extern bool gbShowLooseBallInfo;   // "Show Anim Info"
extern f32 gfMoveSpeed;            // "Ball Move Speed"
#else
constexpr bool gbShowGoalieMainAnim = false;
constexpr bool gbShowTargets = false;
constexpr bool gbShowFatigueInfo = false;
constexpr bool gbShowLooseBallInfo = false;
constexpr f32 gfMoveSpeed = 10.0f;
#endif
extern int g_DebugGoalieReplayPackedBits;
// The clips of the last blended save, with save debugging on.
void DrawSaveAnimInfo();
// The fields of a keeper's packed replay value, in their order.
struct GoalieDebugState {
  s32 substate = 0;
  s32 state = 0;
  s32 timeHundredths = 0;  // the clip's normalised time x 100, 0 to 500
  s32 anim = 0;
  s32 intercept = 0;
  s32 holdsBall = 0;
};
int PackGoalieDebugState(const GoalieDebugState& state);
GoalieDebugState UnpackGoalieDebugState(int value);
// The ball mover's held point, armed launch and the seed of its spin.
struct GoalieBallMover {
  tzVector3 mv3Held = {};
  bool mbArmed = false;
  bool mbHeld = false;
};
extern GoalieBallMover gGoalieBallMover;

// The save player's tuning (developer menu "Goalies", labels in quotes).
extern f32 gfRepositionThreshold;            // "Reposition dist" 0.15
extern f32 gfReposMult;                      // "Repos Mult" 1.8
extern f32 gfGoalieInterceptForwardMultMin;  // "Forward Vel Mult Min" 1.0
extern f32 gfGoalieInterceptForwardMultMax;  // "Forward Vel Mult Max" 2.0
extern f32 gfGoalieInterceptVelMultMin;      // "Save Vel Mult Min" 0.75
extern f32 gfGoalieInterceptVelMultMax;      // "Save Vel Mult Max" 1.5
extern f32 gfGoalieInterceptZMin;            // "Z Vel Min" 3.0
extern f32 gfGoalieInterceptZMax;            // "Z Vel Max" 5.0
extern f32 gfGoalieInterceptSpinDamp;        // 0.6
extern bool gbNoCatches;                     // "No Catch Saves"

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

  // ---- the debug display (goaliedebug.cpp)

  // The overlays of the keeper that acted last, both keepers' targets and
  // energy, the ball mover and the nets; once per rendered frame.
  static void DebugDraw();
  // The state packed for the replay recorder's frame.
  int GetDebugValue() override;
  // The state text of a recorded value over the drawn character.
  void ReplayDebugDraw(int nIndex, const DrawableCharacter& drawable) override;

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
  // pass (goaliesaveaction.cpp).
  virtual bool PreCollideWithBallCallback(const dContact& contact);
  // The ball touched the keeper: the save's catch, parry or stun, and the
  // other states' reactions (goaliesaveaction.cpp).
  void CollideWithBallCallback(cBall* pBall) override;
  // Another player touched the keeper: by its state a pounce, a protect clip
  // holding the ball, a tackle (goaliedistribute.cpp).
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

  // ---- saves (goaliesaveaction.cpp)

  // Plans the save of the ball coming (a shot, a re-plan, a loose ball) and
  // enters the set-up, the reposition or the save (or the chip stumble, or
  // back to positioning when the ball is not coming).
  void InitActionSaveSetup(bool bAllowReposition);
  void ActionSaveSetup(float dt);
  void ActionSaveReposition(float dt);
  void InitActionSave();
  void ActionSave(float dt);
  void InitActionChipShotStumble();
  void ActionChipShotStumble(float dt);
  void InitActionDiveRecover();
  void ActionDiveRecover(float dt);
  // The desired facing for a save against a ball at the target.
  void SetDesiredSaveFacing(const tzVector3& v3Target);
  // Chooses mpSaveData and mBlendInfo for a contact fContactTime seconds
  // away; the adjusted time to contact, or -1 when no save fits (and
  // neither a miss nor bForce asks for the failure clip).
  f32 CalcSaveParameters(f32 fContactTime, unsigned int uTypeMask, bool bUseTakeoff, bool bForce);
  // The clip of a move before the save (a run under a high ball, a step or
  // strafe sideways), or -1.
  int FindRepositionAnim();
  // Builds and installs the blend tree of mBlendInfo, from fStartTime
  // seconds into the blended timeline (nMilestone -1) or from a milestone.
  void PlayBlendedAnims(f32 fStartTime, int nMilestone);
  // One pair of the blend tree: slots 0 and 1 (bPrimary) or 2 and 3.
  cPoseNode* SetupBlender(bool bPrimary, const f32* pStartFraction, int nMainAnim, int nSegment);
  // A blend controller's speed callback: the parameter is the keeper's
  // address plus the controller's slot (0 to 3).
  static void SaveBlendCallback(std::uintptr_t nParam, cPN_SAnimController* pController);
  // A deflection on the way: negative when the ball no longer goes in (the
  // keeper went back to positioning), 0 when nothing changed, else the time
  // to the goal line (the shot's target moved to the new crossing).
  f32 CheckForDelflectAwayFromNet();
  // Keeps head and hands out of the goal beside its mouth.
  void CheckForLimbEndZoneCollision();
  // Whether point b lies within the tolerance of the vertical plane through
  // the ball toward point a, measured along the swapped components (y, x) of
  // that direction.
  bool IsCloseToPlane(const tzVector3& a, const tzVector3& b, f32 fTolerance);

  // ---- effects on another player (goaliesaveaction.cpp)

  // A field player holding the ball lets it go and needs a new action.
  void StealBall(cPlayer* pPlayer);
  // A field player who is not down lets the ball go; a team-mate only needs
  // a new action, an opponent is knocked over.
  void TacklePlayer(cPlayer* pPlayer);

  // ---- distribution, interceptions and the ball carrier (goaliedistribute.cpp)

  // Serves a team-mate (throw or kick by its distance) or kicks long.
  void InitActionPass(bool bToTeamMate);
  void ActionPass(float dt);
  // The ball leaves the keeper at the current clip's release trigger.
  void DoPassRelease();
  // Whether a save clip can take the current pass; on true the save, its
  // blend, timing and facing are chosen.
  bool CanInterceptPass();
  void ActionPassIntercept(float dt);
  // The team-mate to serve.
  cPlayer* FindOpenPassTarget();
  bool IsTargetViable(cPlayer* pTarget);
  // The other team's field player nearest the point that is neither down
  // nor frozen, within 100; null without one.
  cPlayer* FindClosestThreat(const tzVector3& v3Point);
  // The opposing carrier's breakaway measure, 0 to 1.
  f32 IsSoloBreakaway();
  bool IsOpponentBallCarrierInRange(f32 fRange);
  void ActionPursueBallCarrier(float dt);

  // ---- loose balls, pounce and crouch (goalielooseball.cpp)

  bool IsLooseBallClose(f32 fMargin);
  bool IsLooseBallTowardNet();
  bool CheckForLooseBallShotInProgress();
  void InitActionLooseBallSetup();
  void ActionLooseBallSetup(float dt);
  void ActionLooseBallCatch(float dt);
  void InitActionLooseBallPickup(f32 fDistance, bool bStartNow);
  void InitiatePickup();
  void ActionLooseBallPickup(float dt);
  void InitActionLooseBallPursueBouncing(const tzVector3& v3Point, f32 fTime);
  void ActionLooseBallPursueBouncing(float dt);
  void InitActionLooseBallPursueRolling();
  void ActionLooseBallPursueRolling(float dt);
  void ActionSnapBall(float dt);
  // The ball's flight ends: shot, slow motion, trail and pass flags.
  void EndBallFlight();
  // The keeper takes the free ball: the sound, the pickup, the flight's
  // end and, with bEffect, the catch effect.
  void GoalieCatchBall(bool bEffect);
  bool IsWithinPounceRange();
  void InitActionPursueBallPounce();
  void ActionPursueBallPounce(float dt);
  // The pounce's contact with the carrier: knocked over where it can be
  // (with bCheckReach only within the bodies' reach), else robbed.
  void ExecutePounce(cPlayer* pPlayer, bool bCheckReach);
  void InitActionPreCrouch();
  void ActionPreCrouch(float dt);

  // ---- the super-shot defence (goaliests.cpp)

  // The answer the shooter prepared is played: set-up, the answer, the
  // contact, the swat's throw back, the recovery or stun.
  void HandleSTSContact(cBall* pBall);
  void HandleSTSSwat();
  void WhackSTSPlayer(cPlayer* pPlayer);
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
  // The records the shooter's preparation picks: a spin past the ball (the
  // first or second), a blast (true when the point lies near the goal line:
  // the blast into the net), a stun; each fills the blend.
  void FindSTSSpinData(bool bFirst);
  bool FindSTSMissData(const tzVector3& v3Point);
  void FindSTSStunData();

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
  // The save's game event (13) with its record's kind and worth.
  void RaiseSaveEvent(cBall* pBall);
  // The catch sound at the keeper's position.
  void PlayCatchSound(f32 fVolume);
  // The reaction of the save state to a touch of the ball; false when the
  // touch ends there (no clean-up of the ball's shot or pass).
  bool SaveContactOutcome(cBall* pBall);
  // The first controller SetupBlender made for the blend being built.
  cPN_SAnimController* mpBlendFirstController = nullptr;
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
  // The pursuit set-up: pursuing the carrier with the trap clip, the deke
  // rolled.
  void SetupPursuit();
  // How far around its box a loose ball is the keeper's ("Loose Ball Chase
  // Distance"; the release program has no row for it: 4).
  f32 LooseBallChaseDistance() const;
  // The turn-step rule: the actual and body facing turned toward aFacing
  // with the seek speed and falloff.
  void TurnStep(u16 aFacing, float dt, f32 fSeekSpeed, f32 fSeekFalloff);
  // The run clip for a heading (maLocalAngle set): the position clip kept
  // until late, straight on within the bearing, else the facing runs.
  s32 ChooseRunClip(u16 aHeading);
  // Starts the clip unless it is current and not done.
  void KeepOrStartClip(s32 nAnimID);
  // The pass interception's save starts now.
  void StartPassSave();
  // The team's field player nearest the point, neither down nor frozen,
  // within 100.
  static cPlayer* ClosestStandingFielder(const cTeam* pTeam, const tzVector3& v3Point);
  // Runs at the point for this update (idle within 1).
  void RunAt(const tzVector3& v3Point);
  // Back to positioning, or to holding the ball when the keeper has it.
  void BackToPositioning();
  // The pass watch: mpPassTarget is the opponent a pass is played to whose
  // reception lies in (or just around) the keeper's box, else null.
  bool PassToOpponentInBox();
  // Holding the ball: a human's update, the computer's.
  void MoveWBHuman(float dt);
  void MoveWBComputer(float dt);
  // The facing set at once (the previous facing kept), the body turned too.
  void SnapFacing(u16 aFacing);
};
