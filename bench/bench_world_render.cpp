// One frame of the world's drawing pass: the generated Vantor stadium from its
// disc files with its side-line characters (made by the NPC manager at the
// stadium's helpers, as the stadium's load makes them for a match), and 2,000
// more placed models (a 1 m box each) spread over and around the pitch, seen
// from the side of the pitch.  Each iteration draws as the stadium draws a
// frame of play: World::Render (frustum, light sets, the culling of every
// object, the translucency of the fading ones and the frame copies of the
// drawn ones), then every side-line character's skin, posed from its idle
// loop, and its shadow.  The characters' animation step and the emptying of
// the frame's render lists and memory come between iterations (not timed).
#include <benchmark/benchmark.h>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/glu/glinventory.h"
#include "engine/global/src/physics/physicsstartup.h"
#include "engine/lunabox/src/glplat/glplat.h"
#include "engine/lunabox/src/glplat/glxmemory.h"
#include "engine/lunabox/src/glplat/glxmeshwriter.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "global/src/gamerender/npcmanager.h"
#include "global/src/render/drawableobject.h"
#include "global/src/world/world.h"
#include "global/src/world/worldmanager.h"
#include "sdk/dvd/dvd.h"

namespace {

constexpr int kExtraObjects = 2000;
constexpr const char* kEnvironment = "Environment/vantor_stadium/vantor_stadium";
constexpr float kFrameTime = 1.0f / 60.0f;

class BenchWorld : public World {
public:
  BenchWorld() : World("vantor_stadium") {}
  eTerrain GetTerrainType(const tzVector3&) override { return T_Grass; }
  bool DoLoad() override { return true; }
  bool DoInitialize() override { return true; }
};

void StartGraphics() {
  Config& config = Config::Global();
  config.Set("e3_build", false);
  config.Set("resource total memory", 4.0f);
  config.Set("resource debug add", 0.0f);
  config.Set("frame vertex memory", 1.0f);
  config.Set("frame header memory", 2.0f);
  glxInitMemory();
  glxInitTex();
  gl_StateStartup();
  gl_MatrixStartup();
  gl_ViewStartup();
  glInventory.Create();
  PhysicsStartup();
  tzInitFileSystem();
  DVDSetRoot(MD_DISC_DIR);
  tzSelectFileSystem(eLB_DVDOPEN);
}

// A box of 12 triangles in resource memory, filed under its name.
glModel* MakeBox() {
  glSetDefaultState(true);
  const eGLStream streams[] = {GLStream_Position};
  GLMeshWriter writer;
  writer.Begin(36, GLP_TriList, 1, streams, /*resource=*/true);
  const float c[8][3] = {{-.5f, -.5f, -.5f}, {.5f, -.5f, -.5f}, {.5f, .5f, -.5f}, {-.5f, .5f, -.5f},
                         {-.5f, -.5f, .5f},  {.5f, -.5f, .5f},  {.5f, .5f, .5f},  {-.5f, .5f, .5f}};
  const int faces[6][4] = {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}, {4, 5, 6, 7}, {3, 2, 1, 0}};
  for (const auto& f : faces)
    for (int k : {0, 1, 2, 0, 2, 3}) writer.Vertex(tzVector3{c[f[k]][0], c[f[k]][1], c[f[k]][2]});
  writer.End();
  glModel* box = writer.GetModel();
  box->id = tzStringLowerHash("bench/box");
  glInventory.AddModel(box->id, box);
  return box;
}

void SetCamera() {
  tzMatrix4 view, projection;
  glMatrixLookAt(view, tzVector3{0.0f, -25.0f, 12.0f}, tzVector3{0.0f, 0.0f, 0.0f}, tzVector3{0.0f, 0.0f, 1.0f});
  glMatrixPerspective(projection, 50.0f * 3.14159265f / 180.0f, 1.25f, 0.25f, 1024.0f);
  const u32 v = glAllocMatrix(), p = glAllocMatrix();
  glSetMatrix(v, view);
  glSetMatrix(p, projection);
  glViewSetViewMatrix(GLV_Unshadowed, v);
  glViewSetProjectionMatrix(GLV_Unshadowed, p);
}

// The world and its side-line characters, made once for every run of the
// benchmark.
struct BenchStadium {
  BenchWorld* world = nullptr;
  NPCManager* npcs = nullptr;
};

BenchWorld* MakeWorld() {
  StartGraphics();
  BenchWorld* made = new BenchWorld;
  BenchWorld& world = *made;
  if (!world.LoadGeometry(kEnvironment, false, false, nullptr, nullptr) || !world.LoadObjectData(kEnvironment)) {
    delete made;
    return nullptr;
  }
  glModel* box = MakeBox();
  // A grid over 100 m x 60 m round the pitch: about half in view; every
  // tenth fades by camera.
  for (int i = 0; i < kExtraObjects; ++i) {
    DrawableModel* d = new DrawableModel(box, nullptr, false);
    d->m_uHashID = 0x10000u + static_cast<u32>(i);
    d->m_fBoundingRadius = 0.87f;
    d->m_worldMatrix.SetIdentity();
    d->m_worldMatrix.SetTranslation(tzVector3{-50.0f + (i % 50) * 2.0f, -30.0f + (i / 50) * 1.5f, 0.5f});
    if (i % 10 == 0) d->m_uObjectCreationFlags = eOC_FADE_OCCLUDING;
    world.AddDrawableObject(d->m_uHashID, d);
  }
  return made;
}

BenchStadium MakeStadium() {
  BenchStadium stadium;
  stadium.world = MakeWorld();
  if (stadium.world == nullptr) return stadium;
  // The manager reads the current world's helpers, as in a match's load.
  WorldManager::s_World = stadium.world;
  stadium.npcs = new NPCManager();
  return stadium;
}

void BM_WorldRender(benchmark::State& state) {
  static BenchStadium s_Stadium = MakeStadium();
  if (s_Stadium.world == nullptr) {
    state.SkipWithError("the stadium did not load from " MD_DISC_DIR);
    return;
  }
  BenchWorld& world = *s_Stadium.world;
  NPCManager& npcs = *s_Stadium.npcs;
  for (auto _ : state) {
    state.PauseTiming();
    gl_ViewReset();
    glplatFrameAllocNextFrame();
    SetCamera();
    npcs.UpdateNPCs(kFrameTime);
    state.ResumeTiming();
    world.Render();
    npcs.RenderNPCs();
    benchmark::DoNotOptimize(world.m_nDrawn);
  }
  state.counters["objects"] = static_cast<double>(world.m_drawableMap.CountElements());
  state.counters["drawn"] = static_cast<double>(world.m_nDrawn);
  state.counters["characters"] = static_cast<double>(npcs.CountNPCs());
  gl_ViewReset();
}
BENCHMARK(BM_WorldRender)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
