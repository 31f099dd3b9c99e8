// The frame send's user-data switch: skinning matrices, point, directional
// and specular lights, the shadow-map test, and the per-packet switches the
// draw consumes.
#include <cmath>

#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glmodel.h"
#include "engine/lunabox/src/glplat/glxframe.h"
#include "engine/lunabox/src/glplat/glxmatrix.h"
#include "engine/lunabox/src/glplat/glxtev.h"
#include "engine/lunabox/src/glplat/glxzk.h"
#include "sdk/os/os.h"

namespace {

// Payloads that carry records start with their count.
constexpr u32 kCountBytes = 4;
// The shadow-volume mode that is the shadow-map test.
constexpr u32 kShadowMapTest = 3;
// The shadow map's red is compared against this.
constexpr u8 kShadowCompare = 64;
// Distance attenuation of point lights.
constexpr float kPointLightReach = 0.666f;
constexpr float kPointLightBrightness = 0.5f;
constexpr float kSpecularBoost = 1.25f;

// Overlays the specular payload directly, so field order and sizes are part of the data format: 12
// bytes of direction, 16 of colour, then two 4-byte floats make 36.
struct SpecularRecord {
  tzVector3 direction;
  tzFloatColour colour;
  f32 intensity;
  f32 shininess;
};
// Records are read in place as arrays, so a size change here would shift every record after the
// first.
static_assert(sizeof(SpecularRecord) == 36 && sizeof(GLLightUserData) == 40 &&
                  sizeof(GLDirectionalLightUserData) == 28 && sizeof(GLSkinUserData) == 52,
              "user-data records keep their documented sizes");

// Converts a light colour component to a byte, clamping at both ends. The negated test also sends
// NaN to 0, which keeps the cast defined; the cast drops the fraction.
u8 Scaled(float value) {
  const float v = value * GLX_COLOUR_SCALE;
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<u8>(v);
}

// The same clamping as Scaled but over the full byte range: 0.5 becomes 127.5 and is cut to 127,
// and 1.0 or more gives 255.
u8 Byte(float value) {
  const float v = value * 255.0f;
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<u8>(v);
}

tzColour ColourOf(const tzFloatColour& c) {
  return tzColour{{Byte(c.c[0]), Byte(c.c[1]), Byte(c.c[2]), Byte(c.c[3])}};
}

// A zero vector is left as it is, which avoids a division by zero.
void Normalise(tzVector3& v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (length > 0.0f) {
    v.x /= length;
    v.y /= length;
    v.z /= length;
  }
}

// Clamps the count stored at the front of the payload, so a larger list uses just its first
// records and the light slots of each kind are not overrun.
u32 RecordCount(const void* payload, u32 limit) {
  const u32 count = *static_cast<const u32*>(payload);
  return count < limit ? count : limit;
}

// The first record starts straight after the four-byte count. The pointer refers into the payload;
// nothing is copied.
template <typename T>
const T* Records(const void* payload) {
  return reinterpret_cast<const T*>(static_cast<const u8*>(payload) + kCountBytes);
}

// A null table entry means the packet doesn't carry that type, and the null is passed on for the
// caller to test.
const void* Payload(void** table, eGLUserData type) {
  return table[type] != nullptr ? glUserGetData(table[type]) : nullptr;
}

// Channel 0 lit by the light slots: ambient from the register, material from
// the vertex colour (or the register after a diffuse colour).
void LightChannel0(u32 mask, bool materialFromRegister) {
  // Only the colour half of channel 0 is switched here; its alpha control is left alone.
  ZKSetChanCtrl(ZK_COLOR0, true, ZK_SRC_REG, materialFromRegister ? ZK_SRC_REG : ZK_SRC_VTX, mask, ZK_DF_CLAMP,
                ZK_AF_SPOT);
  // Remembered so that the next glx_SwitchUserData knows lighting must be turned off, and so that
  // a diffuse colour can reissue the same mask.
  glx_prevLightMask = mask;
}

// Loads one position matrix and one normal matrix per bone. It reads the global mview, which must
// therefore hold the right view before this runs.
void Skin(const glModelPacket* packet, const void* payload) {
  // The packet's own model-view in the interface's layout; each bone is applied before it.
  float packetModelView[3][4];
  tzMatrix4 packetMatrix, combined;
  packetMatrix.SetIdentity();
  // The identity set above already serves packets that use the shared identity matrix, so the
  // lookup is skipped for them.
  if (packet->state.matrix != glGetIdentityMatrix()) glGetMatrix(packet->state.matrix, packetMatrix);
  tzMultMatrices(combined, packetMatrix, mview);
  glxCopyMatrix(packetModelView, combined);

  const u32 count = *static_cast<const u32*>(payload);
  const GLSkinUserData* records = Records<GLSkinUserData>(payload);
  for (u32 i = 0; i < count; ++i) {
    // The slot is a matrix id rather than a bone number. Each matrix is three rows, so valid ids
    // are multiples of three: 7 would be refused because it points into the middle of a matrix.
    const s32 slot = records[i].reg + GLX_SKIN_SLOT_OFFSET;
    // Only position matrices 1 to 9 belong to bones; anything else would
    // overwrite texture matrices or the packet's own matrix.
    if (slot < static_cast<s32>(ZK_PNMTX1) || slot > static_cast<s32>(ZK_PNMTX9) || slot % 3 != 0) {
      OSReport("glx_SwitchUserData: refused skin record %u with matrix slot %d\n", i, records[i].reg);
      continue;
    }
    float bone[3][4];
    // The record's matrix is twelve floats, row by row: row 1, column 2 comes from mat[6].
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) bone[r][c] = records[i].mat[r * 4 + c];
    float m[3][4];
    glxMultAffine(m, packetModelView, bone);
    ZKLoadPosMtxImm(m, static_cast<u32>(slot));
    // The normal matrix goes to the same slot and comes from the same product, so lighting follows
    // the bone along with the positions.
    glxLoadNormalMatrix(m, static_cast<u32>(slot));
  }
}

// Builds the light mask on every call but loads the lights only while the reload flag is set. With
// the flag clear, the records supply just their count, and the lights already in the slots are
// used again.
void PointLights(const void* payload) {
  const u32 count = RecordCount(payload, GLX_LIGHTS_PER_KIND);
  const GLLightUserData* lights = Records<GLLightUserData>(payload);
  u32 mask = 0;
  for (u32 i = 0; i < count; ++i) {
    if (glx_ReloadPointLights) glx_LoadLight(lights[i], i);
    mask |= ZK_LIGHT0 << i;
  }
  // Loaded lights hold eye-space values, so the flag has to be raised again when mview or the
  // lights change.
  glx_ReloadPointLights = false;
  if (g_bAllowLighting) LightChannel0(mask, /*materialFromRegister=*/false);
}

// Loads its lights on every call, into the same slots from ZK_LIGHT0 upwards that the point lights
// use.
void DirectionalLights(const void* payload) {
  const u32 count = RecordCount(payload, GLX_LIGHTS_PER_KIND);
  const GLDirectionalLightUserData* lights = Records<GLDirectionalLightUserData>(payload);
  u32 mask = 0;
  for (u32 i = 0; i < count; ++i) {
    ZKLightObj light = {};
    const tzFloatColour& c = lights[i].colour;
    ZKInitLightColor(&light, ZKColor{Scaled(c.c[0]), Scaled(c.c[1]), Scaled(c.c[2]), Scaled(c.c[3])});
    tzVector3 eye;
    tzMultDirVectorMatrix(eye, lights[i].direction, mview);
    // A directional light is placed as a position very far along its eye-space direction, with
    // distance attenuation off so that the distance doesn't dim it.
    ZKInitLightPos(&light, eye.x * GLX_FAR_LIGHT, eye.y * GLX_FAR_LIGHT, eye.z * GLX_FAR_LIGHT);
    ZKInitLightAttnA(&light, 1.0f, 0.0f, 0.0f);
    ZKInitLightDistAttn(&light, GLX_FAR_LIGHT, 1.0f, ZK_DA_OFF);
    ZKLoadLightObjImm(&light, ZK_LIGHT0 << i);
    mask |= ZK_LIGHT0 << i;
  }
  if (g_bAllowLighting) LightChannel0(mask, /*materialFromRegister=*/false);
  // The point lights' slots have just been overwritten. Without this, the next packet with point
  // lights would be lit by these directional ones.
  glx_ReloadPointLights = true;
}

void SpecularLights(const void* payload) {
  const u32 count = RecordCount(payload, GLX_LIGHTS_PER_KIND);
  const SpecularRecord* lights = Records<SpecularRecord>(payload);
  u32 mask = 0;
  for (u32 i = 0; i < count; ++i) {
    // Specular lights take slots from GLX_SPECULAR_LIGHT0 on, so bit i of the list is not bit i of
    // the mask.
    const u32 bit = ZK_LIGHT0 << (GLX_SPECULAR_LIGHT0 + i);
    if (glx_ReloadSpecLights) {
      tzVector3 direction = lights[i].direction;
      Normalise(direction);
      tzVector3 eye;
      tzMultDirVectorMatrix(eye, direction, mview);
      // Normalised a second time because mview may carry a scale that changes the length.
      Normalise(eye);
      ZKLightObj light = {};
      ZKInitSpecularDir(&light, eye.x, eye.y, eye.z);
      const tzFloatColour& c = lights[i].colour;
      const float k = lights[i].intensity * kSpecularBoost;
      ZKInitLightColor(&light, ZKColor{Scaled(c.c[0] * k), Scaled(c.c[1] * k), Scaled(c.c[2] * k), Scaled(c.c[3] * k)});
      const float half = 0.5f * lights[i].shininess;
      // The last three coefficients add up to one for any shininess: a shininess of 32 gives 16, 0
      // and -15.
      ZKInitLightAttn(&light, 0.0f, 0.0f, 1.0f, half, 0.0f, 1.0f - half);
      ZKLoadLightObjImm(&light, bit);
    }
    mask |= bit;
  }
  glx_ReloadSpecLights = false;
  if (g_bAllowSpecular) {
    // Specular light goes through the second colour channel, which is off by default, so the
    // channel count must be raised as well.
    zkSetNumChans(2);
    ZKSetChanCtrl(ZK_COLOR1, true, ZK_SRC_REG, ZK_SRC_REG, mask, ZK_DF_NONE, ZK_AF_SPEC);
    glx_prevSpecMask = mask;
  }
}

void ShadowMapTest() {
  // The combiner stages are overwritten below, so the texture configuration is marked dirty.
  glx_DirtyFlags |= GLX_CB_TEXCONFIG;
  glxSetShadowVolumeCombiner();
  // Stage 0 reads the map through swap table 3, which is how the map's red reaches the alpha input
  // tested below.
  ZKSetTevSwapMode(ZK_TEVSTAGE0, ZK_TEV_SWAP0, ZK_TEV_SWAP3);
  zkSetNumTevStages(3);
  // Register 1's colour enters at stage 0 and the next two stages pass it on unchanged; only the
  // alpha carries the test.
  ZKSetTevColorIn(ZK_TEVSTAGE0, ZK_CC_ZERO, ZK_CC_ZERO, ZK_CC_ZERO, ZK_CC_C1);
  ZKSetTevColorIn(ZK_TEVSTAGE1, ZK_CC_ZERO, ZK_CC_ZERO, ZK_CC_ZERO, ZK_CC_CPREV);
  ZKSetTevColorIn(ZK_TEVSTAGE2, ZK_CC_ZERO, ZK_CC_ZERO, ZK_CC_ZERO, ZK_CC_CPREV);
  // K where the map's red is above register 0's alpha, else 0.
  zkSetTevAlphaIn(ZK_TEVSTAGE0, ZK_CA_TEXA, ZK_CA_A0, ZK_CA_KONST, ZK_CA_ZERO);
  zkSetTevAlphaOp(ZK_TEVSTAGE0, ZK_TEV_COMP_A8_GT, ZK_TB_ZERO, ZK_CS_SCALE_1, true, ZK_TEVPREV);
  // K - K x prev = K x (1 - prev).
  zkSetTevAlphaIn(ZK_TEVSTAGE1, ZK_CA_ZERO, ZK_CA_KONST, ZK_CA_APREV, ZK_CA_KONST);
  zkSetTevAlphaOp(ZK_TEVSTAGE1, ZK_TEV_SUB, ZK_TB_ZERO, ZK_CS_SCALE_1, true, ZK_TEVPREV);
  // Multiplies the result by register 1's alpha. With K at full, a map red of 64 or less ends as
  // the shadow colour's alpha, and 65 or more ends as 0.
  zkSetTevAlphaIn(ZK_TEVSTAGE2, ZK_CA_ZERO, ZK_CA_A1, ZK_CA_APREV, ZK_CA_ZERO);
  zkSetTevAlphaOp(ZK_TEVSTAGE2, ZK_TEV_ADD, ZK_TB_ZERO, ZK_CS_SCALE_1, true, ZK_TEVPREV);
  ZKSetTevColor(ZK_TEVREG0, ZKColor{kShadowCompare, kShadowCompare, kShadowCompare, kShadowCompare});
  ZKSetTevColor(ZK_TEVREG1, rshadow_colour[prev_view == GLV_ShadowBlend1 ? 1 : 0]);
}

}  // namespace

// ---- lights --------------------------------------------------------------------------------------------

void glx_LoadLight(const GLLightUserData& source, u32 slot) {
  // Loads one point light into the given slot, converted to eye space with the current mview. An
  // outer radius of exactly zero selects a directional light.
  ZKLightObj light = {};
  const float k = source.intensity;
  const tzFloatColour& c = source.colour;
  ZKInitLightColor(&light, ZKColor{Scaled(c.c[0] * k), Scaled(c.c[1] * k), Scaled(c.c[2] * k), Scaled(c.c[3] * k)});
  ZKInitLightAttnA(&light, 1.0f, 0.0f, 0.0f);
  if (source.outerRadius == 0.0f) {
    // With no radius, worldPosition is read as a direction, so it is normalised and transformed
    // without translation.
    tzVector3 direction = source.worldPosition;
    Normalise(direction);
    tzVector3 eye;
    tzMultDirVectorMatrix(eye, direction, mview);
    ZKInitLightPos(&light, eye.x * GLX_FAR_LIGHT, eye.y * GLX_FAR_LIGHT, eye.z * GLX_FAR_LIGHT);
    ZKInitLightDistAttn(&light, GLX_FAR_LIGHT, 1.0f, ZK_DA_OFF);
  } else {
    tzVector3 eye;
    tzMultPosVectorMatrix(eye, source.worldPosition, mview);
    ZKInitLightPos(&light, eye.x, eye.y, eye.z);
    // A radius of 10 gives a reference distance of 6.66 at brightness 0.5.
    ZKInitLightDistAttn(&light, kPointLightReach * source.outerRadius, kPointLightBrightness, ZK_DA_STEEP);
  }
  ZKLoadLightObjImm(&light, ZK_LIGHT0 << slot);
}

// ---- the switch --------------------------------------------------------------------------------------------

void glx_SwitchUserData(const glModelPacket* packet) {
  if (glx_AlwaysReloadLights) {
    glx_ReloadPointLights = true;
    glx_ReloadSpecLights = true;
  }
  const tzColour ambient = {{world_ambient.r, world_ambient.g, world_ambient.b, world_ambient.a}};
  // Undoes any ambient colour the previous packet set. The cache drops the call when nothing
  // changed.
  zkSetChanAmbColour(0, ambient);
  // A non-zero mask means an earlier packet left lighting on; the same test for specular follows,
  // which also drops back to one channel.
  if (glx_prevLightMask != 0) {
    ZKSetChanCtrl(ZK_COLOR0, false, ZK_SRC_REG, ZK_SRC_VTX, ZK_LIGHT_NULL, ZK_DF_NONE, ZK_AF_NONE);
    glx_prevLightMask = 0;
  }
  if (glx_prevSpecMask != 0) {
    zkSetNumChans(1);
    ZKSetChanCtrl(ZK_COLOR1A1, false, ZK_SRC_REG, ZK_SRC_REG, ZK_LIGHT_NULL, ZK_DF_NONE, ZK_AF_NONE);
    glx_prevSpecMask = 0;
  }
  glx_ClearPacketSwitches();
  ZKSetScissor(0, 0, GLX_SCREEN_W, GLX_SCREEN_H);
  zkSetCoPlanar(false);

  // The resets above come before this test, so a null packet or one without user data still
  // returns the state to its defaults.
  if (packet == nullptr || packet->userData == nullptr) return;
  void** table = packet->userData;

  // Skin reads mview, while the viewport case below only records its view for later. For skinned
  // shadow-texture packets the packet's own view must therefore be in mview before the loop
  // starts.
  if (prev_view == GLV_ShadowTexture && table[GLUD_Skin] != nullptr && table[GLUD_Viewport] != nullptr) {
    const auto* viewport = static_cast<const GLViewportUserData*>(Payload(table, GLUD_Viewport));
    glGetMatrix(viewport->view, mview);
  }

  // Types are handled in enum order, not in the order the packet added them, and some cases depend
  // on what an earlier one left behind.
  for (u32 type = 0; type < GLUD_Num; ++type) {
    const void* payload = Payload(table, static_cast<eGLUserData>(type));
    if (payload == nullptr) continue;
    switch (type) {
      case GLUD_Skin: Skin(packet, payload); break;
      case GLUD_Light: PointLights(payload); break;
      case GLUD_ShadowVolume:
        if (*static_cast<const u32*>(payload) == kShadowMapTest) ShadowMapTest();
        break;
      case GLUD_Specular:
        if ((glx_texconfig & GLX_TEXCFG_GLOSS) != 0) SpecularLights(payload);
        break;
      case GLUD_Translucent: {
        const u8 alpha = Scaled(*static_cast<const f32*>(payload));
        // Translucency, constant colour and no-rasterized-alpha all write register 2, so if a
        // packet carries several, the last in enum order decides its value.
        ZKSetTevColor(ZK_TEVREG2, ZKColor{alpha, alpha, alpha, alpha});
        glx_translucent = true;
        break;
      }
      case GLUD_EnvDiffuse:
        if ((glx_texconfig & GLX_TEXCFG_GLOSS) != 0) glx_envdiffuse = true;
        break;
      case GLUD_ConstantColour: {
        const u8* rgba = static_cast<const u8*>(payload);
        ZKSetTevColor(ZK_TEVREG2, ZKColor{rgba[0], rgba[1], rgba[2], rgba[3]});
        glx_constantcolour = true;
        break;
      }
      case GLUD_Ambient: zkSetChanAmbColour(0, ColourOf(*static_cast<const tzFloatColour*>(payload))); break;
      case GLUD_Diffuse:
        zkSetChanMatColour(0, ColourOf(*static_cast<const tzFloatColour*>(payload)));
        // The mask was cleared at the top, so a non-zero value comes from a light type handled
        // earlier in this loop. Lighting is reissued with the same lights, now taking the material
        // from the register just set.
        if (glx_prevLightMask != 0 && g_bAllowLighting) LightChannel0(glx_prevLightMask, /*materialFromRegister=*/true);
        break;
      case GLUD_DirectionalLight: DirectionalLights(payload); break;
      case GLUD_Viewport: {
        const auto* v = static_cast<const GLViewportUserData*>(payload);
        g_viewport = glxViewport{v->x, v->y, v->w, v->h, v->view, v->projection};
        glx_viewport = true;
        break;
      }
      case GLUD_Scissor: {
        const auto* s = static_cast<const GLScissorUserData*>(payload);
        ZKSetScissor(s->xOrig, s->yOrig, s->wd, s->ht);
        break;
      }
      case GLUD_NoRasterizedAlpha:
        ZKSetTevColor(ZK_TEVREG2, ZKColor{255, 255, 255, 255});
        glx_norasterizedalpha = true;
        break;
      case GLUD_MobileDiffuse: glx_mobilediffuse = true; break;
      case GLUD_NoFog: glx_NoFog = true; break;
      case GLUD_CoPlanar: glx_CoPlanar = true; break;
      default: break;   // GLUD_ShadowBuffer: presence only, nothing here
    }
  }
}
