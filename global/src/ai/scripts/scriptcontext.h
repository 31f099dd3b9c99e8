// The script context: whose decision the running script is taking.  The
// match makes a team current around each team's update and a player current
// around each player's update and clears the context after each; clearing
// also empties the question cache, so a cached answer lives for one update.
#pragma once

#include "engine/global/src/core/types.h"

class cBall;
class cFielder;
class cPlayer;
class cTeam;
class SkillTweaks;

// ---- the globals (null outside a script run) -----------------------------------------

extern cFielder* g_pScriptCurrentFielder;  // null while only a team is current
extern cFielder* g_pScriptCurrentMark;     // the current fielder's m_pMark
extern cFielder* g_pScriptBallOwner;       // the ball's owner when it is a field player
extern cTeam* g_pScriptCurrentTeam;
extern cTeam* g_pScriptOtherTeam;
extern cBall* g_pScriptBall;

// ---- setting and clearing --------------------------------------------------------

// The team current (no fielder, no mark); null clears.  The cache is kept.
void FuzzyScriptSetCurrentTeam(cTeam* team);
// The field player current, with its mark and its team; null clears.  The
// cache is kept.
void FuzzyScriptSetCurrentFielder(cFielder* fielder);
// Every global null, and the question cache emptied when there is one.
void FuzzyScriptClearGlobals();

// ---- the skill tables --------------------------------------------------------------

// The skill table of the side whose AI is updating, else the fallback team's;
// null without either.
const SkillTweaks* ScriptUpdatingSkills(const cTeam* fallback);
// An entry of that table, the current fielder's side the fallback; 0 without
// a side.
f32 ScriptUpdatingSkill(f32 SkillTweaks::*entry);

// ---- chances ---------------------------------------------------------------------

// A skill chance blended with a fielder attribute by the match tuning's
// fielder attribute weight w: 0 for a chance of 0 or less, else
// a x (1 - w) + b x w.
f32 CalcSelectChance(f32 a, f32 b);
