// The colour combiner's output: the pixel is what the last stage wrote,
// whichever register it wrote colour and alpha to; earlier stages' registers
// carry values forward.
#include "tests/sdk/zk_fixture.h"

namespace {

using zktest::ZkTest;

TEST_F(ZkTest, LastStageRegisterIsThePixelWhicheverItIs) {
  struct Case {
    const char* name;
    ZKTevRegID colourOut, alphaOut;
    std::uint32_t expected;   // 0xAARRGGBB
  };
  // Vertex colour (100, 150, 200, 250); every register starts elsewhere.
  const Case cases[] = {
      {"prev", ZK_TEVPREV, ZK_TEVPREV, 0xFA6496C8u},
      {"register 0", ZK_TEVREG0, ZK_TEVREG0, 0xFA6496C8u},
      {"register 1", ZK_TEVREG1, ZK_TEVREG1, 0xFA6496C8u},
      {"register 2", ZK_TEVREG2, ZK_TEVREG2, 0xFA6496C8u},
      // Colour from register 0, alpha from prev, both written by the stage.
      {"colour and alpha apart", ZK_TEVREG0, ZK_TEVPREV, 0xFA6496C8u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZKSetTevColor(ZK_TEVPREV, ZKColor{1, 2, 3, 4});
    ZKSetTevColor(ZK_TEVREG0, ZKColor{5, 6, 7, 8});
    ZKSetTevColor(ZK_TEVREG1, ZKColor{9, 10, 11, 12});
    ZKSetTevColor(ZK_TEVREG2, ZKColor{13, 14, 15, 16});
    ZKSetTevColorOp(ZK_TEVSTAGE0, ZK_TEV_ADD, ZK_TB_ZERO, ZK_CS_SCALE_1, true, c.colourOut);
    ZKSetTevAlphaOp(ZK_TEVSTAGE0, ZK_TEV_ADD, ZK_TB_ZERO, ZK_CS_SCALE_1, true, c.alphaOut);
    Quad(0, 0, 16, 16, ZKColor{100, 150, 200, 250});
    ZKDrawDone();
    EXPECT_EQ(Pixel(8, 8), c.expected);
  }
}

TEST_F(ZkTest, RegisterWrittenByAnEarlierStageFeedsTheLastOne) {
  // Stage 0 puts the vertex colour into register 1; stage 1 halves register 1
  // into prev, with its alpha from register 1 unchanged.
  ZKSetTevColor(ZK_TEVREG1, ZKColor{0, 0, 0, 0});
  ZKSetNumTevStages(2);
  ZKSetTevOrder(ZK_TEVSTAGE1, ZK_TEXCOORD_NULL, ZK_TEXMAP_NULL, ZK_COLOR_NULL);
  ZKSetTevColorOp(ZK_TEVSTAGE0, ZK_TEV_ADD, ZK_TB_ZERO, ZK_CS_SCALE_1, true, ZK_TEVREG1);
  ZKSetTevAlphaOp(ZK_TEVSTAGE0, ZK_TEV_ADD, ZK_TB_ZERO, ZK_CS_SCALE_1, true, ZK_TEVREG1);
  ZKSetTevColorIn(ZK_TEVSTAGE1, ZK_CC_ZERO, ZK_CC_C1, ZK_CC_HALF, ZK_CC_ZERO);
  ZKSetTevAlphaIn(ZK_TEVSTAGE1, ZK_CA_ZERO, ZK_CA_ZERO, ZK_CA_ZERO, ZK_CA_A1);
  ZKSetTevColorOp(ZK_TEVSTAGE1, ZK_TEV_ADD, ZK_TB_ZERO, ZK_CS_SCALE_1, true, ZK_TEVPREV);
  ZKSetTevAlphaOp(ZK_TEVSTAGE1, ZK_TEV_ADD, ZK_TB_ZERO, ZK_CS_SCALE_1, true, ZK_TEVPREV);
  Quad(0, 0, 16, 16, ZKColor{100, 150, 200, 250});
  ZKDrawDone();
  const std::uint32_t p = Pixel(8, 8);
  EXPECT_NEAR(double((p >> 16) & 0xFF), 50.0, 1.0);
  EXPECT_NEAR(double((p >> 8) & 0xFF), 75.0, 1.0);
  EXPECT_NEAR(double(p & 0xFF), 100.0, 1.0);
  EXPECT_EQ(p >> 24, 250u);
}

}  // namespace
