// sdk/zk: the shaders that stand in for the processor's transform, lighting,
// texture-coordinate generation and colour combiner.  One program is
// generated per distinct set-up (the key below) and cached; everything that
// varies per draw without changing the program's shape (matrices, lights,
// colours, references) lives in one uniform block shared by all programs.
#include <cmath>
#include <cstdio>

#include "sdk/os/os.h"
#include "sdk/zk/zk_gl.h"
#include "sdk/zk/zk_internal.h"

// Turns the combined processor state in g_ZkGpu.s into GL programs and the uniform data they read.
// ZkUseProgramForState reduces the state to a key and looks it up; on a miss it writes vertex and
// fragment source as text, builds the pair with ZkBuildProgram and stores the handle.
// ZkUploadUniforms separately copies the per-draw values into the shared buffer, which both stages
// read through the same block text. The map, the buffer and the handle of the bound program live
// in s_Sh, so ZkShaderStartup must run first, with a GL context current, and ZkShaderShutdown
// releases them.
GLuint ZkBuildProgram(const char* vertexSource, const char* fragmentSource, const char* what);

namespace {

// ---- the program key -----------------------------------------------------------------------

struct ZkShaderKey {
  // Hashing and comparison read this struct as raw bytes, so a field added here must be set in
  // MakeKey and must change the generated source; a value that only feeds a uniform would multiply
  // programs for nothing.
  u8 numTexGens, numChans, numTevStages, fogType;
  u8 alphaComp[2], alphaOp, dstAlpha;
  // Bit i of the mask is set when coordinate i takes its matrix index from the vertex instead of
  // from texGen[i].mtx. The explicit pad brings the byte fields to 12.
  u8 texMtxIdxMask, pad[3];
  ZkTexGen texGen[ZK_MAX_TEXCOORD];
  // Entries 0 and 1 control the colour of channels 0 and 1, entries 2 and 3 their alpha, hence the
  // c + 2 * part index in EmitChannel.
  ZkChanCtrl chan[4];
  ZkTevStage tev[ZK_MAX_TEVSTAGE];
  u8 swap[4][4];
};

struct ZkKeyHash {
  std::size_t operator()(const ZkShaderKey& k) const { return static_cast<std::size_t>(ZkHashBytes(&k, sizeof(k))); }
};
// Byte equality agrees with the byte hash above: equal keys always hash alike, as the map
// requires.
struct ZkKeyEqual {
  bool operator()(const ZkShaderKey& a, const ZkShaderKey& b) const { return std::memcmp(&a, &b, sizeof(a)) == 0; }
};

typedef std::unordered_map<ZkShaderKey, GLuint, ZkKeyHash, ZkKeyEqual,
                           ZkHostAllocator<std::pair<const ZkShaderKey, GLuint>>>
    ZkProgramMap;

// ---- the uniform block -------------------------------------------------------------------------

struct ZkUniforms {
  // Each row is a vec4, so std140 adds no padding and the struct can be copied to the buffer as it
  // is: 226 rows of 16 bytes, 3616 in all. Order and array sizes must match kUniformBlock exactly;
  // a lone float or vec3 would shift what follows.
  float mtx[64][4];
  float nrm[32][4];
  float post[64][4];
  float proj[4][4];
  float lightColor[8][4], lightPos[8][4], lightDir[8][4], lightA[8][4], lightK[8][4];
  float chanAmb[2][4], chanMat[2][4];
  float tevReg[4][4], konst[4][4];
  float alphaRef[4], fog[4], fogColor[4], misc[4];
  float indMtx[6][4];
};

// Pasted into both shader stages, whose declarations of a shared block must agree for the program
// to link. ZkUseProgramForState looks the block up by the name ZkState.
const char* const kUniformBlock = R"(layout(std140) uniform ZkState {
  vec4 u_Mtx[64]; vec4 u_Nrm[32]; vec4 u_Post[64]; vec4 u_Proj[4];
  vec4 u_LightColor[8]; vec4 u_LightPos[8]; vec4 u_LightDir[8]; vec4 u_LightA[8]; vec4 u_LightK[8];
  vec4 u_ChanAmb[2]; vec4 u_ChanMat[2]; vec4 u_TevReg[4]; vec4 u_Konst[4];
  vec4 u_AlphaRef; vec4 u_Fog; vec4 u_FogColor; vec4 u_Misc; vec4 u_IndMtx[6];
};
)";

struct ZkShaderState {
  ZkProgramMap* programs = nullptr;
  GLuint ubo = 0;
  // The program this code last bound, or 0 when none is usable or the binding is no longer known.
  // It lets ZkUseProgramForState skip redundant binds.
  GLuint current = 0;
  ZkUniforms uniforms;
};

ZkShaderState s_Sh;

// Copies just the active generators, channels and stages, so stale settings in unused slots do not
// lead to a second program with identical source.
ZkShaderKey MakeKey(const ZkGpuState& s) {
  ZkShaderKey k;
  // Clears unused slots and padding too; otherwise leftover stack bytes would enter the hash and
  // equal states would miss the cache.
  std::memset(&k, 0, sizeof(k));
  k.numTexGens = s.numTexGens;
  k.numChans = s.numChans;
  k.numTevStages = s.numTevStages;
  k.fogType = s.fogType;
  k.alphaComp[0] = s.alphaComp[0];
  k.alphaComp[1] = s.alphaComp[1];
  k.alphaOp = s.alphaOp;
  k.dstAlpha = s.dstAlphaEnable;
  for (u32 i = 0; i < s.numTexGens; ++i) {
    k.texGen[i] = s.texGen[i];
    if (s.layout.desc[ZK_VA_TEX0MTXIDX + i] != ZK_NONE) k.texMtxIdxMask |= static_cast<u8>(1u << i);
  }
  if (s.numChans >= 1) k.chan[0] = s.chan[0], k.chan[2] = s.chan[2];
  if (s.numChans >= 2) k.chan[1] = s.chan[1], k.chan[3] = s.chan[3];
  for (u32 i = 0; i < s.numTevStages; ++i) k.tev[i] = s.tev[i];
  std::memcpy(k.swap, s.swapTable, sizeof(k.swap));
  return k;
}

// ---- vertex shader -------------------------------------------------------------------------------

void EmitChannel(ZkText& t, const ZkShaderKey& k, int c) {
  const char* vtx = c == 0 ? "a_Clr0" : "a_Clr1";
  // Declared before the early return because main always copies both c0 and c1 to the outputs; a
  // disabled channel is therefore zero.
  t.Printf("  vec4 c%d = vec4(0.0);\n", c);
  if (c >= k.numChans) return;
  for (int part = 0; part < 2; ++part) {
    const ZkChanCtrl& ch = k.chan[c + 2 * part];
    const char* sw = part == 0 ? "rgb" : "a";
    const char* type = part == 0 ? "vec3" : "float";
    t.Printf("  {\n    %s mat = %s.%s;\n", type, ch.matSrc == ZK_SRC_VTX ? vtx : (c == 0 ? "u_ChanMat[0]" : "u_ChanMat[1]"),
             sw);
    if (ch.enable) {
      // The sum starts at the ambient term, so an enabled channel with an empty light mask still
      // gives material times ambient.
      t.Printf("    %s sum = %s.%s;\n", type, ch.ambSrc == ZK_SRC_VTX ? vtx : (c == 0 ? "u_ChanAmb[0]" : "u_ChanAmb[1]"),
               sw);
      for (int i = 0; i < 8; ++i) {
        if ((ch.lightMask & (1u << i)) == 0) continue;
        // The max keeps the division finite when the vertex sits exactly on the light. l then
        // points from the vertex towards the light, in eye space.
        t.Printf("    { vec3 l = u_LightPos[%d].xyz - eye; float dist = length(l); l /= max(dist, 1e-20);\n", i);
        t.Append("      float ndl = dot(n, l);\n");
        const char* diffuse = ch.diffFn == ZK_DF_SIGN ? "ndl" : (ch.diffFn == ZK_DF_CLAMP ? "max(ndl, 0.0)" : "1.0");
        switch (ch.attnFn) {
          case ZK_AF_SPOT:
            // -l runs from the light to the vertex, so cs is the cosine of the angle off the
            // light's axis. A quadratic in cs is then divided by a quadratic in distance.
            t.Printf("      float cs = max(dot(-l, u_LightDir[%d].xyz), 0.0);\n", i);
            t.Printf("      float attn = max(u_LightA[%d].x + u_LightA[%d].y * cs + u_LightA[%d].z * cs * cs, 0.0) /\n"
                     "                   (u_LightK[%d].x + u_LightK[%d].y * dist + u_LightK[%d].z * dist * dist);\n",
                     i, i, i, i, i, i);
            break;
          case ZK_AF_SPEC:
            // Here the light's direction is compared with the normal, and both quadratics use that
            // cosine; distance plays no part. A surface facing away from the light gets cs = 0.
            t.Printf("      float cs = ndl > 0.0 ? max(dot(n, u_LightDir[%d].xyz), 0.0) : 0.0;\n", i);
            t.Printf("      float attn = max(u_LightA[%d].x + u_LightA[%d].y * cs + u_LightA[%d].z * cs * cs, 0.0) /\n"
                     "                   (u_LightK[%d].x + u_LightK[%d].y * cs + u_LightK[%d].z * cs * cs);\n",
                     i, i, i, i, i, i);
            break;
          default:
            t.Append("      float attn = 1.0;\n");
            break;
        }
        t.Printf("      sum += u_LightColor[%d].%s * (%s) * attn; }\n", i, sw, diffuse);
      }
      // The light sum is clamped before the material multiplies it, so lights can never push the
      // result above the material value.
      t.Printf("    c%d.%s = mat * clamp(sum, 0.0, 1.0);\n", c, sw);
    } else {
      t.Printf("    c%d.%s = mat;\n", c, sw);
    }
    t.Append("  }\n");
  }
}

// Writes one coordinate generator: pick a source vector, transform it, optionally normalise,
// optionally apply a post matrix, then store to v_Tex[i]. It relies on c0, c1 and the default
// v_Tex values already being in place in main.
void EmitTexGen(ZkText& t, const ZkShaderKey& k, u32 i) {
  const ZkTexGen& g = k.texGen[i];
  t.Append("  {\n");
  if (g.src >= ZK_TG_TEX0 && g.src <= ZK_TG_TEX7) {
    t.Printf("    vec4 src = vec4(a_Tex%u, 1.0, 1.0);\n", g.src - ZK_TG_TEX0);
  } else if (g.src == ZK_TG_POS) {
    t.Append("    vec4 src = vec4(a_Pos, 1.0);\n");
  } else if (g.src == ZK_TG_NRM || g.src == ZK_TG_BINRM || g.src == ZK_TG_TANGENT) {
    if (g.src != ZK_TG_NRM)
      ZkReportOnce("texgen binormal", "ZK: binormals and tangents are not kept; texture coordinates use the normal\n");
    t.Append("    vec4 src = vec4(a_Nrm, 1.0);\n");
  } else if (g.src >= ZK_TG_TEXCOORD0 && g.src <= ZK_TG_TEXCOORD6) {
    // Reads back a coordinate generated earlier in the same shader. Generators run in index order,
    // so a source not yet written still holds the default (0, 0, 1).
    t.Printf("    vec4 src = vec4(v_Tex[%u], 1.0);\n", g.src - ZK_TG_TEXCOORD0);
  } else {
    t.Printf("    vec4 src = vec4(c%d.rgb, 1.0);\n", g.src == ZK_TG_COLOR1 ? 1 : 0);
  }
  // The index arrives as a float attribute, four to a vec4, and adding 0.5 rounds it. Coordinate
  // 5, for example, reads a_TexMtxB[1]. Either way m is a row number in u_Mtx, not a matrix
  // number.
  if ((k.texMtxIdxMask >> i) & 1u)
    t.Printf("    int m = int(a_TexMtx%c[%u] + 0.5);\n", i < 4 ? 'A' : 'B', i & 3u);
  else
    t.Printf("    int m = %u;\n", g.mtx);
  switch (g.func) {
    case ZK_TG_MTX3x4:
      t.Append("    vec3 st = vec3(dot(u_Mtx[m], src), dot(u_Mtx[m + 1], src), dot(u_Mtx[m + 2], src));\n");
      break;
    case ZK_TG_MTX2x4:
      // A third component of 1 makes the divide in EmitStage a no-op, unless normalisation or a
      // post matrix changes it.
      t.Append("    vec3 st = vec3(dot(u_Mtx[m], src), dot(u_Mtx[m + 1], src), 1.0);\n");
      break;
    case ZK_TG_SRTG:
      t.Append("    vec3 st = vec3(c0.r, c0.g, 1.0);\n");
      break;
    default:
      ZkReportOnce("texgen bump", "ZK: emboss (bump) texture coordinates are drawn as their source coordinate\n");
      t.Append("    vec3 st = src.xyz;\n");
      break;
  }
  if (g.normalize) t.Append("    st = normalize(st);\n");
  // Meaningful only when the post matrix is not the identity, which is the one case where it is
  // used.
  const u32 post = g.postMtx - ZK_PTTEXMTX0;
  if (g.postMtx != ZK_PTIDENTITY)
    t.Printf("    vec4 s4 = vec4(st, 1.0);\n    st = vec3(dot(u_Post[%u], s4), dot(u_Post[%u], s4), dot(u_Post[%u], s4));\n",
             post, post + 1, post + 2);
  t.Printf("    v_Tex[%u] = st;\n  }\n", i);
}

// Assembles the vertex source. Channels come before the generators because a generator may take c0
// or c1 as its source. The y mirror at the end also reverses the winding of triangles on screen.
void BuildVertexShader(ZkText& t, const ZkShaderKey& k) {
  t.Append("#version 330 core\n");
  t.Append(kUniformBlock);
  t.Append("in vec3 a_Pos; in vec3 a_Nrm; in vec4 a_Clr0; in vec4 a_Clr1;\n");
  for (int i = 0; i < 8; ++i) t.Printf("in vec2 a_Tex%d;\n", i);
  t.Append("in float a_PnMtx; in vec4 a_TexMtxA; in vec4 a_TexMtxB;\n");
  t.Append("out vec4 v_Color0; out vec4 v_Color1; out vec3 v_Tex[8]; out float v_EyeZ;\n");
  t.Append("void main() {\n");
  // pm is the first of three consecutive rows: a value of 3 selects rows 3, 4 and 5 of both u_Mtx
  // and u_Nrm.
  t.Append("  int pm = int(a_PnMtx + 0.5);\n");
  t.Append("  vec4 p = vec4(a_Pos, 1.0);\n");
  t.Append("  vec3 eye = vec3(dot(u_Mtx[pm], p), dot(u_Mtx[pm + 1], p), dot(u_Mtx[pm + 2], p));\n");
  t.Append("  vec3 n = vec3(dot(u_Nrm[pm].xyz, a_Nrm), dot(u_Nrm[pm + 1].xyz, a_Nrm), dot(u_Nrm[pm + 2].xyz, a_Nrm));\n");
  t.Append("  vec4 e4 = vec4(eye, 1.0);\n");
  t.Append("  vec4 clip = vec4(dot(u_Proj[0], e4), dot(u_Proj[1], e4), dot(u_Proj[2], e4), dot(u_Proj[3], e4));\n");
  EmitChannel(t, k, 0);
  EmitChannel(t, k, 1);
  t.Append("  v_Color0 = c0; v_Color1 = c1;\n");
  // Gives coordinates without a generator a defined value, so a stage that names one samples at
  // (0, 0) with a divisor of 1.
  t.Append("  for (int i = 0; i < 8; ++i) v_Tex[i] = vec3(0.0, 0.0, 1.0);\n");
  for (u32 i = 0; i < k.numTexGens; ++i) EmitTexGen(t, k, i);
  // The eye looks down negative z, so the negation makes distance in front of it positive for the
  // fog.
  t.Append("  v_EyeZ = -eye.z;\n");
  // Clip depth runs from -w (near) to 0 (far); GL's from -w to w.  Rows of the
  // frame buffer run top-down, so y is mirrored.
  t.Append("  gl_Position = vec4(clip.x, -clip.y, 2.0 * clip.z + clip.w, clip.w);\n");
  t.Append("}\n");
}

// ---- fragment shader (the colour combiner) ---------------------------------------------------------

const char* ColorArg(u8 arg) {
  static const char* const kArgs[16] = {"prev.rgb", "vec3(prev.a)", "r0.rgb",   "vec3(r0.a)",
                                        "r1.rgb",   "vec3(r1.a)",   "r2.rgb",   "vec3(r2.a)",
                                        "tex.rgb",  "vec3(tex.a)",  "ras.rgb",  "vec3(ras.a)",
                                        "vec3(1.0)", "vec3(0.5)",   "kc",       "vec3(0.0)"};
  return kArgs[arg & 15];
}

const char* AlphaArg(u8 arg) {
  static const char* const kArgs[8] = {"prev.a", "r0.a", "r1.a", "r2.a", "tex.a", "ras.a", "ka", "0.0"};
  return kArgs[arg & 7];
}

// Same order as u_TevReg, from which the fragment main initialises these four locals.
const char* RegName(u8 reg) {
  static const char* const kRegs[4] = {"prev", "r0", "r1", "r2"};
  return kRegs[reg & 3];
}

// Turns a swap table row into swizzle letters: {0, 0, 0, 3} becomes "rrra". The output needs five
// bytes for the terminator.
void SwizzleOf(const u8 table[4], char out[5]) {
  static const char kChannels[] = "rgba";
  for (int i = 0; i < 4; ++i) out[i] = kChannels[table[i] & 3];
  out[4] = '\0';
}

const char* ScaleOf(u8 scale) {
  static const char* const kScales[4] = {"1.0", "2.0", "4.0", "0.5"};
  return kScales[scale & 3];
}

const char* BiasOf(u8 bias) {
  static const char* const kBiases[3] = {"0.0", "0.5", "-0.5"};
  return kBiases[bias < 3 ? bias : 0];
}

// Declares kc and ka, the constants that ColorArg and AlphaArg may name. Selectors below 8 are
// fixed eighths, so 0 gives 1.0 and 6 gives 0.25. From 16 up, the low two bits pick the register
// and the next two the component: 22 - 16 = 6 gives u_Konst[2].g.
void EmitKonst(ZkText& t, const ZkTevStage& st) {
  const u8 c = st.kcsel, a = st.kasel;
  if (c < 8)
    t.Printf("    vec3 kc = vec3(%f);\n", static_cast<double>(8 - c) / 8.0);
  else if (c >= 12 && c < 16)
    t.Printf("    vec3 kc = u_Konst[%u].rgb;\n", c - 12u);
  else
    t.Printf("    vec3 kc = vec3(u_Konst[%u].%c);\n", (c - 16u) & 3u, "rgba"[(c - 16u) >> 2]);
  if (a < 8)
    t.Printf("    float ka = %f;\n", static_cast<double>(8 - a) / 8.0);
  else
    t.Printf("    float ka = u_Konst[%u].%c;\n", (a - 16u) & 3u, "rgba"[((a - 16u) >> 2) & 3u]);
}

// Declares the outcome of a compare operation: a bool named hit, or for per-channel colour a vec3
// named hits holding 0 or 1. The code that uses it in EmitStage must choose the same name for the
// same op.
void EmitCompare(ZkText& t, u8 op, bool alpha) {
  // The compare operations read 8-bit values.
  const bool eq = (op - ZK_TEV_COMP_R8_GT) & 1;
  // Operations alternate between greater and equal starting at ZK_TEV_COMP_R8_GT, so an odd offset
  // means equal.
  const char* rel = eq ? "==" : ">";
  switch (op) {
    case ZK_TEV_COMP_R8_GT:
    case ZK_TEV_COMP_R8_EQ:
      t.Printf("    bool hit = Q(ca.r) %s Q(cb.r);\n", rel);
      break;
    case ZK_TEV_COMP_GR16_GT:
    case ZK_TEV_COMP_GR16_EQ:
      t.Printf("    bool hit = Q(ca.g) * 256.0 + Q(ca.r) %s Q(cb.g) * 256.0 + Q(cb.r);\n", rel);
      break;
    case ZK_TEV_COMP_BGR24_GT:
    case ZK_TEV_COMP_BGR24_EQ:
      // The three bytes combine to at most 16777215, which a 32-bit float still holds exactly, so
      // neighbouring values stay distinct.
      t.Printf("    bool hit = Q(ca.b) * 65536.0 + Q(ca.g) * 256.0 + Q(ca.r) %s Q(cb.b) * 65536.0 + Q(cb.g) * 256.0 + Q(cb.r);\n",
               rel);
      break;
    default:   // per channel
      if (alpha)
        t.Printf("    bool hit = Q(aa) %s Q(ab);\n", rel);
      else
        t.Printf("    vec3 hits = vec3(%s(floor(ca * 255.0 + 0.5), floor(cb * 255.0 + 0.5)));\n",
                 eq ? "equal" : "greaterThan");
      break;
  }
}

// Writes one combiner stage in its own braces, so names such as tex and kc can repeat in the next
// stage. Only the registers prev, r0, r1 and r2 carry results onwards.
void EmitStage(ZkText& t, const ZkShaderKey& k, u32 i) {
  const ZkTevStage& st = k.tev[i];
  t.Printf("  { // stage %u\n", i);
  if (st.map != ZK_TEXMAP_NULL && st.map < ZK_MAX_TEXMAP && st.coord != ZK_TEXCOORD_NULL && st.coord < ZK_MAX_TEXCOORD) {
    t.Printf("    vec3 tc = v_Tex[%u];\n", st.coord);
    // Projects the coordinate by its third component; a zero there is replaced by 1 to avoid
    // dividing by zero.
    t.Printf("    vec4 tex = texture(u_Map[%u], tc.xy / (tc.z == 0.0 ? 1.0 : tc.z));\n", st.map);
  } else {
    t.Append("    vec4 tex = vec4(0.0);\n");
  }
  if (st.indEnabled)
    ZkReportOnce("indirect", "ZK: indirect texture offsets are not drawn yet; stages sample their plain coordinates\n");
  char swizzle[5];
  SwizzleOf(k.swap[st.texSwap & 3], swizzle);
  t.Printf("    tex = tex.%s;\n", swizzle);
  switch (st.chan) {
    case ZK_COLOR0: case ZK_ALPHA0: case ZK_COLOR0A0: t.Append("    vec4 ras = v_Color0;\n"); break;
    case ZK_COLOR1: case ZK_ALPHA1: case ZK_COLOR1A1: t.Append("    vec4 ras = v_Color1;\n"); break;
    case ZK_ALPHA_BUMP: case ZK_ALPHA_BUMPN:
      ZkReportOnce("bump alpha", "ZK: the bump alpha channel is drawn as zero\n");
      t.Append("    vec4 ras = vec4(0.0);\n");
      break;
    default: t.Append("    vec4 ras = vec4(0.0);\n"); break;
  }
  SwizzleOf(k.swap[st.rasSwap & 3], swizzle);
  t.Printf("    ras = ras.%s;\n", swizzle);
  EmitKonst(t, st);
  // a, b and c are clamped to 0..1, while d keeps the wider signed range a register can hold. All
  // inputs are latched before either result is written, so an alpha compare that reads ca and cb
  // sees the values from before this stage's colour write.
  t.Printf("    vec3 ca = clamp(%s, 0.0, 1.0), cb = clamp(%s, 0.0, 1.0), cc = clamp(%s, 0.0, 1.0), cd = %s;\n",
           ColorArg(st.cin[0]), ColorArg(st.cin[1]), ColorArg(st.cin[2]), ColorArg(st.cin[3]));
  t.Printf("    float aa = clamp(%s, 0.0, 1.0), ab = clamp(%s, 0.0, 1.0), ac = clamp(%s, 0.0, 1.0), ad = %s;\n",
           AlphaArg(st.ain[0]), AlphaArg(st.ain[1]), AlphaArg(st.ain[2]), AlphaArg(st.ain[3]));
  // colour
  t.Append("    {\n");
  if (st.cop <= ZK_TEV_SUB) {
    // With d = 0.5, a = 0.2, b = 0.6, c = 0.5, no bias and scale 2, adding gives (0.5 + 0.4) * 2 =
    // 1.8. That is stored as 1.0 when the stage clamps and as 1.8 when it does not.
    t.Printf("    vec3 r = (cd %c mix(ca, cb, cc) + %s) * %s;\n", st.cop == ZK_TEV_SUB ? '-' : '+', BiasOf(st.cbias),
             ScaleOf(st.cscale));
  } else {
    EmitCompare(t, st.cop, false);
    // Per-channel compares supply hits, the others a single hit. Bias and scale are not applied to
    // compare operations.
    if (st.cop >= ZK_TEV_COMP_RGB8_GT)
      t.Append("    vec3 r = cd + hits * cc;\n");
    else
      t.Append("    vec3 r = cd + (hit ? cc : vec3(0.0));\n");
  }
  t.Printf("    %s.rgb = %s;\n    }\n", RegName(st.cout),
           st.cclamp ? "clamp(r, 0.0, 1.0)" : "clamp(r, -1024.0 / 255.0, 1023.0 / 255.0)");
  // alpha
  t.Append("    {\n");
  if (st.aop <= ZK_TEV_SUB) {
    t.Printf("    float r = (ad %c mix(aa, ab, ac) + %s) * %s;\n", st.aop == ZK_TEV_SUB ? '-' : '+', BiasOf(st.abias),
             ScaleOf(st.ascale));
  } else {
    EmitCompare(t, st.aop, true);
    t.Append("    float r = ad + (hit ? ac : 0.0);\n");
  }
  t.Printf("    %s.a = %s;\n    }\n", RegName(st.aout),
           st.aclamp ? "clamp(r, 0.0, 1.0)" : "clamp(r, -1024.0 / 255.0, 1023.0 / 255.0)");
  t.Append("  }\n");
}

// Returns the text of one alpha test. Each ref (0 or 1) has its own static buffer so both results
// can appear in one Printf; a pointer stays good until the next call with the same ref.
const char* CompareExpr(u8 comp, int ref) {
  static char buffer[2][64];
  static const char* const kOps[8] = {"false", "<", "==", "<=", ">", "!=", ">=", "true"};
  if (comp == ZK_NEVER || comp == ZK_ALWAYS) return kOps[comp];
  std::snprintf(buffer[ref], sizeof(buffer[ref]), "(ia %s u_AlphaRef.%c)", kOps[comp & 7], ref == 0 ? 'x' : 'y');
  return buffer[ref];
}

// Assembles the fragment source: stages, alpha test, fog, then the destination alpha override.
// That order means the test sees the combiner's alpha, not the constant that may replace it.
void BuildFragmentShader(ZkText& t, const ZkShaderKey& k) {
  t.Append("#version 330 core\n");
  t.Append(kUniformBlock);
  t.Append("in vec4 v_Color0; in vec4 v_Color1; in vec3 v_Tex[8]; in float v_EyeZ;\n");
  t.Append("uniform sampler2D u_Map[8];\n");
  t.Append("out vec4 o_Color;\n");
  t.Append("float Q(float x) { return floor(clamp(x, 0.0, 1.0) * 255.0 + 0.5); }\n");
  t.Append("void main() {\n");
  t.Append("  vec4 prev = u_TevReg[0], r0 = u_TevReg[1], r1 = u_TevReg[2], r2 = u_TevReg[3];\n");
  for (u32 i = 0; i < k.numTevStages; ++i) EmitStage(t, k, i);
  // The pixel is what the last stage wrote, whichever register it wrote to.
  if (k.numTevStages == 0) {
    t.Append("  vec4 outc = clamp(prev, 0.0, 1.0);\n");
  } else {
    const ZkTevStage& last = k.tev[k.numTevStages - 1];
    t.Printf("  vec4 outc = clamp(vec4(%s.rgb, %s.a), 0.0, 1.0);\n", RegName(last.cout), RegName(last.aout));
  }
  // Only the plain "always and always" set-up omits the test. Other pairings of two always tests
  // still matter: with XOR, true != true is false and every pixel is discarded.
  if (!(k.alphaComp[0] == ZK_ALWAYS && k.alphaComp[1] == ZK_ALWAYS && k.alphaOp == ZK_AOP_AND)) {
    // Compared as a whole number from 0 to 255, the scale on which u_AlphaRef is uploaded; an
    // alpha of 0.5 becomes 128.
    t.Append("  float ia = floor(outc.a * 255.0 + 0.5);\n");
    const char* a = CompareExpr(k.alphaComp[0], 0);
    const char* b = CompareExpr(k.alphaComp[1], 1);
    switch (k.alphaOp) {
      case ZK_AOP_AND: t.Printf("  if (!(%s && %s)) discard;\n", a, b); break;
      case ZK_AOP_OR: t.Printf("  if (!(%s || %s)) discard;\n", a, b); break;
      case ZK_AOP_XOR: t.Printf("  if (!(%s != %s)) discard;\n", a, b); break;
      default: t.Printf("  if (!(%s == %s)) discard;\n", a, b); break;
    }
  }
  if (k.fogType != ZK_FOG_NONE) {
    // ft runs from 0 at u_Fog.x to 1 at u_Fog.y, and the 1e-6 floor avoids a zero divisor.
    // Halfway, at ft = 0.5, the fog weight f is 0.5 for linear, 0.9375 for EXP, 0.75 for EXP2,
    // 0.0625 for REVEXP and 0.25 for the default curve.
    t.Append("  float ft = clamp((v_EyeZ - u_Fog.x) / max(u_Fog.y - u_Fog.x, 1e-6), 0.0, 1.0);\n");
    switch (k.fogType) {
      case ZK_FOG_PERSP_LIN: t.Append("  float f = ft;\n"); break;
      case ZK_FOG_PERSP_EXP: t.Append("  float f = 1.0 - exp2(-8.0 * ft);\n"); break;
      case ZK_FOG_PERSP_EXP2: t.Append("  float f = 1.0 - exp2(-8.0 * ft * ft);\n"); break;
      case ZK_FOG_PERSP_REVEXP: t.Append("  float f = exp2(-8.0 * (1.0 - ft));\n"); break;
      default: t.Append("  float f = exp2(-8.0 * (1.0 - ft) * (1.0 - ft));\n"); break;
    }
    t.Append("  outc.rgb = mix(outc.rgb, u_FogColor.rgb, f);\n");
  }
  if (k.dstAlpha) t.Append("  outc.a = u_Misc.x;\n");
  t.Append("  o_Color = outc;\n}\n");
}

// Returns a shader the caller must delete, or 0 after reporting the log together with the full
// source, which for generated programs exists nowhere else.
GLuint Compile(GLenum type, const char* source, const char* what) {
  GLuint shader = zgl.CreateShader(type);
  zgl.ShaderSource(shader, 1, &source, nullptr);
  zgl.CompileShader(shader);
  GLint ok = 0;
  zgl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    zgl.GetShaderInfoLog(shader, sizeof(log), nullptr, log);
    OSReport("ZK: the %s %s shader did not compile:\n%s\n--- source ---\n%s\n", what,
             type == GL_VERTEX_SHADER ? "vertex" : "fragment", log, source);
    zgl.DeleteShader(shader);
    return 0;
  }
  return shader;
}

// Rewrites the whole block from the state. The target persists between draws, so a field added to
// ZkUniforms must be set here or it keeps its old contents.
void FillUniforms(const ZkGpuState& s, ZkUniforms& u) {
  std::memcpy(u.mtx, s.mtx, sizeof(u.mtx));
  std::memset(u.nrm, 0, sizeof(u.nrm));
  // The size is that of the source, so any part of the block it does not cover stays zero from the
  // memset.
  std::memcpy(u.nrm, s.nrm, sizeof(s.nrm));
  std::memcpy(u.post, s.post, sizeof(u.post));
  std::memset(u.proj, 0, sizeof(u.proj));
  const float* p = s.proj;
  // The state keeps six projection numbers, and the type decides where they go. For perspective,
  // p[1] and p[3] scale z and w becomes -z; otherwise they are translations and w is 1. Rows match
  // the dot products in the vertex shader.
  if (s.projType == ZK_PERSPECTIVE) {
    u.proj[0][0] = p[0], u.proj[0][2] = p[1];
    u.proj[1][1] = p[2], u.proj[1][2] = p[3];
    u.proj[2][2] = p[4], u.proj[2][3] = p[5];
    u.proj[3][2] = -1.0f;
  } else {
    u.proj[0][0] = p[0], u.proj[0][3] = p[1];
    u.proj[1][1] = p[2], u.proj[1][3] = p[3];
    u.proj[2][2] = p[4], u.proj[2][3] = p[5];
    u.proj[3][3] = 1.0f;
  }
  auto colour = [](ZKColor c, float out[4]) {
    out[0] = c.r / 255.0f, out[1] = c.g / 255.0f, out[2] = c.b / 255.0f, out[3] = c.a / 255.0f;
  };
  for (int i = 0; i < 8; ++i) {
    const ZKLightObj& l = s.light[i];
    colour(l.color, u.lightColor[i]);
    for (int k = 0; k < 3; ++k) {
      u.lightPos[i][k] = l.position[k];
      u.lightDir[i][k] = l.direction[k];
      u.lightA[i][k] = l.angleAttn[k];
      u.lightK[i][k] = l.distAttn[k];
    }
    u.lightPos[i][3] = u.lightDir[i][3] = u.lightA[i][3] = u.lightK[i][3] = 0.0f;
  }
  for (int c = 0; c < 2; ++c) {
    colour(s.amb[c], u.chanAmb[c]);
    colour(s.mat[c], u.chanMat[c]);
  }
  for (int r = 0; r < 4; ++r) {
    const ZKColorS10& c = s.tevReg[r];
    // Registers are signed and may lie outside 0..255, so the quotient may be negative or above 1:
    // 510 becomes 2.0.
    u.tevReg[r][0] = c.r / 255.0f, u.tevReg[r][1] = c.g / 255.0f, u.tevReg[r][2] = c.b / 255.0f,
    u.tevReg[r][3] = c.a / 255.0f;
    colour(s.konst[r], u.konst[r]);
  }
  // Left undivided, because the shader scales alpha up to 0..255 before comparing.
  u.alphaRef[0] = s.alphaRef[0], u.alphaRef[1] = s.alphaRef[1], u.alphaRef[2] = u.alphaRef[3] = 0.0f;
  u.fog[0] = s.fog[0], u.fog[1] = s.fog[1], u.fog[2] = s.fog[2], u.fog[3] = s.fog[3];
  colour(s.fogColor, u.fogColor);
  u.misc[0] = s.dstAlpha / 255.0f, u.misc[1] = u.misc[2] = u.misc[3] = 0.0f;
  std::memset(u.indMtx, 0, sizeof(u.indMtx));
  for (int m = 0; m < 3; ++m) {
    // Matrix m fills rows 2m and 2m + 1, multiplied by two to the power of its exponent: -2 scales
    // by 0.25.
    const float scale = std::ldexp(1.0f, s.indScaleExp[m]);
    for (int r = 0; r < 2; ++r)
      for (int k = 0; k < 3; ++k) u.indMtx[2 * m + r][k] = s.indMtx[m][r][k] * scale;
  }
}

}  // namespace

// Compiles and links a pair of sources and returns a program the caller owns, or 0 after a
// reported failure. If the vertex shader fails, the fragment shader is not tried.
GLuint ZkBuildProgram(const char* vertexSource, const char* fragmentSource, const char* what) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, what);
  GLuint fs = vs != 0 ? Compile(GL_FRAGMENT_SHADER, fragmentSource, what) : 0;
  if (fs == 0) {
    if (vs != 0) zgl.DeleteShader(vs);
    return 0;
  }
  GLuint program = zgl.CreateProgram();
  zgl.AttachShader(program, vs);
  zgl.AttachShader(program, fs);
  static const char* const kAttribs[15] = {"a_Pos",  "a_Nrm",  "a_Clr0", "a_Clr1", "a_Tex0",
                                           "a_Tex1", "a_Tex2", "a_Tex3", "a_Tex4", "a_Tex5",
                                           "a_Tex6", "a_Tex7", "a_PnMtx", "a_TexMtxA", "a_TexMtxB"};
  // Locations take effect only at link time, so they are bound before LinkProgram. Every program
  // thus shares one attribute numbering, 0 to 14, and names a shader does not use are ignored.
  for (GLuint i = 0; i < 15; ++i) zgl.BindAttribLocation(program, i, kAttribs[i]);
  zgl.BindFragDataLocation(program, 0, "o_Color");
  zgl.LinkProgram(program);
  // The program keeps attached shaders alive until it is deleted itself, so the handles can be
  // dropped here whether or not the link succeeded.
  zgl.DeleteShader(vs);
  zgl.DeleteShader(fs);
  GLint ok = 0;
  zgl.GetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    zgl.GetProgramInfoLog(program, sizeof(log), nullptr, log);
    OSReport("ZK: the %s program did not link:\n%s\n", what, log);
    zgl.DeleteProgram(program);
    return 0;
  }
  return program;
}

// Returns false, before creating any GL object, if the map cannot be allocated. The map is built
// in malloc memory, so shutdown must pair it with an explicit destructor call and free.
bool ZkShaderStartup() {
  void* memory = std::malloc(sizeof(ZkProgramMap));
  if (memory == nullptr) return false;
  s_Sh.programs = new (memory) ZkProgramMap();
  zgl.GenBuffers(1, &s_Sh.ubo);
  zgl.BindBuffer(GL_UNIFORM_BUFFER, s_Sh.ubo);
  zgl.BufferData(GL_UNIFORM_BUFFER, sizeof(ZkUniforms), nullptr, GL_DYNAMIC_DRAW);
  // Attaches the buffer to binding point 0, the one each generated program's ZkState block is
  // pointed at. Later uploads replace the contents without touching this attachment.
  zgl.BindBufferBase(GL_UNIFORM_BUFFER, 0, s_Sh.ubo);
  s_Sh.current = 0;
  return true;
}

// Needs the GL context still current. Handles are reset as they are released, so a second call
// does nothing.
void ZkShaderShutdown() {
  if (s_Sh.programs != nullptr) {
    for (auto& entry : *s_Sh.programs)
      if (entry.second != 0) zgl.DeleteProgram(entry.second);
    s_Sh.programs->~ZkProgramMap();
    std::free(s_Sh.programs);
    s_Sh.programs = nullptr;
  }
  if (s_Sh.ubo != 0) zgl.DeleteBuffers(1, &s_Sh.ubo);
  s_Sh.ubo = 0;
  s_Sh.current = 0;
}

// Binds the program for the current state, generating it on first use. If the build fails, program
// 0 is bound and ZkProgramReady reports false.
void ZkUseProgramForState() {
  const ZkShaderKey key = MakeKey(g_ZkGpu.s);
  auto found = s_Sh.programs->find(key);
  GLuint program;
  if (found != s_Sh.programs->end()) {
    program = found->second;
  } else {
    ZkText vs, fs;
    BuildVertexShader(vs, key);
    BuildFragmentShader(fs, key);
    program = ZkBuildProgram(vs.Get(), fs.Get(), "generated");
    if (program != 0) {
      const GLuint block = zgl.GetUniformBlockIndex(program, "ZkState");
      if (block != GL_INVALID_INDEX) zgl.UniformBlockBinding(program, block, 0);
      // Uniform1iv acts on the bound program, so the new one must be bound first. Sampler i reads
      // texture unit i; the setting is stored in the program and is needed once.
      zgl.UseProgram(program);
      const GLint maps = zgl.GetUniformLocation(program, "u_Map");
      const GLint units[8] = {0, 1, 2, 3, 4, 5, 6, 7};
      // The location is -1 when no stage samples a texture and the linker drops the array.
      if (maps >= 0) zgl.Uniform1iv(maps, 8, units);
    }
    // Failures are stored as 0 as well, so a state whose shaders do not build is reported once
    // instead of being recompiled on each draw.
    s_Sh.programs->emplace(key, program);
  }
  if (program != s_Sh.current) {
    zgl.UseProgram(program);
    s_Sh.current = program;
  }
}

bool ZkProgramReady() { return s_Sh.current != 0; }

// For use after other code has bound a program of its own: the next ZkUseProgramForState then
// binds again instead of trusting a stale handle. Until that call ZkProgramReady returns false.
void ZkForgetProgram() { s_Sh.current = 0; }

// Refills and sends the entire block on each call, independently of which program is bound.
void ZkUploadUniforms() {
  FillUniforms(g_ZkGpu.s, s_Sh.uniforms);
  zgl.BindBuffer(GL_UNIFORM_BUFFER, s_Sh.ubo);
  zgl.BufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(ZkUniforms), &s_Sh.uniforms);
}
