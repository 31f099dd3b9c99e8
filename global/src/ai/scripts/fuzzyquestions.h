// The AI scripts' questions that look at more than one distance: where
// players face and move, whether a player stands between two points, how free
// a position or a lane is of players, whether a defender can reach a pass or a
// shot, how squarely a position sees a goal and how much of its mouth is open,
// and the compound questions of breakaway, pressure and attack.  The match
// core's space searches and shot meter, the field players and the audio ask
// them directly, as do the scripts.
//
// Every question returns 0 to 1, answers 0 for a missing player, fielder, net
// or ball, and changes nothing.  The development program takes its limits from
// the constants below, the release program from the match's FuzzyTweaks.
//
// Besides: the position questions the space searches score with.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"
#include "global/src/ai/fuzzyvariant.h"

class cBall;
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

// The limits of the questions below (the release program reads the same
// limits from its tuning table instead).
// The closing and separating speeds of full confidence.
extern f32 g_fClosingSpeedMax;                           // 7
extern f32 g_fSeparatingSpeedMax;                        // 7
// The lead along x of full confidence, up- and downfield.
extern f32 g_fUpfieldMaxDistance;                        // 5
extern f32 g_fDownfieldMaxDistance;                      // 5
// InBetween's cone: the distances from its start over which it widens, and
// its width at those two distances.
extern tzVector2 g_vInBetweenInterceptRange;             // (1, 4)
extern tzVector2 g_vInBetweenConeWidth;                  // (2, 15)
// Crowding of a position by a player: the open and the wide-open radii.
extern tzVector2 g_vOpenRadius;                          // (5, 1)
extern tzVector2 g_vWideOpenRadius;                      // (10, 1)
// A lane's width grows over the first distances along it from the first to
// the second offset; the second offset is also the farthest a blocker stands.
extern tzVector2 g_vGetOpenPassLaneDist;                 // (0.1, 5)
extern tzVector2 g_vGetOpenPassLaneOffset;               // (2, 4)
// The angle (degrees from straight out of the goal) where the front-of-net
// degree has fallen to its mid score, and where it reaches 0.
extern f32 g_fFrontOfNetMidAngle;                        // 55
extern f32 g_fFrontOfNetMaxAngle;                        // 85
extern f32 g_fFrontOfNetMidScore;                        // 0.75
// The weights of nearness and of closing speed in Pressured.
extern f32 g_fPressuredNearWeight;                       // 0.45
extern f32 g_fPressuredClosingWeight;                    // 0.55


// ---- facing and motion --------------------------------------------------------

// a faces b: 1 within the full-confidence angle of straight at it, 0 beyond
// the no-confidence angle.
f32 Facing(const cPlayer* a, const cPlayer* b);
// Both face each other: the mean of the two Facing answers.
f32 FaceToFace(const cPlayer* a, const cPlayer* b);
// The fielder faces the script's current fielder (0 without one).
f32 FacingMe(const cFielder* pFielder);
// The rate at which the two players' ground distance shrinks (ClosingTo) or
// grows (SeparatingFrom), on a ramp up to its limit; 0 for two players on one
// spot.  Symmetric.
f32 ClosingTo(const cPlayer* a, const cPlayer* b);
f32 SeparatingFrom(const cPlayer* a, const cPlayer* b);
// a's lead along x over `from` toward the net a attacks (UpfieldFrom) or
// toward a's own net (DownfieldFrom), on a ramp up to its limit.
f32 UpfieldFrom(const cFielder* a, const cPlayer* from);
f32 DownfieldFrom(const cFielder* a, const cFielder* from);

// ---- between -----------------------------------------------------------------------

// P stands beside segment AB, inside a cone that starts narrow at A and
// widens toward B: 1 on the segment, falling to 0 at the cone's edge; 0 when
// the foot of P on the segment is one of its ends.
f32 InBetween(const tzVector3& P, const tzVector3& A, const tzVector3& B);
// The fielder stands between the ball (or the other fielder) and its own net.
f32 InBetweenMyNetAnd(const cFielder* pFielder, const cBall* pBall);
f32 InBetweenMyNetAnd(const cFielder* pFielder, const cFielder* pOtherFielder);

// ---- openness ------------------------------------------------------------------------

// How free the position is of the team's players (and, with pPlayer given, of
// the other team's players but the one at pPlayer's index), 0 to 1: each
// crowding player that is not incapacitated, met in index order (the team's
// before the other team's at each index), adds its crowding ramp over the
// radii (g_vOpenRadius without them) at half the weight of the one before.
// 1 without a team.
f32 OpenPosition(const tzVector3& v3Position, const cTeam* pTeam, const cPlayer* pPlayer,
                 const tzVector2* pRadii = nullptr);
// OpenPosition with the wide-open radii.
f32 WideOpenPosition(const tzVector3& v3Position, const cTeam* pTeam, const cPlayer* pPlayer);
// The fielder is free of opponents, their keeper included.
f32 Open(const cFielder* pFielder);
// The fielder is free of opponents and teammates (the wide radii).
f32 WideOpen(const cFielder* pFielder);

// ---- lanes ------------------------------------------------------------------------------

// How free the straight lane from `from` to `to` is, 0 to 1: each player
// near the lane (within its width, which grows away from `from`) takes the
// square of its blocking share off 1; the search stops once the lane is shut.
// Without a team every player of both teams can block; with one, all of that
// team's and only the other team's keeper; fielders only leaves the keepers
// out.  The two excluded players never block, nor does an incapacitated field
// player (in the release program it does).
f32 OpenToPosition(const tzVector3& v3From, const tzVector3& v3To, const cTeam* pTeam, const cPlayer* pExclude1,
                   const cPlayer* pExclude2, bool bFieldersOnly);
// The lane from a to b, of the script's other team and the script team's own
// keeper.
f32 OpenTo(const cPlayer* a, const cPlayer* b);
// The lane from the fielder to its own net, of every other field player, and
// to the net it attacks, of the other team's field players.
f32 OpenToMyNet(const cFielder* pFielder);
f32 OpenToTheirNet(const cFielder* pFielder);
// The defender can reach the ball on its way to the receiver: 1 within its
// running reach of the ball's path, falling to 0 a pass lane beyond.  A speed
// of 0 or less is the ball's ground speed; a ball at rest can be reached (1).
// 0 without a passer or a receiver.
f32 InPassingLane(const cFielder* pDefender, const cPlayer* pReceiver, f32 fSpeed);
// The same for the pass in play (0 when it goes to the defender's teammate).
f32 InPassingLane(const cFielder* pDefender);
// The same for the shot in play, toward the net its shooter attacks.
f32 InShotLane(const cFielder* pDefender);

// ---- the goal -----------------------------------------------------------------------------

// How squarely the position lies in front of the net, 0 to 1, at any
// distance: 1 straight out of the goal, the mid score at the mid angle, 0 from
// the max angle on (0 without a net).
f32 PositionIsInFrontOfNet(const tzVector3& v3Position, const cNet* pNet);
// The same for the fielder and the net it attacks.
f32 InFrontOfTheirNet(const cFielder* pFielder);
// The share of the net's mouth the shooter sees open past a keeper (a disc)
// standing at the keeper position, 1 when at least the game's shot-meter
// open angle is open.  The chip flag does not change the answer.
f32 LikelyToScoreFromPosition(const tzVector3& v3Position, const tzVector3& v3GoaliePosition, const cNet* pNet,
                              bool bChip);
// The same for the fielder against the other team's keeper.
f32 LikelyToScore(const cFielder* pFielder);

// ---- compound -------------------------------------------------------------------------------

// The fielder has beaten the other team's field players: each counts as
// beaten when neither near the fielder nor between it and the goal, else by
// how far the fielder is ahead of it, less how much it stands in the way.
f32 OnBreakaway(const cFielder* pFielder);
// Opponents near the fielder press on it, by nearness and closing speed.
f32 Pressured(const cFielder* pFielder);
// Opponents sliding, hitting or (keepers) pursuing the ball carrier attack
// the fielder, by nearness, closing speed and facing; 0 while none does.
f32 Attacked(const cFielder* pFielder);

// ---- position questions of the space searches ---------------------------------------------

// How near the position is to a side-line, 0 to 1.
f32 NearToSideline(const tzVector3& v3Position);
// How near the position is to the goalkeeper's, 0 to 1.
f32 NearToGoaliePosition(const tzVector3& v3Position, const tzVector3& v3GoaliePosition);
