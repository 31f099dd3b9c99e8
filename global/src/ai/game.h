// The match core as the game frame meets it: the match object, the ten
// characters, the ball, the field, the AI pads, the match's event handlers,
// the power-ups and the AI loader.
//
// Interim: CreateGame makes a match that reads its game tuning table and then
// steps without doing anything, and two teams that hold only their nets; no
// character or ball exists (g_pCharacters and g_pBall stay null).
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/loader/loadingmanager.h"
#include "engine/global/src/math/vector.h"
#include "global/src/ai/field.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/ai/net.h"

class DrawableObject;
class Event;
class PhysicsBall;
class cTeam;

// ---- constants -------------------------------------------------------------------

// Characters of a match: two teams of four field players and a goalkeeper.
constexpr int GAME_NUM_CHARACTERS = 10;

// ---- enums -----------------------------------------------------------------------

enum eClassTypes : s32 {
  FIELDER = 0,
  GOALIE = 1,
};

// ---- characters and the ball ------------------------------------------------------

class cCharacter {
public:
  virtual ~cCharacter() = default;

  // fixed sub-step
  virtual void PrePhysicsUpdate(float tick) {}
  virtual void PostPhysicsUpdate() {}

  // clean-up between play, replays and cut-scenes
  virtual eClassTypes GetClassType() const { return FIELDER; }
  virtual bool IsFrozen() const { return false; }
  virtual void EmitUnfreezeEffect() {}
  virtual void ClearTimers() {}
  virtual void ClearPowerupAnimState() {}
  virtual void CleanupPowerupEffects() {}
  virtual void StopPlayingAllTrackedSFX() {}
  virtual void ResetEffects() {}

  tzVector3 m_v3Position = {};
  tzVector3 m_v3Velocity = {};
  // The character's class (eCharacterClass): 0 to 12 the field characters.
  s32 m_eCharacterClass = -1;
  // Where the character was last drawn on screen, as the renderer projected it.
  tzVector3 m_v3ScreenPosition = {};

  // Characters' model type: 0 rigid, 1 blended (set by the begin-frame task).
  static s32 m_ModelType;
  // Characters update their effects.
  static bool m_bUpdateEffects;
};

extern cCharacter* g_pCharacters[GAME_NUM_CHARACTERS];

// A character with a place in a team.
class cPlayer : public cCharacter {
public:
  cTeam* m_pTeam = nullptr;
};

class cBall {
public:
  void PostPhysicsUpdate(float tick) {}
  // Stops the ball's motion-blur trail.
  void KillBlurHandler() {}
  // Shown from the kick-off, hidden at the end of the match.
  void SetVisible(bool visible) { m_bVisible = visible; }
  bool m_bVisible = true;

  // Changes of the ball's path and its deflections, counted by the ball and
  // by its body.
  u32 m_bBallPathChangeCount = 0;
  u32 m_bBallDeflectCount = 0;
  tzVector3 m_v3Position = {};
  tzVector3 m_v3PrevPosition = {};
  tzVector3 m_v3Velocity = {};
  // The ball's rigid body (interim: made and owned by whoever builds the ball).
  PhysicsBall* m_pPhysicsBall = nullptr;
  // The drawn ball, found in the world by name; the match rendering draws it.
  DrawableObject* m_pDrawableBall = nullptr;
  // The player holding the ball, and the player a pass is travelling to.
  cPlayer* m_pOwner = nullptr;
  cPlayer* m_pPassTarget = nullptr;
  // The ball homes on the damage target and knocks down the first field
  // player it touches.
  bool mbCanDamage = false;
  cPlayer* mpDamageTarget = nullptr;
};

extern cBall* g_pBall;

// ---- teams ----------------------------------------------------------------------------

// One side of the match (interim: the side and its net only).
class cTeam {
public:
  // The opposing side's net, or null while that side has no team.
  cNet* GetOtherNet() const;
  // Players of the team holding a pad.
  s32 GetNumAssignedControllers() const { return m_nNumAssignedControllers; }

  s32 m_nSide = 0;
  cNet* m_pNet = nullptr;
  s32 m_nNumAssignedControllers = 0;
};

// Home 0, away 1.
extern cTeam* g_pTeams[2];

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
  cCharacter* GetGoalie(int side) { return nullptr; }

  GameTweaks* m_pGameTweaks = nullptr;
  // Regulation time in seconds, from the tuning table when the match is made.
  f32 m_fGameDuration = 0.0f;
  bool mbCaptainShotToScoreOn = false;
  // The player a goal would credit (after a goal, its scorer); null when none.
  cPlayer* m_pScorer = nullptr;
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
// Destroy the match's power-ups, characters and ball (g_pBall cleared).
void DestroyPowerups();
void DestroyCharacters();
void DestroyBall();

// ---- AI ----------------------------------------------------------------------------

class AIPadManager {
public:
  // Once at start-up: the AI's pads.
  static void Startup();
};

// The AI's and the goalkeepers' game-event handlers (group 1, while a match exists).
void AIEventHandler(Event* event, void* param);
namespace Goalie {
void EventHandler(Event* event, void* param);
}

// The goalkeepers' save records, once a frame (interim: none are kept).
class GoalieSave {
public:
  static void Update(float dt) {}
};

// ---- power-ups ------------------------------------------------------------------------

// The power-up model pool, filled when the stadium loads (interim: nothing is
// pooled; counts its calls).
void InitializePowerups();
extern u32 g_nPowerupInitializations;

class AILoader : public Loader {
public:
  bool StartLoad(LoadingManager* manager) override { return true; }
  const char* GetName() override { return "AILoader"; }
};

extern AILoader TheAILoader;
