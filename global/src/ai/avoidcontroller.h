// Avoidance: every field player owns an AvoidController that bends its
// desired running direction and speed so that it steers round the other field
// players, the goalkeepers and the loose power-up items (and, in the release
// program, the boss), and does not run out over the side lines or into the
// rounded corners.
//
// The field player's update calls Update once per match update, after its
// desire and action have set the desired direction and speed and before the
// character's movement state machine turns them into a velocity.  What to
// avoid is chosen by the owner's desire (m_ThingsToAvoid).  Each kind gives a
// sum of repulsion vectors scaled by distance and closing speed; the kinds
// are averaged by weight, smoothed against the last update's repulsion and
// added to the desired velocity.  The side lines and corners are hard
// steering constraints.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"

class FielderTweaks;
class cFielder;
class cPlayer;
struct sCornerSegment;

// ---- enums -----------------------------------------------------------------------

// What a field player avoids (bits).
enum eAvoidableThings : u32 {
  AVOID_NOTHING = 0,
  AVOID_FIELDERS = 1,
  AVOID_GOALIES = 2,
  AVOID_POWERUPS = 4,
  AVOID_SIDELINES = 8,
  AVOID_GORATH = 16,
  AVOID_EVERYTHING = 31,
};

// ---- constants -------------------------------------------------------------------

// The match's slots of thrown power-up items (g_pPowerups).
constexpr int AVOID_NUM_ITEM_SLOTS = 25;

// ---- structs ---------------------------------------------------------------------

// What avoidance reads of a thrown item: where it is, how it moves and its
// radius.
struct AvoidItemState {
  bool bPresent = false;
  tzVector3 v3Position = {};
  tzVector3 v3Velocity = {};
  f32 fRadius = 0.0f;
};

// What avoidance reads of the stadium's boss: whether it is on the pitch and
// attacking, where it is and how it moves.
struct AvoidBossState {
  bool bActive = false;
  tzVector3 v3Position = {};
  tzVector3 v3Velocity = {};
};

// ---- tuning (plain globals: the developer menu shows them) ---------------------------

// Field players: distances in metres (between the capsules), closing speeds
// in metres a second.
extern f32 g_fAvoidPlayersMaxDistance;        // 2.5
extern f32 g_fAvoidPlayersMinDistance;        // 0.5
extern f32 g_fAvoidPlayersDistanceCoeff;      // 5 (release 6.5)
extern f32 g_fAvoidPlayersMaxClosingSpeed;    // 3
extern f32 g_fAvoidPlayersClosingSpeedCoeff;  // 3
extern f32 g_fAvoidPlayersMagnitudeCoeff;     // 1
extern f32 g_fAvoidPlayersMaxMagnitude;       // 10
extern f32 g_fAvoidPlayersMinAvoidCoeff;      // 0.3: with minimum avoidance
extern f32 g_fAvoidPlayersTeammateCoeff;      // 1
extern f32 g_fAvoidPlayersMarkCoeff;          // 0.4: the owner's marked player
extern f32 g_fAvoidPlayersTargetCoeff;        // 0.3: the player being ignored
extern f32 g_fAvoidPlayersHaveBallCoeff;      // 2: the owner holds the ball
// Goalkeepers.
extern f32 g_fAvoidGoaliesMaxDistance;        // 4
extern f32 g_fAvoidGoaliesMinDistance;        // 0.5
extern f32 g_fAvoidGoaliesDistanceCoeff;      // 10
extern f32 g_fAvoidGoaliesMaxClosingSpeed;    // 3
extern f32 g_fAvoidGoaliesClosingSpeedCoeff;  // 3
extern f32 g_fAvoidGoaliesMagnitudeCoeff;     // 1
extern f32 g_fAvoidGoaliesMaxMagnitude;       // 10
extern f32 g_fAvoidGoaliesMinAvoidCoeff;      // 0.3
extern f32 g_fAvoidGoaliesOpponentCoeff;      // 1.5
extern f32 g_fAvoidGoaliesHaveBallCoeff;      // 1.5
// Power-up items: moving ones, and ones lying still (squared speed 2 or less).
extern f32 g_fAvoidPowerupsMaxDistance;        // 5
extern f32 g_fAvoidPowerupsMinDistance;        // 2
extern f32 g_fAvoidPowerupsMaxDistanceStatic;  // 3
extern f32 g_fAvoidPowerupsMinDistanceStatic;  // 1
extern f32 g_fAvoidPowerupsDistanceCoeff;      // 4 (release 10)
extern f32 g_fAvoidPowerupsMaxClosingSpeed;    // 4
extern f32 g_fAvoidPowerupsClosingSpeedCoeff;  // 15
extern f32 g_fAvoidPowerupsMagnitudeCoeff;     // 1
extern f32 g_fAvoidPowerupsMaxMagnitude;       // 30
// Weights of the kinds in the combined repulsion.
extern f32 g_fAvoidPlayerRepulsionWeight;   // 1
extern f32 g_fAvoidGoalieRepulsionWeight;   // 1
extern f32 g_fAvoidPowerupRepulsionWeight;  // 1
// The combined repulsion: its smoothing, its decay once nothing repels, and
// the squared length below which a decaying one is dropped.
extern f32 g_fRepulsionVectorLowPassFilter;  // 0.5
extern f32 g_fRepulsionVectorDecay;          // 0.95
extern f32 g_fRepulsionVectorMinimumLength;  // 0.1
// Within this of its desired position a player ignores repulsion; a
// repulsion no longer than this does nothing.
extern f32 g_fMinimumDToDesiredPos;  // 0.5
extern f32 g_fMinimumRepulsion;      // 0
// A push this far against the desired direction (dot product) becomes a
// sidestep; a push with a dot product below this with the inward side-line
// normal leads out of the pitch.
extern f32 g_fAvoidMaxSidestepDP;      // -0.75
extern f32 g_fRepulsionMinSidelineDP;  // -0.1
// The side lines: the distance within which a line steers (inner while the
// lines were not being avoided, outer while they were) and the dot product
// with the inward normal beyond which a player heading at a line stops.
extern f32 g_fAvoidSidelinesMaxDistanceIn;   // 0.5
extern f32 g_fAvoidSidelinesMaxDistanceOut;  // 1
extern f32 g_fAvoidSidelinesStopDP;          // -0.99
#if TZ_RELEASE
// A push this much along the desired direction becomes a sidestep too.
extern f32 g_fAvoidMinSidestepDP;  // 0.7
// The boss repels like a goalkeeper.
extern f32 g_fAvoidGorathMaxDistance;        // 7
extern f32 g_fAvoidGorathMinDistance;        // 2
extern f32 g_fAvoidGorathDistanceCoeff;      // 10
extern f32 g_fAvoidGorathMaxClosingSpeed;    // 3
extern f32 g_fAvoidGorathClosingSpeedCoeff;  // 3
extern f32 g_fAvoidGorathMagnitudeCoeff;     // 1
extern f32 g_fAvoidGorathMaxMagnitude;       // 10
extern f32 g_fAvoidGorathHaveBallCoeff;      // 3
extern f32 g_fAvoidGorathRepulsionWeight;    // 1
#endif

#if !TZ_RELEASE
// The developer menu's "Debug Avoidance" (table "Team", path "Game"): each
// applied repulsion is drawn as a blue line from the player.
extern bool g_bDebugAvoidance;
#endif

// ---- the controller ----------------------------------------------------------------

class AvoidController {
public:
  // The controller of f, with f's tuning (a bare field player that has none
  // yet is given its tuning when it first avoids anything); avoids nothing.
  explicit AvoidController(cFielder* f);
  AvoidController(const AvoidController&) = delete;
  AvoidController& operator=(const AvoidController&) = delete;

  // One avoidance step.
  void Update(float dt);

  // The steps of Update.  The three repulsion sums return whether anything
  // contributed and write the summed vector; the two constraints return
  // whether the line or corner applies and write the new desired direction
  // (zero: stop).
  void ApplyRepulsionVector(const tzVector3& v3Repulsion);
  bool AvoidSidelines();
  bool CalcFielderRepulsionVector(tzVector3& v3OutRepulsion);
  bool CalcGoalieRepulsionVector(tzVector3& v3OutRepulsion);
  bool CalcPowerupRepulsionVector(tzVector3& v3OutRepulsion);
#if TZ_RELEASE
  bool CalcGorathRepulsionVector(tzVector3& v3OutRepulsion);
#endif
  bool CalcDesiredVelocityToAvoidSideline(tzVector2& vNewDesiredVelDir, const tzVector2& vCurrentDesiredVelDir,
                                          const tzVector2& vCurrentVelDir, const tzVector2& vSidelinePos,
                                          const tzVector2& vSidelineNormal);
  bool CalcDesiredVelocityToAvoidCorner(tzVector2& vNewDesiredVelDir, const sCornerSegment& corner,
                                        const tzVector2& vCurrentDesiredVelDir, const tzVector2& vCurrentVelDir);

  // The owner's x-y distance to its desired position, computed once an
  // update (the owner's cache holds -9999.9 until then).
  f32 GetDistanceToDesiredPosition();

  // ---- fields, in declaration order (the owner sets m_ThingsToAvoid, and for
  // the coming update m_UseMinimumAvoidance and m_pIgnoreThisPlayer)

  cFielder* m_pFielder = nullptr;
  const FielderTweaks* m_pFTweaks = nullptr;
  u32 m_ThingsToAvoid = AVOID_NOTHING;
  // The kinds that gave a repulsion or constraint in the last update.
  u32 m_CurrentlyAvoiding = AVOID_NOTHING;
  u8 m_UseMinimumAvoidance = false;
  cPlayer* m_pIgnoreThisPlayer = nullptr;
  // The owner is within the outer side-line distance of a side line: that
  // line's inward normal and the desired direction when it was met.
  u8 m_VeryCloseToSideline = false;
  tzVector2 m_SidelineNormal = {};
  tzVector2 m_SidelineDirection = {};
  tzVector3 m_LastRepulsionVector = {};
  // The scripts' view: each kind's repulsion of the last update (fielders,
  // keepers, items, side lines, boss, in bit order; zero for a kind that
  // gave none), and the side line that cannot be steered off.
  tzVector3 m_LastKindRepulsionVector[5] = {};
  u8 m_SidelineUnavoidable = false;
  // The combined repulsion for AVOID_EVERYTHING, else the vector of the
  // lowest kind set in what.
  const tzVector3& GetLastRepulsionVector(u32 what) const;

  // The item in slot i (0 to AVOID_NUM_ITEM_SLOTS - 1) of the match's item
  // table (g_pPowerups); false for an empty slot.
  static bool ReadItemSlot(int i, AvoidItemState& out);
  // The stadium's boss; false while it is not on the pitch and attacking.
  static bool ReadBoss(AvoidBossState& out);

private:
  // Frozen or lying on the ground.
  bool IsOutOfAction() const;
  // Under the star, or invincible in its own super shot.
  bool IsUntouchable() const;
  // The owner's side's avoidance skill when it holds the ball (else unused).
  f32 GetAvoidanceSkill() const;
  // The ball's position when the owner holds it, else the owner's.
  tzVector2 GetReferencePoint() const;
};
