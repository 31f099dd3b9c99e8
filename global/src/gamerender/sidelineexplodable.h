// The side-line objects that blow apart: benches, the helicopter, the camera
// operators, the stand-up cameras and the TV trucks.  A blast (or an
// electrocution at the fence) near one schedules its explosion after a delay
// that grows with the distance; the explosion hides the intact model, starts
// a smoke effect and sets the object's fragment models free.  Most fragments
// fly as boxes in the match's physics world, trailing smoke, knock over the
// field players they hit and vanish after their lifespan; the first few of a
// kind may stay where the object stood.
//
// At most SIDELINE_NUM_DRAWABLE_FRAGMENTS fragments exist at once, each
// holding one drawable-fragment handle through which the render snapshot
// finds it.  Everything here runs on the main thread: the manager's update in
// the fixed step, the fragments' contacts in the physics step.
#pragma once

#include "engine/global/src/core/slotpool.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/core/vector.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/vector.h"
#include "engine/global/src/physics/physicsshapes.h"

class EmissionController;

// ---- constants -------------------------------------------------------------------

// Fragment models a kind of object may name.
constexpr int EXPLODABLE_MAX_FRAGMENT_MODELS = 40;
// Drawable-fragment handles: 0 to 19.
constexpr int SIDELINE_NUM_DRAWABLE_FRAGMENTS = 20;
constexpr u16 SIDELINE_NO_FRAGMENT_HANDLE = 0xFFFF;
// Nodes per block of the manager's two node pools.
constexpr u32 SIDELINE_NODE_POOL_BLOCK = 16;
// The fragments' collision bits and density.
constexpr f32 SIDELINE_FRAGMENT_DENSITY = 5.0f;
// A fragment spins at most this fast (radians per second).
constexpr f32 SIDELINE_FRAGMENT_MAX_ANGULAR_SPEED = 10.0f;
// The fragments' contacts: bounce with soft constraint mixing, and its CFM.
constexpr int SIDELINE_FRAGMENT_SURFACE_MODE = 0x14;
constexpr f32 SIDELINE_FRAGMENT_SOFT_CFM = 0.0001f;
// The throw headings are searched in steps of about 5 degrees (16-bit units).
constexpr u16 SIDELINE_HEADING_STEP = 0x38E;
// The radius of the sphere an object must show in the camera's view to explode.
constexpr f32 SIDELINE_VIEW_TEST_RADIUS = 1.0f;

// ---- the kinds' data ----------------------------------------------------------------

// What a kind of side-line object tells the explosion (the kinds fill it).
struct ExplodableCategoryData {
  const char* mBaseModelName = nullptr;
  const char* mFragmentModelName = nullptr;
  const char* mUnexplodedModelName = nullptr;
  s32 mNumFragmentModels = 0;
  // The intact model's drawable hash (0: none).
  u32 mUnexplodedModel = 0;
  // The fragment models' drawable hashes.
  u32 mFragmentModelList[EXPLODABLE_MAX_FRAGMENT_MODELS] = {};
  // The first this many fragments stay with the object.
  s32 mNumStationaryFragments = 0;
  // Each fragment's placement relative to the object.
  tzMatrix4 mInitialTransforms[EXPLODABLE_MAX_FRAGMENT_MODELS] = {};
};

// ---- a fragment --------------------------------------------------------------------

class SidelineExplosionPhysicsObject;

class ExplosionFragment {
public:
  ExplosionFragment() = default;
  // Frees the stationary transform (the physics object goes with Retire).
  virtual ~ExplosionFragment();
  ExplosionFragment(const ExplosionFragment& other) = default;
  ExplosionFragment& operator=(const ExplosionFragment& other) = default;

  // The box's position while it flies, else the stationary transform's row 4.
  tzVector3 GetPosition() const;
  // The box's rotation, else the stationary transform's 3x3 part (no
  // translation, 1 in the corner).
  void GetRotation(tzMatrix4* out) const;
  // Ends the fragment: an active one loses its box, its drawable is hidden
  // and its handle goes back to the free list; every one forgets its hash,
  // lets its smoke play out where it is and frees its stationary transform.
  void Retire();

  // The fragments' fade-out time (seconds).
  static f32 sfFadeOutTime;

  SidelineExplosionPhysicsObject* mpPhysicsObject = nullptr;
  u16 mDrawableFragmentID = SIDELINE_NO_FRAGMENT_HANDLE;
  u32 mFragmentModelHash = 0;
  f32 mfRemainingLifespan = 0.0f;
  bool mbIsActive = false;
  bool mbInfiniteLifespan = false;
  bool mbIsStationary = false;
  // Owned.
  tzMatrix4* mStationaryTransform = nullptr;
  EmissionController* mpSmokeEmissionController = nullptr;
};

// The box of a flying fragment.
class SidelineExplosionPhysicsObject : public PhysicsBox {
public:
  SidelineExplosionPhysicsObject(dSpaceID space, PhysicsWorld* world, f32 x, f32 y, f32 z,
                                 ExplosionFragment* fragment);

  u32 GetObjectType() const override { return PHYSICS_OBJECT_SIDELINE_EXPLOSION; }
  // Spin held to 10, position held inside the fragment bounds.
  void PostUpdate() override;
  // Bouncy, soft, with the fragments' friction; always accepted.
  bool SetContactInfo(dContact* contact, PhysicsObject* other, bool first) override;
  using PhysicsBox::Contact;
  // Passes through other fragments and the walls (and everything while it
  // fades); knocks field players over when fast enough.
  int Contact(PhysicsObject* other, dContact* contacts, int count, PhysicsObject* part) override;

  ExplosionFragment* mpExplosionFragment;
};

// ---- an object ---------------------------------------------------------------------

class SidelineExplodable {
public:
  SidelineExplodable() = default;
  // Retires every fragment and leaves the manager's list.
  virtual ~SidelineExplodable();
  SidelineExplodable(const SidelineExplodable&) = delete;
  SidelineExplodable& operator=(const SidelineExplodable&) = delete;

  virtual const ExplodableCategoryData* GetCategoryData() const = 0;
  virtual void SetUnexplodedModelVisibility(bool visible) = 0;
  // Where the object stands: row 4 is its position.
  virtual const tzMatrix4& GetWorldMatrix() const = 0;

  // From the kinds' constructors: the number of fragment models, the
  // fragment store, and the object at the tail of the manager's list.
  void Initialize(int numFragmentModels);
  // One fragment per fragment model.
  void Allocate();
  // Ages the fragments, retiring the spent; without fragments runs down a
  // pending explosion.
  void Update(float dt);
  // Hides the intact model and sets the fragments free (nothing while some
  // are active, or when the object is out of view).
  void Explode();
  // Retires the active fragments (force: also the everlasting ones, and the
  // intact model shows again).
  void DestroyAllActiveFragments(bool force);
  // The headings the fragments may fly in, from the pitch-side heading
  // towards the pitch's centre until the pitch is left.
  void FindExplosionAngleRange(u16* min, u16* max) const;

  Vector<ExplosionFragment> mExplosionFragments;
  s32 mNumActiveFragments = 0;
  u16 mMinExplosionAngle = 0;
  u16 mMaxExplosionAngle = 0;
  bool mbAngleRangeInitialized = false;
  s32 mNumFragmentModels = 0;
  bool mbIsMainModelVisible = true;
  f32 mfExplodeTime = 0.0f;
  // The headings make a whole turn (an object on the pitch itself).
  bool mbAngleRangeIsFullTurn = false;

private:
  // The launch heading of one flying fragment.
  u16 ChooseHeading();
};

// ---- the manager -------------------------------------------------------------------

struct SidelineExplodableNode {
  SidelineExplodable* mpExplodable;
  SidelineExplodableNode* next;
  static BasicSlotPool<SidelineExplodableNode> sSidelineExplodableNodeSlotPool;
};

struct DrawableFragmentHandleNode {
  u16 mID;
  DrawableFragmentHandleNode* next;
  static BasicSlotPool<DrawableFragmentHandleNode> sDrawableFragmentHandleNodePool;
};

template <typename Node>
struct SidelineNodeList {
  Node* head = nullptr;
  Node* tail = nullptr;
};

class SidelineExplodableManager {
public:
  // Every object closer than the scaled radius to the centre explodes after
  // its distance divided by the shock wave's speed (replacing a pending delay).
  static void TriggerExplosions(const tzVector3& centre, float radius);
  // Once per fixed step: the handle set-up on the first call, then every object.
  static void Update(float dt);
  // Every object's DestroyAllActiveFragments.
  static void DestroyAllActiveFragments(bool force);
  // Match teardown: the objects, the handles, the table and the node pools.
  static void CleanUp();
  // The fragment holding the handle, or none (also before the first update).
  static ExplosionFragment* GetFragmentFromHandle(u16 handle);
  static int GetNumExplodables();
  // Each object's intact-model flag, in list order / each object shown or hidden.
  static void GetVisibilityOfExplodableModels(bool* out);
  static void SetVisibilityOfUnexplodedModels(const bool* in);
  // The same for no more than the first count objects (a record array of that size).
  static void GetVisibilityOfExplodableModels(bool* out, int count);
  static void SetVisibilityOfUnexplodedModels(const bool* in, int count);

  // Registration, removal (the objects' own life).
  static void Register(SidelineExplodable* explodable);
  static void Unregister(SidelineExplodable* explodable);
  // A free handle (from the head of the free list), or SIDELINE_NO_FRAGMENT_HANDLE.
  static u16 TakeHandle(ExplosionFragment* fragment);
  // The handle back to the tail of the free list.
  static void ReturnHandle(u16 handle);

  static SidelineNodeList<SidelineExplodableNode> sSidelineExplodableList;
  static SidelineNodeList<DrawableFragmentHandleNode> sUnusedDrawableFragments;
  static bool sbIsInitialized;
  static ExplosionFragment** sFragmentLookupTable;
};

// The texture-load callback of the fragments' models: each texture keeps its
// own handle.
u32 SidelineExplodableTextureLoadCallback(u32 handle);
// The smoke of a fragment follows it / forgets it when done.
void UpdateEmissionControllerPosition(EmissionController& controller, ExplosionFragment* fragment);
void EmissionControllerFinished(EmissionController& controller, ExplosionFragment* fragment);

// ---- tuning --------------------------------------------------------------------------

extern bool sbDisableExplosionSmoke;
extern bool sbAllowExplodeTwice;
extern f32 sfFragmentMaxCoord;
extern f32 sfFragmentFriction;
extern f32 sfFragmentLifespan;
extern f32 sfFragmentLifespanVariance;
extern f32 sfFragmentSpeed;
extern f32 sfFragmentSpeedVariance;
extern f32 sfFragmentTrajectoryAngle;
extern f32 sfFragmentTrajectoryAngleVariance;
extern f32 sfMinKnockoverSpeed;
extern f32 sfExplosionTriggerRadiusScalingFactor;
extern f32 sfSidelineShockWaveSpeed;
extern f32 sfFragmentAngularVelocityMagnitude;

#if !TZ_RELEASE
// The developer's rows.
void ExplodeNearestExplodable();
void ExplodeAllExplodables();
void DrawExplodables();
void ContinuousExplosions();
#endif
