// A team: one side of the match, its five players in their slots (0 the
// captain, 1 to 3 the sidekicks, 4 the goalkeeper), its field players in
// role order and in ball-intercept order, its own net, score, power-up queue
// and meter, its formations, and the team AI that runs before the players in
// every match update: the situation (offense, defense, loose ball), which
// field player takes which role, whom each field player marks and how fast
// each can reach the ball.  It also places its players for a kick-off and
// hands the human pads to its players.  The match makes the two teams (home
// side 0, away side 1) and reaches them through g_pTeams.
//
// Interim: the AI sandbox and the fuzzy-decision recorder of the developer
// tools are not built.
#pragma once

#include "engine/global/src/clock/timer.h"
#include "engine/global/src/core/types.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/net.h"
#include "global/src/db/difficulty.h"

class FormationManager;
class cGlobalPad;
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
  s32 count = 0;   // items one throw releases
#if TZ_RELEASE
  u8 bIsNew = false;   // the HUD flares it as new
#endif
};

// ---- constants -------------------------------------------------------------------

constexpr int TEAM_POWERUP_SLOTS = 2;
// How long the style holds once it is set, in seconds.
constexpr f32 TEAM_STYLE_HOLD_TIME = 1.0f;
// A ball that runs away faster than a player can run: the intercept time.
constexpr f32 TEAM_INTERCEPT_NEVER = 100000000.0f;
// The goalkeeper's kick-off spot, from the centre along its own half.
constexpr f32 TEAM_KICKOFF_GOALIE_X = 18.0f;
// The get-up frame before which a fallen field player counts as out of play
// for the marks.
constexpr f32 TEAM_MARK_FALLEN_FRAME = 25.0f;

// ---- tuning (plain globals) --------------------------------------------------------

extern f32 g_fRoleActiveTime;             // 0.33 s between role reassignments
extern f32 g_fMarkActiveTime;             // 0.3 s between mark reassignments
extern f32 g_fInterceptActiveTime;        // 1/30 s
extern f32 g_fCaptainBonus;               // 0.96: the captain weighs nearer the net
extern f32 g_fBallCarrierBonus;           // 0.92: so does the strategic ball owner
extern f32 g_fMarkIncapacitatedPenalty;   // 1.2: a frozen or fallen marker weighs farther
// The kick-off facings by kick-off slot 0 to 4 (16-bit angles) of the team
// that waits and of the team that kicks off.
extern const u16 g_aNeutralPlayerFacingDirections[g_nNumPlayersPerTeam];
extern const u16 g_aAdvantagePlayerFacingDirections[g_nNumPlayersPerTeam];

// ---- switches --------------------------------------------------------------------

// Development switch read by the team's construction: "infinite_powerups"
// refills slot 0 with the developer menu's choice g_ePowerups whenever the
// current power-up is used.
extern bool gbEndlessPowerups;
#if !TZ_RELEASE
// The developer menu's power-up choice (0 to 14, see ClearCurrentPowerUp).
extern s32 g_ePowerups;
// The team debug view's switches.
extern bool g_bDisplayRoleNames;
extern bool g_bDisplayMarkTargets;
extern bool g_bDisplayDesiredPositions;
extern bool g_bDrawShotScore;
extern bool g_bDisplaySituation;
#endif
// The net sizes, copied from the net geometry by the team's construction.
extern f32 gfNetWidth;
extern f32 gfNetHeight;
extern f32 gfNetPostRadius;
extern f32 gfNetPostOffsetFromGoalLine;

// ---- the team --------------------------------------------------------------------

class cTeam {
public:
  // Side 0 (home) or 1 (away): score and meter 0, moderate style, timers 0,
  // empty slots, orderings and queue, a new net of the side and a new
  // formation manager.  Copies the net sizes into their globals, reads
  // "no_goals" and "infinite_powerups", and sets the side's skill table to
  // the game information's difficulty (medium when it has none).  The match
  // deletes the net, the formation manager and the team.
  explicit cTeam(int side);
  // A team of side 0 without a net or formation manager (tests that place
  // their own).
  cTeam() = default;
  cTeam(const cTeam&) = delete;
  cTeam& operator=(const cTeam&) = delete;

  // ---- per update

  // The team's part of the match update: timers, intercept times, team AI,
  // then the field players' plays in role order.
  void Update(float dt);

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

  // ---- pads

  // Players of the team holding a pad.
  s32 GetNumAssignedControllers() const {
    s32 count = 0;
    for (const cPlayer* p : m_pPlayers) count += p != nullptr && p->m_pController != nullptr ? 1 : 0;
    return count;
  }
  // The first player (slot order) steered through that pad, or null.
  cPlayer* GetControlledPlayer(cGlobalPad* pPad) const;
  // Hands the four AI pads to the side's players (captain first), takes
  // back those the game information gives the other side, and gives the pad
  // to a ball owner of this team that holds none.
  void UpdateControllers();

  // ---- power-ups

  // Queue slot i; a negative or too large index gives the empty slot.
  tPowerupSlot GetPowerUpByIndex(int i) const;
  // The meter grows by amount; reaching 1 takes 1 off and awards a power-up.
  // False when the meter was spent with both slots full (the award is lost).
  bool IncrementPowerupMeter(float amount);
  // Empties the current slot (0 when it is filled, else 1), then refills by
  // the cheat or the development switch.
  void ClearCurrentPowerUp();
#if TZ_RELEASE
  // An award: slot 0 when it is empty, else slot 1 (flagged new) when it is
  // empty; with both slots full the award is lost.
  void SetCurrentPowerUp(ePowerUpType type, s32 count);
  // Slot 0, or slot 1 while slot 0 is empty.
  tPowerupSlot GetCurrentPowerUp() const;
  // Slot 0's kind is the star, the mushroom, nothing.
  bool IsCurrentStar() const { return m_ePowerupList[0].type == POWER_UP_STAR; }
  bool IsCurrentMushroom() const { return m_ePowerupList[0].type == POWER_UP_MUSHROOM; }
  bool IsCurrentNoPowerup() const { return m_ePowerupList[0].type == POWER_UP_NONE; }
  // The HUD's new flag of a slot; an index outside the slots is ignored.
  void SetIsPowerUpNew(int slot, bool bNew);
  // Both slots empty, count 0.
  void ClearAllPowerUps();
  // The two slots change places.  Unless quiet, one of the two toggle sounds
  // in turn (up first) when either now holds a power-up.  The HUD swaps the
  // team's icons, and the team counts as having toggled unless only slot 0
  // holds a power-up.
  void TogglePowerup(bool quiet);

  // ---- per update and leaving play

  // The five players' pre-update, in slot order.
  void PreUpdate(float dt);
  // Leaving match play: the players' tracked sounds, the match's looping and
  // lingering sounds (the filter, the super shot's flame, the camera shake,
  // the floor fireworks, the perfect pass, the items' flights, the biter's
  // run, the bomb's fuse) and every particle effect of the match stop.
  void StopGameplayEffectsAndSounds();
#endif

  // ---- kick-off and difficulty

  // Every player to its kick-off place and facing, pads handed out again,
  // effects, desires and actions cleared, the sidekicks given the captain's
  // ratings.  Without a kick-off formation the players stay where they stand
  // (reported).
  void ResetCharacters();
  // The side's skill table for difficulty d (medium when negative).
  void SetDifficulty(eDifficultyID d);

  // ---- team AI steps (Update calls them)

  void UpdateBallInterceptTime(float dt);
  // Each field player's time to reach the ball, and the intercept order.
  void CalculateNewBallInterceptTimes();
  void UpdateTeamAI(float dt);
  // True when the situation changed (plays are then cut).
  bool AssignSituation();
  void AssignRoles(bool force);
  void AssignRolesOffense();
  void AssignRolesDefense();
  void AssignRolesLoose();
  void AssignMarks(bool force);
  void UpdatePlays(float dt);

  // Sort comparisons of two field players, -1, 0 or 1: nearer the opposing
  // net (weighted) first; farther from the own net first; abler to intercept
  // the ball first.
  static int MostOffensiveThreat(cFielder* const* a, cFielder* const* b);
  static int MostDefensivePlayer(cFielder* const* a, cFielder* const* b);
  static int BestAbleToInterceptBall(cFielder* const* a, cFielder* const* b);

#if !TZ_RELEASE
  // The team's debug view, once a frame of match play.
  void DrawDebugStuff();
#endif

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
#if TZ_RELEASE
  // How long the team has kept the ball in its defensive zone (nothing
  // starts it yet).
  Timer mtDefensiveZoneTimer;
  f32 mfPowerupTimer = 0.0f;
  // The player has swapped the two slots (the HUD's hint stops).
  bool mbHasToggledPowerup = false;
#endif
  f32 mfBallInterceptTimes[g_nNumFieldersPerTeam] = {};
  Timer mtBallInterceptTimer;

private:
  // Style aggressive for a second, and every field player's play ended so
  // that each picks a new one.
  void CutPlays();
  // Whether the field player counts as its team's strategic ball owner (the
  // offense roles).
  bool IsStrategicBallOwner(const cFielder* pFielder) const;
};

// Home 0, away 1.
extern cTeam* g_pTeams[2];
// The team whose Update ran last (null before the first).
extern cTeam* g_pCurrentlyUpdatingTeam;

#if !TZ_RELEASE
// Developer menu ("Team", "Team Skillz"): both sides' skill tables again
// from g_TeamDifficultyOverride; the home or away table written to its file
// first.
void ReLoadDifficultyTweaks();
void SaveHomeSkillz();
void SaveAwaySkillz();
#endif
