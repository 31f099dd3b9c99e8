// What the field player and the goalkeeper have in common beyond the animated
// character: a place in a team, possession of the ball, passing and the
// choice of a pass target, the controller (the pad through which a person
// steers the player) and handing it to a teammate, the player's timers, the
// joints the ball and the feet are read from, the pose tree's two upper-body
// layers (receiving a pass, throwing a power-up) above the AI's animation
// layer, and the reaction sounds of a player under attack.
//
// Never made alone: cFielder and Goalie derive from it.
#pragma once

#include <cstdint>

#include "engine/global/src/clock/timer.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/vector.h"
#include "engine/global/src/pad/padmanager.h"
#include "global/src/ai/animproperties.h"
#include "global/src/ai/character.h"

class CollisionPlayerPlayerData;
class CollisionPlayerWallData;
class PlayerTweaks;
class SpaceSearch;
class cAIPad;
class cBall;
class cGlobalPad;
class cPoseAccumulator;
class cTeam;

// ---- enums -----------------------------------------------------------------------

enum ePositionSeekState : s32 {
  PSS_ARRIVED = 0,
  PSS_NEAR_SEEKING = 1,
  PSS_FAR_SEEKING = 2,
};

// ---- constants -------------------------------------------------------------------

// Players in a team (captain, three sidekicks, goalkeeper) and its field players.
constexpr int g_nNumPlayersPerTeam = 5;
constexpr int g_nNumFieldersPerTeam = 4;
// Pads a player can be swapped from.
constexpr int PLAYER_NUM_SWAP_PADS = 4;
// A player's trail dies over this long when the player goes.
constexpr f32 gfCharacterBlurDieTime = 0.5f;
// The receive-pass and power-up layers fall off by this factor a joint toward
// the root.
constexpr f32 PLAYER_LAYER_FALLOFF = 0.2f;
// Added to the score of a pass target that cannot take the pass; a score
// below PLAYER_PASS_TARGET_MAX_SCORE wins.
constexpr f32 ineligiblePassTargetScoreBonus = 99999.9f;
constexpr f32 PLAYER_PASS_TARGET_MAX_SCORE = 9000.0f;
// The ground-plane distance given to a pass target nearer than the minimum or
// farther than the maximum.
constexpr f32 PLAYER_PASS_TARGET_OUT_OF_RANGE = 9999.9f;
// Height at which a player's reach for the ball is measured; a ball below it
// makes a ground pass with upward speed.
constexpr f32 PLAYER_BALL_REACH_HEIGHT = 0.18f;
constexpr f32 PLAYER_GROUND_PASS_MAX_HEIGHT = 0.36f;
// The part of the target's closing speed a pass's speed gives up.
constexpr f32 PLAYER_PASS_CLOSING_FACTOR = 0.5f;
// A release volley pass lofted faster than this upward is capped (and starts
// no reception).
constexpr f32 PLAYER_RELEASE_VOLLEY_PASS_MAX_Z = 14.0f;
// Possession and inactivity timers count up to this.
constexpr f32 PLAYER_TIMER_LIMIT = 10.0f;

// Tuning of possession and passing (plain globals: the developer menu shows
// them).
extern f32 gfPassNoPickupTime;              // 0.1 s: nobody picks up a passed ball
extern f32 g_fPassNoPickupTime;             // 0.5 s: the passer lets it through
extern f32 g_fPassInterceptNoPickupTimer;   // 0.5 s: a toucher of another's pass
extern f32 g_fMaxPickupBallSpeed;           // 10: only the pass target takes a faster ball
extern f32 g_fPassDirectionMinDistance;     // 1: a shorter lead is none
extern f32 g_fPassDirectionMinScore;        // 0.3: a lead point scoring less runs along the facing
extern f32 g_fPassDirectionSearchRadius;    // 5
extern u16 g_aPassDirectionSearchCone;      // 0x5555 (120 degrees)
extern f32 g_fPassGroundZSpeedMin;          // 0.5
extern f32 g_fPassGroundZSpeedMax;          // 2
extern f32 gfVolleyPassIgnorePeopleFartherThanThis;   // 20
extern f32 gfRegularPassIgnoreDistance;     // 1
extern f32 g_fMinimumSpeedForActivity;      // 1: slower counts as inactive
// The share of a clip's blend time by which the clip after it starts before
// it ends (0.5).
extern f32 g_fCrossBlendPercent;
// Where the last pass was aimed (debug drawing).
extern tzVector3 g_v3PassIntercept;

#if !TZ_RELEASE
// Developer switches: "No Ball Pickups", "No Lead Pass", "Pass Direction"
// (draws the pass search), and the passing test bed's state.
extern bool sbNoBallPickups;
extern bool g_bDebugLeadPassOff;
extern bool g_bDebugSuggestPassDirection;
extern bool gPassingTestbedEnabled;
extern f32 gPasserX;
extern f32 gPasserY;
#endif
// The AI plays are not run (the passing test bed stops them).
extern bool gbNoAIPlay;

// ---- passes ----------------------------------------------------------------------

// What a pass's speed is drawn from: the passer's ground or volley speeds over
// the match's pass distances.
struct PassSpeedRange {
  f32 fMinSpeed = 0.0f;
  f32 fMaxSpeed = 0.0f;
  f32 fMinDist = 0.0f;
  f32 fMaxDist = 0.0f;
};

// Where a pass goes: the point where ball and receiver meet, the receiver's
// run to it (none for a pass to the feet) and the pass speed.
struct PassAim {
  tzVector3 v3Point = {};
  tzVector3 v3Lead = {};
  f32 fSpeed = 0.0f;
  bool bLead = false;
};

// When a ball leaving v3Ball at fSpeed meets, in the ground plane, a receiver
// running from v3Receiver at v3Lead: the earlier meeting ahead, 0 for a
// receiver on the ball, -1 when no meeting lies ahead.
f32 PassInterceptTime(const tzVector3& v3Receiver, const tzVector3& v3Lead, const tzVector3& v3Ball, f32 fSpeed);

// ---- the player ------------------------------------------------------------------

class cPlayer : public cCharacter {
public:
  // Player `id` of its team (0 the captain, 4 the goalkeeper) of class cc:
  // the character with the tuning table's capsule, the five joints looked up
  // (each must exist), the pose tree built (power-up layer > receive-pass
  // layer > AI layer playing animation 0) and posed once.  The tuning table
  // becomes the player's.
  cPlayer(int id, eCharacterClass cc, const u32* params, const cSHierarchy* pHierarchy, cAnimInventory* pAnimInventory,
          const CharacterPhysicsData* pPhysicsData, PlayerTweaks* pTweaks, const AnimRetargetList* pAnimRetargetList,
          eClassTypes eClassType);
  // A bare player: no model, pose, body or tuning (tests and tools that only
  // place players).
  cPlayer() { m_eClassType = PLAYER; }
  // The trail dies, the tuning table is deleted, a held ball let go and the
  // space search deleted.
  ~cPlayer() override;

  // ---- per update (the match calls them in this order each step)

  // m_bCanTestController set: the player may hand its pad on in this update.
  void PreUpdate(float dt) override;
  // Timers, the pad-held time and the AI position.
  void Update(float dt) override;
  // The pose (head tracked) and the body's bones; a held ball is carried at
  // the ball joint.
  void PrePhysicsUpdate(float dt) override;
  // Position, velocity, speed and world matrix from the body.
  void PostPhysicsUpdate() override;

  // The animation ID, and the ball rotation mode of that animation's row.
  void SetAnimID(int nAnimID) override;

  // ---- contacts (from the AI event handler)

  // May this player take the free ball now (rules and reach)?
  virtual bool CanPickupBall(cBall* pBall);
  // The ball touched the player: a pass to another makes it wait before it
  // may pick up; a free ball's last toucher becomes this player.
  virtual void CollideWithBallCallback(cBall* pBall);
  // Another player touched this one (the base does nothing).
  virtual void CollideWithCharacterCallback(CollisionPlayerPlayerData* pData) {}
  // The player touched a wall: a held ball rolls with the player's motion.
  virtual void CollideWithWallCallback(const CollisionPlayerWallData* pData);
  // The whistle went (the base does nothing).
  virtual void InitActionPostWhistle() {}

  // ---- identity

  // side × 5 + m_ID, with the player's own side for -1.
  int GetUniqueID(int side = -1) const;
  bool IsCaptain() const { return m_ID == 0; }
  // The player's own net's location (Def) or the other team's (Off), with
  // its lateral coordinate that of p (the player's own without p) clamped to
  // half the net's width either side of the centre; the player's position
  // without a net.
  tzVector3 GetAIDefNetLocation(const tzVector3* p) const;
  tzVector3 GetAIOffNetLocation(const tzVector3* p) const;
  // Both players are on one team (a player without a team is on none).
  bool IsOnSameTeam(const cPlayer* other) const {
    return other != nullptr && m_pTeam != nullptr && m_pTeam == other->m_pTeam;
  }
  bool IsFielderType() const { return m_eClassType == FIELDER; }
  bool IsGoalieType() const { return m_eClassType == GOALIE; }
  // The pad of the player's controller, or none (the AI steers it).
  cGlobalPad* GetGlobalPad() const;
  // The side of the player's team (0 without a team).
  int GetSide() const;
  PlayerTweaks* GetTweaks() const { return m_pTweaks; }
  cBall* GetBall() const { return m_pBall; }
  cTeam* GetTeam() const { return m_pTeam; }

  // ---- the ball

  // Takes the ball: a teammate's pad comes along when this player holds none,
  // the reception event is raised, and the ball is carried at the ball joint.
  void PickupBall(cBall* pBall);
  // Lets the held ball go (possession time recorded, wind-ups stopped).
  void ReleaseBall();

  // ---- passing

  // Passes the held ball to the target (a field player): ahead of a running
  // target when a lead pass is allowed, else to its feet; lofted when bVolley.
  void DoRegularPassing(cPlayer* pTarget, bool bVolley, bool bAllowLeadPass);
  // The teammate to pass to, by the aim angle and distance; the defender (or
  // midfielder) when nobody qualifies.
  cPlayer* DoFindBestPassTarget(bool bVolley, bool bOther);
  // Where ahead of the running target to aim (written to v3Out); the score of
  // that point.
  f32 SuggestPassTargetPosition(tzVector3& v3Out, cPlayer* pTarget);
  // The pass speed for a target at v3TargetPos moving at v3TargetVel, from the
  // ball's distance, within the passer's ground-pass range.
  f32 DoCalculatePassSpeed(const tzVector3& v3TargetPos, const tzVector3& v3TargetVel, f32 fMinSpeed, f32 fMaxSpeed,
                           f32 fMinDist, f32 fMaxDist);
  // The passer's speed range for a ground pass or a volley (the passer has
  // its tuning).
  PassSpeedRange GetPassSpeedRange(bool bVolley) const;
  // A lead pass to the running target: ahead of it, where ball and target
  // arrive together.  False, and aim untouched, when the suggested lead is too
  // short, the ball never catches the runner, or the meeting point leaves no
  // room inside the lines.
  bool DoCalculateLeadPass(cPlayer* pTarget, const cBall* pBall, const PassSpeedRange& range, PassAim& aim);
  // The pass's aim before the reception's contact: a lead pass when tried and
  // it fits, else to the target's feet at the speed its own run asks.
  PassAim DoChoosePassAim(cPlayer* pTarget, const cBall* pBall, const PassSpeedRange& range, bool bTryLead);
  // The ball's launch to reach v3Aim fFlight away in fFlightTime: the ball's
  // own lofted shot for a volley, a slight lift for a ground pass from low;
  // along the passer's facing at fSpeed when the aim is on the ball.
  tzVector3 DoCalculatePassLaunch(cBall* pBall, const tzVector3& v3Aim, f32 fSpeed, f32 fFlight, f32 fFlightTime,
                                  bool bVolley, const PassSpeedRange& range);

  // ---- the controller

  // The player's controller becomes pPad (none: the AI steers).
  void SetAIPad(cAIPad* pPad);
  // Hands this player's pad to the best teammate; true when it went.
  bool SwapController();

  // ---- opponents

  // The nearest (ground plane) of the other team's first `count` players to
  // v3From, or to this player when none is given; none for count 0.
  cPlayer* GetClosestOpponent(int count, const tzVector3* v3From = nullptr) const;
  cPlayer* GetClosestOpponentFielder(const tzVector3* v3From = nullptr) const {
    return GetClosestOpponent(g_nNumFieldersPerTeam, v3From);
  }

  // ---- animation layers

  // The power-up throw plays on the upper body from the clavicle of the
  // throwing arm, blended in.
  void SetPowerupAnimState(int nAnimID);
  // The power-up throw layer blends out (a field player's throw ID becomes -1).
  void ClearPowerupAnimState();
  // The head joint's build hook (nParam1 the player): the head tracker follows
  // the head joint, and a goalkeeper's head turns with it.
  static void PlayerHeadTrackCallback(std::uintptr_t nParam1, std::uintptr_t nParam2, cPoseAccumulator* pPose,
                                      unsigned nNodeIndex, int nParentIndex);

  // ---- sounds

  // The hit reaction sound and a hit line at the given volume.
  void PlayAttackReactionSounds(f32 fVolume);

#if !TZ_RELEASE
  // ---- developer tools

  // The tweaker's "passing_testbed": the AI stops, the home field player 1
  // holds the ball at (gPasserX, gPasserY), field player 0 waits at the
  // origin, everyone else waits in a row by the side line.
  static void ResetPassingTestbed();
#endif

  // ---- fields, in declaration order

  s32 m_ID = 0;
  u8 m_bIsContactingWall = false;
  ePositionSeekState m_ePositionSeekState = PSS_ARRIVED;
  // Position in the side's own pitch frame: x 0 (own goal line) to 4, y -1 to 1.
  tzVector3 m_v3AIPosition = {};
  eBallRotationMode m_eBallRotationMode = BRM_ANIMATED;
  Timer m_tBallPossessionTimer;
  Timer m_tBallUnPossessionTimer;
  // While running, the player's body lets the ball through.
  Timer m_tNoPickupTimer;
  // While running, the player may not pick up the ball.
  Timer m_tNoPickupPassInterceptTimer;
  f32 m_fShotStrengthTime = 0.0f;
  Timer m_tSlideAttackTimer;
  Timer m_tLooseBallPassTimer;
  Timer m_tInactivityTimer;
  // Per pad number: while running, that pad may not swap back to this player.
  Timer m_tSwapControllerTimer[PLAYER_NUM_SWAP_PADS];
  u8 m_bCanTestController = false;
  ePadActions m_eLastPadAction = PAD_NONE;
  u16 m_aSwapFacingDirection = 0;
  Timer m_tSwapFacingTimer;
  f32 m_UserControlledTime = 0.0f;
  cPN_Feather* m_pPowerupLayer = nullptr;
  cPN_Feather* m_pReceivePassLayer = nullptr;
  s32 m_nBallJointIndex = -1;
  s32 m_nRightFootJointIndex = -1;
  s32 m_nLeftFootJointIndex = -1;
  s32 m_nLeftHandJointIndex = -1;
  s32 m_nRightHandJointIndex = -1;
  cAIPad* m_pController = nullptr;
  PlayerTweaks* m_pTweaks = nullptr;
  cBall* m_pBall = nullptr;
  cTeam* m_pTeam = nullptr;
  SpaceSearch* m_pSpaceSearch = nullptr;
};
