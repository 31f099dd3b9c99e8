// The boss: its attacks, states and actions, its body, sounds, effects,
// head tracking, shadow and development switches.
#include "global/src/gamerender/gorath.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/rings.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/effects/effectsgroup.h"
#include "engine/global/src/effects/emissionmanager.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/math/scalar.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/global/src/sanim/poseaccumulator.h"
#include "engine/global/src/sanim/sanim.h"
#include "engine/global/src/sanim/shierarchy.h"
#include "engine/lunabox/src/plataudio/plataudio.h"
#include "global/src/ai/aiutil.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/field.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/game.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/ai/headtracking.h"
#include "global/src/ai/matchclock.h"
#include "global/src/ai/player.h"
#include "global/src/ai/powerup.h"
#include "global/src/audio/CharacterAudio.h"
#include "global/src/audio/audioloader.h"
#include "global/src/camera/basecamera.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/db/gameinfo.h"
#include "global/src/gamerender/grindel.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/physics/netmesh.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/physics/physicsitems.h"
#include "global/src/render/drawablecharacter.h"
#include "global/src/render/rendersnapshot.h"
#include "global/src/render/replaymanager.h"
#include "global/src/world/stadium.h"

// The position in this list is the animation number used for mpAnim, mAnimID and the debug text,
// so the order must match the GORATH_ANIM constants.
const char* const g_szGorathAnimNames[NUM_GORATH_ANIMS] = {
    "gorath_idle", "gorath_drop_and_land", "gorath_exit", "gorath_walk_fwd",
    "gorath_throw", "gorath_fire_up", "gorath_roll"};
// Where ActionHide parks the boss: far out in y and below the ground.
const tzVector3 gv3GorathHomePosition = {{{0.0f, 100.0f, -10.0f}}};
// Static, so there is one tilt for the field. Weight at positive x drives it negative, and
// SetTiltParameters passes it on to the camera and the ball.
f32 Gorath::mfYAxisTilt = 0.0f;
// Turning speed and falloff that SeekToward hands to AnimMoveSeek.
f32 gfGorathSeekSpeed = 30000.0f;
f32 gfGorathSeekFalloff = 3000.0f;

#if !TZ_RELEASE
bool gbNoGorath = false;
bool gbDebugGorath = false;
// Lets Update run the boss even while gbNoAIPlay is set.
bool gbOverrideAI = false;
bool gbNoGorathCollision = false;
bool gbShowGorathState = false;
bool gbGorathProjectedShadow = true;
// -1 leaves the choice in ActionInit random; 0 and up force that attack type.
s32 gGorathAttackType = -1;
// The tweak table points at this buffer, and GorathAttackType rewrites it in place so the row
// shows the present choice.
char gGorathAttackName[40] = "Attack Type Random";
f32 gfTestRumbleX = 0.0f;
f32 gfTestRumbleY = 0.2f;
#endif

namespace {

constexpr const char* kBossFireEffect = "gorath_fire";
constexpr const char* kBossLandEffect = "gorath_land";
// Three quarters of a turn, which is the -y direction. It has to agree with the -3 y velocity set
// on a fall, because Move rebuilds the velocity from the facing.
constexpr u16 kFallFacing = 0xC000;
// Least distance from the centre line for a stomp to have leverage on the tilt. Update also uses
// it as the distance the camera must be away before a drop begins.
constexpr f32 kStompMinX = 8.0f;
constexpr f32 kFieldMargin = 3.0f;
constexpr f32 kLevelUp = 0.001f;
// The sound group of the boss's character sounds.
constexpr s32 kGorathSoundGroup = 8;
// The head tracker's limits and rate.
constexpr u16 kHeadAngleLimit = 0x8000;
constexpr s32 kHeadSpinLimit = 0x3555;
constexpr f32 kHeadRate = 100.0f;
// Development: the fire restarts every 3 s under the debug control.
constexpr f32 kDebugFireInterval = 3.0f;

// The development switches, constant in the release program.
#if TZ_RELEASE
constexpr bool gbNoGorath = false;
// Sharing the names of the development variables lets Update and CollisionCallback test them
// without an #if.
constexpr bool gbDebugGorath = false;
constexpr bool gbOverrideAI = false;
constexpr bool gbNoGorathCollision = false;
#endif

const GameTweaks* Tweaks() { return g_pGame != nullptr ? g_pGame->m_pGameTweaks : nullptr; }
// Reads one tweak through a member pointer. With no game the fallback is returned, so limits such
// as fGorathMaxTilt read as 0 and the tilt is clamped flat.
f32 Tweak(f32 GameTweaks::*field, f32 fallback = 0.0f) {
  const GameTweaks* t = Tweaks();
  return t != nullptr ? t->*field : fallback;
}

// A packed time of zero stands for both a timer that has run out and one that was cleared, as
// ActionStomp does.
bool Running(const Timer& t) { return t.m_uPackedTime != 0; }

tzVector3 BossV3(f32 x, f32 y, f32 z) { return tzVector3{{{x, y, z}}}; }

// Returns a reference, so the fallback origin is static and outlives the call.
const tzVector3& TopCameraTarget() {
  static const tzVector3 kOrigin = {{{0.0f, 0.0f, 0.0f}}};
  const cBaseCamera* top =
      cCameraManager::m_cameraStack != nullptr ? tzDLRingGetStart(cCameraManager::m_cameraStack) : nullptr;
  return top != nullptr ? top->GetTargetPosition() : kOrigin;
}

// The stack size itself is the index of the current up vector, with no minus one.
const tzVector3& CurrentUp() { return cCameraManager::m_UpVectorStack[cCameraManager::m_UpVectorStackSize]; }

void JoltNets(f32 amount) {
  if (NetMesh::spPositiveXNetMesh != nullptr) NetMesh::spPositiveXNetMesh->JoltNet(amount);
  if (NetMesh::spNegativeXNetMesh != nullptr) NetMesh::spNegativeXNetMesh->JoltNet(amount);
}

f32 ClampTilt(f32 t) {
  const f32 max = Tweak(&GameTweaks::fGorathMaxTilt);
  return t > max ? max : (t < -max ? -max : t);
}

// Angle in the ground plane; the height difference is ignored.
u16 FacingToward(const tzVector3& from, const tzVector3& to) {
  return GorathAngleFromRadians(std::atan2(to.y - from.y, to.x - from.x));
}

bool SuperShotOn() {
  const cFielder* holder = g_pBall != nullptr ? g_pBall->GetOwnerFielder() : nullptr;
  return holder != nullptr && holder->m_eActionState == ACTION_SHOOT_TO_SCORE;
}

// With no game info the attacks count as enabled, whereas the mode checks below count as off.
bool BossAttacksEnabled() {
  const GameInfoManager* info = GameInfoManager::s_pInstance;
  return info == nullptr || info->GetGameplayOptions().GorathAttackEnabled != 0;
}

bool TiltCheatOn() {
  const GameInfoManager* info = GameInfoManager::s_pInstance;
  return info != nullptr && info->GetCheatOptions().mCheatTBD1Enabled != 0;
}

bool BossBarredByMode() {
  const GameInfoManager* info = GameInfoManager::s_pInstance;
  return info != nullptr && (info->GetCheatOptions().mCheatTBD1Enabled != 0 || info->mIsInScorza101Mode);
}

// The snapshot being drawn. Effects and head tracking follow it, not the live simulation, so they
// agree with the picture. Null when there is no replay manager.
const RenderSnapshot* DrawnFrame() {
  const ReplayManager* replay = ReplayManager::Instance();
  return replay != nullptr ? replay->mRender : nullptr;
}

// Just a held animation can end: it must rest at exactly 1.0. A cyclic one, such as the walk, does
// not count as ended.
bool Ended(const cPN_SAnimController* c) { return c != nullptr && c->m_ePlayMode == PM_HOLD && c->m_fTime == 1.0f; }
bool Passes(const cPN_SAnimController* c, f32 t) { return c != nullptr && c->TestTrigger(t); }

}  // namespace

// Keeps a point inside the pitch by a margin of 3. Level with the penalty box in y, the x limit is
// the box line instead of the goal line: with a box line at 14, (20, 0) becomes (11, 0). Height
// passes through unchanged.
tzVector3 GorathClampToField(const tzVector3& p) {
  tzVector3 out = p;
  const f32 limitX = std::fabs(p.y) < cField::GetPenaltyBoxY() ? cField::GetPenaltyBoxX(1u) - kFieldMargin
                                                                : cField::GetGoalLineX(1u) - kFieldMargin;
  const f32 ax = std::fabs(limitX);
  if (std::fabs(out.x) > ax) out.x = out.x < 0.0f ? -ax : ax;
  const f32 ay = std::fabs(cField::GetSidelineY(1u) - kFieldMargin);
  if (std::fabs(out.y) > ay) out.y = out.y < 0.0f ? -ay : ay;
  return out;
}

// A full turn is 65536 units, so the factor is 65536 divided by two pi. Minus a quarter turn gives
// -16384, which wraps to 0xC000.
u16 GorathAngleFromRadians(f32 radians) {
  // Through a signed integer: a negative angle wraps instead of being undefined.
  return static_cast<u16>(static_cast<s32>(radians * 10430.4f));
}

// ---- construction ----------------------------------------------------------------------------

Gorath::Gorath() {
  mLastHeadMatrix.SetIdentity();
  mbIsVisible = false;
  ActionHide();
}

Gorath::Gorath(cSHierarchy& hierarchy, int modelID, PhysicsNPC& sphere, cInventory<cSAnim>* animations)
    : SkinAnimatedMovableNPC(hierarchy, static_cast<u32>(modelID), sphere) {
  // With no inventory the animation slots are null; SetupBaseSFX skips such slots.
  for (int a = 0; a < NUM_GORATH_ANIMS; ++a)
    mpAnim[a] = animations != nullptr ? FindSAnim(animations, tzStringHash(g_szGorathAnimNames[a])) : nullptr;
  // The way back from the physics body to the boss, which CollisionCallback follows.
  sphere.mpAINPC = this;
  mpHeadTrack = new cHeadTrack();
  mnHeadJointIndex = hierarchy.GetNodeIndexByID(tzStringLowerHash("bip01 head"));
  mLastHeadMatrix.SetIdentity();
  // The feather node becomes the root of the pose tree. Child 0 holds the whole-body animation and
  // child 1 the throwing arm. It must be in place before ActionHide, because PlayAnim puts its
  // controller into it.
  mpFeatherBlender = new cPN_Feather(&hierarchy, nullptr, 0);
  mpFeatherBlender->SetChild(0, mpPoseTree);
  mpPoseTree = mpFeatherBlender;
  mbIsVisible = false;
  ActionHide();
#if !TZ_RELEASE
  Config& config = Config::Global();
  gbNoGorath = config.Get<bool>("no_gorath", false);
  gbOverrideAI = config.Get<bool>("do_gorath", false);
  if (gbOverrideAI) gbShowGorathState = true;
#endif
  m_pCharacterSFX = new Audio::cCharacterSFX();
  // Comes last, as it needs both the sound object and the animations looked up above.
  SetupBaseSFX();
}

Gorath::~Gorath() {
  // The camera's up vector and the ball's tilt force live outside the boss and would keep the
  // slant after it is gone.
  SetTiltParameters(0.0f);
  delete mpHeadTrack;
  mpHeadTrack = nullptr;
  delete m_pCharacterSFX;
  m_pCharacterSFX = nullptr;
}

void Gorath::SetupBaseSFX() {
  if (m_pCharacterSFX == nullptr) return;
  // Disabled audio skips the sound table, but the animation cues below are registered all the
  // same.
  if (!AudioLoader::gbDisableAudio) {
    m_pCharacterSFX->Init();
    m_pCharacterSFX->mGroup = kGorathSoundGroup;
    m_pCharacterSFX->mpPhysObj = mpPhysObj;
    // The boss's own sound table, then the stadium's.
    AudioLoader::SetupGorathStadiumSoundTable(this);
  }
  struct Cue {
    int anim;
    f32 frame;
    u32 event;
  };
  static const Cue kCues[] = {
      {GORATH_ANIM_LAND, 8.2f, GE_GORATH_SOUND_CUE_72},   {GORATH_ANIM_LAND, 18.3f, GE_GORATH_SOUND_CUE_77},
      {GORATH_ANIM_LAND, 18.3f, GE_GORATH_SOUND_CUE_77},  {GORATH_ANIM_LAND, 25.0f, GE_GORATH_SOUND_CUE_78},
      {GORATH_ANIM_WALK, 3.0f, GE_GORATH_SOUND_CUE_77},   {GORATH_ANIM_WALK, 25.5f, GE_GORATH_SOUND_CUE_77},
      {GORATH_ANIM_JUMP, 8.0f, GE_GORATH_SOUND_CUE_73},   {GORATH_ANIM_JUMP, 16.0f, GE_GORATH_SOUND_CUE_74},
      {GORATH_ANIM_ROAR, 13.0f, GE_GORATH_SOUND_CUE_78},  {GORATH_ANIM_ROLL, 3.0f, GE_GORATH_SOUND_CUE_73},
      {GORATH_ANIM_ROLL, 13.0f, GE_GORATH_SOUND_CUE_75},  {GORATH_ANIM_ROLL, 22.7f, GE_GORATH_SOUND_CUE_77},
      {GORATH_ANIM_ROLL, 22.7f, GE_GORATH_SOUND_CUE_77},  {GORATH_ANIM_ROLL, 32.0f, GE_GORATH_SOUND_CUE_77},
      {GORATH_ANIM_ROLL, 32.8f, GE_GORATH_SOUND_CUE_77},  {GORATH_ANIM_THROW, 15.7f, GE_GORATH_SOUND_CUE_77},
      {GORATH_ANIM_THROW, 20.0f, GE_GORATH_SOUND_CUE_80}, {GORATH_ANIM_THROW, 39.0f, GE_GORATH_SOUND_CUE_77},
  };
  // Cue times are written in key frames and turned into a fraction of the animation: frame 8.2 of
  // 41 keys fires at 0.2. An animation that is missing or has no keys is passed over, which also
  // avoids dividing by zero.
  for (const Cue& cue : kCues) {
    cSAnim* anim = mpAnim[cue.anim];
    if (anim == nullptr || anim->GetNumKeys() == 0) continue;
    anim->CreateCallback(cue.frame / static_cast<f32>(anim->GetNumKeys()), cue.event, &Gorath::AnimSoundCallback);
  }
}

// ---- animation -------------------------------------------------------------------------------

void Gorath::PlayAnim(int anim, ePlayMode mode, float blend) {
  // The number is recorded even when there is no blender to play it, since the state code and the
  // debug text read it.
  mAnimID = anim;
  if (mpFeatherBlender == nullptr) {
    mpAnimController = nullptr;
    return;
  }
  cPN_SAnimController* controller = new cPN_SAnimController(mpAnim[anim], nullptr, mode, nullptr, 0, false);
  cPoseNode* old = mpFeatherBlender->GetChild(0);
  // When blending, the old node becomes an input of the new blender and must stay alive. Otherwise
  // nothing refers to it after the swap, so it is deleted here.
  if (old != nullptr && blend > 0.0f) {
    mpFeatherBlender->SetChild(0, new cPN_Blender(old, controller, blend));
  } else {
    delete old;
    mpFeatherBlender->SetChild(0, controller);
  }
  // Points at the new controller itself, not at a blender around it, so AnimEnded and AnimPasses
  // follow the incoming animation.
  mpAnimController = controller;
}

bool Gorath::AnimEnded() const { return Ended(mpAnimController); }
bool Gorath::AnimPasses(float t) const { return Passes(mpAnimController, t); }

void Gorath::ReleaseThrowLayer() {
  // Removes the arm layer at once. The slot is cleared together with the delete so the pose tree
  // keeps no dangling child.
  if (mpFeatherBlender != nullptr && mpFeatherBlender->GetChild(1) != nullptr) {
    delete mpFeatherBlender->GetChild(1);
    mpFeatherBlender->SetChild(1, nullptr);
  }
  mpFeatherController = nullptr;
}

void Gorath::BlendOutThrowLayer(float duration) {
  // The arm layer stays in the tree while it fades, but its controller is forgotten at once, so
  // the throw tests in Update no longer react to it.
  if (mpFeatherBlender != nullptr && mpFeatherBlender->GetChild(1) != nullptr)
    mpFeatherBlender->BeginBlendOut(duration);
  mpFeatherController = nullptr;
}

// ---- the tilt, the fire, the target ----------------------------------------------------------

void Gorath::SetTiltParameters(float tilt) {
  mfYAxisTilt = tilt;
  cCameraManager::SetUpVectorTilt(0.0f, tilt);
  // The camera has been tilted by now; without a physics ball there is nothing more to push.
  if (g_pBall == nullptr || g_pBall->m_pPhysicsBall == nullptr) return;
  PhysicsAIBall& ball = *g_pBall->m_pPhysicsBall;
  // Tilts within 0.01 count as level and switch the force off. Beyond that the push is opposite in
  // sign to the tilt: 0.1 with a multiplier of 20 gives -2 along x.
  if (std::fabs(tilt) > 0.01f) {
    ball.m_v3TiltForce = BossV3(-tilt * Tweak(&GameTweaks::fGorathBallForceMult), 0.0f, 0.0f);
    ball.m_bUseTiltForce = true;
  } else {
    ball.m_bUseTiltForce = false;
  }
}

void Gorath::StopFire() {
  // The boss's address, cut to 32 bits, is the tag RestartFire put on the emitter. The landing
  // dust has the same tag but another group, so it is left burning.
  if (EffectsGroup* group = fxGetGroup(kBossFireEffect))
    EmissionManager::Kill(static_cast<u32>(reinterpret_cast<std::uintptr_t>(this)), group);
  // Raised even if the fire group was not found, and so on each RestartFire too.
  GameEvents::Raise(GE_GORATH_ACTION);
}

void Gorath::RestartFire() {
  // The old fire goes first, so repeated calls do not stack emitters.
  StopFire();
  EffectsGroup* group = fxGetGroup(kBossFireEffect);
  if (group == nullptr) return;
  EmissionController* fire = EmissionManager::Create(group, 0);
  fire->m_uUserData = static_cast<u32>(reinterpret_cast<std::uintptr_t>(this));
  fire->SetPosition(mv3Position);
  fire->SetPoseAccumulator(mpPoseAccumulator);
  fire->SetUpdateCallback(&Gorath::UpdateFireEmitter);
}

void Gorath::FindTarget() {
  // The ball carrier is preferred unless invincible; otherwise the power-up targeting picks.
  // Update copes with a null target by heading for mv3TargetPos.
  cFielder* carrier = g_pBall != nullptr ? g_pBall->GetOwnerFielder() : nullptr;
  mpTarget = carrier != nullptr && !carrier->IsInvincible() ? carrier : FindPowerupTarget(nullptr, this);
}

f32 Gorath::TiltForce() const {
  // A random force between the two tweaks: limits of 0.01 and 0.03 give 0.01 plus up to 0.02.
  const f32 lo = Tweak(&GameTweaks::fGorathMinTiltForce), hi = Tweak(&GameTweaks::fGorathMaxTiltForce);
  return lo + tzRandomf(hi - lo, &tzDefaultSeed);
}

// ---- the actions -----------------------------------------------------------------------------

void Gorath::ActionInit() {
  if (gbNoGorath || BossBarredByMode()) return;
  // If the type is still stomp, this is a return visit in a running series. Otherwise a new attack
  // is chosen below. ActionHide keeps the type while visits remain.
  if (mAttackType == GORATH_ATTACK_STOMP) {
    ++mStompStage;
    const tzVector3& up = CurrentUp();
    // The third visit exists to level the field. If the camera's up vector is already upright
    // there is nothing to undo, and the series ends here.
    if (std::fabs(up.x) < kLevelUp && std::fabs(up.y) < kLevelUp && mStompStage == 2) {
      mAttackType = GORATH_ATTACK_ROLL;
      ActionHide();
      return;
    }
  } else {
    GameEvents::Raise(GE_GORATH_APPEARS);
    // Marks an announced appearance; ActionHide clears it when it raises the matching event.
    mbAlive = true;
    mbFirstTime = true;
    mAttackType = static_cast<eGorathAttackType>(tzRandom(NUM_GORATH_ATTACKS, &tzDefaultSeed));
#if !TZ_RELEASE
    if (gGorathAttackType >= 0) mAttackType = static_cast<eGorathAttackType>(gGorathAttackType);
#endif
    mbDoTilt = true;
    switch (mAttackType) {
      case GORATH_ATTACK_ROLL:
        ActionFall();
        // Cleared after ActionFall, so a rolling boss does not tilt the field when it lands or
        // walks. The jump and crazy attacks leave it set.
        mbDoTilt = false;
        return;
      case GORATH_ATTACK_JUMP:
      case GORATH_ATTACK_CRAZY: ActionFall(); return;
      default: mStompStage = 0; break;
    }
  }
  // A stomp visit.
  if (mStompStage == 0)
    mv3TargetPos = TopCameraTarget();
  else
    mv3TargetPos = BossV3(mfYAxisTilt > 0.0f ? kStompMinX : -kStompMinX, 0.0f, 0.0f);
  // Return visits aim for the side that pushes the tilt back. Suppose the first lands at x 10 and
  // drives the tilt to its negative limit: the second targets -8 and can carry it over to the
  // positive limit, and the third targets +8 and stops at level. The first two targets are also
  // held on the pitch and at least 8 from the centre line.
  if (mStompStage != 2) {
    mv3TargetPos = GorathClampToField(mv3TargetPos);
    if (mv3TargetPos.x >= 0.0f && mv3TargetPos.x < kStompMinX) mv3TargetPos.x = kStompMinX;
    else if (mv3TargetPos.x < 0.0f && mv3TargetPos.x > -kStompMinX) mv3TargetPos.x = -kStompMinX;
  }
  ActionStomp();
}

void Gorath::ActionFall() {
  const f32 lo = Tweak(&GameTweaks::fGorathMinAttackTime), hi = Tweak(&GameTweaks::fGorathMaxAttackTime);
  // How long this appearance may last. Update reads the timer when choosing the next action. If
  // the maximum is not above the minimum, the minimum is used.
  mtActiveTimer.SetSeconds(hi > lo ? lo + tzRandomf(hi - lo, &tzDefaultSeed) : lo);
  PlayAnim(GORATH_ANIM_LAND, PM_HOLD, 0.0f);
  meGorathState = GORATH_STATE_FALL;
  mfDesiredSpeed = 0.0f;
  mv3TargetPos = TopCameraTarget();
  tzVector3 spot = GorathClampToField(mv3TargetPos);
  // Starts 3 units off in y and slides back toward the target: position offset, facing and
  // velocity all describe the same -y drift, which Move then slows because the desired speed is 0.
  spot.y += 3.0f;
  spot.z = 0.0f;
  SetPosition(spot);
  maFacingDirection = maDesiredFacingDirection = kFallFacing;
  mv3Velocity = BossV3(0.0f, -3.0f, 0.0f);
  GameEvents::Raise(GE_GORATH_FALL);
}

void Gorath::ActionStomp() {
  PlayAnim(GORATH_ANIM_LAND, PM_HOLD, 0.0f);
  meGorathState = GORATH_STATE_FALL;
  mfDesiredSpeed = 0.0f;
  // Same entry as ActionFall, but the target was chosen by ActionInit and is not overwritten with
  // the camera's.
  tzVector3 spot = GorathClampToField(mv3TargetPos);
  spot.y += 3.0f;
  spot.z = 0.0f;
  SetPosition(spot);
  maFacingDirection = maDesiredFacingDirection = kFallFacing;
  mv3Velocity = BossV3(0.0f, -3.0f, 0.0f);
  // A stomp has no time limit. With the timer cleared, the end of the landing is decided by the
  // tilt: below the limit the boss walks, at the limit it leaves.
  mtActiveTimer.m_uPackedTime = 0;
}

void Gorath::ActionDescend(float blend) {
  // The second half of a jump. It shares the fall state for its landing effects, but position,
  // velocity and timer are kept, and being visible already it does not wait for the camera.
  PlayAnim(GORATH_ANIM_LAND, PM_HOLD, blend);
  meGorathState = GORATH_STATE_FALL;
}

void Gorath::ActionIdle() {
  meGorathState = GORATH_STATE_IDLE;
  // A walk already playing is left to run, so its footsteps do not start over.
  if (mAnimID != GORATH_ANIM_WALK) PlayAnim(GORATH_ANIM_WALK, PM_CYCLIC, 0.15f);
  SetPosition(BossV3(mv3Position.x, mv3Position.y, 0.0f));
  mv3Velocity = BossV3(0.0f, 0.0f, 0.0f);
  // Time to walk before the next attack. A stomp ignores it and watches the tilt instead.
  mtStateTimer.SetSeconds(Tweak(&GameTweaks::fGorathIntervalDelay));
  RestartFire();
}

void Gorath::ActionJump() {
  meGorathState = GORATH_STATE_JUMP;
  PlayAnim(GORATH_ANIM_JUMP, PM_HOLD, 0.2f);
  tzVector3 target = g_pBall != nullptr ? g_pBall->m_v3Position : BossV3(0.0f, 0.0f, 0.0f);
  // Scatters the landing point by up to 1.5 either side of the ball.
  target.x += tzRandomf(3.0f, &tzDefaultSeed) - 1.5f;
  const f32 max = Tweak(&GameTweaks::fGorathMaxTilt);
  // Landing at positive x lowers the tilt. If that side is already at its limit, the target is
  // mirrored so the landing pushes back the other way.
  if ((target.x > 0.0f && mfYAxisTilt <= -max) || (target.x < 0.0f && mfYAxisTilt >= max)) target.x = -target.x;
  const f32 toCentre = 1.0f + tzRandomf(3.0f, &tzDefaultSeed);
  // Pulls the landing 1 to 4 units toward the middle in y: a ball at y 10 gives 6 to 9.
  target.y += target.y < 0.0f ? toCentre : -toCentre;
  target = GorathClampToField(target);
  const tzVector3 d = BossV3(target.x - mv3Position.x, target.y - mv3Position.y, target.z - mv3Position.z);
  // Speed follows distance. For a jump of 10 units the boss starts at 5 and Move works up toward
  // 22. Move takes the direction from the facing, so just the length of this velocity matters.
  mfDesiredSpeed = 2.2f * std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  mv3Velocity = BossV3(0.5f * d.x, 0.5f * d.y, 0.5f * d.z);
  maDesiredFacingDirection = GorathAngleFromRadians(std::atan2(d.y, d.x));
}

void Gorath::ActionThrow() {
  // The throw plays on the arm while the walk carries on underneath, so footsteps and tilt
  // continue during it.
  if (mAnimID != GORATH_ANIM_WALK) PlayAnim(GORATH_ANIM_WALK, PM_CYCLIC, 0.15f);
  meGorathState = GORATH_STATE_THROW;
  // A previous throw may still hold slot 1; it has to be deleted before the new controller goes
  // in.
  ReleaseThrowLayer();
  if (mpFeatherBlender != nullptr) {
    mpFeatherController = new cPN_SAnimController(mpAnim[GORATH_ANIM_THROW], nullptr, PM_HOLD, nullptr, 0, false);
    // Weights are cleared, then set for the arm node, so the layer leaves the rest of the body to
    // the walk. A skeleton with too few nodes gets no weight.
    mpFeatherBlender->ClearNodeWeights();
    const cSHierarchy* skeleton = mpFeatherBlender->m_pBaseHierarchy;
    if (skeleton != nullptr && skeleton->GetNumNodes() > GORATH_THROW_ARM_NODE)
      mpFeatherBlender->SetNodeWeight(GORATH_THROW_ARM_NODE, 1.0f, 0.2f);
    mpFeatherBlender->SetChild(1, mpFeatherController);
    mpFeatherBlender->BeginBlendIn(0.2f);
  }
  FindTarget();
}

void Gorath::ActionRoll() {
  // The fire is out while rolling; ActionRoar or ActionIdle lights it again.
  StopFire();
  meGorathState = GORATH_STATE_ROLL;
  PlayAnim(GORATH_ANIM_ROLL, PM_HOLD, 0.2f);
  FindTarget();
}

void Gorath::ActionRoar() {
  meGorathState = GORATH_STATE_ROAR;
  PlayAnim(GORATH_ANIM_ROAR, PM_HOLD, 0.2f);
  RestartFire();
}

void Gorath::ActionLeave() {
  meGorathState = GORATH_STATE_LEAVE;
  PlayAnim(GORATH_ANIM_JUMP, PM_HOLD, 0.2f);
  // Leaves away from the camera: if the camera looks to the right of the boss, it leaps left, and
  // the other way round.
  if (TopCameraTarget().x > mv3Position.x) {
    mv3Velocity = BossV3(-25.0f, 0.0f, 25.0f);
    maDesiredFacingDirection = 0x8000;
  } else {
    mv3Velocity = BossV3(25.0f, 0.0f, 25.0f);
    maDesiredFacingDirection = 0;
  }
  // Update hides the boss when these 2 seconds have passed, wherever it has got to.
  mtStateTimer.SetSeconds(2.0f);
  BlendOutThrowLayer(0.1f);
}

void Gorath::ActionHide() {
  StopFire();
  mbIsVisible = false;
  meGorathState = GORATH_STATE_HIDDEN;
  mfDesiredSpeed = 0.0f;
  PlayAnim(GORATH_ANIM_IDLE, PM_CYCLIC, 0.2f);
  ReleaseThrowLayer();
  SetPosition(gv3GorathHomePosition);
  mv3Velocity = BossV3(0.0f, 0.0f, 0.0f);
  maFacingDirection = 0;
  // Collisions stay off while parked; the landing or the first update of a roll turns them on.
  if (mpPhysObj != nullptr) mpPhysObj->DisableCollisions();
  // An appearance is over unless this was the first or second stomp visit. Being over levels the
  // field, sets the type away from stomp so ActionInit picks afresh, and reports the departure
  // once. Between stomp visits the tilt is kept and the timer is set for the return.
  if (mAttackType != GORATH_ATTACK_STOMP || mStompStage == 2) {
    SetTiltParameters(0.0f);
    mAttackType = GORATH_ATTACK_ROLL;
    if (Tweaks() != nullptr && Tweaks()->fGorathEndTime < 0.0f) g_pGame->ResetGorath();
    if (mbAlive) {
      mbAlive = false;
      GameEvents::Raise(GE_GORATH_HIDES);
    }
  } else if (g_pGame != nullptr) {
    g_pGame->ResetGorathTimer(Tweak(&GameTweaks::fGorathTiltTime));
  }
}

bool Gorath::CheckForAbort() {
  const bool inPlay =
      g_pGame != nullptr && (g_pGame->m_eGameState == GS_GAMEPLAY || g_pGame->m_eGameState == GS_OVERTIME);
  // Outside normal play or overtime, or with too little match time left, the boss is sent off. On
  // true the state has already changed, so the caller must not go on with the old one.
  if (inPlay && Tweak(&GameTweaks::fGameDuration) - GameClockTime() >= GORATH_ABORT_TIME_LEFT) return false;
  ActionLeave();
  return true;
}

// ---- movement --------------------------------------------------------------------------------

void Gorath::Move(float dt) {
  const f32 speed =
      std::sqrt(mv3Velocity.x * mv3Velocity.x + mv3Velocity.y * mv3Velocity.y + mv3Velocity.z * mv3Velocity.z);
  // The speed is eased toward the desired one, then pointed along the facing. Turning therefore
  // bends the path, and the vertical speed is not applied to the position.
  const f32 next = SeekSpeed(speed, mfDesiredSpeed, 25.0f, 75.0f, dt);
  maFacingDirection = SeekDirection(maFacingDirection, maDesiredFacingDirection, 40000.0f, 8000.0f, dt);
  f32 s, c;
  tzSinCos(&s, &c, maFacingDirection);
  mv3Velocity.x = next * c;
  mv3Velocity.y = next * s;
  SetPosition(BossV3(mv3Position.x + mv3Velocity.x * dt, mv3Position.y + mv3Velocity.y * dt, mv3Position.z));
}

void Gorath::SeekToward(const tzVector3& p, float dt) {
  // Aims at a point held inside the pitch, so chasing a ball near the wall does not lead the boss
  // off the field. The animation supplies the movement.
  maDesiredFacingDirection = FacingToward(mv3Position, GorathClampToField(p));
  AnimMoveSeek(dt, gfGorathSeekSpeed, gfGorathSeekFalloff, false);
}

void Gorath::CheckFootSteps() {
  if (mAnimID != GORATH_ANIM_WALK) return;
  // Feet land at 8% and 58% of the walk cycle. Both are counted, as a long update can pass the
  // two.
  const int steps = (AnimPasses(0.08f) ? 1 : 0) + (AnimPasses(0.58f) ? 1 : 0);
  for (int i = 0; i < steps; ++i) {
    if (mbDoTilt) {
      const f32 force = TiltForce();
      const f32 old = mfYAxisTilt;
      const f32 push = mAttackType == GORATH_ATTACK_STOMP ? force : 0.5f * force;
      // Weight times distance from the centre: a push of 0.005 at x 10 takes a level field to
      // -0.05. Stomping steps push with full force, others with half.
      f32 tilt = ClampTilt(old - push * mv3Position.x);
      // On the third stomp visit, a step that would carry the tilt past zero stops at level.
      // Clearing mbDoTilt then tells the idle state to leave.
      if (mAttackType == GORATH_ATTACK_STOMP && mStompStage == 2 && ((tilt > 0.0f && old < 0.0f) || (tilt < 0.0f && old > 0.0f))) {
        tilt = 0.0f;
        mbDoTilt = false;
      }
      SetTiltParameters(tilt);
    }
    // The nets and the camera shake on each step, even when the tilt is switched off.
    JoltNets(0.02f);
    cCameraManager::FireCameraRumbleFilter(0.0f, 0.05f);
  }
}

// ---- the update ------------------------------------------------------------------------------

void Gorath::UpdateTail(float dt) {
  SkinAnimatedMovableNPC::Update(dt);
  if (mpHeadTrack == nullptr) return;
  mpHeadTrack->m_bTrackOOI = 1;
  if (const RenderSnapshot* frame = DrawnFrame()) mpHeadTrack->m_v3OOI = frame->mBall.mPosition;
  // The head turns by the task manager's frame time, not by the dt passed in. The head matrix is
  // the one stored when the boss was last drawn.
  const f32 frameTime = tzTaskManager::m_pInstance != nullptr ? tzTaskManager::m_pInstance->m_fCurrentTimeDelta : 0.0f;
  mpHeadTrack->Update(mLastHeadMatrix, frameTime, kHeadAngleLimit, kHeadSpinLimit, kHeadRate);
}

void Gorath::Update(float dt) {
  if (g_bTweaking) return;
  if (gbNoGorath) {
    if (mbIsVisible) ActionHide();
    return;
  }
  if (gbNoAIPlay && !gbOverrideAI) return;
  // During a super shot a walking, throwing or roaring boss leaves, and one not yet visible is
  // called off. A visible fall, jump or roll is left to finish.
  if (SuperShotOn()) {
    if (meGorathState == GORATH_STATE_IDLE || meGorathState == GORATH_STATE_THROW || meGorathState == GORATH_STATE_ROAR)
      ActionLeave();
    else if (!mbIsVisible)
      ActionHide();
  }
  if (!BossAttacksEnabled()) {
    if (mbIsVisible) ActionHide();
    return;
  }
  if (g_pGame != nullptr && g_pGame->mIsPure) return;
  if (Running(mtActiveTimer)) mtActiveTimer.Countdown(dt, 0.0f);

  const f32 maxTilt = Tweak(&GameTweaks::fGorathMaxTilt);
  // Sampled after the countdown, so the landing below sees a timer that ran out in this same
  // update as finished.
  const bool timeLeft = Running(mtActiveTimer);
  switch (meGorathState) {
    case GORATH_STATE_HIDDEN:
      // The tilting-field cheat owns the tilt while it is on (the match
      // applies it every update before the boss's): it is not levelled here.
      if (mAttackType != GORATH_ATTACK_STOMP && !TiltCheatOn()) SetTiltParameters(0.0f);
      break;

    case GORATH_STATE_FALL: {
      // The drop is held until the camera looks more than 8 units away in x from the landing spot.
      // Meanwhile a stomp eases the leftover tilt toward level at 0.5 per second, without stepping
      // past zero. This return skips UpdateTail.
      if (!mbIsVisible) {
        if (std::fabs(TopCameraTarget().x - mv3TargetPos.x) > kStompMinX) {
          if (mAttackType == GORATH_ATTACK_STOMP && mfYAxisTilt != 0.0f) {
            const f32 step = 0.5f * dt;
            SetTiltParameters(std::fabs(mfYAxisTilt) <= step ? 0.0f
                                                             : mfYAxisTilt + (mfYAxisTilt > 0.0f ? -step : step));
          }
          return;
        }
        mbIsVisible = true;
      }
      Move(dt);
      // Kept in a variable because it is needed twice: both contacts raise dust and push the tilt,
      // but the first alone shakes the camera and the nets.
      const bool at14 = AnimPasses(0.14f);
      if (at14 || AnimPasses(0.3f)) {
        if (EffectsGroup* group = fxGetGroup(kBossLandEffect)) {
          EmissionController* dust = EmissionManager::Create(group, 0);
          dust->m_uUserData = static_cast<u32>(reinterpret_cast<std::uintptr_t>(this));
          dust->SetPosition(mv3Position);
          dust->SetPoseAccumulator(mpPoseAccumulator);
          dust->SetUpdateCallback(&Gorath::UpdateFireEmitter);
        }
        if (at14) {
          cCameraManager::FireCameraRumbleFilter(0.0f, 0.2f);
          JoltNets(0.04f);
        }
        if (mpPhysObj != nullptr) mpPhysObj->EnableCollisions();
        if (mbDoTilt) SetTiltParameters(ClampTilt(mfYAxisTilt - TiltForce() * mv3Position.x));
        mfDesiredSpeed = 0.0f;
      }
      if (AnimPasses(0.4f)) RestartFire();
      if (AnimEnded()) {
        // A timed attack rolls or walks on. A stomp has no running timer, so it falls to the tilt
        // test, as does an attack whose time ran out in the air.
        if (timeLeft) {
          if (mAttackType == GORATH_ATTACK_ROLL) ActionRoll();
          else ActionIdle();
        } else if (std::fabs(mfYAxisTilt) < maxTilt) {
          ActionIdle();
        } else {
          ActionLeave();
        }
      }
      break;
    }

    case GORATH_STATE_IDLE: {
      // Either call can take over the update: an abort has already switched to leaving, and the
      // debug control steers the boss itself.
      if (CheckForAbort() || UpdateDebug(dt)) break;
      SeekToward(g_pBall != nullptr ? g_pBall->m_v3Position : mv3TargetPos, dt);
      CheckFootSteps();
      if (mAttackType == GORATH_ATTACK_STOMP) {
        // A stomp walks until its steps reach the tilt limit, or until the last visit has levelled
        // the field.
        if (!(mbDoTilt && std::fabs(mfYAxisTilt) < maxTilt)) {
          StopFire();
          ActionLeave();
        }
      } else if (mtStateTimer.Countdown(dt, 0.0f)) {
        StopFire();
        if (!Running(mtActiveTimer)) ActionLeave();
        else if (mAttackType == GORATH_ATTACK_JUMP) ActionJump();
        else ActionThrow();
      }
      break;
    }

    case GORATH_STATE_JUMP:
      // The crouch and take-off play on the spot; travel starts at 65% of the animation.
      if (mpAnimController != nullptr && mpAnimController->m_fTime > 0.65f) Move(dt);
      if (AnimEnded()) ActionDescend(0.1f);
      break;

    case GORATH_STATE_THROW: {
      if (CheckForAbort()) break;
      SeekToward(mpTarget != nullptr ? mpTarget->m_v3Position : mv3TargetPos, dt);
      // The item leaves the hand halfway through the arm animation, as one of six random kinds.
      if (Passes(mpFeatherController, 0.5f) && !gbNoGorathPowerups)
        PowerupCreateAndThrow(nullptr, static_cast<ePowerUpType>(tzRandom(6, &tzDefaultSeed)), 1, this);
      if (Ended(mpFeatherController)) {
        if (!Running(mtActiveTimer)) {
          ActionLeave();
        } else if (mAttackType == GORATH_ATTACK_CRAZY && tzRandom(100, &tzDefaultSeed) < 70) {
          BlendOutThrowLayer(0.1f);
          ActionJump();
        } else {
          // No target counts as very far away, so the boss rolls. Within 8 units (64 squared) it
          // throws again or walks, at even odds.
          f32 d2 = 1.0e30f;
          if (mpTarget != nullptr) {
            const f32 dx = mpTarget->m_v3Position.x - mv3Position.x, dy = mpTarget->m_v3Position.y - mv3Position.y;
            d2 = dx * dx + dy * dy;
          }
          if (d2 < 64.0f) {
            if (tzRandom(100, &tzDefaultSeed) < 50) ActionThrow();
            else ActionIdle();
          } else {
            BlendOutThrowLayer(0.1f);
            ActionRoll();
          }
        }
      }
      CheckFootSteps();
      break;
    }

    case GORATH_STATE_ROAR:
      if (CheckForAbort()) break;
      if (AnimEnded()) {
        if (!Running(mtActiveTimer)) ActionLeave();
        else ActionThrow();
      }
      break;

    case GORATH_STATE_ROLL:
      // Normally already visible from the landing; this covers a roll entered while hidden.
      if (!mbIsVisible) {
        mbIsVisible = true;
        if (mpPhysObj != nullptr) mpPhysObj->EnableCollisions();
      }
      SeekToward(mpTarget != nullptr ? mpTarget->m_v3Position : mv3TargetPos, dt);
      if (AnimEnded()) {
        if (!Running(mtActiveTimer)) {
          // With time left, the first roll of an appearance leads to the roar and later ones go
          // straight to a throw.
          ActionLeave();
        } else if (mbFirstTime) {
          mbFirstTime = false;
          ActionRoar();
        } else {
          ActionThrow();
        }
      }
      break;

    case GORATH_STATE_LEAVE: {
      // The boss stays put until the take-off frame at two thirds of the jump, then flies under
      // gravity.
      if (mpAnimController != nullptr && mpAnimController->m_fTime > 0.667f) {
        maFacingDirection = SeekDirection(maFacingDirection, maDesiredFacingDirection, 60000.0f, 4000.0f, dt);
        tzVector3 p = mv3Position;
        tzVector3 v = mv3Velocity;
        // Slow and close to the ground counts as at rest, which stops endless tiny bounces.
        if (std::fabs(v.z) < 1.0f && p.z < 0.05f) {
          p.z = 0.0f;
          v.z = 0.0f;
        } else {
          const f32 g = Tweak(&GameTweaks::fGorathGravity);
          // Height uses the old vertical speed plus half the gravity step, so the speed must be
          // updated after it.
          p.z += dt * (v.z + 0.5f * g * dt);
          v.z += g * dt;
          if (p.z < 0.0f) {
            p.z = 0.0f;
            v.z *= Tweak(&GameTweaks::fGorathRebound);
          }
        }
        p.x += v.x * dt;
        p.y += v.y * dt;
        SetPosition(p);
        mv3Velocity = v;
      }
      // The tilt loses 5% per update, whatever dt is: from 0.1 it snaps to level after 45 updates.
      // The first two stomp visits keep theirs for the next one to work against.
      if (!(mAttackType == GORATH_ATTACK_STOMP && mStompStage < 2)) {
        f32 tilt = mfYAxisTilt * 0.95f;
        if (std::fabs(tilt) < 0.01f) tilt = 0.0f;
        SetTiltParameters(tilt);
      }
      if (mtStateTimer.Countdown(dt, 0.0f)) ActionHide();
      break;
    }
  }
  UpdateTail(dt);
}

// ---- collisions ------------------------------------------------------------------------------

void Gorath::CollisionCallback(PhysicsObject* self, PhysicsObject* other, const tzVector3&) {
  if (self == nullptr || other == nullptr) return;
  // Goes through PhysicsNPC, where the constructor stored the boss. That pointer must be a Gorath
  // for this cast to hold.
  Gorath* boss = static_cast<Gorath*>(static_cast<PhysicsNPC*>(self)->mpAINPC);
  if (boss == nullptr) return;
  cCharacter* hit = nullptr;
  switch (other->GetObjectType()) {
    case PHYSICS_OBJECT_COLUMN:
    case PHYSICS_OBJECT_BONE_SPHERE:
    case PHYSICS_OBJECT_BONE_CAPSULE: hit = CharacterOfPart(other); break;
    case PHYSICS_OBJECT_AI_BALL: {
      cBall* ball = static_cast<PhysicsAIBall*>(other)->m_pAIBall;
      if (ball == nullptr) return;
      const tzVector3& v = ball->m_v3Velocity;
      // A ball arriving fast enough reports a contact. Comparing squared speeds saves a square
      // root.
      if (v.x * v.x + v.y * v.y + v.z * v.z > GORATH_BALL_HIT_SPEED_SQUARED) GameEvents::Raise(GE_GORATH_FIELDER_CONTACT);
      if (ball->m_pOwner != nullptr) {
        // Touching a carried ball counts as hitting its owner. A loose one just loses its pass
        // target and shot.
        hit = ball->m_pOwner;
      } else {
        ball->ClearPassTarget();
        ball->ClearShotInProgress();
      }
      break;
    }
    case PHYSICS_OBJECT_SHELL: {
      PowerupBase* item = static_cast<PhysicsShell*>(other)->m_pPowerupObject;
      if (item == nullptr) return;
      // The flag is tested before it is set, so a shell touching the boss for several steps
      // reports one contact.
      if (!item->m_bShouldDestroy) GameEvents::Raise(GE_GORATH_FIELDER_CONTACT);
      item->m_bShouldDestroy = true;
      item->m_bSilentDestroy = false;
      return;
    }
    case PHYSICS_OBJECT_BANANA: {
      PowerupBase* item = static_cast<PhysicsBanana*>(other)->m_pPowerupObject;
      if (item == nullptr) return;
      // A banana is destroyed as a shell is, but reports no contact.
      item->m_bShouldDestroy = true;
      item->m_bSilentDestroy = false;
      return;
    }
    default: return;
  }
  if (hit == nullptr || gbNoGorathCollision || hit->GetClassType() != FIELDER) return;
  cFielder* fielder = static_cast<cFielder*>(hit);
  // Fielders already down or invincible are not hit again, so lasting contact does not repeat the
  // event.
  if (fielder->IsFallenDown(0.0f) || fielder->IsInvincible()) return;
  // The callback changes nothing on the fielder; it fills in who was hit by whom and leaves the
  // rest to the event's listeners. Raise may give no data, hence the test.
  if (CollisionGorathPlayerData* data = GameEvents::Raise<CollisionGorathPlayerData>(GE_GORATH_HIT)) {
    data->pFielder = fielder;
    data->pGorath = boss;
  }
}

// ---- sounds ----------------------------------------------------------------------------------

void Gorath::PlaySFX(Audio::eCharSFX sound, PosUpdateMethod method, float delay) {
  if (m_pCharacterSFX == nullptr) return;
  Audio::SoundAttributes request;
  request.Init();
  request.SetSoundType(sound, true);
  request.mf_DelayTime = delay;
  request.posUpdateMethod = method;
  // This method needs a fixed point, so the boss's position at the time of the request is given.
  if (method == VECTORS) request.UseStationaryPosVector(mv3Position);
  m_pCharacterSFX->Play(request);
}

// The event number was stored as the callback's argument in SetupBaseSFX and is raised as it
// stands.
void Gorath::AnimSoundCallback(std::uintptr_t event) { GameEvents::Raise(static_cast<u32>(event)); }

void Gorath::UpdateFireEmitter(EmissionController& emitter) {
  const RenderSnapshot* frame = DrawnFrame();
  // With no drawn frame the emitter keeps its last placement.
  if (frame == nullptr) return;
  const DrawableCharacter& drawn = frame->mGorath;
  emitter.SetPosition(drawn.mPosition);
  emitter.SetVelocity(drawn.mVelocity);
  emitter.SetPoseAccumulator(drawn.mPoseAccumulator);
  f32 s, c;
  tzSinCos(&s, &c, drawn.mFacingDirection);
  emitter.SetDirection(BossV3(c, s, 0.0f));
}

// ---- drawing ---------------------------------------------------------------------------------

#if TZ_RELEASE
void Gorath::RenderFromReplay(const cPoseAccumulator& accumulator, const tzMatrix4& world) {
  // Kept for UpdateTail, which steers the head from the matrix last drawn.
  if (mnHeadJointIndex >= 0) mLastHeadMatrix = accumulator.GetNodeMatrix(mnHeadJointIndex);
  SkinAnimatedMovableNPC::RenderFromReplay(accumulator, world);
}

void Gorath::DrawShadow(const cPoseAccumulator&, const tzMatrix4&) { SkinAnimatedNPC::DrawShadow(mpLastModel, mWorldMatrix); }
#else
void Gorath::RenderFromReplay(const cPoseAccumulator& accumulator) {
  if (mnHeadJointIndex >= 0) mLastHeadMatrix = accumulator.GetNodeMatrix(mnHeadJointIndex);
  SkinAnimatedMovableNPC::RenderFromReplay(accumulator);
}

void Gorath::DrawShadow(const cPoseAccumulator& accumulator) {
  if (gbGorathProjectedShadow) {
    SkinAnimatedNPC::DrawShadow(mpLastModel, mWorldMatrix);
    return;
  }
  const tzVector3 centre = accumulator.GetNodeMatrix(0).GetTranslation();
  // Height above 5 fades and changes the blob, reaching its end at 10. At a height of 7.5 the
  // factor is 0.5, giving alpha 110 and a size of 5 plus the blob radius.
  f32 h = (centre.z - 5.0f) / 5.0f;
  h = h < 0.0f ? 0.0f : (h > 1.0f ? 1.0f : h);
  s32 alpha = static_cast<s32>(200.0f * (1.0f - h) + 20.0f * h);
  alpha = alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha);
  const f32 s = 10.0f * h + 2.0f * GrindelBlobRadius() * (1.0f - h);
  DrawNPCBlobShadow(centre.x, centre.y, s, alpha);
}
#endif

f32 Gorath::GetHeadSpin() const {
  // The angle passes through a signed integer into 16 bits, so -1 comes out as 65535 and not as a
  // negative number.
  return mpHeadTrack != nullptr ? static_cast<f32>(static_cast<u16>(static_cast<s32>(mpHeadTrack->m_fHeadSpin))) : 0.0f;
}

f32 Gorath::GetHeadTilt() const {
  return mpHeadTrack != nullptr ? static_cast<f32>(static_cast<u16>(static_cast<s32>(mpHeadTrack->m_fHeadTilt))) : 0.0f;
}

int Gorath::GetDebugState() const {
  const f32 time = mpAnimController != nullptr ? mpAnimController->m_fTime : 0.0f;
  // Packs the debug view into one number: animation in the low 4 bits, state in the next 4, time
  // in the 16 above. State 3, animation 3 at time 0.5 gives 0x7FFF33. ReplayDebugDraw unpacks the
  // same layout, so the two must change together.
  const u32 packed = static_cast<u32>(static_cast<s32>(65535.0f * time)) & 0xFFFFu;
  return static_cast<int>((packed << 8) | ((static_cast<u32>(meGorathState) & 0xFu) << 4) |
                          (static_cast<u32>(mAnimID) & 0xFu));
}

void Gorath::ReplayDebugDraw(int state, const DrawableCharacter& drawable) {
#if TZ_RELEASE
  (void)state;
  (void)drawable;
#else
  // A negative state is treated as nothing recorded.
  if (!gbShowGorathState || state < 0) return;
  // Indexed by the state number, so the order must match the GORATH_STATE values.
  static const char* const kStateNames[8] = {"HIDDEN", "FALL", "JUMP", "IDLE", "THROW", "ROAR", "ROLL", "LEAVE"};
  const u32 bits = static_cast<u32>(state);
  const int anim = static_cast<int>(bits & 0xFu);
  tzVector3 at = drawable.mPosition;
  at.z -= 0.2f;
  Draw3DDebugText(at, kStateNames[(bits >> 4) & 0x7u]);
  char line[96];
  // Four bits can hold numbers beyond the name list; those print as a question mark.
  std::snprintf(line, sizeof line, "%s : %0.3f", anim < NUM_GORATH_ANIMS ? g_szGorathAnimNames[anim] : "?",
                static_cast<double>(static_cast<f32>((bits >> 8) & 0xFFFFu) / 65535.0f));
  at = drawable.mPosition;
  at.z -= 0.5f;
  Draw3DDebugText(at, line);
#endif
}

// ---- development -----------------------------------------------------------------------------

bool Gorath::UpdateDebug(float dt) {
#if TZ_RELEASE
  (void)dt;
  return false;
#else
  if (!gbDebugGorath) return false;
  mfDebugTimer += dt;
  if (mfDebugTimer >= kDebugFireInterval) {
    // Subtracting the interval, not zeroing the timer, keeps the overshoot so the restarts hold
    // their average pace.
    mfDebugTimer -= kDebugFireInterval;
    RestartFire();
  }
  if (g_pBall != nullptr) {
    // The ball is released and pinned to the boss while the debug control is on.
    if (g_pBall->GetOwner() != nullptr) g_pBall->ClearOwner();
    g_pBall->SetPosition(mv3Position);
  }
  if (cGlobalPad* pad = cPadManager::GetPad(0)) {
    const f32 x = pad->AnalogRightX(), y = pad->AnalogRightY();
    // The stick must be pushed past a length of 0.1, or its drift would turn the boss.
    if (x * x + y * y > 0.01f) maDesiredFacingDirection = GorathAngleFromRadians(std::atan2(y, x));
  }
  return true;
#endif
}

#if !TZ_RELEASE
void GorathAttackType(eTweakDirection direction) {
  // Steps between -1 and the stomp type and stops at both ends. The name list starts with the
  // random entry, hence the plus one: type 0 shows "Attack Type Roll".
  if (direction == TWEAK_Left && gGorathAttackType > -1) --gGorathAttackType;
  if (direction == TWEAK_Right && gGorathAttackType < GORATH_ATTACK_STOMP) ++gGorathAttackType;
  static const char* const kNames[5] = {"Attack Type Random", "Attack Type Roll", "Attack Type Jump",
                                        "Attack Type Crazy", "Attack Type Stomp"};
  std::snprintf(gGorathAttackName, sizeof gGorathAttackName, "%s", kNames[gGorathAttackType + 1]);
}

void TestRumble() { cCameraManager::FireCameraRumbleFilter(gfTestRumbleX, gfTestRumbleY); }

namespace {
TweakCParmFunc s_tfGorathAttackType = {0, TWEAK_Up, GorathAttackType};
TweakCFunc s_tfTestRumble = {0, TestRumble};
}  // namespace

// Gives the const table external linkage, as a namespace-scope const would otherwise be local to
// this source.
extern const Tweakable gorath_tweaks[14];
const Tweakable gorath_tweaks[14] = {
    {TWEAK_Title, nullptr, "Gorath", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &gbNoGorath, "No Gorath", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &gbDebugGorath, "Debug Gorath", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &gbOverrideAI, "Override AI", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &gbNoGorathPowerups, "No Powerups", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &gbNoGorathCollision, "No Collision", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &gbShowGorathState, "Show Info", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Float, &gfGorathSeekSpeed, "Seek Speed", 0.0f, 100000.0f, 2000.0f, nullptr},
    {TWEAK_Float, &gfGorathSeekFalloff, "Seek Falloff", 0.0f, 20000.0f, 500.0f, nullptr},
    {TWEAK_Bool, &gbGorathProjectedShadow, "Proj Shadow", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_ParmFunc, &s_tfGorathAttackType, gGorathAttackName, 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Func, &s_tfTestRumble, "Test Rumble", 0.0f, 1.0f, 0.0f, nullptr},
    {TWEAK_Float, &gfTestRumbleX, "Rumble X", -2.0f, 2.0f, 0.01f, nullptr},
    {TWEAK_Float, &gfTestRumbleY, "Rumble Y", -2.0f, 2.0f, 0.01f, nullptr},
};
#endif
