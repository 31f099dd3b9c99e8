// Avoidance: the repulsions from field players, goalkeepers, power-up items
// (and the release program's boss), their smoothing and decay, and the side
// lines and rounded corners as steering constraints.
#include "global/src/ai/avoidcontroller.h"

#include <algorithm>
#include <cmath>

#include "engine/global/src/debug/devtools.h"
#include "engine/global/src/debug/profile.h"
#include "engine/global/src/math/scalar.h"
#include "engine/global/src/physics/physicsshapes.h"
#include "global/src/ai/animproperties.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/field.h"
#include "global/src/ai/game.h"
#include "global/src/ai/skilltweaks.h"
#include "global/src/ai/team.h"
#include "global/src/gamerender/npcmanager.h"
#include "global/src/world/stadium.h"

// Bends a field player's desired direction and speed away from other players, keepers, items, the
// boss and the pitch boundary. Update tries the boundary first, then averages the pushes by
// weight, smooths or decays the result and applies it to the player. The order matters: the
// boundary pass records how near the line is, and the repulsion step uses that to keep a push from
// leading off the pitch. The bits in m_CurrentlyAvoiding carry over between steps and decide the
// smoothing and the boundary's wider release distance. The minimum-avoidance flag and the ignored
// player last for one Update.
f32 g_fAvoidPlayersMaxDistance = 2.5f;
// The distance share is 1 at this gap or less. The gap excludes both capsule radii, while the
// maximum above also serves as a cut-off on the distance between centres.
f32 g_fAvoidPlayersMinDistance = 0.5f;
#if TZ_RELEASE
f32 g_fAvoidPlayersDistanceCoeff = 6.5f;
#else
f32 g_fAvoidPlayersDistanceCoeff = 5.0f;
#endif
// Approaching at this speed or faster gives the full closing share; at 1.5 the share is 0.5, which
// the coefficient below turns into 1.5 of push.
f32 g_fAvoidPlayersMaxClosingSpeed = 3.0f;
f32 g_fAvoidPlayersClosingSpeedCoeff = 3.0f;
f32 g_fAvoidPlayersMagnitudeCoeff = 1.0f;
// The cap holds for the push from one other player, not for the sum over several.
f32 g_fAvoidPlayersMaxMagnitude = 10.0f;
f32 g_fAvoidPlayersMinAvoidCoeff = 0.3f;
f32 g_fAvoidPlayersTeammateCoeff = 1.0f;
f32 g_fAvoidPlayersMarkCoeff = 0.4f;
// Applied to m_pIgnoreThisPlayer, who is therefore avoided less but not wholly ignored.
f32 g_fAvoidPlayersTargetCoeff = 0.3f;
// Multiplied by the side's avoidance skill. Moving items use this value too, so changing it
// affects more than players.
f32 g_fAvoidPlayersHaveBallCoeff = 2.0f;

f32 g_fAvoidGoaliesMaxDistance = 4.0f;
f32 g_fAvoidGoaliesMinDistance = 0.5f;
f32 g_fAvoidGoaliesDistanceCoeff = 10.0f;
f32 g_fAvoidGoaliesMaxClosingSpeed = 3.0f;
f32 g_fAvoidGoaliesClosingSpeedCoeff = 3.0f;
f32 g_fAvoidGoaliesMagnitudeCoeff = 1.0f;
f32 g_fAvoidGoaliesMaxMagnitude = 10.0f;
f32 g_fAvoidGoaliesMinAvoidCoeff = 0.3f;
f32 g_fAvoidGoaliesOpponentCoeff = 1.5f;
f32 g_fAvoidGoaliesHaveBallCoeff = 1.5f;

f32 g_fAvoidPowerupsMaxDistance = 5.0f;
f32 g_fAvoidPowerupsMinDistance = 2.0f;
// This pair replaces the one above in the distance share of an item lying still. The cut-off
// between centres stays g_fAvoidPowerupsMaxDistance.
f32 g_fAvoidPowerupsMaxDistanceStatic = 3.0f;
f32 g_fAvoidPowerupsMinDistanceStatic = 1.0f;
#if TZ_RELEASE
f32 g_fAvoidPowerupsDistanceCoeff = 10.0f;
#else
f32 g_fAvoidPowerupsDistanceCoeff = 4.0f;
#endif
f32 g_fAvoidPowerupsMaxClosingSpeed = 4.0f;
f32 g_fAvoidPowerupsClosingSpeedCoeff = 15.0f;
f32 g_fAvoidPowerupsMagnitudeCoeff = 1.0f;
f32 g_fAvoidPowerupsMaxMagnitude = 30.0f;

// The weighted sum is divided by the total weight, so only the ratio between the kinds found
// counts; a kind found alone gets its full push whatever its nonzero weight.
f32 g_fAvoidPlayerRepulsionWeight = 1.0f;
f32 g_fAvoidGoalieRepulsionWeight = 1.0f;
f32 g_fAvoidPowerupRepulsionWeight = 1.0f;

// The share of the new push in the blend; the rest comes from the previous one. A higher value
// reacts faster and smooths less.
f32 g_fRepulsionVectorLowPassFilter = 0.5f;
// Applied once per Update without regard to dt, so the fade depends on the step rate.
f32 g_fRepulsionVectorDecay = 0.95f;
// Compared with the squared length, so a fading push is dropped once its length is about 0.316 or
// less.
f32 g_fRepulsionVectorMinimumLength = 0.1f;
// At this distance from the target or nearer, repulsions are not applied, so a push cannot keep
// the player from arriving.
f32 g_fMinimumDToDesiredPos = 0.5f;
f32 g_fMinimumRepulsion = 0.0f;
// A dot product: the push points about 139 degrees or more away from the desired direction.
f32 g_fAvoidMaxSidestepDP = -0.75f;
// A dot product with the inward normal: the push points outward by more than about 6 degrees from
// the line.
f32 g_fRepulsionMinSidelineDP = -0.1f;
// Avoiding a line starts at this gap and lasts until the larger one below is passed, so a player
// between the two does not flicker in and out.
f32 g_fAvoidSidelinesMaxDistanceIn = 0.5f;
f32 g_fAvoidSidelinesMaxDistanceOut = 1.0f;
// A dot product: heading within about 8 degrees of straight at the boundary stops the player
// instead of turning it along the line.
f32 g_fAvoidSidelinesStopDP = -0.99f;

#if TZ_RELEASE
// A dot product: a push within about 46 degrees of the desired direction also becomes a sidestep,
// since it would otherwise mostly drive the player onward.
f32 g_fAvoidMinSidestepDP = 0.7f;
f32 g_fAvoidGorathMaxDistance = 7.0f;
f32 g_fAvoidGorathMinDistance = 2.0f;
f32 g_fAvoidGorathDistanceCoeff = 10.0f;
f32 g_fAvoidGorathMaxClosingSpeed = 3.0f;
f32 g_fAvoidGorathClosingSpeedCoeff = 3.0f;
f32 g_fAvoidGorathMagnitudeCoeff = 1.0f;
f32 g_fAvoidGorathMaxMagnitude = 10.0f;
f32 g_fAvoidGorathHaveBallCoeff = 3.0f;
f32 g_fAvoidGorathRepulsionWeight = 1.0f;
#endif

#if !TZ_RELEASE
bool g_bDebugAvoidance = false;
#endif

namespace {

// Within this of its desired position a player ignores the side lines.
constexpr f32 kAvoidSidelinesMinDToDesiredPos = 0.25f;
// A side-line turn at least this sharp (dot product of the new and the
// actual direction below it) takes a carrier out of its turbo.
constexpr f32 kAvoidSharpTurnDP = 0.99f;
// An item moving no faster than the root of this counts as lying still.
constexpr f32 kAvoidStaticItemSpeedSq = 2.0f;
// The gap to an item is measured from this far round its centre (release:
// the item's own radius).
constexpr f32 kAvoidItemClearance = 1.0f;
// The get-up frame before which a fallen player is out of action.
constexpr f32 kAvoidFallenGetUpFrame = 25.0f;
// A signed angle within a quarter turn.
constexpr s32 kAvoidQuarterTurn = 0x4000;
constexpr tzColour kAvoidDebugColour = {{0, 0, 255, 255}};

tzVector2 AvoidVec2(f32 x, f32 y) { return tzVector2{{{x, y}}}; }
tzVector3 AvoidVec3(f32 x, f32 y, f32 z) { return tzVector3{{{x, y, z}}}; }
f32 AvoidDot2(const tzVector2& a, const tzVector2& b) { return a.x * b.x + a.y * b.y; }
f32 AvoidLength2(f32 x, f32 y) { return std::sqrt(x * x + y * y); }
f32 AvoidLength3(const tzVector3& v) { return std::sqrt(tzVecLengthSq(v)); }

// The 16-bit angle of (x, y); 0 for the zero vector.
u16 AvoidAngleOf(f32 x, f32 y) { return tzRadiansToAngle(std::atan2(y, x)); }
// The unit vector of a 16-bit angle.
tzVector2 AvoidDirectionOf(u16 angle) {
  const f32 radians = static_cast<f32>(angle) * CHARACTER_ANGLE_TO_RADIANS;
  return AvoidVec2(std::cos(radians), std::sin(radians));
}
// The signed 16-bit angle from one angle to another.
s32 AvoidAngleDiff(u16 from, u16 to) { return static_cast<s16>(static_cast<u16>(to - from)); }
s32 AvoidAbs(s32 v) { return v < 0 ? -v : v; }

// How near the gap is to the minimum: 0 at the maximum or beyond, 1 at the
// minimum or nearer (1 when the two are equal).
f32 AvoidDistanceFactor(f32 gap, f32 fMin, f32 fMax) {
  // Equal limits would divide by zero below.
  if (fMin == fMax) return 1.0f;
  // With a minimum of 0.5 and a maximum of 2.5, a gap of 1.5 gives (1.5 - 2.5) / (0.5 - 2.5) =
  // 0.5. Overlapping capsules have a negative gap, which clamps to 1.
  return tzClamp01((gap - fMax) / (fMin - fMax));
}
// The closing speed as a share of its maximum (1 when the maximum is 0).
f32 AvoidClosingFactor(f32 closing, f32 fMax) {
  if (fMax == 0.0f) return 1.0f;
  // Things moving apart have a negative closing speed, which clamps to 0, so separating weakens
  // the push but does not turn it into a pull.
  return tzClamp01(closing / fMax);
}
// How fast two things approach each other: d runs from the other to the
// owner; the speeds are taken along the x-y line from the owner to the other.
f32 AvoidClosingSpeed(const tzVector3& d, const tzVector3& v3OwnerVel, const tzVector3& v3OtherVel) {
  const f32 len = AvoidLength2(d.x, d.y);
  // One directly above the other leaves no line in the x-y plane to measure along.
  if (len == 0.0f) return 0.0f;
  const f32 ux = -d.x / len;
  const f32 uy = -d.y / len;
  // Positive when they approach. With the owner at the origin moving at +2 along x, and the other
  // at x = 2 moving at -1, the result is 2 - (-1) = 3.
  return (ux * v3OwnerVel.x + uy * v3OwnerVel.y) - (ux * v3OtherVel.x + uy * v3OtherVel.y);
}

f32 AvoidCapsuleRadius(const cPlayer* p) {
  // Without tuning the radius is 0, so the gap runs to that player's centre.
  return p != nullptr && p->m_pTweaks != nullptr ? p->m_pTweaks->fPhysCapsuleRadius : 0.0f;
}

// Relies on the with-ball turbo animations being numbered without a break between these two, with
// no other animation among them.
bool AvoidIsTurboWithBallAnim(s32 nAnimID) { return nAnimID >= ANIM_RUN_WB_TURBO && nAnimID <= ANIM_RUN_WB_TURBO_TURN_600; }

// Adds a push of the magnitude, capped, along d (of length len) to the sum;
// false when there is no push.
bool AddRepulsion(tzVector3& sum, f32 magnitude, f32 maxMagnitude, const tzVector3& d, f32 len) {
  // Reporting no push lets the caller clear that kind's bit. A carrier whose avoidance skill is 0
  // ends here, for instance.
  if (magnitude <= 0.0f) return false;
  if (magnitude > maxMagnitude) magnitude = maxMagnitude;
  // Dividing by len makes d a unit vector, so the caller has to rule out a length of 0 first.
  for (int k = 0; k < 3; ++k) sum.e[k] += magnitude * d.e[k] / len;
  return true;
}

}  // namespace

// ---- what is read of the items and the boss ---------------------------------------------------

static_assert(AVOID_NUM_ITEM_SLOTS == POWERUP_NUM_SLOTS, "avoidance reads every item slot");

bool AvoidController::ReadItemSlot(int i, AvoidItemState& out) {
  // A false return here or for an empty slot leaves the output untouched.
  if (i < 0 || i >= AVOID_NUM_ITEM_SLOTS) return false;
  const PowerupBase* item = g_pPowerups[i];
  if (item == nullptr) return false;
  out.bPresent = true;
  out.v3Position = item->m_v3Position;
  out.v3Velocity = item->m_v3Velocity;
  // The item's sphere (a bare item has none).
  const PhysicsObject* body = item->m_pPhysicsObject;
  const bool sphere =
      body != nullptr && (body->GetObjectType() == PHYSICS_OBJECT_SHELL || body->GetObjectType() == PHYSICS_OBJECT_BANANA);
  // The cast is valid only for the two body types tested above; another body, or none, counts as a
  // point.
  out.fRadius = sphere ? static_cast<const PhysicsSphere*>(body)->GetRadius() : 0.0f;
  return true;
}

bool AvoidController::ReadBoss(AvoidBossState& out) {
  const BasicStadium* stadium = BasicStadium::GetCurrentStadium();
  const NPCManager* npcs = stadium != nullptr ? stadium->mpNPCManager : nullptr;
  const Gorath* boss = npcs != nullptr ? npcs->mpGorath : nullptr;
  // The boss takes part only while a stadium has one and it is not hidden.
  if (boss == nullptr || boss->meGorathState == GORATH_STATE_HIDDEN) return false;
  out.bActive = true;
  out.v3Position = boss->mv3Position;
  // The boss keeps no velocity of its own.
  out.v3Velocity = AvoidVec3(0.0f, 0.0f, 0.0f);
  return true;
}

// ---- construction ------------------------------------------------------------------------

AvoidController::AvoidController(cFielder* f)
    : m_pFielder(f), m_pFTweaks(f != nullptr ? static_cast<const FielderTweaks*>(f->m_pTweaks) : nullptr) {}

// ---- the owner's state ---------------------------------------------------------------------

bool AvoidController::IsOutOfAction() const {
  return m_pFielder->IsFrozen() || m_pFielder->IsFallenDown(kAvoidFallenGetUpFrame);
}

bool AvoidController::IsUntouchable() const {
  // Such a player passes through field players and items without steering round them, but Update
  // still lets keepers, the boss and the side lines act on it.
  return m_pFielder->m_ePowerup == POWER_UP_STAR || m_pFielder->mActionShootToScoreVars.isCurrentlyInvincible;
}

f32 AvoidController::GetAvoidanceSkill() const {
  return SkillTweaks::GetSkillTweaks(m_pFielder->GetSide()).Off_Avoidance;
}

tzVector2 AvoidController::GetReferencePoint() const {
  // A carrier is measured from the ball, so that the ball, and not just the player, is kept off
  // the boundary.
  const tzVector3& p = m_pFielder->m_pBall != nullptr ? m_pFielder->m_pBall->m_v3Position : m_pFielder->m_v3Position;
  return AvoidVec2(p.x, p.y);
}

f32 AvoidController::GetDistanceToDesiredPosition() {
  cFielder* f = m_pFielder;
  // A negative value marks the distance as not worked out yet. Code that moves the player or its
  // target has to make it negative again, or the old distance is returned.
  if (f->m_fDistanceToDesiredPosition < 0.0f) {
    f->m_fDistanceToDesiredPosition = AvoidLength2(f->m_v3Position.x - f->m_v3DesiredPosition.x,
                                                   f->m_v3Position.y - f->m_v3DesiredPosition.y);
  }
  return f->m_fDistanceToDesiredPosition;
}

// ---- the step --------------------------------------------------------------------------------

void AvoidController::Update(float dt) {
  CProfileManager::Start_Profile("AvoidController::Update");
  // A bare field player is given its tuning after it is made.
  if (m_pFTweaks == nullptr) m_pFTweaks = static_cast<const FielderTweaks*>(m_pFielder->m_pTweaks);
  // Still without tuning, so nothing can be computed. The one-step requests are dropped and the
  // profile is closed, as at the normal exit.
  if (m_pFTweaks == nullptr) {
    m_UseMinimumAvoidance = false;
    m_pIgnoreThisPlayer = nullptr;
    CProfileManager::Stop_Profile();
    return;
  }

  const bool outOfAction = IsOutOfAction();
  const bool untouchable = IsUntouchable();
  // This comes before the repulsions because it may change the desired direction they start from,
  // and because it sets the near-line state that ApplyRepulsionVector reads.
  if ((m_ThingsToAvoid & AVOID_SIDELINES) != 0 && !outOfAction) AvoidSidelines();
  // Read before the bits are updated below, so it tells whether the previous step was avoiding a
  // player, keeper or boss. A first push therefore acts at full strength, and items alone do not
  // bring on smoothing.
  const bool smooth = (m_CurrentlyAvoiding & (AVOID_FIELDERS | AVOID_GOALIES | AVOID_GORATH)) != 0;

  tzVector3 sum = AvoidVec3(0.0f, 0.0f, 0.0f);
  f32 weights = 0.0f;
  // One kind of repulsion: added with its weight, its bit set when it found
  // something and cleared when not.
  auto add = [&](bool found, const tzVector3& v, f32 weight, u32 bit) {
    // Turns the bit into its position, the index of that kind's stored vector: a bit of 1 << 2
    // gives 2.
    int kind = 0;
    while (kind < 4 && (bit & (1u << kind)) == 0) ++kind;
    // Stored before weighting, and zeroed when nothing was found, so GetLastRepulsionVector does
    // not report an old push.
    m_LastKindRepulsionVector[kind] = found ? v : AvoidVec3(0.0f, 0.0f, 0.0f);
    if (found) {
      for (int k = 0; k < 3; ++k) sum.e[k] += v.e[k] * weight;
      weights += weight;
      m_CurrentlyAvoiding |= bit;
    } else {
      m_CurrentlyAvoiding &= ~bit;
    }
  };
  tzVector3 v = {};
  if ((m_ThingsToAvoid & AVOID_FIELDERS) != 0 && !untouchable && !outOfAction)
    add(CalcFielderRepulsionVector(v), v, g_fAvoidPlayerRepulsionWeight, AVOID_FIELDERS);
  if ((m_ThingsToAvoid & AVOID_POWERUPS) != 0 && !outOfAction)
    add(CalcPowerupRepulsionVector(v), v, g_fAvoidPowerupRepulsionWeight, AVOID_POWERUPS);
  if ((m_ThingsToAvoid & AVOID_GOALIES) != 0 && !outOfAction)
    add(CalcGoalieRepulsionVector(v), v, g_fAvoidGoalieRepulsionWeight, AVOID_GOALIES);
  if ((m_ThingsToAvoid & AVOID_GORATH) != 0 && !outOfAction) {
#if TZ_RELEASE
    add(CalcGorathRepulsionVector(v), v, g_fAvoidGorathRepulsionWeight, AVOID_GORATH);
#else
    // Without the boss repulsion the bit is cleared, so that it alone cannot make the step count
    // as avoiding.
    m_CurrentlyAvoiding &= ~static_cast<u32>(AVOID_GORATH);
#endif
  }

  // The side-line bit alone also leads here. The weights are then 0, r stays zero, and the
  // remembered push is replaced by zero instead of fading.
  if (m_CurrentlyAvoiding != 0) {
    tzVector3 r = AvoidVec3(0.0f, 0.0f, 0.0f);
    // An average, not a sum: pushes of 4 and 2 in the same direction with weights of 1 give 3.
    if (weights != 0.0f)
      for (int k = 0; k < 3; ++k) r.e[k] = sum.e[k] / weights;
    tzVector3 applied = r;
    if (smooth) {
      for (int k = 0; k < 3; ++k)
        applied.e[k] = g_fRepulsionVectorLowPassFilter * r.e[k] +
                       (1.0f - g_fRepulsionVectorLowPassFilter) * m_LastRepulsionVector.e[k];
    }
    ApplyRepulsionVector(applied);
    // The unsmoothed push is remembered, so the blend reaches back one step only. With a filter of
    // 0.5, a push of 2 after one of 4 is applied as 3, and the next step blends with 2.
    m_LastRepulsionVector = r;
  } else {
    // Nothing is being avoided now, so the last push fades instead of ending abruptly. One of
    // length 1 is still applied for 22 steps and cleared on the 23rd. It is dropped at once when
    // the player has nothing set to avoid.
    tzVector3 w = m_LastRepulsionVector;
    for (int k = 0; k < 3; ++k) w.e[k] *= g_fRepulsionVectorDecay;
    if (m_ThingsToAvoid != 0 && tzVecLengthSq(w) > g_fRepulsionVectorMinimumLength) {
      ApplyRepulsionVector(w);
      m_LastRepulsionVector = w;
    } else {
      m_LastRepulsionVector = AvoidVec3(0.0f, 0.0f, 0.0f);
    }
  }

  // Both requests hold for a single step, so whoever wants them has to set them again before the
  // next Update.
  m_UseMinimumAvoidance = false;
  m_pIgnoreThisPlayer = nullptr;
  CProfileManager::Stop_Profile();
}

// ---- applying a repulsion -------------------------------------------------------------------

void AvoidController::ApplyRepulsionVector(const tzVector3& v3Repulsion) {
  cFielder* f = m_pFielder;
  if (GetDistanceToDesiredPosition() <= g_fMinimumDToDesiredPos) return;
  const f32 m = AvoidLength3(v3Repulsion);
  // The test for zero protects the division below even if the tunable minimum is set under 0.
  if (m <= g_fMinimumRepulsion || m == 0.0f) return;

  tzVector3 r = v3Repulsion;
  tzVector3 rHat = AvoidVec3(r.x / m, r.y / m, r.z / m);
  const tzVector2 D = AvoidDirectionOf(f->m_aDesiredMovementDirection);
  // The cosine between the desired direction and the push, both of unit length; a push with a z
  // part gives a smaller value.
  const f32 dp = D.x * rHat.x + D.y * rHat.y;
#if TZ_RELEASE
  const bool sidestep = dp <= g_fAvoidMaxSidestepDP || dp >= g_fAvoidMinSidestepDP;
#else
  const bool sidestep = dp <= g_fAvoidMaxSidestepDP;
#endif
  if (sidestep) {
    // Nearly straight back (or, in the release program, straight on): step
    // aside, a quarter turn from the desired direction toward the push.
    const s32 side = AvoidAngleDiff(f->m_aDesiredMovementDirection, AvoidAngleOf(rHat.x, rHat.y));
    // A positive difference is counter-clockwise, so D = (1, 0) with the push slightly to the left
    // gives (0, 1). A difference of 0, or of 0x8000, which reads as -32768, goes to the right.
    const tzVector2 step = side > 0 ? AvoidVec2(-D.y, D.x) : AvoidVec2(D.y, -D.x);
    rHat = AvoidVec3(step.x, step.y, rHat.z);
    // The strength is kept but now acts across the path, so it turns the player where a push
    // straight back would mainly cancel its speed.
    r = AvoidVec3(m * step.x, m * step.y, m * rHat.z);
  }

  // The normal points into the pitch, so a negative product means outward. The test uses the
  // direction after any sidestep, which may itself lead over the line.
  if (m_VeryCloseToSideline && rHat.x * m_SidelineNormal.x + rHat.y * m_SidelineNormal.y < g_fRepulsionMinSidelineDP) {
    // The push leads out of the pitch: along the line instead, or inward.
    const tzVector2 s = m_SidelineDirection;
    const f32 sLen = AvoidLength2(s.x, s.y);
    if (sLen != 0.0f) {
      const tzVector2 u = AvoidVec2(s.x / sLen, s.y / sLen);
      const f32 along = rHat.x * u.x + rHat.y * u.y;
      // Mirrors the push about u, the desired heading stored when the boundary was tried. With u =
      // (1, 0), a push of (0.6, -0.8) becomes (0.6, 0.8): the part along u stays, the part across
      // it is reversed, and z is dropped.
      r = AvoidVec3(m * (2.0f * along * u.x - rHat.x), m * (2.0f * along * u.y - rHat.y), 0.0f);
    } else {
      // Without a stored heading there is nothing to mirror about, so the push goes straight
      // inward.
      r = AvoidVec3(m * m_SidelineNormal.x, m * m_SidelineNormal.y, 0.0f);
    }
  }

  // The push is added to the desired velocity as if it were a velocity: a speed of 4 along x with
  // a push of 3 along y turns the player by about 37 degrees. Only the angle is taken from the
  // sum; the speed is handled by the floor below.
  const f32 vx = f->m_fDesiredSpeed * D.x + r.x;
  const f32 vy = f->m_fDesiredSpeed * D.y + r.y;
  const u16 angle = AvoidAngleOf(vx, vy);
  f->m_aDesiredMovementDirection = angle;
  // A strafing player keeps its facing and only its path bends.
  if (f->m_eMovementState != MOVEMENT_STRAFING) f->m_aDesiredFacingDirection = angle;

  // The desired speed is raised to a floor: the with-ball run for a carrier,
  // else the jog or the run, whichever is nearer the new velocity's speed.
  f32 floor = m_pFTweaks->fRunningWBSpeed;
  if (f->m_pBall == nullptr) {
    const f32 speed = AvoidLength2(vx, vy);
    const f32 jog = m_pFTweaks->fJoggingSpeed;
    const f32 run = m_pFTweaks->fRunningSpeed;
    // With a jog of 4 and a run of 8, a new speed of 5 picks the jog; a tie picks the run.
    floor = std::fabs(jog - speed) < std::fabs(run - speed) ? jog : run;
  }
  // Only raised, so a player already faster than the floor keeps its speed.
  if (f->m_fDesiredSpeed < floor) f->m_fDesiredSpeed = floor;

#if !TZ_RELEASE
  if (g_bDebugAvoidance) {
    const tzVector3 to = AvoidVec3(f->m_v3Position.x + 0.5f * r.x, f->m_v3Position.y + 0.5f * r.y,
                                   f->m_v3Position.z + 0.5f * r.z);
    g_ShapeRenderer.DrawLine3D(f->m_v3Position, to, kAvoidDebugColour, true);
  }
#endif
}

// ---- repulsions -------------------------------------------------------------------------------

bool AvoidController::CalcFielderRepulsionVector(tzVector3& v3OutRepulsion) {
  cFielder* f = m_pFielder;
  v3OutRepulsion = AvoidVec3(0.0f, 0.0f, 0.0f);
  bool found = false;
  const f32 ownRadius = m_pFTweaks->fPhysCapsuleRadius;
  for (cTeam* team : g_pTeams) {
    if (team == nullptr) continue;
    for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
      cPlayer* other = team->m_pPlayers[i];
      // Keepers are skipped here because they have their own repulsion with its own tuning.
      if (other == nullptr || other == f || !other->IsFielderType()) continue;
      const tzVector3 d = AvoidVec3(f->m_v3Position.x - other->m_v3Position.x, f->m_v3Position.y - other->m_v3Position.y,
                                    f->m_v3Position.z - other->m_v3Position.z);
      const f32 len = AvoidLength3(d);
      // Two players at one point have no direction to part in.
      if (len > g_fAvoidPlayersMaxDistance || len == 0.0f) continue;
      // The cut-off above used the distance between centres; the strength depends on the space
      // left between the two capsules.
      const f32 gap = len - ownRadius - AvoidCapsuleRadius(other);
      const f32 closing = AvoidClosingSpeed(d, f->m_v3Velocity, other->m_v3Velocity);
      // With a coefficient of 5, a gap of 1.5 and a closing speed of 1.5 give 5 * 0.5 + 3 * 0.5 =
      // 4.
      f32 magnitude = (g_fAvoidPlayersDistanceCoeff *
                           AvoidDistanceFactor(gap, g_fAvoidPlayersMinDistance, g_fAvoidPlayersMaxDistance) +
                       g_fAvoidPlayersClosingSpeedCoeff * AvoidClosingFactor(closing, g_fAvoidPlayersMaxClosingSpeed)) *
                      g_fAvoidPlayersMagnitudeCoeff;
      // The factors below multiply together. With minimum avoidance on, the player's own mark
      // gives 0.3 * 0.4 = 0.12 of the push, so 4 becomes 0.48.
      if (m_UseMinimumAvoidance) magnitude *= g_fAvoidPlayersMinAvoidCoeff;
      if (f->IsOnSameTeam(other)) magnitude *= g_fAvoidPlayersTeammateCoeff;
      if (other == f->m_pMark) magnitude *= g_fAvoidPlayersMarkCoeff;
      if (other == m_pIgnoreThisPlayer) magnitude *= g_fAvoidPlayersTargetCoeff;
      if (f->m_pBall != nullptr) magnitude *= g_fAvoidPlayersHaveBallCoeff * GetAvoidanceSkill();
      // Pushes from several players add up and may cancel: a player midway between two others can
      // end with a zero sum and still count as avoiding.
      if (AddRepulsion(v3OutRepulsion, magnitude, g_fAvoidPlayersMaxMagnitude, d, len)) found = true;
    }
  }
  return found;
}

bool AvoidController::CalcGoalieRepulsionVector(tzVector3& v3OutRepulsion) {
  cFielder* f = m_pFielder;
  v3OutRepulsion = AvoidVec3(0.0f, 0.0f, 0.0f);
  bool found = false;
  const f32 ownRadius = m_pFTweaks->fPhysCapsuleRadius;
  for (cTeam* team : g_pTeams) {
    if (team == nullptr) continue;
    // The keeper is looked up in the team's last slot, and its type is checked in case another
    // kind of player stands there.
    cPlayer* keeper = team->m_pPlayers[g_nNumPlayersPerTeam - 1];
    if (keeper == nullptr || !keeper->IsGoalieType()) continue;
    const tzVector3 d = AvoidVec3(f->m_v3Position.x - keeper->m_v3Position.x, f->m_v3Position.y - keeper->m_v3Position.y,
                                  f->m_v3Position.z - keeper->m_v3Position.z);
    const f32 len = AvoidLength3(d);
    if (len > g_fAvoidGoaliesMaxDistance || len == 0.0f) continue;
    const f32 gap = len - ownRadius - AvoidCapsuleRadius(keeper);
    const f32 closing = AvoidClosingSpeed(d, f->m_v3Velocity, keeper->m_v3Velocity);
    // A touching keeper approached at full closing speed gives 10 + 3 = 13 before the factors,
    // which AddRepulsion then caps at 10.
    f32 magnitude =
        (g_fAvoidGoaliesDistanceCoeff * AvoidDistanceFactor(gap, g_fAvoidGoaliesMinDistance, g_fAvoidGoaliesMaxDistance) +
         g_fAvoidGoaliesClosingSpeedCoeff * AvoidClosingFactor(closing, g_fAvoidGoaliesMaxClosingSpeed)) *
        g_fAvoidGoaliesMagnitudeCoeff;
    if (m_UseMinimumAvoidance) magnitude *= g_fAvoidGoaliesMinAvoidCoeff;
    // The other side's keeper is given a wider berth than the player's own.
    if (!f->IsOnSameTeam(keeper)) magnitude *= g_fAvoidGoaliesOpponentCoeff;
    if (f->m_pBall != nullptr) magnitude *= g_fAvoidGoaliesHaveBallCoeff * GetAvoidanceSkill();
    if (AddRepulsion(v3OutRepulsion, magnitude, g_fAvoidGoaliesMaxMagnitude, d, len)) found = true;
  }
  return found;
}

bool AvoidController::CalcPowerupRepulsionVector(tzVector3& v3OutRepulsion) {
  cFielder* f = m_pFielder;
  v3OutRepulsion = AvoidVec3(0.0f, 0.0f, 0.0f);
  if (IsUntouchable()) return false;
  bool found = false;
  const f32 ownRadius = m_pFTweaks->fPhysCapsuleRadius;
  for (int i = 0; i < AVOID_NUM_ITEM_SLOTS; ++i) {
    AvoidItemState item;
    if (!ReadItemSlot(i, item)) continue;
    const tzVector3& pos = item.v3Position;
    const tzVector3& vel = item.v3Velocity;
    const tzVector3 d = AvoidVec3(f->m_v3Position.x - pos.x, f->m_v3Position.y - pos.y, f->m_v3Position.z - pos.z);
    const f32 len = AvoidLength3(d);
    // The same cut-off serves still and moving items. A still one between the static maximum and
    // this distance gets a share of 0 and so adds nothing.
    if (len > g_fAvoidPowerupsMaxDistance || len == 0.0f) continue;
#if TZ_RELEASE
    const f32 gap = len - (item.fRadius + ownRadius);
#else
    const f32 gap = len - (kAvoidItemClearance + ownRadius);
#endif
    f32 magnitude = 0.0f;
    if (tzVecLengthSq(vel) <= kAvoidStaticItemSpeedSq) {
      // A still item pushes by distance alone, with no extra for a carrier. A gap of 2 gives (2 -
      // 3) / (1 - 3) = 0.5 of the coefficient.
      magnitude = g_fAvoidPowerupsDistanceCoeff *
                  AvoidDistanceFactor(gap, g_fAvoidPowerupsMinDistanceStatic, g_fAvoidPowerupsMaxDistanceStatic);
    } else {
      const f32 closing = AvoidClosingSpeed(d, f->m_v3Velocity, vel);
      // A gap of 3.5 gives a distance share of 0.5 and a closing speed of 2 another 0.5. The
      // closing part is then 7.5, so an item's approach counts for more than its nearness.
      magnitude = g_fAvoidPowerupsDistanceCoeff *
                      AvoidDistanceFactor(gap, g_fAvoidPowerupsMinDistance, g_fAvoidPowerupsMaxDistance) +
                  g_fAvoidPowerupsClosingSpeedCoeff * AvoidClosingFactor(closing, g_fAvoidPowerupsMaxClosingSpeed);
      if (f->m_pBall != nullptr) magnitude *= g_fAvoidPlayersHaveBallCoeff * GetAvoidanceSkill();
    }
    magnitude *= g_fAvoidPowerupsMagnitudeCoeff;
    if (AddRepulsion(v3OutRepulsion, magnitude, g_fAvoidPowerupsMaxMagnitude, d, len)) found = true;
  }
  return found;
}

#if TZ_RELEASE
// There is one boss at most, so its push is written straight to the output with the same cap rule
// as AddRepulsion, not summed.
bool AvoidController::CalcGorathRepulsionVector(tzVector3& v3OutRepulsion) {
  cFielder* f = m_pFielder;
  v3OutRepulsion = AvoidVec3(0.0f, 0.0f, 0.0f);
  AvoidBossState boss;
  if (!ReadBoss(boss)) return false;
  const tzVector3 d = AvoidVec3(f->m_v3Position.x - boss.v3Position.x, f->m_v3Position.y - boss.v3Position.y,
                                f->m_v3Position.z - boss.v3Position.z);
  const f32 len = AvoidLength3(d);
  if (len > g_fAvoidGorathMaxDistance || len == 0.0f) return false;
  // Without the game's tuning the boss counts as a point.
  const f32 bossRadius = g_pGame != nullptr && g_pGame->m_pGameTweaks != nullptr ? g_pGame->m_pGameTweaks->fGorathRadius : 0.0f;
  const f32 gap = len - m_pFTweaks->fPhysCapsuleRadius - bossRadius;
  // The boss is given a zero velocity, so this is just the player's own speed toward it.
  const f32 closing = AvoidClosingSpeed(d, f->m_v3Velocity, boss.v3Velocity);
  // A gap of 4.5 gives (4.5 - 7) / (2 - 7) = 0.5, so 5 from distance before the closing part is
  // added.
  f32 magnitude =
      (g_fAvoidGorathDistanceCoeff * AvoidDistanceFactor(gap, g_fAvoidGorathMinDistance, g_fAvoidGorathMaxDistance) +
       g_fAvoidGorathClosingSpeedCoeff * AvoidClosingFactor(closing, g_fAvoidGorathMaxClosingSpeed)) *
      g_fAvoidGorathMagnitudeCoeff;
  if (f->m_pBall != nullptr) magnitude *= g_fAvoidGorathHaveBallCoeff * GetAvoidanceSkill();
  if (magnitude <= 0.0f) return false;
  if (magnitude > g_fAvoidGorathMaxMagnitude) magnitude = g_fAvoidGorathMaxMagnitude;
  for (int k = 0; k < 3; ++k) v3OutRepulsion.e[k] = magnitude * d.e[k] / len;
  return true;
}
#endif

// ---- side lines and corners ------------------------------------------------------------------------

bool AvoidController::AvoidSidelines() {
  cFielder* f = m_pFielder;
  // Almost at its target, the player may go right up to the line. Clearing the bit also means that
  // avoiding starts again only at the nearer distance.
  if (GetDistanceToDesiredPosition() <= kAvoidSidelinesMinDToDesiredPos) {
    m_CurrentlyAvoiding &= ~static_cast<u32>(AVOID_SIDELINES);
    return false;
  }
  const tzVector2 A = AvoidDirectionOf(f->m_aActualMovementDirection);
  const tzVector2 D = AvoidDirectionOf(f->m_aDesiredMovementDirection);
  tzVector2 N = D;
  // Set by every line or corner tried below that the player is near, so that
  // a later line does not clear what an earlier one found.
  m_VeryCloseToSideline = false;

  bool applied = false;
  // Corners go first, and the straight lines are tried only if no corner applied, because the arc
  // cuts off the square corner where two lines would meet. The first match ends the search.
  for (const sCornerSegment& corner : cField::mCorners) {
    if (CalcDesiredVelocityToAvoidCorner(N, corner, D, A)) {
      applied = true;
      break;
    }
  }
  if (!applied) {
    for (const sSideLinePlane& line : cField::mSidelines) {
      // The stored normal points out of the pitch, while the avoidance below expects the inward
      // one.
      const tzVector2 inward = AvoidVec2(-line.vNormal.x, -line.vNormal.y);
      tzVector2 point = AvoidVec2(f->m_v3Position.x, f->m_v3Position.y);
      // The lines run along the axes, so the nearest point replaces one coordinate. With normal
      // (0, -1) and distance 10, a player at x = 3 gets (3, -10).
      if (line.vNormal.x != 0.0f) point.x = line.fDistance * line.vNormal.x;
      else point.y = line.fDistance * line.vNormal.y;
      if (CalcDesiredVelocityToAvoidSideline(N, D, A, point, inward)) {
        applied = true;
        break;
      }
    }
  }

  if (applied) {
    // A zero vector is how the routines below ask for a stop; it has no angle, so the direction is
    // left as it was.
    const bool stop = N.x == 0.0f && N.y == 0.0f;
    if (stop) {
      // Heading straight at the boundary: the player stops there.
      f->m_fDesiredSpeed = 0.0f;
    } else {
      const u16 angle = AvoidAngleOf(N.x, N.y);
      f->m_aDesiredMovementDirection = angle;
      f->m_aDesiredFacingDirection = angle;
    }
    // Compared with the direction the player is actually moving in, not the desired one: a turn of
    // more than about 8 degrees counts as sharp, and so does a stop.
    const bool sharp = stop || AvoidDot2(N, A) < kAvoidSharpTurnDP;
    // Relies on the running states being numbered together between these two.
    const bool running = f->m_eActionState >= ACTION_RUNNING && f->m_eActionState <= ACTION_RUNNING_WB_TURBO_TURN;
    if (sharp && running && f->m_pBall != nullptr) {
      if (f->m_fDesiredSpeed > m_pFTweaks->fRunningWBSpeed) f->m_fDesiredSpeed = m_pFTweaks->fRunningWBSpeed;
      if (AvoidIsTurboWithBallAnim(f->m_eAnimID)) {
        // The turbo ends: back to the with-ball run along the facing.
        f->CleanUpAction();
        // Set after CleanUpAction, which therefore still runs with the old action state in place.
        f->m_eActionState = ACTION_RUNNING_WB;
        f->mActionRunningVars.eLastStrafeDirection = STRAFE_IDLE;
        f->mActionRunningWBVars.bWaitForAnimToFinish = false;
        f->m_aActualMovementDirection = f->m_aActualFacingDirection;
        f->SetMovementState(MOVEMENT_RUNNING, m_pFTweaks->fRunningWBDirectionSeekSpeed,
                            m_pFTweaks->fRunningWBDirectionSeekFalloff);
        f->m_fAccel = m_pFTweaks->fRunningWBAccel;
        f->m_fDecel = m_pFTweaks->fRunningWBDecel;
      }
    }
    // The bit widens the limit for the next step, and it also makes Update count this step as
    // avoiding.
    m_CurrentlyAvoiding |= AVOID_SIDELINES;
  } else {
    m_CurrentlyAvoiding &= ~static_cast<u32>(AVOID_SIDELINES);
  }
  return applied;
}

bool AvoidController::CalcDesiredVelocityToAvoidSideline(tzVector2& vNewDesiredVelDir,
                                                         const tzVector2& vCurrentDesiredVelDir,
                                                         const tzVector2& vCurrentVelDir, const tzVector2& vSidelinePos,
                                                         const tzVector2& vSidelineNormal) {
  const tzVector2 ref = GetReferencePoint();
  const f32 gap = AvoidLength2(ref.x - vSidelinePos.x, ref.y - vSidelinePos.y) - m_pFTweaks->fPhysCapsuleRadius;
  // At a gap of 0.8 a player not yet avoiding is left alone, while one already avoiding goes on
  // until the gap passes 1.0.
  const f32 limit =
      (m_CurrentlyAvoiding & AVOID_SIDELINES) != 0 ? g_fAvoidSidelinesMaxDistanceOut : g_fAvoidSidelinesMaxDistanceIn;
  // Recorded at the wider distance whatever the heading, because a repulsion can push a player
  // over the line even when it is running inward.
  if (gap <= g_fAvoidSidelinesMaxDistanceOut) {
    m_VeryCloseToSideline = true;
    m_SidelineNormal = vSidelineNormal;
    // Taken before the output is overwritten below, so it holds the heading the player wanted,
    // which ApplyRepulsionVector mirrors a push about.
    m_SidelineDirection = vNewDesiredVelDir;
  }
  const f32 toward = AvoidDot2(vSidelineNormal, vCurrentDesiredVelDir);
  // A player heading inward needs no correction. A heading exactly parallel gives 0 and goes on,
  // but comes out unchanged.
  if (gap > limit || toward > 0.0f) return false;
  if (toward > g_fAvoidSidelinesStopDP) {
    // Along the line, on the side the player was heading.
    tzVector2 along = AvoidVec2(-vSidelineNormal.y, vSidelineNormal.x);
    // With the inward normal (0, 1), along starts as (-1, 0). A desired direction of (0.8, -0.6)
    // gives -0.8, so it is flipped to (1, 0).
    if (AvoidDot2(along, vCurrentDesiredVelDir) < 0.0f) along = AvoidVec2(-along.x, -along.y);
    vNewDesiredVelDir = along;
  } else {
    vNewDesiredVelDir = AvoidVec2(0.0f, 0.0f);
  }
  return true;
}

bool AvoidController::CalcDesiredVelocityToAvoidCorner(tzVector2& vNewDesiredVelDir, const sCornerSegment& corner,
                                                       const tzVector2& vCurrentDesiredVelDir,
                                                       const tzVector2& vCurrentVelDir) {
  const cFielder* f = m_pFielder;
  // Within a quarter turn of both ends: inside the corner's arc.
  auto withinArc = [&corner](f32 x, f32 y) {
    const u16 a = AvoidAngleOf(x, y);
    // Taking the larger of the two differences avoids ordering the ends or handling the wrap at 0.
    // For an arc from 0 to 0x4000, an angle of 0x2000 passes, while 0x5000 is too far from the
    // start.
    const s32 most = std::max(AvoidAbs(AvoidAngleDiff(corner.thetaStart, a)), AvoidAbs(AvoidAngleDiff(corner.thetaEnd, a)));
    return most <= kAvoidQuarterTurn;
  };
  const tzVector2 ref = GetReferencePoint();
  const f32 rx = ref.x - corner.vCenter.x;
  const f32 ry = ref.y - corner.vCenter.y;
  const f32 refDistance = AvoidLength2(rx, ry);
  // A point at the centre is as far from the arc as the pitch allows.
  if (refDistance > corner.fRadius || refDistance == 0.0f || !withinArc(rx, ry)) return false;

  const f32 ox = f->m_v3Position.x - corner.vCenter.x;
  const f32 oy = f->m_v3Position.y - corner.vCenter.y;
  const f32 ownDistance = AvoidLength2(ox, oy);
  // The reference point may be the ball, so the player's own position is tested separately; it can
  // still be outside the arc.
  if (ownDistance != 0.0f && withinArc(ox, oy)) {
    // The arc acts as a side line at its nearest point.
    const tzVector2 u = AvoidVec2(ox / ownDistance, oy / ownDistance);
    // The nearest point lies on the ray from the centre through the player: centre (10, 5), radius
    // 4 and u = (1, 0) give (14, 5), with the inward normal (-1, 0).
    const tzVector2 point = AvoidVec2(corner.vCenter.x + corner.fRadius * u.x, corner.vCenter.y + corner.fRadius * u.y);
    return CalcDesiredVelocityToAvoidSideline(vNewDesiredVelDir, vCurrentDesiredVelDir, vCurrentVelDir, point,
                                              AvoidVec2(-u.x, -u.y));
  }
  // Only the ball is inside the arc: a turbo carrier stops short of it.
  if (f->m_pBall == nullptr || !AvoidIsTurboWithBallAnim(f->m_eAnimID)) return false;
  // From here the ball's position decides, since the player has no place on this arc.
  const tzVector2 u = AvoidVec2(rx / refDistance, ry / refDistance);
  const tzVector2 point = AvoidVec2(corner.vCenter.x + corner.fRadius * u.x, corner.vCenter.y + corner.fRadius * u.y);
  const f32 gap = AvoidLength2(ref.x - point.x, ref.y - point.y) - m_pFTweaks->fPhysCapsuleRadius;
  const f32 limit =
      (m_CurrentlyAvoiding & AVOID_SIDELINES) != 0 ? g_fAvoidSidelinesMaxDistanceOut : g_fAvoidSidelinesMaxDistanceIn;
  // Uses the same two limits as a side line. A heading back into the pitch is let through; a
  // heading outward or along the arc becomes a stop.
  if (gap > limit || AvoidDot2(AvoidVec2(-u.x, -u.y), vCurrentDesiredVelDir) > 0.0f) return false;
  vNewDesiredVelDir = AvoidVec2(0.0f, 0.0f);
  return true;
}

const tzVector3& AvoidController::GetLastRepulsionVector(u32 what) const {
  // The combined push as last remembered: the weighted average before smoothing, or its faded
  // remainder.
  if (what == AVOID_EVERYTHING) return m_LastRepulsionVector;
  for (int kind = 0; kind < 5; ++kind)
    if ((what & (1u << kind)) != 0) return m_LastKindRepulsionVector[kind];
  return m_LastRepulsionVector;
}
