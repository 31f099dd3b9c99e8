// The AI scripts' distance questions: one ground distance (or the ball's
// height) turned into a confidence by a linear ramp between two tuning
// distances.  Close to, near to and far from the ball, a net, a goalkeeper,
// another player, the current mark, a formation position and the boundary
// lines; the goalkeeper out of its net; the ball's height; control of the
// ball; and the two ideal distances that peak at one distance and fall off on
// both sides.
//
// Every question returns 0 to 1, answers 0 for a missing subject, and changes
// nothing.  The ramps come from the match's FuzzyTweaks and, in the
// development program, from the constants below.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"
#include "global/src/ai/fuzzyvariant.h"

class FuzzyTweaks;
class Goalie;
class cBall;
class cFielder;
class cNet;
class cPlayer;
class cTeam;

// ---- tuning (no confidence, full confidence) --------------------------------------

#if !TZ_RELEASE
extern tzVector2 g_vCloseGoalieConfidenceDistance;         // (6, 1)
// g_vNearGoalieConfidenceDistance and g_vFarGoalieConfidenceDistance are
// fuzzyquestions.h's.
extern tzVector2 g_vReallyCloseToBallDistanceConfidence;   // (2.2, 1)
// g_vCloseToSidelineDistanceConfidence is fuzzyquestions.h's.
extern tzVector2 g_vNearToSidelineDistanceConfidence;      // (5, 1)
extern tzVector2 g_vFarFromSidelineDistanceConfidence;     // (3, 8)
extern tzVector2 g_vOutOfNetConfidenceDistance;            // (0.5, 4)
extern tzVector2 g_CloseToFormationPositionDistance;       // (4, 0.2)
extern tzVector2 g_NearToFormationPositionDistance;        // (7.5, 0.5)
extern tzVector2 g_FarToFormationPositionDistance;         // (4, 10)
// g_vIdealDistanceForShooting (ideal 10, spread 6.5) is fuzzyquestions.h's.
#endif
// The ball-position weight of the formation position the questions measure
// to is formation.h's g_fBallPosFormationWeight.

// ---- the ramp and the geometry --------------------------------------------------

// 1 when x equals y; else (value - x) / (y - x) clamped to [0, 1], a NaN 0.
inline f32 ConfidenceRamp(f32 value, f32 x, f32 y) { return FuzzyRamp(value, x, y); }
inline f32 ConfidenceRamp(f32 value, const tzVector2& v) { return FuzzyRamp(value, v.x, v.y); }

// The match's tuning table (null without a match).
const FuzzyTweaks* FuzzyTuning();
// The ground distance between two positions.
f32 FuzzyGroundDistance(const tzVector3& a, const tzVector3& b);
// The spot of the net's goal line between the posts nearest to the position:
// the net's x and z, the position's y clamped to half the net width.
tzVector3 GoalMouthPoint(const cNet* pNet, const tzVector3& v3Position);
// The other team of a team (null without one).
cTeam* FuzzyOtherTeam(const cTeam* pTeam);

// ---- questions ----------------------------------------------------------------------

f32 CloseToBall(cPlayer* pPlayer);
f32 NearToBall(cPlayer* pPlayer);
f32 FarToBall(cPlayer* pPlayer);
f32 ReallyCloseToBall(cPlayer* pPlayer);

f32 CloseToMyNet(cPlayer* pPlayer);
f32 NearToMyNet(cPlayer* pPlayer);
f32 FarToMyNet(cPlayer* pPlayer);
f32 CloseToTheirNet(cPlayer* pPlayer);
f32 NearToTheirNet(cPlayer* pPlayer);
f32 FarToTheirNet(cPlayer* pPlayer);

// The ball to the current fielder's own net and to its other team's (0
// without a current fielder).
f32 CloseToMyNetB(cBall* pBall);
f32 NearToMyNetB(cBall* pBall);
f32 FarToMyNetB(cBall* pBall);
f32 CloseToTheirNetB(cBall* pBall);
f32 NearToTheirNetB(cBall* pBall);
f32 FarToTheirNetB(cBall* pBall);

f32 CloseToTheirGoalie(cPlayer* pPlayer);
f32 NearToTheirGoalie(cPlayer* pPlayer);
f32 FarToTheirGoalie(cPlayer* pPlayer);

// Two different players: the goalkeeper ramps when either is a goalkeeper,
// else the teammate or the opponent ramps.  Symmetric.
f32 CloseTo(const cPlayer* pPlayer1, const cPlayer* pPlayer2);
f32 NearTo(const cPlayer* pPlayer1, const cPlayer* pPlayer2);
f32 FarTo(const cPlayer* pPlayer1, const cPlayer* pPlayer2);

// The fielder to the current mark; the player to the current fielder.
f32 CloseToMark(cFielder* pFielder);
f32 NearToMark(cFielder* pFielder);
f32 FarToMark(cFielder* pFielder);
f32 NearToMe(cPlayer* pPlayer);

// The fielder to the position its team's formation gives it.
f32 CloseToFormationPosition(cFielder* pFielder);
f32 NearToFormationPosition(cFielder* pFielder);
f32 FarToFormationPosition(cFielder* pFielder);

// The fielder to the nearest of the four boundary lines (the end walls
// count).
f32 CloseToSideline(cFielder* pFielder);
f32 NearToSideline(cFielder* pFielder);
f32 FarFromSideline(cFielder* pFielder);

f32 OutOfNet(Goalie* pGoalie);
// 0 unless the fielder owns the ball; then by its distance from the ball.
f32 InControlOfBall(cFielder* pFielder);
f32 High(cBall* pBall);
f32 ReallyHigh(cBall* pBall);

// Peaks at the ideal distance, 0 at the ideal minus and plus the spread.
f32 AtIdealDistanceForShooting(cFielder* pFielder);
#if TZ_RELEASE
f32 AtIdealDistanceForTackling(const cPlayer* pFielder1, const cPlayer* pFielder2);
#else
f32 AtIdealDistanceForTackling(const cFielder* pFielder1, const cFielder* pFielder2);
#endif
