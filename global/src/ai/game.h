// The match core as the game frame meets it: the match object, the ten
// characters, the ball, the field, the AI pads, the match's event handlers,
// the power-ups and the AI loader.
//
// Interim: CreateGame makes a match that reads its game tuning table and then
// steps without doing anything, and the two teams with their nets; the AI
// loader makes the ten characters (standing idle).
#pragma once

#include "engine/global/src/clock/timer.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/loader/loadingmanager.h"
#include "engine/global/src/math/vector.h"
#include "global/src/ai/aipad.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/ailoader.h"
#include "global/src/ai/character.h"
#include "global/src/ai/field.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/ai/net.h"
#include "global/src/ai/player.h"
#include "global/src/ai/team.h"

class DrawableObject;
class Event;
class PhysicsAIBall;
class PhysicsCharacter;
class PhysicsObject;

// ---- constants -------------------------------------------------------------------

// Characters of a match: two teams of four field players and a goalkeeper.
constexpr int GAME_NUM_CHARACTERS = 10;

// ---- enums -----------------------------------------------------------------------

// The match's state.
enum eGameState : s32 {
  GS_NONE = -1,
  GS_PRE_GAME = 0,
  GS_KICKOFF = 1,
  GS_POST_GOAL = 2,
  GS_END_GAME = 3,
  GS_GAMEPLAY = 4,
  GS_OVERTIME = 5,
};

enum ePowerupSize : s32 {
  POWERUPSIZE_SMALL = 0,
  POWERUPSIZE_MEDIUM = 1,
  POWERUPSIZE_LARGE = 2,
};

// ---- characters -------------------------------------------------------------------

// The match's ten characters: 0 to 3 the home field players by player ID, 4
// to 7 the away field players, 8 the home and 9 the away goalkeeper; a
// character's entry is its effects index.  Made by the AI loader, destroyed
// with DestroyCharacters (charactertemplates.h).
extern cCharacter* g_pCharacters[GAME_NUM_CHARACTERS];

// ---- the match ---------------------------------------------------------------------

class cGame {
public:
  // Creates and reads the game tuning table; the match lasts its duration.
  cGame();
  virtual ~cGame();
  cGame(const cGame&) = delete;
  cGame& operator=(const cGame&) = delete;

  // fixed sub-step: the match state, teams, players, ball timers, goals, power-ups, AI
  void PreUpdate(float tick) {}
  void Update(float tick) { ++m_nUpdates; }
  // The match's debug drawing, once a frame of match play.
  void DrawDebugStuff() {}
  void ResetPowerups(bool all) {}
  // Starts the match once it is loaded (skip: no opening presentation).
  void BeginGame(bool replay, bool skip) { m_bBegun = true; }
  bool m_bBegun = false;
  // The goalkeeper of a side (0 home, 1 away), or null.
  cCharacter* GetGoalie(int side) {
    const cTeam* team = g_pTeams[side & 1];
    return team != nullptr ? team->m_pPlayers[g_nNumPlayersPerTeam - 1] : nullptr;
  }

  GameTweaks* m_pGameTweaks = nullptr;
  // Regulation time in seconds, from the tuning table when the match is made.
  f32 m_fGameDuration = 0.0f;
  bool mbCaptainShotToScoreOn = false;
  eGameState m_eGameState = GS_NONE;
  // The side that scored last; the other side kicks off (the home side
  // first).
  s32 m_nLastTeamToScore = 1;
  // The player a goal would credit (after a goal, its scorer) and the one who
  // would assist; null when none.  Each side's last field player to become
  // the potential scorer.
  cPlayer* m_pScorer = nullptr;
  cPlayer* m_pAssister = nullptr;
  cPlayer* m_pTeamTouch[2] = {};
  // The potential-scorer rule for candidate c: the assister becomes the
  // previous scorer when both exist, differ and are teammates (else none), the
  // scorer becomes c, and a field player c becomes its side's last touch.
  void SetPotentialScorer(cPlayer* c);
  u32 m_nUpdates = 0;
};

extern cGame* g_pGame;

#if !TZ_RELEASE
// Developer menu: the match's game tuning table is read again (the match keeps
// its duration).
void ReLoadGameTweaks();
#endif

// Makes the match (g_pGame) and the two teams with their nets (g_pTeams,
// cField's nets); DestroyGame deletes them and clears the pointers.
void CreateGame();
void DestroyGame();
// Destroys the match's power-ups.
void DestroyPowerups();
// Destroys the ten characters, the class templates and the animation tag
// interpreter (defined with the character templates, md_characters).
void DestroyCharacters();

// ---- AI ----------------------------------------------------------------------------

// The AI's game-event handler (group 1, while a match exists); the
// goalkeepers' is Goalie::EventHandler (goalie.h).
void AIEventHandler(Event* event, void* param);

// The goalkeepers' save records, once a frame (interim: none are kept).
class GoalieSave {
public:
  static void Update(float dt) {}
};

// ---- power-ups ------------------------------------------------------------------------

// One thrown item (interim: the fields its body reads and writes).
class PowerupBase {
public:
  virtual ~PowerupBase() = default;

  // The item removes itself at the end of its next update.
  bool m_bShouldDestroy = false;
  bool m_bSilentDestroy = false;
  PhysicsObject* m_pPhysicsObject = nullptr;
  cFielder* m_pTarget = nullptr;
  // None when the boss threw it.
  cFielder* m_pThrower = nullptr;
  ePowerUpType m_eType = POWER_UP_GREEN_SHELL;
  Timer mtActiveTimer;
  Timer mtNoHitTimer;
  ePowerupSize meSize = POWERUPSIZE_SMALL;
};

// The power-up model pool, filled when the stadium loads (interim: nothing is
// pooled; counts its calls).
void InitializePowerups();
extern u32 g_nPowerupInitializations;
