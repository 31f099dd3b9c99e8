// The boss: a large movable character that now and then drops onto the pitch
// during a match, walks, rolls and jumps after players, breathes fire, throws
// power-ups, knocks down the field players it runs into and tilts the whole
// field with its weight before it jumps away.  The match starts an attack by
// calling ActionInit when its boss countdown runs out; the NPC manager makes
// the one boss of a match and updates it every fixed step; the render
// snapshot draws it and the fire follows the drawn boss.
#pragma once

#include "engine/global/src/clock/timer.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/loader/inventory.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/vector.h"
#include "engine/global/src/sanim/posenode.h"
#include "global/src/gamerender/skinanimatednpc.h"

class EmissionController;
class PhysicsNPC;
class PhysicsObject;
class cFielder;
class cHeadTrack;
class cPN_Feather;
class cSAnim;
class cSHierarchy;
enum PosUpdateMethod : s32;
namespace Audio {
class cCharacterSFX;
enum eCharSFX : u32;
}  // namespace Audio
#if !TZ_RELEASE
enum eTweakDirection : s32;
#endif

enum eGorathState : s32 {
  GORATH_STATE_HIDDEN = 0,
  GORATH_STATE_FALL = 1,
  GORATH_STATE_JUMP = 2,
  GORATH_STATE_IDLE = 3,
  GORATH_STATE_THROW = 4,
  GORATH_STATE_ROAR = 5,
  GORATH_STATE_ROLL = 6,
  GORATH_STATE_LEAVE = 7,
};

enum eGorathAttackType : s32 {
  GORATH_ATTACK_ROLL = 0,
  GORATH_ATTACK_JUMP = 1,
  GORATH_ATTACK_CRAZY = 2,
  GORATH_ATTACK_STOMP = 3,
  NUM_GORATH_ATTACKS = 4,
};

enum eGorathAnim : s32 {
  GORATH_ANIM_IDLE = 0,
  GORATH_ANIM_LAND = 1,
  GORATH_ANIM_JUMP = 2,
  GORATH_ANIM_WALK = 3,
  GORATH_ANIM_THROW = 4,
  GORATH_ANIM_ROAR = 5,
  GORATH_ANIM_ROLL = 6,
  NUM_GORATH_ANIMS = 7,
};

// The body animations' names, by eGorathAnim.
extern const char* const g_szGorathAnimNames[NUM_GORATH_ANIMS];
// Where a hidden boss waits: (0, 100, -10).
extern const tzVector3 gv3GorathHomePosition;
// The skeleton node whose subtree is the throwing arm.
inline constexpr int GORATH_THROW_ARM_NODE = 13;
// The squared ground speed of a ball that the boss hears hit it.
inline constexpr f32 GORATH_BALL_HIT_SPEED_SQUARED = 100.0f;
// Time left in the match below which the boss leaves.
inline constexpr f32 GORATH_ABORT_TIME_LEFT = 20.0f;

// The development switches and values (tweak table "Gorath" under "Game").
// The release program has no table: its switches stay off and the projected
// shadow is always used.  "No Powerups" is the power-ups' gbNoGorathPowerups.
#if !TZ_RELEASE
extern bool gbNoGorath;
extern bool gbDebugGorath;
extern bool gbOverrideAI;
extern bool gbNoGorathCollision;
extern bool gbShowGorathState;
extern bool gbGorathProjectedShadow;
extern s32 gGorathAttackType;
extern char gGorathAttackName[40];
extern f32 gfTestRumbleX;
extern f32 gfTestRumbleY;
// The attack-type row: left lowers the forced type (not below -1, random),
// right raises it (not above stomp); the label follows.
void GorathAttackType(eTweakDirection direction);
// Shakes the camera with the rumble values.
void TestRumble();
#endif
// The turn speed and falloff of walking, rolling and throwing.
extern f32 gfGorathSeekSpeed;
extern f32 gfGorathSeekFalloff;

class Gorath : public SkinAnimatedMovableNPC {
public:
  // On the skeleton, model and sphere: the seven animations looked up in
  // the inventory, a feather node at the root of the pose tree, the head
  // tracker, the sounds; hidden.
  Gorath(cSHierarchy& hierarchy, int modelID, PhysicsNPC& sphere, cInventory<cSAnim>* animations);
  // Without a body: only its state and behaviour (the match tests' boss).
  Gorath();
  // Levels the field, then deletes the tracker and the sounds.
  ~Gorath() override;

  SkinAnimatedNPC_Type GetSkinAnimatedNPC_Type() const override { return SkinAnimatedNPC_GORATH; }
#if TZ_RELEASE
  void RenderFromReplay(const cPoseAccumulator& accumulator, const tzMatrix4& world) override;
  void DrawShadow(const cPoseAccumulator& accumulator, const tzMatrix4& world) override;
#else
  // Keeps the head joint's matrix for the head tracker, then draws.
  void RenderFromReplay(const cPoseAccumulator& accumulator) override;
  // The planar shadow of the drawn model, or (development switch) a blob.
  void DrawShadow(const cPoseAccumulator& accumulator) override;
#endif
  using SkinAnimatedNPC::DrawShadow;
  // The state machine, once a fixed step.
  void Update(float dt) override;
  f32 GetHeadSpin() const override;
  f32 GetHeadTilt() const override;
  // The body animation's time (16 bits) << 8 | state << 4 | animation.
  int GetDebugState() const override;
  void ReplayDebugDraw(int state, const DrawableCharacter& drawable) override;
  // Falling and late in a jump: the speed seeks the desired speed, the
  // facing the desired facing, and the boss moves along its facing.
  void Move(float dt) override;

  // ---- the match's calls

  // Starts an attack, or the next visit of a stomp attack.
  void ActionInit();
  // Ends whatever the boss does and hides it.
  void ActionHide();
  // The field tilt t: the camera's up vector and the ball's tilt force.
  static void SetTiltParameters(float tilt);
  // The field player the boss goes after: the ball's holder unless it is
  // invincible, else the power-up target the boss would throw at.
  void FindTarget();
  // Leaves when play has stopped or under 20 s remain; true then.
  bool CheckForAbort();
  // The sphere's trigger: balls, shells, bananas and field players it meets.
  static void CollisionCallback(PhysicsObject* self, PhysicsObject* other, const tzVector3& point);

  // ---- sounds and effects

  // One of the boss's character sounds.
  void PlaySFX(Audio::eCharSFX sound, PosUpdateMethod method, float delay);
  // An animation callback: raises the game event given.
  static void AnimSoundCallback(std::uintptr_t event);
  // The effects follow the boss as the frame being drawn shows it.
  static void UpdateFireEmitter(EmissionController& emitter);
  // The development control: true when it has taken the boss over.
  bool UpdateDebug(float dt);

  // ---- the actions

  void ActionFall();
  void ActionStomp();
  void ActionDescend(float blend);
  void ActionIdle();
  void ActionJump();
  void ActionThrow();
  void ActionRoll();
  void ActionRoar();
  void ActionLeave();

  // ---- fields, in order

  tzMatrix4 mLastHeadMatrix;
  cHeadTrack* mpHeadTrack = nullptr;  // owned
  s32 mnHeadJointIndex = -1;
  cPN_Feather* mpFeatherBlender = nullptr;  // the pose tree's root
  cPN_SAnimController* mpFeatherController = nullptr;
  cSAnim* mpAnim[NUM_GORATH_ANIMS] = {};
  cFielder* mpTarget = nullptr;
  tzVector3 mv3TargetPos = {};
  eGorathState meGorathState = GORATH_STATE_HIDDEN;
  Timer mtStateTimer;
  Timer mtActiveTimer;
  s32 mAnimID = GORATH_ANIM_IDLE;
  bool mbDoTilt = false;
  eGorathAttackType mAttackType = GORATH_ATTACK_ROLL;
  s32 mStompStage = 0;
  bool mbFirstTime = false;
  bool mbAlive = false;
  Audio::cCharacterSFX* m_pCharacterSFX = nullptr;  // owned

  // The field tilt the whole match shares.
  static f32 mfYAxisTilt;

private:
  // Body animation a in mode with a blend time (replacing when 0 or less).
  void PlayAnim(int anim, ePlayMode mode, float blend);
  // The animation has ended / passes normalised time t this step.
  bool AnimEnded() const;
  bool AnimPasses(float t) const;
  // Releases the throw layer at once / blends it out.
  void ReleaseThrowLayer();
  void BlendOutThrowLayer(float duration);
  // The fire breath restarted (event 82 first) or stopped.
  void RestartFire();
  void StopFire();
  // The steps of the walk, each tilting the field.
  void CheckFootSteps();
  // A random tilt force between the tuned minimum and maximum.
  f32 TiltForce() const;
  // Turns toward p (field-clamped) and walks with the root motion.
  void SeekToward(const tzVector3& p, float dt);
  // The pose tree and the head tracker, the tail of every update.
  void UpdateTail(float dt);
  void SetupBaseSFX();
  f32 mfDebugTimer = 0.0f;
};

// A point kept 3 units inside the pitch.
tzVector3 GorathClampToField(const tzVector3& p);
// Angles in 16-bit units from radians through a signed integer (a negative
// angle wraps).
u16 GorathAngleFromRadians(f32 radians);
