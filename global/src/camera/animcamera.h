// The animated camera: plays a recorded camera animation (camera position,
// aim, rotation, field of view and focal length per key, 30 keys a second).
// Animations are loaded by name into one list for every animated camera, from
// ".cam" chunk files under "art/cameras/" or from the chunks of a cut-scene
// file.  The camera can be offset, mirrored and turned about its aim, runs on
// frame time or on the match's simulated time, loops or stops at its end with
// a callback, and sets the depth-of-field focus.
//
// A ".cam" file is one chunk whose children hold the keys, all values
// big-endian: the key count comes first, then runs of count values each.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glchunk.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/quaternion.h"
#include "engine/global/src/math/vector.h"
#include "global/src/camera/basecamera.h"

// ---- constants -------------------------------------------------------------------

constexpr f32 CAMERA_ANIM_KEYS_PER_SECOND = 30.0f;
// Chunk identifiers, alignment bits cleared.
constexpr u32 CAMERA_CHUNK_KEY_COUNT = 0x15508u;        // u32
constexpr u32 CAMERA_CHUNK_CAMERA_POSITIONS = 0x15509u; // count x 3 floats
constexpr u32 CAMERA_CHUNK_TARGET_POSITIONS = 0x1550Cu; // count x 3 floats
constexpr u32 CAMERA_CHUNK_ROTATIONS = 0x15511u;        // count x 4 floats: x, y, z, w
constexpr u32 CAMERA_CHUNK_FIELDS_OF_VIEW = 0x1550Fu;   // count floats
constexpr u32 CAMERA_CHUNK_FOCAL_LENGTHS = 0x15510u;    // count floats
// The depth-of-field focus lies this far behind the aim by default, metres.
constexpr f32 CAMERA_DOF_BEHIND_TARGET = 2.0f;

// ---- globals ---------------------------------------------------------------------

// Metres of the focus distance beyond the aim (developer tweak "Dof Behind Target").
extern f32 dofBehindTarget;

// ---- animations --------------------------------------------------------------------

struct CameraKey {
  tzVector3 v3CameraPos;
  tzVector3 v3TargetPos;
  tzQuaternion cameraRot;   // the camera's rotation in the world
  f32 fFOV;                 // degrees
  f32 fFocalLength;
};

// One loaded animation.
class cCameraData {
public:
  cCameraData* next = nullptr;
  u32 m_uHashID = 0;           // lower-case hash of the name
  CameraKey* m_pKey = nullptr;
  u32 m_uKeyCount = 0;
};

// ---- the camera ----------------------------------------------------------------------

class cAnimCamera : public cBaseCamera {
public:
  typedef void (*EndOfAnimationCallback)();

  // Plays the most recently loaded animation, if any.
  cAnimCamera();
  ~cAnimCamera() override;

  // loading

  // Loads a whole ".cam" file as the animation called name.  False, reported,
  // when the file cannot be loaded or is refused; nothing is added then.
  static bool LoadCameraAnimation(const char* fileName, const char* name);
  // The same from chunks already in memory: the run [first, end) holds the
  // key chunks (a cut-scene file's).
  static bool LoadCameraAnimation(tzChunk* first, tzChunk* end, const char* name);
  // The same from the bytes of a whole ".cam" file.
  static bool LoadCameraAnimationFromMemory(const void* data, u32 size, const char* name);
  // Frees the most recently loaded animation of that name; every camera
  // playing it then plays none.
  static void FreeCameraAnimation(const char* name);
  // Frees every animation (the camera manager's shutdown).
  static void FreeCameraAnimations();
  static bool CameraAnimationExists(const char* name);

  // playing

  // Plays the most recently loaded animation of that name; a simulation-time
  // camera restarts at its next update.  An unknown name restarts the
  // animation already playing, at once.
  void SelectCameraAnimation(const char* name);
  void UnselectCameraAnimation() { m_pActiveCameraData = nullptr; }
  // Advances the animation, unless its owner drives it with ManualUpdate.
  void Update(float dt) override;
  // Advances the animation and rebuilds the view.
  void ManualUpdate(float dt);

  eCameraType GetType() const override { return eCameraType_Animated; }
  const tzMatrix4& GetViewMatrix() const override { return m_matView; }
  float GetFOV() const override { return m_Fov; }
  const tzVector3& GetTargetPosition() const override { return m_vecTarget; }
  const tzVector3& GetCameraPosition() const override { return m_vecCamera; }

  u8 m_bCyclic;
  u8 m_bUseSimulationTime;
  u8 m_LetManagerDoUpdate;
  tzMatrix4 m_matView;
  tzVector3 m_vecCamera;
  tzVector3 m_vecTarget;
  f32 m_fAnimationTime;        // 0 to 1 through the animation
  f32 m_fAnimationSpeed;
  f32 m_fLastSimulationTime;   // negative: restart at the next update
  cCameraData* m_pActiveCameraData;
  tzVector3 m_OffsetPos;       // added to camera and aim
  tzVector3 m_Mirror;          // per-axis factors of camera and aim, each 1 or -1
  u16 mFacingAngle;            // turn about the vertical through the aim
  f32 m_Fov;
  EndOfAnimationCallback m_EndOfAnimationCallback;

  // Every loaded animation, the most recent first.
  static cCameraData* m_cameraDataList;

private:
  // The view, field of view and focus of the present time.
  void BuildView();

  // The cameras that exist, so that freeing an animation never leaves one
  // playing freed keys.
  cAnimCamera* m_pNextLiveCamera = nullptr;
  static cAnimCamera* s_pLiveCameras;
};
