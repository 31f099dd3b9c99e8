// Bitmap fonts: reading a description, the glyph and kerning lookups, widths
// and the conversion of text into glyph codes.  Drawing is in tzfontdraw.cpp.
#include "engine/global/src/font/tzfont.h"

#include <cstring>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/snprintf.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/core/vector.h"
#include "engine/global/src/font/textbox.h"
#include "sdk/os/os.h"

namespace {

// ---- the description's lines --------------------------------------------------------------

constexpr char kLineEnd = '\r';
// A line's end is a carriage return and a line feed.
constexpr u32 kLineEndLength = 2;
// Only the space separates values. A space can therefore never stand for itself in a line and has
// to be written as its number, 32.
constexpr char kValueSeparator = ' ';
// The most values a P, H, C or G line is read for (an H line's nine); a K
// line's pairs are read as they come.
constexpr u32 kMaxValues = 9;
// Values in the file are numbers of at most this many characters.
constexpr u32 kMaxValueLength = 16;
constexpr f32 kHundredths = 100.0f;

// One value as it stands in the line: [begin, end).
struct Token {
  // Points into the description's text and is not zero-terminated, so readers must stop at end.
  const char* begin;
  const char* end;
  u32 Length() const { return u32(end - begin); }
};

// The space-separated tokens of [p, end) after the key letter; false when
// there are more than `capacity`.
bool SplitValues(const char* p, const char* end, Token* tokens, u32 capacity, u32* count) {
  *count = 0;
  while (p < end) {
    while (p < end && *p == kValueSeparator) ++p;
    if (p == end) break;
    const char* start = p;
    while (p < end && *p != kValueSeparator) ++p;
    // Checked before storing, so exactly capacity values are accepted and the next one fails.
    if (*count == capacity) return false;
    tokens[(*count)++] = {start, p};
  }
  return true;
}

// A value: one character stands for itself, anything longer is a decimal
// number with an optional sign.  False for a longer token that is not one.
bool ReadValue(const Token& t, s64* out) {
  // This holds for a digit too: "7" reads as 55, its character code, while "07" reads as 7.
  if (t.Length() == 1) {
    *out = static_cast<unsigned char>(*t.begin);
    return true;
  }
  // Sixteen digits stay below 10^16, which an s64 holds easily, so the loop below needs no
  // overflow check.
  if (t.Length() > kMaxValueLength) return false;
  const char* p = t.begin;
  bool negative = false;
  if (*p == '-' || *p == '+') {
    negative = *p == '-';
    ++p;
  }
  if (p == t.end) return false;
  s64 v = 0;
  for (; p < t.end; ++p) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + (*p - '0');
  }
  *out = negative ? -v : v;
  return true;
}

// Reads count values from tokens[first...] into out, each within [lo, hi].
bool ReadValues(const Token* tokens, const u32* which, u32 count, s64 lo, s64 hi, s64* out) {
  // The indexes in which pick the tokens, so the ones between are passed over: {0, 2} puts tokens
  // 0 and 2 into out[0] and out[1]. The caller must have checked that those tokens exist. On
  // failure out may be partly written, so callers store nothing in the font before this succeeds.
  for (u32 i = 0; i < count; ++i) {
    if (!ReadValue(tokens[which[i]], &out[i]) || out[i] < lo || out[i] > hi) return false;
  }
  return true;
}

// Orders by character, the order GetGlyphCode bisects in.
int CompareGlyphs(const void* a, const void* b) {
  const u16 ca = static_cast<const GlyphInfo*>(a)->UnicodeChar;
  const u16 cb = static_cast<const GlyphInfo*>(b)->UnicodeChar;
  return ca < cb ? -1 : (ca > cb ? 1 : 0);
}

// Orders by first glyph, then second. This must match the combined key GetKerning searches with, A
// in the high 16 bits and B in the low ones.
int CompareKernPairs(const void* a, const void* b) {
  const KernPair& ka = *static_cast<const KernPair*>(a);
  const KernPair& kb = *static_cast<const KernPair*>(b);
  if (ka.A != kb.A) return ka.A < kb.A ? -1 : 1;
  if (ka.B != kb.B) return ka.B < kb.B ? -1 : 1;
  return 0;
}

// Appends to a list of the parse, doubling its room when full: a vector
// grows by exactly what it is asked for, and a font has hundreds of kerning
// pairs.
template <typename T>
void Append(Vector<T>& list, const T& value) {
  // The room goes 32, 64, 128 and so on, so a long list is moved only a few times.
  if (list.size() == list.capacity()) list.reserve(list.capacity() < 32 ? 32 : list.capacity() * 2, "Font/Parse");
  list.push_back(value);
}

// The parse of one description: the cursors of the page packing and the
// lists that become the font's tables at the end.
class DescriptionReader {
public:
  // Keeps a reference to the font and the bare name pointer, so both must outlive the reader.
  DescriptionReader(tzFont& font, const char* fontFile) : m_Font(font), m_File(fontFile) {}

  // Reads every line up to E (or the end); false when the font is refused.
  bool Read(const char* data, u32 size);
  // The tables the lines gave, sorted, into the font.
  void Finish();

private:
  // False means the whole font is refused; a line that is merely skipped still returns true and
  // reading goes on.
  bool Line(u32 number, const char* p, const char* end);
  void Report(u32 number, const char* what) const {
    OSReport("tzFont: \"%s\" line %u: %s; the line is skipped\n", m_File, number, what);
  }
  bool Refuse(u32 number, const char* what) const {
    OSReport("tzFont: \"%s\" refused at line %u: %s\n", m_File, number, what);
    return false;
  }
  void Pages(u32 number, const Token* t, u32 n);
  void Heights(u32 number, const Token* t, u32 n);
  void Spacing(u32 number, const Token* t, u32 n);
  bool Glyph(u32 number, const Token* t, u32 n);
  void Kerning(u32 number, const char* p, const char* end);

  tzFont& m_Font;
  const char* m_File;
  // m_X, m_Y and m_Page say where the next glyph's cell goes. The file gives no positions, so the
  // order of the G lines alone decides each glyph's place.
  u32 m_X = 0;
  u32 m_Y = 0;
  u32 m_Page = 0;
  Vector<GlyphInfo> m_Extended;
  Vector<KernPair> m_Kerning;   // characters as written, until Finish
};

bool DescriptionReader::Read(const char* data, u32 size) {
  const char* p = data;
  const char* end = data + size;
  for (u32 number = 1; p < end; ++number) {
    const char* lineEnd = static_cast<const char*>(std::memchr(p, kLineEnd, static_cast<std::size_t>(end - p)));
    if (lineEnd == nullptr) lineEnd = end;
    // An E line ends the description, and whatever follows it is ignored. The length test comes
    // first because an empty line has no key letter to look at.
    if (lineEnd > p && tzToLower(*p) == 'e') return true;
    if (!Line(number, p, lineEnd)) return false;
    // Stops when at most the line's own ending is left, which also covers a last line without one.
    // It keeps p from being moved past end.
    if (static_cast<u32>(end - lineEnd) <= kLineEndLength) break;
    p = lineEnd + kLineEndLength;
  }
  return true;
}

bool DescriptionReader::Line(u32 number, const char* p, const char* end) {
  if (p == end) return true;
  const char key = tzToLower(*p);
  // Handled before the split, because a K line may hold more values than tokens has room for.
  if (key == 'k') {
    // Pairs may run on: take them a pair at a time.
    Kerning(number, p + 1, end);
    return true;
  }
  // Lines with an unknown key are passed over without a report.
  if (key != 'p' && key != 'h' && key != 'c' && key != 'g') return true;
  Token tokens[kMaxValues];
  u32 n = 0;
  if (!SplitValues(p + 1, end, tokens, kMaxValues, &n)) {
    Report(number, "more values than its key takes");
    return true;
  }
  switch (key) {
    case 'p': Pages(number, tokens, n); return true;
    case 'h': Heights(number, tokens, n); return true;
    case 'c': Spacing(number, tokens, n); return true;
    default: return Glyph(number, tokens, n);
  }
}

// Has to come before the G lines, which need the page size and the page count. The page limit is
// checked in Load once every line has been read.
void DescriptionReader::Pages(u32 number, const Token* t, u32 n) {
  static const u32 kNumbers[] = {0, 2};
  s64 v[2] = {};
  if (n < 7 || !ReadValues(t, kNumbers, 2, 0, 0xFFFFFFFFll, v)) {
    Report(number, "a P line is: page size, -, page count, -, type word, -, distribution word");
    return;
  }
  m_Font.m_PageSize = u32(v[0]);
  // A page size of 0 is stored here without dividing by it; the first G line then refuses the
  // font.
  m_Font.m_InvTexSize = v[0] != 0 ? 1.0f / static_cast<f32>(v[0]) : 0.0f;
  m_Font.m_PageCount = u32(v[1]);
  // The first letter alone decides, in either case, and an unknown one gives the invalid value
  // without refusing the font.
  switch (tzToLower(*t[4].begin)) {
    case 'c': m_Font.m_TextureType = tzFont::Colour; break;
    case 'g': m_Font.m_TextureType = tzFont::Greyscale; break;
    case 's': m_Font.m_TextureType = tzFont::SplitFX; break;
    default: m_Font.m_TextureType = tzFont::InvalidTextureType; break;
  }
  switch (tzToLower(*t[6].begin)) {
    case 'e': m_Font.m_Distribution = tzFont::English; break;
    case 'i': m_Font.m_Distribution = tzFont::InOrder; break;
    default: m_Font.m_Distribution = tzFont::InvalidDistribution; break;
  }
}

void DescriptionReader::Heights(u32 number, const Token* t, u32 n) {
  static const u32 kNumbers[] = {0, 2, 4, 6, 8};
  s64 v[5] = {};
  if (n < 9 || !ReadValues(t, kNumbers, 5, 0, 0xFFFF, v)) {
    Report(number, "an H line is nine values, the five read from 0 to 65535");
    return;
  }
  TextMetrics& m = m_Font.m_Metrics;
  m.Height = u16(v[0]);
  // The packing in Glyph uses this as the height of a row of cells, so the H line must precede the
  // G lines.
  m.RenderHeight = u16(v[1]);
  m.Ascent = u16(v[2]);
  m.RenderAscent = u16(v[3]);
  m.InternalLeading = u16(v[4]);
}

void DescriptionReader::Spacing(u32 number, const Token* t, u32 n) {
  static const u32 kNumbers[] = {0, 2};
  s64 v[2] = {};
  if (n < 3 || !ReadValues(t, kNumbers, 2, -0x7FFFFFFFll, 0x7FFFFFFFll, v)) {
    Report(number, "a C line is: spacing x 100, -, line height x 100");
    return;
  }
  // The file holds hundredths: 150 becomes a factor of 1.5, by which GetCharWidth multiplies each
  // width.
  m_Font.m_Metrics.Spacing = static_cast<f32>(v[0]) / kHundredths;
  m_Font.m_Metrics.LineHeight = static_cast<f32>(v[1]) / kHundredths;
}

// Places one glyph on the pages and files it by character. A malformed line is skipped, but a
// glyph that cannot be placed refuses the font, since its texture coordinates would be
// meaningless.
bool DescriptionReader::Glyph(u32 number, const Token* t, u32 n) {
  s64 ch = 0, advance = 0, width = 0, offset = 0;
  if (n < 5 || !ReadValue(t[0], &ch) || !ReadValue(t[2], &advance) || !ReadValue(t[3], &width) ||
      !ReadValue(t[4], &offset)) {
    Report(number, "a G line is: character, -, advance, render width, offset");
    return true;
  }
  // FONT_ABSENT_GLYPH marks an empty glyph slot, so no real character may use it. The other limits
  // are those of the 8-bit fields filled below.
  if (ch < 0 || ch >= FONT_ABSENT_GLYPH || advance < 0 || advance > 0xFF || width < 0 || width > 0xFF ||
      offset < -0x80 || offset > 0x7F) {
    Report(number, "a value lies outside its field (character below 0xFFFF, advance and width 0 to 255, "
                   "offset -128 to 127)");
    return true;
  }
  const u32 pageSize = m_Font.m_PageSize;
  const u32 height = m_Font.m_Metrics.RenderHeight;
  if (pageSize == 0) return Refuse(number, "a glyph before any page size (page size 0)");
  // With this ruled out, a glyph is sure to fit once the cursor has moved to a new row or page, so
  // one step of each is enough.
  if (u32(width) > pageSize || height > pageSize) return Refuse(number, "a glyph wider or taller than a page");

  // The packing every page texture is made with.
  if (m_X + u32(width) > pageSize) {
    // On a page 256 wide, a glyph 20 wide at x 236 ends exactly at 256 and stays; at x 240 it
    // starts the next row.
    m_X = 0;
    m_Y += height;
  }
  if (m_Y + height > pageSize) {
    m_X = 0;
    m_Y = 0;
    ++m_Page;
  }
  // Pages count from 0 here, so with a page count of 2 the glyphs may use pages 0 and 1.
  if (m_Page >= m_Font.m_PageCount) return Refuse(number, "the glyphs run past the last page");

  GlyphInfo glyph = {};
  // The cell's corner as a fraction of the page: x 64 on a page of 256 gives 0.25.
  glyph.uv[0] = static_cast<f32>(m_X) * m_Font.m_InvTexSize;
  glyph.uv[1] = static_cast<f32>(m_Y) * m_Font.m_InvTexSize;
  glyph.Advance = u8(advance);
  glyph.RenderWidth = u8(width);
  glyph.Offset = s8(offset);
  glyph.PageAndFlags = u8(m_Page << GLYPH_PAGE_SHIFT);
  glyph.UnicodeChar = u16(ch);
  // Moves on before the character is looked at, so a glyph that is not kept still uses up its
  // cell.
  m_X += u32(width);

  if (ch < FONT_FIRST_ASCII) {
    // Its cell is on the page all the same, so the packing goes past it.
    Report(number, "characters below 0x20 have no glyphs");
  } else if (ch <= FONT_LAST_ASCII) {
    // A second G line for the same character replaces the first.
    m_Font.m_GlyphLookup[ch - FONT_FIRST_ASCII] = glyph;
  } else if (u32(m_Extended.size()) >= FONT_MAX_EXTENDED_GLYPHS) {
    Report(number, "the font holds as many characters beyond 0x7E as glyph codes can name");
  } else {
    // Kept in file order for now; Finish sorts the list, and a glyph's code depends on its place
    // after that.
    Append(m_Extended, glyph);
  }
  return true;
}

// Reads one first character and then any number of pairs. "K A V -12 o -10" gives A before V a
// kerning of -12 and A before o one of -10.
void DescriptionReader::Kerning(u32 number, const char* p, const char* end) {
  // The first character, then the pairs, read as they come.
  while (p < end && *p == kValueSeparator) ++p;
  const char* q = p;
  while (q < end && *q != kValueSeparator) ++q;
  if (p == q) {
    Report(number, "a K line names no first character");
    return;
  }
  s64 a = 0;
  if (!ReadValue(Token{p, q}, &a) || a < 0 || a >= FONT_ABSENT_GLYPH) {
    Report(number, "a K line's first character is no character");
    return;
  }
  p = q;
  for (;;) {
    Token pair[2];
    const char* scan = p;
    u32 n = 0;
    while (n < 2) {
      while (scan < end && *scan == kValueSeparator) ++scan;
      if (scan == end) break;
      const char* start = scan;
      while (scan < end && *scan != kValueSeparator) ++scan;
      pair[n++] = {start, scan};
    }
    // No token left is the normal end of the line; a single one is half a pair and is reported
    // below.
    if (n == 0) return;
    s64 b = 0, kern = 0;
    if (n == 1 || !ReadValue(pair[0], &b) || !ReadValue(pair[1], &kern) || b < 0 || b >= FONT_ABSENT_GLYPH ||
        kern < -0x7FFFFFFFll || kern > 0x7FFFFFFFll) {
      // Pairs already read from this line stay in the list.
      Report(number, "a kerning pair is a second character and a kerning; the rest of the line");
      return;
    }
    Append(m_Kerning, KernPair{u16(a), u16(b), s32(kern)});
    p = scan;
  }
}

// The order matters: the glyphs are sorted first, because a code beyond ASCII is an index into the
// sorted table. Then the kerning pairs are turned into codes, and only then sorted, since lookups
// compare codes.
void DescriptionReader::Finish() {
  const u32 glyphs = u32(m_Extended.size());
  if (glyphs > 0) {
    m_Font.m_pExtendedGlyphs =
        static_cast<GlyphInfo*>(TZ_MALLOC(glyphs * sizeof(GlyphInfo), alignof(GlyphInfo), false, "Font/Glyphs"));
    std::memcpy(m_Font.m_pExtendedGlyphs, m_Extended.begin(), glyphs * sizeof(GlyphInfo));
    tzQSort(m_Font.m_pExtendedGlyphs, s32(glyphs), CompareGlyphs);
    m_Font.m_ExtendedGlyphCount = glyphs;
  }
  // Pairs are written with characters and looked up with glyph codes: turn
  // them into codes now that every glyph has its own, and mark the first
  // glyph of each.  A pair of a character the font lacks can never be drawn.
  u32 kept = 0;
  for (KernPair& pair : m_Kerning) {
    const u16 a = m_Font.GetGlyphCode(pair.A);
    const u16 b = m_Font.GetGlyphCode(pair.B);
    if (a == 0 || b == 0) continue;
    // Packs the kept pairs to the front of the same list. kept never passes the pair being read,
    // so none is overwritten before its turn.
    m_Kerning[s32(kept++)] = KernPair{a, b, pair.Kern};
    // Cannot be null, as GetGlyphCode has just returned a non-zero code for a glyph that is
    // present. The cast only undoes the const of the lookup; the font itself is writable here.
    GlyphInfo* glyph = const_cast<GlyphInfo*>(m_Font.GetGlyph(a));
    // Lets GetCharWidth skip the kerning search for a glyph that begins no pair.
    glyph->PageAndFlags |= GLYPH_HAS_KERN_PAIRS;
  }
  if (kept < u32(m_Kerning.size())) {
    OSReport("tzFont: \"%s\": %u kerning pairs name characters the font lacks and are dropped\n", m_File,
             u32(m_Kerning.size()) - kept);
  }
  // With no pairs left the table stays null with size 0, as Reset set it.
  if (kept > 0) {
    m_Font.m_pKernTable =
        static_cast<KernPair*>(TZ_MALLOC(kept * sizeof(KernPair), alignof(KernPair), false, "Font/Kerning"));
    std::memcpy(m_Font.m_pKernTable, m_Kerning.begin(), kept * sizeof(KernPair));
    tzQSort(m_Font.m_pKernTable, s32(kept), CompareKernPairs);
    m_Font.m_KernTableSize = kept;
  }
}

}  // namespace

// ---- the font --------------------------------------------------------------------------------

tzFont::tzFont() : m_pExtendedGlyphs(nullptr), m_pKernTable(nullptr) { Reset(); }

tzFont::~tzFont() { Reset(); }

// Frees both tables before clearing the fields, which is why the constructor nulls the two
// pointers before calling it. They are nulled again below, so a repeated Reset, or the destructor
// after a failed Load, does not free them twice.
void tzFont::Reset() {
  tzFree(m_pExtendedGlyphs);
  tzFree(m_pKernTable);
  m_PageCount = 0;
  std::memset(m_TextureHandles, 0, sizeof(m_TextureHandles));
  std::memset(m_EffectTextureHandles, 0, sizeof(m_EffectTextureHandles));
  m_TextureType = InvalidTextureType;
  m_bScissorBox = false;
  m_scissorBox = {};
  m_Distribution = InvalidDistribution;
  m_PageSize = 0;
  std::memset(m_FontName, 0, sizeof(m_FontName));
  m_Metrics = {};
  m_InvTexSize = 0.0f;
  // Every ASCII glyph is absent until its G line.
  std::memset(m_GlyphLookup, 0xFF, sizeof(m_GlyphLookup));
  m_pExtendedGlyphs = nullptr;
  m_ExtendedGlyphCount = 0;
  m_pKernTable = nullptr;
  m_KernTableSize = 0;
}

// Empties the font, reads the description and derives the texture handles. Every failure ends in
// Reset, so a refused font keeps nothing half read. The tables are copies, so data is not needed
// after the call.
bool tzFont::Load(const char* fontFile, const char* data, u32 size, u32 nameHash) {
  Reset();
  tzStrNCpy(m_FontName, fontFile, FONT_NAME_LENGTH);
  // Must follow Reset, which clears the metrics.
  m_Metrics.FontName = nameHash;

  DescriptionReader reader(*this, fontFile);
  if (!reader.Read(data, size)) {
    Reset();
    return false;
  }
  // Guards the loop below, which writes one handle per page into fixed arrays.
  if (m_PageCount > FONT_MAX_PAGES) {
    OSReport("tzFont: \"%s\" refused: %u pages, at most %u\n", fontFile, m_PageCount, FONT_MAX_PAGES);
    Reset();
    return false;
  }
  reader.Finish();

  char name[FONT_NAME_LENGTH * 4];
  for (u32 page = 0; page < m_PageCount; ++page) {
    // Texture names count pages from 1: page 0 of a font file "menu" is "menu_1", and its effect
    // texture "menu_1e".
    tzSNPrintf(name, sizeof(name), "%s_%u", fontFile, page + 1);
    m_TextureHandles[page] = tzStringHash(name);
    // For the other texture types the effect handles stay 0.
    if (m_TextureType == SplitFX) {
      tzSNPrintf(name, sizeof(name), "%s_%ue", fontFile, page + 1);
      m_EffectTextureHandles[page] = tzStringHash(name);
    }
  }
  return true;
}

// ---- glyphs ------------------------------------------------------------------------------------

const GlyphInfo* tzFont::GetGlyph(u16 code) const {
  const GlyphInfo* glyph = nullptr;
  // An ASCII code is the character itself; codes from FONT_EXTENDED_CODE_BASE up index the sorted
  // table, so the base plus 3 is its fourth glyph. Codes between the two ranges have no glyph.
  if (code >= FONT_FIRST_ASCII && code <= FONT_LAST_ASCII) {
    glyph = &m_GlyphLookup[code - FONT_FIRST_ASCII];
  } else if (code >= FONT_EXTENDED_CODE_BASE && u32(code - FONT_EXTENDED_CODE_BASE) < m_ExtendedGlyphCount) {
    glyph = &m_pExtendedGlyphs[code - FONT_EXTENDED_CODE_BASE];
  }
  // An ASCII slot that no G line filled is treated like an unknown code.
  return glyph != nullptr && glyph->IsPresent() ? glyph : nullptr;
}

// Turns a character into this font's code, or 0 when the font lacks it. Codes beyond ASCII are
// positions in this font's own table and mean nothing to another font.
u16 tzFont::GetGlyphCode(u16 character) const {
  if (character >= FONT_FIRST_ASCII && character <= FONT_LAST_ASCII) {
    return m_GlyphLookup[character - FONT_FIRST_ASCII].IsPresent() ? character : 0;
  }
  if (character <= FONT_LAST_ASCII || character == FONT_ABSENT_GLYPH) return 0;
  const GlyphInfo* found =
      tzBSearch(character, m_pExtendedGlyphs, s32(m_ExtendedGlyphCount), [](const GlyphInfo& g) { return g.UnicodeChar; });
  if (found == nullptr) return 0;
  // The distance from the table's start is the index, which GetGlyph turns back into the glyph.
  return u16(FONT_EXTENDED_CODE_BASE + (found - m_pExtendedGlyphs));
}

s32 tzFont::GetKerning(u16 previous, u16 code) const {
  // Takes glyph codes, not characters. For 0x41 followed by 0x56 the key is 0x00410056.
  const u32 key = (u32(previous) << 16) | code;
  const KernPair* pair = tzBSearch(key, m_pKernTable, s32(m_KernTableSize),
                                   [](const KernPair& k) { return (u32(k.A) << 16) | k.B; });
  return pair != nullptr ? pair->Kern : 0;
}

// The width a glyph adds to a row after the glyph code previous, with 0 for previous when nothing
// stands before it. A code without a glyph is reported and takes no width.
u32 tzFont::GetCharWidth(u16 code, u16 previous) const {
  const GlyphInfo* glyph = GetGlyph(code);
  if (glyph == nullptr) {
    OSReport("Tried to use character that's not in the exported font (%c)\n", code < 0x80 ? char(code) : '?');
    return 0;
  }
  // Summed in 64 bits, so a large kerning cannot overflow.
  s64 w = s64(glyph->Advance) + glyph->Offset;
  if (previous != 0) {
    const GlyphInfo* before = GetGlyph(previous);
    if (before != nullptr && before->HasKernPairs()) w += GetKerning(previous, code);
  }
  // Advance 12, offset -1 and kerning -2 make 9; with a spacing of 1.5 that is 13.5, cut to 13. A
  // negative result becomes 0, because converting it to an unsigned value would be undefined.
  const f32 scaled = static_cast<f32>(w) * m_Metrics.Spacing;
  return scaled > 0.0f ? static_cast<u32>(scaled) : 0u;
}

// Picks the glyph drawn for characters the font lacks: the first one present from
// FONT_REPLACEMENT_SEARCH_START up, then the first extended one. 0 means neither search found any.
u16 tzFont::ReplacementCode() const {
  for (u16 code = FONT_REPLACEMENT_SEARCH_START; code <= FONT_LAST_ASCII; ++code) {
    if (m_GlyphLookup[code - FONT_FIRST_ASCII].IsPresent()) return code;
  }
  for (u32 i = 0; i < m_ExtendedGlyphCount; ++i) {
    if (m_pExtendedGlyphs[i].IsPresent()) return u16(FONT_EXTENDED_CODE_BASE + i);
  }
  return 0;
}

void tzFont::SetScissorBox(const ScissorBox& box) {
  // The box is copied, so the caller's need not stay alive.
  m_scissorBox = box;
  m_bScissorBox = true;
}

void tzFont::DisableScissorBox() { m_bScissorBox = false; }

// ---- glyph-code strings ---------------------------------------------------------------------------

FontCharString::FontCharString(const unsigned short* text, const tzFont* font, unsigned short* buffer, u32 capacity)
    : m_pString(nullptr), m_InternalBuffer(false) {
  const u32 length = tzStrLen(text);
  if (buffer == nullptr) {
    // Enough for the whole text: an escape is copied at its own length and any other character
    // gives at most one code, so a buffer made here never cuts the text.
    capacity = length + 1;
    buffer = static_cast<unsigned short*>(
        TZ_MALLOC(capacity * sizeof(unsigned short), alignof(unsigned short), false, "Font/CharString"));
    m_InternalBuffer = true;
  }
  m_pString = buffer;
  if (capacity == 0) return;
  u32 out = 0;
  const unsigned short* p = text;
  while (p != nullptr && *p != 0) {
    if (*p == FONT_ESCAPE_START) {
      const tzEscapeSequence escape(p);
      const u32 chars = u32(escape.m_pEnd - p);
      // An escape goes in whole or not at all, with one place kept for the terminator. With a
      // capacity of 16 and 10 codes written, 5 characters still fit and 6 end the copy.
      if (out + chars >= capacity) break;
      for (u32 i = 0; i < chars; ++i) buffer[out++] = p[i];
      p = escape.m_pEnd;
      continue;
    }
    if (out + 1 >= capacity) break;
    const unsigned short c = *p++;
    u16 code = 0;
    // Here 0x7F matches neither branch, so it is replaced like a character the font lacks.
    if (c >= FONT_FIRST_ASCII && c <= FONT_LAST_ASCII) {
      code = font->m_GlyphLookup[c - FONT_FIRST_ASCII].IsPresent() ? c : 0;
    } else if (c > FONT_LAST_ASCII + 1) {
      code = font->GetGlyphCode(c);
    }
    if (code == 0) {
      OSReport("Character (%c) not in exported font\n", c < 0x80 ? char(c) : '?');
      code = font->ReplacementCode();
      // The font has nothing to put in its place, so the character is left out.
      if (code == 0) continue;
    }
    buffer[out++] = code;
  }
  // p stands before the text's end only when the loop broke off for lack of room.
  if (p != nullptr && *p != 0) OSReport("FontCharString: a text of %u characters was cut to %u\n", length, out);
  buffer[out] = 0;
}

FontCharString::~FontCharString() {
  // A buffer passed in by the caller remains the caller's to free.
  if (m_InternalBuffer) tzFree(const_cast<unsigned short*>(m_pString));
}

// Counts every character of copied escape sequences too, so it can exceed the number of glyphs
// drawn.
u32 FontCharString::Length() const { return tzStrLen(m_pString); }
