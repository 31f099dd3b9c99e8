// The questions only the release program's scripts ask: the delayed pass
// questions, stalling, winding up, the power-up and captain questions, the
// zones of the attacking frame, danger at once and with a reaction delay, the
// shot distance and the other keeper's position, the keeper's pick-up, and
// the power-up to use while defending a pass.  Every question answers 0 to 1
// (0 for a missing argument) unless said otherwise; the limits come from the
// match's FuzzyTweaks.
//
// Besides, in both programs: the grading helpers and the attacking frame.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"
#include "global/src/ai/fuzzyvariant.h"

class cBall;
class cFielder;
class cPlayer;
class cTeam;

// ---- grading and the attacking frame ------------------------------------------------------

// (v - lo) / (hi - lo) clamped to 0..1; 1 when lo equals hi.  A pair with
// lo > hi grades downwards.
f32 NormalizeVal(f32 v, f32 lo, f32 hi);
f32 NormalizeVal(f32 v, const tzVector2& pair);
// The rate at which a and b approach each other in the pitch plane: a's
// velocity along the line from a to b less b's along the same line (0 for
// two points on one spot).
f32 GetClosingSpeed2D(const tzVector3& aPos, const tzVector3& aVel, const tzVector3& bPos, const tzVector3& bVel);
// How far a is below b: 0 when b - a is 0 or less, else (b - a) divided by
// min(max(1 - a, b), 0.5), clamped to 0..1.
f32 FLESS(f32 a, f32 b);
// The pitch position in the side's attacking frame: x 0 (own goal) to 4, y
// -1 to 1, mirrored for the away side (1), both clamped to the pitch.
void FieldLocToAILoc(tzVector3& out, const tzVector3& in, int side);

#if TZ_RELEASE

// The reaction floor of the two receiving questions' delay, in seconds.
constexpr f32 RECEIVE_REACTION_FLOOR = 0.1f;
// The defensive-zone time of no and of full stalling, in seconds.
extern const tzVector2 g_vStallingConfidenceTime;  // (1, 10)

// ---- the pass in flight ---------------------------------------------------------------------

// A pass is in flight for longer than the updating side's reaction delay.
f32 IsPassInPlayDelayed();
// The player receives a volley pass (the fielder a pass), the flight past
// the side's reaction delay (at least RECEIVE_REACTION_FLOOR).
f32 ReceivingVolleyPassDelayed(cPlayer* pPlayer);
f32 ReceivingPassDelayed(cFielder* pFielder);
// The share of the received pass's flight that has passed.
f32 PassReceiveCloseToDone(cFielder* pFielder);

// ---- team, zones and state ------------------------------------------------------------------

// The team has held the ball in its defensive zone long.
f32 Stalling(cTeam* pTeam);
// The difficulty of the team's side: 0.5 for a side a pad plays, else a
// quarter a level up to 1.
f32 Difficult(cTeam* pTeam);
f32 WindingUpForShot(cFielder* pFielder);
f32 OnMushrooms(cFielder* pFielder);
// How squarely the fielder faces the side line it is very close to.
f32 FacingSideline(cFielder* pFielder);
f32 NearToPlayersNet(cBall* pBall, cPlayer* pPlayer);
f32 Captain(cFielder* pFielder);
f32 AbleToInterceptBallForSwapController(cFielder* pFielder);
f32 InOffensiveZone(cPlayer* pPlayer);
f32 InDefensiveZone(cPlayer* pPlayer);
f32 InDefensiveZoneOfPlayer(cBall* pBall, cPlayer* pPlayer);
f32 OnTheGround(cPlayer* pPlayer);
f32 Ownerless(cBall* pBall);
f32 ClosingTo(cPlayer* pPlayer, cBall* pBall);
// The fielder plays no power-up clip and its team's current power-up is of
// the kind.
f32 AbleToUsePowerup(cFielder* pFielder, int nKind);
// The fielder is being pushed off by items, or held at a side line.
f32 AvoidingPowerups(cFielder* pFielder);
f32 StuckOnSidelines(cFielder* pFielder);

// ---- the shot -----------------------------------------------------------------------------

// The fielder's distance from the other net, graded for a shot.
f32 PlayerShotDistance(cFielder* pFielder);
// How far the other keeper stands off its line, against the fielder's
// distance from the goal mouth.
f32 GoalieOutOfPosition(cFielder* pFielder);

namespace Fuzzy {

// Danger now: a float with confidence 1 (kept for the update).
FuzzyVariant InDanger(cFielder* f);
// Danger with the side's reaction delay: a float at the winning confidence
// (kept for the update).
FuzzyVariant InDangerDelayed(cFielder* f);
// How good the current fielder's position is for winding up a shot (kept for
// the update under f).
FuzzyVariant InGoodWindupPosition(cFielder* f);
// The keeper is about to pick the ball up: a float at confidence 1.
FuzzyVariant GoalieAndGonnaPickupBall(cPlayer* p);
// The power-up the fielder should use while defending a pass, an int holding
// an ePowerUpType at the winning confidence; unset at 0 for none.
FuzzyVariant GetPowerupToUseForPassReceiveDefence(cFielder* f);

}  // namespace Fuzzy

#endif  // TZ_RELEASE
