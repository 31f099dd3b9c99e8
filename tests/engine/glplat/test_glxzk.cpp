// Caching graphics-state wrappers: skipped repeats, returned previous values,
// the depth-mode bracket, remembered alpha inputs and what reaches the
// graphics processor.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/lunabox/src/glplat/glxmatrix.h"
#include "engine/lunabox/src/glplat/glxzk.h"
#include "tests/support/glplat_fixture.h"

namespace {

using GlxZk = glplattest::StartedTest;

// ---- skipped repeats ---------------------------------------------------------------------

TEST_F(GlxZk, SecondCullModeCallWithTheSameModeSendsNothingAndReturnsTheFirst) {
  // Bytes are counted from this write position, so both later counts are running totals. An
  // unchanged total after the second call means that the repeat added nothing.
  void* start = ZKGetFifoWritePtr();
  EXPECT_EQ(zkSetCullMode(ZK_CULL_FRONT), ZK_CULL_BACK);   // zkInit's mode
  const u32 afterFirst = FifoBytesSince(start);
  EXPECT_GT(afterFirst, 0u);
  EXPECT_EQ(zkSetCullMode(ZK_CULL_FRONT), ZK_CULL_FRONT);
  EXPECT_EQ(FifoBytesSince(start), afterFirst);
}

// Each wrapper with a value other than zkInit's default: the first call sends
// and returns the default, the repeat sends nothing and returns the new value.
TEST_F(GlxZk, EveryCachedSwitchSendsOnlyChangesAndReturnsThePreviousValue) {
  // Lambdas returning int let setters that take counts, bools and matrix ids share one table. A
  // bool result is compared as 0 or 1.
  struct Case {
    const char* name;
    std::function<int()> setDefault;
    std::function<int()> setOther;
    int defaultValue;
    int otherValue;
  };
  const Case cases[] = {
      {"tex gens", [] { return zkSetNumTexGens(0); }, [] { return zkSetNumTexGens(2); }, 0, 2},
      {"tev stages", [] { return zkSetNumTevStages(1); }, [] { return zkSetNumTevStages(3); }, 1, 3},
      {"channels", [] { return zkSetNumChans(1); }, [] { return zkSetNumChans(2); }, 1, 2},
      {"co-planar", [] { return int(zkSetCoPlanar(false)); }, [] { return int(zkSetCoPlanar(true)); }, 0, 1},
      {"z before texture", [] { return int(zkSetZCompLoc(true)); }, [] { return int(zkSetZCompLoc(false)); }, 1, 0},
      {"alpha writes", [] { return int(zkSetAlphaUpdate(true)); }, [] { return int(zkSetAlphaUpdate(false)); }, 1, 0},
      {"colour writes", [] { return int(zkSetColourUpdate(true)); }, [] { return int(zkSetColourUpdate(false)); }, 1,
       0},
      {"dither", [] { return int(zkSetDither(true)); }, [] { return int(zkSetDither(false)); }, 1, 0},
      {"current matrix", [] { return int(zkSetCurrentMtx(ZK_PNMTX0)); },
       [] { return int(zkSetCurrentMtx(ZK_PNMTX2)); }, int(ZK_PNMTX0), int(ZK_PNMTX2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The four calls form a chain: each return value is what the call before it left in the cache.
    // For the tev stages the returns are 1, 1, 3 and 3. Changing the order of the calls changes
    // the expected values.
    void* start = ZKGetFifoWritePtr();
    EXPECT_EQ(c.setDefault(), c.defaultValue);
    EXPECT_EQ(FifoBytesSince(start), 0u) << "zkInit's value was not cached";
    EXPECT_EQ(c.setOther(), c.defaultValue);
    const u32 sent = FifoBytesSince(start);
    EXPECT_GT(sent, 0u);
    EXPECT_EQ(c.setOther(), c.otherValue);
    EXPECT_EQ(FifoBytesSince(start), sent);
    // Puts the default back for the next row, and its return value shows that the skipped repeat
    // left the new value cached.
    EXPECT_EQ(c.setDefault(), c.otherValue);
  }
}

TEST_F(GlxZk, PairsAndQuadruplesSendOnlyWhenAPartChanges) {
  // The three calls below repeat the values already cached when the test starts. A single byte
  // sent here would mean that one of the caches disagrees with the starting state.
  void* start = ZKGetFifoWritePtr();
  zkSetAlphaCompare(ZK_ALWAYS, 0);
  zkSetBlendMode(false, ZK_BL_ONE, ZK_BL_ZERO, false);
  zkSetZMode(true, ZK_LEQUAL, true);
  EXPECT_EQ(FifoBytesSince(start), 0u);
  zkSetAlphaCompare(ZK_ALWAYS, 1);
  const u32 alpha = FifoBytesSince(start);
  EXPECT_GT(alpha, 0u);
  zkSetBlendMode(false, ZK_BL_ONE, ZK_BL_ZERO, true);   // subtract alone still changes the cache
  // The totals run on from start, so the blend call is compared with the total after the alpha
  // call, not with zero.
  const u32 blend = FifoBytesSince(start);
  EXPECT_GT(blend, alpha);
  zkSetBlendMode(false, ZK_BL_ONE, ZK_BL_ZERO, true);
  // The alpha pair is repeated after a blend change has gone out, so its cache has to survive a
  // send by another wrapper.
  zkSetAlphaCompare(ZK_ALWAYS, 1);
  EXPECT_EQ(FifoBytesSince(start), blend);
}

// ---- depth-mode bracket --------------------------------------------------------------------

TEST_F(GlxZk, ZModeInsideASaveRestoreBracketLeavesTheCachedModeAsBefore) {
  // This mode differs from the (true, ZK_LEQUAL, true) that the fixture starts with, so a restore
  // that merely went back to the starting mode would fail below.
  zkSetZMode(true, ZK_LESS, false);
  zkSaveZMode();
  // The wrapper returns the whole previous mode as one struct. Its three parts are checked
  // separately, as each of them changes inside the bracket.
  const zkZMode inside = zkSetZMode(false, ZK_ALWAYS, true);
  EXPECT_TRUE(inside.test);
  EXPECT_EQ(inside.func, ZK_LESS);
  EXPECT_FALSE(inside.write);
  // Taken after the change inside the bracket, so the bytes counted come from the restore alone.
  void* start = ZKGetFifoWritePtr();
  zkRestoreZMode();
  EXPECT_GT(FifoBytesSince(start), 0u);
  // Setting the expected mode again serves as a read of the cache: the return value is what the
  // restore left there.
  const zkZMode after = zkSetZMode(true, ZK_LESS, false);
  EXPECT_TRUE(after.test);
  EXPECT_EQ(after.func, ZK_LESS);
  EXPECT_FALSE(after.write);
  // Restore sends even when nothing changed: the bracket may have been
  // passed by a direct interface call.
  start = ZKGetFifoWritePtr();
  // No new save comes before this call and the cached mode already equals the saved one, so a
  // restore that compared first would send nothing.
  zkRestoreZMode();
  EXPECT_GT(FifoBytesSince(start), 0u);
}

// ---- remembered alpha inputs ------------------------------------------------------------------

TEST_F(GlxZk, ReplacingOneAlphaInputAndPuttingBackTheReturnedOneRestoresTheStage) {
  // Two overloads are in play. With five arguments the call sets the four inputs of a stage at
  // once; with three it replaces the input at the given index and returns what that input held.
  zkSetTevAlphaIn(ZK_TEVSTAGE2, ZK_CA_APREV, ZK_CA_TEXA, ZK_CA_RASA, ZK_CA_ZERO);
  const ZKTevAlphaArg replaced = zkSetTevAlphaIn(ZK_TEVSTAGE2, 1, ZK_CA_A2);
  EXPECT_EQ(replaced, ZK_CA_TEXA);
  // Returning ZK_CA_A2 proves that the replacement was remembered, while the same call puts the
  // old input back.
  EXPECT_EQ(zkSetTevAlphaIn(ZK_TEVSTAGE2, 1, replaced), ZK_CA_A2);
  // The other inputs never moved; the stage's input 1 is back.
  EXPECT_EQ(zkSetTevAlphaIn(ZK_TEVSTAGE2, 0, ZK_CA_APREV), ZK_CA_APREV);
  // These calls write the value that should already be there, so each one reads an input back
  // without altering it for the checks that follow.
  EXPECT_EQ(zkSetTevAlphaIn(ZK_TEVSTAGE2, 1, ZK_CA_TEXA), ZK_CA_TEXA);
  EXPECT_EQ(zkSetTevAlphaIn(ZK_TEVSTAGE2, 2, ZK_CA_RASA), ZK_CA_RASA);
  EXPECT_EQ(zkSetTevAlphaIn(ZK_TEVSTAGE2, 3, ZK_CA_ZERO), ZK_CA_ZERO);
  // Other stages keep zkInit's register 0 alpha.
  EXPECT_EQ(zkSetTevAlphaIn(ZK_TEVSTAGE3, 2, ZK_CA_A0), ZK_CA_A0);
  // An input index past d is refused and changes nothing.
  void* start = ZKGetFifoWritePtr();
  // A refusal returns the caller's own argument, here ZK_CA_KONST, and not a remembered input. A
  // repeat would return the same, so the byte count and the next check are needed as well.
  EXPECT_EQ(zkSetTevAlphaIn(ZK_TEVSTAGE2, 4, ZK_CA_KONST), ZK_CA_KONST);
  EXPECT_EQ(FifoBytesSince(start), 0u);
  // Input 3 is the slot next to the refused index 4. Clamping the index instead of refusing it
  // would have left ZK_CA_KONST here.
  EXPECT_EQ(zkSetTevAlphaIn(ZK_TEVSTAGE2, 3, ZK_CA_ZERO), ZK_CA_ZERO);
}

// ---- colour channels ------------------------------------------------------------------------

bool SameColour(const tzColour& a, const tzColour& b) {
  // Alpha is compared as well, so two colours that differ in opacity alone count as different.
  return a.c[0] == b.c[0] && a.c[1] == b.c[1] && a.c[2] == b.c[2] && a.c[3] == b.c[3];
}

TEST_F(GlxZk, ChannelColoursAreCachedWhenAllowedAndForcedWhenNot) {
  const tzColour grey = {{90, 90, 90, 255}};
  const tzColour black = {{0, 0, 0, 255}};
  const tzColour white = {{255, 255, 255, 255}};
  struct Case {
    const char* name;
    tzColour (*set)(u32, const tzColour&);
    bool* allow;
    tzColour initial;
  };
  const Case cases[] = {{"ambient", zkSetChanAmbColour, &g_bAllowChanAmb, black},
                        {"material", zkSetChanMatColour, &g_bAllowChanMat, white}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Channel 0 is left grey at the end of its round, yet channel 1 must still return the initial
    // colour, so each channel needs a cache of its own.
    for (u32 channel = 0; channel < ZK_NUM_COLOUR_CHANNELS; ++channel) {
      void* start = ZKGetFifoWritePtr();
      EXPECT_TRUE(SameColour(c.set(channel, grey), c.initial));
      const u32 sent = FifoBytesSince(start);
      EXPECT_GT(sent, 0u);
      EXPECT_TRUE(SameColour(c.set(channel, grey), grey));
      EXPECT_EQ(FifoBytesSince(start), sent);
      // Not allowed: the stand-in colour goes out every time and is cached.
      *c.allow = false;
      EXPECT_TRUE(SameColour(c.set(channel, grey), c.initial));
      const u32 forced = FifoBytesSince(start);
      EXPECT_GT(forced, sent);
      EXPECT_TRUE(SameColour(c.set(channel, grey), c.initial));
      EXPECT_GT(FifoBytesSince(start), forced);
      *c.allow = true;
      EXPECT_TRUE(SameColour(c.set(channel, grey), c.initial));
    }
  }
  // A channel past 1 has no cache: refused, nothing sent.
  void* start = ZKGetFifoWritePtr();
  // Index 2 is the first one without a slot. What the refused call returns is not checked here.
  zkSetChanAmbColour(2, grey);
  EXPECT_EQ(FifoBytesSince(start), 0u);
}

// ---- what reaches the processor ----------------------------------------------------------------

// Screen-space drawing of one flat-coloured quad, with the wrappers for every
// state they cover.
void DrawQuad(float x0, float y0, float x1, float y1, ZKColor c) {
  // A 640 by 448 orthographic projection with an identity position matrix lets the tests give
  // corners in pixels and peek at the same coordinates.
  tzMatrix4 projection;
  glplatMatrixOrthographic(projection, 640.0f, 448.0f);
  float zkProjection[4][4];
  glxCopyMatrix(zkProjection, projection);
  ZKSetProjection(zkProjection, ZK_ORTHOGRAPHIC);
  tzMatrix4 identity;
  identity.SetIdentity();
  float position[3][4];
  glxCopyMatrix(position, identity);
  ZKLoadPosMtxImm(position, ZK_PNMTX0);
  // The current matrix has to name the slot loaded just above, or the vertices would be
  // transformed by whatever another slot holds.
  zkSetCurrentMtx(ZK_PNMTX0);
  glplattest::SetUpVertexColourDrawing();
  // Announces four vertices, so exactly four must follow, each as a position and then a colour.
  // The corners run around the edge; swapping two of them would cross the quad.
  ZKBegin(ZK_QUADS, ZK_VTXFMT0, 4);
  // The comma operator runs the position call before the colour call, which keeps the order of the
  // vertex data.
  ZKPosition3f32(x0, y0, -1.0f), ZKColor4u8(c.r, c.g, c.b, c.a);
  ZKPosition3f32(x1, y0, -1.0f), ZKColor4u8(c.r, c.g, c.b, c.a);
  ZKPosition3f32(x1, y1, -1.0f), ZKColor4u8(c.r, c.g, c.b, c.a);
  ZKPosition3f32(x0, y1, -1.0f), ZKColor4u8(c.r, c.g, c.b, c.a);
  ZKEnd();
}

// The word is laid out as alpha, red, green, blue from the top byte down, so 0xFF460000 gives
// 0x46, which is 70. Call ZKDrawDone first, or drawing still in progress may not be in the pixel
// yet.
u32 RedAt(u16 x, u16 y) {
  u32 argb = 0;
  ZKPeekARGB(x, y, &argb);
  return (argb >> 16) & 0xFF;
}

TEST_F(GlxZk, BlendModeSubtractsOnlyWhenEnabledAndBlendsWhenOnlyEnabled) {
  struct Case {
    bool enable, subtract;
    u32 red;   // 100 under, 30 drawn with factors one and one
  };
  // With both factors one, blending gives 100 + 30 = 130 and subtracting gives 100 - 30 = 70. When
  // enable is false the new quad simply overwrites with 30, whatever subtract says.
  const Case cases[] = {{true, true, 70}, {true, false, 130}, {false, true, 30}, {false, false, 30}};
  u16 x = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "enable " << c.enable << " subtract " << c.subtract);
    // The lower quad is drawn without blending, so exactly 100 lies beneath, and the mode left by
    // the previous case has no effect on it.
    zkSetBlendMode(false, ZK_BL_ONE, ZK_BL_ZERO, false);
    DrawQuad(x, 10, x + 20, 30, ZKColor{100, 0, 0, 255});
    zkSetBlendMode(c.enable, ZK_BL_ONE, ZK_BL_ONE, c.subtract);
    DrawQuad(x, 10, x + 20, 30, ZKColor{30, 0, 0, 255});
    ZKDrawDone();
    // The peek hits the middle of a 20 by 20 quad, well away from edge pixels.
    EXPECT_EQ(RedAt(x + 10, 20), c.red);
    // Moving on by 40 leaves a gap of 20 pixels, so no case draws over the result of another.
    x = static_cast<u16>(x + 40);
  }
}

TEST_F(GlxZk, AlphaCompareUsesTheSameTestTwiceJoinedByAnd) {
  zkSetBlendMode(false, ZK_BL_ONE, ZK_BL_ZERO, false);
  // Black covers both halves first, so a rejected pixel reads 0 instead of whatever was in the
  // frame buffer.
  DrawQuad(100, 100, 140, 140, ZKColor{0, 0, 0, 255});
  // The reference lies between the two alphas drawn: 100 is not greater than 128 and is dropped,
  // 200 is and gets through. Two equal tests joined by and give the same verdict as one.
  zkSetAlphaCompare(ZK_GREATER, 128);
  DrawQuad(100, 100, 120, 140, ZKColor{200, 0, 0, 100});   // fails the test
  DrawQuad(120, 100, 140, 140, ZKColor{210, 0, 0, 200});   // passes
  zkSetAlphaCompare(ZK_ALWAYS, 0);
  ZKDrawDone();
  EXPECT_EQ(RedAt(110, 120), 0u);
  EXPECT_EQ(RedAt(130, 120), 210u);
}

}  // namespace
