// The character base: construction, the per-update steps, the movement state
// machine, animation controllers and joint prediction, effects and sounds.
#include "global/src/ai/character.h"

#include <cmath>
#include <cstdio>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/debug/debugprint.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/debug/profile.h"
#include "engine/global/src/effects/effectsgroup.h"
#include "engine/global/src/effects/emissionmanager.h"
#include "engine/global/src/glu/glinventory.h"
#include "engine/global/src/math/scalar.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/global/src/sanim/animretarget.h"
#include "engine/global/src/sanim/sanim.h"
#include "engine/global/src/sanim/shierarchy.h"
#include "global/src/ai/animproperties.h"
#include "global/src/ai/game.h"
#include "global/src/ai/headtracking.h"
#include "global/src/audio/CharacterAudio.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/physics/physicsworld.h"
#include "global/src/gamerender/eyeblinker.h"
#include "global/src/gamerender/motionblur.h"
#include "global/src/render/drawablecharacter.h"

// Keeps a character's AI state, physics body and skeleton in agreement from step to step. Update
// advances the pose tree and turns the movement state into a facing and a velocity, which go to
// the body. PrePhysicsUpdate then poses the skeleton around the origin, and PostPhysicsUpdate
// reads position and velocity back from the body and carries the joints into the world. Joint
// positions read during Update are therefore those of the step before. Further methods choose how
// a new animation starts, predict joints on a scratch skeleton, and tie effects and sounds to the
// character.
eCharacterModelType cCharacter::m_ModelType = CharModel_Rigid;
bool cCharacter::m_bUpdateEffects = true;

cCharacter* g_pCurrentlyUpdatingCharacter = nullptr;

// Bounds for the playback scale in MatchAnimSpeedToCharacterSpeed. The fixed scale of the turbo
// run there does not pass through them.
f32 g_fSpeedScaleMin = 0.6f;
f32 g_fSpeedScaleMax = 1.4f;

#if !TZ_RELEASE
bool g_bElectricFenceDebug = false;
bool g_bTestElectrocutionTexture = false;
f32 g_fElectrocutionHeightOffset = 0.6f;

// Flips the shared flag, then applies it only to the players driven by pad 0.
void ToggleElectrocutionTexture() {
  g_bTestElectrocutionTexture = !g_bTestElectrocutionTexture;
  const cGlobalPad* pad0 = cPadManager::GetPad(0);
  for (cCharacter* c : g_pCharacters) {
    // A character of class CHARACTER is not a cPlayer, so it must be filtered out before the cast.
    cPlayer* p = c != nullptr && c->m_eClassType != CHARACTER ? static_cast<cPlayer*>(c) : nullptr;
    if (p != nullptr && pad0 != nullptr && p->GetGlobalPad() == pad0)
      p->SetElectrocutionTextureEnabled(g_bTestElectrocutionTexture);
  }
}

TweakCFunc g_ToggleElectrocutionTextureHook = {0, &ToggleElectrocutionTexture};
// The menu "ElectricFence", registered with the AI's other tables
// (aistatics.cpp).
extern const Tweakable CharacterEffectTweaks[] = {
    {TWEAK_Title, nullptr, "ElectricFence", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &g_bElectricFenceDebug, "Electric Fence Debug", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Func, &g_ToggleElectrocutionTextureHook, "Test Electrocution Texture", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Float, &g_fElectrocutionHeightOffset, "Elecrocution Height Offset", 0.0f, 2.0f, 0.05f, nullptr},
};
#endif

namespace {

// The dirt a kit loses a second.
#if TZ_RELEASE
constexpr f32 kDirtFadeSeconds = 75.0f;
#else
// Update subtracts dt divided by this, so here a dirt of 1 takes 60 seconds to fade, against 75 in
// the release build.
constexpr f32 kDirtFadeSeconds = 60.0f;
#endif

// The speed change the exponential deceleration snaps within.
constexpr f32 kDecelerateSnap = 0.1f;
// A blur trail dies over this many seconds.
constexpr f32 kBlurDieSeconds = 0.5f;
// Update watches this group to learn when the electrocution texture has to go.
constexpr const char* kElectricFenceGroup = "electric_fence_character";

// The blur trail's point of the previous update, shared by every character.
tzVector3 s_v3BlurPrevJoint = {};

// The class names: the field-player templates', then the goalkeeper skins'.
const char* const kCharacterNames[NUM_CHARACTER_CLASSES] = {
    "snouta",       "fennet",       "hulgar",      "clango",      "drubble",      "belmo",
    "vantor",       "querra",       "nibbet",      "skelvin",     "grumbo",       "pokko",
    "superteam",    "fennetgoalie", "hulgargoalie", "belmogoalie", "vantorgoalie", "querragoalie",
    "skelvingoalie", "grumbogoalie", "pokkogoalie", "superteamgoalie"};

tzVector3 CharVec3(f32 x, f32 y, f32 z) { return tzVector3{{{x, y, z}}}; }

// Leaves z out, so vertical motion does not count as speed.
f32 CharLengthXY(const tzVector3& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// The 16-bit angle of (x, y); 0 for the zero vector.
u16 CharAngleOfXY(const tzVector3& v) { return tzRadiansToAngle(std::atan2(v.y, v.x)); }

// Rotation about z by a 16-bit angle, translated to `position`.
tzMatrix4 CharRotZTranslation(u16 angle, const tzVector3& position) {
  tzMatrix4 m;
  tzMakeRotationMatrixZ(m, static_cast<f32>(angle) * CHARACTER_ANGLE_TO_RADIANS);
  m.SetTranslation(position);
  return m;
}

// The adjust window's ease: 6s^5 - 15s^4 + 10s^3, capped at 1 above only.
f32 CharAdjustCurve(f32 s) {
  // At s = 0.5 this is 0.125 * (0.5 * (3 - 15) + 10) = 0.5, half of the adjustment at half of the
  // window.
  const f32 f = s * s * s * (s * (s * 6.0f - 15.0f) + 10.0f);
  return f > 1.0f ? 1.0f : f;
}

// A null result doubles as the test for "not a fielder", so callers need no separate check of the
// class type.
const cFielder* CharAsFielder(const cCharacter* c) {
  return c->GetClassType() == FIELDER ? static_cast<const cFielder*>(c) : nullptr;
}

}  // namespace

// The result is never null, even for a class out of range, so it can go straight into a format
// string. The table's order must follow eCharacterClass.
const char* GetCharacterName(eCharacterClass cc) {
  if (cc < 0 || cc >= NUM_CHARACTER_CLASSES) return "";
  return kCharacterNames[cc];
}

// ---- life ----------------------------------------------------------------------------

cCharacter::cCharacter() { m_m4WorldMatrix.SetIdentity(); }

// nModelID must hold two entries, the second 0 when there is no blend mesh. The body, meshes, pose
// accumulator, head tracker, sounds and blinker made here are deleted by the destructor. Without a
// hierarchy there is no skeleton and no bone volumes.
cCharacter::cCharacter(eCharacterClass cc, const u32* nModelID, const cSHierarchy* pHierarchy,
                       cAnimInventory* pAnimInventory, const CharacterPhysicsData* pPhysicsData,
                       f32 fPhysicsCapsuleHeight, f32 fPhysicsCapsuleWidth, const AnimRetargetList* pAnimRetargetList,
                       eClassTypes eNewClassType)
    : m_eCharacterClass(cc),
      m_pPhysicsData(pPhysicsData),
      m_pAnimInventory(pAnimInventory),
      m_pAnimRetargetList(pAnimRetargetList),
      m_eClassType(eNewClassType) {
  // The body, owned by this character.
  m_pPhysicsCharacter = eNewClassType == GOALIE ? new PhysicsGoalie(fPhysicsCapsuleWidth, fPhysicsCapsuleHeight)
                                                : new PhysicsCharacter(fPhysicsCapsuleWidth, fPhysicsCapsuleHeight);
  m_pPhysicsCharacter->m_pAICharacter = this;

  m_m4WorldMatrix.SetIdentity();
  // Needs the body made above, as SetPosition also places it and sets the previous position.
  SetPosition(CharVec3(0.0f, 0.0f, 0.0f));
  m_v3Velocity = CharVec3(0.0f, 0.0f, 0.0f);
  m_pPhysicsCharacter->SetCharacterVelocityXY(m_v3Velocity);

  m_pSkinMesh[CharModel_Rigid] = glInventory.MakeSkinMesh(nModelID[0]);
  if (nModelID[1] != 0) m_pSkinMesh[CharModel_Blend] = glInventory.MakeSkinMesh(nModelID[1]);

  if (pHierarchy != nullptr) {
    // Has to exist before the meshes connect to it and before the bone volumes are built from it.
    m_pPoseAccumulator = new cPoseAccumulator(pHierarchy, true, true);
    for (GLSkinMesh* mesh : m_pSkinMesh) {
      if (mesh != nullptr) mesh->ConnectToPose(m_pPoseAccumulator);
    }
    if (pPhysicsData != nullptr)
      m_pPhysicsCharacter->AddBoneVolumes(g_PhysicsWorld, g_CollisionSpace, m_pPoseAccumulator, pPhysicsData,
                                          CHARACTER_BONE_CATEGORY, CHARACTER_BONE_COLLIDE);
  }
  m_szEffectsName = nullptr;

  m_pHeadTrack = new cHeadTrack();
  if (pHierarchy != nullptr) {
    // Joints are found by the hash of their lower-case names, so a renamed bone in the skeleton
    // would no longer be found here.
    m_nHeadJointIndex = pHierarchy->GetNodeIndexByID(tzStringLowerHash("bip01 head"));
    m_nBip01JointIndex = pHierarchy->GetNodeIndexByID(tzStringLowerHash("bip01"));
    m_nPropJointIndex = pHierarchy->GetNodeIndexByID(tzStringLowerHash("prop01"));
  }

  m_pCharacterSFX = new Audio::cCharacterSFX();
  m_pEffectsTexturing = nullptr;

  CreateBlinker(nModelID);

  m_v3ScreenPosition = CharVec3(0.0f, 0.0f, 0.0f);
}

// Looks for the materials by name. For belmo these are "belmo/belmo", "belmo/belmo/eyes" and
// "belmo/belmo_blend". A missing list or eyes material is only logged: the character then has no
// blinker, and the blinking methods do nothing.
void cCharacter::CreateBlinker(const u32* nModelID) {
  const char* name = GetCharacterName(m_eCharacterClass);
  char text[128];
  std::snprintf(text, sizeof text, "%s/%s", name, name);
  const GLMaterialList* materials = glInventory.GetMaterialList(tzStringLowerHash(text));
  if (materials == nullptr) {
    tDebugPrintManager::Print(DC_RENDER, "Error: %s cannot even begin to blink\n", name);
    return;
  }
  std::snprintf(text, sizeof text, "%s/%s/eyes", name, name);
  const u32 eyesHash = tzStringLowerHash(text);
  if (materials->FindMaterial(eyesHash) == nullptr) {
    tDebugPrintManager::Print(DC_RENDER, "Error: %s cannot even begin to blink (no 'eyes')\n", name);
    return;
  }
  std::snprintf(text, sizeof text, "%s/%s_blend", name, name);
  const GLMaterialList* blendMaterials = glInventory.GetMaterialList(tzStringLowerHash(text));
  // Unlike the first list, the blend list is not required and is passed on even when the lookup
  // finds none.
  m_pBlinker = new Blinker(name, nModelID[0], materials, blendMaterials, eyesHash);
  // Whether the blinker is usable is known only after construction, so an unusable one is deleted
  // and the pointer cleared.
  if (!m_pBlinker->m_bValid) {
    delete m_pBlinker;
    m_pBlinker = nullptr;
  }
}

cCharacter::~cCharacter() {
  // Comes first because attached effects were given this character's pose accumulator and
  // animation controller, which are about to go. The character must still be in g_pCharacters,
  // where its effects index is looked up.
  ResetEffects();
  // The trail is not deleted with the character but left to fade out by itself.
  if (m_pBlurHandler != nullptr) EndBlur();
  delete m_pPoseTree;
  delete m_pPoseAccumulator;
  for (GLSkinMesh*& mesh : m_pSkinMesh) {
    delete mesh;
    mesh = nullptr;
  }
  delete m_pPhysicsCharacter;
  delete m_pHeadTrack;
  delete m_pCharacterSFX;
  delete m_pBlinker;
}

// ---- per update ------------------------------------------------------------------------

void cCharacter::PreUpdate(float dt) {}

// The order counts: the blur uses the joints of the last step, and the pose tree advances before
// the movement state, which reads root motion from the freshly advanced animation times.
void cCharacter::Update(float dt) {
  CProfileManager::Start_Profile("Character::Update");
  // The animation triggers fired below belong to this character (the match
  // update sets it too, around each player's whole update).
  cCharacter* const previous = g_pCurrentlyUpdatingCharacter;
  // The previous value is put back at the end, so a caller that had already set a character keeps
  // its own setting.
  g_pCurrentlyUpdatingCharacter = this;

  CProfileManager::Start_Profile("UpdateBlur");
  if (m_pBlurHandler != nullptr) {
    // All zeros stands for "no point yet". Starting from the character's position avoids a first
    // direction measured from the middle of the pitch.
    if (s_v3BlurPrevJoint.x == 0.0f && s_v3BlurPrevJoint.y == 0.0f && s_v3BlurPrevJoint.z == 0.0f)
      s_v3BlurPrevJoint = m_v3Position;
    const cFielder* fielder = CharAsFielder(this);
    tzVector3 point = m_v3Position;
    tzVector3 direction = CharVec3(0.0f, 0.0f, 0.0f);
    // With the mushroom the trail hangs on the spine and follows the movement of the whole body.
    // Otherwise it follows a fielder's left foot, or the plain position for other classes.
    if (fielder != nullptr && fielder->m_ePowerup == POWER_UP_MUSHROOM) {
      const int spine = m_pPoseAccumulator != nullptr
                            ? m_pPoseAccumulator->GetBaseSHierarchy()->GetNodeIndexByID(tzStringLowerHash("bip01 spine1"))
                            : -1;
      // If the skeleton lacks this joint, the point stays at the character's position.
      if (spine >= 0) point = GetJointPosition(spine);
      for (int k = 0; k < 3; ++k) direction.e[k] = m_v3Position.e[k] - m_v3PrevPosition.e[k];
    } else {
      if (fielder != nullptr) point = GetJointPosition(fielder->m_nLeftFootJointIndex);
      for (int k = 0; k < 3; ++k) direction.e[k] = point.e[k] - s_v3BlurPrevJoint.e[k];
    }
    s_v3BlurPrevJoint = point;
    m_pBlurHandler->AddViewOrientedPoint(point, direction);
  }
  CProfileManager::Stop_Profile();

  CProfileManager::Start_Profile("UpdatePoseTree");
  // Update returns the node that is to be the root from now on, which may differ from the old one,
  // so the result must be stored.
  if (m_pPoseTree != nullptr) m_pPoseTree = m_pPoseTree->Update(dt);
  CProfileManager::Stop_Profile();

  CProfileManager::Start_Profile("UpdateMovementState");
  UpdateMovementState(dt);
  CProfileManager::Stop_Profile();

  // Takes the texture off once the fence effect has ended, so whoever started the effect need not
  // do it.
  if (m_bIsUsingElectrocutionTexture && !IsPlayingEffect(kElectricFenceGroup)) {
    m_pEffectsTexturing = nullptr;
    m_bIsUsingElectrocutionTexture = false;
  }

  m_Dirt -= dt / kDirtFadeSeconds;
  // m_MinDirt is a floor that fading cannot pass, so a kit can be kept partly dirty.
  if (m_Dirt < m_MinDirt) m_Dirt = m_MinDirt;

  g_pCurrentlyUpdatingCharacter = previous;
  CProfileManager::Stop_Profile();
}

// A release goalkeeper is posed only while the ball is in its half.
static bool CharIsPosedThisStep(const cCharacter* c) {
#if TZ_RELEASE
  // The product is positive only when both are on the same side of the centre line. A goalkeeper
  // at x = -20 with the ball at x = 5 gives -100 and is not posed; with the ball at -5 it gives
  // 100 and is.
  if (c->GetClassType() == GOALIE && g_pBall != nullptr) return c->m_v3Position.x * g_pBall->m_v3Position.x > 0.0f;
#endif
  return true;
}

void cCharacter::PrePhysicsUpdate(float dt) {
  if (m_pPoseAccumulator == nullptr || !CharIsPosedThisStep(this)) return;
  tzMatrix4 identity;
  identity.SetIdentity();
  // Posed with the identity, so the joints stay relative to the character until PostPhysicsUpdate
  // knows where the body ended up.
  m_pPoseAccumulator->Pose(m_pPoseTree, identity);
}

void cCharacter::PostPhysicsUpdate() {
  // Must come before the body's position overwrites the current one.
  m_v3PrevPosition = m_v3Position;
  if (m_pPhysicsCharacter != nullptr) {
    m_pPhysicsCharacter->GetCharacterPositionXY(&m_v3Position);
    m_pPhysicsCharacter->GetCharacterVelocityXY(&m_v3Velocity);
  }
  // This is the speed the body really had, so after a collision SeekSpeed accelerates again from
  // the reduced value.
  m_fActualSpeed = CharLengthXY(m_v3Velocity);
  m_m4WorldMatrix = CharRotZTranslation(m_aActualFacingDirection, m_v3Position);
  // Runs under the same condition as the posing. Joints that were not posed afresh are already in
  // world space and would be moved a second time.
  if (m_pPoseAccumulator != nullptr && CharIsPosedThisStep(this)) m_pPoseAccumulator->MultNodeMatrices(m_m4WorldMatrix);
}

// Meant for jumps: the previous position is set as well, so the jump does not show up as movement
// in the blur direction.
void cCharacter::SetPosition(const tzVector3& pos) {
  m_v3Position = pos;
  m_v3PrevPosition = pos;
  if (m_pPhysicsCharacter != nullptr) m_pPhysicsCharacter->SetCharacterPositionXY(pos);
}

void cCharacter::SetAnimID(int nAnimID) { m_eAnimID = nAnimID; }

int cCharacter::GetDebugValue() { return -1; }

void cCharacter::ReplayDebugDraw(int nIndex, const DrawableCharacter& drawable) {}

// ---- movement ----------------------------------------------------------------------------

tzVector3 cCharacter::VelocityAlong(u16 angle, f32 speed) {
  // A full circle is 65536 steps, so angle 16384 with speed 5 gives a velocity along +y of 5.
  const f32 radians = static_cast<f32>(angle) * CHARACTER_ANGLE_TO_RADIANS;
  return CharVec3(std::cos(radians) * speed, std::sin(radians) * speed, 0.0f);
}

// The body is told only when the facing changes. Change the facing through this method, or the
// body keeps the old one.
void cCharacter::SetFacing(u16 facing) {
  if (facing == m_aActualFacingDirection) return;
  m_aActualFacingDirection = facing;
  if (m_pPhysicsCharacter != nullptr) m_pPhysicsCharacter->SetFacingDirection(facing);
}

// Turns `angle` toward `target` the short way round and returns the signed turn made. It works on
// the caller's variable, so a new facing still has to go through SetFacing.
s32 cCharacter::SeekAngle(u16& angle, u16 target, f32 dt) const {
  // The wrap to 16 bits and the signed cast choose the shorter way: from 65000 to 500 the
  // difference is 1036, not -64500.
  const s32 d = static_cast<s16>(static_cast<u16>(target - angle));
  if (d == 0) return 0;
  const s32 a = d < 0 ? -d : d;
  const f32 F = m_fDirectionSeekFalloff;
  const f32 S = m_fDirectionSeekSpeed;
  s32 step = 0;
  // Without a seek speed nothing turns (the limit of the falloff curve).
  if (S > 0.0f) {
    if (static_cast<f32>(a) < F) {
      // Within the falloff the turn slows with the square of the remaining angle and meets the
      // full speed at a = F. With F = 1000, S = 10000, a = 500 and dt = 0.05, k is 100 and the
      // step is 500 - 100 / 0.25 = 100, where full speed would give 500.
      const f32 k = F * F / S;
      step = tzTruncateToIntOrZero(static_cast<f32>(a) - k / (dt + k / static_cast<f32>(a)));
    } else {
      step = tzTruncateToIntOrZero(dt * S);
    }
  }
  const u16 before = angle;
  // A step larger than the remaining angle lands on the target instead of swinging past it.
  if (a >= step) {
    angle = static_cast<u16>(angle + (d < 0 ? -step : step));
  } else {
    angle = target;
  }
  return static_cast<s16>(static_cast<u16>(angle - before));
}

// Moves the speed linearly, by m_fAccel upward or m_fDecel downward, and stops exactly at the
// target.
void cCharacter::SeekSpeed(f32 target, f32 dt) {
  if (m_fActualSpeed <= target) {
    m_fActualSpeed += m_fAccel * dt;
    if (m_fActualSpeed > target) m_fActualSpeed = target;
  } else {
    m_fActualSpeed -= m_fDecel * dt;
    if (m_fActualSpeed < target) m_fActualSpeed = target;
  }
}

f32 cCharacter::GetTargetSpeed() const {
  f32 target = m_fDesiredSpeed;
  const cFielder* fielder = CharAsFielder(this);
  // Power-ups scale only a desired speed of zero or more. A negative one is returned as it is.
  if (fielder != nullptr && target >= 0.0f && g_pGame != nullptr && g_pGame->m_pGameTweaks != nullptr) {
    if (fielder->m_ePowerup == POWER_UP_MUSHROOM) target *= g_pGame->m_pGameTweaks->fMushroomSpeed;
    else if (fielder->m_ePowerup == POWER_UP_STAR) target *= g_pGame->m_pGameTweaks->fStarSpeed;
  }
  return target;
}

// Only stores the values, which take effect at the next UpdateMovementState. A seek speed of 0
// holds the angles still.
void cCharacter::SetMovementState(eMovementState eState, f32 fDirectionSeekSpeed, f32 fDirectionSeekFalloff) {
  m_eMovementState = eState;
  m_fDirectionSeekSpeed = fDirectionSeekSpeed;
  m_fDirectionSeekFalloff = fDirectionSeekFalloff;
}

// Takes facing and velocity from the animation's root motion and adds this step's share of the
// outstanding turn and move adjustments. What has been applied is subtracted from the members, so
// they always hold what is left.
void cCharacter::UpdateFromAnim(f32 dt) {
  // While blending, the root motion comes from the whole AI layer, but the timing of the
  // adjustment below still follows the current controller.
  cPoseNode* node = m_bFromAnimBlended && m_pAILayer != nullptr ? *m_pAILayer : m_pCurrentAnimController;
  s16 turnPart = 0;
  tzVector3 movePart = CharVec3(0.0f, 0.0f, 0.0f);
  if (m_pCurrentAnimController != nullptr) {
    const f32 t = m_pCurrentAnimController->m_fTime;
    const f32 t0 = m_pCurrentAnimController->m_fPrevTime;
    const f32 begin = m_fAnimAdjustBeginTime;
    const f32 span = m_fAnimAdjustEndTime - begin;
    // An empty window applies the whole adjustment once its time is reached.
    const f32 s = span > 0.0f ? (t - begin) / span : (t >= begin ? 1.0f : 0.0f);
    const f32 s0 = span > 0.0f ? (t0 - begin) / span : (t0 >= begin ? 1.0f : 0.0f);
    const f32 f0 = CharAdjustCurve(s0);
    // At 1 the adjustment is finished, and the division below would be by zero.
    if (f0 < 1.0f) {
      // p is a share of what is left, not of the original amount. If the curve goes from 0 to 0.5,
      // p is 0.5 and a turn of 100 leaves 50. From 0.5 to 1, p is 1 and takes those 50.
      const f32 p = (CharAdjustCurve(s) - f0) / (1.0f - f0);
      turnPart = static_cast<s16>(tzTruncateToIntOrZero(p * static_cast<f32>(m_nAnimTurnAdjust)));
      for (int k = 0; k < 3; ++k) movePart.e[k] = p * m_v3AnimMoveAdjust.e[k];
      // Subtracting the truncated part keeps the lost fraction in the remainder, so later steps
      // make up for it.
      m_nAnimTurnAdjust = static_cast<s16>(m_nAnimTurnAdjust - turnPart);
      for (int k = 0; k < 3; ++k) m_v3AnimMoveAdjust.e[k] -= movePart.e[k];
    }
  }
  u16 rootRot = 0;
  tzVector3 rootTrans = CharVec3(0.0f, 0.0f, 0.0f);
  if (node != nullptr) {
    node->GetRootRot(rootRot);
    // The translation is turned by the facing at the start of the step, before the rotation of
    // this step is added.
    node->GetRootTrans(rootTrans, m_aPrevFacingDirection);
  }
  SetFacing(static_cast<u16>(m_aPrevFacingDirection + rootRot + turnPart));
  // The displacement is expressed as a velocity so that the physics step covers it in dt. With dt
  // at 0 the old velocity stays.
  if (dt > 0.0f) {
    m_v3Velocity.x = (rootTrans.x + movePart.x) / dt;
    m_v3Velocity.y = (rootTrans.y + movePart.y) / dt;
  }
  m_fActualSpeed = CharLengthXY(m_v3Velocity);
}

// Every mode settles a facing and a velocity. The common end then flattens the velocity, derives
// the movement direction from it and hands it to the body.
void cCharacter::UpdateMovementState(f32 dt) {
  // Saved before any mode turns the character, because the root motion modes measure from this
  // angle.
  m_aPrevFacingDirection = m_aActualFacingDirection;
  const f32 target = GetTargetSpeed();
  u16 facing = m_aActualFacingDirection;
  switch (m_eMovementState) {
    // Coasting keeps facing and velocity as the last step left them.
    case MOVEMENT_COAST:
    case MOVEMENT_UNUSED:
      break;
    case MOVEMENT_DECELERATE_EXPONENTIAL: {
      const f32 d = target - m_fActualSpeed;
      const f32 a = std::fabs(d);
      if (a > kDecelerateSnap) {
        // The gap shrinks quickly when wide and slowly when narrow. With a gap of 2 and m_fDecel *
        // dt = 0.5 the step is 2 - 1 / (0.5 + 0.5) = 1. The formula alone would never close the
        // gap, hence the snap.
        const f32 step = a - 1.0f / (m_fDecel * dt + 1.0f / a);
        m_fActualSpeed += d < 0.0f ? -step : step;
      } else {
        m_fActualSpeed = target;
      }
      m_v3Velocity = VelocityAlong(m_aActualMovementDirection, m_fActualSpeed);
      break;
    }
    case MOVEMENT_FROM_ANIM:
      UpdateFromAnim(dt);
      break;
    case MOVEMENT_FROM_ANIM_SEEK: {
      // Here the turn comes from the seek and only the travel from the animation; its root
      // rotation is not used.
      SeekAngle(facing, m_aDesiredFacingDirection, dt);
      SetFacing(facing);
      tzVector3 rootTrans = CharVec3(0.0f, 0.0f, 0.0f);
      if (m_pCurrentAnimController != nullptr) m_pCurrentAnimController->GetRootTrans(rootTrans, m_aPrevFacingDirection);
      if (dt > 0.0f) {
        m_v3Velocity.x = rootTrans.x / dt;
        m_v3Velocity.y = rootTrans.y / dt;
      }
      break;
    }
    case MOVEMENT_NONE:
      // A standing character still turns toward its desired facing.
      SeekAngle(facing, m_aDesiredFacingDirection, dt);
      SetFacing(facing);
      m_fActualSpeed = 0.0f;
      m_v3Velocity = CharVec3(0.0f, 0.0f, 0.0f);
      break;
    case MOVEMENT_RUNNING: {
      const s32 turn = SeekAngle(facing, m_aDesiredFacingDirection, dt);
      SetFacing(facing);
      const f32 most = dt * m_fDirectionSeekSpeed;
      // The lean is the part of the largest possible turn that was used, signed by the side: a
      // turn of -250 where 500 was possible gives -0.5. Without a possible turn it is 0.
      m_fLeanAmount = most != 0.0f ? static_cast<f32>(turn) / most : 0.0f;
      SeekSpeed(target, dt);
      // Uses the facing just set, so a runner always moves where it looks.
      m_v3Velocity = VelocityAlong(m_aActualFacingDirection, m_fActualSpeed);
      break;
    }
    case MOVEMENT_RUNNING_NO_TURN:
      SeekSpeed(target, dt);
      // The speed changes but the path does not: it keeps to the last movement direction, whatever
      // the facing.
      m_v3Velocity = VelocityAlong(m_aActualMovementDirection, m_fActualSpeed);
      break;
    case MOVEMENT_STRAFING: {
      SeekAngle(facing, m_aDesiredFacingDirection, dt);
      SetFacing(facing);
      // Facing and path turn separately. A local copy is enough, as the member is worked out again
      // from the velocity below.
      u16 direction = m_aActualMovementDirection;
      SeekAngle(direction, m_aDesiredMovementDirection, dt);
      SeekSpeed(target, dt);
      m_v3Velocity = VelocityAlong(direction, m_fActualSpeed);
      break;
    }
  }
  m_v3Velocity.z = 0.0f;
  // A character that has stopped gets direction 0 here, not the direction it last moved in.
  m_aActualMovementDirection = CharAngleOfXY(m_v3Velocity);
  if (m_pPhysicsCharacter != nullptr) m_pPhysicsCharacter->SetCharacterVelocityXY(m_v3Velocity);
}

// ---- animation ---------------------------------------------------------------------------

const AnimRetarget* cCharacter::RetargetFor(const cSAnim* anim) const {
  // A null result means that no retargeting is found for this skeleton and animation.
  if (m_pAnimRetargetList == nullptr || anim == nullptr) return nullptr;
  return m_pAnimRetargetList->GetAnimRetargetWithSignature(*anim);
}

// Builds a controller and leaves it to the caller, who owns it and puts it into the tree. Call it
// while m_eAnimID still names the running animation, because start time and mirroring are derived
// from that row.
cPN_SAnimController* cCharacter::NewAnimController(int nAnimID, bool bRestartCyclic, bool bForceSwapMirror,
                                                   tPlaybackSpeedCallback SpeedScaleCB, std::uintptr_t nSpeedScaleParm) {
  const AnimProperties* rows = m_pAnimInventory->m_pAnimProperties;
  const AnimProperties& N = rows[nAnimID];
  tPlaybackSpeedCallback callback = SpeedScaleCB;
  std::uintptr_t param = SpeedScaleCB != nullptr ? nSpeedScaleParm : reinterpret_cast<std::uintptr_t>(this);
  // The table's flag wins over a callback passed in by the caller.
  if (N.matchCharacterSpeed) {
    callback = &cCharacter::MatchAnimSpeedToCharacterSpeed;
    param = reinterpret_cast<std::uintptr_t>(this);
  }

  f32 startTime = 0.0f;
  bool invertMirror = false;
  if (m_pCurrentAnimController != nullptr) {
    const AnimProperties& R = rows[m_eAnimID];
    const bool newCyclic = N.playMode == PM_CYCLIC;
    // An animation that holds its last pose has no running cycle to continue, so its successor
    // counts as a restart.
    const bool restart = bRestartCyclic || R.playMode == PM_HOLD;
    if (m_eClassType == FIELDER) {
      if (restart) {
        // A new cycle starts mirrored according to the foot on which the old animation ended.
        if (newCyclic) invertMirror = R.endPhase == GOOFY_FOOT || R.mirror;
      } else if (newCyclic) {
        // Carrying on at the same time keeps the stride unbroken. With the mirror flip below, the
        // new controller ends up with the old row's mirror value, whatever its own row says.
        startTime = m_pCurrentAnimController->m_fTime;
        invertMirror = (N.mirror != 0) != (R.mirror != 0);
      } else {
        invertMirror = bForceSwapMirror;
      }
    } else if (restart) {
      // Other classes are not mirrored to match the feet; their cycle starts half way in when the
      // left foot is down.
      if (newCyclic) startTime = R.endPhase == LEFT_FOOT_DOWN ? 0.5f : 0.0f;
    } else if (newCyclic) {
      startTime = m_pCurrentAnimController->m_fTime;
      // Cycles that end on different feet are half a stride apart: a time of 0.7 becomes 1.2 and
      // wraps to 0.2.
      if (N.endPhase != R.endPhase) startTime += 0.5f;
      if (startTime >= 1.0f) startTime -= 1.0f;
    }
  }

  cSAnim* anim = m_pAnimInventory->GetAnim(nAnimID);
  // Two flips cancel out, so a row that is mirrored already plays unmirrored when the inversion is
  // asked for.
  const bool mirror = (N.mirror != 0) != invertMirror;
  cPN_SAnimController* controller =
      new cPN_SAnimController(anim, RetargetFor(anim), N.playMode, callback, param, mirror);
  controller->m_fPrevTime = controller->m_fTime;
  controller->m_fTime = startTime;
  return controller;
}

// Takes over pNode in every case: it is deleted when there is no layer, so the caller must not use
// it afterwards without knowing that one exists.
void cCharacter::InsertAILayerNode(cPoseNode* pNode, f32 fBlendTime) {
  if (m_pAILayer == nullptr) {
    delete pNode;
    return;
  }
  cPoseNode* old = *m_pAILayer;
  // The blender takes both nodes, so the old one must not be deleted in this branch. With no old
  // node or no blend time the new one simply replaces it.
  if (old != nullptr && fBlendTime != 0.0f) {
    *m_pAILayer = new cPN_Blender(old, pNode, fBlendTime);
  } else {
    delete old;
    *m_pAILayer = pNode;
  }
}

void cCharacter::MatchAnimSpeedToCharacterSpeed(std::uintptr_t nParam, cPN_SAnimController* pController) {
  // nParam must be the character itself, as NewAnimController passes it.
  const cCharacter* c = reinterpret_cast<const cCharacter*>(nParam);
  // In these modes the animation sets the speed. Scaling it by that same speed would feed back on
  // itself.
  if (c->m_eMovementState == MOVEMENT_FROM_ANIM || c->m_eMovementState == MOVEMENT_FROM_ANIM_SEEK) return;
  const cFielder* fielder = CharAsFielder(c);
  if (fielder != nullptr && c->m_eAnimID == ANIM_RUN_WB && fielder->m_eActionState == ACTION_RUNNING_WB_TURBO) {
    pController->m_fPlaybackSpeedScale = 2.0f;
    return;
  }
  const f32 linear = pController->m_pSAnim != nullptr ? pController->m_pSAnim->GetLinearSpeed() : 0.0f;
  // An animation that does not travel plays as fast as it may while moving.
  f32 scale = linear > 0.0f ? c->m_fActualSpeed / linear : (c->m_fActualSpeed > 0.0f ? g_fSpeedScaleMax : 0.0f);
  // A speed of 6 with an animation travelling at 4 gives 1.5, held to 1.4. A speed of 1 gives
  // 0.25, raised to 0.6, so feet may slide at the extremes.
  if (scale < g_fSpeedScaleMin) scale = g_fSpeedScaleMin;
  if (scale > g_fSpeedScaleMax) scale = g_fSpeedScaleMax;
  pController->m_fPlaybackSpeedScale = scale;
}

// Predicts root and joint by moving the live controller to fTime and back. fTime is a time on the
// controller's own scale, not a delay from now. Without a controller the character is taken to
// stay where it is.
void cCharacter::GetCurrentAnimFuture(int nNodeIndex, f32 fTime, tzVector3& v3JointPosOut, tzVector3& v3RootPosOut,
                                      u16& aRootRotOut) {
  cPN_SAnimController* c = m_pCurrentAnimController;
  if (c == nullptr) {
    v3RootPosOut = CharVec3(m_v3Position.x, m_v3Position.y, 0.0f);
    v3JointPosOut = v3RootPosOut;
    aRootRotOut = m_aActualFacingDirection;
    return;
  }
  const f32 savedTime = c->m_fTime;
  const f32 savedPrevTime = c->m_fPrevTime;
  // Makes the root motion run from the present to fTime rather than from the previous step.
  c->m_fPrevTime = c->m_fTime;
  c->m_fTime = fTime;

  u16 rootRot = 0;
  c->GetRootRot(rootRot);
  aRootRotOut = static_cast<u16>(m_aActualFacingDirection + rootRot);
  tzVector3 rootTrans = CharVec3(0.0f, 0.0f, 0.0f);
  c->GetRootTrans(rootTrans, m_aActualFacingDirection);
  v3RootPosOut = CharVec3(rootTrans.x + m_v3Position.x, rootTrans.y + m_v3Position.y, 0.0f);

  if (nNodeIndex < 0 || m_pPoseAccumulator == nullptr) {
    v3JointPosOut = v3RootPosOut;
  } else {
    // A scratch skeleton, so the joints others read from m_pPoseAccumulator stay as they are.
    cPoseAccumulator future(m_pPoseAccumulator->GetBaseSHierarchy(), false, true);
    future.Pose(c, CharRotZTranslation(aRootRotOut, v3RootPosOut));
    v3JointPosOut = future.GetNodeMatrix(nNodeIndex).GetTranslation();
  }
  // Both times must be restored, or the running animation would jump. Any return added above has
  // to do this too.
  c->m_fTime = savedTime;
  c->m_fPrevTime = savedPrevTime;
}

// Like GetCurrentAnimFuture, but for any animation, through a temporary controller. The flags
// decide how much of the root motion goes in; with bUseCurrentPos the motion is also laid out from
// the character's position and facing, otherwise from the origin.
void cCharacter::GetJointPositionFuture(tzVector3& v3Out, int nAnimIndex, int nNodeIndex, f32 fTime,
                                        bool bAddRootTrans, bool bAddRootRot, bool bUseCurrentPos) {
  cSAnim* anim = m_pAnimInventory->GetAnim(nAnimIndex);
  const AnimProperties& row = m_pAnimInventory->m_pAnimProperties[nAnimIndex];
  cPN_SAnimController* c = new cPN_SAnimController(anim, RetargetFor(anim), PM_CYCLIC, nullptr, 0, row.mirror != 0);
  c->m_fPrevTime = c->m_fTime;
  c->m_fTime = fTime;
  const u16 facing = bUseCurrentPos ? m_aActualFacingDirection : 0;

  tzMatrix4 m;
  m.SetIdentity();
  if (bAddRootRot) {
    u16 rootRot = 0;
    c->GetRootRot(rootRot);
    tzMakeRotationMatrixZ(m, static_cast<f32>(static_cast<u16>(rootRot + facing)) * CHARACTER_ANGLE_TO_RADIANS);
  }
  if (bAddRootTrans) {
    tzVector3 trans = CharVec3(0.0f, 0.0f, 0.0f);
    c->GetRootTrans(trans, facing);
    // The root's height is dropped, so the character is taken to stay on the ground.
    trans.z = 0.0f;
    if (bUseCurrentPos) {
      trans.x += m_v3Position.x;
      trans.y += m_v3Position.y;
    }
    m.SetTranslation(trans);
  }
  if (nNodeIndex < 0 || m_pPoseAccumulator == nullptr) {
    v3Out = m.GetTranslation();
  } else {
    cPoseAccumulator future(m_pPoseAccumulator->GetBaseSHierarchy(), false, true);
    future.Pose(c, m);
    v3Out = future.GetNodeMatrix(nNodeIndex).GetTranslation();
  }
  delete c;
}

// A missing skeleton or bad index yields the origin, which cannot be told apart from a joint that
// is really there.
tzVector3 cCharacter::GetJointPosition(int nIndex) const {
  if (m_pPoseAccumulator == nullptr || nIndex < 0 || nIndex >= m_pPoseAccumulator->GetNumNodes())
    return CharVec3(0.0f, 0.0f, 0.0f);
  return m_pPoseAccumulator->GetNodeMatrix(nIndex).GetTranslation();
}

tzVector3 cCharacter::GetPrevJointPosition(int nIndex) const {
  if (m_pPoseAccumulator == nullptr || nIndex < 0) return CharVec3(0.0f, 0.0f, 0.0f);
  const Vector<tzMatrix4>& prev = m_pPoseAccumulator->GetPrevNodeMatrices();
  // The list of previous matrices is checked by its own size rather than by the number of nodes.
  if (nIndex >= static_cast<int>(prev.size())) return CharVec3(0.0f, 0.0f, 0.0f);
  return prev[nIndex].GetTranslation();
}

// m_ModelType is one setting for all characters. Those without a blend mesh fall back to the rigid
// one.
GLSkinMesh* cCharacter::GetSkinMesh() const {
  GLSkinMesh* mesh = m_pSkinMesh[m_ModelType];
  return mesh != nullptr ? mesh : m_pSkinMesh[CharModel_Rigid];
}

void cCharacter::PoseSkinMesh(cPoseAccumulator& poseAccumulator) {
  GLSkinMesh* mesh = GetSkinMesh();
  if (mesh != nullptr) mesh->Pose(&poseAccumulator);
}

// ---- effects ---------------------------------------------------------------------------------

u32 cCharacter::GetEffectsIndex() const {
  // The slot in g_pCharacters identifies the character to the effects system, so changing slots
  // while effects run would cut them off from it.
  for (u32 i = 0; i < GAME_NUM_CHARACTERS; ++i) {
    if (g_pCharacters[i] == this) return i;
  }
  return CHARACTER_NO_EFFECTS_INDEX;
}

bool cCharacter::IsPlayingEffect(const char* szGroup) const {
  const EffectsGroup* group = fxGetGroup(szGroup);
  if (group == nullptr) return false;
  // Matched here rather than by the manager, whose user data 0 stands for
  // every character: the first home player's index is 0.
  const u32 index = GetEffectsIndex();
  efList<EmissionController>& effects = EmissionManager::GetContainer();
  for (const EmissionController* c = effects.Head(); c != nullptr; c = efList<EmissionController>::Next(c)) {
    if (c->m_uUserData == index && c->m_pGroup == group) return true;
  }
  return false;
}

void cCharacter::EndEffect(const char* szGroup) {
  const EffectsGroup* group = fxGetGroup(szGroup);
  if (group != nullptr) EmissionManager::Kill(GetEffectsIndex(), group);
}

void cCharacter::KillEffect(const char* szGroup) {
  const EffectsGroup* group = fxGetGroup(szGroup);
  // An unknown name must not get through as a null group, which ResetEffects uses to avoid
  // limiting the call to one group.
  if (group != nullptr) EmissionManager::Destroy(GetEffectsIndex(), group);
}

void cCharacter::ResetEffects() {
  EmissionManager::Destroy(GetEffectsIndex(), nullptr);
  m_pEffectsTexturing = nullptr;
}

// Stamps the effect with this character's index, by which IsPlayingEffect later finds it. The
// effect gets the controller current at this moment and is not told of later changes here.
void cCharacter::AttachEffect(EmissionController* pController) {
  pController->m_uUserData = GetEffectsIndex();
  pController->SetPoseAccumulator(m_pPoseAccumulator);
  pController->SetAnimController(m_pCurrentAnimController);
  pController->m_aFacing = m_aActualFacingDirection;
}

void cCharacter::SetElectrocutionTextureEnabled(bool isEnabled) {
  // Fetched only when switching on, so repeated calls are harmless. Without the fence effect
  // playing, the next Update switches it off again.
  if (isEnabled && !m_bIsUsingElectrocutionTexture) m_pEffectsTexturing = fxGetTexturing(eFXTex_Electrocution);
  else if (!isEnabled && m_bIsUsingElectrocutionTexture) m_pEffectsTexturing = nullptr;
  m_bIsUsingElectrocutionTexture = isEnabled;
}

// The trail dies by itself after the given time; letting go of it at once allows a new one to
// start.
void cCharacter::EndBlur() {
  if (m_pBlurHandler == nullptr) return;
  m_pBlurHandler->Die(kBlurDieSeconds);
  m_pBlurHandler = nullptr;
}

void cCharacter::PerformBlinking(GLSkinMesh* pSkinMesh, glModel* pModel) {
  if (m_pBlinker != nullptr) m_pBlinker->Blink(pModel);
}

void cCharacter::UpdateBlinking(f32 dt) {
  if (m_pBlinker != nullptr) m_pBlinker->Update(dt);
}

// ---- sounds ------------------------------------------------------------------------------------

void cCharacter::PlaySFX(Audio::SoundAttributes& sfxData) {
  // A character made by the default constructor has no sound object, hence the test here and in
  // the methods below.
  if (m_pCharacterSFX != nullptr) m_pCharacterSFX->Play(sfxData);
}

void cCharacter::Play3DSFX(Audio::eCharSFX type, PosUpdateMethod posUpdateMethod, f32 fMaxVol) {
  Audio::SoundAttributes sound;
  sound.Init();
  sound.me_ClassType = CHAR;
  sound.mu_Type = type;
  sound.mb_Is3D = true;
  sound.mf_Volume = fMaxVol;
  sound.mf_Attenuate = 1.0f;
  sound.posUpdateMethod = posUpdateMethod;
  // With VECTORS the sound stays where the character stood when it began.
  if (posUpdateMethod == VECTORS) sound.UseStationaryPosVector(m_v3Position);
  PlaySFX(sound);
}

void cCharacter::StopSFX(Audio::eCharSFX eType) {
  if (m_pCharacterSFX != nullptr) m_pCharacterSFX->Stop(eType, cGameSFX::SFX_STOP_FIRST);
}

void cCharacter::StopPlayingAllTrackedSFX() {
  if (m_pCharacterSFX != nullptr) m_pCharacterSFX->StopPlayingAllTrackedSFX();
}

void cCharacter::PlayRandomCharDialogue(Audio::CharDialogueType dType, PosUpdateMethod posUpdateMethod, f32 fVol,
                                        f32 fDelay) {
  if (m_pCharacterSFX != nullptr) m_pCharacterSFX->PlayRandomCharDialogue(dType, posUpdateMethod, fVol, fDelay);
}
