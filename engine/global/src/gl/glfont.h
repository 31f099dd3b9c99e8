// The GL debug font: one built-in fixed-pitch 8 x 8 font for text that must
// work before and outside the front end (developer overlays, profiler and
// tweaker text, the effects' error panel, debug labels).
//
// Text is drawn as one screen polygon per character through the immediate
// 2-D drawing, between glFontBegin and glFontEnd.  Positions are character
// cells while virtual coordinates are on (the default), else screen units;
// each character takes 10 x 10 units on a pitch of 10 across and 11 down.
// Main thread only.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glview.h"

// ---- constants ------------------------------------------------------------------------------

// The font texture: 8 columns by 16 rows of 8 x 8 glyph cells.
constexpr u32 GL_FONT_TEXTURE_WIDTH = 64;
constexpr u32 GL_FONT_TEXTURE_HEIGHT = 128;
constexpr u32 GL_FONT_GLYPH_SIZE = 8;
constexpr u32 GL_FONT_CELL_COLUMNS = GL_FONT_TEXTURE_WIDTH / GL_FONT_GLYPH_SIZE;
constexpr const char* GL_FONT_TEXTURE_NAME = "font/fixed8x8";
// The characters with glyphs: space to '~'; cell i holds character 32 + i.
constexpr int GL_FONT_FIRST_CHAR = 32;
constexpr int GL_FONT_LAST_CHAR = 126;
constexpr int GL_FONT_NUM_GLYPHS = GL_FONT_LAST_CHAR - GL_FONT_FIRST_CHAR + 1;
// Texels of the built-in table: transparent or opaque white.
constexpr u16 GL_FONT_TEXEL_CLEAR = 0x0000;
constexpr u16 GL_FONT_TEXEL_SET = 0xFFFF;

// The most characters one print draws at once (longer text is drawn in runs of this many),
// and the longest formatted text of glFontPrintf.
constexpr int GL_FONT_MAX_CHARS = 128;

// Screen units of a character, the advance across and down, and the origin
// of virtual (character-cell) coordinates.
constexpr f32 GL_FONT_CHAR_SIZE = 10.0f;
constexpr f32 GL_FONT_ADVANCE_X = 10.0f;
constexpr f32 GL_FONT_ADVANCE_Y = 11.0f;
constexpr f32 GL_FONT_ORIGIN_X = 40.0f;
constexpr f32 GL_FONT_ORIGIN_Y = 32.0f;
// The shadow lies this far right and down, just in front of the text.
constexpr f32 GL_FONT_SHADOW_OFFSET = 3.0f;
constexpr f32 GL_FONT_SHADOW_DEPTH = -0.001f;

// ---- the built-in table -----------------------------------------------------------------------

// GL_FONT_TEXTURE_WIDTH x GL_FONT_TEXTURE_HEIGHT texels in rows, top row first.
extern const std::array<u16, GL_FONT_TEXTURE_WIDTH * GL_FONT_TEXTURE_HEIGHT> gl_FontPixels;

// ---- start-up -----------------------------------------------------------------------------------

// Called by the GL start-up: makes the font texture and enables the font with
// virtual coordinates on and no shadow.  Until then printing draws nothing.
void gl_FontStartup();

// ---- printing -------------------------------------------------------------------------------------

// Opens a run of prints: the default state without depth, the font texture,
// the alpha test and point sampling made current; shadow draws a black copy
// of every glyph behind it.  Nothing while the font is disabled.
void glFontBegin(bool shadow);
// Closes the run opened by glFontBegin; the state it set stays current.
void glFontEnd();

// Draws the text at (x, y) in the view (layer 0) and returns the number of
// characters drawn.  A newline starts the next line at the left margin;
// characters without a glyph take a cell's width and draw nothing.
int glFontPrint(eGLView view, f32 x, f32 y, const tzColour& colour, const char* text);
// The same in white.
int glFontPrint(eGLView view, f32 x, f32 y, const char* text);
// The same after formatting into GL_FONT_MAX_CHARS characters (longer output
// is cut); 0 without formatting while the font is disabled.
int glFontPrintf(eGLView view, f32 x, f32 y, const tzColour& colour, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
int glFontPrintf(eGLView view, f32 x, f32 y, const char* format, ...) __attribute__((format(printf, 4, 5)));

// ---- coordinates ------------------------------------------------------------------------------------

// Character cells (on) or screen units (off) from now on; returns the previous setting.
bool glFontVirtualCoordinates(bool on);
// Between character cells and screen units.
void glFontVirtualPosToScreenCoordPos(f32 vx, f32 vy, f32& sx, f32& sy);
void glFontScreenCoordPosToVirtualPos(f32 sx, f32 sy, f32& vx, f32& vy);

#if !TZ_RELEASE
// ---- the record of prints, for the debug views' tests -------------------------------------

// One glFontPrint call as asked for (before virtual coordinates are applied).
struct glFontPrintCall {
  eGLView view;
  f32 x;
  f32 y;
  tzColour colour;
  std::string text;
};

// Every glFontPrint call and its arguments, in order, whether or not the
// font is enabled.  Recorded only while a test has pointed g_pglFontRecord
// at one; the program never does.
struct glFontRecord {
  std::vector<glFontPrintCall> prints;
};

extern glFontRecord* g_pglFontRecord;
#endif
