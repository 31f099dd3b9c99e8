// The player base: construction, the per-update timers and AI position,
// possession, passing and the choice of a pass target, the controller and its
// hand-over, the upper-body layers and the attack reaction sounds.
#include "engine/global/src/math/vector.h"
#include "global/src/ai/player.h"

#include <cmath>

#include "engine/global/src/core/debug.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/polar.h"
#include "engine/global/src/math/scalar.h"
#include "engine/global/src/math/solvers.h"
#include "engine/global/src/physics/physicsshapes.h"
#include "engine/global/src/sanim/sanim.h"
#include "engine/global/src/sanim/shierarchy.h"
#include "global/src/ai/aipad.h"
#include "global/src/ai/animinventory.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/field.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/game.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/headtracking.h"
#include "global/src/ai/scripts/commonscript.h"
#include "global/src/ai/scripts/fuzzyquestions.h"
#include "global/src/ai/scripts/threatscripts.h"
#include "global/src/ai/shotmeter.h"
#include "global/src/ai/spacesearch.h"
#include "global/src/ai/team.h"
#include "global/src/audio/CharacterAudio.h"
#include "global/src/audio/WorldAudio.h"
#include "global/src/audio/soundtypes.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/db/gameinfo.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/triggers/charactertriggers.h"

// ---- tuning --------------------------------------------------------------------------

f32 gfPassNoPickupTime = 0.1f;
// Not to be confused with gfPassNoPickupTime: DoRegularPassing puts that one (0.1) on the ball,
// where it stops every player's pickup, and this one (0.5) on the passer alone, whose body also
// lets the ball through meanwhile.
f32 g_fPassNoPickupTime = 0.5f;
f32 g_fPassInterceptNoPickupTimer = 0.5f;
// CanPickupBall compares squares, so the limit is 100 against the squared speed. The ball's pass
// target is exempt, or it could not take a hard pass meant for it.
f32 g_fMaxPickupBallSpeed = 10.0f;
f32 g_fCrossBlendPercent = 0.5f;
// A suggested spot closer to the target than this gives no lead pass at all, while a score under
// the next value still gives one, along the target's facing.
f32 g_fPassDirectionMinDistance = 1.0f;
f32 g_fPassDirectionMinScore = 0.3f;
f32 g_fPassDirectionSearchRadius = 5.0f;
// As a 16-bit angle this is a third of a full turn, 21845 of 65536 units.
u16 g_aPassDirectionSearchCone = 0x5555;
f32 g_fPassGroundZSpeedMin = 0.5f;
f32 g_fPassGroundZSpeedMax = 2.0f;
f32 gfVolleyPassIgnorePeopleFartherThanThis = 20.0f;
f32 gfRegularPassIgnoreDistance = 1.0f;
f32 g_fMinimumSpeedForActivity = 1.0f;
// Holds the aim of the last regular pass after the shift to the receiver's ball joint, so it can
// differ from the meeting point the lead pass worked out.
tzVector3 g_v3PassIntercept = {};

#if !TZ_RELEASE
bool sbNoBallPickups = false;
bool g_bDebugLeadPassOff = false;
bool g_bDebugSuggestPassDirection = false;
bool gPassingTestbedEnabled = false;
f32 gPasserX = -4.0f;
f32 gPasserY = 0.0f;
#endif
// ResetPassingTestbed turns this on and does not turn it off again.
bool gbNoAIPlay = false;

namespace {

// The left stick's dead zone for aiming a pass, and the deflection beyond it
// that counts as aiming.
constexpr f32 kPlayerMovementDeadZone = 0.3f;
constexpr f32 kPlayerStickAimThreshold = 0.01f;
// The power-up layer's fades.
constexpr f32 kPlayerPowerupBlendIn = 0.067f;
constexpr f32 kPlayerPowerupBlendOut = 0.1f;
// Head tracking: smoothing time, spin limit and the largest spin still looked at.
constexpr f32 kPlayerHeadTrackSmoothTime = 250.0f;
constexpr s32 g_nHeadSpinMax = 15473;
constexpr u16 g_aOOIConstraint = 0x8000;

// Joints are found by the hash of the lower-cased name. The result is -1 for a missing skeleton,
// so callers test for 0 or above before they use the index.
int PlayerJointIndex(const cSHierarchy* hierarchy, const char* name) {
  return hierarchy != nullptr ? hierarchy->GetNodeIndexByID(tzStringLowerHash(name)) : -1;
}

// A packed time of exactly 0 means the timer has run out. SwapController relies on the same
// reading when it compares packed times directly.
bool PlayerTimerRunning(const Timer& t) { return t.m_uPackedTime != 0; }

f32 PlayerDistSq3(const tzVector3& a, const tzVector3& b) {
  const f32 dx = a.x - b.x;
  const f32 dy = a.y - b.y;
  const f32 dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

f32 PlayerClamp(f32 v, f32 lo, f32 hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The 16-bit angle of the ground-plane direction (x, y).
u16 PlayerAngleOf(f32 x, f32 y) {
  tzPolar polar;
  tzCartesianToPolar(polar, x, y);
  return polar.a;
}

// |a - b| as a 16-bit angle difference, 0 to 32768.
s32 PlayerAngleDiff(u16 a, u16 b) {
  const s32 d = static_cast<s16>(static_cast<u16>(a - b));
  return d < 0 ? -d : d;
}

// The checked way from a player to a fielder: null for a keeper and for null itself, so that code
// shared by both kinds can skip the fielder's parts.
cFielder* PlayerAsFielder(cPlayer* p) { return p != nullptr && p->IsFielderType() ? static_cast<cFielder*>(p) : nullptr; }

#if !TZ_RELEASE
bool PlayerIsFallenOrFrozen(cPlayer* p) {
  cFielder* f = PlayerAsFielder(p);
  return f != nullptr && (f->IsFallenDown(0.0f) || f->IsFrozen());
}
#endif

// A receiver of a pass set on shooting it first time.
bool PlayerAttemptsOneTouchShot(cPlayer* p) {
  const cFielder* f = PlayerAsFielder(p);
  if (f == nullptr || f->m_DesireReceivePassSharedVars.iAttemptOneTouchShot == 0) return false;
  const eFielderDesireState desire = f->m_eFielderDesireState;
  return desire == FIELDERDESIRE_RECEIVE_PASS_FROM_IDLE || desire == FIELDERDESIRE_RECEIVE_PASS_FROM_RUN ||
         desire == FIELDERDESIRE_ONETIMER;
}

bool PlayerInPlay() {
  return g_pGame != nullptr && (g_pGame->m_eGameState == GS_GAMEPLAY || g_pGame->m_eGameState == GS_OVERTIME);
}

int PlayerPadNumber(const cPlayer* p) {
  const cGlobalPad* pad = p->GetGlobalPad();
  return pad != nullptr ? pad->m_nPadNum : -1;
}

// The ball meets the receiver's ball joint at the reception's contact frame,
// not its feet: the joint's offset there, turned to the reception's facing,
// moves the aim point.
void MoveAimToReceptionContact(cFielder* target, const LooseBallContactAnimInfo* info, u16 facing, tzVector3& aim) {
  // Without a contact animation, an inventory or a ball joint the aim is left as it was, and the
  // pass goes to the plain ground point.
  if (info == nullptr || target->m_pAnimInventory == nullptr || target->m_nBallJointIndex < 0) return;
  const cSAnim* anim = target->m_pAnimInventory->GetAnim(info->nAnimID);
  const f32 keys = anim != nullptr ? static_cast<f32>(anim->GetNumKeys()) : 0.0f;
  // The contact frame becomes a fraction of the animation's length: frame 12 of 48 keys gives
  // 0.25. An animation without keys falls back to its start, which also avoids a division by zero.
  const f32 fraction = keys > 0.0f ? info->fAnimContactFrame / keys : 0.0f;
  tzVector3 joint;
  target->GetJointPositionFuture(joint, info->nAnimID, target->m_nBallJointIndex, fraction, false, false, false);
  // The offset is turned about the vertical axis before it is added. With a facing of a quarter
  // turn, cosine 0 and sine 1, a joint 0.5 ahead on x moves the aim by 0.5 on y.
  const f32 c = tzCos(facing), s = tzSin(facing);
  aim.x += joint.x * c - joint.y * s;
  aim.y += joint.x * s + joint.y * c;
  aim.z += joint.z;
}

}  // namespace

// ---- construction -------------------------------------------------------------------------

cPlayer::cPlayer(int id, eCharacterClass cc, const u32* params, const cSHierarchy* pHierarchy,
                 cAnimInventory* pAnimInventory, const CharacterPhysicsData* pPhysicsData, PlayerTweaks* pTweaks,
                 const AnimRetargetList* pAnimRetargetList, eClassTypes eClassType)
    : cCharacter(cc, params, pHierarchy, pAnimInventory, pPhysicsData, pTweaks->fPhysCapsuleHeight,
                 pTweaks->fPhysCapsuleRadius, pAnimRetargetList, eClassType),
      m_ID(id),
      m_pTweaks(pTweaks) {
  // A missing joint is caught by the asserts below. The uses of the ball joint in this code still
  // test the index, so without asserts the ball handling is skipped instead of reading node -1.
  m_nBallJointIndex = PlayerJointIndex(pHierarchy, "ball");
  m_nRightFootJointIndex = PlayerJointIndex(pHierarchy, "bip01 r foot");
  m_nLeftFootJointIndex = PlayerJointIndex(pHierarchy, "bip01 l foot");
  m_nLeftHandJointIndex = PlayerJointIndex(pHierarchy, "bip01 l hand");
  m_nRightHandJointIndex = PlayerJointIndex(pHierarchy, "bip01 r hand");
  TZ_ASSERT(m_nBallJointIndex >= 0);
  TZ_ASSERT(m_nRightFootJointIndex >= 0);
  TZ_ASSERT(m_nLeftFootJointIndex >= 0);
  TZ_ASSERT(m_nRightHandJointIndex >= 0);
  TZ_ASSERT(m_nLeftHandJointIndex >= 0);

  // The pose tree: the power-up layer at the root, the receive-pass layer as
  // its base pose, the AI's layer as the receive-pass layer's base pose.
  m_pReceivePassLayer = new cPN_Feather(pHierarchy, nullptr, 0);
  const int nReceivePassStartNode = PlayerJointIndex(pHierarchy, "bip01 spine1");
  TZ_ASSERT(nReceivePassStartNode >= 0);
  if (nReceivePassStartNode >= 0) m_pReceivePassLayer->SetNodeWeight(nReceivePassStartNode, 1.0f, PLAYER_LAYER_FALLOFF);
  if (m_nBallJointIndex >= 0) m_pReceivePassLayer->SetNodeWeight(m_nBallJointIndex, 1.0f);
  // The AI layer is the first child of the receive-pass layer, so it has to be taken from there
  // after that layer is made and before InsertAILayerNode puts the first animation in.
  m_pAILayer = m_pReceivePassLayer->GetChildPtr(0);
  m_pPowerupLayer = new cPN_Feather(pHierarchy, nullptr, 0);
  m_pPowerupLayer->SetChild(0, m_pReceivePassLayer);
  // The power-up layer is the root, so its weighted nodes are laid over the other two layers. Pose
  // is given this pointer, both below and in PrePhysicsUpdate.
  m_pPoseTree = m_pPowerupLayer;

  // Animation 0 in the AI layer, blended in from whatever it held.
  cPN_SAnimController* controller = NewAnimController(0);
  const f32 blend = pAnimInventory != nullptr && pAnimInventory->m_pAnimProperties != nullptr
                        ? pAnimInventory->m_pAnimProperties[0].blendAmount
                        : 0.0f;
  InsertAILayerNode(controller, blend);
  m_pCurrentAnimController = controller;
  SetAnimID(0);

  // Posed once where the character stands (the world matrix is still the
  // identity's turn at the origin).
  if (m_pPoseAccumulator != nullptr) {
    tzMatrix4 identity;
    identity.SetIdentity();
    m_pPoseAccumulator->Pose(m_pPoseTree, identity);
    // The pose was built about the origin, and this step carries its nodes to the world.
    m_pPoseAccumulator->MultNodeMatrices(m_m4WorldMatrix);
  }
  m_v3AIPosition = tzVector3{};
}

cPlayer::~cPlayer() {
  EndBlur();
  // The tweaks handed to the constructor belong to the player from then on, so two players must
  // not share one PlayerTweaks object.
  delete m_pTweaks;
  m_pTweaks = nullptr;
  // The ball would otherwise keep a pointer to a destroyed owner. ReleaseBall also records the
  // possession time, so it has to run while the team and the identity are still readable.
  if (m_pBall != nullptr) ReleaseBall();
  // The search the player's last searching desire made.
  delete m_pSpaceSearch;
  m_pSpaceSearch = nullptr;
}

// An animation ID outside the property table leaves the ball's rotation mode as it was. A valid
// one sets it anew, which also ends the change that CollideWithWallCallback makes.
void cPlayer::SetAnimID(int nAnimID) {
  cCharacter::SetAnimID(nAnimID);
  if (m_pAnimInventory != nullptr && m_pAnimInventory->m_pAnimProperties != nullptr && nAnimID >= 0 &&
      nAnimID < m_pAnimInventory->m_nNumProperties) {
    m_eBallRotationMode = m_pAnimInventory->m_pAnimProperties[nAnimID].ballRotationMode;
  }
}

// ---- identity -----------------------------------------------------------------------------

int cPlayer::GetUniqueID(int side) const {
  if (side == -1) side = GetSide();
  return side * g_nNumPlayersPerTeam + m_ID;
}

// A player without a team counts as side 0, so a caller cannot tell the two apart by this answer.
int cPlayer::GetSide() const { return m_pTeam != nullptr ? m_pTeam->m_nSide : 0; }

cGlobalPad* cPlayer::GetGlobalPad() const { return m_pController != nullptr ? m_pController->m_pGlobalPad : nullptr; }

// ---- per update -----------------------------------------------------------------------------

void cPlayer::PreUpdate(float dt) { m_bCanTestController = true; }

void cPlayer::Update(float dt) {
  if (m_pController != nullptr)
    m_UserControlledTime += dt;
  else
    m_UserControlledTime = 0.0f;

  // Only one of the two timers runs at a time. PickupBall zeroes both, so the first then measures
  // this possession, and the second starts from 0 once the ball is let go.
  if (m_pBall != nullptr)
    m_tBallPossessionTimer.Countup(dt, PLAYER_TIMER_LIMIT);
  else
    m_tBallUnPossessionTimer.Countup(dt, PLAYER_TIMER_LIMIT);

  m_tSlideAttackTimer.Countdown(dt, 0.0f);
  m_tSwapFacingTimer.Countdown(dt, 0.0f);
  m_tNoPickupPassInterceptTimer.Countdown(dt, 0.0f);

  // The body lets the ball through while the no-pickup time runs.
  PhysicsCharacter* body = m_pPhysicsCharacter;
  if (PlayerTimerRunning(m_tNoPickupTimer)) {
    // DoRegularPassing cleared the flag when it started this timer. The branch below sets it on
    // every update with the timer at rest, so a flag cleared without starting the timer lasts only
    // until the next Update.
    if (m_tNoPickupTimer.Countdown(dt, 0.0f) && body != nullptr) body->m_CanCollideWithBall = 1;
  } else if (body != nullptr) {
    body->m_CanCollideWithBall = 1;
  }

  for (Timer& t : m_tSwapControllerTimer) t.Countdown(dt, 0.0f);

  // Any update at or above the minimum speed starts the inactivity count again from zero, so it
  // measures one unbroken spell of slowness.
  if (m_fActualSpeed < g_fMinimumSpeedForActivity)
    m_tInactivityTimer.Countup(dt, PLAYER_TIMER_LIMIT);
  else
    m_tInactivityTimer.SetSeconds(0.0f);

  // The AI position: both sides see the pitch from their own end.
  const f32 X = FIELD_GOAL_LINE_X;
  const f32 Y = FIELD_SIDE_LINE_Y;
  // x runs from 0 at the player's own goal line over 2 at the centre to 4 at the far one, and y
  // from -1 to 1. Side 0 defends the negative end, so x = -X gives 0. The other side sees the
  // pitch turned by half a turn: its x = +X gives 0 and its y = +Y gives -1. The clamp holds a
  // player beyond the lines at the edge values.
  if (GetSide() == 0) {
    m_v3AIPosition.x = 4.0f * PlayerClamp((m_v3Position.x + X) / (2.0f * X), 0.0f, 1.0f);
    m_v3AIPosition.y = 2.0f * PlayerClamp((m_v3Position.y + Y) / (2.0f * Y), 0.0f, 1.0f) - 1.0f;
  } else {
    m_v3AIPosition.x = 4.0f * PlayerClamp((X - m_v3Position.x) / (2.0f * X), 0.0f, 1.0f);
    m_v3AIPosition.y = 2.0f * PlayerClamp((Y - m_v3Position.y) / (2.0f * Y), 0.0f, 1.0f) - 1.0f;
  }
  m_v3AIPosition.z = 0.0f;
}

void cPlayer::PlayerHeadTrackCallback(std::uintptr_t nParam1, std::uintptr_t nParam2, cPoseAccumulator* pPose,
                                      unsigned nNodeIndex, int nParentIndex) {
  cPlayer* player = reinterpret_cast<cPlayer*>(nParam1);
  if (player == nullptr || player->m_pHeadTrack == nullptr || pPose == nullptr) return;
  // The step was stored as raw float bits in the integer parameter by PrePhysicsUpdate, so it has
  // to be read back the same way. A numeric cast would give a meaningless step.
  const f32 dt = *reinterpret_cast<const f32*>(&nParam2);
  tzMatrix4& joint = pPose->GetNodeMatrix(static_cast<int>(nNodeIndex));
  tzMatrix4 world;
  // The pose is built about the origin, so the head's matrix is first carried to the world by the
  // player's matrix, and the tracker then works in world space.
  tzMultMatrices(world, joint, player->m_m4WorldMatrix);
  cHeadTrack* track = player->m_pHeadTrack;
  track->Update(world, dt, g_aOOIConstraint, g_nHeadSpinMax, kPlayerHeadTrackSmoothTime);
  // Only a keeper's head is turned here, by writing to the joint matrix in place. For the other
  // players this callback just updates the tracker. The tilt and spin are multiplied in ahead of
  // the joint's own matrix, so they act in the head's own frame.
  if (player->IsGoalieType()) {
    tzMatrix4 rz, rx, rzx, out;
    tzMakeRotationMatrixZ(rz, track->m_fHeadTilt * CHARACTER_ANGLE_TO_RADIANS);
    tzMakeRotationMatrixX(rx, track->m_fHeadSpin * CHARACTER_ANGLE_TO_RADIANS);
    tzMultMatrices(rzx, rz, rx);
    tzMultMatrices(out, rzx, joint);
    joint = out;
  }
}

void cPlayer::PrePhysicsUpdate(float dt) {
  cPoseAccumulator* pose = m_pPoseAccumulator;
  bool bPose = pose != nullptr;
#if TZ_RELEASE
  // A release keeper is posed only while the ball is in its half.
  if (IsGoalieType() && g_pBall != nullptr) bPose = bPose && m_v3Position.x * g_pBall->m_v3Position.x > 0.0f;
#endif
  if (bPose) {
    tzMatrix4 identity;
    identity.SetIdentity();
    const bool track = m_nHeadJointIndex >= 0 && m_pHeadTrack != nullptr;
    std::uintptr_t dtBits = 0;
    static_assert(sizeof(f32) <= sizeof(std::uintptr_t), "the step travels in a hook parameter");
    *reinterpret_cast<f32*>(&dtBits) = dt;
    if (track)
      pose->SetBuildNodeMatrixCallback(m_nHeadJointIndex, &cPlayer::PlayerHeadTrackCallback,
                                       reinterpret_cast<std::uintptr_t>(this), dtBits);
    pose->Pose(m_pPoseTree, identity);
    // The callback is taken off again at once, so that a later Pose on this accumulator does not
    // run the head tracking a second time with this update's step.
    if (track) pose->SetBuildNodeMatrixCallback(m_nHeadJointIndex, nullptr, 0, 0);
  }

  PhysicsCharacter* body = m_pPhysicsCharacter;
  if (body == nullptr) return;
  if (m_pBall != nullptr && m_pBall->m_pPhysicsBall != nullptr) {
    m_pBall->m_pPhysicsBall->EnableCollisions();
    // The ball is put into the body again on every update while it is held, and its place follows
    // the ball joint of the pose just made. The order matters: posing later would leave the ball
    // at the last update's joint.
    body->ContainObject(m_pBall->m_pPhysicsBall);
    if (pose != nullptr && m_nBallJointIndex >= 0) {
      tzVector3 at = pose->GetNodeMatrix(m_nBallJointIndex).GetTranslation();
      // The posed joint is measured from the character's origin, while the sub-object's place is
      // given relative to the body, so the height of the centre of mass comes off. A joint at 0.3
      // with the centre of mass at 0.9 gives -0.6.
      at.z -= body->m_CentreOfMassHeight;
      body->m_SubObject.SetSubObjectPosition(at, RELATIVE_TO_PARENT);
    }
  }
  if (pose != nullptr) body->UpdatePose(pose, 0.0f);
}

void cPlayer::PostPhysicsUpdate() { cCharacter::PostPhysicsUpdate(); }

void cPlayer::CollideWithWallCallback(const CollisionPlayerWallData* pData) {
  // Against a wall an animated roll gives way to one that follows the ball's velocity. This lasts
  // until SetAnimID next sets a mode from the property table.
  if (m_pBall != nullptr && m_eBallRotationMode == BRM_ANIMATED) m_eBallRotationMode = BRM_MATCH_VELOCITY;
}

// ---- the ball -------------------------------------------------------------------------------

bool cPlayer::CanPickupBall(cBall* pBall) {
#if !TZ_RELEASE
  if (sbNoBallPickups) return false;
#endif
  if (pBall == nullptr || !PlayerInPlay()) return false;
  if (pBall->m_pOwner != nullptr) return false;
  // Three separate timers can refuse the ball: the ball's own, set by a pass and holding for
  // everyone; this player's after its own pass; and the one that CollideWithBallCallback starts
  // when the player touches a pass meant for another.
  if (PlayerTimerRunning(pBall->m_tNoPickupTimer)) return false;
  if (tzVecLengthSq(pBall->m_v3Velocity) > g_fMaxPickupBallSpeed * g_fMaxPickupBallSpeed && pBall->m_pPassTarget != this)
    return false;
  if (PlayerTimerRunning(m_tNoPickupPassInterceptTimer) || PlayerTimerRunning(m_tNoPickupTimer)) return false;
  if (m_eAnimID == ANIM_HARD_STOP || m_eAnimID == ANIM_HARD_STOP_TURN) return false;

#if TZ_RELEASE
  // The ball must lie ahead of the player, within a quarter turn of its facing.
  {
    const u16 toBall = PlayerAngleOf(pBall->m_v3Position.x - m_v3Position.x, pBall->m_v3Position.y - m_v3Position.y);
    if (PlayerAngleDiff(toBall, m_aActualFacingDirection) >= 0x4000) return false;
  }
#endif

  f32 column = 0.0f;
  if (m_pPhysicsCharacter != nullptr && m_pPhysicsCharacter->m_pPlayerPlayerColumn != nullptr)
    m_pPhysicsCharacter->GetRadius(&column);
  // Both ends of the player's path are lifted to the reach height, so the reach is a sphere about
  // that point, wider by the body's column where there is one. A ball well above the player is out
  // of reach even when it is straight overhead.
  const f32 R = column + PLAYER_BALL_REACH_HEIGHT;
  tzVector3 prev = m_v3PrevPosition;
  tzVector3 now = m_v3Position;
  prev.z = PLAYER_BALL_REACH_HEIGHT;
  now.z = PLAYER_BALL_REACH_HEIGHT;
  if (PlayerDistSq3(pBall->m_v3PrevPosition, prev) <= R * R) return true;
  if (PlayerDistSq3(pBall->m_v3Position, now) <= R * R) return true;
  // The two tests above see only the ends of the step. The sweep finds a ball that entered and
  // left the reach between them, and a time from 0 to 1 lies within this step.
  const f32 t = SweepSpheres(R, prev, now, 0.0f, pBall->m_v3PrevPosition, pBall->m_v3Position);
  return t >= 0.0f && t <= 1.0f;
}

// Takes the ball without asking CanPickupBall. The pad, the event and the effect are settled
// first, from the pass target and previous owner as the flight left them, and only then is the
// ball given its new owner.
void cPlayer::PickupBall(cBall* pBall) {
  TZ_ASSERT(!GetBall());
  TZ_ASSERT(!pBall->GetOwner());

  // A teammate's pad comes along.
  if (m_pController == nullptr && m_pTeam != nullptr) {
    // A pad moves only to a player who has none. A keeper's pad goes first, whatever the distance,
    // then that of the nearest fielder who is not the passer, and last the passer's own.
    cPlayer* from = nullptr;
    cPlayer* keeper = m_pTeam->m_pPlayers[g_nNumPlayersPerTeam - 1];
    if (keeper != nullptr && keeper != this && keeper->m_pController != nullptr) {
      from = keeper;
    } else {
      // The previous owner counts as the passer only while the ball has a pass target. For a loose
      // ball nobody is set apart, and the nearest teammate with a pad gives it up.
      cPlayer* passer = pBall->m_pPassTarget != nullptr ? pBall->m_pPrevOwner : nullptr;
      cPlayer* nearest = nullptr;
      f32 best = 0.0f;
      for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
        cPlayer* p = m_pTeam->m_pPlayers[i];
        if (p == nullptr || p == this || p->m_pController == nullptr || p == passer) continue;
        const f32 d = tzVecGroundDistance(p->m_v3Position, m_v3Position);
        if (nearest == nullptr || d < best) {
          nearest = p;
          best = d;
        }
      }
      // The passer keeps its pad while another field player holds one.
      if (nearest == nullptr && passer != nullptr && passer != this && passer->m_pTeam == m_pTeam &&
          passer->m_ID < g_nNumFieldersPerTeam && passer->m_pController != nullptr)
        nearest = passer;
      from = nearest;
    }
    if (from != nullptr) {
      // The pad is remembered before the giver lets it go, since SetAIPad(nullptr) wipes the
      // giver's pointer. The giver is cleared first, so that two players do not hold the same pad.
      cAIPad* pad = from->m_pController;
      from->SetAIPad(nullptr);
      SetAIPad(pad);
    }
  }

  // The reception event.
  const bool bPassComplete = pBall->m_pPassTarget == this;
  if (ReceiveBallData* data = GameEvents::Raise<ReceiveBallData>(GE_BALL_RECEIVED)) {
    data->pReceiver = this;
    if (bPassComplete)
      data->eResult = RECEIVEBALL_PASS_COMPLETE;
    else if (pBall->m_pPassTarget != nullptr && !IsOnSameTeam(pBall->m_pPassTarget))
      data->eResult = RECEIVEBALL_PASS_INTERCEPT;
    else
      data->eResult = RECEIVEBALL_LOOSE_PICKUP;
  }

  // The touch of a completed pass shows, unless the receiver means to shoot
  // it first time (the shot's own effect follows).
  if (bPassComplete && !PlayerAttemptsOneTouchShot(this)) {
#if TZ_RELEASE
    EmitBallImpact(this, false);
#else
    EmitBallImpact(this);
#endif
  }

  m_tBallPossessionTimer.SetSeconds(0.0f);
  m_tBallUnPossessionTimer.SetSeconds(0.0f);
  m_pBall = pBall;
  pBall->SetOwner(this);

  PhysicsCharacter* body = m_pPhysicsCharacter;
  // The ball joins the body at once, at the joint's world position, and does not wait for
  // PrePhysicsUpdate, which then places it relative to the body on each update.
  if (body != nullptr && pBall->m_pPhysicsBall != nullptr) {
    pBall->m_pPhysicsBall->EnableCollisions();
    body->ContainObject(pBall->m_pPhysicsBall);
    if (m_nBallJointIndex >= 0 && m_pPoseAccumulator != nullptr)
      body->m_SubObject.SetSubObjectPosition(GetJointPosition(m_nBallJointIndex), WORLD_COORDINATES);
  }
}

void cPlayer::ReleaseBall() {
  if (m_pPhysicsCharacter != nullptr) m_pPhysicsCharacter->ReleaseObject();
  // The player's pointer is cleared before the ball is told, and the ball's owner is cleared only
  // if it is still this player, so a ball already taken over by another keeps its new owner.
  cBall* ball = m_pBall;
  m_pBall = nullptr;
  if (ball != nullptr && ball->m_pOwner == this) ball->ClearOwner();
  if (StatsTracker* stats = StatsTracker::s_pInstance)
    stats->TrackStat(STATS_POSSESION_TIME, GetSide(), m_ID,
                     static_cast<s32>(m_tBallPossessionTimer.GetSeconds() * 100.0f), 0, 0);
  if (IsPlayingEffect("ball_sts_windup")) {
    StopSFX(Audio::CHARSFX_SHOT_WINDUP);
    StopSFX(Audio::CHARSFX_EFFORTS_SHOT_WINDUP);
  }
  KillWindups(this);
  StopSFX(Audio::CHARSFX_KICK_ATTEMPT);
}

void cPlayer::CollideWithBallCallback(cBall* pBall) {
  if (pBall == nullptr) return;
  // Anyone but the target who touches a pass in flight, teammates included, must wait before
  // taking the ball. A pass that brushes a player is thus not caught in the same moment.
  if (pBall->m_pPassTarget != nullptr && pBall->m_pPassTarget != this)
    m_tNoPickupPassInterceptTimer.SetSeconds(g_fPassInterceptNoPickupTimer);
  // An owned ball does not change its last touch through this contact.
  if (pBall->m_pOwner == nullptr) pBall->m_pLastTouch = this;
}

// ---- passing ----------------------------------------------------------------------------------

cPlayer* cPlayer::DoFindBestPassTarget(bool bVolley, bool bOther) {
  if (m_pTeam == nullptr) return nullptr;

  // The aim: the facing, or the deflected left stick turned to the view.
  u16 aim = m_aActualFacingDirection;
  if (cGlobalPad* pad = GetGlobalPad()) {
    // The dead zone is taken out and the rest stretched back to 0 to 1. With 0.3 as the zone and
    // 0.01 as the threshold, the stick has to pass about 0.307 before it replaces the facing.
    const f32 m = (pad->polarAnalogLeft.r - kPlayerMovementDeadZone) / (1.0f - kPlayerMovementDeadZone);
    if (m > kPlayerStickAimThreshold)
      aim = static_cast<u16>(pad->polarAnalogLeft.a + cCameraManager::m_aJoystickRemap - 0x4000);
  }

  const GameTweaks* tweaks = g_pGame != nullptr ? g_pGame->m_pGameTweaks : nullptr;
  f32 w, minDist, maxDist;
  if (bVolley || bOther) {
    w = tweaks != nullptr ? tweaks->fVolleyPassAngleWeighting : 0.0f;
    minDist = tweaks != nullptr ? tweaks->fVolleyPassMinDistance : 0.0f;
    maxDist = gfVolleyPassIgnorePeopleFartherThanThis;
  } else {
    w = tweaks != nullptr ? tweaks->fPassAngleWeighting : 0.0f;
    minDist = gfRegularPassIgnoreDistance;
    maxDist = 99999.0f;
  }

  cPlayer* best = nullptr;
  f32 bestScore = 0.0f;
  for (cFielder* candidate : m_pTeam->m_pAIOrderedFielders) {
    if (candidate == nullptr || candidate == this) continue;
    f32 d = tzVecGroundDistance(candidate->m_v3Position, m_v3Position);
    // A teammate outside the range is not dropped but given a fixed large distance, so it can
    // still win when the others score worse.
    if (d < minDist || d > maxDist) d = PLAYER_PASS_TARGET_OUT_OF_RANGE;
    const u16 toCandidate =
        PlayerAngleOf(candidate->m_v3Position.x - m_v3Position.x, candidate->m_v3Position.y - m_v3Position.y);
    const f32 delta = static_cast<f32>(PlayerAngleDiff(toCandidate, aim));
    // The angle is in 16-bit units and so weighs far more than distance. With w 0.5, a teammate
    // dead ahead at 10 scores 5, while one 200 units aside, about 1.1 degrees, at distance 5
    // scores 100 + 2.5 = 102.5. This is why the choice is so sensitive to w.
    f32 score = w * delta + (1.0f - w) * d;
    TZ_ASSERT(score < ineligiblePassTargetScoreBonus);
#if TZ_RELEASE
    if (!candidate->CanReceivePass()) score += ineligiblePassTargetScoreBonus;
#else
    if (candidate->IsFallenDown(0.0f) || candidate->IsFrozen()) score += ineligiblePassTargetScoreBonus;
#endif
    // On equal scores the earlier one in the AI's order stays.
    if (score < PLAYER_PASS_TARGET_MAX_SCORE && (best == nullptr || score < bestScore)) {
      best = candidate;
      bestScore = score;
    }
  }
  if (best != nullptr) return best;
  // If no score is good enough the pass still needs a receiver. The defence player is taken, or
  // the midfield if the passer is the defence itself, without a look at range or state.
  cFielder* defence = m_pTeam->GetDefence();
  if (defence == this) return m_pTeam->GetMidfield();
  return defence;
}

f32 cPlayer::SuggestPassTargetPosition(tzVector3& v3Out, cPlayer* pTarget) {
  // The scripts choose the direction; the best spot to pass to around the
  // target, searched in that direction from here, on a new search kept for
  // the debug display.  The passer is the search's ball owner: its lane runs
  // from here to each spot.
  const FuzzyVariant direction = Fuzzy::GetPassDirection(this, pTarget);
  if (pTarget == nullptr) {
    v3Out = m_v3Position;
    return 0.0f;
  }
  // The player keeps just one search and owns it: the last one is freed here, and the final one in
  // the destructor.
  SSearchBestPass* search = new SSearchBestPass(this, pTarget);
  delete m_pSpaceSearch;
  m_pSpaceSearch = search;
#if !TZ_RELEASE
  search->m_bDebugOn = g_bDebugSuggestPassDirection;
#endif
  return search->FindBestPosition(v3Out, pTarget->m_v3Position, static_cast<eFieldDirection>(direction.mData.i),
                                  &m_v3Position, g_fPassDirectionSearchRadius, g_aPassDirectionSearchCone);
}

f32 cPlayer::DoCalculatePassSpeed(const tzVector3& v3TargetPos, const tzVector3& v3TargetVel, f32 fMinSpeed,
                                  f32 fMaxSpeed, f32 fMinDist, f32 fMaxDist) {
  const tzVector3 ball = m_pBall != nullptr ? m_pBall->m_v3Position : (g_pBall != nullptr ? g_pBall->m_v3Position : m_v3Position);
  // The two distances may come in either order. Only the clamp sorts them; the blend below keeps
  // them as given, so each speed stays tied to its own distance.
  const f32 lo = fMinDist < fMaxDist ? fMinDist : fMaxDist;
  const f32 hi = fMinDist < fMaxDist ? fMaxDist : fMinDist;
  const f32 d = PlayerClamp(tzVecGroundDistance(v3TargetPos, ball), lo, hi);
  // With speeds 10 to 20 over distances 5 to 25, a target 15 away gives 10 + (10 / 20) * 10 = 15.
  // Equal distances would divide by zero, so they give the minimum speed.
  f32 speed = fMaxDist != fMinDist ? fMinSpeed + (d - fMinDist) / (fMaxDist - fMinDist) * (fMaxSpeed - fMinSpeed)
                                   : fMinSpeed;
  // The target's closing speed is taken off.
  const f32 ux = ball.x - v3TargetPos.x;
  const f32 uy = ball.y - v3TargetPos.y;
  const f32 ul = std::sqrt(ux * ux + uy * uy);
  // The unit vector points from the target to the ball, so a target running towards the ball has a
  // positive share and gets a slower pass, and one running away a faster one. A target on the ball
  // has no direction, and nothing is taken off.
  if (ul > 0.0f) speed -= PLAYER_PASS_CLOSING_FACTOR * ((ux / ul) * v3TargetVel.x + (uy / ul) * v3TargetVel.y);
  if (m_pTweaks != nullptr) speed = PlayerClamp(speed, m_pTweaks->fPassGroundSpeedMin, m_pTweaks->fPassGroundSpeedMax);
  return speed;
}

f32 PassInterceptTime(const tzVector3& v3Receiver, const tzVector3& v3Lead, const tzVector3& v3Ball, f32 fSpeed) {
  // |receiver + lead t - ball|^2 = (speed t)^2 in the ground plane.
  const f32 dx = v3Receiver.x - v3Ball.x;
  const f32 dy = v3Receiver.y - v3Ball.y;
  // Squaring out gives a t² + b t + e = 0. For a runner at rest 10 away and a pass at 20, a is
  // -400, b is 0 and e is 100, so t is 0.5.
  const f32 a = v3Lead.x * v3Lead.x + v3Lead.y * v3Lead.y - fSpeed * fSpeed;
  const f32 b = 2.0f * (v3Lead.x * dx + v3Lead.y * dy);
  const f32 e = dx * dx + dy * dy;
  // The ball is already at the receiver, so they meet at once. This 0 is a valid answer, unlike
  // the -1 returned when there is no meeting.
  if (e <= 0.0f) return 0.0f;
  int count = 0;
  f32 r1 = 0.0f, r2 = 0.0f;
  SolveQuadratic(a, b, e, count, r1, r2);
  // A runner faster than the pass and heading away is never met: no root,
  // and no lead pass (the caller passes to the feet).
  f32 t = -1.0f;
  // The smaller positive root is the first meeting. Negative roots lie before the kick and are
  // passed over.
  if (count >= 1 && r1 > 0.0f) t = r1;
  if (count >= 2 && r2 > 0.0f && (t < 0.0f || r2 < t)) t = r2;
  return t;
}

// The tweaks are read without a test, so the player must have them; DoRegularPassing returns early
// when they are missing. Without a match the distances become 0 and 1, which keeps the blend free
// of a division by zero.
PassSpeedRange cPlayer::GetPassSpeedRange(bool bVolley) const {
  const GameTweaks* tweaks = g_pGame != nullptr ? g_pGame->m_pGameTweaks : nullptr;
  PassSpeedRange range;
  range.fMinSpeed = bVolley ? m_pTweaks->fPassVolleySpeedMin : m_pTweaks->fPassGroundSpeedMin;
  range.fMaxSpeed = bVolley ? m_pTweaks->fPassVolleySpeedMax : m_pTweaks->fPassGroundSpeedMax;
  range.fMinDist = tweaks != nullptr ? tweaks->fPassSpeedMinDist : 0.0f;
  range.fMaxDist = tweaks != nullptr ? tweaks->fPassSpeedMaxDist : 1.0f;
  return range;
}

// Writes the aim only on success; on false it is untouched, and DoChoosePassAim fills in a pass to
// the feet. The suggested spot gives only the direction of the run. The meeting point comes from
// the target's running speed and the pass speed, and may lie short of that spot or beyond it.
bool cPlayer::DoCalculateLeadPass(cPlayer* pTarget, const cBall* pBall, const PassSpeedRange& range, PassAim& aim) {
  tzVector3 S;
  f32 score = SuggestPassTargetPosition(S, pTarget);
#if !TZ_RELEASE
  // In the test bed the score is forced to 0, below the minimum, so the target is led along its
  // own facing and repeated trials do not hang on the scripts' suggestion.
  if (gPassingTestbedEnabled) score = 0.0f;
#endif
  const f32 vx = S.x - pTarget->m_v3Position.x;
  const f32 vy = S.y - pTarget->m_v3Position.y;
  const f32 vlen = std::sqrt(vx * vx + vy * vy);
  if (vlen < g_fPassDirectionMinDistance) return false;
  // A suggested point that scores too little is not worth the detour: the
  // target runs on along its facing instead.
  const f32 run = pTarget->m_pTweaks != nullptr ? pTarget->m_pTweaks->fRunningSpeed : 0.0f;
  tzVector3 L;
  if (score >= g_fPassDirectionMinScore) {
    L = tzVector3{vx / vlen * run, vy / vlen * run, 0.0f};
  } else {
    L = tzVector3{tzCos(pTarget->m_aActualFacingDirection) * run, tzSin(pTarget->m_aActualFacingDirection) * run,
                  0.0f};
  }
  const f32 speed = DoCalculatePassSpeed(pTarget->m_v3Position, L, range.fMinSpeed, range.fMaxSpeed, range.fMinDist,
                                         range.fMaxDist);
  const f32 t = PassInterceptTime(pTarget->m_v3Position, L, pBall->m_v3Position, speed);
  // Written as a negation so that a time that is not a number is refused as well as a negative
  // one. The line test below has the same form for the same reason.
  if (!(t >= 0.0f)) return false;
  const tzVector3 A = {pTarget->m_v3Position.x + L.x * t, pTarget->m_v3Position.y + L.y * t, 0.0f};
  // The receiver's capsule has to fit inside the lines at the meeting point.
  f32 r = 0.0f;
  if (m_pTweaks != nullptr) r = m_pTweaks->fPhysCapsuleRadius;
  if (!(std::fabs(A.x) <= FIELD_GOAL_LINE_X - r && std::fabs(A.y) <= FIELD_SIDE_LINE_Y - r)) return false;
  aim.v3Point = A;
  aim.v3Lead = L;
  aim.fSpeed = speed;
  aim.bLead = true;
  return true;
}

PassAim cPlayer::DoChoosePassAim(cPlayer* pTarget, const cBall* pBall, const PassSpeedRange& range, bool bTryLead) {
  PassAim aim;
  if (bTryLead && DoCalculateLeadPass(pTarget, pBall, range, aim)) return aim;
  aim.v3Point = pTarget->m_v3Position;
  aim.v3Point.z = 0.0f;
  aim.v3Lead = tzVector3{};
  // For a pass to the feet the target's real velocity sets the speed correction, whereas the lead
  // pass uses the run it expects of the target.
  aim.fSpeed = DoCalculatePassSpeed(pTarget->m_v3Position, pTarget->m_v3Velocity, range.fMinSpeed, range.fMaxSpeed,
                                    range.fMinDist, range.fMaxDist);
  aim.bLead = false;
  return aim;
}

tzVector3 cPlayer::DoCalculatePassLaunch(cBall* pBall, const tzVector3& v3Aim, f32 fSpeed, f32 fFlight,
                                         f32 fFlightTime, bool bVolley, const PassSpeedRange& range) {
  tzVector3 v = {};
  // The flight time is the plain ground distance over the speed, worked out before the aim moved
  // to the ball joint. The velocities below cover the moved distance in that same time, so the
  // real speed can differ a little from the one chosen.
  const f32 T = fFlightTime;
  if (T <= 0.0f) {
    // The aim is on the ball: along the passer's facing at the pass speed.
    v = tzVector3{tzCos(m_aActualFacingDirection) * fSpeed, tzSin(m_aActualFacingDirection) * fSpeed, 0.0f};
  } else if (bVolley) {
    pBall->ShootAtFast(v, v3Aim, T);
  } else {
    // The z of this vector is replaced in both cases that follow, so for a ground pass the height
    // of the aim does not count.
    v = tzVector3{(v3Aim.x - pBall->m_v3Position.x) / T, (v3Aim.y - pBall->m_v3Position.y) / T,
                  (v3Aim.z - pBall->m_v3Position.z) / T};
    // A ground pass from below the limit lifts a little, more the longer it flies.
    if (pBall->m_v3Position.z < PLAYER_GROUND_PASS_MAX_HEIGHT) {
      const f32 minDist = range.fMinDist;
      const f32 maxDist = range.fMaxDist;
      const f32 lo = minDist < maxDist ? minDist : maxDist;
      const f32 hi = minDist < maxDist ? maxDist : minDist;
      const f32 dd = PlayerClamp(fFlight, lo, hi);
      // The lift follows the same kind of blend as the pass speed. With distances 5 to 25 and
      // lifts 0.5 to 2, a flight of 15 gives 0.5 + (10 / 20) * 1.5 = 1.25, and one of 40 is
      // clamped to 2.
      v.z = maxDist != minDist ? g_fPassGroundZSpeedMin + (dd - minDist) / (maxDist - minDist) *
                                                              (g_fPassGroundZSpeedMax - g_fPassGroundZSpeedMin)
                               : g_fPassGroundZSpeedMin;
    } else {
      v.z = 0.0f;
    }
  }
  return v;
}

// Runs the whole pass in a fixed order: choose the aim with the ball still held, let go, fit the
// aim to the reception animation, launch, and then tell the receiver and hand over the pad.
void cPlayer::DoRegularPassing(cPlayer* pTarget, bool bVolley, bool bAllowLeadPass) {
  TZ_ASSERT(pTarget != nullptr && pTarget->GetClassType() == FIELDER);
  // Kept in a local because ReleaseBall clears m_pBall. A passer who does not hold the ball, as
  // with a first-time pass, plays the match ball.
  cBall* ball = m_pBall != nullptr ? m_pBall : g_pBall;
  if (pTarget == nullptr || ball == nullptr || m_pTweaks == nullptr) return;
  cFielder* target = static_cast<cFielder*>(pTarget);

  ball->m_tNoPickupTimer.SetSeconds(gfPassNoPickupTime);
  ball->mbIsVolleyPass = bVolley;

  const PassSpeedRange range = GetPassSpeedRange(bVolley);
#if TZ_RELEASE
  const bool bTryLead = bAllowLeadPass && target->ShouldILeadPass();
#else
  const bool bTryLead = bAllowLeadPass && !g_bDebugLeadPassOff && target->m_eActionState == ACTION_RUNNING;
#endif
  const PassAim aim = DoChoosePassAim(pTarget, ball, range, bTryLead);
  const bool bLead = aim.bLead;
  const tzVector3& L = aim.v3Lead;
  const f32 speed = aim.fSpeed;
  // A copy, because MoveAimToReceptionContact shifts it, while the chosen aim stays as it was.
  tzVector3 A = aim.v3Point;

  // The release comes after the aim is chosen and before the launch, so that the kick acts on a
  // ball that has left the body.
  if (m_pBall != nullptr) ReleaseBall();
  const f32 flight = tzVecGroundDistance(A, ball->m_v3Position);
  const f32 T = speed > 0.0f ? flight / speed : 0.0f;

  // The facing of the reception.
  const u16 facing = bLead ? PlayerAngleOf(L.x, L.y)
                           : PlayerAngleOf(ball->m_v3Position.x - pTarget->m_v3Position.x,
                                           ball->m_v3Position.y - pTarget->m_v3Position.y);

  // The animation is picked for the unshifted aim, since it is this animation that tells how far
  // the shift must go. The same choice is handed to the receiver below, so that the hands or feet
  // meet the ball where it was aimed.
  const LooseBallContactAnimInfo* info = target->GetReceivePassBallContactAnimInfo(ball, A, facing, bLead, bVolley);
  MoveAimToReceptionContact(target, info, facing, A);

  tzVector3 v = DoCalculatePassLaunch(ball, A, speed, flight, T, bVolley, range);
  bool bCapped = false;
#if TZ_RELEASE
  if (bVolley && v.z > PLAYER_RELEASE_VOLLEY_PASS_MAX_Z) {
    v.z = PLAYER_RELEASE_VOLLEY_PASS_MAX_Z;
    // A volley cut down to the height limit no longer reaches the aim as planned, so its receiver
    // is not told to expect it and no pass event is raised.
    bCapped = true;
  }
#endif
  ball->LaunchKick(v, SPINTYPE_NONE);
  if (ball->m_pPhysicsBall != nullptr) ball->m_pPhysicsBall->m_bUseMagnusEffect = false;
  ball->mbCanDamage = false;
  ball->mpDamageTarget = nullptr;
  ball->mbIsChipShot = false;

  // The passer lets the ball through for a moment.
  if (m_pPhysicsCharacter != nullptr) m_pPhysicsCharacter->m_CanCollideWithBall = 0;
  m_tNoPickupTimer.SetSeconds(g_fPassNoPickupTime);

#if TZ_RELEASE
  const bool bStartReception = !bCapped && target->CanReceivePass();
#else
  const bool bStartReception = !PlayerIsFallenOrFrozen(pTarget);
#endif
  if (bStartReception) {
    // Raised before the pad moves below, since the passer's pad number would read -1 afterwards.
    if (PassBallData* data = GameEvents::Raise<PassBallData>(GE_PASS)) {
      data->pPasser = this;
      data->pTarget = pTarget;
      data->mPasserControllerID = PlayerPadNumber(this);
    }
    if (bLead)
      target->InitDesireReceivePassFromRun(info, L, bVolley, A);
    else
      target->InitDesireReceivePassFromIdle(info, facing, bVolley);
  }

  // The pad goes with the pass.
  if (m_pController != nullptr && pTarget->m_pController == nullptr) {
    cAIPad* pad = m_pController;
    SetAIPad(nullptr);
    pTarget->SetAIPad(pad);
  }

#if TZ_RELEASE
  if (bStartReception) {
    cFielder* passer = PlayerAsFielder(this);
    // A first-time pass from a volley is left out of the perfect pass. If it is a volley itself,
    // it still gets the ordinary trail.
    if (passer != nullptr && passer->m_eActionState != ACTION_ONETOUCH_PASS_FROM_VOLLEY &&
        passer->DoCalcCanDoPerfectPass(target)) {
      ball->mbIsPerfectPass = true;
      ball->InitiateBallBlur(BALL_EFFECT_PERFECT_PASS, this);
    } else if (bVolley) {
      ball->InitiateBallBlur(BALL_EFFECT_REGULAR_SHOT, this);
    }
  }
#endif
  // The pass effect, for every passer but a keeper.
#if TZ_RELEASE
  const bool bPassEffect = GetClassType() != GOALIE && target->CanReceivePass();
#else
  const bool bPassEffect = GetClassType() != GOALIE;
#endif
  if (bPassEffect) EmitBallPass(this);
  (void)bCapped;
  g_v3PassIntercept = A;
}

// ---- the controller ---------------------------------------------------------------------------

void cPlayer::SetAIPad(cAIPad* pPad) {
  cAIPad* before = m_pController;
  // The pointer changes before the fielder's steps below, so the shot that is let off there starts
  // from a player who no longer has a pad. For a keeper this line is all that happens.
  m_pController = pPad;
  cFielder* fielder = PlayerAsFielder(this);
  if (fielder == nullptr) return;
  // A fielder who loses its pad while the shot meter is charging takes the shot at once, as there
  // is no longer a button whose release could end the charge.
  if (pPad == nullptr && before != nullptr) {
    ShotMeter* meter = fielder->m_pShotMeter;
    if (meter != nullptr &&
        (meter->m_eShotMeterState == SHOT_METER_ACTIVE || meter->m_eShotMeterState == SHOT_METER_STS_ACTIVE ||
         meter->m_eShotMeterState == SHOT_METER_STS_TRANSISTION)) {
      meter->ShotReleased(fielder);
      fielder->InitActionShot(false);
    }
    // A desire time of 0 marks the present desire as run out, so that the fielder chooses a new
    // one fitting its new control.
    if (fielder->m_eFielderDesireState == FIELDERDESIRE_USER_CONTROLLED) fielder->m_tDesireDuration.SetSeconds(0.0f);
  } else if (pPad != nullptr && fielder->m_eFielderDesireState < FIELDERDESIRE_USER_CONTROLLED) {
    fielder->m_tDesireDuration.SetSeconds(0.0f);
  }
}

bool cPlayer::SwapController() {
  if (!m_bCanTestController) return false;
  // The target of a pass keeps its pad while the ball is on its way, so a press cannot take the
  // user off the player about to receive.
  if (g_pBall != nullptr && g_pBall->m_pPassTarget == this) return false;
  TZ_ASSERT(GetGlobalPad());
  cGlobalPad* globalPad = GetGlobalPad();
  if (globalPad == nullptr || m_pTeam == nullptr) return false;
  const int p = globalPad->m_nPadNum;
  // Only pads with a slot in the timer array use the times. For any other number the times count
  // as 0, and the score alone decides.
  const bool bPadTimed = p >= 0 && p < PLAYER_NUM_SWAP_PADS;

  cPlayer* best = nullptr;
  f32 bestScore = 0.0f;
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
    cPlayer* n = m_pTeam->m_pPlayers[i];
    if (n == nullptr || n == this || n->m_pController != nullptr) continue;
    TZ_ASSERT(n->IsFielderType());
    const f32 score = Fuzzy::GetSwapControllerScore(n).mData.f;
    if (best == nullptr) {
      best = n;
      bestScore = score;
      continue;
    }
    const u32 nTime = bPadTimed ? n->m_tSwapControllerTimer[p].m_uPackedTime : 0;
    const u32 bTime = bPadTimed ? best->m_tSwapControllerTimer[p].m_uPackedTime : 0;
    // A candidate whose timer for this pad has run out beats one that gave the pad up lately, even
    // with a lower score: a free player at 0.2 is chosen over a recent one at 0.9. Otherwise a
    // better score wins only if its time is not longer, so repeated presses go round the team.
    if (nTime == 0 && bTime != 0) {
      best = n;
      bestScore = score;
    } else if (nTime <= bTime && score > bestScore) {
      best = n;
      bestScore = score;
    }
  }

#if TZ_RELEASE
  if (best == nullptr) {
    // The pad goes to the field player nearest the ball instead.
    f32 nearest = 0.0f;
    for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
      cPlayer* n = m_pTeam->m_pPlayers[i];
      if (n == nullptr || n == this || n->m_pController != nullptr || g_pBall == nullptr) continue;
      const f32 d = PlayerDistSq3(n->m_v3Position, g_pBall->m_v3Position);
      if (best == nullptr || d < nearest) {
        best = n;
        nearest = d;
      }
    }
  }
#endif
  if (best == nullptr) return false;

  if (m_fActualSpeed > 1.0f) {
    const GameTweaks* tweaks = g_pGame != nullptr ? g_pGame->m_pGameTweaks : nullptr;
    // The new player stores the direction it was already moving in for a short time, but only if
    // the old one was moving faster than 1.
    best->m_tSwapFacingTimer.SetSeconds(tweaks != nullptr ? tweaks->fSwapFacingTime : 0.0f);
    best->m_aSwapFacingDirection = best->m_aDesiredMovementDirection;
  }
  if (bPadTimed) {
    const GameTweaks* tweaks = g_pGame != nullptr ? g_pGame->m_pGameTweaks : nullptr;
    // The time goes on the player who gives the pad away, so that the next swaps of the same pad
    // prefer the others.
    m_tSwapControllerTimer[p].SetSeconds(tweaks != nullptr ? tweaks->fSwapControllerTime : 0.0f);
  }
  cAIPad* pad = m_pController;
  best->SetAIPad(pad);
  // Blocks the new player from handing the pad on in the same update; PreUpdate lifts this.
  best->m_bCanTestController = false;
  SetAIPad(nullptr);
  return true;
}

// ---- opponents --------------------------------------------------------------------------------

cPlayer* cPlayer::GetClosestOpponent(int count, const tzVector3* v3From) const {
  if (count <= 0 || m_pTeam == nullptr) return nullptr;
  const cTeam* other = m_pTeam->GetOtherTeam();
  if (other == nullptr) return nullptr;
  const tzVector3& from = v3From != nullptr ? *v3From : m_v3Position;
  cPlayer* best = nullptr;
  f32 bestDist = 0.0f;
  for (int i = 0; i < count && i < g_nNumPlayersPerTeam; ++i) {
    cPlayer* p = other->m_pPlayers[i];
    if (p == nullptr) continue;
    const f32 d = tzVecGroundDistance(p->m_v3Position, from);
    if (best == nullptr || d < bestDist) {
      best = p;
      bestDist = d;
    }
  }
  return best;
}

// ---- animation layers ----------------------------------------------------------------------------

void cPlayer::SetPowerupAnimState(int nAnimID) {
  cPN_SAnimController* controller = NewAnimController(nAnimID);
  TZ_ASSERT(controller);
  if (controller == nullptr || m_pPowerupLayer == nullptr) return;
  const cSHierarchy* skeleton = m_pPoseAccumulator != nullptr ? m_pPoseAccumulator->GetBaseSHierarchy() : nullptr;
  // The arm that throws decides which collarbone the layer starts from; any animation other than
  // the two left-hand throws uses the right one.
  const bool left = nAnimID == ANIM_THROW_POWERUP_LEFT || nAnimID == ANIM_THROW_POWERUP_LEFT_BACK;
  const int nPowerupStartNode = PlayerJointIndex(skeleton, left ? "bip01 l clavicle" : "bip01 r clavicle");
  TZ_ASSERT(nPowerupStartNode >= 0);
  // The old weights go first, or a right-hand throw after a left-hand one would move both arms.
  m_pPowerupLayer->ClearNodeWeights();
  if (nPowerupStartNode >= 0) m_pPowerupLayer->SetNodeWeight(nPowerupStartNode, 1.0f, PLAYER_LAYER_FALLOFF);
  // The layer's last animation is freed before its slot is filled again, so no other pointer to it
  // may be kept after a new power-up starts.
  delete m_pPowerupLayer->GetChild(1);
  m_pPowerupLayer->SetChild(1, controller);
  m_pPowerupLayer->BeginBlendIn(kPlayerPowerupBlendIn);
}

void cPlayer::ClearPowerupAnimState() {
  // The animation stays in its slot while it fades, so that there is something to blend from. The
  // next SetPowerupAnimState frees it.
  if (m_pPowerupLayer != nullptr) m_pPowerupLayer->BeginBlendOut(kPlayerPowerupBlendOut);
  if (cFielder* fielder = PlayerAsFielder(this)) fielder->m_nPowerupAnimID = -1;
}

// ---- sounds ----------------------------------------------------------------------------------------

void cPlayer::PlayAttackReactionSounds(f32 fVolume) {
  TZ_ASSERT(m_pCharacterSFX != nullptr);
  Audio::gCrowdSFX.Stop(Audio::CROWDSFX_EVENT_ANT_SMALL, cGameSFX::SFX_STOP_ALL);
  StopSFX(Audio::CHARSFX_HIT_REACT);
  Play3DSFX(Audio::CHARSFX_HIT_REACT, VECTORS, fVolume);
  // Any line being spoken is cut before the cry starts, so the two do not overlap.
  if (m_pCharacterSFX != nullptr) m_pCharacterSFX->StopPlayingAllRandomCharDialogue();
  PlayRandomCharDialogue(Audio::CHAR_DIALOGUE_HIT, VECTORS, fVolume, 0.0f);
}

// ---- the passing test bed ----------------------------------------------------------------------------

#if !TZ_RELEASE
void cPlayer::ResetPassingTestbed() {
  gPassingTestbedEnabled = true;
  gbNoAIPlay = true;
  cTeam* home = g_pTeams[0];
  if (home == nullptr) return;
  const tzVector3 zero = {};
  if (cFielder* passer = home->GetFielder(1)) {
    passer->SetPosition(tzVector3{gPasserX, gPasserY, 0.0f});
    passer->m_v3Velocity = zero;
    passer->m_aActualFacingDirection = passer->m_aDesiredFacingDirection = 0;
    if (g_pBall != nullptr) {
      // Another owner has to let go first, because PickupBall asserts that the ball has none. If
      // the passer already holds it, neither step runs.
      if (g_pBall->m_pOwner != nullptr && g_pBall->m_pOwner != passer) g_pBall->m_pOwner->ReleaseBall();
      if (g_pBall->m_pOwner == nullptr) passer->PickupBall(g_pBall);
    }
    passer->CleanUpAction();
  }
  if (cFielder* receiver = home->GetFielder(0)) {
    receiver->SetPosition(zero);
    receiver->CleanUpAction();
    // Set after CleanUpAction, so that the cleaning up works on the action that was really
    // running.
    receiver->m_eActionState = ACTION_WAIT;
    receiver->SetAnimID(0);
  }
  // Everyone else waits in a row by the side line.
  f32 x = -FIELD_GOAL_LINE_X + 2.0f;
  for (cTeam* team : g_pTeams) {
    if (team == nullptr) continue;
    for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
      cFielder* f = team->GetFielder(i);
      // The passer (1) and the receiver (0) of the home team keep their places. The row moves on
      // by 2 only for players really placed, so it has no gaps.
      if (f == nullptr || (team == home && i <= 1)) continue;
      f->SetPosition(tzVector3{x, FIELD_SIDE_LINE_Y - 2.0f, 0.0f});
      f->CleanUpAction();
      f->m_eActionState = ACTION_WAIT;
      x += 2.0f;
    }
  }
}
#endif

// ---- the nets as the scripts see them ---------------------------------------------------------

namespace {

// Gives the point of the goal mouth level with the given position. With a net at y 0 and width 4,
// a y of 1 stays 1, while a y of 5 is held at 2, the end of the mouth. The posts' radius is not
// taken off.
tzVector3 NetLocationFor(const cNet* net, const tzVector3& lateral, const tzVector3& fallback) {
  if (net == nullptr) return fallback;
  tzVector3 at = net->m_v3NetLocation;
  const f32 half = 0.5f * cNet::m_fNetWidth;
  const f32 y = lateral.y - net->m_v3NetLocation.y;
  at.y = net->m_v3NetLocation.y + (y < -half ? -half : (y > half ? half : y));
  return at;
}

}  // namespace

tzVector3 cPlayer::GetAIDefNetLocation(const tzVector3* p) const {
  // Without a net the answer is the player's own position, even when another point was passed in,
  // so the distance from the player to the net then comes out as 0.
  return NetLocationFor(m_pTeam != nullptr ? m_pTeam->m_pNet : nullptr, p != nullptr ? *p : m_v3Position, m_v3Position);
}

tzVector3 cPlayer::GetAIOffNetLocation(const tzVector3* p) const {
  // Aims at the other team's net, with the same clamping and the same fallback as the defended
  // one.
  return NetLocationFor(m_pTeam != nullptr ? m_pTeam->GetOtherNet() : nullptr, p != nullptr ? *p : m_v3Position,
                        m_v3Position);
}
