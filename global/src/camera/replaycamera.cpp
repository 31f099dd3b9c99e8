// The replay camera: its places, its aim and easing, and the development
// tweak mode.
#include "global/src/camera/replaycamera.h"

#include <algorithm>
#include <cmath>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/format.h"
#include "engine/global/src/core/rings.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/gl/glmatrix.h"
#include "global/src/ai/charactertemplates.h"
#include "global/src/ai/game.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/camera/cameramath.h"
#include "global/src/main/gameclock.h"
#include "global/src/render/presentation.h"
#include "sdk/os/os.h"

namespace {

// ---- configuration keys and their defaults --------------------------------------------

constexpr const char* kInsideNetX = "replay/camera_inside_net_x";
// SaveCurrent writes under these same names and applies them to common.ini, so renaming a key
// makes a place saved earlier fall back to its default.
constexpr const char* kInsideNetY = "replay/camera_inside_net_y";
constexpr const char* kInsideNetZ = "replay/camera_inside_net_z";
constexpr const char* kInsideNetFov = "replay/camera_inside_net_fov";
constexpr const char* kBallToGoalBehindDist = "replay/camera_ball_to_goal_behind_dist";
constexpr const char* kBallToGoalMinHeight = "replay/camera_ball_to_goal_min_height";
constexpr const char* kBallToGoalMinDistToGoal = "replay/camera_ball_to_goal_min_dist_to_goal";
constexpr const char* kHighUpX = "replay/camera_high_up_x";
constexpr const char* kHighUpY = "replay/camera_high_up_y";
constexpr const char* kHighUpZ = "replay/camera_high_up_z";
constexpr const char* kHighUpMinDistBehind = "replay/camera_high_up_min_dist_behind";
constexpr const char* kHighUpFov = "replay/camera_high_up_fov";
constexpr const char* kMaxBehindGoalLine = "replay/camera_max_behind_goal_line";
constexpr const char* kMaxBeyondSideLine = "replay/camera_max_beyond_side_line";
constexpr const char* kMaxHeight = "replay/camera_max_height";
constexpr const char* kMinHeight = "replay/camera_min_height";
// A generic place's keys: "replay/camera_" + "generic_{0}_" + "x", "y", "z" or "fov".
constexpr const char* kGenericPrefix = "replay/camera_";
constexpr const char* kGenericPattern = "generic_{0}_";

constexpr f32 kInsideNetXDefault = 7.0f;
constexpr f32 kInsideNetYDefault = 8.0f;
constexpr f32 kInsideNetZDefault = 2.0f;
constexpr f32 kPlaceFovDefault = 50.0f;
constexpr f32 kBallToGoalBehindDistDefault = 16.0f;
constexpr f32 kBallToGoalMinHeightDefault = 3.0f;
constexpr f32 kBallToGoalMinDistToGoalDefault = 8.0f;
// Negative because GetPosition multiplies it by the sign of the side: for side 1 the camera stands
// at x -6, for side -1 at x 6, in the half away from the goal of interest.
constexpr f32 kHighUpXDefault = -6.0f;
constexpr f32 kHighUpYDefault = 0.0f;
constexpr f32 kHighUpZDefault = 8.0f;
constexpr f32 kHighUpMinDistBehindDefault = 8.0f;
constexpr f32 kMaxBehindGoalLineDefault = 2.0f;
constexpr f32 kMaxBeyondSideLineDefault = 2.0f;
constexpr f32 kMaxHeightDefault = 20.0f;
constexpr f32 kMinHeightDefault = 0.5f;

// The sideline place: 0.8 of the ball's x, 5 m in from the far side line, 2 m up.
constexpr f32 kSidelineBallShare = 0.8f;
constexpr f32 kSidelineInset = 5.0f;
constexpr f32 kSidelineHeight = 2.0f;
// The ball-to-goal place aims 30 m beyond the goal line.
constexpr f32 kBallToGoalAimBeyondLine = 30.0f;
// The field of view of the places without a key.
constexpr f32 kUnkeyedPlaceFov = 27.0f;

// The configuration is asked again on each call, so a value set by SaveCurrent takes effect at the
// next GetPosition or GetFov without a reload.
f32 Key(const char* key, f32 defaultValue) { return Config::Global().Get<f32>(key, defaultValue); }

// A generic place's key: what is "x", "y", "z" or "fov".
BasicString<char> GenericKey(int n, const char* what) {
  // The index fills the {0} of the pattern: n 3 with "fov" gives "replay/camera_generic_3_fov".
  BasicString<char> key(kGenericPrefix);
  key.AppendInPlace(Format(kGenericPattern, n)).AppendInPlace(what);
  return key;
}

// Only meaningful once IsGeneric has accepted the place; an earlier place would give a negative
// index and a key that belongs to nothing.
int GenericIndex(ReplayCameraPosition p) { return static_cast<int>(p) - REPLAY_CAMERA_POSITION_GENERIC_0; }

bool IsGeneric(ReplayCameraPosition p) {
  return p >= REPLAY_CAMERA_POSITION_GENERIC_0 && p <= REPLAY_CAMERA_POSITION_GENERIC_LAST;
}

// The replay frame being shown, or null.
const RenderSnapshot* ShownFrame() { return ReplayManager::Instance()->mRender; }

// With no replay frame the ball counts as being at the origin, so places worked out from it still
// get finite coordinates.
tzVector3 ShownBallPosition() {
  const RenderSnapshot* frame = ShownFrame();
  return frame != nullptr ? frame->mBall.mPosition : tzVector3{};
}

}  // namespace

// ---- life ----------------------------------------------------------------------------

ReplayCamera::ReplayCamera() { mViewMatrix.SetIdentity(); }

// The view is worked out on each call from the present place and aim, so changing mPosition or
// mLookAt needs no separate rebuild.
const tzMatrix4& ReplayCamera::GetViewMatrix() const {
  tzMatrix4 view;
  glMatrixLookAt(view, mPosition, mLookAt, mUpVector);
  bool finite = true;
  // One infinite or NaN element rejects the whole matrix. The last good view is then returned,
  // which is the identity from the constructor if there has been none yet.
  for (f32 e : view.e) finite = finite && std::isfinite(e);
  if (finite) mViewMatrix = view;
  return mViewMatrix;
}

// The camera must be unfrozen here, or ManualUpdate would return before it used the one-update
// flag. That flag makes the next update jump to the new place and aim instead of easing across
// from the old ones.
void ReplayCamera::CutTo(ReplayCameraPosition p) {
  mFrozen = false;
  mNoDampenForOneUpdate = true;
  mCamPos = p;
  mPosition = GetPosition(p, -1.0f);
  mFov = GetFov(p);
}

// ---- places ----------------------------------------------------------------------------

tzVector3 ReplayCamera::GetPosition(ReplayCameraPosition p, float side) {
  // The float argument is the sign of a side, -1 or 1, while the 1u used elsewhere in this method
  // is a side index.
  const f32 goalLine = cField::GetGoalLineX(side);
  const f32 sideLine = cField::GetSidelineY(1u);
  const f32 s = SideSign();
  tzVector3 place = {};
  switch (p) {
    case REPLAY_CAMERA_POSITION_INSIDE_NET:
      // The key is a distance outwards from the goal line, so side carries its sign. The default
      // asks for 7, but the limits at the end of the method hold x to 2 beyond the line unless
      // that key is raised too.
      place = {{{goalLine + side * Key(kInsideNetX, kInsideNetXDefault), Key(kInsideNetY, kInsideNetYDefault),
                 Key(kInsideNetZ, kInsideNetZDefault)}}};
      break;
    case REPLAY_CAMERA_POSITION_SIDELINE:
      // A ball at x 10 puts the camera at x 8, so it follows the play while lagging behind it
      // towards either end.
      place = {{{kSidelineBallShare * ShownBallPosition().x, sideLine - kSidelineInset, kSidelineHeight}}};
      break;
    case REPLAY_CAMERA_POSITION_BALL_TO_GOAL: {
      const f32 behind = Key(kBallToGoalBehindDist, kBallToGoalBehindDistDefault);
      const f32 minHeight = Key(kBallToGoalMinHeight, kBallToGoalMinHeightDefault);
      const f32 minDistToGoal = Key(kBallToGoalMinDistToGoal, kBallToGoalMinDistToGoalDefault);
      const tzVector3 aim = {{{goalLine + kBallToGoalAimBeyondLine * side, 0.0f, 0.0f}}};
      const tzVector3 ball = ShownBallPosition();
      const tzVector3 toAim = CameraMath::Sub(aim, ball);
      const f32 length = CameraMath::Length(toAim);
      // A ball on the aim point gives no line to stand on: the camera stands on the ball.
      const tzVector3 unit = length > 0.0f ? CameraMath::Scale(toAim, 1.0f / length) : tzVector3{};
      // The camera stands on the line from the aim through the ball, on the far side of the ball.
      // As the aim is at height 0, a ball on the ground gives height 0 here, which the next line
      // lifts to 3 by default.
      place = CameraMath::Sub(ball, CameraMath::Scale(unit, behind));
      place.z = std::max(place.z, minHeight);
      // The gap is measured along x from the aim point, not from the goal line. A camera nearer
      // than the minimum is put exactly that far from the aim, on the field side.
      if (std::fabs(place.x - aim.x) < minDistToGoal) place.x = aim.x - side * minDistToGoal;
      break;
    }
    case REPLAY_CAMERA_POSITION_HIGH_UP: {
      const f32 minDistBehind = Key(kHighUpMinDistBehind, kHighUpMinDistBehindDefault);
      place = {{{s * Key(kHighUpX, kHighUpXDefault), Key(kHighUpY, kHighUpYDefault), Key(kHighUpZ, kHighUpZDefault)}}};
      // Keeps the camera from looking almost straight down. With s 1, x -6 and an aim at x -2 the
      // gap is 4, less than 8, so x becomes -2 - 8 = -10.
      if (std::fabs(place.x - mLookAt.x) < minDistBehind) place.x = mLookAt.x - s * minDistBehind;
      break;
    }
    default:
      if (IsGeneric(p)) {
        const int n = GenericIndex(p);
        // Only x is mirrored by the side, so one set of keys serves both goals. A place with no
        // keys yet lands on the centre spot, raised to the minimum height.
        place = {{{s * Key(GenericKey(n, "x").c_str(), 0.0f), Key(GenericKey(n, "y").c_str(), 0.0f),
                   Key(GenericKey(n, "z").c_str(), 0.0f)}}};
      } else {
        OSReport("ReplayCamera: no camera place %d: the camera stands at the centre spot\n", static_cast<int>(p));
      }
      break;
  }

  // Taken as absolute values, so the same limits hold at both ends and on both sides, whichever
  // side was asked for.
  const f32 maxX = std::fabs(cField::GetGoalLineX(1u)) + Key(kMaxBehindGoalLine, kMaxBehindGoalLineDefault);
  const f32 maxY = std::fabs(sideLine) + Key(kMaxBeyondSideLine, kMaxBeyondSideLineDefault);
  const f32 minZ = Key(kMinHeight, kMinHeightDefault);
  const f32 maxZ = Key(kMaxHeight, kMaxHeightDefault);
  // Limits read from a damaged file may cross: the lower ones win.
  place.x = std::max(std::min(place.x, maxX), -maxX);
  place.y = std::max(std::min(place.y, maxY), -maxY);
  // With a maximum of 0.2 and a minimum of 0.5 this gives 0.5. std::clamp must not be given
  // crossed limits, hence the separate min and max.
  place.z = std::max(std::min(place.z, maxZ), minZ);
  return place;
}

// CutTo reads this once. Later updates change mFov only through mDeltaFov, so a new place without
// a cut keeps the old width.
float ReplayCamera::GetFov(ReplayCameraPosition p) {
  switch (p) {
    case REPLAY_CAMERA_POSITION_INSIDE_NET: return Key(kInsideNetFov, kPlaceFovDefault);
    case REPLAY_CAMERA_POSITION_HIGH_UP: return Key(kHighUpFov, kPlaceFovDefault);
    default:
      if (IsGeneric(p)) return Key(GenericKey(GenericIndex(p), "fov").c_str(), kPlaceFovDefault);
      return kUnkeyedPlaceFov;
  }
}

// ---- every frame -------------------------------------------------------------------------

tzVector3 ReplayCamera::FocusPoint() const {
  // The aim is the mean of the points that the bits of mFocus select: a ball at x 10 and a net at
  // x 50 give x 30.
  const RenderSnapshot* frame = ShownFrame();
  tzVector3 sum = {};
  int count = 0;
  // Each character counts once, whichever bits name it.
  bool counted[RENDER_SNAPSHOT_NUM_CHARACTERS] = {};
  auto addCharacter = [&](int index) {
    // An index of -1, meaning no character, is dropped here, so callers can pass an owner or
    // goalkeeper index unchecked.
    if (frame == nullptr || index < 0 || index >= RENDER_SNAPSHOT_NUM_CHARACTERS || counted[index]) return;
    counted[index] = true;
    const DrawableCharacter& c = frame->mCharacters[index];
    // The character's height is added to its z, which puts the aim above its position rather than
    // on it.
    sum = CameraMath::Add(sum, tzVector3{{{c.mPosition.x, c.mPosition.y, c.mPosition.z + c.mHeight}}});
    ++count;
  };
  if ((mFocus & REPLAY_FOCUS_BALL) != 0 && frame != nullptr) {
    sum = CameraMath::Add(sum, frame->mBall.mPosition);
    ++count;
  }
  if ((mFocus & REPLAY_FOCUS_CURRENT_OR_PREV_OWNER) != 0 && frame != nullptr)
    addCharacter(frame->mBall.mOwnerIndex >= 0 ? frame->mBall.mOwnerIndex : frame->mBall.mPrevOwnerIndex);
  // The net needs no replay frame, so it can still give an aim when the ball and the characters
  // cannot.
  if ((mFocus & REPLAY_FOCUS_NET) != 0) {
    sum = CameraMath::Add(sum, tzVector3{{{cField::GetGoalLineX(SideSign()), 0.0f, 0.0f}}});
    ++count;
  }
  if ((mFocus & REPLAY_FOCUS_GOALIE) != 0) addCharacter(GetGoalieIndex(mSideOfInterest));
  // Nothing selected, or no frame to read it from, aims at the origin and avoids dividing by zero.
  if (count == 0) return tzVector3{};
  return CameraMath::Scale(sum, 1.0f / static_cast<f32>(count));
}

void ReplayCamera::ManualUpdate(float dt) {
#if !TZ_RELEASE
  // In either tweak mode the tweaker's values replace those of whichever ReplayCamera is being
  // updated, not just the tweaker's own. It comes before the frozen check, so a frozen camera
  // takes them too.
  if (g_nReplayCameraTweakMode != REPLAY_CAMERA_TWEAK_DISABLED) {
    mSideOfInterest = g_nReplayCameraTweakSide;
    mCamPos = static_cast<ReplayCameraPosition>(
        std::clamp<s32>(g_nReplayCameraTweakPosition, 0, REPLAY_CAMERA_POSITION_NUM_POSITIONS - 1));
    // The tweaker holds a bit number and mFocus a mask: NET is 2 in the tweaker and becomes 1 << 2
    // = 4. Clamping first keeps the shift in range.
    mFocus = 1u << std::clamp<s32>(g_nReplayCameraTweakFocus, REPLAY_CAMERA_TWEAK_FOCUS_BALL,
                                   REPLAY_CAMERA_TWEAK_FOCUS_GOALIE);
  }
#endif
  // Place, aim and field of view all hold while frozen, and a pending jump stays pending.
  if (mFrozen) return;

  const tzVector3 lookAtGoal = FocusPoint();
  // Worked out before mLookAt changes, so the high-up place, which reads mLookAt, uses the aim of
  // the previous update.
  const tzVector3 positionGoal = GetPosition(mCamPos, SideSign());
  if (mNoDampenForOneUpdate) {
    mLookAt = lookAtGoal;
    mPosition = positionGoal;
    mNoDampenForOneUpdate = false;
  } else {
    // The share is applied once per call and does not use dt, so the easing speed depends on how
    // often this runs. With a share of 0.1, a gap of 10 would shrink to 9 and then to 8.1.
    mLookAt = CameraMath::Lerp(mLookAt, lookAtGoal, REPLAY_CAMERA_LOOK_AT_EASE);
    mPosition = CameraMath::Lerp(mPosition, positionGoal, REPLAY_CAMERA_POSITION_EASE);
  }

  // A positive rate narrows the view: 50 with a rate of 10 over 0.1 seconds becomes 49. NaN passes
  // through std::clamp because its comparisons are false, so it is caught separately below and
  // replaced by the default width.
  mFov = std::clamp(mFov - mDeltaFov * dt, REPLAY_CAMERA_MIN_FOV, REPLAY_CAMERA_MAX_FOV);
  // A zoom rate or time that is not a number leaves the view's width alone.
  if (std::isnan(mFov)) mFov = REPLAY_CAMERA_DEFAULT_FOV;
}

// ---- the development tweak mode ------------------------------------------------------------

#if !TZ_RELEASE

s32 g_nReplayCameraTweakMode = REPLAY_CAMERA_TWEAK_DISABLED;
s32 g_nReplayCameraTweakPosition = REPLAY_CAMERA_POSITION_INSIDE_NET;
s32 g_nReplayCameraTweakFocus = REPLAY_CAMERA_TWEAK_FOCUS_CURRENT_OR_PREV_OWNER;
// Not in the tweak table: UpdateTweakMode sets it from the ball on each call, and both
// ManualUpdate and SaveCurrent read it.
s32 g_nReplayCameraTweakSide = 0;
// Both cameras are made by UpdateTweakMode when first needed and deleted by
// CleanUpReplayTweakerCameras.
cBaseCamera* g_pReplayTweakFreeCamera = nullptr;
ReplayCamera* g_pReplayTweakCamera = nullptr;

namespace {

const char* kTweakModeNames[] = {"DISABLED", "REPLAY_CAM", "FREE_CAM"};
// Places marked with "-" cannot be saved.
const char* kTweakPositionNames[REPLAY_CAMERA_POSITION_NUM_POSITIONS] = {
    "INSIDE_NET", "-SIDELINE",  "-BALL_TO_GOAL", "HIGH_UP",    "GENERIC_0",  "GENERIC_1",  "GENERIC_2",
    "GENERIC_3",  "GENERIC_4",  "GENERIC_5",     "GENERIC_6",  "GENERIC_7",  "GENERIC_8",  "GENERIC_9",
    "GENERIC_10", "GENERIC_11", "GENERIC_12",    "GENERIC_13", "GENERIC_14", "GENERIC_15", "GENERIC_16",
};
// The order must match the bit numbers that ManualUpdate shifts by, and the tweak's upper bound of
// 3 must grow with the list.
const char* kTweakFocusNames[] = {"BALL", "CURRENT_OR_PREV_OWNER", "NET", "GOALIE"};

// The tweaker's callback returns nothing, so the result is dropped here; SaveCurrent reports its
// own failures.
void SaveCurrentFromTweaker() { ReplayCamera::SaveCurrent(); }
TweakCFunc s_SaveCurrent = {0, &SaveCurrentFromTweaker};

Tweakable s_ReplayCameraTweaks[] = {
    {TWEAK_Title, nullptr, "ReplayCamera", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Enum, &g_nReplayCameraTweakMode, "Mode", 0.0f, 2.0f, 1.0f, kTweakModeNames},
    {TWEAK_Enum, &g_nReplayCameraTweakPosition, "Position", 0.0f,
     static_cast<f32>(REPLAY_CAMERA_POSITION_NUM_POSITIONS - 1), 1.0f, kTweakPositionNames},
    {TWEAK_Enum, &g_nReplayCameraTweakFocus, "Focus", 0.0f, 3.0f, 1.0f, kTweakFocusNames},
    {TWEAK_Func, &s_SaveCurrent, "Save Current", 0.0f, 0.0f, 0.0f, nullptr},
};
// The comma expression runs the registration while statics are initialised; the value itself is
// always true.
const bool s_bReplayCameraTweaksRegistered =
    (TweakRegister("Camera", s_ReplayCameraTweaks,
                   static_cast<int>(sizeof(s_ReplayCameraTweaks) / sizeof(s_ReplayCameraTweaks[0])),
                   /*runtime=*/false),
     true);

// The free camera could not be made (reported once).
bool s_bFreeCameraRefused = false;

}  // namespace

// Meant to be called repeatedly: it takes both cameras off the stack and puts back the one the
// mode asks for, so a change of mode shows at the next call.
void ReplayCamera::UpdateTweakMode() {
  if (g_pReplayTweakFreeCamera == nullptr && !s_bFreeCameraRefused) {
    g_pReplayTweakFreeCamera = CreateCameraOfType(eCameraType_Debug);
    if (g_pReplayTweakFreeCamera == nullptr) {
      OSReport("ReplayCamera: no free camera in this program: FREE_CAM shows nothing\n");
      s_bFreeCameraRefused = true;
    }
  }
  if (g_pReplayTweakCamera == nullptr) g_pReplayTweakCamera = new ReplayCamera();

  // Removing before pushing keeps a camera from being on the stack twice. When the mode is
  // disabled, neither goes back.
  if (g_pReplayTweakFreeCamera != nullptr) cCameraManager::Remove(*g_pReplayTweakFreeCamera);
  cCameraManager::Remove(*g_pReplayTweakCamera);
  if (g_nReplayCameraTweakMode == REPLAY_CAMERA_TWEAK_REPLAY_CAM) {
    cCameraManager::PushCamera(g_pReplayTweakCamera);
  } else if (g_nReplayCameraTweakMode == REPLAY_CAMERA_TWEAK_FREE_CAM && g_pReplayTweakFreeCamera != nullptr) {
    cCameraManager::PushCamera(g_pReplayTweakFreeCamera);
  }

  tzVector3 ball = ShownBallPosition();
  if (g_pBall != nullptr) ball = g_pBall->m_v3Position;
  // A ball at exactly x 0 counts as side 1. This has to be set before the ManualUpdate below,
  // which copies it into the camera.
  g_nReplayCameraTweakSide = ball.x < 0.0f ? 0 : 1;

  // Nothing else drives the tweak replay camera during play.
  if (g_nReplayCameraTweakMode == REPLAY_CAMERA_TWEAK_REPLAY_CAM) g_pReplayTweakCamera->ManualUpdate(g_fSimulationTick);
}

void ReplayCamera::CleanUpReplayTweakerCameras() {
  // Off the stack first: the manager's shutdown deletes what is still on it.
  if (g_pReplayTweakFreeCamera != nullptr) cCameraManager::Remove(*g_pReplayTweakFreeCamera);
  if (g_pReplayTweakCamera != nullptr) cCameraManager::Remove(*g_pReplayTweakCamera);
  delete g_pReplayTweakFreeCamera;
  delete g_pReplayTweakCamera;
  // Cleared so that a later UpdateTweakMode makes new cameras instead of using deleted ones;
  // resetting the refusal lets it try for the free camera again.
  g_pReplayTweakFreeCamera = nullptr;
  g_pReplayTweakCamera = nullptr;
  s_bFreeCameraRefused = false;
}

bool ReplayCamera::SaveCurrent() {
  const ReplayCameraPosition place = static_cast<ReplayCameraPosition>(g_nReplayCameraTweakPosition);
  // The sideline and ball-to-goal places are worked out from the ball, so they have no fixed
  // position to store.
  const bool saveable = place == REPLAY_CAMERA_POSITION_INSIDE_NET || place == REPLAY_CAMERA_POSITION_HIGH_UP ||
                        IsGeneric(place);
  if (!saveable) {
    OSReport("ReplayCamera: the camera place %d cannot be saved\n", static_cast<int>(place));
    return false;
  }
  // The place is taken from whichever camera heads the stack, so one found by flying the free
  // camera can be stored under the position chosen in the tweaker.
  const cBaseCamera* top = tzDLRingGetStart(cCameraManager::m_cameraStack);
  if (top == nullptr) {
    OSReport("ReplayCamera: no camera to save the place from\n");
    return false;
  }
  const tzVector3 at = top->GetCameraPosition();
  const f32 fov = top->GetFOV();
  // The keys read back to this place: x is mirrored by the side of interest
  // (the inside-net x is measured behind the nearer goal line), y and z are not.
  Config& config = Config::Global();
  // Multiplying by the same sign on saving and on reading cancels out: on side 0 a camera at x -12
  // is stored as 12 and read back as -12.
  const f32 s = g_nReplayCameraTweakSide == 0 ? -1.0f : 1.0f;
  if (place == REPLAY_CAMERA_POSITION_INSIDE_NET) {
    const f32 nearer = at.x < 0.0f ? -1.0f : 1.0f;
    // With a goal line at -50 and the camera at -52 this stores -1 * (-52 + 50) = 2, and
    // GetPosition for side -1 returns to -50 - 2 = -52.
    config.Set(kInsideNetX, nearer * (at.x - cField::GetGoalLineX(nearer)));
    config.Set(kInsideNetY, at.y);
    config.Set(kInsideNetZ, at.z);
    config.Set(kInsideNetFov, fov);
  } else if (place == REPLAY_CAMERA_POSITION_HIGH_UP) {
    // Stored without limits. GetPosition still applies the least distance behind the aim and the
    // field limits on reading, so a camera outside them comes back moved.
    config.Set(kHighUpX, s * at.x);
    config.Set(kHighUpY, at.y);
    config.Set(kHighUpZ, at.z);
    config.Set(kHighUpFov, fov);
  } else {
    const int n = GenericIndex(place);
    config.Set(GenericKey(n, "x").c_str(), s * at.x);
    config.Set(GenericKey(n, "y").c_str(), at.y);
    config.Set(GenericKey(n, "z").c_str(), at.z);
    config.Set(GenericKey(n, "fov").c_str(), fov);
  }
  // The values are already set in the running configuration by now, so a failed write loses them
  // only for later runs.
  if (!config.ApplyToFile("common.ini", "common.ini")) {
    OSReport("ReplayCamera: the camera place was kept but \"common.ini\" was not written\n");
    return false;
  }
  return true;
}

#endif  // !TZ_RELEASE
