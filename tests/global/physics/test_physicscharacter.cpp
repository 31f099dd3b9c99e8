// The character body: bone volumes from an element table on a skeleton,
// their pose, contact flags, placing and facing, the joint that keeps it
// upright and level, the held ball and the surface of a character's contacts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "engine/global/src/sanim/poseaccumulator.h"
#include "engine/global/src/sanim/shierarchy.h"
#include "global/src/physics/characterphysicsdata.h"
#include "global/src/physics/physicscharacterbase.h"
#include "tests/global/physics/ball_fixture.h"
#include "tests/support/sanim_test_files.h"
#include "tools/common/namehash.h"

namespace {

using namespace balltest;

// Height of the body's origin above the point given to SetCharacterPosition: placing at z = 0 puts
// the origin at 0.9. Expected heights add it for the body and take it off again for bones, whose
// positions are held relative to that origin.
constexpr f32 kCentreOfMass = 0.9f;

// The derived body's part: names to identifiers, and what it is asked.
class TestCharacter : public PhysicsCharacterBase {
public:
  TestCharacter(CollisionSpace* space, PhysicsWorld* world) : PhysicsCharacterBase(space, world, kCentreOfMass) {}
  // Any name outside the three gives PHYSBONE_UNKNOWN, so a test that looks at identifiers must
  // use one of these in its table.
  PhysicsBoneID ResolvePhysicsBoneIDFromName(const char* name) override {
    const std::string n = name;
    if (n == "PHYSBONE_R_ARM") return PHYSBONE_FIELDER_R_ARM;
    if (n == "PHYSBONE_L_ARM") return PHYSBONE_FIELDER_L_ARM;
    if (n == "PHYSBONE_HEAD") return PHYSBONE_FIELDER_HEAD;
    return PHYSBONE_UNKNOWN;
  }
  // Counts the call, then hands over to the base rule, so a test can see both that the character
  // was asked and what surface the base class wrote.
  bool SetContactInfo(dContact* contact, PhysicsObject* other, bool first) override {
    ++surfaceQuestions;
    return BaseSetContactInfo(contact, other, first);
  }
  // Both overloads share one counter and one answer, so a test need not know which of them the
  // caller picked. The fixed PHYSICS_CONTACT_PUSH_OTHER makes the character leave its own motion
  // alone in a contact.
  int Contact(PhysicsObject* other, dContact* contacts, int count, PhysicsObject* part) override {
    ++contactQuestions;
    return PHYSICS_CONTACT_PUSH_OTHER;
  }
  int Contact(PhysicsObject* other, dContact* contacts, int count) override {
    ++contactQuestions;
    return PHYSICS_CONTACT_PUSH_OTHER;
  }
  void PreCollide() override { BasePreCollide(); }
  int surfaceQuestions = 0;
  int contactQuestions = 0;
};

// Builds one table row. The empty initializer zeroes whatever is not set here, and snprintf cuts a
// name that is too long for its field instead of running over it.
CharacterPhysicsElement BoneElement(const char* name, const char* joint, u32 type, f32 radius, f32 height,
                                    const tzVector3& at) {
  CharacterPhysicsElement e = {};
  e.matLocalToParent.SetIdentity();
  e.matLocalToParent.SetTranslation(at);
  std::snprintf(e.szName, sizeof e.szName, "%s", name);
  std::snprintf(e.szParentName, sizeof e.szParentName, "%s", joint);
  // The same hash that Node() looks up, and taken from the full joint name and not from the copy
  // in szParentName, which may be cut short.
  e.uParentHashID = tools::LowerNameHash(joint);
  e.uPrimitiveType = type;
  e.fRadius = radius;
  e.fHeight = height;
  return e;
}

class CharacterBody : public MatchPhysicsFixture {
protected:
  // The base class goes first because the character is built in its space_ and world_, and the
  // skeleton must exist before the pose that is made from it.
  void SetUp() override {
    MatchPhysicsFixture::SetUp();
    skeletonFile_ = std::make_unique<sanimtest::LoadedFile>(
        sanimtest::SkeletonBytes(tools::sanim::TestSkeleton("vantor")));
    skeleton_ = cSHierarchy::Initialize(skeletonFile_->TopChunk(0));
    // A fatal failure here keeps the test body from running, but TearDown still runs; resetting
    // empty pointers and deleting a null skeleton_ do no harm then.
    ASSERT_NE(skeleton_, nullptr);
    pose_ = std::make_unique<cPoseAccumulator>(skeleton_, false, false);
    // Every node starts as identity, so a test sets only the nodes it cares about and the others
    // add no turn or offset.
    for (int i = 0; i < pose_->GetNumNodes(); ++i) pose_->GetNodeMatrix(i).SetIdentity();
    character_ = std::make_unique<TestCharacter>(space_.get(), world_.get());
  }
  // Undoes SetUp backwards: the character goes while its space and world still stand, and the pose
  // before the skeleton it was built on. skeleton_ is a raw pointer owned by the fixture, so it is
  // deleted by hand.
  void TearDown() override {
    character_.reset();
    pose_.reset();
    delete skeleton_;
    MatchPhysicsFixture::TearDown();
  }
  int Node(const char* joint) const { return skeleton_->GetNodeIndexByID(tools::LowerNameHash(joint)); }
  // The table of the elements, in file order.
  void Add(const std::vector<CharacterPhysicsElement>& elements) {
    // The table is kept in data_, a fixture member, so it outlives the character that was given
    // it.
    data_ = std::make_unique<CharacterPhysicsData>(static_cast<u32>(elements.size()));
    for (size_t i = 0; i < elements.size(); ++i) data_->pPhysicsElements[i] = elements[i];
    character_->AddBoneVolumes(world_.get(), space_.get(), pose_.get(), data_.get(), PHYSICS_CATEGORY_BONE,
                               PHYSICS_COLLIDE_BONE);
  }
  // Copies the pointers in list order, which is the reverse of the table: index 0 is the last row
  // that made a volume. The volumes stay the character's.
  std::vector<PhysicsBoneVolume*> Volumes() const {
    std::vector<PhysicsBoneVolume*> out;
    for (tzDLListIterator<PhysicsBoneVolume*> it = character_->m_BoneVolumes.GetIterator(); !it.Done(); it.Next())
      out.push_back(it.Value());
    return out;
  }

  std::unique_ptr<sanimtest::LoadedFile> skeletonFile_;
  cSHierarchy* skeleton_ = nullptr;
  std::unique_ptr<cPoseAccumulator> pose_;
  std::unique_ptr<TestCharacter> character_;
  std::unique_ptr<CharacterPhysicsData> data_;
};

// Of six rows, the plane and type 3 drop out, leaving right arm, left arm, head and neck. Read
// back from the list they are v[3], v[2], v[1] and v[0].
TEST_F(CharacterBody, BoneVolumesAreMadeFromSpheresAndCapsulesInReverseOrder) {
  Add({BoneElement("PHYSBONE_R_ARM", "bip01 r upperarm", PHYSICS_ELEMENT_CAPSULE, 0.07f, 0.4f, V(0, 0, -0.26f)),
       BoneElement("PHYSBONE_L_ARM", "bip01 l upperarm", PHYSICS_ELEMENT_CAPSULE, 0.07f, 0.4f, V(0, 0, -0.26f)),
       BoneElement("floor", "bip01", PHYSICS_ELEMENT_FINITE_PLANE, 0.0f, 0.0f, V(0, 0, 0)),
       BoneElement("odd", "bip01", 3, 0.1f, 0.0f, V(0, 0, 0)),
       BoneElement("PHYSBONE_HEAD", "bip01 head", PHYSICS_ELEMENT_SPHERE, 0.14f, 0.0f, V(0, 0, 0.08f)),
       BoneElement("PHYSBONE_HEAD", "bip01 neck", PHYSICS_ELEMENT_SPHERE, 0.1f, 0.0f, V(0, 0, 0))});
  const std::vector<PhysicsBoneVolume*> v = Volumes();
  ASSERT_EQ(v.size(), 4u) << "the finite plane and the unknown type make nothing";
  EXPECT_EQ(character_->numComponents, 4);
  EXPECT_EQ(v[0]->m_BoneIndex, static_cast<u32>(Node("bip01 neck")));
  EXPECT_EQ(v[1]->m_BoneIndex, static_cast<u32>(Node("bip01 head")));
  EXPECT_EQ(v[2]->m_ID, PHYSBONE_FIELDER_L_ARM);
  EXPECT_EQ(v[3]->m_ID, PHYSBONE_FIELDER_R_ARM);
  // Handles count the volumes made, in file order, and not the rows: the neck is row 5 of the
  // table but has handle 3, as two rows before it made nothing.
  EXPECT_EQ(v[3]->m_TransformHandle, 0u);
  EXPECT_EQ(v[0]->m_TransformHandle, 3u);
  EXPECT_EQ(v[1]->m_pObject->GetObjectType(), PHYSICS_OBJECT_BONE_SPHERE);
  EXPECT_EQ(v[3]->m_pObject->GetObjectType(), PHYSICS_OBJECT_BONE_CAPSULE);
  EXPECT_EQ(static_cast<PhysicsSphereBone*>(v[1]->m_pObject)->m_boneVolume, v[1]);
  EXPECT_EQ(v[3]->m_pObject->m_Parent, character_.get());
  EXPECT_EQ(v[3]->m_pObject->m_Body, nullptr) << "a component has the character's body";
  EXPECT_EQ(dGeomGetCategoryBits(v[3]->m_pObject->m_Geom), PHYSICS_CATEGORY_BONE);
  EXPECT_EQ(dGeomGetCollideBits(v[3]->m_pObject->m_Geom), PHYSICS_COLLIDE_BONE);
  EXPECT_EQ(character_->GetBoneIDForSubObject(v[2]->m_pObject), PHYSBONE_FIELDER_L_ARM);
  // An object that is no component of this character, and a null one, both fall back to
  // PHYSBONE_SINGLE_CAPSULE.
  EXPECT_EQ(character_->GetBoneIDForSubObject(ground_.get()), PHYSBONE_SINGLE_CAPSULE);
  EXPECT_EQ(character_->GetBoneIDForSubObject(nullptr), PHYSBONE_SINGLE_CAPSULE);

  // Two volumes of one identifier: the first in list order (the later in the file).
  character_->BasePreCollide();
  character_->SetBoneInContact(PHYSBONE_FIELDER_HEAD);
  // Only the first match is flagged, so the head sphere proper, v[1], stays clear although it
  // shares the identifier.
  EXPECT_EQ(v[0]->contactFlag, 1);
  EXPECT_EQ(v[1]->contactFlag, 0);
  character_->SetBoneInContact(PHYSBONE_FIELDER_R_ARM);
  EXPECT_EQ(v[3]->contactFlag, 1);
  // Set by hand so that the clearing by BasePreCollide shows; the contact flags were set by the
  // calls above.
  character_->m_IsSupported = 1;
  character_->BasePreCollide();
  for (PhysicsBoneVolume* b : v) EXPECT_EQ(b->contactFlag, 0);
  EXPECT_EQ(character_->m_IsSupported, 0);
}

TEST_F(CharacterBody, AVolumeOnANodeTheSkeletonLacksIsSkippedAndReported) {
  // Both streams are captured, so the test does not depend on which of them the report goes to.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Add({BoneElement("PHYSBONE_HEAD", "bip01 head", PHYSICS_ELEMENT_SPHERE, 0.14f, 0.0f, V(0, 0, 0)),
       BoneElement("PHYSBONE_R_ARM", "bip01 r tail", PHYSICS_ELEMENT_CAPSULE, 0.07f, 0.4f, V(0, 0, 0))});
  // Ends both captures before the first ASSERT, which could otherwise leave the test with output
  // still caught.
  const std::string said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  ASSERT_EQ(Volumes().size(), 1u);
  EXPECT_EQ(Volumes()[0]->m_ID, PHYSBONE_FIELDER_HEAD);
  EXPECT_NE(said.find("bip01 r tail"), std::string::npos) << said;
  EXPECT_NE(said.find("skipped"), std::string::npos) << said;
}

TEST_F(CharacterBody, BonesFollowTheirNodesInTheBodysFrame) {
  Add({BoneElement("PHYSBONE_HEAD", "bip01 head", PHYSICS_ELEMENT_SPHERE, 0.14f, 0.0f, V(0.0f, 0.0f, 0.08f)),
       BoneElement("PHYSBONE_R_ARM", "bip01 r upperarm", PHYSICS_ELEMENT_CAPSULE, 0.07f, 0.4f, V(0.1f, 0.0f, 0.0f))});
  character_->SetCharacterPosition(V(2.0f, 3.0f, 0.0f));
  // The head node 1.6 m up in model space; the arm's node turned a quarter about z.
  tzMatrix4& head = pose_->GetNodeMatrix(Node("bip01 head"));
  head.SetTranslation(V(0.0f, 0.0f, 1.6f));
  tzMatrix4& arm = pose_->GetNodeMatrix(Node("bip01 r upperarm"));
  tzMakeRotationMatrixZ(arm, 1.5707964f);
  // The quarter turn acts on the element's offset as well: (0.1, 0, 0) in the node's frame becomes
  // (0, 0.1, 0) in the model's.
  arm.SetTranslation(V(0.0f, -0.2f, 1.45f));
  const f32 offset = 0.25f;
  character_->UpdatePose(pose_.get(), offset);
  const std::vector<PhysicsBoneVolume*> v = Volumes();
  tzVector3 p;
  // The head is the first row, so it is v[1] in the reversed list, and the arm is v[0].
  v[1]->m_pObject->GetPosition(p);
  EXPECT_NEAR(p.x, 2.0f, 1e-5f);
  EXPECT_NEAR(p.y, 3.0f, 1e-5f);
  // z - centre of mass height + offset, in a body whose origin is at the centre of mass
  EXPECT_NEAR(p.z, kCentreOfMass + (1.6f + 0.08f - kCentreOfMass + offset), 1e-5f);
  v[0]->m_pObject->GetPosition(p);
  EXPECT_NEAR(p.x, 2.0f, 1e-5f) << "the element's offset turned with its node";
  // 3 - 0.2 + 0.1 = 2.9. Without the turn the 0.1 would show up in x, giving 2.1 and 2.8.
  EXPECT_NEAR(p.y, 3.0f - 0.2f + 0.1f, 1e-5f);
  EXPECT_NEAR(p.z, 1.45f + offset, 1e-5f);
  // The previous position is where the bone was before this pose.
  character_->UpdatePose(pose_.get(), 0.0f);
  // The first pose left the head at 1.93; the second, with no offset, moves it to 1.68 and keeps
  // 1.93 as the previous position.
  EXPECT_NEAR(v[1]->m_PrevPosition.z, 1.6f + 0.08f + offset, 1e-5f);
  v[1]->m_pObject->GetPosition(p);
  EXPECT_NEAR(p.z, 1.6f + 0.08f, 1e-5f);
}

TEST_F(CharacterBody, PlacingAndFacing) {
  character_->SetCharacterPosition(V(1.0f, -2.0f, 0.5f));
  tzVector3 p;
  character_->GetPosition(p);
  EXPECT_FLOAT_EQ(p.x, 1.0f);
  EXPECT_FLOAT_EQ(p.y, -2.0f);
  // The given point is at the character's feet, the reported one at the centre of mass: 0.5 + 0.9
  // = 1.4.
  EXPECT_FLOAT_EQ(p.z, 0.5f + kCentreOfMass);
  // Angles are whole numbers with 65536 to a full turn, so 16384 is 90 degrees.
  character_->SetFacingDirection(16384);
  tzMatrix4 r;
  character_->GetRotation(r);
  tzVector3 x;
  tzMultDirVectorMatrix(x, V(1.0f, 0.0f, 0.0f), r);
  EXPECT_NEAR(x.x, 0.0f, 1e-5f);
  EXPECT_NEAR(x.y, 1.0f, 1e-5f) << "a quarter turn about z takes +x to +y";
  EXPECT_NEAR(x.z, 0.0f, 1e-5f);
}

TEST_F(CharacterBody, ItSlidesButNeverFallsOrTurns) {
  character_->SetCharacterPosition(V(0.0f, 0.0f, 0.0f));
  // 45 degrees, so the rotation to be kept is not the identity.
  character_->SetFacingDirection(8192);
  tzMatrix4 before;
  character_->GetRotation(before);
  // The upward 3 and the spin about all three axes are what the joint must take away; only the
  // motion in x and y may last.
  character_->SetLinearVelocity(V(2.0f, 1.0f, 3.0f));
  character_->SetAngularVelocity(V(1.0f, 2.0f, 3.0f));
  // 100 steps in 2 s make a step of 0.02 s.
  for (int i = 0; i < 100; ++i) SubStep();   // 2 s with its weight on
  tzVector3 p;
  character_->GetPosition(p);
  EXPECT_NEAR(p.z, kCentreOfMass, 1e-3f);
  // At 2 m/s for 2 s it would go 4 m; the bound of 3 leaves room for some loss of speed.
  EXPECT_GT(p.x, 3.0f) << "it slides";
  tzMatrix4 after;
  character_->GetRotation(after);
  // Compares the bytes, with no tolerance: even a rounding error from integrating a tiny spin
  // would fail.
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "the solver never turns it";
  EXPECT_TRUE(dBodyIsEnabled(character_->m_Body)) << "never auto-disabled";
}

TEST_F(CharacterBody, AHeldBallMovesWithTheCharacterAndIsLetGoAtRest) {
  PhysicsBall* ball = MakeBall(V(0.0f, 0.0f, 3.0f), V(5.0f, 0.0f, 0.0f));
  character_->SetCharacterPosition(V(0.0f, 0.0f, 0.0f));
  character_->ContainObject(ball);
  EXPECT_EQ(ball->m_Parent, character_.get());
  character_->ContainObject(ball);   // already held: nothing
  // The offset counts from the body's origin, not from the feet, so the ball sits at 0.9 + 0.2 =
  // 1.1 above the ground. Its own start at height 3 and its speed of 5 no longer matter.
  character_->m_SubObject.SetSubObjectPosition(V(0.3f, 0.0f, 0.2f), RELATIVE_TO_PARENT);
  character_->SetLinearVelocity(V(4.0f, 0.0f, 0.0f));
  for (int i = 0; i < 25; ++i) SubStep();
  tzVector3 c, p;
  character_->GetPosition(c);
  ball->GetPosition(p);
  // 25 steps of 0.02 s at 4 m/s are 2 m.
  EXPECT_NEAR(c.x, 2.0f, 0.05f);
  EXPECT_NEAR(p.x, c.x + 0.3f, 1e-4f);
  EXPECT_NEAR(p.z, c.z + 0.2f, 1e-4f);
  tzVector3 v;
  ball->GetLinearVelocity(v);
  EXPECT_NEAR(v.x, 4.0f, 1e-3f) << "a held ball has its holder's velocity";

  // Its contacts are the character's: the wall behind the home goal line.
  TypedObject box(PHYSICS_OBJECT_BOX);
  dContact contact = {};
  EXPECT_TRUE(ball->SetContactInfo(&contact, &box, true));
  EXPECT_EQ(character_->surfaceQuestions, 1);
  EXPECT_FLOAT_EQ(contact.surface.mu, 0.0f) << "the character's surface, not the ball's";
  contact.geom.g1 = character_->m_SubObject.m_Geom;
  // A level normal has no upward part, so nothing is lifted here and the contact goes straight on
  // to the character.
  contact.geom.normal[0] = 1.0f;
  EXPECT_EQ(ball->Contact(&box, &contact, 1), PHYSICS_CONTACT_PUSH_OTHER);
  EXPECT_EQ(character_->contactQuestions, 1);
  EXPECT_EQ(ball_.m_bBallDeflectCount, 0u) << "a held ball is never deflected";

  character_->ReleaseObject();
  EXPECT_EQ(ball->m_Parent, nullptr);
  // c is reused for the ball from here on, while p still holds its last place in the character's
  // hold.
  ball->GetPosition(c);
  EXPECT_NEAR(c.x, p.x, 1e-4f) << "let go where it was";
  ball->GetLinearVelocity(v);
  // The holder's 4 m/s is not passed on; the ball starts from rest.
  EXPECT_FLOAT_EQ(v.x, 0.0f);
  EXPECT_FLOAT_EQ(v.z, 0.0f);
}

TEST_F(CharacterBody, AHeldBallSunkIntoTheGroundIsLiftedAndPushesOnlySideways) {
  PhysicsBall* ball = MakeBall(V(0.0f, 0.0f, 1.0f), V(0.0f, 0.0f, 0.0f));
  character_->SetCharacterPosition(V(0.0f, 0.0f, 0.0f));
  character_->ContainObject(ball);
  // 0.9 - 0.85 = 0.05.
  character_->m_SubObject.SetSubObjectPosition(V(0.3f, 0.0f, -0.85f), RELATIVE_TO_PARENT);   // centre 0.05 up
  struct Case {
    f32 normalZ;
    int answer;
    // The lift is the depth times the normal's z: 0.1 * 1.0 = 0.1 and 0.1 * 0.8 = 0.08.
    f32 lift;
  } cases[] = {
      {1.0f, PHYSICS_CONTACT_NONE, 0.1f},         // straight up: lifted and refused
      {0.8f, PHYSICS_CONTACT_PUSH_OTHER, 0.08f},  // slanted: lifted, then the sideways part is the holder's
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.normalZ);
    // Put back for each case, as the case before has raised the ball; without this the second
    // would start at 0.15 and not at 0.05.
    character_->m_SubObject.SetSubObjectPosition(V(0.3f, 0.0f, -0.85f), RELATIVE_TO_PARENT);
    dContact c = {};
    c.geom.g1 = character_->m_SubObject.m_Geom;
    // Keeps the normal at unit length: a z of 0.8 goes with an x of 0.6.
    c.geom.normal[0] = std::sqrt(1.0f - k.normalZ * k.normalZ);
    c.geom.normal[2] = k.normalZ;
    c.geom.depth = 0.1f;
    c.geom.pos[2] = -0.2f;   // more than a radius below the centre
    const int before = character_->contactQuestions;
    // The answer in the slanted case is the one TestCharacter gives, handed back through the ball.
    EXPECT_EQ(ball->Contact(ground_.get(), &c, 1), k.answer);
    tzVector3 p;
    ball->GetPosition(p);
    EXPECT_NEAR(p.z, 0.05f + k.lift, 1e-5f);
    if (k.answer == PHYSICS_CONTACT_NONE) {
      // Nothing is left to push once the ball is lifted straight up, so the character is not
      // asked.
      EXPECT_EQ(character_->contactQuestions, before);
    } else {
      EXPECT_EQ(character_->contactQuestions, before + 1);
      // The sideways 0.6 is stretched back to unit length once z is dropped, and the depth loses
      // what the lift has used up: 0.1 - 0.08 = 0.02.
      EXPECT_FLOAT_EQ(c.geom.normal[0], 1.0f);
      EXPECT_FLOAT_EQ(c.geom.normal[2], 0.0f);
      EXPECT_NEAR(c.geom.depth, 0.1f - 0.08f, 1e-6f);
    }
  }
  // Let go here so that nothing is held when TearDown destroys the character.
  character_->ReleaseObject();
}

TEST_F(CharacterBody, CharacterContactsAreSoftFrictionlessAndBounceOnlyWhereTheyMay) {
  Add({BoneElement("PHYSBONE_HEAD", "bip01 head", PHYSICS_ELEMENT_SPHERE, 0.14f, 0.0f, V(0, 0, 0))});
  TestCharacter other(space_.get(), world_.get());
  TypedObject plane(PHYSICS_OBJECT_PLANE), box(PHYSICS_OBJECT_BOX);
  PhysicsObject* ownBone = Volumes()[0]->m_pObject;
  // The order of writing matters only against another character: first takes the bounce away,
  // second leaves it. A plain plane loses it either way.
  struct Case {
    PhysicsObject* other;
    bool first;
    bool bounces;
  } cases[] = {
      {&other, true, false},       // a character, the character writing first
      {ownBone, true, false},      // a character's bone
      {&plane, true, false},       // a plain plane
      {&plane, false, false},
      {ground_.get(), true, true}, // the ground is no plain plane
      {&box, true, true},
      {&other, false, true},       // written second: the other's bounce stays
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.other->GetObjectType() << " " << k.first);
    dContact c = {};
    PhysicsObject::SetDefaultContactInfo(&c);   // what a first writer left
    // Not zero, so the check for 0 below shows that the friction is overwritten even when the
    // character writes second.
    c.surface.mu = 2.0f;
    EXPECT_TRUE(character_->BaseSetContactInfo(&c, k.other, k.first));
    EXPECT_TRUE(c.surface.mode & dContactSoftERP);
    EXPECT_TRUE(c.surface.mode & dContactSoftCFM);
    EXPECT_FLOAT_EQ(c.surface.soft_erp, 0.2f);
    EXPECT_FLOAT_EQ(c.surface.soft_cfm, 0.00001f);
    EXPECT_FLOAT_EQ(c.surface.mu, 0.0f);
    EXPECT_EQ((c.surface.mode & dContactBounce) != 0, k.bounces);
    // Where bouncing is refused the flag goes and both values are zeroed too; elsewhere the
    // defaults set above come through unchanged.
    EXPECT_FLOAT_EQ(c.surface.bounce, k.bounces ? PHYSICS_DEFAULT_SURFACE_BOUNCE : 0.0f);
    EXPECT_FLOAT_EQ(c.surface.bounce_vel, k.bounces ? PHYSICS_DEFAULT_SURFACE_BOUNCE_VEL : 0.0f);
  }
}

TEST_F(CharacterBody, TheBallBouncesOffABoneWithoutMovingTheCharacter) {
  Add({BoneElement("PHYSBONE_HEAD", "bip01 head", PHYSICS_ELEMENT_SPHERE, 0.3f, 0.0f, V(0, 0, 0))});
  character_->SetCharacterPosition(V(0.0f, 0.0f, 0.0f));
  pose_->GetNodeMatrix(Node("bip01 head")).SetTranslation(V(0.0f, 0.0f, 1.5f));
  // The node matrix alone moves nothing; the bone's sphere reaches (0, 0, 1.5) only with this
  // call.
  character_->UpdatePose(pose_.get(), 0.0f);
  // At 8 m/s the ball covers 0.16 m a step, less than the sphere's 0.6 across, so it cannot jump
  // past between two steps. The 1 m to the centre takes under 7 steps, well inside the 20 allowed.
  PhysicsBall* ball = MakeBall(V(-1.0f, 0.0f, 1.5f), V(8.0f, 0.0f, 0.0f));
  bool bounced = false;
  for (int i = 0; i < 20 && !bounced; ++i) {
    SubStep();
    tzVector3 v;
    ball->GetLinearVelocity(v);
    // Stops at the first step with the speed turned back, before anything later can change it.
    bounced = v.x < 0.0f;
  }
  EXPECT_TRUE(bounced);
  EXPECT_GT(character_->contactQuestions, 0);
  EXPECT_EQ(ball_.m_bBallDeflectCount, 0u) << "a touch on a bone is no deflection";
  tzVector3 v;
  character_->GetLinearVelocity(v);
  // Exactly zero: PHYSICS_CONTACT_PUSH_OTHER keeps the hit from reaching the character at all.
  EXPECT_FLOAT_EQ(v.x, 0.0f) << "the character answers that only the ball is pushed";
}

}  // namespace
