// sdk/zk: the calls that write commands (state, matrices, textures, combiner,
// copies) and direct drawing.  Each checks its arguments here, where the
// caller is, and the processor trusts what it reads.
#include "sdk/os/os.h"
#include "sdk/zk/zk_commands.h"

namespace {

// The limit is exclusive, so a caller whose largest value is itself allowed passes that value plus
// one. With limit 3, the counts 0, 1 and 2 pass and 3 is reported and refused. A negative number
// converted to u32 becomes huge and is refused as well.
bool CheckRange(const char* what, u32 value, u32 limit) {
  if (value < limit) return true;
  OSReport("%s: %u is out of range (limit %u); refused\n", what, value, limit);
  return false;
}

// Ids count rows, and a 3x4 matrix takes three of them, so an id is valid only on a matrix's first
// row: 3 passes, 4 does not. Without the texture flag only ids below ZK_TEXMTX0 pass. With it the
// range runs on to ZK_IDENTITY, which is itself excluded because it cannot be loaded, and the ids
// from ZK_PTTEXMTX0 up are accepted, counted in threes from that base.
bool ValidMtxId(u32 id, bool texture) {
  if (id >= ZK_PTTEXMTX0) return texture && (id - ZK_PTTEXMTX0) % 3 == 0 && id < ZK_PTTEXMTX0 + 3 * ZK_NUM_PTTEXMTX;
  if (id % 3 != 0) return false;
  return id < ZK_TEXMTX0 || (texture && id < ZK_IDENTITY);
}

void EmitU8(ZkOp op, u8 v) { ZkEmitT(op, ZkCmdU8{v}); }

}  // namespace

// ---- vertex descriptions ---------------------------------------------------------------

void ZKClearVtxDesc() {
  // The description is kept twice: here, where ZKBegin needs it to work out the vertex size, and
  // on the processor through the command. Both must change together, or the reserved bytes would
  // not match what the processor reads. Formats and byte orders are left as they are.
  for (u8& d : g_ZkCpu.layout.desc) d = ZK_NONE;
  ZkEmit(ZKOP_VTXDESC_CLEAR, nullptr, 0);
}

void ZKSetVtxDesc(ZKAttr attr, ZKAttrType type) {
  if (!CheckRange("ZKSetVtxDesc attribute", attr, ZK_VA_MAX_ATTR)) return;
  // Attributes numbered below ZK_VA_POS are the per-vertex matrix indices. They can be absent or
  // written inline, but not looked up through an array.
  if (attr < ZK_VA_POS && type != ZK_NONE && type != ZK_DIRECT) {
    OSReport("ZKSetVtxDesc: matrix indices are always direct; attribute %u refused type %u\n", attr, type);
    return;
  }
  // The local copy is written only after both checks, so a refused call leaves the description as
  // it was.
  g_ZkCpu.layout.desc[attr] = type;
  ZkEmitT(ZKOP_VTXDESC, ZkCmdU8x2{attr, type});
}

void ZKSetVtxAttrFmt(ZKVtxFmt fmt, ZKAttr attr, ZKCompCnt count, ZKCompType type, u8 frac) {
  if (!CheckRange("ZKSetVtxAttrFmt format", fmt, ZK_MAX_VTXFMT) ||
      !CheckRange("ZKSetVtxAttrFmt attribute", attr, ZK_VA_MAX_ATTR))
    return;
  // The same type field is read on two scales: colours use the packed colour formats up to
  // ZK_RGBA8, everything else the number formats up to ZK_F32. The attribute therefore has to be
  // known before the type can be judged.
  const bool colour = attr == ZK_VA_CLR0 || attr == ZK_VA_CLR1;
  if ((colour && type > ZK_RGBA8) || (!colour && type > ZK_F32) || frac > 31) {
    OSReport("ZKSetVtxAttrFmt: type %u / frac %u refused for attribute %u\n", type, frac, attr);
    return;
  }
  // Formats are stored per slot and attribute. A change here affects the vertex size computed by
  // later ZKBegin calls that use this slot, not a draw whose size is already fixed.
  ZkAttrFmt& f = g_ZkCpu.layout.fmt[fmt][attr];
  f.count = count;
  f.type = type;
  f.frac = frac;
  ZkEmitT(ZKOP_VTXATTRFMT, ZkCmdVtxAttrFmt{fmt, attr, count, type, frac});
}

void ZKSetVtxByteOrder(ZKVtxFmt fmt, ZKByteOrder order) {
  if (!CheckRange("ZKSetVtxByteOrder format", fmt, ZK_MAX_VTXFMT)) return;
  // The order belongs to the format slot, not to single attributes. ZKBegin applies it to the
  // vertex count and Put to each value wider than a byte.
  g_ZkCpu.layout.order[fmt] = order;
  ZkEmitT(ZKOP_VTXORDER, ZkCmdU8x2{fmt, order});
}

void ZKSetArray(ZKAttr attr, const void* base, u8 stride) {
  if (attr < ZK_VA_POS || attr >= ZK_VA_MAX_ATTR) {
    OSReport("ZKSetArray: attribute %u has no array; refused\n", attr);
    return;
  }
  // Only the address and stride go into the command, not the array's contents, and no local copy
  // is kept because ZKBegin does not need it. Matrix indices are refused above since they are
  // always inline.
  ZkEmitT(ZKOP_ARRAY, ZkCmdArray{base, attr, stride});
}

void ZKInvalidateVtxCache() {}

// ---- direct drawing ---------------------------------------------------------------------

void ZKBegin(ZKPrimitive primitive, ZKVtxFmt fmt, u16 count) {
  // The whole draw is reserved here in one piece, header and vertices together, so the vertex
  // calls can write straight into place. The state set at the end of this function is what Put and
  // ZKEnd work from, and it is set only once nothing can fail any more.
  ZkCpu& c = g_ZkCpu;
  if (!c.initialized || c.inBegin) {
    OSReport("ZKBegin: refused (%s)\n", c.initialized ? "a draw is already open" : "before ZKInit");
    return;
  }
  // The low three bits of the opcode byte carry the format, so the primitive must leave them
  // clear. A primitive of 0x90 drawn with format 2, for instance, goes out as 0x92.
  if ((primitive & 7u) != 0 || static_cast<u32>(primitive) < ZKOP_DRAW_FIRST ||
      static_cast<u32>(primitive) > ZKOP_DRAW_LAST ||
      !CheckRange("ZKBegin format", fmt, ZK_MAX_VTXFMT))
    return;
  // The size comes from the description and format as they stand now, so both must be set before
  // the draw is opened.
  const u32 vertexSize = ZkVertexSize(c.layout, fmt);
  if (vertexSize == 0) {
    OSReport("ZKBegin: the vertex description has no attributes; refused\n");
    return;
  }
  // With a vertex size of 16 and a count of 3 this is 48 bytes, which is exactly what the vertex
  // calls must deliver before ZKEnd. A count of zero reserves the header alone.
  const u32 bytes = static_cast<u32>(count) * vertexSize;
  u8* out = ZkReserve(ZK_DRAW_HEADER + bytes);
  // Nothing has been marked open yet, so after a failed reservation the vertex calls that follow
  // are refused by Put and ZKEnd reports that no draw is open.
  if (out == nullptr) return;
  out[0] = static_cast<u8>(static_cast<u32>(primitive) | fmt);
  // The count follows the format's byte order just as the vertices do: 0x0102 is swapped to 0x0201
  // for a big-endian format on a little-endian host.
  const u16 n = c.layout.order[fmt] == ZK_ORDER_BIG ? static_cast<u16>((count >> 8) | (count << 8)) : count;
  // The count starts one byte after the opcode and may be unaligned, hence the copy instead of a
  // u16 store.
  std::memcpy(out + 1, &n, 2);
  c.inBegin = true;
  c.beginFmt = fmt;
  c.beginData = out + ZK_DRAW_HEADER;
  c.beginExpected = bytes;
  c.beginWritten = 0;
  // A draw being recorded into a list does not hold the processor.
  c.beginStart = c.listBase != nullptr ? 0xFFFFFFFFu : static_cast<u32>(out - c.fifoBase);
}

void ZKEnd() {
  ZkCpu& c = g_ZkCpu;
  if (!c.inBegin) {
    OSReport("ZKEnd: no draw is open\n");
    return;
  }
  // The draw is closed before the size is judged, so a bad draw does not block the next ZKBegin.
  c.inBegin = false;
  if (c.beginWritten != c.beginExpected) {
    OSReport("ZKEnd: the draw announced %u bytes of vertices and got %u; it is dropped\n", c.beginExpected,
             c.beginWritten);
    // The space is already reserved and cannot be handed back, so header and vertices are
    // overwritten with zeros over their full length. Commands after the draw keep their positions,
    // and a half-filled draw is not left behind. The expected size is used, not the written one,
    // because an overrun counts bytes that were never stored.
    std::memset(c.beginData - ZK_DRAW_HEADER, 0, ZK_DRAW_HEADER + c.beginExpected);
  }
}

namespace {

// Every vertex call ends up here. The value is appended at the write position of the open draw and
// then, if asked, reversed in place.
void Put(const void* data, u32 size, bool swap) {
  ZkCpu& c = g_ZkCpu;
  if (!c.inBegin) {
    // Reported once only, since a stray vertex loop could otherwise print a line for each value.
    ZkReportOnce("vertex outside", "ZK: vertex data outside ZKBegin/ZKEnd refused\n");
    return;
  }
  // A value that does not fit whole is not stored at all. With 48 bytes expected and 44 written, a
  // 12-byte value would raise the count to 56 and leave the buffer untouched; the count then stays
  // above the limit, so later values are skipped too and ZKEnd sees the mismatch.
  if (c.beginWritten + size > c.beginExpected) {
    c.beginWritten += size;   // counted so ZKEnd reports the overrun
    return;
  }
  u8* out = c.beginData + c.beginWritten;
  std::memcpy(out, data, size);
  if (swap && c.layout.order[c.beginFmt] == ZK_ORDER_BIG) {
    // Swaps the outer bytes and works inwards: for four bytes, 0 with 3 and then 1 with 2.
    // Two-byte values need a single swap.
    for (u32 i = 0; i < size / 2; ++i) {
      const u8 t = out[i];
      out[i] = out[size - 1 - i];
      out[size - 1 - i] = t;
    }
  }
  c.beginWritten += size;
}

// The argument's type alone decides how many bytes go out, so it must stay exactly the stored
// type; an s16 widened to int would write four bytes instead of two. Single bytes are never
// swapped.
template <class T>
void PutValue(T v) {
  Put(&v, sizeof(T), sizeof(T) > 1);
}

}  // namespace

// None of these calls looks at the vertex description. The caller must issue them in the described
// order with matching types, because only the total size is compared at ZKEnd: this one writes 12
// bytes where ZKPosition3s16 writes 6.
void ZKPosition3f32(float x, float y, float z) { PutValue(x), PutValue(y), PutValue(z); }
void ZKPosition2f32(float x, float y) { PutValue(x), PutValue(y); }
void ZKPosition3s16(s16 x, s16 y, s16 z) { PutValue(x), PutValue(y), PutValue(z); }
void ZKPosition3s8(s8 x, s8 y, s8 z) { PutValue(x), PutValue(y), PutValue(z); }
void ZKNormal3f32(float x, float y, float z) { PutValue(x), PutValue(y), PutValue(z); }
void ZKNormal3s8(s8 x, s8 y, s8 z) { PutValue(x), PutValue(y), PutValue(z); }
void ZKNormal3s16(s16 x, s16 y, s16 z) { PutValue(x), PutValue(y), PutValue(z); }
void ZKColor4u8(u8 r, u8 g, u8 b, u8 a) { PutValue(r), PutValue(g), PutValue(b), PutValue(a); }
void ZKColor3u8(u8 r, u8 g, u8 b) { PutValue(r), PutValue(g), PutValue(b); }
// Red is the top byte, so 0x11223344 gives r 0x11, g 0x22, b 0x33 and a 0x44. Going out as four
// single bytes keeps that order whatever the format's byte order is.
void ZKColor1u32(u32 rgba) {
  ZKColor4u8(static_cast<u8>(rgba >> 24), static_cast<u8>(rgba >> 16), static_cast<u8>(rgba >> 8),
             static_cast<u8>(rgba));
}
void ZKTexCoord2f32(float s, float t) { PutValue(s), PutValue(t); }
void ZKTexCoord2s16(s16 s, s16 t) { PutValue(s), PutValue(t); }
void ZKTexCoord2u16(u16 s, u16 t) { PutValue(s), PutValue(t); }
void ZKTexCoord2u8(u8 s, u8 t) { PutValue(s), PutValue(t); }
void ZKMatrixIndex1u8(u8 index) { PutValue(index); }
// The indexed calls write just the index, one or two bytes wide, and the width must match the
// attribute's described type. The values themselves come from the array given to ZKSetArray.
void ZKPosition1x16(u16 index) { PutValue(index); }
void ZKPosition1x8(u8 index) { PutValue(index); }
void ZKNormal1x16(u16 index) { PutValue(index); }
void ZKNormal1x8(u8 index) { PutValue(index); }
void ZKColor1x16(u16 index) { PutValue(index); }
void ZKColor1x8(u8 index) { PutValue(index); }
void ZKTexCoord1x16(u16 index) { PutValue(index); }
void ZKTexCoord1x8(u8 index) { PutValue(index); }

// ---- matrices, projection, viewport --------------------------------------------------------

namespace {
// Shared by position and normal matrices, which take the same ids and differ only in opcode. The
// matrix is copied into the command, so the caller may reuse its own at once.
void LoadMtx3x4(ZkOp op, const char* what, const float mtx[3][4], u32 id) {
  if (!ValidMtxId(id, false)) {
    OSReport("%s: matrix id %u refused\n", what, id);
    return;
  }
  ZkCmdMtx cmd{id, ZK_MTX3x4, {}};
  std::memcpy(cmd.m, mtx, sizeof(cmd.m));
  ZkEmitT(op, cmd);
}
}  // namespace

void ZKLoadPosMtxImm(const float mtx[3][4], u32 id) { LoadMtx3x4(ZKOP_POSMTX, "ZKLoadPosMtxImm", mtx, id); }

void ZKLoadNrmMtxImm(const float mtx[3][4], u32 id) { LoadMtx3x4(ZKOP_NRMMTX, "ZKLoadNrmMtxImm", mtx, id); }

void ZKLoadNrmMtxImm3x3(const float mtx[3][3], u32 id) {
  // The rows are three floats apart in the source and four in the command, so they are copied one
  // element at a time; a block copy would shift the second and third rows. The fourth column stays
  // zero.
  float m[3][4] = {};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) m[r][k] = mtx[r][k];
  ZKLoadNrmMtxImm(m, id);
}

void ZKLoadTexMtxImm(const float mtx[3][4], u32 id, ZKTexMtxType type) {
  const bool post = id >= ZK_PTTEXMTX0;
  // ValidMtxId also lets position ids through, so they are excluded here by the lower bound.
  // Post-transform matrices are accepted in the 3x4 form only.
  if (!ValidMtxId(id, true) || id < ZK_TEXMTX0 || (post && type != ZK_MTX3x4)) {
    OSReport("ZKLoadTexMtxImm: matrix id %u (type %u) refused\n", id, type);
    return;
  }
  ZkCmdMtx cmd{id, type, {}};
  // A 2x4 matrix holds just eight floats behind the pointer, so reading a third row would run past
  // the caller's array.
  const int rows = type == ZK_MTX2x4 ? 2 : 3;
  for (int r = 0; r < rows; ++r)
    for (int k = 0; k < 4; ++k) cmd.m[r][k] = mtx[r][k];
  // The missing third row becomes 0 0 0 1, which makes the third coordinate a constant 1 for an
  // input whose fourth component is 1.
  if (rows == 2) cmd.m[2][3] = 1.0f;
  ZkEmitT(ZKOP_TEXMTX, cmd);
}

void ZKSetCurrentMtx(u32 id) {
  // Takes the same ids as the position and normal loaders; texture matrices cannot be made
  // current.
  if (!ValidMtxId(id, false)) {
    OSReport("ZKSetCurrentMtx: matrix id %u refused\n", id);
    return;
  }
  ZkEmitT(ZKOP_CURMTX, ZkCmdU32{id});
}

void ZKSetProjection(const float mtx[4][4], ZKProjectionType type) {
  // Only six elements are sent, since the type tells which ones matter. The off-diagonal x and y
  // terms sit in column 2 for a perspective matrix, where they scale with depth, and in column 3
  // otherwise, where they are plain offsets.
  ZkCmdProj cmd{type, {}};
  if (type == ZK_PERSPECTIVE) {
    const float p[6] = {mtx[0][0], mtx[0][2], mtx[1][1], mtx[1][2], mtx[2][2], mtx[2][3]};
    std::memcpy(cmd.p, p, sizeof(p));
  } else {
    const float p[6] = {mtx[0][0], mtx[0][3], mtx[1][1], mtx[1][3], mtx[2][2], mtx[2][3]};
    std::memcpy(cmd.p, p, sizeof(p));
  }
  // The local copy holds the type as a float followed by the six elements, which is the
  // seven-float layout ZKGetProjectionv hands back.
  g_ZkCpu.proj[0] = static_cast<float>(type);
  std::memcpy(g_ZkCpu.proj + 1, cmd.p, sizeof(cmd.p));
  ZkEmitT(ZKOP_PROJ, cmd);
}

// The getters read the local copies, so they return what was last set on this side without waiting
// for the processor.
void ZKGetProjectionv(float out[7]) { std::memcpy(out, g_ZkCpu.proj, sizeof(g_ZkCpu.proj)); }
void ZKGetViewportv(float out[6]) { std::memcpy(out, g_ZkCpu.viewport, sizeof(g_ZkCpu.viewport)); }

void ZKSetViewport(float x, float y, float width, float height, float nearZ, float farZ) {
  ZkCmdF6 cmd{{x, y, width, height, nearZ, farZ}};
  std::memcpy(g_ZkCpu.viewport, cmd.v, sizeof(cmd.v));
  ZkEmitT(ZKOP_VIEWPORT, cmd);
}

void ZKSetScissor(u32 left, u32 top, u32 width, u32 height) {
  ZkCmdU32x4 cmd{{left, top, width, height}};
  // Kept for ZKGetScissor, which answers from here and does not need the command to have been
  // processed.
  std::memcpy(g_ZkCpu.scissor, cmd.v, sizeof(cmd.v));
  ZkEmitT(ZKOP_SCISSOR, cmd);
}

void ZKGetScissor(u32* left, u32* top, u32* width, u32* height) {
  *left = g_ZkCpu.scissor[0];
  *top = g_ZkCpu.scissor[1];
  *width = g_ZkCpu.scissor[2];
  *height = g_ZkCpu.scissor[3];
}

void ZKSetCoPlanar(bool enable) { EmitU8(ZKOP_COPLANAR, enable); }
void ZKSetLineWidth(u8 widthSixths) { EmitU8(ZKOP_LINEWIDTH, widthSixths); }
void ZKSetPointSize(u8 sizeSixths) { EmitU8(ZKOP_POINTSIZE, sizeSixths); }

// ---- colour channels and lights ---------------------------------------------------------------

void ZKSetNumChans(u8 count) {
  if (CheckRange("ZKSetNumChans", count, 3)) EmitU8(ZKOP_NUMCHANS, count);
}

void ZKSetChanCtrl(ZKChannelID chan, bool enable, ZKColorSrc ambSrc, ZKColorSrc matSrc, u32 lightMask,
                   ZKDiffuseFn diffFn, ZKAttnFn attnFn) {
  // The mask has one bit per light and is stored in a single byte, so anything above 0xFF would
  // lose bits in the cast below.
  if (chan > ZK_COLOR1A1 || lightMask > 0xFF) {
    OSReport("ZKSetChanCtrl: channel %u / light mask 0x%X refused\n", chan, lightMask);
    return;
  }
  ZkEmitT(ZKOP_CHANCTRL, ZkCmdChanCtrl{chan, enable, ambSrc, matSrc, static_cast<u8>(lightMask), diffFn, attnFn});
}

namespace {
void ChanColor(ZkOp op, const char* what, ZKChannelID chan, ZKColor color) {
  if (chan > ZK_COLOR1A1) {
    OSReport("%s: channel %u refused\n", what, chan);
    return;
  }
  ZkEmitT(op, ZkCmdChanColor{chan, color});
}
}  // namespace

void ZKSetChanAmbColor(ZKChannelID chan, ZKColor color) { ChanColor(ZKOP_CHANAMB, "ZKSetChanAmbColor", chan, color); }

void ZKSetChanMatColor(ZKChannelID chan, ZKColor color) { ChanColor(ZKOP_CHANMAT, "ZKSetChanMatColor", chan, color); }

void ZKLoadLightObjImm(const ZKLightObj* light, u32 lightMask) {
  // A value with one bit set shares no bits with itself minus one: 0x04 and 0x03 give zero and
  // pass, while 0x06 and 0x05 leave 0x04 and are refused.
  if (light == nullptr || lightMask == 0 || lightMask > 0xFF || (lightMask & (lightMask - 1)) != 0) {
    OSReport("ZKLoadLightObjImm: light mask 0x%X refused (one light at a time)\n", lightMask);
    return;
  }
  // The light is copied into the command. Changing the object afterwards has no effect until it is
  // loaded again.
  ZkEmitT(ZKOP_LIGHT, ZkCmdLight{lightMask, *light});
}

// ---- texture coordinates ------------------------------------------------------------------------

void ZKSetNumTexGens(u8 count) {
  // One is added because this is a count, and using all ZK_MAX_TEXCOORD coordinates is allowed, as
  // is zero.
  if (CheckRange("ZKSetNumTexGens", count, ZK_MAX_TEXCOORD + 1)) EmitU8(ZKOP_NUMTEXGENS, count);
}

void ZKSetTexCoordGen(ZKTexCoordID coord, ZKTexGenType func, ZKTexGenSrc src, u32 mtx) {
  // The short form is the long one with normalisation off and the identity as post-transform
  // matrix, so it also resets whatever an earlier long call set for this coordinate.
  ZKSetTexCoordGen2(coord, func, src, mtx, false, ZK_PTIDENTITY);
}

void ZKSetTexCoordGen2(ZKTexCoordID coord, ZKTexGenType func, ZKTexGenSrc src, u32 mtx, bool normalize,
                       u32 postMtx) {
  if (!CheckRange("ZKSetTexCoordGen coordinate", coord, ZK_MAX_TEXCOORD)) return;
  // The first matrix may be any row number divisible by three below ZK_IDENTITY, which includes
  // the position matrices, or the identity itself.
  const bool mtxOk = mtx == ZK_IDENTITY || (mtx % 3 == 0 && mtx < ZK_IDENTITY);
  // Post-transform ids are absolute and leave remainder 1 when divided by three, unlike the
  // ordinary ids, which leave 0.
  const bool postOk = postMtx == ZK_PTIDENTITY ||
                      (postMtx >= ZK_PTTEXMTX0 && postMtx < ZK_PTTEXMTX0 + 3 * ZK_NUM_PTTEXMTX && postMtx % 3 == 1);
  if (!mtxOk || !postOk || func > ZK_TG_SRTG || src > ZK_TG_COLOR1) {
    OSReport("ZKSetTexCoordGen: coordinate %u refused (func %u src %u mtx %u post %u)\n", coord, func, src, mtx,
             postMtx);
    return;
  }
  ZkEmitT(ZKOP_TEXGEN, ZkCmdTexGen{coord, func, src, static_cast<u8>(mtx), normalize, static_cast<u8>(postMtx)});
}

// ---- textures ---------------------------------------------------------------------------------------

void ZKLoadTexObj(const ZKTexObj* obj, ZKTexMapID map) {
  if (obj == nullptr || !CheckRange("ZKLoadTexObj map", map, ZK_MAX_TEXMAP)) return;
  // The descriptor is copied by value, so later edits to the object need another load to take
  // effect.
  ZkCmdLoadTex cmd{map, *obj};
  ZkEmitT(ZKOP_LOADTEX, cmd);
}

void ZKLoadTlut(const ZKTlutObj* tlut, u32 tlutName) {
  if (tlut == nullptr || !CheckRange("ZKLoadTlut slot", tlutName, ZK_MAX_TLUT)) return;
  ZkCmdLoadTlut cmd{tlutName, *tlut};
  ZkEmitT(ZKOP_LOADTLUT, cmd);
}

void ZKInvalidateTexAll() { ZkEmit(ZKOP_INVTEX, nullptr, 0); }

void ZKInvalidateTexRange(const void* start, u32 size) {
  const ZkCmdRange c{start, size};
  ZkEmit(ZKOP_INVTEXRANGE, &c, sizeof(c));
}

// ---- colour combiner ------------------------------------------------------------------------------------

void ZKSetNumTevStages(u8 count) {
  // Unlike the other counts, zero is refused: at least one stage must run.
  if (count == 0 || count > ZK_MAX_TEVSTAGE) {
    OSReport("ZKSetNumTevStages: %u stages refused (1 to 16)\n", count);
    return;
  }
  EmitU8(ZKOP_NUMTEV, count);
}

void ZKSetTevOrder(ZKTevStageID stage, ZKTexCoordID coord, ZKTexMapID map, ZKChannelID chan) {
  if (!CheckRange("ZKSetTevOrder stage", stage, ZK_MAX_TEVSTAGE)) return;
  // Each of the three inputs may be absent through its own NULL id, so those are tested before the
  // range. The first two limits are counts and use >=, the last is the highest valid channel and
  // uses >.
  if ((coord != ZK_TEXCOORD_NULL && coord >= ZK_MAX_TEXCOORD) || (map != ZK_TEXMAP_NULL && map >= ZK_MAX_TEXMAP) ||
      (chan != ZK_COLOR_NULL && chan > ZK_ALPHA_BUMPN)) {
    OSReport("ZKSetTevOrder: stage %u refused coordinate %u map %u channel %u\n", stage, coord, map, chan);
    return;
  }
  ZkEmitT(ZKOP_TEVORDER, ZkCmdTevOrder{stage, coord, map, chan});
}

void ZKSetTevColorIn(ZKTevStageID stage, ZKTevColorArg a, ZKTevColorArg b, ZKTevColorArg c, ZKTevColorArg d) {
  if (!CheckRange("ZKSetTevColorIn stage", stage, ZK_MAX_TEVSTAGE)) return;
  // ZK_CC_ZERO is the highest colour input, so one comparison per argument covers the range.
  // ZKSetTevAlphaIn does the same with ZK_CA_ZERO on its own scale.
  if (a > ZK_CC_ZERO || b > ZK_CC_ZERO || c > ZK_CC_ZERO || d > ZK_CC_ZERO) {
    OSReport("ZKSetTevColorIn: stage %u refused an input out of range\n", stage);
    return;
  }
  ZkEmitT(ZKOP_TEVCIN, ZkCmdTevIn{stage, {a, b, c, d}});
}

void ZKSetTevAlphaIn(ZKTevStageID stage, ZKTevAlphaArg a, ZKTevAlphaArg b, ZKTevAlphaArg c, ZKTevAlphaArg d) {
  if (!CheckRange("ZKSetTevAlphaIn stage", stage, ZK_MAX_TEVSTAGE)) return;
  if (a > ZK_CA_ZERO || b > ZK_CA_ZERO || c > ZK_CA_ZERO || d > ZK_CA_ZERO) {
    OSReport("ZKSetTevAlphaIn: stage %u refused an input out of range\n", stage);
    return;
  }
  ZkEmitT(ZKOP_TEVAIN, ZkCmdTevIn{stage, {a, b, c, d}});
}

namespace {
// Colour and alpha take the same operation settings, so both setters share these checks and differ
// in opcode and reported name.
void TevOp(ZkOp op, const char* what, ZKTevStageID stage, ZKTevOp o, ZKTevBias bias, ZKTevScale scale, bool clamp,
           ZKTevRegID out) {
  if (stage >= ZK_MAX_TEVSTAGE || o > ZK_TEV_COMP_RGB8_EQ || bias > ZK_TB_SUBHALF || scale > ZK_CS_DIVIDE_2 ||
      out > ZK_TEVREG2) {
    OSReport("%s: stage %u refused op %u bias %u scale %u out %u\n", what, stage, o, bias, scale, out);
    return;
  }
  ZkEmitT(op, ZkCmdTevOp{stage, o, bias, scale, clamp, out});
}
}  // namespace

void ZKSetTevColorOp(ZKTevStageID stage, ZKTevOp op, ZKTevBias bias, ZKTevScale scale, bool clamp, ZKTevRegID out) {
  TevOp(ZKOP_TEVCOP, "ZKSetTevColorOp", stage, op, bias, scale, clamp, out);
}

void ZKSetTevAlphaOp(ZKTevStageID stage, ZKTevOp op, ZKTevBias bias, ZKTevScale scale, bool clamp, ZKTevRegID out) {
  TevOp(ZKOP_TEVAOP, "ZKSetTevAlphaOp", stage, op, bias, scale, clamp, out);
}

namespace {
// The preset combiners, in ZKTevMode order.  kTevPrev stands for the previous
// stage's result, which at stage 0 is the rasterised colour.
constexpr u8 kTevPrev = 0xFF;
// The four entries are the a, b, c and d inputs in the order ZKSetTevColorIn and ZKSetTevAlphaIn
// take them.
struct TevPreset {
  u8 colorIn[4], alphaIn[4];
};
// The table is indexed directly by mode, so its order must follow the enum. The assertion below
// catches a wrong number of rows but not rows in the wrong order.
constexpr TevPreset kTevPresets[] = {
    /* ZK_MODULATE */ {{ZK_CC_ZERO, ZK_CC_TEXC, kTevPrev, ZK_CC_ZERO}, {ZK_CA_ZERO, ZK_CA_TEXA, kTevPrev, ZK_CA_ZERO}},
    /* ZK_DECAL */ {{kTevPrev, ZK_CC_TEXC, ZK_CC_TEXA, ZK_CC_ZERO}, {ZK_CA_ZERO, ZK_CA_ZERO, ZK_CA_ZERO, kTevPrev}},
    /* ZK_BLEND */ {{kTevPrev, ZK_CC_ONE, ZK_CC_TEXC, ZK_CC_ZERO}, {ZK_CA_ZERO, ZK_CA_TEXA, kTevPrev, ZK_CA_ZERO}},
    /* ZK_REPLACE */ {{ZK_CC_ZERO, ZK_CC_ZERO, ZK_CC_ZERO, ZK_CC_TEXC}, {ZK_CA_ZERO, ZK_CA_ZERO, ZK_CA_ZERO, ZK_CA_TEXA}},
    /* ZK_PASSCLR */ {{ZK_CC_ZERO, ZK_CC_ZERO, ZK_CC_ZERO, kTevPrev}, {ZK_CA_ZERO, ZK_CA_ZERO, ZK_CA_ZERO, kTevPrev}},
};
static_assert(sizeof(kTevPresets) / sizeof(kTevPresets[0]) == ZK_PASSCLR + 1, "one preset per ZKTevMode");
}  // namespace

void ZKSetTevOp(ZKTevStageID stage, ZKTevMode mode) {
  if (!CheckRange("ZKSetTevOp stage", stage, ZK_MAX_TEVSTAGE)) return;
  if (mode > ZK_PASSCLR) {
    OSReport("ZKSetTevOp: mode %u refused\n", mode);
    return;
  }
  // Stage 0 has no stage before it, so the marker resolves to the rasterised colour there.
  // ZK_MODULATE thus gets the inputs zero, TEXC, RASC, zero at stage 0 and zero, TEXC, CPREV, zero
  // at stage 2.
  const u8 cprev = stage == 0 ? ZK_CC_RASC : ZK_CC_CPREV;
  const u8 aprev = stage == 0 ? ZK_CA_RASA : ZK_CA_APREV;
  const TevPreset& preset = kTevPresets[mode];
  ZkCmdTevIn colorIn{stage, {}}, alphaIn{stage, {}};
  for (int i = 0; i < 4; ++i) {
    colorIn.in[i] = preset.colorIn[i] == kTevPrev ? cprev : preset.colorIn[i];
    alphaIn.in[i] = preset.alphaIn[i] == kTevPrev ? aprev : preset.alphaIn[i];
  }
  // The stage and the preset inputs are known good, so the inputs go out unchecked.
  ZkEmitT(ZKOP_TEVCIN, colorIn);
  ZkEmitT(ZKOP_TEVAIN, alphaIn);
  // The presets differ only in their inputs. Each uses a plain add with no bias, unit scale and
  // clamping, written to the register the next stage reads as its previous result. The call
  // replaces both inputs and both operations of the stage.
  ZKSetTevColorOp(stage, ZK_TEV_ADD, ZK_TB_ZERO, ZK_CS_SCALE_1, true, ZK_TEVPREV);
  ZKSetTevAlphaOp(stage, ZK_TEV_ADD, ZK_TB_ZERO, ZK_CS_SCALE_1, true, ZK_TEVPREV);
}

void ZKSetTevColor(ZKTevRegID reg, ZKColor color) {
  // The bytes are widened without scaling, so 255 stays 255. Values outside 0 to 255 need the S10
  // call.
  ZKSetTevColorS10(reg, ZKColorS10{color.r, color.g, color.b, color.a});
}

void ZKSetTevColorS10(ZKTevRegID reg, ZKColorS10 color) {
  if (!CheckRange("ZKSetTevColor register", reg, 4)) return;
  ZkEmitT(ZKOP_TEVREG, ZkCmdTevReg{reg, color});
}

void ZKSetTevKColor(ZKTevKColorID id, ZKColor color) {
  if (CheckRange("ZKSetTevKColor", id, 4)) ZkEmitT(ZKOP_TEVKCOLOR, ZkCmdKColor{id, color});
}

void ZKSetTevKColorSel(ZKTevStageID stage, ZKTevKColorSel sel) {
  // Selections 0 to 7 and 12 to 31 are valid; 8 to 11 name nothing for colour. For alpha, below,
  // the gap is wider and runs from 8 to 15.
  if (!CheckRange("ZKSetTevKColorSel stage", stage, ZK_MAX_TEVSTAGE) ||
      !CheckRange("ZKSetTevKColorSel selection", sel, 32) || (sel > 7 && sel < 12))
    return;
  ZkEmitT(ZKOP_KCSEL, ZkCmdStageSel{stage, sel});
}

void ZKSetTevKAlphaSel(ZKTevStageID stage, ZKTevKAlphaSel sel) {
  if (!CheckRange("ZKSetTevKAlphaSel stage", stage, ZK_MAX_TEVSTAGE) ||
      !CheckRange("ZKSetTevKAlphaSel selection", sel, 32) || (sel > 7 && sel < 16))
    return;
  ZkEmitT(ZKOP_KASEL, ZkCmdStageSel{stage, sel});
}

void ZKSetTevSwapMode(ZKTevStageID stage, ZKTevSwapSel rasSel, ZKTevSwapSel texSel) {
  if (!CheckRange("ZKSetTevSwapMode stage", stage, ZK_MAX_TEVSTAGE) || rasSel > 3 || texSel > 3) return;
  ZkEmitT(ZKOP_SWAPMODE, ZkCmdSwapMode{stage, rasSel, texSel});
}

void ZKSetTevSwapModeTable(ZKTevSwapSel table, ZKTevColorChan red, ZKTevColorChan green, ZKTevColorChan blue,
                           ZKTevColorChan alpha) {
  // Each output channel picks one of four source channels, so 0 to 3 is the range for the table
  // number and the picks alike. ZKSetTevSwapMode then chooses a table per stage.
  if (table > 3 || red > 3 || green > 3 || blue > 3 || alpha > 3) {
    OSReport("ZKSetTevSwapModeTable: table %u refused\n", table);
    return;
  }
  ZkEmitT(ZKOP_SWAPTABLE, ZkCmdSwapTable{table, {red, green, blue, alpha}});
}

void ZKSetNumIndStages(u8 count) {
  if (CheckRange("ZKSetNumIndStages", count, ZK_MAX_INDSTAGE + 1)) EmitU8(ZKOP_NUMIND, count);
}

void ZKSetIndTexOrder(ZKIndTexStageID stage, ZKTexCoordID coord, ZKTexMapID map) {
  // An indirect stage always needs a real coordinate and map, so the NULL ids that ZKSetTevOrder
  // takes are not let through.
  if (stage >= ZK_MAX_INDSTAGE || coord >= ZK_MAX_TEXCOORD || map >= ZK_MAX_TEXMAP) {
    OSReport("ZKSetIndTexOrder: stage %u coordinate %u map %u refused\n", stage, coord, map);
    return;
  }
  ZkEmitT(ZKOP_INDORDER, ZkCmdIndOrder{stage, coord, map});
}

void ZKSetIndTexCoordScale(ZKIndTexStageID stage, ZKIndTexScale scaleS, ZKIndTexScale scaleT) {
  if (stage >= ZK_MAX_INDSTAGE || scaleS > ZK_ITS_256 || scaleT > ZK_ITS_256) {
    OSReport("ZKSetIndTexCoordScale: stage %u refused\n", stage);
    return;
  }
  ZkEmitT(ZKOP_INDSCALE, ZkCmdIndScale{stage, scaleS, scaleT});
}

void ZKSetIndTexMtx(ZKIndTexMtxID id, const float mtx[2][3], s8 scaleExp) {
  if (id < ZK_ITM_0 || id > ZK_ITM_2) {
    OSReport("ZKSetIndTexMtx: matrix %u refused (only the three full matrices are loadable)\n", id);
    return;
  }
  ZkCmdIndMtx cmd{id, scaleExp, {}};
  // The six elements go out as given and the exponent travels beside them; no scaling is applied
  // here.
  std::memcpy(cmd.m, mtx, sizeof(cmd.m));
  ZkEmitT(ZKOP_INDMTX, cmd);
}

void ZKSetTevIndirect(ZKTevStageID stage, ZKIndTexStageID indStage, ZKIndTexFormat format, ZKIndTexBiasSel bias,
                      ZKIndTexMtxID mtx, ZKIndTexWrap wrapS, ZKIndTexWrap wrapT, bool addPrev, bool utcLod,
                      ZKIndTexAlphaSel alphaSel) {
  if (stage >= ZK_MAX_TEVSTAGE || indStage >= ZK_MAX_INDSTAGE) {
    OSReport("ZKSetTevIndirect: stage %u / indirect stage %u refused\n", stage, indStage);
    return;
  }
  // The last field tells whether the stage has any indirect effect: a matrix, the previous stage's
  // offset or a wrap on either axis. With all of these off it is false, even though an indirect
  // stage is named.
  ZkEmitT(ZKOP_TEVIND, ZkCmdTevInd{stage, indStage, format, bias, mtx, wrapS, wrapT, addPrev, utcLod, alphaSel,
                                   mtx != ZK_ITM_OFF || addPrev || wrapS != ZK_ITW_OFF || wrapT != ZK_ITW_OFF});
}

void ZKSetTevIndWarp(ZKTevStageID stage, ZKIndTexStageID indStage, bool signedOffsets, bool replaceMode,
                     ZKIndTexMtxID mtx) {
  // In replace mode both axes wrap to ZK_ITW_0, which drops the regular coordinate and leaves the
  // offset alone; otherwise the offset is added to it.
  ZKSetTevIndirect(stage, indStage, ZK_ITF_8, signedOffsets ? ZK_ITB_STU : ZK_ITB_NONE, mtx,
                   replaceMode ? ZK_ITW_0 : ZK_ITW_OFF, replaceMode ? ZK_ITW_0 : ZK_ITW_OFF, false, false,
                   ZK_ITBA_OFF);
}

void ZKSetTevDirect(ZKTevStageID stage) {
  if (!CheckRange("ZKSetTevDirect stage", stage, ZK_MAX_TEVSTAGE)) return;
  // Clears every indirect setting of the stage, including the final flag that ZKSetTevIndirect
  // computes. Settings persist per stage, so a stage that was warped earlier needs this call to
  // return to plain lookups.
  ZkEmitT(ZKOP_TEVIND, ZkCmdTevInd{stage, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
}

// ---- fog, blending and pixel tests -------------------------------------------------------------------

void ZKSetFog(ZKFogType type, float startZ, float endZ, float nearZ, float farZ, ZKColor color) {
  if (type > ZK_FOG_PERSP_REVEXP2) {
    OSReport("ZKSetFog: type %u refused\n", type);
    return;
  }
  ZkEmitT(ZKOP_FOG, ZkCmdFog{type, {startZ, endZ, nearZ, farZ}, color});
}

void ZKSetBlendMode(ZKBlendMode mode, ZKBlendFactor src, ZKBlendFactor dst, ZKLogicOp op) {
  if (mode > ZK_BM_SUBTRACT || src > ZK_BL_INVDSTALPHA || dst > ZK_BL_INVDSTALPHA || op > ZK_LO_SET) {
    OSReport("ZKSetBlendMode: mode %u src %u dst %u op %u refused\n", mode, src, dst, op);
    return;
  }
  ZkEmitT(ZKOP_BLEND, ZkCmdBlend{mode, src, dst, op});
}

void ZKSetAlphaCompare(ZKCompare comp0, u8 ref0, ZKAlphaOp op, ZKCompare comp1, u8 ref1) {
  // ZK_ALWAYS is the last comparison and ZK_AOP_XNOR the last way of joining the two results, so
  // larger values are refused. The references are full bytes and need no check.
  if (comp0 > ZK_ALWAYS || comp1 > ZK_ALWAYS || op > ZK_AOP_XNOR) {
    OSReport("ZKSetAlphaCompare: refused comparison %u/%u op %u\n", comp0, comp1, op);
    return;
  }
  ZkEmitT(ZKOP_ALPHACMP, ZkCmdAlphaCmp{comp0, ref0, op, comp1, ref1});
}

void ZKSetZMode(bool enable, ZKCompare func, bool update) {
  if (!CheckRange("ZKSetZMode function", func, ZK_ALWAYS + 1)) return;
  ZkEmitT(ZKOP_ZMODE, ZkCmdZMode{enable, func, update});
}

void ZKSetZCompLoc(bool beforeTexture) { EmitU8(ZKOP_ZCOMPLOC, beforeTexture); }
void ZKSetColorUpdate(bool enable) { EmitU8(ZKOP_COLORUPD, enable); }
void ZKSetAlphaUpdate(bool enable) { EmitU8(ZKOP_ALPHAUPD, enable); }
void ZKSetDither(bool enable) { EmitU8(ZKOP_DITHER, enable); }
void ZKSetDstAlpha(bool enable, u8 alpha) { ZkEmitT(ZKOP_DSTALPHA, ZkCmdDstAlpha{enable, alpha}); }

void ZKSetCullMode(ZKCullMode mode) {
  if (CheckRange("ZKSetCullMode", mode, ZK_CULL_ALL + 1)) EmitU8(ZKOP_CULL, mode);
}

void ZKSetPixelFmt(ZKPixelFmt pixelFmt, ZKZFmt16 zFmt) {
  if (!CheckRange("ZKSetPixelFmt", pixelFmt, ZK_PF_RGB565_Z16 + 1)) return;
  ZkEmitT(ZKOP_PIXELFMT, ZkCmdU8x2{pixelFmt, zFmt});
}

// ---- frame-buffer copies --------------------------------------------------------------------------------

void ZKSetCopyClear(ZKColor color, u32 z) { ZkEmitT(ZKOP_COPYCLEAR, ZkCmdCopyClear{color, z & 0xFFFFFFu}); }

void ZKSetCopyFilter(bool antiAlias, const u8 samplePattern[12][2], bool verticalFilter, const u8 filter[7]) {
  // The copies here sample each pixel once and do not filter vertically; the
  // settings are accepted so render modes can be applied unchanged.
  (void)antiAlias, (void)samplePattern, (void)verticalFilter, (void)filter;
  ZkEmit(ZKOP_COPYFILTER, nullptr, 0);
}

namespace {
bool CheckRect(const char* what, u16 left, u16 top, u16 width, u16 height) {
  // The sums are done in int, so u16 values near their maximum do not wrap round and slip under
  // the limit. A rectangle that ends exactly at the frame-buffer edge is accepted.
  if (width == 0 || height == 0 || left + width > ZK_EFB_WIDTH || top + height > ZK_EFB_HEIGHT) {
    OSReport("%s: the rectangle (%u, %u, %u x %u) is not inside the %u x %u frame buffer; refused\n", what, left,
             top, width, height, ZK_EFB_WIDTH, ZK_EFB_HEIGHT);
    return false;
  }
  return true;
}
}  // namespace

void ZKSetDispCopySrc(u16 left, u16 top, u16 width, u16 height) {
  if (!CheckRect("ZKSetDispCopySrc", left, top, width, height)) return;
  // Remembered because ZKSetDispCopyYScale computes its line count from it. Set the source before
  // the scale, or the returned count belongs to the earlier height.
  g_ZkCpu.dispSrcHeight = height;
  ZkEmitT(ZKOP_DISPSRC, ZkCmdU16x4{{left, top, width, height}});
}

void ZKSetDispCopyDst(u16 width, u16 height) {
  // The mask keeps the remainder of a division by 16: 640 leaves 0 and passes, 650 leaves 10 and
  // is refused.
  if (width == 0 || (width & 15u) != 0) {
    OSReport("ZKSetDispCopyDst: width %u refused (a multiple of 16)\n", width);
    return;
  }
  ZkEmitT(ZKOP_DISPDST, ZkCmdU16x2{{width, height}});
}

u32 ZKSetDispCopyYScale(float scale) {
  // Written as a negated range so that NaN, for which both comparisons are false, is refused too.
  if (!(scale >= 1.0f && scale <= 256.0f)) {
    OSReport("ZKSetDispCopyYScale: scale %f refused (1 to 256)\n", static_cast<double>(scale));
    // A refused scale still yields a usable answer, the line count for the scale that remains in
    // force.
    return ZKGetNumXfbLines(g_ZkCpu.dispSrcHeight, g_ZkCpu.dispYScale);
  }
  g_ZkCpu.dispYScale = scale;
  ZkEmitT(ZKOP_DISPYSCALE, ZkCmdF32{scale});
  return ZKGetNumXfbLines(g_ZkCpu.dispSrcHeight, scale);
}

void ZKSetDispCopyGamma(ZKGamma gamma) {
  if (CheckRange("ZKSetDispCopyGamma", gamma, ZK_GM_2_2 + 1)) EmitU8(ZKOP_GAMMA, gamma);
}

void ZKCopyDisp(void* dest, bool clear) {
  if (dest == nullptr) {
    OSReport("ZKCopyDisp: refused a null destination\n");
    return;
  }
  // The command carries only the destination and the clear flag. Source, size, scale and gamma
  // come from the settings made earlier, so those calls must precede this one.
  ZkEmitT(ZKOP_COPYDISP, ZkCmdCopy{dest, clear});
}

void ZKSetTexCopySrc(u16 left, u16 top, u16 width, u16 height) {
  if (CheckRect("ZKSetTexCopySrc", left, top, width, height))
    ZkEmitT(ZKOP_TEXSRC, ZkCmdU16x4{{left, top, width, height}});
}

void ZKSetTexCopyDst(u16 width, u16 height, ZKTexFmt fmt, bool mipmap) {
  // The colour-indexed ZK_TF_CI4 and the compressed ZK_TF_CMPR are valid texture formats but
  // cannot be the target of a copy.
  if (width == 0 || height == 0 || fmt >= ZK_TF_COUNT || fmt == ZK_TF_CI4 || fmt == ZK_TF_CMPR) {
    OSReport("ZKSetTexCopyDst: %u x %u in format %u refused\n", width, height, fmt);
    return;
  }
  ZkEmitT(ZKOP_TEXDST, ZkCmdTexDst{width, height, fmt, mipmap});
}

void ZKCopyTex(void* dest, bool clear) {
  if (dest == nullptr) {
    OSReport("ZKCopyTex: refused a null destination\n");
    return;
  }
  // Uses the source and destination settings of the texture copies, which are separate from those
  // of the display copy.
  ZkEmitT(ZKOP_COPYTEX, ZkCmdCopy{dest, clear});
}

void ZKCopyTexClearOnly() { ZkEmit(ZKOP_COPYTEXCLEAR, nullptr, 0); }

// ---- statistics --------------------------------------------------------------------------------------------

void ZKSetGPMetric(ZKPerfMetric metric0, ZKPerfMetric metric1) {
  if (metric0 >= ZK_PERF_COUNT || metric1 >= ZK_PERF_COUNT) {
    OSReport("ZKSetGPMetric: metrics %u, %u refused\n", metric0, metric1);
    return;
  }
  ZkEmitT(ZKOP_METRIC, ZkCmdU8x2{metric0, metric1});
}

void ZKClearGPMetric() { ZkEmit(ZKOP_CLEARMETRIC, nullptr, 0); }

void ZKReadGPMetric(u32* count0, u32* count1) {
  // Must come before the reads: the counters belong to the processor's state, so commands still
  // waiting in the FIFO would be missing from them. Either pointer may be null when only one count
  // is wanted.
  ZkRunFifo();
  if (count0 != nullptr) *count0 = g_ZkGpu.s.metricCount[0];
  if (count1 != nullptr) *count1 = g_ZkGpu.s.metricCount[1];
}

const char* ZKGetPerfMetricName(ZKPerfMetric metric) {
  // Indexed by the metric, so the names must keep the enum's order. A metric added without a name
  // here would leave a null entry, which the range test below does not catch.
  static const char* const kNames[ZK_PERF_COUNT] = {"NONE",  "VERTICES",      "PRIMITIVES",    "TRIANGLES",
                                                    "DRAWS", "COMMAND_BYTES", "TEXTURE_LOADS", "COPIES"};
  return metric < ZK_PERF_COUNT ? kNames[metric] : "?";
}
