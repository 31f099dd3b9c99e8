// The GL debug font: its start-up, the text state and printing as screen polygons.
#include "engine/global/src/gl/glfont.h"

#include <cstdarg>

#include "engine/global/src/core/snprintf.h"
#include "engine/global/src/gl/glimmediate.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/lunabox/src/glplat/glxfont.h"

namespace {

// Turns text into one textured rectangle per character and queues the rectangles in a view.
// Start-up makes the glyph texture, glFontBegin makes the drawing state current, and the print
// functions then fill a shared polygon array that DrawRun hands to glAttachPoly2. The formatted
// variants write into a local buffer first and end in the same glFontPrint. The enabled, shadow
// and virtual-coordinate flags are file-wide, so a change affects all later prints until it is set
// again.
constexpr char kNewline = '\n';
// A newline goes back to this x; the advance that follows every character
// then puts the next line's first character at the left margin.
constexpr f32 kNewlineX = GL_FONT_ORIGIN_X - GL_FONT_ADVANCE_X;

u32 s_Texture = GL_HANDLE_NONE;
bool s_bShadow = false;
bool s_bVirtual = false;
bool s_bEnabled = false;
f32 s_Depth = 0.0f;
// Holds the glyphs of the run being built and is filled again from index 0 after each flush, so no
// run may exceed its size.
glPoly2 s_Polys[GL_FONT_MAX_CHARS];

tzColour White() {
  tzColour c;
  c.Set(255, 255, 255, 255);
  return c;
}

// Draws a run of glyph polygons: the shadow first when it is on, then the text.
int DrawRun(eGLView view, int count) {
  if (count == 0) return 0;
  if (s_bShadow) {
    // The shadow is built in a separate array because s_Polys must still hold the unshifted text
    // for the second draw below.
    glPoly2 shadow[GL_FONT_MAX_CHARS];
    tzColour black;
    black.Set(0, 0, 0, 255);
    for (int i = 0; i < count; ++i) {
      shadow[i] = s_Polys[i];
      for (tzVector2& p : shadow[i].pos) {
        p.x += GL_FONT_SHADOW_OFFSET;
        p.y += GL_FONT_SHADOW_OFFSET;
      }
      shadow[i].SetColour(black);
      shadow[i].z = GL_FONT_SHADOW_DEPTH;
    }
    glAttachPoly2(view, count, shadow, nullptr, nullptr);
  }
  glAttachPoly2(view, count, s_Polys, nullptr, nullptr);
  return count;
}

// Finds the glyph's cell in the texture and sets its rectangle. For 'A' (65) the cell is 33, which
// is column 1, row 4, so u runs from 8/64 = 0.125 to 0.25 and v from 32/128 = 0.25 to 0.3125. The
// code must lie in the font's range, since a smaller one would wrap in the unsigned cell number.
void SetupGlyph(glPoly2& poly, int code, f32 x, f32 y, const tzColour& colour) {
  const u32 cell = static_cast<u32>(code - GL_FONT_FIRST_CHAR);
  const f32 u0 = static_cast<f32>(cell % GL_FONT_CELL_COLUMNS * GL_FONT_GLYPH_SIZE) / GL_FONT_TEXTURE_WIDTH;
  const f32 u1 = static_cast<f32>(cell % GL_FONT_CELL_COLUMNS * GL_FONT_GLYPH_SIZE + GL_FONT_GLYPH_SIZE) /
                 GL_FONT_TEXTURE_WIDTH;
  const f32 v0 = static_cast<f32>(cell / GL_FONT_CELL_COLUMNS * GL_FONT_GLYPH_SIZE) / GL_FONT_TEXTURE_HEIGHT;
  const f32 v1 = static_cast<f32>(cell / GL_FONT_CELL_COLUMNS * GL_FONT_GLYPH_SIZE + GL_FONT_GLYPH_SIZE) /
                 GL_FONT_TEXTURE_HEIGHT;
  poly.SetupRectangle(x, y, GL_FONT_CHAR_SIZE, GL_FONT_CHAR_SIZE, s_Depth);
  // These must follow SetupRectangle, which writes coordinates spanning the whole texture. They
  // use its corner order: (x, y), then down, across and back up.
  poly.uv[0] = {{{u0, v0}}};
  poly.uv[1] = {{{u0, v1}}};
  poly.uv[2] = {{{u1, v1}}};
  poly.uv[3] = {{{u1, v0}}};
  poly.SetColour(colour);
}

int PrintV(eGLView view, f32 x, f32 y, const tzColour& colour, const char* format, va_list args) {
  // One byte more than the characters, for the terminator, and one for the
  // formatter's own reserve.
  char text[GL_FONT_MAX_CHARS + 2];
  tzVSNPrintf(text, sizeof(text), format, args);
  return glFontPrint(view, x, y, colour, text);
}

}  // namespace

// ---- start-up -----------------------------------------------------------------------------------

void gl_FontStartup() {
  // The handle is kept because glFontBegin binds the font texture through it.
  s_Texture = glGetTexture(GL_FONT_TEXTURE_NAME);
  glplatCreateFont(GL_FONT_TEXTURE_WIDTH, GL_FONT_TEXTURE_HEIGHT, gl_FontPixels.data(), s_Texture);
  s_bShadow = false;
  s_bVirtual = true;
  s_bEnabled = true;
}

// ---- printing -------------------------------------------------------------------------------------

void glFontBegin(bool shadow) {
  if (!s_bEnabled) return;
  // The defaults come first, so that the font's own texture, alpha test and filter are set on top
  // of them.
  glSetDefaultState(/*depth=*/false);
  glSetCurrentTexture(s_Texture, GLTT_Diffuse);
  glSetRasterState(GLS_AlphaTest, GLA_Greater);
  glSetCurrentRasterState(glHandleizeRasterState());
  glSetTextureState(GLTS_DiffuseFilter, GLTF_Point);
  glSetCurrentTextureState(glHandleizeTextureState());
  s_bShadow = shadow;
}

void glFontEnd() {
  // The text was queued with the state glFontBegin made current; the next
  // drawer sets its own, so there is nothing to undo.
}

#if !TZ_RELEASE
glFontRecord* g_pglFontRecord = nullptr;
#endif

int glFontPrint(eGLView view, f32 x, f32 y, const tzColour& colour, const char* text) {
#if !TZ_RELEASE
  if (g_pglFontRecord != nullptr && text != nullptr) g_pglFontRecord->prints.push_back({view, x, y, colour, text});
#endif
  if (!s_bEnabled || text == nullptr || text[0] == '\0') return 0;
  // Passing x and y as both input and output works because the function takes its inputs by value.
  if (s_bVirtual) glFontVirtualPosToScreenCoordPos(x, y, x, y);

  int drawn = 0;
  int pending = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    const int code = static_cast<unsigned char>(*p);
    if (code >= GL_FONT_FIRST_CHAR && code <= GL_FONT_LAST_CHAR) {
      SetupGlyph(s_Polys[pending++], code, x, y, colour);
      // A full array is drawn at once and filling restarts at 0, so 300 printable characters
      // without a newline go out as runs of 128, 128 and 44.
      if (pending == GL_FONT_MAX_CHARS) {
        drawn += DrawRun(view, pending);
        pending = 0;
      }
    } else if (code == kNewline) {
      // x becomes 30 here and the advance below makes it 40. The margin is the fixed font origin,
      // not the x the caller passed, so later lines do not keep an indented start.
      x = kNewlineX;
      y += GL_FONT_ADVANCE_Y;
    }
    // Characters without a glyph reach this line too, which is how they take up a cell. A space is
    // inside the glyph range, so it is queued and counted like a letter.
    x += GL_FONT_ADVANCE_X;
  }
  // When the text ended exactly on a full run, pending is 0 and DrawRun adds nothing.
  return drawn + DrawRun(view, pending);
}

int glFontPrint(eGLView view, f32 x, f32 y, const char* text) { return glFontPrint(view, x, y, White(), text); }

int glFontPrintf(eGLView view, f32 x, f32 y, const tzColour& colour, const char* format, ...) {
  // Tested before the arguments are touched, so a disabled font costs no formatting.
  if (!s_bEnabled) return 0;
  va_list args;
  va_start(args, format);
  const int drawn = PrintV(view, x, y, colour, format, args);
  va_end(args);
  return drawn;
}

int glFontPrintf(eGLView view, f32 x, f32 y, const char* format, ...) {
  if (!s_bEnabled) return 0;
  va_list args;
  va_start(args, format);
  const int drawn = PrintV(view, x, y, White(), format, args);
  va_end(args);
  return drawn;
}

// ---- coordinates ------------------------------------------------------------------------------------

bool glFontVirtualCoordinates(bool on) {
  // Returning the old setting lets a caller switch modes for a few prints and then put it back.
  const bool previous = s_bVirtual;
  s_bVirtual = on;
  return previous;
}

// Cell (2, 3) becomes 10 * 2 + 40 = 60 across and 11 * 3 + 32 = 65 down.
void glFontVirtualPosToScreenCoordPos(f32 vx, f32 vy, f32& sx, f32& sy) {
  sx = GL_FONT_ADVANCE_X * vx + GL_FONT_ORIGIN_X;
  sy = GL_FONT_ADVANCE_Y * vy + GL_FONT_ORIGIN_Y;
}

// The exact inverse in form: (60, 65) gives cell (2, 3). Nothing is rounded, so a position inside
// a cell gives a fraction.
void glFontScreenCoordPosToVirtualPos(f32 sx, f32 sy, f32& vx, f32& vy) {
  vx = (sx - GL_FONT_ORIGIN_X) / GL_FONT_ADVANCE_X;
  vy = (sy - GL_FONT_ORIGIN_Y) / GL_FONT_ADVANCE_Y;
}
