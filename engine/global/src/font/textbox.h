// Text escapes and text boxes: the brace sequences a text may carry for
// colours, non-breaking spaces and paragraph breaks, and the layout of a
// string in rows inside a box, drawn row by row with a font.
//
// An escape sequence is "{" code [":" value] "}".  The code's first four
// characters make its key; the value holds at most 15 characters.
//
//   {{}            an open brace: draws nothing, takes no width
//   {nbs}          a space that never ends a row
//   {clr:RRGGBB}   the text colour from here on (hexadecimal, alpha 255)
//   {clr:p}        back to the colour the text was drawn with
//   {p}            ends the row
//
// Any other code is recognised and ignored.  A sequence without its "}" runs
// to the end of the text.  Main thread only.
#pragma once

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/vector.h"

class tzFont;
class FontCharString;

// ---- constants ---------------------------------------------------------------------------

// An escape's value holds this many characters with its terminator.
constexpr u32 ESCAPE_EXTENDED_LENGTH = 16;
constexpr u16 ESCAPE_END = '}';
constexpr u16 ESCAPE_VALUE_MARK = ':';

// A laid-out string has at most this many rows; the row table holds one
// more entry, where the last row ends.
constexpr u32 TEXT_MAX_ROWS = 16;

// StringDrawInfo::DrawOptions.
constexpr u32 AlignLeft = 0x0;
constexpr u32 AlignCenter = 0x1;
constexpr u32 AlignRight = 0x2;
constexpr u32 TEXT_ALIGN_MASK = 0xF;
constexpr u32 VAlignTop = 0x00;
constexpr u32 VAlignCenter = 0x10;
constexpr u32 VAlignBottom = 0x20;
constexpr u32 TEXT_VALIGN_MASK = 0xF0;
constexpr u32 ClipBottom = 0x100;   // kept, not acted on
constexpr u32 UseFullHeight = 0x200;
constexpr u32 DontWrapOnSpaces = 0x400;
constexpr u32 FlipY = 0x800;

// ---- escape sequences ------------------------------------------------------------------------

enum ESCAPE_TYPE : u32 {
  ESC_UNKNOWN = 0,
  ESC_OPENBRACE = 1,
  ESC_NON_BREAKING_SPACE = 2,
  ESC_COLOUR = 3,
  ESC_PARAGRAPH = 4
};

class tzEscapeSequence {
public:
  // Reads the sequence whose "{" text points at.
  explicit tzEscapeSequence(const unsigned short* text);

  // The colour of a {clr} value: (0, 0, 0, 0) for "p", else the three pairs
  // of hexadecimal digits with alpha 255 (a digit that is not hexadecimal
  // counts 0).
  tzColour GetExtendedColour() const;

  ESCAPE_TYPE m_Type;
  unsigned short m_Extended[ESCAPE_EXTENDED_LENGTH];
  // The first character after the sequence (the text's terminator when the
  // sequence has no "}").
  const unsigned short* m_pEnd;
};

// ---- layout -------------------------------------------------------------------------------------

struct StringDrawRow {
  u16 XOffset;
  u16 FirstChar;
};

// A string laid out in a box: row r covers the characters from
// Rows[r].FirstChar up to Rows[r + 1].FirstChar.
struct StringDrawInfo {
  const tzFont* pFont;
  const unsigned short* String;   // the glyph codes
  const tzMatrix4* pMatrix;
  u32 DrawOptions;
  u16 RowCount;
  s16 YOffset;
  StringDrawRow Rows[TEXT_MAX_ROWS + 1];
};

// ---- text boxes -----------------------------------------------------------------------------------

class tzTextBox {
public:
  // Lays the string out in rows no wider than boxSize.x, breaking at the last
  // space before a row would overflow (at the overflowing character with
  // DontWrapOnSpaces) and at every {p}, and aligns the rows in the box as
  // options say.  A string that needs more than 16 rows is cut after the
  // 16th, with a report.
  static void ProcessString(const FontCharString* fcs, const tzFont* font, const tzVector2& boxSize,
                            unsigned long options, const tzMatrix4* matrix, StringDrawInfo& out);
  // Draws the laid-out rows from pos (the box's top, or its bottom with
  // FlipY), in colour until a colour escape, which carries over into the
  // following rows.
  static void DrawString(const StringDrawInfo& info, const tzVector2& pos, const tzColour& colour, eGLView view);

  const tzFont* m_pFont = nullptr;
  tzVector2 m_Position = {};
  tzVector2 m_Size = {};
  u32 m_DrawOptions = 0;
  tzColour m_Colour = {};
  const tzMatrix4* m_pMatrix = nullptr;
  const FontCharString* m_FontString = nullptr;
  StringDrawInfo m_DrawInfo = {};
};
