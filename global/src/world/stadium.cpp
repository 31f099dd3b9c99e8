// The stadium: construction, loading, initialisation from the tuning files
// and helpers, the sky and camera flashes, and the goal lights.
#include "global/src/world/stadium.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "engine/global/src/core/basicstring.h"
#include "engine/global/src/core/config.h"
#include "engine/global/src/core/format.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/math/scalar.h"
#include "sdk/os/os.h"
#include "engine/global/src/effects/effectsgroup.h"
#include "engine/global/src/effects/emissionmanager.h"
#include "engine/global/src/eventman/eventman.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/gltexture.h"
#include "engine/global/src/math/random.h"
#include "engine/lunabox/src/glplat/glxframe.h"
#include "global/src/ai/field.h"
#include "global/src/ai/game.h"
#include "global/src/ai/net.h"
#include "global/src/db/gameinfo.h"
#include "global/src/gamerender/crowd.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/physics/netmesh.h"
#include "global/src/physics/physicsnet.h"
#include "global/src/render/drawableobject.h"
#include "global/src/render/planarshadow.h"
#include "global/src/gamerender/modelexplodables.h"
#include "global/src/gamerender/npcmanager.h"

// Runs a match's stadium from its lower-cased base name, out of which the constructor builds the
// environment name and the static hashes that later steps use. DoLoad brings in models, objects,
// light ramps and the trophy. DoInitialize then looks those objects up by hash, so it has to
// follow a successful DoLoad. Update turns the sky from the base matrices that DoInitialize
// captured. Names, hashes and base matrices are static and belong to the stadium constructed last,
// while the goal lights are a global switched by events.
bool g_GoalLightEnabled = false;
u32 cupTrophyHash = 0;
f32 g_fSkyboxRotationTime = STADIUM_SKYBOX_ROTATION_TIME;
f32 g_fCloudRotationTime = STADIUM_CLOUD_ROTATION_TIME;
bool gbLoadOtherBallModels = true;
// An entry of 0 means that no drawable was made for that ball.
u32 g_AlternativeBallHashes[STADIUM_NUM_ALTERNATIVE_BALLS] = {};
bool sbUseAnimatedNetMesh = true;

BasicStadium* BasicStadium::s_pCurrentStadium = nullptr;
char BasicStadium::s_szEnvironmentName[STADIUM_ENVIRONMENT_NAME_SIZE] = {};
u32 BasicStadium::s_uSkyboxHash = 0;
u32 BasicStadium::s_uCloudsHash = 0;
u32 BasicStadium::s_uFieldCornerHash = 0;
u32 BasicStadium::s_uPenaltyCornerHash = 0;
tzMatrix4 BasicStadium::s_SkyboxBaseMatrix;
tzMatrix4 BasicStadium::s_CloudsBaseMatrix;

namespace {

// Seconds between two flashes: the fixed part, to which Update adds a random part governed by the
// variability below.
constexpr f32 s_fTimeBetweenCameraFlashes = 0.01f;
constexpr f32 s_fTimeBetweenCameraFlashesVariability = 0.05f;

constexpr const char* kBallModel = "gameplay/ball";
constexpr const char* kPowerupModels = "gameplay/powerups";
constexpr const char* kDefaultTrophy = "FlowerCup";
constexpr const char* kCameraFlashGroup = "camera_flashes";
constexpr const char* kAlternativeBalls[STADIUM_NUM_ALTERNATIVE_BALLS] = {
    "gameplay/testball1", "gameplay/testball2", "gameplay/testball4", "gameplay/testball5"};
// The power-up models hidden at initialisation.
constexpr const char* kPowerupNames[] = {"gameplay/greenshell", "gameplay/redshell",  "gameplay/mushroom",
                                         "gameplay/banana",     "gameplay/blueshell", "gameplay/spikeshell",
                                         "gameplay/blastik",    "gameplay/star"};
constexpr const char* kExtraBallPattern = "extra_ball_{0}";

#if TZ_RELEASE
constexpr const char* kHyperStrikeDrawables[] = {
    "gameplay/ball",
    "grumbo_stadium/GrumboNet05",
    "grumbo_stadium/GrumboNet01",
    "vantor_stadium/VantorNet04",
    "vantor_stadium/VantorNet05",
    "pokko_stadium/Net04",
    "pokko_stadium/Net05",
    "HG_Fennet/Goal_Front_01",
    "HG_Fennet/Goal_Front_02",
    "HG_Fennet/GoldGoal_01",
    "HG_Fennet/GoldGoal_02",
    "The_Palace/goal01",
    "The_Palace/goal05",
    "The_Palace/posts_02",
    "The_Palace/posts_03",
    "The_Palace/posts_shadow",
    "The_Palace/posts_shadowed_02",
    "Forbidden_Dome/Goalpost_04",
    "Forbidden_Dome/Goalpost_05",
    "Forbidden_Dome/Net_Front_02",
    "Forbidden_Dome/Net_Front_05",
    "Forbidden_Dome/Net_Front_06",
    "Forbidden_Dome/Net_Front_07",
    "Super_Stadium/goal01",
    "Super_Stadium/goal02",
};
#endif

// The lower-case hash of the base name and a suffix.
u32 SuffixHash(const char* base, const char* suffix) {
  // The buffer is large enough for the suffixes used here: a base name of at most 31 characters
  // plus the 14 of "/PenaltyCorner" makes 45, below the 63 that fit.
  char text[STADIUM_ENVIRONMENT_NAME_SIZE];
  std::snprintf(text, sizeof text, "%s%s", base, suffix);
  return tzStringLowerHash(text);
}

// "<base name> <suffix>": the key of a stadium's tuning value.
BasicString<char> Key(const char* base, const char* suffix) {
  // The longest suffix in use, "dont use lowest net texture LOD", has 31 characters; with a
  // 31-character base name and the space the key is 63 long, well within the buffer.
  char text[128];
  std::snprintf(text, sizeof text, "%s %s", base, suffix);
  return BasicString<char>(text);
}

// The stadium of a world name, ignoring case; STAD_INVALID for none.
eStadiumID StadiumOfName(const char* name) {
  // The loop index becomes the enum value, so g_szStadiumName must stay in the order of
  // eStadiumID.
  for (s32 s = 0; s < STAD_NUM; ++s)
    if (tzStrICmp(g_szStadiumName[s], name) == 0) return static_cast<eStadiumID>(s);
  return STAD_INVALID;
}

// Returns T_Num when no name matches, which callers must check before using the result as an
// index. Unlike StadiumOfName, the comparison is case-sensitive.
eTerrain TerrainOfName(const char* name) {
  for (s32 t = 0; t < T_Num; ++t)
    if (std::strcmp(g_TerrainNames[t], name) == 0) return static_cast<eTerrain>(t);
  return T_Num;
}

// Rotation about z by the angle, then the base matrix.
void TurnAbout(DrawableObject* drawable, f32 angle, const tzMatrix4& base) {
  // A stadium may have no sky box or no clouds, in which case the looked-up pointer is null and
  // there is nothing to turn. The matrix is otherwise rebuilt from the untouched base and the
  // whole angle each time, so rounding errors do not pile up in it over a long match.
  if (drawable == nullptr) return;
  tzMatrix4 turn;
  tzMakeRotationMatrixZ(turn, angle);
  tzMultMatrices(drawable->m_worldMatrix, turn, base);
  // The world matrix was written directly, so it is marked as current.
  drawable->m_worldMatrixUpToDate = 1;
}

f32 Advance(f32 angle, f32 dt, f32 turnTime) {
  // A full turn takes turnTime seconds, which must not be zero: with 720, a step of 0.5 seconds
  // adds 2 pi / 1440, about 0.0044 radians. The single subtraction below is enough only while dt
  // stays under one full turn.
  angle += dt * TZ_TWO_PI / turnTime;
  if (angle > TZ_TWO_PI) angle -= TZ_TWO_PI;
  return angle;
}

}  // namespace

// ---- life -------------------------------------------------------------------------------------

BasicStadium::BasicStadium(const char* name) : World(name) {
  s_pCurrentStadium = this;
  // Without an event manager the handler stays null, and the destructor then has nothing to
  // remove.
  if (g_pEventManager != nullptr)
    m_pEventHandler = g_pEventManager->AddEventHandler(BasicStadiumEventHandler, this, GE_HANDLER_STADIUM);
  // At most 31 characters are kept, and a null name becomes an empty one. Tuning keys, hashes and
  // file names are all built from this shortened, lower-cased form, whereas World received the
  // name as it was passed.
  std::snprintf(m_szBaseName, sizeof m_szBaseName, "%s", name != nullptr ? name : "");
  tzToLower(m_szBaseName);

  // The first match wins, and a name that matches nothing keeps -1, so no fog is set below. strstr
  // is case-sensitive, which is why the name is lower-cased first. In release the chain continues
  // inside the conditional block, so nothing may be put between the branches.
  if (std::strstr(m_szBaseName, "vantor_") != nullptr)
    m_nFogPreset = 0;
  else if (std::strstr(m_szBaseName, "palace") != nullptr)
    m_nFogPreset = 1;
#if TZ_RELEASE
  else if (std::strstr(m_szBaseName, "hg_fennet") != nullptr)
    m_nFogPreset = 2;
  // The crowd's strips are the stadium's own.
  CrowdManager::instance.SetStadium(name);
  // The global outlives the stadium, so it is set in both cases; otherwise the turn time of a
  // "super" stadium would carry over to the next one.
  g_fSkyboxRotationTime =
      std::strstr(m_szBaseName, "super") != nullptr ? STADIUM_SUPER_SKYBOX_ROTATION_TIME : STADIUM_SKYBOX_ROTATION_TIME;
  const int length =
      std::snprintf(s_szEnvironmentName, sizeof s_szEnvironmentName, "Environment/%s/%s", m_szBaseName, m_szBaseName);
#else
  Config& config = Config::Global();
  const bool sunset = config.Exists("sunset") && config.Get<bool>("sunset", false);
  const int length = std::snprintf(s_szEnvironmentName, sizeof s_szEnvironmentName,
                                   sunset ? "Environment/%s/%s_sunset" : "Environment/%s/%s", m_szBaseName, m_szBaseName);
#endif
  // snprintf returns the length it needed, not the length it wrote. The base name goes in twice
  // beside 13 fixed characters: 25 characters give 63 and just fit, 26 give 65 and are cut.
  // "_sunset" takes 7 more.
  if (length >= static_cast<int>(sizeof s_szEnvironmentName))
    OSReport("BasicStadium: the environment name of %s is cut to %u characters\n",
             m_szBaseName, static_cast<unsigned>(sizeof s_szEnvironmentName - 1));
  if (m_nFogPreset >= 0) glx_SetFog(m_nFogPreset);

  s_uSkyboxHash = SuffixHash(m_szBaseName, "/skybox back");
  s_uCloudsHash = SuffixHash(m_szBaseName, "/skybox clouds");
  s_uFieldCornerHash = SuffixHash(m_szBaseName, "/FieldCorner");
  s_uPenaltyCornerHash = SuffixHash(m_szBaseName, "/PenaltyCorner");
}

BasicStadium::~BasicStadium() {
  // The event manager holds a handler registered with this object, so it is taken out before the
  // object goes away.
  if (m_pEventHandler != nullptr && g_pEventManager != nullptr) g_pEventManager->RemoveEventHandler(m_pEventHandler);
  m_pEventHandler = nullptr;
  // Cleared only if it still points here, so that destroying an old stadium after a new one was
  // constructed leaves the new one current.
  if (s_pCurrentStadium == this) s_pCurrentStadium = nullptr;
  // This runs before World's destructor, so the drawables and helpers still exist while the
  // side-line characters are deleted. The sky box and cloud pointers are borrowed from World's map
  // and are not deleted here.
  delete mpNPCManager;
  delete[] m_pCameraFlashPositions;
}

// ---- loading ------------------------------------------------------------------------------------

bool BasicStadium::DoLoad() {
  // The environment's models are only loaded, without objects, since the object file read below
  // decides what is placed. Ball and power-ups have their objects made straight from their models.
  // Object creation finds models in the inventory, so the geometry must come before
  // LoadObjectData.
  if (!LoadGeometry(s_szEnvironmentName, false, false, nullptr, nullptr)) return false;
  if (!LoadGeometry(kBallModel, true, false, nullptr, nullptr)) return false;
  if (!LoadGeometry(kPowerupModels, true, false, nullptr, nullptr)) return false;
  if (!LoadObjectData(s_szEnvironmentName)) return false;

  if (!StaticModelExplodable::LoadGeometry()) return false;
  StaticModelExplodable::CreateExplodablesFromHelperObjects();
  if (!AnimatedModelExplodable::LoadGeometry()) return false;

  char ramp[STADIUM_ENVIRONMENT_NAME_SIZE];
  std::snprintf(ramp, sizeof ramp, "%s/lightramp", m_szBaseName);
  const u32 worldRamp = glGetTexture(ramp);
  // World's constructor has already set the global ramps. They are replaced only when the
  // stadium's own texture loads, so a stadium without one keeps the defaults.
  if (glTextureLoad(worldRamp)) m_WorldLightRamp = m_ObjectLightRamp = worldRamp;
  std::snprintf(ramp, sizeof ramp, "%s/playerlightramp", m_szBaseName);
  const u32 playerRamp = glGetTexture(ramp);
  if (glTextureLoad(playerRamp)) m_PlayerLightRamp = playerRamp;
  m_STSLightRamp = glGetTexture("global/lightramp_sts");

  InitializePowerups();

  // Reset first, as the global may still hold the hash of an earlier stadium's trophy.
  cupTrophyHash = 0;
  char trophy[STADIUM_ENVIRONMENT_NAME_SIZE] = {};
  GameInfoManager* info = GameInfoManager::s_pInstance;
#if !TZ_RELEASE
  Config& config = Config::Global();
  // In the development program this key overrides the game mode and gets the "Gameplay/" folder
  // put in front; the name from GetThrophyModelName is used as it comes.
  if (config.Exists("gimme_cup_trophy")) {
    const BasicString<char> value = config.Get<BasicString<char>>("gimme_cup_trophy", BasicString<char>(kDefaultTrophy));
    std::snprintf(trophy, sizeof trophy, "Gameplay/%s", value.c_str());
  } else
#endif
  if (info != nullptr && info->IsPossibleCupMatch()) {
    std::snprintf(trophy, sizeof trophy, "%s", GetThrophyModelName(info->GetTrophyTypeByCurrentMode()));
  }
  if (trophy[0] != '\0') {
    u32 hash = 0, count = 0;
    // The room of 1 matches the single hash variable: a trophy file that yields a second drawable
    // makes LoadGeometry fail, and the whole load with it.
    if (!LoadGeometry(trophy, true, true, &hash, &count, 1)) return false;
    // With no drawable made, cupTrophyHash stays 0. Otherwise the trophy starts hidden, because
    // object creation makes everything visible.
    if (count > 0) {
      cupTrophyHash = hash;
      if (DrawableObject* drawable = FindDrawableObject(hash)) drawable->m_uObjectFlags &= ~DRAWABLE_FLAG_VISIBLE;
    }
  }

#if !TZ_RELEASE
  if (gbLoadOtherBallModels) {
    for (int i = 0; i < STADIUM_NUM_ALTERNATIVE_BALLS; ++i) {
      u32 hash = 0, count = 0;
      if (!LoadGeometry(kAlternativeBalls[i], true, false, &hash, &count, 1)) return false;
      g_AlternativeBallHashes[i] = count > 0 ? hash : 0;
      if (DrawableObject* drawable = count > 0 ? FindDrawableObject(hash) : nullptr) {
        drawable->m_uObjectFlags &= ~DRAWABLE_FLAG_VISIBLE;
        drawable->m_worldMatrix.SetIdentity();
        // The hidden balls stand in a row along y, at 1, 2, 3 and 4 for i from 0 to 3. The
        // separate translation is copied from the matrix so that the two agree.
        drawable->m_worldMatrix.SetTranslation(tzVector3{0.0f, 1.0f + static_cast<f32>(i), 0.0f});
        drawable->m_translation = drawable->m_worldMatrix.GetTranslation();
      }
    }
  }
#endif

  // A goal in the previous match may have left the lights on, as the flag is global.
  g_GoalLightEnabled = false;
  // Copied by value, so a later change of sbUseAnimatedNetMesh does not by itself reach NetMesh.
  NetMesh::s_bAnimatedNetMeshEnabled = sbUseAnimatedNetMesh;
  return true;
}

// ---- initialisation -----------------------------------------------------------------------------

bool BasicStadium::DoInitialize() {
  // The base matrices must be taken before the first Update turns these drawables; capturing them
  // again later would make an already turned matrix the base.
  m_pSkybox = FindDrawableObject(s_uSkyboxHash);
  if (m_pSkybox != nullptr) s_SkyboxBaseMatrix = m_pSkybox->GetWorldMatrix();
  m_pClouds = FindDrawableObject(s_uCloudsHash);
  if (m_pClouds != nullptr) s_CloudsBaseMatrix = m_pClouds->GetWorldMatrix();

  // Object creation leaves drawables visible, so the power-up models are hidden here. Names
  // without a drawable are passed over.
  for (const char* name : kPowerupNames)
    if (DrawableObject* drawable = FindDrawableObject(tzStringLowerHash(name)))
      drawable->m_uObjectFlags &= ~DRAWABLE_FLAG_VISIBLE;

#if TZ_RELEASE
  PrepareReleaseDrawables();
#endif

  // The corner's x and y serve directly as the field dimensions. Without the helper, cField keeps
  // the values it had.
  if (const HelperObject* corner = FindHelperObject(s_uFieldCornerHash)) {
    const tzVector3& at = corner->m_Matrix.GetTranslation();
    cField::SetFieldDimensions(at.x, at.y, 0.0f);
  }
  ReadTuningFiles();
  if (const HelperObject* corner = FindHelperObject(s_uPenaltyCornerHash)) {
    const tzVector3& at = corner->m_Matrix.GetTranslation();
    cField::mfPenaltyBoxX = at.x;
    cField::mfPenaltyBoxY = at.y;
  }
  CollectCameraFlashes();

  if (DrawableObject* ball = FindDrawableObject(tzStringLowerHash(kBallModel))) {
    // The clones are registered as "extra_ball_0" and "extra_ball_1". Their hash id is rewritten
    // to agree with the key under which the map holds them.
    for (int i = 0; i < STADIUM_NUM_EXTRA_BALLS; ++i) {
      DrawableObject* clone = ball->Clone();
      if (clone == nullptr) continue;
      clone->m_uObjectFlags &= ~DRAWABLE_FLAG_VISIBLE;
      const BasicString<char> name = Format(kExtraBallPattern, i);
      const u32 hash = tzStringHash(name.c_str());
      clone->m_uHashID = hash;
      // On success World owns the clone and deletes it in its destructor. A refused clone still
      // belongs to this loop and has to be deleted here.
      if (!AddDrawableObject(hash, clone)) {
        OSReport("BasicStadium: %s is taken; the extra ball is dropped\n", name.c_str());
        delete clone;
      }
    }
  }
  // Missing helpers, drawables or tuning keys do not fail the initialisation; each is skipped or
  // replaced by a default.
  return true;
}

void BasicStadium::ReadTuningFiles() {
  {
    // Each file has its own block, so one store is destroyed before the next is made.
    Config store(ALLOCATE_HIGH);
    store.LoadFromFile(STADIUM_INI);
    const BasicString<char> pitch =
        store.Get<BasicString<char>>(Key(m_szBaseName, "pitch").c_str(), BasicString<char>(STADIUM_DEFAULT_PITCH));
    const eStadiumID stadium = StadiumOfName(m_szBaseName);
    // A known stadium goes through WorldLoader, which is given the pitch name and then asked for
    // the terrain, so both hold the same answer. An unknown name has no slot there and is matched
    // against the terrain names directly.
    if (stadium != STAD_INVALID) {
      WorldLoader::SetStadiumTerrain(stadium, pitch.c_str());
      m_eTerrainType = WorldLoader::GetStadiumTerrain(stadium);
    } else {
      m_eTerrainType = TerrainOfName(pitch.c_str());
    }
    // No terrain: the effects play their terrain-free entries.
    fxSetTerrain(m_eTerrainType < T_Num ? tzStringHash(g_TerrainNames[m_eTerrainType]) : 0);
  }
  {
    Config store(ALLOCATE_HIGH);
    store.LoadFromFile(STADIUM_GOALPOST_INI);
    // Captures the store by reference, so it is valid only inside this block.
    const auto value = [&](const char* suffix, f32 fallback) {
      return store.Get<f32>(Key(m_szBaseName, suffix).c_str(), fallback);
    };
    const f32 postRadius = value("goalpost radius", 0.0f);
    const f32 postOffset = value("goalpost offset", 0.0f);
    const f32 netWidth = value("net width", 0.0f);
    const f32 netHeight = value("net height", 0.0f);
    cNet::SetNetDimensions(netWidth, netHeight, postRadius, postOffset);
    PhysicsNet::sfPhysicsNetWidth = value("physics net width", 0.0f);
    PhysicsNet::sfPhysicsNetHeight = value("physics net height", 0.0f);
    PhysicsNet::sfPhysicsNetDepth = value("physics net depth", 0.0f);
    const f32 softness = value("physics net softness", STADIUM_DEFAULT_SOFTNESS);
    // The default of -1 means "not given" and leaves the present softness alone, while 0 is
    // accepted as a real value.
    if (softness >= 0.0f) PhysicsNet::sfWallSoftness = softness;
#if TZ_RELEASE
    NetMesh::SetDontUseLowestNetTextureLOD(
        store.Get<bool>(Key(m_szBaseName, "dont use lowest net texture LOD").c_str(), false));
#endif
  }
  {
    Config store(ALLOCATE_HIGH);
    store.LoadFromFile(STADIUM_PLANAR_SHADOW_INI);
    SetCoPlanarZ(store.Get<f32>(Key(m_szBaseName, "Shadow Height").c_str(), STADIUM_DEFAULT_SHADOW_HEIGHT));
    SetPlanarShadowOpacity(store.Get<f32>(Key(m_szBaseName, "Shadow Opacity").c_str(), STADIUM_DEFAULT_SHADOW_OPACITY));
  }
}

void BasicStadium::CollectCameraFlashes() {
  // Dropping the old array first allows the positions to be collected again without a leak. With
  // no flash helpers the pointer stays null and the count 0, which Update tests before it picks
  // one.
  delete[] m_pCameraFlashPositions;
  m_pCameraFlashPositions = nullptr;
  m_nNumCameraFlashPositions = 0;
  const u32 prefix = static_cast<u32>(std::strlen(WORLD_CAMERA_FLASH_PREFIX));
  // The first pass counts and the second fills an array of exactly that size. Both must use the
  // same test, or the second would write past the end.
  s32 count = 0;
  for (tzAVLTreeIterator<u32, HelperObject*> it(m_helperMap.GetRoot(), m_helperMap.GetHeight()); !it.Done(); it.Next())
    if (tzStrNICmp(it.Value()->m_szName, WORLD_CAMERA_FLASH_PREFIX, prefix) == 0) ++count;
  if (count == 0) return;
  m_pCameraFlashPositions = new tzVector3[count];
  for (tzAVLTreeIterator<u32, HelperObject*> it(m_helperMap.GetRoot(), m_helperMap.GetHeight()); !it.Done(); it.Next())
    if (tzStrNICmp(it.Value()->m_szName, WORLD_CAMERA_FLASH_PREFIX, prefix) == 0)
      m_pCameraFlashPositions[m_nNumCameraFlashPositions++] = it.Value()->m_Matrix.GetTranslation();
}

#if TZ_RELEASE
void BasicStadium::PrepareReleaseDrawables() {
  // Numbers run from 1 and the first missing one ends the search: with 01, 02 and 04 present, 04
  // is not reached. The zero is a fixed character, so 10 would be looked up as "010".
  for (int i = 1;; ++i) {
    char name[STADIUM_ENVIRONMENT_NAME_SIZE];
    std::snprintf(name, sizeof name, "%s/InvisiblePoly0%d", m_szBaseName, i);
    DrawableObject* drawable = FindDrawableObject(tzStringLowerHash(name));
    if (drawable == nullptr) break;
    DrawableModel* model = drawable->AsDrawableModel();
    // An object that is not a model is skipped without ending the numbering.
    if (model == nullptr || model->m_pModel == nullptr) continue;
    for (u32 p = 0; p < model->m_pModel->numPackets; ++p) {
      // A reference into the model's own packet, so the new state applies to whatever draws this
      // model.
      u32& raster = model->m_pModel->packets[p].state.raster;
      glSetRasterState(raster, GLS_DepthWrite, 1);
      glSetRasterState(raster, GLS_AlphaTest, GLA_None);
      glSetRasterState(raster, GLS_AlphaBlend, GLB_Standard);
    }
  }
  // The table covers several stadiums. Names that the loaded world does not have are not found and
  // are left out.
  for (const char* name : kHyperStrikeDrawables) {
    const u32 hash = tzStringLowerHash(name);
    if (DrawableObject* drawable = FindDrawableObject(hash)) AddToHyperSTSDrawables(hash, drawable);
  }
}
#endif

// ---- the frame ---------------------------------------------------------------------------------------

void BasicStadium::Update(float dt) {
  World::Update(dt);
  m_fSkyboxAngle = Advance(m_fSkyboxAngle, dt, g_fSkyboxRotationTime);
  m_fCloudAngle = Advance(m_fCloudAngle, dt, g_fCloudRotationTime);
  TurnAbout(m_pSkybox, m_fSkyboxAngle, s_SkyboxBaseMatrix);
  TurnAbout(m_pClouds, m_fCloudAngle, s_CloudsBaseMatrix);
  if (m_bCameraFlashesEnabled && m_nNumCameraFlashPositions > 0) {
    // Drawn on every update with flashes enabled, even when none is due. Moving it into the branch
    // below would change how often tzDefaultSeed is used.
    const u32 index = tzRandom(static_cast<u32>(m_nNumCameraFlashPositions), &tzDefaultSeed);
    m_fTimeUntilNextFlash -= dt;
    // The timer starts at 0, so the first step with a positive dt flashes at once. Afterwards it
    // is set anew and the overshoot is dropped: a wait of 0.04 with steps of 0.016 runs 0.024,
    // 0.008, -0.008 and flashes on the third update. At most one flash comes per update.
    if (m_fTimeUntilNextFlash < 0.0f) {
      EmitCameraFlash(m_pCameraFlashPositions[index]);
      m_fTimeUntilNextFlash =
          s_fTimeBetweenCameraFlashes + tzRandomf(s_fTimeBetweenCameraFlashesVariability, &tzDefaultSeed);
    }
  }
}

void BasicStadium::UpdateInReplay(float dt) {
  if (mpNPCManager != nullptr) mpNPCManager->UpdateNPCs(dt);
}

void BasicStadium::Render() {
  World::Render();
  // Without a game there is no captain shot, so the characters are drawn.
  const bool captainShot = g_pGame != nullptr && g_pGame->mbCaptainShotToScoreOn;
  if (!captainShot && mpNPCManager != nullptr) mpNPCManager->RenderNPCs();
}

void BasicStadium::BasicStadiumEventHandler(Event* event, void* param) {
  if (event == nullptr) return;
  // The stadium passed as param is not needed, because the lights are a global flag. Repeated
  // events simply set the same value again.
  if (event->m_uEventID == GE_GOAL_SCORED)
    g_GoalLightEnabled = true;
  else if (event->m_uEventID == GE_KICKOFF)
    g_GoalLightEnabled = false;
}

void BasicStadium::EmitCameraFlash(const tzVector3& position) {
  EffectsGroup* group = fxGetGroup(kCameraFlashGroup);
  // A flash is only decoration: if the group or a controller is not to be had, it is dropped
  // without a report.
  if (group == nullptr) return;
  EmissionController* controller = EmissionManager::Create(group, 0);
  if (controller == nullptr) return;
  controller->SetPosition(position);
  controller->SetVelocity(tzVector3{0.0f, 0.0f, 0.0f});
  controller->m_fGround = STADIUM_CAMERA_FLASH_GROUND;
}
