// The world: the loaded stadium scene.  Every static and animated model of
// the stadium as a drawable object, the stadium's lights, its helper objects
// (named points and frames placed by the artists), its static physics
// primitives, and the view frustum that culls drawing.  Everything is keyed by
// the lower-case name hash of "<world name>/<object name>".
//
// World is abstract: the stadium (stadium.h) is its one kind and supplies the
// two load steps.  One world exists at a time, owned by the world manager
// (worldmanager.h).  Main thread only.
//
// The world object file ".wld" ("art/<name>.wld") is one chunk file: a first
// container (identifier not checked) around sub-chunks of these types, every
// value big-endian:
//   0x19003 object (0xE0 bytes read): hash at 0x80, model hash 0x84, shadow
//           hash 0x8C, creation flags 0x90, render layer 0x94, bounding radius
//           0x98, world matrix 0xA0 (16 floats, row-major, translation in row 4)
//   0x19005 light (0x9C bytes): hash 0x40, intensity 0x44, attenuation start
//           0x48 and end 0x4C, colour 0x50..0x58, emit flags 0x5C, position 0x90..0x98
//   0x19101 helper (0xA0 bytes): name 0x00 (64 bytes), hash 0x40, matrix 0x60
//   0x19201 path helper (0x80 bytes): "parent/name" 0x00 (60 bytes), hash 0x3C,
//           matrix 0x40
//   0x8001D000 static physics: one count chunk 0x1D001 (u32), first, then the
//           elements 0x1D002 (count x 160 bytes)
// Other types are passed over.  A file that breaks any of this is refused
// whole, with the offset of the offending chunk.
#pragma once

#include "engine/global/src/core/avltree.h"
#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/listcontainers.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/effects/emissionmanager.h"
#include "engine/global/src/gl/glchunk.h"
#include "engine/global/src/gl/glmodel.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/vector.h"
#include "global/src/world/worldmanager.h"

class CharacterPhysicsData;
class DrawableObject;
class Event;
class WorldAnimController;
class WorldAnimManager;

// ---- constants -------------------------------------------------------------------

// Characters of the name prefix and of the generic names built from it.
constexpr u32 WORLD_NAME_PREFIX_SIZE = 64;
constexpr u32 WORLD_HELPER_NAME_SIZE = 64;
// The file name pattern of the object file.
constexpr const char* WORLD_OBJECT_FILE_PATTERN = "art/%s.wld";

// Chunk types of the object file.
constexpr u32 WLD_CHUNK_OBJECT = 0x19003u;
constexpr u32 WLD_CHUNK_LIGHT = 0x19005u;
constexpr u32 WLD_CHUNK_HELPER = 0x19101u;
constexpr u32 WLD_CHUNK_PATH_HELPER = 0x19201u;
constexpr u32 WLD_CHUNK_STATIC_PHYSICS = 0x8001D000u;
constexpr u32 WLD_CHUNK_ELEMENT_COUNT = 0x1D001u;
constexpr u32 WLD_CHUNK_ELEMENTS = 0x1D002u;
// Bytes each payload must hold for what is read from it.
constexpr u32 WLD_OBJECT_BYTES = 0xE0u;
constexpr u32 WLD_LIGHT_BYTES = 0x9Cu;
constexpr u32 WLD_HELPER_BYTES = 0xA0u;
constexpr u32 WLD_PATH_HELPER_BYTES = 0x80u;
constexpr u32 WLD_HELPER_NAME_BYTES = 64u;
constexpr u32 WLD_PATH_NAME_BYTES = 60u;
constexpr u32 WLD_ELEMENT_BYTES = 160u;

// Light emit flags.
constexpr u32 LF_SHADOW = 0x1u;     // candidate for the shadow light
constexpr u32 LF_SPECULAR = 0x2u;   // contributes a specular light
constexpr u32 LF_NOLIGHT = 0x4u;    // lights nothing (intensity below LIGHT_MIN_INTENSITY)
constexpr u32 LF_NOATTEN = 0x8u;    // no distance attenuation
constexpr f32 LIGHT_MIN_INTENSITY = 0.01f;
// Light bits are one bit of a 32-bit word each.
constexpr u32 WORLD_MAX_LIGHT_BITS = 32;
// The specular exponent of the frame's set, and the custom one of a glossy
// packet: base + range x (1 - gloss / 63).
constexpr f32 WORLD_SPECULAR_EXPONENT = 64.0f;
constexpr f32 WORLD_CUSTOM_SPECULAR_BASE = 8.0f;
constexpr f32 WORLD_CUSTOM_SPECULAR_RANGE = 128.0f;

// The user data word of a persistent effect started by a helper.
constexpr u32 WORLD_PERSISTENT_FX_USER_DATA = 0xDEADBEEFu;
constexpr const char* WORLD_PERSISTENT_FX_PREFIX = "fx_persistent_";
constexpr const char* WORLD_CAMERA_FLASH_PREFIX = "fx_camera_flash";
constexpr const char* WORLD_FLARE_PREFIX = "flare_";

// Frustum planes: four sides and a fifth that repeats the bottom one.
constexpr int WORLD_NUM_FRUSTUM_PLANES = 5;

// Translucency steps of the fading objects, a frame each, and their floor.
constexpr f32 WORLD_TRANS_ADJUST = 0.03125f;
constexpr f32 WORLD_TRANS_MINIMUM = 0.1f;

// ---- records ----------------------------------------------------------------------

// One light of the stadium (or, in the effect-light table, of an effect).
struct LightObject {
  u32 m_uHashID = 0;
  tzVector3 m_v3Position = {};
  f32 m_fIntensity = 0.0f;
  f32 m_fFarAttenStart = 0.0f;
  f32 m_fFarAttenEnd = 0.0f;
  tzFloatColour m_Colour = {};
  u32 m_uLightBit = 0;
  f32 m_fSquaredRadius = 0.0f;
  u32 m_uEmitFlags = 0;
};

// A named point or frame placed by the artists.
struct HelperObject {
  u32 m_uHashID = 0;
  tzMatrix4 m_Matrix;
  char m_szName[WORLD_HELPER_NAME_SIZE] = {};
};

// The description of one object to create.
struct WorldObjectData {
  u32 m_uCreationFlags = 0;
  u32 m_uHashID = 0;
  u32 m_uModelHash = 0;
  u32 m_uShadowVolumeHash = 0;
  u32 m_uRenderLayer = 0;
  tzMatrix4 m_WorldMatrix;
  f32 m_fBoundingRadius = 0.0f;
  tzVector3 m_v3Offset = {};
};

// A frustum plane: inside where normal . p + distance >= 0.
struct WorldPlane {
  f32 x, y, z, d;
};

// ---- switches --------------------------------------------------------------------------

// Culling by the frustum (a development setting when off), the frozen
// frustum, and the development views (tweaker folder "World").
extern bool g_bClipToFrustum;
extern bool g_bFreezeFrustum;
extern bool g_bDrawBoundingSphere;
extern bool g_bDrawCullingInfo;
extern f32 g_fTransAdjustOccluded;
extern f32 g_fTransAdjustNotOccluded;
extern f32 g_fTransMinimum;
#if !TZ_RELEASE
// The debug camera stands in for the side or the end camera.
extern bool g_bDebugIsSideCam;
extern bool g_bDebugIsEndCam;
#endif

#if !TZ_RELEASE
// Start-up: the tweaker folder "World".
void RegisterWorldTweaks();
#endif

// ---- lit particle models ------------------------------------------------------------------

// The program a lit particle model draws with.
constexpr const char* WORLD_PARTICLE_LIT_PROGRAM = "3d pointlit";

// ParticleSystem::m_LightingCallback, installed by the frame's view set-up:
// every packet of a lit particle model takes the point-lit program, the
// current world's player light ramp as its bump-local texture and the
// frame's intensity set (built by the world's Render), the players' texture
// lighting.  Without a world the model is drawn as it is.  Returns the model
// given.
glModel* cb_ParticleLighting(glModel* model);

// ---- the world -------------------------------------------------------------------------

class World {
public:
  // Keeps "<name>/" as the name prefix, makes the animation manager and looks
  // up the light ramps.
  explicit World(const char* name);
  // Deletes every drawable, light, controller and helper, the animation
  // manager and the static physics data.
  virtual ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The kind's DoLoad, then (unless frontEnd) its DoInitialize; the world is
  // locked once the steps have run.
  bool Load(bool frontEnd);

  // ---- the kind's operations

  virtual eTerrain GetTerrainType(const tzVector3& position) = 0;
  // Makes the drawable the data describe; true even when its model is unknown
  // (nothing is made then).
  virtual bool HandleObjectCreation(WorldObjectData* data);
  virtual void Render();
  // The animation controllers, in list order.
  virtual void Update(float dt);
  virtual void UpdateInReplay(float dt) {}
  virtual void FixedUpdate(float dt) {}
  virtual void HandleEvent(Event* event, void* param) {}
  // A path helper: a camera flash position, a flare, or a named helper.
  virtual void CreateHelperObjFromChunk(const tzChunk* chunk);
  virtual bool DoLoad() = 0;
  virtual bool DoInitialize() = 0;

  // ---- loading

  // Loads "<name>.glt" and "<name>.glg"; with createObjects, one drawable per
  // model (its hash into hashes[i] and the number made into count, each when
  // given).  True when the model file loaded; false, naming the file, when it
  // makes more drawables than `room` hashes fit in.
  bool LoadGeometry(const char* name, bool createObjects, bool useModelMatrix, u32* hashes, u32* count,
                    u32 room = 0xFFFFFFFFu);
  // Reads "art/<name>.wld"; false when it does not load or is malformed.
  bool LoadObjectData(const char* name);
  // The same over a file already in memory (on a 32-byte boundary), named
  // by path in the messages.
  bool LoadObjectDataFromMemory(const void* file, u32 size, const char* path);

  // ---- lookups

  // False, and nothing changes, when the hash is taken; else the drawable
  // belongs to this world.
  bool AddDrawableObject(u32 hash, DrawableObject* drawable);
  DrawableObject* FindDrawableObject(u32 hash) const;
  HelperObject* FindHelperObject(u32 hash) const;
  LightObject* FindLightObject(u32 hash) const;
  // The shadow-candidate light nearest the position (the radius takes no part).
  LightObject* GetShadowLight(const tzVector3& position, f32 radius) const;
  // True when the sphere at the matrix's translation is inside every plane.
  bool IsSphereInFrustum(const tzMatrix4& matrix, f32 radius) const;
  // Every drawable opaque again (the developer's camera switch).
  void HandleCameraSwitch();
  // A copy of the frame's specular set for a glossy packet, its exponent
  // 8 + 128 x (1 - gloss / 63); null without a specular set.
  void* GetCustomSpecularData(const glModelPacket* packet, bool permanent) const;
  // The lower-case hash of the prefix and the name (64 characters at most).
  u32 GetHashIdForGenericName(const char* name) const;
  // The full name from the prefix's length on equals the name over its length.
  bool CompareNameToGenericName(const char* fullName, const char* name) const;

  // ---- the frame

  // Builds this frame's light sets (Render calls it).
  void CreateLightUserData();
  // The frustum of the unshadowed view's matrices.
  void ExtractFrustumPlanes();
  // One drawn object's translucency by the camera on top.
  void UpdateTranslucency(DrawableObject* drawable);

#if TZ_RELEASE
  // The drawables the hyper strike draws instead of the whole map.
  void AddToHyperSTSDrawables(u32 hash, DrawableObject* drawable);
  static bool sbIsHyperShootToScoreRenderingEnabled;
  static bool sbShowPositiveXNetDuringHyperStrike;
  tzAVLTree<u32, DrawableObject*> m_HyperSTSDrawables;   // not owned
#endif

  // ---- fields

  WorldAnimManager* m_pAnimManager;
  tzAVLTree<u32, LightObject*> m_lightMap;
  u8 m_Locked = 0;
  glModel* m_pModels = nullptr;
  u32 m_uNumModels = 0;
  tzListContainer<WorldAnimController*> m_animControllerList;
  void* m_pLightData = nullptr;
  void* m_pPlayerNISLightData = nullptr;
  void* m_pIntensityPerm = nullptr;
  void* m_pIntensityData = nullptr;
  void* m_pSTSIntensity = nullptr;
  void* m_pSpecularData = nullptr;
  tzAVLTree<u32, DrawableObject*> m_drawableMap;
  tzAVLTree<u32, HelperObject*> m_helperMap;
  WorldPlane m_frustumPlane[WORLD_NUM_FRUSTUM_PLANES] = {};
  char m_WorldNamePrefix[WORLD_NAME_PREFIX_SIZE] = {};
  s32 m_WorldNameLength = 0;
  u32 m_WorldLightRamp;
  u32 m_ObjectLightRamp;
  u32 m_PlayerLightRamp;
  u32 m_STSLightRamp;
  u32 m_PlayerNISLightRamp;
  CharacterPhysicsData* m_pPhysicsData = nullptr;
  LightObject* m_pShadowLight = nullptr;
  // This frame's effect lights.
  LightObject m_EffectLights[FX_MAX_EFFECT_LIGHTS];
  s32 m_nNumEffectLights = 0;
  // The objects the last Render tested and drew (the culling view).
  s32 m_nSubmitted = 0;
  s32 m_nDrawn = 0;

private:
  // The checks of the object file before anything is made from it.
  bool CheckObjectFile(const tzChunk* top, const void* file, const char* name) const;
  void ReadObjectChunk(const u8* payload);
  void ReadLightChunk(const u8* payload);
  void ReadHelperChunk(const u8* payload);
  bool ReadStaticPhysics(const tzChunk* container);
  // Gives each light its bit in ascending hash order.
  void AssignLightBits();
  // Draws the drawable when it passes the flags and the frustum.
  void RenderDrawable(DrawableObject* drawable);
  void RenderDevelopmentViews();
};
