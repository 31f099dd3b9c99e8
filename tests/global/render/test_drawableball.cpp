// The ball's record: its motion-blur trail (copies, opacities, orientations,
// growth or shift), the lit pass of the release program, the hidden ball, the
// replay record and the replayed ball's path.
#include <algorithm>
#include <cstring>

#include "engine/global/src/debug/devtools.h"
#include "engine/global/src/replay/replayframe.h"
#include "global/src/ai/ball.h"
#include "global/src/render/drawableball.h"
#include "global/src/render/presentation.h"
#include "tests/global/render/render_fixture.h"
#include "tests/support/debugdrawrecord.h"

namespace {

using namespace rendertest;

HandModel::Packet BallSquare() {
  HandModel::Packet p;
  p.vertices = {Vertex{tzVector3{0, 0, 0}}, Vertex{tzVector3{1, 0, 0}}, Vertex{tzVector3{1, 1, 0}}};
  return p;
}

// A quarter turn about z.
tzQuaternion QuarterTurnZ() { return tzQuaternion{{{0.0f, 0.0f, 0.70710678f, 0.70710678f}}}; }
// The components are x, y, z, w. The quarter turn above holds the sine and cosine of half its
// angle, 45 degrees, both 0.7071; no turn has the sine 0 and the cosine 1.
tzQuaternion Identity() { return tzQuaternion{{{0.0f, 0.0f, 0.0f, 1.0f}}}; }

// A drawn packet's constant colour's alpha, -1 without one.
int BlurAlpha(const glModelPacket* packet) {
  if (!glUserHasType(GLUD_ConstantColour, packet)) return -1;
  tzColour c;
  std::memcpy(&c, glUserGetData(packet->userData[GLUD_ConstantColour]), sizeof c);
  EXPECT_EQ(c.c[0], 200);
  return c.c[3];
}

// Sets up one ball for the record to draw: m_Record holds what to show, and its Render works on
// m_Object, reached through g_pBall. The record goes from no turn to a quarter turn, so a copy's
// matrix shows how far along it is. The trail's settings are globals that a test may change, so
// TearDown puts the default values back.
class DrawableBallTest : public RenderTest {
protected:
  void SetUp() override {
    RenderTest::SetUp();
    m_Object = Drawable(m_Model.Get());
    m_Object->m_uObjectFlags = 0;
    m_Ball.m_pDrawableBall = m_Object.get();
    g_pBall = &m_Ball;
    m_Record.mVisible = true;
    m_Record.mPosition = tzVector3{2.0f, 3.0f, 0.5f};
    m_Record.mOrientation = QuarterTurnZ();
    m_Record.mPrevOrientation = Identity();
  }
  void TearDown() override {
    g_pBall = nullptr;
    g_nMotionBlurDivs = 5;
    g_fMotionBlurAlpha0 = 0.1f;
    g_fMotionBlurAlphaScale = 0.22f;
    RenderTest::TearDown();
  }

  // Every drawn packet with a trail colour, most opaque first.
  std::vector<const glModelPacket*> Copies() const {
    // Looks through every view, so the tests need not know where the trail is drawn. The sort
    // doesn't keep the order of equal alphas, as in the case with two opaque copies.
    std::vector<const glModelPacket*> copies;
    for (int v = 0; v < GLV_Num; ++v) {
      for (const glModelPacket* p : DrawnIn(static_cast<eGLView>(v)))
        if (BlurAlpha(p) >= 0) copies.push_back(p);
    }
    std::sort(copies.begin(), copies.end(),
              [](const glModelPacket* a, const glModelPacket* b) { return BlurAlpha(a) > BlurAlpha(b); });
    return copies;
  }

  HandModel m_Model{{BallSquare()}, BallModelID};
  std::unique_ptr<DrawableModel> m_Object;
  cBall m_Ball{BALL_BARE};
  DrawableBall m_Record;
};

TEST_F(DrawableBallTest, TheDefaultTrailDrawsFiveFadingCopiesFromThePreviousOrientation) {
  m_Object->m_CB = nullptr;
  const u32 creation = m_Object->m_uObjectCreationFlags;
  m_Record.Render();
  EXPECT_NE(m_Object->m_uObjectFlags & DRAWABLE_FLAG_VISIBLE, 0u);
  const std::vector<const glModelPacket*> copies = Copies();
  ASSERT_EQ(copies.size(), 5u);
  // With 5 divisions, copy i has the alpha 0.1 + 0.22 x (1 - i / 5), times 255 and cut to a whole
  // number: 0.32 gives 81.6, so 81; the next, 0.276, gives 70.38, so 70; the last, 0.144, gives
  // 36.72, so 36.
  const int alphas[5] = {81, 70, 59, 47, 36};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(BlurAlpha(copies[i]), alphas[i]);
    EXPECT_EQ(copies[i]->state.program, UnlitProgram) << "the copies are unlit";
    EXPECT_EQ(glGetRasterState(copies[i]->state.raster, GLS_AlphaBlend), static_cast<u32>(GLB_Standard));
    EXPECT_EQ(glGetRasterState(copies[i]->state.raster, GLS_DepthWrite), 0u);
  }
  // The most opaque copy at the previous orientation (no turn), the last one
  // most of the way to the quarter turn.
  const tzMatrix4 first = MatrixOf(copies[0]->state.matrix);
  const tzMatrix4 last = MatrixOf(copies[4]->state.matrix);
#if TZ_RELEASE
  EXPECT_FLOAT_EQ(first.m11, 1.0f) << "release copies are not grown";
  EXPECT_FLOAT_EQ(first.m43, 0.5f + 0.0078125f) << "moved along the view's third column";
  EXPECT_FLOAT_EQ(first.m41, 2.0f);
#else
  EXPECT_FLOAT_EQ(first.m11, 1.03125f);
  EXPECT_FLOAT_EQ(first.m12, 0.0f);
  // Growing about the origin would move the centre too, taking 0.5 to 0.515625.
  EXPECT_FLOAT_EQ(first.m43, 0.5f) << "grown about the ball's centre";
  EXPECT_FLOAT_EQ(first.m41, 2.0f);
#endif
  // Without growth m12 is the sine of the turn: 0 at the start and 1 at a quarter turn. Four
  // fifths of the way, 72 degrees, gives about 0.95.
  EXPECT_GT(last.m12, 0.9f) << "turned towards the current orientation";
  // The object is back as it was but for the last copy's orientation.
  EXPECT_EQ(m_Object->m_CB, nullptr);
  EXPECT_EQ(m_Object->m_uObjectCreationFlags, creation);
  EXPECT_FALSE(DrawableModel::sbBallShadowDisabled);
  const tzMatrix4& world = m_Object->GetWorldMatrix();
  EXPECT_NEAR(world.m12, 1.0f, 1e-5f) << "the placed matrix, at the current orientation";
  // The squared length of the first row. A growth of 1.03125 left in the matrix would make it
  // about 1.063.
  EXPECT_FLOAT_EQ(world.m11 * world.m11 + world.m12 * world.m12, 1.0f) << "unscaled";
}

TEST_F(DrawableBallTest, TheCopiesCastNoBallShadow) {
  // Drawn alone, the ball lays its blob shadow and glow with its model.
  m_Object->m_translation = m_Record.mPosition;
  // The translation was written directly, so the matrix has to be marked stale for Draw to rebuild
  // it.
  m_Object->m_worldMatrixUpToDate = 0;
  m_Object->Draw();
  const std::size_t alone = DrawnAnywhere();
  glplatFrameAllocNextFrame();
  gl_ViewReset();
  m_Record.Render();
#if TZ_RELEASE
  // The lit first pass, five copies and the luminance pass (without blobs).
  EXPECT_EQ(DrawnAnywhere(), alone + 5 + 1);
#else
  // The ball's own shadow and glow are in the first count already; a copy with blobs of its own
  // would raise the total by more than 5.
  EXPECT_EQ(DrawnAnywhere(), alone + 5);
#endif
}

TEST_F(DrawableBallTest, TheTrailFollowsItsSettings) {
  struct Case {
    const char* name;
    s32 divs;
    f32 alpha0, scale;
    std::vector<int> alphas;
  };
  // A single division leaves only the first copy, so its alpha is the sum of both settings: 0.1 +
  // 0.22 gives 81. With a scale of 0 the copies don't fade: both stay at 1.0, which is 255.
  const Case cases[] = {
      {"one division: one copy at the previous orientation", 1, 0.1f, 0.22f, {81}},
      {"both alphas 0: the hook draws nothing", 5, 0.0f, 0.0f, {}},
      {"full opacity", 2, 1.0f, 0.0f, {255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    glplatFrameAllocNextFrame();
    gl_ViewReset();
    g_nMotionBlurDivs = c.divs;
    g_fMotionBlurAlpha0 = c.alpha0;
    g_fMotionBlurAlphaScale = c.scale;
    m_Record.Render();
    const std::vector<const glModelPacket*> copies = Copies();
    ASSERT_EQ(copies.size(), c.alphas.size());
    for (std::size_t i = 0; i < copies.size(); ++i) EXPECT_EQ(BlurAlpha(copies[i]), c.alphas[i]);
    if (c.divs == 1) {
      EXPECT_FLOAT_EQ(MatrixOf(copies[0]->state.matrix).m12, 0.0f);
    }
    if (c.alpha0 == 1.0f) {
      EXPECT_EQ(glGetRasterState(copies[0]->state.raster, GLS_AlphaBlend), 0u) << "opaque copies keep their state";
    }
  }
}

TEST_F(DrawableBallTest, AnInvisibleRecordHidesTheBallAndDrawsNothing) {
  // A second flag is set beside the visible one to show that Render clears that one bit and leaves
  // the other.
  m_Object->m_uObjectFlags = DRAWABLE_FLAG_VISIBLE | DRAWABLE_FLAG_NO_CULL;
  m_Record.mVisible = false;
  m_Record.Render();
  EXPECT_EQ(m_Object->m_uObjectFlags, DRAWABLE_FLAG_NO_CULL);
  EXPECT_EQ(DrawnAnywhere(), 0u);
}

#if TZ_RELEASE
TEST_F(DrawableBallTest, TheReleaseBallIsLitThenTrailedThenLitWhiteTwoLayersUp) {
  // The ball starts with lighting switched off, so the lit first pass shows that Render overrides
  // the flag, and the check after it that the old value comes back.
  m_Object->m_uObjectCreationFlags = eOC_NO_LIGHT;
  m_Record.Render();
  EXPECT_EQ(m_Object->m_uObjectCreationFlags, eOC_NO_LIGHT);
  std::vector<const glModelPacket*> lit, white;
  for (int v = 0; v < GLV_Num; ++v) {
    for (const glModelPacket* p : DrawnIn(static_cast<eGLView>(v))) {
      if (BlurAlpha(p) >= 0) continue;
      if (p->state.texture[GLTT_Diffuse] == WhiteTexture) white.push_back(p);
      else if (p->state.program == LitProgram) lit.push_back(p);
    }
  }
  EXPECT_EQ(lit.size(), 1u) << "the first pass is lit";
  ASSERT_EQ(white.size(), 1u);
  EXPECT_EQ(glGetRasterState(white[0]->state.raster, GLS_AlphaBlend), static_cast<u32>(GLB_Luminance));
  EXPECT_EQ(white[0]->state.program, LitProgram);
  eGLView view = GLV_Unshadowed;
  u32 layer = 3;
  HandModel other({BallSquare()});
  DrawableBall::BallLightingCB(other.Get(), view, layer);
  EXPECT_EQ(layer, 5u);
}
#endif

TEST_F(DrawableBallTest, TheReplayRecordIsTwentyFiveBytesOfCodes) {
  // The -200 here and the -300 below are out of range on purpose: they must come back as -127, not
  // wrapped round.
  m_Record.mPosition = tzVector3{1.5f, -200.0f, 0.25f};
  m_Record.mVelocity = tzVector3{-300.0f, 4.0f, 0.0f};
  m_Record.mOwnerIndex = 3;
  m_Record.mPrevOwnerIndex = -1;
  m_Record.mPassTargetIndex = 9;
  m_Record.mLastTouchIndex = 7;
  u8 bytes[64] = {};
  SaveFrame save(1, bytes, sizeof bytes);
  Replayable<0>(save, m_Record);
  EXPECT_EQ(save.mStream.mStorage, bytes + 25);
  DrawableBall back;
  LoadFrame load(1, bytes, sizeof bytes, REPLAY_NON_BLENDABLES, 0.0f);
  Replayable<0>(load, back);
  // The values are stored as codes, so they may come back slightly rounded; each tolerance allows
  // for the precision of its own field.
  EXPECT_NEAR(back.mPosition.x, 1.5f, 1.0f / 128.0f);
  EXPECT_NEAR(back.mPosition.y, -127.0f, 1e-3f) << "clamped to the range";
  EXPECT_NEAR(back.mOrientation.z, 0.70710678f, 1.0f / 8192.0f);
  EXPECT_NEAR(back.mVelocity.x, -127.0f, 1e-3f);
  EXPECT_NEAR(back.mVelocity.y, 4.0f, 1.0f / 32.0f);
  EXPECT_TRUE(back.mVisible);
  EXPECT_EQ(back.mOwnerIndex, 3);
  EXPECT_EQ(back.mPrevOwnerIndex, -1);
  EXPECT_EQ(back.mPassTargetIndex, 9);
  EXPECT_EQ(back.mLastTouchIndex, 7);
  // Frames of other intervals hold no ball.
  SaveFrame other(2, bytes, sizeof bytes);
  Replayable<0>(other, m_Record);
  EXPECT_EQ(other.mStream.mStorage, bytes);
}

TEST_F(DrawableBallTest, IndexToPlayerNamesTheSnapshotsCharacters) {
  RenderSnapshot snapshot;
  m_Record.mRenderSnapshot = &snapshot;
  EXPECT_EQ(m_Record.IndexToPlayer(-1), nullptr);
  EXPECT_EQ(m_Record.IndexToPlayer(4), &snapshot.mCharacters[4]);
  // The last index in use is 9. An index outside on either side gives null, so the -1 of a ball
  // without an owner can be looked up too.
  EXPECT_EQ(m_Record.IndexToPlayer(10), nullptr);
}

#if !TZ_RELEASE
TEST_F(DrawableBallTest, TheReplayPathIsDrawnOnlyStrictlyBetweenSnapshotsAndTheLabelsAlways) {
  RenderSnapshot snapshot;
  m_Record.mRenderSnapshot = &snapshot;
  m_Record.mOwnerIndex = 1;
  // An index of -1 names nobody, so it adds no label and two of the three are left.
  m_Record.mPrevOwnerIndex = -1;
  m_Record.mPassTargetIndex = 2;
  DrawableBall a, b;
  DebugDrawRecording draw;
  // In front of the test's view (identity matrices), so that every end and
  // label projects onto the screen.
  a.mPosition = tzVector3{0, 0, -10};
  // The ends are 5 apart, as 3, 4 and 5 make a right triangle; that is the number the speed text
  // must show.
  b.mPosition = tzVector3{3, 4, -10};
  for (DrawableCharacter& character : snapshot.mCharacters) character.mPosition = tzVector3{1, 1, -10};
  struct Case {
    bool on;
    f32 w;
    int lines;   // path and velocity
    int texts;   // two ends and two labels
  };
  // At a w of exactly 0 or 1 the path and the texts at its two ends drop out, leaving the velocity
  // line and the two labels.
  const Case cases[] = {{false, 0.5f, 0, 0}, {true, 0.5f, 2, 4}, {true, 0.0f, 1, 2}, {true, 1.0f, 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    draw.Clear();
    g_bDrawBallReplayDebugInfo = c.on;
    m_Record.RenderDebugInfo(a, b, c.w);
    EXPECT_EQ(draw.NumLines(), c.lines);
    EXPECT_EQ(draw.NumTexts(), c.texts);
    if (c.texts == 4) {
      EXPECT_NE(std::strstr(draw.Prints()[1].text.c_str(), "speed  5.000"), nullptr);
    }
  }
  g_bDrawBallReplayDebugInfo = false;
}
#endif

}  // namespace
