// Frames through the headless graphics stand-in: an empty frame (the swap's
// copies and clears alone), a frame of ten skinned characters and a full
// particle pool, a frame of the match's ten characters drawn from their
// records with their projected shadows, and a halved texture copy out of the
// frame buffer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_headless.h"
#include "bench/bench_pool.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/effects/emissionmanager.h"
#include "engine/global/src/effects/particlesystem.h"
#include "engine/global/src/gl/glchunk.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/gltexture.h"
#include "engine/global/src/glu/glinventory.h"
#include "engine/global/src/glu/glskinmesh.h"
#include "engine/global/src/sanim/poseaccumulator.h"
#include "engine/global/src/sanim/shierarchy.h"
#include "engine/lunabox/src/glplat/glxmodel.h"
#include "engine/global/src/gl/glconstant.h"
#include "global/src/ai/character.h"
#include "global/src/ai/charactertemplates.h"
#include "global/src/ai/net.h"
#include "global/src/ai/game.h"
#include "global/src/db/gameinfo.h"
#include "global/src/physics/physicsnet.h"
#include "global/src/physics/physicsworld.h"
#include "global/src/render/drawablecharacter.h"
#include "global/src/render/projectedshadow.h"
#include "global/src/world/world.h"
#include "global/src/world/worldmanager.h"

namespace {

constexpr f32 kFrameSeconds = 1.0f / 60.0f;
constexpr int kCharacters = 10;

// A disc file, whole, at an 8-aligned address.
std::vector<u64> ReadDiscFile(const char* path) {
  const std::string full = std::string(MD_DISC_DIR) + "/" + path;
  std::FILE* f = std::fopen(full.c_str(), "rb");
  if (f == nullptr) {
    std::fprintf(stderr, "bench: %s cannot be read\n", full.c_str());
    std::exit(1);
  }
  std::vector<u8> bytes;
  for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<u8>(c));
  std::fclose(f);
  std::vector<u64> words(bytes.size() / 8 + 2, 0);
  std::memcpy(words.data(), bytes.data(), bytes.size());
  words.back() = bytes.size();
  return words;
}

void EmptyFrame() {
  glBeginFrame();
  glEndFrame();
  glSendFrame();
}

void BM_EmptyFrame(benchmark::State& state) {
  benchheadless::Start();
  EmptyFrame();
  for (auto _ : state) EmptyFrame();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

// ---- characters and particles ----------------------------------------------------------------

// The disc's Vantor character, posed at rest, ten times over.
struct Characters {
  std::vector<u64> skeletonFile, bodyFile;
  cSHierarchy* skeleton = nullptr;
  cPoseAccumulator* pose = nullptr;
  ShaderSkinMesh* meshes[kCharacters] = {};
  // The meshes share the inventory's model: each character draws copies of
  // its packets (and their stream descriptors) as its PrepareToRender left them.
  std::vector<glModelPacket> packets[kCharacters];
  std::vector<glModelStream> streams[kCharacters];

  void Load() {
    skeletonFile = ReadDiscFile("art/animation/vantor.shier");
    bodyFile = ReadDiscFile("art/characters/vantor/vantor.glg");
    skeleton = cSHierarchy::Initialize(reinterpret_cast<tzChunk*>(skeletonFile.data()));
    glInventory.Create();
    const u32 bodyBytes = static_cast<u32>(bodyFile.back());
    if (skeleton == nullptr || glxLoadModelFromMemory(bodyFile.data(), bodyBytes, "vantor.glg", nullptr) == nullptr) {
      std::fprintf(stderr, "bench: the test character did not load\n");
      std::exit(1);
    }
    pose = new cPoseAccumulator(skeleton, /*keepPrevMatrices=*/false, /*useNLerp=*/false);
    tzMatrix4 world;
    world.SetIdentity();
    pose->Pose(nullptr, world);
    for (ShaderSkinMesh*& mesh : meshes) {
      mesh = static_cast<ShaderSkinMesh*>(glInventory.MakeSkinMesh(tzStringHash("characters/vantor/vantor")));
      if (mesh == nullptr) {
        std::fprintf(stderr, "bench: the test character's mesh was not built\n");
        std::exit(1);
      }
      mesh->ConnectToPose(pose);
      mesh->Pose(pose);
    }
  }

  // Each character standing on the screen's floor, side by side.
  void Attach() {
    const u32 projection = glAllocMatrix();
    tzMatrix4 ortho;
    glMatrixOrthographic(ortho, glGetOrthographicWidth(), glGetOrthographicHeight());
    glSetMatrix(projection, ortho);
    glViewSetProjectionMatrix(GLV_FrontEnd, projection);
    for (int i = 0; i < kCharacters; ++i) {
      tzMatrix4 world = {};
      world.m11 = 150.0f;
      world.m33 = 0.0f;
      world.m32 = -150.0f;
      world.m44 = 1.0f;
      world.SetTranslation(tzVector3{{{40.0f + 62.0f * static_cast<f32>(i), 420.0f, 0.0f}}});
      ShaderSkinMesh& mesh = *meshes[i];
      mesh.PrepareToRender(GL_SKIN_KEEP_PROGRAM, &world);
      const glModel& model = *mesh.pModel;
      packets[i].assign(model.packets, model.packets + model.numPackets);
      u32 total = 0;
      for (const glModelPacket& p : packets[i]) total += p.numStreams;
      streams[i].resize(total);
      glModelStream* next = streams[i].data();
      for (glModelPacket& p : packets[i]) {
        std::copy(p.streams, p.streams + p.numStreams, next);
        p.streams = next;
        next += p.numStreams;
        glViewAttachPacket(GLV_FrontEnd, &p);
      }
    }
  }
};


void BM_CharactersAndParticlesFrame(benchmark::State& state) {
  benchheadless::Start();
  static Characters characters;
  if (characters.skeleton == nullptr) characters.Load();
  benchpool::StartPoolBurst(tzVector3{0.0f, 0.0f, -30.0f});

  auto frame = [&] {
    glBeginFrame();
    const u32 projection = glAllocMatrix();
    tzMatrix4 m;
    glMatrixPerspective(m, 1.5f, 640.0f / 448.0f, 1.0f, 1000.0f);
    glSetMatrix(projection, m);
    glViewSetProjectionMatrix(GLV_Particles, projection);
    glViewSetViewMatrix(GLV_Particles, glGetIdentityMatrix());
    EmissionManager::Update(kFrameSeconds);
    EmissionManager::Render();
    characters.Attach();
    glEndFrame();
    glSendFrame();
  };
  frame();
  for (auto _ : state) frame();
  state.counters["particles"] = fxNumParticlesActive();
  EmissionManager::Shutdown();
  fxParticleShutdown();
}
BENCHMARK(BM_CharactersAndParticlesFrame)->Unit(benchmark::kMicrosecond);

// ---- the match's characters, drawn ---------------------------------------------------------------

// A world that loads nothing: one shadow light above the pitch.
class LitWorld : public World {
public:
  LitWorld() : World("bench_frame") {
    auto* light = new LightObject;
    light->m_uHashID = 1;
    light->m_v3Position = tzVector3{-6.0f, -8.0f, 14.0f};
    light->m_fIntensity = 1.0f;
    light->m_Colour = tzFloatColour{{1.0f, 1.0f, 1.0f, 1.0f}};
    light->m_uEmitFlags = LF_SHADOW;
    m_lightMap.Add(light->m_uHashID, light);
  }
  eTerrain GetTerrainType(const tzVector3&) override { return T_Grass; }
  bool DoLoad() override { return true; }
  bool DoInitialize() override { return true; }
};

// The ten characters of a friendly made from the default disc as a match
// makes them, idle at their kick-off places; each frame every one is grabbed
// into its record, its mesh posed from the record and drawn by SendToGl with
// its projected shadow (the texture pass in its turn, the ground quad).
void BM_DrawableCharactersFrame(benchmark::State& state) {
  benchheadless::Start();
  static LitWorld* world = nullptr;
  static DrawableCharacter records[GAME_NUM_CHARACTERS];
  if (world == nullptr) {
    glInventory.Create();
    GameInfoManager::CreateInstance();
    GameInfoManager::s_pInstance->SetMode(GM_FRIENDLY);
    // The generated stadiums' goals.
    cNet::SetNetDimensions(4.0f, 2.0f, 0.1f, 0.0f);
    PhysicsNet::sfPhysicsNetWidth = 4.0f;
    PhysicsNet::sfPhysicsNetHeight = 2.0f;
    PhysicsNet::sfPhysicsNetDepth = 1.5f;
    ThePhysicsLoader.StartLoad(nullptr);
    CreateGame();
    CreateCharacters();
    glConstantSet("target/pshadow_num", tzVector4{{{10.0f, 0.0f, 0.0f, 0.0f}}});
    ShadowStartup();
    world = new LitWorld();
    WorldManager::s_World = world;
    for (int i = 0; i < GAME_NUM_CHARACTERS; ++i) {
      cCharacter* ch = g_pCharacters[i];
      if (ch == nullptr || ch->m_pPoseAccumulator == nullptr) {
        std::fprintf(stderr, "bench: the match's characters were not made\n");
        std::exit(1);
      }
      tzMakeRotationMatrixZ(ch->m_m4WorldMatrix, static_cast<f32>(ch->m_aActualFacingDirection) * CHARACTER_ANGLE_TO_RADIANS);
      ch->m_m4WorldMatrix.SetTranslation(ch->m_v3Position);
      ch->m_pPoseAccumulator->Pose(ch->m_pPoseTree, ch->m_m4WorldMatrix);
    }
  }
  auto frame = [&] {
    glBeginFrame();
    tzMatrix4 projection, view;
    glMatrixPerspective(projection, 50.0f * 3.14159265f / 180.0f, 640.0f / 448.0f, 0.25f, 1024.0f);
    glMatrixLookAt(view, tzVector3{-31.0f, -7.0f, 8.0f}, tzVector3{-3.0f, 0.0f, 0.5f}, tzVector3{0.0f, 0.0f, 1.0f});
    const u32 p = glAllocMatrix(), v = glAllocMatrix();
    glSetMatrix(p, projection);
    glSetMatrix(v, view);
    for (int k = 0; k < GLV_FrontEnd; ++k) {
      glViewSetProjectionMatrix(static_cast<eGLView>(k), p);
      glViewSetViewMatrix(static_cast<eGLView>(k), v);
    }
    for (int i = 0; i < MaxProjectedShadows; ++i) SetCharacterShadowUpdated(i, false);
    world->CreateLightUserData();
    world->m_pShadowLight = world->GetShadowLight(tzVector3{0.0f, 0.0f, 0.0f}, 1e10f);
    for (int i = 0; i < GAME_NUM_CHARACTERS; ++i) {
      cCharacter* ch = g_pCharacters[i];
      records[i].Grab(*ch);
      ch->PoseSkinMesh(*records[i].mPoseAccumulator);
      records[i].SendToGl(*ch);
    }
    glEndFrame();
    glSendFrame();
  };
  frame();
  for (auto _ : state) frame();
  state.counters["characters"] = GAME_NUM_CHARACTERS;
}
BENCHMARK(BM_DrawableCharactersFrame)->Unit(benchmark::kMicrosecond);

// ---- texture copies -----------------------------------------------------------------------------

// The whole frame buffer halved into a 320 x 224 texture; one pixel changes
// before each copy, so no copy can reuse what the one before read.
void BM_HalvedTextureCopy(benchmark::State& state) {
  benchheadless::Start();
  const ZKTexFmt fmt = static_cast<ZKTexFmt>(state.range(0));
  const u32 bytes = ZKGetTexBufferSize(320, 224, fmt, false, 0);
  void* image = std::aligned_alloc(32, bytes);
  u32 n = 0;
  for (auto _ : state) {
    ZKPokeARGB(0, 0, 0xFF000000u | ++n);
    ZKSetTexCopySrc(0, 0, ZK_EFB_WIDTH, ZK_EFB_HEIGHT);
    ZKSetTexCopyDst(320, 224, fmt, true);
    ZKCopyTex(image, false);
    ZKDrawDone();
  }
  std::free(image);
}
BENCHMARK(BM_HalvedTextureCopy)
    ->ArgName("format")
    ->Arg(ZK_TF_RGB565)
    ->Arg(ZK_CTF_R8)
    ->Arg(ZK_TF_RGBA8)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
