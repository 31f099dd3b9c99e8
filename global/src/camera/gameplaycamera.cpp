// The gameplay camera, its two zoom levels and the four framings.
#include "global/src/camera/gameplaycamera.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/math/scalar.h"
#include "global/src/ai/game.h"
#include "global/src/camera/cameramath.h"
#include "global/src/db/gameinfo.h"

// Each update aims two framings, near and far, at the play and mixes them into one view. The
// user's settings pick the pair of framings first; each zoom level then chooses and blends knot
// tables, looks up an aim for the tracked point, smooths it and places its own camera. The zoom is
// worked out after that, and the two aims, positions and fields of view are blended by it before
// the view matrix is built. The levels have no framing until the first update assigns one, so they
// do nothing before then.
f32 g_fTargetSeekTime = 0.15f;
f32 g_fKnotTableBlendDuration = 0.75f;

namespace {

// ---- the framings' knots ------------------------------------------------------------
// Every framing has two x knots and three y knots.  The three knot tables share
// the target knots and the y tables; only the x field knots lead the view
// towards the goal being attacked.

// A side's field players are the first four of its characters.
constexpr int kFieldersPerSide = 4;

constexpr int kKnotsX = 2;
constexpr int kKnotsY = 3;

constexpr f32 kNearTargetX[kKnotsX] = {-16.8f, 16.8f};
constexpr f32 kNearWideTargetX[kKnotsX] = {-15.5f, 15.5f};
// The target knots are shared, so shifting the field knots shifts the aim. With the ball at x = 0
// the neutral table aims at 0, while {-17.0, 14.5} gives 17 / 31.5 = 0.54 of the way from -16.8 to
// 16.8, about 1.3 towards positive x.
constexpr f32 kNearFieldX[CAMERA_NUM_KNOT_TABLES][kKnotsX] = {{-15.75f, 15.75f}, {-17.0f, 14.5f}, {-14.5f, 17.0f}};
constexpr f32 kNearTargetY[kKnotsY] = {-5.2f, 0.0f, 4.0f};
constexpr f32 kNearFieldY[kKnotsY] = {-5.6f, 0.0f, 11.65f};

constexpr f32 kFarTargetX[kKnotsX] = {-13.3f, 13.3f};
constexpr f32 kFarWideTargetX[kKnotsX] = {-10.1f, 10.1f};
constexpr f32 kFarFieldX[CAMERA_NUM_KNOT_TABLES][kKnotsX] = {{-10.5f, 10.5f}, {-13.0f, 8.0f}, {-8.0f, 13.0f}};
constexpr f32 kFarTargetY[kKnotsY] = {-2.6f, -2.6f, 2.0f};
// The first two knots coincide, and the lookup takes the upper segment at a shared knot. The far
// aim therefore stays at y = -2.6 for a tracked y of 0 or less.
constexpr f32 kFarFieldY[kKnotsY] = {0.0f, 0.0f, 11.65f};

constexpr f32 kFov = 33.4f;
constexpr f32 kWideFov = 44.3f;
constexpr f32 kNearDistance = 20.0f;
constexpr f32 kFarDistance = 35.0f;
constexpr f32 kNearPitch = 25.0f;
constexpr f32 kFarPitch = 38.0f;
// From the aim towards -y: the camera stands on the near touch line's side.
constexpr f32 kOrientation = 270.0f;

// The result keeps pointers to the knot arrays and does not copy them, so the arrays must live as
// long as the framing.
constexpr CameraData Framing(const f32* targetX, const f32 (&fieldX)[CAMERA_NUM_KNOT_TABLES][kKnotsX],
                             const f32* targetY, const f32* fieldY, f32 fov, f32 distance, f32 pitch) {
  return CameraData{kKnotsX,
                    kKnotsY,
                    {targetX, targetX, targetX},
                    {fieldX[0], fieldX[1], fieldX[2]},
                    {targetY, targetY, targetY},
                    {fieldY, fieldY, fieldY},
                    fov,
                    distance,
                    pitch,
                    kOrientation};
}

// Sine and cosine of an angle in degrees, through the engine's binary angle.
void SinCosDegrees(f32 degrees, f32* s, f32* c) { tzSinCos(s, c, CameraMath::DegreesToAngle(degrees)); }

// The player the camera follows the play of: whoever has the ball, else the
// player a pass is travelling to.
cPlayer* PlayerOfThePlay() {
  if (g_pBall == nullptr) return nullptr;
  // May be null when the ball is loose and no pass is under way; KnotTableFor turns that into the
  // neutral table.
  return g_pBall->m_pOwner != nullptr ? g_pBall->m_pOwner : g_pBall->m_pPassTarget;
}

// The knot table for the way that player's team attacks.
int KnotTableFor(const cPlayer* player) {
  if (player == nullptr || player->m_pTeam == nullptr) return CAMERA_KNOT_TABLE_NEUTRAL;
  const cNet* attacked = player->m_pTeam->GetOtherNet();
  if (attacked == nullptr) return CAMERA_KNOT_TABLE_NEUTRAL;
  return attacked->m_fDirection > 0.0f ? CAMERA_KNOT_TABLE_ATTACK_POSITIVE_X : CAMERA_KNOT_TABLE_ATTACK_NEGATIVE_X;
}

// The point the camera tracks: the ball's holder, else the ball, else the centre spot.
tzVector3 TrackedPoint() {
  if (g_pBall == nullptr) return tzVector3{};
  if (g_pBall->m_pOwner != nullptr) return g_pBall->m_pOwner->m_v3Position;
  // During a pass the aim follows the ball itself, although the knot table already follows the
  // receiver's team.
  return g_pBall->m_v3Position;
}

// near x (1 - zoom) + far x zoom.
tzVector3 BlendByZoom(const tzVector3& nearValue, const tzVector3& farValue, f32 zoom) {
  const f32 keep = 1.0f - zoom;
  return {{{nearValue.x * keep + farValue.x * zoom, nearValue.y * keep + farValue.y * zoom,
            nearValue.z * keep + farValue.z * zoom}}};
}

// Users without game information see the defaults of a fresh profile.
VisualSettings CurrentVisualSettings() {
  const GameInfoManager* info = GameInfoManager::s_pInstance;
  return info != nullptr ? info->mUserInfo.mVisualOptions : VisualSettings{};
}

}  // namespace

// The order must match the CAMERA_FRAMING_ constants, which index this array.
const CameraData gCameraData[CAMERA_NUM_FRAMINGS] = {
    Framing(kNearTargetX, kNearFieldX, kNearTargetY, kNearFieldY, kFov, kNearDistance, kNearPitch),
    Framing(kFarTargetX, kFarFieldX, kFarTargetY, kFarFieldY, kFov, kFarDistance, kFarPitch),
    Framing(kNearWideTargetX, kNearFieldX, kNearTargetY, kNearFieldY, kWideFov, kNearDistance, kNearPitch),
    Framing(kFarWideTargetX, kFarFieldX, kFarTargetY, kFarFieldY, kWideFov, kFarDistance, kFarPitch),
};

// ---- shared arithmetic ------------------------------------------------------------------

f32 CameraKnotLookup(f32 v, const f32* fieldKnots, const f32* targetKnots, int numKnots) {
  // A table with one knot is a constant, and an empty one gives 0; the interpolation below needs a
  // segment with two ends.
  if (numKnots < 2) return numKnots == 1 ? targetKnots[0] : 0.0f;
  const f32 lowest = fieldKnots[0];
  const f32 highest = fieldKnots[numKnots - 1] - 0.001f;
  v = std::max(lowest, std::min(v, highest));
  int i = 0;
  // The last knot is left out of the search, so i + 1 stays a valid index.
  for (int k = 1; k < numKnots - 1; ++k)
    if (v >= fieldKnots[k]) i = k;
  const f32 span = fieldKnots[i + 1] - fieldKnots[i];
  const f32 t = span == 0.0f ? 0.0f : (v - fieldKnots[i]) / span;
  return targetKnots[i] + (targetKnots[i + 1] - targetKnots[i]) * t;
}

// T must not be zero, since it divides. A dt of 0 leaves both x and v as they were.
void CameraSmoothToward(f32& x, f32 goal, f32& v, f32 T, f32 dt) {
  const f32 omega = 2.0f / T;
  const f32 k = omega * dt;
  const f32 e = 1.0f / (1.0f + k + 0.48f * k * k + 0.235f * k * k * k);
  const f32 delta = x - goal;
  // Uses the velocity from before this step, so it has to come ahead of the assignment to v. From
  // rest, 1 short of the goal, with T = 0.15 and dt = 1/60, x moves about 0.02 and v becomes about
  // 2.4.
  const f32 u = (v + omega * delta) * dt;
  v = (v - omega * u) * e;
  x = goal + (delta + u) * e;
}

// ---- zoom levels ------------------------------------------------------------------------

void GameplayCameraZoomLevel::Update(float dt, bool forceNeutral) {
  if (m_CameraData == nullptr) return;
  const int table = forceNeutral ? CAMERA_KNOT_TABLE_NEUTRAL : KnotTableFor(PlayerOfThePlay());
  KnotTableBlendEntry* queue = m_KnotTableBlendQueue;
  if (table != queue[0].nKnotTable) {
    // Shifts from the back so that no entry is overwritten before it is copied; the oldest one
    // drops out.
    for (int i = CAMERA_KNOT_BLEND_QUEUE_SIZE - 1; i > 0; --i) queue[i] = queue[i - 1];
    queue[0] = KnotTableBlendEntry{table, 0.0f};
  }
  // Skips the blend: a full first entry hides everything queued behind it.
  if (forceNeutral) queue[0].fBlendRiser = 1.0f;
  // The newest change blends in first; older ones go on only while it has not.
  const f32 advance = dt / g_fKnotTableBlendDuration;
  for (KnotTableBlendEntry& entry : m_KnotTableBlendQueue) {
    entry.fBlendRiser += advance;
    if (entry.fBlendRiser >= 1.0f) {
      // Clamped to exactly 1, which CalcDesiredTarget compares against to stop.
      entry.fBlendRiser = 1.0f;
      break;
    }
  }
  CalcDesiredTarget();
  // The seek time was copied from g_fTargetSeekTime when the level was constructed, so a later
  // change to that global does not reach it.
  CameraSmoothToward(m_fDampenedTargetX, m_fDesiredTargetX, m_fTargetSeekSpeedX, m_fTargetSeekTime, dt);
  CameraSmoothToward(m_fDampenedTargetY, m_fDesiredTargetY, m_fTargetSeekSpeedY, m_fTargetSeekTime, dt);

  f32 sinO, cosO, sinP, cosP;
  SinCosDegrees(m_CameraData->orientation, &sinO, &cosO);
  SinCosDegrees(m_CameraData->pitch, &sinP, &cosP);
  const f32 d = m_CameraData->distance;
  // Spherical offset from the aim on the ground. At 270 degrees the x part vanishes: the near
  // framing stands 20 x cos 25 = 18.1 towards -y and 20 x sin 25 = 8.5 up.
  m_v3Camera = {{{m_fDampenedTargetX + cosO * cosP * d, m_fDampenedTargetY + sinO * cosP * d, sinP * d}}};
  m_v3Target = {{{m_fDampenedTargetX, m_fDampenedTargetY, 0.0f}}};
}

void GameplayCameraZoomLevel::CalcDesiredTarget() {
  if (m_CameraData == nullptr) return;
  const tzVector3 tracked = TrackedPoint();

  f32 weight[CAMERA_NUM_KNOT_TABLES] = {};
  f32 remaining = 1.0f;
  for (const KnotTableBlendEntry& entry : m_KnotTableBlendQueue) {
    // Each entry takes its share of what the newer ones left over. Risers of 0.2, 0.5 and 1 give
    // weights 0.2, 0.4 and 0.4; a table queued twice adds up its shares.
    weight[entry.nKnotTable] += remaining * entry.fBlendRiser;
    if (entry.fBlendRiser == 1.0f) break;
    remaining *= 1.0f - entry.fBlendRiser;
  }

  const CameraData& data = *m_CameraData;
  f32 x = 0.0f, y = 0.0f, total = 0.0f;
  for (int k = 0; k < CAMERA_NUM_KNOT_TABLES; ++k) {
    if (!(weight[k] > 0.0f)) continue;
    // A running weighted mean, so the weights need not sum to 1. They can fall short when quick
    // changes have pushed the last full entry out of the queue.
    total += weight[k];
    const f32 share = weight[k] / total;
    x += (CameraKnotLookup(tracked.x, data.fieldKnotsX[k], data.targetKnotsX[k], data.numKnotsX) - x) * share;
    y += (CameraKnotLookup(tracked.y, data.fieldKnotsY[k], data.targetKnotsY[k], data.numKnotsY) - y) * share;
  }
  m_fDesiredTargetX = x;
  m_fDesiredTargetY = y;
}

// ---- the camera ----------------------------------------------------------------------------

GameplayCamera::GameplayCamera()
    : m_bDynamicZoom(1),
      m_fZoom(0.0f),
      m_fDesiredZoom(0.0f),
      m_fZoomSeekSpeed(0.0f),
      m_v3Target{},
      m_v3Camera{},
      m_fFOV(CAMERA_BASE_FOV),
      m_ForceNeutralAndNearZoom(0) {
  m_matView.SetIdentity();
}

// Compares counts, not identities: a side is satisfied when at least as many of its fielders are
// in view as it has controllers, whichever fielders those are.
f32 GameplayCamera::CalcDynamicZoom() const {
  f32 desired = 0.0f;
  for (int side = 0; side < 2; ++side) {
    const cTeam* team = g_pTeams[side];
    const int humans = team != nullptr ? team->GetNumAssignedControllers() : 0;
    if (humans == 0) continue;   // asks for the near framing
    int inside = 0, middle = 0;
    for (int i = 0; i < kFieldersPerSide; ++i) {
      const cCharacter* fielder = g_pCharacters[side * kFieldersPerSide + i];
      if (fielder == nullptr) continue;
      const f32 sx = std::fabs(fielder->m_v3ScreenPosition.x);
      const f32 sy = std::fabs(fielder->m_v3ScreenPosition.y);
      if (sx <= DYNAMIC_ZOOM_INSIDE && sy <= DYNAMIC_ZOOM_INSIDE) ++inside;
      if (sx <= DYNAMIC_ZOOM_MIDDLE && sy <= DYNAMIC_ZOOM_MIDDLE) ++middle;
    }
    f32 wants = m_fZoom;
    if (inside >= humans) wants = 0.0f;
    else if (middle < humans) wants = 1.0f;
    // The side asking for the farther view wins.
    desired = std::max(desired, wants);
  }
  return desired;
}

void GameplayCamera::Update(float dt) {
  const VisualSettings settings = CurrentVisualSettings();
  m_bDynamicZoom = settings.mIsAutoZoomCamera;
  // The setting runs the other way from the zoom: a level of 1 asks for the near end.
  m_fDesiredZoom = 1.0f - settings.mCameraZoomLevel;
  const bool wide = settings.mIsWidescreen != 0;
  // Must be set before the levels update, and the field of view blend below reads both pointers
  // unchecked.
  m_nearZoom.m_CameraData = &gCameraData[wide ? CAMERA_FRAMING_NEAR_WIDESCREEN : CAMERA_FRAMING_NEAR];
  m_farZoom.m_CameraData = &gCameraData[wide ? CAMERA_FRAMING_FAR_WIDESCREEN : CAMERA_FRAMING_FAR];

  const bool forceNeutral = m_ForceNeutralAndNearZoom != 0;
  m_nearZoom.Update(dt, forceNeutral);
  m_farZoom.Update(dt, forceNeutral);

  if (forceNeutral) {
    // Goes below GAMEPLAY_CAMERA_ZOOM_NEAREST, to the pure near framing, and without smoothing.
    m_fZoom = 0.0f;
  } else {
    if (m_bDynamicZoom) m_fDesiredZoom = CalcDynamicZoom();
    // Maps 0..1 onto the allowed range: a desired zoom of 0.5 gives 0.2 + 0.5 x 0.5 = 0.45.
    const f32 goal =
        GAMEPLAY_CAMERA_ZOOM_NEAREST + (GAMEPLAY_CAMERA_ZOOM_FARTHEST - GAMEPLAY_CAMERA_ZOOM_NEAREST) * m_fDesiredZoom;
    CameraSmoothToward(m_fZoom, goal, m_fZoomSeekSpeed, GAMEPLAY_CAMERA_ZOOM_SEEK_TIME, dt);
  }

  m_v3Target = BlendByZoom(m_nearZoom.m_v3Target, m_farZoom.m_v3Target, m_fZoom);
  m_v3Camera = BlendByZoom(m_nearZoom.m_v3Camera, m_farZoom.m_v3Camera, m_fZoom);
  m_fFOV = m_nearZoom.m_CameraData->fov + (m_farZoom.m_CameraData->fov - m_nearZoom.m_CameraData->fov) * m_fZoom;
  glMatrixLookAt(m_matView, m_v3Camera, m_v3Target, mUpVector);
}

// Only the smoothed aims jump here; the blended positions and the view matrix change at the next
// Update.
void GameplayCamera::Reactivate() {
  for (GameplayCameraZoomLevel* level : {&m_nearZoom, &m_farZoom}) {
    level->CalcDesiredTarget();
    level->m_fDampenedTargetX = level->m_fDesiredTargetX;
    level->m_fDampenedTargetY = level->m_fDesiredTargetY;
  }
}
