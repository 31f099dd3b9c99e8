// Caching wrappers in front of the graphics interface's most frequent state
// calls.  Each remembers the last value it sent and skips a call that would
// change nothing, keeping redundant state out of the command stream; the rest
// of the platform layer sets this state only through them, so the caches
// always match the graphics processor.  Main thread only.
#pragma once

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/types.h"
#include "sdk/zk/zk.h"

// ---- constants -----------------------------------------------------------------------

// Colour channels whose material and ambient colours are cached.
constexpr u32 ZK_NUM_COLOUR_CHANNELS = 2;
// Inputs of a combiner stage's alpha operation (a, b, c, d).
constexpr u32 ZK_NUM_TEV_INPUTS = 4;

// ---- structs -------------------------------------------------------------------------

// The depth mode: test on, comparison, writes on.
struct zkZMode {
  bool test;
  ZKCompare func;
  bool write;
};

// ---- start-up ------------------------------------------------------------------------

// Called once by the platform start-up, after ZKInit: sends the default of
// every cached state and caches it (the saved depth mode too).
void zkInit();

// ---- counts and switches ---------------------------------------------------------------
// Each sends only a changed value and returns the value cached before the call.

u8 zkSetNumTexGens(u8 count);
u8 zkSetNumTevStages(u8 count);
u8 zkSetNumChans(u8 count);
ZKCullMode zkSetCullMode(ZKCullMode mode);
bool zkSetCoPlanar(bool enable);
bool zkSetZCompLoc(bool beforeTexture);
bool zkSetAlphaUpdate(bool enable);
bool zkSetColourUpdate(bool enable);
bool zkSetDither(bool enable);
// The position matrix used by vertices without a matrix index (ZK_PNMTXn).
u32 zkSetCurrentMtx(u32 id);

// ---- depth, alpha compare and blending -------------------------------------------------

// Sends the triple when any part changed; returns the previous triple.
zkZMode zkSetZMode(bool test, ZKCompare func, bool write);
// Keeps the cached triple; zkRestoreZMode always sends the kept triple and
// caches it, so a bracket leaves the depth mode as it found it.
void zkSaveZMode();
void zkRestoreZMode();
// Both of the interface's alpha comparisons get (func, reference), joined by "and".
void zkSetAlphaCompare(ZKCompare func, u8 reference);
// Subtract when both enable and subtract are set, blend when only enable is,
// none otherwise; the logic operation is always clear.
void zkSetBlendMode(bool enable, ZKBlendFactor source, ZKBlendFactor destination, bool subtract);

// ---- colour channels ------------------------------------------------------------------
// channel is 0 or 1 (the interface's ZK_COLOR0A0 or ZK_COLOR1A1).

// With g_bAllowChanAmb: sends a changed colour and returns the previous one.
// Without: sends opaque black, caches it and returns it.
tzColour zkSetChanAmbColour(u32 channel, const tzColour& colour);
// The same with g_bAllowChanMat and opaque white.
tzColour zkSetChanMatColour(u32 channel, const tzColour& colour);

// ---- texture coordinates and combiner ----------------------------------------------------
// Forwarded every time (not cached), except the remembered alpha inputs.

// No normalisation, identity post-transform.
void zkSetTexCoordGen(ZKTexCoordID coord, ZKTexGenType type, ZKTexGenSrc source, u32 matrix);
void zkSetTevColourOp(ZKTevStageID stage, ZKTevOp op, ZKTevBias bias, ZKTevScale scale, bool clamp, ZKTevRegID out);
void zkSetTevAlphaOp(ZKTevStageID stage, ZKTevOp op, ZKTevBias bias, ZKTevScale scale, bool clamp, ZKTevRegID out);
// Sends the four alpha inputs and remembers them for the stage.
void zkSetTevAlphaIn(ZKTevStageID stage, ZKTevAlphaArg a, ZKTevAlphaArg b, ZKTevAlphaArg c, ZKTevAlphaArg d);
// Replaces input index (0 to 3) of the stage's remembered four, sends all four
// and returns the input it replaced.  An index above 3 is refused with a
// report; nothing changes and input is returned.
ZKTevAlphaArg zkSetTevAlphaIn(ZKTevStageID stage, u32 index, ZKTevAlphaArg input);
