// The base of every animated character on the pitch: the eight field players
// and the two goalkeepers (through cPlayer).  A character owns its skinned
// meshes, its pose (pose tree and pose accumulator), its physics body, its
// sound player, its eye blinker and its head tracker.  Each match update it
// advances its pose tree and runs its movement state machine, which turns a
// desired facing, movement direction and speed into the velocity handed to
// the body, or takes the motion from the root of the playing animation.  It
// makes the animation controllers the AI plays, predicts where joints will be
// at a future animation time, and plays effects and sounds on itself.
//
// Match code never writes the velocity: it sets the desired facing, movement
// direction and speed, the seek tuning and a movement state.
#pragma once

#include <cstdint>

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/vector.h"
#include "engine/global/src/sanim/poseaccumulator.h"
#include "engine/global/src/sanim/posenode.h"

class AnimRetargetList;
class BlurHandler;
class Blinker;
class CharacterPhysicsData;
class DrawableCharacter;
class DrawableObject;
class EffectsTexturing;
class EmissionController;
class GLSkinMesh;
class PhysicsCharacter;
class cAnimInventory;
class cHeadTrack;
class cSHierarchy;
struct glModel;

enum PosUpdateMethod : s32;
namespace Audio {
class cCharacterSFX;
struct SoundAttributes;
enum CharDialogueType : s32;
enum eCharSFX : u32;
}  // namespace Audio

// ---- enums -----------------------------------------------------------------------

// The character classes: 13 field-player classes, then nine goalkeeper skins.
enum eCharacterClass : s32 {
  CHARACTER_CLASS_INVALID = -1,
  SNOUTA = 0,
  FENNET = 1,
  HULGAR = 2,
  CLANGOS = 3,
  DRUBBLE = 4,
  BELMO = 5,
  VANTOR = 6,
  QUERRA = 7,
  NIBBET = 8,
  SKELVIN = 9,
  NUM_GOALIE_CLASSES = 9,
  GRUMBO = 10,
  POKKO = 11,
  DERIVEV = 12,
  FENNET_GOALIE = 13,
  NUM_FIELDER_CLASSES = 13,
  HULGAR_GOALIE = 14,
  BELMO_GOALIE = 15,
  VANTOR_GOALIE = 16,
  QUERRA_GOALIE = 17,
  SKELVIN_GOALIE = 18,
  GRUMBO_GOALIE = 19,
  POKKO_GOALIE = 20,
  SUPERTEAM_GOALIE = 21,
  NUM_CHARACTER_CLASSES = 22,
};

// A character's concrete kind.
enum eClassTypes : s32 {
  CHARACTER = 0,
  PLAYER = 1,
  FIELDER = 2,
  GOALIE = 3,
};

// The two skinned meshes of a character.
enum eCharacterModelType : s32 {
  CharModel_Rigid = 0,
  CharModel_Blend = 1,
  NUM_CHARACTER_MODEL_TYPES = 2,
};

enum eMovementState : s32 {
  MOVEMENT_COAST = 0,                    // the velocity is kept
  MOVEMENT_DECELERATE_EXPONENTIAL = 1,   // speed eases to the target along the movement direction
  MOVEMENT_FROM_ANIM = 2,                // the animation's root moves and turns the character
  MOVEMENT_FROM_ANIM_SEEK = 3,           // the root moves it, the facing seeks the desired facing
  MOVEMENT_NONE = 4,                     // standing, turning toward the desired facing
  MOVEMENT_RUNNING = 5,                  // running along the facing, which seeks the desired one
  MOVEMENT_RUNNING_NO_TURN = 6,          // running along the movement direction
  MOVEMENT_STRAFING = 7,                 // facing and movement direction seek apart
  MOVEMENT_UNUSED = 8,
};

// ---- constants -------------------------------------------------------------------

// Radians per 16-bit angle unit.
constexpr f32 CHARACTER_ANGLE_TO_RADIANS = 9.5873799e-05f;
// Effects index of a character outside the match's table of ten.
constexpr u32 CHARACTER_NO_EFFECTS_INDEX = 255;
// The bone volumes' collision bits.
constexpr u32 CHARACTER_BONE_CATEGORY = 0x80;
constexpr u32 CHARACTER_BONE_COLLIDE = 0x20;

// The playback-speed range of animations that follow the character's speed.
extern f32 g_fSpeedScaleMin;
extern f32 g_fSpeedScaleMax;

#if !TZ_RELEASE
// The developer menu's "ElectricFence" table (registered under "Render" with
// the AI's tweaks): "Electric Fence Debug", "Test Electrocution Texture" and
// "Elecrocution Height Offset", read by the AI event handler.
extern bool g_bElectricFenceDebug;
extern bool g_bTestElectrocutionTexture;
extern f32 g_fElectrocutionHeightOffset;
#endif

// The name a class's files and materials go by: the template's name for a
// field-player class, the goalkeeper skin's for a goalkeeper class; "" for
// any other value.
const char* GetCharacterName(eCharacterClass cc);

// ---- the character ---------------------------------------------------------------

class cCharacter {
public:
  // A character of class cc: nModelID holds the rigid and the blend model IDs
  // (0 for no blend model); the skeleton, inventory, physics data and retarget
  // list belong to the class template and outlive the character.  Makes the
  // body (a PhysicsGoalie for GOALIE) with the capsule's radius and height in
  // the match's physics world, the meshes, the pose accumulator, the bone
  // volumes, the head tracker, the sound player and the blinker.  The movement
  // state is the derived class's to set.
  cCharacter(eCharacterClass cc, const u32* nModelID, const cSHierarchy* pHierarchy, cAnimInventory* pAnimInventory,
             const CharacterPhysicsData* pPhysicsData, f32 fPhysicsCapsuleHeight, f32 fPhysicsCapsuleWidth,
             const AnimRetargetList* pAnimRetargetList, eClassTypes eNewClassType);
  // A bare character: no model, pose, body or helpers, class type CHARACTER
  // (for tools and tests that only place characters).
  cCharacter();
  cCharacter(const cCharacter&) = delete;
  cCharacter& operator=(const cCharacter&) = delete;

  // Ends every effect on the character and deletes what it owns.
  virtual ~cCharacter();
  // After the physics step: position and velocity back from the body, the
  // world matrix rebuilt and the joints moved into world space.
  virtual void PostPhysicsUpdate();
  // Before the physics step: poses the accumulator from the pose tree.
  virtual void PrePhysicsUpdate(float dt);
  virtual void PreUpdate(float dt);
  // Records the animation ID last started.
  virtual void SetAnimID(int nAnimID);
  // Position and previous position, and the body there.
  virtual void SetPosition(const tzVector3& pos);
  // Blur trail, pose tree, movement state, electrocution texturing, dirt.
  virtual void Update(float dt);
  virtual int GetDebugValue();
  virtual void ReplayDebugDraw(int nIndex, const DrawableCharacter& drawable);

  eClassTypes GetClassType() const { return m_eClassType; }

  // ---- animation

  // A new controller for animation nAnimID of the inventory, its start time
  // and mirroring chosen to continue the current animation smoothly.  Neither
  // the pose tree nor the current controller changes: the caller inserts the
  // node (InsertAILayerNode) and enters the movement state.  The speed
  // callback runs each update with nSpeedScaleParm (this character when no
  // callback is given); rows that match the character's speed take
  // MatchAnimSpeedToCharacterSpeed instead.
  cPN_SAnimController* NewAnimController(int nAnimID, bool bRestartCyclic = false, bool bForceSwapMirror = false,
                                         tPlaybackSpeedCallback SpeedScaleCB = nullptr,
                                         std::uintptr_t nSpeedScaleParm = 0);
  // The AI layer takes pNode: through a blender from the node it holds over
  // fBlendTime seconds, or outright (the old node deleted) when fBlendTime is
  // 0 or the layer is empty.  Without an AI layer the node is deleted.
  void InsertAILayerNode(cPoseNode* pNode, f32 fBlendTime);
  // Enters a movement state with its direction seek tuning.
  void SetMovementState(eMovementState eState, f32 fDirectionSeekSpeed, f32 fDirectionSeekFalloff);
  // The playback-speed callback of rows that match the character's speed;
  // nParam is the character.
  static void MatchAnimSpeedToCharacterSpeed(std::uintptr_t nParam, cPN_SAnimController* pController);

  // Where joint nNodeIndex (the root for a negative index) of the current
  // animation will be at normalised time fTime, in world space, with the
  // root's position and facing then.
  void GetCurrentAnimFuture(int nNodeIndex, f32 fTime, tzVector3& v3JointPosOut, tzVector3& v3RootPosOut,
                            u16& aRootRotOut);
  // Where node nNodeIndex of animation nAnimIndex is at fTime from its start:
  // the root's turn and travel added when asked, from the character's
  // position and facing with bUseCurrentPos.  A negative node index is
  // defined only with bAddRootTrans (the root's position is returned).
  void GetJointPositionFuture(tzVector3& v3Out, int nAnimIndex, int nNodeIndex, f32 fTime, bool bAddRootTrans,
                              bool bAddRootRot, bool bUseCurrentPos);
  // The translation of joint nIndex in the current and previous pose (world
  // space after PostPhysicsUpdate); the origin without a pose.
  tzVector3 GetJointPosition(int nIndex) const;
  tzVector3 GetPrevJointPosition(int nIndex) const;
  // Poses the mesh GetSkinMesh returns.
  void PoseSkinMesh(cPoseAccumulator& poseAccumulator);
  // The mesh of m_ModelType, or the rigid one when that slot is empty.
  GLSkinMesh* GetSkinMesh() const;

  // ---- effects (keyed by the character's slot in g_pCharacters, 255 outside)

  bool IsPlayingEffect(const char* szGroup) const;
  // Ends the group's effects, letting live particles finish.
  void EndEffect(const char* szGroup);
  // Destroys the group's effects at once.
  void KillEffect(const char* szGroup);
  // Destroys every effect of the character and clears the effects texturing.
  void ResetEffects();
  // Binds a new emission controller to the character, its pose and current
  // animation.
  void AttachEffect(EmissionController* pController);
  void SetElectrocutionTextureEnabled(bool isEnabled);
  // The blur trail, if any, dies over half a second and is forgotten.
  void EndBlur();
  void PerformBlinking(GLSkinMesh* pSkinMesh, glModel* pModel);
  void UpdateBlinking(f32 dt);
  // The character's effects index: its slot in g_pCharacters, else 255.
  u32 GetEffectsIndex() const;

  // ---- sounds

  void PlaySFX(Audio::SoundAttributes& sfxData);
  // A 3-D sound of the type at full volume fMaxVol; with VECTORS it stands
  // at the character's position.
  void Play3DSFX(Audio::eCharSFX type, PosUpdateMethod posUpdateMethod, f32 fMaxVol);
  // Stops the first playing sound of the type.
  void StopSFX(Audio::eCharSFX eType);
  void StopPlayingAllTrackedSFX();
  void PlayRandomCharDialogue(Audio::CharDialogueType dType, PosUpdateMethod posUpdateMethod, f32 fVol, f32 fDelay);

  // ---- movement (tests and the developer's tools read these steps)

  // The movement state machine of one update.
  void UpdateMovementState(f32 dt);
  // Moves `angle` toward `target` with the character's seek tuning; returns
  // the signed change.
  s32 SeekAngle(u16& angle, u16 target, f32 dt) const;
  // Moves the actual speed toward `target` by m_fAccel·dt or m_fDecel·dt
  // without overshooting.
  void SeekSpeed(f32 target, f32 dt);
  // The target speed: the desired speed, scaled for a field player under the
  // mushroom or the star when it is not negative.
  f32 GetTargetSpeed() const;

  // ---- fields, in declaration order

  eCharacterClass m_eCharacterClass = CHARACTER_CLASS_INVALID;
  const CharacterPhysicsData* m_pPhysicsData = nullptr;
  GLSkinMesh* m_pSkinMesh[NUM_CHARACTER_MODEL_TYPES] = {};
  PhysicsCharacter* m_pPhysicsCharacter = nullptr;
  tzVector3 m_v3Position = {};
  tzVector3 m_v3PrevPosition = {};
  tzVector3 m_v3Velocity = {};
  eMovementState m_eMovementState = MOVEMENT_NONE;
  u16 m_aDesiredFacingDirection = 0;
  u16 m_aActualFacingDirection = 0;
  u16 m_aPrevFacingDirection = 0;
  u16 m_aDesiredMovementDirection = 0;
  u16 m_aActualMovementDirection = 0;
  u8 m_bFromAnimBlended = false;
  f32 m_fAnimAdjustBeginTime = 0.0f;
  f32 m_fAnimAdjustEndTime = 0.0f;
  f32 m_fDirectionSeekSpeed = 0.0f;     // angle units (0x10000 a turn) a second
  f32 m_fDirectionSeekFalloff = 0.0f;   // turning slows below this angle
  f32 m_fAccel = 0.0f;                  // metres a second a second
  f32 m_fDecel = 0.0f;
  f32 m_fDesiredSpeed = 0.0f;
  f32 m_fActualSpeed = 0.0f;
  f32 m_fLeanAmount = 0.0f;
  s16 m_nAnimTurnAdjust = 0;
  tzVector3 m_v3AnimMoveAdjust = {};
  cAnimInventory* m_pAnimInventory = nullptr;
  cPoseAccumulator* m_pPoseAccumulator = nullptr;
  cPoseNode* m_pPoseTree = nullptr;
  cPoseNode** m_pAILayer = nullptr;
  cPN_SAnimController* m_pCurrentAnimController = nullptr;
  s32 m_eAnimID = 0;
  const AnimRetargetList* m_pAnimRetargetList = nullptr;
  cHeadTrack* m_pHeadTrack = nullptr;
  s32 m_nHeadJointIndex = -1;
  s32 m_nBip01JointIndex = -1;
  s32 m_nPropJointIndex = -1;
  const char* m_szEffectsName = nullptr;
  eClassTypes m_eClassType = CHARACTER;
  u8 m_bIsUsingElectrocutionTexture = false;
  Audio::cCharacterSFX* m_pCharacterSFX = nullptr;
  DrawableObject* m_pPropModel = nullptr;
  u32 m_uNormalTextureID = 0;
  u32 m_uSwapTextureID = 0;
  tzMatrix4 m_m4WorldMatrix = {};
  f32 m_Dirt = 0.0f;
  f32 m_MinDirt = 0.0f;
  BlurHandler* m_pBlurHandler = nullptr;
  Blinker* m_pBlinker = nullptr;
  EffectsTexturing* m_pEffectsTexturing = nullptr;
  tzVector3 m_v3ScreenPosition = {};

  // Which skinned mesh every character draws (the match render task sets it).
  static eCharacterModelType m_ModelType;
  // Characters update their effects (the frame tasks set it).
  static bool m_bUpdateEffects;

private:
  // The root motion of the from-animation states.
  void UpdateFromAnim(f32 dt);
  // Sets the facing, keeping the old one and turning the body.
  void SetFacing(u16 facing);
  // The velocity (x, y) of `speed` along a 16-bit angle.
  static tzVector3 VelocityAlong(u16 angle, f32 speed);
  // The retargeting this character's list holds for an animation, or none.
  const AnimRetarget* RetargetFor(const cSAnim* anim) const;
  // Makes the blinker from the class's material lists.
  void CreateBlinker(const u32* nModelID);
};

// The character whose update runs (the match update sets it around each
// player's Update, and the character's own Update around its steps; null
// between): the character a fired animation trigger belongs to.
extern cCharacter* g_pCurrentlyUpdatingCharacter;
