// The match render task (priority 10; paused, match play, the replays and the
// cut-scenes): draws the match world each frame and advances everything that
// keeps time with the frame rather than with the fixed simulation (the
// presentation, the big screen, the crowd, flares, texture animations,
// indicators, the super-shot meter, depth of field, blur, the warble and the
// photo flashes); and runs the frame lock down.
#pragma once

#include "engine/global/src/core/taskman.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"

// ---- constants -------------------------------------------------------------------

// The shadow light is the one nearest the origin, from this far.
constexpr f32 GAME_RENDER_SHADOW_LIGHT_RANGE = 1e10f;
// The shadow-volume colour's defaults, 0 to 255.
constexpr f32 GAME_RENDER_SHADOW_COLOUR = 255.0f;
constexpr f32 GAME_RENDER_SHADOW_ALPHA = 64.0f;

// ---- switches ----------------------------------------------------------------------

// Development switches of the task (none is read from a file); the world's
// switch, g_bRenderWorld, stands with the game's states (gameclock.h).
extern s32 g_LightMult;
extern f32 g_WarbleDivisor;
extern s32 g_nShadowPreview;
extern bool g_bTexelDensity;
extern bool g_bWhiteDiffuse;
extern bool g_TexDetail;
extern bool g_TexShadow;
extern bool g_TexSelfIllum;
extern bool g_TexGloss;
extern bool g_bWarblePreview;
extern bool g_bWarbleShow;

// ---- the task -----------------------------------------------------------------------

class GameRenderTask : public tzTask {
public:
  void Run(float dt) override;
  const char* GetName() override { return "Game Render"; }

  // The shadow-volume colour of this frame, 0 to 1, read from the
  // configuration keys "shadow_volumes/colour_r", "_g", "_b", "_a".
  static tzVector4 ReadShadowColour();

  // The ambient light colour sent every frame (the platform's copy of the
  // constant has the same name at file scope, so this one is the task's).
  static tzVector4 world_ambient;

private:
  // The frame lock: runs down by dt and, on reaching 0, resumes match play.
  static void RunFrameLock(float dt);
  // Texture and vertex animations and the in-match drawing, by state.
  static void AdvanceAnimations(u32 state, float dt);
  static void DrawDevelopmentViews();
  static void DrawWarble();
};
