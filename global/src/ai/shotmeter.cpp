// The shot meter's three values: speed, score and aim.
#include "engine/global/src/math/scalar.h"
#include "global/src/ai/shotmeter.h"

#include <cmath>

#include "engine/global/src/core/debug.h"
#include "engine/global/src/math/random.h"
#include "global/src/ai/aipad.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/game.h"
#include "global/src/ai/net.h"
#include "global/src/ai/scripts/fuzzyquestions.h"
#include "global/src/ai/scripts/releasequestions.h"
#include "global/src/ai/team.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/triggers/charactertriggers.h"

#if TZ_RELEASE
// Turns wind-up time, positions, tweak weights and the pad into a shot's speed, score and aim
// values. A charged shot enters through ShotReleased or CalcShotMeterValue and a first-time shot
// through CalcOneTimerValue. Both ways set m_fSpeedValue first, because CalcScoreValue blends it
// into the score, and end with the aim. The shooter must not be null on either way in. The two
// builds share this flow but differ in distances, speed formulas and score terms.
f32 gfOnetimerMinDistance = 7.5f;
f32 gfOnetimerMaxDistance = 20.0f;
#else
f32 gfOnetimerMinDistance = 9.0f;
f32 gfOnetimerMaxDistance = 18.0f;
#endif
f32 gfOnetimerRandomPercentSpeed = 0.2f;
// Half a turn as a 16-bit angle; CalcAimValue subtracts it, so the sign of the difference tells
// which half the stick points to.
s16 gaShotAimShift = -32768;
f32 g_fMovementDeadZone = 0.3f;

namespace {

const GameTweaks* ShotMeterTweaks() { return g_pGame != nullptr ? g_pGame->m_pGameTweaks : nullptr; }

// A shooter without a team is treated as side 0 and so faces team 1. The mask keeps the index
// within the two teams.
cTeam* ShotMeterOtherTeam(const cFielder* shooter) {
  const int side = shooter->m_pTeam != nullptr ? shooter->m_pTeam->m_nSide : 0;
  return g_pTeams[1 - (side & 1)];
}

// Where the shooter aims: the other goal's centre moved across to the
// shooter, within the mouth.
tzVector3 ShotMeterAimPoint(const cFielder* shooter, const cTeam* other) {
  // Without an opposing net the aim starts from the origin. Only y is then changed, held within
  // half the net's width either side of 0.
  tzVector3 aim = other != nullptr && other->m_pNet != nullptr ? other->m_pNet->m_v3NetLocation : tzVector3{};
  const f32 half = 0.5f * cNet::GetNetWidth();
  const f32 y = shooter->m_v3Position.y;
  aim.y = y < -half ? -half : (y > half ? half : y);
  return aim;
}

// The unit vector of v, or zero for a vector too short to have a direction.
tzVector3 ShotMeterDirection(const tzVector3& v) {
  const f32 length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // Avoids dividing by a near-zero length; a ball that has not moved since its previous position
  // ends up here.
  if (length <= SHOT_METER_MIN_DIRECTION) return tzVector3{};
  return tzVector3{{{v.x / length, v.y / length, v.z / length}}};
}

// The shot and the loose-ball shot keep separate variables, and a chip flag in either one is
// enough.
bool ShotMeterIsChip(const cFielder* shooter) {
  return shooter->mActionShotVars.bIsChipShot || shooter->mActionLooseBallShotVars.bIsChipShot;
}

f32 ShotMeterShootingRating(const cFielder* shooter) {
  const PlayerTweaks* tweaks = shooter->GetTweaks();
  // The class check must come before the cast, since the shooting rating is read from
  // FielderTweaks. Without tweaks, or for another class, the rating is 0.
  if (tweaks == nullptr || shooter->GetClassType() != FIELDER) return 0.0f;
  return static_cast<const FielderTweaks*>(tweaks)->fShooting;
}

}  // namespace

// The time is cleared last because CalcShotMeterValue reads the speed from it.
void ShotMeter::ShotReleased(cFielder* pShooter) {
  KillWindups(pShooter);
  m_eShotMeterState = SHOT_METER_RELEASED;
  CalcShotMeterValue(pShooter);
  m_fTime = 0.0f;
}

void ShotMeter::CalcShotMeterValue(cFielder* pShooter) {
  const GameTweaks* tweaks = ShotMeterTweaks();
  const f32 windup = tweaks != nullptr ? tweaks->fShotWindupTime : 0.0f;
  // The negated test also catches a zero or negative wind-up time, which happens without a game,
  // so the division below is only reached with a positive one. Halfway through the wind-up the
  // speed is 0.5 in development and 0.25 + 0.75 * 0.5 = 0.625 in release.
  if (m_fTime > windup || !(windup > 0.0f)) {
    m_fSpeedValue = 1.0f;
  } else {
#if TZ_RELEASE
    m_fSpeedValue = SHOT_METER_RELEASE_BASE_SPEED + (1.0f - SHOT_METER_RELEASE_BASE_SPEED) * m_fTime / windup;
#else
    m_fSpeedValue = m_fTime / windup;
#endif
  }
  CalcScoreValue(pShooter);
  CalcAimValue(pShooter);
}

void ShotMeter::CalcOneTimerValue(cFielder* pShooter, bool bFullSpeed) {
  m_eShotMeterState = SHOT_METER_INACTIVE;
  if (bFullSpeed) {
    m_fSpeedValue = 1.0f;
  } else {
    const GameTweaks* tweaks = ShotMeterTweaks();
    const f32 top = tweaks != nullptr ? tweaks->fShotMeterOneTimerMaxSpeed : 0.0f;
    const tzVector3 aim = ShotMeterAimPoint(pShooter, ShotMeterOtherTeam(pShooter));
    tzVector3 ballAt = pShooter->m_v3Position;
    tzVector3 incoming = {};
    if (g_pBall != nullptr) {
      ballAt = g_pBall->m_v3Position;
      const tzVector3& from = g_pBall->m_v3PrevPosition;
      // The ball's direction of travel comes from its last two positions. It stays zero without a
      // ball, and the shooter's own position then stands in for the ball's.
      incoming = ShotMeterDirection(tzVector3{{{ballAt.x - from.x, ballAt.y - from.y, ballAt.z - from.z}}});
    }
    const tzVector3 toGoal = ShotMeterDirection(
        tzVector3{{{aim.x - pShooter->m_v3Position.x, aim.y - pShooter->m_v3Position.y, aim.z - pShooter->m_v3Position.z}}});

    // Nearer the goal and more against the shot's way, the harder it goes.
    const f32 dx = ballAt.x - aim.x, dy = ballAt.y - aim.y, dz = ballAt.z - aim.z;
    const f32 nearLimit = gfOnetimerMinDistance, farLimit = gfOnetimerMaxDistance;
    // The clamp needs its limits in order, while the two tunable distances may be set either way
    // round.
    const f32 lo = nearLimit < farLimit ? nearLimit : farLimit;
    const f32 hi = nearLimit < farLimit ? farLimit : nearLimit;
    f32 d = std::sqrt(dx * dx + dy * dy + dz * dz);
    d = d < lo ? lo : (d > hi ? hi : d);
    // 1 at the near distance and 0 at the far one; with 9 and 18, a ball 13.5 from the aim point
    // gives 0.5. Equal distances would divide by zero and count as 1.
    const f32 f = nearLimit != farLimit ? (d - farLimit) / (nearLimit - farLimit) : 1.0f;
    const f32 along = incoming.x * toGoal.x + incoming.y * toGoal.y + incoming.z * toGoal.z;
    // A ball already travelling towards the goal gives 0. One coming across or back from the goal
    // gives 1, because negative values are clamped.
    const f32 g = 1.0f - tzClamp01(along);
    // The mean of nearness and direction: 0.5 and 1 give 0.75. With a top speed of 1 and a random
    // share of 0.2, the fixed part of the speed is then 0.75 * 0.8 = 0.6 in development and 0.25 +
    // 0.75 * 0.55 = 0.6625 in release.
    const f32 q = tzClamp01(0.5f * (f + g));
    const f32 p = gfOnetimerRandomPercentSpeed;
    const f32 chance = tzRandomf(p * top, &tzDefaultSeed);
#if TZ_RELEASE
    m_fSpeedValue = chance + SHOT_METER_RELEASE_BASE_SPEED +
                    q * (SHOT_METER_RELEASE_ONETIMER_TOP * top - SHOT_METER_RELEASE_BASE_SPEED);
#else
    m_fSpeedValue = q * (1.0f - p) * top + chance;
#endif
  }
  CalcScoreValue(pShooter);
  CalcAimValue(pShooter);
}

// The speed value takes whatever weight the other terms leave, so the weights add up to 1. With
// weights 0.2, 0.3 and 0.1 for rating, net and distance, speed counts 0.4; speed 0.5, rating 0.5,
// net 0.6 and distance 1 then give 0.2 + 0.1 + 0.18 + 0.1 = 0.58.
void ShotMeter::CalcScoreValue(cFielder* pShooter) {
  TZ_ASSERT(pShooter);
  const GameTweaks* tweaks = ShotMeterTweaks();
  // Without tweaks there are no weights, and m_fScoreValue keeps its former value.
  if (pShooter == nullptr || tweaks == nullptr) return;
  const bool chip = ShotMeterIsChip(pShooter);
  const f32 R = tweaks->fShotMeterRatingsWeight;
  const f32 rating = ShotMeterShootingRating(pShooter);
#if TZ_RELEASE
  if (chip) {
    const f32 G = tweaks->fShotChipMeterGPositionWeight;
    const f32 C = tweaks->fShotChipMeterNetOpenWeight;
    m_fScoreValue = m_fSpeedValue * (1.0f - (R + G + C)) + GoalieOutOfPosition(pShooter) * G +
                    LikelyToScore(pShooter) * C + rating * R;
  } else {
    const f32 N = tweaks->fShotMeterNetOpenWeight;
    const f32 D = tweaks->fShotMeterPlayerDistanceWeight;
    m_fScoreValue = m_fSpeedValue * (1.0f - (R + N + D)) + LikelyToScore(pShooter) * N +
                    PlayerShotDistance(pShooter) * D + rating * R;
  }
#else
  cTeam* other = ShotMeterOtherTeam(pShooter);
  const cPlayer* keeper = other != nullptr ? other->GetGoalie() : nullptr;
  const tzVector3 keeperAt = keeper != nullptr ? keeper->m_v3Position : tzVector3{};
  cNet* net = other != nullptr ? other->m_pNet : nullptr;
  const f32 likely = LikelyToScoreFromPosition(pShooter->m_v3Position, keeperAt, net, chip);
  const f32 lane =
      OpenToPosition(pShooter->m_v3Position, ShotMeterAimPoint(pShooter, other), other, pShooter, nullptr, true);
  // Half is how open the shooter is and half how open the line to the aim point is.
  const f32 openness = 0.5f * (Open(pShooter) + lane);
  const f32 N = chip ? tweaks->fShotChipMeterNetOpenWeight : tweaks->fShotMeterNetOpenWeight;
  const f32 P = chip ? tweaks->fShotChipMeterPlayerOpenWeight : tweaks->fShotMeterPlayerOpenWeight;
  m_fScoreValue = m_fSpeedValue * (1.0f - (R + N + P)) + likely * N + openness * P + rating * R;
#endif
}

void ShotMeter::CalcAimValue(cFielder* pShooter) {
  // Cleared first, so a missing pad or a resting stick leaves no aim from an earlier shot.
  mfSShotAimValue = 0.0f;
  const cAIPad* controller = pShooter != nullptr ? pShooter->m_pController : nullptr;
  const cGlobalPad* pad = controller != nullptr ? controller->m_pGlobalPad : nullptr;
  if (pad == nullptr) return;
  const tzPolar& stick = pad->polarAnalogLeft;
  // Rescales the stick so the dead zone's edge is 0 and full deflection 1: with a dead zone of
  // 0.3, a deflection of 0.65 gives 0.5.
  if (!((stick.r - g_fMovementDeadZone) / (1.0f - g_fMovementDeadZone) > SHOT_METER_MIN_STICK)) return;
  // Turns the stick's angle into the pitch frame by the camera's remap; the cast to 16 bits wraps
  // the sum round the full circle.
  const u16 b = static_cast<u16>(stick.a + (cCameraManager::m_aJoystickRemap - SHOT_METER_REMAP_BASE));
  // Read as signed, the difference splits the circle in two. An angle of 0x4000 less 0x8000 wraps
  // to -16384 and gives +1, while 0xC000 leaves 16384 and gives -1.
  const s16 d = static_cast<s16>(static_cast<u16>(b - static_cast<u16>(gaShotAimShift)));
  mfSShotAimValue = d < 0 ? 1.0f : -1.0f;
}
