// The electric fence's patches: placing, building, drawing and ending them.
#include "global/src/gamerender/electricfence.h"

#include <cmath>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/effects/effectsgroup.h"
#include "engine/global/src/effects/emissionmanager.h"
#include "engine/global/src/gl/glimmediate.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/math/scalar.h"
#include "engine/lunabox/src/glplat/glxmeshwriter.h"
#include "global/src/ai/field.h"
#include "global/src/ai/game.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/gamerender/sidelineexplodable.h"

SlotPool<ElectricFenceData> ElectricFenceData::sElectricFenceDataPool(ELECTRIC_FENCE_RECORD_BLOCK,
                                                                      ELECTRIC_FENCE_RECORD_BLOCK);
ElectricFenceData::List ElectricFenceData::sActiveElectricFences;
int ElectricFenceData::numAllocated = 0;

#if TZ_RELEASE
SlotPool<ElectricFenceGeometry> ElectricFenceGeometry::sElectricFenceGeometryPool(ELECTRIC_FENCE_GEOMETRY_BLOCK,
                                                                                  ELECTRIC_FENCE_GEOMETRY_BLOCK);
f32 sfGridTextureSize = 7.0f;
f32 sfNumGridSquares = 16.0f;
f32 sfAlignmentOffset1 = 0.25f;
f32 sfAlignmentOffset2 = 0.13f;
#else
f32 sfGridTextureSize = 10.0f;
#endif
f32 sfFadeOutTime = 0.2f;

namespace {

#if TZ_RELEASE
constexpr const char* kGridTexture = "global/grid";
#else
constexpr const char* kGridTexture = "global/forcefield";
#endif
constexpr const char* kUnlitProgram = "3d unlit";
constexpr u32 kFenceLayer = 1;
constexpr f32 kRightAngle = 1.57079632679f;

struct Pitch {
  f32 X, Y, R;
};
Pitch PitchMeasures() { return Pitch{cField::GetGoalLineX(1u), cField::GetSidelineY(1u), cField::GetCornerRadius()}; }

u16 HeadingOf(const tzVector3& v) { return tzRadiansToAngle(tzATan2f(v.y, v.x)); }

u32 GridTexture() {
  static const u32 texture = glGetTexture(kGridTexture);
  return texture;
}

#if TZ_RELEASE
f32 GridCell() { return sfNumGridSquares != 0.0f ? sfGridTextureSize / sfNumGridSquares : 0.0f; }
f32 OnGrid(f32 v) {
  const f32 c = GridCell();
  return c > 0.0f ? c * std::floor(v / c) : v;
}
#endif

void Unlink(ElectricFenceData* record) {
  ElectricFenceData::List& list = ElectricFenceData::sActiveElectricFences;
  ElectricFenceData* previous = nullptr;
  for (ElectricFenceData* r = list.head; r != nullptr; previous = r, r = r->next) {
    if (r != record) continue;
    if (previous != nullptr)
      previous->next = r->next;
    else
      list.head = r->next;
    if (list.tail == r) list.tail = previous;
    r->next = nullptr;
    return;
  }
}

ElectricFenceData* FindRecord(const EmissionController* controller) {
  for (ElectricFenceData* r = ElectricFenceData::sActiveElectricFences.head; r != nullptr; r = r->next) {
    if (r->mpEmissionController == controller) return r;
  }
  return nullptr;
}

// An effect of the group plays for exactly this owner.  (The manager's own
// question takes owner 0 for "any owner", and character 0 is an owner.)
bool IsPlayingFor(u32 id, const EffectsGroup* group) {
  efList<EmissionController>& effects = EmissionManager::GetContainer();
  for (const EmissionController* c = effects.Head(); c != nullptr; c = efList<EmissionController>::Next(c)) {
    if (c->m_uUserData == id && c->m_pGroup == group) return true;
  }
  return false;
}

}  // namespace

// ---- geometry --------------------------------------------------------------------------

ElectricFenceGeometry::ElectricFenceGeometry()
    : position(new tzVector3[ELECTRIC_FENCE_BAND_VERTICES]),
#if TZ_RELEASE
      normal(nullptr),
#else
      normal(new tzVector3[ELECTRIC_FENCE_BAND_VERTICES]),
#endif
      texcoord(new tzVector2[ELECTRIC_FENCE_BAND_VERTICES]) {
}

ElectricFenceGeometry::~ElectricFenceGeometry() {
  delete[] position;
  delete[] normal;
  delete[] texcoord;
}

void GetWallPoint(const tzVector3& point, f32 offset, f32 height, tzVector3* out) {
  const Pitch p = PitchMeasures();
  const f32 a = std::fabs(point.x), b = std::fabs(point.y);
  const f32 arc = p.R * kRightAngle;
  f32 t;
  if (a >= p.X - p.R && b >= p.Y - p.R)
    t = p.R * std::atan2(b - (p.Y - p.R), a - (p.X - p.R));
  else if (a < p.X - p.R)
    t = arc + (p.X - p.R - a);
  else
    t = b - (p.Y - p.R);
#if TZ_RELEASE
  t = OnGrid(t) + sfAlignmentOffset2;
#endif
  const f32 s = t + offset;
  if (s <= 0.0f) {
    out->x = p.X;
    out->y = p.Y - p.R + s;
  } else if (s >= arc) {
    out->x = p.X - p.R - (s - arc);
    out->y = p.Y;
  } else {
    const u16 angle = tzRadiansToAngle(s / p.R);
    out->x = p.X - p.R + p.R * tzCos(angle);
    out->y = p.Y - p.R + p.R * tzSin(angle);
  }
  out->z = point.z + height;
  if (!(point.x > 0.0f)) out->x = -out->x;
  if (!(point.y > 0.0f)) out->y = -out->y;
}

void CreateElectricFenceGeometry(ElectricFenceGeometry* geometry, const tzVector3& centre) {
  const f32 S = sfGridTextureSize;
  const f32 last = static_cast<f32>(ELECTRIC_FENCE_BAND_COLUMNS - 1);
  for (int i = 0; i < ELECTRIC_FENCE_BAND_COLUMNS; ++i) {
    const f32 s = -S / 2.0f + static_cast<f32>(i) * S / last;
    tzVector3 w;
    GetWallPoint(centre, s, 0.0f, &w);
    const f32 u = static_cast<f32>(i) / last;
    geometry->position[2 * i] = tzVector3{w.x, w.y, centre.z - S / 2.0f};
    geometry->position[2 * i + 1] = tzVector3{w.x, w.y, centre.z + S / 2.0f};
    geometry->texcoord[2 * i] = tzVector2{u, 0.0f};
    geometry->texcoord[2 * i + 1] = tzVector2{u, 1.0f};
  }
  if (geometry->normal != nullptr) {
    for (int i = 0; i < ELECTRIC_FENCE_BAND_VERTICES; ++i) {
      const tzVector3& v = geometry->position[i];
      const f32 l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
      geometry->normal[i] = l > 0.0f ? tzVector3{v.x / l, v.y / l, v.z / l} : tzVector3{0.0f, 0.0f, 0.0f};
    }
  }
  geometry->vertCount = ELECTRIC_FENCE_BAND_VERTICES;
}

// ---- records ------------------------------------------------------------------------------

ElectricFenceData::ElectricFenceData(EmissionController* controller)
    : mpEmissionController(controller), mPosition(controller->GetPosition()) {
  const Pitch p = PitchMeasures();
  const f32 dx = std::fabs(std::fabs(mPosition.x) - p.X);
  const f32 dy = std::fabs(std::fabs(mPosition.y) - p.Y);
  const bool endWall = dx < dy;
  mbIsFlat = dx > 2.0f * p.R || dy > 2.0f * p.R;
  if (mbIsFlat) {
    if (endWall) {
      mPosition.x = mPosition.x > 0.0f ? p.X : -p.X;
      mNormal = tzVector3{0.0f, 1.0f, 0.0f};
    } else {
      mPosition.y = mPosition.y > 0.0f ? p.Y : -p.Y;
      mNormal = tzVector3{1.0f, 0.0f, 0.0f};
    }
  }
#if TZ_RELEASE
  if (mbIsFlat && endWall) {
    const f32 y = OnGrid(std::fabs(mPosition.y)) + sfAlignmentOffset1;
    mPosition.y = mPosition.y < 0.0f ? -y : y;
  } else if (mbIsFlat) {
    mPosition.x = OnGrid(mPosition.x);
  }
  mPosition.z = OnGrid(mPosition.z);
  ++numAllocated;
#endif
  if (!mbIsFlat) {
    mpGeometry = new ElectricFenceGeometry();
    if (mpGeometry != nullptr) CreateElectricFenceGeometry(mpGeometry, mPosition);
  }
  List& list = sActiveElectricFences;
  if (list.tail != nullptr)
    list.tail->next = this;
  else
    list.head = this;
  list.tail = this;
}

ElectricFenceData::~ElectricFenceData() {
  delete mpGeometry;
  mpGeometry = nullptr;
}

int GetNumActiveElectricFences() {
  int n = 0;
  for (const ElectricFenceData* r = ElectricFenceData::sActiveElectricFences.head; r != nullptr; r = r->next) ++n;
  return n;
}

// ---- effects ------------------------------------------------------------------------------

namespace {

// Steps 2 to 4 of a hit: the effect for the owner at the place, facing along
// the heading, its record, its callbacks.
void StartFenceEffect(const char* groupName, const tzVector3& position, const tzVector3& facing, u32 id) {
  EmissionController* effect = EmissionManager::Create(fxGetGroupOrEmpty(groupName), 0);
  effect->m_uUserData = id;
  effect->SetPosition(position);
  effect->m_aFacing = HeadingOf(facing);
  new ElectricFenceData(effect);
  effect->SetUpdateCallback(&RenderElectricFence);
  effect->SetFinishedCallback(&ElectricFenceFinished);
}

f32 SnapOntoEndWall(f32 x) {
  const f32 X = cField::GetGoalLineX(1u);
  if (std::fabs(std::fabs(x) - X) < ELECTRIC_FENCE_END_WALL_SNAP) return x > 0.0f ? X : -X;
  return x;
}

}  // namespace

void EmitElectricFenceCharacterEffect(const tzVector3& position, const tzVector3& normal, u32 id) {
  if (!IsPlayingFor(id, fxGetGroupOrEmpty(ELECTRIC_FENCE_CHARACTER_GROUP)))
    StartFenceEffect(ELECTRIC_FENCE_CHARACTER_GROUP, position, normal, id);
  const GameTweaks* tweaks = g_pGame != nullptr ? g_pGame->m_pGameTweaks : nullptr;
  if (tweaks == nullptr) return;
  SidelineExplodableManager::TriggerExplosions(position, tweaks->fBlastikMediumRadius * tweaks->fPowerupExplosionRadius);
}

#if TZ_RELEASE
void EmitElectricFenceBallEffect(const tzVector3& position, const tzVector3& normal, u32 id, bool noSpark) {
  const char* group = noSpark ? ELECTRIC_FENCE_NOSPARK_GROUP : ELECTRIC_FENCE_GROUP;
#else
void EmitElectricFenceBallEffect(const tzVector3& position, const tzVector3& normal, u32 id) {
  const char* group = ELECTRIC_FENCE_GROUP;
#endif
  tzVector3 at = position;
  at.x = SnapOntoEndWall(at.x);
  if (IsPlayingFor(id, fxGetGroupOrEmpty(group))) return;
  StartFenceEffect(group, at, normal, id);
}

void RenderElectricFence(EmissionController& controller) {
  ElectricFenceData* record = FindRecord(&controller);
  if (record == nullptr) record = new ElectricFenceData(&controller);
  if (record == nullptr) return;
  const f32 remaining = controller.GetRemainingTime();
  f32 fade = 1.0f;
  if (remaining < sfFadeOutTime) fade = sfFadeOutTime > 0.0f ? remaining / sfFadeOutTime : 0.0f;
  if (fade < 0.0f) fade = 0.0f;
  const u8 grey = static_cast<u8>(tzTruncateToIntOrZero(255.0f * fade));
  if (record->mbIsFlat) {
    glSetDefaultState(true);
    glSetRasterState(GLS_AlphaBlend, GLB_Additive);
    glSetRasterState(GLS_Culling, GLC_None);
    glSetRasterState(GLS_DepthWrite, 0);
    glSetRasterState(GLS_DepthTest, 1);
    glSetCurrentRasterState(glHandleizeRasterState());
    glSetCurrentTexture(GridTexture(), GLTT_Diffuse);
    glSetTextureState(GLTS_DiffuseWrap, GLTM_WrapWrap);
    glSetCurrentTextureState(glHandleizeTextureState());
    tzMatrix4 upright, turn, m;
    tzMakeRotationMatrixX(upright, kRightAngle);
    tzMakeRotationMatrixZ(turn, tzAngleToRadians(HeadingOf(record->mNormal)));
    tzMultMatrices(m, upright, turn);
    m.SetTranslation(record->mPosition);
    glQuad3 quad;
    quad.SetupRotatedRectangle(sfGridTextureSize, sfGridTextureSize, m, false, false);
    quad.SetColour(grey, grey, grey, 255);
    quad.Attach(GLV_ElectricFence, kFenceLayer, /*defaultProgram=*/true);
    glSetDefaultState(false);
    return;
  }
  if (record->mpGeometry != nullptr) {
    tzMatrix4 identity;
    identity.SetIdentity();
    DrawPrimitive(*record->mpGeometry, identity, GLP_TriStrip, GridTexture(), fade);
  }
}

void DrawPrimitive(const ElectricFenceGeometry& geometry, const tzMatrix4& matrix, int primitive, u32 texture,
                   f32 fade) {
  glSetDefaultState(true);
  glSetRasterState(GLS_Culling, GLC_None);
  glSetRasterState(GLS_DepthWrite, 0);
  glSetRasterState(GLS_AlphaBlend, GLB_Additive);
  glSetCurrentRasterState(glHandleizeRasterState());
  const u32 handle = glAllocMatrix();
  if (handle != GL_MATRIX_INVALID) {
    glSetMatrix(handle, matrix);
    glSetCurrentMatrix(handle);
  }
  glSetCurrentTexture(texture, GLTT_Diffuse);
  glSetTextureState(GLTS_DiffuseWrap, GLTM_WrapWrap);
  glSetCurrentTextureState(glHandleizeTextureState());
  glSetCurrentProgram(glGetProgram(kUnlitProgram));
  const u8 grey = static_cast<u8>(tzTruncateToIntOrZero(255.0f * (fade < 0.0f ? 0.0f : fade > 1.0f ? 1.0f : fade)));
  const tzColour colour = {{grey, grey, grey, 255}};
  GLMeshWriter writer;
  const bool normals = geometry.normal != nullptr;
  const eGLStream withNormals[4] = {GLStream_Position, GLStream_Colour, GLStream_Normal, GLStream_Diffuse};
  const eGLStream plain[3] = {GLStream_Position, GLStream_Colour, GLStream_Diffuse};
  if (!writer.Begin(geometry.vertCount, static_cast<eGLPrimitive>(primitive), normals ? 4 : 3,
                    normals ? withNormals : plain, /*resource=*/false))
    return;
  for (int i = 0; i < geometry.vertCount; ++i) {
    writer.Colour(colour);
    if (normals) writer.Normal(geometry.normal[i]);
    writer.Texcoord(geometry.texcoord[i]);
    writer.Vertex(geometry.position[i]);
  }
  if (writer.End()) glViewAttachModel(GLV_ElectricFence, writer.GetModel());
}

void ElectricFenceFinished(EmissionController& controller) {
  ElectricFenceData* record = FindRecord(&controller);
  if (record == nullptr) return;
  Unlink(record);
  delete record;
}

void InitializeElectricFence() {}

void FreeElectricFence() {
#if TZ_RELEASE
  while (ElectricFenceData* record = ElectricFenceData::sActiveElectricFences.head) {
    Unlink(record);
    delete record;
  }
  SlotPoolBase::BaseFreeBlocks(&ElectricFenceGeometry::sElectricFenceGeometryPool, sizeof(ElectricFenceGeometry));
#endif
  SlotPoolBase::BaseFreeBlocks(&ElectricFenceData::sElectricFenceDataPool, sizeof(ElectricFenceData));
}
