// The scripted transitions' modifiers.
#include "engine/global/src/transitions/transitionmodifiers.h"

#include <cstdlib>

#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/math/quaternion.h"
#include "engine/global/src/math/scalar.h"
#include "engine/global/src/parser/simpleparser.h"
#include "engine/global/src/transitions/transitionreader.h"
#include "sdk/os/os.h"

namespace TransitionModifiers {

namespace {

// The grab modifier's own texture name (the quad shows whatever texture its
// transition names; the grab lands in the platform's grab texture).
constexpr const char* kBackBufferTexture = "target/backbuffer";

// Progress is not clamped, so a t above 1 runs past the end value: from 1 to 3 at t 1.1 gives 3.2.
f32 Lerp(f32 a, f32 b, f32 t) { return a * (1.0f - t) + b * t; }

tzVector2 Lerp(const tzVector2& a, const tzVector2& b, f32 t) {
  return tzVector2{{{Lerp(a.x, b.x, t), Lerp(a.y, b.y, t)}}};
}

// Reads "x y [ex ey]": the start pair is needed, a missing end value takes
// its start value.  False, reported, without the start pair.
bool ReadPairs(SimpleParser* parser, const char* what, tzVector2& start, tzVector2& end) {
  f32 v[4];
  const int n = TransitionReadNumbers(*parser, v, 4, what);
  // The rest of the line is dropped before the count is checked, so a refused line leaves no words
  // for the keyword loop either.
  TransitionSkipLine(*parser);
  if (n < 2) {
    OSReport("transitions: refused \"%s\" with %d of its 2 leading numbers\n", what, n);
    return false;
  }
  start = tzVector2{{{v[0], v[1]}}};
  // The two end values fall back separately: "1 1 2" ends at 2 on x and stays at 1 on y. The count
  // guards v, whose unread entries are not set.
  end = tzVector2{{{n > 2 ? v[2] : v[0], n > 3 ? v[3] : v[1]}}};
  return true;
}

// The 2-D point through the rotation's upper-left block.
tzVector2 Rotated(const tzMatrix4& m, const tzVector2& p) {
  // The point is taken to lie at z 0 and the turned z is dropped, so a turn about x or y flattens
  // the quad instead of giving perspective: 60 degrees about x halves its height.
  return tzVector2{{{m.m11 * p.x + m.m21 * p.y, m.m12 * p.x + m.m22 * p.y}}};
}

}  // namespace

// ---- scale and shift --------------------------------------------------------------------------

bool ScaleModel::InitializeFromParser(SimpleParser* parser) {
  // ScaleTexture inherits this reader, so a report about either keyword says "scale".
  return ReadPairs(parser, "scale", m_v2StartScale, m_v2EndScale);
}

// Scaling works about the origin, the screen centre unless an earlier shift moved the quad. A
// factor of 0 collapses the quad and a negative one mirrors it.
void ScaleModel::ApplyModifier(glPoly2& quad, f32 t) {
  const tzVector2 s = Lerp(m_v2StartScale, m_v2EndScale, t);
  for (tzVector2& p : quad.pos) {
    p.x *= s.x;
    p.y *= s.y;
  }
}

// Larger factors make the picture smaller: at 2 a coordinate of 1 becomes 2, which the screen
// mapping turns into 1.5. Render's clamp mode then draws the texture's edge there.
void ScaleTexture::ApplyModifier(glPoly2& quad, f32 t) {
  const tzVector2 s = Lerp(m_v2StartScale, m_v2EndScale, t);
  for (tzVector2& uv : quad.uv) {
    uv.x *= s.x;
    uv.y *= s.y;
  }
}

bool TranslateModel::InitializeFromParser(SimpleParser* parser) {
  return ReadPairs(parser, "shift", m_v2StartShift, m_v2EndShift);
}

void TranslateModel::ApplyModifier(glPoly2& quad, f32 t) {
  // Shifts are in half screens: 2 moves the quad by one full screen width or height.
  const tzVector2 d = Lerp(m_v2StartShift, m_v2EndShift, t);
  for (tzVector2& p : quad.pos) {
    p.x += d.x;
    p.y += d.y;
  }
}

void TranslateTexture::ApplyModifier(glPoly2& quad, f32 t) {
  // The screen mapping halves these too, so a shift of 2 moves the coordinates by one whole
  // texture.
  const tzVector2 d = Lerp(m_v2StartShift, m_v2EndShift, t);
  for (tzVector2& uv : quad.uv) {
    uv.x += d.x;
    uv.y += d.y;
  }
}

// ---- rotation -----------------------------------------------------------------------------------

bool RotateModel::InitializeFromParser(SimpleParser* parser) {
  f32 v[5];
  const int n = TransitionReadNumbers(*parser, v, 5, "rotate");
  TransitionSkipLine(*parser);
  // The axis and start angle are all needed; without an end angle the turn is fixed at the start
  // angle.
  if (n < 4) {
    OSReport("transitions: refused \"rotate\" with %d of its 4 leading numbers (axis and start angle)\n", n);
    return false;
  }
  m_v3Axis = tzVector3{{{v[0], v[1], v[2]}}};
  m_angleStart = v[3];
  m_angleEnd = n > 4 ? v[4] : v[3];
  return true;
}

void RotateModel::Rotation(f32 t, tzMatrix4& out) const {
  tzQuaternion q;
  // The angle is blended, not the orientation, so 0 to 720 degrees makes two full turns.
  tzMakeQuat(q, m_v3Axis, Lerp(m_angleStart, m_angleEnd, t) * TZ_DEGREES_TO_RADIANS);
  tzQuatToMatrix(out, q);
}

void RotateModel::ApplyModifier(glPoly2& quad, f32 t) {
  tzMatrix4 m;
  Rotation(t, m);
  // The turn happens before the screen mapping, so on a screen that is not square the mapping
  // stretches a partly turned quad with the screen's proportions.
  for (tzVector2& p : quad.pos) p = Rotated(m, p);
}

void RotateTexture::ApplyModifier(glPoly2& quad, f32 t) {
  tzMatrix4 m;
  Rotation(t, m);
  // The source is the position, not the old texture coordinate. Earlier texture scales and shifts
  // are overwritten, and earlier model modifiers show through, so texture modifiers must follow
  // this one to have an effect.
  for (int i = 0; i < GL_POLY_CORNERS; ++i) quad.uv[i] = Rotated(m, quad.pos[i]);
}

// ---- colour ---------------------------------------------------------------------------------------

ColourBlend::ColourBlend() {
  m_cStartColour.Set(255, 255, 255, 255);
  m_cEndColour.Set(255, 255, 255, 255);
}

bool ColourBlend::InitializeFromParser(SimpleParser* parser) {
  u8 v[8];
  int n = 0;
  while (n < 8) {
    const char* token = parser->NextTokenOnLine(true);
    if (token == nullptr) break;
    // Keeping the low 8 bits wraps instead of clamping: 256 becomes 0 and -1 becomes 255. A word
    // that is not a number counts as 0.
    v[n++] = static_cast<u8>(std::atoi(token) & 0xFF);
  }
  TransitionSkipLine(*parser);
  if (n < 4) {
    OSReport("transitions: refused \"colour\" with %d of its 4 leading numbers\n", n);
    return false;
  }
  for (int c = 0; c < 4; ++c) {
    m_cStartColour.c[c] = v[c];
    // Each channel falls back on its own: "255 0 0 255 0" ends at 0 0 0 255.
    m_cEndColour.c[c] = n > 4 + c ? v[4 + c] : v[c];
  }
  return true;
}

void ColourBlend::ApplyModifier(glPoly2& quad, f32 t) {
  // k in 0 .. 255; progress outside 0 .. 1 (or not a number) is held to it
  // so the conversion stays defined.
  const f32 scaled = 255.0f * t;
  const u32 k = !(scaled > 0.0f) ? 0u : scaled >= 255.0f ? 255u : static_cast<u32>(scaled);
  // The corner colours are replaced, not multiplied, so the last "colour" line of a block decides.
  // The weights sum to 255 but are divided by 256, so a steady 255 comes out as 254 and 0 stays 0.
  for (tzColour& colour : quad.c) {
    for (int c = 0; c < 4; ++c)
      colour.c[c] = static_cast<u8>((u32(m_cStartColour.c[c]) * (255u - k) + u32(m_cEndColour.c[c]) * k) / 256u);
  }
}

// ---- the views' filters -----------------------------------------------------------------------------

bool ScreenBlur::InitializeFromParser(SimpleParser* parser) {
  f32 v[2];
  const int n = TransitionReadNumbers(*parser, v, 2, "screenblur");
  TransitionSkipLine(*parser);
  // Both numbers are optional, and a lone start leaves the end at 1 instead of copying the start.
  if (n > 0) m_fStartBlend = v[0];
  if (n > 1) m_fEndBlend = v[1];
  return true;
}

// The views' settings are shared, not this object's own, so the sources are set again along with
// the filters.
void ScreenBlur::Cleanup() {
  glViewSetFilter(GLV_ScreenBlur, GLFilter_None);
  glViewSetFilter(GLV_ScreenBlur2, GLFilter_None);
  glViewSetFilterSource(GLV_ScreenBlur, GLTG_Main);
  glViewSetFilterSource(GLV_ScreenBlur2, GLTG_GlowConv);
}

ScreenGrab::ScreenGrab() : m_nTexture(glHash(kBackBufferTexture)) {}

bool ScreenGrab::InitializeFromParser(SimpleParser* parser) {
  TransitionSkipLine(*parser);
  return true;
}

void ScreenGrab::ApplyModifier(glPoly2& quad, f32 t) {
  // The filter setting outlasts the call, so the copy has to be switched off explicitly by the
  // next one. Each call counts as a frame, whatever t is.
  if (m_bDoGrab) {
    glViewSetFilter(GLV_ScreenGrab, GLFilter_Blt);
    glViewSetFilterSource(GLV_ScreenGrab, GLTG_Main);
    m_bDoGrab = false;
  } else {
    glViewSetFilter(GLV_ScreenGrab, GLFilter_None);
  }
}

void ScreenGrab::Cleanup() {
  glViewSetFilter(GLV_ScreenGrab, GLFilter_None);
  // The transition's Reset only sets the time back; the grab is armed again by this clean-up,
  // reached through Cancel.
  m_bDoGrab = true;
}

// ---- the screen mapping -------------------------------------------------------------------------------

ToScreenCoordinates::ToScreenCoordinates() {
  // On a 640 by 480 screen, w is 320 and h is 240: corner -1 -1 maps to 0 0 and corner 1 1 to 640
  // 480, each plus the pixel centre.
  const f32 w = glGetOrthographicWidth() * 0.5f;
  const f32 h = glGetOrthographicHeight() * 0.5f;
  const f32 pc = glGetScreenInfo()->PixelCentre;
  m_m3Position.SetIdentity();
  m_m3Position.m11 = w;
  m_m3Position.m22 = h;
  // The offsets sit in the third row because points are multiplied as rows (x, y, 1).
  m_m3Position.m31 = w + pc;
  m_m3Position.m32 = h + pc;
  m_m3UV.SetIdentity();
  m_m3UV.m11 = 0.5f;
  m_m3UV.m22 = 0.5f;
  m_m3UV.m31 = 0.5f;
  m_m3UV.m32 = 0.5f;
}

// After this the positions are in screen units, so a model shift of 1 applied later would move the
// quad by one unit instead of half a screen.
void ToScreenCoordinates::ApplyModifier(glPoly2& quad, f32 t) {
  for (int i = 0; i < GL_POLY_CORNERS; ++i) {
    tzMultVectorMatrix(quad.pos[i], quad.pos[i], m_m3Position);
    tzMultVectorMatrix(quad.uv[i], quad.uv[i], m_m3UV);
  }
}

}  // namespace TransitionModifiers
