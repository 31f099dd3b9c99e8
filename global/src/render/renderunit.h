// The match rendering's shared statics, set up before the program's entry
// runs: the handles of the named programs and textures its drawables, the
// match graphics loader and the packet hooks draw with, and the name hashes of
// the ball and power-up models; and, in the development program, the tweak
// tables of the match rendering, registered in their order.
//
// A handle is the graphics layer's hash of the name (glGetProgram,
// glGetTexture), so nothing has to be loaded when they are taken; what reads
// them reads them while drawing, never from another static's initialiser.
#pragma once

#include "engine/global/src/core/strings.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/debug/tweak.h"

// ---- programs ------------------------------------------------------------------------

extern const u32 UnlitProgram;           // "3d unlit"
extern const u32 LitProgram;             // "3d pointlit"
extern const u32 CharacterProgram;       // "3d pointlit": the lit program
extern const u32 CharacterDirtProgram;   // "3d pointlit dirt"
extern const u32 UnlitCrowdProgram;      // "3d crowd"
extern const u32 LitCrowdProgram;        // "3d crowd lit"

// ---- textures ------------------------------------------------------------------------

extern const u32 LightTexture;     // "global/lightramp"
extern const u32 BlackTexture;     // "global/black"
extern const u32 WhiteTexture;     // "global/white"
extern const u32 NetMeshTexture;   // "global/netmesh"
extern const u32 CheckerTexture;   // "global/checkers"
extern const u32 FourTexture;      // "global/four": the step texture of shadow volumes

// ---- model name hashes ------------------------------------------------------------------

constexpr u32 BallModelID = tzStringHash("gameplay/ball");
constexpr u32 BananaModelID = tzStringHash("gameplay/banana");
constexpr u32 BlastikModelID = tzStringHash("gameplay/blastik");
constexpr u32 GShellModelID = tzStringHash("gameplay/greenshell");
constexpr u32 RShellModelID = tzStringHash("gameplay/redshell");
constexpr u32 FShellModelID = tzStringHash("gameplay/blueshell");
constexpr u32 SpShellModelID = tzStringHash("gameplay/spikeshell");

#if !TZ_RELEASE
// ---- development ------------------------------------------------------------------------

// The function rows the render unit prepares switched off: the ball-model
// cycling and the repeating display of the ball model's name (which the
// cycling switches on), and the replay script's reload.
extern TweakCFunc g_tfCycleBallModel;
extern TweakCFunc g_tfDrawBallModelName;
// "Reload Script" of the replay choreography.
extern TweakCFunc g_tfReloadReplayScript;
// The cut-scene tweak mode's "Enable / Disable", "Debug Camera" and "Reload
// Triggers" (render/detail/nistweak.h).
extern TweakCFunc g_tfNisEnable;
extern TweakCFunc g_tfNisPushDebugCamera;
extern TweakCFunc g_tfNisReloadTriggers;
#endif
