// sdk/zk: the graphics processor's command decoder.  Each recorded call
// updates the processor state and marks what must be re-sent to GL; draws and
// copies go to their own parts.
#include "sdk/os/os.h"
#include "sdk/zk/zk_commands.h"

namespace {

// Copies the bytes out because records follow one another at arbitrary offsets, where reading
// through a cast pointer could be misaligned. T must be trivially copyable and laid out exactly as
// the record was written.
template <class T>
T Load(const u8* payload) {
  T v;
  std::memcpy(&v, payload, sizeof(T));
  return v;
}

// Writes a 3 x 4 identity over three consecutive rows, starting at `rows`; the fourth column
// becomes zero.
void SetIdentityRows(float (*rows)[4]) {
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 4; ++k) rows[r][k] = r == k ? 1.0f : 0.0f;
}

// Two metrics can be watched at once. If both slots name the same metric, both counters advance.
void Count(ZKPerfMetric metric, u32 amount) {
  ZkGpuState& s = g_ZkGpu.s;
  for (int i = 0; i < 2; ++i)
    if (s.metric[i] == metric) s.metricCount[i] += amount;
}

// Carries out one command whose payload starts at p. State is stored at once, while the GL work is
// postponed by setting dirty bits; copies, callbacks and display lists run on the spot, so they
// act on the state as it stands at that place in the stream.
void Apply(u8 op, const u8* p, u16 size) {
  ZkGpu& g = g_ZkGpu;
  ZkGpuState& s = g.s;
  // For changes that alter the shader itself. The uniform bit goes with it because GL keeps
  // uniform values per program, so a newly selected program needs them sent again. Commands that
  // merely change values set ZK_DIRTY_UNIFORMS alone.
  constexpr u32 kProgram = ZK_DIRTY_PROGRAM | ZK_DIRTY_UNIFORMS;
  switch (op) {
    case ZKOP_VTXDESC_CLEAR:
      for (u8& d : s.layout.desc) d = ZK_NONE;
      g.dirty |= kProgram;
      break;
    case ZKOP_VTXDESC: {
      const auto c = Load<ZkCmdU8x2>(p);
      s.layout.desc[c.a] = c.b;
      g.dirty |= kProgram;
      break;
    }
    case ZKOP_VTXATTRFMT: {
      const auto c = Load<ZkCmdVtxAttrFmt>(p);
      s.layout.fmt[c.fmt][c.attr] = ZkAttrFmt{c.count, c.type, c.frac};
      break;
    }
    case ZKOP_VTXORDER: {
      const auto c = Load<ZkCmdU8x2>(p);
      s.layout.order[c.a] = c.b;
      break;
    }
    case ZKOP_ARRAY: {
      const auto c = Load<ZkCmdArray>(p);
      s.arrayBase[c.attr] = static_cast<const u8*>(c.base);
      s.arrayStride[c.attr] = c.stride;
      break;
    }
    // The id is a row number, not a matrix number: each matrix takes three rows, so the second one
    // starts at row 3.
    case ZKOP_POSMTX: {
      const auto c = Load<ZkCmdMtx>(p);
      std::memcpy(s.mtx[c.id], c.m, sizeof(c.m));
      g.dirty |= ZK_DIRTY_UNIFORMS;
      break;
    }
    case ZKOP_NRMMTX: {
      const auto c = Load<ZkCmdMtx>(p);
      for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k) s.nrm[c.id + r][k] = c.m[r][k];
        // Normals use just the 3 x 3 part. The fourth column is zeroed so that no translation gets
        // into them.
        s.nrm[c.id + r][3] = 0.0f;
      }
      g.dirty |= ZK_DIRTY_UNIFORMS;
      break;
    }
    case ZKOP_TEXMTX: {
      const auto c = Load<ZkCmdMtx>(p);
      // Ids from ZK_PTTEXMTX0 up go to the separate post-transform table, rebased to start at row
      // 0. Lower ids share the row table with the position matrices, so overlapping ids would
      // overwrite each other.
      if (c.id >= ZK_PTTEXMTX0)
        std::memcpy(s.post[c.id - ZK_PTTEXMTX0], c.m, sizeof(c.m));
      else
        std::memcpy(s.mtx[c.id], c.m, sizeof(c.m));
      g.dirty |= ZK_DIRTY_UNIFORMS;
      break;
    }
    case ZKOP_CURMTX:
      s.currentMtx = Load<ZkCmdU32>(p).v;
      break;
    case ZKOP_PROJ: {
      const auto c = Load<ZkCmdProj>(p);
      s.projType = c.type;
      std::memcpy(s.proj, c.p, sizeof(c.p));
      g.dirty |= ZK_DIRTY_UNIFORMS;
      break;
    }
    case ZKOP_VIEWPORT:
      // The loaded struct is a temporary that lives until the end of this full expression, so the
      // copy has to happen in the same statement.
      std::memcpy(s.viewport, Load<ZkCmdF6>(p).v, sizeof(s.viewport));
      g.dirty |= ZK_DIRTY_RASTER;
      break;
    case ZKOP_SCISSOR:
      std::memcpy(s.scissor, Load<ZkCmdU32x4>(p).v, sizeof(s.scissor));
      g.dirty |= ZK_DIRTY_RASTER;
      break;
    case ZKOP_COPLANAR:
      s.coplanar = p[0] != 0;
      g.dirty |= ZK_DIRTY_RASTER;
      break;
    case ZKOP_LINEWIDTH:
      s.lineWidth = p[0];
      g.dirty |= ZK_DIRTY_RASTER;
      break;
    case ZKOP_POINTSIZE:
      s.pointSize = p[0];
      g.dirty |= ZK_DIRTY_RASTER;
      break;
    case ZKOP_NUMCHANS:
      s.numChans = p[0];
      g.dirty |= kProgram;
      break;
    case ZKOP_CHANCTRL: {
      const auto c = Load<ZkCmdChanCtrl>(p);
      const ZkChanCtrl ctrl{c.enable, c.ambSrc, c.matSrc, c.lightMask, c.diffFn, c.attnFn};
      // Slots 0 and 1 hold the colour channels and 2 and 3 the alpha channels. A combined id
      // therefore writes two slots, while a single id is itself the slot number.
      switch (c.chan) {
        case ZK_COLOR0A0: s.chan[0] = s.chan[2] = ctrl; break;
        case ZK_COLOR1A1: s.chan[1] = s.chan[3] = ctrl; break;
        default: s.chan[c.chan] = ctrl; break;
      }
      g.dirty |= kProgram;
      break;
    }
    case ZKOP_CHANAMB:
    case ZKOP_CHANMAT: {
      const auto c = Load<ZkCmdChanColor>(p);
      ZKColor* target = op == ZKOP_CHANAMB ? s.amb : s.mat;
      // Colour channels take red, green and blue; alpha channels the alpha;
      // the combined ids both.
      const int index = (c.chan == ZK_COLOR1 || c.chan == ZK_ALPHA1 || c.chan == ZK_COLOR1A1) ? 1 : 0;
      // Writing just the selected parts lets colour and alpha be set by separate commands:
      // ZK_ALPHA1 changes the alpha of entry 1 and keeps its red, green and blue.
      if (c.chan != ZK_ALPHA0 && c.chan != ZK_ALPHA1) {
        target[index].r = c.color.r, target[index].g = c.color.g, target[index].b = c.color.b;
      }
      if (c.chan != ZK_COLOR0 && c.chan != ZK_COLOR1) target[index].a = c.color.a;
      g.dirty |= ZK_DIRTY_UNIFORMS;
      break;
    }
    case ZKOP_LIGHT: {
      const auto c = Load<ZkCmdLight>(p);
      // The light is named by a bit, and the position of the lowest set bit is the slot: mask 0x04
      // goes to slot 2. The mask must not be zero, since __builtin_ctz is undefined there.
      s.light[__builtin_ctz(c.mask)] = c.light;
      g.dirty |= ZK_DIRTY_UNIFORMS;
      break;
    }
    case ZKOP_NUMTEXGENS:
      s.numTexGens = p[0];
      g.dirty |= kProgram;
      break;
    case ZKOP_TEXGEN: {
      const auto c = Load<ZkCmdTexGen>(p);
      s.texGen[c.coord] = ZkTexGen{c.func, c.src, c.mtx, c.normalize, c.postMtx};
      g.dirty |= kProgram;
      break;
    }
    case ZKOP_LOADTEX: {
      const auto c = Load<ZkCmdLoadTex>(p);
      std::memcpy(&s.texMap[c.map], c.obj.data, sizeof(ZkTexObjData));
      // A null image means that ZKInitTexObj or ZKInitTexObjCI refused the texture, so the map
      // counts as empty. Otherwise the pointer is kept and the pixels are not copied here.
      s.texMapLoaded[c.map] = s.texMap[c.map].image != nullptr;
      g.texMapDirty |= static_cast<u8>(1u << c.map);
      g.dirty |= ZK_DIRTY_TEXTURES;
      Count(ZK_PERF_TEXTURE_LOADS, 1);
      break;
    }
    case ZKOP_LOADTLUT: {
      const auto c = Load<ZkCmdLoadTlut>(p);
      ZkTlutObjData t;
      std::memcpy(&t, c.obj.data, sizeof(t));
      ZkTlutSlot& slot = s.tlut[c.name];
      slot.fmt = t.fmt;
      slot.count = t.count;
      // Entries are two bytes each, so 256 of them take 512 bytes. They are copied now, and later
      // edits to the program's array have no effect until the palette is loaded again. With
      // nothing to copy, the slot keeps its old entries under the new format and count.
      if (t.entries != nullptr && t.count != 0) std::memcpy(slot.entries, t.entries, t.count * 2u);
      // Textures refer to palettes by slot number, so any map may depend on the one just replaced;
      // all eight are marked.
      g.texMapDirty = 0xFF;
      g.dirty |= ZK_DIRTY_TEXTURES;
      break;
    }
    case ZKOP_INVTEX:
      ZkInvalidateTextures();
      g.texMapDirty = 0xFF;
      g.dirty |= ZK_DIRTY_TEXTURES;
      break;
    case ZKOP_INVTEXRANGE: {
      const auto c = Load<ZkCmdRange>(p);
      ZkInvalidateTextureRange(c.start, c.size);
      break;
    }
    case ZKOP_NUMTEV:
      s.numTevStages = p[0];
      g.dirty |= kProgram;
      break;
    case ZKOP_TEVORDER: {
      const auto c = Load<ZkCmdTevOrder>(p);
      s.tev[c.stage].coord = c.coord, s.tev[c.stage].map = c.map, s.tev[c.stage].chan = c.chan;
      g.dirty |= kProgram;
      break;
    }
    case ZKOP_TEVCIN:
    case ZKOP_TEVAIN: {
      const auto c = Load<ZkCmdTevIn>(p);
      // Colour and alpha commands share one payload layout, and the opcode picks the destination.
      // The same pattern serves the operation, constant-selection and channel-colour cases.
      std::memcpy(op == ZKOP_TEVCIN ? s.tev[c.stage].cin : s.tev[c.stage].ain, c.in, 4);
      g.dirty |= kProgram;
      break;
    }
    case ZKOP_TEVCOP:
    case ZKOP_TEVAOP: {
      const auto c = Load<ZkCmdTevOp>(p);
      ZkTevStage& t = s.tev[c.stage];
      if (op == ZKOP_TEVCOP)
        t.cop = c.op, t.cbias = c.bias, t.cscale = c.scale, t.cclamp = c.clamp, t.cout = c.out;
      else
        t.aop = c.op, t.abias = c.bias, t.ascale = c.scale, t.aclamp = c.clamp, t.aout = c.out;
      g.dirty |= kProgram;
      break;
    }
    case ZKOP_TEVREG: {
      const auto c = Load<ZkCmdTevReg>(p);
      s.tevReg[c.reg] = c.color;
      g.dirty |= ZK_DIRTY_UNIFORMS;
      break;
    }
    case ZKOP_TEVKCOLOR: {
      const auto c = Load<ZkCmdKColor>(p);
      s.konst[c.id] = c.color;
      g.dirty |= ZK_DIRTY_UNIFORMS;
      break;
    }
    case ZKOP_KCSEL:
    case ZKOP_KASEL: {
      const auto c = Load<ZkCmdStageSel>(p);
      (op == ZKOP_KCSEL ? s.tev[c.stage].kcsel : s.tev[c.stage].kasel) = c.sel;
      g.dirty |= kProgram;
      break;
    }
    case ZKOP_SWAPMODE: {
      const auto c = Load<ZkCmdSwapMode>(p);
      s.tev[c.stage].rasSwap = c.ras, s.tev[c.stage].texSwap = c.tex;
      g.dirty |= kProgram;
      break;
    }
    case ZKOP_SWAPTABLE: {
      const auto c = Load<ZkCmdSwapTable>(p);
      std::memcpy(s.swapTable[c.table], c.chan, 4);
      g.dirty |= kProgram;
      break;
    }
    case ZKOP_NUMIND:
      s.numIndStages = p[0];
      g.dirty |= kProgram;
      break;
    case ZKOP_INDORDER: {
      const auto c = Load<ZkCmdIndOrder>(p);
      s.indOrder[c.stage][0] = c.coord, s.indOrder[c.stage][1] = c.map;
      g.dirty |= kProgram;
      break;
    }
    case ZKOP_INDSCALE: {
      const auto c = Load<ZkCmdIndScale>(p);
      s.indScale[c.stage][0] = c.s, s.indScale[c.stage][1] = c.t;
      g.dirty |= kProgram;
      break;
    }
    case ZKOP_INDMTX: {
      const auto c = Load<ZkCmdIndMtx>(p);
      // Ids start at ZK_ITM_0, so it is subtracted to get the table index. The matrix and its
      // exponent arrive together and must be stored under the same index.
      std::memcpy(s.indMtx[c.id - ZK_ITM_0], c.m, sizeof(c.m));
      s.indScaleExp[c.id - ZK_ITM_0] = c.scaleExp;
      g.dirty |= ZK_DIRTY_UNIFORMS;
      break;
    }
    case ZKOP_TEVIND: {
      const auto c = Load<ZkCmdTevInd>(p);
      ZkTevStage& t = s.tev[c.stage];
      t.indStage = c.indStage, t.indFormat = c.format, t.indBias = c.bias, t.indMtx = c.mtx;
      t.indWrapS = c.wrapS, t.indWrapT = c.wrapT, t.indAddPrev = c.addPrev, t.indUtcLod = c.utcLod;
      t.indAlpha = c.alphaSel, t.indEnabled = c.enabled;
      g.dirty |= kProgram;
      break;
    }
    case ZKOP_FOG: {
      const auto c = Load<ZkCmdFog>(p);
      s.fogType = c.type;
      std::memcpy(s.fog, c.v, sizeof(s.fog));
      s.fogColor = c.color;
      // The fog type, its parameters and its colour come in one command; kProgram covers both the
      // shader and the values.
      g.dirty |= kProgram;
      break;
    }
    case ZKOP_BLEND: {
      const auto c = Load<ZkCmdBlend>(p);
      s.blendMode = c.mode, s.blendSrc = c.src, s.blendDst = c.dst, s.logicOp = c.op;
      g.dirty |= ZK_DIRTY_RASTER;
      break;
    }
    case ZKOP_ALPHACMP: {
      const auto c = Load<ZkCmdAlphaCmp>(p);
      s.alphaComp[0] = c.comp0, s.alphaRef[0] = c.ref0, s.alphaOp = c.op;
      s.alphaComp[1] = c.comp1, s.alphaRef[1] = c.ref1;
      g.dirty |= kProgram;
      break;
    }
    case ZKOP_ZMODE: {
      const auto c = Load<ZkCmdZMode>(p);
      s.zEnable = c.enable != 0, s.zFunc = c.func, s.zUpdate = c.update != 0;
      g.dirty |= ZK_DIRTY_RASTER;
      break;
    }
    case ZKOP_ZCOMPLOC: s.zBeforeTex = p[0] != 0; break;
    case ZKOP_COLORUPD: s.colorUpdate = p[0] != 0, g.dirty |= ZK_DIRTY_RASTER; break;
    case ZKOP_ALPHAUPD: s.alphaUpdate = p[0] != 0, g.dirty |= ZK_DIRTY_RASTER; break;
    case ZKOP_DITHER: s.dither = p[0] != 0; break;
    case ZKOP_DSTALPHA: {
      const auto c = Load<ZkCmdDstAlpha>(p);
      s.dstAlphaEnable = c.enable != 0, s.dstAlpha = c.alpha;
      g.dirty |= kProgram;
      break;
    }
    case ZKOP_CULL: s.cullMode = p[0], g.dirty |= ZK_DIRTY_RASTER; break;
    case ZKOP_PIXELFMT: s.pixelFmt = p[0]; break;
    case ZKOP_COPYCLEAR: {
      const auto c = Load<ZkCmdCopyClear>(p);
      s.copyClear = c.color, s.copyClearZ = c.z;
      break;
    }
    // Accepted without effect. The case is needed so that the command does not fall to the default
    // branch and get reported as unknown.
    case ZKOP_COPYFILTER: break;
    case ZKOP_DISPSRC: std::memcpy(s.dispSrc, Load<ZkCmdU16x4>(p).v, sizeof(s.dispSrc)); break;
    case ZKOP_DISPDST: std::memcpy(s.dispDst, Load<ZkCmdU16x2>(p).v, sizeof(s.dispDst)); break;
    case ZKOP_DISPYSCALE: s.dispYScale = Load<ZkCmdF32>(p).v; break;
    case ZKOP_GAMMA: s.gamma = p[0]; break;
    case ZKOP_TEXSRC: std::memcpy(s.texSrc, Load<ZkCmdU16x4>(p).v, sizeof(s.texSrc)); break;
    case ZKOP_TEXDST: {
      const auto c = Load<ZkCmdTexDst>(p);
      s.texDst[0] = c.width, s.texDst[1] = c.height, s.texCopyFmt = c.fmt, s.texCopyMip = c.mipmap != 0;
      break;
    }
    // The source, destination and scaling commands above merely record their settings, so a
    // program must send them before the copy they are meant for.
    case ZKOP_COPYDISP: {
      const auto c = Load<ZkCmdCopy>(p);
      ZkCopyDisp(c.dest, c.clear != 0);
      Count(ZK_PERF_COPIES, 1);
      break;
    }
    case ZKOP_COPYTEX: {
      const auto c = Load<ZkCmdCopy>(p);
      ZkCopyTex(c.dest, c.clear != 0);
      Count(ZK_PERF_COPIES, 1);
      break;
    }
    case ZKOP_COPYTEXCLEAR:
      // Clears the rectangle last set by ZKOP_TEXSRC without copying it, yet still counts as a
      // copy in the metrics.
      ZkClearRect(s.texSrc);
      Count(ZK_PERF_COPIES, 1);
      break;
    case ZKOP_DRAWDONE:
      // Counted before the callback runs, so code inside the callback already sees this draw-done
      // as reached. The callback runs right here and holds up the stream until it returns.
      ++g.drawDoneReached;
      if (g_ZkCpu.doneCallback != nullptr) g_ZkCpu.doneCallback();
      break;
    case ZKOP_DRAWSYNC:
      // The token travels in 32 bits but only the low 16 are kept: 0x12345 becomes 0x2345. It is
      // stored first, so lastToken already agrees with the callback's argument.
      g.lastToken = static_cast<u16>(Load<ZkCmdU32>(p).v);
      if (g_ZkCpu.syncCallback != nullptr) g_ZkCpu.syncCallback(g.lastToken);
      break;
    case ZKOP_CALLDL: {
      const auto c = Load<ZkCmdCallList>(p);
      // Runs the whole list before the next command of the outer stream. ZkExecuteOne refuses this
      // opcode inside a list, so the nesting never goes deeper than one level.
      ZkExecuteList(static_cast<const u8*>(c.list), c.size);
      break;
    }
    case ZKOP_METRIC: {
      // Choosing new metrics also restarts both counters, so amounts from the old pair do not leak
      // into the new one.
      const auto c = Load<ZkCmdU8x2>(p);
      s.metric[0] = c.a, s.metric[1] = c.b;
      s.metricCount[0] = s.metricCount[1] = 0;
      break;
    }
    case ZKOP_CLEARMETRIC: s.metricCount[0] = s.metricCount[1] = 0; break;
    default:
      OSReport("ZK: the processor met unknown command 0x%02X (%u bytes); skipped\n", op, size);
      break;
  }
}

}  // namespace

// Executes the record at `data` and returns how many bytes it used, or 0 if it cannot be executed
// from the `avail` bytes given. A normal record is an opcode byte, a 16-bit payload size and the
// payload; a no-op is a single byte, and draws have their own header.
u32 ZkExecuteOne(const u8* data, u32 avail, bool inList) {
  if (avail == 0) return 0;
  const u8 op = data[0];
  if (op == ZKOP_NOP) return 1;
  // Draws must be recognised before the size field is read, because the bytes after their opcode
  // do not hold a payload size. The extra 1 in the result is the opcode byte, which ZkExecuteDraw
  // is not given.
  if (op >= ZKOP_DRAW_FIRST && op <= ZKOP_DRAW_LAST) {
    if (avail < ZK_DRAW_HEADER) return 0;
    const u32 body = ZkExecuteDraw(op, data + 1, avail - 1);
    return body == 0 ? 0 : 1 + body;
  }
  if (op == ZKOP_WRAP || avail < ZK_CMD_HEADER) return 0;
  u16 size;
  std::memcpy(&size, data + 1, 2);
  // Checked before Apply, so an incomplete record changes no state and the caller may offer it
  // again once more bytes are there.
  if (ZK_CMD_HEADER + size > avail) return 0;
  // The forbidden command is skipped, but its full size is still returned, so the list carries on
  // at the next record. Unknown opcodes are stepped over in the same way.
  if (inList && (op == ZKOP_CALLDL || op == ZKOP_DRAWDONE)) {
    OSReport("ZK: a display list may not hold command 0x%02X; skipped\n", op);
  } else {
    Apply(op, data + ZK_CMD_HEADER, size);
  }
  // Counted after Apply, so a command that selects or clears metrics adds its own bytes to the
  // fresh counter. No-ops and draws return earlier and are not counted here.
  Count(ZK_PERF_COMMAND_BYTES, ZK_CMD_HEADER + size);
  return ZK_CMD_HEADER + size;
}

// Runs a complete list from start to end; an empty one does nothing. Because no more bytes will
// follow, a result of 0 from ZkExecuteOne means a broken record here, and without a size there is
// no way to find the next one.
void ZkExecuteList(const u8* data, u32 size) {
  u32 at = 0;
  while (at < size) {
    const u32 used = ZkExecuteOne(data + at, size - at, /*inList=*/true);
    if (used == 0) {
      OSReport("ZK: display list %p holds a broken command (0x%02X) at byte %u of %u; the rest is skipped\n",
               static_cast<const void*>(data), data[at], at, size);
      return;
    }
    at += used;
  }
}

// Puts the state back to its defaults, first by value-initialising everything and then by setting
// what must differ. It touches `s` alone: the dirty bits and texMapDirty in ZkGpu stay as they
// were.
void ZkResetGpuState(ZkGpuState& s) {
  s = ZkGpuState();
  // Ten matrices of three rows each fill rows 0 to 29, and the next line does the same from
  // ZK_TEXMTX0. Until a program loads its own, every one of these ids passes points through
  // unchanged.
  for (int m = 0; m < 10; ++m) SetIdentityRows(&s.mtx[3 * m]);
  for (int m = 0; m < 10; ++m) SetIdentityRows(&s.mtx[ZK_TEXMTX0 + 3 * m]);
  SetIdentityRows(&s.mtx[ZK_IDENTITY]);
  s.mtx[63][0] = s.mtx[63][1] = s.mtx[63][2] = s.mtx[63][3] = 0.0f;
  for (int m = 0; m < 10; ++m) {
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 4; ++k) s.nrm[3 * m + r][k] = r == k ? 1.0f : 0.0f;
  }
  for (int m = 0; m < 20; ++m) SetIdentityRows(&s.post[3 * m]);
  SetIdentityRows(&s.post[ZK_PTIDENTITY - ZK_PTTEXMTX0]);
  // An orthographic projection of the unit cube until the program loads one.
  s.projType = ZK_ORTHOGRAPHIC;
  // The entries follow the order ZKProject reads from p[1] on. Depth is -0.5*z - 0.5, so z = 1
  // gives -1 and z = -1 gives 0, the same depth range the ZKMtx functions produce.
  const float p[6] = {1, 0, 1, 0, -0.5f, -0.5f};
  std::memcpy(s.proj, p, sizeof(p));
  for (u32 f = 0; f < ZK_MAX_VTXFMT; ++f)
    for (u32 a = 0; a < ZK_VA_MAX_ATTR; ++a) s.layout.fmt[f][a] = ZkAttrFmt{1, ZK_F32, 0};
  // Must follow the loop above, which gives all attributes the same float format; the two colours
  // are then replaced with packed RGBA8.
  for (u32 f = 0; f < ZK_MAX_VTXFMT; ++f) {
    s.layout.fmt[f][ZK_VA_CLR0] = ZkAttrFmt{ZK_CLR_RGBA, ZK_RGBA8, 0};
    s.layout.fmt[f][ZK_VA_CLR1] = ZkAttrFmt{ZK_CLR_RGBA, ZK_RGBA8, 0};
  }
  s.numChans = 0;
  for (ZkChanCtrl& c : s.chan) c = ZkChanCtrl{0, ZK_SRC_REG, ZK_SRC_VTX, 0, ZK_DF_NONE, ZK_AF_NONE};
  s.amb[0] = s.amb[1] = ZKColor{0, 0, 0, 255};
  s.mat[0] = s.mat[1] = ZKColor{255, 255, 255, 255};
  s.numTexGens = 1;
  // Each coordinate passes its own texture input through two identity matrices, so coordinate 3
  // simply delivers input 3.
  for (u32 i = 0; i < ZK_MAX_TEXCOORD; ++i)
    s.texGen[i] = ZkTexGen{ZK_TG_MTX2x4, static_cast<u8>(ZK_TG_TEX0 + i), ZK_IDENTITY, 0, ZK_PTIDENTITY};
  s.numTevStages = 1;
  for (u32 i = 0; i < ZK_MAX_TEVSTAGE; ++i) {
    ZkTevStage& t = s.tev[i];
    t = ZkTevStage();
    // Stage i uses coordinate i and map i as long as those exist; later stages get the null ids
    // and no texture.
    t.coord = static_cast<u8>(i < ZK_MAX_TEXCOORD ? i : static_cast<u32>(ZK_TEXCOORD_NULL));
    t.map = static_cast<u8>(i < ZK_MAX_TEXMAP ? i : static_cast<u32>(ZK_TEXMAP_NULL));
    t.chan = ZK_COLOR0A0;
    // Pass the rasterised colour (stage 0) or the previous stage's.
    const u8 cd = i == 0 ? ZK_CC_RASC : ZK_CC_CPREV, ad = i == 0 ? ZK_CA_RASA : ZK_CA_APREV;
    // With the first three inputs zero and the operation set to add, the fourth comes out
    // unchanged. Raising the stage count without further setup therefore keeps the picture the
    // same.
    const u8 cin[4] = {ZK_CC_ZERO, ZK_CC_ZERO, ZK_CC_ZERO, cd};
    const u8 ain[4] = {ZK_CA_ZERO, ZK_CA_ZERO, ZK_CA_ZERO, ad};
    std::memcpy(t.cin, cin, 4);
    std::memcpy(t.ain, ain, 4);
    t.cop = t.aop = ZK_TEV_ADD;
    t.cscale = t.ascale = ZK_CS_SCALE_1;
    t.cclamp = t.aclamp = 1;
    t.cout = t.aout = ZK_TEVPREV;
    t.kcsel = ZK_TEV_KCSEL_8_8;
    t.kasel = ZK_TEV_KASEL_8_8;
  }
  // Each of the four tables starts as the identity: red reads red, green reads green, and so on.
  for (int t = 0; t < 4; ++t)
    for (int ch = 0; ch < 4; ++ch) s.swapTable[t][ch] = static_cast<u8>(ch);
  for (ZKColorS10& r : s.tevReg) r = ZKColorS10{255, 255, 255, 255};
  for (ZKColor& k : s.konst) k = ZKColor{255, 255, 255, 255};
}
