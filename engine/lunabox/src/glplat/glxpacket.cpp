// The frame send's per-packet steps: vertex streams, raster state, texture
// sampling, and the draw with its one-packet effects (warble offset,
// environment and mobile diffuse, alpha and constant-colour overrides,
// viewports).
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/lunabox/src/glplat/glxdisplaylist.h"
#include "engine/lunabox/src/glplat/glxframe.h"
#include "engine/lunabox/src/glplat/glxmatrix.h"
#include "engine/lunabox/src/glplat/glxpending.h"
#include "engine/lunabox/src/glplat/glxtev.h"
#include "engine/lunabox/src/glplat/glxzk.h"
#include "sdk/os/os.h"

namespace {

// Indexed directly by a packet's primType, so the order here must follow the primitive numbering.
// Draw checks the value against kNumPrimitives before it looks anything up.
constexpr ZKPrimitive kPrimitives[] = {ZK_TRIANGLES, ZK_TRIANGLESTRIP, ZK_TRIANGLEFAN,
                                       ZK_QUADS,     ZK_LINES,         ZK_LINESTRIP};
constexpr u32 kNumPrimitives = sizeof(kPrimitives) / sizeof(kPrimitives[0]);

// Raster-word fields decoded to the interface's values.
constexpr ZKCompare kDepthFuncs[] = {ZK_ALWAYS, ZK_LEQUAL, ZK_EQUAL, ZK_LESS};
// Both this table and the depth one are indexed with a field masked by 3, so each needs its four
// entries; a shorter table would be read past its end.
constexpr ZKCullMode kCullModes[] = {ZK_CULL_NONE, ZK_CULL_FRONT, ZK_CULL_BACK, ZK_CULL_ALL};

struct BlendRow {
  bool enable;
  ZKBlendFactor source;
  ZKBlendFactor destination;
  bool subtract;
};
// The row number is the blend field of the raster word, masked by 7 in glx_SwitchRaster. Eight
// rows cover each possible value, and reordering them changes the meaning of stored states.
constexpr BlendRow kBlends[] = {
    {false, ZK_BL_ONE, ZK_BL_ZERO, false},            // off
    {true, ZK_BL_SRCALPHA, ZK_BL_INVSRCALPHA, false}, // standard
    {true, ZK_BL_ONE, ZK_BL_ONE, false},              // additive
    {true, ZK_BL_SRCALPHA, ZK_BL_ONE, false},         // scaled additive
    {true, ZK_BL_DSTCLR, ZK_BL_ZERO, false},          // luminance: source x destination
    {true, ZK_BL_INVDSTCLR, ZK_BL_ONE, false},        // screen
    {true, ZK_BL_ONE, ZK_BL_ZERO, false},             // pass-through
    {true, ZK_BL_DSTCLR, ZK_BL_ZERO, true},           // subtractive
};

// Indexed by glx_aniso from 0 to 2; glx_SwitchTextureState falls back to the first entry for a
// value outside that range.
constexpr ZKAnisotropy kAniso[] = {ZK_ANISO_1, ZK_ANISO_2, ZK_ANISO_4};

// What the draw changed for one packet and must put back.
struct DrawUndo {
  bool indirect = false;
  bool fogSuspended = false;
  bool envDiffuse = false;
  bool mobileDiffuse = false;
  bool alphaReplaced = false;
  // Meaningful only while alphaReplaced is true.
  ZKTevAlphaArg replacedAlpha = ZK_CA_ZERO;
  // The texture configuration whose combiner inputs were overridden, or 0 when the constant colour
  // was not applied. Undoing from this copy selects the same stage that was changed.
  u8 constantConfig = 0;
};

// Maps the post-transformed normal (x, y) from -1..1 into 0..1, y downwards.
const float kSphereMap[3][4] = {{0.5f, 0.0f, 0.0f, 0.5f}, {0.0f, -0.5f, 0.0f, 0.5f}, {0.0f, 0.0f, 0.0f, 1.0f}};

// Enabled texture types take consecutive slots in ascending bit order, so a type's slot is the
// number of enabled types below it. With bits 0, 1 and 3 set, type 3 is in slot 2 and type 2 gives
// -1. glx_SwitchTextureState counts the same way, and the two must agree.
s32 SlotOfType(u32 type) {
  if ((glx_texconfig & (1u << type)) == 0) return -1;
  s32 slot = 0;
  for (u32 t = 0; t < type; ++t)
    if ((glx_texconfig & (1u << t)) != 0) ++slot;
  return slot;
}

// 3 x 4 = a x b as affine transforms (b applied first).
void MultAffine(float (&out)[3][4], const float (&a)[3][4], const float (&b)[3][4]) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      // The missing bottom row of b counts as 0 0 0 1, so a's translation enters only in the
      // fourth column.
      float sum = c == 3 ? a[r][3] : 0.0f;
      for (int k = 0; k < 3; ++k) sum += a[r][k] * b[k][c];
      out[r][c] = sum;
    }
  }
}

// Normals need this matrix to stay perpendicular to surfaces under uneven scaling. Only the left 3
// x 3 part is used. For a scale of (2, 1, 1) the determinant is 2 and the result is the diagonal
// (0.5, 1, 1).
void InverseTranspose(float (&out)[3][3], const float (&m)[3][4]) {
  const float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  const float c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  const float c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  const float det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
  if (det == 0.0f) {
    // A flattened matrix has no inverse: keep its own rows, which at least
    // leave the lighting finite.
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) out[r][c] = m[r][c];
    return;
  }
  const float inv = 1.0f / det;
  // The inverse transpose is the cofactor matrix over the determinant.
  out[0][0] = c00 * inv;
  out[0][1] = c01 * inv;
  out[0][2] = c02 * inv;
  out[1][0] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * inv;
  out[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * inv;
  out[1][2] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * inv;
  out[2][0] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * inv;
  out[2][1] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * inv;
  out[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * inv;
}

// Sends the slots marked in glx_texdirty, which glx_SwitchTextureState fills. A paletted texture
// uses the palette slot with its own number. Bits of slots without a texture are dropped too, so
// they are not retried on the next packet.
void LoadDirtyTextures() {
  for (u32 n = 0; n < GLX_NUM_TEX_SLOTS; ++n) {
    if ((glx_texdirty & (1u << n)) == 0) continue;
    if (glx_texture[n] != nullptr) {
      if (glx_texture[n]->m_NumPaletteEntries > 0) ZKLoadTlut(&glx_tlutobj[n], n);
      ZKLoadTexObj(&glx_texobj[n], static_cast<ZKTexMapID>(n));
    }
  }
  glx_texdirty = 0;
}

// In the warble blend, the grabbed colour is sampled displaced by the grabbed offsets.
bool WarbleOffset(const glModelPacket* packet) {
  // Asked for every packet of the view: the fixed names are hashed once.
  static const u32 colourTexture = glHash(GLX_WARBLE_COLOUR_TEXTURE);
  static const u32 offsetTexture = glHash(GLX_WARBLE_OFFSET_TEXTURE);
  // The cheap view and texture tests come first, so other packets never reach the texture lookup.
  // A false return means no indirect state was touched and glx_DrawPacket has nothing to undo.
  if (prev_view != GLV_WarbleBlend || packet->state.texture[GLTT_Diffuse] != colourTexture) return false;
  PlatTexture* offset = glx_GetTex(offsetTexture, /*reportMissing=*/true, /*allowGrid=*/false);
  if (offset == nullptr) return false;
  // A local copy takes the clamp and linear settings, so the offset texture's own object keeps its
  // sampling for other uses.
  ZKTexObj obj = offset->m_TexObj;
  ZKInitTexObjWrapMode(&obj, ZK_CLAMP, ZK_CLAMP);
  ZKInitTexObjFilter(&obj, ZK_LINEAR, ZK_LINEAR);
  ZKLoadTexObj(&obj, ZK_TEXMAP1);
  ZKSetNumIndStages(1);
  ZKSetIndTexOrder(ZK_INDTEXSTAGE0, ZK_TEXCOORD0, ZK_TEXMAP1);
  ZKSetIndTexCoordScale(ZK_INDTEXSTAGE0, ZK_ITS_1, ZK_ITS_1);
  // The divisor weakens the displacement: 4 gives a scale of 0.25. A divisor of zero gives a zero
  // matrix, hence no displacement, instead of a division by zero.
  const float scale = glx_IndDivisor != 0.0f ? 1.0f / glx_IndDivisor : 0.0f;
  const float mtx[2][3] = {{scale, 0.0f, 0.0f}, {0.0f, scale, 0.0f}};
  ZKSetIndTexMtx(ZK_ITM_0, mtx, 1);
  ZKSetTevIndWarp(ZK_TEVSTAGE0, ZK_INDTEXSTAGE0, /*signedOffsets=*/true, /*replaceMode=*/false, ZK_ITM_0);
  return true;
}

// Generates the gloss coordinate from the normal: the inverse transpose of the model view turns
// it, it is normalized, and kSphereMap moves it into texture space. A turned normal of (0, 1, 0)
// lands at (0.5, 0). The caller must have checked that the gloss stage and coordinate are not
// negative, as both are cast unchecked.
void EnvironmentDiffuse() {
  float inverse[3][3];
  InverseTranspose(inverse, zk_modelview);
  // The fourth column stays zero because a normal is a direction and must not pick up a
  // translation.
  float mtx[3][4] = {};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) mtx[r][c] = inverse[r][c];
  ZKLoadTexMtxImm(mtx, GLX_TEXMTX_NORMAL, ZK_MTX3x4);
  ZKLoadTexMtxImm(kSphereMap, GLX_PTTEXMTX_SPHERE, ZK_MTX3x4);
  const ZKTexCoordID coord = static_cast<ZKTexCoordID>(glx_GlossMapCoord);
  ZKSetTexCoordGen2(coord, ZK_TG_MTX3x4, ZK_TG_NRM, GLX_TEXMTX_NORMAL, /*normalize=*/true, GLX_PTTEXMTX_SPHERE);
  const ZKTevStageID stage = static_cast<ZKTevStageID>(glx_GlossMapStage);
  // The gloss texture can be absent from the configuration even though a stage is assigned; the
  // stage then gets the null map.
  const s32 map = SlotOfType(GLTT_Gloss);
  ZKSetTevOrder(stage, coord, map < 0 ? ZK_TEXMAP_NULL : static_cast<ZKTexMapID>(map), ZK_COLOR0A0);
  const bool bump = (glx_texconfig & GLX_TEXCFG_BUMPLOCAL) != 0;
  ZKSetTevColorIn(stage, ZK_CC_ZERO, ZK_CC_TEXC, ZK_CC_RASA, bump ? ZK_CC_ZERO : ZK_CC_CPREV);
}

// Uses the same texture matrix slot as EnvironmentDiffuse, which works because glx_DrawPacket runs
// at most one of the two per packet. It takes over coordinate 0, which PlainTexCoord(0) gives back
// after the draw.
void MobileDiffuse() {
  float mtx[3][4];
  MultAffine(mtx, kSphereMap, zk_modelview);
  // The z column sweeps from -1 to 1 over five frames.
  const float sweep = 2.0f * static_cast<float>(glGetCurrentFrame() % GLX_MOBILE_SWEEP_FRAMES) /
                          static_cast<float>(GLX_MOBILE_SWEEP_FRAMES) -
                      1.0f;
  // With five sweep frames the values are -1, -0.6, -0.2, 0.2 and 0.6, then -1 again. Overwriting
  // the z column replaces the z part of the product, so the normal's z shifts both coordinates by
  // the sweep.
  mtx[0][2] = sweep;
  mtx[1][2] = sweep;
  ZKLoadTexMtxImm(mtx, GLX_TEXMTX_NORMAL, ZK_MTX3x4);
  zkSetTexCoordGen(ZK_TEXCOORD0, ZK_TG_MTX3x4, ZK_TG_NRM, GLX_TEXMTX_NORMAL);
}

// The plain generation of coordinate n: texture attribute n through the identity.
void PlainTexCoord(u32 coord) {
  zkSetTexCoordGen(static_cast<ZKTexCoordID>(coord), ZK_TG_MTX2x4, static_cast<ZKTexGenSrc>(ZK_TG_TEX0 + coord),
                   ZK_IDENTITY);
}

// Picks at most one override and records in undo what glx_DrawPacket must restore. The translucent
// and no-rasterized-alpha cases win: they return before the constant colour is considered, even
// when no stage uses rasterized alpha.
void AlphaOverrides(DrawUndo& undo) {
  if (glx_norasterizedalpha || glx_translucent) {
    if (glx_RasterizedAlphaStage >= 0 && glx_RasterizedAlphaArg >= 0) {
      // The call hands back the argument it replaced, which is kept because it depends on how the
      // stage was set up.
      undo.replacedAlpha = zkSetTevAlphaIn(static_cast<ZKTevStageID>(glx_RasterizedAlphaStage),
                                           static_cast<u32>(glx_RasterizedAlphaArg), ZK_CA_A2);
      undo.alphaReplaced = true;
    }
    return;
  }
  if (!glx_constantcolour) return;
  // Only these two configurations have a constant-colour form. Under any other one the flag has no
  // effect and constantConfig stays 0.
  if (glx_texconfig == GLX_TEXCFG_DIFFUSE) {
    ZKSetTevColorIn(ZK_TEVSTAGE0, ZK_CC_ZERO, ZK_CC_TEXC, ZK_CC_C2, ZK_CC_ZERO);
    zkSetTevAlphaIn(ZK_TEVSTAGE0, ZK_CA_ZERO, ZK_CA_TEXA, ZK_CA_A2, ZK_CA_ZERO);
    undo.constantConfig = glx_texconfig;
  } else if (glx_texconfig == (GLX_TEXCFG_DIFFUSE | GLX_TEXCFG_BUMPLOCAL)) {
    // With a local bump map the colour is applied in stage 1, and the alpha inputs are left alone,
    // so the undo restores colour only.
    ZKSetTevColorIn(ZK_TEVSTAGE1, ZK_CC_ZERO, ZK_CC_TEXC, ZK_CC_C2, ZK_CC_ZERO);
    undo.constantConfig = glx_texconfig;
  }
}

void LoadViewportMatrices(u32 viewHandle, u32 projectionHandle) {
  tzMatrix4 projection, view;
  // Starting from identity keeps both matrices defined should a lookup leave its output unwritten.
  projection.SetIdentity();
  view.SetIdentity();
  glGetMatrix(projectionHandle, projection);
  glGetMatrix(viewHandle, view);
  float proj[4][4];
  glxCopyMatrix(proj, projection);
  // A -1 in this cell makes w equal to -z, the mark of a perspective projection; an orthographic
  // one has 0 there. The same test restores zk_proj after the draw.
  ZKSetProjection(proj, proj[3][2] == -1.0f ? ZK_PERSPECTIVE : ZK_ORTHOGRAPHIC);
  float pos[3][4];
  glxCopyMatrix(pos, view);
  ZKLoadPosMtxImm(pos, ZK_PNMTX0);
}

// Writes one index per described attribute, so each stream of a vertex is read at the same
// position: 3 vertices with 2 streams make 6 writes. glx_NumIndices must match the descriptors
// left by glx_SwitchStreams, or the vertex data goes out of step. Null indices count up from 0.
void SendIndices(ZKPrimitive primitive, u16 count, const u16* indices) {
  ZKBegin(primitive, ZK_VTXFMT0, count);
  for (u32 i = 0; i < count; ++i) {
    const u16 index = indices != nullptr ? indices[i] : static_cast<u16>(i);
    for (u32 k = 0; k < glx_NumIndices; ++k) ZKPosition1x16(index);
  }
  ZKEnd();
}

// Chooses between three routes: sequential vertices without an index buffer, a call of a ready
// display list, or indices sent one by one. Refused packets return normally, so the caller's undo
// steps still run.
void Draw(const glModelPacket* packet) {
  if (packet->primType >= kNumPrimitives) {
    OSReport("glx_DrawPacket: refused a packet with primitive %u\n", packet->primType);
    return;
  }
  const ZKPrimitive primitive = kPrimitives[packet->primType];
  const uintptr_t handle = packet->indexBuffer;
  if (handle == 0) {
    SendIndices(primitive, packet->numVertices, nullptr);
    return;
  }
  const bool isList = dlIsDisplayList(handle);
  // A list is called whole only if its layout matches the current descriptors. A stream skipped by
  // glx_SwitchStreams keeps glx_NumIndices below numStreams, which sends the packet down the index
  // route instead.
  if (glx_NumIndices == 0 || (glx_CompiledDraw && glx_NumIndices == packet->numStreams && isList)) {
    if (!isList) {
      OSReport("glx_DrawPacket: refused a packet without streams whose index handle is not a display list\n");
      return;
    }
    ZKCallDisplayList(dlGetDisplayList(handle), dlGetSize(handle));
    return;
  }
  // The solid-offset test applies only to packets sent index by index; the other two routes have
  // already returned.
  if (glGetRasterState(packet->state.raster, GLS_SolidOffset) == 1) return;
  SendIndices(primitive, packet->numVertices, dlGetIndices(handle));
}

}  // namespace

// ---- streams ----------------------------------------------------------------------------------------

void glx_SwitchStreams(const glModelPacket* packet) {
  // Descriptors persist between packets, so an attribute the new packet lacks would otherwise
  // still be expected in its vertices.
  ZKClearVtxDesc();
  glx_NumIndices = 0;
  for (u32 i = 0; i < packet->numStreams; ++i) {
    const glModelStream& stream = packet->streams[i];
    ZKAttr attr;
    if (stream.id == GLStream_Indices) {
      // Matrix indices always arrive in the vertex data itself.
      ZKSetVtxDesc(ZK_VA_PNMTXIDX, ZK_DIRECT);
      ++glx_NumIndices;
      continue;
    } else if (stream.id == GLStream_Position) {
      attr = ZK_VA_POS;
      // Twelve bytes are three floats. Any other stride is taken as 16-bit values with 8 fraction
      // bits, where 1.5 is stored as 384.
      if (stream.stride == 12) {
        ZKSetVtxAttrFmt(ZK_VTXFMT0, ZK_VA_POS, ZK_POS_XYZ, ZK_F32, 0);
      } else {
        ZKSetVtxAttrFmt(ZK_VTXFMT0, ZK_VA_POS, ZK_POS_XYZ, ZK_S16, 8);
      }
    } else if (stream.id == GLStream_Normal) {
      attr = ZK_VA_NRM;
      // As for positions, 12 means floats; otherwise the normal is three signed bytes with 6
      // fraction bits, so 64 stands for 1.0.
      if (stream.stride == 12) {
        ZKSetVtxAttrFmt(ZK_VTXFMT0, ZK_VA_NRM, ZK_NRM_XYZ, ZK_F32, 0);
      } else {
        ZKSetVtxAttrFmt(ZK_VTXFMT0, ZK_VA_NRM, ZK_NRM_XYZ, ZK_S8, 6);
      }
    } else if (stream.id == GLStream_Colour) {
      attr = ZK_VA_CLR0;
    } else if (stream.id >= GLStream_Diffuse && stream.id <= GLStream_BumpLocal) {
      const s32 texattr = zk_texattr[stream.id - GLStream_Diffuse];
      // The current configuration does not use this coordinate. Skipping it before the count keeps
      // glx_NumIndices equal to the attributes really described.
      if (texattr == GLX_TEV_NONE) continue;
      attr = static_cast<ZKAttr>(texattr);
    } else {
      continue;   // tangent bases, weights and 4-component positions are not drawn here
    }
    // A null address means the values sit inside the display list itself, as in the particle
    // packets; otherwise the list or the index route supplies 16-bit indices into the array.
    if (stream.address == nullptr) {
      ZKSetVtxDesc(attr, ZK_DIRECT);
    } else {
      ZKSetVtxDesc(attr, ZK_INDEX16);
      ZKSetArray(attr, stream.address, stream.stride);
    }
    ++glx_NumIndices;
  }
}

// ---- raster state --------------------------------------------------------------------------------------

void glx_SwitchRaster(const glModelPacket* packet) {
  // Must come first: the one-argument reads below take their fields from the state unpacked here.
  glUnHandleizeRasterState(packet->state.raster);
  zkSetZMode(glGetRasterState(GLS_DepthTest) != 0, kDepthFuncs[glGetRasterState(GLS_DepthFunc) & 3u],
             glGetRasterState(GLS_DepthWrite) != 0);
  if (glGetRasterState(GLS_AlphaTest) != 0) {
    zkSetAlphaCompare(ZK_GREATER, static_cast<u8>(glGetRasterState(GLS_AlphaTestRef)));
    // With an alpha test the depth compare has to wait until after texturing, or rejected pixels
    // would still write depth. Without one it can run early.
    zkSetZCompLoc(false);
  } else {
    zkSetAlphaCompare(ZK_ALWAYS, 0);
    zkSetZCompLoc(true);
  }
  const BlendRow& blend = kBlends[glGetRasterState(GLS_AlphaBlend) & 7u];
  zkSetBlendMode(blend.enable, blend.source, blend.destination, blend.subtract);
  zkSetCullMode(kCullModes[glGetRasterState(GLS_Culling) & 3u]);
  switch (glGetRasterState(GLS_ColourWrite)) {
    case GLCM_None:
      zkSetColourUpdate(false);
      zkSetAlphaUpdate(false);
      break;
    case GLCM_Colour:
      zkSetColourUpdate(true);
      zkSetAlphaUpdate(false);
      break;
    case GLCM_Alpha:
      zkSetColourUpdate(false);
      zkSetAlphaUpdate(true);
      break;
    case GLCM_Both:
      // Only the shadow textures keep alpha: it is their silhouette.
      zkSetColourUpdate(true);
      zkSetAlphaUpdate(prev_view == GLV_ShadowTexture);
      break;
    // An unknown value leaves both write switches as the previous packet set them.
    default: break;
  }
}

// ---- texture sampling ---------------------------------------------------------------------------------

void glx_SwitchTextureState(const glModelPacket* packet) {
  glUnHandleizeTextureState(packet->state.texturestate);
  glx_SetKonstColours(packet);
  u32 slot = 0;
  for (u32 type = 0; type < GLTT_Num; ++type) {
    if ((glx_texconfig & (1u << type)) == 0) continue;
    // Slots advance only for enabled types, so types 0 and 3 use slots 0 and 1.
    const u32 n = slot++;
    PlatTexture* texture = glx_texture[n];
    ZKTexWrapMode s = ZK_CLAMP, t = ZK_CLAMP;
    // A local bump map has no wrap field read for it and stays clamped both ways.
    if (type != GLTT_BumpLocal) {
      // Adding the type relies on the wrap fields being numbered in texture type order. Bit 1
      // clamps s and bit 0 clamps t, so 2 clamps s and repeats t.
      const u32 wrap = glGetTextureState(static_cast<eGLTextureState>(GLTS_DiffuseWrap + type));
      s = (wrap & 2u) != 0 ? ZK_CLAMP : ZK_REPEAT;
      t = (wrap & 1u) != 0 ? ZK_CLAMP : ZK_REPEAT;
    }
    ZKInitTexObjWrapMode(&glx_texobj[n], s, t);
    // A missing texture counts as one level, which also keeps the branches below from reading its
    // format through a null pointer.
    const u16 levels = texture != nullptr ? texture->m_Levels : 1;
    if (glGetTextureState(static_cast<eGLTextureState>(GLTS_DiffuseFilter + type)) == GLTF_Linear) {
      if (levels <= 1) {
        ZKInitTexObjFilter(&glx_texobj[n], ZK_LINEAR, ZK_LINEAR);
      } else if (texture->m_Format == ZKTex_CI8) {
        // Colour-indexed textures pick the nearest level instead of blending two, and get no
        // anisotropy.
        ZKInitTexObjFilter(&glx_texobj[n], ZK_LIN_MIP_NEAR, ZK_LINEAR);
      } else {
        const u32 aniso = glx_aniso >= 0 && glx_aniso <= 2 ? static_cast<u32>(glx_aniso) : 0u;
        // The level range ends at the last level: 4 levels give 0 to 3.
        ZKInitTexObjLOD(&glx_texobj[n], ZK_LIN_MIP_LIN, ZK_LINEAR, 0.0f, static_cast<float>(levels - 1), 0.0f,
                        false, false, kAniso[aniso]);
      }
    } else {
      ZKInitTexObjFilter(&glx_texobj[n], levels > 1 ? ZK_NEAR_MIP_NEAR : ZK_NEAR, ZK_NEAR);
    }
    // Only the object in memory has changed so far; this bit makes LoadDirtyTextures send it
    // before the draw.
    glx_texdirty |= 1u << n;
  }
}

// ---- the draw ---------------------------------------------------------------------------------------------

void glx_DrawPacket(const glModelPacket* packet) {
  // Applies the one-packet effects, draws, then takes them back, so a following packet with
  // unchanged state can skip its switches. An effect added before Draw needs its counterpart after
  // it.
  DrawUndo undo;
  undo.indirect = WarbleOffset(packet);
  LoadDirtyTextures();

  zkSetCoPlanar(glx_CoPlanar);
  if (glx_NoFog && glxFogIsOn()) {
    ZKSetFog(ZK_FOG_NONE, 0.0f, 0.0f, GLX_FOG_NEAR, GLX_FOG_FAR, ZKColor{0, 0, 0, 0});
    undo.fogSuspended = true;
  }

  // The environment effect has priority, but without a gloss stage or coordinate the mobile one
  // gets its turn.
  if (glx_envdiffuse && glx_GlossMapStage >= 0 && glx_GlossMapCoord >= 0) {
    EnvironmentDiffuse();
    undo.envDiffuse = true;
  } else if (glx_mobilediffuse) {
    MobileDiffuse();
    undo.mobileDiffuse = true;
  }
  AlphaOverrides(undo);
  if (glx_viewport) {
    LoadViewportMatrices(g_viewport.view, g_viewport.projection);
    glxScreenshotSetViewport(g_viewport.x, g_viewport.y, g_viewport.width, g_viewport.height, 0.0f, 1.0f);
    ZKSetScissor(g_viewport.x, g_viewport.y, g_viewport.width, g_viewport.height);
  }

  Draw(packet);

  if (undo.indirect) {
    ZKSetNumIndStages(0);
    ZKSetTevDirect(ZK_TEVSTAGE0);
  }
  if (undo.fogSuspended) glx_Fog(true);
  if (undo.envDiffuse) {
    PlainTexCoord(static_cast<u32>(glx_GlossMapCoord));
    // The stage's texture order and colour inputs are not put back here; the flag marks the
    // texture configuration as dirty instead.
    glx_DirtyFlags |= GLX_CB_TEXCONFIG;
  }
  if (undo.mobileDiffuse) PlainTexCoord(0);
  if (undo.alphaReplaced)
    zkSetTevAlphaIn(static_cast<ZKTevStageID>(glx_RasterizedAlphaStage), static_cast<u32>(glx_RasterizedAlphaArg),
                    undo.replacedAlpha);
  if (undo.constantConfig == GLX_TEXCFG_DIFFUSE) {
    ZKSetTevColorIn(ZK_TEVSTAGE0, ZK_CC_ZERO, ZK_CC_TEXC, ZK_CC_RASC, ZK_CC_ZERO);
    zkSetTevAlphaIn(ZK_TEVSTAGE0, ZK_CA_ZERO, ZK_CA_TEXA, ZK_CA_RASA, ZK_CA_ZERO);
  } else if (undo.constantConfig != 0) {
    ZKSetTevColorIn(ZK_TEVSTAGE1, ZK_CC_ZERO, ZK_CC_TEXC, ZK_CC_CPREV, ZK_CC_ZERO);
  }
  // The flag is read again rather than recorded in undo, so it must not change during the draw.
  if (glx_viewport) {
    ZKLoadPosMtxImm(zk_modelview, ZK_PNMTX0);
    ZKSetProjection(zk_proj, zk_proj[3][2] == -1.0f ? ZK_PERSPECTIVE : ZK_ORTHOGRAPHIC);
    glxScreenshotSetViewport(0.0f, 0.0f, GLX_SCREEN_W, GLX_SCREEN_H, 0.0f, 1.0f);
    ZKSetScissor(0, 0, GLX_SCREEN_W, GLX_SCREEN_H);
  }
  zkSetCurrentMtx(ZK_PNMTX0);
}

// ---- shared helpers ------------------------------------------------------------------------------------------

void glxLoadNormalMatrix(const float (&matrix)[3][4], u32 id) {
  // The plain matrix is enough for rotation and uniform scale, where the inverse transpose differs
  // only in length. Uneven scale needs the second path.
  if (!glx_InvXpose) {
    ZKLoadNrmMtxImm(matrix, id);
    return;
  }
  float inverse[3][3];
  InverseTranspose(inverse, matrix);
  ZKLoadNrmMtxImm3x3(inverse, id);
}

// out must be separate from a and b, because cells are written while the inputs are still being
// read.
void glxMultAffine(float (&out)[3][4], const float (&a)[3][4], const float (&b)[3][4]) { MultAffine(out, a, b); }
