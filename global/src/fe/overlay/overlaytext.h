// The texts the match's overlays write into their captions: localised strings
// by id hash, team names, numbers, and the copy of a formatted text into an
// overlay's fixed buffer.
#pragma once

#include "engine/global/src/core/basicstring.h"
#include "engine/global/src/core/types.h"
#include "global/src/db/gameinfo.h"

class FEPresentation;
class TLTextInstance;

using OverlayString = BasicString<unsigned short>;

// The buttons the overlays read (raw controller masks, not remapped).
constexpr int OVERLAY_BUTTON_A = 0x100;
constexpr int OVERLAY_BUTTON_B = 0x200;
constexpr int OVERLAY_BUTTON_R = 0x20;
constexpr int OVERLAY_BUTTON_L = 0x40;

// The localised string of an id hash; "Localization Table Not Found" without
// a table, "missing loc string" for an id the table lacks.
OverlayString OverlayLocString(u32 hash);
// The localised name of a team: its captain's class name, or the
// not-yet-defined text for a team without a class.
OverlayString OverlayTeamName(eTeamID team);
// A number in decimal.
OverlayString OverlayNumber(s32 value);
// Copies the text into a buffer of `size` characters: at most size - 1 of
// them and the terminator.  Returns the buffer.
unsigned short* OverlayCopyText(unsigned short* buffer, int size, const OverlayString& text);

// Shows the buffer in the text instance (which may be missing).
void OverlayShowText(TLTextInstance* text, const unsigned short* buffer);
// Makes the text instance take its string from the table by id hash.
void OverlayShowStringId(TLTextInstance* text, u32 hash);
// A text instance on a slide's layer, or null: slide/layer/name below the
// presentation.
TLTextInstance* OverlayFindText(FEPresentation* presentation, const char* slide, const char* layer, const char* name);

// The two sides' scores (0 while a side has no team).
s32 OverlayScore(int side);

// ---- the match as the overlays read it ------------------------------------------------
//
// The match clock and the match's state are ai/gameclock.h's.

// The match went into overtime: the statistics tracker's flag, which the match
// sets on entering overtime.  The final score reads this, not the match's
// state: the goal that ends overtime has already ended the game (GS_END_GAME)
// when the result is recorded.
bool OverlayMatchInOvertime();

// The program's game state now (GAMESTATE_*), 0 without a task manager.
u32 OverlayGameState();
// The game mode, GM_INVALID without the game information.
eGameModes OverlayGameMode();
