// The planar shadows' settings and shared steps, the drawable model's own
// planar shadow, and the ball and power-up blobs.  The planar shadow of a
// model copy is each program's own: planarshadow_dev.cpp and
// planarshadow_release.cpp.
#include "engine/global/src/math/scalar.h"
#include "global/src/render/planarshadow.h"

#include <cstring>

#include "engine/global/src/gl/glimmediate.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "global/src/glapp/glapp.h"
#include "global/src/render/drawableobject.h"
#include "global/src/render/planarshadow_internal.h"
#include "global/src/render/renderunit.h"
#include "global/src/world/world.h"
#include "global/src/world/worldmanager.h"

// Flattens models onto the ground as dark translucent shadows and lays flat textured quads under
// the ball and power-ups. DrawableModel::DrawPlanarShadow copies its model and hands the copy to
// the program's own overload, which builds on the planarshadow steps: one projection and one
// opacity block per model, then a matrix and a state change per packet. The blob calls turn a
// height into a half-size and an alpha and share DrawBlob. The settings are plain globals read at
// draw time, so a change shows with the next draw.
f32 sfCoPlanarZ = 0.1f;
f32 sfPlanarShadowOpacity = 0.3f;
bool g_bDrawPlanarShadows = true;

f32 g_fBallShadowH = 3.0f;
f32 g_fBallShadowR0 = 0.275f;
f32 g_fBallShadowR1 = 0.5f;
s32 g_nBallShadowA0 = 128;
s32 g_nBallShadowA1 = 48;
bool g_bBallGlow = true;
f32 g_fBallGlowH = 1.0f;
f32 g_fBallGlowR0 = 2.0f;
f32 g_fBallGlowR1 = 0.0f;
s32 g_nBallGlowA0 = 100;
s32 g_nBallGlowA1 = 20;
s32 g_nBallGlowRed = 255;
s32 g_nBallGlowGreen = 255;
s32 g_nBallGlowBlue = 255;

void SetCoPlanarZ(float height) { sfCoPlanarZ = height; }
float GetCoPlanarZ() { return sfCoPlanarZ; }
void SetPlanarShadowOpacity(float opacity) { sfPlanarShadowOpacity = opacity; }
float GetPlanarShadowOpacity() { return sfPlanarShadowOpacity; }

namespace {

// A power-up's blob: its far values from this height up, and its alpha and
// size factors at the ground and there.
constexpr f32 kPowerupReferenceHeight = 10.0f;
constexpr f32 kPowerupAlpha0 = 150.0f;
constexpr f32 kPowerupAlpha1 = 48.0f;
constexpr f32 kPowerupSize0 = 1.75f;
constexpr f32 kPowerupSize1 = 4.0f;

constexpr const char* kGlowTexture = "global/light_blob";
constexpr const char* kShadowTexture = "global/ball_shadow";

// Truncates first and clamps after, so 109.6 gives 109. Callers narrow the result to u8, where an
// unclamped 300 would wrap to 44.
s32 AlphaOf(f32 value) {
  const s32 a = static_cast<s32>(value);
  return a < 0 ? 0 : (a > 255 ? 255 : a);
}

u8 Channel(s32 value) { return static_cast<u8>(value < 0 ? 0 : (value > 255 ? 255 : value)); }

// The blob quad: corners (x - r, y - r), (x - r, y + r), (x + r, y + r),
// (x + r, y - r) just above the ground, in the blob's state, into
// GLV_Unshadowed at layer 0.
void DrawBlob(f32 x, f32 y, f32 r, const tzColour& colour, u32 texture, eGLBlend blend, bool alphaTest,
              const void* noFog) {
  // The caller's state is saved here and put back at the end, so that the blob's blending and
  // culling do not reach whatever is drawn next.
  glStateBundle saved;
  glStateSave(saved);
  glSetDefaultState(true);
  glSetRasterState(GLS_AlphaBlend, blend);
  glSetRasterState(GLS_AlphaTest, alphaTest ? GLA_Greater : GLA_None);
  // Without culling the quad shows whichever way its corners wind; without depth writes it cannot
  // hide what is drawn after it at nearly the same height.
  glSetRasterState(GLS_Culling, GLC_None);
  glSetRasterState(GLS_DepthWrite, 0);
  glSetCurrentRasterState(glHandleizeRasterState());
  glSetTextureState(GLTS_DiffuseWrap, GLTM_ClampClamp);
  glSetCurrentTextureState(glHandleizeTextureState());
  glSetCurrentTexture(texture, GLTT_Diffuse);

  glQuad3 quad;
  quad.pos[0] = tzVector3{x - r, y - r, BLOB_HEIGHT};
  quad.pos[1] = tzVector3{x - r, y + r, BLOB_HEIGHT};
  quad.pos[2] = tzVector3{x + r, y + r, BLOB_HEIGHT};
  quad.pos[3] = tzVector3{x + r, y - r, BLOB_HEIGHT};
  quad.uv[0] = tzVector2{1.0f, 1.0f};
  quad.uv[1] = tzVector2{0.0f, 1.0f};
  quad.uv[2] = tzVector2{0.0f, 0.0f};
  quad.uv[3] = tzVector2{1.0f, 0.0f};
  quad.SetColour(colour);
  glModel* model = quad.GetModel(/*defaultProgram=*/true);
  if (model != nullptr) {
    // The block goes on every packet of the quad's model; a null block leaves the fog as it is.
    if (noFog != nullptr)
      for (u32 i = 0; i < model->numPackets; ++i) glUserAttach(noFog, &model->packets[i], /*resource=*/false);
    glViewAttachModel(GLV_Unshadowed, 0, model);
  }
  glStateRestore(saved);
}

}  // namespace

// ---- shared steps ---------------------------------------------------------------------------

namespace planarshadow {

// The light's position serves as the direction. With the light at (2, 0, 10) the third row becomes
// (-0.2, 0, 0), so the point (5, 1, 3) lands at (4.4, 1, 0). The test for a height above zero is
// written negated so that a NaN height is refused too.
bool ShadowProjection(tzMatrix4& out) {
  const World* world = WorldManager::s_World;
  const LightObject* light = world != nullptr ? world->m_pShadowLight : nullptr;
  if (light == nullptr) return false;
  const tzVector3& l = light->m_v3Position;
  // A light at or below the ground throws no shadow onto it.
  if (!(l.z > 0.0f)) return false;
  out.SetIdentity();
  out.e2[2][0] = -l.x / l.z;
  out.e2[2][1] = -l.y / l.z;
  out.e2[2][2] = 0.0f;
  return true;
}

// Vectors are rows, so the base stands on the left: a point is placed in the world first and
// flattened second.
tzMatrix4 ShadowMatrix(const tzMatrix4& base, const tzMatrix4& projection) {
  tzMatrix4 out;
  tzMultMatrices(out, base, projection);
  return out;
}

// Has to be read before PreparePacket, which overwrites the packet's matrix handle.
tzMatrix4 OwnMatrix(const glModelPacket& packet) {
  tzMatrix4 m;
  m.SetIdentity();
  if (packet.state.matrix != GL_MATRIX_INVALID) glGetMatrix(packet.state.matrix, m);
  return m;
}

// One block serves all packets of a model. Callers pass a null result on to PreparePacket, which
// then attaches nothing.
void* OpacityBlock(float opacity) {
  void* block = glUserAlloc(GLUD_Translucent, sizeof(f32), /*resource=*/false);
  if (block != nullptr) std::memcpy(glUserGetData(block), &opacity, sizeof(f32));
  return block;
}

// Changes the packet in place, so it must be given a copy's packet and not one of the model that
// is drawn normally.
void PreparePacket(glModelPacket& packet, const tzMatrix4& shadowMatrix, void* opacityBlock) {
  const u32 handle = glAllocMatrix();
  if (handle != GL_MATRIX_INVALID) glSetMatrix(handle, shadowMatrix);
  packet.state.matrix = handle;
  packet.state.texture[GLTT_Diffuse] = BlackTexture;
  // The bit is added to the others, so a packet that had no diffuse texture now uses the black
  // one.
  packet.state.texconfig = static_cast<u8>(packet.state.texconfig | GLTT_Diffuse_bit);
  packet.state.program = UnlitProgram;
  if (opacityBlock != nullptr) glUserAttach(opacityBlock, &packet, /*resource=*/false);
  glUserDetach(GLUD_Light, &packet);
  glSetRasterState(packet.state.raster, GLS_AlphaBlend, GLB_Standard);
}

}  // namespace planarshadow

// ---- the drawable model's planar shadow -------------------------------------------------------

void DrawableModel::DrawPlanarShadow() {
  if (m_pModel == nullptr) return;
  // The packets' tables are copied: the light block is taken off this frame's copy only.
  glModel* copy = glModelDupNoStreams(m_pModel, /*dupUserData=*/true, /*resource=*/false);
  if (copy == nullptr) return;
  const tzMatrix4& world = GetWorldMatrix();
  // A fading object's shadow fades with it: 0.3 at a translucency of 0.5 gives 0.15.
  const float opacity = sfPlanarShadowOpacity * m_translucency;
#if TZ_RELEASE
  DrawPlanarShadow(copy, world, opacity, /*absolute=*/true, /*packetsOnly=*/false, /*coPlanar0=*/true, this);
#else
  DrawPlanarShadow(copy, world, opacity, /*absolute=*/true);
#endif
}

// ---- blobs ----------------------------------------------------------------------------------------

BallShadowParams BallShadowValues() {
  return BallShadowParams{g_fBallShadowH, g_fBallShadowR0, g_fBallShadowR1, g_nBallShadowA0, g_nBallShadowA1,
                          tzColour{{255, 255, 255, 255}}};
}

// The colour channels are clamped before they are narrowed to bytes. With the starting values the
// glow shrinks as the ball rises: at height 0.5 its half-size is 1 and its alpha 60, and from
// height 1 up the quad has no area.
BallShadowParams BallGlowValues() {
  return BallShadowParams{g_fBallGlowH,  g_fBallGlowR0, g_fBallGlowR1,
                          g_nBallGlowA0, g_nBallGlowA1,
                          tzColour{{Channel(g_nBallGlowRed), Channel(g_nBallGlowGreen), Channel(g_nBallGlowBlue), 255}}};
}

void BallBlobAt(const BallShadowParams& params, f32 height, f32* halfSize, s32* alpha) {
  // Clamping holds the end values below the ground and above the reference height, which must not
  // be zero. With the ball shadow's starting values, height 1.5 gives t = 0.5, a half-size of
  // 0.3875 and an alpha of 88.
  const f32 t = tzClamp01(height / params.fReferenceHeight);
  *halfSize = (1.0f - t) * params.fRadius0 + t * params.fRadius1;
  *alpha = AlphaOf((1.0f - t) * static_cast<f32>(params.nAlpha0) + t * static_cast<f32>(params.nAlpha1));
}

// Size scales with the item's radius, alpha does not. Radius 0.5 at height 5 gives an alpha of 99
// and a half-size of 1.4375.
void PowerupBlobAt(f32 radius, f32 height, f32* halfSize, s32* alpha) {
  const f32 t = tzClamp01(height / kPowerupReferenceHeight);
  *alpha = AlphaOf(kPowerupAlpha0 * (1.0f - t) + kPowerupAlpha1 * t);
  *halfSize = radius * (kPowerupSize0 * (1.0f - t) + kPowerupSize1 * t);
}

void DrawBallShadow(const tzVector3& position, const BallShadowParams& params, bool glow) {
  // Both textures are looked up once, on the first call, whichever blob that call draws.
  static const u32 s_Glow = glGetTexture(kGlowTexture);
  static const u32 s_Shadow = glGetTexture(kShadowTexture);
  f32 r = 0.0f;
  s32 alpha = 0;
  BallBlobAt(params, position.z, &r, &alpha);
  tzColour colour = params.colour;
  colour.c[TZ_COLOUR_ALPHA] = static_cast<u8>(alpha);
  DrawBlob(position.x, position.y, r, colour, glow ? s_Glow : s_Shadow, glow ? GLB_ScaledAdditive : GLB_Standard,
           /*alphaTest=*/true, glAppGetNoFogUserData());
}

// The height only sets size and alpha; the quad itself lies at BLOB_HEIGHT.
void DrawShadow(float radius, float x, float y, float z) {
  static const u32 s_Shadow = glGetTexture(kShadowTexture);
  f32 r = 0.0f;
  s32 alpha = 0;
  PowerupBlobAt(radius, z, &r, &alpha);
  DrawBlob(x, y, r, tzColour{{255, 255, 255, static_cast<u8>(alpha)}}, s_Shadow, GLB_Standard, /*alphaTest=*/false,
           nullptr);
}
