// The floodlights' flares and the photo flash.
#include "global/src/gamerender/lighteffects.h"

#include <climits>
#include <cmath>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/gl/glimmediate.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "engine/lunabox/src/glplat/glxmeshwriter.h"
#include "global/src/ai/game.h"
#include "global/src/render/renderunit.h"
#if !TZ_RELEASE
#include "engine/global/src/debug/tweak.h"
#endif

// Draws two kinds of light effect. Flares wait in two lists on the one shared instance; Render
// copies the camera's matrix and axes into that instance and then builds one quad mesh for each
// list that is not empty, so AddFace depends on Render having filled them in. The photo flash is
// only a frame counter: a flash sets it to zero, and PhotoFlash::Render draws a full-screen
// rectangle that darkens as the counter climbs to the fade length.
f32 g_fFlareRotateScale = 8192.0f;
// Starts far above the 60 frames the tweak table allows for a fade, so nothing flashes until one
// is asked for.
int PhotoFlash::sNumFramesSinceFlash = 999;
int PhotoFlash::sNumFlashFadeFrames = 8;

namespace {

// 16-bit angle units: a full turn, and the turn every sprite starts from.
constexpr f32 kAngleUnitsPerTurn = 65536.0f;
// 8192 of 65536 units, an eighth of a turn or 45 degrees.
constexpr s32 kFlareBaseTurn = 0x2000;
constexpr f32 kTwoPi = 6.28318530718f;

// The screen the flash covers.
constexpr f32 kFlashWidth = 640.0f;
constexpr f32 kFlashHeight = 480.0f;
constexpr u32 kFlashLayer = 1;

}  // namespace

// ---- flares ---------------------------------------------------------------------------

void FlareHandler::Initialize() {}

void FlareHandler::Cleanup() {
  for (efList<FlareStruct>* list : {&instance.halos, &instance.glows}) {
    while (FlareStruct* flare = list->Remove()) delete flare;
  }
}

void FlareHandler::Add(eFlareType type, const tzMatrix4& matrix) {
  FlareStruct* flare = new FlareStruct();
  flare->type = type;
  // The length of the matrix's first row, which a rotation leaves alone: a row of (0, 3, 4) gives
  // a size of 5.
  flare->size = std::sqrt(matrix.m11 * matrix.m11 + matrix.m12 * matrix.m12 + matrix.m13 * matrix.m13);
  flare->colour.Set(255, 255, 255, 255);
  flare->worldPosition = matrix.GetTranslation();
  (type == Flare_Halo ? halos : glows).Insert(flare);
}

void FlareHandler::AddHalo(const tzMatrix4& matrix) { Add(Flare_Halo, matrix); }

void FlareHandler::AddGlow(const tzMatrix4& matrix) { Add(Flare_Glow, matrix); }

void FlareHandler::AddFace(GLMeshWriter& writer, const FlareStruct& flare) const {
  // The turn follows the sprite's place in view space. With the scale at 8192, x / y = 0.5 gives
  // 8192 + 4096 = 12288 units, or 67.5 degrees; x / y = -2 gives -8192, which the u16 wraps to
  // 57344, or 315 degrees. A y of zero skips the division and leaves the angle at 0.
  tzVector3 v;
  tzMultPosVectorMatrix(v, flare.worldPosition, viewMatrix);
  u16 angle = 0;
  if (v.y != 0.0f) angle = static_cast<u16>(kFlareBaseTurn + static_cast<s32>(g_fFlareRotateScale * v.x / v.y));
  const f32 theta = static_cast<f32>(angle) * (kTwoPi / kAngleUnitsPerTurn);
  const f32 c = std::cos(theta), s = std::sin(theta);
  const f32 h = flare.size * 0.5f;
  // d1 and d2 are the camera's right and up axes turned by theta within their own plane, so the
  // quad turns without tilting away from the camera. Each is half the size long, which makes a
  // side as long as the size.
  const tzVector3 d1 = {h * (c * viewRight.x + s * viewUp.x), h * (c * viewRight.y + s * viewUp.y),
                        h * (c * viewRight.z + s * viewUp.z)};
  const tzVector3 d2 = {h * (c * viewUp.x - s * viewRight.x), h * (c * viewUp.y - s * viewRight.y),
                        h * (c * viewUp.z - s * viewRight.z)};
  const tzVector3& p = flare.worldPosition;
  // The corners run round the edge of the quad; any other order would fold it over itself.
  const struct {
    f32 a, b;   // signs of D1 and D2
    tzVector2 uv;
  } corners[4] = {{1, 1, {0, 0}}, {-1, 1, {1, 0}}, {-1, -1, {1, 1}}, {1, -1, {0, 1}}};
  for (const auto& corner : corners) {
    writer.Texcoord(corner.uv);
    writer.Colour(flare.colour);
    writer.Vertex(tzVector3{p.x + corner.a * d1.x + corner.b * d2.x, p.y + corner.a * d1.y + corner.b * d2.y,
                            p.z + corner.a * d1.z + corner.b * d2.z});
  }
}

void FlareHandler::RenderList(const efList<FlareStruct>& list, u32 texture) const {
  if (list.IsEmpty()) return;
  glSetCurrentTexture(texture, GLTT_Diffuse);
  const eGLStream kinds[3] = {GLStream_Position, GLStream_Colour, GLStream_Diffuse};
  GLMeshWriter writer;
  // AddFace writes four vertices for each sprite, and the count given here must match: ten sprites
  // need 40.
  if (!writer.Begin(list.Count() * 4, GLP_QuadList, 3, kinds, /*resource=*/false)) return;
  for (const FlareStruct* flare = list.Head(); flare != nullptr; flare = efList<FlareStruct>::Next(flare))
    AddFace(writer, *flare);
  if (writer.End()) glViewAttachModel(GLV_Particles, writer.GetModel());
}

void FlareHandler::Render() {
  if (g_pGame != nullptr && g_pGame->mbCaptainShotToScoreOn) return;
  FlareHandler& self = instance;
  if (self.halos.IsEmpty() && self.glows.IsEmpty()) return;
  glViewGetViewMatrix(GLV_Unshadowed, self.viewMatrix);
  // Right and up are read down the matrix's first two columns, not along its rows.
  self.viewRight = {self.viewMatrix.m11, self.viewMatrix.m21, self.viewMatrix.m31};
  self.viewUp = {self.viewMatrix.m12, self.viewMatrix.m22, self.viewMatrix.m32};

  glSetDefaultState(true);
  glSetCurrentProgram(UnlitProgram);
  // Without depth writes, overlapping sprites add up instead of hiding each other.
  glSetRasterState(GLS_DepthWrite, 0);
  glSetRasterState(GLS_Culling, GLC_None);
  glSetRasterState(GLS_AlphaBlend, GLB_ScaledAdditive);
  glSetRasterState(GLS_AlphaTest, GLA_Greater);
  glSetCurrentRasterState(glHandleizeRasterState());
  self.RenderList(self.halos, glGetTexture("global/flare_halo"));
  self.RenderList(self.glows, glGetTexture("global/flare_glow"));
  glSetDefaultState(true);
}

// ---- the photo flash ---------------------------------------------------------------------

void PhotoFlash() { PhotoFlash::sNumFramesSinceFlash = 0; }

void PhotoFlash::Render(float) {
  // This test also guards the division below: with a fade of 0 frames it fails, as the counter is
  // not negative.
  if (sNumFramesSinceFlash < sNumFlashFadeFrames) {
    glSetDefaultState(false);
    glSetRasterState(GLS_AlphaBlend, GLB_Additive);
    glSetCurrentRasterState(glHandleizeRasterState());
    // With 8 frames the step is 31, so the grey runs 255, 224, 193 and so on down to 38 on the
    // eighth frame. Blended additively, a darker grey brightens the picture less.
    const int step = 255 / sNumFlashFadeFrames;
    const int b = 255 - step * sNumFramesSinceFlash;
    const u8 grey = static_cast<u8>(b < 0 ? 0 : b);
    glPoly2 screen;
    screen.SetupRectangle(0.0f, 0.0f, kFlashWidth, kFlashHeight, 0.0f);
    screen.SetColour(tzColour{{grey, grey, grey, 255}});
    screen.Attach(GLV_FrontEnd, kFlashLayer);
  }
  // Counted on for the whole run: held short of overflowing.
  if (sNumFramesSinceFlash < INT_MAX) ++sNumFramesSinceFlash;
}

#if !TZ_RELEASE
// ---- development --------------------------------------------------------------------------

namespace {
// The plain name means the function here, because it hides the class of the same name; the class
// is still found before a "::".
void StartPhotoFlash() { PhotoFlash(); }
TweakCFunc s_tfPhotoFlash = {0, StartPhotoFlash};
}  // namespace

// A const array is private to its file by default; declaring it extern first lets other files link
// to it.
extern const Tweakable flare_tweaks[2];
extern const Tweakable photoflash_tweaks[3];

const Tweakable flare_tweaks[2] = {
    {TWEAK_Title, nullptr, "FlareHandler", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Float, &g_fFlareRotateScale, "rotation spd", 0.0f, 16384.0f, 256.0f, nullptr},
};

const Tweakable photoflash_tweaks[3] = {
    {TWEAK_Title, nullptr, "PhotoFlash", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Int, &PhotoFlash::sNumFlashFadeFrames, "Flash fade frames", 0.0f, 60.0f, 1.0f, nullptr},
    {TWEAK_Func, &s_tfPhotoFlash, "Photo Flash", 0.0f, 1.0f, 0.0f, nullptr},
};
#endif
