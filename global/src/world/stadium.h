// The stadium: the one kind of world, the place a match is played.  It names
// its files from its lower-cased base name, loads the stadium geometry and
// object file with the ball, power-up, trophy and side-line models, reads the
// stadium's tuning files ("Stadium.ini", "GoalPostDimensions.ini",
// "PlanarShadow.ini", each key "<base name> <suffix>"), takes the pitch and
// penalty-box corners from helpers, turns the sky box and the clouds, and
// switches the goal lights on at a goal and off at the next kick-off.
// Main thread only.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/vector.h"
#include "global/src/world/world.h"

class EventHandler;
class NPCManager;

// ---- constants -------------------------------------------------------------------

constexpr u32 STADIUM_BASE_NAME_SIZE = 32;
constexpr u32 STADIUM_ENVIRONMENT_NAME_SIZE = 64;
// Alternative ball models of the development program.
constexpr int STADIUM_NUM_ALTERNATIVE_BALLS = 4;
// Extra ball clones made at initialisation.
constexpr int STADIUM_NUM_EXTRA_BALLS = 2;
// Seconds for one full turn of the sky box and of the clouds.
constexpr f32 STADIUM_SKYBOX_ROTATION_TIME = 1420.0f;
constexpr f32 STADIUM_SUPER_SKYBOX_ROTATION_TIME = 800.0f;
constexpr f32 STADIUM_CLOUD_ROTATION_TIME = 720.0f;
// The ground height of a camera flash's effect.
constexpr f32 STADIUM_CAMERA_FLASH_GROUND = 0.02f;

// The tuning files and the defaults of their keys.
constexpr const char* STADIUM_INI = "Stadium.ini";
constexpr const char* STADIUM_GOALPOST_INI = "GoalPostDimensions.ini";
constexpr const char* STADIUM_PLANAR_SHADOW_INI = "PlanarShadow.ini";
constexpr const char* STADIUM_DEFAULT_PITCH = "grass";
constexpr f32 STADIUM_DEFAULT_SOFTNESS = -1.0f;
constexpr f32 STADIUM_DEFAULT_SHADOW_HEIGHT = 0.1f;
constexpr f32 STADIUM_DEFAULT_SHADOW_OPACITY = 0.3f;

// ---- statics -----------------------------------------------------------------------

// Read by the match rendering: the goal lights are on.
extern bool g_GoalLightEnabled;
// Read by the presentation: the cup trophy's model hash (0: none).
extern u32 cupTrophyHash;
// Seconds per turn of the sky box and of the clouds.
extern f32 g_fSkyboxRotationTime;
extern f32 g_fCloudRotationTime;
// The alternative balls are loaded (development program), and their hashes.
extern bool gbLoadOtherBallModels;
extern u32 g_AlternativeBallHashes[STADIUM_NUM_ALTERNATIVE_BALLS];
// The goal nets are simulated.
extern bool sbUseAnimatedNetMesh;

// ---- the stadium -----------------------------------------------------------------------

class BasicStadium : public World {
public:
  // Becomes the current stadium, registers its event handler for the stadium
  // group and works out its base name, fog preset and environment name.
  explicit BasicStadium(const char* name);
  ~BasicStadium() override;

  // The stadium's terrain, wherever the position.
  eTerrain GetTerrainType(const tzVector3& position) override { return m_eTerrainType; }
  // The world, then the side-line characters unless a captain super shot is on.
  void Render() override;
  // Outside the replays: the world, the sky box and clouds, the camera flashes.
  void Update(float dt) override;
  // Every update: the side-line characters.
  void UpdateInReplay(float dt) override;
  bool DoLoad() override;
  bool DoInitialize() override;

  // The current stadium, or null.
  static BasicStadium* GetCurrentStadium() { return s_pCurrentStadium; }
  // The goal event switches the goal lights on, the kick-off event off.
  static void BasicStadiumEventHandler(Event* event, void* param);
  // One effect of "camera_flashes" at the position.
  static void EmitCameraFlash(const tzVector3& position);

  // The environment name: "Environment/<base>/<base>", "_sunset" added when
  // the configuration's "sunset" is true (development program).
  static const char* GetEnvironmentName() { return s_szEnvironmentName; }
  const char* GetBaseName() const { return m_szBaseName; }

  // ---- fields
  tzVector3* m_pCameraFlashPositions = nullptr;   // owned
  s32 m_nNumCameraFlashPositions = 0;
  f32 m_fSkyboxAngle = 0.0f;
  f32 m_fCloudAngle = 0.0f;
  DrawableObject* m_pSkybox = nullptr;
  DrawableObject* m_pClouds = nullptr;
  DrawableObject* m_pProp = nullptr;
  DrawableObject* m_pFEBall = nullptr;
  EventHandler* m_pEventHandler = nullptr;
  u8 m_bCameraFlashesEnabled = 0;
  f32 m_fTimeUntilNextFlash = 0.0f;
  eTerrain m_eTerrainType = T_Grass;
  char m_szBaseName[STADIUM_BASE_NAME_SIZE] = {};
  NPCManager* mpNPCManager = nullptr;             // owned; set by the side-line loader
  // The fog preset chosen at construction (-1: none).
  s32 m_nFogPreset = -1;

  // Lower-case hashes of the base name with "/skybox back", "/skybox clouds",
  // "/FieldCorner" and "/PenaltyCorner".
  static u32 s_uSkyboxHash;
  static u32 s_uCloudsHash;
  static u32 s_uFieldCornerHash;
  static u32 s_uPenaltyCornerHash;
  static tzMatrix4 s_SkyboxBaseMatrix;
  static tzMatrix4 s_CloudsBaseMatrix;

private:
  // The three tuning files.
  void ReadTuningFiles();
  // The camera-flash positions from the flash helpers.
  void CollectCameraFlashes();
#if TZ_RELEASE
  void PrepareReleaseDrawables();
#endif

  static BasicStadium* s_pCurrentStadium;
  static char s_szEnvironmentName[STADIUM_ENVIRONMENT_NAME_SIZE];
};
