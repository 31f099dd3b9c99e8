// Two teams of bare field players and keepers and a bare ball, seated in the
// match's globals with a match in play: the match that the player, AI and
// camera cases build on.  Positions are the case's to set.
#pragma once

#include "global/src/ai/ball.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/game.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/team.h"

namespace baretest {

// Seats the field players (each with the tuning that makeTweaks returns) and a
// keeper on both sides, a match in GS_GAMEPLAY and the ball; returns the ball.
inline cBall* SeatBareMatch(cTeam (&teams)[2], FielderTweaks* (*makeTweaks)()) {
  g_pGame = new cGame();
  g_pGame->m_eGameState = GS_GAMEPLAY;
  for (int side = 0; side < 2; ++side) {
    teams[side].m_nSide = side;
    g_pTeams[side] = &teams[side];
    for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
      cFielder* f = new cFielder();
      f->m_ID = i;
      f->m_pTeam = &teams[side];
      f->m_pTweaks = makeTweaks();
      teams[side].SetPlayer(f, i);
    }
    Goalie* g = new Goalie();
    g->m_ID = g_nNumPlayersPerTeam - 1;
    g->m_pTeam = &teams[side];
    teams[side].SetPlayer(g, g_nNumPlayersPerTeam - 1);
  }
  cBall* ball = new cBall(BALL_BARE);
  g_pBall = ball;
  return ball;
}

// Frees what SeatBareMatch made and clears the globals; whoever holds the ball
// lets go of it first.
inline void UnseatBareMatch(cTeam (&teams)[2], cBall*& ball) {
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < g_nNumPlayersPerTeam; ++i) {
      cPlayer* p = teams[side].m_pPlayers[i];
      if (p != nullptr && p->m_pBall != nullptr) p->ReleaseBall();
    }
  }
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < g_nNumPlayersPerTeam; ++i) {
      delete teams[side].m_pPlayers[i];
      teams[side].m_pPlayers[i] = nullptr;
    }
    g_pTeams[side] = nullptr;
  }
  g_pBall = nullptr;
  delete ball;
  ball = nullptr;
  delete g_pGame;
  g_pGame = nullptr;
}

}  // namespace baretest
