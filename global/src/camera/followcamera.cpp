// The follow camera.
#include "global/src/camera/followcamera.h"

#include <algorithm>
#include <cmath>

#include "engine/global/src/debug/devtools.h"
#include "engine/global/src/math/scalar.h"
#include "engine/global/src/pad/padmanager.h"
#include "global/src/ai/aiutil.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/player.h"
#include "global/src/ai/team.h"
#include "global/src/camera/cameramath.h"
#include "global/src/render/presentation.h"

f32 g_fMinDistance = 2.0f;
f32 g_fMaxDistance = 40.0f;
f32 g_fDistanceSeek = 0.5f;
f32 g_fFollowCamOOISeek = 0.1f;
f32 g_fFollowCamOOIZSeek = 0.025f;
f32 g_fFollowCamMaxRotPerFrame = 400.0f;
u16 g_aFollowCamMinPitch = 1209;
u16 g_aFollowCamMaxPitch = 13653;
f32 g_fFollowCamMinZOffset = 0.6f;
f32 g_fFollowCamMaxZOffset = 3.0f;

s32 cFollowCamera::s_nSelectedObject = 0;

namespace {

#if !TZ_RELEASE
const char* const kFollowCameraLockText = "ZOOM LOCKED. Press X+Y to unlock left analog zoom.";
#endif

// The player controller 0's pad controls: the home team's first, then the away team's.
cPlayer* PlayerControlledBy(cGlobalPad* pad) {
  for (const cTeam* team : g_pTeams) {
    if (team == nullptr) continue;
    if (cPlayer* player = team->GetControlledPlayer(pad)) return player;
  }
  return nullptr;
}

// A stick's travel times a rate, in whole angle units.
s32 FollowStickAngle(f32 stick) { return tzTruncateToIntOrZero(g_fFollowCamMaxRotPerFrame * stick); }

}  // namespace

cFollowCamera::cFollowCamera(FollowTarget target)
    : m_FollowTarget(target),
      m_v3CameraPosition{},
      m_v3OOI{},
      m_v3OOIDampened{},
      m_v3OOIDampenedPrev{},
      m_aFacingDirection(0),
      m_aPitch(FOLLOW_CAMERA_DEFAULT_PITCH),
      m_fOOIDistance(FOLLOW_CAMERA_DEFAULT_DISTANCE),
      m_bPitchLimits(1),
      m_bControlsLocked(0) {
  m_matView.SetIdentity();
}

eCameraType cFollowCamera::GetType() const {
  return m_FollowTarget == FOLLOW_BALL ? eCameraType_FollowBall : eCameraType_FollowCharacter;
}

void cFollowCamera::Update(float dt) {
  cGlobalPad* pad = cPadManager::GetPad(0);
  if (pad == nullptr || !pad->IsConnected() || !FindObjectOfInterest(*pad, dt)) {
    m_matView.SetIdentity();
    return;
  }

  // The aim rises with the distance, so a far camera looks over the object.
  const f32 reach = (m_fOOIDistance - g_fMinDistance) / (g_fMaxDistance - g_fMinDistance);
  tzVector3 goal = m_v3OOI;
  goal.z += g_fFollowCamMinZOffset + (g_fFollowCamMaxZOffset - g_fFollowCamMinZOffset) * reach;
  m_v3OOIDampenedPrev = m_v3OOIDampened;
  m_v3OOIDampened.x += (goal.x - m_v3OOIDampened.x) * g_fFollowCamOOISeek;
  m_v3OOIDampened.y += (goal.y - m_v3OOIDampened.y) * g_fFollowCamOOISeek;
  m_v3OOIDampened.z += (goal.z - m_v3OOIDampened.z) * g_fFollowCamOOIZSeek;

  UpdateControls(*pad);
  Swing();

  // (distance, 0, 0) pitched up about y, then turned about z by the facing.
  const f32 d = m_fOOIDistance;
  const f32 cosPitch = tzCos(m_aPitch);
  const tzVector3 offset = {{{d * cosPitch * tzCos(m_aFacingDirection), d * cosPitch * tzSin(m_aFacingDirection),
                              d * tzSin(m_aPitch)}}};
  m_v3CameraPosition = CameraMath::Add(m_v3OOIDampened, offset);
  // Straight above or below the aim there is no view: the last one stays.
  CameraMath::LookAt(m_matView, m_v3CameraPosition, m_v3OOIDampened, mUpVector);
}

bool cFollowCamera::FindObjectOfInterest(cGlobalPad& pad, float dt) {
  switch (m_FollowTarget) {
    case FOLLOW_CHARACTER: {
      const cPlayer* player = PlayerControlledBy(&pad);
      if (player == nullptr) return false;
      m_v3OOI = player->m_v3Position;
      return true;
    }
    case FOLLOW_BALL:
      if (g_pBall != nullptr) m_v3OOI = g_pBall->GetDrawablePosition();
      return true;
    case FOLLOW_SELECTABLE:
      FollowSelectable(pad, dt);
      return true;
    case FOLLOW_ANIM_VIEWER_CHARACTER:
      // The owner sets the object of interest.
      return true;
    default:
      return false;
  }
}

void cFollowCamera::FollowSelectable(cGlobalPad& pad, float dt) {
  // Without a replay frame on screen the aim stays where it was.
  const RenderSnapshot* frame = ReplayManager::Instance()->mRender;
  if (frame == nullptr) return;
  const s32 count = frame->NumDrawableObjects();
  if (count <= 0) return;
  s32 selected = ((s_nSelectedObject % count) + count) % count;
  if (!g_bTweaking && dt > 0.0f) {
    if (pad.JustPressed(PAD_DPAD_LEFT, true)) selected = (selected + count - 1) % count;
    if (pad.JustPressed(PAD_DPAD_RIGHT, true)) selected = (selected + 1) % count;
  }
  s_nSelectedObject = selected;
  m_v3OOI = frame->GetPositionForDrawableObject(selected);
}

void cFollowCamera::UpdateControls(cGlobalPad& pad) {
  const bool xHeld = pad.GetPressure(static_cast<int>(PAD_BUTTON_X), false) > 0.0f;
  const bool yHeld = pad.GetPressure(static_cast<int>(PAD_BUTTON_Y), false) > 0.0f;
  if ((xHeld && pad.JustPressed(static_cast<int>(PAD_BUTTON_Y), false)) ||
      (yHeld && pad.JustPressed(static_cast<int>(PAD_BUTTON_X), false)))
    m_bControlsLocked = m_bControlsLocked ? 0 : 1;
#if !TZ_RELEASE
  if (m_bControlsLocked) Draw2dText(FOLLOW_CAMERA_LOCK_TEXT_COLUMN, FOLLOW_CAMERA_LOCK_TEXT_ROW, kFollowCameraLockText);
#endif

  if (!g_bTweaking && !g_bProfiling && !m_bControlsLocked)
    m_fOOIDistance += -g_fDistanceSeek * pad.AnalogLeftY();
  m_fOOIDistance = std::clamp(m_fOOIDistance, g_fMinDistance, g_fMaxDistance);

  m_aFacingDirection = static_cast<u16>(m_aFacingDirection + FollowStickAngle(pad.AnalogRightX()));
  s32 pitch = static_cast<s32>(m_aPitch) + FollowStickAngle(pad.AnalogRightY());
  if (m_bPitchLimits)
    pitch = std::clamp(pitch, static_cast<s32>(g_aFollowCamMinPitch), static_cast<s32>(g_aFollowCamMaxPitch));
  m_aPitch = static_cast<u16>(pitch);
}

void cFollowCamera::Swing() {
  // The viewing direction on the ground, from the view being shown.
  const f32 wx = -m_matView.m13;
  const f32 wy = -m_matView.m23;
  const f32 length = std::sqrt(wx * wx + wy * wy);
  // An upright view (the identity, or one straight down) has no direction to swing.
  if (!(length > 0.0f)) return;
  const f32 vx = m_v3OOIDampened.x - m_v3OOIDampenedPrev.x;
  const f32 vy = m_v3OOIDampened.y - m_v3OOIDampenedPrev.y;
  // The movement across the view (positive to its left) over the distance is
  // the angle that keeps the object where it was on screen: the view turns
  // with it.
  const f32 across = (wx * vy - wy * vx) / length;
  m_aFacingDirection = static_cast<u16>(m_aFacingDirection + tzRadiansToAngle(across / m_fOOIDistance));
}
