// The electric fence: where a patch lies (flat on an end or side wall, or a
// band round a corner), how it is drawn and fades, one patch per owner, the
// side-line objects a character's hit sets off, the record's life with its
// effect, and the release program's grid and whole-fence display.
#include <cmath>
#include <memory>

#include "global/src/ai/field.h"
#include "global/src/ai/game.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/gamerender/electricfence.h"
#include "tests/global/render/render_fixture.h"
#include "tests/global/render/sideline_fixture.h"

namespace {

using namespace rendertest;
using sidelinetest::HandEffects;
using sidelinetest::TestExplodable;

// Passed to HandEffects for the groups named in SetUp. At kFenceTick this is about 50 steps, which
// the fade test checks against its frame count.
constexpr f32 kFenceEffectLife = 1.0f;
constexpr f32 kFenceTick = 0.02f;

class FenceTest : public RenderTest {
protected:
  // The effects are set up first and the game second. X and Y are the positive goal line and
  // sideline, so each test reaches the other walls by changing signs.
  void SetUp() override {
    RenderTest::SetUp();
    m_Effects = std::make_unique<HandEffects>(
        std::initializer_list<const char*>{ELECTRIC_FENCE_CHARACTER_GROUP, ELECTRIC_FENCE_GROUP,
                                           ELECTRIC_FENCE_NOSPARK_GROUP, "explosion_smoke",
                                           "explosion_fragment_smoke"},
        kFenceEffectLife);
    g_pGame = new cGame();
    X = cField::GetGoalLineX(1u);
    Y = cField::GetSidelineY(1u);
  }
  void TearDown() override {
    m_Effects.reset();   // every finished callback runs: the records go
    FreeElectricFence();
    SidelineExplodableManager::CleanUp();
    delete g_pGame;
    g_pGame = nullptr;
    RenderTest::TearDown();
  }

  // The record of the last fence effect made.
  static const ElectricFenceData* LastRecord() { return ElectricFenceData::sActiveElectricFences.tail; }

  std::unique_ptr<HandEffects> m_Effects;
  f32 X = 0.0f, Y = 0.0f;
};

#if TZ_RELEASE
// Both the length of a patch along the wall and its height. A band has 16 columns and so 15 gaps,
// which puts the columns 7 / 15 = 0.467 apart here and 10 / 15 = 0.667 apart in the other build.
constexpr f32 kPatchSize = 7.0f;
// Release patches snap down to multiples of this cell, 0.4375. A hit at height 1.0 gives
// floor(2.29) = 2 cells, so the patch lies at 0.875.
constexpr f32 kCell = 7.0f / 16.0f;
#else
constexpr f32 kPatchSize = 10.0f;
#endif

// The wall coordinate of a point on the wall of its quadrant, measured as
// the fence measures it (0 at the end wall's tangent point).
f32 WallCoordinate(const tzVector3& p, f32 X, f32 Y, f32 R) {
  // Absolute values fold the four quadrants into one, so a single formula serves every corner. The
  // coordinate grows from the end wall, round the arc, to the side wall.
  const f32 a = std::fabs(p.x), b = std::fabs(p.y);
  // On the arc the angle is taken about the corner's centre (X - R, Y - R). It is 0 where the end
  // wall meets the arc and a quarter turn, R * 1.5708, where the side wall does.
  if (a >= X - R && b >= Y - R) return R * std::atan2(b - (Y - R), a - (X - R));
  // Past the arc on the side wall, the whole arc length is added to the distance run beyond the
  // tangent point, so the coordinate has no jump there.
  if (a < X - R) return R * 1.5707963f + (X - R - a);
  // On the end wall the value is negative and reaches 0 at the tangent point, which joins up with
  // the arc's start.
  return b - (Y - R);
}

// ---- placement --------------------------------------------------------------------------

TEST_F(FenceTest, APatchLiesFlatOnTheNearerStraightWallOrBendsRoundACorner) {
  // 7 from the end wall and 1 from the side wall at negative y: the side wall.
  EmitElectricFenceCharacterEffect(tzVector3{X - 7.0f, -(Y - 1.0f), 1.0f}, tzVector3{0, 1, 0}, 3);
  const ElectricFenceData* side = LastRecord();
  ASSERT_NE(side, nullptr);
  EXPECT_TRUE(side->mbIsFlat);
  EXPECT_EQ(side->mpGeometry, nullptr);
  EXPECT_FLOAT_EQ(side->mPosition.y, -Y);
  // mNormal points along the wall and not out of it: +x for this side wall, and +y for the end
  // wall in the ball test below.
  EXPECT_EQ(side->mNormal.x, 1.0f);
  EXPECT_EQ(side->mNormal.y, 0.0f);
#if TZ_RELEASE
  EXPECT_FLOAT_EQ(side->mPosition.x, kCell * std::floor((X - 7.0f) / kCell));
  EXPECT_FLOAT_EQ(side->mPosition.z, kCell * std::floor(1.0f / kCell));
#else
  EXPECT_FLOAT_EQ(side->mPosition.x, X - 7.0f);
#endif

  // 2 from both walls: a band of 16 columns, S along the wall, straight past the arc.
  EmitElectricFenceCharacterEffect(tzVector3{X - 2.0f, Y - 2.0f, 1.5f}, tzVector3{-1, -1, 0}, 4);
  const ElectricFenceData* corner = LastRecord();
  // A different character number is used for each hit because one owner gets only one patch at a
  // time. If this hit were refused, the tail would still be the side patch and the checks below
  // would read the wrong record.
  ASSERT_NE(corner, side);
  EXPECT_FALSE(corner->mbIsFlat);
  ASSERT_NE(corner->mpGeometry, nullptr);
  const ElectricFenceGeometry& g = *corner->mpGeometry;
  // Two vertices per column, the low one at 2 * i and the high one at 2 * i + 1.
  ASSERT_EQ(g.vertCount, 32);
#if TZ_RELEASE
  EXPECT_EQ(g.normal, nullptr) << "the release band has no normals";
#else
  ASSERT_NE(g.normal, nullptr);
#endif
  const f32 R = cField::GetCornerRadius();
  int straightEnd = 0, straightSide = 0;
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    const tzVector3& low = g.position[2 * i];
    const tzVector3& high = g.position[2 * i + 1];
    EXPECT_EQ(low.x, high.x);
    EXPECT_EQ(low.y, high.y);
    EXPECT_NEAR(high.z - low.z, kPatchSize, 1e-4f);
    EXPECT_NEAR(g.texcoord[2 * i].x, i / 15.0f, 1e-6f);
    EXPECT_EQ(g.texcoord[2 * i].y, 0.0f);
    EXPECT_EQ(g.texcoord[2 * i + 1].y, 1.0f);
    // Every column stands on the wall.
    const f32 cx = X - R, cy = Y - R;
    // A column strictly inside the corner square must lie at distance R from the arc's centre. The
    // others must match a straight wall exactly, so a column that falls on neither is reported
    // with its place.
    if (low.x > cx && low.y > cy)
      EXPECT_NEAR(std::hypot(low.x - cx, low.y - cy), R, 1e-3f);
    else if (low.x == X)
      ++straightEnd;
    else if (low.y == Y)
      ++straightSide;
    else
      ADD_FAILURE() << "off the wall at " << low.x << ", " << low.y;
    if (i > 0) {
      // Measured along the wall and not as a straight chord, so the spacing also holds where the
      // band bends. The positive step shows that the columns run from the end wall towards the
      // side wall.
      const f32 step = WallCoordinate(low, X, Y, R) - WallCoordinate(g.position[2 * i - 2], X, Y, R);
      EXPECT_NEAR(step, kPatchSize / 15.0f, 2e-3f);
    }
  }
  EXPECT_GT(straightEnd + straightSide, 0) << "the band runs past the arc onto a straight wall";
  // Vertices 0 and 30 are the low ends of the first and last columns, so their distance along the
  // wall is the full patch length.
  EXPECT_NEAR(WallCoordinate(g.position[30], X, Y, R) - WallCoordinate(g.position[0], X, Y, R), kPatchSize, 1e-2f);

  // The same hit in the opposite corner: the band mirrored into its quadrant.
  EmitElectricFenceCharacterEffect(tzVector3{-(X - 2.0f), -(Y - 2.0f), 1.5f}, tzVector3{1, 1, 0}, 6);
  const ElectricFenceData* opposite = LastRecord();
  ASSERT_FALSE(opposite->mbIsFlat);
  ASSERT_NE(opposite->mpGeometry, nullptr);
  for (int v = 0; v < 32; ++v) {
    SCOPED_TRACE(v);
    // g still refers to the first corner's record. That is valid because nothing here steps the
    // effects, so no record has been freed. Vertices match index by index, which means the
    // opposite band is a half turn of this one.
    EXPECT_FLOAT_EQ(opposite->mpGeometry->position[v].x, -g.position[v].x);
    EXPECT_FLOAT_EQ(opposite->mpGeometry->position[v].y, -g.position[v].y);
  }
}

TEST_F(FenceTest, ABallJustInsideAnEndWallIsDrawnOnIt) {
  EmitElectricFenceBallEffect(tzVector3{-(X - 0.1f), 3.0f, 1.0f}, tzVector3{1, 0, 0}, ElectricFenceOwnerOfBall()
#if TZ_RELEASE
                              , false
#endif
  );
  const ElectricFenceData* r = LastRecord();
  ASSERT_NE(r, nullptr);
  // The effect itself is moved onto the wall, not just its patch: it was emitted 0.1 inside.
  EXPECT_EQ(r->mpEmissionController->GetPosition().x, -X);
  EXPECT_TRUE(r->mbIsFlat);
  EXPECT_EQ(r->mPosition.x, -X);
  EXPECT_EQ(r->mNormal.y, 1.0f);
  EXPECT_EQ(r->mpEmissionController->m_uUserData, ElectricFenceOwnerOfBall());
}

#if TZ_RELEASE
TEST_F(FenceTest, ReleasePatchesOnAnEndWallSitOnTheGrid) {
  for (const f32 y : {1.0f, -1.0f}) {
    EmitElectricFenceBallEffect(tzVector3{X, y, 2.0f}, tzVector3{-1, 0, 0}, ElectricFenceOwnerOfItem(y > 0 ? 1 : 2),
                                false);
    const ElectricFenceData* r = LastRecord();
    ASSERT_NE(r, nullptr);
    // The two results are symmetric about y = 0. Plain flooring to the cell would give 0.875 for 1
    // and -1.3125 for -1, so this checks that the end wall's grid treats both halves alike.
    EXPECT_FLOAT_EQ(r->mPosition.y, y > 0 ? 1.125f : -1.125f);
    EXPECT_FLOAT_EQ(r->mPosition.z, 4 * kCell);
  }
  // The no-spark ball effect plays its own group.
  EmitElectricFenceBallEffect(tzVector3{X, 0.0f, 1.0f}, tzVector3{-1, 0, 0}, ElectricFenceOwnerOfBall(), true);
  EXPECT_EQ(HandEffects::Playing(ELECTRIC_FENCE_NOSPARK_GROUP), 1);
}
#endif

// ---- drawing and life ----------------------------------------------------------------------

TEST_F(FenceTest, APatchIsDrawnWhileItsEffectPlaysAndDarkensOverTheLastFifthOfASecond) {
  EmitElectricFenceCharacterEffect(tzVector3{0.0f, Y, 1.0f}, tzVector3{0, -1, 0}, 0);
  EmitElectricFenceCharacterEffect(tzVector3{X - 2.0f, -(Y - 2.0f), 1.0f}, tzVector3{-1, 1, 0}, 5);
  ASSERT_EQ(GetNumActiveElectricFences(), 2);
  int frames = 0;
  f32 lastFade = 2.0f;
  bool sawFull = false, sawDim = false;
  // The frame limit makes an effect that never ends fail the checks below instead of hanging the
  // run.
  while (GetNumActiveElectricFences() > 0 && frames < 200) {
    gl_ViewReset();
    // The patch is drawn from the effect's time before its step.
    const f32 remaining = ElectricFenceData::sActiveElectricFences.head->mpEmissionController->GetRemainingTime();
    EmissionManager::Update(kFenceTick);
    ++frames;
    if (GetNumActiveElectricFences() == 0) break;
    // With 0.1 s left the fade is 0.5 and the colour should be near 127.5. The tolerance of 1.01
    // below leaves room for rounding to a byte.
    const f32 fade = remaining < 0.2f ? remaining / 0.2f : 1.0f;
    const auto drawn = DrawnIn(GLV_ElectricFence);
    ASSERT_EQ(drawn.size(), 2u) << "both patches, frame " << frames;
    // The flat quad and the 32-vertex band.
    EXPECT_EQ(drawn[0]->numVertices + drawn[1]->numVertices, 36u);
    for (const glModelPacket* p : drawn) {
      const tzColour colour = gldrawntest::Colour(p, 0);
      // The patch fades by darkening its colour while alpha stays at 255.
      EXPECT_NEAR(colour.c[0], 255.0f * fade, 1.01f) << "frame " << frames;
      EXPECT_EQ(colour.c[0], colour.c[2]);
      EXPECT_EQ(colour.c[3], 255);
    }
    EXPECT_LE(fade, lastFade);
    lastFade = fade;
    sawFull = sawFull || fade == 1.0f;
    sawDim = sawDim || (fade > 0.1f && fade < 0.9f);
  }
  EXPECT_TRUE(sawFull);
  EXPECT_TRUE(sawDim) << "the fade shows";
  EXPECT_EQ(GetNumActiveElectricFences(), 0) << "a finished effect frees its record";
  EXPECT_NEAR(frames * kFenceTick, kFenceEffectLife, 0.2f);
}

TEST_F(FenceTest, OneCharacterPatchAtATimeButEveryHitSetsOffTheSidelineObjects) {
  // A bench 2 from the hit (reach: 2 x the medium blast x the explosion unit).
  const GameTweaks& t = *g_pGame->m_pGameTweaks;
  const f32 reach = 2.0f * t.fBlastikMediumRadius * t.fPowerupExplosionRadius;
  ASSERT_GT(reach, 2.0f);
  TestExplodable* bench = new TestExplodable(0, tzVector3{0.0f, Y + 2.0f, 0.0f}, 2, 0);
  const tzVector3 hit = {0.0f, Y, 0.0f};
  EmitElectricFenceCharacterEffect(hit, tzVector3{0, -1, 0}, 0);
  // The delay grows with distance: 2 units divided by 25 is 0.08 s. It is cleared before the next
  // hit so that a fresh value proves the second hit reached the bench even though its patch was
  // refused.
  EXPECT_FLOAT_EQ(bench->mfExplodeTime, 2.0f / 25.0f);
  bench->mfExplodeTime = 0.0f;
  EmitElectricFenceCharacterEffect(hit, tzVector3{0, -1, 0}, 0);
  EXPECT_EQ(HandEffects::Playing(ELECTRIC_FENCE_CHARACTER_GROUP), 1);
  EXPECT_EQ(GetNumActiveElectricFences(), 1);
  EXPECT_FLOAT_EQ(bench->mfExplodeTime, 2.0f / 25.0f) << "the second hit still sets the bench off";
  // Another character has its own patch, and character 0 does not block it.
  EmitElectricFenceCharacterEffect(hit, tzVector3{0, -1, 0}, 1);
  EXPECT_EQ(GetNumActiveElectricFences(), 2);

  // The ball's hit makes its patch and sets nothing off; one per owner.
  bench->mfExplodeTime = 0.0f;
  for (int i = 0; i < 2; ++i)
    EmitElectricFenceBallEffect(hit, tzVector3{0, -1, 0}, ElectricFenceOwnerOfBall()
#if TZ_RELEASE
                                , false
#endif
    );
  EXPECT_EQ(bench->mfExplodeTime, 0.0f);
  EXPECT_EQ(HandEffects::Playing(ELECTRIC_FENCE_GROUP), 1);
  // Playing is looked up by owner and group together, so the ball's patch does not count as that
  // of item 0.
  EXPECT_TRUE(EmissionManager::IsPlaying(ElectricFenceOwnerOfBall(), fxGetGroup(ELECTRIC_FENCE_GROUP)));
  EXPECT_FALSE(EmissionManager::IsPlaying(ElectricFenceOwnerOfItem(0), fxGetGroup(ELECTRIC_FENCE_GROUP)));
}

TEST_F(FenceTest, AnEffectWithoutARecordGetsOneAtItsFirstUpdateAndLosesItAtItsEnd) {
  EmissionController* effect = EmissionManager::Create(fxGetGroup(ELECTRIC_FENCE_GROUP), 0);
  effect->SetPosition(tzVector3{3.0f, -Y, 1.0f});
  EXPECT_EQ(GetNumActiveElectricFences(), 0);
  effect->SetUpdateCallback(&RenderElectricFence);
  effect->SetFinishedCallback(&ElectricFenceFinished);
  // No update step has been run, yet the record exists once the callbacks are set.
  ASSERT_EQ(GetNumActiveElectricFences(), 1);
  EXPECT_EQ(LastRecord()->mpEmissionController, effect);
  // Owner 0 is the one given to Create above. Destroying its effects must also run the finished
  // callback, or the record would outlive its controller.
  EmissionManager::Destroy(0, nullptr);
  EXPECT_EQ(GetNumActiveElectricFences(), 0);
  EXPECT_EQ(ElectricFenceData::sActiveElectricFences.tail, nullptr);
}

#if TZ_RELEASE
// ---- the whole-fence display ------------------------------------------------------------------

TEST_F(FenceTest, TheWholeFenceDisplayRunsTwoHalfTurnsAtAHundredDegreesASecond) {
  DisplayElectricFence();
  int frames = 0;
  std::vector<tzVector3> started;
  while (sbIsElectricFenceBeingDisplayed && frames < 1000) {
    const s32 before = EmissionManager::GetContainer().Count();
    UpdateElectricFence(kFenceTick);
    ++frames;
    efList<EmissionController>& all = EmissionManager::GetContainer();
    int n = 0;
    // Effects started by this update are those at or beyond the earlier count, because new ones
    // join at the end of the list. The loop does not step the effects, so none expires and shifts
    // the positions.
    for (const EmissionController* c = all.Head(); c != nullptr; c = efList<EmissionController>::Next(c), ++n)
      if (n >= before) started.push_back(c->GetPosition());
  }
  // Two half turns are 360 degrees, which take 3.6 s at 100 degrees a second, or 180 ticks.
  EXPECT_NEAR(frames * kFenceTick, 3.6f, 0.03f);
  EXPECT_NEAR(static_cast<f32>(started.size()), 3.6f / 0.02f, 3.0f) << "an effect every 0.02 s";
  int mirrored = 0, pairs = 0;
  for (std::size_t i = 1; i < started.size(); ++i) {
    // Near x = 0 the mirrored points almost meet and their signs say little, so those pairs are
    // left out.
    if (std::fabs(started[i].x) < 0.5f || std::fabs(started[i - 1].x) < 0.5f) continue;
    ++pairs;
    mirrored += (started[i].x > 0.0f) != (started[i - 1].x > 0.0f) ? 1 : 0;
  }
  EXPECT_GT(mirrored, pairs * 8 / 10) << "alternately at mirrored x";
  for (const tzVector3& p : started) {
    // The effects lie on the rectangle of the straight walls, corners included, so being on either
    // line is enough.
    const bool onEnd = std::fabs(std::fabs(p.x) - X) < 1e-4f, onSide = std::fabs(std::fabs(p.y) - Y) < 1e-3f;
    EXPECT_TRUE(onEnd || onSide) << p.x << ", " << p.y;
    EXPECT_GE(p.z, 0.0f);
    EXPECT_LE(p.z, 5.0f);
  }
  // A kick-off ends a display and its effects.
  DisplayElectricFence();
  // Ten ticks are only 0.2 s of the 3.6 s display, so the stop below interrupts one that is still
  // running.
  for (int i = 0; i < 10; ++i) UpdateElectricFence(kFenceTick);
  EXPECT_GT(EmissionManager::GetContainer().Count(), 0);
  StopDisplayingElectricFence();
  EXPECT_FALSE(sbIsElectricFenceBeingDisplayed);
  EXPECT_EQ(EmissionManager::GetContainer().Count(), 0);
  EXPECT_EQ(GetNumActiveElectricFences(), 0);
}
#endif

}  // namespace
