// The packet attach policy: the passes of glossy, shadow-mapped and
// environment-lit packets, the view moves of translucent world packets, the
// movie's three planes, and the application's user-data blocks.
#include "global/src/gamerender/shoottoscoremeter.h"
#include "global/src/glapp/glapp.h"

#include <algorithm>
#include <cstring>

#include "engine/global/src/gl/glmemory.h"
#include "engine/global/src/gl/glstate.h"
#include "global/src/render/renderunit.h"
#include "sdk/os/os.h"

const u32 MovieTexture_Y = glGetTexture(GLAPP_MOVIE_Y);
const u32 MovieTexture_U = glGetTexture(GLAPP_MOVIE_U);
const u32 MovieTexture_V = glGetTexture(GLAPP_MOVIE_V);
const u32 MovieProgram = glGetProgram(GLAPP_MOVIE_PROGRAM);

void* glapp_CoPlanarUserData = nullptr;
void* glapp_NoFogUserData = nullptr;
void* glapp_NoRasterizedAlphaUserData = nullptr;
#if TZ_RELEASE
void* glapp_OnePassFresnelUserData = nullptr;
#endif

namespace {

// ---- tex config bits ------------------------------------------------------------------

constexpr u8 kDiffuseBit = 0x01;
constexpr u8 kShadowBit = 0x04;
constexpr u8 kSelfIllumBit = 0x08;
constexpr u8 kGlossBit = 0x10;

// The packet's stage bits, without tex config bits 6 and 7.
u8 Stages(const glModelPacket* p) { return p->state.texconfig & GLTT_AllSlots_bits; }
// The packet's stages replaced, bits 6 and 7 kept.
void SetStages(glModelPacket* p, u8 stages) {
  p->state.texconfig = static_cast<u8>((p->state.texconfig & ~GLTT_AllSlots_bits) | stages);
}

// ---- small edits of a copy -------------------------------------------------------------

u32 Blending(const glModelPacket* p) { return glGetRasterState(p->state.raster, GLS_AlphaBlend); }
void SetBlending(glModelPacket* p, eGLBlend blend) { glSetRasterState(p->state.raster, GLS_AlphaBlend, blend); }

// A copy with a user-data table of its own, so that blocks may be attached
// and detached without touching the packet it came from.
glModelPacket* Copy(const glModelPacket* p) { return glModelPacketDup(p, /*dupUserData=*/true); }

// Attaches the block unless the packet has one of its type.
void AttachUnlessPresent(void* block, eGLUserData type, glModelPacket* p) {
  if (block != nullptr && !glUserHasType(type, p)) glUserAttach(block, p, /*resource=*/false);
}

// The frame's white constant colour on the packet.
void AttachWhite(glModelPacket* p) {
  void* block = glUserAlloc(GLUD_ConstantColour, 4, /*resource=*/false);
  if (block == nullptr) return;
  std::memset(glUserGetData(block), 0xFF, 4);
  glUserAttach(block, p, /*resource=*/false);
}

// The index of the packet's first stream of the kind, or -1.
int FindStream(const glModelPacket* p, eGLStream kind) {
  for (int i = 0; i < p->numStreams; ++i) {
    if (p->streams[i].id == kind) return i;
  }
  return -1;
}

// A frame-memory copy of the packet's stream descriptors with room for
// `extra` more; null when the frame has no memory left.
glModelStream* CopyStreams(const glModelPacket* p, int extra) {
  const u32 count = static_cast<u32>(p->numStreams) + static_cast<u32>(extra);
  auto* streams = static_cast<glModelStream*>(glFrameAlloc(count * sizeof(glModelStream), GLM_Header));
  if (streams != nullptr && p->numStreams != 0) std::memcpy(streams, p->streams, p->numStreams * sizeof(glModelStream));
  return streams;
}

void AttachAt(eGLView view, u32 layer, const glModelPacket* p) {
  gl_ViewAttachPacket(view, std::min(layer, GLAPP_MAX_LAYER), p);
}

// ---- the passes ----------------------------------------------------------------------------

// The base pass of a glossy packet: everything but the gloss.
glModelPacket* WithoutGloss(const glModelPacket* p) {
  glModelPacket* base = Copy(p);
  if (base == nullptr) return nullptr;
  SetStages(base, static_cast<u8>(Stages(base) & ~kGlossBit));
  glUserDetach(GLUD_Specular, base);
  return base;
}

// The gloss pass: the gloss texture alone, added over the base pass, unlit.
glModelPacket* GlossPass(const glModelPacket* p) {
  glModelPacket* gloss = Copy(p);
  if (gloss == nullptr) return nullptr;
  glUserDetach(GLUD_Light, gloss);
  SetStages(gloss, GLAPP_GLOSS_PASS_STAGES);
  gloss->state.texture[GLTT_Diffuse] = BlackTexture;
  SetBlending(gloss, GLB_Additive);
  return gloss;
}

// The shadow pass: the baked shadow map drawn over the base pass as its
// diffuse texture, through the shadow coordinates, darkening what is there.
glModelPacket* ShadowPass(const glModelPacket* p) {
  glModelPacket* shadow = Copy(p);
  if (shadow == nullptr) return nullptr;
  SetStages(shadow, GLAPP_SHADOW_PASS_STAGES);
  shadow->state.texture[GLTT_Diffuse] = shadow->state.texture[GLTT_Shadow];
  SetBlending(shadow, GLB_Luminance);
  glSetRasterState(shadow->state.raster, GLS_DepthWrite, 0);
  glUserDetach(GLUD_Light, shadow);
  shadow->state.program = UnlitProgram;
  AttachWhite(shadow);
  AttachUnlessPresent(glapp_NoFogUserData, GLUD_NoFog, shadow);
  const int diffuse = FindStream(p, GLStream_Diffuse);
  const int baked = FindStream(p, GLStream_Shadow);
  if (diffuse < 0 || baked < 0) {
    // A model whose packet names a shadow stage but lacks one of the two
    // coordinate streams: the pass keeps the streams it has.
    OSReport("glplatAttachPacket: a shadow-mapped packet without %s coordinates; its shadow pass keeps its streams\n",
             diffuse < 0 ? "diffuse" : "shadow");
    return shadow;
  }
  glModelStream* streams = CopyStreams(p, 0);
  if (streams == nullptr) return shadow;
  streams[diffuse] = p->streams[baked];
  streams[diffuse].id = GLStream_Diffuse;
  shadow->streams = streams;
  return shadow;
}

// The views whose blended packets move so that they draw after the world.
bool IsWorldView(eGLView view) { return view == GLV_Shadowed || view == GLV_WorldShadowed || view == GLV_Unshadowed; }

// The policy as it goes: the packet to attach last, its view and its layer.
struct Attachment {
  eGLView view;
  u32 layer;
  const glModelPacket* cur;
};

// Co-planar decals draw just in front of what they lie on.
bool CoPlanar(Attachment& a) {
  if (a.view != GLV_CoPlanar || a.cur->indexBuffer == 0 || glUserHasType(GLUD_CoPlanar, a.cur)) return true;
  glModelPacket* decal = Copy(a.cur);
  if (decal == nullptr) return false;
  AttachUnlessPresent(glapp_CoPlanarUserData, GLUD_CoPlanar, decal);
  glSetRasterState(decal->state.raster, GLS_DepthFunc, GLD_Less);
  glSetRasterState(decal->state.raster, GLS_DepthTest, 1);
  glSetRasterState(decal->state.raster, GLS_DepthWrite, 1);
  a.cur = decal;
  a.layer += 1;
  return true;
}

bool Translucent(Attachment& a) {
  if (!glUserHasType(GLUD_Translucent, a.cur)) return true;
  glModelPacket* blended = glModelPacketDup(a.cur, /*dupUserData=*/false);
  if (blended == nullptr) return false;
  SetBlending(blended, GLB_Standard);
  a.cur = blended;
  return true;
}

// Gloss over a bump map, or over a baked shadow map: the base pass now, the
// gloss pass one layer later.
bool Gloss(Attachment& a) {
  const u8 config = a.cur->state.texconfig;
  if (config != GLAPP_GLOSS_BUMP && config != GLAPP_GLOSS_SHADOW && config != GLAPP_GLOSS_SHADOW_BUMP) return true;
  glModelPacket* gloss = GlossPass(a.cur);
  glModelPacket* base = WithoutGloss(a.cur);
  if (gloss == nullptr || base == nullptr) return false;
  AttachAt(a.view, a.layer, base);
  a.cur = gloss;
  a.layer += 1;
  return true;
}

// A baked shadow map: the base pass one layer up, the shadow pass after it.
bool ShadowMap(Attachment& a) {
  const u8 config = a.cur->state.texconfig;
  if (config != GLAPP_SHADOW && config != GLAPP_SHADOW_BUMP) return true;
  glModelPacket* base = Copy(a.cur);
  glModelPacket* shadow = ShadowPass(a.cur);
  if (base == nullptr || shadow == nullptr) return false;
  SetStages(base, static_cast<u8>(Stages(base) & ~kShadowBit));
  AttachAt(a.view, a.layer + 1, base);
  a.cur = shadow;
  a.layer += 2;
  return true;
}

// Blended world packets draw after the opaque world: under the world's
// darkening while it is on, so that it covers them, and otherwise with the
// characters.
void MoveBlended(Attachment& a, bool blended) {
  if (!blended) return;
  if (IsWorldView(a.view)) {
    const WorldDarkening* darkening = WorldDarkening::Instance();
    if (darkening != nullptr && darkening->mActive) {
      a.view = GLV_Unshadowed;
      a.layer += 1;
    } else {
      a.view = GLV_Characters;
      a.layer += 2;
    }
  } else if (a.view == GLV_Characters) {
    a.layer += 1;
  }
}

// Environment lighting: the packet without it now, the lighting added a
// layer later.
bool EnvDiffuse(Attachment& a) {
  if (!glUserHasType(GLUD_EnvDiffuse, a.cur)) return true;
  glModelPacket* first = Copy(a.cur);
  glModelPacket* second = Copy(a.cur);
  if (first == nullptr || second == nullptr) return false;
  SetStages(first, static_cast<u8>(Stages(first) & ~(kGlossBit | kSelfIllumBit)));
  glUserDetach(GLUD_EnvDiffuse, first);
  AttachUnlessPresent(glapp_NoRasterizedAlphaUserData, GLUD_NoRasterizedAlpha, first);
  AttachAt(a.view, a.layer, first);
  second->state.texture[GLTT_Diffuse] = BlackTexture;
  SetBlending(second, GLB_ScaledAdditive);
  glUserDetach(GLUD_Light, second);
  AttachUnlessPresent(glapp_NoFogUserData, GLUD_NoFog, second);
  a.cur = second;
  a.layer += 1;
  return true;
}

}  // namespace

// ---- the hooks --------------------------------------------------------------------------------

void glplatAttachPacket(eGLView view, u32 layer, const glModelPacket* packet) {
  Attachment a{view, layer, packet};
  // Particles, screen effects and the front end keep their packets whole.
  if (view >= GLV_Particles) {
    AttachAt(view, layer, packet);
    return;
  }
  // A copy that cannot be had (the frame's memory is spent) ends the
  // splitting: what is left draws as it is.
  if (!CoPlanar(a) || !Translucent(a)) {
    AttachAt(a.view, a.layer, a.cur);
    return;
  }
  // Whether the packet is translucent is settled here: the passes below
  // blend onto their base pass, which does not make the packet translucent.
  const bool blended = Blending(a.cur) != GLB_None;
  if (Gloss(a) && ShadowMap(a)) {
    MoveBlended(a, blended);
    EnvDiffuse(a);
  }
  AttachAt(a.view, a.layer, a.cur);
}

const glModelPacket* glplatModifyPacket(eGLView view, const glModelPacket* packet) {
  if (packet->state.texture[GLTT_Diffuse] != MovieTexture_Y) return packet;
  glModelPacket* movie = glModelPacketDup(packet, /*dupUserData=*/false);
  if (movie == nullptr) return packet;
  glSetRasterState(movie->state.raster, GLS_AlphaTest, GLA_None);
  SetBlending(movie, GLB_None);
  movie->state.program = MovieProgram;
  movie->state.texture[GLTT_Diffuse] = MovieTexture_Y;
  movie->state.texture[GLTT_Detail] = MovieTexture_U;
  movie->state.texture[GLTT_Shadow] = MovieTexture_V;
  SetStages(movie, GLAPP_MOVIE_STAGES);
  const eGLTextureState wraps[3] = {GLTS_DiffuseWrap, GLTS_DetailWrap, GLTS_ShadowWrap};
  const eGLTextureState filters[3] = {GLTS_DiffuseFilter, GLTS_DetailFilter, GLTS_ShadowFilter};
  for (int plane = 0; plane < 3; ++plane) {
    glSetTextureState(movie->state.texturestate, wraps[plane], GLTM_ClampClamp);
    glSetTextureState(movie->state.texturestate, filters[plane], GLTF_Linear);
  }
  // The two colour planes are read through the picture's own coordinates.
  const int diffuse = FindStream(packet, GLStream_Diffuse);
  if (diffuse < 0) return movie;
  glModelStream* streams = CopyStreams(packet, 1);
  if (streams == nullptr) return movie;
  streams[packet->numStreams] = packet->streams[diffuse];
  streams[packet->numStreams].id = GLStream_Detail;
  movie->streams = streams;
  movie->numStreams = static_cast<u8>(packet->numStreams + 1);
  return movie;
}

// ---- start-up -----------------------------------------------------------------------------------

void glAppStartup() {
  glapp_CoPlanarUserData = glUserAlloc(GLUD_CoPlanar, 0, /*resource=*/true);
  glapp_NoFogUserData = glUserAlloc(GLUD_NoFog, 0, /*resource=*/true);
  glapp_NoRasterizedAlphaUserData = glUserAlloc(GLUD_NoRasterizedAlpha, 0, /*resource=*/true);
#if TZ_RELEASE
  glapp_OnePassFresnelUserData = glUserAlloc(GLUD_OnePassFresnel, 0, /*resource=*/true);
#endif
}

void* glAppGetNoFogUserData() { return glapp_NoFogUserData; }
void* glAppGetCoPlanarUserData() { return glapp_CoPlanarUserData; }
#if TZ_RELEASE
void* glAppGetOnePassFresnelUserData() { return glapp_OnePassFresnelUserData; }
#endif

// ---- development ----------------------------------------------------------------------------------

const char* gld_ViewName(int view) {
  static const char* const kNames[GLV_Num] = {
      "ShadowTexture",   "GrabTexture", "Skybox",         "Shadowed",
      "Shadow0",         "ShadowBlend0", "WorldShadowed", "Unshadowed",
      "BigBlackPolygon", "Warble",      "WarbleBlend",    "Characters",
      "CoPlanar",        "Shadow1",     "ShadowBlend1",   "UnsortedPerspective",
      "DepthOfField",    "LingeringParticles", "Particles", "InvisiblePlane",
      "ElectricFence",   "CameraSpace", "ScreenBlur",     "ScreenBlur2",
      "ScreenGrab",      "FrontEnd",    "UnsortedOrtho",  "Transitions3D",
      "Transitions",     "Anark3DBG",   "Anark",          "Anark3DFG",
      "Debug"};
  if (view < 0 || view >= GLV_Num) return "[bad view]";
  return kNames[view];
}
