// The match core as the game frame meets it: the match object, the ten
// characters, the ball, the field, the AI pads, the match's event handlers,
// the power-ups and the AI loader.
//
// The match runs its states, clocks, goals, kick-offs and the end of a game;
// the team AI and the scripts' tuning join it with the teams.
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

class Clock;
class DrawableObject;
class FuzzyTweaks;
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

// The ball's goal types beside BALL_GOAL_TYPE_NEUTRAL (ball.h): what the goal
// event reports and how many goals it counts.
constexpr u32 BALL_GOAL_TYPE_SHOT = 0;
constexpr u32 BALL_GOAL_TYPE_ONE_TIMER = 1;
// A super shot counting one goal.
constexpr u32 BALL_GOAL_TYPE_SUPER_SHOT = 2;
// Credited to a new last toucher.
constexpr u32 BALL_GOAL_TYPE_NEW_TOUCHER = 3;
constexpr u32 BALL_GOAL_TYPE_OWN_GOAL = 5;
// A super shot counting two goals: the captain's, and every one of the super
// team.
constexpr u32 BALL_GOAL_TYPE_SUPER_SHOT_DOUBLE = 6;

// ---- characters -------------------------------------------------------------------

// The match's ten characters: 0 to 3 the home field players by player ID, 4
// to 7 the away field players, 8 the home and 9 the away goalkeeper; a
// character's entry is its effects index.  Made by the AI loader, destroyed
// with DestroyCharacters (charactertemplates.h).
extern cCharacter* g_pCharacters[GAME_NUM_CHARACTERS];

// ---- the match ---------------------------------------------------------------------

// Expensive AI thoughts granted per match update.
extern s32 g_iMaxThoughtsPerGameUpdate;
// The match clock's end time (it never gets there: the match ends by its
// duration) and the delays of the kick-off and of the end of a game.
constexpr f32 GAME_CLOCK_END_TIME = 60000.0f;
constexpr f32 GAME_POST_RESET_TIME = 2.0f;
constexpr f32 GAME_POST_GAME_DONE_TIME = 1.4f;
// The match lasts this long in the training skill level.
constexpr f32 GAME_TRAINING_DURATION = 10800.0f;

class MatrixEffectCam;

class cGame {
public:
  // State GS_NONE, no scorer, empty thought queue; the clocks made, the
  // game tuning table and the scripts' table read (the match lasts the game
  // table's duration) and "pure_game" read.
  cGame();
  // Frees the thought queue, the clocks, the tuning tables, the update order
  // and the goal's camera effect.
  virtual ~cGame();
  cGame(const cGame&) = delete;
  cGame& operator=(const cGame&) = delete;

  // ---- per fixed sub-step (PreUpdate, then Update)

  // Every player's pre-update, home team first, players 0 to 4.
  void PreUpdate(float tick);
  // The match update: the thought budget, the end of time, the players in
  // their update order, the ball's timers, the goal check, the power-up
  // items, the boss countdown and the end of a game.
  void Update(float tick);
  // The match's debug drawing, once a frame of match play: each team's
  // debug view.
  void DrawDebugStuff();

  // ---- states

  // Enters the state: the clocks start or stop with it, a kick-off resets.
  void InitGameState(eGameState state);
  // InitGameState unless the match is already in that state.
  void ChangeGameState(eGameState state);
  // Counts a goal once for each stay of the ball in a net.
  void CheckForGoal();
  // Starts a game: scores, power-ups, boss and clock reset; kick-off at
  // once with skipPresentation, else the presentation's "GameBegin".
  void BeginGame(bool rematch, bool skipPresentation);
  // The kick-off reset (entering GS_KICKOFF); the post-reset clock raises
  // GE_POST_RESET 2 s of match play later.
  void ResetForKickOff();
  static void PostResetCallback(unsigned long game, unsigned long unused);
  // A new update order, then both teams to their kick-off places.
  void ResetCharacters();
  void RandomizePlayerUpdateOrder();
  // The ball let go, on the centre spot at rest, counting again.
  void ResetBall();
#if TZ_RELEASE
  // A perfect pass met first time: the match and its particles slow to the
  // tuning's share, GE_RECEIVE_PASS, the filter's sound and fade (nothing
  // without a perfect pass).  The ball's shot timer or its effects' clearing
  // ends it (game_release.cpp).
  void DoPerfectPassSlowDown();
  // The side-choice scene's difficulties: each side not DIFF_DEFAULT takes
  // its own (through its team), then both sides' skill tables take the
  // shot values, shot chances and super-shot wind-up of the user's skill
  // level (TRAINING to LEGEND: braindead to very hard; any other level reads
  // as medium, reported).
  static void SetDifficulty(eDifficultyID home, eDifficultyID away);
#endif
  // No scorer or assister; each side's last touch its captain.
  void ResetScorerInfo();
  // The potential-scorer rule for candidate c: the assister becomes the
  // previous scorer when both exist, differ and are teammates (else none), the
  // scorer becomes c, and a field player c becomes its side's last touch.
  void SetPotentialScorer(cPlayer* c);

  // ---- power-ups and the boss

  // Every team's meter to 0 (and, with clearQueues, its queue emptied and its
  // current power-up cleared), every item destroyed silently and the chained
  // biter hidden.  Defined with the power-ups (powerup.cpp).
  void ResetPowerups(bool clearQueues);
  // Every item strictly closer than radius to centre ends (with sound) in its
  // next update.  Defined with the power-ups (powerup.cpp).
  void BlowUpPowerups(const tzVector3& centre, float radius);
  // The boss countdown drawn anew from the game table (none under the tilt
  // cheat or in the lesson mode).
  void ResetGorath();
  void ResetGorathTimer(float seconds);

  // ---- the thought budget

  // Whether a requester may start the expensive thought of that hash now:
  // first come first served, one grant per update; a refused hash waits in
  // the queue.
  bool IsThoughtAllowed(unsigned long hash);
#if TZ_RELEASE
  // A requester that gives up its thought leaves the queue.
  void AbortPendingThought(unsigned long hash);
#endif

  // ---- time

  f32 GetGameTime() const;
  f32 GetNormalizedGameTime() const;

  // The goalkeeper of a side (0 home, 1 away), or null.
  cCharacter* GetGoalie(int side) {
    const cTeam* team = g_pTeams[side & 1];
    return team != nullptr ? team->m_pPlayers[g_nNumPlayersPerTeam - 1] : nullptr;
  }

  // ---- fields, in declaration order

  GameTweaks* m_pGameTweaks = nullptr;
  // The AI scripts' tuning table (global/src/ai/scripts/fuzzytweaks.h).
  FuzzyTweaks* m_pFuzzyTweaks = nullptr;
  Clock* m_pGameClock = nullptr;
  // A goal has been counted for the ball's present stay in a net.
  u8 m_bBallInNet = false;
  Clock* m_pPostResetClock = nullptr;
  Clock* m_pPostGameDoneClock = nullptr;
  // Regulation time in seconds, from the tuning table when the match is made.
  f32 m_fGameDuration = 0.0f;
  // The side that scored last; the other side kicks off.
  s32 m_nLastTeamToScore = 1;
  eGameState m_eGameState = GS_NONE;
  // The player a goal would credit and the one who would assist; null when
  // none.  Each side's last field player to become the potential scorer.
  cPlayer* m_pScorer = nullptr;
  cPlayer* m_pAssister = nullptr;
  cPlayer* m_pTeamTouch[2] = {};
  // The order in which the ten players update.
  cPlayer** m_pRandomPlayersArray = nullptr;
  bool mbCaptainShotToScoreOn = false;
  // A pure game ("pure_game"): no power-up is awarded, the boss does not act.
  u8 mIsPure = false;
  // The countdown to the boss's attack; zero: none pending.
  Timer mGorathTimer;
  f32 mfCheatTilt = 0.0f;
  // The game is in sudden death: the release program marks it on entering
  // overtime (the development program leaves it clear); a new game clears
  // it.
  u8 mbSuddenDeath = false;
  // The thought hashes waiting for the budget, oldest first.
  struct ThoughtEntry {
    ThoughtEntry* next;
    u32 hash;
  };
  struct {
    ThoughtEntry* head = nullptr;
    ThoughtEntry* tail = nullptr;
  } mThoughtsQueue;
  s32 mThoughtsAllowedThisUpdate = 0;
  // The goal's camera effect while it is on the camera stack or until the
  // next kick-off frees it.
  MatrixEffectCam* m_pGoalEffectCam = nullptr;
  // Match updates run.
  u32 m_nUpdates = 0;

private:
  // Empties the thought queue.
  void ClearThoughts();
  // The goal's camera effect taken off the stack and freed.
  void FreeGoalEffectCam();
  // The ball's shot timer ran out, or the ball is reset.
  void BallSlowMotionCleanup();
};

extern cGame* g_pGame;

#if !TZ_RELEASE
// Developer menu: the match's game tuning table is read again (the match keeps
// its duration); the character tables of both teams' players read again; the
// scores changed by one; the time made up; the match clock back to 0.
void ReLoadGameTweaks();
// The AI scripts' tuning table read again (defined with the match object).
void ReLoadFuzzyTweaks();
void ReInitCharacterTweaks();
void AddHomeGoal();
void StealHomeGoal();
void AddAwayGoal();
void StealAwayGoal();
void EndGame();
void ResetGameClock();
// The stadium's boss attacks now.
void GorathAttack();
#endif

// Makes the match (g_pGame) and the two teams with their nets (g_pTeams,
// cField's nets); DestroyGame deletes them and clears the pointers.
void CreateGame();
void DestroyGame();
// Both meters to 0, every item destroyed, the chained biter hidden and the
// six item pools' blocks freed.  Defined with the power-ups (powerup.cpp).
void DestroyPowerups();
#if TZ_RELEASE
// Gives back the blocks of the six item pools that hold no live item
// (defined with the power-ups, powerup.cpp).
void CompactPowerups();
#endif
// Destroys the ten characters, the class templates and the animation tag
// interpreter (defined with the character templates, charactertemplates.cpp).
void DestroyCharacters();

// ---- AI ----------------------------------------------------------------------------

// The AI's game-event handler (group 1, while a match exists); the
// goalkeepers' is Goalie::EventHandler (goalie.h).
void AIEventHandler(Event* event, void* param);

// ---- power-ups ------------------------------------------------------------------------

// The items on the pitch: filled by the throw, updated and emptied by the
// match, emptied by an item when it ends.
extern PowerupBase* g_pPowerups[POWERUP_NUM_SLOTS];

// Fills the power-up model pool from the current world; the stadium calls it
// when it loads.  Defined with the power-ups (powerup.cpp).
void InitializePowerups();
