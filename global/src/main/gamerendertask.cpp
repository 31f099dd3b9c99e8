// The match render task.
#include "global/src/gamerender/depthoffield.h"
#include "global/src/gamerender/indicators.h"
#include "global/src/gamerender/motionblur.h"
#include "global/src/gamerender/shoottoscoremeter.h"
#include "global/src/main/gamerendertask.h"

#include <cmath>
#include <cstdio>

#include "engine/global/src/core/config.h"
#include "engine/global/src/debug/profile.h"
#include "engine/global/src/gl/glconstant.h"
#include "engine/global/src/gl/glimmediate.h"
#include "engine/global/src/gl/glmodel.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/gltexture.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/glu/glinventory.h"
#include "global/src/ai/game.h"
#include "global/src/ai/goaliesave.h"
#include "global/src/gamerender/crowd.h"
#include "global/src/gamerender/electricfence.h"
#include "global/src/gamerender/lighteffects.h"
#include "global/src/gamerender/jumbotron.h"
#include "global/src/main/fixedupdate.h"
#include "global/src/main/gameclock.h"
#include "global/src/physics/fakeballworld.h"
#include "global/src/render/presentation.h"
#include "global/src/render/projectedshadow.h"
#include "global/src/world/world.h"
#include "global/src/world/worldmanager.h"
#include "sdk/os/os.h"

// Draws one frame of the match and advances the effects that go with it. Run picks the world's
// shadow light, then stops if world drawing is off. Otherwise it runs down the frame lock, sets
// the graphics constants, updates the stadium effects, renders the world and finally steps
// animations and screen effects. Development texture overrides are added just before the world is
// rendered and cleared after the replay snapshot, so they cover both.
s32 g_LightMult = 2;
f32 g_WarbleDivisor = 32.0f;
s32 g_nShadowPreview = -1;
bool g_bTexelDensity = false;
bool g_bWhiteDiffuse = false;
bool g_TexDetail = true;
bool g_TexShadow = true;
bool g_TexSelfIllum = true;
bool g_TexGloss = true;
bool g_bWarblePreview = false;
bool g_bWarbleShow = false;
tzVector4 GameRenderTask::world_ambient = {{{0.0f, 0.0f, 0.0f, 0.0f}}};

namespace {

constexpr const char* kWhiteTexture = "global/white";
constexpr const char* kWhite50Texture = "global/white50percent";
constexpr const char* kWarbleTexture = "target/warble";
constexpr const char* kColourTexture = "target/colour";
constexpr const char* kOffsetTexture = "target/offset";
constexpr f32 kMillisecondsPerTick = 1000.0f / static_cast<f32>(OS_TIMER_CLOCK);

// A textured screen rectangle on the view.
void DrawRectangle(eGLView view, const char* texture, f32 x, f32 y, f32 w, f32 h, f32 z) {
  // The current graphics state is saved here and restored at the end, so the defaults and texture
  // set for this rectangle do not leak into later drawing.
  glStateBundle saved;
  glStateSave(saved);
  glSetDefaultState(false);
  glSetCurrentRasterState(glHandleizeRasterState());
  glSetCurrentTexture(glGetTexture(texture), GLTT_Diffuse);
  glPoly2 poly;
  poly.SetColour(tzColour{255, 255, 255, 255});
  poly.SetupRectangle(x, y, w, h, z);
  poly.Attach(view, 0);
  glStateRestore(saved);
}

}  // namespace

// Reads the configuration on every call, so a changed value shows in the next frame drawn.
// Components are given on a 0 to 255 scale and divided down to 0 to 1: 51 becomes 0.2.
tzVector4 GameRenderTask::ReadShadowColour() {
  Config& config = Config::Global();
  const f32 r = config.Get<f32>("shadow_volumes/colour_r", GAME_RENDER_SHADOW_COLOUR);
  const f32 g = config.Get<f32>("shadow_volumes/colour_g", GAME_RENDER_SHADOW_COLOUR);
  const f32 b = config.Get<f32>("shadow_volumes/colour_b", GAME_RENDER_SHADOW_COLOUR);
  const f32 a = config.Get<f32>("shadow_volumes/colour_a", GAME_RENDER_SHADOW_ALPHA);
  return tzVector4{{{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}}};
}

// Counts the lock down and requests match play once, when it runs out. With 0.03 s left and a dt
// of 0.02 the first call leaves 0.01; the second goes below 0, requests the state and stores 0.
// The early return keeps an idle lock from requesting match play every frame.
void GameRenderTask::RunFrameLock(float dt) {
  if (!(FixedUpdateTask::mfFrameLockTime > 0.0f)) return;
  FixedUpdateTask::mfFrameLockTime -= dt;
  // Exactly 0 ends the lock too; waiting for a value below 0 would never resume.
  if (FixedUpdateTask::mfFrameLockTime <= 0.0f) {
    tzTaskManager::SetNextState(GAMESTATE_MATCH_PLAY);
    FixedUpdateTask::mfFrameLockTime = 0.0f;
  }
}

void GameRenderTask::DrawDevelopmentViews() {
#if !TZ_RELEASE
  if (g_bWhiteDiffuse) gl_ModifyAddMapping(GLMod_DiffuseTex, glGetTexture(kWhiteTexture));
  if (g_bTexelDensity) {
    const u32 white = glGetTexture(kWhiteTexture);
    // The size calls below take no texture argument, so they are made only after this load has
    // succeeded.
    if (glTextureLoad(white))
      DrawRectangle(GLV_FrontEnd, kWhiteTexture, 24.0f, 24.0f, static_cast<f32>(glTextureGetWidth()),
                    static_cast<f32>(glTextureGetHeight()), 0.0f);
  }
  if (!g_TexDetail || !g_TexShadow || !g_TexSelfIllum || !g_TexGloss) {
    // Starts with every texture slot kept and clears the bit of each one switched off; with all
    // four switches on, no mask is added.
    u32 keep = GLTT_AllSlots_bits;
    if (!g_TexDetail) keep &= ~(1u << GLTT_Detail);
    if (!g_TexShadow) keep &= ~(1u << GLTT_Shadow);
    if (!g_TexSelfIllum) keep &= ~(1u << GLTT_SelfIllum);
    if (!g_TexGloss) keep &= ~(1u << GLTT_Gloss);
    gl_ModifyAddMapping(GLMod_TextureMask, keep);
  }
#endif
}

// Chooses the time step for the inventory's animations by state: dt in match play or a pause
// entered from it, timer time in a cut-scene, and the change in replay time otherwise.
void GameRenderTask::AdvanceAnimations(u32 state, float dt) {
  static u32 s_LastCutsceneTick = OSGetTick();
  static f32 s_LastPlaybackTime = 0.0f;
  const u32 previous = tzTaskManager::m_pInstance->m_PrevState;
  const u32 tick = OSGetTick();
  const f32 playback = ReplayManager::Instance()->mTime;
  if (state == GAMESTATE_MATCH_PLAY || (state == GAMESTATE_PAUSED && previous == GAMESTATE_MATCH_PLAY)) {
    glInventory.Update(dt);
    // Without a game object the indicators are still drawn; only a captain's shot in progress
    // hides them.
    if (g_pGame == nullptr || !g_pGame->mbCaptainShotToScoreOn) UpdateAndRenderIndicators(dt);
    WorldDarkening::UpdateAndRender(dt);
    ShootToScoreMeter::instance.UpdateAndRender(dt);
  } else if (state == GAMESTATE_CUTSCENE) {
    // The unsigned subtraction stays correct when the 32-bit tick counter wraps. The product
    // converts ticks to milliseconds, then to seconds.
    glInventory.Update(static_cast<f32>(tick - s_LastCutsceneTick) * kMillisecondsPerTick * 0.001f);
  } else {
    // The absolute value keeps the step positive when playback time moves backwards: from 4.0 to
    // 3.9 gives 0.1.
    glInventory.Update(std::fabs(playback - s_LastPlaybackTime));
  }
  // Both are stored in every state, so the first step after a state change spans one call and not
  // the whole time spent elsewhere.
  s_LastCutsceneTick = tick;
  s_LastPlaybackTime = playback;
}

void GameRenderTask::DrawWarble() {
  const u32 warble = glGetTexture(kWarbleTexture);
  if (!glTextureLoad(warble)) return;
  DrawRectangle(GLV_WarbleBlend, g_bWarbleShow ? kOffsetTexture : kColourTexture, 0.0f, 0.0f, 640.0f, 480.0f, 0.0f);
  if (g_bWarblePreview) DrawRectangle(GLV_FrontEnd, kColourTexture, 512.0f, 32.0f, 80.0f, 80.0f, 0.0f);
}

void GameRenderTask::Run(float dt) {
  World* world = WorldManager::s_World;
  // Done before the g_bRenderWorld test, so the shadow light is refreshed even when the world is
  // not drawn.
  if (world != nullptr)
    world->m_pShadowLight = world->GetShadowLight(tzVector3{0.0f, 0.0f, 0.0f}, GAME_RENDER_SHADOW_LIGHT_RANGE);
#if !TZ_RELEASE
  if (g_nShadowPreview >= 0) {
    char name[32];
    // The index is padded to two digits: 3 names target/pshadow03.
    std::snprintf(name, sizeof name, "target/pshadow%02d", static_cast<int>(g_nShadowPreview));
    DrawRectangle(GLV_FrontEnd, name, 24.0f, 100.0f, 136.0f, 48.0f, 0.0f);
    DrawRectangle(GLV_FrontEnd, kWhite50Texture, 24.0f, 100.0f, 136.0f, 48.0f, -0.25f);
  }
#endif
  // Returning here also skips RunFrameLock, so a frame lock does not run down while world drawing
  // is off.
  if (!g_bRenderWorld) return;

  // Clears every character's shadow flag before this frame's rendering, so none carries over from
  // the last frame.
  for (int i = 0; i < MaxProjectedShadows; ++i) SetCharacterShadowUpdated(i, false);
  RunFrameLock(dt);
  Presentation::Instance()->Update(dt);

  glConstantSet("shadow/pass0_colour", ReadShadowColour());
  glConstantSet("shadow/pass1_colour", ReadShadowColour());
  glConstantSet("lighting/ambient_colour", world_ambient);
  glConstantSet("lighting/range", tzVector4{{{static_cast<f32>(g_LightMult), 0.0f, 0.0f, 0.0f}}});
  glConstantSet("warble/divisor", tzVector4{{{g_WarbleDivisor, 0.0f, 0.0f, 0.0f}}});
  glConstantSet("texture/density", tzVector4{{{g_bTexelDensity ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f}}});

  FakeBallWorld::Update(dt);
  GoalieSave::Update(dt);

  const u32 state = tzTaskManager::m_pInstance->m_CurrState;
  // In a pause the jumbotron and crowd are still updated, but with a step of 0.
  const f32 frozen = state == GAMESTATE_PAUSED ? 0.0f : dt;
  Jumbotron::instance.Update(frozen);
  CrowdManager::instance.Update(frozen);
  FlareHandler::Render();

  DrawDevelopmentViews();
  CProfileManager::Start_Profile("Render World");
  WorldManager::RenderWorld();
  CProfileManager::Stop_Profile();
  if (state != GAMESTATE_FRONT_END) {
    CProfileManager::Start_Profile("Blend and Render Snapshot");
    ReplayManager::Instance()->RenderSnapshotAt(dt);
    CProfileManager::Stop_Profile();
  }
  // Must follow both the world and the snapshot; otherwise the development mappings would stay in
  // force for later drawing.
  gl_ModifyClearMappings();

  AdvanceAnimations(state, dt);
  DepthOfFieldManager::Update();
  if (state != GAMESTATE_AUTO_REPLAY && state != GAMESTATE_USER_REPLAY) BlurManager::Update(dt);
  DrawWarble();
  PhotoFlash::Render(dt);
#if TZ_RELEASE
  UpdateElectricFence(dt);
#endif
}
