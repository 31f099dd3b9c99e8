// The AI scripts' questions that the match core asks: where a lead pass looks
// for its point, how good a new holder of the pad a player would be, how
// likely a shot scores from where it stands, and the geometry the space
// searches score positions with (how open a position or a lane is, how
// squarely a position faces a goal, how near it is to a side-line or a
// goalkeeper).
//
// Interim: each answers simply, from distances and angles, in 0 to 1 (the
// pass direction is always upfield) until the play scripts come.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"
#include "global/src/ai/fuzzyvariant.h"

class cFielder;
class cNet;
class cPlayer;
class cTeam;

// Where a space search looks from its centre.
enum eFieldDirection : s32 {
  DIR_NONE = 0,
  DIR_UPFIELD = 1,
  DIR_DOWNFIELD = 2,
  DIR_TOWARD_TARGET = 3,
  DIR_AWAYFROM_TARGET = 4,
  DIR_CUSTOM = 5,
};

// ---- tuning (no confidence, full confidence) --------------------------------------

// Nearness to a goalkeeper.
extern tzVector2 g_vNearGoalieConfidenceDistance;        // (12, 1)
// Farness of a field player from its own goalkeeper.
extern tzVector2 g_vFarGoalieConfidenceDistance;         // (5, 15)
// Nearness to a side-line.
extern tzVector2 g_vCloseToSidelineDistanceConfidence;   // (2, 0.5)
// The ideal distance from the goal mouth for a shot and the width of its
// triangle.
extern tzVector2 g_vIdealDistanceForShooting;            // (10, 6.5)
// Crowding of a position by a player: the open and the wide-open radii.
extern tzVector2 g_vOpenRadius;                          // (5, 1)
extern tzVector2 g_vWideOpenRadius;                      // (10, 1)
// The angle (degrees from straight out of the goal) where the front-of-net
// degree has fallen to its mid score, and where it reaches 0.
extern f32 g_fFrontOfNetMidAngle;                        // 55
extern f32 g_fFrontOfNetMaxAngle;                        // 85
extern f32 g_fFrontOfNetMidScore;                        // 0.75

// Interim: the desired speed below which a fielder without a pad faces the
// ball (ShouldIStrafeBall).
constexpr f32 FUZZY_STRAFE_BALL_SLOW_SPEED = 2.0f;

namespace Fuzzy {

// The direction (an eFieldDirection payload) in which a lead pass from the
// passer to the target searches for its point (interim: upfield).
FuzzyVariant GetPassDirection(cPlayer* pPasser, cPlayer* pTarget);
// How good the player would be as the new holder of the pad (a float
// payload, 0 to 1), higher the nearer it is to the ball (0 without a ball).
FuzzyVariant GetSwapControllerScore(cPlayer* pPlayer);
// How much the fielder should face the ball while it runs (a float payload,
// the strafe score).  Interim (until the loose-ball and marking scripts come, the play scripts' strafe questions):
// 0 for the ball's carrier; 1 when a goalkeeper holds it, or
// when no pad drives the fielder and it wants to move slower than
// FUZZY_STRAFE_BALL_SLOW_SPEED; else 0.
FuzzyVariant ShouldIStrafeBall(cFielder* pFielder);
// How much it should face its mark (interim until the loose-ball and marking scripts come: 0).
FuzzyVariant ShouldIStrafeMark(cFielder* pFielder);

}  // namespace Fuzzy

// How likely a shot by the fielder from where it stands scores, 0 to 1
// (interim: nearer the other goal is likelier).
f32 LikelyToScore(cFielder* pFielder);
// How likely a shot from the position beats the goalkeeper into the net, 0 to
// 1 (interim: nearer the net is likelier).
f32 LikelyToScoreFromPosition(const tzVector3& v3Position, const tzVector3& v3GoaliePosition, const cNet* pNet,
                              bool bChip);
// How open the fielder stands of opponents, 0 to 1 (interim: by the nearest
// opponent's distance).
f32 Open(cFielder* pFielder);
// How open the lane from one point to the other is of the team's players,
// leaving out the two given, 0 to 1 (interim: by the nearest player's
// distance from the lane; every player of both teams without a team).
f32 OpenToPosition(const tzVector3& v3From, const tzVector3& v3To, const cTeam* pTeam, const cPlayer* pIgnore1,
                   const cPlayer* pIgnore2, bool bFlag);
// How free the position is of the team's players (and, with pIgnore given,
// of the other team's players but pIgnore), 0 to 1: each crowding player met
// in slot order takes its crowding ramp over the radii (g_vOpenRadius without
// them), at half the weight of the one before.
f32 OpenPosition(const tzVector3& v3Position, const cTeam* pTeam, const cPlayer* pIgnore,
                 const tzVector2* pRadii = nullptr);
// OpenPosition with g_vWideOpenRadius.
f32 WideOpenPosition(const tzVector3& v3Position, const cTeam* pTeam, const cPlayer* pIgnore);
// How squarely the position lies in front of the net, 0 to 1: 1 straight out
// of the goal, the mid score at the mid angle, 0 from the max angle on (0
// without a net).
f32 PositionIsInFrontOfNet(const tzVector3& v3Position, const cNet* pNet);
// How near the position is to a side-line, 0 to 1.
f32 NearToSideline(const tzVector3& v3Position);
// How near the position is to the goalkeeper's, 0 to 1.
f32 NearToGoaliePosition(const tzVector3& v3Position, const tzVector3& v3GoaliePosition);
// The rating of the fielder's distance from the other goal for a shot, 0 to 1
// (interim: as LikelyToScore).
f32 PlayerShotDistance(cFielder* pFielder);
// How far the other goalkeeper stands out of position, 0 to 1 (interim: by
// its distance from the middle of its goal line).
f32 GoalieOutOfPosition(cFielder* pFielder);
