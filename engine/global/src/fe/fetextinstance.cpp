// Text instances: where their string comes from, and their drawing through
// the text box code with their library text's font.
#include <cstring>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/font/localization.h"
#include "engine/global/src/font/textbox.h"
#include "engine/global/src/font/tzfont.h"

namespace {

// A string id may carry this prefix, in either case; the hash is of the rest.
constexpr char kLocPrefix[] = "LOC_";
constexpr u32 kLocPrefixLength = 4;
// A text is converted into glyph codes on the stack, at most this many
// characters a draw.
constexpr u32 FE_TEXT_MAX_CHARS = 1024;

}  // namespace

void TLTextInstance::SetStringId(const char* id) {
  if (tzStrNICmp(id, kLocPrefix, kLocPrefixLength) == 0) id += kLocPrefixLength;
  m_LocStrId = tzStringLowerHash(id);
  m_OverloadFlags |= TL_TEXT_OVERLOAD_LOC_STRING;
}

void TLTextInstance::SetString(const unsigned short* text) {
  m_wcUserString = text;
  m_pFontString = nullptr;
  m_OverloadFlags &= ~TL_TEXT_OVERLOAD_LOC_STRING;
}

void TLTextInstance::SetScissorBox(u16 x, u16 y, u16 width, u16 height) {
  m_ScissorRect[0] = x;
  m_ScissorRect[1] = y;
  m_ScissorRect[2] = width;
  m_ScissorRect[3] = height;
  m_UseScissorRect = 1;
}

void TLTextInstance::Render(eGLView view, const tzColour& colour) {
  const auto* lib = static_cast<const FEText*>(m_pLibRefObject);
  const FEFontResource* resource = lib != nullptr ? lib->m_pFeFontResource : nullptr;
  if (resource == nullptr || !resource->m_bValid || resource->m_pFontReference == nullptr) return;
  tzFont* font = resource->m_pFontReference;

  const unsigned short* text = nullptr;
  if ((m_OverloadFlags & TL_TEXT_OVERLOAD_LOC_STRING) != 0) {
    text = g_pLocalization != nullptr ? g_pLocalization->GetString(m_LocStrId) : LOC_TABLE_NOT_FOUND;
  } else {
    text = m_wcUserString;
  }
  // The glyph codes of an earlier layout lived on that draw's stack: without
  // a string there is nothing to draw.
  if (text == nullptr) return;

  unsigned short codes[FE_TEXT_MAX_CHARS];
  const FontCharString converted(text, font, codes, FE_TEXT_MAX_CHARS);
  const tzVector2& box = m_OverloadedAttributes.BoxSize;
  tzTextBox::ProcessString(&converted, font, box, m_DrawOptions | FlipY, m_DrawInfo.pMatrix, m_DrawInfo);

  tzVector2 anchor = {};
  switch (m_DrawOptions & TEXT_ALIGN_MASK) {
    case AlignCenter: anchor.x = -box.x / 2.0f; break;
    case AlignRight: anchor.x = -box.x; break;
    default: break;
  }
  switch (m_DrawOptions & TEXT_VALIGN_MASK) {
    case VAlignCenter: anchor.y = box.y / 2.0f; break;
    case VAlignBottom: anchor.y = box.y; break;
    default: break;
  }

  if (m_UseScissorRect != 0) {
    font->SetScissorBox(ScissorBox{m_ScissorRect[0], m_ScissorRect[1], m_ScissorRect[2], m_ScissorRect[3]});
  }
  tzTextBox::DrawString(m_DrawInfo, anchor, colour, view);
  if (m_UseScissorRect != 0) font->DisableScissorBox();
  // The layout's codes go with this draw's stack.
  m_DrawInfo.String = nullptr;
}
