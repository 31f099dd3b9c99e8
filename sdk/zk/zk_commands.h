// sdk/zk: the payloads of the recorded calls, shared by the encoders
// (zk_api.cpp) and the processor (zk_processor.cpp).  Host layout: the FIFO
// and recorded lists never leave the process.
#pragma once

#include "sdk/zk/zk_internal.h"

// Fixed-layout argument blocks, with which the side that records a call hands its arguments to the
// side that carries it out. Members sit in host alignment, so a block can have padding and its
// size is sizeof, not the sum of its members: ZkCmdProj takes 28 bytes rather than 25 where float
// is aligned to four. A change to a member's type or order therefore changes what both sides write
// and read.
struct ZkCmdU8 { u8 v; };
struct ZkCmdU8x2 { u8 a, b; };
struct ZkCmdVtxAttrFmt { u8 fmt, attr, count, type, frac; };
// Carries the array's address and stride, but none of its elements and no count.
struct ZkCmdArray { const void* base; u8 attr, stride; };
struct ZkCmdMtx { u32 id; u8 type; float m[3][4]; };
struct ZkCmdU32 { u32 v; };
struct ZkCmdProj { u8 type; float p[6]; };
struct ZkCmdF6 { float v[6]; };
struct ZkCmdU32x4 { u32 v[4]; };
struct ZkCmdChanCtrl { u8 chan, enable, ambSrc, matSrc, lightMask, diffFn, attnFn; };
struct ZkCmdChanColor { u8 chan; ZKColor color; };
struct ZkCmdLight { u32 mask; ZKLightObj light; };
struct ZkCmdTexGen { u8 coord, func, src, mtx, normalize, postMtx; };
// The texture object is held by value, so the payload has no tie to the caller's own object.
struct ZkCmdLoadTex { u8 map; ZKTexObj obj; };
struct ZkCmdLoadTlut { u32 name; ZKTlutObj obj; };
struct ZkCmdTevOrder { u8 stage, coord, map, chan; };
struct ZkCmdTevIn { u8 stage, in[4]; };
struct ZkCmdTevOp { u8 stage, op, bias, scale, clamp, out; };
struct ZkCmdTevReg { u8 reg; ZKColorS10 color; };
struct ZkCmdKColor { u8 id; ZKColor color; };
struct ZkCmdStageSel { u8 stage, sel; };
struct ZkCmdSwapMode { u8 stage, ras, tex; };
struct ZkCmdSwapTable { u8 table, chan[4]; };
struct ZkCmdIndOrder { u8 stage, coord, map; };
struct ZkCmdIndScale { u8 stage, s, t; };
struct ZkCmdIndMtx { u8 id; s8 scaleExp; float m[2][3]; };
struct ZkCmdTevInd {
  u8 stage, indStage, format, bias, mtx, wrapS, wrapT, addPrev, utcLod, alphaSel, enabled;
};
struct ZkCmdFog { u8 type; float v[4]; ZKColor color; };
struct ZkCmdBlend { u8 mode, src, dst, op; };
struct ZkCmdAlphaCmp { u8 comp0, ref0, op, comp1, ref1; };
struct ZkCmdZMode { u8 enable, func, update; };
struct ZkCmdDstAlpha { u8 enable, alpha; };
struct ZkCmdCopyClear { ZKColor color; u32 z; };
struct ZkCmdU16x4 { u16 v[4]; };
struct ZkCmdU16x2 { u16 v[2]; };
struct ZkCmdF32 { float v; };
struct ZkCmdCopy { void* dest; u8 clear; };
struct ZkCmdTexDst { u16 width, height; u8 fmt, mipmap; };
struct ZkCmdCallList { const void* list; u32 size; };
struct ZkCmdRange { const void* start; u32 size; };
