// The electric fence: when a character is electrocuted by the wall around
// the pitch, or the ball or an item bounces off it, a patch of glowing grid
// lights up on the wall at the hit and fades out with the effect that
// carries it: a flat square on a straight stretch, a band following the
// curve near a corner.  A character's hit also sets off the side-line objects
// within reach.  One record per playing fence effect; the effects layer
// draws it from the effect's update callback and frees it from the finished
// callback.  Main thread only.
#pragma once

#include "engine/global/src/core/slotpool.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/vector.h"

class EmissionController;

// ---- constants -------------------------------------------------------------------

// Vertices of a corner band: 16 columns of two.
constexpr int ELECTRIC_FENCE_BAND_COLUMNS = 16;
constexpr int ELECTRIC_FENCE_BAND_VERTICES = 2 * ELECTRIC_FENCE_BAND_COLUMNS;
// Records per block of the record pool; band geometries per block (release).
constexpr u32 ELECTRIC_FENCE_RECORD_BLOCK = 16;
constexpr u32 ELECTRIC_FENCE_GEOMETRY_BLOCK = 4;
// A ball this close to an end wall is put on it.
constexpr f32 ELECTRIC_FENCE_END_WALL_SNAP = 0.2f;
// The first owner handle of the ball and the items: clear of the characters'
// indices and of the whole-fence display's counter.
constexpr u32 ELECTRIC_FENCE_OWNER_BALL = 0x10000u;
constexpr u32 ELECTRIC_FENCE_OWNER_FIRST_ITEM = 0x10001u;

// The fence effects' groups.
constexpr const char* ELECTRIC_FENCE_CHARACTER_GROUP = "electric_fence_character";
constexpr const char* ELECTRIC_FENCE_GROUP = "electric_fence";
constexpr const char* ELECTRIC_FENCE_NOSPARK_GROUP = "electric_fence_nospark";

// ---- records ------------------------------------------------------------------------

class ElectricFenceGeometry {
public:
  ElectricFenceGeometry();
  ~ElectricFenceGeometry();
  ElectricFenceGeometry(const ElectricFenceGeometry&) = delete;
  ElectricFenceGeometry& operator=(const ElectricFenceGeometry&) = delete;

  tzVector3* position;
  // None in the release program's bands.
  tzVector3* normal;
  tzVector2* texcoord;
  int vertCount = 0;
#if TZ_RELEASE
  TZ_SLOTPOOL_ALLOCATION(ElectricFenceGeometry, sElectricFenceGeometryPool)
#endif
};

class ElectricFenceData {
public:
  // A record for the effect, placed from the effect's position (flat on an
  // end or side wall, or a corner band) and appended to the active list.
  explicit ElectricFenceData(EmissionController* controller);
  // Frees the band geometry.
  ~ElectricFenceData();
  ElectricFenceData(const ElectricFenceData&) = delete;
  ElectricFenceData& operator=(const ElectricFenceData&) = delete;

  EmissionController* mpEmissionController;
  f32 mfIntensity = 0.0f;
  tzVector3 mPosition;
  tzVector3 mNormal = {0.0f, 0.0f, 0.0f};
  bool mbIsFlat = true;
  ElectricFenceGeometry* mpGeometry = nullptr;
  ElectricFenceData* next = nullptr;

  TZ_SLOTPOOL_ALLOCATION(ElectricFenceData, sElectricFenceDataPool)

  struct List {
    ElectricFenceData* head = nullptr;
    ElectricFenceData* tail = nullptr;
  };
  static List sActiveElectricFences;
  // Records made (release program).
  static int numAllocated;
};

// ---- settings ------------------------------------------------------------------------

extern f32 sfGridTextureSize;
extern f32 sfFadeOutTime;
#if TZ_RELEASE
extern f32 sfNumGridSquares;
extern f32 sfAlignmentOffset1;
extern f32 sfAlignmentOffset2;
extern f32 sfAngleAnimationRate;
extern f32 sfTimeBetweenEffects;
extern s32 sNumRevolutionsToDisplay;
extern f32 sfAngleRandomOffset;
extern f32 sfStartAngle;
extern bool sbUseSparksDuringElectricFenceFlyBy;
extern bool sbIsElectricFenceBeingDisplayed;
extern f32 sfElectricFenceDisplayAngle;
#endif

// ---- the fence ------------------------------------------------------------------------

// A character's electrocution at the wall: its patch (one per character at a
// time), and the side-line objects within reach set off.
void EmitElectricFenceCharacterEffect(const tzVector3& position, const tzVector3& normal, u32 id);
// The ball's or an item's hit (id: ElectricFenceOwnerOfBall / OfItem); one
// patch per owner at a time.
#if TZ_RELEASE
void EmitElectricFenceBallEffect(const tzVector3& position, const tzVector3& normal, u32 id, bool noSpark);
#else
void EmitElectricFenceBallEffect(const tzVector3& position, const tzVector3& normal, u32 id);
#endif
inline u32 ElectricFenceOwnerOfBall() { return ELECTRIC_FENCE_OWNER_BALL; }
inline u32 ElectricFenceOwnerOfItem(s32 slot) {
  return ELECTRIC_FENCE_OWNER_FIRST_ITEM + static_cast<u32>(slot < 0 ? 0 : slot);
}

// The effect's update callback: draws its patch (making a record if needed).
void RenderElectricFence(EmissionController& controller);
// The effect's finished callback: its record goes.
void ElectricFenceFinished(EmissionController& controller);
// A band's triangle strip into GLV_ElectricFence.
void DrawPrimitive(const ElectricFenceGeometry& geometry, const tzMatrix4& matrix, int primitive, u32 texture,
                   f32 fade);
void CreateElectricFenceGeometry(ElectricFenceGeometry* geometry, const tzVector3& centre);
// The wall point at the signed distance along the wall from the point's
// place on it, raised by height.
void GetWallPoint(const tzVector3& point, f32 offset, f32 height, tzVector3* out);

// The match's loader and teardown.
void InitializeElectricFence();
void FreeElectricFence();
// The records on the list.
int GetNumActiveElectricFences();

#if TZ_RELEASE
// The whole fence lit in turn (the presentation's host function 1), stopped
// at a kick-off, stepped every frame by the game-render task.
void DisplayElectricFence();
void StopDisplayingElectricFence();
void UpdateElectricFence(float dt);
#else
void DrawNumActiveFences();
#endif
