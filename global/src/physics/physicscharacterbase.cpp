// The character body: its joint, its bone volumes and their pose, the held
// object and the surface of a character's contacts.
#include "global/src/physics/physicscharacterbase.h"

#include "engine/global/src/math/scalar.h"
#include "engine/global/src/physics/physicsworld.h"
#include "engine/global/src/sanim/poseaccumulator.h"
#include "engine/global/src/sanim/shierarchy.h"
#include "engine/global/src/tzgadditions/tzgadditions.h"
#include "global/src/physics/characterphysicsdata.h"
#include "sdk/os/os.h"

namespace {

// Builds a character's solver body and the shapes attached to it, moves those shapes to the
// animated pose and fills in the surface of its contacts. AddBoneVolumes makes a record for each
// usable element and keeps the component index that AddObject returns; UpdatePose places the shape
// through that index, so volumes have to be added before a pose can move them. Shape and record
// point at each other, which lets a shape found in a contact lead back to its bone identifier.
// Contact flags live in the records: BasePreCollide clears them, SetBoneInContact sets them and
// Draw reads them.
constexpr tzColour kContactColour = {{255, 0, 0, 255}};

bool IsBoneShape(u32 type) { return type == PHYSICS_OBJECT_BONE_SPHERE || type == PHYSICS_OBJECT_BONE_CAPSULE; }

// The type number decides the cast, so it relies on the two bone classes alone returning these
// types from GetObjectType.
PhysicsBoneVolume* BoneVolumeOf(const PhysicsObject* part) {
  switch (part->GetObjectType()) {
    case PHYSICS_OBJECT_BONE_SPHERE: return static_cast<const PhysicsSphereBone*>(part)->m_boneVolume;
    case PHYSICS_OBJECT_BONE_CAPSULE: return static_cast<const PhysicsCapsuleBone*>(part)->m_boneVolume;
    default: return nullptr;
  }
}

// An object without a parent is its own top owner, so the result is never null for a valid object.
const PhysicsObject* TopOwner(const PhysicsObject* object) {
  while (object->m_Parent != nullptr) object = object->m_Parent;
  return object;
}

// The mode bit is what switches bounce off in the solver; the two values are cleared with it so
// that no stale number returns if the bit is set again later.
void NoBounce(dContact* contact) {
  contact->surface.mode &= ~dContactBounce;
  contact->surface.bounce = 0.0f;
  contact->surface.bounce_vel = 0.0f;
}

}  // namespace

// ---- construction ------------------------------------------------------------------------

PhysicsCharacterBase::PhysicsCharacterBase(CollisionSpace* space, PhysicsWorld* world, f32 centreOfMassHeight)
    : PhysicsCompositeObject(world), m_CentreOfMassHeight(centreOfMassHeight) {
  // Returning here leaves m_CharMoveJoint null, which the destructor tests for.
  if (m_Body == nullptr) {
    OSReport("PhysicsCharacterBase: a character needs a world for its body and joint; this one has none\n");
    return;
  }
  dBodySetUpdateMode(m_Body, /*updatePosition=*/1, /*updateRotation=*/0);
  dBodySetGravityMode(m_Body, 0);
  // The null group means that no joint group frees this joint, so the destructor has to destroy
  // it.
  m_CharMoveJoint = dJointCreateCharacter(world->m_World, nullptr);
  // With no second body the joint ties the character to the static world.
  dJointAttach(m_CharMoveJoint, m_Body, nullptr);
  const dReal upright[3] = {0.0f, 0.0f, 1.0f};
  dJointSetCharacterNoMotionDirection(m_CharMoveJoint, upright);
  // A body put to sleep for standing still would no longer be stepped by the solver.
  dBodySetAutoDisableFlag(m_Body, 0);
}

PhysicsCharacterBase::~PhysicsCharacterBase() {
  // The base class destructor runs after this one, so the joint goes while the body it is attached
  // to still exists.
  if (m_CharMoveJoint != nullptr) dJointDestroy(m_CharMoveJoint);
  m_CharMoveJoint = nullptr;
  while (!m_BoneVolumes.IsEmpty()) delete m_BoneVolumes.RemoveStart();
  if (m_SubObject.m_SubObject != nullptr) {
    // The held object belongs to someone else (the ball to the match ball).
    OSReport("PhysicsCharacterBase: a character destroyed while holding an object lets it go first\n");
    m_SubObject.Release();
  }
}

// ---- bones -----------------------------------------------------------------------------------

void PhysicsCharacterBase::AddBoneVolumes(PhysicsWorld* world, CollisionSpace* space, cPoseAccumulator* pose,
                                          const CharacterPhysicsData* data, u32 category, u32 collide) {
  const cSHierarchy* skeleton = pose->GetBaseSHierarchy();
  const dSpaceID geomSpace = space != nullptr ? space->m_Space : nullptr;
  for (u32 i = 0; i < data->physicsElementCount; ++i) {
    const CharacterPhysicsElement& e = data->pPhysicsElements[i];
    if (e.uPrimitiveType != PHYSICS_ELEMENT_SPHERE && e.uPrimitiveType != PHYSICS_ELEMENT_CAPSULE) continue;
    const int node = skeleton->GetNodeIndexByID(e.uParentHashID);
    if (node < 0) {
      // The pose has no matrix to follow: the volume would float at the origin.
      OSReport("PhysicsCharacterBase: bone volume %u \"%s\" follows node 0x%08X (\"%s\"), which the skeleton lacks; "
               "skipped\n",
               static_cast<unsigned>(i), e.szName, static_cast<unsigned>(e.uParentHashID), e.szParentName);
      continue;
    }
    PhysicsBoneVolume* volume = new PhysicsBoneVolume;
    PhysicsObject* shape = nullptr;
    if (e.uPrimitiveType == PHYSICS_ELEMENT_SPHERE) {
      PhysicsSphereBone* sphere = new PhysicsSphereBone(geomSpace, world, e.fRadius);
      sphere->m_boneVolume = volume;
      shape = sphere;
    } else {
      PhysicsCapsuleBone* capsule = new PhysicsCapsuleBone(geomSpace, world, e.fRadius, e.fHeight);
      capsule->m_boneVolume = volume;
      shape = capsule;
    }
    shape->SetCategory(category);
    shape->SetCollide(collide);
    volume->m_pObject = shape;
    volume->m_BoneIndex = static_cast<u32>(node);
    volume->m_Transform = e.matLocalToParent;
    volume->m_TransformHandle = static_cast<u32>(AddObject(shape));
    // This call is virtual and pure in this class, so AddBoneVolumes must not run before the
    // derived part of the object is being constructed.
    volume->m_ID = ResolvePhysicsBoneIDFromName(e.szName);
    m_BoneVolumes.AddStart(volume);
  }
}

void PhysicsCharacterBase::UpdatePose(cPoseAccumulator* pose, f32 heightOffset) {
  for (tzDLListIterator<PhysicsBoneVolume*> it = m_BoneVolumes.GetIterator(); !it.Done(); it.Next()) {
    PhysicsBoneVolume* volume = it.Value();
    // The old position has to be read before AdjustTransform moves the shape, or the bone's
    // movement over the step is lost.
    volume->m_pObject->GetPosition(volume->m_PrevPosition);
    tzMatrix4 m;
    tzMultMatrices(m, volume->m_Transform, pose->GetNodeMatrix(static_cast<int>(volume->m_BoneIndex)));
    // Model space has the feet at z = 0; the body's origin is at the centre
    // of mass.
    m.m43 = m.m43 - m_CentreOfMassHeight + heightOffset;
    // With a centre-of-mass height of 0.9 and a height offset of 0.1, a bone at model height 1.5
    // is placed at 1.5 - 0.9 + 0.1 = 0.7 above the body's origin.
    AdjustTransform(static_cast<int>(volume->m_TransformHandle), m);
  }
}

// When several volumes share an identifier, such as PHYSBONE_UNKNOWN, one call marks just one of
// them; an identifier that no volume has changes nothing.
void PhysicsCharacterBase::SetBoneInContact(PhysicsBoneID id) {
  for (tzDLListIterator<PhysicsBoneVolume*> it = m_BoneVolumes.GetIterator(); !it.Done(); it.Next()) {
    if (it.Value()->m_ID == id) {
      it.Value()->contactFlag = 1;
      return;
    }
  }
}

// The fallback is also a real identifier, 0, so a caller cannot tell a null or non-bone part from
// a volume with that identifier.
PhysicsBoneID PhysicsCharacterBase::GetBoneIDForSubObject(const PhysicsObject* part) const {
  if (part == nullptr) return PHYSBONE_SINGLE_CAPSULE;
  const PhysicsBoneVolume* volume = BoneVolumeOf(part);
  return volume != nullptr ? volume->m_ID : PHYSBONE_SINGLE_CAPSULE;
}

void PhysicsCharacterBase::Draw(const tzColour& colour) {
  for (tzDLListIterator<PhysicsBoneVolume*> it = m_BoneVolumes.GetIterator(); !it.Done(); it.Next()) {
    PhysicsBoneVolume* volume = it.Value();
    volume->m_pObject->Draw(volume->contactFlag ? kContactColour : colour);
  }
}

// ---- placing ------------------------------------------------------------------------------------

void PhysicsCharacterBase::SetCharacterPosition(const tzVector3& feet) {
  // Feet at z = 0 with a centre-of-mass height of 0.9 put the origin at z = 0.9.
  const tzVector3 origin = {{{feet.x, feet.y, feet.z + m_CentreOfMassHeight}}};
  SetPosition(origin, WORLD_COORDINATES);
}

void PhysicsCharacterBase::SetFacingDirection(u16 angle) {
  SetAxisAndAngle(0.0f, 0.0f, 1.0f, tzAngleToRadians(angle));
}

// ---- the held object -------------------------------------------------------------------------------

void PhysicsCharacterBase::ContainObject(PhysicsObject* object) {
  // Only the direct parent is compared, not the whole chain of owners.
  if (object == nullptr || object->m_Parent == this) return;
  m_SubObject.Attach(object, this);
}

void PhysicsCharacterBase::ReleaseObject() { m_SubObject.Release(); }

// ---- contacts ---------------------------------------------------------------------------------------

void PhysicsCharacterBase::BasePreCollide() {
  // This has to come before the step's contacts are handled, since it wipes every mark already
  // set.
  for (tzDLListIterator<PhysicsBoneVolume*> it = m_BoneVolumes.GetIterator(); !it.Done(); it.Next())
    it.Value()->contactFlag = 0;
  m_IsSupported = 0;
}

bool PhysicsCharacterBase::BaseSetContactInfo(dContact* contact, PhysicsObject* other, bool first) {
  const u32 type = other->GetObjectType();
  // Defaults are written only by the first object; as second writer the character keeps the bounce
  // already chosen and changes just the softness and friction below.
  if (first) {
    SetDefaultContactInfo(contact);
    // A bone shape reports its own type, not the character's, so its top owner is looked up; a
    // bone under any other kind of owner keeps the default bounce.
    if (type == PHYSICS_OBJECT_CHARACTER ||
        (IsBoneShape(type) && TopOwner(other)->GetObjectType() == PHYSICS_OBJECT_CHARACTER))
      NoBounce(contact);
  }
  // The bits are added to the mode so that those already set, such as bounce, survive; without
  // them the solver ignores the two soft values.
  contact->surface.mode |= dContactSoftERP | dContactSoftCFM;
  contact->surface.soft_erp = CHARACTER_CONTACT_SOFT_ERP;
  contact->surface.soft_cfm = CHARACTER_CONTACT_SOFT_CFM;
  contact->surface.mu = 0.0f;
  // This stands outside the test of first, and after the defaults, so a plane gives no bounce
  // whichever object wrote first.
  if (type == PHYSICS_OBJECT_PLANE) NoBounce(contact);
  return true;
}
