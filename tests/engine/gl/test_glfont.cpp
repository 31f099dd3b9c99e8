// The GL debug font: its texture, the text state, and where printed text lands.
#include <gtest/gtest.h>

#include <string>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/gl/glfont.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "tests/support/gl_test_drawn.h"

namespace {

using namespace gldrawntest;

// The font texture is registered once for the suite, while the text state is global and set again
// before each test: no shadow, positions in character cells. Tests that want a shadow or screen
// units switch them on themselves after SetUp.
class FontTest : public DrawnTest {
protected:
  static void SetUpTestSuite() {
    DrawnTest::SetUpTestSuite();
    // gl_FontStartup registers a texture, so the texture system has to be initialised before it.
    glxInitTex();
    gl_FontStartup();
  }
  void SetUp() override {
    DrawnTest::SetUp();
    glFontBegin(/*shadow=*/false);
    glFontVirtualCoordinates(true);
  }

  // The corner 0 (top left) of each glyph polygon drawn, in order.
  static std::vector<tzVector3> GlyphOrigins(const glModelPacket* packet) {
    std::vector<tzVector3> out;
    // A glyph is a quad of four vertices starting at its top left, so steps of four visit one
    // origin per glyph.
    for (int v = 0; v < packet->numVertices; v += 4) out.push_back(Position(packet, v));
    return out;
  }
};

// ---- the texture --------------------------------------------------------------------------------

TEST_F(FontTest, StartupRegistersTheFontTexture) {
  const PlatTexture* texture = glx_GetTex(tzStringHash("font/fixed8x8"), false, false);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->m_Width, 64);
  EXPECT_EQ(texture->m_Height, 128);
  EXPECT_EQ(texture->m_Levels, 1);
  EXPECT_EQ(texture->m_Format, ZKTex_RGB5A3);
  EXPECT_EQ(texture->m_pLinear, nullptr) << "the linear copy is not kept";

  // The tiled image holds the table in 4 x 4-texel tiles of 32 bytes.
  const u8* tiled = texture->m_pTiled;
  int mismatches = 0;
  for (u32 y = 0; y < 128; ++y) {
    for (u32 x = 0; x < 64; ++x) {
      // A row of 64 texels spans 16 tiles; inside a tile a row takes 8 bytes and a texel 2. Texel
      // (5, 6) is in tile 1 * 16 + 1 = 17, so its offset is 17 * 32 + 2 * 8 + 1 * 2 = 562.
      const u32 offset = ((y / 4) * 16 + x / 4) * 32 + (y % 4) * 8 + (x % 4) * 2;
      // Texels are stored low byte first.
      const u16 texel = u16(tiled[offset] | tiled[offset + 1] << 8);
      // Mismatches are counted so that a wrong layout gives one failure rather than one for each
      // of the 8192 texels.
      mismatches += texel != gl_FontPixels[y * 64 + x];
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST_F(FontTest, TableHoldsAGlyphInEveryPrintableCellAndNothingElse) {
  for (u16 texel : gl_FontPixels) ASSERT_TRUE(texel == 0x0000 || texel == 0xFFFF);
  for (int cell = 0; cell < 128; ++cell) {
    int set = 0;
    for (int row = 0; row < 8; ++row) {
      // Cells are 8 x 8 texels, eight to a row of the 64-texel-wide table. Cell 33 starts at texel
      // row 32, column 8.
      for (int col = 0; col < 8; ++col) set += gl_FontPixels[(cell / 8 * 8 + row) * 64 + cell % 8 * 8 + col] != 0;
    }
    // The table starts at the space character: cell 0 is ' ', cell 94 is '~', and cell 95 must be
    // blank.
    const int code = cell + 32;
    if (code == ' ' || code > '~') {
      EXPECT_EQ(set, 0) << "cell " << cell;
    } else {
      EXPECT_GT(set, 0) << "character '" << char(code) << "'";
    }
  }
}

// ---- state -----------------------------------------------------------------------------------------

TEST_F(FontTest, BeginMakesTheTextStateCurrent) {
  const glStateBundle* state = gl_GetCurrentStateBundle();
  EXPECT_EQ(state->texture[GLTT_Diffuse], tzStringHash("font/fixed8x8"));
  EXPECT_EQ(state->texconfig & GLTT_AllSlots_bits, GLTT_Diffuse_bit);
  EXPECT_EQ(glGetRasterState(state->raster, GLS_AlphaTest), u32(GLA_Greater));
  EXPECT_EQ(glGetRasterState(state->raster, GLS_DepthTest), 0u);
  EXPECT_EQ(glGetTextureState(state->texturestate, GLTS_DiffuseFilter), u32(GLTF_Point));
}

// ---- where text lands -----------------------------------------------------------------------------------

TEST_F(FontTest, TextAtACellStartsAtItsScreenPosition) {
  ASSERT_EQ(glFontPrint(GLV_Debug, 32, 1, "A"), 1);
  const auto drawn = DrawnIn(GLV_Debug);
  ASSERT_EQ(drawn.size(), 1u);
  const glModelPacket* packet = drawn[0];
  ASSERT_EQ(packet->numVertices, 4);
  // Cells are 10 units wide and 11 high, counted from (40, 32): x = 40 + 32 * 10 = 360 and y = 32
  // + 1 * 11 = 43. The glyph itself is 10 x 10, which leaves one unit between lines.
  const f32 want[4][2] = {{360, 43}, {360, 53}, {370, 53}, {370, 43}};
  for (int v = 0; v < 4; ++v) {
    EXPECT_EQ(Position(packet, v).x, want[v][0]);
    EXPECT_EQ(Position(packet, v).y, want[v][1]);
    EXPECT_EQ(Position(packet, v).z, 0.0f);
    EXPECT_TRUE(SameColour(Colour(packet, v), Rgba(255, 255, 255, 255)));
  }
  // 'A' is cell 33: column 1, row 4; texture coordinates in 1024ths.
  const s16 uv[4][2] = {{128, 256}, {128, 320}, {256, 320}, {256, 256}};
  // A cell is 8 of 64 texels wide, 128 / 1024, and 8 of 128 high, 64 / 1024. Column 1 therefore
  // spans u 128 to 256, and row 4 spans v 256 to 320.
  for (int v = 0; v < 4; ++v) {
    s16 got[2];
    Texcoord(packet, v, got);
    EXPECT_EQ(got[0], uv[v][0]) << "vertex " << v;
    EXPECT_EQ(got[1], uv[v][1]) << "vertex " << v;
  }
}

// A newline goes to the left margin at x = 40, not to the x the text began at, and down 11 units.
// A character without a glyph is left out of the returned count but still takes 10 units, so "C"
// after two of them starts at 120. Its literal is split because "\x7fC" would be read as one
// longer hex escape.
TEST_F(FontTest, NewlinesAndCharactersWithoutGlyphsInScreenUnits) {
  glFontVirtualCoordinates(false);
  struct Case {
    const char* text;
    int drawn;
    std::vector<std::pair<f32, f32>> origins;
  };
  const Case cases[] = {
      {"A\nB", 2, {{100, 100}, {40, 111}}},
      {"A\tB", 2, {{100, 100}, {120, 100}}},
      {"\x01\x7f" "C", 1, {{120, 100}}},
      {"AB\n\nC", 3, {{100, 100}, {110, 100}, {40, 122}}},
  };
  for (const Case& c : cases) {
    // Drops the packets of the previous case; otherwise the check for a single packet below would
    // fail from the second case on.
    gl_ViewReset();
    EXPECT_EQ(glFontPrint(GLV_Debug, 100, 100, c.text), c.drawn) << c.text;
    const auto drawn = DrawnIn(GLV_Debug);
    ASSERT_EQ(drawn.size(), 1u) << c.text;
    const auto origins = GlyphOrigins(drawn[0]);
    ASSERT_EQ(origins.size(), c.origins.size()) << c.text;
    for (size_t i = 0; i < origins.size(); ++i) {
      EXPECT_EQ(origins[i].x, c.origins[i].first) << c.text << " glyph " << i;
      EXPECT_EQ(origins[i].y, c.origins[i].second) << c.text << " glyph " << i;
    }
  }
}

TEST_F(FontTest, NewlineReturnsToTheLeftMarginInCells) {
  // Cell (5, 5) is 40 + 5 * 10 = 90 by 32 + 5 * 11 = 87. The second line starts at column 0, x =
  // 40, one line lower at 87 + 11 = 98.
  ASSERT_EQ(glFontPrint(GLV_Debug, 5, 5, "A\nB"), 2);
  const auto origins = GlyphOrigins(DrawnIn(GLV_Debug).at(0));
  ASSERT_EQ(origins.size(), 2u);
  EXPECT_EQ(origins[0].x, 90.0f);
  EXPECT_EQ(origins[0].y, 87.0f);
  EXPECT_EQ(origins[1].x, 40.0f);
  EXPECT_EQ(origins[1].y, 98.0f);
}

TEST_F(FontTest, ShadowDrawsEveryGlyphFirstInBlackOffsetAndInFront) {
  glFontBegin(/*shadow=*/true);
  glFontVirtualCoordinates(false);
  // The count is of characters, so the shadow's copies don't add to it: "Hi" returns 2 although
  // four quads are queued. The shadow packet holds the whole string and comes before the text
  // packet.
  ASSERT_EQ(glFontPrint(GLV_Debug, 100, 100, Rgba(10, 20, 30, 255), "Hi"), 2);
  const auto drawn = DrawnIn(GLV_Debug);
  ASSERT_EQ(drawn.size(), 2u);
  const glModelPacket* shadow = drawn[0];
  const glModelPacket* text = drawn[1];
  ASSERT_EQ(shadow->numVertices, 8);
  ASSERT_EQ(text->numVertices, 8);
  for (int v = 0; v < 8; ++v) {
    EXPECT_EQ(Position(shadow, v).x, Position(text, v).x + 3.0f);
    EXPECT_EQ(Position(shadow, v).y, Position(text, v).y + 3.0f);
    EXPECT_EQ(Position(shadow, v).z, -0.001f);
    EXPECT_EQ(Position(text, v).z, 0.0f);
    EXPECT_TRUE(SameColour(Colour(shadow, v), Rgba(0, 0, 0, 255)));
    EXPECT_TRUE(SameColour(Colour(text, v), Rgba(10, 20, 30, 255)));
  }
}

TEST_F(FontTest, LongTextIsDrawnInRunsAndFormattedTextIsCut) {
  const std::string line(200, 'x');
  EXPECT_EQ(glFontPrint(GLV_Debug, 0, 0, line.c_str()), 200);
  auto drawn = DrawnIn(GLV_Debug);
  ASSERT_EQ(drawn.size(), 2u);
  // Two packets share the 200 * 4 vertices. Where the first run ends is left open, so only the sum
  // is checked.
  EXPECT_EQ(drawn[0]->numVertices + drawn[1]->numVertices, 800);

  gl_ViewReset();
  // Formatted text is cut to 128 characters, whereas glFontPrint above drew all 200.
  EXPECT_EQ(glFontPrintf(GLV_Debug, 0, 0, "%s", line.c_str()), 128);
  // "score 3-12" has 10 characters with its space: a space counts as drawn even though its cell is
  // blank.
  EXPECT_EQ(glFontPrintf(GLV_Debug, 0, 2, "score %d-%d", 3, 12), 10);
}

TEST_F(FontTest, EmptyTextDrawsNothing) {
  EXPECT_EQ(glFontPrint(GLV_Debug, 0, 0, ""), 0);
  // Null text is treated as empty: it returns 0 and queues no packet.
  EXPECT_EQ(glFontPrint(GLV_Debug, 0, 0, nullptr), 0);
  EXPECT_TRUE(DrawnIn(GLV_Debug).empty());
}

// ---- coordinates ------------------------------------------------------------------------------------

TEST_F(FontTest, VirtualAndScreenPositionsConvertBothWays) {
  f32 sx = 0, sy = 0;
  glFontVirtualPosToScreenCoordPos(32, 1, sx, sy);
  EXPECT_EQ(sx, 360.0f);
  EXPECT_EQ(sy, 43.0f);
  f32 vx = 0, vy = 0;
  // The inverse of the mapping above: (360 - 40) / 10 = 32 and (43 - 32) / 11 = 1.
  glFontScreenCoordPosToVirtualPos(sx, sy, vx, vy);
  EXPECT_EQ(vx, 32.0f);
  EXPECT_EQ(vy, 1.0f);
  // The call returns the setting it replaces: true from SetUp here, then the false just set.
  EXPECT_TRUE(glFontVirtualCoordinates(false));
  EXPECT_FALSE(glFontVirtualCoordinates(true));
}

}  // namespace
