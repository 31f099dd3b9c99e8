// The goalkeeper as the match physics meets it: its body, its current save
// and whether a ball about to pass through it is to rebound.
//
// Interim, until the goalkeeper AI comes: in match play the keeper keeps to a
// line GOALIE_LINE_OFFSET in front of its goal line and follows the ball's y
// there, within the mouth (its body inside the posts), strafing and facing the
// ball; outside play it stands facing the ball.  It never holds the ball and
// makes no saves of its own: every ball rebounds off it, and its save set-ups
// do nothing.  Tests that build a bare one set its body (m_pPhysicsCharacter,
// a PhysicsGoalie) and save record; without a tuning table it does not move.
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

// ---- action states ------------------------------------------------------------------

// The goalkeeper's action states (interim: the keeper stays in
// GOALIEACTION_MOVE; the match reads the super-shot states 7 to 11).
enum eGoalieActionState : s32 {
  GOALIEACTION_MOVE = 0,
  GOALIEACTION_MOVE_WB = 1,
  GOALIEACTION_SAVE_SETUP = 2,
  GOALIEACTION_SAVE_REPOSITION = 3,
  GOALIEACTION_SAVE = 4,
  GOALIEACTION_MISS_CHIP_SHOT = 5,
  GOALIEACTION_DIVE_RECOVER = 6,
  GOALIEACTION_STS_SETUP = 7,
  GOALIEACTION_STS = 8,
  GOALIEACTION_STS_RECOVER = 9,
  GOALIEACTION_STS_ATTACK_SETUP = 10,
  GOALIEACTION_STS_ATTACK = 11,
  GOALIEACTION_PASS = 12,
  GOALIEACTION_PASS_INTERCEPT = 13,
  GOALIEACTION_PRE_CROUCH = 14,
  GOALIEACTION_PURSUE_BALL_CARRIER = 15,
  GOALIEACTION_PURSUE_BALL_POUNCE = 16,
  GOALIEACTION_LOOSEBALL_SETUP = 17,
  GOALIEACTION_LOOSEBALL_CATCH = 18,
  GOALIEACTION_LOOSEBALL_PICKUP = 19,
  GOALIEACTION_LOOSEBALL_PURSUE_BOUNCING = 20,
  GOALIEACTION_LOOSEBALL_PURSUE_ROLLING = 21,
  GOALIEACTION_OFFPLAY = 22,
  GOALIEACTION_SNAP_BALL = 23,
  NUM_GOALIE_ACTIONS = 24,
};

// ---- constants ------------------------------------------------------------------------

// The interim keeper's line in front of its goal line; its acceleration and
// deceleration (it closes on its place no faster than it can stop there, and
// at most at its running speed); how fast it turns its facing and its
// strafe (16-bit angle units a second: half a turn within one 50-Hz step, so
// that it faces the ball and steps the way it means at once); and the speed
// below which it stands.
constexpr f32 GOALIE_LINE_OFFSET = 1.0f;
constexpr f32 GOALIE_ACCEL = 30.0f;
constexpr f32 GOALIE_TURN_SPEED = 1638400.0f;
constexpr f32 GOALIE_STAND_SPEED = 0.3f;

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

  // Where the interim keeper means to stand: on its line at the ball's y,
  // within the mouth (its own position without a team).
  tzVector3 GetLinePosition() const;

  // The save being made, or none.
  const SaveData* mpSaveData = nullptr;
  // The action state (interim: always GOALIEACTION_MOVE).
  eGoalieActionState mGoalieActionState = GOALIEACTION_MOVE;

private:
  // The interim positioning of one update.
  void UpdatePositioning(float dt);
  // The AI layer plays the animation unless it already does.
  void PlayAnim(int nAnimID);
};
