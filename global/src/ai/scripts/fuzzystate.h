// The AI scripts' state questions: how far the match clock has run, whether a
// team is winning, which situation and style it is in, whether a pass or a
// shot is in play, who owns or is about to get the ball, and what a player is
// doing.  Each returns 0 to 1 (most 0 or 1), answers 0 for a missing subject
// and changes nothing, but LikelyToUsePowerup, which draws a random roll on
// every call.  The accessors at the end return a player or a position.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"

class Goalie;
class cFielder;
class cGame;
class cPlayer;
class cTeam;
enum eScriptFielderDesire : s32;

// ---- tuning --------------------------------------------------------------------------

#if !TZ_RELEASE
extern f32 g_fGameTimeFarFromOver;   // 0.2 of the game
extern f32 g_fGameTimeNearlyOver;    // 0.6
extern f32 g_fGameTimeCloseToOver;   // 0.8
extern f32 g_fWinningScoreDelta;     // 2.5 goals
extern f32 g_fTiedScoreDelta;        // 1.5
extern f32 g_fLosingScoreDelta;      // 2.5
extern tzVector2 g_vInterceptBallConfidenceTime;       // (3 s, 0)
extern tzVector2 g_vInterceptBallConfidenceDistance;   // (25, 0)
extern f32 g_fInterceptBallScoreWeight;                // 0.5: the time term's weight
#endif
extern f32 g_fWindingUpMultiplier;   // 2.5

// ---- game and team -----------------------------------------------------------------

f32 TimeFarFromOver(cGame* pGame);
f32 TimeNearlyOver(cGame* pGame);
f32 TimeCloseToOver(cGame* pGame);
// The same of the match (g_pGame), as the scripts' game questions ask them.
f32 TimeFarFromOver();
f32 TimeNearlyOver();
f32 TimeCloseToOver();

f32 Winning(cTeam* pTeam);
f32 Tied(cTeam* pTeam);
f32 Losing(cTeam* pTeam);
f32 Offensive(cTeam* pTeam);
f32 Defensive(cTeam* pTeam);
f32 Loose(cTeam* pTeam);
f32 AggressiveT(cTeam* pTeam);
f32 Moderate(cTeam* pTeam);
f32 Passive(cTeam* pTeam);
f32 UserControlledT(cTeam* pTeam);
// The share of the two teams' first interceptors that is this team's.
f32 GonnaGetBall(cTeam* pTeam);

// ---- the ball in play (the script ball) ----------------------------------------------

f32 IsPassInPlay();
f32 IsPerfectPassInPlay();
f32 IsShotInPlay();

// ---- players ----------------------------------------------------------------------

f32 PerfectPassCandidateFrom(cFielder* pReceiver, cFielder* pBallOwner);
f32 BallOwner(cPlayer* pPlayer);
f32 ChasingBall(cPlayer* pPlayer);
f32 ReceivingVolleyPass(cPlayer* pPlayer);
f32 Incapacitated(cPlayer* pPlayer);
f32 OnScreen(cPlayer* pPlayer);
f32 StrategicBallOwner(cFielder* pFielder);
#if TZ_RELEASE
f32 AbleToInterceptBall(cPlayer* pPlayer);
#else
f32 AbleToInterceptBall(cFielder* pFielder);
#endif
f32 ClosestToBall(cFielder* pFielder);
f32 ClosestToBallAmongstMyTeam(cFielder* pFielder);
f32 DoingS2S(cFielder* pFielder);
f32 WindingUp(cFielder* pFielder);
f32 Frozen(cFielder* pFielder);
f32 Invincible(cFielder* pFielder);
f32 Aggressive(cFielder* pFielder);
f32 OnTheirTeam(cFielder* pFielder);
f32 Striker(cFielder* pFielder);
f32 Winger(cFielder* pFielder);
f32 Midfield(cFielder* pFielder);
f32 Defence(cFielder* pFielder);
f32 Stunned(Goalie* pGoalie);
f32 Marking(cFielder* pMarking, cPlayer* pMarked);
f32 RepeatingLastDesire(cFielder* pFielder, eScriptFielderDesire eDesire);
// The roll is drawn first, on every call.
f32 LikelyToUsePowerup(cFielder* pFielder, int nPowerupType);

// ---- accessors --------------------------------------------------------------------

cPlayer* GoalieOf(cPlayer* pPlayer);
cPlayer* OpponentGoalieOf(cPlayer* pPlayer);
template <typename T>
const tzVector3& PositionOf(T pObject);
template <>
const tzVector3& PositionOf<cFielder*>(cFielder* pFielder);
