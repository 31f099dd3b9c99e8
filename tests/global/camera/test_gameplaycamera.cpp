// The gameplay camera: knot tables and their blends, the framings, the aim's
// smoothing, the zoom by setting and by the human players' field players.
#include <gtest/gtest.h>

#include <cmath>

#include "global/src/ai/game.h"
#include "global/src/camera/gameplaycamera.h"
#include "global/src/db/gameinfo.h"
#include "tests/global/camera/camera_fixture.h"

namespace {

using cameratest::ExpectNear;

// A small match: the ball, two teams with their nets (home attacks +x), and
// a field player on each side.
class GameplayCameraTest : public ::testing::Test {
protected:
  // The singleton has to exist before Settings() is touched, since that helper dereferences
  // s_pInstance. Assigning a fresh VisualSettings gives each case default options, whatever an
  // earlier one changed.
  void SetUp() override {
    GameInfoManager::CreateInstance();
    GameInfoManager::s_pInstance->SetMode(GM_FRIENDLY);
    Settings() = VisualSettings{};
    for (int side = 0; side < 2; ++side) {
      m_Teams[side].m_nSide = side;
      m_Teams[side].m_pNet = &m_Nets[side];
      m_Players[side].m_pTeam = &m_Teams[side];
      g_pTeams[side] = &m_Teams[side];
    }
    // The cases frame the ball on the centre spot.
    m_Ball.m_v3Position = tzVector3{};
    m_Ball.m_v3PrevPosition = tzVector3{};
    g_pBall = &m_Ball;
  }
  // The globals point at members of this fixture, which is destroyed after each test, so they are
  // cleared here. The character table matters only to the dynamic zoom case, which fills it with
  // its own locals.
  void TearDown() override {
    g_pBall = nullptr;
    g_pTeams[0] = g_pTeams[1] = nullptr;
    for (cCharacter*& c : g_pCharacters) c = nullptr;
    GameInfoManager::DestroyInstance();
  }

  static VisualSettings& Settings() { return GameInfoManager::s_pInstance->mUserInfo.mVisualOptions; }
  // Steps the camera by dt until the summed time reaches the given seconds, about 100 updates for
  // 2 s at the default step. Cases that check an exact blend fraction call Update directly
  // instead.
  static void Run(GameplayCamera& camera, float seconds, float dt = 0.02f) {
    for (float t = 0.0f; t < seconds; t += dt) camera.Update(dt);
  }

  cBall m_Ball{BALL_BARE};
  cNet m_Nets[2] = {cNet(0), cNet(1)};
  cTeam m_Teams[2];
  cPlayer m_Players[2];
};

// ---- framings and knot tables --------------------------------------------------------

TEST(GameplayCameraFramings, WideScreenChangesOnlyTheFieldOfViewAndTheXTargetKnots) {
  const struct {
    int narrow, wide;
    float xKnot;
  } pairs[] = {{CAMERA_FRAMING_NEAR, CAMERA_FRAMING_NEAR_WIDESCREEN, 15.5f},
               {CAMERA_FRAMING_FAR, CAMERA_FRAMING_FAR_WIDESCREEN, 10.1f}};
  for (const auto& p : pairs) {
    const CameraData& n = gCameraData[p.narrow];
    const CameraData& w = gCameraData[p.wide];
    EXPECT_FLOAT_EQ(n.fov, 33.4f);
    EXPECT_FLOAT_EQ(w.fov, 44.3f);
    EXPECT_EQ(w.distance, n.distance);
    EXPECT_EQ(w.pitch, n.pitch);
    EXPECT_EQ(w.orientation, n.orientation);
    // The loops below read two x knots and three y knots by fixed index, so a different count ends
    // the test here.
    ASSERT_EQ(w.numKnotsX, 2);
    ASSERT_EQ(w.numKnotsY, 3);
    for (int k = 0; k < CAMERA_NUM_KNOT_TABLES; ++k) {
      EXPECT_FLOAT_EQ(w.targetKnotsX[k][0], -p.xKnot);
      EXPECT_FLOAT_EQ(w.targetKnotsX[k][1], p.xKnot);
      for (int i = 0; i < 2; ++i) EXPECT_EQ(w.fieldKnotsX[k][i], n.fieldKnotsX[k][i]);
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(w.targetKnotsY[k][i], n.targetKnotsY[k][i]);
        EXPECT_EQ(w.fieldKnotsY[k][i], n.fieldKnotsY[k][i]);
      }
    }
  }
}

TEST(GameplayCameraKnots, LookUpsClampAndTheTopKnotUsesTheLastSegment) {
  const CameraData& nearFraming = gCameraData[CAMERA_FRAMING_NEAR];
  const CameraData& farFraming = gCameraData[CAMERA_FRAMING_FAR];
  struct Case {
    const char* what;
    const CameraData* data;
    bool y;
    int table;
    float v;
    float expected;
  };
  // On the top knot the lookup gives the value 0.001 below it, not the knot's own target. For the
  // near framing's neutral x table the segment spans 31.5 of field and 33.6 of target, so 15.75
  // yields 16.8 - 0.00107. The 1e-4 tolerance is tight enough to tell that from a plain 16.8.
  const Case cases[] = {
      {"x centre", &nearFraming, false, 0, 0.0f, 0.0f},
      {"x below the first knot", &nearFraming, false, 0, -30.0f, -16.8f},
      {"x on the top knot", &nearFraming, false, 0, 15.75f, 16.8f - 33.6f * 0.001f / 31.5f},
      {"x attacking +x", &nearFraming, false, 1, 14.5f, 16.8f - 33.6f * 0.001f / 31.5f},
      {"y between knots", &nearFraming, true, 0, -2.8f, -2.6f},
      {"y on the top knot", &nearFraming, true, 0, 11.65f, 4.0f - 4.0f * 0.001f / 11.65f},
      {"y on a knot shared by two segments", &farFraming, true, 0, 0.0f, -2.6f},
      {"y below the shared knots", &farFraming, true, 0, -5.0f, -2.6f},
  };
  for (const Case& c : cases) {
    const float got = c.y ? CameraKnotLookup(c.v, c.data->fieldKnotsY[c.table], c.data->targetKnotsY[c.table], 3)
                          : CameraKnotLookup(c.v, c.data->fieldKnotsX[c.table], c.data->targetKnotsX[c.table], 2);
    EXPECT_NEAR(got, c.expected, 1e-4f) << c.what;
  }
}

TEST(GameplayCameraSmoothing, TheSpringSettlesOnItsGoalWithoutOvershooting) {
  // Both x and v are updated in place. The spring's speed lives in v between calls, so the caller
  // must keep it with the value it belongs to.
  f32 x = 0.0f, v = 0.0f, previous = 0.0f;
  for (int frame = 0; frame < 200; ++frame) {
    CameraSmoothToward(x, 10.0f, v, 0.15f, 0.02f);
    EXPECT_GE(x, previous) << frame;
    EXPECT_LE(x, 10.0f + 1e-4f) << frame;
    previous = x;
  }
  EXPECT_NEAR(x, 10.0f, 1e-3f);
  // With T = 0.15 s the value has gone most of the way in one smoothing time.
  x = 0.0f;
  // The speed is reset together with the value, so the second run starts from rest. Its 8 frames
  // of 0.02 s make 0.16 s, just over one smoothing time.
  v = 0.0f;
  for (int frame = 0; frame < 8; ++frame) CameraSmoothToward(x, 10.0f, v, 0.15f, 0.02f);
  EXPECT_GT(x, 5.0f);
  EXPECT_LT(x, 9.5f);
}

// ---- placement ----------------------------------------------------------------------------

TEST_F(GameplayCameraTest, TheNearFramingOfTheOriginStandsOnTheNearTouchLine) {
  // Without a ball the camera still has to update, and it then aims at the origin.
  g_pBall = nullptr;
  GameplayCamera camera;
  camera.m_ForceNeutralAndNearZoom = 1;
  camera.Update(0.02f);
  // Seen from the aim, 18.13 back and 8.45 up is a distance of about 20 at roughly 25 degrees of
  // elevation.
  ExpectNear(camera.GetCameraPosition(), 0.0f, -18.13f, 8.45f, 0.01f, "camera");
  ExpectNear(camera.GetTargetPosition(), 0.0f, 0.0f, 0.0f, 1e-5f, "aim");
  EXPECT_FLOAT_EQ(camera.GetFOV(), 33.4f);
  tzMatrix4 expected;
  glMatrixLookAt(expected, camera.GetCameraPosition(), camera.GetTargetPosition(), tzVector3{{{0.0f, 0.0f, 1.0f}}});
  cameratest::ExpectMatricesNear(camera.GetViewMatrix(), expected, 1e-6f, "view");

  // The setting is changed under a live camera, so the wide framing must be picked up by the next
  // Update and not only at construction.
  Settings().mIsWidescreen = 1;
  camera.Update(0.02f);
  EXPECT_FLOAT_EQ(camera.GetFOV(), 44.3f);
}

TEST_F(GameplayCameraTest, TheAimFollowsTheBallHolderThroughTheTables) {
  GameplayCamera camera;
  camera.m_ForceNeutralAndNearZoom = 1;
  m_Ball.m_v3Position = {{{6.0f, 3.0f, 0.0f}}};
  m_Players[0].m_v3Position = {{{-9.0f, -2.8f, 0.0f}}};
  Run(camera, 2.0f);
  // The neutral table scales by 33.6 / 31.5, so a ball at x = 6 puts the aim at about 6.4.
  const float nearX = CameraKnotLookup(6.0f, gCameraData[0].fieldKnotsX[0], gCameraData[0].targetKnotsX[0], 2);
  EXPECT_NEAR(camera.m_nearZoom.m_fDampenedTargetX, nearX, 1e-3f) << "the loose ball";
  // The ball stays at (6, 3) while its owner stands at (-9, -2.8), so the values expected below
  // can only come from the owner's position.
  m_Ball.m_pOwner = &m_Players[0];
  // The flag has to be released first: while it is set the neutral table is used, and the owner's
  // attack direction would not show.
  camera.m_ForceNeutralAndNearZoom = 0;
  Settings().mIsAutoZoomCamera = 0;
  Run(camera, 3.0f);
  // Home attacks +x: table 1.
  const float holderX = CameraKnotLookup(-9.0f, gCameraData[0].fieldKnotsX[1], gCameraData[0].targetKnotsX[1], 2);
  EXPECT_NEAR(camera.m_nearZoom.m_fDesiredTargetX, holderX, 1e-4f);
  EXPECT_NEAR(camera.m_nearZoom.m_fDesiredTargetY, -2.6f, 1e-4f);
  EXPECT_NEAR(camera.m_nearZoom.m_fDampenedTargetX, holderX, 1e-3f);
}

TEST_F(GameplayCameraTest, AChangeOfAttackBlendsOverThreeQuartersOfASecondAndKeepsFiveTables) {
  GameplayCamera camera;
  Settings().mIsAutoZoomCamera = 0;
  m_Ball.m_v3Position = {{{10.0f, 0.0f, 0.0f}}};
  // Both players stand on the ball, so a change of owner leaves the tracked point alone and any
  // movement of the goal comes from the tables.
  m_Players[0].m_v3Position = m_Ball.m_v3Position;
  m_Players[1].m_v3Position = m_Ball.m_v3Position;
  Run(camera, 1.0f);
  const CameraData& data = gCameraData[CAMERA_FRAMING_NEAR];
  const float neutral = CameraKnotLookup(10.0f, data.fieldKnotsX[0], data.targetKnotsX[0], 2);
  const float attackPlus = CameraKnotLookup(10.0f, data.fieldKnotsX[1], data.targetKnotsX[1], 2);
  const float attackMinus = CameraKnotLookup(10.0f, data.fieldKnotsX[2], data.targetKnotsX[2], 2);
  EXPECT_NEAR(camera.m_nearZoom.m_fDesiredTargetX, neutral, 1e-5f);

  m_Ball.m_pOwner = &m_Players[0];
  camera.Update(0.375f);
  EXPECT_EQ(camera.m_nearZoom.m_KnotTableBlendQueue[0].nKnotTable, CAMERA_KNOT_TABLE_ATTACK_POSITIVE_X);
  // At x = 10 the neutral table gives about 10.67 and the attack table 12.0. After 0.375 s of the
  // 0.75 s blend the goal is their mean, about 11.33.
  EXPECT_NEAR(camera.m_nearZoom.m_fDesiredTargetX, 0.5f * neutral + 0.5f * attackPlus, 1e-4f) << "half-way";
  camera.Update(0.375f);
  EXPECT_NEAR(camera.m_nearZoom.m_fDesiredTargetX, attackPlus, 1e-4f) << "blended in";

  // Back and forth inside the blend: the queue keeps the five newest tables.
  const cPlayer* owners[] = {&m_Players[1], &m_Players[0], &m_Players[1], &m_Players[0], &m_Players[1]};
  // Each owner lasts a single 0.02 s frame, so none of these blends finishes before the next
  // begins. Five changes also push the settled tables out of the queue.
  for (const cPlayer* owner : owners) {
    m_Ball.m_pOwner = const_cast<cPlayer*>(owner);
    camera.Update(0.02f);
  }
  // This points into the camera's own array, so the checks after later updates read the current
  // entries. Entry 0 is the newest.
  const KnotTableBlendEntry* queue = camera.m_nearZoom.m_KnotTableBlendQueue;
  const int expectedTables[] = {2, 1, 2, 1, 2};
  for (int i = 0; i < CAMERA_KNOT_BLEND_QUEUE_SIZE; ++i) {
    EXPECT_EQ(queue[i].nKnotTable, expectedTables[i]) << i;
    EXPECT_LT(queue[i].fBlendRiser, 1.0f) << i;
  }
  // The newest entry has had one frame, 0.0267 of its blend, and the oldest five, 0.133.
  EXPECT_NEAR(queue[0].fBlendRiser, 0.02f / 0.75f, 1e-6f);
  EXPECT_NEAR(queue[4].fBlendRiser, 0.02f / 0.75f * 5.0f, 1e-5f) << "older entries still blend in";
  const float x = camera.m_nearZoom.m_fDesiredTargetX;
  // No entry is fully blended in, yet the result must stay between the two attack values, so the
  // mix has to behave as a weighted average.
  EXPECT_GT(x, std::min(attackMinus, attackPlus) - 1e-4f);
  EXPECT_LT(x, std::max(attackMinus, attackPlus) + 1e-4f);

  // A pass in flight leads the view by its target's team.
  m_Ball.m_pOwner = nullptr;
  m_Ball.m_pPassTarget = &m_Players[0];
  camera.Update(0.02f);
  EXPECT_EQ(queue[0].nKnotTable, CAMERA_KNOT_TABLE_ATTACK_POSITIVE_X);
  // The pass target is still set, so this also shows that the flag wins over the ball's state.
  camera.m_ForceNeutralAndNearZoom = 1;
  camera.Update(0.02f);
  EXPECT_EQ(queue[0].nKnotTable, CAMERA_KNOT_TABLE_NEUTRAL);
  EXPECT_EQ(queue[0].fBlendRiser, 1.0f) << "neutral at once during a kick-off reset";
}

TEST_F(GameplayCameraTest, ReactivationJumpsTheAimToWhereTheTablesAsk) {
  GameplayCamera camera;
  camera.Update(0.02f);
  m_Ball.m_v3Position = {{{12.0f, 5.0f, 0.0f}}};
  // No Update runs between moving the ball and this call, so Reactivate itself must recompute the
  // desired aim. The exact comparisons below require a jump, as smoothing would leave a gap.
  camera.Reactivate();
  for (const GameplayCameraZoomLevel* level : {&camera.m_nearZoom, &camera.m_farZoom}) {
    EXPECT_EQ(level->m_fDampenedTargetX, level->m_fDesiredTargetX);
    EXPECT_EQ(level->m_fDampenedTargetY, level->m_fDesiredTargetY);
    EXPECT_GT(level->m_fDesiredTargetX, 5.0f);
  }
}

// ---- zoom -------------------------------------------------------------------------------

TEST_F(GameplayCameraTest, TheZoomSettlesOnTheGoalOfTheSettingOrOfTheDynamicZoom) {
  struct Case {
    const char* what;
    u8 automatic;
    float level;
    float goal;
  };
  // The manual goal falls linearly from 0.7 at option 0 to 0.2 at option 1: option 0.5 gives 0.7 -
  // 0.5 * 0.5 = 0.45. Automatic zoom without humans ends at the same 0.2 as option 1.
  const Case cases[] = {
      {"zoom option 1", 0, 1.0f, 0.2f},
      {"zoom option 0", 0, 0.0f, 0.7f},
      {"zoom option 0.5", 0, 0.5f, 0.45f},
      {"automatic, no humans", 1, 0.0f, 0.2f},
  };
  for (const Case& c : cases) {
    Settings().mIsAutoZoomCamera = c.automatic;
    Settings().mCameraZoomLevel = c.level;
    GameplayCamera camera;
    Run(camera, 8.0f);
    EXPECT_NEAR(camera.m_fZoom, c.goal, 1e-3f) << c.what;
    // Both narrow framings share this field of view, so blending them by any zoom leaves it
    // unchanged.
    const float fov = 33.4f;
    EXPECT_NEAR(camera.GetFOV(), fov, 1e-4f) << c.what;
    // The view blends the two framings by the zoom.
    const float expectedY = -18.126f * (1.0f - c.goal) + camera.m_farZoom.m_v3Camera.y * c.goal;
    // At a goal of 0.7 the height across the pitch is 30 % of the near framing's -18.126 plus 70 %
    // of the far camera's y.
    EXPECT_NEAR(camera.GetCameraPosition().y, expectedY, 0.05f) << c.what;
  }
  GameplayCamera camera;
  Settings().mIsAutoZoomCamera = 0;
  Settings().mCameraZoomLevel = 0.0f;
  // The zoom first settles near 0.7, so reaching exactly 0 in one update can only be a jump.
  Run(camera, 8.0f);
  camera.m_ForceNeutralAndNearZoom = 1;
  camera.Update(0.02f);
  EXPECT_EQ(camera.m_fZoom, 0.0f) << "near at once during a kick-off reset";
}

TEST_F(GameplayCameraTest, DynamicZoomKeepsTheHumansFieldPlayersOnScreen) {
  cCharacter fielders[8];
  for (int i = 0; i < 8; ++i) g_pCharacters[i] = &fielders[i];
  // Slots 0 to 3 of the character table are the home side's field players and 4 to 7 the away
  // side's.
  auto place = [&](int side, float x, float y) {
    for (int i = 0; i < 4; ++i) fielders[side * 4 + i].m_v3ScreenPosition = {{{x, y, 0.0f}}};
  };
  struct Case {
    const char* what;
    int homeHumans, awayHumans;
    float homeX, awayX;
    float expected;   // -1: the current zoom
  };
  // With one human, players at 0.5 ask for the near zoom and at 0.9 for the far one, while 0.8
  // lies in a zone between that keeps the current zoom. A side without humans has no say, even at
  // 3.0.
  const Case cases[] = {
      {"no humans", 0, 0, 2.0f, 2.0f, 0.0f},
      {"the humans' players well inside", 1, 0, 0.5f, 2.0f, 0.0f},
      {"the humans' players off screen", 1, 0, 0.9f, 0.0f, 1.0f},
      {"the humans' players near the edge", 1, 0, 0.8f, 0.0f, -1.0f},
      {"the other side off screen without humans", 1, 0, 0.5f, 3.0f, 0.0f},
      {"the larger side's answer", 1, 1, 0.5f, 0.9f, 1.0f},
  };
  // A team's humans are its players holding a pad.
  cPlayer padPlayers[2][g_nNumPlayersPerTeam];
  cAIPad pad;
  // Gives the first slots of a team the pad and the rest null. One pad object serves them all, as
  // the cases vary only how many players hold one.
  auto setHumans = [&](int side, int humans) {
    for (int i = 0; i < g_nNumPlayersPerTeam; ++i) {
      padPlayers[side][i].m_pController = i < humans ? &pad : nullptr;
      m_Teams[side].m_pPlayers[i] = &padPlayers[side][i];
    }
  };
  GameplayCamera camera;
  // No rule produces 0.37, so getting it back shows that the current zoom was held. The later
  // cases also rely on CalcDynamicZoom leaving m_fZoom alone.
  camera.m_fZoom = 0.37f;
  for (const Case& c : cases) {
    setHumans(0, c.homeHumans);
    setHumans(1, c.awayHumans);
    place(0, c.homeX, -c.homeX);
    place(1, c.awayX, 0.0f);
    EXPECT_FLOAT_EQ(camera.CalcDynamicZoom(), c.expected < 0.0f ? 0.37f : c.expected) << c.what;
  }
  // Two humans: one player inside is not enough, both in the middle zone hold.
  setHumans(0, 2);
  setHumans(1, 0);
  place(0, 0.8f, 0.0f);
  // One of four players inside does not satisfy two humans, so the zoom holds. Once a second is
  // inside, as many as there are humans, the answer becomes 0 although the other two are still at
  // 0.8.
  fielders[0].m_v3ScreenPosition = {{{0.1f, 0.1f, 0.0f}}};
  EXPECT_FLOAT_EQ(camera.CalcDynamicZoom(), 0.37f);
  fielders[1].m_v3ScreenPosition = {{{0.1f, 0.1f, 0.0f}}};
  EXPECT_FLOAT_EQ(camera.CalcDynamicZoom(), 0.0f);
  // The teams belong to the fixture and outlive the local padPlayers, so their slots are cleared
  // before those players go out of scope.
  for (cTeam& team : m_Teams)
    for (cPlayer*& p : team.m_pPlayers) p = nullptr;
}

}  // namespace
