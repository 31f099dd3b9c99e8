// The AI's shared geometry, seeking and interpolation, the pad's player, the
// ball drop and the developer's debug text.
#include "global/src/ai/aiutil.h"

#include <cmath>
#include <cstring>

#include "engine/global/src/debug/devtools.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/math/scalar.h"
#include "engine/global/src/gl/glfont.h"
#include "global/src/ai/aipad.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/field.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/headtracking.h"
#include "global/src/ai/player.h"
#include "global/src/ai/team.h"

namespace {

// A dropped ball is free this long.
constexpr f32 kAIUtilDropBallFreeTime = 1.0f;
// The shortest-arc rotation's thresholds on the cosine.
constexpr f32 kAIUtilParallelCos = 0.99999f;
// The best total before the first permutation.
constexpr f32 kAIUtilSortStartBest = 1e11f;

f32 AIUtilDot(const tzVector3& a, const tzVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

tzVector3 AIUtilCross(const tzVector3& a, const tzVector3& b) {
  return tzVector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

f32 AIUtilLength(const tzVector3& v) { return std::sqrt(AIUtilDot(v, v)); }

f32 AIUtilDistance(const tzVector3& a, const tzVector3& b) {
  return AIUtilLength(tzVector3{a.x - b.x, a.y - b.y, a.z - b.z});
}

}  // namespace

// ---- geometry ----------------------------------------------------------------------

tzVector3 GetClosestPointOnSidelines(const tzVector3& v3Position) {
  const f32 X = FIELD_GOAL_LINE_X;
  const f32 Y = FIELD_SIDE_LINE_Y;
  const f32 x = v3Position.x;
  const f32 y = v3Position.y;
  // Each side compares the distance to the nearer of two parallel lines, measured from inside or
  // outside the pitch. A tie goes to the goal line, a coordinate of exactly 0 to the positive
  // side, and the result lies on the ground.
  if (std::fabs(X - std::fabs(x)) <= std::fabs(Y - std::fabs(y))) return tzVector3{x >= 0.0f ? X : -X, y, 0.0f};
  return tzVector3{x, y >= 0.0f ? Y : -Y, 0.0f};
}

tzVector3 GetClosestPointOnLineABFromPointC(const tzVector3& v3A, const tzVector3& v3B, const tzVector3& v3C) {
  const tzVector3 ab = {v3B.x - v3A.x, v3B.y - v3A.y, v3B.z - v3A.z};
  const f32 len2 = AIUtilDot(ab, ab);
  // A segment of no length has only its one point.
  if (len2 <= 0.0f) return v3A;
  const tzVector3 ac = {v3C.x - v3A.x, v3C.y - v3A.y, v3C.z - v3A.z};
  const f32 t = AIUtilDot(ac, ab) / len2;
  const tzVector3 p = {v3A.x + t * ab.x, v3A.y + t * ab.y, v3A.z + t * ab.z};
  const f32 len = std::sqrt(len2);
  const f32 da = AIUtilDistance(p, v3A);
  const f32 db = AIUtilDistance(p, v3B);
  // A point on the line lies between the ends just when neither end is farther away than the
  // segment's length.
  if (da <= len && db <= len) return p;
  return da < db ? v3A : v3B;
}

// Tries all 24 ways to give each row its own column and leaves row i's column in dest_sorted[i].
// Equal totals keep the first one found, and dest_sorted stays untouched if no total is below the
// starting best.
void SortToMinimizeTotalSum(int dest_sorted[4], const f32 matrix[4][4]) {
  f32 best = kAIUtilSortStartBest;
  for (int a = 0; a < 4; ++a) {
    for (int b = 0; b < 4; ++b) {
      if (b == a) continue;
      for (int c = 0; c < 4; ++c) {
        if (c == a || c == b) continue;
        // The columns 0 to 3 add up to 6, so the last one is what remains: a = 0, b = 2, c = 3
        // leaves 1.
        const int d = 6 - a - b - c;
        const f32 sum = matrix[0][a] + matrix[1][b] + matrix[2][c] + matrix[3][d];
        if (sum < best) {
          best = sum;
          dest_sorted[0] = a;
          dest_sorted[1] = b;
          dest_sorted[2] = c;
          dest_sorted[3] = d;
        }
      }
    }
  }
}

void GetRotationBetweenVectors(tzQuaternion& quat, const tzVector3& v3Vec1, const tzVector3& v3Vec2) {
  const f32 l1 = AIUtilLength(v3Vec1);
  const f32 l2 = AIUtilLength(v3Vec2);
  // A vector of no length has no direction; a cosine of 1 then selects the identity below and
  // avoids dividing by zero.
  const f32 d = l1 > 0.0f && l2 > 0.0f ? AIUtilDot(v3Vec1, v3Vec2) / (l1 * l2) : 1.0f;
  if (d > kAIUtilParallelCos) {
    quat.x = quat.y = quat.z = 0.0f;
    quat.w = 1.0f;
    return;
  }
  // Opposite vectors need their own case, because s below goes to 0 there and k would divide by
  // it.
  if (d < -kAIUtilParallelCos) {
    // A half turn about an axis square to the first vector.
    const bool flat = v3Vec1.x > v3Vec1.z || v3Vec1.y > v3Vec1.z;
    tzVector3 axis = AIUtilCross(flat ? tzVector3{0.0f, 0.0f, 1.0f} : tzVector3{1.0f, 0.0f, 0.0f}, v3Vec1);
    const f32 la = AIUtilLength(axis);
    if (la > 0.0f) axis = tzVector3{axis.x / la, axis.y / la, axis.z / la};
    quat.x = axis.x;
    quat.y = axis.y;
    quat.z = axis.z;
    quat.w = 0.0f;
    return;
  }
  // For an angle t between the vectors, s is 2 cos(t/2), so half of it is the quaternion's w, and
  // the scaled cross product has length sin(t/2). At a right angle d is 0, s is about 1.414, and
  // both w and the vector part's length come to about 0.707.
  const f32 s = std::sqrt(2.0f * (1.0f + d));
  const tzVector3 c = AIUtilCross(v3Vec1, v3Vec2);
  const f32 k = 1.0f / (s * l1 * l2);
  quat.x = c.x * k;
  quat.y = c.y * k;
  quat.z = c.z * k;
  quat.w = 0.5f * s;
}

void RotateVectorZAxis(tzVector3& v3VecOut, const tzVector3& v3VecIn, u16 aZRotAngle) {
  const f32 c = tzCos(aZRotAngle);
  const f32 s = tzSin(aZRotAngle);
  // Copied first so that the output may be the same object as the input; otherwise the new x would
  // spoil the y computed from it.
  const tzVector3 in = v3VecIn;
  v3VecOut.x = in.x * c - in.y * s;
  v3VecOut.y = in.x * s + in.y * c;
  v3VecOut.z = in.z;
}

// Turns about the z axis first, then moves by the reference position. Height is passed through:
// the reference's z is not added.
void GetWorldPoint(tzVector3& v3WorldPointOut, const tzVector3& v3LocalPointIn, const tzVector3& v3RefPosition,
                   u16 aRefAngle) {
  tzVector3 turned;
  RotateVectorZAxis(turned, v3LocalPointIn, aRefAngle);
  v3WorldPointOut = tzVector3{turned.x + v3RefPosition.x, turned.y + v3RefPosition.y, v3LocalPointIn.z};
}

// Undoes GetWorldPoint, so the steps run in reverse: the offset is taken first, then turned by the
// negated angle, which wraps in 16 bits (0x4000 becomes 0xC000).
void GetLocalPoint(tzVector3& v3LocalPointOut, const tzVector3& v3WorldPointIn, const tzVector3& v3RefPosition,
                   u16 aRefAngle) {
  const tzVector3 offset = {v3WorldPointIn.x - v3RefPosition.x, v3WorldPointIn.y - v3RefPosition.y, v3WorldPointIn.z};
  RotateVectorZAxis(v3LocalPointOut, offset, static_cast<u16>(-aRefAngle));
  v3LocalPointOut.z = v3WorldPointIn.z;
}

void MakePerpendicularPlane(const tzVector3& v3Position, const tzVector3& v3Normal, tzVector4& v4Plane,
                            f32 fPlaneOffset) {
  tzVector3 n = v3Normal;
  const f32 l = AIUtilLength(n);
  if (l > 0.0f) n = tzVector3{n.x / l, n.y / l, n.z / l};
  v4Plane.x = n.x;
  v4Plane.y = n.y;
  v4Plane.z = n.z;
  // Points on the plane satisfy n.x * x + n.y * y + n.z * z = w, so a positive offset moves the
  // plane along its normal. Position (3, 0, 0), normal (2, 0, 0) and offset 1 give (1, 0, 0, 4).
  v4Plane.w = AIUtilDot(n, v3Position) + fPlaneOffset;
}

// ---- seeking and interpolation ------------------------------------------------------------

f32 SeekSpeed(f32 fCurrent, f32 fDesired, f32 fSeekAccel, f32 fSeekDecel, f32 fDeltaT) {
  if (fCurrent <= fDesired) {
    fCurrent += fSeekAccel * fDeltaT;
    // Stops at the target instead of overshooting: from 4 towards 5 at 20 per second, a step of
    // 0.1 s reaches 6 and is cut to 5.
    if (fCurrent > fDesired) fCurrent = fDesired;
  } else {
    fCurrent -= fSeekDecel * fDeltaT;
    if (fCurrent < fDesired) fCurrent = fDesired;
  }
  return fCurrent;
}

u16 SeekDirection(u16 aCurrent, u16 aDesired, f32 fSeekSpeed, f32 fFalloff, f32 fDeltaT) {
  // The wrapped difference read as signed gives the shorter way round: from 0xF000 to 0x1000 it is
  // +0x2000. An exact half turn reads as -0x8000 and so turns the negative way.
  const s32 d = static_cast<s16>(static_cast<u16>(aDesired - aCurrent));
  if (d == 0) return aCurrent;
  const s32 a = d < 0 ? -d : d;
  s32 step = 0;
  if (fSeekSpeed > 0.0f) {
    if (static_cast<f32>(a) < fFalloff) {
      // Inside the falloff the turning speed shrinks with the square of the remaining angle, and
      // this is its closed form over the whole step, so it cannot overshoot. With speed 10000,
      // falloff 1000, 500 left and 0.1 s, k is 100, the remainder 100 / (0.1 + 0.2) = 333.3 and
      // the step 166.
      const f32 k = fFalloff * fFalloff / fSeekSpeed;
      step = tzTruncateToIntOrZero(static_cast<f32>(a) - k / (fDeltaT + k / static_cast<f32>(a)));
    } else {
      step = tzTruncateToIntOrZero(fDeltaT * fSeekSpeed);
    }
  }
  // A speed of zero or less leaves step at 0, which returns the current direction unchanged.
  if (a >= step) return static_cast<u16>(aCurrent + (d < 0 ? -step : step));
  return aDesired;
}

// Zero counts as positive, so the result is never 0.
f32 AIsgn(f32 fValue) { return fValue >= 0.0f ? 1.0f : -1.0f; }

// Not clamped: a percentage outside 0 to 1 goes beyond the two ends.
f32 Interpolate(f32 fMin, f32 fMax, f32 fPercent) { return fMin + fPercent * (fMax - fMin); }

f32 InterpolateRangeClamped(f32 fMin, f32 fMax, f32 fRangeMin, f32 fRangeMax, f32 fRangeVal) {
  const f32 lo = fRangeMin < fRangeMax ? fRangeMin : fRangeMax;
  const f32 hi = fRangeMin < fRangeMax ? fRangeMax : fRangeMin;
  const f32 v = fRangeVal < lo ? lo : (fRangeVal > hi ? hi : fRangeVal);
  // An empty range has only its one value, which gives fMin.
  if (fRangeMax == fRangeMin) return fMin;
  // The range may run downwards, since only the clamp uses the sorted ends. Mapping 4 in the range
  // 10 to 2 onto 0 to 1 gives (4 - 10) / (2 - 10) = 0.75.
  return fMin + (v - fRangeMin) / (fRangeMax - fRangeMin) * (fMax - fMin);
}

// ---- players and the ball -------------------------------------------------------------------

cPlayer* GetPlayerFromPadIndex(int padIndex) {
  if (padIndex < 0 || padIndex >= AIPAD_NUM_PADS) return nullptr;
  const cGlobalPad* pad = AIPadManager::mAIPads[padIndex].m_pGlobalPad;
  // Without this, an unbound pad would match any player whose own pad is null.
  if (pad == nullptr) return nullptr;
  for (cTeam* team : g_pTeams) {
    if (team == nullptr) continue;
    for (cPlayer* player : team->m_pPlayers) {
      if (player != nullptr && player->GetGlobalPad() == pad) return player;
    }
  }
  return nullptr;
}

void DropBall() {
  cBall* ball = g_pBall;
  if (ball == nullptr) return;
  // Set before the owner is looked at, so a ball that is already loose gets the time as well.
  ball->m_tNoPickupTimer.SetSeconds(kAIUtilDropBallFreeTime);
  cPlayer* holder = ball->m_pOwner;
  if (holder == nullptr) return;
  holder->ReleaseBall();
  ball->SetVelocity(tzVector3{}, SPINTYPE_NONE, nullptr);
  if (holder->IsFielderType()) {
    cFielder* fielder = static_cast<cFielder*>(holder);
    if (fielder->m_pHeadTrack != nullptr) fielder->m_pHeadTrack->m_bTrackOOI = true;
    // A fielder in another action enters running with its desired directions and speed equal to
    // its actual ones, so it does not swing towards targets left over from that action. One
    // already running keeps its own.
    if (fielder->m_eActionState != ACTION_RUNNING) {
      fielder->mActionRunningVars.eLastStrafeDirection = STRAFE_IDLE;
      fielder->m_aActualMovementDirection = fielder->m_aActualFacingDirection;
      fielder->m_aDesiredFacingDirection = fielder->m_aActualFacingDirection;
      fielder->m_aDesiredMovementDirection = fielder->m_aActualFacingDirection;
      fielder->m_fDesiredSpeed = fielder->m_fActualSpeed;
      fielder->mActionRunningVars.bFirstCycleOfTurbo = false;
    }
    // Runs while m_eActionState still names the action being left; the state changes only
    // afterwards.
    fielder->CleanUpAction();
    fielder->m_eActionState = ACTION_RUNNING;
  } else if (holder->IsGoalieType()) {
    static_cast<Goalie*>(holder)->InitActionMove();
  }
}

// ---- debug text -------------------------------------------------------------------------------

#if !TZ_RELEASE
namespace {

// One character cell of the debug text, in the debug view's units.
constexpr f32 kAIUtilTextCellWidth = 10.0f;
constexpr f32 kAIUtilTextCellHeight = 12.0f;

tzColour AIUtilColour(u8 r, u8 g, u8 b, u8 a) {
  tzColour c;
  c.Set(r, g, b, a);
  return c;
}

}  // namespace

void Draw2dText(int _x, int _y, const char* text, const tzColour* textColour, const tzColour* bgColour) {
  if (text == nullptr) return;
  const tzColour fg = textColour != nullptr ? *textColour : AIUtilColour(0xFF, 0xFF, 0xFF, 0xFF);
  const tzColour bg = bgColour != nullptr ? *bgColour : AIUtilColour(0x00, 0x00, 0x00, 0x85);
  // The debug view draws text only: the background colour is taken but no
  // box is drawn behind the row.
  (void)bg;
  glFontBegin(/*shadow=*/false);
  glFontPrint(GLV_Debug, static_cast<f32>(_x), static_cast<f32>(_y), fg, text);
  glFontEnd();
}

void Draw3DDebugText(const tzVector3& v3Position, const char* string) {
  if (string == nullptr) return;
  tzVector3 p;
  glViewProjectPoint(GLV_Characters, v3Position, p);
  // Maps view coordinates of -1 to 1 onto a 640 by 480 screen: p.x = 0.5 lands at 480.
  const f32 x = 320.0f + 320.0f * p.x;
  const f32 y = 240.0f + 240.0f * p.y;
  // A point the view cannot place (at the eye) has no screen position.
  if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1.0e6f || std::fabs(y) > 1.0e6f) return;
  const f32 width = kAIUtilTextCellWidth * static_cast<f32>(std::strlen(string));
  const tzColour bg = AIUtilColour(0x00, 0x00, 0x00, 0x85);
  // Centres the text on the point: five characters are 50 wide, so the row starts 25 to the left
  // and 6 less in y.
  Draw2dText(static_cast<int>(x - 0.5f * width), static_cast<int>(y - 0.5f * kAIUtilTextCellHeight), string, nullptr,
             &bg);
}
#endif
