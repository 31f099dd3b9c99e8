// Caching graphics-state wrappers.
#include "engine/lunabox/src/glplat/glxzk.h"

#include "engine/lunabox/src/glplat/glxpending.h"
#include "sdk/os/os.h"

namespace {

// The caches; zkInit gives every one its first value.
bool zk_dither;
bool zk_colourUpdate;
bool zk_alphaUpdate;
bool zk_zcomploc;
zkZMode zk_zmode;
// There is one saved slot, so a second zkSaveZMode before the restore replaces the first.
zkZMode zk_savedZMode;
ZKCompare zk_alphaFunc;
u8 zk_alphaRef;
bool zk_blendEnable;
bool zk_blendSubtract;
ZKBlendFactor zk_blendSource;
ZKBlendFactor zk_blendDestination;
ZKCullMode zk_cullMode;
u32 zk_currentMtx;
u8 zk_numChans;
u8 zk_numTevStages;
u8 zk_numTexGens;
bool zk_coPlanar;
tzColour zk_matColour[ZK_NUM_COLOUR_CHANNELS];
tzColour zk_ambColour[ZK_NUM_COLOUR_CHANNELS];
// The interface takes a stage's four alpha inputs together, so all four are kept to let a caller
// replace just one.
ZKTevAlphaArg zk_alphaArg[ZK_MAX_TEVSTAGE][ZK_NUM_TEV_INPUTS];

constexpr tzColour kOpaqueBlack = {{0, 0, 0, 255}};
constexpr tzColour kOpaqueWhite = {{255, 255, 255, 255}};

ZKColor ToZK(const tzColour& colour) {
  return {colour.c[TZ_COLOUR_RED], colour.c[TZ_COLOUR_GREEN], colour.c[TZ_COLOUR_BLUE], colour.c[TZ_COLOUR_ALPHA]};
}

bool Same(const tzColour& a, const tzColour& b) {
  for (u32 i = 0; i < TZ_COLOUR_NUM_CHANNELS; ++i) {
    if (a.c[i] != b.c[i]) return false;
  }
  return true;
}

// Each id covers the colour and alpha halves of a channel, so one send sets all four components.
ZKChannelID ChannelID(u32 channel) { return channel == 0 ? ZK_COLOR0A0 : ZK_COLOR1A1; }

// A channel outside 0 and 1 has no cache slot.
bool ChannelValid(u32 channel, const char* caller) {
  // Tested before the caches are indexed, since a larger channel would read and write past the end
  // of the arrays.
  if (channel < ZK_NUM_COLOUR_CHANNELS) return true;
  OSReport("%s: refused colour channel %u (only 0 and 1)\n", caller, channel);
  return false;
}

bool StageValid(ZKTevStageID stage, const char* caller) {
  if (stage < ZK_MAX_TEVSTAGE) return true;
  OSReport("%s: refused combiner stage %u (0 to %u)\n", caller, static_cast<u32>(stage), ZK_MAX_TEVSTAGE - 1);
  return false;
}

// Sends a channel colour through the cache: ambient and material share the
// rule and differ only in their switch, their stand-in colour and their call.
tzColour SetChanColour(tzColour (&cache)[ZK_NUM_COLOUR_CHANNELS], u32 channel, const tzColour& colour, bool allowed,
                       const tzColour& standIn, void (*send)(ZKChannelID, ZKColor)) {
  if (!allowed) {
    send(ChannelID(channel), ToZK(standIn));
    cache[channel] = standIn;
    return standIn;
  }
  // Copied before the cache is overwritten, because the caller may want to put it back.
  const tzColour previous = cache[channel];
  if (!Same(previous, colour)) {
    send(ChannelID(channel), ToZK(colour));
    cache[channel] = colour;
  }
  return previous;
}

// Every single-value switch shares one rule: send only on a change, and hand
// back what was there so the caller can put it back.
template <typename T>
T SetCached(T& cache, T value, void (*send)(T)) {
  const T previous = cache;
  // Stores the value, then sends it. With 1 cached, a call with 3 sends 3 and returns 1; passing
  // that 1 back later restores the old state.
  if (value != previous) send(cache = value);
  return previous;
}

void SendAlphaIn(ZKTevStageID stage) {
  const ZKTevAlphaArg* in = zk_alphaArg[stage];
  ZKSetTevAlphaIn(stage, in[0], in[1], in[2], in[3]);
}

}  // namespace

// ---- start-up --------------------------------------------------------------------------

void zkInit() {
  // Start-up calls the interface directly instead of going through the caching setters. The caches
  // start zeroed, so zkSetNumTexGens(0), for example, would find its value already there and send
  // nothing.
  for (u32 stage = 0; stage < ZK_MAX_TEVSTAGE; ++stage) {
    for (ZKTevAlphaArg& in : zk_alphaArg[stage]) in = ZK_CA_A0;
    SendAlphaIn(static_cast<ZKTevStageID>(stage));
  }
  ZKSetDither(zk_dither = true);
  ZKSetColorUpdate(zk_colourUpdate = true);
  ZKSetAlphaUpdate(zk_alphaUpdate = true);
  ZKSetZCompLoc(zk_zcomploc = true);
  zk_zmode = {true, ZK_LEQUAL, true};
  // Gives zkRestoreZMode a valid triple even if it runs before any save.
  zk_savedZMode = zk_zmode;
  ZKSetZMode(zk_zmode.test, zk_zmode.func, zk_zmode.write);
  zk_alphaFunc = ZK_ALWAYS;
  zk_alphaRef = 0;
  // Both comparisons are the same, so joining them with "and" gives the result of one. ZK_ALWAYS
  // lets every pixel through.
  ZKSetAlphaCompare(zk_alphaFunc, zk_alphaRef, ZK_AOP_AND, zk_alphaFunc, zk_alphaRef);
  zk_blendEnable = false;
  zk_blendSubtract = false;
  zk_blendSource = ZK_BL_ONE;
  zk_blendDestination = ZK_BL_ZERO;
  // The factors are cached along with the disabled mode, since zkSetBlendMode compares all four
  // values.
  ZKSetBlendMode(ZK_BM_NONE, zk_blendSource, zk_blendDestination, ZK_LO_CLEAR);
  ZKSetCullMode(zk_cullMode = ZK_CULL_BACK);
  ZKSetCurrentMtx(zk_currentMtx = ZK_PNMTX0);
  ZKSetNumChans(zk_numChans = 1);
  ZKSetNumTevStages(zk_numTevStages = 1);
  ZKSetNumTexGens(zk_numTexGens = 0);
  for (u32 channel = 0; channel < ZK_NUM_COLOUR_CHANNELS; ++channel) {
    zk_matColour[channel] = kOpaqueWhite;
    zk_ambColour[channel] = kOpaqueBlack;
    ZKSetChanMatColor(ChannelID(channel), ToZK(kOpaqueWhite));
    ZKSetChanAmbColor(ChannelID(channel), ToZK(kOpaqueBlack));
  }
  ZKSetCoPlanar(zk_coPlanar = false);
}

// ---- counts and switches ---------------------------------------------------------------

u8 zkSetNumTexGens(u8 count) { return SetCached(zk_numTexGens, count, ZKSetNumTexGens); }

u8 zkSetNumTevStages(u8 count) { return SetCached(zk_numTevStages, count, ZKSetNumTevStages); }

u8 zkSetNumChans(u8 count) { return SetCached(zk_numChans, count, ZKSetNumChans); }

ZKCullMode zkSetCullMode(ZKCullMode mode) { return SetCached(zk_cullMode, mode, ZKSetCullMode); }

bool zkSetCoPlanar(bool enable) { return SetCached(zk_coPlanar, enable, ZKSetCoPlanar); }

bool zkSetZCompLoc(bool beforeTexture) { return SetCached(zk_zcomploc, beforeTexture, ZKSetZCompLoc); }

bool zkSetAlphaUpdate(bool enable) { return SetCached(zk_alphaUpdate, enable, ZKSetAlphaUpdate); }

bool zkSetColourUpdate(bool enable) { return SetCached(zk_colourUpdate, enable, ZKSetColorUpdate); }

bool zkSetDither(bool enable) { return SetCached(zk_dither, enable, ZKSetDither); }

u32 zkSetCurrentMtx(u32 id) { return SetCached(zk_currentMtx, id, ZKSetCurrentMtx); }

// ---- depth, alpha compare and blending -------------------------------------------------

zkZMode zkSetZMode(bool test, ZKCompare func, bool write) {
  // The triple is compared and sent as a whole, because the interface takes all three parts in one
  // call.
  const zkZMode previous = zk_zmode;
  if (test != previous.test || func != previous.func || write != previous.write) {
    zk_zmode = {test, func, write};
    ZKSetZMode(test, func, write);
  }
  return previous;
}

void zkSaveZMode() { zk_savedZMode = zk_zmode; }

void zkRestoreZMode() {
  // Sends without comparing, so the saved mode goes out even when the cache already holds it.
  zk_zmode = zk_savedZMode;
  ZKSetZMode(zk_zmode.test, zk_zmode.func, zk_zmode.write);
}

void zkSetAlphaCompare(ZKCompare func, u8 reference) {
  // Returns nothing, unlike the other setters, so a caller that wants the old comparison back must
  // remember it.
  if (func == zk_alphaFunc && reference == zk_alphaRef) return;
  zk_alphaFunc = func;
  zk_alphaRef = reference;
  ZKSetAlphaCompare(func, reference, ZK_AOP_AND, func, reference);
}

void zkSetBlendMode(bool enable, ZKBlendFactor source, ZKBlendFactor destination, bool subtract) {
  // A changed factor is sent even while blending is off, which keeps the cached factors equal to
  // the last ones sent.
  if (enable == zk_blendEnable && source == zk_blendSource && destination == zk_blendDestination &&
      subtract == zk_blendSubtract) {
    return;
  }
  zk_blendEnable = enable;
  zk_blendSource = source;
  zk_blendDestination = destination;
  zk_blendSubtract = subtract;
  // Subtract counts only together with enable: enable false and subtract true gives ZK_BM_NONE.
  const ZKBlendMode mode = (enable && subtract) ? ZK_BM_SUBTRACT : (enable ? ZK_BM_BLEND : ZK_BM_NONE);
  ZKSetBlendMode(mode, source, destination, ZK_LO_CLEAR);
}

// ---- colour channels ------------------------------------------------------------------

tzColour zkSetChanAmbColour(u32 channel, const tzColour& colour) {
  // A refused channel gets its own colour back, so putting that value back later is refused in the
  // same way and changes nothing.
  if (!ChannelValid(channel, "zkSetChanAmbColour")) return colour;
  return SetChanColour(zk_ambColour, channel, colour, g_bAllowChanAmb, kOpaqueBlack, ZKSetChanAmbColor);
}

tzColour zkSetChanMatColour(u32 channel, const tzColour& colour) {
  if (!ChannelValid(channel, "zkSetChanMatColour")) return colour;
  return SetChanColour(zk_matColour, channel, colour, g_bAllowChanMat, kOpaqueWhite, ZKSetChanMatColor);
}

// ---- texture coordinates and combiner ----------------------------------------------------

void zkSetTexCoordGen(ZKTexCoordID coord, ZKTexGenType type, ZKTexGenSrc source, u32 matrix) {
  ZKSetTexCoordGen2(coord, type, source, matrix, false, ZK_PTIDENTITY);
}

void zkSetTevColourOp(ZKTevStageID stage, ZKTevOp op, ZKTevBias bias, ZKTevScale scale, bool clamp, ZKTevRegID out) {
  ZKSetTevColorOp(stage, op, bias, scale, clamp, out);
}

void zkSetTevAlphaOp(ZKTevStageID stage, ZKTevOp op, ZKTevBias bias, ZKTevScale scale, bool clamp, ZKTevRegID out) {
  ZKSetTevAlphaOp(stage, op, bias, scale, clamp, out);
}

void zkSetTevAlphaIn(ZKTevStageID stage, ZKTevAlphaArg a, ZKTevAlphaArg b, ZKTevAlphaArg c, ZKTevAlphaArg d) {
  // The stage is checked before the table is indexed, so a refused stage changes neither the table
  // nor the graphics processor.
  if (!StageValid(stage, "zkSetTevAlphaIn")) return;
  ZKTevAlphaArg* in = zk_alphaArg[stage];
  in[0] = a;
  in[1] = b;
  in[2] = c;
  in[3] = d;
  // Sent every time, even when the four inputs match the remembered ones.
  SendAlphaIn(stage);
}

ZKTevAlphaArg zkSetTevAlphaIn(ZKTevStageID stage, u32 index, ZKTevAlphaArg input) {
  if (!StageValid(stage, "zkSetTevAlphaIn")) return input;
  ZKTevAlphaArg* in = zk_alphaArg[stage];
  // The stage has already passed its check, so only the index can be at fault here. Returning the
  // input leaves a save-and-restore caller with a harmless value.
  if (index >= ZK_NUM_TEV_INPUTS) {
    OSReport("zkSetTevAlphaIn: refused input %u of stage %u (0 to 3)\n", index, static_cast<u32>(stage));
    return input;
  }
  const ZKTevAlphaArg previous = in[index];
  // Only this entry changes before all four are sent. From the start-up inputs, putting
  // ZK_CA_KONST at index 2 sends A0, A0, KONST, A0 and returns ZK_CA_A0.
  in[index] = input;
  SendAlphaIn(stage);
  return previous;
}
