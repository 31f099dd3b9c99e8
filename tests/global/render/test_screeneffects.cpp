// The match's screen effects: the super-shot meter (angles, turning on, the
// shake, its placement on the screen and its pieces), the world darkening,
// the player indicators (edge and head markers, their fades, the switch's
// grow and glow, the carrier's pulse), depth of field and the motion trails
// (point spacing, the ring, motion along the view, dying and releasing, the
// ribbon's ends).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/global/src/gl/glconstant.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "global/src/ai/aipad.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/game.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/gamerender/depthoffield.h"
#include "global/src/gamerender/indicators.h"
#include "global/src/gamerender/motionblur.h"
#include "global/src/gamerender/shoottoscoremeter.h"
#include "global/src/render/presentation.h"
#include "tests/global/render/render_fixture.h"
#if !TZ_RELEASE
#include "engine/global/src/debug/tweak.h"
// Drives the effects through their public entry points or by setting their fields, then reads back
// the packets they submitted to a view and checks vertices, colours, textures and render state.
// EffectsTest supplies an identity camera, a game with tuning values and the placeholder textures;
// IndicatorTest adds one human and one computer fielder on top. Most effects live in singletons or
// globals that outlast a test, so the fixtures put known values back around each one. Within a
// test the view is emptied before a second draw is counted, because packets otherwise add up.
// Expected values are worked out by hand for a 640 by 480 screen.
extern const Tweakable sts_meter_tweaks[16];
#endif

namespace {

using namespace rendertest;
using gldrawntest::Colour;
using gldrawntest::Position;

// Registers a small texture under the name, once.
void AddEffectTexture(const char* name) {
  const u32 handle = glGetTexture(name);
  // SetUp calls this before every test while registered textures stay in the table, so a name that
  // is already present is left alone instead of being created a second time.
  if (glx_GetTex(handle, false, false) != nullptr) return;
  PlatTexture* texture = glx_CreatePlatTexture();
  texture->Create(8, 8, ZKTex_RGBA8, 1, /*keepLinear=*/true, /*mainHeap=*/false);
  // 8 x 8 texels of four bytes make 256 bytes, all 0xFF, which is opaque white. The linear pixels
  // are filled before Swizzle and Prepare, which work from them.
  for (u32 i = 0; i < 64 * 4; ++i) texture->m_pLinear[i] = 0xFF;
  texture->Swizzle(true);
  texture->Prepare();
  ASSERT_TRUE(glx_AddTex(handle, texture));
}

// The corners' bounds of a screen packet.
struct EffectBox {
  f32 x0, y0, x1, y1;
  // Width only. It stands for the size of square pieces such as the markers; where the height
  // matters, a test takes y1 - y0 itself.
  f32 Side() const { return x1 - x0; }
  f32 CentreX() const { return 0.5f * (x0 + x1); }
  f32 CentreY() const { return 0.5f * (y0 + y1); }
};
EffectBox EffectBounds(const glModelPacket* p) {
  // The bounds start inverted so the first vertex replaces all four. A packet without vertices
  // would keep them inverted and report a side of -2e9, which no size check here accepts.
  EffectBox b{1e9f, 1e9f, -1e9f, -1e9f};
  for (int v = 0; v < p->numVertices; ++v) {
    const tzVector3 at = Position(p, v);
    b.x0 = std::min(b.x0, at.x);
    b.y0 = std::min(b.y0, at.y);
    b.x1 = std::max(b.x1, at.x);
    b.y1 = std::max(b.y1, at.y);
  }
  return b;
}

// The camera for projections: identity view and projection, so a point
// (x, y, -1) lands at (x, -y, -1), on the screen for |x|, |y| <= 1.
class EffectsTest : public RenderTest {
protected:
  void SetUp() override {
    RenderTest::SetUp();
    // The texture table is started once per process, not once per test, so the flag has to outlive
    // the fixture object. It must be up before AddEffectTexture looks a name up.
    static bool s_bStarted = false;
    if (!s_bStarted) glxInitTex();
    s_bStarted = true;
    for (const char* name : {"fe/controller_1_indicator", "fe/controller_2_indicator", "fe/controller_1_indicator_e",
                             "fe/controller_2_indicator_e", "global/white", "fe/shoot_to_score_track_black"})
      AddEffectTexture(name);
    tzMatrix4 identity;
    identity.SetIdentity();
    // One identity matrix serves as both projection and view of the unshadowed view, which is what
    // lets the tests write world positions directly as fractions of the half screen.
    const u32 handle = glAllocMatrix();
    glSetMatrix(handle, identity);
    glViewSetProjectionMatrix(GLV_Unshadowed, handle);
    glViewSetViewMatrix(GLV_Unshadowed, handle);
    // The camera's view matrix is a static shared by other tests, so it is saved before being
    // overwritten and TearDown puts it back.
    m_SavedView = cCameraManager::m_matView;
    cCameraManager::m_matView.SetIdentity();   // looking down -z
    g_pGame = &m_Game;
  }
  // Undoes what a test left in process-wide state: the game pointer, which would otherwise dangle
  // once m_Game is destroyed with the fixture, the camera, the meter and darkening singletons, the
  // blend switch and the live trails. The base fixture is torn down last, mirroring SetUp.
  void TearDown() override {
    g_pGame = nullptr;
    cCameraManager::m_matView = m_SavedView;
    ShootToScoreMeter::instance = ShootToScoreMeter();
    *WorldDarkening::Instance() = WorldDarkening();
    useSubtractiveDarkening = false;
    BlurManager::Shutdown();
    RenderTest::TearDown();
  }

  cGame m_Game;
  tzMatrix4 m_SavedView{};
};

// ---- the meter ------------------------------------------------------------------------------

TEST_F(EffectsTest, MeterPositionsBecomeAnglesAndTurningOnResetsFromTheTuningTable) {
  // The mapping is linear, 180 degrees for the whole meter, so a position of 0.75 is 135 degrees.
  // The expected angles in the rest of this test follow from it.
  EXPECT_FLOAT_EQ(ShootToScoreMeter::Angle(0.0f), 0.0f);
  EXPECT_FLOAT_EQ(ShootToScoreMeter::Angle(0.5f), 90.0f);
  EXPECT_FLOAT_EQ(ShootToScoreMeter::Angle(1.0f), 180.0f);

  GameTweaks& tweaks = *m_Game.m_pGameTweaks;
  // These three give the angles expected after turning on: 0.75 x 180 = 135 for the green bar, 2 x
  // 0.05 x 180 = 18 for the green width and 2 x 0.125 x 180 = 45 for the yellow width.
  tweaks.fShootToScorePerfectFirstButtonTime = 0.75f;
  tweaks.fShootToScorePerfectDistanceTimeMin = 0.05f;
  tweaks.fShootToScoreYellowDistance = 0.125f;
  ShootToScoreMeter& meter = ShootToScoreMeter::instance;
  // Two calls are needed to make both the current and the previous angle non-zero, since each call
  // moves the current angle into the previous one. Without that, the zero checks after TurnOnMeter
  // would prove nothing.
  meter.SetWhiteBarPosition(0.3f);
  meter.SetWhiteBarPosition(0.4f);
  meter.SetSavedWhiteBarPosition(0.2f);
  meter.mbShowSavedWhiteBar = true;
  meter.RumbleMeter(1);
  meter.TurnOnMeter(ShootToScoreMeter::REGULAR_SHOOT_TO_SCORE_PHASE1);
  EXPECT_TRUE(meter.m_bMeterVisible);
  EXPECT_EQ(meter.m_MeterType, ShootToScoreMeter::REGULAR_SHOOT_TO_SCORE_PHASE1);
  EXPECT_EQ(meter.m_fWhiteBarAngle, 0.0f);
  EXPECT_EQ(meter.m_fWhiteBarPreviousAngle, 0.0f);
  EXPECT_EQ(meter.m_fSavedWhiteBarAngle, 0.0f);
  EXPECT_FALSE(meter.mbShowSavedWhiteBar);
  EXPECT_EQ(meter.mfRumbleTime, 0.0f);
  EXPECT_EQ(meter.mfRumbleAmount, 0.0f);
  EXPECT_FLOAT_EQ(meter.m_fGreenBarAngle, 135.0f);
  EXPECT_FLOAT_EQ(meter.m_fSavedGreenBarAngle, 135.0f);
  EXPECT_FLOAT_EQ(meter.m_fGreenRegionWidth, 18.0f);
  EXPECT_FLOAT_EQ(meter.m_fSavedGreenRegionWidth, 18.0f);
  EXPECT_FLOAT_EQ(meter.m_fYellowRegionWidth, 45.0f);
  EXPECT_FLOAT_EQ(meter.m_fGreenAndYellonRegionIntensity, 0.7f);

  meter.SetWhiteBarPosition(0.25f);
  meter.SetWhiteBarPosition(0.5f);
  // The previous angle is the one set by the call before: 0.25 x 180 = 45, then 0.5 x 180 = 90.
  EXPECT_FLOAT_EQ(meter.m_fWhiteBarPreviousAngle, 45.0f);
  EXPECT_FLOAT_EQ(meter.m_fWhiteBarAngle, 90.0f);
}

TEST_F(EffectsTest, ASecondRumbleAddsAmplitudeButNoTimeAndTheMeterStaysWhereTheLastShakeLeftIt) {
  ShootToScoreMeter& meter = ShootToScoreMeter::instance;
  // The shake is measured from the original position, so both positions start equal and off the
  // origin; a shake applied around zero would then show up.
  meter.m_v3OriginalMeterPosition = meter.m_v3MeterPosition = tzVector3{{{1.0f, 2.0f, 3.0f}}};
  meter.TurnOnMeter(ShootToScoreMeter::REGULAR_SHOOT_TO_SCORE_PHASE1);
  meter.RumbleMeter(1);
  EXPECT_FLOAT_EQ(meter.mfRumbleTime, 0.1f);
  // The amounts in this test fit 0.006 + 0.002 x n for a fresh shake and 0.002 x n for one added
  // to a running shake: 0.008 for 1, then 0.004 more for 2, and 0.014 for the fresh 4 at the end.
  EXPECT_FLOAT_EQ(meter.mfRumbleAmount, 0.008f);
  meter.RumbleMeter(2);
  EXPECT_FLOAT_EQ(meter.mfRumbleTime, 0.1f) << "no time while shaking";
  EXPECT_FLOAT_EQ(meter.mfRumbleAmount, 0.012f);

  // Half of the 0.1 seconds is left, so each axis is off by 0.012 x 0.5 = 0.006. Only the size is
  // compared, because the sign comes from the random generator.
  meter.UpdateAndRender(0.05f);
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(std::fabs(meter.m_v3MeterPosition.e[k] - meter.m_v3OriginalMeterPosition.e[k]), 0.006f, 1e-6f) << k;
  meter.UpdateAndRender(0.03f);
  const tzVector3 last = meter.m_v3MeterPosition;
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(std::fabs(last.e[k] - meter.m_v3OriginalMeterPosition.e[k]), 0.012f * 0.2f, 1e-6f) << k;
  // The generator's seed changes with each draw, so an unchanged seed after the next update shows
  // that no random number was taken.
  const u32 seed = tzDefaultSeed;
  // Only 0.02 seconds are left, so this step of 0.03 passes the end. The time is held at exactly 0
  // and the position keeps the offset of the update before, bit for bit, rather than returning to
  // rest.
  meter.UpdateAndRender(0.03f);
  EXPECT_EQ(meter.mfRumbleTime, 0.0f);
  EXPECT_EQ(std::memcmp(last.e, meter.m_v3MeterPosition.e, sizeof last.e), 0) << "left where it was";
  EXPECT_EQ(tzDefaultSeed, seed) << "no draw once the shake is over";
  // A rumble after the shake starts a new one.
  meter.RumbleMeter(4);
  EXPECT_FLOAT_EQ(meter.mfRumbleTime, 0.1f);
  EXPECT_FLOAT_EQ(meter.mfRumbleAmount, 0.014f);
}

TEST_F(EffectsTest, TheScreenMeterStaysInsideTheScreen) {
  struct Case {
    const char* name;
    tzVector3 rest;   // projects to (x, -y)
    f32 x, y;
  };
  // A projected x maps to 320 + 320x and the height is raised by 20 pixels, so the centre lands at
  // (320, 220). Results are held to 96..544 across and 88..392 down: x = 5 would give 1920 and
  // stops at 544. The point at the camera itself is expected at the upper left limits.
  const Case cases[] = {
      {"centre, raised by the offset", {0.0f, 0.0f, -1.0f}, 320.0f, 220.0f},
      {"far right", {5.0f, 0.0f, -1.0f}, 544.0f, 220.0f},
      {"far left", {-5.0f, 0.0f, -1.0f}, 96.0f, 220.0f},
      {"far up (screen top)", {0.0f, 5.0f, -1.0f}, 320.0f, 88.0f},
      {"far down", {0.0f, -5.0f, -1.0f}, 320.0f, 392.0f},
      {"a corner", {3.0f, -3.0f, -1.0f}, 544.0f, 392.0f},
      {"the camera's own point", {0.0f, 0.0f, 0.0f}, 96.0f, 88.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const tzVector2 at = ShootToScoreMeter::OrthographicCentre(c.rest);
    EXPECT_FLOAT_EQ(at.x, c.x);
    EXPECT_FLOAT_EQ(at.y, c.y);
  }
}

TEST_F(EffectsTest, TheMeterDrawsTrackRegionsBarsAndAFadingTrailOnTheScreen) {
  ShootToScoreMeter& meter = ShootToScoreMeter::instance;
  meter.m_v3OriginalMeterPosition = meter.m_v3MeterPosition = tzVector3{{{0.0f, 0.0f, -1.0f}}};
  meter.TurnOnMeter(ShootToScoreMeter::REGULAR_SHOOT_TO_SCORE_PHASE1);
  // Set after TurnOnMeter, which would overwrite them from the tuning table. The regions are
  // centred on the top of the angle range, at 90 degrees.
  meter.m_fGreenBarAngle = 90.0f;
  meter.m_fGreenRegionWidth = 20.0f;
  meter.m_fYellowRegionWidth = 40.0f;
  // Previous 45 and current 90 degrees give the trail a known stretch of 45 degrees to run back
  // over.
  meter.SetWhiteBarPosition(0.25f);
  meter.SetWhiteBarPosition(0.5f);
  meter.UpdateAndRender(0.02f);
  // The order of submission is relied on from here: index 0 is the track, 1 to 32 the arcs, 33 the
  // bar and 34 to 53 the trail bars.
  const auto drawn = DrawnIn(GLV_UnsortedOrtho);
  // The track, four arcs of 8 segments, the bar, 20 trail bars.
  ASSERT_EQ(drawn.size(), 1u + 32u + 1u + 20u);
  const glModelPacket* track = drawn[0];
  EXPECT_EQ(track->state.texture[GLTT_Diffuse], glGetTexture("fe/shoot_to_score_track_black"));
  EXPECT_EQ(glGetRasterState(track->state.raster, GLS_AlphaBlend), static_cast<u32>(GLB_Standard));
  EXPECT_EQ(glGetRasterState(track->state.raster, GLS_DepthTest), 0u);
  EXPECT_EQ(glGetRasterState(track->state.raster, GLS_DepthWrite), 0u);
  const tzMatrix4 frame = MatrixOf(track->state.matrix);
  // The screen centre sits in the packet's matrix while its vertices are relative to it. That is
  // why the track's own bounds are centred on 0 and the ring radii below are measured from the
  // origin.
  EXPECT_FLOAT_EQ(frame.m41, 320.0f);
  EXPECT_FLOAT_EQ(frame.m42, 220.0f);
  EXPECT_FLOAT_EQ(frame.m43, -0.1f);
  const EffectBox side = EffectBounds(track);
  // 0.2 x 640 = 128 pixels.
  EXPECT_FLOAT_EQ(side.Side(), 128.0f);
  EXPECT_FLOAT_EQ(side.CentreX(), 0.0f);
  // Phase 1 mirrors the track's picture left to right.
  s16 uv[2];
  int mirrored = 0;
  for (int v = 0; v < 4; ++v) {
    gldrawntest::Texcoord(track, v, uv);
    const tzVector3 at = Position(track, v);
    // Counts a corner when being on the left and having the u value 1024 are both true or both
    // false. All four corners must agree, so an unmirrored picture would count 0.
    if ((at.x < 0.0f) == (uv[0] == 1024)) ++mirrored;
  }
  EXPECT_EQ(mirrored, 4);

  // The left yellow margin (arcs 8 to 15) runs from opaque black to yellow at
  // the regions' opacity (int(255 x 0.7) = 178).
  const glModelPacket* marginStart = drawn[1 + 8];
  const glModelPacket* marginEnd = drawn[1 + 15];
  // The colours are collected over all four corners because the test does not depend on which
  // corner of an arc comes first.
  bool black = false, yellow = false;
  for (int v = 0; v < 4; ++v) {
    black |= gldrawntest::SameColour(Colour(marginStart, v), gldrawntest::Rgba(0, 0, 0, 255));
    yellow |= gldrawntest::SameColour(Colour(marginEnd, v), gldrawntest::Rgba(245, 245, 15, 178));
  }
  EXPECT_TRUE(black);
  EXPECT_TRUE(yellow);
  // Every arc corner lies on the track's ring: R = 0.2 x 640 x 0.395 +- 0.034 x 640 / 2.
  for (int a = 1; a <= 32; ++a) {
    // The two radii allowed are 39.68 and 61.44. Testing each corner against the edges, not just a
    // range between them, also catches an arc of the wrong thickness.
    for (int v = 0; v < 4; ++v) {
      const tzVector3 at = Position(drawn[a], v);
      const f32 r = std::sqrt(at.x * at.x + at.y * at.y);
      EXPECT_TRUE(std::fabs(r - (50.56f - 10.88f)) < 0.01f || std::fabs(r - (50.56f + 10.88f)) < 0.01f) << r;
      EXPECT_FLOAT_EQ(at.z, -100.0f);
    }
  }

  // The bar at 90 degrees; the first trail bar on it at alpha 89, the last at 4.
  const EffectBox bar = EffectBounds(drawn[33]);
  // At 90 degrees the bar lies straight along y from the centre, so its x centre is 0, its y
  // centre is the ring radius and its height is the full ring thickness, 21.76 pixels.
  EXPECT_NEAR(bar.CentreX(), 0.0f, 0.01f);
  EXPECT_NEAR(bar.CentreY(), 50.56f, 0.01f);
  EXPECT_NEAR(bar.y1 - bar.y0, 0.034f * 640.0f, 0.01f) << "radial";
  const EffectBox first = EffectBounds(drawn[34]);
  EXPECT_FLOAT_EQ(first.CentreX(), bar.CentreX());
  EXPECT_FLOAT_EQ(first.CentreY(), bar.CentreY());
  // The two ends fit a linear fade over 20 bars: 89 / 20 is a little over 4, the alpha of the last
  // one.
  EXPECT_EQ(Colour(drawn[34], 0).c[3], 89);
  EXPECT_EQ(Colour(drawn[53], 0).c[3], 4);
  // The trail runs back towards the previous bar (45 degrees) a quarter of
  // the way per bar.
  const EffectBox second = EffectBounds(drawn[35]);
  const f32 angle = std::atan2(second.CentreY(), second.CentreX()) * 180.0f / 3.14159265f;
  EXPECT_NEAR(angle, 90.0f - 0.25f * 45.0f, 0.05f);

  // The saved bar joins after the first press; the meter hides when told.
  glplatFrameAllocNextFrame();
  // Empties the views so the next count holds only the new draw. The packets in drawn belong to
  // the frame before and are not read after this point.
  gl_ViewReset();
  meter.SetSavedWhiteBarPosition(0.5f);
  meter.mbShowSavedWhiteBar = true;
  meter.UpdateAndRender(0.02f);
  // The 54 packets of the first draw plus one for the saved bar.
  EXPECT_EQ(DrawnIn(GLV_UnsortedOrtho).size(), 55u);
  gl_ViewReset();
  meter.m_bMeterVisible = false;
  meter.UpdateAndRender(0.02f);
  EXPECT_EQ(DrawnAnywhere(), 0u);
}

#if !TZ_RELEASE
TEST_F(EffectsTest, TheCaptainMeterIsReachedOnlyThroughTheMeterTypeCommand) {
  ShootToScoreMeter& meter = ShootToScoreMeter::instance;
  // Phase 2 is type 1, so a single step of the command brings the meter to type 2, the first type
  // that draws something other than the track.
  meter.TurnOnMeter(ShootToScoreMeter::REGULAR_SHOOT_TO_SCORE_PHASE2);
  const Tweakable* command = nullptr;
  // The row is found by name so the test does not depend on the table's order. A missing row
  // leaves the pointer null, which the assertion stops on before it is used.
  for (const Tweakable& row : sts_meter_tweaks)
    if (std::strcmp(row.name, "g_ChangeMeterType") == 0) command = &row;
  ASSERT_NE(command, nullptr);
  command->GetCFunc()->function();
  EXPECT_EQ(meter.m_MeterType, 2);
  meter.UpdateAndRender(0.02f);
  EXPECT_EQ(DrawnIn(GLV_UnsortedOrtho).size(), 0u);
  // Twelve shadow copies, the meter and its bar.
  EXPECT_EQ(DrawnIn(GLV_FrontEnd).size(), 14u);
  command->GetCFunc()->function();
  command->GetCFunc()->function();
  EXPECT_EQ(meter.m_MeterType, 0) << "3, then back to 0";
}
#endif

// ---- the darkening -----------------------------------------------------------------------------

TEST_F(EffectsTest, TheDarkeningReachesItsTargetAndStays) {
  WorldDarkening& dark = *WorldDarkening::Instance();
  dark.Fade(1.0f, 0.5f);
  // 25 updates of 0.02 seconds at a rate of 1 per second add up to exactly the target of 0.5.
  for (int i = 0; i < 25; ++i) WorldDarkening::UpdateAndRender(0.02f);
  EXPECT_TRUE(dark.mActive);
  EXPECT_FLOAT_EQ(dark.mPos, 0.5f);
  // The loop submitted sheets of its own, so they are dropped before the one update whose packet
  // is inspected.
  gl_ViewReset();
  WorldDarkening::UpdateAndRender(0.02f);
  EXPECT_FLOAT_EQ(dark.mPos, 0.5f) << "held at the target";
  const auto drawn = DrawnIn(GLV_BigBlackPolygon);
  ASSERT_EQ(drawn.size(), 1u);
  // The strength goes into the alpha over black: int(0.5 x 255) = 127. In the subtractive mode
  // below, the same 127 moves into the colour and the alpha stays full.
  EXPECT_TRUE(gldrawntest::SameColour(Colour(drawn[0], 0), gldrawntest::Rgba(0, 0, 0, 127)));
  EXPECT_EQ(glGetRasterState(drawn[0]->state.raster, GLS_AlphaBlend), static_cast<u32>(GLB_Standard));
  EXPECT_EQ(glGetRasterState(drawn[0]->state.raster, GLS_DepthTest), 0u);
  const EffectBox sheet = EffectBounds(drawn[0]);
  EXPECT_FLOAT_EQ(sheet.x0, 0.0f);
  EXPECT_FLOAT_EQ(sheet.x1, 640.0f);
  EXPECT_FLOAT_EQ(sheet.y1, 480.0f);

  // Subtractive: the grey of the strength, opaque.
  gl_ViewReset();
  useSubtractiveDarkening = true;
  WorldDarkening::UpdateAndRender(0.02f);
  const auto subtractive = DrawnIn(GLV_BigBlackPolygon);
  ASSERT_EQ(subtractive.size(), 1u);
  EXPECT_TRUE(gldrawntest::SameColour(Colour(subtractive[0], 0), gldrawntest::Rgba(127, 127, 127, 255)));
  EXPECT_EQ(glGetRasterState(subtractive[0]->state.raster, GLS_AlphaBlend), static_cast<u32>(GLB_Subtractive));
}

TEST_F(EffectsTest, TheEndOfTheShotClearsTheDarkeningInOneUpdate) {
  WorldDarkening& dark = *WorldDarkening::Instance();
  struct Case {
    const char* name;
    f32 rate;
    int updates;   // to reach 0 from 0.79
  };
  // A positive rate overshoots the target and is held there; a negative one
  // stops at the target on the update that passes it.
  const Case cases[] = {{"Fade(100, 0)", 100.0f, 1}, {"a slow lightening", -2.5f, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The darkness is set directly, so each case starts from the same strength without fading up
    // first.
    dark.mPos = 0.79f;
    dark.mActive = true;
    dark.Fade(c.rate, 0.0f);
    for (int i = 0; i < c.updates - 1; ++i) WorldDarkening::UpdateAndRender(0.02f);
    if (c.updates > 1) {
      EXPECT_TRUE(dark.mActive) << "still dark before the last step";
    }
    // Earlier updates of the slow case drew a sheet each. Emptying the view here lets the last
    // check show that the update reaching 0 draws nothing itself.
    gl_ViewReset();
    WorldDarkening::UpdateAndRender(0.02f);
    EXPECT_EQ(dark.mPos, 0.0f);
    EXPECT_FALSE(dark.mActive);
    EXPECT_EQ(DrawnIn(GLV_BigBlackPolygon).size(), 0u);
  }
}

// ---- indicators ----------------------------------------------------------------------------------

class IndicatorPad : public cGlobalPad {
public:
  bool IsConnected() override { return true; }
  bool IsPressed(int, bool) override { return false; }
  float GetPressure(int, bool) override { return 0.0f; }
  bool PlatJustPressed(int, bool) override { return false; }
  bool PlatJustReleased(int, bool) override { return false; }
};

// Places one controlled and one uncontrolled fielder in the global character table and clears the
// fade and glow state kept between frames. The character's slot is also its index in
// indicatorInfo, which is why the tests look at entry 2.
class IndicatorTest : public EffectsTest {
protected:
  void SetUp() override {
    EffectsTest::SetUp();
    // The whole table is set aside and cleared, so the two fielders placed below are the only
    // characters the indicators can find.
    std::memcpy(m_SavedCharacters, g_pCharacters, sizeof m_SavedCharacters);
    std::memset(g_pCharacters, 0, sizeof m_SavedCharacters);
    // Pad numbers start at 0 while the texture names start at 1, so pad 1 is expected to use the
    // controller_2 pictures.
    m_Pad.m_nPadNum = 1;
    m_Controller.m_pGlobalPad = &m_Pad;
    m_Human.m_pController = &m_Controller;
    // Well past the half second during which a fresh switch enlarges the marker, so tests see the
    // resting size and no glow unless they set this time themselves.
    m_Human.m_UserControlledTime = 10.0f;
    m_Human.m_v3Position = tzVector3{{{0.0f, 0.0f, -1.0f}}};
    m_Computer.m_v3Position = tzVector3{{{0.5f, 0.25f, -1.0f}}};
    g_pCharacters[2] = &m_Human;
    g_pCharacters[5] = &m_Computer;
    m_Game.m_eGameState = GS_GAMEPLAY;
    // With no height above the head in the world, the only offset left is 20 pixels, and a player
    // at the centre has the marker at 240 - 20 = 220.
    m_Game.m_pGameTweaks->fIndicatorDistAboveHead = 0.0f;
    m_Game.m_pGameTweaks->fIndicatorDistInPixels = 20.0f;
    std::fill(std::begin(indicatorInfo), std::end(indicatorInfo), 0.0f);
    s_nLastBallCarrier = -1;
    s_fGlowIntensityScale = 0.0f;
    s_bGlowIsRising = false;
  }
  void TearDown() override {
    // The links are cut before the objects go. A ball local to a test body is already destroyed
    // when this runs, so the pointer is only overwritten, not followed.
    m_Human.m_pController = nullptr;
    m_Human.m_pBall = nullptr;
    std::memcpy(g_pCharacters, m_SavedCharacters, sizeof m_SavedCharacters);
    std::fill(std::begin(indicatorInfo), std::end(indicatorInfo), 0.0f);
    s_nLastBallCarrier = -1;
    s_fGlowIntensityScale = 0.0f;
    s_bGlowIsRising = false;
    EffectsTest::TearDown();
  }
  // One frame's markers, in drawing order.
  std::vector<const glModelPacket*> Frame(f32 dt) {
    glplatFrameAllocNextFrame();
    gl_ViewReset();
    UpdateAndRenderIndicators(dt);
    return DrawnIn(GLV_FrontEnd);
  }

  cCharacter* m_SavedCharacters[GAME_NUM_CHARACTERS] = {};
  IndicatorPad m_Pad;
  cAIPad m_Controller;
  cFielder m_Human;
  cFielder m_Computer;
};

TEST_F(IndicatorTest, AHumanFarOffToTheSideGetsAnEdgeMarkerThatFadesInAndTheHeadMarkerFadesOut) {
  // Five half-screens to the right, far enough for the edge marker to be at its smallest, 32
  // pixels, with its centre held 32 pixels inside the edge at 608.
  m_Human.m_v3Position = tzVector3{{{5.0f, 0.0f, -1.0f}}};
  auto drawn = Frame(0.25f);
  ASSERT_EQ(drawn.size(), 2u) << "the edge marker, then the head marker";
  const EffectBox edge = EffectBounds(drawn[0]);
  EXPECT_FLOAT_EQ(edge.CentreX(), 608.0f);
  EXPECT_FLOAT_EQ(edge.CentreY(), 240.0f);
  EXPECT_FLOAT_EQ(edge.Side(), 32.0f);
  EXPECT_EQ(drawn[0]->state.texture[GLTT_Diffuse], glGetTexture("fe/controller_2_indicator"));
  EXPECT_FLOAT_EQ(Position(drawn[0], 0).z, -0.5f);
  EXPECT_EQ(glGetRasterState(drawn[0]->state.raster, GLS_AlphaTest), static_cast<u32>(GLA_Greater));
  // The fade runs at 1.2 per second: 0.25 seconds give 0.3 and int(0.3 x 255) = 76. The head
  // marker takes the remainder, int(0.7 x 255) = 178, so the two cross-fade.
  EXPECT_EQ(Colour(drawn[0], 0).c[3], 76) << "0.3 after a quarter second";
  EXPECT_EQ(Colour(drawn[1], 0).c[3], 178) << "the head marker at 1 - 0.3";
  Frame(0.25f);
  drawn = Frame(0.25f);
  // Three quarter seconds reach 0.9, the limit, and int(0.9 x 255) = 229. The fourth frame would
  // give 1.2 without the limit.
  EXPECT_FLOAT_EQ(indicatorInfo[2], 0.9f);
  EXPECT_EQ(Colour(drawn[0], 0).c[3], 229);
  Frame(0.25f);
  EXPECT_FLOAT_EQ(indicatorInfo[2], 0.9f) << "held at its most";

  // Back on the screen the edge marker goes and the head marker returns.
  m_Human.m_v3Position = tzVector3{{{0.0f, 0.0f, -1.0f}}};
  drawn = Frame(0.5f);
  ASSERT_EQ(drawn.size(), 1u);
  // Fading out uses the same rate: 0.9 - 0.5 x 1.2 = 0.3. The next half second would go to -0.3
  // and is held at exactly 0.
  EXPECT_NEAR(indicatorInfo[2], 0.3f, 1e-6f);
  EXPECT_EQ(Colour(drawn[0], 0).c[3], 178);
  Frame(0.5f);
  EXPECT_EQ(indicatorInfo[2], 0.0f);

  // The computer's player is projected too, without a marker.
  EXPECT_FLOAT_EQ(m_Computer.m_v3ScreenPosition.x, 0.5f);
  EXPECT_FLOAT_EQ(m_Computer.m_v3ScreenPosition.y, -0.25f);
}

TEST_F(IndicatorTest, EdgeMarkersScaleWithTheDistanceAndFadeOutWhenPlayStops) {
  struct Case {
    const char* name;
    tzVector3 at;
    f32 x, y, side;
  };
  // The centre is held within 288 pixels of 320 and 208 of 240. With d the larger of |x| and |y|,
  // the sides fit 64 x (1 - 0.25 x (d - 1)), not below half: d = 1.2 gives 60.8, d = 2 gives 48
  // and d = 9 stops at 32.
  const Case cases[] = {
      {"just off the right edge", {1.2f, 0.0f, -1.0f}, 320.0f + 288.0f, 240.0f, 64.0f * 0.95f},
      {"below, at twice the extent", {0.5f, -2.0f, -1.0f}, 320.0f + 160.0f, 240.0f + 208.0f, 48.0f},
      {"far above the left corner", {-9.0f, 9.0f, -1.0f}, 32.0f, 32.0f, 32.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_Human.m_v3Position = c.at;
    const auto drawn = Frame(0.02f);
    // The edge marker comes first, and the head marker may follow while the fade is still low, so
    // only a minimum is required.
    ASSERT_GE(drawn.size(), 1u);
    const EffectBox edge = EffectBounds(drawn[0]);
    EXPECT_FLOAT_EQ(edge.CentreX(), c.x);
    EXPECT_FLOAT_EQ(edge.CentreY(), c.y);
    EXPECT_NEAR(edge.Side(), c.side, 1e-4f);
  }
  // After a goal every edge marker fades, even off the screen.
  indicatorInfo[2] = 0.9f;
  m_Game.m_eGameState = GS_POST_GOAL;
  auto drawn = Frame(0.25f);
  EXPECT_NEAR(indicatorInfo[2], 0.6f, 1e-6f);
  // The player is still far off the screen and the fade is still 0.6, yet no edge marker is drawn:
  // the game state alone takes it away at once, while the stored fade runs down behind it.
  ASSERT_EQ(drawn.size(), 1u) << "the head marker alone";
  EXPECT_EQ(drawn[0]->state.texture[GLTT_Diffuse], glGetTexture("fe/controller_2_indicator"));
  Frame(0.5f);
  EXPECT_NEAR(indicatorInfo[2], 0.0f, 1e-6f);
}

TEST_F(IndicatorTest, AFreshSwitchGrowsTheMarkerWithAGlowThatShrinksAway) {
  struct Case {
    f32 time;
    f32 side;
    u8 k;
    bool glow;
  };
  // Size and glow shrink in a straight line over half a second. The side goes from 2 x 28 to 28,
  // and the glow's grey from int(0.4 x 255) = 102 through 51 to 0, where the glow packet is left
  // out altogether.
  const Case cases[] = {{0.0f, 56.0f, 102, true}, {0.25f, 42.0f, 51, true}, {0.5f, 28.0f, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    m_Human.m_UserControlledTime = c.time;
    const auto drawn = Frame(0.02f);
    ASSERT_EQ(drawn.size(), c.glow ? 2u : 1u);
    const EffectBox marker = EffectBounds(drawn[0]);
    EXPECT_FLOAT_EQ(marker.Side(), c.side);
    EXPECT_FLOAT_EQ(marker.CentreX(), 320.0f);
    EXPECT_FLOAT_EQ(marker.CentreY(), 220.0f) << "raised by the pixel offset";
    EXPECT_EQ(Colour(drawn[0], 0).c[3], 255);
    if (!c.glow) continue;
    EXPECT_EQ(drawn[1]->state.texture[GLTT_Diffuse], glGetTexture("fe/controller_2_indicator_e"));
    EXPECT_EQ(glGetRasterState(drawn[1]->state.raster, GLS_AlphaBlend), static_cast<u32>(GLB_Additive));
    EXPECT_NEAR(EffectBounds(drawn[1]).Side(), c.side * 1.2f, 1e-4f);
    EXPECT_TRUE(gldrawntest::SameColour(Colour(drawn[1], 0), gldrawntest::Rgba(c.k, c.k, c.k, 255)));
  }
}

TEST_F(IndicatorTest, TheCarriersPulseRestartsAtZeroAndTakesASecondPerCycle) {
  cBall ball{BALL_BARE};
  m_Human.m_pBall = &ball;
  // A leftover value other than 0 shows that a new carrier restarts the pulse. SetUp left the last
  // carrier at -1, so the player in slot 2 counts as new on the first frame.
  s_fGlowIntensityScale = 0.7f;
  auto drawn = Frame(0.25f);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_TRUE(gldrawntest::SameColour(Colour(drawn[1], 0), gldrawntest::Rgba(0, 0, 0, 255))) << "restarted at 0";
  EXPECT_EQ(s_nLastBallCarrier, 2);
  // The glow is drawn first and advanced afterwards, at 2 per second: the frame shows 0 and leaves
  // 0.25 x 2 = 0.5 for the next one, which draws int(0.5 x 0.4 x 255) = 51.
  EXPECT_FLOAT_EQ(s_fGlowIntensityScale, 0.5f);
  drawn = Frame(0.25f);
  EXPECT_TRUE(gldrawntest::SameColour(Colour(drawn[1], 0), gldrawntest::Rgba(51, 51, 51, 255)));
  EXPECT_FLOAT_EQ(s_fGlowIntensityScale, 1.0f);
  // From a fresh start, up in half a second and down again in the next.
  s_fGlowIntensityScale = 0.0f;
  s_bGlowIsRising = true;
  for (int i = 0; i < 25; ++i) Frame(0.02f);
  // One frame moves the scale by 0.02 x 2 = 0.04. The tolerance is just above that step, since
  // rounding may put the turn at the top one frame earlier or later.
  EXPECT_NEAR(s_fGlowIntensityScale, 1.0f, 0.041f);
  for (int i = 0; i < 25; ++i) Frame(0.02f);
  EXPECT_NEAR(s_fGlowIntensityScale, 0.0f, 0.041f) << "a whole cycle in one second";
  // Holding on does not restart it; losing and regaining the ball does.
  m_Human.m_pBall = nullptr;
  Frame(0.02f);
  EXPECT_EQ(s_nLastBallCarrier, -1);
  m_Human.m_pBall = &ball;
  Frame(0.02f);
  // The restart sets 0 and the same frame then adds one step of 0.04. Without the restart, the
  // scale would have carried on from where the pulse had been.
  EXPECT_NEAR(s_fGlowIntensityScale, 0.04f, 1e-6f);
}

// ---- depth of field --------------------------------------------------------------------------------

TEST_F(EffectsTest, DepthOfFieldPublishesItsRangeAndDrawsTheCopyAtTheFocusDepth) {
  // The constants' store, started once for the executable.
  static bool s_bConstants = false;
  // The store is shared by the process, hence the static flag, and it must be running before
  // Update publishes a constant or glConstantGet reads one.
  if (!s_bConstants) gl_ConstantStartup();
  s_bConstants = true;
  DepthOfFieldManager& dof = DepthOfFieldManager::instance;
  // The manager is a singleton that the fixture's TearDown does not reset, so this test keeps a
  // copy and writes it back at its end.
  const DepthOfFieldManager saved = dof;
  dof.m_fDistanceFromCamera = 12.5f;
  DepthOfFieldManager::TurnOff();
  DepthOfFieldManager::Update();
  // The range is published even while the effect is off: x carries the distance and y tells
  // whether it is on. Only the drawing is skipped.
  tzVector4 range = glConstantGet("dof/range");
  EXPECT_FLOAT_EQ(range.x, 12.5f);
  EXPECT_EQ(range.y, 0.0f);
  EXPECT_EQ(DrawnIn(GLV_DepthOfField).size(), 0u);

  // The depth at which the copy is drawn is read from this constant, so a distinctive value can be
  // recognised later in the vertices' z.
  glConstantSet("dof/depth", tzVector4{{{4000.0f, 0.0f, 0.0f, 0.0f}}});
  DepthOfFieldManager::TurnOn();
  DepthOfFieldManager::Update();
  range = glConstantGet("dof/range");
  EXPECT_EQ(range.y, 1.0f);
  EXPECT_EQ(range.z, 0.0f);
  auto drawn = DrawnIn(GLV_DepthOfField);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0]->state.texture[GLTT_Diffuse], glGetTexture("target/dof"));
  EXPECT_EQ(glGetRasterState(drawn[0]->state.raster, GLS_AlphaBlend), static_cast<u32>(GLB_None)) << "opaque";
  EXPECT_EQ(glGetRasterState(drawn[0]->state.raster, GLS_DepthTest), 1u);
  EXPECT_EQ(glGetTextureState(drawn[0]->state.texturestate, GLTS_DiffuseWrap), static_cast<u32>(GLTM_ClampClamp));
  EXPECT_EQ(Colour(drawn[0], 0).c[3], 255);
  EXPECT_FLOAT_EQ(Position(drawn[0], 0).z, 4000.0f);
  EXPECT_FLOAT_EQ(EffectBounds(drawn[0]).Side(), 640.0f);

  // A copy less than opaque blends; the debug view is a tinted plain sheet.
  gl_ViewReset();
  dof.m_fIntensity = 0.5f;
  DepthOfFieldManager::Update();
  drawn = DrawnIn(GLV_DepthOfField);
  ASSERT_EQ(drawn.size(), 1u);
  // int(0.5 x 255) = 127. An intensity below 1 also switches the blend from none to standard, as
  // the alpha would have no effect otherwise.
  EXPECT_EQ(Colour(drawn[0], 0).c[3], 127);
  EXPECT_EQ(glGetRasterState(drawn[0]->state.raster, GLS_AlphaBlend), static_cast<u32>(GLB_Standard));
  gl_ViewReset();
  dof.m_bDebugView = true;
  DepthOfFieldManager::Update();
  drawn = DrawnIn(GLV_DepthOfField);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0]->state.texture[GLTT_Diffuse], glGetTexture("global/white"));
  EXPECT_TRUE(gldrawntest::SameColour(Colour(drawn[0], 0), gldrawntest::Rgba(255, 200, 200, 128)));
  dof = saved;
}

// ---- motion trails ---------------------------------------------------------------------------------

// Motion across the view (the camera looks down -z).
const tzVector3 kTrailAcross{{{1.0f, 0.0f, 0.0f}}};

tzVector3 TrailAt(f32 x) { return tzVector3{{{x, 0.0f, 0.0f}}}; }

TEST_F(EffectsTest, ATrailStoresAPointOnlyOnceItsTopEdgeHasMovedAThirtySecondOfItsLength) {
  BlurHandler* trail = BlurManager::GetNewHandler("global/shotstreak", 0.2f, 3.2f, false);
  EXPECT_EQ(trail->m_uTexHashID, glGetTexture("global/shotstreak"));
  // The spacing is a thirty-second of the length, 3.2 / 32 = 0.1, and is kept squared so distances
  // can be compared without a root.
  EXPECT_NEAR(trail->m_fMaxDistanceBetweenPointsSquared, 0.01f, 1e-8f);
  trail->AddViewOrientedPoint(TrailAt(0.0f), kTrailAcross);
  ASSERT_EQ(trail->NumStoredPoints(), 1);
  // The ribbon stands across the motion, facing the camera: x cross -z.
  EXPECT_FLOAT_EQ(trail->m_pointFinal.v3Top.y, 0.2f);
  EXPECT_FLOAT_EQ(trail->m_pointFinal.v3Bottom.y, -0.2f);
  // 0.09 is short of the 0.1 spacing, so the newest point follows the motion but nothing enters
  // the ring.
  trail->AddViewOrientedPoint(TrailAt(0.09f), kTrailAcross);
  EXPECT_EQ(trail->NumStoredPoints(), 1) << "only the newest point moved";
  EXPECT_FLOAT_EQ(trail->m_pointFinal.v3Top.x, 0.09f);
  EXPECT_FLOAT_EQ(trail->m_pLastPoint->v3Top.x, 0.0f);
  // The distance is taken from the last stored point at 0, not from the newest one at 0.09;
  // measured from there, a step of 0.02 would not be stored.
  trail->AddViewOrientedPoint(TrailAt(0.11f), kTrailAcross);
  EXPECT_EQ(trail->NumStoredPoints(), 2);
  EXPECT_FLOAT_EQ(trail->m_pLastPoint->v3Top.x, 0.11f);
  // A direction shorter than 0.1 is ignored.
  trail->AddViewOrientedPoint(TrailAt(5.0f), tzVector3{{{0.09f, 0.0f, 0.0f}}});
  EXPECT_FLOAT_EQ(trail->m_pointFinal.v3Top.x, 0.11f);

  // Past 31 points the oldest goes for each new one.
  for (int i = 2; i < 31; ++i) trail->AddViewOrientedPoint(TrailAt(0.11f * static_cast<f32>(i) * 2.0f), kTrailAcross);
  EXPECT_EQ(trail->NumStoredPoints(), 31);
  EXPECT_EQ(trail->m_nTrailEndPointer, 0);
  // The ring has 32 slots and holds at most 31 points. This one fills slot 31, the insert index
  // wraps to 0 and the end moves on to slot 1, which holds the point at x = 0.11.
  trail->AddViewOrientedPoint(TrailAt(100.0f), kTrailAcross);
  EXPECT_EQ(trail->NumStoredPoints(), 31);
  EXPECT_EQ(trail->m_nTrailEndPointer, 1);
  EXPECT_EQ(trail->m_nInsertIndex, 0);
  EXPECT_FLOAT_EQ(trail->m_pointRingBuffer[trail->m_nTrailEndPointer].v3Top.x, 0.11f) << "the oldest left";
  EXPECT_EQ(trail->m_pLastPoint, &trail->m_pointRingBuffer[31]);
}

TEST_F(EffectsTest, MotionAlongTheViewKeepsTheLastWidthAndNeverMakesNotANumber) {
  BlurHandler* trail = BlurManager::GetNewHandler("global/shotstreak", 0.2f, 3.2f, true);
  struct Case {
    const char* name;
    tzVector3 direction;
  };
  // Away from the camera (d . v = 1) and straight at it (d . v = -1, the
  // cross product is zero).
  const Case cases[] = {{"away", {{{0.0f, 0.0f, -1.0f}}}}, {"towards", {{{0.0f, 0.0f, 1.0f}}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trail->AddViewOrientedPoint(TrailAt(0.0f), c.direction);
    EXPECT_EQ(trail->NumStoredPoints(), 0) << "nothing before a stored point";
    EXPECT_EQ(trail->m_pLastPoint, nullptr);
  }
  BlurManager::Update(0.02f);
  EXPECT_EQ(DrawnIn(GLV_Particles).size(), 0u) << "draws nothing";

  // One point across the view stores a width of 0.4. From then on, motion along the view has
  // something to borrow, where before it had to be ignored.
  trail->AddViewOrientedPoint(TrailAt(0.0f), kTrailAcross);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The point moves two units along the case's own direction, so the finite checks run on a real
    // displacement, not on a repeated point.
    const tzVector3 p{{{0.0f, 0.0f, c.direction.z * 2.0f}}};
    trail->AddViewOrientedPoint(p, c.direction);
    const BlurPointEntry& f = trail->m_pointFinal;
    for (int k = 0; k < 3; ++k) {
      EXPECT_TRUE(std::isfinite(f.v3Top.e[k]) && std::isfinite(f.v3Bottom.e[k])) << k;
    }
    EXPECT_FLOAT_EQ(f.v3Top.y - f.v3Bottom.y, 0.4f) << "the last stored point's width";
    EXPECT_FLOAT_EQ(f.v3Top.z, p.z);
  }
}

TEST_F(EffectsTest, DestroyingWithoutAFadeRemovesTheTrailInTheSameFrame) {
  BlurHandler* a = BlurManager::GetNewHandler("global/shotstreak", 0.2f, 3.2f, false);
  BlurHandler* b = BlurManager::GetNewHandler("global/redshellstreak", 0.2f, 3.2f, false);
  for (BlurHandler* h : {a, b}) {
    h->AddViewOrientedPoint(TrailAt(0.0f), kTrailAcross);
    // A second stored point gives each ribbon some length, so both would be drawn if they stayed
    // alive.
    h->AddViewOrientedPoint(TrailAt(1.0f), kTrailAcross);
  }
  EXPECT_EQ(BlurManager::CountActive(), 2);
  // The active pointer marks the most recently added trail, the end of the ring, and becomes null
  // once the last trail is gone.
  EXPECT_EQ(BlurManager::m_activeBlurHandler, b) << "appended at the end";
  BlurManager::DestroyHandler(a, 0.0f);
  // Checked before any Update, which shows that a fade time of 0 releases the trail inside
  // DestroyHandler itself.
  EXPECT_EQ(BlurManager::CountActive(), 1);
  BlurManager::Update(0.02f);
  const auto drawn = DrawnIn(GLV_Particles);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0]->state.texture[GLTT_Diffuse], glGetTexture("global/redshellstreak"));
  BlurManager::DestroyHandler(b, 0.0f);
  EXPECT_EQ(BlurManager::m_activeBlurHandler, nullptr);
}

TEST_F(EffectsTest, ADyingTrailFadesAdditiveToBlackStandardToClearThenIsFreed) {
  BlurHandler* additive = BlurManager::GetNewHandler("global/greenshotstreak", 0.2f, 3.2f, true);
  BlurHandler* standard = BlurManager::GetNewHandler("global/shotstreak", 0.2f, 3.2f, false);
  for (BlurHandler* h : {additive, standard}) {
    for (int i = 0; i < 4; ++i) h->AddViewOrientedPoint(TrailAt(static_cast<f32>(i)), kTrailAcross);
  }
  // The particles' view sorts by texture: the two in the order of their own.
  auto sorted = [] {
    auto drawn = DrawnIn(GLV_Particles);
    std::sort(drawn.begin(), drawn.end(), [](const glModelPacket* a, const glModelPacket* b) {
      // Comparing true with false by > puts the green trail first, so index 0 is the additive
      // trail and index 1 the standard one in the checks below.
      return (a->state.texture[GLTT_Diffuse] == glGetTexture("global/greenshotstreak")) >
             (b->state.texture[GLTT_Diffuse] == glGetTexture("global/greenshotstreak"));
    });
    return drawn;
  };
  BlurManager::Update(0.02f);
  auto drawn = sorted();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0]->state.texture[GLTT_Diffuse], glGetTexture("global/greenshotstreak"));
  EXPECT_EQ(drawn[0]->numVertices, 2 * (4 + 1)) << "four stored points and the newest";
  EXPECT_EQ(drawn[0]->primType, GLP_TriStrip);
  EXPECT_EQ(glGetRasterState(drawn[0]->state.raster, GLS_AlphaBlend), static_cast<u32>(GLB_Additive));
  EXPECT_EQ(glGetRasterState(drawn[1]->state.raster, GLS_AlphaBlend), static_cast<u32>(GLB_Standard));
  EXPECT_EQ(glGetRasterState(drawn[0]->state.raster, GLS_DepthWrite), 0u);
  EXPECT_EQ(drawn[0]->state.program, UnlitProgram);
  EXPECT_FLOAT_EQ(MatrixOf(drawn[0]->state.matrix).m43, 0.01f);
  EXPECT_TRUE(gldrawntest::SameColour(Colour(drawn[0], 0), gldrawntest::Rgba(255, 255, 255, 255)));
  // The standard trail's alpha climbs along it: int(90 x i / 5).
  const u8 alphas[5] = {0, 18, 36, 54, 54};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Colour(drawn[1], 2 * i).c[3], alphas[i]) << i;
  s16 uv[2];
  gldrawntest::Texcoord(drawn[1], 9, uv);
  EXPECT_EQ(uv[0], 1024);
  EXPECT_EQ(uv[1], 1024);

  // One trail is ended through the manager and the other directly; with a fade time, both are
  // expected to fade the same way and to be freed by a later Update.
  BlurManager::DestroyHandler(additive, 0.5f);
  standard->Die(0.5f);
  glplatFrameAllocNextFrame();
  gl_ViewReset();
  BlurManager::Update(0.25f);
  drawn = sorted();
  ASSERT_EQ(drawn.size(), 2u);
  // Half of the fade is left. The additive trail goes to int(0.5 x 255) = 127 in every channel,
  // since additive blending disappears at black, while the standard one only loses alpha, from 90
  // to 45 at its full value.
  EXPECT_TRUE(gldrawntest::SameColour(Colour(drawn[0], 0), gldrawntest::Rgba(127, 127, 127, 127)));
  EXPECT_EQ(Colour(drawn[1], 6).c[3], 27) << "int(45 x 3 / 5)";
  gl_ViewReset();
  // The second quarter second uses up the fade, and the update that ends it neither draws the
  // trails nor keeps them.
  BlurManager::Update(0.25f);
  EXPECT_EQ(DrawnIn(GLV_Particles).size(), 0u);
  EXPECT_EQ(BlurManager::CountActive(), 0) << "both freed";
}

TEST_F(EffectsTest, ReleasingTheLastTrailOfTheRingStillDrawsTheOthersOnce) {
  BlurHandler* trails[3];
  for (BlurHandler*& h : trails) {
    h = BlurManager::GetNewHandler("global/shotstreak", 0.2f, 3.2f, false);
    h->AddViewOrientedPoint(TrailAt(0.0f), kTrailAcross);
    h->AddViewOrientedPoint(TrailAt(1.0f), kTrailAcross);
  }
  // The life of 0.01 runs out within the 0.02 update, so the trail is removed while the ring is
  // being walked. It is the active one, the hardest place to remove from, as the pointer must step
  // back to trails[1].
  trails[2]->Die(0.01f);
  BlurManager::Update(0.02f);
  EXPECT_EQ(DrawnIn(GLV_Particles).size(), 2u);
  EXPECT_EQ(BlurManager::CountActive(), 2);
  EXPECT_EQ(BlurManager::m_activeBlurHandler, trails[1]);
  // The first of the ring released: the rest still drawn once.
  trails[0]->Die(0.01f);
  gl_ViewReset();
  BlurManager::Update(0.02f);
  // Each trail submits one packet, so a count above 1 would mean that the walk passed the survivor
  // twice, and 0 that it stopped too early.
  EXPECT_EQ(DrawnIn(GLV_Particles).size(), 1u);
  EXPECT_EQ(BlurManager::CountActive(), 1);
}

TEST_F(EffectsTest, TheRibbonsEndsSlideWithTheFramesBlend) {
  BlurHandler* trail = BlurManager::GetNewHandler("global/shotstreak", 0.2f, 3.2f, false);
  for (int i = 0; i < 3; ++i) trail->AddViewOrientedPoint(TrailAt(static_cast<f32>(i)), kTrailAcross);
  RenderSnapshot snapshot;
  snapshot.mFrameBlendPercent = 0.25f;
  // The manager only borrows this local snapshot. The pointer is cleared right after the update,
  // before the snapshot goes out of scope, which also sets up the case without a replay frame.
  ReplayManager::Instance()->mRender = &snapshot;
  BlurManager::Update(0.02f);
  ReplayManager::Instance()->mRender = nullptr;
  auto drawn = DrawnIn(GLV_Particles);
  ASSERT_EQ(drawn.size(), 1u);
  // Each point owns two vertices, so 0, 2, 4 and 6 are the tops of the three stored points and the
  // newest. At a blend of 0.25 the oldest slides from 0 to 0.25, and the last stored point is
  // drawn at 1 + 0.25 x (2 - 1) = 1.25.
  EXPECT_FLOAT_EQ(Position(drawn[0], 0).x, 0.25f) << "oldest towards the second";
  EXPECT_FLOAT_EQ(Position(drawn[0], 2).x, 1.0f);
  EXPECT_FLOAT_EQ(Position(drawn[0], 4).x, 1.25f) << "newest stored from the one before it";
  EXPECT_FLOAT_EQ(Position(drawn[0], 6).x, 2.0f) << "the newest point itself";
  // Without a replay frame the blend is 0; a dying trail does not slide.
  gl_ViewReset();
  BlurManager::Update(0.02f);
  drawn = DrawnIn(GLV_Particles);
  EXPECT_FLOAT_EQ(Position(drawn[0], 0).x, 0.0f);
  // At blend 0 the last stored point, which lies at 2, is drawn at the position of the one before
  // it.
  EXPECT_FLOAT_EQ(Position(drawn[0], 4).x, 1.0f);
}

TEST_F(EffectsTest, ShutdownReturnsEveryTrailAndFreesThePoolsBlocks) {
  for (int i = 0; i < 20; ++i) BlurManager::GetNewHandler("global/shotstreak", 0.2f, 3.2f, i % 2 == 0);
  EXPECT_EQ(BlurManager::CountActive(), 20);
  // Twenty trails do not fit in one block of 16, so the pool has to grow, and Shutdown has more
  // than one block to free.
  EXPECT_GE(BlurHandler::m_BlurHandlerSlotPool.CountBlocks(), 2u) << "grown by a block of 16";
  BlurManager::Shutdown();
  EXPECT_EQ(BlurManager::CountActive(), 0);
  EXPECT_EQ(BlurHandler::m_BlurHandlerSlotPool.CountBlocks(), 0u);
  // The pool serves the next match again.
  BlurHandler* h = BlurManager::GetNewHandler("global/shotstreak", 0.2f, 3.2f, false);
  EXPECT_NE(h, nullptr);
  EXPECT_EQ(BlurHandler::m_BlurHandlerSlotPool.CountBlocks(), 1u);
}

}  // namespace
