// Colour-combiner set-ups: every configuration drawn with flat textures and
// compared with the combination worked out on the CPU from the set-up's
// formula; the bookkeeping outputs and change bits; the constant colours.
#include "engine/lunabox/src/glplat/glxtev.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/lunabox/src/glplat/glxzk.h"
#include "tests/support/glplat_fixture.h"

namespace {

// Pixels may differ from the CPU's float result by the processor's 8-bit
// rounding of each stage; the movie formula doubles one stage's result.
constexpr int kStageTolerance = 2;
constexpr int kMovieTolerance = 3;

// Channels run from 0 to 1 but may go beyond until Clamp is applied. Alpha goes through the same
// arithmetic, though it is compared only in cases that ask for it.
struct Rgba {
  float r, g, b, a;
};

Rgba FromBytes(u8 r, u8 g, u8 b, u8 a) { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
Rgba Mul(Rgba x, Rgba y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
Rgba Add(Rgba x, Rgba y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
Rgba Scale(Rgba x, float s) { return {x.r * s, x.g * s, x.b * s, x.a * s}; }
// Where a formula clamps is part of what it states. A ramp blue of 200 doubles to 400 and is cut
// to 255 if clamped before the next multiplication, but keeps the excess if clamped after it.
Rgba Clamp(Rgba x) {
  auto c = [](float v) { return std::min(1.0f, std::max(0.0f, v)); };
  return {c(x.r), c(x.g), c(x.b), c(x.a)};
}
Rgba Grey(float v) { return {v, v, v, v}; }

// A constant colour as the set-ups load it: level / 63 x 255.5, truncated.
float Konst(u32 level) { return std::floor(level / 63.0f * 255.5f) / 255.0f; }

// The inputs every drawing case uses.
const Rgba kR = FromBytes(200, 150, 100, 180);       // channel 0: the vertex colour
const u8 kS[4] = {100, 50, 200, 255};                // channel 1: its material colour
// The rows must stay in the order of the texture types, because both T and LoadFlatTextures index
// them by type. Diffuse and detail have different alphas, so an alpha check can tell which one was
// used.
const u8 kTexels[GLTT_Num][4] = {
    {255, 128, 64, 200},    // diffuse
    {64, 192, 255, 100},    // detail
    {100, 160, 220, 255},   // shadow
    {40, 30, 20, 255},      // self-illumination
    {128, 255, 64, 255},    // gloss
    {150, 100, 200, 255},   // lighting ramp
};
Rgba T(int type) { return FromBytes(kTexels[type][0], kTexels[type][1], kTexels[type][2], kTexels[type][3]); }
Rgba S() { return FromBytes(kS[0], kS[1], kS[2], kS[3]); }

// Builds the smallest packet the set-ups need: the texture bits, the program and three levels. A
// null program name means the general program. The levels are packed into the texture state word,
// so gl_StateStartup must have run first.
glModelPacket Packet(u8 config, const char* program, u32 diffuseLevel, u32 shadowLevel, u32 glossLevel) {
  glModelPacket p;
  // The clearing comes first, so every field not set below is zero and no packet depends on what
  // was on the stack.
  std::memset(&p, 0, sizeof(p));
  p.state.texconfig = config;
  p.state.program = program != nullptr ? glGetProgram(program) : GL_HANDLE_NONE;
  glSetTextureState(p.state.texturestate, GLTS_DiffuseLevel, diffuseLevel);
  glSetTextureState(p.state.texturestate, GLTS_ShadowLevel, shadowLevel);
  glSetTextureState(p.state.texturestate, GLTS_GlossLevel, glossLevel);
  return p;
}

// A picture test builds a packet, loads its constants, switches the configuration, loads flat
// textures and reads back one pixel. The switch must come before DrawAndRead, which takes its
// vertex layout from the attributes the switch assigned.
class GlxTev : public glplattest::StartedTest {
protected:
  void SetUp() override {
    StartedTest::SetUp();
    gl_StateStartup();   // the texture word's field positions
    // These are globals that outlive a test. Without fixed starting values, the change bits and
    // the ramp's doubling would depend on which test ran before.
    glx_normals = false;
    glx_tevscale = 0;
    glx_ResetKonstColours();
    SetUpScreenDrawing();
  }

  // Screen-space drawing with channel 0 the vertex colour and channel 1 the
  // specular stand-in kS, both unlit.
  static void SetUpScreenDrawing() {
    glplattest::SetUpScreenSpace();
    const float identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    // Texture matrix numbers go up in steps of three, hence the factor. The identity leaves
    // coordinates that go through the crowd's matrix as they were sent.
    ZKLoadTexMtxImm(identity, ZK_TEXMTX0 + 3 * GLX_CROWD_TEXMTX, ZK_MTX2x4);
    // With the depth test off, no quad can be rejected, whatever depth the frame buffer holds.
    zkSetZMode(false, ZK_ALWAYS, false);
    zkSetCullMode(ZK_CULL_NONE);
    zkSetNumChans(2);
    // Both channels are unlit and pass on their material colour. Channel 0 takes it from each
    // vertex, channel 1 from a register, so the two inputs of a formula can be set independently.
    ZKSetChanCtrl(ZK_COLOR0A0, false, ZK_SRC_REG, ZK_SRC_VTX, ZK_LIGHT_NULL, ZK_DF_NONE, ZK_AF_NONE);
    ZKSetChanCtrl(ZK_COLOR1A1, false, ZK_SRC_REG, ZK_SRC_REG, ZK_LIGHT_NULL, ZK_DF_NONE, ZK_AF_NONE);
    tzColour s;
    s.Set(kS[0], kS[1], kS[2], kS[3]);
    zkSetChanMatColour(1, s);
  }

  // Flat 4 x 4 RGBA8 textures, one per present type in type order (map n).
  void LoadFlatTextures(u8 config) {
    // The images are rewritten in place for every case.
    ZKInvalidateTexAll();
    // The map number moves on only for types that are present, to match the order in which the
    // switch hands out attributes. Configuration 0x35 puts diffuse, shadow, gloss and ramp in maps
    // 0, 1, 2 and 3.
    u32 map = 0;
    for (int t = 0; t < GLTT_Num; ++t) {
      if (((config >> t) & 1u) == 0) continue;
      u8* image = m_Images[map];
      for (int i = 0; i < 16; ++i) {
        // An RGBA8 tile is split in two halves of 32 bytes: alpha and red pairs for all 16 texels,
        // then green and blue pairs.
        image[2 * i] = kTexels[t][3], image[2 * i + 1] = kTexels[t][0];
        image[32 + 2 * i] = kTexels[t][1], image[32 + 2 * i + 1] = kTexels[t][2];
      }
      ZKInitTexObj(&m_Objects[map], image, 4, 4, ZK_TF_RGBA8, ZK_REPEAT, ZK_REPEAT, false);
      ZKLoadTexObj(&m_Objects[map], static_cast<ZKTexMapID>(map));
      ++map;
    }
  }

  // Flat 8 x 4 I8 planes (luminance in map 0, the differences in 1 and 2).
  void LoadPlanes(u8 y, u8 u, u8 v) {
    // The planes reuse the same memory for every case, so texels cached from the last one have to
    // be dropped.
    ZKInvalidateTexAll();
    const u8 values[3] = {y, u, v};
    for (u32 map = 0; map < 3; ++map) {
      // One byte a texel makes an 8 x 4 tile exactly 32 bytes, so this fills the whole plane.
      std::memset(m_Images[map], values[map], 32);
      ZKInitTexObj(&m_Objects[map], m_Images[map], 8, 4, ZK_TF_I8, ZK_REPEAT, ZK_REPEAT, false);
      ZKLoadTexObj(&m_Objects[map], static_cast<ZKTexMapID>(map));
    }
  }

  // Draws a 40 x 40 quad at (x, y) with the vertex colour kR and one pair of
  // coordinates for every attribute the set-up assigned, and returns the
  // centre pixel as (r, g, b, a).
  static void DrawAndRead(u16 x, u16 y, int out[4]) {
    ZKClearVtxDesc();
    ZKSetVtxDesc(ZK_VA_POS, ZK_DIRECT);
    ZKSetVtxDesc(ZK_VA_CLR0, ZK_DIRECT);
    ZKSetVtxAttrFmt(ZK_VTXFMT0, ZK_VA_POS, ZK_POS_XYZ, ZK_F32, 0);
    ZKSetVtxAttrFmt(ZK_VTXFMT0, ZK_VA_CLR0, ZK_CLR_RGBA, ZK_RGBA8, 0);
    // Counts the coordinates declared in the vertex layout. The loop that sends the vertices must
    // send exactly this many pairs, or the rest of the stream would be read out of step.
    u32 coords = 0;
    for (s32 attr : zk_texattr) {
      if (attr == GLX_TEV_NONE) continue;
      ZKSetVtxDesc(static_cast<ZKAttr>(attr), ZK_DIRECT);
      ZKSetVtxAttrFmt(ZK_VTXFMT0, static_cast<ZKAttr>(attr), ZK_TEX_ST, ZK_F32, 0);
      ++coords;
    }
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    ZKBegin(ZK_QUADS, ZK_VTXFMT0, 4);
    for (const auto& c : corners) {
      // Data for each vertex follows the order of the layout: position, colour, then coordinates.
      ZKPosition3f32(x + 40.0f * c[0], y + 40.0f * c[1], -0.5f);
      // The same bytes as kR, which the formulas use, so the two have to be changed together.
      ZKColor4u8(200, 150, 100, 180);
      for (u32 i = 0; i < coords; ++i) ZKTexCoord2f32(c[0], c[1]);
    }
    ZKEnd();
    ZKDrawDone();
    u32 argb = 0;
    // The middle of the quad is well away from its edges. Drawing has been waited for, so the
    // pixel is final.
    ZKPeekARGB(static_cast<u16>(x + 20), static_cast<u16>(y + 20), &argb);
    out[0] = static_cast<int>((argb >> 16) & 0xFF), out[1] = static_cast<int>((argb >> 8) & 0xFF);
    out[2] = static_cast<int>(argb & 0xFF), out[3] = static_cast<int>(argb >> 24);
  }

  // Rounds to the nearest byte after limiting the range: 0.5 becomes 128, and 1.57 becomes 255.
  static int Byte(float v) { return static_cast<int>(std::lround(std::min(1.0f, std::max(0.0f, v)) * 255.0f)); }

  // Each entry holds one 4 x 4 RGBA8 tile of 64 bytes. The images are members because the texture
  // objects point at them, so they must stay alive until the draw has finished.
  alignas(32) u8 m_Images[GLTT_Num][64] = {};
  ZKTexObj m_Objects[GLTT_Num] = {};
};

// ---- pictures ----------------------------------------------------------------------------------

struct PictureCase {
  // One row of the picture table. The formula is handed its own row, so it can work from the same
  // levels the packet is built with; the levels run from 0 to 63.
  const char* what;
  u8 config;
  const char* program;
  u32 diffuseLevel, shadowLevel, glossLevel, tevscale;
  Rgba (*expected)(const PictureCase&);
  bool checkAlpha;
};

// The level moves between the two textures: 63 leaves only the diffuse and 0 only the detail. At
// 32 the constant is 129 / 255, so red is 255 * 0.506 + 64 * 0.494, about 161, before any light.
Rgba DiffuseDetail(u32 level) {
  const float k0 = Konst(level);
  return Clamp(Add(Scale(T(GLTT_Diffuse), k0), Scale(T(GLTT_Detail), 1.0f - k0)));
}
// Any lighting range other than 0 doubles the ramp.
float RampScale(const PictureCase& c) { return c.tevscale != 0 ? 2.0f : 1.0f; }

// The bits of the configuration name the textures present, from diffuse in bit 0 up to the ramp in
// bit 5. 0x35 is therefore diffuse, shadow, gloss and ramp. Each formula gives the order of
// multiplying, adding and clamping.
const PictureCase kPictures[] = {
    {"0x00 the lit colour", 0x00, nullptr, 0, 0, 0, 0, [](const PictureCase&) { return kR; }, false},
    {"0x01 lit diffuse", 0x01, nullptr, 0, 0, 0, 0, [](const PictureCase&) { return Mul(kR, T(GLTT_Diffuse)); },
     true},
    {"0x01 unlit 2x doubles into register 0", 0x01, GLX_PROGRAM_UNLIT_2X, 0, 0, 0, 0,
     [](const PictureCase&) {
       // Only the colour is doubled: red 200 reaches 400 and is cut to 255. The next line puts the
       // undoubled alpha back, 180 * 200 / 255, about 141.
       Rgba c = Clamp(Scale(Mul(kR, T(GLTT_Diffuse)), 2.0f));
       c.a = kR.a * T(GLTT_Diffuse).a;
       return c;
     },
     true},
    {"0x03 level 63 shows the diffuse alone", 0x03, nullptr, 63, 0, 0, 0,
     [](const PictureCase&) { return Mul(T(GLTT_Diffuse), kR); }, true},
    {"0x03 level 0 shows the detail alone", 0x03, nullptr, 0, 0, 0, 0,
     [](const PictureCase&) { return Mul(T(GLTT_Detail), kR); }, true},
    {"0x03 level 32 blends", 0x03, nullptr, 32, 0, 0, 0,
     [](const PictureCase& c) { return Mul(DiffuseDetail(c.diffuseLevel), kR); }, true},
    {"0x05 shadowed", 0x05, nullptr, 0, 0, 0, 0,
     [](const PictureCase&) { return Mul(Mul(kR, T(GLTT_Diffuse)), T(GLTT_Shadow)); }, false},
    {"0x07 shadow level 0 leaves the shadow out", 0x07, nullptr, 63, 0, 0, 0,
     [](const PictureCase&) { return Mul(T(GLTT_Diffuse), kR); }, false},
    {"0x07 shadow level 63 multiplies fully", 0x07, nullptr, 63, 63, 0, 0,
     [](const PictureCase&) { return Mul(Mul(T(GLTT_Diffuse), kR), T(GLTT_Shadow)); }, false},
    {"0x07 shadow level 21 blends", 0x07, nullptr, 20, 21, 0, 0,
     [](const PictureCase& c) {
       // The shadow is faded towards white with two constants, each truncated on its own. Level 21
       // gives 85 and 170, so a shadow red of 100 becomes 100 * 85 / 255 + 170, about 203.
       const Rgba shadow = Clamp(Add(Scale(T(GLTT_Shadow), Konst(c.shadowLevel)),
                                     Grey(std::floor((1.0f - c.shadowLevel / 63.0f) * 255.5f) / 255.0f)));
       return Mul(Mul(DiffuseDetail(c.diffuseLevel), kR), shadow);
     },
     false},
    {"0x09 self-illuminated", 0x09, nullptr, 0, 0, 0, 0,
     [](const PictureCase&) { return Clamp(Add(Mul(kR, T(GLTT_Diffuse)), T(GLTT_SelfIllum))); }, false},
    {"0x0D shadowed and self-illuminated", 0x0D, nullptr, 0, 0, 0, 0,
     [](const PictureCase&) {
       return Clamp(Add(Mul(Mul(kR, T(GLTT_Diffuse)), T(GLTT_Shadow)), T(GLTT_SelfIllum)));
     },
     false},
    {"0x11 gloss", 0x11, nullptr, 0, 0, 0, 0,
     [](const PictureCase&) { return Clamp(Add(Mul(kR, T(GLTT_Diffuse)), Mul(S(), T(GLTT_Gloss)))); }, false},
    {"0x13 detail and gloss", 0x13, nullptr, 40, 0, 0, 0,
     [](const PictureCase& c) {
       // The gloss is added after the light, so the vertex colour does not darken it. Its red is
       // 100 * 128 / 255, about 50.
       return Clamp(Add(Mul(DiffuseDetail(c.diffuseLevel), kR), Mul(S(), T(GLTT_Gloss))));
     },
     false},
    {"0x15 shadow and gloss", 0x15, nullptr, 0, 0, 0, 0,
     [](const PictureCase&) {
       return Clamp(Add(Mul(Mul(kR, T(GLTT_Diffuse)), T(GLTT_Shadow)), Mul(S(), T(GLTT_Gloss))));
     },
     false},
    {"0x19 self-illumination and gloss", 0x19, nullptr, 0, 0, 0, 0,
     [](const PictureCase&) {
       // The inner clamp cannot change the final value, since the gloss term added to it is never
       // negative.
       return Clamp(Add(Clamp(Add(Mul(kR, T(GLTT_Diffuse)), T(GLTT_SelfIllum))), Mul(S(), T(GLTT_Gloss))));
     },
     false},
    {"0x21 ramp-lit", 0x21, nullptr, 0, 0, 0, 0,
     [](const PictureCase& c) { return Clamp(Scale(Mul(T(GLTT_BumpLocal), T(GLTT_Diffuse)), RampScale(c))); }, false},
    {"0x21 ramp-lit, lighting range doubles", 0x21, nullptr, 0, 0, 0, 1,
     [](const PictureCase& c) { return Clamp(Scale(Mul(T(GLTT_BumpLocal), T(GLTT_Diffuse)), RampScale(c))); }, false},
    {"0x23 ramp, diffuse and detail", 0x23, nullptr, 30, 0, 0, 1,
     [](const PictureCase& c) {
       // The ramp is doubled and clamped before it meets the mixed texture. Its red of 150 becomes
       // a full 255 and leaves the mix unchanged, where doubling the product would have brightened
       // it.
       return Mul(DiffuseDetail(c.diffuseLevel), Clamp(Scale(T(GLTT_BumpLocal), RampScale(c))));
     },
     false},
    {"0x23 pointlit dirt", 0x23, GLX_PROGRAM_POINTLIT_DIRT, 30, 0, 0, 1,
     [](const PictureCase& c) {
       // This program adds the constant to the detail instead of blending with it. Level 30 gives
       // 121, so red is 64 + 121 = 185, while green, 192 + 121, is cut to 255. The doubling comes
       // last, over the whole product.
       const Rgba detail = Clamp(Add(Grey(Konst(c.diffuseLevel)), T(GLTT_Detail)));
       return Clamp(Scale(Mul(Mul(T(GLTT_Diffuse), detail), T(GLTT_BumpLocal)), RampScale(c)));
     },
     false},
    {"0x25 ramp and shadow", 0x25, nullptr, 0, 0, 0, 1,
     [](const PictureCase& c) {
       // Here the doubling applies to the product of all three: red is 150 * 100 / 255, about 59,
       // and ends near 118.
       return Clamp(Scale(Mul(Mul(T(GLTT_BumpLocal), T(GLTT_Diffuse)), T(GLTT_Shadow)), RampScale(c)));
     },
     false},
    {"0x29 ramp and self-illumination", 0x29, nullptr, 0, 0, 0, 0,
     [](const PictureCase& c) {
       return Clamp(Add(Clamp(Scale(Mul(T(GLTT_BumpLocal), T(GLTT_Diffuse)), RampScale(c))), T(GLTT_SelfIllum)));
     },
     false},
    {"0x31 gloss level 0 shows the ramp-lit diffuse alone", 0x31, nullptr, 0, 0, 0, 1,
     [](const PictureCase& c) { return Mul(Clamp(Scale(T(GLTT_BumpLocal), RampScale(c))), T(GLTT_Diffuse)); },
     false},
    {"0x31 gloss level 63 adds the gloss", 0x31, nullptr, 0, 0, 63, 0,
     [](const PictureCase&) {
       return Clamp(Add(Mul(T(GLTT_BumpLocal), T(GLTT_Diffuse)), Mul(S(), T(GLTT_Gloss))));
     },
     false},
    {"0x35 ramp, shadow and gloss", 0x35, nullptr, 0, 0, 32, 0,
     [](const PictureCase& c) {
       const Rgba lit = Mul(Mul(T(GLTT_BumpLocal), T(GLTT_Diffuse)), T(GLTT_Shadow));
       // The gloss level scales only the gloss term: level 32 lets through 129 / 255 of it.
       return Clamp(Add(lit, Scale(Mul(S(), T(GLTT_Gloss)), Konst(c.glossLevel))));
     },
     false},
    {"0x39 ramp, self-illumination and gloss", 0x39, nullptr, 0, 0, 63, 0,
     [](const PictureCase&) {
       const Rgba lit = Mul(T(GLTT_BumpLocal), T(GLTT_Diffuse));
       // With the ramp present, self-illumination is a mask on the gloss and adds no light of its
       // own, unlike in 0x19. Red falls from about 50 to 50 * 40 / 255, about 8.
       return Clamp(Add(lit, Mul(Mul(S(), T(GLTT_Gloss)), T(GLTT_SelfIllum))));
     },
     false},
    {"crowd 0x01", 0x01, GLX_PROGRAM_CROWD, 0, 0, 0, 0,
     [](const PictureCase&) { return Mul(kR, T(GLTT_Diffuse)); }, true},
    {"crowd lit 0x21", 0x21, GLX_PROGRAM_CROWD_LIT, 0, 0, 0, 1,
     [](const PictureCase& c) { return Clamp(Scale(Mul(T(GLTT_BumpLocal), T(GLTT_Diffuse)), RampScale(c))); }, false},
};

TEST_F(GlxTev, EveryConfigurationDrawsItsFormula) {
  u16 x = 0, y = 0;
  for (const PictureCase& c : kPictures) {
    SCOPED_TRACE(c.what);
    // Set before the two set-up calls, so the configuration is built with this case's lighting
    // range and not the last one's.
    glx_tevscale = c.tevscale;
    const glModelPacket packet = Packet(c.config, c.program, c.diffuseLevel, c.shadowLevel, c.glossLevel);
    glx_SetKonstColours(&packet);
    glx_SwitchTexConfig(&packet);
    LoadFlatTextures(c.config);
    int got[4];
    DrawAndRead(x, y, got);
    const Rgba want = c.expected(c);
    EXPECT_NEAR(got[0], Byte(want.r), kStageTolerance) << "red";
    EXPECT_NEAR(got[1], Byte(want.g), kStageTolerance) << "green";
    EXPECT_NEAR(got[2], Byte(want.b), kStageTolerance) << "blue";
    if (c.checkAlpha) {
      EXPECT_NEAR(got[3], Byte(want.a), kStageTolerance) << "alpha";
    }
    x = static_cast<u16>(x + 48);
    // Each case gets its own square, 40 pixels plus a gap of 8, so a draw that fails cannot pass
    // on the picture of an earlier case. Thirteen fit across 640 pixels before the row changes.
    if (x + 48u > ZK_EFB_WIDTH) x = 0, y = static_cast<u16>(y + 48);
  }
}

TEST_F(GlxTev, MovieProgramConvertsLuminanceAndColourDifferencesToRgb) {
  struct Yuv {
    u8 y, u, v;
  };
  // The first row is mid grey, where the colour differences nearly cancel. In the fourth, red
  // works out near 392 and must saturate at 255, while blue stays near 35.
  const Yuv cases[] = {{128, 128, 128}, {200, 60, 180}, {50, 200, 90}, {235, 16, 240}, {16, 128, 128}};
  u16 x = 0;
  for (const Yuv& c : cases) {
    SCOPED_TRACE(testing::Message() << "Y " << int(c.y) << " U " << int(c.u) << " V " << int(c.v));
    // The three texture bits of 0x07 serve here as the three planes, so the switch assigns three
    // coordinates for DrawAndRead to send.
    const glModelPacket packet = Packet(0x07, GLX_PROGRAM_MOVIE, 0, 0, 0);
    glx_SetKonstColours(&packet);
    glx_SwitchTexConfig(&packet);
    LoadPlanes(c.y, c.u, c.v);
    int got[4];
    DrawAndRead(x, 200, got);
    const float y = c.y / 255.0f, u = c.u / 255.0f, v = c.v / 255.0f;
    EXPECT_NEAR(got[0], Byte(y + (358.0f * v - 180.0f) / 255.0f), kMovieTolerance) << "red";
    EXPECT_NEAR(got[1], Byte(y + (135.0f - 88.0f * u - 182.0f * v) / 255.0f), kMovieTolerance) << "green";
    EXPECT_NEAR(got[2], Byte(y + (452.0f * u - 228.0f) / 255.0f), kMovieTolerance) << "blue";
    x = static_cast<u16>(x + 48);
  }
}

// ---- bookkeeping and change bits ------------------------------------------------------------------

TEST_F(GlxTev, OutputsNameTheRasterisedAlphaInputAndTheGlossCoordinate) {
  struct Case {
    u8 config;
    const char* program;
    s32 rasStage, rasArg, glossStage, glossCoord;
  };
  // A -1 means the configuration has no such stage. The gloss coordinate is the number of present
  // types before gloss: 0x13 has diffuse and detail ahead of it, giving 2, and 0x31 only the
  // diffuse, giving 1.
  const Case cases[] = {
      {0x00, nullptr, 0, 1, -1, -1},  {0x01, nullptr, 0, 1, -1, -1},   {0x03, nullptr, 2, 2, -1, -1},
      {0x05, nullptr, 0, 1, -1, -1},  {0x07, nullptr, 2, 2, -1, -1},   {0x07, GLX_PROGRAM_MOVIE, -1, -1, -1, -1},
      {0x09, nullptr, 0, 1, -1, -1},  {0x0D, nullptr, 0, 1, -1, -1},   {0x11, nullptr, 0, 1, 1, 1},
      {0x13, nullptr, 0, 1, 3, 2},    {0x15, nullptr, 0, 1, 2, 2},     {0x19, nullptr, 0, 1, 2, 2},
      {0x21, nullptr, 1, 1, -1, -1},  {0x23, nullptr, -1, -1, -1, -1}, {0x25, nullptr, 1, 1, -1, -1},
      {0x29, nullptr, 1, 1, -1, -1},  {0x31, nullptr, 1, 1, 2, 1},     {0x35, nullptr, -1, -1, 3, 2},
      {0x39, nullptr, -1, -1, 2, 2},  {0x21, GLX_PROGRAM_CROWD, 1, 1, -1, -1},
      // Missing from the tables: the prologue's -1s.
      {0x02, nullptr, -1, -1, -1, -1}, {0x11, GLX_PROGRAM_CROWD, -1, -1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "config 0x" << std::hex << int(c.config) << " "
                                    << (c.program ? c.program : "general"));
    const glModelPacket packet = Packet(c.config, c.program, 0, 0, 0);
    glx_SwitchTexConfig(&packet);
    // The configuration is recorded even when it has no row in the tables. The first such case
    // follows one that set the alpha stage to 1, so its -1 cannot be a leftover.
    EXPECT_EQ(glx_texconfig, c.config);
    EXPECT_EQ(glx_RasterizedAlphaStage, c.rasStage);
    EXPECT_EQ(glx_RasterizedAlphaArg, c.rasArg);
    EXPECT_EQ(glx_GlossMapStage, c.glossStage);
    EXPECT_EQ(glx_GlossMapCoord, c.glossCoord);
  }
}

TEST_F(GlxTev, PresentTypesTakeConsecutiveAttributesInTypeOrder) {
  const glModelPacket packet = Packet(0x35, nullptr, 0, 0, 0);
  // A value other than 0, so that the reset checked below is visible.
  glx_NumIndices = 7;
  glx_SwitchTexConfig(&packet);
  // Types that are absent get no attribute and use up no number: 0x35 skips detail and
  // self-illumination, and the shadow takes the second coordinate.
  const s32 expected[GLTT_Num] = {ZK_VA_TEX0, GLX_TEV_NONE, ZK_VA_TEX1, GLX_TEV_NONE, ZK_VA_TEX2, ZK_VA_TEX3};
  for (int t = 0; t < GLTT_Num; ++t) EXPECT_EQ(zk_texattr[t], expected[t]) << "type " << t;
  EXPECT_EQ(zk_vtxfmt, 0u);
  EXPECT_EQ(glx_NumIndices, 0u);
}

TEST_F(GlxTev, GlossSwitchesNormalsOnOnceAndAllowsSpecular) {
  const glModelPacket plain = Packet(0x01, nullptr, 0, 0, 0);
  const glModelPacket gloss = Packet(0x11, nullptr, 0, 0, 0);
  // Depends on the fixture having switched normals off. The order of the calls below matters too,
  // because normals stay on once a gloss packet has asked for them.
  EXPECT_EQ(glx_SwitchTexConfig(&plain), GLX_CHANGE_STREAMS);
  EXPECT_FALSE(glx_allowSpecular);
  EXPECT_FALSE(glx_normals);
  EXPECT_EQ(glx_SwitchTexConfig(&gloss), GLX_CHANGE_STREAMS | GLX_CHANGE_MATRIX);
  EXPECT_TRUE(glx_allowSpecular);
  EXPECT_TRUE(glx_normals);
  // Normals are already on, so the same packet no longer reports a matrix change.
  EXPECT_EQ(glx_SwitchTexConfig(&gloss), GLX_CHANGE_STREAMS);
  // Normals stay in use; specular goes with the gloss texture.
  EXPECT_EQ(glx_SwitchTexConfig(&plain), GLX_CHANGE_STREAMS);
  EXPECT_FALSE(glx_allowSpecular);
  EXPECT_TRUE(glx_normals);
}

TEST_F(GlxTev, DetailOnlyKeepsThePreviousStagesApartFromTheResetOperations) {
  // 0x07 runs six stages; 0x02 has no row, so after it the picture is still
  // 0x07's (stages 0 to 3 were reset to add, scale 1, clamp, into prev, which
  // only stage 2 changes: its product now lands in prev instead of register 0).
  const glModelPacket shadowed = Packet(0x07, nullptr, 63, 0, 0);
  glx_SetKonstColours(&shadowed);
  glx_SwitchTexConfig(&shadowed);
  // No constants are loaded for this packet, so those of the first one stay: shadow level 0, which
  // makes the shadow factor 1.
  const glModelPacket detail = Packet(0x02, nullptr, 63, 0, 0);
  EXPECT_EQ(glx_SwitchTexConfig(&detail), GLX_CHANGE_STREAMS);
  // Attributes are handed out from the configuration bits even though no stages are set up, so
  // detail becomes the first coordinate.
  EXPECT_EQ(zk_texattr[GLTT_Detail], ZK_VA_TEX0);
  EXPECT_EQ(zk_texattr[GLTT_Diffuse], GLX_TEV_NONE);
  // Draw with 0x07's three coordinates and maps in place.
  zk_texattr[GLTT_Diffuse] = ZK_VA_TEX0, zk_texattr[GLTT_Detail] = ZK_VA_TEX1, zk_texattr[GLTT_Shadow] = ZK_VA_TEX2;
  // The stages left from 0x07 still sample three maps, so all three textures are loaded, although
  // the packet just switched to has only one.
  LoadFlatTextures(0x07);
  int got[4];
  DrawAndRead(300, 300, got);
  // Stage 5 multiplies register 0, which no stage writes now: its start value
  // (white), so the result is the shadow factor 1 alone.
  EXPECT_NEAR(got[0], 255, kStageTolerance);
  EXPECT_NEAR(got[1], 255, kStageTolerance);
  EXPECT_NEAR(got[2], 255, kStageTolerance);
}

TEST_F(GlxTev, NullPacketIsRefusedAndNothingChanges) {
  // A gloss packet goes first because it leaves a configuration and a gloss stage that differ from
  // the reset values, so a change made by the null call would show.
  const glModelPacket packet = Packet(0x11, nullptr, 0, 0, 0);
  glx_SwitchTexConfig(&packet);
  EXPECT_EQ(glx_SwitchTexConfig(nullptr), GLX_CHANGE_STREAMS);
  EXPECT_EQ(glx_texconfig, 0x11);
  EXPECT_EQ(glx_GlossMapStage, 1);
  // The command stream's write position is noted, so any register load made by the call would
  // count as bytes sent.
  void* start = ZKGetFifoWritePtr();
  glx_SetKonstColours(nullptr);
  EXPECT_EQ(FifoBytesSince(start), 0u);
}

// ---- constant colours --------------------------------------------------------------------------------

TEST_F(GlxTev, KonstComponentIsTheLevelTimes255Point5Truncated) {
  // For level 1, 255.5 / 63 is 4.06, which truncates to 4; level 62 gives 251.4, so 251. Level 64
  // would come to 259 and is held at 255.
  const u32 levels[][2] = {{0, 0}, {1, 4}, {32, 129}, {62, 251}, {63, 255}, {64, 255}};
  for (const auto& l : levels) EXPECT_EQ(glx_KonstComponent(l[0]), l[1]) << "level " << l[0];
}

TEST_F(GlxTev, KonstColoursReloadOnlyWhenALevelChanges) {
  const glModelPacket first = Packet(0x07, nullptr, 10, 20, 30);
  glx_SetKonstColours(&first);
  // Four constants come from three levels: the diffuse level goes to the first, the shadow level
  // to the second and third, and the gloss level to the last.
  EXPECT_EQ(glx_konstlevel[0], 10);
  EXPECT_EQ(glx_konstlevel[1], 20);
  EXPECT_EQ(glx_konstlevel[2], 20);
  EXPECT_EQ(glx_konstlevel[3], 30);
  void* start = ZKGetFifoWritePtr();
  glx_SetKonstColours(&first);
  EXPECT_EQ(FifoBytesSince(start), 0u) << "the same levels again send nothing";

  start = ZKGetFifoWritePtr();
  const glModelPacket glossOnly = Packet(0x07, nullptr, 10, 20, 31);
  glx_SetKonstColours(&glossOnly);
  // A change of gloss alone reloads one constant, so its byte count serves as the unit for the
  // next check.
  const u32 oneRegister = FifoBytesSince(start);
  EXPECT_GT(oneRegister, 0u);
  start = ZKGetFifoWritePtr();
  // The shadow level reloads two constants and the new gloss level, 32 after 31, a third, which
  // makes three units.
  const glModelPacket shadowToo = Packet(0x07, nullptr, 10, 21, 32);
  glx_SetKonstColours(&shadowToo);
  EXPECT_EQ(FifoBytesSince(start), 3 * oneRegister) << "the shadow level reloads K1 and K2";
}

TEST_F(GlxTev, MovieConstantsForceTheNextPacketToReloadAllFour) {
  const glModelPacket ordinary = Packet(0x01, nullptr, 10, 20, 30);
  glx_SetKonstColours(&ordinary);
  // The levels match those of the ordinary packet on purpose. If only levels were compared, the
  // ordinary packet would then be skipped and drawn with the movie's constants.
  const glModelPacket movie = Packet(0x07, GLX_PROGRAM_MOVIE, 10, 20, 30);
  glx_SetKonstColours(&movie);
  // The marker stands in all four places and equals no level used here, so the next ordinary
  // packet finds every constant changed.
  for (s32 level : glx_konstlevel) EXPECT_EQ(level, GLX_KONST_RELOAD);
  glx_SetKonstColours(&ordinary);
  EXPECT_EQ(glx_konstlevel[0], 10);
  EXPECT_EQ(glx_konstlevel[3], 30);
}

}  // namespace
