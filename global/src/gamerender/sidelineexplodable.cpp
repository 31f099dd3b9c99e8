// The side-line objects that blow apart, their fragments and the fragments' boxes.
#include "global/src/gamerender/sidelineexplodable.h"

#include <cmath>

#include "engine/global/src/core/function.h"
#include "engine/global/src/effects/effectsgroup.h"
#include "engine/global/src/effects/emissionmanager.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/math/scalar.h"
#include "global/src/ai/field.h"
#include "global/src/ai/game.h"
#include "global/src/gamerender/modelexplodables.h"
#include "global/src/ai/player.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/physics/physicsworld.h"
#include "global/src/render/drawableobject.h"
#include "global/src/world/world.h"
#include "global/src/world/worldmanager.h"
#if !TZ_RELEASE
#include "engine/global/src/debug/devtools.h"
#include "engine/global/src/debug/tweak.h"
#endif

// ---- tuning --------------------------------------------------------------------------

bool sbDisableExplosionSmoke = false;
// When off, stationary fragments get an endless life. They keep the object's active count above 0,
// and Explode returns early while it is. When on, they expire like the others and the object can
// explode again.
bool sbAllowExplodeTwice = false;
// Bounds x and y on both sides but z only from above; see PostUpdate.
f32 sfFragmentMaxCoord = 100.0f;
f32 sfFragmentFriction = 75.0f;
f32 sfFragmentLifespan = 2.0f;
// The variances are spreads to either side: a lifespan of 2 with a variance of 0.5 is meant to
// fall between 1.5 and 2.5 seconds.
f32 sfFragmentLifespanVariance = 0.0f;
f32 sfFragmentSpeed = 13.0f;
f32 sfFragmentSpeedVariance = 0.0f;
// Degrees above the ground plane; the heading within that plane is drawn separately for each
// fragment.
f32 sfFragmentTrajectoryAngle = 40.0f;
f32 sfFragmentTrajectoryAngleVariance = 0.0f;
// Compared with the speed of the fragment relative to the player, not with the fragment's own
// speed.
f32 sfMinKnockoverSpeed = 6.0f;
f32 sfExplosionTriggerRadiusScalingFactor = 2.0f;
// Sets the delay between a trigger and each object's explosion: 10 units away means 0.4 seconds.
// At 0 or below TriggerExplosions starts nothing.
f32 sfSidelineShockWaveSpeed = 25.0f;
// The limit for each axis, not for the whole spin: three axes at 6 make a spin of about 10.4,
// before PostUpdate applies its own cap.
f32 sfFragmentAngularVelocityMagnitude = 6.0f;

// Contact uses half of this: with 1.0, a fragment stops colliding in its last 0.5 seconds.
f32 ExplosionFragment::sfFadeOutTime = 1.0f;

BasicSlotPool<SidelineExplodableNode> SidelineExplodableNode::sSidelineExplodableNodeSlotPool(
    SIDELINE_NODE_POOL_BLOCK, SIDELINE_NODE_POOL_BLOCK);
BasicSlotPool<DrawableFragmentHandleNode> DrawableFragmentHandleNode::sDrawableFragmentHandleNodePool(
    SIDELINE_NODE_POOL_BLOCK, SIDELINE_NODE_POOL_BLOCK);

// Kept in order of registration. The visibility calls match array entries to objects by that
// order, so inserting anywhere but at the end would shift them.
SidelineNodeList<SidelineExplodableNode> SidelineExplodableManager::sSidelineExplodableList;
// Handles not in use. Taken from the head and returned to the tail, so a freed handle waits behind
// the others before it is used again.
SidelineNodeList<DrawableFragmentHandleNode> SidelineExplodableManager::sUnusedDrawableFragments;
bool SidelineExplodableManager::sbIsInitialized = false;
// Indexed by handle and holding null where the handle is free. The fragments belong to their
// SidelineExplodable, not to this table.
ExplosionFragment** SidelineExplodableManager::sFragmentLookupTable = nullptr;

namespace {

constexpr const char* kExplosionSmoke = "explosion_smoke";
constexpr const char* kFragmentSmoke = "explosion_fragment_smoke";
// 65536 / (2 * pi). The value to convert must already be in radians, which is why Explode
// multiplies by pi / 180 first.
constexpr f32 kDegreesToAngleUnits = 10430.378f;   // 16-bit units per radian
constexpr f32 kPi = 3.14159265358979f;
constexpr f32 kFullTurnUnits = 65536.0f;

// The translation sits in the fourth row, so vectors multiply from the left and a product applies
// its left matrix first.
tzVector3 PositionOf(const tzMatrix4& m) { return tzVector3{m.m41, m.m42, m.m43}; }

f32 Distance(const tzVector3& a, const tzVector3& b) {
  const f32 dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

f32 Variance(f32 v) { return tzRandomf(-v, v, &tzDefaultSeed); }

World* CurrentWorld() { return WorldManager::s_World; }

// Gives null when no world is loaded, so callers must test the result.
DrawableObject* FindDrawable(u32 hash) {
  World* world = CurrentWorld();
  return world != nullptr ? world->FindDrawableObject(hash) : nullptr;
}

// The point at distance r along the heading from p.
tzVector3 Along(const tzVector3& p, u16 heading, f32 r) {
  // The heading lies in the x-y plane and z is carried over from p: heading 0 moves along +x, a
  // quarter turn along +y.
  const f32 a = tzAngleToRadians(heading);
  return tzVector3{p.x + r * std::cos(a), p.y + r * std::sin(a), p.z};
}

// The last heading, stepping from `start` by `step`, whose point at distance r
// is on the pitch; `whole` is set when a full turn passed without leaving it.
u16 SearchHeading(const tzVector3& p, u16 start, s32 step, f32 r, bool* whole) {
  // Enough steps for a full turn when step has the size of SIDELINE_HEADING_STEP, in either
  // direction. The 16-bit heading wraps by itself.
  const s32 steps = static_cast<s32>(kFullTurnUnits / SIDELINE_HEADING_STEP) + 1;
  u16 last = start;
  u16 h = start;
  for (s32 i = 0; i < steps; ++i) {
    // Only the point at distance r is tested, not the way to it. If the very first point is off
    // the pitch, the start heading is returned.
    if (!cField::IsOnField(Along(p, h, r))) return last;
    last = h;
    h = static_cast<u16>(h + step);
  }
  *whole = true;
  return last;
}

template <typename Node>
void Append(SidelineNodeList<Node>& list, Node* node) {
  // The node may come from a pool with an old link in it, and the list walks stop at null.
  node->next = nullptr;
  if (list.tail != nullptr)
    list.tail->next = node;
  else
    list.head = node;
  list.tail = node;
}

}  // namespace

// ---- a fragment --------------------------------------------------------------------

ExplosionFragment::~ExplosionFragment() {
  // Frees only the stored placement. The physics body and the handle are let go by Retire, which
  // the owner's destructor runs first.
  delete mStationaryTransform;
  mStationaryTransform = nullptr;
}

tzVector3 ExplosionFragment::GetPosition() const {
  // A flying fragment takes its position from its body, a stationary one from its stored
  // placement. A fragment with neither, such as a retired one, reports the origin.
  if (mpPhysicsObject != nullptr) {
    tzVector3 p;
    mpPhysicsObject->GetPosition(p);
    return p;
  }
  if (mStationaryTransform != nullptr) return PositionOf(*mStationaryTransform);
  return tzVector3{0.0f, 0.0f, 0.0f};
}

void ExplosionFragment::GetRotation(tzMatrix4* out) const {
  if (mpPhysicsObject != nullptr) {
    mpPhysicsObject->GetRotation(*out);
    return;
  }
  // Starting from the identity leaves the translation row at zero; only the 3x3 part is copied
  // below.
  out->SetIdentity();
  if (mStationaryTransform == nullptr) return;
  const tzMatrix4& m = *mStationaryTransform;
  out->m11 = m.m11, out->m12 = m.m12, out->m13 = m.m13, out->m14 = 0.0f;
  out->m21 = m.m21, out->m22 = m.m22, out->m23 = m.m23, out->m24 = 0.0f;
  out->m31 = m.m31, out->m32 = m.m32, out->m33 = m.m33, out->m34 = 0.0f;
}

void ExplosionFragment::Retire() {
  // Makes a second call harmless: the body is not deleted twice and the handle is not returned
  // twice. The owner's mNumActiveFragments is left alone, so callers that keep the object must
  // lower it themselves.
  if (mbIsActive) {
    delete mpPhysicsObject;
    mpPhysicsObject = nullptr;
    if (DrawableObject* drawable = FindDrawable(mFragmentModelHash)) drawable->m_uObjectFlags &= ~DRAWABLE_FLAG_VISIBLE;
    if (mDrawableFragmentID != SIDELINE_NO_FRAGMENT_HANDLE) SidelineExplodableManager::ReturnHandle(mDrawableFragmentID);
    mDrawableFragmentID = SIDELINE_NO_FRAGMENT_HANDLE;
    mbIsActive = false;
  }
  // Cleared only after the drawable has been hidden, since the hash is what finds it.
  mFragmentModelHash = 0;
  // The smoke stays where it is and plays out; its finished callback clears
  // the pointer later.
  if (mpSmokeEmissionController != nullptr && EmissionManager::IsStillAlive(mpSmokeEmissionController))
    mpSmokeEmissionController->SetUpdateCallback(EmissionCallback());
  delete mStationaryTransform;
  mStationaryTransform = nullptr;
}

void UpdateEmissionControllerPosition(EmissionController& controller, ExplosionFragment* fragment) {
  // Runs on each update of the smoke, so the smoke trails the fragment. Retire removes this
  // callback, as GetPosition would otherwise send the smoke to the origin.
  if (fragment != nullptr) controller.SetPosition(fragment->GetPosition());
}

void EmissionControllerFinished(EmissionController& controller, ExplosionFragment* fragment) {
  // The fragment may hold newer smoke from a later explosion by the time the old smoke ends; the
  // comparison keeps that pointer from being cleared.
  if (fragment != nullptr && fragment->mpSmokeEmissionController == &controller)
    fragment->mpSmokeEmissionController = nullptr;
}

u32 SidelineExplodableTextureLoadCallback(u32 handle) { return handle; }

// ---- the box ---------------------------------------------------------------------------

SidelineExplosionPhysicsObject::SidelineExplosionPhysicsObject(dSpaceID space, PhysicsWorld* world, f32 x, f32 y,
                                                               f32 z, ExplosionFragment* fragment)
    : PhysicsBox(space, world, x, y, z), mpExplosionFragment(fragment) {}

void SidelineExplosionPhysicsObject::PostUpdate() {
  // The base update runs first, so the limits below apply to the state it leaves.
  PhysicsBox::PostUpdate();
  tzVector3 w;
  GetAngularVelocity(w);
  const f32 w2 = w.x * w.x + w.y * w.y + w.z * w.z;
  constexpr f32 kMax = SIDELINE_FRAGMENT_MAX_ANGULAR_SPEED;
  // Compares squares, so the root is taken only when the spin is too fast. Scaling all three
  // components by the same factor keeps the axis.
  if (w2 > kMax * kMax) {
    const f32 scale = kMax / std::sqrt(w2);
    SetAngularVelocity(tzVector3{w.x * scale, w.y * scale, w.z * scale});
  }
  tzVector3 p;
  GetPosition(p);
  const f32 m = sfFragmentMaxCoord;
  tzVector3 q = p;
  q.x = q.x > m ? m : (q.x < -m ? -m : q.x);
  q.y = q.y > m ? m : (q.y < -m ? -m : q.y);
  // There is no lower bound for z, unlike x and y.
  q.z = q.z > m ? m : q.z;
  // The position is written back only when a bound was passed: with a limit of 100, an x of 130 is
  // set to 100, while a fragment inside is left untouched.
  if (q.x != p.x || q.y != p.y || q.z != p.z) SetPosition(q, WORLD_COORDINATES);
}

bool SidelineExplosionPhysicsObject::SetContactInfo(dContact* contact, PhysicsObject*, bool) {
  // The mode flags tell ODE which optional surface fields to read; soft_cfm counts only if its
  // flag is among them, while mu is used regardless.
  contact->surface.mode = SIDELINE_FRAGMENT_SURFACE_MODE;
  contact->surface.mu = sfFragmentFriction;
  contact->surface.soft_cfm = SIDELINE_FRAGMENT_SOFT_CFM;
  return true;
}

int SidelineExplosionPhysicsObject::Contact(PhysicsObject* other, dContact* contacts, int count, PhysicsObject*) {
  if (mpExplosionFragment != nullptr &&
      mpExplosionFragment->mfRemainingLifespan < 0.5f * ExplosionFragment::sfFadeOutTime)
    return PHYSICS_CONTACT_NONE;
  // Contact with something that has no physics object is answered before the type is read from it.
  if (other == nullptr) return PHYSICS_CONTACT_PUSH_BOTH;
  const u32 type = other->GetObjectType();
  // Fragments pass through one another and through walls.
  if (type == PHYSICS_OBJECT_SIDELINE_EXPLOSION || type == PHYSICS_OBJECT_WALL) return PHYSICS_CONTACT_NONE;
  if (type == PHYSICS_OBJECT_BONE_CAPSULE || type == PHYSICS_OBJECT_BONE_SPHERE) {
    cCharacter* player = CharacterOfPart(other);
    if (player != nullptr && player->GetClassType() == FIELDER) {
      tzVector3 v, pv;
      GetLinearVelocity(v);
      other->GetLinearVelocity(pv);
      const f32 dx = v.x - pv.x, dy = v.y - pv.y, dz = v.z - pv.z;
      // Uses the squared relative speed, 36 for the default threshold. The count is tested because
      // the first contact is read below.
      if (dx * dx + dy * dy + dz * dz > sfMinKnockoverSpeed * sfMinKnockoverSpeed && count > 0) {
        if (auto* data = GameEvents::Raise<CollisionExplosionFragmentPlayerData>(GE_FRAGMENT_HIT)) {
          data->pPlayer = static_cast<cFielder*>(player);
          const dReal* at = contacts[0].geom.pos;
          data->v3CollisionLocation = tzVector3{at[0], at[1], at[2]};
          // The event carries the fragment's own velocity, not the relative one used for the test.
          data->v3CollisionVelocity = v;
        }
      }
    }
  }
  // A hit player takes this path too: the event comes in addition to the ordinary push.
  return PHYSICS_CONTACT_PUSH_BOTH;
}

// ---- an object ---------------------------------------------------------------------

SidelineExplodable::~SidelineExplodable() {
  // Retiring first gives the handles back and deletes the bodies, which hold pointers to these
  // fragments, before the array goes.
  for (ExplosionFragment& fragment : mExplosionFragments) fragment.Retire();
  SidelineExplodableManager::Unregister(this);
}

void SidelineExplodable::Initialize(int numFragmentModels) {
  mNumFragmentModels = numFragmentModels < 0 ? 0 : numFragmentModels;
  // The limit comes before Allocate, which sizes the array from this number. A negative count has
  // already become 0.
  if (mNumFragmentModels > EXPLODABLE_MAX_FRAGMENT_MODELS) mNumFragmentModels = EXPLODABLE_MAX_FRAGMENT_MODELS;
  Allocate();
  // Call Initialize once per object: each call adds a list node, and Unregister removes only one.
  SidelineExplodableManager::Register(this);
}

// Bodies, smoke callbacks and the lookup table keep the addresses of these elements, so the array
// must not be resized while fragments are active.
void SidelineExplodable::Allocate() { mExplosionFragments.resize(mNumFragmentModels); }

void SidelineExplodable::Update(float dt) {
  if (mNumActiveFragments > 0) {
    for (ExplosionFragment& fragment : mExplosionFragments) {
      // The life is tested before it is lowered, so a fragment that runs out in one update is
      // retired in the next.
      if (fragment.mbIsActive && fragment.mfRemainingLifespan <= 0.0f) {
        fragment.Retire();
        --mNumActiveFragments;
      } else if (fragment.mfRemainingLifespan > 0.0f && !fragment.mbInfiniteLifespan) {
        fragment.mfRemainingLifespan -= dt;
      }
    }
    // A pending explosion does not count down while fragments are active; it goes on once the last
    // has been retired.
    return;
  }
  if (mfExplodeTime > 0.0f) {
    mfExplodeTime -= dt;
    // At 0 too: a delay of a whole number of steps would otherwise stay
    // pending at 0 for ever, and the trigger would be lost.
    if (mfExplodeTime <= 0.0f) {
      // The trigger is spent even when Explode declines, for instance because the object is out of
      // view.
      Explode();
      mfExplodeTime = 0.0f;
    }
  }
}

u16 SidelineExplodable::ChooseHeading() {
  // The range is worked out on first use and then kept, so moving the object afterwards does not
  // change it.
  if (!mbAngleRangeInitialized) FindExplosionAngleRange(&mMinExplosionAngle, &mMaxExplosionAngle);
  const f32 r = tzRandomf(1.0f, &tzDefaultSeed);
  if (mbAngleRangeIsFullTurn)
    return static_cast<u16>(mMinExplosionAngle + tzTruncateToInt(r * (kFullTurnUnits - 1.0f)));
  // The 16-bit subtraction handles a range that crosses heading 0: from 60000 to 5000 it gives
  // 10536, and the sum below wraps back in the same way.
  const s16 range = static_cast<s16>(static_cast<u16>(mMaxExplosionAngle - mMinExplosionAngle));
  return static_cast<u16>(mMinExplosionAngle + tzTruncateToInt(r * static_cast<f32>(range)));
}

void SidelineExplodable::Explode() {
  // Fragments still in use must not be set up again, as their bodies and handles would be lost.
  if (mNumActiveFragments > 0) return;
  World* world = CurrentWorld();
  const tzMatrix4& objectMatrix = GetWorldMatrix();
  // An object out of view keeps its intact model and raises no event; nothing has been changed up
  // to this point.
  if (world == nullptr || !world->IsSphereInFrustum(objectMatrix, SIDELINE_VIEW_TEST_RADIUS)) return;
  const tzVector3 position = PositionOf(objectMatrix);
  const ExplodableCategoryData* data = GetCategoryData();

  mbIsMainModelVisible = false;
  SetUnexplodedModelVisibility(false);
  if (!sbDisableExplosionSmoke) {
    EmissionController* smoke = EmissionManager::Create(fxGetGroupOrEmpty(kExplosionSmoke), 0);
    smoke->SetPosition(position);
  }
  GameEvents::Raise(GE_SIDELINE_EXPLOSION);
  // Without category data there are no fragments, but the model is already hidden and the smoke
  // and the event have gone out.
  if (data == nullptr) return;

  // Takes the smaller of the two sizes, so the loop stays inside the array whatever a kind's
  // Allocate has made.
  const int count = mNumFragmentModels < static_cast<int>(mExplosionFragments.size()) ? mNumFragmentModels
                                                                                      : mExplosionFragments.size();
  for (int i = 0; i < count; ++i) {
    ExplosionFragment& fragment = mExplosionFragments.begin()[i];
    // Only a drawable of the loaded stadium can fly.
    DrawableObject* drawable = FindDrawable(data->mFragmentModelList[i]);
    if (drawable == nullptr) continue;
    const u16 handle = SidelineExplodableManager::TakeHandle(&fragment);
    // With no handle left the fragment is skipped before anything in it changes, so the explosion
    // has fewer pieces. This also happens before the manager's first Update, which creates the
    // handles.
    if (handle == SIDELINE_NO_FRAGMENT_HANDLE) continue;
    fragment.mDrawableFragmentID = handle;
    fragment.mFragmentModelHash = data->mFragmentModelList[i];
    // The stationary fragments come first in the model list: with a count of 2, entries 0 and 1
    // stay put and the rest fly.
    fragment.mbIsStationary = i < data->mNumStationaryFragments;
    fragment.mbInfiniteLifespan = false;
    drawable->m_bRenderPlanarShadow = 1;
    DrawableObject::AABBDimensions box;
    drawable->GetAABBDimensions(box);
    fragment.mfRemainingLifespan = sfFragmentLifespan + Variance(sfFragmentLifespanVariance);

    tzMatrix4 placement;
    // The fragment's own offset is applied first and then the object's placement, which gives a
    // world matrix.
    tzMultMatrices(placement, data->mInitialTransforms[i], objectMatrix);
    if (!fragment.mbIsStationary) {
      dSpaceID space = g_CollisionSpace != nullptr ? g_CollisionSpace->m_Space : nullptr;
      // The body's box takes its sides from the drawable's bounding box.
      auto* body = new SidelineExplosionPhysicsObject(space, g_PhysicsWorld, box.mDim.x, box.mDim.y, box.mDim.z,
                                                      &fragment);
      body->SetCategory(PHYSICS_CATEGORY_FRAGMENT);
      body->SetCollide(PHYSICS_COLLIDE_FRAGMENT);
      body->SetDensity(SIDELINE_FRAGMENT_DENSITY);
      body->SetWorldMatrix(placement);
      const u16 heading = ChooseHeading();
      const f32 degrees = sfFragmentTrajectoryAngle + Variance(sfFragmentTrajectoryAngleVariance);
      // 40 degrees becomes 0.698 radians and then 7281 units of the 65536 in a turn.
      const u16 elevation = static_cast<u16>(tzTruncateToInt(degrees * kPi / 180.0f * kDegreesToAngleUnits));
      const f32 speed = sfFragmentSpeed + Variance(sfFragmentSpeedVariance);
      const f32 e = tzAngleToRadians(elevation), h = tzAngleToRadians(heading);
      // Splits the speed into a ground part and a rise: 13 at 40 degrees gives about 9.96 along
      // the heading and 8.36 upwards.
      const f32 ground = speed * std::cos(e);
      body->SetLinearVelocity(tzVector3{ground * std::cos(h), ground * std::sin(h), speed * std::sin(e)});
      const f32 w = sfFragmentAngularVelocityMagnitude;
      const f32 wx = Variance(w), wy = Variance(w), wz = Variance(w);
      body->SetAngularVelocity(tzVector3{wx, wy, wz});
      // The fragment owns the body from here on; Retire deletes it.
      fragment.mpPhysicsObject = body;
    } else {
      if (fragment.mStationaryTransform == nullptr) fragment.mStationaryTransform = new tzMatrix4();
      *fragment.mStationaryTransform = placement;
      // Update does not lower an endless life, so the piece stays until a forced
      // DestroyAllActiveFragments or the object's end.
      if (!sbAllowExplodeTwice) fragment.mbInfiniteLifespan = true;
    }
    fragment.mbIsActive = true;
    // Must stay equal to the number of active fragments. Update, Explode and the continuous test
    // all decide by it.
    ++mNumActiveFragments;
    if (!sbDisableExplosionSmoke) {
      EmissionController* smoke = EmissionManager::Create(fxGetGroupOrEmpty(kFragmentSmoke), 0);
      smoke->SetPosition(position);
      fragment.mpSmokeEmissionController = smoke;
      // The controller is filled in at each call, while the fragment's address is bound now.
      smoke->SetFinishedCallback(EmissionCallback(Bind<void>(&EmissionControllerFinished, placeholder0, &fragment)));
      smoke->SetUpdateCallback(
          EmissionCallback(Bind<void>(&UpdateEmissionControllerPosition, placeholder0, &fragment)));
    }
  }
}

void SidelineExplodable::DestroyAllActiveFragments(bool force) {
  for (ExplosionFragment& fragment : mExplosionFragments) {
    if (!fragment.mbIsActive) continue;
    // Without force the stationary pieces stay, and with them the count that keeps the object from
    // exploding again.
    if (!force && fragment.mbInfiniteLifespan) continue;
    fragment.Retire();
    --mNumActiveFragments;
  }
  if (force) {
    // Only a forced call brings the intact model back; otherwise the object would show whole
    // beside its remaining pieces.
    mbIsMainModelVisible = true;
    SetUnexplodedModelVisibility(true);
  }
}

void SidelineExplodable::FindExplosionAngleRange(u16* min, u16* max) const {
  const f32 r = cField::GetSidelineY(1u);
  const tzVector3 p = PositionOf(GetWorldMatrix());
  // The direction from the object back to the origin: atan2 gives the way outwards and half a turn
  // is added. An object at (0, -15) has 0xC000, which wraps to 0x4000, straight towards +y.
  const u16 central = static_cast<u16>(tzRadiansToAngle(tzATan2f(p.y, p.x)) + 0x8000);
  bool wholeUp = false, wholeDown = false;
  *max = SearchHeading(p, central, SIDELINE_HEADING_STEP, r, &wholeUp);
  *min = SearchHeading(p, central, -static_cast<s32>(SIDELINE_HEADING_STEP), r, &wholeDown);
  // The method is const, but it also stores the result that ChooseHeading and the debug drawing
  // read.
  auto* self = const_cast<SidelineExplodable*>(this);
  self->mbAngleRangeIsFullTurn = wholeUp || wholeDown;
  // When no heading leaves the pitch both ends become the central heading, and the flag makes
  // ChooseHeading draw from the whole turn instead.
  if (self->mbAngleRangeIsFullTurn) *min = *max = central;
  self->mMinExplosionAngle = *min;
  self->mMaxExplosionAngle = *max;
  self->mbAngleRangeInitialized = true;
}

// ---- the manager -------------------------------------------------------------------

void SidelineExplodableManager::Register(SidelineExplodable* explodable) {
  SidelineExplodableNode* node = SidelineExplodableNode::sSidelineExplodableNodeSlotPool.Allocate();
  // An object that gets no node is not updated or triggered, as both go through this list.
  if (node == nullptr) return;
  node->mpExplodable = explodable;
  Append(sSidelineExplodableList, node);
}

void SidelineExplodableManager::Unregister(SidelineExplodable* explodable) {
  SidelineExplodableNode* previous = nullptr;
  for (SidelineExplodableNode* node = sSidelineExplodableList.head; node != nullptr; node = node->next) {
    if (node->mpExplodable != explodable) {
      previous = node;
      continue;
    }
    if (previous != nullptr)
      previous->next = node->next;
    else
      sSidelineExplodableList.head = node->next;
    // The tail must step back when the last node goes, or the next Append would write to a freed
    // one. For an only node, previous is null and the list becomes empty.
    if (sSidelineExplodableList.tail == node) sSidelineExplodableList.tail = previous;
    SidelineExplodableNode::sSidelineExplodableNodeSlotPool.Free(node);
    return;
  }
}

u16 SidelineExplodableManager::TakeHandle(ExplosionFragment* fragment) {
  DrawableFragmentHandleNode* node = sUnusedDrawableFragments.head;
  if (node == nullptr || sFragmentLookupTable == nullptr) return SIDELINE_NO_FRAGMENT_HANDLE;
  sUnusedDrawableFragments.head = node->next;
  // Append decides by the tail whether the list is empty, so head and tail must become null
  // together.
  if (sUnusedDrawableFragments.head == nullptr) sUnusedDrawableFragments.tail = nullptr;
  const u16 handle = node->mID;
  // The node goes back to its pool while the handle is out; ReturnHandle takes a new one for it.
  DrawableFragmentHandleNode::sDrawableFragmentHandleNodePool.Free(node);
  if (handle < SIDELINE_NUM_DRAWABLE_FRAGMENTS) sFragmentLookupTable[handle] = fragment;
  return handle;
}

void SidelineExplodableManager::ReturnHandle(u16 handle) {
  // Also covers SIDELINE_NO_FRAGMENT_HANDLE and calls made after CleanUp has deleted the table.
  if (sFragmentLookupTable == nullptr || handle >= SIDELINE_NUM_DRAWABLE_FRAGMENTS) return;
  DrawableFragmentHandleNode* node = DrawableFragmentHandleNode::sDrawableFragmentHandleNodePool.Allocate();
  if (node == nullptr) return;
  node->mID = handle;
  Append(sUnusedDrawableFragments, node);
  sFragmentLookupTable[handle] = nullptr;
}

void SidelineExplodableManager::TriggerExplosions(const tzVector3& centre, float radius) {
  // A radius of 5 with the default factor reaches 10 units; an object 8 units away then explodes
  // after 8 / 25 = 0.32 seconds.
  const f32 reach = sfExplosionTriggerRadiusScalingFactor * radius;
  for (SidelineExplodableNode* node = sSidelineExplodableList.head; node != nullptr; node = node->next) {
    const f32 d = Distance(PositionOf(node->mpExplodable->GetWorldMatrix()), centre);
    // Only the delay is set here and Update does the rest. A second trigger replaces a delay still
    // running.
    if (d < reach && sfSidelineShockWaveSpeed > 0.0f) node->mpExplodable->mfExplodeTime = d / sfSidelineShockWaveSpeed;
  }
}

void SidelineExplodableManager::Update(float dt) {
  // The handles are made on the first update, and again on the first one after CleanUp.
  if (!sbIsInitialized) {
    sbIsInitialized = true;
    sFragmentLookupTable = new ExplosionFragment*[SIDELINE_NUM_DRAWABLE_FRAGMENTS];
    for (int i = 0; i < SIDELINE_NUM_DRAWABLE_FRAGMENTS; ++i) sFragmentLookupTable[i] = nullptr;
    for (int i = 0; i < SIDELINE_NUM_DRAWABLE_FRAGMENTS; ++i) {
      DrawableFragmentHandleNode* node = DrawableFragmentHandleNode::sDrawableFragmentHandleNodePool.Allocate();
      // If the pool runs dry, the handles made so far are used and fewer fragments can fly at
      // once.
      if (node == nullptr) break;
      node->mID = static_cast<u16>(i);
      Append(sUnusedDrawableFragments, node);
    }
  }
  for (SidelineExplodableNode* node = sSidelineExplodableList.head; node != nullptr; node = node->next)
    node->mpExplodable->Update(dt);
}

void SidelineExplodableManager::DestroyAllActiveFragments(bool force) {
  for (SidelineExplodableNode* node = sSidelineExplodableList.head; node != nullptr; node = node->next)
    node->mpExplodable->DestroyAllActiveFragments(force);
}

void SidelineExplodableManager::CleanUp() {
  // The kinds' own lists let go of their nodes; every object is deleted
  // through the manager's list (each destructor unlinks its own node).
  EmptyModelExplodableLists();
  // Reads the head afresh each time, because deleting an object unlinks its node and a saved next
  // pointer could be stale.
  while (SidelineExplodableNode* node = sSidelineExplodableList.head) {
    SidelineExplodable* explodable = node->mpExplodable;
    delete explodable;
    // A kind whose destructor left the node in place is unlinked here.
    if (sSidelineExplodableList.head == node) Unregister(explodable);
  }
  // Comes after the objects are deleted, since their fragments return handles to this list and
  // clear entries of the table.
  if (sbIsInitialized) {
    while (DrawableFragmentHandleNode* node = sUnusedDrawableFragments.head) {
      sUnusedDrawableFragments.head = node->next;
      DrawableFragmentHandleNode::sDrawableFragmentHandleNodePool.Free(node);
    }
    sUnusedDrawableFragments.tail = nullptr;
    delete[] sFragmentLookupTable;
    sFragmentLookupTable = nullptr;
    sbIsInitialized = false;
  }
  // The blocks go last: the nodes of both lists lie in them and have been freed to their pools by
  // now.
  SlotPoolBase::BaseFreeBlocks(&SidelineExplodableNode::sSidelineExplodableNodeSlotPool,
                               sizeof(SidelineExplodableNode));
  SlotPoolBase::BaseFreeBlocks(&DrawableFragmentHandleNode::sDrawableFragmentHandleNodePool,
                               sizeof(DrawableFragmentHandleNode));
}

ExplosionFragment* SidelineExplodableManager::GetFragmentFromHandle(u16 handle) {
  if (sFragmentLookupTable == nullptr || handle >= SIDELINE_NUM_DRAWABLE_FRAGMENTS) return nullptr;
  // Null for a handle that no fragment holds at present.
  return sFragmentLookupTable[handle];
}

int SidelineExplodableManager::GetNumExplodables() {
  int n = 0;
  for (SidelineExplodableNode* node = sSidelineExplodableList.head; node != nullptr; node = node->next) ++n;
  return n;
}

void SidelineExplodableManager::GetVisibilityOfExplodableModels(bool* out) {
  // The array needs room for GetNumExplodables() entries, as nothing bounds the writes here.
  for (SidelineExplodableNode* node = sSidelineExplodableList.head; node != nullptr; node = node->next)
    *out++ = node->mpExplodable->mbIsMainModelVisible;
}

void SidelineExplodableManager::GetVisibilityOfExplodableModels(bool* out, int count) {
  int n = 0;
  // Stops at the shorter of list and array; entries beyond the last object are left as they were.
  for (SidelineExplodableNode* node = sSidelineExplodableList.head; node != nullptr && n < count; node = node->next)
    out[n++] = node->mpExplodable->mbIsMainModelVisible;
}

void SidelineExplodableManager::SetVisibilityOfUnexplodedModels(const bool* in, int count) {
  int n = 0;
  // Flags are matched to objects by registration order, the order in which the reading calls wrote
  // them. mbIsMainModelVisible is not written here.
  for (SidelineExplodableNode* node = sSidelineExplodableList.head; node != nullptr && n < count; node = node->next)
    node->mpExplodable->SetUnexplodedModelVisibility(in[n++]);
}

void SidelineExplodableManager::SetVisibilityOfUnexplodedModels(const bool* in) {
  for (SidelineExplodableNode* node = sSidelineExplodableList.head; node != nullptr; node = node->next)
    node->mpExplodable->SetUnexplodedModelVisibility(*in++);
}

#if !TZ_RELEASE
// ---- development --------------------------------------------------------------------

namespace {

// Only compared with the objects in the list and not followed, because the object may have been
// deleted since.
SidelineExplodable* s_pLastContinuousExplodable = nullptr;

// The character the developer plays on the first pad.
const cCharacter* DeveloperCharacter() {
  for (cCharacter* c : g_pCharacters) {
    if (c != nullptr && static_cast<cPlayer*>(c)->GetGlobalPad() != nullptr) return c;
  }
  return nullptr;
}

}  // namespace

void ExplodeNearestExplodable() {
  const cCharacter* c = DeveloperCharacter();
  if (c == nullptr) return;
  const tzVector3 at = c->m_v3Position;
  SidelineExplodable* nearest = nullptr;
  f32 best = 0.0f;
  for (SidelineExplodableNode* node = SidelineExplodableManager::sSidelineExplodableList.head; node != nullptr;
       node = node->next) {
    const tzVector3 p = PositionOf(node->mpExplodable->GetWorldMatrix());
    const f32 dx = p.x - at.x, dy = p.y - at.y, dz = p.z - at.z;
    const f32 d2 = dx * dx + dy * dy + dz * dz;
    // Squared distances are enough for finding the nearest; on a tie the object registered first
    // wins.
    if (nearest == nullptr || d2 < best) nearest = node->mpExplodable, best = d2;
  }
  if (nearest != nullptr) nearest->Explode();
}

void ExplodeAllExplodables() {
  for (SidelineExplodableNode* node = SidelineExplodableManager::sSidelineExplodableList.head; node != nullptr;
       node = node->next)
    node->mpExplodable->Explode();
}

void ContinuousExplosions() {
  SidelineExplodableNode* head = SidelineExplodableManager::sSidelineExplodableList.head;
  // Nothing to do without an object.
  if (head == nullptr) {
    s_pLastContinuousExplodable = nullptr;
    return;
  }
  // Lets stationary pieces expire; otherwise an object with such pieces would hold up the sequence
  // for good. The setting stays on afterwards.
  sbAllowExplodeTwice = true;
  SidelineExplodableNode* last = nullptr;
  for (SidelineExplodableNode* node = head; node != nullptr; node = node->next) {
    if (node->mpExplodable == s_pLastContinuousExplodable) last = node;
  }
  // Waits for the last object's fragments to go. If that object is no longer listed, the round
  // starts again at the head.
  if (last != nullptr && last->mpExplodable->mNumActiveFragments > 0) return;
  SidelineExplodableNode* next = last != nullptr && last->next != nullptr ? last->next : head;
  next->mpExplodable->Explode();
  // Remembered even when Explode declined, so an object out of view is passed over on the next
  // call.
  s_pLastContinuousExplodable = next->mpExplodable;
}

void DrawExplodables() {
  const tzColour yellow = {{255, 255, 0, 255}};
  const tzColour red = {{255, 0, 0, 255}};
  const f32 r = cField::GetSidelineY(1u);
  for (SidelineExplodableNode* node = SidelineExplodableManager::sSidelineExplodableList.head; node != nullptr;
       node = node->next) {
    SidelineExplodable* e = node->mpExplodable;
    const tzMatrix4& m = e->GetWorldMatrix();
    tzMatrix4 at;
    at.SetIdentity();
    // Takes only the position, which leaves out the object's rotation and scale.
    at.m41 = m.m41, at.m42 = m.m42, at.m43 = m.m43;
    g_ShapeRenderer.DrawSpherePrimitive(at, 0.5f, yellow);
    for (int i = 0; i < e->mNumActiveFragments && i < e->mExplosionFragments.size(); ++i) {
      const ExplosionFragment& f = e->mExplosionFragments.begin()[i];
      // Stationary fragments have no body and so are not drawn.
      if (f.mpPhysicsObject != nullptr) f.mpPhysicsObject->Draw(red);
    }
    const tzVector3 p = PositionOf(m);
    g_ShapeRenderer.DrawLine3D(p, Along(p, e->mMinExplosionAngle, r), red, true);
    g_ShapeRenderer.DrawLine3D(p, Along(p, e->mMaxExplosionAngle, r), red, true);
    const ExplodableCategoryData* data = e->GetCategoryData();
    if (data != nullptr && data->mUnexplodedModel != 0) {
      if (const DrawableObject* intact = FindDrawable(data->mUnexplodedModel))
        g_ShapeRenderer.DrawSpherePrimitive(at, intact->m_fBoundingRadius, red);
    }
  }
}

namespace {
TweakCFunc s_tfExplodeNearest = {0, ExplodeNearestExplodable};
TweakCFunc s_tfExplodeAll = {0, ExplodeAllExplodables};
TweakCFunc s_tfDrawExplodables = {0, DrawExplodables};
TweakCFunc s_tfContinuousExplosions = {0, ContinuousExplosions};
}  // namespace

// Gives the const table external linkage, so it can be named from other source files; the size
// here must match the definition below.
extern const Tweakable sideline_explodable_tweaks[19];
const Tweakable sideline_explodable_tweaks[19] = {
    {TWEAK_Title, nullptr, "Sideline Explodables", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &sbDisableExplosionSmoke, "disable explosion smoke", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &sbAllowExplodeTwice, "allow explode twice", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Float, &sfFragmentMaxCoord, "fragment max coord", 0.0f, 100.0f, 1.0f, nullptr},
    {TWEAK_Float, &sfFragmentFriction, "fragment friction", 0.0f, 100.0f, 0.5f, nullptr},
    {TWEAK_Float, &sfFragmentLifespan, "fragment lifespan", 0.0f, 30.0f, 1.0f, nullptr},
    {TWEAK_Float, &sfFragmentLifespanVariance, "fragment lifespan variance", 0.0f, 10.0f, 1.0f, nullptr},
    {TWEAK_Float, &sfFragmentSpeed, "fragment speed", 0.0f, 20.0f, 0.5f, nullptr},
    {TWEAK_Float, &sfFragmentSpeedVariance, "fragment speed variance", 0.0f, 20.0f, 0.5f, nullptr},
    {TWEAK_Float, &sfFragmentTrajectoryAngle, "trajectory angle", 0.0f, 90.0f, 5.0f, nullptr},
    {TWEAK_Float, &sfFragmentTrajectoryAngleVariance, "trajectory angle variance", 0.0f, 45.0f, 2.0f, nullptr},
    {TWEAK_Float, &sfMinKnockoverSpeed, "knockover speed", 0.0f, 20.0f, 0.2f, nullptr},
    {TWEAK_Float, &sfExplosionTriggerRadiusScalingFactor, "explosion trigger radius scale", 0.0f, 50.0f, 0.2f,
     nullptr},
    {TWEAK_Float, &sfSidelineShockWaveSpeed, "explosion Shockwave speed", 0.0f, 50.0f, 0.5f, nullptr},
    {TWEAK_Float, &sfFragmentAngularVelocityMagnitude, "fragment angular", 0.0f, 50.0f, 1.0f, nullptr},
    {TWEAK_Func, &s_tfExplodeNearest, "explode nearest explodable", 0.0f, 1.0f, 0.0f, nullptr},
    {TWEAK_Func, &s_tfExplodeAll, "explode all explodables", 0.0f, 1.0f, 0.0f, nullptr},
    {TWEAK_Func, &s_tfDrawExplodables, "draw explodables", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Func, &s_tfContinuousExplosions, "continous explosions", 0.0f, 1.0f, 1.0f, nullptr},
};
#endif
