// The AI scripts' questions that the match core asks: where a lead pass looks
// for its point, how good a new holder of the pad a player would be, and how
// likely a shot scores from where it stands.
//
// Interim: each answers simply, from distances, in 0 to 1 (the pass direction
// is always upfield) until the play scripts come.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"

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

namespace Fuzzy {

// The direction in which a lead pass from the passer to the target searches
// for its point (interim: upfield).
eFieldDirection GetPassDirection(cPlayer* pPasser, cPlayer* pTarget);
// How good the player would be as the new holder of the pad, 0 to 1, higher
// the nearer it is to the ball (0 without a ball).
f32 GetSwapControllerScore(cPlayer* pPlayer);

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
// distance from the lane).
f32 OpenToPosition(const tzVector3& v3From, const tzVector3& v3To, const cTeam* pTeam, const cPlayer* pIgnore1,
                   const cPlayer* pIgnore2, bool bFlag);
// The rating of the fielder's distance from the other goal for a shot, 0 to 1
// (interim: as LikelyToScore).
f32 PlayerShotDistance(cFielder* pFielder);
// How far the other goalkeeper stands out of position, 0 to 1 (interim: by
// its distance from the middle of its goal line).
f32 GoalieOutOfPosition(cFielder* pFielder);
