// The item bodies: surfaces, their per-step corrections and the contact
// rules of the shells, the banana and bomb, and the NPC spheres.
#include "global/src/physics/physicsitems.h"

#include <cmath>

#include "engine/global/src/effects/effectsgroup.h"
#include "engine/global/src/effects/emissionmanager.h"
#include "global/src/ai/field.h"
#include "global/src/ai/game.h"
#include "global/src/ai/net.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/physics/fakeballworld.h"
#include "global/src/physics/netmesh.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/physics/physicshelpers.h"
#include "global/src/physics/physicsnet.h"
#include "global/src/physics/physicsworld.h"
#include "global/src/gamerender/npcmanager.h"

using namespace physicshelpers;

namespace {

// The game table's item values when no match holds the table.
constexpr f32 kDefaultShellBounceGround = 0.0f;
constexpr f32 kDefaultShellBounce = 1.0f;
// The size of the force that brakes a banana on the ground, not a factor on its speed; see
// PreUpdate.
constexpr f32 kDefaultBananaResistance = 5.0f;

// Looked up whenever a body is built, so an item belongs to the space that exists at that moment,
// or gets null when there is none.
dSpaceID MatchSpace() { return g_CollisionSpace != nullptr ? g_CollisionSpace->m_Space : nullptr; }

// The three getters read the table on each call, so a value tuned during a match counts from the
// next contact or step.
f32 ShellBounceGround() {
  return g_pGame != nullptr && g_pGame->m_pGameTweaks != nullptr ? g_pGame->m_pGameTweaks->fShellBounceGround
                                                                  : kDefaultShellBounceGround;
}
f32 ShellBounce() {
  return g_pGame != nullptr && g_pGame->m_pGameTweaks != nullptr ? g_pGame->m_pGameTweaks->fShellBounce
                                                                  : kDefaultShellBounce;
}
f32 BananaResistance() {
  return g_pGame != nullptr && g_pGame->m_pGameTweaks != nullptr ? g_pGame->m_pGameTweaks->fBananaResistance
                                                                  : kDefaultBananaResistance;
}

// A character's limbs come in two shapes. The column type is left out here, and only
// PhysicsNPC::Contact asks for it separately.
bool IsBone(u32 type) { return type == PHYSICS_OBJECT_BONE_SPHERE || type == PHYSICS_OBJECT_BONE_CAPSULE; }


// The power-up an item body belongs to, or none.
PowerupBase* PowerupOf(const PhysicsObject* item) {
  // The type tag is what makes the casts valid. Bombs use the banana body and are found through
  // it; for other bodies the result is null, which the friendly tests read as "not friendly".
  switch (item->GetObjectType()) {
    case PHYSICS_OBJECT_SHELL: return static_cast<const PhysicsShell*>(item)->m_pPowerupObject;
    case PHYSICS_OBJECT_BANANA: return static_cast<const PhysicsBanana*>(item)->m_pPowerupObject;
    default: return nullptr;
  }
}

// The item may not hit its own thrower while its no-hit timer runs.
bool FriendlyTo(const PowerupBase* item, const cCharacter* player) {
  // An item without a thrower spares nobody, and once the timer has run out the thrower can be hit
  // like anyone else.
  return item != nullptr && Running(item->mtNoHitTimer) && item->m_pThrower != nullptr &&
         static_cast<const cCharacter*>(item->m_pThrower) == player;
}
// ... nor another item of the same thrower.
bool FriendlyTo(const PowerupBase* item, const PowerupBase* other) {
  // Only the first item's timer counts, so the order of the arguments matters. Two items that both
  // have no thrower count as having the same one.
  return item != nullptr && other != nullptr && Running(item->mtNoHitTimer) && item->m_pThrower == other->m_pThrower;
}

// Only sets flags and frees nothing, so the contact code may go on using the item and its body
// after the call. Null is accepted, which lets a body without a power-up use the same paths.
void Destroy(PowerupBase* item) {
  if (item == nullptr) return;
  item->m_bShouldDestroy = true;
  item->m_bSilentDestroy = false;
}


// The cast is unchecked: call it only for a body of type PHYSICS_OBJECT_AI_BALL. The result may be
// null.
cBall* MatchBallOf(const PhysicsObject* ballBody) { return static_cast<const PhysicsAIBall*>(ballBody)->m_pAIBall; }

bool IsBoss(const SkinAnimatedMovableNPC* npc) {
  return npc != nullptr && npc->GetSkinAnimatedNPC_Type() == SkinAnimatedNPC_GORATH;
}
bool IsBiter(const SkinAnimatedMovableNPC* npc) {
  return npc != nullptr && npc->GetSkinAnimatedNPC_Type() == SkinAnimatedNPC_GRINDEL;
}

// The boss's own items pass it while they are new.
bool IsBossOwnNewItem(const PowerupBase* item, const SkinAnimatedMovableNPC* npc) {
  // The boss's items are known by having no thrower, so that test has to stay together with the
  // one for the boss.
  return item != nullptr && Running(item->mtNoHitTimer) && IsBoss(npc) && item->m_pThrower == nullptr;
}

// Reads the first contact without looking at a count, so there must be at least one.
tzVector3 FirstContactPosition(const dContact* contacts) {
  const dReal* p = contacts[0].geom.pos;
  return V(p[0], p[1], p[2]);
}

// The z of a contact's normal pointing from the other object to the item.
f32 NormalZToward(const PhysicsObject* item, const dContactGeom& g) {
  // The physics library points a normal towards the first geometry of the pair. If the ground is
  // first and the item second, a normal of (0, 0, -1) is turned to give +1, meaning the item is
  // held up from below.
  return dGeomGetData(g.g1) == item ? g.normal[2] : -g.normal[2];
}

// The ground carries the item: the first contact not above its centre whose
// normal points up sets the flag, and a fast landing raises the event.
bool TakeGroundSupport(PhysicsSphere* item, PowerupBase* powerup, const dContact* contacts, int count, bool* flag) {
  tzVector3 p;
  item->GetPosition(p);
  for (int i = 0; i < count; ++i) {
    const dContactGeom& g = contacts[i].geom;
    // Both conditions are needed: a contact above the centre is a ceiling or an overhang, and a
    // normal that points mostly sideways is a wall that carries nothing.
    if (g.pos[2] > p.z || !(NormalZToward(item, g) > PHYSICS_ITEM_SUPPORT_NORMAL_Z)) continue;
    *flag = true;
    tzVector3 v;
    item->GetLinearVelocity(v);
    // An item resting or rolling touches the ground again and again; the speed limit keeps those
    // contacts from raising the event.
    if (v.z < -PHYSICS_ITEM_GROUND_EVENT_SPEED) {
      if (CollisionPowerupGroundData* data =
              GameEvents::Raise<CollisionPowerupGroundData>(GE_POWERUP_GROUND_COLLISION)) {
        data->position = p;
        data->fVecZComponent = v.z;
        data->pPowerup = powerup;
        if (powerup != nullptr) data->eType = powerup->m_eType;
      }
    }
    // The first supporting contact decides, so one call raises at most one event however many
    // contacts it was given.
    return true;
  }
  return false;
}

// Position and normal come from the first contact. The normal is passed on as the collision gave
// it, not turned towards the item as NormalZToward does. The type is written only when there is a
// power-up to take it from.
void RaiseWallEvent(PowerupBase* powerup, const dContact* contacts) {
  if (CollisionPowerupWallData* data = GameEvents::Raise<CollisionPowerupWallData>(GE_POWERUP_WALL_COLLISION)) {
    const dContactGeom& g = contacts[0].geom;
    data->pPowerup = powerup;
    if (powerup != nullptr) data->eType = powerup->m_eType;
    data->position = V(g.pos[0], g.pos[1], g.pos[2]);
    data->normal = V(g.normal[0], g.normal[1], g.normal[2]);
  }
}

// How far along x the shell may go inside the goal at its end: the net
// mesh's extent, or without animated nets the back wall.
f32 GoalXLimit(f32 x) {
  const PhysicsNet* goal = x > 0.0f ? PhysicsNet::spPhysNetPositiveX : PhysicsNet::spPhysNetNegativeX;
  const NetMesh* mesh = goal != nullptr ? goal->mpNetMesh : nullptr;
  // The result is signed, negative for the goal at negative x, which is why the caller takes its
  // absolute value.
  if (mesh != nullptr) return x > 0.0f ? mesh->mfMaxX : mesh->mfMinX;
  // With a goal line at 20 and a depth of 2, the limits are 22 and -22.
  const f32 back = cField::GetGoalLineX(1u) + PhysicsNet::sfPhysicsNetDepth;
  return x > 0.0f ? back : -back;
}

}  // namespace

// ---- the shells ----------------------------------------------------------------------------

PhysicsShell::PhysicsShell(f32 radius) : PhysicsSphere(MatchSpace(), g_PhysicsWorld, radius) {
  SetCategory(PHYSICS_CATEGORY_ITEM);
  SetCollide(PHYSICS_COLLIDE_ITEM);
  m_Gravity = PHYSICS_ITEM_GRAVITY;
}

bool PhysicsShell::SetContactInfo(dContact* contact, PhysicsObject* other, bool first) {
  // When this is not the first call for the contact, what is already in it stays, and only the
  // bounce, its speed limit and the friction are overwritten.
  if (first) SetDefaultContactInfo(contact);
  contact->surface.bounce = other->GetObjectType() == PHYSICS_OBJECT_GROUND_PLANE ? ShellBounceGround() : ShellBounce();
  // Zero lets the shell bounce at whatever speed it arrives; a higher value would swallow slow
  // hits.
  contact->surface.bounce_vel = 0.0f;
  contact->surface.mu = PHYSICS_SHELL_FRICTION;
  return true;
}

void PhysicsShell::PostUpdate() {
  PhysicsObject::PostUpdate();
  tzVector3 p, v;
  GetPosition(p);
  GetLinearVelocity(v);
  // Applied on each step while the shell is too high and still rising, so the climb dies away over
  // several steps. Falling and horizontal speed are left alone.
  if (p.z > PHYSICS_SHELL_MAX_HEIGHT && v.z > 0.0f) {
    v.z *= PHYSICS_SHELL_RISING_DAMPING;
    SetLinearVelocity(v);
  }
}

// Sorts the contact by what was hit, and in each branch may tell the power-up through the
// callback, mark the shell for destruction or request a ricochet. The return value tells who is
// pushed: nobody, only the other body, or both. An early return skips the ricochet handling at the
// end, so branches that need it have to fall through.
int PhysicsShell::Contact(PhysicsObject* other, dContact* contacts, int count) {
  const u32 type = other->GetObjectType();
  PowerupBase* self = m_pPowerupObject;
  const tzVector3 at = FirstContactPosition(contacts);
  const auto callback = [&] {
    if (m_pTriggerCallbackFunc != nullptr) m_pTriggerCallbackFunc(this, other, at, m_pCallbackParam);
  };
  // A body without a power-up is handled as a small green shell, so the tests below need no null
  // checks of their own.
  const ePowerupSize size = self != nullptr ? self->meSize : POWERUPSIZE_SMALL;
  const ePowerUpType kind = self != nullptr ? self->m_eType : POWER_UP_GREEN_SHELL;
  // Whether a fallen or frozen player only bounces the shell.
  const auto unhittable = [&](const cFielder* f) {
    // A frozen player is not hit, even by a freeze shell. A fallen one is hit only while being
    // electrocuted or by a freeze shell.
    return f->IsFrozen() || (f->IsFallenDown(0.0f) && f->m_eActionState != ACTION_ELECTROCUTION &&
                             kind != POWER_UP_FREEZE_SHELL);
  };
  bool ricochet = false;

  if (IsBone(type)) {
    cCharacter* c = CharacterOfPart(other);
    // A goalkeeper, or a part whose character is not known, lands here: the shell bounces off and
    // the callback is not called.
    if (!IsFielder(c)) {
      ricochet = true;
    } else {
      if (FriendlyTo(self, c)) return PHYSICS_CONTACT_NONE;
      if (unhittable(static_cast<cFielder*>(c)))
        ricochet = true;
      else
        callback();
      // Large and quillo shells go on through the player.
      if (size == POWERUPSIZE_LARGE || kind == POWER_UP_QUILLO_SHELL) return PHYSICS_CONTACT_NONE;
    }
  } else if (type == PHYSICS_OBJECT_AI_BALL) {
    cBall* ball = MatchBallOf(other);
    cPlayer* owner = ball != nullptr ? ball->m_pOwner : nullptr;
    // A ball that is held stands for its holder, so hitting it counts as hitting him, with the
    // same sparing of the thrower.
    if (owner != nullptr) {
      if (!IsFielder(owner)) {
        ricochet = true;
      } else {
        if (FriendlyTo(self, owner)) return PHYSICS_CONTACT_NONE;
        const cFielder* holder = static_cast<const cFielder*>(owner);
        if (holder->IsFrozen() || holder->IsFallenDown(0.0f))
          ricochet = true;
        else
          callback();
      }
    } else {
      // The super shot wins: the shell is destroyed, and returning no push keeps the ball on its
      // course.
      if (IsSuperShotInFlight(ball)) {
        Destroy(self);
        return PHYSICS_CONTACT_NONE;
      }
      // A medium or large shell pushes the ball and keeps its course.
      if (size != POWERUPSIZE_SMALL) return PHYSICS_CONTACT_PUSH_OTHER;
      callback();
    }
  } else if (type == PHYSICS_OBJECT_SHELL) {
    const PowerupBase* theirs = PowerupOf(other);
    if (FriendlyTo(self, theirs)) return PHYSICS_CONTACT_NONE;
    callback();
    // The larger shell goes on undisturbed. Shells of equal size, or a smaller one against a
    // larger, fall through to the push. The comparison relies on the size values being in
    // ascending order.
    if (theirs != nullptr && size > theirs->meSize) return PHYSICS_CONTACT_NONE;
  } else if (type == PHYSICS_OBJECT_BANANA) {
    const PowerupBase* theirs = PowerupOf(other);
    if (FriendlyTo(self, theirs)) return PHYSICS_CONTACT_NONE;
    callback();
    // Only a large banana is solid to a shell; after the callback the shell passes over the
    // others.
    if (theirs == nullptr || theirs->meSize != POWERUPSIZE_LARGE) return PHYSICS_CONTACT_NONE;
  } else if (type == PHYSICS_OBJECT_NPC) {
    // No callback for other NPCs here, because PhysicsNPC::Contact reports the item with its own.
    if (IsBossOwnNewItem(self, static_cast<PhysicsNPC*>(other)->mpAINPC)) return PHYSICS_CONTACT_NONE;
  } else {
    if (type == PHYSICS_OBJECT_GROUND_PLANE) TakeGroundSupport(this, self, contacts, count, &m_bIsSupportedByGround);

    tzVector3 p;
    GetPosition(p);
    const f32 r = GetRadius();
    const f32 halfWidth = cNet::m_fNetWidth * 0.5f;
    // Only for a shell that entered the goal on an earlier contact: it is destroyed once it nears
    // a side, the back or the top. With a net 6 wide and a radius of 0.25, that happens when |y|
    // passes 2.75. This test stands before the one that sets the flag, so the contact that brings
    // the shell in does not also destroy it.
    if (mbIsInNet && (std::fabs(p.y) > halfWidth - r || std::fabs(p.x) > std::fabs(GoalXLimit(p.x)) - 2.0f * r ||
                      std::fabs(p.z) > cNet::m_fNetHeight - r)) {
      Destroy(self);
      return PHYSICS_CONTACT_NONE;
    }
    // The shell's centre lies between the posts, below the bar and within one radius of the goal
    // line or past it. Returning no push keeps the scenery from stopping it at the mouth of the
    // goal.
    if (std::fabs(p.y) < halfWidth - r && std::fabs(p.x) > cField::GetGoalLineX(1u) - r &&
        std::fabs(p.z) < cNet::m_fNetHeight - r) {
      mbIsInNet = true;
      return PHYSICS_CONTACT_NONE;
    }
    for (int i = 0; i < count; ++i) {
      if (!(contacts[i].geom.normal[2] < PHYSICS_ITEM_WALL_NORMAL_Z)) continue;
      // While its active time runs a shell bounces off walls; after that the next wall destroys
      // it.
      if (self != nullptr && Running(self->mtActiveTimer))
        ricochet = true;
      else
        Destroy(self);
    }
  }

  if (ricochet) {
    // After the bounce the shell flies on without the target it was thrown at.
    if (self != nullptr) self->m_pTarget = nullptr;
    if (EffectsGroup* group = fxGetGroup(PHYSICS_SHELL_RICOCHET_EFFECT)) {
      tzVector3 p, v;
      GetPosition(p);
      GetLinearVelocity(v);
      EmissionController* effect = EmissionManager::Create(group, 0);
      effect->SetPosition(p);
      effect->SetDirection(V(0.0f, 0.0f, 1.0f));
      // The effect takes over the shell's velocity, so it moves along with it.
      effect->SetVelocity(v);
    }
    // A ricochet also comes from players and from the ball; the wall event is kept for real walls.
    if (type == PHYSICS_OBJECT_WALL) RaiseWallEvent(self, contacts);
  }
  return PHYSICS_CONTACT_PUSH_BOTH;
}

// ---- the banana and the bomb -----------------------------------------------------------------

PhysicsBanana::PhysicsBanana(f32 radius) : PhysicsSphere(MatchSpace(), g_PhysicsWorld, radius) {
  SetCategory(PHYSICS_CATEGORY_ITEM);
  SetCollide(PHYSICS_COLLIDE_ITEM);
  m_Gravity = PHYSICS_ITEM_GRAVITY;
}

bool PhysicsBanana::SetContactInfo(dContact* contact, PhysicsObject* other, bool first) {
  if (first) SetDefaultContactInfo(contact);
  // On the ground the banana shares the shells' tuned value; against the rest it uses its own
  // constant.
  contact->surface.bounce =
      other->GetObjectType() == PHYSICS_OBJECT_GROUND_PLANE ? ShellBounceGround() : PHYSICS_BANANA_BOUNCE;
  contact->surface.bounce_vel = 0.0f;
  contact->surface.mu = PHYSICS_BANANA_FRICTION;
  return true;
}

// Cleared before the contacts are collected, so that Contact has to set it anew. Without this a
// banana knocked into the air would go on being braked as if it were lying on the ground.
void PhysicsBanana::PreCollide() { m_bIsSupportedByGround = false; }

void PhysicsBanana::PreUpdate() {
  PhysicsSphere::PreUpdate();
  if (!m_bIsSupportedByGround) return;
  tzVector3 v;
  GetLinearVelocity(v);
  const f32 speedSq = Dot(v, v);
  // The braking force has a fixed size and points against the movement. With a resistance of 5 and
  // a velocity of (3, 4, 0), the speed is 5, the factor is -1 and the force is (-3, -4, 0). Near
  // standstill such a force would push the banana backwards, and at zero the division would fail,
  // so below the limit it is simply stopped.
  if (speedSq > PHYSICS_BANANA_STOP_SPEED_SQ) {
    const f32 k = -BananaResistance() / std::sqrt(speedSq);
    AddForceAtCentreOfMass(V(v.x * k, v.y * k, v.z * k));
  } else {
    SetLinearVelocity(V(0.0f, 0.0f, 0.0f));
  }
}

// Follows the same pattern as the shell's Contact, but without a ricochet: the banana triggers, is
// destroyed or is passed through. The ground is handled before the chain of branches and then goes
// through the last of them as well.
int PhysicsBanana::Contact(PhysicsObject* other, dContact* contacts, int count) {
  const u32 type = other->GetObjectType();
  PowerupBase* self = m_pPowerupObject;
  const tzVector3 at = FirstContactPosition(contacts);
  const auto callback = [&] {
    if (m_pTriggerCallbackFunc != nullptr) m_pTriggerCallbackFunc(this, other, at, m_pCallbackParam);
  };
  bool destroyed = false;

  if (type == PHYSICS_OBJECT_GROUND_PLANE && TakeGroundSupport(this, self, contacts, count, &m_bIsSupportedByGround))
    callback();

  if (IsBone(type)) {
    cCharacter* c = CharacterOfPart(other);
    // A goalkeeper does not trigger the banana; he falls through to the push at the end.
    if (IsFielder(c)) {
      if (FriendlyTo(self, c)) return PHYSICS_CONTACT_NONE;
      // A player runs over a banana without being pushed by it.
      callback();
      return PHYSICS_CONTACT_NONE;
    }
  } else if (type == PHYSICS_OBJECT_AI_BALL) {
    cBall* ball = MatchBallOf(other);
    cPlayer* owner = ball != nullptr ? ball->m_pOwner : nullptr;
    // IsFielder is false for null, so a loose ball skips this test and goes on to the super shot.
    if (IsFielder(owner) && FriendlyTo(self, owner)) return PHYSICS_CONTACT_NONE;
    if (IsSuperShotInFlight(ball)) {
      Destroy(self);
      return PHYSICS_CONTACT_NONE;
    }
    callback();
  } else if (type == PHYSICS_OBJECT_SHELL || type == PHYSICS_OBJECT_BANANA) {
    if (FriendlyTo(self, PowerupOf(other))) return PHYSICS_CONTACT_NONE;
    callback();
    return PHYSICS_CONTACT_NONE;
  } else if (type == PHYSICS_OBJECT_NPC) {
    if (IsBossOwnNewItem(self, static_cast<PhysicsNPC*>(other)->mpAINPC)) return PHYSICS_CONTACT_NONE;
  } else {
    for (int i = 0; i < count; ++i) {
      if (!(contacts[i].geom.normal[2] < PHYSICS_ITEM_WALL_NORMAL_Z)) continue;
      // A body without a power-up counts as a banana; Destroy then has nothing to mark, but the
      // wall event below can still be raised.
      const ePowerUpType kind = self != nullptr ? self->m_eType : POWER_UP_BANANA;
      // A banana breaks on a wall at once, the blastik only after its no-hit time is over.
      if (kind == POWER_UP_BANANA || (kind == POWER_UP_BLASTIK && self != nullptr && !Running(self->mtNoHitTimer))) {
        Destroy(self);
        destroyed = true;
      } else {
        // A new bomb flies through the scenery.
        return PHYSICS_CONTACT_NONE;
      }
    }
  }

  if (destroyed && type == PHYSICS_OBJECT_WALL) {
    tzVector3 v;
    GetLinearVelocity(v);
    // The speed is compared as a square, which saves the root. A banana that only creeps into the
    // wall is destroyed without the event.
    if (Dot(v, v) > PHYSICS_BANANA_WALL_EVENT_SPEED_SQ) RaiseWallEvent(self, contacts);
  }
  return PHYSICS_CONTACT_PUSH_BOTH;
}

// ---- the NPC spheres ------------------------------------------------------------------------

PhysicsNPC::PhysicsNPC(f32 radius) : PhysicsSphere(MatchSpace(), nullptr, radius) {
  SetCategory(PHYSICS_CATEGORY_NPC);
  SetCollide(PHYSICS_COLLIDE_NPC);
}

bool PhysicsNPC::SetContactInfo(dContact* contact, PhysicsObject* other, bool first) {
  if (first) SetDefaultContactInfo(contact);
  contact->surface.bounce = PHYSICS_NPC_BOUNCE;
  contact->surface.bounce_vel = 0.0f;
  contact->surface.mu = PHYSICS_NPC_FRICTION;
  return true;
}

// Returns no push or a push on the other body, so an NPC is not moved by what it touches.
int PhysicsNPC::Contact(PhysicsObject* other, dContact* contacts, int count) {
  const u32 type = other->GetObjectType();
  const tzVector3 at = FirstContactPosition(contacts);
  const auto callback = [&] {
    if (mpTriggerCallbackFunc != nullptr) mpTriggerCallbackFunc(this, other, at);
  };
  // The biter goes only for players of its target's team.
  const auto biterHunts = [&](const cPlayer* player) {
    // The cast holds only for the biter, so test IsBiter before calling this, as both uses below
    // do.
    const cFielder* target = static_cast<const Grindel*>(mpAINPC)->mpTarget;
    return player != nullptr && player->IsOnSameTeam(target);
  };

  if (type == PHYSICS_OBJECT_COLUMN || IsBone(type)) {
    cCharacter* c = CharacterOfPart(other);
    // Goalkeepers and parts without a known character are passed through with no callback.
    if (!IsFielder(c)) return PHYSICS_CONTACT_NONE;
    if (IsBiter(mpAINPC) && !biterHunts(static_cast<cPlayer*>(c))) return PHYSICS_CONTACT_NONE;
    callback();
    return PHYSICS_CONTACT_NONE;
  }

  if (type == PHYSICS_OBJECT_AI_BALL) {
    PhysicsAIBall* body = static_cast<PhysicsAIBall*>(other);
    cBall* ball = body->m_pAIBall;
    if (ball == nullptr) return PHYSICS_CONTACT_NONE;
    // Touching an NPC takes the ball's power to hurt, whether it is held or loose and before the
    // kind of NPC is looked at.
    ball->mbCanDamage = false;
    ball->mpDamageTarget = nullptr;
    if (ball->m_pOwner != nullptr) {
      if (IsFielder(ball->m_pOwner) && IsBiter(mpAINPC) && biterHunts(ball->m_pOwner)) callback();
    } else if (IsBoss(mpAINPC)) {
      // The boss knocks a loose ball away. Its curve from spin is switched off, and ball data
      // cached for the old flight is dropped because the push changes the path.
      body->m_bUseMagnusEffect = false;
      FakeBallWorld::InvalidateBallCache();
      return PHYSICS_CONTACT_PUSH_OTHER;
    }
    return PHYSICS_CONTACT_NONE;
  }

  if (type == PHYSICS_OBJECT_SHELL || type == PHYSICS_OBJECT_BANANA) {
    // The counterpart of the tests in the items' own Contact methods: a new item of the boss is
    // ignored from both sides.
    if (!IsBossOwnNewItem(PowerupOf(other), mpAINPC)) callback();
  }
  return PHYSICS_CONTACT_NONE;
}
