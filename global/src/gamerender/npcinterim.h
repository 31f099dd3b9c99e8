// The chained biter and the boss, interim until their behaviour, body and
// drawing land: the NPC manager builds them on their skeletons, models,
// spheres and animation inventories as it will, but they stay hidden (a fall
// only notes its thrower and target, an attack and the field tilt are only
// noted), and nothing updates or draws them.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/loader/inventory.h"
#include "engine/global/src/math/vector.h"
#include "global/src/gamerender/skinanimatednpc.h"

class PhysicsObject;
class cFielder;
class cSAnim;
class cTeam;
namespace Audio {
class cCharacterSFX;
}

// The chained biter.
class Grindel : public SkinAnimatedMovableNPC {
public:
  // On the skeleton, model and sphere; hidden.
  Grindel(cSHierarchy& hierarchy, int modelID, PhysicsNPC& sphere, cInventory<cSAnim>* animations);
  // Without a body: only its state (the AI tests' biter).
  Grindel() { mbIsVisible = false; }

  SkinAnimatedNPC_Type GetSkinAnimatedNPC_Type() const override { return SkinAnimatedNPC_GRINDEL; }
  // Stays where it is, posed as it was.
  void Update(float dt) override {}
  // Its sphere's trigger: nothing yet.
  static void CollisionCallback(PhysicsObject* self, PhysicsObject* other, const tzVector3& position) {}
  // Off the pitch.
  bool IsHidden() const { return mbHidden; }
  // Takes it off the pitch; its target and thrower are dropped.
  void Hide() {
    mbHidden = true;
    mpTarget = nullptr;
    mpThrower = nullptr;
    mnThrowerPadID = -1;
  }
  // Drops it onto the target for the thrower's team.
  void Fall(cFielder* pThrower, cFielder* pTarget) {
    mpThrower = pThrower;
    mpTarget = pTarget;
  }
  // Chooses a new target among the team's field players: the one holding the
  // ball or receiving the pass when it plays for the team, else the nearest;
  // never one lying down or the present target; the team's striker when
  // nobody qualifies.  Defined with the power-up targets (ai/powerupthrow.cpp).
  void FindTarget(cTeam* pTeam);

  // The field player it hunts, or none.
  cFielder* mpTarget = nullptr;
  cFielder* mpThrower = nullptr;
  s32 mnThrowerPadID = -1;
  bool mbHidden = true;
};

enum eGorathState : s32 {
  GORATH_STATE_HIDDEN = 0,
};

// The boss.
class Gorath : public SkinAnimatedMovableNPC {
public:
  // On the skeleton, model and sphere; hidden.
  Gorath(cSHierarchy& hierarchy, int modelID, PhysicsNPC& sphere, cInventory<cSAnim>* animations);
  // Without a body: only its state (the AI tests' boss).
  Gorath() { mbIsVisible = false; }

  SkinAnimatedNPC_Type GetSkinAnimatedNPC_Type() const override { return SkinAnimatedNPC_GORATH; }
  // Stays where it is, posed as it was.
  void Update(float dt) override {}
  // Its sphere's trigger: nothing yet.
  static void CollisionCallback(PhysicsObject* self, PhysicsObject* other, const tzVector3& position) {}
  // Starts its attack.
  void ActionInit() { ++mnAttacks; }
  // Leaves the pitch.
  void ActionHide() { meGorathState = GORATH_STATE_HIDDEN; }
  // The field tilt the boss uses.
  static void SetTiltParameters(float tilt) { sfTilt = tilt; }
  // Chooses a new target: the field player holding the ball unless it is
  // invincible, else the power-up target the boss would throw at.  Defined with
  // the power-up targets (ai/powerupthrow.cpp).
  void FindTarget();

  eGorathState meGorathState = GORATH_STATE_HIDDEN;
  // The head joint the drawing tracks; -1 for none.
  s32 mnHeadJointIndex = -1;
  // The field player it chases, or none.
  cFielder* mpTarget = nullptr;
  // Its sound player (not owned; none while the boss makes no sound).
  Audio::cCharacterSFX* m_pCharacterSFX = nullptr;
  s32 mnAttacks = 0;
  static float sfTilt;
};
