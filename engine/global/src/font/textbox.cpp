// Text escapes and text boxes: reading an escape sequence, laying a string
// out in rows and drawing the rows.
#include "engine/global/src/font/textbox.h"

#include "engine/global/src/core/vector.h"
#include "engine/global/src/font/tzfont.h"
#include "engine/global/src/gl/glmatrix.h"
#include "sdk/os/os.h"

namespace {

// ---- escape codes ----------------------------------------------------------------------

// A code's key: the low bytes of its first four characters, the first in the
// top byte, padded with zero bytes.
constexpr u32 EscapeKey(const char* code) {
  u32 key = 0;
  for (int i = 0; i < 4; ++i) {
    key <<= 8;
    if (*code != '\0') key |= static_cast<unsigned char>(*code++);
  }
  return key;
}

struct EscapeCode {
  u32 key;
  ESCAPE_TYPE type;
};

// Sorted by key.
constexpr EscapeCode kEscapeCodes[] = {
    {EscapeKey("clr"), ESC_COLOUR},
    {EscapeKey("nbs"), ESC_NON_BREAKING_SPACE},
    {EscapeKey("p"), ESC_PARAGRAPH},
    {EscapeKey("{"), ESC_OPENBRACE},
};
static_assert(kEscapeCodes[0].key < kEscapeCodes[1].key && kEscapeCodes[1].key < kEscapeCodes[2].key &&
                  kEscapeCodes[2].key < kEscapeCodes[3].key,
              "the escape codes are looked up by bisection");

constexpr u32 kEscapeKeyCharacters = 4;
constexpr u32 kColourDigits = 6;
constexpr u8 kOpaque = 255;
// The largest box side and the longest string a layout takes in.
constexpr u32 TEXT_MAX_BOX_UNITS = 0xFFFF;
constexpr u32 TEXT_MAX_LAYOUT_CHARS = 0xFFFF;

u8 HexDigit(unsigned short c) {
  if (c >= '0' && c <= '9') return u8(c - '0');
  if (c >= 'a' && c <= 'f') return u8(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return u8(c - 'A' + 10);
  return 0;
}

// ---- layout ---------------------------------------------------------------------------------

// Box sizes in whole units, kept where the row table's 16-bit fields and the
// integer arithmetic of the offsets can hold them.
s32 WholeUnits(f32 size) {
  if (!(size > 0.0f)) return 0;
  return size < f32(TEXT_MAX_BOX_UNITS) ? s32(size) : s32(TEXT_MAX_BOX_UNITS);
}

u16 RowXOffset(u32 options, s32 boxWidth, u32 lineWidth) {
  const s32 spare = boxWidth - s32(lineWidth);
  if (spare <= 0) return 0;
  switch (options & TEXT_ALIGN_MASK) {
    case AlignRight: return u16(spare);
    case AlignCenter: return u16(spare / 2);
    default: return 0;
  }
}

}  // namespace

// ---- escape sequences ---------------------------------------------------------------------------

tzEscapeSequence::tzEscapeSequence(const unsigned short* text) : m_Type(ESC_UNKNOWN), m_Extended{}, m_pEnd(text) {
  const unsigned short* p = text + 1;
  u32 key = 0;
  u32 keyChars = 0;
  for (; *p != 0 && *p != ESCAPE_VALUE_MARK && *p != ESCAPE_END; ++p) {
    if (keyChars < kEscapeKeyCharacters) {
      key = (key << 8) | (*p & 0xFF);
      ++keyChars;
    }
  }
  for (; keyChars < kEscapeKeyCharacters; ++keyChars) key <<= 8;
  if (*p == ESCAPE_VALUE_MARK) {
    ++p;
    u32 n = 0;
    for (; *p != 0 && *p != ESCAPE_END; ++p) {
      if (n + 1 < ESCAPE_EXTENDED_LENGTH) m_Extended[n++] = *p;
    }
    m_Extended[n] = 0;
  }
  m_pEnd = *p == ESCAPE_END ? p + 1 : p;
  const EscapeCode* code =
      tzBSearch(key, kEscapeCodes, s32(sizeof(kEscapeCodes) / sizeof(kEscapeCodes[0])), [](const EscapeCode& e) {
        return e.key;
      });
  m_Type = code != nullptr ? code->type : ESC_UNKNOWN;
}

tzColour tzEscapeSequence::GetExtendedColour() const {
  tzColour colour;
  if (m_Extended[0] == 'p') {
    colour.Set(0, 0, 0, 0);
    return colour;
  }
  u8 channel[3] = {};
  for (u32 i = 0; i < kColourDigits && m_Extended[i] != 0; ++i) {
    channel[i / 2] = u8((channel[i / 2] << 4) | HexDigit(m_Extended[i]));
  }
  colour.Set(channel[0], channel[1], channel[2], kOpaque);
  return colour;
}

// ---- layout -------------------------------------------------------------------------------------

void tzTextBox::ProcessString(const FontCharString* fcs, const tzFont* font, const tzVector2& boxSize,
                              unsigned long options, const tzMatrix4* matrix, StringDrawInfo& out) {
  out.pFont = font;
  out.String = fcs->m_pString;
  out.pMatrix = matrix;
  out.DrawOptions = u32(options);
  out.RowCount = 0;
  out.YOffset = 0;
  out.Rows[0] = {0, 0};

  const unsigned short* s = fcs->m_pString;
  const f32 W = boxSize.x;
  const s32 boxWidth = WholeUnits(W);
  const bool wrapOnSpaces = (options & DontWrapOnSpaces) == 0;

  u32 rowStart = 0;
  u32 lineWidth = 0;
  bool haveSpace = false;
  u32 spaceResume = 0;    // where the next row starts after the last space
  u32 widthBeforeSpace = 0;
  unsigned short previous = 0;
  bool cut = false;

  // Ends the row, `width` wide, the next starting at `next` (a row runs to
  // the next one's first character); false once 16 rows exist, the
  // sixteenth then ending where a seventeenth would start.
  auto endRow = [&](u32 next, u32 width) {
    if (out.RowCount == TEXT_MAX_ROWS) {
      cut = true;
      return false;
    }
    out.Rows[out.RowCount].XOffset = RowXOffset(u32(options), boxWidth, width);
    ++out.RowCount;
    out.Rows[out.RowCount] = {0, u16(next)};
    rowStart = next;
    haveSpace = false;
    return true;
  };

  u32 i = 0;
  while (s[i] != 0 && i < TEXT_MAX_LAYOUT_CHARS) {
    u32 width = 0;
    u32 next = i + 1;
    bool paragraph = false;
    const unsigned short c = s[i];
    if (c == FONT_ESCAPE_START) {
      const tzEscapeSequence escape(&s[i]);
      next = u32(escape.m_pEnd - s);
      if (escape.m_Type == ESC_NON_BREAKING_SPACE) {
        width = font->GetCharWidth(' ', previous);
      } else if (escape.m_Type == ESC_PARAGRAPH) {
        paragraph = true;
        width = u32(boxWidth) + 1;
        haveSpace = true;
        spaceResume = next;
        widthBeforeSpace = lineWidth;
      }
    } else {
      width = font->GetCharWidth(c, previous);
      previous = c;
      if (c == ' ') {
        haveSpace = true;
        spaceResume = next;
        widthBeforeSpace = lineWidth;
      }
    }

    // A character wider than the box alone still starts its row.
    const bool overflow = f32(lineWidth) + f32(width) > W && (paragraph || i > rowStart);
    if (!overflow) {
      lineWidth += width;
      i = next;
      continue;
    }
    if (wrapOnSpaces && haveSpace) {
      // Back to the last space; the walk goes on after it.
      if (!endRow(spaceResume, widthBeforeSpace)) break;
      lineWidth = 0;
      previous = 0;
      i = spaceResume;
    } else if (paragraph) {
      if (!endRow(next, lineWidth)) break;
      lineWidth = 0;
      previous = 0;
      i = next;
    } else if (c == ' ') {
      // A space that overflows ends the row and starts nothing.
      if (!endRow(next, lineWidth)) break;
      lineWidth = 0;
      previous = 0;
      i = next;
    } else {
      // The character that overflowed begins the next row.
      if (!endRow(i, lineWidth)) break;
      lineWidth = width;
      i = next;
    }
  }
  if (!cut) {
    u32 end = i;
    while (s[end] != 0 && end < TEXT_MAX_LAYOUT_CHARS) ++end;
    if (out.RowCount == TEXT_MAX_ROWS && rowStart >= end) {
      // The sixteenth row took the last character: nothing is left over.
      out.Rows[TEXT_MAX_ROWS].FirstChar = u16(end);
    } else {
      endRow(end, lineWidth);
    }
  }
  if (cut) {
    OSReport("tzTextBox: a text needs more than %u rows; it is cut after character %u\n", TEXT_MAX_ROWS,
             out.Rows[TEXT_MAX_ROWS].FirstChar);
  }

  const u32 vertical = u32(options) & TEXT_VALIGN_MASK;
  if (vertical == VAlignCenter || vertical == VAlignBottom) {
    const s32 total = s32(out.RowCount) * s32(font->GetMetrics().Height);
    const s32 boxHeight = WholeUnits(boxSize.y);
    if (total <= boxHeight) {
      out.YOffset = s16(vertical == VAlignCenter ? boxHeight / 2 - total / 2 : boxHeight - total);
    }
  }
}

// ---- drawing ------------------------------------------------------------------------------------

void tzTextBox::DrawString(const StringDrawInfo& info, const tzVector2& pos, const tzColour& colour, eGLView view) {
  const tzFont* font = info.pFont;
  if (font == nullptr || info.String == nullptr) return;
  const TextMetrics& metrics = font->GetMetrics();
  const bool flip = (info.DrawOptions & FlipY) != 0;
  const f32 d = flip ? -1.0f : 1.0f;
  tzVector2 at = pos;
  at.y = pos.y + d * f32(info.YOffset) + d * f32(metrics.Ascent) -
         ((info.DrawOptions & UseFullHeight) != 0 ? f32(metrics.InternalLeading) : 0.0f);

  tzColour state;
  state.Set(0, 0, 0, 0);
  const u32 rows = info.RowCount < TEXT_MAX_ROWS ? info.RowCount : TEXT_MAX_ROWS;
  for (u32 r = 0; r < rows; ++r) {
    const u32 first = info.Rows[r].FirstChar;
    const u32 end = info.Rows[r + 1].FirstChar;
    at.x = pos.x + f32(info.Rows[r].XOffset);
    u32 slot = GL_MATRIX_INVALID;
    if (info.pMatrix != nullptr) {
      slot = glAllocMatrix();
      if (slot != GL_MATRIX_INVALID) glSetMatrix(slot, *info.pMatrix);
    }
    if (end > first) {
      // A copy: the draw rewrites the state as it meets colour escapes.
      const tzColour c = state.c[TZ_COLOUR_ALPHA] != 0 ? state : colour;
      const FontCharString row = FontCharString::FromCodes(info.String + first);
      font->DrawString(view, row, at, c, c, int(end - first), PASS_TextAndEffect, flip,
                       slot != GL_MATRIX_INVALID ? &slot : nullptr, &state);
    }
    at.y += d * f32(metrics.Height);
  }
}
