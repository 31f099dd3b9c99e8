// The match core as the game frame meets it: the match object, the ten
// characters, the ball, the field, the AI pads, the match's event handlers,
// the power-ups and the AI loader.
//
// Interim: CreateGame makes a match that reads its game tuning table and then
// steps only its power-up items, and the two teams with their nets; the AI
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
#include "global/src/ai/powerup.h"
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
  // (interim: of these, only the power-up items are updated, in slot order)
  void PreUpdate(float tick) {}
  void Update(float tick);
  // The match's debug drawing, once a frame of match play.
  void DrawDebugStuff() {}
  // Every team's meter to 0 (and, with clearQueues, its queue emptied and its
  // current power-up cleared), every item destroyed silently and the chained
  // biter hidden.  Defined with the power-ups (md_characters).
  void ResetPowerups(bool clearQueues);
  // Every item strictly closer than radius to centre ends (with sound) in its
  // next update.  Defined with the power-ups (md_characters).
  void BlowUpPowerups(const tzVector3& centre, float radius);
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
  // A pure game ("pure_game"): no power-up is awarded.
  u8 mIsPure = false;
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
// Both meters to 0, every item destroyed, the chained biter hidden and the
// six item pools' blocks freed.  Defined with the power-ups (md_characters).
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

// The items on the pitch: filled by the throw, updated and emptied by the
// match, emptied by an item when it ends.
extern PowerupBase* g_pPowerups[POWERUP_NUM_SLOTS];

// Fills the power-up model pool from the current world; the stadium calls it
// when it loads.  Defined with the power-ups (md_characters).
void InitializePowerups();
