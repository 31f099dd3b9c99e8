// The render snapshot: the grab from the live match, the blend of two
// snapshots, the draw, the selectable objects and the replay record.
#include "global/src/render/rendersnapshot.h"

#include <cmath>
#include <cstdio>

#include "engine/global/src/core/debug.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/debug/profile.h"
#include "engine/global/src/effects/emissionmanager.h"
#include "engine/global/src/glu/glanim.h"
#include "engine/global/src/glu/glinventory.h"
#include "engine/global/src/gl/gltexture.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/physics/physicsshapes.h"
#include "engine/global/src/sanim/poseaccumulator.h"
#include "engine/global/src/sanim/posenode.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/character.h"
#include "global/src/ai/charactertemplates.h"
#include "global/src/ai/game.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/player.h"
#include "global/src/ai/powerup.h"
#include "global/src/ai/team.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/gamerender/gorath.h"
#include "global/src/gamerender/grindel.h"
#include "global/src/gamerender/npcmanager.h"
#include "global/src/gamerender/sidelineexplodable.h"
#include "global/src/main/gameclock.h"
#include "global/src/physics/netmesh.h"
#include "global/src/physics/physicsnet.h"
#include "global/src/render/drawableobject.h"
#include "global/src/render/planarshadow.h"
#include "global/src/world/stadium.h"
#include "global/src/world/world.h"
#include "global/src/world/worldmanager.h"

// A count of -1 stands until a real one is set. Grab and Render test for a count above zero, and
// the loops in Blend and Replay run no times for a negative one, so the visibility records stay
// untouched until then.
int RenderSnapshot::sNumExplodableVisibilityRecords = -1;

#if TZ_RELEASE
// Time left, in the units of Render's dt, during which Render draws nothing. Render itself counts
// it down, so the time passes only while Render is being called.
f32 g_AllActorsHidden = 0.0f;
#endif

namespace {

// A full turn is 65536 steps of a 16-bit angle, so 16384 becomes about 1.5708, a quarter turn.
constexpr f32 kSnapshotAngleToRadians = 6.2831853f / 65536.0f;
// The blink advance of a drawn character (one frame at 60 Hz).
constexpr f32 kBlinkStep = 0.0166667f;

#if !TZ_RELEASE
// Stop_Profile takes no name, so scopes have to close in the reverse order of their opening, which
// block scoping gives. Copying is deleted because a copy would stop the profile a second time.
class SnapshotProfileScope {
public:
  explicit SnapshotProfileScope(const char* name) { CProfileManager::Start_Profile(name); }
  ~SnapshotProfileScope() { CProfileManager::Stop_Profile(); }
  SnapshotProfileScope(const SnapshotProfileScope&) = delete;
  SnapshotProfileScope& operator=(const SnapshotProfileScope&) = delete;
};
#define MD_SNAPSHOT_PROFILE(var, name) SnapshotProfileScope var(name)
#else
// The empty form is still an expression, so the semicolon after each use stays valid, and neither
// argument is evaluated.
#define MD_SNAPSHOT_PROFILE(var, name) ((void)0)
#endif

// The lower-case name hash of the pooled item model with that number.
u32 PowerupModelHash(int number) {
  char name[40];
  std::snprintf(name, sizeof name, "%s%d", RENDER_SNAPSHOT_POWERUP_PREFIX, number);
  return tzStringLowerHash(name);
}

// The hashes of the 150 item models, made once.
const u32* PowerupModelHashes() {
  // The index into this table is also the index into mPowerups, and Grab and Render both rely on
  // that to match a record with its item and its drawable object.
  static u32 s_Hashes[RENDER_SNAPSHOT_NUM_POWERUPS];
  static bool s_Made = false;
  if (!s_Made) {
    for (int i = 0; i < RENDER_SNAPSHOT_NUM_POWERUPS; ++i) s_Hashes[i] = PowerupModelHash(i);
    s_Made = true;
  }
  return s_Hashes;
}

// Each component is read before it is written, so out may be the same vector as a or b. A weight
// of 0 gives a and a weight of 1 gives b.
void SnapshotLerp(tzVector3& out, const tzVector3& a, const tzVector3& b, f32 w) {
  for (int k = 0; k < 3; ++k) out.e[k] = (1.0f - w) * a.e[k] + w * b.e[k];
}

NPCManager* StadiumNPCs() {
  BasicStadium* stadium = BasicStadium::GetCurrentStadium();
  return stadium != nullptr ? stadium->mpNPCManager : nullptr;
}

World* SnapshotWorld() { return WorldManager::s_World; }

// The goal light's animation: the texture handle looked up on the first
// call, the animation each time (none when the stadium has none).
GLTextureAnim* GoalLightAnimation() {
  static u32 s_Texture = 0;
  static bool s_Looked = false;
  if (!s_Looked) {
    s_Texture = glGetTexture(RENDER_SNAPSHOT_GOAL_LIGHT_ANIM);
    s_Looked = true;
  }
  return glInventory.GetTextureAnim(s_Texture);
}

// The reader's goal-net statics: a step pending, the ball's previous
// position, and the previous lead of the playback time over its frame.
struct NetReplayState {
  bool stepPending = false;
  tzVector3 prevBallPosition = {};
  f32 prevAheadOfFrame = 0.0f;
};
// One state serves every snapshot that is loaded, so a lead seen while loading one snapshot can
// cause a net step while loading the next. Call ResetNetReplayState before starting an unrelated
// playback.
NetReplayState s_NetReplay;

// Index 0 is the net at positive x and any other index the one at negative x. The result is null
// while that net does not exist, and callers pass it on or test it.
NetMesh* LiveNet(int index) {
  PhysicsNet* net = index == 0 ? PhysicsNet::spPhysNetPositiveX : PhysicsNet::spPhysNetNegativeX;
  return net != nullptr ? net->mpNetMesh : nullptr;
}

// ---- the character record ----------------------------------------------------------------

#if TZ_RELEASE
typedef FloatCompressor<-128, 128, 8> tPositionCode;
typedef FloatCompressor<-512, 512, 8> tVelocityCode;
#else
typedef FloatCompressor<-128, 128, 6> tPositionCode;
typedef FloatCompressor<-512, 512, 6> tVelocityCode;
#endif

// Saving and loading both run through these lines, so x, y, z is the order of the values in the
// record.
template <typename Frame>
void ReplayVector(Frame& frame, tzVector3& v) {
  Replayable<1>(frame, tPositionCode(v.x));
  Replayable<1>(frame, tPositionCode(v.y));
  Replayable<1>(frame, tPositionCode(v.z));
}

// One character or NPC record (interval 1).  A tree read replaces the
// record's pointer (a grabbed record's tree is the live figure's, never
// freed here).
template <typename Frame>
void ReplayCharacter(Frame& frame, DrawableCharacter& c) {
  // The whole record is skipped in a frame that does not take interval 1, including the pose tree
  // handling at the end. The order of the calls below is the record's layout: moving or adding one
  // changes saving and loading together, but recordings made earlier no longer match.
  if (!ReplayDetail::FrameTakes<1>(frame.mInterval)) return;
  Replayable<1>(frame, c.mDirt);
  ReplayVector(frame, c.mPosition);
  ReplayVector(frame, c.mBip01Position);
#if TZ_RELEASE
  ReplayVector(frame, c.mHeadPosition);
#endif
  Replayable<1>(frame, tVelocityCode(c.mVelocity.x));
  Replayable<1>(frame, tVelocityCode(c.mVelocity.y));
  Replayable<1>(frame, tVelocityCode(c.mVelocity.z));
  Replayable<1>(frame, c.mVisible);
  Replayable<1>(frame, c.mFacingDirection);
  Replayable<1>(frame, c.mHeadSpin);
  Replayable<1>(frame, c.mHeadTilt);
  // A pointer means nothing in a recording, so the index into fxTexturing is stored instead. When
  // loading, the local first holds the old index, is overwritten by the read, and is then turned
  // back into a pointer.
  u32 texturing = rendersnapshot::TexturingIndex(c.mEffectsTexturing);
  Replayable<1>(frame, texturing);
  if constexpr (kReplayLoading<Frame>) c.mEffectsTexturing = rendersnapshot::TexturingOfIndex(texturing);
  ReplayablePolymorphic<1>(frame, c.mPoseTree);
#if !TZ_RELEASE
  // The state is recorded through an s32 local, whatever type the field has. It is present only in
  // this build, so the two builds' character records differ in layout.
  s32 state = c.mState;
  Replayable<1>(frame, state);
  if constexpr (kReplayLoading<Frame>) c.mState = state;
#endif
  if constexpr (kReplayLoading<Frame>) {
    // The pose is built from the tree read, and the tree dropped.  A record
    // without an accumulator (never grabbed) only drops it.
    if (c.mPoseTree != nullptr) {
      // The pose has to be built before the delete, because it is made from the tree. Clearing the
      // pointer afterwards keeps later code from reaching a freed tree.
      if (c.mPoseAccumulator != nullptr) c.BuildPoseAfterRead();
      delete c.mPoseTree;
      c.mPoseTree = nullptr;
    }
  }
}

}  // namespace

// ---- steps ---------------------------------------------------------------------------------

namespace rendersnapshot {

// The match is by address, so a texturing that equals a table entry but lives elsewhere counts as
// none, just as null does.
u32 TexturingIndex(const EffectsTexturing* texturing) {
  if (texturing == nullptr) return RENDER_SNAPSHOT_NO_TEXTURING;
  for (u32 i = 0; i < u32(eFXTex_Num); ++i)
    if (texturing == &fxTexturing[i]) return i;
  return RENDER_SNAPSHOT_NO_TEXTURING;
}

// The reverse of TexturingIndex. An index at or past eFXTex_Num gives null, so a number out of
// range cannot reach beyond the table.
EffectsTexturing* TexturingOfIndex(u32 index) { return index < u32(eFXTex_Num) ? &fxTexturing[index] : nullptr; }

// Drops the pending step, the ball position and the last lead together. If the old lead stayed,
// the first load of a new playback could look like a move to a new frame and cause a net step from
// the old ball position.
void ResetNetReplayState() { s_NetReplay = NetReplayState{}; }

}  // namespace rendersnapshot

// ---- construction -------------------------------------------------------------------------

RenderSnapshot::RenderSnapshot() {
  // The ball keeps a pointer back to its snapshot, so the snapshot must stay at one address for as
  // long as the ball is used.
  mBall.mRenderSnapshot = this;
  mBall.mVisible = true;
  // An identity until the first grab, so that blends of ungrabbed records stay quiet.
  mBall.mOrientation = tzQuaternion{{{0.0f, 0.0f, 0.0f, 1.0f}}};
  mBall.mPrevOrientation = mBall.mOrientation;
  // The number is the handle Grab uses to find the live fragment, so slot j stands for fragment j
  // for the life of the snapshot.
  for (int j = 0; j < RENDER_SNAPSHOT_NUM_FRAGMENTS; ++j) mExplosionFragments[j].mID = static_cast<u16>(j);
}

// Releases what the snapshot owns: pose accumulators, net copies and visibility records. Pose
// trees are left alone, since a grabbed record's tree belongs to the live figure. The pointers are
// cleared because Grab, Blend and Render take null to mean that the part is absent.
void RenderSnapshot::Free() {
  for (DrawableCharacter& c : mCharacters) {
    delete c.mPoseAccumulator;
    c.mPoseAccumulator = nullptr;
  }
  delete mGrindel.mPoseAccumulator;
  mGrindel.mPoseAccumulator = nullptr;
  delete mGorath.mPoseAccumulator;
  mGorath.mPoseAccumulator = nullptr;
  DrawableNetMesh::Release(mpNetMeshPositiveX);
  DrawableNetMesh::Release(mpNetMeshNegativeX);
  mpNetMeshPositiveX = nullptr;
  mpNetMeshNegativeX = nullptr;
  delete[] mpExplodableVisibilityRecords;
  mpExplodableVisibilityRecords = nullptr;
}

// ---- grab --------------------------------------------------------------------------------

void RenderSnapshot::Grab() {
  // A slot with no live character keeps its earlier record. Render looks at g_pCharacters again
  // before it draws, so such a record is not shown while the slot is empty.
  for (int i = 0; i < RENDER_SNAPSHOT_NUM_CHARACTERS; ++i)
    if (g_pCharacters[i] != nullptr) mCharacters[i].Grab(*g_pCharacters[i]);

  const u32* hashes = PowerupModelHashes();
  for (int i = 0; i < RENDER_SNAPSHOT_NUM_POWERUPS; ++i) {
    DrawablePowerup& p = mPowerups[i];
    const PowerupBase* item = FindPowerUp(hashes[i]);
    if (item == nullptr) {
      // Only the flag is cleared, and position, scale and the rest keep their old values. Blend
      // therefore has to check visibility on both sides before it mixes two records.
      p.mVisible = false;
      continue;
    }
    p.mType = static_cast<s8>(item->m_eType);
    p.mVisible = true;
    // The cast requires that an item's physics object is a sphere. An item without one gets radius
    // 0, and Render passes the radius to DrawShadow.
    p.mRadius = item->m_pPhysicsObject != nullptr ? static_cast<PhysicsSphere*>(item->m_pPhysicsObject)->GetRadius()
                                                  : 0.0f;
    p.mOrientation = item->m_aOrientation;
    p.mPosition = item->m_v3Position;
    p.mScale = item->m_scale;
  }

  for (DrawableExplosionFragment& f : mExplosionFragments) {
    ExplosionFragment* live = SidelineExplodableManager::GetFragmentFromHandle(f.mID);
    if (live == nullptr) {
      f.mVisible = false;
      continue;
    }
    f.mVisible = true;
    f.mFragmentModelHash = live->mFragmentModelHash;
    f.mPosition = live->GetPosition();
    tzMatrix4 rotation;
    live->GetRotation(&rotation);
    // The rotation is stored as a quaternion because Blend turns one orientation into the other
    // with a slerp.
    tzMatrixToQuat(f.mOrientation, rotation);
    const f32 fade = ExplosionFragment::sfFadeOutTime;
    // Opacity falls in a straight line over the last part of the fragment's life: with a fade time
    // of 2 and 0.5 remaining it is 0.25. A fade time of zero or less gives 1 and avoids the
    // division.
    f.mOpacity = live->mfRemainingLifespan > fade || fade <= 0.0f ? 1.0f : live->mfRemainingLifespan / fade;
  }

  if (mpExplodableVisibilityRecords != nullptr && sNumExplodableVisibilityRecords > 0)
    SidelineExplodableManager::GetVisibilityOfExplodableModels(mpExplodableVisibilityRecords,
                                                                sNumExplodableVisibilityRecords);

  // A stadium character that is missing, or one without a body (no pose
  // tree), leaves its record invisible.
  NPCManager* npcs = StadiumNPCs();
  if (npcs != nullptr && npcs->mpGrindel != nullptr && npcs->mpGrindel->mpPoseTree != nullptr)
    mGrindel.Grab(*npcs->mpGrindel);
  else
    mGrindel.mVisible = false;
  if (npcs != nullptr && npcs->mpGorath != nullptr && npcs->mpGorath->mpPoseTree != nullptr)
    mGorath.Grab(*npcs->mpGorath);
  else
    mGorath.mVisible = false;

  // Without a ball the earlier ball record stays as it was, visibility included. The characters
  // tied to the ball are kept as indices, which must fit in an s8.
  if (g_pBall != nullptr) {
    const cBall& ball = *g_pBall;
    mBall.mOrientation = ball.m_qOrientation;
    mBall.mPosition = ball.m_v3Position;
    mBall.mVelocity = ball.m_v3Velocity;
    mBall.mOwnerIndex = static_cast<s8>(GetCharacterIndex(ball.GetOwner()));
    mBall.mPrevOwnerIndex = static_cast<s8>(GetCharacterIndex(ball.GetPrevOwner()));
    mBall.mPassTargetIndex = static_cast<s8>(GetCharacterIndex(ball.GetPassTarget()));
    mBall.mLastTouchIndex = static_cast<s8>(GetCharacterIndex(ball.GetLastTouch()));
    mBall.mVisible = true;
  }

  mGoalLight = g_GoalLightEnabled;

  // With animated nets switched off, both the net copies and the two goalie test flags keep their
  // earlier values.
  if (NetMesh::s_bAnimatedNetMeshEnabled) {
    if (mpNetMeshPositiveX != nullptr) mpNetMeshPositiveX->Grab(LiveNet(0));
    if (mpNetMeshNegativeX != nullptr) mpNetMeshNegativeX->Grab(LiveNet(1));
    mDoGoalieNetTestPosX = Goalie::mbPosGoalieNetCheck;
    mDoGoalieNetTestNegX = Goalie::mbNegGoalieNetCheck;
  }

  // The size is used directly as the index, so it names the top entry itself and not the one after
  // it. Render writes to the entry chosen in the same way.
  mCameraUp = cCameraManager::m_UpVectorStack[cCameraManager::m_UpVectorStackSize];
#if !TZ_RELEASE
  mGameTime = g_pGame != nullptr ? g_pGame->GetGameTime() : 0.0f;
#endif
  // Render draws nothing until this is set, which Grab, Blend and Replay each do.
  mValid = true;
}

// ---- blend -------------------------------------------------------------------------------

void RenderSnapshot::Blend(const float* blend, const RenderSnapshot& a, const RenderSnapshot& b) {
  // The blend array needs at least three weights. The first drives the ball, nets and camera, the
  // third the items and fragments, and the characters receive the whole array.
  mFrameBlendPercent = blend[0];
  mValid = true;
  for (int i = 0; i < RENDER_SNAPSHOT_NUM_CHARACTERS; ++i) mCharacters[i].Blend(blend, a.mCharacters[i], b.mCharacters[i]);
  mGrindel.Blend(blend, a.mGrindel, b.mGrindel);
  mGorath.Blend(blend, a.mGorath, b.mGorath);

  const f32 w3 = blend[2];
  for (int i = 0; i < RENDER_SNAPSHOT_NUM_POWERUPS; ++i) {
    DrawablePowerup& p = mPowerups[i];
    const DrawablePowerup& pa = a.mPowerups[i];
    const DrawablePowerup& pb = b.mPowerups[i];
    // An item seen in only one of the two snapshots is hidden, because the other record may hold
    // an old position. The remaining fields are then left as they were.
    p.mVisible = pa.mVisible && pb.mVisible;
    if (!p.mVisible) continue;
    // Wrapping the difference to 16 bits and reading it as signed picks the shorter way round.
    // From 65000 to 500 the turn is +1036 and not -64500, so at weight 0.5 the result is 65518,
    // just short of the wrap to 0.
    const s16 turn = static_cast<s16>(static_cast<u16>(pb.mOrientation - pa.mOrientation));
    p.mOrientation = static_cast<u16>(pa.mOrientation + static_cast<u16>(static_cast<s16>(w3 * turn)));
    p.mType = pa.mType;
    p.mScale = (1.0f - w3) * pa.mScale + w3 * pb.mScale;
    p.mRadius = pa.mRadius;
    SnapshotLerp(p.mPosition, pa.mPosition, pb.mPosition, w3);
  }

  for (int j = 0; j < RENDER_SNAPSHOT_NUM_FRAGMENTS; ++j) {
    DrawableExplosionFragment& f = mExplosionFragments[j];
    const DrawableExplosionFragment& fa = a.mExplosionFragments[j];
    const DrawableExplosionFragment& fb = b.mExplosionFragments[j];
    // The hashes must agree as well, since a slot reused for another model would otherwise slide
    // from one piece's place to the other's.
    f.mVisible = fa.mVisible && fb.mVisible && fa.mFragmentModelHash == fb.mFragmentModelHash;
    if (!f.mVisible) continue;
    SnapshotLerp(f.mPosition, fa.mPosition, fb.mPosition, w3);
    tzQuatSlerp(f.mOrientation, fa.mOrientation, fb.mOrientation, w3);
    f.mOpacity = (fa.mOpacity + fb.mOpacity) * 0.5f;
    f.mFragmentModelHash = fa.mFragmentModelHash;
  }

  const f32 w = blend[0];
  // The previous orientation is this snapshot's own last blend, so it has to be saved before the
  // next line overwrites it.
  mBall.mPrevOrientation = mBall.mOrientation;
  tzQuatNLerp(mBall.mOrientation, a.mBall.mOrientation, b.mBall.mOrientation, w);
  SnapshotLerp(mBall.mPosition, a.mBall.mPosition, b.mBall.mPosition, w);
  SnapshotLerp(mBall.mVelocity, a.mBall.mVelocity, b.mBall.mVelocity, w);
  mBall.mVisible = a.mBall.mVisible && b.mBall.mVisible;
  // Character indices cannot be mixed, so they come whole from the second snapshot.
  mBall.mOwnerIndex = b.mBall.mOwnerIndex;
  mBall.mPrevOwnerIndex = b.mBall.mPrevOwnerIndex;
  mBall.mPassTargetIndex = b.mBall.mPassTargetIndex;

  // A net is blended only when all three snapshots have a copy; otherwise this snapshot's net
  // keeps its last shape.
  if (mpNetMeshPositiveX != nullptr && a.mpNetMeshPositiveX != nullptr && b.mpNetMeshPositiveX != nullptr)
    mpNetMeshPositiveX->Blend(w, *a.mpNetMeshPositiveX, *b.mpNetMeshPositiveX);
  if (mpNetMeshNegativeX != nullptr && a.mpNetMeshNegativeX != nullptr && b.mpNetMeshNegativeX != nullptr)
    mpNetMeshNegativeX->Blend(w, *a.mpNetMeshNegativeX, *b.mpNetMeshNegativeX);

  SnapshotLerp(mCameraUp, a.mCameraUp, b.mCameraUp, w);
#if !TZ_RELEASE
  mGameTime = (1.0f - w) * a.mGameTime + w * b.mGameTime;
#endif
  // On/off values are taken whole from one side. The light comes from the second snapshot, while
  // the side that supplies the goalie net tests depends on the build.
  mGoalLight = b.mGoalLight;
#if TZ_RELEASE
  mDoGoalieNetTestPosX = b.mDoGoalieNetTestPosX;
  mDoGoalieNetTestNegX = b.mDoGoalieNetTestNegX;
#else
  mDoGoalieNetTestPosX = a.mDoGoalieNetTestPosX;
  mDoGoalieNetTestNegX = a.mDoGoalieNetTestNegX;
#endif
  if (mpExplodableVisibilityRecords != nullptr && a.mpExplodableVisibilityRecords != nullptr &&
      b.mpExplodableVisibilityRecords != nullptr) {
    // A model counts as visible if either snapshot shows it, so it disappears only once both agree
    // that it is gone.
    for (int k = 0; k < sNumExplodableVisibilityRecords; ++k)
      mpExplodableVisibilityRecords[k] = a.mpExplodableVisibilityRecords[k] || b.mpExplodableVisibilityRecords[k];
  }
}

// ---- render ------------------------------------------------------------------------------

namespace {

// A stadium character drawn from its record.
void RenderNPC(SkinAnimatedMovableNPC* npc, const DrawableCharacter& record) {
  // An invisible record returns before the figure's own visibility flag is touched. A visible
  // record without an accumulator sets the flag but draws no pose.
  if (npc == nullptr || !record.mVisible) return;
  npc->mbIsVisible = record.mVisible;
#if TZ_RELEASE
  if (record.mPoseAccumulator != nullptr) npc->RenderFromReplay(*record.mPoseAccumulator, record.WorldMatrix());
#else
  if (record.mPoseAccumulator != nullptr) npc->RenderFromReplay(*record.mPoseAccumulator);
  npc->ReplayDebugDraw(record.mState, record);
#endif
}

// Whether the single-character filter lets the character be drawn.
bool PassesFilter(cCharacter* ch) {
  cCharacter* only = DrawableCharacter::spRenderOnlyThisCharacter;
  if (only == nullptr || only == ch) return true;
#if TZ_RELEASE
  // The keeper of the team opposing the named character is drawn too.
  const cPlayer* named = static_cast<cPlayer*>(only);
  // The cast requires the named character to be a player. A player without a team, or a team
  // without an opponent, lets nobody else through.
  const cTeam* team = named->GetTeam();
  const cTeam* other = team != nullptr ? team->GetOtherTeam() : nullptr;
  return other != nullptr && other->GetGoalie() == ch;
#else
  return false;
#endif
}

}  // namespace

void RenderSnapshot::Render(float dt) {
#if TZ_RELEASE
  // The test comes before the subtraction, so the call that uses up the last of the time still
  // draws nothing: with 0.01 left and a dt of 0.016 it returns, and the next call draws. The early
  // return also skips the camera up vector and the goal light.
  if (g_AllActorsHidden > 0.0f) {
    g_AllActorsHidden -= dt;
    return;
  }
#else
  (void)dt;
#endif
  if (!mValid) return;

  NPCManager* npcs = StadiumNPCs();
  if (npcs != nullptr) {
    RenderNPC(npcs->mpGrindel, mGrindel);
    RenderNPC(npcs->mpGorath, mGorath);
  }

  for (int i = 0; i < RENDER_SNAPSHOT_NUM_CHARACTERS; ++i) {
    MD_SNAPSHOT_PROFILE(characterScope, "Render Character");
    DrawableCharacter& record = mCharacters[i];
    cCharacter* ch = g_pCharacters[i];
    if (!record.mVisible || ch == nullptr || record.mPoseAccumulator == nullptr) continue;
    {
      MD_SNAPSHOT_PROFILE(poseScope, "Pose Skin Mesh");
      // The mesh must be posed before SendToGl, and the prop below takes its place from the same
      // accumulator, so body and prop stay together.
      ch->PoseSkinMesh(*record.mPoseAccumulator);
    }
    if (ch->m_pPropModel != nullptr && ch->m_nPropJointIndex >= 0 &&
        ch->m_nPropJointIndex < record.mPoseAccumulator->GetNumNodes()) {
      // The matrix is set directly from the joint and so marked as current. The items below do the
      // opposite: they change translation and orientation, then mark the matrix as out of date.
      ch->m_pPropModel->m_worldMatrix = record.mPoseAccumulator->GetNodeMatrix(ch->m_nPropJointIndex);
      ch->m_pPropModel->m_worldMatrixUpToDate = 1;
    }
    // The filter withholds only the drawing. Posing has already been done for each visible
    // character, and the debug draw after this block runs whatever the filter says.
    if (PassesFilter(ch)) {
#if !TZ_RELEASE
      ch->UpdateBlinking(kBlinkStep);
      MD_SNAPSHOT_PROFILE(sendScope, "Send Character to GL");
#endif
      record.SendToGl(*ch);
    }
#if !TZ_RELEASE
    ch->ReplayDebugDraw(record.mState, record);
#endif
  }

  World* world = SnapshotWorld();
  if (world != nullptr) {
    const u32* hashes = PowerupModelHashes();
    for (int i = 0; i < RENDER_SNAPSHOT_NUM_POWERUPS; ++i) {
      DrawableObject* object = world->FindDrawableObject(hashes[i]);
      if (object == nullptr) continue;
      const DrawablePowerup& p = mPowerups[i];
      // The flag is written for hidden items too, before the early continue, so that the world's
      // own object agrees with the record.
      if (p.mVisible)
        object->m_uObjectFlags |= DRAWABLE_FLAG_VISIBLE;
      else
        object->m_uObjectFlags &= ~DRAWABLE_FLAG_VISIBLE;
      tzMakeQuat(object->m_orientation, tzVector3{{{0.0f, 0.0f, 1.0f}}}, static_cast<f32>(p.mOrientation) * kSnapshotAngleToRadians);
      object->m_translation = p.mPosition;
      object->m_scale = p.mScale;
      object->m_worldMatrixUpToDate = 0;
      if (!p.mVisible) continue;
      object->Draw();
      DrawShadow(p.mRadius, p.mPosition.x, p.mPosition.y, p.mPosition.z);
    }

    for (const DrawableExplosionFragment& f : mExplosionFragments) {
      MD_SNAPSHOT_PROFILE(fragmentScope, "Render Net Explosion Fragments");
      DrawableObject* object = world->FindDrawableObject(f.mFragmentModelHash);
      if (object == nullptr) continue;
      // Fragments with the same model hash share one world object, so each writes its transform
      // and opacity and is drawn before the next one overwrites them.
      object->m_translation = f.mPosition;
      object->m_orientation = f.mOrientation;
      object->m_worldMatrixUpToDate = 0;
      object->m_translucency = f.mOpacity < 0.0f ? 0.0f : f.mOpacity > 1.0f ? 1.0f : f.mOpacity;
      if (f.mVisible) object->Draw();
    }
  }

  mBall.Render();

  {
    MD_SNAPSHOT_PROFILE(netScope, "Render Net Mesh");
    if (mpNetMeshPositiveX != nullptr) mpNetMeshPositiveX->Render();
    if (mpNetMeshNegativeX != nullptr) mpNetMeshNegativeX->Render();
  }

  if (mpExplodableVisibilityRecords != nullptr && sNumExplodableVisibilityRecords > 0)
    SidelineExplodableManager::SetVisibilityOfUnexplodedModels(mpExplodableVisibilityRecords,
                                                                sNumExplodableVisibilityRecords);

  // Replaces the top entry in place and leaves the stack size alone, so the pushes and pops of the
  // cameras still balance.
  cCameraManager::m_UpVectorStack[cCameraManager::m_UpVectorStackSize] = mCameraUp;

  if (GLTextureAnim* light = GoalLightAnimation()) light->m_bPaused = mGoalLight ? 0 : 1;
}

// ---- selectable objects ------------------------------------------------------------------

int RenderSnapshot::NumDrawableObjects() const {
  // The ball and all character slots count even when invisible, while the two stadium characters
  // and the items count only when visible. GetPositionForDrawableObject must follow the same rule
  // and order, or indices and count drift apart.
  int n = 1 + RENDER_SNAPSHOT_NUM_CHARACTERS;
  if (mGrindel.mVisible) ++n;
  if (mGorath.mVisible) ++n;
  for (const DrawablePowerup& p : mPowerups)
    if (p.mVisible) ++n;
  return n;
}

// Indices run ball, characters, Grindel, Gorath, items, with hidden ones among the last three
// closed up. With N characters, Grindel hidden, Gorath visible and two visible items, Gorath is N
// + 1, the items are N + 2 and N + 3, and the count is N + 4. An index outside the range gives the
// zero vector. Because the numbers shift with visibility, an index holds only for the snapshot it
// was made from.
tzVector3 RenderSnapshot::GetPositionForDrawableObject(int index) const {
  if (index < 0) return tzVector3{};
  if (index == 0) return mBall.mPosition;
  if (index <= RENDER_SNAPSHOT_NUM_CHARACTERS) return mCharacters[index - 1].mPosition;
  int k = RENDER_SNAPSHOT_NUM_CHARACTERS + 1;
  if (mGrindel.mVisible) {
    if (index == k) return mGrindel.mPosition;
    ++k;
  }
  if (mGorath.mVisible) {
    if (index == k) return mGorath.mPosition;
    ++k;
  }
  for (const DrawablePowerup& p : mPowerups) {
    if (!p.mVisible) continue;
    if (index == k) return p.mPosition;
    ++k;
  }
  return tzVector3{};
}

// ---- the replay record -------------------------------------------------------------------

void RenderSnapshot::LoadNets(LoadFrame& frame) {
  // Replay calls this after reading the ball, so mBall.mPosition already belongs to the frame
  // being loaded. The live nets are stepped here and their shape is copied into the snapshot.
  NetReplayState& s = s_NetReplay;
  if (s.stepPending) {
    // Cleared before the work so that one detected frame change gives one step; the check further
    // down may set it again within the same call.
    s.stepPending = false;
    const bool tests[DRAWABLE_NET_MESH_NUM_NETS] = {mDoGoalieNetTestPosX, mDoGoalieNetTestNegX};
    for (int n = 0; n < DRAWABLE_NET_MESH_NUM_NETS; ++n) {
      NetMesh* net = LiveNet(n);
      if (net != nullptr) net->Update(g_fFixedUpdateTick, mBall.mPosition, s.prevBallPosition, tests[n], nullptr);
    }
    // Saved only after both nets have used the old value, so each sees the ball's whole path since
    // the last step. The grabs that follow bring the stepped shape into this snapshot.
    s.prevBallPosition = mBall.mPosition;
    if (mpNetMeshPositiveX != nullptr) mpNetMeshPositiveX->Grab(LiveNet(0));
    if (mpNetMeshNegativeX != nullptr) mpNetMeshNegativeX->Grab(LiveNet(1));
  }
  const f32 ahead = frame.mNonBlendableAheadOfFrame;
  if (ahead > 0.0f) {
    // The lead grows while playback moves through one frame and drops when it enters another: 0.25
    // then 0.75 is the same frame, 0.75 then 0.25 a new one. The step waits for the next call. A
    // lead of zero or less is ignored and leaves the remembered value unchanged.
    if (ahead < s.prevAheadOfFrame) {
      if (mpNetMeshPositiveX != nullptr) mpNetMeshPositiveX->Grab(LiveNet(0));
      if (mpNetMeshNegativeX != nullptr) mpNetMeshNegativeX->Grab(LiveNet(1));
      s.stepPending = true;
    }
    s.prevAheadOfFrame = ahead;
  }
  // Stands in for a net this snapshot lacks, so that both nets are still taken from the record in
  // order. What is read into it is thrown away.
  DrawableNetMesh scratch;
  Replayable<1>(frame, mpNetMeshPositiveX != nullptr ? *mpNetMeshPositiveX : scratch);
  Replayable<1>(frame, mpNetMeshNegativeX != nullptr ? *mpNetMeshNegativeX : scratch);
}

template <typename Frame>
void RenderSnapshot::Replay(Frame& frame) {
  // The order of the calls in this method is the layout of the recording, for saving and loading
  // alike.
  for (DrawableCharacter& c : mCharacters) ReplayCharacter(frame, c);
  for (DrawablePowerup& p : mPowerups) Replayable<REPLAY_INTERVAL_DRAWABLE_ITEMS>(frame, p);
  for (DrawableExplosionFragment& f : mExplosionFragments) Replayable<REPLAY_INTERVAL_DRAWABLE_ITEMS>(frame, f);
  // The reader must have the records allocated, and with the same count, as the writer did, since
  // neither fact is stored here.
  if (mpExplodableVisibilityRecords != nullptr)
    for (int k = 0; k < sNumExplodableVisibilityRecords; ++k)
      Replayable<REPLAY_INTERVAL_EVERY_FRAME>(frame, mpExplodableVisibilityRecords[k]);
  ReplayCharacter(frame, mGrindel);
  ReplayCharacter(frame, mGorath);
  Replayable<1>(frame, mBall);
  Replayable<1>(frame, mCameraUp);
  Replayable<1>(frame, mGoalLight);
#if !TZ_RELEASE
  Replayable<REPLAY_INTERVAL_EVERY_FRAME>(frame, mGameTime);
#endif
  if (ReplayDetail::FrameTakes<REPLAY_INTERVAL_DRAWABLE_ITEMS>(frame.mInterval)) {
    if constexpr (kReplayLoading<Frame>) {
      // Saving writes the emissions in each frame that takes this interval, but loading restores
      // them only in a pass that asks for the non-blendable data.
      if (frame.mReplayNonBlendables == REPLAY_NON_BLENDABLES) EmissionManager::InstanceForReplayOnly()->Replay(frame);
    } else {
      EmissionManager::InstanceForReplayOnly()->Replay(frame);
    }
  }
  // This has to come after the ball, whose position LoadNets uses. The switch itself is not
  // recorded, so it must be the same for saving and loading.
  if (NetMesh::s_bAnimatedNetMeshEnabled && ReplayDetail::FrameTakes<1>(frame.mInterval)) {
    if constexpr (kReplayLoading<Frame>) {
      LoadNets(frame);
    } else {
      // A missing net is written as an empty mesh, which keeps two nets in the record for LoadNets
      // to read.
      DrawableNetMesh scratch;
      Replayable<1>(frame, mpNetMeshPositiveX != nullptr ? *mpNetMeshPositiveX : scratch);
      Replayable<1>(frame, mpNetMeshNegativeX != nullptr ? *mpNetMeshNegativeX : scratch);
    }
  }
  mValid = true;
}

// The template's body is in this source file, so other units can link only against the frame types
// instantiated here. A new frame type needs its own line.
template void RenderSnapshot::Replay(SaveFrame&);
template void RenderSnapshot::Replay(LoadFrame&);
