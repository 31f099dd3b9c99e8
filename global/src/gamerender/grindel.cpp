// The chained biter: its drop, landing, chase, bites, leaving and shadow.
#include "global/src/gamerender/grindel.h"

#include <cmath>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/effects/effectsgroup.h"
#include "engine/global/src/effects/emissionmanager.h"
#include "engine/global/src/gl/glmodel.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/gl/glimmediate.h"
#include "engine/global/src/sanim/poseaccumulator.h"
#include "engine/global/src/sanim/posenode.h"
#include "engine/global/src/sanim/sanim.h"
#include "engine/lunabox/src/plataudio/plataudio.h"
#include "global/src/ai/aiutil.h"
#include "global/src/ai/animinventory.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/game.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/ai/powerup.h"
#include "global/src/ai/team.h"
#include "global/src/audio/GameAudio.h"
#include "global/src/audio/WorldAudio.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/physics/physicsitems.h"
#include "global/src/gamerender/npcmanager.h"
#include "global/src/render/planarshadow.h"
#include "global/src/world/stadium.h"

const tzVector3 gv3HomePosition = {{{0.0f, 0.0f, -10.0f}}};
bool gbGrindelProjectedShadow = true;
f32 g_fBallLookAhead = 0.5f;
f32 g_fLeaveXLocation = 40.0f;
f32 g_fAvoidSidelinesDistance = 3.0f;

namespace {

constexpr const char* kBiterTrailEffect = "grindel_trail";
constexpr const char* kBiterLandEffect = "grindel_land";
constexpr f32 kBlobGround = 1.0f / 64.0f;

f32 GrindelTweak(f32 GameTweaks::*field) {
  return g_pGame != nullptr && g_pGame->m_pGameTweaks != nullptr ? g_pGame->m_pGameTweaks->*field : 0.0f;
}

tzVector3 BiterV3(f32 x, f32 y, f32 z) { return tzVector3{{{x, y, z}}}; }

u16 AngleToward(const tzVector3& from, const tzVector3& to) {
  return static_cast<u16>(static_cast<s32>(std::atan2(to.y - from.y, to.x - from.x) * 10430.4f));
}

u32 OwnerKey(const Grindel* g) { return static_cast<u32>(reinterpret_cast<std::uintptr_t>(g)); }

}  // namespace

f32 GrindelBlobRadius() {
  return g_pGame != nullptr && g_pGame->m_pGameTweaks != nullptr ? g_pGame->m_pGameTweaks->fGrindelRadius : 0.3f;
}

void DrawNPCBlobShadow(f32 x, f32 y, f32 s, s32 alpha) {
  static const u32 s_Shadow = glGetTexture("global/ball_shadow");
  glStateBundle saved;
  glStateSave(saved);
  glSetDefaultState(true);
  glSetRasterState(GLS_AlphaBlend, GLB_Standard);
  glSetRasterState(GLS_Culling, GLC_None);
  glSetRasterState(GLS_DepthWrite, 0);
  glSetCurrentRasterState(glHandleizeRasterState());
  glSetTextureState(GLTS_DiffuseWrap, GLTM_ClampClamp);
  glSetCurrentTextureState(glHandleizeTextureState());
  glSetCurrentTexture(s_Shadow, GLTT_Diffuse);
  glQuad3 quad;
  quad.pos[0] = tzVector3{x - s, y - s, kBlobGround};
  quad.pos[1] = tzVector3{x - s, y + s, kBlobGround};
  quad.pos[2] = tzVector3{x + s, y + s, kBlobGround};
  quad.pos[3] = tzVector3{x + s, y - s, kBlobGround};
  quad.uv[0] = tzVector2{1.0f, 1.0f};
  quad.uv[1] = tzVector2{0.0f, 1.0f};
  quad.uv[2] = tzVector2{0.0f, 0.0f};
  quad.uv[3] = tzVector2{1.0f, 0.0f};
  quad.SetColour(tzColour{{255, 255, 255, static_cast<u8>(alpha)}});
  if (glModel* model = quad.GetModel(/*defaultProgram=*/true)) glViewAttachModel(GLV_Unshadowed, 0, model);
  glStateRestore(saved);
}

// ---- construction ----------------------------------------------------------------------------

Grindel::Grindel() { Hide(); }

Grindel::Grindel(cSHierarchy& hierarchy, int modelID, PhysicsNPC& sphere, cInventory<cSAnim>* animations)
    : SkinAnimatedMovableNPC(hierarchy, static_cast<u32>(modelID), sphere) {
  if (animations != nullptr) {
    mpIdleAnim = FindSAnim(animations, tzStringHash("chain_idle"));
    mpRecoverAnim = FindSAnim(animations, tzStringHash("landing"));
    mpDropAnim = FindSAnim(animations, tzStringHash("drop"));
  }
  sphere.mpAINPC = this;
  Hide();
}

Grindel::~Grindel() {
  if (mpInEffectSFX != nullptr) PowerupBase::StopPowerupInEffectSound(mpInEffectSFX);
  mpInEffectSFX = nullptr;
}

void Grindel::ReplacePose(cSAnim* anim, int mode) {
  if (mpPoseAccumulator == nullptr) {
    mpAnimController = nullptr;
    return;
  }
  cPN_SAnimController* controller =
      new cPN_SAnimController(anim, nullptr, static_cast<ePlayMode>(mode), nullptr, 0, false);
  delete mpPoseTree;
  mpPoseTree = controller;
  mpAnimController = controller;
}

void Grindel::Hide() {
  if (mpInEffectSFX != nullptr) PowerupBase::StopPowerupInEffectSound(mpInEffectSFX);
  mpInEffectSFX = nullptr;
  if (EffectsGroup* group = fxGetGroup(kBiterTrailEffect)) EmissionManager::Kill(OwnerKey(this), group);
  meGrindelState = CHAIN_STATE_HIDDEN;
  mfDesiredSpeed = 0.0f;
  ReplacePose(mpIdleAnim, PM_CYCLIC);
  SetPosition(gv3HomePosition);
  mv3Velocity = BiterV3(0.0f, 0.0f, 0.0f);
  maFacingDirection = 0;
  if (mpPhysObj != nullptr) mpPhysObj->DisableCollisions();
  mpThrower = nullptr;
  mnThrowerPadID = -1;
  mbIsVisible = false;
}

void Grindel::Fall(cFielder* pThrower, cFielder* pTarget) {
  mbIsVisible = true;
  if (mpPoseAccumulator != nullptr) {
    cPN_SAnimController* controller = new cPN_SAnimController(mpDropAnim, nullptr, PM_CYCLIC, nullptr, 0, false);
    if (mpPoseTree != nullptr)
      mpPoseTree = new cPN_Blender(mpPoseTree, controller, 0.2f);
    else
      mpPoseTree = controller;
    mpAnimController = controller;
  }
  mpTarget = pTarget;
  mfDesiredSpeed = GrindelTweak(&GameTweaks::fGrindelSpeed);
  PowerupBase::PlayPowerupSound(POWER_UP_GRINDEL, PowerupBase::PWRUP_SOUND_ACTIVATE, mpPhysObj, 100.0f);
  meGrindelState = CHAIN_STATE_FALL;
  const tzVector3 at = pTarget != nullptr ? pTarget->m_v3Position : mv3Position;
  SetPosition(BiterV3(at.x, at.y, GRINDEL_DROP_HEIGHT));
  const f32 fallTime = GrindelTweak(&GameTweaks::fGrindelFallTime);
  mv3Velocity = BiterV3(0.0f, 0.0f, fallTime > 0.0f ? -75.0f / fallTime : 0.0f);
  mtStateTimer.SetSeconds(fallTime);
  mpThrower = pThrower;
  const cGlobalPad* pad = pThrower != nullptr ? pThrower->GetGlobalPad() : nullptr;
  mnThrowerPadID = pad != nullptr ? pad->m_nPadNum : -1;
  if (mpPhysObj != nullptr) mpPhysObj->DisableCollisions();
  gbGrindelProjectedShadow = false;
}

// ---- targets and leaving ----------------------------------------------------------------------

void Grindel::FaceToward(const tzVector3& p) { maDesiredFacingDirection = AngleToward(mv3Position, p); }

void Grindel::StartLeave() {
  mtStateTimer.m_uPackedTime = 0;
  meGrindelState = CHAIN_STATE_LEAVE;
  const f32 ahead = g_pBall != nullptr ? g_pBall->m_v3Position.x + g_fBallLookAhead * g_pBall->m_v3Velocity.x : 0.0f;
  FaceToward(BiterV3(ahead < 0.0f ? g_fLeaveXLocation : -g_fLeaveXLocation, -10.0f, 0.0f));
  mfDesiredSpeed = GrindelTweak(&GameTweaks::fGrindelSpeed);
}

void Grindel::FindTarget(cTeam* pTeam) {
  if (pTeam == nullptr) return;
  cFielder* striker = pTeam->GetStriker();
  const auto eligible = [this](const cFielder* f) { return f != nullptr && f != mpTarget && !f->IsFallenDown(0.0f); };
  cFielder* candidate = nullptr;
  if (g_pBall != nullptr) {
    candidate = g_pBall->GetOwnerFielder();
    if (candidate == nullptr && g_pBall->GetOwner() == nullptr && g_pBall->m_pPassTarget != nullptr &&
        g_pBall->m_pPassTarget->IsFielderType())
      candidate = static_cast<cFielder*>(g_pBall->m_pPassTarget);
  }
  if (candidate != nullptr && striker != nullptr && candidate->IsOnSameTeam(striker) && eligible(candidate)) {
    mpTarget = candidate;
    return;
  }
  const f32 w = GrindelTweak(&GameTweaks::fAngleWeighting);
  cFielder* best = nullptr;
  f32 bestScore = 99999.9f;
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
    cFielder* f = pTeam->GetFielder(i);
    if (!eligible(f)) continue;
    const f32 dx = f->m_v3Position.x - mv3Position.x, dy = f->m_v3Position.y - mv3Position.y;
    const f32 d = std::sqrt(dx * dx + dy * dy);
    s32 a = static_cast<s16>(static_cast<u16>(maFacingDirection - AngleToward(mv3Position, f->m_v3Position)));
    if (a < 0) a = -a;
    const f32 score = d * (1.0f - w) + static_cast<f32>(a) * w;
    if (score < bestScore) {
      best = f;
      bestScore = score;
    }
  }
  if (best == nullptr) {
    StartLeave();
    best = striker;
  }
  mpTarget = best;
}

// ---- the update ------------------------------------------------------------------------------

void Grindel::Move(float dt) {
  const f32 fullSpeed = GrindelTweak(&GameTweaks::fGrindelSpeed);
  f32 turn = 60000.0f;
  switch (meGrindelState) {
    case CHAIN_STATE_FALL:
      turn = 180000.0f;
      mfDesiredSpeed = fullSpeed;
      break;
    case CHAIN_STATE_RECOVER: turn = 300000.0f; break;
    case CHAIN_STATE_LEAVE: mfDesiredSpeed = fullSpeed; break;
    default: {
      const tzVector3 edge = GetClosestPointOnSidelines(mv3Position);
      const f32 dx = edge.x - mv3Position.x, dy = edge.y - mv3Position.y;
      if (std::sqrt(dx * dx + dy * dy) < g_fAvoidSidelinesDistance) {
        turn = 180000.0f;
        mfDesiredSpeed = 0.5f * fullSpeed;
      } else {
        mfDesiredSpeed = fullSpeed;
      }
      break;
    }
  }
  const f32 speed = std::sqrt(mv3Velocity.x * mv3Velocity.x + mv3Velocity.y * mv3Velocity.y);
  const u16 heading = speed < 0.05f ? maFacingDirection : AngleToward(BiterV3(0.0f, 0.0f, 0.0f), mv3Velocity);
  const f32 next = SeekSpeed(speed, mfDesiredSpeed, 25.0f, 45.0f, dt);
  maFacingDirection = SeekDirection(heading, maDesiredFacingDirection, turn, 3000.0f, dt);
  f32 s, c;
  tzSinCos(&s, &c, maFacingDirection);
  mv3Velocity.x = next * c;
  mv3Velocity.y = next * s;
}

void Grindel::Bark(float dt, f32& counter) {
  counter += dt;
  if (counter <= GRINDEL_BARK_INTERVAL) return;
  counter = 0.0f;
  Audio::SoundAttributes bark;
  bark.Init();
  bark.SetSoundType(Audio::PWRUPSFX_GRINDEL_BARK, true);
  bark.UseStationaryPosVector(mv3Position);
  Audio::gPowerupSFX.Play(bark);
}

void Grindel::Update(float dt) {
  switch (meGrindelState) {
    case CHAIN_STATE_HIDDEN: break;

    case CHAIN_STATE_FALL:
      if (mtStateTimer.m_uPackedTime != 0) {
        if (mpTarget != nullptr) FaceToward(mpTarget->m_v3Position);
        Move(dt);
      }
      if (mtStateTimer.Countdown(dt, 0.0f)) {
        meGrindelState = CHAIN_STATE_RECOVER;
        ReplacePose(mpRecoverAnim, PM_HOLD);
        mv3Position.z = 0.0f;
        SetPosition(mv3Position);
        mv3Velocity = BiterV3(0.0f, 0.0f, 0.0f);
        if (ShotAtGoalData* data = GameEvents::Raise<ShotAtGoalData>(GE_GRINDEL_SHOT)) data->pShooter = mpThrower;
      }
      break;

    case CHAIN_STATE_RECOVER:
      if (mpAnimController != nullptr && mpAnimController->m_fTime < 0.625f && mpTarget != nullptr)
        SetPosition(mpTarget->m_v3Position);
      if (mpAnimController != nullptr && mpAnimController->TestTrigger(0.75f)) {
        if (mpPhysObj != nullptr) mpPhysObj->EnableCollisions();
        if (EffectsGroup* group = fxGetGroup(kBiterLandEffect)) EmissionManager::Create(group, 0)->SetPosition(mv3Position);
        PowerupBase::PlayPowerupSound(POWER_UP_GRINDEL, PowerupBase::PWRUP_SOUND_BOUNCE_GROUND, mpPhysObj, 100.0f);
        if (EffectsGroup* group = fxGetGroup(kBiterTrailEffect)) {
          EmissionController* trail = EmissionManager::Create(group, 0);
          trail->m_uUserData = OwnerKey(this);
          trail->SetUpdateCallback(&Grindel::UpdateChainEmitter);
        }
        cCameraManager::FireCameraRumbleFilter(0.0f, 0.2f);
      }
      if (mpAnimController != nullptr && mpAnimController->m_ePlayMode == PM_HOLD && mpAnimController->m_fTime == 1.0f) {
        PowerupBase::PlayPowerupSound(POWER_UP_GRINDEL, PowerupBase::PWRUP_SOUND_END, mpPhysObj, 100.0f);
        meGrindelState = CHAIN_STATE_CHASE;
        ReplacePose(mpIdleAnim, PM_CYCLIC);
        gbGrindelProjectedShadow = true;
        mtStateTimer.SetSeconds(GrindelTweak(&GameTweaks::fGrindelActiveTime));
      }
      break;

    case CHAIN_STATE_CHASE:
      if (mtStateTimer.m_uPackedTime != 0) {
        if (mpTarget != nullptr) FaceToward(mpTarget->m_v3Position);
        Move(dt);
      }
      if (mpInEffectSFX == nullptr) {
        Audio::SoundAttributes move;
        move.Init();
        move.SetSoundType(Audio::PWRUPSFX_GRINDEL_MOVE, true);
        move.UseVectors(mv3Position, mv3Velocity);
        move.mf_ReturnEmitterOnPlay = true;
        const Audio::SFXHandle handle = Audio::gPowerupSFX.Play(move);
        if (handle != Audio::SFX_NO_HANDLE && handle != 0) mpInEffectSFX = reinterpret_cast<SFXEmitter*>(handle);
      }
      Bark(dt, mfChaseBarkTimer);
      if (mtStateTimer.Countdown(dt, 0.0f)) StartLeave();
      break;

    case CHAIN_STATE_LEAVE:
      Move(dt);
      Bark(dt, mfLeaveBarkTimer);
      if (std::fabs(mv3Position.x) > GRINDEL_HIDE_X) {
        Hide();
        return;
      }
      break;
  }

  // The tail.
  if (meGrindelState != CHAIN_STATE_HIDDEN) {
    SetPosition(BiterV3(mv3Position.x + mv3Velocity.x * dt, mv3Position.y + mv3Velocity.y * dt,
                   mv3Position.z + mv3Velocity.z * dt));
  }
  if (mpInEffectSFX != nullptr) {
    mpInEffectSFX->pos = mv3Position;
    mpInEffectSFX->dir = mv3Velocity;
  }
  SkinAnimatedMovableNPC::Update(dt);
}

// ---- bites -----------------------------------------------------------------------------------

void Grindel::CollisionCallback(PhysicsObject* self, PhysicsObject* other, const tzVector3&) {
  if (self == nullptr || other == nullptr) return;
  Grindel* biter = static_cast<Grindel*>(static_cast<PhysicsNPC*>(self)->mpAINPC);
  if (biter == nullptr) return;
  cCharacter* hit = nullptr;
  switch (other->GetObjectType()) {
    case PHYSICS_OBJECT_COLUMN:
    case PHYSICS_OBJECT_BONE_SPHERE:
    case PHYSICS_OBJECT_BONE_CAPSULE: hit = CharacterOfPart(other); break;
    case PHYSICS_OBJECT_AI_BALL: {
      cBall* ball = static_cast<PhysicsAIBall*>(other)->m_pAIBall;
      if (ball == nullptr) return;
      if (ball->m_pOwner != nullptr) {
        hit = ball->m_pOwner;
      } else {
        ball->ClearPassTarget();
        ball->ClearShotInProgress();
      }
      break;
    }
    case PHYSICS_OBJECT_SHELL:
    case PHYSICS_OBJECT_BANANA: {
      PowerupBase* item = other->GetObjectType() == PHYSICS_OBJECT_SHELL
                              ? static_cast<PhysicsShell*>(other)->m_pPowerupObject
                              : static_cast<PhysicsBanana*>(other)->m_pPowerupObject;
      if (item != nullptr) {
        item->m_bShouldDestroy = true;
        item->m_bSilentDestroy = false;
      }
      return;
    }
    default: return;
  }
  if (hit == nullptr || hit->GetClassType() != FIELDER) return;
  cFielder* fielder = static_cast<cFielder*>(hit);
  if (fielder->IsFallenDown(0.0f)) return;
  if (CollisionChainPlayerData* data = GameEvents::Raise<CollisionChainPlayerData>(GE_GRINDEL_HIT)) {
    data->pFielder = fielder;
    data->pChain = biter;
  }
}

void Grindel::UpdateChainEmitter(EmissionController& emitter) {
  const BasicStadium* stadium = BasicStadium::GetCurrentStadium();
  const Grindel* biter =
      stadium != nullptr && stadium->mpNPCManager != nullptr ? stadium->mpNPCManager->mpGrindel : nullptr;
  if (biter != nullptr) {
    emitter.SetPosition(biter->mv3Position);
    emitter.SetVelocity(biter->mv3Velocity);
  }
  emitter.SetDirection(BiterV3(0.0f, 0.0f, 1.0f));
}

// ---- the shadow ------------------------------------------------------------------------------

void Grindel::BlobAt(f32 height, f32* halfSize, s32* alpha) {
  f32 h = (height - 25.0f) / 75.0f;
  h = h < 0.0f ? 0.0f : (h > 1.0f ? 1.0f : h);
  s32 a = static_cast<s32>(200.0f * (1.0f - h) + 50.0f * h);
  *alpha = a < 0 ? 0 : (a > 255 ? 255 : a);
  *halfSize = 7.0f * h + 2.0f * GrindelBlobRadius() * (1.0f - h);
}

#if TZ_RELEASE
void Grindel::DrawShadow(const cPoseAccumulator& accumulator, const tzMatrix4&) {
#else
void Grindel::DrawShadow(const cPoseAccumulator& accumulator) {
#endif
  if (gbGrindelProjectedShadow) {
    SkinAnimatedNPC::DrawShadow(mpLastModel, mWorldMatrix);
    return;
  }
  const tzVector3 centre = accumulator.GetNodeMatrix(GRINDEL_BODY_NODE).GetTranslation();
  f32 s = 0.0f;
  s32 alpha = 0;
  BlobAt(centre.z, &s, &alpha);
  DrawNPCBlobShadow(centre.x, centre.y, s, alpha);
}
