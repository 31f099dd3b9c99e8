// Colour-combiner set-ups: how a packet's shading program and texture
// configuration become texture-coordinate generation and combiner stages, and
// how its texture-state word becomes the combiner's constant colours.  This is
// the look of every model.
//
// The frame send calls glx_SwitchTexConfig when a packet's program or texture
// configuration differs from the previous packet's, and glx_SetKonstColours
// from its texture-state switch.  The combiner state stays on the graphics
// processor between packets; settings a set-up does not touch keep their last
// values.  The send state declared here is defined in glxtev.cpp and shared
// with the frame send.  Main thread only.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glmodel.h"
#include "engine/global/src/gl/glstate.h"

// ---- constants -----------------------------------------------------------------------

// Change bits that glx_SwitchTexConfig hands back to the frame send.
constexpr u32 GLX_CHANGE_MATRIX = 0x20;
constexpr u32 GLX_CHANGE_STREAMS = 0x40;

// The texture types' configuration bits (bit 1 << eGLTextureType).
constexpr u8 GLX_TEXCFG_DIFFUSE = 1u << GLTT_Diffuse;
constexpr u8 GLX_TEXCFG_DETAIL = 1u << GLTT_Detail;
constexpr u8 GLX_TEXCFG_SHADOW = 1u << GLTT_Shadow;
constexpr u8 GLX_TEXCFG_SELFILLUM = 1u << GLTT_SelfIllum;
constexpr u8 GLX_TEXCFG_GLOSS = 1u << GLTT_Gloss;
constexpr u8 GLX_TEXCFG_BUMPLOCAL = 1u << GLTT_BumpLocal;

// "None" in the bookkeeping outputs and in zk_texattr.
constexpr s32 GLX_TEV_NONE = -1;
// The texture matrix that scrolls the crowd's diffuse texture.
constexpr u32 GLX_CROWD_TEXMTX = 8;
// Constant-colour registers and the level that forces a reload.
constexpr u32 GLX_NUM_KONST = 4;
constexpr s32 GLX_KONST_RELOAD = -1;
// Texture-state levels run 0 to this.
constexpr u32 GLX_LEVEL_MAX = 63;

// The programs that choose a set-up of their own.
constexpr const char* GLX_PROGRAM_CROWD = "3d crowd";
constexpr const char* GLX_PROGRAM_CROWD_LIT = "3d crowd lit";
constexpr const char* GLX_PROGRAM_UNLIT_2X = "3d unlit 2x";
constexpr const char* GLX_PROGRAM_MOVIE = "2d movie";
constexpr const char* GLX_PROGRAM_POINTLIT_DIRT = "3d pointlit dirt";

// ---- send state shared with the frame send ----------------------------------------------

// The current texture configuration (one bit per texture type present).
extern u8 glx_texconfig;
// For each texture type, the texture-coordinate attribute (ZK_VA_TEX0 + n) it
// uses, or GLX_TEV_NONE when the type is absent.
extern s32 zk_texattr[GLTT_Num];
// The vertex format in use (always 0), and the number of attributes the
// current streams describe (the stream switch counts them).
extern u32 zk_vtxfmt;
extern u32 glx_NumIndices;
// Whether the current program needs normals (a normal matrix goes with each
// model-view matrix); set by the program switch, kept on by a gloss set-up.
extern bool glx_normals;
// Whether specular lighting may be used: the configuration has a gloss texture.
extern bool glx_allowSpecular;
// 1 doubles the lighting-ramp results (the lighting-range flag); the frame
// send sets it from "lighting/range" at each send reset.
extern u32 glx_tevscale;

// Bookkeeping outputs for the draw: the stage and alpha input slot (0 = a ..
// 3 = d) carrying the per-packet alpha, and the stage and texture coordinate
// of the gloss texture; GLX_TEV_NONE where the set-up has none.
extern s32 glx_RasterizedAlphaStage;
extern s32 glx_RasterizedAlphaArg;
extern s32 glx_GlossMapStage;
extern s32 glx_GlossMapCoord;

// The levels last loaded into the constant colours K0 to K3 (diffuse, shadow,
// shadow complement, gloss); GLX_KONST_RELOAD forces the next load.
extern s32 glx_konstlevel[GLX_NUM_KONST];

// ---- set-ups ---------------------------------------------------------------------------------

// Call when the packet's program or texture configuration differs from the
// previous packet's: programs texture coordinates and combiner stages for it.
// Returns GLX_CHANGE_STREAMS, plus GLX_CHANGE_MATRIX when a gloss set-up
// switched normals on.
u32 glx_SwitchTexConfig(const glModelPacket* packet);

// Call from the texture-state switch, after the packet's texture-state word is
// current: loads the constant colours that changed (the movie program's fixed
// ones for "2d movie", which then forces a full reload for the next packet).
void glx_SetKonstColours(const glModelPacket* packet);

// Forgets the remembered constant levels so the next packet reloads all four
// (start-up, and whenever something else wrote the constant colours).
void glx_ResetKonstColours();

// ---- queries ------------------------------------------------------------------------------------

// The constant colour's component for a 6-bit level: level / 63 x 255.5, truncated.
u8 glx_KonstComponent(u32 level);
