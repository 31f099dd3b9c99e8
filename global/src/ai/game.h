// The match core as the game frame meets it: the match object, the ten
// characters, the ball, the field, the AI pads, the match's event handlers,
// the power-ups and the AI loader.
//
// Interim: CreateGame makes a match that reads its game tuning table and then
// steps without doing anything, and two teams that hold only their nets; no
// character or ball exists (g_pCharacters and g_pBall stay null).
#pragma once

#include "engine/global/src/clock/timer.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/loader/loadingmanager.h"
#include "engine/global/src/math/vector.h"
#include "global/src/ai/character.h"
#include "global/src/ai/field.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/ai/net.h"

class DrawableObject;
class Event;
class PhysicsAIBall;
class PhysicsCharacter;
class PhysicsObject;
class cTeam;

// ---- constants -------------------------------------------------------------------

// Characters of a match: two teams of four field players and a goalkeeper.
constexpr int GAME_NUM_CHARACTERS = 10;

// ---- enums -----------------------------------------------------------------------

// The field player's actions, as far as the item bodies test them.
enum eFielderActionState : s32 {
  ACTION_NONE = 0,
  ACTION_ELECTROCUTION = 1,
  ACTION_RUNNING_WB_TURBO = 15,
};

// The kinds of power-up items.
enum ePowerUpType : s32 {
  POWER_UP_GREEN_SHELL = 0,
  POWER_UP_RED_SHELL = 1,
  POWER_UP_QUILLO_SHELL = 2,
  POWER_UP_FREEZE_SHELL = 3,
  POWER_UP_BANANA = 4,
  POWER_UP_BLASTIK = 5,
  POWER_UP_GRINDEL = 6,
  POWER_UP_MUSHROOM = 7,
  POWER_UP_STAR = 8,
  POWER_UP_NONE = 9,
};

enum ePowerupSize : s32 {
  POWERUPSIZE_SMALL = 0,
  POWERUPSIZE_MEDIUM = 1,
  POWERUPSIZE_LARGE = 2,
};

// ---- characters and the ball ------------------------------------------------------

extern cCharacter* g_pCharacters[GAME_NUM_CHARACTERS];

// A character with a place in a team.
class cPlayer : public cCharacter {
public:
  // Both players are on one team (a player without a team is on none).
  bool IsOnSameTeam(const cPlayer* other) const {
    return other != nullptr && m_pTeam != nullptr && m_pTeam == other->m_pTeam;
  }

  cTeam* m_pTeam = nullptr;
  // Running while the player may not take the ball.
  Timer m_tNoPickupTimer;
  // The skeleton's hand and left-foot joints.
  s32 m_nRightHandJointIndex = 0;
  s32 m_nLeftHandJointIndex = 0;
  s32 m_nLeftFootJointIndex = 0;
};

// A field player (interim: the state the physics asks about, set by the
// player code; a new player stands on the ground, well and vulnerable).
class cFielder : public cPlayer {
public:
  cFielder() { m_eClassType = FIELDER; }
  bool IsFrozen() const { return m_bFrozen; }
  // Clean-up between play, replays and cut-scenes.
  void EmitUnfreezeEffect() {}
  void ClearTimers() {}
  void ClearPowerupAnimState() {}
  void CleanupPowerupEffects() {}
  bool IsCharacterInAir() const { return m_bInAir; }
  // Lies on the ground and has not reached that frame of its get-up.
  bool IsFallenDown(f32 minGetUpFrame) const { return m_bFallenDown; }
  bool IsInvincible() const { return m_bInvincible; }

  eFielderActionState m_eActionState = ACTION_NONE;
  // The power-up in effect on the player.
  ePowerUpType m_ePowerup = POWER_UP_NONE;
  bool m_bFrozen = false;
  bool m_bInAir = false;
  bool m_bFallenDown = false;
  bool m_bInvincible = false;
};

class cBall {
public:
  void PostPhysicsUpdate(float tick) {}
  // Stops the ball's motion-blur trail (interim: counts the calls).
  void KillBlurHandler() { ++m_nBlurHandlerKills; }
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
  PhysicsAIBall* m_pPhysicsBall = nullptr;
  // The drawn ball, found in the world by name; the match rendering draws it.
  DrawableObject* m_pDrawableBall = nullptr;
  // The player holding the ball, and the player a pass is travelling to.
  cPlayer* m_pOwner = nullptr;
  cPlayer* m_pPassTarget = nullptr;
  // The ball homes on the damage target and knocks down the first field
  // player it touches.
  bool mbCanDamage = false;
  cPlayer* mpDamageTarget = nullptr;
  // Running after a shot; the shot's kind.
  Timer m_tShotTimer;
  bool mbIsShootToScoreShot = false;
  bool mbIsPerfectShot = false;
  // Running for a moment after a shot: nobody picks the ball up.
  Timer m_tNoPickupTimer;
  u32 m_nBlurHandlerKills = 0;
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

class AILoader : public Loader {
public:
  bool StartLoad(LoadingManager* manager) override { return true; }
  const char* GetName() override { return "AILoader"; }
};

extern AILoader TheAILoader;
