// The scroll text: the band, the message's width and the step that moves it.
#include "global/src/fe/scrolltext.h"

#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/font/localization.h"
#include "engine/global/src/font/textbox.h"
#include "engine/global/src/font/tzfont.h"
#include "engine/global/src/gl/glframe.h"
#include "sdk/os/os.h"

namespace {

// A character the font lacks is drawn as the first glyph from here upward.
constexpr u16 kScrollReplacementStart = '0';

// Follows the instance to its library text, then to that text's font resource. Null means a link
// is still unset, and the callers then leave the message unmeasured and try again later.
tzFont* FontOf(const TLTextInstance* text) {
  if (text == nullptr) return nullptr;
  const auto* lib = static_cast<const FEText*>(text->m_pLibRefObject);
  if (lib == nullptr || lib->m_pFeFontResource == nullptr) return nullptr;
  return lib->m_pFeFontResource->m_pFontReference;
}

// Glyph code 0 means the font has no such character. The result is 0 only when nothing from '0' up
// to FONT_LAST_ASCII has a glyph either.
u16 ScrollGlyphCode(const tzFont* font, unsigned short c, bool report) {
  u16 code = font->GetGlyphCode(c);
  if (code != 0) return code;
  if (report) OSReport("Character (%c) not in exported font\n", c < 0x80 ? char(c) : '?');
  for (u16 r = kScrollReplacementStart; r <= FONT_LAST_ASCII; ++r) {
    code = font->GetGlyphCode(r);
    if (code != 0) return code;
  }
  return 0;
}

}  // namespace

FEScrollText::FEScrollText(TLTextInstance* text, int pos, int width) : m_controlText(text) {
  if (m_controlText != nullptr) {
    m_controlText->m_OverloadedAttributes.BoxSize = tzVector2{{{SCROLL_TEXT_BOX_WIDTH, SCROLL_TEXT_BOX_HEIGHT}}};
    m_controlText->m_OverloadFlags |= TL_TEXT_OVERLOAD_BOX_SIZE;
    // Stays hidden until an Update that has a font to measure with.
    m_controlText->m_bVisible = 0;
  }
  m_pos = pos;
  m_width = width;

  const gl_ScreenInfo* screen = glGetScreenInfo();
  const s32 w = screen != nullptr ? screen->ScreenWidth : 0;
  const s32 h = screen != nullptr ? screen->ScreenHeight : 0;
  // pos counts from the screen's centre. With pos 0, width 400 and a 640 wide screen, left is 0 +
  // 320 - 200 = 120 and the band ends at 520, so it keeps its full width.
  s32 left = pos + w / 2 - width / 2;
  if (left < 0) left = 0;
  s32 boxWidth = width;
  // A band reaching the right edge is cut there (measured from the start
  // position); never below nothing.
  if (left + width >= w) boxWidth = w - pos - 1;
  if (boxWidth < 0) boxWidth = 0;
  if (m_controlText != nullptr) m_controlText->SetScissorBox(u16(left), 0, u16(boxWidth), u16(h));

  m_leftEdge = static_cast<f32>(pos - width / 2);
}

// Needs both m_controlText and m_textFont set. The glyph codes serve the width only; the control
// is given the original characters, escape sequences included.
void FEScrollText::Measure(bool report) {
  // The message as shown: at most the buffer's characters.
  const unsigned short* text = m_message.c_str();
  s32 length = m_message.length();
  if (length > SCROLL_TEXT_BUFFER - 1) length = SCROLL_TEXT_BUFFER - 1;

  unsigned short codes[SCROLL_TEXT_BUFFER] = {};
  m_messageWidth = 0;
  s32 i = 0;
  while (i < length) {
    if (text[i] == FONT_ESCAPE_START) {
      // The sequence's characters stay as they are and take no width.
      unsigned short cut[SCROLL_TEXT_BUFFER];
      for (s32 k = 0; k < length - i; ++k) cut[k] = text[i + k];
      cut[length - i] = 0;
      const tzEscapeSequence escape(cut);
      const s32 chars = s32(escape.m_pEnd - cut);
      for (s32 k = 0; k < chars; ++k) codes[i + k] = text[i + k];
      // Steps at least one character, so a sequence that parses to nothing cannot stall the loop.
      i += chars > 0 ? chars : 1;
      continue;
    }
    codes[i] = ScrollGlyphCode(m_textFont, text[i], report);
    // The previous code is passed along because a glyph's width can depend on its neighbour; the
    // first character has none and passes 0.
    if (codes[i] != 0) m_messageWidth += s32(m_textFont->GetCharWidth(codes[i], i == 0 ? 0 : codes[i - 1]));
    ++i;
  }

  for (s32 k = 0; k < length; ++k) m_textBuffer[k] = text[k];
  m_textBuffer[length] = 0;
  m_controlText->SetString(m_textBuffer);
  m_messageWidth = s32(static_cast<f32>(m_messageWidth) * m_controlText->GetScale().x);
}

// The message and time are stored before the early returns, so Update can start the message once
// the font is there.
void FEScrollText::SetDisplayMessage(const BasicString<unsigned short>& message) {
  m_message = message;
  m_msgTime = 0.0f;
  if (m_controlText == nullptr) return;
  if (m_textFont == nullptr) m_textFont = FontOf(m_controlText);
  if (m_textFont == nullptr) return;
  Measure(/*report=*/true);
  Update(0.0f);
}

void FEScrollText::SetDisplayMessage(unsigned long id) {
  const unsigned short* text = g_pLocalization != nullptr ? g_pLocalization->GetString(id) : LOC_TABLE_NOT_FOUND;
  SetDisplayMessage(BasicString<unsigned short>(text));
}

#if TZ_RELEASE
// The id is hashed in lower case, so its letter case makes no difference. Missing glyphs are not
// reported on this path.
void FEScrollText::SetDisplayMessage(const char* id) {
  const unsigned short* text =
      g_pLocalization != nullptr ? g_pLocalization->GetString(tzStringLowerHash(id)) : LOC_TABLE_NOT_FOUND;
  m_message = BasicString<unsigned short>(text);
  m_msgTime = 0.0f;
  if (m_controlText == nullptr) return;
  if (m_textFont == nullptr) m_textFont = FontOf(m_controlText);
  if (m_textFont == nullptr) return;
  Measure(/*report=*/false);
  Update(0.0f);
}
#endif

void FEScrollText::Update(float dt) {
  if (m_controlText == nullptr) return;
  if (m_textFont == nullptr) {
    // Copied because SetDisplayMessage assigns to m_message, which would otherwise be its own
    // source. Without a font that call returns before reaching Update, so the two don't recurse
    // endlessly.
    const BasicString<unsigned short> again = m_message;
    SetDisplayMessage(again);
    if (m_textFont == nullptr) return;
  }
  m_controlText->m_bVisible = 1;
  m_msgTime += dt;
  // Crosses one band width per TEXT_TIME, starting at the right edge. With pos 0 and width 400, x
  // runs from 200 to -200 in that time; a message 100 wide is gone once x passes -300, after 1.25
  // TEXT_TIME.
  const f32 x = static_cast<f32>(m_pos + m_width / 2) - m_msgTime * (static_cast<f32>(m_width) / TEXT_TIME);
  const feVector3& p = m_controlText->GetPosition();
  m_controlText->SetAssetPosition(x, p.y, p.z);
  if (x + static_cast<f32>(m_messageWidth) < m_leftEdge) {
    if (!m_messageFinishedCB.IsEmpty()) {
      // The time is left running here, so the callback is called again on each later Update until
      // a new message resets it.
      m_messageFinishedCB();
    } else {
      m_msgTime = 0.0f;
    }
  }
}

// Only the box size is set on the new instance. Its text and scissor box are untouched, and Update
// merely shows and moves it until the next SetDisplayMessage.
void FEScrollText::ApplyNewTextInstancePointer(TLTextInstance* text, float boxWidth, float boxHeight) {
  m_controlText = text;
  if (m_controlText == nullptr) return;
  m_controlText->m_OverloadedAttributes.BoxSize = tzVector2{{{boxWidth, boxHeight}}};
  m_controlText->m_OverloadFlags |= TL_TEXT_OVERLOAD_BOX_SIZE;
}
