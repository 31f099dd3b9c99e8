// Free functions the match logic and the AI share: pitch and line geometry,
// the cheapest assignment of four players to four places, rotations, frames,
// seeking and interpolation; finding a pad's player and dropping the ball; and
// the developer's debug text.  Angles are 16-bit, positive counter-clockwise
// about z.
#pragma once

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/math/quaternion.h"
#include "engine/global/src/math/vector.h"

class cPlayer;

// ---- geometry ----------------------------------------------------------------------

// The nearest point on the pitch's boundary lines: on the nearer end line
// (ties go to the end line) or side line, on the side of the point's sign.
tzVector3 GetClosestPointOnSidelines(const tzVector3& v3Position);
// The point of segment AB nearest to C.
tzVector3 GetClosestPointOnLineABFromPointC(const tzVector3& v3A, const tzVector3& v3B, const tzVector3& v3C);
// For a 4×4 cost matrix (row-major, matrix[row][column]), the column chosen
// for each row: all different, least total cost, the earliest permutation
// (lexicographic) on a tie.
void SortToMinimizeTotalSum(int dest_sorted[4], const f32 matrix[4][4]);
// The shortest-arc rotation from the first vector's direction to the second's.
void GetRotationBetweenVectors(tzQuaternion& quat, const tzVector3& v3Vec1, const tzVector3& v3Vec2);
// x and y turned about z by the angle; z kept.
void RotateVectorZAxis(tzVector3& v3VecOut, const tzVector3& v3VecIn, u16 aZRotAngle);
// A point of the frame at v3RefPosition turned by aRefAngle, in the world; and
// back (z passes through).
void GetWorldPoint(tzVector3& v3WorldPointOut, const tzVector3& v3LocalPointIn, const tzVector3& v3RefPosition,
                   u16 aRefAngle);
void GetLocalPoint(tzVector3& v3LocalPointOut, const tzVector3& v3WorldPointIn, const tzVector3& v3RefPosition,
                   u16 aRefAngle);
// The plane (n, n·position + offset), n the normalised normal.
void MakePerpendicularPlane(const tzVector3& v3Position, const tzVector3& v3Normal, tzVector4& v4Plane,
                            f32 fPlaneOffset);

// ---- seeking and interpolation ------------------------------------------------------------

// Current moved toward desired by accel·dt (from below) or decel·dt (from
// above), without overshooting.
f32 SeekSpeed(f32 fCurrent, f32 fDesired, f32 fSeekAccel, f32 fSeekDecel, f32 fDeltaT);
// The character's angle seek: turns at fSeekSpeed (angle units a second),
// slowing within fFalloff of the target, snapping to it instead of overshooting.
u16 SeekDirection(u16 aCurrent, u16 aDesired, f32 fSeekSpeed, f32 fFalloff, f32 fDeltaT);
// 1 for 0 or more, else -1.
f32 AIsgn(f32 fValue);
// fMin + fPercent·(fMax - fMin).
f32 Interpolate(f32 fMin, f32 fMax, f32 fPercent);
// fRangeVal clamped between fRangeMin and fRangeMax (either may be larger),
// then mapped so that fRangeMin gives fMin and fRangeMax gives fMax.
f32 InterpolateRangeClamped(f32 fMin, f32 fMax, f32 fRangeMin, f32 fRangeMax, f32 fRangeVal);

// ---- players and the ball -------------------------------------------------------------------

// The first player (home team first, players 0 to 4) whose controller is bound
// to the pad of that port, or null.
cPlayer* GetPlayerFromPadIndex(int padIndex);
// The ball is free for 1 s; a holder lets it go (the ball stops) and runs on
// (a keeper returns to its positioning).
void DropBall();

// ---- debug text (developer tools and debug views) -------------------------------------------

#if !TZ_RELEASE
// The text on a background one row high from (x, y) on the debug text view;
// null colours take the defaults.
void Draw2dText(int _x, int _y, const char* text, const tzColour* textColour = nullptr,
                const tzColour* bgColour = nullptr);
// The text centred on the position's projection, over a translucent box.
void Draw3DDebugText(const tzVector3& v3Position, const char* string);
#endif
