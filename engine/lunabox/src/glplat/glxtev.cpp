// Colour-combiner set-ups.  Each set-up is a row of data: texture coordinates,
// then per stage its texture type (which gives map and coordinate), channel,
// constant selections, the four colour and four alpha inputs, and the
// operations where they differ from the prologue's add / scale 1 / clamp /
// into prev.  Inputs follow the combiner's d + (1 - c) a + c b: a product
// X x Y is (0, X, Y, 0), so the first factor sits in slot b, which is where
// the per-packet alpha replaces the rasterised alpha.
#include "engine/lunabox/src/glplat/glxtev.h"

#include "engine/lunabox/src/glplat/glxzk.h"
#include "sdk/os/os.h"
#include "sdk/zk/zk.h"

// ---- send state --------------------------------------------------------------------------

u8 glx_texconfig = 0;
s32 zk_texattr[GLTT_Num] = {GLX_TEV_NONE, GLX_TEV_NONE, GLX_TEV_NONE, GLX_TEV_NONE, GLX_TEV_NONE, GLX_TEV_NONE};
u32 zk_vtxfmt = 0;
u32 glx_NumIndices = 0;
bool glx_normals = false;
bool glx_allowSpecular = false;
u32 glx_tevscale = 0;

s32 glx_RasterizedAlphaStage = GLX_TEV_NONE;
s32 glx_RasterizedAlphaArg = GLX_TEV_NONE;
s32 glx_GlossMapStage = GLX_TEV_NONE;
s32 glx_GlossMapCoord = GLX_TEV_NONE;

s32 glx_konstlevel[GLX_NUM_KONST] = {GLX_KONST_RELOAD, GLX_KONST_RELOAD, GLX_KONST_RELOAD, GLX_KONST_RELOAD};

namespace {

// ---- the rows' vocabulary --------------------------------------------------------------------

// Stages a set-up runs at most, and those the prologue resets.
constexpr u32 kMaxStages = 6;
constexpr u32 kPrologueStages = 4;
constexpr u32 kPrologueCoords = 4;

// A constant selection the row leaves as it was.
constexpr u8 kKeep = 0xFF;
// The scale of a lighting-ramp result: 2 when the lighting-range flag is set.
constexpr u8 kScaleRamp = 0xFE;
constexpr s8 kNone = static_cast<s8>(GLX_TEV_NONE);

constexpr u8 D = GLTT_Diffuse, De = GLTT_Detail, Sh = GLTT_Shadow, SI = GLTT_SelfIllum, G = GLTT_Gloss,
             B = GLTT_BumpLocal;

constexpr u8 cPrev = ZK_CC_CPREV, cAPrev = ZK_CC_APREV, cC0 = ZK_CC_C0, cTex = ZK_CC_TEXC, cRas = ZK_CC_RASC,
             cK = ZK_CC_KONST, c0 = ZK_CC_ZERO;
constexpr u8 aPrev = ZK_CA_APREV, aA0 = ZK_CA_A0, aTex = ZK_CA_TEXA, aRas = ZK_CA_RASA, aK = ZK_CA_KONST,
             a0 = ZK_CA_ZERO;

constexpr u8 CH0 = ZK_COLOR0A0, CH1 = ZK_COLOR1A1;
constexpr u8 K0 = ZK_TEV_KCSEL_K0, K1 = ZK_TEV_KCSEL_K1, K2 = ZK_TEV_KCSEL_K2, K3 = ZK_TEV_KCSEL_K3;
constexpr u8 K0a = ZK_TEV_KASEL_K0_A, K1a = ZK_TEV_KASEL_K1_A, K2a = ZK_TEV_KASEL_K2_A, K3a = ZK_TEV_KASEL_K3_A;
constexpr u8 Reg0 = ZK_TEVREG0;

struct TevStage {
  s8 type = kNone;        // texture type read (its map and coordinate), kNone = no texture
  s8 coord = kNone;       // a coordinate other than the type's own
  u8 chan = ZK_COLOR_NULL;
  u8 kcsel = kKeep, kasel = kKeep;
  u8 cin[4] = {c0, c0, c0, c0};
  u8 ain[4] = {a0, a0, a0, a0};
  u8 cop = ZK_TEV_ADD, cscale = ZK_CS_SCALE_1, cclamp = 1, cout = ZK_TEVPREV;
  u8 aop = ZK_TEV_ADD, ascale = ZK_CS_SCALE_1, aclamp = 1, aout = ZK_TEVPREV;
};

// Programs with set-ups of their own.
enum eTevProgram : u8 { TP_Any = 0, TP_Unlit2x, TP_Movie, TP_PointlitDirt, TP_Crowd };

struct TevSetup {
  u8 config;
  u8 program;             // eTevProgram; TP_Any rows serve every program of their table
  u8 numCoords;
  s8 rampCoord;           // coordinate generated from channel 0's colour, kNone = none
  u8 numStages;
  s8 rasAlphaStage, rasAlphaArg, glossStage, glossCoord;
  TevStage stage[kMaxStages];
};

// ---- the general table -----------------------------------------------------------------------------

// Stage 0 of most rows: the lit diffuse texture.
constexpr TevStage kLitDiffuse = {.type = D, .chan = CH0, .cin = {c0, cRas, cTex, c0}, .ain = {a0, aRas, aTex, a0}};
// Diffuse and detail blended by K0 (stages 0 and 1 of 0x03 and 0x07).
constexpr TevStage kDiffuseByK0 = {
    .type = D, .chan = CH0, .kcsel = K0, .kasel = K0a, .cin = {c0, cK, cTex, c0}, .ain = {a0, aK, aTex, a0}};
constexpr TevStage kDetailByK0 = {
    .type = De, .kcsel = K0, .kasel = K0a, .cin = {cTex, c0, cK, cPrev}, .ain = {aTex, a0, aK, aPrev}};
// The lighting ramp's texel is the lit colour; its alpha is K x K.
constexpr TevStage kRamp = {.type = B, .chan = CH0, .cin = {cTex, c0, c0, c0}, .ain = {a0, aK, aK, a0}};
constexpr TevStage kRampScaled = {
    .type = B, .chan = CH0, .cin = {cTex, c0, c0, c0}, .ain = {a0, aK, aK, a0}, .cscale = kScaleRamp};
// prev x T, prev + T (colour; alpha passes prev).
constexpr TevStage ModulatePrev(u8 type) {
  return {.type = static_cast<s8>(type), .cin = {c0, cPrev, cTex, c0}, .ain = {a0, a0, a0, aPrev}};
}
constexpr TevStage AddPrev(u8 type) {
  return {.type = static_cast<s8>(type), .cin = {cTex, c0, c0, cPrev}, .ain = {a0, a0, a0, aPrev}};
}
// prev + S x T_G: the specular channel over the gloss texture.
constexpr TevStage kGlossAdd = {.type = G, .chan = CH1, .cin = {c0, cRas, cTex, cPrev}, .ain = {a0, a0, a0, aPrev}};
// S x T_G alone (alpha 0), and C0 + K3 x prev / A0 + K3a x prev after it.
constexpr TevStage kGlossAlone = {.type = G, .chan = CH1, .cin = {c0, cRas, cTex, c0}};
constexpr TevStage kGlossOverC0 = {
    .kcsel = K3, .kasel = K3a, .cin = {c0, cK, cPrev, cC0}, .ain = {a0, aK, aPrev, aA0}};
// prev x T_D into register 0, K x T_D.a into register 0 (0x31, 0x35, 0x39).
constexpr TevStage kRampDiffuseToReg0 = {
    .type = D, .cin = {c0, cPrev, cTex, c0}, .ain = {a0, aK, aTex, a0}, .cout = Reg0, .aout = Reg0};

constexpr TevSetup kGeneral[] = {
    {0x00, TP_Any, 0, kNone, 1, 0, 1, kNone, kNone,
     {{.chan = CH0, .cin = {cRas, c0, c0, c0}, .ain = {a0, aRas, aK, a0}}}},
    {0x01, TP_Unlit2x, 1, kNone, 1, 0, 1, kNone, kNone,
     {{.type = D, .chan = CH0, .cin = {c0, cRas, cTex, c0}, .ain = {a0, aRas, aTex, a0}, .cscale = ZK_CS_SCALE_2,
       .cout = Reg0}}},
    {0x01, TP_Any, 1, kNone, 1, 0, 1, kNone, kNone, {kLitDiffuse}},
    {0x03, TP_Any, 2, kNone, 3, 2, 2, kNone, kNone,
     {kDiffuseByK0, kDetailByK0, {.chan = CH0, .cin = {c0, cPrev, cRas, c0}, .ain = {a0, aPrev, aRas, a0}}}},
    {0x05, TP_Any, 2, kNone, 2, 0, 1, kNone, kNone, {kLitDiffuse, ModulatePrev(Sh)}},
    // The luminance plane is the diffuse texture, the blue- and red-difference
    // planes the detail and shadow textures; both difference planes are read
    // through coordinate 1.  Register 0 holds the formula's offsets.
    {0x07, TP_Movie, 3, kNone, 4, kNone, kNone, kNone, kNone,
     {{.type = De, .kcsel = K0, .kasel = K0a, .cin = {c0, cK, cTex, cC0}, .ain = {a0, aK, aTex, aA0}, .cclamp = 0,
       .aop = ZK_TEV_SUB, .aclamp = 0},
      {.type = Sh, .coord = 1, .kcsel = K1, .kasel = K1a, .cin = {c0, cK, cTex, cPrev}, .ain = {a0, aK, aTex, aPrev},
       .cscale = ZK_CS_SCALE_2, .cclamp = 0, .aop = ZK_TEV_SUB, .aclamp = 0},
      {.type = D, .cin = {cTex, c0, c0, cPrev}, .ain = {aTex, a0, a0, aPrev}},
      {.kcsel = K2, .cin = {cAPrev, cPrev, cK, c0}}}},
    {0x07, TP_Any, 3, kNone, 6, 2, 2, kNone, kNone,
     {kDiffuseByK0, kDetailByK0,
      {.chan = CH0, .cin = {c0, cPrev, cRas, c0}, .ain = {a0, aPrev, aRas, a0}, .cout = Reg0},
      {.type = Sh, .kcsel = K1, .kasel = K1a, .cin = {c0, cK, cTex, c0}, .ain = {a0, a0, a0, aPrev}},
      {.kcsel = K2, .kasel = K2a, .cin = {cK, c0, c0, cPrev}, .ain = {a0, a0, a0, aPrev}},
      {.cin = {c0, cC0, cPrev, c0}, .ain = {a0, a0, a0, aPrev}}}},
    {0x09, TP_Any, 2, kNone, 2, 0, 1, kNone, kNone, {kLitDiffuse, AddPrev(SI)}},
    {0x0D, TP_Any, 3, kNone, 3, 0, 1, kNone, kNone, {kLitDiffuse, ModulatePrev(Sh), AddPrev(SI)}},
    {0x11, TP_Any, 2, kNone, 2, 0, 1, 1, 1, {kLitDiffuse, kGlossAdd}},
    {0x13, TP_Any, 3, kNone, 4, 0, 1, 3, 2,
     {{.type = D, .chan = CH0, .kcsel = K0, .kasel = K0a, .cin = {c0, cK, cTex, c0}, .ain = {a0, aRas, aTex, a0}},
      {.type = De, .kcsel = K0, .kasel = K0a, .cin = {cTex, c0, cK, cPrev}, .ain = {a0, a0, a0, aPrev}},
      {.chan = CH0, .cin = {c0, cPrev, cRas, c0}, .ain = {a0, a0, a0, aPrev}},
      kGlossAdd}},
    {0x15, TP_Any, 3, kNone, 3, 0, 1, 2, 2, {kLitDiffuse, ModulatePrev(Sh), kGlossAdd}},
    {0x19, TP_Any, 3, kNone, 3, 0, 1, 2, 2, {kLitDiffuse, AddPrev(SI), kGlossAdd}},
    {0x21, TP_Any, 2, 1, 2, 1, 1, kNone, kNone,
     {kRamp, {.type = D, .cin = {c0, cPrev, cTex, c0}, .ain = {a0, aK, aTex, a0}, .cscale = kScaleRamp}}},
    {0x23, TP_PointlitDirt, 3, 2, 4, kNone, kNone, kNone, kNone,
     {{.type = B, .chan = CH0, .cin = {cTex, c0, c0, c0}, .cout = Reg0},
      {.type = De, .kcsel = K0, .kasel = K0a, .cin = {cK, c0, c0, cTex}, .ain = {a0, aK, aTex, a0}},
      {.type = D, .kcsel = K0, .kasel = K0a, .cin = {c0, cTex, cPrev, c0}, .ain = {aTex, a0, aK, aPrev}},
      {.cin = {c0, cPrev, cC0, c0}, .ain = {a0, a0, a0, aPrev}, .cscale = kScaleRamp}}},
    {0x23, TP_Any, 3, 2, 4, kNone, kNone, kNone, kNone,
     {{.type = B, .chan = CH0, .cin = {cTex, c0, c0, c0}, .cscale = kScaleRamp, .cout = Reg0},
      {.type = D, .kcsel = K0, .kasel = K0a, .cin = {c0, cK, cTex, c0}, .ain = {a0, aK, aTex, a0}},
      kDetailByK0,
      {.cin = {c0, cPrev, cC0, c0}, .ain = {a0, a0, a0, aPrev}}}},
    {0x25, TP_Any, 3, 2, 3, 1, 1, kNone, kNone,
     {kRamp, {.type = D, .cin = {c0, cPrev, cTex, c0}, .ain = {a0, aK, aTex, a0}},
      {.type = Sh, .cin = {c0, cPrev, cTex, c0}, .ain = {a0, a0, a0, aPrev}, .cscale = kScaleRamp}}},
    {0x29, TP_Any, 3, 2, 3, 1, 1, kNone, kNone,
     {kRamp, {.type = D, .cin = {c0, cPrev, cTex, c0}, .ain = {a0, aK, aTex, a0}, .cscale = kScaleRamp},
      {.type = SI, .cin = {cTex, c0, c0, cPrev}, .ain = {a0, aK, aK, aPrev}}}},
    {0x31, TP_Any, 3, 2, 4, 1, 1, 2, 1, {kRampScaled, kRampDiffuseToReg0, kGlossAlone, kGlossOverC0}},
    {0x35, TP_Any, 4, 3, 5, kNone, kNone, 3, 2,
     {kRampScaled, kRampDiffuseToReg0,
      {.type = Sh, .cin = {c0, cC0, cTex, c0}, .ain = {a0, aK, aK, a0}, .cout = Reg0},
      kGlossAlone, kGlossOverC0}},
    {0x39, TP_Any, 4, 3, 5, kNone, kNone, 2, 2,
     {kRampScaled, kRampDiffuseToReg0, kGlossAlone, {.type = SI, .cin = {c0, cPrev, cTex, c0}}, kGlossOverC0}},
};

// ---- the crowd table ---------------------------------------------------------------------------------
// The diffuse coordinate goes through texture matrix 8, the crowd's scroll.

constexpr TevSetup kCrowd[] = {
    {0x01, TP_Any, 1, kNone, 1, 0, 1, kNone, kNone, {kLitDiffuse}},
    {0x21, TP_Any, 2, 1, 2, 1, 1, kNone, kNone,
     {kRamp, {.type = D, .cin = {c0, cPrev, cTex, c0}, .ain = {a0, aK, aTex, a0}, .cscale = kScaleRamp}}},
};

// The movie's register 0: the formula's constant terms, signed.
constexpr ZKColorS10 kMovieRegister0 = {-90, 0, -114, 135};
// The movie's constant colours K0 to K2.
constexpr ZKColor kMovieKonst[3] = {{0, 0, 226, 88}, {179, 0, 0, 182}, {255, 0, 255, 128}};

// ---- programs ------------------------------------------------------------------------------------------

struct ProgramHandles {
  u32 crowd, crowdLit, unlit2x, movie, pointlitDirt;
};

const ProgramHandles& Programs() {
  static const ProgramHandles handles = {glGetProgram(GLX_PROGRAM_CROWD), glGetProgram(GLX_PROGRAM_CROWD_LIT),
                                         glGetProgram(GLX_PROGRAM_UNLIT_2X), glGetProgram(GLX_PROGRAM_MOVIE),
                                         glGetProgram(GLX_PROGRAM_POINTLIT_DIRT)};
  return handles;
}

eTevProgram ProgramOf(u32 program) {
  const ProgramHandles& p = Programs();
  if (program == p.crowd || program == p.crowdLit) return TP_Crowd;
  if (program == p.unlit2x) return TP_Unlit2x;
  if (program == p.movie) return TP_Movie;
  if (program == p.pointlitDirt) return TP_PointlitDirt;
  return TP_Any;
}

// The row for a configuration: a row of the program's own first, then the
// table's common one; null when the table has none.
template <std::size_t N>
const TevSetup* FindSetup(const TevSetup (&table)[N], u8 config, eTevProgram program) {
  const TevSetup* common = nullptr;
  for (const TevSetup& row : table) {
    if (row.config != config) continue;
    if (row.program == program) return &row;
    if (row.program == TP_Any && common == nullptr) common = &row;
  }
  return common;
}

ZKTevScale ScaleOf(u8 scale) {
  if (scale == kScaleRamp) return glx_tevscale != 0 ? ZK_CS_SCALE_2 : ZK_CS_SCALE_1;
  return static_cast<ZKTevScale>(scale);
}

bool IsPrologueOp(u8 op, u8 scale, u8 clamp, u8 out) {
  return op == ZK_TEV_ADD && scale == ZK_CS_SCALE_1 && clamp != 0 && out == ZK_TEVPREV;
}

void ApplySetup(const TevSetup& row, u8 config, bool crowd) {
  // Each present type's map and coordinate: its rank among the present types.
  s8 slot[GLTT_Num];
  s8 next = 0;
  for (u32 t = 0; t < GLTT_Num; ++t) slot[t] = (config >> t) & 1u ? next++ : kNone;

  zkSetNumTexGens(row.numCoords);
  if (crowd && slot[D] != kNone)
    zkSetTexCoordGen(static_cast<ZKTexCoordID>(slot[D]), ZK_TG_MTX2x4, static_cast<ZKTexGenSrc>(ZK_TG_TEX0 + slot[D]),
                     ZK_TEXMTX0 + 3 * GLX_CROWD_TEXMTX);
  if (row.rampCoord != kNone)
    zkSetTexCoordGen(static_cast<ZKTexCoordID>(row.rampCoord), ZK_TG_SRTG, ZK_TG_COLOR0, ZK_IDENTITY);

  zkSetNumTevStages(row.numStages);
  for (u32 i = 0; i < row.numStages; ++i) {
    const TevStage& st = row.stage[i];
    const ZKTevStageID id = static_cast<ZKTevStageID>(i);
    ZKTexMapID map = ZK_TEXMAP_NULL;
    ZKTexCoordID coord = ZK_TEXCOORD_NULL;
    if (st.type != kNone && slot[st.type] != kNone) {
      map = static_cast<ZKTexMapID>(slot[st.type]);
      coord = static_cast<ZKTexCoordID>(st.coord != kNone ? st.coord : slot[st.type]);
    }
    ZKSetTevOrder(id, coord, map, static_cast<ZKChannelID>(st.chan));
    if (st.kcsel != kKeep) ZKSetTevKColorSel(id, static_cast<ZKTevKColorSel>(st.kcsel));
    if (st.kasel != kKeep) ZKSetTevKAlphaSel(id, static_cast<ZKTevKAlphaSel>(st.kasel));
    ZKSetTevColorIn(id, static_cast<ZKTevColorArg>(st.cin[0]), static_cast<ZKTevColorArg>(st.cin[1]),
                    static_cast<ZKTevColorArg>(st.cin[2]), static_cast<ZKTevColorArg>(st.cin[3]));
    zkSetTevAlphaIn(id, static_cast<ZKTevAlphaArg>(st.ain[0]), static_cast<ZKTevAlphaArg>(st.ain[1]),
                    static_cast<ZKTevAlphaArg>(st.ain[2]), static_cast<ZKTevAlphaArg>(st.ain[3]));
    // The prologue has set stages 0 to 3; later stages get the row's own.
    const ZKTevScale cscale = ScaleOf(st.cscale), ascale = ScaleOf(st.ascale);
    if (i >= kPrologueStages || !IsPrologueOp(st.cop, cscale, st.cclamp, st.cout))
      zkSetTevColourOp(id, static_cast<ZKTevOp>(st.cop), ZK_TB_ZERO, cscale, st.cclamp != 0,
                       static_cast<ZKTevRegID>(st.cout));
    if (i >= kPrologueStages || !IsPrologueOp(st.aop, ascale, st.aclamp, st.aout))
      zkSetTevAlphaOp(id, static_cast<ZKTevOp>(st.aop), ZK_TB_ZERO, ascale, st.aclamp != 0,
                      static_cast<ZKTevRegID>(st.aout));
  }
  if (row.program == TP_Movie) ZKSetTevColorS10(ZK_TEVREG0, kMovieRegister0);

  glx_RasterizedAlphaStage = row.rasAlphaStage;
  glx_RasterizedAlphaArg = row.rasAlphaArg;
  glx_GlossMapStage = row.glossStage;
  glx_GlossMapCoord = row.glossCoord;
}

void LoadKonst(u32 index, float value) {
  const u8 c = static_cast<u8>(value * 255.5f);
  ZKSetTevKColor(static_cast<ZKTevKColorID>(index), ZKColor{c, c, c, c});
}

}  // namespace

// ---- set-ups ---------------------------------------------------------------------------------

u32 glx_SwitchTexConfig(const glModelPacket* packet) {
  u32 change = GLX_CHANGE_STREAMS;
  if (packet == nullptr) {
    OSReport("glx_SwitchTexConfig: refused without a packet; the combiner keeps its set-up\n");
    return change;
  }
  const u8 config = packet->state.texconfig;
  glx_texconfig = config;
  glx_allowSpecular = (config & GLX_TEXCFG_GLOSS) != 0;
  if (glx_allowSpecular && !glx_normals) {
    glx_normals = true;
    change |= GLX_CHANGE_MATRIX;
  }

  u32 attribute = 0;
  for (u32 t = 0; t < GLTT_Num; ++t)
    zk_texattr[t] = (config >> t) & 1u ? static_cast<s32>(ZK_VA_TEX0 + attribute++) : GLX_TEV_NONE;
  zk_vtxfmt = ZK_VTXFMT0;
  glx_NumIndices = 0;

  for (u32 i = 0; i < kPrologueStages; ++i) {
    const ZKTevStageID id = static_cast<ZKTevStageID>(i);
    zkSetTevColourOp(id, ZK_TEV_ADD, ZK_TB_ZERO, ZK_CS_SCALE_1, true, ZK_TEVPREV);
    zkSetTevAlphaOp(id, ZK_TEV_ADD, ZK_TB_ZERO, ZK_CS_SCALE_1, true, ZK_TEVPREV);
  }
  for (u32 i = 0; i < kPrologueCoords; ++i)
    zkSetTexCoordGen(static_cast<ZKTexCoordID>(i), ZK_TG_MTX2x4, static_cast<ZKTexGenSrc>(ZK_TG_TEX0 + i), ZK_IDENTITY);
  glx_RasterizedAlphaStage = glx_RasterizedAlphaArg = GLX_TEV_NONE;
  glx_GlossMapStage = glx_GlossMapCoord = GLX_TEV_NONE;

  const eTevProgram program = ProgramOf(packet->state.program);
  const bool crowd = program == TP_Crowd;
  const TevSetup* row = crowd ? FindSetup(kCrowd, config, TP_Any) : FindSetup(kGeneral, config, program);
  if (row != nullptr) ApplySetup(*row, config, crowd);
  return change;
}

void glx_SetKonstColours(const glModelPacket* packet) {
  if (packet == nullptr) {
    OSReport("glx_SetKonstColours: refused without a packet; the constants keep their values\n");
    return;
  }
  if (packet->state.program == Programs().movie) {
    for (u32 k = 0; k < 3; ++k) ZKSetTevKColor(static_cast<ZKTevKColorID>(k), kMovieKonst[k]);
    glx_ResetKonstColours();
    return;
  }
  const u64 word = packet->state.texturestate;
  const s32 levels[GLX_NUM_KONST] = {
      static_cast<s32>(glGetTextureState(word, GLTS_DiffuseLevel)),
      static_cast<s32>(glGetTextureState(word, GLTS_ShadowLevel)),
      static_cast<s32>(glGetTextureState(word, GLTS_ShadowLevel)),
      static_cast<s32>(glGetTextureState(word, GLTS_GlossLevel)),
  };
  for (u32 k = 0; k < GLX_NUM_KONST; ++k) {
    if (levels[k] == glx_konstlevel[k]) continue;
    glx_konstlevel[k] = levels[k];
    const float value = static_cast<float>(levels[k]) / static_cast<float>(GLX_LEVEL_MAX);
    // K2 is the shadow strength's complement.
    LoadKonst(k, k == 2 ? 1.0f - value : value);
  }
}

void glx_ResetKonstColours() {
  for (s32& level : glx_konstlevel) level = GLX_KONST_RELOAD;
}

u8 glx_KonstComponent(u32 level) {
  if (level > GLX_LEVEL_MAX) level = GLX_LEVEL_MAX;
  return static_cast<u8>(static_cast<float>(level) / static_cast<float>(GLX_LEVEL_MAX) * 255.5f);
}
