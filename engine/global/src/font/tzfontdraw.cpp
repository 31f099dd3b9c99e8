// Bitmap fonts: drawing a glyph-code string as one textured quad per glyph,
// one batch per page.
#include <cstring>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/font/textbox.h"
#include "engine/global/src/font/tzfont.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glimmediate.h"
#include "engine/global/src/gl/glmodel.h"
#include "engine/global/src/gl/glstate.h"

namespace {

// Text is drawn with this program.
constexpr const char* kTextProgram = "2d unlit diffuse";
// The quads of one draw live only until they are attached.
constexpr u32 kQuadAlignment = 8;

// Sets up the blended, depth-less state for one page's quads; DrawPage calls it just before
// attaching them, so each page's batch binds its own texture.
void SetTextState(u32 texture) {
  glSetDefaultState(/*depth=*/false);
  glSetRasterState(GLS_AlphaBlend, GLB_Standard);
  glSetRasterState(GLS_AlphaTest, GLA_Greater);
  glSetRasterState(GLS_AlphaTestRef, 0);
  // With flipY the quads have a negative height and so wind the other way; culling either side
  // would lose one of the two orientations.
  glSetRasterState(GLS_Culling, GLC_None);
  glSetCurrentRasterState(glHandleizeRasterState());
  glSetCurrentProgram(glGetProgram(kTextProgram));
  glSetCurrentTexture(texture, GLTT_Diffuse);
}

}  // namespace

void tzFont::DrawString(eGLView view, const FontCharString& s, const tzVector2& pos, const tzColour& colour,
                        const tzColour& effectColour, int count, TextPass pass, bool flipY, const u32* matrixSlot,
                        tzColour* colourState) const {
  if (s.m_pString == nullptr || m_PageCount == 0) return;
  const u32 length = s.Length();
  // A negative count means the whole string, and a larger one is cut to the length: 5 on a
  // 3-character string gives 3.
  const u32 n = count < 0 ? length : (u32(count) < length ? u32(count) : length);
  if (n == 0) return;

  const f32 pixelCentre = glGetScreenInfo()->PixelCentre;
  // The origin is the top edge of the glyphs, one render ascent from the baseline. With pos.y 100
  // and a render ascent of 20 it is 80, or 120 with flipY, before the pixel centre is added.
  const f32 ascent = flipY ? -f32(m_Metrics.RenderAscent) : f32(m_Metrics.RenderAscent);
  const tzVector2 origin = {{{pos.x + pixelCentre, pos.y - ascent + pixelCentre}}};

  // The scissor box rides on every batch of this draw.
  const void* scissor = nullptr;
  if (m_bScissorBox) {
    void* block = glUserAlloc(GLUD_Scissor, sizeof(GLScissorUserData), /*resource=*/false);
    if (block != nullptr) {
      auto* box = static_cast<GLScissorUserData*>(glUserGetData(block));
      box->xOrig = m_scissorBox.X;
      box->yOrig = m_scissorBox.Y;
      box->wd = m_scissorBox.Width;
      box->ht = m_scissorBox.Height;
      scissor = block;
    }
  }

  // Counts the characters dealt with across all pages, so later pages are skipped once nothing is
  // left. For "AB" with A on page 0 and B on page 1, it is 1 after the first page and 2 after the
  // second.
  u32 emitted = 0;
  for (u32 page = 0; page < m_PageCount && emitted < n; ++page) {
    DrawPage(view, s.m_pString, page, n, origin, colour, pass, flipY, matrixSlot, scissor, &emitted, colourState);
  }

  // The nested call passes PASS_Effect, so it cannot recurse again, and a null colourState, so the
  // caller's colour is left as the text pass set it.
  if (m_TextureType == SplitFX && pass == PASS_TextAndEffect) {
    DrawString(view, s, pos, effectColour, effectColour, count, PASS_Effect, flipY, matrixSlot, nullptr);
  }
}

// Walks the string moving the pen for every glyph but makes quads only for those on this page, so
// glyphs from different pages line up. Returns the number of quads made.
u32 tzFont::DrawPage(eGLView view, const u16* codes, u32 page, u32 count, const tzVector2& origin,
                     const tzColour& colour, TextPass pass, bool flipY, const u32* matrixSlot, const void* scissor,
                     u32* emitted, tzColour* colourState) const {
  const u32 texture = pass == PASS_Effect && m_TextureType == SplitFX ? m_EffectTextureHandles[page]
                                                                       : m_TextureHandles[page];
  // One quad per character is enough, as each quad uses up one character of the count.
  glPoly2* quads = static_cast<glPoly2*>(TZ_MALLOC(count * sizeof(glPoly2), kQuadAlignment, true, "Font/Quads"));
  const f32 h = flipY ? -f32(m_Metrics.RenderHeight) : f32(m_Metrics.RenderHeight);
  // Stays positive under flipY: only the screen position is mirrored, not the texture coordinates.
  const f32 v = f32(m_Metrics.RenderHeight) * m_InvTexSize;
  const GlyphInfo* space = GetGlyph(' ');

  // Every page walks the string from its start, so its colour does too.
  tzColour current = colour;
  f32 x = origin.x;
  u32 walked = 0;
  u32 made = 0;
  const u16* p = codes;
  // An escape is consumed whole and may carry walked past count, hence a less-than test.
  while (*p != 0 && walked < count && *emitted < count) {
    if (*p == FONT_ESCAPE_START) {
      const tzEscapeSequence escape(p);
      if (escape.m_Type == ESC_COLOUR) {
        const tzColour c = escape.GetExtendedColour();
        if (c.c[TZ_COLOUR_ALPHA] == 0) {
          current = colour;
          if (colourState != nullptr) colourState->c[TZ_COLOUR_ALPHA] = 0;
        } else {
          current = c;
          if (colourState != nullptr) *colourState = c;
        }
      } else if (escape.m_Type == ESC_NON_BREAKING_SPACE && space != nullptr) {
        x += f32(space->Advance + space->Offset);
      }
      const u32 chars = u32(escape.m_pEnd - p);
      walked += chars;
      // Each page passes the same escapes, so only page 0 counts them; counting them again would
      // end the draw before later pages' glyphs were made.
      if (page == 0) *emitted += chars;
      p = escape.m_pEnd;
      continue;
    }
    const GlyphInfo* glyph = GetGlyph(*p);
    if (glyph == nullptr) {
      // Nothing to draw: it counts as drawn, or the pages would never end.
      if (page == 0) ++*emitted;
    } else {
      x += f32(glyph->Offset);
      if (glyph->Page() == page) {
        const f32 w = f32(glyph->RenderWidth);
        const f32 u0 = glyph->uv[0];
        const f32 v0 = glyph->uv[1];
        const f32 u1 = u0 + w * m_InvTexSize;
        glPoly2& quad = quads[made++];
        quad.pos[0] = {{{x, origin.y}}};
        quad.pos[1] = {{{x, origin.y + h}}};
        quad.pos[2] = {{{x + w, origin.y + h}}};
        quad.pos[3] = {{{x + w, origin.y}}};
        quad.uv[0] = {{{u0, v0}}};
        quad.uv[1] = {{{u0, v0 + v}}};
        quad.uv[2] = {{{u1, v0 + v}}};
        quad.uv[3] = {{{u1, v0}}};
        quad.SetColour(current);
        quad.z = 0.0f;
        ++*emitted;
      }
      s32 advance = glyph->Advance;
      // Reading p[1] stays inside the string because *p is not the terminator. The pair's kerning
      // goes into the first glyph's advance and is scaled with it: advance 10, kerning -2 and
      // spacing 1.5 move the pen by 12.
      if (glyph->HasKernPairs() && p[1] != 0) advance += GetKerning(*p, p[1]);
      x += f32(advance) * m_Metrics.Spacing;
    }
    ++walked;
    ++p;
  }
  if (made > 0) {
    SetTextState(texture);
    glAttachPoly2(view, int(made), quads, matrixSlot, scissor);
  }
  tzFree(quads);
  return made;
}
