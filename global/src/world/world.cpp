// The world: construction, loading steps, geometry files, object creation and
// lookups.  The object file is read in worldfile.cpp, the frame (lights,
// frustum, drawing, translucency) in worldrender.cpp.
#include "global/src/world/world.h"

#include <cstdio>
#include <cstring>

#include "engine/global/src/core/strings.h"
#include "sdk/os/os.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/gltexture.h"
#include "engine/global/src/glu/glinventory.h"
#include "global/src/physics/characterphysicsdata.h"
#include "global/src/render/drawableobject.h"
#include "global/src/world/worldanim.h"

namespace {

// Holds the objects of a world in maps keyed by hash and owns them until its destructor deletes
// them. Load drives the derived class through DoLoad and DoInitialize; during loading,
// LoadGeometry reads a file's textures and models and can pass each model to HandleObjectCreation,
// which chooses the drawable's class from the creation flags and puts it into the map. The lookups
// hand out borrowed pointers, or null for an unknown hash. A hash belongs to the first object that
// takes it.
constexpr const char* kWorldLightRamp = "global/lightramp";
constexpr const char* kPlayerLightRamp = "global/playerlightramp";
constexpr const char* kPlayerNISLightRamp = "global/player_nis_lightramp";

// The texture's handle when it is registered, else GL_HANDLE_NONE.
u32 LoadedTexture(const char* name) {
  const u32 handle = glGetTexture(name);
  return glTextureLoad(handle) ? handle : GL_HANDLE_NONE;
}

// True when any packet of the model has a gloss texture.
bool HasGlossPacket(const glModel* model) {
  for (u32 i = 0; i < model->numPackets; ++i)
    if ((model->packets[i].state.texconfig & GLTT_Gloss_bit) != 0) return true;
  return false;
}

}  // namespace

// ---- life ------------------------------------------------------------------------------

World::World(const char* name) : m_pAnimManager(new WorldAnimManager) {
  std::snprintf(m_WorldNamePrefix, sizeof m_WorldNamePrefix, "%s/", name != nullptr ? name : "");
  // Measured on the stored text, slash included, so "abc" gives "abc/" and 4.
  // CompareNameToGenericName skips this many characters.
  m_WorldNameLength = static_cast<s32>(std::strlen(m_WorldNamePrefix));
  // Set first, because the object, player and STS ramps below take it as their value or fallback.
  m_WorldLightRamp = glGetTexture(kWorldLightRamp);
  m_ObjectLightRamp = m_WorldLightRamp;
  const u32 player = LoadedTexture(kPlayerLightRamp);
  m_PlayerLightRamp = player != GL_HANDLE_NONE ? player : m_WorldLightRamp;
  m_STSLightRamp = m_WorldLightRamp;
  m_PlayerNISLightRamp = glGetTexture(kPlayerNISLightRamp);
}

World::~World() {
  // The values are deleted while the iterators walk the intact trees; the maps themselves are
  // cleared only afterwards.
  for (tzAVLTreeIterator<u32, DrawableObject*> it(m_drawableMap.GetRoot(), m_drawableMap.GetHeight()); !it.Done();
       it.Next())
    delete it.Value();
  for (tzAVLTreeIterator<u32, LightObject*> it(m_lightMap.GetRoot(), m_lightMap.GetHeight()); !it.Done(); it.Next())
    delete it.Value();
  while (!m_animControllerList.IsEmpty()) delete m_animControllerList.RemoveStart();
  for (tzAVLTreeIterator<u32, HelperObject*> it(m_helperMap.GetRoot(), m_helperMap.GetHeight()); !it.Done(); it.Next())
    delete it.Value();
  delete m_pAnimManager;
  delete m_pPhysicsData;
  m_drawableMap.Clear();
  m_lightMap.Clear();
  m_helperMap.Clear();
#if TZ_RELEASE
  // These entries point to drawables already deleted through m_drawableMap, so the map is emptied
  // without deleting them again.
  m_HyperSTSDrawables.Clear();
#endif
}

bool World::Load(bool frontEnd) {
  bool ok = DoLoad();
  // The front end stops after loading, so whatever DoInitialize sets up is absent there. The world
  // is locked below even if a step failed.
  if (ok && !frontEnd) ok = DoInitialize();
  m_Locked = 1;
  return ok;
}

void World::Update(float dt) {
  for (tzListIterator<WorldAnimController*> it = m_animControllerList.GetIterator(); !it.Done(); it.Next())
    it.Value()->Update(dt);
}

// ---- geometry files ------------------------------------------------------------------------

bool World::LoadGeometry(const char* name, bool createObjects, bool useModelMatrix, u32* hashes, u32* count,
                         u32 room) {
  char file[256];
  std::snprintf(file, sizeof file, "%s.glt", name);
  // The result of the texture bundle is not looked at; only missing models make the call fail.
  glLoadTextureBundle(file);
  std::snprintf(file, sizeof file, "%s.glg", name);
  u32 numModels = 0;
  glModel* models = glLoadModel(file, &numModels);
  if (models == nullptr) return false;
  // Each call replaces these two, so after several files they describe the last one loaded.
  m_pModels = models;
  m_uNumModels = numModels;
  // On this path hashes and count are not written, so callers must not expect values in them.
  if (!createObjects) return true;

#if TZ_RELEASE
  char lower[256];
  std::snprintf(lower, sizeof lower, "%s", file);
  for (char* c = lower; *c != '\0'; ++c) *c = tzToLower(*c);
  // The buffer holds the .glg name by now, so "Gameplay/FlowerCup" is tested as
  // "gameplay/flowercup.glg" and matches.
  const bool cup = std::strstr(lower, "cup.glg") != nullptr;
#endif
  u32 made = 0;
  for (u32 i = 0; i < numModels; ++i) {
    const glModel& model = models[i];
    WorldObjectData data;
    data.m_uHashID = model.id;
    data.m_uModelHash = model.id;
    data.m_uShadowVolumeHash = 0xFFFFFFFFu;
    data.m_fBoundingRadius = 1.0f;
    data.m_WorldMatrix.SetIdentity();
    // The first packet's matrix stands for the whole model; without packets the identity stays.
    if (useModelMatrix && model.numPackets > 0) glGetMatrix(model.packets[0].state.matrix, data.m_WorldMatrix);
    HandleObjectCreation(&data);
    // HandleObjectCreation returns true even when it makes nothing, so only the map tells. If the
    // hash was already taken, the older object is found here and is the one updated and counted.
    DrawableObject* drawable = FindDrawableObject(model.id);
    if (drawable == nullptr) continue;
    // Checked before the write below, so the caller's array cannot overflow. With a room of 1 the
    // second drawable fails the call and count reports 1; objects made so far stay in the world.
    // Without an array there is no limit.
    if (hashes != nullptr && made >= room) {
      OSReport("Error: \"%s\" holds more than the %u models it may\n", file, room);
      if (count != nullptr) *count = made;
      return false;
    }
    // Has to follow the creation, which clears this flag for plain models.
    drawable->m_uObjectFlags |= DRAWABLE_FLAG_DYNAMIC;
    DrawableObject::AABBDimensions box;
    drawable->GetAABBDimensions(box);
    // The largest box dimension replaces the provisional radius of 1: a box of 1, 3 and 2 gives 3.
    f32 radius = box.mDim.x;
    if (box.mDim.y > radius) radius = box.mDim.y;
    if (box.mDim.z > radius) radius = box.mDim.z;
    drawable->m_fBoundingRadius = radius;
#if TZ_RELEASE
    // Added on top of the creation flags that HandleObjectCreation has already stored in the
    // drawable.
    if (cup && HasGlossPacket(&model)) drawable->m_uObjectCreationFlags |= eOC_ENV_SHINY;
#endif
    if (hashes != nullptr) hashes[made] = model.id;
    ++made;
  }
  if (count != nullptr) *count = made;
  return true;
}

// ---- objects ----------------------------------------------------------------------------------

bool World::HandleObjectCreation(WorldObjectData* data) {
  glModel* model = glInventory.GetModel(data->m_uModelHash);
  // A missing model counts as nothing to create, not as a failure, so the caller goes on with its
  // next object.
  if (model == nullptr) return true;
  // Gloss makes an object shiny unless it already asks for the environment kind. The flag is
  // written into the caller's data and copied to the drawable below.
  if ((data->m_uCreationFlags & eOC_ENV_SHINY) == 0 && HasGlossPacket(model)) data->m_uCreationFlags |= eOC_SHINY;

  GLShadowVolume* shadow = glInventory.GetShadowVolume(data->m_uShadowVolumeHash);
  DrawableObject* drawable = nullptr;
  // The order decides when several flags are set: skinned comes before animated, and animated
  // before shadow-only, so an object with both the first and the last becomes a skinned model.
  if ((data->m_uCreationFlags & eOC_SKINNED) != 0) {
    drawable = new DrawableSkinModel(model, shadow, nullptr);
    drawable->m_uObjectFlags |= DRAWABLE_FLAG_DYNAMIC;
  } else if ((data->m_uCreationFlags & eOC_TM_ANIMATED) != 0) {
    drawable = new DrawableTmModel(model, shadow, nullptr);
    drawable->m_uObjectFlags |= DRAWABLE_FLAG_DYNAMIC;
  } else if ((data->m_uCreationFlags & eOC_SHADOW_ONLY) != 0) {
    drawable = new DrawableShadow(model);
    drawable->m_uObjectFlags &= ~DRAWABLE_FLAG_DYNAMIC;
  } else {
    // The last argument tells the model whether a vertex animation exists under its id.
    drawable = new DrawableModel(model, shadow, glInventory.GetVertexAnim(model->id) != nullptr);
    drawable->m_uObjectFlags &= ~DRAWABLE_FLAG_DYNAMIC;
  }
  drawable->m_pWorldContext = this;
  drawable->m_uObjectFlags |= DRAWABLE_FLAG_VISIBLE;
  drawable->m_uHashID = data->m_uHashID;
  drawable->m_uObjectCreationFlags = data->m_uCreationFlags;
  drawable->m_uRenderLayer = data->m_uRenderLayer;
  drawable->m_worldMatrix = data->m_WorldMatrix;
  drawable->m_fBoundingRadius = data->m_fBoundingRadius;
  // The drawable is filled in completely before it enters the map. A refused one has no other
  // owner and is deleted, and the function still returns true.
  if (!m_drawableMap.Add(data->m_uHashID, drawable)) {
    // The first object of a hash stays.
    OSReport("World: a second object of hash 0x%08X is refused\n",
             static_cast<unsigned>(data->m_uHashID));
    delete drawable;
  }
  return true;
}

// ---- lookups ----------------------------------------------------------------------------------

bool World::AddDrawableObject(u32 hash, DrawableObject* drawable) {
  // On false the drawable remains the caller's, to delete or keep; on true it belongs to the
  // world.
  if (!m_drawableMap.Add(hash, drawable)) return false;
  drawable->m_pWorldContext = this;
  return true;
}

DrawableObject* World::FindDrawableObject(u32 hash) const {
  DrawableObject** value = nullptr;
  // Find yields the address of the stored pointer, which may be read only when it reports success.
  return m_drawableMap.Find(hash, &value) ? *value : nullptr;
}

HelperObject* World::FindHelperObject(u32 hash) const {
  HelperObject** value = nullptr;
  return m_helperMap.Find(hash, &value) ? *value : nullptr;
}

LightObject* World::FindLightObject(u32 hash) const {
  LightObject** value = nullptr;
  return m_lightMap.Find(hash, &value) ? *value : nullptr;
}

LightObject* World::GetShadowLight(const tzVector3& position, f32 radius) const {
  LightObject* best = nullptr;
  f32 bestDistance = 0.0f;
  for (tzAVLTreeIterator<u32, LightObject*> it(m_lightMap.GetRoot(), m_lightMap.GetHeight()); !it.Done(); it.Next()) {
    LightObject* light = it.Value();
    if ((light->m_uEmitFlags & LF_SHADOW) == 0) continue;
    const f32 dx = light->m_v3Position.x - position.x;
    const f32 dy = light->m_v3Position.y - position.y;
    const f32 dz = light->m_v3Position.z - position.z;
    // Squared distances order the lights as real ones would, so no root is needed: 3 and 4 compare
    // as 9 and 16. On a tie the light met first stays, and the result is null when no light casts
    // shadows.
    const f32 distance = dx * dx + dy * dy + dz * dz;
    if (best == nullptr || distance < bestDistance) {
      best = light;
      bestDistance = distance;
    }
  }
  return best;
}

bool World::IsSphereInFrustum(const tzMatrix4& matrix, f32 radius) const {
  const tzVector3& c = matrix.GetTranslation();
  // The planes face inwards, so a negative value lies outside. With a radius of 2, a centre at
  // -1.5 still reaches in and one at -2.5 does not. This holds only for normals of unit length. A
  // sphere near a corner may pass although it is outside, which costs a draw but loses nothing
  // visible.
  for (const WorldPlane& p : m_frustumPlane)
    if (p.x * c.x + p.y * c.y + p.z * c.z + p.d < -radius) return false;
  return true;
}

void World::HandleCameraSwitch() {
  for (tzAVLTreeIterator<u32, DrawableObject*> it(m_drawableMap.GetRoot(), m_drawableMap.GetHeight()); !it.Done();
       it.Next())
    it.Value()->m_translucency = 1.0f;
}

u32 World::GetHashIdForGenericName(const char* name) const {
  char full[WORLD_NAME_PREFIX_SIZE];
  // Hashing in lower case makes the lookup independent of the case of the world's name. A null
  // name hashes the prefix alone.
  std::snprintf(full, sizeof full, "%s%s", m_WorldNamePrefix, name != nullptr ? name : "");
  return tzStringLowerHash(full);
}

bool World::CompareNameToGenericName(const char* fullName, const char* name) const {
  if (fullName == nullptr || name == nullptr) return false;
  // Keeps the offset below inside the string. The prefix itself is not compared, only its length
  // is skipped.
  if (std::strlen(fullName) < static_cast<std::size_t>(m_WorldNameLength)) return false;
  // Only the length of name is compared, and with case: after a prefix of 4, "abc/net01" matches
  // "net", and an empty name matches everything long enough.
  return std::strncmp(fullName + m_WorldNameLength, name, std::strlen(name)) == 0;
}

#if TZ_RELEASE
bool World::sbIsHyperShootToScoreRenderingEnabled = false;
bool World::sbShowPositiveXNetDuringHyperStrike = false;

void World::AddToHyperSTSDrawables(u32 hash, DrawableObject* drawable) {
  // The map only refers to the drawable; m_drawableMap remains its owner.
  if (drawable != nullptr) m_HyperSTSDrawables.Add(hash, drawable);
}
#endif
