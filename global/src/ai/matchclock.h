// The match clock and the match's state as the code beside the match core
// reads them: the crowd and its script events, the overlays and the in-game
// messenger go through these, so that they all see the one clock the match
// keeps (cGame's m_pGameClock).  That clock runs only in GS_GAMEPLAY and
// GS_OVERTIME: it stands still from a goal to the next kick-off's play and
// after the end of a game.
//
// Each reader answers as for no match while g_pGame is null: an overlay or
// the sound may run a frame after the match is gone.  Defined with the match
// object (match.cpp).
#pragma once

#include "engine/global/src/core/types.h"

// The match clock's elapsed seconds (cGame::GetGameTime); 0 without a match.
f32 GameClockTime();
// The elapsed seconds over the match's length (cGame::GetNormalizedGameTime):
// 0 at kick-off, 1 when the time is up; 0 without a match.
f32 GameClockNormalizedTime();
// The match length of the match tuning in seconds (fGameDuration: "Game
// Duration", else the user's game time), not the match's own length, which
// the training level stretches; 0 without a match.
f32 GameClockTunedLength();

// The match is in play: GS_GAMEPLAY or GS_OVERTIME.
bool GameIsInPlay();
// The match is in overtime (GS_OVERTIME); the goal that ends it ends the game.
bool GameIsInOvertime();
// The match is in its end of game (GS_END_GAME).
bool GameIsOver();
