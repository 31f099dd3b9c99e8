// A team: one side of the match, its five players in their slots (0 the
// captain, 1 to 3 the sidekicks, 4 the goalkeeper), its field players in
// role order and in ball-intercept order, its own net, score, power-up queue
// and meter, and the timers of its team AI.  The match makes the two teams
// (home side 0, away side 1) and reaches them through g_pTeams.
//
// Interim: the slots, orderings and getters; the team AI, the kick-off
// placement, the pads and the power-up award come with the team AI, and the
// number of players holding a pad is kept by whoever hands the pads out.
#pragma once

#include "engine/global/src/clock/timer.h"
#include "engine/global/src/core/types.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/net.h"

class FormationManager;
class cPlayer;

// ---- enums -----------------------------------------------------------------------

enum eSituation : s32 {
  SITUATION_OFFENSE = 0,
  SITUATION_DEFENSE = 1,
  SITUATION_LOOSE = 2,
};

enum eTeamStyle : s32 {
  TEAM_STYLE_AGGRESSIVE = 0,
  TEAM_STYLE_MODERATE = 1,
  TEAM_STYLE_PASSIVE = 2,
};

// ---- structs ---------------------------------------------------------------------

// One slot of the power-up queue; empty is {POWER_UP_NONE, 0}.
struct tPowerupSlot {
  ePowerUpType type = POWER_UP_NONE;
  s32 count = 0;
};

// ---- constants -------------------------------------------------------------------

constexpr int TEAM_POWERUP_SLOTS = 2;

// ---- switches --------------------------------------------------------------------

// Development switches read by the team's construction: "infinite_powerups".
extern bool gbEndlessPowerups;
// The net sizes, copied from the net geometry by the team's construction.
extern f32 gfNetWidth;
extern f32 gfNetHeight;
extern f32 gfNetPostRadius;
extern f32 gfNetPostOffsetFromGoalLine;

// ---- the team --------------------------------------------------------------------

class cTeam {
public:
  // Side 0 (home) or 1 (away): score and meter 0, moderate style, timers 0,
  // empty slots, orderings and queue, and a new net of the side.  Copies the
  // net sizes into their globals and reads "no_goals" and
  // "infinite_powerups".  The match deletes the net and the team.
  explicit cTeam(int side);
  // A team of side 0 without a net (tests that place their own).
  cTeam() = default;
  cTeam(const cTeam&) = delete;
  cTeam& operator=(const cTeam&) = delete;

  // ---- players (development: an index out of range or an empty captain or
  // role slot stops with an assertion)

  cPlayer* GetPlayer(int nIndex) const;
  cFielder* GetFielder(int nIndex) const;
  cPlayer* GetCaptain() const;
  cPlayer* GetGoalie() const { return GetPlayer(g_nNumPlayersPerTeam - 1); }
  // Slot nIndex takes the player; a field player (slots 0 to 3) also enters
  // both orderings at that index.
  void SetPlayer(cPlayer* pPlayer, int nIndex);
  cFielder* GetStriker() const;
  cFielder* GetMidfield() const;
  cFielder* GetDefence() const;
  // The field player with the smallest / largest x of its AI position; the
  // lower index on ties.
  cFielder* GetRearMostFielder() const;
  cFielder* GetFrontMostFielder() const;

  // ---- the other side

  // The opposing team, or null while it does not exist.
  cTeam* GetOtherTeam() const;
  // The opposing side's net, or null while that side has no team.
  cNet* GetOtherNet() const;

  // ---- pads and power-ups

  // Players of the team holding a pad.
  s32 GetNumAssignedControllers() const { return m_nNumAssignedControllers; }
  // Queue slot i; a negative or too large index gives the empty slot.
  tPowerupSlot GetPowerUpByIndex(int i) const;
  // Hands the pads out (interim: the pads are not the team's yet).
  void UpdateControllers() {}

  // ---- fields, in declaration order

  s32 m_nSide = 0;
  cPlayer* m_pPlayers[g_nNumPlayersPerTeam] = {};
  cFielder* m_pAIOrderedFielders[g_nNumFieldersPerTeam] = {};
  cFielder* m_pBallInterceptOrderedFielders[g_nNumFieldersPerTeam] = {};
  cNet* m_pNet = nullptr;
  s32 m_nScore = 0;
  tPowerupSlot m_ePowerupList[TEAM_POWERUP_SLOTS] = {};
  f32 mfPowerupMeter = 0.0f;
  eSituation mpCurrentSituation = SITUATION_LOOSE;
  eTeamStyle meCurrentTeamStyle = TEAM_STYLE_MODERATE;
  FormationManager* m_pFormationManager = nullptr;
  Timer mtTeamStyleTimer;
  Timer mtMarkTimer;
  Timer mtRoleTimer;
  f32 mfBallInterceptTimes[g_nNumFieldersPerTeam] = {};
  Timer mtBallInterceptTimer;
  s32 m_nNumAssignedControllers = 0;
};

// Home 0, away 1.
extern cTeam* g_pTeams[2];
