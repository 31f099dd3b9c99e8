// The physics body of an on-field character: one body that slides over the
// ground on a character-motion joint (the solver never lifts, drops or turns
// it), made of bone volumes, spheres and capsules that follow the skeleton's
// pose every update, so that the ball and the items meet the arms, legs, head
// and trunk where the animation puts them.  It also carries one held object
// (the ball while a player has it) inside its body and answers the contact
// questions of all its parts.  The player and goalkeeper bodies derive from it.
//
// The bone volumes come from the character's physics element table (a ".cph"
// file, characterphysicsdata.h).
#pragma once

#include "engine/global/src/core/listcontainers.h"
#include "engine/global/src/physics/physicsshapes.h"

class CharacterPhysicsData;
class CollisionSpace;
class cPoseAccumulator;
class PhysicsWorld;

// ---- constants -----------------------------------------------------------------------

// Contacts with a character are soft.
constexpr f32 CHARACTER_CONTACT_SOFT_ERP = 0.2f;
constexpr f32 CHARACTER_CONTACT_SOFT_CFM = 0.00001f;

// ---- bones ---------------------------------------------------------------------------------

enum PhysicsBoneID : s32 {
  PHYSBONE_SINGLE_CAPSULE = 0,
  PHYSBONE_FIELDER_R_ARM = 1,
  PHYSBONE_FIELDER_L_ARM = 2,
  PHYSBONE_FIELDER_R_LEG = 3,
  PHYSBONE_FIELDER_L_LEG = 4,
  PHYSBONE_FIELDER_HEAD = 5,
  PHYSBONE_GOALIE_R_SHOULDER = 6,
  PHYSBONE_GOALIE_R_BICEP = 7,
  PHYSBONE_GOALIE_R_FOREARM = 8,
  PHYSBONE_GOALIE_R_WRIST = 9,
  PHYSBONE_GOALIE_R_HAND = 10,
  PHYSBONE_GOALIE_R_THIGH = 11,
  PHYSBONE_GOALIE_R_THIGHLOWER = 12,
  PHYSBONE_GOALIE_R_CALFUPPER = 13,
  PHYSBONE_GOALIE_R_HEEL = 14,
  PHYSBONE_GOALIE_R_TOE = 15,
  PHYSBONE_GOALIE_L_SHOULDER = 16,
  PHYSBONE_GOALIE_L_BICEP = 17,
  PHYSBONE_GOALIE_L_FOREARM = 18,
  PHYSBONE_GOALIE_L_WRIST = 19,
  PHYSBONE_GOALIE_L_HAND = 20,
  PHYSBONE_GOALIE_L_THIGH = 21,
  PHYSBONE_GOALIE_L_THIGHLOWER = 22,
  PHYSBONE_GOALIE_L_CALFUPPER = 23,
  PHYSBONE_GOALIE_L_HEEL = 24,
  PHYSBONE_GOALIE_L_TOE = 25,
  PHYSBONE_GOALIE_HEAD = 26,
  PHYSBONE_GOALIE_STOMACH = 27,
  NUM_PHYSBONES = 28,
  PHYSBONE_UNKNOWN = 29,
};

// One bone volume: its shape, the skeleton node it follows and where on it.
struct PhysicsBoneVolume {
  PhysicsObject* m_pObject = nullptr;   // the bone's shape, a component of the body
  u32 m_BoneIndex = 0;                  // skeleton node index
  tzMatrix4 m_Transform = {};           // the element's matrix relative to the node
  u32 m_TransformHandle = 0;            // the component index in the body
  tzVector3 m_PrevPosition = {};        // world position before the last pose update
  PhysicsBoneID m_ID = PHYSBONE_UNKNOWN;
  u8 contactFlag = 0;                   // touched in this step
};

class PhysicsSphereBone : public PhysicsSphere {
public:
  using PhysicsSphere::PhysicsSphere;
  u32 GetObjectType() const override { return PHYSICS_OBJECT_BONE_SPHERE; }
  PhysicsBoneVolume* m_boneVolume = nullptr;
};

class PhysicsCapsuleBone : public PhysicsCapsule {
public:
  using PhysicsCapsule::PhysicsCapsule;
  u32 GetObjectType() const override { return PHYSICS_OBJECT_BONE_CAPSULE; }
  PhysicsBoneVolume* m_boneVolume = nullptr;
};

// ---- the body ---------------------------------------------------------------------------------

class PhysicsCharacterBase : public PhysicsCompositeObject {
public:
  // The body in the world, its origin centreOfMassHeight above the feet: the
  // solver moves its position but never its rotation, and a character-motion
  // joint keeps it from moving vertically; never auto-disabled.  The space
  // is not used here.
  PhysicsCharacterBase(CollisionSpace* space, PhysicsWorld* world, f32 centreOfMassHeight);
  // The joint, the bone volume records, the held-object transform, then the
  // composite with the bone shapes and the body.  Release a held object first.
  ~PhysicsCharacterBase() override;

  u32 GetObjectType() const override { return PHYSICS_OBJECT_CHARACTER; }
  // Every bone shape; those touched in this step in red.
  void Draw(const tzColour& colour) override;

  // ---- bones

  // Call before every physics step with the character's pose and height
  // offset: every bone volume follows its node.
  virtual void UpdatePose(cPoseAccumulator* pose, f32 heightOffset);
  // The bone identifier of a volume's name; the derived body knows its names.
  virtual PhysicsBoneID ResolvePhysicsBoneIDFromName(const char* name) = 0;
  // A sphere (type 1) or capsule (type 2) for each element, with the bits,
  // on the skeleton node its parent identifier names; other types make
  // nothing, and an element whose node the skeleton lacks is skipped, reported.
  void AddBoneVolumes(PhysicsWorld* world, CollisionSpace* space, cPoseAccumulator* pose,
                      const CharacterPhysicsData* data, u32 category, u32 collide);
  // Marks the first bone volume of the identifier (newest first) as touched.
  void SetBoneInContact(PhysicsBoneID id);
  // The identifier of a bone shape of this body; PHYSBONE_SINGLE_CAPSULE for
  // any other part.
  PhysicsBoneID GetBoneIDForSubObject(const PhysicsObject* part) const;

  // ---- placing

  // The body's origin at the feet raised by the centre-of-mass height.
  void SetCharacterPosition(const tzVector3& feet);
  // The body turned about z by the 16-bit angle.
  void SetFacingDirection(u16 angle);

  // ---- the held object

  // Carries the object in the body (unless it is a part of it already): it
  // moves with the character and its contacts are answered by the character.
  void ContainObject(PhysicsObject* object);
  // Lets the held object go into the world, at rest where it was.
  void ReleaseObject();

  // ---- for the derived bodies

  // From PreCollide: every bone's contact flag and the supported flag clear.
  void BasePreCollide();
  // From SetContactInfo: soft, frictionless contacts; no bounce against a
  // plain plane, nor, when the character writes first, against another
  // character or its bones.
  bool BaseSetContactInfo(dContact* contact, PhysicsObject* other, bool first);

  u8 m_IsSupported = 0;
  f32 m_CentreOfMassHeight = 0.0f;
  dJointID m_CharMoveJoint = nullptr;
  PhysicsTransform m_SubObject;
  tzDLListContainer<PhysicsBoneVolume*> m_BoneVolumes;   // the most recently added first
};
