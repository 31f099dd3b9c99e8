// The player indicators: every human-controlled character carries a marker in
// its controller's colour, above its head while it is on the screen and at
// the screen's edge, pointing the way, while it is off the screen during
// play.  The marker grows and glows for a moment when control switches to a
// character, and the ball carrier's marker has a pulsing glow.  The match
// render task draws them once a frame of match play, before the world
// darkening and the super-shot meter, and not during a captain's super shot.
// Every character's projected body centre is written for the other code
// (m_v3ScreenPosition) on the way.  Main thread only.
#pragma once

#include "engine/global/src/core/types.h"

// ---- constants ------------------------------------------------------------------------

// The characters a frame marks: the match's character table.
constexpr int INDICATOR_NUM_CHARACTERS = 10;
// The controllers' markers.
constexpr int INDICATOR_NUM_PADS = 4;
// The off-screen marker's fade per second and its full opacity.
constexpr f32 fOpacityFadePerSecond = 1.2f;
constexpr f32 fMaxAlpha = 0.9f;

// ---- state and settings -------------------------------------------------------------------

// Per character, the opacity of its off-screen marker (0 to fMaxAlpha); the
// head marker's is 1 minus it.
extern f32 indicatorInfo[INDICATOR_NUM_CHARACTERS];
// Marker and glow textures by pad number: the lower-case hashes of
// "fe/controller_N_indicator" and "fe/controller_N_indicator_E".
extern u32 uIndicatorTexID[INDICATOR_NUM_PADS];
extern u32 uGlowTexID[INDICATOR_NUM_PADS];

extern f32 s_fOverheadSize;
extern f32 s_fAdditiveBlendingIntensity;
extern f32 s_fAdditiveTextureScale;
extern bool s_bPulseGlowTexture;
extern f32 s_fPulseRate;
// The carrier's pulse: its strength 0 to 1 and its direction.
extern f32 s_fGlowIntensityScale;
extern bool s_bGlowIsRising;
// The character found carrying the ball in the last frame; -1 for none.
extern s32 s_nLastBallCarrier;

// ---- per frame ------------------------------------------------------------------------------

// The off-screen markers, the head markers, then the pulse step.
void UpdateAndRenderIndicators(float dt);
void UpdateAndRenderOffScreenIndicators(float dt);
void UpdateAndRenderPlayerIndicators(float dt);
