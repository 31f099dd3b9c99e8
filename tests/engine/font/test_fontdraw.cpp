// Drawing text: the quads a font emits for a glyph-code string, page by page,
// with colours, counts, the flip, the effect pass and the scissor box; and a
// text box's rows drawn with colour escapes carried from row to row.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/global/src/font/textbox.h"
#include "engine/global/src/font/tzfont.h"
#include "tests/engine/font/font_test_support.h"
#include "tests/support/gl_test_drawn.h"

using namespace fonttest;
using namespace gldrawntest;

namespace {

// Draws glyph-code strings into one GL view and checks the geometry that comes out. A test calls
// the fixture's Draw, which turns ASCII text into a FontCharString and passes it to the font;
// Quads then reads the packets left in the view back as sorted quads. Expected positions follow
// from the numbers in the fixture's font description. The view keeps its packets between draws, so
// a test that draws more than once resets it first. The last test goes through the text box's row
// layout instead.
constexpr eGLView kView = GLV_Anark;

// One drawn quad: its top-left corner, its texture coordinates' corner, its
// colour and its page's texture.
struct Quad {
  // Vertices 0 and 2 of the four, which are opposite corners, so their difference gives the quad's
  // width and height.
  tzVector3 corner0, corner2;
  s16 uv0[2];
  tzColour colour;
  u32 texture;
};

std::vector<Quad> Quads() {
  std::vector<Quad> quads;
  for (const glModelPacket* packet : DrawnIn(kView)) {
    // Four vertices make a quad; the bound v + 3 stops before a group that is not complete.
    for (int v = 0; v + 3 < packet->numVertices; v += 4) {
      Quad q = {};
      q.corner0 = Position(packet, v);
      q.corner2 = Position(packet, v + 2);
      Texcoord(packet, v, q.uv0);
      q.colour = Colour(packet, v);
      q.texture = packet->state.texture[GLTT_Diffuse];
      quads.push_back(q);
    }
  }
  // Drawing order is the view's; the tests read left to right.
  std::sort(quads.begin(), quads.end(), [](const Quad& a, const Quad& b) {
    // The texture is a name hash, so sorting groups the quads by page but says nothing about which
    // page comes first. Tests that care compare the texture with the hash of the page's name.
    if (a.texture != b.texture) return a.texture < b.texture;
    return a.corner0.x < b.corner0.x;
  });
  return quads;
}

class FontDraw : public DrawnTest {
protected:
  void SetUp() override {
    DrawnTest::SetUp();
    // Page 64, rows 16 high, glyphs 20 wide: 'A' to 'L' on page 0, 'M' on.
    std::string glyphs;
    // Advance 22, width 20, offset 1: each letter moves the pen by 23. Three cells of 20 fit
    // across 64 texels and four rows of 16 fit down, which makes 12 letters a page and three pages
    // for the alphabet.
    for (char c = 'A'; c <= 'Z'; ++c) glyphs += "G " + std::to_string(int(c)) + " 00 22 20 01\r\n";
    Load(m_Font, Description({"P 64 00 03 00 split 00 english", "H 16 00 16 00 12 00 13 00 02", "C 100 00 1600",
                                  "G 32 00 10 00 00"}) +
                     glyphs + "E\r\n",
         "fe/fonts/draw");
    m_White.Set(255, 255, 255, 255);
    m_Grey.Set(90, 90, 90, 255);
  }
  void Draw(const std::string& text, int count = -1, TextPass pass = PASS_Text, bool flip = false,
            tzColour* state = nullptr) {
    // P returns a pointer into the string's own buffer, so the text is held in a member rather
    // than in a temporary that would end with the statement.
    m_Text = W(text);
    const FontCharString codes(P(m_Text), &m_Font, m_Codes, 256);
    m_Font.DrawString(kView, codes, tzVector2{{{100.0f, 200.0f}}}, m_White, m_Grey, count, pass, flip, nullptr, state);
  }

  tzFont m_Font;
  tzColour m_White, m_Grey;
  std::u16string m_Text;
  unsigned short m_Codes[256];
};

TEST_F(FontDraw, EachGlyphIsAQuadOfItsCellFromTheBaseline) {
  Draw("AB");
  const std::vector<Quad> quads = Quads();
  ASSERT_EQ(quads.size(), 2u);
  // The baseline at y 200, the cell's top the render ascent above it; the pen
  // moves by the offset, then by the advance.
  EXPECT_FLOAT_EQ(quads[0].corner0.x, 101.0f);
  // The 13 is the render ascent in the fixture's H line, one more than the 12 before it. The cell
  // runs from y 187 to y 203.
  EXPECT_FLOAT_EQ(quads[0].corner0.y, 200.0f - 13.0f);
  EXPECT_FLOAT_EQ(quads[0].corner2.x, 121.0f);
  EXPECT_FLOAT_EQ(quads[0].corner2.y, 200.0f - 13.0f + 16.0f);
  EXPECT_FLOAT_EQ(quads[1].corner0.x, 101.0f + 22.0f + 1.0f);
  // Texture coordinates are fixed-point with 1024 for the full page width: 20 texels of 64 give
  // 320.
  EXPECT_EQ(quads[1].uv0[0], s16(20 * 1024 / 64)) << "'B' is the second cell of its row";
  EXPECT_EQ(quads[1].uv0[1], 0);
  EXPECT_EQ(quads[0].texture, tzStringHash("fe/fonts/draw_1"));
  EXPECT_TRUE(SameColour(quads[0].colour, m_White));
}

TEST_F(FontDraw, FlippedTextHangsFromABaselineRaisedByTheRenderAscent) {
  Draw("A", -1, PASS_Text, /*flip=*/true);
  const std::vector<Quad> quads = Quads();
  ASSERT_EQ(quads.size(), 1u);
  // The flip mirrors the cell about the baseline: it starts at 213 and ends 16 lower in value, at
  // 197.
  EXPECT_FLOAT_EQ(quads[0].corner0.y, 200.0f + 13.0f);
  EXPECT_FLOAT_EQ(quads[0].corner2.y, 200.0f + 13.0f - 16.0f);
}

TEST_F(FontDraw, EveryPageDrawsItsGlyphsInOneBatch) {
  Draw("AMBN");   // 'M' and 'N' are on page 1
  // The string changes page at every letter, yet there are two packets and not four: glyphs are
  // gathered by page, not by run.
  EXPECT_EQ(DrawnIn(kView).size(), 2u);
  const std::vector<Quad> quads = Quads();
  ASSERT_EQ(quads.size(), 4u);
  const u32 page0 = tzStringHash("fe/fonts/draw_1");
  const u32 page1 = tzStringHash("fe/fonts/draw_2");
  EXPECT_EQ(std::count_if(quads.begin(), quads.end(), [&](const Quad& q) { return q.texture == page0; }), 2);
  EXPECT_EQ(std::count_if(quads.begin(), quads.end(), [&](const Quad& q) { return q.texture == page1; }), 2);
  // The pen runs through the whole string on every page.
  for (const Quad& q : quads) {
    if (q.texture == page1) {
      // M is the second letter and N the fourth, so they sit at 124 and 170. The letters A and B
      // still move the pen although they belong to the other page.
      EXPECT_TRUE(q.corner0.x == 101.0f + 23.0f || q.corner0.x == 101.0f + 3 * 23.0f) << q.corner0.x;
    }
  }
}

TEST_F(FontDraw, ACountDrawsAtMostThatManyCharactersEscapesCountingOnTheFirstPage) {
  struct Case {
    const char* text;
    int count;
    size_t quads;
  };
  const Case cases[] = {
      {"ABCDE", 3, 3},
      {"ABCDE", -1, 5},
      {"ABCDE", 0, 0},
      {"AB{p}CD", 3, 2},
      {"{p}AB", 3, 0},
      {"AMB", 2, 2},
      {"MNA", 3, 3},
      {"ABC", 10, 3},
  };
  // A count of -1 sets no limit. In "{p}AB" the escape alone uses up the count of 3, so no letter
  // is drawn; in "AB{p}CD" two letters are drawn and the third count goes into the escape.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " count " + std::to_string(c.count));
    // Without the reset the quads of the earlier cases would still be in the view and be counted
    // again.
    gl_ViewReset();
    Draw(c.text, c.count);
    EXPECT_EQ(Quads().size(), c.quads);
  }
}

TEST_F(FontDraw, ColourEscapesSwitchTheColourAndKeepItInTheState) {
  tzColour state;
  // Alpha 0 marks a state that holds no colour, so the first letter below is drawn in the colour
  // passed to DrawString and not in transparent black.
  state.Set(0, 0, 0, 0);
  Draw("A{clr:FF0000}B{clr:p}C{clr:00FF00}D", -1, PASS_Text, false, &state);
  const std::vector<Quad> quads = Quads();
  ASSERT_EQ(quads.size(), 4u);
  EXPECT_TRUE(SameColour(quads[0].colour, m_White));
  EXPECT_TRUE(SameColour(quads[1].colour, Rgba(255, 0, 0, 255)));
  EXPECT_TRUE(SameColour(quads[2].colour, m_White));
  EXPECT_TRUE(SameColour(quads[3].colour, Rgba(0, 255, 0, 255)));
  EXPECT_TRUE(SameColour(state, Rgba(0, 255, 0, 255)));
  gl_ViewReset();
  // The state enters this draw holding the green left by the one before, so the alpha of 0
  // afterwards comes from the closing escape.
  Draw("A{clr:FF0000}B{clr:p}", -1, PASS_Text, false, &state);
  EXPECT_EQ(state.c[TZ_COLOUR_ALPHA], 0) << "the \"p\" form leaves no colour to carry on";
}

TEST_F(FontDraw, ColoursStartAfreshOnEveryPage) {
  Draw("A{clr:FF0000}BM");
  const std::vector<Quad> quads = Quads();
  ASSERT_EQ(quads.size(), 3u);
  for (const Quad& q : quads) {
    // Only A stands at x 101. M lies on the second page but comes after the escape in the string,
    // so it is expected in red like B.
    const bool first = q.corner0.x == 101.0f;
    EXPECT_TRUE(SameColour(q.colour, first ? m_White : Rgba(255, 0, 0, 255))) << q.corner0.x;
  }
}

TEST_F(FontDraw, NonBreakingSpacesMoveThePenUnscaled) {
  Draw("A{nbs}B");
  const std::vector<Quad> quads = Quads();
  ASSERT_EQ(quads.size(), 2u);
  // 23 is the step of A, offset plus advance; 10 is the same number as the advance given to
  // character 32 in the fixture's font.
  EXPECT_FLOAT_EQ(quads[1].corner0.x - quads[0].corner0.x, 23.0f + 10.0f);
}

TEST_F(FontDraw, ASplitFontDrawsItsEffectPagesInTheEffectColour) {
  Draw("AM", -1, PASS_TextAndEffect);
  const std::vector<Quad> quads = Quads();
  // Two letters on two pages, each drawn once from the text page and once from its effect page,
  // whose name ends in "e".
  ASSERT_EQ(quads.size(), 4u);
  int effect = 0;
  for (const Quad& q : quads) {
    if (q.texture == tzStringHash("fe/fonts/draw_1e") || q.texture == tzStringHash("fe/fonts/draw_2e")) {
      ++effect;
      EXPECT_TRUE(SameColour(q.colour, m_Grey));
    } else {
      EXPECT_TRUE(SameColour(q.colour, m_White));
    }
  }
  EXPECT_EQ(effect, 2);
  gl_ViewReset();
  Draw("AM", -1, PASS_Text);
  EXPECT_EQ(Quads().size(), 2u) << "the text pass alone";
}

TEST_F(FontDraw, TheScissorBoxRidesOnEveryBatch) {
  // The box is kept in the font and not passed with each draw, so it stays in force until
  // DisableScissorBox.
  m_Font.SetScissorBox(ScissorBox{10, 20, 300, 40});
  Draw("AM");
  std::vector<const glModelPacket*> packets = DrawnIn(kView);
  ASSERT_EQ(packets.size(), 2u);
  for (const glModelPacket* packet : packets) {
    ASSERT_TRUE(glUserHasType(GLUD_Scissor, packet));
    const auto* box = static_cast<const GLScissorUserData*>(glUserGetData(packet->userData[GLUD_Scissor]));
    EXPECT_EQ(box->xOrig, 10);
    EXPECT_EQ(box->yOrig, 20);
    EXPECT_EQ(box->wd, 300);
    EXPECT_EQ(box->ht, 40);
  }
  m_Font.DisableScissorBox();
  gl_ViewReset();
  Draw("A");
  EXPECT_FALSE(glUserHasType(GLUD_Scissor, DrawnIn(kView)[0]));
}

// ---- text boxes ----------------------------------------------------------------------------------

TEST_F(FontDraw, TextBoxRowsCarryTheirColourEscapesOn) {
  tzFont font;
  // All 96 glyphs of 10 by 16 fit on the first 256-texel page (25 to a row, 16 rows), so one
  // texture name is enough to pick out the text below.
  Load(font, Uniform(256, 16, 10, 10), "fe/fonts/box");
  const std::u16string text = W("Hello {clr:FF0000}red{clr:p} again {clr:0000FF}AB CD");
  unsigned short codes[128];
  const FontCharString s(P(text), &font, codes, 128);
  StringDrawInfo info = {};
  // At 10 a character, "Hello red again AB " takes 190 of the 200 units and "CD" would reach 210,
  // so it wraps. The escapes take no width.
  tzTextBox::ProcessString(&s, &font, tzVector2{{{200.0f, 100.0f}}}, AlignLeft, nullptr, info);
  ASSERT_EQ(info.RowCount, 2);
  tzTextBox::DrawString(info, tzVector2{{{0.0f, 0.0f}}}, m_White, kView);
  std::vector<Quad> quads;
  for (const Quad& q : Quads()) {
    if (q.texture == tzStringHash("fe/fonts/box_1")) quads.push_back(q);
  }
  // "Hello red again AB " on the first row (its spaces drawn too), "CD" below.
  std::sort(quads.begin(), quads.end(), [](const Quad& a, const Quad& b) {
    // Quads sorts a page by x alone, which would mix "CD" at the left of the second row with the
    // "He" above it, so the rows are separated by y first.
    return a.corner0.y != b.corner0.y ? a.corner0.y < b.corner0.y : a.corner0.x < b.corner0.x;
  });
  ASSERT_EQ(quads.size(), 21u);
  const std::string first = "Hello red again AB ";
  for (size_t i = 0; i < first.size(); ++i) {
    // Indices count drawn characters without the escapes: "red" is 6 to 8, and blue starts at the
    // A, index 16.
    const bool red = i >= 6 && i < 9;
    const bool blue = i >= 16;
    const tzColour expected = red ? Rgba(255, 0, 0, 255) : (blue ? Rgba(0, 0, 255, 255) : m_White);
    EXPECT_TRUE(SameColour(quads[i].colour, expected)) << "character " << i;
    EXPECT_FLOAT_EQ(quads[i].corner0.y, 12.0f - 13.0f) << "the first baseline is the ascent down";
  }
  for (size_t i = first.size(); i < quads.size(); ++i) {
    EXPECT_TRUE(SameColour(quads[i].colour, Rgba(0, 0, 255, 255))) << "the colour carries into the next row";
    EXPECT_FLOAT_EQ(quads[i].corner0.y, 12.0f + 16.0f - 13.0f) << "the next row one height down";
  }
}

}  // namespace
