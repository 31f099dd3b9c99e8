// The world's frame: the light sets, the frustum, the drawing pass with its
// culling, and the translucency of the objects that fade or hide by camera.
#include <cmath>
#include <cstring>
#include <iterator>

#include "engine/global/src/math/scalar.h"
#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/rings.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/gl/glfont.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/glu/glinventory.h"
#include "global/src/ai/game.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/camera/matrixeffectcam.h"
#include "global/src/render/drawableobject.h"
#include "global/src/render/presentation.h"
#include "global/src/world/world.h"

// Draws the world once per frame. Render takes the frustum planes from the current view, rebuilds
// the light sets, then passes each drawable of the chosen map through RenderDrawable, which culls
// it, adjusts its translucency and draws it. The light sets must be built before the drawing,
// because the particle callback and the custom specular copies read the pointers left by
// CreateLightUserData. Translucency is kept in the drawable from frame to frame, so a fade builds
// up over several calls. The switches and fade steps below are read at each use, so changing them
// acts at once.
bool g_bClipToFrustum = true;
bool g_bFreezeFrustum = false;
bool g_bDrawBoundingSphere = false;
bool g_bDrawCullingInfo = false;
f32 g_fTransAdjustOccluded = WORLD_TRANS_ADJUST;
f32 g_fTransAdjustNotOccluded = WORLD_TRANS_ADJUST;
f32 g_fTransMinimum = WORLD_TRANS_MINIMUM;
#if !TZ_RELEASE
// These two stand in for the side and end cameras while the debug camera is on top; under other
// cameras they hide nothing.
bool g_bDebugIsSideCam = false;
bool g_bDebugIsEndCam = false;
#endif

namespace {

// A light record of the sets, and a specular record: the payloads of the
// graphics light and specular blocks after their 32-bit count.
constexpr u32 kCountBytes = sizeof(u32);
// Records are written straight into a raw block at a stride of sizeof, so padding or a new field
// would shift every record after the first.
static_assert(sizeof(GLLightUserData) == 10 * sizeof(f32), "a light record is ten floats");
static_assert(sizeof(GLSpecularUserData) == 9 * sizeof(f32), "a specular record is nine floats");

// Room for the lists of one frame, most lights first.
constexpr u32 kMaxListedLights = 256;

// The sets' luminance weights.
constexpr f32 kLumaRed = 0.3f;
constexpr f32 kLumaGreen = 0.59f;
constexpr f32 kLumaBlue = 0.11f;

// A block of the type holding count records of recordBytes, its count written.
void* AllocSet(eGLUserData type, u32 count, u32 recordBytes, bool resource) {
  // The block is a 4-byte count followed by the records: three lights of 40 bytes take 4 + 3 * 40
  // = 124 bytes. Null is returned when the allocation fails, and the callers test for it before
  // writing records.
  void* block = glUserAlloc(type, kCountBytes + count * recordBytes, resource);
  if (block != nullptr) std::memcpy(glUserGetData(block), &count, sizeof count);
  return block;
}

GLLightUserData* Records(void* block) {
  // The block must not be null; the records start just past the count.
  return reinterpret_cast<GLLightUserData*>(static_cast<u8*>(glUserGetData(block)) + kCountBytes);
}

GLSpecularUserData* SpecularRecords(void* block) {
  return reinterpret_cast<GLSpecularUserData*>(static_cast<u8*>(glUserGetData(block)) + kCountBytes);
}

GLLightUserData LightRecord(const LightObject& light) {
  GLLightUserData r;
  r.worldPosition = light.m_v3Position;
  r.colour = light.m_Colour;
  r.intensity = light.m_fIntensity;
  // A light without attenuation is written with both radii 0, whatever its own attenuation
  // distances are.
  const bool flat = (light.m_uEmitFlags & LF_NOATTEN) != 0;
  r.innerRadius = flat ? 0.0f : light.m_fFarAttenStart;
  r.outerRadius = flat ? 0.0f : light.m_fFarAttenEnd;
  return r;
}

GLLightUserData IntensityRecord(const LightObject& light) {
  GLLightUserData r = LightRecord(light);
  const tzFloatColour& c = light.m_Colour;
  // The luminance goes into the red channel alone. Colour (1, 0.5, 0) gives 0.3 + 0.295 + 0 =
  // 0.595; the weights sum to 1, so white stays at 1.
  r.colour = tzFloatColour{{kLumaRed * c.c[0] + kLumaGreen * c.c[1] + kLumaBlue * c.c[2], 0.0f, 0.0f, 1.0f}};
  return r;
}

// The top camera's type, or -1 with no camera.
s32 TopCameraType() {
  const cBaseCamera* top = tzDLRingGetStart(cCameraManager::m_cameraStack);
  return top != nullptr ? static_cast<s32>(top->GetType()) : -1;
}

// Fading: down while the object stands between the camera and the field.
void Fade(DrawableObject* drawable) {
  // The step is a fixed amount per call with no time factor. The minimum is applied last, so it
  // wins if it is ever set above 1.
  f32 t = drawable->m_translucency;
  if (cCameraManager::IsObjectOccludingField(drawable))
    t -= g_fTransAdjustOccluded;
  else
    t += g_fTransAdjustNotOccluded;
  if (t > 1.0f) t = 1.0f;
  if (t < g_fTransMinimum) t = g_fTransMinimum;
  drawable->m_translucency = t;
}

}  // namespace

// ---- light sets -----------------------------------------------------------------------------

void World::CreateLightUserData() {
  // Ascending walk, each list prepended: both end in descending hash order.
  const LightObject* lighting[kMaxListedLights];
  const LightObject* specular[kMaxListedLights];
  u32 numLighting = 0, numSpecular = 0;
  for (tzAVLTreeIterator<u32, LightObject*> it(m_lightMap.GetRoot(), m_lightMap.GetHeight()); !it.Done(); it.Next()) {
    const LightObject* light = it.Value();
    // The two tests are independent, so a light can enter both lists, one or neither. Once a list
    // holds 256 lights, the rest of the walk adds nothing to it.
    if ((light->m_uEmitFlags & LF_NOLIGHT) == 0 && numLighting < kMaxListedLights) {
      // The ranges overlap, which memmove allows and memcpy does not. The test above means at most
      // 255 pointers are moved, so the last one lands in the final slot.
      std::memmove(lighting + 1, lighting, numLighting * sizeof lighting[0]);
      lighting[0] = light;
      ++numLighting;
    }
    if ((light->m_uEmitFlags & LF_SPECULAR) != 0 && numSpecular < kMaxListedLights) {
      std::memmove(specular + 1, specular, numSpecular * sizeof specular[0]);
      specular[0] = light;
      ++numSpecular;
    }
  }

  m_nNumEffectLights = 0;
  const s32 effects = EmissionManager::GetNumLights();
  for (s32 i = 0; i < effects && m_nNumEffectLights < FX_MAX_EFFECT_LIGHTS; ++i) {
    const EffectsLight* fx = EmissionManager::GetLight(i);
    // A missing effect light takes no slot, so m_EffectLights stays packed from 0 to
    // m_nNumEffectLights - 1.
    if (fx == nullptr) continue;
    LightObject& light = m_EffectLights[m_nNumEffectLights++];
    // The slots are reused every frame; the reset keeps fields that are not assigned below from
    // carrying over an earlier light's values.
    light = LightObject{};
    light.m_v3Position = fx->m_v3Position;
    // Alpha carries the brightness, doubled: 255 gives an intensity of 2.0 and 128 gives about
    // 1.0.
    light.m_fIntensity = 2.0f * fx->m_Colour.c[TZ_COLOUR_ALPHA] / 255.0f;
    light.m_fFarAttenStart = 0.0f;
    light.m_fFarAttenEnd = fx->m_fRadius;
    const u8* c = fx->m_Colour.c;
    light.m_Colour = tzFloatColour{{c[TZ_COLOUR_RED] / 255.0f, c[TZ_COLOUR_GREEN] / 255.0f, c[TZ_COLOUR_BLUE] / 255.0f,
                                    c[TZ_COLOUR_ALPHA] / 255.0f}};
    light.m_fSquaredRadius = fx->m_fRadius * fx->m_fRadius;
  }

  // Cleared each frame so that a frame without lights leaves null, which cb_ParticleLighting tests
  // for, and not the previous frame's block.
  m_pLightData = nullptr;
  m_pIntensityData = nullptr;
  // Effect lights alone do not make a set; at least one of the world's own lights is needed.
  if (numLighting > 0) {
    const u32 total = numLighting + static_cast<u32>(m_nNumEffectLights);
    m_pLightData = AllocSet(GLUD_Light, total, sizeof(GLLightUserData), false);
    m_pIntensityData = AllocSet(GLUD_Light, total, sizeof(GLLightUserData), false);
    if (m_pLightData != nullptr && m_pIntensityData != nullptr) {
      GLLightUserData* lights = Records(m_pLightData);
      GLLightUserData* intensities = Records(m_pIntensityData);
      for (u32 i = 0; i < numLighting; ++i) {
        lights[i] = LightRecord(*lighting[i]);
        intensities[i] = IntensityRecord(*lighting[i]);
      }
      for (s32 i = 0; i < m_nNumEffectLights; ++i) {
        // Effect lights follow the world's lights: with 5 of those, the first effect light is
        // record 5.
        lights[numLighting + i] = LightRecord(m_EffectLights[i]);
        // Effect lights keep their full colour here, while the world's lights are reduced to
        // luminance.
        intensities[numLighting + i] = LightRecord(m_EffectLights[i]);
      }
    }
    // Built once, in the first frame that has lights, and kept from then on. It leaves out the
    // effect lights, since those change from frame to frame.
    if (m_pIntensityPerm == nullptr) {
      m_pIntensityPerm = AllocSet(GLUD_Light, numLighting, sizeof(GLLightUserData), true);
      if (m_pIntensityPerm != nullptr)
        for (u32 i = 0; i < numLighting; ++i) Records(m_pIntensityPerm)[i] = IntensityRecord(*lighting[i]);
    }
  }

  m_pSpecularData = nullptr;
  if (numSpecular > 0) {
    m_pSpecularData = AllocSet(GLUD_Specular, numSpecular, sizeof(GLSpecularUserData), false);
    if (m_pSpecularData != nullptr) {
      GLSpecularUserData* records = SpecularRecords(m_pSpecularData);
      for (u32 i = 0; i < numSpecular; ++i) {
        const LightObject& light = *specular[i];
        // The direction runs from the light's position towards the world origin and is not
        // normalised: a light at (0, 10, 0) gives (0, -10, 0).
        records[i].worldDirection =
            tzVector3{-light.m_v3Position.x, -light.m_v3Position.y, -light.m_v3Position.z};
        records[i].colour = light.m_Colour;
        records[i].intensity = light.m_fIntensity;
        records[i].exponent = WORLD_SPECULAR_EXPONENT;
      }
    }
  }

  // This set and the next hold one fixed light each and are built even when the world has no
  // lights of its own.
  m_pSTSIntensity = AllocSet(GLUD_Light, 1, sizeof(GLLightUserData), false);
  if (m_pSTSIntensity != nullptr) {
    GLLightUserData& r = Records(m_pSTSIntensity)[0];
    r.worldPosition = tzVector3{0.0f, 0.0f, -1.0f};
    r.colour = tzFloatColour{{1.0f, 1.0f, 1.0f, 1.0f}};
    r.intensity = 1.0f;
    r.innerRadius = 0.0f;
    r.outerRadius = 0.0f;
  }
  m_pPlayerNISLightData = AllocSet(GLUD_Light, 1, sizeof(GLLightUserData), false);
  if (m_pPlayerNISLightData != nullptr) {
    GLLightUserData& r = Records(m_pPlayerNISLightData)[0];
    r.worldPosition = tzVector3{0.0f, 0.0f, 0.0f};
    // The weights add up to 1, so this is white light in the same luminance-in-red form that
    // IntensityRecord writes.
    r.colour = tzFloatColour{{kLumaRed + kLumaGreen + kLumaBlue, 0.0f, 0.0f, 1.0f}};
    r.intensity = 1.0f;
    r.innerRadius = 0.0f;
    r.outerRadius = 0.0f;
  }
}

// Copies this frame's specular set and changes only the exponent, leaving the shared set as it was
// for other packets. The packet is read just for its gloss level. Null comes back when there is no
// specular set, no packet or no memory for the copy.
void* World::GetCustomSpecularData(const glModelPacket* packet, bool permanent) const {
  if (m_pSpecularData == nullptr || packet == nullptr) return nullptr;
  u32 count = 0;
  std::memcpy(&count, glUserGetData(m_pSpecularData), sizeof count);
  void* copy = AllocSet(GLUD_Specular, count, sizeof(GLSpecularUserData), permanent);
  if (copy == nullptr) return nullptr;
  std::memcpy(SpecularRecords(copy), SpecularRecords(m_pSpecularData), count * sizeof(GLSpecularUserData));
  const f32 gloss = static_cast<f32>(glGetTextureState(packet->state.texturestate, GLTS_GlossLevel) & 0xFFu);
  // More gloss means a lower exponent: level 0 gives the base plus the whole range, 21 the base
  // plus two thirds of it, and 63 the base alone.
  const f32 exponent = WORLD_CUSTOM_SPECULAR_BASE + WORLD_CUSTOM_SPECULAR_RANGE * (1.0f - gloss / 63.0f);
  for (u32 i = 0; i < count; ++i) SpecularRecords(copy)[i].exponent = exponent;
  return copy;
}

// ---- lit particle models -----------------------------------------------------------------------

glModel* cb_ParticleLighting(glModel* model) {
  const World* world = WorldManager::s_World;
  if (model == nullptr || world == nullptr) return model;
  // Looked up once, on the first call that has both a model and a world.
  static const u32 program = glGetProgram(WORLD_PARTICLE_LIT_PROGRAM);
  constexpr u8 kBumpLocalBit = 1u << GLTT_BumpLocal;
  for (u32 i = 0; i < model->numPackets; ++i) {
    glModelPacket& packet = model->packets[i];
    packet.state.program = program;
    packet.state.texture[GLTT_BumpLocal] = world->m_PlayerLightRamp;
    // The texture set above counts only with its bit in texconfig; the OR keeps the bits of the
    // packet's other textures.
    packet.state.texconfig = static_cast<u8>(packet.state.texconfig | kBumpLocalBit);
    // A world without lights has no intensity set this frame: the ramp alone.
    if (world->m_pIntensityData != nullptr) glUserAttach(world->m_pIntensityData, &packet, /*resource=*/false);
  }
  return model;
}

// ---- the frustum -------------------------------------------------------------------------------

void World::ExtractFrustumPlanes() {
  tzMatrix4 projection, view, m;
  glViewGetProjectionMatrix(GLV_Unshadowed, projection);
  glViewGetViewMatrix(GLV_Unshadowed, view);
  // The projection as the row vectors of the view matrix multiply it.
  const f32 swap = projection.e2[2][3];
  projection.e2[2][3] = projection.e2[3][2];
  projection.e2[3][2] = swap;
  projection.e2[2][2] -= 1.0f;
  tzMultMatrices(m, view, projection);
  // With row vectors, a point's clip coordinate k is its dot product with column k, so each column
  // can be handled as a plane.
  const auto column = [&m](int k) { return WorldPlane{m.e2[0][k], m.e2[1][k], m.e2[2][k], m.e2[3][k]}; };
  const WorldPlane c0 = column(0), c1 = column(1), c3 = column(3);
  // Each plane is one clip test written as a sum that is not negative inside: x <= w, x >= -w, y
  // >= -w and y <= w, in that order. For the first, w - x >= 0 is column 3 minus column 0.
  const WorldPlane planes[4] = {{c3.x - c0.x, c3.y - c0.y, c3.z - c0.z, c3.d - c0.d},
                                {c3.x + c0.x, c3.y + c0.y, c3.z + c0.z, c3.d + c0.d},
                                {c3.x + c1.x, c3.y + c1.y, c3.z + c1.z, c3.d + c1.d},
                                {c3.x - c1.x, c3.y - c1.y, c3.z - c1.z, c3.d - c1.d}};
  for (int i = 0; i < 4; ++i) {
    WorldPlane p = planes[i];
    const f32 length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    // With a normal of unit length the plane's value at a point is a distance in world units,
    // which can be set against a bounding radius: (0, 0, 2, 6) becomes (0, 0, 1, 3). A zero normal
    // is left alone to avoid dividing by 0.
    if (length > 0.0f) p = WorldPlane{p.x / length, p.y / length, p.z / length, p.d / length};
    m_frustumPlane[i] = p;
  }
  // The side planes already pass only what is in front of the eye.
  m_frustumPlane[4] = m_frustumPlane[2];
}

// ---- translucency ---------------------------------------------------------------------------------

void World::UpdateTranslucency(DrawableObject* drawable) {
  // The cases are tried in order and the first that fits decides: debug camera switches, then the
  // animated camera, then hiding, then fading. An object with both the hide and the fade flag is
  // therefore hidden outright under a side camera.
  const u32 flags = drawable->m_uObjectCreationFlags;
  const s32 camera = TopCameraType();
#if !TZ_RELEASE
  static bool s_bPrevSideCam = false;
  static bool s_bPrevEndCam = false;
  if (g_bDebugIsSideCam != s_bPrevSideCam || g_bDebugIsEndCam != s_bPrevEndCam) {
    s_bPrevSideCam = g_bDebugIsSideCam;
    s_bPrevEndCam = g_bDebugIsEndCam;
    drawable->m_translucency = 1.0f;
  }
  if (camera == eCameraType_Debug) {
    if (g_bDebugIsSideCam) {
      if ((flags & eOC_HIDE_SIDE_CAMERA) != 0) drawable->m_translucency = 0.0f;
      // Objects without the hide flag keep the translucency they had; no fading takes place while
      // a debug switch is on.
      return;
    }
    if (g_bDebugIsEndCam) {
      if ((flags & eOC_HIDE_END_CAMERA) != 0) drawable->m_translucency = 0.0f;
      return;
    }
  }
#endif
  // Animated cameras show everything opaque, which also cancels any fade in progress.
  if (camera == eCameraType_Animated) {
    drawable->m_translucency = 1.0f;
    return;
  }
  const bool side = camera == eCameraType_Gameplay || camera == eCameraType_ShootToScore;
  if (side && (flags & eOC_HIDE_SIDE_CAMERA) != 0) {
    drawable->m_translucency = 0.0f;
    return;
  }
  bool fades = (flags & eOC_FADE_OCCLUDING) != 0;
#if TZ_RELEASE
  // The type test must come before the cast below: TopCameraType read the same start of the camera
  // stack, so the object there is known to be a MatrixEffectCam.
  if (!fades && camera == eCameraType_MatrixEffect && (flags & eOC_HIDE_SIDE_CAMERA) != 0) {
    const MatrixEffectCam* effect =
        static_cast<const MatrixEffectCam*>(tzDLRingGetStart(cCameraManager::m_cameraStack));
    fades = effect->mbUseGameplayTransparencyFlags != 0;
  }
  if (!fades) {
    // In the release program an object that does not fade returns to opaque here, which ends an
    // earlier hiding; other builds go on and only clamp the value it had.
    drawable->m_translucency = 1.0f;
    return;
  }
#endif
  if (fades) Fade(drawable);
  drawable->m_translucency = tzClamp01(drawable->m_translucency);
}

// ---- drawing -----------------------------------------------------------------------------------------

void World::RenderDrawable(DrawableObject* drawable) {
  // Counted before any rejection, so submitted minus drawn covers every object turned away below,
  // for whatever reason.
  ++m_nSubmitted;
  const bool clip = g_bClipToFrustum;
  if (clip) {
    const DrawableObject* ball = g_pBall != nullptr ? g_pBall->m_pDrawableBall : nullptr;
    // The ball and the objects flagged as not drawn are left out only while clipping is on; with
    // it off they go on to the visible test like the rest.
    if (drawable == ball || (drawable->m_uObjectFlags & DRAWABLE_FLAG_NOT_DRAWN) != 0) return;
  }
  const bool visible = (drawable->m_uObjectFlags & DRAWABLE_FLAG_VISIBLE) != 0;
  // The sphere test runs last, only for objects that are neither exempt from culling nor drawn
  // with clipping off.
  const bool inside = !clip || (drawable->m_uObjectFlags & DRAWABLE_FLAG_NO_CULL) != 0 ||
                      IsSphereInFrustum(drawable->GetWorldMatrix(), drawable->m_fBoundingRadius);
  if (!visible || !inside) {
    // An object that goes out of view starts again from opaque, so it does not reappear half
    // faded.
    drawable->m_translucency = 1.0f;
    return;
  }
  if ((drawable->m_uObjectCreationFlags & eOC_TRANSLUCENCY_FLAGS) != 0) UpdateTranslucency(drawable);
  drawable->Draw();
  ++m_nDrawn;
  if (g_bDrawBoundingSphere) {
    static const u32 s_Sphere = tzStringLowerHash("debug/sphere");
    static const u32 s_White50 = glGetTexture("global/white50percent");
    static const u32 s_Unlit = glGetProgram(DRAWABLE_UNLIT_PROGRAM);
    const glModel* sphere = glInventory.GetModel(s_Sphere);
    // The packets are edited below, so the work is done on a copy and the inventory's model stays
    // unchanged for its other users.
    glModel* copy = sphere != nullptr ? glModelDupNoStreams(sphere, false, false) : nullptr;
    if (copy != nullptr) {
      tzMatrix4 m;
      const f32 r = drawable->m_fBoundingRadius;
      tzMakeScaleMatrix(m, r, r, r);
      // The translation is written after the scale matrix is made, so the radius does not scale
      // the position.
      m.SetTranslation(drawable->GetWorldMatrix().GetTranslation());
      const u32 handle = glAllocMatrix();
      if (handle != GL_MATRIX_INVALID) glSetMatrix(handle, m);
      for (u32 i = 0; i < copy->numPackets; ++i) {
        glModelPacket& packet = copy->packets[i];
        packet.state.matrix = handle;
        packet.state.program = s_Unlit;
        packet.state.texture[GLTT_Diffuse] = s_White50;
        packet.state.texconfig |= GLTT_Diffuse_bit;
        glSetRasterState(packet.state.raster, GLS_AlphaBlend, GLB_Standard);
      }
      glViewAttachModel(GLV_Unshadowed, copy);
    }
  }
}

void World::Render() {
  // While frozen, the planes of the last unfrozen frame go on culling, so the camera can move away
  // and look at the result.
  if (!g_bFreezeFrustum) ExtractFrustumPlanes();
  // This only ever clears the flag, when no game exists or no captain's shot to score is on;
  // during such a shot it keeps its value.
  if (g_pGame == nullptr || !g_pGame->mbCaptainShotToScoreOn) DrawableCharacter::sSTSLighting = false;
  CreateLightUserData();
  m_nSubmitted = 0;
  m_nDrawn = 0;
#if TZ_RELEASE
  if (sbIsHyperShootToScoreRenderingEnabled) {
    for (tzAVLTreeIterator<u32, DrawableObject*> it(m_HyperSTSDrawables.GetRoot(), m_HyperSTSDrawables.GetHeight());
         !it.Done(); it.Next()) {
      DrawableObject* drawable = it.Value();
      const f32 x = drawable->GetWorldMatrix().GetTranslation().x;
      // Only one half of the pitch is kept: with the positive side shown, an object at x = -5 is
      // skipped and one at x = 5 drawn. An object at exactly 0 is drawn either way.
      if (sbShowPositiveXNetDuringHyperStrike ? x < 0.0f : x > 0.0f) continue;
      RenderDrawable(drawable);
    }
    // This mode draws its own map instead of the main one, so the culling text below is skipped as
    // well.
    return;
  }
#endif
  for (tzAVLTreeIterator<u32, DrawableObject*> it(m_drawableMap.GetRoot(), m_drawableMap.GetHeight()); !it.Done();
       it.Next())
    RenderDrawable(it.Value());
  if (g_bDrawCullingInfo) {
    const s32 culled = m_nSubmitted - m_nDrawn;
    // 200 submitted and 150 drawn show as 50 culled and 75.00%. The test avoids dividing by 0 in
    // an empty world.
    const f32 share = m_nSubmitted > 0 ? 100.0f * static_cast<f32>(m_nDrawn) / static_cast<f32>(m_nSubmitted) : 0.0f;
    glFontPrintf(GLV_Debug, 10.0f, 0.0f, "%d submitted, %d culled, %d ( %0.2f%% )drawn", m_nSubmitted, culled,
                 m_nDrawn, static_cast<double>(share));
  }
}

// ---- the tweaker folder -----------------------------------------------------------------------------

#if !TZ_RELEASE
namespace {

// The table holds the addresses of the globals at the top. The two debug camera switches exist
// only outside the release program, so the table must stay under the same condition.
const Tweakable kWorldTweaks[] = {
    {TWEAK_Title, nullptr, "World", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &g_bClipToFrustum, "Clip To Frustum", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bFreezeFrustum, "Freeze Frustum", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bDrawBoundingSphere, "Draw Bounding Spheres", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bDrawCullingInfo, "Draw Culling Info", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bDebugIsSideCam, "debug is SideCam", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bDebugIsEndCam, "debug is EndCam", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Float, &g_fTransAdjustOccluded, "Trans Adjust Occluded", 0.0f, 1.0f, 0.03125f, nullptr},
    {TWEAK_Float, &g_fTransAdjustNotOccluded, "Trans Adjust Not Occluded", 0.0f, 1.0f, 0.03125f, nullptr},
    {TWEAK_Float, &g_fTransMinimum, "Trans Minimum", 0.0f, 1.0f, 0.05f, nullptr},
};

}  // namespace

void RegisterWorldTweaks() {
  // The count comes from the array itself, so a new row needs no other change.
  TweakRegister(nullptr, kWorldTweaks, static_cast<int>(std::size(kWorldTweaks)), false);
}
#endif
