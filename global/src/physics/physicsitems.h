// The bodies of the things on the pitch that are neither ball nor player:
// the shells (green, red, quillo, freeze), the banana and the blastik bomb,
// and the spheres of the stadium characters that step onto the pitch.  Their
// contact rules decide, for every object an item touches, whether the item
// hits it (the owner's callback runs and applies the effect), bounces off it,
// passes through it or is destroyed by it.  Shells and bananas are dynamic,
// heavy-gravity spheres; an NPC sphere is a static trigger that pushes
// nothing but the ball off the boss.
#pragma once

#include "engine/global/src/physics/physicsshapes.h"

class PowerupBase;
class SkinAnimatedMovableNPC;

// ---- constants -------------------------------------------------------------------

constexpr f32 PHYSICS_ITEM_GRAVITY = -32.0f;
// A shell rising above this loses a share of its upward speed every step.
constexpr f32 PHYSICS_SHELL_MAX_HEIGHT = 20.0f;
constexpr f32 PHYSICS_SHELL_RISING_DAMPING = 0.9f;
constexpr f32 PHYSICS_SHELL_FRICTION = 0.005f;
constexpr f32 PHYSICS_BANANA_BOUNCE = 0.01f;
constexpr f32 PHYSICS_BANANA_FRICTION = 10.0f;
// A banana on the ground slower than the square root of this stops dead.
constexpr f32 PHYSICS_BANANA_STOP_SPEED_SQ = 0.01f;
constexpr f32 PHYSICS_NPC_BOUNCE = 0.01f;
constexpr f32 PHYSICS_NPC_FRICTION = 5.0f;
// A contact normal steeper than this in z carries an item.
constexpr f32 PHYSICS_ITEM_SUPPORT_NORMAL_Z = 0.9f;
// A contact is wall-like when its normal's z is below this.
constexpr f32 PHYSICS_ITEM_WALL_NORMAL_Z = 0.08f;
// A landing faster than this raises the item's ground event.
constexpr f32 PHYSICS_ITEM_GROUND_EVENT_SPEED = 1.0f;
// A banana destroyed by a wall faster than this raises the wall event
// (squared speed).
constexpr f32 PHYSICS_BANANA_WALL_EVENT_SPEED_SQ = 1.0f;
// The shell's bounce off a wall.
constexpr const char* PHYSICS_SHELL_RICOCHET_EFFECT = "shell_ricochet";

// What an item's owner is told when the item hits something: the item's
// body, the other object, the first contact's position and the owner's
// parameter.
using PhysicsItemCallback = void (*)(PhysicsObject* self, PhysicsObject* other, const tzVector3& position,
                                     void* param);
using PhysicsNPCCallback = void (*)(PhysicsObject* self, PhysicsObject* other, const tzVector3& position);

// ---- the shells ------------------------------------------------------------------------

class PhysicsShell : public PhysicsSphere {
public:
  // A dynamic sphere in the match world and space, category 0x20, collide
  // 0xEF, gravity -32.
  explicit PhysicsShell(f32 radius);
  ~PhysicsShell() override = default;

  u32 GetObjectType() const override { return PHYSICS_OBJECT_SHELL; }
  // The shell's surfaces: the game table's bounces, no bounce speed, almost
  // no friction.
  bool SetContactInfo(dContact* contact, PhysicsObject* other, bool first) override;
  // Caches, then the damping of a shell rising above the height limit.
  void PostUpdate() override;
  int Contact(PhysicsObject* other, dContact* contacts, int count) override;
  using PhysicsSphere::Contact;

  PhysicsItemCallback m_pTriggerCallbackFunc = nullptr;
  void* m_pCallbackParam = nullptr;
  PowerupBase* m_pPowerupObject = nullptr;
  // The shell has entered a goal: it passes everything until it leaves the
  // net's bounds.
  bool mbIsInNet = false;
  // Set at the first ground contact that carries the shell.
  bool m_bIsSupportedByGround = false;
};

// ---- the banana and the bomb ---------------------------------------------------------------

class PhysicsBanana : public PhysicsSphere {
public:
  explicit PhysicsBanana(f32 radius);
  ~PhysicsBanana() override = default;

  u32 GetObjectType() const override { return PHYSICS_OBJECT_BANANA; }
  bool SetContactInfo(dContact* contact, PhysicsObject* other, bool first) override;
  // Weight; then a banana carried by the ground slides to a stop.
  void PreUpdate() override;
  void PreCollide() override;
  int Contact(PhysicsObject* other, dContact* contacts, int count) override;
  using PhysicsSphere::Contact;

  PhysicsItemCallback m_pTriggerCallbackFunc = nullptr;
  void* m_pCallbackParam = nullptr;
  PowerupBase* m_pPowerupObject = nullptr;
  // Carried by the ground in this step.
  bool m_bIsSupportedByGround = false;
};

// ---- the stadium characters' spheres ----------------------------------------------------------

class PhysicsNPC : public PhysicsSphere {
public:
  // A static sphere in the match space, category 0xFF, collide 0.
  explicit PhysicsNPC(f32 radius);
  ~PhysicsNPC() override = default;

  u32 GetObjectType() const override { return PHYSICS_OBJECT_NPC; }
  bool SetContactInfo(dContact* contact, PhysicsObject* other, bool first) override;
  int Contact(PhysicsObject* other, dContact* contacts, int count) override;
  using PhysicsSphere::Contact;
  void SetCallbackFunction(PhysicsNPCCallback callback) { mpTriggerCallbackFunc = callback; }

  PhysicsNPCCallback mpTriggerCallbackFunc = nullptr;
  SkinAnimatedMovableNPC* mpAINPC = nullptr;
};
