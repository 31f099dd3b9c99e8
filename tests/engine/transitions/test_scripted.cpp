// Scripted transitions: the time lines, the modifiers and the screen mapping,
// the grab once per run, and what the block reader refuses.
#include <cmath>

#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/transitions/scriptedtransition.h"
#include "tests/engine/transitions/transitions_fixture.h"

namespace {

using transitiontest::TransitionTest;

class ScriptedTest : public TransitionTest {
protected:
  // Wraps the body in a block called "s" and looks it up by that name. A test that calls this
  // again deletes the earlier transitions first, so that the name can only find the new block.
  ScriptedScreenTransition* Scripted(const char* body) {
    Load(std::string("transition s\n") + body + "end\n");
    return dynamic_cast<ScriptedScreenTransition*>(Find("s"));
  }
  // The quad at `seconds` into the run.
  static glPoly2 QuadAt(ScriptedScreenTransition* s, f32 seconds) {
    // Reset comes first so that one transition can be sampled at several times in any order, such
    // as 1.0 before 0.0 in the colour test.
    s->Reset();
    s->Update(seconds);
    glPoly2 quad;
    s->BuildQuad(quad);
    return quad;
  }
};

TEST_F(ScriptedTest, TheTimeLineShapesProgressAndAnUnknownWordLeavesItLinear) {
  struct Case {
    const char* word;
    f32 t;
  } cases[] = {{"accelerate", 0.25f}, {"decelarate", std::sqrt(0.5f)}, {"linear", 0.5f}, {"decelerate", 0.5f}};
  // One second of two is a linear time of 0.5. "accelerate" squares it to 0.25 and "decelarate"
  // takes the root, about 0.707. The reader knows the second word in just that spelling, so
  // "decelerate" is the unknown one here and stays at 0.5.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    m_Manager->DeleteAllTransitions();
    ScriptedScreenTransition* s = Scripted((std::string("length 2.0\ntime ") + c.word + "\n").c_str());
    ASSERT_NE(s, nullptr);
    s->Reset();
    s->Update(1.0f);
    EXPECT_NEAR(s->ShapedTime(), c.t, 1e-6f);
  }
}

TEST_F(ScriptedTest, WithoutModifiersTheQuadCoversTheScreenInWhite) {
  ScriptedScreenTransition* s = Scripted("length 1\n");
  ASSERT_NE(s, nullptr);
  // The mapping to the screen is itself counted as a modifier, so m_nModifiers is one more than
  // the number of modifier lines in the block.
  ASSERT_EQ(s->m_nModifiers, 1) << "the screen mapping alone";
  const f32 pc = glGetScreenInfo()->PixelCentre;
  const glPoly2 q = QuadAt(s, 0.5f);
  // The corners run from the origin down the left side, across and back up the right side. The
  // mapping takes the span -1 to 1 to 0 to 640 and 0 to 480, then adds the pixel centre to both
  // axes.
  const f32 want[4][2] = {{pc, pc}, {pc, 480 + pc}, {640 + pc, 480 + pc}, {640 + pc, pc}};
  const f32 uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(q.pos[i].x, want[i][0]) << i;
    EXPECT_FLOAT_EQ(q.pos[i].y, want[i][1]) << i;
    EXPECT_FLOAT_EQ(q.uv[i].x, uv[i][0]) << i;
    EXPECT_FLOAT_EQ(q.uv[i].y, uv[i][1]) << i;
    EXPECT_TRUE(gldrawntest::SameColour(q.c[i], gldrawntest::Rgba(255, 255, 255, 255)));
  }
  EXPECT_FLOAT_EQ(q.z, -1.0f);
  EXPECT_EQ(s->m_nTexture, glHash("global/white"));
}

TEST_F(ScriptedTest, AColourFadeEndsOneStepShortOfItsEndAlpha) {
  ScriptedScreenTransition* s = Scripted("length 1\ncolour 0 0 0 0  0 0 0 255\n");
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(gldrawntest::SameColour(QuadAt(s, 1.0f).c[2], gldrawntest::Rgba(0, 0, 0, 254)));
  EXPECT_TRUE(gldrawntest::SameColour(QuadAt(s, 0.0f).c[0], gldrawntest::Rgba(0, 0, 0, 0)));
  // Half way the alpha is 127.5, and 126 comes out. Steady colours show the same step: 255 gives
  // 254 and 128 gives 127, while 0 stays 0.
  EXPECT_TRUE(gldrawntest::SameColour(QuadAt(s, 0.5f).c[1], gldrawntest::Rgba(0, 0, 0, 126)));
  // Four numbers keep one colour; values keep their low 8 bits.
  m_Manager->DeleteAllTransitions();
  // The low 8 bits are taken first: 256 becomes 0 and 511 becomes 255, which is then drawn as 254.
  s = Scripted("length 1\ncolour 256 511 128 255\n");
  EXPECT_TRUE(gldrawntest::SameColour(QuadAt(s, 0.7f).c[3], gldrawntest::Rgba(0, 254, 127, 254)));
}

TEST_F(ScriptedTest, ScalesShiftsAndRotationsWorkInScreenSpanUnitsBeforeTheMapping) {
  ScriptedScreenTransition* s = Scripted("length 2\nmodelscale 1 1 0 0\nmodelshift 0 0 0.5 0\n");
  const f32 pc = glGetScreenInfo()->PixelCentre;
  glPoly2 q = QuadAt(s, 1.0f);   // half way: corners at +-0.5, shifted by 0.25
  // The scale is applied before the shift: -1 * 0.5 + 0.25 = -0.25, which maps to x = 240 plus the
  // pixel centre. In the other order the shift would be halved too.
  EXPECT_FLOAT_EQ(q.pos[0].x, (-0.5f + 0.25f) * 320 + 320 + pc);
  EXPECT_FLOAT_EQ(q.pos[2].y, 0.5f * 240 + 240 + pc);
  EXPECT_FLOAT_EQ(q.uv[2].x, 1.0f) << "the texture is not moved";

  m_Manager->DeleteAllTransitions();
  s = Scripted("length 1\nmodelrotate 0 0 1  90\n");
  q = QuadAt(s, 0.0f);
  // (-1, -1) turned a quarter about z is (1, -1) in these conventions (x' = M00 x + M10 y).
  EXPECT_NEAR(q.pos[0].x, 640 + pc, 1e-3f);
  EXPECT_NEAR(q.pos[0].y, pc, 1e-3f);

  // A texture rotation after a scale reads the scaled, turned corners.
  m_Manager->DeleteAllTransitions();
  // The angle is 0, yet the line has an effect: it derives the texture coordinates from the
  // current corners. A corner at 0.5 gives 0.5 * 0.5 + 0.5 = 0.75, where an unmoved texture would
  // have 1.
  s = Scripted("length 1\nmodelscale 0.5 0.5\ntexturerotate 0 0 1 0\n");
  q = QuadAt(s, 0.0f);
  EXPECT_FLOAT_EQ(q.uv[2].x, 0.5f * 0.5f + 0.5f);
  EXPECT_FLOAT_EQ(q.uv[0].y, -0.5f * 0.5f + 0.5f);
}

TEST_F(ScriptedTest, AGrabbingTransitionGrabsTheFirstFrameOfEachRun) {
  Load("transition grab\n  length 1\n  texture target/grab_texture\n  screengrab\nend\n");
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    m_Manager->EnableRandomTransition("grab");
    Frame(0.1f);
    EXPECT_EQ(glViewGetFilter(GLV_ScreenGrab), GLFilter_Blt);
    Frame(0.1f);
    EXPECT_EQ(glViewGetFilter(GLV_ScreenGrab), GLFilter_None);
    Frame(0.1f);
    EXPECT_EQ(glViewGetFilter(GLV_ScreenGrab), GLFilter_None);
    // Stops the run 0.3 s into its 1 s, so the second pass shows that a run cut short does not use
    // up the grab of the next one.
    m_Manager->CancelAllTransitions();
  }
}

TEST_F(ScriptedTest, TheQuadIsDrawnOnceAFrameWithItsTextureBlendedAndALengthOfZeroIsNeverDrawn) {
  Load("transition t\n  length 1\n  texture global/black\nend\ntransition zero\nend\n");
  m_Manager->EnableRandomTransition("t");
  const auto drawn = Frame(0.1f);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0]->state.texture[GLTT_Diffuse], glHash("global/black"));
  EXPECT_EQ(glGetRasterState(drawn[0]->state.raster, GLS_AlphaBlend), u32(GLB_Standard));
  EXPECT_EQ(glGetTextureState(drawn[0]->state.texturestate, GLTS_DiffuseWrap), u32(GLTM_ClampClamp));
  m_Manager->EnableRandomTransition("zero");
  EXPECT_TRUE(Frame(0.02f).empty());
  // "t" was only 0.1 s into its second when it was replaced, so the one finish counted is that of
  // "zero".
  EXPECT_EQ(m_Callback.finished, 1);
}

TEST_F(ScriptedTest, TheBlockReaderRefusesWhatItCannotUseAndReadsOn) {
  std::string body;
  // One line more than the 26 the reader accepts. The last is refused, and the screen mapping
  // still gets its place after them, which makes 27 in all.
  for (int i = 0; i < 27; ++i) body += "modelshift 0 0\n";
  std::string report = Load("transition s\n" + body + "end\n");
  auto* s = dynamic_cast<ScriptedScreenTransition*>(Find("s"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->m_nModifiers, SCRIPTED_TRANSITION_MAX_MODIFIERS + 1);
  EXPECT_NE(report.find("26 modifiers"), std::string::npos) << report;

  m_Manager->DeleteAllTransitions();
  report = Load(
      "transition s\n  length\n  time\n  modelscale\n  modelrotate 0 0 1\n  colour 1 2 3\n  texture\n"
      "  wobble 3\n  length 3\nend\n");
  s = dynamic_cast<ScriptedScreenTransition*>(Find("s"));
  ASSERT_NE(s, nullptr);
  // None of the refused lines may leave a modifier behind, so the screen mapping is again the only
  // one. The length of 3 comes after all of them and shows that the reader went on to the end of
  // the block.
  EXPECT_EQ(s->m_nModifiers, 1);
  EXPECT_FLOAT_EQ(s->m_fLength, 3.0f);
  // The report names a modifier without the "model" in front of it, so the pieces look for "scale"
  // and "rotate".
  for (const char* piece : {"\"length\" without", "\"time\" without", "\"scale\" with 0", "\"rotate\" with 3",
                            "\"colour\" with 3", "\"texture\" without"})
    EXPECT_NE(report.find(piece), std::string::npos) << piece << "\n" << report;
}

}  // namespace
