// Depth of field.
#include "global/src/gamerender/depthoffield.h"

#include <algorithm>

#include "engine/global/src/gl/glconstant.h"
#include "engine/global/src/gl/glimmediate.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"

namespace {
constexpr f32 kDofScreenWidth = 640.0f;
constexpr f32 kDofScreenHeight = 480.0f;
constexpr const char* kDofWhiteTexture = "global/white";
}  // namespace

void DepthOfFieldManager::Initialize() {}
void DepthOfFieldManager::TurnOn() { instance.m_bOn = true; }
void DepthOfFieldManager::TurnOff() { instance.m_bOn = false; }

void DepthOfFieldManager::Update() {
  const DepthOfFieldManager& self = instance;
  // Published before the early return, so the constant's second component also tells its readers
  // when the effect is off.
  glConstantSet(DOF_RANGE_CONSTANT, tzVector4{{{self.m_fDistanceFromCamera, self.m_bOn ? 1.0f : 0.0f, 0.0f, 0.0f}}});
  if (!self.m_bOn) return;
  const f32 z = glConstantGet(DOF_DEPTH_CONSTANT).x;
  // NaN is the one value unequal to itself; it becomes 0 here because std::clamp would pass it
  // through to the integer cast.
  const f32 intensity = self.m_fIntensity == self.m_fIntensity ? self.m_fIntensity : 0.0f;
  // The inner clamp keeps the float within the cast's range, the outer one fits the result to a
  // byte: 0.5 gives 127.75, so 127; 1.0 gives 255.5, so 255.
  const s32 a = std::clamp(static_cast<s32>(std::clamp(255.5f * intensity, -1.0f, 256.0f)), 0, 255);

  glSetDefaultState(true);
  glSetTextureState(GLTS_DiffuseWrap, GLTM_ClampClamp);
  glSetCurrentTextureState(glHandleizeTextureState());
  tzColour colour;
  if (self.m_bDebugView) {
    glSetCurrentTexture(glGetTexture(kDofWhiteTexture), GLTT_Diffuse);
    glSetRasterState(GLS_AlphaBlend, GLB_Standard);
    colour = tzColour{{255, 200, 200, 128}};
  } else {
    glSetCurrentTexture(glGetTexture(DOF_TEXTURE), GLTT_Diffuse);
    // At 255 the copy hides what it covers, so blending is needed only below that.
    glSetRasterState(GLS_AlphaBlend, a < 255 ? GLB_Standard : GLB_None);
    colour = tzColour{{255, 255, 255, static_cast<u8>(a)}};
  }
  glSetRasterState(GLS_DepthTest, 1);
  glSetCurrentRasterState(glHandleizeRasterState());
  glPoly2 sheet;
  sheet.SetupRectangle(0.0f, 0.0f, kDofScreenWidth, kDofScreenHeight, z);
  sheet.SetColour(colour);
  sheet.Attach(GLV_DepthOfField, 0);
  // Keeps the sheet's blend, depth and texture settings from reaching later drawing.
  glSetDefaultState(true);
}
