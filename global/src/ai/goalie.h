// The goalkeeper as the match physics meets it: its body, its current save
// and whether a ball about to pass through it is to rebound.
//
// Interim: a goalkeeper that stands idle (MOVEMENT_NONE) in the skin of its
// goalkeeper class and makes no saves of its own; tests that build a bare one
// set its body (m_pPhysicsCharacter, a PhysicsGoalie) and save record, and
// every ball rebounds off it; its save set-ups do nothing.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"
#include "global/src/ai/game.h"
#include "global/src/ai/player.h"

class Event;
struct dContact;

// ---- save kinds ---------------------------------------------------------------------

// Bits of a save's kind (one per save).
constexpr u32 GOALIESAVE_STAND_CATCH = 0x1;
constexpr u32 GOALIESAVE_DIVE_CATCH = 0x2;
constexpr u32 GOALIESAVE_STAND_DEFLECT = 0x4;
constexpr u32 GOALIESAVE_DIVE_DEFLECT = 0x8;
constexpr u32 GOALIESAVE_PUNCH = 0x10;
constexpr u32 GOALIESAVE_LEG = 0x20;

// One save's run-time record (interim: its kind, and where the keeper's
// ball joint is at the contact, in the keeper's frame: x ahead, y sideways,
// z up).
struct SaveData {
  u32 muSaveType = 0;
  tzVector3 mv3SavePos = {};
};

// ---- the goalkeeper --------------------------------------------------------------------

class Goalie : public cPlayer {
public:
  // A goalkeeper in the skin of goalkeeper class cc, with its tuning table
  // (owned), standing idle; its ID in the team is 4.
  Goalie(eCharacterClass cc, const u32* nModelID, const cSHierarchy* pHierarchy, cAnimInventory* pAnimInventory,
         const CharacterPhysicsData* pPhysicsData, PlayerTweaks* pCharTweaks, const AnimRetargetList* pAnimRetargetList);
  // A bare goalkeeper (tests and tools that only place players).
  Goalie() { m_eClassType = GOALIE; }
  ~Goalie() override = default;

  // The player's timers, then the character's update.
  void Update(float dt) override;

  // Asked when the ball would pass through the keeper between two steps:
  // true when it is to rebound, false when the keeper takes it or lets it
  // pass (interim: always true).
  virtual bool PreCollideWithBallCallback(const dContact& contact) { return true; }

  // Getting ready to save an ordinary shot (bShotStruck when the shot has just
  // been struck) or a super shot at its goal (interim: nothing happens).
  void InitActionSaveSetup(bool bShotStruck) {}
  void InitActionSTSSetup() {}
  // Back to its positioning movement (interim: counted).
  void InitActionMove() { ++m_nMoveActions; }
  s32 m_nMoveActions = 0;

  // The goalkeepers' game-event handler (group 1, while a match exists).
  static void EventHandler(Event* event, void* param);

  // The save being made, or none.
  const SaveData* mpSaveData = nullptr;
};
