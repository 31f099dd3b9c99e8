// The AI's shared helpers: geometry, the cheapest assignment, rotations,
// frames, seeking and interpolation; the AI pads' right stick; the player of
// a pad; dropping the ball; and the interim script questions.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "global/src/ai/aiutil.h"
#include "global/src/ai/field.h"
#include "global/src/ai/scripts/commonscript.h"
#include "global/src/ai/scripts/fuzzyquestions.h"
#include "global/src/ai/scripts/threatscripts.h"
#include "tests/global/ai/player_fixture.h"

namespace {

using playertest::PlayerMatch;
using playertest::V;

// The tolerance applies to each axis on its own, and the checks are non-fatal, so one failing call
// can report every component that is off.
void ExpectNear(const tzVector3& a, const tzVector3& b, f32 tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(AIUtil, SortToMinimizeTotalSumFindsTheCheapestAssignmentAndKeepsTheEarliestOnATie) {
  // The slots start at -1, which is no column, so the first call has to write each of them. Slot r
  // receives the column given to row r.
  int order[4] = {-1, -1, -1, -1};
  // Each of the 24 permutations costs 4 here, so the identity result shows that a later
  // permutation must be strictly cheaper to replace an earlier one.
  const f32 equal[4][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
  SortToMinimizeTotalSum(order, equal);
  EXPECT_EQ(order[0], 0);
  EXPECT_EQ(order[1], 1);
  EXPECT_EQ(order[2], 2);
  EXPECT_EQ(order[3], 3);

  // The greedy choice (row 0 takes column 0) is not the cheapest here.
  const f32 costs[4][4] = {{1, 2, 9, 9}, {1, 9, 9, 9}, {9, 9, 1, 9}, {9, 9, 9, 1}};
  // Row 0 taking column 0 for 1 forces row 1 to pay 9, and the total is 12. Giving row 0 column 1
  // costs 2 + 1 + 1 + 1 = 5. The array still holds the previous answer, so this call must
  // overwrite it.
  SortToMinimizeTotalSum(order, costs);
  EXPECT_EQ(order[0], 1);
  EXPECT_EQ(order[1], 0);
  EXPECT_EQ(order[2], 2);
  EXPECT_EQ(order[3], 3);

  // The anti-diagonal, the last permutation tried.
  const f32 reversed[4][4] = {{4, 3, 2, 1}, {4, 3, 1, 2}, {4, 1, 3, 2}, {1, 4, 3, 2}};
  // Each row takes its own cheapest cell, 1 + 1 + 1 + 1 = 4, so a search that ends before the last
  // permutation fails here.
  SortToMinimizeTotalSum(order, reversed);
  EXPECT_EQ(order[0], 3);
  EXPECT_EQ(order[1], 2);
  EXPECT_EQ(order[2], 1);
  EXPECT_EQ(order[3], 0);
}

TEST(AIUtil, TheClosestPointOnASegmentIsTheFootOrTheNearerEnd) {
  const tzVector3 a = V(0, 0, 0), b = V(4, 0, 0);
  // C projects inside the segment, so its x of 2 is kept and its offset of 3 is dropped.
  ExpectNear(GetClosestPointOnLineABFromPointC(a, b, V(2, 3, 0)), V(2, 0, 0));
  // The projection falls at x = 7, past the end, and is clamped to b. The next case falls at x =
  // -1 and is clamped to a.
  ExpectNear(GetClosestPointOnLineABFromPointC(a, b, V(7, 0, 0)), b);
  ExpectNear(GetClosestPointOnLineABFromPointC(a, b, V(-1, 2, 0)), a);
  // The foot lies exactly on b, the limit between the inner case and the clamped one.
  ExpectNear(GetClosestPointOnLineABFromPointC(a, b, V(4, 1, 0)), b);
  // A segment of no length answers its point.
  ExpectNear(GetClosestPointOnLineABFromPointC(a, a, V(1, 1, 0)), a);
}

TEST(AIUtil, TheClosestBoundaryPointIsOnTheNearerLineOnThePointsSide) {
  const f32 X = FIELD_GOAL_LINE_X, Y = FIELD_SIDE_LINE_Y;
  ExpectNear(GetClosestPointOnSidelines(V(18, 1, 0)), V(X, 1, 0));
  ExpectNear(GetClosestPointOnSidelines(V(-18, -1, 0)), V(-X, -1, 0));
  // The height of 0.5 does not survive: the answer lies on the ground at z = 0.
  ExpectNear(GetClosestPointOnSidelines(V(3, -10, 0.5f)), V(3, -Y, 0));
  ExpectNear(GetClosestPointOnSidelines(V(3, 10, 0)), V(3, Y, 0));
  // Equally near both: the end line.
  ExpectNear(GetClosestPointOnSidelines(V(X - 1, Y - 1, 0)), V(X, Y - 1, 0));
}

TEST(AIUtil, TheRotationBetweenVectorsIsTheShortestArc) {
  tzQuaternion q;
  // Both vectors lie along z, so crossing up with the first gives no axis. The answer is still a
  // half turn, about -y, rather than a division by a zero length.
  GetRotationBetweenVectors(q, V(0, 0, 1), V(0, 0, -1));
  EXPECT_NEAR(q.x, 0.0f, 1e-6f);
  EXPECT_NEAR(q.y, -1.0f, 1e-6f);
  EXPECT_NEAR(q.z, 0.0f, 1e-6f);
  EXPECT_NEAR(q.w, 0.0f, 1e-6f);

  // Opposite flat vectors: a half turn about up × the first, here y.
  GetRotationBetweenVectors(q, V(1, 0, 0), V(-1, 0, 0));
  // Up × x is (0,0,1) × (1,0,0) = (0,1,0), so the sign of y is fixed as well as the axis. A half
  // turn has w = cos 90° = 0.
  EXPECT_NEAR(q.y, 1.0f, 1e-6f);
  EXPECT_NEAR(q.w, 0.0f, 1e-6f);

  // A quarter turn from x to y, whatever the lengths.
  GetRotationBetweenVectors(q, V(2, 0, 0), V(0, 5, 0));
  EXPECT_NEAR(q.x, 0.0f, 1e-6f);
  EXPECT_NEAR(q.y, 0.0f, 1e-6f);
  // A quaternion holds half the angle: for 90° about z, both z and w are the sine and cosine of
  // 45°, about 0.7071.
  EXPECT_NEAR(q.z, std::sqrt(0.5f), 1e-5f);
  EXPECT_NEAR(q.w, std::sqrt(0.5f), 1e-5f);

  // Parallel vectors of different lengths must give the identity exactly, hence the comparisons
  // without a tolerance.
  GetRotationBetweenVectors(q, V(0, 3, 0), V(0, 1, 0));
  EXPECT_EQ(q.w, 1.0f);
  EXPECT_EQ(q.x, 0.0f);
}

TEST(AIUtil, FramesTurnAboutZAndRoundTrip) {
  tzVector3 out;
  // Angles are 16-bit with a full turn at 0x10000, so 0x4000 is a quarter turn and takes x to y.
  // The height of 7 passes through.
  RotateVectorZAxis(out, V(1, 0, 7), 0x4000);
  ExpectNear(out, V(0, 1, 7));
  // The point turns to (0, 1) and the origin's (10, 5) is added. The origin's height of 99 is
  // ignored: z stays the point's own 2.
  GetWorldPoint(out, V(1, 0, 2), V(10, 5, 99), 0x4000);
  ExpectNear(out, V(10, 6, 2));
  tzVector3 back;
  // The world point goes back in with the same origin and angle, so the two conversions must undo
  // each other, again without using the origin's height.
  GetLocalPoint(back, out, V(10, 5, 99), 0x4000);
  ExpectNear(back, V(1, 0, 2));

  tzVector4 plane;
  // The direction (0, 0, 2) is brought to unit length first. The plane's w is then the point's
  // distance along it plus the offset, 3 + 0.5 = 3.5.
  MakePerpendicularPlane(V(0, 0, 3), V(0, 0, 2), plane, 0.5f);
  EXPECT_NEAR(plane.z, 1.0f, 1e-6f);
  EXPECT_NEAR(plane.w, 3.5f, 1e-6f);
}

TEST(AIUtil, SeekingMovesTowardTheTargetWithoutOvershooting) {
  // Speeding up uses the third argument, 10 × 0.1 = 1 a step, and slowing down the fourth, 20 ×
  // 0.1 = 2. From 4.5 a full step would reach 5.5 and is held at 5. From 1 it would reach -1 and
  // is held at 0.
  EXPECT_FLOAT_EQ(SeekSpeed(0.0f, 5.0f, 10.0f, 20.0f, 0.1f), 1.0f);
  EXPECT_FLOAT_EQ(SeekSpeed(4.5f, 5.0f, 10.0f, 20.0f, 0.1f), 5.0f);
  EXPECT_FLOAT_EQ(SeekSpeed(5.0f, 0.0f, 10.0f, 20.0f, 0.1f), 3.0f);
  EXPECT_FLOAT_EQ(SeekSpeed(1.0f, 0.0f, 10.0f, 20.0f, 0.1f), 0.0f);

  // Far from the target: speed × dt; at the end: the target itself.
  EXPECT_EQ(SeekDirection(0, 0x4000, 10000.0f, 100.0f, 0.1f), 1000);
  // 0xC000 is nearer going down from 0, so the step is -1000 and wraps to 64536 in 16 bits.
  EXPECT_EQ(SeekDirection(0, 0xC000, 10000.0f, 100.0f, 0.1f), static_cast<u16>(-1000));
  // Only 256 units remain while a full step is 1000, so the turn lands on the target instead of
  // passing it.
  EXPECT_EQ(SeekDirection(0x3F00, 0x4000, 10000.0f, 100.0f, 0.1f), 0x4000);
  // Within the falloff the turn slows.
  const u16 near = SeekDirection(0, 50, 10000.0f, 100.0f, 0.001f);
  // At full speed the step would be 10000 × 0.001 = 10 units. The target is 50 away, inside the
  // falloff of 100, so the step is smaller but must not round down to nothing.
  EXPECT_GT(near, 0);
  EXPECT_LT(near, 10);
}

TEST(AIUtil, InterpolationAndSign) {
  // The input range may run downwards: with 5 mapped to 0 and 1 mapped to 10, an input of 7 lies
  // before the start and gives 0, and 3 lies halfway and gives 5.
  EXPECT_EQ(InterpolateRangeClamped(0.0f, 10.0f, 5.0f, 1.0f, 7.0f), 0.0f);
  EXPECT_FLOAT_EQ(InterpolateRangeClamped(0.0f, 10.0f, 5.0f, 1.0f, 3.0f), 5.0f);
  EXPECT_FLOAT_EQ(InterpolateRangeClamped(0.0f, 10.0f, 1.0f, 5.0f, -3.0f), 0.0f);
  // (4 - 1) / (5 - 1) = 0.75 of the way from 0 to 10.
  EXPECT_FLOAT_EQ(InterpolateRangeClamped(0.0f, 10.0f, 1.0f, 5.0f, 4.0f), 7.5f);
  EXPECT_FLOAT_EQ(Interpolate(2.0f, 4.0f, 0.25f), 2.5f);
  // Zero counts as positive, so a caller that multiplies by the sign does not lose its value at
  // zero.
  EXPECT_EQ(AIsgn(0.0f), 1.0f);
  EXPECT_EQ(AIsgn(-0.5f), -1.0f);
}

// It adds nothing to the match fixture and only gives these cases their own suite name.
class AIPadTest : public PlayerMatch {};

TEST_F(AIPadTest, TheRightStickIsReadBeyondItsDeadZoneInTheViewsFrame) {
  cAIPad unbound;
  // A pad bound to no global pad answers the same -1 as a stick at rest, so a caller can treat
  // both as no input.
  EXPECT_EQ(unbound.GetCStickMovementStickMagnitude(), -1.0f);
  cAIPad* pad = Pad(1);
  EXPECT_EQ(pad->m_pGlobalPad, &m_Pads[1]);
  m_Pads[1].polarAnalogRight = tzPolar{0x1000, 0.0f};
  EXPECT_EQ(pad->GetCStickMovementStickMagnitude(), -1.0f);
  m_Pads[1].polarAnalogRight = tzPolar{0x1000, 0.75f};
  // Both readings fit (magnitude - 0.5) / 0.5: 0 gives -1 and 0.75 gives 0.5. Inside the dead zone
  // the result is negative rather than clamped to 0.
  EXPECT_FLOAT_EQ(pad->GetCStickMovementStickMagnitude(), 0.5f);
  // The remap (0x4000 here) less a quarter turn: the stick's own angle.
  EXPECT_EQ(pad->GetCStickMovementStickDirection(), 0x1000);
  // 0x1000 + 0x6000 - 0x4000 = 0x3000: the stick's angle follows the camera although the stick has
  // not moved.
  cCameraManager::m_aJoystickRemap = 0x6000;
  EXPECT_EQ(pad->GetCStickMovementStickDirection(), 0x3000);
}

#if TZ_RELEASE
// A pad whose turbo action the case presses.
class TurboPad : public playertest::ScriptedStickPad {
public:
  // A query without the remap reads 0, so the turbo cases pass only if the AI pad asks for the
  // remapped button.
  float GetPressure(int button, bool remap) override { return button == PAD_TURBO && remap ? turbo : 0.0f; }
  float turbo = 0.0f;
};

TEST_F(AIPadTest, TheLeftStickIsReadBeyondTheMovementDeadZoneAndTurboBeyondAFifth) {
  cAIPad unbound;
  EXPECT_FALSE(unbound.IsTurboPressed());
  // With no global pad the magnitude counts as 0, and the dead zone of 0.3 gives (0 - 0.3) / 0.7.
  // This is not the right stick's -1.
  EXPECT_FLOAT_EQ(unbound.GetMovementStickMagnitude(), -0.3f / 0.7f);
  TurboPad global;
  cAIPad pad;
  pad.m_pGlobalPad = &global;
  // 0.2 itself does not count as pressed; the pressure has to exceed it.
  for (const auto& c : {std::pair<float, bool>{0.0f, false}, {0.2f, false}, {0.21f, true}, {1.0f, true}}) {
    global.turbo = c.first;
    EXPECT_EQ(pad.IsTurboPressed(), c.second) << c.first;
  }
  global.polarAnalogLeft = tzPolar{0x1000, 0.3f};
  EXPECT_FLOAT_EQ(pad.GetMovementStickMagnitude(), 0.0f);
  // (0.65 - 0.3) / 0.7 = 0.5, so the travel beyond the dead zone is stretched over 0 to 1.
  global.polarAnalogLeft = tzPolar{0x1000, 0.65f};
  EXPECT_FLOAT_EQ(pad.GetMovementStickMagnitude(), 0.5f);
  global.polarAnalogLeft = tzPolar{0x1000, 1.0f};
  EXPECT_FLOAT_EQ(pad.GetMovementStickMagnitude(), 1.0f);
  // The right stick plays no part.
  global.polarAnalogRight = tzPolar{0x7000, 0.0f};
  cCameraManager::m_aJoystickRemap = 0x4000;
  EXPECT_EQ(pad.GetMovementStickDirection(), 0x1000);
  cCameraManager::m_aJoystickRemap = 0x6000;
  EXPECT_EQ(pad.GetMovementStickDirection(), 0x3000);
  // 0xF000 + 0x6000 - 0x4000 = 0x11000, which 16 bits cut to 0x1000.
  global.polarAnalogLeft = tzPolar{0xF000, 1.0f};
  EXPECT_EQ(pad.GetMovementStickDirection(), 0x1000) << "wraps round";
  // The remap is static and outlives the case, so it is put back for the cases that follow.
  cCameraManager::m_aJoystickRemap = 0x4000;
}
#endif

TEST_F(AIPadTest, GetPlayerFromPadIndexFindsAScriptedPadsPlayer) {
  EXPECT_EQ(GetPlayerFromPadIndex(2), nullptr);
  m_Fielders[1][3]->SetAIPad(Pad(2));
  EXPECT_EQ(GetPlayerFromPadIndex(2), m_Fielders[1][3]);
  EXPECT_EQ(GetPlayerFromPadIndex(0), nullptr);
  // Home team first.
  m_Goalies[0]->SetAIPad(Pad(2));
  // The away fielder still has pad 2 as well, so this answer depends on the order of the search
  // and not on who was given the pad last.
  EXPECT_EQ(GetPlayerFromPadIndex(2), m_Goalies[0]);
  EXPECT_EQ(GetPlayerFromPadIndex(-1), nullptr);
  EXPECT_EQ(GetPlayerFromPadIndex(4), nullptr);
}

TEST_F(AIPadTest, DroppingTheBallFreesItAndSendsTheHolderBackToRunning) {
  cFielder* holder = m_Fielders[0][2];
  PlaceBall(holder->m_v3Position);
  holder->PickupBall(m_Ball);
  holder->m_eActionState = ACTION_RUNNING_WB;
  holder->m_aActualFacingDirection = 0x2000;
  holder->m_fActualSpeed = 3.0f;
  // The strafe, facing and speed are given values that differ from a plain reset, so the checks
  // below can tell what is cleared from what is carried over.
  holder->mActionRunningVars.eLastStrafeDirection = STRAFE_LEFT;
  DropBall();
  EXPECT_EQ(m_Ball->m_pOwner, nullptr);
  EXPECT_EQ(holder->GetBall(), nullptr);
  // For one second the ball cannot be picked up, which keeps the holder standing on it from taking
  // it straight back.
  EXPECT_NEAR(m_Ball->m_tNoPickupTimer.GetSeconds(), 1.0f, 1e-3f);
  EXPECT_EQ(m_Ball->m_v3Velocity.x, 0.0f);
  EXPECT_EQ(holder->m_eActionState, ACTION_RUNNING);
  // The wanted direction and speed come from the actual facing and speed, so the player runs on
  // without a jolt.
  EXPECT_EQ(holder->m_aDesiredMovementDirection, 0x2000);
  EXPECT_EQ(holder->m_fDesiredSpeed, 3.0f);
  EXPECT_EQ(holder->mActionRunningVars.eLastStrafeDirection, STRAFE_IDLE);

  // A keeper holding the ball goes back to positioning.
  PlaceBall(m_Goalies[1]->m_v3Position);
  m_Goalies[1]->PickupBall(m_Ball);
  m_Goalies[1]->mGoalieActionState = GOALIEACTION_MOVE_WB;
  m_Goalies[1]->mnSubstate = GOALIEMOVE_RUN;
  DropBall();
  EXPECT_EQ(m_Goalies[1]->mGoalieActionState, GOALIEACTION_MOVE);
  // The state it left is recorded as the previous one, so the change goes through the keeper's
  // bookkeeping.
  EXPECT_EQ(m_Goalies[1]->mPrevGoalieActionState, GOALIEACTION_MOVE_WB);
  EXPECT_EQ(m_Goalies[1]->mnSubstate, GOALIEMOVE_IDLE);
  EXPECT_EQ(m_Ball->m_pOwner, nullptr);
}

TEST_F(AIPadTest, TheInterimQuestionsAnswerFromDistancesWithinZeroToOne) {
  EXPECT_EQ(Fuzzy::GetPassDirection(m_Fielders[0][0], m_Fielders[0][1]).mData.i, DIR_UPFIELD);
  PlaceBall(V(0, 0, 0));
  Place(m_Fielders[0][0], V(1, 0, 0));
  Place(m_Fielders[0][1], V(10, 0, 0));
  // The ball lies at the origin with the two players 1 and 10 away from it. Only the order and the
  // limits are checked, not the exact scores.
  const f32 nearer = Fuzzy::GetSwapControllerScore(m_Fielders[0][0]).mData.f;
  const f32 farther = Fuzzy::GetSwapControllerScore(m_Fielders[0][1]).mData.f;
  EXPECT_GT(nearer, farther);
  EXPECT_LE(nearer, 1.0f);
  EXPECT_GE(farther, 0.0f);
  EXPECT_EQ(Fuzzy::GetSwapControllerScore(nullptr).mData.f, 0.0f);

  // The home side shoots at the away net (+x).
  cNet homeNet(0), awayNet(1);
  // The teams hold plain pointers to nets on this case's stack, which is why the last line clears
  // them.
  m_Teams[0].m_pNet = &homeNet;
  m_Teams[1].m_pNet = &awayNet;
  Place(m_Fielders[0][0], V(awayNet.m_v3NetLocation.x - 3.0f, 0, 0));
  Place(m_Fielders[0][1], V(-10, 0, 0));
  EXPECT_EQ(LikelyToScore(nullptr), 0.0f);

  // Openness: by the opponents near, and of a lane by the team's players.
  Place(m_Fielders[1][0], V(awayNet.m_v3NetLocation.x - 3.5f, 0, 0));
  // The opponent stands half a unit from the player, close enough to bring the openness below one
  // half.
  EXPECT_LT(Open(m_Fielders[0][0]), 0.5f);
  Place(m_Fielders[1][1], V(6, 0.5f, 0));
  Place(m_Fielders[1][2], V(10, 8, 0));
  Place(m_Fielders[1][3], V(10, -8, 0));
  EXPECT_LT(OpenToPosition(V(0, 0, 0), V(12, 0, 0), &m_Teams[1], nullptr, nullptr, true), 1.0f);
  // The opponent at (6, 0.5) is the one beside the lane, and the other two stand 8 to either side.
  // Leaving that one out through the fourth argument makes the lane fully open.
  EXPECT_EQ(OpenToPosition(V(0, 0, 0), V(12, 0, 0), &m_Teams[1], m_Fielders[1][1], nullptr, true), 1.0f);
  EXPECT_EQ(OpenToPosition(V(0, 0, 0), V(0, 1, 0), &m_Teams[1], nullptr, nullptr, true), 1.0f);
  // The nets are destroyed when the case ends, so the teams must let go of them before the fixture
  // is torn down.
  m_Teams[0].m_pNet = m_Teams[1].m_pNet = nullptr;
}

}  // namespace
